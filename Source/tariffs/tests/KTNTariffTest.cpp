/*
 * Drives the KTN rate-card objects, their quote window, the auto-scheme window and the service
 * helpers against a running test server, and checks the outcome in the client objects and in the
 * stored rows. A test takes business objects from the shared manager, loads them, changes them
 * through calls such as Delete, Post and Save, and reads the tables back with Sql or Count, so a
 * change that exists only in client memory shows up. Expected refusals are compared by message
 * through RaisedBy. The figures rest on seeded rows such as the north card and move with them.
 */
#include "AvailabilityTestSupport.h"

#include "AppServer/AppServer.h"
#include "Common/qmExceptions.h"
#include "Common/uQuorvelDataProvider.h"
#include "Source/tariffs/fKTNAutoSchemeSetup.h"
#include "Source/tariffs/fKTNTariffQuote.h"
#include "Source/tariffs/uDescItems.h"
#include "Source/tariffs/uKTNAutoScheme.h"
#include "Source/tariffs/uKTNBookingQuoteServiceHelper.h"
#include "Source/tariffs/uKTNTariff.h"
#include "Source/tariffs/uKTNTariffManager.h"
#include "Source/tariffs/uKTNTariffServiceHelper.h"
#include "Source/tariffs/uKTNUpload_ServiceHelper.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QTableWidget>
#include <QTimeEdit>

namespace {

// Key of the seeded rate card that the tests load. Several SQL texts below spell the same key out,
// so they have to change together.
const QString Card = QStringLiteral("ktn-card-north-2024");

class KTNTariffTest : public AvailabilityServerTest
{
protected:
    TKTNTariffManager* Manager() { return TKTNTariffManager::GetInstance(); }

    // Reads the first value of the first row as a number. The value(0) calls fall back to a
    // default, so an empty result and a NULL both read as 0.
    int Count(const QString& ASql) { return Sql(ASql).Rows.value(0).value(0).toInt(); }

    // Adds up the card's prices, items, group items and the card row itself, so one number shows
    // whether a deletion took the whole card or nothing. Prices are reached through their item.
    // TARIFF_RATE_CARD_SPECIFIC is not in the sum and is counted separately.
    int CardRows()
    {
        return Count(QStringLiteral("select count(*) from TARIFF_ITEM_PRICE p join TARIFF_ITEM i on i.TARIFF_ITEM_PKEY "
                                    "= p.TARIFF_ITEM_PKEY "
                                    "where i.TARIFF_RATE_CARD_PKEY = 'ktn-card-north-2024'"))
               + Count(QStringLiteral(
                   "select count(*) from TARIFF_ITEM where TARIFF_RATE_CARD_PKEY = 'ktn-card-north-2024'"))
               + Count(QStringLiteral("select count(*) from TARIFF_RATE_CARD_GROUP_ITEM where TARIFF_RATE_CARD_PKEY = "
                                      "'ktn-card-north-2024'"))
               + Count(QStringLiteral(
                   "select count(*) from TARIFF_RATE_CARD where TARIFF_RATE_CARD_PKEY = 'ktn-card-north-2024'"));
    }

