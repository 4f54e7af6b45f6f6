/*
 * Runs the security setup window and its data module against an in-process server over a SQLite
 * test database. A test acts on the form's controls or calls the data module directly, then
 * compares what the client shows with what SQL run on the server returns. The fixture logs on,
 * seeds roles and items, and installs a scripted presenter that records each message and answers
 * it with m_answer. That answer must therefore be set before the click or tab change that raises
 * the question. Rights are checked by a newly made rights module, so a change counts once it has
 * reached the database.
 */
#include "InProcessAppClient.h"
#include "PortalStandIn.h"
#include "TestDatabases.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uSessionUser.h"
#include "ClientCommon/uUser.h"
#include "Common/uAuditServiceHelper.h"
#include "Source/securitysetup/UdmSecuritySetup.h"
#include "Source/securitysetup/UfrmSecuritySetup.h"
#include "Source/securitysetup/uSecuritySetupUIManager.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/DataGridParts.h"
#include "ui/Dialogs.h"
#include "ui/PageControl.h"
#include "ui/StdCtrls.h"
#include "vcl/Exceptions.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// District inherits from Area; item 21 is granted to Area, item 22 demands nothing.
const char* const SeedStatements[] = {
    "INSERT INTO SECROLE (SECROLEID, ROLENAME, EDITALLSITES, MASTERROLE) VALUES ('ROLE-A', 'Area', 0, '')",
    "INSERT INTO SECROLE (SECROLEID, ROLENAME, EDITALLSITES, MASTERROLE) VALUES ('ROLE-B', 'District', 0, 'ROLE-A')",
    "INSERT INTO SECCONITEMS (SECCONITEMID, PKEY, ITEMNAME, PWORD, AUDIT, FORMCAPTION, COMPCAPTION) "
    "VALUES ('i21', 21, 'frmT.Locked', -1, -1, 'Test', 'Locked')",
    "INSERT INTO SECCONITEMS (SECCONITEMID, PKEY, ITEMNAME, PWORD, AUDIT, FORMCAPTION, COMPCAPTION) "
    "VALUES ('i22', 22, 'frmT.Plain', 0, 0, 'Test', 'Plain')",
    "INSERT INTO SECROLEDEFS (SECROLEID, SECITEMID, PKEY) VALUES ('ROLE-A', 21, 'G21')",
};

// The security setup over a real server: the in-process client logged on as the
// administrator, the users through the portal stand-in of a second server on the database.
class SecuritySetupTest : public testing::Test
{
protected:
    // The order matters: the portal must know the password before Authenticate, the token of that
    // log-on feeds TSessionUser, and the rights module class is registered before TGlobalCC is
    // made.
    void SetUp() override
    {
        m_app = std::make_unique<TInProcessAppClient>(m_db.UrlText());
        m_portal = std::make_unique<TPortalStandIn>(m_db.UrlText());
        const QString password = QStringLiteral("admin's password");
        m_portal->SetPassword(QStringLiteral("admin"), password);
        // Logged on as the program does: the portal's token of the log-on authorises the user calls.
        const TIntf<IUser> admin = TUserManager::GetInstance()->Authenticate(QStringLiteral("admin"), password);
        TSessionUser::LogOn(&m_app->Client(), admin->GetUserName(), admin->GetPassword(), admin->GetToken());
        for (const char* statement : SeedStatements)
            Run(QString::fromLatin1(statement));
        TGlobalCC::RegisterRightsModuleClass([](TGlobalCC* AOwner) -> TComponent* { return new TdmSecurity(AOwner); });
        m_cc = std::make_unique<TGlobalCC>(nullptr, &m_app->Client());
        m_cc->LoadLookupTables();
        m_dm = std::make_unique<TdmSecuritySetup>(nullptr, &m_app->Client());
        // Replaces the key source with a counter, so new records get the predictable keys #K1, #K2
        // and so on, starting again for each test.
        m_dm->NewKey = [this] { return QStringLiteral("#K%1").arg(++m_keys); };
        // The lambda reads m_answer at the moment of the question, not at set-up, so a test can
        // switch from Yes to No between two steps.
        m_presenter.OnMessage = [this](const TMessageRequest&) { return m_answer; };
        m_scope = std::make_unique<TDialogPresenterScope>(m_presenter);
    }
    // Takes things down in the reverse order of SetUp. The modules and the session were given the
    // client of m_app, so they go while it still exists; the registered class and the singletons
    // outlive a test and are cleared by hand.
    void TearDown() override
    {
        m_scope.reset();
        m_dm.reset();
        m_cc.reset();
        TGlobalCC::RegisterRightsModuleClass(nullptr);
        TSessionUser::LogOff(&m_app->Client());
        TUserManager::FreeInstance();
        TAuditServiceHelper::FreeInstance();
        m_portal.reset();
        m_app.reset();
    }

