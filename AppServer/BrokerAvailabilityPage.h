#pragma once

#include <QString>

class QSqlDatabase;
class TAppServer;
class TServerHttp;

// The broker network's availability page as this stand-in serves it, "/quorvel/find": for a
// peer on this machine, with a log-on token, a page naming the search (moments, location,
// group) and saying that no supplier of the network answers here. Other peers get 403, a
// search without a token 401.
void RegisterBrokerAvailabilityPage(TServerHttp& AHttp);

// The address clients put before "/quorvel/find" (KTN_BASE_ADDRESS): this server's, unless
// the setting names another place.
QString BrokerAvailabilityBaseURL(const QString& AHost, quint16 AHttpPort);
void EnsureBrokerAvailabilitySetting(TAppServer& AServer, QSqlDatabase& ADb, const QString& AHost, quint16 AHttpPort);
