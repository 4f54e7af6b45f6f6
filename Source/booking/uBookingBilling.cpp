/*
 * Works out who is billed for a booking: it keeps the interim billing schedule in step with the
 * hire and splits the charge lines between the client and a third party. The billing objects are
 * made on first use and kept, so loading, the rules and saving all share the same instances. Split
 * data runs from the stored assignments to the two flags on each charge line, and from the flags
 * to the totals, so the flags must be set before the totals are summed. The two kinds of billing
 * exclude each other: a booking scheduled for interim billing has to opt out before it may be
 * split.
 */
#include "Source/booking/uBookingBilling.h"

#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingRows.h"
#include "Source/booking/uBookingStatusRules.h"
#include "Source/booking/uBookingRows.h"

#include "Common/quorvel.common.logging.h"
#include "Common/uQuorvelBusinessObjectRetrievalServiceHelper.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uBillingConfiguration.h"
#include "Source/billing/uSchedule.h"
#include "Source/billing/uScheduleConfiguration.h"
#include "Source/billing/uSplitBillingConfiguration.h"
#include "Source/booking/uBookingScheduleHelper.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Exceptions.h"
#include "vcl/ScopeExit.h"

#include <cmath>

namespace {

// The pair that, with the booking number, identifies a booking's billing schedule; every load of
// the schedule here must pass the same two.
const QString BookingType = QStringLiteral("BOOKING");
const QString BillingType = QStringLiteral("BILLING");
// Flag fields of the charge lines, kept opposite to each other: one of the two parties pays a line
// in full.
const QString BillClient = QStringLiteral("BILL_CLIENT");
const QString BillThirdParty = QStringLiteral("BILL_THIRD_PARTY");

// Makes the object on the first call and hands back the same one afterwards. The shared pointer
// takes over what AMake returns, so callers get a borrowed pointer and must not delete it.
template <typename T, typename F>
T* Lazy(std::shared_ptr<T>& AObject, F AMake)
{
    if (!AObject)
        AObject.reset(AMake());
    return AObject.get();
}

// The null test comes first, so a missing object counts as empty instead of being dereferenced.
bool IsEmptyObject(TQuorvelBusinessObject* AObject)
{
    return !AObject || AObject->IsEmpty();
}

} // namespace

TBookingBilling::TBookingBilling(TCSBOOKING& ABooking) : m_booking(ABooking) {}

TBookingBilling::~TBookingBilling() = default;

// ---------------------------------------------------------------- the billing objects

TSchedule* TBookingBilling::GetBillingSchedule()
{
    return Lazy(m_billingSchedule, [] { return TScheduleComponentsManager::NewSchedule(); });
}

TScheduleConfiguration* TBookingBilling::GetBookingScheduleConfiguration()
{
    return Lazy(m_bookingScheduleConfiguration, [] { return TScheduleComponentsManager::NewScheduleConfiguration(); });
}

TScheduleConfiguration* TBookingBilling::GetClientScheduleConfiguration()
{
    return Lazy(m_clientScheduleConfiguration, [] { return TScheduleComponentsManager::NewScheduleConfiguration(); });
}

TScheduleConfiguration* TBookingBilling::GetDefaultScheduleConfiguration()
{
    return Lazy(m_defaultScheduleConfiguration, [] { return TScheduleComponentsManager::NewScheduleConfiguration(); });
}

TBillingConfiguration* TBookingBilling::GetBookingBillingConfiguration()
{
    return Lazy(m_bookingBillingConfiguration, [] { return TBillingComponentsManager::NewBillingConfiguration(); });
}

TBillingConfiguration* TBookingBilling::GetClientBillingConfiguration()
{
    return Lazy(m_clientBillingConfiguration, [] { return TBillingComponentsManager::NewBillingConfiguration(); });
}

TBillingConfiguration* TBookingBilling::GetDefaultBillingConfiguration()
{
    return Lazy(m_defaultBillingConfiguration, [] { return TBillingComponentsManager::NewBillingConfiguration(); });
}

TSplitBillingBookingConfiguration* TBookingBilling::GetSplitBillingBookingConfiguration()
{
    return Lazy(m_splitBookingConfiguration, [] { return new TSplitBillingBookingConfiguration(); });
}

