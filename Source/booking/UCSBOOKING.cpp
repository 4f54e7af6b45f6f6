#include "Source/booking/UCSBOOKING.h"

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

// The portal owns these totals of a tariff-system-2 booking: a save never writes them.
const char* const PortalFields[] = {"Sub Rental Total", "Rental_VAT", "Rental Total", "Sub Total", "Vat Amount", "Gross Total",
                                    "VAT_PERIOD_ID", "MILEAGE_ALLOWANCE", "MILEAGE_ALLOWANCE_DISPLAY", "KTN_SCHEME_PKEY",
                                    "Insurance_XS"};

bool IsOpen(TDataSet* ADataSet)
{
    return ADataSet && ADataSet->Active();
}

// The time of a text, or ADefault (a fraction of a day) when it is not a time.
double TimeOf(const QString& AText, double ADefault)
{
    TDateTime t;
    return TryStrToTime(AText.trimmed(), t) ? t.Value() - std::floor(t.Value()) : ADefault;
}

TField* AddCalcField(TDataSet* ADataSet, const QString& AName, TFieldType AType, int ASize = 0)
{
    if (TField* existing = ADataSet->FindField(AName))
        return existing;
    TField* field = TField::CreateField(AType);
    field->SetFieldName(AName);
    if (ASize > 0)
        field->SetSize(ASize);
    field->SetFieldKind(fkCalculated);
    field->SetDataSet(ADataSet);
    return field;
}

bool HasCalcField(TDataSet* ADataSet)
{
    for (TField* f : ADataSet->Fields())
        if (f->Calculated())
            return true;
    return false;
}

QString BookingNoOf(const QString& APayload)
{
    if (APayload.trimmed().isEmpty())
        return QString();
    const QJsonDocument doc = QJsonDocument::fromJson(APayload.toUtf8());
    return doc.isObject() ? doc.object().value(QStringLiteral("bookingNo")).toString() : QString();
}

} // namespace

void TCSBOOKING::AddBookingCalcFields(TDataSet* ADataSet)
{
    for (const char* f : {"TOTAL_PAYMENT_DISPLAY", "TOTAL_DEPOSIT_DISPLAY", "MILEAGE_ALLOWANCE_DISPLAY"})
        AddCalcField(ADataSet, QString::fromLatin1(f), ftString, 30);
}

void TCSBOOKING::AddBookVehicleCalcFields(TDataSet* ADataSet)
{
    AddCalcField(ADataSet, QStringLiteral("planned_changeover"), ftBoolean);
    AddCalcField(ADataSet, QStringLiteral("CALC_PU_DT"), ftDateTime);
    AddCalcField(ADataSet, QStringLiteral("CALC_RETURN_DT"), ftDateTime);
}

