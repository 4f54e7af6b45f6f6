#pragma once

class TAppServer;

// "UTILIZATION_REPORTS" (Platform/contracts/UtilizationReportsContract.h): the vehicles'
// statistics of a period ("VSTATS1") and the account statistics with the clients' grace-day
// configurations ("ACCOUNTSTATS1"), each one dataset stream, for holders of the front screen's
// utilisation reports item.
void RegisterUtilizationReportServices(TAppServer& AServer);
