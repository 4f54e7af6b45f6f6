/*
 * Loads a booking's data into memory tables and prints the rental agreement and the other booking
 * documents from them. Each document takes one of two routes: a layout ending in ".fr3" is queued
 * through the bulk report printer by key, while for others the data is loaded here and goes with
 * the layout to Output; the check sheet goes to the server reports instead. Calculated fields are
 * filled by handlers that read other tables and the shared CDWNet, CDWTaken and balance members,
 * so the order in which tables are loaded matters. PrintBookingDocuments asks the user which
 * documents to print and calls the print methods in a fixed order.
 */
#include "Source/documents/UdmReportRA.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uRaveSystem.h"
#include "Common/qmUtils.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uReportConfigGroup.h"
#include "Source/billing/UdmPayments.h"
#include "Source/billing/uCreditCards.h"
#include "Source/booking-screens/IServerReports.h"
#include "Source/booking/IBookingScreens.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/records/INoteNeighbours.h"
#include "Source/reports/uBulkReportPrinter.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "contracts/RentalAgreementContract.h"
#include "memtable/Field.h"
#include "memtable/FieldAccess.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwPooledSimpleClient.h"
#include "report/ReportInputs.h"
#include "report/ReportLayout.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/NumberFormat.h"

#include <QDir>
#include <cmath>
#include <QFileInfo>

