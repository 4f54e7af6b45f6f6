/*
 * Shows a client's additional drivers in a grid bound straight to the dataset of the list passed
 * in, so adding, removing and ticking act on that list at once and not on a working copy. A tick
 * in the Primary column comes back through the field's OnChange and a queued call to SetPrimary,
 * which keeps one primary row at most. Save posts the row still being edited and closes with mrOk.
 * CancelChanges undoes the session by reloading a copy of the rows taken in the constructor.
 */
#include "UfrmClientAdditionalDrivers.h"

#include "IClientUIManager.h"
#include "uClient.h"
#include "uClientAdditionalDrivers.h"

#include "Source/controls/uQuorvelMessage.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

TfrmClientAdditionalDrivers::TfrmClientAdditionalDrivers(TClientAdditionalDrivers* AList, const QString& AClientNo,
                                                         QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_list(AList), m_clientNo(AClientNo), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmClientAdditionalDrivers"));
    SetCaption(QStringLiteral("Client Additional Drivers"));
    m_source->SetDataSet(m_list->GetDataset());
    grdDrivers = new TDataGrid(this);
    grdDrivers->setObjectName(QStringLiteral("grdDrivers"));
    // The two tick columns are the only ones left editable; the columns added in the loop below
    // are read-only.
    grdDrivers->AddColumn(QStringLiteral("DEFAULT_DRIVER"), QStringLiteral("Default"))->SetKind(gckCheckBox);
    grdDrivers->AddColumn(QStringLiteral("PRIMARY_DRIVER"), QStringLiteral("Primary"))->SetKind(gckCheckBox);
    const char* readOnly[][2] = {{"ADD_DRIVER_CLIENT_ID", "Client No"},
                                 {"Name", "Name"},
                                 {"Name2", "Forename(s)"},
                                 {"Licence No", "Licence No"},
                                 {"ClientStatus", "On Stop"},
                                 {"Contact Address1", "Address 1"},
                                 {"Contact Post Code", "Post Code"},
                                 {"Account No", "Account No"}};
    for (const auto& column : readOnly)
        grdDrivers->AddColumn(QString::fromLatin1(column[0]), QString::fromLatin1(column[1]))->SetReadOnly(true);
    grdDrivers->SetDataSource(m_source.get());
    btnAddDriver = new QPushButton(QStringLiteral("Add Driver"), this);
    btnAddDriver->setObjectName(QStringLiteral("btnAddDriver"));
    btnRemoveDriver = new QPushButton(QStringLiteral("Remove Driver"), this);
    btnRemoveDriver->setObjectName(QStringLiteral("btnRemoveDriver"));
    btnViewDriver = new QPushButton(QStringLiteral("View Driver"), this);
    btnViewDriver->setObjectName(QStringLiteral("btnViewDriver"));
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnAddDriver, &QPushButton::clicked, this, &TfrmClientAdditionalDrivers::AddDriver);
    connect(btnRemoveDriver, &QPushButton::clicked, this, &TfrmClientAdditionalDrivers::RemoveDriver);
    connect(btnViewDriver, &QPushButton::clicked, this, &TfrmClientAdditionalDrivers::ViewDriver);
    connect(grdDrivers, &TDataGrid::RecordDoubleClicked, this, &TfrmClientAdditionalDrivers::ViewDriver);
    connect(btnSave, &QPushButton::clicked, this, &TfrmClientAdditionalDrivers::Save);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmClientAdditionalDrivers::CancelChanges);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btnAddDriver, btnRemoveDriver, btnViewDriver})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdDrivers);
    layout->addLayout(buttons);
    resize(900, 400);
    // A ticked box is stored as -1, so clearing a tick starts nothing. SetPrimary writes this
    // field as well, and m_settingPrimary keeps those writes from queuing it again.
    if (TField* primary = m_list->GetDataset()->FindField(QStringLiteral("PRIMARY_DRIVER")))
        primary->OnChange = [this](TField* AField) {
            // The tick is taken after the grid has written it; the other rows follow then.
            if (!m_settingPrimary && AField->AsInteger() == -1)
                QMetaObject::invokeMethod(
                    this, [this] { SetPrimary(); }, Qt::QueuedConnection);
        };
    // Cancel brings back the rows as they were on opening.
    auto* table = qobject_cast<TkbmMemTable*>(m_list->GetDataset());
    // The copy is taken only from an open table without pending changes, because CancelChanges
    // ends with a CheckPoint that would also wipe out changes made before this window opened.
    // Without a copy, Cancel closes and leaves the rows as they stand.
    if (table && table->Active() && !table->HasChanges()) {
        m_copy = std::make_unique<TkbmMemTable>();
        // The new table has no fields yet, so the structure is copied along with the rows.
        m_copy->LoadFromDataSet(table, mtcpoStructure);
    }
}

