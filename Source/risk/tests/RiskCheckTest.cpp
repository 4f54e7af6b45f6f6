/*
 * Tests the risk check from reading colours and replies to the user's answer in its window. The
 * fixture points the global service settings at a local HTTP server, which answers with whatever
 * Reply holds at that moment, so a test can change it between calls. Windows are answered by a
 * scripted presenter instead of a user. Asynchronous tests have to pump the event loop themselves,
 * as nothing else runs it.
 */
#include "LocalHttpServer.h"
#include "ClientCommon/testsupport/LoggedOnTokenScope.h"

#include "ClientCommon/uHTTPServiceCall.h"
#include "ClientCommon/uOnlineServiceSettings.h"
#include "Source/risk/UfrmRiskCheck.h"
#include "Source/risk/uRiskCheck.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QEventLoop>
#include <gtest/gtest.h>

// Makes failed comparisons print readable text. It has to be in the global namespace, where
// QString lives, for gtest to find it by argument-dependent lookup.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// Processes events while it waits, because completions delivered to this thread would not run
// during a plain sleep. It gives up after 8000 ms, and the condition is asked once more at the end
// so that success in the last pass still counts.
bool WaitFor(const std::function<bool()>& ACondition)
{
    QDeadlineTimer deadline(8000);
    while (!ACondition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return ACondition();
}

// The two colours are written differently on purpose of coverage, one with the hash sign and one
// without; both have to be read.
const QByteArray TwoMatches = R"({"id":"chk-7","entityId":"ent-1","riskEntries":[
    {"id":"r1","partyName":"J SMITH","reportName":"Fraud list","summary":"Card fraud","categories":"FRAUD",
     "matchPercentage":92,"matchColour":"#FF0000","partyId":"p-1"},
    {"id":"r2","partyName":"J SMYTHE","reportName":"Watch list","summary":"Late returns","categories":"LATE",
     "matchPercentage":40,"matchColour":"00FF7F","partyId":"p-2"}]})";

// A portal on 127.0.0.1 answering the risk calls with Reply; the requests are kept.
class RiskCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are global to the process, so they are copied here and put back in
        // TearDown, or later tests would call a server that is gone.
        m_saved = OnlineServiceSettings();
        OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("comp-1"); };
        const QString url = m_server.Url(QStringLiteral("rest/"));
        OnlineServiceSettings().WEXRestServiceURL = [url] { return url; };
        m_scope = std::make_unique<TDialogPresenterScope>(m_presenter);
    }
    void TearDown() override
    {
        // Ends the presenter's scope while the presenter itself still exists.
        m_scope.reset();
        OnlineServiceSettings() = m_saved;
    }
    QList<QByteArray> Targets() const
    {
        // Gives each request as method, space and target, so that one string comparison covers
        // both.
        QList<QByteArray> targets;
        for (const auto& r : m_server.Requests())
            targets.append(r.Method + ' ' + r.Target);
        return targets;
    }

    // Declared before the server, whose handler reads it: members are destroyed in reverse order,
    // so it outlives the server.
    QByteArray Reply = TwoMatches;
    const TLoggedOnTokenScope m_logOn; // the portal calls act for a logged-on user
    // Recording an answer is a PUT and gets an empty body; any other request gets the current
    // Reply.
    TLocalHttpServer m_server{[this](const TLocalHttpServer::Request& ARequest) {
        return TLocalHttpServer::Text(ARequest.Method == "PUT" ? QByteArray() : Reply);
    }};
    TScriptedDialogPresenter m_presenter;
    std::unique_ptr<TDialogPresenterScope> m_scope;
    TOnlineServiceSettings m_saved;
};

TEST_F(RiskCheckTest, MatchColoursBecomeWindowsColoursWithAContrastingText)
{
    struct Case
    {
        const char* Text;
        TColor Colour;
        TColor TextColour;
    };
    // The byte sum decides the text colour: 0x12 + 0x34 + 0x56 = 156 counts as dark and gets
    // white, 385 counts as light and gets black. A text that cannot be read gives 0, black, and
    // therefore white text.
    const Case cases[] = {
        {"#FF0000", 0x0000FF, 0xFFFFFF}, // pure red: byte sum 255
        {"FF0000", 0x0000FF, 0xFFFFFF},  // the hash sign is optional
        {"#FFFFFF", 0xFFFFFF, 0x000000},
        {"#123456", 0x563412, 0xFFFFFF}, // read as RRGGBB, stored as BBGGRR
        {"#808081", 0x818080, 0x000000}, // 128 + 128 + 129 = 385: just light
        {"#F00", 0, 0xFFFFFF},           // three characters
        {"", 0, 0xFFFFFF},
        {"#GG0000", 0, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TRiskCheck::ColourFromText(QString::fromLatin1(c.Text)), c.Colour);
        // Fed with the parsed colour and not the expected one, so the two functions are tested as
        // the chain the window uses.
        EXPECT_EQ(TRiskCheck::ContrastTextColour(TRiskCheck::ColourFromText(QString::fromLatin1(c.Text))),
                  c.TextColour);
    }
}

