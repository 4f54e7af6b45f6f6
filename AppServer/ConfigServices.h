#pragma once

class TAppServer;

// "QuorvelDBConfigRepositoryService": the settings of the table configuration by key.
void RegisterConfigServices(TAppServer& AServer);
