/*
 * Exercises the tariff list, the tariff and template editors and their dialogs without a user,
 * then checks the stored rows. A scripted presenter takes the place of modal display: when a
 * window is shown, the test's OnForm handler operates it, while OnMessage and OnInput answer
 * questions and prompts. RunList, LoadSeededTariff and AnswerMessages set up the common paths, and
 * Sql and Count read the server's database directly, past the client objects. Handlers must be in
 * place before Execute or the list is started, because the whole dialogue runs inside that call.
 */
#include "TariffObjectsFixture.h"

#include "LogCapture.h"

#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelCriteria.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "Source/criteria/uQuorvelCriteriaSets.h"
#include "Source/tariffs/UfrmEditTariffTemplatePeriod.h"
#include "Source/tariffs/UfrmSelectTariffTemplate.h"
#include "Source/tariffs/UfrmTariffCopyProgress.h"
#include "Source/tariffs/UfrmTariffCopyTariffItemsIncrease.h"
#include "Source/tariffs/UfrmTariffTemplate.h"
#include "Source/tariffs/UfrmTariffTemplateList.h"
#include "Source/tariffs/fKTNTariff.h"
#include "Source/tariffs/fKTNTariffDetailsDialog.h"
#include "Source/tariffs/fTariff.h"
#include "Source/tariffs/fTariffList.h"
#include "Source/tariffs/fraTariffItemEditor.h"
#include "Source/tariffs/uTariff.h"
#include "Source/tariffs/uTariffItem.h"
#include "Source/tariffs/uTariffListUIHelper.h"
#include "Source/tariffs/uTariffManager.h"
#include "Source/tariffs/uTariffPeriod.h"
#include "Source/tariffs/uTariffTemplate.h"
#include "Source/tariffs/uTariffTemplateItem.h"
#include "Source/tariffs/uTariffUIManager.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Bars.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/PageControl.h"
#include "ui/StdCtrls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

namespace {

// Base of the screen tests: it adds the search criteria registration, direct database access and
// the scripted dialogs to the logged-on client of the base class.
class TariffScreensTest : public TariffObjectsTest
{
protected:
    void SetUp() override
    {
        TariffObjectsTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be asked for here; otherwise the registration would go on without a working client
        // and server.
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterQuorvelCriteriaUnit();
    }
    // GoogleTest also calls this after a SetUp that failed or was skipped, so the unregistration
    // can run without a registration before it. It comes ahead of the base TearDown, in the
    // reverse order of SetUp.
    void TearDown() override
    {
        UnregisterQuorvelCriteriaUnit();
        TariffObjectsTest::TearDown();
    }

    // Statements written as the client writes them, translated for the backend.
    TResultSet Sql(const QString& ASql)
    {
        const QString name = QStringLiteral("tariff-screens-test");
        TResultSet rs;
        {
            // The handle lives in its own block so that it is gone before Close: Qt wants no
            // QSqlDatabase copy left when the connection of that name is removed.
            QSqlDatabase db = m_app->Server().Database().Open(name);
            rs = m_app->Server().Database().Run(db, ASql, TParamValues{});
        }
        TServerDatabase::Close(name);
        return rs;
    }
    // Returns the first value as a number, or -1 when the query gives no row, so a missing row is
    // not taken for a count of 0. Flag columns also hold -1 for true, so a flag query should be
    // known to find its row.
    int Count(const QString& ASql)
    {
        const TResultSet rs = Sql(ASql);
        return rs.Rows.isEmpty() ? -1 : rs.Rows[0].value(0).toInt();
    }

    // The texts of the messages shown so far, in order. The list grows through the whole test, so
    // a test that expects an exact list clears presenter.Messages first.
    QStringList Messages() const
    {
        QStringList texts;
        for (const TMessageRequest& m : presenter.Messages)
            texts << m.Text;
        return texts;
    }
    // Answers each message whose text starts with a key by its answer; others with OK.
    void AnswerMessages(const QList<std::pair<QString, TModalResult>>& AAnswers)
    {
        // The answers are captured by value, as the handler outlives this call. The first matching
        // start wins, and a new call replaces the earlier set of answers as a whole.
        presenter.OnMessage = [AAnswers](const TMessageRequest& ARequest) {
            for (const auto& [start, answer] : AAnswers)
                if (ARequest.Text.startsWith(start))
                    return answer;
            return TModalResult(mrOk);
        };
    }
    // The tariff "tf-std-a" loaded with its template and cells, as the list hands it on.
    std::unique_ptr<TTariff> LoadSeededTariff(const QString& AKey = QStringLiteral("tf-std-a"))
    {
        std::unique_ptr<TTariff> tariff = TTariffManager::GetInstance()->NewTariff();
        tariff->LoadTariffByTariffID(AKey, false);
        tariff->LoadTariffTemplate(true);
        tariff->LoadTariffItems(QString(), true);
        return tariff;
    }
    // Tariffs of one rate, one per group, each with a RENT cell of the 1-6 days band.
    void StoreRate(const QString& ARate, int ACount)
    {
        // With the rate TEN the keys run from ten-0 to ten-9, the groups from G0 to G9 and the
        // prices from 40 to 49. The cell key is the tariff key with c- in front, so the rows stay
        // distinct for each tariff.
        for (int i = 0; i < ACount; ++i) {
            const QString key = QStringLiteral("%1-%2").arg(ARate.toLower()).arg(i);
            Sql(QStringLiteral("INSERT INTO TARIFF (Tariff_No, Tmpl_Ref, \"Group\", \"Rate\", Minimum_Age, "
                               "TARIFF_DISPLAY_NAME, TARIFF_ACTIVE) VALUES ('%1', '%2', 'G%3', '%4', 21, 'T', -1)")
                    .arg(key, seed::Template)
                    .arg(i)
                    .arg(ARate));
            Sql(QStringLiteral("INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) "
                               "VALUES ('c-%1', '%1', 'RENT', '%2', 'ALL', '%3')")
                    .arg(key, seed::Period(2))
                    .arg(40 + i));
        }
    }
    // Runs the tariff list in a mode over an empty tariff object; AInList drives it.
    int RunList(bool AEditMode, const std::function<void(TfrmTariffList&)>& AInList, TTariff* ABase = nullptr)
    {
        std::unique_ptr<TTariff> tariffs = TTariffManager::GetInstance()->NewTariff();
        tariffs->LoadEmptyTariff();
        // Remembered so that the handler can tell this list from other forms by the tariff object
        // it shows.
        m_listTariffs = tariffs.get();
        const auto previous = presenter.OnForm;
        // Wraps the test's own form handler for as long as the list has not appeared. Forms that
        // come before it still go to that handler, or are cancelled if there is none.
        presenter.OnForm = [&](TForm& AForm) -> TModalResult {
            if (auto* list = dynamic_cast<TfrmTariffList*>(&AForm); list && list->Tariffs() == m_listTariffs) {
                // The test's handler is put back before AInList runs, because the list opens
                // further dialogs from there, such as the copy progress or the details dialog, and
                // those belong to the test.
                presenter.OnForm = previous;
                AInList(*list);
                return mrOk;
            }
            return previous ? previous(AForm) : mrCancel;
        };
        return TTariffUIManager::GetInstance()->ShowTariffList(AEditMode, tariffs.get(), ABase);
    }

