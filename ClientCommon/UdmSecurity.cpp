/*
 * Decides whether a user may carry out a named item, asks for a password, note or confirmation
 * where the item demands it, and has the outcome audited. A check reads the item's demands,
 * compares the user's role with the grants, shows the note or warning and writes the audit row
 * before it throws or returns. Items and roles are local copies of the cache's tables, while
 * grants come from a query opened on first need. The logged-on, remembered and portal users are
 * separate objects, and a password prompt does not change the logged-on one. Lookups move the
 * cursors of the shared tables, so field values must be read before the next lookup.
 */
#include "UdmSecurity.h"

#include "ClientCommon/uPasswordInputQuery.h"

#include "Common/quorvel.common.logging.h"
#include "Common/uAuditServiceHelper.h"
#include "Common/uNoteEntityKind.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwPooledSimpleClient.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/StringList.h"
#include "contracts/SecurityServiceContract.h"

#include <QApplication>
#include <QMessageBox>
#include <QScopeGuard>

#include <memory>

namespace {

const QString DesktopPrivilege = QStringLiteral("quorvel-desktop-access");

const QString RoleDefsStatement = QStringLiteral(
    "select SECROLEDEFS.SECROLEID, SECROLEDEFS.SECITEMID, SECCONITEMS.ITEMNAME, SECCONITEMS.AUDIT, SECCONITEMS.PWORD, "
    "SECCONITEMS.EDITATSITE, SECCONITEMS.TIMEOUT from SECROLEDEFS join SECCONITEMS on SECROLEDEFS.SECITEMID = "
    "SECCONITEMS.PKEY");

// A missing column and a null value both count as not set, so callers can pass the result of
// FindField without testing it. Text below follows the same rule with an empty string.
bool Flag(const TField* AField)
{
    return AField && !AField->IsNull() && AField->AsInteger() != 0;
}

QString Text(const TField* AField)
{
    return AField && !AField->IsNull() ? AField->AsString() : QString();
}

// False on a table that was never filled (no such field).
bool LocateIn(TkbmMemTable* ATable, const QString& AField, const QString& AValue, TLocateOptions AOptions = {})
{
    return ATable->Active() && ATable->FindField(AField) && ATable->Locate(AField, AValue, AOptions);
}

// Reads the clock that NewEmptyUser also hands to its users, so a logged expiry and the current
// time beside it come from one source even when that clock is replaced.
TDateTime ClockNow()
{
    return TUser::UserClock() ? TUser::UserClock()() : Now();
}

} // namespace

// The position in the list is the result code, so the order of the entries must match the codes.
// An empty text means CheckAccess has nothing to throw for that code; a code outside the list
// gives an empty text too.
QString TdmSecurity::ResultMessage(int ACode)
{
    static const QStringList messages = {QString(),
                                         QStringLiteral("Password Not Found"),
                                         QStringLiteral("You do not have permission!"),
                                         QStringLiteral("Key not found in database"),
                                         QStringLiteral("Cannot edit from this site"),
                                         QStringLiteral("Could not logon"),
                                         QString(),
                                         QStringLiteral("Warning Aborted"),
                                         QString()};
    return messages.value(ACode);
}

TdmSecurity::TPasswordForm& TdmSecurity::PasswordForm()
{
    static TPasswordForm form;
    return form;
}

TdmSecurity::TWarningBox& TdmSecurity::WarningBox()
{
    // Without a GUI application no box can be shown, and the answer is no: an item with a warning
    // then ends as rcWarningAborted instead of passing unconfirmed.
    static TWarningBox box = [](const QString& AText) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return false;
        return QMessageBox::information(nullptr, QString(), AText, QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;
    };
    return box;
}

TdmSecurity::TNoteWindow& TdmSecurity::NoteWindow()
{
    static TNoteWindow window;
    return window;
}

std::function<QString()>& TdmSecurity::CurrentSite()
{
    static std::function<QString()> site = [] { return GlobalCC() ? GlobalCC()->GetThisSiteID() : QString(); };
    return site;
}

// Null until the cache exists and its rights module is a TdmSecurity, so callers have to test the
// result.
TdmSecurity* GetSecurity()
{
    return GlobalCC() ? qobject_cast<TdmSecurity*>(GlobalCC()->RightsModule()) : nullptr;
}

