/*
 * Drives a real server object through client sessions and checks that secret settings stay on the
 * server: clients may ask for a password check or a cipher operation, but do not get the stored
 * value. The fixture logs on an admin and a branch user and keeps a third session without a user,
 * so a test can put the same request with different rights. Requests go through ask, which turns a
 * server exception into a text starting with "!", and refusal takes that text apart again. What
 * the server really holds is read and prepared by SQL straight on its database, past the rules
 * that bind clients. Two tests go on to replace the server or prepare its database again, to see
 * which keys are made, moved or kept.
 */
#include "ServerFixture.h"

#include "AppServer/FailureThrottle.h"
#include "AppServer/PortalUsers.h"

#include "middleware/mwClientQuery.h"
#include "vcl/Exceptions.h"

#include "vcl/IniFiles.h"
#include <QSet>
#include <QTemporaryDir>

namespace {

const QString Config = QStringLiteral("QuorvelDBConfigRepositoryService");
const QString Secrets = QStringLiteral("QuorvelSecretService");
// Compared exactly with what refusal returns. The password cases spell the same text out again,
// because their answers are plain C strings, so a change of wording has to be made in both places.
const QString Refused = QStringLiteral("You do not have permission!");

// Sets the password first and then logs on with that same text, so no test depends on a seeded
// password. The client is taken over and handed back, which lets a caller wrap NewClient in one
// expression. The log-on goes through the pool, while ask later uses Client of the same object and
// is served as this user.
std::unique_ptr<TTestClient> logOnAs(TAppServer& server, std::unique_ptr<TTestClient> c, const QString& user)
{
    const QString password = QStringLiteral("known password of ") + user;
    SetTestPassword(server, user, password);
    c->Pool.Call(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"), {user, password});
    return c;
}

// The reply, or the server's message prefixed with "!".
QVariant ask(TTestClient& c, const QString& AService, const QString& AFunction, const QVariantList& AArgs)
{
    // Turning the exception into a value lets a test compare refusals and replies alike, and a
    // loop goes on after a refused request.
    try {
        return c.Client.Request(AService, QString(), AFunction, AArgs);
    } catch (const Exception& e) {
        return QStringLiteral("!") + e.Message();
    }
}

// Gives the message without its "!", or an empty string when the request was answered. "!You do
// not have permission!" becomes "You do not have permission!", while a reply of true gives "". A
// reply that itself began with "!" would count as a refusal.
QString refusal(const QVariant& AReply)
{
    const QString text = AReply.toString();
    return text.startsWith(u'!') ? text.mid(1) : QString();
}

QString secretValue(TAppServer& server, const QString& AName)
{
    const TResultSet rs = RunOnServer(
        server, QStringLiteral("SELECT configuration_value FROM secret_setting WHERE configuration_name = ?"), {AName});
    return rs.Rows.isEmpty() ? QStringLiteral("<none>") : rs.Rows[0][0].toString();
}

// Inserts or overwrites, so a test need not know whether the row is there already. The conflict
// clause needs a unique configuration_name and is understood by both database backends.
void storeSecret(TAppServer& server, const QString& AName, const QString& AValue)
{
    RunOnServer(
        server,
        QStringLiteral(
            "INSERT INTO secret_setting (configuration_name, configuration_value) VALUES (?, ?) "
            "ON CONFLICT (configuration_name) DO UPDATE SET configuration_value = excluded.configuration_value"),
        {AName, AValue});
}

// These are the names that count as secret, kept apart from the values in secret_setting. A name
// can be listed here while no value is stored for it.
QStringList secretNames(TAppServer& server)
{
    QStringList names;
    for (const QVariantList& row :
         RunOnServer(server, QStringLiteral("SELECT configuration_name FROM configuration_secret")).Rows)
        names << row[0].toString();
    return names;
}

class SecretsTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip in the base SetUp only leaves that method, so without this check the lines below
        // would go on and use a server that may not have been set up.
        if (IsSkipped())
            return;
        m_server->SeedDemoUsers();
        admin = logOnAs(*m_server, NewClient(true, false), QStringLiteral("admin"));
        branch = logOnAs(*m_server, NewClient(true, false), QStringLiteral("branch"));
        // Made like the other two but never logged on: the server knows the connection, not a
        // user.
        keyOnly = NewClient(true, false);
        // Each attempt comes well after the last, so only the throttle's own test waits.
        m_server->LogOnThrottle().SetClock([this] { return m_clock += 10 * 60 * 1000; });
    }

