/*
 * Exercises the client list end to end: the SQL built by the data module, the search form, the
 * list window, the UI manager and the audit step of saving a client. A test that needs a form
 * shown stores a callback in FormAnswers under the form's name; the callback plays the user while
 * ShowList or ShowClientSearch is running, and its return value is the modal result. Tests that
 * trigger actions on a list directly need no callback. Expected rows come from four fixture
 * clients, #C1001 to #C1004, of which only #C1002 is a company. Doubles registered with
 * TUIManagerRegistry take the place of the bulk tag update and the change notes, and record what
 * reaches them.
 */
#include "ClientTestSupport.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/clients/IClientTagBulkUpdate.h"
#include "Source/clients/UfrmClientListSearch.h"
#include "Source/clients/fClientList.h"
#include "Source/clients/uClientListUIHelper.h"
#include "Source/clients/uClientUIManager.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "Source/criteria/uQuorvelCriteriaSets.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// GoogleTest finds this by argument-dependent lookup, so it must sit in the global namespace
// beside QString. Inside the unnamed namespace below it would not be found, and failures would
// print QString values without this readable form.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// Records the request instead of showing a dialog. One call adds one string, however many clients
// it names, so the size of Numbers is the number of calls.
class TTagBulkUpdateDouble : public IClientTagBulkUpdate
{
public:
    TModalResult ShowTagBulkUpdateForClients(const QString& AClientNumbers) override
    {
        Numbers.append(AClientNumbers);
        return mrOk;
    }
    QStringList Numbers;
};

class ClientListTest : public ClientFixture
{
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        RegisterQuorvelCriteriaUnit();
        // The factory hands out the address of a fixture member, so the fixture keeps ownership
        // and the registration must not outlive it.
        m_registrations.Add(TUIManagerRegistry::Register<IClientTagBulkUpdate>([this] { return &m_tags; }));
    }
    // Undoes SetUp in reverse: the registration goes while m_tags still exists, and the base
    // fixture goes last because the other two were set up on top of it.
    void TearDown() override
    {
        m_registrations.Clear();
        UnregisterQuorvelCriteriaUnit();
        ClientFixture::TearDown();
    }

    // Extra private clients "#X1".. numbered from AFirst, in a few statements.
    void AddClients(int AFirst, int ACount)
    {
        // Writes at most 500 rows per insert. AddClients(1, 2995) starts at 1, 501 and so on up to
        // 2501, which makes six statements, the last with 495 rows. A count of zero runs no
        // statement.
        for (int start = AFirst; start < AFirst + ACount; start += 500) {
            QStringList values;
            for (int i = start; i < std::min(AFirst + ACount, start + 500); ++i)
                values.append(QStringLiteral("('#X%1', 'P', 'BULK')").arg(i));
            Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Client Type\", \"Name\") values ")
                 + values.join(u','));
        }
    }

    TTagBulkUpdateDouble m_tags;
};