TdmSecurity::TdmSecurity(TGlobalCC* ACache) : TdmBaseDataClass(ACache, ACache ? ACache->kbmmwPlClient() : nullptr)
{
    setObjectName(QStringLiteral("dmSecurity"));
    qCheckItems = new TkbmMemTable(this);
    qCheckItems->setObjectName(QStringLiteral("qCheckItems"));
    qSecRole = new TkbmMemTable(this);
    qSecRole->setObjectName(QStringLiteral("qSecRole"));
    // The rows are copied once, here. If the cache table is not open yet, the local one stays
    // closed and LocateIn finds nothing in it, which leaves each role without rights.
    if (ACache && ACache->mtSecItems->Active())
        qCheckItems->LoadFromDataSet(ACache->mtSecItems, mtcpoStructure);
    if (ACache && ACache->mtSecRole->Active())
        qSecRole->LoadFromDataSet(ACache->mtSecRole, mtcpoStructure);

    auto query = [this](const char* AName) {
        auto* q = new TMWClientQuery(this);
        q->setObjectName(QString::fromLatin1(AName));
        q->SetClient(kbmmwPlClient());
        return q;
    };
    qRoleDefs = query("qRoleDefs");
    qRoleDefs->SetSQL(RoleDefsStatement);
    qAuditHistory = query("qAuditHistory");
    qAuditHistory->SetSQL(QStringLiteral("select * from AUDIT"));
    qSaveNotes = query("qSaveNotes");
    // The condition matches no row: opening this query yields the table's columns and an empty
    // set, not the stored history.
    qSaveNotes->SetSQL(QStringLiteral("select * from notes_history where 1 = 0"));
    qSaveNotes->SetKeyFields(QStringLiteral("notes_history_pkey"));
    qSaveNotes->SetTableName(QStringLiteral("notes_history"));

    for (const auto& [name, seconds] :
         std::initializer_list<std::pair<const char*, const char*>>{{"frmAllocChartVehicle", "10"},
                                                                    {"frmAllocChart", "10"},
                                                                    {"formNewAllocationChart", "10"},
                                                                    {"frmBookList", "10"},
                                                                    {"frmDailyDiary", "10"},
                                                                    {"frmVehicleList", "30"},
                                                                    {"frmClientList", "10"},
                                                                    {"frmClientListSearch", "10"},
                                                                    {"frmFrontScreen", "5"},
                                                                    {"frmDailyDiaryNew", "10"},
                                                                    {"frmDailyDiaryVOR", "10"}})
        m_formTimeouts.insert(QString::fromLatin1(name), QString::fromLatin1(seconds));
    // Made here so that the logged-on user is never null; an empty user name is what marks that
    // nobody has logged on. The remembered and portal users are made on first use instead.
    m_loggedInUser = NewEmptyUser();
}

TdmSecurity::~TdmSecurity()
{
    delete m_desktopUsers;
}

TIntf<IUser> TdmSecurity::NewEmptyUser() const
{
    return TIntf<IUser>(new TAuthenticatedUser(TUser::UserClock()));
}

// Joins form and item into the name the rights are stored under: "frmBookList" and "Delete" are
// looked up as "frmBookList.Delete". The current site is read once and serves for both site
// arguments.
bool TdmSecurity::CheckSecurity(const QString& AFormName, const QString& AFormCaption, const QString& AItemName,
                                const QString& AFullCaption, const QString& ATopicId, const QString& ATopic,
                                bool AForceSecurity, bool AForceNote, bool AForceAudit)
{
    const QString site = CurrentSite()();
    return CheckSecurityItem(AFormName + u'.' + AItemName, site, QString(), ATopic, ATopicId, site, AForceSecurity,
                             AForceNote, AForceAudit, AFormCaption, AFullCaption);
}

bool TdmSecurity::CheckSecurityItem(const QString& AItemName, const QString&, const QString& APromptMessage,
                                    const QString& ATopic, const QString& ATopicId, const QString& ASite,
                                    bool AForceSecurity, bool AForceNote, bool AForceAudit, const QString& AFormCaption,
                                    const QString& ACompCaption, const QString& AExtraA, const QString& AExtraB)
{
    return CheckAccess(AItemName, APromptMessage, ATopic, ATopicId, ASite, AForceSecurity, AForceNote, AForceAudit,
                       AFormCaption, ACompCaption, AExtraA, AExtraB);
}

