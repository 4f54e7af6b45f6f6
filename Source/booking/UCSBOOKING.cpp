/*
 * Drives one booking on the client side: it fills the datasets held by m_rows from the booking
 * service, checks them, and sends all changes back in a single resolve. getBkRecs loads by booking
 * number and remembers the loaded dates, tariff and data sync version; SaveBooking validates,
 * gathers the changed datasets and takes a new version. Many methods work on the current row of
 * the shared qryBookVehicle, so those that need a certain row move there first and may leave the
 * cursor on it. Engine events from elsewhere in the program refresh the payment totals or reload
 * the booking, and registered listeners are called after a reload.
 */
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingBilling.h"
#include "Source/booking/uBookingCharges.h"
#include "Source/booking/uBookingRows.h"
#include "Source/booking/uBookingStatusRules.h"

#include "Common/quorvel.common.logging.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uPaymentsSettingsConfigGroup.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelNetworkConfigGroup.h"
#include "Common/uQuorvelServiceHelper.h"
#include "contracts/BookingInvoiceContract.h"
#include "contracts/BookingServiceContract.h"
#include "contracts/ClientServiceContract.h"
#include "Common/uRivalConfigGroup.h"
#include "Common/uVISSettingsConfigGroup.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "Eventing/quorvel.eventing.h"
#include "Pricing/uRateInterpreter.h"
#include "ClientCommon/uSessionUser.h"
#include "Source/booking/IBookingInsuranceHistory.h"
#include "Source/booking/IPUReturnEdit.h"
#include "Source/booking/IdmChangeover.h"
#include "Source/tariffs/uGraceDayConfiguration.h"
#include "Source/tariffs/uGraceDayConfigurationManager.h"
#include "Source/booking/UfrmBookingResolveError.h"
#include "Source/booking/uBooking.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicles/UdmVehicle.h"
#include "memtable/FieldAccess.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "memtable/kbmStreamFormat.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/Currency.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/NumberFormat.h"
#include "vcl/ScopeExit.h"

#include <QJsonDocument>
#include <QScopeGuard>
#include <QJsonObject>

#include <cmath>

namespace {

namespace BookingSvc = BookingServiceContract;

bool IsOpen(TDataSet* ADataSet)
{
    return ADataSet && ADataSet->Active();
}

// Reads the booking number out of an event's JSON. Blank text, text that does not parse, a
// document that is no object and a missing or non-string bookingNo all give an empty string, which
// the callers treat as "not for this booking". So {"bookingNo":"B12"} gives B12, while
// {"bookingNo":12} gives nothing, because a JSON number is not converted.
QString BookingNoOf(const QString& APayload)
{
    if (APayload.trimmed().isEmpty())
        return QString();
    const QJsonDocument doc = QJsonDocument::fromJson(APayload.toUtf8());
    return doc.isObject() ? doc.object().value(QStringLiteral("bookingNo")).toString() : QString();
}

} // namespace

// The status rules and the charges part are built from a reference to *m_rows, so m_rows has to be
// constructed before them. C++ initialises members in the order the class declares them, not in
// the order of this list; keep that in mind when moving declarations.
TCSBOOKING::TCSBOOKING(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient),
      m_rows(std::make_unique<TBookingRows>(this)),
      m_statusRules(std::make_unique<TBookingStatusRules>(*m_rows)),
      m_billing(std::make_unique<TBookingBilling>(*this)),
      m_charges(std::make_unique<TBookingCharges>(*this, *m_rows))
{
    BindToConnection();

    m_vehicle = new TdmVehicle(AOwner, false, AClient);
    m_rateInterpreter = new TRateInterpreter(this);
    m_services = new TQuorvelServiceHelper(this);

    // The booking and the vehicle rows share one refusal handler, so a rejected row of either
    // dataset brings up the same dialog.
    const auto refused = [this](TMWClientQuery* ADataSet, const QString& AKey, const QString& AMessage) {
        qryBookingResolveError(ADataSet, AKey, AMessage);
    };
    qryBooking()->OnResolveError = refused;
    qryBookVehicle()->OnResolveError = refused;
    qryCHRGLINE()->AfterPost = [this](TDataSet* ADataSet) { qryCHRGLINEAfterPost(ADataSet); };
    qryCHRGLINE()->AfterOpen = [this](TDataSet* ADataSet) { qryCHRGLINEAfterOpen(ADataSet); };
    qryCHRGLINE()->BeforePost = [this](TDataSet* ADataSet) { qryCHRGLINEBeforePost(ADataSet); };
    qryCHRGLINE()->BeforeInsert = [this](TDataSet* ADataSet) { qryCHRGLINEBeforeInsert(ADataSet); };
    // The handlers are attached on each opening of the template items rather than once here,
    // through m_charges, which therefore has to live as long as the dataset can be opened.
    qryTMPLITEMS()->AfterOpen = [this](TDataSet*) { m_charges->AttachTemplateItemHandlers(); };
    qryGroupRates()->BeforeOpen = [this](TDataSet*) { qryGroupRatesBeforeOpen(); };

    // Without a configuration manager the flags keep the values they were declared with. They are
    // read once, so a later configuration change does not reach a module that already exists.
    if (TQuorvelConfigManager* config = QuorvelConfigManager()) {
        VisRegistered = config->VISSettingsConfigGroup()->GetVISRegistered();
        RivalEnabled = config->RivalConfigGroup()->GetRivalEnabled();
        RivalInvisible = config->RivalConfigGroup()->GetRivalInvisible();
        LicenceCheckWeeks = config->ClientDetailsSettingsConfigGroup()->GetClientDetailsLicenceCheckLastsForWeeks();
        NetworkDriverRiskEnabled = config->QuorvelNetworkConfigGroup()->GetQuorvelNetworkDriverRiskEnabled();
        DisablePaymentsForAccounts = config->PaymentSettingsConfigGroup()->GetDisablePaymentsForAccountCustomers();
        UseWexPayments = config->PaymentSettingsConfigGroup()->GetPaymentUseWEXPayments();
        BrokerSystem = config->GeneralSettingsConfigGroup()->GetGeneralBrokerSystem();
    }
    // The value -1 stands for "no version", the same number GetDataSyncVersionNo returns when the
    // query finds no row.
    m_dataSyncVersionNo = -1;
    ChargeEditorOpen = false;
    m_chargeVATFlag = true;
    SubscribeToEvents();
    AttachBookingContactHandlers();
}

// The registered event handlers capture this, so they must be gone from the engine before the
// members they use are destroyed. The destructor body runs before any member's destruction, which
// gives that order.
TCSBOOKING::~TCSBOOKING()
{
    UnsubscribeFromEvents();
}

// --- the rows part's datasets

