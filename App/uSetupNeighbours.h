#pragma once

// Registers what the system set-up window shows of the records above it: the site's own
// details, the corporate associations and the client document types.
class TRegistrations;

void RegisterSetupNeighbours(TRegistrations& registrations);
