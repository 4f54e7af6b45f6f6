#pragma once

#include "middleware/mwChannel.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

class TMWClientConnectionPool;

// Sends (service, version, function, Variant arguments) over a connection of the pool and
// returns the one Variant the service answers. Errors raised by the service arrive as
// EMWServerError with the server's message; transport faults as EMWException.
class TMWPooledSimpleClient : public QObject
{
    Q_OBJECT
public:
    explicit TMWPooledSimpleClient(TMWClientConnectionPool* pool = nullptr, QObject* parent = nullptr);

    TMWClientConnectionPool* ConnectionPool() const { return m_pool; }
    void SetConnectionPool(TMWClientConnectionPool* pool) { m_pool = pool; }

    QVariant Request(const QString& service, const QString& version, const QString& function,
                     const QVariantList& args = QVariantList()) const;
    // A reply of bytes in several frames reaches onPiece as it arrives (see
    // TMWClientConnectionPool::Call); the last piece is returned.
    QVariant RequestPieces(const QString& service, const QString& version, const QString& function,
                           const QVariantList& args, const TMWChannel::PieceSink& onPiece) const;

private:
    TMWClientConnectionPool* m_pool;
};