TCSBOOKING::TCSBOOKING(TComponent* AOwner, TMWPooledSimpleClient* AClient) : TdmBaseDataClass(AOwner, AClient)
{
    m_booking = NewQuery(QStringLiteral("qryBooking"),
                         QStringLiteral("SELECT \"Booking\".*, CASE WHEN (\"Booking\".tariff_system = 1) THEN (SELECT tariff_rate.name FROM "
                                        "tariff_rate where tariff_rate.tariff_rate_pkey = \"Booking\".\"Required Rate\") ELSE "
                                        "\"Booking\".\"Required Rate\" END AS TARIFF_RATE_NAME FROM \"Booking\""),
                         QStringLiteral("Booking"), QStringLiteral("Booking No;rec_versionno;KTN_VERSION_NO"));
    m_bookVehicle = NewQuery(QStringLiteral("qryBookVehicle"), QStringLiteral("SELECT * FROM \"BookVehicle\" WHERE \"BookingNo\"= :PBKNO"),
                             QStringLiteral("BookVehicle"), QStringLiteral("BKVeh;KTN_VERSION_NO"));
    m_newBkVehicle = NewQuery(QStringLiteral("qryNewBkVehicle"), QStringLiteral("SELECT * FROM \"BookVehicle\" WHERE 1 = 2"),
                              QStringLiteral("BookVehicle"), QStringLiteral("BKVeh"));
    m_newBkVehicle->SetAutoPopulateOnOpen(false);
    m_chargeLines = NewQuery(QStringLiteral("qryCHRGLINE"), QStringLiteral("SELECT * FROM CHRGLINE WHERE Booking_No = :BOOKNO"),
                             QStringLiteral("CHRGLINE"), QStringLiteral("Charge_Line_Rec_ID"));
    m_extensions = NewQuery(QStringLiteral("qryBKExtension"), QStringLiteral("SELECT * FROM \"BookingExtensions\" WHERE \"Booking No\" = :BKNO"),
                            QStringLiteral("BookingExtensions"), QStringLiteral("ExtensionNo"));
    m_insurance = NewQuery(QStringLiteral("qryBKInsurance"), QStringLiteral("SELECT * FROM \"Booking Insurance\" WHERE \"Booking No\" = :BKNO"),
                           QStringLiteral("Booking Insurance"), QStringLiteral("Booking No"));
    m_dispInsurance = NewQuery(QStringLiteral("qryDispBKIns"),
                               QStringLiteral("SELECT \"Insurance Company\", \"Policy No\" FROM \"Booking Insurance\" WHERE \"Booking No\" = :BKNO"),
                               QString(), QString());
    m_client = NewQuery(QStringLiteral("qryBKClient"), QString(), QString(), QString());
    m_clientPhoto = new TkbmMemTable(this);
    m_clientPhoto->setObjectName(QStringLiteral("memClientPhoto"));
    m_payments = NewQuery(QStringLiteral("qryBKPayments"), QString(), QString(), QString());
    m_invoiceClientName = NewQuery(QStringLiteral("qInvoiceClientName"),
                                   QStringLiteral("select \"Name\", \"Client Type\" from \"Client\" where \"Client No\" = :iClientNo"),
                                   QString(), QString());
    m_bookingContacts = NewQuery(QStringLiteral("qBookingContacts"),
                                 QStringLiteral("select * from BOOKING_CONTACT where BOOKING_NO = :iBooking_no"),
                                 QStringLiteral("BOOKING_CONTACT"), QStringLiteral("BOOKING_CONTACT_ID"));
    m_dataSync = NewQuery(QStringLiteral("qDataSync"), QStringLiteral("select * from data_sync d where 1 = 2"), QStringLiteral("DATA_SYNC"),
                          QStringLiteral("ID"));
    m_dataSyncVersion = NewQuery(QStringLiteral("qDataSyncVersionNo"),
                                 QStringLiteral("select ev.version_number from entity_version ev where ev.entity_id = :entity_id"),
                                 QString(), QString());
    m_updtVehicle = NewQuery(QStringLiteral("qryUpdtVehicle"),
                             QStringLiteral("SELECT \"Vehicle\".\"Vehicle Stock Code\", \"Vehicle\".UPDATEDAT, \"Vehicle\".\"Current Site\" "
                                            "FROM \"Vehicle\" WHERE (\"Vehicle\".\"Registration No\" = :REGNO)"),
                             QStringLiteral("Vehicle"), QStringLiteral("Vehicle Stock Code"));
    m_touchVehicle = NewQuery(QStringLiteral("qryTouchVehicle"),
                              QStringLiteral("SELECT \"Vehicle\".\"Vehicle Stock Code\", \"Vehicle\".UPDATEDAT FROM \"Vehicle\" "
                                             "WHERE (\"Vehicle\".\"Registration No\" = :PREGNO)"),
                              QStringLiteral("Vehicle"), QStringLiteral("Vehicle Stock Code"));
    m_bookingExists = NewQuery(QStringLiteral("qryBookingExists"),
                               QStringLiteral("SELECT \"Booking No\" FROM \"Booking\" WHERE \"Booking No\" = :pBookingNo;"), QString(), QString());
    m_versions = NewQuery(QStringLiteral("qVersions"),
                          QStringLiteral("select rec_versionno from \"Booking\" where \"Booking No\" = :booking_no"), QString(), QString());
    m_addDrvList = NamedQuery(QStringLiteral("qryAddDrvList"), QStringLiteral("qryAddDrvList"));
    m_clientIns = NamedQuery(QStringLiteral("qClientIns"), QStringLiteral("qClientIns"));
    m_cresAction = NamedQuery(QStringLiteral("qCresAction"), QStringLiteral("qCresAction"));
    m_creditCards = NamedQuery(QStringLiteral("qryCreditCards"), QStringLiteral("qryCreditCards"));
    m_clientContacts = NamedQuery(QStringLiteral("qClientContacts"), QStringLiteral("qClientContacts"));
    m_validReg = NamedQuery(QStringLiteral("qryValidReg"), QStringLiteral("qryValidReg"));
    m_accountInfo = NamedQuery(QStringLiteral("qryAccountInfo"), QStringLiteral("qryAccountInfo"));
    m_conflictingBookings = NamedQuery(QStringLiteral("qConflictingBookings"), QStringLiteral("qConflictingBookings"));
    m_futureBookings = NamedQuery(QStringLiteral("qryFutureBookings"), QStringLiteral("qryFutureBookings"));
    m_templateItems = NamedQuery(QStringLiteral("qryTMPLITEMS"), QStringLiteral("OpenTariffTemplateItems"));
    m_groupRates = NamedQuery(QStringLiteral("qryGroupRates"), QStringLiteral("qryGroupRates"));
    m_invoices = NamedQuery(QStringLiteral("qInvoices"), QStringLiteral("GetInvoices"));
    m_interimBills = NamedQuery(QStringLiteral("qInterimBills"), QStringLiteral("qInterimBills"));
    m_previouslyBilled = NamedQuery(QStringLiteral("qBookingPreviouslyBilledAmount"), QStringLiteral("qBookingPreviouslyBilledAmount"));
    m_financials = NamedQuery(QStringLiteral("qBookingFinancials"), QStringLiteral("qBookingFinancials"));
    m_vehicleMakeModel = NamedQuery(QStringLiteral("qVehicleMakeModel"), QStringLiteral("qVehicleMakeModel"));
    m_noteCount = NamedQuery(QStringLiteral("qNoteCount"), QStringLiteral("qNoteCount"));
    m_rivalVehicle = NamedQuery(QStringLiteral("qRivalVehicle"), QStringLiteral("qRivalVehicle"));
    m_vehicleCategory = NamedQuery(QStringLiteral("qVehicleCategory"), QStringLiteral("qVehicleCategory"));
    m_bookingCopy = NewQuery(QStringLiteral("qBookingCopy"), m_booking->SQL(), QStringLiteral("Booking"),
                             QStringLiteral("Booking No;rec_versionno"));
    m_bookingCopy->SetAutoPopulateOnOpen(false);
    m_chargeLineCopy = NewQuery(QStringLiteral("qChrglineCopy"), m_chargeLines->SQL(), QStringLiteral("CHRGLINE"),
                                QStringLiteral("Charge_Line_Rec_ID"));
    m_chargeLineCopy->SetAutoPopulateOnOpen(false);
    DefineMemoryTables();
    BindToConnection();

    m_vehicle = new TdmVehicle(AOwner, false, AClient);
    m_rateInterpreter = new TRateInterpreter(this);
    m_services = new TQuorvelServiceHelper(this);

    const auto refused = [this](TMWClientQuery* ADataSet, const QString& AKey, const QString& AMessage) {
        qryBookingResolveError(ADataSet, AKey, AMessage);
    };
    m_booking->OnResolveError = refused;
    m_bookVehicle->OnResolveError = refused;
    const auto zeroNumbers = [](TDataSet* ADataSet) { NullToZeroInts(ADataSet); };
    for (TMWClientQuery* q : {m_booking, m_chargeLines, m_insurance, m_extensions, m_payments, m_groupRates, m_templateItems,
                              m_addDrvList})
        q->AfterInsert = zeroNumbers;
    m_chargeLines->AfterPost = [this](TDataSet* ADataSet) { qryCHRGLINEAfterPost(ADataSet); };
    m_chargeLines->AfterOpen = [this](TDataSet* ADataSet) { qryCHRGLINEAfterOpen(ADataSet); };
    m_chargeLines->BeforePost = [this](TDataSet* ADataSet) { qryCHRGLINEBeforePost(ADataSet); };
    m_chargeLines->BeforeInsert = [this](TDataSet* ADataSet) { qryCHRGLINEBeforeInsert(ADataSet); };
    m_templateItems->AfterOpen = [this](TDataSet*) { AttachTemplateItemHandlers(); };
    m_groupRates->BeforeOpen = [this](TDataSet*) { qryGroupRatesBeforeOpen(); };
    m_booking->OnCalcFields = [](TDataSet* ADataSet) {
        ADataSet->FieldByName(QStringLiteral("TOTAL_PAYMENT_DISPLAY"))
            ->SetAsString(CurrencyDisplay(ADataSet->FindField(QStringLiteral("Total Payment"))));
        ADataSet->FieldByName(QStringLiteral("TOTAL_DEPOSIT_DISPLAY"))
            ->SetAsString(CurrencyDisplay(ADataSet->FindField(QStringLiteral("Total Deposit"))));
        ADataSet->FieldByName(QStringLiteral("MILEAGE_ALLOWANCE_DISPLAY"))
            ->SetAsString(MileageAllowanceDisplay(ADataSet->FindField(QStringLiteral("MILEAGE_ALLOWANCE"))));
    };
    m_bookVehicle->OnCalcFields = [](TDataSet* ADataSet) {
        ADataSet->FieldByName(QStringLiteral("planned_changeover"))
            ->SetAsBoolean(ADataSet->FieldByName(QStringLiteral("SeqNo"))->AsInteger() < 0);
        TDateTime moment;
        if (TryRowMoment(ADataSet, QStringLiteral("PUDate"), QStringLiteral("PUTime"), moment))
            ADataSet->FieldByName(QStringLiteral("CALC_PU_DT"))->SetAsDateTime(moment);
        if (TryRowMoment(ADataSet, QStringLiteral("ReturnDate"), QStringLiteral("ReturnTime"), moment))
            ADataSet->FieldByName(QStringLiteral("CALC_RETURN_DT"))->SetAsDateTime(moment);
    };
    m_bookVehicle->AfterInsert = [](TDataSet* ADataSet) {
        NullToZeroInts(ADataSet);
        ADataSet->FieldByName(QStringLiteral("Lock Allocated Reg No"))->SetAsInteger(0);
    };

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
    m_dataSyncVersionNo = -1;
    ChargeEditorOpen = false;
    m_chargeVATFlag = true;
    SubscribeToEvents();
    AttachBookingContactHandlers();
}

TCSBOOKING::~TCSBOOKING()
{
    UnsubscribeFromEvents();
}

TMWClientQuery* TCSBOOKING::NamedQuery(const QString& AName, const QString& AQueryName)
{
    TMWClientQuery* query = NewQuery(AName, QString(), QString(), QString());
    QuorvelDataLayer()->PrepareQuery(query, QStringLiteral("TCSBOOKING.") + AQueryName, QString());
    return query;
}

