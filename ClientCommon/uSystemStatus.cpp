/*
 * Runs named status checks against service addresses, at most one at a time for each name.
 * StartCheck enters the request in m_inProgress and attaches the handlers; the reply or the error
 * carries the name back through CheckFinished to Finished, which removes the entry and disposes of
 * the request. The single shared object is created on first use and lives until FreeInstance.
 */
#include "uSystemStatus.h"

#include "uOnlineServiceSettings.h"
#include "uPortalBearer.h"
#include "portal/uWEXPkey.h"

namespace {
// Guards the pointer alone; the table of running checks has its own m_lock.
QMutex InstanceLock;
TSystemStatus* Instance = nullptr;
} // namespace

TSystemStatusHTTPRQ::TSystemStatusHTTPRQ(const QString& AName, const QString& AURL, QObject* AParent)
    : THTTPServiceCall(AParent), URL(AURL), Name(AName)
{}

std::shared_ptr<THTTPResponse> TSystemStatusHTTPRQ::CreateResponse(const QString& AText, THTTPContentType)
{
    // The name travels with the reply, because CheckFinished finds the table entry by it.
    return std::make_shared<TSystemStatusHTTPRS>(this, AText, Name);
}

std::shared_ptr<THTTPServiceCallError> TSystemStatusHTTPRQ::CreateError(const QString& AMessage)
{
    return std::make_shared<TSystemStatusHTTPError>(AMessage, CallClassName(), Name);
}

void TSystemStatusHTTPRQ::AddAPIAuth(THTTPRequest& ARequest)
{
    AddLoggedOnUserBearer(ARequest, QStringLiteral("The status check of %1").arg(Name));
}

void TSystemStatusHTTPRQ::PrepareHTTP(TSecureHTTP&) {}

// The lock ends with the call, so the pointer must not be used after FreeInstance.
TSystemStatus* TSystemStatus::GetInstance()
{
    QMutexLocker lock(&InstanceLock);
    if (!Instance)
        Instance = new TSystemStatus();
    return Instance;
}

// The destructor runs under InstanceLock, so nothing it triggers may call GetInstance. A later
// GetInstance creates a new object.
void TSystemStatus::FreeInstance()
{
    QMutexLocker lock(&InstanceLock);
    delete Instance;
    Instance = nullptr;
}

TSystemStatus::~TSystemStatus()
{
    // Checks never run or still running: their replies now reach no one.
    for (const QPointer<TSystemStatusHTTPRQ>& request : std::as_const(m_inProgress))
        delete request.data();
}

// With ARunNow false the caller passes the result to RunCheck later; until that check ends, the
// name stays taken and a second StartCheck for it throws. The request remains owned by this
// object.
TSystemStatusHTTPRQ* TSystemStatus::StartCheck(const QString& AName, const QString& AURL,
                                               const THTTPSuccessHandler& ASuccess, const THTTPErrorHandler& AError,
                                               bool ARunNow)
{
    TSystemStatusHTTPRQ* request = nullptr;
    {
        // Test and insert share one lock, so two threads cannot both start the same name.
        QMutexLocker lock(&m_lock);
        if (m_inProgress.contains(AName))
            throw ESystemStatusQueryInProgress(QStringLiteral("Check is in progress"));
        request = new TSystemStatusHTTPRQ(AName, AURL);
        m_inProgress.insert(AName, request);
    }
    request->AddSuccessHandler(ASuccess);
    request->AddErrorHandler(AError);
    // Success and error both need this, or the name would stay taken.
    request->AddSuccessHandler(
        [this](const std::shared_ptr<THTTPResponse>& AResponse) { CheckFinished(AResponse.get()); });
    request->AddErrorHandler([this](const std::shared_ptr<THTTPServiceCallError>& AErr) { CheckFinished(AErr.get()); });
    // Started with m_lock released, because Finished takes it when the check ends.
    if (ARunNow)
        RunCheck(request);
    return request;
}

void TSystemStatus::RunCheck(TSystemStatusHTTPRQ* ARequest)
{
    ARequest->Get(ARequest->URL, hctJSON, nullptr, nullptr, true, TimeOutMs);
}

bool TSystemStatus::InProgress(const QString& AName) const
{
    QMutexLocker lock(&m_lock);
    return m_inProgress.contains(AName);
}

void TSystemStatus::CheckFinished(const THTTPResponse* AResponse)
{
    if (const auto* status = dynamic_cast<const TSystemStatusHTTPRS*>(AResponse))
        Finished(status->Name);
}

void TSystemStatus::CheckFinished(const THTTPServiceCallError* AError)
{
    if (const auto* status = dynamic_cast<const TSystemStatusHTTPError*>(AError))
        Finished(status->Name);
}

void TSystemStatus::Finished(const QString& AName)
{
    // The name is free for a new check as soon as the entry is taken. An unknown name yields a
    // null pointer, so a repeated call does nothing.
    QPointer<TSystemStatusHTTPRQ> request;
    {
        QMutexLocker lock(&m_lock);
        request = m_inProgress.take(AName);
    }
    // Later handlers of the same reply still run on the request, so it goes afterwards.
    if (request)
        request->deleteLater();
}
