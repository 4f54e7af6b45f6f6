/*
 * Draws invoice and rental-agreement numbers from counters in unique_sequence, one row per series
 * prefix and site. A TStoredNumbers constant tells the shared helpers where a series' numbers
 * live, so both public series run through nextNumber. That creates a missing counter from the
 * highest stored number and then draws until it meets a number the site doesn't hold.
 * NextNumberFromSource sits on top and picks the series by letter.
 */
#include "AppServer/InvoiceNumbers.h"

#include "AppServer/AppServer.h"
#include "AppServer/RetrievalServices.h"
#include "AppServer/ServiceRegistry.h"

namespace {

// Where a series' numbers are stored: the table, its number column and its site column.
struct TStoredNumbers
{
    // The prefix of the counter's name; nextNumber appends the site, so site "A" has the invoice
    // counter "INVOICE_NUMBER:A".
    const char* Series;
    // The table and column names are spliced into the SQL text as they stand, so they must be
    // constants and bring their own double quotes.
    const char* Table;
    const char* Number;
    const char* Site;
};

const TStoredNumbers InvoiceSeries{"INVOICE_NUMBER:", "\"Invoice Header\"", "\"InvoiceNo\"", "\"Site_ID\""};
const TStoredNumbers RentalSeries{"RA_NUMBER:", "\"Booking\"", "\"Rental No\"", "\"InvoiceSite\""};

// The highest stored number of the site that is a number alone ("2001", not "2001/1").
qlonglong highestNumber(TServiceContext& ctx, const TStoredNumbers& AStored, const QString& ASite)
{
    qlonglong highest = 0;
    // Reads the site's numbers as text and converts them one by one, since entries such as
    // "2001/1" are not numbers. From "1999", "2001" and "2001/1" the result is 2001; with nothing
    // usable it stays 0. The coalesce lets an empty site match rows whose site is null.
    const TResultSet rs =
        RunStatement(ctx,
                     QStringLiteral("select %1 from %2 where coalesce(%3, '') = :s")
                         .arg(QLatin1String(AStored.Number), QLatin1String(AStored.Table), QLatin1String(AStored.Site)),
                     {ASite});
    for (const QVariantList& row : rs.Rows) {
        const QString text = row.value(0).toString().trimmed();
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (ok && n > highest && !text.startsWith(u'+') && !text.startsWith(u'-'))
            highest = n;
    }
    return highest;
}

bool taken(TServiceContext& ctx, const TStoredNumbers& AStored, const QString& ASite, const QString& ANumber)
{
    return !RunStatement(
                ctx,
                QStringLiteral("select 1 from %1 where %2 = :n and coalesce(%3, '') = :s")
                    .arg(QLatin1String(AStored.Table), QLatin1String(AStored.Number), QLatin1String(AStored.Site)),
                {ANumber, ASite})
                .Rows.isEmpty();
}

QString nextNumber(TServiceContext& ctx, const TStoredNumbers& AStored, const QString& ASite)
{
    const QString series = QLatin1String(AStored.Series) + ASite;
    TServerDatabase& database = ctx.Server.Database();
    // The lookup spares the scan of stored numbers once the counter exists. ON CONFLICT covers
    // another connection creating the same row between the lookup and the insert.
    if (database.RunNative(ctx.Db, QStringLiteral("SELECT 1 FROM unique_sequence WHERE sequence_name = ?"), {series})
            .Rows.isEmpty())
        database.RunNative(ctx.Db,
                           QStringLiteral("INSERT INTO unique_sequence (sequence_name, last_value) VALUES (?, ?) "
                                          "ON CONFLICT (sequence_name) DO NOTHING"),
                           {series, highestNumber(ctx, AStored, ASite)});
    QString number;
    // The counter can lag behind numbers stored by other means, so a drawn number is checked
    // against the table and drawn again while it is in use.
    do
        number = QString::number(NextSequenceNumber(ctx, series));
    while (taken(ctx, AStored, ASite, number));
    return number;
}

} // namespace

QString NextInvoiceNumber(TServiceContext& ctx, const QString& ASite)
{
    return nextNumber(ctx, InvoiceSeries, ASite);
}

QString NextRentalAgreementNumber(TServiceContext& ctx, const QString& ASite)
{
    return nextNumber(ctx, RentalSeries, ASite);
}

QString NextNumberFromSource(TServiceContext& ctx, const QString& ASource, const QString& ASite)
{
    // The comparison is case-sensitive, so callers pass the letter trimmed and in upper case.
    if (ASource == QLatin1String("R"))
        return NextRentalAgreementNumber(ctx, ASite);
    if (ASource == QLatin1String("S"))
        return NextInvoiceNumber(ctx, ASite);
    return QString();
}
