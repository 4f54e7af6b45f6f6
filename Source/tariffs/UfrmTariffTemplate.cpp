/*
 * Edits one tariff template on three pages: its header fields and period priority, its charge
 * items, and its periods. Execute() binds the caller's template to the data sources, builds the
 * list of items that can still be added, and runs the dialog. Grids and fields work directly on
 * the template's data sets, while the priority order lives in a list widget until SaveTemplate()
 * copies it over. Adding or removing items refilters the available list, which hides what the
 * template already has. Closing goes through CloseTemplate(), which asks about unsaved changes,
 * and m_closing tells reject() that the decision has been made.
 */
#include "Source/tariffs/UfrmTariffTemplate.h"

#include "Common/uMemTableDefinition.h"
#include "Source/tariffs/uDescItems.h"
#include "Source/tariffs/uTariffManager.h"
#include "Source/tariffs/uTariffPeriod.h"
#include "Source/tariffs/uTariffTemplate.h"
#include "Source/tariffs/uTariffTemplateItem.h"
#include "Source/tariffs/uTariffUIManager.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Bars.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/PageControl.h"
#include "vcl/Graphics.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString ItemRef = QStringLiteral("Item_Ref");

// Shows the name of a stored id through a lookup table.
void ShowThrough(TGridColumn* AColumn, TkbmMemTable* ATable, const QString& AIdField, const QString& ANameField)
{
    // The table pointer is captured, so the table must outlive the column. An empty value stays
    // empty, and an id that the table does not know is shown as it is.
    AColumn->OnGetDisplayText = [ATable, AIdField, ANameField](TGridColumn*, int, QString& AText) {
        if (AText.isEmpty())
            return;
        const QVariant name = ATable->Lookup(AIdField, AText, ANameField);
        if (!name.isNull())
            AText = name.toString();
    };
}

} // namespace