bool TdmSecurity::CheckSecuritySetupRight(const QString& APromptMessage)
{
    return CheckSetupItemRight(QStringLiteral("frmFrontScreen.SecuritySetup"), APromptMessage,
                               QStringLiteral("Front Screen"), QStringLiteral("Security Setup"));
}

// Throws when the rights module does not exist yet, so a check made too early cannot be taken for
// a granted one. No demand is forced here; password, note and audit follow the item's own
// settings.
bool TdmSecurity::CheckSetupItemRight(const QString& AItemName, const QString& APromptMessage,
                                      const QString& AFormCaption, const QString& ACompCaption)
{
    TdmSecurity* security = GetSecurity();
    if (!security)
        throw EQVException(QStringLiteral("The rights are not loaded yet"));
    return security->CheckSecurityItem(AItemName, QString(), APromptMessage, QString(), QString(), CurrentSite()(),
                                       false, false, false, AFormCaption, ACompCaption);
}

bool TdmSecurity::LookupItem(const QString& AItemName, const QString& AFormCaption, const QString& ACompCaption,
                             TAuditCheckRec& ARec)
{
    // Reset first, so an unknown item leaves a record without demands and not the values of an
    // earlier lookup.
    ARec = TAuditCheckRec();
    if (!qRoleDefs->Active())
        qRoleDefs->Open();
    if (!LocateIn(qCheckItems, QStringLiteral("ITEMNAME"), AItemName)) {
        // Known to the server from now on, so that the setup can grant it.
        namespace Check = SecurityServiceContract::CheckItem;
        // Only the server is told. No row is added to qCheckItems here, so the same item is
        // reported again on the next check for as long as the local table lacks it.
        kbmmwPlClient()->Request(Check::Call.Service(), Check::Call.Version(), Check::Call.Function(),
                                 Check::Args(AItemName, AFormCaption, ACompCaption));
        return false;
    }
    // Copied out of the row because later steps, such as the captions for the audit, move this
    // table's cursor again.
    ARec.ItemKey = qCheckItems->FieldByName(QStringLiteral("PKEY"))->AsInteger();
    ARec.Password = Flag(qCheckItems->FindField(QStringLiteral("PWORD")));
    ARec.Audit = Flag(qCheckItems->FindField(QStringLiteral("AUDIT")));
    ARec.NoteTypeKey = Text(qCheckItems->FindField(QStringLiteral("notes_history_type_pkey")));
    ARec.Notes = Flag(qCheckItems->FindField(QStringLiteral("notes")));
    ARec.Warning = Text(qCheckItems->FindField(QStringLiteral("WARNING")));
    return true;
}

