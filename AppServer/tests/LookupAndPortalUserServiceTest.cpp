#include "ServerFixture.h"

#include "AppServer/LookupServices.h"
#include "AppServer/BrokerAvailabilityPage.h"
#include "AppServer/PortalUserService.h"
#include "portal/uWEXPkey.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwExceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace {

const QStringList LookupEntries = {
    QStringLiteral("Group"), QStringLiteral("Setup"), QStringLiteral("Source"), QStringLiteral("Site Details"),
    QStringLiteral("SITE_MANAGE"), QStringLiteral("SECUSERDEFS"), QStringLiteral("SECROLE"), QStringLiteral("SECCONITEMS"),
    QStringLiteral("BOOK_CRES_ACTION_REASONS"), QStringLiteral("DESCITEM"), QStringLiteral("Make and Model"),
    QStringLiteral("LICENCE_TYPE"), QStringLiteral("RENTAL_AGREEMENTS"), QStringLiteral("notes_history_type"),
    QStringLiteral("Conviction Codes"), QStringLiteral("VEH_CATEGORY"), QStringLiteral("FUEL"), QStringLiteral("TRANSMISSION"),
    QStringLiteral("GROUP_TYPE"), QStringLiteral("VEHICLE_CATEGORY_TYPE"), QStringLiteral("CORPORATE_DATA_CONFIG"),
    QStringLiteral("CHECKOUT_IDENTIFICATION"), QStringLiteral("ITEMCAT"), QStringLiteral("MethodOfPayment"),
    QStringLiteral("REFERRER"), QStringLiteral("BOOKING_LOCK_REASON"),
    QStringLiteral("select distinct t.\"Rate\" from tariff t"),
    QStringLiteral("select s.fullname, s.userid, sd.\"Site Name\", sd.\"Site ID\" from secuserdefs s left outer join "
                   "\"Site Details\" sd on sd.\"Site ID\" = s.ownsite where (s.mobile_user <> 0) and (s.archived = 0)"),
};

int RowCount(const QVariant& AElement)
{
    TkbmMemTable table;
    table.LoadFromVariant(AElement);
    return table.RecordCount();
}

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
    const QVariantList reply =
        c->Client.Request(QStringLiteral("INITIALIZE"), QString(), QStringLiteral("REFRESH_DATA"), QVariantList(LookupEntries.begin(), LookupEntries.end()))
            .toList();
    ASSERT_EQ(reply.size(), 28);
    for (int i = 0; i < reply.size(); ++i)
        EXPECT_EQ(reply[i].metaType().id(), QMetaType::QByteArray) << LookupEntries[i].toStdString();
    EXPECT_EQ(RowCount(reply[0]), 4);    // groups
    EXPECT_EQ(RowCount(reply[3]), 5);    // sites
    EXPECT_EQ(RowCount(reply[6]), 2);    // roles
    EXPECT_EQ(RowCount(reply[25]), 2);   // lock reasons
    EXPECT_EQ(RowCount(reply[26]), 4);   // distinct rates: STD, STANDARD, VANS, WEEKEND
    EXPECT_TRUE(FieldNames(reply[3]).contains(QStringLiteral("Site Name")));
    // The booking search and the check-out list the second identifications by this column.
    EXPECT_TRUE(FieldNames(reply[21]).contains(QStringLiteral("CHECKOUT_IDENTIFICATION"), Qt::CaseInsensitive));
    EXPECT_EQ(RowCount(reply[21]), 2);
}

