#include "ClientCommon/uQuorvelAppClientConfigManager.h"

#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uPostingConfigGroup.h"
#include "ClientCommon/uQuorvelHelpConfigGroup.h"
#include "ClientCommon/uVehicleAllocationChartConfigGroup.h"
#include "Common/uGeneralCommonClientConfigGroup.h"
#include "Common/uReportConfigGroup.h"

void TQuorvelAppClientConfigManager::InitializeConfigGroups()
{
    TQuorvelClientConfigManager::InitializeConfigGroups();
    TryAddGroup(m_generalClientConfigGroup);
    TryAddGroup(m_postingConfigGroup);
    TryAddGroup(m_vehicleAllocationChartConfigGroup);
    TryAddGroup(m_quorvelHelpConfigGroup);
}

void TQuorvelAppClientConfigManager::WriteDefaultSettings()
{
    TQuorvelClientConfigManager::WriteDefaultSettings();
    TPostingConfigGroup* posting = PostingConfigGroup();
    posting->SetReplaceInvoicePrefix(posting->GetReplaceInvoicePrefix());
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
    return RequireGroup(m_generalClientConfigGroup);
}

TPostingConfigGroup* TQuorvelAppClientConfigManager::PostingConfigGroup() const
{
    return RequireGroup(m_postingConfigGroup);
}

TVehicleAllocationChartConfigGroup* TQuorvelAppClientConfigManager::VehicleAllocationChartConfigGroup() const
{
    return RequireGroup(m_vehicleAllocationChartConfigGroup);
}

TQuorvelHelpConfigGroup* TQuorvelAppClientConfigManager::QuorvelHelpConfigGroup() const
{
    return RequireGroup(m_quorvelHelpConfigGroup);
}

TQuorvelAppClientConfigManager* QuorvelAppClientConfigManager()
{
    auto* manager = qobject_cast<TQuorvelAppClientConfigManager*>(QuorvelConfigManager());
    if (!manager) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return manager;
}

void RegisterQuorvelAppClientConfigManagerClass()
{
    TQuorvelConfigManager::RegisterConfigManagerClass(TQuorvelConfigManager::ClassOf<TQuorvelAppClientConfigManager>());
}
