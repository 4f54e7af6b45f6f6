#pragma once

// Registers the payments window and card cipher that the booking engine uses
// (IBookingPayments), and frees the payments' service helper at shutdown.
void RegisterPaymentNeighbours();
void UnregisterPaymentNeighbours();
