/*
 * Checks the client tag questions against a real database: the stage checks, the answer window,
 * bulk updates, the search by answer and the setup of new questions. A TagsTest begins with two
 * questions and three clients of its own, calls the data module, the bulk client or a form, and
 * mostly reads the outcome back with SQL. A scripted window registered for ITagWindows takes the
 * place of the real one, so prompting runs its normal path without a user. The last test uses the
 * plain RecordsTest fixture because it needs the demonstration questions that TagsTest deletes.
 */
#include "RecordsFixture.h"

#include "Source/records/ITagWindows.h"
#include "Source/records/UfrmTagBulkUpdate.h"
#include "Source/records/UfrmTagUpdate.h"
#include "Source/records/UfrmTagViewData.h"
#include "Source/records/dTags.h"
#include "Source/records/uTagClient.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>

#include <functional>

namespace {

// The answer window of the tag screens: answers every required tag with Answer, then
// continues as the window does.
class TTestTagWindows : public ITagWindows
{
public:
    // Answer scripts the user: empty cancels with no row touched, any other text goes into the
    // required rows and AcceptAnswers then decides between OK and cancel.
    TModalResult ShowTagAnswers(TdmTags* ADataModule, const QString& AEntityCaption) override
    {
        // Recorded before the cancel check, so a cancelled window still counts as shown;
        // StageChecks depends on this for P1.
        Shown.append(AEntityCaption);
        if (Answer.isEmpty())
            return mrCancel;
        TDataSet* tags = ADataModule->qTags();
        for (tags->First(); !tags->Eof(); tags->Next()) {
            // The check takes no argument and concerns the row the dataset stands on, so it has to
            // follow each move. Optional questions stay unanswered, which lets a test see how they
            // are stored.
            if (!ADataModule->CurrentTagRequired())
                continue;
            tags->Edit();
            tags->FieldByName(QStringLiteral("TAG_VALUE"))->SetValue(Answer);
            tags->Post();
        }
        // AcceptAnswers fills in the missing questions, but this window shows no message and uses
        // only the result.
        QString missing;
        return ADataModule->AcceptAnswers(missing) ? mrOk : mrCancel;
    }
    TModalResult ShowTagSetup(TdmTags*) override { return mrOk; }
    TModalResult ShowTagBulkUpdate(TdmTags*) override { return mrOk; }

    QStringList Shown;
    QString Answer;
};

class TagsTest : public RecordsTest
{
protected:
    // Keeps the window registration alive for one test; TearDown empties it.
    TRegistrationList m_registrations;

    void SetUp() override
    {
        // The base goes first because the statements below run through the application it sets up.
        RecordsTest::SetUp();
        // The demonstration company's clients and questions stay out of the searches.
        Exec(QStringLiteral("delete from \"Client\""));
        // Usages point at questions through TAG_SETUP_ID, so they go before the rows they refer
        // to.
        Exec(QStringLiteral("delete from TAG_SETUP_USAGE"));
        Exec(QStringLiteral("delete from TAG_SETUP"));
        // The factory returns the fixture's own object and not a new one, so what a test writes to
        // m_windows is what the code under test meets, and Shown can be read afterwards.
        m_registrations.Add(TUIManagerRegistry::Register<ITagWindows>([this] { return &m_windows; }));
        // A marketing question required at confirmation, a newsletter question never required.
        AddSetup(QStringLiteral("ts-mkt"), QStringLiteral("MARKETING"), QStringLiteral("May we contact you?"),
                 QStringLiteral("YES"));
        // This question is optional at confirmation, so a missing answer to it must never block a
        // stage check.
        AddSetup(QStringLiteral("ts-news"), QStringLiteral("NEWS"), QStringLiteral("Newsletter?"),
                 QStringLiteral("NO"));
        // Type P is a private client and C a company. Name2 holds the first name, which is why P1
        // is shown as "Ann Smith".
        AddClient(QStringLiteral("P1"), QStringLiteral("P"), QStringLiteral("Smith"), QStringLiteral("Ann"));
        AddClient(QStringLiteral("P2"), QStringLiteral("P"), QStringLiteral("Jones"), QStringLiteral("Bob"));
        AddClient(QStringLiteral("C1"), QStringLiteral("C"), QStringLiteral("Acme Ltd"), QString());
    }

