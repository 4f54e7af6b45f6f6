/*
 * These tests drive template-based invoice export runs from end to end, and separately check the
 * file name tags and the posting info manager. The fixture writes a small export template and a
 * configuration file into a scratch folder. A controller is then opened on that configuration, and
 * invoices pass through BeginPosting, PostInvoice and EndPosting in that order. The assertions
 * look at what is left behind: the file in the out folder, the work file in the archive, the
 * counters in the database settings, the manifest and the FTP upload. The fixture tests run once
 * per database backend, while the tag tests need no fixture and run once.
 */
#include "PostingFixture.h"
#include "LocalFtpServer.h"

#include "AccountingInterface/UInvoiceDetails.h"
#include "AccountingInterface/uCustomExportInvoicePostingController.h"
#include "AccountingInterface/uExportManager.h"
#include "AccountingInterface/uInvoiceItem.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "AccountingInterface/uQuorvelPostingExportInfoManager.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "vcl/DateTime.h"
#include "middleware/mwKey.h"
#include "vcl/Exceptions.h"

#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QScopeGuard>

namespace {

// Returns the marker text instead of an empty array when the file can't be opened, so a test can
// tell an absent export from one that was written empty.
QByteArray Read(const QString& AFileName)
{
    QFile f(AFileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE needs a function returning void and leaves only this function, so after a failed
// open the calling test records the failure but carries on. The file is closed when f goes out of
// scope, so the text is on disk before the caller hands the path to anything else.
void WriteText(const QString& AFileName, const QString& AText)
{
    QFile f(AFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(AText.toUtf8());
}

// Builds one template column. AData serves as both the column name and the property to read,
// AClass says which object it is read from, and AExtra adds settings such as decimal places inside
// the same element. The four values go in through a single arg call, so a percent sign inside one
// of them is not taken for a placeholder.
QString Field(const QString& AKind, const QString& AClass, const QString& AData, const QString& AExtra = QString())
{
    return QStringLiteral("<templatefield><%1><name>%3</name><datafield>%3</datafield><datasourceclass>%2"
                          "</datasourceclass><nillable>true</nillable><quoted>false</quoted>%4</%1></templatefield>")
        .arg(AKind, AClass, AData, AExtra);
}

// Header: the log number; details: sequence, line number, invoice number and gross; footer: the
// total and its indicator.
QString InvoiceTemplate(const QString& AFileName)
{
    const QString info = QStringLiteral("TPostingExportInfoItem");
    const QString item = QStringLiteral("TExportInvoiceItem");
    // Shared by both money columns. With two decimals, an amount of 10 is expected in the file as
    // 10.00.
    const QString money = QStringLiteral("<decimalplaces>2</decimalplaces><leadingsign>false</leadingsign>");
    return DelimitedExportTemplate(
        AFileName, Field(QStringLiteral("numericfield"), info, QStringLiteral("CurrentLogNumber")),
        Field(QStringLiteral("numericfield"), item, QStringLiteral("InvoiceExportSequenceNo"))
            + Field(QStringLiteral("numericfield"), item, QStringLiteral("ItemLineNumber"))
            + Field(QStringLiteral("stringfield"), item, QStringLiteral("UniqueLineId"))
            + Field(QStringLiteral("currencyfield"), item, QStringLiteral("Gross"), money),
        Field(QStringLiteral("currencyfield"), info, QStringLiteral("FinancialTotal"), money)
            + Field(QStringLiteral("stringfield"), info, QStringLiteral("TotalDebitCreditIndicator")));
}

// Makes an invoice with one line per amount; an empty list gives an invoice without lines and a
// zero total. VAT stays zero, so the net sum also serves as the total including VAT.
std::unique_ptr<TExportInvoice> Invoice(int AType, const QString& ANumber, const QList<qint64>& ANetCents)
{
    auto invoice = std::make_unique<TExportInvoice>();
    invoice->SetInvoiceType(AType);
    invoice->InvoiceNo = ANumber;
    Currency total;
    for (qint64 cents : ANetCents)
    {
        TInvoiceItem line;
        // The raw value counts ten-thousandths, so cents are multiplied by 100: 1000 cents become
        // raw 100000, which the export prints as 10.00.
        line.Net = Currency::FromRaw(cents * 100);
        line.VAT = Currency();
        invoice->ExportLines()->AddCopy(line);
        total += line.Net;
    }
    invoice->TotalNetAndTotalVAT = total;
    return invoice;
}

class TemplateExportRunTest : public PostingBackendTest
{
protected:
    void SetUp() override
    {
        PostingBackendTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be checked
        // here before any folder or file is prepared.
        if (IsSkipped())
            return;
        m_root = Folder(QStringLiteral("exports"));
        QDir(m_root).mkpath(QStringLiteral("archive"));
        QDir(m_root).mkpath(QStringLiteral("out"));
        // The name pattern takes the export number padded to four digits and the day sheet number.
        // Run supplies 7 and 12, which gives INV0007_12.csv, the name the tests look for.
        WriteText(m_root + QStringLiteral("/inv.et"), InvoiceTemplate(QStringLiteral("INV<%exportno:0000%>_<%daysheetno%>.csv")));
    }

    // Writes the configuration file afresh on each call and opens it. AExtra goes in among the
    // template export settings and AFtp fills the FTP section, which is disabled by default.
    // Controllers receive a plain pointer to the result, so callers declare the configuration
    // before the controller and it is destroyed after it.
    std::unique_ptr<TPostingConfiguration> Configuration(const QString& AExtra = QString(),
                                                         const QString& AFtp = QStringLiteral("<ftpenabled>false</ftpenabled>"))
    {
        const QString file = m_root + QStringLiteral("/t.pc");
        WriteText(file, QStringLiteral("<postingconfiguration><templateexportpostingconfiguration>"
                                       "<templateinvoicestemplatepath>%1/inv.et</templateinvoicestemplatepath>"
                                       "<exportdirectory>%1/out</exportdirectory>"
                                       "<exportdirectoryarchive>%1/archive</exportdirectoryarchive>%2"
                                       "<invoiceftpsettings>%3</invoiceftpsettings></templateexportpostingconfiguration>"
                                       "<importalldataexceptbalanceandcreditlimit>false"
                                       "</importalldataexceptbalanceandcreditlimit><importonlybalanceandcreditlimit>false"
                                       "</importonlybalanceandcreditlimit></postingconfiguration>")
                            .arg(m_root, AExtra, AFtp));
        return OpenPostingConfiguration(file);
    }

    void SetCounter(const char* AKey, int AValue)
    {
        TQuorvelDBConfigRepositoryServiceHelper().WriteSetting(QString::fromLatin1(AKey), AValue);
    }
    // A setting that was never stored reads as 0.
    int Counter(const char* AKey)
    {
        return TQuorvelDBConfigRepositoryServiceHelper().ReadSetting(QString::fromLatin1(AKey), 0).toInt();
    }

    // A whole run over the invoices; the export file's content.
    QByteArray Run(TTemplateExportInvoicePostingController& AController, const std::vector<TExportInvoice*>& AInvoices,
                   bool AAccount = false)
    {
        // The reference number is set before the run begins, since it supplies the 0007 in the
        // file name. The file is read only after EndPosting, when the copy is expected in the out
        // folder.
        AController.OutputReferenceNo = 7;
        AController.BeginPosting(AAccount, QStringLiteral("HQ"), QStringLiteral("Head Office"), QStringLiteral("12"));
        for (TExportInvoice* invoice : AInvoices)
            AController.PostInvoice(invoice, false, false);
        AController.EndPosting();
        return Read(m_root + QStringLiteral("/out/INV0007_12.csv"));
    }

    QString m_root;
};

} // namespace

TEST_P(TemplateExportRunTest, SequenceNumbersAreDrawnOnePerInvoiceAndTheSettingHoldsTheLast)
{
    // The setting holds the last number used, so starting from 41 the first invoice draws 42.
    SetCounter("NEXT_INVOICE_EXPORT_SEQUENCE_NO", 41);
    SetCounter("NEXT_TEMPLATE_POSTING_NO", 5);
    auto configuration = Configuration();
    TTemplateExportInvoicePostingController controller(nullptr, configuration.get());
    auto a = Invoice(3, QStringLiteral("100"), {1000});
    auto b = Invoice(3, QStringLiteral("101"), {});
    auto c = Invoice(3, QStringLiteral("102"), {2000, 500});
    // The second invoice has no lines and so writes no record, yet it still uses up 43, which is
    // why the third shows 44. Both lines of the third share that number and differ in line number
    // and line id. The footer adds 10.00, 20.00 and 5.00 to 35.00.
    EXPECT_EQ(Run(controller, {a.get(), b.get(), c.get()}),
              QByteArray("1\r\n42,1,100-1,10.00\r\n44,1,102-1,20.00\r\n44,2,102-2,5.00\r\n35.00,D\r\n"));
    EXPECT_EQ(Counter("NEXT_INVOICE_EXPORT_SEQUENCE_NO"), 44);
    // The posting number moves on by one for the whole run, not per invoice, and does not affect
    // the file name, which uses the reference number.
    EXPECT_EQ(Counter("NEXT_TEMPLATE_POSTING_NO"), 6);
    // The work file stays in the archive beside the copy.
    EXPECT_EQ(QDir(m_root + QStringLiteral("/archive")).entryList(QDir::Files).size(), 1);
}

TEST_P(TemplateExportRunTest, TwoRunsAtOnceDrawDistinctNumbers)
{
    SetCounter("NEXT_INVOICE_EXPORT_SEQUENCE_NO", 0);
    auto configuration = Configuration();
    TTemplateExportInvoicePostingController first(nullptr, configuration.get());
    TTemplateExportInvoicePostingController second(nullptr, configuration.get());
    // Both runs are open at the same time and draw from the same database setting. A controller
    // that read the setting once at the start and counted on its own would repeat the other's
    // numbers.
    first.BeginPosting(false, QStringLiteral("HQ"), QString(), QStringLiteral("1"));
    second.BeginPosting(false, QStringLiteral("HQ"), QString(), QStringLiteral("2"));
    QSet<int> drawn;
    for (int i = 0; i < 3; ++i)
    {
        auto one = Invoice(3, QStringLiteral("1"), {100});
        auto two = Invoice(3, QStringLiteral("2"), {100});
        first.PostInvoice(one.get(), false, false);
        drawn.insert(first.CurrentSequenceNo());
        second.PostInvoice(two.get(), false, false);
        drawn.insert(second.CurrentSequenceNo());
    }
    // A set drops duplicates, so six draws give six members only if no number was handed out
    // twice; the exact values also rule out gaps.
    EXPECT_EQ(drawn, QSet<int>({1, 2, 3, 4, 5, 6}));
}

// The footer amount carries no sign, and the letter after it gives the direction. A single credit
// note of 12000 cents must therefore end in 120.00,C, where a sales invoice of the same size ends
// in 120.00,D.
TEST_P(TemplateExportRunTest, TotalsAndTheirIndicator)
{
    const struct
    {
        const char* Case;
        QList<int> Types;
        const char* Footer;
    } cases[] = {{"credit note", {11}, "120.00,C"}, {"sales invoice", {3}, "120.00,D"}, {"both", {11, 3}, "0.00,D"},
                 {"sundry sales", {10}, "120.00,D"}, {"sundry credit note", {12}, "120.00,C"}};
    for (const auto& c : cases)
    {
        // The cases share one export name and folder, so the D footer of the second case is found
        // only if its file takes the place of the first one.
        auto configuration = Configuration();
        TTemplateExportInvoicePostingController controller(nullptr, configuration.get());
        std::vector<std::unique_ptr<TExportInvoice>> invoices;
        // Plain pointers for Run; the invoices vector keeps ownership. Growing that vector moves
        // the owners but not the invoices, so the pointers stay valid.
        std::vector<TExportInvoice*> run;
        for (int type : c.Types)
        {
            invoices.push_back(Invoice(type, QStringLiteral("5"), {12000}));
            run.push_back(invoices.back().get());
        }
        const QByteArray file = Run(controller, run);
        EXPECT_TRUE(file.endsWith(QByteArray(c.Footer) + "\r\n")) << c.Case << ": " << file.constData();
    }
}

TEST_P(TemplateExportRunTest, WithoutInvoiceLinesOneRecordCarriesTheInvoiceTotal)
{
    SetCounter("NEXT_INVOICE_EXPORT_SEQUENCE_NO", 0);
    auto configuration = Configuration(QStringLiteral("<exportinvoicelines>false</exportinvoicelines>"));
    TTemplateExportInvoicePostingController controller(nullptr, configuration.get());
    auto two = Invoice(3, QStringLiteral("9"), {1000, 2000});
    auto none = Invoice(11, QStringLiteral("10"), {});
    // Currency(5) is five whole units, unlike the raw values used for the lines. It gives this
    // invoice a total although it has no lines.
    none->TotalNetAndTotalVAT = Currency(5);
    // With line export off, each invoice gives one record, even the one without lines. The record
    // amounts are 10.00, which is the first line of the first invoice, and 0.00. The footer
    // instead works from the invoice totals: 30.00 less the credit note's 5.00 is 25.00, a debit.
    EXPECT_EQ(Run(controller, {two.get(), none.get()}), QByteArray("1\r\n1,1,9-1,10.00\r\n2,1,10-1,0.00\r\n25.00,D\r\n"));
}

// An account folder is configured but no account template, and the run is started for an account
// customer. The file must still appear in the normal out folder, with account mode switched off
// and the export type left at -1.
TEST_P(TemplateExportRunTest, AnAccountCustomerWithoutAnAccountTemplateUsesTheInvoiceTemplate)
{
    auto configuration = Configuration(QStringLiteral("<accountinvoiceexportpath>%1/acc</accountinvoiceexportpath>").arg(m_root));
    TTemplateExportInvoicePostingController controller(nullptr, configuration.get());
    auto a = Invoice(3, QStringLiteral("1"), {100});
    EXPECT_NE(Run(controller, {a.get()}, true), QByteArray("<missing>"));
    EXPECT_FALSE(controller.AccountMode());
    EXPECT_EQ(controller.InfoItem()->ExportType, -1);
}

TEST_P(TemplateExportRunTest, TheManifestGetsOneLinePerRun)
{
    const QString manifest = m_root + QStringLiteral("/manifest/files.txt");
    // The folder has to exist beforehand, because a run creates the manifest file but not a
    // missing folder, as the next test shows.
    QDir(m_root).mkpath(QStringLiteral("manifest"));
    auto configuration =
        Configuration(QStringLiteral("<templateexportfilemanifestpath>%1</templateexportfilemanifestpath>").arg(manifest));
    TTemplateExportInvoicePostingController controller(nullptr, configuration.get());
    auto a = Invoice(3, QStringLiteral("1"), {100});
    Run(controller, {a.get()});
    const QString line = QString::fromLatin1(Read(manifest));
    EXPECT_TRUE(line.startsWith(QLatin1String("False,\"INV0007_12.csv\",\"Created On "))) << line.toStdString();
    // The creation time varies, so only the start and end of the line are compared. Counting one
    // newline shows that the run added a single entry.
    EXPECT_TRUE(line.endsWith(QLatin1String("\"\r\n")) && line.count(QLatin1Char('\n')) == 1) << line.toStdString();
}

// A manifest that cannot be written leaves the run whole and says why in the log.
TEST_P(TemplateExportRunTest, AManifestThatCannotBeWrittenIsLoggedAndTheRunGoesOn)
{
    // Static so that the message handler can reach it: Qt takes a plain function pointer, and a
    // lambda converts to one only if it captures nothing. The list outlives the test, which runs
    // again for the other backend, so it is cleared first.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType AType, const QMessageLogContext&, const QString& AText) {
        if (AType == QtWarningMsg)
            warnings << AText;
    });
    // The handler is global to the process. The guard puts the previous one back even when the
    // test leaves early or through an exception.
    const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    const QString manifest = m_root + QStringLiteral("/no such folder/files.txt");
    auto configuration =
        Configuration(QStringLiteral("<templateexportfilemanifestpath>%1</templateexportfilemanifestpath>").arg(manifest));
    TTemplateExportInvoicePostingController controller(nullptr, configuration.get());
    auto a = Invoice(3, QStringLiteral("1"), {100});
    EXPECT_NE(Run(controller, {a.get()}), QByteArray("<missing>"));
    EXPECT_FALSE(QFileInfo::exists(manifest));
    EXPECT_EQ(warnings.filter(QStringLiteral("has no line for INV0007_12.csv")).size(), 1) << warnings.join(u'|').toStdString();
}

// The blocking folder has a subfolder of its own, so it isn't empty and an ordinary delete can't
// clear it away. The failure must reach the caller as an exception, and the archive must still
// hold the work file written before the copy.
TEST_P(TemplateExportRunTest, ACopyThatFailsFailsTheRunAndTheWorkFileStays)
{
    // A folder in the way of the export file: the copy cannot arrive.
    QDir(m_root).mkpath(QStringLiteral("out/INV0007_12.csv/held"));
    auto configuration = Configuration();
    TTemplateExportInvoicePostingController controller(nullptr, configuration.get());
    auto a = Invoice(3, QStringLiteral("1"), {100});
    EXPECT_THROW(Run(controller, {a.get()}), EExportException);
    EXPECT_EQ(QDir(m_root + QStringLiteral("/archive")).entryList(QDir::Files).size(), 1);
}

TEST_P(TemplateExportRunTest, TheFileReachesTheFTPServerUnderItsExportName)
{
    if (!TLocalFtpServer::Available())
        GTEST_SKIP() << "python3-pyftpdlib is not installed (scripts/setup.sh installs it)";
    TLocalFtpServer server;
    ASSERT_GT(server.Port(), 0) << "the FTP server did not start";
    const TMWKey key = TMWKey::Generate();
    // The key source is static state shared by every configuration in the process. The lambda
    // holds its own copy of the key, so repeated calls return the same one, and the guard below
    // removes the source again for later tests.
    TPostingConfiguration::SetInstallationKeySource([key] { return key; });
    const auto restore = qScopeGuard([] { TPostingConfiguration::SetInstallationKeySource({}); });
    // The two arg calls fill the port and then the user id, since each call replaces the lowest
    // placeholder left. The password element is written empty.
    auto configuration = Configuration(
        QString(), QStringLiteral("<ftpenabled>true</ftpenabled><ftphost>127.0.0.1</ftphost><ftphostpath>in</ftphostpath>"
                                  "<ftpport>%1</ftpport><ftpuserid>%2</ftpuserid><ftppassword/>")
                       .arg(server.Port())
                       .arg(TLocalFtpServer::User));
    // The password is set on the opened configuration rather than in the file, and after the key
    // source is in place. The cast is needed because the configuration is held through its base
    // type, while the FTP settings are reached through the template one.
    dynamic_cast<TTemplatePostingConfiguration*>(configuration.get())->GetFTPSettings()->SetFTPPassword(TLocalFtpServer::Secret);
    TTemplateExportInvoicePostingController controller(nullptr, configuration.get());
    auto a = Invoice(3, QStringLiteral("1"), {100});
    const QByteArray copied = Run(controller, {a.get()});
    EXPECT_EQ(Read(server.Path(QStringLiteral("in/INV0007_12.csv"))), copied);
}

// Three outcomes are covered: posting before BeginPosting throws, types 15 and 16 throw within an
// open run, and type 17 is accepted with a true result. The same controller serves throughout, so
// a refusal must not stop later calls. The message texts are compared exactly, so any rewording in
// the controller has to be repeated here.
TEST_P(TemplateExportRunTest, RefusalsBeforeAnythingIsWritten)
{
    auto configuration = Configuration();
    TTemplateExportInvoicePostingController controller(nullptr, configuration.get());
    auto a = Invoice(3, QStringLiteral("1"), {100});
    try
    {
        controller.PostInvoice(a.get(), false, false);
        ADD_FAILURE() << "posted without a run";
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("Export Manager not instanciated"));
    }
    controller.BeginPosting(false, QStringLiteral("HQ"), QString(), QStringLiteral("1"));
    for (int type : {15, 16})
    {
        auto purchase = Invoice(type, QStringLiteral("2"), {100});
        try
        {
            controller.PostInvoice(purchase.get(), false, false);
            ADD_FAILURE() << type;
        }
        catch (const Exception& e)
        {
            EXPECT_EQ(e.Message(), QStringLiteral("Purchase Invoice and Purchase Credit Note Template Export not yet available."));
        }
    }
    auto sundryPurchase = Invoice(17, QStringLiteral("3"), {100});
    EXPECT_TRUE(controller.PostInvoice(sundryPurchase.get(), false, false));
}