// Returns true when the action may go on; a refusal mostly leaves as an exception, thrown only
// after the audit row is written. Example: the remembered clerk is still valid but lacks the
// grant, so a password is asked for and a supervisor answers. The supervisor's role decides and
// the audit names the supervisor, yet the clerk stays the remembered user and it is the clerk's id
// that goes to the note window.
bool TdmSecurity::CheckAccess(const QString& AItemName, const QString& APromptMessage, const QString& ATopic,
                              const QString& ATopicId, const QString& ASite, bool AForceSecurity, bool AForceNote,
                              bool AForceAudit, const QString& AFormCaption, const QString& ACompCaption,
                              const QString& AExtraA, const QString& AExtraB)
{
    if (!m_rememberedUser)
        m_rememberedUser = NewEmptyUser();
    int code = rcAllowed;
    QString refusal; // a refusal's own message (cancelled or refused password, role not set)
    TAuditCheckRec rec;
    TIntf<IUser> checked;
    bool auditNeeded = true;
    if (!AItemName.isEmpty()) {
        // An item the server did not know is registered by the lookup and checked as one
        // without demands: it has no grants yet, so only an administrator passes until the
        // setup grants it to roles (the server decides the same way).
        LookupItem(AItemName, AFormCaption, ACompCaption, rec);
        // A forced audit asks for a password as well, because the audit row takes its user from
        // the password step.
        const bool passwordNeeded = rec.Password || AForceSecurity || AForceAudit;
        auditNeeded = rec.Audit || AForceAudit;
        if (passwordNeeded) {
            // Kept from before the prompt: it later tells a first authorisation, which is
            // remembered, from a one-off override by a second user, which is not.
            const bool rememberedWasValid = m_rememberedUser->IsValid();
            if (rememberedWasValid) {
                const TDateTime now = ClockNow();
                // An unset expiry is logged as blank, since zero would be formatted as a real
                // date.
                const QString expires = m_rememberedUser->GetValidUntil().Value() > 0 ? FormatDateTime(
                                            QStringLiteral("ddddd tt"), m_rememberedUser->GetValidUntil())
                                                                                      : QString();
                TQuorvelLogger::GetLogger()->Info(QStringLiteral("OriginalUser Is Valid - Expires : ") + expires
                                                  + QStringLiteral(" > ")
                                                  + FormatDateTime(QStringLiteral("ddddd tt"), now));
                // The same two times as day numbers, where short timeouts stay visible: ten
                // seconds are about 0.00011574 of a day.
                TQuorvelLogger::GetLogger()->Info(QStringLiteral("OriginalUser Is Valid - Expires : ")
                                                  + QString::number(m_rememberedUser->GetValidUntil().Value(), 'f', 8)
                                                  + QStringLiteral(" > ") + QString::number(now.Value(), 'f', 8));
                checked = m_rememberedUser;
                code = CheckRoleGrant(checked, rec);
            }
            if (!rememberedWasValid || code != rcAllowed) {
                // A cancelled or refused prompt must not leave the method here, or the attempt
                // would go without its audit row. The message is kept and thrown at the end.
                try {
                    checked = PromptForUser(APromptMessage);
                    code = CheckRoleGrant(checked, rec);
                } catch (const Exception& e) {
                    checked = nullptr;
                    refusal = e.Message();
                    code = rcCouldNotLogon;
                }
            }
            // The prompted user is remembered even when the role was refused, because the password
            // itself was right. The next check can then start from this user without a prompt.
            if (!rememberedWasValid && checked && checked->IsValid() && refusal.isEmpty())
                SetRememberedUser(checked);
        } else {
            // Without a password step the logged-on user's role decides.
            code = m_loggedInUser->GetUserName().isEmpty() ? int(rcUserNotValid)
                                                           : GrantCodeForRole(m_loggedInUser->GetRoleId(), rec);
        }
        // Tells a role that is absent from the roles table from one that merely lacks the grant,
        // so that the user gets the more exact message.
        if (code == rcNoPermission && refusal.isEmpty()
            && !LocateIn(qSecRole, QStringLiteral("SECROLEID"),
                         checked ? checked->GetRoleId() : m_loggedInUser->GetRoleId()))
            refusal = QStringLiteral("User Security Level not set!");
    }
    // Runs only for an allowed check, so a refused user sees neither the note window nor the
    // warning.
    if (code == rcAllowed)
        code = PromptNoteOrWarning(ATopicId, ATopic, AForceNote, rec, m_rememberedUser->GetId(), code);
    // Written after the warning, so the row says what came of the check.
    if (auditNeeded) {
        WriteAudit(checked, AItemName, ASite, ATopic, ATopicId, APromptMessage, code, AExtraA, AExtraB);
    }
    if (!refusal.isEmpty())
        throw EQVException(refusal);
    // Codes without a text fall through to the return value. That value accepts rcNoteFailed
    // beside rcAllowed, so a note that could not be taken does not block the action, although the
    // audit records it as unsuccessful.
    if (!ResultMessage(code).isEmpty())
        throw Exception(ResultMessage(code));
    return code == rcAllowed || code == rcNoteFailed;
}

int TdmSecurity::CheckRoleGrant(const TIntf<IUser>& AUser, const TAuditCheckRec& ARec)
{
    if (!AUser || !AUser->IsValid())
        return rcUserNotValid;
    return GrantCodeForRole(AUser->GetRoleId(), ARec);
}

// Answers for the logged-on user without prompting, auditing or reporting an unknown item to the
// server. Password and note demands are ignored. An unknown item gives false even for an
// administrator, whom CheckAccess would let pass.
bool TdmSecurity::IsGranted(const QString& AItemName)
{
    if (m_loggedInUser->GetUserName().isEmpty() || !LocateIn(qCheckItems, QStringLiteral("ITEMNAME"), AItemName))
        return false;
    TAuditCheckRec rec;
    rec.ItemKey = qCheckItems->FieldByName(QStringLiteral("PKEY"))->AsInteger();
    return GrantCodeForRole(m_loggedInUser->GetRoleId(), rec) == rcAllowed;
}