TSplitBillingClientConfiguration* TBookingBilling::GetSplitBillingClientConfiguration()
{
    return Lazy(m_splitClientConfiguration, [] { return new TSplitBillingClientConfiguration(); });
}

TSplitBillingBookingChargesConfiguration* TBookingBilling::GetSplitBillingChargesConfiguration()
{
    return Lazy(m_splitChargesConfiguration, [] { return new TSplitBillingBookingChargesConfiguration(); });
}

// The booking's own configuration wins as soon as it has a row; otherwise the client's is
// returned, even if that is empty too. The default configuration is loaded but not consulted here,
// so callers must still test IsEmpty.
TBillingConfiguration* TBookingBilling::GetBillingConfiguration()
{
    TBillingConfiguration* own = GetBookingBillingConfiguration();
    return own->IsEmpty() ? GetClientBillingConfiguration() : own;
}

// Same precedence as GetBillingConfiguration: the booking's row, else the client's, which may
// itself be empty.
TScheduleConfiguration* TBookingBilling::GetScheduleConfiguration()
{
    TScheduleConfiguration* own = GetBookingScheduleConfiguration();
    return own->IsEmpty() ? GetClientScheduleConfiguration() : own;
}

int TBookingBilling::GetContractAs()
{
    return GetBillingConfiguration()->GetContractAs();
}

// False just when a configuration exists, the tariff period is blank and the configuration's
// contract value is not 1. For example, a configuration with value 0 gives false on a blank period
// but true once the tariff has a period.
bool TBookingBilling::GetUsesBillingSchedule()
{
    return GetBillingConfiguration()->IsEmpty() || !m_booking.GetTariffPeriodIsBlank() || GetContractAs() == 1;
}

// ---------------------------------------------------------------- interim billing

void TBookingBilling::LoadBillingConfiguration()
{
    // One retrieval fills the schedule and all six configurations. The getters in the argument
    // list create the objects as needed, so this may be the first call made on a new instance.
    TQuorvelBusinessObjectRetrievalServiceHelper::GetInstance()->RetrieveBookingBillingSchedule(
        m_booking.BookingNo(), m_booking.GetTrimmedClientNo(), GetBillingSchedule(), GetBookingScheduleConfiguration(),
        GetClientScheduleConfiguration(), GetDefaultScheduleConfiguration(), GetBookingBillingConfiguration(),
        GetClientBillingConfiguration(), GetDefaultBillingConfiguration());
}

bool TBookingBilling::GetIsPartBill()
{
    return m_booking.Rows().BookingFlag(QStringLiteral("PartBill"));
}

// A blank tariff period gives 1 before anything else is looked at. Otherwise the configured value
// counts only for a booking that is not part billed and whose schedule is loaded with a row; in
// the remaining cases the result is 0. So a configured 1 still reads as 0 while the schedule is
// not loaded.
int TBookingBilling::GetBookingContractAs()
{
    if (m_booking.GetTariffPeriodIsBlank())
        return 1;
    TSchedule* schedule = GetBillingSchedule();
    if (GetIsPartBill() || !schedule->IsActive() || schedule->IsEmpty())
        return 0;
    TBillingConfiguration* configuration = GetBillingConfiguration();
    if (configuration->IsEmpty())
        return 0;
    return configuration->GetContractAs();
}

bool TBookingBilling::GetIsContractBilling()
{
    return GetBookingContractAs() == 1;
}

