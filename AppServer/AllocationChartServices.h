#pragma once

class TAppServer;

// "NewAllocationChartService": the allocation chart's bookings (one row per booking vehicle)
// and vehicles, whole or changed since a client's stamps, and the pushes to subscribed nodes
// after every commit that changed them (on the server's own hub connection).
// Also "ALLOCCHART" "GETDATA" [date, stamp, site, deletion stamp]: the vehicles (of the site's
// current vehicles, all without a site) changed since the stamp, whole below 1980-01-01 00:01,
// each with the status letter, the segment character and a two-character site of the 56 half
// days from the date -> ["OK", stamp, rows, null, deletion stamp (0 without deletions),
// deleted registrations], or ["NOUPDATES", ""] when nothing changed; and "srvALLOCCHART"
// "MOVEBOOKING" [booking vehicle row, registration] and "REJECTCRESBOOKING" [booking], each
// true when it was done.
void RegisterAllocationChartServices(TAppServer& AServer);
