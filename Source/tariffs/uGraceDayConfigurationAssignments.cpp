/*
 * Loads the grace-day assignments of one related item and gives typed access to the fields of the
 * current assignment row. The load picks a dataset by statement name and opens it only on request;
 * the accessors then work on whichever record is current.
 */
#include "Source/tariffs/uGraceDayConfigurationAssignments.h"

#include "Common/uQuorvelDataProvider.h"

void TGraceDayConfigurationAssignments::LoadGraceDayConfigurationsAssignmentsByRelatedItemID(
    const QString& ARelatedItemID, const QString& ARelatedItemType, bool AOpen)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(
            QStringLiteral("TGraceDayConfigurationAssignments.LoadGraceDayConfigurationsAssignmentsByRelatedItemID"),
            QString(), false);
        // With AOpen false the id and type bind nothing and serve only the error text below.
        if (AOpen)
            p->OpenWithParams(ds, {ARelatedItemID, ARelatedItemType});
    } catch (const Exception& e) {
        // The three-argument form of arg fills all places in one pass, so a percent sign inside an
        // id is not expanded again.
        throw EGraceDayConfigurationAssignments(QStringLiteral("Unable to load Grace Day Configuration: %1, %2 , %3")
                                                    .arg(ARelatedItemID, ARelatedItemType, e.Message()));
    }
}

QString TGraceDayConfigurationAssignments::GetGraceDayConfigurationID()
{
    return GetFieldAsString(QStringLiteral("GRACE_DAY_CONFIGURATION_ID"));
}

void TGraceDayConfigurationAssignments::SetGraceDayConfigurationID(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("GRACE_DAY_CONFIGURATION_ID"), AValue);
}

void TGraceDayConfigurationAssignments::SetRelatedItemID(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("RELATED_ITEM_ID"), AValue);
}

void TGraceDayConfigurationAssignments::SetRelatedItemType(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("RELATED_ITEM_TYPE"), AValue);
}
