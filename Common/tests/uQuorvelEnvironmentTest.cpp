/*
 * Checks how name:value arguments are read, how the hosted flag and the company data folder follow
 * from them, how the application object is made from a registered class, and where ini settings
 * come from. The arguments, the registered class, the application object and the version are
 * process-wide, so the two fixtures put them back after each test. A class has to be registered
 * before the application object is asked for, and the object lasts until it is freed. The ini
 * tests use temporary folders and need no fixture.
 */
#include "Common/qmUtils.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelEnvironment.h"
#include "Common/uQuorvelIniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The tests replace the arguments for the whole process, so TearDown resets them; otherwise a site
// or hosted flag would carry over into the next test.
class CommandLineTest : public ::testing::Test
{
protected:
    void TearDown() override { TCommandLine::Reset(); }
    static void Use(const QStringList& args)
    {
        // The first entry stands for the program and is not parsed, so a placeholder goes in front
        // and the whole of args counts.
        TCommandLine::SetArguments(QStringList{QStringLiteral("quorvel")} + args);
    }
};

TEST_F(CommandLineTest, NameValuePairs)
{
    // The order matters for the repeated names: site:South must follow Site:North, and the empty
    // gone: must follow gone:1. An entry without a colon yields no value, while one that starts
    // with a colon is stored under the empty name.
    Use({QStringLiteral("Site:North"), QStringLiteral("site:South"), QStringLiteral("noColon"),
         QStringLiteral("url:http://host:80/x"), QStringLiteral("a b:c"), QStringLiteral("gone:1"),
         QStringLiteral("gone:"), QStringLiteral(":nameless")});
    struct Case
    {
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"site", "South"},           // a later value replaces an earlier one
        {"SITE", "South"},           // names are looked up lower-cased
        {"url", "http://host:80/x"}, // split at the first colon
        {"a b", "c"},
        {"gone", ""}, // an empty value removes the name
        {"noColon", ""},
        {"", "nameless"},
    };
    // Qt compares a null and an empty string as equal, so the rows expecting "" do not tell a
    // missing name from an empty value.
    for (const Case& c : cases)
        EXPECT_EQ(TCommandLine::GetValue(QString::fromLatin1(c.name)), QString::fromLatin1(c.value)) << c.name;
}

TEST_F(CommandLineTest, TheProgramIsNotAnArgumentAndValuesAreCut)
{
    // Here x:y sits in the program's place and must be ignored. The second value has 1200
    // characters, of which the first 1000 stay.
    TCommandLine::SetArguments({QStringLiteral("x:y"), QStringLiteral("long:") + QString(1200, u'v')});
    EXPECT_EQ(TCommandLine::GetValue(QStringLiteral("x")), QString());
    EXPECT_EQ(TCommandLine::GetValue(QStringLiteral("long")).length(), 1000);
}

TEST_F(CommandLineTest, HostedModeAndCompanyDataDirectory)
{
    struct Case
    {
        QStringList args;
        bool hosted;
        QString folder;
    };
    const QString exe = GetApplicationPath();
    // The hosted flag is on for the value 1 and off for 0 and for yes. When it is off, a given
    // company folder is ignored in favour of the program's folder, and the same fallback applies
    // when it is on without a folder. A missing final slash is added, and one already there is not
    // doubled.
    const Case cases[] = {
        {{QStringLiteral("ishosted:1"), QStringLiteral("CompanyDataDirectory:/data/Site A")},
         true,
         QStringLiteral("/data/Site A/")},
        {{QStringLiteral("ISHOSTED:1"), QStringLiteral("companydatadirectory:/data/b/")},
         true,
         QStringLiteral("/data/b/")},
        {{QStringLiteral("ishosted:0"), QStringLiteral("CompanyDataDirectory:/data/Site A")}, false, exe},
        {{QStringLiteral("ishosted:yes"), QStringLiteral("CompanyDataDirectory:/data/c")}, false, exe},
        {{QStringLiteral("ishosted:1")}, true, exe},
    };
    for (const Case& c : cases) {
        Use(c.args);
        EXPECT_EQ(TQuorvelEnvironment::IsHosted(), c.hosted) << c.args.join(u' ').toStdString();
        EXPECT_EQ(TQuorvelEnvironment::GetCompanyDataDirectory(), c.folder) << c.args.join(u' ').toStdString();
    }
    // The last case left hosted mode on, and the program's folder does not change with it.
    EXPECT_EQ(TQuorvelEnvironment::GetExeDirectory(), exe);
}

TEST_F(CommandLineTest, ResetReadsTheProcessArgumentsAgain)
{
    Use({QStringLiteral("site:North")});
    EXPECT_EQ(TCommandLine::GetValue(QStringLiteral("site")), QStringLiteral("North"));
    // Drops the arguments set above and reads the real ones. The check below holds as long as the
    // test program itself is not started with a site: argument.
    RegisterCommandLineUnit();
    EXPECT_EQ(TCommandLine::GetValue(QStringLiteral("site")), QString());
}

// Its title shows which registered class was used. It does not derive from the client application
// class, which the cast test needs. The constructor is invokable because Qt can create an object
// from a meta object only through such a constructor.
class TOtherApplication : public TQuorvelApplication
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TOtherApplication(TComponent* AOwner = nullptr) : TQuorvelApplication(AOwner) {}
    QString GetTitle() const override { return QStringLiteral("Other"); }
};

class ApplicationTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The object goes first, then its registration, then the version, so the next test begins
        // with none of the three.
        FreeQuorvelApplication();
        RegisterQuorvelApplicationClass(nullptr);
        QCoreApplication::setApplicationVersion(QString());
    }
};

TEST_F(ApplicationTest, NoRegisteredClass)
{
    // Null clears the registration. Asking for the application then throws instead of returning
    // null.
    RegisterQuorvelApplicationClass(nullptr);
    try {
        QuorvelApplication();
        FAIL();
    } catch (const EQuorvelApplication& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No QuorvelApplicationClass registered for Application."));
    }
}

TEST_F(ApplicationTest, MadeOnceFromTheRegisteredClass)
{
    RegisterQuorvelApplicationClass(&TQuorvelClientApplication::staticMetaObject);
    RegisterQuorvelApplicationClass(&TOtherApplication::staticMetaObject); // replaces
    TQuorvelApplication* application = QuorvelApplication();
    EXPECT_EQ(application->GetTitle(), QStringLiteral("Other"));
    EXPECT_EQ(QuorvelApplication(), application);
    const QString id = application->InstanceID();
    // 36 characters is a GUID with its four hyphens and no braces.
    EXPECT_EQ(id.length(), 36);
    EXPECT_EQ(id, id.toLower());
    EXPECT_THROW(QuorvelClientApplication(), EInvalidCast);

    try {
        // Constructing one directly while the shared object exists has to throw, and the failed
        // attempt must leave the shared object in place, as the pointer check below shows.
        TQuorvelApplication second;
        FAIL();
    } catch (const EQuorvelApplication& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TQuorvelApplication"));
    }
    EXPECT_EQ(QuorvelApplication(), application);

    FreeQuorvelApplication();
    // The registration outlives the object, so a new one is made from the same class. The
    // comparison uses the copied id, since the old object is gone.
    TQuorvelApplication* fresh = QuorvelApplication();
    EXPECT_NE(fresh->InstanceID(), id);
}

TEST_F(ApplicationTest, VersionCheckComparesTheNumbers)
{
    struct Case
    {
        const char* version;
        const char* text;
        bool passes;
    };
    const Case cases[] = {
        {"", "0.0.0.0", false},
        {"4.12.0.109", "4.12.0.109", true},
        {"4.12.0.1", "4.12.0.1", false}, // its text occurs within 4.12.0.109, its number does not
        {"4.12.0.10", "4.12.0.10", false},
        {"4.12.00.109", "4.12.0.109", true},
        {"4.12.0.110", "4.12.0.110", false},
        {"4.12", "0.0.0.0", false},
        {"4.12.0.70000", "0.0.0.0", false},
    };
    for (const Case& c : cases) {
        QCoreApplication::setApplicationVersion(QString::fromLatin1(c.version));
        EXPECT_EQ(TQuorvelApplication::GetVersion(), QString::fromLatin1(c.text)) << c.version;
        if (c.passes) {
            EXPECT_NO_THROW(TQuorvelApplication::CheckVersion()) << c.version;
        } else {
            try {
                TQuorvelApplication::CheckVersion();
                ADD_FAILURE() << c.version;
            } catch (const EAssertionFailed& e) {
                EXPECT_EQ(e.Message(),
                          QStringLiteral("Please ensure that your Project Options Version number is 4.12.0.109"));
            }
        }
    }
}

TEST(QuorvelIniFileTest, UserIniFollowsTheOverrideFolder)
{
    QTemporaryDir dir;
    const QString programIni = dir.filePath(QStringLiteral("QuorvelClient.ini"));
    QFile file(programIni);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "[general]\noverrideuserinifilepath=/srv/users/a\n[OVERRIDE]\nOVERRIDE_SERVER_PORT=3999\nOVERRIDE_FARM=1\n");
    // Closing flushes the text, so the lookups below see the whole file.
    file.close();
    EXPECT_EQ(TQuorvelIniFile::GetUserIniFileName(programIni), QStringLiteral("/srv/users/a/quorvel.ini"));
    // Without a program ini there is no override folder, and the name falls back to the personal
    // folder.
    EXPECT_EQ(TQuorvelIniFile::GetUserIniFileName(dir.filePath(QStringLiteral("absent.ini"))),
              GetPersonalFolder() + QStringLiteral("/quorvel.ini"));

    const TQuorvelIniFile ini(programIni);
    // A stored value wins over the default: 3999, not 3010. OVERRIDE_SERVER_IP is not in the file,
    // so its default comes back.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("OVERRIDE"), QStringLiteral("OVERRIDE_SERVER_PORT"), 3010), 3999);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("OVERRIDE"), QStringLiteral("OVERRIDE_FARM"), false));
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("OVERRIDE"), QStringLiteral("OVERRIDE_SERVER_IP"), QStringLiteral("localhost")),
        QStringLiteral("localhost"));
}

TEST(QuorvelIniFileTest, ThePersonalFolderIsMadeForANewAccount)
{
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    // qgetenv gives a null array for an unset variable, which lets the restore below tell unset
    // from empty.
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    // On Unix, Qt takes its config location from XDG_CONFIG_HOME if that is set and otherwise from
    // HOME, so both point into the temporary folder.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    const QString folder = GetPersonalFolder();
    // Put back before the checks, so later tests see the real home whatever the outcome.
    qputenv("HOME", savedHome);
    if (savedXdg.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedXdg);
    EXPECT_TRUE(folder.startsWith(home.path())) << folder.toStdString();
    // The temporary home started out empty, so the folder can exist only because the call made it.
    EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
}

#include "uQuorvelEnvironmentTest.moc"