TEST_P(ServerTest, TheLookupReplyCarriesNoPasswordColumnAndEmptyElementsForUnknownEntries)
{
    m_server->SeedDemoUsers();
    auto c = NewClient();
    const QVariantList reply =
        c->Client.Request(QStringLiteral("INITIALIZE"), QString(), QStringLiteral("REFRESH_DATA"),
                          {QStringLiteral("SECURITY_SECUSER"), QStringLiteral("SECUSERDEFS"), QStringLiteral("portal_users"),
                           QStringLiteral("select * from portal_users"), QStringLiteral("queries"), QString(),
                           QStringLiteral("security_groups")})
            .toList();
    ASSERT_EQ(reply.size(), 7);
    const QStringList secUser = FieldNames(reply[0]);
    EXPECT_TRUE(secUser.contains(QStringLiteral("LOGINNAME"), Qt::CaseInsensitive));
    for (const QStringList& names : {secUser, FieldNames(reply[1])})
        for (const QString& name : names) {
            EXPECT_FALSE(name.contains(QLatin1String("PWD"), Qt::CaseInsensitive)) << name.toStdString();
            EXPECT_FALSE(name.contains(QLatin1String("PWORD"), Qt::CaseInsensitive)) << name.toStdString();
            EXPECT_FALSE(name.contains(QLatin1String("PASSWORD"), Qt::CaseInsensitive)) << name.toStdString();
        }
    EXPECT_EQ(RowCount(reply[1]), 2);   // the two demonstration users
    for (int i = 2; i < 6; ++i)
        EXPECT_FALSE(reply[i].isValid()) << i;
    // Entries are matched without regard to case.
    EXPECT_EQ(RowCount(reply[6]), 2);

    TResultSet rs;
    rs.Columns = {{QStringLiteral("LOGINNAME")}, {QStringLiteral("pwd")}, {QStringLiteral("HashedPassword")}, {QStringLiteral("FULLNAME")}};
    rs.Rows = {{QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("Ann")}};
    const TResultSet kept = WithoutPasswordColumns(rs);
    ASSERT_EQ(kept.Columns.size(), 2);
    EXPECT_EQ(kept.Rows[0], (QVariantList{QStringLiteral("a"), QStringLiteral("Ann")}));
}

TEST_P(ServerTest, BeforeLogOnTheLookupRequestAnswersOnlyTheSites)
{
    auto c = NewClient(true, false);
    const QVariantList reply =
        c->Client.Request(QStringLiteral("INITIALIZE"), QString(), QStringLiteral("REFRESH_DATA"),
                          {QStringLiteral("Group"), QStringLiteral("site details"), QStringLiteral("SECUSERDEFS"),
                           QStringLiteral("SECCONITEMS")})
            .toList();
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
        if (IsSkipped())
            return;
        m_server->Stop();
        m_server.reset();
        TAppServerOptions o;
        o.Port = 0;
        o.DatabaseUrl = m_db->UrlText();
        o.HttpListen = true;
        m_server = std::make_unique<TAppServer>(o, m_key);
        m_server->Start();
        m_users = m_server->SeedDemoUsers();
    }

    // Status and body of AReply once it has finished.
    static QPair<int, QByteArray> Finished(QNetworkReply* AReply)
    {
        QEventLoop loop;
        QObject::connect(AReply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QPair<int, QByteArray> out{AReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), AReply->readAll()};
        AReply->deleteLater();
        return out;
    }

    // Status and body of one request to the user service of company "c1".
    QPair<int, QByteArray> Call(const QByteArray& AMethod, const QString& APath, const QJsonObject& ABody = {},
                                const QString& AApiKey = QStringLiteral("HMX"), const QString& ACompany = QStringLiteral("c1"),
                                const QString& APassword = QString())
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(PortalUserServiceURL(QStringLiteral("127.0.0.1"), m_server->HttpPort()) + ACompany + u'/' + APath));
        request.setRawHeader("apiKey", AApiKey.toUtf8());
        request.setRawHeader("Authorization",
                             "Basic " + (ACompany.toUtf8() + ':' +
                                         (APassword.isNull() ? WEXHashPassword(ACompany) : APassword).toUtf8())
                                            .toBase64());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        return Finished(AMethod == "POST"  ? manager.post(request, QJsonDocument(ABody).toJson())
                        : AMethod == "PUT" ? manager.put(request, QByteArray())
                                           : manager.get(request));
    }

    // The company secret the demonstration seed generated.
    QString CompanySecret()
    {
        const QString name = QStringLiteral("portal-secret-test");
        QString secret;
        {
            QSqlDatabase db = m_server->Database().Open(name);
            const TResultSet rs = m_server->Database().RunNative(
                db, QStringLiteral("SELECT configuration_value FROM secret_setting WHERE configuration_name = ?"),
                {QStringLiteral("WEX_COMPANY_SECRET")});
            secret = rs.Rows.isEmpty() ? QString() : rs.Rows[0][0].toString();
        }
        TServerDatabase::Close(name);
        return secret;
    }

    QString Password(const QString& AUser) const
    {
        for (const auto& u : m_users)
            if (u.first == AUser)
                return u.second;
        return QString();
    }

    QList<QPair<QString, QString>> m_users;
};

