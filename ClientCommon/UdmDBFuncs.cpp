/*
 * Makes and keeps the client's connection to the application server, and serves what hangs on it,
 * such as key numbers and the handler for uncaught errors. The constructor takes the server from
 * the user's ini file or the PIN form; Connect then runs a TConnectionController whose attempts go
 * through ConnectAttempt and Try. Try resolves the address, opens the pool, reads the server
 * version and binds the logged-on user again, and only then reports success. A lost connection
 * arrives in OnConnectionLost and takes the same road. m_controller marks a running connect and
 * keeps a second one from starting inside it.
 */
#include "UdmDBFuncs.h"

#include "UdmServerSettings.h"
#include "UfrmConnectingDialog.h"
#include "UfrmPinNo.h"
#include "uClientUpgrade.h"
#include "uDBFuncsServices.h"
#include "uGlobalExceptionHandler.h"
#include "uInstallationKey.h"
#include "uSecureHTTP.h"
#include "uServerSettings.h"
#include "uSessionUser.h"

#include "Common/quorvel.common.logging.h"
#include "Common/uQuorvelAppClientDataLayer.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelEnvironment.h"
#include "Common/uQuorvelIniFile.h"
#include "Common/uVCLApplication.h"
#include "middleware/mwClientTransport.h"
#include "middleware/mwConnectionPool.h"
#include "middleware/mwExceptions.h"
#include "middleware/mwKey.h"
#include "middleware/mwPooledSimpleClient.h"
#include "ui/Dialogs.h"
#include "vcl/FormatSettings.h"
#include "vcl/IniFiles.h"
#include "vcl/StrUtils.h"
#include "vcl/StringList.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QtEndian>
#include <limits>

namespace {

// Marks a prefix that was not read yet, as opposed to one that was read and is empty.
const QString NotInitialised = QStringLiteral("NOT_INITIALISED");

// The transport's configured fallback servers: a second port on this machine, then two
// entries that carry nothing.
const QStringList ConfiguredFallbackList = {
    QStringLiteral("PARAMS=;STREAMFORMAT=ZIPPED;VERIFYTRANSFER=YES;STRINGCONVERSION=0;HOST=localhost;PORT=3020;"
                   "BOUNDPORTMIN=0;BOUNDPORTMAX=0"),
    QString(), QString()};

// name=value items separated by ";" (and, unless strict, by blanks).
std::unique_ptr<TStringList> Items(const QString& AText, bool AStrict)
{
    // The delimiter settings come before the text, since the text is split by the settings in
    // force when it is assigned.
    auto items = std::make_unique<TStringList>();
    items->SetDelimiter(u';');
    items->SetStrictDelimiter(AStrict);
    items->SetDelimitedText(AText);
    return items;
}

// The title of the program's message boxes.
QString Title()
{
    // An error box has to appear even when no title can be had, so a failure here falls back to
    // the Qt application name.
    try {
        return QuorvelApplication()->GetTitle();
    } catch (const Exception&) {
        return QCoreApplication::applicationName();
    }
}

void ShowError(const QString& AText)
{
    TMessageRequest box;
    box.Caption = Title();
    box.Text = AText;
    box.DlgType = mtError;
    DialogPresenter().ShowMessageBox(box);
}

} // namespace

// --- TQuorvelServerData ----------------------------------------------------------------

TQuorvelServerData& TQuorvelServerData::Instance()
{
    static TQuorvelServerData data;
    return data;
}

