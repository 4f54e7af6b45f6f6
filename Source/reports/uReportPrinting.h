#pragma once

#include "Source/billing/IDaySheetPosting.h"
#include "Source/billing/IInvoiceNeighbours.h"
#include "Source/billing/IPaymentReceipts.h"
#include "Source/booking-screens/IServerReports.h"
#include "Source/records/INoteNeighbours.h"
#include "Source/vehicles/IVehicleCatalogue.h"
#include "Source/vehicles/IVehicleListReport.h"

class TRaveSystem;

// What the program's printing callers reach of the reports: the bulk printer for archived
// documents (notes, invoices, receipts, day sheets, vehicle jobs) and the report server's
// reports (invoice quotes, check sheets). One object answers them all; the composition root
// registers it under each interface.
class TReportPrinting : public IBulkReportPrinterFactory,
                        public IInvoiceReports,
                        public IPaymentReceipts,
                        public IDaySheetReportPrinter,
                        public IServerReports,
                        public IVehicleJobReports,
                        public IVehicleListReport
{
public:
    // Local projects run through ARave, or the lookup cache's output system when null.
    explicit TReportPrinting(TRaveSystem* ARave = nullptr) : m_rave(ARave) {}

    IBulkReportPrinter* CreateBulkReportPrinter() override;

    // Each invoice queued under its layout (up to the first "."), archived, and marked printed.
    void PrintInvoices(const QList<TReportItem>& AItems, bool APreview, bool AShowProgress,
                       const QString& AEMailAddress) override;
    void RunServerReport(const QString& ALayout, const QString& ARelatedItemID, const QString& AEMailAddress) override;

    void PrintReportItem(const QString& AItemId, const QString& AReportType, const QString& AClientEMail) override;
    // The layout file of that bare name in the program's folder, over the datasets by name.
    void PreviewReport(const QString& ALayoutFile, const QList<QPair<QString, TDataSet*>>& ADatasets) override;

    void PrintItem(const QString& AItemID, const QString& AReportType) override;

    void RunServerReport(const QString& AReportName, const QStringList& AVariableNames,
                         const QStringList& AVariableValues) override;

    void PrintJobReport(const QString& AReportType, const QString& AJobNo) override;
    // The job's project of that bare name in the program's folder.
    void RunJobProject(const QString& AFileName, const QList<QPair<QString, TDataSet*>>& ADatasets) override;

    // The named report of the project over the vehicles as "dscVehicleList".
    void RunVehicleListReport(const QString& AProjectFile, const QString& AReportName, TDataSet* AVehicles) override;

    // The report type a layout setting gives the bulk printer: the name up to its first ".".
    static QString ReportType(const QString& ALayout);

private:
    TRaveSystem* m_rave;
};