TEST_P(PortalUserServiceTest, AuthenticatesWithTheRightPasswordOnlyAndNeverReturnsOne)
{
    ASSERT_FALSE(Password(QStringLiteral("branch")).isEmpty());
    const auto ok = Call("POST", QStringLiteral("user/authenticateUser"),
                         {{QStringLiteral("hireCompanyId"), QStringLiteral("c1")}, {QStringLiteral("username"), QStringLiteral("branch")},
                          {QStringLiteral("password"), Password(QStringLiteral("branch"))}});
    ASSERT_EQ(ok.first, 200);
    const QJsonObject user = QJsonDocument::fromJson(ok.second).object();
    EXPECT_EQ(user.value(QStringLiteral("id")).toString(), QStringLiteral("USR-BRANCH_c1"));
    EXPECT_EQ(user.value(QStringLiteral("roleId")).toString(), QStringLiteral("ROLE-BRANCH"));
    EXPECT_EQ(user.value(QStringLiteral("siteIds")).toArray().first().toString(), QStringLiteral("NTH_c1"));
    EXPECT_TRUE(user.value(QStringLiteral("active")).toBool());
    EXPECT_FALSE(user.contains(QStringLiteral("password")));

    const auto wrong = Call("POST", QStringLiteral("user/authenticateUser"),
                            {{QStringLiteral("username"), QStringLiteral("branch")}, {QStringLiteral("password"), QStringLiteral("guess")}});
    EXPECT_EQ(wrong.first, 200);
    EXPECT_TRUE(wrong.second.isEmpty());

    // Without the company's credentials or the API key nothing is served.
    EXPECT_EQ(Call("GET", QStringLiteral("user/getUsersForCompany"), {}, QStringLiteral("nope")).first, 401);
}

TEST_P(PortalUserServiceTest, ListsCreatesUpdatesAndChangesPasswords)
{
    const auto list = Call("GET", QStringLiteral("user/getUsersForCompany"));
    ASSERT_EQ(list.first, 200);
    // The two demonstration users and the suites' test user.
    QStringList listed;
    for (const QJsonValue& u : QJsonDocument::fromJson(list.second).array())
        listed.append(u.toObject().value(QStringLiteral("username")).toString());
    EXPECT_EQ(listed, (QStringList{QStringLiteral("admin"), QStringLiteral("branch"), QStringLiteral("test")}));
    EXPECT_FALSE(list.second.contains("password"));

    const auto names = Call("GET", QStringLiteral("user/getUsernamesByPrivilege/quorvel-desktop-access"));
    EXPECT_EQ(QJsonDocument::fromJson(names.second).array(), (QJsonArray{QStringLiteral("admin"), QStringLiteral("branch")}));

    const QJsonObject newUser{{QStringLiteral("id"), QStringLiteral("HASH-77")}, {QStringLiteral("username"), QStringLiteral("carol")},
                              {QStringLiteral("password"), QStringLiteral("Start-1234")}, {QStringLiteral("roleId"), QStringLiteral("ROLE-BRANCH")},
                              {QStringLiteral("active"), true}, {QStringLiteral("siteIds"), QJsonArray{QStringLiteral("STH_c1")}},
                              {QStringLiteral("restrictLogonToHomeSites"), true}};
    const auto created = Call("POST", QStringLiteral("/user/createUser"), newUser);
    ASSERT_EQ(created.first, 200);
    EXPECT_EQ(QJsonDocument::fromJson(created.second).object().value(QStringLiteral("id")).toString(), QStringLiteral("HASH-77_c1"));
    // Keys travel in the client's portal form, which the server reads back whole.
    QJsonObject dotted = newUser;
    dotted[QStringLiteral("id")] = TWEXPkey::EncodePkeyWithSuffix(QStringLiteral("k.1/2 x_y"), QStringLiteral("c1"));
    dotted[QStringLiteral("username")] = QStringLiteral("dora");
    const auto createdDotted = Call("POST", QStringLiteral("/user/createUser"), dotted);
    ASSERT_EQ(createdDotted.first, 200);
    EXPECT_EQ(TWEXPkey::SplitPkey(QJsonDocument::fromJson(createdDotted.second).object().value(QStringLiteral("id")).toString()).Pkey,
              QStringLiteral("k.1/2 x_y"));
    const auto loaded = Call("GET", QStringLiteral("user/getUser/HASH-77_c1"));
    EXPECT_TRUE(QJsonDocument::fromJson(loaded.second).object().value(QStringLiteral("restrictLogonToHomeSites")).toBool());

    QJsonObject archived = newUser;
    archived[QStringLiteral("active")] = false;
    EXPECT_EQ(Call("POST", QStringLiteral("user/updateUser"), archived).first, 200);
    const auto inactive = Call("POST", QStringLiteral("user/authenticateUser"),
                               {{QStringLiteral("username"), QStringLiteral("carol")}, {QStringLiteral("password"), QStringLiteral("Start-1234")}});
    EXPECT_FALSE(QJsonDocument::fromJson(inactive.second).object().value(QStringLiteral("active")).toBool(true));

    const auto changed = Call("POST", QStringLiteral("user/changePassword"),
                              {{QStringLiteral("userId"), QStringLiteral("HASH-77")}, {QStringLiteral("password"), QStringLiteral("New-5678")}});
    EXPECT_EQ(changed.second, "true");
    const auto old = Call("POST", QStringLiteral("user/authenticateUser"),
                          {{QStringLiteral("username"), QStringLiteral("carol")}, {QStringLiteral("password"), QStringLiteral("Start-1234")}});
    EXPECT_TRUE(old.second.isEmpty());
    EXPECT_EQ(Call("POST", QStringLiteral("user/changePassword"),
                   {{QStringLiteral("userId"), QStringLiteral("nobody")}, {QStringLiteral("password"), QStringLiteral("x")}})
                  .second,
              "false");
}

