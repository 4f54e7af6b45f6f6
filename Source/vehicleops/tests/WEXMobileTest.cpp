#include "InProcessAppClient.h"
#include "TestSqliteFile.h"
#include "LocalHttpServer.h"
#include "MobilePortalFixture.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "Common/uQuorvelApplication.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "portal/uWEXPkey.h"
#include "ui/Dialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

class TSignedInAtHQ : public TQuorvelApplication
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSignedInAtHQ(TComponent* AOwner = nullptr) : TQuorvelApplication(AOwner) {}
    QString GetCurrentSiteID() const override { return QStringLiteral("HQ"); }
};

using WEXMobileTest = MobilePortalTest;

TEST_F(WEXMobileTest, TheJobCountIsReadFromTheEncodedEntityPathAndOffersTheListOnlyForJobs)
{
    struct TCase
    {
        const char* Name;
        TLocalHttpServer::Reply Answer;
        const char* Message;
        bool Expected;
        int Questions;
        const char* Error;
    };
    const TCase cases[] = {
        {"blanks around the count", TLocalHttpServer::Text(" 3 \n"), "", true, 0, ""},
        {"jobs with a message ask", TLocalHttpServer::Text("2"), "Jobs are open.", true, 1, ""},
        {"no jobs never ask", TLocalHttpServer::Text("0"), "Jobs are open.", false, 0, ""},
        {"a refusal", TLocalHttpServer::Text("boom", 500), "", false, 0, "Failed to Count Jobs : 500 - boom"},
        {"not a count", TLocalHttpServer::Text("many"), "", false, 0, "Failed to Count Jobs : 200 - many"},
        {"no answer", {200, {}, {}, false, true}, "", false, 0, "The online portal did not answer"},
    };
    for (const TCase& c : cases) {
        Reply = c.Answer;
        m_presenter.Messages.clear();
        QString error;
        bool result = false;
        try {
            result = TWEXMobile::GetInstance()->HasCurrentJobs(QStringLiteral("#B 1&2"), TWEXMobile::metBooking,
                                                               QString::fromLatin1(c.Message));
        } catch (const EWEXMobile& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, QString::fromLatin1(c.Error)) << c.Name;
        EXPECT_EQ(result, c.Expected) << c.Name;
        ASSERT_EQ(m_presenter.Messages.size(), c.Questions) << c.Name;
        if (c.Questions)
            EXPECT_EQ(m_presenter.Messages[0].Text, QStringLiteral("Jobs are open. Do you wish to view the jobs?"));
    }
    const TLocalHttpServer::Request first = m_portal.Requests().first();
    EXPECT_EQ(first.Method, "GET");
    const QByteArray path = first.Target;
    EXPECT_TRUE(path.startsWith("/portal/c1/mobile/countCurrentJobs/BOOKING/")) << path.constData();
    EXPECT_FALSE(path.contains('#') || path.contains(' ') || path.contains('&')) << path.constData();
    EXPECT_EQ(QUrl::fromPercentEncoding(path.mid(path.lastIndexOf('/') + 1)),
              TWEXPkey::EncodePkeyWithSuffix(QStringLiteral("#B 1&2"), QStringLiteral("c1")));
    EXPECT_EQ(first.Headers.value("authorization"), "Bearer tok-ann");
}

TEST_F(WEXMobileTest, BeforeLogOnAMobileCallSaysSoAndSendsNothing)
{
    TUserHTTPServiceCall::SetLoggedOnToken(QString());
    QString error;
    try {
        TWEXMobile::GetInstance()->HasCurrentJobs(QStringLiteral("B1"), TWEXMobile::metBooking, QString());
    } catch (const Exception& e) {
        error = e.Message();
    }
    EXPECT_TRUE(error.contains(QStringLiteral("needs a user who has logged on"))) << error.toStdString();
    EXPECT_TRUE(m_portal.Requests().isEmpty());
}

