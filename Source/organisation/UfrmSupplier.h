#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDMPostcodes;
class TSupplier;

// The details of one supplier and its contact address.
class TfrmSupplier : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmSupplier(QWidget* AOwner = nullptr);
    ~TfrmSupplier() override;

    int ShowSupplier(TSupplier* ASupplier);
    // Writes the editors into the rows and saves them; ESupplierManager "Please enter a
    // Supplier Name" without a name (the window stays open).
    void OK();
    void Cancel();
    // Fills the address lines from the lookup of the Post Code text; silent when it fails.
    void LookupPostcode();

    QLineEdit* edtSupplierNo = nullptr;
    QLineEdit* edtAccountNo = nullptr;
    QLineEdit* edtName = nullptr;
    QCheckBox* chkChargeVat = nullptr;
    QPlainTextEdit* memNotes = nullptr;
    QLineEdit* edtAddressLine1 = nullptr;
    QLineEdit* edtAddressLine2 = nullptr;
    QLineEdit* edtTown = nullptr;
    QLineEdit* edtCounty = nullptr;
    QLineEdit* edtPostCode = nullptr;
    QLineEdit* edtTelephoneNo = nullptr;
    QLineEdit* edtExtensionNo = nullptr;
    QLineEdit* edtFaxNo = nullptr;
    QLineEdit* edtEmailAddress = nullptr;
    QPushButton* btnPostcode = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void Fill();
    void WriteToRows();

    TSupplier* m_supplier = nullptr;
    std::unique_ptr<TDMPostcodes> m_postcodes;
};
