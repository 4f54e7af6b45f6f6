/*
 * Drives the rate card editor, its two helper dialogs and the UI manager against a seeded
 * database, with no user at the screen. The fixture loads the rates, the regions and one card,
 * opens a form on them and keeps them as members; tests then write to the grids' memory tables,
 * call the form's methods directly and check the result with SQL. Forms and message boxes reach a
 * scripted presenter, so its callbacks have to be set before the step that opens them. Rows a test
 * adds by SQL must be in place before the object that reads them is loaded. Flags are stored as -1
 * for on and 0 for off.
 */
#include "TariffObjectsFixture.h"

#include "AppServer/AppServer.h"

#include "Common/qmSecurityAction.h"
#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Source/tariffs/UfrmKTNTariffPeriodList.h"
#include "Source/tariffs/fKTNGroupedItems.h"
#include "Source/tariffs/fKTNTariff.h"
#include "Source/tariffs/uDescItems.h"
#include "Source/tariffs/uKTNTariff.h"
#include "Source/tariffs/uKTNTariffManager.h"
#include "Source/tariffs/uKTNTariffUIManager.h"
#include "Source/tariffs/uKTNUpload_ServiceHelper.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"
#include "vcl/Currency.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// Spliced into SQL text through %1, with the quotes written in the statement itself, so the key
// must not contain an apostrophe.
const QString Card = QStringLiteral("ktn-card-north-2024");

// The seeded North card, made editable: RENT per group (ECMR 45.99 / 40.5 / 35 from days 1,
// 3 and 7; CDAR 55 / 50 / 45), CDW 12.49 and ADDRV F15 for all groups, weekend prices.
class KTNRateCardEditorTest : public TariffObjectsTest
{
protected:
    void SetUp() override
    {
        // A fatal failure or a skip in the base only returns from the base method, so it is
        // checked before anything here touches the database.
        TariffObjectsTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Without a WHERE clause this reopens every card for editing. A test that needs a
        // published card sets the flag again before it calls OpenEditor.
        Sql(QStringLiteral("UPDATE TARIFF_RATE_CARD SET TARIFF_PUBLISHED = 0"));
        // The default answer to any form shown modally is Cancel, so a dialog opened by the editor
        // returns at once and changes nothing. Tests replace the callback when they want to act
        // inside a dialog.
        presenter.OnForm = [](TForm&) { return TModalResult(mrCancel); };
    }
    void TearDown() override
    {
        // The form works on raw pointers to the card, rates and regions, so it goes first. All of
        // them go before the base tears down what they were loaded from.
        m_form.reset();
        m_tariff.reset();
        m_rates.reset();
        m_regions.reset();
        // The helper is a shared instance that would otherwise outlive this test and carry its
        // state into the next one.
        TKTNUploadServiceHelper::FreeInstance();
        TariffObjectsTest::TearDown();
    }

    // The editor opened on a card, as the UI manager hands it on, short of the modal run.
    TfrmKTNTariff& OpenEditor(const QString& AKey = Card)
    {
        // An earlier form still points at the objects replaced below, so it is destroyed before
        // them. A reference returned by a previous call is dead from here on; tests that open
        // twice use only the newer one.
        m_form.reset();
        m_rates = TKTNTariffManager::GetInstance()->NewTariffRate();
        m_rates->LoadAllKTNTariffRates(true);
        m_regions = std::make_unique<TQuorvelBusinessObject>();
        TQuorvelDataProvider* p = m_regions->GetDataProvider();
        p->OpenWithParams(p->SelectDataset(QStringLiteral("TRegion.All"), QString(), false), {});
        m_tariff = TKTNTariffManager::GetInstance()->NewTariff();
        // An empty key asks for a new card. Loading by a key no card has gives an open dataset
        // without rows, to which Append adds the new record.
        if (AKey.isEmpty()) {
            m_tariff->LoadKTNTariffsByTariffID(QStringLiteral("none"), true);
            m_tariff->Append();
        } else {
            m_tariff->LoadKTNTariffsByTariffID(AKey, true);
        }
        m_form = std::make_unique<TfrmKTNTariff>();
        // Open only borrows the three objects; the fixture keeps owning them. For a new card this
        // call also opens the items and periods dialogs, so the presenter must already have an
        // answer for them.
        m_form->Open(m_tariff.get(), m_rates.get(), m_regions.get());
        return *m_form;
    }