// Decodes a short string, a boolean and three integers, each led by a kind byte. The bytes 6, 1,
// 'A', 9, 2, 5, 2, 1, 3, 0x2C, 0x01 give Kind A, Accepting true and the version 5.1.300. Bytes
// after the third integer are not looked at.
void TQuorvelServerData::ReadFromStream(const QByteArray& AStream)
{
    qsizetype pos = 0;
    // Each read asks here first, so a stream cut short raises EInOutError instead of being read
    // past its end.
    auto need = [&](qsizetype n) {
        if (pos + n > AStream.size())
            throw EInOutError(QStringLiteral("Stream read error"));
    };
    auto kind = [&] {
        need(1);
        return quint8(AStream[pos++]);
    };
    // The kind byte gives the width: 2 is one signed byte, 3 is two bytes and 4 is four, low byte
    // first, so 0x2C 0x01 reads as 300.
    auto readInteger = [&]() -> int {
        switch (kind()) {
        case 2: need(1); return qint8(AStream[pos++]);
        case 3: {
            need(2);
            const int v = qFromLittleEndian<qint16>(AStream.constData() + pos);
            pos += 2;
            return v;
        }
        case 4: {
            need(4);
            const int v = qFromLittleEndian<qint32>(AStream.constData() + pos);
            pos += 4;
            return v;
        }
        default: throw EInOutError(QStringLiteral("Invalid property value"));
        }
    };
    if (kind() != 6)
        throw EInOutError(QStringLiteral("Invalid property value"));
    need(1);
    const int length = quint8(AStream[pos++]);
    need(length);
    // Only the first character counts: the rest of a longer text is skipped, and an empty text
    // gives a null QChar.
    const QChar c = length > 0 ? QChar(QLatin1Char(AStream[pos])) : QChar();
    pos += length;
    const quint8 b = kind();
    if (b != 8 && b != 9)
        throw EInOutError(QStringLiteral("Invalid property value"));
    const int major = readInteger();
    const int minor = readInteger();
    const int release = readInteger();
    // Assigned only now that all values have been read, so a stream that raises midway leaves the
    // former data as it was.
    Kind = c;
    Accepting = b == 9;
    Major = major;
    Minor = minor;
    Release = release;
}

// --- TdmDBFuncs ------------------------------------------------------------------------

TdmDBFuncs::TdmDBFuncs(TComponent* AOwner, const QString& AProgramFolder)
    : TComponent(AOwner),
      WaitSleep([](int ms) { QThread::msleep(ulong(ms)); }),
      m_programFolder(IncludeTrailingPathDelimiter(AProgramFolder.isEmpty() ? TQuorvelEnvironment::GetExeDirectory()
                                                                            : AProgramFolder)),
      m_transport(std::make_unique<TMWClientTransport>()),
      m_pool(std::make_unique<TMWClientConnectionPool>(m_transport.get())),
      m_client(std::make_unique<TMWPooledSimpleClient>(m_pool.get())),
      m_idPrefix(NotInitialised),
      m_fallbackList(ConfiguredFallbackList)
{
    setObjectName(QStringLiteral("dmDBFuncs"));
    ApplySystemDateTimeFormats();

    // An upgraded client that was started before and never reached its server gives way to
    // the previous one, before anything else happens.
    if (TClientUpgrade(m_programFolder, ProgramName(), 0).RollBackUnproven()) {
        // This process ends either way; a previous client that fails to start is only logged.
        if (!TfrmPinNo::StartProgram(m_programFolder + ProgramName()))
            TQuorvelLogger::GetLogger()->Error(QStringLiteral("The previous client did not start: ") + m_programFolder
                                               + ProgramName());
        Application().Terminate();
        TfrmPinNo::Halt();
        return;
    }

    // First values only: ConnectAttempt sets host and port again from m_serverAddress and
    // m_serverPort whenever an attempt begins.
    m_transport->SetHost(QStringLiteral("localhost"));
    m_transport->SetPort(3010);
    m_transport->SetConnectTimeout(5000);
    m_transport->SetRequestTimeout(30000);
    m_pool->SetWaitTimeout(0);
    try {
        m_transport->SetKey(InstallationKey::Load(m_programFolder));
    } catch (const Exception& e) {
        // Without the key no server opens a session: every attempt fails and says why.
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("Installation key not usable: ") + e.Message());
    }
    // Queued, so that the reconnect with its dialog runs from this module's event loop and not
    // inside the pool code that noticed the loss.
    connect(m_pool.get(), &TMWClientConnectionPool::ConnectionLost, this, &TdmDBFuncs::OnConnectionLost,
            Qt::QueuedConnection);
    // The data layer and the service-helper proxy reach the server through this module's pool.
    SetAppClientConnection(m_pool.get(), m_client.get());

    const TIniFile userIni(UserIniFileName());
    // The override skips the PIN form and sets no alternate address, so Try keeps to this one
    // server address after a failure.
    if (userIni.ReadBool(QStringLiteral("OVERRIDE"), QStringLiteral("OVERRIDE_FARM"), false)) {
        m_serverAddress = userIni.ReadString(QStringLiteral("OVERRIDE"), QStringLiteral("OVERRIDE_SERVER_IP"),
                                             QStringLiteral("localhost"));
        m_serverPort = userIni.ReadInteger(QStringLiteral("OVERRIDE"), QStringLiteral("OVERRIDE_SERVER_PORT"), 3010);
        TQuorvelLogger::GetLogger()->Info(
            QStringLiteral("The server is set in %1: %2:%3").arg(UserIniFileName(), m_serverAddress).arg(m_serverPort));
    } else {
        TfrmPinNo form(nullptr, m_programFolder);
        // With another result the server stays unset here; SetServer can still supply it.
        if (form.Execute() == 1) {
            const TServerSettings& site = form.Settings();
            m_serverAddress = site.GetExternalIP();
            m_serverPort = site.GetPort();
            m_alternateAddress = site.GetLoadBalancerAddress();
            TQuorvelLogger::GetLogger()->Info(QStringLiteral("Site %1 uses the server %2:%3")
                                                  .arg(site.GetShortName(), m_serverAddress)
                                                  .arg(m_serverPort));
        }
    }
    // Routed here only once the module stands (the PIN form may end the process first).
    Application().OnException = [this](std::exception_ptr e) { ApplicationEventsException(e); };
}

