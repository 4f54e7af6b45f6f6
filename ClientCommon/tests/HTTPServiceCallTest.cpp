/*
 * Runs the HTTP service calls against a local server that records what it receives, so that the
 * tests see both what a caller gets back and what went over the wire. A call made with false
 * before its time-out has run its handlers when it returns. One made with true returns first, and
 * its handlers run once the event loop turns. The last two tests also change the process-wide
 * settings and logged-on token, which they save beforehand because every call in the process reads
 * the same ones.
 */
#include "LocalHttpServer.h"
#include "ClientLogCapture.h"

#include "ClientCommon/uHTTPServiceCall.h"
#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uUser.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QScopeGuard>
#include <QEventLoop>
#include <functional>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace {

// A call that answers the base's authentication with one header line.
class TTestCall : public THTTPServiceCall
{
public:
    using THTTPServiceCall::THTTPServiceCall;

protected:
    void AddAPIAuth(THTTPRequest& ARequest) override
    {
        // The tests look this name up as "apikey" in the recorded headers.
        ARequest.AddHeader(QStringLiteral("apiKey"), QStringLiteral("k1"));
    }
};

// Runs the event loop until the condition holds or five seconds passed.
bool WaitFor(const std::function<bool()>& ACondition)
{
    // processEvents returns as soon as nothing is pending, so this loop polls. A condition that
    // never holds ends the wait after about five seconds instead of hanging the test run.
    QDeadlineTimer deadline(5000);
    while (!ACondition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a condition met in the last round still counts even if
    // the deadline has passed by then.
    return ACondition();
}

} // namespace

TEST(HTTPServiceCallTest, BuildAndEncodeURL)
{
    // The first part is taken as it stands and the later ones are encoded: "c#1" becomes "c%231"
    // and "&" becomes "%26", while a space stays. The base already ends in a slash, so no second
    // one is put after it.
    EXPECT_EQ(
        THTTPServiceCall::BuildURL({QStringLiteral("http://h/rest/"), QStringLiteral("c#1"), QStringLiteral("a b&c")}),
        QStringLiteral("http://h/rest/c%231/a b%26c"));
    // The base has no slash at its end, so one is added. The part's own leading slash is kept as
    // well, which gives "//user/createUser".
    EXPECT_EQ(THTTPServiceCall::BuildURL({QStringLiteral("http://h"), QStringLiteral("/user/createUser")}),
              QStringLiteral("http://h//user/createUser"));
    // Here a space does become %20, and so do CR and LF, each on its own. The two characters of
    // the line end therefore give "%20%20", and no line break is left in the URL.
    EXPECT_EQ(THTTPServiceCall::EncodeURL(QStringLiteral("a b\r\nc")), QStringLiteral("a%20b%20%20c"));
}

TEST(HTTPServiceCallTest, ErrorReplyRule)
{
    // Only a top-level object with a real errorMessage text is an error. A null, an empty text and
    // the word "null" all mean there was none, and a reply that is plain text or an array is
    // passed on as data.
    struct Case
    {
        const char* Reply;
        bool Error;
        const char* Message;
    } cases[] = {
        {R"({"errorMessage":"User locked"})", true, "User locked"},
        {R"({"errorMessage":null})", false, ""},
        {R"({"errorMessage":""})", false, ""},
        {R"({"errorMessage":"null"})", false, ""},
        {R"({"id":"1"})", false, ""},
        {"true\r\n", false, ""},
        {"http://x/y\r\n", false, ""},
        {R"([{"errorMessage":"in an array"}])", false, ""},
    };
    for (const Case& c : cases) {
        // Fresh for every case, so the second check shows that a reply which is no error leaves
        // the message empty.
        QString message;
        EXPECT_EQ(THTTPServiceCall::IsErrorReply(QString::fromUtf8(c.Reply), message), c.Error) << c.Reply;
        EXPECT_EQ(message, QString::fromUtf8(c.Message)) << c.Reply;
    }
}

