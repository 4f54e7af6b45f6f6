/*
 * Edits one tariff in two pages: its details, and a grid with a row per item and a column per
 * period. Execute builds the price grid, binds the controls to the tariff and shows the window
 * modally. Most detail fields write to the tariff's row through m_source, but the dates and the
 * combo and promotional boxes are plain controls that Execute loads and SaveTariff writes back.
 * Grid prices stay in their own table until ApplyGrid hands them to the items. Save and Close both
 * apply pending input first, and Close then asks whether to save when IsChanged finds a
 * difference.
 */
#include "Source/tariffs/fTariff.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataProvider.h"
#include "Pricing/uRateInterpreter.h"
#include "Source/tariffs/fraTariffItemEditor.h"
#include "Source/tariffs/uTariff.h"
#include "Source/tariffs/uTariffItem.h"
#include "Source/tariffs/uTariffPeriod.h"
#include "Source/tariffs/uTariffTemplate.h"
#include "Source/tariffs/uTariffUIManager.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Bars.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/PageControl.h"
#include "ui/StdCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/Variants.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// These fields describe the row and are not prices. BuildItemColumns makes no period column for
// them and CellSelectionChanged skips them. The comparison is case-sensitive, so the spelling must
// match the grid's field names.
const QStringList FixedGridFields{QStringLiteral("Item_Ref"), QStringLiteral("Description"), QStringLiteral("DOW")};

TDBEdit* BoundEdit(QWidget* AParent, const char* AName, const char* AField, TDataSource* ASource)
{
    auto* edit = new TDBEdit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->SetDataField(QString::fromLatin1(AField));
    edit->SetDataSource(ASource);
    return edit;
}

} // namespace

