#pragma once

class TAppServer;

// "MANAGEMENTREPORTS": the rows of the standard reports, one dataset stream per call, and
// "GETTARIFFDETS", the rate grid of a charge group and rate (Platform/contracts/
// ManagementReportsContract.h). Every argument is bound, never written into a statement; a site
// of "All" means every site. "INVOICE" of the same service stays with the day sheets.
void RegisterManagementReportServices(TAppServer& AServer);
