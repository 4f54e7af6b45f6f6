/*
 * Runs the customer's invoice export and balance import against real files and a test database,
 * once for each SQL backend. The fixture gives every test its own folder, configuration and
 * recorded dialogs. Some tests call the static text and sort rules or the record builder directly,
 * others go through BeginPosting, PostInvoice and EndPosting and then compare the bytes of the
 * day's file. One test goes through the posting manager, so that reading the invoice from the
 * database and writing the log are covered too. Expected paths depend on the site name "North Yard
 * Depot" and on today's date.
 */
#include "PostingFixture.h"

#include "AccountingInterface/CustomExport/uMNQAccountPostingController.h"
#include "AccountingInterface/CustomExport/uMNQExportInvoicePostingController.h"
#include "AccountingInterface/UInvoiceDetails.h"
#include "AccountingInterface/qmPostingManager.h"
#include "AccountingInterface/uClientDetails.h"
#include "AccountingInterface/uInvoiceItem.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "AppServer/ServerValues.h"
#include "Source/controls/UfrmExtendedInformationDlg.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/NumberFormat.h"
#include "vcl/Registration.h"

#include <QScopeGuard>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

// One charge line in short form. Both members point at string literals, so the list can be copied
// freely; Net is text that PostingMoney turns into Currency.
struct TMNQLine
{
    const char* Item;
    const char* Net;
};

// Builds an invoice in memory without touching the database. The default of 7 days goes evenly
// into the usual test amounts: 175 of rent gives 25 a day and 35 of insurance gives 5.
std::unique_ptr<TExportInvoice> MNQInvoice(const QString& ANumber, const QList<TMNQLine>& ALines, int ADays = 7)
{
    auto invoice = std::make_unique<TExportInvoice>();
    invoice->SetInvoiceType(3);
    invoice->InvoiceNo = ANumber;
    invoice->InvoiceDate = EncodeDate(2026, 3, 9);
    invoice->ChargeFromDate = EncodeDate(2026, 3, 2);
    invoice->ChargeToDate = EncodeDate(2026, 3, 9);
    invoice->AccountNo = QStringLiteral("NORTH01");
    // The quotes inside the order number are deliberate: the file must double them, and the record
    // test looks for that.
    invoice->OrderNumber = QStringLiteral("PO \"7\"");
    invoice->RequiredGroup = QStringLiteral("B");
    invoice->RegistrationNumber = QStringLiteral("AB12CDE");
    invoice->VehicleModel = QStringLiteral("Transit");
    invoice->DriverName = QStringLiteral("S Hollis");
    invoice->SiteNominalCode = QStringLiteral("4000");
    invoice->DaysHire = ADays;
    // The totals are summed from the lines, so they always agree with them: 175.00, 35 and 12.5
    // give 222.5. VAT stays zero, which makes the gross total equal to the net.
    Currency net;
    for (const TMNQLine& l : ALines) {
        TInvoiceItem line;
        line.ItemRef = QString::fromLatin1(l.Item);
        line.Net = PostingMoney(l.Net);
        net += line.Net;
        invoice->ExportLines()->AddCopy(line);
    }
    invoice->TotalNet = net;
    invoice->TotalVAT = Currency();
    invoice->TotalNetAndTotalVAT = net;
    return invoice;
}

// Makes ACount equal lines, for the tests that only care about how many there are: 27 fills the
// record and 28 is one too many.
QList<TMNQLine> Lines(int ACount)
{
    static const char* const fuel = "FUEL";
    QList<TMNQLine> lines;
    for (int i = 0; i < ACount; ++i)
        lines.append(TMNQLine{fuel, "1.5"});
    return lines;
}