// The administrator test comes first and needs no grants. Other roles pass when they, or a role
// above them, hold the item. Example: role 7 has master 3 and the item is granted to 3 only; the
// chain is 7, 3 and the check passes. A user of role 3 does not gain what is granted to 7 alone.
int TdmSecurity::GrantCodeForRole(const QString& ARoleId, const TAuditCheckRec& ARec)
{
    if (IsAdminRole(ARoleId))
        return rcAllowed;
    // A role missing from the roles table holds nothing.
    if (ARoleId.isEmpty() || !LocateIn(qSecRole, QStringLiteral("SECROLEID"), ARoleId))
        return rcNoPermission;
    // Opened once and left open, so the grants stay those of that moment until the query is
    // closed.
    if (!qRoleDefs->Active())
        qRoleDefs->Open();
    QStringList granted;
    for (qRoleDefs->First(); !qRoleDefs->Eof(); qRoleDefs->Next())
        if (qRoleDefs->FieldByName(QStringLiteral("SECITEMID"))->AsInteger() == ARec.ItemKey)
            granted.append(Text(qRoleDefs->FieldByName(QStringLiteral("SECROLEID"))));
    // An item granted to no role (or not known yet) is refused, as the server refuses it.
    if (granted.isEmpty())
        return rcNoPermission;
    // The role and the roles above it; a cycle or a missing master ends the walk.
    QStringList chain;
    // The test against the chain is what stops a loop such as 7 under 3 under 7: on the second 7
    // the walk ends.
    for (QString role = ARoleId; !role.isEmpty() && !chain.contains(role);) {
        chain.append(role);
        if (!LocateIn(qSecRole, QStringLiteral("SECROLEID"), role))
            break;
        role = Text(qSecRole->FieldByName(QStringLiteral("MASTERROLE")));
    }
    for (const QString& role : granted)
        if (chain.contains(role))
            return rcAllowed;
    return rcNoPermission;
}

// Goes by the role's name in any letter case, not by its id, so renaming a role can give or take
// full rights. A role that is not in the table has no name and is no administrator.
bool TdmSecurity::IsAdminRole(const QString& ARoleId)
{
    const QString name = RoleName(ARoleId).toLower();
    return name == QLatin1String("admin") || name == QLatin1String("administrator");
}

QString TdmSecurity::RoleName(const QString& ARoleId)
{
    if (ARoleId.isEmpty() || !LocateIn(qSecRole, QStringLiteral("SECROLEID"), ARoleId))
        return QString();
    return Text(qSecRole->FieldByName(QStringLiteral("ROLENAME")));
}

QString TdmSecurity::ItemText(const QString& AItemName, const char* AField)
{
    if (AItemName.isEmpty() || !LocateIn(qCheckItems, QStringLiteral("ITEMNAME"), AItemName))
        return QString();
    return Text(qCheckItems->FindField(QString::fromLatin1(AField)));
}

// Returns ACode unchanged when nothing is demanded or the step succeeds. A note takes precedence:
// an item with both a note demand and a warning shows only the note window.
int TdmSecurity::PromptNoteOrWarning(const QString& ATopicId, const QString& ATopic, bool AForceNote,
                                     const TAuditCheckRec& ARec, const QString& AUserId, int ACode)
{
    if (!AForceNote && !ARec.Notes && ARec.Warning.isEmpty())
        return ACode;
    try {
        if (AForceNote || ARec.Notes) {
            if (!NoteWindow())
                throw Exception(QStringLiteral("No note window is registered"));
            NoteWindow()({CurrentSite()(), ATopicId, AUserId, ARec.NoteTypeKey, TNoteEntityKind::OfTopic(ATopic)});
            return ACode;
        }
        if (!WarningBox() || !WarningBox()(ARec.Warning + QStringLiteral("\n\rContinue?")))
            return rcWarningAborted;
        return ACode;
    } catch (const Exception&) {
        // Drops a half-entered note row, so that the query is not left in edit state for the next
        // note.
        if (qSaveNotes->Active())
            qSaveNotes->Cancel();
        return rcNoteFailed;
    }
}

// Reuses the remembered user while it is valid and otherwise prompts, remembering the answer. A
// cancelled or refused prompt throws, so a returned user has been authenticated.
TIntf<IUser> TdmSecurity::GetAuthorisedUser(const QString& APromptMessage)
{
    if (m_rememberedUser && m_rememberedUser->IsValid())
        return m_rememberedUser;
    TIntf<IUser> user = PromptForUser(APromptMessage);
    SetRememberedUser(user);
    return user;
}