// Builds the widgets and connects them to the data sources, which have no data set yet. Execute()
// supplies the data sets, so no template is needed here.
TfrmTariffTemplate::TfrmTariffTemplate(QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_headerSource(std::make_unique<TDataSource>()),
      m_itemSource(std::make_unique<TDataSource>()),
      m_periodSource(std::make_unique<TDataSource>()),
      m_availableSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmTariffTemplate"));
    SetCaption(QStringLiteral("Tariff Template"));
    resize(900, 520);
    auto action = [this](const char* AName, const QString& ACaption) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    actSaveTemplate = action("actSaveTemplate", QStringLiteral("&Save Template"));
    actSetupCharges = action("actSetupCharges", QStringLiteral("Setup &Charges"));
    actHelp = action("actHelp", QStringLiteral("Help"));
    actClose = action("actClose", QStringLiteral("&Close"));
    connect(actSaveTemplate, &QAction::triggered, this, &TfrmTariffTemplate::SaveTemplate);
    connect(actSetupCharges, &QAction::triggered, this, &TfrmTariffTemplate::SetupCharges);
    connect(actHelp, &QAction::triggered, this, &TfrmTariffTemplate::ShowHelp);
    connect(actClose, &QAction::triggered, this, &TfrmTariffTemplate::CloseTemplate);
    tbActions = new TToolBar(this);
    tbActions->setObjectName(QStringLiteral("tbActions"));
    for (QAction* a : {actSaveTemplate, actSetupCharges, actHelp, actClose})
        tbActions->AddToolButton(a);

    pcTemplate = new TPageControl(this);
    pcTemplate->setObjectName(QStringLiteral("pcTemplate"));

    // Details.
    TTabSheet* details = pcTemplate->AddPage(QStringLiteral("&Template Details"), QStringLiteral("tsDetails"));
    edtTmplRef = new TDBEdit(details);
    edtTmplRef->setObjectName(QStringLiteral("edtTmplRef"));
    edtTmplRef->SetDataField(QStringLiteral("Tmpl_Ref"));
    edtTmplRef->SetDataSource(m_headerSource.get());
    edtTmplRef->SetColor(clYellow);
    edtDescription = new TDBEdit(details);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    edtDescription->SetDataField(QStringLiteral("Description"));
    edtDescription->SetDataSource(m_headerSource.get());
    auto* priority = new QGroupBox(QStringLiteral("Specific Period Priority"), details);
    lstPriority = new QListWidget(priority);
    lstPriority->setObjectName(QStringLiteral("lstPriority"));
    // This order is what the user sees when the template has none stored. The captions are also
    // the saved values, joined with commas, so a caption must not contain a comma.
    lstPriority->addItems({QStringLiteral("Day/Time"), QStringLiteral("Time"), QStringLiteral("Day")});
    btnPriorityUp = new QPushButton(QStringLiteral("Up"), priority);
    btnPriorityUp->setObjectName(QStringLiteral("btnPriorityUp"));
    btnPriorityDown = new QPushButton(QStringLiteral("Down"), priority);
    btnPriorityDown->setObjectName(QStringLiteral("btnPriorityDown"));
    connect(btnPriorityUp, &QPushButton::clicked, this, &TfrmTariffTemplate::MovePriorityUp);
    connect(btnPriorityDown, &QPushButton::clicked, this, &TfrmTariffTemplate::MovePriorityDown);
    auto* priorityButtons = new QVBoxLayout;
    priorityButtons->addWidget(btnPriorityUp);
    priorityButtons->addWidget(btnPriorityDown);
    priorityButtons->addStretch(1);
    auto* priorityLayout = new QHBoxLayout(priority);
    priorityLayout->addWidget(lstPriority);
    priorityLayout->addLayout(priorityButtons);
    chkExactMatch = new TDBCheckBox(details);
    chkExactMatch->setObjectName(QStringLiteral("chkExactMatch"));
    chkExactMatch->setText(QStringLiteral("Exact Match for Fixed Period when using Extra Days"));
    chkExactMatch->SetDataField(QStringLiteral("EXACT_MATCH_FOR_EXTRA_DAYS"));
    chkExactMatch->SetDataSource(m_headerSource.get());
    auto* detailsLayout = new QFormLayout(details);
    detailsLayout->addRow(QStringLiteral("Display Name"), edtTmplRef);
    detailsLayout->addRow(QStringLiteral("Description"), edtDescription);
    detailsLayout->addRow(priority);
    detailsLayout->addRow(chkExactMatch);

    // Charges.
    TTabSheet* charges = pcTemplate->AddPage(QStringLiteral("Tariff &Charges"), QStringLiteral("tsCharges"));
    grdAvailableItems = new TDataGrid(charges);
    grdAvailableItems->setObjectName(QStringLiteral("grdAvailableItems"));
    grdAvailableItems->SetEditing(false);
    grdAvailableItems->SetMultiSelect(true);
    grdAvailableItems->AddColumn(QStringLiteral("Description"), QStringLiteral("Description"), 220)
        ->SetSortOrder(soAscending);
    grdAvailableItems->SetDataSource(m_availableSource.get());
    grdSelectedItems = new TDataGrid(charges);
    grdSelectedItems->setObjectName(QStringLiteral("grdSelectedItems"));
    grdSelectedItems->SetMultiSelect(true);
    // The column is bound to the item's reference but shows its description, hence the separate
    // column name. It is read-only because an edit would go to Item_Ref, the key by which items
    // are found.
    TGridColumn* description = grdSelectedItems->AddColumn(ItemRef, QStringLiteral("Description"), 220, true,
                                                           QStringLiteral("colDescription"));
    description->SetReadOnly(true);
    description->OnGetDisplayText = [this](TGridColumn*, int, QString& AText) {
        // The item list is loaded on the first call that needs it. A reference that is not in it
        // is shown unchanged.
        TDescItem* all = AllItems();
        const QVariant name = all->GetDataset()->Lookup(ItemRef, AText, QStringLiteral("Description"));
        if (!name.isNull())
            AText = name.toString();
    };
    TGridColumn* isDefault =
        grdSelectedItems->AddColumn(QStringLiteral("Default_Required"), QStringLiteral("Default"), 70);
    isDefault->SetKind(gckCheckBox);
    isDefault->SetSortOrder(soAscending);
    description->SetSortOrder(soAscending);
    grdSelectedItems->AddColumn(QStringLiteral("MAX_ITEMS"), QStringLiteral("Max Items"), 80);
    grdSelectedItems->AddColumn(QStringLiteral("WEB_OPTIONAL"), QStringLiteral("Web Optional"), 90)
        ->SetKind(gckCheckBox);
    grdSelectedItems->SetDataSource(m_itemSource.get());
    btnAddItem = new QPushButton(QStringLiteral(">"), charges);
    btnAddItem->setObjectName(QStringLiteral("btnAddItem"));
    btnRemoveItem = new QPushButton(QStringLiteral("<"), charges);
    btnRemoveItem->setObjectName(QStringLiteral("btnRemoveItem"));
    connect(btnAddItem, &QPushButton::clicked, this, &TfrmTariffTemplate::AddSelectedItems);
    connect(btnRemoveItem, &QPushButton::clicked, this, &TfrmTariffTemplate::RemoveSelectedItems);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Available Items:"), charges));
    left->addWidget(grdAvailableItems, 1);
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(btnAddItem);
    middle->addWidget(btnRemoveItem);
    middle->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Selected Items:"), charges));
    right->addWidget(grdSelectedItems, 1);
    right->addWidget(new QLabel(QStringLiteral("Max Items:   0 = unlimited "), charges));
    auto* chargesLayout = new QHBoxLayout(charges);
    chargesLayout->addLayout(left, 1);
    chargesLayout->addLayout(middle);
    chargesLayout->addLayout(right, 2);

    // Periods.
    TTabSheet* periods = pcTemplate->AddPage(QStringLiteral("Tariff &Periods"), QStringLiteral("tsPeriods"));
    actAddPeriod = action("actAddPeriod", QStringLiteral("&Add Period"));
    actDeletePeriod = action("actDeletePeriod", QStringLiteral("&Delete Period"));
    actEditPeriod = action("actEditPeriod", QStringLiteral("&Edit Period"));
    connect(actAddPeriod, &QAction::triggered, this, &TfrmTariffTemplate::AddPeriod);
    connect(actDeletePeriod, &QAction::triggered, this, &TfrmTariffTemplate::DeletePeriod);
    connect(actEditPeriod, &QAction::triggered, this, &TfrmTariffTemplate::EditPeriod);
    auto* periodBar = new TToolBar(periods);
    for (QAction* a : {actAddPeriod, actDeletePeriod, actEditPeriod})
        periodBar->AddToolButton(a);
    grdPeriods = new TDataGrid(periods);
    grdPeriods->setObjectName(QStringLiteral("grdPeriods"));
    grdPeriods->SetEditing(false);
    TTariffManager* manager = TTariffManager::GetInstance();
    grdPeriods->AddColumn(QStringLiteral("Description"), QStringLiteral("Description"), 160);
    // The row stores a UnitID, and the manager's table supplies the text shown for it.
    ShowThrough(grdPeriods->AddColumn(QStringLiteral("Unit_Type"), QStringLiteral("Unit Type"), 90),
                manager->GetPeriodUnitTable(), QStringLiteral("UnitID"), QStringLiteral("UnitDescription"));
    grdPeriods->AddColumn(QStringLiteral("Upto_No_Units"), QStringLiteral("Upto No of Units"), 100)
        ->SetSortOrder(soAscending);
    // Both day columns hold a DayID and are shown through the same day table.
    for (const auto& [field, caption] : {std::pair{"From_Day", "From Day"}, std::pair{"To_Day", "To Day"}})
        ShowThrough(grdPeriods->AddColumn(QString::fromLatin1(field), QString::fromLatin1(caption), 70),
                    manager->GetPeriodDayTable(), QStringLiteral("DayID"), QStringLiteral("Day"));
    grdPeriods->AddColumn(QStringLiteral("From_Time"), QStringLiteral("From Time Period Start"), 120);
    grdPeriods->AddColumn(QStringLiteral("FROM_TIME_END_OF_PERIOD"), QStringLiteral("From Time Period End"), 120);
    grdPeriods->AddColumn(QStringLiteral("To_Time"), QStringLiteral("To Time Period Start"), 120);
    grdPeriods->AddColumn(QStringLiteral("TO_TIME_END_OF_PERIOD"), QStringLiteral("To Time Period End"), 120);
    grdPeriods->SetDataSource(m_periodSource.get());
    // The record number is ignored, because EditPeriod() works on the current row of the periods.
    connect(grdPeriods, &TDataGrid::RecordDoubleClicked, this, [this](int) { EditPeriod(); });
    auto* periodsLayout = new QVBoxLayout(periods);
    periodsLayout->addWidget(periodBar);
    periodsLayout->addWidget(grdPeriods, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbActions);
    layout->addWidget(pcTemplate, 1);
}

