/*
 * Decides whether a user may run a statement that writes to the database, from the statement's
 * text and a text catalogue of tables. Load reads the catalogue, WritesOf cuts the SQL into tokens
 * and lists the tables written, and the check methods compare these with the catalogue's entries
 * and the user's rights and sites and raise on a refusal. RowsOf takes a plain UPDATE or DELETE
 * apart so that the rows concerned can be told. CheckWrite refuses a table that is not listed, so
 * the catalogue has to be loaded before writes can pass.
 */
#include "AppServer/WriteCatalogue.h"

#include "AppServer/RecordSites.h"
#include "AppServer/ServerRights.h"
#include "AppServer/ServiceRegistry.h"
#include "vcl/Exceptions.h"

#include <QFile>
#include <QScopeGuard>
#include <QRegularExpression>

namespace {

struct TToken
{
    enum TKind { Word, Name, Punct } Kind = Punct; // Word: unquoted, Name: quoted identifier
    QString Text;
    qsizetype Pos = 0; // where the token starts in the statement
    qsizetype End = 0; // just after it
};

// Identifiers, quoted names and punctuation; string literals and comments are left out.
QList<TToken> tokens(const QString& ASql)
{
    QList<TToken> out;
    const qsizetype n = ASql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = ASql[i];
        const qsizetype start = i;
        const qsizetype before = out.size();
        // Runs at the end of each pass, after a branch has moved i, and so stamps the new token
        // with its full span. Spaces and comments add no token and leave the list as it is.
        const auto placed = qScopeGuard([&] {
            if (out.size() > before) {
                out.last().Pos = start;
                out.last().End = i;
            }
        });
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && ASql[i + 1] == u'-') {
            const qsizetype end = ASql.indexOf(u'\n', i);
            i = end < 0 ? n : end + 1;
        } else if (c == u'/' && i + 1 < n && ASql[i + 1] == u'*') {
            const qsizetype end = ASql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'') {
            // A doubled quote belongs to the literal, so 'it''s' ends at its last quote. The
            // literal leaves a single "'" token: the words inside can't be taken for keywords, yet
            // it still shows that something stands there.
            for (++i; i < n; ++i)
                if (ASql[i] == u'\'') {
                    if (i + 1 < n && ASql[i + 1] == u'\'')
                        ++i;
                    else
                        break;
                }
            ++i;
            out.append({TToken::Punct, QStringLiteral("'")});
        } else if (c == u'"' || c == u'`' || c == u'[') {
            // A doubled closing quote stands for one character of the name: "a""b" gives a"b. A
            // name in square brackets ends at the first ].
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString name;
            for (++i; i < n; ++i) {
                if (ASql[i] == close) {
                    if (close != u']' && i + 1 < n && ASql[i + 1] == close) {
                        name += close;
                        ++i;
                        continue;
                    }
                    break;
                }
                name += ASql[i];
            }
            ++i;
            out.append({TToken::Name, name});
        } else if (c.isLetter() || c == u'_') {
            while (i < n && (ASql[i].isLetterOrNumber() || ASql[i] == u'_' || ASql[i] == u'$'))
                ++i;
            out.append({TToken::Word, ASql.mid(start, i - start)});
        } else {
            out.append({TToken::Punct, QString(c)});
            ++i;
        }
    }
    return out;
}

// An index out of range gives false, so callers can look before the first token or past the last
// without a test of their own. A quoted name is not a Word, so a column called "update" does not
// count as the keyword.
bool isWord(const QList<TToken>& t, qsizetype i, const char* AWord)
{
    return i >= 0 && i < t.size() && t[i].Kind == TToken::Word
           && t[i].Text.compare(QLatin1String(AWord), Qt::CaseInsensitive) == 0;
}

// The table named at t[i] ("schema.table" names the table); raises Exception when none is.
QString tableAt(const QList<TToken>& t, qsizetype& i, const QString& ASql)
{
    auto isName = [&](qsizetype k) { return k < t.size() && (t[k].Kind == TToken::Name || t[k].Kind == TToken::Word); };
    if (!isName(i))
        throw Exception(QStringLiteral("The table this statement writes cannot be told: %1").arg(ASql.left(200)));
    // Leaves i on the last part of the name, from where callers go on. For main.Vehicle it moves
    // from main over the point to Vehicle and returns that.
    QString name = t[i].Text;
    while (i + 2 < t.size() && t[i + 1].Kind == TToken::Punct && t[i + 1].Text == QLatin1String(".") && isName(i + 2)) {
        name = t[i + 2].Text;
        i += 2;
    }
    return name;
}

} // namespace

