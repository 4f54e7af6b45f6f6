#include "AppServer/ServerDatabase.h"

#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <limits>

TDatabaseUrl TDatabaseUrl::Parse(const QString& url)
{
    TDatabaseUrl u;
    if (url.startsWith(QLatin1String("sqlite:"))) {
        u.Backend = TSqlBackend::SQLite;
        u.Path = url.mid(7);
        if (u.Path.isEmpty())
            throw EDatabaseError(QStringLiteral("The database URL sqlite: needs a file path"));
        return u;
    }
    const QUrl q(url, QUrl::StrictMode);
    if (q.isValid() && (q.scheme() == QLatin1String("postgresql") || q.scheme() == QLatin1String("postgres"))) {
        u.Backend = TSqlBackend::PostgreSQL;
        u.Host = q.host().isEmpty() ? QStringLiteral("localhost") : q.host();
        u.Port = q.port(5432);
        u.User = q.userName();
        u.Password = q.password();
        u.Name = q.path().mid(1);
        if (u.Name.isEmpty())
            throw EDatabaseError(QStringLiteral("The database URL names no database"));
        return u;
    }
    throw EDatabaseError(QStringLiteral("Unknown database URL (sqlite:PATH or postgresql://user@host:port/name expected)"));
}

QString TDatabaseUrl::Display() const
{
    if (Backend == TSqlBackend::SQLite)
        return QStringLiteral("sqlite:") + Path;
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(User, Host).arg(Port).arg(Name);
}