TEST_F(RiskCheckTest, TheReplyFillsTheTableAndAnEmptyOneFails)
{
    TClientRiskCheck check(QStringLiteral("#C1001"));
    EXPECT_FALSE(check.HasEntries());
    EXPECT_TRUE(check.Check());
    EXPECT_EQ(check.CheckId(), QStringLiteral("chk-7"));
    EXPECT_EQ(check.EntityId(), QStringLiteral("ent-1"));
    TkbmMemTable* table = check.GetRiskEntries();
    ASSERT_EQ(table->RecordCount(), 2);
    table->First();
    EXPECT_EQ(table->FieldByName(QStringLiteral("partyName"))->AsString(), QStringLiteral("J SMITH"));
    EXPECT_EQ(table->FieldByName(QStringLiteral("matchPercentage"))->AsInteger(), 92);
    // "#FF0000" has its red in the low byte once stored, 0x0000FF, which is 255.
    EXPECT_EQ(table->FieldByName(QStringLiteral("matchColour"))->AsInteger(), 255);
    table->Next();
    EXPECT_EQ(table->FieldByName(QStringLiteral("partyId"))->AsString(), QStringLiteral("p-2"));
    // "00FF7F" is red 00, green FF and blue 7F; stored in reverse order it is 0x7FFF00.
    EXPECT_EQ(table->FieldByName(QStringLiteral("matchColour"))->AsInteger(), 0x7FFF00);
    ASSERT_EQ(Targets().size(), 1);
    // Only the fixed part of the path is compared; what follows the last slash is left open.
    EXPECT_TRUE(Targets()[0].startsWith("GET /rest/comp-1/risk/riskCheckClient/"));

    // No entries: nothing found; no reply at all: the risk system failed, and the old rows are gone.
    Reply = R"({"id":"chk-8","entityId":"ent-1","riskEntries":[]})";
    EXPECT_FALSE(check.Check());
    Reply = TwoMatches;
    // Fills the table again, so that finding it empty further down proves that the failed parse
    // cleared it.
    EXPECT_TRUE(check.Check());
    try {
        // Called directly, which tests an empty text without involving the server. The line after
        // it is reached only if nothing was thrown.
        check.ParseReply(QString());
        ADD_FAILURE() << "an empty reply passed";
    } catch (const ERiskCheckFailed& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Failed to query Risk System"));
    }
    EXPECT_FALSE(check.HasEntries());
    EXPECT_EQ(check.CheckId(), QString());
}

