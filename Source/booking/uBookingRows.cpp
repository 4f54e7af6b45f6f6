/*
 * Builds the datasets of one open booking, fills the booking and vehicle rows from a server reply,
 * and keeps the rules that decide which columns a save may write. The constructor creates every
 * query and memory table under the owner component and hooks the row handlers, but opens nothing.
 * LoadBooking then streams in the booking row and its vehicle rows, adds their calculated fields
 * on the first load and applies the field rules. The readers and both change checks work on
 * whatever is open at that moment. Field rules and field handlers are set on the field objects, so
 * each path that loads or reopens rows here applies them again.
 */
#include "Source/booking/uBookingRows.h"

#include "ClientCommon/UdmBaseDataClass.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/CalculatedField.h"
#include "memtable/Field.h"
#include "memtable/FieldAccess.h"
#include "memtable/kbmMemTable.h"
#include "memtable/kbmStreamFormat.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"
#include "vcl/NumberFormat.h"
#include "vcl/ScopeExit.h"

#include <cmath>

namespace {

// The portal owns these totals of a tariff-system-2 booking: a save never writes them.
const char* const PortalFields[] = {"Sub Rental Total", "Rental_VAT",        "Rental Total",
                                    "Sub Total",        "Vat Amount",        "Gross Total",
                                    "VAT_PERIOD_ID",    "MILEAGE_ALLOWANCE", "MILEAGE_ALLOWANCE_DISPLAY",
                                    "KTN_SCHEME_PKEY",  "Insurance_XS"};

// A null dataset counts as closed, so callers need no pointer test of their own.
bool IsOpen(TDataSet* ADataSet)
{
    return ADataSet && ADataSet->Active();
}

// LoadWithCalcFields takes one calculated field as the sign that the dataset already has its kept
// fields, and then skips the building step.
bool HasCalcField(TDataSet* ADataSet)
{
    for (TField* f : ADataSet->Fields())
        if (f->Calculated())
            return true;
    return false;
}

} // namespace

