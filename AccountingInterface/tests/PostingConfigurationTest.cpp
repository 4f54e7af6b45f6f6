/*
 * Checks how posting configurations are read from and written to .pc files: which target a file
 * stands for, how its values convert, what a save produces and how passwords are protected.
 * Reading tests write small XML texts, open them with OpenPostingConfiguration and query the
 * object; writing tests fill a new object, save it and compare the text or reopen it. Opening
 * settles the target and the import flags, while most other values convert only when their getter
 * is called, so errors can appear at either stage. The key for passwords comes from a source
 * shared by all configurations, which the fixture sets before each test and removes afterwards.
 */
#include "AccountingInterface/uPostingConfiguration.h"
#include "middleware/mwKey.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

// As text, so that a difference shows line by line.
QString TextOf(const QString& AFileName)
{
    QFile file(AFileName);
    // A file that cannot be read gives a visible marker in place of an exception, so a comparison
    // with a real text fails and shows which side was missing.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

// Returns raw bytes, for checks that decoding would hide, such as a byte order mark or the exact
// UTF-8 form of a character.
QByteArray ReadAll(const QString& AFileName)
{
    QFile file(AFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Gives each test its own folder and its own key, so no test can read a file or a password left by
// another.
class PostingConfigurationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_key = TMWKey::Generate();
        // The source captures the fixture and looks up m_key when it is called. A test can
        // therefore act as another installation just by assigning a new key, without setting the
        // source again.
        TPostingConfiguration::SetInstallationKeySource([this] { return m_key; });
    }
    // The source is static and holds a pointer to this fixture, so it has to be taken away before
    // the fixture is destroyed. Otherwise a later call would reach into a dead object.
    void TearDown() override { TPostingConfiguration::SetInstallationKeySource({}); }

    QString Path(const QString& AName) const { return m_dir.filePath(AName); }
    // An existing file of that name is replaced. The text is complete on disk when the caller gets
    // the path, because the file object closes as the function returns. EXPECT is used since
    // ASSERT cannot stand in a function that returns a value.
    QString Write(const QString& AName, const QByteArray& AText)
    {
        QFile file(Path(AName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AText);
        return Path(AName);
    }
    // A file of the root's children.
    QString WriteRoot(const QByteArray& AChildren)
    {
        // The name is always test.pc, so each call overwrites the file of the call before. Open
        // the result before writing the next one.
        return Write(QStringLiteral("test.pc"), "<postingconfiguration>" + AChildren + "</postingconfiguration>");
    }
    // Turns the outcome into text, so that one comparison covers both the failure and its message.
    // Only the configuration exception is caught: any other type escapes and fails the test, which
    // makes the exception type part of what is checked.
    QString OpenFailure(const QString& AFileName)
    {
        try {
            OpenPostingConfiguration(AFileName);
        } catch (const EPostingConfigurationException& e) {
            return e.Message();
        }
        return QStringLiteral("<opened>");
    }

    // Deletes the folder and all files in it when the fixture is destroyed.
    QTemporaryDir m_dir;
    TMWKey m_key;
};

// Names the target by the class that was really created, so a wrong one shows up as readable text.
// A null pointer gives "other", since every cast of it fails.
const char* ClassOf(TPostingConfiguration* AConfiguration)
{
    if (dynamic_cast<TTemplatePostingConfiguration*>(AConfiguration))
        return "template";
    if (dynamic_cast<TSagePostingConfiguration*>(AConfiguration))
        return "sage";
    if (dynamic_cast<TMNQPostingConfiguration*>(AConfiguration))
        return "mnq";
    return "other";
}

TEST_F(PostingConfigurationTest, TheFirstSectionWithContentDecidesTheTarget)
{
    // Needed in front of each case: without either import flag the file would fail to open before
    // its target mattered.
    const QByteArray flags = "<importonlybalanceandcreditlimit>false</importonlybalanceandcreditlimit>";
    const struct
    {
        const char* Name;
        QByteArray Children;
        const char* Class;
    } cases[] = {
        {"template and Sage both filled",
         "<sagepostingconfiguration><sageversion>24</sageversion></sagepostingconfiguration>"
         "<templateexportpostingconfiguration><exportdirectory>x</exportdirectory></"
         "templateexportpostingconfiguration>",
         "template"},
        {"template empty, Sage filled",
         "<templateexportpostingconfiguration/>"
         "<sagepostingconfiguration><sageversion>24</sageversion></sagepostingconfiguration>",
         "sage"},
        {"only Sage", "<sagepostingconfiguration><sagedatapath/></sagepostingconfiguration>", "sage"},
        {"a template section of blanks is empty",
         "<templateexportpostingconfiguration>\r\n  \r\n</templateexportpostingconfiguration>"
         "<sagepostingconfiguration>\r\n  <sageversion>24</sageversion>\r\n</sagepostingconfiguration>",
         "sage"},
        {"only MNQ", "<mnqpostingconfiguration><exportdirectory>e</exportdirectory></mnqpostingconfiguration>", "mnq"},
        {"the SQL section never decides",
         "<sqltemplateexportpostingconfiguration><sqltemplatespath>s</sqltemplatespath>"
         "</sqltemplateexportpostingconfiguration><mnqpostingconfiguration><importdirectory/></"
         "mnqpostingconfiguration>",
         "mnq"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // In the first case the Sage section stands before the template section and the template
        // still wins, so the order of the check is fixed and not that of the file. Content means a
        // child element, even an empty one: a lone sagedatapath without text is enough, while a
        // section holding only blanks and line ends counts as empty.
        auto configuration = OpenPostingConfiguration(WriteRoot(flags + c.Children));
        EXPECT_STREQ(ClassOf(configuration.get()), c.Class);
    }
}

TEST_F(PostingConfigurationTest, AFileThatCannotBeOpenedSaysWhy)
{
    // The import flag is given, so the cases below fail for want of a target and not already on
    // the flag.
    const QByteArray flags = "<importonlybalanceandcreditlimit>false</importonlybalanceandcreditlimit>";
    // A missing file has a message of its own, without the prefix the other failures carry.
    EXPECT_EQ(OpenFailure(Path(QStringLiteral("missing.pc"))), QStringLiteral("Posting configuration file not found"));
    EXPECT_EQ(OpenFailure(WriteRoot(flags + "<templateexportpostingconfiguration/><sagepostingconfiguration/>")),
              QStringLiteral("Unable to open posting configuration : Unable to determine posting configuration type."));
    EXPECT_EQ(OpenFailure(WriteRoot(flags)),
              QStringLiteral("Unable to open posting configuration : Unable to determine posting configuration type."));
    // Only the prefix is compared, because the rest of the message comes from the XML parser and
    // may be worded differently.
    EXPECT_TRUE(OpenFailure(Write(QStringLiteral("broken.pc"), "<postingconfiguration><sagepostingconfiguration>"))
                    .startsWith(QStringLiteral("Unable to open posting configuration : ")));
    // Neither import flag: the constructor cannot fill the first from the second.
    EXPECT_EQ(
        OpenFailure(WriteRoot("<sagepostingconfiguration><sageversion>9</sageversion></sagepostingconfiguration>")),
        QStringLiteral("Unable to open posting configuration : '' is not a valid boolean value"));
}

TEST_F(PostingConfigurationTest, AMissingImportAllFlagIsTheOppositeOfImportOnly)
{
    // With import-only true the missing flag must read false, and the other way round. The value
    // is settled while the file is opened, so both the getter and the log header see it.
    for (const auto& [only, all] : {std::pair{"true", false}, std::pair{"false", true}}) {
        auto configuration = OpenPostingConfiguration(
            WriteRoot(QByteArray("<importonlybalanceandcreditlimit>") + only
                      + "</importonlybalanceandcreditlimit><mnqpostingconfiguration><exportdirectory/>"
                        "</mnqpostingconfiguration>"));
        EXPECT_EQ(configuration->GetImportAllDataExceptBalanceAndCreditLimit(), all) << only;
        QStringList lines;
        configuration->WriteLogHeader(lines);
        // The header begins with the title and the line under it, so the import-all text is the
        // third entry, at index 2. An absent entry would come back as an empty string and fail the
        // comparison.
        EXPECT_EQ(lines.value(2),
                  all ? QStringLiteral("Importing All Data (except Credit Limit and Balance) Enabled")
                      : QStringLiteral("Importing All Data (except Credit Limit and Balance) Disabled"));
    }
}

TEST_F(PostingConfigurationTest, ValuesReadByTheirTypeAndTheirDefaultsWhenMissing)
{
    using TRead = std::function<QString(TTemplatePostingConfiguration&)>;
    // Makes a reader out of a pointer to a boolean getter, giving its result as text. That lets
    // boolean and string values share one table and one kind of expected result.
    auto boolean = [](bool (TTemplatePostingConfiguration::*AGet)()) {
        return [AGet](TTemplatePostingConfiguration& c) {
            return (c.*AGet)() ? QStringLiteral("true") : QStringLiteral("false");
        };
    };
    const auto exportLines = boolean(&TTemplatePostingConfiguration::GetExportInvoiceLines);
    const auto split = boolean(&TTemplatePostingConfiguration::GetSplitInvoiceCreditNote);
    const auto postDaySheets = [](TTemplatePostingConfiguration& c) {
        return c.GetPostDaySheets() ? QStringLiteral("true") : QStringLiteral("false");
    };
    const TRead archive = [](TTemplatePostingConfiguration& c) { return c.GetExportDirectoryArchive(); };
    // For booleans, an absent element gives the default, which is true for the invoice lines and
    // false for the split and the day sheets. An element that is present but empty is an error,
    // not the default. Words are accepted in any case and numbers count as true unless zero, so -1
    // is true, while "yes" is refused. For the archive path the difference is another one: absent
    // falls back to the export folder, present and empty stays empty.
    const struct
    {
        const char* Name;
        QByteArray Section; // inside the template section, after its export directory
        QByteArray Root;    // more children of the root
        TRead Read;
        const char* Expected; // "error" for a conversion error
    } cases[] = {
        {"archive absent reads the export folder", "", "", archive, "/exports"},
        {"archive present and empty reads empty", "<exportdirectoryarchive/>", "", archive, ""},
        {"archive given", "<exportdirectoryarchive>/archive</exportdirectoryarchive>", "", archive, "/archive"},
        {"invoice lines absent", "", "", exportLines, "true"},
        {"invoice lines empty", "<exportinvoicelines/>", "", exportLines, "error"},
        {"split absent", "", "", split, "false"},
        {"True", "<splitinvoicecreditnote>True</splitinvoicecreditnote>", "", split, "true"},
        {"FALSE", "<splitinvoicecreditnote>FALSE</splitinvoicecreditnote>", "", split, "false"},
        {"0", "<splitinvoicecreditnote>0</splitinvoicecreditnote>", "", split, "false"},
        {"-1", "<splitinvoicecreditnote>-1</splitinvoicecreditnote>", "", split, "true"},
        {"yes", "<splitinvoicecreditnote>yes</splitinvoicecreditnote>", "", split, "error"},
        {"day sheets absent", "", "", postDaySheets, "false"},
        {"day sheets empty", "", "<postdaysheets/>", postDaySheets, "error"},
        {"day sheets 1", "", "<postdaysheets>1</postdaysheets>", postDaySheets, "true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Opened outside the try block, so a conversion error at this point would fail the test.
        // The faulty value must be tolerated on opening and reported only by the getter.
        auto opened = OpenPostingConfiguration(
            WriteRoot("<importonlybalanceandcreditlimit>false</importonlybalanceandcreditlimit>" + c.Root
                      + "<templateexportpostingconfiguration><exportdirectory>/exports</exportdirectory>" + c.Section
                      + "</templateexportpostingconfiguration>"));
        auto* configuration = dynamic_cast<TTemplatePostingConfiguration*>(opened.get());
        ASSERT_NE(configuration, nullptr);
        QString value;
        try {
            // The getter does the conversion, which is why the error is caught around this call
            // alone.
            value = c.Read(*configuration);
        } catch (const EConvertError&) {
            value = QStringLiteral("error");
        }
        EXPECT_EQ(value, QString::fromLatin1(c.Expected));
    }
}

TEST_F(PostingConfigurationTest, TheAutoCreateFlagIsTrueOnlyForTheWordTrue)
{
    // This flag does not follow the boolean rules of the table above. There "1" is true and "yes"
    // an error; here both are simply false, as are an empty and an absent element. Only the word
    // itself counts, in upper or lower case.
    const struct
    {
        QByteArray Element;
        bool Expected;
    } cases[] = {
        {"<autocreateaccounts>TRUE</autocreateaccounts>", true},
        {"<autocreateaccounts>true</autocreateaccounts>", true},
        {"<autocreateaccounts>1</autocreateaccounts>", false},
        {"<autocreateaccounts>yes</autocreateaccounts>", false},
        {"<autocreateaccounts/>", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // The import flag is written as 0, which the general boolean rule reads as false. The Sage
        // section also holds a version, so the section has content even in the case without a flag
        // element.
        auto opened = OpenPostingConfiguration(
            WriteRoot("<importonlybalanceandcreditlimit>0</importonlybalanceandcreditlimit><sagepostingconfiguration>"
                      "<sageversion>24</sageversion>"
                      + c.Element + "</sagepostingconfiguration>"));
        auto* sage = dynamic_cast<TSagePostingConfiguration*>(opened.get());
        ASSERT_NE(sage, nullptr);
        EXPECT_EQ(sage->GetAutoCreateAccounts(), c.Expected) << c.Element.constData();
    }
}

TEST_F(PostingConfigurationTest, IntegersWithoutAValueFailWhenRead)
{
    // The section has a data path but no version. The file opens all the same, and the gap shows
    // only when the version is asked for: integers have no default.
    auto opened = OpenPostingConfiguration(
        WriteRoot("<importonlybalanceandcreditlimit>0</importonlybalanceandcreditlimit><sagepostingconfiguration>"
                  "<sagedatapath>x</sagedatapath></sagepostingconfiguration>"));
    auto* sage = dynamic_cast<TSagePostingConfiguration*>(opened.get());
    ASSERT_NE(sage, nullptr);
    EXPECT_THROW(sage->GetSageVersion(), EConvertError);
    // Setting the value repairs the configuration in memory, and a negative number comes back
    // unchanged, so no range is enforced at this level.
    sage->SetSageVersion(-3);
    EXPECT_EQ(sage->GetSageVersion(), -3);
    // The conversion wants the whole text to be a plain number. Trailing letters, a fraction, a
    // leading blank and the dollar form are all refused, and nothing is taken from the digits that
    // do fit.
    for (const char* text : {"12a", "1.5", " 7", "$10"})
        EXPECT_THROW(TXMLPostingNode::ToInteger(QString::fromLatin1(text)), EConvertError) << text;
}

TEST_F(PostingConfigurationTest, ANewSageConfigurationIsWrittenInTheEditorsOrder)
{
    auto sage = NewSagePostingConfiguration();
    // The settings of the SQL templates are reached through the Sage configuration and are saved
    // with it, in the same file.
    TSQLTemplatePostingConfiguration* sql = sage->GetSQLTemplateConfiguration();
    sql->SetSQLTemplatesPath(QStringLiteral("/srv/posting/sql"));
    sql->SetExportDirectory(QStringLiteral("/srv/posting/sql/out"));
    sql->SetExportDirectoryArchive(QStringLiteral("/srv/posting/sql/archive"));
    sage->SetImportAllDataExceptBalanceAndCreditLimit(true);
    sage->SetImportOnlyBalanceAndCreditLimit(false);
    sage->SetPostDaySheets(false);
    sage->SetSageDataPath(QStringLiteral("/srv/sage/company 1"));
    sage->SetSageUserName(QStringLiteral("manager"));
    // Left empty on purpose. The key is new for each test, so a protected password could not match
    // a fixed expected file.
    sage->SetSagePassword(QString());
    sage->SetSageVersion(24);
    sage->SetSageInvoiceItemDescriptionFields(QStringLiteral("II:Description,$S: - ,IH:BookingNo"));
    sage->SetSageInvoiceItemExtOrderRefFields(QStringLiteral("IH:OrderNo"));
    sage->SetSageInvoiceItemDeptCodeFields(QString());
    // The ampersand and the angle brackets have to be escaped in the XML. The comparison below
    // would show any change in how that is done.
    sage->SetSageInvoiceItemTextFields(QStringLiteral("II:Registration & <make>"));
    sage->SetConsolidatedInvoiceSageInvoiceItemTextFields(QStringLiteral("IH:InvoiceNo"));
    sage->SetConsolidatedInvoiceSageInvoiceItemDescriptionFields(QStringLiteral("$R:x"));
    sage->SetAutoCreateAccounts(true);
    sage->SaveToFile(Path(QStringLiteral("sage.pc")));
    // The whole text is compared with a stored sample, so the order of elements, the indentation
    // and the line ends are all fixed. A deliberate change of the format means renewing the sample
    // as well.
    EXPECT_EQ(TextOf(Path(QStringLiteral("sage.pc"))),
              TextOf(QStringLiteral(QUORVEL_POSTING_GOLDEN_DIR "/NewSage.pc")));

    QStringList lines;
    // The header is taken from the reopened file, not from the object just saved, so it also
    // proves that these values survive the round trip. The line under the title has 22 characters,
    // the length of "Sage Posting Initiated".
    OpenPostingConfiguration(Path(QStringLiteral("sage.pc")))->WriteLogHeader(lines);
    EXPECT_EQ(lines,
              QStringList({QStringLiteral("Sage Posting Initiated"), QString(22, u'_'),
                           QStringLiteral("Importing All Data (except Credit Limit and Balance) Enabled"),
                           QStringLiteral("Importing Credit Limit and Balance Disabled"),
                           QStringLiteral("SQL Template Path: /srv/posting/sql"),
                           QStringLiteral("SQL Template Export Path: /srv/posting/sql/out"),
                           QStringLiteral("SQL Template Export Archive Path: /srv/posting/sql/archive"),
                           QStringLiteral("Sage Version: 24"), QStringLiteral("Sage Data Path: /srv/sage/company 1")}));
}

// Gives every test of the template target the same full set of values. The FTP password is left
// empty so that the result can be compared with a fixed sample; a test that needs a password or
// another folder sets it after this call. Only the balance import is switched on, the reverse of
// the Sage sample above, so the two headers differ in both import lines.
void FillTemplate(TTemplatePostingConfiguration& ATemplate, bool AFtpEnabled)
{
    TSQLTemplatePostingConfiguration* sql = ATemplate.GetSQLTemplateConfiguration();
    sql->SetSQLTemplatesPath(QStringLiteral("sql"));
    sql->SetExportDirectory(QString());
    sql->SetExportDirectoryArchive(QString());
    TFTPSettings* ftp = ATemplate.GetFTPSettings();
    ftp->SetFTPEnabled(AFtpEnabled);
    ftp->SetFTPHost(QStringLiteral("ftp.example.org"));
    ftp->SetFTPHostPath(QStringLiteral("/in"));
    ftp->SetFTPPort(21);
    ftp->SetFTPUserID(QStringLiteral("poster"));
    ftp->SetFTPPassword(QString());
    ATemplate.SetTemplateAccountsTemplatePath(QStringLiteral("/t/accounts.et"));
    ATemplate.SetTemplateInvoicesTemplatePath(QStringLiteral("/t/invoices.et"));
    ATemplate.SetExportDirectory(QStringLiteral("/exports/<%date:yyyymmdd%>"));
    ATemplate.SetExportDirectoryArchive(QStringLiteral("/archive"));
    ATemplate.SetTemplateExportFileManifestPath(QString());
    ATemplate.SetImportDirectory(QStringLiteral("/import"));
    ATemplate.SetExportInvoiceLines(true);
    ATemplate.SetSplitInvoiceCreditNote(false);
    ATemplate.SetMergeNominalCodes(true);
    ATemplate.SetInvoiceAccountClientsTemplatePath(QString());
    ATemplate.SetPaymentsTemplatePath(QStringLiteral("/t/payments.et"));
    ATemplate.SetAccountInvoiceExportPath(QString());
    ATemplate.SetAccountInvoiceExportArchivePath(QString());
    ATemplate.SetPaymentExportPath(QStringLiteral("/payments"));
    ATemplate.SetPaymentExportArchivePath(QStringLiteral("/payments/archive"));
    ATemplate.SetImportAllDataExceptBalanceAndCreditLimit(false);
    ATemplate.SetImportOnlyBalanceAndCreditLimit(true);
    ATemplate.SetPostDaySheets(true);
}

TEST_F(PostingConfigurationTest, ANewTemplateConfigurationIsWrittenInTheEditorsOrder)
{
    auto configuration = NewTemplatePostingConfiguration();
    // With FTP off, the header ends in the single line "FTP Transfer Disabled", although host,
    // path and port are all filled in.
    FillTemplate(*configuration, false);
    configuration->SaveToFile(Path(QStringLiteral("template.pc")));
    EXPECT_EQ(TextOf(Path(QStringLiteral("template.pc"))),
              TextOf(QStringLiteral(QUORVEL_POSTING_GOLDEN_DIR "/NewTemplate.pc")));
    QStringList lines;
    configuration->WriteLogHeader(lines);
    EXPECT_EQ(
        lines,
        QStringList(
            {QStringLiteral("Template Posting Initiated"), QString(26, u'_'),
             QStringLiteral("Importing All Data (except Credit Limit and Balance) Disabled"),
             QStringLiteral("Importing Credit Limit and Balance Enabled"), QStringLiteral("SQL Template Path: sql"),
             QStringLiteral("SQL Template Export Path: "), QStringLiteral("SQL Template Export Archive Path: "),
             QStringLiteral("Accounts Template: /t/accounts.et"), QStringLiteral("Invoices Template: /t/invoices.et"),
             QStringLiteral("Export Folder: /exports/<%date:yyyymmdd%>"), QStringLiteral("FTP Transfer Disabled")}));
    configuration->GetFTPSettings()->SetFTPEnabled(true);
    // Emptied so that the entries compared below can come only from the second header.
    lines.clear();
    configuration->WriteLogHeader(lines);
    // With FTP on, three lines take the place of the single one, hence the last three entries are
    // compared. Only the host line has a blank after its colon, and the expected texts repeat that
    // exactly.
    EXPECT_EQ(lines.mid(lines.size() - 3),
              QStringList({QStringLiteral("FTP Host: ftp.example.org"), QStringLiteral("FTP Host Path:/in"),
                           QStringLiteral("FTP Port:21")}));
}

TEST_F(PostingConfigurationTest, AnMNQConfigurationCannotExportOrImportAll)
{
    auto mnq = NewMNQPostingConfiguration();
    mnq->SetExportDirectory(QStringLiteral("/mnq/out"));
    mnq->SetImportDirectory(QStringLiteral("/mnq/in"));
    // Both import flags are set, yet CanImportAll must stay false. The limit belongs to the class
    // and cannot be lifted by the contents of a file.
    mnq->SetImportAllDataExceptBalanceAndCreditLimit(true);
    mnq->SetImportOnlyBalanceAndCreditLimit(true);
    mnq->SaveToFile(Path(QStringLiteral("mnq.pc")));
    auto opened = OpenPostingConfiguration(Path(QStringLiteral("mnq.pc")));
    EXPECT_STREQ(ClassOf(opened.get()), "mnq");
    EXPECT_TRUE(opened->CanImport());
    EXPECT_FALSE(opened->CanImportAll());
    EXPECT_FALSE(opened->CanExport());
    QStringList lines;
    opened->WriteLogHeader(lines);
    EXPECT_EQ(lines.first(), QStringLiteral("MNQ Posting Initiated"));
    // The title has 21 characters but the line under it 26, the same as for the template target.
    // Its length does not follow from this title.
    EXPECT_EQ(lines.at(1), QString(26, u'_'));
    EXPECT_EQ(lines.mid(lines.size() - 2),
              QStringList({QStringLiteral("Export Folder: /mnq/out"), QStringLiteral("Import Folder: /mnq/in")}));
    auto sage = NewSagePostingConfiguration();
    auto templ = NewTemplatePostingConfiguration();
    // The casts are needed because the two pointers have different types, and a braced list in a
    // range-based loop must have a single one.
    for (TPostingConfiguration* c :
         {static_cast<TPostingConfiguration*>(sage.get()), static_cast<TPostingConfiguration*>(templ.get())})
        EXPECT_TRUE(c->CanImport() && c->CanImportAll() && c->CanExport());
}

TEST_F(PostingConfigurationTest, ANonAsciiPathSurvivesSavingAndReopening)
{
    // Combines characters outside ASCII with those that XML reserves, so that encoding and
    // escaping are tested in one value.
    const QString path = QStringLiteral("/srv/exports/Café £ Zürich/<&>\"'");
    auto configuration = NewTemplatePostingConfiguration();
    FillTemplate(*configuration, true);
    // Has to follow the fill, which sets an export folder of its own.
    configuration->SetExportDirectory(path);
    configuration->SaveToFile(Path(QStringLiteral("accents.pc")));
    const QByteArray written = ReadAll(Path(QStringLiteral("accents.pc")));
    // The file has neither a byte order mark nor an XML declaration. An XML reader then takes the
    // text for UTF-8, so that is the encoding the save must use.
    EXPECT_FALSE(written.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(written.startsWith("<?xml"));
    // The letters must stand in the file as plain UTF-8 bytes and not as numeric character
    // references.
    EXPECT_TRUE(written.contains(QStringLiteral("Café £ Zürich").toUtf8()));
    auto opened = OpenPostingConfiguration(Path(QStringLiteral("accents.pc")));
    auto* reopened = dynamic_cast<TTemplatePostingConfiguration*>(opened.get());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetExportDirectory(), path);
    EXPECT_EQ(reopened->GetFTPSettings()->GetFTPPort(), 21);
    EXPECT_TRUE(reopened->GetFTPSettings()->GetFTPEnabled());
}

TEST_F(PostingConfigurationTest, PasswordsAreStoredEncipheredAndReadBackInClear)
{
    const QString sagePassword = QStringLiteral("s3cret Sage pw");
    // Holds a letter outside ASCII, so the password has to pass through a byte encoding and back
    // without loss.
    const QString ftpPassword = QStringLiteral("ftp-pässword");
    auto sage = NewSagePostingConfiguration();
    sage->SetSageVersion(24);
    sage->SetSagePassword(sagePassword);
    // Only the import-only flag is set. The other is filled in from it when the file is opened
    // again below.
    sage->SetImportOnlyBalanceAndCreditLimit(false);
    sage->SaveToFile(Path(QStringLiteral("sage.pc")));
    auto templ = NewTemplatePostingConfiguration();
    FillTemplate(*templ, true);
    templ->GetFTPSettings()->SetFTPPassword(ftpPassword);
    templ->SaveToFile(Path(QStringLiteral("template.pc")));

    const QByteArray sageText = ReadAll(Path(QStringLiteral("sage.pc")));
    const QByteArray templateText = ReadAll(Path(QStringLiteral("template.pc")));
    EXPECT_FALSE(sageText.contains(sagePassword.toUtf8()));
    EXPECT_FALSE(templateText.contains(ftpPassword.toUtf8()));
    EXPECT_TRUE(sageText.contains("<sagepassword protected=\"true\">"));
    EXPECT_TRUE(templateText.contains("<ftppassword protected=\"true\">"));
    // The stored text is plain Base64.
    const int start = sageText.indexOf("protected=\"true\">") + 17;
    // The marker text protected="true"> is 17 characters long, so start is the first character of
    // the stored password, which runs up to the closing tag. Decoding is told to stop at any
    // foreign character; by default such characters are skipped and any text would pass.
    const QByteArray stored = sageText.mid(start, sageText.indexOf("</sagepassword>") - start);
    EXPECT_TRUE(QByteArray::fromBase64Encoding(stored, QByteArray::AbortOnBase64DecodingErrors));

    auto opened = OpenPostingConfiguration(Path(QStringLiteral("sage.pc")));
    // Casting to a reference throws if the file was opened as another target, so no separate check
    // for null is needed.
    EXPECT_EQ(dynamic_cast<TSagePostingConfiguration&>(*opened).GetSagePassword(), sagePassword);
    auto openedTemplate = OpenPostingConfiguration(Path(QStringLiteral("template.pc")));
    EXPECT_EQ(dynamic_cast<TTemplatePostingConfiguration&>(*openedTemplate).GetFTPSettings()->GetFTPPassword(),
              ftpPassword);
    // The description shown before a run names no password.
    QStringList lines;
    // Both headers are collected in one list, and each password is then looked for in the joined
    // text.
    opened->WriteLogHeader(lines);
    openedTemplate->WriteLogHeader(lines);
    EXPECT_FALSE(lines.join(u'\n').contains(sagePassword));
    EXPECT_FALSE(lines.join(u'\n').contains(ftpPassword));
    // An empty password is an empty element without the marker.
    auto cleared = dynamic_cast<TSagePostingConfiguration*>(opened.get());
    // The configuration was opened from a file in which the password carried the marker, so
    // clearing it has to remove the attribute as well as the text.
    cleared->SetSagePassword(QString());
    cleared->SaveToFile(Path(QStringLiteral("cleared.pc")));
    EXPECT_TRUE(ReadAll(Path(QStringLiteral("cleared.pc"))).contains("<sagepassword/>"));
}

TEST_F(PostingConfigurationTest, APlainLegacyPasswordIsReadAndEncipheredAtTheNextSave)
{
    const QString file = WriteRoot(
        "<importonlybalanceandcreditlimit>false</importonlybalanceandcreditlimit><sagepostingconfiguration>"
        "<sageversion>20</sageversion><sagepassword>old plain</sagepassword></sagepostingconfiguration>");
    // The element has no protected attribute, and that alone tells the reader to take its text as
    // it stands.
    auto opened = OpenPostingConfiguration(file);
    auto& sage = dynamic_cast<TSagePostingConfiguration&>(*opened);
    EXPECT_EQ(sage.GetSagePassword(), QStringLiteral("old plain"));
    // The value is read and set again before the save, the way a form passes it from its box. The
    // save goes over the original file, so the plain text must be gone from it afterwards.
    sage.SetSagePassword(sage.GetSagePassword());
    sage.SaveToFile(file);
    EXPECT_FALSE(ReadAll(file).contains("old plain"));
    // The temporary configuration lives until the end of the whole expression, so the reference is
    // still valid while the password is read.
    EXPECT_EQ(dynamic_cast<TSagePostingConfiguration&>(*OpenPostingConfiguration(file)).GetSagePassword(),
              QStringLiteral("old plain"));
}

TEST_F(PostingConfigurationTest, APasswordOfAnotherInstallationIsRefusedNamingItsElement)
{
    auto templ = NewTemplatePostingConfiguration();
    FillTemplate(*templ, true);
    templ->GetFTPSettings()->SetFTPPassword(QStringLiteral("pw"));
    templ->SaveToFile(Path(QStringLiteral("template.pc")));
    // The file was saved with the old key. From here on the source hands out a new one, as if the
    // file had been copied to another installation.
    m_key = TMWKey::Generate();
    // Opening succeeds in spite of the wrong key, because the password is deciphered only by its
    // getter. The other values of such a file stay readable.
    auto opened = OpenPostingConfiguration(Path(QStringLiteral("template.pc")));
    try {
        dynamic_cast<TTemplatePostingConfiguration&>(*opened).GetFTPSettings()->GetFTPPassword();
        // Reached only when no exception came. FAIL records the failure and returns without
        // throwing, so the handler below cannot swallow it.
        FAIL() << "read with another key";
    } catch (const EPostingConfigurationException& e) {
        // The message names the XML element, which tells the user which of the passwords has to be
        // entered again.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("The password of \"ftppassword\" cannot be read with this installation's key"));
    }
    // Damaged text and a missing key are refused alike.
    TPostingConfiguration::SetInstallationKeySource([]() -> TMWKey { throw Exception(QStringLiteral("no key file")); });
    // The source throws the general Exception, and the caller must still receive the configuration
    // exception. Code that reads a password thus has one type to handle, whether the key is wrong
    // or cannot be had at all.
    EXPECT_THROW(dynamic_cast<TTemplatePostingConfiguration&>(*opened).GetFTPSettings()->GetFTPPassword(),
                 EPostingConfigurationException);
}

TEST_F(PostingConfigurationTest, ASaveThatFailsSaysWhy)
{
    auto mnq = NewMNQPostingConfiguration();
    mnq->SetExportDirectory(QStringLiteral("x"));
    try {
        // The temporary folder exists but this subfolder does not. Saving must not create it: it
        // has to fail with an exception, so that the caller cannot take the configuration for
        // saved.
        mnq->SaveToFile(Path(QStringLiteral("no such folder/mnq.pc")));
        FAIL() << "saved into a missing folder";
    } catch (const EPostingConfigurationException& e) {
        // The reason after the prefix can depend on the system, so only the beginning is compared
        // and the full message is printed on a mismatch.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Unable to save posting configuration: ")))
            << e.Message().toStdString();
    }
}

} // namespace
