#pragma once

// The help menu's entries and the front screen's widget.
class TRegistrations;

void RegisterHelpNeighbours(TRegistrations& registrations);