// Brings the schedule up to date, then stores it in one of two ways. With a list, the changed rows
// of the schedule and of the split objects join the caller's data sets, to be written with them.
// With null, the schedule alone is saved at once, and only if modified.
void TBookingBilling::SaveBillingSchedule(QList<TDataSet*>* ADataSets)
{
    TSchedule* schedule = GetBillingSchedule();
    // Part-billed bookings skip the update, yet changes already made to their schedule are still
    // stored below.
    if (!GetIsPartBill() && GetUsesBillingSchedule()) {
        if (schedule->IsActive() && !schedule->IsEmpty())
            RefreshBillingSchedule();
        else if (m_booking.StatusRules().IsDuringHire() && !GetOptOutOfInterimBilling()) {
            // A schedule made elsewhere is updated rather than made twice.
            RefreshBillingSchedule();
            // Still empty after the refresh has looked for a stored schedule, so there is none to
            // update and a new one is made.
            if (schedule->IsEmpty())
                StartBillingSchedule();
        }
    }
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    if (ADataSets) {
        // Inactive objects were not loaded and have no rows to hand over; the same test guards the
        // two split objects.
        if (schedule->IsActive())
            layer->AddChangedToResolveArray(schedule->GetDataset(), *ADataSets, true);
        TSplitBillingBookingConfiguration* split = GetSplitBillingBookingConfiguration();
        if (split->IsActive())
            layer->AddChangedToResolveArray(split->GetDataset(), *ADataSets, true);
        TSplitBillingBookingChargesConfiguration* charges = GetSplitBillingChargesConfiguration();
        if (charges->IsActive())
            layer->AddChangedToResolveArray(charges->GetDataset(), *ADataSets, true);
    } else if (schedule->IsActive() && schedule->IsModified()) {
        schedule->Save();
    }
}

// Creates the schedule for a booking that has none. Nothing happens when rows are already loaded,
// when the client number is blank or when the vehicle is flagged VOR.
void TBookingBilling::StartBillingSchedule()
{
    TSchedule* schedule = GetBillingSchedule();
    if (schedule->IsActive() && !schedule->IsEmpty())
        return;
    if (m_booking.GetTrimmedClientNo().isEmpty() || GetIsVehicleVOR())
        return;
    // The data set must be open before rows can be added to it. One that is open but empty has
    // been looked up already and is not read again.
    if (!schedule->IsActive())
        schedule->LoadScheduleByRelatedItemID(m_booking.BookingNo(), BookingType, BillingType);
    const TDateTime from = m_booking.GetChargeFromDateTime();
    const TDateTime to = m_booking.GetChargeToDateTime();
    // The end of the charge period goes before its start, and times before dates. A to-value of
    // 45000.75 is passed as time 0.75 (18:00) and, two arguments later, as date 45000. Swapping
    // them would still compile.
    TBookingScheduleHelper::CreateBillingSchedule(m_booking.BookingNo(), schedule, to.TimePart(), from.TimePart(),
                                                  to.DatePart(), from.DatePart(), GetBilledUpToDate(),
                                                  GetClientScheduleConfiguration(), GetBookingScheduleConfiguration());
}

// Updates an existing schedule from the booking's present status, flags and charge period. It does
// not create one: when the load finds no row it returns, which SaveBillingSchedule relies on to
// decide whether to start a new schedule.
void TBookingBilling::RefreshBillingSchedule()
{
    TLogger* log = TQuorvelLogger::GetLogger();
    TSchedule* schedule = GetBillingSchedule();
    // An open but empty schedule is read again, so one stored since the last look is picked up.
    if (!schedule->IsActive() || schedule->IsEmpty()) {
        log->Info(QStringLiteral("Load Schedule"));
        schedule->LoadScheduleByRelatedItemID(m_booking.BookingNo(), BookingType, BillingType);
    }
    if (schedule->IsEmpty())
        return;
    log->Info(QStringLiteral("Update Schedule"));
    const TDateTime from = m_booking.GetChargeFromDateTime();
    const TDateTime to = m_booking.GetChargeToDateTime();
    // A billed-up-to date of 0 means that nothing has been billed yet, which is passed on as a
    // flag of its own. As in StartBillingSchedule, the end of the period goes before the start.
    TBookingScheduleHelper::UpdateBillingSchedule(
        m_booking.BookingNo(), schedule, m_booking.StatusRules().Status(), GetOptOutOfInterimBilling(),
        GetIsVehicleVOR(), GetBilledUpToDate() == 0, GetIsPartBill2(), to.TimePart(), from.TimePart(), to.DatePart(),
        from.DatePart(), GetClientScheduleConfiguration(), GetBookingScheduleConfiguration());
}

