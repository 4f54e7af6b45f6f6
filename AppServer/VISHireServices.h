#pragma once

class TAppServer;

// The insurance scheme's service "VISHIRE_SERVICE" as the program's own stand-in of the scheme.
// "CONST_VISHIRE_SEND_TERMINATION_INSURANCE_INSTRUCTION_XML" (TerminateInsuranceRequest text):
//   [true, TerminateInsuranceResponse text] ending the named policy of the booking now at its
//   quoted cost (a policy already ended answers its end again), Success false for a policy the
//   booking does not hold;
//   [false, message] for a text that is not such a request. The history rows are the client's
//   to write.
// "VISHIRE_SEND_CLAIM_DOCUMENTS" (booking, vehicle row, rental agreement file, registration, rental
//   number, claim reference, driver count, vehicle changes): [true, ""] for a vehicle row of the
//   booking and a reference of one to seven characters, else [false, reason].
void RegisterVISHireServices(TAppServer& AServer);
