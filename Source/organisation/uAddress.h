/*
 * Declares the address record and the manager that creates it. A TAddress is filled by
 * LoadAddress() and then read or changed field by field, while TAddressManager hands out new,
 * still unloaded ones.
 */
#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <memory>

VCL_DECLARE_EXCEPTION(EAddressManager, EqmBusinessComponentManager)

// A row of the address table that other records point to by key.
class TAddress : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("ADDRESS_ID"); }

    // EAddressManager "Unable to load Address "%s": %s".
    void LoadAddress(const QString& AAddressKey);

    // The getters need a loaded or inserted row, as they read from the dataset and keep no copy.
    QString GetLine1();
    QString GetLine2();
    QString GetTown();
    QString GetCounty();
    QString GetPostcode();
    QString GetPhoneNumber();
    QString GetExtensionNumber();
    QString GetFaxNumber();
    QString GetEmailAddress();
    void SetLine1(const QString& AValue);
    void SetLine2(const QString& AValue);
    void SetTown(const QString& AValue);
    void SetCounty(const QString& AValue);
    void SetPostcode(const QString& AValue);
    void SetPhoneNumber(const QString& AValue);
    void SetExtensionNumber(const QString& AValue);
    void SetFaxNumber(const QString& AValue);
    void SetEmailAddress(const QString& AValue);
};

class TAddressManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TAddressManager(TComponent* AOwner = nullptr) : TqmBusinessComponentManager(AOwner, staticMetaObject) {}

    static TAddressManager* GetInstance();
    // Returns a bare pointer that the caller must take over; NewAddress() wraps it. An override
    // has to return a TAddress, or the cast there breaks.
    TqmBusinessComponent* CreateBusinessComponent() override { return new TAddress(); }
    std::unique_ptr<TAddress> NewAddress();
};

TAddressManager* AddressManager();
