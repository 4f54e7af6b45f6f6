/*
 * Streams the rows of an executed query as memory-table bytes, in pieces of a size the caller
 * sets. The constructor fixes the columns from the cursor; each call of Next then pulls rows
 * through WriteRow into the writer and cuts the bytes to size until it reports the last piece. On
 * SQLite the rows can be read from the statement handle itself, with Put as the fallback for
 * values that do not fit their column; otherwise they come through the query object. Query,
 * statement and writer advance together, so nothing else may step the query meanwhile.
 */
#include "AppServer/CursorStream.h"
#include "AppServer/ServerValues.h"

#include "vcl/Currency.h"
#include "vcl/Exceptions.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <sqlite3.h>

namespace {

// A text column's size: at least 255 as the client has always had; a text without a declared
// length has no limit (0), so that no edit is cut short.
int textSize(int declared)
{
    // A declared 40 becomes 255 and 1000 stays 1000; a driver's -1 for an unknown length becomes
    // 0.
    return declared > 0 ? qMax(255, declared) : 0;
}

// The type SQLite declares for a column of a table, by SQLite's own affinity rules.
bool fromDeclaredType(const char* declared, TFieldType& type, int& size)
{
    // SQLite declares no type for an expression. False leaves type and size untouched, and the
    // caller must then choose them another way.
    if (!declared || !*declared)
        return false;
    const QString t = QString::fromUtf8(declared).toUpper();
    static const QRegularExpression length(QStringLiteral("\\(\\s*(\\d+)"));
    // INT is tested before the text names, so a type name that holds both counts as an integer.
    if (t.contains(QLatin1String("INT"))) {
        type = t.contains(QLatin1String("BIGINT")) || t.contains(QLatin1String("INT8")) ? ftLargeint : ftInteger;
    } else if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB"))
               || t.contains(QLatin1String("TEXT"))) {
        type = ftString;
        // VARCHAR(300) gives 300; a plain TEXT has no match and so no limit.
        const QRegularExpressionMatch m = length.match(t);
        size = textSize(m.hasMatch() ? m.captured(1).toInt() : 0);
    } else if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("BYTEA"))) {
        type = ftBlob;
    } else {
        type = ftFloat; // REAL, DOUBLE, FLOAT, NUMERIC, DECIMAL
    }
    return true;
}

// Gives the statement behind the query, or null when the handle is not SQLite's, which is how the
// rest of the code tells the drivers apart. The query keeps ownership: the pointer must not be
// finalized here nor used after the query is gone.
sqlite3_stmt* sqliteStatement(const QSqlQuery& query)
{
    const QVariant h = query.result() ? query.result()->handle() : QVariant();
    // The variant holds the pointer itself, so its data is a pointer to that pointer and is
    // dereferenced once.
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
        return *static_cast<sqlite3_stmt* const*>(h.constData());
    return nullptr;
}

} // namespace

QList<TkbmStreamWriter::TColumnDef> TCursorStream::ColumnsOf(const QSqlQuery& query, const TColumnKinds& kinds)
{
    const QSqlRecord rec = query.record();
    const QStringList tables = TColumnKinds::TablesOf(query.lastQuery());
    sqlite3_stmt* stmt = sqliteStatement(query);
    QList<TkbmStreamWriter::TColumnDef> columns;
    for (int c = 0; c < rec.count(); ++c) {
        TkbmStreamWriter::TColumnDef col;
        col.Name = rec.fieldName(c);
        TFieldType declared = ftUnknown;
        int declaredSize = 0;
        // An SQLite expression has no declared type and so counts as not being text here, even if
        // its values are strings.
        const bool text =
            stmt ? fromDeclaredType(sqlite3_column_decltype(stmt, c), declared, declaredSize) && declared == ftString
                 : TServerDatabase::TypeFromDriver(rec.field(c)) == ftString;
        switch (kinds.Kind(col.Name, text, tables)) {
        case TColumnKind::Date: col.Type = ftDate; break;
        case TColumnKind::Time: col.Type = ftTime; break;
        case TColumnKind::DateTime: col.Type = ftDateTime; break;
        case TColumnKind::Boolean: col.Type = ftBoolean; break;
        case TColumnKind::Currency: col.Type = ftCurrency; break;
        case TColumnKind::Other:
            if (stmt) {
                if (!fromDeclaredType(sqlite3_column_decltype(stmt, c), col.Type, col.Size)) {
                    // an expression: SQLite integers are 64-bit
                    col.Type = TServerDatabase::TypeFromDriver(rec.field(c));
                    if (col.Type == ftInteger)
                        col.Type = ftLargeint;
                    if (col.Type == ftString)
                        col.Size = textSize(0);
                }
            } else {
                col.Type = TServerDatabase::TypeFromDriver(rec.field(c));
                if (col.Type == ftString)
                    col.Size = textSize(rec.field(c).length());
            }
            break;
        }
        columns.append(col);
    }
    // Renaming comes last because the kinds above are looked up by the names the query gave.
    MakeNamesUnique(columns);
    return columns;
}

