#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/uValidationResult.h"

class TkbmMemTable;

// The industry vehicle codes.
class TAcrissCode : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("ACRISS_CODE_PKEY"); }
};

// The codes the broker network trades in, with the hire company's ages and availability
// type (1 "Fleet", 2 "Site") per code.
class TKTNAcrissCode : public TAcrissCode
{
    Q_OBJECT
public:
    using TAcrissCode::TAcrissCode;
    ~TKTNAcrissCode() override;

    void LoadMappedAcrissCodes();
    // ID and VALUE: (1, "Fleet") and (2, "Site"); made on first use, freed with the object.
    TkbmMemTable* GetAvailabilityTypes();
    bool HasSiteAvailability();
    // The first code without both ages, or whose young driver age is below its minimum age,
    // makes the result not OK; an equal age passes.
    void ValidateAges(TValidationResult& AResult);

private:
    TkbmMemTable* m_availabilityTypes = nullptr;
};

class TAcrissCodesManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TAcrissCodesManager(TComponent* AOwner = nullptr);

    static TAcrissCodesManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TAcrissCode(); }
    TKTNAcrissCode* NewKTNAcrissCode() { return new TKTNAcrissCode(); }
};