// The order matters in places: the two copy queries take their SQL from m_booking and
// m_chargeLines, so those come first, and AttachRowHandlers runs last because it sets handlers on
// datasets that must already exist.
TBookingRows::TBookingRows(TComponent* AOwner) : m_owner(AOwner)
{
    // TARIFF_RATE_NAME is worked out by the SELECT: in tariff system 1 "Required Rate" is a key
    // into tariff_rate and the name is looked up, in any other system its own text is shown. It is
    // no column of "Booking", which is why ApplyFieldRules keeps it out of updates.
    m_booking = NewQuery(
        QStringLiteral("qryBooking"),
        QStringLiteral(
            "SELECT \"Booking\".*, CASE WHEN (\"Booking\".tariff_system = 1) THEN (SELECT tariff_rate.name FROM "
            "tariff_rate where tariff_rate.tariff_rate_pkey = \"Booking\".\"Required Rate\") ELSE "
            "\"Booking\".\"Required Rate\" END AS TARIFF_RATE_NAME FROM \"Booking\""),
        QStringLiteral("Booking"), QStringLiteral("Booking No;rec_versionno;KTN_VERSION_NO"));
    m_bookVehicle = NewQuery(QStringLiteral("qryBookVehicle"),
                             QStringLiteral("SELECT * FROM \"BookVehicle\" WHERE \"BookingNo\"= :PBKNO"),
                             QStringLiteral("BookVehicle"), QStringLiteral("BKVeh;KTN_VERSION_NO"));
    // The condition 1 = 2 matches no row, so this statement can only ever describe the columns of
    // "BookVehicle"; the rows have to be inserted by the client.
    m_newBkVehicle =
        NewQuery(QStringLiteral("qryNewBkVehicle"), QStringLiteral("SELECT * FROM \"BookVehicle\" WHERE 1 = 2"),
                 QStringLiteral("BookVehicle"), QStringLiteral("BKVeh"));
    m_newBkVehicle->SetAutoPopulateOnOpen(false);
    m_chargeLines =
        NewQuery(QStringLiteral("qryCHRGLINE"), QStringLiteral("SELECT * FROM CHRGLINE WHERE Booking_No = :BOOKNO"),
                 QStringLiteral("CHRGLINE"), QStringLiteral("Charge_Line_Rec_ID"));
    m_extensions = NewQuery(QStringLiteral("qryBKExtension"),
                            QStringLiteral("SELECT * FROM \"BookingExtensions\" WHERE \"Booking No\" = :BKNO"),
                            QStringLiteral("BookingExtensions"), QStringLiteral("ExtensionNo"));
    m_insurance = NewQuery(QStringLiteral("qryBKInsurance"),
                           QStringLiteral("SELECT * FROM \"Booking Insurance\" WHERE \"Booking No\" = :BKNO"),
                           QStringLiteral("Booking Insurance"), QStringLiteral("Booking No"));
    m_dispInsurance = NewQuery(
        QStringLiteral("qryDispBKIns"),
        QStringLiteral(
            "SELECT \"Insurance Company\", \"Policy No\" FROM \"Booking Insurance\" WHERE \"Booking No\" = :BKNO"),
        QString(), QString());
    // Created without SQL; a caller has to set the statement before this query can be opened. The
    // same holds for m_payments below.
    m_client = NewQuery(QStringLiteral("qryBKClient"), QString(), QString(), QString());
    m_clientPhoto = new TkbmMemTable(AOwner);
    m_clientPhoto->setObjectName(QStringLiteral("memClientPhoto"));
    m_payments = NewQuery(QStringLiteral("qryBKPayments"), QString(), QString(), QString());
    m_invoiceClientName =
        NewQuery(QStringLiteral("qInvoiceClientName"),
                 QStringLiteral("select \"Name\", \"Client Type\" from \"Client\" where \"Client No\" = :iClientNo"),
                 QString(), QString());
    m_bookingContacts = NewQuery(QStringLiteral("qBookingContacts"),
                                 QStringLiteral("select * from BOOKING_CONTACT where BOOKING_NO = :iBooking_no"),
                                 QStringLiteral("BOOKING_CONTACT"), QStringLiteral("BOOKING_CONTACT_ID"));
    // Another statement that matches no row: it supplies the DATA_SYNC columns for rows the client
    // adds.
    m_dataSync = NewQuery(QStringLiteral("qDataSync"), QStringLiteral("select * from data_sync d where 1 = 2"),
                          QStringLiteral("DATA_SYNC"), QStringLiteral("ID"));
    m_dataSyncVersion =
        NewQuery(QStringLiteral("qDataSyncVersionNo"),
                 QStringLiteral("select ev.version_number from entity_version ev where ev.entity_id = :entity_id"),
                 QString(), QString());
    m_updtVehicle = NewQuery(
        QStringLiteral("qryUpdtVehicle"),
        QStringLiteral("SELECT \"Vehicle\".\"Vehicle Stock Code\", \"Vehicle\".UPDATEDAT, \"Vehicle\".\"Current Site\" "
                       "FROM \"Vehicle\" WHERE (\"Vehicle\".\"Registration No\" = :REGNO)"),
        QStringLiteral("Vehicle"), QStringLiteral("Vehicle Stock Code"));
    m_touchVehicle =
        NewQuery(QStringLiteral("qryTouchVehicle"),
                 QStringLiteral("SELECT \"Vehicle\".\"Vehicle Stock Code\", \"Vehicle\".UPDATEDAT FROM \"Vehicle\" "
                                "WHERE (\"Vehicle\".\"Registration No\" = :PREGNO)"),
                 QStringLiteral("Vehicle"), QStringLiteral("Vehicle Stock Code"));
    m_bookingExists =
        NewQuery(QStringLiteral("qryBookingExists"),
                 QStringLiteral("SELECT \"Booking No\" FROM \"Booking\" WHERE \"Booking No\" = :pBookingNo;"),
                 QString(), QString());
    m_versions = NewQuery(QStringLiteral("qVersions"),
                          QStringLiteral("select rec_versionno from \"Booking\" where \"Booking No\" = :booking_no"),
                          QString(), QString());
    m_addDrvList = NamedQuery(QStringLiteral("qryAddDrvList"), QStringLiteral("qryAddDrvList"));
    m_clientIns = NamedQuery(QStringLiteral("qClientIns"), QStringLiteral("qClientIns"));
    m_cresAction = NamedQuery(QStringLiteral("qCresAction"), QStringLiteral("qCresAction"));
    m_creditCards = NamedQuery(QStringLiteral("qryCreditCards"), QStringLiteral("qryCreditCards"));
    m_clientContacts = NamedQuery(QStringLiteral("qClientContacts"), QStringLiteral("qClientContacts"));
    m_validReg = NamedQuery(QStringLiteral("qryValidReg"), QStringLiteral("qryValidReg"));
    m_accountInfo = NamedQuery(QStringLiteral("qryAccountInfo"), QStringLiteral("qryAccountInfo"));
    m_conflictingBookings = NamedQuery(QStringLiteral("qConflictingBookings"), QStringLiteral("qConflictingBookings"));
    m_futureBookings = NamedQuery(QStringLiteral("qryFutureBookings"), QStringLiteral("qryFutureBookings"));
    // The object name and the catalogue name differ here, as they do for m_invoices below; a
    // lookup by object name needs the first, the catalogue the second.
    m_templateItems = NamedQuery(QStringLiteral("qryTMPLITEMS"), QStringLiteral("OpenTariffTemplateItems"));
    m_groupRates = NamedQuery(QStringLiteral("qryGroupRates"), QStringLiteral("qryGroupRates"));
    m_invoices = NamedQuery(QStringLiteral("qInvoices"), QStringLiteral("GetInvoices"));
    m_interimBills = NamedQuery(QStringLiteral("qInterimBills"), QStringLiteral("qInterimBills"));
    m_previouslyBilled =
        NamedQuery(QStringLiteral("qBookingPreviouslyBilledAmount"), QStringLiteral("qBookingPreviouslyBilledAmount"));
    m_financials = NamedQuery(QStringLiteral("qBookingFinancials"), QStringLiteral("qBookingFinancials"));
    m_vehicleMakeModel = NamedQuery(QStringLiteral("qVehicleMakeModel"), QStringLiteral("qVehicleMakeModel"));
    m_noteCount = NamedQuery(QStringLiteral("qNoteCount"), QStringLiteral("qNoteCount"));
    m_rivalVehicle = NamedQuery(QStringLiteral("qRivalVehicle"), QStringLiteral("qRivalVehicle"));
    m_vehicleCategory = NamedQuery(QStringLiteral("qVehicleCategory"), QStringLiteral("qVehicleCategory"));
    // Taking the SQL from m_booking keeps the copy's columns the same as the booking's when that
    // statement changes. The key is shorter than the booking's: it leaves out KTN_VERSION_NO.
    m_bookingCopy = NewQuery(QStringLiteral("qBookingCopy"), m_booking->SQL(), QStringLiteral("Booking"),
                             QStringLiteral("Booking No;rec_versionno"));
    m_bookingCopy->SetAutoPopulateOnOpen(false);
    m_chargeLineCopy = NewQuery(QStringLiteral("qChrglineCopy"), m_chargeLines->SQL(), QStringLiteral("CHRGLINE"),
                                QStringLiteral("Charge_Line_Rec_ID"));
    m_chargeLineCopy->SetAutoPopulateOnOpen(false);
    DefineMemoryTables();
    AttachRowHandlers();
}

