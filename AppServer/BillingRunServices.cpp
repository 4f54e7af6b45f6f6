/*
 * Raises interim bills for bookings that are on hire or returned, one schedule period at a time. A
 * run lists the billing schedules and steps each through its due periods; a step locks the
 * schedule's row, works out the period, bills each payer and moves the schedule's dates in one
 * transaction. The amount is not kept in the schedule: it is the share of the charges earned up to
 * the period's end, less what the booking's interim invoices hold already. A schedule that fails
 * is marked and drops out of later runs while the others go on. A timer job and a service call
 * both start the same run, and the last part seeds a demonstration booking for it.
 */
#include "AppServer/BillingRunServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/BookingInvoiceServices.h"
#include "AppServer/ServerTransaction.h"
#include "AppServer/ServerValues.h"
#include "Pricing/uMoneyRounding.h"
#include "Pricing/uScheduleDates.h"
#include "vcl/Currency.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"
#include "contracts/BillingRunContract.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace {

Q_LOGGING_CATEGORY(lcBilling, "quorvel.server.billing")

constexpr int StateExecuted = 1;
// Written when a period's dates have been worked out; StateExecuted is written once a period is
// dealt with. Both lie within the range that running() accepts, so the schedule stays in play.
constexpr int StateScheduled = 3;
// The upper bound of the states that running() lets through.
constexpr int StateDue = 4;
// Lies outside both running() and the state list of the run's query, so a schedule marked with it
// is not tried again while it keeps this state.
constexpr int StateEventError = 7;
// Goes into the invoice's "Type" only. Later runs find interim bills by interim_billed = -1, not
// by this value.
constexpr int InterimBill = 1;
// A schedule far behind catches up by this many periods a run at most.
constexpr int MaxPeriodsPerRun = 60;
// Event keys are name-based in this space: schedule and period end name one event.
const QUuid EventKeySpace(QStringLiteral("{6d1f6e0a-3c1b-4f0e-9a51-2b7c8e4d9f10}"));
constexpr qint64 MinutesPerDay = 1440;

// 0 and null both mean that a date is not set.
bool isSet(double ADate)
{
    // A limit of 1 rather than 0 also rejects a bare time of day: a missing hire date with a 09:00
    // start adds up to 0.375, which is no date.
    return ADate >= 1;
}

// Keeps the bound value typed as a date; a plain double would reach the statement as a number.
QVariant date(double AValue)
{
    return QVariant::fromValue(TDateTime(AValue));
}

// Binds an amount as Currency, so it does not pass through a double on its way to the statement.
QVariant money(Currency AValue)
{
    return QVariant::fromValue(AValue);
}

// "hh:nn" or "hh:nn:ss" as a fraction of a day; a typed 23:59 means 23:59:59.
double timeOfDay(const QVariant& AText)
{
    const QString text = AText.toString().trimmed();
    QTime t = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    if (!t.isValid())
        t = QTime::fromString(text, QStringLiteral("H:mm"));
    // An empty or unreadable time counts as midnight rather than failing the schedule.
    if (!t.isValid())
        return 0;
    if (t.hour() == 23 && t.minute() == 59)
        t = QTime(23, 59, 59);
    // 09:00 is 32400000 ms, which gives 0.375.
    return t.msecsSinceStartOfDay() / 86400000.0;
}

// Used in invoice notes and log lines, so the time of the period's end is dropped.
QString dayText(double AValue)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), TDateTime(AValue));
}

// One schedule joined with its booking and its billing configuration, as read at the start of a
// step. Dates are day numbers with the time as the fraction, and 0 means not set. runPeriod
// changes Next, Due and State in this copy along with the row.
struct TSchedule
{
    QString Id, BookingNo;
    int State = 0;
    double Start = 0, Next = 0, Due = 0;
    QString Status;
    // RequiredCheckIn is the check-in date as stored; HireEnd is the same day with the check-in
    // time added, and is the one that day counts use.
    double RequiredCheckIn = 0, HireStart = 0, HireEnd = 0;
    bool OptedOut = false;
    // HasConfiguration tells a missing configuration row, which is an error, from an inactive one,
    // which is merely skipped.
    bool HasConfiguration = false, Active = false, Arrears = false, PreviousPeriod = false;
    QString Frequency;
    int Interval = 0, Duration = 0, Minimum = 0;
    QString ClientNo, Site, VatPeriod, OrderRef;
    int Account = 0;
};

