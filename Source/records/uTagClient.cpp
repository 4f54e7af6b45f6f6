/*
 * Sets, changes or deletes tag answers for a list of entities. BulkUpdate parses both comma texts,
 * loads the existing answers batch by batch, and applies every action to every entity in those
 * datasets. The changes gather there until the end, when all datasets go to Resolve in a single
 * call, so an exception in an earlier batch means that nothing has been sent.
 */
#include "Source/records/uTagClient.h"

#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <QStringList>

TTagClient::TTagClient()
    : Resolve([](const TResolveArray& AArray) { return QuorvelDataLayer()->ResolveDatasetArray(AArray); })
{}

TTagClient::~TTagClient()
{
    // The queries BulkUpdate creates belong to this object, so pointers taken from Datasets() end
    // with it.
    qDeleteAll(m_datasets);
}

bool TTagClient::BulkUpdate(const QString& AEntityIDs, const QString& ATagValues)
{
    QStringList ids;
    for (const QString& id : AEntityIDs.split(u',', Qt::SkipEmptyParts))
        if (!id.trimmed().isEmpty())
            ids.append(id.trimmed());
    QList<QPair<QString, QString>> actions;
    for (const QString& pair : ATagValues.split(u',', Qt::SkipEmptyParts)) {
        // The first '=' splits the pair, so "T1=a=b" sets T1 to "a=b". A pair without '=' or with
        // nothing before it is passed over.
        const qsizetype eq = pair.indexOf(u'=');
        if (eq > 0)
            actions.append({pair.left(eq).trimmed(), pair.mid(eq + 1).trimmed()});
    }
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    // Every answer written is dated, as answers given in the tag window are.
    const TDateTime now = Clock();
    // 1200 keys make batches of 500, 500 and 200, which keeps the IN list of each statement
    // bounded.
    for (qsizetype from = 0; from < ids.size(); from += BatchSize) {
        const QStringList batch = ids.mid(from, BatchSize);
        QString list;
        for (const QString& id : batch)
            TQuorvelDataLayer::AppendQuotedValue(list, id);
        TMWClientQuery* tags = layer->CreateRawQuery(true);
        m_datasets.append(tags);
        layer->SetTableName(tags, QStringLiteral("TAG"));
        layer->SetKeyFields(tags, QStringLiteral("ID"));
        layer->SetSQL(tags, QStringLiteral("select * from TAG where ENTITY_ID in (%1)").arg(list));
        layer->OpenQuery(tags, {}, true, rlkHundredThousand);
        for (const QString& id : batch) {
            for (const auto& [setupID, action] : actions) {
                // The lookup also sees rows appended earlier in this batch, so a key repeated
                // within it edits the new row instead of adding a second one.
                const bool found = tags->Locate(QStringLiteral("ENTITY_ID;TAG_SETUP_ID"), QVariantList{id, setupID});
                // The match is case-sensitive: "delete" would be stored as an answer. Deleting an
                // answer that does not exist does nothing.
                const bool remove = action == QLatin1String("DELETE");
                if (found && remove) {
                    tags->Delete();
                } else if (found) {
                    tags->Edit();
                    tags->FieldByName(QStringLiteral("TAG_VALUE"))->SetValue(action);
                    tags->FieldByName(QStringLiteral("DATED"))->SetValue(QVariant::fromValue(now));
                    tags->Post();
                } else if (!remove) {
                    QString key;
                    TQuorvelDataLayer::NewGuidKey(key);
                    tags->Append();
                    tags->FieldByName(QStringLiteral("ID"))->SetValue(key);
                    tags->FieldByName(QStringLiteral("ENTITY_ID"))->SetValue(id);
                    tags->FieldByName(QStringLiteral("TAG_SETUP_ID"))->SetValue(setupID);
                    tags->FieldByName(QStringLiteral("TAG_VALUE"))->SetValue(action);
                    tags->FieldByName(QStringLiteral("DATED"))->SetValue(QVariant::fromValue(now));
                    tags->Post();
                }
            }
        }
    }
    TResolveArray resolve;
    for (TMWClientQuery* tags : m_datasets)
        layer->AddToResolveArray(tags, resolve);
    if (!resolve.isEmpty())
        Resolve(resolve);
    return true;
}