TEST_F(RiskCheckTest, OnlyProceedLetsAMatchContinue)
{
    struct Case
    {
        const char* Title;
        bool MatchMode;
        std::function<TModalResult(TfrmRiskCheck&)> Answer;
        bool Abort;
        // Empty when the answer must not send any request.
        QByteArray Recorded;
    };
    // The close box gives mrCancel, which in match mode counts as an abort although nothing is
    // recorded. In review mode OK does not abort.
    const QList<Case> cases = {
        {"proceed", true,
         [](TfrmRiskCheck& AForm) {
             AForm.Proceed();
             return TRiskCheck::mrRiskProceed;
         },
         false, "PUT /rest/comp-1/risk/recordUserRiskResponse/chk-7/MATCH_CONTINUE"},
        {"abort", true,
         [](TfrmRiskCheck& AForm) {
             AForm.Abort();
             return TRiskCheck::mrRiskAbort;
         },
         true, "PUT /rest/comp-1/risk/recordUserRiskResponse/chk-7/MATCH_ABORT"},
        {"the close box", true, [](TfrmRiskCheck&) { return mrCancel; }, true, QByteArray()},
        {"review", false, [](TfrmRiskCheck&) { return TRiskCheck::mrRiskOK; }, false, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        TBookingRiskCheck check(QStringLiteral("B100"));
        ASSERT_TRUE(check.Check());
        bool proceedShown = false;
        // Stands in for the user: the value returned here becomes the window's modal result, which
        // is why the answers return the same result that Proceed or Abort sets.
        m_presenter.OnForm = [&](TForm& AForm) {
            auto& form = static_cast<TfrmRiskCheck&>(AForm);
            // The action exists in both modes, so its pointer proves nothing. It has an associated
            // object only when it was put on the tool bar.
            proceedShown = !form.actProceed->associatedObjects().isEmpty();
            return c.Answer(form);
        };
        // The check above has already made its own request; counting from here leaves only what
        // the window sends.
        const int before = int(m_server.Requests().size());
        bool shown = false;
        // Starts as the opposite of the expected value, so the test fails if ShowRiskCheck leaves
        // it unset.
        bool abort = !c.Abort;
        check.ShowRiskCheck(c.MatchMode, shown, abort);
        EXPECT_TRUE(shown);
        EXPECT_EQ(abort, c.Abort);
        EXPECT_EQ(proceedShown, c.MatchMode);
        const QList<QByteArray> after = Targets().mid(before);
        EXPECT_EQ(after, c.Recorded.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{c.Recorded});
    }
}

TEST_F(RiskCheckTest, AnAsynchronousCheckCompletesOnTheMainThreadAndNeverAfterItsOwnerIsGone)
{
    // Declared outside the block because the handler writes to them and they are read after the
    // check is gone.
    bool completed = false;
    bool onMainThread = false;
    bool hadEntries = false;
    {
        TClientRiskCheck check(QStringLiteral("#C1001"));
        check.CheckAsync(nullptr, [&](TRiskCheck* ACheck) {
            completed = true;
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            hadEntries = ACheck->HasEntries();
        });
        // Waits inside the block, since destroying the check first would keep its completion from
        // running.
        ASSERT_TRUE(WaitFor([&] { return completed; }));
    }
    EXPECT_TRUE(onMainThread);
    EXPECT_TRUE(hadEntries);

    // A synchronous check of a check that ran asynchronously before answers itself only.
    {
        int handled = 0;
        TClientRiskCheck check(QStringLiteral("#C1001"));
        check.CheckAsync(nullptr, [&](TRiskCheck*) { ++handled; });
        ASSERT_TRUE(WaitFor([&] { return handled == 1; }));
        EXPECT_TRUE(check.Check());
        // Gives a wrongly queued second completion the chance to run before the count is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(handled, 1);
    }

    bool late = false;
    {
        // Freed right after the request starts, with both handlers setting the flag, so neither a
        // success nor an error may get through.
        auto check = std::make_unique<TClientRiskCheck>(QStringLiteral("#C1002"));
        check->CheckAsync([&](const auto&) { late = true; }, [&](TRiskCheck*) { late = true; });
        check.reset();
    }
    // A later check on the same portal completes; whatever the freed one had queued is past.
    bool laterDone = false;
    TClientRiskCheck later(QStringLiteral("#C1003"));
    later.CheckAsync(nullptr, [&](TRiskCheck*) { laterDone = true; });
    ASSERT_TRUE(WaitFor([&] { return laterDone; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(late);
}

TEST_F(RiskCheckTest, AnUnreadableAsynchronousReplyReachesTheErrorHandler)
{
    // An empty body and one that is not JSON must both end in the error handler and not in the
    // completion.
    for (const QByteArray& reply : {QByteArray(), QByteArray("<html>busy</html>")}) {
        SCOPED_TRACE(reply.toStdString());
        Reply = reply;
        QString error;
        bool completed = false;
        TClientRiskCheck check(QStringLiteral("#C1004"));
        check.CheckAsync([&](const std::shared_ptr<THTTPServiceCallError>& AError) { error = AError->Message; },
                         [&](TRiskCheck*) { completed = true; });
        ASSERT_TRUE(WaitFor([&] { return !error.isEmpty(); }));
        // Only the beginning is compared, so further detail may follow it; the full message is
        // printed on failure.
        EXPECT_TRUE(error.startsWith(QStringLiteral("Failed to query Risk System"))) << error.toStdString();
        EXPECT_FALSE(completed);
        EXPECT_FALSE(check.HasEntries());
    }
}

} // namespace