TMWClientQuery* TCSBOOKING::qryBooking() const
{
    return m_rows->qryBooking();
}
TMWClientQuery* TCSBOOKING::qryBookVehicle() const
{
    return m_rows->qryBookVehicle();
}
TMWClientQuery* TCSBOOKING::qryNewBkVehicle() const
{
    return m_rows->qryNewBkVehicle();
}
TMWClientQuery* TCSBOOKING::qryCHRGLINE() const
{
    return m_rows->qryCHRGLINE();
}
TMWClientQuery* TCSBOOKING::qryBKExtension() const
{
    return m_rows->qryBKExtension();
}
TMWClientQuery* TCSBOOKING::qryBKInsurance() const
{
    return m_rows->qryBKInsurance();
}
TMWClientQuery* TCSBOOKING::qryDispBKIns() const
{
    return m_rows->qryDispBKIns();
}
TMWClientQuery* TCSBOOKING::qryBKClient() const
{
    return m_rows->qryBKClient();
}
TkbmMemTable* TCSBOOKING::memClientPhoto() const
{
    return m_rows->memClientPhoto();
}
TMWClientQuery* TCSBOOKING::qryBKPayments() const
{
    return m_rows->qryBKPayments();
}
TMWClientQuery* TCSBOOKING::qInvoiceClientName() const
{
    return m_rows->qInvoiceClientName();
}
TMWClientQuery* TCSBOOKING::qBookingContacts() const
{
    return m_rows->qBookingContacts();
}
TMWClientQuery* TCSBOOKING::qDataSync() const
{
    return m_rows->qDataSync();
}
TMWClientQuery* TCSBOOKING::qDataSyncVersionNo() const
{
    return m_rows->qDataSyncVersionNo();
}
TMWClientQuery* TCSBOOKING::qryUpdtVehicle() const
{
    return m_rows->qryUpdtVehicle();
}
TMWClientQuery* TCSBOOKING::qryTouchVehicle() const
{
    return m_rows->qryTouchVehicle();
}
TMWClientQuery* TCSBOOKING::qryBookingExists() const
{
    return m_rows->qryBookingExists();
}
TMWClientQuery* TCSBOOKING::qVersions() const
{
    return m_rows->qVersions();
}
TMWClientQuery* TCSBOOKING::qryAddDrvList() const
{
    return m_rows->qryAddDrvList();
}
TMWClientQuery* TCSBOOKING::qClientIns() const
{
    return m_rows->qClientIns();
}
TMWClientQuery* TCSBOOKING::qCresAction() const
{
    return m_rows->qCresAction();
}
TMWClientQuery* TCSBOOKING::qryCreditCards() const
{
    return m_rows->qryCreditCards();
}
TMWClientQuery* TCSBOOKING::qClientContacts() const
{
    return m_rows->qClientContacts();
}
TMWClientQuery* TCSBOOKING::qryValidReg() const
{
    return m_rows->qryValidReg();
}
TMWClientQuery* TCSBOOKING::qryAccountInfo() const
{
    return m_rows->qryAccountInfo();
}
TMWClientQuery* TCSBOOKING::qConflictingBookings() const
{
    return m_rows->qConflictingBookings();
}
TMWClientQuery* TCSBOOKING::qryFutureBookings() const
{
    return m_rows->qryFutureBookings();
}
TMWClientQuery* TCSBOOKING::qryTMPLITEMS() const
{
    return m_rows->qryTMPLITEMS();
}
TMWClientQuery* TCSBOOKING::qryGroupRates() const
{
    return m_rows->qryGroupRates();
}
TMWClientQuery* TCSBOOKING::qInvoices() const
{
    return m_rows->qInvoices();
}
TMWClientQuery* TCSBOOKING::qInterimBills() const
{
    return m_rows->qInterimBills();
}
TMWClientQuery* TCSBOOKING::qBookingPreviouslyBilledAmount() const
{
    return m_rows->qBookingPreviouslyBilledAmount();
}
TMWClientQuery* TCSBOOKING::qBookingFinancials() const
{
    return m_rows->qBookingFinancials();
}
TMWClientQuery* TCSBOOKING::qVehicleMakeModel() const
{
    return m_rows->qVehicleMakeModel();
}
TMWClientQuery* TCSBOOKING::qNoteCount() const
{
    return m_rows->qNoteCount();
}
TMWClientQuery* TCSBOOKING::qBookingCopy() const
{
    return m_rows->qBookingCopy();
}
TMWClientQuery* TCSBOOKING::qChrglineCopy() const
{
    return m_rows->qChrglineCopy();
}
TMWClientQuery* TCSBOOKING::qRivalVehicle() const
{
    return m_rows->qRivalVehicle();
}
TMWClientQuery* TCSBOOKING::qVehicleCategory() const
{
    return m_rows->qVehicleCategory();
}
TkbmMemTable* TCSBOOKING::MTQTHDR() const
{
    return m_rows->MTQTHDR();
}
TkbmMemTable* TCSBOOKING::mtChargeLine() const
{
    return m_rows->mtChargeLine();
}
TkbmMemTable* TCSBOOKING::MTTmp() const
{
    return m_rows->MTTmp();
}
TkbmMemTable* TCSBOOKING::mtErrorBks() const
{
    return m_rows->mtErrorBks();
}
TkbmMemTable* TCSBOOKING::mtSummaryDetails() const
{
    return m_rows->mtSummaryDetails();
}

void TCSBOOKING::CheckBookingOpen() const
{
    m_rows->CheckBookingOpen();
}
void TCSBOOKING::CheckBookVehicleOpen() const
{
    m_rows->CheckBookVehicleOpen();
}
QString TCSBOOKING::BookingText(const QString& AField) const
{
    return m_rows->BookingText(AField);
}
int TCSBOOKING::BookingInt(const QString& AField) const
{
    return m_rows->BookingInt(AField);
}
bool TCSBOOKING::BookingFlag(const QString& AField) const
{
    return m_rows->BookingFlag(AField);
}

void TCSBOOKING::GotoFirstBookVehicle()
{
    m_rows->GotoFirstBookVehicle();
}
void TCSBOOKING::GotoLastBookVehicle()
{
    m_rows->GotoLastBookVehicle();
}
bool TCSBOOKING::GetHasChanges()
{
    return m_rows->HasChanges();
}
QStringList TCSBOOKING::GetUnsavedChanges()
{
    return m_rows->UnsavedChanges();
}

// --- internal events

void TCSBOOKING::SubscribeToEvents()
{
    // Each event type is taken only when the engine has no handler for it yet. With a second
    // booking module alive, the types held by the first are skipped, and the matching m_handles
    // flag of the second is not set here.
    TIntf<IEventEngine> engine = TEventEngine::GetInstance();
    const std::pair<int, bool*> types[] = {{999, &m_handles999}, {998, &m_handles998}, {997, &m_handles997}};
    for (const auto& [type, held] : types) {
        if (engine->HasHandler(type))
            continue;
        // Before C++20 a structured binding cannot be captured by a lambda, hence the plain copy.
        // It is captured by value because the handler runs long after this loop has ended.
        const int t = type;
        TIntf<TDelegateEventHandler> handler(
            new TDelegateEventHandler(t, [this, t](void*, const TIntf<IEvent>& AEvent) {
                // A null event becomes an empty payload, which each of the three handlers below
                // ignores.
                const QString payload = AEvent ? AEvent->GetEventData() : QString();
                if (t == 999)
                    HandleEvent999(payload);
                else if (t == 998)
                    HandleEvent998(payload);
                else
                    HandleEvent997(payload);
            }));
        *held = handler->Register(true);
    }
}

void TCSBOOKING::UnsubscribeFromEvents()
{
    TIntf<IEventEngine> engine = TEventEngine::GetInstance();
    // Handlers are removed by type number alone, so the flag decides whether the registration is
    // ours. Without the check, closing one module would remove the handler that another one
    // registered. Clearing the flag makes a second call harmless.
    const std::pair<int, bool*> types[] = {{999, &m_handles999}, {998, &m_handles998}, {997, &m_handles997}};
    for (const auto& [type, held] : types)
        if (*held) {
            engine->UnregisterHandler(type);
            *held = false;
        }
}