    // Moves the daily (or specific) rows to the row of an item and group.
    static bool Row(TkbmMemTable* ARows, const QString& AItem, const QString& AGroup)
    {
        // A match leaves the cursor on its row, which is what Type, Tick and FieldByName then act
        // on. Without a match the cursor has run to the end, so callers assert the result before
        // they edit.
        for (ARows->First(); !ARows->Eof(); ARows->Next())
            if (ARows->FieldByName(QStringLiteral("TARIFF_ITEM"))->AsString() == AItem
                && ARows->FieldByName(QStringLiteral("KTN_GROUP"))->AsString() == AGroup)
                return true;
        return false;
    }
    // What the user's typing leaves in a cell.
    static QString Type(TkbmMemTable* ARows, const QString& AField, const QString& AText)
    {
        // SetText takes the text as a user would enter it, and the cell is read back after Post.
        // The result is therefore what the editor made of the input, for instance "12" for a typed
        // "12,5x".
        ARows->Edit();
        ARows->FieldByName(AField)->SetText(AText);
        ARows->Post();
        return ARows->FieldByName(AField)->AsString();
    }
    static void Tick(TkbmMemTable* ARows, const QString& AField, bool AOn)
    {
        ARows->Edit();
        // Flag columns hold -1 for on, not 1, and the tests compare with exactly that value.
        ARows->FieldByName(AField)->SetAsInteger(AOn ? -1 : 0);
        ARows->Post();
    }
    static bool Ticked(TkbmMemTable* ARows, const QString& AItem, const QString& AGroup)
    {
        // Moves the cursor as a side effect. A missing row also gives false, so EXPECT_FALSE on
        // this alone does not prove that the row exists.
        return Row(ARows, AItem, AGroup) && ARows->FieldByName(QStringLiteral("QUOTE"))->AsInteger() == -1;
    }
    QStringList Bands(const QString& AGroup)
    {
        // Gives the stored day bands of the RENT item for one group as "start-end:amount", with F
        // before a fixed amount. A row with start 14, end 999, amount 300 and fixed -1 becomes
        // "14-999:F300". Prices of specific periods are left out by the IS NULL condition, and
        // ordering by start day makes the list comparable as a whole.
        QStringList bands;
        const TResultSet rs =
            Sql(QStringLiteral(
                    "SELECT p.START_PERIOD, p.END_PERIOD, p.AMOUNT_PER_UNIT, p.AMOUNT_FIXED FROM TARIFF_ITEM_PRICE p "
                    "JOIN TARIFF_ITEM i "
                    "ON i.TARIFF_ITEM_PKEY = p.TARIFF_ITEM_PKEY WHERE i.TARIFF_RATE_CARD_PKEY = '%1' AND "
                    "i.DESC_ITEM_PKEY = 'RENT' "
                    "AND i.ACRISS_GROUP_PKEY = '%2' AND p.TARIFF_ITEM_SPECIFIC_PKEY IS NULL ORDER BY p.START_PERIOD")
                    .arg(Card, AGroup));
        // Columns 2 and 3 are taken in reverse, because the F mark from AMOUNT_FIXED stands before
        // the amount in the text.
        for (const auto& row : rs.Rows)
            bands << QStringLiteral("%1-%2:%3%4")
                         .arg(row.value(0).toInt())
                         .arg(row.value(1).toInt())
                         .arg(row.value(3).toInt() == -1 ? QStringLiteral("F") : QString())
                         .arg(row.value(2).value<Currency>().ToString()); // a money column
        return bands;
    }
    template <typename T>
    static QString RaisedBy(T&& AAction)
    {
        // Returns the message of the exception the action raises. Only Exception is caught;
        // another type escapes and fails the test. The fixed text for the quiet case matches none
        // of the expected messages, so an action that wrongly succeeds shows up plainly in the
        // comparison.
        try {
            AAction();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("<nothing raised>");
    }
    int Published()
    {
        // Reads the flag from the database, not from the loaded card, so it shows what was really
        // stored: -1 for published, 0 for editable.
        return Count(QStringLiteral("SELECT TARIFF_PUBLISHED FROM TARIFF_RATE_CARD WHERE TARIFF_RATE_CARD_PKEY = '%1'")
                         .arg(Card));
    }

    TScriptedDialogPresenter presenter;
    // Declared after the presenter it refers to. Members are destroyed in reverse order, so the
    // scope ends while the presenter still exists.
    TDialogPresenterScope scope{presenter};
    std::unique_ptr<TKTNTariffRate> m_rates;
    std::unique_ptr<TQuorvelBusinessObject> m_regions;
    std::unique_ptr<TKTNTariff> m_tariff;
    // Last on purpose: should TearDown not have run, reverse destruction still removes the form
    // before the objects it points to.
    std::unique_ptr<TfrmKTNTariff> m_form;
};

TEST_F(KTNRateCardEditorTest, OpeningFillsBothGridsFromTheCard)
{
    // SetUp has cleared the published flag, so the card opens as editable: Save is visible and the
    // cancel action reads Cancel instead of Close.
    TfrmKTNTariff& form = OpenEditor();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Rate Card"));
    EXPECT_EQ(form.edtName->text(), QStringLiteral("North 2024"));
    EXPECT_EQ(form.cboRate->currentText(), QStringLiteral("KTN Standard"));
    EXPECT_EQ(form.cboRegion->currentText(), QStringLiteral("North"));
    EXPECT_EQ(form.lblStatus->text(), QStringLiteral("This tariff has NOT been published."));
    EXPECT_TRUE(form.actSave->isVisible());
    EXPECT_EQ(form.actCancel->text(), QStringLiteral("&Cancel"));

    TkbmMemTable* daily = form.DailyRows();
    EXPECT_EQ(daily->RecordCount(), 4) << "ADDRV and CDW for all groups, RENT for ECMR and CDAR";
    ASSERT_TRUE(Row(daily, QStringLiteral("RENT"), QStringLiteral("ECMR")));
    // The number in a daily field's name is the rental day on which a price starts. ECMR has bands
    // from days 1, 3 and 7, so D1, D3 and D7 are filled and the columns between them stay null.
    EXPECT_EQ(daily->FieldByName(QStringLiteral("D1"))->AsString(), QStringLiteral("45.99"));
    EXPECT_TRUE(daily->FieldByName(QStringLiteral("D2"))->IsNull()) << "only the first column of a band holds a value";
    EXPECT_EQ(daily->FieldByName(QStringLiteral("D3"))->AsString(), QStringLiteral("40.5"));
    EXPECT_EQ(daily->FieldByName(QStringLiteral("D7"))->AsString(), QStringLiteral("35"));
    EXPECT_EQ(daily->FieldByName(QStringLiteral("DEFAULT_ITEM"))->AsInteger(), -1);
    EXPECT_EQ(daily->FieldByName(QStringLiteral("QUORVEL_GROUPS"))->AsString(), QStringLiteral("A"));
    ASSERT_TRUE(Row(daily, QStringLiteral("ADDRV"), TfrmKTNTariff::AllGroups));
    // The F prefix marks a fixed amount for the whole rental; a plain number is a price per day.
    EXPECT_EQ(daily->FieldByName(QStringLiteral("D1"))->AsString(), QStringLiteral("F15"));
    EXPECT_EQ(daily->FieldByName(QStringLiteral("GROUP_INDEX"))->AsInteger(), 1);

    TkbmMemTable* specific = form.SpecificRows();
    // Each specific period has a column of its own whose field name is looked up by the period's
    // key. The check for an empty name comes first, because the lookups below depend on it.
    const QString weekend = form.PeriodField(QStringLiteral("ktn-period-weekend"));
    ASSERT_FALSE(weekend.isEmpty());
    EXPECT_EQ(form.grdSpecific->ColumnForField(weekend)->Caption(), QStringLiteral("Weekend"));
    ASSERT_TRUE(Row(specific, QStringLiteral("RENT"), QStringLiteral("CDAR")));
    EXPECT_EQ(specific->FieldByName(weekend)->AsString(), QStringLiteral("120"));
    ASSERT_TRUE(Row(specific, QStringLiteral("CDW"), TfrmKTNTariff::AllGroups));
    EXPECT_EQ(specific->FieldByName(weekend)->AsString(), QStringLiteral("20"));

    // A look at the window: QUORVEL_RATE_CARD_SCREENSHOT=<png>.
    if (const QString path = qEnvironmentVariable("QUORVEL_RATE_CARD_SCREENSHOT"); !path.isEmpty()) {
        // The quoted row gives the footer totals something to show in the picture. The tick stays
        // in the memory table, as nothing is saved here.
        ASSERT_TRUE(Row(daily, QStringLiteral("RENT"), QStringLiteral("CDAR")));
        Tick(daily, QStringLiteral("QUOTE"), true);
        form.ExpandGroups(form.grdDaily);
        form.ExpandGroups(form.grdSpecific);
        EXPECT_TRUE(form.grab().save(path));
    }
}

TEST_F(KTNRateCardEditorTest, TypedPricesAreCutToTheirValidPart)
{
    TfrmKTNTariff& form = OpenEditor();
    TkbmMemTable* daily = form.DailyRows();
    ASSERT_TRUE(Row(daily, QStringLiteral("CDW"), TfrmKTNTariff::AllGroups));
    const QString weekend = form.PeriodField(QStringLiteral("ktn-period-weekend"));
    const struct
    {
        // Daily cells accept a leading f and store it as F, while period cells drop it, so "f30"
        // becomes "F30" or "30". Reading stops at the first character that does not fit: "12,5x"
        // leaves "12". Decimals beyond the fourth are cut, not rounded: "12.34567" gives
        // "12.3456", where rounding would give "12.3457".
        bool Daily;
        const char* Typed;
        const char* Left;
    } cases[] = {{true, "12,5x", "12"},         {true, "f30", "F30"}, {true, "abc", ""},
                 {true, "12.34567", "12.3456"}, {false, "f30", "30"}, {false, "7.5", "7.5"}};
    for (const auto& c : cases) {
        // The daily cases all write to the same D4 cell, so "abc" following "f30" also shows that
        // unusable text empties the cell and does not leave the former value standing.
        TkbmMemTable* rows = c.Daily ? daily : form.SpecificRows();
        ASSERT_TRUE(Row(rows, QStringLiteral("CDW"), TfrmKTNTariff::AllGroups));
        EXPECT_EQ(Type(rows, c.Daily ? QStringLiteral("D4") : weekend, QString::fromLatin1(c.Typed)),
                  QString::fromLatin1(c.Left))
            << c.Typed << (c.Daily ? " daily" : " specific");
    }
}

TEST_F(KTNRateCardEditorTest, TheAdjustmentRowAndTheRentalDefaultAreReadOnly)
{
    // Added before the editor opens, because the form builds its rows from the group items it
    // loads. With GROUPED at 0 the adjustment appears as one row for all groups.
    Sql(QStringLiteral("INSERT INTO TARIFF_RATE_CARD_GROUP_ITEM (TARIFF_RATE_CARD_PKEY, DESC_ITEM_ID, GROUPED) VALUES "
                       "('%1', 'KTN_ADJ', 0)")
            .arg(Card));
    TfrmKTNTariff& form = OpenEditor();
    TDataGrid* grid = form.grdDaily;
    auto record = [&](const QString& AItem, const QString& AGroup) {
        EXPECT_TRUE(Row(form.DailyRows(), AItem, AGroup));
        // RecNo counts from 1 and grid rows from 0. The number belongs to the row that Row has
        // just made current, so it has to be taken straight after the lookup.
        return form.DailyRows()->RecNo() - 1;
    };
    const struct
    {
        // The adjustment is locked in each column tried. RENT is locked only in its default flag,
        // while its prices and five-day flag stay open. The CDW case shows that the default flag
        // can be changed on an ordinary item.
        const char* Item;
        const char* Group;
        const char* Field;
        bool Editable;
    } cases[] = {{"KTN_ADJ", "ALL GROUPS", "D1", false},
                 {"KTN_ADJ", "ALL GROUPS", "QUOTE", false},
                 {"KTN_ADJ", "ALL GROUPS", "DEFAULT_ITEM", false},
                 {"RENT", "ECMR", "DEFAULT_ITEM", false},
                 {"RENT", "ECMR", "D1", true},
                 {"RENT", "ECMR", "FIVE_DAY", true},
                 {"CDW", "ALL GROUPS", "DEFAULT_ITEM", true}};
    for (const auto& c : cases) {
        const int r = record(QString::fromLatin1(c.Item), QString::fromLatin1(c.Group));
        EXPECT_EQ(form.CanEditCell(grid, r, grid->ColumnForField(QString::fromLatin1(c.Field))), c.Editable)
            << c.Item << ' ' << c.Field;
    }
    // A typed adjustment keeps its percentage form.
    const QString weekend = form.PeriodField(QStringLiteral("ktn-period-weekend"));
    // The lock on the adjustment row holds in the period grid as well, which has its own table and
    // cursor.
    ASSERT_TRUE(Row(form.SpecificRows(), QStringLiteral("KTN_ADJ"), TfrmKTNTariff::AllGroups));
    EXPECT_FALSE(form.CanEditCell(form.grdSpecific, form.SpecificRows()->RecNo() - 1,
                                  form.grdSpecific->ColumnForField(weekend)));
}

TEST_F(KTNRateCardEditorTest, QuotingAGroupClearsAnotherGroupAndTheFooterSumsTheBands)
{
    TfrmKTNTariff& form = OpenEditor();
    TkbmMemTable* daily = form.DailyRows();
    // ECMR belongs to group A and CDAR to group B, and a quote covers one group at a time. The
    // ADDRV row counts for all groups, so its tick has to survive the change from A to B.
    ASSERT_TRUE(Row(daily, QStringLiteral("RENT"), QStringLiteral("ECMR")));
    Tick(daily, QStringLiteral("QUOTE"), true);
    ASSERT_TRUE(Row(daily, QStringLiteral("ADDRV"), TfrmKTNTariff::AllGroups));
    Tick(daily, QStringLiteral("QUOTE"), true);
    ASSERT_TRUE(Row(daily, QStringLiteral("RENT"), QStringLiteral("CDAR")));
    Tick(daily, QStringLiteral("QUOTE"), true);
    EXPECT_FALSE(Ticked(daily, QStringLiteral("RENT"), QStringLiteral("ECMR"))) << "group A cleared by group B";
    EXPECT_TRUE(Ticked(daily, QStringLiteral("ADDRV"), TfrmKTNTariff::AllGroups));
    EXPECT_TRUE(Ticked(daily, QStringLiteral("RENT"), QStringLiteral("CDAR")));
    // CDAR: 55 from day 1, 50 from day 3, 45 from day 7; ADDRV a fixed 15 every time.
    EXPECT_EQ(form.Total(2), Currency(2 * 55 + 15));
    EXPECT_EQ(form.Total(10), Currency(10 * 45 + 15));

    // Only the CDW row quoted, with values in columns 1 and 7 only.
    for (const auto& [item, group] : {std::pair{QStringLiteral("ADDRV"), TfrmKTNTariff::AllGroups},
                                      std::pair{QStringLiteral("RENT"), QStringLiteral("CDAR")}}) {
        // The ECMR tick was already cleared by quoting CDAR, so unticking these two rows leaves
        // nothing quoted.
        ASSERT_TRUE(Row(daily, item, group));
        Tick(daily, QStringLiteral("QUOTE"), false);
    }
    ASSERT_TRUE(Row(daily, QStringLiteral("CDW"), TfrmKTNTariff::AllGroups));
    // 10 per day from day 1 and a fixed 70 from day 7 put a per-day band next to a fixed one, so
    // the cases below can test both sides of the change at day 7.
    Type(daily, QStringLiteral("D1"), QStringLiteral("10"));
    Type(daily, QStringLiteral("D7"), QStringLiteral("F70"));
    Tick(daily, QStringLiteral("QUOTE"), true);
    const struct
    {
        // Six days cost 6 * 10 = 60, but with the five-day flag only five are charged: 5 * 10 =
        // 50. From day 7 the fixed 70 applies whatever the length, and the flag does not alter it,
        // as the two ten-day cases show.
        bool FiveDay;
        int Days;
        int Total;
    } cases[] = {{false, 5, 50},  {false, 6, 60}, {false, 7, 70}, {false, 10, 70},
                 {false, 29, 70}, {true, 6, 50},  {true, 10, 70}};
    for (const auto& c : cases) {
        // The row is looked up anew in each round, so the flag lands on CDW wherever the cursor
        // was left before.
        ASSERT_TRUE(Row(daily, QStringLiteral("CDW"), TfrmKTNTariff::AllGroups));
        Tick(daily, QStringLiteral("FIVE_DAY"), c.FiveDay);
        EXPECT_EQ(form.Total(c.Days), Currency(c.Total)) << c.Days << (c.FiveDay ? " five-day" : "");
    }
    // The last case left the five-day flag on, so the footer is read in that state. Its D10 column
    // must show the same 70 that Total(10) returns.
    EXPECT_EQ(form.grdDaily->FooterText(form.grdDaily->ColumnForField(QStringLiteral("D10"))), QStringLiteral("70"));
}

TEST_F(KTNRateCardEditorTest, SavingWritesTheBandsToNineHundredNinetyNineAndSavingTwiceRenewsTheKeys)
{
    TfrmKTNTariff& form = OpenEditor();
    TkbmMemTable* daily = form.DailyRows();
    ASSERT_TRUE(Row(daily, QStringLiteral("RENT"), QStringLiteral("ECMR")));
    // A price in column 14 splits the old open band from day 7. That band now ends the day before,
    // giving 7-13, and the new one runs on to 999, the end stored for the last band.
    Type(daily, QStringLiteral("D14"), QStringLiteral("f300"));
    ASSERT_TRUE(Row(form.SpecificRows(), QStringLiteral("RENT"), QStringLiteral("ECMR")));
    // Typed without an F, yet the query below expects AMOUNT_FIXED = -1: a price for a specific
    // period is stored as fixed.
    Type(form.SpecificRows(), form.PeriodField(QStringLiteral("ktn-period-weekend")), QStringLiteral("88"));
    form.Save();
    const QStringList expected{QStringLiteral("1-2:45.99"), QStringLiteral("3-6:40.5"), QStringLiteral("7-13:35"),
                               QStringLiteral("14-999:F300")};
    EXPECT_EQ(Bands(QStringLiteral("ECMR")), expected);
    EXPECT_EQ(
        Count(QStringLiteral(
            "SELECT COUNT(*) FROM TARIFF_ITEM_PRICE p JOIN TARIFF_ITEM i ON i.TARIFF_ITEM_PKEY = p.TARIFF_ITEM_PKEY "
            "WHERE i.ACRISS_GROUP_PKEY = 'ECMR' AND p.TARIFF_ITEM_SPECIFIC_PKEY = 'ktn-period-weekend' "
            "AND p.AMOUNT_PER_UNIT = 88 AND p.AMOUNT_FIXED = -1")),
        1);
    EXPECT_FALSE(form.HasChanges());
    const int prices = Count(QStringLiteral("SELECT COUNT(*) FROM TARIFF_ITEM_PRICE"));
    // The seeded price keys begin with "ktn-", so a count of zero means that none of the old price
    // rows survived the save.
    const int oldKeys =
        Count(QStringLiteral("SELECT COUNT(*) FROM TARIFF_ITEM_PRICE WHERE TARIFF_ITEM_PRICE_PKEY LIKE 'ktn-%'"));
    EXPECT_EQ(oldKeys, 0) << "items and prices are rebuilt with new keys";
    // The second save runs on the same form, whose rows must still match the keys just written.
    // Equal bands and an equal row count show that the rebuild replaces the rows and does not add
    // a second set.
    form.Save();
    EXPECT_EQ(Bands(QStringLiteral("ECMR")), expected);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARIFF_ITEM_PRICE")), prices);
    // One item row for each line of the daily grid: ADDRV, CDW, and RENT for each of the two
    // groups.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARIFF_ITEM WHERE TARIFF_RATE_CARD_PKEY = '%1'").arg(Card)),
              4);
}

