#include "LocalHttpServer.h"

#include "ClientCommon/uHTTPBuilder.h"
#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uWEX.h"
#include "portal/uWEXPkey.h"
#include "ClientCommon/uWEXConfigGroup.h"
#include "ClientCommon/uWEXHttp.h"
#include "ClientCommon/uUser.h"

#include "vcl/FormatSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QEventLoop>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Portal settings of a test company, put back afterwards.
class WEXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = OnlineServiceSettings();
        m_savedAccess = WEXPortalUserAccess();
        m_savedOpener = TWEXBrowser::Opener();
        OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("comp-1"); };
        m_savedToken = TUserHTTPServiceCall::LoggedOnToken();
        TUserHTTPServiceCall::SetLoggedOnToken(QStringLiteral("tok-ann"));
        WEXPortalUserAccess() = {};
        WEXPortalUserAccess().GetAuthorisedUser = [this](const QString&) { return m_user; };
        WEXPortalUserAccess().ForgetPortalUser = [this] { ++m_forgotten; };
        TWEXBrowser::Opener() = [this](const QUrl& AUrl) {
            m_opened.append(QString::fromUtf8(AUrl.toEncoded()));
            return true;
        };
        TAuthenticatedUser* user = new TAuthenticatedUser();
        user->SetId(QStringLiteral("u1"));
        user->SetUserName(QStringLiteral("ann"));
        user->SetPassword(QStringLiteral("pw"));
        m_user = user;
    }
    void TearDown() override
    {
        OnlineServiceSettings() = m_saved;
        WEXPortalUserAccess() = m_savedAccess;
        TWEXBrowser::Opener() = m_savedOpener;
        TUserHTTPServiceCall::SetLoggedOnToken(m_savedToken);
    }
    void UsePortal(const TLocalHttpServer& AServer)
    {
        const QString url = AServer.Url(QStringLiteral("rest/"));
        OnlineServiceSettings().WEXRestServiceURL = [url] { return url; };
    }
    static QByteArray ExpectedAuth()
    {
        // The logged-on user's token; the company secret set in SetUp never travels.
        return "Bearer tok-ann";
    }

    TIntf<IUser> m_user;
    int m_forgotten = 0;
    QStringList m_opened;

private:
    QString m_savedToken;
    TOnlineServiceSettings m_saved;
    TWEXPortalUserAccess m_savedAccess;
    TWEXBrowser::TOpener m_savedOpener;
};

// Runs the event loop until the condition holds or five seconds have passed.
static bool WaitUntil(const std::function<bool()>& ACondition)
{
    QElapsedTimer timer;
    timer.start();
    while (!ACondition() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return ACondition();
}

TEST_F(WEXTest, EnquiryCheckRunsInTheBackgroundAndNeverRaises)
{
    QByteArray answer = "{\"enabled\":true}";
    TLocalHttpServer server([&](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text(answer); });
    UsePortal(server);
    TWEXConfigGroup group(nullptr);
    group.RefreshWEXEnquiryEnabled();
    EXPECT_FALSE(group.GetWEXEnquiryEnabled()) << "false until the reply is handled";
    ASSERT_TRUE(WaitUntil([&] { return group.GetWEXEnquiryEnabled(); }));
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(server.Requests()[0].Method, "GET");
    EXPECT_EQ(server.Requests()[0].Target, "/rest/comp-1/settings/enquiryEnabled");
    EXPECT_EQ(server.Requests()[0].Headers.value("authorization"), ExpectedAuth());

    // A new check starts from false; a reply with "TRUE" only keeps it false.
    answer = "{\"enabled\":TRUE}";
    group.RefreshWEXEnquiryEnabled();
    EXPECT_FALSE(group.GetWEXEnquiryEnabled());
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 2; }));
    for (int i = 0; i < 30; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(group.GetWEXEnquiryEnabled());

    // A portal that is not there: nothing is raised and the flag stays false.
    OnlineServiceSettings().WEXRestServiceURL = [] { return QStringLiteral("http://127.0.0.1:1/rest/"); };
    EXPECT_NO_THROW(group.RefreshWEXEnquiryEnabled());
    for (int i = 0; i < 30; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(group.GetWEXEnquiryEnabled());
}

TEST_F(WEXTest, FuelChargeAmountIsInvariantAndThePutIsAuthenticated)
{
    TLocalHttpServer server([](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text(""); });
    UsePortal(server);
    const QChar savedSeparator = FormatSettings().DecimalSeparator;
    const QLocale savedLocale;
    FormatSettings().DecimalSeparator = u',';
    QLocale::setDefault(QLocale(QLocale::German));
    struct
    {
        Currency Amount;
        const char* Text;
    } cases[] = {{Currency::FromRaw(125000), "12.5"},
                 {Currency::FromRaw(12345), "1.2345"},
                 {Currency(7), "7"},
                 {Currency::FromRaw(-5000), "-0.5"}};
    for (const auto& c : cases) {
        TWEX call;
        call.AddFuelCharge(QStringLiteral("B.1"), 3, c.Amount);
    }
    FormatSettings().DecimalSeparator = savedSeparator;
    QLocale::setDefault(savedLocale);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), int(std::size(cases)));
    for (int i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].Method, "PUT");
        EXPECT_EQ(requests[i].Target,
                  "/rest/comp-1/booking/addFuelCharge/B-dot-1_comp-1/3/" + QByteArray(cases[i].Text));
        EXPECT_EQ(requests[i].Headers.value("authorization"), ExpectedAuth());
    }
}

