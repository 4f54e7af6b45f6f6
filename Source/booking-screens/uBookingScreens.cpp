/*
 * Opens the booking windows on behalf of the booking engine, through one shared TBookingScreens
 * object. Many methods build a form as a local or a temporary, run it modally and reduce its
 * result to a bool or a code, so the form is gone when the call returns. The new-style check-in
 * and changeover windows also need a TCheckInItem, which is filled from the booking's vehicle
 * query first and must outlive the window using it. ShowNewBooking stands apart, as it creates the
 * booking it works on.
 */
#include "Source/booking-screens/uBookingScreens.h"
#include "Source/booking-screens/UfrmVehicleChangeovers.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/uQVExceptions.h"
#include "Source/booking-screens/UfrmBKCharges.h"
#include "Source/booking-screens/fBookingBillingSchedule.h"
#include "Source/booking-screens/UfrmBKVehSearch.h"
#include "Source/booking-screens/UfrmCancellationCharge.h"
#include "Source/booking-screens/UfrmMidBkTransfer.h"
#include "Source/booking-screens/fBookVehicleDetails.h"
#include "Source/booking-screens/fBookVehicleDetailsNew.h"
#include "Source/booking-screens/dVehicleHelperBrokeredBooking.h"
#include "Source/booking-screens/ufrmPreHireTransfer.h"
#include "Source/booking-screens/UfrmBookingCheckOutDates.h"
#include "Source/booking-screens/BookListDataMod.h"
#include "Source/booking-screens/UfrmBookingNew.h"
#include "Source/booking-screens/UfrmBooking.h"
#include "Source/booking-screens/UfrmCheckOut.h"
#include "Source/booking-screens/UfrmCheckOutValidation.h"
#include "Source/booking-screens/fChooseQuote.h"
#include "Source/booking-screens/fCreateBooking.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking-screens/UfrmBookingCResAction.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <memory>

// check-in, return dates, service details, extending one booking, quote e-mail
#include "Source/booking-screens/UdmQuote.h"
#include "Source/booking-screens/UfrmBkExtension.h"
#include "Source/booking-screens/UfrmBookingCheckInDates.h"
#include "Source/booking-screens/fCheckIn.h"
#include "Source/booking-screens/fCheckInNew.h"
#include "Source/booking-screens/uBookingVehicleServiceDetails.h"
#include "Source/booking-screens/uCheckInItem.h"

// small booking dialogs
#include "Source/booking-screens/UfrmChooseRA.h"
#include "Source/booking-screens/ufrmConflictingBookings.h"
#include "Source/booking-screens/ufrmOperatorLicenceWarning.h"
#include "Source/booking-screens/ufrmRAChoice.h"

namespace {

[[noreturn, maybe_unused]] void NotAvailable(const char* AWindow)
{
    throw EQVException(QString::fromLatin1(AWindow) + QStringLiteral(" is not available yet"));
}

} // namespace

TBookingScreens* TBookingScreens::GetInstance()
{
    // Built on the first call and kept until the program ends; callers must not delete the
    // returned pointer.
    static TBookingScreens instance;
    return &instance;
}

void TBookingScreens::ShowBookingWindow(TCSBOOKING* ABooking, TBookingFormStyle AStyle, bool AIsNew)
{
    // AIsNew matters only to the new-style window; the classic one is built from the booking
    // alone.
    if (AStyle == TBookingFormStyle::Classic) {
        TfrmBooking window(ABooking);
        window.ShowModal();
        return;
    }
    TfrmBookingNew window(ABooking, AIsNew);
    window.ShowModal();
}

