/*
 * Fetches, reshapes and prints a rental fleet's standard reports, or writes them to CSV. The data
 * comes either from service calls, whose replies LoadElement puts into memory tables, or from SQL
 * statements that OpenStatement copies into such tables. A run then sorts or filters its table and
 * hands it to RunRave, RunLayout or WriteCsv; the two layout paths and the tariff sheet end in the
 * replaceable Output. Tables are members shared between reports, so order, filter and remembered
 * arguments outlive a run. FillRateList must precede PrintTariff for all rates, and
 * AnalyseDaySheetBookings must precede the day-sheet reports.
 */
#include "Source/reports/UdmStandardReports.h"

#include "ClientCommon/UfrmReportPreview.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uRaveSystem.h"
#include "Common/qmUtils.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Source/billing/uVatRate.h"
#include "Source/reports/uTariffSheet.h"
#include "contracts/ManagementReportsContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "report/ReportEngine.h"
#include "report/ReportInputs.h"
#include "report/ReportLayout.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"
#include "vcl/StrUtils.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <cmath>

namespace {

namespace MR = ManagementReportsContract;

// Columns as "NAME:kind[size]": S text, M memo, D date-time, d date, I integer, s small
// integer, C currency, N decimal (4 places), F float, B boolean.
void Declare(TkbmMemTable* ATable, const QStringList& AColumns)
{
    for (const QString& c : AColumns) {
        // The last colon splits name from kind, so a name may itself hold spaces or colons.
        // "Client No:S10" gives the name "Client No", kind S and size 10. An entry needs a colon
        // with a letter after it, because the letter is read without a check.
        const int colon = c.lastIndexOf(u':');
        const QString name = c.left(colon);
        const QChar kind = c.at(colon + 1);
        // With no digits after the letter, toInt gives 0, so "MOT_DUE:D" is declared with size 0.
        const int size = c.mid(colon + 2).toInt();
        TFieldType type = ftString;
        switch (kind.unicode()) {
        case 'S': type = ftString; break;
        case 'M': type = ftMemo; break;
        case 'D': type = ftDateTime; break;
        case 'd': type = ftDate; break;
        case 'I': type = ftInteger; break;
        case 's': type = ftSmallint; break;
        case 'C': type = ftCurrency; break;
        case 'N': type = ftBCD; break;
        case 'F': type = ftFloat; break;
        case 'B': type = ftBoolean; break;
        }
        // For a decimal column the size is the number of decimal places, so it is fixed at 4 here
        // and digits after N would be ignored.
        ATable->FieldDefs().Add(name, type, type == ftBCD ? 4 : size);
    }
}

// Creates a named table for the constructor. Passing no columns marks the table as one that takes
// its structure from whatever is loaded later.
TkbmMemTable* NewTable(TComponent* AOwner, const char* AName, const QStringList& AColumns = {})
{
    auto* t = new TkbmMemTable(AOwner);
    t->setObjectName(QString::fromLatin1(AName));
    t->SetEnableVersioning(false);
    Declare(t, AColumns);
    // LoadElement reads this mark to choose between copying rows into fixed columns and replacing
    // the whole structure. It is kept as a property because the field definitions cannot tell: an
    // undeclared table has definitions too once it has been loaded.
    t->setProperty("declaredColumns", !AColumns.isEmpty());
    return t;
}

QString ShortDate(TDateTime ADate)
{
    return DateToStr(ADate);
}

QVariant Day(TDateTime ADate)
{
    return double(std::floor(ADate.Value()));
}

// Drops the time of day but keeps the date-time type in the variant, so the bounds of a period
// reach a service or a statement as whole days. 45000.75 becomes 45000.
QVariant DateValue(TDateTime ADate)
{
    return QVariant::fromValue(TDateTime(std::floor(ADate.Value())));
}

// The Rave data connections and the tables they show.
struct TConnection
{
    // The name under which a Rave layout looks up its data; it has to match the layout's spelling
    // of the connection.
    const char* Name;
    // A pointer to the member, not to a table, so that one constant list serves any instance;
    // RunRave resolves it against its own object.
    TkbmMemTable* TdmStandardReports::* Table;
};
// A table that a Rave report prints has to be listed here, since RunRave offers the layout no
// other data. The last two entries hold rows of client statements, the others rows of service
// replies.
const TConnection Connections[] = {
    {"dscVehDets", &TdmStandardReports::mtVehDets},
    {"dscmtAccountStats", &TdmStandardReports::mtAccountStats},
    {"dscBookDets", &TdmStandardReports::mtBookDets},
    {"dscJobDets", &TdmStandardReports::mtJobDets},
    {"dscBadRisk", &TdmStandardReports::mtBadRisk},
    {"dscOnStop", &TdmStandardReports::mtOnStop},
    {"dscInsExpiry", &TdmStandardReports::mtInsExpiry},
    {"dscTurnover", &TdmStandardReports::memTurnover},
    {"dscSiteRevenue", &TdmStandardReports::memSiteRevenue},
    {"dscAcctRevenue", &TdmStandardReports::memAcctRevenue},
    {"dscMileageSlippage", &TdmStandardReports::memMileageSlippage},
    {"dscInvoiceActivity", &TdmStandardReports::memInvoiceActivity},
    {"dscClientDet", &TdmStandardReports::memClientDet},
    {"dscChargeReport", &TdmStandardReports::memChargeReport},
    {"dscBookingAnalysis", &TdmStandardReports::memBookingAnalysis},
    {"dscMI_Bookings", &TdmStandardReports::memMI_Bookings},
    {"dscBookedOnDate", &TdmStandardReports::qryBookedOnDate},
    {"dscVehTypeBooked", &TdmStandardReports::q},
};

// The hidden columns, labels and display formats a table names in its properties, on its fields.
void ApplyFieldProperties(TkbmMemTable* ATable)
{
    // The settings live on the table because its fields are made anew when it opens. A name
    // without a matching field is passed over, here and in the two loops below.
    for (const QVariant& name : ATable->property("hiddenColumns").toList())
        if (TField* f = ATable->FindField(name.toString()))
            f->SetVisible(false);
    const QVariantMap labels = ATable->property("displayLabels").toMap();
    for (auto it = labels.constBegin(); it != labels.constEnd(); ++it)
        if (TField* f = ATable->FindField(it.key()))
            f->SetDisplayLabel(it.value().toString());
    const QVariantMap formats = ATable->property("displayFormats").toMap();
    for (auto it = formats.constBegin(); it != formats.constEnd(); ++it)
        if (TField* f = ATable->FindField(it.key()))
            f->SetDisplayFormat(it.value().toString());
}

} // namespace

