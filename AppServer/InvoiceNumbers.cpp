#include "AppServer/InvoiceNumbers.h"

#include "AppServer/AppServer.h"
#include "AppServer/RetrievalServices.h"
#include "AppServer/ServiceRegistry.h"

namespace {

// The highest stored invoice number of the site that is a number alone ("2001", not "2001/1").
qlonglong highestNumber(TServiceContext& ctx, const QString& ASite)
{
    qlonglong highest = 0;
    const TResultSet rs = RunStatement(ctx, QStringLiteral("select \"InvoiceNo\" from \"Invoice Header\" where coalesce(\"Site_ID\", '') = :s"),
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

bool taken(TServiceContext& ctx, const QString& ASite, const QString& ANumber)
{
    return !RunStatement(ctx, QStringLiteral("select 1 from \"Invoice Header\" where coalesce(\"Site_ID\", '') = :s and \"InvoiceNo\" = :n"),
                         {ASite, ANumber})
                .Rows.isEmpty();
}

}  // namespace

QString NextInvoiceNumber(TServiceContext& ctx, const QString& ASite)
{
    const QString series = QStringLiteral("INVOICE_NUMBER:") + ASite;
    TServerDatabase& database = ctx.Server.Database();
    if (database.RunNative(ctx.Db, QStringLiteral("SELECT 1 FROM unique_sequence WHERE sequence_name = ?"), {series}).Rows.isEmpty())
        database.RunNative(ctx.Db,
                           QStringLiteral("INSERT INTO unique_sequence (sequence_name, last_value) VALUES (?, ?) "
                                          "ON CONFLICT (sequence_name) DO NOTHING"),
                           {series, highestNumber(ctx, ASite)});
    QString number;
    do
        number = QString::number(NextSequenceNumber(ctx, series));
    while (taken(ctx, ASite, number));
    return number;
}
