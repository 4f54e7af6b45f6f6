#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/qmExceptions.h"

#include <memory>

VCL_DECLARE_EXCEPTION(EAdditionalDriver, EQuorvelBusinessObject)
VCL_DECLARE_EXCEPTION(EAdditionalDriverManager, EqmBusinessComponentManager)

// Rows of "Additional Driver": the drivers of a booking besides the hirer.
class TAdditionalDriver : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("AddDrv No"); }

    // EAdditionalDriver "Unable to load AdditionalDrivers : %s".
    void LoadAllDriversForBooking(const QString& ABookingNo);
    // Marks the one row of the driver as primary and every other row not; the caller saves.
    // EAdditionalDriver "Please ensure that the dataset is open" on a closed dataset.
    void SetPrimaryDriver(const QString& AAddDrvNo);

protected:
    // A new row takes the application's next "#" key.
    void DoAfterAppend() override;
};

class TAdditionalDriverManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    // EAdditionalDriverManager "Singleton violation for TAdditionalDriverManager" for a second one.
    explicit TAdditionalDriverManager(TComponent* AOwner = nullptr);

    static TAdditionalDriverManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return new TAdditionalDriver(); }
    std::unique_ptr<TAdditionalDriver> NewAdditionalDriver();
};