// Creates the report tables, closed and empty, and the default output. Tables given columns keep
// them whatever a reply holds; the others have no structure until their first load. No service is
// called and no statement runs here.
TdmStandardReports::TdmStandardReports(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient)
{
    setObjectName(QStringLiteral("dmStandardReports"));
    mtVehDets = NewTable(
        this, "mtVehDets",
        {"FLEET_ID:S10",          "REG_NO:S20",         "BASE_SITE_NAME:S50",   "CURRENT_SITE_ID:S20",
         "CURRENT_SITE_NAME:S50", "VEH_GROUP:S5",      "VEH_MAKE:S15",         "VEH_MODEL:S38",
         "COLOUR:S40",            "CHASSIS_NO:S38",    "ENGINE_NO:S38",        "TRANSMISSION_TYPE:S9",
         "FUEL_TYPE:S8",          "WARRANTY_EXPIRY:D", "ROAD_TAX_EXPIRY:D",    "MOT_DUE:D",
         "NEXT_SERVICE_DATE:D",   "NEXT_SERVICE_MILES:I", "REGISTRATION_DATE:D", "ENTRY_DATE:D",
         "PURCHASE_PRICE:C",      "EXIT_MILEAGE:I",    "EXIT_DATE:D",          "ACTUAL_EXIT_MILEAGE:I",
         "ACTUAL_EXIT_DATE:D",    "ESTIMATED_HOLDING_COST:C", "TACHO_INSPECTION_DATE:D", "P11D:C",
         "INSURANCE_VALUE:C",     "SALE_PRICE:C",      "SOLD_PRICE:C",         "VEHICLE_STATUS:S12",
         "MILES_TO_DATE:I",       "PREDICTED_MILES:I", "LOST_MILES:I",         "BASE_SITE_ID:S20",
         "CO2_EMISSIONS:I"});
    mtAccountStats = NewTable(
        this, "mtAccountStats",
        {"INVOICESITE:S20",   "ACCOUNTNO:S9",     "ACCNAME:S30",    "RATE:S10",         "GROUP:S10",
         "DELIVERED:B",      "COLLECTED:B",      "GROUP_USED:S10", "INVOICE_NUMBER:S10", "SOURCE_OF_HIRE:S38",
         "CO_DATE:D",        "CO_TIME:D",        "CI_DATE:D",      "CI_TIME:d",        "PU_DATE:D",
         "PU_TIME:D",        "RETURN_DATE:D",    "RETURN_TIME:D",  "IS_CRES:B",        "IS_VOR:B",
         "IS_COI:B",         "RENTAL_INCOME:C",  "CDW_INCOME:C",   "OTHER_INCOME:C",   "DAYSSOLD:F",
         "TOTALINCOME:C",    "TOTALCOSTOFHIRE:C", "TOTALPROFIT:C", "DAILYINCOME:C",    "DAILYCOST:C",
         "DAILYPROFIT:C",    "PERIOD_INCOME:C",  "PERIOD_COST:C",  "PERIOD_PROFIT:C",  "BOOKINGNO:S10",
         "CLIENTNO:S10",     "SOURCE_OF_HIRE_DESC:S38"});
    mtBookDets = NewTable(this, "mtBookDets",
                          {"Client No:S10", "Account No:S9", "Name:S75", "Booking No:S10", "RegistrationNo:S20",
                           "SeqNo:s", "Required Group:S5", "Required CO Date:D", "Required CI Date:D",
                           "Required Rate:S10", "Status:S12", "Sub Total:N", "InvoiceSite:S20", "PUSite:S20",
                           "LengthOfHire:S10", "PricePerDay:S10", "RentalDays:I"});
    mtJobDets = NewTable(this, "mtJobDets",
                         {"Registration No:S20", "Job No:S10", "Name:S75", "Date:D", "Notes:M", "Description:S30",
                          "Supplier Invoice No:S10", "Current Mileage:I", "Net Price:N", "Gross Price:N"});
    mtBadRisk = NewTable(this, "mtBadRisk",
                         {"Name:S75", "Contact Address1:S50", "Contact Address2:S50", "Contact Town:S50",
                          "Contact County:S31", "Contact Post Code:S31", "Contact Telephone No:S31",
                          "Contact Ext No:S5", "Client No:S10", "Reason:M", "Licence No:S30", "Address 1:S50",
                          "Address 2:S50", "Town:S50", "County:S31", "Post Code:S31", "Telephone No:S31",
                          "Ext No:S5"});
    mtOnStop = NewTable(
        this, "mtOnStop",
        {"Name:S75", "Account No:S9", "Client No:S10", "Contact Address1:S50", "Contact Address2:S50",
         "Contact Town:S50", "Contact County:S31", "Contact Post Code:S31", "Contact Telephone No:S31",
         "Contact Ext No:S5", "Contact Name:S30", "Contact Fax No:S15", "Contact Mobile No:S15", "Employer Name:S75",
         "Employer Contact:S30", "Employer Address1:S50", "Employer Address2:S50", "Employer Town:S50",
         "Employer County:S31", "Employer Post Code:S31", "Employer Telephone No:S31", "Employer Ext No:S5",
         "Employer Fax No:S15"});
    mtInsExpiry = NewTable(this, "mtInsExpiry",
                           {"Client No:S10", "Insurance Company:S50", "Name:S75", "Contact Telephone No:S15",
                            "Starting Date:D", "Starting Time:S5", "Ending Date:D", "Ending Time:S5",
                            "Policy No:S30", "Client Contact Telephone No:S31"});
    memMileageSlippage = NewTable(this, "memMileageSlippage",
                                  {"BookingNo:S10", "PUDate:D", "PUTime:S5", "PR Current Mileage:I", "ReturnDate:D",
                                   "ReturnTime:S5", "CI Mileage:I", "Current Site:S20", "Return Site:S20",
                                   "Return BookingNo:S10"});
    memInvoiceActivity = NewTable(this, "memInvoiceActivity",
                                  {"InvoiceNo:S10", "Cash Sheet Id:S10", "AccountNo:S9", "InvoiceDate:D",
                                   "VatAmount:F", "GrossTotal:F", "Site_ID:S20", "Type:s", "Site Name:S50", "Name:S75",
                                   "Invs Posted:I", "NetTotal:N"});
    memClientDet = NewTable(this, "memClientDet",
                            {"Name:S75", "Account No:S9", "Client No:S10", "Contact Town:S50", "Contact County:S31",
                             "Contact Post Code:S31", "Client Type:S1", "Contact Telephone No:S31"});
    memMI_Bookings = NewTable(this, "memMI_Bookings",
                              {"BOOKED_ON:D", "Contact Name:S30", "Order Ref:S38", "Required Group:S5",
                               "Required CO Date:D", "Initial_ChargeTo:d", "OrigDaysHired:I", "ExtendedDaysHired:I",
                               "TotalDaysHire:I", "Required CI Date:D", "Sub Total:N", "ClientName:S75",
                               "BOOKED_BY:S28"});
    memEU4 = NewTable(this, "memEU4",
                      {"UPDATE_TYPE:S3", "START_DATE:d", "END_DATE:d", "Registration No:S20", "Make:S15", "Model:S38",
                       "DefField_Text_17:S50", "Registration Date:D", "GVW_SEATS:S20", "InsValue:N", "TYPE:S10",
                       "COVER:S4"});
    // BuildMileageRanges appends rows by position, so the order of these columns is part of its
    // contract: changing it means changing the value list there as well.
    memVehTravelledMiles_Range =
        NewTable(this, "memVehTravelledMiles_Range",
                 {"Site:S20", "RegistrationNo:S20", "Veh_Group:S5", "Veh_Make:S15", "Veh_Model:S20", "MilesTraveled:I",
                  "MilageRange:s"});
    // Columns of the reply.
    memTurnover = NewTable(this, "memTurnover");
    memSiteRevenue = NewTable(this, "memSiteRevenue");
    memAcctRevenue = NewTable(this, "memAcctRevenue");
    memChargeReport = NewTable(this, "memChargeReport");
    memBookingAnalysis = NewTable(this, "memBookingAnalysis");
    memVehTravelledMiles = NewTable(this, "memVehTravelledMiles");
    mtTariff = NewTable(this, "mtTariff");
    memTmplPerds = NewTable(this, "memTmplPerds");
    // Rows of the client statements.
    qryBookedOnDate = NewTable(this, "qryBookedOnDate");
    q = NewTable(this, "q");
    qrySnapShotUtil = NewTable(this, "qrySnapShotUtil");
    qryPemry2 = NewTable(this, "qryPemry2");
    qryBookingRevenue = NewTable(this, "qryBookingRevenue");
    qryBooking_AZ = NewTable(this, "qryBooking_AZ");
    qryPayment_AZ = NewTable(this, "qryPayment_AZ");
    qryBookingTotal_AZ = NewTable(this, "qryBookingTotal_AZ");
    // Field properties the table's fields take each time it opens.
    memMI_Bookings->setProperty("hiddenColumns", QStringList{QStringLiteral("ClientName"), QStringLiteral("BOOKED_BY")});
    memMI_Bookings->setProperty("displayLabels", QVariantMap{{QStringLiteral("BOOKED_BY"), QStringLiteral("Who Booked")}});
    memMI_Bookings->setProperty("displayFormats", QVariantMap{{QStringLiteral("Sub Total"), QStringLiteral("£0.00")}});
    // Keys are column names and values are the headings shown for them. The settings reach the
    // fields through ApplyFieldProperties when LoadElement opens the table.
    memEU4->setProperty(
        "displayLabels",
        QVariantMap{{QStringLiteral("UPDATE_TYPE"), QStringLiteral("Update Type")},
                    {QStringLiteral("START_DATE"), QStringLiteral("Start Date")},
                    {QStringLiteral("END_DATE"), QStringLiteral("End Date")},
                    {QStringLiteral("Registration No"), QStringLiteral("Vehicle Registration")},
                    {QStringLiteral("Model"), QStringLiteral("Full Model Description")},
                    {QStringLiteral("DefField_Text_17"), QStringLiteral("Engine Size")},
                    {QStringLiteral("Registration Date"), QStringLiteral("Year")},
                    {QStringLiteral("GVW_SEATS"), QStringLiteral("GVW / Seats")},
                    {QStringLiteral("InsValue"), QStringLiteral("Value")},
                    {QStringLiteral("TYPE"), QStringLiteral("Type")},
                    {QStringLiteral("COVER"), QStringLiteral("Cover")}});
    // The single exit for finished reports. Replacing it lets a caller receive the layout and its
    // inputs without a window or a printer. The inputs point at the module's tables, so a
    // replacement has to read the rows before it returns: some reports close their table straight
    // afterwards.
    Output = [](TLayoutKind AKind, const TReportLayout& ALayout, const TReportInputs& AInputs) {
        if (AKind == TLayoutKind::Rave) {
            GlobalCC()->rvRaveSystem->Execute(ALayout, AInputs);
            return;
        }
        // The pages are prepared before the window opens, and ShowModal returns once it is closed,
        // so the tables stay open for as long as the preview is up.
        TfrmReportPreview preview(TReportEngine::Prepare(ALayout, AInputs));
        preview.ShowModal();
    };
}

TdmStandardReports::~TdmStandardReports() = default;

// Sends one request and returns the raw reply. FetchRemembered, Fetch and PrintTariffPage each
// check for themselves that the reply is an array, since they treat a wrong one differently.
QVariant TdmStandardReports::Call(const TServiceFunction& AFunction, const QVariantList& AArgs)
{
    TQuorvelServiceHelper helper;
    return helper.Call(AFunction, AArgs);
}

// Puts one element of a reply into a table in one of three ways: an empty element clears the rows,
// an undeclared table is rebuilt from the element, and a declared table keeps its columns and
// takes only the rows. The callers run it before they sort, filter or print.
void TdmStandardReports::LoadElement(TkbmMemTable* ATable, const QVariant& AElement)
{
    // Three forms count as no rows: an invalid variant, a null one and a byte array of length
    // zero. They are caught here so that LoadFromVariant is not handed an element without data.
    const bool empty = !AElement.isValid() || AElement.isNull()
                       || (AElement.typeId() == QMetaType::QByteArray && AElement.toByteArray().isEmpty());
    if (empty) {
        // A reply without rows must not leave the last run's rows under new dates.
        if (ATable->Active())
            ATable->EmptyTable();
        else if (ATable->FieldDefs().Count() > 0) {
            // A table that has definitions is opened even without rows, so that a following sort
            // or layout finds its fields.
            ATable->Open();
            ApplyFieldProperties(ATable);
        }
        // A table with no definitions that was not open stays closed at this point. Code that
        // walks such a table must test Active first, as BuildMileageRanges does.
        return;
    }
    if (!ATable->property("declaredColumns").toBool()) {
        // The old structure goes first, because the reply of this run may have other columns than
        // the last one.
        ATable->Close();
        ATable->FieldDefs().Clear();
        ATable->LoadFromVariant(AElement);
        return;
    }
    // A declared table keeps its columns; the reply's are copied by name.
    TkbmMemTable reply;
    // The reply is unpacked into a table of its own, since loading it directly into ATable would
    // replace the declared columns and with them the names the layouts and sorts use.
    reply.LoadFromVariant(AElement);
    // Labels, formats and hidden columns are set only when the table is opened here; they last
    // while it stays open, so a run on an open table need not set them again.
    if (!ATable->Active()) {
        ATable->Open();
        ApplyFieldProperties(ATable);
    }
    ATable->EmptyTable();
    ATable->LoadFromDataSet(&reply);
    ATable->First();
}

// Fetches rows unless the table already holds those of the same arguments. A repeated run with
// equal arguments therefore prints the rows of the earlier call, not fresh ones. Each table must
// go with one ARemembered list, and code that changes rows of such a table changes what later
// reports see.
void TdmStandardReports::FetchRemembered(const TServiceFunction& AFunction, const QVariantList& AArgs,
                                         TkbmMemTable* ATable, QVariantList& ARemembered)
{
    // Both tests are needed: a closed table has no rows to reuse, even when the arguments match.
    // Date arguments are compared as numbers, so a different time of day on the same date already
    // leads to a new call.
    if (ATable->Active() && ARemembered == AArgs)
        return;
    const QVariant reply = Call(AFunction, AArgs);
    if (reply.typeId() != QMetaType::QVariantList)
        throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (Array)")
                                        .arg(QString::fromLatin1(reply.typeName())));
    LoadElement(ATable, At(reply.toList(), MR::Reply::Rows));
    // Stored last, so that a call that throws, or a reply that is no array, leaves the old
    // arguments beside the old rows they belong to.
    ARemembered = AArgs;
}

// Calls the service on each run and remembers nothing. False means that the reply was no array, on
// which the callers end quietly without printing; this differs from FetchRemembered, which throws.
// An array with an empty row element still gives true, so the report appears without rows.
bool TdmStandardReports::Fetch(const TServiceFunction& AFunction, const QVariantList& AArgs, TkbmMemTable* ATable)
{
    const QVariant reply = Call(AFunction, AArgs);
    if (reply.typeId() != QMetaType::QVariantList)
        return false;
    LoadElement(ATable, At(reply.toList(), MR::Reply::Rows));
    return true;
}

