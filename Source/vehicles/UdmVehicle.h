#pragma once

#include "ClientCommon/UdmBaseDataClass.h"
#include "ui/Controls.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QWidget;
class TForm;
class TkbmMemTable;
class TMWClientQuery;
class TMWPooledSimpleClient;
class TqmServiceHelper;
class TQuorvelVehicleAvailability;
class TVehicleForSale;
struct TSearchVehicle;

// One change of a batch update: Amount -1 sets Value; otherwise Amount is added, Period -1 to
// a number, 0 days, 1 weeks, 2 calendar months to a date.
struct TBatchProcessRecord
{
    QString FieldName;
    QVariant Value;
    int Amount = -1;
    int Period = 0;
};

// One vehicle at a time: its "Vehicle" row (qVehicleDets) and "Vehicle Stats" row
// (qVehicleStats), both loaded by registration, and every operation on a vehicle record that
// needs the server or a window. A caller makes one for a task and frees it afterwards.
//
// The status is read-only in the statistics row unless the module is made with
// AllowStatusUpdate: status changes then reach the server only as single statements
// (TVehicleStatsManager.SetVehicleStatus), after which the loaded row takes the new status
// as its stored value.
class TdmVehicle : public TdmBaseDataClass
{
    Q_OBJECT
public:
    // AClient: the pooled client to bind to (nullptr: the program's connection, else the data layer's).
    explicit TdmVehicle(TComponent* AOwner = nullptr, bool AAllowStatusUpdate = false,
                        TMWPooledSimpleClient* AClient = nullptr);
    ~TdmVehicle() override;

    // The moment "now" of every operation; the system clock unless a caller drives it.
    std::function<TDateTime()> Clock = [] { return ::Now(); };

    TMWClientQuery* qVehicleDets() const { return m_vehicle; }
    TMWClientQuery* qVehicleStats() const { return m_stats; }
    TMWClientQuery* qOutstandingBookings() const { return m_outstanding; }
    // The vehicle still has bookings or rentals to come back; and the warning that refuses a
    // defleet for it.
    bool HasOutstandingBookings(const QString& ARegistrationNo);
    static QString OutstandingBookingsWarning();
    TMWClientQuery* qGroup() const { return m_group; }
    TVehicleForSale* GetVehicleForSale() const { return m_forSale; }
    bool AllowStatusUpdate() const { return m_allowStatusUpdate; }

    // --- loading
    // Loads unless both rows are open and hold the registration (trimmed); EAssertionFailed
    // "GetVehicleRecs : pRegNo is empty" for an empty one. An unknown registration leaves both
    // datasets open and empty.
    void GetVehicleRecs(const QString& ARegistrationNo, bool AForce = false);
    // Always reloads; an empty registration starts a new vehicle with its insert defaults.
    void LoadVehicle(const QString& ARegistrationNo);
    void LoadVehicleByCurrentRegNo(const QString& ACurrentRegNo);
    void CloseVehicle();
    bool DoesVehicleExist(const QString& ARegistrationNo);
    QString GetRegistrationNo();
    QString GetCurrentRegNo();
    QString GetGroup();
    QString GetVehicleStockCode();
    bool IsOnHire();
    bool IsOffFleet();

    // --- creating, editing and saving
    // 0 clears every required flag of "Vehicle"; 1 sets it on the entry fields; 2 nothing.
    void SetRequiredFields(int AMode);
    // True when the server took the changes, false when there was nothing to send; a refusal
    // raises EQVException "Failed To Resolve Transaction" and writes nothing. One transaction
    // holds the vehicle, its statistics, its sales state, the changes of AWithVehicle (rows
    // that belong to the vehicle, such as its attribute or check values) and, for a new
    // vehicle, its first FLEET, SITE and CHANGE_CURRENT_REG_NO periods.
    bool SaveVehicle(bool AIsNew, const QList<TDataSet*>& AWithVehicle = {});
    // The vehicle details window ("TfrmVehicleDetails": NewVehicle, AccessMode); saved on OK.
    bool EditVehicle(const QString& ARegistrationNo, int AAccessMode, int ARequiredMode);
    void NewVehicle(bool AWithNewVehicleWindow);
    // The new-vehicle window ("TfrmNewVehicle"): 203 shows the full details, 204 starts another.
    void AddNewVehicle();
    // The check of a fleet dialog: every yellow data-aware edit and lookup combo holds text and
    // every yellow date-time edit a date; else "Please Check Mandatory Fields" and false.
    bool CheckMandatoryFields(QWidget* AEntryWindow);

