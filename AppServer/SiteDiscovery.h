#pragma once

#include <QString>

class TServerHttp;
class TAppServer;

// The discovery service of the sites on the server's HTTP port:
// GET /quorvel-farm-web-client/getCompanyDetailsByPinNo/<PIN> answers the site's record as
// JSON with this server's address, port and load balancer, or an empty body for an unknown
// PIN. With QUORVEL_FARM_USER and QUORVEL_FARM_PASSWORD set in the environment, a request
// without those basic-authentication credentials is refused (401). A peer that keeps naming
// unknown PINs waits a growing delay between tries (429 with Retry-After until it is over).
// All requests share one database connection of the HTTP thread.
//
// When no site is recorded yet, a demonstration site is added with a generated PIN, which
// is printed on the console this once (never to the log file). An empty AHost hands out the
// address each request arrived on. Call in the thread of AHttp.
void RegisterSiteDiscovery(TServerHttp& AHttp, TAppServer& AServer, const QString& AHost);
