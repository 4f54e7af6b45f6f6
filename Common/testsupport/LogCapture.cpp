/*
 * Records the level and text of root-logger events for tests, from construction of the capture
 * until its destruction.
 */
#include "LogCapture.h"

#include "Common/quorvel.common.logging.h"

#include <log4cxx/logger.h>

IMPLEMENT_LOG4CXX_OBJECT(TCaptureAppender)

void TCaptureAppender::append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool&)
{
    Lines.append({QString::fromStdString(event->getLevel()->toString()), QString::fromStdString(event->getMessage())});
}

TLogCapture::TLogCapture() : m_appender(std::make_shared<TCaptureAppender>())
{
    // Called only for its effect, before attaching, so any set-up it does on first use comes
    // first.
    TQuorvelLogger::GetLogger();
    log4cxx::Logger::getRootLogger()->addAppender(m_appender);
}

TLogCapture::~TLogCapture()
{
    log4cxx::Logger::getRootLogger()->removeAppender(m_appender);
}

QStringList TLogCapture::Messages(const QString& Level) const
{
    QStringList result;
    for (const auto& line : m_appender->Lines)
        if (line.Level == Level)
            result << line.Message;
    return result;
}
