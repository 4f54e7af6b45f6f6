#pragma once

// The site, company and supplier entries, and the broker network's set-up entries.
class TRegistrations;

void RegisterOrganisationNeighbours(TRegistrations& registrations);
