#pragma once

#include "AppServer/AppServer.h"
#include "middleware/mwClientTransport.h"
#include "middleware/mwConnectionPool.h"
#include "middleware/mwPooledSimpleClient.h"

#include <QString>
#include <QVariantList>

#include <functional>

#include <memory>

class TField;

// An in-process server on a database of the test's, and a client logged on to it whose pool
// the data layer and the service-helper proxy use until the object ends.
class TInProcessAppClient
{
public:
    // ANatsUrl: the server's messaging hub (none when empty).
    explicit TInProcessAppClient(const QString& databaseUrl, const QString& ANatsUrl = QString());
    ~TInProcessAppClient();

    TAppServer& Server() { return *m_server; }
    TMWClientConnectionPool& Pool() { return m_pool; }
    TMWPooledSimpleClient& Client() { return m_client; }

    // Runs a statement through the client, with positional parameter values.
    void Exec(const QString& ASql, const QVariantList& AValues = {});
    // The rows of a select as "a|b;c|d"; ACell renders a cell when given, else its text.
    QString Rows(const QString& ASql, const std::function<QString(TField*)>& ACell = {});

private:
    std::unique_ptr<TAppServer> m_server;
    TMWClientTransport m_transport;
    TMWClientConnectionPool m_pool{&m_transport};
    TMWPooledSimpleClient m_client{&m_pool};
};
