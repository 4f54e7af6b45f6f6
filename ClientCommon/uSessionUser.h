#pragma once

#include <QString>

class TMWPooledSimpleClient;

// The user the application server's session carries. The server serves data only to a session
// that carries a user: the log-on binds the user, the log-off and a refused password re-entry
// end the binding.
class TSessionUser
{
public:
    // Raises the server's refusal; the binding is unchanged then. APortalToken, the token of the
    // user's portal log-on, authorises the portal's user calls from now on.
    static void LogOn(TMWPooledSimpleClient* AClient, const QString& AUserName, const QString& APassword,
                      const QString& APortalToken = QString());
    // Ends the binding and the portal token; a failed call is logged (a lost connection ends it
    // on the server too).
    static void LogOff(TMWPooledSimpleClient* AClient);
    // The bound user; empty when none.
    static QString UserName();
};
