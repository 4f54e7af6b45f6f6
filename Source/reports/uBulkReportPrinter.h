#pragma once

#include "Source/records/INoteNeighbours.h"
#include "vcl/Classes.h"

#include <QPointer>
#include <QString>

#include <memory>

class TfrmBulkReportPrinter;
class TInvoiceServiceHelper;
class TkbmMemTable;
class TQuorvelReportServiceHelper;

// Prints server-archived documents: items queued (a related item id and a report type each)
// go to the server in batches of BatchSize, and each batch's prepared pages are printed on
// one chosen printer or shown in the preview, then marked printed when asked. A progress
// window pauses, resumes or cancels between batches.
class TBulkReportPrinter : public TComponent, public IBulkReportPrinter
{
    Q_OBJECT
public:
    // The batch size is the server's (GetPrintBatchSize); EBulkReportPrinter when it is below 1.
    explicit TBulkReportPrinter(TComponent* AOwner = nullptr);
    ~TBulkReportPrinter() override;

    int BatchSize() const { return m_batchSize; }
    // "BatchSize must be at least \"1\"" below 1.
    void SetBatchSize(int ASize);
    QString RecipientEmail() const { return m_recipientEmail; }
    void SetRecipientEmail(const QString& AEmail) { m_recipientEmail = AEmail; }

    // Names AItemID, then AType, when empty.
    void AddItemToPrint(const QString& AItemID, const QString& AType, bool AStoreInRepository) override;
    void ClearQueue();
    int QueueCount() const;
    void PrintQueuedItems(bool APreview, bool AShowProgress, bool AMarkPrinted) override;

    void Pause();
    void Resume();
    // Also pauses: the batch in progress finishes and the rest of the queue stays.
    void Cancel();
    bool Paused() const { return m_paused; }
    bool Cancelled() const { return m_cancelled; }
    TfrmBulkReportPrinter* ProgressWindow() const;

signals:
    void StateChanged();
    // The batch in progress has finished and the printer waits for resume or cancel.
    void WaitingForResume();

private:
    void ProcessBatch(bool APreview, bool AMarkPrinted);
    void FillBatch(TkbmMemTable& ABatch);
    void PrintBatch(TkbmMemTable& ABatch, bool APreview);
    void CloseProgress();

    int m_batchSize = 1;
    std::unique_ptr<TkbmMemTable> m_queue;
    QString m_printerName;
    bool m_printerChosen = false;
    bool m_paused = false;
    bool m_cancelled = false;
    int m_total = 0;
    QPointer<TfrmBulkReportPrinter> m_progress;
    bool m_progressMaximumSet = false;
    QString m_recipientEmail;
    std::unique_ptr<TInvoiceServiceHelper> m_invoiceHelper;
    std::unique_ptr<TQuorvelReportServiceHelper> m_reportHelper;
};
