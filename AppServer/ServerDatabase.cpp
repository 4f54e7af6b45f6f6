/*
 * Runs SQL for clients and for the server itself on SQLite or PostgreSQL, and builds or upgrades
 * the schema from a folder of .sql files. Client text is translated, given its parameter values
 * and checked, then run inside a fence: an authorizer callback steered by thread-local flags on
 * SQLite, a restricted role on PostgreSQL. Reading the schema files also records what kind each
 * column is, and result columns are later typed from that record together with the values that
 * came back. So the schema has to be loaded before results can carry dates, booleans or money.
 * Failures are thrown as EDatabaseError and counted per thread.
 */
#include "AppServer/ServerDatabase.h"
#include "AppServer/EmailTemplateComposer.h"
#include "AppServer/ChartStamps.h"
#include "AppServer/GroupArchiveGuard.h"
#include "AppServer/MethodOfPaymentGuard.h"
#include "AppServer/PgStatement.h"
#include "AppServer/SchemaUpgrade.h"
#include "AppServer/ServerValues.h"

#include "AppServer/RecordFunctions.h"
#include "AppServer/ServerSecrets.h"
#include "AppServer/StatementControl.h"
#include "AppServer/WriteCatalogue.h"

#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <limits>
#include <utility>

#include <sqlite3.h>

namespace {

// The kind a column declared with TYPE (upper case) travels as.
void AddKindOfType(TColumnKinds& AKinds, const QString& AColumn, const QString& AType)
{
    // Names are compared whole except for text: VARCHAR(40) contains CHAR and so counts as text. A
    // type that matches nothing, such as INTEGER, records no kind here, and Exec then types the
    // column by its values.
    if (AType == QLatin1String("DATE"))
        AKinds.Add(AColumn, TColumnKind::Date);
    else if (AType == QLatin1String("TIME"))
        AKinds.Add(AColumn, TColumnKind::Time);
    else if (AType == QLatin1String("DATETIME") || AType == QLatin1String("TIMESTAMP"))
        AKinds.Add(AColumn, TColumnKind::DateTime);
    else if (AType == QLatin1String("BOOLEAN"))
        AKinds.Add(AColumn, TColumnKind::Boolean);
    else if (AType == QLatin1String("CURRENCY"))
        AKinds.Add(AColumn, TColumnKind::Currency);
    else if (AType.contains(QLatin1String("CHAR")) || AType == QLatin1String("TEXT"))
        AKinds.AddText(AColumn);
}

// The flags are per thread because SQLite calls the authorizer on the thread that prepares the
// statement, so one thread's raised fence does not touch the server statements of another.
thread_local bool t_fenced = false;
thread_local bool t_readOnlyFence = false; // a user's own query: no table is written
// Null means no limit by table. Otherwise it points into a TClientWrites object living on this
// thread, and an empty list then allows no write at all.
thread_local const QStringList* t_clientWrites = nullptr; // lower-case names
// Counts statements executed and commits. A successful BEGIN is not counted, though a failed one
// adds to t_statementsFailed.
thread_local quint64 t_statementsRun = 0;
thread_local quint64 t_statementsFailed = 0;

// Clients may not even read these tables. The SQLite authorizer and the grants in
// PrepareClientRole both use this list, so one entry closes a table on both backends. On
// PostgreSQL each name must exist by the time the role is prepared, because revoking rights on a
// missing table fails the set-up.
const QStringList& serverTables()
{
    static const QStringList tables = {QStringLiteral("portal_users"),    QStringLiteral("portal_user_profiles"),
                                       QStringLiteral("site_discovery"),  QStringLiteral("key_sequence"),
                                       QStringLiteral("unique_sequence"), QStringLiteral("storage_container"),
                                       QStringLiteral("storage_object"),  QStringLiteral("secret_setting"),
                                       QStringLiteral("user_tokens"),     QStringLiteral("schema_fingerprint"),
                                       QStringLiteral("chart_clock"),     QStringLiteral("alloc_chart_subscription"),
                                       QStringLiteral("chart_deleted_vehicle")};
    return tables;
}

// Tables a client statement reads but never changes: the query catalogue, the list of secret
// settings, the rights model and the permission policy (changed through the resolver, which
// checks the user's right).
const char* const ReadOnlyTables[] = {"queries",
                                      "configuration_secret",
                                      "SECCONITEMS",
                                      "SECROLE",
                                      "SECROLEDEFS",
                                      "SECURITY_GROUPACCESS",
                                      "SECURITY_GROUPMEMBERS",
                                      "SECURITY_GROUPS",
                                      "SECURITY_PERMISSIONS",
                                      "SECURITY_SECUSER",
                                      "SECURITY_USERACCESS"};

// Compares without regard to case, since the list mixes upper and lower case and SQLite reports a
// name as the table was created.
bool isReadOnly(const char* table)
{
    if (!table)
        return false;
    for (const char* t : ReadOnlyTables)
        if (qstricmp(table, t) == 0)
            return true;
    return false;
}

// The fence of client statements on SQLite. Server statements run with the fence down.
int clientAuthorizer(void*, int action, const char* a, const char* b, const char* dbName, const char* trigger)
{
    // With the fence down everything passes, which is how schema work and RunNative reach the
    // server's own tables.
    if (!t_fenced)
        return SQLITE_OK;
    // The change-stamp triggers' own statements move the chart clock for any writer.
    if (trigger && qstrncmp(trigger, ChartStamps::TriggerPrefix, qstrlen(ChartStamps::TriggerPrefix)) == 0)
        return SQLITE_OK;
    // A missing database name counts as the main one. Temporary and attached databases carry
    // another name and are refused by tableOk.
    const bool mainDb = !dbName || qstrcmp(dbName, "main") == 0;
    auto tableOk = [&](bool write) {
        // For the read and write actions the first argument is the table name. The sqlite_ prefix
        // covers SQLite's own catalogue, such as sqlite_master.
        if (!mainDb || !a || qstrnicmp(a, "sqlite_", 7) == 0 || TServerDatabase::IsServerTable(QString::fromUtf8(a)))
            return false;
        if (write && t_readOnlyFence)
            return false;
        // The list holds lower-case names, so the reported name is lowered before the lookup.
        if (write && t_clientWrites && !t_clientWrites->contains(QString::fromUtf8(a).toLower()))
            return false;
        return !(write && isReadOnly(a));
    };
    switch (action) {
    // This action names no table. Every column a SELECT reads is asked about separately as
    // SQLITE_READ, so allowing it here opens no table.
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    case SQLITE_READ: return tableOk(false) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE: return tableOk(true) ? SQLITE_OK : SQLITE_DENY;
    // For a function call SQLite passes the function's name as the second argument, not the first.
    case SQLITE_FUNCTION: {
        static const char* const refused[] = {"load_extension", "readfile", "writefile", "edit", "fts3_tokenizer"};
        for (const char* f : refused)
            if (b && qstricmp(b, f) == 0)
                return SQLITE_DENY;
        return SQLITE_OK;
    }
    // An action code not listed above is refused, so one that a later SQLite adds stays closed
    // until it gets a case here.
    default:
        // PRAGMA, ATTACH, DETACH, transactions, savepoints, schema changes, ANALYZE, …
        return SQLITE_DENY;
    }
}

// One statement, beginning with one of the data statements. A ';' outside quotes and
// comments with anything after it is a second statement.
void checkClientStatement(const QString& sql)
{
    // Skips leading blanks and opening parentheses, so "(SELECT 1)" yields SELECT. Text that
    // begins with a comment does not match and is refused.
    static const QRegularExpression first(QStringLiteral("^[\\s(]*([A-Za-z]+)"));
    static const QStringList allowed = {QStringLiteral("select"), QStringLiteral("insert"), QStringLiteral("update"),
                                        QStringLiteral("delete"), QStringLiteral("with")};
    const QRegularExpressionMatch m = first.match(sql);
    if (!m.hasMatch() || !allowed.contains(m.captured(1).toLower()))
        throw EDatabaseError(
            QStringLiteral("Only SELECT, INSERT, UPDATE, DELETE and procedure calls may be sent to the server"));
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        // Jumps to the closing quote, so the ';' in 'a;b' is not seen. A doubled quote needs no
        // special case: in 'it''s' the first string ends after it and the next quote opens a
        // second one at once. An unclosed quote ends the scan.
        if (c == u'\'' || c == u'"') {
            const qsizetype end = sql.indexOf(c, i + 1);
            i = end < 0 ? n : end;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            // The search starts after the two opening characters and the index lands on the
            // closing slash, from where the loop's own increment moves past the comment.
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == u';' && !sql.mid(i + 1).trimmed().isEmpty()) {
            // Only blanks may follow the ';'. "SELECT 1; " passes, while "SELECT 1; SELECT 2" is
            // refused, and so is a comment after the ';'.
            throw EDatabaseError(QStringLiteral("Only one statement may be sent at a time"));
        }
    }
}

