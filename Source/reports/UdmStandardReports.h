#pragma once

#include "ClientCommon/UdmBaseDataClass.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QStringList>
#include <QVariantList>

#include <functional>

class QComboBox;
class TDataSet;
class TkbmMemTable;
class TMWClientQuery;
struct TReportInputs;
struct TReportLayout;

// The data module of the standard reports: each report's rows from the server
// ("MANAGEMENTREPORTS") or from a statement of its own, into memory tables, prepared and handed
// to its layout: a named report of "CustRep.rav" or a layout file of its own beside the program.
class TdmStandardReports : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TdmStandardReports(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmStandardReports() override;

    // How a layout is shown: "CustRep.rav" reports through the report system's output choice,
    // the other layouts in the preview. Replaceable (tests).
    enum class TLayoutKind { Rave, FastReport };
    using TOutput = std::function<void(TLayoutKind AKind, const TReportLayout& ALayout, const TReportInputs& AInputs)>;
    TOutput Output;
    // The Rave project of the named reports, beside the program.
    QString RaveProject = QStringLiteral("CustRep.rav");

    // --- server-fed reports
    void RunInsuranceExpiryReport(TDateTime AFrom, TDateTime ATo);
    void RunBadRiskReport(const QString& AClientName, const QString& AClientType);
    void RunClientValueReport(const QString& AInvoiceSite, const QString& APUSite, const QString& AClientName,
                              const QString& AOrigSite, TDateTime AFrom, TDateTime ATo);
    void RunLengthOfHireReport(const QString& AInvoiceSite, const QString& APUSite, const QString& AClientName,
                               const QString& AOrigSite, TDateTime AFrom, TDateTime ATo);
    void RunPricePerDayReport(const QString& AInvoiceSite, const QString& APUSite, const QString& AClientName,
                              const QString& AOrigSite, TDateTime AFrom, TDateTime ATo);
    void RunMaintenanceHistoryReport(const QString& ARegNo, const QString& AJobNo, TDateTime AFrom, TDateTime ATo);
    void RunOnStopReport(const QString& AClientName, const QString& AClientType);
    void RunMOTDueReport(const QString& ACurrentSite, const QString& ABaseSite, bool AIncludeOffFleet, TDateTime AFrom,
                         TDateTime ATo);
    void RunRoadFundDueReport(const QString& ACurrentSite, const QString& ABaseSite, bool AIncludeOffFleet,
                              TDateTime AFrom, TDateTime ATo);
    void RunServiceDueReport(const QString& ACurrentSite, const QString& ABaseSite, bool AIncludeOffFleet,
                             TDateTime AFrom, TDateTime ATo);
    void RunVehicleByGroupReport(const QString& ASite);
    void RunSourceOfBookingReport(const QString& ASite, TDateTime AFrom, TDateTime ATo);
    void RunTurnoverReport(const QString& ASite, TDateTime AFrom, TDateTime ATo);
    void RunSiteRevenueReport(const QString& ASite, TDateTime AFrom, TDateTime ATo);
    void RunAccountRevenueReport(TDateTime AFrom, TDateTime ATo);
    void RunMileageSlippageReport(const QString& ASite, TDateTime AFrom, TDateTime ATo);
    void RunInvoiceActivityReport(const QString& ASite, const QString& APosted, TDateTime AFrom, TDateTime ATo);
    void RunClientDetailsReport(const QString& ANameStart);
    void RunChargeReport(const QString& ASite, TDateTime AFrom, TDateTime ATo);
    void RunBookingAnalysisReport(const QString& ASite, bool ACResOnly, const QString& AAccountNo,
                                  const QString& AUserName, TDateTime AFrom, TDateTime ATo);
    void RunMIReport(const QString& AAccountNo, TDateTime AFrom, TDateTime ATo);
    void ExportMIReport(const QString& AAccountNo, const QString& AFileName, TDateTime AFrom, TDateTime ATo);
    void ExportEU4Report(const QString& AFileName, TDateTime AFrom, TDateTime ATo);
    void RunVehicleMilesTravelledReport(const QString& ASite, bool AExcludeVOR, TDateTime AFrom, TDateTime ATo);

    // --- the tariff rate sheet
    void FillGroupList(QComboBox* AList);
    void FillRateList(QComboBox* AList);
    void PrintTariff(const QString& AGroup, const QString& ARate);
    QString GetPeriodDescription(const QString& APeriodId) const;

    // --- client statements
    void RunBookedOnDateReport(const QString& ASite, const QString& AAccount, bool AExcludeVOR, TDateTime AFrom,
                               TDateTime ATo);
    void RunVehicleTypeBookedReport(const QString& AInvoiceSite, const QString& APUSite, const QString& AClientName,
                                    const QString& AOrigSite, TDateTime AFrom, TDateTime ATo);
    void RunSnapshotUtilisationReport();
    void RunPemry2Report();
    void RunPemry3Report();
    // Then "Export Completed".
    void ExportPemry2Report(const QString& AFileName);

    // --- booking revenue and the day-sheet analysis
    void RunBookingRevenueReport(const QString& ASite, const QString& AClientType, int AVatOption, TDateTime AFrom,
                                 TDateTime ATo);
    // "For the Analysis, please select either Cash or Account - not All!" for client type "All".
    void AnalyseDaySheetBookings(const QString& AClientType, const QString& ASite, int AVatOption, TDateTime AFrom,
                                 TDateTime ATo);
    void RunItemsPerDaySheetReport();
    void RunBookingAnalysisPerDaySheetReport(bool AShowOnlyDifference, bool AHidePennyDifference);
    void RunDuplicateAnalysisSummaryReport();
    void RunItemTotalsPerSiteReport();

    // --- what the layouts read (their data connection names below)
    TkbmMemTable *mtVehDets, *mtAccountStats, *mtBookDets, *mtJobDets, *mtBadRisk, *mtOnStop, *mtInsExpiry,
        *memMileageSlippage, *memInvoiceActivity, *memClientDet, *memMI_Bookings, *memEU4, *memVehTravelledMiles_Range;
    TkbmMemTable *memTurnover, *memSiteRevenue, *memAcctRevenue, *memChargeReport, *memBookingAnalysis,
        *memVehTravelledMiles, *mtTariff, *memTmplPerds;
    TkbmMemTable *qryBookedOnDate, *q, *qrySnapShotUtil, *qryPemry2, *qryBookingRevenue;
    TkbmMemTable *qryBooking_AZ, *qryPayment_AZ, *qryBookingTotal_AZ;

    // --- pieces of the runs, each a rule of its own
    // The band of a vehicle's miles: above 2000 → 1, 501–2000 → 2, 1–500 → 3, else 4.
    static int MileageBand(int AMiles);
    // memVehTravelledMiles folded into memVehTravelledMiles_Range, one row per run of rows of
    // one registration (its last row's details, the run's miles and band).
    void BuildMileageRanges();
    // Whole days of an on-hire row: started days counting once four hours have passed, at least 1.
    static int OnHireDays(TDateTime AOutDate, const QString& AOutTime, TDateTime AInDate, const QString& AInTime);
    // The rental per day, to the penny with halves away from zero.
    static Currency RatePerDay(Currency ARentalTotal, int ADays);
    // The condition line of "Booked on Date" (each condition begins with AND).
    static QString BookedOnDateConditions(const QString& ASite, const QString& AAccount, bool AExcludeVOR,
                                          TDateTime AFrom, TDateTime ATo);
    // The filter of mtVehDets for one of the three vehicle reports.
    enum class TVehicleFilter { MOT, Tax, Service };
    static QString VehicleFilter(TVehicleFilter AKind, TDateTime AFrom, TDateTime ATo);
    // Folds repeated items of a booking into their first line and fills the working columns.
    void MarkDuplicateChargeItems();
    // The booking totals from their charge lines and payments.
    void TotalDaySheetBookings();
    // Whether a booking-totals row passes the two switches.
    bool BookingTotalPasses(TDataSet* ARow) const;
    // Loads a reply element: an empty or null one empties the table. A table with declared
    // columns keeps them and takes the reply's by name.
    static void LoadElement(TkbmMemTable* ATable, const QVariant& AElement);

private:
    QVariant Call(const struct TServiceFunction& AFunction, const QVariantList& AArgs);
    // Calls unless the table is open and the arguments are those of its last call.
    void FetchRemembered(const TServiceFunction& AFunction, const QVariantList& AArgs, TkbmMemTable* ATable,
                         QVariantList& ARemembered);
    // Every other fetch: false (nothing shown) when the reply is not an array.
    bool Fetch(const TServiceFunction& AFunction, const QVariantList& AArgs, TkbmMemTable* ATable);
    // The named report of "CustRep.rav" over every data connection; EReport names a report
    // the project lacks.
    void RunRave(const QString& AReportName, const QVariantMap& AParameters);
    void RunLayout(const QString& AFileName, const QMap<QString, TDataSet*>& ADataSets, const QVariantMap& AVariables);
    void RunVehicleReport(TVehicleFilter AKind, const char* AReport, const char* ASort, const QString& ACurrentSite,
                          const QString& ABaseSite, bool AIncludeOffFleet, TDateTime AFrom, TDateTime ATo);
    void FetchContractValues(const QString& AInvoiceSite, const QString& APUSite, const QString& AOrigSite,
                             TDateTime AFrom, TDateTime ATo);
    void RunContractReport(const char* AReport, const char* ASort, const QString& AInvoiceSite, const QString& APUSite,
                           const QString& AOrigSite, TDateTime AFrom, TDateTime ATo);
    // A pass-through statement's rows into the table (its columns, then AExtra appended).
    void OpenStatement(TkbmMemTable* ATable, const QString& ASql, const QVariantMap& AParams = {},
                       const QList<QPair<QString, int>>& AExtra = {});
    void OpenOnHire();
    QString CompanyContactName();
    QVariantMap AnalysisVariables() const;
    bool PrintTariffPage(const QString& AGroup, const QString& ARate, class TTariffSheetBuilder& ABuilder);

    QVariantList m_lastAccountStats, m_lastBadRisk, m_lastContract, m_lastInsExpiry, m_lastJobs, m_lastOnStop,
        m_lastVehicles;
    QStringList m_rates;
    QString m_templateRef;
    // The day-sheet analysis.
    QString m_customerLabel, m_vatLabel, m_analysisSite;
    bool m_showOnlyDifference = false, m_hidePennyDifference = false;
};