TEST_F(WEXMobileTest, DeletingPendingJobsSaysWhyThePortalRefused)
{
    struct TCase
    {
        TLocalHttpServer::Reply Answer;
        bool Expected;
        const char* Message;
    };
    const TCase cases[] = {
        {TLocalHttpServer::Text(""), true, ""},
        {TLocalHttpServer::Text("x", 403), false, "You do not have permission to delete the active jobs."},
        {TLocalHttpServer::Text("x", 409), false, "There are jobs in Progress that cannot be automatically deleted."},
        {TLocalHttpServer::Text("Unknown booking", 404), false, "Unknown booking"},
        {{200, {}, {}, false, true}, false, "The online portal did not answer"},
    };
    for (const TCase& c : cases) {
        Reply = c.Answer;
        QString message = QStringLiteral("stale");
        EXPECT_EQ(TWEXMobile::GetInstance()->DeletePendingMobileJobsForEntity(QStringLiteral("B1"),
                                                                              TWEXMobile::metBooking, message),
                  c.Expected)
            << c.Message;
        EXPECT_EQ(message, QString::fromLatin1(c.Message));
    }
    EXPECT_EQ(m_portal.Requests().first().Method, "DELETE");
    EXPECT_TRUE(
        m_portal.Requests().first().Target.startsWith("/portal/c1/mobile/deletePendingMobileJobsForEntity/BOOKING/"));
}

TEST_F(WEXMobileTest, WithoutThePortalsAddressEveryCallSaysSo)
{
    OnlineServiceSettings().WEXRestServiceURL = [] { return QStringLiteral("  "); };
    const QString expected = QStringLiteral(
        "The mobile service cannot be reached: the online portal's address (WEX_REST_SERVICE_URL) is not set");
    const std::function<void()> calls[] = {
        [] { TWEXMobile::GetInstance()->GetServiceNameURL(); },
        [] { TWEXMobile::GetInstance()->HasCurrentJobs(QStringLiteral("B1"), TWEXMobile::metBooking, QString()); },
        [] {
            QString message;
            TWEXMobile::GetInstance()->DeletePendingMobileJobsForEntity(QStringLiteral("B1"), TWEXMobile::metBooking,
                                                                        message);
        },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "expected a refusal";
        } catch (const EWEXMobile& e) {
            EXPECT_EQ(e.Message(), expected);
        }
    }
    EXPECT_TRUE(m_portal.Requests().isEmpty());
    OnlineServiceSettings().WEXRestServiceURL = [] { return QStringLiteral("http://portal.example/api/"); };
    EXPECT_EQ(TWEXMobile::GetInstance()->GetServiceNameURL(),
              QStringLiteral("http://portal.example/api/c1/mobile/serviceName"));
}

TEST_F(WEXMobileTest, TheMobileSitesAreThoseSoFlaggedAndAnEmptySiteIsTheSignedInOne)
{
    QTemporaryDir dir;
    TInProcessAppClient app(TestSqliteUrl(dir.filePath(QStringLiteral("server.db"))));
    app.Exec(QStringLiteral(
        "insert into \"Site Details\" (\"Site ID\", \"Site Name\", MOBILE_ENABLED) values ('MOB1', 'Mobile', -1)"));
    app.Exec(QStringLiteral(
        "insert into \"Site Details\" (\"Site ID\", \"Site Name\", MOBILE_ENABLED) values ('DESK', 'Desk', 0)"));
    app.Exec(QStringLiteral("update \"Site Details\" set MOBILE_ENABLED = -1 where \"Site ID\" = 'HQ'"));
    RegisterQuorvelApplicationClass(&TSignedInAtHQ::staticMetaObject);
    const struct
    {
        const char* Site;
        bool Mobile;
    } cases[] = {{"MOB1", true}, {"DESK", false}, {"mob1", false}, {"", true}, {"NOWHERE", false}};
    for (const auto& c : cases)
        EXPECT_EQ(TWEXMobile::GetInstance()->IsSiteMobileEnabled(QString::fromLatin1(c.Site)), c.Mobile) << c.Site;
    FreeQuorvelApplication();
}

} // namespace

#include "WEXMobileTest.moc"
