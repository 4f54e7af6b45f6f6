#pragma once

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/spi/loggingevent.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The log4cxx object macros name their helpers without the namespace.
namespace helpers = log4cxx::helpers;

// Collects the lines written to the root logger while it is attached.
class TCaptureAppender : public log4cxx::AppenderSkeleton
{
public:
    DECLARE_LOG4CXX_OBJECT(TCaptureAppender)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(TCaptureAppender)
    LOG4CXX_CAST_ENTRY_CHAIN(log4cxx::AppenderSkeleton)
    END_LOG4CXX_CAST_MAP()

    struct Line
    {
        QString Level;
        QString Message;
    };
    QList<Line> Lines;

    void append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool&) override;
    void close() override {}
    bool requiresLayout() const override { return false; }
};

// Attaches a capture appender to the root logger for its lifetime.
class TLogCapture
{
public:
    TLogCapture();
    ~TLogCapture();
    const QList<TCaptureAppender::Line>& Lines() const { return m_appender->Lines; }
    QStringList Messages(const QString& Level) const;

private:
    std::shared_ptr<TCaptureAppender> m_appender;
};
