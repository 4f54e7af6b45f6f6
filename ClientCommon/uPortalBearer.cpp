/*
 * Puts the logged-on user's token on a portal request, raising before the request is touched when
 * there is none, so call it before sending.
 */
#include "uPortalBearer.h"

#include "uSecureHTTP.h"
#include "uUser.h"

#include "vcl/Exceptions.h"

void AddLoggedOnUserBearer(THTTPRequest& ARequest, const QString& ACall)
{
    const QString token = TUserHTTPServiceCall::LoggedOnToken();
    if (token.isEmpty())
        throw Exception(
            QStringLiteral("%1 needs a user who has logged on: log on first (the call was not sent)").arg(ACall));
    ARequest.SetHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
}
