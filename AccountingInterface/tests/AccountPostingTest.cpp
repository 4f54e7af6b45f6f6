/*
 * Tests the import of accounts from a fixed-width custom.dat and the export of clients through a
 * delimited template. A test typically writes its input under a posting folder, opens a
 * configuration that points there and runs a controller directly or through the posting manager.
 * The import gathers lines into a memory table, sends it to the in-process server and reports the
 * counts in a dialog; the export leaves a work file in the archive and a copy in the output
 * folder. The tests compare recorded dialogs, database rows and files.
 */
#include "PostingFixture.h"

#include "AccountingInterface/qmPostingManager.h"
#include "AccountingInterface/uClientDetails.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "AccountingInterface/uTemplateExportAccountPostingController.h"
#include "AppServer/AppServer.h"
#include "AppServer/ServerValues.h"
#include "InProcessAppClient.h"
#include "Source/controls/UfrmExtendedInformationDlg.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"
#include "vcl/Currency.h"
#include "vcl/Registration.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

// One "custom.dat" account line: each field at its column, padded to its width.
struct TDatLine
{
    // Filled by position in the tests, so the order of these members must not change; a new one
    // belongs at the end.
    QString Ref, Limit, Balance, Name, Street1, Town, Contact, Postcode, Terms, OnHold, DirectDebit, ClassCode;
};

QString DatField(const QString& AValue, int AWidth)
{
    // The last argument cuts a value that is too long, so the later columns do not shift: at width
    // 8, acc1 gains four blanks and ACCOUNT123 becomes ACCOUNT1.
    return AValue.leftJustified(AWidth, u' ', true);
}

QString DatLine(const TDatLine& L)
{
    // The limit stands before the balance. After the leading blank, counting from 0, the reference
    // starts at 1, the limit at 9, the balance at 21, the name at 36 and the terms at 438; the
    // whole line is 485 characters long. The empty texts hold the place of columns the tests leave
    // blank.
    return QStringLiteral(" ") + DatField(L.Ref, 8) + DatField(L.Limit, 12) + DatField(L.Balance, 15) + DatField(L.Name, 50)
           + DatField(L.Street1, 50) + DatField(QString(), 50) + DatField(QString(), 50) + DatField(L.Town, 60)
           + DatField(QString(), 60) + DatField(L.Contact, 41) + DatField(QStringLiteral("01234 567"), 16) + DatField(QString(), 16)
           + DatField(L.Postcode, 9) + DatField(L.Terms, 15) + DatField(L.OnHold, 1) + DatField(L.DirectDebit, 1)
           + DatField(L.ClassCode, 30);
}

QByteArray DatFile(const QStringList& ALines, const char* AEnd = "\r\n")
{
    // The last line gets its end too. AEnd lets a test write bare line feeds.
    QByteArray out;
    for (const QString& line : ALines)
        out += line.toLatin1() + AEnd;
    return out;
}

// The accounts template: the account reference and name of each client.
QString AccountsTemplate(const QString& AFileName)
{
    // One arg() call fills both places of %1, so name and datafield are the same text.
    auto field = [](const char* AData) {
        return QStringLiteral("<templatefield><stringfield><name>%1</name><datafield>%1</datafield><datasourceclass>"
                              "TClientDetails</datasourceclass><nillable>true</nillable><quoted>false</quoted>"
                              "</stringfield></templatefield>")
            .arg(QString::fromLatin1(AData));
    };
    return DelimitedExportTemplate(AFileName, QString(), field("ACRef") + field("Name"), QString());
}

// A template controller whose server answer is the test's.
class TScriptedReplyController : public TTemplateExportAccountPostingController
{
public:
    using TTemplateExportAccountPostingController::TTemplateExportAccountPostingController;
    void SendImportTable(TDataSet* ATable, int& AChanged, int& ACreated, int& AUnchanged, int& AErrors,
                         QString& AErrorText) override
    {
        // The four counts differ from each other, so a mix-up between them would show in the
        // summary. The base version is not called, so nothing reaches the server.
        SentRows = ATable->RecordCount();
        AUnchanged = 5;
        AChanged = 2;
        ACreated = 3;
        AErrors = 1;
        AErrorText = QStringLiteral("Row 7 (ACC7): the name is empty");
    }
    // Stays -1 until the table is sent, which tells an import that was not sent from one sent
    // empty.
    int SentRows = -1;
};