TdmDBFuncs::~TdmDBFuncs()
{
    // The handler captures this, and the data layer was given the plain pool and client pointers,
    // so both are cut off before those objects go. The client goes before the pool it was made on.
    Application().OnException = nullptr;
    delete m_connectingDialog.data();
    SetAppClientConnection(nullptr, nullptr);
    m_client.reset();
    m_pool->Deactivate();
    m_pool.reset();
}

QString TdmDBFuncs::ProgramName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString TdmDBFuncs::UserIniFileName() const
{
    return TQuorvelIniFile::GetUserIniFileName(m_programFolder + QStringLiteral("QuorvelClient.ini"));
}

// Takes effect with the next attempt, since ConnectAttempt reads these fields each time; a session
// already open is not touched.
void TdmDBFuncs::SetServer(const QString& AAddress, int APort, const QString& AAlternate)
{
    m_serverAddress = AAddress;
    m_serverPort = APort;
    m_alternateAddress = AAlternate;
}

bool TdmDBFuncs::Connect()
{
    // Another thread cannot run the connect dialog: it learns only whether the connection
    // stands. A connect already running (a lost connection reported meanwhile) is left to
    // finish on its own.
    if (QThread::currentThread() != QCoreApplication::instance()->thread() || m_controller)
        return m_pool->Active();
    // Answers true without connecting, so that OnConnectionLost does not take a shutdown for a
    // failed connect.
    if (m_shuttingDown)
        return true;
    bool connected = false;
    {
        TConnectionController controller;
        m_controller = &controller;
        // Declared after the controller, so it runs first on leaving the block: m_controller is
        // cleared before the controller is destroyed, even when Run raises.
        const auto detach = qScopeGuard([this] { m_controller = nullptr; });
        if (ConnectSleep)
            controller.ThreadSleep = ConnectSleep;
        controller.OnAttempt = [this](TConnectionController& c, bool& ok, QString& message, bool& abort) {
            ConnectAttempt(c, ok, message, abort);
        };
        controller.BeforeAttempt = [] {
            if (TdmServerSettings* settings = TdmServerSettings::Instance())
                settings->RefreshAndLogOnFirewall();
        };
        controller.OnStatus = [this](TConnectionController&, const QString& text, bool& cancel) {
            ShowConnectingStatus(text, cancel);
        };
        // Taken before the run because Try may switch m_serverAddress to the alternate address;
        // the log names the address the run began with.
        const QString target = QStringLiteral("%1:%2").arg(m_serverAddress).arg(m_serverPort);
        connected = controller.Run();
        if (connected)
            TQuorvelLogger::GetLogger()->Info(QStringLiteral("Connected to the application server at %1").arg(target));
        else
            TQuorvelLogger::GetLogger()->Error(
                QStringLiteral("Could not connect to the application server at %1%2")
                    .arg(target, controller.Aborted()
                                     ? QStringLiteral(": ") + controller.StatusText()
                                     : QStringLiteral(" after %1 attempts").arg(TConnectionController::MaxAttempts)));
    }
    if (connected) {
        if (!m_pool->Active())
            m_pool->Activate();
        // Reaching the server is what proves an upgraded client; until then RollBackUnproven in
        // the constructor may bring the previous one back at the next start.
        TClientUpgrade(m_programFolder, ProgramName(), 0).UpgradeProven();
        QString refusal;
        {
            // Swapped out under the lock and acted on after its release: a refusal is answered
            // once, and BindingRefused, which may log the user off, does not run while the mutex
            // is held.
            QMutexLocker lock(&m_refusalLock);
            refusal.swap(m_bindingRefusal);
        }
        if (!refusal.isEmpty())
            BindingRefused(refusal);
    } else {
        // A connect that ended before any status was shown has no dialog yet, and the countdown
        // needs one.
        if (!m_connectingDialog)
            m_connectingDialog = new TfrmConnectingDialog;
        ShowShutdownCountdown(*m_connectingDialog);
        m_connectingDialog->close();
        ForceCrashReporterTermination();
    }
    delete m_connectingDialog.data();
    return connected;
}

