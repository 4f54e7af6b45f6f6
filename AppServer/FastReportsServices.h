#pragma once

class TAppServer;

// The report server, "kbmMWFastReportsService" (see FastReportsContract):
// "RUN_REPORT": a report of the reports folder rendered with the caller's variables; a layout
//   with a dialog page first sends the page (status 3) and keeps a dialog session for the user
//   who asked, until the answer, "CANCEL_DIALOG_SESSION" or the time-out (status 6). Status 4
//   for a name that is no report, 5 with the code and the reason when rendering fails.
// "GET_SERVER_VARIABLE": "SERVER_NAME", and "SERVER_REPORTS_LIST" (caption, path, description
//   per report, one a line); 404 for any other name.
void RegisterFastReportsServices(TAppServer& AServer);