TEST_F(ClientListTest, TheDataModuleSqlFollowsTheCriteriaInOrder)
{
    struct Case
    {
        const char* Title;
        TClientSearchCriteria Criteria;
        QString Condition;
    };
    // The cases below show the type codes: 0 gives 'P', 1 gives 'C', and 2 adds no type condition.
    auto criteria = [](int AType, const QString& ANo, const QString& AName, const QString& APostCode) {
        TClientSearchCriteria c;
        c.ClientType = AType;
        c.ClientNo = ANo;
        c.Name = AName;
        c.PostCode = APostCode;
        return c;
    };
    const QList<Case> cases = {
        {"both types and nothing typed: no condition", criteria(2, {}, {}, {}), QString()},
        {"company only", criteria(1, {}, {}, {}), QStringLiteral(" WHERE \"Client\".\"Client Type\" = 'C'")},
        {"an asterisk becomes a LIKE, a quote is doubled", criteria(0, {}, QStringLiteral("O'BR*"), {}),
         QStringLiteral(" WHERE \"Client\".\"Client Type\" = 'P' AND (\"Client\".\"Name\" LIKE 'O''BR%')")},
        {"a plain value is an equality; the texts join with AND in their order",
         criteria(2, QStringLiteral("#C1"), QStringLiteral("PARKER"), QStringLiteral("NM1*")),
         QStringLiteral(" WHERE (\"Client\".\"Client No\" = '#C1') AND (\"Client\".\"Name\" = 'PARKER')"
                        " AND (\"Client\".\"Contact Post Code\" LIKE 'NM1%')")},
    };
    auto dm = NewModule();
    // The comparison is on the exact text, so column order, spacing and the FIRST 3000 cap are all
    // fixed here. Adjacent literals join without a gap, which is why "Contact " keeps its trailing
    // space before "Address1".
    const QString head = QStringLiteral(
        "SELECT FIRST 3000 \"Client\".\"Client No\", \"Client\".\"Client Type\", \"Client\".\"Account No\", "
        "\"Client\".\"Name\", "
        "\"Client\".\"Name2\", \"Client\".\"Licence No\", \"Client\".\"ClientStatus\", \"Client\".\"Contact "
        "Address1\", "
        "\"Client\".\"Contact Post Code\", \"Client\".\"Contact Address2\", \"Client\".\"Contact Town\", "
        "\"Client\".\"Contact County\" FROM \"Client\"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        // Replaces the whole criteria object, so nothing from the previous case leaks into the
        // next one through the shared module.
        dm->SearchCriteria() = c.Criteria;
        EXPECT_EQ(dm->BuildClientListSQL(), head + c.Condition);
    }
}

TEST_F(ClientListTest, TheDataModuleSearchOpensTheClientsFoundOnlyWhenSearched)
{
    auto dm = NewModule();
    FormAnswers[QStringLiteral("frmClientListSearch")] = [](TForm& AForm) {
        auto& search = static_cast<TfrmClientListSearch&>(AForm);
        EXPECT_TRUE(search.btnNewAddDriver->isHidden());
        // Asterisks on both sides match an O anywhere in the name. Together with the private type
        // this leaves #C1003 and #C1004; PARKER, #C1001, has no O.
        search.edtName->setText(QStringLiteral("*O*"));
        search.rbPrivate->setChecked(true);
        search.Search();
        return TModalResult(TfrmClientListSearch::SearchResult);
    };
    EXPECT_EQ(dm->ShowClientSearch(0), TfrmClientListSearch::SearchResult);
    EXPECT_TRUE(dm->SearchCriteria().Searched);
    QStringList found;
    for (dm->qClientList()->First(); !dm->qClientList()->Eof(); dm->qClientList()->Next())
        found.append(dm->qClientList()->FieldByName(QStringLiteral("Client No"))->AsString());
    // Sorted because the order of the rows is not what is being tested.
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("#C1003"), QStringLiteral("#C1004")}));

    // A cancelled search leaves the list closed and the criteria reset.
    dm->qClientList()->Close();
    FormAnswers[QStringLiteral("frmClientListSearch")] = [](TForm& AForm) {
        auto& search = static_cast<TfrmClientListSearch&>(AForm);
        search.edtName->setText(QStringLiteral("PARKER"));
        search.Cancel();
        return mrCancel;
    };
    EXPECT_EQ(dm->ShowClientSearch(0), mrCancel);
    // The first search left Searched true and this one typed a name before cancelling, so false
    // here proves a real reset.
    EXPECT_FALSE(dm->SearchCriteria().Searched);
    // The list was closed before the second search, so it could only be active here if the
    // cancelled search had opened it.
    EXPECT_FALSE(dm->qClientList()->Active());
}