namespace {

namespace RA = RentalAgreementContract;

// Describes one calculated field for the table builder in the constructor. A Size of 0 means the
// type takes no size and none is set.
struct TCalcField
{
    const char* Name;
    TFieldType Type;
    int Size;
};

QString Text(const TDataSet* ADataSet, const char* AField)
{
    return FieldText(ADataSet, QString::fromLatin1(AField));
}

void Set(TDataSet* ADataSet, const char* AField, const QVariant& AValue)
{
    ADataSet->FieldByName(QString::fromLatin1(AField))->SetValue(AValue);
}

QString YesNo(bool AYes)
{
    return AYes ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Only an exact "Y" counts; a null, "y" or a padded value reads as no.
bool IsYes(const TDataSet* ADataSet, const char* AField)
{
    return Text(ADataSet, AField) == QLatin1String("Y");
}

// A date in the short date format; empty when null.
QString ShortDate(const TDataSet* ADataSet, const char* AField)
{
    const TField* f = CurrentField(ADataSet, QString::fromLatin1(AField));
    // The whole part of a TDateTime is the day and the fraction the time, so floor turns 45000.75
    // into 45000 and drops the time.
    return f && !f->IsNull() ? DateToStr(TDateTime(std::floor(f->AsDateTime().Value()))) : QString();
}

// Trimmed and compared in upper case, so "Checked In " counts as returned.
bool IsReturnedStatus(const QString& AStatus)
{
    const QString status = AStatus.trimmed().toUpper();
    return status == QLatin1String("RETURNED") || status == QLatin1String("CHECKED IN");
}

int IntOf(const TDataSet* ADataSet, const char* AField)
{
    return FieldInt(ADataSet, QString::fromLatin1(AField));
}

// Private clients: the parts joined by single spaces, empty ones left out; others their name.
QString DisplayName(const TDataSet* ADataSet)
{
    if (Text(ADataSet, "Client Type").trimmed() != QLatin1String("P"))
        return Text(ADataSet, "Name");
    QStringList parts;
    // The order here is the printed order: title, then Name2, then Name. Title "Mr", an empty
    // Name2 and Name "Smith" give "Mr Smith" with one space.
    for (const char* f : {"Title", "Name2", "Name"})
        if (!Text(ADataSet, f).trimmed().isEmpty())
            parts << Text(ADataSet, f).trimmed();
    return parts.join(u' ');
}

QString Money(Currency AValue)
{
    return CurrToStrF(AValue, ffCurrency, 2);
}

} // namespace

// An explicit client wins over the booking's own. With neither, the client stays null, which
// raises as soon as a service is called.
TdmReportRA::TdmReportRA(TComponent* AOwner, TCSBOOKING* ABooking, TMWPooledSimpleClient* AClient)
    : TdmReportBase(AOwner, AClient ? AClient : (ABooking ? ABooking->kbmmwPlClient() : nullptr)), m_booking(ABooking)
{
    setObjectName(QStringLiteral("dmReportRA"));
    // Builds a memory table owned by this module, with its calculated fields already in place and
    // its handler attached. The object name matters as well: AgreementInputs finds two of the
    // tables by it.
    const auto table = [this](const char* AName, std::initializer_list<TCalcField> ACalcs,
                              void (TdmReportRA::*AHandler)(TDataSet*) = nullptr) {
        auto* t = new TkbmMemTable(this);
        t->setObjectName(QString::fromLatin1(AName));
        for (const TCalcField& c : ACalcs) {
            TField* f = TField::CreateField(c.Type);
            f->SetFieldName(QString::fromLatin1(c.Name));
            if (c.Size > 0)
                f->SetSize(c.Size);
            // The calculated kind is what LoadStream later uses to tell these fields from the
            // columns that arrive with the data.
            f->SetFieldKind(fkCalculated);
            f->SetDataSet(t);
        }
        // Calculated when a record is fetched, not again on edits.
        t->SetAutoCalcFields(false);
        // Tables without calculated fields pass no handler and leave OnCalcFields unset.
        if (AHandler)
            t->OnCalcFields = [this, AHandler](TDataSet* ADataSet) { (this->*AHandler)(ADataSet); };
        return t;
    };
    // CI_DATE and CI_TIME are filled for a returned booking, DUE_DATE and DUE_TIME for one still
    // out, so a layout can place both pairs and get one of them.
    qryBooking = table("qryBooking",
                       {{"LESSOR_INSURANCE", ftString, 32},
                        {"COI", ftString, 32},
                        {"PROPOSALS_DECLINED", ftString, 32},
                        {"PHYSICAL_DEFECT", ftString, 32},
                        {"CONVICTIONS", ftString, 32},
                        {"ACCIDENTS", ftString, 32},
                        {"CI_DATE", ftString, 32},
                        {"CI_TIME", ftString, 32},
                        {"DUE_DATE", ftString, 32},
                        {"DUE_TIME", ftString, 32},
                        {"BALANCE_OUTSTANDING", ftString, 64},
                        {"PriceExclVat", ftCurrency, 0},
                        {"CDWNet", ftCurrency, 0}},
                       &TdmReportRA::qryBookingCalcFields);
    qryChargeLine = table("qryChargeLine", {{"RATE", ftString, 10}}, &TdmReportRA::qryChargeLineCalcFields);
    // The address fields are numbered 1 to 5 under each prefix, because qryClientCalcFields builds
    // the names from prefix and number. Renaming or dropping one breaks that lookup.
    std::initializer_list<TCalcField> clientCalcs = {
        {"HIRER_ACCOUNT", ftString, 64},      {"HIRERS_NAME", ftString, 64},         {"HIRERS_NAME_HC", ftString, 64},
        {"CD_ACCOUNT_NAME", ftString, 64},    {"CD_STD_ACCOUNT_NAME", ftString, 64}, {"DATE_OF_BIRTH", ftString, 10},
        {"TEST_DATE", ftString, 10},          {"EXPIRY_DATE_X", ftString, 10},       {"CATEGORY", ftString, 10},
        {"ISSUED_BY_X", ftString, 10},        {"ISSUE_NUMBER", ftString, 5},         {"LICENCE_NUMBER", ftString, 30},
        {"DRIVERS_OCCUPATION", ftString, 30}, {"PA_ADDRESS1", ftString, 32},         {"PA_ADDRESS2", ftString, 32},
        {"PA_ADDRESS3", ftString, 32},        {"PA_ADDRESS4", ftString, 32},         {"PA_ADDRESS5", ftString, 32},
        {"PA_STD_ADDRESS1", ftString, 32},    {"PA_STD_ADDRESS2", ftString, 32},     {"PA_STD_ADDRESS3", ftString, 32},
        {"PA_STD_ADDRESS4", ftString, 32},    {"PA_STD_ADDRESS5", ftString, 32},     {"CD_ADDRESS1", ftString, 32},
        {"CD_ADDRESS2", ftString, 32},        {"CD_ADDRESS3", ftString, 32},         {"CD_ADDRESS4", ftString, 32},
        {"CD_ADDRESS5", ftString, 32},        {"CD_STD_ADDRESS1", ftString, 32},     {"CD_STD_ADDRESS2", ftString, 32},
        {"CD_STD_ADDRESS3", ftString, 32},    {"CD_STD_ADDRESS4", ftString, 32},     {"CD_STD_ADDRESS5", ftString, 32},
        {"CA_ADDRESS1", ftString, 32},        {"CA_ADDRESS2", ftString, 32},         {"CA_ADDRESS3", ftString, 32},
        {"CA_ADDRESS4", ftString, 32},        {"CA_ADDRESS5", ftString, 32},         {"CD_TELEPHONE", ftString, 32},
        {"CD_STD_TELEPHONE", ftString, 32},   {"CA_TELEPHONE1", ftString, 32},       {"CA_TELEPHONE2", ftString, 32}};
    qryClient = table("qryClient", clientCalcs, &TdmReportRA::qryClientCalcFields);
    // An empty list means every column comes from the first stream that LoadStream reads into the
    // table.
    qryAdditionalDriver = table("qryAdditionalDriver", {});
    qryFirstDriver = table("qryFirstDriver", {});
    qryPayment = table("qryPayment", {});
    qryBookVehicle = table("qryBookVehicle", {});
    qryConviction = table("qryConviction", {});
    qryAccident = table("qryAccident", {});
    qrySite = table("qrySite", {});
    qrySetup = table("qrySetup", {});
    qryExtHistory = table("qryExtHistory", {});
    qryHO_Details = table("qryHO_Details", {});
    qryFirstCreditCard = table("qryFirstCreditCard", {{"EncryptedCreditCard", ftString, 50}},
                               &TdmReportRA::qryFirstCreditCardCalcFields);
    qryFirstBookVehicle = table("qryFirstBookVehicle",
                                {{"SPARE", ftString, 1},
                                 {"TOOLS", ftString, 1},
                                 {"RADIO", ftString, 1},
                                 {"OTHER", ftString, 1},
                                 {"MILES_DRIVEN", ftString, 10},
                                 {"MILES_OUT", ftString, 10},
                                 {"MILES_IN", ftString, 10},
                                 {"CI_DATE", ftString, 10},
                                 {"CI_TIME", ftString, 10}},
                                &TdmReportRA::qryFirstBookVehicleCalcFields);
    qryTariff = table("qryTariff", {{"InsFrom", ftFloat, 0}, {"InsTo", ftFloat, 0}}, &TdmReportRA::qryTariffCalcFields);

    qryAdditionalDriverForm = table("qryAdditionalDriverForm",
                                    {{"PROPOSALS_DECLINEDX", ftString, 3},
                                     {"PHYSICAL_DEFECT", ftString, 3},
                                     {"CONVICTIONS", ftString, 3},
                                     {"ACCIDENTS", ftString, 3}},
                                    &TdmReportRA::qryAdditionalDriverFormCalcFields);
    qryConvictions = table("qryConvictions", {});
    qryAccidents = table("qryAccidents", {});
    qGreenCard = table("qGreenCard", {});
    memQuoteCharges = table("memQuoteCharges", {});
    // These columns are defined up front because PrintQuote appends the rows itself and no stream
    // supplies them. AppendRecord passes values by position, so Description has to stay before
    // Net.
    memQuoteCharges->FieldDefs().Add(QStringLiteral("Description"), ftString, 100);
    memQuoteCharges->FieldDefs().Add(QStringLiteral("Net"), ftCurrency);
    qryChangeovers = table("qryChangeovers",
                           {{"OTHER", ftString, 3},
                            {"RADIO", ftString, 3},
                            {"TOOLS", ftString, 3},
                            {"SPARE", ftString, 3},
                            {"MILES_DRIVEN", ftString, 10}},
                           &TdmReportRA::qryChangeoversCalcFields);
    qryExtensions = table("qryExtensions", {});
    qryBookingDetails = table("qryBookingDetails", {{"DISPLAY_NAME", ftString, 64}, {"NEWEST_REG", ftString, 32}},
                              &TdmReportRA::qryBookingDetailsCalcFields);
    qryQuoteDetails = table("qryQuoteDetails",
                            {{"DISPLAY_NAME", ftString, 75},
                             {"START_LOCATION", ftString, 30},
                             {"RETURN_LOCATION", ftString, 30},
                             {"DAYS_HIRE", ftInteger, 0},
                             {"DAILY_RATE", ftCurrency, 0},
                             {"PHONE_NUMBER", ftString, 25},
                             {"PHONE_TEXT", ftString, 100},
                             {"Description", ftString, 100}},
                            &TdmReportRA::qryQuoteDetailsCalcFields);
    // Data connections that layouts may name but nothing fills: they see no rows.
    for (const auto& [name, columns] :
         {std::pair<const char*, QStringList>{
              "qryAllPayments",
              {"Method of Payment", "Type", "Paid On", "Payment", "Card No", "Status", "CREDIT_CARD_ID"}},
          std::pair<const char*, QStringList>{"qryCCIns", {"ConfirmNo", "ReturnNo", "BKVehID"}}}) {
        // The table is not kept in a member; AgreementInputs looks it up by this name.
        TkbmMemTable* empty = table(name, {});
        for (const QString& column : columns)
            empty->FieldDefs().Add(column, ftString, 50);
        empty->Open();
    }
    qryQuoteCharges = table("qryQuoteCharges", {});
    qryVehicle = table("qryVehicle", {});
    qrySource = table("qrySource", {});

    // The client is set here from the constructor's choice and set again by OpenQuery before each
    // run.
    const auto query = [this](const char* AName, const char* ASql) {
        auto* q = new TMWClientQuery(this);
        q->setObjectName(QString::fromLatin1(AName));
        q->SetClient(kbmmwPlClient());
        q->SetSQL(QString::fromLatin1(ASql));
        return q;
    };
    // Descending order puts the latest vehicle on the first row, which is what PrintCheckSheet
    // reads before it offers a choice.
    qChangeOvers = query("qChangeOvers",
                         "SELECT \"RegistrationNo\", \"PUDate\", \"ReturnDate\", \"SeqNo\", \"BKVeh\", CURRENT_REG_NO "
                         "FROM \"BookVehicle\" WHERE \"BookingNo\" = :pBookingNo ORDER BY \"SeqNo\" DESC");
    // An aggregate without grouping returns one row, so the caller can read the first field
    // directly.
    qryChangeovers_last = query("qryChangeovers_last",
                                "SELECT MAX(\"SeqNo\") AS lastSeqNo FROM \"BookVehicle\" "
                                "WHERE \"BookingNo\" = :pBookingNo");
    // Inner joins: a booking without a client, or without a vehicle at this sequence, returns no
    // row, and CheckRentalAgreementData then compares nothing.
    qCheckRAData = query("qCheckRAData",
                         "SELECT b.\"Booking No\", c.\"Name\", bv.\"RegistrationNo\", b.\"Rental No\" "
                         "FROM \"Booking\" b JOIN \"Client\" c ON c.\"Client No\" = b.\"Client No\" "
                         "JOIN \"BookVehicle\" bv ON bv.\"BookingNo\" = b.\"Booking No\" "
                         "WHERE bv.\"SeqNo\" = :iSeqNo AND b.\"Booking No\" = :iBookingNo");
}

TdmReportRA::~TdmReportRA() = default;

// --- loading

void TdmReportRA::LoadStream(TkbmMemTable* ATable, const QVariant& AStream)
{
    // Loads a streamed dataset into a table that may already own calculated fields. On the first
    // load a probe shows which columns arrive and matching fields are made; later loads find those
    // fields and reuse them.
    ATable->Close();
    bool hasDataFields = false;
    for (int i = 0; i < ATable->FieldCount(); ++i)
        hasDataFields = hasDataFields || !ATable->Fields()[i]->Calculated();
    // The stream's columns become fields kept beside the calculated ones.
    if (!hasDataFields && ATable->FieldDefs().Count() == 0) {
        // Loaded just to learn the column names, types and sizes; the rows go into the real table
        // at the end.
        TkbmMemTable probe;
        probe.LoadFromVariant(AStream);
        int at = 0;
        for (int i = 0; i < probe.FieldCount(); ++i) {
            const TField* source = probe.Fields()[i];
            // A column that shares its name with a calculated field is passed over, so the
            // calculated one stands.
            if (ATable->FindField(source->FieldName()))
                continue;
            TField* f = TField::CreateField(source->DataType());
            f->SetFieldName(source->FieldName());
            if (source->Size() > 0)
                f->SetSize(source->Size());
            f->SetDataSet(ATable);
            // Puts the data fields in front of the calculated ones in stream order: with
            // calculated X, columns A and B give A, X and then A, B, X. The field must belong to
            // the table before its index can be set.
            f->SetIndex(at++);
        }
    }
    ATable->LoadFromVariant(AStream);
}

// Sends a request and returns the reply as a list. A reply that is not a list becomes an empty
// one, so callers test the status or the completeness before they use any entry.
QVariantList TdmReportRA::CallService(const TServiceFunction& AFunction, const QVariantList& AArgs)
{
    if (!kbmmwPlClient())
        throw EAssertionFailed(QStringLiteral("Simple Client is nil"));
    return kbmmwPlClient()->Request(AFunction.Service(), AFunction.Version(), AFunction.Function(), AArgs).toList();
}

// Closed before the parameters are bound, so the query runs afresh with the new values. The client
// is set each time, which also serves the temporary query that OpenInto creates.
void TdmReportRA::OpenQuery(TMWClientQuery* AQuery, const QVariantMap& AParams)
{
    AQuery->Close();
    AQuery->SetClient(kbmmwPlClient());
    for (auto it = AParams.begin(); it != AParams.end(); ++it)
        AQuery->ParamByName(it.key()).Value = it.value();
    AQuery->Open();
}

// Copies the result of a one-off query into a memory table. The rows outlive the query, and the
// table's calculated fields are worked out over them.
void TdmReportRA::OpenInto(TkbmMemTable* ATable, const QString& ASql, const QVariantMap& AParams)
{
    TMWClientQuery q;
    q.SetSQL(ASql);
    OpenQuery(&q, AParams);
    LoadStream(ATable, q.SaveToVariant());
}

// Fills every agreement table from a single service reply, works out the CDW state, checks the
// result against the database and then shapes the rows for the printed page. The steps depend on
// each other: tables whose calculated fields read another table or member are loaded after it.
void TdmReportRA::LoadRentalAgreementData(const QString& ABookingNo, bool ADiscountLine, int AVehicleSequence)
{
    using Reply = RA::GetRAData::Reply;
    // The order is part of the service contract: target i takes reply entry i + 1, so qryBooking
    // takes entry 1 and qryFirstDriver entry 5. A table inserted in the middle would shift all
    // that follow.
    TkbmMemTable* const targets[] = {
        qryBooking, qryChargeLine,  qryClient,     qryAdditionalDriver, qryFirstDriver,
        qryPayment, qryBookVehicle, qryConviction, qryAccident,         qrySite,
        qrySetup,   qryExtHistory,  qryHO_Details, qryFirstCreditCard,  qryFirstBookVehicle,
        qryTariff};
    // Tested before anything is closed, so a missing client leaves the loaded tables as they were.
    if (!kbmmwPlClient())
        throw EAssertionFailed(QStringLiteral("Simple Client is nil"));
    // Closing all of them before the call means a failed request cannot leave a previous booking's
    // rows behind to be printed.
    for (TkbmMemTable* t : targets)
        t->Close();
    // Makes qryBookingCalcFields look up the balance again, for this booking.
    m_balanceRead = false;
    const QVariantList reply =
        CallService(RA::GetRAData::Call, RA::GetRAData::Args(ABookingNo, ADiscountLine, AVehicleSequence));
    // An incomplete reply counts as a failure even when its status is good, because the entries
    // are read by position below.
    if (At(reply, Reply::Status).toString() != QLatin1String(RA::Ok) || !Complete<Reply>(reply))
        throw EQVException(QStringLiteral("Failed to load Rental Agreement"));
    // The client last: its calculated fields read the first driver.
    for (int i = 0; i < int(std::size(targets)); ++i)
        if (targets[i] != qryClient && targets[i] != qryTariff)
            LoadStream(targets[i], reply.value(i + 1));
    // Reset first, so a booking without a CDW line does not inherit the amount and flag of the one
    // loaded before.
    CDWNet = Currency();
    CDWTaken = false;
    for (qryChargeLine->First(); !qryChargeLine->Eof(); qryChargeLine->Next())
        if (Text(qryChargeLine, "Item_Ref").trimmed() == QLatin1String("CDW")) {
            CDWTaken = true;
            // The first CDW line decides; the search stops there and does not add up several.
            CDWNet = FieldCurrency(qryChargeLine, QStringLiteral("Net"));
            break;
        }
    // The excess pair follows CDWTaken, so the tariff row is read once it is known.
    LoadStream(qryTariff, At(reply, Reply::Tariff));
    // The first driver came in with the loop above, so a company's driver details can be filled
    // now.
    LoadStream(qryClient, At(reply, Reply::Client));
    // Fetches the booking row again, so PriceExclVat and CDWNet are calculated with the CDW amount
    // just found rather than the one held when the row was loaded.
    qryBooking->First();

    // Runs before the rows are trimmed and extended, and needs both the booking and the client
    // loaded.
    CheckRentalAgreementData(ABookingNo, AVehicleSequence);

    // A company's primary driver is printed as the hirer's driver, not again as an additional one.
    if (Text(qryClient, "Client Type").trimmed() == QLatin1String("C") && !qryFirstDriver->IsEmpty()) {
        // The client number identifies the driver; names are not compared.
        const QString primary = Text(qryFirstDriver, "Client No");
        for (qryAdditionalDriver->First(); !qryAdditionalDriver->Eof();) {
            // Delete leaves the cursor on the following row, so Next belongs in the other branch.
            // Calling it after a delete as well would skip a row.
            if (Text(qryAdditionalDriver, "Client No") == primary)
                qryAdditionalDriver->Delete();
            else
                qryAdditionalDriver->Next();
        }
    }
    for (TkbmMemTable* t : {qryAdditionalDriver, qryPayment}) {
        // Two additional drivers and four payments are kept. The fourth payment matters even if a
        // layout shows three: PrintRentalAgreement sets pShowPaymentNote when more than three
        // remain, and trimming to three would lose that signal.
        const int keep = t == qryAdditionalDriver ? 2 : 4;
        // Rows are removed from the end, so the first ones in the reply's order survive: six
        // payments become the first four.
        while (t->RecordCount() > keep) {
            t->Last();
            t->Delete();
        }
        t->First();
    }
    const Currency less = FieldCurrency(qryBooking, QStringLiteral("Less Amount"));
    // The discount becomes an extra charge line only when the caller asks for it and the amount is
    // above zero; a null or zero amount adds nothing.
    if (ADiscountLine && less > Currency()) {
        qryChargeLine->Append();
        Set(qryChargeLine, "Description", QStringLiteral("Discount"));
        // Entered as a negative, so a discount of 25 appears as -25 among the charges.
        qryChargeLine->FieldByName(QStringLiteral("Net"))->SetAsCurrency(-less);
        // Zero units make qryChargeLineCalcFields leave RATE empty for this line.
        Set(qryChargeLine, "No_Units", 0);
        qryChargeLine->Post();
    }
    // Appending left the cursor on the new row; output should start from the first charge.
    qryChargeLine->First();
}

// Reads the same booking directly from the database and compares booking number, client name and
// rental number with what the service returned. Any difference raises, which stops the print
// before a document can combine two bookings.
void TdmReportRA::CheckRentalAgreementData(const QString& ABookingNo, int AVehicleSequence)
{
    OpenQuery(qCheckRAData, {{QStringLiteral("iSeqNo"), AVehicleSequence}, {QStringLiteral("iBookingNo"), ABookingNo}});
    // With no row for this vehicle sequence there is nothing to compare, and the load goes on.
    if (qCheckRAData->IsEmpty())
        return;
    qryBooking->First();
    qryClient->First();
    if (Text(qCheckRAData, "Booking No") != Text(qryBooking, "Booking No")
        || Text(qCheckRAData, "Name") != Text(qryClient, "Name")
        || Text(qCheckRAData, "Rental No") != Text(qryBooking, "Rental No"))
        throw EQVException(QStringLiteral(
            "The Rental Agreement data does not match the booking data. Please contact Oberlaun Support!"));
}

// --- calculated fields

void TdmReportRA::qryBookingCalcFields(TDataSet* ADataSet)
{
    // A hirer using their own insurance gets the COI mark and no declarations. Otherwise the four
    // declarations are printed as Yes or No, and COI stays empty.
    if (IntOf(ADataSet, "Use_Client_INS") != 0) {
        Set(ADataSet, "LESSOR_INSURANCE", QStringLiteral("No"));
        Set(ADataSet, "COI", QStringLiteral("COI"));
    } else {
        Set(ADataSet, "LESSOR_INSURANCE", QStringLiteral("Yes"));
        Set(ADataSet, "PROPOSALS_DECLINED", YesNo(IsYes(ADataSet, "Client Proposals Declined")));
        Set(ADataSet, "PHYSICAL_DEFECT", YesNo(IsYes(ADataSet, "Client Physical/Mental Defects")));
        Set(ADataSet, "CONVICTIONS", YesNo(IsYes(ADataSet, "Client Previous Convictions")));
        Set(ADataSet, "ACCIDENTS", YesNo(IsYes(ADataSet, "Client Accidents/Claims")));
    }
    const bool returned = IsReturnedStatus(Text(ADataSet, "Status"));
    // One stored date is shown under one of two names. The field not chosen stays empty, so a
    // booking still out has a due date and no check-in date.
    Set(ADataSet, returned ? "CI_DATE" : "DUE_DATE", ShortDate(ADataSet, "Required CI Date"));
    Set(ADataSet, returned ? "CI_TIME" : "DUE_TIME", Text(ADataSet, "Required CI Time"));
    // Account customers get no balance line and cost no lookup.
    if (IntOf(ADataSet, "Cust is an Account") == 0) {
        // The handler runs on every fetch of the row, so the balance is looked up once and kept
        // until the next load resets the flag.
        if (!m_balanceRead) {
            const QString booking = Text(ADataSet, "Booking No");
            // A caller can supply its own balance function; without one the payments module is
            // asked.
            m_balance = OutstandingBalance ? OutstandingBalance(booking)
                                           : TdmPayments(nullptr, QString()).GetOutstandingBalance(booking);
            m_balanceRead = true;
        }
        // A balance of zero or below leaves the whole line empty, label included.
        if (m_balance > Currency())
            Set(ADataSet, "BALANCE_OUTSTANDING", QStringLiteral("Balance Outstanding: ") + Money(m_balance));
    }
    // The CDW amount is shown apart from the rest: a sub total of 120 with 20 of CDW gives a price
    // of 100 and a CDWNet of 20. Without CDW the price equals the sub total.
    ADataSet->FieldByName(QStringLiteral("PriceExclVat"))
        ->SetAsCurrency(FieldCurrency(ADataSet, QStringLiteral("Sub Total")) - CDWNet);
    ADataSet->FieldByName(QStringLiteral("CDWNet"))->SetAsCurrency(CDWNet);
}

void TdmReportRA::qryChargeLineCalcFields(TDataSet* ADataSet)
{
    const int units = IntOf(ADataSet, "No_Units");
    // A net of 90 over 3 units gives a rate of 30. Lines with zero units, such as the added
    // discount, keep an empty rate, which also avoids a division by zero.
    if (units > 0)
        Set(ADataSet, "RATE", Money(FieldCurrency(ADataSet, QStringLiteral("Net")) / Currency(units)));
}

// Fills the hirer, driver and address fields in two ways. For a private client the client row
// serves as both hirer and driver; for a company the client row gives the account details and
// qryFirstDriver gives the driver's, so that table must be loaded first.
void TdmReportRA::qryClientCalcFields(TDataSet* ADataSet)
{
    // The two branches below set different fields. Clearing them all first leaves the ones a
    // branch skips null instead of holding an earlier result.
    for (int i = 0; i < ADataSet->FieldCount(); ++i)
        if (ADataSet->Fields()[i]->Calculated())
            ADataSet->Fields()[i]->SetValue(QVariant());
    // Writes the listed source fields to numbered targets: with prefix "PA_ADDRESS" the third
    // entry goes to PA_ADDRESS3. Each list has five entries, in step with the five fields declared
    // for each prefix.
    const auto address = [ADataSet](const char* APrefix, const TDataSet* AFrom, std::initializer_list<const char*> A) {
        int n = 1;
        for (const char* f : A)
            Set(ADataSet, QStringLiteral("%1%2").arg(QLatin1String(APrefix)).arg(n++).toLatin1().constData(),
                Text(AFrom, f));
    };
    const auto contact = {"Contact Address1", "Contact Address2", "Contact Town", "Contact County",
                          "Contact Post Code"};
    const auto main = {"Address 1", "Address 2", "Town", "County", "Post Code"};
    // Both kinds of client need the contact address and telephone, so these are set before the
    // branch.
    address("CA_ADDRESS", ADataSet, contact);
    Set(ADataSet, "CA_TELEPHONE2", Text(ADataSet, "Contact Telephone No"));
    // The driver's own details, by the same rules for the hirer and for a company's first driver.
    const auto driver = [ADataSet](const TDataSet* AFrom) {
        Set(ADataSet, "HIRERS_NAME", Text(AFrom, "Title") + u' ' + Text(AFrom, "Name2") + u' ' + Text(AFrom, "Name"));
        Set(ADataSet, "DATE_OF_BIRTH", ShortDate(AFrom, "DOB"));
        Set(ADataSet, "DRIVERS_OCCUPATION", Text(AFrom, "Occupation"));
        Set(ADataSet, "LICENCE_NUMBER", Text(AFrom, "Licence No"));
        Set(ADataSet, "ISSUED_BY_X", Text(AFrom, "Issued By"));
        Set(ADataSet, "CATEGORY", Text(AFrom, "Validity Groups"));
        Set(ADataSet, "TEST_DATE", Text(AFrom, "Date of Test"));
        Set(ADataSet, "EXPIRY_DATE_X", Text(AFrom, "Expiry Date"));
        Set(ADataSet, "ISSUE_NUMBER", Text(AFrom, "IssueNo"));
    };
    if (Text(ADataSet, "Client Type") != QLatin1String("C")) {
        driver(ADataSet);
        // Copied from the field that the driver step has just filled, so the two names agree for a
        // private client.
        Set(ADataSet, "HIRERS_NAME_HC", ADataSet->FieldByName(QStringLiteral("HIRERS_NAME"))->AsString());
        // The main address serves as both the PA and the standard CD address; the contact address
        // goes to the standard PA lines.
        address("PA_ADDRESS", ADataSet, main);
        address("PA_STD_ADDRESS", ADataSet, contact);
        address("CD_STD_ADDRESS", ADataSet, main);
        return;
    }
    // For a company the account name stands in all three places. HIRERS_NAME is left for the
    // driver below.
    for (const char* f : {"HIRER_ACCOUNT", "HIRERS_NAME_HC", "CD_ACCOUNT_NAME"})
        Set(ADataSet, f, Text(ADataSet, "Name"));
    address("PA_STD_ADDRESS", ADataSet,
            {"Employer Address1", "Employer Address2", "Employer Town", "Employer County", "Employer Post Code"});
    address("CD_ADDRESS", ADataSet, contact);
    // A company without a first driver prints with the driver's name, licence and home address
    // empty.
    if (qryFirstDriver->Active() && !qryFirstDriver->IsEmpty()) {
        qryFirstDriver->First();
        driver(qryFirstDriver);
        address("PA_ADDRESS", qryFirstDriver, main);
        address("CD_STD_ADDRESS", qryFirstDriver, main);
    }
}

// Describes the vehicle as it went out and, once it is back, its return and the distance driven.
void TdmReportRA::qryFirstBookVehicleCalcFields(TDataSet* ADataSet)
{
    Set(ADataSet, "SPARE", IntOf(ADataSet, "PR Spare Wheel") != 0 ? QStringLiteral("Y") : QStringLiteral("N"));
    Set(ADataSet, "TOOLS", IntOf(ADataSet, "PR Tools") != 0 ? QStringLiteral("Y") : QStringLiteral("N"));
    Set(ADataSet, "RADIO", IntOf(ADataSet, "PR Radio") != 0 ? QStringLiteral("Y") : QStringLiteral("N"));
    Set(ADataSet, "OTHER", IntOf(ADataSet, "PR Others") != 0 ? QStringLiteral("Y") : QStringLiteral("N"));
    // The status belongs to the booking, not to this row, so qryBooking has to be loaded before
    // this table. LoadRentalAgreementData does that by listing it first.
    if (!IsReturnedStatus(Text(qryBooking, "Status")))
        return;
    const int in = IntOf(ADataSet, "CI Mileage");
    // No check-in mileage means the distance is unknown and stays empty. Out at 12000 and in at
    // 12500 gives 500.
    if (in > 0)
        Set(ADataSet, "MILES_DRIVEN", QString::number(in - IntOf(ADataSet, "PR Current Mileage")));
    Set(ADataSet, "CI_DATE", ShortDate(ADataSet, "ReturnDate"));
    Set(ADataSet, "CI_TIME", Text(ADataSet, "ReturnTime"));
}

// Shows a stored card as a mask ending in its last four characters, which means the stored value
// has to be decrypted for a moment.
void TdmReportRA::qryFirstCreditCardCalcFields(TDataSet* ADataSet)
{
    const QString stored = Text(ADataSet, "CARD_NUMBER");
    // Without a stored number no mask is shown and nothing is decrypted.
    if (stored.trimmed().isEmpty())
        return;
    // The plain number lives only while its last four characters are taken.
    QString plain = TCreditCardManager::GetInstance()->DecryptCardField(stored);
    // A value that is too short is padded on the right, so "12" becomes "12xx" and the mask keeps
    // its full length.
    if (plain.size() < 4)
        plain = plain.leftJustified(4, u'x');
    // The first twelve places are fixed text, so a number ending in 1234 prints as
    // xxxx-xxxx-xxxx-1234.
    Set(ADataSet, "EncryptedCreditCard", QStringLiteral("xxxx-xxxx-xxxx-") + plain.right(4));
    plain.fill(u'x');
}

void TdmReportRA::qryTariffCalcFields(TDataSet* ADataSet)
{
    // Keeps a null as null, so a missing excess prints as blank and not as 0.
    const auto number = [ADataSet](const char* AField) {
        const TField* f = ADataSet->FieldByName(QString::fromLatin1(AField));
        return f->IsNull() ? QVariant() : QVariant(f->AsFloat());
    };
    // The pair gives the excess before and after a step. With 1000 in INS_XS_NOCDW, 500 in
    // Insurance_XS and 100 in INS_XS_WITHCDW, a booking with CDW shows 1000 to 500, and one
    // without it shows 500 to 100. CDWTaken must therefore be settled before the row is read.
    Set(ADataSet, "InsFrom", number(CDWTaken ? "INS_XS_NOCDW" : "Insurance_XS"));
    Set(ADataSet, "InsTo", number(CDWTaken ? "Insurance_XS" : "INS_XS_WITHCDW"));
}

// Turns the stored Y flags into Yes or No for print; anything but "Y" becomes No.
void TdmReportRA::qryAdditionalDriverFormCalcFields(TDataSet* ADataSet)
{
    Set(ADataSet, "PROPOSALS_DECLINEDX", YesNo(IsYes(ADataSet, "Proposals Declined")));
    Set(ADataSet, "PHYSICAL_DEFECT", YesNo(IsYes(ADataSet, "Physical/Mental Defects")));
    Set(ADataSet, "CONVICTIONS", YesNo(IsYes(ADataSet, "Previous Convictions")));
    Set(ADataSet, "ACCIDENTS", YesNo(IsYes(ADataSet, "Accidents/Claims")));
}

void TdmReportRA::qryChangeoversCalcFields(TDataSet* ADataSet)
{
    // These fields hold three characters, enough for "Yes"; the agreement's vehicle table uses
    // single letters for the same flags.
    Set(ADataSet, "OTHER", YesNo(IntOf(ADataSet, "PR Others") != 0));
    Set(ADataSet, "RADIO", YesNo(IntOf(ADataSet, "PR Radio") != 0));
    Set(ADataSet, "TOOLS", YesNo(IntOf(ADataSet, "PR Tools") != 0));
    Set(ADataSet, "SPARE", YesNo(IntOf(ADataSet, "PR Spare Wheel") != 0));
    const int out = IntOf(ADataSet, "PR Current Mileage"), in = IntOf(ADataSet, "CI Mileage");
    // Set only when the vehicle came back with a higher reading: out at 10000 and in at 10250
    // gives 250. A vehicle still out has no check-in reading, so the distance stays empty.
    if (out < in)
        Set(ADataSet, "MILES_DRIVEN", QString::number(in - out));
}

void TdmReportRA::qryBookingDetailsCalcFields(TDataSet* ADataSet)
{
    Set(ADataSet, "DISPLAY_NAME", DisplayName(ADataSet));
    QString newest;
    // The changeovers are read in ascending sequence, so the last row holds the newest vehicle.
    // They have to be loaded before the booking details; with none, the registration stays empty.
    if (qryChangeovers->Active() && !qryChangeovers->IsEmpty()) {
        qryChangeovers->Last();
        newest = Text(qryChangeovers, "RegistrationNo");
        // Puts the cursor back at the start, because the layout reads the same table.
        qryChangeovers->First();
    }
    Set(ADataSet, "NEWEST_REG", newest);
}

// Works out the quote's names, daily rate, telephone text and source. It searches the charges and
// the sources, so both have to be loaded before the quote row is fetched, and it moves their
// cursors each time it runs.
void TdmReportRA::qryQuoteDetailsCalcFields(TDataSet* ADataSet)
{
    Set(ADataSet, "DISPLAY_NAME", DisplayName(ADataSet));
    TGlobalCC* cache = GlobalCC();
    // Without the global cache the site names are left empty and the quote still prints.
    const auto siteName = [cache](const QString& AId) { return cache ? cache->GetSiteName(AId.trimmed()) : QString(); };
    Set(ADataSet, "START_LOCATION", siteName(Text(ADataSet, "PUSite")));
    Set(ADataSet, "RETURN_LOCATION", siteName(Text(ADataSet, "ReturnSite")));
    int days = 0;
    if (qryQuoteCharges->Active())
        for (qryQuoteCharges->First(); !qryQuoteCharges->Eof(); qryQuoteCharges->Next())
            if (Text(qryQuoteCharges, "Item_Ref").trimmed() == QLatin1String("RENT")) {
                // The units of the first RENT line are the days of hire; further RENT lines are
                // not added.
                days = IntOf(qryQuoteCharges, "No_Units");
                break;
            }
    // Guards the division: without a RENT line both fields stay empty. A rental total of 210 over
    // 7 days gives a daily rate of 30.
    if (days > 0) {
        Set(ADataSet, "DAYS_HIRE", days);
        ADataSet->FieldByName(QStringLiteral("DAILY_RATE"))
            ->SetAsCurrency(FieldCurrency(ADataSet, QStringLiteral("Rental Total")) / Currency(days));
    }
    const QString freephone = Text(ADataSet, "FREEPHONE").trimmed(), phone = Text(ADataSet, "Telephone No").trimmed();
    // A freephone number takes precedence over the ordinary one, and the wording changes with it.
    // With neither, number and text both stay empty.
    if (!freephone.isEmpty()) {
        Set(ADataSet, "PHONE_NUMBER", freephone);
        Set(ADataSet, "PHONE_TEXT",
            QStringLiteral("PLEASE PHONE THE FOLLOWING FREEPHONE NUMBER TO ARRANGE COLLECTION:"));
    } else if (!phone.isEmpty()) {
        Set(ADataSet, "PHONE_NUMBER", phone);
        Set(ADataSet, "PHONE_TEXT", QStringLiteral("PLEASE PHONE THE FOLLOWING NUMBER IF YOU HAVE ANY QUERIES:"));
    }
    const QString source = Text(ADataSet, "Source Abrev").trimmed();
    if (!source.isEmpty() && qrySource->Active())
        for (qrySource->First(); !qrySource->Eof(); qrySource->Next())
            if (Text(qrySource, "SourcePKey").trimmed() == source) {
                Set(ADataSet, "Description", Text(qrySource, "Description"));
                break;
            }
}

// --- routes

bool TdmReportRA::IsServerLayout(const QString& ALayout)
{
    // Exact case: "RA.FR3" is a local layout.
    return ALayout.endsWith(QLatin1String(".fr3"));
}

// The part before the first dot is the report type: "RA.fr3" gives "RA", and "A.B.fr3" gives "A".
QString TdmReportRA::ReportTypeOf(const QString& ALayout)
{
    return ALayout.section(u'.', 0, 0);
}

// Returns the trimmed layout name from a setting. An empty one raises with the setting's name in
// the message, so it is clear which one to fill in.
QString TdmReportRA::SettingLayout(const QString& ASetting, const QString& AValue)
{
    if (AValue.trimmed().isEmpty())
        throw EQVException(QStringLiteral("The %1 setting is empty: no layout is set for this document").arg(ASetting));
    return AValue.trimmed();
}

// Hands a document to the bulk printer instead of building it here. The layout name supplies just
// the report type; the data is identified by the related item's key.
void TdmReportRA::QueueDocument(const QString& ALayout, const QString& ARelatedItemId)
{
    try {
        IBulkReportPrinterFactory* factory = TUIManagerRegistry::Require<IBulkReportPrinterFactory>();
        std::unique_ptr<IBulkReportPrinter> printer(factory->CreateBulkReportPrinter());
        printer->AddItemToPrint(ARelatedItemId, ReportTypeOf(ALayout), false);
        // The recipient's address is specific to this printer class. Another implementation from
        // the factory is used without it.
        if (auto* bulk = dynamic_cast<TBulkReportPrinter*>(printer.get()))
            bulk->SetRecipientEmail(RecipientEmail);
        printer->PrintQueuedItems(true, false, true);
    } catch (const std::exception& e) {
        // Failures from the factory, the item or the print all reach the caller as one exception
        // type, with the original message kept in the text.
        throw EBulkReportPrinter(QStringLiteral("Unable To Print Invoice: %1").arg(ExceptionMessage(e)));
    }
}

// The charges choice travels inside the item key, so key 123 with charges becomes "123|TRUE" and
// without them "123|FALSE".
void TdmReportRA::QueueRentalAgreement(const QString& ALayout, const QString& AVehicleKey, bool AShowCharges)
{
    QueueDocument(ALayout, AVehicleKey + (AShowCharges ? QStringLiteral("|TRUE") : QStringLiteral("|FALSE")));
}

// Finds the layout file, loads its project, picks a report and passes it to Output with the data.
// Any folder in the layout name is ignored, so "x\y\RA.rav" is looked for as "RA.rav".
bool TdmReportRA::RunLocalLayout(const QString& ALayout, const QString& AReportName, const TReportInputs& AInputs)
{
    TGlobalCC* cache = GlobalCC();
    // An explicit LayoutFolder comes first, then the cache's application path, then the program's
    // own.
    const QString folder = !LayoutFolder.isEmpty() ? LayoutFolder
                           : cache                 ? cache->GetApplicationPath()
                                                   : GetApplicationPath();
    // Layouts are named by their bare file name in the folder.
    const QString bare = QFileInfo(QString(ALayout).replace(u'\\', u'/')).fileName();
    const QString file = QDir(folder).filePath(bare);
    // The empty name is tested as well, since the path would then be the folder itself. The
    // message gives the name as it was set, before it was shortened.
    if (bare.isEmpty() || !QFileInfo(file).isFile())
        throw EReport(QStringLiteral("Unable to open report : %1").arg(ALayout));
    const TReportProject project = TReportProject::LoadFromFile(file);
    // An empty report name takes the first report in the file, which is how documents other than
    // the agreement are printed.
    const TReportLayout& report =
        AReportName.isEmpty() && !project.Reports().isEmpty() ? project.Reports().first() : project.Report(AReportName);
    return Output(report, AInputs);
}

bool TdmReportRA::Output(const TReportLayout& AReport, const TReportInputs& AInputs)
{
    // Recorded before the output starts, so the parameters can be read afterwards even when a
    // LocalOutput function takes the report or the output fails.
    m_lastParameters = AInputs.Parameters;
    // When set, this function replaces printing altogether and its result becomes the result of
    // the print.
    if (LocalOutput)
        return LocalOutput(AReport, AInputs);
    TGlobalCC* cache = GlobalCC();
    // The shared report system is used when the cache has one; otherwise a temporary one serves
    // for this report.
    if (cache && cache->rvRaveSystem)
        return cache->rvRaveSystem->Execute(AReport, AInputs);
    TRaveSystem output;
    return output.Execute(AReport, AInputs);
}

// Binds each loaded table to the connection name that agreement layouts use. The names must match
// the layouts exactly, whatever the members here are called.
TReportInputs TdmReportRA::AgreementInputs() const
{
    TReportInputs inputs;
    const std::pair<const char*, TkbmMemTable*> connections[] = {{"dscBooking", qryBooking},
                                                                 {"dscChargeLine", qryChargeLine},
                                                                 {"dscClient", qryClient},
                                                                 {"dscAdditionalDriver", qryAdditionalDriver},
                                                                 {"dscFirstDriver", qryFirstDriver},
                                                                 {"dscPayment", qryPayment},
                                                                 {"dscBookVehicle", qryBookVehicle},
                                                                 {"dscConviction", qryConviction},
                                                                 {"dscAccident", qryAccident},
                                                                 {"dscSite", qrySite},
                                                                 {"dscSetup", qrySetup},
                                                                 {"dscExtHistory", qryExtHistory},
                                                                 {"dscHO_Details", qryHO_Details},
                                                                 {"dscFirstCreditCard", qryFirstCreditCard},
                                                                 {"dscFirstBookVehicle", qryFirstBookVehicle},
                                                                 {"dscTariff", qryTariff}};
    for (const auto& [name, table] : connections)
        inputs.AddDataSet(QString::fromLatin1(name), table);
    // These two are the always empty tables made in the constructor; they let a layout that names
    // them resolve the connection.
    inputs.AddDataSet(QStringLiteral("dscAllPayments"), findChild<TkbmMemTable*>(QStringLiteral("qryAllPayments")));
    inputs.AddDataSet(QStringLiteral("dscCCIns"), findChild<TkbmMemTable*>(QStringLiteral("qryCCIns")));
    return inputs;
}

// The chooser leaves the cursor of qChangeOvers on the chosen vehicle, and callers read the key
// and sequence from that row. False means the user backed out.
bool TdmReportRA::ChooseVehicle()
{
    return TUIManagerRegistry::Require<IBookingScreens>()->ChooseVehicleChangeover(qChangeOvers);
}

// --- the rental agreement

bool TdmReportRA::PrintRentalAgreement(const QString& ABookingNo, bool AShowCharges)
{
    // A mobile agreement is handled from the job list, so nothing is printed here and the result
    // is false.
    if (m_booking && m_booking->GetIsMobileRA()) {
        TWEXMobile::DisplayMobileJobList(TWEXMobile::GetInstance()->GetCompanyID(), ABookingNo, TWEXMobile::metBooking);
        return false;
    }
    OpenQuery(qChangeOvers, {{QStringLiteral("pBookingNo"), ABookingNo}});
    // With one vehicle, or none, the agreement is loaded for sequence 1.
    int sequence = 1;
    QString vehicleKey, suffix;
    bool changeover = false, lastVehicle = false;
    int vehicleCount = 0;
    if (qChangeOvers->RecordCount() > 1) {
        // Stays 0, with an empty key, if the user cancels the choice of vehicle; the method still
        // goes on to the layout.
        sequence = 0;
        if (ChooseVehicle()) {
            sequence = IntOf(qChangeOvers, "SeqNo");
            vehicleKey = Text(qChangeOvers, "BKVeh");
        }
        changeover = true;
        OpenQuery(qryChangeovers_last, {{QStringLiteral("pBookingNo"), ABookingNo}});
        // The chosen vehicle is the last one when its sequence equals the highest on the booking.
        lastVehicle = sequence == qryChangeovers_last->Fields()[0]->AsInteger();
        // From the row the cursor rests on, also after a cancelled choice.
        const int rowSeq = IntOf(qChangeOvers, "SeqNo");
        // The first vehicle has sequence 1, so the changeover number is one less: sequence 3
        // prints as "/2", and sequence 1 or below as "/?".
        suffix = rowSeq <= 1 ? QStringLiteral("/?") : QStringLiteral("/%1").arg(rowSeq - 1);
        vehicleCount = qChangeOvers->RecordCount();
    } else if (qChangeOvers->RecordCount() == 1) {
        // A single vehicle is no changeover: the rental number gets no suffix, and the flags and
        // count keep their defaults.
        qChangeOvers->First();
        vehicleKey = Text(qChangeOvers, "BKVeh");
    }

    TGlobalCC* cache = GlobalCC();
    TkbmMemTable* layouts = cache ? cache->mtRAs : nullptr;
    // The available layouts come from the cache, so an absent cache, a closed table and an empty
    // one all end with the same message.
    if (!layouts || !layouts->Active() || layouts->IsEmpty())
        throw EQVException(QStringLiteral("There is no RA specified in the database!"));
    QString layout;
    // One layout is taken without asking; with several the user picks.
    if (layouts->RecordCount() == 1) {
        layouts->First();
        layout = Text(layouts, "RENTAL_AGREEMENT_FILENAME");
    } else {
        layout = TUIManagerRegistry::Require<IBookingScreens>()->ChooseRentalAgreementLayout(layouts);
    }
    layout = layout.trimmed();
    // Catches a blank name in the table as well as an empty answer from the chooser.
    if (layout.isEmpty())
        throw EQVException(QStringLiteral("The RA filename cannot be blank!"));
    // The queued document needs only the vehicle key and the charges flag, so no agreement data is
    // loaded on this route.
    if (IsServerLayout(layout)) {
        QueueRentalAgreement(layout, vehicleKey, AShowCharges);
        return true;
    }

    LoadRentalAgreementData(ABookingNo, true, sequence);
    // Has to follow the load, which searches the charge lines for CDW. Closing the table now
    // leaves the layout without charge rows.
    if (!AShowCharges)
        qryChargeLine->Close();
    TReportInputs inputs = AgreementInputs();
    inputs.SetParameter(QStringLiteral("pBrastel"), QStringLiteral(" "));
    // The suffix sets the agreements of one rental apart after a changeover: number 500 on its
    // second change prints as "500/2".
    inputs.SetParameter(QStringLiteral("pRentalNo"), Text(qryBooking, "Rental No").trimmed() + suffix);
    // Flags go to the layout as text, "-1" for true and "0" for false.
    inputs.SetParameter(QStringLiteral("pShowCharges"), AShowCharges ? QStringLiteral("-1") : QStringLiteral("0"));
    // The load keeps at most four payments, so this is true exactly when the booking had more than
    // three.
    inputs.SetParameter(QStringLiteral("pShowPaymentNote"),
                        qryPayment->RecordCount() > 3 ? QStringLiteral("-1") : QStringLiteral("0"));
    inputs.SetParameter(QStringLiteral("pIsVehChangeover"), changeover ? QStringLiteral("-1") : QStringLiteral("0"));
    inputs.SetParameter(QStringLiteral("pIsLastVehChangeOver"),
                        lastVehicle ? QStringLiteral("-1") : QStringLiteral("0"));
    inputs.SetParameter(QStringLiteral("pVehChangeCount"), QString::number(vehicleCount));
    return RunLocalLayout(layout, QStringLiteral("rptRA"), inputs);
}

// --- the chooser

bool TdmReportRA::PrintBookingDocuments(TCSBOOKING* ABooking, const TPrintRequest& ARequest)
{
    // The request is served by a temporary module of its own, so the tables and balance held here
    // are not disturbed.
    TdmReportRA documents(nullptr, ABooking, ABooking ? ABooking->kbmmwPlClient() : kbmmwPlClient());
    documents.RecipientEmail = ARequest.ClientEMail;
    // The output function, layout folder and balance function are passed on so that the temporary
    // module behaves like this one.
    documents.LocalOutput = LocalOutput;
    documents.LayoutFolder = LayoutFolder;
    documents.OutstandingBalance = OutstandingBalance;
    const bool printed = documents.PrintBookingDocuments(ABooking, ARequest.BookingNo, ARequest.PrintCharges,
                                                         ARequest.BKVeh, ARequest.IsQuote, ARequest.AgreementPrinted);
    // Brought back so that the last parameters can still be read here once the temporary module is
    // gone.
    m_lastParameters = documents.m_lastParameters;
    return printed;
}

bool TdmReportRA::PrintBookingDocuments(TCSBOOKING* ABooking, const QString& ABookingNo, bool APrintCharges,
                                        const QString& AVehicleKey, bool AUnconfirmed,
                                        const std::function<void()>& AAgreementPrinted)
{
    // Replaces the booking from the constructor for later prints too; a null argument keeps the
    // present one.
    if (ABooking)
        m_booking = ABooking;
    bool printed = false;
    // Tells the chooser whether a rental number already exists. Without a booking the answer is
    // no.
    const bool hasRentalNo =
        ABooking && !FieldText(ABooking->qryBooking(), QStringLiteral("Rental No")).trimmed().isEmpty();
    IBookingScreens::TBookingDocumentChoice choice;
    // A cancelled dialog and one confirmed with nothing ticked both end here with nothing printed.
    if (!TUIManagerRegistry::Require<IBookingScreens>()->ChooseBookingDocuments(ABooking, hasRentalNo, choice)
        || !choice.Any())
        return false;
    if (choice.RentalAgreement) {
        // The agreement is handled first, so an unconfirmed booking raises before any other chosen
        // document is output.
        if (AUnconfirmed)
            throw EQVException(QStringLiteral("Please confirm this booking before printing a Rental Agreement."));
        if (ABooking && ABooking->GetIsMobileRA()) {
            TWEXMobile::DisplayMobileJobList(TWEXMobile::GetInstance()->GetCompanyID(), ABookingNo,
                                             TWEXMobile::metBooking);
        } else {
            // The number is generated before the print because the load below reads it for the
            // agreement's pRentalNo.
            if (ABooking)
                ABooking->GenerateRentalNo(true, true);
            bool showCharges = APrintCharges;
            // The question is asked only when charges were requested and the client is not an
            // account; account clients keep the requested setting without being asked.
            if (showCharges && ABooking && !ABooking->GetIsAccountClient()
                && MessageDlg(QStringLiteral("Do you want to Print Charges ?"), mtConfirmation, mbYesNo) != mrYes)
                showCharges = false;
            // A print the user cancelled does not count as printed.
            printed = PrintRentalAgreement(ABookingNo, showCharges);
            // The callback runs only after an agreement that counts as printed; other documents do
            // not trigger it.
            if (printed && AAgreementPrinted)
                AAgreementPrinted();
        }
    }
    if (choice.AdditionalDriverForm)
        PrintAdditionalDriverForm(ABookingNo);
    if (choice.ChangeoversExtensions)
        PrintChangeoversAndExtensions(ABookingNo);
    if (choice.Quote)
        PrintQuote(ABookingNo);
    if (choice.GreenCard)
        PrintGreenCard(AVehicleKey);
    if (choice.BookingPayments)
        PrintBookingPayments(ABookingNo);
    if (choice.CheckSheet)
        PrintCheckSheet(ABookingNo);
    // Comes last and generates the number without printing. Any documents chosen above have
    // already been handled when the confirmation test raises.
    if (choice.GenerateRANo) {
        if (AUnconfirmed)
            throw EQVException(QStringLiteral("Please confirm this booking before generating a Rental Agreement No."));
        if (ABooking)
            ABooking->GenerateRentalNo(false, true);
    }
    // Reports the agreement alone: a run that printed just a quote still returns false.
    return printed;
}

// --- the further documents

namespace {

TReportConfigGroup* Reports()
{
    return QuorvelConfigManager()->ReportConfigGroup();
}

// A column list for queries that join "BookVehicle" as bv and "Vehicle" as v; both aliases are
// required. The registration is taken from each side, and the one from v is null when a left join
// finds no vehicle.
const char* const VehicleRowColumns =
    "bv.\"RegistrationNo\", v.\"Registration No\", bv.\"PUDate\", bv.\"ReturnDate\", bv.\"PUTime\", "
    "bv.\"ReturnTime\", bv.\"PR Current Mileage\", bv.\"CI Mileage\", bv.\"Delivery Comments\", "
    "bv.\"Collection Comments\", v.\"Make\", v.\"Model\", bv.\"PUSite\", bv.\"ReturnSite\", bv.\"PR Fuel Level\", "
    "bv.\"Fuel_No_Litres\", v.\"Fuel Type\", v.\"Group\", bv.\"PR Others\", bv.\"PR Radio\", bv.\"PR Spare Wheel\", "
    "bv.\"PR Tools\", bv.\"CI Radio\", bv.\"CI Others\", bv.\"CI Spare Wheel\", bv.\"CI Tools\", "
    "bv.\"PR Damage and Condition\", bv.\"CI Damage and Condition\"";

// The booking payments report, laid out in code: A4 portrait, 10 mm margins.
const char* const BookingPaymentLayout = R"({
 "format": "quorvel-report", "version": 1,
 "reports": [{
  "name": "frBookingPayment",
  "page": {"width": 210, "height": 297, "margins": [10, 10, 10, 10]},
  "bands": [
   {"kind": "pageHeader", "height": 44, "objects": [
    {"type": "text", "x": 0, "y": 0, "w": 190, "h": 5, "text": "Printed Date: [FORMATDATETIME('dd/mm/yyyy', Date)]  [FORMATDATETIME('hh:nn', Time)]", "font": {"family": "Liberation Sans", "size": 8}},
    {"type": "text", "x": 0, "y": 6, "w": 190, "h": 8, "text": "Booking Payments Report", "align": "center", "font": {"family": "Liberation Sans", "size": 14, "bold": true}},
    {"type": "text", "x": 0, "y": 16, "w": 60, "h": 5, "text": "Booking Details:", "font": {"family": "Liberation Sans", "size": 10, "bold": true}},
    {"type": "text", "x": 0, "y": 22, "w": 30, "h": 5, "text": "Booking No:", "font": {"family": "Liberation Sans", "size": 9}},
    {"type": "text", "x": 30, "y": 22, "w": 50, "h": 5, "text": "[fdbdBooking.\"Booking No\"]", "font": {"family": "Liberation Sans", "size": 9}},
    {"type": "text", "x": 90, "y": 22, "w": 30, "h": 5, "text": "Rental No:", "font": {"family": "Liberation Sans", "size": 9}},
    {"type": "text", "x": 120, "y": 22, "w": 50, "h": 5, "text": "[fdbdBooking.\"Rental No\"]", "font": {"family": "Liberation Sans", "size": 9}},
    {"type": "text", "x": 0, "y": 30, "w": 60, "h": 5, "text": "Payment Details:", "font": {"family": "Liberation Sans", "size": 10, "bold": true}},
    {"type": "text", "x": 0, "y": 37, "w": 28, "h": 5, "text": "Date", "font": {"family": "Liberation Sans", "size": 9, "bold": true}},
    {"type": "text", "x": 30, "y": 37, "w": 28, "h": 5, "text": "Type", "font": {"family": "Liberation Sans", "size": 9, "bold": true}},
    {"type": "text", "x": 60, "y": 37, "w": 38, "h": 5, "text": "Method", "font": {"family": "Liberation Sans", "size": 9, "bold": true}},
    {"type": "text", "x": 100, "y": 37, "w": 30, "h": 5, "text": "Receipt No", "font": {"family": "Liberation Sans", "size": 9, "bold": true}},
    {"type": "text", "x": 132, "y": 37, "w": 20, "h": 5, "text": "Site", "font": {"family": "Liberation Sans", "size": 9, "bold": true}},
    {"type": "text", "x": 155, "y": 37, "w": 35, "h": 5, "text": "Amount", "align": "right", "font": {"family": "Liberation Sans", "size": 9, "bold": true}},
    {"type": "line", "x": 0, "y": 43, "w": 190, "h": 0, "lineWidth": 0.3}]},
   {"kind": "masterData", "dataset": "fdbdPayment", "height": 6, "objects": [
    {"type": "text", "x": 0, "y": 0, "w": 28, "h": 5, "text": "[fdbdPayment.\"Paid On\"]", "format": "dd/mm/yyyy", "font": {"family": "Liberation Sans", "size": 9}},
    {"type": "text", "x": 30, "y": 0, "w": 28, "h": 5, "text": "[fdbdPayment.\"Type\"]", "font": {"family": "Liberation Sans", "size": 9}},
    {"type": "text", "x": 60, "y": 0, "w": 38, "h": 5, "text": "[fdbdPayment.\"Method of Payment\"]", "font": {"family": "Liberation Sans", "size": 9}},
    {"type": "text", "x": 100, "y": 0, "w": 30, "h": 5, "text": "[fdbdPayment.\"Receipt No\"]", "font": {"family": "Liberation Sans", "size": 9}},
    {"type": "text", "x": 132, "y": 0, "w": 20, "h": 5, "text": "[fdbdPayment.\"Taken at Site\"]", "font": {"family": "Liberation Sans", "size": 9}},
    {"type": "text", "x": 155, "y": 0, "w": 35, "h": 5, "text": "[fdbdPayment.\"Payment\"]", "format": "#,##0.00", "align": "right", "font": {"family": "Liberation Sans", "size": 9}}]},
   {"kind": "summary", "height": 10, "objects": [
    {"type": "line", "x": 120, "y": 1, "w": 70, "h": 0, "lineWidth": 0.3},
    {"type": "text", "x": 120, "y": 3, "w": 30, "h": 5, "text": "Total", "font": {"family": "Liberation Sans", "size": 9, "bold": true}},
    {"type": "text", "x": 155, "y": 3, "w": 35, "h": 5, "text": "[SUM(fdbdPayment.\"Payment\")]", "format": "#,##0.00", "align": "right", "font": {"family": "Liberation Sans", "size": 9, "bold": true}}]}
  ]
 }]
})";

} // namespace

