/*
 * Tests how TBulkReportPrinter works through its queue: batching, skipping, bad input, printer
 * choice, pausing and cancelling. The fixture wraps two server services so that calls are recorded
 * while the real handlers still do the work, and a test may alter the retrieval reply. Invoices
 * seeds rows with archived pages, and PagesOf builds the same texts as the expected output. Tests
 * then compare the recorded batches, mark calls, dialogs and pages with the queue that is left.
 */
#include "ReportsTestSupport.h"

#include "Common/uQuorvelConfigManager.h"

#include "Source/reports/UfrmBulkReportPrinter.h"
#include "Source/reports/uBulkReportPrinter.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "memtable/kbmStreamFormat.h"

#include <QPushButton>
#include <QTest>

namespace {

class BulkReportPrinterTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be tested here before
        // the services are wrapped.
        if (IsSkipped())
            return;
        Wrap(QStringLiteral("TQuorvelReportRetrievalService"), QString(),
             [this](const TServiceHandler& AReal, TServiceContext& ACtx, const QVariantList& AArgs) {
                 // The format is declared before the table that gets its address, so it is
                 // destroyed after it. The table is only a decoded copy for counting rows; the
                 // real handler receives the original arguments.
                 TkbmBinaryStreamFormat format;
                 TkbmMemTable batch;
                 batch.SetAllDataFormat(&format);
                 batch.LoadFromVariant(AArgs.value(0));
                 m_retrievals << batch.RecordCount();
                 const QVariant reply = AReal(ACtx, AArgs);
                 // With no function set, the server's reply passes through unchanged.
                 return m_alterReply ? m_alterReply(reply) : reply;
             });
        Wrap(QStringLiteral("MarkInvoicesPrinted"), QString(),
             [this](const TServiceHandler& AReal, TServiceContext& ACtx, const QVariantList& AArgs) {
                 // Counts calls, not invoices: marking a batch of two in one call adds 1.
                 ++m_markCalls;
                 return AReal(ACtx, AArgs);
             });
    }

    // Invoices I1..IN at HQ, each archived under INVOICE with the pages "pages of Ik".
    void Invoices(int ACount)
    {
        for (int i = 1; i <= ACount; ++i) {
            const QString id = QStringLiteral("I%1").arg(i);
            // Each invoice starts with "Printed" at 'N', so a later count of 'P' finds only rows
            // changed during the test.
            Sql(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", "
                               "\"Site_ID\", \"Printed\") values (?, ?, 3, '#C1002', 'HQ', 'N')"),
                {id, QStringLiteral("INV%1").arg(i)});
            // The archive entry uses the invoice's own ID and the type the tests queue, so each
            // page text identifies its invoice.
            Archive(id, QStringLiteral("INVOICE"), QStringLiteral("pages of %1").arg(id).toUtf8());
        }
    }
    // Must build the same text as Invoices: {1, 3} gives "pages of I1" and "pages of I3", in that
    // order.
    QByteArrayList PagesOf(std::initializer_list<int> AInvoices)
    {
        QByteArrayList pages;
        for (int i : AInvoices)
            pages << QStringLiteral("pages of I%1").arg(i).toUtf8();
        return pages;
    }

    QList<int> m_retrievals;
    int m_markCalls = 0;
    std::function<QVariant(const QVariant&)> m_alterReply;
};

TEST_F(BulkReportPrinterTest, WorksThroughTheQueueInBatchesOfTheServersSize)
{
    // Set before the printer is made, because the batch size is already checked during creation.
    SetServerSetting(QStringLiteral("PrintBatchSize"), QStringLiteral("10"));
    Invoices(25);
    TBulkReportPrinter printer;
    EXPECT_EQ(printer.BatchSize(), 10);
    printer.SetRecipientEmail(QStringLiteral("ann@client.example"));
    for (int i = 1; i <= 25; ++i)
        printer.AddItemToPrint(QStringLiteral("I%1").arg(i), QStringLiteral("INVOICE"), false);
    printer.PrintQueuedItems(true, false, false);
    // 25 items in batches of 10 make two full requests and a last one of 5.
    EXPECT_EQ(m_retrievals, (QList<int>{10, 10, 5}));
    // An assertion rather than an expectation, since first() and last() below must not run on an
    // empty list.
    ASSERT_EQ(m_output.Previewed.size(), 25);
    EXPECT_EQ(m_output.Previewed.first(), PagesOf({1}).first());
    EXPECT_EQ(m_output.Previewed.last(), PagesOf({25}).first());
    EXPECT_EQ(m_output.Recipients.first(), QStringLiteral("ann@client.example"));
    EXPECT_EQ(printer.QueueCount(), 0);
    EXPECT_EQ(m_markCalls, 0);
    EXPECT_TRUE(m_dialogs.Forms.isEmpty()) << "a preview asks for no printer";
}

