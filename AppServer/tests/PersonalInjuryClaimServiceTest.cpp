/*
 * Tests how personal injury claims are received and how a stored claim is handed to one sender at
 * a time. The first fixture restarts the server with HTTP, reads the addresses it put into the
 * configuration and posts claims to them. The second works through the client request
 * TakeForSending, whose answer depends on the claim's status and on a lease kept in a table of its
 * own. Both fixtures reach into the database over short-lived named connections to set up states
 * that the services then meet.
 */
#include "ServerFixture.h"

#include "AppServer/PersonalInjuryClaimService.h"
#include "contracts/PersonalInjuryClaimContract.h"
#include "middleware/mwExceptions.h"
#include "vcl/DateTime.h"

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
        // The skip in the base SetUp does not leave this function, so the restart has to ask for
        // it.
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
    // Cutting the report address at its path leaves scheme, host and port, to which the other
    // paths are appended below. It relies on the earlier check that the address ends with that
    // path.
    const QString base = report.left(report.indexOf(QLatin1String(PersonalInjuryClaimContract::LogClaimPath)));
    const THttpCallReply logged =
        HttpCall("POST", report, "<PersonalInjuryClaimXML><Pkey>k-1</Pkey><booking_no>B1</booking_no></PersonalInjuryClaimXML>");
    EXPECT_EQ(logged.Status, 200);
    // The reply repeats the Pkey of the posted document, which shows that the body was parsed and
    // not merely accepted.
    EXPECT_EQ(logged.Body, QByteArray("Claim k-1 logged: success"));
    struct Case
    {
        const char* Name;
        QByteArray Method;
        QByteArray Body;
        int Status;
    };
    // A well-formed document with another root is refused like plain text, and a Pkey holding one
    // blank counts as no key. A wrong method gets 405 instead of 400.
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
        // An accepted claim is answered with the word success, so a refusal must not contain it in
        // any case.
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
        // The block ends the life of this handle before the connection is closed by name, because
        // Qt expects no handle to be in use when a connection is removed.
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
    // The FAQ address was written by the first start and moves to port 1234, while the report
    // address, changed to a foreign one, has to stay.
    EXPECT_TRUE(Setting(QStringLiteral("PERSONAL_INJURY_CLAIM_URL_DOC_FAQ"))
                    .startsWith(QLatin1String("http://127.0.0.1:1234/")))
        << "the stand-in's own addresses follow it";
    EXPECT_EQ(Setting(QStringLiteral("PERSONAL_INJURY_CLAIM_URL_REPORT")),
              QStringLiteral("https://claims.partner.example/accident/claim/logclaim"));
}

// The one client that may post a stored claim, decided by the database.
class PersonalInjuryClaimSendingTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        m_client = NewClient();
        // The three claims cover the states that matter: status 1 may be taken, status 2 counts as
        // sent, and a null status is not ready to be sent.
        Native(QStringLiteral("insert into PERSONAL_INJURY_CLAIM (PERSONAL_INJURY_CLAIM_PKEY, BOOKING_NO, "
                              "SYSTEM_STATUS) values ('c-1', 'B1', 1), ('c-sent', 'B2', 2), ('c-draft', 'B3', null)"));
    }
    // Changes rows behind the service's back, on a connection opened and closed for each call. The
    // inner block drops the handle before Close.
    void Native(const QString& ASql, const QVariantList& AValues = {})
    {
        const QString name = QStringLiteral("claim-sending-test");
        {
            QSqlDatabase db = m_server->Database().Open(name);
            m_server->Database().RunNative(db, ASql, AValues);
        }
        TServerDatabase::Close(name);
    }
    // Asks the server for the claim on behalf of ASender and returns whether it was granted. The
    // size check catches a reply that no longer matches the positions in the contract, from which
    // Taken is read.
    bool Take(const QString& AKey, const QString& ASender)
    {
        namespace T = PersonalInjuryClaimContract::TakeForSending;
        const QVariantList reply =
            m_client->Client.Request(T::Call.Service(), T::Call.Version(), T::Call.Function(), T::Args(AKey, ASender))
                .toList();
        EXPECT_EQ(reply.size(), Position(T::Reply::Count));
        return At(reply, T::Reply::Taken).toBool();
    }
    std::unique_ptr<TTestClient> m_client;
};

TEST_P(PersonalInjuryClaimSendingTest, OneSenderAtATimeHoldsAStoredClaimUntilItsLeaseRunsOut)
{
    EXPECT_TRUE(Take(QStringLiteral("c-1"), QStringLiteral("client-a")));
    EXPECT_FALSE(Take(QStringLiteral("c-1"), QStringLiteral("client-b"))) << "held by the first";
    EXPECT_TRUE(Take(QStringLiteral("c-1"), QStringLiteral("client-a"))) << "its holder may post it again";
    // The lease has run out: another sender takes it.
    Native(QStringLiteral("update PERSONAL_INJURY_CLAIM_SENDING set SENDING_UNTIL = ? where "
                          "PERSONAL_INJURY_CLAIM_PKEY = 'c-1'"),
           {IncMinute(Now(), -1).Value()});
    // SENDING_UNTIL now lies one minute in the past, so client-b gets the claim. From then on
    // client-a is the stranger and is refused, although it held the claim before.
    EXPECT_TRUE(Take(QStringLiteral("c-1"), QStringLiteral("client-b")));
    EXPECT_FALSE(Take(QStringLiteral("c-1"), QStringLiteral("client-a")));
    // A claim sent meanwhile is taken by nobody.
    Native(QStringLiteral("update PERSONAL_INJURY_CLAIM set SYSTEM_STATUS = 2 where PERSONAL_INJURY_CLAIM_PKEY = 'c-1'"));
    // Client-b is still the last holder here, so the refusal shows that the status outweighs the
    // lease.
    EXPECT_FALSE(Take(QStringLiteral("c-1"), QStringLiteral("client-b")));
    struct Case
    {
        const char* Key;
        const char* Sender;
    };
    // The key with quotes in it has to be compared as one plain value, which matches no claim. An
    // unknown key and an empty one are answered with false as well, not with an exception.
    for (const Case& c : {Case{"c-sent", "client-a"}, Case{"c-draft", "client-a"}, Case{"none", "client-a"},
                          Case{"c-1' or '1'='1", "client-c"}, Case{"c-1", ""}, Case{"", "client-a"}})
        EXPECT_FALSE(Take(QString::fromLatin1(c.Key), QString::fromLatin1(c.Sender))) << c.Key << " / " << c.Sender;
}

// A sender the lease cannot hold is refused by name on both backends, and holds nothing.
TEST_P(PersonalInjuryClaimSendingTest, ASenderLongerThanItsColumnIsRefusedByName)
{
    QString error;
    try {
        // 39 characters are one more than the column takes. If nothing is thrown, error stays
        // empty and the check for the column name fails.
        Take(QStringLiteral("c-1"), QString(39, u's'));
    } catch (const EMWServerError& e) {
        error = e.Message();
    }
    EXPECT_TRUE(error.contains(QLatin1String("SENDING_BY"))) << qPrintable(error);
    // This also shows that the refused call left no lease behind, since a lease held by another
    // sender would make this one fail.
    EXPECT_TRUE(Take(QStringLiteral("c-1"), QString(38, u's'))) << "the longest sender that fits takes it";
    EXPECT_FALSE(Take(QStringLiteral("c-1"), QStringLiteral("client-b")));
}

INSTANTIATE_TEST_SUITE_P(Backends, PersonalInjuryClaimSendingTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);

INSTANTIATE_TEST_SUITE_P(Backends, PersonalInjuryClaimServiceTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);

} // namespace
