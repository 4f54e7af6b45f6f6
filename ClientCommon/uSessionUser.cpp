#include "uSessionUser.h"

#include "uUser.h"

#include "Common/quorvel.common.logging.h"
#include "middleware/mwExceptions.h"
#include "middleware/mwPooledSimpleClient.h"
#include "vcl/Exceptions.h"

#include <QMutex>
#include <QSysInfo>

namespace {

const QString Service = QStringLiteral("PortalUserService");

QMutex g_lock;
QString g_userName;
QString g_logOnToken;

} // namespace

QString TSessionUser::Workstation()
{
    return QSysInfo::machineHostName();
}

void TSessionUser::LogOn(TMWPooledSimpleClient* AClient, const QString& AUserName, const QString& APassword,
                         const QString& APortalToken)
{
    if (!AClient)
        throw Exception(QStringLiteral("There is no server connection to log on to"));
    AClient->Request(Service, QString(), QStringLiteral("LOGON"), {AUserName, APassword});
    QString token;
    try {
        token = AClient->Request(Service, QString(), QStringLiteral("BINDTOKEN"), {Workstation()}).toString();
    } catch (const Exception&) {
        // Without its token the log-on could not survive a lost connection: it does not stand.
        try {
            AClient->Request(Service, QString(), QStringLiteral("LOGOFF"), QVariantList());
        } catch (const Exception& e) {
            TQuorvelLogger::GetLogger()->Info(QStringLiteral("The server session was not logged off: ") + e.Message());
        }
        throw;
    }
    TUserHTTPServiceCall::SetLoggedOnToken(APortalToken);
    QMutexLocker lock(&g_lock);
    g_userName = AUserName;
    g_logOnToken = token;
}

void TSessionUser::LogOff(TMWPooledSimpleClient* AClient)
{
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
        AClient->Request(Service, QString(), QStringLiteral("LOGOFF"),
                         token.isEmpty() && logOnToken.isEmpty() ? QVariantList() : QVariantList{token, logOnToken});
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
    if (user.isEmpty())
        return QString();
    if (!AClient)
        throw Exception(QStringLiteral("There is no server connection to bind the log-on to"));
    if (token.isEmpty())
        return QStringLiteral("The log-on has ended: please log on again");
    try {
        AClient->Request(Service, QString(), QStringLiteral("REBIND"), {token, Workstation()});
    } catch (const EMWServerError& e) {
        return e.Message();
    }
    TQuorvelLogger::GetLogger()->Info(QStringLiteral("The new server session carries the user %1 again").arg(user));
    return QString();
}

std::function<void(const QString& AReason)>& TSessionUser::BindingRefused()
{
    static std::function<void(const QString&)> refused;
    return refused;
}