class AccountPostingTest : public PostingBackendTest
{
protected:
    void SetUp() override
    {
        PostingBackendTest::SetUp();
        // A skip in the base leaves only the base method, so without this return the set-up would
        // go on for a test that is not to run.
        if (IsSkipped())
            return;
        m_dialogs = std::make_unique<TRecordedPostingDialogs>();
        m_root = Folder(QStringLiteral("posting"));
        // The folder "missing" is not made here; the test of a failing copy depends on that.
        for (const char* sub : {"import", "archive", "out"})
            QDir(m_root).mkpath(QString::fromLatin1(sub));
        WritePostingFile(m_root + QStringLiteral("/accounts.et"), AccountsTemplate(QStringLiteral("ACCOUNTS.csv")).toUtf8());
        m_configuration = Configuration();
    }
    void TearDown() override
    {
        // The manager goes first: it may own a configuration handed to it, and its controller
        // comes from a factory in the registrations cleared next. The base comes last, after
        // everything built on top of it.
        TqmPostingManager::FreeInstance();
        m_registrations.Clear();
        m_configuration.reset();
        m_dialogs.reset();
        PostingBackendTest::TearDown();
    }

    std::unique_ptr<TPostingConfiguration> Configuration(const QString& AOut = QStringLiteral("out"))
    {
        // Each call overwrites the same t.pc and opens it anew. The two-argument arg() replaces
        // both places in one pass, so a percent sign in the folder name is not expanded again.
        const QString file = m_root + QStringLiteral("/t.pc");
        WritePostingFile(file, QStringLiteral("<postingconfiguration><templateexportpostingconfiguration>"
                                               "<templateaccountstemplatepath>%1/accounts.et</templateaccountstemplatepath>"
                                               "<exportdirectory>%1/%2</exportdirectory>"
                                               "<exportdirectoryarchive>%1/archive</exportdirectoryarchive>"
                                               "<importdirectory>%1/import</importdirectory>"
                                               "<invoiceftpsettings><ftpenabled>false</ftpenabled></invoiceftpsettings>"
                                               "</templateexportpostingconfiguration>"
                                               "<importalldataexceptbalanceandcreditlimit>false"
                                               "</importalldataexceptbalanceandcreditlimit><importonlybalanceandcreditlimit>false"
                                               "</importonlybalanceandcreditlimit></postingconfiguration>")
                                    .arg(m_root, AOut)
                                    .toUtf8());
        return OpenPostingConfiguration(file);
    }
    QString DatPath() const { return m_root + QStringLiteral("/import/custom.dat"); }

    // The import run's failure, empty when it raised none.
    QString ImportFailure(TAccountPostingController& AController)
    {
        // The return value is dropped: a cancelled import gives an empty text as well, so a test
        // of the cancel has to call ImportClients() itself.
        try {
            AController.ImportClients(false);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }

    std::unique_ptr<TRecordedPostingDialogs> m_dialogs;
    TRegistrationList m_registrations;
    std::unique_ptr<TPostingConfiguration> m_configuration;
    QString m_root;
};

// Values that need work on the way in: lower case, blanks before the limit, a negative balance and
// a terms text that ends in a known code.
const TDatLine DatFirst{QStringLiteral("acc1"), QStringLiteral("  2000.00"), QStringLiteral("-150.25"),
                     QStringLiteral("First Hire Ltd"), QStringLiteral("1 Quay St"), QStringLiteral("Northam"),
                     QStringLiteral("Jo Bloggs"), QStringLiteral("NM1 1AA"), QStringLiteral("      TERMS1005"),
                     QStringLiteral("I"), QStringLiteral("Y"), QStringLiteral("TRADE")};
const TDatLine DatSecond{QStringLiteral("ACC2"), QString(), QString(), QStringLiteral("Second Vans"), QString(),
                      QStringLiteral("Southam"), QString(), QString(), QStringLiteral("30 days"), QString(), QString(),
                      QString()};

} // namespace

TEST_P(AccountPostingTest, AHeaderAloneIsNothingToImport)
{
    WritePostingFile(DatPath(), DatFile({QStringLiteral("HDR accounts")}));
    TTemplateExportAccountPostingController controller(nullptr, m_configuration.get());
    EXPECT_EQ(ImportFailure(controller), QStringLiteral("Nothing to import."));
    // The question comes first and the failure after it, with no completion dialog.
    EXPECT_EQ(m_dialogs->Dialogs, QStringList{QStringLiteral("Are you sure you want to Import Clients?")});
}

