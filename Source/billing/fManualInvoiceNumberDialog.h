#pragma once

#include "Source/security/UfrmQuorvelForm.h"

class QLineEdit;
class QPushButton;

// Asks for the number of an invoice numbered by hand: at most 7 characters, upper case.
class TfrmManualInvoiceNumberDialog : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmManualInvoiceNumberDialog(QWidget* AOwner = nullptr);

    // An empty number keeps the dialog open with "Invoice number cannot be blank.".
    void btnOKClick();

    QLineEdit* edtInvoiceNumber;
    QPushButton *btnOK, *btnCancel;
};

// The dialog pre-filled with ANumber; on OK the typed number is returned in it.
TModalResult ShowManualInvoiceNumberDialog(QString& ANumber);
