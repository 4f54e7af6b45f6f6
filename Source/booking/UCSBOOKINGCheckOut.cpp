/*
 * Takes a booking through its checks to the start of the hire, and back again. CheckOutBooking
 * weeds out bookings that need no more work and passes the rest to CheckOutChain, which runs the
 * checks in order, shows the check-out screen and acts on its answer. Most failed checks throw, so
 * nothing after them runs. The methods share the module's open datasets and their cursors, which
 * is why many call GotoFirstBookVehicle before touching the vehicle row. The status steps save the
 * booking first and then pass the new status to TBookingStatusUpdater. A separate asynchronous
 * check keeps the flag for the mobile service.
 */
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingRows.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uSystemStatus.h"
#include "Common/qmConfigManager.h"
#include "Common/qmUtils.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uPaymentsSettingsConfigGroup.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelNetworkConfigGroup.h"
#include "Common/uQuorvelSitesConfigGroup.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Common/uVISSettingsConfigGroup.h"
#include "Source/billing/uVatPeriod.h"
#include "Source/booking/IBookingClients.h"
#include "Source/booking/IBookingInsuranceQuestions.h"
#include "Source/booking/IBookingMobileJobs.h"
#include "Source/booking/IBookingScreens.h"
#include "Source/booking/IBookingVIS.h"
#include "Source/booking/uBookingStatusUpdater.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/risk/uRiskCheck.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicles/UdmVehicle.h"
#include "memtable/FieldAccess.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>

// Throws when the period is longer than the configured number of days. A negative setting switches
// the limit off, while zero is a real limit that refuses every period of a minute or more.
void TCSBOOKING::CheckMaximumLength(TDateTime AFrom, TDateTime ATo)
{
    const int maximum = QuorvelConfigManager()->BookingConfigGroup()->GetBookingMaxLengthInDays();
    if (maximum < 0)
        return;
    // Whole minutes, so that float noise in the day fractions never flips the boundary.
    const qint64 minutes = std::llround((ATo.Value() - AFrom.Value()) * 1440.0);
    // With a maximum of 28, exactly 28 days is 40320 minutes, which divides back to 28 and passes;
    // one minute more gives about 28.0007 and throws.
    if (minutes / 60.0 / 24.0 > maximum)
        throw EQVException(
            QStringLiteral(
                "This booking exceeds the maximum allowed length of %1 days. Reduce the length of this booking "
                "before continuing.")
                .arg(maximum));
}

// Takes the vehicle off the later bookings that qryFutureBookings finds for it. The result is true
// on each path, also when nothing was found or the user refused, so it does not tell whether any
// booking was released.
bool TCSBOOKING::DisassociateFutureBookings(const QString& ARegistrationNo, bool AStore)
{
    qryFutureBookings()->Close();
    qryFutureBookings()->ParamByName(QStringLiteral("iRegNo")).Value = ARegistrationNo;
    qryFutureBookings()->Open();
    if (qryFutureBookings()->IsEmpty())
        return true;
    const int mode = QuorvelConfigManager()->SetupTableSettingsGroup()->GetDisassociateBookings();
    // 0 releases, 2 asks first; 1 and any other value release nothing.
    if (mode != 0 && mode != 2)
        return true;
    if (mode == 2
        && MessageDlg(QStringLiteral("Do you wish to disassociate future bookings?"), mtWarning, mbYesNo) != mrYes)
        return true;
    for (qryFutureBookings()->First(); !qryFutureBookings()->Eof(); qryFutureBookings()->Next()) {
        // A lock is stored as -1. Refusing here keeps only this one booking on the vehicle and the
        // loop goes on; rows that are not locked are released without a question of their own.
        if (qryFutureBookings()->FieldByName(QStringLiteral("Lock Allocated Reg No"))->AsInteger() == -1
            && MessageDlg(QStringLiteral(
                              "There is a locked booking on this vehicle, are you sure you wish to disassociate it?"),
                          mtWarning, mbYesNo)
                   != mrYes)
            continue;
        qryFutureBookings()->Edit();
        // The lock goes together with the registration, so no booking is left locked to a vehicle
        // it no longer has.
        qryFutureBookings()->FieldByName(QStringLiteral("Lock Allocated Reg No"))->SetAsInteger(0);
        qryFutureBookings()->FieldByName(QStringLiteral("RegistrationNo"))->Clear();
        qryFutureBookings()->Post();
    }
    // Without AStore the changes stay in the open dataset and are not sent to the data layer.
    if (!AStore)
        return true;
    TResolveArray resolve;
    QuorvelDataLayer()->AddToResolveArray(qryFutureBookings(), resolve);
    QuorvelDataLayer()->ResolveDatasetArray(resolve);
    return true;
}

// ---------------------------------------------------------------- check-out

namespace {

// Null, closed and empty datasets all count as having no row. The tests must stay in this order,
// because each one relies on the one before it.
bool HasRow(TDataSet* ADataSet)
{
    return ADataSet && ADataSet->Active() && !ADataSet->IsEmpty();
}

// Date values count days, with the time as the fraction, so 45000.75 (six in the evening) becomes
// 45000.
double WholeDay(TDateTime AValue)
{
    return std::floor(AValue.Value());
}

// Finds the registered implementation of an interface. Callers here use the result without a null
// test; code that can live without the other side uses Find instead, as the mobile methods do.
template <typename TInterface>
TInterface* Neighbour()
{
    return TUIManagerRegistry::Require<TInterface>();
}

TConfigRepository* DBSettings()
{
    return QuorvelConfigManager()->FindRepository(QuorvelDBSettings());
}

} // namespace

// Joins the day of ADate with a time held as text. Text that does not parse, blank text included,
// counts as 08:00, so a blank time with 45000.9 gives 45000.333. Any time already in ADate is
// dropped.
TDateTime TCSBOOKING::ParseTimeOrDefault(const QString& ATimeText, TDateTime ADate)
{
    TDateTime time;
    // Only the fraction of the parsed value is kept, so a day part in it cannot shift the result
    // to another date.
    const double timeOfDay =
        TryStrToTime(ATimeText.trimmed(), time) ? time.Value() - std::floor(time.Value()) : 8.0 / 24;
    return TDateTime(WholeDay(ADate) + timeOfDay);
}

