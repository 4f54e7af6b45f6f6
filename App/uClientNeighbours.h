#pragma once

// The client windows and the note and tag screens they open, built by the records and client subsystems; the client set-up entries.
class TRegistrations;

void RegisterClientNeighbours(TRegistrations& registrations);