// Handlers sit on the datasets, not on their fields, so they are set once here and are not part of
// ApplyFieldRules.
void TBookingRows::AttachRowHandlers()
{
    // Runs only for rows inserted on the client. m_bookVehicle is not in the list below because it
    // gets a handler of its own that does this and more.
    const auto zeroNumbers = [](TDataSet* ADataSet) { TdmBaseDataClass::NullToZeroInts(ADataSet); };
    for (TMWClientQuery* q :
         {m_booking, m_chargeLines, m_insurance, m_extensions, m_payments, m_groupRates, m_templateItems, m_addDrvList})
        q->AfterInsert = zeroNumbers;
    // The three target fields must exist, since FieldByName raises for an unknown name;
    // AddBookingCalcFields creates them. The source columns go through FindField instead, and the
    // display functions accept its null, so a missing amount shows as zero and a missing allowance
    // as "Unlimited".
    m_booking->OnCalcFields = [](TDataSet* ADataSet) {
        ADataSet->FieldByName(QStringLiteral("TOTAL_PAYMENT_DISPLAY"))
            ->SetAsString(CurrencyDisplay(ADataSet->FindField(QStringLiteral("Total Payment"))));
        ADataSet->FieldByName(QStringLiteral("TOTAL_DEPOSIT_DISPLAY"))
            ->SetAsString(CurrencyDisplay(ADataSet->FindField(QStringLiteral("Total Deposit"))));
        ADataSet->FieldByName(QStringLiteral("MILEAGE_ALLOWANCE_DISPLAY"))
            ->SetAsString(MileageAllowanceDisplay(ADataSet->FindField(QStringLiteral("MILEAGE_ALLOWANCE"))));
    };
    // Needs the fields of AddBookVehicleCalcFields. A negative SeqNo marks a planned changeover:
    // -1 gives true, 0 and 1 give false.
    m_bookVehicle->OnCalcFields = [](TDataSet* ADataSet) {
        ADataSet->FieldByName(QStringLiteral("planned_changeover"))
            ->SetAsBoolean(ADataSet->FieldByName(QStringLiteral("SeqNo"))->AsInteger() < 0);
        // Shared by both calls. It is used only after a call returned true, so a row whose time is
        // no valid time gets no value assigned for that moment, rather than midnight of its day.
        TDateTime moment;
        if (TryRowMoment(ADataSet, QStringLiteral("PUDate"), QStringLiteral("PUTime"), moment))
            ADataSet->FieldByName(QStringLiteral("CALC_PU_DT"))->SetAsDateTime(moment);
        if (TryRowMoment(ADataSet, QStringLiteral("ReturnDate"), QStringLiteral("ReturnTime"), moment))
            ADataSet->FieldByName(QStringLiteral("CALC_RETURN_DT"))->SetAsDateTime(moment);
    };
    m_bookVehicle->AfterInsert = [](TDataSet* ADataSet) {
        TdmBaseDataClass::NullToZeroInts(ADataSet);
        ADataSet->FieldByName(QStringLiteral("Lock Allocated Reg No"))->SetAsInteger(0);
    };
}

