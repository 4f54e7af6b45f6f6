#pragma once

#include "uSecureHTTP.h"

#include "vcl/Interfaces.h"
#include "vcl/SyncObjs.h"

#include <QString>
#include <QStringList>
#include <memory>

class IHTTPBuilderResponse : public virtual IInterface
{
public:
    virtual QString GetBody() const = 0;
    virtual int GetStatusCode() const = 0;
    // Exactly 200.
    virtual bool IsOK() const = 0;
    virtual void SetBody(const QString& AValue) = 0;
    virtual void SetStatusCode(int AValue) = 0;
};

class THTTPBuilderResponse : public TInterfacedObject, public IHTTPBuilderResponse
{
public:
    QString GetBody() const override { return m_body; }
    int GetStatusCode() const override { return m_statusCode; }
    bool IsOK() const override { return m_statusCode == 200; }
    void SetBody(const QString& AValue) override { m_body = AValue; }
    void SetStatusCode(int AValue) override { m_statusCode = AValue; }

private:
    QString m_body;
    int m_statusCode = 0;
};

// A compact request builder over TSecureHTTP: headers that stay on the builder for every
// later request, one GET, POST or DELETE at a time, the traffic logged, and the status and
// body returned without raising on error statuses. No response means no reply arrived.
class THTTPBuilder
{
public:
    enum TContentKind { ckXML = 0, ckJSON = 1 };

    THTTPBuilder();
    virtual ~THTTPBuilder();
    THTTPBuilder(const THTTPBuilder&) = delete;
    THTTPBuilder& operator=(const THTTPBuilder&) = delete;

    static std::unique_ptr<THTTPBuilder> New();

    // Adds the header line to the request of this builder.
    THTTPBuilder& AddHeader(const QString& AName, const QString& AValue);

    // AURL + "?" (or "&" when it holds one) + name=value, name and value percent-encoded
    // ("#" as "%23", "&" as "%26", "=" as "%3D", a blank as "%20").
    static QString AddQueryParam(const QString& AURL, const QString& AName, const QString& AValue);
    // The parts joined with "/" (none added after a part ending in one), then "#", blank
    // and "&" percent-encoded.
    static QString BuildURL(const QStringList& AParts);
    // CR and LF become blanks, blanks become "%20".
    static QString EncodeURL(const QString& AURL);

    TIntf<IHTTPBuilderResponse> GetPath(const QStringList& AParts);
    TIntf<IHTTPBuilderResponse> PostPath(const QStringList& AParts, const QString& APayload);
    TIntf<IHTTPBuilderResponse> DeletePath(const QStringList& AParts);
    TIntf<IHTTPBuilderResponse> Get(const QString& AURL);
    TIntf<IHTTPBuilderResponse> Post(const QString& AURL, const QString& APayload);
    TIntf<IHTTPBuilderResponse> Delete(const QString& AURL);

    TContentKind ContentKind() const { return m_contentKind; }
    void SetContentKind(TContentKind AValue) { m_contentKind = AValue; }
    TSecureHTTP& Client() { return m_client; }
    const THTTPRequest& Request() const { return m_request; }

protected:
    // Called first by every request.
    virtual void PrepareRequest(THTTPRequest& ARequest);

private:
    TIntf<IHTTPBuilderResponse> Send(const QString& AMethod, const QString& AURL, const QString* APayload);

    TSecureHTTP m_client;
    THTTPRequest m_request;
    TCriticalSection m_lock;
    TContentKind m_contentKind = ckJSON;
};