// The payload is handed on unread: no booking number is compared here, unlike in the other two
// handlers.
void TCSBOOKING::HandleEvent999(const QString& APayload)
{
    if (!APayload.isEmpty() && OnPortalTotals)
        OnPortalTotals(APayload);
}

// Reacts only to a payment on the booking that is loaded here. An unreadable payload gives an
// empty number, which is tested first because with no booking loaded the two sides could otherwise
// match as empty strings.
void TCSBOOKING::HandleEvent998(const QString& APayload)
{
    const QString no = BookingNoOf(APayload);
    if (no.isEmpty() || no != BookingText(QStringLiteral("Booking No")))
        return;
    // Another window took the payment: the totals follow it without saving this booking's edits.
    RereadBookingTotals();
    // The order matters: the fresh totals are reread first, then written into the booking row,
    // then posted, so that OnPaymentsChanged finds a row that is no longer being edited.
    WritePaymentTotals();
    PostIfEditing(qryBooking());
    if (OnPaymentsChanged)
        OnPaymentsChanged();
}

// Where a payment event only refreshes totals, this one loads the whole booking again, and so also
// notifies the reload listeners. The empty number is excluded for the same reason as above.
void TCSBOOKING::HandleEvent997(const QString& APayload)
{
    const QString no = BookingNoOf(APayload);
    if (!no.isEmpty() && no == BookingText(QStringLiteral("Booking No")))
        ReloadBooking();
}

// --- loading

void TCSBOOKING::getBkRecs(const QString& ABookingNo)
{
    // The load closes everything before it asks the service. When the service answers with another
    // status than OK, the exception leaves the queries closed and m_bookingNo already set to the
    // requested number.
    TLogger* log = TQuorvelLogger::GetLogger();
    log->StartTimer(QStringLiteral("getBkRecs"));
    // A rental agreement number held for one booking is never carried into another.
    if (ABookingNo != m_bookingNo)
        m_pendingRANumber.clear();
    // Set before the call because later steps work from the member, among them
    // GetDataSyncVersionNo at the end. The quote flag is lowered here and raised again below only
    // if the loaded row asks for it, so it cannot carry over from the booking before.
    m_bookingNo = ABookingNo;
    m_forceRecreateQuote = false;
    // The charge lines are not among the reply elements read below. They are closed so that no
    // lines of the previous booking stay behind; ValidateForSave opens them by booking number if
    // they are still closed by then.
    CloseQueries();
    qryCHRGLINE()->Close();

    using Reply = BookingSvc::LoadBooking::Reply;
    const QVariantList reply =
        m_services->Call(BookingSvc::LoadBooking::Call, BookingSvc::LoadBooking::Args(ABookingNo)).toList();
    log->StopTimer(QStringLiteral("getBkRecs"), QStringLiteral("Load Booking"));
    if (At(reply, Reply::Status).toString() != QLatin1String(BookingSvc::StatusOk))
        throw Exception(QStringLiteral("Failed to load booking"));

    // The booking row comes first because the steps after it read from it: the quote flag, the
    // contact defaults and the remembered dates and tariff.
    m_rows->LoadBooking(At(reply, Reply::Booking), At(reply, Reply::BookVehicles));
    if (BookingFlag(QStringLiteral("force_recreate_quote")))
        m_forceRecreateQuote = true;

    m_rows->LoadElement(qryBKClient(), At(reply, Reply::Client));
    // Blank contact fields of the booking are filled from the client, which is why the client is
    // loaded just before. Each field is decided on its own: a booking with a contact name but no
    // telephone number keeps its name and takes only the client's number. A blank client value is
    // never written.
    if (IsOpen(qryBooking()) && !qryBooking()->IsEmpty())
        for (const char* f : {"Contact Name", "Contact Telephone No"}) {
            const QString field = QString::fromLatin1(f);
            const QString clients = FieldText(qryBKClient(), field);
            if (FieldText(qryBooking(), field).trimmed().isEmpty() && !clients.trimmed().isEmpty())
                TQuorvelDataLayer::SetFieldValue(qryBooking(), field, clients, true);
        }

    m_rows->LoadElement(qryDispBKIns(), At(reply, Reply::Insurance));
    HasInsuranceRecord = IsOpen(qryDispBKIns()) && !qryDispBKIns()->IsEmpty();
    m_rows->LoadElement(qryBKPayments(), At(reply, Reply::Payments));
    m_rows->LoadElement(qInvoiceClientName(), At(reply, Reply::InvoiceClient));

    // An empty time text is no time of day; any other text must be one.
    const auto timeOf = [this](const QString& AField) {
        const QString text = BookingText(AField).trimmed();
        return text.isEmpty() ? TDateTime(0) : TDateTime(StrToTime(text).Value());
    };
    const auto dateOf = [this](const QString& AField) {
        // Only the whole day is kept, since the time of day comes from its own text field:
        // 45000.75 becomes 45000. A closed dataset, a missing field or a null date gives 0.
        TField* f = IsOpen(qryBooking()) ? qryBooking()->FindField(AField) : nullptr;
        return f && !f->IsNull() ? TDateTime(std::floor(f->AsDateTime().Value())) : TDateTime(0);
    };
    // These members keep the values as they were loaded, next to the dataset whose fields change
    // while the user edits.
    m_loadedCODate = dateOf(QStringLiteral("Required CO Date"));
    m_loadedCOTime = timeOf(QStringLiteral("Required CO Time"));
    m_loadedCIDate = dateOf(QStringLiteral("Required CI Date"));
    m_loadedCITime = timeOf(QStringLiteral("Required CI Time"));
    m_loadedTariffNo = BookingText(QStringLiteral("Tariff No Used"));
    m_loadedTariffPeriodId = BookingText(QStringLiteral("TARIFF_PERIOD_ID"));
    m_chargeVATFlag = BookingInt(QStringLiteral("Charge VAT")) != 0;
    m_loadedRequiredGroup = BookingText(QStringLiteral("Required Group"));
    // A date is a whole number of days and a time a fraction of one, so adding them gives the
    // moment: 45000 plus 0.375 is 09:00 on day 45000. An empty time adds 0 and so means midnight.
    m_loadedChargeFrom = TDateTime(m_loadedCODate.Value() + m_loadedCOTime.Value());
    m_loadedChargeTo = TDateTime(m_loadedCIDate.Value() + m_loadedCITime.Value());
    LoadBillingConfiguration();
    LoadSplitBillingConfiguration();
    AfterQuoteStateLoaded();

    // Taken at the end of the load as the baseline that GetIsDataSyncCurrent compares with later.
    m_dataSyncVersionNo = GetDataSyncVersionNo();
    log->StopTimer(QStringLiteral("getBkRecs"), QStringLiteral("Loaded"));
}

// Both clean-up steps also run when the load raises. Guards unwind in reverse order, so the
// controls are enabled first, then Reloading drops to false, and only then are the listeners
// called; they see enabled controls and a module that no longer counts as reloading.
void TCSBOOKING::ReloadBooking()
{
    Reloading = true;
    const auto done = ScopeExit([this] {
        Reloading = false;
        // The callbacks run over a copy, so one that registers or unregisters a listener does not
        // disturb the list being walked.
        const QList<TListenerEntry> listeners = m_listeners;
        for (const TListenerEntry& l : listeners)
            l.Callback(0);
    });
    qryBooking()->DisableControls();
    const auto enable = ScopeExit([this] { qryBooking()->EnableControls(); });
    getBkRecs(m_bookingNo);
    // The cached booking object was read before the reload, so it is dropped and GetBookingObject
    // loads it again when next asked. Pointers it returned earlier are invalid from here on.
    m_bookingObject.reset();
}