TEST_F(WEXTest, PortalErrorReplyReachesTheCallerWithItsMessage)
{
    TLocalHttpServer server([](const TLocalHttpServer::Request&) {
        return TLocalHttpServer::Text(R"({"errorMessage":"Booking not found"})");
    });
    UsePortal(server);
    TWEX call;
    QString reply;
    try {
        call.GetQuoteSummary(QStringLiteral("#7"), reply);
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Booking not found"));
    }
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(server.Requests()[0].Target, "/rest/comp-1/booking/getQuoteSummary/HASH-7_comp-1");
    EXPECT_EQ(server.Requests()[0].Headers.value("authorization"), ExpectedAuth());
}

TEST_F(WEXTest, BookingCallsSendTheirMembersInOrder)
{
    TLocalHttpServer server([](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text("{}"); });
    UsePortal(server);
    TWEX call;
    QString reply;
    const TDateTime start = EncodeDateTime(2026, 3, 4, 9, 5, 7, 0);
    call.UpdateBookingQuote(QStringLiteral("B9"), QStringLiteral("A"), start, start + 2.0, 2, reply);
    call.GetBookingExtensionQuote(QStringLiteral("B9"), start, reply);
    call.CreatePortalUser(QStringLiteral("C1_comp-1"), QStringLiteral("e@x"), QStringLiteral("F"), QStringLiteral("L"),
                          QStringLiteral("01"), reply);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].Target, "/rest/comp-1/booking/updateBookingQuote");
    EXPECT_EQ(requests[0].Body,
              R"({"bookingNo":"B9","hireCompanyId":"comp-1","group":"A","startDateISO":"2026-03-04T09:05:07",)"
              R"("endDateISO":"2026-03-06T09:05:07","driverCount":2})");
    EXPECT_EQ(requests[1].Body, QByteArray(R"({"bookingNo":"B9","hireCompanyId":"comp-1","endDate":)")
                                    + QByteArray::number(start.ToQDateTime().toMSecsSinceEpoch()) + '}');
    EXPECT_EQ(requests[2].Target, "/rest/comp-1/portal/createUser");
    EXPECT_EQ(requests[2].Body,
              R"({"clientId":"C1_comp-1","emailAddress":"e@x","contactPhoneNo":"01","firstName":"F","lastName":"L"})");
    for (const auto& r : requests)
        EXPECT_EQ(r.Headers.value("authorization"), ExpectedAuth());
}

