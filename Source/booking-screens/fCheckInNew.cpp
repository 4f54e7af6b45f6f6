/*
 * Runs check-in through an item object: the frame shows the item, and changes to it come back
 * through a callback that updates the distances and marks a recalculation as pending. A
 * recalculation writes the item back to the booking, saves it and re-quotes, in that order.
 * Prepare fills the window and has to run before it is shown, which ShowCheckIn takes care of.
 * Showing the window registers a reload listener, and the destructor withdraws the callbacks left
 * with the booking and the item. The mobile service supplies the inspection comparison and the
 * check for open jobs.
 */
#include "Source/booking-screens/fCheckInNew.h"

#include "Source/booking-screens/ICheckOutMobileJobs.h"
#include "Source/booking-screens/fraCheckIn.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking-screens/uCheckInItem.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uCheckInSupport.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace CheckInSupport;
using BookingScreenControls::ShowingFailure;

// The window keeps AItem as a plain pointer and does not delete it. The destructor still writes to
// the item, so the item must outlive the window.
TfrmCheckInNew::TfrmCheckInNew(TCSBOOKING* ABooking, TCheckInItem* AItem, bool AStartMobileCheck, QWidget* AParent)
    : TCheckInWindow(ABooking, AParent), m_item(AItem)
{
    setObjectName(QStringLiteral("frmCheckInNew"));
    SetCaption(QStringLiteral("Check In New"));
    SetNewLayout(true);
    if (AStartMobileCheck)
        ABooking->StartMobileStatusCheck({});
    auto* outer = new QVBoxLayout(this);
    auto* ribbon = ActionRow({{caClose, "acClose", "Close"},
                              {caCharges, "acChargeDetails", "Charge Details"},
                              {caPayments, "acPayments", "Payments"},
                              {caPrint, "acPrintRA", "Print RA"},
                              {caRiskIncident, "acReportRiskIncident", "Report Risk Incident"},
                              {caViewInvoice, "acViewInvoice", "View Invoice"},
                              {caReturn, "acReturn", "Return"},
                              {caMobileJob, "acMobileJob", "Mobile Job"},
                              {caFinalise, "acFinaliseBooking", "Finalise Booking"},
                              {caComplete, "acCompleteBooking", "Complete Booking"},
                              {caReportAccident, "acReportAccident", "Report Accident"}});
    ribbon->addStretch();
    outer->addLayout(ribbon);

    auto* header = new QHBoxLayout;
    // These edits are plain copies of the values read at this moment, not bound controls.
    for (const auto& [caption, text] :
         {std::pair{"Booking No", RowText(ABooking->qryBooking(), QStringLiteral("Booking No"))},
          std::pair{"Reg No", RowText(ABooking->qryBookVehicle(), QStringLiteral("current_reg_no"))},
          std::pair{"Status", ABooking->GetStatus()}}) {
        header->addWidget(new QLabel(QString::fromLatin1(caption), this));
        auto* e = new QLineEdit(text, this);
        e->setReadOnly(true);
        header->addWidget(e);
    }
    outer->addLayout(header);

    auto* middle = new QHBoxLayout;
    m_frame = new TframeCheckIn(this);
    m_frame->setObjectName(QStringLiteral("fraCheckIn"));
    middle->addWidget(m_frame, 3);
    // The panel hands back its label, grid and data source through the arguments. The booking
    // number goes in as a function, so it can be read when it is needed rather than fixed now.
    gbCompare = NewComparePanel(
        this, [this] { return Booking()->GetBookingNo(); }, lblCompareNotAvailable, &grdCompare, &dsCompare);
    middle->addWidget(gbCompare, 1);
    outer->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BuildDatesGroup());
    auto* figures = new QGroupBox(QStringLiteral("Distance"), this);
    auto* form = new QVBoxLayout(figures);
    lblDistanceDriven = new QLabel(figures);
    lblAllowance = new QLabel(figures);
    lblDistanceToCharge = new QLabel(figures);
    // "Recalc" is not one of the status actions: it follows the pending recalculation.
    auto* recalc = new TQuorvelButton(figures);
    recalc->setObjectName(QStringLiteral("btnRecalc"));
    recalc->setText(QStringLiteral("Recalc"));
    edLitres = new QLineEdit(figures);
    edLitres->setObjectName(QStringLiteral("edLitres"));
    lblTrackerNotFitted = new QLabel(QStringLiteral("Tracker Not Fitted"), figures);
    lblTrackerDistance = new QLabel(figures);
    lblTrackerCurrent = new QLabel(figures);
    auto* litresLabel = new QLabel(QStringLiteral("Charge Fuel (No. of litres)"), figures);
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblDistanceDriven, lblAllowance, lblDistanceToCharge, recalc, litresLabel,
                                         edLitres, lblTrackerNotFitted, lblTrackerDistance, lblTrackerCurrent})
        form->addWidget(w);
    bottom->addWidget(figures);
    outer->addLayout(bottom);

    // The flag is set first because RecalcIfPending does nothing without it; this way a click
    // always leads to a re-quote.
    connect(recalc, &TQuorvelButton::Click, this, [this] {
        Booking()->SetPendingRecalc(true);
        ShowingFailure([this] { RecalcIfPending(); });
    });
    m_recalc = recalc;
    // Text that is not a number, including an empty edit, passes an empty QVariant to the field
    // and skips LitresLeft. "40" writes 40 and then goes on to LitresLeft.
    connect(edLitres, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const double litres = edLitres->text().toDouble(&ok);
        TQuorvelDataLayer::SetFieldValue(Booking()->qryBookVehicle(), QStringLiteral("Fuel_No_Litres"),
                                         ok ? QVariant(litres) : QVariant(), true);
        if (ok)
            LitresLeft(litres);
    });
    connect(ActionButton(caMobileJob), &TQuorvelButton::Click, this, [this] { MobileJobClicked(); });
    connect(ActionButton(caClose), &TQuorvelButton::Click, this, [this] { CloseClicked(); });
    // Any pending recalculation runs before the charges open, so they are shown for the current
    // readings. Payments below does the same.
    connect(ActionButton(caCharges), &TQuorvelButton::Click, this, [this] {
        ShowingFailure([this] {
            WriteBack(true);
            Booking()->DisplayCharges();
        });
    });
    connect(ActionButton(caPayments), &TQuorvelButton::Click, this, [this] {
        ShowingFailure([this] {
            WriteBack(true);
            Booking()->DisplayPayments();
            Booking()->OpenPayments(true);
        });
    });
    // The item is written back without a re-quote, and the agreement is printed only once the
    // booking is known to be saved.
    connect(ActionButton(caPrint), &TQuorvelButton::Click, this, [this] {
        ShowingFailure([this] {
            WriteBack(false);
            if (Booking()->EnsureBookingSaved())
                Booking()->PrintRentalAgreement();
        });
    });
    // The booking is reloaded and its invoices are fetched again after the invoice view closes or
    // returns, so the window does not go on with the earlier data.
    connect(ActionButton(caViewInvoice), &TQuorvelButton::Click, this, [this] {
        ShowingFailure([this] {
            WriteBack(false);
            Booking()->ViewFinalInvoice();
            Booking()->ReloadBooking();
            Booking()->GetInvoices(true);
        });
    });
    // An exception from either rule ends the sequence, so the risk check runs only after both have
    // passed.
    connect(ActionButton(caRiskIncident), &TQuorvelButton::Click, this, [this] {
        ShowingFailure([this] {
            CheckChargeToRule();
            CheckReturnRule();
            Booking()->RunRiskCheck(Booking()->GetTrimmedClientNo());
        });
    });
    m_item->OnChange = [this] { ItemChanged(); };
    // The booking has a single slot for this callback, and setting it replaces whatever was there.
    // A named type is used instead of a lambda so that the destructor can tell whether the slot
    // still holds this window's callback.
    ABooking->OnAfterRecalcQuote = TDistanceRefresh{this};
    timBookingActions.setObjectName(QStringLiteral("timBookingActions"));
    timBookingActions.setSingleShot(false);
    connect(&timBookingActions, &QTimer::timeout, this, [this] {
        timBookingActions.stop();
        UpdateActions();
        timBookingActions.setInterval(10000);
    });
    resize(1100, 700);
}