TEST_F(KTNRateCardEditorTest, SaveNeedsANameARateAndARegion)
{
    TfrmKTNTariff& form = OpenEditor();
    form.edtName->setText(QString());
    EXPECT_EQ(RaisedBy([&] { form.Save(); }), QStringLiteral("Name required"));
    form.edtName->setText(QStringLiteral("North"));
    // The card has to be in edit state before its setters are used. The refused Save leaves it
    // there, so the rate can be cleared below without another Edit.
    m_tariff->Edit();
    m_tariff->SetRegionID(QString());
    EXPECT_EQ(RaisedBy([&] { form.Save(); }), QStringLiteral("Region required"));
    // The region is still empty at this point, yet the message names the rate: the rate is checked
    // before the region.
    m_tariff->SetTariffRatePkey(QString());
    EXPECT_EQ(RaisedBy([&] { form.Save(); }), QStringLiteral("Rate required"));
    // The stored card still has its region. Had one of the refused saves written the emptied
    // field, the count would be 0.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARIFF_RATE_CARD WHERE REGION_ID = 'region-north'")), 1)
        << "nothing stored";
}

TEST_F(KTNRateCardEditorTest, ANewCardOpensBothDialogsAndNamesItselfUntilTheUserDoes)
{
    TfrmKTNTariff& form = OpenEditor(QString());
    // Both dialogs were opened inside Open and answered with the default Cancel, so the items
    // checked below are those a new card starts with, not a user's choice.
    EXPECT_TRUE(presenter.Forms.contains(QStringLiteral("frmKTNGroupedItems")));
    EXPECT_TRUE(presenter.Forms.contains(QStringLiteral("frmKTNTariffSpecificPeriods")));
    QStringList items;
    // The accessors read the record the dataset stands on, so the loop moves the dataset and asks
    // the wrapper for the values.
    TDataSet* groupItems = form.GroupItems()->GetDataset();
    for (groupItems->First(); !groupItems->Eof(); groupItems->Next())
        items << form.GroupItems()->GetDescItemID()
                     + (form.GroupItems()->GetGrouped() ? QStringLiteral("/group") : QString());
    // Sorted so that the comparison does not depend on the order in which the dataset returns the
    // items.
    items.sort();
    EXPECT_EQ(items, (QStringList{QStringLiteral("ADDRV"), QStringLiteral("CDW/group"), QStringLiteral("RENT/group")}));

    // The name is made of the rate, followed by " / " and the region once one is chosen: "KTN
    // Standard", then "KTN Standard / South".
    form.cboRate->SetKeyValue(QStringLiteral("ktn-rate-standard"));
    form.AutoName();
    EXPECT_EQ(form.edtName->text(), QStringLiteral("KTN Standard"));
    form.cboRegion->SetKeyValue(QStringLiteral("region-south"));
    form.AutoName();
    EXPECT_EQ(form.edtName->text(), QStringLiteral("KTN Standard / South"));
    // NameEntered and NameLeft enclose the typing, as focus entering and leaving the name box
    // would. A text changed between them counts as the user's own, and AutoName leaves it alone
    // even after the region changes again.
    form.NameEntered();
    form.edtName->setText(QStringLiteral("Coast special"));
    form.NameLeft();
    form.cboRegion->SetKeyValue(QStringLiteral("region-north"));
    form.AutoName();
    EXPECT_EQ(form.edtName->text(), QStringLiteral("Coast special"));
}

