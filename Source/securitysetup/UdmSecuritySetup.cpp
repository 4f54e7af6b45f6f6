/*
 * Holds the client-side tables behind the security screens: secured items, roles, role grants,
 * users and the audit list. Tables are opened on demand and edited in memory; Resolve sends the
 * changes and then makes the sent state the new baseline. Role grants take a longer way:
 * LoadRoleDefs works them out over the whole chain of master roles into a display table, and
 * SaveRoleDefs turns the edited rows back into stored grants. Several methods move the cursor of
 * the shared role lookup, so its position holds only until the next search or walk in it.
 */
#include "UdmSecuritySetup.h"

#include "UfrmNewUser.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uUser.h"
#include "portal/uWEXPkey.h"
#include "Common/uMemTableDefinition.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/StrUtils.h"
#include "contracts/SecurityServiceContract.h"

#include <QComboBox>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>

namespace {

const QString SaveQuestion = QStringLiteral("Do you wish to save the changes made?");

// A missing and a null field both give an empty string, so the callers test for one case only.
QString Text(const TField* AField)
{
    return AField && !AField->IsNull() ? AField->AsString() : QString();
}

// Any number but 0 counts as set, so 1 and -1 are alike; missing and null are not set.
bool Flag(const TField* AField)
{
    return AField && !AField->IsNull() && AField->AsInteger() != 0;
}

TDataSource* NewSource(TComponent* AOwner, TDataSet* ADataSet, const char* AName)
{
    auto* source = new TDataSource(AOwner);
    source->setObjectName(QString::fromLatin1(AName));
    source->SetDataSet(ADataSet);
    return source;
}

} // namespace

