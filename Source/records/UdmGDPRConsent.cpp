/*
 * Works out for each client whether a reason remains to keep personal data, and schedules
 * redactions. Both loaders take the permitted dates from the retention policy, run a named query
 * and let FillConsent copy its rows into one shared in-memory table, where ConsentReason judges
 * each row. Scheduling takes another path: it marks client rows and adds event rows in two
 * datasets that are resolved together. The current time comes from one replaceable function, so
 * the permitted dates, the schedule and the redaction helper share the same notion of now.
 */
#include "Source/records/UdmGDPRConsent.h"

#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uRetentionPolicyConfigGroup.h"
#include "memtable/DataSet.h"
#include "memtable/FieldAccess.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"

#include <algorithm>
#include <memory>

namespace {

// First parameter of both list queries; the query for a single client does not take it.
constexpr int RowLimit = 5000;

// A date the client has none of stays Null in the consent row: no date is not the date 0.
QVariant DateOrNull(TDataSet* ADataSet, const char* AField)
{
    const TField* field = CurrentField(ADataSet, QString::fromLatin1(AField));
    return field ? QVariant::fromValue(TDateTime(field->AsFloat())) : QVariant();
}

// An absent date never counts as recent. The limit itself counts, and so does the time of day:
// with a limit of 1 June 12:00, a date of 1 June 12:00 holds and 1 June 11:59 does not.
bool OnOrAfter(const QVariant& ADate, TDateTime APermitted)
{
    return ADate.isValid() && !ADate.isNull() && ADate.value<TDateTime>().Value() >= APermitted.Value();
}

} // namespace

TdmGDPRConsent::TdmGDPRConsent(TComponent* AOwner, TMWPooledSimpleClient* AClient) : TdmBaseDataClass(AOwner, AClient)
{
    setObjectName(QStringLiteral("dmGDPRConsent"));
    TMemTableManager tables;
    m_consent = tables.NewMemTable(false);
    m_consent->setParent(this);
    m_consent->setObjectName(QStringLiteral("mtConsent"));
    // The order of these definitions is a contract with FillConsent, which appends its values by
    // position: a field inserted here needs its value at the same place there.
    tables.AddFieldDef(m_consent, QStringLiteral("CLIENT_NO"), 10, ftString);
    tables.AddFieldDef(m_consent, QStringLiteral("CLIENT_NAME"), 116, ftString);
    tables.AddFieldDef(m_consent, QStringLiteral("INVOICE_DATE"), 0, ftDateTime);
    tables.AddFieldDef(m_consent, QStringLiteral("OLD_BOOKING"), 20, ftString);
    tables.AddFieldDef(m_consent, QStringLiteral("BOOKING_DATE"), 0, ftDateTime);
    tables.AddFieldDef(m_consent, QStringLiteral("ENQUIRY_DATE"), 0, ftDateTime);
    tables.AddFieldDef(m_consent, QStringLiteral("CONSENT_METHOD"), 10, ftString);
    tables.AddFieldDef(m_consent, QStringLiteral("EVENT_EXISTS"), 0, ftInteger);
    tables.AddFieldDef(m_consent, QStringLiteral("CONSENT_REASON"), 30, ftString);
}

TdmGDPRConsent::~TdmGDPRConsent() = default;

TRedactClient TdmGDPRConsent::Redact()
{
    TRedactClient redact;
    redact.Clock = Clock;
    return redact;
}

// The order of the tests decides which reason is reported when several hold. A client with an old
// invoice, a consent method and a recent booking reads "GDPR Marketing Tag" in the list, not
// "Booking", because the method is tested first. An old booking and a consent method count by
// being present, whatever the permitted dates are.
QString TdmGDPRConsent::ConsentReason(const TRetentionDates& ADates, const QVariant& AInvoiceDate,
                                      const QString& AOldBooking, const QString& AConsentMethod,
                                      const QVariant& ABookingDate, const QVariant& AEnquiryDate, bool ASingleClient)
{
    if (OnOrAfter(AInvoiceDate, ADates.Invoice))
        return QStringLiteral("Invoice");
    if (!AOldBooking.isEmpty())
        return QStringLiteral("Booking Not Completed");
    if (!AConsentMethod.isEmpty())
        return ASingleClient ? QStringLiteral("GDPR Marketing") : QStringLiteral("GDPR Marketing Tag");
    if (OnOrAfter(ABookingDate, ADates.Booking))
        return QStringLiteral("Booking");
    if (OnOrAfter(AEnquiryDate, ADates.Enquiry))
        return QStringLiteral("Enquiry");
    return QString();
}

