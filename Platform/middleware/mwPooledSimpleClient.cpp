/*
 * Forwards service calls to the connection pool it was given and raises EMWException when there is
 * none. Request and RequestPieces take the same path and differ only in the piece sink handed on
 * to the pool's Call.
 */
#include "middleware/mwPooledSimpleClient.h"

#include "middleware/mwConnectionPool.h"
#include "middleware/mwExceptions.h"

// The pool is only pointed to, not owned, so it must live as long as calls are made.
TMWPooledSimpleClient::TMWPooledSimpleClient(TMWClientConnectionPool* pool, QObject* parent)
    : QObject(parent), m_pool(pool)
{}

QVariant TMWPooledSimpleClient::Request(const QString& service, const QString& version, const QString& function,
                                        const QVariantList& args) const
{
    if (!m_pool)
        throw EMWException(QStringLiteral("The client has no connection pool"), MWErrNoConnection);
    return m_pool->Call(service, version, function, args);
}

QVariant TMWPooledSimpleClient::RequestPieces(const QString& service, const QString& version, const QString& function,
                                              const QVariantList& args, const TMWChannel::PieceSink& onPiece) const
{
    if (!m_pool)
        throw EMWException(QStringLiteral("The client has no connection pool"), MWErrNoConnection);
    return m_pool->Call(service, version, function, args, onPiece);
}