TEST_F(ClientListTest, ASearchTextPicksTheCriterionByItsFirstCharacter)
{
    struct Case
    {
        QString Text;
        const char* Item;
        QString Value;
        const char* Item2;
        QString Value2;
        QString Found;
    };
    // Only the first character is taken as the prefix: "##C1002" loses one # and looks for account
    // "#C1002". An apostrophe selects the licence number. Without a prefix the text is a name,
    // split at "!" into two names, and the trailing space after DAVID is dropped.
    const QList<Case> cases = {
        {QStringLiteral("##C1002"), "AccountNo", QStringLiteral("#C1002"), nullptr, {}, QStringLiteral("#C1002")},
        {QStringLiteral("'HOLLI907220S99AB"),
         "LicenceNumber",
         QStringLiteral("HOLLI907220S99AB"),
         nullptr,
         {},
         QStringLiteral("#C1003")},
        {QStringLiteral("OKAFOR!DAVID "), "ClientName", QStringLiteral("OKAFOR"), "ClientName2",
         QStringLiteral("DAVID"), QStringLiteral("#C1004")},
        {QStringLiteral("PARKER"), "ClientName", QStringLiteral("PARKER"), nullptr, {}, QStringLiteral("#C1001")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        TfrmClientList list;
        QString status;
        // Starts as true, the opposite of the expected value, so the check fails if the callback
        // never runs.
        bool panelShown = true;
        FormAnswers[QStringLiteral("frmClientList")] = [&](TForm&) {
            TQuorvelClientCriteria* criteria = list.Helper()->Criteria();
            EXPECT_EQ(criteria->GetItemValue(QString::fromLatin1(c.Item)).toString(), c.Value);
            if (c.Item2)
                EXPECT_EQ(criteria->GetItemValue(QString::fromLatin1(c.Item2)).toString(), c.Value2);
            status = list.lblStatus->text();
            panelShown = list.actFind->isChecked();
            return mrOk;
        };
        // With mrOk the return value is the number of the client the list stands on, here the
        // single match.
        EXPECT_EQ(list.ShowList(true, c.Text, QString()), c.Found);
        EXPECT_EQ(status, QStringLiteral("  1 Clients Found. "));
        EXPECT_FALSE(panelShown);
    }

    // A bare prefix is no search: the list opens empty, not with every client.
    for (const QString& bare : {QStringLiteral("#"), QStringLiteral("'"), QStringLiteral(" # ")}) {
        SCOPED_TRACE(bare.toStdString());
        TfrmClientList list;
        // Minus one can't be a row count, so the check below also fails if the window was never
        // shown.
        int rows = -1;
        FormAnswers[QStringLiteral("frmClientList")] = [&](TForm&) {
            // A missing or closed data set counts as no rows, since the test only cares that no
            // clients are listed.
            rows = list.grdClients->DataSet() && list.grdClients->DataSet()->Active()
                       ? list.grdClients->DataSet()->RecordCount()
                       : 0;
            return mrCancel;
        };
        list.ShowList(true, bare, QString());
        EXPECT_EQ(rows, 0);
    }
}

TEST_F(ClientListTest, TheStatusLineShowsTheCapAtExactly3000Rows)
{
    const QString capText = QStringLiteral("Max records (3000) reached - refine Search Criteria.");
    TfrmClientList list;
    // The four fixture clients bring the total to 2999, one below the cap, so the status must not
    // mention it yet.
    AddClients(1, 2995); // 2999 clients in all
    list.actSearch->trigger();
    EXPECT_EQ(list.grdClients->DataSet()->RecordCount(), 2999);
    EXPECT_EQ(list.lblStatus->text(), QStringLiteral("  2999 Clients Found. "));
    // Numbering goes on from 2996, so no client number is inserted twice.
    AddClients(2996, 2); // 3001: the list stops at 3000
    list.actSearch->trigger();
    EXPECT_EQ(list.grdClients->DataSet()->RecordCount(), 3000);
    // The cap text follows the usual count and does not replace it.
    EXPECT_EQ(list.lblStatus->text(), QStringLiteral("  3000 Clients Found. ") + capText);
}

TEST_F(ClientListTest, TypeFiltersFixTheTypeAndDisableTheOtherKindOfNewClient)
{
    struct Case
    {
        QString Filter;
        bool NewPrivate;
        bool NewCompany;
        bool TypeEnabled;
        QStringList Found;
    };
    // A filter of P or C limits the rows to that type, leaves only the matching New action enabled
    // and locks the type control. An empty filter leaves everything open.
    const QList<Case> cases = {
        {QStringLiteral("P"),
         true,
         false,
         false,
         {QStringLiteral("#C1001"), QStringLiteral("#C1003"), QStringLiteral("#C1004")}},
        {QStringLiteral("C"), false, true, false, {QStringLiteral("#C1002")}},
        {QString(),
         true,
         true,
         true,
         {QStringLiteral("#C1001"), QStringLiteral("#C1002"), QStringLiteral("#C1003"), QStringLiteral("#C1004")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Filter.toStdString());
        TfrmClientList list;
        FormAnswers[QStringLiteral("frmClientList")] = [&](TForm&) {
            EXPECT_EQ(list.actNewPrivate->isEnabled(), c.NewPrivate);
            EXPECT_EQ(list.actNewCompany->isEnabled(), c.NewCompany);
            EXPECT_EQ(list.Helper()->Criteria()->ClientItem(QStringLiteral("ClientType"))->Control()->isEnabled(),
                      c.TypeEnabled);
            list.actSearch->trigger();
            QStringList found;
            TDataSet* ds = list.grdClients->DataSet();
            for (ds->First(); !ds->Eof(); ds->Next())
                found.append(ds->FieldByName(QStringLiteral("Client No"))->AsString());
            found.sort();
            EXPECT_EQ(found, c.Found);
            return mrOk;
        };
        list.ShowList(true, QString(), c.Filter);
    }
}

TEST_F(ClientListTest, SelectingOnAnEmptyListGivesNoNumber)
{
    TfrmClientList list;
    FormAnswers[QStringLiteral("frmClientList")] = [&](TForm&) {
        EXPECT_EQ(list.grdClients->DataSet()->RecordCount(), 0);
        // With no row to stand on, the open action is disabled; the cancelled window then returns
        // an empty number.
        EXPECT_FALSE(list.actOpen->isEnabled());
        return mrCancel;
    };
    EXPECT_EQ(list.ShowList(true, QStringLiteral("NOBODY BY THAT NAME"), QString()), QString());
}

TEST_F(ClientListTest, MarketingTagsGoToTheBulkUpdateForTheSelectedClients)
{
    TfrmClientList list;
    list.actSearch->trigger();
    TDataSet* ds = list.grdClients->DataSet();
    QList<int> records;
    // RecNo counts from 1 while SelectRecords takes positions from 0, hence the subtraction when
    // the private clients are collected.
    for (ds->First(); !ds->Eof(); ds->Next())
        if (ds->FieldByName(QStringLiteral("Client Type"))->AsString() == QLatin1String("P"))
            records.append(ds->RecNo() - 1);
    list.grdClients->SelectRecords(records);
    // Opening works on one client, so it is disabled while three rows are selected.
    EXPECT_FALSE(list.actOpen->isEnabled());
    list.actUpdateMarketingTags->trigger();
    // An assertion that stops the test, because first() below must not be called on an empty list.
    ASSERT_EQ(m_tags.Numbers.size(), 1);
    // The numbers arrive as one string separated by a comma and a space.
    QStringList numbers = m_tags.Numbers.first().split(QStringLiteral(", "));
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("#C1001"), QStringLiteral("#C1003"), QStringLiteral("#C1004")}));
}