// Callbacks that hold this window's address must be gone before the window is. The reload listener
// exists only if the window was shown; an id of 0 means it was never registered.
TfrmCheckInNew::~TfrmCheckInNew()
{
    if (m_listenerId)
        Booking()->RemoveReloadListener(m_listenerId);
    // Another window (the charges) may hold the slot now.
    if (const auto* refresh = Booking()->OnAfterRecalcQuote.target<TDistanceRefresh>();
        refresh && refresh->Window == this)
        Booking()->OnAfterRecalcQuote = nullptr;
    // The item lives on after the window, and its callback captures this window.
    m_item->OnChange = nullptr;
    // m_comparison is freed as soon as this body ends, before the base class destructor runs. The
    // grid and the source have to let go of the table first.
    grdCompare->SetDataSource(nullptr);
    dsCompare->SetDataSet(nullptr);
}

TfrmCheckInNew* TfrmCheckInNew::CreateForBooking(TCSBOOKING* ABooking, TCheckInItem* AItem, bool AStartMobileCheck)
{
    return new TfrmCheckInNew(ABooking, AItem, AStartMobileCheck);
}

int TfrmCheckInNew::ShowCheckIn()
{
    Prepare();
    return ShowModal();
}

// Sets the frame up over the item before anything is shown. It can be called without showing the
// window, since it does not depend on visibility.
void TfrmCheckInNew::Prepare()
{
    FillTimeEdits();
    m_frame->Setup(Booking(), m_item, TframeCheckIn::ReadOnlyRecordForSetting(), 0);
    RefreshDistances();
    TDataSet* summary = Booking()->mtSummaryDetails();
    // The order of the tests matters: each one guards the next, so FieldByName is reached only on
    // an open, non-empty dataset that has the field. Failing any of them counts as no tracker.
    const bool tracker = summary && summary->Active() && !summary->IsEmpty()
                         && summary->FindField(QStringLiteral("TRACKER_FITTED"))
                         && summary->FieldByName(QStringLiteral("TRACKER_FITTED"))->AsBoolean();
    lblTrackerNotFitted->setVisible(!tracker);
    lblTrackerDistance->setVisible(tracker);
    lblTrackerCurrent->setVisible(tracker);
    if (tracker) {
        lblTrackerDistance->setText(QStringLiteral("Tracker Distance for Booking: ")
                                    + RowText(summary, QStringLiteral("DISTANCE_TO_DATE")));
        lblTrackerCurrent->setText(QStringLiteral("Current Tracker Distance: ")
                                   + RowText(summary, QStringLiteral("TRACKER_ODOMETER_READING")));
    }
    LoadComparison();
}

