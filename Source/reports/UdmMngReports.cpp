/*
 * Selects the bookings that touch a period, works out how much of each hire and its price falls
 * inside it, and passes the rows to a report layout. A run fixes the period in m_from and m_to,
 * opens the register with a statement built from the selection, and then calls Output. The
 * calculated columns are filled by CalcRegisterFields, which reads the period and the vehicle
 * table, so both must be ready before the register opens. The full register builds that vehicle
 * table first; the site summary goes straight to the register.
 */
#include "Source/reports/UdmMngReports.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uRaveSystem.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/reports/UfrmMngReports.h"
#include "memtable/CalculatedField.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "report/ReportInputs.h"
#include "vcl/Currency.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Rounding.h"
#include "vcl/StrUtils.h"
#include "vcl/StringList.h"

#include <QScopeGuard>

#include <cmath>

namespace {

const QString RegisterProject = QStringLiteral("RA_register.rav");
const QString SiteSummaryProject = QStringLiteral("RA_registerSiteSum.rav");

constexpr qint64 MinutesPerDay = 24 * 60;

// A TDateTime counts days in its whole part and holds the time in its fraction, so rounding down
// leaves midnight of the same day.
TDateTime WholeDay(TDateTime ADate)
{
    return TDateTime(std::floor(ADate.Value()));
}

// Gives a quoted date for the SQL text, month first: 5 March 2024 14:30 becomes '03/05/2024'.
QString DateText(TDateTime ADate)
{
    return QuotedStr(FormatDateTime(QStringLiteral("mm/dd/yyyy"), WholeDay(ADate)));
}

// Rounds to a whole minute, since most times of day have no exact binary fraction; differences
// between moments then come out in exact minutes.
qint64 MinutesOf(TDateTime AMoment)
{
    return std::llround(AMoment.Value() * MinutesPerDay);
}

// A date column with its "hh:nn" time column; EConvertError "'%s' is not a valid time" for a
// time text that is not one, an empty one included.
TDateTime Moment(TDataSet* ARow, const char* ADate, const char* ATime)
{
    const TDateTime time = StrToTime(ARow->FieldByName(QLatin1String(ATime))->AsString());
    // Takes the day from one column and the time from the other, dropping any time held in the
    // date column: day 45000 with "09:00" gives 45000.375.
    return TDateTime(std::floor(ARow->FieldByName(QLatin1String(ADate))->AsDateTime().Value())
                     + std::fmod(time.Value(), 1.0));
}

void AddCalculated(TDataSet* ADataSet, const QString& AName, TFieldType AType, int ASize = 0)
{
    TField* field = AddCalculatedField(ADataSet, AName, AType, ASize);
    // One decimal, matching the rounding of HireDuration.
    if (AType == ftFloat)
        field->SetDisplayFormat(QStringLiteral("0.0"));
}

} // namespace