// Builds and connects the controls without a tariff. The bound ones get their data source here,
// but the source has no dataset until Execute attaches the tariff's.
TfrmTariff::TfrmTariff(QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_source(std::make_unique<TDataSource>()),
      m_gridSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmTariff"));
    SetCaption(QStringLiteral("Tariff"));
    resize(1000, 600);
    auto action = [this](const char* AName, const QString& ACaption) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    actSaveTariff = action("actSaveTariff", QStringLiteral("&Save Tariff"));
    actHelp = action("actHelp", QStringLiteral("Help"));
    actClose = action("actClose", QStringLiteral("&Close"));
    connect(actSaveTariff, &QAction::triggered, this, &TfrmTariff::SaveTariff);
    connect(actHelp, &QAction::triggered, this, &TfrmTariff::ShowHelp);
    connect(actClose, &QAction::triggered, this, &TfrmTariff::CloseTariff);
    tbActions = new TToolBar(this);
    tbActions->setObjectName(QStringLiteral("tbActions"));
    for (QAction* a : {actSaveTariff, actHelp, actClose})
        tbActions->AddToolButton(a);

    pcTariff = new TPageControl(this);
    pcTariff->setObjectName(QStringLiteral("pcTariff"));
    TTabSheet* details = pcTariff->AddPage(QStringLiteral("Tariff &Details"), QStringLiteral("tsDetails"));
    chkTariffActive = new TDBCheckBox(details);
    chkTariffActive->setObjectName(QStringLiteral("chkTariffActive"));
    chkTariffActive->setText(QStringLiteral("Tariff Active"));
    chkTariffActive->SetDataField(QStringLiteral("TARIFF_ACTIVE"));
    chkTariffActive->SetDataSource(m_source.get());
    edtTemplateName = new QLineEdit(details);
    edtTemplateName->setObjectName(QStringLiteral("edtTemplateName"));
    edtTemplateName->setReadOnly(true);
    edtRate = BoundEdit(details, "edtRate", "Rate", m_source.get());
    edtRate->SetCharCase(ecUpperCase);
    edtRate->SetColor(clYellow);
    cboGroup = new TDBComboBox(details);
    cboGroup->setObjectName(QStringLiteral("cboGroup"));
    cboGroup->SetDataField(QStringLiteral("Group"));
    cboGroup->SetDataSource(m_source.get());
    edtTariffName = BoundEdit(details, "edtTariffName", "TARIFF_DISPLAY_NAME", m_source.get());
    edtTariffName->SetCharCase(ecUpperCase);
    edtTariffName->SetColor(clYellow);
    // The filter lets eventFilter propose a name when the empty field gets the focus.
    edtTariffName->installEventFilter(this);
    edtExcessMileageRate = BoundEdit(details, "edtExcessMileageRate", "EXCESS_MILEAGE_RATE", m_source.get());
    connect(edtExcessMileageRate, &QLineEdit::editingFinished, this, &TfrmTariff::NormaliseExcessMileageRate);
    edtXsNoCdw = BoundEdit(details, "edtXsNoCdw", "INS_XS_NOCDW", m_source.get());
    edtXsWithCdw = BoundEdit(details, "edtXsWithCdw", "INS_XS_WITHCDW", m_source.get());
    spnMinimumAge = new TDBSpinEdit(details);
    spnMinimumAge->setObjectName(QStringLiteral("spnMinimumAge"));
    spnMinimumAge->setDecimals(0);
    spnMinimumAge->setRange(18, 75);
    spnMinimumAge->SetDataField(QStringLiteral("Minimum_Age"));
    spnMinimumAge->SetDataSource(m_source.get());
    chkComboTariff = new QCheckBox(QStringLiteral("Combo Tariff"), details);
    chkComboTariff->setObjectName(QStringLiteral("chkComboTariff"));
    chkPromotionalTariff = new QCheckBox(QStringLiteral("Promotional Tariff"), details);
    chkPromotionalTariff->setObjectName(QStringLiteral("chkPromotionalTariff"));

    auto* dependant = new QGroupBox(QStringLiteral("Dependant"), details);
    lblParentTariffName = new QLabel(dependant);
    lblParentTariffName->setObjectName(QStringLiteral("lblParentTariffName"));
    btnChangeDependent = new QPushButton(QStringLiteral("Chan&ge"), dependant);
    btnChangeDependent->setObjectName(QStringLiteral("btnChangeDependent"));
    btnRemoveDependent = new QPushButton(QStringLiteral("&Remove"), dependant);
    btnRemoveDependent->setObjectName(QStringLiteral("btnRemoveDependent"));
    connect(btnChangeDependent, &QPushButton::clicked, this, &TfrmTariff::ChangeDependentTariff);
    connect(btnRemoveDependent, &QPushButton::clicked, this, &TfrmTariff::RemoveDependentTariff);
    auto* dependantLayout = new QHBoxLayout(dependant);
    dependantLayout->addWidget(new QLabel(QStringLiteral("Parent Tariff Name"), dependant));
    dependantLayout->addWidget(lblParentTariffName, 1);
    dependantLayout->addWidget(btnChangeDependent);
    dependantLayout->addWidget(btnRemoveDependent);

    dtpValidFrom = new TDateTimePicker(details);
    dtpValidFrom->setObjectName(QStringLiteral("dtpValidFrom"));
    chkEnforceValidTo = new QCheckBox(QStringLiteral("Enforce Valid To"), details);
    chkEnforceValidTo->setObjectName(QStringLiteral("chkEnforceValidTo"));
    dtpValidTo = new TDateTimePicker(details);
    dtpValidTo->setObjectName(QStringLiteral("dtpValidTo"));
    // The date can be changed only while it is enforced; SaveTariff ignores it otherwise.
    connect(chkEnforceValidTo, &QCheckBox::toggled, dtpValidTo, &QWidget::setEnabled);

    grpSupplier = new QGroupBox(QStringLiteral("Supplier"), details);
    grpSupplier->setObjectName(QStringLiteral("grpSupplier"));
    chkIsSupplierRate = new TDBCheckBox(grpSupplier);
    chkIsSupplierRate->setObjectName(QStringLiteral("chkIsSupplierRate"));
    chkIsSupplierRate->setText(QStringLiteral("Is Supplier Rate"));
    chkIsSupplierRate->SetDataField(QStringLiteral("IS_SUPPLIER_TARIFF"));
    chkIsSupplierRate->SetDataSource(m_source.get());
    connect(chkIsSupplierRate, &QCheckBox::toggled, this, &TfrmTariff::SupplierRateChanged);
    cboSupplierTariff = new QComboBox(grpSupplier);
    cboSupplierTariff->setObjectName(QStringLiteral("cboSupplierTariff"));
    // activated fires for a choice by the user and not for setCurrentIndex, so loading the list or
    // resetting it to the blank entry does not write to the tariff.
    connect(cboSupplierTariff, qOverload<int>(&QComboBox::activated), this, [this](int AIndex) {
        // A row has to be in edit or insert state before a field is written. Only a browsing row
        // is switched, so a new tariff in insert state stays there. The other handlers follow the
        // same pattern.
        if (m_tariff->GetDataset()->State() == dsBrowse)
            m_tariff->Edit();
        const QString key = cboSupplierTariff->itemData(AIndex).toString();
        // The blank first entry carries an empty key and means "no supplier tariff".
        if (key.isEmpty())
            m_tariff->ClearSupplierTariffNo();
        else
            m_tariff->SetSupplierTariffNo(key);
    });
    // Shared by Ctrl+D and the Clear button. Moving the list to index 0 does not fire activated,
    // so the tariff's own value has to be cleared here as well.
    auto clearSupplier = [this] {
        if (m_tariff->GetDataset()->State() == dsBrowse)
            m_tariff->Edit();
        m_tariff->ClearSupplierTariffNo();
        cboSupplierTariff->setCurrentIndex(0);
    };
    auto* clearShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+D")), cboSupplierTariff);
    // The shortcut works only while the list itself has the focus, so Ctrl+D pressed in another
    // field does not clear the supplier.
    clearShortcut->setContext(Qt::WidgetShortcut);
    connect(clearShortcut, &QShortcut::activated, this, clearSupplier);
    btnClearSupplier = new QPushButton(QStringLiteral("Clear"), grpSupplier);
    btnClearSupplier->setObjectName(QStringLiteral("btnClearSupplier"));
    connect(btnClearSupplier, &QPushButton::clicked, this, clearSupplier);
    auto* supplierLayout = new QFormLayout(grpSupplier);
    supplierLayout->addRow(chkIsSupplierRate);
    supplierLayout->addRow(QStringLiteral("Tariff Name"), cboSupplierTariff);
    supplierLayout->addRow(btnClearSupplier);
    // Stays hidden unless Execute finds the broker system setting switched on.
    grpSupplier->setVisible(false);

    auto* detailsLayout = new QFormLayout(details);
    detailsLayout->addRow(chkTariffActive);
    detailsLayout->addRow(QStringLiteral("Template Name"), edtTemplateName);
    detailsLayout->addRow(QStringLiteral("Rate Name"), edtRate);
    detailsLayout->addRow(QStringLiteral("Group"), cboGroup);
    detailsLayout->addRow(QStringLiteral("Tariff Name"), edtTariffName);
    detailsLayout->addRow(QStringLiteral("Excess Mileage Rate"), edtExcessMileageRate);
    detailsLayout->addRow(QStringLiteral("XS No CDW"), edtXsNoCdw);
    detailsLayout->addRow(QStringLiteral("XS with CDW"), edtXsWithCdw);
    detailsLayout->addRow(QStringLiteral("Minimum Age"), spnMinimumAge);
    auto* flags = new QHBoxLayout;
    flags->addWidget(chkComboTariff);
    flags->addWidget(chkPromotionalTariff);
    flags->addStretch(1);
    detailsLayout->addRow(flags);
    detailsLayout->addRow(dependant);
    detailsLayout->addRow(QStringLiteral("Valid From"), dtpValidFrom);
    auto* validTo = new QHBoxLayout;
    validTo->addWidget(chkEnforceValidTo);
    validTo->addWidget(dtpValidTo, 1);
    detailsLayout->addRow(QStringLiteral("Valid To"), validTo);
    detailsLayout->addRow(grpSupplier);

    TTabSheet* items = pcTariff->AddPage(QStringLiteral("Tariff &Items"), QStringLiteral("tsItems"));
    grdItems = new TDataGrid(items);
    grdItems->setObjectName(QStringLiteral("grdItems"));
    grdItems->SetMultiSelect(true);
    grdItems->SetDataSource(m_gridSource.get());
    // Cells are selected one by one instead of as whole rows, because the item editor works on one
    // item in one period.
    grdItems->View()->setSelectionBehavior(QAbstractItemView::SelectItems);
    frameItemEditor = new TframeTariffItemEditor(items);
    auto* itemsLayout = new QVBoxLayout(items);
    itemsLayout->addWidget(grdItems, 1);
    itemsLayout->addWidget(frameItemEditor);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbActions);
    layout->addWidget(pcTariff, 1);
}

