#pragma once

#include "contracts/ServiceContract.h"

// "OnlineStorageService" (empty version): a file-storage token the server draws with the
// company's storage account, so that the account's key stays on the server.
namespace StorageTokenContract {
namespace GetToken {
inline constexpr TServiceFunction Call{"OnlineStorageService", "GetToken"};
enum class Reply { Token, StorageTenantId, StorageUrl, CdnTenantId, CdnManagementUrl, Count };
} // namespace GetToken
} // namespace StorageTokenContract
