/*
 * Carries the behaviour the booking window's layouts share: the scrolling frame, the balance
 * display, the offer of commands, and saving, closing, backing up and printing. Button presses
 * pass through Serve to actions that work on the one booking module held for the window's life.
 * Cancel and the dialog's own reject both go through MayClose, which saves with
 * ValidateAndSaveBooking when the clerk asks for it. BuildScrollingRegions has to run before
 * PinCommands, because it makes the frame the commands are added to, and FitToScreen measures what
 * both have built.
 */
#include "memtable/FieldAccess.h"
#include "Source/booking-screens/uBookingWindow.h"
#include "Source/booking/uBookingCommands.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uVCLApplication.h"
#include "Source/booking-screens/uBookingClientRegion.h"
#include "Source/booking-screens/uBookingDatesRegion.h"
#include "Source/booking-screens/uBookingInsuranceRegion.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking-screens/uBookingVehicleRegion.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/NumberFormat.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

TBookingWindow::TBookingWindow(TCSBOOKING* ABooking, QWidget* AParent)
    : TfrmBaseFormClass(ABooking, AParent), m_bookingModule(ABooking)
{
    // Payments taken in a window above this one, or totals changed by a recalculation, show here
    // as they happen.
    m_balanceListener = ABooking->AddBalanceListener([this] {
        // The listener can fire before a layout has made edtBalance or while no booking row is
        // loaded, so both are checked before the balance is worked out.
        TMWClientQuery* booking = m_bookingModule->qryBooking();
        if (edtBalance && booking->Active() && !booking->IsEmpty())
            ShowBalance();
    });
}

// The listener captures this window, so it has to be taken off a module that outlives the window;
// otherwise the next balance change would call into a destroyed object.
TBookingWindow::~TBookingWindow()
{
    // A module going away takes the window with it; its listeners go with it then.
    if (DataModule())
        m_bookingModule->RemoveBalanceListener(m_balanceListener);
}

TBookingDatesRegion* TBookingWindow::DatesRegion()
{
    // Later calls return the same region, so whatever it remembers, such as a pending
    // recalculation, is shared by everyone who asks for it. The other three region getters work
    // the same way.
    if (!m_datesRegion)
        m_datesRegion = new TBookingDatesRegion(this);
    return m_datesRegion;
}

TBookingClientRegion* TBookingWindow::ClientRegion()
{
    if (!m_clientRegion)
        m_clientRegion = new TBookingClientRegion(this);
    return m_clientRegion;
}

TBookingVehicleRegion* TBookingWindow::VehicleRegion()
{
    if (!m_vehicleRegion)
        m_vehicleRegion = new TBookingVehicleRegion(this);
    return m_vehicleRegion;
}

TBookingInsuranceRegion* TBookingWindow::InsuranceRegion()
{
    if (!m_insuranceRegion)
        m_insuranceRegion = new TBookingInsuranceRegion(this);
    return m_insuranceRegion;
}

void TBookingWindow::Serve(TQuorvelButton* AButton, std::function<void()> AAction)
{
    // IsServed reads this list, so a button connected directly instead of through here would count
    // as not served. Serving the same button twice would run both actions on a press.
    m_served << AButton;
    connect(AButton, &TQuorvelButton::Click, this, std::move(AAction));
}

void TBookingWindow::ServeShowingMessage(TQuorvelButton* AButton, std::function<void()> AAction)
{
    // The action is moved into the handler because it has to outlive this call. A failure is shown
    // before CommandServed runs, so an override there sees the state after the message has been
    // dismissed.
    Serve(AButton, [this, AAction = std::move(AAction)] {
        try {
            AAction();
        } catch (const Exception& e) {
            ShowActionFailure(e.Message());
        }
        CommandServed();
    });
}

void TBookingWindow::ShowBalance()
{
    // edtBalance is used unchecked from here on, so a caller must know that the layout has one, as
    // the balance listener does.
    const Currency balance = m_bookingModule->GetOutstandingBalance();
    edtBalance->setText(CurrToStrF(balance, ffCurrency, 2));
    QPalette p = edtBalance->palette();
    // A balance of 120.00 shows red, -5.00 dark green and exactly zero black.
    p.setColor(QPalette::Text, balance > Currency() ? Qt::red : balance < Currency() ? Qt::darkGreen : Qt::black);
    edtBalance->setPalette(p);
}