TEST_F(KTNRateCardEditorTest, AnExistingCardNeverRenamesItself)
{
    TfrmKTNTariff& form = OpenEditor();
    // The region really changes here; the name must stay because the card was loaded and not newly
    // made.
    form.cboRegion->SetKeyValue(QStringLiteral("region-south"));
    form.AutoName();
    EXPECT_EQ(form.edtName->text(), QStringLiteral("North 2024"));
}

TEST_F(KTNRateCardEditorTest, ABlankDefaultAnsweredNoPublishesNothing)
{
    TfrmKTNTariff& form = OpenEditor();
    for (const char* group : {"ECMR", "CDAR"}) {
        ASSERT_TRUE(Row(form.DailyRows(), QStringLiteral("RENT"), QString::fromLatin1(group)));
        // Only the price from day 1 is emptied. ECMR keeps 40.5 from day 3 and 35 from day 7 but
        // is still reported, so a default item needs a value in the first column to count as
        // priced.
        Type(form.DailyRows(), QStringLiteral("D1"), QString());
    }
    presenter.OnMessage = [](const TMessageRequest&) { return TModalResult(mrNo); };
    // Answering No does not end quietly: Publish raises, and the caller learns the reason from the
    // message.
    EXPECT_EQ(RaisedBy([&] { form.Publish(); }),
              QStringLiteral("Not publishing to KTN because of blank values for default items"));
    ASSERT_FALSE(presenter.Messages.isEmpty());
    // The groups are listed as CDAR,ECMR although ECMR was emptied first, so the order of editing
    // does not decide the order in the message.
    EXPECT_EQ(presenter.Messages.first().Text,
              QStringLiteral("These groups CDAR,ECMR - do not have values \nDo you still wish to publish?"));
    EXPECT_EQ(Published(), 0);
    // The stored flag and the loaded card are checked separately, since either could have been set
    // before the question was answered.
    EXPECT_FALSE(m_tariff->GetTariffPublished());
}

