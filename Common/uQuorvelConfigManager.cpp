#include "Common/uQuorvelConfigManager.h"

#include "Common/qmIniFileConfigRepository.h"
#include "Common/qmUtils.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uFleetOnDemandEDIConfigGroup.h"
#include "Common/uGeneralCommonClientConfigGroup.h"
#include "Common/uKbmmwServerClientConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelEnvironment.h"
#include "Common/uReportConfigGroup.h"
#include "Common/uSetupTableSettingsGroup.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

TQuorvelConfigManager* instance = nullptr;
TQuorvelConfigManager::TFactory& RegisteredClass()
{
    static TQuorvelConfigManager::TFactory factory;
    return factory;
}

const QString IniFileName = QStringLiteral("quorvel.ini");

QString WithTrailingSeparator(const QString& AFolder)
{
    return AFolder.endsWith(u'/') || AFolder.endsWith(u'\\') ? AFolder : AFolder + u'/';
}

}  // namespace

TQuorvelConfigManager::TQuorvelConfigManager(TComponent* AOwner) : TqmConfigManager(AOwner)
{
    if (instance) throw EQuorvelConfigManagerException(QStringLiteral("Singleton violation for TQuorvelConfigManager"));
    instance = this;
}

TQuorvelConfigManager::~TQuorvelConfigManager()
{
    if (instance == this) instance = nullptr;
}

void TQuorvelConfigManager::RegisterConfigManagerClass(TFactory AClass)
{
    if (RegisteredClass())
        throw EQuorvelConfigManagerException(QStringLiteral("A QuorvelConfigManagerClass has already been registered."));
    RegisteredClass() = std::move(AClass);
}

void TQuorvelConfigManager::UnregisterConfigManagerClass()
{
    RegisteredClass() = nullptr;
}

TQuorvelConfigManager* TQuorvelConfigManager::GetInstance()
{
    if (instance) return instance;
    if (!RegisteredClass())
        throw EQuorvelConfigManagerException(QStringLiteral("No QuorvelConfigManagerClass registered for Application."));
    TQuorvelConfigManager* manager = RegisteredClass()();
    auto freeOnFailure = qScopeGuard([manager] { delete manager; });
    manager->Setup();
    freeOnFailure.dismiss();
    return manager;
}

TQuorvelConfigManager* TQuorvelConfigManager::Instance()
{
    return instance;
}

void TQuorvelConfigManager::TryAdd(const QString& AGroupName, const std::function<void()>& AAdd)
{
    try {
        AAdd();
    } catch (const std::exception& e) {
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("TQuorvelConfigManager.InitializeConfigGroups : %1 : %2")
                                               .arg(AGroupName, ExceptionMessage(e)));
    }
}

void TQuorvelConfigManager::GroupMissing(const QString& AGroupName)
{
    throw EQuorvelConfigManagerException(
        QStringLiteral("The configuration group %1 could not be created").arg(AGroupName));
}

void TQuorvelConfigManager::InitializeConfigGroups()
{
    TLogger* log = TQuorvelLogger::GetLogger();
    log->Info(QStringLiteral("InitializeConfigGroups"));
    TryAddGroup(m_setupTableSettingsGroup);
    TryAddGroup(m_reportConfigGroup);
    TryAddGroup(m_fleetOnDemandEDIConfigGroup);
    log->Info(QStringLiteral("InitializeConfigGroups Done"));
}

void TQuorvelConfigManager::InitializeRepositories()
{
    TLogger* log = TQuorvelLogger::GetLogger();
    log->Info(QStringLiteral("InitializeRepositories 1"));
    AddRepository<TqmIniFileConfigRepository>(QuorvelIniSettings(),
                                              TQuorvelEnvironment::GetCompanyDataDirectory() + IniFileName);
    log->Info(QStringLiteral("InitializeRepositories 2"));
    AddRepository<TQuorvelDBConfigRepository>(QuorvelDBSettings(), QStringLiteral("LoadConfiguration"));
    log->Info(QStringLiteral("InitializeRepositories 3"));
}

TSetupTableSettingsGroup* TQuorvelConfigManager::SetupTableSettingsGroup() const
{
    return RequireGroup(m_setupTableSettingsGroup);
}

TReportConfigGroup* TQuorvelConfigManager::ReportConfigGroup() const
{
    return RequireGroup(m_reportConfigGroup);
}

TFleetOnDemandEDIConfigGroup* TQuorvelConfigManager::FleetOnDemandEDIConfigGroup() const
{
    return RequireGroup(m_fleetOnDemandEDIConfigGroup);
}

// --- TQuorvelClientConfigManager

void TQuorvelClientConfigManager::InitializeConfigGroups()
{
    TQuorvelConfigManager::InitializeConfigGroups();
    TryAddGroup(m_kbmmwServerClientConfigGroup);
    TryAddGroup(m_generalCommonClientConfigGroup);
}

void TQuorvelClientConfigManager::InitializeRepositories()
{
    TQuorvelConfigManager::InitializeRepositories();
    AddRepository<TqmIniFileConfigRepository>(QuorvelUserIniSettings(), UserIniFileName());
}

QString TQuorvelClientConfigManager::UserIniFileName()
{
    const QString overridePath = GeneralCommonClientConfigGroup()->GetOverrideUserIniFilePath();
    const QString folder =
        !overridePath.isEmpty() && QFileInfo(overridePath).isDir() ? overridePath : GetPersonalFolder();
    return WithTrailingSeparator(folder) + IniFileName;
}

TKbmmwServerClientConfigGroup* TQuorvelClientConfigManager::KbmmwServerClientConfigGroup() const
{
    return RequireGroup(m_kbmmwServerClientConfigGroup);
}

TGeneralCommonClientConfigGroup* TQuorvelClientConfigManager::GeneralCommonClientConfigGroup() const
{
    return RequireGroup(m_generalCommonClientConfigGroup);
}

TQuorvelConfigManager* QuorvelConfigManager()
{
    return TQuorvelConfigManager::GetInstance();
}

TQuorvelClientConfigManager* QuorvelClientConfigManager()
{
    auto* manager = qobject_cast<TQuorvelClientConfigManager*>(QuorvelConfigManager());
    if (!manager) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return manager;
}

void FreeQuorvelConfigManager()
{
    delete instance;
}