// The statement comes from the query catalogue instead of a literal, and no table or key fields
// are set. For example, qryTMPLITEMS is prepared from "TCSBOOKING.OpenTariffTemplateItems".
TMWClientQuery* TBookingRows::NamedQuery(const QString& AName, const QString& AQueryName)
{
    TMWClientQuery* query = NewQuery(AName, QString(), QString(), QString());
    QuorvelDataLayer()->PrepareQuery(query, QStringLiteral("TCSBOOKING.") + AQueryName, QString());
    return query;
}

// With ABinaryFormat the shared binary stream format is set for all of the table's data; without
// it the table keeps its default format. The table belongs to the owner component, so callers must
// not delete it.
TkbmMemTable* TBookingRows::NewMemTable(const QString& AName, bool ABinaryFormat)
{
    auto* table = new TkbmMemTable(m_owner);
    table->setObjectName(AName);
    if (ABinaryFormat)
        table->SetAllDataFormat(TQuorvelDataLayer::BinaryStreamFormat());
    return table;
}

// Only field definitions are added here; no table is opened, so a user of one has to open it or
// load a stream into it first.
void TBookingRows::DefineMemoryTables()
{
    // One column of a layout. Size is the length of a string column and 0 for the types that have
    // no length; Required marks a column that may not stay null.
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
    define(m_quoteHeader, {{"booking_quote_id", ftInteger, 0, false},
                           {"Excess Payment No CDW", ftCurrency, 0, false},
                           {"Excess Payment With CDW", ftCurrency, 0, false},
                           {"Gross Total", ftCurrency, 0, false},
                           {"Less %", ftFloat, 0, false},
                           {"Less Amount", ftCurrency, 0, false},
                           {"Rental Total", ftCurrency, 0, false},
                           {"Rental_VAT", ftCurrency, 0, false},
                           {"Required Rate", ftString, 255, false},
                           {"TARIFF_RATE_NAME", ftString, 255, false},
                           {"Sub Rental Total", ftCurrency, 0, false},
                           {"Sub Total", ftCurrency, 0, false},
                           {"Tariff No Used", ftString, 255, false},
                           {"Vat Amount", ftCurrency, 0, false},
                           {"vehicle_group_id", ftString, 255, false},
                           {"tariff_period_id", ftString, 255, false},
                           {"tariff_period_unit_count", ftInteger, 0, false},
                           {"MILEAGE_ALLOWANCE", ftInteger, 0, false},
                           {"VAT_PERIOD_ID", ftString, 255, false}});
    m_quoteLines = NewMemTable(QStringLiteral("mtChargeLine"), true);
    define(m_quoteLines, {{"booking_quote_id", ftInteger, 0, false},
                          {"Charge_Line_Rec_ID", ftString, 255, false},
                          {"Item_Ref", ftString, 255, false},
                          {"ITEM_DESCRIPTION", ftString, 255, true},
                          {"No_Units", ftInteger, 0, false},
                          {"Rate1", ftString, 255, false},
                          {"TariffRate1", ftString, 255, true},
                          {"VAT_Rating", ftCurrency, 0, false},
                          {"No_Items", ftInteger, 0, false},
                          {"Net", ftCurrency, 0, true},
                          {"VAT", ftCurrency, 0, true},
                          {"Period_ID", ftString, 255, false},
                          {"RATE_CALC_DESCRIPTION", ftString, 255, false},
                          {"MAX_ITEMS", ftInteger, 0, false},
                          {"WEB_OPTIONAL", ftBoolean, 0, false},
                          {"CALCULATED_AMOUNT", ftCurrency, 0, false},
                          {"RateIsAltered", ftInteger, 0, true}});
    // No layout is defined, because the fields come with the lines that are copied into it.
    m_tmp = NewMemTable(QStringLiteral("MTTmp"), false);
    m_errorBookings = NewMemTable(QStringLiteral("mtErrorBks"), true);
    define(m_errorBookings, {{"BookingNo", ftString, 10, false}, {"ErrorMsg", ftString, 255, false}});
    // AdditionalDriverCount is a text of up to 20 characters, while VehicleCount is a number, so
    // the two cannot be read or filled alike.
    m_summaryDetails = NewMemTable(QStringLiteral("mtSummaryDetails"), false);
    define(m_summaryDetails, {{"RegNo", ftString, 20, false},
                              {"PrimaryDriver", ftString, 40, false},
                              {"Make", ftString, 30, false},
                              {"Model", ftString, 30, false},
                              {"AdditionalDriverCount", ftString, 20, false},
                              {"InsuranceType", ftString, 30, false},
                              {"DelColRequired", ftString, 40, false},
                              {"COIExcess", ftCurrency, 0, false},
                              {"COIExpiry", ftDateTime, 0, false},
                              {"VehicleCount", ftSmallint, 0, false},
                              {"VISQuoted", ftBoolean, 0, false},
                              {"TRACKER_FITTED", ftBoolean, 0, false},
                              {"TRACKER_ODOMETER_READING", ftInteger, 0, false},
                              {"DISTANCE_TO_DATE", ftInteger, 0, false},
                              {"ESTIMATED_TOTAL_DISTANCE", ftInteger, 0, false}});
}

