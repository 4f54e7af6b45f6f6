/*
 * Hooks an in-memory appender to the log4cxx root logger for as long as a capture object lives, so
 * that a test can read back what was logged. Lines are added on whichever thread logs and copied
 * out under the same mutex.
 */
#include "ClientLogCapture.h"

#include "ClientCommon/uHTTPTrafficLog.h"
#include "Common/quorvel.common.logging.h"

#include <log4cxx/logger.h>

IMPLEMENT_LOG4CXX_OBJECT(TClientLogAppender)

void TClientLogAppender::append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool&)
{
    std::lock_guard lock(Mutex);
    Lines.append(QString::fromStdString(event->getLevel()->toString()) + u' '
                 + QString::fromStdString(event->getMessage()));
}

TClientLogCapture::TClientLogCapture(bool ALogHTTPTraffic) : m_appender(std::make_shared<TClientLogAppender>())
{
    TQuorvelLogger::GetLogger();
    log4cxx::Logger::getRootLogger()->addAppender(m_appender);
    SetLogHTTPTraffic(ALogHTTPTraffic);
}

TClientLogCapture::~TClientLogCapture()
{
    SetLogHTTPTraffic(false);
    log4cxx::Logger::getRootLogger()->removeAppender(m_appender);
}

QStringList TClientLogCapture::Lines() const
{
    std::lock_guard lock(m_appender->Mutex);
    return m_appender->Lines;
}

QStringList TClientLogCapture::Messages(const QString& ALevel) const
{
    QStringList result;
    // The space ends the level, so a longer word cannot match; for WARN the line "WARN low disk"
    // gives "low disk".
    const QString prefix = ALevel + u' ';
    for (const QString& line : Lines())
        if (line.startsWith(prefix))
            result.append(line.mid(prefix.size()));
    return result;
}