    TResultSet Run(const QString& ASql) { return RunOnServer(m_app->Server(), ASql); }

    // A result without rows reads as 0, because value(0) yields a default where there is no
    // element.
    int Count(const QString& ASql) { return Run(ASql).Rows.value(0).value(0).toInt(); }

    // What a rights module made now answers for a user of the role (it reads the grants).
    int GrantCode(const QString& ARoleId, int AItem)
    {
        // Made afresh on each call so that grants read by an earlier module cannot answer. The
        // user's id, name and password are made up; the role and the item key are what the callers
        // vary.
        TdmSecurity security(m_cc.get());
        TIntf<IUser> user(new TAuthenticatedUser());
        user->SetId(QStringLiteral("U1"));
        user->SetUserName(QStringLiteral("someone"));
        user->SetPassword(QStringLiteral("secret"));
        user->SetRoleId(ARoleId);
        TAuditCheckRec rec;
        rec.ItemKey = AItem;
        return security.CheckRoleGrant(user, rec);
    }

    QStringList MessageTexts() const
    {
        // Texts come in the order the messages were raised and pile up until a test clears
        // Messages, which is why some tests clear the list or skip its start before comparing.
        QStringList texts;
        for (const TMessageRequest& m : m_presenter.Messages)
            texts.append(m.Text);
        return texts;
    }

    // Ticks or unticks "Allowed" of an item's row as a click in the grid does.
    void ToggleAllowed(TfrmSecuritySetup& AForm, int AItem)
    {
        // Locate moves the cursor of the display table; the grid then translates that record into
        // its own row, which need not have the same number. A failed ASSERT here leaves this
        // helper but not the calling test.
        TkbmMemTable* display = m_dm->mtRoleDefsDisplay;
        ASSERT_TRUE(display->Locate(QStringLiteral("SecItemID"), AItem));
        TDataGrid* grid = AForm.tvRoleDefs;
        const int row = grid->DisplayRowOfRecord(display->CurrentRow());
        const int column = grid->ColumnForField(QStringLiteral("Allowed"))->Index();
        ASSERT_TRUE(grid->Model()->ToggleCheck(grid->Model()->index(row, column)));
    }

    // The form on the grants of a role, every item shown.
    void ShowGrantsOf(TfrmSecuritySetup& AForm, const QString& ARoleName)
    {
        // The role and the filter box are set before the refresh click that loads the grants. A
        // name missing from the list gives index -1, and the closing ASSERT on RoleDefsShown
        // reports it.
        AForm.show();
        AForm.pcSecurity->SetActivePageIndex(TfrmSecuritySetup::tabRoleDefinitions);
        AForm.cbRoleName->setCurrentIndex(AForm.cbRoleName->findText(ARoleName));
        AForm.cbShowOnlyPassworded->setChecked(false);
        AForm.pbRefresh->click();
        ASSERT_EQ(m_dm->RoleDefsShown(), ARoleName);
    }