TdmMngReports::TdmMngReports(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient)
{
    setObjectName(QStringLiteral("dmMngReports"));
    TQuorvelDataLayer* data = QuorvelDataLayer();
    qryBaseRA_Register = data->CreateQuery(this, QString());
    qryBaseRA_Register->setObjectName(QStringLiteral("qryBaseRA_Register"));
    // Ends after the joins because RegisterStatement appends the WHERE and ORDER BY parts. The
    // inner joins leave out a booking that has no matching client or invoice site.
    qryBaseRA_Register->SetSQL(QStringLiteral(
        "SELECT \"Booking\".\"Rental No\", \"Booking\".\"Required Group\", \"Booking\".\"Required CO Date\", "
        "\"Booking\".\"Required CO Time\", \"Booking\".\"Required CI Date\", \"Booking\".\"Required CI Time\", "
        "\"Booking\".\"Rental Total\", \"Booking\".\"Less Amount\", \"Booking\".\"Sub Total\", "
        "\"Booking\".\"Vat Amount\", \"Booking\".\"Status\", \"Booking\".\"Booking No\", "
        "\"Booking\".\"Sub Rental Total\", \"Booking\".\"Cust is an Account\", \"Booking\".\"Use_Client_INS\", "
        "\"Booking\".\"InvoiceSite\", \"Booking\".\"Gross Total\", \"Booking\".\"Total Payment\", \"Booking\".VOR, "
        "\"Client\".\"Name\", \"Client\".\"Client No\", \"Client\".\"Account No\", \"Site Details\".\"Site Name\"\n"
        "FROM \"Booking\" INNER JOIN \"Client\" ON \"Booking\".\"Client No\" = \"Client\".\"Client No\" "
        "INNER JOIN \"Site Details\" ON \"Booking\".\"InvoiceSite\" = \"Site Details\".\"Site ID\""));
    qryRA_Register = data->CreateQuery(this, QString());
    qryRA_Register->setObjectName(QStringLiteral("qryRA_Register"));
    qryRA_Register->OnCalcFields = [this](TDataSet* ADataSet) { CalcRegisterFields(ADataSet); };
    qryBookVehicles = data->CreateQuery(this, QString());
    qryBookVehicles->setObjectName(QStringLiteral("qryBookVehicles"));
    // Finds vehicles whose time on a booking overlaps the period. BuildBookVehicles depends on
    // this sort order: it takes the first row of each booking as the current vehicle.
    qryBookVehicles->SetSQL(QStringLiteral(
        "SELECT \"BookVehicle\".\"BookingNo\", \"RegistrationNo\", \"PUDate\", \"ReturnDate\", \"SeqNo\" "
        "FROM \"BookVehicle\" WHERE \"ReturnDate\" >= :pFromDate AND \"PUDate\" <= :pToDate "
        "ORDER BY \"BookingNo\", \"SeqNo\" DESC"));
    memBookVehicles = new TkbmMemTable(this);
    memBookVehicles->setObjectName(QStringLiteral("memBookVehicles"));
    memBookVehicles->SetEnableVersioning(false);
    memBookVehicles->FieldDefs().Add(QStringLiteral("BookingNo"), ftString, 10);
    memBookVehicles->FieldDefs().Add(QStringLiteral("VehicleReg"), ftString, 10);
    // The width is repeated in the cut made by BuildBookVehicles and in the PREVIOUS_REGS column;
    // change all three together.
    memBookVehicles->FieldDefs().Add(QStringLiteral("PreviousRegs"), ftString, 64);
    if (AClient)
        BindToConnection();
    // Kept as a replaceable function, so the finished inputs can be sent somewhere other than the
    // report engine.
    Output = [](const QString& AProjectFile, const TReportInputs& AInputs) {
        GlobalCC()->rvRaveSystem->ExecuteReport(AProjectFile, QString(), AInputs);
    };
}

TdmMngReports::~TdmMngReports() = default;

void TdmMngReports::ShowReports()
{
    TfrmMngReports form(this);
    form.ShowModal();
}

