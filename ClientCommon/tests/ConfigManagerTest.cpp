/*
 * Checks how configuration groups, repositories and the manager work together against real stores:
 * two ini files in a temporary folder and an in-process server on a SQLite file. A group names a
 * section and binds each key to a repository; a read or write on the group goes through that
 * binding to the machine ini, the user ini or a server row. The fixture prepares the ini, the
 * command line and the server before a test's first Manager() call, because the manager is built
 * on that call and takes its paths from them. Tests write through one route and check through
 * another, such as a separate TIniFile or the service helper.
 */
#include "ClientLogCapture.h"

#include "AppServer/AppServer.h"
#include "InProcessAppClient.h"
#include "TestDatabases.h"
#include "TestSqliteFile.h"
#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uPostingConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "ClientCommon/uQuorvelHelpConfigGroup.h"
#include "ClientCommon/uVehicleAllocationChartConfigGroup.h"
#include "Common/qmClasses.h"
#include "Common/qmIniFileConfigRepository.h"
#include "Common/qmDBConfigRepository.h"
#include "Common/uQuorvelDataProvider.h"
#include "Common/uConfigCache.h"
#include "Common/uFleetOnDemandEDIConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uGeneralCommonClientConfigGroup.h"
#include "Common/uOpenQueriesServiceHelper.h"
#include "Common/uQuorvelAppClientDataLayer.h"
#include "Common/uQuorvelAppClientServiceHelperProxy.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelEnvironment.h"
#include "Common/uReportConfigGroup.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwClientTransport.h"
#include "middleware/mwConnectionPool.h"
#include "middleware/mwPooledSimpleClient.h"
#include "vcl/FormatSettings.h"
#include "vcl/IniFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Keys for the routing cases: one per repository and type, and two groups sharing a key.
class TIniTestGroup : public TConfigGroup
{
public:
    using TConfigGroup::TConfigGroup;
    // The section keeps two groups apart in one ini file: both bind SHARED to the same repository,
    // and just this name decides whether the value lands under [Tests] or [Other].
    QString GetSectionName() override { return QStringLiteral("Tests"); }

protected:
    void RegisterSettings() override
    {
        // TOtherIniTestGroup inherits these registrations, so a key added here is bound in both
        // groups.
        RegisterSetting(QStringLiteral("SHARED"), QuorvelIniSettings());
        RegisterSetting(QStringLiteral("Ratio"), QuorvelIniSettings());
        // In the ini this key is stored under the part after the dot: a write to Dotted.Key shows
        // up as Key in the group's own section.
        RegisterSetting(QStringLiteral("Dotted.Key"), QuorvelIniSettings());
        // Server settings have no section. The row is named by the key alone, so both groups read
        // and write the same DB_SHARED row.
        RegisterSetting(QStringLiteral("DB_RATIO"), QuorvelDBSettings());
        RegisterSetting(QStringLiteral("DB_SHARED"), QuorvelDBSettings());
        RegisterSetting(QStringLiteral("Mine"), QuorvelUserIniSettings());
        // Bound to a repository name in the wrong case. Key lookup ignores case but repository
        // lookup does not, so this key is registered and yet leads to no repository.
        RegisterSetting(QStringLiteral("WrongCase"), QStringLiteral("quorvelinisettings"));
    }
};

class TOtherIniTestGroup : public TIniTestGroup
{
public:
    using TIniTestGroup::TIniTestGroup;
    QString GetSectionName() override { return QStringLiteral("Other"); }
};

// A group whose creation fails.
class TBrokenGroup : public TConfigGroup
{
public:
    using TConfigGroup::TConfigGroup;

protected:
    // Throwing during registration makes the creation of the group fail, which leaves the
    // manager's pointer for it null.
    void RegisterSettings() override { throw Exception(QStringLiteral("broken on purpose")); }
};