// Reads the schedule afresh, or gives nothing when the schedule or its booking does not exist. The
// configuration is left-joined, so a schedule without one still loads and runPeriod can report it.
// The fields are taken by position: a column added to the select in the middle shifts every index
// below.
std::optional<TSchedule> loadSchedule(TServiceContext& ctx, const QString& AId)
{
    // Native: the dialect would fold the quoted keyword column "INTERVAL" to lower case.
    const TResultSet rs = ctx.Server.Database().RunNative(
        ctx.Db,
        QStringLiteral(
            "select s.SCHEDULE_STATE, s.START_DATE, s.NEXT_DATE, s.SCHEDULE_DATE, s.RELATED_ITEM_ID, b.\"Status\", "
            "b.\"Required CI Date\", b.OPT_OUT_OF_INTERIM_BILLING, b.\"Required CO Date\", b.\"Required CO Time\", "
            "b.\"Required CI Time\", c.SCHEDULE_CONFIGURATION_ID, c.IS_ACTIVE, c.FREQUENCY, c.\"INTERVAL\", "
            "c.DURATION, "
            "c.MINIMUM_SCHEDULE_DAYS, c.INVOICE_IN_ARREARS, c.INVOICE_DATE_TO_PREVIOUS_PERIOD, b.\"Client No\", "
            "b.\"InvoiceSite\", b.VAT_PERIOD_ID, b.\"Order Ref\", b.\"Cust is an Account\" "
            "from schedule s join \"Booking\" b on b.\"Booking No\" = s.RELATED_ITEM_ID "
            "left join schedule_configuration c on c.SCHEDULE_CONFIGURATION_ID = s.SCHEDULE_CONFIGURATION_ID "
            "where s.SCHEDULE_ID = ?"),
        {AId});
    if (rs.Rows.isEmpty())
        return std::nullopt;
    const QVariantList& r = rs.Rows[0];
    TSchedule s;
    s.Id = AId;
    // A null state becomes -1, because toInt would give 0, which running() accepts.
    s.State = r.value(0).isNull() ? -1 : r.value(0).toInt();
    s.Start = NumberOf(r.value(1));
    s.Next = NumberOf(r.value(2));
    s.Due = NumberOf(r.value(3));
    s.BookingNo = r.value(4).toString().trimmed();
    s.Status = r.value(5).toString().trimmed();
    s.RequiredCheckIn = NumberOf(r.value(6));
    s.OptedOut = r.value(7).toInt() != 0;
    // The floor drops any time already in the date column, so the time is not counted twice.
    s.HireStart = std::floor(NumberOf(r.value(8))) + timeOfDay(r.value(9));
    // Column 6 is read a second time here, now joined with the check-in time from column 10.
    s.HireEnd = std::floor(NumberOf(r.value(6))) + timeOfDay(r.value(10));
    s.HasConfiguration = !r.value(11).isNull();
    s.Active = r.value(12).toInt() != 0;
    s.Frequency = r.value(13).toString();
    s.Interval = r.value(14).toInt();
    s.Duration = r.value(15).toInt();
    s.Minimum = r.value(16).toInt();
    s.Arrears = r.value(17).toInt() != 0;
    s.PreviousPeriod = r.value(18).toInt() != 0;
    s.ClientNo = r.value(19).toString().trimmed();
    s.Site = r.value(20).toString().trimmed();
    s.VatPeriod = r.value(21).toString();
    s.OrderRef = r.value(22).toString();
    s.Account = r.value(23).toInt();
    return s;
}

// The end of the last period the booking's interim bills cover, 0 when it has none.
double lastBilledEnd(TServiceContext& ctx, const QString& ABookingNo)
{
    // max() over no invoices still returns one row holding null, so a booking without interim
    // bills gets past the empty check and relies on null being read as 0.
    const TResultSet rs = RunStatement(
        ctx,
        QStringLiteral(
            "select max(\"ToDate\") from \"Invoice Header\" where \"BookingNo\" = :b and interim_billed = -1"),
        {ABookingNo});
    return rs.Rows.isEmpty() ? 0 : NumberOf(rs.Rows[0].value(0));
}

// Where the schedule's next period begins: after what is billed already, else at its start.
double periodBase(TServiceContext& ctx, const TSchedule& AS)
{
    // A schedule without its own start date begins with the hire.
    const double start = isSet(AS.Start) ? AS.Start : AS.HireStart;
    const double billed = lastBilledEnd(ctx, AS.BookingNo);
    // The later of the two wins, so a start date set before the last bill cannot bill that
    // period's days again. With no bills yet, billed is 0 and the start stands.
    return billed > start ? billed : start;
}

// The end of the period that begins at ABase. 0 stands for no further period, and runPeriod tests
// for exactly that value.
double nextDate(const TSchedule& AS, double ABase)
{
    const std::optional<TDateTime> next =
        ScheduleNextDate(AS.Frequency, AS.Interval, AS.Duration, AS.Minimum, TDateTime(ABase));
    return next ? double(*next) : 0;
}

// In advance a period falls due when it begins, in arrears the day after it ends.
double dueDate(const TSchedule& AS, double ABase, double ANext)
{
    // With a period ending on day 100 at 23:59:59, arrears gives floor(100.99999) + 1 = 101, the
    // following morning. In advance the period's end plays no part.
    return AS.Arrears ? std::floor(ANext) + 1 : double(SchedulePeriodStart(TDateTime(ABase)));
}

// What one payer owes for one item. The same type serves first for the whole charge and then for
// the part to bill now.
struct TBillLine
{
    QString Payer, ItemRef, Description;
    Currency Net, Vat, VatRate;
};

// Split billing: who pays each charge line of the booking (its charge line key to the client),
// empty when the booking is not split-billed; a line nobody is assigned is the booking's client's.
std::map<QString, QString> splitPayers(TServiceContext& ctx, const QString& ABookingNo)
{
    std::map<QString, QString> payers;
    const TResultSet split = RunStatement(
        ctx, QStringLiteral("select SPLIT_BILL_BOOKING from split_billing_booking_configuration where BOOKING_ID = :b"),
        {ABookingNo});
    // No row, a null and a 0 all mean that the booking is not split, and any assignments left in
    // the other table are then ignored.
    if (split.Rows.isEmpty() || split.Rows[0].value(0).toInt() == 0)
        return payers;
    for (const QVariantList& r :
         RunStatement(
             ctx,
             QStringLiteral("select CHARGE_LINE_ID, CLIENT_ID from split_billing_booking_charges_configuration "
                            "where BOOKING_ID = :b"),
             {ABookingNo})
             .Rows) {
        const QString client = r.value(1).toString().trimmed();
        // A line assigned to a blank client is left out, so that it falls back to the booking's
        // client.
        if (!client.isEmpty())
            payers[r.value(0).toString().trimmed()] = client;
    }
    return payers;
}