// The members, data sources included, are destroyed before the base class deletes the child
// controls. The grid is therefore detached while its source still exists, and m_source lets go of
// the dataset, which comes from the caller's tariff.
TfrmTariff::~TfrmTariff()
{
    grdItems->SetDataSource(nullptr);
    m_source->SetDataSet(nullptr);
}

// Created on first use and kept as long as the form, since the grid's text handlers hold the plain
// pointer returned here.
TRateInterpreter* TfrmTariff::Interpreter()
{
    if (!m_interpreter)
        m_interpreter = std::make_unique<TRateInterpreter>();
    return m_interpreter.get();
}

// Makes one column per period from the fields of the price grid, so BuildPriceGrid must have run
// before. Old columns and bands are removed first, which lets it run again without doubling them.
void TfrmTariff::BuildItemColumns()
{
    grdItems->ClearColumns();
    grdItems->ClearBands();
    TGridBand* fixed = grdItems->AddBand(QString());
    TGridBand* periods = grdItems->AddBand(QString());
    TGridColumn* ref = grdItems->AddColumn(QStringLiteral("Item_Ref"), QStringLiteral("Item Ref"), 80);
    TGridColumn* description = grdItems->AddColumn(QStringLiteral("Description"), QStringLiteral("Description"), 180);
    TGridColumn* dow = grdItems->AddColumn(QStringLiteral("DOW"), QStringLiteral("DOW"), 0, false);
    for (TGridColumn* c : {ref, description, dow}) {
        c->SetReadOnly(true);
        c->SetBand(fixed);
    }
    // Sorting by description means that a display row is not the record number;
    // CellSelectionChanged converts between them.
    description->SetSortOrder(soAscending);
    TkbmMemTable* grid = m_tariff->GetItems()->GetPriceGrid();
    TTariffPeriod* templatePeriods = m_tariff->GetTariffTemplate()->GetPeriods();
    TRateInterpreter* interpreter = Interpreter();
    for (int i = 0; i < grid->FieldCount(); ++i) {
        TField* field = grid->Fields()[i];
        if (FixedGridFields.contains(field->FieldName()))
            continue;
        // The name of a price field is the key of its period, which is how the caption is found in
        // the template. A key without a matching period gives a null and the column gets an empty
        // caption.
        const QVariant caption = templatePeriods->GetDataset()->Lookup(
            QStringLiteral("Period_Rec_ID"), field->FieldName(), QStringLiteral("Description"));
        TGridColumn* c = grdItems->AddColumn(field->FieldName(), caption.isNull() ? QString() : caption.toString(), 70);
        c->SetBand(periods);
        // What is typed is cut to its valid part: units on the mileage row, a rate elsewhere.
        field->OnSetText = [grid, interpreter](TField* AField, const QString& AText) {
            QString text = TRateInterpreter::Normalised(AText);
            // The item is read from the grid's current row, so the row being edited must be the
            // current one. The results of both checks are ignored; they are called for what they
            // do to the text.
            if (grid->FieldByName(QStringLiteral("Item_Ref"))->AsString() == u"MLS")
                interpreter->IsValidUnits(text);
            else
                interpreter->IsValidRate(text);
            AField->SetAsString(text);
        };
    }
}

