/*
 * Covers the invoices grid of a booking: its sundry filter and the texts shown for printed and
 * posted flags. Three invoices are stored for B1, loaded through the booking module and bound to a
 * grid whose columns TBookingInvoicesGrid sets up.
 */
#include "BookingScreensFixture.h"

#include "Source/booking-screens/uBookingInvoicesGrid.h"
#include "Source/booking/UCSBOOKING.h"
#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"

namespace {

class BookingInvoicesGridTest : public BookingScreensTest
{};

TEST_F(BookingInvoicesGridTest, TextsAndTheSundryFilter)
{
    // One row each of type 3, 10 and 12, so hiding sundry invoices and credit notes has to leave a
    // single row.
    Exec(
        QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\", "
                       "\"GrossTotal\", \"Printed\", \"Invs Posted\") "
                       "values ('#I3', '1', 3, 'B1', 120, 'P', -1), ('#I10', '2', 10, 'B1', 30, 'N', 0), ('#I12', '3', "
                       "12, 'B1', -6, '', 0)"));
    auto booking = Loaded();
    booking->GetInvoices(true);
    TDataSet* invoices = booking->qInvoices();
    TDataGrid grid;
    TBookingInvoicesGrid columns(&grid, false);
    TDataSource source;
    source.SetDataSet(invoices);
    grid.SetDataSource(&source);
    EXPECT_EQ(invoices->RecordCount(), 3) << "no filter before the first click";
    EXPECT_FALSE(grid.ColumnForField(QStringLiteral("outstanding_balance"))->Visible());
    columns.DisplaySundryClick(invoices, false);
    EXPECT_EQ(invoices->RecordCount(), 1) << "sundry invoices and credit notes hidden";
    columns.DisplaySundryClick(invoices, true);
    EXPECT_EQ(invoices->RecordCount(), 3);
    // Only P reads as printed and only -1 as posted; anything else, an empty value included, is
    // No.
    const struct
    {
        const char* Stored;
        const char* Printed;
        const char* Posted;
    } texts[] = {{"P", "Yes", "No"}, {"N", "No", "No"}, {"-1", "No", "Yes"}, {"", "No", "No"}};
    for (const auto& t : texts) {
        EXPECT_EQ(TBookingInvoicesGrid::PrintedText(QString::fromLatin1(t.Stored)), QString::fromLatin1(t.Printed))
            << t.Stored;
        EXPECT_EQ(TBookingInvoicesGrid::PostedText(QString::fromLatin1(t.Stored)), QString::fromLatin1(t.Posted))
            << t.Stored;
    }
    // The source is declared after the grid and so is destroyed first; detaching it keeps the grid
    // from holding a dead pointer.
    grid.SetDataSource(nullptr);
}

} // namespace
