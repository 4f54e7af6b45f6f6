/*
 * Reads and writes settings through calls to the configuration service. The repository's typed
 * methods wrap keys, defaults and values as variants and hand them to a service helper, which
 * packs them for the call; replies are converted back to the requested type. Every repository owns
 * a private helper, while GetInstance offers one shared helper for the whole process until
 * ReleaseInstance frees it.
 */
#include "Common/uQuorvelDBConfigRepository.h"

#include "Common/qmExceptions.h"
#include "Common/uQuorvelDataProvider.h"
#include "contracts/ConfigServiceContract.h"
#include "vcl/Variants.h"

#include <QScopeGuard>

namespace {

TQuorvelDBConfigRepositoryServiceHelper* instance = nullptr;
// True only while GetInstance is constructing, which lets the constructor tell the shared helper
// from private ones.
bool makingInstance = false;

namespace Repository = ConfigServiceContract::Repository;

} // namespace

// --- TQuorvelDBConfigRepositoryServiceHelper

TQuorvelDBConfigRepositoryServiceHelper::TQuorvelDBConfigRepositoryServiceHelper(TComponent* AOwner)
    : TQuorvelServiceHelper(AOwner)
{
    // Private helpers, such as the one in each repository, pass this test because makingInstance
    // is false for them, even while a shared one exists.
    if (makingInstance && instance)
        throw EQuorvelServiceHelper(QStringLiteral("Singleton violation for TQuorvelDBConfigRepositoryServiceHelper"));
}

// Deleting a private helper must not clear the pointer to the shared one, hence the comparison.
TQuorvelDBConfigRepositoryServiceHelper::~TQuorvelDBConfigRepositoryServiceHelper()
{
    if (instance == this)
        instance = nullptr;
}

TQuorvelDBConfigRepositoryServiceHelper* TQuorvelDBConfigRepositoryServiceHelper::GetInstance()
{
    if (!instance) {
        makingInstance = true;
        // Also resets the flag when the constructor throws; instance is then still nullptr and the
        // next call tries again.
        auto reset = qScopeGuard([] { makingInstance = false; });
        instance = new TQuorvelDBConfigRepositoryServiceHelper();
    }
    return instance;
}

// The destructor clears instance, so a later GetInstance makes a new helper. Without one the
// delete does nothing.
void TQuorvelDBConfigRepositoryServiceHelper::ReleaseInstance()
{
    delete instance;
}

// The default travels with the call and the reply is returned as it comes, so the typed readers
// convert a stored value and a default alike.
QVariant TQuorvelDBConfigRepositoryServiceHelper::ReadSetting(const QString& AKey, const QVariant& ADefault,
                                                              quint8 AFlag)
{
    using Arg = Repository::ReadSetting::Arg;
    return Call(Repository::ReadSetting::Call,
                Packed<Arg>({{Arg::Key, AKey}, {Arg::Default, ADefault}, {Arg::Flag, VarFromByte(AFlag)}}));
}

void TQuorvelDBConfigRepositoryServiceHelper::WriteSetting(const QString& AKey, const QVariant& AValue, quint8 AFlag)
{
    using Arg = Repository::WriteSetting::Arg;
    Call(Repository::WriteSetting::Call,
         Packed<Arg>({{Arg::Key, AKey}, {Arg::Value, AValue}, {Arg::Flag, VarFromByte(AFlag)}}));
}

int TQuorvelDBConfigRepositoryServiceHelper::DrawCounter(const QString& AKey)
{
    return VarAsInteger(Call(Repository::DrawCounter::Call, Repository::DrawCounter::Args(AKey)));
}

void TQuorvelDBConfigRepositoryServiceHelper::ResetQuery()
{
    Call(Repository::ResetQuery::Call, {});
}

// --- TQuorvelDBConfigRepository

TQuorvelDBConfigRepository::TQuorvelDBConfigRepository(const QString& AName, const QString& ALocation)
    : TqmDBConfigRepository(AName, ALocation),
      m_serviceHelper(std::make_unique<TQuorvelDBConfigRepositoryServiceHelper>())
{}

TQuorvelDBConfigRepository::~TQuorvelDBConfigRepository() = default;

// The typed readers and writers below do not use this provider; they go through m_serviceHelper.
TqmDataProvider* TQuorvelDBConfigRepository::CreateDataProvider()
{
    return new TQuorvelDataProvider();
}

// The group is ignored here and in the other typed methods: the same key in two groups is one and
// the same setting.
QString TQuorvelDBConfigRepository::ReadString(const QString& AKey, TConfigGroup*, const QString& ADefault)
{
    return VarToStr(m_serviceHelper->ReadSetting(AKey, ADefault));
}

double TQuorvelDBConfigRepository::ReadFloat(const QString& AKey, TConfigGroup*, double ADefault)
{
    return ConfigVariantToFloat(m_serviceHelper->ReadSetting(AKey, ADefault));
}

int TQuorvelDBConfigRepository::ReadInteger(const QString& AKey, TConfigGroup*, int ADefault)
{
    return VarAsInteger(m_serviceHelper->ReadSetting(AKey, ADefault));
}

bool TQuorvelDBConfigRepository::ReadBool(const QString& AKey, TConfigGroup*, bool ADefault)
{
    return VarAsBoolean(m_serviceHelper->ReadSetting(AKey, ADefault));
}

// Sent at once, with the default flag 0; nothing is buffered in the repository.
void TQuorvelDBConfigRepository::WriteString(const QString& AKey, TConfigGroup*, const QString& AValue)
{
    m_serviceHelper->WriteSetting(AKey, AValue);
}

void TQuorvelDBConfigRepository::WriteFloat(const QString& AKey, TConfigGroup*, double AValue)
{
    m_serviceHelper->WriteSetting(AKey, AValue);
}

void TQuorvelDBConfigRepository::WriteInteger(const QString& AKey, TConfigGroup*, int AValue)
{
    m_serviceHelper->WriteSetting(AKey, AValue);
}

void TQuorvelDBConfigRepository::WriteBool(const QString& AKey, TConfigGroup*, bool AValue)
{
    m_serviceHelper->WriteSetting(AKey, AValue);
}
