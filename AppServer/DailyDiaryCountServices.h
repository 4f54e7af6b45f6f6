#pragma once

class TAppServer;

// "GROUPED_DAILY_DIARY_COUNTS" [site id] (called by its service name): the site's invoicing
// backlog from "Invoice Header", as [site id, interim bills, unposted, unprinted and unemailed]:
// - interim bills: numbered interim bills of the site whose booking has no final invoice yet;
// - unposted: numbered invoices of the site not posted to the accounts;
// - unprinted and unemailed: numbered invoices of the site neither printed ("P") nor e-mailed.
void RegisterDailyDiaryCountServices(TAppServer& AServer);
