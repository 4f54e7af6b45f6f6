#pragma once

#include "contracts/ServiceContract.h"

// "srvVehicle": the vehicle records' server side (empty version).
namespace VehicleServiceContract {

inline constexpr char Service[] = "srvVehicle";

// The vehicle's row and its statistics row, each a dataset stream.
namespace GetVehicleData {
inline constexpr TServiceFunction Call{Service, "GETVEHICLEDATA"};
enum class Arg { RegistrationNo, Count };
enum class Reply { Vehicle, Stats, Count };
inline QVariantList Args(const QString& ARegistrationNo)
{
    return Packed<Arg>({{Arg::RegistrationNo, ARegistrationNo}});
}
} // namespace GetVehicleData

// Whether a vehicle of the registration exists.
namespace DoesVehicleExist {
inline constexpr TServiceFunction Call{Service, "DOESVEHICLEEXIST"};
enum class Arg { RegistrationNo, Count };
inline QVariantList Args(const QString& ARegistrationNo)
{
    return Packed<Arg>({{Arg::RegistrationNo, ARegistrationNo}});
}
} // namespace DoesVehicleExist

// The plate the vehicle shows changed and noted, in one transaction; the moment as a
// TDateTime value.
namespace ChangeRegistration {
inline constexpr TServiceFunction Call{Service, "CHANGEREGISTRATION"};
enum class Arg { StockCode, RegistrationNo, OldPlate, NewPlate, Notes, Moment, Count };
inline QVariantList Args(const QString& AStockCode, const QString& ARegistrationNo, const QString& AOldPlate,
                         const QString& ANewPlate, const QString& ANotes, const QVariant& AMoment)
{
    return Packed<Arg>({{Arg::StockCode, AStockCode},
                        {Arg::RegistrationNo, ARegistrationNo},
                        {Arg::OldPlate, AOldPlate},
                        {Arg::NewPlate, ANewPlate},
                        {Arg::Notes, ANotes},
                        {Arg::Moment, AMoment}});
}
} // namespace ChangeRegistration

} // namespace VehicleServiceContract
