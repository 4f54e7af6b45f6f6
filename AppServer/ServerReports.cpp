/*
 * Turns a layout name and a set of inputs into PDF bytes. The name is resolved to a file below the
 * reports folder and the file is parsed into a project. Each data connection of the chosen report
 * that the caller gave no dataset for is then filled by running its statement with the caller's
 * parameters bound. The resulting memory tables are lent to the inputs, so they have to live until
 * the PDF is written.
 */
#include "AppServer/ServerReports.h"

#include "AppServer/AppServer.h"
#include "AppServer/QueryService.h"
#include "AppServer/ReportServer.h"
#include "AppServer/ServerDatabase.h"
#include "AppServer/ServiceRegistry.h"
#include "memtable/kbmMemTable.h"
#include "report/ReportEngine.h"
#include "report/ReportLayout.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QFileInfo>

namespace {

QString ReportsFolder(const TAppServer& AServer)
{
    return AServer.ReportServer().Folder();
}

// The statement with each :name of a list parameter spread into one :name__i per element,
// and the names and values to bind.
QString BindParameters(const QString& ASql, const QVariantMap& AParameters, TParamValues& AParams,
                       const QString& AConnection)
{
    QString sql;
    // The quote character that opened the text being copied, null outside quotes. A colon inside,
    // as in 'hh:mm', is copied and not taken for a parameter. A doubled quote closes the text and
    // opens it again at the next character, so it needs no case of its own.
    QChar quote;
    for (int i = 0; i < ASql.size(); ++i) {
        const QChar c = ASql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            sql += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            sql += c;
            continue;
        }
        // A parameter starts at a colon followed by a letter or underscore and not preceded by
        // another colon. The cast in total::numeric is thus left alone: the first colon is
        // followed by a colon, the second is preceded by one.
        const bool starts = c == QLatin1Char(':') && i + 1 < ASql.size()
                            && (ASql[i + 1].isLetter() || ASql[i + 1] == QLatin1Char('_'))
                            && (i == 0 || ASql[i - 1] != QLatin1Char(':'));
        if (!starts) {
            sql += c;
            continue;
        }
        int j = i + 1;
        while (j < ASql.size() && (ASql[j].isLetterOrNumber() || ASql[j] == QLatin1Char('_')))
            ++j;
        const QString name = ASql.mid(i + 1, j - i - 1);
        // The loop's own ++i then lands on the first character after the name.
        i = j - 1;
        QVariant value;
        bool found = false;
        for (auto it = AParameters.begin(); it != AParameters.end() && !found; ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                value = it.value();
                found = true;
            }
        if (!found)
            throw EReport(QStringLiteral("The dataset \"%1\" needs the parameter \"%2\"").arg(AConnection, name));
        if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList) {
            const QVariantList items = value.toList();
            QStringList marks;
            for (int k = 0; k < items.size(); ++k) {
                // With ids = [7, 9], "IN (:ids)" becomes "IN (:ids__1, :ids__2)" and 7 and 9 are
                // bound to the two names.
                const QString spread = QStringLiteral("%1__%2").arg(name).arg(k + 1);
                marks << QLatin1Char(':') + spread;
                AParams.Names << spread;
                AParams.Values << items[k];
            }
            // An empty list matches nothing.
            sql += marks.isEmpty() ? QStringLiteral("NULL") : marks.join(QStringLiteral(", "));
        } else {
            sql += QLatin1Char(':') + name;
            // A single value used twice in the statement is bound once. The test is exact in case,
            // so :Site and :site are bound as two names with the same value.
            if (!AParams.Names.contains(name)) {
                AParams.Names << name;
                AParams.Values << value;
            }
        }
    }
    return sql;
}

} // namespace

QString ServerReportFile(const TAppServer& AServer, const QString& ALayoutName)
{
    const QString name = QString(ALayoutName).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(name))
        return QString();
    // Links in the root are resolved here so that it can be compared with the canonical file path
    // below. The result is empty when the folder does not exist.
    const QString root = QFileInfo(ReportsFolder(AServer)).canonicalFilePath();
    if (root.isEmpty())
        return QString();
    // Each part is matched ignoring case, as the layouts were named on a system that does.
    QDir dir(root);
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = root;
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return QString();
        const bool last = i == parts.size() - 1;
        QString match;
        // Folders are searched for each part but the last, files for the last. An entry spelled
        // exactly as asked replaces a match that differs in case, whatever order the entries come
        // in.
        for (const QString& entry : dir.entryList((last ? QDir::Files : QDir::Dirs) | QDir::NoDotAndDotDot))
            if (entry.compare(part, Qt::CaseInsensitive) == 0 && (match.isEmpty() || entry == part))
                match = entry;
        if (match.isEmpty())
            return QString();
        path = dir.filePath(match);
        if (!last)
            dir.setPath(path);
    }
    // A link may lead out of the folder although no part was "..", so the resolved path is tested
    // as well. The added slash keeps a sibling folder such as reports2 from passing as reports.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.startsWith(root + QLatin1Char('/')))
        return QString();
    return canonical;
}

TReportProject LoadServerReport(const TAppServer& AServer, const QString& ALayoutName)
{
    const QString file = ServerReportFile(AServer, ALayoutName);
    if (file.isEmpty())
        throw EReport(QStringLiteral("Report not found: %1").arg(ALayoutName));
    // Failures name the layout as the client named it, never the server's own paths.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw EReport(QStringLiteral("Unable to open report : %1").arg(ALayoutName));
    // A parse error is raised again with the layout name in front, since the parser sees only the
    // bytes.
    try {
        return TReportProject::FromJson(f.readAll());
    } catch (const EReport& e) {
        throw EReport(QStringLiteral("%1: %2").arg(ALayoutName, e.Message()));
    }
}

QByteArray RenderServerReport(TServiceContext& ctx, const QString& ALayoutName, const QString& AReportName,
                              const TReportInputs& AInputs)
{
    // Fonts exist only in a Gui application: a program without one gets a reason, not a crash.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw EReport(QStringLiteral("Reports are drawn only in a program that runs a QGuiApplication"));
    const TReportProject project = LoadServerReport(ctx.Server, ALayoutName);
    const TReportLayout& layout = project.Report(AReportName);
    TReportInputs inputs = AInputs;
    // Owns the tables whose raw pointers go into inputs below, so it must not be destroyed before
    // Prepare and ToPdf are done.
    std::vector<std::unique_ptr<TkbmMemTable>> tables;
    for (const TReportDataConnection& c : layout.Connections) {
        if (inputs.FindDataSet(c.Name))
            continue;
        TParamValues params;
        const QString sql = BindParameters(c.Sql, inputs.Parameters, params, c.Name);
        tables.push_back(ServerReportTable(ctx.Server.Database().Run(ctx.Db, sql, params)));
        inputs.AddDataSet(c.Name, tables.back().get());
    }
    return TReportEngine::Prepare(layout, inputs).ToPdf();
}

std::unique_ptr<TkbmMemTable> ServerReportTable(const TResultSet& ARows)
{
    auto table = std::make_unique<TkbmMemTable>();
    table->LoadFromByteArray(ResultSetToStream(ARows, true));
    return table;
}
