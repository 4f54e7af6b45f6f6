/*
 * Checks the lookup request, which fills the client's lists in one call, and the portal's web
 * service, which handles users, log-ons and company calls. The lookup tests go through the
 * middleware client, while the portal tests send real HTTP requests to a server that their fixture
 * starts again with HTTP switched on. A log-on there returns a token, which later calls carry as a
 * bearer token; the tests follow how tokens are issued, limited, ended and refused. Token time is
 * a counter that the tests move, and results are often read straight from the database to show
 * what was or was not stored.
 */
#include "ServerFixture.h"

#include "AppServer/LookupServices.h"
#include "AppServer/BrokerAvailabilityPage.h"
#include "AppServer/PortalUserService.h"
#include "AppServer/PortalUsers.h"
#include "AppServer/ServerSecrets.h"
#include "portal/uWEXPkey.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwExceptions.h"

#include <QJsonArray>
#include <functional>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QEventLoop>
#include <gtest/gtest.h>

namespace {

// The reply has one element per entry in the same order, and the tests address elements by
// position, such as 3 for the sites and 25 for the lock reasons. An entry put in the middle would
// shift those numbers. The last two entries are whole SQL texts, which the service also accepts as
// names.
const QStringList LookupEntries = {
    QStringLiteral("Group"),
    QStringLiteral("Setup"),
    QStringLiteral("Source"),
    QStringLiteral("Site Details"),
    QStringLiteral("SITE_MANAGE"),
    QStringLiteral("SECUSERDEFS"),
    QStringLiteral("SECROLE"),
    QStringLiteral("SECCONITEMS"),
    QStringLiteral("BOOK_CRES_ACTION_REASONS"),
    QStringLiteral("DESCITEM"),
    QStringLiteral("Make and Model"),
    QStringLiteral("LICENCE_TYPE"),
    QStringLiteral("RENTAL_AGREEMENTS"),
    QStringLiteral("notes_history_type"),
    QStringLiteral("Conviction Codes"),
    QStringLiteral("VEH_CATEGORY"),
    QStringLiteral("FUEL"),
    QStringLiteral("TRANSMISSION"),
    QStringLiteral("GROUP_TYPE"),
    QStringLiteral("VEHICLE_CATEGORY_TYPE"),
    QStringLiteral("CORPORATE_DATA_CONFIG"),
    QStringLiteral("CHECKOUT_IDENTIFICATION"),
    QStringLiteral("ITEMCAT"),
    QStringLiteral("MethodOfPayment"),
    QStringLiteral("REFERRER"),
    QStringLiteral("BOOKING_LOCK_REASON"),
    QStringLiteral("select distinct t.\"Rate\" from tariff t"),
    QStringLiteral("select s.fullname, s.userid, sd.\"Site Name\", sd.\"Site ID\" from secuserdefs s left outer join "
                   "\"Site Details\" sd on sd.\"Site ID\" = s.ownsite where (s.mobile_user <> 0) and (s.archived = 0)"),
};

// Loads a reply element into a table of its own, so the count is that of the records the client
// would get.
int RowCount(const QVariant& AElement)
{
    TkbmMemTable table;
    table.LoadFromVariant(AElement);
    return table.RecordCount();
}

// Keeps the order of the columns, which one of the tests compares as a whole.
QStringList FieldNames(const QVariant& AElement)
{
    TkbmMemTable table;
    table.LoadFromVariant(AElement);
    QStringList names;
    for (int i = 0; i < table.FieldCount(); ++i)
        names.append(table.Fields()[i]->FieldName());
    return names;
}

} // namespace

TEST_P(ServerTest, TheLookupRequestAnswersEveryEntryFromTheSeededTables)
{
    auto c = NewClient();
    const QVariantList reply = c->Client
                                   .Request(QStringLiteral("INITIALIZE"), QString(), QStringLiteral("REFRESH_DATA"),
                                            QVariantList(LookupEntries.begin(), LookupEntries.end()))
                                   .toList();
    ASSERT_EQ(reply.size(), 28);
    // An entry that the service does not answer comes back as an invalid variant, so a byte array
    // in every place shows that all of the entries are known.
    for (int i = 0; i < reply.size(); ++i)
        EXPECT_EQ(reply[i].metaType().id(), QMetaType::QByteArray) << LookupEntries[i].toStdString();
    EXPECT_EQ(RowCount(reply[0]), 4);  // groups
    EXPECT_EQ(RowCount(reply[3]), 5);  // sites
    EXPECT_EQ(RowCount(reply[6]), 2);  // roles
    EXPECT_EQ(RowCount(reply[25]), 5); // lock reasons
    // The booking window's key and text first; the chart's and the diaries' names and the colour beside them.
    EXPECT_EQ(FieldNames(reply[25]).join(u',').toLower(),
              QStringLiteral("lock_reason,description,alloc_chart_colour,booking_lock_reason_id,reason_name"));
    EXPECT_EQ(RowCount(reply[26]), 4); // distinct rates: STD, STANDARD, VANS, WEEKEND
    EXPECT_TRUE(FieldNames(reply[3]).contains(QStringLiteral("Site Name")));
    // The booking search and the check-out list the second identifications by this column.
    EXPECT_TRUE(FieldNames(reply[21]).contains(QStringLiteral("CHECKOUT_IDENTIFICATION"), Qt::CaseInsensitive));
    EXPECT_EQ(RowCount(reply[21]), 2);
}

TEST_P(ServerTest, TheLookupReplyCarriesNoPasswordColumnAndEmptyElementsForUnknownEntries)
{
    // The user list is checked for two rows below, so the demonstration users must exist before
    // the request is sent.
    m_server->SeedDemoUsers();
    auto c = NewClient();
    const QVariantList reply =
        c->Client
            .Request(QStringLiteral("INITIALIZE"), QString(), QStringLiteral("REFRESH_DATA"),
                     {QStringLiteral("SECURITY_SECUSER"), QStringLiteral("SECUSERDEFS"), QStringLiteral("portal_users"),
                      QStringLiteral("select * from portal_users"), QStringLiteral("queries"), QString(),
                      QStringLiteral("security_groups")})
            .toList();
    ASSERT_EQ(reply.size(), 7);
    // Element 0 comes from the user table itself, element 1 from the user definitions; both are
    // searched for password columns below.
    const QStringList secUser = FieldNames(reply[0]);
    EXPECT_TRUE(secUser.contains(QStringLiteral("LOGINNAME"), Qt::CaseInsensitive));
    for (const QStringList& names : {secUser, FieldNames(reply[1])})
        for (const QString& name : names) {
            EXPECT_FALSE(name.contains(QLatin1String("PWD"), Qt::CaseInsensitive)) << name.toStdString();
            EXPECT_FALSE(name.contains(QLatin1String("PWORD"), Qt::CaseInsensitive)) << name.toStdString();
            EXPECT_FALSE(name.contains(QLatin1String("PASSWORD"), Qt::CaseInsensitive)) << name.toStdString();
        }
    EXPECT_EQ(RowCount(reply[1]), 2); // the two demonstration users
    // Elements 2 to 5 are the portal's user table by name, a select on it, a table not offered and
    // an empty entry. Each keeps its place in the reply but holds nothing, so a select text is not
    // run just because it was sent.
    for (int i = 2; i < 6; ++i)
        EXPECT_FALSE(reply[i].isValid()) << i;
    // Entries are matched without regard to case.
    EXPECT_EQ(RowCount(reply[6]), 2);

    // Tests the filter by itself with names in mixed case. The second and third columns must go
    // together with their values: the row a, x, y, Ann becomes a, Ann. Dropping only the headings
    // would move the values under the wrong names.
    TResultSet rs;
    rs.Columns = {{QStringLiteral("LOGINNAME")},
                  {QStringLiteral("pwd")},
                  {QStringLiteral("HashedPassword")},
                  {QStringLiteral("FULLNAME")}};
    rs.Rows = {{QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("Ann")}};
    const TResultSet kept = WithoutPasswordColumns(rs);
    ASSERT_EQ(kept.Columns.size(), 2);
    EXPECT_EQ(kept.Rows[0], (QVariantList{QStringLiteral("a"), QStringLiteral("Ann")}));
}

TEST_P(ServerTest, BeforeLogOnTheLookupRequestAnswersOnlyTheSites)
{
    // The second argument leaves the log-on out, so the session is open but has no user.
    auto c = NewClient(true, false);
    const QVariantList reply = c->Client
                                   .Request(QStringLiteral("INITIALIZE"), QString(), QStringLiteral("REFRESH_DATA"),
                                            {QStringLiteral("Group"), QStringLiteral("site details"),
                                             QStringLiteral("SECUSERDEFS"), QStringLiteral("SECCONITEMS")})
                                   .toList();
    // Refused entries still take up their place, so the site list stays at position 1. It has the
    // same 5 rows that a logged-on user gets, although its name is written in lower case here.
    ASSERT_EQ(reply.size(), 4);
    EXPECT_FALSE(reply[0].isValid());
    EXPECT_EQ(RowCount(reply[1]), 5);
    EXPECT_FALSE(reply[2].isValid());
    EXPECT_FALSE(reply[3].isValid());
}