// The client manager with the test groups added, and one that cannot be made.
class TTestConfigManager : public TQuorvelAppClientConfigManager
{
public:
    // RequireGroup turns a null pointer into an EQuorvelConfigManagerException, so a caller gets a
    // named error instead of a crash when the group could not be made.
    TIniTestGroup* Tests() const { return RequireGroup(m_tests); }
    TOtherIniTestGroup* Other() const { return RequireGroup(m_other); }
    TBrokenGroup* Broken() const { return RequireGroup(m_broken); }

protected:
    void InitializeConfigGroups() override
    {
        // The failing group goes first on purpose: if its exception got out of TryAddGroup,
        // neither the standard groups nor the two test groups below would be created, and the
        // tests that use them would notice.
        TryAddGroup(m_broken);
        TQuorvelAppClientConfigManager::InitializeConfigGroups();
        TryAddGroup(m_tests);
        TryAddGroup(m_other);
    }

private:
    // A QPointer becomes null by itself when its object is destroyed, so these never dangle if a
    // group is deleted elsewhere.
    QPointer<TIniTestGroup> m_tests;
    QPointer<TOtherIniTestGroup> m_other;
    QPointer<TBrokenGroup> m_broken;
};

// An in-process server on a fresh SQLite file; the program's ini in a company folder of
// its own (hosted), pointing the user's ini at a second folder.
class ConfigManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Singletons outlive a single test, so anything an earlier one left behind is dropped
        // before this test builds its own.
        FreeSingletonManager();
        RegisterQuorvelClientErrorControllerUnit();
        QDir(m_dir.path()).mkdir(QStringLiteral("company"));
        QDir(m_dir.path()).mkdir(QStringLiteral("user"));
        // Written before any manager exists, because the override is taken up when the manager
        // sets up its repositories. A change made later counts for the next manager, as
        // SingletonRules shows.
        TIniFile(MachineIni())
            .WriteString(QStringLiteral("General"), QStringLiteral("OverrideUserIniFilePath"),
                         m_dir.filePath(QStringLiteral("user")));
        // The hosted switch together with the company folder puts the machine's quorvel.ini inside
        // the temporary folder, keeping the tests away from the real settings of the machine they
        // run on.
        TCommandLine::SetArguments(
            {QStringLiteral("quorvel"), QStringLiteral("ishosted:1"),
             QStringLiteral("CompanyDataDirectory:") + m_dir.filePath(QStringLiteral("company"))});
        m_app = std::make_unique<TInProcessAppClient>(TestSqliteUrl(m_dir.filePath(QStringLiteral("server.db"))));
        // This registers the class and builds nothing yet. The instance appears at the first
        // accessor call, so a test can still change the ini or start a log capture beforehand.
        TQuorvelConfigManager::RegisterConfigManagerClass(TQuorvelConfigManager::ClassOf<TTestConfigManager>());
    }

    void TearDown() override
    {
        // Torn down from the top: the manager goes before its class is unregistered, and the
        // service helper is released while the server it talks to still exists. A class left
        // registered would make the next SetUp throw, since a second registration is refused.
        FreeQuorvelConfigManager();
        TQuorvelConfigManager::UnregisterConfigManagerClass();
        TQuorvelDBConfigRepositoryServiceHelper::ReleaseInstance();
        TCommandLine::Reset();
        m_app.reset();
        FreeSingletonManager();
    }

    QString MachineIni() const { return m_dir.filePath(QStringLiteral("company/quorvel.ini")); }
    QString UserIni() const { return m_dir.filePath(QStringLiteral("user/quorvel.ini")); }
    // The cast relies on SetUp having registered TTestConfigManager; with another class registered
    // it would be undefined behaviour. The first call also creates the manager.
    static TTestConfigManager* Manager() { return static_cast<TTestConfigManager*>(QuorvelAppClientConfigManager()); }

    // The stored row of a key in the server's table; "<none>" without one.
    QString ServerRow(const QString& key)
    {
        QVariant v = TQuorvelDBConfigRepositoryServiceHelper::GetInstance()->ReadSetting(key, QStringLiteral("<none>"));
        return v.toString();
    }

    // Declared before the server so that it is destroyed after it: the folder with the database
    // file is removed once nothing has the file open through m_app.
    QTemporaryDir m_dir;
    std::unique_ptr<TInProcessAppClient> m_app;
};