// Tells whether a licence check is still recent enough. Company clients (type C) are exempt, and a
// negative limit exempts everyone. A closed dataset also counts as current, so callers must open
// it first for the answer to mean anything.
bool TCSBOOKING::GetLicenceCheckCurrent(TDataSet* ADataSet)
{
    if (!ADataSet || !ADataSet->Active())
        return true;
    if (FieldText(ADataSet, "Client Type") == QLatin1String("C") || LicenceCheckWeeks < 0)
        return true;
    TField* checked = ADataSet->FindField(QStringLiteral("LICENCE_CHECKED_DT"));
    // No recorded check is the same as an outdated one: a missing column, a null date or an empty
    // dataset all demand a new check.
    if (!checked || checked->IsNull() || ADataSet->IsEmpty())
        return false;
    // The setting's name says weeks; its value counts days.
    const double days = std::floor(Clock().Value() - checked->AsDateTime().Value());
    // Part days are dropped and the limit itself is already too old. With a limit of 14, a check
    // made 13.9 days ago gives 13 and passes, while one made exactly 14 days ago fails.
    return days < LicenceCheckWeeks;
}

// Decides who may drive when the client does not. A personal client (type P) needs an additional
// driver only if marked as not driving; for other client types a driver is needed unless the
// client is set up to have zero authorised drivers.
void TCSBOOKING::CheckHasDriver()
{
    if (!qryBKClient()->Active())
        throw EQVException(QStringLiteral("Error - qryBKClient not Active"));
    const bool needsDriver = FieldText(qryBKClient(), "Client Type") == QLatin1String("P")
                                 ? BookingFlag(QStringLiteral("Client Not Driver"))
                                 : FieldInt(qryBKClient(), "Zero Authorised Drivers") == 0;
    // The driver list is queried only when a driver is needed, so this method does not guarantee
    // that qryAddDrvList is open afterwards.
    if (needsDriver && ReopenDriverList() == 0)
        throw EQVException(QStringLiteral("Error this booking must have a driver!"));
}

// Closes and reruns the additional driver query for the current booking, so that rows added since
// the last run are seen, and returns their number. The list stays open for the caller to walk
// through.
int TCSBOOKING::ReopenDriverList()
{
    qryAddDrvList()->Close();
    qryAddDrvList()->ParamByName(QStringLiteral("PBKNO")).Value = m_bookingNo;
    qryAddDrvList()->Open();
    return qryAddDrvList()->RecordCount();
}

// Works in two passes over a fresh driver list. First every row must have a client number; only
// then are the drivers that need full details validated one by one, and the first failure stops
// the check-out.
void TCSBOOKING::CheckAllAdditionalDriversAssigned(bool AUseClientInsurance, int AMinimumAge, int AInsuranceCode)
{
    ReopenDriverList();
    for (qryAddDrvList()->First(); !qryAddDrvList()->Eof(); qryAddDrvList()->Next())
        if (FieldText(qryAddDrvList(), "Client No").trimmed().isEmpty())
            throw EQVAddDriverNotAssignedException(
                QStringLiteral("Please assign all Additional Drivers before continuing with Check Out"));
    // The numbers are copied out before any validation starts, so the validating loop does not
    // depend on the cursor of qryAddDrvList staying where it was.
    const QStringList toValidate = [this] {
        QStringList numbers;
        for (qryAddDrvList()->First(); !qryAddDrvList()->Eof(); qryAddDrvList()->Next())
            if (FieldInt(qryAddDrvList(), "FullDetsRequired") != 0)
                numbers << FieldText(qryAddDrvList(), "AddDrv No");
        return numbers;
    }();
    if (toValidate.isEmpty())
        return;
    IBookingClients* clients = Neighbour<IBookingClients>();
    for (const QString& driver : toValidate)
        if (!clients->ValidateAdditionalDriver(GetBookingNo(), driver, GetIsRivalCover(), AMinimumAge,
                                               AUseClientInsurance, AInsuranceCode))
            throw EQVException(QStringLiteral("Failed to validate additional driver"));
}

// The general setting asks for a second identification, and a flag on the client can waive it. The
// client must be loaded, because a closed dataset could not show the waiver.
bool TCSBOOKING::GetSecondIDRequired()
{
    if (!qryBKClient()->Active())
        throw EAssertionFailed(QStringLiteral("qryBKClient is not active"));
    return QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientSecondIdentificationRequired()
           && !FieldFlagSet(qryBKClient(), "ID2 Not Mandatory");
}

// A client that is not loaded counts as not on stop, so open qryBKClient before relying on a false
// answer.
bool TCSBOOKING::GetClientOnStop()
{
    return qryBKClient()->Active() && FieldFlagSet(qryBKClient(), "ClientStatus");
}

// Compares the VAT period of the required check-out day with the one stored on the booking. Only
// bookings with nothing outstanding, a loaded client and no account are considered; all others
// report no change.
bool TCSBOOKING::GetVatPeriodChanged()
{
    if (BookingInt(QStringLiteral("OUTSTANDING_BALANCE")) != 0 || !HasRow(qryBKClient()) || GetIsAccountClient())
        return false;
    const QString period =
        TVatPeriodManager::GetInstance()->GetVatPeriodIDForDate(TDateTime(WholeDay(GetRequiredCODate())));
    return period != BookingText(QStringLiteral("VAT_PERIOD_ID"));
}

// Both 1 and -1 mean this kind of cover. The value 2 does not: AskInsuranceQuestions treats it as
// a case of its own.
bool TCSBOOKING::GetIsRivalCover()
{
    const int kind = BookingInt(QStringLiteral("RIVAL_INSURANCE"));
    return kind == 1 || kind == -1;
}

// Looks at the first vehicle row and leaves the cursor there, so a caller working on another row
// must find its place again.
bool TCSBOOKING::GetIsDelivery()
{
    GotoFirstBookVehicle();
    return FieldFlagSet(qryBookVehicle(), "delivery");
}

bool TCSBOOKING::GetIsDeliveryOrCollection()
{
    GotoFirstBookVehicle();
    return FieldInt(qryBookVehicle(), "Delivery") != 0 || FieldInt(qryBookVehicle(), "Collection") != 0;
}

// An ordinary hire starts at this moment, so the pickup is simply set to the clock. For a
// delivery, or a booking that already has a rental number, the current time need not be the right
// start, so the dates are put to the user instead.
void TCSBOOKING::SetPickupToNowOrAskDates()
{
    if (GetIsDelivery() || GetHasRentalNo()) {
        TBookingUIManager::GetInstance()->ConfirmCheckOutDates(this);
        return;
    }
    SetPickupDateTime(Clock());
}

