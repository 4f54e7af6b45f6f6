#pragma once

#include "AllocationChart/UdmAllocChartView.h"
#include "vcl/DateTime.h"
#include "vcl/Graphics.h"

#include <QStringList>

#include <functional>

class TCSALLOCDATA;
class TkbmMemTable;

// A user's action on a chart, carried to the chart's data modules.
struct TReturn
{
    enum TKind { rtContractHire = 0, rtDailyDiary = 1, rtViewBooking = 2, rtVehicle = 3, rtCreateBooking = 4,
                 rtNothing = 5 };
    TDateTime StartDate, StartTime, EndDate, EndTime;
    QString Site, Group, RegNo;
    int ReturnType = rtNothing;
    QString BookingNo, CurrentRegNo;
};

// What a grid chart row is shown by.
struct TChartFilters
{
    QString Site = QStringLiteral("All");
    QStringList Groups;
    QString Model = QStringLiteral("All");
    QString BaseSite = QStringLiteral("All");
    QString Category = QStringLiteral("All");
    QString VehicleType = QStringLiteral("All");
    QString Status = QStringLiteral("All");
    QString Registration;

    bool AllShown() const;
};

// The grid chart's table, its filters, the counts of waiting bookings and the booking drawn on it.
class TdmAllocChartBooking : public TdmAllocChartView
{
    Q_OBJECT
public:
    explicit TdmAllocChartBooking(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmAllocChartBooking() override;

    // After every log-on: the special dates, the fetcher, the site and all-sites mode.
    void Init(TCSALLOCDATA* AAllocData, const QString& ASiteID, bool AAllSites);
    bool GetChartData(TDateTime ADate);
    // True when the day headers must be drawn again.
    bool RefreshChart(TDateTime ADate);
    // "<requested>,<unallocated>".
    QString GetCounts(bool AAfterChange);
    QString GetSegmentStatus(int ACell);
    void CreateBooking(const TReturn& AReturn);
    TColor SpecialDateColour(TDateTime ADate);
    TDateTime GetStartDate() const { return m_startDate; }
    TChartFilters GetFilters() const;

    void SetGroups(const QString& ACommaText);
    void SetModel(const QString& AValue) { m_filters.Model = AValue; }
    void SetCategory(const QString& AValue) { m_filters.Category = AValue; }
    void SetVehicleType(const QString& AValue) { m_filters.VehicleType = AValue; }
    void SetStatus(const QString& AValue) { m_filters.Status = AValue; }
    // From a site combo item "<name>, <id>".
    void SetBaseSite(const QString& AComboItem);
    void SetRegistration(const QString& AText) { m_filters.Registration = AText; }
    void SetFilterChanged(bool AValue) { m_filterChanged = AValue; }
    void SetContractHire(bool AValue) { m_contractHire = AValue; }
    QString CountsSite() const { return m_countsSite; }
    void SetBookingCreator(std::function<void(const TReturn&, const QString& ASite)> ACreate)
    {
        m_createBooking = std::move(ACreate);
    }

    QString GetRegNo() const;
    QString GetGroup() const;
    QString GetCurrentSite() const;

    TkbmMemTable* qAllocChartCopy() const { return m_copy.get(); }
    TkbmMemTable* qAllocChart() const { return m_chart.get(); }
    TMWClientQuery* qSpecialDates() const { return m_specialDates.get(); }
    TMWClientQuery* qGroups() const { return m_groups.get(); }

    // The row filter of the chart table.
    static bool Accepts(const TChartFilters& AFilters, const QString& ACurrentSite, const QString& AGroup,
                        const QString& ACategory, const QString& ABaseSite, const QString& AModel,
                        const QString& AStatus, const QString& ARegistration);

protected:
    TCSALLOCDATA* m_allocData = nullptr;
    QString m_countsSite;
    bool m_allSites = false;
    bool m_chartOpen = false;
    bool m_contractHire = false;
    // The booking engine's new booking unless replaced.
    std::function<void(const TReturn&, const QString& ASite)> m_createBooking;

private:
    void ApplyFilter();

    std::unique_ptr<TkbmMemTable> m_copy;
    std::unique_ptr<TkbmMemTable> m_chart;
    std::unique_ptr<TMWClientQuery> m_specialDates;
    std::unique_ptr<TMWClientQuery> m_groups;
    TChartFilters m_filters;
    bool m_filterChanged = false;
    TDateTime m_startDate;
    TDateTime m_lastFetch;
};