// Marks the schedule closed with the check-in as its reason, loading it first if needed. A booking
// without a schedule is left alone.
void TBookingBilling::CloseBillingSchedule()
{
    TSchedule* schedule = GetBillingSchedule();
    if (!schedule->IsActive() || schedule->IsEmpty())
        schedule->LoadScheduleByRelatedItemID(m_booking.BookingNo(), BookingType, BillingType);
    if (schedule->IsEmpty())
        return;
    // The row has to be in edit before its fields are set, and Post completes the change.
    schedule->Edit();
    schedule->SetScheduleState(TSchedule::ssClosed);
    schedule->SetAdditionalInformation(QStringLiteral("Booking Checked In"));
    schedule->Post();
}

bool TBookingBilling::GetOptOutOfInterimBilling()
{
    return m_booking.Rows().BookingFlag(QStringLiteral("OPT_OUT_OF_INTERIM_BILLING"));
}

// Stores true as -1 and false as 0, the database's form of a flag. The booking must be open, which
// is checked before the write.
void TBookingBilling::SetOptOutOfInterimBilling(bool AValue)
{
    m_booking.Rows().CheckBookingOpen();
    TQuorvelDataLayer::SetFieldValue(m_booking.qryBooking(), QStringLiteral("OPT_OUT_OF_INTERIM_BILLING"),
                                     AValue ? -1 : 0, false);
}

// A Null date reads as 0, the value RefreshBillingSchedule tests for.
TDateTime TBookingBilling::GetBilledUpToDate()
{
    m_booking.Rows().CheckBookingOpen();
    return m_booking.qryBooking()->FieldByName(QStringLiteral("BILLED_UP_TO_DATE"))->AsDateTime();
}

// PartBill holds more than yes or no: this is true for exactly 2, so 1, 0 and Null all give false.
bool TBookingBilling::GetIsPartBill2()
{
    m_booking.Rows().CheckBookingOpen();
    TField* f = m_booking.qryBooking()->FieldByName(QStringLiteral("PartBill"));
    return !f->IsNull() && f->AsInteger() == 2;
}

// Looks at the current vehicle row, not at all of them. No open rows, a row set without the field,
// Null, or any value but -1 count as not flagged.
bool TBookingBilling::GetIsVehicleVOR()
{
    TMWClientQuery* rows = m_booking.qryBookVehicle();
    if (!rows->Active() || rows->IsEmpty())
        return false;
    TField* vor = rows->FindField(QStringLiteral("VOR"));
    return vor && !vor->IsNull() && vor->AsInteger() == -1;
}

// Needs a schedule configuration of the booking or, failing that, of the client, and no opt-out.
// Setting the opt-out is therefore enough to turn this false and let CheckCanSplitBill pass.
bool TBookingBilling::GetIsScheduledForInterimBilling()
{
    return !IsEmptyObject(GetScheduleConfiguration()) && !GetOptOutOfInterimBilling();
}

// ---------------------------------------------------------------- split billing

void TBookingBilling::LoadSplitBillingConfiguration()
{
    TQuorvelBusinessObjectRetrievalServiceHelper::GetInstance()->RetrieveSplitBillingConfigurations(
        m_booking.BookingNo(), m_booking.GetTrimmedClientNo(), GetSplitBillingBookingConfiguration(),
        GetSplitBillingClientConfiguration(), GetSplitBillingChargesConfiguration());
    // Flags before totals: CalculateSplitTotals reads the BILL_CLIENT values that this call
    // writes.
    ApplySplitBillingToChargeLines();
    CalculateSplitTotals();
}

