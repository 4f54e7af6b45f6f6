#pragma once

#include "ClientCommon/uQuorvelServerConnection.h"

class TQuorvelAppClientConfigManager;
#include "Common/uQuorvelApplication.h"

// The desktop client's application class.
class TQuorvelAppClientApplication : public TQuorvelClientApplication
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQuorvelAppClientApplication(TComponent* AOwner = nullptr);

    QString GetTitle() const override;               // "QuorVel V4"
    QString GetCurrentSiteID() const override;       // the log-on site
    QString GetClientCurrentSiteID() const override; // the same
    // The connection module's next key (raises when none can be drawn).
    QString GetNextID(const QString& ADefaultPrefix) override;

    // The server connection, made on first call from the registered class, owned by the
    // application object.
    IQuorvelServerConnection* GetDBFuncs();
    // The configuration manager singleton, made on first use.
    TQuorvelAppClientConfigManager* GetConfigManager();

private:
    IQuorvelServerConnection* m_dbFuncs = nullptr;
};

// The singleton as the desktop client's class; EInvalidCast for another class.
TQuorvelAppClientApplication* QuorvelAppClientApplication();

// The site the user is logged on at, set by the log-on.
QString CurrentSiteID();
void SetCurrentSiteID(const QString& ASiteID);

// Start-up of the client application unit: registers the application class, makes the
// application object and connects. When no server answers the application is told to
// terminate. Returns whether it connected.
bool RegisterQuorvelAppClientApplicationUnit();
// Shutdown: frees the application object and with it the connection.
void UnregisterQuorvelAppClientApplicationUnit();