void TdmReportRA::LoadAdditionalDriverFormData(const QString& ABookingNo)
{
    using Reply = RA::AddDriverData::Reply;
    // Emptied before the call, so a failed request leaves no rows of another booking's drivers.
    for (TkbmMemTable* t : {qryAdditionalDriverForm, qryConvictions, qryAccidents})
        t->Close();
    const QVariantList reply = CallService(RA::AddDriverData::Call, RA::AddDriverData::Args(ABookingNo));
    // Completeness is the test here; this method checks no separate status entry.
    if (!Complete<Reply>(reply))
        throw EQVException(QStringLiteral("Failed to load the additional driver form"));
    LoadStream(qryAdditionalDriverForm, At(reply, Reply::Drivers));
    LoadStream(qryConvictions, At(reply, Reply::Convictions));
    LoadStream(qryAccidents, At(reply, Reply::Accidents));
}

// Uses the same booking and payment tables as the agreement, so it replaces what was loaded there.
// All payments are kept, without the agreement's limit of four, so that the report's total covers
// them all.
void TdmReportRA::LoadBookingPaymentData(const QString& ABookingNo)
{
    using Reply = RA::BookingPayment::Reply;
    qryBooking->Close();
    qryPayment->Close();
    // Loading qryBooking runs its calculated fields, which must not reuse the balance of an
    // earlier booking.
    m_balanceRead = false;
    const QVariantList reply = CallService(RA::BookingPayment::Call, RA::BookingPayment::Args(ABookingNo));
    if (!Complete<Reply>(reply))
        throw EQVException(QStringLiteral("Failed to load the booking payments"));
    LoadStream(qryBooking, At(reply, Reply::Booking));
    LoadStream(qryPayment, At(reply, Reply::Payments));
}

