#pragma once

class TAppServer;

// The posting service "SVC_POSTINGSERVICE":
// "NEXT_POSTING_LOG_NO" () -> the next POSTING_LOG_NO;
// "NEXT_OUTPUT_REFERENCE_NO" (context) -> the context's next output reference number.
// Each is drawn in one statement after the highest number POSTING_LOG holds and after every
// number drawn before, so concurrent runs, also on other servers, get distinct numbers.
void RegisterPostingServices(TAppServer& AServer);