TdmSecuritySetup::TdmSecuritySetup(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient)
{
    setObjectName(QStringLiteral("dmSecuritySetup"));
    // Both OnNewRecord handlers below go through NewKey at the time a row is made, so replacing it
    // later changes where their keys come from.
    NewKey = [this] { return GetNextID(); };
    auto query = [this](const char* AName, const QString& ASql, const char* AKey, const char* ATable) {
        auto* q = new TMWClientQuery(this);
        q->setObjectName(QString::fromLatin1(AName));
        q->SetClient(kbmmwPlClient());
        q->SetSQL(ASql);
        if (AKey)
            q->SetKeyFields(QString::fromLatin1(AKey));
        if (ATable)
            q->SetTableName(QString::fromLatin1(ATable));
        return q;
    };
    qSetupItems = query("qSetupItems",
                        QStringLiteral("select PKEY, UPDATEDAT, ITEMNAME, SECCONSUBGROUPID, AUDIT, PWORD, SECROLEID, "
                                       "EDITATSITE, TIMEOUT, FORMCAPTION, COMPCAPTION, NOTES, NOTE_MANDATORY, "
                                       "NOTES_HISTORY_TYPE_PKEY, WARNING from SECCONITEMS order by PKEY"),
                        "ITEMNAME", "SECCONITEMS");
    qRoleSetup =
        query("qRoleSetup",
              QStringLiteral("select SECROLEID, UPDATEDAT, ROLENAME, MASTERROLE, EDITALLSITES, INUSE, TEMPLATE "
                             "from SECROLE order by ROLENAME"),
              "SECROLEID", "SECROLE");
    qRoleDefs =
        query("qRoleDefs", QStringLiteral("select SECROLEID, PKEY, SECITEMID from SECROLEDEFS"), "PKEY", "SECROLEDEFS");
    // The statement stays empty until SearchAudit builds it.
    qAudit = query("qAudit", QString(), nullptr, nullptr);
    qAudit->SetQueryService(SecurityServiceContract::OpenAudit::Call.Service());
    qAudit->SetQueryServiceVersion(QString());
    qNoteTypes =
        query("qNoteTypes",
              QStringLiteral("select notes_history_type_pkey as NOTES_HISTORY_TYPE_PKEY, note_type as notestype "
                             "from notes_history_type order by note_type"),
              nullptr, nullptr);

    mtRoleLookup = new TkbmMemTable(this);
    mtRoleLookup->setObjectName(QStringLiteral("mtRoleLookup"));
    // Shares the rows of qRoleSetup but has a cursor of its own, so walking the master roles does
    // not move the row being edited.
    mtRoleLookup->SetAttachedTo(qRoleSetup);

    mtRoleDefsDisplay = new TkbmMemTable(this);
    mtRoleDefsDisplay->setObjectName(QStringLiteral("mtRoleDefsDisplay"));
    // LoadRoleDefs appends rows by position, so the order of these fields must match its value
    // list.
    TFieldDefs& defs = mtRoleDefsDisplay->FieldDefs();
    defs.Add(QStringLiteral("FormCaption"), ftString, 200);
    defs.Add(QStringLiteral("CompCaption"), ftString, 200);
    defs.Add(QStringLiteral("ItemName"), ftString, 100);
    defs.Add(QStringLiteral("Allowed"), ftBoolean);
    defs.Add(QStringLiteral("SecItemID"), ftInteger);
    defs.Add(QStringLiteral("Inherited"), ftBoolean);
    defs.Add(QStringLiteral("Edited"), ftBoolean);
    // Any change of a grant row marks it for saving.
    mtRoleDefsDisplay->BeforePost = [](TDataSet* ADataSet) {
        ADataSet->FieldByName(QStringLiteral("Edited"))->SetAsBoolean(true);
    };

    mtSiteList = new TkbmMemTable(this);
    mtSiteList->setObjectName(QStringLiteral("mtSiteList"));

    // The key has to be there by the time of the post: RolePosting and RolePosted compare it with
    // the master role.
    qRoleSetup->OnNewRecord = [this](TDataSet* ADataSet) {
        ADataSet->FieldByName(QStringLiteral("SECROLEID"))->SetAsString(NewKey());
    };
    qRoleSetup->BeforePost = [this](TDataSet* ADataSet) { RolePosting(ADataSet); };
    qRoleSetup->AfterPost = [this](TDataSet* ADataSet) { RolePosted(ADataSet); };
    qRoleDefs->OnNewRecord = [this](TDataSet* ADataSet) {
        ADataSet->FieldByName(QStringLiteral("PKEY"))->SetAsString(NewKey());
    };

    dsSetupItems = NewSource(this, qSetupItems, "dsSetupItems");
    dsRoleSetup = NewSource(this, qRoleSetup, "dsRoleSetup");
    dsRoleLookup = NewSource(this, mtRoleLookup, "dsRoleLookup");
    dsRoleDefsDisplay = NewSource(this, mtRoleDefsDisplay, "dsRoleDefsDisplay");
    dsSiteList = NewSource(this, mtSiteList, "dsSiteList");
    dsAudit = NewSource(this, qAudit, "dsAudit");
    dsNoteTypes = NewSource(this, qNoteTypes, "dsNoteTypes");
}

TdmSecuritySetup::~TdmSecuritySetup() = default;

void TdmSecuritySetup::OpenItems()
{
    if (!qSetupItems->Active())
        qSetupItems->Open();
    if (!qNoteTypes->Active())
        qNoteTypes->Open();
}

void TdmSecuritySetup::OpenRoles()
{
    // The lookup has no rows of its own, so the table it is attached to is opened first.
    if (!qRoleSetup->Active())
        qRoleSetup->Open();
    if (!mtRoleLookup->Active())
        mtRoleLookup->Open();
}

void TdmSecuritySetup::NewRole()
{
    OpenRoles();
    // Leaves the new row in insert state, to be filled in and posted later.
    qRoleSetup->Append();
}

void TdmSecuritySetup::Reopen(TMWClientQuery* ATable)
{
    const bool lookup = ATable == qRoleSetup;
    // Closing and opening fetches the rows again, and with that drops the edits not resolved.
    ATable->Close();
    ATable->Open();
    // The lookup may have closed together with the table it is attached to.
    if (lookup && !mtRoleLookup->Active())
        mtRoleLookup->Open();
}