// The id check keeps a second showing from registering a second listener. The QPointer turns null
// when the window is destroyed, so a late reload call does nothing.
void TfrmCheckInNew::FormShow()
{
    TCheckInWindow::FormShow();
    if (!m_listenerId)
        m_listenerId = Booking()->AddReloadListener([self = QPointer<TfrmCheckInNew>(this)](int) {
            if (self)
                self->RefreshWindow();
        });
    // With 1 ms the first tick comes as soon as the event loop runs, so the buttons are updated
    // just after the showing rather than in the middle of it.
    timBookingActions.setInterval(1);
    timBookingActions.start();
}

// Recalc is not governed by the booking status, so it is set here from the pending flag after the
// inherited update.
void TfrmCheckInNew::UpdateActions()
{
    TCheckInWindow::UpdateActions();
    m_recalc->setVisible(Booking()->GetIsRecalcPending());
    m_recalc->setEnabled(Booking()->GetIsRecalcPending());
}

// With 620 driven and an allowance of 500 the charge distance is 120. With 450 driven the
// difference is -50 and is shown as 0. A missing or blank allowance also gives 0, not the whole
// distance.
void TfrmCheckInNew::RefreshDistances()
{
    const int driven = m_item->GetMilesDriven();
    lblDistanceDriven->setText(QStringLiteral("Distance Driven: %1").arg(driven));
    lblAllowance->setText(QStringLiteral("Distance Allowance: ")
                          + RowText(Booking()->qryBooking(), QStringLiteral("MILEAGE_ALLOWANCE_DISPLAY")));
    TField* allowance = FieldOf(Booking()->qryBooking(), QStringLiteral("MILEAGE_ALLOWANCE"));
    const int toCharge = allowance && !allowance->IsNull() && !allowance->AsString().trimmed().isEmpty()
                             ? driven - allowance->AsInteger()
                             : 0;
    lblDistanceToCharge->setText(QStringLiteral("Distance to Charge: %1").arg(std::max(0, toCharge)));
}

// The order is essential: the item goes into the booking first, the save stores it, and only then
// can the quote be worked out from the new readings. With nothing pending it returns at once and
// saves nothing, so callers that need the item written must do that themselves.
void TfrmCheckInNew::RecalcIfPending()
{
    if (!Booking()->GetIsRecalcPending())
        return;
    m_item->SaveValues();
    Booking()->SaveBooking();
    Booking()->RecalcQuote(true, false, false, TDateTime(0));
    // Closes any edit still open on the booking row after the re-quote.
    TCSBOOKING::PostIfEditing(Booking()->qryBooking());
    UpdateActions();
}

