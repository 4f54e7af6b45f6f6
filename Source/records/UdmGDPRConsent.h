#pragma once

#include "ClientCommon/UdmBaseDataClass.h"
#include "Source/records/uRedactClient.h"
#include "vcl/DateTime.h"

#include <QString>
#include <QStringList>

#include <functional>

class TDataSet;
class TkbmMemTable;
class TMWClientQuery;
class TMWPooledSimpleClient;

// Finds the private clients without a reason for processing their personal data, shows the
// reasons per client and schedules (or cancels) their redaction as events of type 8888 that
// the server carries out when due.
class TdmGDPRConsent : public TdmBaseDataClass
{
    Q_OBJECT
public:
    static constexpr int ScheduleBatchSize = 200;

    explicit TdmGDPRConsent(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmGDPRConsent() override;

    // The moment "now" of the permitted dates and of the schedule.
    std::function<TDateTime()> Clock = [] { return ::Now(); };

    // The consent rows with their CONSENT_REASON: all clients, or those without a reason.
    TkbmMemTable* OpenConsentList(bool AAll);
    // The consent row of one client (its marketing reason reads "GDPR Marketing").
    TkbmMemTable* LoadConsentForClient(const QString& AClientNo);
    TkbmMemTable* mtConsent() const { return m_consent; }
    TRetentionDates PermittedDates() const { return m_dates; }

    // The first reason that holds, or empty: the client may be redacted.
    static QString ConsentReason(const TRetentionDates& ADates, const QVariant& AInvoiceDate,
                                 const QString& AOldBooking, const QString& AConsentMethod,
                                 const QVariant& ABookingDate, const QVariant& AEnquiryDate, bool ASingleClient);

    // AQuotedClientNos: quoted client numbers separated by commas. Marks each client "PENDING"
    // with its due time and writes its event, all in one transaction. The series goes on two
    // seconds after AAfter when that is later than its own start; the last due time.
    TDateTime ScheduleRedaction(const QString& AQuotedClientNos, bool AImmediate, TDateTime AAfter = TDateTime());
    // The clients in order, scheduled 200 at a time as the management window does; the
    // number of schedule calls.
    int ScheduleRedactionInBatches(const QStringList& AClientNos);
    void CancelRedaction(const QString& AClientNo);
    // True when the client can still be redacted; otherwise its schedule is cancelled.
    bool RecheckScheduledRedaction(const QString& AClientNo);

private:
    TkbmMemTable* FillConsent(TMWClientQuery* AQuery, bool ASingleClient);
    TRedactClient Redact();

    TkbmMemTable* m_consent;
    TRetentionDates m_dates;
};