// Common factory of all queries here. It sets name, SQL, table and keys but does not open the
// query; an empty SQL is allowed and is filled in later, as NamedQuery does.
TMWClientQuery* TBookingRows::NewQuery(const QString& AName, const QString& ASql, const QString& ATable,
                                       const QString& AKeys)
{
    TMWClientQuery* query = QuorvelDataLayer()->CreateQuery(m_owner, QString());
    query->setObjectName(AName);
    query->SetSQL(ASql);
    query->SetTableName(ATable);
    query->SetKeyFields(AKeys);
    return query;
}

// The names must match those that the OnCalcFields handler of m_booking writes; a field renamed in
// one place only makes that handler raise. The texts are limited to 30 characters.
void TBookingRows::AddBookingCalcFields(TDataSet* ADataSet)
{
    for (const char* f : {"TOTAL_PAYMENT_DISPLAY", "TOTAL_DEPOSIT_DISPLAY", "MILEAGE_ALLOWANCE_DISPLAY"})
        AddCalculatedField(ADataSet, QString::fromLatin1(f), ftString, 30);
}

// The counterpart of the OnCalcFields handler of m_bookVehicle, with the same need for matching
// names.
void TBookingRows::AddBookVehicleCalcFields(TDataSet* ADataSet)
{
    AddCalculatedField(ADataSet, QStringLiteral("planned_changeover"), ftBoolean);
    AddCalculatedField(ADataSet, QStringLiteral("CALC_PU_DT"), ftDateTime);
    AddCalculatedField(ADataSet, QStringLiteral("CALC_RETURN_DT"), ftDateTime);
}

// The type is tested before the content because toByteArray would also turn a string into bytes.
// When the element is rejected the dataset is not touched at all, so one that was open keeps its
// earlier rows.
void TBookingRows::LoadElement(TMWClientQuery* ADataSet, const QVariant& AElement)
{
    if (AElement.metaType().id() != QMetaType::QByteArray || AElement.toByteArray().isEmpty())
        return;
    QuorvelDataLayer()->LoadDatasetFromVariant(ADataSet, AElement);
}

