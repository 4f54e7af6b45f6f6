/*
 * Checks that a user limited to certain sites may touch a record, by reading the site columns the
 * write catalogue names for its table. A table without site columns but with an owner is judged by
 * its owner's row, so the check climbs from row to owner until it meets site columns or a table
 * with no further owner. Booking and invoice checks enter with a key; the statement check first
 * finds which owners a client's SQL would touch and then enters with those. Nothing is returned: a
 * refusal arrives as an exception, so the checks have to come before the write.
 */
#include "AppServer/RecordSites.h"

#include "AppServer/AppServer.h"
#include "AppServer/ServerRights.h"
#include "AppServer/WriteCatalogue.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// A table's name and columns as the database spells them, escaped for a statement.
struct TNativeTable
{
    QString Name;
    // Keyed in lower case so that the catalogue's spelling need not match the database's.
    QHash<QString, QString> Columns; // lower-case name -> escaped name

    // Throws for an unknown column, so a mismatch between catalogue and database stops the check
    // and does not let the record through.
    QString Column(const QString& AName) const
    {
        const QString c = Columns.value(AName.toLower());
        if (c.isEmpty())
            throw Exception(QStringLiteral("The write catalogue names a column %1 the table does not have").arg(AName));
        return c;
    }
};

TNativeTable nativeTable(QSqlDatabase& db, const QString& ATable)
{
    QString actual;
    for (const QString& t : db.tables(QSql::Tables))
        if (t.compare(ATable, Qt::CaseInsensitive) == 0)
            actual = t;
    // The PostgreSQL driver's table list leaves out some names ("Invoice Header").
    if (actual.isEmpty()) {
        QSqlQuery probe(db);
        probe.prepare(
            QStringLiteral("select table_name from information_schema.tables "
                           "where lower(table_name) = lower(?) and table_schema = current_schema()"));
        probe.addBindValue(ATable);
        if (probe.exec() && probe.next())
            actual = probe.value(0).toString();
    }
    if (actual.isEmpty())
        throw Exception(QStringLiteral("Unknown table %1").arg(ATable));
    TNativeTable out;
    QSqlDriver* driver = db.driver();
    out.Name = driver->escapeIdentifier(actual, QSqlDriver::TableName);
    // The record is asked for by the plain name; the escaped one is for statement text.
    const QSqlRecord rec = db.record(actual);
    for (int i = 0; i < rec.count(); ++i)
        out.Columns.insert(rec.fieldName(i).toLower(),
                           driver->escapeIdentifier(rec.fieldName(i), QSqlDriver::FieldName));
    return out;
}

} // namespace

void TRecordSites::Require(TServiceContext& ACtx, const QString& ATable, const QString& AKeyColumn, const QString& AKey,
                           const TSiteScope& AScope)
{
    const TWriteCatalogue::TEntry* entry = ACtx.Server.WriteCatalogue().Find(ATable);
    // Passes without a query for a user with all sites, a table the catalogue does not list, or a
    // blank key.
    if (AScope.All || !entry || AKey.trimmed().isEmpty())
        return;
    if (entry->SiteColumns.isEmpty() && !entry->OwnerTable.isEmpty()) {
        // A row of an owned table is its owner's.
        const TNativeTable table = nativeTable(ACtx.Db, ATable);
        const TResultSet owners = ACtx.Server.Database().RunNative(
            ACtx.Db,
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                .arg(table.Column(entry->OwnerColumn), table.Name, table.Column(AKeyColumn)),
            {AKey.trimmed()});
        // Each step moves to the owner's table and key, so the catalogue's owner links must not
        // form a loop. A key that matches no row passes, as there is nothing to check.
        for (const QVariantList& row : owners.Rows)
            Require(ACtx, entry->OwnerTable, entry->OwnerKey, row.value(0).toString(), AScope);
        return;
    }
    if (entry->SiteColumns.isEmpty())
        return;
    const TNativeTable table = nativeTable(ACtx.Db, ATable);
    QStringList columns;
    for (const QString& c : entry->SiteColumns)
        columns.append(table.Column(c));
    const TResultSet rs = ACtx.Server.Database().RunNative(
        ACtx.Db,
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(columns.join(QStringLiteral(", ")), table.Name, table.Column(AKeyColumn)),
        {AKey.trimmed()});
    for (const QVariantList& row : rs.Rows)
        TWriteCatalogue::CheckSites(
            *entry,
            [&](const QString& AColumn) {
                // The SELECT lists the columns in the order of SiteColumns, so an index there is
                // also the index in the row. Another column gives an invalid QVariant.
                const qsizetype i = entry->SiteColumns.indexOf(AColumn);
                return i < 0 ? QVariant() : row.value(i);
            },
            AScope);
}

