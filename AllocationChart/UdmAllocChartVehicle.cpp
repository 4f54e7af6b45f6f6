/*
 * Serves the vehicle allocation chart: it lists a vehicle's bookings and those still waiting for
 * one, and moves, accepts or rejects them. The SQL is set up once in the constructor, and the open
 * methods run it with current values and hand the result to a data source. Actions combine two
 * selections, the booking row in the data source and the vehicle row in the inherited chart table.
 * MoveBooking does not check for group, lock or remote site itself; those tests are separate
 * methods for the caller to run first. ShowChart resets the filters and runs the window modally.
 */
#include "AllocationChart/UdmAllocChartVehicle.h"

#include "AllocationChart/UfrmAllocChartVehicle.h"
#include "AllocationChart/uDailyDiaryUIHelper.h"
#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uQuorvelSitesConfigGroup.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/booking/UdmBookingFuncs.h"
#include "contracts/AllocChartServiceContract.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/FieldAccess.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwPooledSimpleClient.h"
#include "ui/Dialogs.h"

#include <QScopeGuard>

#include <cmath>

namespace {

// The booking rows' columns and the rule of the sites they pick up at.
const QString WaitingColumns = QStringLiteral(
    "select bv.\"BKVeh\", bv.\"BookingNo\", bv.\"PUSite\", b.\"Required Group\", bv.\"PUDate\", bv.\"PUTime\", "
    "bv.\"ReturnDate\", bv.\"ReturnTime\", bv.\"Lock Allocated Reg No\", b.\"Status\", c.\"Name\", "
    "b.\"Contact Telephone No\" from \"BookVehicle\" bv inner join \"Booking\" b on b.\"Booking No\" = bv.\"BookingNo\" "
    "inner join \"Site Details\" sd on sd.\"Site ID\" = bv.\"PUSite\" left join \"Client\" c on c.\"Client No\" = "
    "b.\"Client No\" where ");
// Accepts the site itself or one it manages. Each value is bound twice under different names, so
// callers pass site, site, flag, flag in that order. The flag 999 lets every managed site through;
// with any other value the managed site's Virtual, taken as 0 when null, must equal it.
const QString SiteRule = QStringLiteral(
    "(bv.\"PUSite\" = :iSiteID or bv.\"PUSite\" in (select sm.MANAGED_SITE_ID from SITE_MANAGE sm inner join "
    "\"Site Details\" ms on ms.\"Site ID\" = sm.MANAGED_SITE_ID where sm.SITE_ID = :iSiteID2 and (:iVirtual = 999 or "
    "coalesce(ms.\"Virtual\", 0) = :iVirtual2)))");
// Ends in "where" so that each query adds its own conditions. The driver is the primary one with
// the lowest number; limit 1 keeps the subquery to a single value. The left join on the client
// keeps bookings whose client is not found.
const QString BookingsOfVehicle = QStringLiteral(
    "select bv.\"BKVeh\", bv.\"BookingNo\", bv.\"Status\", v.\"Group\", bv.\"PUDate\", bv.\"PUTime\", bv.\"ReturnDate\", "
    "bv.\"ReturnTime\", bv.\"RegistrationNo\", c.\"Name\", bv.\"Lock Allocated Reg No\", b.\"Required Group\", "
    "bv.\"PUSite\", b.\"Contact Telephone No\", (select trim(coalesce(dc.\"Name2\", '') || ' ' || coalesce(dc.\"Name\", "
    "'')) from \"Additional Driver\" ad inner join \"Client\" dc on dc.\"Client No\" = ad.\"Client No\" where "
    "ad.\"Booking No\" = b.\"Booking No\" and ad.\"PrimaryDriver\" = -1 order by ad.\"AddDrv No\" limit 1) as "
    "DRIVER_NAME from \"BookVehicle\" bv inner join \"Vehicle\" v on "
    "v.\"Registration No\" = bv.\"RegistrationNo\" inner join \"Booking\" b on b.\"Booking No\" = bv.\"BookingNo\" left "
    "join \"Client\" c on c.\"Client No\" = b.\"Client No\" where ");
// Yields the groups of these vehicles, ready to follow "in". The coalesce matters: a null status
// compared with OFF_FLEET would be neither true nor false, and the vehicle would drop out.
const QString LiveVehicles = QStringLiteral(
    "(select v.\"Group\" from \"Vehicle\" v inner join \"Vehicle Stats\" vs on vs.\"Registration No\" = "
    "v.\"Registration No\" where coalesce(vs.\"Status\", '') <> 'OFF_FLEET')");

// When nothing is found the data source keeps the dataset it had, so the caller must act on false.
// A null data source is allowed and turns the call into a test for rows.
bool ShowRows(TMWClientQuery* AQuery, TDataSource* ADataSource)
{
    if (AQuery->IsEmpty())
        return false;
    if (ADataSource)
        ADataSource->SetDataSet(AQuery);
    return true;
}

} // namespace