// Returns the number to hand to UnregisterListener. An empty callback is not stored and gives 0.
// The counter only goes up, so a removed listener's number is not given out again.
int TCSBOOKING::RegisterListener(TReloadListener AListener)
{
    if (!AListener)
        return 0;
    m_listeners.append({++m_nextListenerId, std::move(AListener)});
    return m_nextListenerId;
}

// An unknown number, including the 0 of a refused registration, changes nothing. The loop must end
// right after the removal, because the entries behind it have moved up by one; numbers are unique,
// so there is no second match to look for.
void TCSBOOKING::UnregisterListener(int AId)
{
    for (qsizetype i = 0; i < m_listeners.size(); ++i)
        if (m_listeners[i].Id == AId) {
            m_listeners.removeAt(i);
            return;
        }
}

void TCSBOOKING::RefreshBookVehicles()
{
    m_rows->RefreshBookVehicles(m_bookingNo);
}

// Swaps in another client's details and lets the booking follow them in its VAT flag and split
// billing. The old client is closed before the call, so a failed call raises with no client
// loaded.
void TCSBOOKING::LoadBookingClient(const QString& AClientNo)
{
    qryBKClient()->Close();
    using Reply = BookingSvc::LoadBookingClient::Reply;
    const QVariantList reply =
        m_services->Call(BookingSvc::LoadBookingClient::Call, BookingSvc::LoadBookingClient::Args(AClientNo)).toList();
    if (At(reply, Reply::Status).toString() != QLatin1String(BookingSvc::StatusOk))
        throw Exception(QStringLiteral("Failed to Get Booking Client Details"));
    m_rows->LoadElement(qryBKClient(), At(reply, Reply::Client));
    // Only -1 marks a client without VAT. An empty or non-numeric text converts to 0, so such a
    // client is charged VAT.
    const bool chargeVat = FieldText(qryBKClient(), QStringLiteral("NoVATClient")).toInt() != -1;
    // The row is written only when the flag really changes, which keeps an unchanged booking from
    // being marked as edited. With no booking row the remembered flag stays as it was too.
    if (chargeVat != m_chargeVATFlag && IsOpen(qryBooking()) && !qryBooking()->IsEmpty()) {
        m_chargeVATFlag = chargeVat;
        TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("Charge VAT"),
                                         TQuorvelDataLayer::BoolToDBBool(chargeVat), true);
    }
    ApplyClientDefaultSplitBilling();
}

// A photo is optional, so a refused call returns quietly here, where LoadBookingClient would
// raise.
void TCSBOOKING::LoadClientPhoto(const QString& AClientNo)
{
    if (AClientNo.trimmed().isEmpty())
        return;
    namespace Photo = ClientServiceContract::ClientPhoto;
    const QVariantList reply = m_services->Call(Photo::Call, Photo::Args(AClientNo)).toList();
    if (At(reply, Photo::Reply::Status).toString() != QLatin1String(ClientServiceContract::StatusOk))
        return;
    const QVariant photo = At(reply, Photo::Reply::Photo);
    // The type is tested as well as the length, because QVariant would also convert a string to
    // bytes, and only a real byte array can be a photo stream. The format is set before loading
    // since it tells the table how to decode that stream.
    if (photo.metaType().id() == QMetaType::QByteArray && !photo.toByteArray().isEmpty()) {
        memClientPhoto()->SetAllDataFormat(TQuorvelDataLayer::BinaryStreamFormat());
        memClientPhoto()->LoadFromVariant(photo);
    }
}

// --- saving

void TCSBOOKING::ValidateForSave()
{
    // Raises at the first rule that fails, so the order decides which message the user sees. It is
    // more than a test: it moves to the first vehicle row, may reset FINALINVOICED, and may open
    // the charge lines. SaveBooking relies on the vehicle cursor being left on that row.
    CheckBookingOpen();
    CheckBookVehicleOpen();
    GotoFirstBookVehicle();
    // Any value other than 0 counts as locked, and then the booking's Comments must hold more than
    // blanks. Only the first vehicle row is looked at.
    if (qryBookVehicle()->FieldByName(QStringLiteral("Lock Allocated Reg No"))->AsInteger() != 0
        && BookingText(QStringLiteral("Comments")).trimmed().isEmpty())
        throw EQVException(QStringLiteral("This vehicle is locked, please give reason in Memo."));

    const Currency subTotal = qryBooking()->FieldByName(QStringLiteral("Sub Total"))->AsCurrency();
    const Currency vatAmount = qryBooking()->FieldByName(QStringLiteral("Vat Amount"))->AsCurrency();
    const Currency grossTotal = qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsCurrency();
    TQuorvelLogger::GetLogger()->Info(QStringLiteral("before checks"));

    // The value -2 does not survive a save: it becomes 0 before anything is sent. The row stays in
    // edit state here, and SaveBooking posts it.
    if (BookingInt(QStringLiteral("FINALINVOICED")) == -2) {
        EditDataset(qryBooking());
        qryBooking()->FieldByName(QStringLiteral("FINALINVOICED"))->SetAsInteger(0);
    }

    // The booking's own totals are compared first: 100.00 net and 20.00 VAT need a gross of
    // exactly 120.00. If they already disagree, the charge lines are not read at all, as the
    // message is the same. Tariff system 2 skips the line comparison, and SaveBooking does not
    // send charge lines for it either.
    bool totalsMatch = grossTotal == subTotal + vatAmount;
    if (totalsMatch && GetTariffSystem() != 2) {
        if (!qryCHRGLINE()->Active()) {
            qryCHRGLINE()->ParamByName(QStringLiteral("BOOKNO")).Value = m_bookingNo;
            qryCHRGLINE()->Open();
        }
        Currency net, vat;
        // Summing walks the cursor through all lines, so the user's place is remembered and
        // restored, provided the bookmark still points to a row.
        const TBookmark here = qryCHRGLINE()->GetBookmark();
        for (qryCHRGLINE()->First(); !qryCHRGLINE()->Eof(); qryCHRGLINE()->Next()) {
            net = net + qryCHRGLINE()->FieldByName(QStringLiteral("Net"))->AsCurrency();
            vat = vat + qryCHRGLINE()->FieldByName(QStringLiteral("VAT"))->AsCurrency();
        }
        if (!here.IsNull() && qryCHRGLINE()->BookmarkValid(here))
            qryCHRGLINE()->GotoBookmark(here);
        // Net and VAT must each agree, not just their sum. Lines of 60.00 and 40.00 net with 12.00
        // and 8.00 VAT fit totals of 100.00 and 20.00; one line at 59.99 would stop the save.
        totalsMatch = net == subTotal && vat == vatAmount;
    }
    if (!totalsMatch)
        throw EQVException(QStringLiteral(
            "WARNING! Booking charge item NET or VAT totals do not match overall Booking NET or VAT totals. "
            "View the charge details screen to recalculate and correct this error before proceeding."));

    if (FieldText(qryBKClient(), QStringLiteral("ORDER_REF_MANDATORY")).toInt() == -1
        && BookingText(QStringLiteral("Order Ref")).trimmed().isEmpty())
        throw Exception(QStringLiteral("Order Ref is Mandatory"));
    if (BookingText(QStringLiteral("Client No")).trimmed().isEmpty())
        throw Exception(QStringLiteral("A Client is Required to Save this Booking."));
    // Equal moments pass both date checks; only an end before its start is refused. The charge
    // period comes from the booking row, while pick-up and return come from the first vehicle row,
    // so the two are checked separately.
    if (GetChargeFromDateTime().Value() > GetChargeToDateTime().Value())
        throw Exception(QStringLiteral("Invalid Booking Dates : ChargeTo DateTime must be after ChargeFrom DateTime"));
    if (GetPickupDateTime().Value() > GetReturnDateTime().Value())
        throw Exception(QStringLiteral("Invalid Booking Dates : Return DateTime must be after Pickup DateTime"));
}

