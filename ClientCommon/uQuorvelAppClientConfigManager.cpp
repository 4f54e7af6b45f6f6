/*
 * Adds the client program's configuration groups to the shared manager and hands them out.
 * InitializeConfigGroups fills the QPointer members, and each getter passes its member through
 * RequireGroup, so initialisation has to come before a getter is used. WriteDefaultSettings works
 * through such getters to store the effective values of a chosen set of settings. The free
 * functions register this class and return the singleton cast to it.
 */
#include "ClientCommon/uQuorvelAppClientConfigManager.h"

#include "ClientCommon/uCustomUISettingsConfigGroup.h"
#include "ClientCommon/uDashboardConfigGroup.h"
#include "ClientCommon/uEmailClientConfigGroup.h"
#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uInsuranceSettingsConfigGroup.h"
#include "ClientCommon/uKTNInvoicingConfigGroup.h"
#include "ClientCommon/uLogonSettingsConfigGroup.h"
#include "ClientCommon/uOnlineStorageHelper.h"
#include "ClientCommon/uPostingConfigGroup.h"
#include "ClientCommon/uQuorvelHelpConfigGroup.h"
#include "ClientCommon/uSchedulesConfigGroup.h"
#include "ClientCommon/uVehicleAllocationChartConfigGroup.h"
#include "ClientCommon/uWEXConfigGroup.h"
#include "ClientCommon/uWebCamConfigGroup.h"
#include "Common/uGeneralCommonClientConfigGroup.h"
#include "Common/uReportConfigGroup.h"

void TQuorvelAppClientConfigManager::InitializeConfigGroups()
{
    // The base step runs first. The report and common client groups that WriteDefaultSettings uses
    // are not added here; their getters are inherited.
    TQuorvelClientConfigManager::InitializeConfigGroups();
    // A new group needs three things: a QPointer member, a line here and a getter that calls
    // RequireGroup.
    TryAddGroup(m_generalClientConfigGroup);
    TryAddGroup(m_postingConfigGroup);
    TryAddGroup(m_webCamConfigGroup);
    TryAddGroup(m_vehicleAllocationChartConfigGroup);
    TryAddGroup(m_schedulesConfigGroup);
    TryAddGroup(m_logonSettingsConfigGroup);
    TryAddGroup(m_customUISettingsConfigGroup);
    TryAddGroup(m_insuranceSettingsConfigGroup);
    TryAddGroup(m_quorvelHelpConfigGroup);
    TryAddGroup(m_emailClientConfigGroup);
    TryAddGroup(m_kTNInvoicingConfigGroup);
    TryAddGroup(m_dashboardConfigGroup);
    TryAddGroup(m_wEXConfigGroup);
    // This group is declared beside the storage helper, hence the include of
    // uOnlineStorageHelper.h.
    TryAddGroup(m_rackspaceConfigGroup);
}

void TQuorvelAppClientConfigManager::WriteDefaultSettings()
{
    TQuorvelClientConfigManager::WriteDefaultSettings();
    TPostingConfigGroup* posting = PostingConfigGroup();
    // With nothing stored, the default true is read and then written; a stored false is read and
    // written back as false, so the user's choice survives.
    posting->SetReplaceInvoicePrefix(posting->GetReplaceInvoicePrefix());
    // The default here is itself a setting: with no database value, the name comes from
    // DefaultPostingConfigurationFileName in the ini settings and is copied into the database
    // settings. Once a name is stored, later changes to the ini entry no longer reach it.
    posting->SetAccountsDefaultPostingConfigFileName(posting->GetAccountsDefaultPostingConfigFileName());
    TVehicleAllocationChartConfigGroup* chart = VehicleAllocationChartConfigGroup();
    chart->SetAllocVehicleInterval(chart->GetAllocVehicleInterval());
    TReportConfigGroup* report = ReportConfigGroup();
    report->SetReportInternalInvoiceQuote(report->GetReportInternalInvoiceQuote());
    TQuorvelHelpConfigGroup* help = QuorvelHelpConfigGroup();
    help->SetRemoteSupportApplicationFilename(help->GetRemoteSupportApplicationFilename());
    TGeneralClientConfigGroup* general = GeneralClientConfigGroup();
    general->SetDisplayQuickStartOnStartup(general->GetDisplayQuickStartOnStartup());
    TGeneralCommonClientConfigGroup* common = GeneralCommonClientConfigGroup();
    common->SetOverrideUserIniFilePath(common->GetOverrideUserIniFilePath());
}

