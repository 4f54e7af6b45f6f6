/*
 * Runs GET, POST and PUT requests against remote services and hands GET and POST results to
 * handlers. Send gathers the handlers and a fully prepared TJob on the calling thread, Perform
 * sends the job without touching the call object, on that thread or a pool worker, and Deliver
 * runs the handlers, directly or queued to the owner's thread. TShared can outlive the call, so a
 * worker can finish after the call is destroyed. Subclasses supply the authentication and may
 * replace the response type; a registry makes call objects by class name.
 */
#include "uHTTPServiceCall.h"

#include "uHTTPBuilder.h"
#include "uHTTPTrafficLog.h"
#include "uOnlineServiceSettings.h"
#include "uPortalBearer.h"

#include "Common/qmUtils.h"
#include "Common/quorvel.common.logging.h"
#include "vcl/StringList.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>

// What a call shares with its running requests: the GET/PUT lock, and the owner that a
// finished asynchronous request reports to (cleared when the call is destroyed).
struct THTTPServiceCall::TShared
{
    // Held by GET and PUT for the length of their request. It is not recursive, so a thread that
    // holds it must not start another synchronous GET or PUT on the same call.
    QMutex RequestLock;
    std::atomic<bool> Busy{false};
    // Guards Owner: a worker holds it from reading the pointer until its event is posted, so the
    // call cannot vanish in between.
    QMutex OwnerLock;
    THTTPServiceCall* Owner = nullptr;
    // Lets a job still waiting in the pool skip its request altogether.
    std::atomic<bool> Cancelled{false};
};

// One request, prepared on the calling thread and run on any thread.
struct THTTPServiceCall::TJob
{
    bool Post = false;
    QString URL;
    QString Payload;
    THTTPContentType ContentType = hctJSON;
    int TimeOut = 0;
    bool Log = false;
    std::unique_ptr<TSecureHTTP> Client;
    THTTPRequest Request;
    QString PrepareError; // AddAPIAuth or PrepareHTTP failed with this
    bool Prepared = false;
    // Shared ownership keeps the locks alive for the worker when the call goes first.
    std::shared_ptr<TShared> Shared;
};

struct THTTPServiceCall::TOutcome
{
    bool Ok = false;
    THTTPContentType ContentType = hctJSON;
    QString Text;
    QString Error;
};

struct THTTPServiceCall::THandlers
{
    QList<THTTPSuccessHandler> Success;
    QList<THTTPErrorHandler> Error;
    QList<THTTPCompletionHandler> Completion;
};

namespace {

QThreadPool& CallPool()
{
    // A pool of the calls' own, so slow requests take no threads from Qt's global pool. Its
    // destructor waits for running requests at program end.
    static QThreadPool pool;
    return pool;
}

bool OnGuiThread()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
           && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The reply lines, each ended by CR LF.
QString JoinLines(const QByteArray& ABody)
{
    TStringList lines;
    lines.SetText(QString::fromUtf8(ABody));
    QString text;
    for (int i = 0; i < lines.Count(); ++i)
        text += lines[i] + QStringLiteral("\r\n");
    return text;
}

void LogLine(bool ALog, const QString& ALine)
{
    if (ALog)
        TQuorvelLogger::GetLogger()->Info(MaskPasswords(ALine));
}

using TCallFactory = std::function<THTTPServiceCall*(QObject*)>;

QHash<QString, TCallFactory>& CallClasses()
{
    static QHash<QString, TCallFactory> classes;
    return classes;
}

QMutex& CallClassesLock()
{
    static QMutex lock;
    return lock;
}

} // namespace

THTTPServiceCall::THTTPServiceCall(QObject* AParent)
    : QObject(AParent), m_shared(std::make_shared<TShared>()), m_logHTTPTraffic(GetLogHTTPTraffic())
{
    m_shared->Owner = this;
}

THTTPServiceCall::~THTTPServiceCall()
{
    // A running request finishes on its worker but reports to no one.
    m_shared->Cancelled = true;
    {
        // Waits for a worker that is just posting its result. Once Owner is null nothing more is
        // posted, and QObject's destructor discards what is already queued.
        QMutexLocker lock(&m_shared->OwnerLock);
        m_shared->Owner = nullptr;
    }
    // The hourglass of a request that will not report back.
    for (; m_cursorsShown > 0; --m_cursorsShown)
        QGuiApplication::restoreOverrideCursor();
}

QString THTTPServiceCall::BuildURL(const QStringList& AParts)
{
    QString url;
    for (int i = 0; i < AParts.size(); ++i) {
        if (i > 0 && !url.endsWith(u'/'))
            url += u'/';
        url += AParts[i];
    }
    // Blanks stay as they are here; EncodeURL turns them into "%20" when the request is sent.
    url.replace(u'#', QStringLiteral("%23"));
    url.replace(u'&', QStringLiteral("%26"));
    return url;
}

