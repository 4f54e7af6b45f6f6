/*
 * Prepares records for new availability periods. A caller first selects the empty query, then
 * appends a row, which gets its key and an open end date by itself, and then fills in the
 * resource, type, associated record and start through the setters. The setters only change fields
 * of the current row; nothing here writes to the database.
 */
#include "uResourceAvailability.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelDataProvider.h"

namespace uResourceAvailability {

void TResourceAvailability::LoadEmptyResourceAvailability(bool AOpen)
{
    try {
        TDataSet* query = GetDataProvider()->SelectDataset(
            QStringLiteral("TResourceAvailability.LoadEmptyResourceAvailability"), QString(), false);
        if (AOpen)
            GetDataProvider()->OpenWithParams(query, {});
    } catch (const std::exception& e) {
        throw EResourceAvailabilityManager(
            QStringLiteral("Unable to load empty ResourceAvailability: %1").arg(ExceptionMessage(e)));
    }
}

// The end date is a day count from 30/12/1899, the zero of TDateTime: 2958465 days later is
// 31/12/9999, at midnight because there is no fraction.
void TResourceAvailability::DoAfterAppend()
{
    QString key;
    GeneratePkey(key);
    SetFieldValue(QStringLiteral("RESOURCE_AVAILABILITY_PKEY"), key);
    // A new period is open: it ends at 31/12/9999 until something ends it.
    SetFieldValue(QStringLiteral("END_DT"), QVariant::fromValue(TDateTime(2958465.0)));
}

void TResourceAvailability::SetAscociatedRecPkey(const QString& AValue)
{
    SetFieldValue(QStringLiteral("ASCOCIATED_REC_PKEY"), AValue);
}

void TResourceAvailability::SetAscociatedRecType(const QString& AValue)
{
    SetFieldValue(QStringLiteral("ASCOCIATED_REC_TYPE"), AValue);
}

void TResourceAvailability::SetContext2(const QString& AValue)
{
    SetFieldValue(QStringLiteral("CONTEXT2"), AValue);
}

void TResourceAvailability::SetResourceAvailabilityTypePkey(const QString& AValue)
{
    SetFieldValue(QStringLiteral("RESOURCE_AVAILABILITY_TYPE_PKEY"), AValue);
}

void TResourceAvailability::SetResourcePkey(const QString& AValue)
{
    SetFieldValue(QStringLiteral("RESOURCE_PKEY"), AValue);
}

void TResourceAvailability::SetResourceRef(const QString& AValue)
{
    SetFieldValue(QStringLiteral("RESOURCE_REF"), AValue);
}

void TResourceAvailability::SetStartDt(TDateTime AValue)
{
    // fromValue keeps the value in the variant as a TDateTime, as the end date is stored after an
    // append.
    SetFieldValue(QStringLiteral("START_DT"), QVariant::fromValue(AValue));
}

TResourceAvailabilityManager* TResourceAvailabilityManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TResourceAvailabilityManager>();
}

} // namespace uResourceAvailability