// Defined here because the header only forward-declares TDataSource and TkbmMemTable, and
// unique_ptr needs the complete types to delete them.
TfrmClientAdditionalDrivers::~TfrmClientAdditionalDrivers() = default;

void TfrmClientAdditionalDrivers::AddDriver()
{
    IClientUIManager* ui = TUIManagerRegistry::Require<IClientUIManager>();
    const QString chosen = ui->SelectClient(true, QString(), QStringLiteral("P"));
    if (chosen.isEmpty())
        return;
    std::unique_ptr<TClient> client(TClientManager::GetInstance()->LoadClient(chosen));
    // The type is tested on the loaded client too, so the list does not depend on the picker alone
    // to keep other kinds of client out.
    if (!client || client->GetClientType() != ctPrivate)
        return;
    TDataSet* rows = m_list->GetDataset();
    // Lookup yields an empty text when no row matches, which can't equal the non-empty number
    // chosen; equality therefore means the client is listed already, and the call ends without a
    // message.
    if (rows->Lookup(QStringLiteral("ADD_DRIVER_CLIENT_ID"), chosen, QStringLiteral("ADD_DRIVER_CLIENT_ID")).toString()
        == chosen)
        return;
    // Everything up to Post fills this one new row. Both flags start as false, so a new driver
    // never displaces the current primary.
    m_list->Append();
    m_list->SetClientID(m_clientNo);
    m_list->SetAddDriverClientID(chosen);
    m_list->SetDefaultDriver(false);
    m_list->SetPrimaryDriver(false);
    // These values are copied under the same field names from the client to the row, which is
    // where the grid reads them.
    for (const char* name :
         {"Name", "Name2", "Licence No", "ClientStatus", "Contact Address1", "Contact Post Code", "Account No"})
        m_list->SetFieldValue(QString::fromLatin1(name), client->GetFieldValue(QString::fromLatin1(name)));
    m_list->Post();
}

// Deletes the current row without asking. Removing the primary driver promotes no other row, so
// the list can end up without one.
void TfrmClientAdditionalDrivers::RemoveDriver()
{
    if (!m_list->IsEmpty())
        m_list->Delete();
}

void TfrmClientAdditionalDrivers::ViewDriver()
{
    if (m_list->IsEmpty())
        return;
    TUIManagerRegistry::Require<IClientUIManager>()->EditClient(m_list->GetAddDriverClientID(), true);
}

// Clears the flag on all rows and then sets it on the current one. With A primary and B just
// ticked, the walk finds both set and clears both, then returns to B and makes it primary and
// default. A keeps its default tick.
void TfrmClientAdditionalDrivers::SetPrimary()
{
    TDataSet* rows = m_list->GetDataset();
    if (rows->IsEmpty())
        return;
    m_settingPrimary = true;
    // The guard resets the flag even if a Post below throws; otherwise later ticks would be
    // ignored.
    const auto done = qScopeGuard([this] { m_settingPrimary = false; });
    if (rows->State() == dsEdit || rows->State() == dsInsert)
        rows->Post();
    // The walk moves the cursor, so the ticked row is remembered first and found again before the
    // controls are enabled.
    const TBookmark ticked = rows->GetBookmark();
    rows->DisableControls();
    for (rows->First(); !rows->Eof(); rows->Next())
        if (m_list->IsPrimary()) {
            m_list->SetPrimaryDriver(false);
            m_list->Post();
        }
    rows->GotoBookmark(ticked);
    rows->EnableControls();
    m_list->SetPrimaryDriver(true);
    m_list->SetDefaultDriver(true);
    m_list->Post();
}

void TfrmClientAdditionalDrivers::Save()
{
    TDataSet* rows = m_list->GetDataset();
    // A tick or other edit may still be pending in the current row and has to be posted before the
    // window closes. A list without a primary driver is accepted.
    if (rows->State() == dsEdit || rows->State() == dsInsert)
        rows->Post();
    SetModalResult(mrOk);
}

void TfrmClientAdditionalDrivers::CancelChanges()
{
    // The question comes up even if nothing was changed, and any answer but Yes keeps the window
    // open.
    if (TQuorvelMessage::MessageDlg(QStringLiteral("Are you sure you want to cancel changes?"), mtConfirmation, mbYesNo)
        != mrYes)
        return;
    auto* table = qobject_cast<TkbmMemTable*>(m_list->GetDataset());
    if (table && m_copy) {
        // A half-finished edit is dropped before the rows under it are replaced.
        if (table->State() == dsEdit || table->State() == dsInsert)
            table->Cancel();
        table->LoadFromDataSet(m_copy.get(), {});
        // Makes the restored rows the new baseline, so the table reports no changes, as it did on
        // opening.
        table->CheckPoint();
    }
    SetModalResult(mrCancel);
}