    // False means either an unticked row or no row for the item. In the second case AInherited is
    // left untouched, so the caller gives it a starting value.
    bool AllowedShown(int AItem, bool* AInherited = nullptr)
    {
        TkbmMemTable* display = m_dm->mtRoleDefsDisplay;
        if (!display->Locate(QStringLiteral("SecItemID"), AItem))
            return false;
        if (AInherited)
            *AInherited = display->FieldByName(QStringLiteral("Inherited"))->AsBoolean();
        return display->FieldByName(QStringLiteral("Allowed"))->AsBoolean();
    }

    // Declared first and so destroyed last, after the servers that work on this database.
    TTestDatabase m_db{TSqlBackend::SQLite};
    std::unique_ptr<TInProcessAppClient> m_app;
    std::unique_ptr<TPortalStandIn> m_portal;
    std::unique_ptr<TGlobalCC> m_cc;
    std::unique_ptr<TdmSecuritySetup> m_dm;
    int m_keys = 0;
    TScriptedDialogPresenter m_presenter;
    // Yes by default, so a save question is accepted unless a test says otherwise.
    TModalResult m_answer = mrYes;
    std::unique_ptr<TDialogPresenterScope> m_scope;
};

} // namespace

// Follows one grant along its whole path and back: a tick in the grid, the save, the row in
// SECROLEDEFS and the verdict of the rights check.
TEST_F(SecuritySetupTest, AGrantMadeAndTakenBackInTheWindowChangesTheRightsCheck)
{
    // The starting point: without this check, the later rcAllowed could come from a grant that was
    // there before. The role is not among the seeds; it comes with the test database.
    EXPECT_EQ(GrantCode(QStringLiteral("ROLE-BRANCH"), 21), TdmSecurity::rcNoPermission);
    TfrmSecuritySetup form(m_dm.get());
    ShowGrantsOf(form, QStringLiteral("Branch Staff"));
    EXPECT_FALSE(AllowedShown(21));

    ToggleAllowed(form, 21);
    form.btnSave->click();
    EXPECT_EQ(MessageTexts().value(0), QStringLiteral("Do you wish to save the change to the role Branch Staff?"));
    EXPECT_EQ(GrantCode(QStringLiteral("ROLE-BRANCH"), 21), TdmSecurity::rcAllowed);
    // Exactly one row, so the save neither loses the grant nor writes it twice.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM SECROLEDEFS WHERE SECROLEID = 'ROLE-BRANCH' AND SECITEMID = 21")),
        1);
    EXPECT_TRUE(AllowedShown(21));

    // The second click unticks the saved grant, so this save has to delete the row just counted.
    ToggleAllowed(form, 21);
    form.btnSave->click();
    EXPECT_EQ(GrantCode(QStringLiteral("ROLE-BRANCH"), 21), TdmSecurity::rcNoPermission);
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM SECROLEDEFS WHERE SECROLEID = 'ROLE-BRANCH' AND SECITEMID = 21")),
        0);
    // Area keeps its own grant.
    EXPECT_EQ(GrantCode(QStringLiteral("ROLE-A"), 21), TdmSecurity::rcAllowed);
}

// ROLE-B takes item 21 from its master ROLE-A and has no row of its own. A removal is therefore
// refused, and a renewed tick must not create a row.
TEST_F(SecuritySetupTest, AGrantOfAnAncestorIsNeitherRemovedNorAddedAgain)
{
    TfrmSecuritySetup form(m_dm.get());
    ShowGrantsOf(form, QStringLiteral("District"));
    bool inherited = false;
    EXPECT_TRUE(AllowedShown(21, &inherited));
    EXPECT_TRUE(inherited);
    // Counted before the edits; the same number at the end shows that the two saves together left
    // the number of grants unchanged.
    const int grants = Count(QStringLiteral("SELECT COUNT(*) FROM SECROLEDEFS"));

    ToggleAllowed(form, 21); // unticked
    form.btnSave->click();
    EXPECT_TRUE(MessageTexts().contains(
        QStringLiteral("Cannot remove access to : Test, Locked.\r\nThis is set in an ancestor!")));
    // The refused removal also puts the tick back, so the grid agrees with the rights in force.
    EXPECT_TRUE(AllowedShown(21));

    m_presenter.Messages.clear();
    // Two clicks bring the box back to its first state, yet the save question still comes. The
    // exact list below also proves that no refusal is raised this time.
    ToggleAllowed(form, 21); // unticked
    ToggleAllowed(form, 21); // ticked again: the ancestor already grants it
    form.btnSave->click();
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Do you wish to save the change to the role District?")});
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SECROLEDEFS")), grants);
}