TIntf<IUser> TdmSecurity::PromptForUser(const QString& APromptMessage)
{
    QString name;
    // Proposes a name for the form: the remembered user's first, even if expired, then the
    // logged-on user's, then the last one authorised.
    if (m_rememberedUser && !m_rememberedUser->GetUserName().isEmpty())
        name = m_rememberedUser->GetUserName();
    else if (!m_loggedInUser->GetUserName().isEmpty())
        name = m_loggedInUser->GetUserName();
    else
        name = m_lastAuthorisedUserName;
    QString password;
    QStringList users;
    if (PasswordForm()) {
        TStringList* desktop = GetDesktopUsers();
        for (int i = 0; desktop && i < desktop->Count(); ++i)
            users.append(desktop->Strings(i));
    }
    // With no form registered nobody can be authorised, and the result is the same exception as a
    // cancelled form.
    if (!PasswordForm() || !PasswordForm()(users, APromptMessage, name, password))
        throw EQVException(QStringLiteral("User not authorised"));
    // Only the password is checked: the logged-on user, the server session's binding and the
    // open windows stay as they are whatever the answer.
    TQuorvelUser user;
    TIntf<IUser> result = user.Authenticate(name, password);
    if (!result)
        throw EQVException(QStringLiteral("User not authorised"));
    return result;
}