// The order matters: the price grid is built before the columns that are made from its fields, and
// m_tariff is set before the row is bound, because handlers that fire during binding use it.
int TfrmTariff::Execute(TTariff* ATariff)
{
    m_tariff = ATariff;
    TTariffItem* cells = ATariff->GetItems();
    cells->BuildPriceGrid();
    TkbmMemTable* grid = cells->GetPriceGrid();
    BuildItemColumns();
    frameItemEditor->Initialise(ATariff);
    frameItemEditor->SetGrid(grdItems, grid);
    m_gridSource->SetDataSet(grid);
    // The connection is to the selection model the view has at this moment. Setting another model
    // on the view would bring a new selection model, and this connection would no longer report
    // the selection.
    connect(grdItems->View()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmTariff::CellSelectionChanged);
    m_source->SetDataSet(ATariff->GetDataset());
    edtTemplateName->setText(ATariff->GetTariffTemplate()->GetTemplateRef());
    // Offers the groups that are not archived. Without the global cache the list is left as it is.
    if (TGlobalCC* cache = GlobalCC()) {
        QStringList groups;
        TkbmMemTable* nonArchived = cache->mtGroupNonArchived;
        for (nonArchived->First(); !nonArchived->Eof(); nonArchived->Next())
            groups << nonArchived->FieldByName(QStringLiteral("Group"))->AsString();
        cboGroup->SetItems(groups);
    }
    if (QuorvelConfigManager()->GeneralSettingsConfigGroup()->GetGeneralBrokerSystem()) {
        LoadSupplierTariffs();
        grpSupplier->setVisible(true);
    }
    // These controls are not bound to the row: SaveTariff writes them back, and IsChanged has to
    // compare them one by one.
    chkComboTariff->setChecked(ATariff->GetComboTariff());
    chkPromotionalTariff->setChecked(ATariff->GetPromotionalTariff());
    dtpValidFrom->SetDateValue(ATariff->GetValidFrom().Value());
    // A tariff has no end date when the field is null or holds date 0, the value SaveTariff writes
    // for an unticked box. Testing for null alone would show such a tariff as ending on day 0.
    const bool enforced =
        !ATariff->GetFieldValue(QStringLiteral("Valid_Until")).isNull() && ATariff->GetValidUntil() != TDateTime(0);
    chkEnforceValidTo->setChecked(enforced);
    // Without an end date the picker shows today as a starting point; this is stored only if the
    // box is ticked.
    dtpValidTo->SetDateValue(enforced ? ATariff->GetValidUntil().Value() : Date().Value());
    dtpValidTo->setEnabled(enforced);
    RefreshDependentLabel();
    // The editor has nothing to work on until a price cell is selected; CellSelectionChanged
    // enables it.
    frameItemEditor->setEnabled(false);
    pcTariff->SetActivePageIndex(0);
    return ShowModal();
}