TEST(HTTPServiceCallTest, GetReturnsLinesEndedByCrLfAndSendsTheServiceHeaders)
{
    // The body has no line end of its own; the call adds the CR LF expected below.
    TLocalHttpServer server([](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text("true"); });
    TTestCall call;
    std::shared_ptr<THTTPResponse> seen;
    // The handler stores the response in a local variable, which works because a synchronous call
    // runs it before returning.
    const QString reply = call.Get(
        server.Url(QStringLiteral("a b")), hctJSON, [&](const std::shared_ptr<THTTPResponse>& r) { seen = r; }, nullptr,
        false, 5000);
    EXPECT_EQ(reply, QStringLiteral("true\r\n"));
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->Success);
    // The response points back to the call that made it, so one handler can serve several calls.
    EXPECT_EQ(seen->Call, &call);
    // Fatal on purpose, as the next lines index the list.
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(server.Requests()[0].Target, "/a%20b");
    EXPECT_EQ(server.Requests()[0].Headers.value("apikey"), "k1");
}

TEST(HTTPServiceCallTest, ErrorMessageReplyGoesToTheErrorHandlerOrRaises)
{
    TLocalHttpServer server(
        [](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text(R"({"errorMessage":"No such user"})"); });
    TTestCall call;
    // Filled by the error handler. It stays null if the reply is taken for a success, and the
    // fatal check below then stops the test before the pointer is used.
    std::shared_ptr<THTTPServiceCallError> error;
    bool success = false;
    call.Post(
        server.Url(QStringLiteral("u")), QStringLiteral("{}"), hctJSON,
        [&](const std::shared_ptr<THTTPResponse>&) { success = true; },
        [&](const std::shared_ptr<THTTPServiceCallError>& e) { error = e; }, false, 5000);
    // A reply goes to one side only: the success handler must not run for an error message.
    EXPECT_FALSE(success);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message, QStringLiteral("No such user"));
    // The name reported is that of the service class, although the object is a TTestCall.
    EXPECT_EQ(error->CallClassName, QStringLiteral("THTTPServiceCall"));

    // Without an error handler the same reply raises from Get, with the server's text as the
    // exception's message. A caller that passes nullptr must therefore be ready to catch.
    try {
        call.Get(server.Url(QStringLiteral("u")), hctJSON, nullptr, nullptr, false, 5000);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No such user"));
    }
}

TEST(HTTPServiceCallTest, PostSendsContentTypeAcceptAndContentLengthZeroForAnEmptyPayload)
{
    TLocalHttpServer server([](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text("ok"); });
    TTestCall call;
    // The empty payload goes first, so it is requests[0] below. It must still send a
    // Content-Length of 0 rather than leave the header out.
    call.Post(server.Url(QStringLiteral("x")), QString(), hctXML, nullptr, nullptr, false, 5000);
    call.Post(server.Url(QStringLiteral("x")), QStringLiteral("{\"a\":1}"), hctJSON, nullptr, nullptr, false, 5000);
    // Copied once, after both calls have returned, so that all the checks read the same list.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].Method, "POST");
    EXPECT_EQ(requests[0].Headers.value("content-length"), "0");
    EXPECT_EQ(requests[0].Headers.value("content-type"), "application/xml");
    // The Accept header does not follow the content type: XML is sent, but any type is accepted
    // back.
    EXPECT_EQ(requests[0].Headers.value("accept"), "*/*");
    EXPECT_EQ(requests[1].Headers.value("content-type"), "application/json");
    EXPECT_EQ(requests[1].Body, "{\"a\":1}");
}

