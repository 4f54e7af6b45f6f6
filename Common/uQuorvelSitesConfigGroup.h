/*
 * Holds four switches for managed sites in the database settings, all off by default.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// Bookings of managed sites.
class TQuorvelSitesConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    // The first two concern the unallocated count, the last two check-out. Each pair has one
    // switch for managed sites and one for virtual ones; this class does not combine them, so that
    // is up to the code that reads them.
    QM_SETTING_RW(bool, SitesIncludeManagedSitesInCresUnallocCount, "SITES_INCLUDE_MANAGED_SITES_IN_CRES_UNALLOC_COUNT",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(bool, SitesIncludeOnlyVirtualManagedSitesInCresUnallocCount,
                  "SITES_INCLUDE_ONLY_VIRTUAL_MANAGED_SITES_IN_CRES_UNALLOC_COUNT", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, SitesAllowManagedSitesBookingsToBeCheckedOut,
                  "SITES_ALLOW_MANAGED_SITES_BOOKINGS_TO_BE_CHECKED_OUT", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, SitesAllowVirtualManagedSitesBookingsToBeCheckedOut,
                  "SITES_ALLOW_VIRTUAL_MANAGED_SITES_BOOKINGS_TO_BE_CHECKED_OUT", QuorvelDBSettings, false)
};