TEST_F(WEXTest, TokenRequestRefusedKeepsTheUserAndATimeOutForgetsIt)
{
    struct
    {
        TLocalHttpServer::Reply Reply;
        bool Raises;
        int Forgotten;
    } cases[] = {
        {TLocalHttpServer::Text("Unauthorized", 401), true, 0},
        {[] {
             TLocalHttpServer::Reply r;
             r.NoReply = true;
             return r;
         }(),
         false, 1},
        {TLocalHttpServer::Text("tok-1\r\n"), false, 0},
    };
    for (const auto& c : cases) {
        m_forgotten = 0;
        TLocalHttpServer server([&c](const TLocalHttpServer::Request&) { return c.Reply; });
        UsePortal(server);
        TWEX call;
        call.SetTimeOut(300);
        TWEXLogonToken token;
        if (c.Raises) {
            try {
                call.AuthenticateUserAndGetLoginToken(QStringLiteral("Log in"), token);
                ADD_FAILURE() << "no failure";
            } catch (const EWEX& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("User not Authorised"));
            }
        } else {
            const bool got = call.AuthenticateUserAndGetLoginToken(QStringLiteral("Log in"), token);
            EXPECT_EQ(got, !c.Reply.NoReply);
            if (got) {
                EXPECT_EQ(token.Token, QStringLiteral("tok-1"));
                EXPECT_EQ(token.UserId, QStringLiteral("u1_comp-1"));
            }
        }
        EXPECT_EQ(m_forgotten, c.Forgotten);
        ASSERT_EQ(server.Requests().size(), 1);
        EXPECT_EQ(server.Requests()[0].Target, "/rest/comp-1/login/authenticateUserAndGetloginToken");
        EXPECT_EQ(server.Requests()[0].Body, R"({"hireCompanyId":"comp-1","username":"ann","password":"pw"})");
    }
}

TEST_F(WEXTest, URLBuilderSendsReplacementsInTheBodyAndQueryOnTheAddress)
{
    QByteArray reply = "https://portal.example/page\r\n";
    TLocalHttpServer server([&reply](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text(reply); });
    const QString url = server.Url(QStringLiteral("rest"));
    OnlineServiceSettings().WEXRestServiceURL = [url] { return url; };

    TWEXURLBuilder::New()
        ->AddReplacementParam(QStringLiteral("bookingId"), QStringLiteral("B1"))
        ->OpenForCompany(QStringLiteral("booking"), QStringLiteral("Log in"));
    TWEXURLBuilder::New()
        ->AddQueryParam(QStringLiteral("q"), QStringLiteral("a b&c"))
        ->OpenForCompany(QStringLiteral("list"), QStringLiteral("Log in"));
    ASSERT_EQ(server.Requests().size(), 2);
    EXPECT_EQ(server.Requests()[0].Target, "/rest/comp-1/login/loginTokenParams");
    const QJsonObject first = QJsonDocument::fromJson(server.Requests()[0].Body).object();
    EXPECT_EQ(first.value(QStringLiteral("replacementParams")).toArray().size(), 1);
    EXPECT_TRUE(first.value(QStringLiteral("queryParams")).toArray().isEmpty());
    EXPECT_EQ(m_opened, (QStringList{QStringLiteral("https://portal.example/page"),
                                     QStringLiteral("https://portal.example/page?q=a%20b%26c")}));

    // Only web addresses are opened.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "/bin/sh -c x", "https://"}) {
        reply = bad;
        m_opened.clear();
        EXPECT_THROW(TWEXURLBuilder::New()->OpenForCompany(QStringLiteral("list"), QStringLiteral("Log in")), EWEX)
            << bad;
        EXPECT_TRUE(m_opened.isEmpty());
    }
}

TEST_F(WEXTest, DisplayPageRefusesUnpairedArgumentsAndSendsThePairs)
{
    TLocalHttpServer server([](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text("http://p/x"); });
    UsePortal(server);
    TDisplayWEXUI::FreeInstance();
    TDisplayWEXUI* ui = TDisplayWEXUI::GetInstance();
    EXPECT_THROW(
        ui->DisplayPage(QStringLiteral("t"), QStringLiteral("p"), QStringLiteral("S1"), {QStringLiteral("a")}, {}),
        EWEX);
    EXPECT_TRUE(server.Requests().isEmpty());
    ui->DisplayPage(QStringLiteral("t"), QStringLiteral("p"), QStringLiteral("S.1"),
                    {QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("r"), QStringLiteral("2")});
    TDisplayWEXUI::FreeInstance();
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(server.Requests()[0].Target, "/rest/comp-1/login/loginToken");
    EXPECT_EQ(
        server.Requests()[0].Body,
        R"({"password":"pw","hireCompanyId":"comp-1","username":"ann","targetName":"t","loggedInSiteId":"S-dot-1_comp-1",)"
        R"("replacementParams":{"r":"2"},"targetParams":{"a":"1"}})");
    EXPECT_EQ(m_opened, QStringList{QStringLiteral("http://p/x")});
}

TEST_F(WEXTest, BuilderActsForTheLoggedOnUserAndSendsNoSecret)
{
    TLocalHttpServer server([](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text("ok"); });
    std::unique_ptr<THTTPBuilder> builder = THTTPBuilder::New();
    const TIntf<IHTTPBuilderResponse> response = builder->Get(server.Url(QStringLiteral("x")));
    ASSERT_TRUE(response);
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(server.Requests()[0].Headers.value("authorization"), ExpectedAuth());
}