    // Declared before scope, which refers to it: members are destroyed in reverse order, so scope
    // ends its hold before the presenter goes.
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope{presenter};
    // Not owned. It points to the local object of the current RunList call and is only compared,
    // to recognise the list's form.
    TTariff* m_listTariffs = nullptr;
};

// The same on each backend: SQLite, and PostgreSQL when the test services run.
class TariffScreensBackendTest : public TariffScreensTest, public testing::WithParamInterface<TSqlBackend>
{
protected:
    TSqlBackend Backend() const override { return GetParam(); }
};

// ScaleRate raises the number inside a rate text and leaves its letters alone: F100 plus 10 per
// cent is F110, and GFT250 becomes GFT275. The result has at most four decimals and no trailing
// zeros.
TEST(TariffRateScaling, UnitAndFixedRatesScaleToFourDecimalsTiesToEven)
{
    // Rates without an amount of their own stay as they are: unlimited U, and percentages such as
    // G5% or 15%I:CDW, where the number is a share of something else. A negative amount grows away
    // from zero, so -10 becomes -11.
    const struct
    {
        const char* Rate;
        double Percent;
        const char* Expected;
    } cases[] = {
        {"45.5", 10, "50.05"},
        {"G45.5", 10, "G50.05"},
        {"F100", 10, "F110"},
        {"GFT250", 10, "GFT275"},
        {"-10", 10, "-11"},
        {"15%I:CDW", 10, "15%I:CDW"},
        {"U", 10, "U"},
        {"31.209", 10, "34.3299"},
        {"G5%", 10, "G5%"},
        // 0.00225 and 0.00275 lie half way: the even neighbour wins.
        {"0.0015", 50, "0.0022"},
        {"0.0025", 10, "0.0028"},
        {"FT10", 12.5, "FT11.25"},
        // Gross unlimited is as unlimited as U.
        {"GU", 10, "GU"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TTariffManager::ScaleRate(QString::fromLatin1(c.Rate), c.Percent), QString::fromLatin1(c.Expected))
            << c.Rate << " + " << c.Percent << "%";
}

// A template copy needs its own keys for the header, the items and the periods, so that two copies
// of one source can exist side by side. Each copied period also remembers the source period it
// came from, and copying the prices of a tariff relies on that link.
TEST_P(TariffScreensBackendTest, ATemplateCopiedTwiceGetsNewKeysAndPeriodsPointingBack)
{
    // Sets the flag on the source first, so that finding it on the copies shows that it was
    // carried over.
    Sql(QStringLiteral("UPDATE TMPLHDR SET EXACT_MATCH_FOR_EXTRA_DAYS = -1 WHERE TARIFF_TEMPLATE_PKEY = '%1'")
            .arg(seed::Template));
    QString first, second;
    TTariffManager::GetInstance()->CopyTemplate(QStringLiteral("COPY1"), seed::Template, first);
    TTariffManager::GetInstance()->CopyTemplate(QStringLiteral("COPY2"), seed::Template, second);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    for (const QString& key : {first, second}) {
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TMPLITEM WHERE Tmpl_Ref = '%1'").arg(key)), 3);
        // Joins each copied period to the source period named in COPIED_FROM_TARIFF_PERIOD_ID. A
        // period without the link, or with a link to another template, drops out of the join and
        // the count falls below 6.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TMPLPERD p JOIN TMPLPERD s ON s.Period_Rec_ID = "
                                       "p.COPIED_FROM_TARIFF_PERIOD_ID AND s.Tmpl_Ref = '%1' WHERE p.Tmpl_Ref = '%2'")
                            .arg(seed::Template, key)),
                  6);
        EXPECT_EQ(
            Count(QStringLiteral("SELECT EXACT_MATCH_FOR_EXTRA_DAYS FROM TMPLHDR WHERE TARIFF_TEMPLATE_PKEY = '%1'")
                      .arg(key)),
            -1);
    }
    // Two copies of 6 periods must give 12 different keys, and below two copies of 3 items must
    // give 6. A key used by both copies would lower the distinct count.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(DISTINCT Period_Rec_ID) FROM TMPLPERD WHERE Tmpl_Ref IN ('%1', '%2')")
                        .arg(first, second)),
              12);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(DISTINCT Item_Row_Ref) FROM TMPLITEM WHERE Tmpl_Ref IN ('%1', '%2')")
                        .arg(first, second)),
              6);

    std::unique_ptr<TTariffTemplate> missing = TTariffManager::GetInstance()->NewTariffTemplate();
    QString none;
    // An unknown source key raises an error; it does not produce an empty template.
    EXPECT_THROW(TTariffManager::GetInstance()->CopyTemplate(QStringLiteral("X"), QStringLiteral("no-such"), none),
                 ETariffManager);
}

INSTANTIATE_TEST_SUITE_P(Backends, TariffScreensBackendTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             // Names the two runs after their backend. GoogleTest accepts only
                             // letters, digits and underscores in such a name.
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });

// Copies a tariff onto a copied template. Each price cell has to move from the source period to
// the period copied from it, and the percentage for its item is applied on the way. The two added
// cells refer to periods that no template has, so they have no target.
TEST_F(TariffScreensTest, CopiedCellsFollowTheCopiedPeriodsAndTheIncreases)
{
    // Cells whose period is not in the template are left out of the copy, and counted in the log.
    Sql(
        QStringLiteral("INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES "
                       "('tc-stray', 'tf-std-a', 'CDW', 'elsewhere', 'ALL', '3'), "
                       "('tc-stray-2', 'tf-std-a', 'RENT', 'nowhere', 'ALL', '4')"));
    TTariffManager* manager = TTariffManager::GetInstance();
    std::unique_ptr<TTariffTemplate> source = manager->NewTariffTemplate();
    source->LoadTariffTemplateByID(seed::Template, true);
    std::unique_ptr<TTariffTemplate> target = manager->NewTariffTemplate();
    QString key;
    manager->CopyTemplateTo(QStringLiteral("NEWTMPL"), source.get(), key, target.get());

    std::unique_ptr<TkbmMemTable> increases(MemTableManager()->CreateMemTable(32));
    increases->Open();
    // The columns are the item, its description and the percentage. ADDRV is left out on purpose,
    // to compare an item without a row with one at 0 per cent.
    increases->AppendRecord({QStringLiteral("RENT"), QStringLiteral("Vehicle rental"), 10.0});
    increases->AppendRecord({QStringLiteral("CDW"), QStringLiteral("CDW"), 0.0});

    std::unique_ptr<TTariff> from = LoadSeededTariff();
    std::unique_ptr<TTariff> copies = manager->NewTariff();
    copies->LoadEmptyTariff();
    {
        // The capture covers the copy alone, and the messages are filtered by their start, so
        // other log lines do not disturb the comparison. One line with a count of 2 is expected,
        // not one line for each stray cell.
        TLogCapture log;
        manager->CopyTariff(increases.get(), from.get(), target.get(), copies.get());
        EXPECT_EQ(
            log.Messages(QStringLiteral("INFO")).filter(QStringLiteral("Tariff copy")),
            QStringList{
                QStringLiteral(
                    "Tariff copy: 2 price cell(s) of tariff %1 left out, their period is not in the target template")
                    .arg(from->GetPkey())});
        // The copy walks through the source's rows but leaves the source object on the tariff it
        // started from.
        EXPECT_EQ(from->GetPkey(), QStringLiteral("tf-std-a"));
    }
    // CopyTariff leaves giving the new rate, posting and saving to its caller, so the new key and
    // rows are looked up in the database only after these three calls.
    copies->SetRate(QStringLiteral("NEWRATE"));
    copies->Post();
    copies->Save();

    const QString copy = copies->GetPkey();
    // The join accepts a cell only if its period belongs to the new template. Together with the
    // plain count below, also 8, it shows that no cell still points to the old template's periods.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM TARCELL c JOIN TMPLPERD p ON p.Period_Rec_ID = c.Period_Rec_ID "
                             "WHERE c.Tariff_No = '%1' AND p.Tmpl_Ref = '%2'")
                  .arg(copy, key)),
        8);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARCELL WHERE Tariff_No = '%1'").arg(copy)), 8)
        << "the stray cell is left out";
    // Looks up the prices of one source period through the copied period that refers back to it.
    // Sorted by item this gives ADDRV, CDW and RENT.
    const TResultSet prices = Sql(QStringLiteral("SELECT c.Item_Ref, c.Price1 FROM TARCELL c JOIN TMPLPERD p ON "
                                                 "p.Period_Rec_ID = c.Period_Rec_ID WHERE c.Tariff_No = '%1' AND "
                                                 "p.COPIED_FROM_TARIFF_PERIOD_ID = '%2' ORDER BY c.Item_Ref")
                                      .arg(copy, seed::Period(2)));
    ASSERT_EQ(prices.Rows.size(), 3);
    EXPECT_EQ(prices.Rows[0].value(1).toString(), QStringLiteral("8")) << "ADDRV has no increase";
    EXPECT_EQ(prices.Rows[1].value(1).toString(), QStringLiteral("12")) << "CDW's 0 per cent changes nothing";
    EXPECT_EQ(prices.Rows[2].value(1).toString(), QStringLiteral("49.5")) << "RENT 45 + 10%";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARIFF WHERE Tariff_No = '%1' AND Tmpl_Ref = '%2' AND "
                                   "\"Group\" = 'A' AND TARIFF_ACTIVE = -1")
                        .arg(copy, key)),
              1);
}

