#pragma once

#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QString>

class TdmVehicle;

VCL_DECLARE_EXCEPTION(EBrokeredVehicle, Exception)

// The vehicle side of a brokered booking over a vehicle module: a supplied vehicle is made ready
// before it goes out, taken off the fleet when it comes back, and put back on the fleet when the
// same vehicle is supplied again. Nothing is sent by itself unless said: the booking's save sends
// the vehicle module's rows.
class TdmVehicleHelperBrokeredBooking
{
public:
    explicit TdmVehicleHelperBrokeredBooking(TdmVehicle* AVehicle) : m_vehicle(AVehicle) {}

    struct TChosenVehicle
    {
        QString RegistrationNo;
        QString CurrentRegistrationNo;
    };
    // A new vehicle for the hire from AEntry to AExit (or the existing one of the typed registration,
    // back on the fleet when it was off); both texts empty when cancelled.
    void CreateVehicleForBrokeredBooking(const QString& AGroup, TChosenVehicle& AResult, TDateTime AEntry,
                                         TDateTime AExit);
    // The vehicle read again; READY with the mileage and fuel of its statistics, saved.
    void PreCheckVehicle(const QString& ARegistrationNo);
    // Returned from hire without a site and taken off the fleet at AExit; false (with the warning
    // shown, the vehicle left on the fleet) while it still has outstanding bookings or rentals.
    bool ReturnAndDefleetVehicle(const QString& ARegistrationNo, TDateTime AExit);
    void PutBackOnFleet(TDateTime AFrom, const QString& ASite);

private:
    void CheckVehicleOpen();
    TdmVehicle* m_vehicle;
};
