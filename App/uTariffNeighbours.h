#pragma once

// The tariff screens' entries and the site list of the fuel-price grid.
class TRegistrations;

void RegisterTariffNeighbours(TRegistrations& registrations);