// Item 21 is seeded with PWORD and AUDIT at -1, item 22 with both at 0. Opening the tab alone must
// apply the filter, without a refresh click.
TEST_F(SecuritySetupTest, OnlyPasswordedOrAuditedItemsAreShownAtFirst)
{
    TfrmSecuritySetup form(m_dm.get());
    form.show();
    form.pcSecurity->SetActivePageIndex(TfrmSecuritySetup::tabRoleDefinitions);
    EXPECT_TRUE(form.cbShowOnlyPassworded->isChecked());
    EXPECT_TRUE(m_dm->mtRoleDefsDisplay->Locate(QStringLiteral("SecItemID"), 21));
    EXPECT_FALSE(m_dm->mtRoleDefsDisplay->Locate(QStringLiteral("SecItemID"), 22));
}

TEST_F(SecuritySetupTest, DeclinedChangesStayUnsavedUntilTheClosingQuestionDropsThem)
{
    // Reads the caption from the server, while items holds the client's copy; comparing the two
    // tells an unsaved edit from a saved one.
    const auto caption = [this] {
        return Run(QStringLiteral("SELECT COMPCAPTION FROM SECCONITEMS WHERE PKEY = 21"))
            .Rows.value(0)
            .value(0)
            .toString();
    };
    const QString question = QStringLiteral("Do you wish to save the changes made?");
    TMWClientQuery* items = m_dm->qSetupItems;
    // Leaves the record in edit mode without a Post, so the form itself has to notice and finish
    // the pending edit when the tab is left.
    const auto rename = [&](TfrmSecuritySetup& AForm) {
        AForm.pcSecurity->SetActivePageIndex(TfrmSecuritySetup::tabSetupItems);
        ASSERT_TRUE(items->Locate(QStringLiteral("ITEMNAME"), QStringLiteral("frmT.Locked")));
        items->Edit();
        items->FieldByName(QStringLiteral("COMPCAPTION"))->SetAsString(QStringLiteral("Renamed"));
    };
    {
        // The three forms of this test share one data module. Each block must settle its edits
        // before it ends, or the next form would start with them.
        TfrmSecuritySetup form(m_dm.get());
        form.show();
        rename(form);
        // No, on leaving the tab: the edit stays on screen and is asked about on each leaving.
        m_answer = mrNo;
        // Leaving the items tab asks once here and once more below. Leaving the unchanged roles
        // tab in between asks nothing, hence two questions in total.
        form.pcSecurity->SetActivePageIndex(TfrmSecuritySetup::tabRoleSetup);
        form.pcSecurity->SetActivePageIndex(TfrmSecuritySetup::tabSetupItems);
        ASSERT_TRUE(items->Locate(QStringLiteral("ITEMNAME"), QStringLiteral("frmT.Locked")));
        EXPECT_EQ(items->FieldByName(QStringLiteral("COMPCAPTION"))->AsString(), QStringLiteral("Renamed"));
        form.pcSecurity->SetActivePageIndex(TfrmSecuritySetup::tabRoleSetup);
        EXPECT_EQ(MessageTexts(), (QStringList{question, question}));
        EXPECT_EQ(caption(), QStringLiteral("Locked")) << "nothing sent on a No";
        // Done asks for the tab, then once more for closing; that No drops the edit.
        form.pcSecurity->SetActivePageIndex(TfrmSecuritySetup::tabSetupItems);
        // ExecModal does not return until the form closes, so the click is queued beforehand and
        // runs once the modal loop handles events.
        QTimer::singleShot(0, &form, [&form] { form.pbDone->click(); });
        EXPECT_EQ(form.ExecModal(), mrOk);
        // mid(2) skips the two questions of the tab changes, leaving the pair raised by Done.
        EXPECT_EQ(MessageTexts().mid(2), (QStringList{question, TfrmSecuritySetup::ClosingQuestion}));
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(caption(), QStringLiteral("Locked"));
        // The dropped edit must be gone from the client's copy too, otherwise the next window
        // would show and offer it again.
        ASSERT_TRUE(items->Locate(QStringLiteral("ITEMNAME"), QStringLiteral("frmT.Locked")));
        EXPECT_EQ(items->FieldByName(QStringLiteral("COMPCAPTION"))->AsString(), QStringLiteral("Locked"));
    }
    {
        // A declined edit, then Yes to the closing question: sent.
        TfrmSecuritySetup form(m_dm.get());
        form.show();
        rename(form);
        m_answer = mrNo;
        form.pcSecurity->SetActivePageIndex(TfrmSecuritySetup::tabRoleSetup);
        m_answer = mrYes;
        // The tab now shown has no changes; the edit declined on the other tab is what brings up
        // the closing question, and Yes sends it.
        form.close();
        EXPECT_EQ(MessageTexts().last(), TfrmSecuritySetup::ClosingQuestion);
        EXPECT_EQ(caption(), QStringLiteral("Renamed"));
    }
    {
        // Yes on Save sends at once; nothing is left for the closing question.
        TfrmSecuritySetup form(m_dm.get());
        form.show();
        // Messages of the earlier blocks are still in the list, so the count is taken here and
        // compared as a difference.
        const qsizetype asked = MessageTexts().size();
        rename(form);
        // The block before already saved "Renamed", so rename alone would set the value the server
        // has; a new text makes a real change.
        items->Edit();
        items->FieldByName(QStringLiteral("COMPCAPTION"))->SetAsString(QStringLiteral("Renamed again"));
        m_answer = mrYes;
        form.btnSave->click();
        EXPECT_EQ(caption(), QStringLiteral("Renamed again"));
        form.close();
        EXPECT_EQ(MessageTexts().size(), asked + 1);
    }
}

