#pragma once

#include "Source/security/UfrmQuorvelForm.h"

class QFrame;
class QPushButton;
class QRadioButton;
class TBillingConfiguration;
class TCSBOOKING;
class TframeBillingConfiguration;
class TframeScheduleConfiguration;
class TScheduleConfiguration;

// "Billing Schedule": whether one booking is interim billed with its client's schedule, a custom
// schedule of its own, or not at all. Opens read-only; "Edit" makes the choice editable. The
// configurations are saved at once, the opt-out flag with the booking's next save.
class TfrmBookingBillingSchedule : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmBookingBillingSchedule(TCSBOOKING* ABooking, QWidget* AParent = nullptr);

    // Fills the dialog; ShowModal shows it. Nothing is owned.
    void Prepare(TScheduleConfiguration* ABookingSchedule, TScheduleConfiguration* AClientSchedule, bool AEditable,
                 TBillingConfiguration* AGlobalBilling, TBillingConfiguration* AClientBilling,
                 TBillingConfiguration* ABookingBilling, TScheduleConfiguration* AGlobalSchedule);
    TModalResult Execute(TScheduleConfiguration* ABookingSchedule, TScheduleConfiguration* AClientSchedule,
                         bool AEditable, TBillingConfiguration* AGlobalBilling, TBillingConfiguration* AClientBilling,
                         TBillingConfiguration* ABookingBilling, TScheduleConfiguration* AGlobalSchedule);

    void rbUseDefaultScheduleConfigurationClick();
    void rbUseCustomScheduleConfigurationClick();
    void rbOptOutClick();
    void pbEditClick();
    // The dialog closes only on true.
    bool btnOKClick();
    void frameScheduleConfigurationradBillToEndOfBookingClick();

    QFrame* pnlUseBillingSchedule;
    QRadioButton *rbUseDefaultScheduleConfiguration, *rbUseCustomScheduleConfiguration, *rbOptOut;
    QPushButton *pbEdit, *btnOK, *btnCancel;
    TframeScheduleConfiguration* frameScheduleConfiguration;
    TframeBillingConfiguration* frameBillingConfiguration;

private:
    static bool Empty(class TQuorvelBusinessObject* AObject);
    void ChooseSchedule();
    void ShowOwnScheduleConfiguration();
    void ShowOwnBillingConfiguration();
    void ApplyComboTariffRule();
    void SetFramesEnabled(bool AEnabled);
    void RunCheckedHandler();

    TCSBOOKING* m_booking;
    QString m_bookingNo;
    TScheduleConfiguration *m_bookingSchedule = nullptr, *m_clientSchedule = nullptr, *m_globalSchedule = nullptr;
    TBillingConfiguration *m_globalBilling = nullptr, *m_clientBilling = nullptr, *m_bookingBilling = nullptr;
    bool m_editable = false;
};
