/*
 * Drives the portal clients against an HTTP server living in the test process and checks both ends
 * of the exchange: what the server recorded and what the caller got back. A test hands the server
 * a function that picks the reply, points the process-wide settings at it or passes its URL
 * directly, makes its calls and then compares the recorded requests. Settings and login token are
 * shared by the whole process, so the fixture swaps them in before a test and restores them
 * afterwards. Shared instances are freed at both ends of the tests that use them.
 */
#include "LocalHttpServer.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uSystemStatus.h"
#include "portal/uWEXPkey.h"
#include "ClientCommon/uWEXRisk.h"
#include "ClientCommon/uWexBrokerHTTP.h"
#include "ClientCommon/uUser.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <gtest/gtest.h>

namespace {

// Pumps the event loop of this thread until the condition holds or AMs milliseconds pass. Plain
// sleeping would keep queued events from being delivered, so handlers that depend on them would
// not run.
bool WaitFor(const std::function<bool()>& ACondition, int AMs = 8000)
{
    QDeadlineTimer deadline(AMs);
    while (!ACondition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a condition met by the very last pass counts even if the
    // deadline ran out meanwhile.
    return ACondition();
}

// A reply that makes the server leave the request unanswered, so that the call can end only by a
// time limit on the client side.
TLocalHttpServer::Reply Silent()
{
    TLocalHttpServer::Reply r;
    r.NoReply = true;
    return r;
}

// A test company on a local portal.
class PortalFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The whole settings object is copied before the first change, so TearDown also undoes the
        // service URL that UsePortal sets later.
        m_saved = OnlineServiceSettings();
        OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("comp-1"); };
        m_savedToken = TUserHTTPServiceCall::LoggedOnToken();
        TUserHTTPServiceCall::SetLoggedOnToken(QStringLiteral("tok-ann"));
    }
    void TearDown() override
    {
        OnlineServiceSettings() = m_saved;
        TUserHTTPServiceCall::SetLoggedOnToken(m_savedToken);
    }
    // May be called again within a test to move to another server; the last call wins.
    void UsePortal(const TLocalHttpServer& AServer)
    {
        const QString url = AServer.Url(QStringLiteral("rest/"));
        // The URL is captured by value because the function stored here outlives this local
        // variable.
        OnlineServiceSettings().WEXRestServiceURL = [url] { return url; };
    }
    static QByteArray ExpectedAuth()
    {
        // The logged-on user's token; the company secret set in SetUp never travels.
        return "Bearer tok-ann";
    }

private:
    QString m_savedToken;
    TOnlineServiceSettings m_saved;
};

using WEXRiskTest = PortalFixture;
using WexBrokerTest = PortalFixture;
using SystemStatusTest = PortalFixture;

TEST_F(WEXRiskTest, ChecksReachThePortalAndItsAnswersComeBack)
{
    TLocalHttpServer server([](const TLocalHttpServer::Request& ARequest) {
        // Only the client check is answered with an error text; the booking check and the
        // recording call both get the plain answer.
        if (ARequest.Target.contains("riskCheckClient"))
            return TLocalHttpServer::Text(R"({"errorMessage":"Client unknown"})");
        return TLocalHttpServer::Text(R"({"match":false})");
    });
    UsePortal(server);
    TWEXRisk risk;
    QString reply;
    risk.RiskCheckBooking(QStringLiteral("B.1"), reply);
    // The expected text ends in a line break that the server did not send, so callers must not
    // take the reply for the raw body.
    EXPECT_EQ(reply, QStringLiteral("{\"match\":false}\r\n"));
    try {
        risk.RiskCheckClient(QStringLiteral("#C"), reply);
        ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Client unknown"));
    }
    risk.RecordUserRiskResponse(QStringLiteral("chk/7 ?x"), QStringLiteral("MATCH_ABORT"));

    const auto requests = server.Requests();
    // Fatal on mismatch, because the checks below index into the list.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].Method, "GET");
    // Booking and client references are rewritten and given the company suffix: "B.1" becomes
    // "B-dot-1_comp-1" and "#C" becomes "HASH-C_comp-1". The check reference below is
    // percent-encoded instead and gets no suffix.
    EXPECT_EQ(requests[0].Target, "/rest/comp-1/risk/riskCheckBooking/B-dot-1_comp-1");
    EXPECT_EQ(requests[1].Target, "/rest/comp-1/risk/riskCheckClient/HASH-C_comp-1");
    // A reference from outside stays one path part.
    EXPECT_EQ(requests[2].Method, "PUT");
    EXPECT_EQ(requests[2].Target, "/rest/comp-1/risk/recordUserRiskResponse/chk%2F7%20%3Fx/MATCH_ABORT");
    for (const auto& r : requests)
        EXPECT_EQ(r.Headers.value("authorization"), ExpectedAuth());
    EXPECT_TRUE(risk.ShowBusyCursor());
}