// Prints one report of the shared Rave project. The caller must have filled, sorted and filtered
// its table before, because the rows are passed on by pointer in whatever state they are.
void TdmStandardReports::RunRave(const QString& AReportName, const QVariantMap& AParameters)
{
    const TReportProject project = TRaveSystem::LoadProgramLayout(RaveProject);
    // Names are compared without regard to case. The check comes before the inputs are built, so
    // an unknown report ends in a message that names both the report and the project.
    if (!project.ReportNames().contains(AReportName, Qt::CaseInsensitive))
        throw EReport(QStringLiteral("The report \"%1\" is not in %2").arg(AReportName, RaveProject));
    TReportInputs inputs;
    // All the connections are offered, not only the one this report prints, so the method need not
    // know which tables a layout uses. Tables that are closed or left from earlier reports are
    // among them.
    for (const TConnection& c : Connections)
        inputs.AddDataSet(QString::fromLatin1(c.Name), this->*c.Table);
    inputs.Parameters = AParameters;
    Output(TLayoutKind::Rave, project.Report(AReportName), inputs);
}

// Prints a layout that has a file of its own. Unlike RunRave, it gets its data sets from the
// caller, under the names the layout uses, and passes the values as Variables rather than
// Parameters.
void TdmStandardReports::RunLayout(const QString& AFileName, const QMap<QString, TDataSet*>& ADataSets,
                                   const QVariantMap& AVariables)
{
    const QString file = TRaveSystem::ProgramLayoutFile(AFileName);
    // A missing layout shows nothing, as the report engine's load does.
    if (!QFileInfo::exists(file))
        return;
    const TReportProject project = TReportProject::LoadFromFile(file);
    TReportInputs inputs;
    inputs.DataSets = ADataSets;
    inputs.Variables = AVariables;
    Output(TLayoutKind::FastReport, project.Report(QString()), inputs);
}

// ------------------------------------------------------------ server-fed reports

void TdmStandardReports::RunInsuranceExpiryReport(TDateTime AFrom, TDateTime ATo)
{
    // The dates go out as day numbers with any time of day still in them, as in the other
    // remembered reports that take a period.
    FetchRemembered(MR::ClientInsuranceExpiry::Call, {AFrom.Value(), ATo.Value()}, mtInsExpiry, m_lastInsExpiry);
    mtInsExpiry->SortOn(QStringLiteral("Ending Date;Ending Time"));
    RunRave(QStringLiteral("rInsExpiry"), {{QStringLiteral("pFromDate"), ShortDate(AFrom)}, {QStringLiteral("pToDate"), ShortDate(ATo)}});
}

void TdmStandardReports::RunBadRiskReport(const QString& AClientName, const QString& AClientType)
{
    FetchRemembered(MR::BadRiskClient::Call, {AClientName}, mtBadRisk, m_lastBadRisk);
    mtBadRisk->SortOn(QStringLiteral("Name"));
    RunRave(QStringLiteral("rBadRisk"), {{QStringLiteral("pName"), AClientName}, {QStringLiteral("pAccType"), AClientType}});
}

// The client value, length of hire and price per day reports print the same rows in different
// orders. They share this table and its remembered arguments, so running all three for one
// selection calls the service once.
void TdmStandardReports::FetchContractValues(const QString& AInvoiceSite, const QString& APUSite,
                                             const QString& AOrigSite, TDateTime AFrom, TDateTime ATo)
{
    FetchRemembered(MR::ValueOfContract::Call, {AFrom.Value(), ATo.Value(), AInvoiceSite, APUSite, AOrigSite},
                    mtBookDets, m_lastContract);
}

// The common body of the three contract reports, which differ only in layout and sort column.
void TdmStandardReports::RunContractReport(const char* AReport, const char* ASort, const QString& AInvoiceSite,
                                           const QString& APUSite, const QString& AOrigSite, TDateTime AFrom,
                                           TDateTime ATo)
{
    FetchContractValues(AInvoiceSite, APUSite, AOrigSite, AFrom, ATo);
    // Sorted on each run, even when the rows were reused, because another contract report may have
    // left the shared table in its own order.
    mtBookDets->SortOn(QString::fromLatin1(ASort));
    RunRave(QString::fromLatin1(AReport), {{QStringLiteral("pFromDate"), ShortDate(AFrom)},
             {QStringLiteral("pToDate"), ShortDate(ATo)},
             {QStringLiteral("pInvoiceSite"), AInvoiceSite},
             {QStringLiteral("pPUSite"), APUSite},
             {QStringLiteral("pOrigSite"), AOrigSite}});
}

void TdmStandardReports::RunClientValueReport(const QString& AInvoiceSite, const QString& APUSite, const QString&,
                                              const QString& AOrigSite, TDateTime AFrom, TDateTime ATo)
{
    RunContractReport("rClientValueByName", "Name", AInvoiceSite, APUSite, AOrigSite, AFrom, ATo);
}

void TdmStandardReports::RunLengthOfHireReport(const QString& AInvoiceSite, const QString& APUSite, const QString&,
                                               const QString& AOrigSite, TDateTime AFrom, TDateTime ATo)
{
    RunContractReport("rLengthOfHire", "LengthOfHire", AInvoiceSite, APUSite, AOrigSite, AFrom, ATo);
}

void TdmStandardReports::RunPricePerDayReport(const QString& AInvoiceSite, const QString& APUSite, const QString&,
                                              const QString& AOrigSite, TDateTime AFrom, TDateTime ATo)
{
    RunContractReport("rPriceOfHirePerDay", "PricePerDay", AInvoiceSite, APUSite, AOrigSite, AFrom, ATo);
}

void TdmStandardReports::RunMaintenanceHistoryReport(const QString& ARegNo, const QString& AJobNo, TDateTime AFrom,
                                                     TDateTime ATo)
{
    FetchRemembered(MR::MaintenanceJobList::Call, {AFrom.Value(), ATo.Value(), ARegNo, AJobNo}, mtJobDets, m_lastJobs);
    mtJobDets->SortOn(QStringLiteral("Registration No"));
    RunRave(QStringLiteral("rMaintenanceHistory"), {{QStringLiteral("pFromDate"), ShortDate(AFrom)},
             {QStringLiteral("pToDate"), ShortDate(ATo)},
             {QStringLiteral("pRegNo"), ARegNo},
             {QStringLiteral("pJobNo"), AJobNo}});
}

void TdmStandardReports::RunOnStopReport(const QString& AClientName, const QString& AClientType)
{
    FetchRemembered(MR::ClientOnStop::Call, {AClientName, AClientType}, mtOnStop, m_lastOnStop);
    mtOnStop->SortOn(QStringLiteral("Name"));
    RunRave(QStringLiteral("rOnStop"), {{QStringLiteral("pName"), AClientName}, {QStringLiteral("pAccType"), AClientType}});
}

// Builds the table filter that picks the due vehicles of a period, both end dates included. The
// period goes only into this filter and not to the service, which is asked by site and scope.
QString TdmStandardReports::VehicleFilter(TVehicleFilter AKind, TDateTime AFrom, TDateTime ATo)
{
    const QString d1 = QuotedStr(ShortDate(AFrom)), d2 = QuotedStr(ShortDate(ATo));
    switch (AKind) {
    case TVehicleFilter::MOT:
        return QStringLiteral("(MOT_DUE  >= ") + d1 + QStringLiteral(") AND ") + QStringLiteral("(MOT_DUE  <= ") + d2
               + QStringLiteral(")");
    case TVehicleFilter::Tax:
        return QStringLiteral("(ROAD_TAX_EXPIRY  >= ") + d1 + QStringLiteral(") AND ")
               + QStringLiteral("(ROAD_TAX_EXPIRY  <= ") + d2 + QStringLiteral(")");
    // The date range and the mileage test are joined by OR, so mileage alone is enough. For a
    // period in March, a vehicle due in June is still listed if it has run 12,100 miles with its
    // service set at 12,000, and so is one whose miles are null.
    case TVehicleFilter::Service:
        return QStringLiteral("(NEXT_SERVICE_DATE  >= ") + d1 + QStringLiteral(" and ")
               + QStringLiteral(" NEXT_SERVICE_DATE  <= ") + d2 + QStringLiteral(") OR ")
               + QStringLiteral("(MILES_TO_DATE > NEXT_SERVICE_MILES or MILES_TO_DATE Is Null)");
    }
    return QString();
}

// The common body of the MOT, road tax and service reports. The table holds all vehicles of the
// chosen sites and scope, and the filter narrows them to the period, so a new period with the same
// sites and scope needs no service call.
void TdmStandardReports::RunVehicleReport(TVehicleFilter AKind, const char* AReport, const char* ASort,
                                          const QString& ACurrentSite, const QString& ABaseSite, bool AIncludeOffFleet,
                                          TDateTime AFrom, TDateTime ATo)
{
    FetchRemembered(MR::VehicleDetails::Call,
                    {ACurrentSite, ABaseSite, AIncludeOffFleet ? MR::ScopeWithOffFleet : MR::ScopeOnFleet}, mtVehDets,
                    m_lastVehicles);
    // The filter has to come off on success and on failure alike: the table and its remembered
    // rows are shared with the vehicle group report and the next due report, which would otherwise
    // start from a narrowed table.
    const auto filterOff = [this] { mtVehDets->SetFiltered(false); };
    mtVehDets->SetFilter(VehicleFilter(AKind, AFrom, ATo));
    mtVehDets->SetFiltered(true);
    try {
        mtVehDets->SortOn(QString::fromLatin1(ASort));
        RunRave(QString::fromLatin1(AReport), {{QStringLiteral("pFromDate"), ShortDate(AFrom)},
                 {QStringLiteral("pToDate"), ShortDate(ATo)},
                 {QStringLiteral("pCurrentSite"), ACurrentSite},
                 {QStringLiteral("pBaseSite"), ABaseSite}});
    } catch (...) {
        // Taken off before the exception travels on, so that a missing report or a cancelled
        // output leaves the table whole.
        filterOff();
        throw;
    }
    filterOff();
}

void TdmStandardReports::RunMOTDueReport(const QString& ACurrentSite, const QString& ABaseSite, bool AIncludeOffFleet,
                                         TDateTime AFrom, TDateTime ATo)
{
    RunVehicleReport(TVehicleFilter::MOT, "rMOTDue", "CURRENT_SITE_NAME", ACurrentSite, ABaseSite, AIncludeOffFleet,
                     AFrom, ATo);
}

void TdmStandardReports::RunRoadFundDueReport(const QString& ACurrentSite, const QString& ABaseSite,
                                              bool AIncludeOffFleet, TDateTime AFrom, TDateTime ATo)
{
    RunVehicleReport(TVehicleFilter::Tax, "rRoadFundDue", "CURRENT_SITE_NAME", ACurrentSite, ABaseSite,
                     AIncludeOffFleet, AFrom, ATo);
}

void TdmStandardReports::RunServiceDueReport(const QString& ACurrentSite, const QString& ABaseSite,
                                             bool AIncludeOffFleet, TDateTime AFrom, TDateTime ATo)
{
    RunVehicleReport(TVehicleFilter::Service, "rServiceDue", "CURRENT_SITE_NAME;REG_NO", ACurrentSite, ABaseSite,
                     AIncludeOffFleet, AFrom, ATo);
}