// The dialog fills the table with the priced items of the rate, and the caller passes the same
// table on to the copy. What remains in it afterwards is what gets increased, so Cancel has to
// empty it and OK has to drop the rows at 0 per cent.
TEST_F(TariffScreensTest, TheIncreaseDialogKeepsOnlyRealIncreasesAndCancelKeepsNone)
{
    std::unique_ptr<TkbmMemTable> table(MemTableManager()->CreateMemTable(32));
    EXPECT_THROW(TfrmTariffCopyTariffItemsIncrease::FillItems(nullptr, nullptr), EfrmTariffCopyTariffItemsIncrease);

    presenter.OnForm = [](TForm& AForm) {
        EXPECT_NE(dynamic_cast<TfrmTariffCopyTariffItemsIncrease*>(&AForm), nullptr);
        return TModalResult(mrCancel);
    };
    EXPECT_EQ(TTariffUIManager::GetInstance()->ShowCopyIncreases(QStringLiteral("STD"), table.get()), mrCancel);
    EXPECT_TRUE(table->IsEmpty()) << "Cancel copies every price unchanged";

    // Plays the user: at this point the table already holds a row for each priced item. Only RENT
    // gets a percentage, so of the three rows one may remain after OK.
    presenter.OnForm = [&table](TForm&) {
        EXPECT_EQ(table->RecordCount(), 3) << "ADDRV, CDW and RENT are priced under STD";
        for (table->First(); !table->Eof(); table->Next()) {
            const QString ref = table->FieldByName(QStringLiteral("ITEM_REF"))->AsString();
            table->Edit();
            table->FieldByName(QStringLiteral("PERCENT_INCREASE"))
                ->SetValue(ref == u"RENT" ? QVariant(5.0) : QVariant(0.0));
            table->Post();
        }
        return TModalResult(mrOk);
    };
    EXPECT_EQ(TTariffUIManager::GetInstance()->ShowCopyIncreases(QStringLiteral("STD"), table.get()), mrOk);
    ASSERT_EQ(table->RecordCount(), 1);
    EXPECT_EQ(table->FieldByName(QStringLiteral("ITEM_REF"))->AsString(), QStringLiteral("RENT"));
}

// Registering the search sets is repeatable, and the values typed into them end up inside SQL
// text. A quote in a value must therefore be doubled, so that it stays part of the value and does
// not end the literal.
TEST_F(TariffScreensTest, TheSearchSetsAreRegisteredOnceAndQuoteTheRateName)
{
    TTariffUIManager::RegisterTariffEditSearch();
    TTariffUIManager::RegisterTariffEditSearch();
    TTariffUIManager::RegisterTariffSelectionSearch();
    // Still 5 after two registrations: the second call neither adds the items again nor fails.
    EXPECT_EQ(QuorvelClientCriteriaManager()->FindCriteria(QStringLiteral("TariffEditSearch"))->Items()->GetCount(), 5);
    EXPECT_EQ(
        QuorvelClientCriteriaManager()->FindCriteria(QStringLiteral("TariffSelectionSearch"))->Items()->GetCount(), 4);

    std::unique_ptr<TQuorvelClientCriteria> criteria(
        QuorvelClientCriteriaManager()->CreateClientCriteria(QStringLiteral("TariffEditSearch")));
    // O'X turns into the literal 'O''X%'. The trailing per cent sign makes the rate a search by
    // its beginning.
    criteria->SetItemValue(QStringLiteral("RATE"), QStringLiteral("O'X"));
    QString sql = QStringLiteral("select * from TARIFF");
    criteria->ApplyToSQL(sql);
    EXPECT_TRUE(sql.contains(QStringLiteral("\"Rate\" LIKE 'O''X%'"))) << qPrintable(sql);
    EXPECT_TRUE(sql.contains(QStringLiteral("TARIFF_ACTIVE = -1"))) << "inactive tariffs hidden by default";

    // The quote reaches the server as text: the search finds nothing and fails nothing.
    int found = -1;
    RunList(true, [&](TfrmTariffList& AList) {
        // The value contains a quote and further SQL. Treated as plain text it matches no rate, so
        // the search gives 0 rows, and the table still has its 8 tariffs at the end.
        AList.Helper()->Criteria()->SetItemValue(QStringLiteral("RATE"), QStringLiteral("S'; DROP TABLE TARIFF; --"));
        AList.Search();
        found = AList.Tariffs()->GetDataset()->RecordCount();
        AList.Helper()->Criteria()->SetItemValue(QStringLiteral("RATE"), QStringLiteral("STD"));
        AList.Search();
        EXPECT_EQ(AList.lblStatus->text(), QStringLiteral("  4 Tariffs Found"));
    });
    EXPECT_EQ(found, 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARIFF")), 8);
}

// In selection mode the list only picks a tariff, here one related to a base tariff. The actions
// that create, change or convert tariffs are hidden, and the grid allows a single row.
TEST_F(TariffScreensTest, SelectionModeOffersOnlyOKAndCancelAndOneRow)
{
    std::unique_ptr<TTariff> base = LoadSeededTariff();
    RunList(
        false,
        [&](TfrmTariffList& AList) {
            for (QAction* hidden : {AList.actNewTariff, AList.actCopyTariff, AList.actEditTariff, AList.actDeleteTariff,
                                    AList.actClose, AList.actConvertRateCard})
                EXPECT_FALSE(hidden->isVisible()) << qPrintable(hidden->objectName());
            EXPECT_TRUE(AList.actOK->isVisible());
            EXPECT_TRUE(AList.actCancel->isVisible());
            EXPECT_FALSE(AList.grdTariffs->MultiSelect());
            // The template is already settled by the base tariff, so the search offers no
            // criterion for it.
            EXPECT_EQ(AList.Helper()->Criteria()->ClientItem(QStringLiteral("TariffTemplate")), nullptr);
            // Catches the error by hand, since the message is checked as well as the type.
            // ADD_FAILURE marks the case in which OK goes through without a selected row.
            try {
                AList.actOK->trigger();
                ADD_FAILURE() << "OK without a row";
            } catch (const EfrmTariffList& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("No Tariff has been selected."));
            }
            // The candidates are the other tariffs of the base tariff's template.
            AList.Search();
            // Six rows are found, and the Locate below confirms that the base tariff is not one of
            // them.
            EXPECT_EQ(AList.Tariffs()->GetDataset()->RecordCount(), 6);
            EXPECT_FALSE(AList.Tariffs()->Locate(QStringLiteral("Tariff_No"), QStringLiteral("tf-std-a")));
        },
        base.get());
}

