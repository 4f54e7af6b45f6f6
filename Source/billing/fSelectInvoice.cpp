/*
 * Shows the sales or purchase invoices of one booking in a grid and returns the INVOICE_ID of the
 * one picked. The constructor does the loading: it builds the columns, opens the query with a type
 * condition and the booking number, and binds the grid. The form owns the query, so the ID is read
 * while the form still exists. An empty string stands for both a cancelled dialog and an empty
 * list.
 */
#include "Source/billing/fSelectInvoice.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uBillingDialogs.h"
#include "Source/billing/uInvoiceManager.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QPushButton>
#include <QVBoxLayout>

QString TfrmSelectInvoice::TypeCondition(bool APurchase)
{
    // For sales the result is AND ("Type" = 3 OR "Type" = 11 OR "Type" = 10 OR "Type" = 12). It
    // starts with AND because it extends an existing condition, and the brackets keep the ORs from
    // loosening the conditions before it.
    const QList<int> types = APurchase ? QList<int>{15, 16, 17, 18} : QList<int>{3, 11, 10, 12};
    QStringList terms;
    for (int type : types)
        terms << QStringLiteral("\"Type\" = %1").arg(type);
    return QStringLiteral("AND (") + terms.join(QStringLiteral(" OR ")) + u')';
}

TfrmSelectInvoice::TfrmSelectInvoice(bool APurchase, const QString& ABookingNo, QWidget* AParent)
    : TfrmQuorvelForm(AParent), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmSelectInvoice"));
    SetCaption(QStringLiteral("Select Invoice"));
    setFixedSize(520, 360);
    grdInvoiceListView = new TDataGrid(this);
    grdInvoiceListView->setObjectName(QStringLiteral("grdInvoiceListView"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdInvoiceListView, 1);
    layout->addLayout(DialogButtonRow(this, btnSelect, "btnSelect", QStringLiteral("&Select"), btnCancel, "btnCancel",
                                      QStringLiteral("&Cancel")));
    SetModalResultOnClick(btnSelect, mrOk);
    SetModalResultOnClick(btnCancel, mrCancel);

    TGridColumn* type = grdInvoiceListView->AddColumn(QStringLiteral("type"), QStringLiteral("Type"), 80, false);
    type->SetGroupIndex(0);
    type->SetSortOrder(soAscending);
    // Only the displayed text changes; the column's field still holds the code. Text that is not a
    // number is left as it is.
    type->OnGetDisplayText = [](TGridColumn* AColumn, int, QString& AText) {
        (void)AColumn;
        bool ok = false;
        const int code = AText.toInt(&ok);
        if (ok)
            AText = TInvoiceManager::GetInvoiceTypeName(code);
    };
    grdInvoiceListView->AddColumn(QStringLiteral("InvoiceNo"), QStringLiteral("Invoice No"), 76);
    grdInvoiceListView->AddColumn(QStringLiteral("InvoiceDate"), QStringLiteral("Invoice Date"), 84);
    grdInvoiceListView->AddColumn(QStringLiteral("Account No"), QStringLiteral("Account No"), 81);
    grdInvoiceListView->AddColumn(QStringLiteral("Name"), QStringLiteral("Client Name"), 142);
    grdInvoiceListView->AddColumn(QStringLiteral("GrossTotal"), QStringLiteral("Gross Total"), 76);

    TQuorvelDataLayer* dl = QuorvelDataLayer();
    m_query.reset(dl->CreateQuery(nullptr, QString()));
    // The type condition becomes part of the statement text, while the booking number is handed
    // over separately when the query is opened.
    dl->PrepareQuery(m_query.get(), QStringLiteral("PartBilling.LoadInvoiceToSelect"), TypeCondition(APurchase));
    dl->OpenQuery(m_query.get(), {ABookingNo}, true, 0);
    m_source->SetDataSet(m_query.get());
    grdInvoiceListView->SetDataSource(m_source.get());
    // A double click ends the dialog just as Select does.
    connect(grdInvoiceListView, &TDataGrid::RecordDoubleClicked, this, [this] { SetModalResult(mrOk); });
}

TfrmSelectInvoice::~TfrmSelectInvoice()
{
    // The grid outlives the members m_source and m_query, since the base class destroys child
    // widgets later, so it is detached first.
    grdInvoiceListView->SetDataSource(nullptr);
}

QString TfrmSelectInvoice::SelectedInvoiceID()
{
    // Select can be pressed on an empty list, so mrOk alone does not mean that there is a row to
    // read.
    if (!m_query->Active() || m_query->IsEmpty())
        return QString();
    return m_query->FieldByName(QStringLiteral("INVOICE_ID"))->AsString();
}

QString SelectInvoice(bool APurchase, const QString& ABookingNo)
{
    TfrmSelectInvoice form(APurchase, ABookingNo);
    return DialogPresenter().ShowModalForm(form) == mrOk ? form.SelectedInvoiceID() : QString();
}