TEST_F(ConfigManagerTest, EachSettingLandsInTheStoreItsGroupBindsItTo)
{
    TTestConfigManager* m = Manager();
    EXPECT_EQ(m->FindRepository(QuorvelIniSettings())->Location(), MachineIni());
    EXPECT_EQ(m->FindRepository(QuorvelUserIniSettings())->Location(), UserIni());

    TIniTestGroup* tests = m->Tests();
    TOtherIniTestGroup* other = m->Other();
    // The same key goes in through two groups with two values; if the section were ignored, the
    // second write would replace the first.
    tests->WriteString(QStringLiteral("shared"), QStringLiteral("tests value")); // the binding ignores case
    other->WriteString(QStringLiteral("SHARED"), QStringLiteral("other value"));
    tests->WriteString(QStringLiteral("Dotted.Key"), QStringLiteral("dotted"));
    tests->WriteInteger(QStringLiteral("Mine"), 42);
    tests->WriteString(QStringLiteral("DB_SHARED"), QStringLiteral("one row"));

    // A separate TIniFile looks at the file itself, so these checks do not depend on anything the
    // manager may hold in memory.
    TIniFile machine(MachineIni());
    EXPECT_EQ(machine.ReadString(QStringLiteral("Tests"), QStringLiteral("shared"), QString()),
              QStringLiteral("tests value"));
    EXPECT_EQ(machine.ReadString(QStringLiteral("Other"), QStringLiteral("SHARED"), QString()),
              QStringLiteral("other value"));
    EXPECT_EQ(machine.ReadString(QStringLiteral("Tests"), QStringLiteral("Key"), QString()), QStringLiteral("dotted"));
    EXPECT_EQ(TIniFile(UserIni()).ReadInteger(QStringLiteral("Tests"), QStringLiteral("Mine"), 0), 42);
    // The user's value must be in the user ini and nowhere else: a copy in the machine ini would
    // be shared by all users of the machine.
    EXPECT_FALSE(machine.ValueExists(QStringLiteral("Tests"), QStringLiteral("Mine")));
    EXPECT_EQ(ServerRow(QStringLiteral("DB_SHARED")), QStringLiteral("one row"));

    EXPECT_EQ(tests->ReadString(QStringLiteral("SHARED"), QString()), QStringLiteral("tests value"));
    EXPECT_EQ(other->ReadString(QStringLiteral("SHARED"), QString()), QStringLiteral("other value"));
    EXPECT_EQ(tests->ReadInteger(QStringLiteral("Mine"), 0), 42);
    EXPECT_EQ(other->ReadString(QStringLiteral("DB_SHARED"), QString()),
              QStringLiteral("one row")); // the key alone names the row

    // Typed round trips through the server; an absent row gives the default sent.
    struct
    {
        const char* key;
        QVariant value;
    } values[] = {
        {"DB_INT", 12},
        {"DB_BOOL_FALSE", false},
        {"DB_BOOL_TRUE", true},
        {"DB_TEXT", QStringLiteral("a 'quoted' text")},
    };
    // From here the repository is called directly, with the group passed along as an argument, so
    // that each typed method is tested without the group's own routing in front of it.
    auto* db = m->FindRepository(QuorvelDBSettings());
    for (const auto& v : values) {
        const QString key = QString::fromLatin1(v.key);
        tests->RegisterSetting(key, QuorvelDBSettings());
        if (v.value.metaType().id() == QMetaType::Int) {
            // The fresh database has no such row, so the default -1 must come back. After 12 is
            // written the same call with the same default must give 12.
            EXPECT_EQ(db->ReadInteger(key, tests, -1), -1) << v.key;
            db->WriteInteger(key, tests, v.value.toInt());
            EXPECT_EQ(db->ReadInteger(key, tests, -1), v.value.toInt()) << v.key;
        } else if (v.value.metaType().id() == QMetaType::Bool) {
            // The default sent is the opposite of the value to store, so a lost write cannot pass
            // unnoticed. For DB_BOOL_FALSE the first read gives true, false is written, and the
            // second read must give false although true was offered again.
            EXPECT_EQ(db->ReadBool(key, tests, !v.value.toBool()), !v.value.toBool()) << v.key;
            db->WriteBool(key, tests, v.value.toBool());
            EXPECT_EQ(db->ReadBool(key, tests, !v.value.toBool()), v.value.toBool()) << v.key;
        } else {
            // The quotes inside the text must arrive unchanged, which would fail if the value were
            // pasted into an SQL statement.
            db->WriteString(key, tests, v.value.toString());
            EXPECT_EQ(db->ReadString(key, tests, QString()), v.value.toString()) << v.key;
        }
    }
}