QString errorText(const QSqlError& e)
{
    // Prefers the database's own message to Qt's combined text, and never returns an empty string,
    // so callers can append it to a message as it is.
    QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    text = text.trimmed();
    return text.isEmpty() ? QStringLiteral("The database reported an error without a message") : text;
}

// The database file and its companions are the server user's alone.
void makePrivate(const QString& path)
{
    // Covers the companions of both the write-ahead and the rollback journal modes. Those that do
    // not exist yet are skipped, so the call has to come after they are made.
    for (const QString& f :
         {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm"), path + QStringLiteral("-journal")})
        if (QFileInfo::exists(f))
            QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

// Limits the tables that fenced statements on this thread may write for as long as the object
// lives. Only the SQLite authorizer consults the list. Scopes may nest: the inner list replaces
// the outer one and is not merged with it.
TClientWrites::TClientWrites(const QList<TTableWrite>& AWrites) : m_previous(t_clientWrites)
{
    for (const TTableWrite& w : AWrites)
        m_tables.append(w.Table.toLower());
    // The thread keeps a pointer to a member of this object, so the object must stay where it is
    // and be destroyed on the same thread, in reverse order of creation.
    t_clientWrites = &m_tables;
}

TClientWrites::~TClientWrites()
{
    // Puts back the enclosing scope's list, or null if there was none.
    t_clientWrites = m_previous;
}

bool TServerDatabase::IsServerTable(const QString& table)
{
    return serverTables().contains(table, Qt::CaseInsensitive);
}

bool TServerDatabase::IsReadOnlyTable(const QString& table)
{
    // The UTF-8 copy is a temporary that lasts until the call returns, which is long enough
    // because isReadOnly keeps no pointer to it.
    return isReadOnly(table.toUtf8().constData());
}

// The count covers the calling thread and is not reset here, so the difference of two readings on
// one thread tells what ran between them.
quint64 TServerDatabase::StatementsRun()
{
    return t_statementsRun;
}

quint64 TServerDatabase::StatementsFailed()
{
    return t_statementsFailed;
}

// Makes a real round trip, because isOpen only tells the driver's own state and stays true after
// the server has dropped the connection.
bool TServerDatabase::IsAlive(QSqlDatabase& db) const
{
    if (!db.isValid() || !db.isOpen())
        return false;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT 1")) && q.next();
}

// Accepts two forms and throws on anything else, so a TDatabaseUrl returned from here names either
// a file path or a database.
TDatabaseUrl TDatabaseUrl::Parse(const QString& url)
{
    TDatabaseUrl u;
    // The path is whatever follows the seven characters of the prefix and is not decoded as a URL:
    // sqlite:data/main.db gives data/main.db, relative to the working directory.
    if (url.startsWith(QLatin1String("sqlite:"))) {
        u.Backend = TSqlBackend::SQLite;
        u.Path = url.mid(7);
        if (u.Path.isEmpty())
            throw EDatabaseError(QStringLiteral("The database URL sqlite: needs a file path"));
        return u;
    }
    // Strict mode rejects malformed text instead of quietly repairing it, so such text ends in the
    // error below.
    const QUrl q(url, QUrl::StrictMode);
    if (q.isValid() && (q.scheme() == QLatin1String("postgresql") || q.scheme() == QLatin1String("postgres"))) {
        u.Backend = TSqlBackend::PostgreSQL;
        u.Host = q.host().isEmpty() ? QStringLiteral("localhost") : q.host();
        // 5432 applies only when the URL gives no port.
        u.Port = q.port(5432);
        u.User = q.userName();
        u.Password = q.password();
        // The URL path starts with a slash, which is cut off: /sales gives sales. Without a path
        // the name is empty and the URL is refused.
        u.Name = q.path().mid(1);
        if (u.Name.isEmpty())
            throw EDatabaseError(QStringLiteral("The database URL names no database"));
        return u;
    }
    throw EDatabaseError(
        QStringLiteral("Unknown database URL (sqlite:PATH or postgresql://user@host:port/name expected)"));
}

QString TDatabaseUrl::Display() const
{
    // Leaves the password out, because Open puts this text into its error messages.
    if (Backend == TSqlBackend::SQLite)
        return QStringLiteral("sqlite:") + Path;
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(User, Host).arg(Port).arg(Name);
}

// Finds one parameter's value, by name if the client sent names and otherwise by the parameter's
// position among the distinct names. It throws when there is no match, so a missing parameter is
// not bound as null by accident.
QVariant TParamValues::ValueFor(const QString& name, const QStringList& distinctNames) const
{
    QVariant v;
    if (!Names.isEmpty()) {
        bool found = false;
        for (int i = 0; i < Names.size(); ++i) {
            if (Names[i].compare(name, Qt::CaseInsensitive) == 0) {
                // A name sent without a value beside it counts as null, unlike an unknown name,
                // which is an error. The first of several equal names wins.
                v = i < Values.size() ? Values[i] : QVariant();
                found = true;
                break;
            }
        }
        if (!found)
            throw EDatabaseError(QStringLiteral("No value for parameter '%1'").arg(name));
    } else {
        // This lookup is case-sensitive, so the name must be spelled as it is in distinctNames;
        // BindValues passes an element of that very list.
        const int i = int(distinctNames.indexOf(name));
        if (i < 0 || i >= Values.size())
            throw EDatabaseError(QStringLiteral("No value for parameter '%1'").arg(name));
        v = Values[i];
    }
    // A blank string for a parameter ending in _pkey becomes null, so "  " for customer_pkey is
    // bound as null. Numbers, zero included, and parameters with other names pass unchanged.
    if (name.endsWith(QLatin1String("_pkey"), Qt::CaseInsensitive) && !v.isNull()
        && v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return QVariant::fromValue(nullptr);
    return v;
}

TServerDatabase::TServerDatabase(const TDatabaseUrl& url) : m_url(url) {}

// Opens a named connection and readies it fully or not at all: if a needed step fails, the
// connection is removed again before the exception leaves. Close must be called with the same
// name.
QSqlDatabase TServerDatabase::Open(const QString& connectionName) const
{
    QSqlDatabase db;
    if (m_url.Backend == TSqlBackend::SQLite) {
        // A data folder the server makes is its user's alone.
        const QString folder = QFileInfo(m_url.Path).absolutePath();
        // Permissions are set only if mkpath made the folder just now; a folder that was already
        // there keeps its own.
        if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(m_url.Path);
        // A statement that meets another connection's lock waits up to 10000 ms, which is ten
        // seconds, before it fails as busy.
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
        // The error text is read before the handle is dropped, and the handle is dropped before
        // removeDatabase, which warns about a connection still in use while a copy exists.
        const QString error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw EDatabaseError(QStringLiteral("Cannot open the database %1: %2").arg(m_url.Display(), error));
    }
    QSqlQuery q(db);
    if (m_url.Backend == TSqlBackend::SQLite) {
        // With a write-ahead log, readers go on while another connection writes.
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // SQLite's LIKE ignores the case of ASCII letters by default and PostgreSQL's does not;
        // this makes a pattern match the same rows on both.
        q.exec(QStringLiteral("PRAGMA case_sensitive_like=ON"));
        // Without synchronous commits SQLite does not wait for the disk, so a crash of the machine
        // can lose or damage recent work.
        if (!m_syncCommits)
            q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        makePrivate(m_url.Path);
        const QVariant handle = db.driver()->handle();
        // The driver hands its handle over in a QVariant. The type name is checked before the
        // cast, so another driver's handle gives null instead of a wild pointer.
        sqlite3* h = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                         ? *static_cast<sqlite3* const*>(handle.constData())
                         : nullptr;
        // A connection without the authorizer would run client statements unfenced, so it is
        // closed and refused rather than returned.
        if (!h || sqlite3_set_authorizer(h, clientAuthorizer, nullptr) != SQLITE_OK
            || !RecordFunctions::RegisterSqliteFunctions(h)) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            throw EDatabaseError(QStringLiteral("Cannot fence client statements on %1").arg(m_url.Display()));
        }
    } else {
        // Drops notices, such as the one PostgreSQL sends when IF NOT EXISTS finds the table
        // already there.
        q.exec(QStringLiteral("SET client_min_messages TO WARNING"));
    }
    TStatementControl::Attach(db);
    return db;
}

void TServerDatabase::Close(const QString& connectionName)
{
    TStatementControl::Detach(connectionName);
    {
        // The false keeps Qt from opening a closed connection just to close it. The inner block
        // ends this handle's life before removeDatabase; copies held by callers should be gone by
        // then too.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

// Always reads the column kinds from the files, and with createIn also creates or upgrades the
// tables there. The files run in name order, so one that needs another's table must sort after it.
// They are read line by line: a CREATE TABLE starts its own line and each column has a line to
// itself.
void TServerDatabase::LoadSchema(const QString& schemaDir, QSqlDatabase* createIn)
{
    const QDir dir(schemaDir);
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        throw EDatabaseError(QStringLiteral("No schema files in %1").arg(schemaDir));
    // Splits a column line into name, type and rest, so that only the type is replaced. "  amount
    // CURRENCY NOT NULL," gives "  amount ", "CURRENCY" and " NOT NULL,".
    static const QRegularExpression column(
        QStringLiteral("^(\\s*(?:\"[^\"]+\"|[A-Za-z_][A-Za-z0-9_]*)\\s+)([A-Za-z]+(?:\\s+PRECISION)?(?:\\s*\\(\\s*\\d+("
                       "?:\\s*,\\s*\\d+)?\\s*\\))?)(.*)$"));
    static const QRegularExpression createTable(QStringLiteral("^\\s*CREATE\\s+TABLE"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tableName(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(\"[^\"]+\"|[A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    const TSqlDialect dialect(m_url.Backend);
    if (createIn)
        m_schemaReports.clear();
    const TSchemaFiles schema = ReadSchemaFiles(dir, files);
    const QString& fingerprintText = schema.Fingerprint;
    const QList<QByteArray>& texts = schema.Texts;
    // Walked already by a complete run of these files: only the column kinds are read below.
    const bool current = createIn && StoredSchemaFingerprint(*createIn) == fingerprintText;
    // Forgotten before the first change, so a run that fails halfway leaves no fingerprint and the
    // next start walks the files again.
    if (createIn && !current)
        ForgetSchemaFingerprint(*createIn);
    // Holds a value exactly when createIn is given; flush uses it only after its own createIn
    // check.
    std::optional<SchemaUpgrade::TStoredColumns> stored;
    if (createIn)
        stored.emplace(*createIn);
    for (int fileIndex = 0; fileIndex < files.size(); ++fileIndex) {
        const QString& name = files[fileIndex];
        const QStringList lines = QString::fromUtf8(texts[fileIndex]).split(u'\n');
        QString statement;
        bool inTable = false;
        QString table;
        QList<QPair<QString, QString>> columns; // name, definition as run
        // Runs the collected statement and clears the collecting state first, before any early
        // return, so the next statement starts empty even when this one is skipped.
        auto flush = [&] {
            const QString sql = statement.trimmed();
            statement.clear();
            inTable = false;
            const QString created = std::exchange(table, QString());
            const auto defined = std::exchange(columns, {});
            if (sql.isEmpty() || !createIn || current)
                return;
            // An index that cannot be made is reported and the run goes on. The report also keeps
            // the fingerprint from being stored below, so the next start tries again.
            if (SchemaUpgrade::IsUniqueIndex(sql)) {
                const QString report = SchemaUpgrade::CreateUniqueIndex(*createIn, name, sql);
                if (!report.isEmpty()) {
                    qWarning("%s", qPrintable(report));
                    m_schemaReports.append(report);
                }
                return;
            }
            QSqlQuery q(*createIn);
            // After a change to the files every statement in them runs again on the existing
            // database, so each must bear repeating, as CREATE TABLE IF NOT EXISTS does.
            if (!q.exec(sql))
                throw EDatabaseError(QStringLiteral("Schema %1: %2").arg(name, q.lastError().text()));
            // A false answer means that a key or unique column is missing from the stored table,
            // which cannot be added in place; the other branch then replaces the table.
            if (!created.isEmpty() && AddMissingColumns(*createIn, name, created, defined)) {
                if (m_url.Backend == TSqlBackend::PostgreSQL) {
                    const auto columns = stored->Of(name, created);
                    SchemaUpgrade::WidenTextColumns(*createIn, columns, name, created, defined);
                    SchemaUpgrade::MakeMoneyColumnsExact(*createIn, columns, name, created, defined);
                }
            } else if (!created.isEmpty()) {
                // The table's key changed: the old rows stay, under another name, beside the new table.
                const QString bare = created.startsWith(u'"') ? created.mid(1, created.size() - 2) : created;
                // The time runs to the millisecond, 17 digits in all, so a later key change of the
                // same table gets another name. The quotes are needed for the blanks in it.
                const QString kept =
                    QStringLiteral("\"%1 before upgrade %2\"")
                        .arg(bare, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")));
                // With the old table out of the way, the same CREATE TABLE now makes a new and
                // empty one. The old rows are not copied into it.
                QSqlQuery rename(*createIn);
                if (!rename.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(created, kept)) || !q.exec(sql))
                    throw EDatabaseError(
                        QStringLiteral("Schema %1: %2 could not be made anew: %3")
                            .arg(name, created, (rename.lastError().isValid() ? rename : q).lastError().text()));
                qWarning("Schema %s: the key of %s changed; its rows are kept in %s", qPrintable(name),
                         qPrintable(created), qPrintable(kept));
                // What was remembered of this table's columns describes the renamed one.
                stored->Forget(created);
            }
        };
        for (QString line : lines) {
            if (line.trimmed().startsWith(QLatin1String("--"))) {
                // "-- result column <name> <type>": a column that catalogue queries compute under a name no
                // table declares, typed as a table column of that type would be.
                static const QRegularExpression resultColumn(
                    QStringLiteral("^\\s*--\\s*result column\\s+(\\S+)\\s+(\\w+)\\s*$"));
                // For example, a comment line reading "result column total_due CURRENCY" makes
                // total_due travel as money. All comment lines are left out of the SQL that runs.
                if (const QRegularExpressionMatch r = resultColumn.match(line); r.hasMatch())
                    AddKindOfType(m_kinds, r.captured(1), r.captured(2).toUpper());
                continue;
            }
            if (statement.trimmed().isEmpty() && createTable.match(line).hasMatch()) {
                inTable = true;
                table = tableName.match(line).captured(1);
            } else if (inTable) {
                // A table constraint can look like a column: in "PRIMARY KEY (a, b)" the pattern
                // takes PRIMARY as the name and KEY as the type. The list of words below keeps
                // such lines out.
                const QRegularExpressionMatch m = column.match(line);
                static const QStringList notColumns = {QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"),
                                                       QStringLiteral("CONSTRAINT"), QStringLiteral("FOREIGN"),
                                                       QStringLiteral("CHECK")};
                if (m.hasMatch() && !notColumns.contains(m.captured(1).trimmed().toUpper())) {
                    QString colName = m.captured(1).trimmed();
                    const bool quoted = colName.startsWith(u'"');
                    if (quoted)
                        colName = colName.mid(1, colName.size() - 2);
                    m_kinds.AddSpelling(table, colName, quoted);
                    const QString type = m.captured(2).toUpper();
                    m_columns.Declare(table, colName, type);
                    // Recorded per table as well as by name, since two tables may use one column
                    // name for money and for something else. Exec passes the statement's tables
                    // along when it asks for the kind.
                    m_kinds.AddOf(table, colName,
                                  type == QLatin1String("CURRENCY") ? TColumnKind::Currency : TColumnKind::Other);
                    AddKindOfType(m_kinds, colName, type);
                    // Only the type is put into the backend's own words. The changed line is kept
                    // as well, because AddMissingColumns builds its ALTER TABLE from it.
                    line = m.captured(1) + dialect.ColumnType(m.captured(2)) + m.captured(3);
                    columns.append({colName, line});
                }
            }
            statement += line + u'\n';
            // A statement ends only where a line ends in ';'. One in mid-line does not end it, and
            // a trigger or function body with such line ends would be cut apart, so bodies do not
            // belong in these files.
            if (line.trimmed().endsWith(u';'))
                flush();
        }
        // Runs a last statement that lacks its ';'. With nothing left over it does nothing.
        flush();
    }
    // Done on each creating run, even when the fingerprint matched and the tables were left alone.
    if (createIn)
        CreateDatabaseObjects(*createIn);
    // Stored last and only after a run without reports, so a stored fingerprint means that these
    // very files went through completely.
    if (createIn && !current && m_schemaReports.isEmpty())
        StoreSchemaFingerprint(*createIn, fingerprintText);
}

void TServerDatabase::CreateDatabaseObjects(QSqlDatabase& db) const
{
    // On PostgreSQL in one transaction: a server serving meanwhile never meets a guard or stamp
    // trigger dropped and not yet made again, and servers starting at once take turns.
    const bool postgres = m_url.Backend == TSqlBackend::PostgreSQL;
    if (postgres) {
        Begin(db);
        QSqlQuery lock(db);
        // The lock belongs to the transaction and goes with its commit or rollback, so no code
        // releases it. A second server waits here until the first is done.
        if (!lock.exec(QStringLiteral("SELECT count(*) FROM (SELECT pg_advisory_xact_lock(hashtextextended("
                                      "'quorvel schema objects', 0))) AS claimed"))) {
            // The scope guard is not set up yet, so this path rolls back by itself.
            Rollback(db);
            throw EDatabaseError(QStringLiteral("Schema objects: %1").arg(errorText(lock.lastError())));
        }
    }
    // Covers an exception from the steps below, a failed commit included. On SQLite no transaction
    // was begun here, so there is nothing to undo.
    auto rollback = qScopeGuard([&] {
        if (postgres)
            Rollback(db);
    });
    RecordFunctions::CreateDatabaseObjects(db, m_url.Backend);
    CreateGroupArchiveGuard(db, m_url.Backend);
    CreateMethodOfPaymentGuard(db, m_url.Backend);
    ChartStamps::CreateDatabaseObjects(db, m_url.Backend);
    TServerSecrets::CreateGuards(db, postgres);
    CarryOverTextTemplates(db);
    if (postgres) {
        // Comes after the other objects, because a grant on all tables reaches only those that
        // exist at that moment.
        PrepareClientRole(db);
        Commit(db);
    }
    rollback.dismiss();
}

namespace {

// The same name stands in serverTables, which keeps clients away from the table; a change here
// needs the same change there.
const QString FingerprintTable = QStringLiteral("schema_fingerprint");

} // namespace

// Reads each file once and returns both texts and fingerprint, so the fingerprint describes
// exactly the bytes that LoadSchema goes on to run.
TServerDatabase::TSchemaFiles TServerDatabase::ReadSchemaFiles(const QDir& ADir, const QStringList& AFiles)
{
    TSchemaFiles schema;
    QCryptographicHash fingerprint(QCryptographicHash::Sha256);
    for (const QString& name : AFiles) {
        QFile f(ADir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            throw EDatabaseError(QStringLiteral("Cannot read schema file %1").arg(f.fileName()));
        schema.Texts.append(f.readAll());
        // The name is hashed too, so renaming a file changes the result. The zero bytes mark the
        // borders: without them a file "a" holding "bc" and a file "ab" holding "c" would both
        // hash as "abc".
        fingerprint.addData(name.toUtf8() + '\0' + schema.Texts.last() + '\0');
    }
    schema.Fingerprint = QString::fromLatin1(fingerprint.result().toHex());
    return schema;
}

QString TServerDatabase::SchemaFingerprint(const QString& schemaDir)
{
    const QDir dir(schemaDir);
    // The filter and the order must stay as in LoadSchema, or the two fingerprints of one folder
    // would differ. An empty folder is no error here.
    return ReadSchemaFiles(dir, dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)).Fingerprint;
}

// Returns an empty string when nothing is stored. A computed fingerprint has 64 hex digits, so the
// empty string matches no set of files.
QString TServerDatabase::StoredSchemaFingerprint(QSqlDatabase& db)
{
    // Asked first: a failing statement would spoil a transaction the caller may have open.
    if (!db.tables().contains(FingerprintTable, Qt::CaseInsensitive))
        return QString();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT fingerprint FROM %1").arg(FingerprintTable)) || !q.next())
        return QString();
    return q.value(0).toString();
}

void TServerDatabase::StoreSchemaFingerprint(QSqlDatabase& db, const QString& AFingerprint)
{
    QSqlQuery q(db);
    // A plain insert is enough, because LoadSchema empties the table through
    // ForgetSchemaFingerprint before it gets here; that keeps it at one row.
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (fingerprint) VALUES (?)").arg(FingerprintTable)))
        throw EDatabaseError(QStringLiteral("Schema fingerprint: %1").arg(q.lastError().text()));
    q.addBindValue(AFingerprint);
    if (!q.exec())
        throw EDatabaseError(QStringLiteral("Schema fingerprint: %1").arg(q.lastError().text()));
}

void TServerDatabase::ForgetSchemaFingerprint(QSqlDatabase& db)
{
    // Made here, before the client role's grants are settled, so that they cover it.
    QSqlQuery q(db);
    if (!q.exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (fingerprint VARCHAR(64) NOT NULL)").arg(FingerprintTable))
        || !q.exec(QStringLiteral("DELETE FROM %1").arg(FingerprintTable)))
        throw EDatabaseError(QStringLiteral("Schema fingerprint: %1").arg(q.lastError().text()));
}

// Returns false, with the table untouched, when a missing column is a key or unique; otherwise
// adds what is missing and returns true. A table created a moment ago has all its columns and
// passes straight through.
bool TServerDatabase::AddMissingColumns(QSqlDatabase& db, const QString& file, const QString& table,
                                        const QList<QPair<QString, QString>>& columns) const
{
    // A database made by an earlier version keeps its rows and gains the columns added since.
    QSqlQuery probe(db);
    // The condition is never true, so the query brings no rows, only the names of the columns the
    // table really has.
    if (!probe.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)))
        throw EDatabaseError(QStringLiteral("Schema %1: %2").arg(file, probe.lastError().text()));
    const QSqlRecord existing = probe.record();
    QSet<QString> present;
    for (int i = 0; i < existing.count(); ++i)
        present.insert(existing.fieldName(i).toUpper());
    static const QRegularExpression notNull(QStringLiteral("\\bNOT\\s+NULL\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hasDefault(QStringLiteral("\\bDEFAULT\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    // Neither backend adds a key or unique column to a table that has rows.
    static const QRegularExpression primaryKey(QStringLiteral("\\bPRIMARY\\s+KEY\\b|\\bUNIQUE\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    // All columns are looked at before the first ALTER, so a table about to be replaced is not
    // half upgraded.
    for (const auto& [column, line] : columns)
        if (!present.contains(column.toUpper()) && primaryKey.match(line).hasMatch())
            return false;
    for (const auto& [column, line] : columns) {
        if (present.contains(column.toUpper()))
            continue;
        // "note VARCHAR(40) NOT NULL," loses its comma and its NOT NULL, while "qty INTEGER
        // DEFAULT 0 NOT NULL," loses only the comma, since the default fills the old rows.
        QString definition = line.trimmed();
        if (definition.endsWith(u','))
            definition.chop(1);
        // Rows already there have no value to give a new mandatory column.
        if (!hasDefault.match(definition).hasMatch())
            definition.remove(notNull);
        QSqlQuery alter(db);
        if (!alter.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, definition)))
            throw EDatabaseError(
                QStringLiteral("Schema %1: adding %2 to %3: %4").arg(file, column, table, alter.lastError().text()));
    }
    return true;
}

// Settles the rights of the role that Fenced takes on for client statements. It runs on each
// creating run and starts by taking rights away, so rights left from an earlier set-up do not
// linger. It needs an open transaction because of the savepoints.
void TServerDatabase::PrepareClientRole(QSqlDatabase& db) const
{
    const QString role = ClientRole();
    auto run = [&](const QString& sql, bool required) {
        QSqlQuery q(db);
        // A statement that may fail does so under a savepoint, so that the transaction goes on.
        if (!required)
            q.exec(QStringLiteral("SAVEPOINT optional_grant"));
        const bool ok = q.exec(sql);
        if (!ok && required)
            throw EDatabaseError(QStringLiteral("Preparing the client role: %1").arg(errorText(q.lastError())));
        // PostgreSQL refuses further statements after an error until a rollback, and going back to
        // the savepoint clears that state. The error text has no use here, as an optional
        // statement may fail.
        if (!required)
            QSqlQuery(db).exec(ok ? QStringLiteral("RELEASE SAVEPOINT optional_grant")
                                  : QStringLiteral("ROLLBACK TO SAVEPOINT optional_grant"));
        return q;
    };
    // Roles belong to the cluster: another database's set-up may be creating it too.
    run(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1') THEN "
                       "CREATE ROLE %1 NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOINHERIT; END IF; "
                       "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$")
            .arg(role),
        true);
    // A superuser may take on any role. Others must be members of it, and that grant is optional
    // because the membership may exist already while the right to give it is lacking.
    QSqlQuery super = run(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user"), true);
    const bool superuser = super.next() && super.value(0).toBool();
    if (!superuser)
        run(QStringLiteral("GRANT %1 TO CURRENT_USER").arg(role), false);
    run(QStringLiteral("REVOKE ALL ON SCHEMA public FROM %1").arg(role), true);
    run(QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(role), true);
    // The order counts from here on: first nothing, then all tables, then the exceptions. A
    // narrowing revoke placed before the broad grant would be undone by it.
    run(QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %1").arg(role), true);
    run(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1").arg(role), true);
    run(QStringLiteral("GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO %1").arg(role), true);
    run(QStringLiteral("REVOKE ALL ON %1 FROM %2").arg(serverTables().join(QStringLiteral(", ")), role), true);
    QStringList readOnly;
    for (const char* t : ReadOnlyTables)
        readOnly.append(QString::fromLatin1(t));
    // These tables keep the SELECT given above. Their names go unquoted, so PostgreSQL folds
    // SECROLE to secrole.
    run(QStringLiteral("REVOKE INSERT, UPDATE, DELETE ON %1 FROM %2").arg(readOnly.join(QStringLiteral(", ")), role),
        true);
    // The client role must not take another role back through the function form of SET.
    if (superuser)
        run(QStringLiteral("REVOKE EXECUTE ON FUNCTION pg_catalog.set_config(text, text, boolean) FROM PUBLIC"), true);
    else
        qWarning("quorvel-server: only a superuser can revoke set_config from PUBLIC; see the README");
}

TSqlDialect TServerDatabase::Dialect(const QSqlDatabase& db) const
{
    // The translator gets a function that looks up a table's primary key columns on this
    // connection; a table without a key gives an empty list. It also holds a pointer to m_kinds,
    // so the dialect must not outlive this object.
    return TSqlDialect(m_url.Backend, &m_kinds, [db](const QString& table) {
        // PostgreSQL folds an unquoted name to lower case.
        const QSqlIndex pk = db.primaryIndex(db.driverName() == QLatin1String("QPSQL") ? table.toLower() : table);
        QStringList names;
        for (int i = 0; i < pk.count(); ++i)
            names.append(pk.fieldName(i));
        return names;
    });
}

// Turns a client value into one the SQLite driver can bind. A type without a rule throws, so
// nothing is stored in a form that Exec would not expect.
QVariant TServerDatabase::ToDatabase(const QVariant& v)
{
    if (!v.isValid() || v.isNull() || v.metaType().id() == QMetaType::Nullptr)
        return QVariant();
    const int id = v.metaType().id();
    // Bound as its plain number, which Exec turns back into a TDateTime for a column of a date or
    // time kind.
    if (id == qMetaTypeId<TDateTime>())
        return v.value<TDateTime>().Value();
    if (id == qMetaTypeId<Currency>())
        return v.value<Currency>().ToDouble();
    switch (id) {
    // True is stored as -1. Exec takes any number but zero as true, so rows holding 1 read the
    // same.
    case QMetaType::Bool: return v.toBool() ? -1 : 0;
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort: return v.toInt();
    // Widened because an unsigned value such as 3000000000 does not fit a signed 32-bit integer.
    case QMetaType::UInt: return qlonglong(v.toUInt());
    case QMetaType::Float: return double(v.toFloat());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray: return v;
    default:
        throw EDatabaseError(
            QStringLiteral("A value of type %1 cannot be stored").arg(QString::fromLatin1(v.metaType().name())));
    }
}

QVariant TServerDatabase::ToPostgreSQL(const QVariant& v)
{
    // Money goes over as decimal text, so it does not pass through a double on its way into an
    // exact numeric column. Everything else follows ToDatabase.
    if (v.isValid() && !v.isNull() && v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().ToString();
    return ToDatabase(v);
}

// Gives one value for each marker in the translated text, in marker order. With the names a, B, b
// and two values sent by position, the distinct names are a and B, and the result is first,
// second, second.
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
        // The loop needs no bound, since the pass above put each name into distinct in some
        // spelling.
        int idx = 0;
        while (distinct[idx].compare(n, Qt::CaseInsensitive) != 0)
            ++idx;
        values.append(params.ValueFor(distinct[idx], distinct));
    }
    return values;
}

// Runs a client statement inside the fence: on SQLite the authorizer is up while the statement
// is prepared; on PostgreSQL the statement runs under the client role.
template <class Body>
auto TServerDatabase::Fenced(QSqlDatabase& db, Body&& run) const
{
    // Arms the time limit but does not disarm it. That is left to the caller, because a SQLite
    // cursor goes on reading after this returns.
    TStatementControl::Arm(db, m_statementLimitMs);
    if (m_url.Backend == TSqlBackend::SQLite) {
        t_fenced = true;
        // Lowers the fence even when run throws. It sets false, not the former value, so run must
        // not call Fenced again.
        const auto lower = qScopeGuard([] { t_fenced = false; });
        return run();
    }
    // Both settings in one round trip, and both resets in another: two fewer per client statement.
    {
        QSqlQuery q(db);
        if (!q.exec(
                QStringLiteral("SET ROLE %1; SET statement_timeout = %2").arg(ClientRole()).arg(m_statementLimitMs))) {
            ++t_statementsFailed;
            throw EDatabaseError(QStringLiteral("Cannot take the client role: %1").arg(errorText(q.lastError())));
        }
    }
    // In a failed transaction the reset fails too; the rollback then undoes both settings.
    const auto reset = qScopeGuard([&db] {
        QSqlQuery q(db);
        q.exec(QStringLiteral("RESET statement_timeout; RESET ROLE"));
    });
    // The role and the timeout are reset as this returns, so on PostgreSQL run has to be finished
    // with the server by then.
    return run();
}

// Runs one client statement and returns its whole result. It begins no transaction of its own, so
// its writes belong to whatever transaction the caller has open.
TResultSet TServerDatabase::Run(QSqlDatabase& db, const QString& clientSql, const TParamValues& params) const
{
    const TTranslatedSql t = Dialect(db).Translate(clientSql, Now());
    const QVariantList values = BindValues(t, params);
    // Checks the translated text, as that is what will run, and does so before anything reaches
    // the database.
    checkClientStatement(t.Sql);
    m_columns.CheckStatement(t.Sql, values);
    // Set up before Fenced arms the limit, so the limit is also lifted when the statement fails.
    const auto disarm = qScopeGuard([&db] { TStatementControl::Disarm(db); });
    return Fenced(db, [&] { return Exec(db, t.Sql, values); });
}

// Runs a user's query that must leave no trace. On SQLite the authorizer refuses each table write;
// on PostgreSQL the query gets its own read-only transaction, which is rolled back. The caller
// must therefore have no transaction open there, as the rollback would undo that work too.
TResultSet TServerDatabase::RunReadOnly(QSqlDatabase& db, const QString& clientSql, const TParamValues& params) const
{
    const TTranslatedSql t = Dialect(db).Translate(clientSql, Now());
    const QVariantList values = BindValues(t, params);
    checkClientStatement(t.Sql);
    const auto disarm = qScopeGuard([&db] { TStatementControl::Disarm(db); });
    if (m_url.Backend == TSqlBackend::SQLite) {
        // This flag has effect only while t_fenced is up, which Fenced sees to.
        t_readOnlyFence = true;
        const auto lower = qScopeGuard([] { t_readOnlyFence = false; });
        return Fenced(db, [&] { return Exec(db, t.Sql, values); });
    }
    // Whatever the statement calls, a read-only transaction writes nothing; it is never kept.
    Begin(db);
    const auto rollback = qScopeGuard([this, &db] {
        Rollback(db);
        // A session lock outlives the rollback and would hold the server's own claims of that name.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT pg_advisory_unlock_all()")))
            qWarning("quorvel-server: the session locks of a user query could not be released: %s",
                     qPrintable(errorText(q.lastError())));
    });
    {
        QSqlQuery q(db);
        // Sent before Fenced, so the transaction is already read-only when the client's statement
        // starts.
        if (!q.exec(QStringLiteral("SET TRANSACTION READ ONLY"))) {
            ++t_statementsFailed;
            throw EDatabaseError(QStringLiteral("Cannot make the transaction read-only: %1").arg(errorText(q.lastError())));
        }
    }
    return Fenced(db, [&] { return Exec(db, t.Sql, values); });
}

// Starts a client statement and hands back the query for the caller to read rows from. On SQLite
// the rows are still being stepped then, so the connection must stay open and the time limit stays
// armed.
QSqlQuery TServerDatabase::OpenCursor(QSqlDatabase& db, const QString& clientSql, const TParamValues& params) const
{
    const TTranslatedSql t = Dialect(db).Translate(clientSql, Now());
    const QVariantList values = BindValues(t, params);
    checkClientStatement(t.Sql);
    // PostgreSQL's client role ends with the call, so its rows are fetched while it holds;
    // SQLite reads them from the cursor as the reply is sent, within the statement's limit
    // (the connection's handler ends it with the call).
    const bool streamed = m_url.Backend == TSqlBackend::SQLite;
    auto disarm = qScopeGuard([&db] { TStatementControl::Disarm(db); });
    QSqlQuery q = Fenced(db, [&] { return Execute(db, t.Sql, values, streamed); });
    // Reached only when the statement has started; if it failed, the guard still disarms.
    if (streamed)
        disarm.dismiss();
    return q;
}

// True means that SQLite itself says the statement changes nothing. False also covers what is not
// known: PostgreSQL, procedures, and text that does not compile or that the fence refuses.
bool TServerDatabase::ReadsOnly(QSqlDatabase& db, const QString& clientSql) const
{
    if (m_url.Backend != TSqlBackend::SQLite)
        return false;
    const TTranslatedSql t = Dialect(db).Translate(clientSql, Now());
    if (t.IsProcedure)
        return false;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    const QByteArray sql = t.Sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    // Prepared inside the fence, as the statement itself will be.
    t_fenced = true;
    // Compiles the statement without running it. Text without any statement leaves stmt null,
    // which the test below catches, and finalizing null does nothing.
    const int rc = sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &stmt, nullptr);
    t_fenced = false;
    const bool readOnly = rc == SQLITE_OK && stmt && sqlite3_stmt_readonly(stmt);
    sqlite3_finalize(stmt);
    return readOnly;
}

// Runs SQL already written for the backend, with its values in marker order. It neither translates
// nor raises the fence, so it is for the server's own statements, not for client text.
TResultSet TServerDatabase::RunNative(QSqlDatabase& db, const QString& sql, const QVariantList& values) const
{
    m_columns.CheckStatement(sql, values);
    return Exec(db, sql, values);
}

TFieldType TServerDatabase::TypeFromDriver(const QSqlField& f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort: return ftInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float: return ftFloat;
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::QByteArray: return ftBlob;
    // Whatever has no case here, dates included, is reported as text; Exec looks at the declared
    // column kind first.
    default: return ftString;
    }
}

// The common last step for client and server statements. It returns an active query or throws, and
// counts the statement as run or failed.
QSqlQuery TServerDatabase::Execute(QSqlDatabase& db, const QString& sql, const QVariantList& values,
                                   bool forwardOnly) const
{
    if (m_url.Backend == TSqlBackend::PostgreSQL) {
        QVariantList bound;
        bound.reserve(values.size());
        for (const QVariant& v : values)
            bound.append(ToPostgreSQL(v));
        // A reply the driver is still reading holds the connection; it is read to its end first.
        if (!PgStatement::Ready(db))
            QSqlQuery(db).exec(QStringLiteral("SELECT 1"));
        QSqlQuery q = PgStatement::Run(db, sql, bound, forwardOnly);
        if (!q.isActive()) {
            ++t_statementsFailed;
            // If the statement was stopped, for instance at its time limit, that reason is more
            // use to the user than the driver's text; otherwise the reason is empty and the
            // database's message is used.
            const QString stopped = TStatementControl::StopReason(db);
            throw EDatabaseError(stopped.isEmpty() ? errorText(q.lastError()) : stopped);
        }
        ++t_statementsRun;
        return q;
    }
    QSqlQuery q(db);
    // Forward only means that Qt does not keep the rows already read, so a large result does not
    // pile up in memory. The caller can then only step with next.
    q.setForwardOnly(forwardOnly);
    // PostgreSQL hands NUMERIC over as its decimal text, so that money reads exactly; other
    // numbers of such a column are read from that text as doubles, as before.
    q.setNumericalPrecisionPolicy(m_url.Backend == TSqlBackend::PostgreSQL ? QSql::HighPrecision
                                                                           : QSql::LowPrecisionDouble);
    // SQLite asks the authorizer while it compiles, so a table the fence refuses fails here,
    // before anything has run.
    if (!q.prepare(sql)) {
        ++t_statementsFailed;
        throw EDatabaseError(errorText(q.lastError()));
    }
    for (const QVariant& v : values)
        q.addBindValue(m_url.Backend == TSqlBackend::PostgreSQL ? ToPostgreSQL(v) : ToDatabase(v));
    if (!q.exec()) {
        ++t_statementsFailed;
        const QString stopped = TStatementControl::StopReason(db);
        throw EDatabaseError(stopped.isEmpty() ? errorText(q.lastError()) : stopped);
    }
    ++t_statementsRun;
    return q;
}

// Reads the whole result into memory, then settles each column's type and converts its values to
// it. Two passes are needed because a SQLite column has no fixed type, so the right one is known
// only after the last row.
TResultSet TServerDatabase::Exec(QSqlDatabase& db, const QString& sql, const QVariantList& values) const
{
    QSqlQuery q = Execute(db, sql, values);
    TResultSet rs;
    if (!q.isSelect()) {
        // A statement that returns no rows gives only a count, with no columns.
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
    // A statement stopped between rows (SQLite steps as the rows are read) is no result.
    if (q.lastError().isValid()) {
        ++t_statementsFailed;
        const QString stopped = TStatementControl::StopReason(db);
        throw EDatabaseError(stopped.isEmpty() ? errorText(q.lastError()) : stopped);
    }
    const QVariant null = QVariant::fromValue(nullptr);
    const QStringList tables = TColumnKinds::TablesOf(sql);
    for (int c = 0; c < n; ++c) {
        TResultColumn col;
        col.Name = rec.fieldName(c);
        // A NUMERIC column whose values come as decimal text: numbers, not text.
        const bool decimalText =
            m_url.Backend == TSqlBackend::PostgreSQL && rec.field(c).metaType().id() == QMetaType::Double;
        // Notes which kinds of value occur in the column; nulls say nothing and are skipped. A
        // column without values keeps allInt32 true, but anyValue is then false and the driver's
        // type decides.
        bool anyString = false, anyBytes = false, anyDouble = false, anyBool = false, anyValue = false, allInt32 = true;
        int maxLen = 0;
        for (const QVariantList& row : rs.Rows) {
            const QVariant& v = row[c];
            if (v.isNull())
                continue;
            anyValue = true;
            switch (v.metaType().id()) {
            case QMetaType::QString:
                if (decimalText) {
                    anyDouble = true;
                    break;
                }
                anyString = true;
                maxLen = qMax(maxLen, int(v.toString().size()));
                break;
            case QMetaType::QByteArray: anyBytes = true; break;
            case QMetaType::Double:
            case QMetaType::Float: anyDouble = true; break;
            case QMetaType::Bool: anyBool = true; break;
            default: {
                // What remains are integers. One value such as 3000000000, above 2147483647, makes
                // the whole column ftLargeint.
                const qlonglong x = v.toLongLong();
                if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
                    allInt32 = false;
            }
            }
        }
        // SQLite reports no type for a column without rows; the values tell then.
        const bool reportedText =
            anyValue ? anyString : m_url.Backend != TSqlBackend::SQLite && TypeFromDriver(rec.field(c)) == ftString;
        const TColumnKind kind = m_kinds.Kind(col.Name, reportedText, tables);
        // The declared kind comes first, then the values, from the widest type down. One text
        // among numbers makes the column text, so a 5 beside an 'x' is sent as "5" and neither is
        // lost.
        if (kind == TColumnKind::Date || kind == TColumnKind::Time || kind == TColumnKind::DateTime)
            col.Type = kind == TColumnKind::Date ? ftDate : kind == TColumnKind::Time ? ftTime : ftDateTime;
        else if (kind == TColumnKind::Boolean)
            col.Type = ftBoolean;
        else if (kind == TColumnKind::Currency)
            col.Type = ftCurrency;
        else if (!anyValue)
            col.Type = TypeFromDriver(rec.field(c));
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
        // At least 255, so the size does not shrink with short data: a longest value of 40
        // characters gives 255, one of 300 gives 300.
        if (col.Type == ftString)
            col.Size = qMax(255, maxLen);
        // Each value is brought to the announced type, so a reader can rely on the column's type
        // for every row. Nulls all become the same null variant.
        for (QVariantList& row : rs.Rows) {
            QVariant& v = row[c];
            if (v.isNull()) {
                v = null;
                continue;
            }
            switch (col.Type) {
            case ftDate:
            case ftTime:
            case ftDateTime: v = QVariant::fromValue(TDateTime(v.toDouble())); break;
            // PostgreSQL may hand over a real boolean; a stored number is true unless it is zero.
            case ftBoolean: v = v.metaType().id() == QMetaType::Bool ? v.toBool() : v.toLongLong() != 0; break;
            case ftCurrency: v = QVariant::fromValue(MoneyOf(v)); break;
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
    // IMMEDIATE takes SQLite's write lock at the start, so waiting for another writer happens here
    // and not halfway, where a reader that wants to write can fail as busy.
    if (!q.exec(m_url.Backend == TSqlBackend::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"))) {
        ++t_statementsFailed;
        throw EDatabaseError(QStringLiteral("Cannot begin a transaction: %1").arg(errorText(q.lastError())));
    }
}

// Throws when the commit fails, and leaves the rollback to the caller.
void TServerDatabase::Commit(QSqlDatabase& db) const
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("COMMIT"))) {
        ++t_statementsFailed;
        throw EDatabaseError(QStringLiteral("Cannot commit: %1").arg(errorText(q.lastError())));
    }
    ++t_statementsRun;
}

// Does not throw and ignores the outcome, because it is called from scope guards, where an
// exception during unwinding would end the program. Without an open transaction it has no effect
// on the data.
void TServerDatabase::Rollback(QSqlDatabase& db) const
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("ROLLBACK"));
}