TEST(HTTPServiceCallTest, ATimeOutIsAFailure)
{
    TLocalHttpServer server([](const TLocalHttpServer::Request&) {
        TLocalHttpServer::Reply r;
        // The server takes the request and never answers, so only the call's own time-out of 300
        // ms can end the wait.
        r.NoReply = true;
        return r;
    });
    TTestCall call;
    std::shared_ptr<THTTPServiceCallError> error;
    call.Get(
        server.Url(QStringLiteral("slow")), hctJSON, nullptr,
        [&](const std::shared_ptr<THTTPServiceCallError>& e) { error = e; }, false, 300);
    // A time-out takes the same path as an error reply: the handler gets an error with a text, and
    // nothing is raised.
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->Message.isEmpty());
    // The call must be free again after a failure, or the object would count as busy from then on.
    EXPECT_FALSE(call.Busy());
}

TEST(HTTPServiceCallTest, AsyncGetReturnsAtOnceAndDeliversOnTheMainThread)
{
    TLocalHttpServer server([](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text("{\"id\":7}"); });
    TTestCall call;
    QThread* handlerThread = nullptr;
    QString text;
    int completions = 0;
    // The test waits for completion and then reads what the success handler stored, so it relies
    // on success handlers running before completion handlers.
    call.AddCompletionHandler([&] { ++completions; });
    const QString reply = call.Get(
        server.Url(QStringLiteral("a")), hctJSON,
        [&](const std::shared_ptr<THTTPResponse>& r) {
            handlerThread = QThread::currentThread();
            text = r->Text;
        },
        nullptr, true, 5000);
    // An asynchronous call cannot return the reply, so it returns this fixed text instead.
    EXPECT_EQ(reply, QStringLiteral("Async Called"));
    // The handler runs on the main thread, which is still busy in this test. Nothing can have
    // arrived before WaitFor turns the event loop.
    EXPECT_TRUE(text.isEmpty());
    ASSERT_TRUE(WaitFor([&] { return completions == 1; }));
    EXPECT_EQ(handlerThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(text, QStringLiteral("{\"id\":7}\r\n"));
}

TEST(HTTPServiceCallTest, AsyncCallDestroyedBeforeItsReplyDeliversNothing)
{
    // These two flags hold the request open. The server sets the first when the request is in,
    // then spins until the test sets the second. They are atomic because the server's answer and
    // the test run on different threads.
    std::atomic<bool> arrived{false}, release{false};
    TLocalHttpServer server([&](const TLocalHttpServer::Request&) {
        arrived = true;
        while (!release)
            std::this_thread::yield();
        return TLocalHttpServer::Text("late");
    });
    bool delivered = false;
    {
        // On the heap, so that the test chooses the moment at which the call is destroyed.
        auto call = std::make_unique<TTestCall>();
        call->Get(
            server.Url(QStringLiteral("a")), hctJSON, [&](const std::shared_ptr<THTTPResponse>&) { delivered = true; },
            nullptr, true, 5000);
        // Without this wait the call might be destroyed before its request was sent, and the case
        // of a reply still under way would not be tested.
        ASSERT_TRUE(WaitFor([&] { return arrived.load(); }));
        // The order matters: the call is destroyed first and the server released second. The other
        // way round, the reply could reach a call that still exists.
        call.reset();
        release = true;
    }
    // The worker's reply, had it been posted, arrives within these rounds of the loop.
    for (int i = 0; i < 30; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(delivered);
    // An abandoned call must not leave its override cursor on the application.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(HTTPServiceCallTest, ASecondCallRunsOnlyItsOwnAndTheRegisteredHandlers)
{
    TLocalHttpServer server([](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text("ok"); });
    TTestCall call;
    // A handler passed to Get or Post serves that one call, while one added with AddSuccessHandler
    // stays. If Get's handler were kept, the Post would raise first to 2; the registered one must
    // reach 2.
    int first = 0, second = 0, registered = 0;
    call.AddSuccessHandler([&](const std::shared_ptr<THTTPResponse>&) { ++registered; });
    call.Get(
        server.Url(QStringLiteral("1")), hctJSON, [&](const std::shared_ptr<THTTPResponse>&) { ++first; }, nullptr,
        false, 5000);
    call.Post(
        server.Url(QStringLiteral("2")), QStringLiteral("{}"), hctJSON,
        [&](const std::shared_ptr<THTTPResponse>&) { ++second; }, nullptr, false, 5000);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(registered, 2);
}

TEST(HTTPServiceCallTest, TrafficIsLoggedWithPasswordsMaskedOnlyWhenTheSettingIsOn)
{
    TLocalHttpServer server([](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text("{\"ok\":true}"); });
    const QString payload = QStringLiteral(R"({"username":"ann","password":"s3cret","hashedPassword":"ABC"})");
    {
        // The inner block ends this capture before the next one starts, so the lines of the two
        // runs cannot mix.
        TClientLogCapture log(false);
        TTestCall call;
        EXPECT_FALSE(call.LogHTTPTraffic());
        call.Post(server.Url(QStringLiteral("p")), payload, hctJSON, nullptr, nullptr, false, 5000);
        for (const QString& line : log.Messages(QStringLiteral("INFO")))
            EXPECT_FALSE(line.startsWith(QLatin1String("HTTP Log"))) << line.toStdString();
    }
    TClientLogCapture log(true);
    TTestCall call;
    // Each call logs its request and its reply, so a Post and a Get give four lines: POST rq, POST
    // rs, GET rq, GET rs. The checks below index them in that order.
    call.Post(server.Url(QStringLiteral("p")), payload, hctJSON, nullptr, nullptr, false, 5000);
    call.Get(server.Url(QStringLiteral("g")), hctJSON, nullptr, nullptr, false, 5000);
    QStringList traffic;
    for (const QString& line : log.Messages(QStringLiteral("INFO")))
        if (line.startsWith(QLatin1String("HTTP Log")))
            traffic.append(line);
    ASSERT_EQ(traffic.size(), 4);
    EXPECT_TRUE(traffic[0].contains(QStringLiteral(" POST rq : %1 | Payload ").arg(server.Url(QStringLiteral("p")))));
    EXPECT_FALSE(traffic.join(u'\n').contains(QStringLiteral("s3cret")));
    // Searched for with its quotes, so that only the JSON value can match and not the same letters
    // elsewhere in a line.
    EXPECT_FALSE(traffic.join(u'\n').contains(QStringLiteral("\"ABC\"")));
    EXPECT_TRUE(traffic[1].contains(QStringLiteral(" POST rs : ")));
    EXPECT_TRUE(traffic[2].contains(QStringLiteral(" GET rq : %1").arg(server.Url(QStringLiteral("g")))));
    EXPECT_TRUE(traffic[3].contains(QStringLiteral(" GET rs : {\"ok\":true}")));
}

// Before log-on there is no token: a risk or mobile call says so and sends nothing, by every method.
TEST(HTTPServiceCallTest, ARiskOrMobileCallBeforeLogOnSaysSoAndSendsNothing)
{
    TLocalHttpServer server([](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text("ok"); });
    TOnlineServiceSettings saved = OnlineServiceSettings();
    const QString savedToken = TUserHTTPServiceCall::LoggedOnToken();
    // A guard rather than lines at the end, because a failed ASSERT returns early. It captures the
    // old values by copy.
    const auto restore = qScopeGuard([saved, savedToken] {
        OnlineServiceSettings() = saved;
        TUserHTTPServiceCall::SetLoggedOnToken(savedToken);
    });
    // The company id is supplied, so the missing token is the only thing that can stop the calls.
    OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("comp-1"); };
    TUserHTTPServiceCall::SetLoggedOnToken(QString());
    // The classes are created by name below, so their registration has to come first.
    RegisterHTTPServiceCallUnit();
    for (const char* className : {"TQuorvelMobileHTTPServiceCall", "TRiskHTTPServiceCall"}) {
        SCOPED_TRACE(className);
        std::unique_ptr<THTTPServiceCall> call(CreateHTTPServiceCall(QString::fromLatin1(className)));
        ASSERT_TRUE(call);
        // Wrapped as functions without arguments, so that one loop can put all three methods
        // through the same check.
        const std::function<void()> methods[] = {
            [&] { call->Get(server.Url(QStringLiteral("g")), hctJSON, nullptr, nullptr, false, 5000); },
            [&] {
                call->Post(server.Url(QStringLiteral("p")), QStringLiteral("{}"), hctJSON, nullptr, nullptr, false,
                           5000);
            },
            [&] { call->PutText(server.Url(QStringLiteral("u")), 5000); },
        };
        for (const auto& method : methods) {
            // Stays empty if the method raises nothing, so a call that went through fails the
            // check below too.
            QString message;
            try {
                method();
            } catch (const Exception& e) {
                message = e.Message();
            }
            EXPECT_TRUE(message.contains(QStringLiteral("needs a user who has logged on"))) << message.toStdString();
        }
    }
    // The token is checked before anything is sent: six attempts, no request.
    EXPECT_TRUE(server.Requests().isEmpty());
}

// The risk and mobile calls act for the logged-on user: its token, the company id, and no API key.
TEST(HTTPServiceCallTest, ServiceClassesAddTheirHeaders)
{
    TLocalHttpServer server([](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text("ok"); });
    TOnlineServiceSettings saved = OnlineServiceSettings();
    const QString savedToken = TUserHTTPServiceCall::LoggedOnToken();
    const auto restoreToken = qScopeGuard([savedToken] { TUserHTTPServiceCall::SetLoggedOnToken(savedToken); });
    OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("comp-1"); };
    TUserHTTPServiceCall::SetLoggedOnToken(QStringLiteral("tok-ann"));
    RegisterHTTPServiceCallUnit();
    std::unique_ptr<THTTPServiceCall> mobile(CreateHTTPServiceCall(QStringLiteral("TQuorvelMobileHTTPServiceCall")));
    std::unique_ptr<THTTPServiceCall> risk(CreateHTTPServiceCall(QStringLiteral("TRiskHTTPServiceCall")));
    ASSERT_TRUE(mobile && risk);
    // Not every class can be made by name. This one gives null, and the test constructs it
    // directly further down.
    EXPECT_EQ(CreateHTTPServiceCall(QStringLiteral("TRiskGetList")), nullptr);
    mobile->Get(server.Url(QStringLiteral("m")), hctJSON, nullptr, nullptr, false, 5000);
    // An id set on the object wins over the one from the settings, which is why the second request
    // must carry "other". The cast holds because the object was created under that class name.
    static_cast<TRiskHTTPServiceCall*>(risk.get())->CompanyId = QStringLiteral("other");
    risk->Get(server.Url(QStringLiteral("r")), hctJSON, nullptr, nullptr, false, 5000);

    TRiskGetList list;
    std::shared_ptr<THTTPResponse> listed;
    list.Get(
        server.Url(QStringLiteral("l")), hctJSON, [&](const std::shared_ptr<THTTPResponse>& r) { listed = r; }, nullptr,
        false, 5000);
    OnlineServiceSettings() = saved;
    // The handler receives a base pointer, but the list call delivers its own response type behind
    // it.
    EXPECT_TRUE(std::dynamic_pointer_cast<TRiskResult>(listed));

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3);
    // The requests were made one after another, so they stand in the order mobile, risk, list. The
    // list call had no id of its own and takes "comp-1" from the settings.
    EXPECT_EQ(requests[0].Headers.value("companyid"), "comp-1");
    EXPECT_EQ(requests[1].Headers.value("companyid"), "other");
    EXPECT_EQ(requests[2].Headers.value("companyid"), "comp-1");
    for (const auto& r : requests) {
        EXPECT_EQ(r.Headers.value("authorization"), "Bearer tok-ann");
        EXPECT_FALSE(r.Headers.contains("apikey"));
    }
}