TEST(ExportTagsTest, DateAndNumberTags)
{
    const TDateTime when = EncodeDateTime(2026, 12, 14, 10, 45, 30, 0);
    // Only complete date tags are replaced: an export number tag is left for the other function,
    // and a tag without its closing mark stays as it is. In the last case the quoted part of the
    // format is literal text, so the output itself contains a tag opening, which must not be
    // expanded again.
    const struct
    {
        const char* Text;
        const char* Expanded;
    } dates[] = {{"INV_<%date:yyyymmdd%>.csv", "INV_20261214.csv"},
                 {"<%date:dd%>-<%date:mm%>", "14-12"},
                 {"<%exportno%>_<%date:yyyy%>.txt", "<%exportno%>_2026.txt"},
                 {"A<%date:yyyy", "A<%date:yyyy"},
                 {"<%date:'<%date:'yy%>x", "<%date:26x"}};
    for (const auto& c : dates)
        EXPECT_EQ(ExpandDateTags(QString::fromLatin1(c.Text), when), QString::fromLatin1(c.Expanded)) << c.Text;
    // The zeros set the minimum width, so 42 with five zeros becomes 00042, while 7 with a single
    // zero stays 7. A tag without a format is left untouched.
    EXPECT_EQ(ExpandExportNoTags(42, QStringLiteral("EXP<%exportno:00000%>.txt")), QStringLiteral("EXP00042.txt"));
    EXPECT_EQ(ExpandExportNoTags(7, QStringLiteral("<%exportno%>-<%exportno:0%>")), QStringLiteral("<%exportno%>-7"));
}

