/*
 * Decides from the retention policy whether a client may be redacted, and undoes a redaction
 * already scheduled. The check turns the policy's periods into three dates and leaves the decision
 * to a named query; the cancelling runs two statements for one client and needs no dates.
 */
#include "Source/records/uRedactClient.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uRetentionPolicyConfigGroup.h"
#include "memtable/DataSet.h"
#include "middleware/mwClientQuery.h"

#include <memory>

TRetentionDates TRetentionDates::FromPolicy(TDateTime ANow)
{
    // The invoice period counts in years, the other two in months: an invoice setting of 6 turns
    // 15 March 2024 into 15 March 2018. The values must follow the field order of TRetentionDates.
    const TRetentionPolicyConfigGroup* policy = QuorvelConfigManager()->RetentionPolicyConfigGroup();
    return {IncYear(ANow, -policy->GetRetentionPolicyInvoiceTime()),
            IncMonth(ANow, -policy->GetRetentionPolicyBookingTime()),
            IncMonth(ANow, -policy->GetRetentionPolicyEnquiryTime())};
}

bool TRedactClient::ClientCanBeRedacted(const QString& AClientNo)
{
    const TRetentionDates dates = TRetentionDates::FromPolicy(Clock());
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> query(layer->CreateQuery(nullptr, QStringLiteral("ClientCanBeRedacted")));
    layer->OpenQuery(query.get(),
                     {QVariant::fromValue(dates.Invoice), QVariant::fromValue(dates.Booking),
                      QVariant::fromValue(dates.Enquiry), AClientNo},
                     true, rlkFromComment);
    // A returned row means yes, an empty result means no.
    return !query->IsEmpty();
}

void TRedactClient::CancelRedaction(const QString& AClientNo)
{
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    for (const QString& sql :
         {QStringLiteral(
              "delete from evt_event where event_type = %1 and event_status in (1, 2, 3) and event_data = :clientno")
              .arg(RedactionEventType),
          QStringLiteral("update \"Client\" set \"BVRLARiscMSG\" = null, \"BVRLARiscDate\" = null where \"Client No\" "
                         "= :clientno")}) {
        // Each statement runs in a query of its own. The event type is part of the text, while the
        // client number stays a parameter.
        std::unique_ptr<TMWClientQuery> query(layer->CreateRawQuery(true));
        query->SetParamCheck(true);
        layer->SetSQL(query.get(), sql);
        layer->ExecQuery(query.get(), {AClientNo}, true, rlkFromComment);
    }
}
