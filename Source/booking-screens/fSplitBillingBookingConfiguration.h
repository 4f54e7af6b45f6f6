#pragma once

#include "ui/Forms.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class TCSBOOKING;
class TSplitBillingBookingConfiguration;

// "Split Billing Booking Configuration": split billing of one booking on or off, and the third
// party, one of the booking's drivers, who pays the split charges.
class TfrmSplitBillingBookingConfiguration : public TForm
{
    Q_OBJECT
public:
    explicit TfrmSplitBillingBookingConfiguration(TCSBOOKING* ABooking, QWidget* AParent = nullptr);

    // Shows the record; ShowModal then shows the dialog.
    void Prepare(TSplitBillingBookingConfiguration* AConfiguration);
    TModalResult Execute(TSplitBillingBookingConfiguration* AConfiguration);

    // Raises "Please Choose a 3rd Party" for a booking past pre-hire split without one; the
    // row stays posted in the configuration, unsaved.
    void btnOKClick();
    void btnCancelClick();
    // Whether an invoice of the booking is already addressed to the client.
    static bool HasInvoiceFor(const QString& ABookingNo, const QString& AClientNo);

    QCheckBox* chkSplitBillBooking;
    QComboBox* cmbThirdParty;
    QPushButton *btnOK, *btnCancel;

private:
    TCSBOOKING* m_booking;
    QString m_bookingNo;
    TSplitBillingBookingConfiguration* m_configuration = nullptr;
};

// "Confirm Split Bill Booking Charges Setup Correctly": mrYes (audited) or mrCancel.
int ConfirmSplitBillBookingChargesSetupCorrectly();