// The portal user service over real HTTP on the server's port.
class PortalUserServiceTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // As in any derived SetUp, a skip in the base has to be asked for, since it does not end
        // this function; there would be no server to replace.
        if (IsSkipped())
            return;
        // The base fixture's server has started with its own options. It is stopped and released
        // first, and the new one then opens the same database with HTTP switched on.
        m_server->Stop();
        m_server.reset();
        TAppServerOptions o;
        // Port 0 lets the system choose a free port, so the tests ask HttpPort for it whenever
        // they build an address.
        o.Port = 0;
        o.DatabaseUrl = m_db->UrlText();
        o.HttpListen = true;
        // Every interface, so that a second client address can reach it.
        o.ListenAddress = QStringLiteral("0.0.0.0");
        o.AdvertiseHost = QStringLiteral("127.0.0.1");
        o.PasswordIterations = TestPasswordIterations;
        o.SyncCommits = TestSyncCommits;
        m_server = std::make_unique<TAppServer>(o, m_key);
        // Clock and idle time are set before Start, so no token is dated by the real clock. Time
        // then stands still until a test raises m_nowMs.
        m_server->Tokens().SetClock([this] { return m_nowMs; });
        m_server->Tokens().SetIdleTimeout(TokenIdleMs);
        m_server->Start();
        m_users = m_server->SeedDemoUsers();
        // The administrator made at the first start gets a password the test knows.
        SetTestPassword(*m_server, QStringLiteral("admin"), QStringLiteral("Admin's own 1"));
        // Added to the seeded users so that Password and the log-on helpers serve the
        // administrator in the same way.
        m_users.append({QStringLiteral("admin"), QStringLiteral("Admin's own 1")});
    }

    // A token left unused for longer than this is refused. The tests raise the clock by one
    // millisecond more than this to end one.
    static constexpr qint64 TokenIdleMs = 60000;

    // A user call as the client makes it after log-on: the API key and the log-on's token (none
    // when empty), sent to AHost.
    QPair<int, QByteArray> UserCall(const QByteArray& AMethod, const QString& APath, const QJsonObject& ABody,
                                    const QString& AToken, const QString& AHost = QStringLiteral("127.0.0.1"))
    {
        // The manager owns the running request and must live until Finished returns, which holds
        // because the reply is awaited within the return statement.
        QNetworkAccessManager manager;
        QNetworkRequest request(
            QUrl(PortalUserServiceURL(AHost, m_server->HttpPort()) + QStringLiteral("c1/") + APath));
        request.setRawHeader("apiKey", "HMX");
        if (!AToken.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + AToken.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // POST sends the body as JSON; any other method name goes out as GET and the body is
        // dropped.
        return Finished(AMethod == "POST" ? manager.post(request, QJsonDocument(ABody).toJson())
                                          : manager.get(request));
    }

    // The log-on's reply; its token is empty when the log-on was refused.
    QJsonObject LogOn(const QString& AUser, const QString& APassword)
    {
        // Goes through Call and so carries the company's basic authentication and the API key, as
        // there is no token before the log-on.
        const auto reply = Call("POST", QStringLiteral("user/authenticateUser"),
                                {{QStringLiteral("hireCompanyId"), QStringLiteral("c1")},
                                 {QStringLiteral("username"), AUser},
                                 {QStringLiteral("password"), APassword}});
        // A refused log-on has an empty body, which parses to an empty object, so the value
        // lookups of the callers give empty texts and need no check of their own.
        return QJsonDocument::fromJson(reply.second).object();
    }
    // Every call is a log-on of its own and issues another token; a test that needs one token
    // twice has to keep it.
    QString TokenOf(const QString& AUser, const QString& APassword)
    {
        return LogOn(AUser, APassword).value(QStringLiteral("token")).toString();
    }
    // Has side effects: a success issues a token, and a failure counts towards the slowing of
    // later log-ons.
    bool LogsOn(const QString& AUser, const QString& APassword) { return !TokenOf(AUser, APassword).isEmpty(); }

    QString RoleOf(const QString& AUser)
    {
        // Reads the profile table directly, so the answer is what was stored and not what the
        // service reports. A user without a profile gives an empty text.
        const QString name = QStringLiteral("portal-role-test");
        QString role;
        {
            QSqlDatabase db = m_server->Database().Open(name);
            const TResultSet rs = m_server->Database().RunNative(
                db, QStringLiteral("SELECT role_id FROM portal_user_profiles WHERE user_name = ?"), {AUser});
            role = rs.Rows.isEmpty() ? QString() : rs.Rows[0][0].toString();
        }
        // Closed only after the inner block has ended, because Qt wants no database object left in
        // use when its connection is removed. The fixed name can then be opened again by the next
        // call.
        TServerDatabase::Close(name);
        return role;
    }

    // The wrong passwords a test tried no longer slow the next log-ons.
    void ForgetFailures()
    {
        for (const char* key : {"user:admin", "user:branch", "peer:127.0.0.1"})
            m_server->LogOnThrottle().Succeeded(QString::fromLatin1(key));
    }

    // The time in milliseconds that the token store sees; it moves only when a test adds to it.
    qint64 m_nowMs = 1000;

    // Status and body of AReply once it has finished.
    static QPair<int, QByteArray> Finished(QNetworkReply* AReply)
    {
        // The request is asynchronous and needs a running event loop, so a local one runs until
        // the reply is finished. The callers can then be written as if the call were direct.
        QEventLoop loop;
        QObject::connect(AReply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // A request that got no HTTP answer at all has no status attribute and gives 0, which
        // matches none of the expected codes. The body is read before the reply is handed over for
        // deletion.
        const QPair<int, QByteArray> out{AReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                         AReply->readAll()};
        AReply->deleteLater();
        return out;
    }

    // Status and body of one request to the user service of company "c1".
    QPair<int, QByteArray> Call(const QByteArray& AMethod, const QString& APath, const QJsonObject& ABody = {},
                                const QString& AApiKey = QStringLiteral("HMX"),
                                const QString& ACompany = QStringLiteral("c1"), const QString& APassword = QString())
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(
            QUrl(PortalUserServiceURL(QStringLiteral("127.0.0.1"), m_server->HttpPort()) + ACompany + u'/' + APath));
        request.setRawHeader("apiKey", AApiKey.toUtf8());
        // Basic authentication is the base64 form of company, colon and password. Without a
        // password given, the hash of the company's id is sent; the test is for a null text, so an
        // empty password that is not null goes out as it is.
        request.setRawHeader(
            "Authorization",
            "Basic "
                + (ACompany.toUtf8() + ':' + (APassword.isNull() ? WEXHashPassword(ACompany) : APassword).toUtf8())
                      .toBase64());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // PUT carries an empty body, since the calls that use it have their data in the path.
        return Finished(AMethod == "POST"  ? manager.post(request, QJsonDocument(ABody).toJson())
                        : AMethod == "PUT" ? manager.put(request, QByteArray())
                                           : manager.get(request));
    }

    // A company, risk, broker or mobile call as the client makes it: the logged-on user's token
    // as "Authorization: Bearer" (none when empty) and no secret or key.
    QPair<int, QByteArray> CompanyCall(const QByteArray& AMethod, const QString& APath, const QJsonObject& ABody,
                                       const QString& AToken)
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(PortalUserServiceURL(QStringLiteral("127.0.0.1"), m_server->HttpPort())
                                     + QStringLiteral("c1/") + APath));
        // With an empty token the header is left out altogether, which is how the tests make a
        // call without a log-on.
        if (!AToken.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + AToken.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        return Finished(AMethod == "POST"     ? manager.post(request, QJsonDocument(ABody).toJson())
                        : AMethod == "PUT"    ? manager.put(request, QByteArray())
                        : AMethod == "DELETE" ? manager.deleteResource(request)
                                              : manager.get(request));
    }
    // Logs on with the password from the seed. Once a test has changed that password the log-on is
    // refused and this returns an empty text.
    QString BranchToken() { return TokenOf(QStringLiteral("branch"), Password(QStringLiteral("branch"))); }

    // The company secret a database made by an earlier server still holds.
    QString CompanySecret()
    {
        const QString name = QStringLiteral("portal-secret-test");
        const QString secret = QStringLiteral("an earlier server's company secret");
        {
            QSqlDatabase db = m_server->Database().Open(name);
            // Written straight into the server's secret store, so that a test can show that such a
            // secret, though present, no longer opens anything.
            TServerSecrets::Write(m_server->Database(), db, QStringLiteral("WEX_COMPANY_SECRET"), secret);
        }
        TServerDatabase::Close(name);
        return secret;
    }

    // Gives the password as it was at the start of the test; an unknown name gives an empty text,
    // which the first test rules out for its user.
    QString Password(const QString& AUser) const
    {
        for (const auto& u : m_users)
            if (u.first == AUser)
                return u.second;
        return QString();
    }

    // Pairs of user name and plain password, filled in SetUp and not updated when a test changes a
    // password.
    QList<QPair<QString, QString>> m_users;
};

