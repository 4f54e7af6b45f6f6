/*
 * Lists the contract types in a read-only grid bound to the borrowed object's dataset and offers
 * the actions on them. The grid's cursor is the dataset's cursor, so no key is passed when the
 * manager is asked to edit or view: it receives the same object, placed on the chosen row. Ids in
 * the grid are shown as names through the manager's lookup lists. Changes stay in the shared
 * object until Save, and closing goes through CloseList, which first asks about unsaved ones.
 */
#include "Source/tariffs/UfrmContractTypesList.h"

#include "Source/tariffs/uContractTypeAskToSave.h"
#include "Source/tariffs/uContractTypes.h"
#include "Source/tariffs/uContractUIManager.h"
#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QVBoxLayout>

namespace {

// The owner deletes the action, so the window keeps plain pointers to its actions.
QAction* NewAction(QObject* AOwner, const QString& AName, const QString& ACaption)
{
    auto* action = new QAction(ACaption, AOwner);
    action->setObjectName(AName);
    return action;
}

// Shows the name of a stored id through one of the manager's lookup lists.
void ShowNameOf(TGridColumn* AColumn, TkbmMemTable* AList, const QString& AIdField, const QString& ANameField)
{
    // The list pointer is captured, not its contents: names are looked up at display time, and the
    // list must live as long as the column.
    AColumn->OnGetDisplayText = [AList, AIdField, ANameField](TGridColumn*, int, QString& AText) {
        // An empty cell stays empty, and without a list the bare id is shown.
        if (AText.isEmpty() || !AList)
            return;
        // The grid passes the id as text, so it is turned back into a number for the search: "2"
        // is looked up as 2 and replaced by the name in that row. An id with no match shows as
        // "Unknown".
        const QVariant name = AList->Lookup(AIdField, AText.toInt(), ANameField);
        AText = name.isNull() ? QStringLiteral("Unknown") : name.toString();
    };
}

} // namespace

TfrmContractTypesList::TfrmContractTypesList(TContractTypeUIManager* AManager, TContractType* AContractTypes,
                                             QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_manager(AManager),
      m_contractTypes(AContractTypes),
      m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmContractTypesList"));
    SetCaption(QStringLiteral("Contract Types List"));
    resize(820, 420);
    // Has to run before the columns are set up, since ShowNameOf captures the list pointers as
    // they are at that time.
    m_manager->EnsureLookupLists();

    actNewContractType = NewAction(this, QStringLiteral("actNewContractType"), QStringLiteral("New Contract Type"));
    actEditContractType = NewAction(this, QStringLiteral("actEditContractType"), QStringLiteral("Edit Contract Type"));
    actViewContractType = NewAction(this, QStringLiteral("actViewContractType"), QStringLiteral("View Contract Type"));
    actSaveContractType = NewAction(this, QStringLiteral("actSaveContractType"), QStringLiteral("Save Contract Type"));
    actClose = NewAction(this, QStringLiteral("actClose"), QStringLiteral("Close"));
    connect(actNewContractType, &QAction::triggered, this, &TfrmContractTypesList::NewContractType);
    connect(actEditContractType, &QAction::triggered, this, &TfrmContractTypesList::EditContractType);
    connect(actViewContractType, &QAction::triggered, this, &TfrmContractTypesList::ViewContractType);
    connect(actSaveContractType, &QAction::triggered, this, &TfrmContractTypesList::SaveContractType);
    connect(actClose, &QAction::triggered, this, &TfrmContractTypesList::CloseList);
    tbContractTypes = new TToolBar(this);
    tbContractTypes->setObjectName(QStringLiteral("tbContractTypes"));
    for (QAction* action :
         {actNewContractType, actEditContractType, actViewContractType, actSaveContractType, actClose})
        tbContractTypes->AddToolButton(action);

    grdContractTypes = new TDataGrid(this);
    grdContractTypes->setObjectName(QStringLiteral("grdContractTypes"));
    grdContractTypes->SetEditing(false);
    grdContractTypes->AddColumn(QStringLiteral("CONTRACT_TYPE_NAME"), QStringLiteral("Name"), 200);
    ShowNameOf(grdContractTypes->AddColumn(QStringLiteral("TARIFF_TYPE"), QStringLiteral("Tariff Type"), 100),
               m_manager->TariffTypes(), QStringLiteral("CT_TARIFF_TYPE_ID"), QStringLiteral("CT_TARIFF_TYPE_NAME"));
    ShowNameOf(grdContractTypes->AddColumn(QStringLiteral("RIVAL_STATUS"), QStringLiteral("Rival Insurance"), 140),
               m_manager->RivalStatuses(), QStringLiteral("CT_RIVAL_STATUS_ID"),
               QStringLiteral("CT_RIVAL_STATUS_NAME"));
    ShowNameOf(grdContractTypes->AddColumn(QStringLiteral("VOR_STATUS"), QStringLiteral("V.O.R."), 130),
               m_manager->VORStatuses(), QStringLiteral("CT_VOR_STATUS_ID"), QStringLiteral("CT_VOR_STATUS_NAME"));
    // The three flag columns differ only in field and caption, so they are added from pairs and
    // drawn as check boxes instead of numbers.
    for (const auto& [field, caption] : {std::pair{"GENERATE_INVOICE", "Generate Invoice"},
                                         std::pair{"ACTIVE", "Active"}, std::pair{"USE_RA_NO", "Use RA No"}})
        grdContractTypes->AddColumn(QString::fromLatin1(field), QString::fromLatin1(caption), 90)->SetKind(gckCheckBox);
    // A double click does the same as the Edit action, including its test for an empty list.
    connect(grdContractTypes, &TDataGrid::RecordDoubleClicked, this, &TfrmContractTypesList::EditContractType);
    m_source->SetDataSet(m_contractTypes->GetDataset());
    grdContractTypes->SetDataSource(m_source.get());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbContractTypes);
    layout->addWidget(grdContractTypes, 1);
}

TfrmContractTypesList::~TfrmContractTypesList()
{
    // The source is a member and is destroyed before the child grid, so the grid is detached while
    // both still exist.
    grdContractTypes->SetDataSource(nullptr);
}

void TfrmContractTypesList::NewContractType()
{
    // The row must be added first: the editor opens on the shared object's current row. Unlike
    // Edit and View, no test for an empty list is needed, as this is how the first contract type
    // is made.
    m_contractTypes->AddContractType();
    m_manager->EditContractType(m_contractTypes);
}

void TfrmContractTypesList::EditContractType()
{
    // With no rows there is no current contract type for the editor to bind to.
    if (!m_contractTypes->IsEmpty())
        m_manager->EditContractType(m_contractTypes);
}

void TfrmContractTypesList::ViewContractType()
{
    if (!m_contractTypes->IsEmpty())
        m_manager->ViewContractType(m_contractTypes);
}

void TfrmContractTypesList::SaveContractType()
{
    // Saves the whole shared object, not just the row under the cursor.
    m_contractTypes->Save();
}

void TfrmContractTypesList::CloseList()
{
    AskToSaveChanges(m_contractTypes);
    // Must be set before the modal result, so that a reject() caused by closing does not bring the
    // question up again.
    m_closing = true;
    SetModalResult(mrOk);
}

void TfrmContractTypesList::reject()
{
    // Until CloseList has run, a dismissal such as the Escape key is treated as the Close action.
    if (m_closing) {
        TfrmBaseFormClass::reject();
        return;
    }
    CloseList();
}
