#pragma once

class TAppServer;

// "MethodOfPayment" "CanModifyMethodOfPayment" (method name) -> true while no payment,
// deferred or not, uses the method (names compared without case); a method in use may be
// neither changed nor deleted.
void RegisterPaymentServices(TAppServer& AServer);
