#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class TCheckBox;
class TDBCheckBox;
class TDBEdit;
class TDBLookupComboBox;
class TDataSet;
class TDataSource;
class TdmClient;

// A client's credit account: number, type, terms, invoice contacts, credit management,
// outstanding totals and whether charges print on the rental agreement.
class TfrmClientAccount : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmClientAccount(TdmClient* ADataModule, TDataSet* AClientDataSet, QWidget* AOwner = nullptr);
    ~TfrmClientAccount() override;

    // PRINT_CHARGES as the three boxes show it: 5 the system setting, else 1 to 4.
    int PrintChargesFromBoxes() const;
    void Confirm();
    void DeleteAccount();
    void RefreshTotals();

    TDBEdit* edtClientNo = nullptr;
    TDBEdit* edtName = nullptr;
    TDBEdit* edtAccountNo = nullptr;
    TDBLookupComboBox* cmbAccountType = nullptr;
    TDBEdit* edtTerms = nullptr;
    TDBEdit* edtContactName = nullptr;
    TDBEdit* edtEmailAddress = nullptr;
    TDBEdit* edtCCEmailAddress = nullptr;
    TDBCheckBox* chkEnforceCreditCheck = nullptr;
    TDBEdit* edtCreditLimit = nullptr;
    TDBEdit* edtBalance = nullptr;
    QLabel* lblBookedTotal = nullptr;
    QLabel* lblOnHireTotal = nullptr;
    QLabel* lblInvoicedNotPosted = nullptr;
    QPushButton* btnRefresh = nullptr;
    TCheckBox* chkUseSystemSetting = nullptr;
    QGroupBox* grpAccountSettings = nullptr;
    TCheckBox* chkPreHire = nullptr;
    TCheckBox* chkPostHire = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnDeleteAccount = nullptr;

private:
    void ShowTotals();
    void UseSystemSettingChanged();

    TdmClient* m_dm;
    std::unique_ptr<TDataSource> m_accountSource, m_clientSource, m_typeSource;
};
