/*
 * Loads the extra drivers of a booking, marks one as primary and gives new rows their key. The
 * manager is the singleton that creates these objects. SetPrimaryDriver works on the rows already
 * loaded, so a load has to come first.
 */
#include "Source/booking/uAdditionalDriver.h"

#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDataProvider.h"

void TAdditionalDriver::LoadAllDriversForBooking(const QString& ABookingNo)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TAdditionalDriver.AllDriversForBooking"), QString(), false);
        p->OpenWithParams(ds, {ABookingNo});
    } catch (const Exception& e) {
        throw EAdditionalDriver(QStringLiteral("Unable to load AdditionalDrivers : %1").arg(e.Message()));
    }
}

void TAdditionalDriver::SetPrimaryDriver(const QString& AAddDrvNo)
{
    // Checked up front, so a closed dataset fails before any row is touched.
    if (!IsActive())
        throw EAdditionalDriver(QStringLiteral("Please ensure that the dataset is open"));
    const QString key = QStringLiteral("AddDrv No");
    const QString primary = QStringLiteral("PrimaryDriver");
    First();
    while (!Eof()) {
        // Database boolean, -1 for true. A number that matches no row leaves every row at 0.
        SetFieldValue(primary, GetFieldAsString(key) == AAddDrvNo ? -1 : 0);
        Post();
        Next();
    }
}

void TAdditionalDriver::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    SetFieldAsString(QStringLiteral("AddDrv No"), QuorvelApplication()->GetNextID(QStringLiteral("#")));
}

TAdditionalDriverManager::TAdditionalDriverManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject,
                                  [](const QString& AMessage) { throw EAdditionalDriverManager(AMessage); })
{}

TAdditionalDriverManager* TAdditionalDriverManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TAdditionalDriverManager>();
}

std::unique_ptr<TAdditionalDriver> TAdditionalDriverManager::NewAdditionalDriver()
{
    // The cast holds because CreateBusinessComponent makes a TAdditionalDriver; the caller owns
    // it.
    return std::unique_ptr<TAdditionalDriver>(static_cast<TAdditionalDriver*>(CreateBusinessComponent()));
}