// Builds the statement from its arguments alone. Choices are compared as exact texts: "All" lifts
// the site, account and client conditions, while an agreement, insurance or client type other than
// the two tested for adds no condition.
QString TdmMngReports::RegisterStatement(const QString& ABase, const TSelection& S)
{
    // An overlap test: the hire is due back on or after the first day and goes out on or before
    // the last. For 1 to 31 March, a hire from 25 February to 2 March is included.
    QStringList lines{ABase, QStringLiteral("WHERE"),
                      QStringLiteral("\"Booking\".\"Required CI Date\" >= ") + DateText(S.From), QStringLiteral("AND"),
                      QStringLiteral("\"Booking\".\"Required CO Date\" <= ") + DateText(S.To)};
    const auto add = [&lines](const QString& ACondition) { lines << QStringLiteral("AND") << ACondition; };
    if (!S.IncludeEnquiries)
        lines << QStringLiteral("AND (\"Booking\".\"Status\" <> 'ENQUIRY')")
              << QStringLiteral("AND (\"Booking\".\"Status\" <> 'UNCONFIRMED')");
    if (S.Site != QLatin1String("All"))
        add(QStringLiteral("\"Booking\".\"InvoiceSite\" = ") + QuotedStr(S.Site));
    // Open and closed are judged at the end of the period, not today. With a period ending 31
    // March, a hire due in on 31 March counts as closed and one due in on 1 April as open; both
    // need one of these statuses.
    const QString inAgreement =
        QStringLiteral(" AND \"Booking\".\"Status\" IN ('ON HIRE','OVERDUE_CI','RETURNED','CHECKED IN')");
    if (S.AgreementStatus == QLatin1String("Open"))
        add(QStringLiteral("\"Booking\".\"Required CI Date\" > ") + DateText(S.To) + inAgreement);
    else if (S.AgreementStatus == QLatin1String("Closed"))
        add(QStringLiteral("\"Booking\".\"Required CI Date\" <= ") + DateText(S.To) + inAgreement);
    if (S.InsuranceType == QLatin1String("Clients"))
        add(QStringLiteral("\"Booking\".\"Use_Client_INS\" <> 0"));
    else if (S.InsuranceType == QLatin1String("Ours"))
        add(QStringLiteral("\"Booking\".\"Use_Client_INS\" = 0"));
    if (S.ClientType == QLatin1String("Cash"))
        add(QStringLiteral("\"Booking\".\"Cust is an Account\" = 0"));
    else if (S.ClientType == QLatin1String("Account"))
        add(QStringLiteral("\"Booking\".\"Cust is an Account\" <> 0"));
    if (S.AccountNumber != QLatin1String("All"))
        add(QStringLiteral("\"Client\".\"Account No\" = ") + QuotedStr(S.AccountNumber));
    if (S.ClientID != QLatin1String("All"))
        add(QStringLiteral("\"Client\".\"Client No\" = ") + QuotedStr(S.ClientID));
    if (!S.Exclude.isEmpty()) {
        TStringList items;
        // The list is comma text: A1,B2 becomes NOT IN ('A1','B2').
        items.SetCommaText(S.Exclude);
        QStringList quoted;
        for (int i = 0; i < items.Count(); ++i)
            quoted << QuotedStr(items[i]);
        // A text of blanks and commas names no account: nothing to leave out.
        if (!quoted.isEmpty())
            add(QStringLiteral("\"Client\".\"Account No\" NOT IN (") + quoted.join(u',') + u')');
    }
    lines << QStringLiteral("ORDER BY \"Booking\".\"InvoiceSite\", \"Booking\".\"Required CI Date\"");
    return lines.join(u'\n');
}

double TdmMngReports::HireDuration(TDateTime AFrom, TDateTime ATo)
{
    return SimpleRoundTo(double(MinutesOf(ATo) - MinutesOf(AFrom)) / MinutesPerDay, -1);
}

// Folds the vehicle rows into one row per booking. Rows CC, BB and AA of a booking, latest first,
// give VehicleReg "CC" and PreviousRegs "BB, AA". m_from and m_to must be set before the call, as
// they are the query's parameters.
void TdmMngReports::BuildBookVehicles()
{
    memBookVehicles->Close();
    memBookVehicles->Open();
    // Serves the search by booking number that CalcRegisterFields makes for the register rows.
    memBookVehicles->AddIndex(QStringLiteral("idxBookingNo"), QStringLiteral("BookingNo"));
    memBookVehicles->SetIndexName(QStringLiteral("idxBookingNo"));
    qryBookVehicles->ParamByName(QStringLiteral("pFromDate")).Value = QVariant::fromValue(m_from);
    qryBookVehicles->ParamByName(QStringLiteral("pToDate")).Value = QVariant::fromValue(m_to);
    qryBookVehicles->Open();
    // Closes the query on an exception as well.
    const auto closeQuery = qScopeGuard([this] { qryBookVehicles->Close(); });
    QString booking, latest;
    QStringList previous;
    const auto post = [&] {
        // True before the first booking has been read and when the query returns no rows; without
        // it an empty record would be added.
        if (booking.isEmpty())
            return;
        memBookVehicles->AppendRecord({booking, latest, previous.join(QStringLiteral(", ")).left(64)});
    };
    // The rows come grouped by booking, the latest vehicle first.
    for (qryBookVehicles->First(); !qryBookVehicles->Eof(); qryBookVehicles->Next()) {
        const QString no = qryBookVehicles->FieldByName(QStringLiteral("BookingNo"))->AsString();
        const QString reg = qryBookVehicles->FieldByName(QStringLiteral("RegistrationNo"))->AsString();
        // A new number means the previous booking is complete, so it is written before its values
        // are overwritten.
        if (no != booking) {
            post();
            booking = no;
            latest = reg;
            previous.clear();
        } else
            previous << reg;
    }
    // No further row follows the last booking to trigger its writing, so it is done here.
    post();
}

