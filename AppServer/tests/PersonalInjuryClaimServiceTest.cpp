#include "ServerFixture.h"

#include "AppServer/PersonalInjuryClaimService.h"
#include "contracts/PersonalInjuryClaimContract.h"

#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace {

// The accident-claim stand-in over real HTTP on the server's port.
class PersonalInjuryClaimServiceTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (!IsSkipped())
            RestartWithHttp();
    }
    QString Setting(const QString& AName) { return ConfigurationValue(AName); }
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
    const THttpCallReply logged =
        HttpCall("POST", report, "<PersonalInjuryClaimXML><Pkey>k-1</Pkey><booking_no>B1</booking_no></PersonalInjuryClaimXML>");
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
        const THttpCallReply r = HttpCall(c.Method, report, c.Body);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_FALSE(r.Body.toLower().contains("success")) << r.Body.toStdString();
    }
    const THttpCallReply faq = HttpCall("GET", base + QLatin1String(PersonalInjuryClaimContract::FaqPath));
    EXPECT_EQ(faq.Status, 200);
    EXPECT_TRUE(faq.Body.contains("24 hours")) << faq.Body.toStdString();
    EXPECT_EQ(HttpCall("GET", base + QLatin1String(PersonalInjuryClaimContract::SellingNotesPath)).Status, 200);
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