TfrmTariffTemplate::~TfrmTariffTemplate()
{
    // The data sources are members and go before the child widgets, which the base class
    // destructor deletes. Detaching the grids and fields first leaves none of them pointing at a
    // deleted source.
    for (TDataGrid* grid : {grdAvailableItems, grdSelectedItems, grdPeriods})
        grid->SetDataSource(nullptr);
    edtTmplRef->SetDataSource(nullptr);
    edtDescription->SetDataSource(nullptr);
    chkExactMatch->SetDataSource(nullptr);
}

// Loads the item list once and keeps it, so later calls return the same object. The form owns it.
// Other methods move its current row with Locate, so a caller must find its own row before reading
// one.
TDescItem* TfrmTariffTemplate::AllItems()
{
    if (!m_allItems) {
        m_allItems = TDescItemManager::GetInstance()->NewDescItem();
        m_allItems->LoadAllDescItems(true);
    }
    return m_allItems.get();
}

// Fills m_available with a copy of the item list and lets a filter hide what cannot be added.
// Working on a copy leaves the rows of AllItems() whole for the description lookups. m_template
// must be set before this runs.
void TfrmTariffTemplate::BuildAvailableItems()
{
    // Detached during the rebuild so that the grid does not follow a table whose rows are being
    // replaced.
    m_availableSource->SetDataSet(nullptr);
    // The first call creates the table and copies the field structure with the rows. Later calls
    // find the fields and the filter handler in place and reload the rows alone.
    if (!m_available) {
        m_available.reset(MemTableManager()->NewMemTable(false));
        m_available->LoadFromDataSet(AllItems()->GetDataset(), mtcpoStructure);
        m_available->SetOnFilterRecord([this](TDataSet* ADataSet, bool& AAccept) {
            const QString ref = ADataSet->FieldByName(ItemRef)->AsString();
            // Two fixed references are kept out of the list, and so is an item the template
            // already has. If the template holds item A, Locate finds it and A is hidden; once A
            // is removed, the next filter run accepts it again. A successful Locate also moves the
            // current row of the template's items.
            AAccept = ref != QLatin1String("RENTDISC") && ref != QLatin1String("KTN_ADJ")
                      && !m_template->GetItems()->GetDataset()->Locate(ItemRef, ref);
        });
    } else {
        // The old filter is lifted for the reload and set again below, when the new rows are in
        // place.
        m_available->SetFiltered(false);
        m_available->LoadFromDataSet(AllItems()->GetDataset());
    }
    m_available->CheckPoint();
    m_available->SetFiltered(true);
    m_availableSource->SetDataSet(m_available.get());
}