void TdmReportRA::PrintAdditionalDriverForm(const QString& ABookingNo)
{
    const QString layout = SettingLayout(QStringLiteral("REPORT_INTERNAL_ADDITIONAL_DRIVER"),
                                         Reports()->GetReportInternalAdditionalDriver());
    // The queued route needs just the booking number, so it leaves before any data is requested.
    if (IsServerLayout(layout))
        return QueueDocument(layout, ABookingNo);
    LoadAdditionalDriverFormData(ABookingNo);
    TReportInputs inputs;
    inputs.AddDataSet(QStringLiteral("dscAdditionalDriverForm"), qryAdditionalDriverForm)
        .AddDataSet(QStringLiteral("dscConvictions"), qryConvictions)
        .AddDataSet(QStringLiteral("dscAccidents"), qryAccidents);
    // The empty name selects the first report in the layout file.
    RunLocalLayout(layout, QString(), inputs);
}

void TdmReportRA::PrintChangeoversAndExtensions(const QString& ABookingNo)
{
    const QString layout =
        SettingLayout(QStringLiteral("REPORT_INTERNAL_CHANGEOVERS"), Reports()->GetReportInternalChangeovers());
    if (IsServerLayout(layout))
        return QueueDocument(layout, ABookingNo);
    const QVariantMap booking{{QStringLiteral("pBookingNo"), ABookingNo}};
    // Sequence 1 is the original vehicle, so changeovers start above it. Loaded before the booking
    // details, whose NEWEST_REG is read from the last of these rows.
    OpenInto(qryChangeovers,
             QStringLiteral("SELECT ") + QLatin1String(VehicleRowColumns)
                 + QStringLiteral(", bv.\"SeqNo\", bv.\"Status\", bv.\"BookingNo\" FROM \"BookVehicle\" bv "
                                  "LEFT JOIN \"Vehicle\" v ON v.\"Registration No\" = bv.\"RegistrationNo\" "
                                  "WHERE bv.\"BookingNo\" = :pBookingNo AND bv.\"SeqNo\" > 1 ORDER BY bv.\"SeqNo\""),
             booking);
    OpenInto(qryExtensions,
             QStringLiteral("SELECT \"ExtensionNo\", \"Booking No\", \"ExtendedAtDT\", \"ExtendedFromDT\", "
                            "\"ExtendedToDT\", \"Notes\" FROM \"BookingExtensions\" WHERE \"Booking No\" = :pBookingNo "
                            "ORDER BY \"ExtendedFromDT\""),
             booking);
    OpenInto(
        qryBookingDetails,
        QStringLiteral("SELECT b.\"Rental No\", b.\"Required CO Date\", b.\"Required CO Time\", "
                       "b.\"Required CI Date\", b.\"Required CI Time\", c.\"Client Type\", c.\"Name\", c.\"Name2\", "
                       "c.\"Title\" FROM \"Booking\" b LEFT JOIN \"Client\" c ON c.\"Client No\" = b.\"Client No\" "
                       "WHERE b.\"Booking No\" = :pBookingNo"),
        booking);
    TReportInputs inputs;
    // The plain rental number is passed here, without the changeover suffix that the agreement
    // adds.
    inputs.AddDataSet(QStringLiteral("dscChangeovers"), qryChangeovers)
        .AddDataSet(QStringLiteral("dscExtensions"), qryExtensions)
        .AddDataSet(QStringLiteral("dscBookingDetails"), qryBookingDetails)
        .SetParameter(QStringLiteral("pRentalNo"), Text(qryBookingDetails, "Rental No").trimmed());
    RunLocalLayout(layout, QString(), inputs);
}