QVariant TParamValues::ValueFor(const QString& name, const QStringList& distinctNames) const
{
    QVariant v;
    if (!Names.isEmpty()) {
        bool found = false;
        for (int i = 0; i < Names.size(); ++i) {
            if (Names[i].compare(name, Qt::CaseInsensitive) == 0) {
                v = i < Values.size() ? Values[i] : QVariant();
                found = true;
                break;
            }
        }
        if (!found)
            throw EDatabaseError(QStringLiteral("No value for parameter '%1'").arg(name));
    } else {
        const int i = int(distinctNames.indexOf(name));
        if (i < 0 || i >= Values.size())
            throw EDatabaseError(QStringLiteral("No value for parameter '%1'").arg(name));
        v = Values[i];
    }
    if (name.endsWith(QLatin1String("_pkey"), Qt::CaseInsensitive) && !v.isNull()
        && v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return QVariant::fromValue(nullptr);
    return v;
}

TServerDatabase::TServerDatabase(const TDatabaseUrl& url) : m_url(url) {}

QSqlDatabase TServerDatabase::Open(const QString& connectionName) const
{
    QSqlDatabase db;
    if (m_url.Backend == TSqlBackend::SQLite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(m_url.Path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(m_url.Host);
        db.setPort(m_url.Port);
        db.setUserName(m_url.User);
        db.setPassword(m_url.Password);
        db.setDatabaseName(m_url.Name);
    }
    if (!db.open()) {
        const QString error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw EDatabaseError(QStringLiteral("Cannot open the database %1: %2").arg(m_url.Display(), error));
    }
    QSqlQuery q(db);
    if (m_url.Backend == TSqlBackend::SQLite) {
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA case_sensitive_like=ON"));
    } else {
        q.exec(QStringLiteral("SET client_min_messages TO WARNING"));
    }
    return db;
}

void TServerDatabase::Close(const QString& connectionName)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

void TServerDatabase::LoadSchema(const QString& schemaDir, QSqlDatabase* createIn)
{
    const QDir dir(schemaDir);
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        throw EDatabaseError(QStringLiteral("No schema files in %1").arg(schemaDir));
    static const QRegularExpression column(QStringLiteral(
        "^(\\s*(?:\"[^\"]+\"|[A-Za-z_][A-Za-z0-9_]*)\\s+)([A-Za-z]+(?:\\s+PRECISION)?(?:\\s*\\(\\s*\\d+(?:\\s*,\\s*\\d+)?\\s*\\))?)(.*)$"));
    static const QRegularExpression createTable(QStringLiteral("^\\s*CREATE\\s+TABLE"),
                                                QRegularExpression::CaseInsensitiveOption);
    const TSqlDialect dialect(m_url.Backend);
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            throw EDatabaseError(QStringLiteral("Cannot read schema file %1").arg(f.fileName()));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        QString statement;
        bool inTable = false;
        auto flush = [&] {
            const QString sql = statement.trimmed();
            statement.clear();
            inTable = false;
            if (sql.isEmpty() || !createIn)
                return;
            QSqlQuery q(*createIn);
            if (!q.exec(sql))
                throw EDatabaseError(QStringLiteral("Schema %1: %2").arg(name, q.lastError().text()));
        };
        for (QString line : lines) {
            if (line.trimmed().startsWith(QLatin1String("--")))
                continue;
            if (statement.trimmed().isEmpty() && createTable.match(line).hasMatch())
                inTable = true;
            else if (inTable) {
                const QRegularExpressionMatch m = column.match(line);
                static const QStringList notColumns = {QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"),
                                                       QStringLiteral("CONSTRAINT"), QStringLiteral("FOREIGN"),
                                                       QStringLiteral("CHECK")};
                if (m.hasMatch() && !notColumns.contains(m.captured(1).trimmed().toUpper())) {
                    QString colName = m.captured(1).trimmed();
                    if (colName.startsWith(u'"'))
                        colName = colName.mid(1, colName.size() - 2);
                    const QString type = m.captured(2).toUpper();
                    if (type == QLatin1String("DATE"))
                        m_kinds.Add(colName, TColumnKind::Date);
                    else if (type == QLatin1String("TIME"))
                        m_kinds.Add(colName, TColumnKind::Time);
                    else if (type == QLatin1String("DATETIME") || type == QLatin1String("TIMESTAMP"))
                        m_kinds.Add(colName, TColumnKind::DateTime);
                    else if (type == QLatin1String("BOOLEAN"))
                        m_kinds.Add(colName, TColumnKind::Boolean);
                    else if (type == QLatin1String("CURRENCY"))
                        m_kinds.Add(colName, TColumnKind::Currency);
                    line = m.captured(1) + dialect.ColumnType(m.captured(2)) + m.captured(3);
                }
            }
            statement += line + u'\n';
            if (line.trimmed().endsWith(u';'))
                flush();
        }
        flush();
    }
}

TSqlDialect TServerDatabase::Dialect(const QSqlDatabase& db) const
{
    return TSqlDialect(m_url.Backend, &m_kinds, [db](const QString& table) {
        // PostgreSQL folds an unquoted name to lower case.
        const QSqlIndex pk = db.primaryIndex(db.driverName() == QLatin1String("QPSQL") ? table.toLower() : table);
        QStringList names;
        for (int i = 0; i < pk.count(); ++i)
            names.append(pk.fieldName(i));
        return names;
    });
}

QVariant TServerDatabase::ToDatabase(const QVariant& v)
{
    if (!v.isValid() || v.isNull() || v.metaType().id() == QMetaType::Nullptr)
        return QVariant();
    const int id = v.metaType().id();
    if (id == qMetaTypeId<TDateTime>())
        return v.value<TDateTime>().Value();
    if (id == qMetaTypeId<Currency>())
        return v.value<Currency>().ToDouble();
    switch (id) {
    case QMetaType::Bool: return v.toBool() ? -1 : 0;
    case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Short: case QMetaType::UShort:
        return v.toInt();
    case QMetaType::UInt: return qlonglong(v.toUInt());
    case QMetaType::Float: return double(v.toFloat());
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double:
    case QMetaType::QString: case QMetaType::QByteArray:
        return v;
    default:
        throw EDatabaseError(QStringLiteral("A value of type %1 cannot be stored")
                                 .arg(QString::fromLatin1(v.metaType().name())));
    }
}

QVariantList TServerDatabase::BindValues(const TTranslatedSql& t, const TParamValues& params) const
{
    if (t.IsProcedure)
        throw EDatabaseError(QStringLiteral("Procedure %1 cannot run here").arg(t.ProcedureName));
    QStringList distinct;
    for (const QString& n : t.ParamNames) {
        bool seen = false;
        for (const QString& d : distinct)
            seen = seen || d.compare(n, Qt::CaseInsensitive) == 0;
        if (!seen)
            distinct.append(n);
    }
    QVariantList values;
    for (const QString& n : t.ParamNames) {
        int idx = 0;
        while (distinct[idx].compare(n, Qt::CaseInsensitive) != 0)
            ++idx;
        values.append(params.ValueFor(distinct[idx], distinct));
    }
    return values;
}

TResultSet TServerDatabase::Run(QSqlDatabase& db, const QString& clientSql, const TParamValues& params) const
{
    const TTranslatedSql t = Dialect(db).Translate(clientSql, Now());
    return Exec(db, t.Sql, BindValues(t, params));
}

QSqlQuery TServerDatabase::OpenCursor(QSqlDatabase& db, const QString& clientSql, const TParamValues& params) const
{
    const TTranslatedSql t = Dialect(db).Translate(clientSql, Now());
    return Execute(db, t.Sql, BindValues(t, params));
}

TResultSet TServerDatabase::RunNative(QSqlDatabase& db, const QString& sql, const QVariantList& values) const
{
    return Exec(db, sql, values);
}

namespace {

TFieldType typeFromDriver(const QSqlField& f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UInt: case QMetaType::UShort:
        return ftInteger;
    case QMetaType::LongLong: case QMetaType::ULongLong: return ftLargeint;
    case QMetaType::Double: case QMetaType::Float: return ftFloat;
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::QByteArray: return ftBlob;
    default: return ftString;
    }
}

} // namespace

