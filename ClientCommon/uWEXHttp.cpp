/*
 * Puts the authorised user's id into the "user-id" header when NeedsUser says so; without a valid
 * user the header is left out.
 */
#include "uWEXHttp.h"

#include "uWEX.h"

void TWEXHTTP::PrepareRequest(THTTPRequest& ARequest)
{
    if (!NeedsUser())
        return;
    const TWEXPortalUserAccess& access = WEXPortalUserAccess();
    const TIntf<IUser> user = access.GetAuthorisedUser ? access.GetAuthorisedUser(QString()) : TIntf<IUser>();
    if (user && user->IsValid())
        ARequest.SetHeader(QStringLiteral("user-id"), user->GetId());
}
