#pragma once

// Registers the payments window and card cipher that the booking engine uses
// (IBookingPayments), the card dialog's postcode lookup (IBillingPostcodes), and frees the payments' service helper at shutdown.
class TRegistrations;

void RegisterPaymentNeighbours(TRegistrations& registrations);
