#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>

// Slows guessing: after FreeFailures failed attempts under one key (a peer, a user) every
// further attempt waits a delay that doubles with each failure, up to MaxDelayMs. An attempt
// made before its wait is over is refused without being tried. A success clears the key.
class TFailureThrottle
{
public:
    using TClock = std::function<qint64()>; // milliseconds, steady

    static constexpr int FreeFailures = 3;
    static constexpr qint64 FirstDelayMs = 1000;
    static constexpr qint64 MaxDelayMs = 5 * 60 * 1000;
    static constexpr int MaxKeys = 10000;

    TFailureThrottle();
    void SetClock(TClock clock) { m_clock = std::move(clock); }

    // How long the key must still wait before its next attempt; 0 when it may try now.
    qint64 WaitMs(const QString& key) const;
    void Failed(const QString& key);
    void Succeeded(const QString& key);

private:
    struct Entry
    {
        int Failures = 0;
        qint64 NotBefore = 0;
    };

    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    TClock m_clock;
};