// Needs m_dates set by the caller beforehand, since the reasons are judged against it. Each load
// refills the same table, so a pointer kept from an earlier call shows the newest rows.
TkbmMemTable* TdmGDPRConsent::FillConsent(TMWClientQuery* AQuery, bool ASingleClient)
{
    m_consent->Close();
    m_consent->Open();
    for (AQuery->First(); !AQuery->Eof(); AQuery->Next()) {
        auto text = [AQuery](const char* AField) { return FieldText(AQuery, QString::fromLatin1(AField)); };
        const QVariant invoice = DateOrNull(AQuery, "INVOICE_DATE");
        const QVariant booking = DateOrNull(AQuery, "BOOKING_DATE");
        const QVariant enquiry = DateOrNull(AQuery, "ENQUIRY_DATE");
        const QString reason = ConsentReason(m_dates, invoice, text("OLD_BOOKING"), text("CONSENT_METHOD"), booking,
                                             enquiry, ASingleClient);
        // Empty text is stored as Null, so a client without a reason has a Null CONSENT_REASON,
        // just as a missing date is Null.
        auto orNull = [](const QString& AText) { return AText.isEmpty() ? QVariant() : QVariant(AText); };
        m_consent->AppendRecord({text("CLIENT_NO"), text("CLIENT_NAME"), invoice, orNull(text("OLD_BOOKING")), booking,
                                 enquiry, orNull(text("CONSENT_METHOD")), 0, orNull(reason)});
    }
    m_consent->First();
    return m_consent;
}

TkbmMemTable* TdmGDPRConsent::OpenConsentList(bool AAll)
{
    m_dates = TRetentionDates::FromPolicy(Clock());
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> query(
        layer->CreateQuery(nullptr, AAll ? QStringLiteral("TdmGDPRConsent.qConsentAll")
                                         : QStringLiteral("TdmGDPRConsent.qConsentWithoutReason")));
    // The query without reasons gets the limit followed by the invoice, booking and enquiry dates,
    // in that order; the query for all clients gets the limit alone.
    QVariantList params = {RowLimit};
    if (!AAll)
        params << QVariant::fromValue(m_dates.Invoice) << QVariant::fromValue(m_dates.Booking)
               << QVariant::fromValue(m_dates.Enquiry);
    layer->OpenQuery(query.get(), params, true, rlkTenThousand);
    return FillConsent(query.get(), false);
}

TkbmMemTable* TdmGDPRConsent::LoadConsentForClient(const QString& AClientNo)
{
    m_dates = TRetentionDates::FromPolicy(Clock());
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> query(layer->CreateQuery(nullptr, QStringLiteral("TdmGDPRConsent.qConsentClient")));
    layer->OpenQuery(query.get(), {AClientNo}, true, rlkFromComment);
    return FillConsent(query.get(), true);
}

