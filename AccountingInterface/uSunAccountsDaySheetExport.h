#pragma once

#include "Source/billing/IDaySheetExport.h"

// The day sheets window's export: one accounts journal export.
class TSunAccountsDaySheetExport : public IDaySheetExport
{
public:
    QStringList ExportDaySheets(const QString& ASiteIds, const QString& AFolder) override;
};