// Follows the copy of a whole rate through its prompts: first a rate that exists already, then a
// new one, then a cancelled template name. The second part cancels at the rate prompt and expects
// no change.
TEST_F(TariffScreensTest, CopyingAllTariffsOfARateAsksForANewUpperCaseRate)
{
    QStringList prompts;
    QStringList typed{QStringLiteral("std"), QStringLiteral("new")};
    // Records each prompt together with the value it starts with. The template prompt is
    // cancelled; the rate prompt takes the next typed value, and once the list is used up it is
    // cancelled too.
    presenter.OnInput = [&](const QString& APrompt, QString& AValue) {
        prompts << APrompt + u'=' + AValue;
        if (APrompt.startsWith(QStringLiteral("Please New Template")))
            return false;
        if (typed.isEmpty())
            return false;
        AValue = typed.takeFirst();
        return true;
    };
    // Chooses the path of the copy: all tariffs of the rate, no price increases, and a new
    // template, which is what leads to the template name prompt.
    AnswerMessages({{QStringLiteral("Would you like to copy all"), mrYes},
                    {QStringLiteral("Would you like to increase"), mrNo},
                    {QStringLiteral("Do you wish to also create"), mrYes}});
    presenter.OnForm = [](TForm& AForm) {
        EXPECT_NE(dynamic_cast<TfrmTariffCopyProgress*>(&AForm), nullptr);
        return TModalResult(mrOk);
    };
    RunList(true, [&](TfrmTariffList& AList) {
        AList.Search();
        ASSERT_TRUE(AList.Tariffs()->Locate(QStringLiteral("Tariff_No"), QStringLiteral("tf-std-a")));
        AList.CopyCurrentTariff();
    });
    EXPECT_EQ(prompts.value(0), QStringLiteral("Please enter new rate for copied tariffs.=STD"))
        << "starts at the old rate";
    // The first entry, std, is taken as STD and so clashes with the existing rate. The second
    // entry, new, is stored as NEW.
    EXPECT_TRUE(
        Messages().contains(QStringLiteral("Tariffs with rate \"STD\" already exists. Please enter a new rate.")));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARIFF WHERE \"Rate\" = 'NEW' AND Tmpl_Ref = '%1'")
                        .arg(seed::Template)),
              4)
        << "the template box was cancelled: the copies keep the old template";
    // Four tariffs with 8 price cells each make 32.
    EXPECT_EQ(
        Count(QStringLiteral(
            "SELECT COUNT(*) FROM TARCELL c JOIN TARIFF t ON t.Tariff_No = c.Tariff_No WHERE t.\"Rate\" = 'NEW'")),
        32);
    // The display name is built again for the copy from the template, the group and the new rate,
    // so it does not keep the old rate.
    EXPECT_EQ(Count(QStringLiteral(
                  "SELECT COUNT(*) FROM TARIFF WHERE \"Rate\" = 'NEW' AND TARIFF_DISPLAY_NAME = 'STANDARD, A, NEW'")),
              1);

    // Cancel to "New Rate" ends the copy without a message or a change.
    presenter.Messages.clear();
    // With no typed values left, the rate prompt is answered with Cancel.
    typed.clear();
    AnswerMessages({{QStringLiteral("Would you like to copy all"), mrYes}});
    RunList(true, [&](TfrmTariffList& AList) {
        AList.Search();
        AList.CopyCurrentTariff();
    });
    // Only the first question was shown. It names NEW because this time no tariff is located after
    // the search, and the current row is one of the copies.
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Would you like to copy all tariffs for rate \"NEW\"?")});
    // The 8 seeded tariffs and the 4 copies of the first part; the cancelled second copy added
    // none.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARIFF")), 12);
}

// Cancelling stops the copy between two tariffs, never inside one: what was copied so far stays,
// complete with its cells, and the rest is not begun. Each of the ten sources has exactly one
// cell, which makes the counts easy to compare.
TEST_P(TariffScreensBackendTest, CancellingTheCopyAfterThreeOfTenLeavesThreeWholeCopies)
{
    StoreRate(QStringLiteral("TEN"), 10);
    presenter.OnInput = [](const QString&, QString& AValue) {
        AValue = QStringLiteral("ELEVEN");
        return true;
    };
    AnswerMessages({{QStringLiteral("Would you like to copy all"), mrYes},
                    {QStringLiteral("Would you like to increase"), mrNo},
                    {QStringLiteral("Do you wish to also create"), mrNo}});
    TModalResult shownAtEnd = mrNone;
    QString caption;
    // Reached when the progress form is handed to the presenter. The caption is read here, while
    // the form still exists.
    presenter.OnForm = [&](TForm& AForm) {
        auto* progress = dynamic_cast<TfrmTariffCopyProgress*>(&AForm);
        EXPECT_NE(progress, nullptr);
        if (progress)
            caption = progress->Caption();
        shownAtEnd = mrOk;
        return TModalResult(mrOk);
    };
    RunList(true, [&](TfrmTariffList& AList) {
        // The list announces its progress form through a signal, which lets the test attach to it
        // before the copying starts. The Cancel button is pressed from the step that reports 3, so
        // the fourth tariff is not copied.
        QObject::connect(&AList, &TfrmTariffList::CopyProgressShown, [](TfrmTariffCopyProgress* AProgress) {
            QObject::connect(AProgress, &TfrmTariffCopyProgress::Stepped, [AProgress](int ACount) {
                if (ACount == 3)
                    AProgress->btnCancel->click();
            });
        });
        AList.Helper()->Criteria()->SetItemValue(QStringLiteral("RATE"), QStringLiteral("TEN"));
        AList.Search();
        AList.CopyCurrentTariff();
    });
    EXPECT_EQ(shownAtEnd, mrOk);
    EXPECT_EQ(caption, QStringLiteral("Tariff Copy Cancelled"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARIFF WHERE \"Rate\" = 'ELEVEN'")), 3);
    // One cell for each of the three copied tariffs.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARCELL c JOIN TARIFF t ON t.Tariff_No = c.Tariff_No "
                                   "WHERE t.\"Rate\" = 'ELEVEN'")),
              3);
    // Looks at the cells from the other side: a cell stored before its tariff, and left behind by
    // the cancellation, would be found here.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARCELL c WHERE NOT EXISTS (SELECT 1 FROM TARIFF t WHERE "
                                   "t.Tariff_No = c.Tariff_No)")),
              0)
        << "no cell without its tariff";
}

