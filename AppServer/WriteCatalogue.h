#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

struct TServiceContext;
struct TSiteScope;

// One table a client statement writes, as the statement names it.
struct TTableWrite
{
    QString Table;
    bool ChangesRows = false; // an update, a delete, or an insert that may replace a row
};

// The tables a client statement or the resolver may change, each with the security items
// whose windows change it (schema/writes.catalogue, read at start). A table that is not
// listed is changed only by the server's own services; an append-only table takes new rows
// only. A write without the right is refused whole (ERightsRefused).
class TWriteCatalogue
{
public:
    enum class TMode { Change, Append };
    // A row whose column holds one of the values needs one of the items besides the table's.
    struct TRowRule
    {
        QString Column;
        QStringList Values;
        QStringList Items;
    };
    struct TEntry
    {
        QString Table;
        TMode Mode = TMode::Change;
        QStringList Items;       // any one of them allows the write
        QStringList SiteColumns; // a row belongs to the sites these columns name
        QList<TRowRule> Rules;
        // A row of a booking's or an invoice's tables belongs to the sites of the owner's row
        // (OwnerTable) whose OwnerKey holds the row's OwnerColumn; empty: it has no owner.
        QString OwnerColumn;
        QString OwnerTable;
        QString OwnerKey;
        bool HasRowChecks() const { return !SiteColumns.isEmpty() || !Rules.isEmpty() || !OwnerTable.isEmpty(); }
    };
    // The rows one client UPDATE or DELETE changes, as the statement names them: SELECT them
    // with From and Where (both in the statement's own text).
    struct TStatementRows
    {
        bool Known = false;     // false: the statement's rows cannot be told
        QString From;           // the table as the statement names it, with any alias
        QString Where;          // the condition; empty for every row
        QStringList SetColumns; // the columns an UPDATE assigns
    };
    // A column's value of one row, by the column's name; an invalid QVariant when unknown.
    using TRowValue = std::function<QVariant(const QString& AColumn)>;

    // The item that lets any logged-on user make the write.
    static QString AnyUser() { return QStringLiteral("anyone"); }

    // Raises Exception naming the line of a malformed entry or an item group never defined.
    void Load(const QString& APath);
    // Case-insensitive; nullptr for a table that is not listed.
    const TEntry* Find(const QString& ATable) const;
    QList<TEntry> Entries() const { return m_entries.values(); }

    // The items with every "@group" replaced by the group's items; raises Exception for a
    // group the catalogue does not define.
    QStringList Expand(const QStringList& AItems) const;
    // Raises ERightsRefused unless the session's user may make the write.
    void CheckWrite(TServiceContext& ACtx, const TTableWrite& AWrite) const;
    // A client statement's rows cannot be told: a table whose rows are bound to sites or to
    // rules is written by statement only by a user whom no row could refuse.
    void CheckStatementWrite(TServiceContext& ACtx, const TTableWrite& AWrite) const;
    // Raises ERightsRefused unless the row (as it was or as it will be) is one of the user's
    // sites and the user holds the items of every rule its values meet.
    void CheckRow(TServiceContext& ACtx, const TEntry& AEntry, const TRowValue& AValue, const TSiteScope& AScope) const;
    // The site part of CheckRow: raises ERightsRefused unless the row names one of the scope's
    // sites (or none).
    static void CheckSites(const TEntry& AEntry, const TRowValue& AValue, const TSiteScope& AScope);

    // The rows of ATable a statement changes, when it is one plain UPDATE or DELETE of it.
    static TStatementRows RowsOf(const QString& ASql, const QString& ATable);

    // The tables a statement (in the database's own dialect) writes. Raises Exception when a
    // write's table cannot be told, so that such a statement is refused rather than let by.
    static QList<TTableWrite> WritesOf(const QString& ASql);

private:
    QHash<QString, TEntry> m_entries; // lower-case table name
    QHash<QString, QStringList> m_groups;
};