    // --- status and fleet operations: messages are shown, nothing raises
    void ResetToAvailable();
    void DefleetRefleetVehicle();
    void ToggleRivalFleet();
    void SetPossibleExtension(const QString& ARegistrationNo, bool AFlag);
    void MoveVehicleToSite(const QString& ARegistrationNo, const QString& ASite);
    void OpenGroups();
    // The make-and-model list; the chosen row goes into the vehicle, each field only when it
    // differs, "Model" only when empty. False when cancelled.
    bool SelectMakeModel();
    // The registration lookup over the vehicle row; AMessage lists its errors ("code : message"
    // a line) and ARetry is set for the codes 1000 and 120. EQVException "Please enter a
    // registration no." without a registration.
    void LookupVehicleDetails(QString& AMessage, bool& ARetry);

    // --- check-out, return and check-in
    void ValidateVehicleForCheckOut(const QString& ARegistrationNo, const QString& ABookingNo,
                                    const QString& APickupSite);
    void PrepareVehicleForCheckOut(const QString& ARegistrationNo, const QString& APickupSite, bool AReload,
                                   const QString& ABookingNo, const QString& ABookVehicleID, TDateTime AReturnDate,
                                   TDateTime APickupDate, bool AHasDelivery, bool APreRentalCheckOption,
                                   bool ADoPreRentalCheck);
    bool DoPreRentalCheck(const QString& ARegistrationNo, bool AReload, bool AAlwaysCheck, bool AMobileOption,
                          const QString& APickupSite, const QString& ABookingNo, const QString& ABookVehicleID,
                          bool AHasDelivery, bool APreRentalCheckOption);
    // The check's readings onto the statistics (with AUpdateStatistics), then one save of the
    // vehicle, its statistics and AWithVehicle; the status becomes "READY" after it.
    void CompletePreRentalCheck(bool AUpdateStatistics, const QList<TDataSet*>& AWithVehicle = {});
    void CheckOutVehicle(const QString& ARegistrationNo, bool AAddToRivalFleet, bool ASkipReadyCheck, int AVOR,
                         int APossibleExtension, const QString& ASite);
    void ReturnVehicle(const QString& ARegistrationNo, const QString& ASite);
    void DisplayVehNotes();

    // --- warnings against a booking
    // A memory table of the check-out validation layout (kind 64); the caller frees it.
    TkbmMemTable* GetVehicleWarnings(const QString& ARegistrationNo, TDateTime ACheckInDate, TDateTime APickupDate);
    void GetVehicleWarningsText(const QString& ARegistrationNo, QString& AText, TDateTime ACheckInDate,
                                TDateTime APickupDate);
    // Exception "Aborted due to Vehicle Warnings!" unless the warnings window closes with OK.
    void CheckVehicleWarnings(const QString& ARegistrationNo, TDateTime ACheckInDate, TDateTime APickupDate);
    void GetVehicleExitWarnings(const QString& ARegistrationNo, QString& AText, TDateTime ACheckInDate);
    void CheckVehicleExitDetails(const QString& ARegistrationNo, TDateTime ACheckInDate);
    int GetPredictedMiles(const QString& AGroup, TDateTime ACheckInDate, TDateTime APickupDate);
    QString GetMilesPerDayToExit();
    bool IsExitDateValid();
    bool IsExitMileageValid();

    // --- fleet history
    TQuorvelVehicleAvailability* GetVehicleAvailability();
    TMWClientQuery* GetFleetHistoryDataset();
    void LoadFleetHistory();
    void ShowVehicleHistory();
    // Exception with the reason when the date is refused; nothing is written then.
    void ChangeOnfleetDate(TDateTime ANewDateTime);
    void ChangeDefleetDate(TDateTime ANewDateTime);

