/*
 * Gathers the datasets of one save in the order they were added, passes them to the data layer in
 * a single call and then runs the follow-up actions. The list holds bare pointers, so a dataset
 * must stay alive until Resolve, through its caller or through Keep. A batch serves one Resolve
 * only, whether that succeeds or raises.
 */
#include "Common/uResolveBatch.h"

#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/DataSet.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Exceptions.h"

TResolveBatch::TResolveBatch() = default;

TResolveBatch::~TResolveBatch()
{
    // The datasets before the objects that own them.
    m_datasets.clear();
    m_after.clear();
}

void TResolveBatch::Add(TDataSet* ADataSet)
{
    if (!ADataSet || m_datasets.contains(ADataSet))
        return;
    QuorvelDataLayer()->AddToResolveArray(ADataSet, m_datasets);
}

void TResolveBatch::AddChanged(TDataSet* ADataSet)
{
    if (!ADataSet || !ADataSet->Active() || m_datasets.contains(ADataSet))
        return;
    // Posted before HasChanges is asked, so that an edit still open counts in the answer.
    if (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert)
        ADataSet->Post();
    // A dataset of another class casts to null and is left out.
    auto* table = qobject_cast<TkbmCustomMemTable*>(ADataSet);
    if (table && table->HasChanges())
        m_datasets.append(ADataSet);
}

void TResolveBatch::AddObject(TQuorvelBusinessObject* AObject)
{
    if (AObject)
        AddChanged(AObject->GetDataset());
}

void TResolveBatch::AddStatement(TDataSet* AStatement)
{
    if (AStatement && !m_datasets.contains(AStatement))
        m_datasets.append(AStatement);
}

void TResolveBatch::AddStatement(const QString& ASql, const QVariantList& AParams)
{
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    std::shared_ptr<TMWClientQuery> statement(layer->CreateQuery(nullptr, QString()));
    layer->SetSQL(statement.get(), ASql);
    statement->SetTransactionOperation(TMWClientQuery::mwtoExecute);
    statement->SetAutoPopulateOnOpen(true);
    TQuorvelDataLayer::SetQueryParams(AParams, statement.get());
    // The resolver asks every item for key fields; a statement resolves no rows.
    layer->SetKeyFields(statement.get(), QStringLiteral("statement"));
    // The list takes only the pointer; Keep shares the ownership, so the statement outlives this
    // function.
    AddStatement(statement.get());
    Keep(statement);
}

void TResolveBatch::Keep(std::shared_ptr<void> AObject)
{
    m_kept.append(std::move(AObject));
}

void TResolveBatch::AfterStored(std::function<void()> AAction)
{
    m_after.append(std::move(AAction));
}

void TResolveBatch::Resolve()
{
    if (m_resolved)
        throw Exception(QStringLiteral("The save was already stored"));
    // Set before the store, so a refused batch cannot be resolved again either.
    m_resolved = true;
    if (!m_datasets.isEmpty())
        QuorvelDataLayer()->ResolveDatasetArray(m_datasets);
    // Moved to a local list, so an action that calls AfterStored does not change the list being
    // walked.
    const QList<std::function<void()>> after = std::move(m_after);
    m_after.clear();
    for (const auto& action : after)
        action();
}
