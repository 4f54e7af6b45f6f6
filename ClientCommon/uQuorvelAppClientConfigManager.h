#pragma once

#include "Common/uQuorvelConfigManager.h"

class TGeneralClientConfigGroup;
class TPostingConfigGroup;
class TQuorvelHelpConfigGroup;
class TVehicleAllocationChartConfigGroup;

// The client program's configuration manager: its own groups and the default-settings
// pass run after the server connection is up.
class TQuorvelAppClientConfigManager : public TQuorvelClientConfigManager
{
    Q_OBJECT
public:
    using TQuorvelClientConfigManager::TQuorvelClientConfigManager;

    // Reads each setting of the pass, default included, and writes it back, so a value that
    // was only a default becomes a stored one.
    void WriteDefaultSettings() override;

    TGeneralClientConfigGroup* GeneralClientConfigGroup() const;
    TPostingConfigGroup* PostingConfigGroup() const;
    TVehicleAllocationChartConfigGroup* VehicleAllocationChartConfigGroup() const;
    TQuorvelHelpConfigGroup* QuorvelHelpConfigGroup() const;

protected:
    void InitializeConfigGroups() override;

private:
    QPointer<TGeneralClientConfigGroup> m_generalClientConfigGroup;
    QPointer<TPostingConfigGroup> m_postingConfigGroup;
    QPointer<TVehicleAllocationChartConfigGroup> m_vehicleAllocationChartConfigGroup;
    QPointer<TQuorvelHelpConfigGroup> m_quorvelHelpConfigGroup;
};

// The singleton as the client program's manager; EInvalidCast when it is of another class.
TQuorvelAppClientConfigManager* QuorvelAppClientConfigManager();
// Registers TQuorvelAppClientConfigManager as the class of the configuration manager.
void RegisterQuorvelAppClientConfigManagerClass();
