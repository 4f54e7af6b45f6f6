#pragma once

#include <QString>

class TDataGrid;
class TDataSet;

// The invoices grid of the booking window's invoicing tab: its columns and texts, the footer
// sums, and the "Display Sundry Inv." filter, which filters nothing before its first click.
class TBookingInvoicesGrid
{
public:
    // AShowOutstanding: INVOICE_DISPLAY_OUTSTANDING_BALANCE.
    TBookingInvoicesGrid(TDataGrid* AGrid, bool AShowOutstanding);

    // "Display Sundry Inv." clicked: ticked shows every row, cleared hides types 10 and 12.
    void DisplaySundryClick(TDataSet* AInvoices, bool ATicked);

    static QString PrintedText(const QString& AStored)
    {
        return AStored.trimmed() == QLatin1String("P") ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    static QString PostedText(const QString& AStored)
    {
        return AStored.trimmed() == QLatin1String("-1") ? QStringLiteral("Yes") : QStringLiteral("No");
    }

private:
    TDataGrid* m_grid;
};