namespace {

// Splits one moment over a date column and a text time column. It can be used inside an edit the
// caller has begun.
void WriteRowMoment(TDataSet* ARow, const QString& ADateField, const QString& ATimeField, TDateTime AMoment)
{
    const bool wasEditing = ARow->State() == dsEdit || ARow->State() == dsInsert;
    if (!wasEditing)
        ARow->Edit();
    // A moment of 45000.625 is stored as day 45000 and the text 15:00. Seconds are lost, so
    // reading the row back can give a slightly earlier moment than was passed in.
    ARow->FieldByName(ADateField)->SetAsDateTime(TDateTime(std::floor(AMoment.Value())));
    // The time columns hold hours and minutes (five characters).
    ARow->FieldByName(ATimeField)->SetAsString(FormatDateTime(QStringLiteral("hh:nn"), AMoment));
    // Only an edit that was opened here is posted. A caller's own edit stays open, so its other
    // pending changes are not posted early.
    if (!wasEditing)
        ARow->Post();
}

} // namespace

void TCSBOOKING::SetPickupDateTime(TDateTime AMoment)
{
    GotoFirstBookVehicle();
    WriteRowMoment(qryBookVehicle(), QStringLiteral("PUDate"), QStringLiteral("PUTime"), AMoment);
}

void TCSBOOKING::SetReturnDateTime(TDateTime AMoment)
{
    GotoFirstBookVehicle();
    WriteRowMoment(qryBookVehicle(), QStringLiteral("ReturnDate"), QStringLiteral("ReturnTime"), AMoment);
}

// Stores the cache's estimate for the booked group and period on the current vehicle row. Without
// a cache the old figure is left as it is. It depends on both dates, so it needs to be called
// again when either one changes.
void TCSBOOKING::CalcExpectedMileage()
{
    TGlobalCC* cache = GlobalCC();
    if (!cache)
        return;
    const int mileage = cache->GetEstimatedMileage(GetRequiredGroup(), GetPickupDateTime(), GetReturnDateTime());
    EditDataset(qryBookVehicle());
    qryBookVehicle()->FieldByName(QStringLiteral("Expected Mileage"))->SetAsInteger(mileage);
    qryBookVehicle()->Post();
}

// Gives a newly locked booking a reason if it has none. A reason already entered is kept, and
// unlocking does not clear it. The row is left in edit state, so the caller has to post or save
// it.
void TCSBOOKING::SetLockReasonDefault(bool ALock)
{
    if (!ALock || !FieldText(qryBookVehicle(), "BOOKING_LOCK_REASON_ID").trimmed().isEmpty())
        return;
    EditDataset(qryBookVehicle());
    qryBookVehicle()->FieldByName(QStringLiteral("BOOKING_LOCK_REASON_ID"))->SetAsString(QStringLiteral("GENERAL"));
}

// Brings the vehicle row in line with the booking. CheckOutChain reads the row's copy to decide on
// locking the registration, and SetOnHire passes it on to CheckOutVehicle.
void TCSBOOKING::CopyVORToBookVehicle()
{
    GotoFirstBookVehicle();
    EditDataset(qryBookVehicle());
    qryBookVehicle()->FieldByName(QStringLiteral("VOR"))->SetAsInteger(BookingInt(QStringLiteral("VOR")));
    qryBookVehicle()->Post();
}

// Runs the search for other bookings of the vehicle in the given period. The booking's own number
// is passed as well, and the result stays open for CheckConflictingBookings and the screen it
// shows.
void TCSBOOKING::OpenConflictingBookings(const QString& ARegistrationNo, TDateTime AReturn, TDateTime APickup)
{
    qConflictingBookings()->Close();
    qConflictingBookings()->ParamByName(QStringLiteral("ipickup_dt")).Value = QVariant::fromValue(APickup);
    qConflictingBookings()->ParamByName(QStringLiteral("ireturn_dt")).Value = QVariant::fromValue(AReturn);
    qConflictingBookings()->ParamByName(QStringLiteral("i_booking_no")).Value = GetBookingNo();
    qConflictingBookings()->ParamByName(QStringLiteral("i_reg_no")).Value = ARegistrationNo;
    qConflictingBookings()->Open();
}

void TCSBOOKING::CheckConflictingBookings(TDateTime AFrom, TDateTime ATo)
{
    // OpenConflictingBookings takes the return before the pickup, so the end of the period goes
    // first here. Both are plain date values, and the compiler would not notice a swap.
    OpenConflictingBookings(GetRowRegistrationNo().trimmed(), ATo, AFrom);
    if (qConflictingBookings()->IsEmpty())
        return;
    // Conflicts do not forbid the check-out by themselves: the user sees them and may go on. Only
    // a false answer from the screen stops it.
    if (!Neighbour<IBookingScreens>()->ShowConflictingBookings(this))
        throw EQVException(QStringLiteral("Aborted due to conflicting bookings!"));
}

// A booking may leave from its own pickup site, or from a site that manages that one if the
// settings allow it. Without the cache this site is unknown and managed sites cannot be looked up,
// so a booking with a pickup site filled in is refused.
void TCSBOOKING::CheckPickupSiteIsHere()
{
    GotoFirstBookVehicle();
    const QString site = GetPUSite().trimmed();
    TGlobalCC* cache = GlobalCC();
    const QString here = cache ? cache->GetThisSiteID().trimmed() : QString();
    bool allowed = site == here;
    if (!allowed && cache) {
        cache->OpenManagedSites(here);
        TMWClientQuery* managed = cache->qManageSites;
        bool isManaged = false;
        if (managed && managed->Active())
            for (managed->First(); !managed->Eof() && !isManaged; managed->Next())
                isManaged = managed->FieldByName(QStringLiteral("MANAGED_SITE_ID"))->AsString().trimmed() == site;
        TQuorvelSitesConfigGroup* sites = QuorvelConfigManager()->QuorvelSitesConfigGroup();
        if (isManaged) {
            // The two settings are not added together. When the one for virtual sites is on, only
            // virtual managed sites pass, and the general setting for managed sites is not looked
            // at.
            if (sites->GetSitesAllowVirtualManagedSitesBookingsToBeCheckedOut())
                allowed = cache->IsVirtualSite(site);
            else
                allowed = sites->GetSitesAllowManagedSitesBookingsToBeCheckedOut();
        }
    }
    if (!allowed)
        throw EQVException(QStringLiteral("This Booking is due Start at \"") + site
                           + QStringLiteral("\", it cannot be checked out from here !"));
}

