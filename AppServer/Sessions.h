#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

// The sessions of one server. A session opens with the log-on every client makes when it
// connects (the frames already proved the installation key); a user joins it when they log
// on through the portal user service.
struct TSession
{
    QString Token;
    QString ClientName;
    QString User;   // empty until a user logs on
};

class TSessionManager
{
public:
    QString Create(const QString& clientName);
    std::optional<TSession> Find(const QString& token) const;
    void SetUser(const QString& token, const QString& user);
    void Remove(const QString& token);

private:
    mutable QMutex m_mutex;
    QHash<QString, TSession> m_sessions;
};
