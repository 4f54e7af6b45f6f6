#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QAction;
class QToolBar;
class TDataGrid;
class TDataSource;
class TMWClientQuery;

// "Submitted Accident Details Report": the reports of one booking (a booking without any opens
// a new report first) or of every booking, read-only.
class TfrmPersonalInjuryClaimReportedList : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmPersonalInjuryClaimReportedList(QWidget* AOwner = nullptr);
    ~TfrmPersonalInjuryClaimReportedList() override;

    // Opened (Prepare…) and shown modally.
    void ShowForBooking(const QString& ABookingNo, const QString& AClientNo, const QString& ARegistrationNo);
    void ShowAll();
    void PrepareForBooking(const QString& ABookingNo, const QString& AClientNo, const QString& ARegistrationNo);
    void PrepareAll();

    void ViewAccident();
    void ViewBooking();
    void NewAccident();
    TMWClientQuery* Reports() const { return m_reports.get(); }

    QToolBar* tbMain;
    QAction *acViewAccident, *acViewBooking, *acNewAccident, *acClose;
    TDataGrid* grdReports;

private:
    void Open(const QString& AQueryName, const QVariantList& AParams);
    QString CurrentText(const char* AField) const;

    QString m_bookingNo, m_clientNo, m_registrationNo;
    std::unique_ptr<TMWClientQuery> m_reports;
    std::unique_ptr<TDataSource> m_source;
};
