/*
 * Routes typed settings from groups to named repositories and converts stored numbers. A group
 * passes itself and the key to the manager, which asks the group for the bound repository name,
 * finds that repository and forwards the call. Groups and repositories are set up after
 * construction, because their setup relies on virtual methods. The manager owns both, and a group
 * deleted elsewhere leaves its list through the destroyed signal.
 */
#include "Common/qmConfigManager.h"

#include "Common/qmConfigSetting.h"
#include "Common/qmDataProvider.h"
#include "Common/quorvel.common.logging.h"
#include "vcl/FormatSettings.h"
#include "vcl/NumberFormat.h"
#include "vcl/Variants.h"

EqmConfigManagerException::EqmConfigManagerException(const QString& message) : Exception(message)
{
    TQuorvelLogger::GetLogger()->Error(QStringLiteral("EqmConfigManagerException : ") + message);
}

// --- stored numbers

namespace {

// Built once on first use and then shared. Fixing the separators here keeps the process-wide
// FormatSettings from changing what is stored.
const TFormatSettings& StoredNumberFormat()
{
    static const TFormatSettings settings = [] {
        TFormatSettings s;
        s.DecimalSeparator = QLatin1Char('.');
        s.ThousandSeparator = QChar();
        return s;
    }();
    return settings;
}

} // namespace

QString ConfigFloatToText(double AValue)
{
    return FloatToStr(AValue, StoredNumberFormat());
}

// The "." format is tried first. With "," as the process-wide separator, "1.5" passes the first
// attempt and "1,5" the second; when that separator is "." a second attempt is skipped. Use AValue
// only when the result is true.
bool ConfigTextToFloat(const QString& AText, double& AValue)
{
    if (TryStrToFloat(AText, AValue, StoredNumberFormat()))
        return true;
    // Values stored before with the machine's separator keep their meaning.
    return FormatSettings().DecimalSeparator != QLatin1Char('.') && TryStrToFloat(AText, AValue, FormatSettings());
}

// --- TConfigRepository

TConfigRepository::TConfigRepository(const QString& AName, const QString& ALocation)
    : TConfigFiler(nullptr), m_name(AName), m_location(ALocation)
{}

TConfigRepository::~TConfigRepository()
{
    delete m_dataProvider;
}

void TConfigRepository::Setup()
{
    // The provider is stored before Open, so if Open throws, the destructor still frees it.
    // AddRepository relies on this when its unique_ptr destroys a repository that failed to set
    // up.
    m_dataProvider = CreateDataProvider();
    m_dataProvider->Open(m_location);
}

// --- TqmConfigManager

TqmConfigManager::TqmConfigManager(TComponent* AOwner) : TConfigFiler(AOwner) {}

TqmConfigManager::~TqmConfigManager()
{
    // Deleting a group emits destroyed, which would call DropGroup and change m_groups during the
    // loop. Working on a copy and disconnecting first prevents that.
    const QList<TConfigGroup*> groups = m_groups;
    m_groups.clear();
    for (TConfigGroup* group : groups) {
        disconnect(group, nullptr, this, nullptr);
        delete group;
    }
    qDeleteAll(m_repositories);
    m_repositories.clear();
}

void TqmConfigManager::Setup()
{
    // Groups bind to repositories by name only, so they can be set up before any repository
    // exists. A group whose Initialize already reads a setting gets the exception with "Repo count
    // :0" if none has been added by then.
    InitializeConfigGroups();
    InitializeRepositories();
}

TConfigGroup* TqmConfigManager::AppendGroup(TConfigGroup* AGroup)
{
    m_groups.append(AGroup);
    connect(AGroup, &QObject::destroyed, this, &TqmConfigManager::DropGroup);
    return AGroup;
}

void TqmConfigManager::DropGroup(QObject* AGroup)
{
    // The derived part is already gone when destroyed is emitted, so the cast pointer is only
    // compared, never dereferenced.
    m_groups.removeAll(static_cast<TConfigGroup*>(AGroup));
}

TConfigRepository* TqmConfigManager::AppendRepository(TConfigRepository* ARepository)
{
    m_repositories.append(ARepository);
    return ARepository;
}

TConfigRepository* TqmConfigManager::FindRepository(const QString& AName) const
{
    // Repository names are case-sensitive, unlike setting keys: a key bound to "Main" does not
    // find a repository named "main".
    for (TConfigRepository* repository : m_repositories)
        if (repository->GetRepositoryName() == AName)
            return repository;
    throw EqmConfigManagerException(QStringLiteral("Unable to retrieve the following repository: %1. Repo count :%2")
                                        .arg(AName)
                                        .arg(m_repositories.size()));
}

TConfigRepository* TqmConfigManager::RepositoryFor(const QString& AKey, TConfigGroup* AGroup) const
{
    // Both steps throw on a miss, so an unbound key or unknown repository raises even in a read
    // with a default. Nothing is cached; the lookup runs for each read and write.
    return FindRepository(AGroup->GetSettingRepositoryName(AKey));
}

QString TqmConfigManager::ReadString(const QString& AKey, TConfigGroup* AGroup, const QString& ADefault)
{
    return RepositoryFor(AKey, AGroup)->ReadString(AKey, AGroup, ADefault);
}

double TqmConfigManager::ReadFloat(const QString& AKey, TConfigGroup* AGroup, double ADefault)
{
    return RepositoryFor(AKey, AGroup)->ReadFloat(AKey, AGroup, ADefault);
}

int TqmConfigManager::ReadInteger(const QString& AKey, TConfigGroup* AGroup, int ADefault)
{
    return RepositoryFor(AKey, AGroup)->ReadInteger(AKey, AGroup, ADefault);
}

