#pragma once

#include "AppServer/ReportDialogSessions.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

struct TServiceContext;

// The reports the server renders: the layout files ending in ".fr3" under its reports folder,
// each named by its path in that folder with "\" between folders ("Booking\deliverycollection.fr3"),
// matched without regard to case. A name that leaves the folder names no report.
// Beside its reports, a layout file may hold a "server" object (which the report engine does
// not read): "description", the text the report browser shows, and "dialog", the dialog page
// (see ReportDialogPage) the user fills in before the report runs.
class TReportServer
{
public:
    struct TEntry
    {
        QString Caption;
        QString Path;
        QString Description;
    };
    // One run: the layout, the variables by name, and the dialog page the user filled in.
    struct TRun
    {
        QString Path;
        QString LayoutFile;
        QHash<QString, QVariant> Variables;
        QByteArray DialogAnswer;
    };
    // What renders a run into prepared pages (PDF), raising what fails.
    using TEngine = std::function<QByteArray(TServiceContext& ACtx, const TRun& ARun)>;

    explicit TReportServer(const QString& AFolder);

    const QString& Folder() const { return m_folder; }
    // Another folder of layouts (a test's own).
    void SetFolder(const QString& AFolder) { m_folder = AFolder; }
    QList<TEntry> Reports() const;
    // The layout file of a report name; empty when there is none. ".fr3" may be left off.
    QString LayoutFile(const QString& AName) const;
    // The dialog page of the layout; empty when it asks nothing.
    QByteArray DialogPage(const QString& ALayoutFile) const;
    // The layout's "server" object; empty when it has none or cannot be read.
    static QJsonObject ServerBlock(const QString& ALayoutFile);
    QByteArray Render(TServiceContext& ACtx, const TRun& ARun) const;

    TReportDialogSessions& Dialogs() { return m_dialogs; }
    void SetEngine(TEngine AEngine);

private:
    QString m_folder;
    TReportDialogSessions m_dialogs;
    TEngine m_engine;
};