    void TearDown() override
    {
        // m_windows is declared after m_registrations and so is destroyed before it. Clearing here
        // ends the registration while the object it hands out still exists.
        m_registrations.Clear();
        RecordsTest::TearDown();
    }

    // Adds a client question with a single usage, CONFIRM. No CHECK_OUT usage is written, so at
    // check-out these questions ask for nothing.
    void AddSetup(const QString& AID, const QString& AName, const QString& AQuestion, const QString& AConfirmRequired)
    {
        Exec(QStringLiteral(
                 "insert into TAG_SETUP (ID, TAG_NAME, QUESTION_TEXT, ENTITY_TYPE) values (:id, :n, :q, 'CLIENT')"),
             {AID, AName, AQuestion});
        Exec(QStringLiteral(
                 "insert into TAG_SETUP_USAGE (TAG_SETUP_ID, TAG_USAGE_ID, REQUIRED) values (:id, 'CONFIRM', :r)"),
             {AID, AConfirmRequired});
    }

    void AddClient(const QString& ANo, const QString& AType, const QString& AName, const QString& AName2)
    {
        Exec(
            QStringLiteral(
                "insert into \"Client\" (\"Client No\", \"Client Type\", \"Name\", \"Name2\") values (:n, :t, :a, :b)"),
            {ANo, AType, AName, AName2});
    }

    // Stores an answer directly, past the data module, so DATED stays unset. The ID joins client
    // and question, as in "P1ts-mkt", and is therefore distinct for each pair.
    void Answer(const QString& AClient, const QString& ASetup, const QString& AValue)
    {
        Exec(QStringLiteral("insert into TAG (ID, ENTITY_ID, TAG_SETUP_ID, TAG_VALUE) values (:i, :e, :s, :v)"),
             {AClient + ASetup, AClient, ASetup, AValue});
    }

