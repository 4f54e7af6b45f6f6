/*
 * Lists the payment methods in a grid and lets the user open, add and delete them. One business
 * object, m_methods, supplies the rows and is also what the edit dialog works on; m_source links
 * its dataset to the grid. Rows are loaded by the first Search or NewMethod and then kept. Open
 * and Delete need exactly one selected row and are refused by RefuseIfUsed when the service says
 * the method may not be modified.
 */
#include "Source/billing/fMethodsOfPaymentList.h"

#include "Source/billing/uPaymentUIManager.h"
#include "Source/billing/uPayments.h"
#include "Source/billing/uPaymentsServiceHelper.h"
#include "Source/billing/uBillingDialogs.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

TfrmMethodsOfPaymentList::TfrmMethodsOfPaymentList(QWidget* AOwner)
    : TfrmQuorvelForm(AOwner),
      m_methods(TPaymentManager::GetInstance()->NewMethodOfPayment()),
      m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmMethodsOfPaymentList"));
    SetCaption(QStringLiteral("Methods Of Payment"));
    resize(360, 420);
    const auto button = [this](const char* AName, const QString& ACaption) {
        auto* b = new QPushButton(ACaption, this);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    btnOpen = button("btnOpen", QStringLiteral("&Open"));
    btnNew = button("btnNew", QStringLiteral("&New"));
    btnDelete = button("btnDelete", QStringLiteral("&Delete"));
    btnSearch = button("btnSearch", QStringLiteral("&Search"));
    btnClose = button("btnClose", QStringLiteral("&Close"));
    grdListView = new TDataGrid(this);
    grdListView->setObjectName(QStringLiteral("grdListView"));
    grdListView->setContextMenuPolicy(Qt::CustomContextMenu);
    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFrameShape(QFrame::StyledPanel);
    auto* toolbar = new QHBoxLayout;
    for (QPushButton* b : {btnOpen, btnNew, btnDelete, btnSearch})
        toolbar->addWidget(b);
    toolbar->addStretch(1);
    toolbar->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(grdListView, 1);
    layout->addWidget(StatusBar);

    connect(btnOpen, &QPushButton::clicked, this, ShowingErrors([this] { OpenMethod(); }));
    connect(btnNew, &QPushButton::clicked, this, ShowingErrors([this] { NewMethod(); }));
    connect(btnDelete, &QPushButton::clicked, this, ShowingErrors([this] { DeleteMethod(); }));
    connect(btnSearch, &QPushButton::clicked, this, ShowingErrors([this] { Search(); }));
    connect(grdListView, &TDataGrid::RecordDoubleClicked, this, ShowingErrors([this] { OpenMethod(); }));
    // Focus and selection can change separately, and either may alter what OneSelected finds, so
    // both refresh the buttons.
    connect(grdListView, &TDataGrid::FocusedRecordChanged, this, [this] { UpdateActions(); });
    connect(grdListView, &TDataGrid::SelectionChanged, this, [this] { UpdateActions(); });
    // The menu is built anew for each request, so its entries take the buttons' current captions
    // and enabled states. Choosing an entry clicks the button, which keeps its error handling in
    // one place.
    connect(grdListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        QMenu menu(this);
        for (QPushButton* b : {btnOpen, btnNew, btnDelete, btnClose})
            menu.addAction(b->text(), b, &QPushButton::click)->setEnabled(b->isEnabled());
        menu.exec(grdListView->mapToGlobal(APos));
    });
    SetModalResultOnClick(btnClose, mrOk);

    // Initialise: no rows until the first search.
    grdListView->ClearColumns();
    grdListView->AddColumn(QStringLiteral("Method of Payment"), QStringLiteral("Name"), 90)->SetSortOrder(soAscending);
    grdListView->AddColumn(QStringLiteral("MOD_IP"), QStringLiteral("MethodsOfPayment ID"), 90, false);
    StatusBar->setText(QStringLiteral("  0 Methods Of Payment Found"));
    UpdateActions();
}

TfrmMethodsOfPaymentList::~TfrmMethodsOfPaymentList()
{
    // The grid is a child widget and is destroyed by the base class, after the members m_source
    // and m_methods are gone. Detaching it here keeps it from reaching a destroyed source.
    grdListView->SetDataSource(nullptr);
}