TEST_P(AccountPostingTest, TheAccountsBeforeFTRAreSentToTheServerInOneCall)
{
    // FTR ends the accounts: the ACC3 line after it has a reference and a name, so only the stop
    // keeps it out.
    WritePostingFile(DatPath(), DatFile({QStringLiteral("HDR"), DatLine(DatFirst), DatLine(DatSecond),
                                          QStringLiteral("FTR 2"), DatLine({QStringLiteral("ACC3"), {}, {},
                                                                            QStringLiteral("Never Read"), {}, {}, {}, {},
                                                                            {}, {}, {}, {}})}));
    // Only the account factory, the third slot, is given. The registration is kept in the
    // fixture's list, which TearDown() clears, so that it does not reach the next test.
    m_registrations.Add(TqmPostingManager::RegisterControllers<TTemplatePostingConfiguration>(
        {nullptr, nullptr, [](TPostingConfiguration* AConfiguration) -> std::unique_ptr<TAccountPostingController> {
             return std::make_unique<TTemplateExportAccountPostingController>(nullptr, AConfiguration);
         }}));
    PostingManager()->SetConfiguration(Configuration());
    ASSERT_TRUE(PostingManager()->ImportClients(false));
    ASSERT_EQ(m_dialogs->Dialogs.size(), 2);
    EXPECT_EQ(m_dialogs->Dialogs[1], QStringLiteral("Client import complete."));
    EXPECT_EQ(m_dialogs->Details[1], QStringLiteral("Processed 2\nUnchanged 0\nChanged 0\nCreated 2\nErrors 0"));
    // Upper-cased and trimmed, the terms code named, the money exact.
    const auto rows = SelectRows(QStringLiteral("SELECT a.\"Account No\", c.\"Name\", a.\"Terms\", a.\"On Hold\", "
                                                "a.\"Balance\", a.\"Credit Limit\", c.\"Contact Town\", c.\"Source Site\" "
                                                "FROM \"Account\" a JOIN \"Client\" c ON c.\"Client No\" = a.\"Client No\" "
                                                "WHERE a.\"Account No\" IN ('ACC1', 'ACC2', 'ACC3') ORDER BY 1"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("ACC1"));
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("FIRST HIRE LTD"));
    // Named from "TERMS1005" in the file; ACC2 keeps its "30 days", as that holds no code.
    EXPECT_EQ(rows[0][2].toString(), QStringLiteral("Direct Debit 28"));
    EXPECT_EQ(rows[0][3].toInt(), -1);
    EXPECT_EQ(MoneyOf(rows[0][4]), PostingMoney("-150.25"));
    EXPECT_EQ(MoneyOf(rows[0][5]), PostingMoney("2000"));
    EXPECT_EQ(rows[0][6].toString(), QStringLiteral("NORTHAM"));
    EXPECT_EQ(rows[0][7].toString(), QStringLiteral("HQ"));
    EXPECT_EQ(rows[1][0].toString(), QStringLiteral("ACC2"));
    EXPECT_EQ(rows[1][2].toString(), QStringLiteral("30 days"));
    // A blank balance column reads as zero and is no error.
    EXPECT_EQ(MoneyOf(rows[1][4]), Currency());
    EXPECT_EQ(PostingManager()->GetAccountPostingController()->ImportTable(), nullptr) << "freed after the import";
}

TEST_P(AccountPostingTest, TermsCodesAreNamedOnlyForTheirFourDigits)
{
    // The four digits must end the text. Blanks or letters may stand before them, but 1005 with
    // blanks behind it, 005 with three digits and 10O5 with a letter O stay as they are. 1008 has
    // four digits but no name, so it is returned untouched too, leading blanks included.
    const struct
    {
        const char* Text;
        const char* Terms;
    } cases[] = {{"      TERMS1005", "Direct Debit 28"}, {"1000", "28 Net"},     {"           1007", "Direct Debit 35"},
                 {"      TERMS1008", "      TERMS1008"}, {"1005           ", "1005           "}, {"005", "005"},
                 {"               ", "               "}, {"X999", "X999"},      {"10O5", "10O5"}};
    for (const auto& c : cases)
        EXPECT_EQ(TTemplateExportAccountPostingController::TermsName(QString::fromLatin1(c.Text)),
                  QString::fromLatin1(c.Terms))
            << c.Text;
}

