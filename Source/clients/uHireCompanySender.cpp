#include "uHireCompanySender.h"

#include "ClientCommon/uEmailClientConfigGroup.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Variants.h"

QString HireCompanySenderAddress()
{
    QString address;
    if (QuorvelConfigManager()->BookingConfigGroup()->GetEmailFromSiteEmailAddress()) {
        TGlobalCC* cache = GlobalCC();
        TkbmMemTable* sites = cache ? cache->mtSite : nullptr;
        if (sites && sites->Active() && sites->FindField(QStringLiteral("EMAIL_ADDRESS")))
            address = VarToStr(sites->Lookup(QStringLiteral("Site ID"), QuorvelApplication()->GetCurrentSiteID(),
                                             QStringLiteral("EMAIL_ADDRESS")))
                          .trimmed();
    }
    if (address.isEmpty())
        address = QuorvelAppClientConfigManager()->EmailClientConfigGroup()->GetEmailDefaultFromEmailAddress();
    return address;
}
