/*
 * Keeps the registered factory for the server connection, with a fallback that cannot connect.
 * Registration has to come before the application first asks for its connection; otherwise it gets
 * TUnavailableServerConnection, whose Connect logs the error, runs the countdown and returns
 * false.
 */
#include "ClientCommon/uQuorvelServerConnection.h"

#include "ClientCommon/UfrmConnectingDialog.h"
#include "ClientCommon/uGlobalExceptionHandler.h"
#include "Common/quorvel.common.logging.h"
#include "vcl/Exceptions.h"

#include <QEventLoop>
#include <QTimer>

namespace {

TServerConnectionClass g_connectionClass;

} // namespace

IQuorvelServerConnection::~IQuorvelServerConnection() = default;

void RegisterServerConnectionClass(TServerConnectionClass AClass)
{
    g_connectionClass = std::move(AClass);
}

TServerConnectionClass ServerConnectionClass()
{
    if (g_connectionClass)
        return g_connectionClass;
    return [](TComponent* owner) -> IQuorvelServerConnection* { return new TUnavailableServerConnection(owner); };
}

void ShowShutdownCountdown(TfrmConnectingDialog& ADialog)
{
    // Cancelling is tested before each new text, so a box checked during "3 seconds" prevents the
    // text for 2.
    for (int n = 3; n >= 1 && !ADialog.CancelConnect(); --n) {
        const QString text = n == 1 ? QStringLiteral("Unable to find Server, shutting down in 1 second")
                                    : QStringLiteral("Unable to find Server, shutting down in %1 seconds").arg(n);
        TQuorvelLogger::GetLogger()->Info(text);
        ADialog.SetStatus(text);
        // A second of live window: the box can still be checked, and that ends the wait.
        QEventLoop wait;
        QTimer::singleShot(1000, &wait, &QEventLoop::quit);
        QObject::connect(&ADialog, &TfrmConnectingDialog::CancelRequested, &wait, &QEventLoop::quit);
        // Tested again after the signal is connected: a cancel signalled earlier would not reach
        // this loop, which would then wait out its full second.
        if (!ADialog.CancelConnect())
            wait.exec();
    }
}

TUnavailableServerConnection::TUnavailableServerConnection(TComponent* AOwner) : TComponent(AOwner) {}

bool TUnavailableServerConnection::Connect()
{
    TQuorvelLogger::GetLogger()->Error(QStringLiteral("No server connection is available to this program"));
    {
        // The inner scope destroys the dialog before the termination call below.
        TfrmConnectingDialog dialog;
        ShowShutdownCountdown(dialog);
    }
    ForceCrashReporterTermination();
    return false;
}

void TUnavailableServerConnection::GetNextID(const QString&, QString&)
{
    throw Exception(QStringLiteral("No server connection is available to this program"));
}

void TUnavailableServerConnection::GetThisSiteID(QString& AID)
{
    // Gives an empty site and does not raise, unlike the request for a key.
    AID.clear();
}
