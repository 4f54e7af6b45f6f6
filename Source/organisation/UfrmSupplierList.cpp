/*
 * Searches suppliers, lists them and opens one for editing; in select mode it also serves as a
 * picker. A single TSupplier is shared by everything here: its query feeds the grid, and Open, New
 * and CurrentKey act on that same object. Search puts the criteria into the query's SQL and
 * reopens it under the grid. ShowList sets the mode, may run a first search, and returns the key
 * of the current row once the window has closed.
 */
#include "Source/organisation/UfrmSupplierList.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "Source/organisation/uSupplier.h"
#include "Source/organisation/uSupplierUIManager.h"
#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

TfrmSupplierList::TfrmSupplierList(QWidget* AOwner)
    : TfrmQuorvelForm(AOwner), m_supplier(SupplierManager()->NewSupplier()), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmSupplierList"));
    SetCaption(QStringLiteral("Suppliers"));
    resize(900, 520);
    auto action = [this](const char* AName, const QString& ACaption) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    actSearch = action("actSearch", QStringLiteral("&Search"));
    actOpen = action("actOpen", QStringLiteral("&Open"));
    actNew = action("actNew", QStringLiteral("&New"));
    actClose = action("actClose", QStringLiteral("&Close"));
    actFind = action("actFind", QStringLiteral("Find"));
    actFind->setCheckable(true);
    actFind->setChecked(true);
    tbActions = new TToolBar(this);
    tbActions->setObjectName(QStringLiteral("tbActions"));
    for (QAction* a : {actFind, actSearch, actOpen, actNew, actClose})
        tbActions->AddToolButton(a);

    pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    m_criteria.reset(QuorvelClientCriteriaManager()->CreateClientCriteria(QStringLiteral("SupplierSearch")));
    m_criteria->BuildControls(pnlSearch, 4);

    grdSuppliers = new TDataGrid(this);
    grdSuppliers->setObjectName(QStringLiteral("grdSuppliers"));
    grdSuppliers->SetEditing(false);
    grdSuppliers->SetMultiSelect(true);
    grdSuppliers->SetFilterRowVisible(false);
    BuildColumns();
    grdSuppliers->SetDataSource(m_source.get());
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));

    connect(actSearch, &QAction::triggered, this, &TfrmSupplierList::Search);
    connect(actNew, &QAction::triggered, this, &TfrmSupplierList::NewSupplier);
    connect(actOpen, &QAction::triggered, this, &TfrmSupplierList::OpenSupplier);
    pmSuppliers = new QMenu(this);
    pmSuppliers->setObjectName(QStringLiteral("pmSuppliers"));
    // The menu shares the toolbar's action, so UpdateActions enables or greys Open in both places
    // at once.
    pmSuppliers->addAction(actOpen);
    grdSuppliers->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdSuppliers, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { pmSuppliers->popup(grdSuppliers->mapToGlobal(APos)); });
    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    // Find merely shows or hides the panel. Search works from m_criteria, so values entered there
    // still apply while the panel is hidden.
    connect(actFind, &QAction::toggled, pnlSearch, &QWidget::setVisible);
    connect(grdSuppliers, &TDataGrid::SelectionChanged, this, &TfrmSupplierList::UpdateActions);
    // While picking, a double click closes the window through actClose, just as Enter does, and
    // ShowList then returns the row's key.
    connect(grdSuppliers, &TDataGrid::RecordDoubleClicked, this, [this](int) {
        if (m_selectMode)
            actClose->trigger();
        else
            OpenSupplier();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbActions);
    layout->addWidget(pnlSearch);
    layout->addWidget(grdSuppliers);
    layout->addWidget(lblStatus);
}

TfrmSupplierList::~TfrmSupplierList() = default;

void TfrmSupplierList::BuildColumns()
{
    // Runs in the constructor and again for each search, so the old columns have to go first or
    // every column would appear twice.
    grdSuppliers->ClearColumns();
    grdSuppliers->AddColumn(QStringLiteral("Supplier No"), QStringLiteral("Supplier No."), 30);
    grdSuppliers->AddColumn(QStringLiteral("Account No"), QStringLiteral("Account No."), 30);
    grdSuppliers->AddColumn(QStringLiteral("Name"), QStringLiteral("Supplier Name"), 90);
    grdSuppliers->AddColumn(QStringLiteral("Telephone No"), QStringLiteral("Telephone No."), 30);
    grdSuppliers->AddColumn(QStringLiteral("Fax No"), QStringLiteral("Fax No."), 30);
    TGridColumn* noVat =
        grdSuppliers->AddColumn(QStringLiteral("NoVATSupplier"), QStringLiteral("No VAT Supplier"), 30);
    noVat->SetKind(gckCheckBox);
    // The tick stands for -1 and the clear box for 0, so the field is treated as a number, not as
    // true and false.
    noVat->SetCheckedValue(-1);
    noVat->SetUncheckedValue(0);
    grdSuppliers->AddColumn(QStringLiteral("Notes"), QStringLiteral("Notes"), 40);
    grdSuppliers->AddColumn(QStringLiteral("SUPPLIER_ID"), QStringLiteral("Supplier ID"), 0, false);
}