    // A test that replaces the server releases these first and must log on again afterwards.
    std::unique_ptr<TTestClient> admin, branch, keyOnly;
    // Time in milliseconds as the throttle sees it. Each reading moves it on by 600000, ten
    // minutes, so the first reading gives 600000 and the second 1200000. The clock belongs to the
    // server made in SetUp; a server created later in a test does not have it.
    qint64 m_clock = 0;
};

// Whoever asks, before or after log-on, no secret comes back: not through the settings
// service, not through a client statement; and no client writes one.
TEST_P(SecretsTest, NoSecretReachesAClientSession)
{
    // The loop below runs over the server's own list, so a secret added there is tested without a
    // change here. The fixed names guard the other direction: a secret dropped from the list would
    // otherwise go untested unnoticed.
    const QStringList names = secretNames(*m_server);
    for (const char* expected :
         {"Password", "KTN_INVOICING_DBPASSWORD", "WEB_BOOKING_PAYMENT_GATEWAY_VIEW_PASSWORD", "POAK", "PMAK",
          "WEX_USER_API_KEY", "WEX_COMPANY_SECRET", "ACCOUNTS_UPDATE_PASSWORD", "RIVAL_SCORING_ACCESS_CODE",
          "BOOKING_ON_STOP_OVERRIDE_PASSWORD", "COMPANY_BANK_DETAILS_KEY", "RACKSPACE_API_PKEY", "GOOGLE_MAPS_KEY"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(expected))) << expected;
    // Every secret needs a value before the sessions ask for it. With nothing stored, a read would
    // return the default anyway and the check would prove nothing. PMAK without a row, for
    // example, gets "held-PMAK".
    for (const QString& name : names)
        if (secretValue(*m_server, name) == QLatin1String("<none>"))
            storeSecret(*m_server, name, QStringLiteral("held-") + name);

    // The clients are borrowed from the fixture. LoggedOn decides whether the statement checks
    // further down are run for the session.
    struct TSession
    {
        const char* Name;
        TTestClient* Client;
        bool LoggedOn;
    };
    const TSession sessions[] = {
        {"admin", admin.get(), true}, {"branch", branch.get(), true}, {"key, no user", keyOnly.get(), false}};
    // Collects the names a session sees when it opens the settings table with its own query, which
    // is a different way in from ReadSetting.
    auto namesInConfiguration = [](TTestClient& c) {
        TMWClientQuery q;
        q.SetClient(&c.Client);
        q.SetSQL(QStringLiteral("select * from configuration order by configuration_name"));
        q.Open();
        QSet<QString> found;
        for (q.First(); !q.Eof(); q.Next())
            found.insert(q.FieldByName(QStringLiteral("configuration_name"))->AsString());
        return found;
    };
    for (const TSession& s : sessions) {
        SCOPED_TRACE(s.Name);
        const QSet<QString> listed = namesInConfiguration(*s.Client);
        // An ordinary setting must be listed. Otherwise an empty result would satisfy the checks
        // that no secret is in it.
        EXPECT_TRUE(listed.contains(QStringLiteral("REMOTE_SUPPORT_APPLICATION_FILENAME")));
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            const QString before = secretValue(*m_server, name);
            // A secret is not refused on reading; the caller gets its own default back, just as
            // for a setting that does not exist.
            EXPECT_EQ(ask(*s.Client, Config, QStringLiteral("ReadSetting"), {name, QStringLiteral("the default"), 0}),
                      QVariant(QStringLiteral("the default")));
            EXPECT_FALSE(listed.contains(name));
            // Writing, unlike reading, must be refused openly, and the stored value is compared
            // afterwards because an error message alone does not show that nothing was changed.
            EXPECT_FALSE(
                refusal(ask(*s.Client, Config, QStringLiteral("WriteSetting"), {name, QStringLiteral("typed"), 0}))
                    .isEmpty());
            EXPECT_EQ(secretValue(*m_server, name), before);
        }
        if (!s.LoggedOn)
            continue;
        // The server's table and every form of client statement on the settings stay shut.
        const QString escaped = QStringLiteral("'WEX_COMPANY_SECRET'");
        // Taken before the statements run, so that the comparison after them shows whether one got
        // through.
        const QString held = secretValue(*m_server, QStringLiteral("WEX_COMPANY_SECRET"));
        // Reading and emptying the server's table are tried directly. The other two aim at the
        // settings table: one inserts a row under a secret's name, the other renames an ordinary
        // row to it.
        const QString statements[] = {
            QStringLiteral("select configuration_value from secret_setting"),
            QStringLiteral("insert into configuration (configuration_name, configuration_value) values (%1, 'typed')")
                .arg(escaped),
            QStringLiteral("update configuration set configuration_name = %1 where configuration_name = "
                           "'REMOTE_SUPPORT_APPLICATION_FILENAME'")
                .arg(escaped),
            QStringLiteral("delete from secret_setting"),
        };
        for (const QString& sql : statements) {
            SCOPED_TRACE(sql.toStdString());
            // Statements that return rows are sent as OPEN and the rest as EXECUTE, so each one is
            // refused for what it does and not for being sent to the wrong function.
            const QString function =
                sql.startsWith(QLatin1String("select")) ? QStringLiteral("OPEN") : QStringLiteral("EXECUTE");
            EXPECT_FALSE(refusal(ask(*s.Client, QStringLiteral("KBMMW_QUERY"), function, {sql})).isEmpty());
        }
        EXPECT_EQ(secretValue(*m_server, QStringLiteral("WEX_COMPANY_SECRET")), held);
        // Counts settings rows that carry a secret's name. Zero shows that neither the insert nor
        // the rename left a row behind.
        EXPECT_EQ(
            RunOnServer(*m_server, QStringLiteral("SELECT COUNT(*) FROM configuration WHERE configuration_name IN "
                                                  "(SELECT configuration_name FROM configuration_secret)"))
                .Rows[0][0]
                .toInt(),
            0);
    }
}