TEST_F(BulkReportPrinterTest, ARowTheServerReturnsPrintedIsSkipped)
{
    Invoices(3);
    // Rewrites the real reply on its way back: the table is decoded, the row of I2 gets a PRINTED
    // value and the whole is encoded again in the same format. I1 and I3 stay untouched and must
    // still be previewed.
    m_alterReply = [](const QVariant& AReply) {
        TkbmBinaryStreamFormat format;
        TkbmMemTable batch;
        batch.SetAllDataFormat(&format);
        batch.LoadFromVariant(AReply);
        for (batch.First(); !batch.Eof(); batch.Next())
            if (batch.FieldByName(QStringLiteral("RELATED_ITEM_ID"))->AsString() == QLatin1String("I2")) {
                batch.Edit();
                batch.FieldByName(QStringLiteral("PRINTED"))->SetAsInteger(-1);
                batch.Post();
            }
        return batch.SaveToVariant();
    };
    TBulkReportPrinter printer;
    for (int i = 1; i <= 3; ++i)
        printer.AddItemToPrint(QStringLiteral("I%1").arg(i), QStringLiteral("INVOICE"), false);
    printer.PrintQueuedItems(true, false, false);
    EXPECT_EQ(m_output.Previewed, PagesOf({1, 3}));
}

TEST_F(BulkReportPrinterTest, ABatchSizeBelowOneFailsTheCreation)
{
    for (const char* size : {"0", "-3"}) {
        SCOPED_TRACE(size);
        // Drops the configuration manager of the previous round, so that the new setting is the
        // one read.
        FreeQuorvelConfigManager();
        SetServerSetting(QStringLiteral("PrintBatchSize"), QLatin1String(size));
        try {
            TBulkReportPrinter printer;
            // Reached only if the constructor did not throw, which would mean the size was
            // accepted.
            ADD_FAILURE() << "made with a batch size of " << size;
        } catch (const EBulkReportPrinter& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("BatchSize must be at least \"1\""));
        }
    }
}

TEST_F(BulkReportPrinterTest, AnItemWithoutIdOrTypeNamesTheParameterMissing)
{
    const struct
    {
        const char* Id;
        const char* Type;
        const char* Named;
    } cases[] = {{"", "", "AItemID"}, {"", "INVOICE", "AItemID"}, {"I1", "", "AType"}};
    // One printer serves all the cases, so the queue count after the loop shows that no rejected
    // item slipped in.
    TBulkReportPrinter printer;
    for (const auto& c : cases) {
        // One operand must be a std::string, as two character pointers cannot be joined with +.
        SCOPED_TRACE(std::string(c.Id) + "/" + c.Type);
        try {
            printer.AddItemToPrint(QLatin1String(c.Id), QLatin1String(c.Type), false);
            ADD_FAILURE() << "queued";
        } catch (const EBulkReportPrinter& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Parameter \"%1\" in Method \"TBulkReportPrinter.AddItemToPrint\" must contain "
                                     "a value")
                          .arg(QLatin1String(c.Named)));
        }
    }
    EXPECT_EQ(printer.QueueCount(), 0);
}

TEST_F(BulkReportPrinterTest, ACancelledPrinterDialogPrintsNothingAndKeepsTheQueue)
{
    Invoices(3);
    TBulkReportPrinter printer;
    for (int i = 1; i <= 3; ++i)
        printer.AddItemToPrint(QStringLiteral("I%1").arg(i), QStringLiteral("INVOICE"), false);
    // Supplies the answer for the first printer dialog; the second run below gets its answer from
    // OnForm instead.
    m_dialogs.Answers = {mrCancel};
    printer.PrintQueuedItems(false, true, true);
    EXPECT_EQ(m_dialogs.Forms, QStringList{QStringLiteral("frmChoosePrinter")});
    // No batch was requested, so the printer is settled before the server is asked for pages.
    EXPECT_TRUE(m_retrievals.isEmpty());
    EXPECT_TRUE(m_output.Printed.isEmpty());
    EXPECT_EQ(printer.QueueCount(), 3);
    EXPECT_EQ(printer.ProgressWindow(), nullptr);

    // Asked again, the printer chosen prints the whole queue and is kept for the next run.
    m_dialogs.OnForm = [](TForm&) { return mrOk; };
    printer.PrintQueuedItems(false, false, true);
    EXPECT_EQ(m_output.Printed, PagesOf({1, 2, 3}));
    // One cancelled dialog and one accepted make two. The third run must leave that count alone
    // while the printed pages rise from 3 to 4.
    EXPECT_EQ(m_dialogs.Forms.size(), 2);
    printer.AddItemToPrint(QStringLiteral("I1"), QStringLiteral("INVOICE"), false);
    printer.PrintQueuedItems(false, false, true);
    EXPECT_EQ(m_dialogs.Forms.size(), 2) << "the printer was asked for again";
    EXPECT_EQ(m_output.Printed.size(), 4);
}