TModalResult TfrmMethodsOfPaymentList::ShowList()
{
    Search();
    return ShowModal();
}

void TfrmMethodsOfPaymentList::Search()
{
    // Loading happens only while the object is inactive. A later Search binds the grid and
    // recounts the rows already held, without loading them again.
    if (!m_methods->IsActive())
        m_methods->LoadAllMethodsOfPayment();
    m_source->SetDataSet(m_methods->GetDataset());
    grdListView->SetDataSource(m_source.get());
    ShowCount();
    UpdateActions();
}

void TfrmMethodsOfPaymentList::ShowCount()
{
    // Before the first load there is no active dataset to ask, and the count shown is 0.
    TDataSet* ds = m_methods->IsActive() ? m_methods->GetDataset() : nullptr;
    StatusBar->setText(QStringLiteral("  %1 Methods Of Payment Found").arg(ds ? ds->RecordCount() : 0));
}

bool TfrmMethodsOfPaymentList::OneSelected()
{
    // IsActive comes first so that the dataset is used only once it is loaded. Two selected rows
    // give false just as none does.
    return m_methods->IsActive() && !m_methods->GetDataset()->IsEmpty() && grdListView->SelectedRecords().size() == 1;
}

QString TfrmMethodsOfPaymentList::SelectedName()
{
    TDataSet* ds = m_methods->GetDataset();
    // With nothing selected, value() yields -1 and the focus stays put. Otherwise the focus goes
    // to the selected record first, because the name is read from the dataset's current record,
    // the one that Edit and Delete of the callers then work on.
    const int record = grdListView->SelectedRecords().value(0, -1);
    if (record >= 0)
        grdListView->SetFocusedRecord(record);
    return ds->FieldByName(QStringLiteral("Method of Payment"))->AsString();
}

void TfrmMethodsOfPaymentList::UpdateActions()
{
    const bool one = OneSelected();
    btnOpen->setEnabled(one);
    btnDelete->setEnabled(one);
}

void TfrmMethodsOfPaymentList::NewMethod()
{
    // New is enabled before any search, so the methods may still have to be loaded here.
    if (!m_methods->IsActive())
        m_methods->LoadAllMethodsOfPayment();
    TDataSet* ds = m_methods->GetDataset();
    ds->DisableControls();
    {
        // The guard enables the controls again when the block ends, even if Append or the edit
        // dialog throws. The inner block ends before Search so that the grid is bound and counted
        // with controls enabled.
        const auto enable = qScopeGuard([ds] { ds->EnableControls(); });
        m_methods->Append();
        TPaymentUIManager::GetInstance()->EditMethodOfPayment(m_methods.get());
    }
    Search();
}

void TfrmMethodsOfPaymentList::RefuseIfUsed(const QString& AName, const QString& AChange)
{
    // Refusal is an exception, so the caller's remaining steps are skipped; the button handlers
    // are wrapped in ShowingErrors. AChange completes the message, for example "cannot be
    // deleted".
    if (!PaymentsServiceHelper()->CanModifyMethodOfPayment(AName))
        throw EPaymentManager(
            QStringLiteral("Method Of Payment \"%1\" has been previously used, and therefore cannot be %2")
                .arg(AName, AChange));
}

void TfrmMethodsOfPaymentList::OpenMethod()
{
    if (!OneSelected())
        return;
    // The check comes before Edit, so a refused method never enters edit state.
    RefuseIfUsed(SelectedName(), QStringLiteral("modified"));
    m_methods->Edit();
    TPaymentUIManager::GetInstance()->EditMethodOfPayment(m_methods.get());
    UpdateActions();
}

void TfrmMethodsOfPaymentList::DeleteMethod()
{
    if (!OneSelected())
        return;
    // The name is fetched before the question, which also puts the focus on the row to be deleted.
    // The check for use follows the confirmation, so a used method is refused only after Yes.
    const QString name = SelectedName();
    if (MessageDlg(QStringLiteral("Are you sure you want to delete the Method Of Payment \"%1\"?").arg(name),
                   mtConfirmation, mbYesNo)
        != mrYes)
        return;
    RefuseIfUsed(name, QStringLiteral("deleted"));
    m_methods->Delete();
    m_methods->Save();
    // The grid is already bound to this dataset, so only the count and the buttons need
    // refreshing, not a full Search.
    ShowCount();
    UpdateActions();
}