TEST_F(ConfigManagerTest, AKeyBoundNowhereOrToAMissingRepositoryIsAConfigurationError)
{
    TTestConfigManager* m = Manager();
    TIniTestGroup* tests = m->Tests();
    // A value in the store does not make a key the group never registered readable.
    TIniFile(MachineIni()).WriteString(QStringLiteral("Tests"), QStringLiteral("Unknown"), QStringLiteral("there"));
    TClientLogCapture log(false);
    // The error text ends with the number of keys the group has registered. Taking it from the
    // group keeps the test valid when RegisterSettings gains a key.
    const int count = tests->RegisteredSettingCount();
    try {
        tests->ReadString(QStringLiteral("Unknown"), QString());
        FAIL() << "an unregistered key was read";
    } catch (const EqmConfigManagerException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to retrieve the following setting: Unknown : %1").arg(count));
    }
    // Writing is refused like reading, and the check below makes sure the refusal came before the
    // store was touched: the value is still "there".
    EXPECT_THROW(tests->WriteString(QStringLiteral("Unknown"), QStringLiteral("x")), EqmConfigManagerException);
    EXPECT_EQ(TIniFile(MachineIni()).ReadString(QStringLiteral("Tests"), QStringLiteral("Unknown"), QString()),
              QStringLiteral("there"));
    try {
        // A different failure from the one above: the key is registered, but its repository is not
        // found. The count of 3 in the message stands for the machine ini, the user ini and the
        // server repository.
        tests->ReadString(QStringLiteral("WrongCase"), QString());
        FAIL();
    } catch (const EqmConfigManagerException& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Unable to retrieve the following repository: quorvelinisettings. Repo count :3"));
    }
    // The exception is also logged with its class name, so the error can be found even if a caller
    // swallows it.
    EXPECT_TRUE(log.Messages(QStringLiteral("ERROR"))
                    .contains(QStringLiteral(
                                  "EqmConfigManagerException : Unable to retrieve the following setting: Unknown : %1")
                                  .arg(count)));
}

TEST_F(ConfigManagerTest, FloatsAreStoredWithAPointWhateverTheDecimalSeparator)
{
    TIniTestGroup* tests = Manager()->Tests();
    // The separator is global to the process. The guard puts it back on any way out of the test,
    // so a failure here cannot change how later tests format numbers.
    const QChar separator = FormatSettings().DecimalSeparator;
    auto restore = qScopeGuard([separator] { FormatSettings().DecimalSeparator = separator; });
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    // Written while the separator is a comma: 1.25 must still be stored as "1.25" and not "1,25",
    // or a machine with another locale could not read it.
    tests->WriteFloat(QStringLiteral("Ratio"), 1.25);
    tests->WriteFloat(QStringLiteral("DB_RATIO"), 2.5);
    EXPECT_EQ(TIniFile(MachineIni()).ReadString(QStringLiteral("Tests"), QStringLiteral("Ratio"), QString()),
              QStringLiteral("1.25"));
    EXPECT_EQ(ServerRow(QStringLiteral("DB_RATIO")), QStringLiteral("2.5"));
    EXPECT_DOUBLE_EQ(tests->ReadFloat(QStringLiteral("Ratio"), 0), 1.25);
    EXPECT_DOUBLE_EQ(tests->ReadFloat(QStringLiteral("DB_RATIO"), 0), 2.5);
    // The stored text is now read under the other separator and must give the same numbers, since
    // one server row is shared by clients with different settings.
    FormatSettings().DecimalSeparator = QLatin1Char('.');
    EXPECT_DOUBLE_EQ(tests->ReadFloat(QStringLiteral("Ratio"), 0), 1.25);
    EXPECT_DOUBLE_EQ(tests->ReadFloat(QStringLiteral("DB_RATIO"), 0), 2.5);
    // A value an older client stored with its comma still reads on a comma machine.
    TIniFile(MachineIni()).WriteString(QStringLiteral("Tests"), QStringLiteral("Ratio"), QStringLiteral("3,5"));
    // With a point as separator "3,5" is not a number, so the default 9 is returned. With the
    // comma set again the same text reads as 3.5.
    EXPECT_DOUBLE_EQ(tests->ReadFloat(QStringLiteral("Ratio"), 9), 9);
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    EXPECT_DOUBLE_EQ(tests->ReadFloat(QStringLiteral("Ratio"), 9), 3.5);
}

