/*
 * Drives the security administration windows from key press or method call down to the database
 * rows. Each test runs an in-process client and server on its own SQLite database, with a lookup
 * cache whose tables the editors change. A scripted presenter plays the user inside each dialog,
 * and a hook answers the password prompt of the rights check. Results are checked twice where it
 * matters: in the database by SQL, and in the cache for leftover changes or filters.
 */
#include "InProcessAppClient.h"
#include "PortalStandIn.h"
#include "TestDatabases.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uUser.h"
#include "Common/uAuditServiceHelper.h"
#include "Source/security/UfrmBaseFormClass.h"
#include "Source/security/UfrmQuorvelForm.h"
#include "Source/security/uSecurityTableFrame.h"
#include "Source/security/uilFormPolicyDlg.h"
#include "Source/security/uilSecurityDlg.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "ui/PageControl.h"
#include "vcl/Exceptions.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// One permission for each of two windows, both granted to Branch. The second window's rows let
// tests see whether an edit touches more than it should.
const char* const SeedStatements[] = {
    "INSERT INTO SECURITY_PERMISSIONS (PERMISSION, ACTIONS, ITEMS, FORMNAME) VALUES ('frmTest.Edit', 'Edit', "
    "'btnEdit', 'frmTest')",
    "INSERT INTO SECURITY_PERMISSIONS (PERMISSION, ACTIONS, ITEMS, FORMNAME) VALUES ('frmOther.View', 'View', '', "
    "'frmOther')",
    "INSERT INTO SECURITY_GROUPACCESS (GROUPNAME, PERMISSION) VALUES ('Branch', 'frmTest.Edit')",
    "INSERT INTO SECURITY_GROUPACCESS (GROUPNAME, PERMISSION) VALUES ('Branch', 'frmOther.View')",
};

// The administration keys over a real server: the in-process client's session belongs to the
// administrator; the password re-entry of the rights check answers for m_who, checked by the
// portal stand-in of a second server on the same database.
class SecurityAdminKeysTest : public testing::Test
{
protected:
    // The order matters: passwords exist before the log-on that uses one, and the seed rows are in
    // the database before MakeCache reads the lookup tables.
    void SetUp() override
    {
        m_app = std::make_unique<TInProcessAppClient>(m_db.UrlText());
        m_portal = std::make_unique<TPortalStandIn>(m_db.UrlText());
        for (const char* user : {"admin", "branch"})
            m_portal->SetPassword(QString::fromLatin1(user), Password(user));
        m_app->Pool().Call(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"),
                           {QStringLiteral("admin"), Password("admin")});
        for (const char* statement : SeedStatements)
            Run(QString::fromLatin1(statement));
        TGlobalCC::RegisterRightsModuleClass([](TGlobalCC* AOwner) -> TComponent* { return new TdmSecurity(AOwner); });
        // Stands in for the password dialog. It reads m_who when called, so a test can switch to
        // another user after SetUp, and it counts the prompts.
        TdmSecurity::PasswordForm() = [this](const QStringList&, const QString&, QString& AName, QString& APassword) {
            ++m_passwordPrompts;
            AName = m_who;
            APassword = Password(m_who.toLatin1().constData());
            return true;
        };
        MakeCache(true);
        m_presenter.OnMessage = [](const TMessageRequest&) { return mrOk; };
        m_scope = std::make_unique<TDialogPresenterScope>(m_presenter);
    }
    // The cache is released before the client it points to. The static hooks are cleared because
    // they outlive the fixture, and the password hook captures this, which would dangle in the
    // next test.
    void TearDown() override
    {
        m_scope.reset();
        m_cc.reset();
        TdmSecurity::PasswordForm() = nullptr;
        TGlobalCC::ReadSecurityAdminEnabled() = nullptr;
        TGlobalCC::RegisterRightsModuleClass(nullptr);
        TUserManager::FreeInstance();
        TAuditServiceHelper::FreeInstance();
        m_portal.reset();
        m_app.reset();
    }

    // Derived from the user name, so the stored password and the one answered at the prompt cannot
    // drift apart.
    static QString Password(const char* AUser) { return QStringLiteral("password of ") + QLatin1String(AUser); }