// Checks that the client's own policy covers the charged period. AMinimumLengthOfCOI sets the
// strictness: 0 skips the check, -1 demands full cover, and another value accepts a policy that
// still has at least that many days to run.
void TCSBOOKING::CheckClientInsuranceCover(int AMinimumLengthOfCOI, TDateTime AChargeFrom, TDateTime AChargeTo)
{
    if (AMinimumLengthOfCOI == 0)
        return;
    // An insurance record already open for this booking is used as it stands, with any edits in
    // it; the query is rerun only if it is closed or holds another booking.
    if (!qryBKInsurance()->Active() || qryBKInsurance()->Fields()[0]->AsString() != GetBookingNo()) {
        qryBKInsurance()->Close();
        qryBKInsurance()->Params()[0].Value = GetBookingNo();
        qryBKInsurance()->Open();
    }
    if (qryBKInsurance()->IsEmpty())
        throw EQVException(
            QStringLiteral("No Booking Insurance Record. Please Recreate the Booking Insurance details now."));
    // A null date becomes day zero, far in the past. A missing end date therefore counts as an
    // expired policy, and a missing start date as cover that has long begun. Blank times become
    // 08:00.
    const auto moment = [this](const char* ADate, const char* ATime) {
        TField* date = qryBKInsurance()->FieldByName(QString::fromLatin1(ADate));
        return ParseTimeOrDefault(FieldText(qryBKInsurance(), ATime),
                                  date->IsNull() ? TDateTime(0) : date->AsDateTime());
    };
    // Once a cover note number is filled in, both ends of the period come from the cover note.
    // Policy dates and cover note dates are never mixed.
    const bool coverNote = !FieldText(qryBKInsurance(), "CoverNoteNo").trimmed().isEmpty();
    const TDateTime start =
        coverNote ? moment("CoverNoteStartingDate", "CoverNoteStartingTime") : moment("Starting Date", "Starting Time");
    const TDateTime end =
        coverNote ? moment("CoverNoteEndingDate", "CoverNoteEndingTime") : moment("Ending Date", "Ending Time");
    const TDateTime now = Clock();
    // This comes before the leniency below, so a policy that has already ended is refused whatever
    // the minimum is.
    if (now.Value() > end.Value())
        throw EQVHireNotCoveredException(QStringLiteral("The Client's Insurance Policy has already expired"));
    if (AChargeFrom.Value() < start.Value() || AChargeTo.Value() > end.Value()) {
        // Only whole days count. With 10.5 days left, a minimum of 10 lets the hire through
        // although its period is not fully covered, and a minimum of 11 refuses it.
        const double daysLeft = std::floor(end.Value() - now.Value());
        if (!(AMinimumLengthOfCOI != -1 && daysLeft >= AMinimumLengthOfCOI))
            throw EQVHireNotCoveredException(
                QStringLiteral("This hire is not covered by the Client's Insurance policy."));
    }
}

// Returns whether the risk system found a match. With AAbortOnMatch the match is also shown, and
// the user can stop the process there, which arrives at the caller as EProcessAbortedException.
bool TCSBOOKING::DriverRiskCheck(bool AAbortOnMatch, int AContext)
{
    Q_UNUSED(AContext);
    if (!RiskSystemAvailable)
        return false;
    bool matched = false;
    try {
        matched = GetRiskCheck()->Check();
    } catch (const std::exception&) {
        // The flag is cleared before the question is asked. Later calls then return false at once,
        // without trying the system or asking again, for as long as the flag stays cleared.
        RiskSystemAvailable = false;
        if (MessageDlg(QStringLiteral("Risk System is not available, do you wish to continue?"), mtConfirmation,
                       mbYesNo)
            == mrYes)
            return false;
        throw EProcessAbortedException(QStringLiteral("Aborted after Risk Check"));
    }
    if (matched && AAbortOnMatch) {
        bool shown = false, abort = false;
        m_riskCheck->ShowRiskCheck(true, shown, abort);
        if (abort)
            throw EProcessAbortedException(QStringLiteral("Aborted after Risk Check"));
    }
    return matched;
}

// Shows the insurance questions unless they are all answered already; AForce shows them in any
// case. A client who does not drive is never asked. Leaving the screen without finishing throws,
// which ends the check-out.
void TCSBOOKING::AskInsuranceQuestions(TDataSet* ADataSet, const QString& AName2, bool AForce, bool AClientNotDriver,
                                       const QString& AName)
{
    if (AClientNotDriver)
        return;
    IBookingInsuranceQuestions* questions = Neighbour<IBookingInsuranceQuestions>();
    const bool vis = GetRivalInsurance() == 2;
    if (!AForce && questions->AllQuestionsAnswered(ADataSet, vis, GetTrimmedClientNo(), GetBookingNo()))
        return;
    if (!questions->ShowQuestions(ADataSet, vis, GetTrimmedClientNo(), GetBookingNo(), AName2 + u' ' + AName))
        throw EQVException(QStringLiteral("User cancelled out from Insurance Questions!"));
}

// Has the cover validated for the first vehicle row. The reference goes in with its stored value
// and may come back changed, so it is written to the row and saved straight away, before the
// remaining checks can stop the process.
void TCSBOOKING::ValidateRivalInsurance()
{
    if (!GetIsRivalCover())
        return;
    GotoFirstBookVehicle();
    QString message;
    QString reference = FieldText(qryBookVehicle(), "rival_ref");
    if (!TBookingUIManager::GetInstance()->ValidateRivalInsurance(
            GetBookingNo(), GetRowRegistrationNo().trimmed(), GetTrimmedClientNo(), true,
            BookingFlag(QStringLiteral("Client Not Driver")), message, reference))
        throw EQVException(message);
    EditDataset(qryBookVehicle());
    qryBookVehicle()->FieldByName(QStringLiteral("rival_ref"))->SetAsString(reference);
    qryBookVehicle()->Post();
    SaveBooking();
}

// Chooses the insurance check by the configured type: 1 validates the rival cover, 2 goes to the
// VIS interface, and other types check nothing. Bookings without an insurance kind are passed
// over.
void TCSBOOKING::CheckVISInsurance(int AContext)
{
    if (!GetHasInsuranceKind())
        return;
    const int type = QuorvelConfigManager()->VISSettingsConfigGroup()->GetVISType();
    if (type == 1) {
        ValidateRivalInsurance();
        return;
    }
    if (type != 2)
        return;
    const TDateTime pickup = GetPickupDateTime(), chargeFrom = GetChargeFromDateTime();
    const TDateTime back = GetReturnDateTime(), chargeTo = GetChargeToDateTime();
    // The cover has to span both the hire and the charged period, so the widest range is used.
    // Pickup on day 10 and charging from day 9 gives a start on day 9; return on day 15 and
    // charging to day 16 gives an end on day 16.
    const TDateTime from(std::min(pickup.Value(), chargeFrom.Value())), to(std::max(back.Value(), chargeTo.Value()));
    GotoFirstBookVehicle();
    IBookingVIS* vis = Neighbour<IBookingVIS>();
    // CheckOutChain passes 5 for a check-out. 6 stands for an extension, and any other value is
    // handled as a plain booking.
    if (AContext == 5)
        vis->CheckCheckOutInsurance(this, from, to, GetRowRegistrationNo().trimmed());
    else if (AContext == 6)
        vis->CheckExtensionInsurance(this, from, to, GetRowRegistrationNo().trimmed());
    else
        vis->CheckBookingInsurance(this, from, to, GetRowRegistrationNo().trimmed());
}

