/*
 * Declares the frame that edits one company record with its address, contact and bank data. An
 * owner constructs it, calls Setup with the details object, then uses Validate and Save. The
 * editors are public so that the owner can reach them directly.
 */
#pragma once

#include "Source/security/uQuorvelFrame.h"

#include <memory>

class QGroupBox;
class TCompanyDetails;
class TDataSource;
class TDBComboBox;
class TDBEdit;
class TframeAddressSevenLine;
class TframeAddressWithPhone;

// The company's details, its head-office address, the registration contact and the (hidden)
// bank details.
class TframeCompanyDetails : public TQuorvelFrame
{
    Q_OBJECT
public:
    explicit TframeCompanyDetails(QWidget* AParent = nullptr);
    ~TframeCompanyDetails() override;

    // Required before Save, which goes through the pointer stored here.
    void Setup(TCompanyDetails* ADetails);
    // The address frames, the frame's own mandatory editors and the two e-mail addresses.
    TValidationResult Validate() override;
    void Save() override;
    void SetMandatoryColours();

    TDBEdit* edtCompanyName = nullptr;
    TDBEdit* edtCompanyNo = nullptr;
    TDBEdit* edtVATNo = nullptr;
    TDBEdit* edtEmailAddress = nullptr;
    TDBEdit* edtWebSite = nullptr;
    TframeAddressWithPhone* frameAddress = nullptr;
    TDBComboBox* cbTitle = nullptr;
    TDBEdit* edtFirstName = nullptr;
    TDBEdit* edtLastName = nullptr;
    TDBEdit* edtJobTitle = nullptr;
    TDBEdit* edtMobileNo = nullptr;
    TDBEdit* edtPhoneNo = nullptr;
    TDBEdit* edtContactEmail = nullptr;
    QGroupBox* gbBankDetails = nullptr;
    TDBEdit* edtBankName = nullptr;
    TDBEdit* edtAccountName = nullptr;
    TDBEdit* edtSortCode = nullptr;
    TDBEdit* edtAccountNo = nullptr;
    TframeAddressSevenLine* frameBankAddress = nullptr;

private:
    // Not owned; null until Setup.
    TCompanyDetails* m_details = nullptr;
    // Owned by the frame and created in the constructor; Setup gives them their datasets.
    std::unique_ptr<TDataSource> m_company, m_site, m_contact, m_bank, m_bankAddress;
};
