/*
 * Turns a hire's dates, tariff and items into priced lines and totals, for a new quote, a quote
 * reworked from a client's lines, or a stored booking that is priced again and written back. The
 * three services differ in how they fill a TQuoteInput; from there priceQuote counts the
 * chargeable days, picks the charge period, rates each line, works out plain charges before
 * percentages, splits net from VAT and adds up. Tariffs are loaded whole into memory first, and
 * the chosen period points into that copy, so the tariff has to stay alive and unchanged while a
 * quote is priced. Database work goes through the service context of the running call.
 */
#include "AppServer/BookingPricingServices.h"
#include "AppServer/ServiceArgs.h"

#include "AppServer/AppServer.h"
#include "AppServer/BookingServices.h"
#include "AppServer/QueryService.h"
#include "AppServer/RecordSites.h"
#include "Pricing/uMoneyRounding.h"
#include "Pricing/uQuorvelDayCalculator.h"
#include "Pricing/uRateInterpreter.h"
#include "contracts/BookingQuoteContract.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"
#include "AppServer/ServerTransaction.h"
#include "AppServer/ServerValues.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

QString text(const QVariant& v)
{
    // A null column and an invalid variant both become an empty string, so callers need just an
    // isEmpty test for "no value".
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// An amount in a calculation text: to the penny, two decimals.
QString money(Currency AValue)
{
    // Raw() counts units of 1/Scale, so this division leaves whole pennies.
    const qint64 pennies = RoundToPennies(AValue).Raw() / (Currency::Scale / 100);
    // The sign is taken off before the pounds and pennies are divided. For -5 pennies the integer
    // division gives 0 pounds and would lose the minus; with it set apart the text is "-0.05".
    const qint64 magnitude = pennies < 0 ? -pennies : pennies;
    return QStringLiteral("%1%2.%3")
        .arg(pennies < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// The factors are 64-bit so that long hires can be compared in milliseconds: a 32-bit count runs
// out after less than 25 days.
constexpr qint64 MSecsPerMinute = 60000;
constexpr qint64 MSecsPerHour = 60 * MSecsPerMinute;
constexpr qint64 MSecsPerDay = 24 * MSecsPerHour;

// "hh:nn" as whole minutes of the day; nullopt for no time.
std::optional<int> timeOfDay(const QString& AText)
{
    // The hour may have one digit but the minute needs two: "7:05" gives 7 * 60 + 5 = 425, while
    // "07:05:00" does not match and counts as no time.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch m = pattern.match(AText.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt() * 60 + m.captured(2).toInt();
}

// ---- grace-day rules of a client, read from the configuration tables

class TServerGraceDayRuleSource : public IGraceDayRuleSource
{
public:
    // The context is held by reference, so a rule source must not outlive the service call it was
    // made for.
    explicit TServerGraceDayRuleSource(TServiceContext& ctx) : m_ctx(ctx) {}

    std::vector<std::unique_ptr<TGraceDayRule>> CreateRulesForClient(const QString& AClientID) override
    {
        // An assignment links a configuration to a client through RELATED_ITEM_ID and
        // RELATED_ITEM_TYPE. The order by keeps the sequence of the rules the same from one call
        // to the next.
        const TResultSet rs = RunStatement(
            m_ctx,
            QStringLiteral("select c.GRACE_DAY_CONFIGURATION_TYPE, c.GRACE_DAY_CONFIGURATION_STRING from "
                           "GRACE_DAY_CONFIGURATION_ASSIGNMENT a join GRACE_DAY_CONFIGURATION c on "
                           "c.GRACE_DAY_CONFIGURATION_ID = a.GRACE_DAY_CONFIGURATION_ID where a.RELATED_ITEM_ID = :c "
                           "and a.RELATED_ITEM_TYPE = 'CLIENT' order by a.GRACE_DAY_CONFIGURATION_ID"),
            {AClientID});
        std::vector<std::unique_ptr<TGraceDayRule>> rules;
        // CreateRule answers null for a configuration it cannot use. Such a row is left out here,
        // so the day calculator receives real rules and one bad configuration does not stop the
        // pricing.
        for (const QVariantList& row : rs.Rows)
            if (std::unique_ptr<TGraceDayRule> rule = CreateRule(row.value(0).toInt(), text(row.value(1))))
                rules.push_back(std::move(rule));
        return rules;
    }

private:
    // The text between the brackets of "NAME=[a,b]" split at commas.
    static QStringList listOf(const QString& AValue)
    {
        // The first opening and the last closing bracket are taken. For "X=[2,3]" they sit at 2
        // and 6, and the three characters between them give "2" and "3". Without a bracket pair
        // the list is empty, and empty entries are dropped, which the size checks in CreateRule
        // count on.
        const int open = AValue.indexOf(u'['), close = AValue.lastIndexOf(u']');
        if (open < 0 || close < open)
            return {};
        return AValue.mid(open + 1, close - open - 1).split(u',', Qt::SkipEmptyParts);
    }
    static TDateTime isoDate(const QString& AText)
    {
        // Ten characters cover the ISO date, so a time behind it is ignored. A text that is no
        // date gives day 0 instead of an exception.
        const QDate d = QDate::fromString(AText.trimmed().left(10), Qt::ISODate);
        return d.isValid() ? TDateTime::FromQDate(d) : TDateTime(0);
    }

    // The type number decides how the text is read: 0 a list of week days, 1 a key into
    // special_dates, 2 two dates as a range, 3 a pair of numbers for a repeating period. A type
    // outside these gives no rule.
    std::unique_ptr<TGraceDayRule> CreateRule(int AType, const QString& AValue)
    {
        switch (AType) {
        case 0: {
            auto rule = std::make_unique<TDayOfTheWeekGraceDayRule>();
            for (const QString& d : listOf(AValue))
                rule->Days.Include(d.trimmed().toInt());
            return rule;
        }
        case 1: {
            // The key is everything after the first "=", so it may itself contain that sign.
            const QString key = AValue.section(u'=', 1).trimmed();
            const TResultSet rs = RunStatement(
                m_ctx, QStringLiteral("select SPECIAL_DATE from special_dates where SPECIAL_DATES_PKEY = :k"), {key});
            if (rs.Rows.isEmpty() || rs.Rows[0].value(0).isNull())
                return nullptr;
            auto rule = std::make_unique<TDateRangeGraceDayRule>();
            // DateArg reads an argument list, so the single column value is wrapped in one.
            // Cutting off the time and using the same day for start and end makes a range of
            // exactly one day.
            const double day = std::floor(DateArg({rs.Rows[0].value(0)}, 0).Value());
            rule->SetStartDate(day);
            rule->SetEndDate(day);
            return rule;
        }
        case 2: {
            const QStringList ends = listOf(AValue);
            // A range needs both ends. A list with one end blank has lost that entry in listOf and
            // is refused here.
            if (ends.size() != 2)
                return nullptr;
            auto rule = std::make_unique<TDateRangeGraceDayRule>();
            rule->SetStartDate(isoDate(ends[0]));
            rule->SetEndDate(isoDate(ends[1]));
            return rule;
        }
        case 3: {
            const QStringList values = listOf(AValue);
            if (values.size() != 2)
                return nullptr;
            auto rule = std::make_unique<TPeriodicGraceDayRule>();
            // The order inside the brackets matters: first the length of the period in days, then
            // the index of the grace day.
            rule->PeriodDayCount = values[0].trimmed().toInt();
            rule->SetGraceDayIndex(values[1].trimmed().toInt());
            return rule;
        }
        default: return nullptr;
        }
    }

    TServiceContext& m_ctx;
};

// ---- the tariff and its template

struct TPeriod
{
    QString Key, Description, UnitType;
    // The upper limit of the band, counted in the unit of its type: hours for "B", chargeable days
    // for "C", blocks of 28 days for "M". choosePeriod sorts by it.
    int Upto = 0;
    // Week days as DayOfWeek numbers them, starting at 1, which leaves 0 free to mean that the day
    // does not matter.
    int FromDay = 0, ToDay = 0;
    // The first pair bounds the time at which the hire starts, the second the time at which it
    // ends. Each bound can be absent on its own and then does not restrict.
    std::optional<int> FromTime, FromTimeEnd, ToTime, ToTimeEnd; // minutes of the day

    bool HasDays() const { return FromDay > 0 || ToDay > 0; }
    bool HasTimes() const { return FromTime || FromTimeEnd || ToTime || ToTimeEnd; }
};

// A tariff with its template's periods and its prices, read once so that pricing needs no further
// price queries. TChosenPeriod keeps pointers into Periods; adding to or copying over that vector
// after a period was chosen would leave them dangling.
struct TTariff
{
    QString No, TemplateKey, Group, Rate, ExcessMileageRate, ParentTariff, SpecificPriority;
    Currency ExcessNoCdw, ExcessWithCdw;
    std::vector<TPeriod> Periods;
    QHash<QString, QString> Cells; // item + '|' + period -> price
    QHash<QString, QString> ParentCells;

    // A missing price comes back as an empty string, not as "0". The callers use that difference
    // to decide whether to look for a price elsewhere.
    QString Cell(const QString& AItem, const QString& APeriod) const { return Cells.value(AItem + u'|' + APeriod); }
    bool HasCell(const QString& AItem, const QString& APeriod) const { return Cells.contains(AItem + u'|' + APeriod); }
};

QHash<QString, QString> loadCells(TServiceContext& ctx, const QString& ATariffNo)
{
    QHash<QString, QString> cells;
    const TResultSet rs = RunStatement(
        ctx, QStringLiteral("select Item_Ref, Period_Rec_ID, Price1 from TARCELL where Tariff_No = :t"), {ATariffNo});
    // Blank prices are not stored, so HasCell means that there is a price and not merely a row. If
    // an item and period come twice, the row read last wins.
    for (const QVariantList& row : rs.Rows)
        if (!text(row.value(2)).trimmed().isEmpty())
            cells.insert(text(row.value(0)) + u'|' + text(row.value(1)), text(row.value(2)).trimmed());
    return cells;
}

// Reads the first row by position, in the column order of TariffColumns, and expects that the
// caller has checked that there is one.
TTariff loadTariff(TServiceContext& ctx, const TResultSet& ATariffRow)
{
    const QVariantList& r = ATariffRow.Rows[0];
    TTariff t;
    t.No = text(r.value(0));
    t.TemplateKey = text(r.value(1));
    t.Group = text(r.value(2));
    t.Rate = text(r.value(3));
    t.ExcessNoCdw = MoneyOf(r.value(4));
    t.ExcessWithCdw = MoneyOf(r.value(5));
    t.ExcessMileageRate = text(r.value(6)).trimmed();
    t.ParentTariff = text(r.value(7));
    const TResultSet header = RunStatement(
        ctx, QStringLiteral("select SPECIFIC_PERIOD_PRIORITY from TMPLHDR where TARIFF_TEMPLATE_PKEY = :k"),
        {t.TemplateKey});
    // Without a template header the priority stays empty, and choosePeriod then uses its own order
    // of the specific kinds.
    t.SpecificPriority = header.Rows.isEmpty() ? QString() : text(header.Rows[0].value(0));
    // The order by matters beyond tidiness: priceQuote takes the first day band in this order that
    // has a price when an item has none in the chosen period.
    const TResultSet periods = RunStatement(
        ctx,
        QStringLiteral("select Period_Rec_ID, Description, Unit_Type, Upto_No_Units, From_Day, To_Day, From_Time, "
                       "FROM_TIME_END_OF_PERIOD, To_Time, TO_TIME_END_OF_PERIOD from TMPLPERD where Tmpl_Ref = :k "
                       "order by Period_Rec_ID"),
        {t.TemplateKey});
    for (const QVariantList& p : periods.Rows) {
        TPeriod period;
        period.Key = text(p.value(0));
        period.Description = text(p.value(1));
        // choosePeriod compares the type exactly with "B", "C", "D", "M" and "X", so spaces and
        // lower case have to go here.
        period.UnitType = text(p.value(2)).trimmed().toUpper();
        period.Upto = p.value(3).toInt();
        period.FromDay = p.value(4).toInt();
        period.ToDay = p.value(5).toInt();
        period.FromTime = timeOfDay(text(p.value(6)));
        period.FromTimeEnd = timeOfDay(text(p.value(7)));
        period.ToTime = timeOfDay(text(p.value(8)));
        period.ToTimeEnd = timeOfDay(text(p.value(9)));
        t.Periods.push_back(period);
    }
    t.Cells = loadCells(ctx, t.No);
    // From a parent tariff just the prices are loaded, not its periods. Its cells are looked up
    // under this tariff's own period key.
    if (!t.ParentTariff.isEmpty())
        t.ParentCells = loadCells(ctx, t.ParentTariff);
    return t;
}

// loadTariff reads these columns by position, so a change in their order has to be made in both
// places. The text ends with a space because the callers append their where clause to it.
const QString TariffColumns = QStringLiteral(
    "select Tariff_No, Tmpl_Ref, \"Group\", \"Rate\", INS_XS_NOCDW, INS_XS_WITHCDW, EXCESS_MILEAGE_RATE, "
    "DEPENDENT_TARIFF_ID from TARIFF ");

// The active tariff of the rate and group whose validity holds the charge-from day.
TTariff findTariff(TServiceContext& ctx, const QString& ARate, const QString& AGroup, TDateTime AChargeFrom)
{
    // Both limits work on whole days. A tariff that starts at any time on the charge-from day lies
    // before day + 1 and is found, and one whose last day is stored as midnight of that day still
    // holds. When several match, the latest start is taken.
    const double day = std::floor(AChargeFrom.Value());
    const TResultSet rs = RunStatement(
        ctx,
        TariffColumns
            + QStringLiteral(
                "where \"Rate\" = :r and \"Group\" = :g and (TARIFF_ACTIVE is null or TARIFF_ACTIVE <> 0) "
                "and (Valid_From is null or Valid_From < :d1) and (Valid_Until is null or Valid_Until >= :d2) "
                "order by Valid_From desc, Tariff_No"),
        {ARate, AGroup, day + 1, day});
    if (rs.Rows.isEmpty())
        throw Exception(QStringLiteral("Unable to find tariff for rate \"%1\" and group \"%2\" on %3")
                            .arg(ARate, AGroup, AChargeFrom.ToQDate().toString(QStringLiteral("dd/MM/yyyy"))));
    return loadTariff(ctx, rs);
}

// Finds a tariff by its number alone, without looking at the active flag or the validity dates, so
// a booking can still be priced by the tariff it was made with after that has run out.
TTariff tariffByNumber(TServiceContext& ctx, const QString& ATariffNo)
{
    const TResultSet rs = RunStatement(ctx, TariffColumns + QStringLiteral("where Tariff_No = :t"), {ATariffNo});
    if (rs.Rows.isEmpty())
        throw Exception(QStringLiteral("Unable to find tariff \"%1\"").arg(ATariffNo));
    return loadTariff(ctx, rs);
}

// ---- the charge period

struct TChosenPeriod
{
    // Points into TTariff::Periods and owns nothing. It stays null when the template has no period
    // that can carry the hire; priceQuote then works with an empty period key.
    const TPeriod* Main = nullptr;
    // How many times the main cell's price is charged: hours for an hour band, days for a day
    // band, 28-day blocks for a month and 1 for a specific window.
    int Units = 0;
    // Days beyond the main period, priced at the extra-day (else the longest day-band) cell.
    int ExtraDays = 0;
    const TPeriod* Extra = nullptr;
    // The chargeable days of the whole hire, whatever period was chosen. The mileage allowance
    // needs them even when Units counts hours or months.
    int Days = 0;
};

bool specificMatches(const TPeriod& p, TDateTime AFrom, TDateTime ATo)
{
    // A period with neither days nor times would match every hire, so it does not count as a
    // specific window.
    if (!p.HasDays() && !p.HasTimes())
        return false;
    if (p.FromDay > 0 && DayOfWeek(AFrom) != p.FromDay)
        return false;
    if (p.ToDay > 0 && DayOfWeek(ATo) != p.ToDay)
        return false;
    // Milliseconds of the day against whole minutes; an end minute holds until its last moment.
    auto within = [](TDateTime AMoment, const std::optional<int>& AStart, const std::optional<int>& AEnd) {
        // The comparison runs in milliseconds from midnight. With an end of 17:30, which is minute
        // 1050, a return at 17:30:45 is 63,045,000 ms and still matches, since the limit is 1051 *
        // 60,000 = 63,060,000.
        const qint64 t = MilliSecondsBetween(AMoment.DatePart(), AMoment);
        return (!AStart || t >= *AStart * MSecsPerMinute) && (!AEnd || t <= (*AEnd + 1) * MSecsPerMinute);
    };
    // The start of the hire is tested against the From bounds and its end against the To bounds;
    // both must hold.
    return within(AFrom, p.FromTime, p.FromTimeEnd) && within(ATo, p.ToTime, p.ToTimeEnd);
}

// The words must equal those used in the template's priority list, because choosePeriod compares
// the two texts. A period with no restriction is called "Day" too, but specificMatches turns it
// down.
QString specificKind(const TPeriod& p)
{
    return p.HasDays() && p.HasTimes() ? QStringLiteral("Day/Time")
           : p.HasTimes()              ? QStringLiteral("Time")
                                       : QStringLiteral("Day");
}

// Tries the kinds of period from the narrowest to the widest and returns at the first that fits: a
// specific window, an hour band, a day band, months with extra days, the longest day band with
// extra days, and last the longest day band alone. Moving a step changes the price of hires that
// fit more than one.
TChosenPeriod choosePeriod(const TTariff& ATariff, TDateTime AFrom, TDateTime ATo, int ADays)
{
    TChosenPeriod chosen;
    chosen.Days = ADays;
    // The real length of the hire. ADays, in contrast, is the chargeable count after grace, so the
    // two can disagree and each step below uses the one it needs.
    const qint64 span = MilliSecondsBetween(AFrom, ATo);
    auto ofType = [&](const char* AType) {
        std::vector<const TPeriod*> found;
        for (const TPeriod& p : ATariff.Periods)
            if (p.UnitType == QLatin1String(AType))
                found.push_back(&p);
        // Ascending limits make the first band that holds the hire the tightest one, and back()
        // the longest.
        std::sort(found.begin(), found.end(), [](const TPeriod* a, const TPeriod* b) { return a->Upto < b->Upto; });
        return found;
    };

    // A specific window (with a rental price) of a hire up to a week, by the template's priority.
    if (span <= 7 * MSecsPerDay) {
        // A kind missing from the template's list is not tried at all; the built-in order applies
        // when the list is empty. Names are trimmed when compared, so "Time, Day" works.
        QStringList priority = ATariff.SpecificPriority.split(u',', Qt::SkipEmptyParts);
        if (priority.isEmpty())
            priority = {QStringLiteral("Day/Time"), QStringLiteral("Time"), QStringLiteral("Day")};
        for (const QString& kind : priority)
            for (const TPeriod* p : ofType("D"))
                if (specificKind(*p) == kind.trimmed() && ATariff.HasCell(QStringLiteral("RENT"), p->Key)
                    && specificMatches(*p, AFrom, ATo)) {
                    chosen.Main = p;
                    // The price of a window covers the whole hire, so it is charged once however
                    // many days or hours the hire lasts.
                    chosen.Units = 1;
                    return chosen;
                }
    }
    // An hour band for a hire shorter than a day.
    const int hours = int((span + MSecsPerHour - 1) / MSecsPerHour);
    // A started hour counts as a full one: 2 hours 30 minutes is 9,000,000 ms, and adding one hour
    // less a millisecond before dividing gives 3. A hire of exactly 24 hours is not shorter than a
    // day and goes on to the day bands, as does one longer than the longest hour band.
    if (span < MSecsPerDay)
        for (const TPeriod* p : ofType("B"))
            if (hours <= p->Upto) {
                chosen.Main = p;
                // A hire of no length still pays for one hour.
                chosen.Units = std::max(1, hours);
                return chosen;
            }
    const std::vector<const TPeriod*> dayBands = ofType("C");
    // With bands up to 3, 7 and 14 days, a hire of 5 days takes the 7-day band and is charged 5
    // times its daily price. A count of 0 days, which priceQuote lets through for a client, takes
    // the first band with 0 units.
    for (const TPeriod* p : dayBands)
        if (ADays <= p->Upto) {
            chosen.Main = p;
            chosen.Units = ADays;
            return chosen;
        }
    const std::vector<const TPeriod*> extra = ofType("X");
    const TPeriod* longest = dayBands.empty() ? nullptr : dayBands.back();
    // From here on the hire is longer than every day band. Days beyond the main period use the
    // extra-day period, or the longest day band when the template has none.
    chosen.Extra = !extra.empty() ? extra.front() : longest;
    const std::vector<const TPeriod*> months = ofType("M");
    // A month is a block of 28 days. 65 days make 2 blocks and 65 % 28 = 9 extra days. More blocks
    // than the longest month period allows means that months are not used.
    if (!months.empty() && ADays >= 28 && ADays / 28 <= months.back()->Upto) {
        chosen.Main = months.back();
        chosen.Units = ADays / 28;
        chosen.ExtraDays = ADays % 28;
        return chosen;
    }
    // With a longest band of 14 days and an extra-day period, 20 days become 14 units and 6 extra
    // days.
    if (longest && !extra.empty()) {
        chosen.Main = longest;
        chosen.Units = longest->Upto;
        chosen.ExtraDays = ADays - longest->Upto;
        return chosen;
    }
    // Without an extra-day period all the days are charged at the longest band's price. Extra is
    // cleared to match, since no days are left over. With no day band either, Main is null here.
    chosen.Main = longest;
    chosen.Units = ADays;
    chosen.Extra = nullptr;
    return chosen;
}

// ---- pricing the lines

struct TRequestItem
{
    QString ItemRef, Rate, Description, OverrideVatPeriod;
    int Items = 1;
    // Set when the number of units was fixed by hand. Empty means that priceQuote counts them from
    // the period, which is not the same as 0 units.
    std::optional<int> Units;
    // Modified marks a rate changed by hand, which survives re-rating. DescriptionModified does
    // the same for the calculation text.
    bool Modified = false, DescriptionModified = false;
};

struct TPricedLine
{
    // Rate is what the line is charged at and TariffRate what the tariff would ask, so a changed
    // rate can be shown beside the original.
    QString ItemRef, Description, Rate, TariffRate, PeriodId, CalcDescription;
    int Units = 0, Items = 1, MaxItems = 0;
    bool WebOptional = false;
    Currency VatRating; // per cent
    Currency Net, Vat;
    Currency Charge; // before rounding; gross when the rate is gross
    bool Gross = false;
    bool Altered = false;
};

// What priceQuote needs, whichever service asks. The defaults are those of a new quote: VAT
// charged, tariff rates taken afresh, no miles, no fixed total.
struct TQuoteInput
{
    TTariff Tariff;
    TDateTime From, To;
    int Grace = 0;
    bool ChargeVat = true;
    int MilesDriven = 0;
    bool ReRate = true;
    bool FixedGross = false;
    Currency FixedGrossValue;
    // An empty ClientNo also changes the day count: without a client priceQuote charges at least
    // one day. An empty ForceVatPeriod lets the charge-from day decide the VAT period.
    QString ClientNo, ForceVatPeriod;
    bool Create = false;
    std::vector<TRequestItem> Items;
};

// The result in two forms: Header and Lines are ready to be streamed to a client, while Priced
// holds the same lines for recalcBooking to write back. When the default items are not added,
// Priced has the order and length of the input items.
struct TQuote
{
    TResultSet Header, Lines;
    std::vector<TPricedLine> Priced;
    Currency Net, Vat, RentNet, RentVat, DiscountNet;
    QString PeriodId, VatPeriod;
    int PeriodUnits = 0, MileageAllowance = -1;
};

// The percentage of a tax code in a VAT period (the given one, else the one in force on the day).
Currency vatRate(TServiceContext& ctx, const QString& ATaxCode, const QString& APeriod, TDateTime ADay,
                 QString* AUsedPeriod = nullptr)
{
    QString period = APeriod;
    // A given period is used as it is. Otherwise the newest one that started on or before the day
    // applies.
    if (period.isEmpty()) {
        const TResultSet rs =
            RunStatement(ctx,
                         QStringLiteral("select VAT_PERIOD_ID from VAT_PERIOD where vat_period_start_date <= :d order "
                                        "by vat_period_start_date desc"),
                         {std::floor(ADay.Value())});
        if (!rs.Rows.isEmpty())
            period = text(rs.Rows[0].value(0));
    }
    // Reported before the rate is looked up, so the caller learns the period even if that has no
    // rate for the tax code.
    if (AUsedPeriod)
        *AUsedPeriod = period;
    const TResultSet rate = RunStatement(
        ctx, QStringLiteral("select VAT_RATE_VALUE from VAT_RATE where VAT_PERIOD_ID = :p and TAX_CODE = :c"),
        {period, ATaxCode});
    // A tax code without a rate in the period counts as 0 per cent; it does not stop the quote.
    return rate.Rows.isEmpty() ? Currency(0) : MoneyOf(rate.Rows[0].value(0));
}

// Net and VAT of a line to the penny, net + VAT being the rounded gross exactly.
void split(TPricedLine& ALine, bool AChargeVat)
{
    // Net and VAT are worked out from Charge and Gross each time and simply replaced, so calling
    // this twice on an unchanged line gives the same result. priceQuote makes use of that.
    const TLineMoney money = SplitCharge(ALine.Charge, ALine.Gross, ALine.VatRating, AChargeVat);
    ALine.Net = money.Net;
    ALine.Vat = money.Vat;
}

// The mileage allowance of the tariff's "MLS" cell: -1 unlimited (U or no cell), F a fixed
// number of miles, else miles per day.
int mileageAllowance(const TTariff& ATariff, const TChosenPeriod& APeriod)
{
    // Without a charge period there is no cell to read, and the mileage counts as unlimited.
    if (!APeriod.Main)
        return -1;
    const QString cell = ATariff.Cell(QStringLiteral("MLS"), APeriod.Main->Key);
    if (cell.isEmpty() || cell == QLatin1String("U"))
        return -1;
    // "F500" allows 500 miles for the whole hire. A plain "100" is per day, so a hire of 5 days
    // gets 500; a hire of 0 chargeable days still gets one day's miles.
    if (cell.startsWith(u'F'))
        return cell.mid(1).toInt();
    return cell.toInt() * std::max(1, APeriod.Days);
}

// Prices the whole quote in passes whose order matters: lines with rates and units, plain charges,
// percentages, the split into net and VAT, totals, and last the correction to a fixed total. It
// throws when the dates are reversed or a rate is not valid, and then no partial quote is
// returned.
TQuote priceQuote(TServiceContext& ctx, const TQuoteInput& AIn)
{
    if (AIn.To.Value() < AIn.From.Value())
        throw Exception(QStringLiteral("The charge-to moment is before the charge-from moment"));
    const TTariff& tariff = AIn.Tariff;
    // The calculator works with a pointer to the source, so the source is declared first and
    // outlives it.
    TServerGraceDayRuleSource source(ctx);
    TQuorvelDayCalculator calculator(&source);
    int days = calculator.CalculateChargeableDays(AIn.Grace, AIn.ClientNo, AIn.From, AIn.To);
    // Without a client a hire is charged at least one day. For a client the 0 stands, and a line
    // priced by a day band then gets 0 units.
    if (days == 0 && AIn.ClientNo.isEmpty())
        days = 1;
    const TChosenPeriod period = choosePeriod(tariff, AIn.From, AIn.To, days);
    const QString periodKey = period.Main ? period.Main->Key : QString();
    const int allowance = mileageAllowance(tariff, period);

    // A copy, because a new quote adds the template's default items to it and the input stays
    // const.
    std::vector<TRequestItem> items = AIn.Items;
    if (AIn.Create) {
        const TResultSet rs = RunStatement(
            ctx,
            QStringLiteral(
                "select Item_Ref from TMPLITEM where Tmpl_Ref = :k and Default_Required <> 0 order by Item_Row_Ref"),
            {tariff.TemplateKey});
        for (const QVariantList& row : rs.Rows) {
            TRequestItem item;
            item.ItemRef = text(row.value(0));
            // The additional-driver line follows the booking's drivers, none at first: the
            // client's driver synchronisation adds it with the first driver.
            if (item.ItemRef.compare(QLatin1String("ADDRV"), Qt::CaseInsensitive) == 0)
                continue;
            // The rate and the units stay empty, so the line takes the tariff's price and the
            // counted units.
            item.Items = 1;
            items.push_back(item);
        }
    }

    TQuote quote;
    quote.PeriodId = periodKey;
    quote.PeriodUnits = period.Units;
    quote.MileageAllowance = allowance;
    // Called for the period it reports; the rate itself is not used. The header thus names a VAT
    // period even when no VAT is charged.
    vatRate(ctx, QStringLiteral("T1"), AIn.ForceVatPeriod, AIn.From, &quote.VatPeriod);

    std::vector<TPricedLine>& lines = quote.Priced;
    // Runs beside lines, one entry for each, and tells whether the item's price came from the
    // chosen period. The extra-day charge below depends on it.
    std::vector<bool> hasMainCell;
    for (const TRequestItem& item : items) {
        TPricedLine line;
        line.ItemRef = item.ItemRef;
        line.Items = item.Items;
        line.Altered = item.Modified;
        line.PeriodId = periodKey;
        // The "MLS" cell holds an allowance and not a price. The mileage line therefore takes the
        // tariff's excess mileage rate and never counts as priced by the main cell.
        const bool mileage = item.ItemRef == QLatin1String("MLS");
        const bool mainCell = !mileage && tariff.HasCell(item.ItemRef, periodKey);
        QString tariffRate = mileage ? tariff.ExcessMileageRate : tariff.Cell(item.ItemRef, periodKey);
        // An item without a price in the chosen period borrows that of the first day band that has
        // one. On an hour-band hire, for example, such an item is charged by the day.
        if (tariffRate.isEmpty() && !mileage)
            for (const TPeriod& p : tariff.Periods)
                if (p.UnitType == QLatin1String("C") && tariff.HasCell(item.ItemRef, p.Key)) {
                    tariffRate = tariff.Cell(item.ItemRef, p.Key);
                    break;
                }
        if (tariffRate.isEmpty())
            tariffRate = QStringLiteral("0");
        // A "0" on an unaltered line is a line not priced yet.
        const bool keepRequestRate =
            !AIn.Create && !item.Rate.isEmpty() && (item.Modified || (!AIn.ReRate && item.Rate != QLatin1String("0")));
        // With a request rate of "25" and a tariff price of "30", re-rating gives "30", unless the
        // line was modified, which keeps "25". Without re-rating "25" stays too. A new quote takes
        // the tariff's price in each case.
        line.Rate = keepRequestRate ? item.Rate : tariffRate;
        line.TariffRate = tariffRate;
        // The check runs on a copy, so line.Rate stays as it was given and is the text shown in
        // the error.
        QString valid = line.Rate;
        TRateInterpreter interpreter;
        if (mileage ? !interpreter.IsValidSimpleRate(valid) : !interpreter.IsValidRate(valid))
            throw Exception(QStringLiteral("The rate \"%1\" of item %2 is not valid").arg(line.Rate, line.ItemRef));
        line.Gross = TRateInterpreter::IsGrossRate(line.Rate);
        // Units fixed by hand come first. Otherwise mileage counts the miles over the allowance,
        // so 620 driven with 500 allowed gives 120, and unlimited gives 0. Fixed and percentage
        // rates count once. The rest use the period's units if the price came from it, else whole
        // days, at least one.
        if (item.Units)
            line.Units = *item.Units;
        else if (mileage)
            line.Units = allowance < 0 ? 0 : std::max(0, AIn.MilesDriven - allowance);
        else if (TRateInterpreter::IsFixedRate(line.Rate) || TRateInterpreter::IsDependentRate(line.Rate))
            line.Units = 1;
        else
            line.Units = mainCell ? period.Units : std::max(1, days);
        const TResultSet desc = RunStatement(
            ctx, QStringLiteral("select Description, TAX_CODE from DESCITEM where Item_Ref = :i"), {item.ItemRef});
        line.Description =
            desc.Rows.isEmpty() || text(desc.Rows[0].value(0)).isEmpty() ? item.ItemRef : text(desc.Rows[0].value(0));
        // An item that is not in DESCITEM is taxed under "T1"; one that is there uses its own
        // code.
        const QString taxCode = desc.Rows.isEmpty() ? QStringLiteral("T1") : text(desc.Rows[0].value(1));
        // The VAT period is looked for in this order: the line's own, the one forced for the
        // booking, the one in force on the charge-from day.
        line.VatRating =
            AIn.ChargeVat ? vatRate(
                ctx, taxCode, item.OverrideVatPeriod.isEmpty() ? AIn.ForceVatPeriod : item.OverrideVatPeriod, AIn.From)
                          : Currency(0);
        // Filling the text now keeps it, since describe writes only where none is present.
        if (item.DescriptionModified)
            line.CalcDescription = item.Description;
        // An item that is not part of the template keeps the defaults: a maximum of 0 and not
        // optional on the web.
        const TResultSet tmpl = RunStatement(
            ctx, QStringLiteral("select MAX_ITEMS, WEB_OPTIONAL from TMPLITEM where Tmpl_Ref = :k and Item_Ref = :i"),
            {tariff.TemplateKey, item.ItemRef});
        if (!tmpl.Rows.isEmpty()) {
            line.MaxItems = tmpl.Rows[0].value(0).toInt();
            line.WebOptional = tmpl.Rows[0].value(1).toInt() != 0;
        }
        lines.push_back(line);
        hasMainCell.push_back(mainCell);
    }

    // Plain charges first; a percentage reads the charge it depends on afterwards.
    auto describe = [&](TPricedLine& l, const QString& AText) {
        if (l.CalcDescription.isEmpty())
            l.CalcDescription = AText;
    };
    // Percentage lines are skipped in this pass because the charge they refer to may belong to a
    // line further down.
    for (size_t i = 0; i < lines.size(); ++i) {
        TPricedLine& l = lines[i];
        if (TRateInterpreter::IsDependentRate(l.Rate))
            continue;
        const Currency value = TRateInterpreter::GetRateValue(l.Rate);
        // A fixed total is the amount for the line whatever the number of items. The fixed rate in
        // the next branch is an amount for each item, so 3 items at 20.00 come to 60.00.
        if (TRateInterpreter::IsFixedTotal(l.Rate) && TRateInterpreter::IsFixedRate(l.Rate)) {
            l.Charge = value;
            describe(l, QStringLiteral("Fixed total %1").arg(money(value)));
        } else if (TRateInterpreter::IsFixedRate(l.Rate)) {
            l.Charge = value * Currency(l.Items);
            describe(l, QStringLiteral("%1 x Fixed %2").arg(l.Items).arg(money(value)));
        } else {
            // A negative value on an unlimited rate is a marker and not a price, so it is charged
            // as zero. The rate is tested without its first character when it is gross, as that
            // character is the gross mark.
            const Currency perUnit =
                value < Currency(0) && TRateInterpreter::IsUnlimited(l.Rate.mid(l.Gross ? 1 : 0)) ? Currency(0) : value;
            l.Charge = perUnit * Currency(l.Units) * Currency(l.Items);
            QString calc = QStringLiteral("%1 x %2 @ %3")
                               .arg(l.Units)
                               .arg(period.Main ? period.Main->Description : QStringLiteral("days"), money(perUnit));
            // Lines priced outside the main cell already count all the days as units, so adding
            // extra days to them would charge those days twice. For 20 days with 14 at 30.00 and 6
            // extra at 25.00 a main-cell line comes to 420.00 + 150.00 = 570.00.
            if (period.ExtraDays > 0 && period.Extra && hasMainCell[i] && !l.ItemRef.startsWith(QLatin1String("MLS"))) {
                // The extra-day price is the tariff's, also when the line's own rate was kept from
                // the request. Without a price the extra days are free.
                const QString extraRate = tariff.Cell(l.ItemRef, period.Extra->Key);
                const Currency extra = extraRate.isEmpty() ? Currency(0) : TRateInterpreter::GetRateValue(extraRate);
                l.Charge += extra * Currency(period.ExtraDays) * Currency(l.Items);
                calc += QStringLiteral(" + %1 x %2 @ %3")
                            .arg(period.ExtraDays)
                            .arg(period.Extra->Description, money(extra));
            }
            if (l.Items != 1)
                calc += QStringLiteral(" x %1").arg(l.Items);
            describe(l, calc);
        }
    }
    // The plain charges are known now, so percentages can be taken whatever the order of the
    // lines.
    for (TPricedLine& l : lines) {
        if (!TRateInterpreter::IsDependentRate(l.Rate))
            continue;
        const Currency percent = TRateInterpreter::GetRateValue(l.Rate);
        const QString target = TRateInterpreter::GetDependentItemRef(l.Rate);
        Currency base;
        // The type tells where the base comes from: 0 other lines of this quote, 1 the same item
        // in the parent tariff, otherwise the same item in another period of this tariff.
        switch (TRateInterpreter::GetDependencyType(l.Rate)) {
        case 0:
            // Every line of the target item adds to the base, so an item with two lines gives the
            // percentage of both. The line itself and other percentage lines are left out, which
            // rules out circles.
            for (TPricedLine& other : lines)
                if (&other != &l && other.ItemRef == target && !TRateInterpreter::IsDependentRate(other.Rate)) {
                    // The final split has not run yet, so the other line has no net and VAT until
                    // this call. The base includes VAT only when the percentage itself is gross.
                    split(other, AIn.ChargeVat);
                    base += l.Gross ? other.Net + other.Vat : other.Net;
                }
            describe(l, QStringLiteral("%1% of %2").arg(percent.ToString(), target));
            break;
        case 1: {
            const QString parent = tariff.ParentCells.value(l.ItemRef + u'|' + periodKey);
            // A parent price that is itself a percentage cannot be resolved here and counts as 0.
            // Otherwise the price is multiplied by the main period's units; extra days are not
            // part of this base.
            base = parent.isEmpty() || TRateInterpreter::IsDependentRate(parent)
                       ? Currency(0)
                       : TRateInterpreter::GetRateValue(parent) * Currency(period.Units);
            describe(l, QStringLiteral("%1% of the parent tariff").arg(percent.ToString()));
            break;
        }
        default: {
            // For this type the target names a period and not an item, so the item is the line's
            // own.
            const QString other = tariff.Cell(l.ItemRef, target);
            base = other.isEmpty() || TRateInterpreter::IsDependentRate(other)
                       ? Currency(0)
                       : TRateInterpreter::GetRateValue(other) * Currency(period.Units);
            describe(l, QStringLiteral("%1% of another period").arg(percent.ToString()));
            break;
        }
        }
        l.Charge = PercentToPennies(base, percent, std::max(1, l.Items));
    }
    // Also covers lines already split for a percentage: their charge has not changed since, so
    // they get the same amounts again.
    for (TPricedLine& l : lines)
        split(l, AIn.ChargeVat);

    // Starts from zero on each call, because it runs a second time after a fixed total has changed
    // a line.
    auto total = [&] {
        quote.Net = quote.Vat = quote.RentNet = quote.RentVat = quote.DiscountNet = Currency(0);
        for (const TPricedLine& l : lines) {
            quote.Net += l.Net;
            quote.Vat += l.Vat;
            if (l.ItemRef == QLatin1String("RENT") || l.ItemRef == QLatin1String("RENTCINS")) {
                quote.RentNet += l.Net;
                quote.RentVat += l.Vat;
            }
            // Discounts and vouchers are added up with their own sign; the header and the booking
            // turn it round to show the amount taken off.
            if (l.ItemRef == QLatin1String("RENTDISC") || l.ItemRef == QLatin1String("VOUCHER"))
                quote.DiscountNet += l.Net;
        }
    };
    total();
    // A fixed gross total: the difference goes onto the rental line (else the first line).
    if (AIn.FixedGross && !lines.empty()) {
        auto rent = std::find_if(lines.begin(), lines.end(),
                                 [](const TPricedLine& l) { return l.ItemRef == QLatin1String("RENT"); });
        if (rent == lines.end())
            rent = lines.begin();
        const Currency target = RoundToPennies(AIn.FixedGrossValue);
        // With a rental gross of 240.00, a quote total of 276.00 and a fixed total of 250.00, the
        // rental becomes 240.00 + (250.00 - 276.00) = 214.00. The sum is built from rounded net
        // plus VAT, so the lines add up to the fixed total to the penny.
        rent->Charge = rent->Net + rent->Vat + (target - (quote.Net + quote.Vat));
        // The new charge includes VAT, so the line has to be gross before it is split again. Its
        // rate text is left as it was.
        rent->Gross = true;
        split(*rent, AIn.ChargeVat);
        total();
    }

    // The row appended below fills these columns by position, so both lists must be changed
    // together.
    quote.Header.Columns = {{QStringLiteral("booking_quote_id"), ftInteger},
                            {QStringLiteral("Excess Payment No CDW"), ftCurrency},
                            {QStringLiteral("Excess Payment With CDW"), ftCurrency},
                            {QStringLiteral("Gross Total"), ftCurrency},
                            {QStringLiteral("Less %"), ftFloat},
                            {QStringLiteral("Less Amount"), ftCurrency},
                            {QStringLiteral("Rental Total"), ftCurrency},
                            {QStringLiteral("Rental_VAT"), ftCurrency},
                            {QStringLiteral("Required Rate"), ftString, 60},
                            {QStringLiteral("TARIFF_RATE_NAME"), ftString, 60},
                            {QStringLiteral("Sub Rental Total"), ftCurrency},
                            {QStringLiteral("Sub Total"), ftCurrency},
                            {QStringLiteral("Tariff No Used"), ftString, 38},
                            {QStringLiteral("Vat Amount"), ftCurrency},
                            {QStringLiteral("vehicle_group_id"), ftString, 20},
                            {QStringLiteral("tariff_period_id"), ftString, 50},
                            {QStringLiteral("tariff_period_unit_count"), ftInteger},
                            {QStringLiteral("MILEAGE_ALLOWANCE"), ftInteger},
                            {QStringLiteral("VAT_PERIOD_ID"), ftString, 38}};
    // Keeps the amount a Currency inside the variant, without a detour through a floating-point
    // number.
    auto cash = [](Currency AValue) { return QVariant::fromValue(AValue); };
    // The 1 in booking_quote_id is repeated in each line and ties the lines to this header.
    quote.Header.Rows.append(QVariantList{1, cash(tariff.ExcessNoCdw), cash(tariff.ExcessWithCdw),
                                          cash(quote.Net + quote.Vat), 0.0, cash(-quote.DiscountNet),
                                          cash(quote.RentNet), cash(quote.RentVat), tariff.Rate, tariff.Rate,
                                          cash(quote.RentNet), cash(quote.Net), tariff.No, cash(quote.Vat),
                                          tariff.Group, periodKey, period.Units, allowance, quote.VatPeriod});

    // Every line carries a fresh key of the key sequence; the booking keeps its own keys.
    qlonglong nextKey = 0;
    if (!lines.empty()) {
        // One statement reserves as many keys as there are lines, so two quotes made at once do
        // not share numbers. From 1000 with 4 lines it returns 1004; taking 4 off gives the first
        // key, and the lines get "#1000" to "#1003".
        const TResultSet keys =
            ctx.Server.Database().RunNative(ctx.Db,
                                            QStringLiteral("UPDATE key_sequence SET next_value = next_value + ? WHERE "
                                                           "sequence_name = 'GLOBAL' RETURNING next_value"),
                                            {qlonglong(lines.size())});
        if (keys.Rows.isEmpty())
            throw Exception(QStringLiteral("The key sequence is missing"));
        nextKey = keys.Rows[0][0].toLongLong() - qlonglong(lines.size());
    }
    quote.Lines.Columns = {{QStringLiteral("booking_quote_id"), ftInteger},
                           {QStringLiteral("Charge_Line_Rec_ID"), ftString, 10},
                           {QStringLiteral("Item_Ref"), ftString, 10},
                           {QStringLiteral("ITEM_DESCRIPTION"), ftString, 100},
                           {QStringLiteral("No_Units"), ftInteger},
                           {QStringLiteral("Rate1"), ftString, 60},
                           {QStringLiteral("TariffRate1"), ftString, 60},
                           {QStringLiteral("VAT_Rating"), ftCurrency},
                           {QStringLiteral("No_Items"), ftInteger},
                           {QStringLiteral("Net"), ftCurrency},
                           {QStringLiteral("VAT"), ftCurrency},
                           {QStringLiteral("Period_ID"), ftString, 38},
                           {QStringLiteral("RATE_CALC_DESCRIPTION"), ftString, 255},
                           {QStringLiteral("MAX_ITEMS"), ftInteger},
                           {QStringLiteral("WEB_OPTIONAL"), ftBoolean},
                           {QStringLiteral("CALCULATED_AMOUNT"), ftCurrency},
                           {QStringLiteral("RateIsAltered"), ftInteger}};
    // The values follow the column list above by position. An altered rate is written as -1, the
    // value recalcBooking tests for when it reads the stored flag.
    for (const TPricedLine& l : lines)
        quote.Lines.Rows.append(QVariantList{1, QStringLiteral("#%1").arg(nextKey++), l.ItemRef, l.Description, l.Units,
                                             l.Rate, l.TariffRate, cash(l.VatRating), l.Items, cash(l.Net), cash(l.Vat),
                                             l.PeriodId, l.CalcDescription, l.MaxItems, l.WebOptional, cash(l.Charge),
                                             l.Altered ? -1 : 0});
    return quote;
}

QVariantList reply(const TQuote& AQuote)
{
    using Reply = BookingQuoteContract::QuoteReply;
    // recreateQuote picks the header and the lines out of this reply by the positions 1 and 2, so
    // their places are fixed.
    return Packed<Reply>({{Reply::Ok, true},
                          {Reply::Header, QVariant(ResultSetToStream(AQuote.Header, true))},
                          {Reply::Lines, QVariant(ResultSetToStream(AQuote.Lines, true))}});
}

std::vector<TRequestItem> requestItems(const QVariant& AStream)
{
    std::vector<TRequestItem> items;
    // An argument that is not a byte array, or an empty one, means no lines and not an error. The
    // quote then has a header with zero totals.
    if (AStream.typeId() != QMetaType::QByteArray || AStream.toByteArray().isEmpty())
        return items;
    TkbmMemTable table;
    table.LoadFromByteArray(AStream.toByteArray());
    table.Open();
    // Gives null for a column the dataset does not have, hence the test before most uses below.
    // The item_ref column is required.
    auto field = [&](const char* AName) { return table.FindField(QString::fromLatin1(AName)); };
    for (table.First(); !table.Eof(); table.Next()) {
        TRequestItem item;
        item.ItemRef = field("item_ref")->AsString().trimmed();
        item.Items = field("no_items") ? field("no_items")->AsInteger() : 1;
        // Units from the client count only when marked as modified and not null; otherwise the
        // field stays empty and priceQuote counts them.
        if (TField* f = field("no_units_modified");
            f && f->AsBoolean() && field("no_units") && !field("no_units")->IsNull())
            item.Units = field("no_units")->AsInteger();
        item.Rate = field("rate") ? field("rate")->AsString().trimmed() : QString();
        item.Modified = field("modified") && field("modified")->AsBoolean();
        item.DescriptionModified = field("description_modified") && field("description_modified")->AsBoolean();
        if (item.DescriptionModified && field("description"))
            item.Description = field("description")->AsString();
        if (TField* f = field("override_vat_period_id"); f && !f->IsNull())
            item.OverrideVatPeriod = f->AsString();
        // A row without an item reference cannot be priced and is dropped.
        if (!item.ItemRef.isEmpty())
            items.push_back(item);
    }
    return items;
}

// A new booking carries no rate yet: it takes the group's default rate, else the company's
// DefaultTariffRate setting, else "STD".
QString defaultRate(TServiceContext& ctx, const QString& AGroup)
{
    const TResultSet group =
        RunStatement(ctx, QStringLiteral("select \"Default_Tar_Rate\" from \"Group\" where \"Group\" = :g"), {AGroup});
    // A rate of nothing but spaces counts as missing and lets the next source decide.
    if (!group.Rows.isEmpty() && !text(group.Rows[0].value(0)).trimmed().isEmpty())
        return text(group.Rows[0].value(0)).trimmed();
    const TResultSet setting = RunStatement(
        ctx,
        QStringLiteral("select configuration_value from configuration where configuration_name = 'DefaultTariffRate'"),
        {});
    if (!setting.Rows.isEmpty() && !text(setting.Rows[0].value(0)).trimmed().isEmpty())
        return text(setting.Rows[0].value(0)).trimmed();
    return QStringLiteral("STD");
}

// Prices a new booking from its group, rate and dates. No lines and no client are passed, so the
// items come from the template's defaults and at least one day is charged.
QVariant createQuote(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = BookingQuoteContract::CreateBookingQuote::Arg;
    TQuoteInput in;
    in.From = DateArg(args, Position(Arg::ChargeFrom));
    in.To = DateArg(args, Position(Arg::ChargeTo));
    const QString group = text(At(args, Arg::Group));
    QString rate = text(At(args, Arg::Rate)).trimmed();
    if (rate.isEmpty())
        rate = defaultRate(ctx, group.trimmed());
    // The dates must be read before this, since the charge-from day selects the tariff.
    in.Tariff = findTariff(ctx, rate, group, in.From);
    in.Grace = At(args, Arg::GraceMinutes).toInt();
    in.ChargeVat = At(args, Arg::ChargeVat).toBool();
    in.Create = true;
    return reply(priceQuote(ctx, in));
}

QVariant recreateQuote(TServiceContext& ctx, const QVariantList& args)
{
    namespace Recreate = BookingQuoteContract::RecreateBookingQuote;
    using Arg = Recreate::Arg;
    // The contract has a short and a full argument list, told apart by their number alone. Any
    // other count is refused, as the positions would no longer be certain.
    const bool withStart = args.size() == CountOf<Arg>();
    if (args.size() != Recreate::ShortCount && !withStart)
        throw Exception(QStringLiteral("RecreateBookingQuoteService takes %1 or %2 arguments, not %3")
                            .arg(Recreate::ShortCount)
                            .arg(CountOf<Arg>())
                            .arg(args.size()));
    TQuoteInput in;
    in.Items = requestItems(At(args, Arg::Items));
    // The tariff is taken by number, so the quote stays on the tariff it was made with instead of
    // finding the one valid now.
    in.Tariff = tariffByNumber(ctx, text(At(args, Arg::TariffNo)));
    in.From = DateArg(args, Position(Arg::ChargeFrom));
    in.To = DateArg(args, Position(Arg::ChargeTo));
    in.Grace = At(args, Arg::GraceMinutes).toInt();
    in.ChargeVat = At(args, Arg::ChargeVat).toBool();
    in.MilesDriven = At(args, Arg::MilesDriven).toInt();
    in.ReRate = At(args, Arg::ReRate).toBool();
    in.FixedGross = At(args, Arg::FixedGross).toBool();
    in.FixedGrossValue = MoneyOf(At(args, Arg::FixedGrossValue));
    in.ClientNo = text(At(args, Arg::ClientNo)).trimmed();
    in.ForceVatPeriod = text(At(args, Arg::ForceVatPeriodId)).trimmed();
    const bool extension = At(args, Arg::Extension).toBool();
    QVariantList result = reply(priceQuote(ctx, in));
    // An extension needs the full list. The same input is priced a second time, and its header and
    // lines are added behind the first quote's, so the caller gets both in one answer.
    if (withStart && extension) {
        // The second quote keeps every line's own rate: the original daily rate.
        in.ReRate = false;
        const QVariantList original = reply(priceQuote(ctx, in));
        result << original[1] << original[2];
    }
    return result;
}

// ---- re-pricing a stored booking

double day(const QVariant& v)
{
    // A missing date becomes day 0, so the moment built from it is still a valid number.
    if (v.isNull() || !v.isValid())
        return 0;
    return std::floor(DateArg({v}, 0).Value());
}
// A stored date and its "hh:nn" time as one moment, to the minute.
TDateTime moment(const QVariant& ADate, const QVariant& ATime)
{
    // A missing or unreadable time counts as midnight.
    return IncMinute(TDateTime(day(ADate)), timeOfDay(text(ATime)).value_or(0));
}

// Prices a stored booking again and writes the lines and totals back. Answers [0] when done, or
// [1, message] when the booking cannot be priced; those early returns leave before Commit is
// reached.
QVariant recalcBooking(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = BookingQuoteContract::RecalcBooking::Arg;
    const QString bookingNo = text(At(args, Arg::BookingNo)).trimmed();
    const bool reRate = At(args, Arg::ReRate).toBool();
    TRecordSites::RequireBooking(ctx, bookingNo);
    // The lines and the totals are read and written inside one transaction, so a booking is not
    // left with new lines and old totals.
    TServerTransaction transaction(ctx);
    const TResultSet booking = RunStatement(
        ctx,
        QStringLiteral(
            "select \"Tariff No Used\", \"Required CO Date\", \"Required CO Time\", \"Required CI Date\", "
            "\"Required CI Time\", GRACE_MINUTES, \"Charge VAT\", FIXED_GROSS_TOTAL, FIXED_GROSS_TOTAL_VALUE, "
            "USE_GRACE_DAYS, \"Client No\", FORCE_VAT_PERIOD_ID, TARIFF_SYSTEM from \"Booking\" where \"Booking No\" = "
            ":b"),
        {bookingNo});
    if (booking.Rows.isEmpty())
        return QVariantList{1, QStringLiteral("Booking %1 does not exist").arg(bookingNo)};
    const QVariantList& b = booking.Rows[0];
    if (b.value(12).toInt() != 0)
        return QVariantList{
            1, QStringLiteral("Booking %1 is not priced by the hire company's own tariffs").arg(bookingNo)};
    TQuoteInput in;
    // A missing tariff is turned into an ordinary answer with its message, so the caller can show
    // it. The pricing below is treated the same way.
    try {
        in.Tariff = tariffByNumber(ctx, text(b.value(0)));
    } catch (const Exception& e) {
        return QVariantList{1, e.Message()};
    }
    in.From = moment(b.value(1), b.value(2));
    in.To = moment(b.value(3), b.value(4));
    in.Grace = b.value(5).toInt();
    in.ChargeVat = b.value(6).toInt() != 0;
    // This flag is true for -1 and for no other value, unlike the VAT flag above, where every
    // value but 0 is true.
    in.FixedGross = b.value(7).toInt() == -1;
    in.FixedGrossValue = MoneyOf(b.value(8));
    // The client is passed on only when the booking uses grace days. Left empty, it also brings in
    // the minimum of one chargeable day.
    in.ClientNo = b.value(9).toInt() == -1 ? text(b.value(10)).trimmed() : QString();
    in.ForceVatPeriod = text(b.value(11)).trimmed();
    in.ReRate = reRate;
    const TResultSet miles = RunStatement(
        ctx,
        QStringLiteral("select \"CI Mileage\", \"PR Current Mileage\" from \"BookVehicle\" where \"BookingNo\" = :b"),
        {bookingNo});
    // Adds up the miles of each vehicle row of the booking: 1000 to 1200 and 5000 to 5350 make
    // 550. A row whose check-in reading is not above its starting one adds nothing, so a vehicle
    // still out does not reduce the sum.
    for (const QVariantList& row : miles.Rows)
        if (row.value(0).toInt() > row.value(1).toInt())
            in.MilesDriven += row.value(0).toInt() - row.value(1).toInt();
    const TResultSet stored = RunStatement(
        ctx,
        QStringLiteral(
            "select Charge_Line_Rec_ID, Item_Ref, No_Items, No_Units, NO_UNITS_MODIFIED, Rate1, RateIsAltered, "
            "RATE_CALC_DESCRIPTION, RATE_CALC_DESCRIPTION_MODIFIED, OVERRIDE_VAT_PERIOD_ID from CHRGLINE "
            "where Booking_No = :b order by Item_Ref"),
        {bookingNo});
    // Every stored line is priced and written back under its own key, also when one item has
    // several lines.
    QStringList keys;
    for (const QVariantList& row : stored.Rows) {
        TRequestItem item;
        item.ItemRef = text(row.value(1)).trimmed();
        if (item.ItemRef.isEmpty())
            continue;
        // Keys and items grow together, after blank references are skipped, so that the same index
        // belongs to the same stored line in both.
        keys.append(text(row.value(0)));
        item.Items = int(row.value(2).toDouble());
        // Stored units are kept only when they were changed by hand; otherwise they are counted
        // afresh from the dates.
        if (row.value(4).toInt() == -1)
            item.Units = row.value(3).toInt();
        // An empty rate is passed as "0", which priceQuote treats as not priced yet and replaces
        // with the tariff's, unless the line is marked as altered.
        item.Rate = text(row.value(5)).trimmed().isEmpty() ? QStringLiteral("0") : text(row.value(5)).trimmed();
        item.Modified = row.value(6).toInt() == -1;
        item.DescriptionModified = row.value(8).toInt() == -1;
        item.Description = text(row.value(7));
        item.OverrideVatPeriod = text(row.value(9));
        in.Items.push_back(item);
    }
    TQuote quote;
    try {
        quote = priceQuote(ctx, in);
    } catch (const Exception& e) {
        return QVariantList{1, e.Message()};
    }
    auto cash = [](Currency AValue) { return QVariant::fromValue(AValue); };
    // priceQuote keeps the order of the items and adds none here, since Create is false. The
    // priced line at i therefore belongs to the key at i.
    for (size_t i = 0; i < quote.Priced.size(); ++i) {
        const TPricedLine& l = quote.Priced[i];
        // The line is found by its own key and not by its item. The "#" keys that priceQuote hands
        // out for the streamed lines are not used here.
        RunStatement(ctx,
                     QStringLiteral("update CHRGLINE set Rate1 = :r, TariffRate1 = :tr, No_Units = :u, No_Items = :n, "
                                    "VAT_Rating = :v, Net = :net, "
                                    "VAT = :vat, Period_ID = :p, RATE_CALC_DESCRIPTION = :d, RateIsAltered = :a where "
                                    "Charge_Line_Rec_ID = :k"),
                     {l.Rate, l.TariffRate, l.Units, l.Items, cash(l.VatRating), cash(l.Net), cash(l.Vat), l.PeriodId,
                      l.CalcDescription, l.Altered ? -1 : 0, keys.value(qsizetype(i))});
    }
    // The booking's totals come from the same quote as the lines just written, so they agree. The
    // pending flag is cleared and the record version raised in the same statement.
    RunStatement(
        ctx,
        QStringLiteral(
            "update \"Booking\" set \"Sub Rental Total\" = :srt, \"Rental Total\" = :rt, \"Rental_VAT\" = :rv, \"Sub "
            "Total\" = :st, "
            "\"Vat Amount\" = :va, \"Gross Total\" = :gt, \"Less Amount\" = :la, TARIFF_PERIOD_ID = :tp, "
            "MILEAGE_ALLOWANCE = :ma, "
            "VAT_PERIOD_ID = :vp, \"PendingReCalc\" = 0, rec_versionno = rec_versionno + 1 where \"Booking No\" = :b"),
        {cash(quote.RentNet), cash(quote.RentNet), cash(quote.RentVat), cash(quote.Net), cash(quote.Vat),
         cash(quote.Net + quote.Vat), cash(-quote.DiscountNet), quote.PeriodId, quote.MileageAllowance, quote.VatPeriod,
         bookingNo});
    // A user who has the booking open is then told it changed instead of saving over it.
    RaiseEntityVersion(ctx, bookingNo);
    // Comes last, after the version has been raised; an exception before this point leaves the
    // changes uncommitted.
    transaction.Commit();
    return QVariantList{0};
}

} // namespace

// Ties each contract call to its handler. Pricing and re-pricing ask for the same right, so a user
// who has it for one has it for all three.
void RegisterBookingPricingServices(TAppServer& AServer)
{
    AServer.Services().Register(BookingQuoteContract::CreateBookingQuote::Call, createQuote,
                                TServiceRight::AnyOf({QStringLiteral("@bookings")}));
    AServer.Services().Register(BookingQuoteContract::RecreateBookingQuote::Call, recreateQuote,
                                TServiceRight::AnyOf({QStringLiteral("@bookings")}));
    AServer.Services().Register(BookingQuoteContract::RecalcBooking::Call, recalcBooking,
                                TServiceRight::AnyOf({QStringLiteral("@bookings")}));
}

// Lets code elsewhere count days by the same client rules as the pricing here. The caller owns the
// result and must drop it before the context ends, as the source keeps a reference to it.
std::unique_ptr<IGraceDayRuleSource> NewServerGraceDayRuleSource(TServiceContext& ACtx)
{
    return std::make_unique<TServerGraceDayRuleSource>(ACtx);
}