bool TqmConfigManager::ReadBool(const QString& AKey, TConfigGroup* AGroup, bool ADefault)
{
    return RepositoryFor(AKey, AGroup)->ReadBool(AKey, AGroup, ADefault);
}

void TqmConfigManager::WriteString(const QString& AKey, TConfigGroup* AGroup, const QString& AValue)
{
    RepositoryFor(AKey, AGroup)->WriteString(AKey, AGroup, AValue);
}

void TqmConfigManager::WriteFloat(const QString& AKey, TConfigGroup* AGroup, double AValue)
{
    RepositoryFor(AKey, AGroup)->WriteFloat(AKey, AGroup, AValue);
}

void TqmConfigManager::WriteInteger(const QString& AKey, TConfigGroup* AGroup, int AValue)
{
    RepositoryFor(AKey, AGroup)->WriteInteger(AKey, AGroup, AValue);
}

void TqmConfigManager::WriteBool(const QString& AKey, TConfigGroup* AGroup, bool AValue)
{
    RepositoryFor(AKey, AGroup)->WriteBool(AKey, AGroup, AValue);
}

// --- TConfigGroup

TConfigGroup::TConfigGroup(TqmConfigManager* AManager) : TComponent(nullptr), m_manager(AManager) {}

TConfigGroup::~TConfigGroup() = default;

void TConfigGroup::Setup()
{
    // Bindings come first so that Initialize can use them. A second Setup would raise at the first
    // declared key, which is bound by then.
    RegisterSettings();
    Initialize();
}

QString TConfigGroup::GetSectionName()
{
    throw EqmConfigManagerException(QStringLiteral("The configuration group %1 has no ini section")
                                        .arg(QString::fromLatin1(metaObject()->className())));
}

void TConfigGroup::RegisterSettings()
{
    for (const auto& declared : m_declaredSettings)
        RegisterSetting(declared.first, declared.second);
}

void TConfigGroup::RegisterSetting(const QString& AKey, const QString& ARepositoryName)
{
    // A second binding would never be read (the first wins): a declaration fault.
    for (const auto& binding : m_registeredSettings)
        if (binding.first.compare(AKey, Qt::CaseInsensitive) == 0)
            throw EqmConfigManagerException(QStringLiteral("The setting %1 is registered twice in %2")
                                                .arg(AKey, QString::fromLatin1(metaObject()->className())));
    // An empty repository name is accepted here and raises only when GetSettingRepositoryName is
    // asked for the key.
    m_registeredSettings.append({AKey, ARepositoryName});
}

void TConfigGroup::DeclareSetting(const QString& AKey, const QString& ARepositoryName)
{
    // Duplicates are not checked at this point; RegisterSetting raises for them once
    // RegisterSettings runs.
    m_declaredSettings.append({AKey, ARepositoryName});
}

QString TConfigGroup::GetSettingRepositoryName(const QString& AKey) const
{
    for (const auto& binding : m_registeredSettings) {
        if (binding.first.compare(AKey, Qt::CaseInsensitive) != 0)
            continue;
        // The first match decides: an empty name ends the search and falls through to the
        // exception below.
        if (binding.second.isEmpty())
            break;
        return binding.second;
    }
    throw EqmConfigManagerException(
        QStringLiteral("Unable to retrieve the following setting: %1 : %2").arg(AKey).arg(m_registeredSettings.size()));
}

QStringList TConfigGroup::RegisteredKeys() const
{
    QStringList keys;
    for (const auto& binding : m_registeredSettings)
        keys.append(binding.first);
    return keys;
}

TConfigSettingBase* TConfigGroup::FindSetting(const QString& AKey) const
{
    // Searches the typed settings, not the bindings, so a key bound through RegisterSetting alone
    // gives nullptr.
    for (TConfigSettingBase* setting : m_settings)
        if (setting->Key().compare(AKey, Qt::CaseInsensitive) == 0)
            return setting;
    return nullptr;
}

QString TConfigGroup::ReadString(const QString& AKey, const QString& ADefault)
{
    // The group hands itself over because the manager calls back GetSettingRepositoryName to
    // choose the repository; the other reads and writes do the same.
    return m_manager->ReadString(AKey, this, ADefault);
}

double TConfigGroup::ReadFloat(const QString& AKey, double ADefault)
{
    return m_manager->ReadFloat(AKey, this, ADefault);
}

int TConfigGroup::ReadInteger(const QString& AKey, int ADefault)
{
    return m_manager->ReadInteger(AKey, this, ADefault);
}

bool TConfigGroup::ReadBool(const QString& AKey, bool ADefault)
{
    return m_manager->ReadBool(AKey, this, ADefault);
}

void TConfigGroup::WriteString(const QString& AKey, const QString& AValue)
{
    m_manager->WriteString(AKey, this, AValue);
}

void TConfigGroup::WriteFloat(const QString& AKey, double AValue)
{
    m_manager->WriteFloat(AKey, this, AValue);
}

void TConfigGroup::WriteInteger(const QString& AKey, int AValue)
{
    m_manager->WriteInteger(AKey, this, AValue);
}

void TConfigGroup::WriteBool(const QString& AKey, bool AValue)
{
    m_manager->WriteBool(AKey, this, AValue);
}

double ConfigVariantToFloat(const QVariant& AValue)
{
    // Text avoids VarAsDouble so that "1.5" from a server is read by the stored-number rules,
    // whatever the process-wide separator.
    if (!VarIsStr(AValue))
        return VarAsDouble(AValue);
    double value = 0;
    if (!ConfigTextToFloat(AValue.toString(), value))
        throw EVariantTypeCastError(
            QStringLiteral("Could not convert variant of type (UnicodeString) into type (Double)"));
    return value;
}
