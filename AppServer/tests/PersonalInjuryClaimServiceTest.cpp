#include "ServerFixture.h"

#include "AppServer/PersonalInjuryClaimService.h"
#include "contracts/PersonalInjuryClaimContract.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace {

struct TReply
{
    int Status = 0;
    QByteArray Body;
};

// The accident-claim stand-in over real HTTP on the server's port.
class PersonalInjuryClaimServiceTest : public ServerTest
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
        o.PasswordIterations = TestPasswordIterations;
        o.SyncCommits = TestSyncCommits;
        o.HttpListen = true;
        m_server = std::make_unique<TAppServer>(o, m_key);
        m_server->Start();
    }

    QString Setting(const QString& AName)
    {
        const QString name = QStringLiteral("claim-test");
        QString value;
        {
            QSqlDatabase db = m_server->Database().Open(name);
            const TResultSet rs = m_server->Database().RunNative(
                db, QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = ?"),
                {AName});
            value = rs.Rows.isEmpty() ? QString() : rs.Rows[0][0].toString();
        }
        TServerDatabase::Close(name);
        return value;
    }

    TReply Call(const QByteArray& AMethod, const QString& AUrl, const QByteArray& ABody = {})
    {
        QNetworkAccessManager manager;
        QNetworkRequest request{QUrl(AUrl)};
        QNetworkReply* reply = manager.sendCustomRequest(request, AMethod, ABody);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        TReply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        reply->deleteLater();
        return out;
    }
};

TEST_P(PersonalInjuryClaimServiceTest, TheSettingsNameTheStandInAndAClaimIsAnsweredWithSuccess)
{
    const QString report = Setting(QStringLiteral("PERSONAL_INJURY_CLAIM_URL_REPORT"));
    EXPECT_TRUE(report.startsWith(QLatin1String("http://"))) << report.toStdString();
    EXPECT_TRUE(report.endsWith(QLatin1String(PersonalInjuryClaimContract::LogClaimPath))) << report.toStdString();
    EXPECT_TRUE(Setting(QStringLiteral("PERSONAL_INJURY_CLAIM_URL_DOC_FAQ"))
                    .endsWith(QLatin1String(PersonalInjuryClaimContract::FaqPath)));
    EXPECT_TRUE(Setting(QStringLiteral("PERSONAL_INJURY_CLAIM_URL_DOC_SELLING_NOTES"))
                    .endsWith(QLatin1String(PersonalInjuryClaimContract::SellingNotesPath)));
    EXPECT_EQ(Setting(QStringLiteral("PERSONAL_INJURY_CLAIM_REGISTERED")), QStringLiteral("True"));
    const QString base = report.left(report.indexOf(QLatin1String(PersonalInjuryClaimContract::LogClaimPath)));
    const TReply logged =
        Call("POST", report, "<PersonalInjuryClaimXML><Pkey>k-1</Pkey><booking_no>B1</booking_no></PersonalInjuryClaimXML>");
    EXPECT_EQ(logged.Status, 200);
    EXPECT_EQ(logged.Body, QByteArray("Claim k-1 logged: success"));
    struct Case
    {
        const char* Name;
        QByteArray Method;
        QByteArray Body;
        int Status;
    };
    const Case refused[] = {
        {"not XML", "POST", "Pkey=k-1", 400},
        {"another document", "POST", "<RiskQuote><Pkey>k-1</Pkey></RiskQuote>", 400},
        {"no key", "POST", "<PersonalInjuryClaimXML><Pkey> </Pkey></PersonalInjuryClaimXML>", 400},
        {"a GET", "GET", "", 405},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.Name);
        const TReply r = Call(c.Method, report, c.Body);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_FALSE(r.Body.toLower().contains("success")) << r.Body.toStdString();
    }
    const TReply faq = Call("GET", base + QLatin1String(PersonalInjuryClaimContract::FaqPath));
    EXPECT_EQ(faq.Status, 200);
    EXPECT_TRUE(faq.Body.contains("24 hours")) << faq.Body.toStdString();
    EXPECT_EQ(Call("GET", base + QLatin1String(PersonalInjuryClaimContract::SellingNotesPath)).Status, 200);
}

TEST_P(PersonalInjuryClaimServiceTest, AnAddressConfiguredElsewhereIsKept)
{
    const QString name = QStringLiteral("claim-test-own");
    {
        QSqlDatabase db = m_server->Database().Open(name);
        m_server->Database().RunNative(
            db,
            QStringLiteral("UPDATE configuration SET configuration_value = 'https://claims.partner.example/accident/"
                           "claim/logclaim' WHERE configuration_name = 'PERSONAL_INJURY_CLAIM_URL_REPORT'"),
            {});
        // A later start of the stand-in on another port.
        EnsurePersonalInjuryClaimSettings(*m_server, db, QStringLiteral("127.0.0.1"), 1234);
    }
    TServerDatabase::Close(name);
    EXPECT_TRUE(Setting(QStringLiteral("PERSONAL_INJURY_CLAIM_URL_DOC_FAQ"))
                    .startsWith(QLatin1String("http://127.0.0.1:1234/")))
        << "the stand-in's own addresses follow it";
    EXPECT_EQ(Setting(QStringLiteral("PERSONAL_INJURY_CLAIM_URL_REPORT")),
              QStringLiteral("https://claims.partner.example/accident/claim/logclaim"));
}

INSTANTIATE_TEST_SUITE_P(Backends, PersonalInjuryClaimServiceTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);

} // namespace
