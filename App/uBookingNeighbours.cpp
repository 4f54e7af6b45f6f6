// The booking engine's neighbours (clients, mobile jobs, insurance, documents, invoicing), the booking screens and the booking and billing entries.
#include "uBookingNeighbours.h"

#include "Source/shell/uRegistrations.h"

#include "Common/uQuorvelApplication.h"
#include "Source/billing/IInvoiceBookings.h"
#include "Source/billing/UdmDaySheets.h"
#include "Source/billing/UfrmAccountLimitWarning.h"
#include "Source/booking-screens/BookListDataMod.h"
#include "Source/booking-screens/ExtensionDataMod.h"
#include "Source/booking-screens/IBookingPhotoViewer.h"
#include "Source/booking-screens/fFuelSundryInvoice.h"
#include "Source/booking-screens/UfrmConfirmBookingDlg.h"
#include "Source/booking-screens/UfrmAssignRANumberDlg.h"
#include "Source/booking-screens/ICheckOutMobileJobs.h"
#include "Source/booking-screens/IFuelSundryInvoice.h"
#include "Source/booking-screens/UdmCResMonitor.h"
#include "Source/booking-screens/UfrmBKCharges.h"
#include "Source/booking-screens/UfrmPUReturnEdit.h"
#include "Source/booking-screens/dChangeover.h"
#include "Source/booking-screens/fBookingInterimBillingEnabler.h"
#include "Source/booking-screens/uBookingBillingWindows.h"
#include "Source/booking-screens/uBookingRequestNotes.h"
#include "Source/booking-screens/uBookingScreens.h"
#include "Source/booking-screens/uBookingValidationDialog.h"
#include "Source/booking/IAccountLimitDialogs.h"
#include "Source/booking/IBookingAlertNotes.h"
#include "Source/booking/IBookingAuditHistory.h"
#include "Source/booking/IBookingClientTags.h"
#include "Source/booking/IBookingClients.h"
#include "Source/booking/IBookingDetailWindows.h"
#include "Source/booking/IBookingInsuranceQuestions.h"
#include "Source/booking/IBookingMobileJobs.h"
#include "Source/booking/IBookingVIS.h"
#include "Source/booking/IBookingVISClaim.h"
#include "Source/booking/IBookingVISCover.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/UfrmDelCol.h"
#include "Source/booking/uBooking.h"
#include "Source/booking/uBookingInvoicing.h"
#include "Source/booking/uBookingReturns.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/booking/uBooking_ServiceHelper.h"
#include "Source/clients/UdmClient.h"
#include "Source/clients/fViewMugshot.h"
#include "Source/clients/uClientUIManager.h"
#include "Source/clients/uSource.h"
#include "Source/documents/UdmReportRA.h"
#include "Source/insurance/UfrmBookInsurance.h"
#include "Source/insurance/UfrmMakeVISClaim.h"
#include "Source/insurance/uBookingInsuranceQuestions.h"
#include "Source/insurance/uVISUIManager.h"
#include "Source/records/dTags.h"
#include "Source/records/uNoteUIManager.h"
#include "Source/reports/fSendTemplateEMail.h"
#include "Source/security/UfrmAuditHistory.h"
#include "Source/tariffs/IMobileSites.h"
#include "Source/vehicleops/uMobileJobCreationBuilder.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