void TdmStandardReports::RunVehicleByGroupReport(const QString& ASite)
{
    // The same service, table and remembered arguments as the due reports. If one of those ran for
    // this current site with all base sites and off-fleet vehicles included, its rows are used
    // again here.
    FetchRemembered(MR::VehicleDetails::Call, {ASite, QLatin1String(MR::AllSites), MR::ScopeWithOffFleet}, mtVehDets,
                    m_lastVehicles);
    // Off-fleet vehicles are fetched and then hidden, rather than left out of the request. The
    // filter is switched off again on both ways out, as in RunVehicleReport.
    mtVehDets->SetFilter(QStringLiteral("(VEHICLE_STATUS <> 'OFF_FLEET')"));
    mtVehDets->SetFiltered(true);
    try {
        mtVehDets->SortOn(QStringLiteral("CURRENT_SITE_ID;VEH_GROUP"));
        RunRave(QStringLiteral("rVehDetByGrp"), {});
    } catch (...) {
        mtVehDets->SetFiltered(false);
        throw;
    }
    mtVehDets->SetFiltered(false);
}

// Prints the account statistics grouped by source of hire. Blanks around the source are removed
// first, since "Web" and "Web " would otherwise sort and group as two sources.
void TdmStandardReports::RunSourceOfBookingReport(const QString& ASite, TDateTime AFrom, TDateTime ATo)
{
    FetchRemembered(MR::AccountStats::Call, {AFrom.Value(), ATo.Value(), ASite}, mtAccountStats, m_lastAccountStats);
    // Trimmed before the sort: a row whose key changes under its order would be walked again or skipped.
    mtAccountStats->SortOn(QString());
    // Looked up once before the loop; the same field object gives the value of whichever row is
    // current.
    TField* source = mtAccountStats->FieldByName(QStringLiteral("SOURCE_OF_HIRE"));
    // The trimmed values stay in the remembered table, so a repeated run walks them again without
    // changing anything.
    for (mtAccountStats->First(); !mtAccountStats->Eof(); mtAccountStats->Next()) {
        mtAccountStats->Edit();
        source->SetAsString(source->AsString().trimmed());
        mtAccountStats->Post();
    }
    mtAccountStats->SortOn(QStringLiteral("SOURCE_OF_HIRE"));
    RunRave(QStringLiteral("rSourceOfBooking"), {{QStringLiteral("pFromDate"), ShortDate(AFrom)},
             {QStringLiteral("pToDate"), ShortDate(ATo)},
             {QStringLiteral("pCurrentSite"), ASite}});
}

// Reads the contact name of the site marked as head office, which the turnover report prints as
// its company name. If several sites carry the mark, the first row returned counts; with none the
// result is empty.
QString TdmStandardReports::CompanyContactName()
{
    TkbmMemTable head;
    OpenStatement(&head, QStringLiteral("select \"Contact Name\" from \"Site Details\" where hq <> 0"));
    head.First();
    return head.Eof() ? QString() : head.Fields()[0]->AsString();
}

// Sends whole days, unlike the remembered reports, and asks for the head office name only after
// the service has answered with an array.
void TdmStandardReports::RunTurnoverReport(const QString& ASite, TDateTime AFrom, TDateTime ATo)
{
    if (!Fetch(MR::Turnover::Call, {ASite, DateValue(AFrom), DateValue(ATo)}, memTurnover))
        return;
    RunRave(QStringLiteral("rTurnover"), {{QStringLiteral("pFromDate"), ShortDate(AFrom)},
             {QStringLiteral("pToDate"), ShortDate(ATo)},
             {QStringLiteral("pCompanyName"), CompanyContactName()}});
}

void TdmStandardReports::RunSiteRevenueReport(const QString& ASite, TDateTime AFrom, TDateTime ATo)
{
    if (!Fetch(MR::SiteRevenue::Call, {ASite, DateValue(AFrom), DateValue(ATo)}, memSiteRevenue))
        return;
    RunRave(QStringLiteral("rSiteRevenue"), {{QStringLiteral("pFromDate"), ShortDate(AFrom)}, {QStringLiteral("pToDate"), ShortDate(ATo)}});
}

void TdmStandardReports::RunAccountRevenueReport(TDateTime AFrom, TDateTime ATo)
{
    if (!Fetch(MR::AccountRevenue::Call, {DateValue(AFrom), DateValue(ATo)}, memAcctRevenue))
        return;
    RunRave(QStringLiteral("rAcctRevenue"), {{QStringLiteral("pFromDate"), ShortDate(AFrom)}, {QStringLiteral("pToDate"), ShortDate(ATo)}});
}

void TdmStandardReports::RunMileageSlippageReport(const QString& ASite, TDateTime AFrom, TDateTime ATo)
{
    // The arguments are matched by position, and the order differs between services: here the site
    // comes last, while turnover and site revenue take it first.
    if (!Fetch(MR::MileageSlippage::Call, {DateValue(AFrom), DateValue(ATo), ASite}, memMileageSlippage))
        return;
    RunRave(QStringLiteral("rMileageSlippage"), {});
}

void TdmStandardReports::RunInvoiceActivityReport(const QString& ASite, const QString& APosted, TDateTime AFrom,
                                                  TDateTime ATo)
{
    if (!Fetch(MR::InvoiceActivity::Call, {ASite, DateValue(AFrom), DateValue(ATo), APosted}, memInvoiceActivity))
        return;
    // Site comes before type and number, so that the rows of one site, and within it of one type,
    // follow each other in the layout.
    memInvoiceActivity->SortOn(QStringLiteral("Site_ID;Type;InvoiceNo"));
    RunRave(QStringLiteral("rInvoiceActivity"), {{QStringLiteral("pCurrentSite"), ASite},
             {QStringLiteral("pFromDate"), ShortDate(AFrom)},
             {QStringLiteral("pToDate"), ShortDate(ATo)}});
}

void TdmStandardReports::RunClientDetailsReport(const QString& ANameStart)
{
    if (!Fetch(MR::ClientDetails::Call, {ANameStart}, memClientDet))
        return;
    RunRave(QStringLiteral("rClientDet"), {});
}

void TdmStandardReports::RunChargeReport(const QString& ASite, TDateTime AFrom, TDateTime ATo)
{
    if (!Fetch(MR::ChargeReport::Call, {DateValue(AFrom), DateValue(ATo), ASite}, memChargeReport))
        return;
    RunRave(QStringLiteral("rChargeReport"), {{QStringLiteral("pFromDate"), ShortDate(AFrom)}, {QStringLiteral("pToDate"), ShortDate(ATo)}});
}

// Prints either all bookings or only the Cres ones. The same flag goes to the service and chooses
// the caption, so the heading agrees with what was asked for.
void TdmStandardReports::RunBookingAnalysisReport(const QString& ASite, bool ACResOnly, const QString& AAccountNo,
                                                  const QString& AUserName, TDateTime AFrom, TDateTime ATo)
{
    // User name and account number are trimmed here, so that stray blanks from an input box do not
    // become part of the search value.
    if (!Fetch(MR::BookingAnalysis::Call,
               {DateValue(AFrom), DateValue(ATo), ASite, ACResOnly, AUserName.trimmed(), AAccountNo.trimmed()},
               memBookingAnalysis))
        return;
    RunRave(QStringLiteral("rBookingAnalysis"), {{QStringLiteral("pFromDate"), ShortDate(AFrom)},
             {QStringLiteral("pToDate"), ShortDate(ATo)},
             {QStringLiteral("pBookingAnalysis"),
              ACResOnly ? QStringLiteral("Cres Bookings Only") : QStringLiteral("All Bookings")}});
}

void TdmStandardReports::RunMIReport(const QString& AAccountNo, TDateTime AFrom, TDateTime ATo)
{
    if (!Fetch(MR::MIReport::Call, {DateValue(AFrom), DateValue(ATo), AAccountNo.trimmed()}, memMI_Bookings))
        return;
    // Sorted by client first, although ClientName is one of the columns marked hidden for this
    // table: hiding affects display, not the use as a key.
    memMI_Bookings->SortOn(QStringLiteral("ClientName;BOOKED_ON"));
    RunRave(QStringLiteral("rMI_Report"), {{QStringLiteral("pFromDate"), ShortDate(AFrom)}, {QStringLiteral("pToDate"), ShortDate(ATo)}});
}

namespace {

// Writes a table as CSV so that the target file is either complete or untouched. QSaveFile writes
// to a temporary file and puts it in place on commit; if SaveToCSV throws, the file object is
// destroyed without a commit and an existing file keeps its contents.
void WriteCsv(TkbmMemTable* ATable, const QString& AFileName, bool AHeader)
{
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFileStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, file.errorString()));
    ATable->SaveToCSV(file, AHeader);
    // Errors met while writing also show up here, because commit fails if an earlier write did;
    // without this test a full disk would go unnoticed.
    if (!file.commit())
        throw EFileStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, file.errorString()));
}

} // namespace

// The same request, table and order as RunMIReport, ending in a file with a header line instead of
// a layout. The service is asked again even directly after the printed report.
void TdmStandardReports::ExportMIReport(const QString& AAccountNo, const QString& AFileName, TDateTime AFrom,
                                        TDateTime ATo)
{
    if (!Fetch(MR::MIReport::Call, {DateValue(AFrom), DateValue(ATo), AAccountNo.trimmed()}, memMI_Bookings))
        return;
    memMI_Bookings->SortOn(QStringLiteral("ClientName;BOOKED_ON"));
    WriteCsv(memMI_Bookings, AFileName, true);
}

void TdmStandardReports::ExportEU4Report(const QString& AFileName, TDateTime AFrom, TDateTime ATo)
{
    if (!Fetch(MR::EU4Report::Call, {DateValue(AFrom), DateValue(ATo)}, memEU4))
        return;
    // Written without a header line and in the order of the reply, unlike the other two exports,
    // which begin with one.
    WriteCsv(memEU4, AFileName, false);
}

// Sorts a distance into one of four bands, highest first. The limits belong to the lower band:
// 2001 miles gives 1, 2000 gives 2, 500 gives 3, and 0 or less gives 4.
int TdmStandardReports::MileageBand(int AMiles)
{
    if (AMiles > 2000)
        return 1;
    if (AMiles > 500)
        return 2;
    if (AMiles > 0)
        return 3;
    return 4;
}

// Folds the travelled-miles rows into one row per run of equal registration numbers, with the
// miles added up and banded. Rows of 300 and 250 miles for one vehicle give a single row of 550 in
// band 2. The rows of a vehicle must follow each other in the reply, because only neighbours are
// compared.
void TdmStandardReports::BuildMileageRanges()
{
    TkbmMemTable* range = memVehTravelledMiles_Range;
    if (!range->Active())
        range->Open();
    range->EmptyTable();
    // The source stays closed when the first reply had no rows. The result has already been
    // emptied above, so the report then shows no vehicles rather than those of an earlier run.
    if (!memVehTravelledMiles->Active())
        return;
    TkbmMemTable* rows = memVehTravelledMiles;
    int total = 0;
    for (rows->First(); !rows->Eof();) {
        const QString reg = rows->FieldByName(QStringLiteral("RegistrationNo"))->AsString();
        total += rows->FieldByName(QStringLiteral("veh_travelled"))->AsInteger();
        // Read before the move to the next row, as the end of a run is known only when the cursor
        // has left it. Site, group, make and model are thus those of the vehicle's last row. The
        // order of the values follows the columns of memVehTravelledMiles_Range.
        const QVariantList last{rows->FieldByName(QStringLiteral("PUSite"))->Value(), reg,
                                rows->FieldByName(QStringLiteral("Group"))->Value(),
                                rows->FieldByName(QStringLiteral("Make"))->Value(),
                                rows->FieldByName(QStringLiteral("Model"))->Value()};
        rows->Next();
        // The end of the table closes a run as well; without the Eof test the last vehicle's row
        // could be lost.
        if (!rows->Eof() && rows->FieldByName(QStringLiteral("RegistrationNo"))->AsString() == reg)
            continue;
        range->AppendRecord(last + QVariantList{total, MileageBand(total)});
        // Reset only after a vehicle has been written, because the continue above has to carry the
        // sum on to its next row.
        total = 0;
    }
}