TEST_F(ConfigManagerTest, TheDefaultSettingsPassStoresEachDefault)
{
    TTestConfigManager* m = Manager();
    // Seeds an ini value before the pass runs. The pass is expected to carry it over to the server
    // row ACCOUNTS_DEFAULT_POSTING_CONFIG_FILE_NAME, which is checked further down.
    TIniFile(MachineIni())
        .WriteString(QStringLiteral("Accounts"), QStringLiteral("DefaultPostingConfigurationFileName"),
                     QStringLiteral("posting.xml"));
    // Makes sure the row is absent beforehand; otherwise the check after the pass would prove
    // nothing about the pass.
    ASSERT_EQ(ServerRow(QStringLiteral("REPORT_INTERNAL_INVOICE_QUOTE")), QStringLiteral("<none>"));
    m->WriteDefaultSettings();
    TIniFile machine(MachineIni());
    // A true value is stored as "1" in the ini, while the server holds booleans as words, as
    // "False" shows below. Anything reading the stores directly has to know both forms.
    EXPECT_EQ(machine.ReadString(QStringLiteral("Accounts"), QStringLiteral("ReplaceInvoicePrefix"), QString()),
              QStringLiteral("1"));
    EXPECT_EQ(machine.ReadString(QStringLiteral("AllocChart"), QStringLiteral("AllocVehicleInterval"), QString()),
              QStringLiteral("15"));
    // A setting that already had a value keeps it: the override from SetUp is not replaced by a
    // default.
    EXPECT_EQ(machine.ReadString(QStringLiteral("General"), QStringLiteral("OverrideUserIniFilePath"), QString()),
              m_dir.filePath(QStringLiteral("user")));
    EXPECT_EQ(ServerRow(QStringLiteral("ACCOUNTS_DEFAULT_POSTING_CONFIG_FILE_NAME")), QStringLiteral("posting.xml"));
    EXPECT_EQ(ServerRow(QStringLiteral("REPORT_INTERNAL_INVOICE_QUOTE")), QStringLiteral("invoice\\proforma.fr3"));
    EXPECT_EQ(ServerRow(QStringLiteral("REMOTE_SUPPORT_APPLICATION_FILENAME")), QStringLiteral("QuorvelQS.exe"));
    EXPECT_EQ(ServerRow(QStringLiteral("DISPLAY_QUICK_START_ON_STARTUP")), QStringLiteral("False"));

    // Stored values stay what they are on a second pass.
    m->PostingConfigGroup()->SetReplaceInvoicePrefix(false);
    m->QuorvelHelpConfigGroup()->SetRemoteSupportApplicationFilename(QStringLiteral("help.sh"));
    m->WriteDefaultSettings();
    EXPECT_FALSE(m->PostingConfigGroup()->GetReplaceInvoicePrefix());
    EXPECT_EQ(ServerRow(QStringLiteral("REMOTE_SUPPORT_APPLICATION_FILENAME")), QStringLiteral("help.sh"));
    EXPECT_EQ(m->VehicleAllocationChartConfigGroup()->GetAllocVehicleInterval(), 15);
}

