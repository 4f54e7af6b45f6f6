/*
 * Finds or makes the row of a named collection, gives it a revision and saves it. The manager
 * creates a row object and loads it by identifier; whether that load found anything decides
 * between appending and editing.
 */
#include "Common/uCollectionRevision.h"

#include "Common/qmExceptions.h"
#include "Common/qmUtils.h"
#include "Common/uQuorvelDataProvider.h"

#include <memory>

void TCollectionRevision::LoadCollectionRevisionByCollectionIdentifier(const QString& ACollectionIdentifier)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        p->OpenWithParams(
            p->SelectDataset(QStringLiteral("TCollectionRevision.LoadCollectionRevisionByCollectionIdentifier"),
                             QString(), false),
            {ACollectionIdentifier});
    } catch (const std::exception& e) {
        throw ECollectionRevision(
            QStringLiteral("Unable to load Collection Revision Item: %1").arg(ExceptionMessage(e)));
    }
}

TCollectionRevisionManager* TCollectionRevisionManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TCollectionRevisionManager>();
}

void TCollectionRevisionManager::UpdateRevision(const QString& ACollectionIdentifier, const QString& ARevision,
                                                QString& AResult)
{
    // A copy is needed because GeneratePkey fills its argument and ARevision is const.
    QString revision = ARevision;
    if (revision.isEmpty())
        TQuorvelBusinessObject::GeneratePkey(revision);
    // The pointer frees the row on every way out, errors included.
    std::unique_ptr<TCollectionRevision> row(static_cast<TCollectionRevision*>(CreateBusinessComponent()));
    row->LoadCollectionRevisionByCollectionIdentifier(ACollectionIdentifier);
    if (row->IsEmpty()) {
        row->Append();
        QString key;
        TQuorvelBusinessObject::GeneratePkey(key);
        // Only a new row gets a key and an identifier; an existing one keeps both and changes its
        // revision alone.
        row->SetPkey(key);
        row->SetFieldAsString(QStringLiteral("COLLECTION_IDENTIFIER"), ACollectionIdentifier);
    } else {
        row->Edit();
    }
    row->SetFieldAsString(QStringLiteral("COLLECTION_REVISION_NO"), revision);
    row->Post();
    row->Save();
    // Set last, so a failed load or save leaves AResult untouched.
    AResult = revision;
}