// Gives a booking its split row when the client is set to split by default. It also opts the
// booking out of interim billing, since the two may not be combined, and then prices it again.
void TBookingBilling::ApplyClientDefaultSplitBilling()
{
    if (!m_booking.qryBooking()->Active() || m_booking.qryBooking()->IsEmpty())
        return;
    TMWClientQuery* client = m_booking.qryBKClient();
    TField* byDefault = client->Active() && !client->IsEmpty()
                            ? client->FindField(QStringLiteral("DEFAULT_TO_SPLIT_BILLING"))
                            : nullptr;
    // Any value other than 0 switches the default on, not just -1.
    if (!byDefault || byDefault->IsNull() || byDefault->AsInteger() == 0)
        return;
    TSplitBillingBookingConfiguration* configuration = GetSplitBillingBookingConfiguration();
    if (!configuration->IsActive()) {
        // The retrieval leaves a booking without any split rows unopened: its row is read on its own.
        TMWClientQuery* query = configuration->GetQuery();
        QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TSplitBillingBookingConfiguration.LoadByBookingID"),
                                        query);
        QuorvelDataLayer()->OpenQuery(query, {m_booking.BookingNo()}, true, 0);
    }
    // An existing row is the booking's own choice and is kept, so calling this twice adds no
    // second row.
    if (!configuration->IsActive() || !configuration->IsEmpty())
        return;
    configuration->Append();
    configuration->SetFieldAsString(QStringLiteral("BOOKING_ID"), m_booking.BookingNo());
    configuration->SetFieldValue(QStringLiteral("SPLIT_BILL_BOOKING"), TQuorvelDataLayer::BoolToDBBool(true));
    configuration->Post();
    // Stored with the booking, in its save: a booking never saved leaves no split row.
    TQuorvelDataLayer::SetFieldValue(m_booking.qryBooking(), QStringLiteral("OPT_OUT_OF_INTERIM_BILLING"), -1, true);
    // As in client assignment: a booking that cannot be priced yet keeps its new split.
    try {
        m_booking.RecalcQuote(false, false, false, TDateTime(0));
    } catch (const std::exception& e) {
        TCSBOOKING::ReportRecalcFailure(e);
    }
}

// A configuration that is not loaded or has no row reads as not split.
bool TBookingBilling::GetSplitBillBooking()
{
    TSplitBillingBookingConfiguration* c = GetSplitBillingBookingConfiguration();
    return c->IsActive() && !c->IsEmpty() && c->GetSplitBillBooking();
}

bool TBookingBilling::GetHasSplitThirdParty()
{
    TSplitBillingBookingConfiguration* c = GetSplitBillingBookingConfiguration();
    return c->IsActive() && !c->IsEmpty() && !c->GetThirdPartyID().trimmed().isEmpty();
}

// Tells whether the third party already appears as client on one of the booking's invoices.
// Numbers are compared trimmed and without regard to case, so "ab12 " matches "AB12". The walk
// moves the invoice cursor: it stops on the match, or at the end if there is none.
bool TBookingBilling::GetHasThirdPartyInvoice()
{
    if (!GetSplitBillBooking() || !GetHasSplitThirdParty())
        return false;
    const QString thirdParty = GetSplitBillingBookingConfiguration()->GetThirdPartyID().trimmed();
    m_booking.GetInvoices(true);
    for (m_booking.qInvoices()->First(); !m_booking.qInvoices()->Eof(); m_booking.qInvoices()->Next())
        if (m_booking.qInvoices()
                ->FieldByName(QStringLiteral("ClientNo"))
                ->AsString()
                .trimmed()
                .compare(thirdParty, Qt::CaseInsensitive)
            == 0)
            return true;
    return false;
}

// Only a stored -1 allows splitting; no client row, a missing field or Null all mean no.
bool TBookingBilling::GetSplitBillingAllowed()
{
    TMWClientQuery* client = m_booking.qryBKClient();
    if (!client->Active() || client->IsEmpty())
        return false;
    TField* f = client->FindField(QStringLiteral("SPLIT_BILLING_ALLOWED"));
    return f && !f->IsNull() && f->AsInteger() == -1;
}

void TBookingBilling::CheckCanSplitBill()
{
    if (GetIsScheduledForInterimBilling())
        throw Exception(
            QStringLiteral("Cannot Split Bill a Booking that is Scheduled for Interim Billing. Please Opt Out if you "
                           "wish to Split Bill"));
}