void TdmSecuritySetup::SaveTable(TMWClientQuery* ATable)
{
    if (!ATable->Active())
        return;
    PostDataset(ATable);
    if (!ATable->HasChanges())
        return;
    // Declined edits stay on screen, unsaved, and are asked about again.
    if (MessageDlg(SaveQuestion, mtConfirmation, mbYesNo) == mrYes)
        Resolve(ATable);
}

void TdmSecuritySetup::Resolve(TMWClientQuery* ATable)
{
    kbmMWClientTransactionResolver1()->Resolve({ATable});
    // After this the sent rows are the baseline and HasChanges starts anew. It has to follow the
    // resolve, which works from the recorded changes; should the resolve throw, they stay pending.
    ATable->CheckPoint();
}

QList<TMWClientQuery*> TdmSecuritySetup::Unsaved()
{
    // Role grants are not in this list; SaveRoleDefs has its own question for them.
    QList<TMWClientQuery*> unsaved;
    for (TMWClientQuery* table : {qSetupItems, qRoleSetup}) {
        if (!table->Active())
            continue;
        // Even a mere question through HasUnsavedChanges posts an open row, and for a role that
        // runs the inheritance checks with their messages.
        PostDataset(table);
        if (table->HasChanges())
            unsaved << table;
    }
    return unsaved;
}

bool TdmSecuritySetup::HasUnsavedChanges()
{
    return !Unsaved().isEmpty();
}

void TdmSecuritySetup::SaveUnsavedChanges()
{
    for (TMWClientQuery* table : Unsaved())
        Resolve(table);
}

void TdmSecuritySetup::DropUnsavedChanges()
{
    // The open row was posted by Unsaved, so it is dropped with the rest.
    for (TMWClientQuery* table : Unsaved())
        Reopen(table);
}

void TdmSecuritySetup::SaveItems()
{
    SaveTable(qSetupItems);
}

void TdmSecuritySetup::SaveRoles()
{
    SaveTable(qRoleSetup);
}

void TdmSecuritySetup::RolePosting(TDataSet* ADataSet)
{
    TField* master = ADataSet->FieldByName(QStringLiteral("MASTERROLE"));
    // RolePosted corrects a row by editing and posting it again, which brings control back here;
    // the flag keeps that second post out of the checks.
    if (m_checkingRole || Text(master).isEmpty()
        || Text(master) != Text(ADataSet->FieldByName(QStringLiteral("SECROLEID"))))
        return;
    // Only the master is cleared; the post goes on and stores the rest of the row.
    master->Clear();
    ShowMessage(QStringLiteral("Error : Role cannot inherit from itself!"));
}

void TdmSecuritySetup::RolePosted(TDataSet* ADataSet)
{
    if (m_checkingRole || !mtRoleLookup->Active())
        return;
    const QString role = Text(ADataSet->FieldByName(QStringLiteral("SECROLEID")));
    // The walk ends at an empty or missing master, and at a loop that does not reach the role.
    QSet<QString> seen;
    QString master = Text(ADataSet->FieldByName(QStringLiteral("MASTERROLE")));
    // Say role 1 has master 2, whose own master is 1: the walk takes 2, then meets 1, the role
    // itself, and clears role 1's master. If role 1 has master 3, and 3 and 4 name each other, the
    // walk takes 3 and 4 and stops at the second 3, which is in seen.
    while (!master.isEmpty() && !seen.contains(master)) {
        if (master == role) {
            m_checkingRole = true;
            // Resets the flag on every way out, also when Edit or Post throws.
            const auto done = qScopeGuard([this] { m_checkingRole = false; });
            ADataSet->Edit();
            ADataSet->FieldByName(QStringLiteral("MASTERROLE"))->Clear();
            ADataSet->Post();
            ShowMessage(QStringLiteral("Error : Role cannot not inherit back to itself via other roles"));
            return;
        }
        seen.insert(master);
        if (!mtRoleLookup->Locate(QStringLiteral("SECROLEID"), master))
            return;
        master = Text(mtRoleLookup->FieldByName(QStringLiteral("MASTERROLE")));
    }
}

