#pragma once

#include "contracts/ServiceContract.h"

// "VEHICLE_LOOKUP_SERVICE" (empty version): vehicle details by registration from the outside
// vehicle-data service, for a batch request document ("VehicleLookupBatchRequest") sent as
// text. The reply is [true, the "xmlVehicles" document as text] or [false, the message to
// show].
namespace VehicleLookupContract {

namespace LookupBatch {
inline constexpr TServiceFunction Call{"VEHICLE_LOOKUP_SERVICE", "VEHICLE_LOOKUP_BATCH"};
enum class Arg { RequestXml, Count };
enum class Reply { Ok, Answer, Count };
inline QVariantList Args(const QString& ARequestXml)
{
    return Packed<Arg>({{Arg::RequestXml, ARequestXml}});
}
} // namespace LookupBatch

// A due event of this type repeats the lookup; its data is "T" or "F" and then the
// registrations, each in single quotes (inner quotes doubled), separated by commas.
inline constexpr int RetryEventType = 21000;

// How an answered vehicle fills a vehicle row: each column only while it is empty. Kinds:
// 'T' text, 'I' whole number, 'F' decimal number, 'D' date text ("YYYY-MM-DD[ hh:mm[:ss]]",
// none when empty). An empty number fails the conversion: the reply is broken.
struct TVehicleColumn
{
    const char* Element;
    const char* Column;
    char Kind;
};

inline constexpr TVehicleColumn VehicleColumns[] = {
    {"CherishedTransferDate", "DATE_OF_CHERISHED_DATE_TRANSFER", 'D'},
    {"Colour", "Colour", 'T'},
    {"CO2", "CO2_EMISSIONS", 'I'},
    {"FuelType", "Fuel Type", 'T'},
    {"GrossWeight", "GVW", 'I'},
    {"RegistrationDate", "Registration Date", 'D'},
    {"IssueDateOfLatestV5", "DATE_OF_LATEST_V5", 'D'},
    {"StartDateOfCurrentKeeper", "DATE_OF_CURRENT_KEEPER", 'D'},
    {"Aspiration", "ASPIRATION", 'T'},
    {"EngineCapacity", "ENGINE_SIZE", 'I'},
    {"Gears", "GEARS", 'I'},
    {"VIN", "Chassis No", 'T'},
    {"FuelConsumptionCombinedMPG", "FUEL_CONS_COMBINED_MPG", 'F'},
    {"FuelConsumptionExtraUrbanMPG", "FUEL_CONS_EXTRA_URBAN_MPG", 'F'},
    {"FuelConsumptionUrbanColdMPG", "FUEL_CONS_URBAN_COLD_MPG", 'F'},
    {"Height", "EXT_HEIGHT", 'I'},
    {"KerbWeightMin", "KERB_WEIGHT_MIN", 'I'},
    {"KerbWeightMax", "KERB_WEIGHT_MAX", 'I'},
    {"Length", "EXT_LENGTH", 'I'},
    {"LeftRightHandDrive", "LEFT_RIGHT_HAND_DRIVE", 'T'},
    {"Make", "Make", 'T'},
    {"Model", "Model", 'T'},
    {"Model", "MODEL_OFFICIAL_NAME", 'T'},
    {"Seats", "No_Passengers", 'I'},
    {"MaxTowableBraked", "MAX_TOWABLE_MASS_BRAKED", 'I'},
    {"MaxTowableUnbraked", "MAX_TOWABLE_MASS_UNBRAKED", 'I'},
    {"Wheelbase", "WHEELBASE", 'I'},
    {"Width", "EXT_WIDTH", 'I'},
    {"MakeModelPkey", "MAKE_MODEL_PKEY", 'T'},
    {"MassInService", "MASS_IN_SERVICE", 'I'},
    {"CabType", "CAB_TYPE", 'T'},
    {"VanRoofConfig", "VAN_ROOF_CONFIG", 'T'},
    {"ABICode", "ABI_CODE", 'I'},
    {"CO2Manufacture", "CO2_MANUFACTURER", 'F'},
    {"EngineModelCode", "ENGINE_MODEL_CODE", 'T'},
    {"EngineNo", "Engine No", 'T'},
    {"VehicleLookupPkey", "VEHICLE_LOOKUP_PKEY", 'T'},
};

// How a reply's "MakeModel" writes a catalogue row ("Make and Model", key "MakeModel No"),
// overwriting what differs. Kinds 'T' text and 'I' whole number.
inline constexpr TVehicleColumn MakeModelColumns[] = {
    {"Make", "Make", 'T'},
    {"Model", "Model", 'T'},
    {"BodyStyle", "BODY_STYLE", 'T'},
    {"Transmission", "TRANSMISSION", 'T'},
    {"DriveType", "DRIVE_TYPE", 'T'},
    {"CategoryDescription", "CATEGORY_DESCRIPTION", 'T'},
    {"EngineSize", "ENGINE_SIZE", 'I'},
    {"NoOfDoors", "NUMBER_OF_DOORS", 'I'},
    {"FuelType", "FUEL_TYPE", 'T'},
    {"ModelSeries", "MODEL_SERIES", 'T'},
};

// The error codes after which a lookup is worth repeating.
inline constexpr int NotFoundCode = 1000;
inline constexpr int UnavailableCode = 120;

} // namespace VehicleLookupContract
