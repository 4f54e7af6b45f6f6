#pragma once

#include "Source/security/UfrmQuorvelForm.h"

class QLineEdit;
class QPushButton;
class TMethodOfPayment;

// "Method Of Payment": the name of one user-defined method, upper case and unique.
class TfrmMethodOfPayment : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmMethodOfPayment(QWidget* AOwner = nullptr);

    // Over the object's current record, which is in edit or append; modal.
    TModalResult EditMethod(TMethodOfPayment* AMethodOfPayment);
    // EPaymentManager "Please enter a Name" or "Method Of Payment "%s" already exists".
    void CheckName();

    QLineEdit* edtMethodOfPaymentName;
    QPushButton *pbOK, *pbCancel;

protected:
    void reject() override;

private:
    void pbOKClick();

    TMethodOfPayment* m_method = nullptr;
};
