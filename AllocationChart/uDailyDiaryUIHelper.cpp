/*
 * Carries out what the diary windows ask for: opening bookings and vehicles, returning hires,
 * creating mobile jobs, printing reports and fetching counts. Most actions build a short-lived
 * booking or vehicle object on the shared client, or pass the request to a service, so little is
 * kept between calls. The openers at the end choose between the newer windows and the older one by
 * a configuration setting. For the newer ones they create a diary, hand it to the window and
 * delete whichever diary the window holds afterwards.
 */
#include "AllocationChart/uDailyDiaryUIHelper.h"

#include "AllocationChart/fDailyDiary.h"
#include "AllocationChart/UdmDailyDiary.h"
#include "AllocationChart/fDailyDiaryTasks.h"
#include "AllocationChart/uAllocChartDailyDiaryServiceHelper.h"
#include "AllocationChart/uDailyDiary.h"
#include "AllocationChart/uStatusCountServiceHelper.h"
#include "ClientCommon/uGlobalCC.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uReportConfigGroup.h"
#include "Source/booking-screens/uBookinglistDailyDiaryServiceHelper.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/reports/uBulkReportPrinter.h"
#include "Source/reports/uReportUIManager.h"
#include "Source/vehicleops/uMobileJobCreationBuilder.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "Source/vehicles/UdmVehicle.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/FieldAccess.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"

#include <cmath>
#include <memory>

namespace {

// Both statuses mean that the vehicle is still out. Blanks and letter case are ignored.
bool IsOnHire(const QString& AStatus)
{
    const QString status = AStatus.trimmed().toUpper();
    return status == u"ON HIRE" || status == u"OVERDUE_CI";
}

} // namespace

// Returns a reference, so the caller can assign the client as well as read it. It is null until
// assigned, and the booking, vehicle and older diary objects made here all receive it.
TMWPooledSimpleClient*& TDailyDiaryUIHelper::Client()
{
    static TMWPooledSimpleClient* client = nullptr;
    return client;
}

void TDailyDiaryUIHelper::ShowBooking(const QString& ABookingNo)
{
    TCSBOOKING booking(nullptr, Client());
    booking.DisplayBooking(ABookingNo);
}

void TDailyDiaryUIHelper::ShowVehicle(const QString& ARegistrationNo)
{
    TdmVehicle vehicle(nullptr, false, Client());
    vehicle.EditVehicle(ARegistrationNo, 0, 1);
}

bool TDailyDiaryUIHelper::ReturnBooking(const QString& ABookingNo, bool ACheckIn)
{
    TCSBOOKING booking(nullptr, Client());
    // The booking is read, placed on its first vehicle and given its billing settings before
    // either route runs, as both work on this one object.
    booking.getBkRecs(ABookingNo);
    booking.GotoFirstBookVehicle();
    booking.LoadBillingConfiguration();
    booking.LoadSplitBillingConfiguration();
    if (ACheckIn)
        booking.CheckIn(false);
    else
        booking.ReturnBooking();
    // What the server now holds: a check-in window that was cancelled left the hire on hire.
    booking.ReloadBooking();
    // True means that the reloaded status is no longer an on-hire one, not merely that the
    // check-in or return call came back.
    return !IsOnHire(booking.GetStatus());
}

bool TDailyDiaryUIHelper::PreRentalCheck(const QString& ABookingNo, const QString& ABookVehicleID,
                                         const QString& ARegistrationNo, const QString& ACurrentSite,
                                         bool AHasDelColAddress)
{
    TdmVehicle vehicle(nullptr, false, Client());
    // The setting and the mobile state are passed on as arguments and do not decide anything here;
    // DoPreRentalCheck is called even when both are off.
    const bool doCheck = QuorvelConfigManager()->BookingConfigGroup()->GetBookingDoPreRentalVehicleCheck();
    const bool mobile = TWEXMobile::GetInstance()->IsSiteMobileEnabled();
    return vehicle.DoPreRentalCheck(ARegistrationNo, true, doCheck, mobile, ACurrentSite, ABookingNo, ABookVehicleID,
                                    AHasDelColAddress, true);
}

bool TDailyDiaryUIHelper::CreateBookingMobileJob(const QString& ABookingNo, const QString& ASecondaryID)
{
    return TMobileJobCreationBuilder::CreateMobileJob(TWEXMobile::metBooking, ABookingNo, ASecondaryID, Now());
}

// Returns the earliest booked pick-up of the vehicle that lies less than two hours from ANow, or a
// zero moment if there is none.
TDateTime TDailyDiaryUIHelper::InspectionDue(const QString& ACurrentRegNo, TDateTime ANow)
{
    // The pick-up moment is a date and an "hh:nn" text: the days either side are read and the
    // two hours either side of now are judged here, in whole minutes.
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> query(layer->CreateRawQuery(true));
    layer->SetSQL(query.get(), QStringLiteral("select bv.\"PUDate\", bv.\"PUTime\" from \"BookVehicle\" bv "
                                              "where bv.\"RegistrationNo\" = :iregNo and bv.\"Status\" = 'BOOKING' "
                                              "and bv.\"PUDate\" <= :date and bv.\"PUDate\" >= :mindate "
                                              "order by bv.\"PUDate\", bv.\"PUTime\""));
    const double now = ANow.Value();
    // The values carry no names and follow the order of the placeholders: registration, latest
    // day, earliest day. At 23:00 the latest day is already tomorrow, so a pick-up at 00:30 is
    // read too.
    layer->OpenQuery(query.get(),
                     {ACurrentRegNo, QVariant::fromValue(TDateTime(std::floor(now + 2.0 / 24))),
                      QVariant::fromValue(TDateTime(std::floor(now - 2.0 / 24)))},
                     true, rlkFromComment);
    const qint64 nowMinutes = qRound64(now * 1440.0);
    // Rows come sorted by day and then by time text, so the first match is the earliest as long as
    // the hours are written with two digits.
    for (query->First(); !query->Eof(); query->Next()) {
        TDateTime time;
        // A blank or unreadable time counts as midnight at the start of the pick-up day.
        if (!TryStrToTime(FieldText(query.get(), "PUTime").trimmed(), time))
            time = TDateTime(0.0);
        const double pickUp = std::floor(query->FieldByName(QStringLiteral("PUDate"))->AsDateTime().Value())
                              + time.Value() - std::floor(time.Value());
        const qint64 minutes = qRound64(pickUp * 1440.0);
        // Both limits are exclusive: at 10:00 a pick-up from 08:01 to 11:59 matches, while 08:00
        // and 12:00 do not.
        if (minutes < nowMinutes + 120 && minutes > nowMinutes - 120)
            return TDateTime(minutes / 1440.0);
    }
    return TDateTime(0.0);
}

// The third argument is not used. The job is created even when no pick-up is near; it then gets
// the zero moment from InspectionDue.
bool TDailyDiaryUIHelper::CreateVehicleInspection(const QString& ARegistrationNo, const QString& ACurrentRegNo,
                                                  const QString&)
{
    return TMobileJobCreationBuilder::CreateMobileJob(TWEXMobile::metVehicle, ARegistrationNo, QString(),
                                                      InspectionDue(ACurrentRegNo, Now()));
}