// The days begun from AFrom to ATo, counted in whole minutes so that no double's rounding
// adds or drops a day; 0 or less when ATo is not after AFrom.
qint64 daysStarted(double AFrom, double ATo)
{
    // MilliSecondsBetween gives a distance without a sign, so the order of the two dates has to be
    // put back on the next line.
    const qint64 ms = MilliSecondsBetween(TDateTime(AFrom), TDateTime(ATo));
    // Adding half a minute before dividing rounds to the nearest minute, which absorbs the stray
    // milliseconds of a date held as a double.
    const qint64 minutes = (ms + 30000) / 60000 * (ATo < AFrom ? -1 : 1);
    // Rounds up to days begun: 10080 minutes give (10080 + 1439) / 1440 = 7, and one minute more
    // gives 8.
    return minutes <= 0 ? minutes / MinutesPerDay : (minutes + MinutesPerDay - 1) / MinutesPerDay;
}

// Whole chargeable days from the hire's start up to AUpTo, within the hire.
int daysUpTo(const TSchedule& AS, double AUpTo, int AHireDays)
{
    // Time after the hire's end adds no days, and a moment before its start counts as 0 instead of
    // negative. The clamp needs AHireDays to be at least 0, which hireDays guarantees.
    return int(std::clamp<qint64>(daysStarted(AS.HireStart, std::min(AUpTo, AS.HireEnd)), 0, AHireDays));
}

// At least 1, even when the hire's end is not after its start, because billLines divides by this
// number.
int hireDays(const TSchedule& AS)
{
    return int(std::max<qint64>(1, daysStarted(AS.HireStart, AS.HireEnd)));
}

// Each charge of the booking's quote up to AUpTo, pro rata of the hire's days, less what its
// interim bills have billed of it already; a rejected bill's share comes back on the next.
// Each line goes to the client who pays it: a split-billed booking's third party is billed
// its own lines, on its own bill, and what it was billed is its own.
QList<TBillLine> billLines(TServiceContext& ctx, const TSchedule& AS, double AUpTo)
{
    const int days = hireDays(AS);
    // A cumulative count from the hire's start, not the length of the period being billed.
    const Currency upTo(daysUpTo(AS, AUpTo, days));
    const std::map<QString, QString> payers = splitPayers(ctx, AS.BookingNo);
    using TKey = std::pair<QString, QString>; // payer, item
    // The map finds a payer's item quickly but sorts by key; the separate list keeps the order of
    // the charge lines for the invoice.
    std::map<TKey, TBillLine> items;
    QList<TKey> order;
    for (const QVariantList& r :
         RunStatement(ctx,
                      QStringLiteral("select Item_Ref, RATE_CALC_DESCRIPTION, Net, VAT, VAT_Rating, Charge_Line_Rec_ID "
                                     "from CHRGLINE where Booking_No = :b order by Line_No"),
                      {AS.BookingNo})
             .Rows) {
        // Trimmed here and in the invoice query below, since the two are matched as text and a
        // padded value would look like an unbilled item.
        const QString item = r.value(0).toString().trimmed();
        const auto assigned = payers.find(r.value(5).toString().trimmed());
        const TKey key{assigned == payers.end() ? AS.ClientNo : assigned->second, item};
        // Charge lines with the same payer and item merge into one bill line, which takes its
        // description and VAT rate from the first of them.
        if (!items.count(key)) {
            order << key;
            items[key] = TBillLine{key.first,   item,        r.value(1).toString().trimmed(),
                                   Currency(0), Currency(0), MoneyOf(r.value(4))};
        }
        items[key].Net += MoneyOf(r.value(2));
        items[key].Vat += MoneyOf(r.value(3));
    }
    // Must be filled before the loop below adds items, so that it holds only what the booking
    // still charges.
    std::map<QString, TBillLine> charged; // by item, as the charge lines give it
    for (const auto& [key, line] : items)
        charged.emplace(key.second, line);
    // Net and VAT billed so far, by payer and item. Only headers with interim_billed = -1 count,
    // so clearing that flag makes the amount billable again.
    std::map<TKey, std::pair<Currency, Currency>> billed;
    for (const QVariantList& r :
         RunStatement(
             ctx,
             QStringLiteral(
                 "select ih.\"ClientNo\", ii.\"Item_Ref\", sum(ii.\"NetTotal\"), sum(ii.\"VatAmount\") "
                 "from \"Invoice Item\" ii join \"Invoice Header\" ih on ih.INVOICE_ID = ii.\"InvoiceNo\" "
                 "where ih.\"BookingNo\" = :b and ih.interim_billed = -1 group by ih.\"ClientNo\", ii.\"Item_Ref\""),
             {AS.BookingNo})
             .Rows) {
        const TKey key{r.value(0).toString().trimmed(), r.value(1).toString().trimmed()};
        billed[key] = {MoneyOf(r.value(2)), MoneyOf(r.value(3))};
        // An item moved to another payer is taken back from the one billed it so far.
        const auto item = charged.find(key.second);
        // The added item has a zero charge, so its line comes out negative. If 315.00 of an item
        // was billed to one client and the item then moves to another, the first gets -315.00 and
        // the second the full share to date.
        if (!items.count(key) && item != charged.end()) {
            order << key;
            items[key] = TBillLine{key.first,   key.second,  item->second.Description,
                                   Currency(0), Currency(0), item->second.VatRate};
        }
    }
    // Subtracting what is billed, instead of pricing each period alone, stops rounding from
    // building up. A charge of 100.00 over 3 days, billed daily, ends with 100.00 less the first
    // two bills, so the three add up to 100.00.
    QList<TBillLine> lines;
    for (const TKey& key : order) {
        TBillLine line = items[key];
        const auto done = billed.count(key) ? billed[key] : std::pair<Currency, Currency>{};
        // The share up to AUpTo of the whole charge, to the penny, less what is billed of it.
        line.Net = RoundToPennies(QuotientToPennies(line.Net * upTo, Currency(days)) - done.first);
        line.Vat = RoundToPennies(QuotientToPennies(line.Vat * upTo, Currency(days)) - done.second);
        // A line stays when either amount is left, even a negative one. An empty result tells
        // runPeriod that there is nothing to bill.
        if (line.Net != Currency(0) || line.Vat != Currency(0))
            lines << line;
    }
    return lines;
}

