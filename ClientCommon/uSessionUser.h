#pragma once

#include <QString>

class TMWPooledSimpleClient;

// The user the application server's session carries. The server serves data only to a session
// that carries a user: the log-on binds the user, the log-off and a refused password re-entry
// end the binding.
class TSessionUser
{
public:
    // Raises the server's refusal; the binding is unchanged then.
    static void LogOn(TMWPooledSimpleClient* AClient, const QString& AUserName, const QString& APassword);
    // Ends the binding; a failed call is logged (a lost connection ends it on the server too).
    static void LogOff(TMWPooledSimpleClient* AClient);
    // The bound user; empty when none.
    static QString UserName();
};
