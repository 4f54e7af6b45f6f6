#pragma once

#include "AppServer/AppServer.h"

#include "vcl/Exceptions.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// The HTTP thread's one database connection, opened on first use and again after it died.
class THttpThreadDatabase
{
public:
    explicit THttpThreadDatabase(TAppServer& AServer) : m_server(AServer) {}
    ~THttpThreadDatabase()
    {
        if (!m_name.isEmpty()) {
            m_db = QSqlDatabase();
            TServerDatabase::Close(m_name);
        }
    }

    // The connection, opened on first use (for the server's own routines that take one).
    QSqlDatabase& Connection()
    {
        if (m_name.isEmpty()) {
            const QString name = NewConnectionName();
            m_db = m_server.Database().Open(name);
            m_name = name;
        }
        return m_db;
    }

    TResultSet Run(const QString& ASql, const QVariantList& AValues)
    {
        TServerDatabase& database = m_server.Database();
        if (m_name.isEmpty()) {
            const QString name = NewConnectionName();
            m_db = database.Open(name);
            m_name = name;
        }
        try {
            return database.RunNative(m_db, ASql, AValues);
        } catch (const Exception&) {
            if (database.IsAlive(m_db))
                throw;
            // A database that restarted: one new connection, one more try.
            m_db = QSqlDatabase();
            TServerDatabase::Close(m_name);
            m_name.clear();
            const QString name = NewConnectionName();
            m_db = database.Open(name);
            m_name = name;
            return database.RunNative(m_db, ASql, AValues);
        }
    }

private:
    TAppServer& m_server;
    QString m_name;
    QSqlDatabase m_db;
};