TGeneralClientConfigGroup* TQuorvelAppClientConfigManager::GeneralClientConfigGroup() const
{
    // The QPointer turns null by itself when its group object is destroyed, so the member cannot
    // dangle. The getters below follow the same pattern.
    return RequireGroup(m_generalClientConfigGroup);
}

TPostingConfigGroup* TQuorvelAppClientConfigManager::PostingConfigGroup() const
{
    return RequireGroup(m_postingConfigGroup);
}

TWebCamConfigGroup* TQuorvelAppClientConfigManager::WebCamConfigGroup() const
{
    return RequireGroup(m_webCamConfigGroup);
}

TVehicleAllocationChartConfigGroup* TQuorvelAppClientConfigManager::VehicleAllocationChartConfigGroup() const
{
    return RequireGroup(m_vehicleAllocationChartConfigGroup);
}

TSchedulesConfigGroup* TQuorvelAppClientConfigManager::SchedulesConfigGroup() const
{
    return RequireGroup(m_schedulesConfigGroup);
}

TLogonSettingsConfigGroup* TQuorvelAppClientConfigManager::LogonSettingsConfigGroup() const
{
    return RequireGroup(m_logonSettingsConfigGroup);
}

TCustomUISettingsConfigGroup* TQuorvelAppClientConfigManager::CustomUISettingsConfigGroup() const
{
    return RequireGroup(m_customUISettingsConfigGroup);
}

TInsuranceSettingsConfigGroup* TQuorvelAppClientConfigManager::InsuranceSettingsConfigGroup() const
{
    return RequireGroup(m_insuranceSettingsConfigGroup);
}

TQuorvelHelpConfigGroup* TQuorvelAppClientConfigManager::QuorvelHelpConfigGroup() const
{
    return RequireGroup(m_quorvelHelpConfigGroup);
}

TEmailClientConfigGroup* TQuorvelAppClientConfigManager::EmailClientConfigGroup() const
{
    return RequireGroup(m_emailClientConfigGroup);
}

TKTNInvoicingConfigGroup* TQuorvelAppClientConfigManager::KTNInvoicingConfigGroup() const
{
    return RequireGroup(m_kTNInvoicingConfigGroup);
}

TDashboardConfigGroup* TQuorvelAppClientConfigManager::DashboardConfigGroup() const
{
    return RequireGroup(m_dashboardConfigGroup);
}

TWEXConfigGroup* TQuorvelAppClientConfigManager::WEXConfigGroup() const
{
    return RequireGroup(m_wEXConfigGroup);
}

TRackspaceConfigGroup* TQuorvelAppClientConfigManager::RackspaceConfigGroup() const
{
    return RequireGroup(m_rackspaceConfigGroup);
}

TQuorvelAppClientConfigManager* QuorvelAppClientConfigManager()
{
    // qobject_cast gives null for a manager of another class and for no manager at all, so both
    // end in EInvalidCast.
    auto* manager = qobject_cast<TQuorvelAppClientConfigManager*>(QuorvelConfigManager());
    if (!manager)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return manager;
}

void RegisterQuorvelAppClientConfigManagerClass()
{
    // Has to run before the manager is first made, or the cast above meets an object of another
    // class.
    TQuorvelConfigManager::RegisterConfigManagerClass(TQuorvelConfigManager::ClassOf<TQuorvelAppClientConfigManager>());
}
