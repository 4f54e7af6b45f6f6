/*
 * Loads single BookVehicle rows by id, as an empty set or as the next planned changeover, and
 * joins their date and time columns into moments. The public loads go through one private Load,
 * which selects the named query and wraps failures in EBookVehicle. The manager singleton creates
 * the objects.
 */
#include "Source/booking/uBookVehicle.h"

#include "Common/uQuorvelDataProvider.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Variants.h"

void TBookVehicle::Load(const QString& AQueryName, const QVariantList& AParams, bool AOpen, const QString& AWhat)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(AQueryName, QString(), false);
        // Without AOpen the query is selected but stays closed, so the caller has to open it
        // before using rows.
        if (AOpen)
            p->OpenWithParams(ds, AParams);
    } catch (const Exception& e) {
        // Both texts go into one arg call, so a "%2" inside AWhat is not taken for a placeholder.
        throw EBookVehicle(QStringLiteral("Unable to load %1: %2").arg(AWhat, e.Message()));
    }
}

void TBookVehicle::LoadById(const QString& ABKVeh)
{
    Load(QStringLiteral("TBookVehicle.LoadById"), {ABKVeh}, true, QStringLiteral("BookVehicle \"%1\"").arg(ABKVeh));
}

void TBookVehicle::LoadEmptyBookVehicle(bool AOpen)
{
    Load(QStringLiteral("TBookVehicle.LoadEmptyBookVehicle"), {}, AOpen, QStringLiteral("empty BookVehicle"));
}

void TBookVehicle::LoadNextPlannedVehicleChangeover(const QString& ABookingNo)
{
    Load(QStringLiteral("TBookVehicle.LoadNextPlannedVehicleChangeover"), {ABookingNo}, true,
         QStringLiteral("the next planned vehicle changeover of booking \"%1\"").arg(ABookingNo));
}

void TBookVehicle::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    SetFieldValue(QStringLiteral("KTN_VERSION_NO"), 0);
}

TDateTime TBookVehicle::GetPUDateTime()
{
    // GetPUDate has dropped any time held in the date column, so the time is counted once: day
    // 45000 with "12:00" gives 45000.5.
    return TDateTime(GetPUDate() + StrToTime(GetPUTime()));
}

TDateTime TBookVehicle::GetReturnDateTime()
{
    return TDateTime(GetReturnDate() + StrToTime(GetReturnTime()));
}

void TBookVehicle::SetPUDate(TDateTime AValue)
{
    SetFieldValue(QStringLiteral("PUDate"), VarFromDateTime(AValue));
}

void TBookVehicle::SetReturnDate(TDateTime AValue)
{
    SetFieldValue(QStringLiteral("ReturnDate"), VarFromDateTime(AValue.DatePart()));
}

TBookVehicleManager::TBookVehicleManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject,
                                  [](const QString& AMessage) { throw EBookVehicle(AMessage); })
{}

TBookVehicleManager* TBookVehicleManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TBookVehicleManager>();
}

std::unique_ptr<TBookVehicle> TBookVehicleManager::NewBookVehicle()
{
    // The caller owns the object; the cast relies on CreateBusinessComponent making a
    // TBookVehicle.
    return std::unique_ptr<TBookVehicle>(static_cast<TBookVehicle*>(CreateBusinessComponent()));
}
