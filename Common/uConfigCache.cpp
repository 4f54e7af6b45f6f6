/*
 * Keeps settings in one hash behind one mutex, both shared by the whole program.
 */
#include "Common/uConfigCache.h"

#include "Common/qmConfigManager.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace {

std::unique_ptr<QMutex> cacheLock;
QHash<QString, QVariant> cacheValues;

QMutex& Lock()
{
    if (!cacheLock)
        throw EqmConfigManagerException(QStringLiteral("The configuration cache is not initialised"));
    return *cacheLock;
}

} // namespace

bool TConfigCache::Find(const QString& AName, QVariant& AValue)
{
    QMutexLocker locker(&Lock());
    // Names are lowered on every path, so "PrintSize" and "PRINTSIZE" share one entry.
    auto it = cacheValues.constFind(AName.toLower());
    if (it == cacheValues.constEnd())
        return false;
    AValue = it.value();
    return true;
}

void TConfigCache::Store(const QString& AName, const QVariant& AValue)
{
    QMutexLocker locker(&Lock());
    cacheValues.insert(AName.toLower(), AValue);
}

QVariant TConfigCache::Fetch(const QString& AName, const std::function<QVariant()>& AFetch)
{
    QVariant value;
    // Find releases the mutex before AFetch runs. It is not recursive, so a fetch that uses the
    // cache itself would otherwise deadlock.
    if (Find(AName, value))
        return value;
    value = AFetch();
    QMutexLocker locker(&Lock());
    // Looked up again: if two threads fetched 5 and 6 and 5 was stored first, both return 5.
    auto it = cacheValues.find(AName.toLower());
    if (it == cacheValues.end())
        it = cacheValues.insert(AName.toLower(), value);
    return it.value();
}

void TConfigCache::Clear()
{
    QMutexLocker locker(&Lock());
    cacheValues.clear();
}

void RegisterConfigCacheUnit()
{
    if (!cacheLock)
        cacheLock = std::make_unique<QMutex>();
}

void UnregisterConfigCacheUnit()
{
    // Takes no lock, so no thread may still be using the cache.
    cacheValues.clear();
    cacheLock.reset();
}