void TBookingScreens::ShowCResPendingBookings()
{
    // The data module is a temporary destroyed at the end of this statement, so nothing may keep a
    // pointer to it afterwards.
    TdmBookList().ShowCResPendingBookings();
}
void TBookingScreens::ShowUnallocatedBookings()
{
    TdmBookList().ShowUnallocatedBookings();
}
bool TBookingScreens::ConfirmCheckInDates(TCSBOOKING* ABooking)
{
    // Only mrOk confirms the dates; closing the dialog with another result answers false.
    return TfrmBookingCheckInDates(ABooking).ShowDates() == mrOk;
}
bool TBookingScreens::ConfirmCheckOutDates(TCSBOOKING* ABooking)
{
    return TfrmBookingCheckOutDates(ABooking).ShowDates() == mrOk;
}
void TBookingScreens::ShowVehicleServiceDetails(TCSBOOKING* ABooking, const QString& AExitText,
                                                const QString& AServiceText)
{
    TBookingVehicleServiceDetails(ABooking).ShowDetails(AExitText, AServiceText);
}
bool TBookingScreens::ShowBillingSchedule(TCSBOOKING* ABooking, TScheduleConfiguration* ABookingSchedule,
                                          TScheduleConfiguration* AClientSchedule, bool AEditable,
                                          TBillingConfiguration* AGlobalBilling, TBillingConfiguration* AClientBilling,
                                          TBillingConfiguration* ABookingBilling,
                                          TScheduleConfiguration* AGlobalSchedule)
{
    TfrmBookingBillingSchedule form(ABooking);
    // Three arguments share the schedule type and three the billing type, so the compiler would
    // not notice two of a kind being swapped. Keep them in the order Execute expects.
    return form.Execute(ABookingSchedule, AClientSchedule, AEditable, AGlobalBilling, AClientBilling, ABookingBilling,
                        AGlobalSchedule)
           == mrOk;
}

int TBookingScreens::ChooseQuote(TDataSet* ARecalculated, TDataSet* AOriginalRate, const QString& ABookingNo)
{
    return TfrmChooseQuote::Execute(ARecalculated, AOriginalRate, ABookingNo);
}

int TBookingScreens::ShowChargesWindow(TCSBOOKING* ABooking, TChargesWindowMode AMode)
{
    return ShowBookingCharges(ABooking, AMode);
}

void ShowNewBooking(QWidget* AParent)
{
    // The booking belongs to this function and ends with it. The inner block destroys the window
    // first, so the window never holds a pointer to a deleted booking.
    auto booking = std::make_unique<TCSBOOKING>();
    {
        TfrmCreateBooking window(booking.get(), AParent);
        window.ShowModal();
    }
}

// ---------------------------------------------------------------- check-out road

int TBookingScreens::ShowCheckOut(TCSBOOKING* ABooking, bool& APrintAgreement)
{
    return TfrmCheckOut::CreateForBooking(ABooking)->ShowCheckOut(APrintAgreement);
}

int TBookingScreens::ShowCheckOutValidation(TCSBOOKING* ABooking)
{
    return TfrmCheckOutValidation::ShowForBooking(ABooking);
}

bool TBookingScreens::ShowConflictingBookings(TCSBOOKING* ABooking)
{
    return TfrmConflictingBookings(ABooking).ShowConflicts();
}

// ---------------------------------------------------------------- charges window

int ShowBookingCharges(TCSBOOKING* ABooking, IBookingScreens::TChargesWindowMode AMode)
{
    TfrmBKCharges window(ABooking);
    TGlobalCC* cache = GlobalCC();
    // Access is refused only for a booking with GetIsCResBooking set, opened where ThisSiteIsCRes
    // is false. A null cache counts as such a site: that booking gets false, any other booking
    // true.
    window.SetSiteAccess((cache && cache->ThisSiteIsCRes()) || !ABooking->GetIsCResBooking());
    // The comparison is exact, including case and spaces.
    const bool checkedIn = ABooking->GetStatus() == u"CHECKED IN";
    window.SetDisplayMode(checkedIn ? TfrmBKCharges::ModeCheckedIn : TfrmBKCharges::ModeEditable);
    // ReadOnly changes the mode only for a checked-in booking, which moves from ModeCheckedIn to
    // ModeFinalInvoiced. With another status the window stays ModeEditable whichever AMode was
    // passed.
    if (checkedIn && AMode == IBookingScreens::TChargesWindowMode::ReadOnly)
        window.SetDisplayMode(TfrmBKCharges::ModeFinalInvoiced);
    // The form's mrOk is translated to ChargesWindowOk, the value callers of the interface test
    // for; every other result becomes mrCancel.
    return window.Execute() == mrOk ? IBookingScreens::ChargesWindowOk : mrCancel;
}