// Decides the payer of each line. An assignment to the client comes first, then one to the third
// party, then the client's list of items by Item_Ref; a line found in none of these goes to the
// third party. So an unassigned line whose Item_Ref is on the client's list gets BILL_CLIENT true
// and BILL_THIRD_PARTY false.
void TBookingBilling::ApplySplitBillingToChargeLines()
{
    if (!GetSplitBillBooking())
        return;
    OpenChargeLines();
    TMWClientQuery* lines = m_booking.qryCHRGLINE();
    TSplitBillingBookingChargesConfiguration* charges = GetSplitBillingChargesConfiguration();
    TSplitBillingClientConfiguration* clientItems = GetSplitBillingClientConfiguration();
    const QString client = m_booking.GetTrimmedClientNo();
    const QString thirdParty = GetSplitBillingBookingConfiguration()->GetThirdPartyID();
    const QString assignmentKey = QStringLiteral("CHARGE_LINE_ID;CLIENT_ID");
    lines->DisableControls();
    // Tells the change handlers that both flags are being written here. They still record the
    // paying side as an assignment but leave the opposite flag alone. The scope exit clears the
    // mark even if a line fails; left set, later edits by hand would no longer flip the other
    // flag.
    m_applyingSplitBilling = true;
    auto restore = ScopeExit([&] {
        m_applyingSplitBilling = false;
        lines->EnableControls();
    });
    for (lines->First(); !lines->Eof(); lines->Next()) {
        const QString lineId = lines->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->AsString();
        bool clientPays;
        if (charges->IsActive() && charges->Locate(assignmentKey, QVariantList{lineId, client}))
            clientPays = true;
        else if (charges->IsActive() && charges->Locate(assignmentKey, QVariantList{lineId, thirdParty}))
            clientPays = false;
        else
            clientPays = clientItems->IsActive()
                         && clientItems->Locate(QStringLiteral("DESC_ITEM_ID"),
                                                lines->FieldByName(QStringLiteral("Item_Ref"))->AsString());
        // Only the two flags change, not the Item_Ref the lines are sorted on, so posting does not
        // move a row during the walk.
        lines->Edit();
        lines->FieldByName(BillClient)->SetAsBoolean(clientPays);
        lines->FieldByName(BillThirdParty)->SetAsBoolean(!clientPays);
        lines->Post();
    }
}

// Sums the lines by payer. Lines of net 100 and VAT 20 for the client, and 50 and 10 for the third
// party, give gross totals of 120 and 60. A line whose BILL_CLIENT is false counts towards the
// third party.
void TBookingBilling::CalculateSplitTotals()
{
    TMWClientQuery* lines = m_booking.qryCHRGLINE();
    if (!lines->Active())
        OpenChargeLines();
    // With no lines to read, the earlier totals stay as they were.
    if (!lines->Active())
        return;
    // The totals are members and are added to below, so without the reset a second call would
    // double them.
    m_splitTotals.ClientNet = m_splitTotals.ClientVAT = m_splitTotals.ClientGross = Currency(0);
    m_splitTotals.ThirdPartyNet = m_splitTotals.ThirdPartyVAT = m_splitTotals.ThirdPartyGross = Currency(0);
    const TBookmark here = lines->GetBookmark();
    lines->DisableControls();
    auto restore = ScopeExit([&] {
        // Lines without a current row (none at all) have no place to go back to.
        if (lines->BookmarkValid(here))
            lines->GotoBookmark(here);
        lines->EnableControls();
    });
    for (lines->First(); !lines->Eof(); lines->Next()) {
        const Currency net = lines->FieldByName(QStringLiteral("Net"))->AsCurrency();
        const Currency vat = lines->FieldByName(QStringLiteral("VAT"))->AsCurrency();
        if (lines->FieldByName(BillClient)->AsBoolean()) {
            m_splitTotals.ClientNet = m_splitTotals.ClientNet + net;
            m_splitTotals.ClientVAT = m_splitTotals.ClientVAT + vat;
        } else {
            m_splitTotals.ThirdPartyNet = m_splitTotals.ThirdPartyNet + net;
            m_splitTotals.ThirdPartyVAT = m_splitTotals.ThirdPartyVAT + vat;
        }
    }
    // Gross is derived once from the finished sums, so it agrees with the net and VAT shown beside
    // it.
    m_splitTotals.ClientGross = m_splitTotals.ClientNet + m_splitTotals.ClientVAT;
    m_splitTotals.ThirdPartyGross = m_splitTotals.ThirdPartyNet + m_splitTotals.ThirdPartyVAT;
}