    TTestTagWindows m_windows;
};

TEST_F(TagsTest, StageChecks)
{
    Answer(QStringLiteral("P2"), QStringLiteral("ts-mkt"), QStringLiteral("NO"));
    // Result is the returned value and Prompted tells whether the window opened. Together they
    // separate a refusal without asking (X9, stage 3) from one after a cancelled window (P1).
    const struct
    {
        const char* Client;
        int Stage;
        bool Result;
        bool Prompted;
    } cases[] = {
        {"C1", 0, true, false},  // a company client is never asked
        {"X9", 0, false, false}, // no such client: nothing can have been answered
        {"", 0, true, false},    // no client named
        {"P2", 0, true, false},  // the required tag is answered
        {"P2", 3, false, false}, // no such stage
        {"P1", 1, true, false},  // nothing required at check-out
        {"P1", 0, false, true},  // unanswered, and the window is cancelled
    };
    for (const auto& c : cases) {
        // Cleared for each case, so Prompted judges only the current call.
        m_windows.Shown.clear();
        EXPECT_EQ(TdmTags::CheckClientTagsForStage(QString::fromLatin1(c.Client), QString(), c.Stage), c.Result)
            << c.Client << c.Stage;
        EXPECT_EQ(!m_windows.Shown.isEmpty(), c.Prompted) << c.Client << c.Stage;
    }
    // Only the last case leaves a caption behind, so P1 at stage 0 must stay last. The caption
    // passed in was empty, so the name comes from the client's record.
    EXPECT_EQ(m_windows.Shown, QStringList{QStringLiteral("Ann Smith")}) << "the window names the client";
}

// A stored DONT_KNOW does not satisfy a stage check and the window opens again, but choosing
// DONT_KNOW in that window does.
TEST_F(TagsTest, DontKnowIsPromptedAndAcceptedInTheWindow)
{
    Answer(QStringLiteral("P1"), QStringLiteral("ts-mkt"), QStringLiteral("DONT_KNOW"));
    m_windows.Answer = QStringLiteral("DONT_KNOW");
    EXPECT_TRUE(TdmTags::CheckClientTagsForStage(QStringLiteral("P1"), QStringLiteral("Mrs Smith"), 0));
    // A caption given by the caller is shown as it is, in place of the "Ann Smith" of the record.
    EXPECT_EQ(m_windows.Shown, QStringList{QStringLiteral("Mrs Smith")});

    // An unanswered client answered in the window gets its row stored, stamped.
    m_windows.Shown.clear();
    m_windows.Answer = QStringLiteral("YES");
    // P2 has no stored answers here, so the prompt has to create the rows and not just change
    // them.
    EXPECT_TRUE(TdmTags::PromptClientTags(QStringLiteral("P2"), QString(), QStringLiteral("CONFIRM"), false));
    EXPECT_EQ(m_windows.Shown.size(), 1);
    // The optional question gets a row too, with an empty value and no date: the stamp comes with
    // an answer, not with the row.
    EXPECT_EQ(
        Rows(QStringLiteral(
            "select TAG_SETUP_ID, TAG_VALUE, DATED is not null from TAG where ENTITY_ID = 'P2' order by TAG_SETUP_ID")),
        QStringLiteral("ts-mkt|YES|1;ts-news||0"));
}

// The first argument of CheckAnswers decides whether DONT_KNOW counts as an answer: true accepts
// it, false reports the question as missing.
TEST_F(TagsTest, CheckAnswersListsTheMissingQuestions)
{
    TdmTags dm;
    dm.LoadTags(QStringLiteral("P1"), QStringLiteral("CLIENT"), QStringLiteral("CONFIRM"));
    // P1 has no rows in TAG, so both rows come from the questions set up for CONFIRM.
    EXPECT_EQ(dm.qTags()->RecordCount(), 2) << "a row for every tag of the stage";
    QString missing;
    EXPECT_FALSE(dm.CheckAnswers(true, missing));
    // Only the required question is listed, and each entry ends with a line break, the last one
    // included.
    EXPECT_EQ(missing, QStringLiteral("May we contact you?\r\n"));
    // Edit works on the current row, so the cursor must be on the required question first.
    ASSERT_TRUE(dm.qTags()->Locate(QStringLiteral("TAG_SETUP_ID"), QStringLiteral("ts-mkt")));
    dm.qTags()->Edit();
    dm.qTags()->FieldByName(QStringLiteral("TAG_VALUE"))->SetValue(QStringLiteral("DONT_KNOW"));
    dm.qTags()->Post();
    EXPECT_TRUE(dm.CheckAnswers(true, missing));
    // The row is the same as in the check above; only the flag differs.
    EXPECT_FALSE(dm.CheckAnswers(false, missing));
}

TEST_F(TagsTest, AnAnswerStampsItsDateAndClearingKeepsIt)
{
    TdmTags dm;
    TDateTime now = EncodeDateTime(2025, 3, 1, 9, 0, 0, 0);
    // The clock reads the local variable by reference, so assigning to now moves the time the
    // module sees.
    dm.Clock = [&now] { return now; };
    dm.LoadTags(QStringLiteral("P1"), QStringLiteral("CLIENT"), QStringLiteral("CONFIRM"));
    ASSERT_TRUE(dm.qTags()->Locate(QStringLiteral("TAG_SETUP_ID"), QStringLiteral("ts-news")));
    // The field objects follow the cursor. Both are fetched once and read the ts-news row as long
    // as the dataset stays on it.
    TField* value = dm.qTags()->FieldByName(QStringLiteral("TAG_VALUE"));
    TField* dated = dm.qTags()->FieldByName(QStringLiteral("DATED"));
    dm.qTags()->Edit();
    value->SetValue(QStringLiteral("YES"));
    dm.qTags()->Post();
    EXPECT_EQ(dated->AsDateTime(), EncodeDateTime(2025, 3, 1, 9, 0, 0, 0));
    // A month passes before the answer is cleared. A new stamp would show April and a cleared one
    // no date, so the March value proves that DATED was left alone.
    now = EncodeDateTime(2025, 4, 1, 9, 0, 0, 0);
    dm.qTags()->Edit();
    value->SetValue(QString());
    dm.qTags()->Post();
    EXPECT_EQ(dated->AsDateTime(), EncodeDateTime(2025, 3, 1, 9, 0, 0, 0));
}

// 1001 clients make two full batches and a third of one row, the smallest number that shows both
// the limit and the remainder.
TEST_F(TagsTest, BulkUpdateRunsBatchesOf500InOneResolve)
{
    QStringList ids;
    // These numbers have no rows in Client; the bulk update works from the list of IDs it is
    // given.
    for (int i = 1; i <= 1001; ++i)
        ids.append(QStringLiteral("B%1").arg(i));
    TTagClient client;
    client.Clock = [] { return EncodeDateTime(2025, 6, 1, 10, 30, 0, 0); };
    int resolves = 0;
    // Counts the calls and passes them on to the real data layer, so the rows are written and can
    // be queried below.
    client.Resolve = [&resolves](const TResolveArray& AArray) {
        ++resolves;
        return QuorvelDataLayer()->ResolveDatasetArray(AArray);
    };
    // The DELETE pair finds no stored answers and adds no rows, so the batches hold one row per
    // client: 500, 500 and 1.
    EXPECT_TRUE(client.BulkUpdate(ids.join(u','), QStringLiteral("ts-mkt=YES,ts-news=DELETE")));
    ASSERT_EQ(client.Datasets().size(), 3);
    EXPECT_EQ(client.Datasets()[0]->RecordCount(), 500);
    EXPECT_EQ(client.Datasets()[1]->RecordCount(), 500);
    EXPECT_EQ(client.Datasets()[2]->RecordCount(), 1);
    EXPECT_EQ(resolves, 1);
    // "ts-news" sorts after "ts-mkt", so the maximum proves that no newsletter row was written.
    EXPECT_EQ(
        Rows(QStringLiteral("select count(*), min(TAG_VALUE), max(TAG_SETUP_ID) from TAG where ENTITY_ID like 'B%'")),
        QStringLiteral("1001|YES|ts-mkt"));
    // Every answer written is dated.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from TAG where ENTITY_ID like 'B%' and DATED is null")),
              QStringLiteral("0"));