// Gathers a quote from direct queries and from parts of the agreement reply. The quote row is
// loaded after the sources and charges its calculated fields search, and the charges are then
// copied into a table of their own for the layout.
void TdmReportRA::PrintQuote(const QString& ABookingNo)
{
    const QString layout = SettingLayout(QStringLiteral("REPORT_INTERNAL_QUOTE"), Reports()->GetReportInternalQuote());
    if (IsServerLayout(layout))
        return QueueDocument(layout, ABookingNo);
    const QVariantMap booking{{QStringLiteral("pBookingNo"), ABookingNo}};
    // Loaded before the quote row, which looks up its source description here.
    OpenInto(qrySource, QStringLiteral("SELECT \"SourcePKey\", \"Source Abrev\", \"Description\" FROM \"Source\""), {});
    // The charges first: the quote's days and daily rate are read from its RENT line.
    OpenInto(
        qryQuoteCharges,
        QStringLiteral("SELECT c.Item_Ref AS \"Item_Ref\", c.Net AS \"Net\", d.Description AS \"Description\", "
                       "c.No_Units AS \"No_Units\" FROM CHRGLINE c LEFT JOIN DESCITEM d ON d.Item_Ref = c.Item_Ref "
                       "WHERE c.Booking_No = :pBookingNo ORDER BY c.Line_No, c.Charge_Line_Rec_ID"),
        booking);
    // Left joins keep the quote printable without a client, vehicle or site. Only the vehicle with
    // sequence 1 is joined, so later changeovers do not multiply the row.
    OpenInto(
        qryQuoteDetails,
        QStringLiteral(
            "SELECT b.\"Rental No\", b.\"Required CO Date\", b.\"Required CO Time\", b.\"Required CI Date\", "
            "b.\"Required CI Time\", b.\"Booking No\", b.\"Order Ref\", b.\"Source Abrev\", b.\"Comments\", "
            "b.\"Required Group\", b.\"InvoiceSite\", b.\"Rental Total\", b.\"Gross Total\", b.\"Fuel_Net\", "
            "b.\"Less Amount\", b.\"Sub Total\", b.\"Vat Amount\", b.OUTSTANDING_BALANCE AS \"OUTSTANDING_BALANCE\", "
            "b.\"Required Deposit\", c.\"Client Type\", c.\"Name\", c.\"Name2\", c.\"Title\", c.\"Client No\", "
            "c.\"EMail\", c.\"Contact Address1\", c.\"Contact Address2\", c.\"Contact Town\", c.\"Contact County\", "
            "c.\"Contact Post Code\", bv.\"RegistrationNo\", bv.\"Delivery Comments\", bv.\"Collection Comments\", "
            "bv.\"SeqNo\", bv.\"PUSite\", bv.\"ReturnSite\", s.\"Address 1\", s.\"Address 2\", s.\"Address 3\", "
            "s.\"Address 4\", s.\"Address 5\", s.\"Telephone No\", s.\"Fax No\", s.FREEPHONE AS \"FREEPHONE\", "
            "s.\"Modem No\", s.\"Contact Name\", b.\"Total Payment\", b.\"Total Deposit\" "
            "FROM \"Booking\" b LEFT JOIN \"Client\" c ON c.\"Client No\" = b.\"Client No\" "
            "LEFT JOIN \"BookVehicle\" bv ON bv.\"BookingNo\" = b.\"Booking No\" AND bv.\"SeqNo\" = 1 "
            "LEFT JOIN \"Site Details\" s ON s.\"Site ID\" = b.\"InvoiceSite\" WHERE b.\"Booking No\" = :pBookingNo"),
        booking);
    // Read from the quote row now; it becomes an extra charge line further down.
    const Currency fuel = FieldCurrency(qryQuoteDetails, QStringLiteral("Fuel_Net"));
    OpenInto(
        qryVehicle,
        QStringLiteral("SELECT \"Registration No\", \"Make\", \"Model\" FROM \"Vehicle\" WHERE \"Registration No\" "
                       "= :iRegNo"),
        {{QStringLiteral("iRegNo"), Text(qryQuoteDetails, "RegistrationNo")}});
    QString regNo, make, model;
    if (!qryVehicle->IsEmpty()) {
        // Joins label and value, so "AB12" becomes "Reg No.: AB12". A null gives an empty text,
        // which keeps a label from being printed on its own.
        const auto labelled = [this](const char* ALabel, const char* AField) {
            const TField* f = qryVehicle->FieldByName(QString::fromLatin1(AField));
            return f->IsNull() ? QString() : QString::fromLatin1(ALabel) + f->AsString();
        };
        regNo = labelled("Reg No.: ", "Registration No");
        make = labelled("Make: ", "Make");
        model = labelled("Model: ", "Model");
    }
    // The setup, head office, payments and drivers as the agreement reads them.
    using Reply = RA::GetRAData::Reply;
    // Asks for no discount line and for vehicle sequence 0; only four entries of the reply are
    // used below.
    const QVariantList reply = CallService(RA::GetRAData::Call, RA::GetRAData::Args(ABookingNo, false, 0));
    if (At(reply, Reply::Status).toString() != QLatin1String(RA::Ok) || !Complete<Reply>(reply))
        throw EQVException(QStringLiteral("Failed to load Rental Agreement"));
    LoadStream(qryHO_Details, At(reply, Reply::HODetails));
    LoadStream(qrySetup, At(reply, Reply::Setup));
    // Loaded as they come: the trimming to four payments and two drivers belongs to
    // LoadRentalAgreementData and does not happen here.
    LoadStream(qryPayment, At(reply, Reply::Payment));
    LoadStream(qryAdditionalDriver, At(reply, Reply::AdditionalDriver));
    // Fuel is not among the charge lines read above, so a positive amount is added as its own
    // line. It goes in before the copy below, or the layout would not show it.
    if (fuel > Currency()) {
        qryQuoteCharges->Append();
        Set(qryQuoteCharges, "Description", QStringLiteral("Fuel"));
        qryQuoteCharges->FieldByName(QStringLiteral("Net"))->SetAsCurrency(fuel);
        Set(qryQuoteCharges, "No_Units", 0);
        qryQuoteCharges->Post();
    }
    memQuoteCharges->Close();
    memQuoteCharges->Open();
    // The layout reads this copy and not qryQuoteCharges, whose cursor is moved by the quote's
    // calculated fields each time they run. Only the description and net amount are carried over.
    for (qryQuoteCharges->First(); !qryQuoteCharges->Eof(); qryQuoteCharges->Next())
        memQuoteCharges->AppendRecord({Text(qryQuoteCharges, "Description"),
                                       QVariant::fromValue(FieldCurrency(qryQuoteCharges, QStringLiteral("Net")))});
    memQuoteCharges->First();
    // Starts output from the quote row, as the line above does for the copied charges.
    qryQuoteDetails->First();
    TReportInputs inputs;
    inputs.AddDataSet(QStringLiteral("dscQuoteDetails"), qryQuoteDetails)
        .AddDataSet(QStringLiteral("dscQuoteCharges"), memQuoteCharges)
        .AddDataSet(QStringLiteral("dscVehicle"), qryVehicle)
        .AddDataSet(QStringLiteral("dscHO_Details"), qryHO_Details)
        .AddDataSet(QStringLiteral("dscSetup"), qrySetup)
        .AddDataSet(QStringLiteral("dscPayment"), qryPayment)
        .AddDataSet(QStringLiteral("dscAdditionalDriver"), qryAdditionalDriver)
        .SetParameter(QStringLiteral("pRegNo"), regNo)
        .SetParameter(QStringLiteral("pMake"), make)
        .SetParameter(QStringLiteral("pModel"), model);
    RunLocalLayout(layout, QString(), inputs);
}