TEST_P(PortalUserServiceTest, AuthenticatesWithTheRightPasswordOnlyAndNeverReturnsOne)
{
    // Without this an empty password would be sent and the refusal would look like a fault of the
    // log-on.
    ASSERT_FALSE(Password(QStringLiteral("branch")).isEmpty());
    const auto ok = Call("POST", QStringLiteral("user/authenticateUser"),
                         {{QStringLiteral("hireCompanyId"), QStringLiteral("c1")},
                          {QStringLiteral("username"), QStringLiteral("branch")},
                          {QStringLiteral("password"), Password(QStringLiteral("branch"))}});
    ASSERT_EQ(ok.first, 200);
    const QJsonObject user = QJsonDocument::fromJson(ok.second).object();
    // Keys leave the service with the company as a suffix: the stored key USR-BRANCH goes out as
    // USR-BRANCH_c1, and a site NTH as NTH_c1.
    EXPECT_EQ(user.value(QStringLiteral("id")).toString(), QStringLiteral("USR-BRANCH_c1"));
    EXPECT_EQ(user.value(QStringLiteral("roleId")).toString(), QStringLiteral("ROLE-BRANCH"));
    EXPECT_EQ(user.value(QStringLiteral("siteIds")).toArray().first().toString(), QStringLiteral("NTH_c1"));
    EXPECT_TRUE(user.value(QStringLiteral("active")).toBool());
    EXPECT_FALSE(user.contains(QStringLiteral("password")));
    // Each log-on has a token of its own.
    const QString token = user.value(QStringLiteral("token")).toString();
    EXPECT_GE(token.size(), 40);
    // A second log-on with the same password must give another token, so that one of them can be
    // ended without the other.
    EXPECT_NE(TokenOf(QStringLiteral("branch"), Password(QStringLiteral("branch"))), token);

    const auto wrong = Call("POST", QStringLiteral("user/authenticateUser"),
                            {{QStringLiteral("username"), QStringLiteral("branch")},
                             {QStringLiteral("password"), QStringLiteral("guess")}});
    // A wrong password is not an HTTP error: the client gets 200 with nothing in the body and must
    // take the empty reply as the refusal.
    EXPECT_EQ(wrong.first, 200);
    EXPECT_TRUE(wrong.second.isEmpty());

    // Without the company's credentials or the API key nothing is served.
    EXPECT_EQ(Call("GET", QStringLiteral("user/getUsersForCompany"), {}, QStringLiteral("nope")).first, 401);
}

TEST_P(PortalUserServiceTest, AnAdministratorListsCreatesUpdatesAndChangesPasswords)
{
    const QString admin = TokenOf(QStringLiteral("admin"), Password(QStringLiteral("admin")));
    ASSERT_FALSE(admin.isEmpty());
    const auto list = UserCall("GET", QStringLiteral("user/getUsersForCompany"), {}, admin);
    ASSERT_EQ(list.first, 200);
    // The two demonstration users and the suites' test user.
    QStringList listed;
    for (const QJsonValue& u : QJsonDocument::fromJson(list.second).array())
        listed.append(u.toObject().value(QStringLiteral("username")).toString());
    // Compared as a whole list, so the order by name is checked along with the members.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("admin"), QStringLiteral("branch"), QStringLiteral("test")}));
    EXPECT_FALSE(list.second.contains("password"));

    // This call is served with the company's authentication and the API key alone. The test user
    // is missing from the result because the list holds just those with the privilege named in the
    // path.
    const auto names = Call("GET", QStringLiteral("user/getUsernamesByPrivilege/quorvel-desktop-access"));
    EXPECT_EQ(QJsonDocument::fromJson(names.second).array(),
              (QJsonArray{QStringLiteral("admin"), QStringLiteral("branch")}));

    // The key is sent without the company suffix here and comes back with it, so both forms must
    // lead to the same user.
    const QJsonObject newUser{{QStringLiteral("id"), QStringLiteral("HASH-77")},
                              {QStringLiteral("username"), QStringLiteral("carol")},
                              {QStringLiteral("password"), QStringLiteral("Start-1234")},
                              {QStringLiteral("roleId"), QStringLiteral("ROLE-BRANCH")},
                              {QStringLiteral("active"), true},
                              {QStringLiteral("siteIds"), QJsonArray{QStringLiteral("STH_c1")}},
                              {QStringLiteral("restrictLogonToHomeSites"), true}};
    // The leading slash gives an address with two slashes after the company,
    // "c1//user/createUser", which the service has to accept like the single one.
    const auto created = UserCall("POST", QStringLiteral("/user/createUser"), newUser, admin);
    ASSERT_EQ(created.first, 200);
    EXPECT_EQ(QJsonDocument::fromJson(created.second).object().value(QStringLiteral("id")).toString(),
              QStringLiteral("HASH-77_c1"));
    // Keys travel in the client's portal form, which the server reads back whole.
    QJsonObject dotted = newUser;
    // The key holds a dot, a slash, a blank and an underscore. The underscore matters because the
    // company suffix is also set off by one: splitting the encoded key must give back all of k.1/2
    // x_y.
    dotted[QStringLiteral("id")] = TWEXPkey::EncodePkeyWithSuffix(QStringLiteral("k.1/2 x_y"), QStringLiteral("c1"));
    dotted[QStringLiteral("username")] = QStringLiteral("dora");
    const auto createdDotted = UserCall("POST", QStringLiteral("/user/createUser"), dotted, admin);
    ASSERT_EQ(createdDotted.first, 200);
    EXPECT_EQ(TWEXPkey::SplitPkey(
                  QJsonDocument::fromJson(createdDotted.second).object().value(QStringLiteral("id")).toString())
                  .Pkey,
              QStringLiteral("k.1/2 x_y"));
    const auto loaded = UserCall("GET", QStringLiteral("user/getUser/HASH-77_c1"), {}, admin);
    EXPECT_TRUE(
        QJsonDocument::fromJson(loaded.second).object().value(QStringLiteral("restrictLogonToHomeSites")).toBool());

    // Archiving is an ordinary update that sends the whole record again with active set to false.
    QJsonObject archived = newUser;
    archived[QStringLiteral("active")] = false;
    EXPECT_EQ(UserCall("POST", QStringLiteral("user/updateUser"), archived, admin).first, 200);
    const auto inactive = Call("POST", QStringLiteral("user/authenticateUser"),
                               {{QStringLiteral("username"), QStringLiteral("carol")},
                                {QStringLiteral("password"), QStringLiteral("Start-1234")}});
    // The default of true makes a missing field or an empty reply fail the check. An inactive user
    // with the right password is thus answered with their record, and its active flag must say
    // false.
    EXPECT_FALSE(QJsonDocument::fromJson(inactive.second).object().value(QStringLiteral("active")).toBool(true));

    const auto changed = UserCall("POST", QStringLiteral("user/changePassword"),
                                  {{QStringLiteral("userId"), QStringLiteral("HASH-77")},
                                   {QStringLiteral("password"), QStringLiteral("New-5678")}},
                                  admin);
    EXPECT_EQ(changed.second, "true");
    const auto old = Call("POST", QStringLiteral("user/authenticateUser"),
                          {{QStringLiteral("username"), QStringLiteral("carol")},
                           {QStringLiteral("password"), QStringLiteral("Start-1234")}});
    EXPECT_TRUE(old.second.isEmpty());
    // An unknown user is answered with the text false and is not reported as an error; success
    // above is the text true.
    EXPECT_EQ(UserCall("POST", QStringLiteral("user/changePassword"),
                       {{QStringLiteral("userId"), QStringLiteral("nobody")},
                        {QStringLiteral("password"), QStringLiteral("x")}},
                       admin)
                  .second,
              "false");
}