QString THTTPServiceCall::EncodeURL(const QString& AURL)
{
    return THTTPBuilder::EncodeURL(AURL);
}

void THTTPServiceCall::AddSuccessHandler(const THTTPSuccessHandler& AHandler)
{
    // An empty std::function would throw when called in Deliver, so it is not stored.
    if (AHandler)
        m_successHandlers.append(AHandler);
}

void THTTPServiceCall::AddErrorHandler(const THTTPErrorHandler& AHandler)
{
    if (AHandler)
        m_errorHandlers.append(AHandler);
}

void THTTPServiceCall::AddCompletionHandler(const THTTPCompletionHandler& AHandler)
{
    if (AHandler)
        m_completionHandlers.append(AHandler);
}

void THTTPServiceCall::Lock()
{
    m_shared->RequestLock.lock();
    m_shared->Busy = true;
}

void THTTPServiceCall::Unlock()
{
    // Cleared while the lock is still held, as in Perform; afterwards it could wipe out the flag
    // the next holder has just set.
    m_shared->Busy = false;
    m_shared->RequestLock.unlock();
}

bool THTTPServiceCall::Busy() const
{
    return m_shared->Busy;
}

QString THTTPServiceCall::CallClassName() const
{
    return QString::fromLatin1(metaObject()->className());
}

bool THTTPServiceCall::IsErrorReply(const QString& AText, QString& AMessage)
{
    // {"errorMessage":"No access"} is a failure with that text; a JSON array, plain text or an
    // object with an empty errorMessage is not.
    const QJsonDocument doc = QJsonDocument::fromJson(AText.toUtf8());
    if (!doc.isObject())
        return false;
    const QJsonObject object = doc.object();
    if (!object.contains(QStringLiteral("errorMessage")))
        return false;
    const QJsonValue value = object.value(QStringLiteral("errorMessage"));
    const QString message = value.isString() ? value.toString() : value.toVariant().toString();
    if (message.isEmpty() || message == QLatin1String("null"))
        return false;
    AMessage = message;
    return true;
}

std::shared_ptr<THTTPResponse> THTTPServiceCall::CreateResponse(const QString& AText, THTTPContentType)
{
    // The response carries a bare pointer to this call, so a handler that keeps the response must
    // not use Call after the call is gone.
    return std::make_shared<THTTPResponse>(this, true, AText);
}

std::shared_ptr<THTTPServiceCallError> THTTPServiceCall::CreateError(const QString& AMessage)
{
    return std::make_shared<THTTPServiceCallError>(AMessage, CallClassName());
}

void THTTPServiceCall::AddAPIAuth(THTTPRequest&)
{
    // Raised during Send's preparation, this becomes the request's error and nothing is sent;
    // PutText raises it again as a plain Exception.
    throw EHTTPServiceCallNotImplemented(QStringLiteral("%1 does not implement AddAPIAuth").arg(CallClassName()));
}

void THTTPServiceCall::PrepareHTTP(TSecureHTTP&) {}

QString THTTPServiceCall::Get(const QString& AURL, THTTPContentType AContentType, const THTTPSuccessHandler& ASuccess,
                              const THTTPErrorHandler& AError, bool AAsync, int ATimeOutMs)
{
    return Send(false, AURL, QString(), AContentType, ASuccess, AError, AAsync, ATimeOutMs);
}

QString THTTPServiceCall::Post(const QString& AURL, const QString& APayload, THTTPContentType AContentType,
                               const THTTPSuccessHandler& ASuccess, const THTTPErrorHandler& AError, bool AAsync,
                               int ATimeOutMs)
{
    return Send(true, AURL, APayload, AContentType, ASuccess, AError, AAsync, ATimeOutMs);
}

