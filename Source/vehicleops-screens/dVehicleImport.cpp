/*
 * Moves vehicles between CSV files and the Vehicle and Vehicle Stats tables. LoadCSV fills the
 * in-memory table m_import; ImportVehicles then adds its rows as new vehicles, or UpdateVehicles
 * writes its filled cells over existing ones, and both first run ValidateRows and throw if a row
 * fails. The mode set by SetImportMode decides which checks run and whether the registration is
 * writable. WriteCells matches cells to database fields by name and converts them by the database
 * type. Vehicle and statistics changes gather in local query sets and are sent together at the end
 * by saveTogether.
 */
#include "Source/vehicleops-screens/dVehicleImport.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/qmUtils.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/catalogue/uMakeModel.h"
#include "Source/organisation/uSite.h"
#include "Source/organisation/uSiteManager.h"
#include "Source/vehicleops-screens/fImportVehicles.h"
#include "Source/vehicleops-screens/vehiclelookup.core.h"
#include "Source/vehicles/uVehicleGroup.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "memtable/kbmStreamFormat.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/NumberFormat.h"
#include "vcl/StrUtils.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cmath>

namespace {

// One CSV column. The name doubles as the database field name, since cells are matched to fields
// with FindField, so renaming an entry cuts its link to the table.
struct TImportColumn
{
    const char* Name;
    // Used for string columns; the constructor passes 0 for other types.
    int Width;
    // Read through IsReadOnlyColumn, which overrides it for the registration according to the
    // mode.
    bool ReadOnly;
    TFieldType Type;
};

// Text widths are the vehicle columns' own, so that a value read back is never cut.
const TImportColumn Columns[] = {
    {"Vehicle Stock Code", 10, true, ftString},
    {"UPDATEDAT", 20, true, ftString},
    {"UPDATEDSITEID", 20, true, ftString},
    {"FleetID", 10, false, ftString},
    {"Registration No", 20, true, ftString},
    {"CostCenterRef", 10, false, ftString},
    {"BaseSiteExists", 20, false, ftString},
    {"Base Site", 20, false, ftString},
    {"VehicleType", 1, false, ftString},
    {"Current Site", 20, false, ftString},
    {"Group", 20, true, ftString},
    {"Make", 50, false, ftString},
    {"Model", 50, false, ftString},
    {"Colour", 40, false, ftString},
    {"Chassis No", 20, false, ftString},
    {"Engine No", 20, false, ftString},
    {"Key No1", 20, false, ftString},
    {"Key No2", 20, false, ftString},
    {"Transmission", 9, false, ftString},
    {"Fuel Type", 20, false, ftString},
    {"Spare Wheel", 20, false, ftString},
    {"Tools", 20, false, ftString},
    {"Other", 20, false, ftString},
    {"Radio", 20, false, ftString},
    {"Radio No", 10, false, ftString},
    {"Warrenty Expiry", 20, false, ftString},
    {"Road Tax Expiry", 20, false, ftString},
    {"MOT Due", 20, false, ftString},
    {"Next Service Miles", 20, false, ftString},
    {"Registration Date", 20, false, ftString},
    {"Entry Date", 20, false, ftString},
    {"Purchase Price", 20, false, ftString},
    {"Exit Date", 20, false, ftString},
    {"Exit Date Mandatory", 20, false, ftString},
    {"Exit Mileage", 20, false, ftString},
    {"Exit Mileage Mandatory", 20, false, ftString},
    {"Actual Exit Date", 20, false, ftString},
    {"Actual Exit Mileage", 20, false, ftString},
    {"Recovery Organisation", 30, false, ftString},
    {"Recovery Telephone No", 15, false, ftString},
    {"Recovery Membership No", 20, false, ftString},
    {"Cross Hire", 20, false, ftString},
    {"Pool Car", 20, false, ftString},
    {"Estimated Holding Cost", 20, false, ftString},
    {"No_Passengers", 20, false, ftString},
    {"Central_Lock", 20, false, ftString},
    {"Ext_Dims", 20, false, ftString},
    {"Int_Dims", 20, false, ftString},
    {"Elec_Windows", 20, false, ftString},
    {"Power_Steer", 20, false, ftString},
    {"No_of_Doors", 20, false, ftString},
    {"Roof_Rack", 20, false, ftString},
    {"Cruise_Cont", 20, false, ftString},
    {"Miles_Per_Gallon", 20, false, ftString},
    {"Air_Con", 20, false, ftString},
    {"Tow_Bar", 20, false, ftString},
    {"Load_Weight", 15, false, ftString},
    {"Door_Type", 20, false, ftString},
    {"Tacho", 20, false, ftString},
    {"Tacho Inspection Date", 20, false, ftString},
    {"DefField_Text_1", 50, false, ftString},
    {"DefField_Text_2", 50, false, ftString},
    {"DefField_Text_3", 50, false, ftString},
    {"DefField_Text_4", 50, false, ftString},
    {"DefField_Text_5", 50, false, ftString},
    {"DefField_Text_6", 50, false, ftString},
    {"DefField_Text_7", 50, false, ftString},
    {"DefField_Text_8", 50, false, ftString},
    {"DefField_Text_9", 50, false, ftString},
    {"DefField_Text_10", 50, false, ftString},
    {"DefField_Text_11", 50, false, ftString},
    {"DefField_Text_12", 50, false, ftString},
    {"DefField_Text_13", 50, false, ftString},
    {"DefField_Text_14", 50, false, ftString},
    {"DefField_Text_15", 50, false, ftString},
    {"DefField_Text_16", 50, false, ftString},
    {"DefField_Text_17", 50, false, ftString},
    {"DefField_Text_18", 50, false, ftString},
    {"DefField_Text_19", 50, false, ftString},
    {"DefField_Text_20", 50, false, ftString},
    {"ABICODE", 20, false, ftString},
    {"GVW", 20, false, ftString},
    {"P11D", 20, false, ftString},
    {"InsValue", 20, false, ftString},
    {"SalePrice", 20, false, ftString},
    {"SoldPrice", 20, false, ftString},
    {"DAMAGE", 20, true, ftBlob},
    {"NEXT_INSPECTION_DATE", 20, false, ftString},
    {"Next Service Date", 20, false, ftString},
    {"CO2_EMISSIONS", 20, false, ftString},
    {"prep_price", 20, false, ftString},
    {"SECONDARY_FUEL_TYPE", 10, false, ftString},
    {"ALLOC_CHART_UPDATEDAT", 20, false, ftString},
    {"REVISION", 38, true, ftString},
    {"VEHICLE_YEAR", 20, false, ftString},
    {"RPC_EXPIRY", 20, false, ftString},
    {"TAIL_LIFT_EXPIRY", 20, false, ftString},
    {"KTN_VERSION_NO", 20, true, ftString},
    {"DEPT_CODE", 20, false, ftString},
    {"DATE_OF_LATEST_V5", 20, false, ftString},
    {"DATE_OF_CHERISHED_DATE_TRANSFER", 20, false, ftString},
    {"DATE_OF_MANUFACTURE", 20, false, ftString},
    {"LEFT_RIGHT_HAND_DRIVE", 1, false, ftString},
    {"EXT_HEIGHT", 20, false, ftString},
    {"EXT_LENGTH", 20, false, ftString},
    {"EXT_WIDTH", 20, false, ftString},
    {"MAKE_MODEL_PKEY", 38, true, ftString},
    {"ASPIRATION", 20, false, ftString},
    {"ENGINE_SIZE", 20, false, ftString},
    {"GEARS", 20, false, ftString},
    {"FUEL_CONS_COMBINED_MPG", 20, false, ftString},
    {"FUEL_CONS_EXTRA_URBAN_MPG", 20, false, ftString},
    {"FUEL_CONS_URBAN_COLD_MPG", 20, false, ftString},
    {"CO2_MANUFACTURER", 10, false, ftString},
    {"GROSS_WEIGHT", 20, false, ftString},
    {"UNLADEN_WEIGHT", 20, false, ftString},
    {"PAYLOAD", 20, false, ftString},
    {"LOAD_LENGTH", 20, false, ftString},
    {"WHEELBASE", 20, false, ftString},
    {"KERB_WEIGHT_MIN", 20, false, ftString},
    {"KERB_WEIGHT_MAX", 20, false, ftString},
    {"MASS_IN_SERVICE", 20, false, ftString},
    {"CAB_TYPE", 25, false, ftString},
    {"LOAD_SPACE_LENGTH", 20, false, ftString},
    {"VAN_ROOF_CONFIG", 25, false, ftString},
    {"CAP_CODE", 20, false, ftString},
    {"GLASS_CODE", 20, false, ftString},
    {"ABI_CODE", 20, false, ftString},
    {"MAX_TOWABLE_MASS_BRAKED", 20, false, ftString},
    {"MAX_TOWABLE_MASS_UNBRAKED", 20, false, ftString},
    {"DATE_OF_CURRENT_KEEPER", 20, false, ftString},
    {"ENGINE_MODEL_CODE", 20, false, ftString},
    {"LOAD_HEIGHT", 20, false, ftString},
    {"LOAD_WIDTH", 20, false, ftString},
    {"MODEL_OFFICIAL_NAME", 50, false, ftString},
    {"LOLER_EXPIRY_DATE", 20, false, ftString},
    {"WEIGHT_TEST_DATE", 20, false, ftString},
    {"FRIDGE_INSPECTION_DATE", 20, false, ftString},
    {"VS_Miles to Date", 20, false, ftInteger},
    {"VS_LAST_MILEAGE_CHECK", 50, false, ftString},};

// The server reports small integers as integers: these are the CSV's small-integer columns
// of "Vehicle", as the schema declares them.
const QStringList SmallIntColumns = {
    QStringLiteral("BaseSiteExists"), QStringLiteral("Spare Wheel"),  QStringLiteral("Tools"),
    QStringLiteral("Other"),          QStringLiteral("Radio"),        QStringLiteral("Exit Date Mandatory"),
    QStringLiteral("Exit Mileage Mandatory"), QStringLiteral("Cross Hire"), QStringLiteral("Pool Car"),
    QStringLiteral("No_Passengers"),  QStringLiteral("Central_Lock"), QStringLiteral("Elec_Windows"),
    QStringLiteral("Power_Steer"),    QStringLiteral("No_of_Doors"),  QStringLiteral("Roof_Rack"),
    QStringLiteral("Cruise_Cont"),    QStringLiteral("Miles_Per_Gallon"), QStringLiteral("Air_Con"),
    QStringLiteral("Tow_Bar"),        QStringLiteral("Tacho"),        QStringLiteral("DEPT_CODE"),
    QStringLiteral("EXT_HEIGHT"),     QStringLiteral("EXT_LENGTH"),   QStringLiteral("EXT_WIDTH"),
    QStringLiteral("ENGINE_SIZE"),    QStringLiteral("GEARS"),        QStringLiteral("LOAD_HEIGHT"),
    QStringLiteral("LOAD_WIDTH")};

// Shared by CsvValue when writing and LoadCSV when reading. Both sides need the same sign, or an
// exported file would not read back to the same text.
const QChar Escape = u'%';
const QString RegistrationNo = QStringLiteral("Registration No");
// Marks a column as belonging to the statistics table. The prefix is cut off before the field
// lookup: "VS_Miles to Date" becomes "Miles to Date".
const QString StatsPrefix = QStringLiteral("VS_");
// The order here has no effect on output, because RequiredColumns walks the column table and uses
// this list for membership alone.
const QStringList Required = {QStringLiteral("Registration No"), QStringLiteral("Group"),
                              QStringLiteral("Current Site"),    QStringLiteral("Entry Date"),
                              QStringLiteral("Exit Mileage"),    QStringLiteral("Exit Date"),
                              QStringLiteral("VS_Miles to Date")};
// Distances that WriteCells converts to miles when the vehicle counts in kilometres. The names are
// compared with the CSV column name, and the conversion applies to integer targets.
const QStringList KilometreColumns = {QStringLiteral("Next Service Miles"), QStringLiteral("Exit Mileage"),
                                      QStringLiteral("Actual Exit Mileage")};
// A general text for the exception; the details of each failing row are in the memo lines from
// ValidateRows.
const QString Invalid = QStringLiteral("The selected file is invalid, please correct errors before import.");

bool isXmlDate(const QString& AText)
{
    // The pattern checks the shape and QDate the calendar: 2023-02-30 matches the pattern but is
    // refused because that day does not exist.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch m = form.match(AText);
    return m.hasMatch() && QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid();
}

// A date, the letter T and hh:mm:ss (fractions and a zone allowed); a bare date is taken as
// midnight, since people type dates alone.
bool isXmlDateTime(const QString& AText)
{
    // Group 1 is the date, group 2 the whole time part and groups 3 to 5 its hour, minute and
    // second. For 2024-05-01 group 2 is empty and the time test is skipped; 2024-05-01T25:00:00
    // fits the pattern but fails in QTime.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(T(\\d{2}):(\\d{2}):(\\d{2})(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})?)?$"));
    const QRegularExpressionMatch m = form.match(AText);
    return m.hasMatch() && isXmlDate(m.captured(1))
           && (m.captured(2).isEmpty() || QTime(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(5).toInt()).isValid());
}

// AValue is written on success alone, so a caller's default survives a failure. Empty text, and
// numbers too large for an int, give false.
bool isWholeNumber(const QString& AText, int* AValue = nullptr)
{
    bool ok = false;
    const int value = AText.toInt(&ok);
    if (ok && AValue)
        *AValue = value;
    return ok;
}

// Text outside this list counts as no, including text that is not a boolean at all. Use isBoolean
// where the two have to be told apart.
bool isYes(const QString& AText)
{
    const QString t = AText.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("-1") || t == QLatin1String("true") || t == QLatin1String("t");
}

// The false forms are compared without trimming; UpdateRowErrors trims the cell before it gets
// here.
bool isBoolean(const QString& AText)
{
    const QString t = AText.toLower();
    return isYes(t) || t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("f");
}

// The throwing form of isWholeNumber, for WriteCells, where there is no row report left to add to.
// The message quotes the cell untrimmed, as it stood in the file.
int wholeNumber(const QString& AText)
{
    int value = 0;
    if (!isWholeNumber(AText.trimmed(), &value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(AText));
    return value;
}

// The date-time of a cell by fixed positions; nullopt when it is not in that form.
std::optional<TDateTime> positionalDateTime(const QString& AText)
{
    try {
        // A parse failure becomes nullopt, so the caller can list it with the other errors of the
        // row.
        return ISO8601ToDateTime(AText);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The vehicles and their statistics in one transaction.
void saveTogether(TDataSet* AVehicles, TDataSet* AStats)
{
    // Both sets go into one array and one resolve call; calling this for each set separately would
    // let vehicles be stored without their statistics.
    TResolveArray resolve;
    QuorvelDataLayer()->AddChangedToResolveArray(AVehicles, resolve, false);
    QuorvelDataLayer()->AddChangedToResolveArray(AStats, resolve, false);
    QuorvelDataLayer()->ResolveDatasetArray(resolve);
}

void writeLine(QFile& AFile, const QString& ALine)
{
    // The line end is written out because the files are opened without text mode, so Qt translates
    // nothing and the bytes are the same on each platform.
    AFile.write((ALine + QStringLiteral("\r\n")).toUtf8());
}

} // namespace

// Sets up the in-memory table, the queries and the lookup lists for groups and sites. The table
// has to be defined and opened before SetImportMode at the end, which sets flags on its fields.
TdmVehicleImport::TdmVehicleImport(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient)
{
    m_import = new TkbmMemTable(this);
    m_import->setObjectName(QStringLiteral("mtImport"));
    for (const TImportColumn& c : Columns)
        m_import->FieldDefs().Add(QString::fromLatin1(c.Name), c.Type, c.Type == ftString ? c.Width : 0);
    m_import->Open();
    TQuorvelDataLayer* data = QuorvelDataLayer();
    // Creates a query with this module as its owner. The table name and key fields tell the data
    // layer where its rows belong.
    auto query = [&](const char* AName, const QString& ASql, const QString& ATable, const QString& AKeys) {
        TMWClientQuery* q = data->CreateQuery(this, QString());
        q->setObjectName(QString::fromLatin1(AName));
        q->SetSQL(ASql);
        q->SetTableName(ATable);
        q->SetKeyFields(AKeys);
        return q;
    };
    // The parameter iRegNo is filled by OpenByRegistration, which passes one value by position.
    m_vehicleDets = query("qVehicleDets", QStringLiteral("select * from \"Vehicle\" v where v.\"Registration No\" = :iRegNo"),
                          QStringLiteral("Vehicle"), QStringLiteral("Vehicle Stock Code"));
    m_vehicleStats =
        query("qVehicleStats", QStringLiteral("select * from \"Vehicle Stats\" vs where vs.\"Registration No\" = :iRegNo"),
              QStringLiteral("Vehicle Stats"), QStringLiteral("Registration No"));
    // Left without SQL until CreatePopulatedCSV builds it from the filter current at that time.
    m_vehicleDetStats = query("qVehicleDetStats", QString(), QString(), QString());
    // The data layer's session already serves them; a client handed in replaces it.
    if (AClient)
        BindToConnection();
    // Groups and sites are loaded here once, and ImportRowErrors searches these sets for each row
    // instead of asking the server again.
    m_groups.reset(TVehicleGroupManager::GetInstance()->NewVehicleGroup());
    m_groups->LoadAllVehicleGroups(true);
    m_sites = TSiteManager::GetInstance()->NewSite();
    m_sites->LoadAllSites(true);
    // The module starts in update mode: no required flags, and the registration is read-only.
    SetImportMode(false);
}

TdmVehicleImport::~TdmVehicleImport() = default;

void TdmVehicleImport::ShowImportWindow(const QString& AFilter)
{
    // Stored before the window opens, since CreatePopulatedCSV appends it to its SQL as it stands.
    // It must be empty or a valid continuation of the join, such as a WHERE clause.
    m_filter = AFilter;
    TfrmImportVehicles window(this);
    window.ShowModal();
}

// Small-integer fields that hold a quantity; TargetOf treats other small integers as yes/no flags.
// GEARS with the cell 6 is stored as 6 because it is listed; without the entry, 6 would fail the
// boolean check of an update. A new numeric column of this kind has to be added here.
const QStringList& TdmVehicleImport::NumericSmallIntFields()
{
    static const QStringList fields = {
        QStringLiteral("No_of_Doors"), QStringLiteral("No_Passengers"), QStringLiteral("EXT_HEIGHT"),
        QStringLiteral("EXT_LENGTH"),  QStringLiteral("EXT_WIDTH"),     QStringLiteral("ENGINE_SIZE"),
        QStringLiteral("GEARS"),       QStringLiteral("LOAD_HEIGHT"),   QStringLiteral("LOAD_WIDTH"),
        QStringLiteral("DEPT_CODE"),   QStringLiteral("Miles_Per_Gallon")};
    return fields;
}

// Switches the mode and brings the field flags into line. Import mode marks the required columns
// and makes the registration writable; update mode clears the marks and locks it, because there it
// identifies the existing vehicle.
void TdmVehicleImport::SetImportMode(bool AImport)
{
    m_importMode = AImport;
    for (TField* f : m_import->Fields()) {
        f->SetRequired(AImport && Required.contains(f->FieldName()));
        if (f->FieldName() == RegistrationNo)
            f->SetReadOnly(!AImport);
    }
}

bool TdmVehicleImport::IsReadOnlyColumn(const QString& AName) const
{
    // The registration depends on the mode and not on its entry in the column table, which says
    // read-only.
    if (AName == RegistrationNo)
        return !m_importMode;
    for (const TImportColumn& c : Columns)
        if (AName == QLatin1String(c.Name))
            return c.ReadOnly;
    // A name missing from the table counts as read-only, so an unknown column is neither checked
    // nor written.
    return true;
}

// Returns the names in the order of the column table, which sets the column order of the empty
// CSV: Registration No first and VS_Miles to Date last.
QStringList TdmVehicleImport::RequiredColumns() const
{
    QStringList names;
    for (const TImportColumn& c : Columns)
        if (Required.contains(QLatin1String(c.Name)))
            names.append(QString::fromLatin1(c.Name));
    return names;
}

// Escapes first and then doubles the quotes, so quotes still present after escaping cannot end the
// value early. The trailing comma is part of the result, which lets callers join values by plain
// appending; each line therefore ends in a comma.
QString TdmVehicleImport::CsvValue(const QString& AValue)
{
    QString text = TkbmCSVStreamFormat::EscapeText(AValue, Escape);
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + QStringLiteral("\",");
}

void TdmVehicleImport::CreateEmptyImportCSV(const QString& AFileName)
{
    QFile file(AFileName);
    // Truncate discards an existing file of that name before anything new is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EVehicleImport(QStringLiteral("Cannot write %1: %2").arg(AFileName, file.errorString()));
    SetImportMode(true);
    // Returns to update mode however the function is left, a throw included.
    const auto back = qScopeGuard([this] { SetImportMode(false); });
    QString line;
    // The names are written without quotes, which works because no required column name contains a
    // comma or a quote.
    for (const QString& name : RequiredColumns())
        line += name + u',';
    writeLine(file, line);
}

// Exports the filtered vehicles in the layout that LoadCSV reads, so a user can edit the file and
// run it through UpdateVehicles.
void TdmVehicleImport::CreatePopulatedCSV(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EVehicleImport(QStringLiteral("Cannot write %1: %2").arg(AFileName, file.errorString()));
    QString header;
    for (TField* f : m_import->Fields())
        if (f->Visible())
            header += CsvValue(f->FieldName());
    writeLine(file, header);
    // The query is reused for each export, so an earlier result is closed before the SQL changes.
    // With the inner join, a vehicle without a statistics row does not appear in the file.
    m_vehicleDetStats->Close();
    m_vehicleDetStats->SetSQL(QStringLiteral("select * FROM \"Vehicle\" INNER JOIN \"Vehicle Stats\" ON "
                                             "(\"Vehicle\".\"Registration No\" = \"Vehicle Stats\".\"Registration No\") ")
                              + m_filter);
    QuorvelDataLayer()->OpenQuery(m_vehicleDetStats, {}, true, 0);
    // Closes the result even when a value conversion or a write throws.
    const auto close = qScopeGuard([this] { m_vehicleDetStats->Close(); });
    for (m_vehicleDetStats->First(); !m_vehicleDetStats->Eof(); m_vehicleDetStats->Next()) {
        QString line;
        for (TField* f : m_import->Fields()) {
            if (!f->Visible())
                continue;
            // The joined result has the plain statistics names, so the two prefixed columns are
            // mapped one by one. A further VS_ column would need its own branch, or its cells
            // would stay empty.
            QString source = f->FieldName();
            if (source == QLatin1String("VS_Miles to Date"))
                source = QStringLiteral("Miles to Date");
            else if (source == QLatin1String("VS_LAST_MILEAGE_CHECK"))
                source = QStringLiteral("LAST_MILEAGE_CHECK");
            TField* value = m_vehicleDetStats->FindField(source);
            // A missing field or a null still gets its comma, which keeps the later values in
            // their columns. It is written without quotes.
            if (!value || value->IsNull())
                line += u',';
            else if (value->DataType() == ftDateTime || value->DataType() == ftDate || value->DataType() == ftTimeStamp)
                line += CsvValue(DateTimeToISO8601(value->AsDateTime(), QStringLiteral("T")));
            else
                line += CsvValue(value->AsString());
        }
        writeLine(file, line);
    }
}

// Replaces the table's contents with the file and leaves the cursor on the first row. AImport
// selects the mode that is set once the rows are in.
void TdmVehicleImport::LoadCSV(const QString& AFileName, bool AImport)
{
    Status(QStringLiteral("Loading Vehicles"));
    // Required columns are the validation's to report: none while the rows are read.
    SetImportMode(false);
    // Without this, a second load would leave the rows of the previous file in the table.
    m_import->EmptyTable();
    TkbmCSVStreamFormat format(true, u',', u'"');
    format.SetEscape(Escape);
    m_import->LoadFromFileViaFormat(AFileName, format);
    m_import->First();
    Status(QStringLiteral("Loaded Vehicles"));
    SetImportMode(AImport);
}

// Opens a query that has a single registration parameter; both the duplicate check and the
// existence check use it.
void TdmVehicleImport::OpenByRegistration(TMWClientQuery* AQuery, const QString& ARegistration)
{
    QuorvelDataLayer()->OpenQuery(AQuery, {ARegistration}, true, 0);
}

// Classifies a cell by the database field it goes to, because nearly all import columns are
// strings and say nothing about the value expected. CheckCell and WriteCells both use this result,
// so they agree on the kind of each field.
TdmVehicleImport::TTarget TdmVehicleImport::TargetOf(const TField* ATarget)
{
    switch (ATarget->DataType()) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
    case ftMemo:
    case ftWideMemo:
    case ftGuid: return TTarget::Text;
    // Small integers are flags unless listed as numeric.
    case ftSmallint:
        return NumericSmallIntFields().contains(ATarget->FieldName()) ? TTarget::Number : TTarget::YesNo;
    case ftInteger:
    case ftWord:
    case ftLargeint:
        // When a small integer is reported as an integer, its name decides: Radio becomes YesNo
        // and GEARS becomes Number, while a name outside the list, such as Exit Mileage, stays a
        // plain Integer.
        if (SmallIntColumns.contains(ATarget->FieldName()))
            return NumericSmallIntFields().contains(ATarget->FieldName()) ? TTarget::Number : TTarget::YesNo;
        return TTarget::Integer;
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return TTarget::Currency;
    case ftDate: return TTarget::Date;
    case ftDateTime:
    case ftTimeStamp: return TTarget::DateTime;
    // These types pass CheckCell without a message, and WriteCells leaves the field as it is.
    case ftFloat:
    case ftBoolean:
    case ftTime: return TTarget::NotWritten;
    default: return TTarget::Unexpected;
    }
}

// Returns an empty string for an acceptable value and otherwise a message naming the column. It
// expects trimmed, non-empty text, which UpdateRowErrors ensures.
QString TdmVehicleImport::CheckCell(const TField* ATarget, const QString& AColumn, const QString& AValue)
{
    const QString field = QStringLiteral("Field ") + AColumn;
    switch (TargetOf(ATarget)) {
    case TTarget::YesNo:
        return isBoolean(AValue) ? QString() : field + QStringLiteral(" has an invalid boolean value : ") + AValue;
    case TTarget::Integer:
        return isWholeNumber(AValue) ? QString() : field + QStringLiteral(" has an invalid integer value : ") + AValue;
    case TTarget::Currency: {
        Currency amount;
        // The amount -99999 is refused although it parses as a number.
        const bool ok = TryStrToCurr(AValue, amount) && amount != Currency(-99999);
        return ok ? QString() : field + QStringLiteral(" has an invalid currency value : ") + AValue;
    }
    case TTarget::Date:
        return isXmlDate(AValue) ? QString() : field + QStringLiteral(" has an invalid date value: ") + AValue;
    case TTarget::DateTime:
        return isXmlDateTime(AValue) ? QString() : field + QStringLiteral(" has an invalid datetime value : ") + AValue;
    case TTarget::Unexpected: return QStringLiteral("Unexpected Data Type : ") + QString::number(int(ftString));
    // Text, Number and NotWritten have no check here. A Number cell that is not whole is stopped
    // later by wholeNumber, which throws from WriteCells.
    default: return QString();
    }
}

// Collects the problems of the current row for an import instead of stopping at the first, so the
// user can correct them in one pass. It covers the registration, the required cells, the group,
// the site, the dates and the mileage; other columns are converted, and may throw, in WriteCells.
QStringList TdmVehicleImport::ImportRowErrors()
{
    QStringList errors;
    auto cell = [this](const char* AName) { return m_import->FieldByName(QString::fromLatin1(AName))->AsString(); };
    const QString registration = cell("Registration No");
    OpenByRegistration(m_vehicleDets, registration);
    // The reverse of UpdateRowErrors: here a hit is the error, because an import creates the
    // vehicle.
    if (!m_vehicleDets->IsEmpty())
        errors.append(QStringLiteral("Vehicle : ") + registration + QStringLiteral(" already exists cannot import"));
    for (const QString& name : RequiredColumns())
        if (m_import->FieldByName(name)->AsString().isEmpty())
            errors.append(QStringLiteral("Field ") + name + QStringLiteral(" is a required field and is empty"));
    const QString group = cell("Group");
    // The comparison ignores case, so a group typed in lower case is still found.
    if (!m_groups->GetDataset()->Locate(QStringLiteral("Group"), group, {loCaseInsensitive}))
        errors.append(QStringLiteral("Group %1 does not exist.").arg(group));
    const QString site = cell("Current Site");
    if (!m_sites->GetDataset()->Locate(QStringLiteral("Site ID"), site, {loCaseInsensitive}))
        errors.append(QStringLiteral("Site %1 does not exist.").arg(site));
    // A malformed date or mileage is this row's error, not the end of the validation.
    const QString entryText = cell("Entry Date"), exitText = cell("Exit Date");
    const std::optional<TDateTime> entry = positionalDateTime(entryText), exit = positionalDateTime(exitText);
    for (const auto& [name, text, value] : {std::tuple{"Entry Date", entryText, entry}, std::tuple{"Exit Date", exitText, exit}})
        if (!text.isEmpty() && !value)
            errors.append(QStringLiteral("Field %1 has an invalid datetime value : %2").arg(QLatin1String(name), text));
    // Compared when both dates parsed; otherwise the message above covers the row. Equal dates are
    // accepted.
    if (entry && exit && entry->Value() > exit->Value())
        errors.append(QStringLiteral("Exit Date : %1 is less than Entry Date : %2").arg(exitText, entryText));
    const QString exitMileageText = cell("Exit Mileage");
    int exitMileage = 0;
    TField* current = m_import->FieldByName(QStringLiteral("VS_Miles to Date"));
    if (!exitMileageText.isEmpty() && !isWholeNumber(exitMileageText.trimmed(), &exitMileage))
        errors.append(QStringLiteral("Field Exit Mileage has an invalid integer value : ") + exitMileageText);
    else if (!exitMileageText.isEmpty() && !current->IsNull() && exitMileage < current->AsInteger())
        errors.append(QStringLiteral("Exit Mileage : %1 is less than Current Mileage : %2")
                          .arg(exitMileage)
                          .arg(current->AsInteger()));
    return errors;
}

// Checks the current row against an existing vehicle. Filled, writable cells are tested by the
// type of their database field; required columns are not enforced, because a blank cell means the
// stored value stays.
QStringList TdmVehicleImport::UpdateRowErrors()
{
    QStringList errors;
    const QString registration = m_import->FieldByName(RegistrationNo)->AsString();
    OpenByRegistration(m_vehicleDets, registration);
    if (m_vehicleDets->IsEmpty())
        errors.append(QStringLiteral("Vehicle : ") + registration + QStringLiteral(" does not exist"));
    // Opened once and kept, since just the names and types of its fields are used here and they
    // are the same for each vehicle. The vehicle query is reopened per row because its emptiness
    // is the test.
    if (!m_vehicleStats->Active())
        OpenByRegistration(m_vehicleStats, registration);
    for (TField* f : m_import->Fields()) {
        const QString name = f->FieldName();
        const QString value = f->AsString().trimmed();
        if (IsReadOnlyColumn(name) || value.isEmpty())
            continue;
        const bool stats = name.startsWith(StatsPrefix);
        TField* target = stats ? m_vehicleStats->FindField(name.mid(StatsPrefix.size())) : m_vehicleDets->FindField(name);
        // A column that the table does not have is passed over, as WriteCells does too.
        if (!target)
            continue;
        const QString error = CheckCell(target, name, value);
        if (!error.isEmpty())
            errors.append(error);
    }
    return errors;
}

// Runs over all rows even after a failure, so the memo lists each bad vehicle. The caller has to
// set the mode first, as it selects the kind of check.
bool TdmVehicleImport::ValidateRows()
{
    m_memo.clear();
    const int count = m_import->RecordCount();
    Progress(0, count);
    bool valid = true;
    int done = 0;
    for (m_import->First(); !m_import->Eof(); m_import->Next()) {
        const QStringList errors = m_importMode ? ImportRowErrors() : UpdateRowErrors();
        if (!errors.isEmpty()) {
            valid = false;
            // One memo line per failing row, with its errors joined by slashes.
            AddMemo(QStringLiteral("Vehicle ") + m_import->FieldByName(RegistrationNo)->AsString() + u' '
                    + errors.join(QStringLiteral(" / ")));
        }
        Progress(++done, count);
    }
    return valid;
}

// Copies the current import row into the current row of ARow, which must already be in edit state.
// AStats lets the VS_ columns through; ATrimmed makes a cell of nothing but spaces count as blank.
// Blank cells are skipped, so they do not clear a stored value.
void TdmVehicleImport::WriteCells(TDataSet* ARow, bool AStats, bool ATrimmed)
{
    for (TField* f : m_import->Fields()) {
        const QString name = f->FieldName();
        const QString cell = f->AsString();
        if (IsReadOnlyColumn(name) || (ATrimmed ? cell.trimmed() : cell).isEmpty())
            continue;
        const bool statsColumn = name.startsWith(StatsPrefix);
        // The test works one way: with AStats set, unprefixed columns are tried as well and are
        // written where the statistics table has a field of that name.
        if (!AStats && statsColumn)
            continue;
        TField* target = ARow->FindField(statsColumn ? name.mid(StatsPrefix.size()) : name);
        if (!target)
            continue;
        switch (TargetOf(target)) {
        // Text is stored in upper case, with any surrounding spaces kept.
        case TTarget::Text: target->SetAsString(cell.toUpper()); break;
        case TTarget::Number: target->SetAsInteger(wholeNumber(cell)); break;
        // Yes is stored as -1, not 1, and no as 0.
        case TTarget::YesNo: target->SetAsInteger(isYes(cell) ? -1 : 0); break;
        case TTarget::Integer: {
            int value = wholeNumber(cell);
            // The flag is read from the target row, not from the CSV. A row without that field, or
            // with 0 in it, takes the number as miles.
            TField* kms = ARow->FindField(QStringLiteral("DISTANCE_IN_KMS"));
            // Kilometres on a vehicle that counts them, stored as miles.
            if (kms && kms->AsInteger() != 0 && KilometreColumns.contains(name))
                value = int(std::nearbyint(value * 0.621371192));
            target->SetAsInteger(value);
            break;
        }
        case TTarget::Currency: target->SetAsCurrency(StrToCurr(cell.trimmed())); break;
        case TTarget::Date:
            // The form is tested before the conversion, because an import reaches this point
            // without CheckCell having seen the cell.
            if (!isXmlDate(cell.trimmed()))
                throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(cell));
            target->SetAsDateTime(ISO8601ToDateTime(cell.trimmed()));
            break;
        case TTarget::DateTime:
            if (!isXmlDateTime(cell.trimmed()))
                throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(cell));
            target->SetAsDateTime(ISO8601ToDateTime(cell.trimmed()));
            break;
        // NotWritten and Unexpected fields keep their value.
        default: break;
        }
    }
}

