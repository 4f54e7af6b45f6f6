#pragma once

#include <QStringList>

// What the day sheets window needs of the accounts journal export: the unposted day sheets of
// the listed sites ('A','B') written into a folder, flagged and e-mailed. Registered in the
// composition root by the accounts posting; until then the export is not available.
class IDaySheetExport
{
public:
    virtual ~IDaySheetExport() = default;
    // The e-mails that could not be sent, one message each (the files stay in the folder).
    virtual QStringList ExportDaySheets(const QString& ASiteIds, const QString& AFolder) = 0;
};