void TdmSecuritySetup::FillRoleNames(QComboBox* ACombo)
{
    ACombo->clear();
    OpenRoles();
    for (mtRoleLookup->First(); !mtRoleLookup->Eof(); mtRoleLookup->Next())
        ACombo->addItem(Text(mtRoleLookup->FieldByName(QStringLiteral("ROLENAME"))));
}

QString TdmSecuritySetup::GetRoleIdByName(const QString& ARoleName)
{
    OpenRoles();
    // Leaves the lookup on the role found; RoleChainFilter reads the master from there.
    if (!mtRoleLookup->Locate(QStringLiteral("ROLENAME"), ARoleName))
        throw EQVException(QStringLiteral("Error - Role Name not found"));
    return Text(mtRoleLookup->FieldByName(QStringLiteral("SECROLEID")));
}

QString TdmSecuritySetup::RoleChainFilter(const QString& ARoleName)
{
    QStringList ids{GetRoleIdByName(ARoleName)};
    // A chain that loops or names a missing role ends there.
    QString master = Text(mtRoleLookup->FieldByName(QStringLiteral("MASTERROLE")));
    while (!master.isEmpty() && !ids.contains(master) && mtRoleLookup->Locate(QStringLiteral("SECROLEID"), master)) {
        ids.append(master);
        master = Text(mtRoleLookup->FieldByName(QStringLiteral("MASTERROLE")));
    }
    QStringList parts;
    for (const QString& id : ids)
        parts.append(QStringLiteral("(SECROLEID = ") + QuotedStr(id) + u')');
    // Role 5 with master 2 gives (SECROLEID = '5') OR (SECROLEID = '2').
    return parts.join(QStringLiteral(" OR "));
}

void TdmSecuritySetup::LoadRoleDefs(const QString& ARoleName, bool AOnlyPassworded)
{
    OpenItems();
    if (!qRoleDefs->Active())
        qRoleDefs->Open();
    qRoleDefs->SetFilter(RoleChainFilter(ARoleName));
    qRoleDefs->SetFiltered(true);
    const QString roleId = GetRoleIdByName(ARoleName);
    m_roleDefsShown = ARoleName;
    m_onlyPassworded = AOnlyPassworded;

    mtRoleDefsDisplay->DisableControls();
    const auto enable = qScopeGuard([this] { mtRoleDefsDisplay->EnableControls(); });
    if (!mtRoleDefsDisplay->Active())
        mtRoleDefsDisplay->Open();
    mtRoleDefsDisplay->EmptyTable();
    // The handler would mark each appended row as Edited, and SaveRoleDefs would then treat the
    // whole list as changed. It is put back even when the filling throws.
    const auto marker = mtRoleDefsDisplay->BeforePost;
    mtRoleDefsDisplay->BeforePost = nullptr;
    const auto restore = qScopeGuard([this, marker] { mtRoleDefsDisplay->BeforePost = marker; });
    for (qSetupItems->First(); !qSetupItems->Eof(); qSetupItems->Next()) {
        // An item is left out only when neither AUDIT nor PWORD is set.
        if (AOnlyPassworded && !Flag(qSetupItems->FieldByName(QStringLiteral("AUDIT")))
            && !Flag(qSetupItems->FieldByName(QStringLiteral("PWORD"))))
            continue;
        const int item = qSetupItems->FieldByName(QStringLiteral("PKEY"))->AsInteger();
        const bool chainGrant = qRoleDefs->Locate(QStringLiteral("SECITEMID"), item);
        // A grant in the chain may belong to an ancestor; this second search asks for one of the
        // role's own. Item 7 granted only to the master shows Allowed true and Inherited true;
        // granted to the role itself, Allowed true and Inherited false.
        const bool ownGrant =
            chainGrant && qRoleDefs->Locate(QStringLiteral("SECITEMID;SECROLEID"), QVariantList{item, roleId});
        mtRoleDefsDisplay->AppendRecord({Text(qSetupItems->FieldByName(QStringLiteral("FORMCAPTION"))),
                                         Text(qSetupItems->FieldByName(QStringLiteral("COMPCAPTION"))),
                                         Text(qSetupItems->FieldByName(QStringLiteral("ITEMNAME"))), chainGrant, item,
                                         chainGrant && !ownGrant, false});
    }
    mtRoleDefsDisplay->First();
    // The filled rows are the baseline, so HasChanges reports only what is edited afterwards.
    mtRoleDefsDisplay->CheckPoint();
}