TEST_F(SecuritySetupTest, ARoleNeverInheritsFromItself)
{
    struct TCase
    {
        const char* Role;
        const char* Master;
        const char* Message;
    };
    // The first row is a direct loop, the second an indirect one: ROLE-A to ROLE-B and, through
    // the seeded master, back to ROLE-A.
    const TCase cases[] = {
        {"ROLE-A", "ROLE-A", "Error : Role cannot inherit from itself!"},
        {"ROLE-A", "ROLE-B", "Error : Role cannot not inherit back to itself via other roles"}, // B inherits A
    };
    m_dm->OpenRoles();
    TMWClientQuery* roles = m_dm->qRoleSetup;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Master);
        m_presenter.Messages.clear();
        ASSERT_TRUE(roles->Locate(QStringLiteral("SECROLEID"), QString::fromLatin1(c.Role)));
        roles->Edit();
        roles->FieldByName(QStringLiteral("MASTERROLE"))->SetAsString(QString::fromLatin1(c.Master));
        // The check runs on Post and answers with a message rather than an exception. The record
        // stays, with its master emptied.
        roles->Post();
        EXPECT_EQ(MessageTexts(), QStringList{QString::fromLatin1(c.Message)});
        ASSERT_TRUE(roles->Locate(QStringLiteral("SECROLEID"), QString::fromLatin1(c.Role)));
        EXPECT_TRUE(roles->FieldByName(QStringLiteral("MASTERROLE"))->AsString().isEmpty());
    }
    m_dm->SaveRoles();
    // Qt treats a null and an empty QString as equal, so either form of "no master" passes.
    EXPECT_EQ(Run(QStringLiteral("SELECT MASTERROLE FROM SECROLE WHERE SECROLEID = 'ROLE-A'"))
                  .Rows.value(0)
                  .value(0)
                  .toString(),
              QString());
    // A chain that loops elsewhere does not hang the grants either.
    Run(QStringLiteral("UPDATE SECROLE SET MASTERROLE = 'ROLE-B' WHERE SECROLEID = 'ROLE-A'"));
    // The loop was written straight to the server, so the dataset opened earlier is closed to keep
    // its old rows from being used.
    m_dm->qRoleSetup->Close();
    // The chain starts at ROLE-B, goes on to ROLE-A and finds ROLE-B as its master again. It stops
    // there, so each role appears once, the asked one first.
    EXPECT_EQ(m_dm->RoleChainFilter(QStringLiteral("District")),
              QStringLiteral("(SECROLEID = 'ROLE-B') OR (SECROLEID = 'ROLE-A')"));
    EXPECT_THROW(m_dm->GetRoleIdByName(QStringLiteral("Nobody")), EQVException);
}

