/*
 * Keeps the one log-on of this process and carries it from one server session to the next. LogOn
 * binds the user and fetches a token, Rebind presents that token on a new session, and LogOff
 * forgets both before it tells the server. User name and token are shared by all threads under one
 * mutex, which is not held during a server call.
 */
#include "uSessionUser.h"

#include "uUser.h"

#include "Common/quorvel.common.logging.h"
#include "contracts/CoreServicesContract.h"
#include "middleware/mwExceptions.h"
#include "middleware/mwPooledSimpleClient.h"
#include "vcl/Exceptions.h"

#include <QMutex>
#include <QSysInfo>

namespace {

namespace Portal = CoreServicesContract::PortalUser;

QVariant Request(TMWPooledSimpleClient* AClient, const TServiceFunction& AFunction, const QVariantList& AArgs)
{
    return AClient->Request(AFunction.Service(), AFunction.Version(), AFunction.Function(), AArgs);
}

// Guards the two strings below, which are set together and cleared together.
QMutex g_lock;
QString g_userName;
QString g_logOnToken;

} // namespace

QString TSessionUser::Workstation()
{
    // LogOn and Rebind both send this name, so it has to be the same in both calls.
    return QSysInfo::machineHostName();
}

void TSessionUser::LogOn(TMWPooledSimpleClient* AClient, const QString& AUserName, const QString& APassword,
                         const QString& APortalToken)
{
    if (!AClient)
        throw Exception(QStringLiteral("There is no server connection to log on to"));
    // A refusal raises here, before any shared state has changed.
    Request(
        AClient, Portal::LogOn,
        Packed<Portal::LogOnArg>({{Portal::LogOnArg::UserName, AUserName}, {Portal::LogOnArg::Password, APassword}}));
    QString token;
    try {
        token = Request(AClient, Portal::BindToken,
                        Packed<Portal::BindTokenArg>({{Portal::BindTokenArg::Workstation, Workstation()}}))
                    .toString();
    } catch (const Exception&) {
        // Without its token the log-on could not survive a lost connection: it does not stand.
        try {
            // Sent without arguments, since there is no token yet to name.
            Request(AClient, Portal::LogOff, QVariantList());
        } catch (const Exception& e) {
            TQuorvelLogger::GetLogger()->Info(QStringLiteral("The server session was not logged off: ") + e.Message());
        }
        // The inner handler has finished, so this raises the BindToken failure again, not that of
        // the log-off.
        throw;
    }
    // Published after both server calls succeeded; an empty portal token replaces an earlier one
    // too.
    TUserHTTPServiceCall::SetLoggedOnToken(APortalToken);
    QMutexLocker lock(&g_lock);
    g_userName = AUserName;
    g_logOnToken = token;
}

void TSessionUser::LogOff(TMWPooledSimpleClient* AClient)
{
    // Taken out and cleared in one step: from here on UserName is empty and a Rebind finds nobody
    // to bind, even if the server call below fails.
    QString logOnToken;
    {
        QMutexLocker lock(&g_lock);
        g_userName.clear();
        logOnToken = g_logOnToken;
        g_logOnToken.clear();
    }
    const QString token = TUserHTTPServiceCall::LoggedOnToken();
    TUserHTTPServiceCall::SetLoggedOnToken(QString());
    if (!AClient)
        return;
    try {
        // If either token exists both are sent, and one of them may be empty.
        Request(AClient, Portal::LogOff,
                token.isEmpty() && logOnToken.isEmpty()
                    ? QVariantList()
                    : Packed<Portal::LogOffArg>(
                        {{Portal::LogOffArg::PortalToken, token}, {Portal::LogOffArg::LogOnToken, logOnToken}}));
    } catch (const Exception& e) {
        TQuorvelLogger::GetLogger()->Info(QStringLiteral("The server session was not logged off: ") + e.Message());
    }
}

QString TSessionUser::UserName()
{
    QMutexLocker lock(&g_lock);
    return g_userName;
}

QString TSessionUser::Rebind(TMWPooledSimpleClient* AClient)
{
    QString user;
    QString token;
    {
        QMutexLocker lock(&g_lock);
        user = g_userName;
        token = g_logOnToken;
    }
    // Nobody logged on counts as success, so this comes before the client is checked.
    if (user.isEmpty())
        return QString();
    if (!AClient)
        throw Exception(QStringLiteral("There is no server connection to bind the log-on to"));
    // Happens when the server answered BindToken with an empty value at log-on.
    if (token.isEmpty())
        return QStringLiteral("The log-on has ended: please log on again");
    try {
        Request(AClient, Portal::Rebind,
                Packed<Portal::RebindArg>(
                    {{Portal::RebindArg::Token, token}, {Portal::RebindArg::Workstation, Workstation()}}));
    } catch (const EMWServerError& e) {
        // A refusal by the server becomes the result; other exceptions pass on to the caller.
        return e.Message();
    }
    TQuorvelLogger::GetLogger()->Info(QStringLiteral("The new server session carries the user %1 again").arg(user));
    return QString();
}

std::function<void(const QString& AReason)>& TSessionUser::BindingRefused()
{
    // Starts empty, and calling an empty std::function throws, so test it first.
    static std::function<void(const QString&)> refused;
    return refused;
}
