/*
 * Lists the report layouts by walking the reports folder and its subfolders anew on each call, so
 * added or removed files show the next time.
 */
#include "AppServer/ReportServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

QList<TReportServer::TEntry> TReportServer::Reports() const
{
    static const QString suffix = QStringLiteral(".fr3");
    QList<TEntry> reports;
    const QDir folder(m_folder);
    QDirIterator it(m_folder, {QStringLiteral("*.fr3")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The iterator's name filter ignores case, so "A.FR3" gets this far and is dropped here.
        if (!file.endsWith(suffix))
            continue;
        TEntry e;
        e.Path = folder.relativeFilePath(file).replace(u'/', u'\\');
        e.Caption = QFileInfo(file).fileName().chopped(suffix.size());
        QFile f(file);
        // A file that cannot be opened or is no JSON object is still listed, with an empty
        // description.
        if (f.open(QIODevice::ReadOnly))
            e.Description = QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String("description")).toString();
        reports << e;
    }
    std::sort(reports.begin(), reports.end(),
              [](const TEntry& a, const TEntry& b) { return a.Path.compare(b.Path, Qt::CaseInsensitive) < 0; });
    return reports;
}
