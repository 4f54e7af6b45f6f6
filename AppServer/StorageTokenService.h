#pragma once

class TAppServer;

// The cloud file storage's token, asked for by the server with the storage account's key
// (RACKSPACE_API_PKEY, a secret that never reaches a client): service
// "OnlineStorageService", function "GetToken" () -> [token, storage tenant, storage URL,
// CDN tenant, CDN management URL], from the identity service RACKSPACE_AUTH_ADDRESS names
// (the server's own stand-in unless another is configured). A refused or failed request is
// "File storage is not available: ..."; the key is in no reply and no message.
void RegisterStorageTokenService(TAppServer& AServer);