void TdmVehicleImport::ApplyStatsFields(TDataSet* AStats, bool ATrimmed)
{
    // The cursor has to stand on this vehicle's statistics before editing. Without a match the
    // function returns, so another vehicle's row is not changed.
    if (!AStats->Locate(RegistrationNo, m_import->FieldByName(RegistrationNo)->AsString(), {loCaseInsensitive}))
        return;
    AStats->Edit();
    WriteCells(AStats, true, ATrimmed);
    PostDataset(AStats);
}

// Makes sure the catalogue has an UNKNOWN make and model, called when a lookup fails. It does its
// work at most once per module, however many registrations fail.
void TdmVehicleImport::EnsureUnknownMakeModel()
{
    if (m_unknownEnsured)
        return;
    m_unknownEnsured = true;
    const QString unknown = QStringLiteral("UNKNOWN");
    std::unique_ptr<TMakeModel> makeModel = TMakeModelManager::GetInstance()->NewMakeModel();
    makeModel->LoadSummaryMakeModels({unknown});
    TDataSet* rows = makeModel->GetDataset();
    // An entry from an earlier run is enough; adding another would repeat the key.
    if (!rows->IsEmpty())
        return;
    rows->Append();
    for (const char* name : {"MakeModel No", "Make", "Model"})
        rows->FieldByName(QString::fromLatin1(name))->SetAsString(unknown);
    rows->Post();
    // The summary load leaves the catalogue query without its table.
    QuorvelDataLayer()->SetTableName(rows, QStringLiteral("Make and Model"));
    QuorvelDataLayer()->SetKeyFields(rows, QStringLiteral("MakeModel No"));
    // Sent at once, apart from the vehicles, which wait for saveTogether; the entry therefore
    // remains even if the import stops later.
    QuorvelDataLayer()->ResolveDatasets({rows});
    // The cache was filled before the new entry existed, so it is reloaded where there is one.
    if (TGlobalCC* cache = GlobalCC())
        cache->RefreshMakeAndModel();
}

