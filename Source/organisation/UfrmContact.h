#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QPushButton;
class TDataSet;
class TDataSource;
class TDBCheckBox;
class TDBEdit;

// A small editor over the current row of any dataset with the booking-contact columns.
class TfrmContact : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmContact(TDataSet* AContacts, QWidget* AOwner = nullptr);
    ~TfrmContact() override;

    TDBEdit* edtName = nullptr;
    TDBEdit* edtEmail = nullptr;
    TDBEdit* edtPhoneNo = nullptr;
    TDBCheckBox* chkCompanionContact = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    std::unique_ptr<TDataSource> m_source;
};

// Shows TfrmContact over the dataset's current row; both buttons give mrOk.
int EditContact(TDataSet* AContacts);