    // Runs the action and returns the message of the Exception it raises, so a test can compare
    // the exact text. If the action returns normally, the marker text comes back and the
    // comparison fails with a readable difference.
    template <typename T>
    static QString RaisedBy(T&& AAction)
    {
        try {
            AAction();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("<nothing raised>");
    }
};

// Delete only marks the loaded card on the client; Save has the server store it. The test first
// makes the loaded copy stale and sees nothing removed, then repeats the deletion with a fresh
// copy and sees the card and its dependent rows go.
TEST_F(KTNTariffTest, ARateCardDeletionTakesItsItemsOnlyWhenTheDeletionIsStored)
{
    const int whole = CardRows();
    ASSERT_GT(whole, 10);
    auto card = Manager()->NewTariff();
    card->LoadKTNTariffsByTariffID(Card, true);
    ASSERT_FALSE(card->IsEmpty());
    // Someone else renames the card: the stale deletion is refused and nothing goes.
    Sql(QStringLiteral("update TARIFF_RATE_CARD set NAME = 'Renamed' where TARIFF_RATE_CARD_PKEY = ?"), {Card});
    card->Delete();
    EXPECT_EQ(CardRows(), whole) << "nothing is removed before the save";
    // NAME was changed after loading, so the deletion no longer meets the row it was read from.
    // The count after the throw shows that items and prices survive as well, not just the card
    // row.
    EXPECT_THROW(card->Save(), Exception);
    EXPECT_EQ(CardRows(), whole);

    // The refused object still holds the old NAME, so a new one has to read the current row before
    // the deletion can be stored.
    auto fresh = Manager()->NewTariff();
    fresh->LoadKTNTariffsByTariffID(Card, true);
    fresh->Delete();
    fresh->Save();
    EXPECT_EQ(CardRows(), 0);
    EXPECT_EQ(
        Count(QStringLiteral(
            "select count(*) from TARIFF_RATE_CARD_SPECIFIC where TARIFF_RATE_CARD_PKEY = 'ktn-card-north-2024'")),
        0);
    EXPECT_EQ(Count(QStringLiteral(
                  "select count(*) from collection_revision where COLLECTION_IDENTIFIER = 'KTN_TARIFF_CACHE'")),
              1);
}

// A rate that tariffs refer to refuses in Delete itself, without waiting for Save, while an
// unreferenced rate goes once Save runs. CanDelete needs a loaded object: before loading it raises
// an error of its own.
TEST_F(KTNTariffTest, ARateInUseIsNotDeletedAndAFreeOneIs)
{
    auto rates = Manager()->NewTariffRate();
    EXPECT_EQ(RaisedBy([&] { rates->CanDelete(); }), QStringLiteral("KTNTariffRate dataset not initialised"));
    rates->LoadAllKTNTariffRates(true);
    ASSERT_TRUE(rates->Locate(QStringLiteral("TARIFF_RATE_PKEY"), QStringLiteral("ktn-rate-standard")));
    EXPECT_EQ(RaisedBy([&] { rates->Delete(); }),
              QStringLiteral("Unable to delete rate \"KTN Standard\", it has been assigned to one more tariffs."));
    // Saving after the refusal shows that the failed Delete left no pending removal behind.
    rates->Save();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from tariff_rate where tariff_rate_pkey = 'ktn-rate-standard'")),
              1);