QSqlQuery TServerDatabase::Execute(QSqlDatabase& db, const QString& sql, const QVariantList& values) const
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!q.prepare(sql))
        throw EDatabaseError(q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText());
    for (const QVariant& v : values)
        q.addBindValue(ToDatabase(v));
    if (!q.exec())
        throw EDatabaseError(q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText());
    return q;
}

TResultSet TServerDatabase::Exec(QSqlDatabase& db, const QString& sql, const QVariantList& values) const
{
    QSqlQuery q = Execute(db, sql, values);
    TResultSet rs;
    if (!q.isSelect()) {
        rs.RowsAffected = q.numRowsAffected();
        return rs;
    }
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int c = 0; c < n; ++c)
            row.append(q.value(c));
        rs.Rows.append(std::move(row));
    }
    const QVariant null = QVariant::fromValue(nullptr);
    for (int c = 0; c < n; ++c) {
        TResultColumn col;
        col.Name = rec.fieldName(c);
        const TColumnKind kind = m_kinds.Kind(col.Name);
        bool anyString = false, anyBytes = false, anyDouble = false, anyBool = false, anyValue = false,
             allInt32 = true;
        int maxLen = 0;
        for (const QVariantList& row : rs.Rows) {
            const QVariant& v = row[c];
            if (v.isNull())
                continue;
            anyValue = true;
            switch (v.metaType().id()) {
            case QMetaType::QString: anyString = true; maxLen = qMax(maxLen, int(v.toString().size())); break;
            case QMetaType::QByteArray: anyBytes = true; break;
            case QMetaType::Double: case QMetaType::Float: anyDouble = true; break;
            case QMetaType::Bool: anyBool = true; break;
            default: {
                const qlonglong x = v.toLongLong();
                if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
                    allInt32 = false;
            }
            }
        }
        if (kind == TColumnKind::Date || kind == TColumnKind::Time || kind == TColumnKind::DateTime)
            col.Type = kind == TColumnKind::Date ? ftDate : kind == TColumnKind::Time ? ftTime : ftDateTime;
        else if (kind == TColumnKind::Boolean)
            col.Type = ftBoolean;
        else if (kind == TColumnKind::Currency)
            col.Type = ftCurrency;
        else if (!anyValue)
            col.Type = typeFromDriver(rec.field(c));
        else if (anyString)
            col.Type = ftString;
        else if (anyBytes)
            col.Type = ftBlob;
        else if (anyDouble)
            col.Type = ftFloat;
        else if (anyBool)
            col.Type = ftBoolean;
        else
            col.Type = allInt32 ? ftInteger : ftLargeint;
        if (col.Type == ftString)
            col.Size = qMax(255, maxLen);
        for (QVariantList& row : rs.Rows) {
            QVariant& v = row[c];
            if (v.isNull()) {
                v = null;
                continue;
            }
            switch (col.Type) {
            case ftDate: case ftTime: case ftDateTime: v = QVariant::fromValue(TDateTime(v.toDouble())); break;
            case ftBoolean: v = v.metaType().id() == QMetaType::Bool ? v.toBool() : v.toLongLong() != 0; break;
            case ftCurrency: v = QVariant::fromValue(Currency(v.toDouble())); break;
            case ftString: v = v.toString(); break;
            case ftBlob: v = v.toByteArray(); break;
            case ftFloat: v = v.toDouble(); break;
            case ftInteger: v = v.toInt(); break;
            case ftLargeint: v = v.toLongLong(); break;
            default: break;
            }
        }
        rs.Columns.append(col);
    }
    return rs;
}

void TServerDatabase::Begin(QSqlDatabase& db) const
{
    QSqlQuery q(db);
    if (!q.exec(m_url.Backend == TSqlBackend::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")))
        throw EDatabaseError(QStringLiteral("Cannot begin a transaction: %1").arg(q.lastError().text()));
}

void TServerDatabase::Commit(QSqlDatabase& db) const
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("COMMIT")))
        throw EDatabaseError(QStringLiteral("Cannot commit: %1").arg(q.lastError().text()));
}

void TServerDatabase::Rollback(QSqlDatabase& db) const
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("ROLLBACK"));
}