void TBookingRows::LoadWithCalcFields(TMWClientQuery* ADataSet, const QVariant& AElement,
                                      const std::function<void(TMWClientQuery*)>& AAddFields)
{
    // Same test as in LoadElement. It returns before any field is made, so a rejected first
    // element leaves the building step to the next load.
    if (AElement.metaType().id() != QMetaType::QByteArray || AElement.toByteArray().isEmpty())
        return;
    // First load only. The stream is loaded once just for its field definitions, then the dataset
    // is closed, because fields can be created and added only while it is closed.
    if (!HasCalcField(ADataSet)) {
        // The stream gives the definitions; they become kept fields beside the calculated ones.
        QuorvelDataLayer()->LoadDatasetFromVariant(ADataSet, AElement);
        ADataSet->Close();
        ADataSet->CreateFields();
        AAddFields(ADataSet);
    }
    // The load that counts: on a first call it is the second pass over the same stream, now with
    // the calculated fields in place; on later calls it is the only one.
    QuorvelDataLayer()->LoadDatasetFromVariant(ADataSet, AElement);
}

// Each half is skipped while its dataset is closed, so this can be called after either load.
// Running it again is harmless, as it sets the same rules and replaces the same handlers.
void TBookingRows::ApplyFieldRules()
{
    if (IsOpen(m_booking)) {
        // The flag is only ever set, never cleared, just as the exclusions made below are not
        // undone here. A closed or empty booking reads as 0 and leaves it as it was.
        if (BookingInt(QStringLiteral("TARIFF_SYSTEM")) == 2)
            m_portalOwnsTotals = true;
        QStringList excluded{QStringLiteral("Status"), QStringLiteral("status_concat"),
                             QStringLiteral("TARIFF_RATE_NAME")};
        if (m_portalOwnsTotals)
            for (const char* f : PortalFields)
                excluded.append(QString::fromLatin1(f));
        // FindField is used because a reply need not hold all of these columns.
        for (const QString& f : excluded)
            TQuorvelDataLayer::ExcludeFieldFromUpdates(m_booking->FindField(f));
        // Excluding Status keeps it out of a save; read-only also stops code and bound controls
        // from changing it on the client.
        if (TField* status = m_booking->FindField(QStringLiteral("Status")))
            status->SetReadOnly(true);
    }
    if (IsOpen(m_bookVehicle)) {
        // Delivery / Collection follow their comments and address lines: -1 while any is filled.
        for (const char* kind : {"Delivery", "Collection"}) {
            // The flag's own name starts the comments column, its upper-case form the address
            // columns: "Delivery" gives "Delivery Comments" and "DELIVERY_ADDRESS_TOWN".
            const QString flag = QString::fromLatin1(kind);
            const QString upper = flag.toUpper();
            const QStringList sources{
                flag + QStringLiteral(" Comments"),        upper + QStringLiteral("_ADDRESS_LINE_1"),
                upper + QStringLiteral("_ADDRESS_LINE_2"), upper + QStringLiteral("_ADDRESS_TOWN"),
                upper + QStringLiteral("_ADDRESS_COUNTY"), upper + QStringLiteral("_ADDRESS_POSTCODE")};
            // Each source that exists gets the same handler. It copies flag and sources, as it
            // runs long after this loop has ended, and holds this, so the TBookingRows must live
            // as long as these fields can change.
            for (const QString& source : sources)
                if (TField* f = m_bookVehicle->FindField(source))
                    f->OnChange = [this, flag, sources](TField*) {
                        // All six sources are looked at, not just the one that changed: clearing
                        // the comments while the town is still filled keeps -1, and clearing the
                        // town too gives 0. Text made of spaces counts as empty.
                        bool any = false;
                        for (const QString& name : sources)
                            if (TField* g = m_bookVehicle->FindField(name); g && !g->AsString().trimmed().isEmpty())
                                any = true;
                        if (TField* target = m_bookVehicle->FindField(flag))
                            target->SetAsInteger(any ? -1 : 0);
                    };
        }
        // Unlike the list for the booking row, this one does not depend on the tariff system.
        for (const char* f : {"Status", "BEST_FIT_REG_NO", "PR_INSPECTION_ID", "CI_INSPECTION_ID"})
            TQuorvelDataLayer::ExcludeFieldFromUpdates(m_bookVehicle->FindField(QString::fromLatin1(f)));
        if (TField* status = m_bookVehicle->FindField(QStringLiteral("Status")))
            status->SetReadOnly(true);
    }
}

