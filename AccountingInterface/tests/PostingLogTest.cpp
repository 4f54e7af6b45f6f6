/*
 * Runs the posting log manager through whole export runs and checks what each leaves behind. A run
 * opens with a Begin call, gathers items through Log calls and ends with a Write call, which makes
 * a text file under the company folder and a row in POSTING_LOG. The expected text is built in
 * full and compared line by line, with the end time and duration taken from the logger. Tests on
 * PostingBackendTest run once for SQLite and once for PostgreSQL, those on PostingTest once.
 */
#include "PostingFixture.h"

#include "AccountingInterface/uPostingLog.h"
#include "Common/qmUtils.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "vcl/DateTimeFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Takes the raw count of ten-thousandths, so 505000 is 50.5 and 125500 is 12.55. Whole amounts in
// the tests are passed as plain integers instead.
Currency Money(qint64 ATenThousandths)
{
    return Currency::FromRaw(ATenThousandths);
}

// Splits a log into lines and checks on the way that it uses CRLF throughout. An unreadable file
// gives a single "<missing>" entry, so the comparison in the caller fails with a readable
// difference.
QStringList FileLines(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // The closing CRLF goes first, otherwise the split would add an empty last line. The pattern
    // then looks for a line feed that follows something other than a carriage return.
    text.chop(2);
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    return text.split(QStringLiteral("\r\n"));
}

// The three lines that open each kind of log. The callers ask for them after the write, so EndTime
// is the one that went into the file and no clock is read here.
QStringList Head(const uPostingLog::TLogger& ALogger)
{
    return {QStringLiteral("Export Summary"), QStringLiteral("Date of Export: ") + DateTimeToStr(ALogger.EndTime),
            QStringLiteral("Duration of Export: %1 seconds").arg(ALogger.GetDurationSeconds())};
}

TEST_P(PostingBackendTest, TheFirstRunOfAnyContextGetsNumberOneOfBoth)
{
    EXPECT_EQ(PostingLogManager()->GetNextOutputReferenceNo(PostingContexts::TemplateInvoiceExport), 1);
    EXPECT_EQ(PostingLogManager()->GetNextPostingLogNo(), 1);
}

// The reference counts per context, the log number over all contexts. One SQLExport row with log
// number 9 and reference 5 gives 6 for the next SQLExport, 1 for the invoice export that has no
// row yet, and 10 for the next log number.
TEST_P(PostingBackendTest, RowsOfOtherContextsLeaveTheReferenceAtOneAndTheLogNumberGoesOn)
{
    Sql(QStringLiteral(
        "INSERT INTO POSTING_LOG (POSTING_LOG_ID, POSTING_LOG_NO, POSTING_LOG_CONTEXT, POSTING_LOG_TEXT, "
        "OUTPUT_REFERENCE_NO) VALUES ('k1', 9, 'SQLExport', 'x', 5)"));
    EXPECT_EQ(PostingLogManager()->GetNextOutputReferenceNo(PostingContexts::TemplateInvoiceExport), 1);
    EXPECT_EQ(PostingLogManager()->GetNextOutputReferenceNo(PostingContexts::SQLExport), 6);
    EXPECT_EQ(PostingLogManager()->GetNextPostingLogNo(), 10);
}