void TCursorStream::MakeNamesUnique(QList<TkbmStreamWriter::TColumnDef>& columns)
{
    QSet<QString> used;
    for (TkbmStreamWriter::TColumnDef& c : columns) {
        const QString base = c.Name;
        QString name = base.isEmpty() ? QStringLiteral("column") : base;
        // The first holder keeps its name and later ones are numbered until free: Name, name, Name
        // become Name, name_1, Name_2. The comparison is in lower case, while the original
        // spelling is kept.
        for (int n = 1; used.contains(name.toLower()); ++n)
            name = base + QLatin1Char('_') + QString::number(n);
        used.insert(name.toLower());
        c.Name = name;
    }
}

// The columns are read from m_query, not from the parameter, which has been moved from by then.
// This relies on m_query being declared before m_writer in the class.
TCursorStream::TCursorStream(QSqlQuery query, const TColumnKinds& kinds, bool withDefs)
    : m_query(std::move(query)),
      m_writer(std::make_unique<TkbmStreamWriter>(
          m_query.isSelect() ? ColumnsOf(m_query, kinds) : QList<TkbmStreamWriter::TColumnDef>(), withDefs))
{
    // A statement that returns no rows starts out exhausted, so Next writes just the end of a
    // stream without columns.
    m_exhausted = !m_query.isSelect();
    if (!m_exhausted)
        m_stmt = sqliteStatement(m_query);
}

// The column's type, not the variant's, decides the form written, so each value of a column has
// the form that the stream's definition promises.
void TCursorStream::Put(const QVariant& v, const TkbmStreamWriter::TColumnDef& column)
{
    TkbmStreamWriter& w = *m_writer;
    if (v.isNull()) {
        w.PutNull();
        return;
    }
    switch (column.Type) {
    case ftString:
        if (v.metaType().id() == QMetaType::QString) {
            const QString& s = *static_cast<const QString*>(v.constData());
            w.PutString(s.constData(), s.size());
        } else {
            const QString s = v.toString();
            w.PutString(s.constData(), s.size());
        }
        break;
    case ftInteger:
    case ftLargeint: w.PutInteger(v.toLongLong()); break;
    case ftBoolean: w.PutBoolean(v.metaType().id() == QMetaType::Bool ? v.toBool() : v.toLongLong() != 0); break;
    case ftFloat:
    case ftDate:
    case ftTime:
    case ftDateTime: w.PutFloat(v.toDouble()); break;
    case ftCurrency:
        // A Currency goes out as it is; a value read from the database exactly to its four places.
        w.PutCurrency(MoneyOf(v).Raw());
        break;
    case ftBlob: {
        const QByteArray b = v.toByteArray();
        w.PutBytes(b.constData(), b.size());
        break;
    }
    default: w.PutValue(v); break;
    }
}

// Adds one row to the writer and returns true, returns false at the end, and throws when the
// database fails. The first call chooses the way of reading, which then holds for the whole
// cursor.
bool TCursorStream::WriteRow()
{
    if (m_read == TRead::Undecided) {
        // The driver has stepped to the first row when it ran the statement (it caches that
        // row): a statement on a row is read from here on directly. Any other state (no row,
        // or a driver that did not step) is left to the driver.
        m_read = m_stmt && sqlite3_stmt_busy(m_stmt) ? TRead::Statement : TRead::Driver;
        // The waiting row is written without a step; stepping first would lose it.
        if (m_read == TRead::Statement)
            return WriteSqliteRow();
    }
    if (m_read == TRead::Statement) {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_DONE) {
            // The reset ends the read on the connection. WriteRow must not be called again after
            // this, since another step would run the select from its start; m_exhausted in Next
            // prevents that.
            sqlite3_reset(m_stmt);
            return false;
        }
        if (rc != SQLITE_ROW) {
            // The text is copied before the reset, because later calls on the connection may
            // replace it.
            const QString message = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
            sqlite3_reset(m_stmt);
            throw EDatabaseError(message);
        }
        return WriteSqliteRow();
    }
    if (!m_query.next()) {
        // next() returns false both at the end and on a failure; only the error tells a complete
        // result from one cut short.
        if (m_query.lastError().isValid())
            throw EDatabaseError(m_query.lastError().databaseText().isEmpty() ? m_query.lastError().text()
                                                                              : m_query.lastError().databaseText());
        return false;
    }
    const QList<TkbmStreamWriter::TColumnDef>& columns = m_writer->Columns();
    for (int c = 0; c < columns.size(); ++c)
        Put(m_query.value(c), columns[c]);
    m_writer->EndRow();
    return true;
}

