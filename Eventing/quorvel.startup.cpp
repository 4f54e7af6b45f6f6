/*
 * Keeps startable objects in the order of registration, with one mutex around each access to the
 * list.
 */
#include "Eventing/quorvel.startup.h"

TStartupManager* TStartupManager::GetInstance()
{
    static TStartupManager instance;
    return &instance;
}

void TStartupManager::Register(const TIntf<IStartup>& AStartup)
{
    QMutexLocker lock(&m_mutex);
    m_entries.append(new TEntry{AStartup});
}

void TStartupManager::Clear()
{
    QList<TEntry*> entries;
    {
        QMutexLocker lock(&m_mutex);
        // Entries are deleted after the lock is released, so a destructor that calls the registry
        // cannot deadlock.
        entries.swap(m_entries);
    }
    for (TEntry* e : entries)
        delete e;
}

int TStartupManager::Count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_entries.size());
}

TIntf<IStartup> TStartupManager::Item(int AIndex) const
{
    QMutexLocker lock(&m_mutex);
    // value() gives null for an index out of range.
    return m_entries.value(AIndex) ? m_entries[AIndex]->Startup : TIntf<IStartup>();
}
