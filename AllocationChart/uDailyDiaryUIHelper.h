#pragma once

#include "vcl/DateTime.h"

#include <QString>

class TMWPooledSimpleClient;

// What the diaries, the charts and other windows share: opening a booking or a vehicle, the
// return, the pre-rental check, mobile jobs, the diary reports, the status-bar counts, and the
// three openers of the diaries. Static functions only.
class TDailyDiaryUIHelper
{
public:
    TDailyDiaryUIHelper() = delete;

    static void ShowBooking(const QString& ABookingNo);
    static void ShowVehicle(const QString& ARegistrationNo);
    // The booking engine's return, or with ACheckIn the check-in window. True when the booking
    // is no longer on hire afterwards, so that a cancelled check-in is not counted as a return.
    static bool ReturnBooking(const QString& ABookingNo, bool ACheckIn);
    static bool PreRentalCheck(const QString& ABookingNo, const QString& ABookVehicleID,
                               const QString& ARegistrationNo, const QString& ACurrentSite, bool AHasDelColAddress);
    static bool CreateBookingMobileJob(const QString& ABookingNo, const QString& ASecondaryID);
    static bool CreateVehicleInspection(const QString& ARegistrationNo, const QString& ACurrentRegNo,
                                        const QString& ASite);
    // The pick-up of a booking of the vehicle within two hours either side of ANow; 0 when none.
    static TDateTime InspectionDue(const QString& ACurrentRegNo, TDateTime ANow);

    static void PrintDailyDiary(const QString& ASites, bool AAllToDate, TDateTime ADate);
    static void PrintVORDailyDiary(const QString& ASites, bool AAllToDate, TDateTime ADate);
    static void PrintDeliveryCollectionReport();
    // "yyyy/mm/dd|<sites with ' as ^>|TRUE" — the id the diary report reads its choices from.
    static QString DiaryReportItemID(const QString& ASites, bool AAllToDate, TDateTime ADate);
    // The setting's value up to its first ".fr3"; empty without one.
    static QString ReportNameOf(const QString& ASetting);

    static void GetFlashCounts(bool AFlag, int& ARequested, int& AUnallocated, int& ATasks, int& AEnquiries);
    static void GetGroupedDailyDiaryCounts(const QString& ASiteID, int& AOutstandingInterimBills,
                                           int& AUnpostedInvoices, int& AUnprintedUnemailedInvoices);

    // The openers: the window is chosen here by BOOKING_USE_NEW_DAILY_DIARY.
    static void ShowDailyDiary(TDateTime ADate);
    static void ShowTasksDailyDiary(TDateTime ADate);
    static void ShowVORDailyDiary(TDateTime ADate);

    // The client the booking and vehicle modules use; the program's connection when none is set.
    static TMWPooledSimpleClient*& Client();

private:
    static void PrintDiaryReport(const QString& ASetting, const QString& ASites, bool AAllToDate, TDateTime ADate);
};
