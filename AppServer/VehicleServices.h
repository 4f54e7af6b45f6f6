#pragma once

class TAppServer;

// The vehicle records' server side.
//   "srvVehicle" / "GETVEHICLEDATA" (registration): [the "Vehicle" rows, the "Vehicle Stats"
//     rows] of that "Registration No" as dataset streams, both empty for an unknown one.
//   "srvVehicle" / "DOESVEHICLEEXIST" (registration): true when a "Vehicle" row has it.
//   "srvVehicle" / "CHANGEREGISTRATION" (stock code, registration, old plate, new plate, notes,
//     moment): in one transaction refuses a plate another vehicle shows, starts the
//     "CHANGE_CURRENT_REG_NO" period at the moment with the note "Changed Reg No from <old>
//     to <new>.<notes>", gives every "BookVehicle" row of the registration the new plate and
//     the vehicle its CURRENT_REG_NO; true.
// Procedures of the fleet history (RESOURCE_AVAILABILITY; an open period ends at 31/12/9999):
//   create_resource_availability(resource, reference, type, context, start, associated type,
//     associated key, notes): ends the open period of that resource and type at the start,
//     then opens the new one there;
//   end_resource_availability(resource, type, moment) and end_all_resource_availability(
//     resource, moment): the periods still open at the moment end then;
//   RESOURCE_AVAIL_ALTER_START / RESOURCE_AVAILABILITY_ALTER_END (resource, date): the latest
//     "FLEET" period starts or ends at the date.
// VEHICLE_CHECK_IN(registration, booking vehicle key, fuel, mileage): the statistics row
// takes the fuel level and, when higher than it holds, the mileage; the booking vehicle row
// takes both as its check-in fuel and mileage. Statuses are the booking engine's steps.
void RegisterVehicleServices(TAppServer& AServer);