    ASSERT_TRUE(rates->Locate(QStringLiteral("TARIFF_RATE_PKEY"), QStringLiteral("ktn-rate-net")));
    rates->Delete();
    rates->Save();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from tariff_rate where tariff_rate_pkey = 'ktn-rate-net'")), 0);
}

// A period used by a rate card accepts a change of its archived flag, but a change of its
// tolerance is refused at Post and a deletion at Delete. A period on no card is free for all of
// these.
TEST_F(KTNTariffTest, ASpecificPeriodInUseMayBeArchivedButNotEditedOrDeleted)
{
    auto periods = Manager()->NewSpecificPeriods();
    periods->LoadAllSpecificPeriods(true);
    ASSERT_TRUE(periods->Locate(QStringLiteral("TARIFF_ITEM_SPECIFIC_PKEY"), QStringLiteral("ktn-period-weekend")));
    periods->Edit();
    periods->SetArchived(true);
    periods->Post();
    // The archived flag is already posted, so this second edit carries only the tolerance. Post
    // refuses it and puts the row back to 30, while the flag posted before stays and is stored by
    // the later Save.
    periods->Edit();
    periods->SetMinsTolerance(45);
    EXPECT_EQ(
        RaisedBy([&] { periods->Post(); }),
        QStringLiteral(
            "Unable to save changes to specific period. This specific period is in use by one or more rate cards."));
    EXPECT_EQ(periods->GetMinsTolerance(), 30) << "the refused change is cancelled";
    EXPECT_EQ(
        RaisedBy([&] { periods->Delete(); }),
        QStringLiteral("Unable to delete specific period. This specific period is in use by one or more rate cards."));
    periods->Save();
    // A true flag is stored as -1 in these tables.
    EXPECT_EQ(Count(QStringLiteral(
                  "select ARCHIVED from TARIFF_ITEM_SPECIFIC where TARIFF_ITEM_SPECIFIC_PKEY = 'ktn-period-weekend'")),
              -1);

    // The evening is on no card: free to change and to delete; a new period starts unarchived.
    ASSERT_TRUE(periods->Locate(QStringLiteral("TARIFF_ITEM_SPECIFIC_PKEY"), QStringLiteral("ktn-period-evening")));
    periods->Edit();
    periods->SetMinsTolerance(5);
    periods->Post();
    periods->Delete();
    periods->Append();
    // Append hands out the key itself, before anything is posted. 36 characters is the length of a
    // hyphenated UUID without braces.
    EXPECT_EQ(periods->GetPkey().size(), 36);
    EXPECT_FALSE(periods->GetArchived());
    periods->SetTitle(QStringLiteral("Morning"));
    periods->Post();
    periods->Save();
    EXPECT_EQ(Count(QStringLiteral(
                  "select count(*) from TARIFF_ITEM_SPECIFIC where TARIFF_ITEM_SPECIFIC_PKEY = 'ktn-period-evening'")),
              0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from TARIFF_ITEM_SPECIFIC where TITLE = 'Morning'")), 1);
}

// Checks the manager's lookups on the seeded card. Several of them write to an argument or move
// the object passed in, so the checks also look at what a call leaves behind for the next one.
TEST_F(KTNTariffTest, ManagerReadsBandsPeriodsStartDatesAndDefaultGroupItems)
{
    auto prices = Manager()->NewTariffItemPrice();
    prices->LoadTariffItemPriceByTarrifID(Card, true);
    QString amount;
    struct TCase
    {
        int Days;
        const char* Amount;
    };
    // The number of days picks the band: 5 days give 40.5, 40 days 35 and 1 day 45.99. 0 days
    // match no band, and amount must then come back empty instead of keeping the 45.99 of the case
    // before. The price object is shared between calls, so GetDailyAmount has to leave it
    // unfiltered.
    for (const TCase& c : {TCase{5, "40.5"}, TCase{40, "35"}, TCase{1, "45.99"}, TCase{0, ""}}) {
        Manager()->GetDailyAmount(QStringLiteral("ktn-item-rent-ecmr"), c.Days, amount, prices.get());
        EXPECT_EQ(amount, QLatin1String(c.Amount)) << c.Days << " days";
        EXPECT_FALSE(prices->GetDataset()->Filtered());
    }
    // A fixed amount comes back with an F in front: F15 is 15 once, not 15 for each of the 3 days.
    Manager()->GetDailyAmount(QStringLiteral("ktn-item-addrv"), 3, amount, prices.get());
    EXPECT_EQ(amount, QStringLiteral("F15"));
    prices->SetFilter(QStringLiteral("ktn-item-rent-ecmr"), TKTNTariffItemPrice::fmSpecific);
    EXPECT_EQ(prices->GetDataset()->RecordCount(), 1);
    // A mode of 7 selects no rows; it does not fall back to showing the item's other prices.
    prices->SetFilter(QStringLiteral("ktn-item-rent-ecmr"), 7);
    EXPECT_TRUE(prices->IsEmpty());

    auto periods = Manager()->NewSpecificPeriods();
    periods->LoadAllSpecificPeriods(true);
    QString key;
    const TDateTime friday = EncodeDateTime(2024, 6, 7, 17, 40, 0, 0), monday = EncodeDateTime(2024, 6, 10, 9, 0, 0, 0);
    // A null list puts no restriction on the periods searched. A start at 17:40 still matches the
    // weekend period, whose tolerance is 30 minutes.
    EXPECT_TRUE(Manager()->FindSpecificPeriod(periods.get(), nullptr, friday, monday, key));
    EXPECT_EQ(key, QStringLiteral("ktn-period-weekend"));
    EXPECT_EQ(periods->GetTitle(), QStringLiteral("Weekend")) << "left on the matched row";
    const QStringList none;
    // An empty list differs from nullptr: it allows no period at all. The call answers false and
    // clears key, which still held the weekend from the call before.
    EXPECT_FALSE(Manager()->FindSpecificPeriod(periods.get(), &none, friday, monday, key));
    EXPECT_TRUE(key.isEmpty());

    // A published card already takes this rate and region from 1 January 2024. The clash is found
    // although the argument carries 15:30, so the time of day does not count. Another region or
    // the next day is free.
    EXPECT_FALSE(Manager()->VerifyTariffStartDate(QStringLiteral("ktn-rate-standard"), QStringLiteral("region-north"),
                                                  EncodeDateTime(2024, 1, 1, 15, 30, 0, 0)));
    EXPECT_TRUE(Manager()->VerifyTariffStartDate(QStringLiteral("ktn-rate-standard"), QStringLiteral("region-south"),
                                                 EncodeDate(2024, 1, 1)));
    EXPECT_TRUE(Manager()->VerifyTariffStartDate(QStringLiteral("ktn-rate-standard"), QStringLiteral("region-north"),
                                                 EncodeDate(2024, 1, 2)));
    // An unpublished card of the same rate, region and date does not clash.
    Sql(QStringLiteral(
        "UPDATE TARIFF_RATE_CARD SET TARIFF_PUBLISHED = 0 WHERE TARIFF_RATE_CARD_PKEY = 'ktn-card-north-2024'"));
    EXPECT_TRUE(Manager()->VerifyTariffStartDate(QStringLiteral("ktn-rate-standard"), QStringLiteral("region-north"),
                                                 EncodeDate(2024, 1, 1)));

    auto groupItems = Manager()->NewTariffGroupItems();
    groupItems->LoadKTNTariffGroupItemsForTariffID(QStringLiteral("new-card"), true);
    std::unique_ptr<TDescItem> descItems = TDescItemManager::GetInstance()->NewDescItem();
    descItems->LoadAllDescItems(true);
    // Fills the card that has no group items yet with the default ones. The star marks rows with
    // the grouped flag set, and the sort keeps the check independent of the insertion order.
    Manager()->InitGroupItems(QStringLiteral("new-card"), groupItems.get(), descItems.get());
    QStringList made;
    for (groupItems->First(); !groupItems->Eof(); groupItems->Next())
        made.append(groupItems->GetDescItemID() + (groupItems->GetGrouped() ? QStringLiteral("*") : QString()));
    made.sort();
    EXPECT_EQ(made, (QStringList{QStringLiteral("ADDRV"), QStringLiteral("CDW*"), QStringLiteral("RENT*")}));
}

TEST_F(KTNTariffTest, QuoteWindowPricesTheCardsWeekendForTheChosenGroup)
{
    auto items = Manager()->NewTariffItem();
    items->LoadTariffItemByTarrifID(Card, true);
    auto prices = Manager()->NewTariffItemPrice();
    prices->LoadTariffItemPriceByTarrifID(Card, true);
    auto periods = Manager()->NewSpecificPeriods();
    periods->LoadAllSpecificPeriods(true);
    auto cardPeriods = Manager()->NewTariffSpecificPeriods();
    cardPeriods->LoadTariffSpecificPeriodsForTariffID(Card, true);
    // The groups the card prices, as the editor gives them.
    TQuorvelBusinessObject groups;
    TQuorvelDataProvider* p = groups.GetDataProvider();
    p->OpenWithParams(
        p->SelectDataset(QStringLiteral("TKTNAcrissGroup.LoadAcrissGroupsFromRateCard"), QString(), false), {Card});

    // The window receives plain pointers, so the objects are declared before it and outlive it.
    TfrmKTNTariffQuote form(items.get(), prices.get(), periods.get(), nullptr, &groups, cardPeriods.get());
    EXPECT_EQ(form.cboAcrissGroup->count(), 2);
    EXPECT_EQ(form.cboAcrissGroup->currentText(), QStringLiteral("CDAR"));
    EXPECT_EQ(form.edtStartTime->time(), QTime(8, 0));
    EXPECT_EQ(form.edtEndDate->date(), form.edtStartDate->date().addDays(1));

    form.edtStartDate->setDate(QDate(2024, 6, 7));
    form.edtStartTime->setTime(QTime(18, 0));
    form.edtEndDate->setDate(QDate(2024, 6, 10));
    form.edtEndTime->setTime(QTime(9, 0));
    form.GenerateQuote();
    ASSERT_EQ(form.grdQuote->rowCount(), 3);
    auto cell = [&](int row, int col) { return form.grdQuote->item(row, col)->text(); };
    EXPECT_EQ(cell(0, TfrmKTNTariffQuote::colItemRef), QStringLiteral("ADDRV"));
    EXPECT_EQ(cell(1, TfrmKTNTariffQuote::colItemRef), QStringLiteral("CDW"));
    // Friday 18:00 to Monday 09:00 is the card's weekend, so CDW and RENT take their fixed weekend
    // prices of 20 and 120, each charged once whatever the number of days.
    EXPECT_EQ(cell(1, TfrmKTNTariffQuote::colRate), QStringLiteral("F20"));
    EXPECT_EQ(cell(2, TfrmKTNTariffQuote::colRate), QStringLiteral("F120"));
    EXPECT_EQ(cell(2, TfrmKTNTariffQuote::colDescription), QStringLiteral("(1 x Weekend @ \u00A3120.00)"));

    form.edtEndDate->setDate(QDate(2024, 6, 6));
    EXPECT_EQ(
        RaisedBy([&] { form.GenerateQuote(); }),
        QStringLiteral("Unable to generate quote. The end date and time cannot be before the start date and time."));
    // The end date is still before the start date here, so getting the group message also shows
    // that the missing group is checked first. Index -1 leaves the combo without a selection.
    form.cboAcrissGroup->setCurrentIndex(-1);
    EXPECT_EQ(RaisedBy([&] { form.GenerateQuote(); }),
              QStringLiteral("Unable to generate quote, no Acriss Group selected."));
}

// The quote's figures, each worked out from the seeded card: a weekend charges each item once at
// its weekend price (an item without one falls back to its daily band), a period of the same
// shape that the card does not have is never used, and a five-day-week item of 13 days is
// charged 5 + 5 days of its band.
TEST_F(KTNTariffTest, QuoteWindowFiguresForAWeekendAndAThirteenDayFiveDayBand)
{
    // Sorted before "Weekend": it would be found first if the card's periods were not checked.
    Sql(QStringLiteral(
        "INSERT INTO TARIFF_ITEM_SPECIFIC (TARIFF_ITEM_SPECIFIC_PKEY, TITLE, START_DOW, END_DOW, START_TIME, END_TIME, "
        "MINS_TOLERANCE, ARCHIVED) VALUES ('ktn-period-other', 'Another weekend', 5, 1, 0.75, 0.375, 30, 0)"));
    // The extra period gets its own CDW price of 77: if the quote took a period that the card does
    // not list, the CDW line would read F77 instead of F20. In the period row above, 0.75 and
    // 0.375 are parts of a day, 18:00 and 09:00.
    Sql(QStringLiteral(
        "INSERT INTO TARIFF_ITEM_PRICE (TARIFF_ITEM_PRICE_PKEY, TARIFF_ITEM_PKEY, START_PERIOD, END_PERIOD, "
        "AMOUNT_PER_UNIT, "
        "AMOUNT_FIXED, TARIFF_ITEM_SPECIFIC_PKEY) VALUES ('ktn-price-cdw-other', 'ktn-item-cdw', NULL, NULL, 77, -1, "
        "'ktn-period-other')"));
    Sql(
        QStringLiteral("INSERT INTO TARIFF_ITEM (TARIFF_ITEM_PKEY, TARIFF_RATE_CARD_PKEY, DESC_ITEM_PKEY, "
                       "ACRISS_GROUP_PKEY, DEFAULT_ITEM, "
                       "FIVE_DAY_WEEK) VALUES ('ktn-item-five', 'ktn-card-north-2024', 'DELCOL', NULL, 0, -1)"));
    // Gives the five-day item a single band from AStart to 999 days. The old price is deleted
    // first because each case reuses the same price key. AFixed is -1 for a fixed amount and 0 for
    // an amount per unit.
    const auto band = [this](int AStart, const char* AAmount, int AFixed) {
        Sql(QStringLiteral("DELETE FROM TARIFF_ITEM_PRICE WHERE TARIFF_ITEM_PKEY = 'ktn-item-five'"));
        Sql(QStringLiteral(
                "INSERT INTO TARIFF_ITEM_PRICE (TARIFF_ITEM_PRICE_PKEY, TARIFF_ITEM_PKEY, START_PERIOD, END_PERIOD, "
                "AMOUNT_PER_UNIT, AMOUNT_FIXED, TARIFF_ITEM_SPECIFIC_PKEY) VALUES ('ktn-price-five', 'ktn-item-five', "
                "%1, 999, "
                "%2, %3, NULL)")
                .arg(AStart)
                .arg(QString::fromLatin1(AAmount))
                .arg(AFixed));
    };
    struct TLine
    {
        const char* Ref;
        const char* Rate;
        const char* UnitCost;
        int Units;
        const char* Total;
        const char* Description;
    };
    struct TCase
    {
        const char* Name;
        int FiveDayStart;
        const char* FiveDayAmount;
        int FiveDayFixed;
        QDateTime Start, End;
        QList<TLine> Lines;
    };
    // In the 13-day cases the range is no weekend, so the day bands apply: CDW 13 x 12.49 = 162.37
    // and RENT 13 x 45 = 585.00. On the five-day item the first seven days count as 5 and the
    // remaining six as 5 again: 10 x 30 = 300.00. With the amount fixed at 150 the days no longer
    // matter and one unit is charged.
    const QList<TCase> cases = {
        // Friday 18:00 to Monday 09:00: 2 days 15 hours, so 3 days where a daily band applies.
        {"weekend",
         1,
         "8",
         0,
         QDateTime(QDate(2024, 6, 7), QTime(18, 0)),
         QDateTime(QDate(2024, 6, 10), QTime(9, 0)),
         {{"ADDRV", "F15", "15.00", 1, "15.00", "(1 x \u00A315.00)"},
          {"CDW", "F20", "20.00", 1, "20.00", "(1 x Weekend @ \u00A320.00)"},
          // Three days of a five-day week are three units.
          {"DELCOL", "8", "8.00", 3, "24.00", "(3 x Days @ \u00A38.00)"},
          {"RENT", "F120", "120.00", 1, "120.00", "(1 x Weekend @ \u00A3120.00)"}}},
        // Monday 09:00 to the Sunday of the next week 09:00: 13 days; 5 + 5 of them on a five-day week.
        {"13 days, band 30",
         7,
         "30",
         0,
         QDateTime(QDate(2024, 6, 3), QTime(9, 0)),
         QDateTime(QDate(2024, 6, 16), QTime(9, 0)),
         {{"ADDRV", "F15", "15.00", 1, "15.00", "(1 x \u00A315.00)"},
          {"CDW", "12.49", "12.49", 13, "162.37", "(13 x Days @ \u00A312.49)"},
          {"DELCOL", "30", "30.00", 10, "300.00", "(10 x Days @ \u00A330.00)"},
          {"RENT", "45", "45.00", 13, "585.00", "(13 x Days @ \u00A345.00)"}}},
        {"13 days, band F150",
         7,
         "150",
         -1,
         QDateTime(QDate(2024, 6, 3), QTime(9, 0)),
         QDateTime(QDate(2024, 6, 16), QTime(9, 0)),
         {{"ADDRV", "F15", "15.00", 1, "15.00", "(1 x \u00A315.00)"},
          {"CDW", "12.49", "12.49", 13, "162.37", "(13 x Days @ \u00A312.49)"},
          {"DELCOL", "F150", "150.00", 1, "150.00", "(1 x \u00A3150.00)"},
          {"RENT", "45", "45.00", 13, "585.00", "(13 x Days @ \u00A345.00)"}}},
    };
    for (const TCase& c : cases) {
        // The price row is replaced before loading, since the objects hold the rows as they were
        // read. Objects and window are therefore built anew for each case.
        band(c.FiveDayStart, c.FiveDayAmount, c.FiveDayFixed);
        auto items = Manager()->NewTariffItem();
        items->LoadTariffItemByTarrifID(Card, true);
        auto prices = Manager()->NewTariffItemPrice();
        prices->LoadTariffItemPriceByTarrifID(Card, true);
        auto periods = Manager()->NewSpecificPeriods();
        periods->LoadAllSpecificPeriods(true);
        auto cardPeriods = Manager()->NewTariffSpecificPeriods();
        cardPeriods->LoadTariffSpecificPeriodsForTariffID(Card, true);
        TQuorvelBusinessObject groups;
        TQuorvelDataProvider* p = groups.GetDataProvider();
        p->OpenWithParams(
            p->SelectDataset(QStringLiteral("TKTNAcrissGroup.LoadAcrissGroupsFromRateCard"), QString(), false), {Card});
        TfrmKTNTariffQuote form(items.get(), prices.get(), periods.get(), nullptr, &groups, cardPeriods.get());
        form.cboAcrissGroup->setCurrentText(QStringLiteral("CDAR"));
        form.edtStartDate->setDate(c.Start.date());
        form.edtStartTime->setTime(c.Start.time());
        form.edtEndDate->setDate(c.End.date());
        form.edtEndTime->setTime(c.End.time());
        form.GenerateQuote();
        ASSERT_EQ(form.grdQuote->rowCount(), c.Lines.size()) << c.Name;
        for (int row = 0; row < c.Lines.size(); ++row) {
            const TLine& line = c.Lines[row];
            auto cell = [&](int col) { return form.grdQuote->item(row, col)->text(); };
            const QString money = QStringLiteral("\u00A3");
            EXPECT_EQ(cell(TfrmKTNTariffQuote::colItemRef), QString::fromLatin1(line.Ref)) << c.Name;
            EXPECT_EQ(cell(TfrmKTNTariffQuote::colRate), QString::fromLatin1(line.Rate)) << c.Name << " " << line.Ref;
            EXPECT_EQ(cell(TfrmKTNTariffQuote::colUnitCost), money + QString::fromLatin1(line.UnitCost))
                << c.Name << " " << line.Ref;
            EXPECT_EQ(cell(TfrmKTNTariffQuote::colNoUnits), QString::number(line.Units)) << c.Name << " " << line.Ref;
            EXPECT_EQ(cell(TfrmKTNTariffQuote::colTotalCost), money + QString::fromLatin1(line.Total))
                << c.Name << " " << line.Ref;
            // The description contains the pound sign, which takes two bytes in UTF-8, so it is
            // decoded as UTF-8; the other expected texts are plain ASCII.
            EXPECT_EQ(cell(TfrmKTNTariffQuote::colDescription), QString::fromUtf8(line.Description))
                << c.Name << " " << line.Ref;
        }
    }
}

// The helper copies a service reply into the two tables passed in, one header row and the quote's
// lines. The same tables then serve a second quote, which must replace their content.
TEST_F(KTNTariffTest, BookingQuoteHelperLoadsTheRepliedTables)
{
    TKTNBookingQuoteServiceHelper* helper = TKTNBookingQuoteServiceHelper::GetInstance();
    EXPECT_EQ(RaisedBy([] { TKTNBookingQuoteServiceHelper second; }),
              QStringLiteral("Singleton violation for TKTNBookingQuoteServiceHelper"));
    TkbmMemTable header, lines;
    ASSERT_TRUE(helper->CreateBookingQuote(QStringLiteral("NTH"), QStringLiteral("A"),
                                           QStringLiteral("ktn-rate-standard"), EncodeDateTime(2024, 6, 3, 9, 0, 0, 0),
                                           EncodeDateTime(2024, 6, 6, 9, 0, 0, 0), 0, true, 0, QString(), &header,
                                           &lines));
    EXPECT_EQ(header.RecordCount(), 1);
    EXPECT_EQ(lines.RecordCount(), 3);
    // 3 June 09:00 to 6 June 09:00 is three days. 173.97 is three days at 40.50 and at 12.49 plus
    // one 15.00: 121.50 + 37.47 + 15.00.
    EXPECT_EQ(header.FieldByName(QStringLiteral("Gross Total"))->AsString(), QStringLiteral("173.97"));

    TKTNBookingQuoteServiceHelper::TRecreateArgs args;
    args.TariffNo = Card;
    args.Group = QStringLiteral("C");
    args.CheckOut = EncodeDateTime(2024, 6, 3, 9, 0, 0, 0);
    args.CheckIn = EncodeDateTime(2024, 6, 4, 9, 0, 0, 0);
    ASSERT_TRUE(helper->RecreateBookingQuote(args, &header, &lines));
    EXPECT_EQ(lines.RecordCount(), 3) << "the table is emptied before the reply's rows";
    TKTNBookingQuoteServiceHelper::FreeInstance();
}

// A conversion that succeeds returns the key of a new, unpublished card through its last argument;
// one that fails raises an error made of a common prefix and the cause.
TEST_F(KTNTariffTest, ConversionAndUploadHelpers)
{
    TKTNTariffServiceHelper converter;
    QString key;
    converter.ConvertTariffsToKTNTariff(QStringLiteral("From STD"), QStringLiteral("region-north"),
                                        EncodeDate(2025, 1, 1), {QStringLiteral("tf-std-c")}, key);
    EXPECT_EQ(
        Count(QStringLiteral(
                  "select count(*) from TARIFF_RATE_CARD where TARIFF_PUBLISHED = 0 and TARIFF_RATE_CARD_PKEY = '%1'")
                  .arg(key)),
        1);
    const QString message = RaisedBy([&] {
        converter.ConvertTariffsToKTNTariff(QStringLiteral("x"), QString(), EncodeDate(2025, 1, 1),
                                            {QStringLiteral("nope")}, key);
    });
    EXPECT_TRUE(message.startsWith(QStringLiteral("An error occured while converting tariffs: ")))
        << qPrintable(message);

    // A server that answers false: its text is the cause, and no rate card key comes back.
    m_app->Server().Services().Replace(
        QStringLiteral("CONVERT_TARIFFS_TO_KTN_TARIFF_SERVICE"), QString(),
        [](TServiceContext&, const QVariantList&) -> QVariant {
            // The reply is a success flag followed by a text.
            return QVariantList{false, QStringLiteral("The region has no broker")};
        },
        TServiceRight::AnyUser());
    // The marker shows whether a refused conversion writes to the key argument: it must stay as
    // the caller set it.
    QString refusedKey = QStringLiteral("unchanged");
    EXPECT_EQ(RaisedBy([&] {
                  converter.ConvertTariffsToKTNTariff(QStringLiteral("y"), QStringLiteral("region-north"),
                                                      EncodeDate(2025, 1, 1), {QStringLiteral("tf-std-c")}, refusedKey);
              }),
              QStringLiteral("An error occured while converting tariffs: The region has no broker"));
    EXPECT_EQ(refusedKey, QStringLiteral("unchanged"));

    TKTNUploadServiceHelper* upload = TKTNUploadServiceHelper::GetInstance();
    EXPECT_TRUE(upload->UploadTariffs(Card));
    EXPECT_FALSE(upload->UploadTariffs(key));
    TKTNUploadServiceHelper::FreeInstance();
}

TEST_F(KTNTariffTest, AutoSchemeWindowShowsAndSavesTheSchemeWithTheCommissionKeptBetween5And30)
{
    // Answers dialogs in place of a user while scope lives. It is declared before scope, which
    // refers to it and so has to be destroyed first.
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope{presenter};
    {
        TfrmKTNAutoSchemeSetup form;
        EXPECT_EQ(form.cboCreditDays->count(), 4);
        EXPECT_EQ(form.cboCreditDays->currentText(), QStringLiteral("30"));
        EXPECT_EQ(form.seGrossMaxCommission->value(), 15);
        EXPECT_EQ(form.cboNetMinTariffRate->findData(QStringLiteral("ktn-rate-net")) > 0, true);
        // 2 lies below and 45 above the permitted range; the field must pull both into 5 to 30.
        for (double typed : {2.0, 45.0}) {
            form.seGrossMaxCommission->setValue(typed);
            EXPECT_GE(form.seGrossMaxCommission->value(), 5);
            EXPECT_LE(form.seGrossMaxCommission->value(), 30);
        }
        form.seGrossMaxCommission->setValue(12.5);
        form.seFleetMaxAgeVan->setValue(9);
        form.cboCreditDays->setCurrentIndex(form.cboCreditDays->findText(QStringLiteral("60")));
        form.cboNetMinTariffRate->setCurrentIndex(form.cboNetMinTariffRate->findData(QStringLiteral("ktn-rate-net")));
        form.Save();
    }
    const QVariantList row =
        Sql(QStringLiteral("select TARIFF_TYPE_GROSS_MAX_COMM, FLEET_MAX_AGE_VAN, CREDIT_TERMS_DAYS, "
                           "TARIFF_TYPE_NET_MIN_RATE_PKEY from KTN_AUTO_SCHEME"))
            .Rows.value(0);
    EXPECT_EQ(row.value(0).toDouble(), 12.5);
    EXPECT_EQ(row.value(1).toInt(), 9);
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("60"));
    EXPECT_EQ(row.value(3).toString(), QStringLiteral("ktn-rate-net"));

    int shown = 0;
    // Counts only forms of the setup class and cancels whatever is shown, so the count is 1 only
    // if the manager opened that window once.
    presenter.OnForm = [&shown](TForm& AForm) {
        shown += dynamic_cast<TfrmKTNAutoSchemeSetup*>(&AForm) ? 1 : 0;
        return mrCancel;
    };
    TKTNAutoSchemeManager::GetInstance()->ShowAutoSchemeSetup();
    EXPECT_EQ(shown, 1);
}

} // namespace
