/*
 * Sends a statement and its values to the server through libpq, on the connection the Qt driver
 * already holds, and serves the reply as an ordinary QSqlQuery. Run fetches that connection, gives
 * a new TPgResult to a query and lets it convert the values to text, renumber the placeholders and
 * execute. The whole reply then sits in one PGresult owned by the result object, and the fetching,
 * data and record methods read from it without going back to the server. A failure at any step is
 * stored as the result's last error, where the caller finds it through the query.
 */
#include "AppServer/PgStatement.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>

#include <cmath>
#include <vector>

#include <libpq-fe.h>

namespace {

// Type OIDs of pg_type, fixed since the catalogue's first release.
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    BpcharOid = 1042,
    VarcharOid = 1043,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestamptzOid = 1184,
    TimetzOid = 1266,
    NumericOid = 1700,
};
constexpr int VarlenaHeader = 4; // the type modifier of a sized type counts it

// The driver hands out its connection as a QVariant holding a pointer, recognised by its type
// name. Without a driver, or with a driver of another database, the answer is null, which Ready
// reports as false and TPgResult::Run as a connection error.
PGconn* connectionOf(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // constData points at the stored pointer, not at the connection, hence the extra dereference
    // below.
    if (h.isValid() && (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0))
        return *static_cast<PGconn* const*>(h.constData());
    return nullptr;
}

// This mapping steers both the conversion in data and the field types in record, so a new type
// needs its case here and, unless an existing branch reads it, one in data. Types without a case
// are served as text.
QMetaType typeOf(Oid AOid)
{
    switch (AOid) {
    case BoolOid: return QMetaType::fromType<bool>();
    case ByteaOid: return QMetaType::fromType<QByteArray>();
    case Int8Oid:
    case OidOid: return QMetaType::fromType<qlonglong>();
    case Int2Oid:
    case Int4Oid: return QMetaType::fromType<int>();
    case Float4Oid:
    case Float8Oid:
    case NumericOid: return QMetaType::fromType<double>();
    case DateOid: return QMetaType::fromType<QDate>();
    case TimeOid:
    case TimetzOid: return QMetaType::fromType<QTime>();
    case TimestampOid:
    case TimestamptzOid: return QMetaType::fromType<QDateTime>();
    default: return QMetaType::fromType<QString>();
    }
}

enum class TParameter { Null, Text, Unsupported };

// A value as the statement's text parameter, of the kinds TServerDatabase::ToPostgreSQL makes
// (money is its decimal text by then). NULL as the driver took it: no value, a null pointer, or
// a null text or byte array.
TParameter parameterText(const QVariant& AValue, QByteArray& AText)
{
    // In Qt 6 a QVariant holding a null QString or QByteArray is not null itself, so those two
    // cases test their content again below.
    if (!AValue.isValid() || AValue.isNull())
        return TParameter::Null;
    switch (AValue.metaType().id()) {
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(AValue.constData());
        if (s.isNull())
            return TParameter::Null;
        AText = s.toUtf8();
        return TParameter::Text;
    }
    case QMetaType::QByteArray: {
        const QByteArray& b = *static_cast<const QByteArray*>(AValue.constData());
        if (b.isNull())
            return TParameter::Null;
        // Two bytes 01 FF become the text \x01ff, which the server reads as bytea.
        AText = "\\x" + b.toHex();
        return TParameter::Text;
    }
    case QMetaType::Int:
    case QMetaType::LongLong: AText = QByteArray::number(AValue.toLongLong()); return TParameter::Text;
    case QMetaType::Double: {
        // Day serials and measures: the shortest text that reads back as the same double.
        const double d = AValue.toDouble();
        if (std::isnan(d))
            AText = "NaN";
        else if (std::isinf(d))
            AText = d > 0 ? "Infinity" : "-Infinity";
        else
            AText = QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
        return TParameter::Text;
    }
    // Kinds without a case, such as bool or QDate, stop the statement before anything is sent.
    default: return TParameter::Unsupported;
    }
}

// The rows of one statement's reply, served to a QSqlQuery.
class TPgResult final : public QSqlResult
{
public:
    explicit TPgResult(const QSqlDriver* ADriver) : QSqlResult(ADriver) {}
    // PQclear accepts null, so a result that failed before executing needs no special case.
    ~TPgResult() override { PQclear(m_result); }