TDateTime TdmGDPRConsent::ScheduleRedaction(const QString& AQuotedClientNos, bool AImmediate, TDateTime AAfter)
{
    // The list is taken apart and quoted again: its text never reaches the statement as it is.
    const QStringList clientNos = TQuorvelDataLayer::ParseQuotedValues(AQuotedClientNos);
    // Handing AAfter back keeps a series of batches where it was when one has no usable number.
    if (clientNos.isEmpty())
        return AAfter;
    QString list;
    for (const QString& no : clientNos)
        TQuorvelDataLayer::AppendQuotedValue(list, no);
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> clients(layer->CreateRawQuery(true));
    layer->SetTableName(clients.get(), QStringLiteral("Client"));
    layer->SetKeyFields(clients.get(), QStringLiteral("Client No"));
    layer->SetSQL(
        clients.get(),
        QStringLiteral(
            "select \"Client No\", \"BVRLARiscMSG\", \"BVRLARiscDate\" from \"Client\" where \"Client No\" in (%1)")
            .arg(list));
    layer->OpenQuery(clients.get(), {}, true, rlkTenThousand);
    std::unique_ptr<TMWClientQuery> events(layer->CreateRawQuery(true));
    layer->SetTableName(events.get(), QStringLiteral("evt_event"));
    layer->SetKeyFields(events.get(), QStringLiteral("event_id"));
    // The condition is false for any row, so this opens an empty dataset that has just the columns
    // for the inserts below. AppendRecord fills them by position, so the column order matters.
    layer->SetSQL(events.get(),
                  QStringLiteral("select event_id, event_type, event_sub_type, event_due, event_status, created, "
                                 "event_data, event_target from evt_event where 1 = 2"));
    layer->OpenQuery(events.get(), {}, true, rlkFromComment);

    const TDateTime now = Clock();
    TDateTime due = now;
    if (!AImmediate) {
        const TRetentionPolicyConfigGroup* policy = QuorvelConfigManager()->RetentionPolicyConfigGroup();
        const TDateTime last = policy->GetLastRedactionDate();
        // The delay counts from the later of the last redaction date and now. With a delay of 30
        // days, a last date of 10 June and a clock at 1 June, the series starts from 10 July; with
        // a last date in May it starts from 1 July.
        due = IncDay(last.Value() > now.Value() ? last : now, policy->GetRedactAfterDays());
    }
    if (AAfter.Value() > due.Value())
        due = AAfter;
    for (const QString& no : clientNos) {
        // A number without a client row is passed over before the due time moves, so it leaves no
        // gap in the series.
        if (!clients->Locate(QStringLiteral("Client No"), no))
            continue;
        due = IncSecond(due, 2);
        clients->Edit();
        clients->FieldByName(QStringLiteral("BVRLARiscMSG"))->SetValue(QStringLiteral("PENDING"));
        // One spelling whatever the workstation's locale.
        clients->FieldByName(QStringLiteral("BVRLARiscDate"))
            ->SetValue(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), due));
        clients->Post();
        QString id;
        TQuorvelDataLayer::NewGuidKey(id);
        // The server's redaction processor handles these; no client's event engine takes them.
        events->AppendRecord({id, TRedactClient::RedactionEventType, 0, QVariant::fromValue(due), 1,
                              QVariant::fromValue(now), no, QStringLiteral("QUORVEL_SERVER")});
    }
    layer->ResolveDatasets({clients.get(), events.get()});
    // When no client was found, this is the start of the series and not a client's due time.
    return due;
}

int TdmGDPRConsent::ScheduleRedactionInBatches(const QStringList& AClientNos)
{
    int calls = 0;
    QString batch;
    int count = 0;
    // One series over every batch: client 201 falls due two seconds after client 200.
    TDateTime last;
    for (const QString& no : AClientNos) {
        TQuorvelDataLayer::AppendQuotedValue(batch, no);
        // 450 clients give calls at 200 and 400 and a last one for the remaining 50, so three; 400
        // clients give two, as nothing is left over.
        if (++count % ScheduleBatchSize == 0) {
            last = ScheduleRedaction(batch, false, last);
            ++calls;
            batch.clear();
        }
    }
    if (!batch.isEmpty()) {
        ScheduleRedaction(batch, false, last);
        ++calls;
    }
    return calls;
}

void TdmGDPRConsent::CancelRedaction(const QString& AClientNo)
{
    Redact().CancelRedaction(AClientNo);
}

bool TdmGDPRConsent::RecheckScheduledRedaction(const QString& AClientNo)
{
    TRedactClient redact = Redact();
    if (redact.ClientCanBeRedacted(AClientNo))
        return true;
    redact.CancelRedaction(AClientNo);
    return false;
}