// The tariff's own key is the query's parameter, so the tariff must be set before this is called.
void TfrmTariff::LoadSupplierTariffs()
{
    m_suppliers = std::make_unique<TQuorvelBusinessObject>();
    TQuorvelDataProvider* p = m_suppliers->GetDataProvider();
    p->OpenWithParams(p->SelectDataset(QStringLiteral("TfrmTariff.SupplierTariffs"), QString(), false),
                      {m_tariff->GetPkey()});
    // Clearing and refilling changes the current index several times; the blocker keeps those
    // signals from any listener until the stored choice is selected.
    const QSignalBlocker block(cboSupplierTariff);
    cboSupplierTariff->clear();
    cboSupplierTariff->addItem(QString(), QString());
    for (m_suppliers->First(); !m_suppliers->Eof(); m_suppliers->Next())
        cboSupplierTariff->addItem(m_suppliers->GetFieldAsString(QStringLiteral("tariff_display_name")),
                                   m_suppliers->GetFieldAsString(QStringLiteral("Tariff_No")));
    // A stored supplier tariff that is missing from the list gives -1, which becomes 0, the blank
    // entry. The stored number itself is not touched by this.
    cboSupplierTariff->setCurrentIndex(qMax(0, cboSupplierTariff->findData(m_tariff->GetSupplierTariffNo())));
    cboSupplierTariff->setEnabled(!m_tariff->GetIsSupplierTariff());
}

// A tariff that is itself a supplier rate cannot refer to a supplier tariff, so ticking the box
// clears the reference and locks the list. Unticking only unlocks the list; the earlier reference
// does not come back.
void TfrmTariff::SupplierRateChanged()
{
    const bool supplier = chkIsSupplierRate->isChecked();
    cboSupplierTariff->setEnabled(!supplier);
    if (!supplier || !m_tariff)
        return;
    TDataSet* ds = m_tariff->GetDataset();
    if (ds->State() == dsBrowse)
        m_tariff->Edit();
    m_tariff->ClearSupplierTariffNo();
    cboSupplierTariff->setCurrentIndex(0);
}