TEST_P(AccountPostingTest, ABlankNameStopsTheImportWithTheUpperCasedReference)
{
    // A valid line goes before this one in the file, so the test also shows that rows gathered
    // before the failure are not sent.
    TDatLine nameless = DatSecond;
    nameless.Ref = QStringLiteral("acc9");
    nameless.Name.clear();
    WritePostingFile(DatPath(), DatFile({QStringLiteral("HDR"), DatLine(DatFirst), DatLine(nameless)}));
    TTemplateExportAccountPostingController controller(nullptr, m_configuration.get());
    EXPECT_EQ(ImportFailure(controller), QStringLiteral("Error: Name is empty for Client \"ACC9\""));
    // Nothing was sent; the row gathered before stays until the next import empties it.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"Account\" WHERE \"Account No\" = 'ACC1'")), 0);
    ASSERT_NE(controller.ImportTable(), nullptr);
    EXPECT_EQ(controller.ImportTable()->RecordCount(), 1);
    WritePostingFile(DatPath(), DatFile({QStringLiteral("HDR"), DatLine(DatSecond)}));
    EXPECT_EQ(ImportFailure(controller), QString());
    // Processed 1 and not 2: the row left from the failed run was removed before this import added
    // its own.
    EXPECT_EQ(m_dialogs->Details.last(), QStringLiteral("Processed 1\nUnchanged 0\nChanged 0\nCreated 1\nErrors 0"));
}

TEST_P(AccountPostingTest, AFileWithLineFeedsOnlyIsRewrittenWithCRLFAndRead)
{
    WritePostingFile(DatPath(), DatFile({QStringLiteral("HDR"), DatLine(DatFirst)}, "\n"));
    TTemplateExportAccountPostingController controller(nullptr, m_configuration.get());
    EXPECT_EQ(ImportFailure(controller), QString());
    // The import changes the input file itself: on disk each bare line feed has become CR and LF.
    EXPECT_EQ(ReadPostingFile(DatPath()), DatFile({QStringLiteral("HDR"), DatLine(DatFirst)}));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"Account\" WHERE \"Account No\" = 'ACC1'")), 1);
}

TEST_P(AccountPostingTest, FilesTheImportRefuses)
{
    // One controller goes through the refusals in turn, so a failed import must leave it fit for
    // another run.
    TTemplateExportAccountPostingController controller(nullptr, m_configuration.get());
    EXPECT_EQ(ImportFailure(controller),
              QStringLiteral("Accounts import file + \"%1\" does not exist").arg(DatPath()));
    WritePostingFile(DatPath(), QByteArray());
    EXPECT_EQ(ImportFailure(controller), QStringLiteral("\"%1\" is not a valid DOS text file").arg(DatPath()));
    // A header without any line end within its first 1024 characters is no DOS text either.
    WritePostingFile(DatPath(), QByteArray(1030, 'H') + "\r\n");
    EXPECT_EQ(ImportFailure(controller), QStringLiteral("\"%1\" is not a valid DOS text file").arg(DatPath()));

    const QString longest = DatLine(DatFirst).leftJustified(1024, u' ');
    WritePostingFile(DatPath(), DatFile({QStringLiteral("HDR"), longest, longest + QStringLiteral("X")}));
    EXPECT_EQ(ImportFailure(controller), QStringLiteral("Line 3 is larger than the maximum size allowed"));
    EXPECT_EQ(controller.ImportTable()->RecordCount(), 1) << "the 1024-character line was read";
    // Declining the question is not an error: the call returns false and raises nothing.
    m_dialogs->Confirm = mrCancel;
    EXPECT_FALSE(controller.ImportClients(false));
}

TEST_P(AccountPostingTest, TheServersCountsAndTextMakeTheSummary)
{
    TScriptedReplyController controller(nullptr, m_configuration.get());
    auto account = controller.NewAccountDetails();
    for (int i = 1; i <= 10; ++i) {
        // The one object is refilled for each row, so AddImportedAccount() has to take the values
        // over before it returns.
        account->ACRef = QStringLiteral("ACC%1").arg(i);
        account->Name = QStringLiteral("Client %1").arg(i);
        controller.AddImportedAccount(account.get());
    }
    EXPECT_EQ(account->Source_pkey, QStringLiteral("oracle"));
    // Called without ImportClients(), so no question was asked and the result is the first dialog.
    controller.FinishImport();
    EXPECT_EQ(controller.SentRows, 10);
    ASSERT_EQ(m_dialogs->Dialogs, QStringList{QStringLiteral("Client import complete.")});
    EXPECT_EQ(m_dialogs->Details[0].split(u'\n'),
              QStringList({QStringLiteral("Processed 10"), QStringLiteral("Unchanged 5"), QStringLiteral("Changed 2"),
                           QStringLiteral("Created 3"), QStringLiteral("Errors 1"),
                           QStringLiteral("Row 7 (ACC7): the name is empty")}));
    EXPECT_EQ(controller.ImportTable(), nullptr);
}