// Adds each CSV row as a new vehicle with a statistics row. For each one it posts a bare vehicle,
// lets the lookup complete it, then writes the CSV cells on top. The return value is the number of
// rows in the file.
int TdmVehicleImport::ImportVehicles()
{
    Status(QStringLiteral("Validating Vehicles"));
    // Has to come before ValidateRows, which otherwise would demand that the vehicles already
    // exist.
    SetImportMode(true);
    if (!ValidateRows())
        throw EVehicleImport(Invalid);
    Status(QStringLiteral("Validated Vehicles"));
    Status(QStringLiteral("Importing Vehicles"));
    TQuorvelDataLayer* data = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> vehicles(data->CreateQuery(nullptr, QStringLiteral("TVehicle.LoadVehicleByRegistrationID")));
    // The columns without the rows.
    vehicles->SetSQL(QStringLiteral("SELECT * FROM \"Vehicle\" v WHERE 1 = 0"));
    // The empty result supplies the field definitions that Append needs, without fetching existing
    // vehicles.
    data->OpenQuery(vehicles.get(), {}, true, 0);
    std::unique_ptr<TMWClientQuery> stats(data->CreateQuery(nullptr, QStringLiteral("TVehicleStats.LoadDetailedVehicles")));
    stats->SetSQL(QStringLiteral("SELECT * FROM \"Vehicle Stats\" vs WHERE 1 = 0"));
    data->OpenQuery(stats.get(), {}, true, 0);
    // The required flags are the validation's; the lookup posts rows that still lack values.
    SetImportMode(false);
    const int count = m_import->RecordCount();
    Progress(0, count);
    int done = 0;
    for (m_import->First(); !m_import->Eof(); m_import->Next()) {
        const QString registration = m_import->FieldByName(RegistrationNo)->AsString();
        vehicles->Append();
        TQuorvelDataLayer::ZeroNullNumericFields(vehicles.get());
        // The stock code is the key of the vehicle row and a read-only column in the CSV, so a new
        // one is drawn here.
        vehicles->FieldByName(QStringLiteral("Vehicle Stock Code"))->SetAsString(GetNextID());
        vehicles->FieldByName(RegistrationNo)->SetAsString(registration);
        // The lookup reads the registration shown on the vehicle.
        vehicles->FieldByName(QStringLiteral("CURRENT_REG_NO"))->SetAsString(registration);
        // Group is a read-only column and WriteCells skips it, so it is copied by hand. The
        // registration is skipped as well, update mode being back on by now.
        vehicles->FieldByName(QStringLiteral("Group"))->SetAsString(m_import->FieldByName(QStringLiteral("Group"))->AsString());
        // The row is posted before the lookup and the CSV have filled it, so the required flags
        // from the schema would make Post fail.
        for (TField* f : vehicles->Fields())
            f->SetRequired(false);
        vehicles->Post();
        // This row alone goes to the lookup.
        vehicles->SetOnFilterRecord([&registration](TDataSet* ADataSet, bool& AAccept) {
            AAccept = ADataSet->FieldByName(RegistrationNo)->AsString() == registration;
        });
        vehicles->SetFiltered(true);
        TVehicleErrorArray errors;
        {
            // Lifts the filter even if the lookup throws, and before the code below appends or
            // locates in the full set.
            const auto unfilter = qScopeGuard([&] {
                vehicles->SetFiltered(false);
                vehicles->SetOnFilterRecord({});
            });
            TVehicleLookupCore::LookupVehicles(vehicles.get(), false, errors);
        }
        if (errors.isEmpty()) {
            if (TGlobalCC* cache = GlobalCC())
                cache->RefreshMakeAndModel();
        } else {
            // A failed lookup does not stop the import. It is queued again for three days from
            // now, as a TDateTime counts in days.
            TVehicleLookupCore::ScheduleLookupRetry(TVehicleLookupCore::QuotedRegistration(registration), 1, true,
                                                    TDateTime(Clock().Value() + 3));
            AddMemo(QStringLiteral("Could not find Reg No %1 in DVLA data. it will be looked up again.").arg(registration));
            EnsureUnknownMakeModel();
        }
        stats->Append();
        TQuorvelDataLayer::ZeroNullNumericFields(stats.get());
        // Taken as a variant so that a null stays null. The same value goes to both fields: 12000
        // in the file gives 12000 starting miles and 12000 miles to date.
        const QVariant miles = m_import->FieldByName(QStringLiteral("VS_Miles to Date"))->Value();
        stats->FieldByName(RegistrationNo)->SetAsString(registration);
        stats->FieldByName(QStringLiteral("Possible Extension"))->SetAsInteger(0);
        stats->FieldByName(QStringLiteral("VOR"))->SetAsInteger(0);
        stats->FieldByName(QStringLiteral("Status"))->SetAsString(QStringLiteral("AVAILABLE"));
        stats->FieldByName(QStringLiteral("Starting Miles"))->SetValue(miles);
        stats->FieldByName(QStringLiteral("Miles to Date"))->SetValue(miles);
        stats->Post();
        // The lookup may have moved the cursor, so the vehicle is located again. Writing the CSV
        // cells after the lookup means that a filled cell wins over what the lookup found.
        if (vehicles->Locate(RegistrationNo, registration, {loCaseInsensitive})) {
            vehicles->Edit();
            WriteCells(vehicles.get(), false, false);
            PostDataset(vehicles.get());
        }
        ApplyStatsFields(stats.get(), false);
        Progress(++done, count);
    }
    // Reached once, after all rows. An exception in the loop leaves before this point, so the
    // vehicles and statistics gathered so far are not sent from here.
    saveTogether(vehicles.get(), stats.get());
    Status(QStringLiteral("Imported Vehicles"));
    ShowMessage(QStringLiteral("Successfully imported %1 vehicles").arg(count));
    return count;
}

