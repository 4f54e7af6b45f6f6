// The composition root of the client: the start-up registrations in the program's order,
// the main routine, and the shutdown in reverse order.

#include "ClientCommon/CommunicationService.h"
#include "ClientCommon/IUiDriver.h"
#include "ClientCommon/uLateModule.h"
#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/UdmDBFuncs.h"
#include "ClientCommon/UserWebService.h"
#include "ClientCommon/uGlobalExceptionHandler.h"
#include "ClientCommon/uHTTPServiceCall.h"
#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uUser.h"
#include "ClientCommon/uWEX.h"
#include "ClientCommon/uWEXConfigGroup.h"
#include "Common/uKTNSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "ClientCommon/uQuorvelAppClientApplication.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "Common/qmClasses.h"
#include "Common/qmUtils.h"
#include "Common/uConfigCache.h"
#include "Common/uAuditServiceHelper.h"
#include "Common/uOpenQueriesServiceHelper.h"
#include "Common/uQuorvelBusinessObjectRetrievalServiceHelper.h"
#include "Common/uQuorvelDatasetRetrievalServiceHelper.h"
#include "Common/uQuorvelRevisionUpdaterServiceHelper.h"
#include "Common/uSequenceServiceHelper.h"
#include "Common/uQuorvelAppClientDataLayer.h"
#include "Common/uQuorvelAppClientServiceHelperProxy.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uCrashReporter.h"
#include "Common/uQuorvelEnvironment.h"
#include "Common/uVCLApplication.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "Common/qmSecurityManager.h"
#include "ClientCommon/uQuorvelSecurityManager.h"
#include "Source/attributes/uAttributeUIManager.h"
#include "Source/booking/uBooking.h"
#include "Source/booking/uBooking_ServiceHelper.h"
#include "Source/booking/uVehicleTransfer.h"
#include "Source/vehicles/UfrmAcrissCodes.h"
#include "Source/vehicles/uVehicleUIManager.h"
#include "Source/vehicles/IVehicleCatalogue.h"
#include "Source/catalogue/UfrmMakeModelList.h"
#include "Source/catalogue/uMakeModel.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "Source/setup/UfrmVehicleSetup.h"
#include "Source/setup/UfrmSetup.h"
#include "Source/vehicles/UfrmFixVehicleStatus.h"
#include "uVehicleNeighbours.h"
#include "Source/booking-screens/uTemplateEmailDialog.h"
#include "uPaymentNeighbours.h"
#include "uInvoiceNeighbours.h"
#include "Source/shell/uRegistrations.h"
#include "uSetupNeighbours.h"
#include "Source/clients/UdmClient.h"
#include "Source/clients/uClientUIManager.h"
#include "Source/clients/uClientWindowFactory.h"
#include "Source/clients/IClientNeighbours.h"
#include "Common/uResolveBatch.h"
#include "Source/clients/uClientInsuranceWindows.h"
#include "Source/records/UfrmDefNotes.h"
#include "Source/billing/IInvoiceBookings.h"
#include "Source/booking/uBooking_ServiceHelper.h"
#include "Source/records/uNote.h"
#include "Source/records/uNotesManager.h"
#include "Source/records/uNoteUIManager.h"
#include "Source/records/uClientWindowPages.h"
#include "Common/uQuorvelApplication.h"
#include "Source/clients/uConvictionCodesUIManager.h"
#include "Source/criteria/uCriteriaLookups.h"
#include "Source/criteria/uQuorvelCriteriaSets.h"
#include "Source/security/UfrmLogin.h"
#include "Source/shell/uEntryPoints.h"
#include "Source/shell/uQuorvelClientMain.h"
#include "Source/dashboard/UfrmQuorvelWidget.h"
#include "Source/help/UfrmAbout.h"
#include "Source/help/UfrmQuorvelManual.h"
#include "Source/help/UfrmQuorvelVideoHelp.h"
#include "Source/help/uHelpSystem.h"
#include "Source/organisation/UdmSite.h"
#include "Source/records/UNotes_dmCustom.h"
#include "Source/records/UfrmGDPRClientConsent.h"
#include "Source/records/UfrmGDPRRetentionPolicy.h"
#include "Source/records/dTags.h"
#include "Source/records/uTagWindows.h"
#include "Source/records/uNoteEmail.h"
#include "Source/organisation/UfrmCompanyDetails.h"
#include "Source/organisation/UfrmSiteDetails.h"
#include "Source/organisation/uSupplierUIManager.h"
#include "Source/securitysetup/uSecuritySetupUIManager.h"
#include "Source/tariffs/uGraceDayConfigurationUIManager.h"
#include "Source/tariffs/uContractUIManager.h"
#include "Source/tariffs/uGroupAvailabilityUIManager.h"
#include "Source/tariffs/uKTNAutoScheme.h"
#include "Source/tariffs/uKTNBookingQuoteServiceHelper.h"
#include "Source/booking/uBookingQuoteServiceHelper.h"
#include "Source/booking/uBookingQuoteUIServiceHelper.h"
#include "Source/booking/IBookingClientTags.h"
#include "Source/booking/uBookingInvoicing.h"
#include "Source/booking/uBookingReturns.h"
#include "Source/booking/IAccountLimitDialogs.h"
#include "Source/booking/IBookingClients.h"
#include "Source/documents/UdmReportRA.h"
#include "Source/booking/IBookingDetailWindows.h"
#include "Source/booking/IBookingAlertNotes.h"
#include "Source/booking/IBookingVISCover.h"
#include "Source/insurance/uVISUIManager.h"
#include "Source/insurance/UfrmMakeVISClaim.h"
#include "Source/booking/IBookingVISClaim.h"
#include "Source/booking/IBookingAuditHistory.h"
#include "Source/security/UfrmAuditHistory.h"
#include "Source/insurance/uVIS_ServiceHelper.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/IBookingInsuranceQuestions.h"
#include "Source/insurance/uBookingInsuranceQuestions.h"
#include "Source/booking/UfrmDelCol.h"
#include "Source/booking/IBookingMobileJobs.h"
#include "Source/tariffs/IMobileSites.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "Source/vehicleops/uMobileJobCreationBuilder.h"
#include "Source/booking-screens/ICheckOutMobileJobs.h"
#include "Source/booking-screens/IBookingPhotoViewer.h"
#include "Source/clients/fViewMugshot.h"
#include "ui/Dialogs.h"
#include "middleware/mwHandshake.h"
#include "Common/uQVExceptions.h"
#include "Source/clients/uSource.h"
#include "Source/organisation/uSite.h"
#include "Source/organisation/uSiteManager.h"
#include "Source/tariffs/uFuelPrice.h"
#include "Source/tariffs/uKTNStats_ServiceHelper.h"
#include "Source/tariffs/uKTNUpload_ServiceHelper.h"
#include "Source/tariffs/uTariffUIManager.h"
#include "ClientCommon/uOnlineStorageHelper.h"
#include "ClientCommon/uSystemStatus.h"
#include "ClientCommon/uWexBrokerHTTP.h"
#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "Source/booking-screens/uBookingScreens.h"
#include "Source/booking-screens/uBookingRequestNotes.h"
#include "Source/booking-screens/dChangeover.h"
#include "Source/booking-screens/IFuelSundryInvoice.h"
#include "Source/booking-screens/UfrmBKCharges.h"
#include "Source/booking-screens/fFuelSundryInvoice.h"
#include "Source/billing/UfrmAccountLimitWarning.h"
#include "Source/booking-screens/UfrmPUReturnEdit.h"
#include "Source/booking-screens/UfrmAssignRANumberDlg.h"
#include "Source/booking-screens/UfrmConfirmBookingDlg.h"
#include "Source/insurance/UfrmBookInsurance.h"
#include "middleware/mwClientQuery.h"
#include "Source/booking-screens/uBookingValidationDialog.h"
#include "Source/booking-screens/BookListDataMod.h"
#include "Source/booking-screens/ExtensionDataMod.h"
#include "Source/booking-screens/UdmCResMonitor.h"
#include "Source/booking-screens/fBookingInterimBillingEnabler.h"
#include "Source/billing/UdmDaySheets.h"
#include "Source/booking-screens/uBookingBillingWindows.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/clients/uConsolidatedInvoicingWindows.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <fontconfig/fontconfig.h>
#include <thread>

