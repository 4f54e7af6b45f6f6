#pragma once

// Registers the allocation chart's data engine with the start-up tasks, and its end.
class TRegistrations;

void RegisterAllocationChartNeighbours(TRegistrations& registrations);