// ---------------------------------------------------------------- central reservations

bool TBookingScreens::ShowRejectionReasons(TCSBOOKING* ABooking, int AMode, QString& AUserName)
{
    TfrmBookCresAction window(ABooking, AMode);
    // On any result but mrOk the caller's AUserName is left untouched. After OK the user id is
    // read while the window still exists.
    if (window.ShowModal() != mrOk)
        return false;
    AUserName = window.UserId();
    return true;
}

// ---------------------------------------------------------------- check-in windows

void TBookingScreens::ShowCheckIn(TCSBOOKING* ABooking, bool ANewStyle, bool AStartMobileCheck)
{
    if (!ANewStyle) {
        std::unique_ptr<TfrmCheckIn> window(TfrmCheckIn::CreateForBooking(ABooking));
        window->ShowModal();
        return;
    }
    // The booking is put on its first vehicle before its registration number and vehicle query are
    // used to build the item.
    ABooking->GotoFirstBookVehicle();
    std::unique_ptr<TCheckInItem> item =
        TCheckInManager::GetInstance()->CreateCheckInItem(ABooking, ABooking->GetRegistrationNo());
    // The fields are created before PopulateData fills them from the same query. Its last argument
    // is true until GetStatusIsAfterHire answers true, then false.
    item->CreateFields(ABooking->qryBookVehicle());
    item->PopulateData(ABooking->qryBookVehicle(), !ABooking->GetStatusIsAfterHire());
    // The window gets a plain pointer while the item stays owned here. Locals are destroyed in
    // reverse order, so declaring the item first keeps it alive until the window is gone.
    std::unique_ptr<TfrmCheckInNew> window(TfrmCheckInNew::CreateForBooking(ABooking, item.get(), AStartMobileCheck));
    window->ShowCheckIn();
}

int TBookingScreens::ShowBkExtension(TCSBOOKING* ABooking)
{
    return TfrmBkExtension::ShowBkExtension(ABooking);
}

// ---------------------------------------------------------------- quote e-mail

bool TBookingScreens::SendBookingEmail(const QString& ABookingNo, bool AAccept, bool AWeb)
{
    return TdmQuote().SendBookingEmail(ABookingNo, AAccept, AWeb);
}

// ---------------------------------------------------------------- vehicle rows: search, changeovers, transfers, cancellation fee

void TBookingScreens::SearchVehicle(TComponent* AOwner, const QString& ASiteId, const QString& AGroup,
                                    TVehicleSearchResult& AResult, const QString& AReference,
                                    const QString& APreviousRegistration, bool AAvailableOnly)
{
    // AOwner need not be a booking: qobject_cast gives null for another component or for a null
    // owner, and the search then runs without SetPeriod being called.
    TfrmBKVehSearch window;
    // For a booking only the vehicles free over its period are offered.
    if (auto* booking = qobject_cast<TCSBOOKING*>(AOwner))
        window.Helper()->SetPeriod(booking->GetPickupDateTime(), booking->GetReturnDateTime(), booking->GetBookingNo());
    // This call comes after SetPeriod so that the period is in place when the search starts. The
    // outcome goes back through AResult, as the method returns nothing.
    window.SearchVehicle(ASiteId, AGroup, AResult, AReference, APreviousRegistration, AAvailableOnly);
}

int TBookingScreens::ShowCancellationCharge(TCSBOOKING* ABooking,
                                            const std::function<void(const TCancellationFee&)>& AApplyFee)
{
    // The fee reaches the caller through AApplyFee, while the returned int is the form's own
    // result.
    return TfrmCancellationCharge::ShowForBooking(ABooking, AApplyFee);
}

