#pragma once

#include "report/ReportExport.h"
#include "vcl/Classes.h"

#include <QString>
#include <QStringList>

class TPreparedReport;

// The export filters every report preview of the program offers, and the recipient its mail
// export is pre-filled with. The program's main block makes the one instance at start-up;
// callers that know the recipient (the booking's or the invoice's client) set it before a
// preview and set it back to empty afterwards.
class TdmFastReportExports : public TComponent
{
    Q_OBJECT
public:
    explicit TdmFastReportExports(TComponent* AOwner = nullptr);
    ~TdmFastReportExports() override;
    // The instance the main block made; nullptr before and after.
    static TdmFastReportExports* Instance();

    void SetMailRecipient(const QString& AAddress) { m_mailRecipient = AAddress; }
    const QString& MailRecipient() const { return m_mailRecipient; }

    // The pages in the format (ReportExport.h); the files written. EReport when the format is
    // not built or the file cannot be written.
    QStringList Export(const TPreparedReport& AReport, TReportExportFormat AFormat, const QString& AFileName) const;
    // The pages as a PDF attachment ("<title>.pdf") to ATo through the server's mailer, from
    // the company's e-mail address (its details); false with the reason in AError.
    bool Mail(const TPreparedReport& AReport, const QString& ATo, const QString& ASubject, QString& AError) const;

private:
    QString m_mailRecipient;
};

// A scope that pre-fills the mail recipient of the instance and empties it again when it ends,
// also when the preview fails.
class TMailRecipientScope
{
public:
    explicit TMailRecipientScope(const QString& AAddress);
    ~TMailRecipientScope();
    TMailRecipientScope(const TMailRecipientScope&) = delete;
    TMailRecipientScope& operator=(const TMailRecipientScope&) = delete;
};
