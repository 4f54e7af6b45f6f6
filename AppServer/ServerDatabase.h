#pragma once

#include "AppServer/ColumnFit.h"
#include "AppServer/SqlDialect.h"
#include "memtable/DBTypes.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QDir;
class QSqlField;
struct TTableWrite;

// While it lives, SQLite's fence lets this thread's client statements write only the tables
// named (the ones their rights were checked for).
class TClientWrites
{
public:
    explicit TClientWrites(const QList<TTableWrite>& AWrites);
    ~TClientWrites();
    TClientWrites(const TClientWrites&) = delete;
    TClientWrites& operator=(const TClientWrites&) = delete;

private:
    QStringList m_tables;
    const QStringList* m_previous;
};

// Where the server's data lives: "sqlite:PATH" or "postgresql://user[:password]@host[:port]/name".
struct TDatabaseUrl
{
    TSqlBackend Backend = TSqlBackend::SQLite;
    QString Path; // SQLite
    QString Host; // PostgreSQL
    int Port = 5432;
    QString User;
    QString Password;
    QString Name;

    // Raises EDatabaseError for any other form.
    static TDatabaseUrl Parse(const QString& url);
    // The URL without its password, for logs and messages.
    QString Display() const;
};

struct TResultColumn
{
    QString Name;
    TFieldType Type = ftString;
    int Size = 0;
};

// The rows of one statement, typed for the client: date-time, boolean and currency columns
// of the schema take their kinds; other columns the type of their values.
struct TResultSet
{
    QList<TResultColumn> Columns;
    QList<QVariantList> Rows;
    int RowsAffected = 0;
};

// Parameter values of a client statement: by name (case-insensitive) when names are given,
// otherwise by position of the distinct names in their order of appearance. A value for a
// name ending in "_pkey" that is empty text (after trimming) binds as NULL.
struct TParamValues
{
    QStringList Names;
    QVariantList Values;

    QVariant ValueFor(const QString& name, const QStringList& distinctNames) const;
};

// One database of the server: opens connections (one per connection thread), creates the
// schema, knows the column kinds the schema declares, and runs client statements through
// the dialect with bound parameters.
class TServerDatabase
{
public:
    // The field type of a column the schema gives no kind for, from the driver's type.
    static TFieldType TypeFromDriver(const QSqlField& f);

    explicit TServerDatabase(const TDatabaseUrl& url);

    const TDatabaseUrl& Url() const { return m_url; }
    TSqlBackend Backend() const { return m_url.Backend; }
    const TColumnKinds& Kinds() const { return m_kinds; }
    // What each column of the schema holds; Run and RunNative refuse a value that does not fit.
    const TColumnFit& Columns() const { return m_columns; }

    // The time limit of each client statement (0: none). On SQLite a streamed select's limit
    // runs until its reply has been sent, so that a stalled reader holds no snapshot longer.
    void SetStatementTimeLimit(int ms) { m_statementLimitMs = ms; }
    int StatementTimeLimit() const { return m_statementLimitMs; }
    // SQLite: whether each commit waits until it is on the disk (the default). Without, a commit
    // survives the process but not the machine: for the test servers' throwaway databases.
    void SetSyncCommits(bool on) { m_syncCommits = on; }
    // True when the client statement only reads (SQLite; it then needs no write lock).
    bool ReadsOnly(QSqlDatabase& db, const QString& clientSql) const;

    // A new connection under a unique name, set up for the dialect. Raises EDatabaseError.
    QSqlDatabase Open(const QString& connectionName) const;
    static void Close(const QString& connectionName);

    // Reads the column kinds from the schema files (every start) and, with create, runs
    // them (CREATE ... IF NOT EXISTS, so it may run again) and adds to a table that exists
    // the columns it lacks. A database that a complete run of these same files made (the
    // fingerprint of their text it keeps, "schema_fingerprint") is not walked again; a run
    // that left a report keeps no fingerprint, so the next one tries again.
    void LoadSchema(const QString& schemaDir, QSqlDatabase* createIn);
    // Forgets the fingerprint: the next LoadSchema with create walks every file (a schema
    // changed by hand, as an earlier version left it).
    static void ForgetSchemaFingerprint(QSqlDatabase& db);
    // The fingerprint of the schema files of a folder, as LoadSchema keeps it.
    static QString SchemaFingerprint(const QString& schemaDir);
    // What the last LoadSchema with create left undone, one line each (a unique index that
    // rows already stored break; the rows stay as they are).
    const QStringList& SchemaReports() const { return m_schemaReports; }

