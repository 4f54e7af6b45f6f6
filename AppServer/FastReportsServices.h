#pragma once

class TAppServer;

// The report server, "kbmMWFastReportsService" (see FastReportsContract), over the layouts of
// the reports folder (ServerReports.h):
// "RUN_REPORT": the report rendered with the caller's variables, each also a parameter of its
//   statements. A layout with a dialog page first sends the page (status 3) and keeps a dialog
//   session for the user who asked, until the answer, "CANCEL_DIALOG_SESSION" or the time-out
//   (status 6). The answer gives values only, for the controls of the layout's own page: a
//   site list binds one value per key (<name>_ALL is 1 when it holds none, "All Sites"), a date
//   the start of its day (<name>_NEXT the start of the next). Status 4 for a name that is no
//   report, 5 with the code and the reason when it cannot be rendered.
// "GET_SERVER_VARIABLE": "SERVER_NAME", and "SERVER_REPORTS_LIST" (caption, path, description
//   per report, one a line); 404 for any other name.
void RegisterFastReportsServices(TAppServer& AServer);