// Writes the filled cells of the CSV over existing vehicles and their statistics. All affected
// rows are fetched with two queries, edited locally and saved in one go.
int TdmVehicleImport::UpdateVehicles()
{
    Status(QStringLiteral("Validating Vehicles"));
    // Selects UpdateRowErrors and locks the registration, so WriteCells cannot change the key that
    // the rows are matched by.
    SetImportMode(false);
    if (!ValidateRows())
        throw EVehicleImport(Invalid);
    Status(QStringLiteral("Validated Vehicles"));
    Status(QStringLiteral("Updating Vehicles"));
    const int count = m_import->RecordCount();
    QString list;
    for (m_import->First(); !m_import->Eof(); m_import->Next())
        TQuorvelDataLayer::AppendQuotedValue(list, m_import->FieldByName(RegistrationNo)->AsString());
    // With no rows the list would be empty and the IN clause invalid, so the queries are skipped;
    // the closing status and message still appear, with a count of 0.
    if (count > 0) {
        TQuorvelDataLayer* data = QuorvelDataLayer();
        std::unique_ptr<TMWClientQuery> vehicles(
            data->CreateQuery(nullptr, QStringLiteral("TVehicle.LoadVehicleByRegistrationID")));
        vehicles->SetSQL(QStringLiteral("SELECT * FROM \"Vehicle\" v  WHERE v.\"Registration No\" IN (") + list
                         + QStringLiteral(");"));
        data->OpenQuery(vehicles.get(), {}, true, 0);
        std::unique_ptr<TMWClientQuery> stats(
            data->CreateQuery(nullptr, QStringLiteral("TVehicleStats.LoadDetailedVehicles")));
        stats->SetSQL(QStringLiteral("SELECT * FROM \"Vehicle Stats\" vs  WHERE vs.\"Registration No\" IN (") + list
                      + QStringLiteral(");"));
        data->OpenQuery(stats.get(), {}, true, 0);
        // Without a single matching vehicle the statistics are not updated either.
        if (!vehicles->IsEmpty()) {
            Progress(0, count);
            int done = 0;
            for (m_import->First(); !m_import->Eof(); m_import->Next()) {
                const QString registration = m_import->FieldByName(RegistrationNo)->AsString();
                // The rows arrive in no particular order, so each CSV row looks up its own
                // vehicle. Case is ignored, as in the statistics lookup.
                if (vehicles->Locate(RegistrationNo, registration, {loCaseInsensitive})) {
                    vehicles->Edit();
                    // Trimming is on here, unlike in the import: a cell of spaces leaves the
                    // stored value alone.
                    WriteCells(vehicles.get(), false, true);
                    PostDataset(vehicles.get());
                }
                ApplyStatsFields(stats.get(), true);
                Progress(++done, count);
            }
            saveTogether(vehicles.get(), stats.get());
        }
    }
    Status(QStringLiteral("Imported Vehicles"));
    ShowMessage(QStringLiteral("Successfully updated %1 vehicles").arg(count));
    // Counts the rows of the file, not the fields or vehicles that changed.
    return count;
}

void TdmVehicleImport::Status(const QString& AText)
{
    // The three callbacks are optional, so the module also works without a window listening.
    if (OnStatus)
        OnStatus(AText);
}

void TdmVehicleImport::Progress(int APosition, int AMaximum)
{
    if (OnProgress)
        OnProgress(APosition, AMaximum);
}

void TdmVehicleImport::AddMemo(const QString& ALine)
{
    // Kept in the list whether or not anyone listens. ValidateRows clears it at the start of a
    // run, so lookup failures of an import follow that run's validation.
    m_memo.append(ALine);
    if (OnMemo)
        OnMemo(ALine);
}