// The same schedule and period end give the same key on any server, which is how runPeriod
// recognises a period it has handled. The end is rounded to whole seconds first, so that tiny
// differences in the stored double do not produce a new key.
QString eventKey(const TSchedule& AS)
{
    return QUuid::createUuidV5(EventKeySpace, AS.Id + u'|' + QString::number(qint64(std::llround(AS.Next * 86400))))
        .toString(QUuid::WithoutBraces);
}

// Whether the client has an account, as the booking records it for its own client.
bool isAccountClient(TServiceContext& ctx, const QString& AClientNo)
{
    // A row in "Account" is not enough: a null or blank account number counts as no account.
    return !RunStatement(
                ctx,
                QStringLiteral(
                    "select 1 from \"Account\" where \"Client No\" = :c and coalesce(trim(\"Account No\"), '') <> ''"),
                {AClientNo})
                .Rows.isEmpty();
}

// One event for the period and one bill per payer, the booking's client's first; the number
// of bills raised.
int raiseBills(TServiceContext& ctx, const TSchedule& AS, const QString& AEventKey, double ABase,
               const QList<TBillLine>& ALines, TDateTime ANow)
{
    // The invoice's first day comes from the base, which is normally the end of the last bill.
    const double from = double(SchedulePeriodStart(TDateTime(ABase)));
    const int days = hireDays(AS);
    // The difference of two cumulative counts, so the days on successive bills add up to the
    // hire's days. If 7 days were counted up to the last bill and 14 up to this period's end, this
    // bill shows 7.
    const int noDays = daysUpTo(AS, AS.Next, days) - daysUpTo(AS, ABase, days);
    // In arrears the invoice carries the day the period ends. In advance it carries the day the
    // period starts, or the day before if the configuration asks for it: a period from 1 May is
    // then dated 30 April.
    const double invoiceDate = AS.Arrears ? std::floor(AS.Next) : std::floor(from) - (AS.PreviousPeriod ? 1 : 0);
    QStringList payers;
    for (const TBillLine& l : ALines)
        if (!payers.contains(l.Payer))
            payers << l.Payer;
    // A stable partition, so the other payers keep the order in which their lines appear.
    std::stable_partition(payers.begin(), payers.end(), [&AS](const QString& APayer) { return APayer == AS.ClientNo; });
    QString registration, currentRegistration;
    // The highest "SeqNo" comes first, so the bill shows the vehicle last put on the booking.
    // Without a vehicle both registrations stay blank.
    const TResultSet vehicle = RunStatement(
        ctx,
        QStringLiteral("select \"RegistrationNo\", CURRENT_REG_NO from \"BookVehicle\" where \"BookingNo\" = :b "
                       "order by \"SeqNo\" desc"),
        {AS.BookingNo});
    if (!vehicle.Rows.isEmpty()) {
        registration = vehicle.Rows[0].value(0).toString().trimmed();
        currentRegistration = vehicle.Rows[0].value(1).toString().trimmed();
    }
    // Stored once for the period, however many payers there are; each invoice below refers to it.
    // Its presence is what stops the period from being billed again.
    RunStatement(ctx,
                 QStringLiteral("insert into scheduled_event (SCHEDULED_EVENT_ID, SCHEDULE_ID, SCHEDULED_EVENT_DATE, "
                                "RELATED_ITEM_ID, RELATED_ITEM_TYPE) "
                                "values (:e, :s, :d, :b, 'BOOKING')"),
                 {AEventKey, AS.Id, QVariant::fromValue(ANow), AS.BookingNo});
    for (const QString& payer : payers) {
        Currency net, vat;
        // The totals are summed from the rounded lines, so the header agrees with its items to the
        // penny. They can be negative when a charge has moved to another payer.
        for (const TBillLine& l : ALines)
            if (l.Payer == payer)
                net += l.Net, vat += l.Vat;
        // The booking records the account flag only for its own client; for a third party it has
        // to be looked up.
        const bool account = payer == AS.ClientNo ? AS.Account != 0 : isAccountClient(ctx, payer);
        const QString key = NewInvoiceKey(ctx);
        // Two of these values steer later runs: interim_billed = -1 makes the invoice count as
        // billed, and "ToDate" becomes the base of the next period.
        RunStatement(ctx,
                     QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", "
                                    "\"BookingNo\", \"ClientNo\", \"Site_ID\", "
                                    "\"InvoiceDate\", \"FromDate\", \"ToDate\", \"NoDays\", \"NetTotal\", "
                                    "\"VATAmount\", \"GrossTotal\", \"TotalPayment\", "
                                    "\"Printed\", \"Invs Posted\", interim_billed, consolidate_invoice, "
                                    "\"FinalPBInv\", \"Cust is an Account\", FINALISED, "
                                    "EMAILED, VAT_PERIOD_ID, REGISTRATION_NO, CURRENT_REG_NO, ORDER_NUMBER, \"Notes\", "
                                    "SCHEDULED_EVENT_ID, CREATED_DT) "
                                    "values (:k, '', :t, :b, :c, :s, :d, :f, :to, :n, :net, :vat, :g, 0, 'N', 0, -1, "
                                    "0, 0, :acc, 0, 0, :vp, :r, :cr, "
                                    ":o, :notes, :e, :now)"),
                     {key,
                      InterimBill,
                      AS.BookingNo,
                      payer,
                      AS.Site,
                      date(invoiceDate),
                      date(from),
                      date(AS.Next),
                      noDays,
                      money(net),
                      money(vat),
                      money(net + vat),
                      account ? -1 : 0,
                      AS.VatPeriod,
                      registration,
                      currentRegistration,
                      AS.OrderRef,
                      QStringLiteral("Interim bill %1 to %2").arg(dayText(from), dayText(AS.Next)),
                      AEventKey,
                      QVariant::fromValue(ANow)});
        // The quantity is fixed at 1, so the price per item equals the line's net. "Item_Ref" must
        // be stored as the charge line gives it, since billLines matches on it next time; a
        // missing description falls back to it.
        for (const TBillLine& l : ALines)
            if (l.Payer == payer)
                RunStatement(ctx,
                             QStringLiteral("insert into \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", "
                                            "\"BookingNo\", \"Item_Ref\", \"Description\", "
                                            "\"NoOfItems\", \"NetPerItem\", \"NetTotal\", \"VatAmount\", "
                                            "\"GrossTotal\", \"VATRate\", VAT_AMOUNT_MODIFIED, "
                                            "\"VAT_Adjusted\", RECHARGE_NET_TOTAL) values (:i, :k, :b, :r, :d, 1, :p, "
                                            ":net, :vat, :g, :rate, 0, 0, 0)"),
                             {QUuid::createUuid().toString(QUuid::Id128), key, AS.BookingNo, l.ItemRef,
                              l.Description.isEmpty() ? l.ItemRef : l.Description, money(l.Net), money(l.Net),
                              money(l.Vat), money(l.Net + l.Vat), money(l.VatRate)});
    }
    // SQL evaluates the right-hand sides against the old row, so the previous date receives the
    // value that this same statement replaces.
    RunStatement(ctx,
                 QStringLiteral(
                     "update \"Booking\" set PREVIOUSLY_BILLED_UP_TO_DATE = BILLED_UP_TO_DATE, BILLED_UP_TO_DATE = :d "
                     "where \"Booking No\" = :b"),
                 {date(std::floor(AS.Next)), AS.BookingNo});
    // One invoice was written per payer, so their number is the number of bills.
    return int(payers.size());
}

