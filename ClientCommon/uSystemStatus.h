#pragma once

#include "uHTTPServiceCall.h"

#include "vcl/Exceptions.h"

#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QString>

VCL_DECLARE_EXCEPTION(ESystemStatusQueryInProgress, Exception)

class TSystemStatusHTTPRS : public THTTPResponse
{
public:
    TSystemStatusHTTPRS(THTTPServiceCall* ACall, const QString& AText, const QString& AName)
        : THTTPResponse(ACall, true, AText), Name(AName)
    {}
    QString Name;
};

class TSystemStatusHTTPError : public THTTPServiceCallError
{
public:
    TSystemStatusHTTPError(const QString& AMessage, const QString& ACallClassName, const QString& AName)
        : THTTPServiceCallError(AMessage, ACallClassName), Name(AName)
    {}
    QString Name;
};

// One status check: its replies and errors carry the check's name, so one handler can tell
// the checks apart. Basic authentication as the portal's.
class TSystemStatusHTTPRQ : public THTTPServiceCall
{
    Q_OBJECT
public:
    TSystemStatusHTTPRQ(const QString& AName, const QString& AURL, QObject* AParent = nullptr);

    QString URL;
    QString Name;

protected:
    std::shared_ptr<THTTPResponse> CreateResponse(const QString& AText, THTTPContentType AContentType) override;
    std::shared_ptr<THTTPServiceCallError> CreateError(const QString& AMessage) override;
    void AddAPIAuth(THTTPRequest& ARequest) override;
    void PrepareHTTP(TSecureHTTP& AClient) override;
};

// The named status checks in progress: one asynchronous GET each, a name checked once at a
// time. A finished request is deleted once its reply has reached every handler.
class TSystemStatus
{
public:
    static constexpr int TimeOutMs = 3000;

    static TSystemStatus* GetInstance();
    static void FreeInstance();

    // ESystemStatusQueryInProgress "Check is in progress" while the name is in progress.
    // Handlers run in the order added; callers may add more before RunCheck.
    TSystemStatusHTTPRQ* StartCheck(const QString& AName, const QString& AURL, const THTTPSuccessHandler& ASuccess,
                                    const THTTPErrorHandler& AError, bool ARunNow);
    void RunCheck(TSystemStatusHTTPRQ* ARequest);
    bool InProgress(const QString& AName) const;

    // Takes the name of a status reply or error off the list; other objects are ignored.
    void CheckFinished(const THTTPResponse* AResponse);
    void CheckFinished(const THTTPServiceCallError* AError);

private:
    TSystemStatus() = default;
    ~TSystemStatus();
    void Finished(const QString& AName);

    mutable QMutex m_lock;
    QMap<QString, QPointer<TSystemStatusHTTPRQ>> m_inProgress;
};
