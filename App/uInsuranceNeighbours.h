#pragma once

// Registers what the booking and vehicle subsystems use of the insurance windows and log, and
// what the insurance windows use of the shared records.
class TRegistrations;

void RegisterInsuranceNeighbours(TRegistrations& registrations);
