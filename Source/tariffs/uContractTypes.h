#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

VCL_DECLARE_EXCEPTION(EContractTypeManager, EQuorvelBusinessObjectManager)
VCL_DECLARE_EXCEPTION(EContractType, EQuorvelBusinessObject)
VCL_DECLARE_EXCEPTION(EContractTypeRAs, EQuorvelBusinessObject)

// The kinds of hire contract: how the tariff is set, the Rival insurance and V.O.R.
// defaults and three switches.
class TContractType : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("CONTRACT_TYPE_PKEY"); }
    // EContractType "Unable to load Contract Types: %s".
    void LoadAllContractTypes();
    // A new row: tariff type 2, Rival and V.O.R. status 3, every switch off.
    void AddContractType();

    void SetTariffType(int AValue);
    void SetRivalStatus(int AValue);
    void SetVORStatus(int AValue);
    void SetGenerateInvoice(bool AValue);
    void SetSystemType(bool AValue);
    void SetUseRANo(bool AValue);
    void SetActive(bool AValue);

protected:
    void DoAfterAppend() override;

private:
    void SetFlag(const QString& AName, bool AValue);
};

// The rental agreement layouts of a contract type per booking stage (RA_STATUS_TYPE 1
// default, 2 pre-hire, 3 on-hire, 4 post-hire).
class TContractTypeRAs : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("CONTRACT_TYPE_RAS_PKEY"); }
    // EContractTypeRAs "Unable to load Contract Type RAs: %s".
    void LoadContractTypeRAs(const QString& AContractTypePkey);

    void SetContractTypePkey(const QString& AValue);
    void SetRAPkey(const QString& AValue);
    void SetRAStatusType(int AValue);
    void AddDefaultRA(const QString& AContractTypePkey, const QString& ARAPkey)
    {
        AddRA(AContractTypePkey, ARAPkey, 1);
    }
    void AddPreHireRA(const QString& AContractTypePkey, const QString& ARAPkey)
    {
        AddRA(AContractTypePkey, ARAPkey, 2);
    }
    void AddOnHireRA(const QString& AContractTypePkey, const QString& ARAPkey) { AddRA(AContractTypePkey, ARAPkey, 3); }
    void AddPostHireRA(const QString& AContractTypePkey, const QString& ARAPkey)
    {
        AddRA(AContractTypePkey, ARAPkey, 4);
    }

protected:
    void DoAfterAppend() override;

private:
    void AddRA(const QString& AContractTypePkey, const QString& ARAPkey, int AStage);
};

class TContractTypeManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TContractTypeManager(TComponent* AOwner = nullptr);

    static TContractTypeManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return new TContractType(); }
    // Owned by the caller.
    TContractType* NewContractType() { return static_cast<TContractType*>(CreateBusinessComponent()); }
    TContractTypeRAs* NewContractTypeRAs() { return new TContractTypeRAs(); }
};
