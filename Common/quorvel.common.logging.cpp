/*
 * Sends messages to the root logger of log4cxx and measures named stretches of work. The first
 * GetLogger call configures the library and creates the one TLogger that later calls share. Its
 * message methods all end in Write, which applies the level filter. Timers live in the TLogger,
 * and StartTimer must come before StopTimer for the same name.
 */
#include "Common/quorvel.common.logging.h"

#include "Common/qmUtils.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTime>

#include <atomic>
#include <mutex>

#include <log4cxx/level.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/propertyconfigurator.h>

namespace {

std::atomic<TLogger*> g_logger{nullptr};
std::mutex g_loggerLock;

void Write(const log4cxx::LevelPtr& level, const QString& msg)
{
    try {
        log4cxx::LoggerPtr root = log4cxx::Logger::getRootLogger();
        // forcedLog does not check the level itself, so the test has to stand here; it also saves
        // converting texts that would be dropped.
        if (root->isEnabledFor(level))
            root->forcedLog(level, msg.toStdString(), LOG4CXX_LOCATION);
    } catch (...) {
        // The library's own failures stay with the library.
    }
}

} // namespace

TLogger::TLogger() = default;

void TLogger::Debug(const QString& Msg)
{
    Write(log4cxx::Level::getDebug(), Msg);
}
void TLogger::Info(const QString& Msg)
{
    Write(log4cxx::Level::getInfo(), Msg);
}
void TLogger::Error(const QString& Msg)
{
    Write(log4cxx::Level::getError(), Msg);
}
void TLogger::Fatal(const QString& Msg)
{
    Write(log4cxx::Level::getFatal(), Msg);
}

void TLogger::Log(int Kind, const QString& Msg)
{
    switch (Kind) {
    case 0: Write(log4cxx::Level::getDebug(), Msg); break;
    case 1: Write(log4cxx::Level::getInfo(), Msg); break;
    case 2: Write(log4cxx::Level::getWarn(), Msg); break;
    case 3: Write(log4cxx::Level::getError(), Msg); break;
    case 4: Write(log4cxx::Level::getFatal(), Msg); break;
    // Off ranks above Fatal, so the root level does not hold back a message of unknown kind.
    default: Write(log4cxx::Level::getOff(), Msg); break;
    }
}

void TLogger::SetClock(TClock Clock)
{
    m_clock = std::move(Clock);
}

int TLogger::MilliSecondOfDay() const
{
    // Without a clock set, the time of day is used, 0 to 86399999.
    return m_clock ? m_clock() : QTime::currentTime().msecsSinceStartOfDay();
}

// Names match in any case, so "Load" and "LOAD" are one timer.
int TLogger::IndexOfTimer(const QString& Name) const
{
    for (int i = 0; i < m_timers.size(); ++i)
        if (m_timers[i].Name.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TLogger::StartTimer(const QString& Name)
{
    if (Name.isEmpty())
        return;
    const int now = MilliSecondOfDay();
    const int index = IndexOfTimer(Name);
    if (index >= 0)
        m_timers[index].StartedAt = now;
    else
        m_timers.append({Name, now});
}

void TLogger::StopTimer(const QString& Name, const QString& Msg)
{
    if (Name.isEmpty())
        return;
    const int index = IndexOfTimer(Name);
    if (index < 0) {
        Debug(QStringLiteral("Invalid Name : ") + Name + QStringLiteral(" - ") + Msg);
        return;
    }
    const int now = MilliSecondOfDay();
    // Across midnight the difference is negative; callers time short paths only.
    const int elapsed = now - m_timers[index].StartedAt;
    // The timer runs on from here, so repeated stops measure laps: started at 1000, stops at 1250
    // and 1400 log 250 and 150.
    m_timers[index].StartedAt = now;
    Debug(Name + QStringLiteral(" Method took Log : ") + QString::number(elapsed) + QStringLiteral(" - ") + Msg);
}

QString TQuorvelLogger::DefaultLogFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + QStringLiteral("/quorvel/Logs");
}

QString TQuorvelLogger::ConfigFileName()
{
    return GetApplicationPath() + QStringLiteral("QuorvelLogger.config");
}

TLogger* TQuorvelLogger::GetLogger()
{
    // The acquiring load pairs with the releasing store below, so a thread that sees the pointer
    // also sees the finished object, without taking the lock.
    if (TLogger* logger = g_logger.load(std::memory_order_acquire))
        return logger;
    std::lock_guard<std::mutex> guard(g_loggerLock);
    // Another thread may have created the logger while this one waited for the lock.
    if (TLogger* logger = g_logger.load(std::memory_order_relaxed))
        return logger;
    // The configuration names its files under ${QUORVEL_LOG_DIR}: the program's data folder
    // unless the environment says otherwise.
    if (qEnvironmentVariableIsEmpty("QUORVEL_LOG_DIR"))
        qputenv("QUORVEL_LOG_DIR", QFile::encodeName(DefaultLogFolder()));
    // A failure is reported through Qt and the logger is still created, so callers get a usable
    // pointer.
    try {
        log4cxx::LogManager::resetConfiguration();
        // A file that cannot be read leaves the library unconfigured; it says so on its
        // own internal log.
        log4cxx::PropertyConfigurator::configure(log4cxx::File(ConfigFileName().toStdString()));
    } catch (const std::exception& e) {
        qWarning("The log configuration %s could not be read: %s", qPrintable(ConfigFileName()), e.what());
    }
    TLogger* logger = new TLogger();
    g_logger.store(logger, std::memory_order_release);
    return logger;
}