QString THTTPServiceCall::Send(bool APost, const QString& AURL, const QString& APayload, THTTPContentType AContentType,
                               const THTTPSuccessHandler& ASuccess, const THTTPErrorHandler& AError, bool AAsync,
                               int ATimeOutMs)
{
    // A copy, so handlers added later do not join a request already under way. The standing
    // handlers run before the ones given for this request.
    THandlers handlers{m_successHandlers, m_errorHandlers, m_completionHandlers};
    if (ASuccess)
        handlers.Success.append(ASuccess);
    if (AError)
        handlers.Error.append(AError);
    if (m_showBusyCursor && OnGuiThread()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        // Counts hourglasses not yet taken back: the completion handler takes back one per
        // request, the destructor the rest. The handler may capture this because Deliver runs only
        // while the call exists.
        ++m_cursorsShown;
        handlers.Completion.append([this] {
            --m_cursorsShown;
            QGuiApplication::restoreOverrideCursor();
        });
    }

    auto job = std::make_shared<TJob>();
    job->Post = APost;
    job->URL = AURL;
    job->Payload = APayload;
    job->ContentType = AContentType;
    job->TimeOut = ATimeOutMs;
    job->Log = m_logHTTPTraffic;
    job->Shared = m_shared;
    // The subclass's set-up runs here, on the thread that owns the call.
    try {
        job->Client = std::make_unique<TSecureHTTP>();
        if (APost) {
            job->Request.SetHeader(QStringLiteral("Accept"), QStringLiteral("*/*"));
            job->Request.SetBody(APayload.toUtf8());
            if (APayload.isEmpty())
                job->Request.SetHeader(QStringLiteral("Content-Length"), QStringLiteral("0"));
        }
        AddAPIAuth(job->Request);
        PrepareHTTP(*job->Client);
        // Comes after AddAPIAuth, so the content type asked for replaces one the subclass set; a
        // raw POST keeps the subclass's.
        if (APost && AContentType == hctXML)
            job->Request.SetHeader(QStringLiteral("Content-Type"), QStringLiteral("application/xml"));
        else if (APost && AContentType == hctJSON)
            job->Request.SetHeader(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
        // Set after PrepareHTTP, so the caller's time-out wins over one set there.
        job->Client->SetTimeOut(ATimeOutMs);
        job->Prepared = true;
    } catch (const Exception& e) {
        // Kept rather than raised, so a set-up failure takes the same path to the handlers as a
        // failed request.
        job->PrepareError = e.Message();
    }

    if (!AAsync) {
        const TOutcome outcome = Perform(*job);
        // Perform has released the request lock by now, so a handler may start another GET on the
        // same call.
        Deliver(outcome, handlers, true);
        return outcome.Ok ? outcome.Text : QString();
    }

    // The worker reaches the call only through Owner, since the call may be destroyed before a
    // thread is free.
    CallPool().start([job, handlers] {
        if (job->Shared->Cancelled)
            return;
        const TOutcome outcome = Perform(*job);
        QMutexLocker lock(&job->Shared->OwnerLock);
        if (THTTPServiceCall* owner = job->Shared->Owner)
            // Queued to the owner: dropped when the owner is destroyed before it runs.
            QMetaObject::invokeMethod(
                owner, [owner, outcome, handlers] { owner->Deliver(outcome, handlers, false); }, Qt::QueuedConnection);
    });
    return QStringLiteral("Async Called");
}

THTTPServiceCall::TOutcome THTTPServiceCall::Perform(TJob& AJob)
{
    TOutcome outcome;
    outcome.ContentType = AJob.ContentType;
    if (!AJob.Prepared) {
        outcome.Error = AJob.PrepareError;
        return outcome;
    }
    const QString logId = CreateGUIDString(false, true);
    const QString method = AJob.Post ? QStringLiteral("POST") : QStringLiteral("GET");
    // GET is serialised per call object; POST is not.
    std::unique_ptr<QMutexLocker<QMutex>> lock;
    if (!AJob.Post) {
        // A synchronous GET waits here for an asynchronous one of the same call that is already
        // running; Busy is set only once the lock is held.
        lock = std::make_unique<QMutexLocker<QMutex>>(&AJob.Shared->RequestLock);
        AJob.Shared->Busy = true;
    }
    auto unlock = qScopeGuard([&] {
        if (lock) {
            AJob.Shared->Busy = false;
            lock.reset();
        }
    });
    try {
        if (AJob.Post)
            LogLine(AJob.Log,
                    QStringLiteral("HTTP Log (%1) POST rq : %2 | Payload %3").arg(logId, AJob.URL, AJob.Payload));
        else
            LogLine(AJob.Log, QStringLiteral("HTTP Log (%1) GET rq : %2").arg(logId, AJob.URL));
        QBuffer body;
        body.open(QIODevice::WriteOnly);
        AJob.Client->SendRequest(method, EncodeURL(AJob.URL), &body, nullptr, &AJob.Request);
        const bool raw = !AJob.Post && AJob.ContentType == hctRaw;
        // Latin-1 maps each byte to one character, so binary content survives in the QString and
        // toLatin1 gives it back.
        outcome.Text = raw ? QString::fromLatin1(body.data()) : JoinLines(body.data());
        if (AJob.Post)
            LogLine(AJob.Log,
                    QStringLiteral("HTTP Log (%1) POST rs : %2 | Payload %3").arg(logId, AJob.URL, outcome.Text));
        else
            LogLine(AJob.Log,
                    QStringLiteral("HTTP Log (%1) GET rs : %2")
                        .arg(logId, raw ? QStringLiteral("<%1 bytes>").arg(body.data().size()) : outcome.Text));
        QString message;
        if (!raw && IsErrorReply(outcome.Text, message)) {
            outcome.Error = message;
            return outcome;
        }
        outcome.Ok = true;
    } catch (const Exception& e) {
        outcome.Error = e.Message();
        if (outcome.Error.isEmpty())
            outcome.Error = QStringLiteral("The %1 request failed").arg(method);
    }
    return outcome;
}

void THTTPServiceCall::Deliver(const TOutcome& AOutcome, const THandlers& AHandlers, bool ARaiseWithoutErrorHandlers)
{
    // A scope guard, so completion handlers run last on each path, also when the failure is raised
    // below or a handler throws.
    auto complete = qScopeGuard([&] {
        for (const THTTPCompletionHandler& handler : AHandlers.Completion)
            handler();
    });
    if (AOutcome.Ok) {
        const std::shared_ptr<THTTPResponse> response = CreateResponse(AOutcome.Text, AOutcome.ContentType);
        for (const THTTPSuccessHandler& handler : AHandlers.Success)
            handler(response);
        return;
    }
    if (AHandlers.Error.isEmpty()) {
        // Only a synchronous caller can catch this; an asynchronous Deliver runs from the event
        // loop, where a raise would have no receiver.
        if (ARaiseWithoutErrorHandlers)
            throw Exception(AOutcome.Error);
        // An asynchronous failure nobody listens to is at least logged.
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("%1 : %2").arg(CallClassName(), AOutcome.Error));
        return;
    }
    const std::shared_ptr<THTTPServiceCallError> error = CreateError(AOutcome.Error);
    for (const THTTPErrorHandler& handler : AHandlers.Error)
        handler(error);
}