namespace {

// The booking's tag check of its client and drivers at confirmation and check-out.
class TBookingClientTags : public IBookingClientTags
{
public:
    // Hands the three values on unchanged and returns the tag check's own verdict, so whether the
    // stage may go ahead is decided in TdmTags and the booking engine acts on that answer alone.
    bool CheckClientTagsForStage(const QString& AClientNo, const QString& AClientName, int AStage) override
    {
        return TdmTags::CheckClientTagsForStage(AClientNo, AClientName, AStage);
    }
};
// One object for the whole run. It has static storage, so the address that
// RegisterBookingNeighbours hands out stays valid until the program's static objects are
// destroyed; the other objects in this namespace are held and registered in the same way.
TBookingClientTags bookingClientTags;
// The client data module and windows as the booking engine uses them.
class TBookingClients : public IBookingClients
{
public:
    // The caller's search text goes through as the second argument; the first is fixed to true and
    // the last to an empty string, so a booking cannot vary either of them.
    QString SelectClient(const QString& ASearchText) override
    {
        return TClientUIManager::GetInstance()->SelectClient(true, ASearchText, QString());
    }
    // The client type picks the editor: "C" opens the company editor and "P" the personal one. The
    // comparison is exact, so "c", an empty string or another letter raises an exception instead
    // of opening a window.
    bool EditClient(const QString& AClientNo, const QString& AClientType, int AMode, bool AAllowAccount) override
    {
        TdmClient clients;
        // The permission is a property of this one data module object, so it has to be set before
        // the edit call on the same object. A fresh TdmClient is made for each call, and the
        // setting does not carry over to the next one.
        clients.AllowAccountEdit = AAllowAccount;
        QString saved;
        if (AClientType == QLatin1String("C"))
            clients.EditCompanyClient(AClientNo, AMode, saved);
        else if (AClientType == QLatin1String("P"))
            clients.EditPersonalClient(AClientNo, AMode, 0, saved);
        else
            throw EQVException(QStringLiteral("Unknown Client Type"));
        // True means the caller's copy of the client may be stale: either the editor handed back a
        // non-empty value in saved, or the account changed. An account change alone, with saved
        // still empty, therefore counts as an edit.
        return !saved.isEmpty() || clients.AccountChanged;
    }
    // The new client's number comes back through the reference argument. If the data module leaves
    // it untouched, the caller gets an empty string, so test for that before using the result as a
    // key.
    QString NewPersonalClient(bool AAllowAccount) override
    {
        TdmClient clients;
        clients.AllowAccountEdit = AAllowAccount;
        QString number;
        clients.NewPersonalClient(number);
        return number;
    }
    // Works as NewPersonalClient does, with the account permission set before the window call and
    // the number read back through the reference; an untouched number comes back empty.
    QString NewCompanyClient(bool AAllowAccount) override
    {
        TdmClient clients;
        clients.AllowAccountEdit = AAllowAccount;
        QString number;
        clients.NewCompanyClient(number);
        return number;
    }
    QVariant GetClientSourceID(const QString& AClientNo) override
    {
        return TSourceManager::GetClientSourceID(AClientNo);
    }
    // Turns the manager's output argument into a return value. The description starts empty, so a
    // key for which the manager sets nothing gives an empty string and no separate failure signal.
    QString GetSourceDescription(const QString& ASourceKey) override
    {
        QString description;
        TSourceManager::GetInstance()->GetSourceDescription(ASourceKey, description);
        return description;
    }
    // The referrer starts as an invalid QVariant, and that is what the caller receives when the
    // data module sets nothing. Check isValid() before converting it.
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
    // Editing goes through the same bad-risk check the data module offers elsewhere, here with its
    // second argument fixed to true. Nothing is reported back, so a caller that needs the new
    // state has to read the client again.
    void EditBadRisk(const QString& AClientNo) override
    {
        TdmClient clients;
        clients.CheckClientBadRisk(AClientNo, true);
    }
    // AChanged is a reference passed straight through, so the data module writes into the caller's
    // own variable; this method neither clears it first nor looks at it afterwards. The caller
    // should give it a starting value.
    void ValidateHirerForCheckOut(const QString& ABookingNo, const QString& AClientNo, bool& AChanged, bool ARival,
                                  const QString& AClientType, int AInsuranceCode, int AMinimumAge,
                                  bool AClientNotDriver, bool AOwnInsurance) override
    {
        TdmClient clients;
        clients.ValidateHirerForCheckOut(ABookingNo, AClientNo, AChanged, ARival, AClientType, AInsuranceCode,
                                         AMinimumAge, AClientNotDriver, AOwnInsurance);
    }
    // The last four arguments change order here: the interface takes rival, minimum age, own
    // insurance, insurance code, while the data module takes them exactly reversed. They are bools
    // and ints, which convert to each other silently, so a wrong order would still compile and,
    // for instance, treat a minimum age of 25 as true.
    bool ValidateAdditionalDriver(const QString& ABookingNo, const QString& AAddDrvNo, bool ARival, int AMinimumAge,
                                  bool AOwnInsurance, int AInsuranceCode) override
    {
        TdmClient clients;
        return clients.ValidateAdditionalDriver(ABookingNo, AAddDrvNo, AInsuranceCode, AOwnInsurance, AMinimumAge,
                                                ARival);
    }
    bool ShowAdditionalDriver(const QString& ABookingNo, const QString& AAddDrvNo, int AMode) override
    {
        TdmClient clients;
        return clients.ShowAdditionalDriver(ABookingNo, AAddDrvNo, AMode);
    }
    // Backed by the data module's SelectBookingDriver. The empty third argument is fixed here, so
    // callers choose only the booking, the mode, the client and whether this is the first driver.
    bool AssignAdditionalDrivers(const QString& ABookingNo, int AMode, const QString& AClientNo,
                                 bool AFirstDriver) override
    {
        TdmClient clients;
        return clients.SelectBookingDriver(ABookingNo, AMode, QString(), AClientNo, AFirstDriver);
    }
    void RemoveAdditionalDriver(const QString& AAddDrvNo) override
    {
        TdmClient clients;
        clients.RemoveAdditionalDriver(AAddDrvNo);
    }
    // Puts an existing client on the booking as a driver. All steps share one data module, because
    // the primary flag set on it first has to be there when AssignDriverToBooking runs.
    void AddStandingDriver(const QString& ABookingNo, const QString& ADriverClientNo, bool APrimary) override
    {
        TdmClient clients;
        clients.NextDriverPrimary = APrimary;
        // The answer is not used here: a missing photo does not by itself stop the assignment that
        // follows.
        clients.IsPhotoPresent(ADriverClientNo);
        // The driver's details are opened for editing only after the assignment has succeeded.
        // When it returns false, the method ends without opening them and without telling the
        // caller.
        if (clients.AssignDriverToBooking(QString(), ABookingNo, ADriverClientNo))
            clients.EditAdditionalDriver(ADriverClientNo, ABookingNo, 1, false, QString());
    }
};
TBookingClients bookingClients;
// The portal's mobile jobs as the booking engine uses them.
class TBookingMobileJobs : public IBookingMobileJobs
{
public:
    bool IsSiteMobileEnabled(const QString& ASiteId) override
    {
        return TWEXMobile::GetInstance()->IsSiteMobileEnabled(ASiteId);
    }
    QString GetStatusURL() override { return TWEXMobile::GetInstance()->GetServiceNameURL(); }
    // The kind arrives as text, so that the booking engine need not know the portal's enumeration;
    // EntityType translates it. The entity id must belong to that kind, since nothing here checks
    // the two against each other.
    bool HasCurrentJobs(const QString& AEntityId, const QString& AKind, const QString& AMessage) override
    {
        return TWEXMobile::GetInstance()->HasCurrentJobs(AEntityId, EntityType(AKind), AMessage);
    }
    // Returns the portal helper's verdict, and AReason is filled by that helper through the
    // reference. The kind is translated exactly as in HasCurrentJobs, so the same id and kind
    // address the same entity in both calls.
    bool DeletePendingJobs(const QString& AEntityId, const QString& AKind, QString& AReason) override
    {
        return TWEXMobile::GetInstance()->DeletePendingMobileJobsForEntity(AEntityId, EntityType(AKind), AReason);
    }

private:
    // Matches the whole word without regard to case: "vehicle" gives metVehicle and "Client" gives
    // metClient.
    static TWEXMobile::TMobileEntityType EntityType(const QString& AKind)
    {
        if (AKind.compare(QLatin1String("VEHICLE"), Qt::CaseInsensitive) == 0)
            return TWEXMobile::metVehicle;
        if (AKind.compare(QLatin1String("CLIENT"), Qt::CaseInsensitive) == 0)
            return TWEXMobile::metClient;
        // Whatever is neither of the two words above counts as a booking, including an empty
        // string or a misspelling such as "VEHICLES". A new kind of entity therefore needs its own
        // test above this line, or its ids would be looked up as booking numbers.
        return TWEXMobile::metBooking;
    }
};
TBookingMobileJobs bookingMobileJobs;
// The check-out's mobile job and the booking's job list on the portal.
class TCheckOutMobileJobs : public ICheckOutMobileJobs
{
public:
    // Collects everything the job needs in a builder and only then executes it, so the stage, due
    // time, confirmation callback and contacts all have to be set before Execute. The result
    // carries two flags, whether the job was made and whether its agreement is on the device.
    TJobResult CreateJob(const TJobRequest& ARequest) override
    {
        TMobileJobCreationBuilder builder(TWEXMobile::metBooking, ARequest.BookingNo, ARequest.SchemeKey);
        builder.SetStage(ARequest.Stage);
        builder.SetDue(ARequest.Due);
        // The callback is optional. An empty one is not handed over, and the linked request then
        // stays out of the job too, since the two are passed together.
        if (ARequest.OnConfirm)
            builder.SetBeforeCreate(ARequest.OnConfirm, ARequest.LinkedRequest);
        // A null or closed recipient table simply means no contacts. The table belongs to the
        // caller, and the loop moves its cursor: it rewinds to the first row and leaves the table
        // at the end, so the caller must not count on its earlier position.
        if (TkbmMemTable* recipients = ARequest.Recipients; recipients && recipients->Active())
            for (recipients->First(); !recipients->Eof(); recipients->Next())
                builder.AddContact(recipients->FieldByName(QStringLiteral("NAME"))->AsString(),
                                   recipients->FieldByName(QStringLiteral("EMAIL"))->AsString());
        TJobResult result;
        result.Created = builder.Execute();
        // The builder is asked about the agreement only once the job has been created. With
        // Created false the second test is skipped and the flag is false, so AgreementOnDevice can
        // never be true without Created.
        result.AgreementOnDevice = result.Created && builder.HasRentalAgreement();
        return result;
    }
    // The company id is read from the portal helper at each call, not kept, and the entity type is
    // fixed to a booking, so the argument has to be a booking number.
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
    // The data set remains the caller's; it is passed on as a pointer together with the scheme
    // flag and the two keys. The shared questions object gives the answer, the same object that
    // ShowQuestions uses.
    bool AllQuestionsAnswered(TDataSet* ADataSet, bool AVIS, const QString& AClientNo,
                              const QString& ABookingNo) override
    {
        return TBookingInsuranceQuestions::GetInstance()->AllQuestionsAnswered(ADataSet, AVIS, AClientNo, ABookingNo);
    }
    // Differs from AllQuestionsAnswered in taking the person's name as well, and its bool is the
    // one the questions object returns for the window.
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
        // Reduces the modal result to two values: mrYes stays mrYes, and every other way of
        // closing the window, such as a cancel result, becomes mrNo. The credit-limit check can
        // thus treat anything but a clear yes as a refusal.
        return DialogPresenter().ShowModalForm(form) == mrYes ? mrYes : mrNo;
    }
    // The leading :: is needed. Without it the name would resolve to this very method, which takes
    // the same argument, and the call would recurse without end instead of opening the dialog.
    int ShowConfirmBookingDialog(const QString& AText) override { return ::ShowConfirmBookingDialog(AText); }
    // Needs the leading :: for the same reason as ShowConfirmBookingDialog: the free function and
    // the method share both name and argument.
    int ShowAssignRANumberDialog(const QString& AText) override { return ::ShowAssignRANumberDialog(AText); }
};
TAccountLimitDialogs accountLimitDialogs;
// The changeover details window's fuel sundry invoice, made by the billing screens' dialog.
class TFuelSundryInvoiceEntry : public IFuelSundryInvoice
{
public:
    // The dialog function returns a value that is empty when there is no invoice to speak of; the
    // interface wants only yes or no. A non-empty result gives true, and the text itself is
    // dropped here, so a caller that needs it must use the free function.
    bool ShowFuelSundryInvoice(TCSBOOKING* ABooking, const QString& ARegistrationNo, bool AChargeVat,
                               double ALitres) override
    {
        return !::ShowFuelSundryInvoice(ABooking, ARegistrationNo, AChargeVat, ALitres).isEmpty();
    }
};
TFuelSundryInvoiceEntry fuelSundryInvoice;
// The alert notes of a booking, its hirer and its vehicle, as the booking engine pops them up.
class TBookingAlertNotes : public IBookingAlertNotes
{
public:
    // The free function of the same name takes a fourth argument, fixed to 0 here. The :: reaches
    // it past this method, which would otherwise hide it.
    void ShowBookingAlertNotes(const QString& ABookingNo, const QString& AClientNo,
                               const QString& ARegistrationNo) override
    {
        ::ShowBookingAlertNotes(ABookingNo, AClientNo, ARegistrationNo, 0);
    }
};
TBookingAlertNotes bookingAlertNotes;
// The insurance scheme's risk checks of a booking at confirmation, check-out and extension.
TVISBookingChecks bookingVIS;

