/*
 * Keeps the list of one client's additional drivers: it loads the rows by client number, reads and
 * writes fields of the current row, and moves to the row flagged as default or primary. The flags
 * are written as -1 or 0 and the manager searches for exactly -1, so both sides must agree on that
 * value. An appended row gets its own key at once, while the client and driver ids are left for
 * the caller to set.
 */
#include "uClientAdditionalDrivers.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelDataProvider.h"

void TClientAdditionalDrivers::LoadClientAdditionalDrivers(const QString& AClientNo)
{
    try {
        GetDataProvider()->OpenWithParams(
            GetDataProvider()->SelectDataset(QStringLiteral("TClientAdditionalDrivers.LoadClientAdditionalDrivers"),
                                             QString(), false),
            {AClientNo});
    } catch (const std::exception& e) {
        throw EClientAdditionalDriversManager(
            QStringLiteral("Unable to load client additional drivers for client \"%1\": %2")
                .arg(AClientNo, ExceptionMessage(e)));
    }
}

QString TClientAdditionalDrivers::GetAddDriverClientID()
{
    return GetFieldAsString(QStringLiteral("ADD_DRIVER_CLIENT_ID"));
}
bool TClientAdditionalDrivers::IsDefault()
{
    return GetFieldAsInteger(QStringLiteral("DEFAULT_DRIVER")) != 0;
}
bool TClientAdditionalDrivers::IsPrimary()
{
    return GetFieldAsInteger(QStringLiteral("PRIMARY_DRIVER")) != 0;
}
void TClientAdditionalDrivers::SetAddDriverClientID(const QString& AValue)
{
    SetFieldValue(QStringLiteral("ADD_DRIVER_CLIENT_ID"), AValue);
}
void TClientAdditionalDrivers::SetClientID(const QString& AValue)
{
    SetFieldValue(QStringLiteral("CLIENT_ID"), AValue);
}
void TClientAdditionalDrivers::SetDefaultDriver(bool AValue)
{
    // Stored as -1 because LocateDefaultDriver looks for that value; a 1 would still read as true
    // in IsDefault but would not be found.
    SetFieldValue(QStringLiteral("DEFAULT_DRIVER"), AValue ? -1 : 0);
}
void TClientAdditionalDrivers::SetPrimaryDriver(bool AValue)
{
    SetFieldValue(QStringLiteral("PRIMARY_DRIVER"), AValue ? -1 : 0);
}

void TClientAdditionalDrivers::DoAfterAppend()
{
    QString key;
    GeneratePkey(key);
    SetFieldValue(QStringLiteral("CLIENT_ADDITIONAL_DRIVERS_ID"), key);
}

TClientAdditionalDriversManager* TClientAdditionalDriversManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TClientAdditionalDriversManager>();
}

bool TClientAdditionalDriversManager::LocateDefaultDriver(TClientAdditionalDrivers* AList)
{
    // A hit changes the list's current row, so the getters and setters then work on that driver.
    return AList->Locate(QStringLiteral("DEFAULT_DRIVER"), -1);
}

bool TClientAdditionalDriversManager::LocatePrimaryDriver(TClientAdditionalDrivers* AList)
{
    return AList->Locate(QStringLiteral("PRIMARY_DRIVER"), -1);
}