    TSqlDialect Dialect(const QSqlDatabase& db) const;

    // Runs a client statement inside the fence: one SELECT, INSERT, UPDATE or DELETE on the
    // application's tables (SQLite: the connection's authorizer; PostgreSQL: the client role
    // ClientRole). Raises EDatabaseError for anything else. A select gives its rows; other
    // statements RowsAffected.
    TResultSet Run(QSqlDatabase& db, const QString& clientSql, const TParamValues& params) const;
    // As Run, for a statement that must write nothing whatever it calls (a user's own query):
    // SQLite's authorizer refuses every write; PostgreSQL runs it in a read-only transaction
    // that is rolled back. Must not be called inside a transaction of the caller's.
    TResultSet RunReadOnly(QSqlDatabase& db, const QString& clientSql, const TParamValues& params) const;

    // The PostgreSQL role client statements run under (no superuser or file rights; created
    // with the schema).
    static QString ClientRole() { return QStringLiteral("quorvel_client"); }
    // The server's own tables, out of reach of client statements (the query catalogue only
    // readable).
    static bool IsServerTable(const QString& table);
    // Tables client statements only read (the query catalogue, the secret settings' list and
    // the rights model).
    static bool IsReadOnlyTable(const QString& table);

    // False when the connection no longer reaches the database.
    bool IsAlive(QSqlDatabase& db) const;
    // Statements of this thread that ran and that failed, counted from the thread's start:
    // a call whose statements all failed on a dead connection reached nothing.
    static quint64 StatementsRun();
    static quint64 StatementsFailed();
    // Runs a client statement and returns its cursor, forward only, before the first row.
    QSqlQuery OpenCursor(QSqlDatabase& db, const QString& clientSql, const TParamValues& params) const;
    // Runs a statement of the server's own (already in this backend's dialect, '?' placeholders).
    TResultSet RunNative(QSqlDatabase& db, const QString& sql, const QVariantList& values) const;

    // A client value as the database stores it (TDateTime and Currency as numbers,
    // booleans as -1/0, Null and Unassigned as NULL).
    static QVariant ToDatabase(const QVariant& value);
    // A value as a statement on PostgreSQL binds it: as ToDatabase, but a Currency as its
    // decimal text, which NUMERIC takes exactly.
    static QVariant ToPostgreSQL(const QVariant& value);

    // Transactions: SQLite takes the write lock at once so that two writers never deadlock.
    void Begin(QSqlDatabase& db) const;
    void Commit(QSqlDatabase& db) const;
    void Rollback(QSqlDatabase& db) const;

private:
    void PrepareClientRole(QSqlDatabase& db) const;
    // The functions, triggers and grants the schema files do not hold, made at each start.
    void CreateDatabaseObjects(QSqlDatabase& db) const;
    // Adds the columns a table made earlier lacks; false, with nothing changed, when its key is one of them.
    bool AddMissingColumns(QSqlDatabase& db, const QString& file, const QString& table,
                           const QList<QPair<QString, QString>>& columns) const;
    template <class Body>
    auto Fenced(QSqlDatabase& db, Body&& run) const;
    QVariantList BindValues(const TTranslatedSql& t, const TParamValues& params) const;
    QSqlQuery Execute(QSqlDatabase& db, const QString& sql, const QVariantList& values, bool forwardOnly = true) const;
    TResultSet Exec(QSqlDatabase& db, const QString& sql, const QVariantList& values) const;

    TDatabaseUrl m_url;
    TColumnKinds m_kinds;
    int m_statementLimitMs = 30000;
    bool m_syncCommits = true;
    TColumnFit m_columns;
    QStringList m_schemaReports;
    struct TSchemaFiles
    {
        QList<QByteArray> Texts;
        QString Fingerprint;
    };
    static TSchemaFiles ReadSchemaFiles(const QDir& ADir, const QStringList& AFiles);
    static QString StoredSchemaFingerprint(QSqlDatabase& db);
    static void StoreSchemaFingerprint(QSqlDatabase& db, const QString& AFingerprint);
};
