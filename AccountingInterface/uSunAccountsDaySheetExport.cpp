/*
 * Runs one journal export on a fresh TSunAccounts and returns the e-mails it could not send.
 */
#include "AccountingInterface/uSunAccountsDaySheetExport.h"

#include "AccountingInterface/uSunAccounts.h"

QStringList TSunAccountsDaySheetExport::ExportDaySheets(const QString& ASiteIds, const QString& AFolder)
{
    TSunAccounts accounts;
    accounts.ExportDaySheets(ASiteIds, AFolder);
    return accounts.SendFailures();
}
