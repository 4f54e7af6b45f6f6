/*
 * Loads and fills the rows of contract types and of the rental agreements tied to them. Both
 * classes write through field setters and take a fresh key in DoAfterAppend, so callers never
 * supply one. Load failures of any standard exception type become the class's own exception. A new
 * contract type is left for the caller to finish and save, whereas a new agreement row is posted
 * at once.
 */
#include "Source/tariffs/uContractTypes.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"

void TContractType::LoadAllContractTypes()
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        p->OpenWithParams(p->SelectDataset(QStringLiteral("contracttypes.allcontracttypes"), QString(), false), {});
    } catch (const std::exception& e) {
        throw EContractType(QStringLiteral("Unable to load Contract Types: %1").arg(ExceptionMessage(e)));
    }
}

// The row isn't posted here, so the caller can still change or cancel it.
void TContractType::AddContractType()
{
    Append();
    // In ContractTypeConsts, tariff type 2 is "Manual", Rival status 3 is "Use System Setting" and
    // V.O.R. status 3 is "Use Client Setting".
    SetTariffType(2);
    SetRivalStatus(3);
    SetVORStatus(3);
    SetGenerateInvoice(false);
    SetSystemType(false);
    SetUseRANo(false);
    SetActive(false);
}

void TContractType::SetTariffType(int AValue)
{
    SetFieldValue(QStringLiteral("TARIFF_TYPE"), AValue);
}
void TContractType::SetRivalStatus(int AValue)
{
    SetFieldValue(QStringLiteral("RIVAL_STATUS"), AValue);
}
void TContractType::SetVORStatus(int AValue)
{
    SetFieldValue(QStringLiteral("VOR_STATUS"), AValue);
}
void TContractType::SetGenerateInvoice(bool AValue)
{
    SetFlag(QStringLiteral("GENERATE_INVOICE"), AValue);
}
void TContractType::SetSystemType(bool AValue)
{
    SetFlag(QStringLiteral("SYSTEM_TYPE"), AValue);
}
void TContractType::SetUseRANo(bool AValue)
{
    SetFlag(QStringLiteral("USE_RA_NO"), AValue);
}
void TContractType::SetActive(bool AValue)
{
    SetFlag(QStringLiteral("ACTIVE"), AValue);
}

void TContractType::SetFlag(const QString& AName, bool AValue)
{
    // True is stored as -1, not 1, so a reader comparing with 1 would see every set flag as false.
    SetFieldValue(AName, AValue ? -1 : 0);
}

// Fills the key before the other fields are set; AddContractType relies on this and sets no key
// itself.
void TContractType::DoAfterAppend()
{
    QString key;
    GeneratePkey(key);
    SetFieldValue(QStringLiteral("CONTRACT_TYPE_PKEY"), key);
}

void TContractTypeRAs::LoadContractTypeRAs(const QString& AContractTypePkey)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        p->OpenWithParams(p->SelectDataset(QStringLiteral("contracttypes.contracttyperas"), QString(), false),
                          {AContractTypePkey});
    } catch (const std::exception& e) {
        throw EContractTypeRAs(QStringLiteral("Unable to load Contract Type RAs: %1").arg(ExceptionMessage(e)));
    }
}

void TContractTypeRAs::SetContractTypePkey(const QString& AValue)
{
    SetFieldValue(QStringLiteral("CONTRACT_TYPE_PKEY"), AValue);
}
void TContractTypeRAs::SetRAPkey(const QString& AValue)
{
    SetFieldValue(QStringLiteral("RA_PKEY"), AValue);
}
void TContractTypeRAs::SetRAStatusType(int AValue)
{
    SetFieldValue(QStringLiteral("RA_STATUS_TYPE"), AValue);
}

// AStage is stored unchecked; the public wrappers pass 1 to 4. No check is made for an agreement
// already present at that stage.
void TContractTypeRAs::AddRA(const QString& AContractTypePkey, const QString& ARAPkey, int AStage)
{
    Append();
    SetContractTypePkey(AContractTypePkey);
    SetRAPkey(ARAPkey);
    SetRAStatusType(AStage);
    Post();
}

void TContractTypeRAs::DoAfterAppend()
{
    QString key;
    GeneratePkey(key);
    SetFieldValue(QStringLiteral("CONTRACT_TYPE_RAS_PKEY"), key);
}

// The handler given to the base class turns its message into EContractTypeManager.
TContractTypeManager::TContractTypeManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject,
                                  [](const QString& AMessage) { throw EContractTypeManager(AMessage); })
{}

TContractTypeManager* TContractTypeManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TContractTypeManager>();
}