// Each case sets up its own row, so the cases do not build on one another. Wrong answers do reach
// the throttle, and the fixture's clock, ten minutes further at each reading, keeps them from
// delaying the next case.
TEST_P(SecretsTest, TypedPasswordsAreCheckedOnTheServerAndAnsweredYesOrNo)
{
    struct TCase
    {
        const char* Name;
        TTestClient* Client;
        const char* Function;
        const char* Stored; // null: no row
        const char* Typed;
        const char* Answer; // "yes", "no", or the refusal
    };
    const char* onStop = "CheckOnStopOverridePassword";
    const char* accounts = "CheckAccountsUpdatePassword";
    const char* rival = "CheckRivalScoringAccessCode";
    // Case is ignored but the whole text must match: "tulvek" passes for "TULVEK", "TULVE" does
    // not. Only the on-stop password has a default when there is no row, and a stored value
    // replaces it, so "TULVEK" fails once "Kestrel" is set. An empty stored value matches nothing,
    // not even empty input. The branch user types the right accounts and rival codes and is still
    // refused, which shows that the right is missing and not the match.
    const TCase cases[] = {
        {"seeded, upper case", branch.get(), onStop, "TULVEK", "TULVEK", "yes"},
        {"seeded, lower case", branch.get(), onStop, "TULVEK", "tulvek", "yes"},
        {"seeded, a letter short", branch.get(), onStop, "TULVEK", "TULVE", "no"},
        {"seeded, nothing typed", branch.get(), onStop, "TULVEK", "", "no"},
        {"no row: the default", admin.get(), onStop, nullptr, "Tulvek", "yes"},
        {"changed", admin.get(), onStop, "Kestrel", "KESTREL", "yes"},
        {"changed, the default typed", admin.get(), onStop, "Kestrel", "TULVEK", "no"},
        {"stored empty", admin.get(), onStop, "", "", "no"},
        {"accounts unset", admin.get(), accounts, nullptr, "", "no"},
        {"accounts unset, a guess", admin.get(), accounts, nullptr, "LEDGERS", "no"},
        {"accounts set, other case", admin.get(), accounts, "Ledgers", "lEDGERS", "yes"},
        {"accounts set, wrong", admin.get(), accounts, "Ledgers", "Ledger", "no"},
        {"accounts, not the branch's", branch.get(), accounts, "Ledgers", "Ledgers", "You do not have permission!"},
        {"rival set", admin.get(), rival, "abc", "ABC", "yes"},
        {"rival wrong", admin.get(), rival, "abc", "abd", "no"},
        {"rival unset", admin.get(), rival, nullptr, "abc", "no"},
        {"rival, not the branch's", branch.get(), rival, "abc", "abc", "You do not have permission!"},
    };
    // Tells which row each function checks, so the loop can prepare the right one.
    const QMap<QString, QString> settings = {
        {QString::fromLatin1(onStop), QStringLiteral("BOOKING_ON_STOP_OVERRIDE_PASSWORD")},
        {QString::fromLatin1(accounts), QStringLiteral("ACCOUNTS_UPDATE_PASSWORD")},
        {QString::fromLatin1(rival), QStringLiteral("RIVAL_SCORING_ACCESS_CODE")}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString setting = settings.value(QString::fromLatin1(c.Function));
        // Clears what an earlier case left, so that a null Stored really means no row. An empty
        // Stored still creates a row, with an empty value.
        RunOnServer(*m_server, QStringLiteral("DELETE FROM secret_setting WHERE configuration_name = ?"), {setting});
        if (c.Stored)
            storeSecret(*m_server, setting, QString::fromLatin1(c.Stored));
        const QVariant reply = ask(*c.Client, Secrets, QString::fromLatin1(c.Function), {QString::fromLatin1(c.Typed)});
        // The refusal has to be looked at first: a "!" text converted to bool is true and would
        // read as "yes". For the branch user on the accounts password the answer becomes the
        // permission message itself.
        const QString answer =
            refusal(reply).isEmpty() ? (reply.toBool() ? QStringLiteral("yes") : QStringLiteral("no")) : refusal(reply);
        EXPECT_EQ(answer, QString::fromLatin1(c.Answer));
        // Only yes or no: the stored text never comes back.
        if (c.Stored && *c.Stored) {
            EXPECT_NE(reply.toString(), QString::fromLatin1(c.Stored));
        }
    }
    // Without a user nothing is checked.
    EXPECT_FALSE(refusal(ask(*keyOnly, Secrets, QString::fromLatin1(onStop), {QStringLiteral("TULVEK")})).isEmpty());
}