// Lists the writes in the order they stand, wherever they are in the text, so one inside a WITH
// clause or after a semicolon is found too. A write whose table can't be told raises, because
// leaving it out would hide it from the checks.
QList<TTableWrite> TWriteCatalogue::WritesOf(const QString& ASql)
{
    const QList<TToken> t = tokens(ASql);
    QList<TTableWrite> writes;
    bool upsert = false;
    for (qsizetype i = 0; i < t.size(); ++i)
        if (isWord(t, i, "DO") && isWord(t, i + 1, "UPDATE"))
            upsert = true;
    QList<qsizetype> inserts;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (isWord(t, i, "INSERT") || isWord(t, i, "MERGE")) {
            qsizetype k = i + 1;
            bool replaces = isWord(t, i, "MERGE");
            if (isWord(t, k, "OR")) {
                // INSERT OR REPLACE can overwrite a row and so counts as a change; INSERT OR
                // IGNORE does not.
                replaces = replaces || isWord(t, k + 1, "REPLACE");
                k += 2;
            }
            if (!isWord(t, k, "INTO"))
                throw Exception(
                    QStringLiteral("The table this statement writes cannot be told: %1").arg(ASql.left(200)));
            ++k;
            writes.append({tableAt(t, k, ASql), replaces});
            inserts.append(writes.size() - 1);
            i = k;
        } else if (isWord(t, i, "UPDATE")) {
            // Not a write: "FOR UPDATE", "FOR NO KEY UPDATE", an upsert's "DO UPDATE".
            if (isWord(t, i - 1, "FOR") || isWord(t, i - 1, "KEY") || isWord(t, i - 1, "DO"))
                continue;
            qsizetype k = i + 1;
            if (isWord(t, k, "OR"))
                k += 2;
            if (isWord(t, k, "ONLY"))
                ++k;
            writes.append({tableAt(t, k, ASql), true});
            i = k;
        } else if (isWord(t, i, "DELETE")) {
            qsizetype k = i + 1;
            if (!isWord(t, k, "FROM"))
                throw Exception(
                    QStringLiteral("The table this statement writes cannot be told: %1").arg(ASql.left(200)));
            ++k;
            if (isWord(t, k, "ONLY"))
                ++k;
            writes.append({tableAt(t, k, ASql), true});
            i = k;
        } else if (isWord(t, i, "REPLACE") && isWord(t, i + 1, "INTO")) {
            // Asking for INTO keeps the text function replace(...) from being taken for a write.
            qsizetype k = i + 2;
            writes.append({tableAt(t, k, ASql), true});
            i = k;
        }
    }
    // DO UPDATE is not matched to one insert, so it marks all of them. An upsert into an
    // append-only table is then refused by CheckWrite, where a plain insert gets past that test.
    if (upsert)
        for (qsizetype w : inserts)
            writes[w].ChangesRows = true;
    return writes;
}