TEST_F(KTNRateCardEditorTest, PublishingChecksTheStartDateAndTheDefaultItemsMapping)
{
    // Already published and equal to the seeded card in rate, region and start date, which is the
    // clash the first check looks for.
    Sql(QStringLiteral(
        "INSERT INTO TARIFF_RATE_CARD (TARIFF_RATE_CARD_PKEY, NAME, TARIFF_RATE_PKEY, REGION_ID, START_DATE, "
        "GROSS_TARIFF, TARIFF_PUBLISHED) VALUES ('other', 'Other', 'ktn-rate-standard', 'region-north', 45292, -1, "
        "-1)"));
    TfrmKTNTariff& form = OpenEditor();
    EXPECT_EQ(
        RaisedBy([&] { form.Publish(); }),
        QStringLiteral("Unable to publish tariff to KTN. A tariff with the same rate and region already exists for the "
                       "chosen start date."));
    // The clashing card has to go first, or Publish would stop at the date check again and never
    // reach the mapping check.
    Sql(QStringLiteral("DELETE FROM TARIFF_RATE_CARD WHERE TARIFF_RATE_CARD_PKEY = 'other'"));
    Sql(QStringLiteral("DELETE FROM KTN_ITEM_MAPPING WHERE DESCITEM_PKEY = 'RENT'"));
    // Opens a new form on freshly loaded data. The form from the first half is destroyed by this
    // call and must not be used again.
    TfrmKTNTariff& again = OpenEditor();
    EXPECT_EQ(
        RaisedBy([&] { again.Publish(); }),
        QStringLiteral("Unable to publish tariff to KTN. One or more default items have not been assigned KTN items."));
    EXPECT_EQ(Published(), 0);
}