// The conversion needs an ACRISS group for each tariff group. It collects the missing ones and
// names them together in one error, and nothing is stored for the card.
TEST_F(TariffScreensTest, ConvertingNamesEveryGroupWithoutAnAcrissGroup)
{
    // Of the STD tariffs' groups, LWB and X have no ACRISS group.
    presenter.OnForm = [](TForm& AForm) {
        // The cast to a reference throws if another form is shown, so an unexpected dialog cannot
        // pass as the details dialog. mrNone leaves the result to the form, whose OK button has
        // been pressed.
        auto& details = dynamic_cast<TfrmKTNTariffDetailsDialog&>(AForm);
        details.edtName->setText(QStringLiteral("Card"));
        details.cboRegion->setCurrentIndex(1);
        details.btnOK->click();
        return TModalResult(mrNone);
    };
    QString message;
    RunList(true, [&](TfrmTariffList& AList) {
        AList.Helper()->Criteria()->SetItemValue(QStringLiteral("RATE"), QStringLiteral("STD"));
        AList.Search();
        QList<int> all;
        for (int i = 0; i < AList.Tariffs()->GetDataset()->RecordCount(); ++i)
            all << i;
        // Selects all rows found, by their positions counted from 0, so that the unmapped groups
        // are part of the conversion.
        AList.grdTariffs->SelectRecords(all);
        try {
            AList.ConvertRateCard();
        } catch (const EfrmTariffList& e) {
            message = e.Message();
        }
    });
    EXPECT_EQ(message,
              QStringLiteral("Unable to convert selected tariff(s). The following groups have not been assigned "
                             "acriss groups: LWB, X"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARIFF_RATE_CARD WHERE NAME = 'Card'")), 0);
}

// With only mapped groups selected the conversion succeeds, returns the key of the new card and
// opens that card in its editor.
TEST_F(TariffScreensTest, ConvertingMappedTariffsOpensTheNewRateCard)
{
    QString opened;
    // Two forms arrive here in turn. The details dialog is filled in and confirmed; the card
    // editor that follows only has its name read and is then cancelled.
    presenter.OnForm = [&](TForm& AForm) {
        if (auto* details = dynamic_cast<TfrmKTNTariffDetailsDialog*>(&AForm)) {
            details->edtName->setText(QStringLiteral("Converted"));
            details->cboRegion->setCurrentIndex(1);
            details->btnOK->click();
            return TModalResult(mrNone);
        }
        if (auto* card = dynamic_cast<TfrmKTNTariff*>(&AForm))
            opened = card->edtName->text();
        return TModalResult(mrCancel);
    };
    QString key;
    RunList(true, [&](TfrmTariffList& AList) {
        AList.Helper()->Criteria()->SetItemValue(QStringLiteral("RATE"), QStringLiteral("STD"));
        AList.Search();
        QList<int> mapped;
        TDataSet* rows = AList.Tariffs()->GetDataset();
        for (int i = 0; i < rows->RecordCount(); ++i) {
            // Record numbers start at 1, while SelectRecords takes positions from 0, hence i + 1
            // here and plain i in the list.
            rows->SetRecNo(i + 1);
            if (AList.Tariffs()->GetGroup() == u"A" || AList.Tariffs()->GetGroup() == u"C")
                mapped << i;
        }
        ASSERT_FALSE(mapped.isEmpty());
        AList.grdTariffs->SelectRecords(mapped);
        AList.ConvertRateCard();
        key = AList.LastRateCardKey();
    });
    EXPECT_FALSE(key.isEmpty());
    EXPECT_EQ(opened, QStringLiteral("Converted")) << "the new card is opened in the rate-card editor";
}

// Text typed into the editor is brought into its stored form at once: letters in upper case, at
// most four decimals, and nothing for text that is no rate. The test types values and reads back
// what the tariff object then holds.
TEST_F(TariffScreensTest, TheEditorNormalisesRatesAndCells)
{
    std::unique_ptr<TTariff> tariff = LoadSeededTariff();
    TfrmTariff editor;
    presenter.OnForm = [&](TForm&) {
        // 12.34567 is rounded to 12.3457, g5 becomes G5, and abc is not a rate and leaves the
        // field empty.
        for (const auto& [typed, stored] : {std::pair{"12.34567", "12.3457"}, std::pair{"g5", "G5"},
                                            std::pair{"abc", ""}, std::pair{"0.25", "0.25"}}) {
            editor.edtExcessMileageRate->setText(QString::fromLatin1(typed));
            editor.NormaliseExcessMileageRate();
            EXPECT_EQ(tariff->GetExcessMileageRate(), QString::fromLatin1(stored)) << typed;
        }
        // The price grid has one row for each item and one field for each template period, named
        // by the period's key. This picks the column of the second period.
        TkbmMemTable* grid = tariff->GetItems()->GetPriceGrid();
        TField* days = grid->FieldByName(seed::Period(2));
        // MLS takes whole numbers, so 12.5 is stored as 12, while RENT keeps its decimals. A value
        // that is already in order stays as typed, as G45.50 does with its last zero. 10.12345%
        // lies half way and goes to the even neighbour, 10.1234%.
        const struct
        {
            const char* Item;
            const char* Typed;
            const char* Stored;
        } cells[] = {{"MLS", "U", "U"},
                     {"MLS", "F250", "F250"},
                     {"MLS", "12.5", "12"},
                     {"RENT", "G45.50", "G45.50"},
                     {"RENT", "10%I:CDW", "10%I:CDW"},
                     // Lower-case letters keep their meaning; a key after ":" keeps its case;
                     // a fifth place rounds the amount and keeps the "%".
                     {"RENT", "f30", "F30"},
                     {"RENT", "g45", "G45"},
                     {"RENT", "gft250", "GFT250"},
                     {"RENT", "10%i:cdw", "10%I:cdw"},
                     {"RENT", "10.12345%", "10.1234%"},
                     {"RENT", "19.99", "19.99"},
                     {"MLS", "u", "U"}};
        tariff->GetTariffTemplate()->GetItems();
        for (const auto& c : cells) {
            // An item without a row yet gets one, so the cases do not depend on which items the
            // seeded tariff prices.
            if (!grid->Locate(QStringLiteral("Item_Ref"), QString::fromLatin1(c.Item))) {
                grid->Append();
                grid->FieldByName(QStringLiteral("Item_Ref"))->SetAsString(QString::fromLatin1(c.Item));
                grid->Post();
            }
            grid->Edit();
            // SetText takes the value the way typed text arrives, so the conversion is applied;
            // AsString below reads what was stored.
            days->SetText(QString::fromLatin1(c.Typed));
            grid->Post();
            EXPECT_EQ(days->AsString(), QString::fromLatin1(c.Stored)) << c.Item << " " << c.Typed;
        }
        editor.actClose->trigger();
        return TModalResult(mrNone);
    };
    AnswerMessages({{QStringLiteral("Would you like to save"), mrNo}});
    EXPECT_EQ(editor.Execute(tariff.get()), mrCancel);
}

// Some controls are not bound to a dataset field, so the dataset alone does not show that they
// were changed. The editor has to compare them itself when it closes. Each change is tried in a
// new editor on a newly loaded tariff.
TEST_F(TariffScreensTest, ClosingTheEditorAsksToSaveForEachUnboundChange)
{
    const struct
    {
        const char* Change;
        std::function<void(TfrmTariff&)> Apply;
    } changes[] = {
        {"nothing", [](TfrmTariff&) {}},
        {"combo", [](TfrmTariff& AEditor) { AEditor.chkComboTariff->setChecked(true); }},
        {"promotional", [](TfrmTariff& AEditor) { AEditor.chkPromotionalTariff->setChecked(true); }},
        {"valid to", [](TfrmTariff& AEditor) { AEditor.chkEnforceValidTo->setChecked(true); }},
    };
    for (const auto& change : changes) {
        presenter.Messages.clear();
        std::unique_ptr<TTariff> tariff = LoadSeededTariff();
        TfrmTariff editor;
        presenter.OnForm = [&](TForm&) {
            change.Apply(editor);
            editor.actClose->trigger();
            return TModalResult(mrNone);
        };
        AnswerMessages({{QStringLiteral("Would you like to save"), mrNo}});
        const int result = editor.Execute(tariff.get());
        // Compared as a std::string, because comparing the two character pointers would compare
        // addresses.
        const bool changed = std::string(change.Change) != "nothing";
        EXPECT_EQ(Messages().contains(QStringLiteral("Would you like to save this Tariff?")), changed) << change.Change;
        // Without a change the editor closes with mrOk and asks nothing. With a change the answer
        // No gives mrCancel.
        EXPECT_EQ(result, changed ? mrCancel : mrOk) << change.Change;
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARIFF WHERE Tariff_No = 'tf-std-a' AND (COMBO_TARIFF = -1 OR "
                                   "PROMOTIONAL_TARIFF = -1 OR Valid_Until IS NOT NULL)")),
              0)
        << "No stores nothing";
}

// The valid-to date only counts while its box is ticked. Clearing the box must store NULL and not
// the date still held by the picker.
TEST_F(TariffScreensTest, SavingWithoutEnforcedValidToStoresNull)
{
    // The dates are stored as day numbers. A Valid_Until that is not NULL makes the editor open
    // with the box ticked.
    Sql(QStringLiteral("UPDATE TARIFF SET Valid_Until = 47000, Valid_From = 45000 WHERE Tariff_No = 'tf-std-a'"));
    std::unique_ptr<TTariff> tariff = LoadSeededTariff();
    TfrmTariff editor;
    presenter.OnForm = [&](TForm&) {
        EXPECT_TRUE(editor.chkEnforceValidTo->isChecked());
        editor.chkEnforceValidTo->setChecked(false);
        // A second change that must be stored by the same save, which shows that the save itself
        // took place.
        editor.chkPromotionalTariff->setChecked(true);
        editor.actClose->trigger();
        return TModalResult(mrNone);
    };
    AnswerMessages({{QStringLiteral("Would you like to save"), mrYes}});
    EXPECT_EQ(editor.Execute(tariff.get()), mrOk);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARIFF WHERE Tariff_No = 'tf-std-a' AND Valid_Until IS NULL "
                                   "AND PROMOTIONAL_TARIFF = -1")),
              1);

    std::unique_ptr<TTariff> again = LoadSeededTariff();
    TfrmTariff reopened;
    // With NULL stored, the reopened editor has the box cleared and the picker disabled, showing
    // today. The int casts drop the time of day before the dates are compared.
    presenter.OnForm = [&](TForm&) {
        EXPECT_FALSE(reopened.chkEnforceValidTo->isChecked());
        EXPECT_FALSE(reopened.dtpValidTo->isEnabled());
        EXPECT_EQ(int(reopened.dtpValidTo->DateValue()), int(Date().Value()));
        reopened.actClose->trigger();
        return TModalResult(mrNone);
    };
    EXPECT_EQ(reopened.Execute(again.get()), mrOk);
}