// Paused in the second of three batches: the batch finishes, and resuming prints the third
// with the marking the caller asked for.
TEST_F(BulkReportPrinterTest, ResumingAfterAPauseKeepsTheCallersMarking)
{
    for (const bool mark : {false, true}) {
        SCOPED_TRACE(mark ? "marking printed" : "not marking");
        // Both rounds run in the same fixture, so rows, archive, recorded output and counters are
        // reset by hand. Otherwise the second round would meet the first one's invoices and
        // counts.
        Sql(QStringLiteral("delete from \"Invoice Header\""));
        Sql(QStringLiteral("delete from REPORT_ARCHIVE"));
        m_output.Previewed.clear();
        m_retrievals.clear();
        m_markCalls = 0;
        FreeQuorvelConfigManager();
        SetServerSetting(QStringLiteral("PrintBatchSize"), QStringLiteral("2"));
        Invoices(6);
        TBulkReportPrinter printer;
        for (int i = 1; i <= 6; ++i)
            printer.AddItemToPrint(QStringLiteral("I%1").arg(i), QStringLiteral("INVOICE"), false);
        QStringList captions;
        m_output.OnPreview = [&] {
            // With batches of two, the third preview is I3, the first item of the second batch.
            // Pausing there leaves I4 to be finished before the printer waits.
            if (m_output.Previewed.size() == 3) {
                QTest::mouseClick(printer.ProgressWindow()->btnPause, Qt::LeftButton);
                captions << printer.ProgressWindow()->Caption() << printer.ProgressWindow()->btnPause->text();
            }
        };
        int waits = 0;
        // The queued connection delays the click until the event loop runs again, after the signal
        // has been emitted. A direct one would resume from inside the emission, before the printer
        // had begun to wait.
        const QMetaObject::Connection resume = QObject::connect(
            &printer, &TBulkReportPrinter::WaitingForResume, &printer,
            [&] {
                ++waits;
                captions << QString::number(m_output.Previewed.size());
                // The same button pauses and resumes, so this second click continues the run.
                QTest::mouseClick(printer.ProgressWindow()->btnPause, Qt::LeftButton);
                captions << printer.ProgressWindow()->Caption();
            },
            Qt::QueuedConnection);
        printer.PrintQueuedItems(true, true, mark);
        // Both callbacks refer to this round's local variables, and m_output outlives the round,
        // so they are detached before those variables go.
        QObject::disconnect(resume);
        m_output.OnPreview = nullptr;
        EXPECT_EQ(waits, 1);
        // The captions trace the order: "Paused" and "&Resume" after the first click, 4 pages
        // previewed when the wait begins, then "Printing..." after the second click.
        EXPECT_EQ(captions, (QStringList{QStringLiteral("Paused"), QStringLiteral("&Resume"), QStringLiteral("4"),
                                         QStringLiteral("Printing...")}));
        EXPECT_EQ(m_output.Previewed, PagesOf({1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(m_retrievals, (QList<int>{2, 2, 2}));
        // Marking makes one call per batch, 3 for the three batches, and those calls cover all 6
        // invoices.
        EXPECT_EQ(m_markCalls, mark ? 3 : 0);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from \"Invoice Header\" where \"Printed\" = 'P'")),
                  mark ? 6 : 0);
        EXPECT_EQ(printer.ProgressWindow(), nullptr) << "the progress window stays after the run";
    }
}

TEST_F(BulkReportPrinterTest, CancellingFinishesTheBatchAndKeepsTheRest)
{
    SetServerSetting(QStringLiteral("PrintBatchSize"), QStringLiteral("2"));
    Invoices(6);
    TBulkReportPrinter printer;
    for (int i = 1; i <= 6; ++i)
        printer.AddItemToPrint(QStringLiteral("I%1").arg(i), QStringLiteral("INVOICE"), false);
    QString caption;
    // Cancels during the first preview, in the middle of the first batch. The caption is read here
    // because the progress window is gone once the run returns.
    m_output.OnPreview = [&] {
        if (m_output.Previewed.size() == 1) {
            QTest::mouseClick(printer.ProgressWindow()->btnCancel, Qt::LeftButton);
            caption = printer.ProgressWindow()->Caption();
        }
    };
    printer.PrintQueuedItems(true, true, true);
    EXPECT_EQ(caption, QStringLiteral("Cancelling..."));
    // I2 is still previewed because its batch had begun. Of the 6 items 4 stay queued, and only
    // the finished batch is marked, hence one mark call.
    EXPECT_EQ(m_output.Previewed, PagesOf({1, 2}));
    EXPECT_EQ(printer.QueueCount(), 4);
    EXPECT_EQ(m_markCalls, 1);
    EXPECT_EQ(printer.ProgressWindow(), nullptr);
}

} // namespace