// Parses into local tables and hands them to the members in the last two steps. An error on some
// line therefore leaves the catalogue loaded before in force.
void TWriteCatalogue::Load(const QString& APath)
{
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read the write catalogue %1").arg(APath));
    QHash<QString, QStringList> groups;
    QHash<QString, TEntry> entries;
    static const QRegularExpression fields(QStringLiteral("\"([^\"]+)\"|(\\S+)"));
    int lineNo = 0;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        ++lineNo;
        // The comment is cut before the fields are read, so a # ends the line even inside quotes.
        const QString t = line.section(u'#', 0, 0).trimmed();
        if (t.isEmpty())
            continue;
        QStringList parts;
        for (auto it = fields.globalMatch(t); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            parts.append(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
        }
        auto bad = [&](const QString& why) {
            return Exception(QStringLiteral("%1 line %2: %3").arg(APath).arg(lineNo).arg(why));
        };
        QStringList items;
        const bool rowLine = parts.value(0) == QLatin1String("sites") || parts.value(0) == QLatin1String("rows")
                             || parts.value(0) == QLatin1String("owner");
        // Groups are replaced by their items at once, so a group must be defined above its use.
        // The sites, rows and owner lines have other fields in these places and are left out here.
        for (const QString& p : rowLine ? QStringList() : parts.mid(2)) {
            if (p.startsWith(u'@')) {
                if (!groups.contains(p.mid(1)))
                    throw bad(QStringLiteral("no item group %1 before this line").arg(p));
                items += groups.value(p.mid(1));
            } else {
                items.append(p);
            }
        }
        if (parts.value(0) == QLatin1String("group")) {
            if (parts.size() < 3)
                throw bad(QStringLiteral("a group needs a name and items"));
            groups.insert(parts[1], items);
            continue;
        }
        // "owner TABLE COLUMN OWNER KEY": both tables listed above, the owner with its sites.
        if (parts.value(0) == QLatin1String("owner")) {
            if (parts.size() != 5)
                throw bad(QStringLiteral("owner is: table, its column, the owner's table, the owner's key column"));
            auto it = entries.find(parts[1].toLower());
            if (it == entries.end())
                throw bad(QStringLiteral("the table %1 is not listed before this line").arg(parts[1]));
            auto owner = entries.constFind(parts[3].toLower());
            // The owner needs its site columns because CheckRow judges a row of this table by the
            // sites of the owner's row.
            if (owner == entries.constEnd() || owner->SiteColumns.isEmpty())
                throw bad(QStringLiteral("the owner %1 is not listed with its sites before this line").arg(parts[3]));
            it->OwnerColumn = parts[2];
            it->OwnerTable = owner->Table;
            it->OwnerKey = parts[4];
            continue;
        }
        // "sites TABLE COLUMN..." and "rows TABLE COLUMN VALUE,... ITEM...": the table is listed above.
        if (parts.value(0) == QLatin1String("sites") || parts.value(0) == QLatin1String("rows")) {
            const bool sites = parts[0] == QLatin1String("sites");
            if (parts.size() < (sites ? 3 : 5))
                throw bad(sites ? QStringLiteral("sites is: table, then its site columns")
                                : QStringLiteral("rows is: table, column, values, then items"));
            auto it = entries.find(parts[1].toLower());
            if (it == entries.end())
                throw bad(QStringLiteral("the table %1 is not listed before this line").arg(parts[1]));
            if (sites) {
                it->SiteColumns = parts.mid(2);
            } else {
                QStringList ruleItems;
                for (const QString& p : parts.mid(4)) {
                    if (!p.startsWith(u'@'))
                        ruleItems.append(p);
                    else if (groups.contains(p.mid(1)))
                        ruleItems += groups.value(p.mid(1));
                    else
                        throw bad(QStringLiteral("no item group %1 before this line").arg(p));
                }
                ruleItems.removeDuplicates();
                // After the line "rows Booking STATUS 8,9 close", a row whose STATUS is 8 or 9
                // also needs the item close. Several such lines for one table add up, while a
                // second sites line replaces the first.
                it->Rules.append({parts[2], parts[3].split(u',', Qt::SkipEmptyParts), ruleItems});
            }
            continue;
        }
        if (parts.size() < 3 || (parts[1] != QLatin1String("change") && parts[1] != QLatin1String("append")))
            throw bad(QStringLiteral("an entry is: table, change or append, then its items"));
        const QString key = parts[0].toLower();
        if (entries.contains(key))
            throw bad(QStringLiteral("the table %1 is listed twice").arg(parts[0]));
        // With "group fleet edit remove" above, the line "Vehicle change @fleet edit" gives edit,
        // remove, edit, and the repeat is dropped here. It is stored under the key vehicle, so a
        // second line for VEHICLE would be refused.
        items.removeDuplicates();
        entries.insert(key, {parts[0], parts[1] == QLatin1String("append") ? TMode::Append : TMode::Change, items});
    }
    m_entries = entries;
    m_groups = groups;
}

// Replaces group names by their items and drops repeats. An unknown group raises, since leaving it
// out would quietly change which items are asked for.
QStringList TWriteCatalogue::Expand(const QStringList& AItems) const
{
    QStringList out;
    for (const QString& item : AItems) {
        if (!item.startsWith(u'@')) {
            out.append(item);
            continue;
        }
        if (!m_groups.contains(item.mid(1)))
            throw Exception(QStringLiteral("No item group %1 in the write catalogue").arg(item));
        out += m_groups.value(item.mid(1));
    }
    out.removeDuplicates();
    return out;
}