// Holds what a run needs: the recorded dialogs, the MNQ configuration and a folder in which "out"
// receives the exports, while balance files lie in the folder itself.
class MNQExportTest : public PostingBackendTest
{
protected:
    void SetUp() override
    {
        PostingBackendTest::SetUp();
        // A skip inside the base SetUp only returns from that method, so it has to be asked for
        // here before anything else is set up.
        if (IsSkipped())
            return;
        m_dialogs = std::make_unique<TRecordedPostingDialogs>();
        m_root = Folder(QStringLiteral("mnq"));
        // The export folder must exist before a run, because BeginPosting creates just the site's
        // folder, one level deep.
        QDir(m_root).mkpath(QStringLiteral("out"));
        auto configuration = NewMNQPostingConfiguration();
        configuration->SetExportDirectory(m_root + QStringLiteral("/out"));
        configuration->SetImportDirectory(m_root);
        configuration->SetImportOnlyBalanceAndCreditLimit(true);
        configuration->SetImportAllDataExceptBalanceAndCreditLimit(false);
        m_configuration = std::move(configuration);
        // The run through the posting manager takes the site's name from the database, so HQ must
        // carry the name that DayFile is built on.
        Sql(QStringLiteral("UPDATE \"Site Details\" SET \"Site Name\" = 'North Yard Depot' WHERE \"Site ID\" = 'HQ'"));
    }
    void TearDown() override
    {
        // Configuration and dialogs go before the base class takes down its part. The
        // configuration may already be empty here, since one test hands it to the posting manager.
        m_configuration.reset();
        m_dialogs.reset();
        PostingBackendTest::TearDown();
    }

    // The day's file of the site "North Yard Depot" with its letter.
    QString DayFile(const QString& ALetter = QString()) const
    {
        // The folder is the first eight characters, "North Ya", without the blank; the file starts
        // with the first three letters of that. On 9 March the first file is NorthYa/Nor0903.csv
        // and the next one NorthYa/Nor0903A.csv.
        return m_root + QStringLiteral("/out/NorthYa/Nor") + FormatDateTime(QStringLiteral("ddmm"), Now()) + ALetter
               + QStringLiteral(".csv");
    }
    // One run over the invoices; the failures of PostInvoice.
    QStringList Run(TMNQExportInvoicePostingController& AController, const std::vector<TExportInvoice*>& AInvoices)
    {
        // A refused invoice is noted and the run goes on with the next, so EndPosting is still
        // reached and can remove an empty file. An exception from BeginPosting is not caught here
        // and reaches the test.
        QStringList failures;
        AController.BeginPosting(true, QStringLiteral("HQ"), QStringLiteral("North Yard Depot"), QString());
        for (TExportInvoice* invoice : AInvoices) {
            try {
                AController.PostInvoice(invoice, false, false);
            } catch (const std::exception& e) {
                failures << QString::fromUtf8(e.what());
            }
        }
        AController.EndPosting();
        return failures;
    }

    std::unique_ptr<TRecordedPostingDialogs> m_dialogs;
    // Owned by the fixture and passed to controllers as a plain pointer, so it has to outlive the
    // controllers built on it.
    std::unique_ptr<TPostingConfiguration> m_configuration;
    QString m_root;
};

} // namespace