TEST_F(WEXRiskTest, AsynchronousChecksReportToTheirHandlersAndATimeOutIsAnError)
{
    TLocalHttpServer server([](const TLocalHttpServer::Request& ARequest) {
        // The key of a case ends up in the request path, so it alone selects the outcome: "slow"
        // gets silence, "bad" a 500 and "good" a normal answer.
        if (ARequest.Target.contains("slow"))
            return Silent();
        if (ARequest.Target.contains("bad"))
            return TLocalHttpServer::Text("Server error", 500);
        return TLocalHttpServer::Text(R"({"match":true})");
    });
    UsePortal(server);
    struct
    {
        const char* Key;
        bool Booking;
        bool Ok;
    } cases[] = {{"good", true, true}, {"bad", false, false}, {"slow", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        TWEXRisk risk;
        // Far below the 8000 ms that WaitFor allows, so the unanswered case ends through the
        // client's time-out and not through the wait giving up.
        risk.SetRiskCheckTimeOut(500);
        // Fresh for each case, so a result from the previous one cannot satisfy the wait.
        std::shared_ptr<THTTPResponse> reply;
        std::shared_ptr<THTTPServiceCallError> error;
        auto onReply = [&](const std::shared_ptr<THTTPResponse>& r) { reply = r; };
        auto onError = [&](const std::shared_ptr<THTTPServiceCallError>& e) { error = e; };
        if (c.Booking)
            risk.RiskCheckBookingAsync(QString::fromLatin1(c.Key), onReply, onError);
        else
            risk.RiskCheckClientAsync(QString::fromLatin1(c.Key), onReply, onError);
        EXPECT_FALSE(risk.ShowBusyCursor());
        ASSERT_TRUE(WaitFor([&] { return reply || error; }));
        // The wait ended with at least one of the two set, so an empty reply here means the error
        // handler ran.
        EXPECT_EQ(bool(reply), c.Ok);
        if (reply) {
            EXPECT_TRUE(reply->Text.contains(QLatin1String("\"match\":true")));
        }
        if (error) {
            EXPECT_FALSE(error->Message.isEmpty());
        }
    }
}

TEST_F(WexBrokerTest, SchemeSupplierAndWithdrawal)
{
    int status = 200;
    QByteArray body;
    // Body and status are captured by reference: whatever is assigned to body just before a call
    // is what that call receives.
    TLocalHttpServer server([&](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text(body, status); });
    UsePortal(server);
    TWexBrokerHTTP::FreeInstance();
    TWexBrokerHTTP* broker = TWexBrokerHTTP::GetInstance();

    body = R"({"name":"Gold Scheme"})";
    EXPECT_EQ(broker->GetSchemeName(QStringLiteral("BR 1/2")), QStringLiteral("Gold Scheme"));
    body = R"({"supplierName":"Acme","supplierLocationName":"Dock","supplierPhoneNo":"01"})";
    TSupplierNameAndSupplierLocationName record;
    broker->GetSupplierAndLocationName(QStringLiteral("BR1"), record);
    EXPECT_EQ(record.SupplierName, QStringLiteral("Acme"));
    EXPECT_EQ(record.SupplierLocationName, QStringLiteral("Dock"));
    EXPECT_EQ(record.SupplierPhoneNo, QStringLiteral("01"));
    // Removal needs no content in the answer; a 200 with an empty body is success.
    body = "";
    EXPECT_TRUE(broker->RemoveBookingFromSupplier(QStringLiteral("B.9"), QStringLiteral("no car")));

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].Target, "/rest/comp-1/broker/getSchemeDetailsForBooking/BR%201%2F2");
    EXPECT_EQ(requests[1].Target, "/rest/comp-1/broker/getSupplierAndLocationName/BR1");
    EXPECT_EQ(requests[2].Method, "POST");
    EXPECT_EQ(requests[2].Target, "/rest/comp-1/broker/removeBookingFromSupplier/B-dot-9_comp-1/no%20car");
    EXPECT_TRUE(requests[2].Body.isEmpty());
    for (const auto& r : requests) {
        EXPECT_EQ(r.Headers.value("authorization"), ExpectedAuth());
        EXPECT_FALSE(r.Headers.contains("user-id"));
    }

    // An error status, a reply that is not JSON and no reply at all are failures.
    broker->SetTimeOut(500);
    // The 201 row carries a usable name and must still fail, so a success status other than 200 is
    // not enough.
    struct
    {
        int Status;
        const char* Body;
        bool NoReply;
    } failures[] = {{404, R"({"name":"x","supplierName":"x"})", false},
                    {201, R"({"name":"x"})", false},
                    {200, "not json", false},
                    {200, "", true}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.Status);
        TLocalHttpServer other([&](const TLocalHttpServer::Request&) {
            return f.NoReply ? Silent() : TLocalHttpServer::Text(f.Body, f.Status);
        });
        UsePortal(other);
        EXPECT_TRUE(broker->GetSchemeName(QStringLiteral("BR1")).isEmpty());
        // Filled beforehand to show that a failed lookup leaves the caller's values untouched
        // rather than clearing them.
        TSupplierNameAndSupplierLocationName kept{QStringLiteral("old"), QStringLiteral("loc"), QStringLiteral("tel")};
        broker->GetSupplierAndLocationName(QStringLiteral("BR1"), kept);
        EXPECT_EQ(kept.SupplierName, QStringLiteral("old"));
        EXPECT_EQ(kept.SupplierPhoneNo, QStringLiteral("tel"));
        // Selects the 404, 201 and unanswered rows; the answered 200 with unreadable text is not
        // asserted for removal.
        if (f.Status != 200 || f.NoReply) {
            EXPECT_FALSE(broker->RemoveBookingFromSupplier(QStringLiteral("B1"), QStringLiteral("r")));
        }
    }
    // Drops the instance together with its 500 ms time-out, so later tests do not inherit it.
    TWexBrokerHTTP::FreeInstance();
}

