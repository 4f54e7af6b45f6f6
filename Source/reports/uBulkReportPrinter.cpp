/*
 * Prints queued archived reports batch by batch. PrintQueuedItems settles the printer once, then
 * ProcessBatch moves rows from the queue into a batch table, has the server fill in the pages,
 * prints or previews them and, if asked, marks them printed. Pause, Resume and Cancel only set
 * flags and emit StateChanged; the flags are read between batches, and clicks reach them while
 * events are processed. A pause is waited out in a local event loop, after which PrintQueuedItems
 * calls itself for the rest. Errors within a batch leave as EBulkReportPrinter.
 */
#include "Source/reports/uBulkReportPrinter.h"

#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/qmUtils.h"
#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelReportServiceHelper.h"
#include "Common/uReportConfigGroup.h"
#include "Source/billing/uInvoiceServiceHelper.h"
#include "Source/reports/UfrmBulkReportPrinter.h"
#include "Source/reports/UfrmChoosePrinter.h"
#include "Source/reports/uPreparedPages.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {

// The report-retrieval kind of the memory-table manager.
constexpr quint8 reportRetrievalKind = 15;

// Runs AWork; what it raises is raised again as EBulkReportPrinter with AText and its message.
template <typename Work>
void Step(const char* AText, Work&& AWork)
{
    try {
        AWork();
    } catch (const std::exception& e) {
        throw EBulkReportPrinter(QString::fromLatin1(AText).arg(ExceptionMessage(e)));
    }
}

} // namespace

TBulkReportPrinter::TBulkReportPrinter(TComponent* AOwner)
    : TComponent(AOwner),
      m_queue(MemTableManager()->NewMemTable(false)),
      m_invoiceHelper(std::make_unique<TInvoiceServiceHelper>()),
      m_reportHelper(std::make_unique<TQuorvelReportServiceHelper>())
{
    SetBatchSize(QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->GetPrintBatchSize());
    MemTableManager()->AddFieldDef(m_queue.get(), QStringLiteral("item_id"), 255, ftString);
    MemTableManager()->AddFieldDef(m_queue.get(), QStringLiteral("type"), 255, ftString);
    MemTableManager()->AddFieldDef(m_queue.get(), QStringLiteral("store_in_repository"), 0, ftBoolean);
}

TBulkReportPrinter::~TBulkReportPrinter()
{
    delete m_progress.data();
}

TfrmBulkReportPrinter* TBulkReportPrinter::ProgressWindow() const
{
    return m_progress.data();
}

void TBulkReportPrinter::SetBatchSize(int ASize)
{
    if (ASize <= 0)
        throw EBulkReportPrinter(QStringLiteral("BatchSize must be at least \"%1\"").arg(1));
    m_batchSize = ASize;
}

void TBulkReportPrinter::AddItemToPrint(const QString& AItemID, const QString& AType, bool AStoreInRepository)
{
    const auto required = [](const QString& AValue, const char* AName) {
        if (AValue.isEmpty())
            throw EBulkReportPrinter(
                QStringLiteral("Parameter \"%1\" in Method \"TBulkReportPrinter.AddItemToPrint\" must contain a value")
                    .arg(QLatin1String(AName)));
    };
    // Both checks come before the table is touched, so a refused item leaves the queue as it was.
    required(AItemID, "AItemID");
    required(AType, "AType");
    // The queue opens with its first item; until then the other methods treat it as empty.
    if (!m_queue->Active())
        m_queue->Open();
    m_queue->Append();
    m_queue->FieldByName(QStringLiteral("item_id"))->SetAsString(AItemID);
    m_queue->FieldByName(QStringLiteral("type"))->SetAsString(AType);
    m_queue->FieldByName(QStringLiteral("store_in_repository"))->SetAsBoolean(AStoreInRepository);
    m_queue->Post();
}

void TBulkReportPrinter::ClearQueue()
{
    if (m_queue->Active())
        m_queue->EmptyTable();
}

int TBulkReportPrinter::QueueCount() const
{
    return m_queue->Active() ? m_queue->RecordCount() : 0;
}

void TBulkReportPrinter::PrintQueuedItems(bool APreview, bool AShowProgress, bool AMarkPrinted)
{
    QCoreApplication::processEvents();
    // Cleared after the events, so a pause clicked before this point is dropped, while a cancel
    // stays in force through m_cancelled.
    m_paused = false;
    if (QueueCount() == 0)
        return;
    m_total = QueueCount();
    if (!m_printerChosen && !m_cancelled) {
        if (APreview)
            m_printerChosen = true;
        else
            m_printerChosen = TfrmChoosePrinter::Execute(m_printerName);
    }
    if (m_printerChosen && !m_cancelled) {
        if (AShowProgress) {
            if (!m_progress)
                m_progress = new TfrmBulkReportPrinter(this);
            // The maximum is set once per window: of 10 items with 4 printed before a pause, the
            // second pass has m_total 6, but the window keeps 10 and goes on stepping from 4.
            if (!m_progressMaximumSet) {
                m_progress->SetMaximum(m_total);
                m_progressMaximumSet = true;
            }
            m_progress->ShowOnTop();
        }
        try {
            while (QueueCount() > 0 && !m_paused)
                ProcessBatch(APreview, AMarkPrinted);
        } catch (...) {
            CloseProgress();
            throw;
        }
    }
    if (m_cancelled || !m_paused || !m_printerChosen) {
        CloseProgress();
        return;
    }
    // Paused: wait for resume or cancel, then go on as the caller asked.
    QEventLoop wait;
    connect(this, &TBulkReportPrinter::StateChanged, &wait, &QEventLoop::quit);
    emit WaitingForResume();
    // Pause emits StateChanged as well, so leaving exec proves nothing and the flags are tested
    // again. A handler that resumes during the emit has already cleared m_paused, and the wait is
    // skipped.
    while (m_paused && !m_cancelled)
        wait.exec();
    // With items left in the queue, this prints them after a resume; after a cancel it skips the
    // printing and closes the window.
    PrintQueuedItems(APreview, AShowProgress, AMarkPrinted);
}