// The flag must be set on the user's own role: neither the roles above it nor an administrator's
// name counts here. False means the flag is missing; a failed password prompt throws instead.
bool TdmSecurity::CanEditAllSites()
{
    TIntf<IUser> user = m_rememberedUser && m_rememberedUser->IsValid()
                            ? m_rememberedUser
                            : PromptForUser(QStringLiteral("Edit other Sites"));
    const QString role = user->GetRoleId();
    if (!role.isEmpty() && LocateIn(qSecRole, QStringLiteral("SECROLEID"), role)
        && Flag(qSecRole->FieldByName(QStringLiteral("EDITALLSITES")))) {
        // Remembered only after the right is confirmed, so a prompted user without it does not
        // replace the one held before.
        SetRememberedUser(user);
        return true;
    }
    // An emptied WarningBox also silences this message, which lets the method run without a
    // window.
    if (WarningBox() && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMessageBox::information(nullptr, QString(),
                                 QStringLiteral("Sorry you do not have permissions to view all sites!"));
    return false;
}

// Without a user the id, name and role stay empty in the row. Captions are looked up by item name
// and are empty for an item missing from the local table.
void TdmSecurity::WriteAudit(const TIntf<IUser>& AUser, const QString& AItemName, const QString& ASite,
                             const QString& ATopic, const QString& ATopicId, const QString& AMessage, int ACode,
                             const QString& AExtraA, const QString& AExtraB)
{
    TAuditValues v;
    v.UserId = AUser ? AUser->GetId() : QString();
    v.ItemName = AItemName;
    v.SiteId = ASite;
    v.Topic = ATopic;
    v.TopicId = ATopicId;
    v.Message = AMessage;
    v.Success = ACode == rcAllowed;
    v.ResultMessage = ResultMessage(ACode);
    v.ExtraTextB = AExtraB;
    v.ExtraTextA = AExtraA;
    v.UserName = AUser ? AUser->GetUserName() : QString();
    v.FormCaption = ItemText(AItemName, "FORMCAPTION");
    v.CompCaption = ItemText(AItemName, "COMPCAPTION");
    v.RoleName = AUser ? RoleName(AUser->GetRoleId()) : QString();
    TAuditServiceHelper::GetInstance()->LogAudit(v);
}

void TdmSecurity::AuditAction(const QString& AItemName, const QString& ASite, const QString& ATopic,
                              const QString& ATopicId, const QString& AMessage)
{
    WriteAudit(nullptr, AItemName, ASite, ATopic, ATopicId, AMessage, rcAllowed, QString(), QString());
}

// Ignores letter case in the item name, unlike the lookups of the checks themselves. An unknown
// item counts as neither audited nor passworded.
bool TdmSecurity::IsAuditedOrPassworded(const QString& AItemName)
{
    if (!LocateIn(qCheckItems, QStringLiteral("ITEMNAME"), AItemName, loCaseInsensitive))
        return false;
    return Flag(qCheckItems->FindField(QStringLiteral("AUDIT")))
           || Flag(qCheckItems->FindField(QStringLiteral("PWORD")));
}

// A cancelled box and an empty entry both give an empty string, so callers cannot tell them apart.
QString TdmSecurity::AskPassword(const QString& APrompt)
{
    QString value;
    return TPasswordInputQuery::Execute(QStringLiteral("Password"), APrompt, value) ? value : QString();
}

TIntf<IUser> TdmSecurity::GetLoggedInUser()
{
    return m_loggedInUser;
}

TIntf<IUser> TdmSecurity::GetRememberedUser()
{
    if (!m_rememberedUser)
        m_rememberedUser = NewEmptyUser();
    return m_rememberedUser;
}

TIntf<IUser> TdmSecurity::GetPortalUser()
{
    if (!m_portalUser)
        m_portalUser = NewEmptyUser();
    return m_portalUser;
}

// Copies the values into the existing object instead of replacing it, so code that holds the
// result of GetLoggedInUser sees the new user. A null user is ignored and the old one stays.
void TdmSecurity::SetLoggedInUser(const TIntf<IUser>& AUser)
{
    if (!AUser)
        return;
    m_loggedInUser->SetId(AUser->GetId());
    m_loggedInUser->SetUserName(AUser->GetUserName());
    m_loggedInUser->SetPassword(AUser->GetPassword());
    m_loggedInUser->SetRoleId(AUser->GetRoleId());
    m_loggedInUserName = AUser->GetUserName();
}

// Replaces the object itself, so a user obtained earlier from GetRememberedUser is no longer the
// current one. Null or expired users are ignored and cannot push out a valid one.
void TdmSecurity::SetRememberedUser(const TIntf<IUser>& AUser)
{
    if (!AUser || !AUser->IsValid())
        return;
    m_rememberedUser = AUser;
    m_lastAuthorisedUserName = AUser->GetUserName();
}

// AUser must not be null. The validity is passed on in seconds: 15 minutes become 900.
void TdmSecurity::RememberPortalUser(const TIntf<IUser>& AUser, int AMinutes)
{
    TIntf<IUser> portal = GetPortalUser();
    portal->SetUserName(AUser->GetUserName());
    portal->SetPassword(AUser->GetPassword());
    portal->SetId(AUser->GetId());
    portal->CutValidity(AMinutes * 60);
}

void TdmSecurity::ForgetPortalUser()
{
    TIntf<IUser> portal = GetPortalUser();
    portal->SetUserName(QString());
    portal->SetPassword(QString());
    portal->CutValidity(0);
}

// Shortens the remembered user's validity by form: "frmVehicleList" passes 30 seconds and
// "frmFrontScreen" 5. A form without an entry leaves the validity alone; an entry that is not a
// number counts as 5.
void TdmSecurity::ApplyFormTimeout(const QString& AFormName)
{
    if (!m_formTimeouts.contains(AFormName) || !m_rememberedUser)
        return;
    bool ok = false;
    int seconds = m_formTimeouts.value(AFormName).toInt(&ok);
    if (!ok)
        seconds = 5;
    m_rememberedUser->CutValidity(seconds);
}

TUser* TdmSecurity::GetUsers()
{
    if (!m_companyUsers) {
        // Held by the smart pointer until loading has succeeded, so an exception frees the object
        // and leaves m_companyUsers null. After that the module owns it as its parent.
        std::unique_ptr<TQuorvelUser> users(TUserManager::GetInstance()->NewUser());
        // A refused list is asked for again next time, not kept empty.
        users->LoadUsersForCompany();
        m_companyUsers = users.release();
        m_companyUsers->setParent(this);
    }
    return m_companyUsers;
}

// Fetched once and kept. The module owns the list, so callers must not delete it.
TStringList* TdmSecurity::GetDesktopUsers()
{
    if (!m_desktopUsers)
        m_desktopUsers = TUserManager::GetInstance()->GetUserNamesByPrivilege(DesktopPrivilege);
    return m_desktopUsers;
}

// Makes the next GetDesktopUsers fetch the names again; a list pointer taken before this call must
// not be used afterwards.
void TdmSecurity::FreeDesktopUsers()
{
    delete m_desktopUsers;
    m_desktopUsers = nullptr;
}