// The filter depends on the template's items, and a change there does not touch m_available
// itself. Switching the filter off and on makes it judge the rows anew. BuildAvailableItems() must
// have run before.
void TfrmTariffTemplate::RefilterAvailable()
{
    m_available->SetFiltered(false);
    m_available->SetFiltered(true);
}

// The template stays the caller's and must live until the dialog has closed.
int TfrmTariffTemplate::Execute(TTariffTemplate* ATemplate)
{
    // Set first, because the filter that BuildAvailableItems() switches on reads m_template.
    m_template = ATemplate;
    m_headerSource->SetDataSet(ATemplate->GetDataset());
    m_itemSource->SetDataSet(ATemplate->GetItems()->GetDataset());
    m_periodSource->SetDataSet(ATemplate->GetPeriods()->GetDataset());
    BuildAvailableItems();
    const QString stored = ATemplate->GetSpecificPeriodPriority();
    // A stored text such as Time,Day,Day/Time becomes three rows in that order. With nothing
    // stored the list keeps the order given by the constructor, since splitting an empty text
    // would give one blank row.
    if (!stored.isEmpty()) {
        lstPriority->clear();
        lstPriority->addItems(stored.split(u','));
    }
    // The starting point is taken from the list and not from the stored text. A template without a
    // stored priority shows the default order, and that alone must not count as a change in
    // CloseTemplate().
    m_priorityText = PriorityText();
    pcTemplate->SetActivePageIndex(0);
    return ShowModal();
}

// Joins the rows from top to bottom, so the untouched default gives Day/Time,Time,Day. Execute()
// splits the stored text at the same comma.
QString TfrmTariffTemplate::PriorityText() const
{
    QStringList kinds;
    for (int i = 0; i < lstPriority->count(); ++i)
        kinds << lstPriority->item(i)->text();
    return kinds.join(u',');
}

