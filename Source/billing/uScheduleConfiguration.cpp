/*
 * Reads and writes schedule configuration rows. The public load methods choose a named query and
 * its parameters and hand them to Load, which opens the dataset, moves to the first row and
 * rethrows an Exception as EScheduleConfiguration. The frequency is translated to and from its
 * stored name by TScheduleComponentsManager. The interval and duration setters refuse 0 before
 * they touch the field.
 */
#include "uScheduleConfiguration.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"

// AParams must follow the parameter order of the query, with the value for ACondition last, as
// LoadScheduleConfigurationByID does. The condition is added to the SQL before the dataset is
// opened, since it has to be part of the text that runs.
void TScheduleConfiguration::Load(const QString& AQueryName, const QString& ACondition, const QVariantList& AParams)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(AQueryName, QString(), false);
        if (!ACondition.isEmpty()) {
            TQuorvelDataLayer* dl = QuorvelDataLayer();
            dl->SetSQL(ds, TQuorvelDataLayer::AddWhereClause(dl->GetSQL(ds), ACondition, true));
        }
        p->OpenWithParams(ds, AParams);
        First();
    } catch (const Exception& e) {
        throw EScheduleConfiguration(QStringLiteral("Unable to load Schedule Configuration: %1").arg(e.Message()));
    }
}

void TScheduleConfiguration::LoadScheduleConfigurationByRelatedItemIDAndTypeAndScheduleType(
    const QString& ARelatedItemID, const QString& ARelatedItemType, const QString& AScheduleType)
{
    Load(QStringLiteral(
             "TScheduleConfigurationDataProvider.LoadScheduleConfigurationByRelatedItemIDAndTypeAndScheduleType"),
         QString(), {ARelatedItemID, ARelatedItemType, AScheduleType});
}

// The company-wide row is an ordinary row whose related item ID and type are both the word GLOBAL,
// so the general load finds it.
void TScheduleConfiguration::LoadGlobalScheduleConfiguration(const QString& AScheduleType)
{
    LoadScheduleConfigurationByRelatedItemIDAndTypeAndScheduleType(QStringLiteral("GLOBAL"), QStringLiteral("GLOBAL"),
                                                                   AScheduleType);
}

void TScheduleConfiguration::LoadScheduleConfigurationByID(const QString& AID, const QString& ARelatedItemType)
{
    if (ARelatedItemType.isEmpty())
        Load(QStringLiteral("TScheduleConfigurationDataProvider.LoadScheduleConfigurationByID"), QString(), {AID});
    else
        Load(QStringLiteral("TScheduleConfigurationDataProvider.LoadScheduleConfigurationByID"),
             QStringLiteral("RELATED_ITEM_TYPE=:ARelatedItemType"), {AID, ARelatedItemType});
}

TScheduleFrequency TScheduleConfiguration::GetFrequency()
{
    return TScheduleComponentsManager::GetFrequencyByName(GetFieldAsString(QStringLiteral("FREQUENCY")));
}

void TScheduleConfiguration::SetFrequency(TScheduleFrequency AValue)
{
    SetFieldAsString(QStringLiteral("FREQUENCY"), TScheduleComponentsManager::GetFrequencyName(AValue));
}

// Only 0 is refused, which is also what the Validate methods return for bad text. Negative values
// must pass, because -1 stands for the last day of the month.
void TScheduleConfiguration::SetInterval(int AValue)
{
    if (AValue == 0)
        throw EScheduleComponentsManager(QStringLiteral("Invalid Interval"));
    SetFieldValue(QStringLiteral("INTERVAL"), AValue);
}

void TScheduleConfiguration::SetDuration(int AValue)
{
    if (AValue == 0)
        throw EScheduleComponentsManager(QStringLiteral("Invalid Duration"));
    SetFieldValue(QStringLiteral("DURATION"), AValue);
}

// The base step runs first, then the new row gets its generated key.
void TScheduleConfiguration::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    QString key;
    GeneratePkey(key);
    SetPkey(key);
}
