#pragma once

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uUser.h"

// The lookup cache's rights module without the portal's users, for a cache filled from a
// test's server: TGlobalCC::RegisterRightsModuleClass([](TGlobalCC* AOwner) { return new TNoUsersRightsModule(AOwner); }).
class TNoUsersRightsModule : public TComponent, public IGlobalCCRightsModule
{
public:
    explicit TNoUsersRightsModule(TComponent* AOwner) : TComponent(AOwner), m_users(new TUser(this)) {}
    TUser* GetUsers() override { return m_users; }

private:
    TUser* m_users;
};
