/*
 * Sends one portal request at a time and hands back the status and body as a response object. The
 * public calls, with or without path parts, end in Send, which adds the log-on bearer, encodes the
 * URL, fills in the body and runs the request on the builder's own client. Client and request live
 * as long as the builder, so a setting made for one request is still there for the next unless
 * Send replaces it. A failed send gives an empty response, while a missing log-on raises to the
 * caller.
 */
#include "uHTTPBuilder.h"

#include "uHTTPTrafficLog.h"
#include "uPortalBearer.h"
#include "uOnlineServiceSettings.h"
#include "portal/uWEXPkey.h"

#include "vcl/StringList.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>
#include <QUrl>

namespace {

// The hourglass while a request runs on the main thread of a GUI program.
class TBusyCursor
{
public:
    TBusyCursor()
    {
        // False in a console program, where the instance is a plain QCoreApplication, and on
        // worker threads, which may not touch the cursor.
        m_shown = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                  && QThread::currentThread() == QCoreApplication::instance()->thread();
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~TBusyCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    // Kept so the destructor pops only a cursor this object pushed; override cursors form a stack.
    bool m_shown = false;
};

} // namespace

THTTPBuilder::THTTPBuilder()
{
    m_client.SetTimeOut(30000);
    m_client.GetHttp().SilentHTTP = true;
    m_request.SetHeader(QStringLiteral("Accept"), QStringLiteral("*/*"));
    m_request.SetHeader(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
}

THTTPBuilder::~THTTPBuilder() = default;

std::unique_ptr<THTTPBuilder> THTTPBuilder::New()
{
    return std::make_unique<THTTPBuilder>();
}

void THTTPBuilder::PrepareRequest(THTTPRequest&) {}

THTTPBuilder& THTTPBuilder::AddHeader(const QString& AName, const QString& AValue)
{
    m_request.AddHeader(AName, AValue);
    return *this;
}

QString THTTPBuilder::AddQueryParam(const QString& AURL, const QString& AName, const QString& AValue)
{
    // Encoded, a value stays one value: "a&admin=1 x" cannot add a parameter of its own.
    const QString pair = QString::fromLatin1(QUrl::toPercentEncoding(AName)) + u'='
                         + QString::fromLatin1(QUrl::toPercentEncoding(AValue));
    return AURL + (AURL.contains(u'?') ? u'&' : u'?') + pair;
}

QString THTTPBuilder::BuildURL(const QStringList& AParts)
{
    // Parts "api/", "a b" and "c&d" give "api/a%20b/c%26d". Every "&" is encoded, so a query with
    // several parameters must not pass through here; apply AddQueryParam to the result instead.
    QString url;
    for (int i = 0; i < AParts.size(); ++i) {
        if (i > 0 && !url.endsWith(u'/'))
            url += u'/';
        url += AParts[i];
    }
    url.replace(u'#', QStringLiteral("%23"));
    url.replace(u' ', QStringLiteral("%20"));
    url.replace(u'&', QStringLiteral("%26"));
    return url;
}

QString THTTPBuilder::EncodeURL(const QString& AURL)
{
    // Leaves "%" alone, so text encoded by BuildURL or AddQueryParam passes unchanged; a CR LF
    // pair becomes "%20%20".
    QString url = AURL;
    url.replace(u'\r', u' ');
    url.replace(u'\n', u' ');
    url.replace(u' ', QStringLiteral("%20"));
    return url;
}

TIntf<IHTTPBuilderResponse> THTTPBuilder::GetPath(const QStringList& AParts)
{
    return Get(BuildURL(AParts));
}

TIntf<IHTTPBuilderResponse> THTTPBuilder::PostPath(const QStringList& AParts, const QString& APayload)
{
    return Post(BuildURL(AParts), APayload);
}

TIntf<IHTTPBuilderResponse> THTTPBuilder::DeletePath(const QStringList& AParts)
{
    return Delete(BuildURL(AParts));
}

TIntf<IHTTPBuilderResponse> THTTPBuilder::Get(const QString& AURL)
{
    return Send(QStringLiteral("GET"), AURL, nullptr);
}

TIntf<IHTTPBuilderResponse> THTTPBuilder::Post(const QString& AURL, const QString& APayload)
{
    return Send(QStringLiteral("POST"), AURL, &APayload);
}

TIntf<IHTTPBuilderResponse> THTTPBuilder::Delete(const QString& AURL)
{
    return Send(QStringLiteral("DELETE"), AURL, nullptr);
}

TIntf<IHTTPBuilderResponse> THTTPBuilder::Send(const QString& AMethod, const QString& AURL, const QString* APayload)
{
    PrepareRequest(m_request);
    // Raised before anything is sent: without a log-on the portal would only refuse it.
    AddLoggedOnUserBearer(m_request, QStringLiteral("The portal call %1").arg(AURL));
    // Held until the return, so two threads cannot mix their bodies in m_request or read each
    // other's status from m_client.
    TCriticalSectionGuard guard(m_lock);
    const QString url = EncodeURL(AURL);
    // The pointer, not the text, marks a POST, so an empty payload is still sent as one.
    const bool post = APayload != nullptr;
    if (!post)
        LogHTTPTraffic(QStringLiteral("HTTP %1 rq : %2")
                           .arg(AMethod == QLatin1String("GET") ? QStringLiteral("Log GET") : AMethod, url));
    TIntf<IHTTPBuilderResponse> response;
    try {
        TBusyCursor cursor;
        if (post) {
            m_request.SetBody(APayload->toUtf8());
            m_request.SetHeader(QStringLiteral("Content-Type"), m_contentKind == ckXML
                                                                    ? QStringLiteral("application/xml")
                                                                    : QStringLiteral("application/json"));
            LogHTTPTraffic(QStringLiteral("HTTP POST rq : %1 | Payload %2").arg(url, *APayload));
        } else {
            // m_request outlives the call: without this a GET after a POST would carry the old
            // payload again.
            m_request.SetBody(QByteArray());
        }
        QBuffer body;
        body.open(QIODevice::WriteOnly);
        m_client.SendRequest(AMethod, url, &body, nullptr, &m_request);
        // The lines are rejoined with CR LF between them and none after the last.
        TStringList lines;
        lines.SetText(QString::fromUtf8(body.data()));
        QStringList joined;
        for (int i = 0; i < lines.Count(); ++i)
            joined.append(lines[i]);
        // Made only after SendRequest has returned, so a raise there leaves the response empty.
        response = new THTTPBuilderResponse();
        response->SetStatusCode(m_client.GetStatusCode());
        response->SetBody(joined.join(QStringLiteral("\r\n")));
        LogHTTPTraffic(QStringLiteral("HTTP %1 rs %2 : %3")
                           .arg(AMethod == QLatin1String("GET") ? QStringLiteral("Log GET") : AMethod)
                           .arg(response->GetStatusCode())
                           .arg(response->GetBody()));
    } catch (const Exception&) {
        // A failed request gives no response; the caller treats that as a reply that is not OK.
    }
    return response;
}
