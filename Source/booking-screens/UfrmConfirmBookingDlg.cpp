/*
 * Sets up the shared credit limit question under its own name and caption, and reduces every modal
 * result to Yes or No.
 */
#include "Source/booking-screens/UfrmConfirmBookingDlg.h"

#include "ui/Dialogs.h"

TfrmConfirmBookingDialog::TfrmConfirmBookingDialog(QWidget* AParent)
    : TfrmCreditLimitQuestion("frmConfirmBookingDialog", QStringLiteral("Confirm Booking Dialog"), true, AParent)
{}

int ShowConfirmBookingDialog(const QString& AText)
{
    TfrmConfirmBookingDialog form;
    form.MessageText = AText;
    return DialogPresenter().ShowModalForm(form) == mrYes ? mrYes : mrNo;
}
