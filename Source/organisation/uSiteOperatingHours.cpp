/*
 * Loads and edits the opening hours of a site and marks them as changed after a save. The save
 * hook goes through the shared manager, which gives the whole collection a new revision key, so a
 * change at one site renews the revision for all of them.
 */
#include "Source/organisation/uSiteOperatingHours.h"

#include "Common/uCollectionRevision.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"

void TSiteOperatingHours::LoadSiteOperatingHoursForSite(const QString& ASiteID)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds =
            p->SelectDataset(QStringLiteral("TSiteOperatingHours.LoadSiteOperatingHoursForSite"), QString(), false);
        p->OpenWithParams(ds, {ASiteID});
    } catch (const Exception& e) {
        // The two-argument form of arg fills both markers in one pass, so a "%2" inside the site
        // id is not taken for a marker.
        throw ESiteOperatingHoursManager(
            QStringLiteral("Unable to load site operating hours for site id \"%1\": %2").arg(ASiteID, e.Message()));
    }
}

TDateTime TSiteOperatingHours::GetOpenTime()
{
    return GetFieldAsDateTime(QStringLiteral("OPEN_TIME"));
}
TDateTime TSiteOperatingHours::GetCloseTime()
{
    return GetFieldAsDateTime(QStringLiteral("CLOSE_TIME"));
}
bool TSiteOperatingHours::GetIsOpen()
{
    return GetFieldAsBoolean(QStringLiteral("IS_OPEN"));
}
int TSiteOperatingHours::GetWeekDay()
{
    return GetFieldAsInteger(QStringLiteral("WEEK_DAY"));
}
void TSiteOperatingHours::SetOpenTime(TDateTime AValue)
{
    SetFieldValue(QStringLiteral("OPEN_TIME"), QVariant::fromValue(AValue));
}
void TSiteOperatingHours::SetCloseTime(TDateTime AValue)
{
    SetFieldValue(QStringLiteral("CLOSE_TIME"), QVariant::fromValue(AValue));
}
void TSiteOperatingHours::SetIsOpen(bool AValue)
{
    // The flag is converted to the database's own form of a boolean before it is stored, so don't
    // pass the bool straight through.
    SetFieldValue(QStringLiteral("IS_OPEN"), TQuorvelDataLayer::BoolToDBBool(AValue));
}
void TSiteOperatingHours::SetSiteID(const QString& AValue)
{
    SetFieldValue(QStringLiteral("SITE_ID"), AValue);
}
void TSiteOperatingHours::SetWeekDay(int AValue)
{
    SetFieldValue(QStringLiteral("WEEK_DAY"), AValue);
}

void TSiteOperatingHours::DoAfterSave()
{
    TQuorvelBusinessObject::DoAfterSave();
    TSiteOperatingHoursManager::GetInstance()->UpdateRevision();
}

void TSiteOperatingHours::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    // Only null numeric fields are filled here. The site id and the week day still have to be set
    // by whoever appends the row.
    TQuorvelDataLayer::ZeroNullNumericFields(GetDataset());
}

TSiteOperatingHoursManager* TSiteOperatingHoursManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TSiteOperatingHoursManager>();
}

std::unique_ptr<TSiteOperatingHours> TSiteOperatingHoursManager::NewSiteOperatingHours()
{
    // The unchecked cast holds because CreateBusinessComponent makes a TSiteOperatingHours. The
    // caller owns the object.
    return std::unique_ptr<TSiteOperatingHours>(static_cast<TSiteOperatingHours*>(CreateBusinessComponent()));
}

void TSiteOperatingHoursManager::UpdateRevision()
{
    QString key, stored;
    // A new GUID each time makes the revision differ from any earlier one, even when the same
    // hours are saved again.
    TQuorvelDataLayer::NewGuidKey(key);
    TCollectionRevisionManager::GetInstance()->UpdateRevision(QStringLiteral("SITE_OPERATING_HOURS"), key, stored);
}
