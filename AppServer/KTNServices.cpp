/*
 * Manages rate cards and prices booking quotes from them. Standard tariffs are converted into an
 * unpublished card, a published card can be queued for upload, and a procedure clears a card's
 * dependent rows. A quote takes one of two ways in: createQuote looks up the published card for a
 * site and rate, while recreateQuote is given the card's key and may bring its own lines. Both
 * load the card into a TRateCard and meet in quoteReply, which prices the lines, splits VAT,
 * applies a fixed total and packs a header and a line table. Stored flags use -1 for true.
 */
#include "AppServer/KTNServices.h"
#include "AppServer/ServiceArgs.h"

#include "AppServer/AppServer.h"
#include "AppServer/OrganisationServices.h"
#include "AppServer/QueryService.h"
#include "AppServer/ServerValues.h"
#include "Pricing/uMoneyRounding.h"
#include "Pricing/uKTNRateCardQuoter.h"
#include "Pricing/uKTNTariffPriceAmountInterpreter.h"
#include "Pricing/uKTNTariffPriceCalculator.h"
#include "Pricing/uRateInterpreter.h"
#include "memtable/DataSet.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"
#include "AppServer/ServerTransaction.h"
#include "contracts/BrokerNetworkContract.h"

#include <QHash>
#include <QSet>
#include <QUuid>