// Proposes a display name when the name field gets the focus while empty. A name already there is
// kept, and one that was deleted is proposed again at the next focus. The event always goes on to
// the base class, so normal focus handling still takes place.
bool TfrmTariff::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == edtTariffName && AEvent->type() == QEvent::FocusIn && m_tariff
        && m_tariff->GetTariffDisplayName().isEmpty()) {
        if (m_tariff->GetDataset()->State() == dsBrowse)
            m_tariff->Edit();
        m_tariff->SetTariffDisplayName(m_tariff->BuildDisplayName());
    }
    return TfrmBaseFormClass::eventFilter(AWatched, AEvent);
}

// Runs when the field is left and again from ApplyGrid, which covers input that has not yet been
// finished by leaving the field.
void TfrmTariff::NormaliseExcessMileageRate()
{
    if (!m_tariff)
        return;
    QString text = TRateInterpreter::Normalised(edtExcessMileageRate->text());
    Interpreter()->IsValidSimpleRate(text);
    // An unchanged rate returns before Edit, so merely passing through the field does not put the
    // tariff into edit state.
    if (text == m_tariff->GetExcessMileageRate())
        return;
    TDataSet* ds = m_tariff->GetDataset();
    if (ds->State() == dsBrowse)
        m_tariff->Edit();
    m_tariff->SetExcessMileageRate(text);
    edtExcessMileageRate->setText(text);
}

// A row still being edited is posted first, so its last cell is part of what ApplyPriceGrid works
// on. An unmodified grid is not applied, which leaves the items alone when no price was changed.
void TfrmTariff::ApplyGrid()
{
    NormaliseExcessMileageRate();
    TkbmMemTable* grid = m_tariff->GetItems()->GetPriceGrid();
    if (grid->State() == dsEdit || grid->State() == dsInsert)
        grid->Post();
    if (grid->IsDataModified())
        m_tariff->GetItems()->ApplyPriceGrid();
}

// Returns false when a mandatory field is missing. The grid has been applied to the items by then,
// but the dates and boxes are not yet written and nothing is saved. The window stays open in
// either case; closing is up to CloseTariff.
bool TfrmTariff::SaveTariff()
{
    // Pending input of the focused control reaches the row first.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    ApplyGrid();
    if (!CheckMandatoryFields())
        return false;
    TDataSet* ds = m_tariff->GetDataset();
    if (ds->State() == dsBrowse)
        m_tariff->Edit();
    m_tariff->SetValidFrom(TDateTime(dtpValidFrom->DateValue()).DatePart());
    // No end date is written as date 0, which Execute and ValidityDatesChanged read the same way
    // as null.
    if (chkEnforceValidTo->isChecked())
        m_tariff->SetValidUntil(TDateTime(dtpValidTo->DateValue()).DatePart());
    else
        m_tariff->SetValidUntil(TDateTime(0));
    m_tariff->SetComboTariff(chkComboTariff->isChecked());
    m_tariff->SetPromotionalTariff(chkPromotionalTariff->isChecked());
    // The row is posted before Save, so the values just set are part of the stored record.
    m_tariff->Post();
    m_tariff->Save();
    return true;
}

// Compares the pickers with the tariff by whole days, as SaveTariff stores them: a start of 1 May
// 14:30 against 1 May 00:00 is no change.
bool TfrmTariff::ValidityDatesChanged()
{
    const TDateTime from(TDateTime(dtpValidFrom->DateValue()).DatePart());
    if (from != m_tariff->GetValidFrom().DatePart())
        return true;
    const bool stored =
        !m_tariff->GetFieldValue(QStringLiteral("Valid_Until")).isNull() && m_tariff->GetValidUntil() != TDateTime(0);
    if (chkEnforceValidTo->isChecked() != stored)
        return true;
    // At this point the box agrees with the stored state. If both say "no end date", the picker's
    // day is ignored; otherwise today's preset would count as a change on each close.
    return stored && TDateTime(TDateTime(dtpValidTo->DateValue()).DatePart()) != m_tariff->GetValidUntil().DatePart();
}

// IsModified cannot see controls that are not bound to the row, so the dates and the two boxes are
// compared separately.
bool TfrmTariff::IsChanged()
{
    TDataSet* ds = m_tariff->GetDataset();
    // A copy or a new tariff is not stored yet, whatever it holds.
    return m_tariff->IsModified() || ds->State() == dsInsert || ValidityDatesChanged()
           || chkComboTariff->isChecked() != m_tariff->GetComboTariff()
           || chkPromotionalTariff->isChecked() != m_tariff->GetPromotionalTariff();
}