TdmAllocChartVehicle::TdmAllocChartVehicle(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmAllocChartBooking(AOwner, AClient)
{
    setObjectName(QStringLiteral("dmAllocChartVehicle"));
    // Takes only central reservations still marked P. It has the same four parameters as the
    // unallocated list, which is what lets OpenSiteList serve both.
    m_cres = Statement("qCResBookings",
                       WaitingColumns + QStringLiteral("b.\"CResAssignStatus\" = 'P' and ") + SiteRule
                           + QStringLiteral(" and coalesce(b.\"CResBooking\", 0) <> 0 and b.\"Status\" = 'CENTRAL' "
                                            "order by bv.\"PUDate\", bv.\"PUTime\""));
    // A booking must both lack a registration and carry the unallocated flag -1. Enquiries and
    // central reservations are left out whatever the case of their status.
    m_unallocated = Statement(
        "qUnallocatedBookings",
        WaitingColumns + QStringLiteral("coalesce(bv.\"RegistrationNo\", '') = '' and bv.unallocated = -1 and ") + SiteRule
            + QStringLiteral(" and upper(coalesce(bv.\"Status\", '')) not in ('ENQUIRY', 'CENTRAL') order by "
                             "bv.\"PUDate\", bv.\"PUTime\""));
    // The day is bound twice to test overlap: a booking from the 3rd to the 7th is listed for the
    // 5th, and also for the 3rd and the 7th.
    m_viewBookings = Statement("qViewBookings",
                               BookingsOfVehicle
                                   + QStringLiteral("bv.\"PUDate\" <= :iDate and bv.\"ReturnDate\" >= :iDate2 and "
                                                    "bv.\"RegistrationNo\" = :iRegNo and b.\"Status\" <> 'ENQUIRY' "
                                                    "order by bv.\"PUDate\", bv.\"PUTime\""));
    // The end of the range is bound before its start. A booking overlaps when it begins by the end
    // and returns no earlier than the start, so one from the 1st to the 10th is found for the
    // range 5th to 6th.
    m_viewBookingsRange = Statement(
        "qViewBookingsNewAllocChart",
        BookingsOfVehicle
            + QStringLiteral("bv.\"PUDate\" <= :iEndDate and bv.\"ReturnDate\" >= :iStartDate and bv.\"RegistrationNo\" = "
                             ":iRegNo and b.\"Status\" <> 'ENQUIRY' order by bv.\"PUDate\", bv.\"PUTime\""));
    m_models = Statement("qModels", QStringLiteral("select distinct \"Model\", \"Make\" from \"Make and Model\" order by "
                                                   "\"Model\""));
    m_categories = Statement("qCategories", QStringLiteral("select VEH_CATEGORY_PKEY as \"Category ID\", CATEGORY as "
                                                           "\"Description\" from VEH_CATEGORY order by CATEGORY"));
    // Only groups with at least one vehicle still on the fleet, unlike qGroups, which lists them
    // all.
    m_liveGroups = Statement("qLiveGroups", QStringLiteral("select g.\"Group\", g.\"Category ID\", g.DESCRIPTION from "
                                                           "\"Group\" g where g.\"Group\" in ")
                                                + LiveVehicles + QStringLiteral(" order by g.\"Group\""));
    m_liveCategories = Statement(
        "qLiveCategories", QStringLiteral("select distinct vc.VEH_CATEGORY_PKEY as \"Category ID\", vc.CATEGORY as "
                                          "\"Description\" from VEH_CATEGORY vc inner join \"Group\" g on g.\"Category "
                                          "ID\" = vc.VEH_CATEGORY_PKEY where g.\"Group\" in ")
                               + LiveVehicles + QStringLiteral(" order by vc.CATEGORY"));
    // Shared tail of the two model queries. It already contains a where, so further conditions
    // must start with "and".
    const QString liveModels = QStringLiteral(
        "from \"Vehicle\" v inner join \"Vehicle Stats\" vs on vs.\"Registration No\" = v.\"Registration No\" left join "
        "\"Make and Model\" mm on mm.\"MakeModel No\" = v.MAKE_MODEL_PKEY where coalesce(vs.\"Status\", '') <> "
        "'OFF_FLEET'");
    // The left join gives a null model for vehicles without a matching make and model entry; these
    // are filtered out.
    m_liveModels = Statement("qLiveModels", QStringLiteral("select distinct mm.\"Model\" ") + liveModels
                                                + QStringLiteral(" and mm.\"Model\" is not null order by 1"));
    // The model text on the vehicle itself comes first, and the make and model entry is used only
    // when that text is empty or null.
    m_liveModelsUserModelName = Statement(
        "qLiveModelsUserModelName",
        QStringLiteral("select distinct case when coalesce(v.\"Model\", '') <> '' then v.\"Model\" else mm.\"Model\" end as "
                       "\"Model\" ")
            + liveModels + QStringLiteral(" order by 1"));
}

TdmAllocChartVehicle::~TdmAllocChartVehicle() = default;

// Produces the flag for SiteRule. For a managed site whose Virtual is 0, 999 accepts it, while -1
// rejects it because 0 is not -1. A site with -1 passes in both cases. 1000 serves to match no
// managed site, leaving only the own one.
int TdmAllocChartVehicle::VirtualFlag(bool AIncludeManaged, bool AOnlyVirtual)
{
    if (!AIncludeManaged)
        return 1000;
    return AOnlyVirtual ? -1 : 999;
}

bool TdmAllocChartVehicle::OpenVehicleBookings(TDataSource* ADataSource, TDateTime ADate)
{
    m_viewBookings->Close();
    // The time is cut off because the query compares the value with whole pick-up and return
    // dates.
    const QVariant day = QVariant::fromValue(TDateTime(std::floor(ADate.Value())));
    // The values follow the order of the placeholders. The registration comes from the chart's
    // current row, so the chart must stand on the wanted vehicle first.
    QuorvelDataLayer()->OpenQuery(m_viewBookings.get(), {day, day, GetRegNo()}, true, rlkFromComment);
    return ShowRows(m_viewBookings.get(), ADataSource);
}

// The waiting lists use the site of the counts, not the chart's site filter, so the lists and the
// numbers from GetCounts refer to the same site.
bool TdmAllocChartVehicle::OpenSiteList(TMWClientQuery* AQuery, TDataSource* ADataSource)
{
    TQuorvelSitesConfigGroup* sites = QuorvelConfigManager()->QuorvelSitesConfigGroup();
    // Read at each opening, so a changed setting applies the next time a list is opened.
    const int virtualFlag = VirtualFlag(sites->GetSitesIncludeManagedSitesInCresUnallocCount(),
                                        sites->GetSitesIncludeOnlyVirtualManagedSitesInCresUnallocCount());
    AQuery->Close();
    QuorvelDataLayer()->OpenQuery(AQuery, {m_countsSite, m_countsSite, virtualFlag, virtualFlag}, true, rlkFromComment);
    return ShowRows(AQuery, ADataSource);
}

bool TdmAllocChartVehicle::OpenCResBookings(TDataSource* ADataSource)
{
    return OpenSiteList(m_cres.get(), ADataSource);
}

bool TdmAllocChartVehicle::OpenUnallocatedBookings(TDataSource* ADataSource)
{
    return OpenSiteList(m_unallocated.get(), ADataSource);
}

// Moves the booking selected in the data source to the vehicle selected in the chart. False means
// no usable row or a refusal by the server, and no message is shown for either. The row is not
// reloaded, so a caller that wants to show the new vehicle must open the list again.
bool TdmAllocChartVehicle::MoveBooking(TDataSource* ADataSource)
{
    using namespace AllocChartServiceContract;
    TDataSet* row = ADataSource ? ADataSource->DataSet() : nullptr;
    if (!row || !row->Active() || row->IsEmpty())
        return false;
    const QString target = GetRegNo();
    const QString previous = FieldText(row, "RegistrationNo");
    // The server identifies the booking's vehicle entry by BKVeh, whereas the audit below uses
    // BookingNo. Without a security module the move still stands, but no audit entry is written.
    const bool moved = RequestMove(FieldText(row, "BKVeh"), target);
    // Only a move that was made is audited.
    if (moved)
        if (TdmSecurity* security = GetSecurity())
            security->AuditAction(QStringLiteral("frmAllocChartVehicle.pbBLView"), ThisSite(),
                                  QStringLiteral("Booking/ChangeVehicle"), FieldText(row, "BookingNo"),
                                  QStringLiteral("Vehicle Changed from ") + previous + QStringLiteral(" to ") + target);
    return moved;
}

// Kept apart from MoveBooking and RequestMove, which only return false, so the caller decides when
// the user is told.
void TdmAllocChartVehicle::SayMoveFailed()
{
    MessageDlg(QStringLiteral("Failed to move booking. If problem persists please contact Oberlaun support"), mtError,
               {mbOK});
}

// Needs no selected row, so a caller that already knows the key and the registration can use it
// directly. An empty reply converts to false and counts as a failed move.
bool TdmAllocChartVehicle::RequestMove(const QString& ABKVeh, const QString& ARegistrationNo)
{
    using namespace AllocChartServiceContract;
    const QVariantList args = MoveBooking::Args(ABKVeh, ARegistrationNo);
    return (kbmmwPlClient() ? kbmmwPlClient()->Request(MoveBooking::Call.Service(), MoveBooking::Call.Version(),
                                                      MoveBooking::Call.Function(), args)
                            : TQuorvelServiceHelper().Call(MoveBooking::Call, args))
        .toBool();
}

// Asks the user before anything is sent. False covers a missing row, a refusal by the user and a
// failure alike.
bool TdmAllocChartVehicle::AcceptCResBooking(TDataSource* ADataSource)
{
    TDataSet* row = ADataSource ? ADataSource->DataSet() : nullptr;
    if (!row || !row->Active() || row->IsEmpty())
        return false;
    if (MessageDlg(QStringLiteral("Are you sure you wish Accept this Central Res booking?"), mtConfirmation,
                   {mbYes, mbNo})
        != mrYes)
        return false;
    if (!TdmBookingFuncs::AcceptCResBookingByNumber(FieldText(row, "BookingNo")))
        return false;
    // Done only after the acceptance succeeded, so a booking that could not be accepted stays in
    // the list.
    row->Delete();
    return true;
}

// Unlike AcceptCResBooking, this asks no question, so any confirmation has to come from the
// caller.
bool TdmAllocChartVehicle::RejectCResBooking(TDataSource* ADataSource)
{
    using namespace AllocChartServiceContract;
    TDataSet* row = ADataSource ? ADataSource->DataSet() : nullptr;
    if (!row || !row->Active() || row->IsEmpty())
        return false;
    const QVariantList args = RejectCResBooking::Args(FieldText(row, "BookingNo"));
    const bool rejected =
        (kbmmwPlClient() ? kbmmwPlClient()->Request(RejectCResBooking::Call.Service(),
                                                   RejectCResBooking::Call.Version(),
                                                   RejectCResBooking::Call.Function(), args)
                         : TQuorvelServiceHelper().Call(RejectCResBooking::Call, args))
            .toBool();
    // The row goes only when the server confirmed the rejection; otherwise the user can still see
    // the booking and try again.
    if (rejected)
        row->Delete();
    return rejected;
}

// Any value other than 0 means locked, including -1. A missing dataset, a dataset without this
// column and a null all count as not locked, and FindField returns null for an absent column
// instead of raising an error.
bool TdmAllocChartVehicle::IsAllocationLocked(TDataSet* ADataSet)
{
    TField* lock = ADataSet ? ADataSet->FindField(QStringLiteral("Lock Allocated Reg No")) : nullptr;
    return lock && !lock->IsNull() && lock->AsInteger() != 0;
}

// Trimmed on both sides, so "B " matches "B". Without a dataset the answer is false, but two empty
// groups do match, for example when the chart has no current row and the booking asks for no
// group.
bool TdmAllocChartVehicle::GroupMatches(TDataSource* ADataSource) const
{
    TDataSet* row = ADataSource ? ADataSource->DataSet() : nullptr;
    return row && FieldText(row, "Required Group").trimmed() == GetGroup().trimmed();
}

// Applies only while the setting that locks remote moves is on; with it off every booking counts
// as local. A booking is remote when its pick-up site differs from this site.
bool TdmAllocChartVehicle::IsRemoteBooking(TDataSource* ADataSource) const
{
    if (!QuorvelConfigManager()->SetupTableSettingsGroup()->GetLockRemoteMoveBooking())
        return false;
    TDataSet* row = ADataSource ? ADataSource->DataSet() : nullptr;
    return row && FieldText(row, "PUSite") != ThisSite();
}

void TdmAllocChartVehicle::ShowChart()
{
    m_chartWindowOpen = true;
    // Clears the flag on every way out, including exceptions that the handler below does not
    // catch. The window lives in the inner block, so it is destroyed before the flag is cleared.
    const auto closed = qScopeGuard([this] { m_chartWindowOpen = false; });
    try {
        // The data module outlives the window, so filters from the last opening are put back to
        // their start values here.
        SetSiteFilter(ThisSite());
        SetGroups(QString());
        // These four setters have the same signature, which allows one loop over member pointers.
        for (auto set : {&TdmAllocChartVehicle::SetModel, &TdmAllocChartVehicle::SetCategory,
                         &TdmAllocChartVehicle::SetVehicleType, &TdmAllocChartVehicle::SetStatus})
            (this->*set)(QStringLiteral("All"));
        SetBaseSite(QStringLiteral("All"));
        SetContractHire(false);
        // Without this flag RefreshChart would return before touching the filter, and the table
        // would keep the rows of the previous one.
        SetFilterChanged(true);
        TfrmAllocChartVehicle window(this);
        window.Prepare();
        window.ShowModal();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
    }
}

// Does not compare the groups itself; it is the question to ask once GroupMatches has returned
// false. Only Yes gives true, so closing the dialog counts as No.
bool TdmAllocChartVehicle::ConfirmOtherGroup()
{
    return MessageDlg(QStringLiteral("Selected Group is different from Charge Group. If you wish to Recalculate the "
                                     "charges base on this new group you will have to go to the booking directly. Do "
                                     "you wish to continue Without updating the Charge Group ?"),
                      mtWarning, {mbYes, mbNo})
           == mrYes;
}

// Refusal is the default: a missing security module, a false answer and an exception all end in
// the same message and false. The caller therefore needs no message of its own.
bool TdmAllocChartVehicle::MayMoveRemote(const QString& ABookingNo, const QString& ASite)
{
    bool allowed = false;
    try {
        TdmSecurity* security = GetSecurity();
        allowed = security
                  && security->CheckSecurityItem(QStringLiteral("frmAllocChartVehicleUnit.MoveRemoteBooking"), QString(),
                                                 QStringLiteral("Move Remote Booking"), QStringLiteral("Alloc"),
                                                 ABookingNo, ASite, false, false, false,
                                                 QStringLiteral("Vehicle Allocation Chart"),
                                                 QStringLiteral("Move Remote Booking"));
    } catch (const std::exception&) {
        // The check raises its own refusal; the charts say it in their words.
        allowed = false;
    }
    if (!allowed)
        MessageDlg(QStringLiteral("Moving a remote booking is prohibited!"), mtError, {mbOK});
    return allowed;
}

// The booking may have been changed while it was shown, so the counts are requested again with
// AAfterChange set. The returned text is not used here.
void TdmAllocChartVehicle::ViewBooking(const TReturn& AReturn)
{
    TDailyDiaryUIHelper::ShowBooking(AReturn.BookingNo);
    GetCounts(true);
}

// Only the start date of the action is used.
void TdmAllocChartVehicle::ShowDailyDiary(const TReturn& AReturn)
{
    TDailyDiaryUIHelper::ShowDailyDiary(AReturn.StartDate);
}

// Throws when no vehicle is selected, whereas CreateBooking shows a message in that case, so
// callers must be ready to catch it.
void TdmAllocChartVehicle::ShowVehicle(const TReturn& AReturn)
{
    if (AReturn.RegNo.isEmpty())
        throw EQVVehicleAllocation(QStringLiteral("There is no vehicle selected!"));
    TDailyDiaryUIHelper::ShowVehicle(AReturn.RegNo);
}