bool TBookingScreens::ShowMidBookingTransfer(TCSBOOKING* ABooking)
{
    return TfrmMidBkTransfer(ABooking).ShowTransfer();
}
bool TBookingScreens::ShowPreHireTransfer(TCSBOOKING* ABooking)
{
    return TfrmPreHireTransfer(ABooking).ShowTransfer();
}

void TBookingScreens::PreCheckBrokeredVehicle(TCSBOOKING* ABooking, const QString& ARegistrationNo)
{
    // The helper works on the booking's Vehicle() and lasts for this one call; an exception from
    // the check passes on to the caller.
    TdmVehicleHelperBrokeredBooking(ABooking->Vehicle()).PreCheckVehicle(ARegistrationNo);
}

// A vehicle still wanted stays on the fleet with the warning shown; the engine goes on with its check-in.
void TBookingScreens::RemoveBrokeredVehicleFromFleet(TCSBOOKING* ABooking, const QString& ARegistrationNo,
                                                     TDateTime AAt)
{
    TdmVehicleHelperBrokeredBooking(ABooking->Vehicle()).ReturnAndDefleetVehicle(ARegistrationNo, AAt);
}

// The new style's window saves on OK itself; anything else drops the row's edits, as the engine
// does after the classic window.
bool TBookingScreens::ShowChangeoverDetails(TCSBOOKING* ABooking, bool ANewStyle)
{
    // The classic window works from the booking alone and needs no check-in item. Leaving here
    // also skips the Cancel below, so the row is left to the engine.
    if (!ANewStyle) {
        const std::unique_ptr<TfrmBookVehicleDetails> window(TfrmBookVehicleDetails::CreateForBooking(ABooking));
        return window->ShowDetails() == mrOk;
    }
    // The row used is the one the query stands on now. Unlike ShowCheckIn, nothing moves to the
    // first vehicle, so the caller must position the query beforehand.
    TDataSet* row = ABooking->qryBookVehicle();
    const QString registration = row->FieldByName(QStringLiteral("RegistrationNo"))->AsString();
    std::unique_ptr<TCheckInItem> item = TCheckInManager::GetInstance()->CreateCheckInItem(ABooking, registration);
    item->CreateFields(row);
    // The flag is fixed at false here, where ShowCheckIn derives it from the booking's status.
    item->PopulateData(row, false);
    const bool ok = TfrmBookVehicleDetailsNew::ShowForBooking(ABooking, item.get()) == mrOk;
    // Cancel is called only while the row is still being edited or inserted. For example, a closed
    // window with the row in dsEdit drops the edits, whereas mrOk leaves the row as the window
    // left it.
    if (!ok && (row->State() == dsEdit || row->State() == dsInsert))
        row->Cancel();
    return ok;
}

// ---------------------------------------------------------------- small booking dialogs

void TBookingScreens::ShowOperatorLicenceWarning(TCSBOOKING*)
{
    // The booking parameter is unnamed because the warning does not depend on it.
    TfrmOperatorLicenceWarning window;
    DialogPresenter().ShowModalForm(window);
}

bool TBookingScreens::ChooseBookingDocuments(TCSBOOKING* ABooking, bool AHasRentalNo, TBookingDocumentChoice& AChoice)
{
    // The leading :: selects the free function. Without it the name would find this member, whose
    // parameters are the same, and the call would recurse without end.
    return ::ChooseBookingDocuments(ABooking, AHasRentalNo, AChoice);
}

QString TBookingScreens::ChooseRentalAgreementLayout(TDataSet* ALayouts)
{
    // The :: is needed here for the same reason as in ChooseBookingDocuments.
    return ::ChooseRentalAgreementLayout(ALayouts);
}

bool TBookingScreens::ChooseVehicleChangeover(TDataSet* AVehicleRows)
{
    // The free function has a different name from this member, so no :: is required.
    return ShowVehicleChangeovers(AVehicleRows);
}
