/*
 * Gives business objects a text key and typed access to their query and data provider. Key reads
 * and writes both go through GetKeyFieldName, so a subclass names its key field in one place.
 */
#include "Common/uQuorvelBusinessObject.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "middleware/mwClientQuery.h"

QString TQuorvelBusinessObject::GetPkey()
{
    return GetFieldAsString(GetKeyFieldName());
}

void TQuorvelBusinessObject::SetPkey(const QString& AValue)
{
    SetFieldValue(GetKeyFieldName(), AValue);
}

TMWClientQuery* TQuorvelBusinessObject::GetQuery()
{
    // Null when the dataset is missing or of another class, so callers have to check.
    return qobject_cast<TMWClientQuery*>(GetDataset());
}

TQuorvelDataProvider* TQuorvelBusinessObject::GetDataProvider()
{
    return qobject_cast<TQuorvelDataProvider*>(DataProvider());
}

void TQuorvelBusinessObject::LoadFromVariant(const QVariant& AValue)
{
    // Relies on CreateDataProvider: a subclass that overrides it must still return a
    // TQuorvelDataProvider or a descendant, because GetDataProvider gives null for other classes.
    GetDataProvider()->LoadFromVariant(AValue);
}

void TQuorvelBusinessObject::GeneratePkey(QString& AKey)
{
    TQuorvelDataLayer::NewGuidKey(AKey);
}

TqmDBDataProvider* TQuorvelBusinessObject::CreateDataProvider()
{
    return new TQuorvelDataProvider();
}

TQuorvelBusinessObject* TQuorvelBusinessObjectManager::CreateBusinessObject()
{
    // CreateBusinessComponent ends here too, so a concrete manager must override this method.
    throw EQuorvelBusinessObjectManager(QStringLiteral("Not implemented!"));
}
