#pragma once

#include <QList>
#include <QVariant>

#include <functional>
#include <memory>

class TDataSet;
class TQuorvelBusinessObject;

// The datasets of one save, stored in one resolver transaction. Each part of the save adds
// what it changed; what must follow the commit (mail, after-save steps) waits until it is
// stored, and nothing of it runs when the transaction is refused.
class TResolveBatch
{
public:
    TResolveBatch();
    ~TResolveBatch();
    TResolveBatch(const TResolveBatch&) = delete;
    TResolveBatch& operator=(const TResolveBatch&) = delete;

    // A dataset with changes, once (an edit is posted first); an unchanged one is left out.
    // Its required fields are checked as the data layer's resolve array checks them.
    void Add(TDataSet* ADataSet);
    // As Add, leaving the required fields to the window's own checks.
    void AddChanged(TDataSet* ADataSet);
    // What a business object's Save stores (its current query), for objects without before-
    // or after-save steps.
    void AddObject(TQuorvelBusinessObject* AObject);
    // A statement the transaction runs as it stands (an update with parameters).
    void AddStatement(TDataSet* AStatement);
    // A statement or server procedure made from its text and bound values, run at its place
    // in the transaction; the batch keeps it.
    void AddStatement(const QString& ASql, const QVariantList& AParams);
    // Kept alive until the batch ends: objects whose datasets were added.
    void Keep(std::shared_ptr<void> AObject);
    void AfterStored(std::function<void()> AAction);
    bool IsEmpty() const { return m_datasets.isEmpty(); }
    bool Contains(TDataSet* ADataSet) const { return m_datasets.contains(ADataSet); }

    // One transaction for everything added; raises its refusal. Then the after-stored steps.
    void Resolve();

private:
    QList<TDataSet*> m_datasets;
    QList<std::function<void()>> m_after;
    QList<std::shared_ptr<void>> m_kept;
    bool m_resolved = false;
};
