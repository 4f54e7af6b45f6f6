#pragma once

#include "Source/security/UfrmQuorvelForm.h"
#include "vcl/Currency.h"

#include <memory>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TCSBOOKING;
class TFuelCharge;

// "Fuel Sundry Invoice": a finalised one-line sundry sales invoice for the fuel of a hire, from
// the litres and the price per litre through the fuel charge calculator.
class TfrmFuelSundryInvoice : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    TfrmFuelSundryInvoice(const QString& ARegistrationNo, bool AChargeVat, TCSBOOKING* ABooking,
                          QWidget* AParent = nullptr);
    ~TfrmFuelSundryInvoice() override;

    // Prepares the dialog (ALitres -1: none given) and shows it.
    TModalResult Execute(double ALitres);
    void Prepare(double ALitres);
    // Recomputes the charge from the two edits and shows it.
    void RecalculateCharge();
    // "Cannot create an invoice for 0 (zero)" for a zero gross; the new invoice's INVOICE_ID.
    QString CreateFuelSundryInvoice();
    // Create Invoice / Create && View Invoice: the new id, or empty when creation failed.
    QString CreateInvoiceClick(bool AView);

    QString CreatedInvoiceID() const { return m_createdInvoiceID; }

    QDoubleSpinBox *edtLitres, *edtRatePerLitre;
    QLineEdit *edtNet, *edtVat, *edtGross;
    QLabel* lblRatePerLitre;
    QPushButton *btnCreateInvoice, *btnCreateAndViewInvoice, *btnCancel;

private:
    TCSBOOKING* m_booking;
    QString m_registrationNo;
    bool m_chargeVat;
    std::unique_ptr<TFuelCharge> m_charge;
    Currency m_vatRate;
    QString m_vatPeriodId;
    double m_enteredLitres = 0, m_enteredRate = 0;
    QString m_createdInvoiceID;
};

// The charges window's fuel invoice: the dialog for the booking (ALitres -1: none given); the
// new invoice's id, empty when none was made.
QString ShowFuelSundryInvoice(TCSBOOKING* ABooking, const QString& ARegistrationNo, bool AChargeVat, double ALitres);