namespace {

namespace Broker = BrokerNetworkContract;

using TInterpreter = TKTNTariffPriceAmountInterpreter;

// Turns null and invalid values into the empty text, so the code below can test keys and names
// with isEmpty() alone.
QString cell(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

QString newKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The value of column AName in the first row, invalid when there is none.
QVariant first(const TResultSet& rs, const QString& AName)
{
    // No row and no such column give the same invalid value, so a misspelt column name shows up as
    // an empty result and not as an error.
    if (rs.Rows.isEmpty())
        return QVariant();
    for (int i = 0; i < rs.Columns.size(); ++i)
        if (rs.Columns[i].Name.compare(AName, Qt::CaseInsensitive) == 0)
            return rs.Rows[0].value(i);
    return QVariant();
}

int column(const TResultSet& rs, const char* AName)
{
    for (int i = 0; i < rs.Columns.size(); ++i)
        if (rs.Columns[i].Name.compare(QLatin1String(AName), Qt::CaseInsensitive) == 0)
            return i;
    throw Exception(QStringLiteral("No column %1").arg(QLatin1String(AName)));
}

bool dbBool(const QVariant& v)
{
    return !v.isNull() && v.toInt() != 0;
}

// ---- the rate-card removal inside a resolve

TResultSet deleteRateCardChildren(TServiceContext& ctx, const QVariantList& args)
{
    // Removes what hangs on the card but not the TARIFF_RATE_CARD row itself. The prices go first,
    // since they are found through the TARIFF_ITEM rows that the next statement deletes.
    const QString card = TextArg(args, 0);
    RunStatement(ctx,
                 QStringLiteral("delete from TARIFF_ITEM_PRICE where TARIFF_ITEM_PKEY in "
                                "(select TARIFF_ITEM_PKEY from TARIFF_ITEM where TARIFF_RATE_CARD_PKEY = :k)"),
                 {card});
    RunStatement(ctx, QStringLiteral("delete from TARIFF_ITEM where TARIFF_RATE_CARD_PKEY = :k"), {card});
    RunStatement(ctx, QStringLiteral("delete from TARIFF_RATE_CARD_GROUP_ITEM where TARIFF_RATE_CARD_PKEY = :k"),
                 {card});
    // Deletes the card's links to specific periods; the periods themselves, in
    // TARIFF_ITEM_SPECIFIC, stay.
    RunStatement(ctx, QStringLiteral("delete from TARIFF_RATE_CARD_SPECIFIC where TARIFF_RATE_CARD_PKEY = :k"), {card});
    return TResultSet();
}

// ---- conversion of standard tariffs

QString acrissGroupOf(TServiceContext& ctx, const QString& AGroup)
{
    // An unknown vehicle group and one without an ACRISS key both read as empty, and both raise
    // the same error, so callers may rely on a non-empty key.
    const QString acriss = cell(first(
        RunStatement(ctx, QStringLiteral("select ACRISS_GROUP_PKEY from \"Group\" where \"Group\" = :g"), {AGroup}),
        QStringLiteral("ACRISS_GROUP_PKEY")));
    if (acriss.trimmed().isEmpty())
        throw Exception(QStringLiteral("Vehicle group \"%1\" has no ACRISS group").arg(AGroup));
    return acriss;
}

QVariant convertTariffs(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = Broker::ConvertTariffs::Arg;
    const QString name = TextArg(args, Position(Arg::Name));
    const QString region = TextArg(args, Position(Arg::RegionKey));
    // Cut to the day, because publishedCardFor compares START_DATE with a check-out that is cut to
    // its day as well.
    const TDateTime start = DateArg(args, Position(Arg::StartDate)).DatePart();
    const QVariantList tariffNos = At(args, Arg::TariffNos).toList();
    if (tariffNos.isEmpty())
        throw Exception(QStringLiteral("No tariffs to convert"));
    // The rows of the whole card are written in one transaction; a tariff or ACRISS group missing
    // late in the list raises out of it.
    return InTransaction(ctx, [&] {
        // The key is made up front because items and prices refer to it, while the card's own row
        // is inserted last, when the excess amounts are known.
        const QString card = newKey();
        QVariant excessNoCdw, excessWithCdw;
        QSet<QString> priced; // item and ACRISS group already on the card
        QStringList groupItems;
        for (const QVariant& no : tariffNos) {
            const TResultSet tariff =
                RunStatement(ctx, QStringLiteral("select * from TARIFF where Tariff_No = :t"), {no.toString()});
            if (tariff.Rows.isEmpty())
                throw Exception(QStringLiteral("Tariff \"%1\" does not exist").arg(no.toString()));
            const QString acriss = acrissGroupOf(ctx, cell(first(tariff, QStringLiteral("Group"))));
            const QString templ = cell(first(tariff, QStringLiteral("Tmpl_Ref")));
            // A card has one pair of excess amounts. The first tariff that yields a valid value
            // supplies both, and later tariffs don't change them.
            if (!excessNoCdw.isValid()) {
                excessNoCdw = first(tariff, QStringLiteral("INS_XS_NOCDW"));
                excessWithCdw = first(tariff, QStringLiteral("INS_XS_WITHCDW"));
            }
            // Day periods in order of their last day: each is a band from the day after the
            // previous one's end; the last band stays open.
            const TResultSet periods =
                RunStatement(ctx,
                             QStringLiteral("select Period_Rec_ID, Upto_No_Units from TMPLPERD where Tmpl_Ref = :t "
                                            "and Unit_Type = 'C' and Upto_No_Units > 0 order by Upto_No_Units"),
                             {templ});
            const TResultSet items = RunStatement(
                ctx, QStringLiteral("select Item_Ref from TMPLITEM where Tmpl_Ref = :t order by Item_Ref"), {templ});
            for (const QVariantList& itemRow : items.Rows) {
                const QString itemRef = cell(itemRow.value(0));
                // When two tariffs price the same item for the same ACRISS group, the one listed
                // first wins. The line break between the parts keeps pairs apart that would
                // otherwise join to the same text, such as "A" with "BC" and "AB" with "C".
                if (itemRef.isEmpty() || priced.contains(itemRef + u'\n' + acriss))
                    continue;
                priced.insert(itemRef + u'\n' + acriss);
                const QString item = newKey();
                RunStatement(
                    ctx,
                    QStringLiteral("insert into TARIFF_ITEM (TARIFF_ITEM_PKEY, TARIFF_RATE_CARD_PKEY, DESC_ITEM_PKEY, "
                                   "ACRISS_GROUP_PKEY, "
                                   "DEFAULT_ITEM, FIVE_DAY_WEEK) values (:a, :b, :c, :d, "
                                   "coalesce((select KTN_DEFAULT_ITEM from DESCITEM where Item_Ref = :c), 0), 0)"),
                    {item, card, itemRef, acriss});
                // An item can be on the card once per ACRISS group but gets a single group row;
                // the list also keeps the order in which the items were met.
                if (!groupItems.contains(itemRef))
                    groupItems.append(itemRef);
                // The first day of the next band. Period ends of 3, 7 and 28 give the bands 1 to
                // 3, 4 to 7 and 8 to 999.
                int from = 1;
                for (int p = 0; p < periods.Rows.size(); ++p) {
                    const int upto = periods.Rows[p].value(1).toInt();
                    // A period that ends before the next free day, such as a second one with the
                    // same end, has no days left and is passed over, as are periods reached after
                    // day 29.
                    if (upto < from || from > 29) {
                        from = std::max(from, upto + 1);
                        continue;
                    }
                    // The sort puts the price for all days of the week ahead of prices for single
                    // days, and first() takes the top row. A missing cell gives an empty price.
                    const QString price =
                        cell(first(RunStatement(ctx,
                                                QStringLiteral("select Price1 from TARCELL where Tariff_No = :t and "
                                                               "Item_Ref = :i and Period_Rec_ID = :p "
                                                               "order by case when DOW = 'ALL' then 0 else 1 end"),
                                                {no.toString(), itemRef, periods.Rows[p].value(0)}),
                                   QStringLiteral("Price1")))
                            .trimmed();
                    // 999 stands for the open end of the last period; its own Upto_No_Units is not
                    // used as the end.
                    const int end = p == periods.Rows.size() - 1 ? 999 : upto;
                    // Dependent rates price nothing of their own on a rate card.
                    if (!price.isEmpty() && !TRateInterpreter::IsDependentRate(price))
                        RunStatement(
                            ctx,
                            QStringLiteral("insert into TARIFF_ITEM_PRICE (TARIFF_ITEM_PRICE_PKEY, TARIFF_ITEM_PKEY, "
                                           "START_PERIOD, END_PERIOD, "
                                           "AMOUNT_PER_UNIT, AMOUNT_FIXED) values (:a, :b, :c, :d, :e, :f)"),
                            {newKey(), item, from, end, QVariant::fromValue(TRateInterpreter::GetRateValue(price)),
                             TRateInterpreter::IsFixedRate(price) ? -1 : 0});
                    // Moves on even when no price was stored, so a band with an empty or dependent
                    // rate remains a gap instead of being merged into the one after it.
                    from = upto + 1;
                }
            }
        }
        for (const QString& itemRef : groupItems)
            RunStatement(ctx,
                         QStringLiteral("insert into TARIFF_RATE_CARD_GROUP_ITEM (TARIFF_RATE_CARD_PKEY, DESC_ITEM_ID, "
                                        "GROUPED) values (:a, :b, -1)"),
                         {card, itemRef});
        // Stored without a rate and with TARIFF_PUBLISHED 0. Until both are set, publishedCardFor
        // can't find the card and uploadTariffs refuses it.
        RunStatement(
            ctx,
            QStringLiteral(
                "insert into TARIFF_RATE_CARD (TARIFF_RATE_CARD_PKEY, NAME, TARIFF_RATE_PKEY, REGION_ID, START_DATE, "
                "GROSS_TARIFF, "
                "TARIFF_PUBLISHED, INS_XS_NOCDW, INS_XS_WITHCDW) values (:a, :b, NULL, :c, :d, -1, 0, :e, :f)"),
            {card, name, region, start.Value(), excessNoCdw, excessWithCdw});
        using Reply = Broker::ConvertTariffs::Reply;
        return QVariant(Packed<Reply>({{Reply::Ok, true}, {Reply::RateCardKeyOrError, card}}));
    });
}

// ---- upload

QVariant uploadTariffs(TServiceContext& ctx, const QVariantList& args)
{
    const QString card = TextArg(args, Position(Broker::UploadTariffs::Arg::RateCardKey));
    const TResultSet rs = RunStatement(
        ctx, QStringLiteral("select TARIFF_PUBLISHED from TARIFF_RATE_CARD where TARIFF_RATE_CARD_PKEY = :k"), {card});
    // An unknown card and an unpublished one are both answered with false.
    if (rs.Rows.isEmpty() || rs.Rows[0].value(0).toInt() != -1)
        return false;
    // The upload is only queued here, so the true below means the request was accepted, not that
    // the tariffs have arrived.
    QueueBrokerRequest(ctx, QStringLiteral("tariffs_upload"), card);
    return true;
}

// ---- booking quotes

struct TRateCard
{
    QString Key;
    // True when the card's prices include VAT, which decides how a line's charge is split.
    bool Gross = true;
    Currency ExcessNoCdw, ExcessWithCdw;
    QString RateKey, RateName;
    std::vector<TKTNQuoteItem> Items;
    std::vector<TKTNQuotePrice> Prices;
    // Runs parallel to PeriodKeys: both are filled in the same loop, and the index the quoter
    // returns is used on Periods.
    std::vector<TKTNSpecificPeriodShape> Periods;
    QStringList PeriodKeys;
};

// Keeps null apart from 0, so that a period without a day limit is not taken for one limited to
// day 0.
std::optional<int> optionalInt(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return v.toInt();
}

// A time may come back as a TDateTime or as a plain number, and both are accepted; null stays "no
// limit".
std::optional<TDateTime> optionalTime(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    if (v.userType() == qMetaTypeId<TDateTime>())
        return v.value<TDateTime>();
    return TDateTime(v.toDouble());
}

TRateCard loadRateCard(TServiceContext& ctx, const QString& AKey)
{
    // The left join keeps cards without a rate, as the conversion above creates them; their
    // RateKey and RateName are then empty.
    const TResultSet head =
        RunStatement(ctx,
                     QStringLiteral("select c.*, r.name as RATE_NAME from TARIFF_RATE_CARD c left join tariff_rate r "
                                    "on r.tariff_rate_pkey = c.TARIFF_RATE_PKEY where c.TARIFF_RATE_CARD_PKEY = :k"),
                     {AKey});
    if (head.Rows.isEmpty())
        throw Exception(QStringLiteral("Rate card \"%1\" does not exist").arg(AKey));
    TRateCard card;
    card.Key = AKey;
    card.Gross = first(head, QStringLiteral("GROSS_TARIFF")).toInt() == -1;
    card.ExcessNoCdw = MoneyOf(first(head, QStringLiteral("INS_XS_NOCDW")));
    card.ExcessWithCdw = MoneyOf(first(head, QStringLiteral("INS_XS_WITHCDW")));
    card.RateKey = cell(first(head, QStringLiteral("TARIFF_RATE_PKEY")));
    card.RateName = cell(first(head, QStringLiteral("RATE_NAME")));
    const TResultSet items = RunStatement(
        ctx,
        QStringLiteral("select TARIFF_ITEM_PKEY, DESC_ITEM_PKEY, ACRISS_GROUP_PKEY, FIVE_DAY_WEEK from TARIFF_ITEM "
                       "where TARIFF_RATE_CARD_PKEY = :k order by DESC_ITEM_PKEY, ACRISS_GROUP_PKEY"),
        {AKey});
    // The braces fill TKTNQuoteItem by position, so the select list above and the struct's members
    // must keep the same order.
    for (const QVariantList& r : items.Rows)
        card.Items.push_back({cell(r[0]), cell(r[1]), cell(r[2]), r[3].toInt() == -1});
    // Sorted by START_PERIOD within an item. END_PERIOD is not loaded, so the quoter has just the
    // start of each band to go by.
    const TResultSet prices = RunStatement(
        ctx,
        QStringLiteral("select p.TARIFF_ITEM_PKEY, p.TARIFF_ITEM_SPECIFIC_PKEY, p.START_PERIOD, p.AMOUNT_PER_UNIT, "
                       "p.AMOUNT_FIXED from TARIFF_ITEM_PRICE p inner join TARIFF_ITEM i on "
                       "i.TARIFF_ITEM_PKEY = p.TARIFF_ITEM_PKEY where i.TARIFF_RATE_CARD_PKEY = :k "
                       "order by p.TARIFF_ITEM_PKEY, p.START_PERIOD"),
        {AKey});
    for (const QVariantList& r : prices.Rows)
        // The rate card's quoter writes the amount as a rate text, which is priced exactly below.
        card.Prices.push_back({cell(r[0]), cell(r[1]), r[2].toInt(), MoneyOf(r[3]), r[4].toInt() == -1});
    // The inner join limits the periods to those linked to this card; the link table is the one
    // deleteRateCardChildren clears.
    const TResultSet periods = RunStatement(
        ctx,
        QStringLiteral("select s.TARIFF_ITEM_SPECIFIC_PKEY, s.TITLE, s.START_DOW, s.END_DOW, s.START_TIME, "
                       "s.END_TIME, s.MINS_TOLERANCE from TARIFF_ITEM_SPECIFIC s inner join "
                       "TARIFF_RATE_CARD_SPECIFIC c on c.TARIFF_ITEM_SPECIFIC_PKEY = s.TARIFF_ITEM_SPECIFIC_PKEY "
                       "where c.TARIFF_RATE_CARD_PKEY = :k order by s.TITLE"),
        {AKey});
    for (const QVariantList& r : periods.Rows) {
        TKTNSpecificPeriodShape p;
        p.Key = cell(r[0]);
        p.Title = cell(r[1]);
        p.StartDow = optionalInt(r[2]);
        p.EndDow = optionalInt(r[3]);
        p.StartTime = optionalTime(r[4]);
        p.EndTime = optionalTime(r[5]);
        p.MinsTolerance = r[6].toInt();
        card.Periods.push_back(p);
        // Appended together with the period itself, so that position i means the same period in
        // both lists.
        card.PeriodKeys.append(p.Key);
    }
    return card;
}

// The published card of the rate for the site's region that starts last, not after the day.
QString publishedCardFor(TServiceContext& ctx, const QString& ASite, const QString& ARate, TDateTime ACheckOut)
{
    const QString region = cell(first(
        RunStatement(ctx, QStringLiteral("select REGION_PKEY from \"Site Details\" where \"Site ID\" = :s"), {ASite}),
        QStringLiteral("REGION_PKEY")));
    // Cards are published per region, so a site that is unknown or has none can't be priced, and
    // the error says so before cards are searched.
    if (region.isEmpty())
        throw Exception(QStringLiteral("Site \"%1\" has no region").arg(ASite));
    // The first row is the latest start. With cards from 1 January and 1 June, a check-out on 15
    // May takes January's, and one on 1 June at 09:00 takes June's because the time is cut off.
    const TResultSet rs = RunStatement(
        ctx,
        QStringLiteral("select TARIFF_RATE_CARD_PKEY from TARIFF_RATE_CARD where TARIFF_RATE_PKEY = :r and "
                       "REGION_ID = :g and TARIFF_PUBLISHED = -1 and START_DATE <= :d order by START_DATE desc"),
        {ARate, region, ACheckOut.DatePart().Value()});
    if (rs.Rows.isEmpty())
        throw Exception(
            QStringLiteral("No published rate card of rate \"%1\" for the region of site \"%2\"").arg(ARate, ASite));
    return cell(rs.Rows[0].value(0));
}

// The percentage of a tax code in the VAT period in force on the day, and that period.
Currency vatRate(TServiceContext& ctx, const QString& ATaxCode, TDateTime ADay, QString& APeriod)
{
    // The left join returns the period even when the tax code has no rate in it, so APeriod is
    // filled in that case too. The latest start not after the day comes first.
    const TResultSet rs = RunStatement(
        ctx,
        QStringLiteral("select p.VAT_PERIOD_ID, r.VAT_RATE_VALUE from VAT_PERIOD p left join VAT_RATE r on "
                       "r.VAT_PERIOD_ID = p.VAT_PERIOD_ID and r.TAX_CODE = :c where p.vat_period_start_date <= :d "
                       "order by p.vat_period_start_date desc"),
        {ATaxCode, ADay.DatePart().Value()});
    // Before the first VAT period the rate is 0 and APeriod keeps what the caller put in.
    if (rs.Rows.isEmpty())
        return Currency(0);
    APeriod = cell(rs.Rows[0].value(0));
    return MoneyOf(rs.Rows[0].value(1));
}

struct TPricedLine
{
    QString ItemRef, Description, Rate, PeriodId, CalcDescription;
    int Units = 0, Items = 1;
    Currency VatRating;
    Currency Net, Vat;
    // The charge as first worked out from rate, units and items; a fixed gross total changes Net
    // and Vat but not this amount.
    Currency Calculated;
    bool Altered = false;
};

struct TQuoteRequest
{
    QString Site, Group, Rate, CardKey;
    TDateTime CheckOut, CheckIn;
    int Grace = 0;
    bool ChargeVat = true;
    bool FixedGross = false;
    Currency FixedGrossValue;
    // A null pointer means the lines come from the card; a table, even one without rows, means its
    // rows decide which lines exist.
    std::unique_ptr<TkbmMemTable> Items; // the lines to re-rate, recreate only
};

// A line's charge split into net and VAT to the penny by the shared rule, so that net + VAT is
// the line's gross exactly. Without VAT a gross price loses its VAT part.
void splitCharge(TPricedLine& ALine, Currency ACharge, bool AGross, bool AChargeVat)
{
    // A gross charge has to be split even when no VAT is charged, to find the net part. At 20 % a
    // gross 120.00 gives 100.00 and 20.00, and without VAT 100.00 and 0. A net charge without VAT
    // is not split at all.
    const TLineMoney money = SplitCharge(ACharge, AGross, ALine.VatRating, AGross || AChargeVat);
    ALine.Net = money.Net;
    ALine.Vat = AChargeVat ? money.Vat : Currency(0);
}

QVariant quoteReply(TServiceContext& ctx, TQuoteRequest& AReq, const TRateCard& ACard)
{
    // Prices the request in four steps: let the quoter match the card, build the lines, move them
    // to a fixed total if one is asked for, and pack the reply. The card's items are keyed by
    // ACRISS group, so the vehicle group is translated first.
    const QString acriss = acrissGroupOf(ctx, AReq.Group);
    const TKTNRateCardQuoter::TResult quote = TKTNRateCardQuoter::Quote(
        ACard.Items, ACard.Prices, ACard.Periods, ACard.PeriodKeys, acriss, AReq.CheckOut, AReq.CheckIn, AReq.Grace);
    const int days = quote.Days;
    // A negative index means no specific period applied; the key is then empty in the header and
    // in the lines.
    const QString periodId = quote.PeriodIndex >= 0 ? ACard.Periods[size_t(quote.PeriodIndex)].Key : QString();
    // Holds pointers into quote.Lines, which stay good because the quote is const and lives to the
    // end of this function.
    QHash<QString, const TKTNQuoteLine*> cardLines;
    for (const TKTNQuoteLine& l : quote.Lines)
        cardLines.insert(l.ItemRef, &l);
    QHash<QString, bool> fiveDay;
    // An item with an empty ACRISS group counts for every group, so it is taken along with the
    // items of the booked group.
    for (const TKTNQuoteItem& i : ACard.Items)
        if (i.AcrissGroup.isEmpty() || i.AcrissGroup == acriss)
            fiveDay.insert(i.DescItemRef, i.FiveDayWeek);

    std::vector<TPricedLine> lines;
    auto addLine = [&](const QString& itemRef, const QString& rate, int units, int items, const QString& description,
                       bool altered) {
        TPricedLine line;
        line.ItemRef = itemRef;
        line.Rate = rate;
        line.Units = units;
        line.Items = items;
        line.CalcDescription = description;
        line.Altered = altered;
        line.PeriodId = periodId;
        // Looked up per line, as re-rated lines may name items the card doesn't have. An item
        // without a description shows its code instead.
        const TResultSet item = RunStatement(
            ctx, QStringLiteral("select Description, TAX_CODE from DESCITEM where Item_Ref = :i"), {itemRef});
        line.Description = cell(first(item, QStringLiteral("Description")));
        if (line.Description.isEmpty())
            line.Description = itemRef;
        QString vatPeriod;
        // The rate in force on the day of check-out applies to the whole hire; the period returned
        // here is not kept, since the header looks it up itself.
        line.VatRating = vatRate(ctx, cell(first(item, QStringLiteral("TAX_CODE"))), AReq.CheckOut, vatPeriod);
        // Rate times units times items: a rate of 25 for 3 units and 2 items gives 150. Whether
        // that includes VAT is the card's Gross flag, applied in the split below.
        line.Calculated = TInterpreter::GetValue(rate) * Currency(units) * Currency(items);
        splitCharge(line, line.Calculated, ACard.Gross, AReq.ChargeVat);
        lines.push_back(line);
    };

    // Without a table the card's lines are used as quoted, one item each; those without a rate are
    // left out.
    if (!AReq.Items) {
        for (const TKTNQuoteLine& l : quote.Lines)
            if (!l.Rate.isEmpty())
                addLine(l.ItemRef, l.Rate, l.Units, 1, l.Description, false);
    } else {
        TkbmMemTable& req = *AReq.Items;
        for (req.First(); !req.Eof(); req.Next()) {
            const QString itemRef = req.FieldByName(QStringLiteral("item_ref"))->AsString();
            // A count of zero or less is priced as one item.
            const int items = std::max(1, req.FieldByName(QStringLiteral("no_items"))->AsInteger());
            const bool modified = req.FieldByName(QStringLiteral("modified"))->AsBoolean();
            const bool unitsModified = req.FieldByName(QStringLiteral("no_units_modified"))->AsBoolean();
            const bool descModified = req.FieldByName(QStringLiteral("description_modified"))->AsBoolean();
            // Null when the card doesn't price this item, which is why the uses below test it
            // first.
            const TKTNQuoteLine* cardLine = cardLines.value(itemRef);
            // An unmodified line is given the card's current rate, whatever rate the client sent;
            // a modified line, or an item not on the card, keeps the sent one.
            QString rate = cardLine && !modified
                               ? cardLine->Rate
                               : req.FieldByName(QStringLiteral("rate"))->AsString().trimmed().toUpper();
            TInterpreter interpreter;
            // An empty rate becomes "0", so such a line stays on the quote at no charge.
            if (!interpreter.IsValidFixedAmount(rate) && rate.isEmpty())
                rate = QStringLiteral("0");
            // The card's own units hold just for the card's own rate. For another rate they are
            // worked out from the days of hire, on a five-day week if the card says so for the
            // item and on seven days otherwise, also for items it doesn't know.
            int units = cardLine && !modified && rate == cardLine->Rate
                            ? cardLine->Units
                            : TKTNTariffPriceCalculator::CalculateUnits(days, TInterpreter::IsFixed(rate),
                                                                        fiveDay.value(itemRef) ? 5 : 7);
            // Units typed in by the user win over both ways of deriving them.
            if (unitsModified)
                units = req.FieldByName(QStringLiteral("no_units"))->AsInteger();
            // Comparing the rates matters for a card line with an empty rate: it was turned into
            // "0" above, so the card's units and description no longer fit it.
            const bool fromCard = cardLine && !modified && rate == cardLine->Rate && !unitsModified;
            // The user's own wording comes first, then the card's for an untouched line, and
            // otherwise a text built from the final rate and units.
            const QString description = descModified ? req.FieldByName(QStringLiteral("description"))->AsString()
                                        : fromCard   ? cardLine->Description
                                                     : TInterpreter::Describe(rate, units, QString());
            addLine(itemRef, rate, units, items, description, modified);
        }
    }

    Currency net, vat, rentNet, rentVat;
    // Rental is totalled on its own because the header reports it beside the overall sums; several
    // "RENT" lines add up.
    for (const TPricedLine& l : lines) {
        net += l.Net;
        vat += l.Vat;
        if (l.ItemRef == QLatin1String("RENT")) {
            rentNet += l.Net;
            rentVat += l.Vat;
        }
    }
    // A fixed gross total moves the difference onto the first rental line (else the first).
    if (AReq.FixedGross && !lines.empty()) {
        auto rent = std::find_if(lines.begin(), lines.end(),
                                 [](const TPricedLine& l) { return l.ItemRef == QLatin1String("RENT"); });
        if (rent == lines.end())
            rent = lines.begin();
        const bool isRent = rent->ItemRef == QLatin1String("RENT");
        // The line takes the whole difference. With rent at 100 + 20 and another line at 50 + 10,
        // the total is 180; a fixed total of 150 makes the rent 120 - 30 = 90 gross, which splits
        // at 20 % into 75 + 15.
        const Currency gross = rent->Net + rent->Vat + (RoundToPennies(AReq.FixedGrossValue) - (net + vat));
        // The line's old amounts leave the running totals before it is split again and the new
        // ones are added after, so the sums match the lines without a second pass.
        net -= rent->Net;
        vat -= rent->Vat;
        if (isRent) {
            rentNet -= rent->Net;
            rentVat -= rent->Vat;
        }
        // Split as gross whatever the card's flag says, because the fixed total is a gross figure.
        splitCharge(*rent, gross, true, true);
        // Without VAT the full amount becomes net. Left to splitCharge, it would lose its VAT part
        // and the quote would miss the fixed total.
        if (!AReq.ChargeVat) {
            rent->Net = gross;
            rent->Vat = Currency(0);
        }
        net += rent->Net;
        vat += rent->Vat;
        if (isRent) {
            rentNet += rent->Net;
            rentVat += rent->Vat;
        }
    }

    QString vatPeriod;
    // Called for the period alone; its rate is dropped. The period depends on the day and not on
    // the tax code.
    vatRate(ctx, QStringLiteral("T1"), AReq.CheckOut, vatPeriod);
    TResultSet header;
    // The row appended below is matched to these columns by position, so a column added here needs
    // its value at the same place there.
    header.Columns = {{QStringLiteral("booking_quote_id"), ftInteger},
                      {QStringLiteral("Excess Payment No CDW"), ftCurrency},
                      {QStringLiteral("Excess Payment With CDW"), ftCurrency},
                      {QStringLiteral("Gross Total"), ftCurrency},
                      {QStringLiteral("Less %"), ftFloat},
                      {QStringLiteral("Less Amount"), ftCurrency},
                      {QStringLiteral("Rental Total"), ftCurrency},
                      {QStringLiteral("Rental_VAT"), ftCurrency},
                      {QStringLiteral("Required Rate"), ftString, 40},
                      {QStringLiteral("TARIFF_RATE_NAME"), ftString, 40},
                      {QStringLiteral("Sub Rental Total"), ftCurrency},
                      {QStringLiteral("Sub Total"), ftCurrency},
                      {QStringLiteral("Tariff No Used"), ftString, 38},
                      {QStringLiteral("Vat Amount"), ftCurrency},
                      {QStringLiteral("vehicle_group_id"), ftString, 20},
                      {QStringLiteral("tariff_period_id"), ftString, 38},
                      {QStringLiteral("tariff_period_unit_count"), ftInteger},
                      {QStringLiteral("MILEAGE_ALLOWANCE"), ftInteger},
                      {QStringLiteral("VAT_PERIOD_ID"), ftString, 38}};
    const auto money = [](Currency AValue) { return QVariant::fromValue(AValue); };
    // The net rental sum fills both "Rental Total" and "Sub Rental Total", as this quote gives no
    // discount: "Less %" and "Less Amount" are 0.
    header.Rows.append(QVariantList{1, money(ACard.ExcessNoCdw), money(ACard.ExcessWithCdw), money(net + vat), 0.0,
                                    money(Currency(0)), money(rentNet), money(rentVat), ACard.RateKey, ACard.RateName,
                                    money(rentNet), money(net), ACard.Key, money(vat), AReq.Group, periodId, days, 0,
                                    vatPeriod});
    TResultSet body;
    // booking_quote_id is 1 here as in the header, which ties the lines to it. The same rule of
    // matching positions holds for the rows below.
    body.Columns = {{QStringLiteral("booking_quote_id"), ftInteger},
                    {QStringLiteral("Charge_Line_Rec_ID"), ftString, 38},
                    {QStringLiteral("Item_Ref"), ftString, 10},
                    {QStringLiteral("ITEM_DESCRIPTION"), ftString, 100},
                    {QStringLiteral("No_Units"), ftInteger},
                    {QStringLiteral("Rate1"), ftString, 255},
                    {QStringLiteral("TariffRate1"), ftString, 255},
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
    for (const TPricedLine& l : lines)
        body.Rows.append(QVariantList{1, newKey(), l.ItemRef, l.Description, l.Units, l.Rate, l.Rate,
                                      money(l.VatRating), l.Items, money(l.Net), money(l.Vat), l.PeriodId,
                                      l.CalcDescription, 0, false, money(l.Calculated), l.Altered ? -1 : 0});
    using Reply = Broker::QuoteReply;
    // Both tables travel as streams in one packed reply, so the client receives the header and its
    // lines together.
    return Packed<Reply>({{Reply::Ok, true},
                          {Reply::Header, QVariant(ResultSetToStream(header, true))},
                          {Reply::Lines, QVariant(ResultSetToStream(body, true))}});
}

QVariant createQuote(TServiceContext& ctx, const QVariantList& args)
{
    TQuoteRequest req;
    using Arg = Broker::CreateQuote::Arg;
    req.Site = TextArg(args, Position(Arg::InvoiceSite));
    req.Group = TextArg(args, Position(Arg::Group));
    req.Rate = TextArg(args, Position(Arg::Rate));
    req.CheckOut = DateArg(args, Position(Arg::CheckOut));
    req.CheckIn = DateArg(args, Position(Arg::CheckIn));
    req.Grace = At(args, Arg::GraceMinutes).toInt();
    req.ChargeVat = At(args, Arg::ChargeVat).toBool();
    // Equal times pass; just a check-in earlier than the check-out is refused, before the card is
    // looked up.
    if (req.CheckIn < req.CheckOut)
        throw Exception(QStringLiteral("The check-in is before the check-out"));
    // Items and the fixed total keep their defaults, so a new quote consists of the card's lines
    // alone.
    return quoteReply(ctx, req, loadRateCard(ctx, publishedCardFor(ctx, req.Site, req.Rate, req.CheckOut)));
}

QVariant recreateQuote(TServiceContext& ctx, const QVariantList& args)
{
    TQuoteRequest req;
    using Arg = Broker::RecreateQuote::Arg;
    // The card is named directly, so neither its region nor its published flag is checked, and a
    // quote can be priced again from the card it was made with.
    req.CardKey = TextArg(args, Position(Arg::TariffNo));
    req.Group = TextArg(args, Position(Arg::Group));
    req.CheckOut = DateArg(args, Position(Arg::CheckOut));
    req.CheckIn = DateArg(args, Position(Arg::CheckIn));
    req.Grace = At(args, Arg::GraceMinutes).toInt();
    req.ChargeVat = At(args, Arg::ChargeVat).toBool();
    req.FixedGross = At(args, Arg::FixedGrossTotal).toBool();
    req.FixedGrossValue = MoneyOf(At(args, Arg::FixedGrossValue));
    if (req.CheckIn < req.CheckOut)
        throw Exception(QStringLiteral("The check-in is before the check-out"));
    const QVariant items = At(args, Arg::Items);
    // Anything but a non-empty byte array leaves Items null, and the quote is then rebuilt from
    // the card's lines.
    if (items.typeId() == QMetaType::QByteArray && !items.toByteArray().isEmpty()) {
        req.Items = std::make_unique<TkbmMemTable>();
        req.Items->LoadFromByteArray(items.toByteArray());
        req.Items->Open();
    }
    return quoteReply(ctx, req, loadRateCard(ctx, req.CardKey));
}

} // namespace

// Changing and uploading cards needs "@ratecards", while quoting needs "@bookings". The removal is
// registered as a procedure, the rest as services.
void RegisterKTNServices(TAppServer& AServer)
{
    AServer.Procedures().Register(QStringLiteral("ktn_rate_card_delete"), deleteRateCardChildren,
                                  TServiceRight::AnyOf({QStringLiteral("@ratecards")}));
    AServer.Services().Register(Broker::ConvertTariffs::Call, convertTariffs,
                                TServiceRight::AnyOf({QStringLiteral("@ratecards")}));
    AServer.Services().Register(Broker::UploadTariffs::Call, uploadTariffs,
                                TServiceRight::AnyOf({QStringLiteral("@ratecards")}));
    AServer.Services().Register(Broker::CreateQuote::Call, createQuote,
                                TServiceRight::AnyOf({QStringLiteral("@bookings")}));
    AServer.Services().Register(Broker::RecreateQuote::Call, recreateQuote,
                                TServiceRight::AnyOf({QStringLiteral("@bookings")}));
}
