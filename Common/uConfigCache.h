#pragma once

#include <QString>
#include <QVariant>

#include <functional>

// Values that setting groups keep for the life of the program once fetched, shared between
// threads behind one lock. The lock is made when the unit is registered at start-up.
class TConfigCache
{
public:
    // EqmConfigManagerException "The configuration cache is not initialised" before the
    // unit is registered.
    static bool Find(const QString& AName, QVariant& AValue);
    static void Store(const QString& AName, const QVariant& AValue);
    // The kept value, else AFetch's result, kept. A fetch that raises keeps nothing, so
    // the next call asks again. The fetch runs outside the lock; the first value stored wins.
    static QVariant Fetch(const QString& AName, const std::function<QVariant()>& AFetch);
    static void Clear();
};

void RegisterConfigCacheUnit();
void UnregisterConfigCacheUnit();