void TRecordSites::RequireBooking(TServiceContext& ACtx, const QString& ABookingNo)
{
    Require(ACtx, QStringLiteral("Booking"), QStringLiteral("Booking No"), ABookingNo, TServerRights::SitesOf(ACtx));
}

void TRecordSites::RequireInvoice(TServiceContext& ACtx, const QString& AInvoiceId)
{
    Require(ACtx, QStringLiteral("Invoice Header"), QStringLiteral("INVOICE_ID"), AInvoiceId,
            TServerRights::SitesOf(ACtx));
}

// Covers tables that have an owner and returns at once for others. It reads the rows as they are
// now, so it must run before the statement does: afterwards the condition might match different
// rows.
void TRecordSites::RequireStatement(TServiceContext& ACtx, const QString& AClientSql, const TParamValues& AParams,
                                    const TTableWrite& AWrite)
{
    const TWriteCatalogue::TEntry* entry = ACtx.Server.WriteCatalogue().Find(AWrite.Table);
    if (!entry || entry->OwnerTable.isEmpty())
        return;
    const TSiteScope scope = TServerRights::SitesOf(ACtx);
    if (scope.All)
        return;
    const TWriteCatalogue::TStatementRows rows = TWriteCatalogue::RowsOf(AClientSql, AWrite.Table);
    // Refuses when the affected rows cannot be told from the SQL, and also when the statement sets
    // the owner column, since the query below finds the present owners and not the one a row would
    // move to.
    if (!rows.Known || rows.SetColumns.contains(entry->OwnerColumn, Qt::CaseInsensitive))
        throw ERightsRefused(QStringLiteral("EDITALLSITES"), AWrite.Table);
    // The statement's parameters by name, so that its condition alone can be bound.
    TServerDatabase& database = ACtx.Server.Database();
    // The whole statement is translated just to learn its parameter names. With names p, k, P the
    // distinct list is p, k, each then paired with its value, so the condition can be run without
    // the SET part that used the others.
    const TTranslatedSql t = database.Dialect(ACtx.Db).Translate(AClientSql, Now());
    QStringList distinct;
    for (const QString& n : t.ParamNames)
        if (!distinct.contains(n, Qt::CaseInsensitive))
            distinct.append(n);
    TParamValues named;
    for (const QString& n : distinct) {
        named.Names.append(n);
        named.Values.append(AParams.ValueFor(n, distinct));
    }
    const QString owner = nativeTable(ACtx.Db, AWrite.Table).Column(entry->OwnerColumn);
    // From and Where are still the client's SQL with named parameters, hence Run and not
    // RunNative. An empty condition means the statement touches the whole table, so every owner in
    // it is read.
    const TResultSet keys =
        database.Run(ACtx.Db,
                     QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(owner, rows.From)
                         + (rows.Where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + rows.Where),
                     named);
    // One owner outside the user's sites is enough to refuse the whole statement.
    for (const QVariantList& row : keys.Rows)
        Require(ACtx, entry->OwnerTable, entry->OwnerKey, row.value(0).toString(), scope);
}
