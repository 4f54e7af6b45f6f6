#pragma once

class TAppServer;

// "NewAllocationChartService": the allocation chart's bookings (one row per booking vehicle)
// and vehicles, whole or changed since a client's stamps, and the pushes to subscribed nodes
// after every commit that changed them (on the server's own hub connection).
void RegisterAllocationChartServices(TAppServer& AServer);
