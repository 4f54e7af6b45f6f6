/*
 * Takes over Qt's message handling for the whole process and turns each message into one
 * time-stamped line for a rolling file and for standard error. Install opens the file and
 * registers Handler; from then on qInfo, qWarning and the like, on whatever thread, arrive in
 * Handler. It escapes the text through OneLine before taking the lock, then rolls, writes and
 * flushes under it. The file, its path and the console byte count are shared, so they are touched
 * only while g_lock is held.
 */
#include "ServerLog.h"

#include "vcl/Exceptions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cstdio>
#include <memory>

namespace {

QMutex g_lock;
std::unique_ptr<QFile> g_file;
QString g_path;
bool g_installed = false;
qint64 g_consoleBytes = 0;

bool OpenFile()
{
    g_file = std::make_unique<QFile>(g_path);
    return g_file->open(QIODevice::WriteOnly | QIODevice::Append);
}

// Called with g_lock held. The oldest backup goes first and the renames run from the highest
// number down, because QFile::rename does not replace an existing file: .4 is removed, .3 becomes
// .4, and so on until the live file becomes .1.
void Roll()
{
    g_file.reset();
    QFile::remove(g_path + QStringLiteral(".%1").arg(TServerLog::Backups));
    for (int i = TServerLog::Backups - 1; i >= 1; --i)
        QFile::rename(g_path + QStringLiteral(".%1").arg(i), g_path + QStringLiteral(".%1").arg(i + 1));
    QFile::rename(g_path, g_path + QStringLiteral(".1"));
    OpenFile();
}

const char* LevelName(QtMsgType AType)
{
    switch (AType) {
    case QtDebugMsg: return "DEBUG";
    case QtInfoMsg: return "INFO";
    case QtWarningMsg: return "WARN";
    case QtCriticalMsg: return "ERROR";
    case QtFatalMsg: return "FATAL";
    }
    return "INFO";
}

void WriteConsole(const QByteArray& ALine)
{
    if (g_consoleBytes >= TServerLog::MaxConsoleBytes)
        return;
    g_consoleBytes += ALine.size();
    // The line that reaches the limit is not written itself; the closing note takes its place, and
    // later calls return at the top.
    if (g_consoleBytes >= TServerLog::MaxConsoleBytes) {
        std::fputs(g_file ? "quorvel-server: standard error holds no more messages; the log file has them all\n"
                          : "quorvel-server: standard error holds no more messages\n",
                   stderr);
        return;
    }
    std::fwrite(ALine.constData(), 1, size_t(ALine.size()), stderr);
    std::fflush(stderr);
}

void Handler(QtMsgType AType, const QMessageLogContext& AContext, const QString& AMessage)
{
    // The category is the program's own; the message may carry what a peer sent.
    const QByteArray line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8()
                            + ' ' + LevelName(AType) + ' ' + (AContext.category ? AContext.category : "default") + ": "
                            + TServerLog::OneLine(AMessage).toUtf8() + '\n';
    {
        QMutexLocker guard(&g_lock);
        if (g_file && g_file->isOpen()) {
            if (g_file->size() + line.size() > TServerLog::MaxBytes)
                Roll();
            // Tested again because Roll may have failed to reopen the file; the line then still
            // goes to standard error.
            if (g_file && g_file->isOpen()) {
                g_file->write(line);
                g_file->flush();
            }
        }
        WriteConsole(line);
    }
}

} // namespace

QString TServerLog::OneLine(const QString& AMessage)
{
    const qsizetype n = AMessage.size();
    QString out;
    out.reserve(qMin<qsizetype>(n, MaxMessageChars) + 16);
    qsizetype i = 0;
    // The limit is checked before each character, so a last escape may pass it by a few
    // characters.
    for (; i < n && out.size() < MaxMessageChars; ++i) {
        const char16_t c = AMessage[i].unicode();
        switch (c) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            // C0, DEL, C1 and the Unicode line and paragraph separators end or hide a line
            if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029)
                out += QStringLiteral("\\x%1").arg(uint(c), c > 0xff ? 4 : 2, 16, QLatin1Char('0'));
            else
                out += QChar(c);
        }
    }
    // Counts input characters, not escaped ones: 2500 plain letters give 2000 and a note of 500
    // more.
    if (i < n)
        out += QStringLiteral(" … (%1 more characters)").arg(n - i);
    return out;
}

void TServerLog::Install(const QString& APath)
{
    QMutexLocker guard(&g_lock);
    g_consoleBytes = 0;
    if (!APath.isEmpty()) {
        // Made absolute so that a later roll does not depend on the working directory.
        g_path = QFileInfo(APath).absoluteFilePath();
        QDir().mkpath(QFileInfo(g_path).absolutePath());
        if (!OpenFile())
            throw Exception(QStringLiteral("The log file %1 cannot be written: %2").arg(g_path, g_file->errorString()));
        g_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    g_installed = true;
    qInstallMessageHandler(Handler);
}

void TServerLog::Uninstall()
{
    // Detached before the lock is taken; a Handler call already waiting then finds no file and
    // writes to standard error only.
    if (g_installed)
        qInstallMessageHandler(nullptr);
    QMutexLocker guard(&g_lock);
    g_file.reset();
    g_installed = false;
}