// Moves every assignment that is not the client's to the present third party. With client C1 and
// new third party T2, rows for C1, T1 and blank become C1, T2 and T2.
void TBookingBilling::SetThirdPartyOnCharges()
{
    TSplitBillingBookingChargesConfiguration* charges = GetSplitBillingChargesConfiguration();
    if (!charges->IsActive())
        return;
    const QString client = m_booking.GetTrimmedClientNo();
    const QString thirdParty = GetSplitBillingBookingConfiguration()->GetThirdPartyID();
    TDataSet* ds = charges->GetDataset();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString assigned = ds->FieldByName(QStringLiteral("CLIENT_ID"))->AsString();
        // The blank test matters when the client number is blank too: the two would then be equal
        // and the row would be passed over.
        if (assigned.isEmpty() || assigned != client) {
            ds->Edit();
            ds->FieldByName(QStringLiteral("CLIENT_ID"))->SetAsString(thirdParty);
            ds->Post();
        }
    }
}

// To be called after the third party has changed. The assignments must move first: lines still
// assigned to the former one would match neither party in ApplySplitBillingToChargeLines and fall
// back to the client's item list, which could hand them to the client.
void TBookingBilling::RefreshSplitChargeClients()
{
    SetThirdPartyOnCharges();
    ApplySplitBillingToChargeLines();
    CalculateSplitTotals();
}

// Opens the booking's lines if needed; open ones are not read again, but the sort order and the
// handlers are set on every call. The handlers capture this object, so it has to outlive any
// change to those fields.
void TBookingBilling::OpenChargeLines()
{
    TMWClientQuery* lines = m_booking.qryCHRGLINE();
    if (!lines->Active()) {
        lines->ParamByName(QStringLiteral("BOOKNO")).Value = m_booking.BookingNo();
        lines->Open();
    }
    lines->SortOn(QStringLiteral("Item_Ref"));
    if (TField* f = lines->FindField(BillClient))
        f->OnChange = [this](TField* AField) { BillClientChanged(AField); };
    if (TField* f = lines->FindField(BillThirdParty))
        f->OnChange = [this](TField* AField) { BillThirdPartyChanged(AField); };
}

// Keeps the flags opposite and records the payer when BILL_CLIENT is changed. Ticking it assigns
// the line to the client and clears the other flag; clearing it ticks the other flag instead.
void TBookingBilling::BillClientChanged(TField* AField)
{
    TMWClientQuery* lines = m_booking.qryCHRGLINE();
    TField* other = lines->FieldByName(BillThirdParty);
    const QString lineId = lines->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->AsString();
    if (AField->AsBoolean()) {
        GetSplitBillingChargesConfiguration()->AssignChargeLineToClient(m_booking.BookingNo(),
                                                                        m_booking.GetTrimmedClientNo(), lineId);
        if (!m_applyingSplitBilling) {
            // The opposite flag is written without its own handler.
            TFieldNotifyEvent handler = std::move(other->OnChange);
            // With its handler attached, clearing the flag would make BillThirdPartyChanged tick
            // BILL_CLIENT again, which would clear this flag again, without end. The scope exit
            // puts the handler back even if the write throws.
            auto reattach = ScopeExit([&] { other->OnChange = std::move(handler); });
            other->SetAsBoolean(false);
        }
    } else if (!m_applyingSplitBilling) {
        // Here the other handler is meant to run: it is what assigns the line to the third party.
        other->SetAsBoolean(true);
    }
}

// Mirror of BillClientChanged, with the third party's number taken from the booking's split
// configuration at the time of the change.
void TBookingBilling::BillThirdPartyChanged(TField* AField)
{
    TMWClientQuery* lines = m_booking.qryCHRGLINE();
    TField* other = lines->FieldByName(BillClient);
    const QString lineId = lines->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->AsString();
    if (AField->AsBoolean()) {
        GetSplitBillingChargesConfiguration()->AssignChargeLineToClient(
            m_booking.BookingNo(), GetSplitBillingBookingConfiguration()->GetThirdPartyID(), lineId);
        if (!m_applyingSplitBilling) {
            TFieldNotifyEvent handler = std::move(other->OnChange);
            auto reattach = ScopeExit([&] { other->OnChange = std::move(handler); });
            other->SetAsBoolean(false);
        }
    } else if (!m_applyingSplitBilling) {
        // Runs BillClientChanged, which assigns the line to the client.
        other->SetAsBoolean(true);
    }
}