    void Run(PGconn* AConn, const QString& ASql, const QVariantList& AValues, bool AForwardOnly)
    {
        // The query keeps the text as the caller wrote it; the numbered form goes to the server
        // alone.
        setQuery(ASql);
        setForwardOnly(AForwardOnly);
        if (!AConn) {
            setLastError(QSqlError(QStringLiteral("Unable to run the statement"),
                                   QStringLiteral("The connection is not a PostgreSQL one"),
                                   QSqlError::ConnectionError));
            return;
        }
        // Owns the converted bytes that the pointers in values refer to. It has its full size from
        // the start, so no element moves, and it must live until PQexecParams returns.
        std::vector<QByteArray> texts(size_t(AValues.size()));
        // An entry left null is how PQexecParams takes an SQL NULL, so the Null kind needs no
        // further step.
        std::vector<const char*> values(size_t(AValues.size()), nullptr);
        for (qsizetype i = 0; i < AValues.size(); ++i) {
            const TParameter kind = parameterText(AValues[i], texts[size_t(i)]);
            if (kind == TParameter::Unsupported) {
                setLastError(QSqlError(QStringLiteral("Unable to run the statement"),
                                       QStringLiteral("A value of type %1 cannot be sent")
                                           .arg(QString::fromLatin1(AValues[i].metaType().name())),
                                       QSqlError::StatementError));
                return;
            }
            if (kind == TParameter::Text)
                values[size_t(i)] = texts[size_t(i)].constData();
        }
        const QByteArray sql = PgStatement::Numbered(ASql).toUtf8();
        // No parameter types are given, so the server infers them from the statement. The final 0
        // asks for the reply in text format, on which the parsing in data depends.
        m_result =
            PQexecParams(AConn, sql.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
        // PQexecParams can return null, for instance when memory runs out or the statement could
        // not be sent; the message then comes from the connection and there is no SQLSTATE.
        const ExecStatusType status = m_result ? PQresultStatus(m_result) : PGRES_FATAL_ERROR;
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            // A command without rows, such as an UPDATE, stays active but is no select, so fetch
            // refuses it and size gives -1.
            setSelect(status == PGRES_TUPLES_OK);
            setActive(true);
            return;
        }
        const QString message = QString::fromUtf8(m_result ? PQresultErrorMessage(m_result) : PQerrorMessage(AConn));
        const char* state = m_result ? PQresultErrorField(m_result, PG_DIAG_SQLSTATE) : nullptr;
        setLastError(QSqlError(QStringLiteral("Unable to run the statement"), message.trimmed(),
                               QSqlError::StatementError, QString::fromLatin1(state ? state : "")));
    }

protected:
    QVariant data(int AColumn) override
    {
        const int row = at();
        const Oid oid = PQftype(m_result, AColumn);
        const QMetaType type = typeOf(oid);
        // A NULL keeps its column's type: a missing integer is a null int variant rather than an
        // invalid one.
        if (PQgetisnull(m_result, row, AColumn))
            return QVariant(type, nullptr);
        const char* text = PQgetvalue(m_result, row, AColumn);
        // This wraps the reply's own memory without copying it, so raw must not leave this method;
        // each branch returns a converted value.
        const QByteArray raw = QByteArray::fromRawData(text, PQgetlength(m_result, row, AColumn));
        switch (type.id()) {
        case QMetaType::Bool: return raw.startsWith('t');
        case QMetaType::QByteArray: {
            size_t length = 0;
            // libpq allocates the decoded bytes, so they are copied into the QByteArray and then
            // released with PQfreemem.
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
            QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(length));
            PQfreemem(bytes);
            return out;
        }
        case QMetaType::LongLong: return raw.toLongLong();
        case QMetaType::Int: return raw.toInt();
        case QMetaType::Double: {
            // NUMERIC (money among it) as its decimal text, never through a double.
            if (oid == NumericOid)
                return QString::fromLatin1(raw);
            bool ok = false;
            const double d = raw.toDouble(&ok);
            if (ok)
                return d;
            if (raw.compare("NaN", Qt::CaseInsensitive) == 0)
                return std::nan("");
            if (raw.compare("Infinity", Qt::CaseInsensitive) == 0)
                return HUGE_VAL;
            if (raw.compare("-Infinity", Qt::CaseInsensitive) == 0)
                return -HUGE_VAL;
            return QVariant();
        }
        case QMetaType::QDate: return QDate::fromString(QString::fromLatin1(raw), Qt::ISODate);
        // Twelve characters are HH:mm:ss.zzz, so "13:45:10.123456" is read as 13:45:10.123; QTime
        // holds no microseconds.
        case QMetaType::QTime: return QTime::fromString(QString::fromLatin1(raw).left(12), Qt::ISODateWithMs);
        case QMetaType::QDateTime: {
            // Turns "2024-05-01 10:00:00+02" into "2024-05-01T10:00:00+02:00". Without an offset
            // the third character from the end is no sign, so nothing is added.
            QString iso = QString::fromLatin1(raw);
            iso.replace(u' ', u'T');
            // "+02" as PostgreSQL writes an offset of whole hours
            if (iso.size() > 3 && (iso[iso.size() - 3] == u'+' || iso[iso.size() - 3] == u'-'))
                iso += QStringLiteral(":00");
            return QDateTime::fromString(iso, Qt::ISODateWithMs);
        }
        default: return QString::fromUtf8(raw);
        }
    }
    bool isNull(int AColumn) override { return PQgetisnull(m_result, at(), AColumn) != 0; }
    bool reset(const QString&) override { return false; } // each result runs once, through Run
    // Keeps at() within the reply's rows, which data and isNull rely on, as they do not check the
    // row themselves.
    bool fetch(int ARow) override
    {
        if (!isSelect() || ARow < 0 || ARow >= PQntuples(m_result))
            return false;
        setAt(ARow);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    // With no rows this asks for row -1, which fetch refuses.
    bool fetchLast() override { return fetch(PQntuples(m_result) - 1); }
    int size() override { return isSelect() ? PQntuples(m_result) : -1; }
    int numRowsAffected() override
    {
        // libpq gives the count as text, empty for commands that have none; that becomes -1.
        const char* n = m_result ? PQcmdTuples(m_result) : nullptr;
        return n && *n ? QByteArray(n).toInt() : -1;
    }
    QSqlRecord record() const override
    {
        QSqlRecord rec;
        if (!isActive() || !isSelect())
            return rec;
        for (int c = 0; c < PQnfields(m_result); ++c) {
            const Oid oid = PQftype(m_result, c);
            QSqlField f(QString::fromUtf8(PQfname(m_result, c)), typeOf(oid));
            // NUMERIC(10,2) arrives as 655366: less the header 655362, whose upper half is 10 and
            // lower half 2. VARCHAR(30) arrives as 34. An unsized column has -1 and takes the last
            // branch.
            const int modifier = PQfmod(m_result, c);
            if (oid == NumericOid && modifier >= VarlenaHeader) {
                f.setLength((modifier - VarlenaHeader) >> 16);
                f.setPrecision((modifier - VarlenaHeader) & 0xffff);
            } else if ((oid == VarcharOid || oid == BpcharOid) && modifier >= VarlenaHeader) {
                f.setLength(modifier - VarlenaHeader);
            } else {
                f.setLength(PQfsize(m_result, c));
            }
            rec.append(f);
        }
        return rec;
    }

private:
    PGresult* m_result = nullptr;
};

} // namespace

