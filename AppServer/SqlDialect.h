#pragma once

#include "vcl/DateTime.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

// The client writes its SQL for the database the system was made for. This class is the one
// place that turns such a statement into SQL that SQLite and PostgreSQL run alike.
//
// Date-times are stored on both backends as Delphi day serials: a DOUBLE PRECISION counting
// days since 30/12/1899, the time of day in the fraction. So date arithmetic ("end - start"
// in days, "date + 1"), comparisons and ordering are plain number arithmetic and agree on
// both backends, and a value read back is the client's TDateTime to the bit.
//   - the literals 'mm/dd/yyyy', 'mm/dd/yyyy hh:nn', 'mm/dd/yyyy hh:nn:ss' and
//     'mm/dd/yyyy hh:nn:ss:ffff' (ffff a decimal fraction of a second) become serials; any
//     string literal of exactly that shape is taken for a date;
//   - CURRENT_TIMESTAMP and localtimestamp become the serial of the local time of the
//     statement (one value per statement);
//   - the literal 'Now' (any case) is the same serial as CURRENT_TIMESTAMP;
//   - cast(x as Date) is the whole day, floor(x).
// Booleans are stored as SMALLINT, -1 true and 0 false; TRUE/FALSE are written -1/0, and a
// boolean column (known from the schema) compared with -1, 1 or 255 is compared with "<> 0".
// Other rewrites: "select top n", "select first n|:p" and a leading "/*n*/" comment become
// LIMIT; "update or insert into t (..) values (..) [matching (..)]" an upsert on the matching
// columns or the primary key; SUBSTRING(x from a for b), strlen, trunc, RAND (), LIST(x, sep); upper-case
// quoted identifiers fold to lower case on PostgreSQL, where unquoted ones are folded the
// same way; ":name" parameters become positional placeholders in order of appearance.
// "EXECUTE PROCEDURE name(args)" is not SQL at all: it names a server procedure (a C++
// handler); its arguments must be literals, NULL or parameters.
// LIKE is case-sensitive on both backends (the SQLite connection sets case_sensitive_like).
enum class TSqlBackend { SQLite, PostgreSQL };

// A statement's text as the dialect reads it, shared by everything that looks into client SQL.
enum class TSqlTokenKind { Space, Word, Quoted, String, Number, Param, Punct };
struct TSqlToken
{
    TSqlTokenKind kind;
    QString text; // as written; for Quoted/String without the quotes; Param (":name") without ':'
};
// One Space token for each run of blanks or comment; "?" is a Punct. Raises EDatabaseError
// for an unterminated string, quoted identifier or comment.
std::vector<TSqlToken> SqlTokens(const QString& ASql);

enum class TColumnKind { Other, Date, Time, DateTime, Boolean, Currency };

// The kinds of the columns the schema declares as DATE, TIME, DATETIME/TIMESTAMP, BOOLEAN
// and CURRENCY, by column name (case-insensitive). A result column of that name takes the
// kind's field type.
class TColumnKinds
{
public:
    void Add(const QString& column, TColumnKind kind);
    // A name some table declares as text: where another table gives the same name a date
    // kind, a result column the database reports as text stays text.
    void AddText(const QString& column);
    // Where a name is money in one table and a plain number in another: each table's own.
    void AddOf(const QString& table, const QString& column, TColumnKind kind);
    TColumnKind Kind(const QString& column) const;
    TColumnKind Kind(const QString& column, bool AReportedAsText) const;
    // As above, for a result column of a statement reading ATables: a name that is money in
    // some tables only is money when one of the statement's tables declares it so (or none
    // of them declares it at all).
    TColumnKind Kind(const QString& column, bool AReportedAsText, const QStringList& ATables) const;
    // The tables a statement reads after FROM and JOIN, lower-cased.
    static QStringList TablesOf(const QString& ASql);
    bool IsEmpty() const { return m_kinds.isEmpty(); }
    // How the schema spells a table's column: quoted ("Booking_No" keeps its case on
    // PostgreSQL) or not (folded to lower case there).
    void AddSpelling(const QString& table, const QString& column, bool quoted);
    // Whether a quoted name the client wrote meets a column the schema declared unquoted: of the
    // table named (an alias is no table: then, or without a table, the name must be declared
    // unquoted wherever it is declared).
    bool DeclaredUnquoted(const QString& table, const QString& column) const;

private:
    QHash<QString, TColumnKind> m_kinds;
    QHash<QString, QHash<QString, bool>> m_quotedByTable; // table -> column (lower) -> declared quoted
    QHash<QString, int> m_spellings;                       // column (lower) -> 1 unquoted, 2 quoted, 3 both
    QSet<QString> m_text;
    QHash<QString, QHash<QString, TColumnKind>> m_byTable; // column -> table -> kind
};

struct TProcedureArg
{
    bool IsParam = false;
    QString ParamName;
    QVariant Value; // a literal: Null, a number, a string or a TDateTime
};

struct TTranslatedSql
{
    QString Sql;
    QStringList ParamNames; // one per placeholder, in order; a name may repeat
    bool IsProcedure = false;
    QString ProcedureName;
    QList<TProcedureArg> ProcedureArgs;
};

class TSqlDialect
{
public:
    using TPrimaryKeyLookup = std::function<QStringList(const QString& table)>;

    explicit TSqlDialect(TSqlBackend backend, const TColumnKinds* kinds = nullptr, TPrimaryKeyLookup primaryKey = {});

    TSqlBackend Backend() const { return m_backend; }

    // Raises EDatabaseError for a statement it cannot translate.
    TTranslatedSql Translate(const QString& sql, TDateTime now) const;

    // A column type of the schema files in this backend's own words.
    QString ColumnType(const QString& schemaType) const;

    // The statement (one '?', the lock's name) that holds a named lock until the transaction
    // ends, for every connection to the database; empty on SQLite, where a transaction begun
    // with BEGIN IMMEDIATE already keeps every other writer out.
    QString TransactionLockSql() const;

    // 'mm/dd/yyyy[ hh:nn[:ss[:ffff]]]' as a day serial; false for any other text.
    static bool ParseDateLiteral(const QString& text, double& serial);
    static QString SerialLiteral(double serial);
    // The text of the string literal 'Now', in any case.
    static bool IsNowLiteral(const QString& text);

private:
    TSqlBackend m_backend;
    const TColumnKinds* m_kinds;
    TPrimaryKeyLookup m_primaryKey;
};
