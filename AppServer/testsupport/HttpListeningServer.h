#pragma once

#include "AppServer/AppServer.h"
#include "TestDatabases.h"

#include <memory>

// A started server over ADb that also answers on its HTTP port (the portal and outside-service
// stand-ins), on free loopback ports.
inline std::unique_ptr<TAppServer> NewHttpListeningServer(const TTestDatabase& ADb, const TMWKey& AKey)
{
    TAppServerOptions options;
    options.Port = 0;
    options.DatabaseUrl = ADb.UrlText();
    options.HttpListen = true;
    options.PasswordIterations = TestPasswordIterations;
    options.SyncCommits = TestSyncCommits;
    auto server = std::make_unique<TAppServer>(options, AKey);
    server->Start();
    return server;
}
