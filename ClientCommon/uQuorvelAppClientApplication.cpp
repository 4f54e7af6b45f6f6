/*
 * Provides the client's application object, the log-on site and the order of start-up and
 * shutdown. The site is one file-level variable, shared by both site getters and the free
 * functions, so it can be read without the application object. Start-up registers the classes,
 * connects, and only then makes the configuration manager.
 */
#include "ClientCommon/uQuorvelAppClientApplication.h"

#include "ClientCommon/uQuorvelAppClientConfigManager.h"

#include "Common/uVCLApplication.h"

namespace {

QString g_currentSiteID;

} // namespace

TQuorvelAppClientApplication::TQuorvelAppClientApplication(TComponent* AOwner) : TQuorvelClientApplication(AOwner) {}

QString TQuorvelAppClientApplication::GetTitle() const
{
    return QStringLiteral("QuorVel V4");
}

QString TQuorvelAppClientApplication::GetCurrentSiteID() const
{
    return g_currentSiteID;
}

QString TQuorvelAppClientApplication::GetClientCurrentSiteID() const
{
    return g_currentSiteID;
}

QString TQuorvelAppClientApplication::GetNextID(const QString& ADefaultPrefix)
{
    QString id;
    GetDBFuncs()->GetNextID(ADefaultPrefix, id);
    return id;
}

IQuorvelServerConnection* TQuorvelAppClientApplication::GetDBFuncs()
{
    // The connection class is looked up on the first call only, so one registered later has no
    // effect on this object.
    if (!m_dbFuncs)
        m_dbFuncs = ServerConnectionClass()(this);
    return m_dbFuncs;
}

TQuorvelAppClientApplication* QuorvelAppClientApplication()
{
    return QuorvelApplicationAs<TQuorvelAppClientApplication>();
}

QString CurrentSiteID()
{
    return g_currentSiteID;
}

void SetCurrentSiteID(const QString& ASiteID)
{
    g_currentSiteID = ASiteID;
}

TQuorvelAppClientConfigManager* TQuorvelAppClientApplication::GetConfigManager()
{
    return QuorvelAppClientConfigManager();
}

bool RegisterQuorvelAppClientApplicationUnit()
{
    // Both classes are registered before the singletons are first used, as the accessors cast to
    // the client's classes.
    RegisterQuorvelApplicationClass(&TQuorvelAppClientApplication::staticMetaObject);
    RegisterQuorvelAppClientConfigManagerClass();
    const bool connected = QuorvelAppClientApplication()->GetDBFuncs()->Connect();
    if (connected) {
        // Made now, with the connection up: its server repository opens a query.
        QuorvelAppClientApplication()->GetConfigManager()->WriteDefaultSettings();
    } else {
        Application().Terminate();
        Application().ProcessMessages();
    }
    return connected;
}

void UnregisterQuorvelAppClientApplicationUnit()
{
    // The manager goes first: its server repository uses the connection, which is freed with the
    // application object.
    FreeQuorvelConfigManager();
    TQuorvelConfigManager::UnregisterConfigManagerClass();
    FreeQuorvelApplication();
}
