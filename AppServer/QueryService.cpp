#include "AppServer/ServerTransaction.h"
#include "AppServer/QueryService.h"

#include "contracts/QueryServiceContract.h"
#include "AppServer/ChartStamps.h"

#include "AppServer/AppServer.h"
#include "AppServer/BookingServices.h"
#include "AppServer/ConstraintMessage.h"
#include "AppServer/CursorStream.h"
#include "AppServer/PreparedStatement.h"
#include "AppServer/RecordSites.h"
#include "AppServer/SecurityServices.h"
#include "AppServer/ServerRights.h"
#include "AppServer/WriteCatalogue.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Currency.h"
#include "middleware/mwChangeList.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QBuffer>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>

namespace {

Q_LOGGING_CATEGORY(lcResolver, "quorvel.server.resolver")

namespace Q = QueryServiceContract;
using Changes = Q::Resolve::ChangesItem;
using StatementItem = Q::Resolve::StatementItem;

QString stringArg(const QVariantList& args, int i, const char* what)
{
    if (i >= args.size() || args[i].metaType().id() != QMetaType::QString)
        throw Exception(QStringLiteral("Argument %1 (%2) must be a string").arg(i + 1).arg(QLatin1String(what)));
    return args[i].toString();
}

QVariantList listArg(const QVariantList& args, int i)
{
    if (i >= args.size() || args[i].isNull() || !args[i].isValid())
        return {};
    if (args[i].metaType().id() != QMetaType::QVariantList)
        throw Exception(QStringLiteral("Argument %1 must be an array").arg(i + 1));
    return args[i].toList();
}

TParamValues paramsFrom(const QVariantList& names, const QVariantList& values)
{
    TParamValues p;
    for (const QVariant& n : names)
        p.Names.append(n.toString());
    p.Values = values;
    if (!p.Names.isEmpty() && p.Names.size() != p.Values.size())
        throw Exception(QStringLiteral("Parameter names and values do not pair up"));
    return p;
}

// The rights of a client's statement: every table it writes, checked against the write
// catalogue, and the sites of the rows it changes; a procedure needs the right its
// registration declares.
void checkStatementRights(TServiceContext& ctx, const QString& sql, const TParamValues& params, const TTranslatedSql& t)
{
    if (t.IsProcedure) {
        const QStringList items = ctx.Server.Procedures().RightOf(t.ProcedureName).Items();
        if (!items.isEmpty())
            TServerRights::Require(ctx, ctx.Server.WriteCatalogue().Expand(items), t.ProcedureName);
        return;
    }
    for (const TTableWrite& w : TWriteCatalogue::WritesOf(t.Sql)) {
        ctx.Server.WriteCatalogue().CheckWrite(ctx, w);
        ctx.Server.WriteCatalogue().CheckStatementWrite(ctx, w);
        TRecordSites::RequireStatement(ctx, sql, params, w);
    }
}

// A client statement or server procedure, run on the caller's connection.
TResultSet runStatement(TServiceContext& ctx, const QString& sql, const TParamValues& params)
{
    TServerDatabase& database = ctx.Server.Database();
    const TTranslatedSql t = database.Dialect(ctx.Db).Translate(sql, Now());
    checkStatementRights(ctx, sql, params, t);
    if (!t.IsProcedure) {
        // SQLite's fence also holds the statement to the tables the check was made for.
        const TClientWrites writes(TWriteCatalogue::WritesOf(t.Sql));
        return database.Run(ctx.Db, sql, params);
    }
    const TProcedureHandler handler = ctx.Server.Procedures().Find(t.ProcedureName);
    if (!handler)
        throw Exception(QStringLiteral("Unknown procedure %1").arg(t.ProcedureName));
    QStringList distinct;
    for (const TProcedureArg& a : t.ProcedureArgs)
        if (a.IsParam && !distinct.contains(a.ParamName, Qt::CaseInsensitive))
            distinct.append(a.ParamName);
    QVariantList args;
    for (const TProcedureArg& a : t.ProcedureArgs)
        args.append(a.IsParam ? params.ValueFor(a.ParamName, distinct) : a.Value);
    return handler(ctx, args);
}

bool isProcedure(TServiceContext& ctx, const QString& sql)
{
    return ctx.Server.Database().Dialect(ctx.Db).Translate(sql, Now()).IsProcedure;
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    // Money exactly: two amounts one double apart are still a change.
    if (a.metaType() == QMetaType::fromType<Currency>() && b.metaType() == QMetaType::fromType<Currency>())
        return a.value<Currency>() == b.value<Currency>();
    const QVariant x = TServerDatabase::ToDatabase(a);
    const QVariant y = TServerDatabase::ToDatabase(b);
    if (!x.isValid() || !y.isValid())
        return x.isValid() == y.isValid();
    return x == y;
}

// True when the value reaches the database as NULL (the wire's Null, an empty variant, a
// null text or byte array).
bool storesNull(const QVariant& v)
{
    const QVariant d = TServerDatabase::ToDatabase(v);
    if (!d.isValid())
        return true;
    if (d.metaType().id() == QMetaType::QString)
        return static_cast<const QString*>(d.constData())->isNull();
    if (d.metaType().id() == QMetaType::QByteArray)
        return static_cast<const QByteArray*>(d.constData())->isNull();
    return false;
}

struct TableInfo
{
    QString Name;                    // escaped
    QHash<QString, QString> Columns; // lower-case name -> escaped name
    QHash<QString, int> Lengths;     // escaped name -> length of a text column (-1 unknown)
};

TableInfo tableInfo(QSqlDatabase& db, const QString& table)
{
    // Only names that exist in the database reach the statement: the client's table and
    // field names are checked against the catalogue of the database, never spliced as given.
    QString actual;
    for (const QString& t : db.tables(QSql::Tables))
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            actual = t;
    // The PostgreSQL driver's table list leaves out every name starting "Inv" ("Invoice
    // Header"); such a table is still known by its columns.
    if (actual.isEmpty()) {
        QSqlQuery probe(db);
        probe.prepare(
            QStringLiteral("select table_name from information_schema.tables "
                           "where lower(table_name) = lower(?) and table_schema = current_schema()"));
        probe.addBindValue(table);
        if (probe.exec() && probe.next())
            actual = probe.value(0).toString();
    }
    if (actual.isEmpty() || TServerDatabase::IsServerTable(actual))
        throw Exception(QStringLiteral("Unknown table %1").arg(table));
    TableInfo info;
    QSqlDriver* driver = db.driver();
    info.Name = driver->escapeIdentifier(actual, QSqlDriver::TableName);
    const QSqlRecord rec = db.record(actual);
    for (int i = 0; i < rec.count(); ++i) {
        const QString escaped = driver->escapeIdentifier(rec.fieldName(i), QSqlDriver::FieldName);
        info.Columns.insert(rec.fieldName(i).toLower(), escaped);
        const bool text = rec.field(i).metaType().id() == QMetaType::QString;
        info.Lengths.insert(escaped, text ? rec.field(i).length() : -1);
    }
    return info;
}

// The changes of a resolve item, one at a time: kind 2 carries them in one byte array, kind 0
// (as older clients send) an array [status, values, original values] per change.
class TChangeSource
{
public:
    TChangeSource(const QVariantList& item, int columns, const QString& table) : m_columns(columns), m_table(table)
    {
        constexpr int at = Position(Changes::Changes);
        if (item[Position(Changes::Kind)].toInt() == int(Q::Resolve::ItemKind::Changes)) {
            if (item.size() <= at || item[at].metaType().id() != QMetaType::QByteArray)
                throw Exception(QStringLiteral("Argument %1 must be a byte array").arg(at + 1));
            m_bytes = item[at].toByteArray();
            m_reader.emplace(m_bytes, columns);
        } else {
            m_arrays = listArg(item, at);
        }
    }