// Gathers the client and all additional drivers whose check is out of date and reports them in one
// message, so the user can deal with them together and does not meet them one at a time.
void TCSBOOKING::CheckLicenceChecks()
{
    QStringList lines;
    if (!GetLicenceCheckCurrent(qryBKClient()))
        lines << QStringLiteral("You must perfom a licence check on ") + GetClientName();
    ReopenDriverList();
    for (qryAddDrvList()->First(); !qryAddDrvList()->Eof(); qryAddDrvList()->Next())
        if (!GetLicenceCheckCurrent(qryAddDrvList()))
            lines << QStringLiteral("You must perfom a licence check on ") + FieldText(qryAddDrvList(), "Name2") + u' '
                         + FieldText(qryAddDrvList(), "Name");
    if (!lines.isEmpty())
        throw EQVException(lines.join(QStringLiteral("\r\n")));
}

void TCSBOOKING::TakePaymentBeforeCheckOut(bool& AStop)
{
    TPaymentSettingsConfigGroup* payments = QuorvelConfigManager()->PaymentSettingsConfigGroup();
    if (!GetCashHire() || !payments->GetPaymentEnsurePaymentIsTakenBeforeCheckout())
        return;
    // The balance is read again on each round, so a part payment brings the message back. The loop
    // ends only when the balance is exactly zero or the user cancels, and cancelling throws.
    while (GetOutstandingBalance() != Currency()) {
        if (MessageDlg(QStringLiteral("You must take full payment for this booking before it is checked out."),
                       mtInformation, {mbOK, mbCancel})
            != mrOk)
            throw EQVException(QStringLiteral("Cannot continue with Check Out until Payment is taken"));
        DisplayPayments();
        // The portal takes the payment; the booking comes back when it is paid.
        if (payments->GetPaymentUseWEXPayments()) {
            // AStop makes CheckOutChain return without an error. The check-out is not finished at
            // that point and has to be started again after the payment.
            AStop = true;
            return;
        }
        OpenPayments(true);
    }
}

// Has two ways of saying no: false when the user chooses not to go on, and an exception when the
// user wants to but lacks the right. CheckOutChain ends quietly on the first.
bool TCSBOOKING::CheckOnStopAllowed()
{
    if (!GetClientOnStop())
        return true;
    if (MessageDlg(QStringLiteral("This client is currently On Stop, do you wish to continue?"), mtWarning, mbYesNo)
        != mrYes)
        return false;
    // The right is looked up under the name of the On Stop button on the matching client form, so
    // these texts must stay equal to the names the rights are stored under.
    const QString item = FieldText(qryBKClient(), "Client Type") == QLatin1String("C")
                             ? QStringLiteral("frmCompanyClient.btnOnStop")
                             : QStringLiteral("frmClientPersonal.btnOnStop");
    if (!HasOnStopOverrideRight(item))
        throw EQVException(QStringLiteral(
            "You have either entered an incorrect password or you do not have sufficient access to override ONSTOP!"));
    return true;
}

// Entry point of the check-out. A booking already ON HIRE is left alone, so a second call does no
// harm. One that is being checked out gets the validation screen first, and continues with the
// full chain unless that screen has handled it.
void TCSBOOKING::CheckOutBooking()
{
    if (!qryBKClient()->Active())
        throw EAssertionFailed(QStringLiteral("qryBKClient is not active"));
    if (GetStatus() == QLatin1String("ON HIRE"))
        return;
    if (GetStatusIsCheckingOut()
        && Neighbour<IBookingScreens>()->ShowCheckOutValidation(this) == IBookingScreens::CheckOutValidationHandled)
        return;
    CheckOutChain();
}

