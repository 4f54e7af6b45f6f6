#pragma once

#include "Common/qmBusinessComponent.h"
#include "Common/uQuorvelBusinessObject.h"
#include "vcl/Exceptions.h"

VCL_DECLARE_EXCEPTION(EVehicleTransaction, Exception)

// The money transactions of one vehicle (its invoices): O_DATE, O_REF_NO, O_TYPE (the invoice
// type code), O_STR_TYPE, O_NET and o_inv_id (the invoice's key).
class TVehicleTransaction : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    // EVehicleTransaction "Unable to load vehicle transaction for vehicle registration "R": reason".
    void LoadVehicleTransactionsForVehicleRegistration(const QString& ARegistrationNo);
};

class TVehicleTransactionManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TVehicleTransactionManager(TComponent* AOwner = nullptr)
        : TqmBusinessComponentManager(AOwner, staticMetaObject)
    {}

    static TVehicleTransactionManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return NewVehicleTransaction(); }
    TVehicleTransaction* NewVehicleTransaction() { return new TVehicleTransaction(); }
};
