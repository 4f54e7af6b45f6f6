#pragma once

#include "uSecureHTTP.h"

#include "vcl/Exceptions.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class THTTPServiceCall;

// A call class that does not add its service's authentication.
VCL_DECLARE_EXCEPTION(EHTTPServiceCallNotImplemented, Exception)

// What a GET or POST carries and expects: XML, JSON, or raw bytes (GET only).
enum THTTPContentType : quint8 { hctXML = 0, hctJSON = 1, hctRaw = 2 };

// A reply of a call. Subclasses of the call may answer with subclasses.
class THTTPResponse
{
public:
    THTTPResponse(THTTPServiceCall* ACall, bool ASuccess, const QString& AText)
        : Call(ACall), Success(ASuccess), Text(AText)
    {}
    virtual ~THTTPResponse() = default;

    THTTPServiceCall* Call;
    bool Success;
    QString Text;
};

// A failed call: the message and the class name of the call object.
class THTTPServiceCallError
{
public:
    THTTPServiceCallError(const QString& AMessage, const QString& ACallClassName)
        : Message(AMessage), CallClassName(ACallClassName)
    {}
    virtual ~THTTPServiceCallError() = default;

    QString Message;
    QString CallClassName;
};

// Handlers share the objects they are given; an object lives as long as a handler keeps it.
using THTTPSuccessHandler = std::function<void(const std::shared_ptr<THTTPResponse>&)>;
using THTTPErrorHandler = std::function<void(const std::shared_ptr<THTTPServiceCallError>&)>;
using THTTPCompletionHandler = std::function<void()>;

// One remote JSON or XML service. A subclass adds its authentication header lines
// (AddAPIAuth) and basic authentication (PrepareHTTP). Each request uses a new TSecureHTTP.
//
// Handlers added with Add...Handler stay for the object's life; the handlers given to one
// Get or Post serve that request only. An asynchronous request runs on a worker of the
// calls' thread pool and its handlers run on the thread that made the object, once its
// event loop runs; a call destroyed before then delivers nothing. Traffic lines go to the
// application log, passwords masked, only when LOG_HTTP_TRAFFIC was on at construction.
class THTTPServiceCall : public QObject
{
    Q_OBJECT
public:
    explicit THTTPServiceCall(QObject* AParent = nullptr);
    ~THTTPServiceCall() override;

    // The parts joined with "/" (none added after a part that ends in one); "#" becomes
    // "%23" and "&" "%26".
    static QString BuildURL(const QStringList& AParts);
    // CR and LF become blanks, blanks "%20".
    static QString EncodeURL(const QString& AURL);

    // The reply text ("Async Called" at once for an asynchronous request). Kinds XML and
    // JSON give the reply lines each ended by CR LF; raw gives the bytes as Latin-1 text.
    // A failure goes to the error handlers; without any it raises a plain Exception.
    QString Get(const QString& AURL, THTTPContentType AContentType, const THTTPSuccessHandler& ASuccess,
                const THTTPErrorHandler& AError, bool AAsync, int ATimeOutMs);
    QString Post(const QString& AURL, const QString& APayload, THTTPContentType AContentType,
                 const THTTPSuccessHandler& ASuccess, const THTTPErrorHandler& AError, bool AAsync, int ATimeOutMs);
    // A synchronous PUT without body, log lines or handlers, with the subclass's basic
    // authentication.
    QString PutText(const QString& AURL, int ATimeOutMs);

    void AddSuccessHandler(const THTTPSuccessHandler& AHandler);
    void AddErrorHandler(const THTTPErrorHandler& AHandler);
    void AddCompletionHandler(const THTTPCompletionHandler& AHandler);

    bool ShowBusyCursor() const { return m_showBusyCursor; }
    void SetShowBusyCursor(bool AValue) { m_showBusyCursor = AValue; }
    bool LogHTTPTraffic() const { return m_logHTTPTraffic; }

    // GET and PUT hold the lock while their request runs.
    void Lock();
    void Unlock();
    bool Busy() const;

    // The name error objects carry.
    QString CallClassName() const;

    // Every reply of an error check (GET of XML or JSON, POST): a JSON object whose
    // "errorMessage" is present, not empty and not "null" is a failure with that message.
    static bool IsErrorReply(const QString& AText, QString& AMessage);

protected:
    virtual std::shared_ptr<THTTPResponse> CreateResponse(const QString& AText, THTTPContentType AContentType);
    virtual std::shared_ptr<THTTPServiceCallError> CreateError(const QString& AMessage);
    // The service's header lines; the base raises EHTTPServiceCallNotImplemented.
    virtual void AddAPIAuth(THTTPRequest& ARequest);
    virtual void PrepareHTTP(TSecureHTTP& AClient);

private:
    struct TShared;
    struct TJob;
    struct TOutcome;
    struct THandlers;

    QString Send(bool APost, const QString& AURL, const QString& APayload, THTTPContentType AContentType,
                 const THTTPSuccessHandler& ASuccess, const THTTPErrorHandler& AError, bool AAsync, int ATimeOutMs);
    static TOutcome Perform(TJob& AJob);
    void Deliver(const TOutcome& AOutcome, const THandlers& AHandlers, bool ARaiseWithoutErrorHandlers);

    std::shared_ptr<TShared> m_shared;
    QList<THTTPSuccessHandler> m_successHandlers;
    QList<THTTPErrorHandler> m_errorHandlers;
    QList<THTTPCompletionHandler> m_completionHandlers;
    bool m_showBusyCursor = true;
    bool m_logHTTPTraffic = false;
    int m_cursorsShown = 0;
};

// The mobile service: the header line "companyId:" and the logged-on user's bearer token.
class TQuorvelMobileHTTPServiceCall : public THTTPServiceCall
{
    Q_OBJECT
public:
    using THTTPServiceCall::THTTPServiceCall;

protected:
    void AddAPIAuth(THTTPRequest& ARequest) override;
};

// The risk service: "companyId:" (CompanyId when set, else the company's) and the logged-on
// user's bearer token.
class TRiskHTTPServiceCall : public THTTPServiceCall
{
    Q_OBJECT
public:
    using THTTPServiceCall::THTTPServiceCall;

    QString CompanyId;

protected:
    void AddAPIAuth(THTTPRequest& ARequest) override;
};

// A reply of the driver-risk register's list.
class TRiskResult : public THTTPResponse
{
public:
    using THTTPResponse::THTTPResponse;
};

// The driver-risk register's list: the risk service's header lines; replies are TRiskResults.
class TRiskGetList : public TRiskHTTPServiceCall
{
    Q_OBJECT
public:
    using TRiskHTTPServiceCall::TRiskHTTPServiceCall;

protected:
    std::shared_ptr<THTTPResponse> CreateResponse(const QString& AText, THTTPContentType AContentType) override;
};

// Makes a call object of a registered class by its name; nullptr for another name.
THTTPServiceCall* CreateHTTPServiceCall(const QString& AClassName, QObject* AParent = nullptr);
// Registers TRiskHTTPServiceCall and TQuorvelMobileHTTPServiceCall by class name.
void RegisterHTTPServiceCallUnit();