// Runs the whole check-out in one pass. A normal return does not prove that the hire began:
// refused split charges, a payment through the portal and a refused On Stop question also return
// normally. Callers that need to know must look at the booking's status.
void TCSBOOKING::CheckOutChain()
{
    TQuorvelConfigManager* config = QuorvelConfigManager();
    TBookingConfigGroup* booking = config->BookingConfigGroup();
    GotoFirstBookVehicle();
    if (GetIsRecalcPending())
        throw EQVException(QStringLiteral("The Quote must be recalculated before the Booking can be proceed"));
    if (GetTrimmedClientNo().isEmpty())
        throw EQVException(QStringLiteral("This booking cannot proceed without valid client."));
    TField* pickupDate = qryBookVehicle()->FieldByName(QStringLiteral("PUDate"));
    // Whole days are compared, so a booking due at 18:00 today can go out at 09:00, but one due
    // just after midnight tomorrow cannot.
    if (WholeDay(Clock()) < WholeDay(pickupDate->AsDateTime()))
        throw EQVException(QStringLiteral("This booking cannot be Checked Out until : ") + pickupDate->AsString());
    const QString reg = GetRowRegistrationNo().trimmed();
    if (reg.isEmpty())
        throw EQVException(QStringLiteral("A vehicle must be allocated to this Booking before Checking Out"));
    TGlobalCC* cache = GlobalCC();
    // Without the cache, or with its site table closed, no site counts as live and the check-out
    // stops at the pickup site.
    const auto siteIsLive = [cache](const QString& ASite) {
        TkbmMemTable* sites = cache ? cache->mtSiteNonArchived : nullptr;
        return sites && sites->Active() && sites->Locate(QStringLiteral("Site ID"), ASite.trimmed());
    };
    if (!siteIsLive(GetPUSite()))
        throw EQVArchivedSite(QStringLiteral("The Pickup Site has been archived - cannot checkout the booking"));
    if (!siteIsLive(FieldText(qryBookVehicle(), "ReturnSite")))
        throw EQVArchivedSite(QStringLiteral("The Return Site has been archived - cannot checkout the booking"));
    CheckMaximumLength(GetChargeFromDateTime(), GetChargeToDateTime());
    CheckClientAndDriverTags(QStringLiteral("Aborting Checkout, GDPR checks failed"), 1);
    if (config->ClientDetailsSettingsConfigGroup()->GetClientDetailsLicenceCheckEnforce())
        CheckLicenceChecks();
    if (!IsValidVehicle(reg))
        throw EQVException(QStringLiteral("Registration No is not a valid vehicle"));
    CheckClientDefaultInsurance();
    if (GetVatPeriodChanged()) {
        EditDataset(qryBooking());
        if (MessageDlg(
                QStringLiteral(
                    "The VAT rate has changed for the booking period since this paid up booking was created. Would you "
                    "like to recalculate the booking using the new VAT rate?"),
                mtConfirmation, mbYesNo)
            == mrYes) {
            // Yes removes the pinned VAT period before the quote is recalculated, so the old
            // period is not forced on the new figures. No does the opposite and pins the stored
            // period, so that the paid price is kept.
            qryBooking()->FieldByName(QStringLiteral("FORCE_VAT_PERIOD_ID"))->Clear();
            RecalcQuote(true, false, false, TDateTime(0));
        } else {
            qryBooking()
                ->FieldByName(QStringLiteral("FORCE_VAT_PERIOD_ID"))
                ->SetAsString(BookingText(QStringLiteral("VAT_PERIOD_ID")));
        }
        PostIfEditing(qryBooking());
    }
    if (GetSplitBillBooking()) {
        if (!GetHasSplitThirdParty())
            throw EQVException(QStringLiteral(
                "This Booking has been configured for Split Billing. A 3rd Party must be assigned before Check Out."));
        if (TBookingUIManager::GetInstance()->ConfirmSplitBillChargesSetup() != mrYes)
            return;
    }
    bool stop = false;
    TakePaymentBeforeCheckOut(stop);
    if (stop)
        return;
    CheckCreditLimit(true, false, TDateTime(0));
    // With the combined setting on, this check is left out here and made further down, when the
    // vehicle has been validated and the pickup time is final.
    if (!booking->GetBookingCombinedCheckOutValidation()) {
        const TDateTime pickup = GetPickupDateTime(), back = GetReturnDateTime();
        CheckConflictingBookings(pickup, back);
    }
    TQuorvelNetworkConfigGroup* network = config->QuorvelNetworkConfigGroup();
    if (NetworkDriverRiskEnabled && network->GetQuorvelNetworkDriverRiskCheckOnCheckOut())
        DriverRiskCheck(true, 1);
    GotoFirstBookVehicle();
    EditDataset(qryBookVehicle());
    // Future bookings are touched only when the vehicle is to come back to a different site from
    // the one it leaves.
    if (GetPUSite().trimmed() != FieldText(qryBookVehicle(), "ReturnSite").trimmed())
        DisassociateFutureBookings(reg);
    if (GetTariffSystem() == 2)
        CheckPortalDriverCount();
    SetPickupToNowOrAskDates();
    // This has to follow the step above, which may have moved the pickup. A return planned for
    // 10:00 today fails here when the vehicle is checked out at 11:00.
    if (GetPickupDateTime().Value() > GetReturnDateTime().Value())
        throw EQVException(QStringLiteral("Return Date/Time cannot be before the Pickup Date/Time"));
    // From here on the pickup moment and the other edits are saved, so they remain on the booking
    // even if one of the checks below stops the check-out.
    SaveBooking();
    CheckHasDriver();
    if (!CheckOnStopAllowed())
        return;
    // A booking that already has a rental number is not held to its pickup site again.
    if (!GetHasRentalNo())
        CheckPickupSiteIsHere();
    const bool ownInsurance = BookingInt(QStringLiteral("Use_Client_INS")) != 0;
    if (ownInsurance)
        CheckClientInsuranceCover(
            booking->GetMinimumLengthOfCOI(),
            ParseTimeOrDefault(BookingText(QStringLiteral("Required CO Time")), GetRequiredCODate()),
            ParseTimeOrDefault(BookingText(QStringLiteral("Required CI Time")), GetRequiredCIDate()));
    // The same code goes to the check of the hirer and to that of the additional drivers, so both
    // are judged by the same insurance.
    const int insuranceCode = GetIsRivalCover() ? 3 : 2;

    GotoFirstBookVehicle();
    // The steps below read the group and other details through m_vehicle, so it has to hold this
    // registration before any of them runs.
    ReloadVehicle(reg);
    m_vehicle->ValidateVehicleForCheckOut(reg, GetBookingNo(), GetPUSite());
    if (booking->GetBookingCombinedCheckOutValidation())
        TBookingUIManager::GetInstance()->CheckConflictingBookings(GetBookingNo(), reg, GetPickupDateTime(),
                                                                   GetReturnDateTime(), m_vehicle, false);
    // A rate of zero means none has been set yet. A rate already on the booking is kept, so
    // checking out again does not change the agreed price.
    if (qryBooking()->FieldByName(QStringLiteral("Fuel_Rate_Per_Litre"))->AsFloat() == 0)
        SetFuelPriceForVehicle(reg);
    const QString group = FieldText(m_vehicle->qVehicleDets(), "Group");
    if (cache) {
        TkbmMemTable* groups = cache->mtGroup;
        // The group questions are looked up by the group's key. If the table is closed, lacks the
        // key column or does not list the group, the group name itself is used.
        const QString key = groups && groups->Active() && groups->FindField(QStringLiteral("GROUP_PKEY"))
                                    && groups->Locate(QStringLiteral("Group"), group.trimmed())
                                ? groups->FieldByName(QStringLiteral("GROUP_PKEY"))->AsString()
                                : group;
        try {
            cache->CheckGroupQuestions(key);
        } catch (const Exception&) {
            throw EQVException(QStringLiteral("Unable to Check Out Booking due to answering No to a Group Question!"));
        }
    }
    const int minimumAge = GetMinimumAge(group, ownInsurance);
    EditDataset(qryBooking());
    CheckOperatorLicence(true);
    const QString clientType = FieldText(qryBKClient(), "Client Type");
    const bool clientNotDriver = BookingFlag(QStringLiteral("Client Not Driver"));
    IBookingClients* clients = Neighbour<IBookingClients>();
    bool changed = false;
    clients->ValidateHirerForCheckOut(GetBookingNo(), GetTrimmedClientNo(), changed, GetIsRivalCover(), clientType,
                                      insuranceCode, minimumAge, clientNotDriver, ownInsurance);
    // The validation may have altered the client, so the client is loaded again before the account
    // flag and the names below are read from it.
    if (changed)
        LoadBookingClient(GetTrimmedClientNo());
    EditDataset(qryBooking());
    // Flags in these integer columns are stored as -1 for true and 0 for false.
    qryBooking()->FieldByName(QStringLiteral("Cust is an Account"))->SetAsInteger(GetIsAccountClient() ? -1 : 0);
    const QVariant source = clients->GetClientSourceID(GetTrimmedClientNo());
    // A client without a source leaves the booking's own source untouched.
    if (!source.isNull() && source.isValid())
        qryBooking()->FieldByName(QStringLiteral("Source Abrev"))->SetAsString(source.toString());
    GotoFirstBookVehicle();
    // Such a booking is locked to its vehicle, which makes DisassociateFutureBookings ask before
    // it takes the vehicle away.
    if (FieldFlagSet(qryBookVehicle(), "VOR")) {
        EditDataset(qryBookVehicle());
        qryBookVehicle()->FieldByName(QStringLiteral("Lock Allocated Reg No"))->SetAsInteger(-1);
    }
    CheckVISInsurance(5);
    if (!ownInsurance && clientType != QLatin1String("C")
        && DBSettings()->ReadBool(QStringLiteral("ASK_CLIENT_INSURANCE_QUESTIONS"), nullptr, true))
        AskInsuranceQuestions(qryBooking(), FieldText(qryBKClient(), "Name2"), false, clientNotDriver,
                              FieldText(qryBKClient(), "Name"));
    if (!qryAddDrvList()->Active())
        ReopenDriverList();
    // An open list is not proof enough: it could still hold the drivers of another booking, and
    // the tests below would then pass or fail on the wrong people.
    if (qryAddDrvList()->ParamByName(QStringLiteral("PBKNO")).Value.toString() != m_bookingNo)
        throw EAssertionFailed(QStringLiteral("qryAddDrvList is open for another booking"));
    if (qryAddDrvList()->IsEmpty() && FieldInt(qryBKClient(), "Zero Authorised Drivers") == 0
        && clientType == QLatin1String("C"))
        throw EQVException(
            QStringLiteral("This Company must have at least one Authorised Driver in order to Check Out a vehicle."));
    CheckAllAdditionalDriversAssigned(ownInsurance, minimumAge, insuranceCode);

    bool printAgreement = false;
    switch (Neighbour<IBookingScreens>()->ShowCheckOut(this, printAgreement)) {
    case IBookingScreens::CheckOutPrintAndOnHire:
        // The order matters: SetOnHire generates the rental number, so the agreement can only be
        // printed complete after it.
        SetOnHire();
        // The hire has begun: a print that fails leaves it ON HIRE, to be printed again.
        try {
            PrintRentalAgreement();
        } catch (const std::exception& e) {
            // The library's own exceptions carry their text in Message(); for any other exception
            // the text comes from what().
            const auto* known = dynamic_cast<const Exception*>(&e);
            throw EAgreementNotPrinted(
                QStringLiteral("The booking is ON HIRE, but its rental agreement was not printed: %1\r\n"
                               "Print the agreement again from the booking.")
                    .arg(known ? known->Message() : QString::fromUtf8(e.what())));
        }
        break;
    case IBookingScreens::CheckOutMobileJob:
        MessageDlg(QStringLiteral("Quorvel Mobile will perform the Handover and put the booking ON HIRE."), mtWarning,
                   {mbOK});
        // The booking is only saved here and SetOnHire is not called, because the handover on the
        // mobile side starts the hire. The agreement is printed only if the screen asked for it.
        SaveBooking();
        if (printAgreement)
            PrintRentalAgreement();
        break;
    case IBookingScreens::CheckOutDeliver:
        PrintRentalAgreement();
        SaveBooking();
        break;
    // Every other answer from the screen, cancelling included, leaves as an exception, so callers
    // do not mistake it for a finished check-out.
    default: throw EQVException(QStringLiteral("Operator canceled out of Check Out"));
    }
}