// Returns true when the changes were resolved and also when there was nothing to send. False means
// that the server refused a row and the booking was reloaded from the dialog, so the edits were
// not saved. Failed checks and other resolve errors raise.
bool TCSBOOKING::SaveBooking()
{
    TLogger* log = TQuorvelLogger::GetLogger();
    ValidateForSave();

    // The invoice site follows the pick-up site only while the first row has sequence number 1.
    // With another number there, the booking keeps its invoice site.
    if (qryBookVehicle()->FieldByName(QStringLiteral("SeqNo"))->AsInteger() == 1) {
        const QString puSite = FieldText(qryBookVehicle(), QStringLiteral("PUSite")).trimmed();
        if (BookingText(QStringLiteral("InvoiceSite")).trimmed() != puSite)
            TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("InvoiceSite"), puSite, false);
    }
    if (qryBooking()->State() == dsEdit || qryBooking()->State() == dsInsert) {
        // What the window's controls still hold goes in first: zeroing the empty numbers
        // would otherwise show over a value typed into an empty number field.
        qryBooking()->UpdateRecord();
        NullToZeroInts(qryBooking());
        qryBooking()->Post();
    }
    // Runs after the post and after the invoice site has been adjusted, because it judges the
    // number together with the site as they are about to be saved.
    CheckRentalNoFree();
    log->Info(QStringLiteral("after checks"));

    TQuorvelDataLayer* layer = QuorvelDataLayer();
    TResolveArray changed;
    // Remembered because only a booking row that was actually sent needs its version number read
    // back afterwards.
    const bool bookingIncluded = layer->AddChangedToResolveArray(qryBooking(), changed, true);
    TField* reg = qryBookVehicle()->FieldByName(QStringLiteral("RegistrationNo"));
    // The stored registration has to be read now: once the resolve is done, the change log is
    // cleared and the new value becomes the old one. Null and invalid values count as no
    // registration.
    const QVariant oldValue = reg->OldValue();
    const QString oldReg = oldValue.isNull() || !oldValue.isValid() ? QString() : oldValue.toString().trimmed();
    layer->AddChangedToResolveArray(qryBookVehicle(), changed, true);
    if (qBookingContacts()->Active())
        layer->AddChangedToResolveArray(qBookingContacts(), changed, true);
    layer->AddChangedToResolveArray(qryNewBkVehicle(), changed, true);
    const QString newReg = reg->AsString().trimmed();
    // When the registration changes, the vehicle given up gets a new UPDATEDAT in the same
    // resolve. Going from AB1 to CD2 stamps AB1; going from nothing to CD2 stamps no vehicle here.
    // An unknown registration opens an empty query and is passed over.
    if (!oldReg.isEmpty() && oldReg != newReg) {
        qryTouchVehicle()->Close();
        qryTouchVehicle()->ParamByName(QStringLiteral("PREGNO")).Value = oldReg;
        qryTouchVehicle()->Open();
        if (!qryTouchVehicle()->IsEmpty()) {
            qryTouchVehicle()->Edit();
            qryTouchVehicle()->FieldByName(QStringLiteral("UPDATEDAT"))->SetAsDateTime(Clock());
            qryTouchVehicle()->Post();
            layer->AddChangedToResolveArray(qryTouchVehicle(), changed, true);
        }
    }
    if (GetTariffSystem() != 2)
        layer->AddChangedToResolveArray(qryCHRGLINE(), changed, true);
    // Vehicle changes are taken from one source only. If qryUpdtVehicle was modified, it is sent
    // and the vehicle module's two datasets are closed without being sent; otherwise those two go
    // in.
    if (qryUpdtVehicle()->Active() && TQuorvelDataLayer::IsDataModified(qryUpdtVehicle())) {
        layer->AddChangedToResolveArray(qryUpdtVehicle(), changed, true);
        m_vehicle->qVehicleStats()->Close();
        m_vehicle->qVehicleDets()->Close();
    } else {
        layer->AddChangedToResolveArray(m_vehicle->qVehicleStats(), changed, true);
        layer->AddChangedToResolveArray(m_vehicle->qVehicleDets(), changed, true);
    }
    layer->AddChangedToResolveArray(qryBKExtension(), changed, true);
    layer->AddChangedToResolveArray(qryBKInsurance(), changed, true);
    if (qDataSync()->Active() && !qDataSync()->IsEmpty())
        layer->AddChangedToResolveArray(qDataSync(), changed, true);
    // Later bookings released from the vehicle by a transfer go in the same transaction.
    if (qryFutureBookings()->Active() && TQuorvelDataLayer::IsDataModified(qryFutureBookings()))
        layer->AddChangedToResolveArray(qryFutureBookings(), changed, true);
    // The billing schedule receives the array before the emptiness test below, so anything it adds
    // is enough to start a resolve.
    SaveBillingSchedule(&changed);

    if (!changed.isEmpty()) {
        log->Info(QStringLiteral("Before Resolve : %1").arg(changed.size()));
        // Both flags are members because the refusal handler runs inside the resolve and reports
        // back through them. They must be lowered before each attempt, or the outcome of an
        // earlier save would be taken for this one.
        m_resolveErrorReloaded = false;
        m_lastResolveOk = false;
        try {
            m_lastResolveOk = layer->ResolveDatasetArray(changed);
        } catch (const EQVException&) {
            // After a reload from the dialog the refusal has been dealt with, so the exception
            // ends here; without a reload the caller has to hear of it.
            if (!m_resolveErrorReloaded)
                throw;
        }
        // The datasets now hold freshly loaded rows and the collected changes are void, so the
        // steps for a successful save are skipped.
        if (m_resolveErrorReloaded) {
            m_dataSyncVersionNo = GetDataSyncVersionNo();
            UpdateAccountsTotals();
            return false;
        }
        log->Info(QStringLiteral("After Resolve"));
        if (bookingIncluded && m_lastResolveOk)
            FollowServerBookingVersion();
        // Makes the saved rows the new baseline. Without this the next save would find the same
        // changes again and send them twice.
        for (TDataSet* ds : changed)
            if (auto* table = qobject_cast<TkbmCustomMemTable*>(ds); table && table->Active()) {
                table->ClearModified();
                table->CheckPoint();
            }
        // An open data sync set with rows is added to each save, so it is closed once its rows
        // have gone.
        qDataSync()->Close();
        // Covers a registration that was removed and not replaced: AB1 changed to blank calls the
        // service for AB1, AB1 changed to CD2 does not. It runs after the resolve, when the
        // vehicle is already free in the stored data.
        if (!oldReg.isEmpty() && newReg.isEmpty())
            m_services->Call(BookingSvc::UpdateVehicleDateTime::Call, BookingSvc::UpdateVehicleDateTime::Args(oldReg));
        log->Info(QStringLiteral("After Update Vehicle"));
    }
    // The save itself may have raised the version, so the baseline is read again; otherwise
    // GetIsDataSyncCurrent could report our own change as someone else's. This also happens when
    // nothing was sent.
    m_dataSyncVersionNo = GetDataSyncVersionNo();
    UpdateAccountsTotals();
    return true;
}

