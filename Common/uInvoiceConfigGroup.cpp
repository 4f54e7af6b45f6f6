/*
 * Fetches the default sender address from the e-mail group, which it reaches through the shared
 * configuration manager.
 */
#include "Common/uInvoiceConfigGroup.h"

#include "Common/uEmailConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"

QString TInvoiceConfigGroup::DefaultFromEmailAddress() const
{
    // Under any other kind of manager the address is empty.
    auto* manager = qobject_cast<TQuorvelConfigManager*>(Manager());
    return manager ? manager->EmailConfigGroup()->GetDefaultFromEmailAddress() : QString();
}