TEST_P(MNQExportTest, ChargeLinesAreOrderedRentThenInsuranceThenTheRest)
{
    const struct
    {
        // The key is a base plus the position of the text found. XRENT has RENT at index 1 and
        // gets 2, SCDW gets 20 + 1 + 1 = 22, and lower-case "rent" is not found, which leaves it
        // at 99.
        const char* Item;
        int Key;
    } keys[] = {{"RENT", 1}, {"RENTCINS", 1}, {"XRENT", 2}, {"CDW", 21}, {"SCDW", 22}, {"ADDRV", 41},
                {"FUEL", 99}, {"", 99},       {"rent", 99}};
    for (const auto& k : keys)
        EXPECT_EQ(TMNQExportInvoicePostingController::GetItemOrderKey(QString::fromLatin1(k.Item)), k.Key) << k.Item;

    TMNQExportInvoicePostingController controller(nullptr, m_configuration.get());
    // The lines are given out of order on purpose. Their keys are 21, 1 and 99, so the rent must
    // move to the first slot and the insurance to the second.
    auto invoice = MNQInvoice(QStringLiteral("1001"), {{"CDW", "35"}, {"RENTCINS", "175.00"}, {"FUEL", "20"}});
    TMNQ_ExportRecord record;
    controller.BuildExportRecord(invoice.get(), &record);
    ASSERT_EQ(record.Count, 3);
    // Expected amounts go through the same formatting call as the export, so the test does not
    // depend on the currency settings of the machine. 175 over 7 days is 25.
    const QString perDay = CurrToStrF(PostingMoney("25"), ffCurrency, 2);
    EXPECT_EQ(record.Lines[0].Text, QStringLiteral("7 days @ ") + perDay);
    EXPECT_EQ(record.Lines[0].Amount, PostingMoney("175"));
    EXPECT_EQ(record.Lines[1].Text, QStringLiteral("Insurance 7 days @ ") + CurrToStrF(PostingMoney("5"), ffCurrency, 2));
    EXPECT_EQ(record.Lines[2].Text, QStringLiteral("FUEL"));
    // The slot after the last line must be empty, in text as well as amount.
    EXPECT_EQ(record.Lines[3].Text, QString());
    EXPECT_EQ(record.Lines[3].Amount, Currency());
    EXPECT_EQ(record.ChargePeriod, FormatDateTime(QStringLiteral("dd/mm/yy"), EncodeDate(2026, 3, 2)) + QStringLiteral(" to ")
                                       + FormatDateTime(QStringLiteral("dd/mm/yy"), EncodeDate(2026, 3, 9)));
}

// Covers the edges of the day rate: the singular "day", zero days, where dividing is impossible,
// and 10 over 3 days, which is kept as 3.3333 and shown with two decimals.
TEST_P(MNQExportTest, TheDayRateOfOneDayNoDaysAndAnUnevenDivision)
{
    TInvoiceItem rent;
    rent.ItemRef = QStringLiteral("RENT");
    rent.Net = PostingMoney("175.00");
    EXPECT_EQ(TMNQExportInvoicePostingController::SlotText(rent, 1),
              QStringLiteral("1 day @ ") + CurrToStrF(PostingMoney("175"), ffCurrency, 2));
    // No days of hire: no rate to divide, the line shows its item.
    EXPECT_EQ(TMNQExportInvoicePostingController::SlotText(rent, 0), QStringLiteral("RENT"));
    TInvoiceItem cdw;
    cdw.ItemRef = QStringLiteral("CDW");
    cdw.Net = PostingMoney("10");
    EXPECT_EQ(TMNQExportInvoicePostingController::SlotText(cdw, 0), QStringLiteral("CDW"));
    EXPECT_EQ(TMNQExportInvoicePostingController::SlotText(cdw, 3),
              QStringLiteral("Insurance 3 days @ ") + CurrToStrF(PostingMoney("3.3333"), ffCurrency, 2));
    TInvoiceItem driver;
    driver.ItemRef = QStringLiteral("ADDRV2");
    // An additional driver's line carries a fixed text without a rate, so the 3 days make no
    // difference; the trailing 2 of the reference does not matter either.
    EXPECT_EQ(TMNQExportInvoicePostingController::SlotText(driver, 3), QStringLiteral("Additional Driver"));
}

