#pragma once

// Registers what the vehicle windows use of the subsystems above them, and the front screen's
// "Vehicles" entry.
class TRegistrations;

void RegisterVehicleNeighbours(TRegistrations& registrations);