TEST_F(KTNRateCardEditorTest, PublishingStoresUploadsAndClosesAndAFailedUploadLeavesTheCardEditable)
{
    // Yes to every message lets Publish pass its questions and get as far as the upload.
    presenter.OnMessage = [](const TMessageRequest&) { return TModalResult(mrYes); };
    {
        // The upload queue is gone: the network cannot be given the card.
        Sql(QStringLiteral("ALTER TABLE KTN_UPLOAD_QUEUE RENAME TO KTN_UPLOAD_QUEUE_OFF"));
        TfrmKTNTariff& form = OpenEditor();
        const QString message = RaisedBy([&] { form.Publish(); });
        // Only the beginning is compared, because the rest is the reason reported by the failing
        // upload. The size check after it makes sure that such a reason is there.
        EXPECT_TRUE(message.startsWith(QStringLiteral("Unable to publish tariff to KTN. "))) << qPrintable(message);
        EXPECT_GT(message.size(), QStringLiteral("Unable to publish tariff to KTN. ").size()) << "the reason follows";
        EXPECT_EQ(Published(), 0) << "the card the network never got stays editable";
        // The published flag lives in the database, in the loaded card and in the form. All three
        // must read unpublished after the failure, or the window would lock a card that can still
        // be edited.
        EXPECT_FALSE(m_tariff->GetTariffPublished());
        EXPECT_FALSE(form.Published());
        EXPECT_FALSE(form.HasChanges());
        EXPECT_EQ(form.ModalResult(), mrNone) << "the window stays open";
    }
    // Puts the queue back under its own name, so the same card can be published in the second
    // half, which also shows that the failed attempt does not block a later one.
    Sql(QStringLiteral("ALTER TABLE KTN_UPLOAD_QUEUE_OFF RENAME TO KTN_UPLOAD_QUEUE"));
    presenter.Messages.clear();
    TfrmKTNTariff& form = OpenEditor();
    form.Publish();
    EXPECT_EQ(presenter.Messages.last().Text,
              QStringLiteral("Once a tariff is published it will no longer be editable, would you like to continue?"));
    EXPECT_EQ(Published(), -1);
    EXPECT_EQ(form.ModalResult(), mrOk);
}

// A network that takes the call but answers false has not got the card either.
TEST_F(KTNRateCardEditorTest, APublishTheNetworkAnswersFalseLeavesTheCardEditable)
{
    presenter.OnMessage = [](const TMessageRequest&) { return TModalResult(mrYes); };
    QStringList uploaded;
    // Replaces the upload service with one that notes its first argument, the card's key, and
    // answers false without raising. Publish must therefore look at the answer and cannot rely on
    // an exception to learn of a refusal.
    m_app->Server().Services().Replace(
        QStringLiteral("KTN_UPLOAD_TARIFFS"), QString(),
        [&uploaded](TServiceContext&, const QVariantList& AArgs) -> QVariant {
            uploaded.append(AArgs.value(0).toString());
            return false;
        },
        TServiceRight::AnyUser());
    TfrmKTNTariff& form = OpenEditor();
    EXPECT_EQ(RaisedBy([&] { form.Publish(); }),
              QStringLiteral("Unable to publish tariff to KTN. The network did not accept the upload."));
    // Exactly one entry: the service was called for this card, and the refusal was not followed by
    // another try.
    EXPECT_EQ(uploaded, QStringList{Card});
    EXPECT_EQ(Published(), 0);
    EXPECT_FALSE(m_tariff->GetTariffPublished());
    EXPECT_FALSE(form.Published());
    EXPECT_FALSE(form.HasChanges());
    EXPECT_EQ(form.ModalResult(), mrNone) << "the window stays open";
}

TEST_F(KTNRateCardEditorTest, APublishedCardIsReadOnlyButCanBeQuoted)
{
    // Undoes the reset made in SetUp, and does so before the card is loaded, because the form
    // takes its read-only state from the loaded flag.
    Sql(QStringLiteral("UPDATE TARIFF_RATE_CARD SET TARIFF_PUBLISHED = -1"));
    TfrmKTNTariff& form = OpenEditor();
    // The cast gives the braced list a single element type, QAction*, which the loop needs in
    // order to deduce the list.
    for (QAction* hidden :
         {static_cast<QAction*>(form.actPublishTariff), form.actSave, form.actGroupedItems, form.actSpecificPeriods})
        EXPECT_FALSE(hidden->isVisible()) << qPrintable(hidden->objectName());
    EXPECT_EQ(form.actCancel->text(), QStringLiteral("&Close"));
    EXPECT_EQ(form.lblStatus->text(), QStringLiteral("This tariff has been published."));
    EXPECT_FALSE(form.pnlHeader->isEnabled());
    for (int i = 0; i < form.grdDaily->ColumnCount(); ++i) {
        TGridColumn* c = form.grdDaily->Column(i);
        // QUOTE is the one column left writable, because quoting reads the prices without changing
        // the card.
        EXPECT_EQ(c->ReadOnly(), c->FieldName() != QLatin1String("QUOTE")) << qPrintable(c->FieldName());
    }
    ASSERT_TRUE(Row(form.DailyRows(), QStringLiteral("RENT"), QStringLiteral("ECMR")));
    Tick(form.DailyRows(), QStringLiteral("QUOTE"), true);
    // Raw gives the amount in ten-thousandths: one day at 45.99 is 459900. Comparing the integer
    // avoids any rounding in the test.
    EXPECT_EQ(form.Total(1).Raw(), 459900);
    form.ShowQuote();
    EXPECT_TRUE(presenter.Forms.contains(QStringLiteral("frmKTNTariffQuote")));
    // The QUOTE tick was posted to the same table as the prices, but it must not count as a change
    // to the card, or closing would ask about saving.
    EXPECT_FALSE(form.HasChanges());
}

TEST_F(KTNRateCardEditorTest, CancellingAsksAboutUnsavedPricesAndNoDiscardsThem)
{
    TfrmKTNTariff& form = OpenEditor();
    ASSERT_TRUE(Row(form.DailyRows(), QStringLiteral("CDW"), TfrmKTNTariff::AllGroups));
    Type(form.DailyRows(), QStringLiteral("D1"), QStringLiteral("77"));
    // The No is set only after the edit, just before the cancel action asks its question.
    presenter.OnMessage = [](const TMessageRequest&) { return TModalResult(mrNo); };
    form.actCancel->trigger();
    // An assertion rather than an expectation, since the next line reads the first message. The
    // count also shows that the user is asked just once.
    ASSERT_EQ(presenter.Messages.size(), 1);
    EXPECT_EQ(presenter.Messages.first().Text, QStringLiteral("Do you wish save changes?"));
    // No means "close without saving", so the window ends with mrCancel, and the price of 77 must
    // not be found in the database.
    EXPECT_EQ(form.ModalResult(), mrCancel);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARIFF_ITEM_PRICE WHERE AMOUNT_PER_UNIT = 77")), 0);
}

