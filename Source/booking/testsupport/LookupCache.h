#pragma once

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uUser.h"

#include <memory>

// The process-wide lookup cache over a test server's tables as they stand, signed in at a
// site, without the portal's users; gone with the object.
class TLookupCache
{
public:
    TLookupCache(TMWPooledSimpleClient* AClient, const QString& ASite)
    {
        TGlobalCC::RegisterRightsModuleClass([](TGlobalCC* AOwner) { return new TNoUsers(AOwner); });
        m_cache = std::make_unique<TGlobalCC>(nullptr, AClient);
        m_cache->LoadLookupTables();
        m_cache->SetThisSiteID(ASite);
    }
    ~TLookupCache()
    {
        m_cache.reset();
        TGlobalCC::RegisterRightsModuleClass(nullptr);
    }

private:
    class TNoUsers : public TComponent, public IGlobalCCRightsModule
    {
    public:
        explicit TNoUsers(TComponent* AOwner) : TComponent(AOwner), m_users(new TUser(this)) {}
        TUser* GetUsers() override { return m_users; }

    private:
        TUser* m_users;
    };
    std::unique_ptr<TGlobalCC> m_cache;
};