// The pointer leads into the loaded entries, so it must not be kept across another Load.
const TWriteCatalogue::TEntry* TWriteCatalogue::Find(const QString& ATable) const
{
    auto it = m_entries.constFind(ATable.toLower());
    return it == m_entries.constEnd() ? nullptr : &*it;
}

// Checks one table that a statement writes, first by mode and then by rights. The append test
// comes before the one for any user, so an append-only table that is open to all who are logged on
// still refuses changes to its rows.
void TWriteCatalogue::CheckWrite(TServiceContext& ACtx, const TTableWrite& AWrite) const
{
    const TEntry* entry = Find(AWrite.Table);
    // Unlisted tables are the services' own; the logs of record only grow.
    if (!entry)
        throw ERightsRefused(QString(), AWrite.Table);
    if (entry->Mode == TMode::Append && AWrite.ChangesRows)
        throw ERightsRefused(QString(), AWrite.Table);
    // The event queue is worked by every logged-on client's event engine.
    if (entry->Items.contains(AnyUser())) {
        if (ACtx.User.isEmpty())
            throw ERightsRefused(AnyUser(), AWrite.Table);
        return;
    }
    TServerRights::Require(ACtx, entry->Items, AWrite.Table);
}

// For a write whose rows are not looked at this takes the strictest view: a table with site
// columns needs the right to all sites, and the items of each rule are asked for whatever the rows
// hold. An unlisted table passes here, so this does not replace CheckWrite.
void TWriteCatalogue::CheckStatementWrite(TServiceContext& ACtx, const TTableWrite& AWrite) const
{
    const TEntry* entry = Find(AWrite.Table);
    if (!entry)
        return;
    if (!entry->SiteColumns.isEmpty() && !TServerRights::SitesOf(ACtx).All)
        throw ERightsRefused(QStringLiteral("EDITALLSITES"), AWrite.Table);
    for (const TRowRule& rule : entry->Rules)
        TServerRights::Require(ACtx, rule.Items, AWrite.Table);
}

// Checks one row, whose values AValue gives by column name: its own sites first, then those of its
// owner, then the rules. A row with an empty owner key has no owner to ask and goes on to the
// rules.
void TWriteCatalogue::CheckRow(TServiceContext& ACtx, const TEntry& AEntry, const TRowValue& AValue,
                               const TSiteScope& AScope) const
{
    CheckSites(AEntry, AValue, AScope);
    if (!AEntry.OwnerTable.isEmpty() && !AScope.All) {
        const QString key = AValue(AEntry.OwnerColumn).toString().trimmed();
        if (!key.isEmpty())
            TRecordSites::Require(ACtx, AEntry.OwnerTable, AEntry.OwnerKey, key, AScope);
    }
    for (const TRowRule& rule : AEntry.Rules) {
        const QVariant v = AValue(rule.Column);
        // Null matches no rule, and the value is compared trimmed. A row that meets several rules
        // needs to pass each of them.
        if (v.isValid() && !v.isNull() && rule.Values.contains(v.toString().trimmed()))
            TServerRights::Require(ACtx, rule.Items, AEntry.Table);
    }
}

void TWriteCatalogue::CheckSites(const TEntry& AEntry, const TRowValue& AValue, const TSiteScope& AScope)
{
    if (!AEntry.SiteColumns.isEmpty() && !AScope.All) {
        // The row is the user's when any of its sites is; a row naming no site is nobody's in particular.
        QStringList named;
        for (const QString& column : AEntry.SiteColumns) {
            const QString site = AValue(column).toString().trimmed();
            if (!site.isEmpty())
                named.append(site);
        }
        // A row with the sites A and B passes for a user of B; a user of C alone is refused, with
        // "A/B" in the message.
        bool own = named.isEmpty();
        for (const QString& site : named)
            own = own || AScope.Sites.contains(site);
        if (!own)
            throw ERightsRefused(QStringLiteral("EDITALLSITES"),
                                 QStringLiteral("%1 of site %2").arg(AEntry.Table, named.join(u'/')));
    }
}

// Takes an UPDATE or DELETE of ATable apart into the text of its target, its condition and the
// columns it sets. Known turns true in the last step, and until then the other fields may be
// partly filled, so a caller must test it first and treat false as rows that can't be told.
TWriteCatalogue::TStatementRows TWriteCatalogue::RowsOf(const QString& ASql, const QString& ATable)
{
    TStatementRows rows;
    QList<TTableWrite> writes;
    try {
        writes = WritesOf(ASql);
    } catch (const Exception&) {
        return rows;
    }
    const QList<TToken> t = tokens(ASql);
    if (writes.size() != 1 || writes[0].Table.compare(ATable, Qt::CaseInsensitive) != 0)
        return rows;
    // The statement has to start with its verb, so one that begins with WITH is not told.
    const bool update = isWord(t, 0, "UPDATE");
    if (!update && !(isWord(t, 0, "DELETE") && isWord(t, 1, "FROM")))
        return rows;
    qsizetype k = update ? 1 : 2;
    if (isWord(t, k, "OR")) // SQLite's UPDATE OR REPLACE may take other rows with it
        return rows;
    if (isWord(t, k, "ONLY"))
        ++k;
    const qsizetype first = k;
    tableAt(t, k, ASql);
    auto punct = [&](qsizetype i, const char* AText) {
        return i < t.size() && t[i].Kind == TToken::Punct && t[i].Text == QLatin1String(AText);
    };
    qsizetype set = -1, where = -1, end = t.size();
    int depth = 0;
    // SET, WHERE and the other keywords count outside parentheses, which keeps a subquery's WHERE
    // from being taken for the statement's own. The loop stops at the first RETURNING or
    // semicolon.
    for (qsizetype i = k + 1; i < t.size() && end == t.size(); ++i) {
        if (punct(i, "("))
            ++depth;
        else if (punct(i, ")"))
            --depth;
        if (depth != 0)
            continue;
        if (update && set < 0 && isWord(t, i, "SET"))
            set = i;
        else if (where < 0 && isWord(t, i, "WHERE"))
            where = i;
        else if (isWord(t, i, "RETURNING") || punct(i, ";"))
            end = i;
        // Rows joined from other tables, or a part of the rows only: not told here.
        else if (isWord(t, i, "FROM") || isWord(t, i, "USING") || isWord(t, i, "ORDER") || isWord(t, i, "LIMIT")
                 || isWord(t, i, "CURRENT"))
            return rows;
    }
    if (update && (set < 0 || (where >= 0 && where < set)))
        return rows;
    const qsizetype endPos = end < t.size() ? t[end].Pos : ASql.size();
    // The parts are cut from the original text by token positions, so literals and aliases
    // survive. For update Vehicle v set A = 1 where B = 'x' this gives From "Vehicle v", Where "B
    // = 'x'" and the column A.
    const qsizetype fromEnd = update ? t[set].Pos : (where >= 0 ? t[where].Pos : endPos);
    rows.From = ASql.mid(t[first].Pos, fromEnd - t[first].Pos).trimmed();
    if (where >= 0)
        rows.Where = ASql.mid(t[where].End, endPos - t[where].End).trimmed();
    if (update) {
        // "SET a = ..., b = ...": the name before each top-level "=" that follows SET or ",".
        const qsizetype stop = where >= 0 ? where : end;
        depth = 0;
        // A name is expected after SET and after each comma outside parentheses. In A = f(1, 2), B
        // = 3 the comma within f is skipped, and the columns are A and B.
        bool expectColumn = true;
        for (qsizetype i = set + 1; i < stop; ++i) {
            if (punct(i, "("))
                ++depth;
            else if (punct(i, ")"))
                --depth;
            if (depth > 0 || (depth == 0 && punct(i, ")")))
                continue;
            if (expectColumn) {
                qsizetype j = i;
                if (j >= t.size() || (t[j].Kind != TToken::Word && t[j].Kind != TToken::Name))
                    return rows; // "SET (a, b) = ...": not told
                // For v.A = 1 this steps over the point to A, so the column is kept without its
                // alias.
                while (punct(j + 1, ".") && j + 2 < stop)
                    j += 2;
                if (!punct(j + 1, "="))
                    return rows;
                rows.SetColumns.append(t[j].Text);
                i = j + 1;
                expectColumn = false;
            } else if (punct(i, ",")) {
                expectColumn = true;
            }
        }
        if (rows.SetColumns.isEmpty())
            return rows;
    }
    rows.Known = true;
    return rows;
}
