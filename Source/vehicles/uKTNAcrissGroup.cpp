/*
 * Selects the named queries that fill a group object, either opening them at once or leaving them
 * selected for the caller to open, and gives appended rows their key. Load failures are rethrown
 * as EqmBusinessComponentManager with the original reason in the text.
 */
#include "uKTNAcrissGroup.h"

#include "Common/qmExceptions.h"
#include "Common/qmUtils.h"
#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"
#include "middleware/mwClientQuery.h"

void TKTNAcrissGroup::LoadAssignedAcrissGroups(bool AOpen)
{
    try {
        TDataSet* query = GetDataProvider()->SelectDataset(QStringLiteral("TKTNAcrissGroup.LoadAssignedAcrissGroups"),
                                                           QString(), false);
        if (AOpen)
            GetDataProvider()->OpenWithParams(query, {});
    } catch (const std::exception& e) {
        throw EqmBusinessComponentManager(
            QStringLiteral("Unable to load Assigned Acriss Groups: %1").arg(ExceptionMessage(e)));
    }
}

void TKTNAcrissGroup::LoadAcrissGroupsFromRateCard(const QString& ARateCardID, bool AOpen)
{
    try {
        auto* query = qobject_cast<TMWClientQuery*>(GetDataProvider()->SelectDataset(
            QStringLiteral("TKTNAcrissGroup.LoadAcrissGroupsFromRateCard"), QString(), false));
        // The ID is put into the first parameter even when nothing is opened here, so that a later
        // open finds it; with AOpen it is also passed to the open call.
        if (query && query->ParamCount() > 0)
            query->Params()[0].Value = ARateCardID;
        if (AOpen)
            GetDataProvider()->OpenWithParams(query, {ARateCardID});
    } catch (const std::exception& e) {
        throw EqmBusinessComponentManager(
            QStringLiteral("Unable to load Assigned Acriss Groups: %1").arg(ExceptionMessage(e)));
    }
}

void TKTNAcrissGroup::DoAfterAppend()
{
    QString key;
    // GeneratePkey hands the key back through its argument, and it is then stored in the appended
    // row's key field.
    GeneratePkey(key);
    SetFieldValue(QStringLiteral("ACRISS_GROUP_PKEY"), key);
}

TKTNAcrissGroupManager* TKTNAcrissGroupManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TKTNAcrissGroupManager>();
}
