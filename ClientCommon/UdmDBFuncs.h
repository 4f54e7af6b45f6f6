#pragma once

#include "uConnectionController.h"
#include "uQuorvelServerConnection.h"

#include "Common/uQVExceptions.h"
#include "vcl/Classes.h"
#include "vcl/DateTime.h"

#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>

class TMWClientTransport;
class TMWClientConnectionPool;
class TMWPooledSimpleClient;
class TfrmConnectingDialog;

VCL_DECLARE_EXCEPTION(EdmDBFuncs, EQVException)

// The reply of "RetrieveServerVersion": one character, one Boolean, three integers.
struct TQuorvelServerData
{
    QChar Kind;
    bool Accepting = false;
    int Major = 0;
    int Minor = 0;
    int Release = 0;

    static TQuorvelServerData& Instance();
    // EInOutError when the stream does not hold the five values.
    void ReadFromStream(const QByteArray& AStream);
};

// The client's one connection to the application server: the middleware components every
// query, resolve and service call travels through, the choice of server (ini override,
// site by PIN, or load balancer), the connect loop behind the connecting dialog, the
// reconnect after a lost connection, unhandled errors and numeric key batches.
//
// Settings: "QuorvelClient.ini" beside the program names the user ini folder and
// [AppSvr] KeyFile, the installation key shared with the server (default "quorvel.key"
// beside the program); the user's "quorvel.ini" holds the [OVERRIDE] server.
class TdmDBFuncs : public TComponent, public IQuorvelServerConnection
{
    Q_OBJECT
public:
    static constexpr int ConnectionLostErrorCode = 70254610;

    // An empty program folder is the executable's. Runs the site PIN form unless the user
    // ini overrides the server.
    explicit TdmDBFuncs(TComponent* AOwner = nullptr, const QString& AProgramFolder = QString());
    ~TdmDBFuncs() override;

    // Off the main thread no connect runs: true only while connected.
    bool Connect() override;
    // The next numeric key. EdmDBFuncs when no key batch can be drawn: then no key is
    // handed out (AID unchanged) and the counters stay as they were.
    void GetNextID(const QString& ADefaultPrefix, QString& AID) override;
    // The site the lookup cache holds; empty until it is set.
    void GetThisSiteID(QString& AID) override;
    bool AllowCheckInAndCopy();
    void ApplicationEventsException(std::exception_ptr AException);

    // One connect attempt (the connect thread) and the address it resolves.
    void ConnectAttempt(TConnectionController& AController, bool& AConnected, QString& AMessage, bool& AAbort);
    void ResolveServerAddress(bool& AAbort, QString& AMessage, QString& AHost);
    QString LoadBalancerRequest();
    QString LoadBalancerURL() const;

    TMWClientTransport* Transport() const { return m_transport.get(); }
    TMWClientConnectionPool* ConnectionPool() const { return m_pool.get(); }
    TMWPooledSimpleClient* PooledClient() const { return m_client.get(); }
    // Given to every client query.
    static QString SessionName() { return QStringLiteral("DEMO"); }

    bool ShuttingDown() const { return m_shuttingDown; }
    void SetShuttingDown(bool AValue) { m_shuttingDown = AValue; }
    QString ServerAddress() const { return m_serverAddress; }
    int ServerPort() const { return m_serverPort; }
    QString AlternateAddress() const { return m_alternateAddress; }
    void SetServer(const QString& AAddress, int APort, const QString& AAlternate);
    TDateTime LastConnected() const { return m_lastConnected; }
    void SetLastConnected(TDateTime AValue) { m_lastConnected = AValue; }

    // The setting GENERAL_ID_PREFIX, read once on the first key; empty until a reader is set.
    std::function<QString()> ReadIdPrefix;
    // The lookup cache's current site, given by the cache once it exists.
    std::function<QString()> ReadThisSiteID;
    // The clocks of the connect thread's waits between attempts (empty: real waits that a
    // cancel cuts short) and of the load balancer's one-second waits; tests drive them.
    TConnectionController::TSleepEvent ConnectSleep;
    TConnectionController::TSleepEvent WaitSleep;

private:
    void ShowConnectingStatus(const QString& AText, bool& ACancel);
    void BindingRefused(const QString& AReason);
    void OnConnectionLost();
    bool ApplyNextFallback(int& AIndex);
    bool Try(TConnectionController& AController, bool& AConnected, QString& AMessage, bool& AAbort);
    QString UserIniFileName() const;
    // The running client's file name in the program folder.
    static QString ProgramName();

    QString m_programFolder;
    std::unique_ptr<TMWClientTransport> m_transport;
    std::unique_ptr<TMWClientConnectionPool> m_pool;
    std::unique_ptr<TMWPooledSimpleClient> m_client;
    TDateTime m_lastConnected;
    int m_batchNext = 0;
    int m_batchLast = 0;
    std::atomic<bool> m_shuttingDown{false};
    QString m_idPrefix;
    QString m_serverAddress;
    int m_serverPort = 3010;
    QString m_alternateAddress;
    QString m_alternateConnectionString;
    QStringList m_fallbackList;
    QPointer<TfrmConnectingDialog> m_connectingDialog;
    // The server's refusal to bind the new session (set by the connect thread).
    QMutex m_refusalLock;
    QString m_bindingRefusal;
    // The controller of the running Connect; the dialog's cancel reaches it.
    TConnectionController* m_controller = nullptr;
};

// Registers TdmDBFuncs as the program's server connection.
void RegisterDBFuncsUnit();