TkbmMemTable* TCSBOOKING::NewMemTable(const QString& AName, bool ABinaryFormat)
{
    auto* table = new TkbmMemTable(this);
    table->setObjectName(AName);
    if (ABinaryFormat)
        table->SetAllDataFormat(TQuorvelDataLayer::BinaryStreamFormat());
    return table;
}

void TCSBOOKING::DefineMemoryTables()
{
    struct TDef
    {
        const char* Name;
        TFieldType Type;
        int Size;
        bool Required;
    };
    const auto define = [](TkbmMemTable* ATable, std::initializer_list<TDef> ADefs) {
        for (const TDef& d : ADefs)
            ATable->FieldDefs().Add(QString::fromLatin1(d.Name), d.Type, d.Size, d.Required);
    };
    // The quote tables' layouts as the client reads them; a reply's own layout replaces them.
    m_quoteHeader = NewMemTable(QStringLiteral("MTQTHDR"), true);
    define(m_quoteHeader, {{"booking_quote_id", ftInteger, 0, false},       {"Excess Payment No CDW", ftCurrency, 0, false},
                           {"Excess Payment With CDW", ftCurrency, 0, false}, {"Gross Total", ftCurrency, 0, false},
                           {"Less %", ftFloat, 0, false},                   {"Less Amount", ftCurrency, 0, false},
                           {"Rental Total", ftCurrency, 0, false},          {"Rental_VAT", ftCurrency, 0, false},
                           {"Required Rate", ftString, 255, false},         {"TARIFF_RATE_NAME", ftString, 255, false},
                           {"Sub Rental Total", ftCurrency, 0, false},      {"Sub Total", ftCurrency, 0, false},
                           {"Tariff No Used", ftString, 255, false},        {"Vat Amount", ftCurrency, 0, false},
                           {"vehicle_group_id", ftString, 255, false},      {"tariff_period_id", ftString, 255, false},
                           {"tariff_period_unit_count", ftInteger, 0, false}, {"MILEAGE_ALLOWANCE", ftInteger, 0, false},
                           {"VAT_PERIOD_ID", ftString, 255, false}});
    m_quoteLines = NewMemTable(QStringLiteral("mtChargeLine"), true);
    define(m_quoteLines, {{"booking_quote_id", ftInteger, 0, false},   {"Charge_Line_Rec_ID", ftString, 255, false},
                          {"Item_Ref", ftString, 255, false},          {"ITEM_DESCRIPTION", ftString, 255, true},
                          {"No_Units", ftInteger, 0, false},           {"Rate1", ftString, 255, false},
                          {"TariffRate1", ftString, 255, true},        {"VAT_Rating", ftCurrency, 0, false},
                          {"No_Items", ftInteger, 0, false},           {"Net", ftCurrency, 0, true},
                          {"VAT", ftCurrency, 0, true},                {"Period_ID", ftString, 255, false},
                          {"RATE_CALC_DESCRIPTION", ftString, 255, false}, {"MAX_ITEMS", ftInteger, 0, false},
                          {"WEB_OPTIONAL", ftBoolean, 0, false},       {"CALCULATED_AMOUNT", ftCurrency, 0, false},
                          {"RateIsAltered", ftInteger, 0, true}});
    m_tmp = NewMemTable(QStringLiteral("MTTmp"), false);
    m_errorBookings = NewMemTable(QStringLiteral("mtErrorBks"), true);
    define(m_errorBookings, {{"BookingNo", ftString, 10, false}, {"ErrorMsg", ftString, 255, false}});
    m_summaryDetails = NewMemTable(QStringLiteral("mtSummaryDetails"), false);
    define(m_summaryDetails, {{"RegNo", ftString, 20, false},          {"PrimaryDriver", ftString, 40, false},
                              {"Make", ftString, 30, false},           {"Model", ftString, 30, false},
                              {"AdditionalDriverCount", ftString, 20, false}, {"InsuranceType", ftString, 30, false},
                              {"DelColRequired", ftString, 40, false}, {"COIExcess", ftCurrency, 0, false},
                              {"COIExpiry", ftDateTime, 0, false},     {"VehicleCount", ftSmallint, 0, false},
                              {"VISQuoted", ftBoolean, 0, false},      {"TRACKER_FITTED", ftBoolean, 0, false},
                              {"TRACKER_ODOMETER_READING", ftInteger, 0, false}, {"DISTANCE_TO_DATE", ftInteger, 0, false},
                              {"ESTIMATED_TOTAL_DISTANCE", ftInteger, 0, false}});
}

TMWClientQuery* TCSBOOKING::NewQuery(const QString& AName, const QString& ASql, const QString& ATable, const QString& AKeys)
{
    TMWClientQuery* query = QuorvelDataLayer()->CreateQuery(this, QString());
    query->setObjectName(AName);
    query->SetSQL(ASql);
    query->SetTableName(ATable);
    query->SetKeyFields(AKeys);
    return query;
}

// --- internal events