void TdmReportRA::PrintGreenCard(const QString& AVehicleKey)
{
    // The setting only chooses the route: the local card is always "CCGreenCard.rav".
    const QString setting = Reports()->GetReportInternalGreencard().trimmed();
    // An empty setting is no error here: it does not end in ".fr3", so the local card is printed.
    if (IsServerLayout(setting))
        return QueueDocument(setting, AVehicleKey);
    using Reply = RA::GetGreenCardData::Reply;
    qGreenCard->Close();
    const QVariantList reply = CallService(RA::GetGreenCardData::Call, RA::GetGreenCardData::Args(AVehicleKey));
    // Any status other than the good one is reported as the booking having no green card.
    if (At(reply, Reply::Status).toString() != QLatin1String(RA::Ok))
        throw EQVException(QStringLiteral("There is no Green Card for this booking."));
    LoadStream(qGreenCard, At(reply, Reply::GreenCard));
    TReportInputs inputs;
    inputs.AddDataSet(QStringLiteral("dscCCGreenCard"), qGreenCard);
    RunLocalLayout(QStringLiteral("CCGreenCard.rav"), QString(), inputs);
}

// A server layout in the setting is queued; any other value, including an empty one, uses the
// layout built into the code.
void TdmReportRA::PrintBookingPayments(const QString& ABookingNo)
{
    const QString layout = Reports()->GetReportInternalBookingpayments().trimmed();
    if (IsServerLayout(layout))
        return QueueDocument(layout, ABookingNo);
    LoadBookingPaymentData(ABookingNo);
    // Parsed from the text above, so neither the layout folder nor a file is involved and the
    // report goes straight to Output.
    const TReportProject project = TReportProject::FromJson(QByteArray(BookingPaymentLayout));
    TReportInputs inputs;
    inputs.AddDataSet(QStringLiteral("fdbdBooking"), qryBooking).AddDataSet(QStringLiteral("fdbdPayment"), qryPayment);
    Output(project.Report(QString()), inputs);
}

