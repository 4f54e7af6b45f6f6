#include "ClerkRoad.h"

#include "ClientCommon/IUiDriver.h"

#include <QCoreApplication>
#include <QObject>

#include <memory>

// The module's entry: Qt's plugin loader makes one of these in the client.
class TUiDriverPlugin : public QObject, public IUiDriver
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IUiDriver_iid)
    Q_INTERFACES(IUiDriver)
public:
    void Start() override
    {
        m_road = std::make_unique<TClerkRoad>(TClerkRoad::TCase::FromEnvironment());
        m_road->Walk();
        // Once every window's loop has ended the road goes, before the application does.
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_road.reset(); });
    }

private:
    std::unique_ptr<TClerkRoad> m_road;
};

#include "UiDriverPlugin.moc"