    // --- insurers' vehicle code
    // The "ABI Vehicle Picker" on the vehicle's current ABICODE; the choice is written into
    // the vehicle row, saved with it. False when cancelled or no picker is registered.
    bool SelectABICode();

    // --- registration change
    // True when another vehicle holds the plate as its registration or its shown plate, whatever
    // its status.
    bool CurrentRegNoExists(const QString& APlate);
    // The plate, its fleet history and every booking row of the registration in one server
    // transaction; the loaded row then holds the new plate as stored. Raises the server's refusal.
    void ChangeCurrentRegNo(const QString& ANewPlate, const QString& ANotes);
    // The "Change Registration" window on this module.
    void ShowChangeRegistration();

    // --- maintenance jobs
    TMWClientQuery* qVehMain();
    TMWClientQuery* qMainHdr();
    TMWClientQuery* qMainDets();
    TMWClientQuery* qSupplier();
    TMWClientQuery* qVehExpenses();
    // The job types (and lines) sorted by description, and the job: that number's row, or an
    // empty set to insert into.
    void OpenMaintenanceJob(const QString& AJobNo);
    // An empty job set with one inserted row of the defaults for the authorised user.
    void NewMaintenanceJob(const QString& AUserID);
    // The user authorises first ("Invalid Password, aborting!" without one); then a new job
    // in the maintenance window. False when refused or cancelled.
    bool NewMaintenanceJob();
    // The user who authorises a new job: the rights module's prompt unless a caller sets it;
    // empty when none.
    std::function<QString()> AuthoriseJobUser;
    // The maintenance window ("TfrmVehicleMaintenance") on the open job; OK applies it,
    // anything else cancels its edits. EAssertionFailed without an open job.
    bool EditMaintenanceJob();
    // The job of the current expense row in the maintenance window.
    bool ViewExpenseJob();
    // The expenses window ("TfrmVehicleExpenses") over the vehicle's jobs.
    void ShowExpenses();
    // REPORT_INTERNAL_VEHICLE_JOB names the report: a ".fr3" report type is queued and
    // printed, anything else runs "VehicleJob.rav" of the program folder (its errors swallowed).
    void PrintMaintenanceJob();
    void ApplyMaintenanceJob();
    void LoadExpenses();
    // VAT to 4 places at the job date's rate unless the supplier or the job type charges none;
    // writes "Gross Price" := "Net Price" + VAT.
    Currency CalcMaintenanceVAT();
    Currency JobVAT() const { return m_jobVat; }
    // The rate of tax code "T0" at the date, fetched again only for another date.
    Currency GetJobVatRate(TDateTime ADate);
    // How a rate is fetched; the rate of tax code "T0" at the date unless a caller wraps it.
    std::function<Currency(TDateTime)> JobVatRateSource;

    // --- search
    // One condition on a text field: a leading comparison (=, <>, <, <=, >, >=) compares with
    // the rest as one quoted literal; otherwise LIKE for a pattern with % or *, else =.
    static QString TextCondition(const QString& ATable, const QString& AField, const QString& AValue);
    // " WHERE " and the criteria's conditions joined by " AND "; a registration without "%"
    // searches alone. Empty for no criteria.
    static QString BuildSearchWhere(const TSearchVehicle& ACriteria);
    void BuildSearchWhere(const TSearchVehicle& ACriteria, QString& AWhere);
    // The search result, from the search query or, with attribute criteria, the attribute one.
    TMWClientQuery* qVehicleList();
    void RunVehicleSearch(const TSearchVehicle& ACriteria);
    // The condition of the last search ("WHERE ..."), empty when it had none.
    QString ListWhere() const { return m_listWhere; }
    // The search window on a fresh criteria object; "name=value" presets set its group
    // selectors. True after a search (10100); "New Vehicle" (10101) starts the quick window.
    bool ShowVehicleSearch(const QStringList& APresets = {});
    // The list's search action: the search window without presets.
    bool FindVehicles();
    // The search, then the list; in select mode the current row's values when it has rows.
    struct TSelectedVehicle
    {
        QString RegistrationNo, BaseSite, CurrentRegNo;
        int MilesToDate = 0;
    };
    void SelectVehicle(bool ASelectMode, const QStringList& APresets, TSelectedVehicle& ASelected);
    // The search, then the list in select mode: while it closes with OK on a vehicle, that
    // vehicle is opened in the details window and the list shown again.
    void ShowVehicles();
    // The details window (access mode 0, required mode 1) for the list's current vehicle.
    void ViewListedVehicle();
    // The vehicles of the list sorted by "Current Site; Group" for the report.
    TkbmMemTable* memVehicleList();
    // "VehicleList.rav" through IVehicleListReport: "rptSummary" when the user wants just a
    // summary, else "rptVehicleList". Errors are swallowed.
    void PrintVehicleList();
    static bool CanPrintVehicleList();