// Works in two passes, first collecting the references and then adding the items. Record numbers
// hold only while the filtered rows stay as they are, and a reference stays valid when they shift.
// With no selection nothing is added.
void TfrmTariffTemplate::AddSelectedItems()
{
    QStringList refs;
    const TGridColumn* description = grdAvailableItems->ColumnForField(QStringLiteral("Description"));
    Q_UNUSED(description);
    QList<int> records = grdAvailableItems->SelectedRecords();
    std::sort(records.begin(), records.end());
    for (int record : records) {
        // Selected records count from 0 and RecNo from 1, so record 0 is RecNo 1.
        m_available->SetRecNo(record + 1);
        refs << m_available->FieldByName(ItemRef)->AsString();
    }
    for (const QString& ref : refs)
        m_template->AddItem(ref, false);
    // Run once after the loop, so that the added items leave the available list together.
    RefilterAvailable();
}

// Removes the selected items after a confirmation, unless the template is in use by bookings.
// Mandatory items are skipped and reported at the end instead of stopping the removal of the
// others.
void TfrmTariffTemplate::RemoveSelectedItems()
{
    QList<int> records = grdSelectedItems->SelectedRecords();
    if (records.isEmpty())
        return;
    if (MessageDlg(QStringLiteral("Are you sure you would like to remove the selected tariff template item(s)?"),
                   mtConfirmation, mbYesNo)
        != mrYes)
        return;
    if (m_template->IsAssignedToBookings())
        throw EfrmTariffTemplate(
            QStringLiteral("Unable to delete tariff template item(s). The tariff template has been "
                           "assigned to a tariff which is used by one or more bookings."));
    TTariffTemplateItem* items = m_template->GetItems();
    TDataSet* rows = items->GetDataset();
    // References are collected before the first delete, because a delete renumbers the rows after
    // it. With records 1 and 2 selected, deleting 1 would turn the old 2 into 1.
    QStringList refs;
    std::sort(records.begin(), records.end());
    for (int record : records) {
        rows->SetRecNo(record + 1);
        refs << items->GetItemRef();
    }
    bool mandatoryMet = false;
    // The template was checked against bookings above, once for the whole selection, so the flag
    // is off for the deletes that follow. The guard below turns it on again.
    items->CheckBookingsOnDelete = false;
    rows->DisableControls();
    // Runs on every way out from here, including an exception from a delete and the one thrown
    // below. Without it the grid would stay disconnected from its rows and the booking flag would
    // stay off.
    const auto restore = qScopeGuard([this, items, rows] {
        items->CheckBookingsOnDelete = true;
        rows->EnableControls();
        RefilterAvailable();
    });
    TDescItem* all = AllItems();
    for (auto it = refs.crbegin(); it != refs.crend(); ++it) {
        // IsDefaultTemplateItem() is asked of the item list after Locate has moved to the right
        // row. When the reference is not found, the current row belongs to another item, so the
        // answer is not used and the item can be removed.
        const bool known = all->GetDataset()->Locate(ItemRef, *it);
        if (known && all->IsDefaultTemplateItem()) {
            mandatoryMet = true;
            continue;
        }
        // Found again by reference, since earlier deletes may have moved it. Delete then acts on
        // the row Locate stopped at.
        if (rows->Locate(ItemRef, *it))
            items->Delete();
    }
    // Raised after the loop, when the other items are already gone. With three selected and one
    // mandatory, two are removed and the message concerns the third.
    if (mandatoryMet)
        throw EfrmTariffTemplate(
            QStringLiteral("One or more tariff template items were not be removed as they are "
                           "manditory items."));
}

// Moves the selected kind by AStep rows and does nothing at either end or without a selection,
// where currentRow is -1. Of three rows, row 0 with step 1 goes to 1, while row 2 with step 1
// would go to 3 and is refused.
void TfrmTariffTemplate::MovePriority(int AStep)
{
    const int row = lstPriority->currentRow();
    const int target = row + AStep;
    if (row < 0 || target < 0 || target >= lstPriority->count())
        return;
    // takeItem hands the item over to the caller and insertItem gives it back to the list, so the
    // item is neither copied nor lost.
    QListWidgetItem* item = lstPriority->takeItem(row);
    lstPriority->insertItem(target, item);
    // The selection follows the item, so pressing the button again moves the same one further.
    lstPriority->setCurrentRow(target);
}

void TfrmTariffTemplate::MovePriorityUp()
{
    MovePriority(-1);
}

void TfrmTariffTemplate::MovePriorityDown()
{
    MovePriority(1);
}