    // A lookup cache read with the administration switch as given; logged on as it is after log-on.
    void MakeCache(bool AAdminEnabled)
    {
        // The old cache goes first, and the switch reader is installed before the new cache is
        // built and loaded, so the new one sees the requested setting.
        m_cc.reset();
        TGlobalCC::ReadSecurityAdminEnabled() = [AAdminEnabled] { return AAdminEnabled; };
        m_cc = std::make_unique<TGlobalCC>(nullptr, &m_app->Client());
        m_cc->LoadLookupTables();
    }

    TResultSet Run(const QString& ASql) { return RunOnServer(m_app->Server(), ASql); }

    // Joins each row's values with a bar, such as "Branch|frmTest.Edit", and sorts the rows so
    // that comparisons do not depend on the order the server returns. Expected lists must
    // therefore be written in sorted order.
    QStringList Rows(const QString& ASql)
    {
        QStringList rows;
        for (const QVariantList& r : Run(ASql).Rows) {
            QStringList values;
            for (const QVariant& v : r)
                values.append(v.toString());
            rows.append(values.join(u'|'));
        }
        rows.sort();
        return rows;
    }

    // Answers the presenter's input prompts in turn.
    void AnswerInputs(const QStringList& AAnswers)
    {
        m_inputs = AAnswers;
        // Answers are used up from the front. Once none is left the callback returns false, which
        // counts as a cancelled prompt. Each new call replaces unused answers.
        m_presenter.OnInput = [this](const QString&, QString& AValue) {
            if (m_inputs.isEmpty())
                return false;
            AValue = m_inputs.takeFirst();
            return true;
        };
    }

    // Declared first and so destroyed last, after everything that works on the database.
    TTestDatabase m_db{TSqlBackend::SQLite};
    std::unique_ptr<TInProcessAppClient> m_app;
    std::unique_ptr<TPortalStandIn> m_portal;
    std::unique_ptr<TGlobalCC> m_cc;
    TScriptedDialogPresenter m_presenter;
    std::unique_ptr<TDialogPresenterScope> m_scope;
    QString m_who = QStringLiteral("admin");
    int m_passwordPrompts = 0;
    QStringList m_inputs;
};

// In the sorted order that Rows returns.
const QStringList SeededGroupAccess = {QStringLiteral("Branch|frmOther.View"), QStringLiteral("Branch|frmTest.Edit")};

TEST_F(SecurityAdminKeysTest, TheKeysAnswerOnlyWithTheSwitchOnAndCtrlHeld)
{
    struct TCase
    {
        bool Switch;
        Qt::KeyboardModifiers Modifiers;
        Qt::Key Key;
        const char* Shown; // the window the key opens, "" for none
    };
    // F8 has no window even with the switch on and Ctrl held. For the other keys, either condition
    // missing is enough to open nothing, and Shift does not replace Ctrl.
    const TCase cases[] = {
        {false, Qt::ControlModifier, Qt::Key_F8, ""},
        {false, Qt::ControlModifier, Qt::Key_F9, ""},
        {false, Qt::ControlModifier, Qt::Key_F10, ""},
        {false, Qt::ControlModifier, Qt::Key_F11, ""},
        {true, Qt::NoModifier, Qt::Key_F9, ""},
        {true, Qt::NoModifier, Qt::Key_F10, ""},
        {true, Qt::ShiftModifier, Qt::Key_F11, ""},
        {true, Qt::ControlModifier, Qt::Key_F8, ""},
        {true, Qt::ControlModifier, Qt::Key_F9, "uilLoginDlg"},
        {true, Qt::ControlModifier, Qt::Key_F10, "uilFormPolicyDlg"},
        {true, Qt::ControlModifier, Qt::Key_F11, "uilSecurityDlg"},
    };
    // Each window is cancelled at once, so the key presses must leave the data as seeded.
    m_presenter.OnForm = [](TForm&) { return mrCancel; };
    // Tracks the setting of the current cache, starting with the one from SetUp. The cache is
    // rebuilt only when a case differs, here at the first and the fifth case.
    bool switchOn = true;
    for (const TCase& c : cases) {
        // Turns the key code into its number for the trace: F9 lies 8 after F1, and adding 1 gives
        // 9.
        SCOPED_TRACE(QStringLiteral("switch %1, key F%2, modifiers %3")
                         .arg(c.Switch)
                         .arg(c.Key - Qt::Key_F1 + 1)
                         .arg(int(c.Modifiers))
                         .toStdString());
        if (c.Switch != switchOn)
            MakeCache(switchOn = c.Switch);
        // A root window without key preview gets the key itself; a base window previews the
        // key aimed at its focused edit.
        TfrmQuorvelForm root;
        root.setObjectName(QStringLiteral("frmTest"));
        root.show();
        TfrmBaseFormClass base;
        base.setObjectName(QStringLiteral("frmTest_2"));
        auto* edit = new QLineEdit(&base);
        base.show();
        for (QWidget* target : {static_cast<QWidget*>(&root), static_cast<QWidget*>(edit)}) {
            // Emptied for each target, so the comparison also catches a key that opens two
            // windows.
            m_presenter.Forms.clear();
            QTest::keyClick(target, c.Key, c.Modifiers);
            EXPECT_EQ(m_presenter.Forms.join(u','), QString::fromLatin1(c.Shown)) << target->metaObject()->className();
        }
    }
    // The only password asked for is the editors' rights check (remembered for 30 minutes after).
    EXPECT_EQ(m_passwordPrompts, 1);
    EXPECT_EQ(Rows(QStringLiteral("SELECT GROUPNAME, PERMISSION FROM SECURITY_GROUPACCESS")), SeededGroupAccess);
}