// For commands that cannot work without a booking; the readers below return a plain default
// instead of raising.
void TBookingRows::CheckBookingOpen() const
{
    if (!IsOpen(m_booking))
        throw EAssertionFailed(QStringLiteral("qryBooking is not active"));
}

void TBookingRows::CheckBookVehicleOpen() const
{
    if (!IsOpen(m_bookVehicle))
        throw EAssertionFailed(QStringLiteral("qryBookVehicle is not active"));
}

QString TBookingRows::BookingText(const QString& AField) const
{
    return FieldText(m_booking, AField);
}

// A result of 0 can therefore mean a stored 0 as well as no booking or no such field; call
// CheckBookingOpen first where the difference matters.
int TBookingRows::BookingInt(const QString& AField) const
{
    if (!IsOpen(m_booking) || m_booking->IsEmpty())
        return 0;
    TField* f = m_booking->FindField(AField);
    return f ? f->AsInteger() : 0;
}

// A closed booking reads as a flag that is not set.
bool TBookingRows::BookingFlag(const QString& AField) const
{
    return IsOpen(m_booking) && FieldFlagSet(m_booking, AField);
}

// The date column counts by its whole day only, so a time stored in it is dropped: 45000.75 with
// "06:00" gives 45000.25. With an unparsable time and ADefault 0.5 the result is 45000.5. A null
// date counts as day 0, which leaves the time alone.
TDateTime TBookingRows::Moment(TDataSet* ADataSet, const QString& ADateField, const QString& ATimeField,
                               double ADefault)
{
    TField* date = ADataSet->FieldByName(ADateField);
    const double day = date->IsNull() ? 0.0 : std::floor(date->AsDateTime().Value());
    return TDateTime(day + TimeOf(ADataSet->FieldByName(ATimeField)->AsString(), ADefault));
}

// The stricter sibling of Moment: there is no default, and only the time text decides success, as
// the date is not checked. On false AMoment keeps its former value, so callers must test the
// result before they use it.
bool TBookingRows::TryRowMoment(TDataSet* ADataSet, const QString& ADateField, const QString& ATimeField,
                                TDateTime& AMoment)
{
    TDateTime time;
    if (!TryStrToTime(ADataSet->FieldByName(ATimeField)->AsString().trimmed(), time))
        return false;
    const double day = std::floor(ADataSet->FieldByName(ADateField)->AsDateTime().Value());
    // Taking off the whole part of the parsed time keeps just its fraction of a day, so no extra
    // day can slip into the sum.
    AMoment = TDateTime(day + time.Value() - std::floor(time.Value()));
    return true;
}

// A missing field counts as unlimited too. An allowance of 0 is a real limit and shows as "0".
QString TBookingRows::MileageAllowanceDisplay(TField* AAllowance)
{
    if (!AAllowance || AAllowance->IsNull() || AAllowance->AsInteger() == -1)
        return QStringLiteral("Unlimited");
    return QString::number(AAllowance->AsInteger());
}

// A missing field shows as a zero amount.
QString TBookingRows::CurrencyDisplay(TField* AAmount)
{
    return CurrToStrF(AAmount ? AAmount->AsCurrency() : Currency(), ffCurrency, 2);
}

// Sorting downwards puts the highest SeqNo on top and planned changeovers, which are negative, at
// the end: of 2, 1 and -1 the row with 2 becomes current. The sort stays in force for whoever
// walks the rows afterwards.
void TBookingRows::GotoFirstBookVehicle()
{
    CheckBookVehicleOpen();
    m_bookVehicle->SortOn(QStringLiteral("SeqNo"), ixDescending);
    m_bookVehicle->First();
}

// Same order as GotoFirstBookVehicle, other end: of 2, 1 and -1 the row with -1 becomes current,
// so a planned changeover counts as the last vehicle.
void TBookingRows::GotoLastBookVehicle()
{
    CheckBookVehicleOpen();
    m_bookVehicle->SortOn(QStringLiteral("SeqNo"), ixDescending);
    m_bookVehicle->Last();
}

