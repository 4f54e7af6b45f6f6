#pragma once

#include <QString>

class QSqlDatabase;
class TAppServer;
class TServerHttp;

// The cloud file storage, as a local stand-in on the server's HTTP port, speaking what the
// client's storage client sends:
//   POST <address>/storage/tokens                       identity: the API-key credentials XML
//                                                       of the account RACKSPACE_USER_NAME /
//                                                       RACKSPACE_API_PKEY give an access
//                                                       document with a token and the storage
//                                                       and CDN endpoints
//   PUT  /storage/v1/<tenant>/<container>               creates a container (201, 202 when it exists)
//   PUT  /storage/cdn/<tenant>/<container>              publishes it; "X-Cdn-Uri" names its public address
//   PUT, GET, DELETE /storage/v1/<tenant>/<container>/<object>   store (201), fetch, delete (204; 404 when absent)
//   GET  /storage/public/<container>/<object>           a published container's object, without a token
// Every call but the token and the public read needs "X-Auth-Token" of a token given within
// the last 12 hours. The objects live in the server's database (table storage_object), so
// servers that share one database share the files. Call in the thread of AHttp.
void RegisterStorageService(TServerHttp& AHttp, TAppServer& AServer);

// The identity address a client's RACKSPACE_AUTH_ADDRESS names for this stand-in.
QString StorageServiceAuthURL(const QString& AHost, quint16 AHttpPort);

// Points RACKSPACE_AUTH_ADDRESS at this stand-in unless another address was configured, and
// sets a generated RACKSPACE_API_PKEY when none is set. ADb is a connection of AServer's database.
void EnsureStorageServiceSettings(TAppServer& AServer, QSqlDatabase& ADb, const QString& AHost, quint16 AHttpPort);

// The largest object the stand-in stores.
constexpr qint64 StorageServiceMaxObjectSize = 64LL * 1024 * 1024;