TEST_F(ClientListTest, ThePrintedGridHoldsTheShownColumnsAndRows)
{
    TfrmClientList list;
    list.actSearch->trigger();
    const QString html = list.PrintableGrid();
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Client No.</th><th>Account No.</th><th>Type</th>")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<td>#C1004</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>Private</td>")));
    // The header is a row too, so four clients give five rows.
    EXPECT_EQ(html.count(QStringLiteral("<tr>")), list.grdClients->DataSet()->RecordCount() + 1);
}

TEST_F(ClientListTest, TheUIManagerMakesOnlyTheTwoKindsAndEditsInModeOne)
{
    // Starts non-empty so that the check shows the call cleared it. Kind 2 is neither of the two
    // kinds, so no form may appear either.
    QString number = QStringLiteral("left over");
    TClientUIManager::GetInstance()->NewClientOfKind(2, number);
    EXPECT_EQ(number, QString());
    EXPECT_TRUE(m_presenter.Forms.isEmpty());
    // A window closed without saving is no refusal in mode 1.
    EXPECT_NO_THROW(TClientUIManager::GetInstance()->EditClient(QStringLiteral("#C1001"), QStringLiteral("P"), true));
    // Constructing the manager directly throws; callers have to go through GetInstance.
    EXPECT_THROW(TClientUIManager(), EClientUIManager);
}

} // namespace

