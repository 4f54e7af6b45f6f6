#include "AppServer/Sessions.h"

#include "vcl/Exceptions.h"

#include <QMutexLocker>
#include <openssl/rand.h>

QString TSessionManager::Create(const QString& clientName)
{
    QByteArray raw(24, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), int(raw.size())) != 1)
        throw Exception(QStringLiteral("No random bytes for a session"));
    TSession s;
    s.Token = QString::fromLatin1(raw.toHex());
    s.ClientName = clientName;
    QMutexLocker lock(&m_mutex);
    m_sessions.insert(s.Token, s);
    return s.Token;
}

std::optional<TSession> TSessionManager::Find(const QString& token) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_sessions.constFind(token);
    if (it == m_sessions.constEnd())
        return std::nullopt;
    return *it;
}

void TSessionManager::SetUser(const QString& token, const QString& user)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_sessions.find(token);
    if (it != m_sessions.end())
        it->User = user;
}

void TSessionManager::Remove(const QString& token)
{
    QMutexLocker lock(&m_mutex);
    m_sessions.remove(token);
}