void TdmSecuritySetup::SaveRoleDefs(const QString& ARoleName)
{
    if (!mtRoleDefsDisplay->Active())
        return;
    PostDataset(mtRoleDefsDisplay);
    if (!mtRoleDefsDisplay->HasChanges())
        return;
    if (MessageDlg(QStringLiteral("Do you wish to save the change to the role ") + ARoleName + u'?', mtConfirmation,
                   mbYesNo)
        != mrYes) {
        // Declined: the grants shown are the saved ones again.
        LoadRoleDefs(ARoleName, m_onlyPassworded);
        return;
    }
    const QString roleId = GetRoleIdByName(ARoleName);
    qRoleDefs->SetFilter(RoleChainFilter(ARoleName));
    qRoleDefs->SetFiltered(true);
    for (mtRoleDefsDisplay->First(); !mtRoleDefsDisplay->Eof(); mtRoleDefsDisplay->Next()) {
        if (!Flag(mtRoleDefsDisplay->FieldByName(QStringLiteral("Edited"))))
            continue;
        const int item = mtRoleDefsDisplay->FieldByName(QStringLiteral("SecItemID"))->AsInteger();
        if (mtRoleDefsDisplay->FieldByName(QStringLiteral("Allowed"))->AsBoolean()) {
            // A grant anywhere in the chain already allows the item, so the role gets none of its
            // own.
            if (qRoleDefs->Locate(QStringLiteral("SECITEMID"), item))
                continue;
            qRoleDefs->Append();
            qRoleDefs->FieldByName(QStringLiteral("SECROLEID"))->SetAsString(roleId);
            qRoleDefs->FieldByName(QStringLiteral("SECITEMID"))->SetAsInteger(item);
            qRoleDefs->Post();
        } else if (qRoleDefs->Locate(QStringLiteral("SECITEMID;SECROLEID"), QVariantList{item, roleId})) {
            // Removes the role's own grant only; where an ancestor grants the item too, it comes
            // back as inherited after the reload.
            qRoleDefs->Delete();
        } else if (qRoleDefs->Locate(QStringLiteral("SECITEMID"), item)) {
            // Nothing is stored for this row, and the reload below ticks it again.
            ShowMessage(QStringLiteral("Cannot remove access to : ")
                        + Text(mtRoleDefsDisplay->FieldByName(QStringLiteral("FormCaption"))) + QStringLiteral(", ")
                        + Text(mtRoleDefsDisplay->FieldByName(QStringLiteral("CompCaption")))
                        + QStringLiteral(".\r\nThis is set in an ancestor!"));
        }
    }
    kbmMWClientTransactionResolver1()->Resolve({qRoleDefs});
    qRoleDefs->CheckPoint();
    // The grid shows what was saved, the ancestor's grants included.
    LoadRoleDefs(ARoleName, m_onlyPassworded);
}

void TdmSecuritySetup::OpenUsers()
{
    OpenRoles();
    // With no open site table the list keeps what it had.
    if (GlobalCC() && GlobalCC()->mtSite->Active()) {
        mtSiteList->Close();
        mtSiteList->LoadFromDataSet(GlobalCC()->mtSite, mtcpoStructure);
        mtSiteList->CheckPoint();
    }
    GetUsers()->LoadUsersForCompany();
}

TUser* TdmSecuritySetup::GetUsers()
{
    if (!m_users) {
        // Made on first use and parented here, so it is destroyed together with this module.
        m_users = TUserManager::GetInstance()->NewUser();
        m_users->setParent(this);
    }
    return m_users;
}

void TdmSecuritySetup::ShowUserForm(bool ANewUser)
{
    TfrmNewUser form(this, ANewUser);
    form.ShowModal();
}

