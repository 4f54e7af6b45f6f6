/*
 * Turns prepared reports into files or mails them as PDF attachments, and keeps one shared
 * instance through which a preview finds its mail recipient. Mailing runs in a fixed order: the
 * recipient is checked, the PDF rendered, the sender read from the company details, then the
 * message goes to the mail service helper. The first step that fails ends the attempt with its
 * reason in the caller's error string. The recipient scope works on whatever instance exists at
 * that moment and does nothing when there is none.
 */
#include "UdmFastReportExports.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelEmail.h"
#include "Common/uSendEmailServiceHelper.h"
#include "report/PreparedReport.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "report/ReportLayout.h"

#include <QBuffer>
#include <QRegularExpression>

namespace {

TdmFastReportExports*& TheInstance()
{
    static TdmFastReportExports* instance = nullptr;
    return instance;
}

// The hire company's own address sends what the program mails on its behalf.
QString CompanySender(QString& AError)
{
    // A failed query ends up in AError like a missing address does, so Mail has a single failure
    // to test for: an empty sender.
    try {
        std::unique_ptr<TMWClientQuery> query(
            QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TCompanyDetails.CompanyDetails")));
        query->Open();
        query->First();
        const TField* address = query->FindField(QStringLiteral("COMPANY_EMAIL_ADDRESS"));
        if (!query->IsEmpty() && address && !address->AsString().trimmed().isEmpty())
            return address->AsString().trimmed();
        AError = QStringLiteral("The company details hold no e-mail address to send from");
    } catch (const Exception& e) {
        AError = e.Message();
    }
    return QString();
}

} // namespace

TdmFastReportExports::TdmFastReportExports(TComponent* AOwner) : TComponent(AOwner)
{
    setObjectName(QStringLiteral("dmFastReportExports"));
    TheInstance() = this;
}

TdmFastReportExports::~TdmFastReportExports()
{
    // Clears the pointer only while it still refers to this object; a later instance that has
    // taken its place stays registered.
    if (TheInstance() == this)
        TheInstance() = nullptr;
}

TdmFastReportExports* TdmFastReportExports::Instance()
{
    return TheInstance();
}

QStringList TdmFastReportExports::Export(const TPreparedReport& AReport, TReportExportFormat AFormat,
                                         const QString& AFileName) const
{
    return ExportReport(AReport, AFormat, AFileName);
}

bool TdmFastReportExports::Mail(const TPreparedReport& AReport, const QString& ATo, const QString& ASubject,
                                QString& AError) const
{
    AError.clear();
    if (ATo.trimmed().isEmpty()) {
        AError = QStringLiteral("No recipient");
        return false;
    }
    QByteArray pdf = AReport.ToPdf();
    if (pdf.isEmpty()) {
        AError = QStringLiteral("The report has no pages to send");
        return false;
    }
    const QString from = CompanySender(AError);
    if (from.isEmpty())
        return false;
    TQuorvelEmail email;
    email.SetFrom(from);
    email.SetTo(ATo.trimmed());
    email.SetSubject(ASubject);
    email.SetPlainContent(QStringLiteral("Please find the report attached."));
    email.SetSourceType(QStringLiteral("REPORT"));
    // The report's title as the attachment's name, without what a file name cannot hold.
    QString name = AReport.Title.trimmed();
    // "Invoice 12/3" becomes "Invoice 12_3.pdf"; a blank title becomes "Report.pdf".
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    // The buffer reads straight from pdf without copying it, so pdf must stay alive and unchanged
    // while the buffer is in use.
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::ReadOnly);
    email.Attachment()->AddStream((name.isEmpty() ? QStringLiteral("Report") : name) + QStringLiteral(".pdf"), &buffer);
    return SendEmailServiceHelper()->SendEmailRecord(&email, AError);
}

TMailRecipientScope::TMailRecipientScope(const QString& AAddress)
{
    if (TdmFastReportExports* exports = TdmFastReportExports::Instance())
        exports->SetMailRecipient(AAddress);
}

// Empties the recipient and does not restore an earlier one, so an inner scope that ends also
// clears what an outer scope had set.
TMailRecipientScope::~TMailRecipientScope()
{
    if (TdmFastReportExports* exports = TdmFastReportExports::Instance())
        exports->SetMailRecipient(QString());
}