#include "Source/clients/IClientNeighbours.h"
#include "Source/clients/fClient.h"
#include "Common/uResolveBatch.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "memtable/DataSource.h"

namespace {

class TChangeNotesDouble : public IClientChangeNotes
{
public:
    void AddClientNote(TResolveBatch& ABatch, const QString& AText, const QString& AClientNo,
                       const QString& ANoteType) override
    {
        // The note is queued on the batch and appears in Notes only once the batch runs its
        // callback. The texts are captured by copy because the reference parameters may be gone by
        // then.
        ABatch.AfterStored([=, this] { Notes.append(ANoteType + u'|' + AClientNo + u'|' + AText); });
    }
    QStringList Notes;
};

// A client window whose tracked change is whether the name changed.
class TTestClientWindow : public TfrmClient
{
public:
    using TfrmClient::TfrmClient;
    // The empty overrides keep the billing and web access parts out of the test, so AuditSave can
    // run without them.
    void LoadBillingScheduleFrame() override {}
    void LoadBillingFrame() override {}
    void SaveBillingSchedule() override {}
    void AddWebAccessToSave(TResolveBatch&) override {}
    bool HasTrackedChanges() override { return Changed; }
    // Fixed text that must come back as the second line of the recorded note.
    QString GetChangeAuditText() override { return QStringLiteral("Name: PARKER -> PARKES"); }
    void Save() override { FinishSave(); }
    int ClientKind() const override { return TdmClient::ckPrivate; }
    bool Changed = false;
};

TEST_F(ClientListTest, ASavedTrackedChangeLeavesANoteOnlyWhenAllowed)
{
    TChangeNotesDouble notes;
    // Declared after notes and therefore destroyed before it, so the factory never points to a
    // dead object.
    const TRegistration clientChangeNotesRegistration =
        TUIManagerRegistry::Register<IClientChangeNotes>([&notes] { return &notes; });
    struct Case
    {
        const char* Title;
        bool Track;
        bool Changed;
        bool Allowed;
        bool Refused;
        bool Noted;
    };
    // A note needs tracking on, a change and permission together. The first two cases are allowed,
    // so their missing note can't be put down to a refusal.
    const Case cases[] = {
        {"tracking off", false, true, true, false, false},
        {"nothing tracked changed", true, false, true, false, false},
        {"refused", true, true, false, true, false},
        {"allowed", true, true, true, false, true},
    };
    auto dm = NewModule();
    dm->OpenClient(QStringLiteral("#C1001"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        notes.Notes.clear();
        // Set on every pass because the setting lives in the shared configuration, not in the
        // window, and would carry over from the previous case.
        QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientDetailsTrackChanges(c.Track);
        TTestClientWindow window(dm.get());
        window.dsClient()->SetDataSet(dm->qPersonalClient());
        window.Changed = c.Changed;
        bool asked = false;
        // Stands in for the permission check: the return value decides whether the save goes on,
        // and the user name filled in here ends up in the note.
        window.CheckSaveRight = [&](const QString& AClientNo, QString& AUser) {
            asked = true;
            EXPECT_EQ(AClientNo, QStringLiteral("#C1001"));
            AUser = QStringLiteral("branch");
            return c.Allowed;
        };
        if (c.Refused) {
            try {
                // A refusal must leave AuditSave by exception. ADD_FAILURE doesn't throw, so the
                // checks after the branch still run if it returns normally.
                window.AuditSave();
                ADD_FAILURE() << "a refused save went on";
            } catch (const EfrmClient& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Client details save cancelled"));
            }
        } else {
            window.AuditSave();
        }
        // Permission is asked for only when tracking is on and something changed; otherwise the
        // save goes through without a question.
        EXPECT_EQ(asked, c.Track && c.Changed);
        // The recorded form is note type, client number and text, joined by bars. The text names
        // the user, then gives the audit text after a line break.
        EXPECT_EQ(notes.Notes,
                  c.Noted ? QStringList{QStringLiteral("CLIENT_MOD|#C1001|Client record modified by user : branch\r\n"
                                                       "Name: PARKER -> PARKES")}
                          : QStringList{});
    }
}

} // namespace