// Pins the layout of the record byte by byte. The two invoices differ in how the line ends: with
// an unused last slot there is no comma after it, with all 27 slots filled there is one.
TEST_P(MNQExportTest, ARecordOfThreeLinesEndsWithAnEmptyPairAndTwentySevenWithAComma)
{
    TMNQExportInvoicePostingController controller(nullptr, m_configuration.get());
    auto three = MNQInvoice(QStringLiteral("1001"), {{"RENT", "175.00"}, {"CDW", "35"}, {"FUEL", "12.5"}});
    auto full = MNQInvoice(QStringLiteral("1002"), Lines(27));
    EXPECT_EQ(Run(controller, {three.get(), full.get()}), QStringList());
    // Splitting at the line feed leaves the carriage return on each record, and the line end after
    // the last record yields a third, empty element.
    const QList<QByteArray> lines = ReadPostingFile(DayFile()).split('\n');
    ASSERT_EQ(lines.size(), 3) << "two records and the end";
    const QByteArray first = lines[0];
    // The date has no separators, so 9 March 2026 becomes 090326, and the quotes of the order
    // number arrive doubled.
    const QByteArray head = "\"1001\",\"" + FormatDateTime(QStringLiteral("ddmmyy"), EncodeDate(2026, 3, 9)).toLatin1()
                            + "\",\"NORTH01\",\"PO \"\"7\"\"\",";
    EXPECT_TRUE(first.startsWith(head)) << first.constData();
    // Net, VAT and gross are followed by the nominal code and the number of charge lines; after
    // that the pairs of text and amount begin.
    EXPECT_TRUE(first.contains(",\"B\",\"Reg No. AB12CDE\",\"To Hire of Transit\",\"Driver :  S Hollis\",\"222.5\",\"0\","
                               "\"222.5\",\"4000\",\"3\",\"7 days @ "))
        << first.constData();
    // FUEL is the third and last line, so the slot behind it is an empty pair.
    EXPECT_TRUE(first.contains(",\"FUEL\",\"12.5\",\"\",\"\",")) << first.constData();
    EXPECT_TRUE(first.endsWith("\"\",\"\"\r")) << first.constData();
    // 14 values and 27 pairs.
    EXPECT_EQ(first.count("\",\"") + 1, 14 + 54) << first.constData();
    EXPECT_TRUE(lines[1].endsWith(",\"FUEL\",\"1.5\",\r")) << lines[1].constData();
    EXPECT_TRUE(lines[2].isEmpty());
}

// Both invoices fail in validation, before a byte is written. The file is therefore still empty at
// EndPosting and is deleted, while the site's folder stays.
TEST_P(MNQExportTest, MoreThanTwentySevenLinesOrNoNumberIsRefusedAndAllFailingLeavesNoFile)
{
    TMNQExportInvoicePostingController controller(nullptr, m_configuration.get());
    auto tooMany = MNQInvoice(QStringLiteral("1003"), Lines(28));
    auto unnumbered = MNQInvoice(QString(), Lines(1));
    EXPECT_EQ(Run(controller, {tooMany.get(), unnumbered.get()}),
              QStringList({QStringLiteral("Error: There are more than 27billing items"),
                           QStringLiteral("Error: InvoiceNumber is empty")}));
    EXPECT_FALSE(QFile::exists(DayFile()));
    EXPECT_TRUE(QDir(m_root + QStringLiteral("/out/NorthYa")).exists());
    // Outside a run nothing is written.
    EXPECT_THROW(controller.PostInvoice(tooMany.get(), false, false), EMNQExportInvoicePostingController);
}

// The first run takes the plain name and the second the letter A. With B to Z put there by hand
// all 27 names of the day are used up, and the next run has to stop at its start.
TEST_P(MNQExportTest, LaterFilesOfTheDayTakeALetterAndNoneIsOverwritten)
{
    TMNQExportInvoicePostingController controller(nullptr, m_configuration.get());
    auto invoice = MNQInvoice(QStringLiteral("1001"), Lines(1));
    Run(controller, {invoice.get()});
    Run(controller, {invoice.get()});
    EXPECT_TRUE(QFile::exists(DayFile()));
    EXPECT_TRUE(QFile::exists(DayFile(QStringLiteral("A"))));
    EXPECT_EQ(ReadPostingFile(m_root + QStringLiteral("/out/Sites.txt")).split('\n').first(), QByteArray("NorthYar\r"));
    for (char letter = 'B'; letter <= 'Z'; ++letter)
        WritePostingFile(DayFile(QString(QLatin1Char(letter))), "earlier export\r\n");
    try {
        controller.BeginPosting(true, QStringLiteral("HQ"), QStringLiteral("North Yard Depot"), QString());
        ADD_FAILURE() << "the Z file was replaced";
    } catch (const EMNQExportInvoicePostingController& e) {
        // The message names the last file tried, the one with Z.
        EXPECT_EQ(e.Message(), QStringLiteral("Too many files. \"%1\" exists already; nothing was exported and no file was "
                                              "replaced.")
                                   .arg(DayFile(QStringLiteral("Z"))));
    }
    // The content shows that the refused run did not open the Z file for writing.
    EXPECT_EQ(ReadPostingFile(DayFile(QStringLiteral("Z"))), QByteArray("earlier export\r\n"));
}