TEST_P(SecretsTest, GuessingAnOverridePasswordIsSlowedDown)
{
    // A standing clock puts all guesses at the same instant, so no wait can run out between them.
    m_server->LogOnThrottle().SetClock([] { return qint64(1000000); });
    storeSecret(*m_server, QStringLiteral("RIVAL_SCORING_ACCESS_CODE"), QStringLiteral("abc"));
    // One guess more than the free failures, because the bound is included; the last one starts
    // the wait. Each guess differs: "aa0", "aa1" and so on.
    for (int i = 0; i <= TFailureThrottle::FreeFailures; ++i)
        EXPECT_FALSE(
            ask(*admin, Secrets, QStringLiteral("CheckRivalScoringAccessCode"), {QStringLiteral("aa%1").arg(i)})
                .toBool());
    // During the wait the right code gets a plain false, the same as a wrong one. A refusal would
    // fail this check, since its "!" text converts to true.
    EXPECT_FALSE(ask(*admin, Secrets, QStringLiteral("CheckRivalScoringAccessCode"), {QStringLiteral("abc")}).toBool())
        << "the right code while the wait is on";
    // Moves on by the longest delay the throttle can impose, so the wait is over however long it
    // was, and the right code counts again.
    m_server->LogOnThrottle().SetClock([] { return qint64(1000000) + TFailureThrottle::MaxDelayMs; });
    EXPECT_TRUE(ask(*admin, Secrets, QStringLiteral("CheckRivalScoringAccessCode"), {QStringLiteral("abc")}).toBool());
}