TEST_F(ConfigManagerTest, AGroupThatFailsLeavesAClearErrorAndTheOthersWork)
{
    // The capture has to exist before Manager() is called, because the group's failure is logged
    // while the manager is being built.
    TClientLogCapture log(false);
    TTestConfigManager* m = Manager();
    try {
        m->Broken();
        FAIL() << "a missing group was handed out";
    } catch (const EQuorvelConfigManagerException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("TBrokenGroup"))
                    || e.Message().contains(QStringLiteral("could not be created")))
            << e.Message().toStdString();
    }
    // This test has stored nothing so far, so the getters must give their built-in defaults. That
    // also proves the groups made after the broken one exist and reach their stores.
    EXPECT_EQ(m->ReportConfigGroup()->GetReportInternalInvoiceQuote(), QStringLiteral("invoice\\proforma.fr3"));
    EXPECT_EQ(m->VehicleAllocationChartConfigGroup()->GetAllocationChartDaysDisplayed(), 28);
    // A chart needs at least one day, so -5 comes back as 1 instead of being handed out or
    // replaced by the default 28.
    m->VehicleAllocationChartConfigGroup()->SetAllocationChartDaysDisplayed(-5);
    EXPECT_EQ(m->VehicleAllocationChartConfigGroup()->GetAllocationChartDaysDisplayed(), 1);
    EXPECT_FALSE(m->FleetOnDemandEDIConfigGroup()->GetFODEDIEnabled());
    bool logged = false;
    // A single line must carry both the method's prefix and the original exception text; two
    // separate lines with one half each would not count.
    for (const QString& line : log.Messages(QStringLiteral("ERROR")))
        logged = logged
                 || (line.startsWith(QStringLiteral("TQuorvelConfigManager.InitializeConfigGroups : "))
                     && line.contains(QStringLiteral("broken on purpose")));
    EXPECT_TRUE(logged);
}

TEST_F(ConfigManagerTest, SingletonRules)
{
    TTestConfigManager* m = Manager();
    EXPECT_EQ(QuorvelConfigManager(), m);
    try {
        // The constructor itself refuses a second instance. The check after the block shows that
        // the failed attempt left the first one in place.
        TTestConfigManager second;
        FAIL();
    } catch (const EQuorvelConfigManagerException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TQuorvelConfigManager"));
    }
    EXPECT_EQ(QuorvelConfigManager(), m);
    try {
        // Registering is refused even for the same class, so a class must be unregistered before
        // another registration.
        TQuorvelConfigManager::RegisterConfigManagerClass(TQuorvelConfigManager::ClassOf<TTestConfigManager>());
        FAIL();
    } catch (const EQuorvelConfigManagerException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("A QuorvelConfigManagerClass has already been registered."));
    }
    // The instance is freed first and the class unregistered second. With both gone the accessor
    // has nothing to return and nothing to build from, so it throws instead of returning null.
    FreeQuorvelConfigManager();
    TQuorvelConfigManager::UnregisterConfigManagerClass();
    try {
        QuorvelConfigManager();
        FAIL();
    } catch (const EQuorvelConfigManagerException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No QuorvelConfigManagerClass registered for Application."));
    }

    // A user ini override naming no folder falls back to the documents folder.
    TIniFile(MachineIni())
        .WriteString(QStringLiteral("General"), QStringLiteral("OverrideUserIniFilePath"),
                     m_dir.filePath(QStringLiteral("missing")));
    TQuorvelConfigManager::RegisterConfigManagerClass(TQuorvelConfigManager::ClassOf<TTestConfigManager>());
    // This call builds a new manager, which reads the changed ini. The folder it names does not
    // exist and must not be created either, as the last check confirms.
    EXPECT_EQ(Manager()->FindRepository(QuorvelUserIniSettings())->Location(),
              QDir(GetPersonalFolder()).filePath(QStringLiteral("quorvel.ini")));
    EXPECT_FALSE(QDir(m_dir.filePath(QStringLiteral("missing"))).exists());
}