// What a step reports to the loop in RunBillingSchedules. The default value means that nothing
// moved, and ends the loop for that schedule.
struct TStep
{
    bool Advanced = false; // a period was billed or passed over; the next may be due too
    int Bills = 0;
};

// Matches the states 0 to 4 in the run's query. It is tested again here because the schedule may
// have changed between that query and the row lock.
bool running(int AState)
{
    return AState >= 0 && AState <= StateDue;
}

// One period of one schedule, in one transaction with the schedule's row locked: another
// server that reaches it waits, then sees the dates this one moved.
TStep runPeriod(TServiceContext& ctx, const QString& AId, TDateTime ANow, int AOffset)
{
    TServerTransaction transaction(ctx);
    // Changes nothing but takes the write lock. It has to precede loadSchedule: reading first
    // would let two runs see the same period and both bill it.
    RunStatement(ctx, QStringLiteral("update schedule set SCHEDULE_STATE = SCHEDULE_STATE where SCHEDULE_ID = :id"),
                 {AId});
    std::optional<TSchedule> s = loadSchedule(ctx, AId);
    // A booking closed since the run's list was made is left alone.
    const bool onHire = s && (s->Status == QLatin1String("ON HIRE") || s->Status == QLatin1String("RETURNED"));
    // These returns do not commit; up to here nothing has been changed.
    if (!s || !running(s->State) || !onHire || s->OptedOut)
        return {};
    // Raised so that the run marks the schedule as failed and keeps the message on it, unlike the
    // inactive configuration below, which stops quietly.
    if (!s->HasConfiguration)
        throw Exception(QStringLiteral("The schedule's billing configuration does not exist"));
    if (!s->Active)
        return {};
    double base = periodBase(ctx, *s);
    // The stored dates are kept while they are set and still ahead of the base. Otherwise they are
    // worked out afresh, for example when the schedule is new or an interim bill already reaches
    // as far as NEXT_DATE.
    if (!isSet(s->Next) || !isSet(s->Due) || s->Next <= base) {
        const double next = nextDate(*s, base);
        if (next == 0)
            return {}; // billed to the end of the booking by the final invoice
        s->Next = next;
        s->Due = dueDate(*s, base, next);
        s->State = StateScheduled;
        RunStatement(
            ctx,
            QStringLiteral(
                "update schedule set NEXT_DATE = :n, SCHEDULE_DATE = :d, SCHEDULE_STATE = :st where SCHEDULE_ID = :id"),
            {date(s->Next), date(s->Due), s->State, AId});
    }
    // Due dates are compared by whole days, so the hour at which the run happens makes no
    // difference.
    const double today = std::floor(ANow.Value());
    // The offset postpones billing: a period due on the 10th with an offset of 2 is billed from
    // the 12th.
    if (!ScheduleWillRun(s->State, TDateTime(s->Due), TDateTime(s->Next), TDateTime(s->RequiredCheckIn))
        || std::floor(s->Due) + AOffset > today) {
        // Keeps the dates that may have been worked out just above; leaving without a commit would
        // lose them.
        transaction.Commit();
        return {};
    }
    // Counts as advanced whether or not a bill follows, so the loop goes on to the next period
    // after an empty one.
    TStep step{true, false};
    const QString event = eventKey(*s);
    // If the event exists the period was handled before, so no bill is raised, but the dates below
    // still move on and the schedule does not stall.
    if (RunStatement(ctx, QStringLiteral("select 1 from scheduled_event where SCHEDULED_EVENT_ID = :e"), {event})
            .Rows.isEmpty()) {
        const QList<TBillLine> lines = billLines(ctx, *s, s->Next);
        // A period with nothing to bill leaves no event and no invoice. The base then stays at the
        // last bill's end, so the next bill's dates reach back over the period passed.
        if (!lines.isEmpty()) {
            step.Bills = raiseBills(ctx, *s, event, base, lines, ANow);
        } else {
            qCInfo(lcBilling).noquote()
                << QStringLiteral("Booking %1 has nothing to bill up to %2").arg(s->BookingNo, dayText(s->Next));
        }
    }
    // Counts on from this period's end and not from the last bill, which may lie further back.
    // When no period follows, next is 0, and the next step finds NEXT_DATE unset.
    const double next = nextDate(*s, s->Next);
    // Also clears ADDITIONAL_INFORMATION, where recordFailure leaves its message.
    RunStatement(
        ctx,
        QStringLiteral(
            "update schedule set NEXT_DATE = :n, SCHEDULE_DATE = :d, SCHEDULE_STATE = :st, ADDITIONAL_INFORMATION = '' "
            "where SCHEDULE_ID = :id"),
        {date(next), date(dueDate(*s, s->Next, next)), StateExecuted, AId});
    transaction.Commit();
    // Logged after the commit, so the line appears only for bills that stand.
    if (step.Bills)
        qCInfo(lcBilling).noquote()
            << QStringLiteral("Interim bill of booking %1 up to %2").arg(s->BookingNo, dayText(s->Next));
    return step;
}