// The frame beside the grid builds one rate and writes it into the selected cells. Here an hour
// cell without a price and a day cell with one are selected together, and both must end with the
// same text.
TEST_F(TariffScreensTest, TheItemFrameWritesTheBuiltRateIntoEverySelectedCell)
{
    std::unique_ptr<TTariff> tariff = LoadSeededTariff();
    TfrmTariff editor;
    presenter.OnForm = [&](TForm&) {
        TkbmMemTable* grid = tariff->GetItems()->GetPriceGrid();
        TDataGrid* cells = editor.grdItems;
        const TGridColumn* hours = cells->ColumnForField(seed::Period(1));
        const TGridColumn* days = cells->ColumnForField(seed::Period(2));
        EXPECT_TRUE(grid->Locate(QStringLiteral("Item_Ref"), QStringLiteral("CDW")));
        // The grid may show the records in another order, so the record position, counted from 0,
        // is first translated into a display row.
        const int row = cells->DisplayRowOfRecord(grid->RecNo() - 1);
        QItemSelectionModel* selection = cells->View()->selectionModel();
        // Selected through the selection model, as mouse clicks would do. The frame then shows the
        // value of the hour cell, and an empty cell reads as 0.
        selection->select(cells->View()->model()->index(row, hours->Index()), QItemSelectionModel::Select);
        selection->select(cells->View()->model()->index(row, days->Index()), QItemSelectionModel::Select);
        EXPECT_TRUE(editor.frameItemEditor->isEnabled());
        EXPECT_EQ(editor.frameItemEditor->edtTariffItemValue->text(), QStringLiteral("0")) << "the hour cell is empty";
        // Entry 1 of the charge types builds a fixed charge and the gross box adds a G in front,
        // so 7.5 becomes GF7.5.
        editor.frameItemEditor->cboChargeTypes->setCurrentIndex(1);
        editor.frameItemEditor->chkGrossValue->setChecked(true);
        editor.frameItemEditor->edtTariffItemValue->setText(QStringLiteral("7.5"));
        editor.frameItemEditor->btnApplyTariffItem->click();
        // The row is located again, so that the reading does not depend on where Apply left the
        // grid.
        EXPECT_TRUE(grid->Locate(QStringLiteral("Item_Ref"), QStringLiteral("CDW")));
        EXPECT_EQ(grid->FieldByName(seed::Period(1))->AsString(), QStringLiteral("GF7.5"));
        EXPECT_EQ(grid->FieldByName(seed::Period(2))->AsString(), QStringLiteral("GF7.5"));
        // An empty value is answered with a message and writes nothing: the stored count at the
        // end still finds GF7.5 in both cells.
        editor.frameItemEditor->edtTariffItemValue->setText(QString());
        editor.frameItemEditor->btnApplyTariffItem->click();
        EXPECT_TRUE(Messages().contains(QStringLiteral("Tariff item value required.")));
        // Saves a picture of the second page, and only when the environment variable names a file.
        if (const QString path = qEnvironmentVariable("QUORVEL_TARIFF_SCREENSHOT"); !path.isEmpty()) {
            editor.pcTariff->SetActivePageIndex(1);
            editor.resize(1100, 560);
            EXPECT_TRUE(editor.grab().save(path));
        }
        // After the explicit save nothing is left to ask about, so closing gives mrOk.
        editor.actSaveTariff->trigger();
        editor.actClose->trigger();
        return TModalResult(mrNone);
    };
    EXPECT_EQ(editor.Execute(tariff.get()), mrOk);
    // Both periods have a stored cell, including the hour period that had none before.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARCELL WHERE Tariff_No = 'tf-std-a' AND Item_Ref = 'CDW' AND "
                                   "Price1 = 'GF7.5'")),
              2);
}

// Uses the frame on its own, without the editor. LoadRate splits a rate text into the controls and
// BuildRate puts it together again, so loading and building without a change has to give the same
// rate.
TEST_F(TariffScreensTest, TheRateFrameReadsAndBuildsEachKindOfRate)
{
    std::unique_ptr<TTariff> tariff = LoadSeededTariff();
    TframeTariffItemEditor frame;
    frame.Initialise(tariff.get());
    // Value is the number without its letters, which go to the two boxes. The exception to the
    // round trip is 10%, which names no basis: it is built as 10%I:RENT, so the basis becomes
    // explicit. In 5%T: the basis is already there and is kept.
    const struct
    {
        const char* Rate;
        const char* Type;
        bool Gross;
        bool FixedTotal;
        const char* Value;
        const char* Built;
    } cases[] = {
        {"GF25", "Fixed Charge", true, false, "25", "GF25"},
        {"FT300", "Fixed Charge", false, true, "300", "FT300"},
        {"0", "Charge Per Unit", false, false, "0", "0"},
        {"10%", "Percentage of Another Charge", false, false, "10", "10%I:RENT"},
        {"5%T:", "Percentage of Another Charge", false, false, "5", "5%T:"},
    };
    for (const auto& c : cases) {
        frame.LoadRate(QString::fromLatin1(c.Rate), seed::Period(2), QStringLiteral("CDW"));
        EXPECT_EQ(frame.cboChargeTypes->currentText(), QString::fromLatin1(c.Type)) << c.Rate;
        EXPECT_EQ(frame.chkGrossValue->isChecked(), c.Gross) << c.Rate;
        EXPECT_EQ(frame.chkFixedTotal->isChecked(), c.FixedTotal) << c.Rate;
        EXPECT_EQ(frame.edtTariffItemValue->text(), QString::fromLatin1(c.Value)) << c.Rate;
        EXPECT_EQ(frame.BuildRate(), QString::fromLatin1(c.Built)) << c.Rate;
    }
    // The lists never offer the line's own item or period.
    frame.LoadRate(QStringLiteral("10%I:RENT"), seed::Period(2), QStringLiteral("CDW"));
    // findData gives -1 for a missing entry. A CDW price may not be a percentage of CDW itself,
    // and below a period may not depend on itself, while the other period is found and selected.
    EXPECT_EQ(frame.cboDependentItem->findData(QStringLiteral("CDW")), -1);
    frame.LoadRate(QStringLiteral("10%P:") + seed::Period(1), seed::Period(2), QStringLiteral("CDW"));
    EXPECT_EQ(frame.cboDependentItem->findData(seed::Period(2)), -1);
    EXPECT_EQ(frame.cboDependentItem->currentData().toString(), seed::Period(1));
}

