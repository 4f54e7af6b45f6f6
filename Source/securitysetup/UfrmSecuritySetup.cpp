/*
 * Builds the tabbed security setup window and moves data between its grids and the data module.
 * Switching tabs drives most of the work: TabChanged first saves the tab being left, which
 * m_shownTab remembers, and then loads the one being entered. The Save and Done buttons use the
 * same SaveTab for the open tab. Every way of closing that ends in done() first asks about item
 * and role edits that were not sent, and a failed save there keeps the window open. The lookup
 * tables turn stored keys into names for display without changing the rows.
 */
#include "UfrmSecuritySetup.h"

#include "UdmSecuritySetup.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uUser.h"
#include "ClientCommon/uWEX.h"
#include "portal/uWEXPkey.h"
#include "Source/uimanagers/uQuorvelUIHelper.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/PageControl.h"
#include "ui/StdCtrls.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Components a window keeps go with the window.
template <class T>
T* OwnedBy(T* AComponent, QObject* AOwner)
{
    AComponent->setParent(AOwner);
    return AComponent;
}

} // namespace

namespace {

QPushButton* NewButton(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* b = new QPushButton(ACaption, AParent);
    b->setObjectName(QString::fromLatin1(AName));
    return b;
}

// A check-box column; most of the rights tables store 255 for ticked.
TGridColumn* CheckColumn(TDataGrid* AGrid, const char* AField, const QString& ACaption, const QVariant& AChecked = 255)
{
    // Returns the column so that a caller can adjust it further: a boolean column passes true as
    // the ticked value and then replaces the 0 set here with false, as Allowed and ARCHIVED do.
    TGridColumn* column = AGrid->AddColumn(QString::fromLatin1(AField), ACaption);
    column->SetKind(gckCheckBox);
    column->SetCheckedValue(AChecked);
    column->SetUncheckedValue(0);
    return column;
}

// Shows the name a key column stands for, from a lookup table.
void ShowLookupText(TGridColumn* AColumn, TDataSet* ALookup, const QString& AKey, const QString& AResult)
{
    // The handler keeps the table's pointer and runs whenever the grid needs the text, so ALookup
    // has to live as long as the column is displayed. It changes the displayed text alone; the row
    // keeps its key.
    AColumn->OnGetDisplayText = [ALookup, AKey, AResult](TGridColumn* column, int, QString& text) {
        // An empty key has no name to find, and a lookup table may still be closed or without
        // fields when the grid first paints; the text is then left as it came.
        if (text.isEmpty() || !ALookup->Active() || !ALookup->FindField(AKey))
            return;
        // A key without a match gives a null result, and the key itself stays visible instead of a
        // blank cell.
        const QVariant found = ALookup->Lookup(AKey, text, AResult);
        if (!found.isNull() && found.isValid())
            text = found.toString();
        Q_UNUSED(column);
    };
}

} // namespace