// The bank fields travel to the server to be enciphered and deciphered; the key stays there.
// What the workstations enciphered before (the same cipher under the same key) still reads.
TEST_P(SecretsTest, BankFieldsAreEncipheredAndDecipheredByTheServer)
{
    // The empty field in the middle shows that positions are kept and that an empty value is not
    // passed through as it is.
    const QStringList plain{QStringLiteral("Northam Savings Bank"), QString(), QStringLiteral("12345678")};
    const QVariant stored = ask(*admin, Secrets, QStringLiteral("EncipherBankFields"), {plain[0], plain[1], plain[2]});
    const QStringList texts = stored.toStringList();
    // Stops the test here, since the texts are indexed below. A refusal would arrive as a single
    // text and not as three, and is then shown in the message.
    ASSERT_EQ(texts.size(), 3) << stored.toString().toStdString();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(texts[i].isEmpty()) << i << ": an empty value is enciphered too";
        EXPECT_FALSE(texts[i].contains(QStringLiteral("12345678"))) << i;
    }
    // The fourth text is empty and was never enciphered; it must come back empty instead of
    // failing as unreadable.
    EXPECT_EQ(ask(*admin, Secrets, QStringLiteral("DecipherBankFields"), {texts[0], texts[1], texts[2], QString()})
                  .toStringList(),
              plain + QStringList{QString()});

    // Stored by a workstation under the key it made, before the server held it.
    storeSecret(*m_server, QStringLiteral("COMPANY_BANK_DETAILS_KEY"),
                QStringLiteral("AQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyA="));
    // Fixed cipher texts pin the stored format. A change of cipher that still reads its own output
    // would pass the round trip above and fail here.
    EXPECT_EQ(ask(*admin, Secrets, QStringLiteral("DecipherBankFields"),
                  {QStringLiteral("ZGVmZ2hpamtsbW5vLjABOPnj0VmrNtnxdkuLHLb+dqBtWBHXviDF9p0KBmU1enpU"),
                   QStringLiteral("MjM0NTY3ODk6Ozw9lHGplXQ1Q1VPf3eFW4sAzw=="),
                   QStringLiteral("yMnKy8zNzs/Q0dLTqe+l65OxuqC+2l7wWGQxMlooHFUBeSdD")})
                  .toStringList(),
              plain);
    // The first text was enciphered under the key that has just been replaced. It must give an
    // error and not a garbled bank name.
    EXPECT_EQ(refusal(ask(*admin, Secrets, QStringLiteral("DecipherBankFields"), {texts[0]})),
              QStringLiteral("Stored bank details cannot be read with this installation's key"))
        << "cipher text of the other key";
    // The same text is unreadable under the present key, yet the branch user gets the permission
    // message, so the right is checked before deciphering is tried.
    EXPECT_EQ(refusal(ask(*branch, Secrets, QStringLiteral("DecipherBankFields"), {texts[0]})), Refused);
    EXPECT_EQ(refusal(ask(*branch, Secrets, QStringLiteral("EncipherBankFields"), {plain[0]})), Refused);
    EXPECT_FALSE(refusal(ask(*keyOnly, Secrets, QStringLiteral("DecipherBankFields"), {texts[0]})).isEmpty());
}

// The server makes the bank details key: at --init, and at the start of a database without
// one; a key a workstation once stored among the settings moves to the server unchanged.
TEST_P(SecretsTest, TheServerMakesTheBankDetailsKeyAndKeepsAnOldOne)
{
    // The fixture's server has already been prepared, so a key must exist without the test storing
    // one. It is kept as Base64 text and decodes to 32 bytes.
    const QString made = secretValue(*m_server, QStringLiteral("COMPANY_BANK_DETAILS_KEY"));
    EXPECT_EQ(QByteArray::fromBase64(made.toLatin1()).size(), 32) << made.toStdString();

    // Clients go before the server they are connected to. The new server works on the same
    // database and is only started, without Init, so what it adds comes from the start alone. The
    // three sessions are null afterwards.
    auto restart = [this] {
        admin.reset();
        branch.reset();
        keyOnly.reset();
        m_server->Stop();
        m_server = NewServer();
        m_server->Start();
    };
    // --init on a database without one.
    RunOnServer(*m_server,
                QStringLiteral("DELETE FROM secret_setting WHERE configuration_name = 'COMPANY_BANK_DETAILS_KEY'"));
    m_server->Init();
    const QString byInit = secretValue(*m_server, QStringLiteral("COMPANY_BANK_DETAILS_KEY"));
    EXPECT_EQ(QByteArray::fromBase64(byInit.toLatin1()).size(), 32);
    // A key different from the deleted one shows that it is made afresh and is not a fixed value.
    EXPECT_NE(byInit, made);
    // Running the preparation again must find the key and leave it, because bank details
    // enciphered under it could not be read with another.
    m_server->Init();
    EXPECT_EQ(secretValue(*m_server, QStringLiteral("COMPANY_BANK_DETAILS_KEY")), byInit) << "a key is never replaced";
    // The first start of a database without one.
    RunOnServer(*m_server,
                QStringLiteral("DELETE FROM secret_setting WHERE configuration_name = 'COMPANY_BANK_DETAILS_KEY'"));
    restart();
    const QString second = secretValue(*m_server, QStringLiteral("COMPANY_BANK_DETAILS_KEY"));
    EXPECT_EQ(QByteArray::fromBase64(second.toLatin1()).size(), 32);
    EXPECT_NE(second, byInit);

    // An older database: the key among the settings, as the first workstation stored it.
    const QString old = QStringLiteral("AQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyA=");
    RunOnServer(*m_server,
                QStringLiteral("DELETE FROM secret_setting WHERE configuration_name = 'COMPANY_BANK_DETAILS_KEY'"));
    // The name has to leave the list of secrets too, so that the database looks as it did when the
    // key was still an ordinary setting.
    RunOnServer(
        *m_server,
        QStringLiteral("DELETE FROM configuration_secret WHERE configuration_name = 'COMPANY_BANK_DETAILS_KEY'"));
    RunOnServer(*m_server,
                QStringLiteral("INSERT INTO configuration (configuration_name, configuration_value) VALUES "
                               "('COMPANY_BANK_DETAILS_KEY', ?)"),
                {old});
    ForgetSchemaFingerprint(*m_server);
    // The sessions were already released by restart, so the server can be stopped directly.
    m_server->Stop();
    m_server = NewServer();
    // Init runs before Start here, as when an existing installation is brought up to date.
    m_server->Init();
    m_server->Start();
    EXPECT_EQ(secretValue(*m_server, QStringLiteral("COMPANY_BANK_DETAILS_KEY")), old);
    // The key must have been moved, not copied: a row left among the settings would stay in the
    // table that clients query.
    EXPECT_EQ(RunOnServer(*m_server, QStringLiteral("SELECT COUNT(*) FROM configuration WHERE configuration_name = "
                                                    "'COMPANY_BANK_DETAILS_KEY'"))
                  .Rows[0][0]
                  .toInt(),
              0);
    // The earlier sessions are gone, so a new one is logged on. Reading a text enciphered under
    // the old key shows that the server really uses the key it took over.
    auto user = logOnAs(*m_server, NewClient(true, false), QStringLiteral("admin"));
    EXPECT_EQ(ask(*user, Secrets, QStringLiteral("DecipherBankFields"),
                  {QStringLiteral("yMnKy8zNzs/Q0dLTqe+l65OxuqC+2l7wWGQxMlooHFUBeSdD")})
                  .toStringList(),
              QStringList{QStringLiteral("12345678")});
}