    bool Next(TMWChangeList::TChange& c)
    {
        if (m_reader)
            return m_reader->Next(c);
        if (m_next >= m_arrays.size())
            return false;
        const QVariantList change = m_arrays[m_next++].toList();
        if (change.size() != 3)
            throw Exception(QStringLiteral("Malformed change of %1").arg(m_table));
        c.Status = TUpdateStatus(change[0].toInt());
        c.Values = change[1].toList();
        c.OriginalValues = change[2].toList();
        c.Changed.assign(size_t(m_columns), true);
        return true;
    }

private:
    int m_columns;
    QString m_table;
    QByteArray m_bytes;
    std::optional<TMWChangeList::TReader> m_reader;
    QVariantList m_arrays;
    qsizetype m_next = 0;
};

// The column of each booking table that holds the booking number: a change to one of their
// rows is a change of that booking.
QString bookingColumnOf(const QString& table)
{
    static const QHash<QString, QString> columns{
        {QStringLiteral("booking"), QStringLiteral("Booking No")},
        {QStringLiteral("bookvehicle"), QStringLiteral("BookingNo")},
        {QStringLiteral("chrgline"), QStringLiteral("Booking_No")},
        {QStringLiteral("bookingextensions"), QStringLiteral("Booking No")},
        {QStringLiteral("booking insurance"), QStringLiteral("Booking No")},
        {QStringLiteral("booking_contact"), QStringLiteral("BOOKING_NO")},
        {QStringLiteral("book_cres_action"), QStringLiteral("BOOKING_NO")},
        {QStringLiteral("credit_card"), QStringLiteral("BOOKING_NO")},
    };
    return columns.value(table.toLower());
}

enum class TResolveChange { Any, Changes };

// The rights of a resolve into the table: the write catalogue's items for any change; an
// append-only table takes no change to a row it holds.
void checkResolveRights(TServiceContext& ctx, const QString& table, TResolveChange AKind)
{
    ctx.Server.WriteCatalogue().CheckWrite(ctx, {table, AKind == TResolveChange::Changes});
}

// Writes the changes of one resolve item; the booking numbers its rows belong to are added
// to ABookings.
void resolveDataset(TServiceContext& ctx, const QVariantList& item, QSet<QString>& ABookings)
{
    const QString table = stringArg(item, Position(Changes::Table), "table");
    const QStringList keys = stringArg(item, Position(Changes::KeyFields), "key fields").split(u';', Qt::SkipEmptyParts);
    const QVariantList names = listArg(item, Position(Changes::FieldNames));
    TChangeSource changes(item, int(names.size()), table);
    // Optional: the column each field writes ("" none) and its provider flags.
    const QVariantList targets = listArg(item, Position(Changes::TargetColumns));
    const QVariantList flags = listArg(item, Position(Changes::ProviderFlags));
    if ((!targets.isEmpty() && targets.size() != names.size()) || (!flags.isEmpty() && flags.size() != names.size()))
        throw Exception(QStringLiteral("Malformed resolve item of %1").arg(table));
    if (keys.isEmpty())
        throw Exception(QStringLiteral(
            "The table must have at least one key field defined to be able to resolve it back to the DB !"));
    const TableInfo info = tableInfo(ctx.Db, table);
    checkResolveRights(ctx, table, TResolveChange::Any);
    bool changesChecked = false;
    auto checkChanges = [&] {
        if (!changesChecked)
            checkResolveRights(ctx, table, TResolveChange::Changes);
        changesChecked = true;
    };
    constexpr int inUpdate = 0x1, inWhere = 0x2;
    // Stored fields of the dataset that are columns of the table (others are calculated or joined).
    QList<int> idx;
    QStringList cols;
    QStringList columnNames; // as the schema names them
    QList<int> colFlags;
    QSet<QString> seen;
    for (int i = 0; i < names.size(); ++i) {
        const QString target = targets.isEmpty() ? names[i].toString() : targets[i].toString();
        const QString c = info.Columns.value(target.toLower());
        if (c.isEmpty() || seen.contains(c))
            continue;
        seen.insert(c);
        idx.append(i);
        cols.append(c);
        columnNames.append(target);
        colFlags.append(flags.isEmpty() ? (inUpdate | inWhere) : flags[i].toInt());
    }
    QList<int> keyIdx;
    for (const QString& k : keys) {
        int found = -1;
        for (int j = 0; j < idx.size(); ++j)
            if (names[idx[j]].toString().compare(k.trimmed(), Qt::CaseInsensitive) == 0)
                found = j;
        if (found < 0)
            throw Exception(QStringLiteral("Key field %1 is not a column of %2").arg(k, table));
        keyIdx.append(found);
        colFlags[found] |= inWhere;
    }
    // A record's revision stamp is compared whatever the client's flags say: a save of a
    // record changed since it was loaded is refused.
    const QString revisionCol = info.Columns.value(QStringLiteral("revision"));
    for (int j = 0; j < idx.size() && !revisionCol.isEmpty(); ++j)
        if (cols[j] == revisionCol)
            colFlags[j] |= inWhere;
    // The server sets the change stamp of the chart's tables with every write, so the copy a
    // client holds is older after its own save: comparing it would refuse the next save.
    if (ChartStamps::IsStamped(table))
        for (int j = 0; j < idx.size(); ++j)
            if (cols[j] == info.Columns.value(QStringLiteral("updatedat")))
                colFlags[j] &= ~inWhere;
    // The row version: raised by one by every update, whatever the client sent for it.
    int versionIdx = -1;
    const QString versionCol = info.Columns.value(QStringLiteral("rec_versionno"));
    for (int j = 0; j < idx.size(); ++j)
        if (cols[j] == versionCol)
            versionIdx = j;
    int bookingIdx = -1;
    const QString bookingCol = info.Columns.value(bookingColumnOf(table).toLower());
    for (int j = 0; j < idx.size() && !bookingCol.isEmpty(); ++j)
        if (cols[j] == bookingCol)
            bookingIdx = j;
    auto keyText = [&](const QVariantList& values) {
        QStringList parts;
        for (int j : keyIdx)
            parts.append(values.value(idx[j]).toString());
        return parts.join(u';');
    };
    // One statement per shape of change, prepared once and bound again for every row of that
    // shape. The shape is the kind of change, then per column whether it is set ('v' / 's')
    // and, for the WHERE, whether its original value is NULL ('n'), compared ('v') or left out.
    const int n = int(idx.size());
    std::map<QByteArray, std::unique_ptr<TPreparedStatement>> statements;
    QByteArray shape;
    QVariantList bind;
    auto whereOf = [&](const QVariantList& original) {
        for (int j = 0; j < n; ++j) {
            if (!(colFlags[j] & inWhere)) {
                shape.append('-');
                continue;
            }
            const QVariant v = TServerDatabase::ToDatabase(original.value(idx[j]));
            shape.append(v.isValid() ? 'v' : 'n');
            // Bound as it came, so that money meets a NUMERIC column as its exact decimal
            // text: a double's text may differ in the 16th digit and refuse the save.
            if (v.isValid())
                bind.append(original.value(idx[j]));
        }
    };
    auto whereText = [&](qsizetype from) {
        QStringList parts;
        for (int j = 0; j < n; ++j)
            if (shape[from + j] != '-')
                parts.append(cols[j] + (shape[from + j] == 'v' ? QStringLiteral(" = ?") : QStringLiteral(" IS NULL")));
        return parts.join(QStringLiteral(" AND "));
    };
    auto textOf = [&]() -> QString {
        QStringList parts;
        switch (shape[0]) {
        case 'i': {
            QStringList marks;
            for (int j = 0; j < n; ++j) {
                if (shape[1 + j] != 'v')
                    continue;
                parts.append(cols[j]);
                marks.append(QStringLiteral("?"));
            }
            if (parts.isEmpty())
                return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(info.Name);
            return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(info.Name, parts.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
        case 'u':
            for (int j = 0; j < n; ++j)
                if (shape[1 + j] == 's')
                    parts.append(cols[j] + QStringLiteral(" = ?"));
            if (versionIdx >= 0)
                parts.append(QStringLiteral("%1 = COALESCE(%1, 0) + 1").arg(versionCol));
            return QStringLiteral("UPDATE %1 SET %2 WHERE ").arg(info.Name, parts.join(QStringLiteral(", ")))
                   + whereText(1 + n);
        default: return QStringLiteral("DELETE FROM %1 WHERE ").arg(info.Name) + whereText(1);
        }
    };
    // A refusal of the database becomes a sentence naming the field and the rule; the
    // database's own text, which may quote the row, stays in the server's log.
    auto run = [&](const QVariantList& row) {
        auto it = statements.find(shape);
        if (it == statements.end())
            it = statements.emplace(shape, std::make_unique<TPreparedStatement>(ctx.Db, textOf())).first;
        try {
            return it->second->Exec(bind);
        } catch (const EDatabaseError& e) {
            TConstraintRow failed{table, {}, {}, {}};
            for (int j = 0; j < n; ++j) {
                failed.Fields.append(names[idx[j]].toString());
                failed.Lengths.append(info.Lengths.value(cols[j], -1));
                failed.Values.append(row.value(idx[j]));
            }
            // The first line only: the detail lines quote the row.
            qCInfo(lcResolver).noquote() << "Resolve of" << table << "refused:" << e.Message().section(u'\n', 0, 0);
            throw Exception(ConstraintFailureText(e.Message(), failed));
        }
    };
    // The row's sites and rules, from the change or, for a column the change does not carry,
    // from the row as stored.
    const TWriteCatalogue& catalogue = ctx.Server.WriteCatalogue();
    const TWriteCatalogue::TEntry* entry = catalogue.Find(table);
    const bool rowChecks = entry && entry->HasRowChecks();
    const TSiteScope scope = rowChecks ? TServerRights::SitesOf(ctx) : TSiteScope{};
    auto checkRow = [&](const QVariantList& values, const QVariantList& storedKey) {
        if (!rowChecks)
            return;
        catalogue.CheckRow(
            ctx, *entry,
            [&](const QString& AColumn) -> QVariant {
                const QString column = info.Columns.value(AColumn.toLower());
                if (column.isEmpty())
                    return QVariant();
                for (int j = 0; j < n; ++j)
                    if (cols[j] == column)
                        return values.value(idx[j]);
                if (storedKey.isEmpty())
                    return QVariant();
                QStringList where;
                QVariantList keyValues;
                for (int j : keyIdx) {
                    where.append(cols[j] + QStringLiteral(" = ?"));
                    keyValues.append(TServerDatabase::ToDatabase(storedKey.value(idx[j])));
                }
                const TResultSet stored =
                    ctx.Server.Database().RunNative(ctx.Db,
                                                    QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                                        .arg(column, info.Name, where.join(QStringLiteral(" AND "))),
                                                    keyValues);
                return stored.Rows.isEmpty() ? QVariant() : stored.Rows[0].value(0);
            },
            scope);
    };
    auto noteBooking = [&](const QVariantList& values) {
        if (bookingIdx < 0)
            return;
        const QString no = values.value(idx[bookingIdx]).toString().trimmed();
        if (!no.isEmpty())
            ABookings.insert(no);
    };
    const TColumnFit& fit = ctx.Server.Database().Columns();
    auto checkFit = [&](int j, const QVariant& AValue) { fit.Check(table, columnNames[j], AValue); };
    TMWChangeList::TChange change;
    while (changes.Next(change)) {
        const int status = change.Status;
        const QVariantList& values = change.Values;
        const QVariantList& original = change.OriginalValues;
        bind.clear();
        shape.clear();
        switch (status) {
        case usInserted:
            shape.append('i');
            // A Null is left out, so that the column's default applies (Null without one).
            for (int j = 0; j < n; ++j) {
                const QVariant v = values.value(idx[j]);
                const bool given = !storesNull(v);
                shape.append(given ? 'v' : '-');
                if (given) {
                    checkFit(j, v);
                    bind.append(v);
                }
            }
            checkRow(values, {});
            run(values);
            noteBooking(values);
            continue;
        case usModified:
            checkChanges();
            shape.append('u');
            for (int j = 0; j < n; ++j) {
                const bool same = j == versionIdx || !(colFlags[j] & inUpdate) || !change.Changed[size_t(idx[j])]
                                  || sameValue(values.value(idx[j]), original.value(idx[j]));
                shape.append(same ? '-' : 's');
                if (!same) {
                    checkFit(j, values.value(idx[j]));
                    bind.append(values.value(idx[j]));
                }
            }
            if (bind.isEmpty())
                continue;
            {
                // The row as it will stand: the changed fields over the original.
                QVariantList now = original;
                while (now.size() < names.size())
                    now.append(QVariant());
                for (int j = 0; j < n; ++j)
                    if (change.Changed[size_t(idx[j])])
                        now[idx[j]] = values.value(idx[j]);
                checkRow(original, original);
                checkRow(now, original);
            }
            whereOf(original);
            noteBooking(original);
            noteBooking(values);
            break;
        case usDeleted:
            checkChanges();
            checkRow(original, original);
            shape.append('d');
            whereOf(original);
            noteBooking(original);
            break;
        default: throw Exception(QStringLiteral("Malformed change of %1").arg(table));
        }
        if (run(status == usDeleted ? original : values) != 1)
            throw Exception(QStringLiteral("The record of %1 with key %2 was changed or deleted by another user")
                                .arg(table, keyText(original)));
    }
}

// A row of a booking's tables belongs to the booking's sites: each booking the resolve
// touched is checked as it now stands (its own row's change was checked as it was, too).
void checkBookingSites(TServiceContext& ctx, const QSet<QString>& ABookings)
{
    if (ABookings.isEmpty())
        return;
    const TSiteScope scope = TServerRights::SitesOf(ctx);
    for (const QString& no : ABookings)
        TRecordSites::Require(ctx, QStringLiteral("Booking"), QStringLiteral("Booking No"), no, scope);
}

} // namespace

QByteArray ResultSetToStream(const TResultSet& rs, bool withDefs)
{
    QList<TkbmStreamWriter::TColumnDef> columns;
    for (const TResultColumn& c : rs.Columns)
        columns.append({c.Name, c.Type, c.Size, false});
    TCursorStream::MakeNamesUnique(columns);
    TkbmStreamWriter writer(columns, withDefs);
    for (const QVariantList& row : rs.Rows) {
        for (const QVariant& v : row)
            writer.PutValue(v);
        writer.EndRow();
    }
    return writer.Finish();
}

void RegisterQueryServices(TAppServer& server)
{
    TServiceRegistry& s = server.Services();

    s.Register(
        Q::Open::Call,
        [](TServiceContext& ctx, const QVariantList& args) {
            using Arg = Q::Open::Arg;
            QString sql = stringArg(args, Position(Arg::Sql), "sql");
            if (ctx.User.isEmpty())
                sql = TServiceRegistry::StatementBeforeLogOn(sql);
            const TParamValues params =
                paramsFrom(listArg(args, Position(Arg::ParamNames)), listArg(args, Position(Arg::ParamValues)));
            const bool withDefs = !Complete<Arg>(args) || At(args, Arg::WithFieldDefs).toBool();
            if (isProcedure(ctx, sql))
                return QVariant(
                    ResultSetToStream(InTransaction(ctx, [&] { return runStatement(ctx, sql, params); }), withDefs));
            const TTranslatedSql t = ctx.Server.Database().Dialect(ctx.Db).Translate(sql, Now());
            checkStatementRights(ctx, sql, params, t);
            const TClientWrites writes(TWriteCatalogue::WritesOf(t.Sql));
            // The rows go from the cursor to the client as the reply is sent.
            return QVariant::fromValue(TReplyStreamPtr(std::make_shared<TCursorStream>(
                ctx.Server.Database().OpenCursor(ctx.Db, sql, params), ctx.Server.Database().Kinds(), withDefs)));
        },
        TServiceRight::ByArguments());

    s.Register(
        Q::Execute::Call,
        [](TServiceContext& ctx, const QVariantList& args) {
            using Arg = Q::Execute::Arg;
            const QString sql = stringArg(args, Position(Arg::Sql), "sql");
            const TParamValues params =
                paramsFrom(listArg(args, Position(Arg::ParamNames)), listArg(args, Position(Arg::ParamValues)));
            // A statement that only reads takes no write lock (SQLite's transactions take it at once).
            if (ctx.Server.Database().ReadsOnly(ctx.Db, sql))
                return QVariant(runStatement(ctx, sql, params).RowsAffected);
            const TResultSet rs = InTransaction(ctx, [&] { return runStatement(ctx, sql, params); });
            return QVariant(rs.RowsAffected);
        },
        TServiceRight::ByArguments());

    s.Register(
        Q::Resolve::Call,
        [](TServiceContext& ctx, const QVariantList& args) {
            return QVariant(InTransaction(ctx, [&] {
                QSet<QString> bookings;
                for (const QVariant& iv : args) {
                    const QVariantList item = iv.toList();
                    if (item.isEmpty())
                        throw Exception(QStringLiteral("Malformed resolve item"));
                    if (item[Position(StatementItem::Kind)].toInt() == int(Q::Resolve::ItemKind::Statement))
                        runStatement(ctx, stringArg(item, Position(StatementItem::Sql), "sql"),
                                     paramsFrom(listArg(item, Position(StatementItem::ParamNames)),
                                                listArg(item, Position(StatementItem::ParamValues))));
                    else
                        resolveDataset(ctx, item, bookings);
                }
                checkBookingSites(ctx, bookings);
                for (const QString& no : bookings)
                    RaiseEntityVersion(ctx, no);
                return true;
            }));
        },
        TServiceRight::ByArguments());

    s.Register(
        Q::OpenQueries::Call,
        [](TServiceContext& ctx, const QVariantList& args) {
            using Arg = Q::OpenQueries::Arg;
            const QVariantList sqls = listArg(args, Position(Arg::Sqls));
            const QVariantList params = listArg(args, Position(Arg::Params));
            const bool autoPopulate =
                args.size() <= Position(Arg::AutoPopulate) || At(args, Arg::AutoPopulate).toBool();
            QVariantList datasets;
            for (int i = 0; i < sqls.size(); ++i) {
                const QVariant p = params.value(i);
                TParamValues values;
                if (p.metaType().id() == QMetaType::QVariantList)
                    values.Values = p.toList();
                TResultSet rs = runStatement(ctx, sqls[i].toString(), values);
                if (!autoPopulate)
                    rs.Rows.clear();
                datasets.append(ResultSetToStream(rs, true));
            }
            using Reply = Q::OpenQueries::Reply;
            return QVariant(Packed<Reply>({{Reply::Ok, true}, {Reply::Datasets, QVariant(datasets)}}));
        },
        TServiceRight::ByArguments());

    s.Register(
        Q::DataPackage::Call,
        [](TServiceContext& ctx, const QVariantList& args) {
            using Arg = Q::DataPackage::Arg;
            const QString name = stringArg(args, Position(Arg::Package), "package");
            const TDataPackageHandler handler = ctx.Server.DataPackages().Find(name);
            if (!handler)
                throw Exception(QStringLiteral("Unknown data package %1").arg(name));
            return handler(ctx, At(args, Arg::Params));
        },
        TServiceRight::ByArguments());

    // The attachment objects send their queries to the audit query service: the same catalogue
    // and the same rules.
    for (const TServiceFunction& f : {Q::Open::Call, Q::Execute::Call, Q::Resolve::Call})
        s.Register(QStringLiteral("AUDIT"), f.Function(), s.Find(f.Service(), f.Function())->Handler,
                   TServiceRight::ByArguments(), f.Version());
}