// SQLite keeps a type per value, not per column, so each value is checked against its column. In
// the switch, continue means the value was written directly, while break sends it to the fallback
// below.
bool TCursorStream::WriteSqliteRow()
{
    const QList<TkbmStreamWriter::TColumnDef>& columns = m_writer->Columns();
    TkbmStreamWriter& w = *m_writer;
    sqlite3_stmt* const s = m_stmt;
    for (int c = 0; c < columns.size(); ++c) {
        // The type is asked for first, because reading a value as text may convert it and make a
        // later answer meaningless.
        const int stored = sqlite3_column_type(s, c);
        if (stored == SQLITE_NULL) {
            w.PutNull();
            continue;
        }
        const bool number = stored == SQLITE_INTEGER || stored == SQLITE_FLOAT;
        switch (columns[c].Type) {
        case ftString:
            if (stored == SQLITE_TEXT) {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                // The byte count is taken after the text was fetched, so it is the length of the
                // UTF-8 form.
                w.PutUtf8(text, sqlite3_column_bytes(s, c));
                continue;
            }
            break;
        case ftInteger:
        case ftLargeint:
            if (stored == SQLITE_INTEGER) {
                w.PutInteger(sqlite3_column_int64(s, c));
                continue;
            }
            break;
        case ftBoolean:
            if (stored == SQLITE_INTEGER) {
                w.PutBoolean(sqlite3_column_int64(s, c) != 0);
                continue;
            }
            break;
        case ftFloat:
        case ftDate:
        case ftTime:
        case ftDateTime:
            if (number) {
                w.PutFloat(sqlite3_column_double(s, c));
                continue;
            }
            break;
        case ftCurrency:
            // A whole number does not pass through a double, which is exact only up to 2^53.
            if (stored == SQLITE_INTEGER) {
                w.PutCurrency(Currency(qint64(sqlite3_column_int64(s, c))).Raw());
                continue;
            }
            if (number) {
                w.PutCurrency(Currency(sqlite3_column_double(s, c)).Raw());
                continue;
            }
            break;
        default: break;
        }
        // Anything else takes the value the driver would have made of it.
        QVariant v;
        // An integer 42 in a text column, for example, becomes a qlonglong here and Put writes it
        // as the string 42. Null was handled above, so the default case is text; its length comes
        // in bytes and is halved to UTF-16 units.
        switch (stored) {
        case SQLITE_INTEGER: v = qlonglong(sqlite3_column_int64(s, c)); break;
        case SQLITE_FLOAT: v = sqlite3_column_double(s, c); break;
        case SQLITE_BLOB:
            v = QByteArray(static_cast<const char*>(sqlite3_column_blob(s, c)), sqlite3_column_bytes(s, c));
            break;
        default:
            v = QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(s, c)),
                        sqlite3_column_bytes16(s, c) / qsizetype(sizeof(QChar)));
            break;
        }
        Put(v, columns[c]);
    }
    w.EndRow();
    return true;
}

QByteArray TCursorStream::Next(qsizetype maxBytes, bool& last)
{
    // With a size of 0 the loop below would not run, and the caller would get empty pieces without
    // ever seeing the last one.
    maxBytes = qMax<qsizetype>(maxBytes, 64);
    while (!m_finished && m_out.size() < maxBytes) {
        // Rows are read just until a piece is full, so a large result is never held whole; one big
        // row may still overshoot the size.
        while (!m_exhausted && m_writer->PendingSize() < maxBytes)
            m_exhausted = !WriteRow();
        m_finished = m_exhausted;
        // Finish is reached once, as m_finished ends the outer loop for good.
        m_out += m_exhausted ? m_writer->Finish() : m_writer->Take();
    }
    // The end is reported only when the rest fits this piece: with 250 bytes left and a size of
    // 100, the calls return 100, 100 and 50, and the third sets last.
    last = m_finished && m_out.size() <= maxBytes;
    if (m_out.size() <= maxBytes)
        return std::exchange(m_out, QByteArray());
    QByteArray piece = m_out.left(maxBytes);
    m_out.remove(0, maxBytes);
    return piece;
}