// ---------------------------------------------------------------- status steps

void TCSBOOKING::SetOnHire()
{
    // Starts the hire. The vehicle is prepared and checked out, the rental number is generated,
    // the booking is saved, and the status changes last, so an exception in any earlier step keeps
    // the booking from being marked ON HIRE.
    TQuorvelConfigManager* config = QuorvelConfigManager();
    GotoFirstBookVehicle();
    EditDataset(qryBookVehicle());
    EditDataset(qryBooking());
    const QString reg = GetRowRegistrationNo().trimmed();
    ReloadVehicle(reg);
    // Whether this is a delivery is judged by the comment and address texts, and one filled field
    // is enough. The delivery flag that GetIsDelivery reads plays no part here.
    const bool delivery = !FieldText(qryBookVehicle(), "Delivery Comments").trimmed().isEmpty()
                          || !FieldText(qryBookVehicle(), "DELIVERY_ADDRESS_LINE_1").trimmed().isEmpty()
                          || !FieldText(qryBookVehicle(), "DELIVERY_ADDRESS_POSTCODE").trimmed().isEmpty();
    const auto dateOf = [this](const char* AField) {
        return TDateTime(WholeDay(qryBookVehicle()->FieldByName(QString::fromLatin1(AField))->AsDateTime()));
    };
    const bool preRentalCheck = config->BookingConfigGroup()->GetBookingDoPreRentalVehicleCheck();
    m_vehicle->PrepareVehicleForCheckOut(reg, GetPUSite(), false, GetBookingNo(), FieldText(qryBookVehicle(), "BKVeh"),
                                         dateOf("ReturnDate"), dateOf("PUDate"), delivery, preRentalCheck,
                                         preRentalCheck);
    TMWClientQuery* vehicle = m_vehicle->qVehicleDets();
    const TFields& fields = qryBookVehicle()->Fields();
    // Copies the vehicle's values into the row's PR columns of the same name, all but
    // PR_INSPECTION_ID. Columns the vehicle query does not have keep their value. A new column
    // whose name starts with PR joins this copy by itself.
    for (int i = 0; i < fields.Count(); ++i) {
        TField* field = fields[i];
        const QString name = field->FieldName();
        if (!name.startsWith(QLatin1String("PR")) || name == QLatin1String("PR_INSPECTION_ID"))
            continue;
        if (TField* source = vehicle->FindField(name))
            field->SetAsVariant(source->AsVariant());
    }
    qryBookVehicle()->Post();
    const bool rivalFleet = GetHasInsuranceKind() && config->VISSettingsConfigGroup()->GetVISType() == 1;
    m_vehicle->CheckOutVehicle(reg, rivalFleet, false, FieldInt(qryBookVehicle(), "VOR"),
                               FieldInt(qryBookVehicle(), "Possible Extension"),
                               FieldText(qryBookVehicle(), "ReturnSite"));
    GenerateRentalNo(false, false);
    // The number is checked before the save and the status change, so this path never puts a
    // booking ON HIRE without one.
    if (BookingText(QStringLiteral("Rental No")).trimmed().isEmpty())
        throw EQVException(QStringLiteral("Rental No is empty! Please exit booking and recheck out"));
    TLogger* log = TQuorvelLogger::GetLogger();
    if (GetIsScheduledForInterimBilling()) {
        StartBillingSchedule();
        log->Info(QStringLiteral("CreateBillingSchedule"));
    }
    SaveBooking();
    log->Info(QStringLiteral("BeforeOnHire"));
    // The cursor is set again after the save, because the status update takes the vehicle key and
    // the registration from the current row.
    GotoFirstBookVehicle();
    TBookingStatusUpdater::SetStatusOnHire(this, GetBookingNo(), FieldText(qryBookVehicle(), "BKVeh"),
                                           GetRowRegistrationNo());
}

