#pragma once

// Registers the invoice screens with their callers (the client, vehicle, note and booking
// windows), their neighbours above the billing library (booking screens, parties, vehicles,
// notes), the posting manager's dry-run invoice controller, and the front screen's invoice
// entries.
class TRegistrations;

void RegisterInvoiceNeighbours(TRegistrations& registrations);