// Days to wait after a period falls due. A missing setting, or text that is not a whole number,
// gives 0, so periods are billed on the day they fall due.
int delayOffset(TServiceContext& ctx)
{
    const TResultSet rs = RunStatement(
        ctx,
        QStringLiteral(
            "select configuration_value from configuration where configuration_name = 'BillingScheduleDelayOffset'"));
    return rs.Rows.isEmpty() ? 0 : rs.Rows[0].value(0).toString().trimmed().toInt();
}

// Marks the schedule in a transaction of its own, since the failed step never committed its own.
// At most 255 characters of the message are stored; the log and the run's result carry it in full.
void recordFailure(TServiceContext& ctx, const QString& AId, const QString& AMessage)
{
    try {
        TServerTransaction transaction(ctx);
        RunStatement(
            ctx,
            QStringLiteral(
                "update schedule set SCHEDULE_STATE = :st, ADDITIONAL_INFORMATION = :m where SCHEDULE_ID = :id"),
            {StateEventError, AMessage.left(255), AId});
        transaction.Commit();
    } catch (const std::exception& e) {
        // Swallowed after logging, because an exception from here would end the run for the
        // schedules still to come.
        qCWarning(lcBilling).noquote() << QStringLiteral("Schedule %1: the failure could not be recorded: %2")
                                              .arg(AId, QString::fromUtf8(e.what()));
    }
}

// Prefers the message an Exception holds as a QString; other exceptions offer only what(), read as
// UTF-8.
QString message(const std::exception& AError)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

} // namespace