void TCSBOOKING::SetCheckingOutForMobileJob(bool AWantMobileRA)
{
    // The wish for a mobile agreement travels in the field for the requested ACRISS code. Passing
    // false does not remove a mark set earlier.
    if (AWantMobileRA) {
        EditDataset(qryBooking());
        qryBooking()->FieldByName(QStringLiteral("ACRISS_CODE_REQUESTED"))->SetAsString(QStringLiteral("MOBILE_RA"));
    }
    SaveBooking();
    GotoFirstBookVehicle();
    TBookingStatusUpdater::SetStatusCheckingOut(this, GetBookingNo(), FieldText(qryBookVehicle(), "BKVeh"),
                                                GetRowRegistrationNo());
}

void TCSBOOKING::SetCheckingOutForDelivery()
{
    // The mark is set before the save, so it is stored by the time the status changes.
    EditDataset(qryBooking());
    qryBooking()->FieldByName(QStringLiteral("CResAssignStatus"))->SetAsString(QStringLiteral("H"));
    SaveBooking();
    GotoFirstBookVehicle();
    TBookingStatusUpdater::SetStatusCheckingOut(this, GetBookingNo(), FieldText(qryBookVehicle(), "BKVeh"),
                                                GetRowRegistrationNo());
}

void TCSBOOKING::RevertToBooking()
{
    // Pending edits are saved first, and the status update then works with the keys of the saved
    // vehicle row.
    SaveBooking();
    GotoFirstBookVehicle();
    TBookingStatusUpdater::SetStatusBookingVehicleAvailable(this, GetBookingNo(), FieldText(qryBookVehicle(), "BKVeh"),
                                                            GetRowRegistrationNo());
}

void TCSBOOKING::RevertOnHireToBooking()
{
    // Undoes a hire only if it has really begun; in any other status the call does nothing and
    // reports nothing.
    if (GetStatus() == QLatin1String("ON HIRE"))
        RevertToBooking();
}

// ---------------------------------------------------------------- the mobile service's status

void TCSBOOKING::StartMobileStatusCheck(const TMobileStatusCallbacks& ACallbacks)
{
    // The callbacks are stored before anything else because both handlers read them from the
    // member, even when the check fails at once. A later call replaces them, also for a check that
    // is still running.
    m_mobileCallbacks = ACallbacks;
    // Find is used because the mobile part is optional. If it is absent, the service counts as
    // unavailable, and OnError and OnFinish run without OnStart before them.
    IBookingMobileJobs* mobile = TUIManagerRegistry::Find<IBookingMobileJobs>();
    if (!mobile) {
        OnMobileStatusError();
        return;
    }
    // The request answers on a worker thread; the flag changes on the module's own.
    QPointer<TCSBOOKING> self(this);
    // Queues the handler on the application object's thread. The application is the target because
    // the module may be gone by the time the answer arrives; self is tested only when the queued
    // call runs, and the answer is dropped if the module no longer exists.
    const auto onMain = [self](void (TCSBOOKING::*AHandler)()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, AHandler] {
                if (self)
                    (self.data()->*AHandler)();
            },
            Qt::QueuedConnection);
    };
    if (m_mobileCallbacks.OnStart)
        m_mobileCallbacks.OnStart();
    try {
        TSystemStatus::GetInstance()->StartCheck(
            QStringLiteral("TQuorvelMobileHTTPServiceCall"), mobile->GetStatusURL(),
            [onMain](const std::shared_ptr<THTTPResponse>&) { onMain(&TCSBOOKING::OnMobileStatusReply); },
            [onMain](const std::shared_ptr<THTTPServiceCallError>&) { onMain(&TCSBOOKING::OnMobileStatusError); },
            true);
    } catch (const ESystemStatusQueryInProgress&) {
        // A check another window started is still running; the flag stays as it is.
        if (m_mobileCallbacks.OnFinish)
            m_mobileCallbacks.OnFinish();
    } catch (const std::exception& e) {
        // An address that is not set, for one, is worth the log: the flag alone says only "not available".
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("The mobile service's status check could not start: ")
                                           + ExceptionMessage(e));
        OnMobileStatusError();
    }
}

void TCSBOOKING::OnMobileStatusReply()
{
    // Any reply counts as available, since its content is not passed on to this method. The flag
    // is set before the callbacks run, so they already see the new state.
    m_mobileAvailable = true;
    if (m_mobileCallbacks.OnReply)
        m_mobileCallbacks.OnReply();
    if (m_mobileCallbacks.OnFinish)
        m_mobileCallbacks.OnFinish();
}

void TCSBOOKING::OnMobileStatusError()
{
    // Serves a failed request, a check that could not start and a missing mobile part alike. As
    // with a reply, the flag changes first and OnFinish comes last, so a waiting display can be
    // closed there in both cases.
    m_mobileAvailable = false;
    if (m_mobileCallbacks.OnError)
        m_mobileCallbacks.OnError();
    if (m_mobileCallbacks.OnFinish)
        m_mobileCallbacks.OnFinish();
}

bool TCSBOOKING::GetIsMobileAvailable()
{
    // Uses the outcome of the last status check and sends no request itself, so it is cheap to
    // call but only as fresh as that check. The service must have answered and the site must be
    // enabled for mobile work.
    if (!m_mobileAvailable)
        return false;
    IBookingMobileJobs* mobile = TUIManagerRegistry::Find<IBookingMobileJobs>();
    return mobile && mobile->IsSiteMobileEnabled(QString());
}

void TCSBOOKING::ShowMobileUnavailable()
{
    MessageDlg(QStringLiteral("Quorvel Mobile is NOT currently available. You must use a manual process"), mtError,
               {mbOK});
}

bool TCSBOOKING::IsValidVehicle(const QString& ARegistrationNo)
{
    // A query that fails gives the same answer as a registration that is not found, so callers get
    // a plain false and need no handler of their own.
    try {
        qryValidReg()->Close();
        qryValidReg()->ParamByName(QStringLiteral("PREGNO")).Value = ARegistrationNo.trimmed();
        qryValidReg()->Open();
        return !qryValidReg()->IsEmpty();
    } catch (const std::exception&) {
        return false;
    }
}
