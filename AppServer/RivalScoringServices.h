#pragma once

class TAppServer;
class TServerDatabase;
class QSqlDatabase;

// The driver scoring scheme's services over RIVAL_SCORING_RULE and RIVAL_EXCESS_BAND:
// "RIVAL_INSURANCE_SCORING_SERVICE" (booking) and "RIVAL_INSURANCE_SCORING_TEST_SERVICE" (one
// imaginary driver) answer [true, basis driver, damage excess, theft excess, cannot calculate,
// refusal, driver scores stream]; "BOOKINGSERVICE" "VALIDATE_RIVAL_INSURANCE" answers [true,
// message, refused, authorisation required, excess increase].
//
// How a driver is scored: the sum of SCORE over the rows that match him, numeric rules by
// MIN_VALUE <= value < MAX_VALUE (age and years since the test in whole years on the day,
// identity document age in months), list rules by ACTUAL_VALUE equal to the status or payment
// name ignoring case. A booking's drivers are the hirer (unless "Client Not Driver") and its
// "Additional Driver" rows; the booking keeps no identity document age, payment method or
// collision damage waiver, so its drivers are scored without ID_AGE and METHOD_OF_PAYMENT rows
// and against the bands without CDW.
// The driver's band is the row of his score (MIN_VALUE <= score < MAX_VALUE) and CDW flag.
// Cover is refused when a driver's age matches no DRIVER_AGE row; the excesses cannot be
// calculated when a driver has no date of birth or date of test, or his score has no band.
// The recommended excesses are those of the driver with the highest damage excess (the first
// of equals), who is the basis driver.
// Validation: towing or carriage for hire or reward refuses cover; a listed occupation needs
// the insurer's authorisation; each gives one line of the message (lines joined by CR LF).
void RegisterRivalScoringServices(TAppServer& AServer);

// The demonstration company's access code to the scheme's settings.
void SeedDemoRivalScheme(const TServerDatabase& ADatabase, QSqlDatabase& ADb);