TEST_F(SecuritySetupTest, TheAuditSearchCoversWholeDaysAndStopsAt500Rows)
{
    // A TDateTime counts days, with the time of day as the fraction, so a whole number is
    // midnight.
    const double day = 46000;
    // Six fixed decimals keep 45999.9999 apart from 46000. The last arg call fills %3 and %4
    // together.
    auto audit = [this](int AKey, double AWhen, const char* AUser, const char* AItem) {
        Run(QStringLiteral("INSERT INTO AUDIT (AUDIT_PKEY, DATETIME, USERID, ITEMNAME) VALUES ('a%1', %2, '%3', '%4')")
                .arg(AKey)
                .arg(AWhen, 0, 'f', 6)
                .arg(QLatin1String(AUser), QLatin1String(AItem)));
    };
    audit(1, day - 0.0001, "U1", "frmT.Locked"); // the evening before
    audit(2, day, "U1", "frmT.Locked");
    audit(3, day + 0.999, "U2", "frmT.Locked");
    audit(4, day + 1, "U1", "frmT.Plain");    // the following midnight
    audit(5, day + 1.5, "U1", "frmT.Locked"); // the next day

    struct TCase
    {
        const char* User;
        const char* Item;
        QStringList Keys;
    };
    // The range runs from 46000 to 46001, both ends included: a2, a3 and a4 are in, a1 at
    // 45999.9999 and a5 at 46001.5 are out. "_All" lifts a condition, and an item is named by its
    // form and component captions. The name with an apostrophe must give an empty result, not an
    // SQL error.
    const TCase cases[] = {
        {"_All", "_All", {QStringLiteral("a2"), QStringLiteral("a3"), QStringLiteral("a4")}},
        {"U1", "_All", {QStringLiteral("a2"), QStringLiteral("a4")}},
        {"_All", "Test - Locked", {QStringLiteral("a2"), QStringLiteral("a3")}},
        {"U1", "Test - Plain", {QStringLiteral("a4")}},
        {"O'Brien", "_All", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.User) + " " + c.Item);
        // The start, 46000.4, lies after the end, 46000.2. Rows are found because the search
        // widens both to the whole day.
        m_dm->SearchAudit(QString::fromLatin1(c.User), QString::fromLatin1(c.Item), TDateTime(day + 0.4),
                          TDateTime(day + 0.2));
        QStringList keys;
        for (m_dm->qAudit->First(); !m_dm->qAudit->Eof(); m_dm->qAudit->Next())
            keys.append(m_dm->qAudit->FieldByName(QStringLiteral("AUDIT_PKEY"))->AsString());
        // Sorted because the order of the rows is not what this test checks.
        keys.sort();
        EXPECT_EQ(keys, c.Keys);
    }
    EXPECT_TRUE(m_presenter.Messages.isEmpty());
    try {
        m_dm->SearchAudit(QStringLiteral("_All"), QStringLiteral("Test - Missing"), TDateTime(day), TDateTime(day));
        ADD_FAILURE() << "no exception";
    } catch (const EQVException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Item Name not found!"));
    }

    QStringList rows;
    // 501 rows, one more than the limit in the test's name. The times run from 46003 to 46003.5,
    // so one day's search matches the full set.
    for (int i = 0; i < 501; ++i)
        rows.append(QStringLiteral("('b%1', %2, 'U3', 'frmT.Locked')").arg(i).arg(day + 3 + i / 1000.0, 0, 'f', 6));
    Run(QStringLiteral("INSERT INTO AUDIT (AUDIT_PKEY, DATETIME, USERID, ITEMNAME) VALUES ") + rows.join(u','));
    m_dm->SearchAudit(QStringLiteral("U3"), QStringLiteral("_All"), TDateTime(day + 3), TDateTime(day + 3));
    EXPECT_EQ(m_dm->qAudit->RecordCount(), TdmSecuritySetup::MaxAuditRows);
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Max Records reached!")});
}

