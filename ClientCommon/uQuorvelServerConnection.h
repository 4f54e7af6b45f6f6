#pragma once

#include "vcl/Classes.h"

#include <functional>

class TfrmConnectingDialog;

// What the application object needs of the server connection at start-up. The connection
// module registers its class; without one the program cannot reach a server.
class IQuorvelServerConnection
{
public:
    virtual ~IQuorvelServerConnection();
    // True when connected; false after the shutdown countdown when no server answers.
    virtual bool Connect() = 0;
    // The next numeric key; raises, handing out none, when no key can be drawn.
    virtual void GetNextID(const QString& ADefaultPrefix, QString& AID) = 0;
    // The current site of the lookup cache.
    virtual void GetThisSiteID(QString& AID) = 0;
};

// The class reference of a connection: makes one owned by AOwner (a component that is
// freed with its owner).
using TServerConnectionClass = std::function<IQuorvelServerConnection*(TComponent* AOwner)>;
void RegisterServerConnectionClass(TServerConnectionClass AClass);
// The registered class, or the one that reports that no server can be reached.
TServerConnectionClass ServerConnectionClass();

// "Unable to find Server, shutting down in %s seconds" for 3, 2 and 1, a second each, in
// the dialog; stops early when its "Cancel connect" box is checked.
void ShowShutdownCountdown(TfrmConnectingDialog& ADialog);

// The connection used while no connection module is registered: every Connect fails
// after the countdown, and the program ends in order.
class TUnavailableServerConnection : public TComponent, public IQuorvelServerConnection
{
    Q_OBJECT
public:
    explicit TUnavailableServerConnection(TComponent* AOwner = nullptr);
    bool Connect() override;
    // Exception: without a server there are no keys.
    void GetNextID(const QString& ADefaultPrefix, QString& AID) override;
    void GetThisSiteID(QString& AID) override;
};
