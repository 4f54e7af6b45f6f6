/*
 * Turns drivers into scores and excesses: a handler builds a TDriver for a person, Score runs it
 * against the rules and bands, and Reply packs the results into one answer with a stream of rows.
 * scoreBooking takes its drivers from a booking and testScoring from the arguments, so both share
 * the same arithmetic. validateRivalInsurance stands apart: it reads no rule or band and decides
 * from the caller's flags. Rules and bands are read again for each scoring call, so an edited row
 * counts from the next one.
 */
#include "AppServer/RivalScoringServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/RecordSites.h"
#include "AppServer/ServerSecrets.h"
#include "AppServer/ServerValues.h"
#include "AppServer/ServiceArgs.h"
#include "contracts/RivalScoringContract.h"
#include "memtable/kbmStreamFormat.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <optional>

namespace {

namespace Contract = RivalScoringContract;

// The index is the status number, and the text is what ACTUAL_VALUE of an EMPLOYMENT_STATUS rule
// must equal, so both the order and the spelling matter. Score never looks up entry 0.
const char* const EmploymentStatuses[] = {"Unknown", "Full Time Employed", "Part Time Employed", "Self Employed",
                                          "Unemployed", "Retired"};
// Indexed in the same way: payment method 2 earns the score of the METHOD_OF_PAYMENT rule whose
// ACTUAL_VALUE is "Account".
const char* const PaymentMethods[] = {"Uknown", "Cash", "Account", "Credit or Debit Card"};

// One scoring row. Numeric rules use Min and Max, list rules use Actual; a limit that is Null in
// the table stays unset, and NumericScore passes over a row that lacks either one.
struct TRule
{
    QString Name;
    std::optional<int> Min, Max;
    int Score = 0;
    QString Actual;
};

// The excesses for scores from Min up to, but not including, Max. Cdw must equal the flag asked
// for, so the two kinds of band never stand in for each other.
struct TBand
{
    int Min = 0, Max = 0;
    Currency Damage, Theft;
    bool Cdw = false;
};

// What one driver is scored on; an unset attribute is not scored.
struct TDriver
{
    QString Name;
    std::optional<int> Age, Experience, IdAgeMonths;
    // Zero means not scored for these two, where the attributes above use an unset value.
    int EmploymentStatus = 0, PaymentMethod = 0;
};

// Refused and CannotCalculate are independent and can both be set. Damage and Theft stay zero when
// no band was found.
struct TDriverResult
{
    QString Name;
    int Score = 0;
    Currency Damage, Theft;
    QString Comments;
    bool Refused = false, CannotCalculate = false;
};

// Keeps a Null apart from a real 0, which callers need to tell an absent limit from a limit of
// zero. Fractions are cut off, not rounded: 24.9 gives 24.
std::optional<int> IntOf(const QVariant& AValue)
{
    if (AValue.isNull() || !AValue.isValid())
        return std::nullopt;
    return int(NumberOf(AValue));
}

// The order of the statement decides scores: both lookups take the first row that fits, so where
// ranges overlap the lower MIN_VALUE wins, then the lower ID.
QList<TRule> LoadRules(TServiceContext& ctx)
{
    QList<TRule> rules;
    const TResultSet rs = RunStatement(
        ctx, QStringLiteral("select RULE_NAME, MIN_VALUE, MAX_VALUE, SCORE, ACTUAL_VALUE from RIVAL_SCORING_RULE "
                            "order by RULE_NAME, MIN_VALUE, ID"));
    // Names are put in upper case because the lookups compare them exactly with upper-case
    // literals. A Null SCORE counts as 0.
    for (const QVariantList& row : rs.Rows)
        rules.append({row.value(0).toString().trimmed().toUpper(), IntOf(row.value(1)), IntOf(row.value(2)),
                      IntOf(row.value(3)).value_or(0), row.value(4).toString().trimmed()});
    return rules;
}

QList<TBand> LoadBands(TServiceContext& ctx)
{
    QList<TBand> bands;
    const TResultSet rs = RunStatement(
        ctx, QStringLiteral("select MIN_VALUE, MAX_VALUE, DAMAGE_EXCESS, THEFT_EXCESS, CDW from RIVAL_EXCESS_BAND "
                            "order by MIN_VALUE, ID"));
    // A Null limit becomes 0 here, unlike in a rule, so a band without MAX_VALUE holds no score of
    // 0 or more.
    for (const QVariantList& row : rs.Rows)
        bands.append({IntOf(row.value(0)).value_or(0), IntOf(row.value(1)).value_or(0), MoneyOf(row.value(2)),
                      MoneyOf(row.value(3)), IntOf(row.value(4)).value_or(0) != 0});
    return bands;
}

// The score of the first numeric row of ARule that holds AValue; none when no row does.
std::optional<int> NumericScore(const QList<TRule>& ARules, const char* ARule, int AValue)
{
    // The upper limit is exclusive so that adjoining rows can share a number: with rows 21 to 25
    // and 25 to 70, the value 25 belongs to the second alone.
    for (const TRule& r : ARules)
        if (r.Name == QLatin1String(ARule) && r.Min && r.Max && *r.Min <= AValue && AValue < *r.Max)
            return r.Score;
    return std::nullopt;
}

// A name without a row gives a plain 0, so the caller cannot tell it from a row that scores 0;
// only numeric rules report a miss.
int ListScore(const QList<TRule>& ARules, const char* ARule, const QString& AName)
{
    for (const TRule& r : ARules)
        if (r.Name == QLatin1String(ARule) && r.Actual.compare(AName, Qt::CaseInsensitive) == 0)
            return r.Score;
    return 0;
}

// Adds up what the driver's known attributes earn, then finds the band of the total. If the rules
// give 20 for his age, 10 for his years since the test and 5 for his status, the total is 35,
// which falls in a band of 35 to 50 and not in one of 20 to 35.
TDriverResult Score(const QList<TRule>& ARules, const QList<TBand>& ABands, const TDriver& ADriver, bool ACdw)
{
    TDriverResult result;
    result.Name = ADriver.Name;
    QStringList comments;
    // When both dates are missing, only the date of birth is mentioned. Scoring still goes on, so
    // the result carries a partial score and may even find a band.
    if (!ADriver.Age || !ADriver.Experience) {
        result.CannotCalculate = true;
        comments << (ADriver.Age ? QStringLiteral("No date of test") : QStringLiteral("No date of birth"));
    }
    if (ADriver.Age) {
        // Age is the one attribute whose missing row refuses the driver; a miss in the other rules
        // merely adds nothing.
        const std::optional<int> age = NumericScore(ARules, "DRIVER_AGE", *ADriver.Age);
        if (!age) {
            result.Refused = true;
            comments << QStringLiteral("Age %1 is not covered").arg(*ADriver.Age);
        }
        result.Score += age.value_or(0);
    }
    if (ADriver.Experience)
        result.Score += NumericScore(ARules, "YEARS_SINCE_PASSED_TEST", *ADriver.Experience).value_or(0);
    if (ADriver.IdAgeMonths)
        result.Score += NumericScore(ARules, "ID_AGE", *ADriver.IdAgeMonths).value_or(0);
    // The number comes from a client record or a caller, so it is checked against the table's size
    // before it is used as an index.
    if (ADriver.EmploymentStatus > 0 && ADriver.EmploymentStatus < int(std::size(EmploymentStatuses)))
        result.Score += ListScore(ARules, "EMPLOYMENT_STATUS",
                                  QString::fromLatin1(EmploymentStatuses[ADriver.EmploymentStatus]));
    if (ADriver.PaymentMethod > 0 && ADriver.PaymentMethod < int(std::size(PaymentMethods)))
        result.Score +=
            ListScore(ARules, "METHOD_OF_PAYMENT", QString::fromLatin1(PaymentMethods[ADriver.PaymentMethod]));
    // This has to follow the last addition, since the band depends on the whole score. The first
    // band that fits wins, and a refused driver can get excesses too.
    bool banded = false;
    for (const TBand& b : ABands)
        if (b.Cdw == ACdw && b.Min <= result.Score && result.Score < b.Max) {
            result.Damage = b.Damage, result.Theft = b.Theft, banded = true;
            break;
        }
    // A missing band is reported only when no earlier reason already explains the lack of
    // excesses.
    if (!banded && !result.Refused && !result.CannotCalculate) {
        result.CannotCalculate = true;
        comments << QStringLiteral("No excess band for score %1").arg(result.Score);
    }
    // Cut to the 255 characters that Reply declares for the COMMENTS column.
    result.Comments = comments.join(QStringLiteral("; ")).left(255);
    return result;
}

// Writes one stream row per driver and gathers the booking-wide answer in the same pass. An empty
// list gives a blank basis driver, zero excesses and a stream without rows.
QVariant Reply(const QList<TDriverResult>& AResults)
{
    QList<TkbmStreamWriter::TColumnDef> columns{{QStringLiteral("DRIVER_NAME"), ftString, 255, false},
                                               {QStringLiteral("DRIVER_SCORE"), ftInteger, 0, false},
                                               {QStringLiteral("DAMAGE_EXCESS"), ftCurrency, 0, false},
                                               {QStringLiteral("THEFT_EXCESS"), ftCurrency, 0, false},
                                               {QStringLiteral("COMMENTS"), ftString, 255, false}};
    TkbmStreamWriter writer(columns, true);
    const TDriverResult* basis = nullptr;
    bool cannotCalculate = false;
    QStringList refusals;
    for (const TDriverResult& r : AResults) {
        const QString name = r.Name.left(255);
        // The values are put in the order of the column list above, so a change to one needs the
        // same change to the other.
        writer.PutString(name.constData(), name.size());
        writer.PutInteger(r.Score);
        writer.PutCurrency(r.Damage.Raw());
        writer.PutCurrency(r.Theft.Raw());
        writer.PutString(r.Comments.constData(), r.Comments.size());
        writer.EndRow();
        cannotCalculate = cannotCalculate || r.CannotCalculate;
        if (r.Refused)
            refusals << r.Name + QStringLiteral(" is outside the ages the scheme covers.");
        // The strict comparison keeps the earlier driver on a tie: damage excesses of 500, 800 and
        // 800 make the second driver the basis. The theft excess plays no part in the choice. The
        // pointer refers into AResults, which must not change before the answer is packed.
        if (!basis || basis->Damage < r.Damage)
            basis = &r;
    }
    using R = Contract::ScoreReply;
    return Packed<R>({{R::Ok, true},
                      {R::BasisDriver, basis ? basis->Name : QString()},
                      {R::DamageExcess, QVariant::fromValue(basis ? basis->Damage : Currency())},
                      {R::TheftExcess, QVariant::fromValue(basis ? basis->Theft : Currency())},
                      {R::CannotCalculate, cannotCalculate},
                      {R::Refusal, refusals.join(QStringLiteral("\r\n"))},
                      {R::Scores, writer.Finish()}});
}

// A date value of 0 counts as no date, just like Null. A date after AToday gives a negative number
// of years.
std::optional<int> WholeYears(const QVariant& AFrom, const QDate& AToday)
{
    if (AFrom.isNull() || !AFrom.isValid() || NumberOf(AFrom) == 0)
        return std::nullopt;
    const QDate from = TDateTime(NumberOf(AFrom)).ToQDate();
    int years = AToday.year() - from.year();
    // The year counts only once its anniversary is reached: from 15 June 2000 to 14 June 2025 the
    // difference of 25 becomes 24, and the next day it is 25.
    if (AToday.month() < from.month() || (AToday.month() == from.month() && AToday.day() < from.day()))
        --years;
    return years;
}

QVariant scoreBooking(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = Contract::ScoreBooking::Arg;
    const QString bookingNo = TextArg(args, Position(Arg::BookingNo)).trimmed();
    TRecordSites::RequireBooking(ctx, bookingNo);
    // A Null "Client Not Driver" counts as the hirer driving; only -1 leaves him out. The sort
    // puts the hirer before the additional drivers, which matters because Reply settles ties by
    // order. The booking number is bound twice, once for each half of the union.
    const TResultSet drivers = RunStatement(
        ctx,
        QStringLiteral(
            "select c.\"Name2\", c.\"Name\", c.DOB, c.\"Date of Test\", c.EMPLOYMENT_STATUS, 0 as ord, c.\"Client No\" "
            "from \"Booking\" b join \"Client\" c on c.\"Client No\" = b.\"Client No\" "
            "where b.\"Booking No\" = :b and coalesce(b.\"Client Not Driver\", 0) <> -1 "
            "union all "
            "select c.\"Name2\", c.\"Name\", c.DOB, c.\"Date of Test\", c.EMPLOYMENT_STATUS, 1 as ord, a.\"AddDrv No\" "
            "from \"Additional Driver\" a join \"Client\" c on c.\"Client No\" = a.\"Client No\" "
            "where a.\"Booking No\" = :b2 order by 6, 7"),
        {bookingNo, bookingNo});
    const QList<TRule> rules = LoadRules(ctx);
    const QList<TBand> bands = LoadBands(ctx);
    // Taken once, so that all drivers of the booking are measured on the same day even if the call
    // runs past midnight.
    const QDate today = Now().ToQDate();
    QList<TDriverResult> results;
    for (const QVariantList& row : drivers.Rows) {
        TDriver driver;
        driver.Name = (row.value(0).toString().trimmed() + u' ' + row.value(1).toString().trimmed()).trimmed();
        driver.Age = WholeYears(row.value(2), today);
        driver.Experience = WholeYears(row.value(3), today);
        driver.EmploymentStatus = IntOf(row.value(4)).value_or(0);
        results.append(Score(rules, bands, driver, false));
    }
    return Reply(results);
}

// Age, experience and document age are set even when the argument is blank, because toInt then
// gives 0. A 0 is therefore scored as a real value, and the missing-date comments cannot arise
// here.
QVariant testScoring(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = Contract::TestScoring::Arg;
    TDriver driver;
    driver.Name = TextArg(args, Position(Arg::DriverName)).trimmed();
    driver.EmploymentStatus = At(args, Arg::EmploymentStatus).toInt();
    driver.Age = At(args, Arg::Age).toInt();
    driver.Experience = At(args, Arg::Experience).toInt();
    driver.IdAgeMonths = At(args, Arg::IdAgeMonths).toInt();
    driver.PaymentMethod = At(args, Arg::PaymentMethod).toInt();
    return Reply({Score(LoadRules(ctx), LoadBands(ctx), driver, At(args, Arg::Cdw).toBool())});
}

// The flags are judged separately and their lines add up: towing together with a listed occupation
// gives both Refused and AuthorisationRequired, with two lines. Ok is true for a refusal as well,
// so callers must read Refused.
QVariant validateRivalInsurance(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = Contract::ValidateRivalInsurance::Arg;
    using R = Contract::ValidateRivalInsurance::Reply;
    const QString bookingNo = TextArg(args, Position(Arg::BookingNo)).trimmed();
    TRecordSites::RequireBooking(ctx, bookingNo);
    QStringList lines;
    bool refused = false, authorisation = false;
    if (At(args, Arg::Towing).toBool()) {
        refused = true;
        lines << QStringLiteral("The scheme does not cover a vehicle used for towing.");
    }
    if (At(args, Arg::HireOrReward).toBool()) {
        refused = true;
        lines << QStringLiteral("The scheme does not cover carrying passengers for hire or reward.");
    }
    if (At(args, Arg::ListedOccupation).toBool()) {
        authorisation = true;
        lines << QStringLiteral("A driver has one of the listed occupations: Rival must authorise the cover.");
    }
    return Packed<R>({{R::Ok, true},
                      {R::Message, lines.join(QStringLiteral("\r\n"))},
                      {R::Refused, refused},
                      {R::AuthorisationRequired, authorisation},
                      {R::ExcessIncrease, QVariant::fromValue(Currency())}});
}

} // namespace

// The two calls that name a booking need the bookings right; the test call, which names none, is
// tied to a single item of its own.
void RegisterRivalScoringServices(TAppServer& AServer)
{
    TServiceRegistry& services = AServer.Services();
    services.Register(Contract::ScoreBooking::Call, scoreBooking, TServiceRight::AnyOf({QStringLiteral("@bookings")}));
    services.Register(Contract::ValidateRivalInsurance::Call, validateRivalInsurance,
                      TServiceRight::AnyOf({QStringLiteral("@bookings")}));
    services.Register(Contract::TestScoring::Call, testScoring,
                      TServiceRight::Item(QStringLiteral("frmFrontScreen.acSetupRivalScorings")));
}

void SeedDemoRivalScheme(const TServerDatabase& ADatabase, QSqlDatabase& ADb)
{
    TServerSecrets::WriteIfUnset(ADatabase, ADb, QStringLiteral("RIVAL_SCORING_ACCESS_CODE"), QStringLiteral("YXV"));
}