TEST_P(PostingBackendTest, AnInvoiceRunWritesItsFileAndARowWithTheSameText)
{
    TPostingLogManager* log = PostingLogManager();
    // Asked for before the run and handed to the write, which stores it with the row. Asking again
    // afterwards would give the next number.
    const int reference = log->GetNextOutputReferenceNo(PostingContexts::TemplateInvoiceExport);
    log->BeginInvoiceLog();
    log->LogInvoice(true, QStringLiteral("S1"), EncodeDate(2026, 12, 1), 100, 20, 120, QStringLiteral("Sales Invoice"),
                    QString());
    // A failed invoice is listed but stays out of the totals: its 999 is missing from net 100 +
    // 50.5 = 150.5, VAT 20 + 10.1 = 30.1 and gross 120 + 60.6 = 180.6. The comma and the quotes in
    // its error text exercise the escaping of the last column.
    log->LogInvoice(false, QStringLiteral("S2"), EncodeDate(2026, 12, 2), 999, 0, 999, QStringLiteral("Credit Note"),
                    QStringLiteral("Account on hold, \"stop\" set"));
    log->LogInvoice(true, QStringLiteral("S3"), EncodeDate(2026, 12, 3), Money(505000), Money(101000), Money(606000),
                    QStringLiteral("Interim"), QString());
    QString fileName;
    log->WriteInvoiceLog(PostingContexts::TemplateInvoiceExport, reference, fileName);

    const TInvoiceLogger& logger = log->InvoiceLogger();
    EXPECT_EQ(fileName, CompanyFolder() + QStringLiteral("/posting_logs/invoices/invoice_posting_log_")
                            + DateTimeToFileStamp(logger.EndTime) + QStringLiteral(".log"));
    // Values with a space are put in quotes and inner quotes are doubled, while a single word such
    // as Interim stays bare. An empty error still leaves its comma, so the row keeps all eight
    // columns.
    const QStringList expected =
        Head(logger)
        + QStringList{
            QStringLiteral("Number of Successfully Exported Invoices: 2"),
            QStringLiteral("Number of Failed Exported Invoices: 1"),
            QStringLiteral("Net Total of Successfully Exported Invoices: 150.5"),
            QStringLiteral("VAT Total of Successfully Exported Invoices: 30.1"),
            QStringLiteral("Gross Total of Successfully Exported Invoices: 180.6"),
            QString(),
            QStringLiteral("SUCCESSFUL, INVOICE_NUMBER, INVOICE_DATE, NET_AMOUNT, VAT_AMOUNT, GROSS_AMOUNT, "
                           "INVOICE_TYPE, ERROR MESSAGE"),
            QStringLiteral("True,S1,01/12/2026,100,20,120,\"Sales Invoice\","),
            QStringLiteral("False,S2,02/12/2026,999,0,999,\"Credit Note\",\"Account on hold, \"\"stop\"\" set\""),
            QStringLiteral("True,S3,03/12/2026,50.5,10.1,60.6,Interim,"),
        };
    EXPECT_EQ(FileLines(fileName), expected);
    // The write empties the items but leaves EndTime and the duration readable, which Head relies
    // on above.
    EXPECT_TRUE(logger.Items().empty());

    const auto rows =
        SelectRows(QStringLiteral("SELECT POSTING_LOG_NO, POSTING_LOG_CONTEXT, OUTPUT_REFERENCE_NO, "
                                  "POSTING_LOG_TEXT FROM POSTING_LOG"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toInt(), 1);
    EXPECT_EQ(rows[0][1].toString(), PostingContexts::TemplateInvoiceExport);
    EXPECT_EQ(rows[0][2].toInt(), reference);
    // FileLines removed the closing CRLF and join does not put one back, so it is added here to
    // match the stored text.
    EXPECT_EQ(rows[0][3].toString(), expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // The next run of the context follows it.
    EXPECT_EQ(log->GetNextOutputReferenceNo(PostingContexts::TemplateInvoiceExport), reference + 1);
    // The manager's own data set holds the new row already, with no refresh in between.
    EXPECT_EQ(log->GetPostingLogs()->RecordCount(), 1);
}

// The second row repeats log number 5 and is refused. It must not stay pending on the client, or
// the add of number 6 would send it again and fail as well.
TEST_P(PostingBackendTest, ARowTheServerRefusesIsNotSentAgain)
{
    TPostingLogManager* log = PostingLogManager();
    log->AddPostingLog(5, PostingContexts::SageAccounts, Now(), Now(), QStringLiteral("one"), 1);
    // The same log number twice: the table holds each once.
    EXPECT_ANY_THROW(log->AddPostingLog(5, PostingContexts::SageAccounts, Now(), Now(), QStringLiteral("two"), 2));
    log->AddPostingLog(6, PostingContexts::SageAccounts, Now(), Now(), QStringLiteral("three"), 3);
    QStringList stored;
    for (const QVariantList& row :
         SelectRows(QStringLiteral("SELECT POSTING_LOG_NO, POSTING_LOG_TEXT FROM POSTING_LOG ORDER BY 1")))
        stored << row[0].toString() + u'|' + row[1].toString();
    EXPECT_EQ(stored, QStringList({QStringLiteral("5|one"), QStringLiteral("6|three")}));
    // Read again, the rows come newest first.
    log->RefreshPostingLogs();
    TDataSet* rows = log->GetPostingLogs();
    rows->First();
    EXPECT_EQ(rows->FieldByName(QStringLiteral("POSTING_LOG_NO"))->AsInteger(), 6);
}

// The generator names each instance after its backend, so a failure shows which database it came
// from. Googletest needs these names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Backends, PostingBackendTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });

// Payments, accounts and SQL runs each have their own folder, file prefix, summary wording and
// columns. Only the successful payment of 12.55 enters the total; the failed 40 does not.
TEST_F(PostingTest, EachKindOfRunSumsUpInItsOwnWords)
{
    TPostingLogManager* log = PostingLogManager();
    QString fileName;

    log->BeginPaymentLog();
    log->LogPayment(true, QStringLiteral("R1"), EncodeDate(2026, 11, 30), Money(125500), QString());
    log->LogPayment(false, QStringLiteral("R2"), EncodeDate(2026, 11, 30), 40, QStringLiteral("No account"));
    log->WritePaymentLog(PostingContexts::TemplateAccounts, 1, fileName);
    EXPECT_TRUE(fileName.contains(QStringLiteral("/posting_logs/payments/payment_export_log_")));
    EXPECT_EQ(FileLines(fileName),
              Head(log->PaymentLogger())
                  + QStringList({QStringLiteral("Number of Successfully Exported Payments: 1"),
                                 QStringLiteral("Number of Failed Exported Payments: 1"),
                                 QStringLiteral("Total of Successfully Exported Payments: 12.55"), QString(),
                                 QStringLiteral("SUCCESSFUL, RECEIPT_NO, PAYMENT_DATE, TOTAL, ERROR MESSAGE"),
                                 QStringLiteral("True,R1,30/11/2026,12.55,"),
                                 QStringLiteral("False,R2,30/11/2026,40,\"No account\"")}));

    log->BeginAccountLog();
    log->LogAccount(true, QStringLiteral("ACC 1"), QString());
    log->WriteAccountLog(PostingContexts::TemplateAccounts, 2, fileName);
    EXPECT_TRUE(fileName.contains(QStringLiteral("/posting_logs/accounts/account_export_log_")));
    EXPECT_EQ(FileLines(fileName),
              Head(log->ClientLogger())
                  + QStringList({QStringLiteral("Number of Successfully Exported Accounts: 1"),
                                 QStringLiteral("Number of Failed Exported Accounts: 0"), QString(),
                                 QStringLiteral("SUCCESSFUL, ACCOUNT_NUMBER, ERROR MESSAGE"),
                                 QStringLiteral("True,\"ACC 1\",")}));

    // No items: the summary with zero counts, the empty line and the heading.
    log->BeginSQLLog();
    log->WriteSQLLog(PostingContexts::SQLExport, 1, fileName);
    EXPECT_TRUE(fileName.contains(QStringLiteral("/posting_logs/sql/sql_posting_log_")));
    EXPECT_EQ(FileLines(fileName), Head(log->SQLLogger())
                                       + QStringList({QStringLiteral("Number of Successfully Exported Records : 0"),
                                                      QStringLiteral("Number of Failed Exported Records 0"), QString(),
                                                      QStringLiteral("SUCCESSFUL, ERROR MESSAGE")}));
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM POSTING_LOG")), 3);
    // The references passed were 1, 2 and 1, yet the three rows have three different log numbers.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(DISTINCT POSTING_LOG_NO) FROM POSTING_LOG")), 3);
}

// The file name is stamped to the second, so a second log in the same second needs the suffix _2
// to leave the first file alone.
TEST_F(PostingTest, TwoLogsOfOneSecondKeepTwoFilesAndTwoRows)
{
    TPostingLogManager* log = PostingLogManager();
    QString first;
    QString second;
    // Written back to back, the two logs almost always share their second; a run that
    // straddles a second is tried again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        log->BeginSQLLog();
        log->LogSQLRecord(true, QStringLiteral("first"));
        // Each attempt uses its own pair of references: 1 and 2 at first, then 3 and 4.
        log->WriteSQLLog(PostingContexts::SQLExport, 2 * attempt + 1, first);
        // Kept now because the next run uses the same logger and gives it a new EndTime.
        const QString firstStamp = DateTimeToFileStamp(log->SQLLogger().EndTime);
        log->BeginSQLLog();
        log->LogSQLRecord(false, QStringLiteral("second"));
        log->WriteSQLLog(PostingContexts::SQLExport, 2 * attempt + 2, second);
        if (DateTimeToFileStamp(log->SQLLogger().EndTime) == firstStamp)
            break;
    }
    ASSERT_EQ(QFileInfo(first).completeBaseName() + QStringLiteral("_2"), QFileInfo(second).completeBaseName());
    EXPECT_EQ(FileLines(first).constLast(), QStringLiteral("True,first"));
    EXPECT_EQ(FileLines(second).constLast(), QStringLiteral("False,second"));
}

// A write that throws must not leave its invoices behind for a later run, and it adds no row
// either.
TEST_F(PostingTest, AFailedWriteStillEmptiesTheItems)
{
    // Opening for writing creates an empty plain file under the folder's name, so the log folder
    // cannot be made there.
    QFile blocker(CompanyFolder() + QStringLiteral("/posting_logs"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    TPostingLogManager* log = PostingLogManager();
    log->BeginInvoiceLog();
    log->LogInvoice(true, QStringLiteral("S1"), EncodeDate(2026, 12, 1), 1, 0, 1, QStringLiteral("Sales Invoice"),
                    QString());
    QString fileName;
    EXPECT_THROW(log->WriteInvoiceLog(PostingContexts::TemplateInvoiceExport, 1, fileName), Exception);
    EXPECT_TRUE(log->InvoiceLogger().Items().empty());
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM POSTING_LOG")), 0);
}

} // namespace
