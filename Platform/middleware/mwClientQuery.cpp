/*
 * Fills a dataset from SQL run on the server, runs statements there, and sends the edits of
 * several datasets back as one request. SetSQL derives the parameter list that Open, ExecSQL and
 * the resolver send as parallel name and value lists. Open feeds the reply to a stream reader
 * piece by piece, using field definitions from a process-wide cache keyed by SQL text, and repeats
 * the fetch without the cache if they do not fit. Resolve gathers statements and encoded changes
 * in dataset order, sends them once, and on a server refusal matches the message to a local row
 * before raising again.
 */
#include "middleware/mwClientQuery.h"

#include "middleware/mwChangeList.h"
#include "middleware/mwExceptions.h"
#include "middleware/mwPooledSimpleClient.h"
#include "vcl/Exceptions.h"

#include "memtable/Field.h"
#include "memtable/kbmStreamFormat.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QMutexLocker>

namespace {

// Plain copies of a field definition's parts, so an entry outlives the dataset it came from and
// can serve others.
struct TCachedDef
{
    QString Name;
    TFieldType Type;
    int Size;
    bool Required;
};

// Guards defsCache, which queries in different threads may share; it is held for lookups and
// updates only, not during a request.
QMutex cacheMutex;
QHash<QString, QList<TCachedDef>> defsCache;

// Must keep the order of valuesOf: two lists are sent, and entry i of one belongs to entry i of
// the other.
QVariantList namesOf(const QList<TMWParam>& params)
{
    QVariantList l;
    for (const TMWParam& p : params)
        l.append(p.Name);
    return l;
}

QVariantList valuesOf(const QList<TMWParam>& params)
{
    QVariantList l;
    for (const TMWParam& p : params)
        l.append(p.Value);
    return l;
}

} // namespace

TMWClientQuery::TMWClientQuery(TComponent* AOwner) : TkbmMemTable(AOwner) {}

QStringList TMWClientQuery::ParseParamNames(const QString& sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            // A doubled quote is stepped over as a pair. In 'a'':b' j goes 1, 2, 4, 5, 6 and stops
            // at the last quote, so :b is not a parameter; an unclosed quote runs to the end of
            // the text.
            while (j < n && !(sql[j] == c && !(j + 1 < n && sql[j + 1] == c)))
                j += (sql[j] == c) ? 2 : 1;
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = j < 0 ? n : j + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype j = sql.indexOf(u'\n', i);
            i = j < 0 ? n : j;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')
                   && !(i > 0 && sql[i - 1] == u':')) {
            // In a::int the first colon is followed by no letter and the second follows a colon,
            // so neither gets here. In =:id the name is taken from index 2 with length 2.
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$'))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            if (!names.contains(name, Qt::CaseInsensitive))
                names.append(name);
            i = j - 1;
        }
    }
    return names;
}

void TMWClientQuery::SetSQL(const QString& text)
{
    m_sql = text;
    if (!m_paramCheck)
        return;
    QList<TMWParam> params;
    // FindParam still searches the old list here, since m_params is replaced only after the loop.
    // Pointers and references obtained earlier from FindParam or ParamByName are invalid
    // afterwards.
    for (const QString& name : ParseParamNames(text)) {
        TMWParam p{name, QVariant()};
        if (const TMWParam* old = FindParam(name))
            p.Value = old->Value;
        params.append(p);
    }
    m_params = params;
}

