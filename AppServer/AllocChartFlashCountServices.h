#pragma once

class TAppServer;

// "srvALLOCCHART" / "GETALLOCCHARTFLASHCOUNTS" [site id, flag]: the site's waiting work as
// [requested, unallocated, open tasks]:
// - requested: central-reservation bookings offered to the site and not yet answered (assign
//   status P or T) whose invoice site is the site, as the requested-bookings list shows them;
// - unallocated: booking vehicle rows picking up at the site that have no vehicle while the
//   booking is still to go out (UNCONFIRMED, BOOKING, OVERDUE_PU, CHECKING OUT);
// - open tasks: notes with an action date whose status is not COMPLETED, aimed at the site
//   (its id, or its id, "_" and the installation's company key) or, with no target site,
//   taken at the site.
// The flag is read and changes nothing: both callers pass false.
// "GETNOOFCRESANDUNALLOCATEDBOOKINGS" [site id, after-change flag]: [requested, unallocated],
// counted as above; the flag changes nothing.
void RegisterAllocChartFlashCountServices(TAppServer& AServer);