QGridLayout* TBookingWindow::BuildScrollingRegions(QWidget*& AContent)
{
    m_regionScroller = new QScrollArea(this);
    m_regionScroller->setObjectName(QStringLiteral("sbxBooking"));
    // The page grows with the window and starts to scroll only when the window is smaller than the
    // page's minimum size.
    m_regionScroller->setWidgetResizable(true);
    m_regionScroller->setFrameShape(QFrame::NoFrame);
    AContent = new QWidget(m_regionScroller);
    auto* grid = new QGridLayout(AContent);
    grid->setContentsMargins(4, 4, 4, 4);
    m_regionScroller->setWidget(AContent);
    // This becomes the window's own layout. It is kept in a member because PinCommands later adds
    // the command area beneath the scrolling page.
    m_frame = new QVBoxLayout(this);
    m_frame->setContentsMargins(0, 0, 0, 0);
    m_frame->addWidget(m_regionScroller);
    return grid;
}

void TBookingWindow::PinCommands(const QList<QWidget*>& AAreas)
{
    m_commandScroller = new QScrollArea(this);
    m_commandScroller->setObjectName(QStringLiteral("sbxCommands"));
    m_commandScroller->setWidgetResizable(true);
    m_commandScroller->setFrameShape(QFrame::NoFrame);
    // The height fixed below fits the whole content, so the area only needs to move sideways.
    m_commandScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_commandScroller);
    auto* commands = new QVBoxLayout(content);
    commands->setContentsMargins(4, 0, 4, 4);
    for (QWidget* area : AAreas)
        commands->addWidget(area);
    m_commandScroller->setWidget(content);
    // Measured after the areas are added, since an empty page would give too small a hint. Room
    // for the horizontal bar is always included, so the bar does not cover the buttons when it
    // appears: a content hint of 60 and a bar of 15 give 75.
    m_commandScroller->setFixedHeight(content->sizeHint().height()
                                      + m_commandScroller->horizontalScrollBar()->sizeHint().height());
    m_frame->addWidget(m_commandScroller);
}

void TBookingWindow::FitToScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen or a scrolling page there is nothing to measure, and the window keeps its
    // size.
    if (!screen || !m_regionScroller)
        return;
    const int commands = m_commandScroller ? m_commandScroller->height() : 0;
    // The bar's width is added so that a vertical bar, once needed, does not take space from the
    // regions and force sideways scrolling as well.
    const QSize wanted = m_regionScroller->widget()->sizeHint()
                         + QSize(m_regionScroller->verticalScrollBar()->sizeHint().width(), commands);
    // Width and height are limited separately: 1400 by 1100 wanted on 1920 by 1040 available gives
    // 1400 by 1040.
    resize(wanted.boundedTo(screen->availableGeometry().size()));
}

bool TBookingWindow::PastRivalBackUpDay(TCSBOOKING* ABooking, TDateTime AMoment)
{
    // The leading :: reaches the free function; without it the name would find this two-argument
    // member.
    return ::PastRivalBackUpDay(ABooking->GetRivalInsurance(), AMoment, ABooking->Clock());
}