// Keeps a rental number unique within an invoice site; the same number at two sites is allowed,
// and an empty one needs no check.
void TCSBOOKING::CheckRentalNoFree()
{
    TField* rentalNo = qryBooking()->FieldByName(QStringLiteral("Rental No"));
    TField* site = qryBooking()->FieldByName(QStringLiteral("InvoiceSite"));
    const QString number = rentalNo->AsString().trimmed();
    if (number.isEmpty())
        return;
    const auto stored = [](TField* AField) {
        const QVariant old = AField->OldValue();
        return old.isValid() && !old.isNull() ? old.toString().trimmed() : QString();
    };
    const bool inserted = qryBooking()->UpdateStatus() == usInserted;
    // The query is spared when neither number nor site has changed. A stored 1001 at site A saved
    // again as 1001 at A returns here, but moving it to site B asks the database, since B may
    // already use 1001. A newly inserted row has nothing stored to compare with and is checked
    // whenever it has a number.
    if (!inserted && stored(rentalNo) == number && stored(site) == site->AsString().trimmed())
        return;
    std::unique_ptr<TMWClientQuery> holder(QuorvelDataLayer()->CreateQuery(nullptr, QString()));
    // The booking's own row is excluded, or a changed booking could collide with itself. The
    // stored number is trimmed in the query because the value compared with it has been trimmed
    // too.
    holder->SetSQL(
        QStringLiteral("SELECT \"Booking No\" FROM \"Booking\" WHERE trim(\"Rental No\") = :rental_no AND "
                       "\"InvoiceSite\" = :site AND \"Booking No\" <> :booking_no"));
    holder->ParamByName(QStringLiteral("rental_no")).Value = number;
    holder->ParamByName(QStringLiteral("site")).Value = site->AsString().trimmed();
    holder->ParamByName(QStringLiteral("booking_no")).Value = BookingText(QStringLiteral("Booking No"));
    holder->Open();
    if (!holder->IsEmpty())
        throw EQVException(QStringLiteral("Rental No %1 is already used by booking %2 of this invoice site; enter "
                                          "another number or leave it empty.")
                               .arg(number, holder->Fields()[0]->AsString().trimmed()));
}

// Clients without an account number have no totals to update, so no call is made for them.
void TCSBOOKING::UpdateAccountsTotals()
{
    const QString account = FieldText(qryBKClient(), QStringLiteral("Account No")).trimmed();
    if (!account.isEmpty())
        m_services->Call(
            BookingInvoiceContract::UpdateAccountsTotals::Call,
            BookingInvoiceContract::UpdateAccountsTotals::Args(TQuorvelDataLayer::SQLQuotedValue(account)));
}

// Copies the record version that the save left in the database into the local row, which would
// otherwise keep the number from before the save. A booking that is not found leaves the row
// alone, and a null version is copied as null.
void TCSBOOKING::FollowServerBookingVersion()
{
    CheckBookingOpen();
    qVersions()->Close();
    qVersions()->ParamByName(QStringLiteral("booking_no")).Value = BookingText(QStringLiteral("Booking No"));
    qVersions()->Open();
    // The guard closes the query on the early return below as well as on an error.
    const auto close = qScopeGuard([this] { qVersions()->Close(); });
    TField* stored = qVersions()->FindField(QStringLiteral("rec_versionno"));
    if (qVersions()->IsEmpty() || !stored)
        return;
    EditDataset(qryBooking());
    TField* version = qryBooking()->FieldByName(QStringLiteral("rec_versionno"));
    if (stored->IsNull())
        version->Clear();
    else
        version->SetAsInteger(stored->AsInteger());
    qryBooking()->Post();
    // Writing the version counts as an edit of its own. Clearing the modified state and setting a
    // checkpoint keeps it from being sent as a change with the next save.
    qryBooking()->ClearModified();
    qryBooking()->CheckPoint();
}

// Called from within the resolve that SaveBooking started. The form is given the reload as a
// callback, and the flag goes up only after ReloadBooking has returned; if the user does not
// reload, or the reload raises, SaveBooking passes the resolve error on.
void TCSBOOKING::qryBookingResolveError(TMWClientQuery*, const QString&, const QString&)
{
    m_resolveErrorReloaded = false;
    TfrmBookingResolveError form([this] {
        ReloadBooking();
        m_resolveErrorReloaded = true;
    });
    DialogPresenter().ShowModalForm(form);
}

// Asks the database, not the datasets, because a new booking exists in memory before its first
// save. The query is closed first so that the answer is read afresh each time.
bool TCSBOOKING::GetBookingExists()
{
    qryBookingExists()->Close();
    qryBookingExists()->ParamByName(QStringLiteral("pBookingNo")).Value = BookingText(QStringLiteral("Booking No"));
    qryBookingExists()->Open();
    const bool found = !qryBookingExists()->IsEmpty();
    qryBookingExists()->Close();
    return found;
}

bool TCSBOOKING::GetHasClient()
{
    return !BookingText(QStringLiteral("Client No")).trimmed().isEmpty();
}

bool TCSBOOKING::ConfirmSaveBooking()
{
    return MessageDlg(QStringLiteral("This booking will be saved. Do you wish this to happen?"), mtConfirmation,
                      mbYesNo)
           == mrYes;
}

// For steps that need a stored booking. One that already exists passes at once, without its
// pending edits being saved; a new one needs a client first, and only then is the user asked, so
// nobody confirms a save that validation would refuse for lack of a client.
bool TCSBOOKING::EnsureBookingSaved()
{
    if (GetBookingExists())
        return true;
    if (!GetHasClient()) {
        MessageDlg(QStringLiteral("Please assign a valid client first"), mtInformation, {mbOK});
        return false;
    }
    if (!ConfirmSaveBooking())
        return false;
    SaveBooking();
    return true;
}

void TCSBOOKING::NewVehicleChangeover(bool ACopyCollection)
{
    // The window is looked up before the save, so if the lookup raises, nothing has been written
    // yet. The save comes before the changeover because that works from a row key, and the cursor
    // is set again afterwards because saving can move it.
    IdmChangeover* changeover = TUIManagerRegistry::Require<IdmChangeover>();
    SaveBooking();
    GotoFirstBookVehicle();
    const IdmChangeover::TResult result =
        changeover->NewVehicleChangeover(FieldText(qryBookVehicle(), QStringLiteral("BKVeh")), ACopyCollection);
    AfterChangeover(result);
}

void TCSBOOKING::PerformPlannedChangeover()
{
    CheckBookVehicleOpen();
    IdmChangeover* changeover = TUIManagerRegistry::Require<IdmChangeover>();
    SaveBooking();
    GotoFirstBookVehicle();
    const IdmChangeover::TResult result =
        changeover->PerformPlannedChangeover(FieldText(qryBookVehicle(), QStringLiteral("BKVeh")));
    AfterChangeover(result);
}

