#pragma once

#include <QtGlobal>

#include <functional>

// Watches the sockets of connections whose thread is busy answering a call: when the peer
// hangs up, the scope's action runs once (in the watch's thread), so that the work done for
// a peer that has gone can be stopped.
class TPeerWatch
{
public:
    class TScope
    {
    public:
        TScope(int socket, std::function<void()> onGone);
        // Waits for an action already running.
        ~TScope();
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

    private:
        quint64 m_id = 0;
    };
};