QString TfrmSupplierList::ShowList(bool ASelectMode, const QString& ASupplierName)
{
    m_selectMode = ASelectMode;
    lblStatus->setText(QStringLiteral("  0 ") + QStringLiteral("Suppliers") + QStringLiteral(" Found"));
    actOpen->setVisible(true);
    actNew->setVisible(true);
    // Qt reads a single ampersand as a shortcut mark; doubled, it shows as one.
    if (ASelectMode)
        actClose->setText(QStringLiteral("Select && Close"));
    UpdateActions();
    // A given name is entered as a criterion and searched for before the window appears; without
    // one, no search runs here.
    if (!ASupplierName.isEmpty()) {
        m_criteria->SetItemValue(QStringLiteral("SupplierName"), ASupplierName);
        Search();
    }
    ShowModal();
    return CurrentKey();
}

QString TfrmSupplierList::CurrentKey()
{
    TDataSet* ds = m_source->DataSet();
    // The source has no data set until the first search, and a search may find nothing. Both cases
    // give an empty key, which keyPressEvent relies on to tell whether there is a row to select.
    if (!ds || !ds->Active() || ds->IsEmpty())
        return QString();
    return m_supplier->GetPkey();
}

void TfrmSupplierList::Search()
{
    // The query still holds the SQL of the last search with its criteria applied. It must be reset
    // before SQL() is read below, or the conditions of successive searches would pile up.
    m_supplier->ResetSearchQuery();
    m_criteria->CheckMandatoryItems();
    TMWClientQuery* q = m_supplier->GetQuery();
    QString sql = q->SQL();
    m_criteria->ApplyToSQL(sql);
    q->SetParamCheck(true);
    // The grid is detached while the query is closed, given its new SQL and reopened, and gets it
    // back only when the rows are there.
    m_source->SetDataSet(nullptr);
    BuildColumns();
    q->Close();
    q->SetSQL(sql);
    QuorvelDataLayer()->OpenQuery(q, {}, true, rlkFromComment);
    m_source->SetDataSet(q);
    // Same wording as the starting text in ShowList: three records give "3 Suppliers Found" after
    // two leading blanks.
    lblStatus->setText(QStringLiteral("  ") + QString::number(q->RecordCount()) + u' ' + QStringLiteral("Suppliers")
                       + QStringLiteral(" Found"));
    UpdateActions();
}

void TfrmSupplierList::NewSupplier()
{
    // Before the first search the supplier may have no open data set to append to, so it is loaded
    // with an empty key first.
    if (!m_supplier->IsActive())
        m_supplier->LoadSupplier(QString());
    m_supplier->AppendNewSupplier();
    SupplierUIManager()->EditSupplier(m_supplier.get());
}

void TfrmSupplierList::OpenSupplier()
{
    // A double click calls this directly, without regard to whether actOpen is enabled, so the
    // selection is tested here too. Edit then works on the supplier's current record.
    if (grdSuppliers->SelectedRecords().isEmpty())
        return;
    m_supplier->Edit();
    SupplierUIManager()->EditSupplier(m_supplier.get());
}

void TfrmSupplierList::UpdateActions()
{
    // The grid allows several rows to be selected, but Open handles a single supplier: with none
    // or two selected it is disabled.
    actOpen->setEnabled(grdSuppliers->SelectedRecords().size() == 1);
}

void TfrmSupplierList::keyPressEvent(QKeyEvent* AEvent)
{
    // Return and the keypad's Enter pick the row only in select mode and only when there is one;
    // otherwise the base class gets the key. The early return keeps it from also handling a key
    // that has just closed the window.
    if (m_selectMode && (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)
        && !CurrentKey().isEmpty()) {
        actClose->trigger();
        return;
    }
    TfrmQuorvelForm::keyPressEvent(AEvent);
}