// The online services' keys are the installation's configuration: --init stores those of the
// keys file in a new database and in an existing one that lacks them, and never replaces a key
// the site set; without a keys file none is made up.
TEST_P(SecretsTest, InitStoresTheOnlineServiceKeysOfTheKeysFileAndKeepsASitesOwn)
{
    // The fixture names no keys file, so both keys must be missing at first; otherwise the values
    // found later would not prove that Init stored them.
    for (const char* name : {"POAK", "PMAK"})
        EXPECT_EQ(secretValue(*m_server, QString::fromLatin1(name)), QStringLiteral("<none>")) << name;
    QTemporaryDir dir;
    const QString keysFile = dir.filePath(QStringLiteral("online-keys.ini"));
    TIniFile(keysFile).WriteString(QStringLiteral("OnlineServices"), QStringLiteral("POAK"),
                                   QStringLiteral("the risk key"));
    TIniFile(keysFile).WriteString(QStringLiteral("OnlineServices"), QStringLiteral("PMAK"),
                                   QStringLiteral("the mobile key"));
    // Builds a second server object from command-line options on the same database, runs only its
    // preparation and drops it. The fixture's server stays up, and the results are read through
    // the database they share.
    const auto initWith = [&](const QString& AKeysFile) {
        TAppServer(
            TAppServerOptions::Parse({QStringLiteral("--database"), m_db->UrlText(),
                                      QStringLiteral("--online-keys-file"), AKeysFile, QStringLiteral("--init")}),
            m_key)
            .Init();
    };
    initWith(keysFile);
    EXPECT_EQ(secretValue(*m_server, QStringLiteral("POAK")), QStringLiteral("the risk key"));
    EXPECT_EQ(secretValue(*m_server, QStringLiteral("PMAK")), QStringLiteral("the mobile key"));
    EXPECT_EQ(
        RunOnServer(*m_server,
                    QStringLiteral("SELECT COUNT(*) FROM configuration WHERE configuration_name IN ('POAK', 'PMAK')"))
            .Rows[0][0]
            .toInt(),
        0)
        << "kept as secrets only";

    // One key is changed and the other removed, so the next Init has to decide for each key by
    // itself: keep the first, fill in the second.
    storeSecret(*m_server, QStringLiteral("POAK"), QStringLiteral("the site's own key"));
    RunOnServer(*m_server, QStringLiteral("DELETE FROM secret_setting WHERE configuration_name = 'PMAK'"));
    initWith(keysFile);
    EXPECT_EQ(secretValue(*m_server, QStringLiteral("POAK")), QStringLiteral("the site's own key"));
    EXPECT_EQ(secretValue(*m_server, QStringLiteral("PMAK")), QStringLiteral("the mobile key"));

    // A keys file named but missing stops the preparation instead of leaving the keys out unseen.
    EXPECT_THROW(initWith(dir.filePath(QStringLiteral("missing.ini"))), Exception);
}