void TdmStandardReports::RunVehicleMilesTravelledReport(const QString& ASite, bool AExcludeVOR, TDateTime AFrom,
                                                        TDateTime ATo)
{
    if (!Fetch(MR::VehicleTravelledMiles::Call, {DateValue(AFrom), DateValue(ATo), ASite, AExcludeVOR},
               memVehTravelledMiles))
        return;
    BuildMileageRanges();
    // The band leads the order, so vehicles with the most miles come first, and within a band they
    // follow by site.
    memVehTravelledMiles_Range->SortOn(QStringLiteral("MilageRange;Site"));
    RunLayout(QStringLiteral("VehTravelledMiles.fr3"),
              {{QStringLiteral("fdbdVehTravelledMiles"), memVehTravelledMiles_Range}},
              {{QStringLiteral("pFromDt"), ShortDate(AFrom)}, {QStringLiteral("pToDt"), ShortDate(ATo)}});
}

// ------------------------------------------------------------ the tariff rate sheet

void TdmStandardReports::FillGroupList(QComboBox* AList)
{
    AList->clear();
    AList->addItem(QStringLiteral("All"));
    TkbmMemTable* groups = GlobalCC()->mtGroup;
    // With the shared group table closed, the list offers only "All".
    if (!groups->Active())
        return;
    for (groups->First(); !groups->Eof(); groups->Next())
        AList->addItem(groups->FieldByName(QStringLiteral("Group"))->AsString());
}

void TdmStandardReports::FillRateList(QComboBox* AList)
{
    TkbmMemTable rates;
    OpenStatement(&rates, QStringLiteral("select distinct \"Rate\" from TARIFF order by \"Rate\""));
    // The rates are kept in a member as well as in the list, because PrintTariff takes its rates
    // from there when "All" is chosen. If this has not run, that choice covers no rates and prints
    // nothing.
    m_rates.clear();
    AList->clear();
    AList->addItem(QStringLiteral("All"));
    for (rates.First(); !rates.Eof(); rates.Next()) {
        m_rates << rates.Fields()[0]->AsString();
        AList->addItem(m_rates.last());
    }
}

// Finds the text of a period by walking the periods of the page loaded last, and returns an empty
// string if the table is closed or the id is absent. It moves the cursor of memTmplPerds although
// the method is const.
QString TdmStandardReports::GetPeriodDescription(const QString& APeriodId) const
{
    if (!memTmplPerds->Active())
        return QString();
    for (memTmplPerds->First(); !memTmplPerds->Eof(); memTmplPerds->Next())
        if (memTmplPerds->FieldByName(QStringLiteral("Period_Rec_ID"))->AsString() == APeriodId)
            return memTmplPerds->FieldByName(QStringLiteral("Description"))->AsString();
    return QString();
}