TEST_P(PortalUserServiceTest, WithoutAnAdministratorsTokenNoUserCallIsServedAndNothingIsStored)
{
    const QString adminPassword = Password(QStringLiteral("admin"));
    const QString branchPassword = Password(QStringLiteral("branch"));
    // The first of three tokens prepared before the calls. Each is shown to work once, where it
    // should, so that its later refusal comes from how it was ended and not from a token that was
    // bad from the start.
    const QString expiring = TokenOf(QStringLiteral("admin"), adminPassword);
    ASSERT_FALSE(expiring.isEmpty());
    ASSERT_EQ(UserCall("GET", QStringLiteral("user/getUsersForCompany"), {}, expiring).first, 200);
    // Ends the token above. The tokens made after this line are dated by the new time and are
    // still fresh when the calls are sent.
    m_nowMs += TokenIdleMs + 1;
    // An administrator's token that its log-off ended.
    const QString loggedOff = TokenOf(QStringLiteral("admin"), adminPassword);
    ASSERT_EQ(UserCall("GET", QStringLiteral("user/getUsersForCompany"), {}, loggedOff).first, 200);
    {
        // Log-off is offered on the middleware session, not over HTTP, so a client without a user
        // opens a session and logs on there first.
        auto c = NewClient(true, false);
        c->Client.Request(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"),
                          {QStringLiteral("admin"), adminPassword});
        // The token to end is passed as an argument: it is the one from the HTTP log-on, not one
        // that belongs to this session.
        c->Client.Request(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGOFF"), {loggedOff});
    }
    const QString branch = TokenOf(QStringLiteral("branch"), branchPassword);
    ASSERT_FALSE(branch.isEmpty());

    // One request to be tried by every caller; Body is left empty for the reading calls, which go
    // out as GET.
    struct TCall
    {
        const char* Name;
        QByteArray Method;
        QString Path;
        QJsonObject Body;
    };
    const TCall calls[] = {
        {"list", "GET", QStringLiteral("user/getUsersForCompany"), {}},
        {"read another", "GET", QStringLiteral("user/getUser/USR-ADMIN_c1"), {}},
        {"create",
         "POST",
         QStringLiteral("/user/createUser"),
         {{QStringLiteral("id"), QStringLiteral("HASH-E1")},
          {QStringLiteral("username"), QStringLiteral("eve")},
          {QStringLiteral("password"), QStringLiteral("Eve-12345")},
          {QStringLiteral("roleId"), QStringLiteral("ROLE-ADMIN")},
          {QStringLiteral("active"), true}}},
        {"make branch an administrator",
         "POST",
         QStringLiteral("user/updateUser"),
         {{QStringLiteral("id"), QStringLiteral("USR-BRANCH_c1")},
          {QStringLiteral("username"), QStringLiteral("branch")},
          {QStringLiteral("roleId"), QStringLiteral("ROLE-ADMIN")},
          {QStringLiteral("active"), true},
          {QStringLiteral("siteIds"), QJsonArray{QStringLiteral("NTH_c1")}}}},
        {"change admin's password",
         "POST",
         QStringLiteral("user/changePassword"),
         {{QStringLiteral("userId"), QStringLiteral("USR-ADMIN_c1")},
          {QStringLiteral("password"), QStringLiteral("Taken-1")}}},
        {"change admin's password with a guessed old one",
         "POST",
         QStringLiteral("user/changePassword"),
         {{QStringLiteral("userId"), QStringLiteral("USR-ADMIN_c1")},
          {QStringLiteral("password"), QStringLiteral("Taken-2")},
          {QStringLiteral("oldPassword"), QStringLiteral("guess")}}},
        {"reset branch's password",
         "POST",
         QStringLiteral("user/changePassword"),
         {{QStringLiteral("userId"), QStringLiteral("USR-BRANCH")},
          {QStringLiteral("password"), QStringLiteral("branch")}}},
    };
    // Status tells two refusals apart: 401 when the token leads to no logged-on user, 403 when the
    // user is known but may not make the call.
    struct TCaller
    {
        const char* Name;
        QString Token;
        int Status;
    };
    const TCaller callers[] = {
        {"no token", QString(), 401},
        {"a forged token", QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"), 401},
        {"an expired administrator's token", expiring, 401},
        {"a logged-off administrator's token", loggedOff, 401},
        {"the company's id as a token", QStringLiteral("c1"), 401},
        {"branch's token", branch, 403},
    };
    // Every caller tries every call, 6 x 7 = 42 requests. All of them act on the same users, so a
    // single one that got through would also show in the checks after the loops.
    for (const TCaller& caller : callers)
        for (const TCall& call : calls) {
            const auto reply = UserCall(call.Method, call.Path, call.Body, caller.Token);
            EXPECT_EQ(reply.first, caller.Status) << call.Name << " with " << caller.Name;
            // A refusal must not give away a user's name, so the body is searched as well as the
            // status.
            EXPECT_FALSE(reply.second.contains("admin")) << call.Name << " with " << caller.Name;
        }
    // The company's own credentials, as the log-on form has them, open none of these either.
    for (const TCall& call : calls)
        EXPECT_EQ(Call(call.Method, call.Path, call.Body).first, 401) << call.Name;

    // From here on the stored state is checked: both old passwords still work, the account that
    // the create call asked for does not exist, and branch has kept its role.
    EXPECT_TRUE(LogsOn(QStringLiteral("admin"), adminPassword));
    EXPECT_TRUE(LogsOn(QStringLiteral("branch"), branchPassword));
    EXPECT_FALSE(LogsOn(QStringLiteral("eve"), QStringLiteral("Eve-12345")));
    EXPECT_EQ(RoleOf(QStringLiteral("branch")), QStringLiteral("ROLE-BRANCH"));
    EXPECT_TRUE(RoleOf(QStringLiteral("eve")).isEmpty());
}

TEST_P(PortalUserServiceTest, AnAdministratorMaintainsUsersFromASecondClientAddress)
{
    QString other;
    // Takes the last IPv4 address that is not loopback. A machine may well have none, for instance
    // inside a container without a network, and the test is then skipped.
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            other = a.toString();
    if (other.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    // Logged on from the other address, and maintaining users from it.
    QNetworkAccessManager manager;
    QNetworkRequest request(
        QUrl(PortalUserServiceURL(other, m_server->HttpPort()) + QStringLiteral("c1/user/authenticateUser")));
    request.setRawHeader("apiKey", "HMX");
    request.setRawHeader("Authorization",
                         "Basic " + QByteArray("c1:" + WEXHashPassword(QStringLiteral("c1")).toUtf8()).toBase64());
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const auto logOn = Finished(manager.post(
        request, QJsonDocument(QJsonObject{{QStringLiteral("username"), QStringLiteral("admin")},
                                           {QStringLiteral("password"), Password(QStringLiteral("admin"))}})
                     .toJson()));
    const QString admin = QJsonDocument::fromJson(logOn.second).object().value(QStringLiteral("token")).toString();
    // The status is printed with the failure, as an empty token alone does not say whether the
    // server was reached.
    ASSERT_FALSE(admin.isEmpty()) << logOn.first;

    const auto list = UserCall("GET", QStringLiteral("user/getUsersForCompany"), {}, admin, other);
    EXPECT_EQ(list.first, 200);
    EXPECT_EQ(QJsonDocument::fromJson(list.second).array().size(), 3);
    const QJsonObject carol{{QStringLiteral("id"), QStringLiteral("HASH-78")},
                            {QStringLiteral("username"), QStringLiteral("carol")},
                            {QStringLiteral("password"), QStringLiteral("Start-1234")},
                            {QStringLiteral("roleId"), QStringLiteral("ROLE-BRANCH")},
                            {QStringLiteral("active"), true},
                            {QStringLiteral("siteIds"), QJsonArray{QStringLiteral("STH_c1")}}};
    EXPECT_EQ(UserCall("POST", QStringLiteral("/user/createUser"), carol, admin, other).first, 200);
    // The update sends the full record of the user with the role changed, in the same form in
    // which it was created.
    QJsonObject promoted = carol;
    promoted[QStringLiteral("roleId")] = QStringLiteral("ROLE-ADMIN");
    EXPECT_EQ(UserCall("POST", QStringLiteral("user/updateUser"), promoted, admin, other).first, 200);
    EXPECT_EQ(RoleOf(QStringLiteral("carol")), QStringLiteral("ROLE-ADMIN"));
    EXPECT_EQ(UserCall("POST", QStringLiteral("user/changePassword"),
                       {{QStringLiteral("userId"), QStringLiteral("HASH-78")},
                        {QStringLiteral("password"), QStringLiteral("Reset-777")}},
                       admin, other)
                  .second,
              "true");
    // These log-ons go over loopback, so a password set from one address is seen to hold for
    // another.
    EXPECT_TRUE(LogsOn(QStringLiteral("carol"), QStringLiteral("Reset-777")));
    EXPECT_FALSE(LogsOn(QStringLiteral("carol"), QStringLiteral("Start-1234")));
}

TEST_P(PortalUserServiceTest, AUserChangesOnlyTheirOwnPasswordWithTheOldOneOrRightAfterAForcedLogOn)
{
    const QString adminPassword = Password(QStringLiteral("admin"));
    const QString branchPassword = Password(QStringLiteral("branch"));
    const QString branch = TokenOf(QStringLiteral("branch"), branchPassword);
    ASSERT_FALSE(branch.isEmpty());
    // A null old password leaves the field out of the request, which is the case of a user who did
    // not give one; an empty text would be sent as an empty field.
    auto change = [&](const QString& AToken, const QString& AUserId, const QString& ANew,
                      const QString& AOld = QString()) {
        QJsonObject body{{QStringLiteral("userId"), AUserId}, {QStringLiteral("password"), ANew}};
        if (!AOld.isNull())
            body.insert(QStringLiteral("oldPassword"), AOld);
        return UserCall("POST", QStringLiteral("user/changePassword"), body, AToken);
    };
    struct TCase
    {
        const char* Name;
        QString UserId;
        QString Old;
        int Status;
    };
    // The second case sends the administrator's correct password and is still refused: knowing
    // another user's password does not give the right to change it. The last two are about the
    // user's own account and fail for want of the right old password.
    const TCase refused[] = {
        {"another user's, without the old one", QStringLiteral("USR-ADMIN_c1"), QString(), 403},
        {"another user's, with that user's old one", QStringLiteral("USR-ADMIN_c1"), adminPassword, 403},
        {"their own, without the old one", QStringLiteral("USR-BRANCH_c1"), QString(), 403},
        {"their own, with a wrong old one", QStringLiteral("USR-BRANCH_c1"), QStringLiteral("guess"), 403},
    };
    for (const TCase& c : refused)
        EXPECT_EQ(change(branch, c.UserId, QStringLiteral("Mine-555"), c.Old).first, c.Status) << c.Name;
    // The refused changes must have stored nothing, so both users still log on with the passwords
    // they started with.
    EXPECT_TRUE(LogsOn(QStringLiteral("admin"), adminPassword));
    EXPECT_TRUE(LogsOn(QStringLiteral("branch"), branchPassword));
    // The wrong guess above counted as a failure; without this the following log-ons could be held
    // up.
    ForgetFailures();

    // With the old password: the new one logs on, the old one no longer.
    EXPECT_EQ(change(branch, QStringLiteral("USR-BRANCH_c1"), QStringLiteral("Mine-555"), branchPassword).second,
              "true");
    EXPECT_TRUE(LogsOn(QStringLiteral("branch"), QStringLiteral("Mine-555")));
    EXPECT_FALSE(LogsOn(QStringLiteral("branch"), branchPassword));
    // Reading: their own record only.
    EXPECT_EQ(UserCall("GET", QStringLiteral("user/getUser/USR-BRANCH_c1"), {}, branch).first, 200);
    EXPECT_EQ(UserCall("GET", QStringLiteral("user/getUser/USR-ADMIN_c1"), {}, branch).first, 403);

    // A password reset to the user name must be changed at the next log-on: that log-on's token
    // changes the user's own password without the old one, and opens nothing else.
    const QString admin = TokenOf(QStringLiteral("admin"), adminPassword);
    // The new password equals the user name, which is what marks the account for a forced change.
    // The key is given without its suffix here and with it in the calls before.
    ASSERT_EQ(change(admin, QStringLiteral("USR-BRANCH"), QStringLiteral("branch")).second, "true");
    const QString forced = TokenOf(QStringLiteral("branch"), QStringLiteral("branch"));
    ASSERT_FALSE(forced.isEmpty());
    // The same read was allowed with the ordinary token above, so the 403 comes from the pending
    // change alone.
    EXPECT_EQ(UserCall("GET", QStringLiteral("user/getUser/USR-BRANCH_c1"), {}, forced).first, 403);
    EXPECT_EQ(change(forced, QStringLiteral("USR-ADMIN_c1"), QStringLiteral("Taken-1")).first, 403);
    // No old password is sent: the forced log-on has just shown that the user knows it.
    EXPECT_EQ(change(forced, QStringLiteral("USR-BRANCH_c1"), QStringLiteral("Fresh-666")).second, "true");
    EXPECT_TRUE(LogsOn(QStringLiteral("branch"), QStringLiteral("Fresh-666")));
    // Once changed, the token is an ordinary one again: another change needs the old password.
    EXPECT_EQ(change(forced, QStringLiteral("USR-BRANCH_c1"), QStringLiteral("Again-777")).first, 403);
    ForgetFailures();
    EXPECT_TRUE(LogsOn(QStringLiteral("admin"), adminPassword));

    // An administrator who must change a password may do nothing else first (also with the token
    // that set it).
    ASSERT_EQ(change(admin, QStringLiteral("USR-ADMIN"), QStringLiteral("ADMIN")).second, "true");
    // The password ADMIN differs from the name admin only in case and still forces a change. This
    // token listed users or reset a password without trouble before, so the state is looked up for
    // each call and not fixed when the token is issued.
    EXPECT_EQ(UserCall("GET", QStringLiteral("user/getUsersForCompany"), {}, admin).first, 403);
    const QString forcedAdmin = TokenOf(QStringLiteral("admin"), QStringLiteral("ADMIN"));
    ASSERT_FALSE(forcedAdmin.isEmpty());
    EXPECT_EQ(UserCall("GET", QStringLiteral("user/getUsersForCompany"), {}, forcedAdmin).first, 403);
    // Resetting another user's password is normally an administrator's right, but it has to wait
    // until their own password is changed.
    EXPECT_EQ(change(forcedAdmin, QStringLiteral("USR-BRANCH"), QStringLiteral("branch")).first, 403);
    EXPECT_EQ(change(forcedAdmin, QStringLiteral("USR-ADMIN"), QStringLiteral("Boss-888")).second, "true");
    // The same token opens the list again after the change, without another log-on.
    EXPECT_EQ(UserCall("GET", QStringLiteral("user/getUsersForCompany"), {}, forcedAdmin).first, 200);
    // Shows that the refused reset to the user name stored nothing: the password set earlier still
    // logs on.
    EXPECT_TRUE(LogsOn(QStringLiteral("branch"), QStringLiteral("Fresh-666")));

    // A user made inactive is refused with the token of an earlier log-on.
    QJsonObject archived{{QStringLiteral("id"), QStringLiteral("USR-BRANCH_c1")},
                         {QStringLiteral("username"), QStringLiteral("branch")},
                         {QStringLiteral("roleId"), QStringLiteral("ROLE-BRANCH")},
                         {QStringLiteral("active"), false},
                         {QStringLiteral("siteIds"), QJsonArray{QStringLiteral("NTH_c1")}}};
    ASSERT_EQ(UserCall("POST", QStringLiteral("user/updateUser"), archived, forcedAdmin).first, 200);
    EXPECT_EQ(UserCall("GET", QStringLiteral("user/getUser/USR-BRANCH_c1"), {}, branch).first, 401);
}

TEST_P(PortalUserServiceTest, ANewPasswordEndsTheUsersOtherTokens)
{
    const QString adminPassword = Password(QStringLiteral("admin"));
    const QString branchPassword = Password(QStringLiteral("branch"));
    auto change = [&](const QString& AToken, const QString& AUserId, const QString& ANew,
                      const QString& AOld = QString()) {
        // Built as in the test before: the old password goes along only when one is given.
        QJsonObject body{{QStringLiteral("userId"), AUserId}, {QStringLiteral("password"), ANew}};
        if (!AOld.isNull())
            body.insert(QStringLiteral("oldPassword"), AOld);
        return UserCall("POST", QStringLiteral("user/changePassword"), body, AToken);
    };
    // Returns the status of reading the user's own record: 200 while the token holds, 401 once it
    // has been ended.
    auto opens = [&](const QString& AToken) {
        return UserCall("GET", QStringLiteral("user/getUser/USR-BRANCH_c1"), {}, AToken).first;
    };

    // An administrator's reset: every token of the user is refused, the administrator's goes on.
    const QString admin = TokenOf(QStringLiteral("admin"), adminPassword);
    const QString branchDesk = TokenOf(QStringLiteral("branch"), branchPassword);
    const QString branchLaptop = TokenOf(QStringLiteral("branch"), branchPassword);
    // Two log-ons of the same user must be open side by side, or the refusals after the reset
    // would prove nothing.
    ASSERT_EQ(opens(branchDesk), 200);
    ASSERT_EQ(opens(branchLaptop), 200);
    ASSERT_EQ(change(admin, QStringLiteral("USR-BRANCH_c1"), QStringLiteral("Reset-123")).second, "true");
    EXPECT_EQ(opens(branchDesk), 401);
    EXPECT_EQ(opens(branchLaptop), 401);
    // Even the right old password does not help, because the token is refused before the change
    // itself is looked at.
    EXPECT_EQ(change(branchDesk, QStringLiteral("USR-BRANCH_c1"), QStringLiteral("Mine-1"), QStringLiteral("Reset-123"))
                  .first,
              401);
    EXPECT_EQ(UserCall("GET", QStringLiteral("user/getUsersForCompany"), {}, admin).first, 200);

    // A user's own change keeps the token it was made with and ends the others.
    const QString desk = TokenOf(QStringLiteral("branch"), QStringLiteral("Reset-123"));
    // Both tokens come from the password just set. The change below is made with the first, so the
    // second is the one that has to end.
    const QString laptop = TokenOf(QStringLiteral("branch"), QStringLiteral("Reset-123"));
    ASSERT_EQ(
        change(desk, QStringLiteral("USR-BRANCH_c1"), QStringLiteral("Mine-2"), QStringLiteral("Reset-123")).second,
        "true");
    EXPECT_EQ(opens(desk), 200);
    EXPECT_EQ(opens(laptop), 401);
    // Another user's tokens are not touched.
    EXPECT_EQ(UserCall("GET", QStringLiteral("user/getUsersForCompany"), {}, admin).first, 200);
    // A refused change ends nothing.
    EXPECT_EQ(change(desk, QStringLiteral("USR-ADMIN_c1"), QStringLiteral("Taken-1"), adminPassword).first, 403);
    EXPECT_EQ(UserCall("GET", QStringLiteral("user/getUsersForCompany"), {}, admin).first, 200);
}

TEST_P(PortalUserServiceTest, TheServerRecordsTheStandInAddressAndADemoUserCanLogOnToTheSession)
{
    // The port is chosen when the server starts, so the address in the configuration table must
    // have been written after that; it is compared with the port now in use.
    QSqlDatabase db = m_server->Database().Open(QStringLiteral("portal-test"));
    const TResultSet rs = m_server->Database().RunNative(
        db,
        QStringLiteral(
            "SELECT configuration_value FROM configuration WHERE configuration_name = 'WEX_REST_SERVICE_URL'"),
        {});
    ASSERT_EQ(rs.Rows.size(), 1);
    EXPECT_EQ(rs.Rows[0][0].toString(), PortalUserServiceURL(QStringLiteral("127.0.0.1"), m_server->HttpPort()));
    // The empty object lets go of the connection before it is closed, which does here what an
    // inner block does in the helpers.
    db = QSqlDatabase();
    TServerDatabase::Close(QStringLiteral("portal-test"));

    // The same users serve both ways in: the password that works over HTTP also logs a middleware
    // session on.
    auto c = NewClient(true, false);
    EXPECT_EQ(c->Client.Request(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"),
                                {QStringLiteral("branch"), Password(QStringLiteral("branch"))}),
              QVariant(true));
}

// The company, risk and mobile calls are authorised by who logged on, as the user calls are: a
// valid token of an active user, and nothing else (neither the company's secret nor its id).
TEST_P(PortalUserServiceTest, CompanyRiskAndMobileCallsNeedAValidTokenOfAnActiveUser)
{
    const QString branch = QStringLiteral("branch");
    // Writes the flag straight to the table, with -1 for true, and goes past the service. Tokens
    // are left as they are, so a refusal must come from looking at the user when the call is made.
    const auto setActive = [this](const QString& AUser, bool AActive) {
        {
            QSqlDatabase db = m_server->Database().Open(QStringLiteral("portal-active-test"));
            m_server->Database().RunNative(db,
                                           QStringLiteral("UPDATE portal_users SET is_active = ? WHERE user_name = ?"),
                                           {AActive ? -1 : 0, AUser});
        }
        TServerDatabase::Close(QStringLiteral("portal-active-test"));
    };
    const QString secret = CompanySecret();
    // Token and Basic are functions because they have to run just before their request. Tokens
    // made while the table is built would all end when the idle case moves the clock.
    const struct
    {
        const char* Name;
        std::function<QString()> Token;    // the bearer token sent; empty: none
        std::function<QByteArray()> Basic; // else a basic authentication sent instead
        int Status;
    } cases[] = {
        {"no token", [] { return QString(); }, nullptr, 401},
        {"a token never issued", [] { return QStringLiteral("bm90LWEtdG9rZW4tYXQtYWxsLWp1c3QtZ3Vlc3NlZA"); }, nullptr,
         401},
        {"an idle token",
         [&] {
             // The token is issued first and the clock moved after it, past the idle time by one
             // millisecond.
             const QString t = BranchToken();
             m_nowMs += TokenIdleMs + 1;
             return t;
         },
         nullptr, 401},
        {"a token ended by log-off",
         [&] {
             const QString t = BranchToken();
             WithServerDatabase(*m_server, [&](QSqlDatabase& db) { m_server->Tokens().Revoke(db, t); });
             return t;
         },
         nullptr, 401},
        {"the token of a user made inactive",
         [&] {
             const QString t = BranchToken();
             // The user is made inactive only after the log-on, so the token itself was validly
             // issued.
             setActive(branch, false);
             return t;
         },
         nullptr, 401},
        {"the company secret's basic authentication", [] { return QString(); },
         [&] { return "Basic " + ("c1:" + WEXHashPassword(secret).toUtf8()).toBase64(); }, 401},
        {"the company id's basic authentication", [] { return QString(); },
         [] { return "Basic " + ("c1:" + WEXHashPassword(QStringLiteral("c1")).toUtf8()).toBase64(); }, 401},
        // A log-on whose password must be changed first opens only that change.
        {"a log-on that must change its password",
         [&] {
             // Issued directly by the token store, with the last argument saying that the password
             // must be changed. This avoids having to reset the user's password for every request.
             QString t;
             WithServerDatabase(*m_server, [&](QSqlDatabase& db) {
                 t = m_server->Tokens().Issue(db, TTokenPurpose::Portal, branch, QString(), true);
             });
             return t;
         },
         nullptr, 403},
        {"a valid token", [&] { return BranchToken(); }, nullptr, 200},
    };
    // One call for each group of the service that is covered here: settings, risk and mobile.
    const char* const calls[] = {"settings/enquiryEnabled", "risk/riskCheckClient/C1001_c1",
                                 "mobile/countCurrentJobs/BOOKING/B100_c1"};
    for (const auto& c : cases) {
        for (const char* call : calls) {
            SCOPED_TRACE(std::string(c.Name) + " on " + call);
            ForgetFailures();
            // Called before the request is built, as some of these functions also change the clock
            // or the user that the request is then judged by.
            const QString token = c.Token();
            QNetworkAccessManager manager;
            QNetworkRequest request(QUrl(PortalUserServiceURL(QStringLiteral("127.0.0.1"), m_server->HttpPort())
                                         + QStringLiteral("c1/") + QLatin1String(call)));
            if (!token.isEmpty())
                request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
            else if (c.Basic)
                request.setRawHeader("Authorization", c.Basic());
            // The keys the client used to send open nothing either.
            request.setRawHeader("apiKey", "VELDRAN_BRISKO");
            request.setRawHeader("companyId", "c1");
            EXPECT_EQ(Finished(manager.get(request)).first, c.Status);
            // Undoes the case that made the user inactive; the next round logs on as the same
            // user.
            setActive(branch, true);
        }
    }
}

TEST_P(PortalUserServiceTest, CompanyCallsNeedALogOnAndATokenOpensItsPageOnce)
{
    const QString auth = BranchToken();
    ASSERT_FALSE(auth.isEmpty());
    const QJsonObject logIn{{QStringLiteral("password"), Password(QStringLiteral("branch"))},
                            {QStringLiteral("hireCompanyId"), QStringLiteral("c1")},
                            {QStringLiteral("username"), QStringLiteral("branch")},
                            {QStringLiteral("targetName"), QStringLiteral("bookings")}};
    // The public company id is no password.
    EXPECT_EQ(Call("POST", QStringLiteral("login/loginToken"), logIn).first, 401);
    // Compares status and body in one step: the answer to a yes or no setting is the bare text
    // false.
    EXPECT_EQ(CompanyCall("GET", QStringLiteral("settings/enquiryEnabled"), {}, auth),
              (QPair<int, QByteArray>{200, "false"}));

    // The bearer token is valid here, yet the page token is refused: the body's own user name and
    // password are checked as well.
    QJsonObject wrong = logIn;
    wrong.insert(QStringLiteral("password"), QStringLiteral("guess"));
    EXPECT_EQ(CompanyCall("POST", QStringLiteral("login/loginToken"), wrong, auth).first, 401);

    const auto token = CompanyCall("POST", QStringLiteral("login/loginToken"), logIn, auth);
    ASSERT_EQ(token.first, 200);
    // The reply's body is the full address of the page to open, with the one-time token in it.
    const QUrl page(QString::fromUtf8(token.second));
    ASSERT_TRUE(page.isValid()) << token.second.toStdString();
    EXPECT_EQ(page.scheme(), QStringLiteral("http"));
    // CompanyCall puts the service address and the company in front, so that part is cut off the
    // path. The page is then opened through the same server and port.
    const QString path = page.path().mid(QStringLiteral("/portal/c1/").size());
    const auto opened = CompanyCall("GET", path, {}, auth);
    EXPECT_EQ(opened.first, 200);
    EXPECT_TRUE(opened.second.contains("bookings"));
    // Opening the page used the token up, so the very same address is refused the second time.
    EXPECT_EQ(CompanyCall("GET", path, {}, auth).first, 401);

    // Bookings live in this server, not on the portal: a portal error reply says so.
    const auto summary = CompanyCall("GET", QStringLiteral("booking/getQuoteSummary/B1_c1"), {}, auth);
    EXPECT_TRUE(QJsonDocument::fromJson(summary.second).object().contains(QStringLiteral("errorMessage")));
}

// The mobile daily diary and the tracker page open behind their one-time login tokens.
TEST_P(PortalUserServiceTest, TheMobileJobStateAndTrackerPagesOpenByNameOnce)
{
    const QString auth = BranchToken();
    ASSERT_FALSE(auth.isEmpty());
    // Each target gets a page token of its own, since one that has been opened cannot be used
    // again.
    for (const char* target : {"DISPLAY_MOBILE_JOB_STATE", "VIEW_VEHICLE_TRACKER"}) {
        const QJsonObject logIn{{QStringLiteral("password"), Password(QStringLiteral("branch"))},
                                {QStringLiteral("hireCompanyId"), QStringLiteral("c1")},
                                {QStringLiteral("username"), QStringLiteral("branch")},
                                {QStringLiteral("targetName"), QString::fromLatin1(target)}};
        const auto token = CompanyCall("POST", QStringLiteral("login/loginToken"), logIn, auth);
        ASSERT_EQ(token.first, 200) << target;
        const QUrl page(QString::fromUtf8(token.second));
        // The address ends with the name of the page asked for, and the page itself shows that
        // name too; a token that led to a wrong page would fail one of the two.
        EXPECT_TRUE(page.path().endsWith(QLatin1String(target))) << token.second.toStdString();
        const QString path = page.path().mid(QStringLiteral("/portal/c1/").size());
        const auto opened = CompanyCall("GET", path, {}, auth);
        EXPECT_EQ(opened.first, 200) << target;
        EXPECT_TRUE(opened.second.contains(target)) << opened.second.toStdString();
        EXPECT_EQ(CompanyCall("GET", path, {}, auth).first, 401) << target;
    }
}

// Names and keys of the users holding a privilege, for any logged-on user; nobody else.
TEST_P(PortalUserServiceTest, TheUsersOfAPrivilegeAreListedForAnyLoggedOnUser)
{
    const QString auth = BranchToken();
    ASSERT_FALSE(auth.isEmpty());
    const auto listed = CompanyCall("GET", QStringLiteral("user/getUsersForCompany?privilege=mobile-access"), {}, auth);
    ASSERT_EQ(listed.first, 200) << listed.second.toStdString();
    QStringList names;
    for (const QJsonValue& user : QJsonDocument::fromJson(listed.second).array()) {
        names << user.toObject().value(QStringLiteral("username")).toString();
        // The exact set of fields is compared, so a role, a site or a password added to this reply
        // would fail the test. QJsonObject gives its keys in alphabetical order.
        EXPECT_EQ(user.toObject().keys(), (QStringList{QStringLiteral("id"), QStringLiteral("username")}));
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("admin"), QStringLiteral("branch")}));
    // A privilege that nobody holds gives an empty list and not an error.
    const auto none = CompanyCall("GET", QStringLiteral("user/getUsersForCompany?privilege=no-such"), {}, auth);
    EXPECT_EQ(none, (QPair<int, QByteArray>{200, "[]"}));
    EXPECT_EQ(CompanyCall("GET", QStringLiteral("user/getUsersForCompany?privilege=mobile-access"), {},
                          QStringLiteral("forged"))
                  .first,
              401);
    // Without the privilege the whole list stays the administrators'.
    EXPECT_EQ(CompanyCall("GET", QStringLiteral("user/getUsersForCompany"), {}, auth).first, 401);
}

// The web bookings address follows the company's setting; a call the stand-in does not offer is
// a portal error reply that names it, not an HTTP failure.
TEST_P(PortalUserServiceTest, TheWebBookingsAddressComesFromTheSettingAndAnUnofferedCallIsNamed)
{
    const QString auth = BranchToken();
    ASSERT_FALSE(auth.isEmpty());
    // Removes the row first, so that no second one is made and a null value leaves the setting
    // missing. An empty text stores a row with an empty value; the cases below need both.
    const auto setting = [this](const char* AValue) {
        QSqlDatabase db = m_server->Database().Open(QStringLiteral("portal-qvlweb"));
        m_server->Database().RunNative(
            db, QStringLiteral("DELETE FROM configuration WHERE configuration_name = 'QVLWEB2_BASE_ADDRESS'"), {});
        if (AValue)
            m_server->Database().RunNative(
                db,
                QStringLiteral("INSERT INTO configuration (configuration_name, configuration_value) "
                               "VALUES ('QVLWEB2_BASE_ADDRESS', ?)"),
                {QString::fromLatin1(AValue)});
        db = QSqlDatabase();
        TServerDatabase::Close(QStringLiteral("portal-qvlweb"));
    };
    const auto errorOf = [](const QByteArray& ABody) {
        return QJsonDocument::fromJson(ABody).object().value(QStringLiteral("errorMessage")).toString();
    };
    // The company's basic authentication is sent here without a user's token and is refused.
    EXPECT_EQ(Call("GET", QStringLiteral("login/getQvlwebUrl"), {}, QString(), QStringLiteral("c1")).first, 401);
    const auto seeded = CompanyCall("GET", QStringLiteral("login/getQvlwebUrl"), {}, auth);
    EXPECT_EQ(seeded, (QPair<int, QByteArray>{200, "bookings.quorvel.example/"})) << "the demonstration company's";

    const struct
    {
        const char* Setting;
        const char* Body; // the reply on 200
        bool Error;
    } cases[] = {
        {"https://book.hire.example/", "book.hire.example/", false},
        {"http://book.hire.example", "book.hire.example", false},
        {"book.hire.example/web", "book.hire.example/web", false},
        {"", "", true},
        {nullptr, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Setting ? c.Setting : "no setting");
        setting(c.Setting);
        const auto reply = CompanyCall("GET", QStringLiteral("login/getQvlwebUrl"), {}, auth);
        // The status is 200 even when the setting is missing; the error message in the body is
        // what tells the client, and it has to name the setting.
        EXPECT_EQ(reply.first, 200);
        if (c.Error)
            EXPECT_TRUE(errorOf(reply.second).contains(QStringLiteral("QVLWEB2_BASE_ADDRESS")))
                << reply.second.toStdString();
        else
            EXPECT_EQ(reply.second, QByteArray(c.Body));
    }

    // The list covers an unknown call for two methods in a known group, an unknown setting and an
    // unknown group; all get the same wording.
    for (const auto& [method, path] :
         {std::pair{"GET", "login/noSuchCall"}, std::pair{"POST", "login/noSuchCall"},
          std::pair{"GET", "settings/noSuchSetting"}, std::pair{"GET", "nogroup/call/1"}}) {
        SCOPED_TRACE(path);
        const auto reply = CompanyCall(method, QString::fromLatin1(path), {}, auth);
        EXPECT_EQ(reply.first, 200);
        // The message repeats the method and the path without the company, for example "GET
        // login/noSuchCall" after the fixed text.
        EXPECT_EQ(errorOf(reply.second),
                  QStringLiteral("The portal does not offer %1 %2").arg(QLatin1String(method), QLatin1String(path)));
    }
}

// The tests of this suite that follow further down are included as well, as GoogleTest puts the
// backends and the tests together when it starts and not at this line.
INSTANTIATE_TEST_SUITE_P(Backends, PortalUserServiceTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

TEST_P(PortalUserServiceTest, TheRiskSystemFindsNoMatchesAndTakesOnlyTheTwoAnswers)
{
    const QString auth = BranchToken();
    ASSERT_FALSE(auth.isEmpty());
    EXPECT_EQ(
        Call("GET", QStringLiteral("risk/riskCheckClient/HASH-C1001_c1"), {}, QString(), QStringLiteral("c1")).first,
        401);
    // Both checks answer in the same form: a key of their own, the entity asked about and a list
    // of matches, which is empty here.
    for (const char* function : {"riskCheckClient", "riskCheckBooking"}) {
        const auto reply = CompanyCall("GET", QStringLiteral("risk/%1/B100_c1").arg(QLatin1String(function)), {}, auth);
        ASSERT_EQ(reply.first, 200) << function;
        const QJsonObject check = QJsonDocument::fromJson(reply.second).object();
        // The check's key has 36 characters, the length of a UUID written with hyphens and without
        // braces.
        EXPECT_EQ(check.value(QStringLiteral("id")).toString().size(), 36);
        EXPECT_EQ(check.value(QStringLiteral("entityId")).toString(), QStringLiteral("B100_c1"));
        EXPECT_TRUE(check.value(QStringLiteral("riskEntries")).toArray().isEmpty());
    }
    // The key chk-1 was not given out by the checks above and the answer is still taken. What
    // decides between 200 and 400 is the last part of the path.
    EXPECT_EQ(CompanyCall("PUT", QStringLiteral("risk/recordUserRiskResponse/chk-1/MATCH_ABORT"), {}, auth).first, 200);
    EXPECT_EQ(CompanyCall("PUT", QStringLiteral("risk/recordUserRiskResponse/chk-1/MAYBE"), {}, auth).first, 400);
}

TEST_P(PortalUserServiceTest, TheBrokerServiceNamesAKnownTariffScheme)
{
    const QString auth = BranchToken();
    ASSERT_FALSE(auth.isEmpty());
    EXPECT_EQ(
        Call("GET", QStringLiteral("broker/getSchemeDetailsForBooking/sch-north"), {}, QString(), QStringLiteral("c1"))
            .first,
        401);
    const auto known = CompanyCall("GET", QStringLiteral("broker/getSchemeDetailsForBooking/sch-north"), {}, auth);
    ASSERT_EQ(known.first, 200);
    EXPECT_EQ(QJsonDocument::fromJson(known.second).object().value(QStringLiteral("name")).toString(),
              QStringLiteral("Northern Network Scheme"));
    // An unknown scheme gives an error message and no name, so the client cannot take the reply
    // for a scheme with an empty name.
    const auto unknown = CompanyCall("GET", QStringLiteral("broker/getSchemeDetailsForBooking/sch-none"), {}, auth);
    EXPECT_TRUE(QJsonDocument::fromJson(unknown.second).object().contains(QStringLiteral("errorMessage")))
        << unknown.second.toStdString();
    EXPECT_FALSE(QJsonDocument::fromJson(unknown.second).object().contains(QStringLiteral("name")));
}

TEST_P(PortalUserServiceTest, TheBrokerServiceNamesTheSupplierOfAPlacedBooking)
{
    {
        // The booking is written directly with the three broker columns that the call reads: its
        // broker key, the supplier and the supplier's location.
        QSqlDatabase db = m_server->Database().Open(QStringLiteral("portal-supplier-test"));
        m_server->Database().RunNative(
            db,
            QStringLiteral("INSERT INTO \"Booking\" (\"Booking No\", \"Status\", BROKER_BOOKING_ID, SUPPLIER_ID, "
                           "SUPPLIER_LOCATION_ID) VALUES ('PB1', 'BOOKING', 'BRK-P1', "
                           "'7a1e2b3c-4d5e-4f60-8172-000000000202', 'LOC-9')"),
            {});
    }
    TServerDatabase::Close(QStringLiteral("portal-supplier-test"));
    const QString auth = BranchToken();
    ASSERT_FALSE(auth.isEmpty());
    const auto known = CompanyCall("GET", QStringLiteral("broker/getSupplierAndLocationName/BRK-P1"), {}, auth);
    ASSERT_EQ(known.first, 200);
    const QJsonObject names = QJsonDocument::fromJson(known.second).object();
    EXPECT_EQ(names.value(QStringLiteral("supplierName")).toString(), QStringLiteral("EASTGATE TYRES"));
    // The location's stored key comes back as its name here, while the supplier's key is turned
    // into the supplier's name.
    EXPECT_EQ(names.value(QStringLiteral("supplierLocationName")).toString(), QStringLiteral("LOC-9"));
    // A broker key that no booking has is answered with an error message, as for an unknown
    // scheme.
    const auto unknown = CompanyCall("GET", QStringLiteral("broker/getSupplierAndLocationName/BRK-NONE"), {}, auth);
    EXPECT_TRUE(QJsonDocument::fromJson(unknown.second).object().contains(QStringLiteral("errorMessage")))
        << unknown.second.toStdString();
}

TEST_P(PortalUserServiceTest, TheBrokerAvailabilityPageAnswersASearchWithAToken)
{
    {
        QSqlDatabase db = m_server->Database().Open(QStringLiteral("portal-find-test"));
        const TResultSet rs = m_server->Database().RunNative(
            db,
            QStringLiteral(
                "SELECT configuration_value FROM configuration WHERE configuration_name = 'KTN_BASE_ADDRESS'"),
            {});
        // Checked before the first row is read, as there is nothing to index when the setting was
        // not written.
        ASSERT_FALSE(rs.Rows.isEmpty());
        EXPECT_EQ(rs.Rows[0][0].toString(),
                  BrokerAvailabilityBaseURL(QStringLiteral("127.0.0.1"), m_server->HttpPort()));
    }
    TServerDatabase::Close(QStringLiteral("portal-find-test"));
    // Sends a plain GET without any header, as a browser would when it opens the address; all the
    // page gets is its query.
    const auto get = [this](const QString& AQuery) {
        QNetworkAccessManager manager;
        return Finished(manager.get(QNetworkRequest(
            QUrl(QStringLiteral("http://127.0.0.1:%1/quorvel/find?").arg(m_server->HttpPort()) + AQuery))));
    };
    EXPECT_EQ(get(QStringLiteral("location=AB1%202CD")).first, 401);
    // The query is percent-encoded: %20 is a blank, so the page must show AB1 2CD, and %3Cb%3E is
    // a tag in angle brackets, which must appear in its escaped form.
    const auto page =
        get(QStringLiteral("token=tok-1&location=AB1%202CD&groupId=%3Cb%3E&startDate=2064-04-08T09:00:00"));
    ASSERT_EQ(page.first, 200);
    EXPECT_TRUE(page.second.contains("AB1 2CD"));
    EXPECT_TRUE(page.second.contains("2064-04-08T09:00:00"));
    // Values reach the page as text only.
    EXPECT_TRUE(page.second.contains("&lt;b&gt;"));
}

TEST_P(PortalUserServiceTest, ThePortalCreatesAClientsUserOncePerEmailAddressAndAnswersItsError)
{
    const QString auth = BranchToken();
    ASSERT_FALSE(auth.isEmpty());
    // The body of the reply is the error text, and an empty body means that the user was created;
    // the status is 200 either way.
    const auto invite = [&](const char* AClient, const char* AEmail, const char* AFirst, const char* ALast) {
        return CompanyCall("POST", QStringLiteral("portal/createUser"),
                           {{QStringLiteral("clientId"), QString::fromLatin1(AClient)},
                            {QStringLiteral("emailAddress"), QString::fromLatin1(AEmail)},
                            {QStringLiteral("contactPhoneNo"), QStringLiteral("07700 900123")},
                            {QStringLiteral("firstName"), QString::fromLatin1(AFirst)},
                            {QStringLiteral("lastName"), QString::fromLatin1(ALast)}},
                           auth);
    };
    // Without a log-on nothing is created.
    EXPECT_EQ(Call("POST", QStringLiteral("portal/createUser"), {{QStringLiteral("clientId"), QStringLiteral("C1_c1")}})
                  .first,
              401);
    // The cases build on each other. The second repeats the first address in other letter case and
    // is refused, with the address quoted as it was typed. The last uses an address that two
    // refused cases sent before, so it succeeds only if those stored nothing.
    const struct
    {
        const char* Client;
        const char* Email;
        const char* First;
        const char* Last;
        const char* Error;
    } cases[] = {
        {"%23C1001_c1", "anna.parker@example.org", "ANNA", "PARKER", ""},
        {"%23C1002_c1", "Anna.Parker@Example.org", "ANNA", "PARKER",
         "A portal user with the email address Anna.Parker@Example.org already exists"},
        {"", "pat@example.org", "PAT", "LEE", "A client id is required"},
        {"%23C1003_c1", "no-address", "PAT", "LEE", "A valid email address is required"},
        {"%23C1003_c1", "pat@example.org", "", "LEE", "A first and a last name are required"},
        {"%23C1003_c1", "pat@example.org", "PAT", "LEE", ""},
    };
    for (const auto& c : cases) {
        const auto reply = invite(c.Client, c.Email, c.First, c.Last);
        EXPECT_EQ(reply.first, 200) << c.Email;
        EXPECT_EQ(QString::fromUtf8(reply.second), QString::fromLatin1(c.Error)) << c.Email;
    }
    QSqlDatabase db = m_server->Database().Open(QStringLiteral("portal-clients"));
    const TResultSet rows = m_server->Database().RunNative(
        db,
        QStringLiteral(
            "SELECT client_id, email_address, first_name, last_name FROM portal_client_users ORDER BY client_id"),
        {});
    QStringList stored;
    for (const QVariantList& row : rows.Rows)
        stored.append(row[0].toString() + u'|' + row[1].toString() + u'|' + row[2].toString() + u'|'
                      + row[3].toString());
    db = QSqlDatabase();
    TServerDatabase::Close(QStringLiteral("portal-clients"));
    // Six requests leave two rows. The client key is kept as it was sent, so the %23 in it is not
    // turned into a number sign.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("%23C1001_c1|anna.parker@example.org|ANNA|PARKER"),
                                   QStringLiteral("%23C1003_c1|pat@example.org|PAT|LEE")}));
}

