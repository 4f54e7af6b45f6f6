/*
 * Works out the sender address and the company name for the hire company's mail, falling back to a
 * configured address or an empty name when the preferred source gives nothing.
 */
#include "uHireCompanySender.h"

#include <memory>

#include "ClientCommon/uEmailClientConfigGroup.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Variants.h"

QString HireCompanySenderAddress()
{
    QString address;
    if (QuorvelConfigManager()->BookingConfigGroup()->GetEmailFromSiteEmailAddress()) {
        TGlobalCC* cache = GlobalCC();
        TkbmMemTable* sites = cache ? cache->mtSite : nullptr;
        // The cache, its open site table and the column are each tested, since a miss in one must
        // lead to the default below. An unknown site gives a null value, which VarToStr turns into
        // an empty string; trimming does the same to an address of spaces.
        if (sites && sites->Active() && sites->FindField(QStringLiteral("EMAIL_ADDRESS")))
            address = VarToStr(sites->Lookup(QStringLiteral("Site ID"), QuorvelApplication()->GetCurrentSiteID(),
                                             QStringLiteral("EMAIL_ADDRESS")))
                          .trimmed();
    }
    if (address.isEmpty())
        address = QuorvelAppClientConfigManager()->EmailClientConfigGroup()->GetEmailDefaultFromEmailAddress();
    return address;
}

QString HireCompanyName()
{
    try {
        std::unique_ptr<TMWClientQuery> company(
            QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TCompanyDetails.CompanyDetails")));
        QuorvelDataLayer()->OpenQuery(company.get(), {}, true, 0);
        // No row and a failed query both give an empty name, so callers cannot tell them apart.
        return company->IsEmpty() ? QString() : company->FieldByName(QStringLiteral("COMPANY_NAME"))->AsString();
    } catch (const std::exception&) {
        return QString();
    }
}