    // Existing rows change, a delete of a missing row changes nothing.
    TTagClient second;
    // The copied function still refers to the same counter, so resolves runs on across all three
    // clients.
    second.Resolve = client.Resolve;
    // B1 and B2 each lose their ts-mkt row, which leaves 1001 - 2 = 999. Their ts-news deletes
    // find nothing.
    EXPECT_TRUE(second.BulkUpdate(QStringLiteral("B1,B2"), QStringLiteral("ts-mkt=DELETE,ts-news=DELETE")));
    TTagClient third;
    third.Resolve = client.Resolve;
    // B3 has no ts-news row. With nothing to write the update still reports success, and the data
    // layer is not called.
    EXPECT_TRUE(third.BulkUpdate(QStringLiteral("B3"), QStringLiteral("ts-news=DELETE")));
    EXPECT_EQ(resolves, 2) << "no changes, no call";
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from TAG where ENTITY_ID like 'B%'")), QStringLiteral("999"));
}

TEST_F(TagsTest, ClientSearchByAnswer)
{
    // P1 answered both questions, P2 only the newsletter one, and P3 none. The searches below ask
    // about ts-mkt, for which P2 therefore has no row.
    Answer(QStringLiteral("P1"), QStringLiteral("ts-mkt"), QStringLiteral("YES"));
    Answer(QStringLiteral("P1"), QStringLiteral("ts-news"), QStringLiteral("NO"));
    Answer(QStringLiteral("P2"), QStringLiteral("ts-news"), QStringLiteral("YES"));
    AddClient(QStringLiteral("P3"), QStringLiteral("P"), QStringLiteral("Brown"), QStringLiteral("Cy"));
    // P3 would otherwise match "<>" and the open searches, so its absence there shows that pending
    // clients are left out.
    Exec(QStringLiteral("update \"Client\" set \"BVRLARiscMSG\" = 'PENDING' where \"Client No\" = 'P3'"));
    TdmTags dm;
    // Runs one search on the shared module and returns the client numbers found, sorted, so the
    // expectations do not depend on the order of the rows.
    auto search = [&dm](const char* AOp, const char* AValue, const char* AClientNo = "", const char* AName = "") {
        TDataSet* rows = dm.SearchClientTags(QStringLiteral("ts-mkt"), QString::fromLatin1(AOp),
                                             QString::fromLatin1(AValue), false, TDateTime(0), TDateTime(0), false,
                                             QString::fromLatin1(AClientNo), QString::fromLatin1(AName));
        QStringList found;
        for (rows->First(); !rows->Eof(); rows->Next())
            found.append(rows->FieldByName(QStringLiteral("CLIENT_NO"))->AsString());
        found.sort();
        return found.join(u',');
    };
    EXPECT_EQ(search("=", "YES"), QStringLiteral("P1"));
    EXPECT_EQ(search("<>", "YES"), QStringLiteral("P2"))
        << "no row counts as a different answer; pending and company clients never show";
    // An empty operator drops the condition on the answer, so P2 appears without having answered
    // ts-mkt.
    EXPECT_EQ(search("", ""), QStringLiteral("P1,P2"));
    // A star stands for any further characters; without one the pattern matches the whole number,
    // as "P2" does next.
    EXPECT_EQ(search("", "", "P*"), QStringLiteral("P1,P2"));
    EXPECT_EQ(search("", "", "P2"), QStringLiteral("P2"));
    EXPECT_EQ(search("", "", "", "Smi*"), QStringLiteral("P1"));
    EXPECT_EQ(search("=", "YES", "", "O'Brien"), QString()) << "a quote in a pattern stays inside the literal";
    // The search before this one found nothing, so the list is filled again before P1 is looked up
    // in it.
    search("", "");
    ASSERT_TRUE(dm.qClientTags()->Locate(QStringLiteral("CLIENT_NO"), QStringLiteral("P1")));
    // The summary uses tag names, not setup IDs, and lists all of the client's answers, not just
    // the one searched for.
    EXPECT_EQ(dm.qClientTags()->FieldByName(QStringLiteral("TAGS"))->AsString(),
              QStringLiteral("MARKETING=YES, NEWS=NO"));
    EXPECT_EQ(dm.qClientTags()->FieldByName(QStringLiteral("CLIENT_NAME"))->AsString(), QStringLiteral("Ann Smith"));
}

