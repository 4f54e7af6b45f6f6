#pragma once

// Registers the accident details reports: the booking screens' "Report Accident", the front
// screen's list of submitted reports and the resending of unsent claims.
class TRegistrations;

void RegisterClaimNeighbours(TRegistrations& registrations);
