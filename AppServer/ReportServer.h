#pragma once

#include "AppServer/ReportDialogSessions.h"

#include <QList>
#include <QString>

// The report server's reports: the layout files ending in ".fr3" below its reports folder
// (Resources/reports), each named by its path in that folder with "\" between folders
// ("Booking\deliverycollection.fr3"), and the dialogs of report runs that wait for their answer.
class TReportServer
{
public:
    struct TEntry
    {
        QString Caption;
        QString Path;
        QString Description; // the project file's "description"
    };

    explicit TReportServer(const QString& AFolder) : m_folder(AFolder) {}

    const QString& Folder() const { return m_folder; }
    // Another folder of layouts (a test's own).
    void SetFolder(const QString& AFolder) { m_folder = AFolder; }
    // Every report, by path.
    QList<TEntry> Reports() const;

    TReportDialogSessions& Dialogs() { return m_dialogs; }

private:
    QString m_folder;
    TReportDialogSessions m_dialogs;
};