namespace {

TGlobalCCCriteriaLookups criteriaLookups;

// The note screens' notes window for the client data module's special notes.
class TSpecialNotesWindow : public ISpecialNotesWindow
{
public:
    void ShowNotes(const QString& ACaption1, const QString& AText1, const QString& ACaption2, const QString& AText2,
                   const QString& ACaption3, const QString& AText3) override
    {
        TfrmDefNotes::ShowNotes(ACaption1, AText1, ACaption2, AText2, ACaption3, AText3);
    }
};
TSpecialNotesWindow specialNotesWindow;

// The notes manager's note on a client, taken at the current site.
class TClientChangeNotes : public IClientChangeNotes
{
public:
    void AddClientNote(TResolveBatch& ABatch, const QString& AText, const QString& AClientNo, const QString& ANoteType) override
    {
        std::shared_ptr<TNote> note(NotesManager()->InsertNote(AText, AClientNo, QStringLiteral("CLIENT"),
                                                               QuorvelApplication()->GetCurrentSiteID(), false, ANoteType));
        ABatch.Keep(note);
        note->AddToSave(ABatch);
    }
};
TClientChangeNotes clientChangeNotes;

// The note screens' task list and new task of a client, for the client windows.
class TClientNoteWindows : public IClientNoteWindows
{
public:
    void ShowEntityNotes(const QString& AClientNo) override { TNoteUIManager::ShowEntityNotes(AClientNo); }
    void AddNote(const QString& ASiteID, const QString& AClientNo) override { TNoteUIManager::AddNote(ASiteID, AClientNo, 3); }
    void ShowEntityAlertNotes(const QString& AClientNo) override { ::ShowEntityAlertNotes(AClientNo); }
};
TClientNoteWindows clientNoteWindows;

// The tag screens' check of a new client's marketing-consent answers.
class TNewClientTagCheck : public INewClientTagCheck
{
public:
    bool CheckNewClientTags(const QString& AClientNo, const QString& AClientName,
                            std::function<void(TResolveBatch&)>& AAnswers) override
    {
        return TdmTags::CheckNewClientTags(AClientNo, AClientName, AAnswers);
    }
};
TNewClientTagCheck newClientTagCheck;
// The booking's tag check of its client and drivers at confirmation and check-out.
class TBookingClientTags : public IBookingClientTags
{
public:
    bool CheckClientTagsForStage(const QString& AClientNo, const QString& AClientName, int AStage) override
    {
        return TdmTags::CheckClientTagsForStage(AClientNo, AClientName, AStage);
    }
};
TBookingClientTags bookingClientTags;
// The client data module and windows as the booking engine uses them.
class TBookingClients : public IBookingClients
{
public:
    QString SelectClient(const QString& ASearchText) override
    {
        return TClientUIManager::GetInstance()->SelectClient(true, ASearchText, QString());
    }
    bool EditClient(const QString& AClientNo, const QString& AClientType, int AMode, bool AAllowAccount) override
    {
        TdmClient clients;
        clients.AllowAccountEdit = AAllowAccount;
        QString saved;
        if (AClientType == QLatin1String("C"))
            clients.EditCompanyClient(AClientNo, AMode, saved);
        else if (AClientType == QLatin1String("P"))
            clients.EditPersonalClient(AClientNo, AMode, 0, saved);
        else
            throw EQVException(QStringLiteral("Unknown Client Type"));
        return !saved.isEmpty() || clients.AccountChanged;
    }
    QString NewPersonalClient(bool AAllowAccount) override
    {
        TdmClient clients;
        clients.AllowAccountEdit = AAllowAccount;
        QString number;
        clients.NewPersonalClient(number);
        return number;
    }
    QString NewCompanyClient(bool AAllowAccount) override
    {
        TdmClient clients;
        clients.AllowAccountEdit = AAllowAccount;
        QString number;
        clients.NewCompanyClient(number);
        return number;
    }
    QVariant GetClientSourceID(const QString& AClientNo) override { return TSourceManager::GetClientSourceID(AClientNo); }
    QVariant GetClientReferrerID(const QString& AClientNo) override
    {
        TdmClient clients;
        QVariant referrer;
        clients.GetClientReferrerID(AClientNo, referrer);
        return referrer;
    }
    void ShowSpecialNotes(const QString& ANote13, const QString& ANote14, const QString& ANote15) override
    {
        TdmClient clients;
        clients.ShowSpecialNotes(ANote13, ANote14, ANote15);
    }
    void OpenClient(const QString& AClientNo) override
    {
        TdmClient clients;
        clients.OpenClient(AClientNo);
    }
    void EditBadRisk(const QString& AClientNo) override
    {
        TdmClient clients;
        clients.CheckClientBadRisk(AClientNo, true);
    }
    void ValidateHirerForCheckOut(const QString& ABookingNo, const QString& AClientNo, bool& AChanged, bool ARival,
                                  const QString& AClientType, int AInsuranceCode, int AMinimumAge, bool AClientNotDriver,
                                  bool AOwnInsurance) override
    {
        TdmClient clients;
        clients.ValidateHirerForCheckOut(ABookingNo, AClientNo, AChanged, ARival, AClientType, AInsuranceCode, AMinimumAge,
                                         AClientNotDriver, AOwnInsurance);
    }
    bool ValidateAdditionalDriver(const QString& ABookingNo, const QString& AAddDrvNo, bool ARival, int AMinimumAge,
                                  bool AOwnInsurance, int AInsuranceCode) override
    {
        TdmClient clients;
        return clients.ValidateAdditionalDriver(ABookingNo, AAddDrvNo, AInsuranceCode, AOwnInsurance, AMinimumAge, ARival);
    }
    bool ShowAdditionalDriver(const QString& ABookingNo, const QString& AAddDrvNo, int AMode) override
    {
        TdmClient clients;
        return clients.ShowAdditionalDriver(ABookingNo, AAddDrvNo, AMode);
    }
    bool AssignAdditionalDrivers(const QString& ABookingNo, int AMode, const QString& AClientNo, bool AFirstDriver) override
    {
        TdmClient clients;
        return clients.SelectBookingDriver(ABookingNo, AMode, QString(), AClientNo, AFirstDriver);
    }
    void RemoveAdditionalDriver(const QString& AAddDrvNo) override
    {
        TdmClient clients;
        clients.RemoveAdditionalDriver(AAddDrvNo);
    }
    void AddStandingDriver(const QString& ABookingNo, const QString& ADriverClientNo, bool APrimary) override
    {
        TdmClient clients;
        clients.NextDriverPrimary = APrimary;
        clients.IsPhotoPresent(ADriverClientNo);
        if (clients.AssignDriverToBooking(QString(), ABookingNo, ADriverClientNo))
            clients.EditAdditionalDriver(ADriverClientNo, ABookingNo, 1, false, QString());
    }
};
TBookingClients bookingClients;
// The portal's mobile jobs as the booking engine uses them.
class TBookingMobileJobs : public IBookingMobileJobs
{
public:
    bool IsSiteMobileEnabled(const QString& ASiteId) override { return TWEXMobile::GetInstance()->IsSiteMobileEnabled(ASiteId); }
    QString GetStatusURL() override { return TWEXMobile::GetInstance()->GetServiceNameURL(); }
    bool HasCurrentJobs(const QString& AEntityId, const QString& AKind, const QString& AMessage) override
    {
        return TWEXMobile::GetInstance()->HasCurrentJobs(AEntityId, EntityType(AKind), AMessage);
    }
    bool DeletePendingJobs(const QString& AEntityId, const QString& AKind, QString& AReason) override
    {
        return TWEXMobile::GetInstance()->DeletePendingMobileJobsForEntity(AEntityId, EntityType(AKind), AReason);
    }

private:
    static TWEXMobile::TMobileEntityType EntityType(const QString& AKind)
    {
        if (AKind.compare(QLatin1String("VEHICLE"), Qt::CaseInsensitive) == 0)
            return TWEXMobile::metVehicle;
        if (AKind.compare(QLatin1String("CLIENT"), Qt::CaseInsensitive) == 0)
            return TWEXMobile::metClient;
        return TWEXMobile::metBooking;
    }
};
TBookingMobileJobs bookingMobileJobs;
// The check-out's mobile job and the booking's job list on the portal.
class TCheckOutMobileJobs : public ICheckOutMobileJobs
{
public:
    TJobResult CreateJob(const TJobRequest& ARequest) override
    {
        TMobileJobCreationBuilder builder(TWEXMobile::metBooking, ARequest.BookingNo, ARequest.SchemeKey);
        builder.SetStage(ARequest.Stage);
        builder.SetDue(ARequest.Due);
        if (ARequest.OnConfirm) builder.SetBeforeCreate(ARequest.OnConfirm, ARequest.LinkedRequest);
        if (TkbmMemTable* recipients = ARequest.Recipients; recipients && recipients->Active())
            for (recipients->First(); !recipients->Eof(); recipients->Next())
                builder.AddContact(recipients->FieldByName(QStringLiteral("NAME"))->AsString(),
                                   recipients->FieldByName(QStringLiteral("EMAIL"))->AsString());
        TJobResult result;
        result.Created = builder.Execute();
        result.AgreementOnDevice = result.Created && builder.HasRentalAgreement();
        return result;
    }
    void DisplayMobileJobList(const QString& ABookingNo) override
    {
        TWEXMobile::DisplayMobileJobList(TWEXMobile::GetInstance()->GetCompanyID(), ABookingNo, TWEXMobile::metBooking);
    }
};
TCheckOutMobileJobs checkOutMobileJobs;
// The client photo of the booking window at a larger size.
class TBookingPhotoViewer : public IBookingPhotoViewer
{
public:
    void ShowPhoto(TDataSet* APhoto) override { TfrmViewMugshot::ShowPhoto(APhoto); }
};
TBookingPhotoViewer bookingPhotoViewer;
// The insurance questions of a hirer or driver, as check-out asks them.
class TBookingInsuranceQuestionsEntry : public IBookingInsuranceQuestions
{
public:
    bool AllQuestionsAnswered(TDataSet* ADataSet, bool AVIS, const QString& AClientNo, const QString& ABookingNo) override
    {
        return TBookingInsuranceQuestions::GetInstance()->AllQuestionsAnswered(ADataSet, AVIS, AClientNo, ABookingNo);
    }
    bool ShowQuestions(TDataSet* ADataSet, bool AVIS, const QString& AClientNo, const QString& ABookingNo,
                       const QString& AName) override
    {
        return TBookingInsuranceQuestions::GetInstance()->ShowQuestions(ADataSet, AVIS, AClientNo, ABookingNo, AName);
    }
};
TBookingInsuranceQuestionsEntry bookingInsuranceQuestions;
// The credit-limit check's three yes/no windows, each under its own caption.
class TAccountLimitDialogs : public IAccountLimitDialogs
{
public:
    int ShowAccountLimitWarning(const QString& AText) override
    {
        TfrmAccountLimitWarning form;
        form.MessageText = AText;
        return DialogPresenter().ShowModalForm(form) == mrYes ? mrYes : mrNo;
    }
    int ShowConfirmBookingDialog(const QString& AText) override { return ::ShowConfirmBookingDialog(AText); }
    int ShowAssignRANumberDialog(const QString& AText) override { return ::ShowAssignRANumberDialog(AText); }
};
TAccountLimitDialogs accountLimitDialogs;
// The changeover details window's fuel sundry invoice, made by the billing screens' dialog.
class TFuelSundryInvoiceEntry : public IFuelSundryInvoice
{
public:
    bool ShowFuelSundryInvoice(TCSBOOKING* ABooking, const QString& ARegistrationNo, bool AChargeVat, double ALitres) override
    {
        return !::ShowFuelSundryInvoice(ABooking, ARegistrationNo, AChargeVat, ALitres).isEmpty();
    }
};
TFuelSundryInvoiceEntry fuelSundryInvoice;
// The booking documents printer (rental agreement, quotation).
TdmReportRA reportRA;
// The alert notes of a booking, its hirer and its vehicle, as the booking engine pops them up.
class TBookingAlertNotes : public IBookingAlertNotes
{
public:
    void ShowBookingAlertNotes(const QString& ABookingNo, const QString& AClientNo, const QString& ARegistrationNo) override
    {
        ::ShowBookingAlertNotes(ABookingNo, AClientNo, ARegistrationNo, 0);
    }
};
TBookingAlertNotes bookingAlertNotes;
// The insurance scheme's end of a booking's cover, as return and back-up end it.
class TBookingVISCover : public IBookingVISCover
{
public:
    void EndCover(const QString& ABookingNo) override { TVISUIManager::TerminateInsurance(ABookingNo); }
};
TBookingVISCover bookingVISCover;
// The insurance scheme's claim window for a booking.
class TBookingVISClaim : public IBookingVISClaim
{
public:
    bool ShowMakeVISClaim(const QString& ABookingNo, const QString& ARentalNo, int ADriverCount, TDataSet* ARentalAgreements,
                          TDataSet* ABookVehicles) override
    {
        TMakeClaimData claim;
        return TfrmMakeVISClaim::ShowMakeVISClaim(ABookingNo, ARentalNo, ABookVehicles, ARentalAgreements, ADriverCount, claim);
    }
};
TBookingVISClaim bookingVISClaim;
// The audit history window of a booking.
class TBookingAuditHistory : public IBookingAuditHistory
{
public:
    void ShowAuditHistory(const QString& ACategory, const QString& AKey) override { TfrmAuditHistory::ShowAuditHistory(ACategory, AKey); }
};
TBookingAuditHistory bookingAuditHistory;
// The booking's own detail windows.
class TBookingDetailWindows : public IBookingDetailWindows
{
public:
    int ShowDeliveryCollectionDetails(TCSBOOKING* ABooking) override
    {
        TfrmDelCol form(ABooking);
        return DialogPresenter().ShowModalForm(form);
    }
    int ShowBookingInsurance(TCSBOOKING* ABooking, bool ACoverNoteRequired) override
    {
        TfrmBookInsurance form(ABooking->qryBKInsurance(), ACoverNoteRequired);
        return DialogPresenter().ShowModalForm(form);
    }
};
TBookingDetailWindows bookingDetailWindows;
// The site list of the shared records for the site fuel-price grid.
class TFuelPriceSites : public IFuelPriceSites
{
public:
    QList<TSiteEntry> GetAllSites() override
    {
        QList<TSiteEntry> sites;
        std::unique_ptr<TSite> all = TSiteManager::GetInstance()->GetAllSites();
        if (all)
            for (all->First(); !all->Eof(); all->Next()) sites.append({all->GetSiteID(), all->GetSiteName()});
        return sites;
    }
};
TFuelPriceSites fuelPriceSites;
// The catalogue's make-and-model list in its selection mode for the vehicle windows.
class TMakeModelSelection : public IMakeModelSelection
{
public:
    bool SelectMakeModel(QVariantMap& AChosen) override
    {
        std::unique_ptr<TMakeModel> makeModel = TMakeModelManager::GetInstance()->NewMakeModel();
        makeModel->LoadAllMakeModels();
        TfrmMakeModelList list(makeModel.get());
        if (list.ShowSelect(false) != 1)
            return false;
        for (const char* name : {"MakeModel No", "Make", "Model", "FUEL_TYPE"})
            if (TField* field = makeModel->GetDataset()->FindField(QString::fromLatin1(name)))
                AChosen.insert(QString::fromLatin1(name), field->Value());
        return true;
    }
};
TMakeModelSelection makeModelSelection;

// The booking engine's side of finalising an invoice: the booking's final invoice number and
// its sum-of-bills billing.
class TInvoiceBookings : public IInvoiceBookings
{
public:
    bool GetFinalInvoiceNo(const QString& ABookingNo, QString& AFinalInvoiceNo) override
    {
        std::unique_ptr<TBooking> booking = TBookingManager::GetInstance()->NewBooking();
        booking->LoadBooking(ABookingNo, false);
        if (booking->IsEmpty()) return false;
        AFinalInvoiceNo = booking->GetFinalInvoiceNo();
        return true;
    }
    int GetBookingContractAs(const QString& ABookingNo) override
    {
        return BookingServiceHelper()->GetBookingContractAs(ABookingNo);
    }
    void UpdateTotalsToSumOfInterimBills(const QString& ABookingNo) override
    {
        BookingServiceHelper()->UpdateTotalsToSumOfInterimBills(ABookingNo);
    }
};
TInvoiceBookings invoiceBookings;
// Fix All's balancing invoice, made by the invoice manager.
TBookingInvoicing bookingInvoicing;
// A web-portal booking's final invoice, made by the invoice manager from its charge lines.
TBookingChargeLineInvoicing bookingChargeLineInvoicing;
// The return of a booking the vehicle module finds its vehicle still on hire to.
TBookingReturns bookingReturns;

void RegisterEntryPoints(TRegistrations& registrations);

// Each unit's start-up, in link order.
void RegisterUnits(TRegistrations& registrations)
{
    RegisterQuorvelClientErrorControllerUnit();
    RegisterCommandLineUnit();
    RegisterEventProviderUnit();
    RegisterGlobalExceptionHandlerUnit();
    RegisterConfigCacheUnit();
    RegisterHTTPServiceCallUnit();
    RegisterQuorvelAppClientServiceHelperProxyUnit();
    RegisterQuorvelAppClientDataLayerUnit();
    RegisterDBFuncsUnit();
    RegisterSecurityUnit();
    RegisterLoginFormsUnit();
    RegisterCommunicationServiceUnit();
    RegisterUserWebServiceUnit();
    // The client application unit comes last: it connects to the server.
    RegisterQuorvelAppClientApplicationUnit();
    // The criteria units; the vehicle group services are handed in here once their units exist.
    TCriteriaSetSources criteriaSources;
    criteriaSources.ClientAccountRefEnabled = [] {
        // Without a server (the program is ending) the setting counts as off.
        return !Application().Terminated() && QuorvelAppClientConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientAccountRefEnabled();
    };
    RegisterQuorvelCriteriaUnit(criteriaSources);
    SetCriteriaLookups(&criteriaLookups);
    // The booking engine's answers to the vehicle records.
    RegisterBookingManagerUnit();
    // The vehicle windows (transfer, fleet history, ABI picker) and the transfer bookings.
    RegisterVehicleUIManagerUnit();
    RegisterVehicleTransferUnit();
    RegisterEntryPoints(registrations);
}

// The screens the front screen opens, by the action that opens them; actions of screens not
// built yet have no entry and stay disabled.
void RegisterEntryPoints(TRegistrations& registrations)
{
    registrations.Entry(QStringLiteral("actGraceDayConfigurations"), [](QWidget*) {
        TGraceDayConfigurationUIManager::GetInstance()->MaintainGraceDayConfigurations();
    });
    registrations.Entry(QStringLiteral("actAttributes"),
                     [](QWidget*) { TAttributeUIManager::GetInstance()->ShowAttributeList(); });
    registrations.Entry(QStringLiteral("acSetup_Security"),
                     [](QWidget*) { TSecuritySetupUIManager::GetInstance()->ShowSecuritySetup(); });
    registrations.Entry(QStringLiteral("acHelp_QuorvelManual"), [](QWidget* AMainWindow) { ShowQuorvelManual(AMainWindow); });
    registrations.Entry(QStringLiteral("acHelp_Videos"), [](QWidget*) { ShowVideoHelp(); });
    registrations.Entry(QStringLiteral("acHelp_About"), [](QWidget*) { ShowAbout(); });
    registrations.Entry(QStringLiteral("acHelp_QuorvelWebsite"), [](QWidget*) { THelpSystem::OpenWebsite(); });
    registrations.Entry(QStringLiteral("acHelp_QuorvelUpdates"), [](QWidget*) { THelpSystem::OpenUpdates(); });
    registrations.Entry(QStringLiteral("acWidget"), [](QWidget* AMainWindow) { ShowQuorvelWidget(AMainWindow); });
    registrations.Entry(QStringLiteral("acSetup_ConvictionCodes"),
                     [](QWidget*) { TConvictionCodesUIManager::GetInstance()->ShowConvictionCodes(); });
    registrations.Entry(QStringLiteral("acSetup_AccountType"), [](QWidget*) {
        TdmClient clients;
        clients.EditAccountTypes();
    });
    registrations.Entry(QStringLiteral("acSetup_SiteDetails"), [](QWidget*) { ShowSiteDetails(); });
    registrations.Entry(QStringLiteral("acSetup_ManageSites"), [](QWidget*) { TdmSite().ManageSites(); });
    // Both company-details entries open the broker-network registration form of the details.
    registrations.Entry(QStringLiteral("actSetup_CompanyDetails"), [](QWidget*) { ShowCompanyDetails(2); });
    // The broker network's own program manages these unless its flag leaves them here.
    registrations.Entry(QStringLiteral("acKTN_CompanyDetails"), [](QWidget*) {
        QuorvelConfigManager()->KTNSettingsConfigGroup()->RequireKTNManage(4);
        ShowCompanyDetails(2);
    });
    registrations.Entry(QStringLiteral("acKTN_GroupDetails"), [](QWidget*) {
        QuorvelConfigManager()->KTNSettingsConfigGroup()->RequireKTNManage(5);
    });
    registrations.Entry(QStringLiteral("acKTN_Apply"), [](QWidget*) { ShowCompanyDetails(2); });
    registrations.Entry(QStringLiteral("acKTN_AcrissCodes"), [](QWidget*) {
        QuorvelConfigManager()->KTNSettingsConfigGroup()->RequireKTNManage(10);
        TfrmAcrissCodes::Execute();
    });
    // Groups, categories and job types until the system set-up hosts them.
    registrations.Entry(QStringLiteral("acSetup_VehicleGroups"), [](QWidget*) { TfrmVehicleSetup::Execute(); });
    // The system setup's fuel and VAT page.
    registrations.Entry(QStringLiteral("acSetup"), [](QWidget*) { TfrmSetup::ShowSetup(); });
    registrations.Interface<IMakeModelSelection>([] { return &makeModelSelection; });
    registrations.Entry(QStringLiteral("acTools_FixVehicleStatus"), [](QWidget*) { TfrmFixVehicleStatus::ShowFixVehicleStatus(); });
    registrations.Entry(QStringLiteral("actViewSuppliers"), [](QWidget*) { SupplierUIManager()->SelectSupplier(false, QString()); });
    registrations.Entry(QStringLiteral("acSetup_GroupAvailability"),
                     [](QWidget*) { TGroupAvailabilityUIManager::GetInstance()->ShowGroupAvailability(); });
    registrations.Entry(QStringLiteral("acSetup_ContractTypes"),
                     [](QWidget*) { TContractTypeUIManager::GetInstance()->ShowContractTypes(); });
    registrations.Entry(QStringLiteral("acTools_SearchForNote"), [](QWidget*) { TNotes_dmCustom().ShowNoteSearch(); });
    registrations.Entry(QStringLiteral("acGDPRConsent"), [](QWidget*) { ShowGDPRDataManagement(); });
    registrations.Entry(QStringLiteral("acRetentionPolicy"), [](QWidget*) { ShowRetentionPolicy(); });
    registrations.Entry(QStringLiteral("acGDPRTagsBulkUpdate"), [](QWidget*) { TdmTags::ShowTagBulkUpdate(); });
    registrations.Entry(QStringLiteral("acClient"), [](QWidget*) { TClientUIManager::GetInstance()->SelectClient(false, QString(), QString()); });
    registrations.Entry(QStringLiteral("acTagSetup"), [](QWidget*) { TdmTags::ShowTagSetup(); });
    registrations.Interface<IClientUIManager>([] { return TClientUIManager::GetInstance(); });
    registrations.Interface<IInvoiceBookings>([] { return &invoiceBookings; });
    registrations.Interface<ITagWindows>([] { return TTagWindows::GetInstance(); });
    registrations.Interface<IClientTagBulkUpdate>([] { return TTagWindows::GetInstance(); });
    registrations.Interface<ISpecialNotesWindow>([] { return &specialNotesWindow; });
    registrations.Interface<IClientChangeNotes>([] { return &clientChangeNotes; });
    registrations.Interface<IClientNoteWindows>([] { return &clientNoteWindows; });
    registrations.Interface<IClientWindowPages>([] { return TClientWindowPages::GetInstance(); });
    registrations.Interface<IClientWindowFactory>([] { return TClientWindowFactory::GetInstance(); });
    registrations.Interface<IMedicalConditionsWindow>([] { return TMedicalConditionsWindow::GetInstance(); });
    registrations.Interface<INewClientTagCheck>([] { return &newClientTagCheck; });
    registrations.Interface<INoteEmail>([] { return TNoteEmail::GetInstance(); });
    registrations.Interface<IBookingClientTags>([] { return &bookingClientTags; });
    registrations.Interface<IBookingClients>([] { return &bookingClients; });
    registrations.Interface<IBookingMobileJobs>([] { return &bookingMobileJobs; });
    registrations.Interface<IMobileSites>([] { return &bookingMobileJobs; });
    registrations.Interface<ICheckOutMobileJobs>([] { return &checkOutMobileJobs; });
    registrations.Interface<IBookingPhotoViewer>([] { return &bookingPhotoViewer; });
    registrations.Interface<IBookingInsuranceQuestions>([] { return &bookingInsuranceQuestions; });
    registrations.Interface<IAccountLimitDialogs>([] { return &accountLimitDialogs; });
    // The fuel sundry invoice of the charges window and of a changeover.
    registrations.Interface<IFuelSundryInvoice>([] { return &fuelSundryInvoice; });
    TfrmBKCharges::FuelSundryInvoiceDialog() = ShowFuelSundryInvoice;
    registrations.Interface<IdmReportRA>([] { return &reportRA; });
    registrations.Interface<IBookingDetailWindows>([] { return &bookingDetailWindows; });
    registrations.Interface<IFuelPriceSites>([] { return &fuelPriceSites; });
    registrations.Interface<IBookingInvoicing>([] { return &bookingInvoicing; });
    registrations.Interface<ICSBooking>([] { return &bookingReturns; });
    registrations.Interface<IBookingAlertNotes>([] { return &bookingAlertNotes; });
    registrations.Interface<IBookingChargeLineInvoicing>([] { return &bookingChargeLineInvoicing; });
    registrations.Interface<IBookingVISCover>([] { return &bookingVISCover; });
    registrations.Interface<IBookingVISClaim>([] { return &bookingVISClaim; });
    registrations.Interface<IBookingAuditHistory>([] { return &bookingAuditHistory; });
    registrations.Entry(QStringLiteral("acKTN_AutoSchemeSetup"),
                     [](QWidget*) { TKTNAutoSchemeManager::GetInstance()->ShowAutoSchemeSetup(); });
    registrations.Entry(QStringLiteral("acTariffs"), [](QWidget*) { TTariffUIManager::GetInstance()->ShowTariffs(); });
    registrations.Entry(QStringLiteral("acTariffTemplates"),
                     [](QWidget*) { TTariffUIManager::GetInstance()->ShowTariffTemplateList(); });
    RegisterVehicleNeighbours(registrations);
    RegisterPaymentNeighbours(registrations);
    // The invoice editor, the billing lists and the posted verification, for their callers.
    RegisterInvoiceNeighbours(registrations);
    // The system set-up window's pages of the site, corporate associations and client documents.
    RegisterSetupNeighbours(registrations);
    // The booking window and the quick new booking.
    registrations.Interface<IBookingScreens>([] { return TBookingScreens::GetInstance(); });
    // Extension and termination requests to a booking's supplier.
    registrations.Interface<IBookingRequestNotes>([] { return TBookingRequestNotes::GetInstance(); });
    // The quote e-mail's template e-mail dialog.
    registrations.Interface<ITemplateEmailDialog>([] { return TTemplateEmailDialog::GetInstance(); });
    // The vehicle changeovers of a booking (now, in the past or planned).
    registrations.Interface<IdmChangeover>([] { return TChangeoverService::GetInstance(); });
    // "PU & Return Edit" of a checked-in booking.
    registrations.Interface<IPUReturnEdit>([] { return TPUReturnEditDialog::GetInstance(); });
    // The check-out road's validation window (conflicting bookings, vehicle exit and service dates).
    registrations.Interface<IBookingValidationDialog>([] { return TBookingValidationDialog::GetInstance(); });
    registrations.Entry(QStringLiteral("acNewBooking"), [](QWidget* AMainWindow) { ShowNewBooking(AMainWindow); });
    // The booking list and its search.
    registrations.Entry(QStringLiteral("acBooking"), [](QWidget* AMainWindow) { TdmBookList().ShowBookingList(AMainWindow); });
    // The hires due back, extended or collected.
    registrations.Entry(QStringLiteral("acExtensions"), [](QWidget* AMainWindow) { TdmExtensions().ShowExtensions(AMainWindow); });
    // The central-reservation offers across the sites.
    registrations.Entry(QStringLiteral("acTools_CentralReservationsMonitor"), [](QWidget* AMainWindow) {
        TdmCResMonitor().ShowMonitor(QuorvelApplication()->GetCurrentSiteID(), AMainWindow);
    });
    // Moving bookings onto interim billing.
    RegisterBookingInterimBillingEnablerCriteria();
    registrations.Entry(QStringLiteral("actBookingInterimBillingEnabler"),
                     [](QWidget* AMainWindow) { TfrmBookingInterimBillingEnabler::Execute(AMainWindow); });
    // --- day sheets and billing windows
    registrations.Entry(QStringLiteral("acDaySheets"), [](QWidget* AMainWindow) { TdmDaySheets().ShowDaySheets(AMainWindow); });
    registrations.Interface<IBookingBillingWindows>([] { return TBookingBillingWindows::GetInstance(); });
    registrations.Entry(QStringLiteral("actViewBookingsDueToBeBilled"),
                     [](QWidget*) { TBookingUIManager::GetInstance()->ShowBookingsDueToBeBilled(); });
    registrations.Entry(QStringLiteral("actViewBookingsLastBilledUpTo"),
                     [](QWidget*) { TBookingUIManager::GetInstance()->ShowBookingsLastBilledUpTo(); });
    registrations.Interface<IConsolidatedInvoicingWindows>([] { return TConsolidatedInvoicingWindows::GetInstance(); });
    registrations.Entry(QStringLiteral("actViewDueConsolidateInvoiceSchedules"),
                     [](QWidget*) { TClientUIManager::GetInstance()->ShowConsolidatedInvoiceSchedules(); });
}

// The portal address the user calls read; the portal settings group binds the rest.
void BindOnlineServiceSettings()
{
    OnlineServiceSettings().WEXRestServiceURL = [] {
        return QuorvelAppClientConfigManager()->FindRepository(QuorvelDBSettings())
            ->ReadString(QStringLiteral("WEX_REST_SERVICE_URL"), nullptr, QString());
    };
    OnlineServiceSettings().CompanyDetailsPkey = [] {
        return QuorvelAppClientConfigManager()->FindRepository(QuorvelDBSettings())
            ->ReadString(QStringLiteral("COMPANY_DETAILS_PKEY"), nullptr, QString());
    };
    // WEX_COMPANY_SECRET stays unbound: the server keeps it and no workstation reads it, so the
    // portal's company calls go without the company's password and the portal refuses them.
    // Portal calls act for the user the rights module holds.
    TWEXPortalUserAccess& portalUser = WEXPortalUserAccess();
    portalUser.GetPortalUser = [] { return GetSecurity() ? GetSecurity()->GetPortalUser() : TIntf<IUser>(); };
    portalUser.GetAuthorisedUser = [](const QString& AMessage) {
        return GetSecurity() ? GetSecurity()->GetAuthorisedUser(AMessage) : TIntf<IUser>();
    };
    portalUser.RememberPortalUser = [](const TIntf<IUser>& AUser, int AMinutes) {
        if (GetSecurity()) GetSecurity()->RememberPortalUser(AUser, AMinutes);
    };
    portalUser.ForgetPortalUser = [] {
        if (GetSecurity()) GetSecurity()->ForgetPortalUser();
    };
    portalUser.StoreCredentials = [] {
        return QuorvelAppClientConfigManager()->WEXConfigGroup()->GetWEXStoreWEXUserCredentials();
    };
    portalUser.ValidForMinutes = [] {
        return QuorvelAppClientConfigManager()->WEXConfigGroup()->GetWEXStoredWEXUserValidForNMinutes();
    };
}

// The two general client settings the lookup cache reads when it is made.
void BindLookupCacheSettings()
{
    TGlobalCC::ReadForceFormAutoPopup() = [] {
        return QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->GetForceFormAutoPopup();
    };
    TGlobalCC::ReadSecurityAdminEnabled() = [] {
        return QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->GetSecurityAdminEnabled();
    };
}

// A window driver named by the environment (the end-to-end test) walks the windows from inside.
void StartUiDriver()
{
    const QString file = qEnvironmentVariable("QUORVEL_UI_DRIVER");
    if (!file.isEmpty())
        TLateModule::InterfaceFromFile<IUiDriver>(file, QStringLiteral("The window driver"))->Start();
}

// Each unit's shutdown, in reverse link order.
void UnregisterUnits(TRegistrations& registrations)
{
    TGlobalCC::ReadForceFormAutoPopup() = nullptr;
    TGlobalCC::ReadSecurityAdminEnabled() = nullptr;
    SetCriteriaLookups(nullptr);
    UnregisterQuorvelCriteriaUnit();
    WEXPortalUserAccess() = {};
    registrations.Clear();
    FreeHelpSystem();
    TFileStorageHelper::ReleaseInstance();
    TWexBrokerHTTP::FreeInstance();
    TSystemStatus::FreeInstance();
    TUserManager::FreeInstance();
    UnregisterQuorvelAppClientApplicationUnit();
    UnregisterUserWebServiceUnit();
    UnregisterCommunicationServiceUnit();
    TOpenQueriesServiceHelper::FreeInstance();
    TQuorvelDatasetRetrievalServiceHelper::FreeInstance();
    TQuorvelRevisionUpdaterServiceHelper::FreeInstance();
    TSequenceServiceHelper::FreeInstance();
    TQuorvelBusinessObjectRetrievalServiceHelper::FreeInstance();
    TAuditServiceHelper::FreeInstance();
    TBooking_ServiceHelper::FreeInstance();
    TVIS_ServiceHelper::FreeInstance();
    TKTNUploadServiceHelper::FreeInstance();
    TKTNBookingQuoteServiceHelper::FreeInstance();
    TBookingQuoteServiceHelper::FreeInstance();
    TBookingQuoteUIServiceHelper::FreeInstance();
    TKTNStatsServiceHelper::FreeInstance();
    FreeQuorvelDataLayer();
    TCommandLine::Reset();
    UnregisterEventProviderUnit();
    UnregisterConfigCacheUnit();
    TCrashReporter::Uninstall();
    UnregisterLoginFormsUnit();
    FreeSecurityManager();
    FreeSingletonManager();
}

} // namespace

