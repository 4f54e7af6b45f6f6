#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class TContact;
class TDataSource;
class TDBCheckBox;
class TDBComboBox;
class TDBEdit;

// Edits the current row of a contact object: title, names, job title, phones, e-mail and
// whether the contact is active. The site it is based at is kept.
class TfrmContactDetails : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmContactDetails(TContact* AContact, QWidget* AOwner = nullptr);
    ~TfrmContactDetails() override;

    // Posts the row once the names, the phone number and a valid or empty e-mail are there;
    // otherwise says what is missing and stays open.
    void OK();
    // Drops the row's pending changes (a new row goes).
    void Cancel();

    TDBComboBox* cbTitle = nullptr;
    TDBEdit* edtFirstName = nullptr;
    TDBEdit* edtLastName = nullptr;
    TDBEdit* edtJobTitle = nullptr;
    TDBEdit* edtPhoneNo = nullptr;
    TDBEdit* edtMobileNo = nullptr;
    TDBEdit* edtEmailAddress = nullptr;
    TDBCheckBox* chkActive = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TContact* m_contact;
    std::unique_ptr<TDataSource> m_source;
};

// The titles a contact may have.
const QStringList& ContactTitles();
