#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "vcl/Exceptions.h"

VCL_DECLARE_EXCEPTION(EConvictionCodeManager, Exception)

// The driving-conviction codes the client windows offer, keyed by CODE_PKEY.
class TConvictionCode : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("CODE_PKEY"); }
    // EConvictionCodeManager "Unable to load Conviction Codes : %s" on failure.
    void LoadAll();
    QString GetCodePkey();
    void SetCodePkey(const QString& AValue);

protected:
    void DoAfterAppend() override;
    // EConvictionCodeManager "The conviction code %s already exists." for a code another row has.
    void DoBeforeSave() override;
};

class TConvictionCodeManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TConvictionCodeManager(TComponent* AOwner = nullptr)
        : TQuorvelBusinessObjectManager(AOwner, staticMetaObject)
    {}

    static TConvictionCodeManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TConvictionCode(); }
    TConvictionCode* NewConvictionCode() { return new TConvictionCode(); }
};