TEST_P(AccountPostingTest, AClientWithoutANameIsLoggedAndShownTwiceWhileTheOthersAreExported)
{
    // Nine clients join #C1002, which the database already holds, and that makes the 10 in the
    // result. Number 5 gets a null name and fails alone, so 9 of 10 are written.
    for (int i = 1; i <= 9; ++i) {
        const QString no = QStringLiteral("#X%1").arg(i);
        Sql(QStringLiteral("INSERT INTO \"Client\" (\"Client No\", \"Client Type\", \"Name\", \"Account No\") VALUES (?, 'C', ?, ?)"),
            {no, i == 5 ? QVariant() : QVariant(QStringLiteral("Export Client %1").arg(i)), QStringLiteral("EXP%1").arg(i)});
        Sql(QStringLiteral("INSERT INTO \"Account\" (\"Client No\", \"Account No\", \"Balance\", \"Credit Limit\", \"On Hold\") "
                           "VALUES (?, ?, 10, 100, 0)"),
            {no, QStringLiteral("EXP%1").arg(i)});
    }
    TTemplateExportAccountPostingController controller(nullptr, m_configuration.get());
    controller.ExportClients();
    ASSERT_EQ(m_dialogs->Dialogs.size(), 2);
    EXPECT_EQ(m_dialogs->Dialogs[0], QStringLiteral("Are you sure you want to Export Clients?"));
    EXPECT_EQ(m_dialogs->Dialogs[1], QStringLiteral("Exported 9/10 records"));
    const QString failure =
        QStringLiteral("The following error occured while importing an account :Error: Name is empty for Client \"EXP5\"");
    EXPECT_EQ(m_dialogs->Details[1], failure);
    EXPECT_EQ(m_dialogs->Messages, QStringList{failure});
    const QByteArray exported = ReadPostingFile(m_root + QStringLiteral("/out/ACCOUNTS.csv"));
    EXPECT_TRUE(exported.contains("EXP1,Export Client 1\r\n")) << exported.constData();
    EXPECT_TRUE(exported.contains("#C1002,NORTHAM LOGISTICS LTD\r\n")) << exported.constData();
    EXPECT_FALSE(exported.contains("EXP5")) << exported.constData();
    ASSERT_FALSE(m_dialogs->DialogLogs[1].isEmpty());
    const QByteArray log = ReadPostingFile(m_dialogs->DialogLogs[1]);
    EXPECT_TRUE(log.contains("EXP5")) << log.constData();
    EXPECT_TRUE(log.contains("False")) << log.constData();
}

TEST_P(AccountPostingTest, AnExportWhoseCopyFailsSaysSo)
{
    // SetUp() made no folder called missing, so the copy to missing/out has nowhere to go. The row
    // itself was exported to the work file before, which is why the result still says 1/1.
    m_configuration = Configuration(QStringLiteral("missing/out"));
    TTemplateExportAccountPostingController controller(nullptr, m_configuration.get());
    controller.ExportClients();
    ASSERT_EQ(m_dialogs->Dialogs.size(), 2);
    EXPECT_EQ(m_dialogs->Dialogs[1], QStringLiteral("Exported 1/1 records"));
    ASSERT_EQ(m_dialogs->Messages.size(), 1);
    EXPECT_TRUE(m_dialogs->Messages[0].contains(QStringLiteral("missing/out"))) << m_dialogs->Messages[0].toStdString();
    EXPECT_EQ(m_dialogs->Details[1], m_dialogs->Messages[0]);
    // The work file stays in the archive.
    EXPECT_EQ(QDir(m_root + QStringLiteral("/archive")).entryList(QDir::Files).size(), 1);
}

TEST_P(AccountPostingTest, TheManagerHandsOutTheAccountControllerOfItsConfiguration)
{
    // This test sets no configuration, and TearDown() freed the manager of the test before, so
    // both calls meet a manager without one.
    try {
        PostingManager()->GetAccountPostingController();
        ADD_FAILURE() << "no configuration, no controller";
    } catch (const EqmPostingManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Posting Configuration has not been initialized."));
    }
    EXPECT_THROW(PostingManager()->ExportClients(), EqmPostingManager);
}

