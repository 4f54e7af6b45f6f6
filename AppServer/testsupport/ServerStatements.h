#pragma once

#include "memtable/Field.h"
#include "middleware/mwExceptions.h"
#include "middleware/mwClientQuery.h"

#include <QStringList>
#include <QVariantList>

// Statements of a test run through a client's session: the parameters in order, the rows of
// a query as "a|b;c|d".
inline void ExecOnServer(TMWPooledSimpleClient& AClient, const QString& ASql, const QVariantList& AValues = {})
{
    TMWClientQuery q;
    q.SetClient(&AClient);
    q.SetSQL(ASql);
    for (int i = 0; i < AValues.size(); ++i)
        q.Params()[i].Value = AValues[i];
    q.ExecSQL();
}

// The server's refusal of a statement; empty when it ran.
inline QString RefusalOnServer(TMWPooledSimpleClient& AClient, const QString& ASql)
{
    try {
        ExecOnServer(AClient, ASql);
    } catch (const EMWServerError& e) {
        return e.Message();
    }
    return QString();
}

inline QString RowsOnServer(TMWPooledSimpleClient& AClient, const QString& ASql, const QVariantList& AValues = {})
{
    TMWClientQuery q;
    q.SetClient(&AClient);
    q.SetSQL(ASql);
    for (int i = 0; i < AValues.size(); ++i)
        q.Params()[i].Value = AValues[i];
    q.Open();
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList cells;
        for (int f = 0; f < q.Fields().Count(); ++f)
            cells.append(q.Fields()[f]->AsString());
        rows.append(cells.join(u'|'));
    }
    return rows.join(u';');
}

// The first field of a query's first row; "<none>" without a row, ANullText for a null.
inline QString ValueOnServer(TMWPooledSimpleClient& AClient, const QString& ASql, const QString& ANullText = QString())
{
    TMWClientQuery q;
    q.SetClient(&AClient);
    q.SetSQL(ASql);
    q.Open();
    if (q.IsEmpty())
        return QStringLiteral("<none>");
    return q.Fields()[0]->IsNull() ? ANullText : q.Fields()[0]->AsString();
}
