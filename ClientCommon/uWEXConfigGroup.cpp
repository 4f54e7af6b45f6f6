/*
 * Keeps a flag for whether the portal takes enquiries, filled by an asynchronous TWEX call, and
 * adds up enquiries and tracker alerts for a list of sites. Enquiries are counted from rows of the
 * configuration table, alerts by a synchronous portal call. Each refresh replaces the check before
 * it, and a handler whose call is no longer m_enquiryCall leaves the flag alone.
 */
#include "ClientCommon/uWEXConfigGroup.h"

#include "ClientCommon/uWEX.h"
#include "Common/uQuorvelDataLayer.h"
#include "middleware/mwClientQuery.h"

#include <memory>

namespace {

const QString EnquiryCountPrefix = QStringLiteral("WEX_NEW_ENQUIRY_COUNT_");

} // namespace

void TWEXConfigGroup::RefreshWEXEnquiryEnabled()
{
    m_enquiryEnabled = false;
    // Deleting the call also clears the QPointer, so if no new one can be constructed, the delete
    // in the catch below meets null.
    delete m_enquiryCall;
    try {
        m_enquiryCall = new TWEX(this);
        TWEX* call = m_enquiryCall;
        call->GetEnquiryEnabled([this, call](const std::shared_ptr<THTTPResponse>& AResponse) {
            // Only the reply of the check in force counts.
            if (call != m_enquiryCall)
                return;
            try {
                if (AResponse)
                    EnquiryEnabledResponse(AResponse->Text);
            } catch (const std::exception&) {
                // Cleared at once, so that nothing more from this call counts. The call is still
                // running this handler, hence deleteLater and not delete.
                m_enquiryCall = nullptr;
                call->deleteLater();
            }
        });
    } catch (const std::exception&) {
        delete m_enquiryCall;
    }
}

int TWEXConfigGroup::GetWEXNewEnquiryCount(const QString& ASiteIds)
{
    TQuorvelDataLayer* dataLayer = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> query(dataLayer->CreateRawQuery(true));
    dataLayer->SetSQL(query.get(),
                      QStringLiteral("select c.configuration_name, c.configuration_value AS cnt from configuration c "
                                     "where c.configuration_name LIKE :name"));
    dataLayer->OpenQuery(query.get(), {EnquiryCountPrefix + u'%'}, true, rlkTenThousand);
    int total = 0;
    if (query->IsEmpty())
        return total;
    for (const QString& siteId : ASiteIds.split(u',')) {
        // The rows are read from the start for each site, and the first match ends the pass. Rows
        // A = 3 and B = 2 with "a,B" give 5.
        for (query->First(); !query->Eof(); query->Next()) {
            // The two characters after the prefix name the site.
            const QString site = query->FieldByName(QStringLiteral("configuration_name"))
                                     ->AsString()
                                     .mid(EnquiryCountPrefix.size(), 2)
                                     .trimmed();
            if (site.compare(siteId, Qt::CaseInsensitive) != 0)
                continue;
            total += query->FieldByName(QStringLiteral("cnt"))->AsInteger();
            break;
        }
    }
    return total;
}

int TWEXConfigGroup::GetUnresolvedTrackerAlertCount(const QString& ASiteIds)
{
    TWEX call;
    return call.CountUnresolvedTrackerAlerts(ASiteIds);
}