// The editor keeps two lists that must agree: the items of the template and those still available.
// An item leaves one list when it enters the other, and the default items cannot be taken out.
TEST_F(TariffScreensTest, TheTemplateEditorOffersOnlyFreeItemsAndRemovesOnlyOptionalOnes)
{
    std::unique_ptr<TTariffTemplate> tmpl = TTariffManager::GetInstance()->NewTariffTemplate();
    tmpl->LoadTariffTemplateByID(seed::Template, true);
    TfrmTariffTemplate editor;
    presenter.OnForm = [&](TForm&) {
        // Reads the available items anew at each call, so the list can be compared before and
        // after a change. It moves the cursor of that table.
        auto offered = [&editor] {
            QStringList refs;
            TkbmMemTable* available = editor.AvailableItems();
            for (available->First(); !available->Eof(); available->Next())
                refs << available->FieldByName(QStringLiteral("Item_Ref"))->AsString();
            return refs;
        };
        QStringList refs = offered();
        // The first two are never offered for a template; the other three are already part of it.
        for (const char* never : {"RENTDISC", "KTN_ADJ", "RENT", "CDW", "ADDRV"})
            EXPECT_FALSE(refs.contains(QString::fromLatin1(never))) << never;
        EXPECT_TRUE(refs.contains(QStringLiteral("FUEL")));

        tmpl->AddItem(QStringLiteral("FUEL"), false);
        editor.AddSelectedItems();
        EXPECT_FALSE(offered().contains(QStringLiteral("FUEL")));

        // RENT (a default item) and FUEL selected: FUEL goes, RENT stays and is reported.
        TDataSet* items = tmpl->GetItems()->GetDataset();
        // Collects positions counted from 0, as SelectRecords expects, while RecNo counts from 1.
        QList<int> records;
        for (items->First(); !items->Eof(); items->Next()) {
            const QString ref = items->FieldByName(QStringLiteral("Item_Ref"))->AsString();
            if (ref == u"RENT" || ref == u"FUEL")
                records << items->RecNo() - 1;
        }
        editor.grdSelectedItems->SelectRecords(records);
        AnswerMessages({{QStringLiteral("Are you sure you would like to remove"), mrYes},
                        {QStringLiteral("Would you like to save this Tariff Template?"), mrYes}});
        // The removal does not stop at the mandatory item. It removes what it can and raises the
        // error afterwards, so the checks that follow look for both outcomes: FUEL gone and RENT
        // still there.
        try {
            editor.RemoveSelectedItems();
            ADD_FAILURE() << "the mandatory item is reported";
        } catch (const EfrmTariffTemplate& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("One or more tariff template items were not be removed as they are "
                                                  "manditory items."));
        }
        EXPECT_FALSE(items->Locate(QStringLiteral("Item_Ref"), QStringLiteral("FUEL")));
        EXPECT_TRUE(items->Locate(QStringLiteral("Item_Ref"), QStringLiteral("RENT")));
        EXPECT_TRUE(offered().contains(QStringLiteral("FUEL")));

        // "Time" to the top.
        editor.lstPriority->setCurrentRow(1);
        // Moves the second entry above the first. The stored order Time,Day/Time,Day thus comes
        // from Day/Time,Time,Day.
        editor.MovePriorityUp();
        editor.actClose->trigger();
        return TModalResult(mrNone);
    };
    EXPECT_EQ(editor.Execute(tmpl.get()), mrOk);
    EXPECT_TRUE(Messages().contains(QStringLiteral("Would you like to save this Tariff Template?")));
    EXPECT_EQ(Sql(QStringLiteral("SELECT SPECIFIC_PERIOD_PRIORITY FROM TMPLHDR WHERE TARIFF_TEMPLATE_PKEY = '%1'")
                      .arg(seed::Template))
                  .Rows.value(0)
                  .value(0)
                  .toString(),
              QStringLiteral("Time,Day/Time,Day"));
}

// "No" to saving drops the edits of the header, the items and the periods: a later save of
// the same template object stores none of them.
TEST_F(TariffScreensTest, NoToSavingTheTemplateCancelsItsHeaderItemAndPeriodEdits)
{
    // Puts the description and the numbers of items and periods into one text, so a single
    // comparison covers the three tables. The one arg call fills all three places of %1.
    const auto stored = [this] {
        return Sql(QStringLiteral(
                       "SELECT (SELECT Description FROM TMPLHDR WHERE TARIFF_TEMPLATE_PKEY = '%1') || '|' || "
                       "(SELECT COUNT(*) FROM TMPLITEM WHERE Tmpl_Ref = '%1') || '|' || "
                       "(SELECT COUNT(*) FROM TMPLPERD WHERE Tmpl_Ref = '%1')")
                       .arg(seed::Template))
            .Rows.value(0)
            .value(0)
            .toString();
    };
    const QString before = stored();
    std::unique_ptr<TTariffTemplate> tmpl = TTariffManager::GetInstance()->NewTariffTemplate();
    tmpl->LoadTariffTemplateByID(seed::Template, true);
    const int items = tmpl->GetItems()->GetDataset()->RecordCount();
    const int periods = tmpl->GetPeriods()->GetDataset()->RecordCount();
    TfrmTariffTemplate editor;
    presenter.OnForm = [&](TForm&) {
        // One change of each kind: a header field left in edit state, an added item and a deleted
        // period. The three live in separate datasets, so each has to be cancelled.
        tmpl->GetDataset()->Edit();
        tmpl->SetDescription(QStringLiteral("Changed"));
        tmpl->AddItem(QStringLiteral("FUEL"), false);
        tmpl->GetPeriods()->First();
        tmpl->GetPeriods()->Delete();
        AnswerMessages({{QStringLiteral("Would you like to save this Tariff Template?"), mrNo}});
        editor.actClose->trigger();
        return TModalResult(mrNone);
    };
    EXPECT_EQ(editor.Execute(tmpl.get()), mrCancel);
    EXPECT_FALSE(tmpl->IsModified());
    EXPECT_EQ(tmpl->GetItems()->GetDataset()->RecordCount(), items);
    EXPECT_EQ(tmpl->GetPeriods()->GetDataset()->RecordCount(), periods);
    // Saving the same object again would store any change that was only hidden and not dropped;
    // the stored text must be the same as at the start.
    tmpl->Save();
    EXPECT_EQ(stored(), before);
}

// A save the server refuses has already posted the header; "No" on closing then drops that
// posted change too, with the item and period edits: the object holds the rows as stored.
TEST_F(TariffScreensTest, NoAfterARefusedSaveCancelsTheHeaderItAlreadyPosted)
{
    const auto stored = [this] {
        return Sql(QStringLiteral(
                       "SELECT (SELECT Description FROM TMPLHDR WHERE TARIFF_TEMPLATE_PKEY = '%1') || '|' || "
                       "(SELECT COUNT(*) FROM TMPLITEM WHERE Tmpl_Ref = '%1') || '|' || "
                       "(SELECT COUNT(*) FROM TMPLPERD WHERE Tmpl_Ref = '%1')")
                       .arg(seed::Template))
            .Rows.value(0)
            .value(0)
            .toString();
    };
    std::unique_ptr<TTariffTemplate> tmpl = TTariffManager::GetInstance()->NewTariffTemplate();
    tmpl->LoadTariffTemplateByID(seed::Template, true);
    const int items = tmpl->GetItems()->GetDataset()->RecordCount();
    const int periods = tmpl->GetPeriods()->GetDataset()->RecordCount();
    TfrmTariffTemplate editor;
    bool refused = false;
    presenter.OnForm = [&](TForm&) {
        tmpl->GetDataset()->Edit();
        tmpl->SetDescription(QStringLiteral("Changed"));
        tmpl->AddItem(QStringLiteral("FUEL"), false);
        tmpl->GetPeriods()->First();
        tmpl->GetPeriods()->Delete();
        // Another user changes the header meanwhile: the save is refused.
        Sql(QStringLiteral("UPDATE TMPLHDR SET Description = 'Elsewhere' WHERE TARIFF_TEMPLATE_PKEY = '%1'")
                .arg(seed::Template));
        try {
            // The header row no longer matches the one that was loaded, so the save raises. By
            // then the header has left edit state, and cancelling the current edit alone would no
            // longer undo it.
            editor.SaveTemplate();
        } catch (const Exception&) {
            refused = true;
        }
        EXPECT_EQ(tmpl->GetDataset()->State(), dsBrowse) << "the header was posted";
        EXPECT_TRUE(tmpl->IsModified()) << "a posted, unsaved header counts as a change";
        // Set only now, after the refused save, so that closing meets the question with No.
        AnswerMessages({{QStringLiteral("Would you like to save this Tariff Template?"), mrNo}});
        editor.actClose->trigger();
        return TModalResult(mrNone);
    };
    EXPECT_EQ(editor.Execute(tmpl.get()), mrCancel);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(Messages().contains(QStringLiteral("Would you like to save this Tariff Template?")));
    const QString before = stored();
    // Only the other user's description is stored; with 3 items and 6 periods the text reads
    // Elsewhere|3|6. None of the three local edits got through, not even in part.
    EXPECT_EQ(before, QStringLiteral("Elsewhere|%1|%2").arg(items).arg(periods));
    EXPECT_FALSE(tmpl->IsModified());
    EXPECT_EQ(tmpl->GetPkey(), seed::Template);
    // The object shows the other user's text and not the one it loaded at first, so dropping the
    // changes also brings in the current header.
    EXPECT_EQ(tmpl->GetDescription(), QStringLiteral("Elsewhere"));
    EXPECT_EQ(tmpl->GetItems()->GetDataset()->RecordCount(), items);
    EXPECT_EQ(tmpl->GetPeriods()->GetDataset()->RecordCount(), periods);
    tmpl->Save();
    EXPECT_EQ(stored(), before);
}