TEST(ConfigCacheTest, AFetchedValueIsKeptAndAFailedFetchKeepsNothing)
{
    // Starts without a cache whatever an earlier test left. Find then throws, which is different
    // from the plain false it returns for an unknown name in a registered cache.
    UnregisterConfigCacheUnit();
    QVariant v;
    EXPECT_THROW(TConfigCache::Find(QStringLiteral("x"), v), EqmConfigManagerException);
    RegisterConfigCacheUnit();
    auto done = qScopeGuard([] { UnregisterConfigCacheUnit(); });
    int fetches = 0;
    // The fetcher's exception reaches the caller and nothing is stored, so a later call asks again
    // instead of finding an empty value.
    EXPECT_THROW(TConfigCache::Fetch(QStringLiteral("PrintBatchSize"),
                                     [&]() -> QVariant {
                                         ++fetches;
                                         throw Exception(QStringLiteral("server gone"));
                                     }),
                 Exception);
    EXPECT_FALSE(TConfigCache::Find(QStringLiteral("PrintBatchSize"), v));
    // The first round runs the fetcher and keeps 50; the second must be answered from the cache.
    // With the failed fetch above that makes 1 + 1 + 0 = 2 calls.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(TConfigCache::Fetch(QStringLiteral("printbatchsize"),
                                      [&] {
                                          ++fetches;
                                          return QVariant(50);
                                      }),
                  QVariant(50));
    EXPECT_EQ(fetches, 2);
    TConfigCache::Clear();
    EXPECT_FALSE(TConfigCache::Find(QStringLiteral("PrintBatchSize"), v));
}

} // namespace

namespace {

// The name/value-table repository over the configuration query, as a subclass that keeps
// the table operations would use it.
class TTableConfigRepository : public TqmDBConfigRepository
{
public:
    using TqmDBConfigRepository::TqmDBConfigRepository;
    // The two field names tell the base class which column to search for a key and which one holds
    // its value.
    QString GetNameFieldName() override { return QStringLiteral("CONFIGURATION_NAME"); }
    QString GetValueFieldName() override { return QStringLiteral("CONFIGURATION_VALUE"); }

protected:
    TqmDataProvider* CreateDataProvider() override { return new TQuorvelDataProvider(); }
};

TEST_F(ConfigManagerTest, TheTableRepositoryFindsAndAppendsRows)
{
    TTestConfigManager* m = Manager();
    // The second argument names the query that supplies the table, and Setup runs before the first
    // read.
    TTableConfigRepository table(QStringLiteral("Table"), QStringLiteral("LoadConfiguration"));
    table.Setup();
    TIniTestGroup* tests = m->Tests();
    // The default passed is empty, so "QuorvelQS.exe" can come only from a row the query
    // delivered.
    EXPECT_EQ(table.ReadString(QStringLiteral("REMOTE_SUPPORT_APPLICATION_FILENAME"), tests, QString()),
              QStringLiteral("QuorvelQS.exe"));
    // NEW_ROW is not registered in the group, which does not matter here because the repository is
    // called directly. Without a row the default 5 is returned; the write then appends one holding
    // 6.
    EXPECT_EQ(table.ReadInteger(QStringLiteral("NEW_ROW"), tests, 5), 5);
    table.WriteInteger(QStringLiteral("NEW_ROW"), tests, 6);
    table.WriteFloat(QStringLiteral("NEW_FLOAT"), tests, 0.5);
    // This name already has a row, so its value is changed in place, the other half of what a
    // write has to handle.
    table.WriteString(QStringLiteral("REMOTE_SUPPORT_APPLICATION_FILENAME"), tests, QStringLiteral("other.exe"));
    EXPECT_EQ(table.ReadInteger(QStringLiteral("NEW_ROW"), tests, 5), 6);
    // Read back through the service helper, so the rows are known to have reached the server and
    // not just the repository's own dataset.
    EXPECT_EQ(ServerRow(QStringLiteral("NEW_ROW")), QStringLiteral("6"));
    EXPECT_EQ(ServerRow(QStringLiteral("NEW_FLOAT")), QStringLiteral("0.5"));
    EXPECT_EQ(ServerRow(QStringLiteral("REMOTE_SUPPORT_APPLICATION_FILENAME")), QStringLiteral("other.exe"));
}

} // namespace