QString TdmSecuritySetup::RandomPassword()
{
    // No look-alike characters, so that a password read out loud is typed right.
    static const QString alphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString password;
    // bounded() leaves out its upper limit, so the index stays within the alphabet.
    for (int i = 0; i < 12; ++i)
        password += alphabet[int(QRandomGenerator::system()->bounded(quint32(alphabet.size())))];
    return password;
}

QString TdmSecuritySetup::ResetPassword()
{
    TUser* users = GetUsers();
    if (users->GetUserId().isEmpty())
        throw EQVException(QStringLiteral("No user is chosen"));
    const QString password = RandomPassword();
    // The password is returned only after the change went through, so the caller gets none that
    // was refused.
    if (!TUser::ChangePassword(TWEXPkey::SplitPkey(users->GetUserId()).Pkey, password))
        throw EQVException(QStringLiteral("The portal did not reset the password"));
    return password;
}

void TdmSecuritySetup::FillAuditItems(QComboBox* ACombo)
{
    if (ACombo->count() > 0)
        return;
    OpenItems();
    QStringList items{QStringLiteral("_All")};
    // SearchAudit takes the chosen entry apart again at " - ", so the two have to keep the same
    // separator and order.
    for (qSetupItems->First(); !qSetupItems->Eof(); qSetupItems->Next())
        items.append(Text(qSetupItems->FieldByName(QStringLiteral("FORMCAPTION"))) + QStringLiteral(" - ")
                     + Text(qSetupItems->FieldByName(QStringLiteral("COMPCAPTION"))));
    items.sort();
    ACombo->addItems(items);
}

void TdmSecuritySetup::SearchAudit(const QString& AUserId, const QString& AItemChoice, TDateTime AFrom, TDateTime ATo)
{
    QString where;
    if (AUserId != QLatin1String("_All"))
        where += QStringLiteral(" AND (USERID = ") + QuotedStr(AUserId) + u')';
    if (AItemChoice != QLatin1String("_All")) {
        // "Orders - Save" gives form "Orders" and component "Save"; without a separator the whole
        // text is the form and the component is empty.
        const qsizetype split = AItemChoice.indexOf(QStringLiteral(" - "));
        const QString form = split < 0 ? AItemChoice : AItemChoice.left(split);
        const QString component = split < 0 ? QString() : AItemChoice.mid(split + 3);
        OpenItems();
        // The audit rows are searched by ITEMNAME, so the two captions are first turned into it
        // through the items table.
        if (!qSetupItems->Locate(QStringLiteral("FORMCAPTION;COMPCAPTION"), QVariantList{form, component}))
            throw EQVException(QStringLiteral("Item Name not found!"));
        where += QStringLiteral(" AND (ITEMNAME = ")
                 + QuotedStr(Text(qSetupItems->FieldByName(QStringLiteral("ITEMNAME")))) + u')';
    }
    // The query may still be open from the last search and is closed before its statement changes.
    qAudit->Close();
    qAudit->SetSQL(QStringLiteral(" SELECT FIRST 500 * from AUDIT WHERE  (AUDIT.DATETIME >= :iFromDate) AND  "
                                  "(AUDIT.DATETIME <= :iToDate) ")
                   + where + QStringLiteral(" ORDER BY AUDIT.DATETIME"));
    // The whole "To" day, up to the following midnight.
    qAudit->ParamByName(QStringLiteral("iFromDate")).Value =
        QVariant::fromValue(TDateTime(double(qint64(AFrom.Value()))));
    // The fraction is cut off both days: From 45000.75 becomes 45000, To 45002.25 becomes 45002 +
    // 1 = 45003.
    qAudit->ParamByName(QStringLiteral("iToDate")).Value =
        QVariant::fromValue(TDateTime(double(qint64(ATo.Value())) + 1));
    qAudit->Open();
    // A count at the limit means that more rows may exist than are shown.
    if (qAudit->RecordCount() == MaxAuditRows)
        ShowMessage(QStringLiteral("Max Records reached!"));
}
