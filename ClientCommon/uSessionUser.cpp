#include "uSessionUser.h"

#include "uUser.h"

#include "Common/quorvel.common.logging.h"
#include "middleware/mwPooledSimpleClient.h"
#include "vcl/Exceptions.h"

#include <QMutex>

namespace {

const QString Service = QStringLiteral("PortalUserService");

QMutex g_lock;
QString g_userName;

} // namespace

void TSessionUser::LogOn(TMWPooledSimpleClient* AClient, const QString& AUserName, const QString& APassword,
                         const QString& APortalToken)
{
    if (!AClient)
        throw Exception(QStringLiteral("There is no server connection to log on to"));
    AClient->Request(Service, QString(), QStringLiteral("LOGON"), {AUserName, APassword});
    TUserHTTPServiceCall::SetLoggedOnToken(APortalToken);
    QMutexLocker lock(&g_lock);
    g_userName = AUserName;
}

void TSessionUser::LogOff(TMWPooledSimpleClient* AClient)
{
    {
        QMutexLocker lock(&g_lock);
        g_userName.clear();
    }
    const QString token = TUserHTTPServiceCall::LoggedOnToken();
    TUserHTTPServiceCall::SetLoggedOnToken(QString());
    if (!AClient)
        return;
    try {
        AClient->Request(Service, QString(), QStringLiteral("LOGOFF"), token.isEmpty() ? QVariantList() : QVariantList{token});
    } catch (const Exception& e) {
        TQuorvelLogger::GetLogger()->Info(QStringLiteral("The server session was not logged off: ") + e.Message());
    }
}

QString TSessionUser::UserName()
{
    QMutexLocker lock(&g_lock);
    return g_userName;
}
