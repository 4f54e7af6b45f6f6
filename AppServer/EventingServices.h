#pragma once

class TAppServer;

// "QUORVEL_EVENTING_SERVICE_NAME": events created by clients, stored in evt_event.
void RegisterEventingServices(TAppServer& AServer);