void TdmReportRA::PrintCheckSheet(const QString& ABookingNo)
{
    OpenQuery(qChangeOvers, {{QStringLiteral("pBookingNo"), ABookingNo}});
    // The query sorts by descending sequence, so this is the latest vehicle, and it is the one
    // tested for a registration below.
    qChangeOvers->First();
    if (qChangeOvers->IsEmpty() || Text(qChangeOvers, "RegistrationNo").trimmed().isEmpty())
        throw EQVException(QStringLiteral("Cannot produce a check sheet without a vehicle."));
    // With several vehicles the user picks one; backing out ends quietly without a report.
    if (qChangeOvers->RecordCount() > 1 && !ChooseVehicle())
        return;
    // Read after the choice, since that moves the cursor away from the row tested above.
    const QString registration = Text(qChangeOvers, "RegistrationNo").trimmed();
    const QString vehicleKey = Text(qChangeOvers, "BKVeh").trimmed();
    // The chosen vehicle may differ from the one tested first, so its registration and key are
    // checked too; without both nothing is run.
    if (registration.isEmpty() || vehicleKey.isEmpty())
        return;
    const QString report =
        SettingLayout(QStringLiteral("REPORT_INTERNAL_CHECK_SHEET"), Reports()->GetReportInternalCheckSheet());
    // Unlike the other documents, this one is run by the server whatever the layout's ending. The
    // two lists are matched by position: the registration is RELATED_ITEM_ID and the vehicle key
    // BOOK_VEHICLE_ID.
    TUIManagerRegistry::Require<IServerReports>()->RunServerReport(
        report, {QStringLiteral("RELATED_ITEM_ID"), QStringLiteral("BOOK_VEHICLE_ID")}, {registration, vehicleKey});
}
