/*
 * Reads and writes the rows that tie a value list to a related item. A load picks a named dataset
 * through the data provider, the accessors then work on the current row by field name, and an
 * appended row gets its key here.
 */
#include "Source/attributes/uListAssignment.h"

#include "Common/uQuorvelDataProvider.h"
#include "Source/attributes/uListManager.h"

void TListAssignment::LoadByRelatedItemType(const QString& ARelatedItemType, bool AOpen)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TListAssignment.LoadByRelatedItemType"), QString(), false);
        // With AOpen false the dataset is only selected and no rows are fetched here.
        if (AOpen)
            p->OpenWithParams(ds, {ARelatedItemType});
    } catch (const Exception& e) {
        throw EListManager(QStringLiteral("Unable to load List Assignments for RelatedItemType \"%1\": %2")
                               .arg(ARelatedItemType, e.Message()));
    }
}

QString TListAssignment::GetListID()
{
    return GetFieldAsString(QStringLiteral("LIST_ID"));
}
void TListAssignment::SetListID(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("LIST_ID"), AValue);
}

void TListAssignment::SetRelatedItemID(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("RELATED_ITEM_ID"), AValue);
}

void TListAssignment::SetRelatedItemType(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("RELATED_ITEM_TYPE"), AValue);
}

void TListAssignment::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    QString key;
    GeneratePkey(key);
    SetPkey(key);
}