void TdmDBFuncs::BindingRefused(const QString& AReason)
{
    TQuorvelLogger::GetLogger()->Error(QStringLiteral("The new server session was not bound to the logged-on user: ")
                                       + AReason);
    // The queued call captures a copy of the handler, so it does not depend on what the reference
    // points to by the time it runs.
    if (const auto& refused = TSessionUser::BindingRefused()) {
        // After the connect has finished: the log-off shows the login form, a loop of its own.
        QMetaObject::invokeMethod(
            this, [refused, AReason] { refused(AReason); }, Qt::QueuedConnection);
        return;
    }
    // Without a handler the log-off is made at once, over the new session.
    TSessionUser::LogOff(m_client.get());
}

void TdmDBFuncs::ShowConnectingStatus(const QString& AText, bool& ACancel)
{
    if (!m_connectingDialog) {
        m_connectingDialog = new TfrmConnectingDialog;
        // "Cancel connect" stops further attempts at once, not only at the next status.
        connect(m_connectingDialog.data(), &TfrmConnectingDialog::CancelRequested, this, [this] {
            if (m_controller)
                m_controller->RequestCancel();
        });
    }
    // A copy is put on one line for the log, because the dialog below still needs the line breaks.
    TQuorvelLogger::GetLogger()->Info(QString(AText).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    m_connectingDialog->SetStatus(AText);
    ACancel = m_connectingDialog->CancelConnect();
}

// Puts the entry at AIndex on the transport and moves the index on. An empty entry changes nothing
// but still returns true, so the three configured entries allow up to four tries in one attempt:
// the first, and one after each entry.
bool TdmDBFuncs::ApplyNextFallback(int& AIndex)
{
    // OnConnectionLost empties the list, so a reconnect has this single entry and makes at most
    // two tries in an attempt.
    if (m_fallbackList.isEmpty())
        m_fallbackList.append(m_alternateConnectionString);
    if (AIndex >= m_fallbackList.size())
        return false;
    const auto items = Items(m_fallbackList[AIndex++], true);
    const QString host = items->Values(QStringLiteral("HOST"));
    if (!host.isEmpty())
        m_transport->SetHost(host);
    const int port = StrToIntDef(items->Values(QStringLiteral("PORT")), 0);
    // A missing or unreadable port arrives as 0 and leaves the transport's port alone; the upper
    // limit keeps the quint16 cast from wrapping.
    if (port > 0 && port <= 65535)
        m_transport->SetPort(quint16(port));
    return true;
}

void TdmDBFuncs::ConnectAttempt(TConnectionController& AController, bool& AConnected, QString& AMessage, bool& AAbort)
{
    int fallbackIndex = 0;
    // Set back first, because the fallbacks of an earlier attempt may have left another port on
    // the transport.
    m_transport->SetHost(m_serverAddress);
    m_transport->SetPort(quint16(m_serverPort));
    if (m_pool->Active())
        return;
    while (!Try(AController, AConnected, AMessage, AAbort) && !AAbort && ApplyNextFallback(fallbackIndex)) {}
}

// Returning true means there is nothing more to try: AConnected and AAbort tell a success from an
// abort. Returning false asks for the next fallback. An open pool alone is no success, as the
// version call and the rebinding must go through as well; when one of them raises, the pool is
// closed again so that the next try starts from a closed one.
bool TdmDBFuncs::Try(TConnectionController&, bool& AConnected, QString& AMessage, bool& AAbort)
{
    try {
        QString host;
        ResolveServerAddress(AAbort, AMessage, host);
        m_transport->SetHost(host);
        if (AAbort)
            return true;
        m_pool->Activate();
        const TServiceFunction& version = CoreServicesContract::RetrieveServerVersion::Call;
        const QVariant reply =
            m_client->Request(version.Service(), version.Version(), version.Function(), QVariantList());
        const QByteArray stream = reply.toByteArray();
        // An empty reply leaves the server data as it was and does not fail the try.
        if (!stream.isEmpty())
            TQuorvelServerData::Instance().ReadFromStream(stream);
        // A new session after a lost connection carries no user: before any other call it is
        // bound to the logged-on user again, or the refusal is answered once connected.
        const QString refusal = TSessionUser::Rebind(m_client.get());
        {
            QMutexLocker lock(&m_refusalLock);
            m_bindingRefusal = refusal;
        }
        // ApplicationEventsException measures its quiet period from this moment.
        m_lastConnected = Now();
        AConnected = true;
        return true;
    } catch (const std::exception& e) {
        TQuorvelLogger::GetLogger()->Info(QStringLiteral("Connect to %1:%2 failed: %3")
                                              .arg(m_transport->Host())
                                              .arg(m_transport->Port())
                                              .arg(QString::fromUtf8(e.what())));
        try {
            m_pool->Deactivate();
        } catch (const std::exception& e) {
            TQuorvelLogger::GetLogger()->Info(
                QStringLiteral("Closing the failed connection: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    // Later tries and attempts go to the load balancer, when the site has one.
    if (!m_alternateAddress.isEmpty())
        m_serverAddress = m_alternateAddress;
    return false;
}

// The server address serves as the base, with a slash added when it has none. With port 3010 the
// result ends in /LoadBalancer/ConnectionString?port=3010.
QString TdmDBFuncs::LoadBalancerURL() const
{
    QString url = m_serverAddress;
    if (!url.endsWith(u'/'))
        url += u'/';
    return url + QStringLiteral("LoadBalancer/ConnectionString?port=") + QString::number(m_serverPort);
}

// A failed request comes back as empty text, which ResolveServerAddress treats as an answer
// without a RESULT and so aborts. The two headers ask caches on the way for a fresh answer, since
// the right server may change between calls.
QString TdmDBFuncs::LoadBalancerRequest()
{
    try {
        TSecureHTTP http;
        http.GetHttp().UserAgent = QStringLiteral("Quorvel");
        http.SetTimeOut(30000);
        THTTPRequest request;
        request.AddHeader(QStringLiteral("Cache-Control"), QStringLiteral("no-cache"));
        request.AddHeader(QStringLiteral("Pragma"), QStringLiteral("no-cache"));
        QByteArray body;
        QBuffer buffer(&body);
        buffer.open(QIODevice::WriteOnly);
        http.GetWithRequest(LoadBalancerURL(), &request, &buffer);
        return QString::fromUtf8(body);
    } catch (const Exception&) {
        return QString();
    }
}

// An address that does not begin with HTTP, in any case of letters, is the host itself. Otherwise
// the load balancer's RESULT decides: 1 gives the host at once, 2 gives it after a wait, 3 means
// wait and ask again, and anything else aborts the connect with a message.
void TdmDBFuncs::ResolveServerAddress(bool& AAbort, QString& AMessage, QString& AHost)
{
    AAbort = false;
    if (m_serverAddress.left(4).compare(QLatin1String("HTTP"), Qt::CaseInsensitive) != 0) {
        AHost = m_serverAddress;
        return;
    }
    // Sleeps in steps of 1000 ms and handles events before each, so the windows keep responding
    // and an interruption request is noticed at the next step. WAITPENDING=5 makes five steps.
    auto wait = [this](int ASeconds) {
        for (int i = 0; i < ASeconds && !QThread::currentThread()->isInterruptionRequested(); ++i) {
            QCoreApplication::processEvents();
            WaitSleep(1000);
        }
    };
    try {
        for (;;) {
            const QString reply = LoadBalancerRequest();
            const auto items = Items(reply, false);
            const QString result = items->Values(QStringLiteral("RESULT"));
            if (result == QLatin1String("1")) {
                AHost = items->Values(QStringLiteral("HOST"));
                return;
            }
            if (result == QLatin1String("2")) {
                AHost = items->Values(QStringLiteral("HOST"));
                wait(StrToInt(items->Values(QStringLiteral("WAITPENDING"))));
                return;
            }
            // An interrupted thread does not ask again but goes on to the abort below.
            if (result == QLatin1String("3") && !QThread::currentThread()->isInterruptionRequested()) {
                wait(StrToInt(items->Values(QStringLiteral("WAITPENDING"))));
                continue;
            }
            AAbort = true;
            if (result == QLatin1String("SUSPENDED")) {
                // Split again in strict mode, because the blanks inside the message text would
                // otherwise separate items and cut it after the first word.
                AMessage = Items(reply, true)->Values(QStringLiteral("MESSAGE"));
                AHost = QStringLiteral("SUSPENDED");
            } else {
                AMessage = QStringLiteral("Cannot connect to the Server");
                AHost.clear();
            }
            return;
        }
    } catch (const Exception&) {
        // Reached, for example, when WAITPENDING is not a number and StrToInt raises.
        AAbort = true;
        AMessage = QStringLiteral("No server found");
    }
}

void TdmDBFuncs::OnConnectionLost()
{
    // The pool is closed before Connect because ConnectAttempt tries nothing while the pool counts
    // as active.
    m_pool->Deactivate();
    m_fallbackList.clear();
    if (Application().Terminated())
        return;
    // As at start-up: after the countdown, a program without its server ends.
    if (!Connect()) {
        TQuorvelLogger::GetLogger()->Error(QStringLiteral(
            "The connection to the application server was lost and could not be made again: the program ends"));
        Application().Terminate();
    }
}

// Hands out keys from a batch held in memory and calls the server only when that is used up. A
// batch that starts at 500 covers 500 to 500 + PK_BATCH_SIZE - 1; with the default prefix "#" and
// no prefix of its own the first key is "#500", the next "#501".
void TdmDBFuncs::GetNextID(const QString& ADefaultPrefix, QString& AID)
{
    // Read once and then kept. When ReadIdPrefix raises, the marker stays in place and the next
    // call reads again.
    if (m_idPrefix == NotInitialised)
        m_idPrefix = ReadIdPrefix ? ReadIdPrefix() : QString();
    if (m_batchNext == 0 || m_batchLast < m_batchNext) {
        // A key from an old or empty batch would be another workstation's key as well.
        QVariant reply;
        try {
            using namespace CoreServicesContract::NextKeyBatch;
            reply = m_client->Request(Call.Service(), Call.Version(), Call.Function(),
                                      Packed<Arg>({{Arg::Keys, PK_BATCH_SIZE}}));
        } catch (const std::exception& e) {
            // The batch fields are untouched at this point, so the next call asks the server
            // again.
            throw EdmDBFuncs(QStringLiteral("No key batch from the server: ") + QString::fromUtf8(e.what()));
        }
        bool ok = false;
        const qlonglong first = reply.toLongLong(&ok);
        // The upper limit leaves room for the whole batch and for the step past its last key, so
        // m_batchNext cannot overflow an int.
        if (!ok || first < 0 || first > std::numeric_limits<int>::max() - PK_BATCH_SIZE)
            throw EdmDBFuncs(QStringLiteral("No key batch from the server: the reply holds no usable first key"));
        m_batchNext = int(first);
        m_batchLast = int(first) + PK_BATCH_SIZE - 1;
    }
    AID = (m_idPrefix.isEmpty() ? ADefaultPrefix : m_idPrefix) + QString::number(m_batchNext);
    ++m_batchNext;
}

void TdmDBFuncs::GetThisSiteID(QString& AID)
{
    // Without a reader set, the ID is empty and no error is raised.
    AID = ReadThisSiteID ? ReadThisSiteID() : QString();
}

bool TdmDBFuncs::AllowCheckInAndCopy()
{
    TIniFile ini(UserIniFileName());
    const bool value = ini.ReadBool(QStringLiteral("AppSvr"), QStringLiteral("AllowCheckInAndCopy"), false);
    // Written back so that the entry stands in the user's ini file, as false, even when it was
    // missing before.
    ini.WriteBool(QStringLiteral("AppSvr"), QStringLiteral("AllowCheckInAndCopy"), value);
    return value;
}

void TdmDBFuncs::ApplicationEventsException(std::exception_ptr AException)
{
    try {
        std::rethrow_exception(AException);
    } catch (const EMWException& e) {
        // A lost connection is answered with a new connect and not with an error box.
        if (e.ErrorCode() == ConnectionLostErrorCode)
            Connect();
    } catch (const std::exception& e) {
        QString message = QString::fromUtf8(e.what());
        if (!message.isEmpty() && message.back() > u'.')
            message += u'.';
        // The times count in days, so 10 / 86400 is ten seconds: an error that arrives within ten
        // seconds of the last successful connect gets no box.
        if (double(Now()) - double(m_lastConnected) > 10.0 / 86400.0) {
            ShowError(message);
        }
    } catch (...) {
        // Nothing to show without a message; the log keeps a trace of it.
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("An error without a message reached the program"));
    }
}

// The factory passes only the owner, so the module made here takes the executable's directory as
// its program folder.
void RegisterDBFuncsUnit()
{
    RegisterServerConnectionClass(
        [](TComponent* AOwner) -> IQuorvelServerConnection* { return new TdmDBFuncs(AOwner); });
}