TEST_P(PortalUserServiceTest, TheServerRecordsTheStandInAddressAndADemoUserCanLogOnToTheSession)
{
    QSqlDatabase db = m_server->Database().Open(QStringLiteral("portal-test"));
    const TResultSet rs = m_server->Database().RunNative(
        db, QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = 'WEX_REST_SERVICE_URL'"), {});
    ASSERT_EQ(rs.Rows.size(), 1);
    EXPECT_EQ(rs.Rows[0][0].toString(), PortalUserServiceURL(QStringLiteral("127.0.0.1"), m_server->HttpPort()));
    db = QSqlDatabase();
    TServerDatabase::Close(QStringLiteral("portal-test"));

    auto c = NewClient(true, false);
    EXPECT_EQ(c->Client.Request(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"),
                                {QStringLiteral("branch"), Password(QStringLiteral("branch"))}),
              QVariant(true));
}

TEST_P(PortalUserServiceTest, CompanyCallsNeedTheSecretAndATokenOpensItsPageOnce)
{
    const QString secret = CompanySecret();
    ASSERT_GE(secret.size(), 20);
    const QString auth = WEXHashPassword(secret);
    const QJsonObject logIn{{QStringLiteral("password"), Password(QStringLiteral("branch"))},
                            {QStringLiteral("hireCompanyId"), QStringLiteral("c1")},
                            {QStringLiteral("username"), QStringLiteral("branch")},
                            {QStringLiteral("targetName"), QStringLiteral("bookings")}};
    // The public company id is no password.
    EXPECT_EQ(Call("POST", QStringLiteral("login/loginToken"), logIn).first, 401);
    EXPECT_EQ(Call("GET", QStringLiteral("settings/enquiryEnabled"), {}, QString(), QStringLiteral("c1"), auth),
              (QPair<int, QByteArray>{200, "false"}));

    QJsonObject wrong = logIn;
    wrong.insert(QStringLiteral("password"), QStringLiteral("guess"));
    EXPECT_EQ(Call("POST", QStringLiteral("login/loginToken"), wrong, QString(), QStringLiteral("c1"), auth).first, 401);

    const auto token = Call("POST", QStringLiteral("login/loginToken"), logIn, QString(), QStringLiteral("c1"), auth);
    ASSERT_EQ(token.first, 200);
    const QUrl page(QString::fromUtf8(token.second));
    ASSERT_TRUE(page.isValid()) << token.second.toStdString();
    EXPECT_EQ(page.scheme(), QStringLiteral("http"));
    const QString path = page.path().mid(QStringLiteral("/portal/c1/").size());
    const auto opened = Call("GET", path, {}, QString(), QStringLiteral("c1"), auth);
    EXPECT_EQ(opened.first, 200);
    EXPECT_TRUE(opened.second.contains("bookings"));
    EXPECT_EQ(Call("GET", path, {}, QString(), QStringLiteral("c1"), auth).first, 401);

    // Bookings live in this server, not on the portal: a portal error reply says so.
    const auto summary = Call("GET", QStringLiteral("booking/getQuoteSummary/B1_c1"), {}, QString(), QStringLiteral("c1"), auth);
    EXPECT_TRUE(QJsonDocument::fromJson(summary.second).object().contains(QStringLiteral("errorMessage")));
}

INSTANTIATE_TEST_SUITE_P(Backends, PortalUserServiceTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

TEST_P(PortalUserServiceTest, TheRiskSystemFindsNoMatchesAndTakesOnlyTheTwoAnswers)
{
    const QString auth = WEXHashPassword(CompanySecret());
    EXPECT_EQ(Call("GET", QStringLiteral("risk/riskCheckClient/HASH-C1001_c1"), {}, QString(), QStringLiteral("c1")).first, 401);
    for (const char* function : {"riskCheckClient", "riskCheckBooking"}) {
        const auto reply = Call("GET", QStringLiteral("risk/%1/B100_c1").arg(QLatin1String(function)), {}, QString(),
                                QStringLiteral("c1"), auth);
        ASSERT_EQ(reply.first, 200) << function;
        const QJsonObject check = QJsonDocument::fromJson(reply.second).object();
        EXPECT_EQ(check.value(QStringLiteral("id")).toString().size(), 36);
        EXPECT_EQ(check.value(QStringLiteral("entityId")).toString(), QStringLiteral("B100_c1"));
        EXPECT_TRUE(check.value(QStringLiteral("riskEntries")).toArray().isEmpty());
    }
    EXPECT_EQ(Call("PUT", QStringLiteral("risk/recordUserRiskResponse/chk-1/MATCH_ABORT"), {}, QString(), QStringLiteral("c1"), auth).first,
              200);
    EXPECT_EQ(Call("PUT", QStringLiteral("risk/recordUserRiskResponse/chk-1/MAYBE"), {}, QString(), QStringLiteral("c1"), auth).first,
              400);
}

TEST_P(PortalUserServiceTest, TheBrokerServiceNamesAKnownTariffScheme)
{
    const QString auth = WEXHashPassword(CompanySecret());
    EXPECT_EQ(Call("GET", QStringLiteral("broker/getSchemeDetailsForBooking/sch-north"), {}, QString(), QStringLiteral("c1")).first, 401);
    const auto known = Call("GET", QStringLiteral("broker/getSchemeDetailsForBooking/sch-north"), {}, QString(), QStringLiteral("c1"), auth);
    ASSERT_EQ(known.first, 200);
    EXPECT_EQ(QJsonDocument::fromJson(known.second).object().value(QStringLiteral("name")).toString(), QStringLiteral("Northern Network Scheme"));
    const auto unknown = Call("GET", QStringLiteral("broker/getSchemeDetailsForBooking/sch-none"), {}, QString(), QStringLiteral("c1"), auth);
    EXPECT_TRUE(QJsonDocument::fromJson(unknown.second).object().contains(QStringLiteral("errorMessage"))) << unknown.second.toStdString();
    EXPECT_FALSE(QJsonDocument::fromJson(unknown.second).object().contains(QStringLiteral("name")));
}

TEST_P(PortalUserServiceTest, TheBrokerServiceNamesTheSupplierOfAPlacedBooking)
{
    {
        QSqlDatabase db = m_server->Database().Open(QStringLiteral("portal-supplier-test"));
        m_server->Database().RunNative(db, QStringLiteral("INSERT INTO \"Booking\" (\"Booking No\", \"Status\", BROKER_BOOKING_ID, SUPPLIER_ID, "
                                                          "SUPPLIER_LOCATION_ID) VALUES ('PB1', 'BOOKING', 'BRK-P1', "
                                                          "'7a1e2b3c-4d5e-4f60-8172-000000000202', 'LOC-9')"),
                                       {});
    }
    TServerDatabase::Close(QStringLiteral("portal-supplier-test"));
    const QString auth = WEXHashPassword(CompanySecret());
    const auto known = Call("GET", QStringLiteral("broker/getSupplierAndLocationName/BRK-P1"), {}, QString(), QStringLiteral("c1"), auth);
    ASSERT_EQ(known.first, 200);
    const QJsonObject names = QJsonDocument::fromJson(known.second).object();
    EXPECT_EQ(names.value(QStringLiteral("supplierName")).toString(), QStringLiteral("EASTGATE TYRES"));
    EXPECT_EQ(names.value(QStringLiteral("supplierLocationName")).toString(), QStringLiteral("LOC-9"));
    const auto unknown = Call("GET", QStringLiteral("broker/getSupplierAndLocationName/BRK-NONE"), {}, QString(), QStringLiteral("c1"), auth);
    EXPECT_TRUE(QJsonDocument::fromJson(unknown.second).object().contains(QStringLiteral("errorMessage"))) << unknown.second.toStdString();
}

TEST_P(PortalUserServiceTest, TheBrokerAvailabilityPageAnswersASearchWithAToken)
{
    {
        QSqlDatabase db = m_server->Database().Open(QStringLiteral("portal-find-test"));
        const TResultSet rs = m_server->Database().RunNative(
            db, QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = 'KTN_BASE_ADDRESS'"), {});
        ASSERT_FALSE(rs.Rows.isEmpty());
        EXPECT_EQ(rs.Rows[0][0].toString(), BrokerAvailabilityBaseURL(QStringLiteral("127.0.0.1"), m_server->HttpPort()));
    }
    TServerDatabase::Close(QStringLiteral("portal-find-test"));
    const auto get = [this](const QString& AQuery) {
        QNetworkAccessManager manager;
        return Finished(manager.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/quorvel/find?").arg(m_server->HttpPort()) + AQuery))));
    };
    EXPECT_EQ(get(QStringLiteral("location=AB1%202CD")).first, 401);
    const auto page = get(QStringLiteral("token=tok-1&location=AB1%202CD&groupId=%3Cb%3E&startDate=2064-04-08T09:00:00"));
    ASSERT_EQ(page.first, 200);
    EXPECT_TRUE(page.second.contains("AB1 2CD"));
    EXPECT_TRUE(page.second.contains("2064-04-08T09:00:00"));
    // Values reach the page as text only.
    EXPECT_TRUE(page.second.contains("&lt;b&gt;"));
}

TEST_P(PortalUserServiceTest, ThePortalCreatesAClientsUserOncePerEmailAddressAndAnswersItsError)
{
    const QString auth = WEXHashPassword(CompanySecret());
    const auto invite = [&](const char* AClient, const char* AEmail, const char* AFirst, const char* ALast) {
        return Call("POST", QStringLiteral("portal/createUser"),
                    {{QStringLiteral("clientId"), QString::fromLatin1(AClient)},
                     {QStringLiteral("emailAddress"), QString::fromLatin1(AEmail)},
                     {QStringLiteral("contactPhoneNo"), QStringLiteral("07700 900123")},
                     {QStringLiteral("firstName"), QString::fromLatin1(AFirst)},
                     {QStringLiteral("lastName"), QString::fromLatin1(ALast)}},
                    QString(), QStringLiteral("c1"), auth);
    };
    // Without the company's secret nothing is created.
    EXPECT_EQ(Call("POST", QStringLiteral("portal/createUser"), {{QStringLiteral("clientId"), QStringLiteral("C1_c1")}}).first, 401);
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
        db, QStringLiteral("SELECT client_id, email_address, first_name, last_name FROM portal_client_users ORDER BY client_id"), {});
    QStringList stored;
    for (const QVariantList& row : rows.Rows)
        stored.append(row[0].toString() + u'|' + row[1].toString() + u'|' + row[2].toString() + u'|' + row[3].toString());
    db = QSqlDatabase();
    TServerDatabase::Close(QStringLiteral("portal-clients"));
    EXPECT_EQ(stored, (QStringList{QStringLiteral("%23C1001_c1|anna.parker@example.org|ANNA|PARKER"),
                                   QStringLiteral("%23C1003_c1|pat@example.org|PAT|LEE")}));
}
