#pragma once

#include <QString>

#include <memory>

class TGlobalCC;
class TMWPooledSimpleClient;
class TdmSecurity;

// For its lifetime: the client cache of AClient with its lookup tables loaded and the security
// data module as its rights module, signed in at ASite, as the running program has them.
class TSecurityCacheScope
{
public:
    TSecurityCacheScope(TMWPooledSimpleClient* AClient, const QString& ASite);
    ~TSecurityCacheScope();
    TSecurityCacheScope(const TSecurityCacheScope&) = delete;
    TSecurityCacheScope& operator=(const TSecurityCacheScope&) = delete;

    // The cache's security module.
    TdmSecurity* Security() const;

private:
    std::unique_ptr<TGlobalCC> m_cache;
};