// The insurance scheme's end of a booking's cover, as return and back-up end it.
class TBookingVISCover : public IBookingVISCover
{
public:
    // The booking number is the only key passed, and no result comes back, so the return or
    // back-up that calls this cannot tell from it whether there was any cover to end.
    void EndCover(const QString& ABookingNo) override { TVISUIManager::TerminateInsurance(ABookingNo); }
};
TBookingVISCover bookingVISCover;
// The insurance scheme's claim window for a booking.
class TBookingVISClaim : public IBookingVISClaim
{
public:
    bool ShowMakeVISClaim(const QString& ABookingNo, const QString& ARentalNo, int ADriverCount,
                          TDataSet* ARentalAgreements, TDataSet* ABookVehicles) override
    {
        // The claim window requires this structure to work on, but the interface has no place for
        // it. It lives for this call only, and the caller learns just the bool.
        TMakeClaimData claim;
        // The two data sets swap places: the interface takes rental agreements before vehicles,
        // the window takes vehicles first, and the driver count moves behind both. Both sets have
        // the same pointer type, so the compiler would not notice them the wrong way round.
        return TfrmMakeVISClaim::ShowMakeVISClaim(ABookingNo, ARentalNo, ABookVehicles, ARentalAgreements, ADriverCount,
                                                  claim);
    }
};
TBookingVISClaim bookingVISClaim;
// The audit history window of a booking.
class TBookingAuditHistory : public IBookingAuditHistory
{
public:
    void ShowAuditHistory(const QString& ACategory, const QString& AKey) override
    {
        TfrmAuditHistory::ShowAuditHistory(ACategory, AKey);
    }
};
TBookingAuditHistory bookingAuditHistory;
// The booking's own detail windows.
class TBookingDetailWindows : public IBookingDetailWindows
{
public:
    // Returns the window's modal result as it is, unlike the account limit warning, which narrows
    // it to yes or no. Callers have to compare it with the result codes they expect. The form
    // lives on the stack and is gone when the method returns.
    int ShowDeliveryCollectionDetails(TCSBOOKING* ABooking) override
    {
        TfrmDelCol form(ABooking);
        return DialogPresenter().ShowModalForm(form);
    }
    int ShowBookingInsurance(TCSBOOKING* ABooking, bool ACoverNoteRequired) override
    {
        // The form works on the booking's own insurance query, not on the booking, so ABooking
        // must not be null and must outlive the modal call.
        TfrmBookInsurance form(ABooking->qryBKInsurance(), ACoverNoteRequired);
        return DialogPresenter().ShowModalForm(form);
    }
};
TBookingDetailWindows bookingDetailWindows;
// The booking engine's side of finalising an invoice: the booking's final invoice number and
// its sum-of-bills billing.
class TInvoiceBookings : public IInvoiceBookings
{
public:
    // The return value says whether the booking was found, not whether it has a final invoice. A
    // found booking without one gives true and whatever GetFinalInvoiceNo holds then, so callers
    // need to test the number as well.
    bool GetFinalInvoiceNo(const QString& ABookingNo, QString& AFinalInvoiceNo) override
    {
        // A separate booking object is loaded for this question and freed when the method returns,
        // so a booking the user has open elsewhere is not the one being read.
        std::unique_ptr<TBooking> booking = TBookingManager::GetInstance()->NewBooking();
        booking->LoadBooking(ABookingNo, false);
        // On this path AFinalInvoiceNo keeps the value the caller put in, so it must not be read
        // after a false result.
        if (booking->IsEmpty())
            return false;
        AFinalInvoiceNo = booking->GetFinalInvoiceNo();
        return true;
    }
    // Asks the service helper directly by number, without loading a booking object as
    // GetFinalInvoiceNo does.
    int GetBookingContractAs(const QString& ABookingNo) override
    {
        return BookingServiceHelper()->GetBookingContractAs(ABookingNo);
    }
    // The totals are updated through the service helper, not in a loaded booking object; a booking
    // already in memory keeps its old totals until it is loaded again.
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

} // namespace