TEST_F(SecurityAdminKeysTest, OnlyAHolderOfTheSecuritySetupRightReachesTheEditors)
{
    TfrmQuorvelForm form;
    form.setObjectName(QStringLiteral("frmTest"));
    // An editor that opened by mistake would be accepted, not cancelled, and would also be listed
    // in Forms.
    m_presenter.OnForm = [](TForm&) { return mrOk; };
    m_who = QStringLiteral("branch");
    // Both editors go through the same loop, since the refusal must be identical for each.
    for (bool (TfrmQuorvelForm::*edit)() : {&TfrmQuorvelForm::EditFormPolicy, &TfrmQuorvelForm::EditUsersAndGroups}) {
        // Caught by hand because the message is compared too; the failure line is reached only if
        // no exception came.
        try {
            (form.*edit)();
            ADD_FAILURE() << "the branch user opened an editor";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), TdmSecurity::ResultMessage(TdmSecurity::rcNoPermission));
        }
    }
    // The refusal comes before any dialog is presented.
    EXPECT_TRUE(m_presenter.Forms.isEmpty());
    // Two editors were refused, so at least two audit rows are expected; the lower bound leaves
    // room for further entries.
    EXPECT_GE(Run(QStringLiteral("SELECT COUNT(*) FROM AUDIT WHERE ITEMNAME = 'frmFrontScreen.SecuritySetup'"))
                  .Rows.value(0)
                  .value(0)
                  .toInt(),
              2)
        << "each refusal is audited";

    // Without the lookup cache nothing opens either.
    m_cc.reset();
    EXPECT_THROW(form.EditUsersAndGroups(), EQVException);
    EXPECT_TRUE(m_presenter.Forms.isEmpty());
}