// Closing after only an item was added (posted at once) still asks to save.
TEST_F(TariffScreensTest, APostedItemAloneIsAnUnsavedChange)
{
    std::unique_ptr<TTariffTemplate> tmpl = TTariffManager::GetInstance()->NewTariffTemplate();
    tmpl->LoadTariffTemplateByID(seed::Template, true);
    const int items = tmpl->GetItems()->GetDataset()->RecordCount();
    TfrmTariffTemplate editor;
    presenter.OnForm = [&](TForm&) {
        // Goes straight into the items, so the header stays untouched and its state alone would
        // not show a change.
        tmpl->AddItem(QStringLiteral("FUEL"), false);
        AnswerMessages({{QStringLiteral("Would you like to save this Tariff Template?"), mrYes}});
        editor.actClose->trigger();
        return TModalResult(mrNone);
    };
    EXPECT_EQ(editor.Execute(tmpl.get()), mrOk);
    EXPECT_TRUE(Messages().contains(QStringLiteral("Would you like to save this Tariff Template?")));
    EXPECT_FALSE(tmpl->IsModified());
    // One row more than was loaded: the answer Yes stored the added item.
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM TMPLITEM WHERE Tmpl_Ref = '%1'").arg(seed::Template))
                  .Rows.value(0)
                  .value(0)
                  .toInt(),
              items + 1);
}

// Once a tariff of the template is used by a booking, its items may not be removed. The check has
// to come before the first row is deleted, or a refusal would leave the template half changed.
TEST_F(TariffScreensTest, ABookedTemplateRefusesARemovalBeforeTouchingARow)
{
    // The booking refers to the tariff, not to the template, so the editor has to find the use
    // through the template's tariffs.
    Sql(QStringLiteral("INSERT INTO \"Booking\" (\"Booking No\", \"Tariff No Used\") VALUES ('B1', 'tf-std-a')"));
    std::unique_ptr<TTariffTemplate> tmpl = TTariffManager::GetInstance()->NewTariffTemplate();
    tmpl->LoadTariffTemplateByID(seed::Template, true);
    TfrmTariffTemplate editor;
    presenter.OnForm = [&](TForm&) {
        TDataSet* items = tmpl->GetItems()->GetDataset();
        QList<int> all;
        for (int i = 0; i < items->RecordCount(); ++i)
            all << i;
        // Selects optional and mandatory items alike; the refusal must cover the selection as a
        // whole.
        editor.grdSelectedItems->SelectRecords(all);
        AnswerMessages({{QStringLiteral("Are you sure"), mrYes}});
        EXPECT_THROW(editor.RemoveSelectedItems(), EfrmTariffTemplate);
        EXPECT_EQ(items->RecordCount(), 3);
        // No row was removed and put back either, so closing the editor would have nothing to ask.
        EXPECT_FALSE(tmpl->IsModified());
        return TModalResult(mrCancel);
    };
    editor.Execute(tmpl.get());
}

// Confirm accepts a period limited to certain days only if the range is complete. The second half
// checks that a unit which knows no such limits clears them.
TEST_F(TariffScreensTest, ASpecificPeriodNeedsATimeOrAWholeDayRange)
{
    std::unique_ptr<TTariffTemplate> tmpl = TTariffManager::GetInstance()->NewTariffTemplate();
    tmpl->LoadTariffTemplateByID(seed::Template, true);
    TTariffPeriod* periods = tmpl->GetPeriods();
    const struct
    {
        int FromDay;
        int ToDay;
        bool Accepted;
    } cases[] = {{1, 7, true}, {2, 0, false}};
    // Days 1 to 7 form a complete range and are accepted without a time. 2 to 0 has no valid end,
    // and with the time box cleared nothing else defines the period, so it is refused.
    for (const auto& c : cases) {
        periods->Append();
        periods->SetDescription(QStringLiteral("Specific"));
        periods->SetUnitTypeCode(QStringLiteral("D"));
        periods->SetFromDay(c.FromDay);
        periods->SetToDay(c.ToDay);
        QString error;
        TfrmEditTariffTemplatePeriod editor;
        presenter.OnForm = [&](TForm&) {
            // Days on and time off, so the decision rests on the day range alone.
            editor.chkDaysValid->setChecked(true);
            editor.chkTimeValid->setChecked(false);
            try {
                editor.Confirm();
            } catch (const EfrmEditTariffTemplatePeriod& e) {
                error = e.Message();
                return TModalResult(mrCancel);
            }
            return TModalResult(mrNone);
        };
        const int result = editor.Execute(periods);
        EXPECT_EQ(result == mrOk, c.Accepted) << c.FromDay << "-" << c.ToDay;
        EXPECT_EQ(error.isEmpty(), c.Accepted);
        // An accepted period without a time stores NULL for it, not midnight. A refused one is
        // still an open new row and is cancelled here, so it does not get in the way of the next
        // case.
        if (c.Accepted)
            EXPECT_EQ(periods->GetFieldValue(QStringLiteral("From_Time")).isNull(), true);
        else
            periods->Cancel();
    }

    // Changed to Hours, a specific period loses its days and times.
    ASSERT_TRUE(periods->Locate(QStringLiteral("Period_Rec_ID"), seed::Period(5)));
    periods->Edit();
    periods->SetUnitTypeCode(QStringLiteral("B"));
    TfrmEditTariffTemplatePeriod editor;
    presenter.OnForm = [&](TForm&) {
        // The unit was changed on the object and not through the window, so the controls are
        // brought up to date by hand before the box is checked.
        editor.UpdateControls();
        EXPECT_FALSE(editor.chkDaysValid->isEnabled());
        editor.Confirm();
        return TModalResult(mrNone);
    };
    EXPECT_EQ(editor.Execute(periods), mrOk);
    EXPECT_TRUE(periods->GetFieldValue(QStringLiteral("From_Day")).isNull());
    EXPECT_TRUE(periods->GetFieldValue(QStringLiteral("To_Time")).isNull());
}

// Covers the template list, where a copy is stored under the typed name in upper case and a new
// template is dropped when its editor is cancelled, and then the question asked by the selection
// dialog.
TEST_F(TariffScreensTest, TheTemplateListCopiesUnderAnUpperCaseNameAndDropsACancelledNewOne)
{
    QStringList names;
    presenter.OnInput = [](const QString&, QString& AValue) {
        AValue = QStringLiteral("weekend");
        return true;
    };
    // Handles the list and the template editor it opens. The editor is cancelled, which has to
    // take the row added by NewTemplate out of the list again.
    presenter.OnForm = [&](TForm& AForm) -> TModalResult {
        if (auto* list = dynamic_cast<TfrmTariffTemplateList*>(&AForm)) {
            list->CopyTemplate();
            list->NewTemplate();
            TDataSet* rows = list->Templates()->GetDataset();
            for (rows->First(); !rows->Eof(); rows->Next())
                names << rows->FieldByName(QStringLiteral("Tmpl_Ref"))->AsString();
            return mrOk;
        }
        EXPECT_NE(dynamic_cast<TfrmTariffTemplate*>(&AForm), nullptr);
        return mrCancel;
    };
    TTariffUIManager::GetInstance()->ShowTariffTemplateList();
    // WEEKEND is the copy, typed in lower case. A row left over from the cancelled new template
    // would appear as a fourth name here and in the stored count.
    EXPECT_EQ(names, (QStringList{QStringLiteral("STANDARD"), QStringLiteral("VAN HIRE"), QStringLiteral("WEEKEND")}));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TMPLHDR")), 3);

    // Cancel in the template selection asks; No leaves it open.
    TfrmSelectTariffTemplate select;
    std::unique_ptr<TTariffTemplate> all = TTariffManager::GetInstance()->NewTariffTemplate();
    all->LoadAllTariffTemplates();
    // Presses Cancel twice with different answers. After No the dialog has no result and stays
    // open; after Yes it ends with mrCancel.
    presenter.OnForm = [&](TForm&) {
        AnswerMessages({{QStringLiteral("Are you sure you wish to cancel"), mrNo}});
        select.btnCancel->click();
        EXPECT_EQ(select.ModalResult(), mrNone);
        AnswerMessages({{QStringLiteral("Are you sure you wish to cancel"), mrYes}});
        select.btnCancel->click();
        return TModalResult(mrNone);
    };
    EXPECT_EQ(select.Execute(all.get()), mrCancel);
}

} // namespace