// One pass over the billing schedules at the moment ANow. Each period commits by itself, so a
// failure halfway through a schedule's backlog keeps the bills already raised and counted.
TBillingRunResult RunBillingSchedules(TAppServer& AServer, QSqlDatabase& ADb, TDateTime ANow)
{
    TServiceContext ctx{AServer, ADb};
    ctx.Service = QStringLiteral("BILLING_RUN_SERVICE");
    TBillingRunResult result;
    // Read once, so the whole run uses the same delay.
    const int offset = delayOffset(ctx);
    // Only picks candidates: runPeriod loads each one again under its lock and makes the real
    // decision.
    const TResultSet due = RunStatement(
        ctx, QStringLiteral(
                 "select s.SCHEDULE_ID from schedule s join \"Booking\" b on b.\"Booking No\" = s.RELATED_ITEM_ID "
                 "where s.RELATED_ITEM_TYPE = 'BOOKING' and s.SCHEDULE_TYPE = 'BILLING' and s.SCHEDULE_STATE in (0, 1, "
                 "2, 3, 4) "
                 "and b.\"Status\" in ('ON HIRE', 'RETURNED') order by s.SCHEDULE_ID"));
    for (const QVariantList& row : due.Rows) {
        const QString id = row.value(0).toString();
        try {
            // With 100 periods to catch up, this run handles 60 and the next one the remaining 40.
            // The limit also bounds the loop if a schedule's dates never pass today.
            for (int period = 0; period < MaxPeriodsPerRun; ++period) {
                const TStep step = runPeriod(ctx, id, ANow, offset);
                result.Bills += step.Bills;
                if (!step.Advanced)
                    break;
            }
        } catch (const std::exception& e) {
            // The same text goes to the log, the schedule's row and the caller.
            const QString text = message(e);
            qCWarning(lcBilling).noquote() << QStringLiteral("Schedule %1 failed: %2").arg(id, text);
            recordFailure(ctx, id, text);
            ++result.Failed;
            result.Errors << id + QStringLiteral(": ") + text;
        }
    }
    return result;
}

// The clock starts out as the real time; RunNow takes its moment from it, whereas the service call
// below uses Now() directly.
TBillingRunJob::TBillingRunJob(TAppServer& AServer, QObject* AParent)
    : QObject(AParent), m_server(AServer), m_clock([] { return Now(); })
{}

// The connection is registered under a name and outlives the handles to it, so it has to be closed
// by that name. An empty name means no run ever needed one.
TBillingRunJob::~TBillingRunJob()
{
    if (!m_connection.isEmpty())
        TServerDatabase::Close(m_connection);
}

// Needs a running event loop in the job's thread, because both the timer and the first run are
// delivered through it. An interval of 0 or less does nothing.
void TBillingRunJob::Start(int AIntervalMs)
{
    if (AIntervalMs <= 0)
        return;
    // Created and connected once; a second Start only restarts the timer with the new interval, so
    // a tick does not run the billing twice.
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, [this] { RunNow(); });
    }
    m_timer->start(AIntervalMs);
    // The first run comes as soon as control is back in the event loop instead of after a whole
    // interval, and Start returns without waiting for it.
    QTimer::singleShot(0, this, [this] { RunNow(); });
}

// Runs the billing on the job's own connection, which is kept between runs. No standard exception
// leaves it, as a timer's slot has nobody to catch one; a run that fails as a whole returns its
// message in Errors with Failed still 0.
TBillingRunResult TBillingRunJob::RunNow()
{
    try {
        if (m_connection.isEmpty())
            m_connection = NewConnectionName();
        // With false, Qt hands back the connection without trying to open it, so a lost one shows
        // up in the check below and is replaced under the same name.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (!db.isValid() || !m_server.Database().IsAlive(db)) {
            TServerDatabase::Close(m_connection);
            db = m_server.Database().Open(m_connection);
        }
        const TBillingRunResult result = RunBillingSchedules(m_server, db, m_clock());
        // A run that billed nothing and had no failures leaves no summary in the log.
        if (result.Bills || result.Failed)
            qCInfo(lcBilling).noquote() << QStringLiteral("Billing run: %1 interim bill(s), %2 schedule(s) failed")
                                               .arg(result.Bills)
                                               .arg(result.Failed);
        return result;
    } catch (const std::exception& e) {
        qCWarning(lcBilling).noquote() << QStringLiteral("Billing run failed: %1").arg(message(e));
        TBillingRunResult failed;
        failed.Errors << message(e);
        return failed;
    }
}

// Offers the run to clients that hold the right BillingRun.Start. It works on the caller's
// connection and may overlap with the timer job; the row lock in runPeriod makes one wait for the
// other. The errors travel as one text, a line for each failed schedule.
void RegisterBillingRunServices(TAppServer& AServer)
{
    AServer.Services().Register(
        BillingRunContract::Call,
        [](TServiceContext& ctx, const QVariantList&) {
            using Reply = BillingRunContract::Reply;
            const TBillingRunResult r = RunBillingSchedules(ctx.Server, ctx.Db, Now());
            return QVariant(Packed<Reply>(
                {{Reply::Bills, r.Bills}, {Reply::Failed, r.Failed}, {Reply::Errors, r.Errors.join(u'\n')}}));
        },
        TServiceRight::AnyOf({QStringLiteral("BillingRun.Start")}));
}

namespace {

// Runs one seeding statement with its values bound by position, in the order of the question
// marks. A failure raises an exception, so the statements after it are not run.
void exec(QSqlDatabase& ADb, const QString& ASql, const QVariantList& AValues)
{
    QSqlQuery q(ADb);
    if (!q.prepare(ASql))
        throw Exception(QStringLiteral("Demonstration billing run: %1").arg(q.lastError().text()));
    for (int i = 0; i < AValues.size(); ++i)
        q.bindValue(i, AValues[i]);
    if (!q.exec())
        throw Exception(QStringLiteral("Demonstration billing run: %1").arg(q.lastError().text()));
}

} // namespace