TEST_F(KTNRateCardEditorTest, TheItemsDialogMovesWhatTheRulesAllowAndReplacesTheGroupItems)
{
    std::unique_ptr<TKTNTariffGroupItems> groupItems = TKTNTariffManager::GetInstance()->NewTariffGroupItems();
    // Both arguments are unusable here, a list not yet loaded and a null pointer. The message
    // names the group items, so they are checked first and the null is not reached.
    EXPECT_EQ(RaisedBy([&] { TfrmKTNGroupedItems::ShowGroupedItems(Card, groupItems.get(), nullptr); }),
              QStringLiteral("KTNTariffGroupItems not initialised"));
    groupItems->LoadKTNTariffGroupItemsForTariffID(Card, true);
    TDescItem descItems;
    EXPECT_EQ(RaisedBy([&] { TfrmKTNGroupedItems::ShowGroupedItems(Card, groupItems.get(), &descItems); }),
              QStringLiteral("DescItem not initialised"));
    descItems.LoadAllDescItems(true);
    Sql(QStringLiteral("INSERT INTO TARIFF_RATE_CARD_GROUP_ITEM (TARIFF_RATE_CARD_PKEY, DESC_ITEM_ID, GROUPED) VALUES "
                       "('%1', 'KTN_ADJ', 0)")
            .arg(Card));
    // The group items were loaded before the adjustment was inserted, so they are loaded again to
    // bring it in.
    groupItems->LoadKTNTariffGroupItemsForTariffID(Card, true);

    // Built directly and never run modally, so the test can press the buttons by calling their
    // methods.
    TfrmKTNGroupedItems dialog(Card, groupItems.get(), &descItems);
    auto focus = [](QListWidget* AList, const QString& ADescription) {
        const QList<QListWidgetItem*> found = AList->findItems(ADescription, Qt::MatchExactly);
        // With no match, value(0) is a null pointer and the list ends up without a current item.
        // The result tells the caller, which stops before making a move on nothing.
        AList->setCurrentItem(found.value(0));
        return !found.isEmpty();
    };
    auto texts = [](QListWidget* AList) {
        QStringList t;
        for (int i = 0; i < AList->count(); ++i)
            t << AList->item(i)->data(Qt::UserRole).toString();
        t.sort();
        return t;
    };
    EXPECT_EQ(texts(dialog.lstRateItems),
              (QStringList{QStringLiteral("ADDRV"), QStringLiteral("CDW"), QStringLiteral("KTN_ADJ")}));
    EXPECT_EQ(texts(dialog.lstChargedByGroup), QStringList{QStringLiteral("RENT")});
    const struct
    {
        // The cases run in order on one dialog, each starting from the lists the previous one
        // left. The first three must change nothing: the adjustment can be neither removed nor
        // charged by group, and the rental cannot leave the group list. The other three are
        // permitted moves. Ends names the list that must hold the item afterwards.
        QListWidget* From;
        const char* Description;
        void (TfrmKTNGroupedItems::*Move)();
        QListWidget* Ends;
    } cases[] = {
        {dialog.lstRateItems, "Broker network adjustment", &TfrmKTNGroupedItems::RemoveRateItem, dialog.lstRateItems},
        {dialog.lstRateItems, "Broker network adjustment", &TfrmKTNGroupedItems::AddGroupItem, dialog.lstRateItems},
        {dialog.lstChargedByGroup, "Vehicle rental", &TfrmKTNGroupedItems::RemoveGroupItem, dialog.lstChargedByGroup},
        {dialog.lstRateItems, "Collision damage waiver", &TfrmKTNGroupedItems::AddGroupItem, dialog.lstChargedByGroup},
        {dialog.lstQuorvelItems, "Administration charge", &TfrmKTNGroupedItems::AddRateItem, dialog.lstRateItems},
        {dialog.lstRateItems, "Additional driver", &TfrmKTNGroupedItems::RemoveRateItem, dialog.lstQuorvelItems}};
    for (const auto& c : cases) {
        ASSERT_TRUE(focus(c.From, QString::fromLatin1(c.Description))) << c.Description;
        (dialog.*c.Move)();
        EXPECT_FALSE(c.Ends->findItems(QString::fromLatin1(c.Description), Qt::MatchExactly).isEmpty())
            << c.Description;
    }
    dialog.SaveItems();
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    // The dialog puts its result into the group items dataset. The queries below read the
    // database, so the dataset is resolved first.
    QuorvelDataLayer()->ResolveDatasets({groupItems->GetDataset()});
    // RENT stayed in the group list and CDW was moved there, which makes two grouped rows.
    EXPECT_EQ(
        Count(
            QStringLiteral(
                "SELECT COUNT(*) FROM TARIFF_RATE_CARD_GROUP_ITEM WHERE TARIFF_RATE_CARD_PKEY = '%1' AND GROUPED = -1 "
                "AND DESC_ITEM_ID IN ('RENT', 'CDW')")
                .arg(Card)),
        2);
    EXPECT_EQ(
        Count(QStringLiteral(
                  "SELECT COUNT(*) FROM TARIFF_RATE_CARD_GROUP_ITEM WHERE TARIFF_RATE_CARD_PKEY = '%1' AND GROUPED = 0 "
                  "AND DESC_ITEM_ID IN ('ADMIN', 'KTN_ADJ')")
                  .arg(Card)),
        2);
    // Not limited to this card, so it requires that no card at all still lists the removed item.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARIFF_RATE_CARD_GROUP_ITEM WHERE DESC_ITEM_ID = 'ADDRV'")),
              0);
}

