/*
 * Shows one client's invoices in two grids, those ready to consolidate and the interim bills
 * awaiting a decision, and sends the user's choices to the service helpers. Execute calls LoadData
 * before the form appears, because the row data, tab captions, button state and last consolidated
 * amounts are filled there. Accept and Reject act on the rows selected in the second grid and
 * reload on success, while ViewInvoice reloads after showing an invoice. Consolidate sends the
 * rows selected in the first grid with the three dates and closes the form if the helper reports
 * success.
 */
#include "Source/clients/fConsolidatedInvoicing.h"

#include "Common/uInvoiceConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uBillingDialogs.h"
#include "Source/billing/uInvoice.h"
#include "Source/billing/uInvoiceManager.h"
#include "Source/billing/uInvoiceServiceHelper.h"
#include "Source/billing/uScheduleServiceHelper.h"
#include "Source/clients/IClientNeighbours.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <set>

namespace {

// The pound sign of the footer sums, as the single-byte code page writes it.
const QString SumFormat = QString(QChar(0xA3)) + QStringLiteral(" 0.00");

// Replaces the numeric type code in the cell text with its name. Text that is not a number, such
// as the empty text of a null type, is shown as a sales invoice, the same default ViewInvoice
// uses.
void ShowTypeName(TGridColumn*, int, QString& AText)
{
    bool isNumber = false;
    const int code = AText.toInt(&isNumber);
    AText = TInvoiceManager::GetInvoiceTypeName(isNumber ? code : int(itSalesInvoice));
}

// Gives both grids the same columns. APrefix goes on the column's name but not on its field, so
// with "P" the column PNetTotal still reads the field NetTotal. The footer sums must use the same
// prefix to find their column.
void AddInvoiceColumns(TDataGrid* AGrid, const QString& APrefix, bool AFooter)
{
    struct TColumn
    {
        const char* Caption;
        const char* Field;
        int Width;
        bool Visible;
    };
    const TColumn columns[] = {{"Booking No", "BookingNo", 35, true},
                               {"Invoice Date", "InvoiceDate", 70, true},
                               {"Net Total", "NetTotal", 70, true},
                               {"VAT Total", "VATAmount", 70, true},
                               {"Gross Total", "GrossTotal", 70, true},
                               {"Site", "Site_ID", 30, true},
                               {"Invoice ID", "INVOICE_ID", 60, false},
                               {"Order No", "ORDER_NUMBER", 50, true},
                               {"Type", "Type", 60, false}};
    for (const TColumn& c : columns) {
        TGridColumn* column = AGrid->AddColumn(QString::fromLatin1(c.Field), QString::fromLatin1(c.Caption), c.Width,
                                               c.Visible, APrefix + QString::fromLatin1(c.Field));
        // Type is a hidden column that serves for grouping: rows are grouped by the code in
        // ascending order, and the display hook turns the code into a name.
        if (qstrcmp(c.Field, "Type") == 0) {
            column->SetGroupIndex(0);
            column->SetSortOrder(soAscending);
            column->OnGetDisplayText = ShowTypeName;
        }
    }
    if (AFooter)
        for (const char* field : {"NetTotal", "VATAmount", "GrossTotal"})
            AGrid->AddFooterSummary(APrefix + QString::fromLatin1(field), QString::fromLatin1(field), skSum, SumFormat);
    AGrid->SetEditing(false);
    AGrid->SetMultiSelect(true);
}

} // namespace

