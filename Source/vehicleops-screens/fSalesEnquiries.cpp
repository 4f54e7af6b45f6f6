/*
 * Lists sales enquiries found by criteria, lets the user accept or close an open one, and can turn
 * an accepted one into a sale invoice. The helper holds the criteria and the query; the grid shows
 * that query through m_source, and Current reads the selected row from it. A search detaches the
 * grid, reruns the query and binds it again, after which UpdateActions sets the actions and the
 * note. Accepting and closing go through the service helper and then repeat the search, so IDs
 * needed later are read beforehand.
 */
#include "Source/vehicleops-screens/fSalesEnquiries.h"

#include "Common/qmUtils.h"
#include "Source/billing/UdmInvoice.h"
#include "Source/billing/fInvoice.h"
#include "Source/billing/uVatRate.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "Source/tariffs/uDescItems.h"
#include "Source/vehicleops-screens/uSalesEnquiriesUIHelper.h"
#include "Source/vehicleops-screens/uSalesEnquiryServiceHelper.h"
#include "Source/vehicles/uVehicle.h"
#include "contracts/SalesEnquiryContract.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/ShowingErrors.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Serves the Status column's display: "2" reads as "Sold", and a code not listed here is shown as
// it is.
QString StatusText(const QString& AStatus)
{
    if (AStatus == QLatin1String("0"))
        return QStringLiteral("Enquiry");
    if (AStatus == QLatin1String("1"))
        return QStringLiteral("Closed");
    if (AStatus == QLatin1String("2"))
        return QStringLiteral("Sold");
    return AStatus;
}

} // namespace