TfrmSecuritySetup::TfrmSecuritySetup(TdmSecuritySetup* ADataModule, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_dm(ADataModule)
{
    setObjectName(QStringLiteral("frmSecuritySetup"));
    SetCaption(QStringLiteral("Security Setup"));
    resize(1018, 704);
    // Has to exist before the first AddTab call, which adds its page here.
    pcSecurity = new TPageControl(this);
    pcSecurity->setObjectName(QStringLiteral("pcSecurity"));

    // Setup items.
    TTabSheet* items = AddTab(QStringLiteral("Setup Items"), "tsSetupItems", tvSetupItems, m_dm->dsSetupItems);
    tvSetupItems->AddColumn(QStringLiteral("FORMCAPTION"), QStringLiteral("Form Name"), 0, false);
    tvSetupItems->AddColumn(QStringLiteral("COMPCAPTION"), QStringLiteral("Name"));
    CheckColumn(tvSetupItems, "AUDIT", QStringLiteral("Audit"));
    CheckColumn(tvSetupItems, "PWORD", QStringLiteral("Password"));
    CheckColumn(tvSetupItems, "EDITATSITE", QStringLiteral("Edit At Other Sites"))->SetVisible(false);
    tvSetupItems->AddColumn(QStringLiteral("TIMEOUT"), QStringLiteral("TimeOut"));
    // These two columns count -1 as ticked, not the 255 that CheckColumn assumes by default.
    CheckColumn(tvSetupItems, "NOTES", QStringLiteral("Notes"), -1);
    CheckColumn(tvSetupItems, "NOTE_MANDATORY", QStringLiteral("Notes Mandatory"), -1);
    ShowLookupText(tvSetupItems->AddColumn(QStringLiteral("NOTES_HISTORY_TYPE_PKEY"), QStringLiteral("Note Type")),
                   m_dm->qNoteTypes, QStringLiteral("NOTES_HISTORY_TYPE_PKEY"), QStringLiteral("notestype"));
    tvSetupItems->AddColumn(QStringLiteral("WARNING"), QStringLiteral("WARNING"));
    // Bound to the same source as the grid, so a choice here sets the note type key in the grid's
    // current row, and the Note Type column shows the matching name.
    cbNoteType = new TDBLookupComboBox(items);
    cbNoteType->setObjectName(QStringLiteral("cbNoteType"));
    cbNoteType->SetDataSource(m_dm->dsSetupItems);
    cbNoteType->SetDataField(QStringLiteral("NOTES_HISTORY_TYPE_PKEY"));
    cbNoteType->SetListSource(m_dm->dsNoteTypes);
    cbNoteType->SetKeyField(QStringLiteral("NOTES_HISTORY_TYPE_PKEY"));
    cbNoteType->SetListField(QStringLiteral("notestype"));
    auto* itemsBar = new QHBoxLayout;
    itemsBar->addWidget(new QLabel(QStringLiteral("Note Type"), items));
    itemsBar->addWidget(cbNoteType);
    itemsBar->addStretch();
    // The cast relies on AddTab giving every page a QVBoxLayout. addLayout puts this bar below the
    // grid; the role definitions and audit tabs use insertLayout(0, ...) to put theirs above it.
    static_cast<QVBoxLayout*>(items->layout())->addLayout(itemsBar);

    // Roles.
    TTabSheet* roles = AddTab(QStringLiteral("Role Setup"), "tsRoleSetup", tvRoleSetup, m_dm->dsRoleSetup);
    tvRoleSetup->AddColumn(QStringLiteral("ROLENAME"), QStringLiteral("Role Name"));
    // MASTERROLE holds the SECROLEID of another role in the same table. Its name is read through
    // mtRoleLookup, which has a cursor of its own over those rows, so finding the parent does not
    // depend on the row being edited.
    ShowLookupText(tvRoleSetup->AddColumn(QStringLiteral("MASTERROLE"), QStringLiteral("Inherits From")),
                   m_dm->mtRoleLookup, QStringLiteral("SECROLEID"), QStringLiteral("ROLENAME"));
    CheckColumn(tvRoleSetup, "EDITALLSITES", QStringLiteral("Edit All Sites"));
    CheckColumn(tvRoleSetup, "INUSE", QStringLiteral("In Use"));
    CheckColumn(tvRoleSetup, "TEMPLATE", QStringLiteral("Template"));
    cbInheritsFrom = new TDBLookupComboBox(roles);
    cbInheritsFrom->setObjectName(QStringLiteral("cbInheritsFrom"));
    cbInheritsFrom->SetDataSource(m_dm->dsRoleSetup);
    cbInheritsFrom->SetDataField(QStringLiteral("MASTERROLE"));
    cbInheritsFrom->SetListSource(m_dm->dsRoleLookup);
    cbInheritsFrom->SetKeyField(QStringLiteral("SECROLEID"));
    cbInheritsFrom->SetListField(QStringLiteral("ROLENAME"));
    pbNewRole = NewButton(roles, "pbNewRole", QStringLiteral("New Role"));
    auto* rolesBar = new QHBoxLayout;
    rolesBar->addWidget(new QLabel(QStringLiteral("Inherits From"), roles));
    rolesBar->addWidget(cbInheritsFrom);
    rolesBar->addWidget(pbNewRole);
    rolesBar->addStretch();
    static_cast<QVBoxLayout*>(roles->layout())->addLayout(rolesBar);

    // Grants of one role.
    TTabSheet* defs =
        AddTab(QStringLiteral("Role Definitions"), "tsRoleDefinitions", tvRoleDefs, m_dm->dsRoleDefsDisplay);
    tvRoleDefs->AddColumn(QStringLiteral("CompCaption"), QStringLiteral("Component Name"))->SetReadOnly(true);
    // The column of this grid that is meant for editing: the captions around it are read-only and
    // Inherited is hidden.
    CheckColumn(tvRoleDefs, "Allowed", QStringLiteral("Allowed"), true)->SetUncheckedValue(false);
    tvRoleDefs->AddColumn(QStringLiteral("FormCaption"), QStringLiteral("Form Name"), 0, false)->SetReadOnly(true);
    CheckColumn(tvRoleDefs, "Inherited", QStringLiteral("Inherited"), true)->SetVisible(false);
    // A grant that comes from an ancestor is painted aqua.
    tvRoleDefs->OnGetCellStyle = [this](const TGridCellInfo& cell, TColor& background, TColor&, QFont&) {
        if (!cell.Column || cell.Record < 0 || cell.Column->FieldName() != QLatin1String("Allowed"))
            return;
        // Read from the table rather than from the grid, so the colouring works although the
        // Inherited column is hidden. While the table has no such field the cell keeps its normal
        // background.
        const TField* inherited = m_dm->mtRoleDefsDisplay->FindField(QStringLiteral("Inherited"));
        if (inherited && m_dm->mtRoleDefsDisplay->RowValue(cell.Record, inherited).toBool())
            background = clAqua;
    };
    cbRoleName = new TComboBox(defs);
    cbRoleName->setObjectName(QStringLiteral("cbRoleName"));
    pbRefresh = NewButton(defs, "pbRefresh", QStringLiteral("Refresh"));
    cbShowOnlyPassworded = new QCheckBox(QStringLiteral("Show Only Passworded"), defs);
    cbShowOnlyPassworded->setObjectName(QStringLiteral("cbShowOnlyPassworded"));
    cbShowOnlyPassworded->setChecked(true);
    auto* defsBar = new QHBoxLayout;
    defsBar->addWidget(new QLabel(QStringLiteral("Role"), defs));
    defsBar->addWidget(cbRoleName);
    defsBar->addWidget(pbRefresh);
    defsBar->addWidget(cbShowOnlyPassworded);
    defsBar->addStretch();
    static_cast<QVBoxLayout*>(defs->layout())->insertLayout(0, defsBar);

    // Users of the portal.
    m_userSource = OwnedBy(new TDataSource(), this);
    TTabSheet* users = AddTab(QStringLiteral("User Setup"), "tsUserSetup", tvUserDefs, m_userSource);
    // Users are not edited in the grid but in the window that Button1Click opens.
    tvUserDefs->SetEditing(false);
    tvUserDefs->AddColumn(QStringLiteral("FULLNAME"), QStringLiteral("Full Name"));
    tvUserDefs->AddColumn(QStringLiteral("INITIALS"), QStringLiteral("Initials"), 0, false);
    ShowLookupText(tvUserDefs->AddColumn(QStringLiteral("SECROLEID"), QStringLiteral("Role")), m_dm->mtRoleLookup,
                   QStringLiteral("SECROLEID"), QStringLiteral("ROLENAME"));
    ShowLookupText(tvUserDefs->AddColumn(QStringLiteral("OWNSITE"), QStringLiteral("Home Site")), m_dm->mtSiteList,
                   QStringLiteral("Site ID"), QStringLiteral("Site Name"));
    CheckColumn(tvUserDefs, "ARCHIVED", QStringLiteral("Archived"), true)->SetUncheckedValue(false);
    tvUserDefs->AddColumn(QStringLiteral("EMAIL_ADDRESS"), QStringLiteral("Email Address"));
    tvUserDefs->AddColumn(QStringLiteral("MOBILE_PHONE_NO"), QStringLiteral("Mobile Phone No"));
    CheckColumn(tvUserDefs, "RESTRICT_LOGON_TO_HOME_SITE", QStringLiteral("Restrict Logon to Home Site"), true)
        ->SetUncheckedValue(false);
    CheckColumn(tvUserDefs, "MOBILE_USER", QStringLiteral("Mobile User"), true)->SetUncheckedValue(false);
    pbNewUser = NewButton(users, "pbNewUser", QStringLiteral("New User"));
    Button1 = NewButton(users, "Button1", QStringLiteral("View User"));
    pbRefreshUsers = NewButton(users, "pbRefreshUsers", QStringLiteral("Refresh"));
    pbManageOnlineUsers = NewButton(users, "pbManageOnlineUsers", QStringLiteral("Manage Online Users"));
    auto* usersBar = new QHBoxLayout;
    for (QPushButton* b : {pbNewUser, Button1, pbRefreshUsers, pbManageOnlineUsers})
        usersBar->addWidget(b);
    usersBar->addStretch();
    static_cast<QVBoxLayout*>(users->layout())->addLayout(usersBar);

    // Audit.
    TTabSheet* audit = AddTab(QStringLiteral("Audit"), "tsAudit", tvAudit, m_dm->dsAudit);
    tvAudit->SetEditing(false);
    // Pairs of field and caption; the order of the list is the order in which the columns are
    // added.
    for (const auto& [field, caption] :
         std::initializer_list<std::pair<const char*, const char*>>{{"FULLNAME", "Full Name"},
                                                                    {"DATETIME", "DateTime"},
                                                                    {"FORMCAPTION", "Form Name"},
                                                                    {"COMPCAPTION", "Item Caption"},
                                                                    {"TOPICID", "Topic ID"},
                                                                    {"TOPIC", "Topic"},
                                                                    {"SUCCESS", "Success"},
                                                                    {"SITEID", "Site ID"},
                                                                    {"ERRORMSG", "Error "},
                                                                    {"AUTHCODE", "Auth Code"},
                                                                    {"INITIALS", "Initials"},
                                                                    {"ROLENAME", "Role Name"},
                                                                    {"MESSAGESTR", "Message"}})
        tvAudit->AddColumn(QString::fromLatin1(field), QString::fromLatin1(caption));
    // A working copy of the user list that ReloadUserLookup sorts by name before filling
    // cbUserName. Its fields have to be defined before that method opens it.
    mtUserLookup = OwnedBy(new TkbmMemTable(), this);
    mtUserLookup->setObjectName(QStringLiteral("mtUserLookup"));
    mtUserLookup->FieldDefs().Add(QStringLiteral("ID"), ftString, 100);
    mtUserLookup->FieldDefs().Add(QStringLiteral("USERNAME"), ftString, 255);
    m_userLookupSource = OwnedBy(new TDataSource(), this);
    m_userLookupSource->SetDataSet(mtUserLookup);
    dtFrom = new TDateTimePicker(audit);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtTo = new TDateTimePicker(audit);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    cbUserName = new TComboBox(audit);
    cbUserName->setObjectName(QStringLiteral("cbUserName"));
    cbItemName = new TComboBox(audit);
    cbItemName->setObjectName(QStringLiteral("cbItemName"));
    pbGo = NewButton(audit, "pbGo", QStringLiteral("Search"));
    pbExportAudit = NewButton(audit, "pbExportAudit", QStringLiteral("Export Audit"));
    auto* auditBar = new QHBoxLayout;
    auditBar->addWidget(new QLabel(QStringLiteral("From"), audit));
    auditBar->addWidget(dtFrom);
    auditBar->addWidget(new QLabel(QStringLiteral("To"), audit));
    auditBar->addWidget(dtTo);
    auditBar->addWidget(new QLabel(QStringLiteral("User Name"), audit));
    auditBar->addWidget(cbUserName);
    auditBar->addWidget(new QLabel(QStringLiteral("Item Name"), audit));
    auditBar->addWidget(cbItemName);
    auditBar->addWidget(pbGo);
    auditBar->addWidget(pbExportAudit);
    static_cast<QVBoxLayout*>(audit->layout())->insertLayout(0, auditBar);

    pbDone = NewButton(this, "pbDone", QStringLiteral("Done"));
    btnSave = NewButton(this, "btnSave", QStringLiteral("&Save"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnSave);
    bottom->addStretch();
    bottom->addWidget(pbDone);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcSecurity);
    layout->addLayout(bottom);

    // Connected after all pages are added: QTabWidget emits currentChanged when the first page
    // arrives, and TabChanged would then run while later grids and combos did not exist yet.
    connect(pcSecurity, &QTabWidget::currentChanged, this, &TfrmSecuritySetup::TabChanged);
    connect(pbRefresh, &QPushButton::clicked, this, &TfrmSecuritySetup::pbRefreshClick);
    connect(pbNewRole, &QPushButton::clicked, this, &TfrmSecuritySetup::pbNewRoleClick);
    connect(pbNewUser, &QPushButton::clicked, this, &TfrmSecuritySetup::pbNewUserClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmSecuritySetup::Button1Click);
    // The record number is dropped because Button1Click works on the list's current user.
    connect(tvUserDefs, &TDataGrid::RecordDoubleClicked, this, [this](int) { Button1Click(); });
    connect(pbRefreshUsers, &QPushButton::clicked, this, &TfrmSecuritySetup::pbRefreshUsersClick);
    connect(pbManageOnlineUsers, &QPushButton::clicked, this, &TfrmSecuritySetup::pbManageOnlineUsersClick);
    connect(pbGo, &QPushButton::clicked, this, &TfrmSecuritySetup::pbGoClick);
    connect(pbExportAudit, &QPushButton::clicked, this, &TfrmSecuritySetup::pbExportAuditClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmSecuritySetup::btnSaveClick);
    connect(pbDone, &QPushButton::clicked, this, &TfrmSecuritySetup::pbDoneClick);
}

TfrmSecuritySetup::~TfrmSecuritySetup()
{
    // Covers a window destroyed without being closed first; after closeEvent or done the call does
    // nothing.
    FreeDesktopUsers();
}

// Adds a page holding a vertical layout with one grid, and hands the grid back through AGrid,
// which refers to the caller's member. The calls have to follow the order of the tab constants,
// since SaveTab and pcSecurityChange compare those with the page index.
TTabSheet* TfrmSecuritySetup::AddTab(const QString& ACaption, const char* AName, TDataGrid*& AGrid,
                                     TDataSource* ASource)
{
    TTabSheet* page = pcSecurity->AddPage(ACaption, QString::fromLatin1(AName));
    auto* layout = new QVBoxLayout(page);
    AGrid = new TDataGrid(page);
    // Swaps the two-letter prefix: "tsSetupItems" gives "tvSetupItems". The object name follows
    // the page and not the member, so the grid in tvUserDefs is named "tvUserSetup".
    AGrid->setObjectName(QStringLiteral("tv") + QString::fromLatin1(AName).mid(2));
    AGrid->SetDataSource(ASource);
    layout->addWidget(AGrid);
    return page;
}

void TfrmSecuritySetup::showEvent(QShowEvent* AEvent)
{
    TfrmBaseFormClass::showEvent(AEvent);
    FormShow();
}

void TfrmSecuritySetup::FormShow()
{
    // No tab counts as shown yet, so the TabChanged that follows saves nothing and goes straight
    // to loading.
    m_shownTab = -1;
    // Changing the page raises currentChanged, which runs TabChanged. When the first tab is
    // already active no signal comes, so the method has to be called directly for its rows to
    // load.
    if (pcSecurity->ActivePageIndex() != tabSetupItems)
        pcSecurity->SetActivePageIndex(tabSetupItems);
    else
        TabChanged(tabSetupItems);
}

// Saves what the given tab edits. The user and audit tabs, and the -1 set by FormShow, fall to the
// default and do nothing. Exceptions pass to the caller, and each caller decides whether to go on.
void TfrmSecuritySetup::SaveTab(int ATab)
{
    switch (ATab) {
    case tabSetupItems: m_dm->SaveItems(); break;
    case tabRoleSetup: m_dm->SaveRoles(); break;
    case tabRoleDefinitions:
        // Saves under the role whose grants are on screen, not the one selected in cbRoleName. If
        // the combo was moved from role A to role B without a refresh, the grid still holds A's
        // grants, and they must not be written to B. The name is empty before the first load, when
        // there is nothing to save.
        if (!m_dm->RoleDefsShown().isEmpty())
            m_dm->SaveRoleDefs(m_dm->RoleDefsShown());
        break;
    default: break;
    }
}

void TfrmSecuritySetup::pcSecurityChanging()
{
    // The page control has already moved to the new page at this point, so the tab being left is
    // known from m_shownTab alone.
    SaveTab(m_shownTab);
}

void TfrmSecuritySetup::TabChanged(int)
{
    // The switch completes whatever fails; each failure is shown with its text.
    try {
        pcSecurityChanging();
    } catch (const Exception& e) {
        ShowMessage(e.Message());
    }
    // Set between the two steps: the save above needs the tab being left, and the next switch
    // needs the one now open. Going from Setup Items to Audit, the save sees Setup Items and
    // everything after this line sees Audit. It is outside both try blocks so that a failed save
    // cannot leave the old value behind.
    m_shownTab = pcSecurity->ActivePageIndex();
    try {
        pcSecurityChange();
    } catch (const Exception& e) {
        ShowMessage(e.Message());
    }
}

// Loads the page now active, on every visit, so a tab shows what the data module delivers at that
// moment.
void TfrmSecuritySetup::pcSecurityChange()
{
    switch (pcSecurity->ActivePageIndex()) {
    case tabSetupItems:
        m_dm->OpenItems();
        tvSetupItems->ClearGrouping();
        break;
    case tabRoleSetup: m_dm->OpenRoles(); break;
    case tabRoleDefinitions:
        m_dm->FillRoleNames(cbRoleName);
        // Without any role there is nothing to load and the grid is left alone. Otherwise each
        // visit starts again at the first role, with the check box set to match the true passed to
        // LoadRoleDefs.
        if (cbRoleName->count() > 0) {
            cbRoleName->setCurrentIndex(0);
            cbShowOnlyPassworded->setChecked(true);
            m_dm->LoadRoleDefs(cbRoleName->currentText(), true);
        }
        break;
    case tabUserSetup:
        // Attaches the table before OpenUsers runs, so the grid already follows it when the rows
        // are there.
        m_userSource->SetDataSet(m_dm->GetUsers()->CurrentDataSet());
        m_dm->OpenUsers();
        break;
    case tabAudit: {
        // A TDateTime counts days, with the time as the fraction. Cutting the fraction off gives
        // midnight of the current day: 45000.75 becomes 45000.
        const double today = double(qint64(Now().Value()));
        dtFrom->SetDateValue(today);
        dtTo->SetDateValue(today);
        // The user combo is filled once for this window, on the first visit, as that reloads the
        // company's users. The item combo is filled again each time.
        if (!m_auditVisited) {
            m_auditVisited = true;
            ReloadUserLookup();
        }
        m_dm->FillAuditItems(cbItemName);
        cbUserName->setCurrentIndex(0);
        cbItemName->setCurrentIndex(0);
        break;
    }
    default: break;
    }
}

// Loads the company's users and rebuilds cbUserName from them, sorted by name. Each entry shows
// the name and carries the ID as its data, which pbGoClick reads.
void TfrmSecuritySetup::ReloadUserLookup()
{
    TUser* users = m_dm->GetUsers();
    users->LoadUsersForCompany();
    if (!mtUserLookup->Active())
        mtUserLookup->Open();
    // The table has to be open to be emptied, hence the check above. Clearing both it and the
    // combo keeps a repeated call from doubling the entries.
    mtUserLookup->EmptyTable();
    cbUserName->clear();
    // An extra entry that is no real user; pbGoClick sends the same "_All" when nothing is chosen.
    mtUserLookup->AppendRecord({QStringLiteral("_All"), QStringLiteral("_All")});
    // This is the table behind the user grid, so the loop moves that list's current row as well.
    TkbmMemTable* list = users->CurrentDataSet();
    for (list->First(); !list->Eof(); list->Next())
        mtUserLookup->AppendRecord({TWEXPkey::SplitPkey(list->FieldByName(QStringLiteral("USERID"))->AsString()).Pkey,
                                    list->FieldByName(QStringLiteral("FULLNAME"))->AsString()});
    // Sorted here and not in the combo, so that each name is added together with its own ID.
    mtUserLookup->SortOn(QStringLiteral("USERNAME"));
    for (mtUserLookup->First(); !mtUserLookup->Eof(); mtUserLookup->Next())
        cbUserName->addItem(mtUserLookup->FieldByName(QStringLiteral("USERNAME"))->AsString(),
                            mtUserLookup->FieldByName(QStringLiteral("ID"))->AsString());
}

void TfrmSecuritySetup::pbRefreshClick()
{
    // Saves before loading, because the load replaces the grants on screen. RoleDefsShown() still
    // names the previous role here, even when the combo already shows another. If the save throws,
    // the load does not run and the edits stay in the grid.
    if (!m_dm->RoleDefsShown().isEmpty())
        m_dm->SaveRoleDefs(m_dm->RoleDefsShown());
    m_dm->LoadRoleDefs(cbRoleName->currentText(), cbShowOnlyPassworded->isChecked());
}

void TfrmSecuritySetup::pbNewRoleClick()
{
    m_dm->NewRole();
}

void TfrmSecuritySetup::pbNewUserClick()
{
    TUser::DisplayCreateUserPage();
}

void TfrmSecuritySetup::Button1Click()
{
    // View mode needs a current user, and an empty list has none.
    if (m_dm->GetUsers()->CurrentDataSet()->IsEmpty())
        return;
    m_dm->ShowUserForm(false);
}

void TfrmSecuritySetup::pbRefreshUsersClick()
{
    m_dm->GetUsers()->LoadUsersForCompany();
}

void TfrmSecuritySetup::pbManageOnlineUsersClick()
{
    TDisplayWEXUI::GetInstance()->DisplayPage(QStringLiteral("DISPLAY_USER_MANAGEMENT"),
                                              QStringLiteral("Enter Password to View Users"), QString(), {}, {});
}

void TfrmSecuritySetup::pbGoClick()
{
    // Without a selection currentData() is an invalid QVariant, which converts to an empty string;
    // the search then runs for "_All" instead of for a blank user.
    const QString user =
        cbUserName->currentData().toString().isEmpty() ? QStringLiteral("_All") : cbUserName->currentData().toString();
    // The item goes as its displayed text, and SearchAudit raises an exception for a text that no
    // security item has. Both dates come from the pickers, which start at today on each visit.
    m_dm->SearchAudit(user, cbItemName->currentText(), TDateTime(dtFrom->DateValue()), TDateTime(dtTo->DateValue()));
}

void TfrmSecuritySetup::pbExportAuditClick()
{
    TQuorvelUIHelper::ExportGridToExcel(tvAudit, QStringLiteral("Audit"), true, true);
}

void TfrmSecuritySetup::btnSaveClick()
{
    // Covers the open tab alone; the other tabs were already saved when they were left.
    SaveTab(pcSecurity->ActivePageIndex());
}

void TfrmSecuritySetup::pbDoneClick()
{
    // A failed save keeps the window open and says why.
    try {
        // A save that throws skips the refresh and the closing below. Answering No to the save
        // question does not throw: the window goes on to close, and done() asks about those edits
        // again.
        SaveTab(pcSecurity->ActivePageIndex());
        // Comes after the save so that the refresh can pick up the new rights. It is skipped when
        // there is no GlobalCC object.
        if (GlobalCC())
            GlobalCC()->RefreshSecurityTables();
    } catch (const Exception& e) {
        ShowMessage(e.Message());
        return;
    }
    SetModalResult(mrOk);
}

void TfrmSecuritySetup::FreeDesktopUsers()
{
    // closeEvent, done and the destructor all call this, and one closing can pass through more
    // than one of them; the flag lets the first call through and stops the rest.
    if (m_desktopUsersFreed)
        return;
    m_desktopUsersFreed = true;
    // New users appear in the next password prompt.
    if (TdmSecurity* security = GetSecurity())
        security->FreeDesktopUsers();
}

void TfrmSecuritySetup::closeEvent(QCloseEvent* AEvent)
{
    // Runs before the base class handles the event, whatever that decides.
    FreeDesktopUsers();
    TfrmBaseFormClass::closeEvent(AEvent);
}

void TfrmSecuritySetup::done(int AResult)
{
    // Edits declined earlier are asked about once more; only this No drops them.
    if (m_dm->HasUnsavedChanges()) {
        // Any answer but Yes goes to the else branch, where the rows return to what the server
        // holds.
        if (MessageDlg(ClosingQuestion, mtConfirmation, mbYesNo) == mrYes) {
            try {
                m_dm->SaveUnsavedChanges();
            } catch (const Exception& e) {
                ShowMessage(e.Message());
                // Leaves without calling the base class, so the dialog stays open with its edits
                // and the user can correct them or try again.
                return;
            }
        } else {
            m_dm->DropUnsavedChanges();
        }
    }
    // Reached once the edits are either saved or dropped, so a failed save has not used up the one
    // call that FreeDesktopUsers lets through.
    FreeDesktopUsers();
    TfrmBaseFormClass::done(AResult);
}
