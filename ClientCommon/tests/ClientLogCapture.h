#pragma once

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/spi/loggingevent.h>

#include <QStringList>
#include <memory>

namespace helpers = log4cxx::helpers;
#include <mutex>

// Collects the lines written to the application log, from any thread, while it lives.
class TClientLogAppender : public log4cxx::AppenderSkeleton
{
public:
    DECLARE_LOG4CXX_OBJECT(TClientLogAppender)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(TClientLogAppender)
    LOG4CXX_CAST_ENTRY_CHAIN(log4cxx::AppenderSkeleton)
    END_LOG4CXX_CAST_MAP()

    void append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool&) override;
    void close() override {}
    bool requiresLayout() const override { return false; }

    std::mutex Mutex;
    QStringList Lines; // "LEVEL message"
};

class TClientLogCapture
{
public:
    // Turns HTTP traffic logging on (or off) for its lifetime.
    explicit TClientLogCapture(bool ALogHTTPTraffic = true);
    ~TClientLogCapture();
    // The messages written at that level ("INFO", "DEBUG", ...), or all lines "LEVEL message".
    QStringList Messages(const QString& ALevel) const;
    QStringList Lines() const;

private:
    std::shared_ptr<TClientLogAppender> m_appender;
};
