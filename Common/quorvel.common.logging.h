#pragma once

#include <QList>
#include <QString>
#include <functional>

// The application logger. Every line goes to the root logger of log4cxx; where and how it
// is written is decided by "QuorvelLogger.config" beside the executable, read once on the
// first GetLogger. Logging never raises to its callers.
class TLogger
{
public:
    void Debug(const QString& Msg);
    void Info(const QString& Msg);
    void Error(const QString& Msg);
    void Fatal(const QString& Msg);
    // Kind 0 DEBUG, 1 INFO, 2 WARN, 3 ERROR, 4 FATAL; any other kind logs at OFF.
    void Log(int Kind, const QString& Msg);

    // Named stopwatches keyed by name (case-insensitive), holding the millisecond of the
    // day they were last started. Not locked: a timer is used from one thread.
    void StartTimer(const QString& Name);
    // Writes "<name> Method took Log : <ms> - <message>" at DEBUG and restarts the timer,
    // or "Invalid Name : <name> - <message>" when no such timer was started.
    void StopTimer(const QString& Name, const QString& Msg);

    // The millisecond-of-the-day clock of the timers; tests drive it.
    using TClock = std::function<int()>;
    void SetClock(TClock Clock);

private:
    friend class TQuorvelLogger;
    TLogger();

    struct TTimer
    {
        QString Name;
        int StartedAt;
    };
    int IndexOfTimer(const QString& Name) const;
    int MilliSecondOfDay() const;

    QList<TTimer> m_timers;
    TClock m_clock;
};

class TQuorvelLogger
{
public:
    // The one logger of the process, configured and created on first use from any thread.
    static TLogger* GetLogger();
    // The configuration file read by the first GetLogger.
    static QString ConfigFileName();
    // Where the program's log files go: the "quorvel" folder of the user's data folder.
    static QString DefaultLogFolder();
};