TEST_F(TagsTest, NewTagSetupGetsEveryUsage)
{
    // TAG_USAGE holds the defaults for new questions. Changing one before NewTagSetup shows that
    // its REQUIRED value is copied: CHECK_OUT comes out as YES and the others as NO.
    Exec(QStringLiteral("update TAG_USAGE set REQUIRED = 'YES' where ID = 'CHECK_OUT'"));
    TdmTags dm;
    dm.NewTagSetup();
    const QString id = dm.qTagSetup()->FieldByName(QStringLiteral("ID"))->AsString();
    // 36 characters is a GUID with its four hyphens and without braces.
    EXPECT_EQ(id.size(), 36);
    dm.qTagSetup()->Edit();
    dm.qTagSetup()->FieldByName(QStringLiteral("TAG_NAME"))->SetValue(QStringLiteral("SMS"));
    dm.qTagSetup()->Post();
    dm.AddMissingUsages(id); // a second run adds nothing
    // The SQL checks below read the database, so the edited question and its usages must be saved
    // first.
    dm.SaveTagSetup();
    EXPECT_EQ(
        Rows(QStringLiteral(
                 "select TAG_USAGE_ID, REQUIRED from TAG_SETUP_USAGE where TAG_SETUP_ID = '%1' order by TAG_USAGE_ID")
                 .arg(id)),
        QStringLiteral("CHECK_OUT|YES;CONFIRM|NO;NEW_CLIENT|NO"));
    // The test never sets ENTITY_TYPE; CLIENT comes from NewTagSetup.
    EXPECT_EQ(Rows(QStringLiteral("select ENTITY_TYPE, TAG_NAME from TAG_SETUP where ID = '%1'").arg(id)),
              QStringLiteral("CLIENT|SMS"));
    // Three questions are stored by now, two from the fixture and the new one, so the result holds
    // one row more than the table.
    EXPECT_EQ(dm.GetTagsAvailable(true)->RecordCount(), 4);

    // Deleting the question takes its usages and its answers with it.
    Exec(QStringLiteral("insert into TAG (ID, ENTITY_ID, TAG_SETUP_ID, TAG_VALUE) values ('a1', 'P1', :s, 'YES'), "
                        "('a2', 'P2', :s, 'NO')"),
         {id});
    // Puts the cursor on the new question, so that it is the one deleted and not one of the
    // fixture's.
    ASSERT_TRUE(dm.qTagSetup()->Locate(QStringLiteral("ID"), id));
    dm.DeleteTagSetup();
    // One string covers the question, its usages and its answers. Before the delete it would read
    // 1/3/2.
    EXPECT_EQ(Rows(QStringLiteral("select (select count(*) from TAG_SETUP where ID = '%1') || '/' || "
                                  "(select count(*) from TAG_SETUP_USAGE where TAG_SETUP_ID = '%1') || '/' || "
                                  "(select count(*) from TAG where TAG_SETUP_ID = '%1')")
                       .arg(id)),
              QStringLiteral("0/0/0"));
}

} // namespace

