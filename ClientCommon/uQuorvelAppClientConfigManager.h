#pragma once

#include "Common/uQuorvelConfigManager.h"

class TCustomUISettingsConfigGroup;
class TDashboardConfigGroup;
class TEmailClientConfigGroup;
class TGeneralClientConfigGroup;
class TInsuranceSettingsConfigGroup;
class TKTNInvoicingConfigGroup;
class TLogonSettingsConfigGroup;
class TPostingConfigGroup;
class TQuorvelHelpConfigGroup;
class TRackspaceConfigGroup;
class TSchedulesConfigGroup;
class TVehicleAllocationChartConfigGroup;
class TWEXConfigGroup;
class TWebCamConfigGroup;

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
    TWebCamConfigGroup* WebCamConfigGroup() const;
    TVehicleAllocationChartConfigGroup* VehicleAllocationChartConfigGroup() const;
    TSchedulesConfigGroup* SchedulesConfigGroup() const;
    TLogonSettingsConfigGroup* LogonSettingsConfigGroup() const;
    TCustomUISettingsConfigGroup* CustomUISettingsConfigGroup() const;
    TInsuranceSettingsConfigGroup* InsuranceSettingsConfigGroup() const;
    TQuorvelHelpConfigGroup* QuorvelHelpConfigGroup() const;
    TEmailClientConfigGroup* EmailClientConfigGroup() const;
    TKTNInvoicingConfigGroup* KTNInvoicingConfigGroup() const;
    TDashboardConfigGroup* DashboardConfigGroup() const;
    TWEXConfigGroup* WEXConfigGroup() const;
    TRackspaceConfigGroup* RackspaceConfigGroup() const;

protected:
    void InitializeConfigGroups() override;

private:
    QPointer<TGeneralClientConfigGroup> m_generalClientConfigGroup;
    QPointer<TPostingConfigGroup> m_postingConfigGroup;
    QPointer<TWebCamConfigGroup> m_webCamConfigGroup;
    QPointer<TVehicleAllocationChartConfigGroup> m_vehicleAllocationChartConfigGroup;
    QPointer<TSchedulesConfigGroup> m_schedulesConfigGroup;
    QPointer<TLogonSettingsConfigGroup> m_logonSettingsConfigGroup;
    QPointer<TCustomUISettingsConfigGroup> m_customUISettingsConfigGroup;
    QPointer<TInsuranceSettingsConfigGroup> m_insuranceSettingsConfigGroup;
    QPointer<TQuorvelHelpConfigGroup> m_quorvelHelpConfigGroup;
    QPointer<TEmailClientConfigGroup> m_emailClientConfigGroup;
    QPointer<TKTNInvoicingConfigGroup> m_kTNInvoicingConfigGroup;
    QPointer<TDashboardConfigGroup> m_dashboardConfigGroup;
    QPointer<TWEXConfigGroup> m_wEXConfigGroup;
    QPointer<TRackspaceConfigGroup> m_rackspaceConfigGroup;
};

// The singleton as the client program's manager; EInvalidCast when it is of another class.
TQuorvelAppClientConfigManager* QuorvelAppClientConfigManager();
// Registers TQuorvelAppClientConfigManager as the class of the configuration manager.
void RegisterQuorvelAppClientConfigManagerClass();
