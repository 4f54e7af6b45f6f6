#pragma once

class TAppServer;

// "QuorvelDBConfigRepositoryService": the settings of the table configuration by key, and
// its counters; "ServerClientConfigManagerService": values the server gives its clients.
void RegisterConfigServices(TAppServer& AServer);