namespace {

TEST_F(TagsTest, TheAnswerWindowAcceptsDontKnowAndNamesAMissingAnswer)
{
    TdmTags dm;
    dm.LoadTags(QStringLiteral("P1"), QStringLiteral("CLIENT"), QStringLiteral("CONFIRM"));
    TfrmTagViewData form(&dm, QStringLiteral("Ann Smith"));
    EXPECT_EQ(form.lblCaption->text(), QStringLiteral("Ann Smith"));
    // With the required answer missing, Continue shows the message and writes nothing, not even a
    // row for the optional question.
    form.Continue();
    EXPECT_EQ(Messages(), QStringLiteral("Please provide answers for : \r\nMay we contact you?\r\n"));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from TAG")), QStringLiteral("0"));
    ASSERT_TRUE(dm.qTags()->Locate(QStringLiteral("TAG_SETUP_ID"), QStringLiteral("ts-mkt")));
    // SetAnswer changes the question the dataset stands on, hence the Locate before it; the radio
    // button follows the value.
    form.SetAnswer(QStringLiteral("DONT_KNOW"));
    EXPECT_TRUE(form.rbDontKnow->isChecked());
    form.Continue();
    EXPECT_EQ(form.ModalResult(), mrOk);
    // Questions without an answer are filtered out, so the result does not depend on whether a row
    // was stored for the optional one.
    EXPECT_EQ(Rows(QStringLiteral(
                  "select TAG_SETUP_ID, TAG_VALUE from TAG where ENTITY_ID = 'P1' and TAG_VALUE is not null")),
              QStringLiteral("ts-mkt|DONT_KNOW"));
}

TEST_F(TagsTest, TheBulkUpdateWritesOnlyTheChosenActionsAndClosesWithOK)
{
    Answer(QStringLiteral("P1"), QStringLiteral("ts-news"), QStringLiteral("YES"));
    TdmTags dm;
    {
        // With no action chosen there are no pairs, yet Update still closes with OK and leaves the
        // stored answer as it was. The block ends this dialog before a second one uses the same
        // data module.
        TfrmTagBulkUpdate nothing(&dm, QStringLiteral("P1, P2"));
        EXPECT_EQ(nothing.ActionPairs(), QString());
        nothing.Update();
        EXPECT_EQ(nothing.ModalResult(), mrOk);
        EXPECT_EQ(Rows(QStringLiteral("select ENTITY_ID, TAG_SETUP_ID, TAG_VALUE from TAG")),
                  QStringLiteral("P1|ts-news|YES"));
    }
    // The client list has a space after its comma, and both clients must still be found.
    TfrmTagBulkUpdate dialog(&dm, QStringLiteral("P1, P2"));
    // SetAction applies to the current question, so the test moves to each one before choosing its
    // action.
    TDataSet* setups = dm.qTagSetupBulkUpdate();
    ASSERT_TRUE(setups->Locate(QStringLiteral("ID"), QStringLiteral("ts-mkt")));
    dialog.SetAction(QStringLiteral("YES"));
    ASSERT_TRUE(setups->Locate(QStringLiteral("ID"), QStringLiteral("ts-news")));
    dialog.SetAction(QStringLiteral("DELETE"));
    dialog.Update();
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    // P1 loses its newsletter answer and gains a marketing one. P2 gains the same, and its delete
    // has no row to remove.
    EXPECT_EQ(Rows(QStringLiteral("select ENTITY_ID, TAG_SETUP_ID, TAG_VALUE from TAG order by ENTITY_ID")),
              QStringLiteral("P1|ts-mkt|YES;P2|ts-mkt|YES"));
}

TEST_F(TagsTest, TheBulkSearchOffersViewClientForOneRowAndEditTagsForMany)
{
    TdmTags dm;
    TfrmTagUpdate form(&dm);
    // The criteria stay disabled until the search is limited to clients with bookings.
    EXPECT_FALSE(form.grpSearchCriteria->isEnabled());
    form.chkWithBookings->setChecked(true);
    EXPECT_TRUE(form.grpSearchCriteria->isEnabled());
    form.chkWithBookings->setChecked(false);
    form.Refresh();
    // P1 and P2 are counted; the company C1 is not.
    EXPECT_EQ(form.lblStatus->text(), QStringLiteral("2 Clients"));
    EXPECT_FALSE(form.grdClients->ColumnForField(QStringLiteral("BOOKING_NO"))->Visible());
    // Records are selected by zero-based index. Viewing needs exactly one client, while editing
    // tags works for one or more.
    form.grdClients->SelectRecords({0});
    EXPECT_TRUE(form.actViewClient->isEnabled());
    EXPECT_TRUE(form.actEditTags->isEnabled());
    form.grdClients->SelectRecords({0, 1});
    EXPECT_FALSE(form.actViewClient->isEnabled());
    EXPECT_TRUE(form.actEditTags->isEnabled());
    // An action dialog closed with OK empties the list until the next search.
    FormAnswers[QStringLiteral("frmTagBulkUpdate")] = [](TForm&) { return mrOk; };
    // The presenter looks the dialog up by its object name; without the entry above it would be
    // cancelled.
    form.EditTags();
    EXPECT_EQ(form.grdClients->DataSet(), nullptr);
    EXPECT_FALSE(form.actEditTags->isEnabled());
}

// The demonstration company asks every new client its marketing question and nothing at a
// booking's confirmation or check-out.
TEST_F(RecordsTest, TheDemonstrationMarketingQuestionIsRequiredOfANewClientOnly)
{
    TTestTagWindows windows;
    // Declared after the window it hands out, so it is destroyed first and the registration never
    // outlives the object.
    const TRegistration tagWindowsRegistration =
        TUIManagerRegistry::Register<ITagWindows>([&windows] { return &windows; });
    EXPECT_EQ(Rows(QStringLiteral(
                  "select s.TAG_NAME, u.TAG_USAGE_ID from TAG_SETUP s join TAG_SETUP_USAGE u on u.TAG_SETUP_ID = s.ID "
                  "where u.REQUIRED = 'YES' order by 1, 2")),
              QStringLiteral("MARKETING|NEW_CLIENT"));
    // The window has no answer yet and cancels, so the new client is refused after being asked.
    EXPECT_FALSE(TdmTags::CheckNewClientTags(QStringLiteral("#C1001"), QStringLiteral("Anna Parker")));
    EXPECT_EQ(windows.Shown, QStringList{QStringLiteral("Anna Parker")});
    windows.Shown.clear();
    // Stages 0 and 1 are confirmation and check-out. Both pass without a prompt although the
    // marketing question is still unanswered.
    for (int stage : {0, 1})
        EXPECT_TRUE(TdmTags::CheckClientTagsForStage(QStringLiteral("#C1001"), QString(), stage)) << stage;
    EXPECT_TRUE(windows.Shown.isEmpty());
    windows.Answer = QStringLiteral("YES");
    EXPECT_TRUE(TdmTags::CheckNewClientTags(QStringLiteral("#C1001"), QStringLiteral("Anna Parker")));
}

} // namespace
