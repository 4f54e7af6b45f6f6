#pragma once

#include "ClientCommon/UdmBaseDataClass.h"
#include "vcl/DateTime.h"

#include <QString>

#include <functional>
#include <memory>

class TDataSet;
class TDataSource;
class TMWClientQuery;
class TRaveSystem;

// The older daily diary's data: the booking diary of the sites from the catalogue, capped at
// 1000 rows, and the direct return written into the booking, its vehicle rows and the vehicles'
// statistics.
class TdmDailyDiary : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TdmDailyDiary(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmDailyDiary() override;

    // Creates the window, shows it modally and frees it.
    void ShowDiary(const QString& ASiteID, TDateTime ADate);
    // ASites: the selector's list of quoted site ids. The row count.
    int LoadDiary(const QString& ASites, bool AAllToDate, TDataSource* ADataSource, TDateTime ADate);
    TMWClientQuery* qryDailyDiary() const { return m_diary.get(); }

    QString GetBookingNo() const { return Text("BOOKING_NO"); }
    QString GetBookingStatus() const { return Text("BOOKING_STATUS"); }
    QString GetRegistrationNo() const { return Text("REGISTRATION_NO"); }
    QString GetVehicleStatus() const { return Text("VEHICLE_STATUS"); }
    QString GetBookVehicleID() const { return Text("BOOK_VEHICLE_ID"); }
    QString GetVehicleCurrentSite() const { return Text("VEHICLE_CURRENT_SITE"); }

    void ReturnBooking(const QString& ABookingNo);
    // RETURNED into the booking, its on-hire vehicle rows and the statistics of the vehicles
    // out on it, in one transaction; a refusal writes nothing.
    void ForceReturnBooking(const QString& ABookingNo);
    bool PreRentalCheck();
    void ShowBooking();
    bool InspectVehicle();
    // A server layout (".fr3") through the bulk printer, any other setting the program's
    // "DailyDiary.rav" over the diary (dscDailyDiary); false when that was cancelled.
    bool PrintDiary(const QString& ASites, bool AAllToDate, TDateTime ADate);
    // Where the local diary report goes: the lookup cache's output system when null.
    TRaveSystem* ReportSystem = nullptr;
    void PrintDeliveryCollectionReport();
    void GetGroupedDailyDiaryCounts(int& AOutstandingInterimBills, int& AUnpostedInvoices,
                                    int& AUnprintedUnemailedInvoices);
    // "<requested>,<unallocated>".
    QString GetCResAndUnallocatedCounts();

    // The site condition of the catalogue query: every id a literal with inner quotes doubled.
    static QString SiteCondition(const QString& ASites);
    void SetClock(std::function<TDateTime()> AClock) { m_clock = std::move(AClock); }

private:
    QString Text(const char* AField) const;
    void CalcFields(TDataSet* ADataSet);

    std::unique_ptr<TMWClientQuery> m_diary;
    std::function<TDateTime()> m_clock;
    QString m_sites;
    TDateTime m_date;
};