TBookingCommandState TBookingWindow::CommandState()
{
    TCSBOOKING* b = m_bookingModule;
    // A snapshot: later changes to the booking do not reach it, so each offer of buttons takes a
    // new one.
    TBookingCommandState state;
    state.Status = b->GetStatus();
    state.ClassicLayout = ClassicLayout();
    state.CResBooking = b->GetIsCResBooking();
    TGlobalCC* cache = GlobalCC();
    state.CResSite = cache && cache->ThisSiteIsCRes();
    state.BrokerAccountBooking = b->GetIsKtnAccountBooking();
    state.ChangedOver = b->GetVehicleChangeCount() != 0;
    TField* assigned = b->qryBooking()->FindField(QStringLiteral("CResAssignStatus"));
    // FindField gives null when the query lacks the column, and the booking then counts as not
    // placed.
    state.PlacedWithSupplier = assigned && assigned->AsString().trimmed() == u"B";
    state.VISInsured = b->GetRivalInsurance() == 2;
    // The pick-up moment is looked at only during the hire and the return moment only after it;
    // outside its phase a flag keeps its default value.
    if (b->GetStatusIsDuringHire())
        state.PastBackUpDayAfterPickUp = PastRivalBackUpDay(b, b->GetPickupDateTime());
    if (b->GetStatusIsAfterHire())
        state.PastBackUpDayAfterReturn = PastRivalBackUpDay(b, b->GetReturnDateTime());
    state.DriverRiskEnabled = b->NetworkDriverRiskEnabled;
    return state;
}

QList<QWidget*> TBookingWindow::OfferedButtons(std::initializer_list<std::pair<TBookingCommand, QWidget*>> AButtons)
{
    const TBookingCommandState state = CommandState();
    if (AwaitsCResAcceptance(state)) {
        RefreshBalance();
        DatesRegion()->ClearRecalcPending();
    }
    const TBookingCommands commands = BookingCommands(state);
    QList<QWidget*> on;
    // The result keeps the order of the layout's table. It says only what the booking's state
    // offers; whether a button has an action is for IsServed to tell.
    for (const auto& [command, button] : AButtons)
        if (commands.Contains(command))
            on << button;
    return on;
}

bool TBookingWindow::ValidateAndSaveBooking()
{
    TCSBOOKING* booking = m_bookingModule;
    // The steps run in order and the first exception ends the save, so nothing after a refused
    // step is carried out. The refusals raised here and those raised by the module end in the same
    // handler below.
    try {
        booking->StampBookedBy();
        booking->CheckAdditionalDriverCharge();
        if (booking->GetClientNo().trimmed().isEmpty())
            throw EQVException(QStringLiteral("This booking cannot proceed without valid client."));
        if (booking->GetStatusIsCentral())
            booking->CheckCreditLimit(false, false, TDateTime());
        // Answering No is turned into an exception, so the hint about the Confirm button is shown
        // the way other refusals are and the booking stays unsaved.
        if (booking->GetStatusIsEnquiry()
            && MessageDlg(
                   QStringLiteral(
                       "This booking is currently an Enquiry and as such will NOT show on the allocation chart. \r\n"
                       "Do you wish to continue saving as an Enquiry ?"),
                   mtConfirmation, {mbYes, mbNo})
                   != mrYes)
            throw EQVException(QStringLiteral("Press the 'Confirm' button to Confirm this booking."));
        // A recalculation still waiting is run first, so that the booking is not saved with an
        // outdated quote.
        if (booking->GetIsRecalcPending())
            booking->RecalcQuote(false, false, false, TDateTime());
        return booking->SaveBooking();
    } catch (const Exception& e) {
        // The rights dialog has already said so.
        if (e.Message() != u"Password not recognised")
            SaveRefused(e.Message());
        return false;
    }
}

void TBookingWindow::SaveRefused(const QString& AMessage)
{
    BookingScreenControls::ShowRefusedSave(AMessage);
}

void TBookingWindow::ShowActionFailure(const QString& AMessage)
{
    // A refused save is recognised by its message text, so the wording of the exception decides
    // which way it is shown.
    if (BookingScreenControls::IsRefusedSave(AMessage))
        SaveRefused(AMessage);
    else
        ShowMessage(AMessage);
}

