/*
 * Sets up the client cache with its rights module and site, and takes them away again in the
 * destructor.
 */
#include "SecurityCacheScope.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"

TSecurityCacheScope::TSecurityCacheScope(TMWPooledSimpleClient* AClient, const QString& ASite)
{
    TGlobalCC::RegisterRightsModuleClass([](TGlobalCC* AOwner) -> TComponent* { return new TdmSecurity(AOwner); });
    // Captures a copy of the site, since the function outlives the argument.
    TdmSecurity::CurrentSite() = [ASite] { return ASite; };
    m_cache = std::make_unique<TGlobalCC>(nullptr, AClient);
    m_cache->LoadLookupTables();
}

TSecurityCacheScope::~TSecurityCacheScope()
{
    // The cache goes first, while its site and module class are still registered.
    m_cache.reset();
    TdmSecurity::CurrentSite() = nullptr;
    TGlobalCC::RegisterRightsModuleClass(nullptr);
}

TdmSecurity* TSecurityCacheScope::Security() const
{
    return GetSecurity();
}
