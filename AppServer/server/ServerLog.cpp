#include "ServerLog.h"

#include "vcl/Exceptions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <memory>

namespace {

QMutex g_lock;
std::unique_ptr<QFile> g_file;
QString g_path;
QtMessageHandler g_previous = nullptr;

bool OpenFile()
{
    g_file = std::make_unique<QFile>(g_path);
    return g_file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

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

void Handler(QtMsgType AType, const QMessageLogContext& AContext, const QString& AMessage)
{
    {
        QMutexLocker guard(&g_lock);
        if (g_file && g_file->isOpen()) {
            const QByteArray line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8()
                                    + ' ' + LevelName(AType) + ' ' + (AContext.category ? AContext.category : "default")
                                    + ": " + AMessage.toUtf8() + '\n';
            if (g_file->size() + line.size() > TServerLog::MaxBytes)
                Roll();
            if (g_file && g_file->isOpen()) {
                g_file->write(line);
                g_file->flush();
            }
        }
    }
    if (g_previous)
        g_previous(AType, AContext, AMessage);
}

} // namespace

void TServerLog::Install(const QString& APath)
{
    QMutexLocker guard(&g_lock);
    g_path = QFileInfo(APath).absoluteFilePath();
    QDir().mkpath(QFileInfo(g_path).absolutePath());
    if (!OpenFile())
        throw Exception(QStringLiteral("The log file %1 cannot be written: %2").arg(g_path, g_file->errorString()));
    g_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    g_previous = qInstallMessageHandler(Handler);
}

void TServerLog::Uninstall()
{
    qInstallMessageHandler(g_previous);
    QMutexLocker guard(&g_lock);
    g_file.reset();
    g_previous = nullptr;
}