// Packs the report's three inputs into one text separated by bars. For sites 'S1','S2' up to date,
// the day is followed by |^S1^,^S2^|TRUE. Quotes become carets in a copy, as ASites itself is
// constant.
QString TDailyDiaryUIHelper::DiaryReportItemID(const QString& ASites, bool AAllToDate, TDateTime ADate)
{
    return FormatDateTime(QStringLiteral("yyyy/mm/dd"), ADate) + u'|' + QString(ASites).replace(u'\'', u'^')
           + u'|' + (AAllToDate ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

// "Diary.fr3" gives "Diary", and whatever follows the extension is dropped too. The search is
// case-sensitive, and a setting without ".fr3" gives an empty name.
QString TDailyDiaryUIHelper::ReportNameOf(const QString& ASetting)
{
    const int at = ASetting.indexOf(QStringLiteral(".fr3"));
    return at < 0 ? QString() : ASetting.left(at);
}

void TDailyDiaryUIHelper::PrintDiaryReport(const QString& ASetting, const QString& ASites, bool AAllToDate,
                                           TDateTime ADate)
{
    // Queuing and printing share one try block, so a failure in either reaches the caller as
    // EBulkReportPrinter with the original message inside. Exceptions not derived from Exception
    // pass through unchanged.
    try {
        TBulkReportPrinter printer;
        printer.AddItemToPrint(DiaryReportItemID(ASites, AAllToDate, ADate), ReportNameOf(ASetting), false);
        printer.PrintQueuedItems(true, false, false);
    } catch (const Exception& e) {
        throw EBulkReportPrinter(QStringLiteral("Unable To Print Report: %1").arg(e.Message()));
    }
}

void TDailyDiaryUIHelper::PrintDailyDiary(const QString& ASites, bool AAllToDate, TDateTime ADate)
{
    PrintDiaryReport(QuorvelConfigManager()->ReportConfigGroup()->GetReportInternalDailydiary(), ASites, AAllToDate,
                     ADate);
}

void TDailyDiaryUIHelper::PrintVORDailyDiary(const QString& ASites, bool AAllToDate, TDateTime ADate)
{
    PrintDiaryReport(QuorvelConfigManager()->ReportConfigGroup()->GetReportInternalVORDailyDiary(), ASites,
                     AAllToDate, ADate);
}

void TDailyDiaryUIHelper::PrintDeliveryCollectionReport()
{
    ReportUIManager()->RunServerReport(
        QuorvelConfigManager()->ReportConfigGroup()->GetReportInternalDeliveryCollectionReport(), {}, {}, QString());
}

void TDailyDiaryUIHelper::GetFlashCounts(bool AFlag, int& ARequested, int& AUnallocated, int& ATasks,
                                         int& AEnquiries)
{
    TAllocChartDailyDiaryServiceHelper::GetInstance()->GetFlashCounts(AFlag, ARequested, AUnallocated, ATasks,
                                                                      AEnquiries);
}

void TDailyDiaryUIHelper::GetGroupedDailyDiaryCounts(const QString& ASiteID, int& AOutstandingInterimBills,
                                                     int& AUnpostedInvoices, int& AUnprintedUnemailedInvoices)
{
    TStatusCountServiceHelper::GetInstance()->GetGroupedDailyDiaryCounts(ASiteID, AOutstandingInterimBills,
                                                                         AUnpostedInvoices,
                                                                         AUnprintedUnemailedInvoices);
}

// --- the openers

namespace {

bool UseNewDiary()
{
    return QuorvelConfigManager()->BookingConfigGroup()->GetBookingUseNewDailyDiary();
}

// The window is a local object, so ShowDiary has to last until the user has finished. The diary is
// released to it as a raw pointer and taken back before the window is destroyed.
template <class TWindow>
void ShowNewDiary(std::unique_ptr<TDailyDiary> ADiary, TDateTime ADate)
{
    TWindow window(nullptr, ADiary.release());
    window.ShowDiary(ADate);
    // The window may have swapped its diary (the tasks window's tabs): free the one it holds.
    delete window.TakeDiary();
}

// Without a GlobalCC object the older window is opened with an empty site id.
void ShowOlderDiary(TDateTime ADate)
{
    TdmDailyDiary diary(nullptr, TDailyDiaryUIHelper::Client());
    diary.ShowDiary(GlobalCC() ? GlobalCC()->GetThisSiteID() : QString(), ADate);
}

} // namespace

void TDailyDiaryUIHelper::ShowDailyDiary(TDateTime ADate)
{
    if (!UseNewDiary()) {
        ShowOlderDiary(ADate);
        return;
    }
    auto diary = TDailyDiaryManager::GetInstance()->CreateDailyDiary();
    // The book list is updated before the window opens, and only on this route; the VOR and tasks
    // openers do not ask for it.
    TBookinglistDailyDiaryServiceHelper::GetInstance()->UpdateBookList();
    ShowNewDiary<TfrmDailyDiaryNew>(std::move(diary), ADate);
}

void TDailyDiaryUIHelper::ShowVORDailyDiary(TDateTime ADate)
{
    // The older window is not told which diary was wanted, so this fallback opens the same thing
    // as the one in ShowDailyDiary.
    if (!UseNewDiary()) {
        ShowOlderDiary(ADate);
        return;
    }
    ShowNewDiary<TfrmDailyDiaryNew>(TDailyDiaryManager::GetInstance()->CreateVORDailyDiary(), ADate);
}

// The setting for the newer diary is not consulted here: tasks open in their own window either
// way.
void TDailyDiaryUIHelper::ShowTasksDailyDiary(TDateTime ADate)
{
    ShowNewDiary<TfrmDailyDiaryTasks>(TDailyDiaryManager::GetInstance()->CreateTasksDailyDiary(), ADate);
}