int main(int argc, char** argv)
{
    // The font configuration and the crypto library load while the display connects and the
    // units register: the first window (the connecting dialog) needs the one, the first
    // connect the other, and reading each costs milliseconds to tens of them.
    std::thread warmUp([] {
        FcInit();
        TMWHandshake::WarmUp();
    });
    const auto joinWarmUp = qScopeGuard([&warmUp] { warmUp.join(); });
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_FILE_VERSION));
    TQtApplication application(argc, argv);
    TQuorvelLogger::GetLogger()->Info(QStringLiteral("Quorvel ") + QCoreApplication::applicationVersion()
                                      + QStringLiteral(" starting"));
    int exitCode = 0;
    // Everything the composition root registers; undone in reverse order at shutdown.
    TRegistrations registrations;
    try {
        RegisterUnits(registrations);
        BindOnlineServiceSettings();
        BindLookupCacheSettings();
        StartUiDriver();
        QuorvelClientMain();
    } catch (...) {
        // Start-up failed outside the message loop: the crash reporter records it (its
        // dialog stays refused) and the program ends.
        InstallGlobalExceptionHandler();
        TCrashReporter::ReportException(std::current_exception(), true);
        exitCode = 1;
    }
    UnregisterUnits(registrations);
    TQuorvelLogger::GetLogger()->Info(QStringLiteral("Quorvel ended"));
    return exitCode;
}
