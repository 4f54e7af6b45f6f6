#pragma once

class TRegistrations;

// The accounts posting: the controllers of each configuration class, the billing list's
// verify run and the day sheet posting.
void RegisterPostingNeighbours(TRegistrations& registrations);
