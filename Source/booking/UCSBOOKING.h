#pragma once

#include "ClientCommon/UdmBaseDataClass.h"
#include "Source/booking/IBookingScreens.h"
#include "Source/booking/IdmChangeover.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class IBookingInsuranceHistory;
class TBooking;
class TBookingBilling;
class TBookingCharges;
class TBookingRows;
class TBookingStatusRules;
class TDataSet;
class TField;
class TkbmMemTable;
class TMWClientQuery;
class TMWPooledSimpleClient;
class TQuorvelServiceHelper;
class TRateInterpreter;
class TdmVehicle;

// The check-out put the booking ON HIRE and then its rental agreement failed to print: the hire
// stands, and the agreement can be printed again.
VCL_DECLARE_EXCEPTION(EAgreementNotPrinted, Exception)

// One open booking: its rows in client datasets fed by the server's booking load, the
// checks and the one transaction of its save, and the getters the booking commands share.
// Whoever creates it frees it; nothing is shared with another module.
class TCSBOOKING : public TdmBaseDataClass
{
    Q_OBJECT
public:
    // AClient: the pooled client to bind to (nullptr: the program's connection).
    explicit TCSBOOKING(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TCSBOOKING() override;

    // A reload listener: called with 0 after every reload, failed or not.
    using TReloadListener = std::function<void(int)>;
    struct TListenerEntry
    {
        int Id = 0;
        TReloadListener Callback;
    };

    // --- datasets: the rows part's, under the names the screens use
    TBookingRows& Rows() const { return *m_rows; }
    TMWClientQuery* qryBooking() const;
    TMWClientQuery* qryBookVehicle() const;
    TMWClientQuery* qryNewBkVehicle() const;
    TMWClientQuery* qryCHRGLINE() const;
    TMWClientQuery* qryBKExtension() const;
    TMWClientQuery* qryBKInsurance() const;
    TMWClientQuery* qryDispBKIns() const;
    TMWClientQuery* qryBKClient() const;
    TkbmMemTable* memClientPhoto() const;
    TMWClientQuery* qryBKPayments() const;
    TMWClientQuery* qInvoiceClientName() const;
    TMWClientQuery* qBookingContacts() const;
    TMWClientQuery* qDataSync() const;
    TMWClientQuery* qDataSyncVersionNo() const;
    TMWClientQuery* qryUpdtVehicle() const;
    TMWClientQuery* qryTouchVehicle() const;
    TMWClientQuery* qryBookingExists() const;
    TMWClientQuery* qVersions() const;
    TMWClientQuery* qryAddDrvList() const;
    TMWClientQuery* qClientIns() const;
    TMWClientQuery* qCresAction() const;
    TMWClientQuery* qryCreditCards() const;
    TMWClientQuery* qClientContacts() const;
    TMWClientQuery* qryValidReg() const;
    TMWClientQuery* qryAccountInfo() const;
    TMWClientQuery* qConflictingBookings() const;
    TMWClientQuery* qryFutureBookings() const;
    TMWClientQuery* qryTMPLITEMS() const;
    TMWClientQuery* qryGroupRates() const;
    TMWClientQuery* qInvoices() const;
    TMWClientQuery* qInterimBills() const;
    TMWClientQuery* qBookingPreviouslyBilledAmount() const;
    TMWClientQuery* qBookingFinancials() const;
    TMWClientQuery* qVehicleMakeModel() const;
    TMWClientQuery* qNoteCount() const;
    // Scratch copies of the booking row and its charge lines; never filled by an open.
    TMWClientQuery* qBookingCopy() const;
    TMWClientQuery* qChrglineCopy() const;
    TMWClientQuery* qRivalVehicle() const;
    TMWClientQuery* qVehicleCategory() const;
    // Quote header and lines of the pricing services, in the memory-table binary format.
    TkbmMemTable* MTQTHDR() const;
    TkbmMemTable* mtChargeLine() const;
    // A scratch copy of charge lines; its fields are those of the lines copied into it.
    TkbmMemTable* MTTmp() const;
    TkbmMemTable* mtErrorBks() const;
    TkbmMemTable* mtSummaryDetails() const;
    TdmVehicle* Vehicle() const { return m_vehicle; }
    TRateInterpreter* RateInterpreter() const { return m_rateInterpreter; }

    // --- cached state
    bool HasInsuranceRecord = false;
    bool Reloading = false;
    bool ChargeEditorOpen = false;
    QString BookingNo() const { return m_bookingNo; }
    int DataSyncVersionNo() const { return m_dataSyncVersionNo; }
    bool ChargeVATFlag() const { return m_chargeVATFlag; }
    bool ForceRecreateQuote() const { return m_forceRecreateQuote; }
    bool LastResolveOk() const { return m_lastResolveOk; }
    bool ResolveErrorReloaded() const { return m_resolveErrorReloaded; }
    TDateTime LoadedChargeFrom() const { return m_loadedChargeFrom; }
    TDateTime LoadedChargeTo() const { return m_loadedChargeTo; }
    TDateTime LoadedCODate() const { return m_loadedCODate; }
    TDateTime LoadedCOTime() const { return m_loadedCOTime; }
    TDateTime LoadedCIDate() const { return m_loadedCIDate; }
    TDateTime LoadedCITime() const { return m_loadedCITime; }
    QString LoadedTariffNo() const { return m_loadedTariffNo; }
    QString LoadedTariffPeriodId() const { return m_loadedTariffPeriodId; }
    QString LoadedRequiredGroup() const { return m_loadedRequiredGroup; }
    // Whether this module holds the handler of internal event 997, 998 or 999.
    bool EventHandler997() const { return m_handles997; }
    bool EventHandler998() const { return m_handles998; }
    bool EventHandler999() const { return m_handles999; }

    // --- settings read once at construction
    bool VisRegistered = false;
    bool RivalEnabled = false;
    bool RivalInvisible = false;
    int LicenceCheckWeeks = 28;
    bool NetworkDriverRiskEnabled = true;
    bool DisablePaymentsForAccounts = false;
    bool UseWexPayments = false;
    bool BrokerSystem = false;

    // The moment "now" of every operation; the system clock unless a caller drives it.
    std::function<TDateTime()> Clock = [] { return ::Now(); };

    // --- loading, reloading, saving
    // Raises "Failed to load booking" when the reply's status is not "OK".
    void getBkRecs(const QString& ABookingNo);
    void ReloadBooking();
    void RefreshBookVehicles();
    // Raises "Failed to Get Booking Client Details" when the status is not "OK".
    void LoadBookingClient(const QString& AClientNo);
    void LoadClientPhoto(const QString& AClientNo);
    // True when saved or nothing needed saving; false when the save collided with another
    // user's change and the user reloaded the booking.
    bool SaveBooking();
    // The booking's row version as the server now holds it: a save or a service raised it,
    // or an update that changed nothing left it as it was.
    void FollowServerBookingVersion();
    bool EnsureBookingSaved();
    bool GetBookingExists();
    bool GetHasClient();
    bool ConfirmSaveBooking();
    // Changeovers run through the booking screens' changeover module; "not available yet"
    // until that is registered.
    void NewVehicleChangeover(bool ACopyCollection);
    void PerformPlannedChangeover();
    // The rows read again after a changeover; the replaced row checked in when asked, then the new row current.
    void AfterChangeover(const IdmChangeover::TResult& AResult);
    int RegisterListener(TReloadListener AListener);
    void UnregisterListener(int AId);
    // The conflict dialog of a refused booking or vehicle row.
    void qryBookingResolveError(TMWClientQuery* ADataSet, const QString& AKey, const QString& AMessage);

    // --- internal events
    void HandleEvent999(const QString& APayload);
    void HandleEvent998(const QString& APayload);
    void HandleEvent997(const QString& APayload);
    // What event 998 and 999 hand on: the payments refresh and the portal totals update of
    // the modules that build them (nothing until they are set).
    std::function<void()> OnPaymentsChanged;
    std::function<void(const QString&)> OnPortalTotals;

    // --- getters and small commands
    QString GetBookingNo();
    QString GetClientNo();
    QString GetRequiredGroup();
    QString GetBrokerBookingId();
    QString GetSupplierId();
    QString GetSupplierLocationId();
    QString GetTrimmedClientNo();
    QString GetClientName();
    bool GetIsAccountClient();
    int GetTariffSystem();
    bool GetTariffPeriodIsBlank();
    bool GetIsRecalcPending();
    bool GetUseGraceDays();
    bool GetHasChanges();
    // What a save would send that is not on the server yet, one text per changed row of the
    // booking, its vehicle rows, charge lines, extensions, insurance and contacts (values
    // included, so two states can be compared); empty when nothing is unsaved.
    QStringList GetUnsavedChanges();
    bool GetHasUnsavedChanges() { return !GetUnsavedChanges().isEmpty(); }
    void GotoFirstBookVehicle();
    void GotoLastBookVehicle();
    QString GetRegistrationNo();
    QString GetVehicleCurrentSite();
    QString GetRowRegistrationNo();
    QString GetPUSite();
    bool GetIsPlannedChangeoverRow();
    TDateTime GetRowPickupDateTime();
    bool GetHasPlannedChangeover();
    TDateTime GetPickupDateTime();
    TDateTime GetReturnDateTime();
    TDateTime GetChargeFromDateTime();
    TDateTime GetChargeToDateTime();
    TDateTime GetRequiredCODate();
    TDateTime GetRequiredCIDate();
    TDateTime GetRequiredCOTime();
    TDateTime GetRequiredCITime();
    void SetChargeToDateTime(TDateTime AMoment);
    void SetPendingRecalc(bool AFlag);
    void SetFinalInvoiced(int AValue);
    int GetDataSyncVersionNo();
    bool GetIsDataSyncCurrent();
    bool GetIsBrokeredVehicleBooking();
    // Fills an empty BOOKED_BY with the signed-in user's name in upper case and a null or
    // zero BOOKED_ON with now.
    void StampBookedByAndOn();
    // The "PU & Return Edit" dialog on the first vehicle's pick-up and the current vehicle's
    // return; "not available yet" until the booking screens register it.
    void EditPickupAndReturn();
    void ReloadVehicle(const QString& ARegistrationNo);
    bool GetHasClientGraceDayConfiguration();
    // The booking's insurance log, made on first use by the insurance subsystem and loaded for
    // the booking; owned by the module.
    IBookingInsuranceHistory* GetInsuranceHistory();
    // The booking business object of this booking, loaded on first use and dropped at every
    // reload so that it is read again.
    TBooking* GetBookingObject();
    // "Client No" of the current driver row; empty while the driver list is closed.
    QString GetAdditionalDriverClientNo();

    // --- charge-line handlers
    // The line the before-post handler remembered, relocated after a post in the charges window.
    QString LastPostedChargeLineId;
    // The charge lines' update suspension: while above zero their post handlers do nothing.
    int ChargeLineUpdatesSuspended = 0;
    void qryCHRGLINEAfterPost(TDataSet* ADataSet);

private:
    void SubscribeToEvents();
    void UnsubscribeFromEvents();
    // The rows part's readers.
    void CheckBookingOpen() const;
    void CheckBookVehicleOpen() const;
    QString BookingText(const QString& AField) const;
    int BookingInt(const QString& AField) const;
    bool BookingFlag(const QString& AField) const;
    void ValidateForSave();
    // A Rental No set or moved to another invoice site that another booking of that site holds
    // is refused before anything is saved (the server's unique key holds it too).
    void CheckRentalNoFree();
    void UpdateAccountsTotals();

    QString m_bookingNo;
    bool m_chargeVATFlag = true;
    bool m_forceRecreateQuote = false;
    bool m_lastResolveOk = false;
    bool m_resolveErrorReloaded = false;
    int m_dataSyncVersionNo = -1;
    TDateTime m_loadedChargeFrom, m_loadedChargeTo;
    TDateTime m_loadedCODate, m_loadedCOTime, m_loadedCIDate, m_loadedCITime;
    QString m_loadedTariffNo, m_loadedTariffPeriodId, m_loadedRequiredGroup;
    bool m_handles997 = false, m_handles998 = false, m_handles999 = false;
    QList<TListenerEntry> m_listeners;
    struct TBalanceListener
    {
        int Id;
        std::function<void()> Callback;
    };
    QList<TBalanceListener> m_balanceListeners;
    bool m_notifyingBalance = false;
    void NotifyBalanceListeners();
    int m_nextListenerId = 0;

    std::unique_ptr<TBookingRows> m_rows;
    std::unique_ptr<TBookingStatusRules> m_statusRules;
    std::unique_ptr<TBookingBilling> m_billing;
    std::unique_ptr<TBookingCharges> m_charges;
    std::unique_ptr<IBookingInsuranceHistory> m_insuranceHistory;
    std::unique_ptr<TBooking> m_bookingObject;
    TdmVehicle* m_vehicle;
    TRateInterpreter* m_rateInterpreter;
    TQuorvelServiceHelper* m_services;

    // --- status groups, billing schedule and split billing (UCSBOOKINGStatus.cpp, UCSBOOKINGBilling.cpp)
public:
    TBookingStatusRules& StatusRules() const { return *m_statusRules; }
    // The status rules' groups of this booking (uBookingStatusRules.h says how they read).
    QString GetStatus();
    bool GetStatusIsEnquiry();
    bool GetStatusIsCentral();
    bool GetStatusIsBooked();
    bool GetStatusIsCheckingOut();
    bool GetStatusIsPreHire();
    bool GetStatusIsBeforeConfirmation();
    bool GetStatusIsDuringHire();
    bool GetStatusIsAfterHire();
    bool GetStatusIsTransfer();
    // ENQUIRY, UNCONFIRMED or CENTRAL: documents that need a confirmed booking are refused.
    bool GetStatusIsUnconfirmed();
    bool GetIsCResBooking();

    class TSchedule* GetBillingSchedule();
    class TScheduleConfiguration* GetBookingScheduleConfiguration();
    class TScheduleConfiguration* GetClientScheduleConfiguration();
    class TScheduleConfiguration* GetDefaultScheduleConfiguration();
    class TBillingConfiguration* GetBookingBillingConfiguration();
    class TBillingConfiguration* GetClientBillingConfiguration();
    class TBillingConfiguration* GetDefaultBillingConfiguration();
    class TSplitBillingBookingConfiguration* GetSplitBillingBookingConfiguration();
    class TSplitBillingClientConfiguration* GetSplitBillingClientConfiguration();
    class TSplitBillingBookingChargesConfiguration* GetSplitBillingChargesConfiguration();
    // The booking's own when not empty, else the client's.
    class TBillingConfiguration* GetBillingConfiguration();
    class TScheduleConfiguration* GetScheduleConfiguration();
    int GetContractAs();
    bool GetUsesBillingSchedule();

    void LoadBillingConfiguration();
    // 0 corrective invoice, 1 sum of bills.
    int GetBookingContractAs();
    bool GetIsContractBilling();
    // Refreshes or starts the schedule; with ADataSets the changed schedule's dataset and the
    // charge assignments join the booking's save, otherwise the schedule is saved on its own.
    void SaveBillingSchedule(QList<TDataSet*>* ADataSets = nullptr);
    void StartBillingSchedule();
    void RefreshBillingSchedule();
    void CloseBillingSchedule();
    bool GetOptOutOfInterimBilling();
    void SetOptOutOfInterimBilling(bool AValue);
    TDateTime GetBilledUpToDate();
    bool GetIsPartBill2();
    bool GetIsVehicleVOR();
    void LoadSplitBillingConfiguration();
    // A client that splits its bills by default makes a booking without a split configuration
    // split-billed and opted out of interim billing.
    void ApplyClientDefaultSplitBilling();
    bool GetSplitBillBooking();
    bool GetHasSplitThirdParty();
    // Split billing is on and one of the booking's invoices is the third party's (any letter case).
    bool GetHasThirdPartyInvoice();
    bool GetSplitBillingAllowed();
    bool GetIsScheduledForInterimBilling();
    void CheckCanSplitBill();
    void ApplySplitBillingToChargeLines();
    void CalculateSplitTotals();
    void SetThirdPartyOnCharges();
    // After the split-billing dialog: the lines re-pointed to the third party and the totals again.
    void RefreshSplitChargeClients();
    void OpenChargeLines();
    // A recalculation that failed during client assignment, shown; the assignment goes on.
    static void ReportRecalcFailure(const std::exception& AError);

    TBookingBilling& Billing() const { return *m_billing; }
    // The split totals of the last CalculateSplitTotals.
    Currency ClientSplitNet() const;
    Currency ClientSplitVAT() const;
    Currency ClientSplitGross() const;
    Currency ThirdPartySplitNet() const;
    Currency ThirdPartySplitVAT() const;
    Currency ThirdPartySplitGross() const;

private:
    bool GetIsPartBill();

    // --- display, quotes, charge lines, totals, discounts and fuel
public:
    // Loads the booking when a number is given (none: a new booking), then shows the booking
    // window of BOOKING_BOOKING_FORM_STYLE (0 classic, 1 new; any other shows nothing).
    void DisplayBooking(const QString& ABookingNo);

    // Set while the module itself edits charge lines; screens tell their own edits apart.
    bool UpdatingChargeLines = false;
    // Called before and after every recalculation (the charges and check-in windows).
    std::function<void()> OnBeforeRecalcQuote, OnAfterRecalcQuote;
    // A new quote when forced or when the group changed since the last quote, else the lines
    // re-priced. A failed pricing call leaves PendingReCalc set and ForceRecreateQuote kept.
    void RecalcQuote(bool AReRate, bool AForce, bool AExtension, TDateTime AExtensionStart);
    void ForceQuoteRecreate() { m_forceRecreateQuote = true; }
    // Both answer whether the pricing call succeeded; "Tariff system not supported" for an
    // unknown tariff system before any call.
    bool CreateBookingQuote(const QString& ABookingNo, const QString& AInvoiceSite, const QString& AGroup,
                            const QString& ARate, TDateTime ACODate, TDateTime ACOTime, TDateTime ACIDate,
                            TDateTime ACITime);
    // The rate and invoice site are accepted and not sent.
    bool RecreateBookingQuote(const QString& ABookingNo, const QString& ATariffNo, const QString& ARate,
                              const QString& AInvoiceSite, const QString& AGroup, TDateTime ACODate, TDateTime ACOTime,
                              TDateTime ACIDate, TDateTime ACITime, bool AReRate, bool ADatesChanged, bool AExtension,
                              TDateTime AExtensionStart);
    // What-if net total of the period; touches neither the lines nor the totals; 0 on failure.
    Currency QuoteNetTotalForPeriod(const QString& ATariffNo, const QString& ARate, const QString& AInvoiceSite,
                                    const QString& AGroup, TDateTime AFrom, TDateTime ATo, bool AReRate,
                                    bool ADatesChanged);
    void OpenTariffTemplateItems(const QString& ATariffNo);
    void qryGroupRatesBeforeOpen();
    void RecalcIfGraceMinutesChanged();
    void LogBookingMessage(int ALevel, const QString& AText);
    int QuotedGraceMinutes() const { return m_quotedGraceMinutes; }
    int QuotedMileageUnits() const { return m_quotedMileageUnits; }

    // The values of a line as the last quote or open left them.
    struct TQuotedValues
    {
        QVariant Rate, ItemCount, UnitCount, RateCalcDescription;
    };
    TQuotedValues QuotedValues(const QString& AChargeLineId) const { return m_quotedValues.value(AChargeLineId); }
    bool HasQuotedValues(const QString& AChargeLineId) const { return m_quotedValues.contains(AChargeLineId); }
    void SetQuotedValuesFromCurrent();
    bool MergingQuoteLines() const { return m_mergingQuoteLines; }
    // True when the "MLS" line's units differ from those of the last recalculation.
    bool MileageUnitsChanged();
    void WarnZeroUnitChargeLines();
    void SetFixedGrossTotal(bool AOn);
    bool GetFixedGrossTotal();
    void UpdateInsuranceExcess();
    // The driver list's rows plus the hirer unless "Client Not Driver".
    int GetDriverCount();
    bool GetIsKtnBooking();
    // The portal's totals (JSON) written into the booking; a reply for another booking is ignored.
    void ApplyPortalQuoteTotals(const QString& AJson);
    // Creates, updates or removes (amount 0) the "RENTDISC" line, then recalculates; true when
    // the line changed. AVatRate -1: the rate of the item's tax code in the booking's period.
    bool SetRentalDiscount(bool APercentage, bool AGross, Currency AAmount, Currency AVatRate);
    // A fixed gross total of ATarget met through a gross discount; nothing when equal.
    void SetGrossTotalTo(Currency ACurrent, Currency ATarget);
    // Net of the lines but "RENTDISC" that are VAT-rated (AVatRated) or zero-rated (AZeroRated).
    Currency SumChargeLineNet(bool AVatRated, bool AZeroRated);
    // AVisit on each charge line but "RENTDISC", inside the lines' update suspension, back on
    // the current line afterwards.
    void ForEachChargeLineButDiscount(const std::function<void()>& AVisit);
    void RecalcTotalsFromChargeLines();
    // True when "Sub Total" and "Vat Amount" are the sums of the lines (always for the portal).
    bool CheckChargeTotals(Currency& ANet, Currency& AVat);
    // The fuel charge recomputed from the typed gross or net amount (litres kept when there
    // are any, else derived from the price), written to the booking and its "FUEL" line.
    void FuelGrossChanged();
    void FuelNetChanged();
    void RecalcFuelCharge();
    // The portal adds whole litres for tariff system 2; otherwise the booking's litres grow.
    void AddFuelLitres(Currency ALitres);
    // The "FUEL" line follows the booking's fuel amount; 0 removes it.
    void SyncFuelChargeLine();
    // The booking's broker-network rate card has gross prices (the fuel setting without a card).
    bool KTNRateCardIsGross();
    void ApplyFuelCharge(class TFuelCharge& ACharge);
    Currency GetFuelLitres();
    Currency GetFuelPricePerLitre();
    bool IsBookingEditing();
    void SetFuelPriceForVehicle(const QString& ARegistrationNo);
    void SetChargeVAT(bool AChargeVat);

private:
    void DoRecalcQuote(bool AReRate, bool AForce, bool AExtension, TDateTime AExtensionStart);
    bool IsQuotedPeriodChanged();
    void StoreQuotedPeriod(TDateTime ACODate, TDateTime ACOTime, TDateTime ACIDate, TDateTime ACITime);
    void StoreLoadedQuoteState(TDateTime ACODate, TDateTime ACOTime, TDateTime ACIDate, TDateTime ACITime);
    void MergeQuotedChargeLines(TDataSet* AQuoteLines, const QStringList* AKeepList, bool ADeleteMissing);
    void StampChargeLineBookingNo();
    void ApplyQuoteHeaderToBooking(bool AAccumulate);
    void UpdatePortalQuote();
    // After a load: the quoted period is the loaded one, and a pending recalculation runs.
    void AfterQuoteStateLoaded();

    bool m_mergingQuoteLines = false;
    int m_quotedGraceMinutes = 0;
    int m_quotedMileageUnits = 0;
    bool m_quotedPeriodStored = false;
    TDateTime m_quotedCODate, m_quotedCOTime, m_quotedCIDate, m_quotedCITime;
    QHash<QString, TQuotedValues> m_quotedValues;

    // --- RA numbers, credit check, payments and deposits (UCSBOOKINGRentalNo.cpp, UCSBOOKINGPayments.cpp)
public:
    // Makes sure the booking has a "Rental No"; a user who declines returns quietly.
    void GenerateRentalNo(bool AAsk, bool ACheckCredit);
    // Five tries of the booking service, then the retry question; raises when the user gives up.
    QString GetNextRANumber(const QString& ASite);
    // The next number of the site's series; the booking service unless a caller replaces it.
    std::function<QString(const QString&)> FetchNextRANumber;
    QString PendingRANumber() const { return m_pendingRANumber; }
    void PrintRentalAgreement();
    void SetRAPrinted(bool APrinted);
    // Raises "Checkout Cancelled" (on hire) or "Cancelled" when the user does not accept
    // going over the account's credit limit.
    void CheckCreditLimit(bool AOnHire, bool AForExtension, TDateTime ANewChargeTo);
    bool GetPrintCharges();

    struct TPaymentSummary
    {
        Currency Payments, Deposits, TotalPaid, ChargesOutstanding, DepositOutstanding, TotalOutstanding;
    };
    TkbmMemTable* memPayments() const { return m_memPayments; }
    TkbmMemTable* memDeposits() const { return m_memDeposits; }
    QString PaymentsSummaryText, DepositsSummaryText;
    void OpenPayments(bool AForce);
    void GetPaymentSummary(TPaymentSummary& ASummary);
    void ComputePaymentSummary(TPaymentSummary& ASummary, Currency ARequiredDeposit, Currency AGrossTotal);
    // Called after the payments are read again or the outstanding balance changes, so that a
    // window showing the balance follows at once; answers an id for RemoveBalanceListener.
    int AddBalanceListener(std::function<void()> AListener);
    void RemoveBalanceListener(int AId);
    Currency GetOutstandingBalance();
    void DisplayPayments();
    void UpdatePaymentTotals();
    // Payments reopened and their totals written to the booking row, unsaved.
    void WritePaymentTotals();
    bool GetHasPayments();
    bool GetCashHire();
    void ExtensionPaymentPrompt();
    void ShowBookingInvoice(int AInvoiceType, const QString& AInvoiceId);
    void GetInvoices(bool AForce);
    void OpenBookingExtensions(bool AForce);
    void OpenCreditCards();
    void qryCreditCardsCalcFields(TDataSet* ADataSet);
    void RefreshBookingFinancials();
    // The booking's totals as the server holds them; the charge lines stay as they are.
    void RereadBookingTotals();
    // Tariff system 2 only: the portal refreshes the booking, then totals, lines and payments are re-read.
    void RefreshPortalTotals();
    double GetVATRateIfCharged(const QString& AVatPeriodId, const QString& ATaxCode);
    void BuildPaymentSummaryTexts();
    // A held deposit: a deposit or returned deposit row whose status is not "Returned" in any case.
    static bool IsHeldDepositRow(TDataSet* ADataSet);
    static bool IsPaymentRow(TDataSet* ADataSet);

    // --- window support (UCSBOOKINGWindowSupport.cpp)
    // Refills the one row of mtSummaryDetails for the new booking window's summary panel.
    void BuildSummaryDataSet();
    // Keeps the typed comments when the "Delivery and Collection Details" window is not left with OK.
    void EditDeliveryCollectionDetails();
    bool GetIsCollection();
    int GetAdditionalDriverCount();
    void DeleteBookingContact();
    void SetDefaultInsuranceCover();
    bool InsuranceDefaulting() const { return m_insuranceDefaulting; }
    // A failed recalculation puts the old rate and name back and says so.
    void ChangeTariffRate(const QString& ARate, const QString& ARateName);
    void RestoreChargesFromCopy();
    // The booking's tariff, loaded again when its tariff number changed; nullptr without one.
    class TTariff* GetTariff();
    bool ExtendToDateTime(const QString& ANotes, TDateTime ANewChargeTo);
    void UpdateOutstandingBalanceFor(Currency ARequiredDeposit, Currency AGrossTotal);
    bool GetHasRentalNo();
    bool GetIsQvlweb2Booking();
    static void PostIfEditing(TDataSet* ADataSet);
    // "Yes" for a non-zero value, "No" otherwise.
    static QString FullDetsRequiredText(TField* AField);

    // The postcode lookup of the module, made on first use.
    class TDMPostcodes* GetPostcodes();
    // The side's address from its postcode (its first line when the postcode is empty);
    // EPostcodeException when the lookup fails. A delivery address may also fill an empty
    // collection address (BOOKING_COPY_DELIVERY_ADDRESS_TO_COLLECTION_ADDRESS).
    void LookupDeliveryPostcode();
    void LookupCollectionPostcode();
    // The same for any booking vehicle row (a changeover's new row), through ALookup.
    static void LookupRowAddress(TDataSet* ARow, bool ADelivery, class TDMPostcodes* ALookup);

    // --- client and insurance (UCSBOOKINGClientDrivers.cpp)
    // False, with the reason shown, after check-out or while payments are held.
    bool CanChangeClient();
    // Carries the new client's defaults into the booking; the same client again only re-applies
    // the VAT and retail rules.
    void AssignClient(const QString& AClientNo);
    void CopyClientContacts(const QString& AClientNo);
    void UseClientInsurance(bool AShowWindow);
    // "Booking Insurance" over the booking's policy row; a new policy puts the booking on the
    // client's cover when the window is left other than with Cancel.
    void EditBookingInsurance();
    void OpenBookingInsurance();
    void ApplyClientDefaultInsurance();
    void RemoveClientInsurance();
    void CheckCanChangeInsuranceType();
    void CheckClientDefaultInsurance();
    int GetRivalInsurance();
    bool GetHasInsuranceKind();
    bool GetHasPhoto(const QString& AClientNo);
    bool GetClientIsBadRisk();
    // The booking client's bad-risk record in the client's own window; the caller reloads the client.
    void EditClientBadRisk();
    bool GetIsBrokerBooking();
    QString GetKtnSchemePKey();
    QString GetInvoiceClientPkey();
    QString GetInvoiceClientName();
    QString GetInvoiceClientType();
    // The client's special notes (defined fields 13 to 15) when any is filled in.
    void CheckClientDefFields();
    QString GetBookingClientNo();
    // A broker-network booking of a client with an account number.
    bool GetIsKtnAccountBooking();
    void CloseClientPhoto();
    // The invoice client's window (mode 1); "Please select an Invoice Client first" without one.
    void EditInvoiceClient();
    // VIS_PRODUCT_NAME, read once.
    QString GetVISProductName();
    // The hirer's insurance questions, asked even when all are answered.
    void AskClientInsuranceQuestions();
    void ClearRivalRef();
    // The risk check of the booking, made on first use (MakeRiskCheck when set) and kept.
    class TRiskCheck* GetRiskCheck();
    // The risk system's report of the booking for an incident seen in AContext.
    void RunRiskCheck(const QString& AContext);
    // The client list; a chosen client is assigned and its source, referrer and account flag written.
    void SelectClient(const QString& ASearchText);
    // "Please select a client first" without a client; the booking is reloaded when the client changed.
    void EditClient();
    // Loads the booking's client into a client module when the client dataset is open; false.
    bool OpenClientDetails();
    void NewPersonalClient();
    void NewCompanyClient();

    // --- drivers (UCSBOOKINGClientDrivers.cpp)
    // Reopens the list when forced or closed and stays on the driver that was current.
    void OpenAdditionalDriverList(bool AForce);
    void DisplayDriverDetails();
    // Refused after hire; a driver without a client is completed first; the new drivers wait
    // for the insurance scheme's next check.
    void AssignDriver();
    void UnassignDriver();
    void SetPrimaryDriver();
    // The hirer's default drivers, each through its driver window; the hirer's primary driver
    // becomes primary, or the first one when the hirer names none and the booking has no driver.
    void AddClientDefaultDrivers();
    // During hire, after a driver change: every driver assigned and valid for the vehicle's
    // group and the booking's cover (the Rival cover validated again).
    void CheckDriversInsurance();
    QString GetAdditionalDriverName();
    // --- the insurance product's history of the booking ("TCSBooking.LoadVISHistory")
    TMWClientQuery* GetVISHistoryDataset();
    // Reads the history again; the window's callback follows.
    void LoadVISHistory();
    std::function<void()> OnVISHistoryChanged;
    // A green card was applied for (a row of type 999).
    bool GetHasVISHistoryType999();
    // Before hire only: saves, asks the scheme for a quote over the booking's period, reads the history again.
    void QuoteVISNow();
    // The scheme's claim window over the booking's vehicle rows and the installation's rental agreements.
    bool MakeVISClaim();
    const QStringList& GetPendingAdditionalDrivers() const { return m_pendingDrivers; }
    int DriverCountBeforeChange() const { return m_driverCountBefore; }

    // --- creating and confirming (UCSBOOKINGCreateConfirm.cpp)
    // A pick-up or return already past is moved to now (not for a brokered booking); the first
    // quote prices the moved period. Shows the new booking.
    void CreateNewBooking(const QString& AGroup, const QString& ARegistrationNo, TDateTime APickupDate,
                          TDateTime APickupTime, TDateTime AReturnDate, TDateTime AReturnTime,
                          const QString& ACurrentRegistrationNo, const QString& ASite, bool ABrokered);
    void AddBookVehicle(const QString& ARegistrationNo, const QString& ACurrentRegistrationNo, TDateTime APickupDate,
                        TDateTime APickupTime, TDateTime AReturnDate, TDateTime AReturnTime, const QString& ASite);
    // Raises at the first failed check; nothing is saved before the checks pass.
    void ConfirmBooking();
    void SaveUnconfirmed();
    bool CheckOperatorLicence(bool AWarn);
    // 0 in the group reads 18.
    int GetMinimumAge(const QString& AGroup, bool AForCertificateOfInsurance);
    Currency GetGroupDeposit(const QString& AGroup);
    bool GetGroupDiffersFromVehicle();
    bool GetIsRetailClient();
    bool GetIsMobileRA();
    // The vehicle search of the booking's pick-up site; imminent bookings see only available vehicles.
    void SelectVehicle(IBookingScreens::TVehicleSearchResult& AResult);
    // Saves the booking, then e-mails its quote to the client; false when it was not sent.
    bool EmailQuote(bool AAccept, bool AWeb);
    // The brokered-vehicle search over the first row's period; a chosen vehicle is assigned.
    void SearchVehicle();
    // Puts the chosen vehicle on the current row; "Registration No is not a valid vehicle" otherwise.
    void AssignVehicle(const IBookingScreens::TVehicleSearchResult& AResult);
    // "Delivery" and "Collection" follow whether their comments are filled in.
    void SyncDeliveryCollectionFlags();
    void CopyCollectionToDelivery();
    void CopyDeliveryToCollection();
    bool GetHasCheckInInspection();
    int GetNoteCount();
    // The vehicle's exit and service warnings over the period in "Vehicle Service & Exit
    // Details"; nothing to show stays quiet under BOOKING_DONT_DISPLAY_MOT_IF_ALL_OK.
    void ShowVehicleWarnings(const QString& ARegistrationNo, TDateTime APickup, TDateTime AReturn);
    // The vehicle window for the allocated vehicle (mode 2 during hire, 1 otherwise); nothing without one.
    void ShowVehicleDetails();
    // The audit history of the booking ("View History"), when the security screens provide it.
    void ViewAuditHistory();
    // The audit history of category "Booking" for the booking; ViewAuditHistory shows the same.
    void ViewBookingHistory();

    // --- check-out support (UCSBOOKINGCheckOut.cpp)
    // EQVException when BOOKING_MAX_LENGTH_IN_DAYS is set and the period is longer; the
    // maximum itself passes.
    void CheckMaximumLength(TDateTime AFrom, TDateTime ATo);
    // Releases the vehicle from its future bookings by DISASSOCIATE_BOOKINGS; always true.
    // Without AStore the released rows wait for the next SaveBooking, which stores them with
    // the booking.
    bool DisassociateFutureBookings(const QString& ARegistrationNo, bool AStore = true);

    // --- check-out and going on hire (UCSBOOKINGCheckOut.cpp)
    // The check-out command: every refusal raises; a declined split-bill confirmation, a
    // portal payment and a declined on-stop question end it without a message.
    void CheckOutBooking();
    void SetOnHire();
    void SetCheckingOutForMobileJob(bool AWantMobileRA);
    void SetCheckingOutForDelivery();
    void RevertToBooking();
    // RevertToBooking of an ON HIRE booking; a failure of its own is raised.
    void RevertOnHireToBooking();
    void CheckPickupSiteIsHere();
    void CheckClientInsuranceCover(int AMinimumLengthOfCOI, TDateTime AChargeFrom, TDateTime AChargeTo);
    // The date of ADate plus the time of ATimeText; text that is not a time reads 08:00.
    static TDateTime ParseTimeOrDefault(const QString& ATimeText, TDateTime ADate);
    // The current row's licence check is still valid (always for a company or a closed dataset).
    bool GetLicenceCheckCurrent(TDataSet* ADataSet);
    void CheckHasDriver();
    void CheckAllAdditionalDriversAssigned(bool AUseClientInsurance, int AMinimumAge, int AInsuranceCode);
    bool GetSecondIDRequired();
    bool GetClientOnStop();
    bool GetVatPeriodChanged();
    bool GetIsRivalCover();
    bool GetIsDelivery();
    bool GetIsDeliveryOrCollection();
    void SetPickupToNowOrAskDates();
    void SetPickupDateTime(TDateTime AMoment);
    void SetReturnDateTime(TDateTime AMoment);
    void CalcExpectedMileage();
    void SetLockReasonDefault(bool ALock);
    void CopyVORToBookVehicle();
    void OpenConflictingBookings(const QString& ARegistrationNo, TDateTime AReturn, TDateTime APickup);
    // "Conflicting Bookings" for the current row's registration; raises unless left with OK.
    void CheckConflictingBookings(TDateTime AFrom, TDateTime ATo);
    // The risk system's check of the booking; true when it found matches.
    bool DriverRiskCheck(bool AAbortOnMatch, int AContext);
    // The insurance questions of the hirer or a driver; nothing when the client does not drive.
    void AskInsuranceQuestions(TDataSet* ADataSet, const QString& AName2, bool AForce, bool AClientNotDriver,
                               const QString& AName);
    // Rival validation of the first row; stores the reference it returns and saves.
    void ValidateRivalInsurance();
    // The insurance scheme's check at AContext (2 confirmation, 5 check-out) for a booking with an insurance kind.
    void CheckVISInsurance(int AContext);

    // Set by the booking window from the risk system's status answer; cleared when a check fails.
    bool RiskSystemAvailable = false;
    // The right to override a client's on-stop flag; the signed-in user's rights unless replaced.
    std::function<bool(const QString& AItemName)> CheckOnStopOverrideRight;
    // The risk check of the booking; the risk system's unless replaced.
    std::function<std::shared_ptr<class TRiskCheck>(const QString& ABookingNo)> MakeRiskCheck;

    // The mobile service's status check, answered on the main thread; the callbacks run after
    // the flag changed (reply: OnReply, failure: OnError) and around the request.
    struct TMobileStatusCallbacks
    {
        std::function<void()> OnStart, OnReply, OnError, OnFinish;
    };
    void StartMobileStatusCheck(const TMobileStatusCallbacks& ACallbacks = {});
    void OnMobileStatusReply();
    void OnMobileStatusError();
    // The service answered and the signed-in site uses it.
    bool GetIsMobileAvailable();
    void ShowMobileUnavailable();

private:
    void CheckOutChain();
    // The driver list read again for this booking; its row count.
    int ReopenDriverList();
    // Owned by the module; m_clientDriversFor is the hirer it was read for.
    TMWClientQuery* m_clientDrivers = nullptr;
    QString m_clientDriversFor;
    // During hire with the insurance product: the scheme's open policy must accept the new
    // drivers, or they are taken off the booking again.
    void CheckPendingDriversWithScheme(const QString& ARegistrationNo);
    TMWClientQuery* m_visHistory = nullptr;
    QString m_visProductName;
    // The valid-registration query finds the registration; a failing query counts as not found.
    bool IsValidVehicle(const QString& ARegistrationNo);
    void CheckLicenceChecks();
    // False when the user declines to go on with an on-stop client.
    bool CheckOnStopAllowed();
    void TakePaymentBeforeCheckOut(bool& AStop);
    std::shared_ptr<class TRiskCheck> m_riskCheck;
    TMobileStatusCallbacks m_mobileCallbacks;
    void AssignRentalNo(const QString& ANumber);
    Currency ExtensionAmount(TDateTime ANewChargeTo);
    void ReopenBookingInsuranceEmpty();
    // The display row of the policy ("Insurance Company", "Policy No") from qryBKInsurance.
    void ShowInsuranceOnDisplay();
    QString m_pendingRANumber;
    class TDMPostcodes* m_postcodes = nullptr;
    QStringList m_pendingDrivers;
    int m_driverCountBefore = 0;
    void WriteClientSourceAndReferrer(const QString& AClientNo);
    QString NewClient(bool ACompany);
    TkbmMemTable* m_memPayments = nullptr;
    TkbmMemTable* m_memDeposits = nullptr;
    bool m_creditCardsPrepared = false;
    bool m_insuranceDefaulting = false;
    bool m_mobileAvailable = false;
    // The datasets before a prepared mobile extension.
    std::shared_ptr<class TDatasetSnapshot> m_pendingExtension;
    std::shared_ptr<class TTariff> m_tariff;
    QString m_tariffNo;
    // --- charge-line editing, template items, driver lines, charges window and Fix All (UCSBOOKINGCharges.cpp, UCSBOOKINGFixAll.cpp)
public:
    // Set by the charges window while its charge grid has the focus.
    bool ChargeGridFocused = false;
    // Normalises the edited rate and records what the user changed since the last quote.
    void qryCHRGLINEBeforePost(TDataSet* ADataSet);
    // "Can't scroll past the end of the grid": lines come from the template items.
    void qryCHRGLINEBeforeInsert(TDataSet* ADataSet);
    void qryCHRGLINEAfterOpen(TDataSet* ADataSet);
    // "*" for a non-zero RateIsAltered, NO_UNITS_MODIFIED or RATE_CALC_DESCRIPTION_MODIFIED.
    static void qryCHRGLINEModifiedFlagGetText(TField* ASender, QString& AText, bool ADisplayText);
    // Adds or removes the item's charge line; errors are shown and swallowed.
    void qryTMPLITEMSIncludeChange(TField* AField);
    void RefreshTemplateItemIncludes();
    // False when there is no such line, its count is already ACount, or the post failed.
    bool SetChargeLineItemCount(const QString& AItemRef, int ACount);
    void IncludeAdditionalDriverItem();
    void ExcludeAdditionalDriverItem();
    // Reopens the driver list; with ARecalc the "ADDRV" line follows the drivers (one fewer
    // for a company client) and the quote is recalculated.
    void RefreshDriverCharges(bool ARecalc, bool AAdjustItem);
    // A new quote carries no additional-driver line: with drivers on the booking the line is
    // added back, counted and priced by the drivers' synchronisation.
    void FollowDriversAfterNewQuote();
    void WarnAdditionalDriverChargeWithoutDriver();
    // Tariff system 2: EQVAddDriverNotAssignedException when the portal charges another driver count.
    void CheckPortalDriverCount();
    void WarnFixedRentalCharge();
    // The charges window through the booking screens, or the portal's charges page.
    void DisplayCharges();
    // AStage 0 confirmation, 1 check-out; raises AMessage at the first refusal.
    void CheckClientAndDriverTags(const QString& AMessage, int AStage);
    // Meets the payments with a fixed gross total, then invoices or credits the difference to
    // the invoices through the booking invoicing interface.
    void FixAll();
    // Adds each invoice line's net and VAT to the charge line of its item ("RENTCINS" to "RENT"
    // when the booking has none); lines of other items are left out.
    void AddInvoiceLinesToChargeLines(class TInvoiceLine* AInvoiceLines);

    TBookingCharges& Charges() const { return *m_charges; }

    // --- the booking screens' names of the operations above (one alias table; UCSBOOKINGAliases.cpp)
public:
    int AddReloadListener(TReloadListener AListener) { return RegisterListener(std::move(AListener)); }
    void RemoveReloadListener(int AId) { UnregisterListener(AId); }
    void StampBookedBy() { StampBookedByAndOn(); }
    void CheckAdditionalDriverCharge() { WarnAdditionalDriverChargeWithoutDriver(); }
    // The allocated vehicle (loaded when it is not) is of another group than "Required Group".
    bool GetIsOutOfGroup();
    void FixAllTotals() { FixAll(); }
    bool GetIsFinalPartBillMode() { return GetContractAs() == 1; }
    void OpenBookingContacts();
    // Records that AUserId checked the client's driving licence now; the booking's own client
    // is read again. "Please select a client first" without a client number.
    void MarkLicenceChecked(const QString& AClientNo, const QString& AUserId);
    // The risk service's status: the booking's risk check (made on first use and kept, the one
    // check-out runs too) started without blocking. AOnResult gets whether it reported a risk;
    // both answers arrive on the main thread.
    void CheckRiskStatus(const std::function<void(bool AHasRisk)>& AOnResult, const std::function<void()>& AOnError);
    // The mobile service's status (StartMobileStatusCheck). A check another window started and
    // that is still running answers here by the availability as it stands.
    void CheckMobileStatus(const std::function<void()>& AOnError, const std::function<void()>& AOnSuccess);
    // The signed-in site works with the mobile service (false while no mobile service is registered).
    bool GetIsMobileEnabledForSite();
    // The client list in select mode; the chosen client becomes the booking's invoice client.
    // False when none was chosen.
    bool SelectInvoiceClient();
    // The booking client's special notes (DefField_Text_13 to _15) in the notes window when any
    // is filled and the client windows are registered.
    void DisplaySpecialFields();
    // The insurance product's history under the screens' names.
    TMWClientQuery* GetVISHistory() { return GetVISHistoryDataset(); }
    void OpenVISHistory() { LoadVISHistory(); }
    bool GetGreenCardApplied() { return GetHasVISHistoryType999(); }

    // --- return and check-in, booking invoices, backing up, changeovers
    //     (UCSBOOKINGCheckIn.cpp, UCSBOOKINGInvoices.cpp, UCSBOOKINGBackup.cpp, UCSBOOKINGChangeover.cpp)
public:
    // Whether FinaliseCheckIn makes the final invoice; the check-in windows set it around
    // their finalise and complete actions.
    bool CreateInvoiceOnFinalise = false;
    // A vehicle-transfer booking is checked in at once; otherwise the check-in window opens
    // (reloaded first when another user changed the booking).
    void CheckIn(bool AStartMobileCheck);
    // The vehicle is back: RETURNED. Steps saved before a refusal stay saved.
    void ReturnBooking();
    // Yes/No/Cancel when the return is further from charge-to than the grace minutes.
    void CheckReturnAgainstChargeTo();
    // The checks of the return, the vehicle's check-in, the final invoice (backed up one step
    // when it fails), FINALISED.
    void FinaliseCheckIn();
    // The sum-of-bills invoice when due, the billing schedule closed, CHECKED IN.
    void CompleteBooking();
    void AutoCheckInVehicleTransfer();
    // Opens the booking privately and returns it (or checks a vehicle transfer in).
    static bool ReturnBookingByNumber(const QString& ABookingNo, TMWPooledSimpleClient* AClient = nullptr);
    void CompareCheckOutAndCheckInItems();
    // "Full" 1, "N/A" 0, else the first digit over the third (0 and 1 when not digits).
    static double FuelLevelToFraction(const QString& ALevel);
    static bool IsFuelLevelLower(const QString& ACheckOutLevel, const QString& ACheckInLevel);
    void CheckNothingOutstanding();
    void CheckLockedVehicleReason();
    QString GetBKVeh();
    QString GetCurrentRegNo();
    void DropPlannedChangeovers();
    // From the booking client's "Client Type": "P" 0, "C" 1, anything else 3; 4 without a client row.
    int GetClientKind();
    QString GetClientDisplayName();
    bool GetZeroAuthorisedDrivers();
    void RefreshPayments();
    // The hirer's standing drivers (CLIENT_ADDITIONAL_DRIVERS), kept and read again for another hirer.
    TMWClientQuery* GetClientAdditionalDrivers();
    // The hirer, then the booking's companion contacts, as recipients of a mobile job being
    // built; nothing without a builder.
    void AddMobileJobRecipients(const std::function<void(const QString& AName, const QString& AEMail)>& AAddRecipient);
    // The booking's stored cards in the "Credit Cards" list.
    void ShowCreditCards();

    // 0 created or nothing to do, 1 a zero-value booking; raises "Unable to create Booking Invoice: %s".
    int CreateFinalBookingInvoice();
    void CreateSumOfBillsInvoice();
    // The charge lines re-valued from the summed interim bills.
    void TakeChargesFromBills();
    // Every due booking's final invoice; the failures in mtErrorBks.
    void CreateFinalInvoices();
    void SetFinalInvoicedFlag(bool AValue);
    bool GetChargesEditable();
    bool GetHasPrintedInvoice();
    bool GetIsPostedToAccounts();
    // The booking's final invoice in the invoice editor; a sum-of-bills one not yet finalised
    // needs the booking saved first.
    void ViewFinalInvoice();
    // A new invoice of AInvoiceType for the booking and AClientNo in the invoice editor; the
    // payments-changed event is not handled while the editor runs. AInvoiceId: the new invoice.
    void CreateNewInvoiceForBooking(int AInvoiceType, const QString& ABookingNo, QString& AInvoiceId,
                                    const QString& AClientNo, const QString& AScheduledEventID = QString());
    // The two retired entries of the final-invoice run.
    static void CreateFinalBookingInvoicesAction();
    static void GenerateFinalInvoiceForSpecificBooking();

    // One status back along the life cycle; a declined question or remaining mobile jobs end it unchanged.
    void BackUpBooking(bool AConfirm);
    // The right to AItem, checked for AReason; the signed-in user's rights unless replaced.
    // Raises the rights check's message on a refusal.
    std::function<void(const QString& AItem, const QString& AReason)> CheckBackUpRight;
    // Asks once for the user who deletes final invoices (raises "User not authorised" when
    // nobody is authenticated) and answers a writer of that user's audit records.
    std::function<std::function<void(const QString& AText)>()> AuthoriseInvoiceDeletion;

    // "Vehicle Changeover Details" for the current row.
    void ShowChangeoverDetails();
    // Checks the replaced vehicle of row ABKVeh in; refusals leave the row unchanged.
    void CheckInChangedVehicle(const QString& ABKVeh, const QString& ARegistrationNo);
    void CheckChangedVehicleReturn(const QString& ABKVeh);
    int GetVehicleChangeCount();
    // Removes the last planned changeover; nothing when none is planned.
    void CancelPlannedChangeover();
    void DoMidBkTransfer();
    void DoPreHireTransfer();
    bool IsValidRegistration(const QString& ARegistrationNo);
    void SetPossibleExtension(bool AFlag);

private:
    void LocateBookVehicle(const QString& ABKVeh);
    // The mobile service's current jobs of the booking, asked with AMessage; false without a service.
    bool HasMobileJobs(const QString& AMessage);
    bool GetFinalInvoiceGateOpen();
    void FinaliseInvoices(bool AGateOpen);
    void MoveCurrentSite();
    void BackUpDuringHire(const QString& ARegistrationNo, const QString& ABKVeh);
    void BackUpReturned(const QString& ARegistrationNo, const QString& ABKVeh);
    void BackUpCheckedIn(const QString& ABKVeh);
    void ReturnedAgain(const QString& ABKVeh);
    void DeleteFinalInvoices();
    std::function<void(const QString&)> DefaultInvoiceDeletionAudit();
    void RequireBackUpRight(const QString& AItem, const QString& AReason);

    // --- cancelling, central reservations and booking contacts, extensions
    //     (UCSBOOKINGCancel.cpp, UCSBOOKINGCRes.cpp, UCSBOOKINGExtend.cpp)
public:
    // The cancel command: refusals raise; a declined question or a stop message ends it quietly.
    void CancelCooking();
    // One fixed-rate line of AItemRef replaces the charges; the booking is returned, and finished
    // when nothing is left to pay.
    void ApplyCancellationCharge(const QString& AItemRef, Currency AFeeGross, Currency AFeeNet);
    void AutoCheckInWithoutCharge();

    // Saves; a booking entered at a central-reservations site ("E") becomes CENTRAL / "P".
    void SendToCentralReservations();
    void ResetCResStatusToEntered();
    void AcceptCResBooking();
    // "Cancelled rejection" when the rejection window is not left with OK (the booking is saved already).
    void RejectCResBooking();
    // The BOOK_CRES_ACTION row of a rejection, confirmed in "Rejection Reasons" and stored at once.
    void AddCResAction(int AMode, const QString& ABookingNo, TDateTime AOfferedAt);
    // Raises when a central-reservation booking is checked in elsewhere or interim bills wait.
    bool CheckCResCheckInAllowed();
    // Every scheduled billing event of the booking's schedule is invoiced or rejected.
    bool GetHasScheduledInvoicesAccepted();
    void AppendBookingContact();
    // The contact handlers (new key and booking number on insert; the broker network's sync rows
    // after a post or delete). Set once; calling again changes nothing.
    void AttachBookingContactHandlers();
    // A DATA_SYNC row (ID -1, keyed by the server) sent with the booking's next save.
    void AddDataSync(const QString& AEntityName, const QString& AEntityKey);
    // The broker takes the booking off its supplier; the supplier columns are cleared only then.
    bool RemoveBookingFromSupplier(bool ASave);
    void SetSupplierID(const QString& AValue);
    void SetSupplierLocationID(const QString& AValue);
    // The broker's removal call; the portal's unless replaced.
    std::function<bool(const QString& ABookingNo, const QString& ASupplierId)> RemoveFromSupplierCall;

    // Raises when the new charge-to moment (date of ANewDate, time of ANewTime) is not acceptable.
    void ValidateNewBkCheckIn(TDateTime ANewDate, TDateTime ANewTime);
    // Moves the charge-to moment to ANewChargeTo, records it, re-quotes and saves (when ASave).
    void ExtendBooking(const QString& ANotes, TDateTime ANewChargeTo, bool ASave = true);
    // The broker-network request to the supplier: an extension or a termination note.
    void AddExtensionNote(bool AExtension, const QString& ANotes, TDateTime ANewChargeTo);
    void AddBookingExtensionRow(const QString& ANotes, TDateTime AFrom, TDateTime ATo);
    // "Change Check In" over this booking.
    int ShowChangeCheckIn();
    // A signed mobile extension: the JSON request's "date" (a date-time number) and "reason".
    void ApplyMobileExtension(const QString& ALinkedRequest);
    // The extension of a mobile signing job about to be sent: made but not saved; a second call
    // (the job is sent again) replaces the first. FinishMobileExtension then saves it when the
    // job was created and takes it back when none was, so no extension is stored without a job.
    void PrepareMobileExtension(const QString& ALinkedRequest);
    void FinishMobileExtension(bool AJobCreated);
    // The internal extension event carries the same request.
    void OnExtendEvent(const QString& APayload) { ApplyMobileExtension(APayload); }

private:
    void ApplyStandardCancellation();
    // False when the fee path ended the cancel (charged, or the dialog left).
    bool OfferCancellationCharge();
    void TouchCancelledVehicle(const QString& ARegistrationNo);
    void DeletePlannedChangeoversAfter(TDateTime AMoment);
    // The right AItem to override a client's on-stop flag (audited as "Override On Stop"); any
    // failure of the check counts as a refusal.
    bool HasOnStopOverrideRight(const QString& AItem);
    QString m_deletedContactId;
    bool m_contactHandlersAttached = false;
    // The brokered run extends the module (UCSBOOKINGBroker.cpp).
    friend class TCSBookingHelperBrokeredBooking;
};