// Pending input is applied before IsChanged is asked, so a value typed just before closing still
// leads to the save question. The result is mrOk after a save and also when nothing was changed,
// and mrCancel when changes were dropped, so mrOk alone does not prove that something was stored.
void TfrmTariff::CloseTariff()
{
    if (m_closing)
        return;
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    ApplyGrid();
    if (IsChanged()) {
        if (MessageDlg(QStringLiteral("Would you like to save this Tariff?"), mtConfirmation, mbYesNo) == mrYes) {
            // A refused save keeps the window open with the input intact, so the missing field can
            // be filled in.
            if (!SaveTariff())
                return;
            // Set before the modal result, so that a reject arriving during closing goes to the
            // base class instead of asking again.
            m_closing = true;
            SetModalResult(mrOk);
            return;
        }
        m_tariff->Cancel();
        m_closing = true;
        SetModalResult(mrCancel);
        return;
    }
    // Nothing needs storing, but a handler may have put the row into edit state; Cancel ends that
    // before the caller gets the tariff back.
    m_tariff->Cancel();
    m_closing = true;
    SetModalResult(mrOk);
}

// The first call is led to CloseTariff, so the window cannot be dismissed without the check for
// changes. Once m_closing is set, the base class is allowed to close it.
void TfrmTariff::reject()
{
    if (m_closing) {
        TfrmBaseFormClass::reject();
        return;
    }
    CloseTariff();
}

void TfrmTariff::RefreshDependentLabel()
{
    QFont font = lblParentTariffName->font();
    TTariff* dependent = m_tariff->GetDependentTariff();
    // Italics mark "none" as a placeholder and not as the name of a tariff.
    font.setItalic(!dependent);
    lblParentTariffName->setFont(font);
    lblParentTariffName->setText(dependent ? dependent->GetTariffDisplayName() : QStringLiteral("none"));
}

void TfrmTariff::ChangeDependentTariff()
{
    QString key;
    // The tariff goes into edit state only after a choice was confirmed, so a cancelled selection
    // leaves it unchanged.
    if (TTariffUIManager::GetInstance()->SelectTariff(m_tariff, key) != mrOk)
        return;
    if (m_tariff->GetDataset()->State() == dsBrowse)
        m_tariff->Edit();
    m_tariff->SetDependentTariffID(key);
    RefreshDependentLabel();
}

void TfrmTariff::RemoveDependentTariff()
{
    if (m_tariff->GetDataset()->State() == dsBrowse)
        m_tariff->Edit();
    m_tariff->SetDependentTariffID(QString());
    RefreshDependentLabel();
}

// Loads the item editor from the top-left price cell of the selection. Selected cells in the
// descriptive columns are ignored, and if no others are selected the editor is disabled.
void TfrmTariff::CellSelectionChanged()
{
    const QModelIndexList selected = grdItems->View()->selectionModel()->selectedIndexes();
    QModelIndex first;
    for (const QModelIndex& index : selected) {
        TGridColumn* column = grdItems->Column(index.column());
        if (!column || FixedGridFields.contains(column->FieldName()))
            continue;
        // selectedIndexes has no guaranteed order, so the smallest row is searched, then the
        // smallest column in it: from (3,4), (2,6) and (2,5) the cell (2,5) is taken.
        if (!first.isValid() || index.row() < first.row()
            || (index.row() == first.row() && index.column() < first.column()))
            first = index;
    }
    if (!first.isValid()) {
        frameItemEditor->setEnabled(false);
        return;
    }
    frameItemEditor->setEnabled(true);
    TkbmMemTable* grid = m_tariff->GetItems()->GetPriceGrid();
    // The display row is turned into a record index counted from 0, while SetRecNo counts from 1:
    // record 4 is reached with 5. The grid must stand on that row before LoadRate, whose rate and
    // item reference are read from the current row.
    const int record = grdItems->DisplayRowRecord(first.row());
    if (record >= 0)
        grid->SetRecNo(record + 1);
    TGridColumn* column = grdItems->Column(first.column());
    frameItemEditor->LoadRate(grid->FieldByName(column->FieldName())->AsString(), column->FieldName(),
                              grid->FieldByName(QStringLiteral("Item_Ref"))->AsString());
}