TEST_F(SystemStatusTest, ANameIsBusyUntilItsCheckFinishesWhateverTheOutcome)
{
    TLocalHttpServer server([](const TLocalHttpServer::Request& ARequest) {
        if (ARequest.Target.contains("down"))
            return TLocalHttpServer::Text(R"({"errorMessage":"maintenance"})");
        if (ARequest.Target.contains("silent"))
            return Silent();
        return TLocalHttpServer::Text("OK");
    });
    TSystemStatus::FreeInstance();
    TSystemStatus* status = TSystemStatus::GetInstance();
    struct
    {
        const char* Path;
        bool Ok;
    } cases[] = {{"up", true}, {"down", false}, {"silent", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        const QString name = QStringLiteral("TQuorvelMobileHTTPServiceCall");
        QStringList order;
        QString finishedName;
        // The final false registers the name without sending anything. The request goes out at
        // RunCheck, which leaves time to attach more handlers.
        TSystemStatusHTTPRQ* request = status->StartCheck(
            name, server.Url(QString::fromLatin1(c.Path)),
            [&](const std::shared_ptr<THTTPResponse>& r) {
                order.append(QStringLiteral("success"));
                // The cast relies on the check delivering its own response type, which carries the
                // name; the error handler does the same with the error type.
                finishedName = static_cast<TSystemStatusHTTPRS*>(r.get())->Name;
            },
            [&](const std::shared_ptr<THTTPServiceCallError>& e) {
                order.append(QStringLiteral("error"));
                finishedName = static_cast<TSystemStatusHTTPError*>(e.get())->Name;
            },
            false);
        // Handlers added afterwards must run after the one given to StartCheck, giving for example
        // "success", "later".
        request->AddSuccessHandler(
            [&](const std::shared_ptr<THTTPResponse>&) { order.append(QStringLiteral("later")); });
        request->AddErrorHandler(
            [&](const std::shared_ptr<THTTPServiceCallError>&) { order.append(QStringLiteral("later")); });
        // Not run yet: the name is taken.
        EXPECT_THROW(status->StartCheck(name, server.Url(), nullptr, nullptr, true), ESystemStatusQueryInProgress);
        // Repeats the refused call to read the message, since EXPECT_THROW checks only the type.
        try {
            status->StartCheck(name, server.Url(), nullptr, nullptr, true);
        } catch (const ESystemStatusQueryInProgress& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Check is in progress"));
        }
        status->RunCheck(request);
        // No time-out is set here, so the silent case has to finish by itself within WaitFor's
        // default 8000 ms.
        ASSERT_TRUE(WaitFor([&] { return !status->InProgress(name); }));
        // Comparing the full list also rules out a handler running twice or the opposite outcome
        // being reported as well.
        EXPECT_EQ(order,
                  (QStringList{c.Ok ? QStringLiteral("success") : QStringLiteral("error"), QStringLiteral("later")}));
        EXPECT_EQ(finishedName, name);
        QCoreApplication::processEvents();
    }
    const auto requests = server.Requests();
    // Nine StartCheck calls were made, three per case, but the two refused ones in each case must
    // not reach the server.
    ASSERT_EQ(requests.size(), 3);
    // The token is sent even though the URL was passed in directly and UsePortal was not called.
    EXPECT_EQ(requests[0].Headers.value("authorization"), ExpectedAuth());
    TSystemStatus::FreeInstance();
}

} // namespace
