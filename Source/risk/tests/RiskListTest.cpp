/*
 * Drives the risk list window against a local HTTP server and checks both ends of a search: the
 * text that lands in the memo and the request that reached the server. The server's handler
 * captures the reply body and status by reference, so the test changes those locals between clicks
 * to go from a success to a refusal and then to a server error. The service settings are global,
 * so they are copied first and put back at the end.
 */
#include "LocalHttpServer.h"
#include "ClientCommon/testsupport/LoggedOnTokenScope.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "Source/risk/UfrmQuorvelRiskList.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

bool WaitFor(const std::function<bool()>& ACondition)
{
    QDeadlineTimer deadline(8000);
    while (!ACondition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so that a condition met by the last round of events counts even when the
    // deadline has passed.
    return ACondition();
}

} // namespace

TEST(RiskListTest, SearchPutsTheReplyOrTheFailureIntoTheMemo)
{
    TOnlineServiceSettings saved = OnlineServiceSettings();
    OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("comp-1"); };
    QByteArray reply = R"([{"primaryParty":"J SMITH"}])";
    int status = 200;
    TLocalHttpServer server([&](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text(reply, status); });
    const QString url = server.Url(QStringLiteral("rest/"));
    OnlineServiceSettings().WEXRestServiceURL = [url] { return url; };
    const TLoggedOnTokenScope logOn; // the portal calls act for a logged-on user

    TfrmQuorvelRiskList form;
    form.show();
    form.actShowSearch->trigger();
    EXPECT_FALSE(form.pnlSearch->isVisible());
    form.actShowSearch->trigger();
    EXPECT_TRUE(form.pnlSearch->isVisible());

    form.cmbType->setCurrentText(QStringLiteral("DRIVER"));
    QTest::keyClicks(form.edtKeywords, QStringLiteral("smith & co"));
    QTest::mouseClick(form.btnSearch, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !form.mmoReply->toPlainText().isEmpty(); }));
    EXPECT_EQ(form.mmoReply->toPlainText().trimmed(), QString::fromUtf8(reply));

    // The status is still 200 here, so the refusal has to be recognised from the body.
    reply = R"({"errorMessage":"Not allowed"})";
    QTest::mouseClick(form.btnSearch, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return form.mmoReply->toPlainText() == QStringLiteral("Not allowed"); }));
    status = 500;
    reply = "down";
    form.mmoReply->clear();
    QTest::mouseClick(form.btnSearch, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return form.mmoReply->toPlainText().contains(QLatin1String("500")); }));

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3);
    // The space becomes %20 and the ampersand %26; a bare ampersand would end the keywords and
    // start another parameter.
    EXPECT_EQ(requests[0].Target, "/rest/comp-1/risk/riskList?type=DRIVER&keywords=smith%20%26%20co");
    EXPECT_EQ(requests[0].Headers.value("companyid"), "comp-1");
    // For the logged-on user; the key stays on the server even where the workstation has one.
    EXPECT_EQ(requests[0].Headers.value("authorization"), "Bearer tok-ann");
    EXPECT_FALSE(requests[0].Headers.contains("apikey"));
    OnlineServiceSettings() = saved;
}