// Checks the mandatory fields, brings the priority into the header, posts the open row and then
// saves. False is returned before anything is changed; a failure later on leaves as an exception.
bool TfrmTariffTemplate::SaveTemplate()
{
    if (!CheckMandatoryFields())
        return false;
    const QString priority = PriorityText();
    // Compared with the stored text and not with m_priorityText. A template that had no priority
    // therefore receives the displayed default on its first save, even if the user moved nothing.
    if (priority != m_template->GetSpecificPeriodPriority()) {
        TDataSet* header = m_template->GetDataset();
        // The header must be in an edit state before the priority is set. A new template is
        // already in dsInsert, and a header the user has typed in is in dsEdit, so Edit is called
        // from dsBrowse alone.
        if (header->State() == dsBrowse)
            header->Edit();
        m_template->SetSpecificPeriodPriority(priority);
        // The new order becomes the starting point, so CloseTemplate() does not ask about it
        // again.
        m_priorityText = priority;
    }
    TDataSet* header = m_template->GetDataset();
    // The state is read again here because setting the priority may have started an edit. The row
    // has to be posted before Save so that the latest input is part of what is saved.
    if (header->State() == dsEdit || header->State() == dsInsert)
        m_template->Post();
    m_template->Save();
    return true;
}

// The charge items may have been changed in the dialog just shown, so the item list is read again
// and the available list rebuilt from it. The TDescItem object stays the same, which keeps the
// description lookups working.
void TfrmTariffTemplate::SetupCharges()
{
    TTariffUIManager::GetInstance()->ShowChargeableItems();
    AllItems()->LoadAllDescItems(true);
    BuildAvailableItems();
}

void TfrmTariffTemplate::AddPeriod()
{
    TTariffPeriod* periods = m_template->GetPeriods();
    // The new row is appended first so that the editor has a current row to fill. When the editor
    // returns mrCancel, the row is dropped again.
    periods->Append();
    if (TTariffUIManager::GetInstance()->EditTariffPeriod(periods) == mrCancel)
        periods->Cancel();
}

void TfrmTariffTemplate::DeletePeriod()
{
    TTariffPeriod* periods = m_template->GetPeriods();
    // Tested before the question, so the user is not asked to confirm a deletion when there is no
    // period.
    if (periods->IsEmpty())
        return;
    if (MessageDlg(QStringLiteral("Are you sure you would like to delete the selected tariff period?"), mtConfirmation,
                   mbYesNo)
        == mrYes)
        periods->Delete();
}

void TfrmTariffTemplate::EditPeriod()
{
    TTariffPeriod* periods = m_template->GetPeriods();
    if (!periods->IsEmpty())
        TTariffUIManager::GetInstance()->EditTariffPeriod(periods);
}

// Decides how the dialog ends. Without changes it closes with OK. Otherwise Yes saves and closes
// with OK, No discards and closes with Cancel, and any other answer leaves the dialog open.
void TfrmTariffTemplate::CloseTemplate()
{
    if (m_closing)
        return;
    TDataSet* header = m_template->GetDataset();
    // Three places can hold unsaved work: changes the template reports, a header row still being
    // edited, and the priority list, which reaches the header only in SaveTemplate() and is
    // compared by its text.
    if (m_template->IsModified() || header->State() == dsEdit || header->State() == dsInsert
        || PriorityText() != m_priorityText) {
        const TModalResult answer =
            MessageDlg(QStringLiteral("Would you like to save this Tariff Template?"), mtConfirmation, mbYesNoCancel);
        if (answer == mrYes) {
            // A refused save leaves the dialog open with m_closing still false, so the user can
            // fill in the fields and close again.
            if (!SaveTemplate())
                return;
            // Set before the modal result, so that a reject() arriving during the close goes
            // through to the base class and does not ask again.
            m_closing = true;
            SetModalResult(mrOk);
        } else if (answer == mrNo) {
            // Edits, also those an earlier failed save posted, would otherwise go with a later save.
            m_template->CancelPendingEdits();
            m_closing = true;
            SetModalResult(mrCancel);
        }
        return;
    }
    m_closing = true;
    SetModalResult(mrOk);
}

// Dismissing the dialog, for example with Escape, takes the same path as the Close action and so
// cannot skip the question about unsaved changes. Once m_closing is set, the base class finishes
// the job.
void TfrmTariffTemplate::reject()
{
    if (m_closing) {
        TfrmBaseFormClass::reject();
        return;
    }
    CloseTemplate();
}
