/*
 * Hands six VEHICLE_LOOKUP_ keys to a TConfigKeys member under QuorvelDBSettings while the group
 * is constructed; the class adds no accessors for their values.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The vehicle lookup service; registered only.
class TVehicleLookupConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

private:
    const TConfigKeys m_registeredOnly{
        this,
        QuorvelDBSettings(),
        {"VEHICLE_LOOKUP_BASE_ADDRESS", "VEHICLE_LOOKUP_REGISTER_ADDRESS", "VEHICLE_LOOKUP_REGISTERED",
         "VEHICLE_LOOKUP_SUBSCRIBED", "VEHICLE_LOOKUP_TERMS_ADDRESS", "VEHICLE_LOOKUP_BATCH_LOOKUP"}};
};