TEST(ExportTagsTest, TheInfoItemKeepsItsFirstTimesAndItsManagerIsNoComponent)
{
    TPostingExportInfoItem* item = QuorvelPostingExportInfoManager()->Item();
    EXPECT_EQ(item->property("CurrentLogNumber").toInt(), 1);
    // The start time is read twice and must match exactly, so it can't be taken from the clock on
    // every read.
    const TDateTime start = item->property("CurrentStartDateTime").value<TDateTime>();
    EXPECT_NE(double(start), 0.0);
    EXPECT_EQ(double(item->property("CurrentStartDateTime").value<TDateTime>()), double(start));
    // Repeated calls hand back the same manager object, so its item is shared by everything that
    // asks for it.
    EXPECT_EQ(QuorvelPostingExportInfoManager(), QuorvelPostingExportInfoManager());
    try
    {
        // Constructing the base manager directly is refused at run time with an exception, not by
        // the compiler.
        TPostingExportInfoManager manager(nullptr);
        ADD_FAILURE();
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("Only Posting Log Manager is an Abstract class"));
    }
}

// Runs each fixture test once per backend and puts the backend's name in the test name instead of
// an index. The choice is two-way, so a third backend needs its own branch; otherwise it would
// also be called PostgreSQL, and GoogleTest requires these names to be unique.
INSTANTIATE_TEST_SUITE_P(Backends, TemplateExportRunTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite") : std::string("PostgreSQL");
                         });