QString THTTPServiceCall::PutText(const QString& AURL, int ATimeOutMs)
{
    TSecureHTTP client;
    THTTPRequest request;
    try {
        // Both set-up steps come before Lock, so if either raises, the lock was never taken.
        AddAPIAuth(request);
        // A PUT changes data: it carries the service's basic authentication too.
        PrepareHTTP(client);
        Lock();
        auto unlock = qScopeGuard([this] { Unlock(); });
        client.SetTimeOut(ATimeOutMs);
        QBuffer body;
        body.open(QIODevice::WriteOnly);
        client.SendRequest(QStringLiteral("PUT"), EncodeURL(AURL), &body, nullptr, &request);
        // Returned as it came: IsErrorReply is not applied, so an errorMessage object reaches the
        // caller as text.
        return JoinLines(body.data());
    } catch (const Exception& e) {
        throw Exception(e.Message());
    }
}

// The API keys stay on the server: these calls are authorised by the logged-on user.
void TQuorvelMobileHTTPServiceCall::AddAPIAuth(THTTPRequest& ARequest)
{
    ARequest.AddHeader(QStringLiteral("companyId"), OnlineServiceSettings().GetCompanyDetailsPkey());
    AddLoggedOnUserBearer(ARequest, QStringLiteral("The mobile service call"));
}

void TRiskHTTPServiceCall::AddAPIAuth(THTTPRequest& ARequest)
{
    // Read while the request is being prepared, so CompanyId must be set before Get or Post; a
    // later change affects only later requests.
    ARequest.AddHeader(QStringLiteral("companyId"),
                       CompanyId.isEmpty() ? OnlineServiceSettings().GetCompanyDetailsPkey() : CompanyId);
    AddLoggedOnUserBearer(ARequest, QStringLiteral("The driver-risk service call"));
}

std::shared_ptr<THTTPResponse> TRiskGetList::CreateResponse(const QString& AText, THTTPContentType)
{
    // Called from Deliver; a success handler reaches the subclass with a dynamic pointer cast.
    return std::make_shared<TRiskResult>(this, true, AText);
}

THTTPServiceCall* CreateHTTPServiceCall(const QString& AClassName, QObject* AParent)
{
    // Held while the factory runs too, so the constructor of a registered class must not use the
    // registry.
    QMutexLocker lock(&CallClassesLock());
    const auto it = CallClasses().constFind(AClassName);
    return it == CallClasses().constEnd() ? nullptr : (*it)(AParent);
}

void RegisterHTTPServiceCallUnit()
{
    // Inserting replaces an entry of the same name, so running this twice leaves the same two
    // classes. TRiskGetList is not among them, so code that needs one constructs it directly.
    QMutexLocker lock(&CallClassesLock());
    CallClasses().insert(QStringLiteral("TRiskHTTPServiceCall"),
                         [](QObject* p) { return new TRiskHTTPServiceCall(p); });
    CallClasses().insert(QStringLiteral("TQuorvelMobileHTTPServiceCall"),
                         [](QObject* p) { return new TQuorvelMobileHTTPServiceCall(p); });
}