// Runs at each change the item reports. Under tariff system 2 the change is only marked, and the
// Recalc button appears for the user to press; under other systems the re-quote follows
// immediately.
void TfrmCheckInNew::ItemChanged()
{
    RefreshDistances();
    Booking()->SetPendingRecalc(true);
    if (Booking()->GetTariffSystem() == 2) {
        UpdateActions();
        return;
    }
    ShowingFailure([this] { RecalcIfPending(); });
}

// The item is saved here whatever ARecalc says, because RecalcIfPending leaves it unsaved when
// nothing is pending.
void TfrmCheckInNew::WriteBack(bool ARecalc)
{
    if (ARecalc)
        RecalcIfPending();
    m_item->SaveValues();
}

// Runs the closing steps as one sequence: an exception in one skips those after it, and the caller
// gets ShowingFailure's result. The rules are checked after the recalculation, so they see the
// re-quoted booking.
bool TfrmCheckInNew::CloseSteps()
{
    return ShowingFailure([this] {
        RecalcIfPending();
        CheckChargeToRule();
        CheckReturnRule();
        WriteBack(false);
    });
}

// The result is always true when it returns; a failed validation can stop the caller only by an
// exception from Validate.
bool TfrmCheckInNew::ValidateItem()
{
    m_item->Validate();
    return true;
}

// The item is read again from the vehicle row so that it takes in what the return changed. The
// update bracket around it keeps the frame from following each single value.
void TfrmCheckInNew::AfterReturn()
{
    m_frame->BeginUpdate();
    m_item->PopulateData(Booking()->qryBookVehicle(), false);
    m_frame->EndUpdate();
    RefreshWindow();
}

// Also called by the reload listener, so it has to cope with a hidden window, a closed dataset and
// a reload still under way; in each case it leaves everything as it is.
void TfrmCheckInNew::RefreshWindow()
{
    if (!isVisible() || !Booking()->qryBooking()->Active() || Booking()->Reloading)
        return;
    UpdateActions();
    m_frame->BeginUpdate();
    m_frame->EndUpdate();
    ShowingFailure([this] { RecalcIfPending(); });
    LoadComparison();
}

// The comparison needs a check-in inspection: with a blank CI_INSPECTION_ID the whole panel is
// hidden and the mobile service is not asked.
void TfrmCheckInNew::LoadComparison()
{
    Booking()->GotoFirstBookVehicle();
    const bool inspected =
        !RowText(Booking()->qryBookVehicle(), QStringLiteral("CI_INSPECTION_ID")).trimmed().isEmpty();
    gbCompare->setVisible(inspected);
    // The source is detached before the old table is freed, so that it never points at a deleted
    // dataset.
    dsCompare->SetDataSet(nullptr);
    m_comparison.reset();
    lblCompareNotAvailable->setVisible(false);
    if (!inspected)
        return;
    std::unique_ptr<TkbmMemTable> changes;
    const bool loaded = TWEXMobile::GetInstance()->GetInspectionChanges(
        RowText(Booking()->qryBookVehicle(), QStringLiteral("PR_INSPECTION_ID")),
        RowText(Booking()->qryBookVehicle(), QStringLiteral("CI_INSPECTION_ID")), changes);
    if (loaded) {
        // Ownership moves to the member before the table is attached; the local pointer would free
        // it at the end of this method.
        m_comparison = std::move(changes);
        dsCompare->SetDataSet(m_comparison.get());
    }
    // Reached only for an inspected vehicle, so the label means that the changes could not be
    // loaded, not that there was no inspection.
    lblCompareNotAvailable->setVisible(!loaded);
}

// Stops when the booking still has uncompleted jobs, so a new one is not added beside them.
void TfrmCheckInNew::MobileJobClicked()
{
    ShowingFailure([this] {
        if (TWEXMobile::GetInstance()->HasCurrentJobs(Booking()->GetBookingNo(), TWEXMobile::metBooking,
                                                      QStringLiteral("This booking has uncompleted Jobs.")))
            return;
        ICheckOutMobileJobs* jobs = TUIManagerRegistry::Find<ICheckOutMobileJobs>();
        // The job service is looked up in the registry at each click, and finding none is reported
        // to the user as an error message.
        if (!jobs)
            throw EQVException(QStringLiteral("There are no mobile jobs available"));
        ICheckOutMobileJobs::TJobRequest request;
        request.BookingNo = Booking()->GetBookingNo();
        request.SchemeKey = Booking()->GetKtnSchemePKey();
        // The due time comes from the booking's own clock, not from a direct reading of the system
        // time.
        request.Due = Booking()->Clock();
        if (jobs->CreateJob(request).Created)
            ShowMessage(QStringLiteral("Mobile Job created successfully."));
    });
}
