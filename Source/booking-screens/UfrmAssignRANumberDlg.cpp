/*
 * Asks the credit limit question with the caller's text and turns every modal result other than
 * mrYes into mrNo.
 */
#include "Source/booking-screens/UfrmAssignRANumberDlg.h"

#include "ui/Dialogs.h"

TfrmAssignRANumberDialog::TfrmAssignRANumberDialog(QWidget* AParent)
    : TfrmCreditLimitQuestion("frmAssignRANumberDialog", QStringLiteral("Assign RA Number Dialog"), false, AParent)
{}

int ShowAssignRANumberDialog(const QString& AText)
{
    TfrmAssignRANumberDialog form;
    form.MessageText = AText;
    return DialogPresenter().ShowModalForm(form) == mrYes ? mrYes : mrNo;
}
