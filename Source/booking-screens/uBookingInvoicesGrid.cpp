/*
 * Sets up a read-only invoice grid once, in the constructor, and later filters the invoice dataset
 * behind it by invoice type. The grid and the filter share no state: the filter sits on the
 * dataset passed in, so whatever else reads that dataset sees the reduced rows too.
 */
#include "Source/booking-screens/uBookingInvoicesGrid.h"

#include "Source/billing/uInvoiceManager.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "ui/DataGrid.h"

TBookingInvoicesGrid::TBookingInvoicesGrid(TDataGrid* AGrid, bool AShowOutstanding) : m_grid(AGrid)
{
    m_grid->ClearColumns();
    m_grid->AddColumn(QStringLiteral("InvoiceNo"), QStringLiteral("Invoice No"), 70);
    m_grid->AddColumn(QStringLiteral("InvoiceDate"), QStringLiteral("Date"), 70);
    // The hooks on this and the next two columns change only the text shown; the stored value
    // stays in the dataset.
    m_grid->AddColumn(QStringLiteral("Printed"), QStringLiteral("Printed"), 45)->OnGetDisplayText =
        [](TGridColumn*, int, QString& AText) { AText = PrintedText(AText); };
    m_grid->AddColumn(QStringLiteral("Invs Posted"), QStringLiteral("Posted"), 45)->OnGetDisplayText =
        [](TGridColumn*, int, QString& AText) { AText = PostedText(AText); };
    m_grid->AddColumn(QStringLiteral("Type"), QStringLiteral("Type"), 110)->OnGetDisplayText =
        [](TGridColumn*, int, QString& AText) { AText = TInvoiceManager::GetInvoiceTypeNameFromString(AText); };
    m_grid->AddColumn(QStringLiteral("Cash Sheet Id"), QStringLiteral("Daysheet No"), 70, false);
    m_grid->AddColumn(QStringLiteral("NetTotal"), QStringLiteral("Net"), 70);
    m_grid->AddColumn(QStringLiteral("GrossTotal"), QStringLiteral("Gross"), 70);
    m_grid->AddColumn(QStringLiteral("outstanding_balance"), QStringLiteral("O.B."), 70, AShowOutstanding);
    // The outstanding balance gets its footer sum even when its column is not shown.
    for (const char* field : {"NetTotal", "GrossTotal", "outstanding_balance"})
        m_grid->AddFooterSummary(ColumnNameForField(QString::fromLatin1(field)), QString::fromLatin1(field), skSum);
    m_grid->SetEditing(false);
}

void TBookingInvoicesGrid::DisplaySundryClick(TDataSet* AInvoices, bool ATicked)
{
    if (ATicked) {
        AInvoices->SetFiltered(false);
        return;
    }
    // The handler is set before filtering is switched on, so the first filtered pass already uses
    // it.
    AInvoices->SetOnFilterRecord([](TDataSet* ADataSet, bool& AAccept) {
        const int type = ADataSet->FieldByName(QStringLiteral("Type"))->AsInteger();
        AAccept = type != itSundrySalesInvoice && type != itSundryCreditNote;
    });
    AInvoices->SetFiltered(true);
}
