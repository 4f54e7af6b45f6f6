/*
 * One background thread polls the registered sockets and calls an entry's action when its peer
 * hangs up. A TScope adds its entry when built and removes it when destroyed; both threads meet in
 * one map under one mutex. The action runs with that mutex held, so it must be short and must not
 * create or destroy a watching scope, which would deadlock.
 */
#include "AppServer/PeerWatch.h"

#include <QHash>
#include <QMutex>
#include <QWaitCondition>

#include <poll.h>
#include <thread>
#include <vector>

namespace {

class TWatcher
{
public:
    static TWatcher& Instance()
    {
        // Never destroyed: its thread may still be in poll while the process exits.
        static TWatcher* w = new TWatcher;
        return *w;
    }

    quint64 Add(int socket, std::function<void()> onGone)
    {
        QMutexLocker lock(&m_lock);
        const quint64 id = ++m_next;
        m_entries.insert(id, Entry{socket, std::move(onGone)});
        // The thread starts with the first entry and is detached because its loop has no end.
        if (!m_started) {
            m_started = true;
            std::thread([this] { Run(); }).detach();
        }
        m_wake.wakeAll();
        return id;
    }

    void Remove(quint64 id)
    {
        QMutexLocker lock(&m_lock);
        m_entries.remove(id);
    }

private:
    struct Entry
    {
        int Socket = -1;
        std::function<void()> OnGone;
    };

    void Run()
    {
        std::vector<pollfd> fds;
        std::vector<quint64> ids;
        for (;;) {
            {
                // The entries are copied under the lock and polled without it, so Add and Remove
                // need not wait for poll. Equal indexes in fds and ids belong together.
                QMutexLocker lock(&m_lock);
                while (m_entries.isEmpty())
                    m_wake.wait(&m_lock);
                fds.clear();
                ids.clear();
                for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
                    fds.push_back(pollfd{it->Socket, POLLRDHUP, 0});
                    ids.push_back(it.key());
                }
            }
            // A new call's socket is seen within this interval.
            if (::poll(fds.data(), nfds_t(fds.size()), 50) <= 0)
                continue;
            QMutexLocker lock(&m_lock);
            for (size_t i = 0; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)))
                    continue;
                // The scope may have ended during the poll and its socket number may be in use
                // again; ids are not handed out twice, so a lookup by id cannot hit the wrong
                // entry.
                auto it = m_entries.find(ids[i]);
                if (it == m_entries.end())
                    continue;
                // Under the lock: the scope that owns the action waits for it to end.
                const std::function<void()> onGone = std::move(it->OnGone);
                // Erased before the action runs, or the next poll would report the same hang-up
                // again.
                m_entries.erase(it);
                if (onGone)
                    onGone();
            }
        }
    }

    QMutex m_lock;
    QWaitCondition m_wake;
    QHash<quint64, Entry> m_entries;
    quint64 m_next = 0;
    bool m_started = false;
};

} // namespace

TPeerWatch::TScope::TScope(int socket, std::function<void()> onGone)
{
    // A negative socket leaves m_id at 0, an id Add does not give since it counts up first, so the
    // destructor has nothing to remove.
    if (socket >= 0)
        m_id = TWatcher::Instance().Add(socket, std::move(onGone));
}

TPeerWatch::TScope::~TScope()
{
    if (m_id)
        TWatcher::Instance().Remove(m_id);
}
