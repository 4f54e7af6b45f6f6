#include "AppServer/ReportServer.h"

#include "vcl/Exceptions.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

namespace {

const QString layoutSuffix = QStringLiteral(".fr3");

QString reportPath(const QDir& AFolder, const QString& AFile)
{
    return AFolder.relativeFilePath(AFile).replace(u'/', u'\\');
}

} // namespace

TReportServer::TReportServer(const QString& AFolder) : m_folder(AFolder) {}

QList<TReportServer::TEntry> TReportServer::Reports() const
{
    QList<TEntry> reports;
    const QDir folder(m_folder);
    QDirIterator it(m_folder, {QStringLiteral("*.fr3")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.endsWith(layoutSuffix))
            continue;
        TEntry e;
        e.Path = reportPath(folder, file);
        e.Caption = QFileInfo(file).fileName().chopped(layoutSuffix.size());
        e.Description = ServerBlock(file).value(QLatin1String("description")).toString();
        reports << e;
    }
    std::sort(reports.begin(), reports.end(),
              [](const TEntry& a, const TEntry& b) { return a.Path.compare(b.Path, Qt::CaseInsensitive) < 0; });
    return reports;
}

QString TReportServer::LayoutFile(const QString& AName) const
{
    QString wanted = AName.trimmed();
    wanted.replace(u'/', u'\\');
    if (wanted.isEmpty() || wanted.split(u'\\').contains(QStringLiteral("..")))
        return {};
    if (!wanted.endsWith(layoutSuffix, Qt::CaseInsensitive))
        wanted += layoutSuffix;
    const QDir folder(m_folder);
    QDirIterator it(m_folder, {QStringLiteral("*.fr3")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (reportPath(folder, file).compare(wanted, Qt::CaseInsensitive) == 0)
            return file;
    }
    return {};
}

QJsonObject TReportServer::ServerBlock(const QString& ALayoutFile)
{
    QFile file(ALayoutFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("server")).toObject();
}

QByteArray TReportServer::DialogPage(const QString& ALayoutFile) const
{
    const QJsonObject dialog = ServerBlock(ALayoutFile).value(QLatin1String("dialog")).toObject();
    return dialog.isEmpty() ? QByteArray() : QJsonDocument(dialog).toJson(QJsonDocument::Compact);
}

QByteArray TReportServer::Render(TServiceContext& ACtx, const TRun& ARun) const
{
    if (!m_engine)
        throw Exception(QStringLiteral("No report engine renders \"%1\"").arg(ARun.Path));
    return m_engine(ACtx, ARun);
}

void TReportServer::SetEngine(TEngine AEngine)
{
    m_engine = std::move(AEngine);
}
