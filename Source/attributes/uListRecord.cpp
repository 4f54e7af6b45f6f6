/*
 * Loads the value lists and gives access to the current one's name. A failed load is raised again
 * as EListManager with the original message.
 */
#include "Source/attributes/uListRecord.h"

#include "Common/uQuorvelDataProvider.h"
#include "Source/attributes/uListManager.h"
#include "memtable/DataSet.h"

void TListRecord::LoadLists()
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TListRecord.LoadLists"), QString(), false);
        p->OpenWithParams(ds, {});
    } catch (const Exception& e) {
        throw EListManager(QStringLiteral("Unable to load Lists: %1").arg(e.Message()));
    }
}

QString TListRecord::GetListName()
{
    return GetFieldAsString(QStringLiteral("LIST_NAME"));
}

void TListRecord::SetListName(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("LIST_NAME"), AValue);
}

void TListRecord::DoAfterAppend()
{
    // The base class step runs first; then the row gets a generated key, the LIST_ID by which
    // items name their list.
    TQuorvelBusinessObject::DoAfterAppend();
    QString key;
    GeneratePkey(key);
    SetPkey(key);
}