// Builds the controls and connections but loads no rows, so the grids stay empty until LoadData
// runs.
TfrmConsolidatedInvoicing::TfrmConsolidatedInvoicing(const QString& AClientNo, QWidget* AParent)
    : TfrmQuorvelForm(AParent),
      m_clientNo(AClientNo),
      m_toBeConsolidated(std::make_unique<TInvoice>()),
      m_waiting(std::make_unique<TInvoice>()),
      m_scheduleHelper(std::make_unique<TScheduleServiceHelper>()),
      m_invoiceHelper(std::make_unique<TInvoiceServiceHelper>()),
      m_lastConsolidated(
          QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TfrmConsolidatedInvoicing.qryLastConsolidated"))),
      m_source1(std::make_unique<TDataSource>()),
      m_source2(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmConsolidatedInvoicing"));
    SetCaption(QStringLiteral("Consolidated Invoice Detail"));
    resize(760, 560);
    const auto date = [this](const char* AName) {
        auto* d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(AName));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setDate(QDate::currentDate());
        return d;
    };
    const auto time = [this](const char* AName) {
        auto* t = new QTimeEdit(this);
        t->setObjectName(QString::fromLatin1(AName));
        t->setDisplayFormat(QStringLiteral("HH:mm"));
        t->setTime(QTime::currentTime());
        return t;
    };
    dtInvoiceDate = date("dtInvoiceDate");
    dtInvoiceTime = time("dtInvoiceTime");
    dtFromDate = date("dtFromDate");
    dtFromTime = time("dtFromTime");
    dtToDate = date("dtToDate");
    dtToTime = time("dtToTime");
    chkUseEarliestInvoiceFromDate = new QCheckBox(QStringLiteral("Use Earliest Invoice's From Date"), this);
    chkUseEarliestInvoiceFromDate->setObjectName(QStringLiteral("chkUseEarliestInvoiceFromDate"));
    chkUseLastestInvoiceToDate = new QCheckBox(QStringLiteral("Use Lastest Invoice's To Date"), this);
    chkUseLastestInvoiceToDate->setObjectName(QStringLiteral("chkUseLastestInvoiceToDate"));
    lblLastNet = new QLabel(this);
    lblLastVat = new QLabel(this);
    lblLastGross = new QLabel(this);
    auto* dates = new QGridLayout;
    dates->addWidget(new QLabel(QStringLiteral("Invoice Date"), this), 0, 0);
    dates->addWidget(dtInvoiceDate, 0, 1);
    dates->addWidget(dtInvoiceTime, 0, 2);
    dates->addWidget(new QLabel(QStringLiteral("From Date"), this), 1, 0);
    dates->addWidget(dtFromDate, 1, 1);
    dates->addWidget(dtFromTime, 1, 2);
    dates->addWidget(chkUseEarliestInvoiceFromDate, 1, 3);
    dates->addWidget(new QLabel(QStringLiteral("To Date"), this), 2, 0);
    dates->addWidget(dtToDate, 2, 1);
    dates->addWidget(dtToTime, 2, 2);
    dates->addWidget(chkUseLastestInvoiceToDate, 2, 3);
    dates->addWidget(new QLabel(QStringLiteral("Last Consolidated Net"), this), 0, 4);
    dates->addWidget(lblLastNet, 0, 5);
    dates->addWidget(new QLabel(QStringLiteral("Last Consolidated VAT"), this), 1, 4);
    dates->addWidget(lblLastVat, 1, 5);
    dates->addWidget(new QLabel(QStringLiteral("Last Consolidated Gross"), this), 2, 4);
    dates->addWidget(lblLastGross, 2, 5);

    tabs = new QTabWidget(this);
    grdToBeConsolidated = new TDataGrid(tabs);
    grdToBeConsolidated->setObjectName(QStringLiteral("grdToBeConsolidated"));
    grdPossiblyConsolidated = new TDataGrid(tabs);
    grdPossiblyConsolidated->setObjectName(QStringLiteral("grdPossiblyConsolidated"));
    // Without this policy Qt would not emit customContextMenuRequested, and the Accept and Reject
    // menu would not open.
    grdPossiblyConsolidated->setContextMenuPolicy(Qt::CustomContextMenu);
    AddInvoiceColumns(grdToBeConsolidated, QString(), true);
    AddInvoiceColumns(grdPossiblyConsolidated, QStringLiteral("P"), false);
    // The tab order matters: UpdateTabCaptions and ViewInvoice take index 0 as the invoices to be
    // consolidated. The captions are empty here because they carry row counts that LoadData
    // supplies.
    tabs->addTab(grdToBeConsolidated, QString());
    tabs->addTab(grdPossiblyConsolidated, QString());

    btnConsolidate = new QPushButton(QStringLiteral("Consolidate"), this);
    btnConsolidate->setObjectName(QStringLiteral("actConsolidate"));
    btnViewInvoice = new QPushButton(QStringLiteral("View Invoice"), this);
    btnViewInvoice->setObjectName(QStringLiteral("actViewInvoice"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("actClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnConsolidate);
    buttons->addWidget(btnViewInvoice);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(dates);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);

    // Pairs each box with the date and time editors it overrides. The pointers are copied into the
    // lambda because the loop variables are gone by the time the signal fires.
    for (auto [box, d, t] : {std::tuple{chkUseEarliestInvoiceFromDate, dtFromDate, dtFromTime},
                             std::tuple{chkUseLastestInvoiceToDate, dtToDate, dtToTime}})
        connect(box, &QCheckBox::toggled, this, [d = d, t = t](bool AOn) {
            d->setEnabled(!AOn);
            t->setEnabled(!AOn);
        });
    // Both boxes are ticked after the connections are made. A new box starts unticked, so this
    // emits toggled and disables the editors; ticked any earlier, they would stay enabled although
    // FromDate and ToDate ignore them.
    chkUseEarliestInvoiceFromDate->setChecked(true);
    chkUseLastestInvoiceToDate->setChecked(true);
    connect(btnConsolidate, &QPushButton::clicked, this, ShowingErrors([this] { Consolidate(); }));
    connect(btnViewInvoice, &QPushButton::clicked, this, ShowingErrors([this] { ViewInvoice(); }));
    for (TDataGrid* grid : {grdToBeConsolidated, grdPossiblyConsolidated})
        connect(grid, &TDataGrid::RecordDoubleClicked, this, ShowingErrors([this] { ViewInvoice(); }));
    // The menu can live on the stack because exec blocks until it is dismissed. Accept and Reject
    // are offered on this grid alone, as they apply to the waiting bills.
    connect(grdPossiblyConsolidated, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Accept"), this, ShowingErrors([this] { Accept(); }))
            ->setObjectName(QStringLiteral("Accept1"));
        menu.addAction(QStringLiteral("Reject"), this, ShowingErrors([this] { Reject(); }))
            ->setObjectName(QStringLiteral("Reject1"));
        menu.exec(grdPossiblyConsolidated->mapToGlobal(APos));
    });
    SetModalResultOnClick(btnClose, mrCancel);
}

// The grids are child widgets, deleted by the base class after this form's own members. They are
// detached here so that they do not hold on to data sources that are destroyed before them.
TfrmConsolidatedInvoicing::~TfrmConsolidatedInvoicing()
{
    grdToBeConsolidated->SetDataSource(nullptr);
    grdPossiblyConsolidated->SetDataSource(nullptr);
}

TModalResult TfrmConsolidatedInvoicing::Execute()
{
    LoadData();
    return ShowModal();
}

// May be called repeatedly; it rebuilds the whole view each time, so callers need not update
// single rows or counts themselves.
void TfrmConsolidatedInvoicing::LoadData()
{
    const bool allTypes =
        QuorvelConfigManager()->InvoiceConfigGroup()->GetConsolidatedInvoiceAllTypesCanBeConsolidated();
    // The setting widens the set of types passed to the load from component invoices alone to four
    // types. Plain sales invoices (itSalesInvoice) are in neither set.
    const std::set<int> types =
        allTypes ? std::set<int>{itSundrySalesInvoice, itCreditNote, itSundryCreditNote, itComponentInvoice}
                 : std::set<int>{itComponentInvoice};
    // Both grids are detached before their invoices are reloaded and attached again once the
    // sources point at the new datasets, so they do not follow a dataset while it is being
    // replaced.
    grdToBeConsolidated->SetDataSource(nullptr);
    grdPossiblyConsolidated->SetDataSource(nullptr);
    m_toBeConsolidated->LoadAllInvoicesNoOrderBy(m_clientNo, types, {});
    m_waiting->LoadUnacceptedInterimBillsByClientID(m_clientNo);
    m_source1->SetDataSet(m_toBeConsolidated->GetDataset());
    m_source2->SetDataSet(m_waiting->GetDataset());
    grdToBeConsolidated->SetDataSource(m_source1.get());
    grdPossiblyConsolidated->SetDataSource(m_source2.get());
    grdToBeConsolidated->FullExpand();
    grdPossiblyConsolidated->FullExpand();
    UpdateTabCaptions();
    // Depends on the rows loaded, not on the selection. The waiting bills do not block the button;
    // Consolidate asks about them instead.
    btnConsolidate->setEnabled(!m_toBeConsolidated->IsEmpty());

    // The query object is kept between loads, so it is closed before being opened again for this
    // client.
    m_lastConsolidated->Close();
    QuorvelDataLayer()->OpenQuery(m_lastConsolidated.get(), {m_clientNo}, true, 0);
    // A client with no earlier consolidation gets blank labels rather than 0.00; otherwise the
    // amount has two decimals, so 12.5 shows as 12.50.
    const auto amount = [this](const char* AField) {
        return m_lastConsolidated->IsEmpty()
                   ? QString()
                   : QString::number(m_lastConsolidated->FieldByName(QString::fromLatin1(AField))->AsFloat(), 'f', 2);
    };
    lblLastNet->setText(amount("NetTotal"));
    lblLastVat->setText(amount("VatAmount"));
    lblLastGross->setText(amount("GrossTotal"));
}

// An invoice object without an open dataset counts as 0, which also avoids touching its dataset.
// With three waiting bills the second tab reads "Invoices Possibly To Be Consolidated (3)".
void TfrmConsolidatedInvoicing::UpdateTabCaptions()
{
    const auto count = [](TInvoice* AInvoices) {
        return AInvoices->IsActive() ? AInvoices->GetDataset()->RecordCount() : 0;
    };
    tabs->setTabText(0, QStringLiteral("Invoices To Be Consolidated (%1)").arg(count(m_toBeConsolidated.get())));
    tabs->setTabText(1, QStringLiteral("Invoices Possibly To Be Consolidated (%1)").arg(count(m_waiting.get())));
}

TDateTime TfrmConsolidatedInvoicing::Combine(QDateEdit* ADate, QTimeEdit* ATime)
{
    return TDateTime::FromQDateTime(QDateTime(ADate->date(), ATime->time()));
}

TDateTime TfrmConsolidatedInvoicing::InvoiceDate() const
{
    return Combine(dtInvoiceDate, dtInvoiceTime);
}
// With the box ticked the result is 0 whatever the disabled editors still hold. They start at the
// current date and time, which is sent only once the box is unticked. ToDate follows the same
// rule.
TDateTime TfrmConsolidatedInvoicing::FromDate() const
{
    return chkUseEarliestInvoiceFromDate->isChecked() ? TDateTime(0) : Combine(dtFromDate, dtFromTime);
}
TDateTime TfrmConsolidatedInvoicing::ToDate() const
{
    return chkUseLastestInvoiceToDate->isChecked() ? TDateTime(0) : Combine(dtToDate, dtToTime);
}

// Grid selections are record numbers, so each one is looked up in the dataset the grid shows;
// AGrid and AInvoices must therefore belong together. A missing or closed dataset gives an empty
// list, on which Accept and Reject simply return.
QStringList TfrmConsolidatedInvoicing::SelectedInvoiceIDs(TDataGrid* AGrid, TInvoice* AInvoices) const
{
    QStringList ids;
    TDataSet* ds = AInvoices->GetDataset();
    if (ds && ds->Active())
        for (int record : AGrid->SelectedRecords())
            ids << ds->RowValue(record, ds->FieldByName(QStringLiteral("INVOICE_ID"))).toString();
    return ids;
}

void TfrmConsolidatedInvoicing::Consolidate()
{
    // Undecided interim bills are left out of the consolidation, so the user must agree to go on
    // without them. Any answer but Yes returns before anything is sent.
    if (!m_waiting->IsEmpty()
        && MessageDlg(
               QStringLiteral(
                   "There are invoice(s) still waiting to be 'Accepted' or 'Rejected'. These invoice(s) will not be "
                   "consolidated. Would you like to consolidated without Accepting/Rejecting them?"),
               mtConfirmation, mbYesNo)
               != mrYes)
        return;
    const QStringList ids = SelectedInvoiceIDs(grdToBeConsolidated, m_toBeConsolidated.get());
    // Success closes the form with mrOk, so no reload is needed. On failure the form stays open
    // with its selection and dates, and the user can try again.
    if (m_invoiceHelper->ConsolidateInvoices(m_clientNo, ids, InvoiceDate(), FromDate(), ToDate(),
                                             QuorvelApplication()->GetCurrentSiteID())) {
        MessageDlg(QStringLiteral("Invoices Successfully Consolidated"), mtInformation, {mbOK});
        SetModalResult(mrOk);
    } else {
        MessageDlg(QStringLiteral("Unable to Consolidate Invoices"), mtError, {mbOK});
    }
}

void TfrmConsolidatedInvoicing::Accept()
{
    const QStringList ids = SelectedInvoiceIDs(grdPossiblyConsolidated, m_waiting.get());
    if (ids.isEmpty())
        return;
    // Only the wording depends on the count: one bill is asked about in the singular, two or more
    // in the plural.
    const QString question = ids.size() == 1 ? QStringLiteral("Are you sure you want to Accept this Interim Bill?")
                                             : QStringLiteral("Are you sure you want to Accept these Interim Bills?");
    if (MessageDlg(question, mtConfirmation, mbYesNo) != mrYes)
        return;
    // The reload after a confirmed change brings both lists, their counts and the Consolidate
    // button up to date. A refused change leaves the grids as they were and shows an error.
    if (m_scheduleHelper->ConfirmPartBills(TScheduleServiceHelper::QuotedIDList(ids)))
        LoadData();
    else
        MessageDlg(QStringLiteral("Unable to Accept Interim Bills"), mtError, {mbOK});
}

// Follows the same steps as Accept, with one question for any number of bills and RejectPartBills
// as the request.
void TfrmConsolidatedInvoicing::Reject()
{
    const QStringList ids = SelectedInvoiceIDs(grdPossiblyConsolidated, m_waiting.get());
    if (ids.isEmpty())
        return;
    if (MessageDlg(QStringLiteral("Are you sure you want to Reject the Selected Interim Bills?"), mtConfirmation,
                   mbYesNo)
        != mrYes)
        return;
    if (m_scheduleHelper->RejectPartBills(TScheduleServiceHelper::QuotedIDList(ids)))
        LoadData();
    else
        MessageDlg(QStringLiteral("Unable to Reject Interim Bills"), mtError, {mbOK});
}

void TfrmConsolidatedInvoicing::ViewInvoice()
{
    const bool first = tabs->currentIndex() == 0;
    TDataGrid* grid = first ? grdToBeConsolidated : grdPossiblyConsolidated;
    TDataSet* ds = (first ? m_toBeConsolidated : m_waiting)->GetDataset();
    // A selection is required even though the focused row is preferred below; it also guarantees
    // that first() has an element to return.
    if (!ds || !ds->Active() || grid->SelectedRecords().isEmpty())
        return;
    const int focused = grid->FocusedRecord();
    // With records 2 and 5 selected and 5 focused, 5 is opened; if no record is focused (-1), the
    // first selected one, 2, is used.
    const int record = focused >= 0 ? focused : grid->SelectedRecords().first();
    const QVariant type = ds->RowValue(record, ds->FieldByName(QStringLiteral("Type")));
    const QString id = ds->RowValue(record, ds->FieldByName(QStringLiteral("INVOICE_ID"))).toString();
    // The viewer needs the type along with the id, and a row without a type is opened as a sales
    // invoice, matching the group name shown in the grid.
    TUIManagerRegistry::Require<IClientInvoices>()->ShowInvoice(
        type.isNull() || !type.isValid() ? int(itSalesInvoice) : type.toInt(), id);
    // Reloads whatever happened in the viewer, so that changes made to the invoice there show up
    // here. The type and id were copied out of the dataset beforehand, and ds must not be used
    // after this point.
    LoadData();
}