// Fetches one group and rate and adds its sheet to the builder. The result is false, with nothing
// loaded or added, if the reply is no array.
bool TdmStandardReports::PrintTariffPage(const QString& AGroup, const QString& ARate, TTariffSheetBuilder& ABuilder)
{
    const QVariant reply = Call(MR::TariffDetails::Call, {AGroup, ARate});
    if (reply.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList elements = reply.toList();
    // Both tables are filled before AddSheet is called, because the grid is passed to it directly
    // and the period texts are looked up through the callback. The next page overwrites both, so
    // they describe one page at a time.
    LoadElement(mtTariff, At(elements, MR::TariffDetails::Reply::Grid));
    LoadElement(memTmplPerds, At(elements, MR::TariffDetails::Reply::Periods));
    m_templateRef = At(elements, MR::TariffDetails::Reply::TemplateRef).toString();
    ABuilder.AddSheet(m_templateRef, AGroup, ARate, mtTariff,
                      [this](const QString& AId) { return GetPeriodDescription(AId); });
    return true;
}

// Prints a sheet for each pair of the chosen groups and rates. "All" stands for the groups of the
// shared table or the rates of m_rates, and each pair costs one service call: 3 groups and 4 rates
// make 12.
void TdmStandardReports::PrintTariff(const QString& AGroup, const QString& ARate)
{
    const bool allGroups = AGroup == QLatin1String("All"), allRates = ARate == QLatin1String("All");
    QStringList groups{AGroup}, rates{ARate};
    if (allGroups) {
        groups.clear();
        TkbmMemTable* g = GlobalCC()->mtGroup;
        if (g->Active())
            for (g->First(); !g->Eof(); g->Next())
                groups << g->FieldByName(QStringLiteral("Group"))->AsString();
    }
    if (allRates)
        rates = m_rates;
    TTariffSheetBuilder builder;
    // The result of a page is not looked at, so one pair without a usable reply does not stop the
    // others. Pages come group by group, with the rates in list order within a group.
    for (const QString& group : groups)
        for (const QString& rate : rates)
            PrintTariffPage(group, rate, builder);
    // No group had a tariff of the rate: no sheet, no empty page.
    if (builder.SheetCount() == 0)
        return;
    TReportInputs inputs;
    // The rows belong to the builder, which lives until this method ends, and therefore still
    // exist while Output runs.
    inputs.AddDataSet(TTariffSheetBuilder::DataSetName, builder.Rows());
    Output(TLayoutKind::Rave, builder.Layout(), inputs);
}

// ------------------------------------------------------------ client statements

void TdmStandardReports::OpenStatement(TkbmMemTable* ATable, const QString& ASql, const QVariantMap& AParams,
                                       const QList<QPair<QString, int>>& AExtra)
{
    // The query is local: its rows are copied into ATable, where they can be sorted, filtered and
    // edited after the query is gone. The previous contents and structure of ATable are given up,
    // but only once the new statement has opened, so a failing statement leaves the table as it
    // was.
    TMWClientQuery query;
    query.SetClient(kbmmwPlClient());
    query.SetSQL(ASql);
    for (auto it = AParams.constBegin(); it != AParams.constEnd(); ++it)
        query.ParamByName(it.key()).Value = it.value();
    query.Open();
    ATable->Close();
    ATable->FieldDefs().Clear();
    for (int i = 0; i < query.Fields().Count(); ++i) {
        const TField* f = query.Fields()[i];
        ATable->FieldDefs().Add(f->FieldName(), f->DataType(), f->Size());
    }
    // Extra columns come after those of the statement and get no value from it; the caller fills
    // them row by row afterwards. They must be defined before the table opens.
    for (const auto& [name, type] : AExtra)
        ATable->FieldDefs().Add(name, TFieldType(type));
    ATable->Open();
    ATable->LoadFromDataSet(&query);
    ATable->First();
}

// Builds the part of the WHERE clause that depends on the user's choices. Each piece starts with
// AND, so the text can only follow a statement that already has a condition.
QString TdmStandardReports::BookedOnDateConditions(const QString& ASite, const QString& AAccount, bool AExcludeVOR,
                                                   TDateTime AFrom, TDateTime ATo)
{
    const QString pattern = QStringLiteral("mm/dd/yyyy");
    // The upper bound is the start of the day after ATo and is itself excluded. An entry made at
    // 23:59 on the last day is therefore counted, which a comparison with the bare date would
    // miss.
    QString line = QStringLiteral(" AND AUDIT.DATETIME >= ")
                   + QuotedStr(FormatDateTime(pattern, TDateTime(std::floor(AFrom.Value()))))
                   + QStringLiteral(" AND AUDIT.DATETIME < ")
                   + QuotedStr(FormatDateTime(pattern, TDateTime(std::floor(ATo.Value()) + 1)));
    if (ASite != QLatin1String("All"))
        line += QStringLiteral(" AND \"Booking\".\"InvoiceSite\" = ") + QuotedStr(ASite);
    if (!AAccount.isEmpty()) {
        // A star or percent sign turns the comparison into a LIKE: "AB*" becomes LIKE 'AB%', while
        // plain "AB1" must match exactly.
        if (AAccount.contains(u'*') || AAccount.contains(u'%')) {
            QString like = AAccount;
            const qsizetype star = like.indexOf(u'*');
            if (star >= 0)
                like.replace(star, 1, u'%');
            line += QStringLiteral(" AND \"Client\".\"Account No\" LIKE ") + QuotedStr(like);
        } else
            line += QStringLiteral(" AND \"Client\".\"Account No\" = ") + QuotedStr(AAccount);
    }
    if (AExcludeVOR)
        line += QStringLiteral(" AND \"Booking\".\"VOR\" = 0");
    return line;
}

void TdmStandardReports::RunBookedOnDateReport(const QString& ASite, const QString& AAccount, bool AExcludeVOR,
                                               TDateTime AFrom, TDateTime ATo)
{
    // Bookings are dated by their audit entries, so a booking with two matching entries appears
    // twice. The SeqNo condition takes only the first vehicle line and so keeps a booking with
    // several vehicles from being repeated for each of them.
    const QString base = QStringLiteral(
        "SELECT \"Booking\".\"Rental No\", \"Booking\".\"Booking No\", \"Booking\".\"Gross Total\", "
        "\"Booking\".\"Sub Total\", \"Booking\".\"Required CO Date\", \"Booking\".\"Required CI Date\", "
        "\"Booking\".\"InvoiceSite\", \"Booking\".\"Required Group\", \"Client\".\"Name\", \"Client\".\"Account No\", "
        "\"BookVehicle\".\"RegistrationNo\", AUDIT.DATETIME, AUDIT.FULLNAME, \"Site Details\".\"Site Name\" "
        "FROM \"Booking\" INNER JOIN \"BookVehicle\" ON \"Booking\".\"Booking No\" = \"BookVehicle\".\"BookingNo\" "
        "INNER JOIN \"Client\" ON \"Booking\".\"Client No\" = \"Client\".\"Client No\" "
        "INNER JOIN AUDIT ON \"Booking\".\"Booking No\" = AUDIT.TOPICID "
        "INNER JOIN \"Site Details\" ON \"Booking\".\"InvoiceSite\" = \"Site Details\".\"Site ID\" "
        "WHERE AUDIT.ERRORMSG = 'No Error' AND \"BookVehicle\".\"SeqNo\" = 1 AND "
        "(AUDIT.secconitemsid = 'frmBooking.btnConfirm' OR AUDIT.secconitemsid = 'frmBooking.pbCResOK')");
    OpenStatement(qryBookedOnDate,
                  base + BookedOnDateConditions(ASite, AAccount.trimmed(), AExcludeVOR, AFrom, ATo)
                      + QStringLiteral("\nORDER BY \"Booking\".\"InvoiceSite\", \"AUDIT\".\"DATETIME\", "
                                       "\"Booking\".\"Required CO Date\""));
    RunRave(QStringLiteral("rBookedOnDate"), {{QStringLiteral("pFromDate"), ShortDate(AFrom)},
             {QStringLiteral("pToDate"), ShortDate(ATo)},
             {QStringLiteral("pSiteID"), ASite}});
}

void TdmStandardReports::RunVehicleTypeBookedReport(const QString& AInvoiceSite, const QString& APUSite,
                                                    const QString&, const QString& AOrigSite, TDateTime AFrom,
                                                    TDateTime ATo)
{
    // The chosen invoice, pick-up and originating sites count: the printed choices are the rows'.
    QString sql = QStringLiteral(
        "select \"PUSite\", \"Required Group\", count(\"Booking No\") as NO_OF_BOOKINGS, "
        "sum(\"Required CI Date\" - \"Required CO Date\" + 1) as NO_OF_DAYS "
        "from \"Booking\" inner join \"BookVehicle\" on \"Booking\".\"Booking No\" = \"BookVehicle\".\"BookingNo\" "
        "where \"Booking\".\"Status\" <> 'ENQUIRY' and \"SeqNo\" = 1 "
        "and \"Booking\".\"Required CO Date\" >= :iFromDt and \"Booking\".\"Required CO Date\" <= :iToDt");
    // The parameters grow together with the text below: a name is added only when its condition
    // is, as OpenStatement sets each entry on the query by name. Days are counted in the statement
    // with both ends included, so out on the 10th and in on the 12th makes 3.
    QVariantMap params{{QStringLiteral("iFromDt"), DateValue(AFrom)}, {QStringLiteral("iToDt"), DateValue(ATo)}};
    if (AInvoiceSite != QLatin1String("All")) {
        sql += QStringLiteral(" and \"Booking\".\"InvoiceSite\" = :iInvSite");
        params.insert(QStringLiteral("iInvSite"), AInvoiceSite);
    }
    if (APUSite != QLatin1String("All")) {
        sql += QStringLiteral(" and \"BookVehicle\".\"PUSite\" = :iPUSite");
        params.insert(QStringLiteral("iPUSite"), APUSite);
    }
    // An empty originating site means no restriction, just like "All"; for the other two sites
    // only "All" does.
    if (!AOrigSite.isEmpty() && AOrigSite != QLatin1String("All")) {
        sql += QStringLiteral(" and \"Booking\".\"OriginatingSite\" = :iOrigSite");
        params.insert(QStringLiteral("iOrigSite"), AOrigSite);
    }
    // Added last, since the conditions must all stand before the grouping.
    sql += QStringLiteral(" group by \"PUSite\", \"Required Group\"");
    OpenStatement(q, sql, params);
    RunRave(QStringLiteral("rTypeOfCarBooked"), {{QStringLiteral("pFromDate"), ShortDate(AFrom)},
             {QStringLiteral("pToDate"), ShortDate(ATo)},
             {QStringLiteral("pInvoiceSite"), AInvoiceSite},
             {QStringLiteral("pPUSite"), APUSite},
             {QStringLiteral("pOrigSite"), AOrigSite}});
}

void TdmStandardReports::RunSnapshotUtilisationReport()
{
    // The joins are inner ones, so a vehicle is listed only if it has a matching group, category
    // and site as well as its statistics row.
    OpenStatement(qrySnapShotUtil,
                  QStringLiteral(
                      "select \"Vehicle Stats\".\"Registration No\", \"Vehicle Stats\".\"Status\", "
                      "\"Vehicle Stats\".VOR, \"Vehicle\".\"Current Site\", \"Vehicle\".\"Model\", "
                      "\"Vehicle\".\"Group\", VEH_CATEGORY.\"Description\", \"Vehicle\".\"Cross Hire\", "
                      "\"Vehicle\".\"Pool Car\", \"Site Details\".\"Site Name\" from \"Vehicle Stats\" "
                      "inner join \"Vehicle\" on \"Vehicle Stats\".\"Registration No\" = \"Vehicle\".\"Registration No\" "
                      "inner join \"Group\" on \"Vehicle\".\"Group\" = \"Group\".\"Group\" "
                      "inner join VEH_CATEGORY on \"Group\".\"Category ID\" = VEH_CATEGORY.\"Category ID\" "
                      "inner join \"Site Details\" on \"Vehicle\".\"Current Site\" = \"Site Details\".\"Site ID\" "
                      "where \"Vehicle Stats\".\"Status\" <> 'OFF_FLEET'"));
    qrySnapShotUtil->SortOn(QStringLiteral("Current Site;Description"));
    RunLayout(QStringLiteral("SnapShotUtil.fr3"), {{QStringLiteral("frxDBDataset1"), qrySnapShotUtil}}, {});
    // The snapshot is read anew on each run, so its rows are not kept once the layout has been
    // shown.
    qrySnapShotUtil->Close();
}

// Counts the chargeable days between two moments given as a date and a time text. A part day
// counts once it reaches 4 hours, and the result is at least 1.
int TdmStandardReports::OnHireDays(TDateTime AOutDate, const QString& AOutTime, TDateTime AInDate,
                                   const QString& AInTime)
{
    const TDateTime outTime = StrToTime(AOutTime), inTime = StrToTime(AInTime);
    // Whole minutes, so that float noise cannot move a boundary.
    const qint64 minutes = (qint64(std::floor(AInDate.Value())) - qint64(std::floor(AOutDate.Value()))) * 24 * 60
                           + qRound64(inTime.Value() * 24 * 60) - qRound64(outTime.Value() * 24 * 60);
    // Adding 20 hours before the whole division makes a remainder of 4 hours or more round up. Out
    // on the 10th at 09:00 and in on the 12th at 12:59 is 3119 minutes, which gives 4319 / 1440 =
    // 2 days; one minute later it is 4320 / 1440 = 3.
    const qint64 days = (minutes + 20 * 60) / (24 * 60);
    // Short hires and returns dated before the start both count as one day, which also keeps the
    // divisor in RatePerDay above zero.
    return days <= 0 ? 1 : int(days);
}

// Spreads a rental total over the days and rounds to pence, so 100.00 over 3 days gives 33.33.
// ADays must not be zero; OnHireDays guarantees that for the caller here.
Currency TdmStandardReports::RatePerDay(Currency ARentalTotal, int ADays)
{
    return RoundCurrency2DP(ARentalTotal / Currency(double(ADays)));
}

// Loads the vehicles now on hire and fills three working columns that the statement cannot supply.
// Both Pemry reports and the export start from it, so a change here affects all three.
void TdmStandardReports::OpenOnHire()
{
    OpenStatement(
        qryPemry2,
        QStringLiteral(
            "select \"Booking\".VOR, \"Client\".\"Account No\", \"Client\".\"Name\", \"Vehicle\".\"Registration No\", "
            "\"Vehicle\".\"Make\", \"Vehicle\".\"Model\", \"Booking\".\"Rental No\", \"BookVehicle\".\"PUDate\", "
            "\"BookVehicle\".\"PUTime\", \"Booking\".\"InvoiceSite\", \"Booking\".\"Required CO Date\", "
            "\"Booking\".\"Required CO Time\", \"Booking\".\"Required CI Date\", \"Booking\".\"Required CI Time\", "
            "\"Vehicle\".\"Cross Hire\", \"Booking\".\"Rental Total\", \"Booking\".\"Sub Total\", "
            "\"Booking\".CONTRACTHIRE from \"BookVehicle\" "
            "inner join \"Booking\" on \"BookVehicle\".\"BookingNo\" = \"Booking\".\"Booking No\" "
            "inner join \"Client\" on \"Booking\".\"Client No\" = \"Client\".\"Client No\" "
            "inner join \"Vehicle\" on \"BookVehicle\".\"RegistrationNo\" = \"Vehicle\".\"Registration No\" "
            "where \"BookVehicle\".\"Status\" = 'ON HIRE'"),
        {}, {{QStringLiteral("BOOKING_DESCRIPTION"), ftString}, {QStringLiteral("RATE_PER_DAY"), ftCurrency},
             {QStringLiteral("NUM_DAYS"), ftInteger}});
    // The working columns as each row is read; they stay out of the export.
    TkbmMemTable* t = qryPemry2;
    for (t->First(); !t->Eof(); t->Next()) {
        const int days = OnHireDays(t->FieldByName(QStringLiteral("Required CO Date"))->AsDateTime(),
                                    t->FieldByName(QStringLiteral("Required CO Time"))->AsString(),
                                    t->FieldByName(QStringLiteral("Required CI Date"))->AsDateTime(),
                                    t->FieldByName(QStringLiteral("Required CI Time"))->AsString());
        // The flags are read as numbers and any value but zero counts as set, so both 1 and -1
        // mean yes.
        const bool vor = t->FieldByName(QStringLiteral("VOR"))->AsInteger() != 0;
        const bool cross = t->FieldByName(QStringLiteral("Cross Hire"))->AsInteger() != 0;
        t->Edit();
        t->FieldByName(QStringLiteral("NUM_DAYS"))->SetAsInteger(days);
        t->FieldByName(QStringLiteral("RATE_PER_DAY"))
            ->SetAsCurrency(RatePerDay(t->FieldByName(QStringLiteral("Rental Total"))->AsCurrency(), days));
        t->FieldByName(QStringLiteral("BOOKING_DESCRIPTION"))
            ->SetAsString(vor && cross ? QStringLiteral("VOR and Cross Hire")
                          : vor        ? QStringLiteral("VOR")
                          : cross      ? QStringLiteral("Cross Hire")
                                       : QStringLiteral("Rental"));
        t->Post();
    }
    // Sorted after the loop, when the edits are done, so the walk above goes through the table in
    // the order it was loaded.
    t->SortOn(QStringLiteral("InvoiceSite;Account No"));
}

void TdmStandardReports::RunPemry2Report()
{
    OpenOnHire();
    RunLayout(QStringLiteral("Pemry2.fr3"), {{QStringLiteral("frxPemry2"), qryPemry2}}, {});
    qryPemry2->Close();
}

void TdmStandardReports::RunPemry3Report()
{
    OpenOnHire();
    // This layout looks for its data under the same name as the Pemry2 one, since both print the
    // same rows.
    RunLayout(QStringLiteral("Pemry3.fr3"), {{QStringLiteral("frxPemry2"), qryPemry2}}, {});
    qryPemry2->Close();
}

void TdmStandardReports::ExportPemry2Report(const QString& AFileName)
{
    OpenOnHire();
    // The working columns are the report's, not the file's.
    TkbmMemTable file;
    // The file table is built from the columns that are to be exported, and loading it then copies
    // only those. A further working column added in OpenOnHire would have to be excluded here too,
    // or it would appear in the file.
    for (int i = 0; i < qryPemry2->Fields().Count(); ++i) {
        const TField* f = qryPemry2->Fields()[i];
        const QString name = f->FieldName();
        if (name != QLatin1String("BOOKING_DESCRIPTION") && name != QLatin1String("RATE_PER_DAY")
            && name != QLatin1String("NUM_DAYS"))
            file.FieldDefs().Add(name, f->DataType(), f->Size());
    }
    file.Open();
    file.LoadFromDataSet(qryPemry2);
    WriteCsv(&file, AFileName, true);
    qryPemry2->Close();
    // Reached only after the file has been put in place, because WriteCsv throws when it cannot be
    // written.
    ShowMessage(QStringLiteral("Export Completed"));
}

// ------------------------------------------------------------ booking revenue and the day-sheet analysis

void TdmStandardReports::RunBookingRevenueReport(const QString& ASite, const QString& AClientType, int AVatOption,
                                                 TDateTime AFrom, TDateTime ATo)
{
    // Sums the bookings by site, where the date and the site are those of the banking sheet a
    // booking belongs to, not of the hire itself. The optional conditions are added next and the
    // grouping after them.
    QString sql = QStringLiteral(
        "select \"Banking Header\".\"Site ID\", \"Site Details\".\"Site Name\", sum(\"Booking\".\"Sub Total\") as "
        "\"sub total\", sum(\"Booking\".\"Vat Amount\") as \"vat total\", sum(\"Booking\".\"Gross Total\") as "
        "\"gross total\" from \"Banking Header\" inner join \"Booking\" on \"Banking Header\".\"Banking Sheet Ref\" = "
        "\"Booking\".\"Cash Sheet Id\" inner join \"Site Details\" on \"Banking Header\".\"Site ID\" = "
        "\"Site Details\".\"Site ID\" where \"Banking Header\".\"Date\" >= :StDate and \"Banking Header\".\"Date\" <= "
        ":EndDate");
    // Any other client type, "All" included, adds no condition and so covers both kinds of
    // customer. The VAT option below works the same way: only 1 and 2 restrict the rows.
    if (AClientType == QLatin1String("CASH"))
        sql += QStringLiteral(" and \"Booking\".\"Cust is an Account\" = 0");
    else if (AClientType == QLatin1String("ACCOUNT"))
        sql += QStringLiteral(" and \"Booking\".\"Cust is an Account\" <> 0");
    if (AVatOption == 1)
        sql += QStringLiteral(" and \"Booking\".\"Vat Amount\" <> 0");
    else if (AVatOption == 2)
        sql += QStringLiteral(" and \"Booking\".\"Vat Amount\" = 0");
    QVariantMap params{{QStringLiteral("StDate"), DateValue(AFrom)}, {QStringLiteral("EndDate"), DateValue(ATo)}};
    if (ASite != QLatin1String("All")) {
        sql += QStringLiteral(" and \"Banking Header\".\"Site ID\" = :SiteId");
        params.insert(QStringLiteral("SiteId"), ASite);
    }
    sql += QStringLiteral(" group by \"Banking Header\".\"Site ID\", \"Site Details\".\"Site Name\" order by "
                          "\"Banking Header\".\"Site ID\"");
    OpenStatement(qryBookingRevenue, sql, params);
    // The rate is the one valid on AFrom and is passed on as text for the layout; the sums above
    // come from the amounts stored on the bookings.
    const Currency vatRate = TVatRateManager::GetInstance()->GetVatRateForTaxCode(QStringLiteral("T0"), QString(), AFrom);
    RunLayout(QStringLiteral("BookingRevenue.fr3"), {{QStringLiteral("fdbdBookingRevenue"), qryBookingRevenue}},
              {{QStringLiteral("pFromDt"), ShortDate(AFrom)},
               {QStringLiteral("pToDt"), ShortDate(ATo)},
               {QStringLiteral("pClType"), AClientType},
               {QStringLiteral("pSite"), ASite},
               {QStringLiteral("pVatRate"), vatRate.ToString()}});
    qryBookingRevenue->Close();
}

// Prepares the data of the four day-sheet reports: charge lines, payments and one totals row per
// booking, along with the labels they print. The steps build on each other: repeated lines are
// folded first, payments and bookings are loaded next, and the totals are worked out last from all
// three tables.
void TdmStandardReports::AnalyseDaySheetBookings(const QString& AClientType, const QString& ASite, int AVatOption,
                                                 TDateTime AFrom, TDateTime ATo)
{
    // Checked before any member is changed, so a refused call leaves the previous analysis and its
    // labels intact.
    if (AClientType == QLatin1String("All"))
        throw Exception(QStringLiteral("For the Analysis, please select either Cash or Account - not All!"));
    const bool cash = AClientType == QLatin1String("CASH");
    m_customerLabel = cash ? QStringLiteral("Cash Customer") : QStringLiteral("Account Customer");
    QString lineCondition;
    // The VAT choice narrows only the charge lines, through lineCondition. The payments and
    // booking totals below are loaded without it.
    switch (AVatOption) {
    case 1:
        m_vatLabel = QStringLiteral("VAT Only");
        lineCondition = QStringLiteral(" and CHRGLINE.VAT <> 0");
        break;
    case 2:
        m_vatLabel = QStringLiteral("Zero VAT");
        lineCondition = QStringLiteral(" and CHRGLINE.VAT = 0 and CHRGLINE.\"Net\" <> 0");
        break;
    default: m_vatLabel = QStringLiteral("VAT & Zero VAT"); break;
    }
    const bool allSites = ASite == QLatin1String("All");
    m_analysisSite = ASite;
    // One set of parameters serves the three statements. The account flag is compared for
    // equality, so account customers are asked for as exactly -1. With all sites chosen, iAllSite
    // is -1 and makes the site comparison irrelevant.
    const QVariantMap params{{QStringLiteral("StDate"), DateValue(AFrom)},
                             {QStringLiteral("EndDate"), DateValue(ATo)},
                             {QStringLiteral("iAcc"), cash ? 0 : -1},
                             {QStringLiteral("iAllSite"), allSites ? -1 : 0},
                             {QStringLiteral("iSiteId"), allSites ? QString() : ASite}};
    // Shared by the three statements so that they cover the same sheets, customers and site; a
    // condition changed in only one of them would leave bookings whose lines, payments and totals
    // do not belong together.
    const QString common = QStringLiteral(
        " where \"Banking Header\".\"Date\" >= :StDate and \"Banking Header\".\"Date\" <= :EndDate and "
        "\"Booking\".\"Cust is an Account\" = :iAcc and (:iAllSite = -1 or \"Banking Header\".\"Site ID\" = :iSiteId)");
    OpenStatement(qryBooking_AZ,
                  QStringLiteral("select \"Banking Header\".\"Banking Sheet Ref\", \"Banking Header\".\"Site ID\", "
                                 "\"Booking\".\"Booking No\", CHRGLINE.\"Item_Ref\", CHRGLINE.\"Net\", CHRGLINE.\"VAT\", "
                                 "\"Booking\".\"Charge VAT\", \"Booking\".\"Rental Total\", \"Booking\".\"Rental_VAT\" "
                                 "from \"Booking\" inner join CHRGLINE on \"Booking\".\"Booking No\" = "
                                 "CHRGLINE.\"Booking_No\" inner join \"Banking Header\" on \"Booking\".\"Cash Sheet Id\" "
                                 "= \"Banking Header\".\"Banking Sheet Ref\"")
                      + common + lineCondition,
                  params,
                  {{QStringLiteral("use_zero_vatnet"), ftCurrency},
                   {QStringLiteral("use_vatnet"), ftCurrency},
                   {QStringLiteral("use_vat"), ftCurrency},
                   {QStringLiteral("use_gross"), ftCurrency},
                   {QStringLiteral("use_duplicate_Itemcount"), ftInteger},
                   {QStringLiteral("use_duplicate_Tot_Net"), ftCurrency}});
    // Has to come before TotalDaySheetBookings, which reads the gross amounts and repeat counts
    // that are written here.
    MarkDuplicateChargeItems();
    OpenStatement(qryPayment_AZ,
                  QStringLiteral("select \"Booking\".\"Cash Sheet Id\", \"Payment Assignment\".\"Booking No\", "
                                 "\"Payment\".\"Type\", sum(\"Payment\".\"Payment\") as Payment from \"Banking Header\" "
                                 "inner join \"Booking\" on \"Booking\".\"Cash Sheet Id\" = \"Banking Header\".\"Banking "
                                 "Sheet Ref\" inner join \"Payment Assignment\" on \"Payment Assignment\".\"Booking No\" "
                                 "= \"Booking\".\"Booking No\" inner join \"Payment\" on \"Payment\".\"Receipt No\" = "
                                 "\"Payment Assignment\".\"Receipt No\"")
                      + common
                      + QStringLiteral(" group by \"Booking\".\"Cash Sheet Id\", \"Payment Assignment\".\"Booking No\", "
                                       "\"Payment\".\"Type\""),
                  params);
    qryPayment_AZ->SetIndexFieldNames(QStringLiteral("Booking No;Type"));
    // A filter from an earlier difference report may still be on. It is taken off so that the
    // totals are worked out for all the newly loaded bookings, not just those the old options let
    // through.
    qryBookingTotal_AZ->SetFiltered(false);
    OpenStatement(qryBookingTotal_AZ,
                  QStringLiteral("select \"Banking Header\".\"Banking Sheet Ref\", \"Banking Header\".\"Site ID\", "
                                 "\"Banking Header\".\"Date\", \"Booking\".\"Booking No\", \"Booking\".\"Sub Total\", "
                                 "\"Booking\".\"Vat Amount\", \"Booking\".\"Gross Total\", \"Booking\".\"Total Payment\", "
                                 "\"Booking\".\"Total Deposit\", \"Booking\".\"Charge VAT\", \"Site Details\".\"Site Name\" "
                                 "from \"Booking\" inner join \"Banking Header\" on \"Booking\".\"Cash Sheet Id\" = "
                                 "\"Banking Header\".\"Banking Sheet Ref\" inner join \"Site Details\" on "
                                 "\"Banking Header\".\"Site ID\" = \"Site Details\".\"Site ID\"")
                      + common,
                  params,
                  {{QStringLiteral("calc_net"), ftCurrency},
                   {QStringLiteral("calc_vat"), ftCurrency},
                   {QStringLiteral("calc_gross"), ftCurrency},
                   {QStringLiteral("calc_payment"), ftCurrency},
                   {QStringLiteral("calc_deposit"), ftCurrency},
                   {QStringLiteral("calc_zero_vatnet"), ftCurrency},
                   {QStringLiteral("calc_vatnet"), ftCurrency},
                   {QStringLiteral("calc_DuplicateItem"), ftInteger}});
    TotalDaySheetBookings();
}

namespace {

// Reads an amount with null taken as zero, so that sums and comparisons need no null tests of
// their own.
Currency MoneyField(TDataSet* ADataSet, const char* AName)
{
    const TField* f = ADataSet->FieldByName(QString::fromLatin1(AName));
    return f->IsNull() ? Currency() : f->AsCurrency();
}

} // namespace

// Reduces the charge lines to one per item and booking, then works out the net, VAT and gross
// amounts to use. The kept rows are held in memory while the table is emptied and refilled, which
// avoids deleting rows during a walk.
void TdmStandardReports::MarkDuplicateChargeItems()
{
    TkbmMemTable* lines = qryBooking_AZ;
    lines->SortOn(QStringLiteral("Booking No;Item_Ref"));
    // Repeats of an item on a booking fold into its first line, which counts them; their
    // amounts are dropped.
    QList<QVariantList> kept;
    // Runs parallel to kept: entry n tells how many further lines were folded into row n. For the
    // lines CDW, CDW, RENT of one booking, kept has two rows and repeats is 1, 0.
    QList<int> repeats;
    QString lastBooking, lastItem;
    const int fieldCount = lines->Fields().Count();
    for (lines->First(); !lines->Eof(); lines->Next()) {
        const QString booking = lines->FieldByName(QStringLiteral("Booking No"))->AsString();
        const QString item = lines->FieldByName(QStringLiteral("Item_Ref"))->AsString();
        // Comparing with the previous line is enough, because the sort has put equal booking and
        // item pairs next to each other.
        if (!kept.isEmpty() && booking == lastBooking && item == lastItem) {
            ++repeats.last();
            continue;
        }
        // Values are taken in field order, the extra columns included, because AppendRecord below
        // assigns them by position.
        QVariantList row;
        for (int i = 0; i < fieldCount; ++i)
            row << lines->Fields()[i]->Value();
        kept << row;
        repeats << 0;
        lastBooking = booking;
        lastItem = item;
    }
    lines->EmptyTable();
    for (int r = 0; r < kept.size(); ++r) {
        lines->AppendRecord(kept[r]);
        lines->Edit();
        NullToZeroInts(lines);
        // For the rent item the booking's own rental total and rental VAT are used in place of the
        // amounts on the line; other items use those of the line.
        const bool rent = lines->FieldByName(QStringLiteral("Item_Ref"))->AsString() == QLatin1String("RENT");
        const Currency net = rent ? MoneyField(lines, "Rental Total") : MoneyField(lines, "Net");
        const Currency vat = rent ? MoneyField(lines, "Rental_VAT") : MoneyField(lines, "VAT");
        // A line counts as a VAT line only if it has a VAT amount and its booking charges VAT. Its
        // net then goes into use_vatnet, otherwise into use_zero_vatnet, with zero in the other
        // column. Net 100 with VAT 20 on a charging booking gives 100, 0 and a gross of 120.
        const bool chargesVat = lines->FieldByName(QStringLiteral("Charge VAT"))->AsInteger() != 0;
        const bool vatLine = vat != Currency() && chargesVat;
        lines->FieldByName(QStringLiteral("use_vatnet"))->SetAsCurrency(vatLine ? net : Currency());
        lines->FieldByName(QStringLiteral("use_zero_vatnet"))->SetAsCurrency(vatLine ? Currency() : net);
        lines->FieldByName(QStringLiteral("use_vat"))->SetAsCurrency(vat);
        lines->FieldByName(QStringLiteral("use_gross"))->SetAsCurrency(net + vat);
        // Zero for an item that occurred once, 2 for one that stood on three lines.
        lines->FieldByName(QStringLiteral("use_duplicate_Itemcount"))->SetAsInteger(repeats[r]);
        lines->Post();
    }
}

// Adds up lines and payments per booking in two hash tables, then walks the bookings once and
// writes the results into their calculated columns. The lines must already have been folded by
// MarkDuplicateChargeItems.
void TdmStandardReports::TotalDaySheetBookings()
{
    TkbmMemTable* lines = qryBooking_AZ;
    TkbmMemTable* totals = qryBookingTotal_AZ;
    lines->SortOn(QStringLiteral("Booking No"));
    struct TSums
    {
        Currency VatNet, ZeroVatNet, Vat, Gross;
        bool Duplicate = false;
    };
    QHash<QString, TSums> sums;
    for (lines->First(); !lines->Eof(); lines->Next()) {
        // The first line of a booking creates its entry, with zero amounts and no repeat; later
        // lines add to it.
        TSums& s = sums[lines->FieldByName(QStringLiteral("Booking No"))->AsString()];
        const bool vatLine = MoneyField(lines, "VAT") != Currency()
                             && lines->FieldByName(QStringLiteral("Charge VAT"))->AsInteger() != 0;
        (vatLine ? s.VatNet : s.ZeroVatNet) += MoneyField(lines, "Net");
        s.Vat += MoneyField(lines, "VAT");
        s.Gross += MoneyField(lines, "use_gross");
        s.Duplicate |= lines->FieldByName(QStringLiteral("use_duplicate_Itemcount"))->AsInteger() > 0;
    }
    // Keyed by booking number and payment type with a line break between, so that the two parts
    // cannot run together: without it, "1" with "2A" and "12" with "A" would share a key.
    QHash<QString, Currency> payments;
    for (qryPayment_AZ->First(); !qryPayment_AZ->Eof(); qryPayment_AZ->Next())
        payments[qryPayment_AZ->FieldByName(QStringLiteral("Booking No"))->AsString() + u'\n'
                 + qryPayment_AZ->FieldByName(QStringLiteral("Type"))->AsString()] +=
            MoneyField(qryPayment_AZ, "Payment");
    for (totals->First(); !totals->Eof(); totals->Next()) {
        const QString booking = totals->FieldByName(QStringLiteral("Booking No"))->AsString();
        // A booking without charge lines has no entry and gets zero sums, so its full gross total
        // shows up as the difference. The paid lookup likewise gives zero for a type that does not
        // occur.
        const TSums s = sums.value(booking);
        const auto paid = [&](const char* AType) {
            return payments.value(booking + u'\n' + QString::fromLatin1(AType));
        };
        // Only the size of the refund matters, whichever sign it is stored with. A payment of 100
        // and a refund of 30 or -30 both leave 70.
        Currency refund = paid("Refund");
        if (refund < Currency())
            refund = -refund;
        totals->Edit();
        NullToZeroInts(totals);
        totals->FieldByName(QStringLiteral("calc_net"))->SetAsCurrency(s.VatNet);
        totals->FieldByName(QStringLiteral("calc_vat"))->SetAsCurrency(s.Vat);
        totals->FieldByName(QStringLiteral("calc_gross"))->SetAsCurrency(s.Gross);
        totals->FieldByName(QStringLiteral("calc_payment"))->SetAsCurrency(paid("Payment") - refund);
        totals->FieldByName(QStringLiteral("calc_deposit"))->SetAsCurrency(paid("Deposit"));
        // Marked with -1, the exact value BookingTotalPasses tests for; changing one means
        // changing the other.
        totals->FieldByName(QStringLiteral("calc_DuplicateItem"))->SetAsInteger(s.Duplicate ? -1 : 0);
        totals->FieldByName(QStringLiteral("calc_zero_vatnet"))->SetAsCurrency(s.ZeroVatNet);
        totals->FieldByName(QStringLiteral("calc_vatnet"))->SetAsCurrency(s.VatNet);
        totals->Post();
    }
}

// Decides whether a booking stays visible in the difference report by comparing its stored gross
// total with the sum of its lines, regardless of sign. It reads the two option members, so they
// must be set before the table is filtered.
bool TdmStandardReports::BookingTotalPasses(TDataSet* ARow) const
{
    Currency difference = MoneyField(ARow, "Gross Total") - MoneyField(ARow, "calc_gross");
    if (difference < Currency())
        difference = -difference;
    // A booking with folded lines is kept even when the totals agree, so that repeated items
    // remain visible in the list of differences.
    if (m_showOnlyDifference && ARow->FieldByName(QStringLiteral("calc_DuplicateItem"))->AsInteger() != -1
        && difference == Currency())
        return false;
    // The limit lies just above one penny, so differences of 0.00 and 0.01 are hidden and 0.02 is
    // kept. This also applies to a booking with folded lines that passed the test above.
    return !(m_hidePennyDifference && difference < Currency(0.011));
}

// The heading shared by the four analysis reports, for example "Cash Customer : VAT Only". The
// labels are those of the last analysis.
QVariantMap TdmStandardReports::AnalysisVariables() const
{
    return {{QStringLiteral("pCustType"), m_customerLabel + QStringLiteral(" : ") + m_vatLabel}};
}

// Prints the folded charge lines by site, sheet and item. Like the other day-sheet reports it
// loads nothing itself and relies on AnalyseDaySheetBookings having run; each of them sets its own
// order, as they share the tables.
void TdmStandardReports::RunItemsPerDaySheetReport()
{
    qryBooking_AZ->SortOn(QStringLiteral("Site ID;Banking Sheet Ref;Item_Ref"));
    RunLayout(QStringLiteral("BookingDuplicateAnalysis.fr3"), {{QStringLiteral("fdbdBooking_AZ"), qryBooking_AZ}},
              AnalysisVariables());
}

void TdmStandardReports::RunBookingAnalysisPerDaySheetReport(bool AShowOnlyDifference, bool AHidePennyDifference)
{
    // Set before the filter is installed and switched on, because the filter function reads them
    // for each row it judges.
    m_showOnlyDifference = AShowOnlyDifference;
    m_hidePennyDifference = AHidePennyDifference;
    qryBookingTotal_AZ->SetOnFilterRecord(
        [this](TDataSet* ADataSet, bool& AAccept) { AAccept = BookingTotalPasses(ADataSet); });
    // With neither option chosen the filter is off and all bookings are printed. The setting stays
    // on the table after the report has ended.
    qryBookingTotal_AZ->SetFiltered(AShowOnlyDifference || AHidePennyDifference);
    qryBookingTotal_AZ->SortOn(QStringLiteral("Site ID;Banking Sheet Ref;Booking No"));
    QVariantMap variables = AnalysisVariables();
    variables.insert(QStringLiteral("pBookingAzCount"), qryBookingTotal_AZ->RecordCount());
    variables.insert(QStringLiteral("pSiteId"), m_analysisSite);
    RunLayout(QStringLiteral("BookingDuplicateAnalysis_Summ.fr3"),
              {{QStringLiteral("fdbdqryBookingTotal_AZ"), qryBookingTotal_AZ}}, variables);
}

// Prints the same bookings through the summary layout. It does not touch the filter, so options
// set by the last per-sheet report still apply until that report runs with others or a new
// analysis begins.
void TdmStandardReports::RunDuplicateAnalysisSummaryReport()
{
    qryBookingTotal_AZ->SortOn(QStringLiteral("Site ID;Banking Sheet Ref;Booking No"));
    QVariantMap variables = AnalysisVariables();
    variables.insert(QStringLiteral("pSiteId"), m_analysisSite);
    RunLayout(QStringLiteral("BookingDuplicateAnalysis_Summary.fr3"),
              {{QStringLiteral("fdbdqryBookingTotal_AZ"), qryBookingTotal_AZ}}, variables);
}

void TdmStandardReports::RunItemTotalsPerSiteReport()
{
    // The item comes before the booking here, so the lines of one item at a site are adjacent and
    // the layout can total them.
    qryBooking_AZ->SortOn(QStringLiteral("Site ID;Item_Ref;Booking No"));
    RunLayout(QStringLiteral("BookingDuplicateAnalysisItemTotalsPerSite.fr3"),
              {{QStringLiteral("fdbdBooking_AZ"), qryBooking_AZ}}, AnalysisVariables());
}