// The vehicle rows are read again because the changeover changed them outside this dataset. If
// nothing was made, rows and cursor stay as they are.
void TCSBOOKING::AfterChangeover(const IdmChangeover::TResult& AResult)
{
    if (!AResult.ChangeoverMade)
        return;
    RefreshBookVehicles();
    // The replaced vehicle's check-in follows at once when the window asked for it.
    if (AResult.FullyCheckInPrevious && qryBookVehicle()->Locate(QStringLiteral("BKVeh"), AResult.ReplacedRowKey)) {
        // Relies on Locate in the condition having made the replaced row current. The check-in may
        // change rows too, hence the second refresh; that is also why the new row is located only
        // at the very end.
        ShowChangeoverDetails();
        RefreshBookVehicles();
    }
    if (AResult.NewRowMade)
        qryBookVehicle()->Locate(QStringLiteral("BKVeh"), AResult.NewRowKey);
}

// --- getters

QString TCSBOOKING::GetBookingNo()
{
    return BookingText(QStringLiteral("Booking No"));
}
QString TCSBOOKING::GetClientNo()
{
    return BookingText(QStringLiteral("Client No"));
}
QString TCSBOOKING::GetRequiredGroup()
{
    return BookingText(QStringLiteral("Required Group"));
}
QString TCSBOOKING::GetBrokerBookingId()
{
    return BookingText(QStringLiteral("BROKER_BOOKING_ID"));
}
QString TCSBOOKING::GetSupplierId()
{
    return BookingText(QStringLiteral("SUPPLIER_ID"));
}
QString TCSBOOKING::GetSupplierLocationId()
{
    return BookingText(QStringLiteral("SUPPLIER_LOCATION_ID"));
}
QString TCSBOOKING::GetTrimmedClientNo()
{
    return GetClientNo().trimmed();
}
QString TCSBOOKING::GetClientName()
{
    return FieldText(qryBKClient(), QStringLiteral("Name"));
}
bool TCSBOOKING::GetIsAccountClient()
{
    return !FieldText(qryBKClient(), QStringLiteral("Account No")).trimmed().isEmpty();
}
int TCSBOOKING::GetTariffSystem()
{
    return BookingInt(QStringLiteral("TARIFF_SYSTEM"));
}
bool TCSBOOKING::GetTariffPeriodIsBlank()
{
    return BookingText(QStringLiteral("TARIFF_PERIOD_ID")).trimmed().isEmpty();
}
bool TCSBOOKING::GetIsRecalcPending()
{
    return BookingFlag(QStringLiteral("PendingReCalc"));
}
bool TCSBOOKING::GetUseGraceDays()
{
    return BookingFlag(QStringLiteral("USE_GRACE_DAYS"));
}
bool TCSBOOKING::GetIsBrokeredVehicleBooking()
{
    return BookingText(QStringLiteral("CResAssignStatus")) == QLatin1String("B");
}

// Moves the shared cursor to the first vehicle row and leaves it there. Code that is walking the
// rows should use GetRowRegistrationNo, which reads the current row.
QString TCSBOOKING::GetRegistrationNo()
{
    GotoFirstBookVehicle();
    return FieldText(qryBookVehicle(), QStringLiteral("RegistrationNo"));
}

QString TCSBOOKING::GetVehicleCurrentSite()
{
    GotoFirstBookVehicle();
    return FieldText(qryBookVehicle(), QStringLiteral("Current Site"));
}

QString TCSBOOKING::GetRowRegistrationNo()
{
    return FieldText(qryBookVehicle(), QStringLiteral("RegistrationNo"));
}
QString TCSBOOKING::GetPUSite()
{
    return FieldText(qryBookVehicle(), QStringLiteral("PUSite"));
}

// A negative sequence number marks a row as a planned changeover that has not been carried out.
// GetHasPlannedChangeover applies the same rule to all rows.
bool TCSBOOKING::GetIsPlannedChangeoverRow()
{
    CheckBookVehicleOpen();
    return qryBookVehicle()->FieldByName(QStringLiteral("SeqNo"))->AsInteger() < 0;
}

// Stricter than GetPickupDateTime and without moving the cursor: when the row gives no valid
// moment, the time text is converted once more just to raise the usual conversion error for the
// user.
TDateTime TCSBOOKING::GetRowPickupDateTime()
{
    CheckBookVehicleOpen();
    TDateTime moment;
    if (!TBookingRows::TryRowMoment(qryBookVehicle(), QStringLiteral("PUDate"), QStringLiteral("PUTime"), moment))
        StrToTime(qryBookVehicle()
                      ->FieldByName(QStringLiteral("PUTime"))
                      ->AsString()
                      .trimmed()); // raises the conversion error
    return moment;
}

// Looks through all vehicle rows for a negative sequence number, so rows numbered 2, 1 and -1 give
// true. The walk is hidden from bound controls.
bool TCSBOOKING::GetHasPlannedChangeover()
{
    CheckBookVehicleOpen();
    const QString here = FieldText(qryBookVehicle(), QStringLiteral("BKVeh"));
    bool found = false;
    qryBookVehicle()->DisableControls();
    {
        // Returns to the row by its key even if the scan raises. The row is restored before the
        // controls are enabled, so the screen does not jump.
        const auto back = ScopeExit([&] {
            if (!here.isEmpty())
                qryBookVehicle()->Locate(QStringLiteral("BKVeh"), here);
            qryBookVehicle()->EnableControls();
        });
        for (qryBookVehicle()->First(); !qryBookVehicle()->Eof() && !found; qryBookVehicle()->Next())
            found = qryBookVehicle()->FieldByName(QStringLiteral("SeqNo"))->AsInteger() < 0;
    }
    return found;
}

TDateTime TCSBOOKING::GetPickupDateTime()
{
    GotoFirstBookVehicle();
    // The 0.375 is 9/24 of a day, 09:00. The charge moments below pass 0.0, midnight, so a booking
    // without times can show different hours for pick-up and charging.
    return TBookingRows::Moment(qryBookVehicle(), QStringLiteral("PUDate"), QStringLiteral("PUTime"), 0.375);
}

TDateTime TCSBOOKING::GetReturnDateTime()
{
    GotoFirstBookVehicle();
    return TBookingRows::Moment(qryBookVehicle(), QStringLiteral("ReturnDate"), QStringLiteral("ReturnTime"), 0.375);
}

TDateTime TCSBOOKING::GetChargeFromDateTime()
{
    CheckBookingOpen();
    return TBookingRows::Moment(qryBooking(), QStringLiteral("Required CO Date"), QStringLiteral("Required CO Time"),
                                0.0);
}

TDateTime TCSBOOKING::GetChargeToDateTime()
{
    CheckBookingOpen();
    return TBookingRows::Moment(qryBooking(), QStringLiteral("Required CI Date"), QStringLiteral("Required CI Time"),
                                0.0);
}

TDateTime TCSBOOKING::GetRequiredCODate()
{
    CheckBookingOpen();
    return TDateTime(std::floor(qryBooking()->FieldByName(QStringLiteral("Required CO Date"))->AsDateTime().Value()));
}

TDateTime TCSBOOKING::GetRequiredCIDate()
{
    CheckBookingOpen();
    return TDateTime(std::floor(qryBooking()->FieldByName(QStringLiteral("Required CI Date"))->AsDateTime().Value()));
}