// Before log-on the start-up pass may add its missing settings with their defaults, and
// write back what it read; nothing else.
TEST_P(SecretsTest, BeforeLogOnOnlyTheStartUpDefaultsAreAdded)
{
    // Removes what the preparation stored, so the first case for each of these keys meets a
    // missing row.
    RunOnServer(
        *m_server,
        QStringLiteral("DELETE FROM configuration WHERE configuration_name IN ('REMOTE_SUPPORT_APPLICATION_FILENAME', "
                       "'DISPLAY_QUICK_START_ON_STARTUP', 'REPORT_INTERNAL_INVOICE_QUOTE', "
                       "'ACCOUNTS_DEFAULT_POSTING_CONFIG_FILE_NAME')"));
    auto value = [this](const char* AKey) {
        const TResultSet rs = RunOnServer(
            *m_server, QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = ?"),
            {QString::fromLatin1(AKey)});
        return rs.Rows.isEmpty() ? QStringLiteral("<none>") : rs.Rows[0][0].toString();
    };
    // Taken says whether the write is accepted, After what the settings table holds once it has
    // been tried.
    struct TCase
    {
        const char* Key;
        QVariant Value;
        bool Taken;
        const char* After;
    };
    // The order matters, since a case meets the row its predecessors left. For the quick start
    // setting, true is refused while the row is missing, false is added as "False", writing false
    // again is accepted as a write-back, and true is then refused with the row unchanged. A key
    // outside the start-up defaults is refused, and so is a secret's name, even with an empty
    // value.
    const TCase cases[] = {
        {"DISPLAY_QUICK_START_ON_STARTUP", true, false, "<none>"},
        {"DISPLAY_QUICK_START_ON_STARTUP", false, true, "False"},
        {"DISPLAY_QUICK_START_ON_STARTUP", false, true, "False"},
        {"DISPLAY_QUICK_START_ON_STARTUP", true, false, "False"},
        {"REMOTE_SUPPORT_APPLICATION_FILENAME", QStringLiteral("other.exe"), false, "<none>"},
        {"REMOTE_SUPPORT_APPLICATION_FILENAME", QStringLiteral("QuorvelQS.exe"), true, "QuorvelQS.exe"},
        {"REPORT_INTERNAL_INVOICE_QUOTE", QStringLiteral("invoice\\proforma.fr3"), true, "invoice\\proforma.fr3"},
        {"ACCOUNTS_DEFAULT_POSTING_CONFIG_FILE_NAME", QStringLiteral("branch.cfg"), true, "branch.cfg"},
        {"ACCOUNTS_DEFAULT_POSTING_CONFIG_FILE_NAME", QStringLiteral("other.cfg"), false, "branch.cfg"},
        {"A_SETTING_NOBODY_WROTE", QStringLiteral("x"), false, "<none>"},
        {"RIVAL_SCORING_ACCESS_CODE", QString(), false, "<none>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Key) + " " + c.Value.toString().toStdString());
        const QString answer =
            refusal(ask(*keyOnly, Config, QStringLiteral("WriteSetting"), {QString::fromLatin1(c.Key), c.Value, 0}));
        EXPECT_EQ(answer.isEmpty(), c.Taken) << answer.toStdString();
        EXPECT_EQ(value(c.Key), QString::fromLatin1(c.After));
    }
    // The loop looked only at the settings table, so this checks that the refused write did not
    // land among the secrets either.
    EXPECT_EQ(secretValue(*m_server, QStringLiteral("RIVAL_SCORING_ACCESS_CODE")), QStringLiteral("<none>"));
}

// Runs every test above once on each backend, so the SQL in the helpers and tests has to be valid
// for both.
INSTANTIATE_TEST_SUITE_P(Backends, SecretsTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
