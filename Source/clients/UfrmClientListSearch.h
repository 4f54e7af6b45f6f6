#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class TdmClient;

// The data module's small client search: fills the module's search criteria. Results 10002
// search, 10003 new additional driver, 2 cancel.
class TfrmClientListSearch : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    static constexpr int SearchResult = 10002;
    static constexpr int NewAddDriverResult = 10003;

    // AKind 3 searches for an additional driver: private clients only.
    TfrmClientListSearch(TdmClient* AClients, int AKind, QWidget* AOwner = nullptr);

    // Copies the fields into the data module's criteria.
    void CopyToCriteria();
    void Search();
    void NewAdditionalDriver();
    void Cancel();

    QLineEdit* edtClientNo;
    QLineEdit* edtAccountNo;
    QLineEdit* edtName;
    QLineEdit* edtForenames;
    QLineEdit* edtLicenceNo;
    QLineEdit* edtPostCode;
    QRadioButton* rbPrivate;
    QRadioButton* rbCompany;
    QRadioButton* rbBoth;
    QPushButton* btnOK;
    QPushButton* btnNewPersonal;
    QPushButton* btnNewCompany;
    QPushButton* btnNewAddDriver;
    QPushButton* btnCancel;

private:
    TdmClient* m_clients;
};