TEST_F(SecuritySetupTest, AResetPasswordIsRandomAndOpensThePortal)
{
    m_dm->OpenUsers();
    TUser* users = m_dm->GetUsers();
    // ResetPassword takes no user; it works on the current record of the users dataset, so the
    // cursor has to be placed first.
    ASSERT_TRUE(users->CurrentDataSet()->Locate(QStringLiteral("FULLNAME"), QStringLiteral("branch")));
    const QString first = m_dm->ResetPassword();
    EXPECT_GE(first.size(), 12);
    EXPECT_NE(first, QStringLiteral("branch"));
    // A separate TUser logs on, so the new password is proved at the portal and not against the
    // dataset just changed.
    TUser check;
    EXPECT_NO_THROW(check.Authenticate(QStringLiteral("branch"), first));
    EXPECT_THROW(check.Authenticate(QStringLiteral("branch"), QStringLiteral("branch")), EQVException);
    // A second reset of the same user gives another password, so it is not derived from the user's
    // data.
    EXPECT_NE(m_dm->ResetPassword(), first);
}

TEST_F(SecuritySetupTest, TheEntryOpensTheWindowOnlyForAHolderOfTheRight)
{
    const QString branchPassword = QStringLiteral("branch's password");
    m_portal->SetPassword(QStringLiteral("branch"), branchPassword);
    QString who;
    // Stands in for the password dialog: it fills in name and password and returns true. It
    // captures who by reference, so one function serves both attempts.
    TdmSecurity::PasswordForm() = [&](const QStringList&, const QString&, QString& AName, QString& APassword) {
        AName = who;
        APassword = who == QLatin1String("admin") ? QStringLiteral("admin's password") : branchPassword;
        return true;
    };
    // The hook is static and refers to locals of this test, so it is cleared on any way out, a
    // failed check or an exception included.
    const auto unregister = qScopeGuard([] { TdmSecurity::PasswordForm() = nullptr; });
    // Ends a form with mrOk at once, so no modal loop waits for a user; the presenter still
    // records the form's name.
    m_presenter.OnForm = [](TForm&) { return mrOk; };

    who = QStringLiteral("branch");
    EXPECT_THROW(TSecuritySetupUIManager::GetInstance()->ShowSecuritySetup(), Exception);
    // The refusal must come before the window is presented, not just close it afterwards.
    EXPECT_FALSE(m_presenter.Forms.contains(QStringLiteral("frmSecuritySetup")));

    who = QStringLiteral("admin");
    EXPECT_TRUE(TSecuritySetupUIManager::GetInstance()->ShowSecuritySetup());
    EXPECT_TRUE(m_presenter.Forms.contains(QStringLiteral("frmSecuritySetup")));
}
