#pragma once

// Registers the reports subsystem with its callers: the bulk printer (notes, invoices,
// receipts, day sheets, vehicle jobs), the report server's reports (invoice quotes, the
// changeover's check sheet), the report dialog controls, and the front screen's report viewer.
class TRegistrations;

void RegisterReportNeighbours(TRegistrations& registrations);
