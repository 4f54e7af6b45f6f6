#pragma once

#include <QStringList>

#include <functional>

// What the registered sets read at start-up from units that are not part of this library:
// the client-details setting and the vehicle group services. A source that is not given
// counts as off or empty.
struct TCriteriaSetSources
{
    // The setting "CLIENT_ACCOUNT_REF_ENABLED" of the client details.
    std::function<bool()> ClientAccountRefEnabled;
    // The keys of the vehicle groups, and the models of the vehicle group models.
    std::function<QStringList()> VehicleGroups;
    std::function<QStringList()> VehicleGroupModels;
};

// Registers the program's criteria sets in their order.
void RegisterQuorvelCriteriaSets(const TCriteriaSetSources& ASources);
// Start-up of the criteria units: the client criteria manager class, then the sets.
void RegisterQuorvelCriteriaUnit(const TCriteriaSetSources& ASources = {});
void UnregisterQuorvelCriteriaUnit();