// Each insert skips a row whose key exists, so seeding again adds nothing twice and does not reset
// a schedule that has moved on. The dates are relative to ANow, which makes the first week due on
// the day of the first seeding.
void SeedDemoBillingRun(QSqlDatabase& ADb, TDateTime ANow)
{
    // Four weeks on hire from a week ago; its own weekly schedule in arrears, the first week
    // falling due today.
    const double today = std::floor(ANow.Value());
    // The totals fit the charge line below: 28 days at 45.00 are 1260 net, 20 percent VAT is 252,
    // and the gross is 1512. The third value is noon, three days before the hire starts.
    exec(
        ADb,
        QStringLiteral(
            "INSERT INTO \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Rental No\", \"Order Ref\", "
            "\"Required Group\", "
            "RIVAL_INSURANCE, VOR, TARIFF_SYSTEM, \"Required CO Date\", \"Required CO Time\", \"Required CI Date\", "
            "\"Required CI Time\", \"InvoiceSite\", \"OriginatingSite\", \"Rental Total\", \"Sub Total\", \"Vat "
            "Amount\", "
            "\"Gross Total\", \"Vat Rate\", \"Net Total\", OUTSTANDING_BALANCE, BOOKED_BY, BOOKED_ON, \"CResBooking\", "
            "\"Cust is an Account\", \"Required Rate\", \"Tariff No Used\", VAT_PERIOD_ID) "
            "VALUES ('DI4001', 'ON HIRE', '#C1002', 'RA4001', 'PO-4001', 'C', 0, 0, 0, ?, '09:00', ?, '09:00', 'HQ', "
            "'HQ', "
            "1260, 1260, 252, 1512, 20, 1260, 0, 'ADMIN', ?, 0, -1, 'STD', 'tf-std-c', 'vp-2011') "
            "ON CONFLICT (\"Booking No\") DO NOTHING"),
        {today - 7, today + 21, today - 10 + 0.5});
    // Supplies the registration that raiseBills prints on the bill.
    exec(ADb,
         QStringLiteral(
             "INSERT INTO \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", CURRENT_REG_NO, "
             "\"Status\", "
             "\"PUDate\", \"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", \"ReturnSite\", unallocated) "
             "VALUES ('bl-di4001', 'DI4001', 1, 'DM25 BIL', 'DM25 BIL', 'ON HIRE', ?, '09:00', ?, '09:00', 'HQ', 'HQ', "
             "0) "
             "ON CONFLICT (\"BKVeh\") DO NOTHING"),
         {today - 7, today + 21});
    // The only charge. The first week is 7 of 28 days, so its bill comes to 1260 * 7 / 28 = 315
    // net and 252 * 7 / 28 = 63 VAT.
    exec(ADb,
         QStringLiteral("INSERT INTO CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Rate1, No_Units, "
                        "No_Items, Net, VAT, "
                        "VAT_Rating, RATE_CALC_DESCRIPTION) VALUES ('DI4001-1', 'DI4001', 1, 'RENT', '45.00', 28, 1, "
                        "1260, 252, 20, "
                        "'28 days at 45.00') ON CONFLICT (Charge_Line_Rec_ID) DO NOTHING"),
         {});
    // A daily frequency with an interval of 7 makes the weekly period, and the -1 for
    // INVOICE_IN_ARREARS makes it fall due the day after it ends.
    exec(ADb,
         QStringLiteral("INSERT INTO schedule_configuration (SCHEDULE_CONFIGURATION_ID, RELATED_ITEM_ID, "
                        "RELATED_ITEM_TYPE, SCHEDULE_TYPE, "
                        "IS_ACTIVE, FREQUENCY, \"INTERVAL\", DURATION, MINIMUM_SCHEDULE_DAYS, INVOICE_IN_ARREARS, "
                        "INVOICE_DATE_TO_PREVIOUS_PERIOD, LAST_DAY_INCLUSIVE) VALUES "
                        "('5c4e2a10-7b3d-4f61-9a2e-000000004001', 'DI4001', "
                        "'BOOKING', 'BILLING', -1, 'DAILY', 7, -1, -1, -1, 0, 0) ON CONFLICT "
                        "(SCHEDULE_CONFIGURATION_ID) DO NOTHING"),
         {});
    // NEXT_DATE is yesterday at 23:59:59 and SCHEDULE_DATE is today, just what dueDate gives in
    // arrears. As both are set and lie after the start, the first step takes them as stored. The
    // 9.0 / 24 is the 09:00 pick-up time.
    exec(ADb,
         QStringLiteral("INSERT INTO schedule (SCHEDULE_ID, SCHEDULE_STATE, START_DATE, END_DATE, NEXT_DATE, "
                        "SCHEDULE_DATE, RELATED_ITEM_ID, "
                        "RELATED_ITEM_TYPE, SCHEDULE_TYPE, SCHEDULE_CONFIGURATION_ID, ADDITIONAL_INFORMATION) VALUES "
                        "('5c4e2a10-7b3d-4f61-9a2e-000000014001', 0, ?, ?, ?, ?, 'DI4001', 'BOOKING', 'BILLING', "
                        "'5c4e2a10-7b3d-4f61-9a2e-000000004001', '') ON CONFLICT (SCHEDULE_ID) DO NOTHING"),
         {today - 7 + 9.0 / 24, today + 21 + 9.0 / 24, today - 1 + (86399.0 / 86400), today});
}
