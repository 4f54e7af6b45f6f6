/*
 * Checks that the server's log turns each message into one line of limited length, both in its
 * file and on standard error. The escaping is tested directly; the other tests log through a Qt
 * category while TServerLog is installed and read both files back afterwards. Standard error must
 * be captured before the log is installed and restored after it is uninstalled, which the order of
 * the declarations ensures.
 */
#include "ServerLog.h"

#include <QFile>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcLogTest, "quorvel.logtest")

QList<QByteArray> linesOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // "a\nb\n" splits into "a", "b" and an empty piece, which is dropped, so the count is that of
    // the finished lines.
    QList<QByteArray> lines = f.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Standard error into a file while it lives.
class TCapturedStderr
{
public:
    explicit TCapturedStderr(const QString& path)
    {
        // Flushes first, so that earlier text still goes to the old target. Redirecting descriptor
        // 2 itself also catches output that bypasses stdio.
        std::fflush(stderr);
        m_saved = ::dup(2);
        const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~TCapturedStderr()
    {
        // Text still buffered belongs to the capture, so it is flushed before the old descriptor
        // returns.
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
    }

private:
    int m_saved = -1;
};

} // namespace

TEST(ServerLog, AMessageIsOneEscapedLine)
{
    struct TCase
    {
        QString Message;
        QString Line;
    };
    // The literal is split after each hex escape because "\x07e" would read the e of "esc" as
    // another digit. Backslashes are doubled so that a written "\n" stays distinct from an escaped
    // line break.
    const TCase cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("a\n2026-01-01 00:00:00.000 WARN quorvel.server: forged"),
         QStringLiteral("a\\n2026-01-01 00:00:00.000 WARN quorvel.server: forged")},
        {QStringLiteral("cr\rtab\tbell\x07"
                        "esc\x1b"
                        "del\x7f"),
         QStringLiteral("cr\\rtab\\tbell\\x07esc\\x1bdel\\x7f")},
        {QStringLiteral("back\\slash\\n"), QStringLiteral("back\\\\slash\\\\n")},
        {QString(QChar(0x2028)) + QStringLiteral("x") + QChar(0x85), QStringLiteral("\\x2028x\\x85")},
        {QStringLiteral("Zürich"), QStringLiteral("Zürich")},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TServerLog::OneLine(c.Message), c.Line) << c.Message.toStdString();
}

TEST(ServerLog, ANewlineAndAHugeArgumentWriteOneBoundedLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("server.log"));
    const QString err = dir.filePath(QStringLiteral("stderr.txt"));
    const QString huge(512 * 1024, u'x');
    {
        TCapturedStderr captured(err);
        TServerLog::Install(path);
        // Declared after the capture, so it runs before standard error is restored.
        auto uninstall = qScopeGuard([] { TServerLog::Uninstall(); });
        // Without noquote, QDebug would quote and escape the string itself, and the newline would
        // never reach the log.
        qCWarning(lcLogTest).noquote() << "Unknown data package" << QStringLiteral("pkg\nFORGED ERROR line") + huge;
        qCInfo(lcLogTest).noquote() << "after";
    }
    for (const QString& file : {path, err}) {
        SCOPED_TRACE(file.toStdString());
        const QList<QByteArray> lines = linesOf(file);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[0].contains("WARN quorvel.logtest: Unknown data package pkg\\nFORGED ERROR line"));
        EXPECT_TRUE(lines[0].contains("more characters)"));
        // The 200 leave room for the time, level, category and the note on what was cut.
        EXPECT_LT(lines[0].size(), TServerLog::MaxMessageChars + 200);
        EXPECT_TRUE(lines[1].endsWith("INFO quorvel.logtest: after"));
    }
}

TEST(ServerLog, ManyHugeMessagesKeepTheFilesAndStandardErrorBounded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("server.log"));
    const QString err = dir.filePath(QStringLiteral("stderr.txt"));
    const QString huge(512 * 1024, u'y');
    // Starts as true, so the check below fails unless the file was really looked for.
    bool rolledAfter200 = true;
    {
        TCapturedStderr captured(err);
        TServerLog::Install(path);
        auto uninstall = qScopeGuard([] { TServerLog::Uninstall(); });
        for (int i = 0; i < 200; ++i)
            qCWarning(lcLogTest).noquote() << huge;
        // Uncut, the 200 messages would come to about 100 MB; cut, they must not yet fill the
        // first file.
        rolledAfter200 = QFile::exists(path + QStringLiteral(".1"));
        // Enough bounded lines to pass standard error's share.
        const qint64 more = 2 * TServerLog::MaxConsoleBytes / TServerLog::MaxMessageChars;
        // At about MaxMessageChars per line, this many lines come to twice what standard error may
        // take.
        for (qint64 i = 0; i < more; ++i)
            qCWarning(lcLogTest).noquote() << huge;
        qCWarning(lcLogTest).noquote() << "the last one";
    }
    EXPECT_FALSE(rolledAfter200);
    const QList<QByteArray> lines = linesOf(path);
    ASSERT_FALSE(lines.isEmpty());
    // The file still receives messages after standard error has stopped taking them.
    EXPECT_TRUE(lines.last().endsWith("the last one"));
    EXPECT_LE(QFile(err).size(), TServerLog::MaxConsoleBytes + 200);
    const QList<QByteArray> errLines = linesOf(err);
    ASSERT_FALSE(errLines.isEmpty());
    EXPECT_TRUE(errLines.last().contains("standard error holds no more messages"));
}
