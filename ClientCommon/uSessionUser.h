#pragma once

#include <QString>

#include <functional>

class TMWPooledSimpleClient;

// The user the application server's session carries. The server serves data only to a session
// that carries a user: the log-on binds the user, the log-off ends the binding. A new session
// after a lost connection is bound to the same user again with the log-on token the server
// handed out at log-on (memory only; no password is kept).
class TSessionUser
{
public:
    // Raises the server's refusal; the binding is unchanged then. APortalToken, the token of the
    // user's portal log-on, authorises the portal's user calls from now on.
    static void LogOn(TMWPooledSimpleClient* AClient, const QString& AUserName, const QString& APassword,
                      const QString& APortalToken = QString());
    // Ends the binding, the log-on token and the portal token; a failed call is logged (a lost
    // connection ends it on the server too).
    static void LogOff(TMWPooledSimpleClient* AClient);
    // The bound user; empty when none.
    static QString UserName();
    // Binds the client's (new) session to the logged-on user again. Empty when it is bound or
    // nobody is logged on; else the server's refusal. Transport faults are raised.
    static QString Rebind(TMWPooledSimpleClient* AClient);
    // What a refused binding does (the front screen logs off and shows the login form with the
    // reason); without one the binding is ended here.
    static std::function<void(const QString& AReason)>& BindingRefused();
    // The name this workstation's log-on tokens are bound to.
    static QString Workstation();
};