TfrmSalesEnquiries::TfrmSalesEnquiries(QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_helper(std::make_unique<TSalesEnquiriesUIHelper>()),
      m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmSalesEnquiries"));
    SetCaption(QStringLiteral("Sales Enquiries"));
    resize(1000, 620);
    auto action = [this](const char* AName, const QString& ACaption) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    actAcceptEnquiry = action("actAcceptEnquiry", QStringLiteral("&Accept Enquiry"));
    actCloseEnquiry = action("actCloseEnquiry", QStringLiteral("&Close Enquiry"));
    actFindEnquiries = action("actFindEnquiries", QStringLiteral("&Find Enquiries"));
    actFindEnquiries->setCheckable(true);
    // Matches the search panel, which starts out visible. The toggled signal is connected further
    // down, and from then on the checked state shows or hides the panel.
    actFindEnquiries->setChecked(true);
    actClose = action("actClose", QStringLiteral("&Close"));
    auto* bar = new TToolBar(this);
    bar->setObjectName(QStringLiteral("tbEnquiries"));
    for (QAction* a : {actAcceptEnquiry, actCloseEnquiry, actFindEnquiries, actClose})
        bar->AddToolButton(a);

    pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    // At least the panel's 150: the date range needs more than that.
    pnlSearch->setMinimumHeight(150);
    auto* search = new QVBoxLayout(pnlSearch);
    auto* criteria = new QWidget(pnlSearch);
    search->addWidget(criteria, 1);
    btnSearch = new QPushButton(QStringLiteral("&Search"), pnlSearch);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSearch);
    search->addLayout(buttons);
    m_helper->BuildControls(criteria);

    grdEnquiries = new TDataGrid(this);
    grdEnquiries->setObjectName(QStringLiteral("grdEnquiries"));
    grdEnquiries->SetEditing(false);
    grdEnquiries->SetDataSource(m_source.get());
    grdEnquiries->addActions({actAcceptEnquiry, actCloseEnquiry});
    // With this policy the actions added to the grid form its right-click menu. They are the
    // toolbar's own action objects, so the enabled state set in UpdateActions holds in both
    // places.
    grdEnquiries->setContextMenuPolicy(Qt::ActionsContextMenu);
    mmoNote = new QPlainTextEdit(this);
    mmoNote->setObjectName(QStringLiteral("mmoNote"));
    mmoNote->setReadOnly(true);
    mmoNote->setMaximumHeight(110);
    lblFound = new QLabel(this);
    lblFound->setObjectName(QStringLiteral("lblFound"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(pnlSearch);
    layout->addWidget(grdEnquiries, 1);
    layout->addWidget(new QLabel(QStringLiteral("Sales Enquiry Note"), this));
    layout->addWidget(mmoNote);
    layout->addWidget(lblFound);

    connect(btnSearch, &QPushButton::clicked, this, ShowingErrors([this] { Search(); }));
    connect(actFindEnquiries, &QAction::toggled, pnlSearch, &QWidget::setVisible);
    connect(actAcceptEnquiry, &QAction::triggered, this, ShowingErrors([this] { actAcceptEnquiryExecute(); }));
    connect(actCloseEnquiry, &QAction::triggered, this, ShowingErrors([this] { actCloseEnquiryExecute(); }));
    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    // Without an active query Current gives empty text, so accepting and closing start out
    // disabled.
    UpdateActions();
}

TfrmSalesEnquiries::~TfrmSalesEnquiries()
{
    m_source->SetDataSet(nullptr);
}

void TfrmSalesEnquiries::ShowEnquiries(const QString& AVehicleID)
{
    // A given vehicle ID becomes a criterion and is searched for at once, so the window opens on
    // that vehicle's enquiries. With an empty ID it opens without a search.
    if (!AVehicleID.isEmpty()) {
        m_helper->Criteria()->SetItemValue(QStringLiteral("VehicleID"), AVehicleID);
        // ShowingErrors returns a callable, and the last pair of brackets runs it on the spot,
        // with the same wrapping the Search button gets.
        ShowingErrors([this] { Search(); })();
    }
    ShowModal();
}

// Gives empty text when there is no query, when it is closed or when it has no rows, so callers
// can ask for a field without checking first.
QString TfrmSalesEnquiries::Current(const char* AField) const
{
    TMWClientQuery* q = m_helper->Query();
    return q && q->Active() && !q->IsEmpty() ? q->FieldByName(QString::fromLatin1(AField))->AsString() : QString();
}

void TfrmSalesEnquiries::BindGrid()
{
    grdEnquiries->ClearColumns();
    grdEnquiries->AddColumn(QStringLiteral("SALES_ENQUIRY_DATE"), QStringLiteral("Date"), 90)->SetSortOrder(soAscending);
    grdEnquiries->AddColumn(QStringLiteral("Registration No"), QStringLiteral("Registration No"), 100);
    grdEnquiries->AddColumn(QStringLiteral("Model"), QStringLiteral("Model"), 150);
    grdEnquiries->AddColumn(QStringLiteral("SalePrice"), QStringLiteral("Price"), 90);
    grdEnquiries->AddColumn(QStringLiteral("Name"), QStringLiteral("Client Name"), 180);
    grdEnquiries->AddColumn(QStringLiteral("Contact Telephone No"), QStringLiteral("Telephone No"), 120);
    TGridColumn* status = grdEnquiries->AddColumn(QStringLiteral("SALES_ENQUIRY_STATUS"), QStringLiteral("Status"), 80);
    // Changes the displayed text only. The field keeps its code, which UpdateActions compares with
    // the contract's Open value.
    status->OnGetDisplayText = [](TGridColumn*, int, QString& AText) { AText = StatusText(AText); };
    m_source->SetDataSet(m_helper->Query());
}

void TfrmSalesEnquiries::Search()
{
    // The grid lets go of the query while the helper searches; BindGrid attaches it again once the
    // result is there.
    m_source->SetDataSet(nullptr);
    // The helper gets UpdateActions as a callback as well; the direct call at the end covers the
    // row that is current after binding.
    m_helper->Search([this] { UpdateActions(); });
    // Query() is used unchecked here, so the helper must have a query by the time its Search
    // returns. Three rows give "3 Sales Enquiries Found".
    lblFound->setText(QStringLiteral("  ") + QString::number(m_helper->Query()->RecordCount())
                      + QStringLiteral(" Sales Enquiries Found"));
    BindGrid();
    UpdateActions();
}

void TfrmSalesEnquiries::UpdateActions()
{
    // An enquiry can be accepted or closed only while it is open. With no current row the status
    // is empty, so both actions are disabled and the note is emptied.
    const bool open = Current("SALES_ENQUIRY_STATUS") == QLatin1String(SalesEnquiryContract::Open);
    actAcceptEnquiry->setEnabled(open);
    actCloseEnquiry->setEnabled(open);
    mmoNote->setPlainText(Current("NOTES"));
}

void TfrmSalesEnquiries::Refresh(const QString& ASalesEnquiryID)
{
    // The repeated search does not keep the selection, so the enquiry is located again by its ID.
    // It may no longer meet the criteria; Locate's result is not checked, and UpdateActions
    // follows whichever row is current.
    Search();
    m_helper->Query()->Locate(QStringLiteral("SALES_ENQUIRY_ID"), ASalesEnquiryID);
    UpdateActions();
}

void TfrmSalesEnquiries::actAcceptEnquiryExecute()
{
    if (MessageDlg(QStringLiteral("Are you sure you would like to accept the selected sales enquiry? All other sales "
                                  "enquiries for the vehicle will be closed and the vehicle status will be set to sold."),
                   mtConfirmation, mbYesNo)
        != mrYes)
        return;
    // All three are read before Refresh, which reruns the query and may end on another row, while
    // the invoice still needs this enquiry's client and vehicle.
    const QString id = Current("SALES_ENQUIRY_ID");
    const QString client = Current("CLIENT_ID"), vehicle = Current("VEHICLE_ID");
    QString refusal;
    // A refusal comes back as false with an optional reason, and an empty reason is replaced by a
    // fixed text. The list is not searched again in that case.
    if (!TSalesEnquiryServiceHelper::GetInstance()->AcceptSalesEnquiry(id, &refusal)) {
        MessageDlg(refusal.isEmpty() ? QStringLiteral("The sales enquiry was not accepted.") : refusal, mtError, {mbOK});
        return;
    }
    // Refreshed before the invoice question, so the list shows the acceptance even if the invoice
    // is declined or cannot be built. Neither outcome takes the acceptance back.
    Refresh(id);
    if (MessageDlg(QStringLiteral("Would you like to create an invoice for the vehicle sale?"), mtConfirmation, mbYesNo)
        == mrYes)
        CreateSaleInvoice(client, vehicle);
}

void TfrmSalesEnquiries::actCloseEnquiryExecute()
{
    // Closing asks no question first. The ID is kept because Refresh needs it to find the row
    // after the new search.
    const QString id = Current("SALES_ENQUIRY_ID");
    QString refusal;
    if (!TSalesEnquiryServiceHelper::GetInstance()->CloseSalesEnquiry(id, &refusal)) {
        MessageDlg(refusal.isEmpty() ? QStringLiteral("The sales enquiry was not closed.") : refusal, mtError, {mbOK});
        return;
    }
    Refresh(id);
}

// Prepares a sale invoice with one line and opens it in the editor. The vehicle and the VEHSALE
// item are both loaded before the line is added; if either is not found, the exception ends the
// method and no editor opens.
void TfrmSalesEnquiries::CreateSaleInvoice(const QString& AClientID, const QString& AVehicleID)
{
    constexpr int SalesInvoice = 3;
    TdmInvoice invoice(SalesInvoice);
    invoice.CreateNewInvoice(QString(), AClientID, QString(), false, QString(), QString(), QString());
    std::unique_ptr<TVehicle> vehicle(TVehicleManager::GetInstance()->NewVehicle());
    vehicle->LoadDetailedVehicles({AVehicleID}, true);
    if (!vehicle->IsActive() || vehicle->GetDataset()->IsEmpty())
        throw EfrmSalesEnquiries(QStringLiteral("Unable to create invoice, vehicle \"%1\" not found.").arg(AVehicleID));
    const QString itemRef = QStringLiteral("VEHSALE");
    std::unique_ptr<TDescItem> item = TDescItemManager::GetInstance()->NewDescItem();
    item->LoadDescItemByDescItemID(itemRef);
    if (!item->IsActive() || item->GetDataset()->IsEmpty())
        throw EfrmSalesEnquiries(QStringLiteral("Unable to create invoice, descitem \"%1\" not found.").arg(itemRef));
    invoice.AddInvoiceLine();
    // The line is written as a whole: the editor's handlers answer the user's edits only.
    invoice.UnhookItemRefHandler();
    invoice.UnhookPriceHandlers();
    invoice.UnhookVatAmountHandler();
    TDataSet* lines = invoice.GetInvoiceLinesDataset();
    // A row that is already being inserted or edited is filled as it stands; Edit is called only
    // when the dataset is in neither state.
    if (lines->State() != dsInsert && lines->State() != dsEdit)
        lines->Edit();
    lines->FieldByName(QStringLiteral("Item_Ref"))->SetAsString(itemRef);
    // An item description of "Vehicle sale" and the registration AB12 CDE give "Vehicle sale -
    // Reg: AB12 CDE".
    lines->FieldByName(QStringLiteral("Description"))
        ->SetAsString(item->GetDescription() + QStringLiteral(" - Reg: ") + vehicle->GetRegistrationNo());
    // The quantity is 1, so the net price per item, taken from the vehicle's sale price, is also
    // the net amount of the line.
    lines->FieldByName(QStringLiteral("NoOfItems"))->SetAsInteger(1);
    lines->FieldByName(QStringLiteral("NetPerItem"))->SetAsCurrency(vehicle->GetSalePrice());
    // The rate is looked up for the item's tax code and this client as of today, not as of the
    // enquiry's date.
    lines->FieldByName(QStringLiteral("VATRate"))
        ->SetAsCurrency(TVatRateManager::GetInstance()->GetVatRateForTaxCode(item->GetTaxCode(), AClientID, Date()));
    lines->Post();
    // Runs after Post so that the totals take in the finished line; with the handlers unhooked
    // above, the recalculation is asked for explicitly.
    invoice.RecalculateTotals();
    // The editor works on the invoice through its address. The invoice is declared earlier in the
    // method, so it is destroyed after the editor.
    TfrmInvoice editor(&invoice);
    editor.ShowEditor();
}