// Any state but browsing counts, even a row that was put into edit and not altered. Vehicle rows,
// extensions, insurance and contacts are not looked at; UnsavedChanges covers those and is
// stricter about edits.
bool TBookingRows::HasChanges() const
{
    return (IsOpen(m_booking) && (m_booking->HasChanges() || m_booking->State() != dsBrowse))
           || (IsOpen(m_chargeLines) && (m_chargeLines->HasChanges() || m_chargeLines->State() != dsBrowse));
}

QStringList TBookingRows::UnsavedChanges()
{
    // Dates are written with 17 significant digits, enough to tell any two doubles apart, and
    // amounts with four decimals, so a small change still alters the text. "<null>" keeps a null
    // value apart from an empty string.
    const auto text = [](const QVariant& AValue) {
        if (AValue.metaType() == QMetaType::fromType<TDateTime>())
            return QString::number(AValue.value<TDateTime>().Value(), 'g', 17);
        if (AValue.metaType() == QMetaType::fromType<Currency>())
            return QString::number(AValue.value<Currency>().ToDouble(), 'f', 4);
        return AValue.isNull() ? QStringLiteral("<null>") : AValue.toString();
    };
    QStringList changes;
    for (TMWClientQuery* q :
         {m_booking, m_bookVehicle, m_newBkVehicle, m_chargeLines, m_extensions, m_insurance, m_bookingContacts}) {
        if (!IsOpen(q))
            continue;
        // What a control still holds counts; a row a control only put into edit does not.
        q->UpdateRecord();
        // Changes already posted to the dataset but not sent. Each becomes one text of dataset
        // name, status number and values joined by "|"; the name keeps equal rows of two datasets
        // apart.
        for (const TkbmChange& change : q->GetChanges()) {
            QStringList row{q->Name(), QString::number(int(change.Status))};
            for (const QVariant& v : change.Values)
                row << text(v);
            changes << row.join(u'|');
        }
        // The row still being edited. An inserted row counts even when nothing was typed, an
        // edited one only once it is modified; "editing" stands where a posted change has its
        // status number.
        if (q->State() == dsInsert || (q->State() == dsEdit && q->Modified())) {
            QStringList row{q->Name(), QStringLiteral("editing")};
            for (int f = 0; f < q->FieldCount(); ++f)
                row << text(q->Fields()[f]->AsVariant());
            changes << row.join(u'|');
        }
    }
    return changes;
}

// Surrounding spaces are ignored. "18:00" gives 0.75. ADefault is returned as it is, without being
// cut to a fraction.
double TBookingRows::TimeOf(const QString& AText, double ADefault)
{
    TDateTime t;
    return TryStrToTime(AText.trimmed(), t) ? t.Value() - std::floor(t.Value()) : ADefault;
}

// The booking comes first, and the rules follow each load, so the tariff system is known before
// the vehicle rows arrive. The second call reaches the fields of the freshly loaded vehicle rows.
void TBookingRows::LoadBooking(const QVariant& ABooking, const QVariant& ABookVehicles)
{
    LoadWithCalcFields(m_booking, ABooking, [](TMWClientQuery* ADataSet) { AddBookingCalcFields(ADataSet); });
    ApplyFieldRules();
    LoadWithCalcFields(m_bookVehicle, ABookVehicles,
                       [](TMWClientQuery* ADataSet) { AddBookVehicleCalcFields(ADataSet); });
    ApplyFieldRules();
    // The vehicle element may have been rejected, and GotoFirstBookVehicle raises on closed rows.
    if (IsOpen(m_bookVehicle))
        GotoFirstBookVehicle();
}

// Reads from the server instead of a reply. The query is closed first so that the new booking
// number takes effect on opening. No calculated fields are added here; the dataset has only those
// added to it before.
void TBookingRows::RefreshBookVehicles(const QString& ABookingNo)
{
    m_bookVehicle->Close();
    m_bookVehicle->ParamByName(QStringLiteral("PBKNO")).Value = ABookingNo;
    // Makes the open fetch the rows itself.
    m_bookVehicle->SetAutoPopulateOnOpen(true);
    m_bookVehicle->Open();
    // Reopening may have brought new field objects, so exclusions and change handlers are set
    // again.
    ApplyFieldRules();
    // Date and time break ties between rows with the same SeqNo, latest first;
    // GotoFirstBookVehicle sorts on SeqNo alone and so replaces this order.
    m_bookVehicle->SortOn(QStringLiteral("SeqNo;PUDate;PUTime"), ixDescending);
    m_bookVehicle->First();
}