TMWParam* TMWClientQuery::FindParam(const QString& name)
{
    for (TMWParam& p : m_params)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

TMWParam& TMWClientQuery::ParamByName(const QString& name)
{
    TMWParam* p = FindParam(name);
    if (!p)
        throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    return *p;
}

TMWPooledSimpleClient* TMWClientQuery::CheckClient() const
{
    if (!m_client)
        throw EDatabaseError(QStringLiteral("%1: no middleware client").arg(Name()));
    return m_client;
}

void TMWClientQuery::ClearFieldDefsCache()
{
    QMutexLocker lock(&cacheMutex);
    defsCache.clear();
}

void TMWClientQuery::Open()
{
    Close();
    if (!m_autoPopulate) {
        TDataSet::Open();
        return;
    }
    // Definitions cached from an earlier reply can disagree with this one: on SQLite an
    // expression column is typed from the values the reply holds. A reply that cannot be read
    // with them is asked for again with its own definitions.
    if (!OpenWithDefs(true))
        OpenWithDefs(false);
    First();
}

// With AFromCache false no cached definitions are in use, so a failure raises and false is not
// returned; that is why Open can ignore the second result.
bool TMWClientQuery::OpenWithDefs(bool AFromCache)
{
    // Only outer white space is dropped: texts that differ in case or inner spacing have entries
    // of their own.
    const QString key = m_sql.trimmed();
    QList<TCachedDef> cached;
    bool haveDefs = false;
    if (AFromCache) {
        QMutexLocker lock(&cacheMutex);
        auto it = defsCache.constFind(key);
        if (it != defsCache.constEnd()) {
            cached = *it;
            haveDefs = true;
        }
    }
    // On a cache miss the dataset's own definitions are left as they are. A retry clears them,
    // because the first attempt filled them with the ones that failed.
    if (haveDefs || !AFromCache) {
        FieldDefs().Clear();
        for (const TCachedDef& d : cached)
            FieldDefs().Add(d.Name, d.Type, d.Size, d.Required);
    }
    // The rows are decoded as the reply's pieces arrive; the reply's bytes are never held whole.
    TkbmStreamReader reader(*this);
    bool unreadable = false;
    // Marks an EDatabaseError as the reader's own. One raised by CheckClient has the same type but
    // leaves the flag unset, so it reaches the caller and is not mistaken for a misfit of the
    // definitions.
    auto feed = [&reader, &unreadable](const QByteArray& piece) {
        try {
            reader.Feed(piece);
        } catch (const EDatabaseError&) {
            unreadable = true;
            throw;
        }
    };
    try {
        const QVariant tail =
            CheckClient()->RequestPieces(
                m_queryService, m_queryServiceVersion, QueryServiceContract::Open::Call.Function(),
                Packed<QueryServiceContract::Open::Arg>({{QueryServiceContract::Open::Arg::Sql, m_sql},
                                                         {QueryServiceContract::Open::Arg::ParamNames, namesOf(m_params)},
                                                         {QueryServiceContract::Open::Arg::ParamValues, valuesOf(m_params)},
                                                         {QueryServiceContract::Open::Arg::WithFieldDefs, !haveDefs}}),
                feed);
        feed(tail.toByteArray());
        unreadable = true; // only the stream's own checks raise from here on
        reader.Finish();
    } catch (const EDatabaseError&) {
        if (!haveDefs || !unreadable)
            throw;
        QMutexLocker lock(&cacheMutex);
        defsCache.remove(key);
        return false;
    }
    if (!Active())
        TDataSet::Open();
    CheckPoint();
    ClearModified();
    // An empty reply says nothing of an expression column's type, so its definitions are not kept.
    if (!haveDefs && RecordCount() > 0) {
        QList<TCachedDef> defs;
        for (int i = 0; i < FieldDefs().Count(); ++i) {
            const TFieldDef* d = FieldDefs().Items(i);
            defs.append({d->Name(), d->DataType(), d->Size(), d->Required()});
        }
        QMutexLocker lock(&cacheMutex);
        defsCache.insert(key, defs);
    }
    return true;
}

int TMWClientQuery::ExecSQL()
{
    using Arg = QueryServiceContract::Execute::Arg;
    const QVariant reply =
        CheckClient()->Request(m_queryService, m_queryServiceVersion, QueryServiceContract::Execute::Call.Function(),
                               Packed<Arg>({{Arg::Sql, m_sql},
                                            {Arg::ParamNames, namesOf(m_params)},
                                            {Arg::ParamValues, valuesOf(m_params)}}));
    return reply.toInt();
}

namespace {

// The server names a refused row as "The record of <table> with key <k1;k2> was changed or
// deleted by another user"; the dataset is the one of that table holding a changed row with
// those original key values.
void NotifyRefusedRow(const QList<TkbmCustomMemTable*>& datasets, const QString& message)
{
    static const QRegularExpression refused(
        QStringLiteral("^The record of (.+) with key (.*) was changed or deleted by another user$"));
    // From "The record of ORDERS with key 7;2 was changed or deleted by another user" it captures
    // ORDERS and 7;2. A message of another form calls no handler.
    const QRegularExpressionMatch m = refused.match(message.trimmed());
    if (!m.hasMatch())
        return;
    const QString table = m.captured(1);
    const QString key = m.captured(2);
    for (TkbmCustomMemTable* t : datasets) {
        auto* query = qobject_cast<TMWClientQuery*>(t);
        if (!query || query->TableName().compare(table, Qt::CaseInsensitive) != 0)
            continue;
        const QStringList stored = t->StoredFieldNames();
        QList<int> keyColumns;
        for (const QString& k : query->KeyFields().split(u';', Qt::SkipEmptyParts)) {
            int found = -1;
            for (int j = 0; j < stored.size() && found < 0; ++j)
                if (stored[j].compare(k.trimmed(), Qt::CaseInsensitive) == 0)
                    found = j;
            // -1 stands for a key field the dataset does not store; it gives an empty part below,
            // so the number and places of the parts hold.
            keyColumns.append(found);
        }
        for (const TkbmChange& change : t->GetChanges()) {
            if (change.OriginalValues.isEmpty())
                continue;
            // The original values are used because the edit may have altered the key: if 7;2 was
            // changed locally to 9;2, the server still names 7;2.
            QStringList parts;
            for (int c : keyColumns)
                parts.append(c < 0 ? QString() : change.OriginalValues.value(c).toString());
            if (parts.join(u';') != key)
                continue;
            if (query->OnResolveError)
                query->OnResolveError(query, key, message);
            return;
        }
    }
}

} // namespace

TMWClientTransactionResolver::TMWClientTransactionResolver(TMWPooledSimpleClient* client, QObject* parent)
    : QObject(parent), m_client(client)
{}

bool TMWClientTransactionResolver::Resolve(const QList<TkbmCustomMemTable*>& datasets)
{
    if (!m_client)
        throw EDatabaseError(QStringLiteral("The resolver has no middleware client"));
    // All items are gathered before the single request, so an error raised for one dataset leaves
    // nothing sent.
    QVariantList items;
    for (TkbmCustomMemTable* table : datasets) {
        auto* query = qobject_cast<TMWClientQuery*>(table);
        // A statement goes out even if the dataset has no changes, and row edits it may hold are
        // not sent.
        if (query && query->TransactionOperation() == TMWClientQuery::mwtoExecute) {
            using Item = QueryServiceContract::Resolve::StatementItem;
            items.append(QVariant(Packed<Item>({{Item::Kind, int(QueryServiceContract::Resolve::ItemKind::Statement)},
                                                {Item::Sql, query->SQL()},
                                                {Item::ParamNames, namesOf(query->Params())},
                                                {Item::ParamValues, valuesOf(query->Params())}})));
            continue;
        }
        // Tested before the table name, so an unchanged dataset without one, or of another class,
        // is passed over.
        if (!table->HasChanges())
            continue;
        if (!query || query->TableName().isEmpty())
            throw EDatabaseError(QStringLiteral("%1: no table to resolve into").arg(table->Name()));
        // Parallel lists: entry i of each describes stored field i. A field that is not found
        // counts as both updated and compared.
        QVariantList names, targets, flags;
        const QStringList stored = table->StoredFieldNames();
        const QStringList columns = TargetColumns(*table, query->TableName());
        for (int i = 0; i < stored.size(); ++i) {
            names.append(stored[i]);
            targets.append(columns[i]);
            const TField* field = table->FindField(stored[i]);
            flags.append(int(field ? field->ProviderFlags() : TProviderFlags(pfInUpdate) | pfInWhere));
        }
        // Kind 2: the changes in one byte array (kind 0, an array per change, is still read).
        const QByteArray changes = TMWChangeList::Encode(*table);
        using Item = QueryServiceContract::Resolve::ChangesItem;
        items.append(QVariant(Packed<Item>({{Item::Kind, int(QueryServiceContract::Resolve::ItemKind::Changes)},
                                            {Item::Table, query->TableName()},
                                            {Item::KeyFields, query->KeyFields()},
                                            {Item::FieldNames, QVariant(names)},
                                            {Item::Changes, QVariant(changes)},
                                            {Item::TargetColumns, QVariant(targets)},
                                            {Item::ProviderFlags, QVariant(flags)}})));
    }
    if (items.isEmpty())
        return false;
    try {
        return m_client
            ->Request(m_queryService, m_queryServiceVersion, QueryServiceContract::Resolve::Call.Function(), items)
            .toBool();
    } catch (const EMWServerError& e) {
        NotifyRefusedRow(datasets, e.Message());
        throw;
    }
}

QStringList TMWClientTransactionResolver::TargetColumns(const TkbmCustomMemTable& table, const QString& tableName)
{
    const QStringList stored = table.StoredFieldNames();
    // Takes off one pair of quotes. The size test leaves a lone quote, which both starts and ends
    // the text, as it is.
    auto unquoted = [](QString s) {
        s = s.trimmed();
        if (s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"'))
            s = s.mid(1, s.size() - 2);
        return s;
    };
    // Needs a pass of its own, since one origin anywhere changes what a field without one means.
    // With ID from ORDERS.ID and NAME from nowhere, the result for ORDERS is ID and an empty
    // string; with no origins it is ID and NAME.
    bool anyOrigin = false;
    for (const QString& n : stored)
        if (const TField* f = table.FindField(n); f && !f->Origin().trimmed().isEmpty())
            anyOrigin = true;
    QStringList targets;
    for (const QString& n : stored) {
        const TField* f = table.FindField(n);
        const QString origin = f ? f->Origin().trimmed() : QString();
        if (origin.isEmpty()) {
            targets.append(anyOrigin ? QString() : n);
            continue;
        }
        // A quoted table name may hold no point; the first point outside quotes splits.
        qsizetype dot = -1;
        // In "A.B".ID the point at index 2 lies in quotes and is skipped; the one at 5 splits the
        // text into A.B and ID.
        bool quoted = false;
        for (qsizetype i = 0; i < origin.size() && dot < 0; ++i) {
            if (origin[i] == u'"')
                quoted = !quoted;
            else if (origin[i] == u'.' && !quoted)
                dot = i;
        }
        if (dot < 0) {
            targets.append(unquoted(origin));
            continue;
        }
        const QString owner = unquoted(origin.left(dot));
        // A field of another table gets an empty entry instead of being left out, so the result
        // stays in step with the stored fields, which Resolve relies on when it indexes both.
        targets.append(owner.compare(unquoted(tableName), Qt::CaseInsensitive) == 0 ? unquoted(origin.mid(dot + 1))
                                                                                    : QString());
    }
    return targets;
}