// The parent "no/such" does not exist. Only the last folder level is ever created, so making the
// site's folder fails and the message carries the full path.
TEST_P(MNQExportTest, ASiteFolderThatCannotBeMadeIsReported)
{
    auto configuration = NewMNQPostingConfiguration();
    configuration->SetExportDirectory(m_root + QStringLiteral("/no/such"));
    TMNQExportInvoicePostingController controller(nullptr, configuration.get());
    try {
        controller.BeginPosting(true, QStringLiteral("HQ"), QStringLiteral("North Yard Depot"), QString());
        ADD_FAILURE() << "no folder, no run";
    } catch (const EMNQExportInvoicePostingController& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to create export folder: %1/no/such/NorthYa").arg(m_root));
    }
}

// A line counts only with exactly three values and a reference. Amounts may be blank, which reads
// as zero, but text that is not a number raises an exception instead of being skipped.
TEST_P(MNQExportTest, BalanceLinesOfThreeValuesAreRead)
{
    TMNQAccountPostingController controller(nullptr, m_configuration.get());
    TClientDetails account;
    ASSERT_TRUE(controller.ParseImportLine(&account, QStringLiteral("ACC1,150.00,2000")));
    EXPECT_EQ(account.ACRef, QStringLiteral("ACC1"));
    EXPECT_EQ(account.Balance, PostingMoney("150"));
    EXPECT_EQ(account.CreditLimit, PostingMoney("2000"));
    EXPECT_EQ(account.Name, QStringLiteral("DUMMY"));
    // Quoted values, blanks around the commas and an empty balance are all accepted; the blank
    // inside the quotes stays part of the reference.
    ASSERT_TRUE(controller.ParseImportLine(&account, QStringLiteral("\"ACC 2\" , ,\"10\"")));
    EXPECT_EQ(account.ACRef, QStringLiteral("ACC 2"));
    EXPECT_EQ(account.Balance, Currency());
    EXPECT_EQ(account.CreditLimit, PostingMoney("10"));
    // In turn: two values, no reference, four values, an empty line, and four values parted by
    // blanks, because comma text splits at blanks outside quotes as well.
    for (const char* skipped : {"ACC1,150.00", ",10,20", "ACC1,1,2,3", "", "ACC1 1 2 3"})
        EXPECT_FALSE(controller.ParseImportLine(&account, QString::fromLatin1(skipped))) << skipped;
    EXPECT_ANY_THROW(controller.ParseImportLine(&account, QStringLiteral("ACC1,abc,2")));
}

