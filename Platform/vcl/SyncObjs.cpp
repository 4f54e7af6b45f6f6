/*
 * Forwards each call to a recursive mutex, so nested entries need equally many leaves.
 */
#include "vcl/SyncObjs.h"

void TCriticalSection::Enter()
{
    m_mutex.lock();
}

void TCriticalSection::Leave()
{
    m_mutex.unlock();
}

bool TCriticalSection::TryEnter()
{
    return m_mutex.tryLock();
}