    // --- batch update
    // Remembers the quoted, comma-separated registrations and shows "TfrmVehicleBatchProcess".
    void ShowBatchProcess(const QString& ARegistrations);
    void SetBatchRegistrations(const QString& ARegistrations) { m_batchRegistrations = ARegistrations; }
    TMWClientQuery* qBatchProcess();
    // Every change on every remembered vehicle, then one resolve; a null date or distance is
    // left as it is by an increase. False, with "There are no vehicles to process!", without vehicles.
    bool ApplyBatchProcess(const QList<TBatchProcessRecord>& AItems);

    // SaveVehicle with the vehicle's status set to AStatus (when not empty) and the periods
    // AFleetHistory asks the availability object for, in the same transaction.
    bool SaveVehicleWith(bool AIsNew, const QList<TDataSet*>& AWithVehicle, const QString& AStatus,
                         const std::function<void(TQuorvelVehicleAvailability*)>& AFleetHistory);

private:
    TMWClientQuery* NewQuery(const QString& AName, const QString& ASql, const QString& ATable, const QString& AKeys);
    void PrepareFields();
    void LoadFromServer(const QString& ARegistrationNo);
    void OnVehicleInserted();
    void OnStatsInserted();
    QString Status();
    QString SiteID();
    // The loaded status takes AStatus as its stored value, other pending edits kept.
    void AcceptStatus(const QString& AStatus);
    void SetStatusOnServer(const QString& AStatus);
    void EnsureLoaded(const QString& ARegistrationNo);
    void OnHireQuestion();
    void PickupSiteQuestion(const QString& APickupSite);
    TModalResult ShowWindow(const QString& AClassName, const QVariantMap& AArgs);
    // EQuorvelUIManager "<class> is not available yet" when no factory makes it.
    TForm* CreateWindow(const QString& AClassName, const QVariantMap& AArgs);
    int FirstCount(const QString& AQueryName, const QVariantList& AParams);
    int PredictedTotal(TDateTime ACheckInDate, TDateTime APickupDate);
    QStringList WarningLines(TDateTime ACheckInDate, TDateTime APickupDate, bool AWindow);

    bool m_allowStatusUpdate;
    TMWClientQuery* m_vehicle;
    TMWClientQuery* m_stats;
    TMWClientQuery* m_outstanding;
    TMWClientQuery* m_group;
    TVehicleForSale* m_forSale;
    TQuorvelVehicleAvailability* m_availability = nullptr;
    TMWClientQuery* m_fleetHistory = nullptr;
    TqmServiceHelper* m_services;
    TMWClientQuery* m_vehMain = nullptr;
    TMWClientQuery* m_mainHdr = nullptr;
    TMWClientQuery* m_mainDets = nullptr;
    TMWClientQuery* m_supplier = nullptr;
    TMWClientQuery* m_vehExpenses = nullptr;
    TMWClientQuery* m_vehicleList = nullptr;
    TkbmMemTable* m_memVehicleList = nullptr;
    TMWClientQuery* m_batchProcess = nullptr;
    QString m_batchRegistrations;
    QString m_listWhere;
    Currency m_jobVat;
    bool m_jobVatRateKnown = false;
    TDateTime m_jobVatDate;
    Currency m_jobVatRate;
    void EnsureJobQueries();
    void WireJobFields();
};