TEST_F(KTNRateCardEditorTest, ThePeriodsDialogReplacesTheCardsAssignments)
{
    std::unique_ptr<TKTNTariffSpecificPeriods> assigned = TKTNTariffManager::GetInstance()->NewTariffSpecificPeriods();
    std::unique_ptr<TKTNSpecificPeriods> all = TKTNTariffManager::GetInstance()->NewSpecificPeriods();
    all->LoadAllSpecificPeriods(true);
    // The periods are loaded but the card's assignments are not, so the refusal can only concern
    // the second argument.
    EXPECT_EQ(RaisedBy([&] { TfrmKTNTariffSpecificPeriods::ShowSpecificPeriods(Card, assigned.get(), all.get()); }),
              QStringLiteral("KTNTariffSpecificPeriods not initialised"));
    assigned->LoadTariffSpecificPeriodsForTariffID(Card, true);
    TfrmKTNTariffSpecificPeriods dialog(Card, assigned.get(), all.get());
    // The seed has two periods: one assigned to the card, Weekend, and one still available, which
    // the query below identifies as the evening period.
    ASSERT_EQ(dialog.lstAvailable->count(), 1);
    ASSERT_EQ(dialog.lstRateCardPeriods->count(), 1);
    EXPECT_EQ(dialog.lstRateCardPeriods->item(0)->text(), QStringLiteral("Weekend"));
    dialog.lstAvailable->setCurrentRow(0);
    dialog.AddPeriod();
    // After AddPeriod the list holds two entries, so Weekend is picked by its text and not by
    // position.
    dialog.lstRateCardPeriods->setCurrentItem(
        dialog.lstRateCardPeriods->findItems(QStringLiteral("Weekend"), Qt::MatchExactly).value(0));
    dialog.RemovePeriod();
    dialog.SavePeriods();
    QuorvelDataLayer()->ResolveDatasets({assigned->GetDataset()});
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM TARIFF_RATE_CARD_SPECIFIC WHERE TARIFF_RATE_CARD_PKEY = '%1' AND "
                             "TARIFF_ITEM_SPECIFIC_PKEY = 'ktn-period-evening'")
                  .arg(Card)),
        1);
    // Together with the query above this proves replacement: the evening period is stored, and as
    // it is the only row, Weekend is gone.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARIFF_RATE_CARD_SPECIFIC WHERE TARIFF_RATE_CARD_PKEY = '%1'")
                        .arg(Card)),
              1);
}

TEST_F(KTNRateCardEditorTest, TheUIManagerRefusesAnUnknownCardAndShowsAKnownOne)
{
    TKTNTariffUIManager* ui = TKTNTariffUIManager::GetInstance();
    EXPECT_EQ(RaisedBy([&] { ui->OpenTariff(QStringLiteral("nope"), nullptr, nullptr); }),
              QStringLiteral("Unable to find tariff \"nope\""));
    QString shown;
    // The editor exists only while it is shown, so its name is copied out inside the callback. The
    // cast lets any other form pass with the same Cancel.
    presenter.OnForm = [&](TForm& AForm) {
        if (auto* editor = dynamic_cast<TfrmKTNTariff*>(&AForm))
            shown = editor->edtName->text();
        return TModalResult(mrCancel);
    };
    // The manager hands back the modal result of the form, here the Cancel given by the callback.
    EXPECT_EQ(ui->OpenTariff(Card, nullptr, nullptr), mrCancel);
    EXPECT_EQ(shown, QStringLiteral("North 2024"));
}

// Saving and publishing on each backend: the card's item rows are deleted and written anew
// in one transaction, group items under the same keys.
class KTNRateCardEditorBackendTest : public KTNRateCardEditorTest, public testing::WithParamInterface<TSqlBackend>
{
protected:
    // Selects the database from the test parameter, so the inherited fixture and its helpers run
    // unchanged on either backend.
    TSqlBackend Backend() const override { return GetParam(); }
};

TEST_P(KTNRateCardEditorBackendTest, PublishingStoresTheRebuiltCard)
{
    TfrmKTNTariff& form = OpenEditor();
    // Set after OpenEditor and before ShowGroupedItems. It plays the user in the items dialog: it
    // selects the additional driver, moves it to the items charged by group and saves. The mrOk it
    // returns makes the editor take over the new list.
    presenter.OnForm = [](TForm& AForm) {
        if (auto* items = dynamic_cast<TfrmKTNGroupedItems*>(&AForm)) {
            items->lstRateItems->setCurrentItem(
                items->lstRateItems->findItems(QStringLiteral("Additional driver"), Qt::MatchExactly).value(0));
            items->AddGroupItem();
            items->SaveItems();
        }
        return TModalResult(mrOk);
    };
    form.ShowGroupedItems();
    // The move has turned the single ADDRV row for all groups into one row per group, so it is now
    // found under ECMR.
    ASSERT_TRUE(Row(form.DailyRows(), QStringLiteral("ADDRV"), QStringLiteral("ECMR")));
    Type(form.DailyRows(), QStringLiteral("D1"), QStringLiteral("f12.5"));
    ASSERT_TRUE(Row(form.DailyRows(), QStringLiteral("RENT"), QStringLiteral("ECMR")));
    Type(form.DailyRows(), QStringLiteral("D14"), QStringLiteral("f300"));
    presenter.OnMessage = [](const TMessageRequest&) { return TModalResult(mrYes); };
    form.Publish();
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_EQ(Published(), -1);
    EXPECT_EQ(Bands(QStringLiteral("ECMR")), (QStringList{QStringLiteral("1-2:45.99"), QStringLiteral("3-6:40.5"),
                                                          QStringLiteral("7-13:35"), QStringLiteral("14-999:F300")}));
    // The change made in the dialog must reach the database through Publish alone, since the test
    // never calls Save.
    EXPECT_EQ(
        Count(
            QStringLiteral(
                "SELECT COUNT(*) FROM TARIFF_RATE_CARD_GROUP_ITEM WHERE TARIFF_RATE_CARD_PKEY = '%1' AND GROUPED = -1")
                .arg(Card)),
        2)
        << "RENT and ADDRV";
    EXPECT_EQ(
        Count(QStringLiteral(
                  "SELECT COUNT(*) FROM TARIFF_ITEM WHERE TARIFF_RATE_CARD_PKEY = '%1' AND DESC_ITEM_PKEY = 'ADDRV'")
                  .arg(Card)),
        2)
        << "one per ACRISS group";
    // Only the first column of this row is filled, so one fixed price covers days 1 to 999.
    EXPECT_EQ(
        Count(QStringLiteral(
            "SELECT COUNT(*) FROM TARIFF_ITEM_PRICE p JOIN TARIFF_ITEM i ON i.TARIFF_ITEM_PKEY = p.TARIFF_ITEM_PKEY "
            "WHERE i.DESC_ITEM_PKEY = 'ADDRV' AND i.ACRISS_GROUP_PKEY = 'ECMR' AND p.AMOUNT_FIXED = -1 "
            "AND p.START_PERIOD = 1 AND p.END_PERIOD = 999")),
        1);
}

INSTANTIATE_TEST_SUITE_P(Backends, KTNRateCardEditorBackendTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             // The returned text becomes part of the test's name. GoogleTest
                             // accepts only letters, digits and underscores there, and the names
                             // must differ from each other.
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });

} // namespace