void TdmMngReports::OpenRegister(const TSelection& ASelection)
{
    // Set before the query opens, because CalcRegisterFields compares each hire with these dates.
    m_from = WholeDay(ASelection.From);
    m_to = WholeDay(ASelection.To);
    qryRA_Register->SetAutoCalcFields(false);
    qryRA_Register->Close();
    qryRA_Register->SetSQL(RegisterStatement(qryBaseRA_Register->SQL(), ASelection));
    // The columns (the base statement's, the same on every run) are known once the statement
    // has run; the calculated ones join them then, once.
    if (!qryRA_Register->FindField(QStringLiteral("REQUIRED_DAYS"))) {
        qryRA_Register->Open();
        qryRA_Register->Close();
        qryRA_Register->CreateFields();
        AddCalculated(qryRA_Register, QStringLiteral("REQUIRED_DAYS"), ftFloat);
        AddCalculated(qryRA_Register, QStringLiteral("RENTAL_DAYS"), ftFloat);
        AddCalculated(qryRA_Register, QStringLiteral("ACCRUED_TOTAL"), ftCurrency);
        AddCalculated(qryRA_Register, QStringLiteral("ACCRUED_NET"), ftCurrency);
        AddCalculated(qryRA_Register, QStringLiteral("VEHICLE_REG"), ftString, 10);
        AddCalculated(qryRA_Register, QStringLiteral("PREVIOUS_REGS"), ftString, 64);
    }
    qryRA_Register->Open();
    // A row whose times are no times stops the run here, before the layout reads it.
    TField* required = qryRA_Register->FieldByName(QStringLiteral("REQUIRED_DAYS"));
    // Reading the calculated field brings up the row's calculation, where Moment raises on a bad
    // time text.
    for (qryRA_Register->First(); !qryRA_Register->Eof(); qryRA_Register->Next())
        required->AsFloat();
    // Puts the cursor back at the top for the report after the checking pass.
    qryRA_Register->First();
}