bool PgStatement::Ready(const QSqlDatabase& db)
{
    PGconn* conn = connectionOf(db);
    // An open or failed transaction still counts as ready; a command in progress does not.
    return conn && PQtransactionStatus(conn) != PQTRANS_ACTIVE;
}

QSqlQuery PgStatement::Run(const QSqlDatabase& db, const QString& sql, const QVariantList& values, bool forwardOnly)
{
    auto* result = new TPgResult(db.driver());
    QSqlQuery query(result); // owns the result
    // Runs after the query has taken the result, so an error set here is already visible through
    // query.lastError().
    result->Run(connectionOf(db), sql, values, forwardOnly);
    return query;
}

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

// For example "a = ? AND b = ':x' AND c = :y::date" becomes "a = $1 AND b = ':x' AND c =
// $2::date". A name used twice gets two numbers, so its value must be passed twice, in the order
// of the text.
QString PgStatement::Numbered(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int next = 1;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        qsizetype end = -1; // the last character of a quoted text or comment starting here
        // A doubled quote closes one text and opens the next: 'it''s' is copied as two pieces,
        // with the same output.
        if (c == u'\'' || c == u'"')
            end = sql.indexOf(c, i + 1);
        else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-')
            end = sql.indexOf(u'\n', i);
        else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            end = sql.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? -1 : end + 1;
        } else if (c == u'?') {
            out += u'$' + QString::number(next++);
            continue;
        } else if (c == u':' && (i == 0 || sql[i - 1] != u':') && i + 1 < n && isNameChar(sql[i + 1])) {
            // ":name", as the driver takes it, each one the next value; "::" is a cast
            while (i + 1 < n && isNameChar(sql[i + 1]))
                ++i;
            out += u'$' + QString::number(next++);
            continue;
        } else {
            out += c;
            continue;
        }
        // A quote or comment that never ends takes the rest of the text unchanged.
        const qsizetype last = end < 0 ? n - 1 : end;
        out += QStringView(sql).mid(i, last - i + 1);
        i = last;
    }
    return out;
}
