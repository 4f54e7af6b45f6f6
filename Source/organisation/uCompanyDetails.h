#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <memory>

class TAddress;
class TContact;
class TkbmMemTable;
class TSite;

VCL_DECLARE_EXCEPTION(ECompanyDetailsManager, EQuorvelBusinessObjectManager)

// The hire company's own details: its row, the head-office site, the bank address and the
// broker-network registration contact, loaded and stored together. The bank fields are
// edited deciphered in BankDetails() and stored enciphered; the server does both.
class TCompanyDetails : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    explicit TCompanyDetails(TqmBusinessComponent* AParent = nullptr, TComponent* AOwner = nullptr);
    ~TCompanyDetails() override;

    QString GetKeyFieldName() override { return QStringLiteral("COMPANY_DETAILS_PKEY"); }

    // ECompanyDetailsManager "Unable to load Company Details: %s".
    void LoadCompanyDetails(bool ABankFieldsRequired);

    TSite* HeadOffice() const { return m_headOffice.get(); }
    TAddress* BankAddress() const { return m_bankAddress.get(); }
    TContact* Contact() const { return m_contact.get(); }
    // One row: BANK_NAME_DECODED, ACCOUNT_NAME_DECODED, SORT_CODE_DECODED, ACCOUNT_NO_DECODED.
    TkbmMemTable* BankDetails() const { return m_bankDetails.get(); }

protected:
    // Enciphers the bank fields, then stores the four records in one transaction.
    void DoApplyUpdates() override;

private:
    std::unique_ptr<TSite> m_headOffice;
    std::unique_ptr<TAddress> m_bankAddress;
    std::unique_ptr<TContact> m_contact;
    std::unique_ptr<TkbmMemTable> m_bankDetails;
};

class TCompanyDetailsManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TCompanyDetailsManager(TComponent* AOwner = nullptr)
        : TQuorvelBusinessObjectManager(AOwner, staticMetaObject)
    {}

    static TCompanyDetailsManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override;
    std::unique_ptr<TCompanyDetails> NewCompanyDetails();
};

TCompanyDetailsManager* CompanyDetailsManager();