TDateTime TCSBOOKING::GetRequiredCOTime()
{
    return TDateTime(TBookingRows::TimeOf(BookingText(QStringLiteral("Required CO Time")), 0.0));
}
TDateTime TCSBOOKING::GetRequiredCITime()
{
    return TDateTime(TBookingRows::TimeOf(BookingText(QStringLiteral("Required CI Time")), 0.0));
}

// Splits the moment into the two fields it is stored in: 45000.75 becomes the date 45000 and the
// time text for 18:00. The row is posted only if this method began the edit, so a caller's open
// edit is not ended for it.
void TCSBOOKING::SetChargeToDateTime(TDateTime AMoment)
{
    CheckBookingOpen();
    const bool wasEditing = qryBooking()->State() == dsEdit || qryBooking()->State() == dsInsert;
    EditDataset(qryBooking());
    qryBooking()
        ->FieldByName(QStringLiteral("Required CI Date"))
        ->SetAsDateTime(TDateTime(std::floor(AMoment.Value())));
    qryBooking()
        ->FieldByName(QStringLiteral("Required CI Time"))
        ->SetAsString(TimeToStr(TDateTime(AMoment.Value() - std::floor(AMoment.Value()))));
    if (!wasEditing)
        qryBooking()->Post();
}

void TCSBOOKING::SetPendingRecalc(bool AFlag)
{
    CheckBookingOpen();
    const bool wasEditing = qryBooking()->State() == dsEdit || qryBooking()->State() == dsInsert;
    TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("pendingrecalc"),
                                     TQuorvelDataLayer::BoolToDBBool(AFlag), !wasEditing);
}

// Values other than -2, -1 and 0 are ignored without a message. The row is left in edit state for
// the caller or the next save to post.
void TCSBOOKING::SetFinalInvoiced(int AValue)
{
    if (AValue != -2 && AValue != -1 && AValue != 0)
        return;
    CheckBookingOpen();
    EditDataset(qryBooking());
    qryBooking()->FieldByName(QStringLiteral("FINALINVOICED"))->SetAsInteger(AValue);
}

int TCSBOOKING::GetDataSyncVersionNo()
{
    qDataSyncVersionNo()->Close();
    qDataSyncVersionNo()->ParamByName(QStringLiteral("entity_id")).Value = m_bookingNo;
    qDataSyncVersionNo()->Open();
    TField* f = qDataSyncVersionNo()->FindField(QStringLiteral("version_number"));
    // No row, no such field and a null version all give -1, so a booking that was never
    // synchronised has a comparable value.
    const int version = qDataSyncVersionNo()->IsEmpty() || !f || f->IsNull() ? -1 : int(f->AsLargeInt());
    qDataSyncVersionNo()->Close();
    return version;
}

// Reads the version afresh and compares it with the one from the last load or save. If 7 was
// remembered and the database now says 8, the result is false; a booking with no version both
// times counts as current.
bool TCSBOOKING::GetIsDataSyncCurrent()
{
    return GetDataSyncVersionNo() == m_dataSyncVersionNo;
}

// --- small commands

void TCSBOOKING::StampBookedByAndOn()
{
    // Fills in only what is missing, so repeated calls keep the first user and moment. A date of 0
    // counts as missing, as does null, and with no session user the name stays empty.
    CheckBookingOpen();
    const QString user = TSessionUser::UserName();
    if (BookingText(QStringLiteral("BOOKED_BY")).isEmpty() && !user.isEmpty())
        TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("booked_by"), user.toUpper(), false);
    TField* on = qryBooking()->FieldByName(QStringLiteral("BOOKED_ON"));
    if (on->IsNull() || on->AsFloat() == 0)
        TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("booked_on"), QVariant::fromValue(Clock()),
                                         false);
}

void TCSBOOKING::EditPickupAndReturn()
{
    CheckBookVehicleOpen();
    IPUReturnEdit* dialog = TUIManagerRegistry::Require<IPUReturnEdit>();
    // Pick-up is taken from the last vehicle row and return from the first. Both are read before
    // the dialog opens, and cancelling it leaves the rows unchanged apart from the cursor, which
    // ends on the first row.
    GotoLastBookVehicle();
    TDateTime pickup =
        TBookingRows::Moment(qryBookVehicle(), QStringLiteral("PUDate"), QStringLiteral("PUTime"), 0.375);
    GotoFirstBookVehicle();
    TDateTime ret =
        TBookingRows::Moment(qryBookVehicle(), QStringLiteral("ReturnDate"), QStringLiteral("ReturnTime"), 0.375);
    if (!dialog->EditPickupAndReturn(pickup, ret))
        return;
    // Works on whichever row is current, so the caller must position the cursor before each call.
    // Every call posts its row, because the two writes can concern different rows.
    const auto write = [this](const QString& ADate, const QString& ATime, TDateTime AMoment) {
        const double day = std::floor(AMoment.Value());
        EditDataset(qryBookVehicle());
        qryBookVehicle()->FieldByName(ADate)->SetAsDateTime(TDateTime(day));
        qryBookVehicle()->FieldByName(ATime)->SetAsString(TimeToStr(TDateTime(AMoment.Value() - day)));
        qryBookVehicle()->Post();
    };
    GotoLastBookVehicle();
    write(QStringLiteral("PUDate"), QStringLiteral("PUTime"), pickup);
    GotoFirstBookVehicle();
    write(QStringLiteral("ReturnDate"), QStringLiteral("ReturnTime"), ret);
}

void TCSBOOKING::ReloadVehicle(const QString& ARegistrationNo)
{
    m_vehicle->GetVehicleRecs(ARegistrationNo, true);
}

bool TCSBOOKING::GetHasClientGraceDayConfiguration()
{
    std::unique_ptr<TGraceDayConfiguration> configurations =
        TGraceDayConfigurationManager::GetInstance()->NewGraceDayConfiguration();
    configurations->LoadAssignedGraceDayConfigurationsByRelatedItemID(GetTrimmedClientNo(), QStringLiteral("CLIENT"),
                                                                      true);
    return configurations->HasCurrentRecord();
}

// Loaded on first use and kept by the module, so callers must not delete the result. The member is
// assigned only after loading has succeeded; if it raises, nothing half-loaded is kept and the
// next call tries again.
IBookingInsuranceHistory* TCSBOOKING::GetInsuranceHistory()
{
    if (!m_insuranceHistory) {
        std::unique_ptr<IBookingInsuranceHistory> history =
            TUIManagerRegistry::Require<IBookingInsuranceManager>()->NewHistory();
        history->LoadSingleBooking(m_bookingNo, true);
        m_insuranceHistory = std::move(history);
    }
    return m_insuranceHistory.get();
}

// The module owns the object, and ReloadBooking destroys it, so callers should ask again after a
// reload instead of holding on to the pointer.
TBooking* TCSBOOKING::GetBookingObject()
{
    if (!m_bookingObject) {
        std::unique_ptr<TBooking> booking = TBookingManager::GetInstance()->NewBooking();
        booking->LoadBooking(m_bookingNo, false);
        m_bookingObject = std::move(booking);
    }
    return m_bookingObject.get();
}

// Depends on the current row of the additional driver list, so that row has to be chosen
// beforehand.
QString TCSBOOKING::GetAdditionalDriverClientNo()
{
    return FieldText(qryAddDrvList(), QStringLiteral("Client No"));
}

// --- charge-line handlers