// Ties each interface to a getter and each menu action name to a handler. The getters capture
// nothing: they return either the address of an object in the namespace above or a class's shared
// instance, which is fetched when the getter runs and not while registering.
void RegisterBookingNeighbours(TRegistrations& registrations)
{
    registrations.Interface<IInvoiceBookings>([] { return &invoiceBookings; });
    registrations.Interface<IBookingClientTags>([] { return &bookingClientTags; });
    registrations.Interface<IBookingClients>([] { return &bookingClients; });
    registrations.Interface<IBookingMobileJobs>([] { return &bookingMobileJobs; });
    // The same object as for IBookingMobileJobs, registered a second time so that code which knows
    // only IMobileSites gets its answers from the same place.
    registrations.Interface<IMobileSites>([] { return &bookingMobileJobs; });
    registrations.Interface<ICheckOutMobileJobs>([] { return &checkOutMobileJobs; });
    registrations.Interface<IBookingPhotoViewer>([] { return &bookingPhotoViewer; });
    registrations.Interface<IBookingInsuranceQuestions>([] { return &bookingInsuranceQuestions; });
    registrations.Interface<IAccountLimitDialogs>([] { return &accountLimitDialogs; });
    // The fuel sundry invoice of the charges window and of a changeover.
    registrations.Interface<IFuelSundryInvoice>([] { return &fuelSundryInvoice; });
    // The charges window reaches the dialog through this function hook instead of the interface
    // above, so it receives the function's full result and not just the bool.
    TfrmBKCharges::FuelSundryInvoiceDialog() = ShowFuelSundryInvoice;
    // Undoes the assignment above when the program shuts down, so the hook no longer points at the
    // dialog once the shutdown callbacks have run.
    registrations.OnShutdown([] { TfrmBKCharges::FuelSundryInvoiceDialog() = nullptr; });
    // The booking documents printer, made at the first print (it binds to the connection).
    registrations.Interface<IdmReportRA>([] {
        // Built when this getter first runs, not at program start like the namespace objects;
        // later calls return the same printer. Turning it into a namespace object would construct
        // it before there is a connection to bind to.
        static TdmReportRA reportRA;
        return &reportRA;
    });
    registrations.Interface<IBookingDetailWindows>([] { return &bookingDetailWindows; });
    registrations.Interface<IBookingInvoicing>([] { return &bookingInvoicing; });
    registrations.Interface<ICSBooking>([] { return &bookingReturns; });
    registrations.Interface<IBookingAlertNotes>([] { return &bookingAlertNotes; });
    registrations.Interface<IBookingChargeLineInvoicing>([] { return &bookingChargeLineInvoicing; });
    registrations.Interface<IBookingVIS>([] { return &bookingVIS; });
    registrations.Interface<IBookingVISCover>([] { return &bookingVISCover; });
    registrations.Interface<IBookingVISClaim>([] { return &bookingVISClaim; });
    registrations.Interface<IBookingAuditHistory>([] { return &bookingAuditHistory; });
    // The booking window and the quick new booking.
    registrations.Interface<IBookingScreens>([] { return TBookingScreens::GetInstance(); });
    // Extension and termination requests to a booking's supplier.
    registrations.Interface<IBookingRequestNotes>([] { return TBookingRequestNotes::GetInstance(); });
    // The quote e-mail's template e-mail dialog.
    registrations.Interface<ITemplateEmailDialog>([] { return TSendTemplateEmailDialog::GetInstance(); });
    // The vehicle changeovers of a booking (now, in the past or planned).
    registrations.Interface<IdmChangeover>([] { return TChangeoverService::GetInstance(); });
    // "PU & Return Edit" of a checked-in booking.
    registrations.Interface<IPUReturnEdit>([] { return TPUReturnEditDialog::GetInstance(); });
    // The check-out road's validation window (conflicting bookings, vehicle exit and service dates).
    registrations.Interface<IBookingValidationDialog>([] { return TBookingValidationDialog::GetInstance(); });
    registrations.Entry(QStringLiteral("acNewBooking"), [](QWidget* AMainWindow) { ShowNewBooking(AMainWindow); });
    // The booking list and its search.
    registrations.Entry(QStringLiteral("acBooking"),
                        [](QWidget* AMainWindow) { TdmBookList().ShowBookingList(AMainWindow); });
    // The hires due back, extended or collected.
    registrations.Entry(QStringLiteral("acExtensions"),
                        [](QWidget* AMainWindow) { TdmExtensions().ShowExtensions(AMainWindow); });
    // The central-reservation offers across the sites.
    registrations.Entry(QStringLiteral("acTools_CentralReservationsMonitor"), [](QWidget* AMainWindow) {
        // The site is read when the entry is chosen, not when it is registered, so the monitor
        // opens for the site current at that moment. The temporary data module lives until the end
        // of this statement, that is, for the whole ShowMonitor call.
        TdmCResMonitor().ShowMonitor(QuorvelApplication()->GetCurrentSiteID(), AMainWindow);
    });
    // Moving bookings onto interim billing.
    RegisterBookingInterimBillingEnablerCriteria();
    // The criteria registered just above belong to this window, so keep the two together when
    // moving either.
    registrations.Entry(QStringLiteral("actBookingInterimBillingEnabler"),
                        [](QWidget* AMainWindow) { TfrmBookingInterimBillingEnabler::Execute(AMainWindow); });
    // --- day sheets and billing windows
    registrations.Entry(QStringLiteral("acDaySheets"),
                        [](QWidget* AMainWindow) { TdmDaySheets().ShowDaySheets(AMainWindow); });
    registrations.Interface<IBookingBillingWindows>([] { return TBookingBillingWindows::GetInstance(); });
    // The main window argument is unnamed because the UI manager's method takes no parent; the
    // same holds for the entry below.
    registrations.Entry(QStringLiteral("actViewBookingsDueToBeBilled"),
                        [](QWidget*) { TBookingUIManager::GetInstance()->ShowBookingsDueToBeBilled(); });
    registrations.Entry(QStringLiteral("actViewBookingsLastBilledUpTo"),
                        [](QWidget*) { TBookingUIManager::GetInstance()->ShowBookingsLastBilledUpTo(); });
}