TEST_P(AccountPostingTest, AnAnswerWithoutTheCountsIsAFailureNotAnEmptyImport)
{
    // Replaces the server's method with an answer of two values, too few for the four counts and
    // the error text. A short answer must raise; read as zeros it would look like an import that
    // had nothing to do.
    m_app->Server().Services().Replace(
        QStringLiteral("SVC_POSTINGSERVICE"), QStringLiteral("IMPORT_ACCOUNTS"),
        [](TServiceContext&, const QVariantList&) { return QVariant(QVariantList{0, 1}); }, TServiceRight::AnyUser());
    WritePostingFile(DatPath(), DatFile({QStringLiteral("HDR"), DatLine(DatFirst)}));
    TTemplateExportAccountPostingController controller(nullptr, m_configuration.get());
    EXPECT_EQ(ImportFailure(controller), QStringLiteral("The server's answer to the accounts import is incomplete"));
    EXPECT_EQ(m_dialogs->Dialogs, QStringList{QStringLiteral("Are you sure you want to Import Clients?")});
    EXPECT_EQ(controller.ImportTable(), nullptr) << "freed whatever the answer";
}

TEST_P(AccountPostingTest, TemplatesReadTheClientsOwnClassCodeAndItsChecksNameTheOtherField)
{
    TClientDetails client;
    client.CustomerClassCode = QStringLiteral("TRADE");
    client.DirectDebitFlag = true;
    // The derived class has its own member of the same name, which hides the one of
    // TAccountDetails; the cast reaches the hidden one. A read by property name must find TRADE
    // and not HIDDEN.
    static_cast<TAccountDetails&>(client).CustomerClassCode = QStringLiteral("HIDDEN");
    client.Balance = PostingMoney("12.3456");
    EXPECT_EQ(client.property("CustomerClassCode").toString(), QStringLiteral("TRADE"));
    EXPECT_TRUE(client.property("DirectDebitFlag").toBool());
    // The property hands on all four decimals unrounded.
    EXPECT_EQ(client.property("Balance").value<Currency>(), PostingMoney("12.3456"));
    EXPECT_EQ(QString::fromLatin1(client.metaObject()->className()), QStringLiteral("TClientDetails"));

    // The name is checked before the reference: with both empty the message is about the name.
    // Each message quotes the other field, which may itself be empty.
    const struct
    {
        const char* Ref;
        const char* Name;
        const char* Error;
    } cases[] = {{"A1", "", "Error: Name is empty for Client \"A1\""},
                 {"", "SOME NAME", "Error: ACRef is empty for Client  \"SOME NAME\""},
                 {"", "", "Error: Name is empty for Client \"\""},
                 {"A1", "SOME NAME", ""}};
    for (const auto& c : cases) {
        client.ACRef = QString::fromLatin1(c.Ref);
        client.Name = QString::fromLatin1(c.Name);
        QString error;
        try {
            client.Validate();
        } catch (const Exception& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, QString::fromLatin1(c.Error)) << c.Ref << "/" << c.Name;
    }
}

TEST_P(AccountPostingTest, ASecondExportOfTheSameControllerWritesItsOwnFile)
{
    TTemplateExportAccountPostingController controller(nullptr, m_configuration.get());
    controller.ExportClients();
    const QString exported = m_root + QStringLiteral("/out/ACCOUNTS.csv");
    // Removed so that the file read at the end can only come from the second export.
    ASSERT_TRUE(QFile::remove(exported));
    Sql(QStringLiteral("UPDATE \"Client\" SET \"Name\" = 'RENAMED LTD' WHERE \"Client No\" = '#C1002'"));
    controller.ExportClients();
    // Each export shows two dialogs, a question and a result, so index 3 is the second result.
    // value() gives an empty text when there are fewer, so a missing dialog fails the check
    // without an out-of-range access.
    EXPECT_EQ(m_dialogs->Dialogs.value(3), QStringLiteral("Exported 1/1 records"));
    EXPECT_TRUE(m_dialogs->Messages.isEmpty()) << m_dialogs->Messages.join(u'|').toStdString();
    // Just the new row: nothing of the first export, with the old name, is carried over.
    EXPECT_EQ(ReadPostingFile(exported), QByteArray("#C1002,RENAMED LTD\r\n"));
}

// Runs the tests above on both databases, with the backend in the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, AccountPostingTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });
