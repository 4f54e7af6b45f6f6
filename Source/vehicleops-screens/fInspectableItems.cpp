/*
 * Edits the pre-rental and post-rental inspection ticks of one level and entity. Choosing a type
 * replaces the display object, rebuilds the grid columns and fills the entity list; choosing an
 * entity reloads the display. ShowItems starts this chain and is the way in, since the constructor
 * adds neither types nor columns. Pending edits are offered for saving before a type change, a
 * reload or a close. While the lists are being filled, m_filling keeps the type list's signal from
 * starting another type change.
 */
#include "Source/vehicleops-screens/fInspectableItems.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/vehicleops-screens/uInspectableItem.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"
#include "vcl/StrUtils.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QVBoxLayout>

namespace {

// The position in this list is the level number that LevelOfType, ShowItems and the arrays in
// FillItems rely on, so the order must not change: "Make Model" is level 2.
const QStringList Types = {QStringLiteral("System"), QStringLiteral("Vehicle Category"), QStringLiteral("Make Model"),
                           QStringLiteral("Vehicle")};

} // namespace

// Levels 2 and 3 are taken over; any other value starts at 0. The class declares m_level before
// m_display, so it is already set when NewDisplay reads it.
TfrmInspectableItems::TfrmInspectableItems(int ALevel, const QString& AEntityID, bool AFixed, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_level(ALevel == 2 || ALevel == 3 ? ALevel : 0),
      m_entityID(AEntityID),
      m_fixed(AFixed),
      m_display(TInspectableItemManager::GetInstance()->NewDisplay(m_level)),
      m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmInspectableItems"));
    SetCaption(QStringLiteral("Inspectable Items"));
    resize(900, 560);
    auto action = [this](const char* AName, const QString& ACaption) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    actClose = action("actClose", QStringLiteral("Close"));
    actSave = action("actSave", QStringLiteral("Save"));
    actDelete = action("actDelete", QStringLiteral("Delete"));
    actLoad = action("actLoad", QStringLiteral("Load"));
    // No action behind it: shown, not offered.
    actDelete->setEnabled(false);
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    cbType->setFixedWidth(100);
    cbItem = new QComboBox(this);
    cbItem->setObjectName(QStringLiteral("cbItem"));
    cbItem->setFixedWidth(185);
    tbActions = new TToolBar(this);
    tbActions->setObjectName(QStringLiteral("tbTablesAndFields"));
    tbActions->setWindowTitle(QStringLiteral("Tables & Fields"));
    for (QAction* a : {actClose, actSave, actDelete})
        tbActions->AddToolButton(a);
    tbActions->AddControl(cbType);
    tbActions->AddControl(cbItem);
    tbActions->AddToolButton(actLoad);

    grdItems = new TDataGrid(this);
    grdItems->setObjectName(QStringLiteral("grdItems"));
    grdItems->SetEditing(true);
    m_source->SetDataSet(m_display->GetDataset());
    grdItems->SetDataSource(m_source.get());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbActions);
    layout->addWidget(grdItems, 1);

    // Goes through close() so that closeEvent gets to offer the save, the same path the window's
    // own close button takes.
    connect(actClose, &QAction::triggered, this, [this] { close(); });
    connect(actSave, &QAction::triggered, this, [this] { SaveItems(); });
    connect(actLoad, &QAction::triggered, this, [this] { ItemChosen(); });
    connect(cbType, &QComboBox::currentTextChanged, this, [this](const QString& AType) {
        if (!m_filling)
            TypeChanged(AType);
    });
    // Qt sends activated for the user's choice only, so FillItems can change the index without
    // starting a reload.
    connect(cbItem, qOverload<int>(&QComboBox::activated), this, [this](int) { ItemChosen(); });
}

TfrmInspectableItems::~TfrmInspectableItems()
{
    m_source->SetDataSet(nullptr);
}

int TfrmInspectableItems::LevelOfType(const QString& AType)
{
    // indexOf gives -1 for an unknown or empty text, which falls back to level 0.
    const int level = int(Types.indexOf(AType));
    return level < 0 ? 0 : level;
}

void TfrmInspectableItems::ShowItems()
{
    // Clearing and filling the list would fire currentTextChanged; with the flag set those signals
    // are ignored and TypeChanged runs once, by the direct call below.
    m_filling = true;
    cbType->clear();
    // Level 0 offers all the types to switch between, while a window opened at level 2 offers just
    // "Make Model".
    if (m_level == 0)
        cbType->addItems(Types);
    else
        cbType->addItem(Types[m_level]);
    cbType->setCurrentIndex(0);
    m_filling = false;
    TypeChanged(cbType->currentText());
    ShowModal();
}