bool TBookingWindow::MayClose(TModalResult& AResult)
{
    // Paths that close without saving keep this value; only a successful save below changes it to
    // mrOk.
    AResult = mrCancel;
    // What the focused control still holds goes into the booking first, as leaving it would.
    if (QWidget* focused = focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    try {
        if (!m_bookingModule->qryBooking()->Active())
            return true;
        const QStringList changes = m_bookingModule->GetUnsavedChanges();
        // The comparison covers content and order. If the window opened with two unsaved rows and
        // the list still holds the same two, it closes without asking; a third row brings up the
        // question.
        if (changes.isEmpty() || changes == m_shownChanges)
            return true;
    } catch (const Exception& e) {
        // A value a control cannot write: the clerk mends it first.
        ShowActionFailure(e.Message());
        return false;
    }
    if (MessageDlg(QStringLiteral("Do you wish to save the Changes?"), mtConfirmation, mbYesNo) != mrYes)
        return true;
    if (!ValidateAndSaveBooking())
        return false;
    AResult = mrOk;
    return true;
}

void TBookingWindow::CancelClicked()
{
    // Unlike reject, this sets the modal result and leaves the closing to the form.
    TModalResult result = mrCancel;
    if (MayClose(result))
        SetModalResult(result);
}

void TBookingWindow::showEvent(QShowEvent* AEvent)
{
    TfrmBaseFormClass::showEvent(AEvent);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Taking the list again then would count the clerk's edits as having been there from
    // the start, and closing would not ask about them.
    if (AEvent->spontaneous() || !m_bookingModule->qryBooking()->Active())
        return;
    try {
        m_shownChanges = m_bookingModule->GetUnsavedChanges();
    } catch (const Exception&) {
        // Nothing typed yet that could be lost; closing asks about whatever is unsaved then.
        m_shownChanges.clear();
    }
}

void TBookingWindow::reject()
{
    // Ends with done and the result from MayClose instead of the inherited reject, so a close that
    // saved the booking reports mrOk.
    TModalResult result = mrCancel;
    if (MayClose(result))
        done(result);
}

void TBookingWindow::UpdateInvoicingTab()
{
    m_bookingModule->GetInvoices(false);
}

void TBookingWindow::BackClicked()
{
    TCSBOOKING* booking = m_bookingModule;
    // Failures are the application's error handler's to show; a refused save is shown as
    // every refused save is.
    try {
        // Checked first, so a transfer booking is refused before an audit entry is written or the
        // invoices are read.
        if (booking->GetStatusIsTransfer())
            throw EQVException(QStringLiteral("You cannot back up a transfer booking."));
        const QString item = QStringLiteral("frmBooking.btnBack");
        // The automatic entry is only for an item that is not already audited or passworded.
        if (TdmSecurity* security = GetSecurity(); security && !security->IsAuditedOrPassworded(item))
            security->AuditAction(item, QuorvelApplication()->GetCurrentSiteID(), QStringLiteral("Booking/Back"),
                                  booking->GetBookingNo(), QStringLiteral("Back button auto logged"));
        UpdateInvoicingTab();
        booking->BackUpBooking(true);
        RefreshBalance();
        booking->CalculateSplitTotals();
    } catch (const Exception& e) {
        // Passing on the current exception, not just its text, lets the application's handler see
        // the original type.
        if (BookingScreenControls::IsRefusedSave(e.Message()))
            SaveRefused(e.Message());
        else
            Application().HandleException(std::current_exception());
    } catch (...) {
        // Exceptions must not escape from a slot into Qt's event loop, so those not derived from
        // Exception are handed over too.
        Application().HandleException(std::current_exception());
    }
}

void TBookingWindow::PrintClicked()
{
    TCSBOOKING* booking = m_bookingModule;
    if (!booking->EnsureBookingSaved())
        return;
    // Run before printing, so that the agreement is not made from figures that still await a
    // recalculation.
    DatesRegion()->RecalcIfPending();
    booking->CheckAdditionalDriverCharge();
    booking->PrintRentalAgreement();
    booking->CalculateSplitTotals();
}

bool TBookingWindow::TitledCentralReservation(TCSBOOKING* ABooking)
{
    if (!ABooking->GetIsCResBooking())
        return false;
    if (ABooking->GetStatusIsCentral())
        return true;
    // A missing assignment status and "E" both give false, while "B" gives true. Case and
    // surrounding blanks do not matter, so " e " counts as "E".
    const QString assign = FieldText(ABooking->qryBooking(), QStringLiteral("CResAssignStatus")).trimmed().toUpper();
    return !assign.isEmpty() && assign != u"E";
}
