/*
 * Lets the user choose how one booking is interim billed: by its client's schedule, by a custom
 * one or not at all. Prepare keeps pointers to the booking's, client's and global configurations,
 * selects the matching radio button, loads the two frames through that button's handler and then
 * locks everything. pbEditClick unlocks the choice and works it out again from the same pointers.
 * btnOKClick stores the result: a flag on the booking, a saved custom configuration, or the
 * removal of the booking's own one. The configurations must outlive the dialog, which does not own
 * them.
 */
#include "Source/booking-screens/fBookingBillingSchedule.h"
#include "Common/uResolveBatch.h"

#include "Source/billing/fraBillingConfiguration.h"
#include "Source/billing/fraScheduleConfiguration.h"
#include "Source/billing/uBillingConfiguration.h"
#include "Source/billing/uBillingDialogs.h"
#include "Source/billing/uScheduleConfiguration.h"
#include "Source/booking/UCSBOOKING.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmBookingBillingSchedule::TfrmBookingBillingSchedule(TCSBOOKING* ABooking, QWidget* AParent)
    : TfrmQuorvelForm(AParent), m_booking(ABooking), m_bookingNo(ABooking->GetBookingNo())
{
    setObjectName(QStringLiteral("frmBookingBillingSchedule"));
    SetCaption(QStringLiteral("Billing Schedule"));
    pnlUseBillingSchedule = new QFrame(this);
    pnlUseBillingSchedule->setObjectName(QStringLiteral("pnlUseBillingSchedule"));
    const auto radio = [this](const char* AName, const QString& ACaption) {
        auto* r = new QRadioButton(ACaption, pnlUseBillingSchedule);
        r->setObjectName(QString::fromLatin1(AName));
        return r;
    };
    rbUseDefaultScheduleConfiguration = radio("rbUseDefaultScheduleConfiguration", QStringLiteral("Client"));
    rbUseCustomScheduleConfiguration = radio("rbUseCustomScheduleConfiguration", QStringLiteral("Custom"));
    rbOptOut = radio("rbOptOut", QStringLiteral("Opt Out"));
    pbEdit = new QPushButton(QStringLiteral("Edit"), this);
    pbEdit->setObjectName(QStringLiteral("pbEdit"));
    auto* choice = new QHBoxLayout(pnlUseBillingSchedule);
    choice->addWidget(new QLabel(QStringLiteral("Use Billing Schedule"), pnlUseBillingSchedule));
    for (QRadioButton* r : {rbUseDefaultScheduleConfiguration, rbUseCustomScheduleConfiguration, rbOptOut})
        choice->addWidget(r);
    choice->addStretch(1);
    frameScheduleConfiguration = new TframeScheduleConfiguration(this);
    frameBillingConfiguration = new TframeBillingConfiguration(this);
    auto* top = new QHBoxLayout;
    top->addWidget(pnlUseBillingSchedule, 1);
    top->addWidget(pbEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(frameScheduleConfiguration);
    layout->addWidget(frameBillingConfiguration);
    layout->addLayout(DialogButtonRow(this, btnOK, "btnOK", QStringLiteral("&OK"), btnCancel, "btnCancel",
                                      QStringLiteral("&Cancel")));

    // These handlers hang on clicked, which setChecked in code does not emit. Wherever the dialog
    // selects a button itself, RunCheckedHandler has to follow.
    connect(rbUseDefaultScheduleConfiguration, &QRadioButton::clicked, this,
            ShowingErrors([this] { rbUseDefaultScheduleConfigurationClick(); }));
    connect(rbUseCustomScheduleConfiguration, &QRadioButton::clicked, this,
            ShowingErrors([this] { rbUseCustomScheduleConfigurationClick(); }));
    connect(rbOptOut, &QRadioButton::clicked, this, ShowingErrors([this] { rbOptOutClick(); }));
    connect(pbEdit, &QPushButton::clicked, this, ShowingErrors([this] { pbEditClick(); }));
    connect(frameScheduleConfiguration->radBillToEndOfBooking, &QRadioButton::clicked, this,
            [this] { frameScheduleConfigurationradBillToEndOfBookingClick(); });
    // A false result keeps the dialog open, for example after "No" to the opt-out question.
    connect(btnOK, &QPushButton::clicked, this, ShowingErrors([this] {
                if (btnOKClick())
                    SetModalResult(mrOk);
            }));
    SetModalResultOnClick(btnCancel, mrCancel);
}

// A null pointer counts as empty, so Prepare accepts null for a configuration that does not exist.
// Test with this before calling a method on one of the stored objects.
bool TfrmBookingBillingSchedule::Empty(TQuorvelBusinessObject* AObject)
{
    return !AObject || AObject->IsEmpty();
}

// The GLOBAL configuration stands in while neither the booking nor its client has one, also
// under "Custom", so that a booking's first custom schedule starts from it.
void TfrmBookingBillingSchedule::ShowOwnScheduleConfiguration()
{
    const bool useGlobal = Empty(m_bookingSchedule) && Empty(m_clientSchedule) && !Empty(m_globalSchedule);
    frameScheduleConfiguration->LoadScheduleConfiguration(m_bookingSchedule, useGlobal ? m_globalSchedule : nullptr,
                                                          true, true, true, false);
}

// The same fallback as for the schedule, but judged on the billing objects alone. A client with a
// schedule and no billing configuration still gets the global billing values here, while its
// schedule does not fall back.
void TfrmBookingBillingSchedule::ShowOwnBillingConfiguration()
{
    const bool useGlobal = Empty(m_bookingBilling) && Empty(m_clientBilling) && !Empty(m_globalBilling);
    frameBillingConfiguration->LoadBillingConfiguration(m_bookingBilling, useGlobal ? m_globalBilling : nullptr);
}

// A booking with a blank tariff period may only use the sum of bills. Call this after the loops
// that enable the frames' widgets, because they would switch rbInterimBills on again.
void TfrmBookingBillingSchedule::ApplyComboTariffRule()
{
    if (!m_booking->GetTariffPeriodIsBlank())
        return;
    frameBillingConfiguration->rbInterimBills->setEnabled(false);
    frameBillingConfiguration->rbSumOfBills->setChecked(true);
}

void TfrmBookingBillingSchedule::SetFramesEnabled(bool AEnabled)
{
    frameScheduleConfiguration->setEnabled(AEnabled);
    frameBillingConfiguration->setEnabled(AEnabled);
}

// Opting out comes first, then the booking's own schedule, then the client's; with none of them
// "Custom" is selected. A booking that has its own schedule and a client schedule therefore opens
// on "Custom".
void TfrmBookingBillingSchedule::ChooseSchedule()
{
    if (m_booking->GetOptOutOfInterimBilling())
        rbOptOut->setChecked(true);
    else if (!Empty(m_bookingSchedule))
        rbUseCustomScheduleConfiguration->setChecked(true);
    else if (!Empty(m_clientSchedule))
        rbUseDefaultScheduleConfiguration->setChecked(true);
    else
        rbUseCustomScheduleConfiguration->setChecked(true);
    // Without a client schedule there is nothing for "Client" to show, so that button is switched
    // off.
    if (!rbOptOut->isChecked() && Empty(m_clientSchedule)) {
        rbUseDefaultScheduleConfiguration->setEnabled(false);
        rbUseCustomScheduleConfiguration->setChecked(true);
    }
}

// Does what a click on the selected button would do. With no button checked it does nothing.
void TfrmBookingBillingSchedule::RunCheckedHandler()
{
    if (rbUseCustomScheduleConfiguration->isChecked())
        rbUseCustomScheduleConfigurationClick();
    else if (rbUseDefaultScheduleConfiguration->isChecked())
        rbUseDefaultScheduleConfigurationClick();
    else if (rbOptOut->isChecked())
        rbOptOutClick();
}

// The pointers are stored first because every helper below reads them. The enabling steps then
// build on each other: the active flag, the tariff rule, the editable flag, the selected button's
// handler and last the lock.
void TfrmBookingBillingSchedule::Prepare(TScheduleConfiguration* ABookingSchedule,
                                         TScheduleConfiguration* AClientSchedule, bool AEditable,
                                         TBillingConfiguration* AGlobalBilling, TBillingConfiguration* AClientBilling,
                                         TBillingConfiguration* ABookingBilling,
                                         TScheduleConfiguration* AGlobalSchedule)
{
    m_bookingSchedule = ABookingSchedule;
    m_clientSchedule = AClientSchedule;
    m_globalSchedule = AGlobalSchedule;
    m_globalBilling = AGlobalBilling;
    m_clientBilling = AClientBilling;
    m_bookingBilling = ABookingBilling;
    m_editable = AEditable;

    ShowOwnScheduleConfiguration();
    ShowOwnBillingConfiguration();
    ChooseSchedule();
    // The active flag decides, while the dialog opens, whether the frames may be edited.
    const bool active = frameScheduleConfiguration->chkActive->isChecked();
    SetFramesEnabled(active);
    // Qt keeps a widget that was disabled by itself disabled even when its parent is enabled
    // again. That is why the custom handler later has to enable these widgets one by one.
    for (QFrame* frame :
         {static_cast<QFrame*>(frameScheduleConfiguration), static_cast<QFrame*>(frameBillingConfiguration)})
        for (QWidget* w : frame->findChildren<QWidget*>())
            w->setEnabled(active);
    // The loop has just disabled this box too if the schedule is inactive. While its frame is
    // disabled, this only clears the box's own mark, which takes effect once the frame is enabled.
    frameScheduleConfiguration->chkActive->setEnabled(true);
    if (active)
        frameScheduleConfiguration->ApplyEnablingRules();
    ApplyComboTariffRule();
    // For a booking that may not be edited, btnOK stays disabled for good, as pbEditClick does not
    // enable it again. The dialog can then be looked at and cancelled.
    if (!m_editable) {
        for (QWidget* w : frameScheduleConfiguration->findChildren<QWidget*>())
            w->setEnabled(false);
        for (QWidget* w : frameBillingConfiguration->findChildren<QWidget*>())
            w->setEnabled(false);
        for (QWidget* w : {static_cast<QWidget*>(rbUseDefaultScheduleConfiguration),
                           static_cast<QWidget*>(rbUseCustomScheduleConfiguration), static_cast<QWidget*>(rbOptOut),
                           static_cast<QWidget*>(btnOK)})
            w->setEnabled(false);
    } else {
        frameScheduleConfiguration->ApplyEnablingRules();
    }
    // The handler for "Custom" enables the frames of an editable booking, so the locking below has
    // to come after it.
    RunCheckedHandler();
    // Read-only until "Edit".
    pnlUseBillingSchedule->setEnabled(false);
    SetFramesEnabled(false);
}

// Prepare runs before each showing, so selections left from an earlier call are worked out anew.
TModalResult TfrmBookingBillingSchedule::Execute(TScheduleConfiguration* ABookingSchedule,
                                                 TScheduleConfiguration* AClientSchedule, bool AEditable,
                                                 TBillingConfiguration* AGlobalBilling,
                                                 TBillingConfiguration* AClientBilling,
                                                 TBillingConfiguration* ABookingBilling,
                                                 TScheduleConfiguration* AGlobalSchedule)
{
    Prepare(ABookingSchedule, AClientSchedule, AEditable, AGlobalBilling, AClientBilling, ABookingBilling,
            AGlobalSchedule);
    return DialogPresenter().ShowModalForm(*this);
}

// Unlocks the radio buttons and starts again from the stored configurations. For a booking that is
// not editable the buttons stay disabled, but the handler still reloads the frames.
void TfrmBookingBillingSchedule::pbEditClick()
{
    pnlUseBillingSchedule->setEnabled(true);
    // Clearing all three needs the group's exclusiveness off for a moment.
    for (QRadioButton* r : {rbUseDefaultScheduleConfiguration, rbUseCustomScheduleConfiguration, rbOptOut}) {
        r->setEnabled(m_editable);
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
    ChooseSchedule();
    RunCheckedHandler();
}

void TfrmBookingBillingSchedule::rbUseCustomScheduleConfigurationClick()
{
    // A booking after hire is only looked at.
    SetFramesEnabled(m_editable);
    // Undoes the single disabling done by Prepare; enabling the frames alone would leave their
    // widgets grey.
    for (QFrame* frame :
         {static_cast<QFrame*>(frameScheduleConfiguration), static_cast<QFrame*>(frameBillingConfiguration)})
        for (QWidget* w : frame->findChildren<QWidget*>())
            w->setEnabled(m_editable);
    // Loading again replaces what the "Client" choice had put into the frames with the booking's
    // own values or the global ones.
    ShowOwnScheduleConfiguration();
    ShowOwnBillingConfiguration();
    ApplyComboTariffRule();
}

// Shows the client's configurations for reading only. No global values are passed, so an empty
// client configuration is not filled up from them.
void TfrmBookingBillingSchedule::rbUseDefaultScheduleConfigurationClick()
{
    frameScheduleConfiguration->LoadScheduleConfiguration(m_clientSchedule, nullptr, true, true, true, false);
    frameBillingConfiguration->LoadBillingConfiguration(m_clientBilling, nullptr);
    SetFramesEnabled(false);
}

// The client's configuration stays visible but locked; nothing in the frames is saved for an
// opted-out booking.
void TfrmBookingBillingSchedule::rbOptOutClick()
{
    rbUseDefaultScheduleConfigurationClick();
}

// Billing to the end of the booking leaves no choice of bill type: interim bills is selected and
// both buttons are locked. The frame's own handler runs first, so these settings are applied on
// top of it.
void TfrmBookingBillingSchedule::frameScheduleConfigurationradBillToEndOfBookingClick()
{
    frameScheduleConfiguration->radBillToEndOfBookingClick();
    frameBillingConfiguration->rbInterimBills->setEnabled(false);
    frameBillingConfiguration->rbSumOfBills->setEnabled(false);
    frameBillingConfiguration->rbInterimBills->setChecked(true);
}

bool TfrmBookingBillingSchedule::btnOKClick()
{
    // Cleared before the choice is looked at, so that choosing "Client" or "Custom" takes back an
    // earlier opt-out.
    m_booking->SetOptOutOfInterimBilling(false);
    if (rbOptOut->isChecked()) {
        if (MessageDlg(
                QStringLiteral(
                    "You have selected the \"Opt Out Of Billing Schedule\" for this booking. This booking will not be "
                    "Interim Billed, are you sure?"),
                mtConfirmation, mbYesNo)
            != mrYes)
            return false;
        // Returning here leaves the booking's own configurations untouched, so they are still
        // there if the opt-out is lifted later.
        m_booking->SetOptOutOfInterimBilling(true);
        return true;
    }
    if (rbUseCustomScheduleConfiguration->isChecked()) {
        // These three values tie the saved record to this booking, so they must be set before the
        // save. The billing frame needs the same link below.
        frameScheduleConfiguration->RelatedItemID = m_bookingNo;
        frameScheduleConfiguration->RelatedItemType = QStringLiteral("BOOKING");
        frameScheduleConfiguration->ScheduleType = QStringLiteral("BILLING");
        // Both configurations and the schedules' updates are one transaction.
        TResolveBatch batch;
        const bool saved = frameScheduleConfiguration->SaveScheduleConfiguration(false, &batch);
        frameBillingConfiguration->RelatedItemID = m_bookingNo;
        frameBillingConfiguration->RelatedItemType = QStringLiteral("BOOKING");
        frameBillingConfiguration->SaveBillingConfiguration(&batch);
        // Both saves are handed the batch before this call; a further save meant to share the
        // transaction has to come before it too.
        batch.Resolve();
        return saved;
    }
    if (rbUseDefaultScheduleConfiguration->isChecked()) {
        // A blank tariff period together with a client contract value of 0 only brings up the
        // warning. The choice still goes through afterwards.
        if (m_booking->GetTariffPeriodIsBlank() && !Empty(m_clientBilling) && m_clientBilling->GetContractAs() == 0)
            MessageDlg(
                QStringLiteral(
                    "This booking is configured to use Combo Tariffs. You maybe only Interim Bill using Sum Of "
                    "Bills.\r\n\r\n"
                    "The Client Billing Configuration is set to use Corrective Invoice. This booking will NOT be "
                    "Interim Billed.\r\n\r\nIf you would like to Interim Bill this booking, please create a Custom "
                    "Billing Schedule"),
                mtWarning, {mbOK});
        // Removing the booking's own records is what makes "Client" last: the next opening finds
        // the booking's schedule empty and ChooseSchedule falls through to the client's. Empty
        // also keeps null pointers from being used.
        for (TQuorvelBusinessObject* own : {static_cast<TQuorvelBusinessObject*>(m_bookingSchedule),
                                            static_cast<TQuorvelBusinessObject*>(m_bookingBilling)})
            if (!Empty(own)) {
                own->Delete();
                own->Save();
            }
    }
    return true;
}
