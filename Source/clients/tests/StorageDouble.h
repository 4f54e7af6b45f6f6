/*
 * Runs a local HTTP server that plays all three services, telling them apart by path: /tokens
 * hands out a token and the endpoint addresses, /cdn/acct/ answers for the CDN, and other PUT and
 * DELETE requests work on containers and objects. Uploaded bodies land in Objects under their full
 * request path, where a test can read them. Setting DropObjectUpload makes object uploads fail by
 * a cut connection.
 */
#pragma once

#include "LocalHttpServer.h"

#include <QMutex>
#include <QMutexLocker>

// The identity, object-storage and CDN services of one cloud-storage account on 127.0.0.1.
class TStorageDouble
{
public:
    bool DropObjectUpload = false;
    QMap<QByteArray, QByteArray> Objects; // object path -> body

    TStorageDouble() : m_server([this](const TLocalHttpServer::Request& ARequest) { return Answer(ARequest); }) {}
    QString Url(const QString& APath = QString()) const { return m_server.Url(APath); }
    // "METHOD target" of every object upload and delete.
    QStringList ObjectCalls() const
    {
        // Slashes tell objects from containers: "/v1/acct/c1/a.jpg" has four and is listed,
        // "/v1/acct/c1" has three and is left out.
        QStringList calls;
        for (const auto& r : m_server.Requests())
            if ((r.Method == "PUT" || r.Method == "DELETE") && r.Target.startsWith("/v1/acct/")
                && r.Target.count('/') > 3)
                calls.append(QString::fromLatin1(r.Method + ' ' + r.Target));
        return calls;
    }

private:
    TLocalHttpServer::Reply Answer(const TLocalHttpServer::Request& ARequest)
    {
        QMutexLocker lock(&m_lock);
        // Answered before the token check, as the caller has no token yet. The endpoints are built
        // from this server's own address, so the calls that follow come back here.
        if (ARequest.Target == "/tokens")
            return TLocalHttpServer::Text(
                "<?xml version=\"1.0\"?><access xmlns=\"x\"><token id=\"tok-1\" expires=\"never\"/><serviceCatalog>"
                "<service type=\"object-store\" name=\"cloudFiles\"><endpoint tenantId=\"t1\" publicURL=\""
                + Url(QStringLiteral("v1/acct")).toUtf8()
                + "\"/></service><service type=\"rax:object-cdn\" name=\"cloudFilesCDN\"><endpoint tenantId=\"t2\" publicURL=\""
                + Url(QStringLiteral("cdn/acct")).toUtf8() + "\"/></service></serviceCatalog></access>");
        if (ARequest.Headers.value("x-auth-token") != "tok-1")
            return TLocalHttpServer::Text("no token", 401);
        // Must come before the PUT branches: a PUT to "/cdn/acct/c1" also has three slashes and
        // would be answered as a container, without the X-Cdn-Uri header.
        if (ARequest.Target.startsWith("/cdn/acct/")) {
            TLocalHttpServer::Reply r = TLocalHttpServer::Text("", 204);
            r.Headers.append(qMakePair(QByteArray("X-Cdn-Uri"), QByteArray("http://cdn.example/c1")));
            return r;
        }
        if (ARequest.Method == "PUT" && ARequest.Target.count('/') == 3)
            return TLocalHttpServer::Text("", 201);
        if (ARequest.Method == "PUT") {
            // Leaves Objects untouched, so a dropped upload stores nothing.
            if (DropObjectUpload) {
                TLocalHttpServer::Reply r;
                r.DropConnection = true;
                return r;
            }
            Objects.insert(ARequest.Target, ARequest.Body);
            return TLocalHttpServer::Text("", 201);
        }
        // An object that is not there gets 204 too.
        if (ARequest.Method == "DELETE") {
            Objects.remove(ARequest.Target);
            return TLocalHttpServer::Text("", 204);
        }
        return TLocalHttpServer::Text("", 400);
    }

    QMutex m_lock;
    // Declared last so that it is destroyed first, while the lock and Objects used by its handler
    // still exist.
    TLocalHttpServer m_server;
};