// Before log-on the company calls say which log-on is missing, and nothing is sent.
TEST_F(WEXTest, CompanyCallsBeforeLogOnSayWhatIsMissingAndSendNothing)
{
    TLocalHttpServer server([](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text("ok"); });
    UsePortal(server);
    TUserHTTPServiceCall::SetLoggedOnToken(QString());
    const std::function<void()> calls[] = {
        [&] { THTTPBuilder::New()->Get(server.Url(QStringLiteral("x"))); },
        [&] { THTTPBuilder::New()->Post(server.Url(QStringLiteral("x")), QStringLiteral("{}")); },
        [&] {
            TWEX wex;
            wex.Get(server.Url(QStringLiteral("g")), hctJSON, nullptr, nullptr, false, 5000);
        },
        [&] {
            TWEX wex;
            wex.Post(server.Url(QStringLiteral("p")), QStringLiteral("{}"), hctJSON, nullptr, nullptr, false, 5000);
        },
    };
    for (const auto& call : calls) {
        QString message;
        try {
            call();
        } catch (const Exception& e) {
            message = e.Message();
        }
        EXPECT_TRUE(message.contains(QStringLiteral("needs a user who has logged on"))) << message.toStdString();
    }
    EXPECT_TRUE(server.Requests().isEmpty());
}

class TUserCall : public TWEXHTTP
{
public:
    explicit TUserCall(bool ANeeds) : m_needs(ANeeds) {}
    bool NeedsUser() override { return m_needs; }

private:
    bool m_needs;
};

TEST_F(WEXTest, BuilderCallsThatActForAPersonSendTheirUserId)
{
    TLocalHttpServer server([](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text("ok"); });
    for (bool needs : {true, false}) {
        TUserCall call(needs);
        call.Get(server.Url(QStringLiteral("j")));
    }
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].Headers.value("user-id"), "u1");
    EXPECT_FALSE(requests[1].Headers.contains("user-id"));
}

// A failed opening names the address without its query, where the portal's log-on token travels.
TEST_F(WEXTest, ABrowserFailureShowsTheAddressWithoutItsToken)
{
    TWEXBrowser::Opener() = [](const QUrl&) { return false; };
    const struct
    {
        const char* Url;
        const char* Message;
    } cases[] = {
        {"https://portal.example/page?token=SECRET&x=1", "The browser could not open https://portal.example/page"},
        {"https://user:SECRET@portal.example/p#SECRET", "The browser could not open https://portal.example/p"},
        {"ftp://portal.example/p?token=SECRET", "Not a web address: ftp://portal.example/p"},
        {"not an address?token=SECRET", "Not a web address: not an address"},
    };
    for (const auto& c : cases) {
        QString message;
        try {
            TWEXBrowser::Open(QString::fromLatin1(c.Url));
        } catch (const Exception& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, QString::fromLatin1(c.Message)) << c.Url;
        EXPECT_FALSE(message.contains(QStringLiteral("SECRET"))) << c.Url;
    }
}

} // namespace

TEST_F(WEXTest, TheTrackerAlertCountAsksForEverySiteAndANonNumberRaises)
{
    QByteArray answer = "3\r\n";
    TLocalHttpServer server([&answer](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text(answer); });
    UsePortal(server);
    TWEX call;
    EXPECT_EQ(call.CountUnresolvedTrackerAlerts(QStringLiteral("HQ, W")), 3);
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(server.Requests()[0].Method, "GET");
    EXPECT_EQ(server.Requests()[0].Target, "/rest/comp-1/tracker/countUnresolvedAlerts/HQ_comp-1,W_comp-1");
    EXPECT_EQ(server.Requests()[0].Headers.value("authorization"), ExpectedAuth());
    // No site asks nothing.
    EXPECT_EQ(call.CountUnresolvedTrackerAlerts(QString()), 0);
    EXPECT_EQ(server.Requests().size(), 1);
    // A reply that is no count is not read as none.
    for (const QByteArray& reply : {QByteArray("<html>busy</html>"), QByteArray("-1"), QByteArray("")}) {
        answer = reply;
        EXPECT_THROW(call.CountUnresolvedTrackerAlerts(QStringLiteral("HQ")), Exception) << reply.constData();
    }
}
