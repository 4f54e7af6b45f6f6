/*
 * Turns the printing requests of the rest of the program into calls on three back ends. Single
 * documents and invoices are queued in a TBulkReportPrinter that lives for one call, server
 * reports go to ReportUIManager, and reports over datasets first gather those by name in a
 * TReportInputs and then run locally. The only state is m_rave, so calls do not depend on one
 * another.
 */
#include "Source/reports/uReportPrinting.h"

#include "Source/reports/uBulkReportPrinter.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uRaveSystem.h"
#include "Source/reports/uPreparedPages.h"
#include "Source/reports/uReportUIManager.h"
#include "report/ReportEngine.h"
#include "report/ReportInputs.h"
#include "report/ReportLayout.h"
#include "vcl/Exceptions.h"

namespace {

// One item previewed and marked printed.
void PrintOne(const QString& AItemID, const QString& AReportType, bool AStore, const QString& AEmail)
{
    TBulkReportPrinter printer;
    printer.SetRecipientEmail(AEmail);
    printer.AddItemToPrint(AItemID, AReportType, AStore);
    // The flags stand in the same order as in PrintInvoices: preview on, progress off, mark as
    // printed.
    printer.PrintQueuedItems(true, false, true);
}

} // namespace

QString TReportPrinting::ReportType(const QString& ALayout)
{
    // "Invoice.Plain.x" gives "Invoice"; a name without a dot comes back whole, and one that
    // starts with a dot gives an empty type.
    const qsizetype dot = ALayout.indexOf(u'.');
    return dot < 0 ? ALayout : ALayout.left(dot);
}

IBulkReportPrinter* TReportPrinting::CreateBulkReportPrinter()
{
    // Nothing here keeps the pointer, so the printer is the caller's to delete.
    return new TBulkReportPrinter;
}

void TReportPrinting::PrintInvoices(const QList<TReportItem>& AItems, bool APreview, bool AShowProgress,
                                    const QString& AEMailAddress)
{
    // All invoices share one queue, so they go out in a single PrintQueuedItems run with one
    // recipient.
    TBulkReportPrinter printer;
    printer.SetRecipientEmail(AEMailAddress);
    for (const TReportItem& item : AItems)
        printer.AddItemToPrint(item.InvoiceID, ReportType(item.Layout), true);
    printer.PrintQueuedItems(APreview, AShowProgress, true);
}

void TReportPrinting::RunServerReport(const QString& ALayout, const QString& ARelatedItemID,
                                      const QString& AEMailAddress)
{
    // Names and values are parallel lists, paired by position, so both must have the same length.
    ReportUIManager()->RunServerReport(ALayout, {QStringLiteral("RELATED_ITEM_ID")}, {ARelatedItemID}, AEMailAddress);
}

void TReportPrinting::PrintReportItem(const QString& AItemId, const QString& AReportType, const QString& AClientEMail)
{
    PrintOne(AItemId, AReportType, false, AClientEMail);
}

void TReportPrinting::PreviewReport(const QString& ALayoutFile, const QList<QPair<QString, TDataSet*>>& ADatasets)
{
    TReportInputs inputs;
    for (const auto& [name, dataSet] : ADatasets)
        inputs.AddDataSet(name, dataSet);
    // The layout is loaded, prepared and handed to the page output directly, so m_rave plays no
    // part here, unlike in RunJobProject.
    const TReportProject project = TRaveSystem::LoadProgramLayout(ALayoutFile);
    PreparedPagesOutput().PreviewReport(TReportEngine::Prepare(project.Report(QString()), inputs), QString());
}

void TReportPrinting::PrintItem(const QString& AItemID, const QString& AReportType)
{
    PrintOne(AItemID, AReportType, false, QString());
}

void TReportPrinting::RunServerReport(const QString& AReportName, const QStringList& AVariableNames,
                                      const QStringList& AVariableValues)
{
    ReportUIManager()->RunServerReport(AReportName, AVariableNames, AVariableValues, QString());
}

void TReportPrinting::PrintJobReport(const QString& AReportType, const QString& AJobNo)
{
    PrintOne(AJobNo, AReportType, false, QString());
}

void TReportPrinting::RunJobProject(const QString& AFileName, const QList<QPair<QString, TDataSet*>>& ADatasets)
{
    // With m_rave null the shared output system is looked up at each call, so it has to be in
    // place by the time of the call, not when this object is built.
    TReportInputs inputs;
    for (const auto& [name, dataSet] : ADatasets)
        inputs.AddDataSet(name, dataSet);
    (m_rave ? m_rave : GlobalCC()->rvRaveSystem)->ExecuteReport(AFileName, QString(), inputs);
}

void TReportPrinting::RunVehicleListReport(const QString& AProjectFile, const QString& AReportName, TDataSet* AVehicles)
{
    TReportInputs inputs;
    // The project refers to the dataset by this name, so the two must change together.
    inputs.AddDataSet(QStringLiteral("dscVehicleList"), AVehicles);
    (m_rave ? m_rave : GlobalCC()->rvRaveSystem)->ExecuteReport(AProjectFile, AReportName, inputs);
}