// Fills the calculated columns of one row. For a period of 1 to 31 March, a hire from 25 March
// 09:00 to 4 April 09:00 has 10.0 required days, of which 6.6 lie before 31 March 23:59; a gross
// total of 1000 then accrues 660.
void TdmMngReports::CalcRegisterFields(TDataSet* R)
{
    const TDateTime out = Moment(R, "Required CO Date", "Required CO Time");
    const TDateTime in = Moment(R, "Required CI Date", "Required CI Time");
    const double required = HireDuration(out, in);
    R->FieldByName(QStringLiteral("REQUIRED_DAYS"))->SetAsFloat(required);
    double rental = 0;
    Currency total, net;
    // A hire due in on or before the last day skips this block and shows zero rental days and zero
    // accrued amounts.
    if (std::floor(in.Value()) > m_to.Value()) {
        // The hire runs past the period: the part from its start (or the period's first minute)
        // to the period's last minute.
        const TDateTime start = std::floor(out.Value()) >= m_from.Value() ? out : TDateTime(m_from.Value() + 1.0 / MinutesPerDay);
        // The last minute is 23:59, as the first is 00:01. A hire spanning all of March counts 30
        // days and 1438 minutes, which rounds to 31.0.
        const TDateTime end(m_to.Value() + double(MinutesPerDay - 1) / MinutesPerDay);
        // A row with a non-zero VOR keeps zero rental days, and so accrues nothing. The minimum
        // keeps the share from exceeding the whole hire.
        if (R->FieldByName(QStringLiteral("VOR"))->AsInteger() == 0)
            rental = std::min(HireDuration(start, end), required);
        // Guards the division: a hire from 31 March 23:30 to 1 April 00:15 lasts 0.03 days, which
        // rounds to 0.0, and its amounts stay zero.
        if (required > 0) {
            // Multiplies before dividing, so that the ratio of the days is not rounded to
            // Currency's decimals first.
            total = R->FieldByName(QStringLiteral("Gross Total"))->AsCurrency() * Currency(rental) / Currency(required);
            net = R->FieldByName(QStringLiteral("Sub Total"))->AsCurrency() * Currency(rental) / Currency(required);
        }
    }
    R->FieldByName(QStringLiteral("RENTAL_DAYS"))->SetAsFloat(rental);
    R->FieldByName(QStringLiteral("ACCRUED_TOTAL"))->SetAsCurrency(total);
    R->FieldByName(QStringLiteral("ACCRUED_NET"))->SetAsCurrency(net);
    // Both vehicle columns are left unset when the table is closed or holds no row for the
    // booking.
    if (memBookVehicles->Active()
        && memBookVehicles->Locate(QStringLiteral("BookingNo"), R->FieldByName(QStringLiteral("Booking No"))->AsString())) {
        R->FieldByName(QStringLiteral("VEHICLE_REG"))->SetAsString(memBookVehicles->FieldByName(QStringLiteral("VehicleReg"))->AsString());
        R->FieldByName(QStringLiteral("PREVIOUS_REGS"))
            ->SetAsString(memBookVehicles->FieldByName(QStringLiteral("PreviousRegs"))->AsString());
    }
}

// Expects an open register, as the layout reads the rows while Output runs. The dataset and
// parameter names are the link to the layout file and must agree with it. The dates handed over
// are the whole days of m_from and m_to.
void TdmMngReports::RunProject(const QString& AProjectFile, const TSelection& S)
{
    TReportInputs inputs;
    inputs.AddDataSet(QStringLiteral("dscRA_Register"), qryRA_Register);
    inputs.Parameters = {{QStringLiteral("pFromDate"), DateToStr(m_from)},
                         {QStringLiteral("pToDate"), DateToStr(m_to)},
                         {QStringLiteral("pSiteID"), S.Site},
                         {QStringLiteral("pAgreementStatus"), S.AgreementStatus},
                         {QStringLiteral("pInsuranceType"), S.InsuranceType},
                         {QStringLiteral("pClientType"), S.ClientType},
                         {QStringLiteral("pAccountNo"), S.AccountNumber},
                         {QStringLiteral("pClientNo"), S.ClientID}};
    Output(AProjectFile, inputs);
}

void TdmMngReports::RunRARegisterReport(const TSelection& ASelection)
{
    // Closes both queries however the run ends, including when a bad time text or the report
    // itself raises.
    const auto close = qScopeGuard([this] {
        qryBookVehicles->Close();
        qryRA_Register->Close();
    });
    // OpenRegister sets the same dates again, but BuildBookVehicles needs them earlier. The
    // vehicles in turn must come before the register, whose calculation looks them up.
    m_from = WholeDay(ASelection.From);
    m_to = WholeDay(ASelection.To);
    BuildBookVehicles();
    OpenRegister(ASelection);
    RunProject(RegisterProject, ASelection);
}

// Shares selection, calculation and parameters with the full register and differs in the layout
// file and in not building the vehicle table.
void TdmMngReports::RunRARegisterSiteSummaryReport(const TSelection& ASelection)
{
    OpenRegister(ASelection);
    RunProject(SiteSummaryProject, ASelection);
}
