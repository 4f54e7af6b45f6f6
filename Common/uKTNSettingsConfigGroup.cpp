/*
 * Reads the KTN_MANAGE flags and turns single characters of them into permissions. Both checks go
 * through GetKTNManage, so they work on a fresh read and not on an earlier result.
 */
#include "Common/uKTNSettingsConfigGroup.h"

#include "Common/uQVExceptions.h"
#include "Common/uQuorvelDBConfigRepository.h"

QString TKTNSettingsConfigGroup::GetKTNManage() const
{
    // Without a repository of this type the reset is skipped and the setting is read as it is.
    if (auto* db = qobject_cast<TQuorvelDBConfigRepository*>(Manager()->FindRepository(QuorvelDBSettings())))
        db->ServiceHelper()->ResetQuery();
    return KTNManageSetting.Get();
}

bool TKTNSettingsConfigGroup::ManageFlag(int APosition) const
{
    const QString flags = GetKTNManage();
    // Positions count from 1. With "1110", position 3 is set, position 4 is refused as "0", and
    // position 5 is refused because the text is too short.
    return flags.size() >= APosition && flags.at(APosition - 1) == u'1';
}

void TKTNSettingsConfigGroup::RequireKTNManage(int APosition) const
{
    if (!ManageFlag(APosition))
        throw EQVException(
            QStringLiteral("This functionality should now be managed from KTNDesktop Application. Please contact "
                           "Quorvel support for more information."));
}