void TCSBOOKING::SubscribeToEvents()
{
    TIntf<IEventEngine> engine = TEventEngine::GetInstance();
    const std::pair<int, bool*> types[] = {{999, &m_handles999}, {998, &m_handles998}, {997, &m_handles997}};
    for (const auto& [type, held] : types) {
        if (engine->HasHandler(type))
            continue;
        const int t = type;
        TIntf<TDelegateEventHandler> handler(new TDelegateEventHandler(t, [this, t](void*, const TIntf<IEvent>& AEvent) {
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
    const std::pair<int, bool*> types[] = {{999, &m_handles999}, {998, &m_handles998}, {997, &m_handles997}};
    for (const auto& [type, held] : types)
        if (*held) {
            engine->UnregisterHandler(type);
            *held = false;
        }
}

void TCSBOOKING::HandleEvent999(const QString& APayload)
{
    if (!APayload.isEmpty() && OnPortalTotals)
        OnPortalTotals(APayload);
}

void TCSBOOKING::HandleEvent998(const QString& APayload)
{
    const QString no = BookingNoOf(APayload);
    if (no.isEmpty() || no != BookingText(QStringLiteral("Booking No")))
        return;
    // Another window took the payment: the totals follow it without saving this booking's edits.
    RereadBookingTotals();
    WritePaymentTotals();
    PostIfEditing(m_booking);
    if (OnPaymentsChanged)
        OnPaymentsChanged();
}

void TCSBOOKING::HandleEvent997(const QString& APayload)
{
    const QString no = BookingNoOf(APayload);
    if (!no.isEmpty() && no == BookingText(QStringLiteral("Booking No")))
        ReloadBooking();
}

// --- loading

void TCSBOOKING::LoadElement(TMWClientQuery* ADataSet, const QVariant& AElement)
{
    if (AElement.metaType().id() != QMetaType::QByteArray || AElement.toByteArray().isEmpty())
        return;
    QuorvelDataLayer()->LoadDatasetFromVariant(ADataSet, AElement);
}

void TCSBOOKING::LoadWithCalcFields(TMWClientQuery* ADataSet, const QVariant& AElement,
                                    const std::function<void(TMWClientQuery*)>& AAddFields)
{
    if (AElement.metaType().id() != QMetaType::QByteArray || AElement.toByteArray().isEmpty())
        return;
    if (!HasCalcField(ADataSet)) {
        // The stream gives the definitions; they become kept fields beside the calculated ones.
        QuorvelDataLayer()->LoadDatasetFromVariant(ADataSet, AElement);
        ADataSet->Close();
        ADataSet->CreateFields();
        AAddFields(ADataSet);
    }
    QuorvelDataLayer()->LoadDatasetFromVariant(ADataSet, AElement);
}

void TCSBOOKING::ApplyFieldRules()
{
    if (IsOpen(m_booking)) {
        if (BookingInt(QStringLiteral("TARIFF_SYSTEM")) == 2)
            m_portalOwnsTotals = true;
        QStringList excluded{QStringLiteral("Status"), QStringLiteral("status_concat"), QStringLiteral("TARIFF_RATE_NAME")};
        if (m_portalOwnsTotals)
            for (const char* f : PortalFields)
                excluded.append(QString::fromLatin1(f));
        for (const QString& f : excluded)
            TQuorvelDataLayer::ExcludeFieldFromUpdates(m_booking->FindField(f));
        if (TField* status = m_booking->FindField(QStringLiteral("Status")))
            status->SetReadOnly(true);
    }
    if (IsOpen(m_bookVehicle)) {
        // Delivery / Collection follow their comments and address lines: -1 while any is filled.
        for (const char* kind : {"Delivery", "Collection"}) {
            const QString flag = QString::fromLatin1(kind);
            const QString upper = flag.toUpper();
            const QStringList sources{flag + QStringLiteral(" Comments"), upper + QStringLiteral("_ADDRESS_LINE_1"),
                                      upper + QStringLiteral("_ADDRESS_LINE_2"), upper + QStringLiteral("_ADDRESS_TOWN"),
                                      upper + QStringLiteral("_ADDRESS_COUNTY"), upper + QStringLiteral("_ADDRESS_POSTCODE")};
            for (const QString& source : sources)
                if (TField* f = m_bookVehicle->FindField(source))
                    f->OnChange = [this, flag, sources](TField*) {
                        bool any = false;
                        for (const QString& name : sources)
                            if (TField* g = m_bookVehicle->FindField(name); g && !g->AsString().trimmed().isEmpty())
                                any = true;
                        if (TField* target = m_bookVehicle->FindField(flag))
                            target->SetAsInteger(any ? -1 : 0);
                    };
        }
        for (const char* f : {"Status", "BEST_FIT_REG_NO", "PR_INSPECTION_ID", "CI_INSPECTION_ID"})
            TQuorvelDataLayer::ExcludeFieldFromUpdates(m_bookVehicle->FindField(QString::fromLatin1(f)));
        if (TField* status = m_bookVehicle->FindField(QStringLiteral("Status")))
            status->SetReadOnly(true);
    }
}

void TCSBOOKING::getBkRecs(const QString& ABookingNo)
{
    TLogger* log = TQuorvelLogger::GetLogger();
    log->StartTimer(QStringLiteral("getBkRecs"));
    // A rental agreement number held for one booking is never carried into another.
    if (ABookingNo != m_bookingNo)
        m_pendingRANumber.clear();
    m_bookingNo = ABookingNo;
    m_forceRecreateQuote = false;
    CloseQueries();
    m_chargeLines->Close();

    using Reply = BookingSvc::LoadBooking::Reply;
    const QVariantList reply = m_services->Call(BookingSvc::LoadBooking::Call, BookingSvc::LoadBooking::Args(ABookingNo)).toList();
    log->StopTimer(QStringLiteral("getBkRecs"), QStringLiteral("Load Booking"));
    if (At(reply, Reply::Status).toString() != QLatin1String(BookingSvc::StatusOk))
        throw Exception(QStringLiteral("Failed to load booking"));

    LoadWithCalcFields(m_booking, At(reply, Reply::Booking), [](TMWClientQuery* ADataSet) { AddBookingCalcFields(ADataSet); });
    ApplyFieldRules();
    if (BookingInt(QStringLiteral("force_recreate_quote")) == -1)
        m_forceRecreateQuote = true;

    LoadWithCalcFields(m_bookVehicle, At(reply, Reply::BookVehicles), [](TMWClientQuery* ADataSet) { AddBookVehicleCalcFields(ADataSet); });
    ApplyFieldRules();
    if (IsOpen(m_bookVehicle))
        GotoFirstBookVehicle();

    LoadElement(m_client, At(reply, Reply::Client));
    if (IsOpen(m_booking) && !m_booking->IsEmpty())
        for (const char* f : {"Contact Name", "Contact Telephone No"}) {
            const QString field = QString::fromLatin1(f);
            const QString clients = FieldText(m_client, field);
            if (FieldText(m_booking, field).trimmed().isEmpty() && !clients.trimmed().isEmpty())
                TQuorvelDataLayer::SetFieldValue(m_booking, field, clients, true);
        }

    LoadElement(m_dispInsurance, At(reply, Reply::Insurance));
    HasInsuranceRecord = IsOpen(m_dispInsurance) && !m_dispInsurance->IsEmpty();
    LoadElement(m_payments, At(reply, Reply::Payments));
    LoadElement(m_invoiceClientName, At(reply, Reply::InvoiceClient));

    // An empty time text is no time of day; any other text must be one.
    const auto timeOf = [this](const QString& AField) {
        const QString text = BookingText(AField).trimmed();
        return text.isEmpty() ? TDateTime(0) : TDateTime(StrToTime(text).Value());
    };
    const auto dateOf = [this](const QString& AField) {
        TField* f = IsOpen(m_booking) ? m_booking->FindField(AField) : nullptr;
        return f && !f->IsNull() ? TDateTime(std::floor(f->AsDateTime().Value())) : TDateTime(0);
    };
    m_loadedCODate = dateOf(QStringLiteral("Required CO Date"));
    m_loadedCOTime = timeOf(QStringLiteral("Required CO Time"));
    m_loadedCIDate = dateOf(QStringLiteral("Required CI Date"));
    m_loadedCITime = timeOf(QStringLiteral("Required CI Time"));
    m_loadedTariffNo = BookingText(QStringLiteral("Tariff No Used"));
    m_loadedTariffPeriodId = BookingText(QStringLiteral("TARIFF_PERIOD_ID"));
    m_chargeVATFlag = BookingInt(QStringLiteral("Charge VAT")) != 0;
    m_loadedRequiredGroup = BookingText(QStringLiteral("Required Group"));
    m_loadedChargeFrom = TDateTime(m_loadedCODate.Value() + m_loadedCOTime.Value());
    m_loadedChargeTo = TDateTime(m_loadedCIDate.Value() + m_loadedCITime.Value());
    LoadBillingConfiguration();
    LoadSplitBillingConfiguration();
    AfterQuoteStateLoaded();

    m_dataSyncVersionNo = GetDataSyncVersionNo();
    log->StopTimer(QStringLiteral("getBkRecs"), QStringLiteral("Loaded"));
}

void TCSBOOKING::ReloadBooking()
{
    Reloading = true;
    const auto done = ScopeExit([this] {
        Reloading = false;
        const QList<TListenerEntry> listeners = m_listeners;
        for (const TListenerEntry& l : listeners)
            l.Callback(0);
    });
    m_booking->DisableControls();
    const auto enable = ScopeExit([this] { m_booking->EnableControls(); });
    getBkRecs(m_bookingNo);
    m_bookingObject.reset();
}

int TCSBOOKING::RegisterListener(TReloadListener AListener)
{
    if (!AListener)
        return 0;
    m_listeners.append({++m_nextListenerId, std::move(AListener)});
    return m_nextListenerId;
}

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
    m_bookVehicle->Close();
    m_bookVehicle->ParamByName(QStringLiteral("PBKNO")).Value = m_bookingNo;
    m_bookVehicle->SetAutoPopulateOnOpen(true);
    m_bookVehicle->Open();
    ApplyFieldRules();
    m_bookVehicle->SortOn(QStringLiteral("SeqNo;PUDate;PUTime"), ixDescending);
    m_bookVehicle->First();
}

void TCSBOOKING::LoadBookingClient(const QString& AClientNo)
{
    m_client->Close();
    using Reply = BookingSvc::LoadBookingClient::Reply;
    const QVariantList reply = m_services->Call(BookingSvc::LoadBookingClient::Call, BookingSvc::LoadBookingClient::Args(AClientNo)).toList();
    if (At(reply, Reply::Status).toString() != QLatin1String(BookingSvc::StatusOk))
        throw Exception(QStringLiteral("Failed to Get Booking Client Details"));
    LoadElement(m_client, At(reply, Reply::Client));
    const bool chargeVat = FieldText(m_client, QStringLiteral("NoVATClient")).toInt() != -1;
    if (chargeVat != m_chargeVATFlag && IsOpen(m_booking) && !m_booking->IsEmpty()) {
        m_chargeVATFlag = chargeVat;
        TQuorvelDataLayer::SetFieldValue(m_booking, QStringLiteral("Charge VAT"), TQuorvelDataLayer::BoolToDBBool(chargeVat), true);
    }
    ApplyClientDefaultSplitBilling();
}

void TCSBOOKING::LoadClientPhoto(const QString& AClientNo)
{
    if (AClientNo.trimmed().isEmpty())
        return;
    namespace Photo = ClientServiceContract::ClientPhoto;
    const QVariantList reply = m_services->Call(Photo::Call, Photo::Args(AClientNo)).toList();
    if (At(reply, Photo::Reply::Status).toString() != QLatin1String(ClientServiceContract::StatusOk))
        return;
    const QVariant photo = At(reply, Photo::Reply::Photo);
    if (photo.metaType().id() == QMetaType::QByteArray && !photo.toByteArray().isEmpty()) {
        m_clientPhoto->SetAllDataFormat(TQuorvelDataLayer::BinaryStreamFormat());
        m_clientPhoto->LoadFromVariant(photo);
    }
}

// --- saving

void TCSBOOKING::ValidateForSave()
{
    CheckBookingOpen();
    CheckBookVehicleOpen();
    GotoFirstBookVehicle();
    if (m_bookVehicle->FieldByName(QStringLiteral("Lock Allocated Reg No"))->AsInteger() != 0
        && BookingText(QStringLiteral("Comments")).trimmed().isEmpty())
        throw EQVException(QStringLiteral("This vehicle is locked, please give reason in Memo."));

    const Currency subTotal = m_booking->FieldByName(QStringLiteral("Sub Total"))->AsCurrency();
    const Currency vatAmount = m_booking->FieldByName(QStringLiteral("Vat Amount"))->AsCurrency();
    const Currency grossTotal = m_booking->FieldByName(QStringLiteral("Gross Total"))->AsCurrency();
    TQuorvelLogger::GetLogger()->Info(QStringLiteral("before checks"));

    if (BookingInt(QStringLiteral("FINALINVOICED")) == -2) {
        EditDataset(m_booking);
        m_booking->FieldByName(QStringLiteral("FINALINVOICED"))->SetAsInteger(0);
    }

    bool totalsMatch = grossTotal == subTotal + vatAmount;
    if (totalsMatch && GetTariffSystem() != 2) {
        if (!m_chargeLines->Active()) {
            m_chargeLines->ParamByName(QStringLiteral("BOOKNO")).Value = m_bookingNo;
            m_chargeLines->Open();
        }
        Currency net, vat;
        const TBookmark here = m_chargeLines->GetBookmark();
        for (m_chargeLines->First(); !m_chargeLines->Eof(); m_chargeLines->Next()) {
            net = net + m_chargeLines->FieldByName(QStringLiteral("Net"))->AsCurrency();
            vat = vat + m_chargeLines->FieldByName(QStringLiteral("VAT"))->AsCurrency();
        }
        if (!here.IsNull() && m_chargeLines->BookmarkValid(here))
            m_chargeLines->GotoBookmark(here);
        totalsMatch = net == subTotal && vat == vatAmount;
    }
    if (!totalsMatch)
        throw EQVException(QStringLiteral("WARNING! Booking charge item NET or VAT totals do not match overall Booking NET or VAT totals. "
                                          "View the charge details screen to recalculate and correct this error before proceeding."));

    if (FieldText(m_client, QStringLiteral("ORDER_REF_MANDATORY")).toInt() == -1 && BookingText(QStringLiteral("Order Ref")).trimmed().isEmpty())
        throw Exception(QStringLiteral("Order Ref is Mandatory"));
    if (BookingText(QStringLiteral("Client No")).trimmed().isEmpty())
        throw Exception(QStringLiteral("A Client is Required to Save this Booking."));
    if (GetChargeFromDateTime().Value() > GetChargeToDateTime().Value())
        throw Exception(QStringLiteral("Invalid Booking Dates : ChargeTo DateTime must be after ChargeFrom DateTime"));
    if (GetPickupDateTime().Value() > GetReturnDateTime().Value())
        throw Exception(QStringLiteral("Invalid Booking Dates : Return DateTime must be after Pickup DateTime"));
}

bool TCSBOOKING::SaveBooking()
{
    TLogger* log = TQuorvelLogger::GetLogger();
    ValidateForSave();

    if (m_bookVehicle->FieldByName(QStringLiteral("SeqNo"))->AsInteger() == 1) {
        const QString puSite = FieldText(m_bookVehicle, QStringLiteral("PUSite")).trimmed();
        if (BookingText(QStringLiteral("InvoiceSite")).trimmed() != puSite)
            TQuorvelDataLayer::SetFieldValue(m_booking, QStringLiteral("InvoiceSite"), puSite, false);
    }
    if (m_booking->State() == dsEdit || m_booking->State() == dsInsert) {
        // What the window's controls still hold goes in first: zeroing the empty numbers
        // would otherwise show over a value typed into an empty number field.
        m_booking->UpdateRecord();
        NullToZeroInts(m_booking);
        m_booking->Post();
    }
    CheckRentalNoFree();
    log->Info(QStringLiteral("after checks"));

    TQuorvelDataLayer* layer = QuorvelDataLayer();
    TResolveArray changed;
    const bool bookingIncluded = layer->AddChangedToResolveArray(m_booking, changed, true);
    TField* reg = m_bookVehicle->FieldByName(QStringLiteral("RegistrationNo"));
    const QVariant oldValue = reg->OldValue();
    const QString oldReg = oldValue.isNull() || !oldValue.isValid() ? QString() : oldValue.toString().trimmed();
    layer->AddChangedToResolveArray(m_bookVehicle, changed, true);
    if (m_bookingContacts->Active())
        layer->AddChangedToResolveArray(m_bookingContacts, changed, true);
    layer->AddChangedToResolveArray(m_newBkVehicle, changed, true);
    const QString newReg = reg->AsString().trimmed();
    if (!oldReg.isEmpty() && oldReg != newReg) {
        m_touchVehicle->Close();
        m_touchVehicle->ParamByName(QStringLiteral("PREGNO")).Value = oldReg;
        m_touchVehicle->Open();
        if (!m_touchVehicle->IsEmpty()) {
            m_touchVehicle->Edit();
            m_touchVehicle->FieldByName(QStringLiteral("UPDATEDAT"))->SetAsDateTime(Clock());
            m_touchVehicle->Post();
            layer->AddChangedToResolveArray(m_touchVehicle, changed, true);
        }
    }
    if (GetTariffSystem() != 2)
        layer->AddChangedToResolveArray(m_chargeLines, changed, true);
    if (m_updtVehicle->Active() && TQuorvelDataLayer::IsDataModified(m_updtVehicle)) {
        layer->AddChangedToResolveArray(m_updtVehicle, changed, true);
        m_vehicle->qVehicleStats()->Close();
        m_vehicle->qVehicleDets()->Close();
    } else {
        layer->AddChangedToResolveArray(m_vehicle->qVehicleStats(), changed, true);
        layer->AddChangedToResolveArray(m_vehicle->qVehicleDets(), changed, true);
    }
    layer->AddChangedToResolveArray(m_extensions, changed, true);
    layer->AddChangedToResolveArray(m_insurance, changed, true);
    if (m_dataSync->Active() && !m_dataSync->IsEmpty())
        layer->AddChangedToResolveArray(m_dataSync, changed, true);
    // Later bookings released from the vehicle by a transfer go in the same transaction.
    if (m_futureBookings->Active() && TQuorvelDataLayer::IsDataModified(m_futureBookings))
        layer->AddChangedToResolveArray(m_futureBookings, changed, true);
    SaveBillingSchedule(&changed);

    if (!changed.isEmpty()) {
        log->Info(QStringLiteral("Before Resolve : %1").arg(changed.size()));
        m_resolveErrorReloaded = false;
        m_lastResolveOk = false;
        try {
            m_lastResolveOk = layer->ResolveDatasetArray(changed);
        } catch (const EQVException&) {
            if (!m_resolveErrorReloaded)
                throw;
        }
        if (m_resolveErrorReloaded) {
            m_dataSyncVersionNo = GetDataSyncVersionNo();
            UpdateAccountsTotals();
            return false;
        }
        log->Info(QStringLiteral("After Resolve"));
        if (bookingIncluded && m_lastResolveOk)
            FollowServerBookingVersion();
        for (TDataSet* ds : changed)
            if (auto* table = qobject_cast<TkbmCustomMemTable*>(ds); table && table->Active()) {
                table->ClearModified();
                table->CheckPoint();
            }
        m_dataSync->Close();
        if (!oldReg.isEmpty() && newReg.isEmpty())
            m_services->Call(BookingSvc::UpdateVehicleDateTime::Call, BookingSvc::UpdateVehicleDateTime::Args(oldReg));
        log->Info(QStringLiteral("After Update Vehicle"));
    }
    m_dataSyncVersionNo = GetDataSyncVersionNo();
    UpdateAccountsTotals();
    return true;
}

void TCSBOOKING::CheckRentalNoFree()
{
    TField* rentalNo = m_booking->FieldByName(QStringLiteral("Rental No"));
    TField* site = m_booking->FieldByName(QStringLiteral("InvoiceSite"));
    const QString number = rentalNo->AsString().trimmed();
    if (number.isEmpty())
        return;
    const auto stored = [](TField* AField) {
        const QVariant old = AField->OldValue();
        return old.isValid() && !old.isNull() ? old.toString().trimmed() : QString();
    };
    const bool inserted = m_booking->UpdateStatus() == usInserted;
    if (!inserted && stored(rentalNo) == number && stored(site) == site->AsString().trimmed())
        return;
    std::unique_ptr<TMWClientQuery> holder(QuorvelDataLayer()->CreateQuery(nullptr, QString()));
    holder->SetSQL(QStringLiteral("SELECT \"Booking No\" FROM \"Booking\" WHERE trim(\"Rental No\") = :rental_no AND "
                                  "\"InvoiceSite\" = :site AND \"Booking No\" <> :booking_no"));
    holder->ParamByName(QStringLiteral("rental_no")).Value = number;
    holder->ParamByName(QStringLiteral("site")).Value = site->AsString().trimmed();
    holder->ParamByName(QStringLiteral("booking_no")).Value = BookingText(QStringLiteral("Booking No"));
    holder->Open();
    if (!holder->IsEmpty())
        throw EQVException(QStringLiteral("Rental No %1 is already used by booking %2 of this invoice site; enter another number or leave it empty.")
                               .arg(number, holder->Fields()[0]->AsString().trimmed()));
}

void TCSBOOKING::UpdateAccountsTotals()
{
    const QString account = FieldText(m_client, QStringLiteral("Account No")).trimmed();
    if (!account.isEmpty())
        m_services->Call(BookingInvoiceContract::UpdateAccountsTotals::Call,
                         BookingInvoiceContract::UpdateAccountsTotals::Args(TQuorvelDataLayer::SQLQuotedValue(account)));
}

void TCSBOOKING::FollowServerBookingVersion()
{
    CheckBookingOpen();
    m_versions->Close();
    m_versions->ParamByName(QStringLiteral("booking_no")).Value = BookingText(QStringLiteral("Booking No"));
    m_versions->Open();
    const auto close = qScopeGuard([this] { m_versions->Close(); });
    TField* stored = m_versions->FindField(QStringLiteral("rec_versionno"));
    if (m_versions->IsEmpty() || !stored)
        return;
    EditDataset(m_booking);
    TField* version = m_booking->FieldByName(QStringLiteral("rec_versionno"));
    if (stored->IsNull())
        version->Clear();
    else
        version->SetAsInteger(stored->AsInteger());
    m_booking->Post();
    m_booking->ClearModified();
    m_booking->CheckPoint();
}

void TCSBOOKING::qryBookingResolveError(TMWClientQuery*, const QString&, const QString&)
{
    m_resolveErrorReloaded = false;
    TfrmBookingResolveError form([this] {
        ReloadBooking();
        m_resolveErrorReloaded = true;
    });
    DialogPresenter().ShowModalForm(form);
}

bool TCSBOOKING::GetBookingExists()
{
    m_bookingExists->Close();
    m_bookingExists->ParamByName(QStringLiteral("pBookingNo")).Value = BookingText(QStringLiteral("Booking No"));
    m_bookingExists->Open();
    const bool found = !m_bookingExists->IsEmpty();
    m_bookingExists->Close();
    return found;
}

bool TCSBOOKING::GetHasClient()
{
    return !BookingText(QStringLiteral("Client No")).trimmed().isEmpty();
}

bool TCSBOOKING::ConfirmSaveBooking()
{
    return MessageDlg(QStringLiteral("This booking will be saved. Do you wish this to happen?"), mtConfirmation, mbYesNo) == mrYes;
}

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
    IdmChangeover* changeover = TUIManagerRegistry::Require<IdmChangeover>();
    SaveBooking();
    GotoFirstBookVehicle();
    const IdmChangeover::TResult result =
        changeover->NewVehicleChangeover(FieldText(m_bookVehicle, QStringLiteral("BKVeh")), ACopyCollection);
    AfterChangeover(result);
}

void TCSBOOKING::PerformPlannedChangeover()
{
    CheckBookVehicleOpen();
    IdmChangeover* changeover = TUIManagerRegistry::Require<IdmChangeover>();
    SaveBooking();
    GotoFirstBookVehicle();
    const IdmChangeover::TResult result = changeover->PerformPlannedChangeover(FieldText(m_bookVehicle, QStringLiteral("BKVeh")));
    AfterChangeover(result);
}

void TCSBOOKING::AfterChangeover(const IdmChangeover::TResult& AResult)
{
    if (!AResult.ChangeoverMade)
        return;
    RefreshBookVehicles();
    // The replaced vehicle's check-in follows at once when the window asked for it.
    if (AResult.FullyCheckInPrevious && m_bookVehicle->Locate(QStringLiteral("BKVeh"), AResult.ReplacedRowKey)) {
        ShowChangeoverDetails();
        RefreshBookVehicles();
    }
    if (AResult.NewRowMade)
        m_bookVehicle->Locate(QStringLiteral("BKVeh"), AResult.NewRowKey);
}

// --- getters

void TCSBOOKING::CheckBookingOpen() const
{
    if (!IsOpen(m_booking))
        throw EAssertionFailed(QStringLiteral("qryBooking is not active"));
}

void TCSBOOKING::CheckBookVehicleOpen() const
{
    if (!IsOpen(m_bookVehicle))
        throw EAssertionFailed(QStringLiteral("qryBookVehicle is not active"));
}

QString TCSBOOKING::BookingText(const QString& AField) const
{
    return FieldText(m_booking, AField);
}

int TCSBOOKING::BookingInt(const QString& AField) const
{
    if (!IsOpen(m_booking) || m_booking->IsEmpty())
        return 0;
    TField* f = m_booking->FindField(AField);
    return f ? f->AsInteger() : 0;
}

TDateTime TCSBOOKING::Moment(TDataSet* ADataSet, const QString& ADateField, const QString& ATimeField, double ADefault)
{
    TField* date = ADataSet->FieldByName(ADateField);
    const double day = date->IsNull() ? 0.0 : std::floor(date->AsDateTime().Value());
    return TDateTime(day + TimeOf(ADataSet->FieldByName(ATimeField)->AsString(), ADefault));
}

QString TCSBOOKING::GetBookingNo() { return BookingText(QStringLiteral("Booking No")); }
QString TCSBOOKING::GetClientNo() { return BookingText(QStringLiteral("Client No")); }
QString TCSBOOKING::GetRequiredGroup() { return BookingText(QStringLiteral("Required Group")); }
QString TCSBOOKING::GetBrokerBookingId() { return BookingText(QStringLiteral("BROKER_BOOKING_ID")); }
QString TCSBOOKING::GetSupplierId() { return BookingText(QStringLiteral("SUPPLIER_ID")); }
QString TCSBOOKING::GetSupplierLocationId() { return BookingText(QStringLiteral("SUPPLIER_LOCATION_ID")); }
QString TCSBOOKING::GetTrimmedClientNo() { return GetClientNo().trimmed(); }
QString TCSBOOKING::GetClientName() { return FieldText(m_client, QStringLiteral("Name")); }
bool TCSBOOKING::GetIsAccountClient() { return !FieldText(m_client, QStringLiteral("Account No")).trimmed().isEmpty(); }
int TCSBOOKING::GetTariffSystem() { return BookingInt(QStringLiteral("TARIFF_SYSTEM")); }
bool TCSBOOKING::GetTariffPeriodIsBlank() { return BookingText(QStringLiteral("TARIFF_PERIOD_ID")).trimmed().isEmpty(); }
bool TCSBOOKING::GetIsRecalcPending() { return BookingInt(QStringLiteral("PendingReCalc")) == -1; }
bool TCSBOOKING::GetUseGraceDays() { return BookingInt(QStringLiteral("USE_GRACE_DAYS")) == -1; }
bool TCSBOOKING::GetIsBrokeredVehicleBooking() { return BookingText(QStringLiteral("CResAssignStatus")) == QLatin1String("B"); }

bool TCSBOOKING::GetHasChanges()
{
    return (IsOpen(m_booking) && (m_booking->HasChanges() || m_booking->State() != dsBrowse))
        || (IsOpen(m_chargeLines) && (m_chargeLines->HasChanges() || m_chargeLines->State() != dsBrowse));
}

QStringList TCSBOOKING::GetUnsavedChanges()
{
    const auto text = [](const QVariant& AValue) {
        if (AValue.metaType() == QMetaType::fromType<TDateTime>()) return QString::number(AValue.value<TDateTime>().Value(), 'g', 17);
        if (AValue.metaType() == QMetaType::fromType<Currency>()) return QString::number(AValue.value<Currency>().ToDouble(), 'f', 4);
        return AValue.isNull() ? QStringLiteral("<null>") : AValue.toString();
    };
    QStringList changes;
    for (TMWClientQuery* q : {m_booking, m_bookVehicle, m_newBkVehicle, m_chargeLines, m_extensions, m_insurance, m_bookingContacts}) {
        if (!IsOpen(q)) continue;
        // What a control still holds counts; a row a control only put into edit does not.
        q->UpdateRecord();
        for (const TkbmChange& change : q->GetChanges()) {
            QStringList row{q->Name(), QString::number(int(change.Status))};
            for (const QVariant& v : change.Values) row << text(v);
            changes << row.join(u'|');
        }
        if (q->State() == dsInsert || (q->State() == dsEdit && q->Modified())) {
            QStringList row{q->Name(), QStringLiteral("editing")};
            for (int f = 0; f < q->FieldCount(); ++f) row << text(q->Fields()[f]->AsVariant());
            changes << row.join(u'|');
        }
    }
    return changes;
}

void TCSBOOKING::GotoFirstBookVehicle()
{
    CheckBookVehicleOpen();
    m_bookVehicle->SortOn(QStringLiteral("SeqNo"), ixDescending);
    m_bookVehicle->First();
}

void TCSBOOKING::GotoLastBookVehicle()
{
    CheckBookVehicleOpen();
    m_bookVehicle->SortOn(QStringLiteral("SeqNo"), ixDescending);
    m_bookVehicle->Last();
}

QString TCSBOOKING::GetRegistrationNo()
{
    GotoFirstBookVehicle();
    return FieldText(m_bookVehicle, QStringLiteral("RegistrationNo"));
}

QString TCSBOOKING::GetVehicleCurrentSite()
{
    GotoFirstBookVehicle();
    return FieldText(m_bookVehicle, QStringLiteral("Current Site"));
}

QString TCSBOOKING::GetRowRegistrationNo() { return FieldText(m_bookVehicle, QStringLiteral("RegistrationNo")); }
QString TCSBOOKING::GetPUSite() { return FieldText(m_bookVehicle, QStringLiteral("PUSite")); }

bool TCSBOOKING::GetIsPlannedChangeoverRow()
{
    CheckBookVehicleOpen();
    return m_bookVehicle->FieldByName(QStringLiteral("SeqNo"))->AsInteger() < 0;
}

TDateTime TCSBOOKING::GetRowPickupDateTime()
{
    CheckBookVehicleOpen();
    TDateTime moment;
    if (!TryRowMoment(m_bookVehicle, QStringLiteral("PUDate"), QStringLiteral("PUTime"), moment))
        StrToTime(m_bookVehicle->FieldByName(QStringLiteral("PUTime"))->AsString().trimmed());   // raises the conversion error
    return moment;
}

bool TCSBOOKING::TryRowMoment(TDataSet* ADataSet, const QString& ADateField, const QString& ATimeField, TDateTime& AMoment)
{
    TDateTime time;
    if (!TryStrToTime(ADataSet->FieldByName(ATimeField)->AsString().trimmed(), time))
        return false;
    const double day = std::floor(ADataSet->FieldByName(ADateField)->AsDateTime().Value());
    AMoment = TDateTime(day + time.Value() - std::floor(time.Value()));
    return true;
}

QString TCSBOOKING::MileageAllowanceDisplay(TField* AAllowance)
{
    if (!AAllowance || AAllowance->IsNull() || AAllowance->AsInteger() == -1)
        return QStringLiteral("Unlimited");
    return QString::number(AAllowance->AsInteger());
}

QString TCSBOOKING::CurrencyDisplay(TField* AAmount)
{
    return CurrToStrF(AAmount ? AAmount->AsCurrency() : Currency(), ffCurrency, 2);
}

bool TCSBOOKING::GetHasPlannedChangeover()
{
    CheckBookVehicleOpen();
    const QString here = FieldText(m_bookVehicle, QStringLiteral("BKVeh"));
    bool found = false;
    m_bookVehicle->DisableControls();
    {
        const auto back = ScopeExit([&] {
            if (!here.isEmpty())
                m_bookVehicle->Locate(QStringLiteral("BKVeh"), here);
            m_bookVehicle->EnableControls();
        });
        for (m_bookVehicle->First(); !m_bookVehicle->Eof() && !found; m_bookVehicle->Next())
            found = m_bookVehicle->FieldByName(QStringLiteral("SeqNo"))->AsInteger() < 0;
    }
    return found;
}

TDateTime TCSBOOKING::GetPickupDateTime()
{
    GotoFirstBookVehicle();
    return Moment(m_bookVehicle, QStringLiteral("PUDate"), QStringLiteral("PUTime"), 0.375);
}

TDateTime TCSBOOKING::GetReturnDateTime()
{
    GotoFirstBookVehicle();
    return Moment(m_bookVehicle, QStringLiteral("ReturnDate"), QStringLiteral("ReturnTime"), 0.375);
}

TDateTime TCSBOOKING::GetChargeFromDateTime()
{
    CheckBookingOpen();
    return Moment(m_booking, QStringLiteral("Required CO Date"), QStringLiteral("Required CO Time"), 0.0);
}

TDateTime TCSBOOKING::GetChargeToDateTime()
{
    CheckBookingOpen();
    return Moment(m_booking, QStringLiteral("Required CI Date"), QStringLiteral("Required CI Time"), 0.0);
}

TDateTime TCSBOOKING::GetRequiredCODate()
{
    CheckBookingOpen();
    return TDateTime(std::floor(m_booking->FieldByName(QStringLiteral("Required CO Date"))->AsDateTime().Value()));
}

TDateTime TCSBOOKING::GetRequiredCIDate()
{
    CheckBookingOpen();
    return TDateTime(std::floor(m_booking->FieldByName(QStringLiteral("Required CI Date"))->AsDateTime().Value()));
}

TDateTime TCSBOOKING::GetRequiredCOTime() { return TDateTime(TimeOf(BookingText(QStringLiteral("Required CO Time")), 0.0)); }
TDateTime TCSBOOKING::GetRequiredCITime() { return TDateTime(TimeOf(BookingText(QStringLiteral("Required CI Time")), 0.0)); }

void TCSBOOKING::SetChargeToDateTime(TDateTime AMoment)
{
    CheckBookingOpen();
    const bool wasEditing = m_booking->State() == dsEdit || m_booking->State() == dsInsert;
    EditDataset(m_booking);
    m_booking->FieldByName(QStringLiteral("Required CI Date"))->SetAsDateTime(TDateTime(std::floor(AMoment.Value())));
    m_booking->FieldByName(QStringLiteral("Required CI Time"))->SetAsString(TimeToStr(TDateTime(AMoment.Value() - std::floor(AMoment.Value()))));
    if (!wasEditing)
        m_booking->Post();
}

void TCSBOOKING::SetPendingRecalc(bool AFlag)
{
    CheckBookingOpen();
    const bool wasEditing = m_booking->State() == dsEdit || m_booking->State() == dsInsert;
    TQuorvelDataLayer::SetFieldValue(m_booking, QStringLiteral("pendingrecalc"), TQuorvelDataLayer::BoolToDBBool(AFlag), !wasEditing);
}

void TCSBOOKING::SetFinalInvoiced(int AValue)
{
    if (AValue != -2 && AValue != -1 && AValue != 0)
        return;
    CheckBookingOpen();
    EditDataset(m_booking);
    m_booking->FieldByName(QStringLiteral("FINALINVOICED"))->SetAsInteger(AValue);
}

int TCSBOOKING::GetDataSyncVersionNo()
{
    m_dataSyncVersion->Close();
    m_dataSyncVersion->ParamByName(QStringLiteral("entity_id")).Value = m_bookingNo;
    m_dataSyncVersion->Open();
    TField* f = m_dataSyncVersion->FindField(QStringLiteral("version_number"));
    const int version = m_dataSyncVersion->IsEmpty() || !f || f->IsNull() ? -1 : int(f->AsLargeInt());
    m_dataSyncVersion->Close();
    return version;
}

bool TCSBOOKING::GetIsDataSyncCurrent()
{
    return GetDataSyncVersionNo() == m_dataSyncVersionNo;
}

// --- small commands

void TCSBOOKING::StampBookedByAndOn()
{
    CheckBookingOpen();
    const QString user = TSessionUser::UserName();
    if (BookingText(QStringLiteral("BOOKED_BY")).isEmpty() && !user.isEmpty())
        TQuorvelDataLayer::SetFieldValue(m_booking, QStringLiteral("booked_by"), user.toUpper(), false);
    TField* on = m_booking->FieldByName(QStringLiteral("BOOKED_ON"));
    if (on->IsNull() || on->AsFloat() == 0)
        TQuorvelDataLayer::SetFieldValue(m_booking, QStringLiteral("booked_on"), QVariant::fromValue(Clock()), false);
}

void TCSBOOKING::EditPickupAndReturn()
{
    CheckBookVehicleOpen();
    IPUReturnEdit* dialog = TUIManagerRegistry::Require<IPUReturnEdit>();
    GotoLastBookVehicle();
    TDateTime pickup = Moment(m_bookVehicle, QStringLiteral("PUDate"), QStringLiteral("PUTime"), 0.375);
    GotoFirstBookVehicle();
    TDateTime ret = Moment(m_bookVehicle, QStringLiteral("ReturnDate"), QStringLiteral("ReturnTime"), 0.375);
    if (!dialog->EditPickupAndReturn(pickup, ret))
        return;
    const auto write = [this](const QString& ADate, const QString& ATime, TDateTime AMoment) {
        const double day = std::floor(AMoment.Value());
        EditDataset(m_bookVehicle);
        m_bookVehicle->FieldByName(ADate)->SetAsDateTime(TDateTime(day));
        m_bookVehicle->FieldByName(ATime)->SetAsString(TimeToStr(TDateTime(AMoment.Value() - day)));
        m_bookVehicle->Post();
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
    std::unique_ptr<TGraceDayConfiguration> configurations = TGraceDayConfigurationManager::GetInstance()->NewGraceDayConfiguration();
    configurations->LoadAssignedGraceDayConfigurationsByRelatedItemID(GetTrimmedClientNo(), QStringLiteral("CLIENT"), true);
    return configurations->HasCurrentRecord();
}

IBookingInsuranceHistory* TCSBOOKING::GetInsuranceHistory()
{
    if (!m_insuranceHistory) {
        std::unique_ptr<IBookingInsuranceHistory> history = TUIManagerRegistry::Require<IBookingInsuranceManager>()->NewHistory();
        history->LoadSingleBooking(m_bookingNo, true);
        m_insuranceHistory = std::move(history);
    }
    return m_insuranceHistory.get();
}

TBooking* TCSBOOKING::GetBookingObject()
{
    if (!m_bookingObject) {
        std::unique_ptr<TBooking> booking = TBookingManager::GetInstance()->NewBooking();
        booking->LoadBooking(m_bookingNo, false);
        m_bookingObject = std::move(booking);
    }
    return m_bookingObject.get();
}

QString TCSBOOKING::GetAdditionalDriverClientNo()
{
    return FieldText(m_addDrvList, QStringLiteral("Client No"));
}

// --- charge-line handlers

void TCSBOOKING::qryCHRGLINEAfterPost(TDataSet* ADataSet)
{
    if (ChargeLineUpdatesSuspended > 0)
        return;
    if (ChargeEditorOpen && !LastPostedChargeLineId.isEmpty())
        ADataSet->Locate(QStringLiteral("Charge_Line_Rec_ID"), LastPostedChargeLineId);
    // The before-post handler disabled them.
    if (ADataSet->ControlsDisabled())
        ADataSet->EnableControls();
}