TEST_P(MNQExportTest, TheChosenBalanceFileUpdatesTheAccountsLimits)
{
    TMNQAccountPostingController controller(nullptr, m_configuration.get());
    m_dialogs->ChosenFile = m_root + QStringLiteral("/balances.csv");
    // One line for each outcome: a known client, a line with two values that is dropped while
    // reading, and a well-formed line for a client that does not exist.
    WritePostingFile(m_dialogs->ChosenFile, "#C1002,150.00,2000\r\nACC1,150.00\r\nNOBODY,1,2\r\n");
    ASSERT_TRUE(controller.ImportClients(false));
    EXPECT_EQ(m_dialogs->Filters, QStringList{QStringLiteral("Text files|*.CSV;*.TXT;")});
    ASSERT_EQ(m_dialogs->Dialogs.size(), 2);
    EXPECT_EQ(m_dialogs->Dialogs[1], QStringLiteral("Client import complete."));
    const QStringList summary = m_dialogs->Details[1].split(u'\n');
    // Five counts and one line for the error. The dropped line is in none of the counts: two
    // processed are the one changed and the one in error.
    ASSERT_EQ(summary.size(), 6) << m_dialogs->Details[1].toStdString();
    EXPECT_EQ(summary.mid(0, 5), QStringList({QStringLiteral("Processed 2"), QStringLiteral("Unchanged 0"),
                                              QStringLiteral("Changed 1"), QStringLiteral("Created 0"),
                                              QStringLiteral("Errors 1")}));
    EXPECT_TRUE(summary[5].contains(QStringLiteral("NOBODY"))) << summary[5].toStdString();
    const auto rows = SelectRows(QStringLiteral("SELECT \"Balance\", \"Credit Limit\" FROM \"Account\" WHERE \"Client No\" = '#C1002'"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(MoneyOf(rows[0][0]), PostingMoney("150"));
    EXPECT_EQ(MoneyOf(rows[0][1]), PostingMoney("2000"));
    // The name DUMMY is only filled into the account while reading and must not end up on a
    // client.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"Client\" WHERE \"Name\" = 'DUMMY'")), 0);

    // An empty file name stands for a dialog the user cancelled.
    m_dialogs->ChosenFile.clear();
    try {
        controller.ImportClients(false);
        ADD_FAILURE() << "nothing chosen";
    } catch (const EMNQAccountPostingController& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No File Selected"));
    }
    EXPECT_THROW(controller.ExportAccount(nullptr), EMNQAccountPostingController);
}

// Takes an invoice from the database through the whole posting run and checks the file, the
// dialogs and the log. The client's account number is set first because the record has to show it.
TEST_P(MNQExportTest, APostingRunWritesEachInvoiceOnceInItsOrderUnderItsOwnLogContext)
{
    Sql(QStringLiteral("UPDATE \"Client\" SET \"Account No\" = 'NORTH01' WHERE \"Client No\" = '#C1002'"));
    // The header's totals match the three items below: 25 + 35 + 140 = 200 net and 5 + 7 + 28 = 40
    // VAT, 240 together.
    Sql(QStringLiteral("INSERT INTO \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", \"Site_ID\", "
                       "\"InvoiceDate\", \"NetTotal\", \"VATAmount\", \"GrossTotal\", \"Invs Posted\", \"Cust is an Account\", "
                       "ORDER_NUMBER, \"FromDate\", \"ToDate\") VALUES ('#M1', '7001', 3, '#C1002', 'HQ', 46000, ?, ?, ?, 0, -1, "
                       "'PO1', 46000, 46007)"),
        {QVariant::fromValue(PostingMoney("200")), QVariant::fromValue(PostingMoney("40")), QVariant::fromValue(PostingMoney("240"))});
    const struct
    {
        const char* Item;
        const char* Net;
        const char* Vat;
    } items[] = {{"FUEL", "25", "5"}, {"CDW", "35", "7"}, {"RENT", "140", "28"}};
    int n = 0;
    for (const auto& item : items)
        Sql(QStringLiteral("INSERT INTO \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Item_Ref\", \"Description\", "
                           "\"NoOfItems\", \"NetPerItem\", \"NetTotal\", \"VatAmount\", \"GrossTotal\", \"VATRate\") "
                           "VALUES (?, '#M1', ?, ?, 1, ?, ?, ?, ?, 20)"),
            {QStringLiteral("#M1-%1").arg(++n), QString::fromLatin1(item.Item), QString::fromLatin1(item.Item),
             QVariant::fromValue(PostingMoney(item.Net)), QVariant::fromValue(PostingMoney(item.Net)),
             QVariant::fromValue(PostingMoney(item.Vat)), QVariant::fromValue(PostingMoney(item.Net) + PostingMoney(item.Vat))});
    // Through the posting manager, as the invoices to post screen runs it.
    TRegistrationList registrations;
    registrations.Add(TqmPostingManager::RegisterControllers<TMNQPostingConfiguration>(
        {[](TPostingConfiguration* AConfiguration) -> std::unique_ptr<TInvoicePostingController> {
             return std::make_unique<TMNQExportInvoicePostingController>(nullptr, AConfiguration);
         },
         nullptr, nullptr}));
    // Frees the manager even when an ASSERT leaves the test early. Being declared after the
    // registrations, it runs before they are undone.
    const auto freeManager = qScopeGuard([] { TqmPostingManager::FreeInstance(); });
    // From here the manager owns the configuration and the fixture's pointer is empty; DayFile
    // still works because it uses only the root folder.
    PostingManager()->SetConfiguration(std::move(m_configuration));
    TInvoicePostingController* controller = PostingManager()->GetInvoicePostingController();
    auto details = controller->NewInvoiceDetails();
    QStringList posted;
    ASSERT_TRUE(controller->PostSelectedInvoices(details.get(), posted, nullptr, {QStringLiteral("'#M1'")}, true, nullptr));
    EXPECT_EQ(posted, QStringList{QStringLiteral("'#M1'")});
    // The confirmation is the only dialog. If an error message appeared as well, its details are
    // printed with the failure.
    EXPECT_EQ(m_dialogs->Dialogs, QStringList{QStringLiteral("Post Selected Invoices?")}) << m_dialogs->Details.join(u'|').toStdString();
    const QByteArray file = ReadPostingFile(DayFile());
    ASSERT_EQ(file.count("\r\n"), 1) << file.constData();
    EXPECT_TRUE(file.startsWith("\"7001\",")) << file.constData();
    EXPECT_TRUE(file.contains(",\"NORTH01\",\"PO1\",")) << file.constData();
    // Neither split nor merged: three lines, rent first, the insurance, then the rest.
    const qsizetype count = file.indexOf(",\"3\",");
    // A text that is not found gives -1, which breaks the rising chain below, so the one
    // comparison checks both presence and order.
    const qsizetype rent = file.indexOf("\"140\"");
    const qsizetype insurance = file.indexOf("\"Insurance ");
    const qsizetype fuel = file.indexOf("\"FUEL\",\"25\"");
    EXPECT_TRUE(count > 0 && count < rent && rent < insurance && insurance < fuel) << file.constData();
    // The context is the name the controller returns from GetContextName; one row means the
    // invoice was logged once under it.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM POSTING_LOG WHERE POSTING_LOG_CONTEXT = 'MNQInvoiceExport'")), 1);
}

// "../../x" loses its dots and slashes and becomes "x", which serves as folder and as file prefix,
// shorter than the usual three letters.
TEST_P(MNQExportTest, ASiteNameNeverLeadsOutOfTheExportFolder)
{
    TMNQExportInvoicePostingController controller(nullptr, m_configuration.get());
    auto invoice = MNQInvoice(QStringLiteral("1001"), Lines(1));
    controller.BeginPosting(true, QStringLiteral("HQ"), QStringLiteral("../../x"), QString());
    controller.PostInvoice(invoice.get(), false, false);
    controller.EndPosting();
    const QString file = m_root + QStringLiteral("/out/x/x") + FormatDateTime(QStringLiteral("ddmm"), Now()) + QStringLiteral(".csv");
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    // This is where the folder would have been made if the name had been used as it stands.
    EXPECT_FALSE(QDir(m_root + QStringLiteral("/../x")).exists());
}

// Runs each test twice, with the backend's name as the suffix of the test name in place of an
// index.
INSTANTIATE_TEST_SUITE_P(Backends, MNQExportTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });
