/*
 * Keeps an account's texts, amounts and flags in public fields that the import and export code
 * fills directly, without setters. The MEMBER properties read and write those same fields by name
 * through Qt's meta-object system, so a property and its field hold one value.
 */
#pragma once

#include "Common/qmBusinessComponent.h"
#include "vcl/Currency.h"

#include <QString>

// One account as it travels between the system and the accounting side. The published
// properties are what accounts templates name.
class TAccountDetails : public TqmBusinessComponent
{
    Q_OBJECT
    Q_PROPERTY(QString ACRef MEMBER ACRef)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString Street1 MEMBER Street1)
    Q_PROPERTY(QString Street2 MEMBER Street2)
    Q_PROPERTY(QString Town MEMBER Town)
    Q_PROPERTY(QString County MEMBER County)
    Q_PROPERTY(QString Postcode5 MEMBER Postcode5)
    Q_PROPERTY(QString Contact MEMBER Contact)
    Q_PROPERTY(QString Telephone MEMBER Telephone)
    Q_PROPERTY(QString Fax MEMBER Fax)
    Q_PROPERTY(QString EmailAddress MEMBER EmailAddress)
    Q_PROPERTY(QString Analysis1 MEMBER Analysis1)
    Q_PROPERTY(Currency CreditLimit MEMBER CreditLimit)
    Q_PROPERTY(Currency Balance MEMBER Balance)
    Q_PROPERTY(QString Terms MEMBER Terms)
    Q_PROPERTY(QString CustomerClassCode MEMBER CustomerClassCode)
    Q_PROPERTY(bool DirectDebitFlag MEMBER DirectDebitFlag)
    Q_PROPERTY(QString Source_pkey MEMBER Source_pkey)
    Q_PROPERTY(QString NameName2 MEMBER NameName2)
public:
    explicit TAccountDetails(TqmBusinessComponent* AParent = nullptr, TComponent* AOwner = nullptr);
    ~TAccountDetails() override;

    // The record's own check; none here.
    virtual void Validate() {}

    QString ACRef, Name, Street1, Street2, Town, County, Postcode5, Contact, Telephone, Fax, EmailAddress, Analysis1;
    Currency CreditLimit, Balance;
    // TClientDetails declares its own CustomerClassCode, so a client reached through a
    // TAccountDetails pointer shows this one, not the client's.
    QString Terms, CustomerClassCode;
    bool DirectDebitFlag = false;
    QString Source_pkey, NameName2;
    // Has no property, so a lookup by property name does not find it; AddImportedAccount reads the
    // field itself.
    bool OnHold = false;
};