// The password hashes a server stores take the work factor of its settings: the first
// administrator's and the demonstration users'; a password still checks against its hash.
TEST_P(ServerTest, StoredPasswordHashesTakeTheServersWorkFactor)
{
    // A database of its own, so that the first start and its administrator are made with the
    // options below. It is declared before the server and is therefore destroyed after it.
    TTestDatabase db(GetParam());
    TAppServerOptions o;
    o.Listen = false;
    o.DatabaseUrl = db.UrlText();
    // The count is expected unchanged in the stored rows below, so it must reach every place that
    // makes a password hash.
    o.PasswordIterations = 1234;
    o.SyncCommits = TestSyncCommits;
    TAppServer server(o, m_key);
    // Init makes the administrator on the new database and returns the password, which is kept for
    // the check at the end.
    const QString password = server.Init();
    ASSERT_FALSE(password.isEmpty());
    server.Start();
    server.SeedDemoUsers();
    const TResultSet rs =
        RunOnServer(server, QStringLiteral("SELECT user_name, iterations FROM portal_users ORDER BY user_name"));
    QStringList stored;
    for (const QVariantList& row : rs.Rows)
        stored.append(row[0].toString() + u'=' + row[1].toString());
    // The two rows come from different paths, the administrator from Init and branch from
    // SeedDemoUsers, so both have to use the setting.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("admin=1234"), QStringLiteral("branch=1234")}));
    WithServerDatabase(server, [&](QSqlDatabase& c) {
        // Verification has to work with the count stored beside the hash. One character added to
        // the password must make it fail.
        EXPECT_TRUE(TPortalUsers::Verify(server.Database(), c, QStringLiteral("admin"), password));
        EXPECT_FALSE(TPortalUsers::Verify(server.Database(), c, QStringLiteral("admin"), password + u'x'));
    });
    server.Stop();
}

TEST_P(PortalUserServiceTest, TheTrackerAlertCountHoldsTheUnresolvedAlertsOfTheSitesAsked)
{
    const QString token = BranchToken();
    ASSERT_FALSE(token.isEmpty());
    // Keys are site keys with the company suffix, separated by commas and matched without regard
    // to case. W has no open alerts and HQ has 2, so asking for both gives 0 + 2 = 2.
    const struct
    {
        const char* Keys;
        const char* Count;
    } cases[] = {{"HQ_c1", "2"}, {"hq_c1", "2"}, {"W_c1,HQ_c1", "2"}, {"W_c1", "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(CompanyCall("GET", QStringLiteral("tracker/countUnresolvedAlerts/") + QLatin1String(c.Keys), {}, token),
                  (QPair<int, QByteArray>{200, c.Count}))
            << c.Keys;
    // The empty token leaves the header out, and the count is then refused like the other company
    // calls.
    EXPECT_EQ(CompanyCall("GET", QStringLiteral("tracker/countUnresolvedAlerts/HQ_c1"), {}, QString()).first, 401);
}