void TBulkReportPrinter::ProcessBatch(bool APreview, bool AMarkPrinted)
{
    try {
        std::unique_ptr<TkbmMemTable> batch;
        Step("Unable to Initialise Current Print Batch. Reason \"%1\"", [&] {
            batch.reset(MemTableManager()->CreateMemTable(reportRetrievalKind));
            FillBatch(*batch);
        });
        Step("Unable to Fill Current Print Batch. Reason \"%1\"",
             [&] { m_reportHelper->RetrieveReports(batch.get()); });
        Step("Unable to Print Current Batch. Reason \"%1\"", [&] { PrintBatch(*batch, APreview); });
        if (AMarkPrinted)
            Step("Unable to Mark Current Print Batch Printed. Reason \"%1\"",
                 [&] { m_invoiceHelper->MarkInvoicesPrinted(batch.get()); });
        // Delivers clicks on the progress window, so a pause or cancel is seen before the next
        // batch starts.
        QCoreApplication::processEvents();
    } catch (const std::exception& e) {
        // The text of the failed step is wrapped once more, so a failed retrieval reads as both
        // messages, one inside the other.
        throw EBulkReportPrinter(
            QStringLiteral("Unable to Print Current Batch. Reason \"%1\"").arg(ExceptionMessage(e)));
    }
}

void TBulkReportPrinter::FillBatch(TkbmMemTable& ABatch)
{
    ABatch.EmptyTable();
    TField* itemId = m_queue->FieldByName(QStringLiteral("item_id"));
    TField* type = m_queue->FieldByName(QStringLiteral("type"));
    TField* store = m_queue->FieldByName(QStringLiteral("store_in_repository"));
    m_queue->First();
    // With a batch size of 4, ten queued items go out as 4, 4 and 2. Each leaves the queue once
    // copied, before it is retrieved or printed, so a failed batch is not queued again.
    while (ABatch.RecordCount() < m_batchSize && QueueCount() > 0) {
        ABatch.Append();
        ABatch.FieldByName(QStringLiteral("RELATED_ITEM_ID"))->SetAsString(itemId->AsString());
        ABatch.FieldByName(QStringLiteral("REPORT_TYPE"))->SetAsString(type->AsString());
        ABatch.FieldByName(QStringLiteral("STORE_IN_REPOSITORY"))->SetAsBoolean(store->AsBoolean());
        ABatch.FieldByName(QStringLiteral("PRINTED"))->SetAsInteger(0);
        ABatch.Post();
        m_queue->First();
        m_queue->Delete();
    }
}

void TBulkReportPrinter::PrintBatch(TkbmMemTable& ABatch, bool APreview)
{
    TField* blob = ABatch.FieldByName(QStringLiteral("ARCHIVED_REPORT_BLOB"));
    TField* printed = ABatch.FieldByName(QStringLiteral("PRINTED"));
    TField* type = ABatch.FieldByName(QStringLiteral("REPORT_TYPE"));
    const bool allowEdit = QuorvelConfigManager()->ReportConfigGroup()->GetReportAllowEdit();
    for (ABatch.First(); !ABatch.Eof(); ABatch.Next()) {
        if (m_progress)
            m_progress->StepIt();
        // Rows already marked PRINTED are passed over, though they still count as a step of
        // progress.
        if (printed->AsInteger() != 0)
            continue;
        // Taken before the field is cleared below; clearing it drops the pages from the batch once
        // they have been put out.
        const QByteArray pages = blob->AsBytes();
        if (APreview)
            PreparedPagesOutput().Preview(pages, type->AsString(), allowEdit, m_recipientEmail);
        else
            PreparedPagesOutput().Print(pages, type->AsString(), m_printerName);
        ABatch.Edit();
        printed->SetAsInteger(-1);
        blob->Clear();
        ABatch.Post();
    }
}

void TBulkReportPrinter::CloseProgress()
{
    if (m_progress) {
        m_progress->close();
        // Deletion is left to the event loop, so the pointer is cleared by hand and the next run
        // makes a new window with its own maximum.
        m_progress->deleteLater();
        m_progress = nullptr;
        m_progressMaximumSet = false;
    }
}

void TBulkReportPrinter::Pause()
{
    m_paused = true;
    emit StateChanged();
}

void TBulkReportPrinter::Resume()
{
    m_paused = false;
    emit StateChanged();
}

void TBulkReportPrinter::Cancel()
{
    m_cancelled = true;
    // The batch loop tests only m_paused, so it is set too. No method here clears m_cancelled, so
    // later calls print nothing.
    m_paused = true;
    emit StateChanged();
}
