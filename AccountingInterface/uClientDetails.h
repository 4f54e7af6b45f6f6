#pragma once

#include "AccountingInterface/uAccountDetails.h"

// A client account. Its own CustomerClassCode and DirectDebitFlag hide the base's: templates
// and the account controllers read and write these.
class TClientDetails : public TAccountDetails
{
    Q_OBJECT
    Q_PROPERTY(QString CustomerClassCode MEMBER CustomerClassCode)
    Q_PROPERTY(bool DirectDebitFlag MEMBER DirectDebitFlag)
public:
    explicit TClientDetails(TqmBusinessComponent* AParent = nullptr, TComponent* AOwner = nullptr);
    ~TClientDetails() override;

    // Exception "Error: Name is empty for Client "<ACRef>"" or "Error: ACRef is empty for
    // Client  "<Name>"" (two blanks, as the accounts side has always shown it).
    void Validate() override;

    QString CustomerClassCode;
    bool DirectDebitFlag = false;
};
