#pragma once

// The booking engine's neighbours (clients, mobile jobs, insurance, documents, invoicing), the booking screens and the booking and billing entries.
class TRegistrations;

void RegisterBookingNeighbours(TRegistrations& registrations);
