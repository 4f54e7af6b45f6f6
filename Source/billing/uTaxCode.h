#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/qmExceptions.h"

#include <memory>

VCL_DECLARE_EXCEPTION(ETaxCodeManager, EqmBusinessComponentManager)

// Rows of TAX_CODE: the codes a chargeable item names for its VAT.
class TTaxCode : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("TAX_CODE_ID"); }
    // ETaxCodeManager "Unable to load tax codes: %s"; opened only when AOpen.
    void LoadAllTaxCodes(bool AOpen);
};

class TTaxCodeManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TTaxCodeManager(TComponent* AOwner = nullptr);

    static TTaxCodeManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return new TTaxCode(); }
    std::unique_ptr<TTaxCode> NewTaxCode();
};