void TfrmInspectableItems::TypeChanged(const QString& AType)
{
    // Before the level object is replaced: its ticks are asked for, not dropped.
    try {
        AskToSave();
    } catch (const std::exception& e) {
        MessageDlg(ExceptionMessage(e), mtError, {mbOK});
    }
    // An entity ID belongs to the type it was picked under, so it is dropped with the old type
    // unless the entity is fixed.
    if (!m_fixed)
        m_entityID.clear();
    m_level = LevelOfType(AType);
    m_display = TInspectableItemManager::GetInstance()->NewDisplay(m_level);
    m_source->SetDataSet(m_display->GetDataset());
    grdItems->ClearColumns();
    auto* name = grdItems->AddColumn(QStringLiteral("INSPECTABLE_ITEM_NAME"), QStringLiteral("Inspectable Item Name"), 220);
    name->SetReadOnly(true);
    name->SetSortOrder(soAscending);
    grdItems->AddColumn(QStringLiteral("FIELD_NAME_READABLE"), QStringLiteral("Field Name"), 180)->SetReadOnly(true);
    grdItems->AddColumn(QStringLiteral("TABLE_NAME_READABLE"), QStringLiteral("Table Name"), 160)->SetReadOnly(true);
    for (const auto& [field, caption] : {std::pair{"INSPECTABLE_PRE_RENTAL", "Inspectable Pre Rental"},
                                         std::pair{"INSPECTABLE_POST_RENTAL", "Inspectable Post Rental"}}) {
        TGridColumn* column = grdItems->AddColumn(QString::fromLatin1(field), QString::fromLatin1(caption), 150);
        column->SetKind(gckCheckBox);
        // The fields hold -1 for a tick and 0 for none, and the check box has to read and write
        // exactly these values.
        column->SetCheckedValue(-1);
        column->SetUncheckedValue(0);
    }
    FillItems();
    Reload();
}

void TfrmInspectableItems::FillItems()
{
    m_filling = true;
    cbItem->clear();
    m_lookup.reset();
    // Both arrays are indexed by level. Slot 0 is null and is not read, because level 0 skips the
    // block that uses them.
    const char* const queries[] = {nullptr, "TInspectableItem.LoadVehicleCategoryTypeLookup",
                                   "TInspectableItem.LoadMakeModelLookup", "TInspectableItem.LoadVehicleLookup"};
    const char* const keys[] = {nullptr, "VEHICLE_CATEGORY_TYPE_ID", "\"MakeModel No\"", "\"Registration No\""};
    cbItem->setEnabled(m_level != 0);
    if (m_level != 0) {
        try {
            TQuorvelDataLayer* data = QuorvelDataLayer();
            m_lookup.reset(data->CreateQuery(nullptr, QString::fromLatin1(queries[m_level])));
            // A fixed entity narrows the lookup to itself: at level 3 with the ID AB12 the added
            // condition is "Registration No" = 'AB12'.
            if (m_fixed && !m_entityID.isEmpty())
                m_lookup->SetSQL(TQuorvelDataLayer::AddWhereClause(
                    m_lookup->SQL(), QString::fromLatin1(keys[m_level]) + QStringLiteral(" = ") + QuotedStr(m_entityID),
                    true));
            data->OpenQuery(m_lookup.get(), {}, true, 0);
            // The lookup's second column becomes the visible text and its first the ID kept as
            // item data, so a lookup query has to return them in that order.
            for (m_lookup->First(); !m_lookup->Eof(); m_lookup->Next())
                cbItem->addItem(m_lookup->Fields()[1]->AsString(), m_lookup->Fields()[0]->AsString());
            cbItem->model()->sort(0);
        } catch (const std::exception& e) {
            MessageDlg(ExceptionMessage(e), mtError, {mbOK});
        }
        // Looked up after the sort, which moves the rows. An ID that is not in the list gives -1,
        // so nothing is selected and Reload then clears the grid.
        cbItem->setCurrentIndex(cbItem->findData(m_entityID));
    }
    m_filling = false;
}

void TfrmInspectableItems::ItemChosen()
{
    // The Load button lands here too. At level 0, or with no item selected, the entity ID stays as
    // it is and just the reload runs.
    if (m_level != 0 && cbItem->currentIndex() >= 0)
        m_entityID = cbItem->currentData().toString();
    Reload();
}

void TfrmInspectableItems::AskToSave()
{
    TkbmMemTable* list = m_display->GetDataset();
    // Posting first puts a tick from the row still being edited into the dataset before IsChanged
    // and Save look at it.
    if (list->State() != dsBrowse)
        list->Post();
    if (m_display->IsChanged()
        && MessageDlg(QStringLiteral("Do you wish to save your changes?"), mtConfirmation, mbYesNo) == mrYes)
        m_display->Save();
}

// The save question comes first because LoadFor and Clear replace what is shown. Level 0 loads
// without an entity; the other levels need both an ID and a selected item, otherwise the grid is
// emptied. MarkUnmodified makes the loaded state the point from which changes count.
void TfrmInspectableItems::Reload()
{
    try {
        AskToSave();
        if ((!m_entityID.isEmpty() && !cbItem->currentText().isEmpty()) || m_level == 0) {
            m_display->LoadFor(m_entityID);
            m_display->MarkUnmodified();
        } else {
            m_display->Clear();
        }
    } catch (const std::exception& e) {
        // Nothing of the entity shown before stays under the new one.
        m_display->Clear();
        MessageDlg(ExceptionMessage(e), mtError, {mbOK});
    }
}

void TfrmInspectableItems::SaveItems()
{
    try {
        TkbmMemTable* list = m_display->GetDataset();
        if (list->State() != dsBrowse)
            list->Post();
        m_display->Save();
        // Marked before Reload, so that its AskToSave does not ask about ticks that were just
        // saved. A failed save returns early instead, leaving the ticks in the grid for another
        // try.
        m_display->MarkUnmodified();
    } catch (const std::exception& e) {
        MessageDlg(ExceptionMessage(e), mtError, {mbOK});
        return;
    }
    Reload();
}

void TfrmInspectableItems::closeEvent(QCloseEvent* AEvent)
{
    // Caught here because an exception must not leave a Qt event handler.
    try {
        AskToSave();
    } catch (const std::exception& e) {
        MessageDlg(ExceptionMessage(e), mtError, {mbOK});
    }
    TfrmBaseFormClass::closeEvent(AEvent);
}
