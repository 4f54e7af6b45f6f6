#pragma once

#include "Common/qmBusinessComponent.h"
#include "Common/uQuorvelBusinessObject.h"

// One row of the server's collection revisions: the current revision key of a named cached
// collection (for example "TARIFF_CACHE"), which readers compare with the one they cached.
class TCollectionRevision : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("COLLECTION_REVISION_PKEY"); }
    // ECollectionRevision "Unable to load Collection Revision Item: <reason>" when the
    // query cannot be opened.
    void LoadCollectionRevisionByCollectionIdentifier(const QString& ACollectionIdentifier);
};

class TCollectionRevisionManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TCollectionRevisionManager(TComponent* AOwner = nullptr)
        : TqmBusinessComponentManager(AOwner, staticMetaObject)
    {}

    static TCollectionRevisionManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return new TCollectionRevision(); }

    // Stores ARevision (a new key when empty) as the collection's revision, making its row
    // when there is none; AResult is the revision stored. A row another client changed
    // since it was read is refused by the server, and the error passes on.
    void UpdateRevision(const QString& ACollectionIdentifier, const QString& ARevision, QString& AResult);
};