TEST_F(SecurityAdminKeysTest, TheUsersAndGroupsEditorSavesItsFiveTablesTogether)
{
    TfrmQuorvelForm form;
    // Plays a whole editing session. The dialog works on the tables of m_cc, so the test can
    // position a table directly and then press the dialog's buttons.
    m_presenter.OnForm = [this](TForm& AForm) {
        auto& dialog = dynamic_cast<TuilSecurityDlg&>(AForm);
        EXPECT_EQ(dialog.Caption(), QStringLiteral("Security Settings"));
        QStringList tabs;
        for (int i = 0; i < dialog.pcSecurity->PageCount(); ++i)
            tabs.append(dialog.pcSecurity->Page(i)->Caption());
        EXPECT_EQ(tabs, (QStringList{QStringLiteral("Users"), QStringLiteral("Groups"), QStringLiteral("Membership")}));
        // One of Branch's two permissions goes; the other must stay.
        EXPECT_TRUE(
            m_cc->qGroupAccess->Locate(QStringLiteral("GROUPNAME;PERMISSION"),
                                       QVariantList{QStringLiteral("Branch"), QStringLiteral("frmOther.View")}));
        // Delete takes the current row, which the Locate above has just set to frmOther.View.
        dialog.fraGroupAccess->btnDelete->click();
        // One answer for each key column, in column order: the group first, then the permission.
        AnswerInputs({QStringLiteral("Administrators"), QStringLiteral("frmTest.Edit")});
        dialog.fraGroupAccess->btnAdd->click();
        // Only the name is asked for; the group's number is assigned without a prompt and is
        // checked below.
        AnswerInputs({QStringLiteral("Drivers")});
        dialog.fraGroups->btnAdd->click();
        AnswerInputs({QStringLiteral("jo")});
        dialog.fraUsers->btnAdd->click();
        // The group and the user were added moments ago and are not saved yet, but can already be
        // used for a membership.
        AnswerInputs({QStringLiteral("jo"), QStringLiteral("Drivers")});
        dialog.fraMembers->btnAdd->click();
        AnswerInputs({QStringLiteral("jo"), QStringLiteral("frmOther.View")});
        dialog.fraUserAccess->btnAdd->click();
        // A key that is there already is not added twice; a cancelled prompt adds nothing.
        AnswerInputs({QStringLiteral("jo"), QStringLiteral("Drivers")});
        dialog.fraMembers->btnAdd->click();
        // The one answer serves the first prompt; the second finds the list empty and is
        // cancelled, so no half-filled row may remain.
        AnswerInputs({QStringLiteral("Nobody")});
        dialog.fraMembers->btnAdd->click();
        // The click sets the dialog's result, which is why the callback itself returns mrNone.
        dialog.btnOK->click();
        return mrNone;
    };
    EXPECT_TRUE(form.EditUsersAndGroups());
    EXPECT_EQ(m_presenter.Forms, QStringList{QStringLiteral("uilSecurityDlg")});

    // Branch lost frmOther.View and kept frmTest.Edit, so the save removed one row and not the
    // whole group's rights.
    EXPECT_EQ(Rows(QStringLiteral("SELECT GROUPNAME, PERMISSION FROM SECURITY_GROUPACCESS")),
              (QStringList{QStringLiteral("Administrators|frmTest.Edit"), QStringLiteral("Branch|frmTest.Edit")}));
    // Groups 1 and 2 were there before the edit; Drivers gets the next number, 3.
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT GROUPID, GROUPNAME FROM SECURITY_GROUPS")),
        (QStringList{QStringLiteral("1|Administrators"), QStringLiteral("2|Branch"), QStringLiteral("3|Drivers")}));
    // Only the login name was typed, so the ENABLED value was filled in for the new row.
    EXPECT_EQ(Rows(QStringLiteral("SELECT LOGINNAME, ENABLED FROM SECURITY_SECUSER")),
              QStringList{QStringLiteral("jo|-1")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT USERNAME, GROUPNAME FROM SECURITY_GROUPMEMBERS")),
              QStringList{QStringLiteral("jo|Drivers")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT LOGINNAME, PERMISSION FROM SECURITY_USERACCESS")),
              QStringList{QStringLiteral("jo|frmOther.View")});
    // After a successful save none of the five tables may hold pending changes, or a later save
    // would send them again.
    for (TMWClientQuery* q :
         {m_cc->qGroupAccess, m_cc->qGroupMembers, m_cc->qGroups, m_cc->qSecUser, m_cc->qUserAccess})
        EXPECT_FALSE(q->HasChanges()) << q->objectName().toStdString();
}

TEST_F(SecurityAdminKeysTest, ThePolicyEditorKeepsTheWindowsOwnPermissions)
{
    TfrmQuorvelForm form;
    // The suffix is deliberate: permissions are stored under "frmTest", the name up to the
    // underscore, not under this object name.
    form.setObjectName(QStringLiteral("frmTest_2"));
    // Starts at a count no table can have, so a callback that never ran would fail the check
    // below.
    int shownRows = -1;
    m_presenter.OnForm = [&](TForm& AForm) {
        auto& dialog = dynamic_cast<TuilFormPolicyDlg&>(AForm);
        // Counted while the dialog is open, when the table is narrowed to this window: one of the
        // two seeded rows.
        shownRows = m_cc->qPermissions->RecordCount();
        // Only the permission name is typed; the window name in the saved row comes from the form
        // being edited.
        AnswerInputs({QStringLiteral("frmTest.Delete")});
        dialog.fraPermissions->btnAdd->click();
        dialog.btnOK->click();
        return mrNone;
    };
    EXPECT_TRUE(form.EditFormPolicy());
    EXPECT_EQ(shownRows, 1) << "frmOther's permission is not the window's";
    EXPECT_EQ(Rows(QStringLiteral("SELECT PERMISSION, FORMNAME FROM SECURITY_PERMISSIONS")),
              (QStringList{QStringLiteral("frmOther.View|frmOther"), QStringLiteral("frmTest.Delete|frmTest"),
                           QStringLiteral("frmTest.Edit|frmTest")}));
    // The narrowing must end with the dialog, because the cache is shared. All three rows are
    // visible again: two seeded and one added.
    EXPECT_FALSE(m_cc->qPermissions->Filtered());
    EXPECT_EQ(m_cc->qPermissions->RecordCount(), 3);
}

TEST_F(SecurityAdminKeysTest, ACancelledOrRefusedEditLeavesTheTablesAsRead)
{
    TfrmQuorvelForm form;
    form.setObjectName(QStringLiteral("frmTest"));
    // Cancelled after an edit.
    m_presenter.OnForm = [this](TForm& AForm) {
        auto& dialog = dynamic_cast<TuilSecurityDlg&>(AForm);
        // No row is located first, so either seeded grant may go; the checks below cover the whole
        // set.
        dialog.fraGroupAccess->btnDelete->click();
        AnswerInputs({QStringLiteral("Drivers")});
        dialog.fraGroups->btnAdd->click();
        dialog.btnCancel->click();
        return mrNone;
    };
    EXPECT_FALSE(form.EditUsersAndGroups());
    EXPECT_EQ(Rows(QStringLiteral("SELECT GROUPNAME, PERMISSION FROM SECURITY_GROUPACCESS")), SeededGroupAccess);
    // The cache must be restored as well as the database: the deleted grant is back and the group
    // Drivers is gone, leaving two rows in each table.
    EXPECT_EQ(m_cc->qGroupAccess->RecordCount(), 2);
    EXPECT_EQ(m_cc->qGroups->RecordCount(), 2);
    EXPECT_FALSE(m_cc->qGroupAccess->HasChanges());
    EXPECT_FALSE(m_cc->qGroups->HasChanges());

    // Refused by the server: frmOther's permission name is taken, though this window does not show it.
    m_presenter.OnForm = [this](TForm& AForm) {
        auto& dialog = dynamic_cast<TuilFormPolicyDlg&>(AForm);
        // The table is narrowed to frmTest at this point, so the existing row with this name is
        // out of sight when the new one is added.
        AnswerInputs({QStringLiteral("frmOther.View")});
        dialog.fraPermissions->btnAdd->click();
        dialog.btnOK->click();
        return mrNone;
    };
    // The error reaches the caller, but the cache is put back first: the rejected row is dropped,
    // the filter is off and both seeded rows are visible.
    EXPECT_THROW(form.EditFormPolicy(), Exception);
    EXPECT_EQ(Rows(QStringLiteral("SELECT PERMISSION, FORMNAME FROM SECURITY_PERMISSIONS")),
              (QStringList{QStringLiteral("frmOther.View|frmOther"), QStringLiteral("frmTest.Edit|frmTest")}));
    EXPECT_FALSE(m_cc->qPermissions->HasChanges());
    EXPECT_FALSE(m_cc->qPermissions->Filtered());
    EXPECT_EQ(m_cc->qPermissions->RecordCount(), 2);
}

} // namespace
