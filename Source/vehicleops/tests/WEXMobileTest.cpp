/*
 * Checks the calls to the portal's mobile service: what is sent, and how each kind of answer
 * becomes a result, a message or an exception. Most tests run a table of canned replies through
 * the shared TWEXMobile instance and compare the outcome, then look at the requests the local
 * server kept. A second fixture replaces the hooks that choose the portal user, to show when a
 * remembered person is used and when the login is asked. The site test alone reads from a
 * database, through an in-process client on a temporary file.
 */
#include "InProcessAppClient.h"
#include "TestSqliteFile.h"
#include "LocalHttpServer.h"
#include "MobilePortalFixture.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uWEX.h"
#include "Source/vehicleops/uMobileJob.h"
#include "memtable/FieldAccess.h"
#include "memtable/kbmMemTable.h"
#include "TestApplication.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "portal/uWEXPkey.h"
#include "ui/Dialogs.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Lets GoogleTest print a QString readably when a comparison fails. It is found by
// argument-dependent lookup, so it must stay in the global namespace with QString and not move
// into the unnamed one below.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

using WEXMobileTest = MobilePortalTest;

TEST_F(WEXMobileTest, TheJobCountIsReadFromTheEncodedEntityPathAndOffersTheListOnlyForJobs)
{
    // Message is the text that goes before the question, and Questions is how many dialogs the
    // call may raise. Error is empty when no exception is expected.
    struct TCase
    {
        const char* Name;
        TLocalHttpServer::Reply Answer;
        const char* Message;
        bool Expected;
        int Questions;
        const char* Error;
    };
    // Only a body that reads as a number after trimming counts: " 3 \n" is 3 jobs, while "many" is
    // an error even with status 200. The question needs both a message and at least one job, so
    // "2" with a message asks, and neither "0" with one nor 3 without one does. The scripted
    // answer is mrNo, yet "2" still gives true, so the result follows the count and not the
    // answer.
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
        // Emptied for each case, since the presenter outlives the loop and the count below is per
        // call.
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
        // ASSERT and not EXPECT, because the next check indexes the list.
        ASSERT_EQ(m_presenter.Messages.size(), c.Questions) << c.Name;
        if (c.Questions)
            EXPECT_EQ(m_presenter.Messages[0].Text, QStringLiteral("Jobs are open. Do you wish to view the jobs?"));
    }
    const TLocalHttpServer::Request first = m_portal.Requests().first();
    EXPECT_EQ(first.Method, "GET");
    const QByteArray path = first.Target;
    EXPECT_TRUE(path.startsWith("/portal/c1/mobile/countCurrentJobs/BOOKING/")) << path.constData();
    EXPECT_FALSE(path.contains('#') || path.contains(' ') || path.contains('&')) << path.constData();
    // The entity is the last part of the path. Its raw form may hold no #, blank or &, and one
    // percent-decoding must give exactly the encoded key.
    EXPECT_EQ(QUrl::fromPercentEncoding(path.mid(path.lastIndexOf('/') + 1)),
              TWEXPkey::EncodePkeyWithSuffix(QStringLiteral("#B 1&2"), QStringLiteral("c1")));
    EXPECT_EQ(first.Headers.value("authorization"), "Bearer tok-ann");
}

TEST_F(WEXMobileTest, BeforeLogOnAMobileCallSaysSoAndSendsNothing)
{
    // The fixture logged on in SetUp, so the token is taken away again here.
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
    // The statuses 403 and 409 have fixed texts of their own, and the body "x" is dropped. Another
    // refusal, such as the 404, hands its body on as the reason. A portal that does not answer
    // also ends as false with a message here, where counting jobs throws.
    const TCase cases[] = {
        {TLocalHttpServer::Text(""), true, ""},
        {TLocalHttpServer::Text("x", 403), false, "You do not have permission to delete the active jobs."},
        {TLocalHttpServer::Text("x", 409), false, "There are jobs in Progress that cannot be automatically deleted."},
        {TLocalHttpServer::Text("Unknown booking", 404), false, "Unknown booking"},
        {{200, {}, {}, false, true}, false, "The online portal did not answer"},
    };
    for (const TCase& c : cases) {
        Reply = c.Answer;
        // Filled beforehand to show that the call overwrites the message even on success, when it
        // must come back empty.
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
    // An address of blanks counts as not set.
    OnlineServiceSettings().WEXRestServiceURL = [] { return QStringLiteral("  "); };
    const QString expected = QStringLiteral(
        "The mobile service cannot be reached: the online portal's address (WEX_REST_SERVICE_URL) is not set");
    // The delete is in the list as well: without an address it throws like the others and does not
    // report through its message parameter.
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
            // Reached only when the call returned without throwing.
            ADD_FAILURE() << "expected a refusal";
        } catch (const EWEXMobile& e) {
            EXPECT_EQ(e.Message(), expected);
        }
    }
    EXPECT_TRUE(m_portal.Requests().isEmpty());
    // The address is asked for through a function, so a value given after the failed calls is used
    // by the next one. The company and the service path are appended to it.
    OnlineServiceSettings().WEXRestServiceURL = [] { return QStringLiteral("http://portal.example/api/"); };
    EXPECT_EQ(TWEXMobile::GetInstance()->GetServiceNameURL(),
              QStringLiteral("http://portal.example/api/c1/mobile/serviceName"));
}

TEST_F(WEXMobileTest, TheMobileSitesAreThoseSoFlaggedAndAnEmptySiteIsTheSignedInOne)
{
    // Declared before the client, so that the directory is removed only after the client has gone.
    QTemporaryDir dir;
    TInProcessAppClient app(TestSqliteUrl(dir.filePath(QStringLiteral("server.db"))));
    app.Exec(QStringLiteral(
        "insert into \"Site Details\" (\"Site ID\", \"Site Name\", MOBILE_ENABLED) values ('MOB1', 'Mobile', -1)"));
    app.Exec(QStringLiteral(
        "insert into \"Site Details\" (\"Site ID\", \"Site Name\", MOBILE_ENABLED) values ('DESK', 'Desk', 0)"));
    // The signed-in site is flagged too, otherwise the empty site name below could not be told
    // from an unknown one.
    app.Exec(QStringLiteral("update \"Site Details\" set MOBILE_ENABLED = -1 where \"Site ID\" = 'HQ'"));
    RegisterQuorvelApplicationClass(TTestApplication::Class({.SiteID = QStringLiteral("HQ")}));
    // The site id is matched by case, so "mob1" does not find MOB1. An empty name stands for HQ,
    // the site of the registered application, and a site without a row is not mobile.
    const struct
    {
        const char* Site;
        bool Mobile;
    } cases[] = {{"MOB1", true}, {"DESK", false}, {"mob1", false}, {"", true}, {"NOWHERE", false}};
    for (const auto& c : cases)
        EXPECT_EQ(TWEXMobile::GetInstance()->IsSiteMobileEnabled(QString::fromLatin1(c.Site)), c.Mobile) << c.Site;
    // Ends the application while the client and its database file still exist, as both go at the
    // end of this scope.
    FreeQuorvelApplication();
}


TEST_F(WEXMobileTest, TheCompanysMobileUsersAreReadOnlyFromAnAnswerThePortalGave)
{
    // Users holds what the table must contain after the call, whether or not the call threw.
    struct TCase
    {
        const char* Name;
        TLocalHttpServer::Reply Answer;
        QStringList Users; // "id=name"
        const char* Error;
    };
    // An answer replaces the whole table, so a blank body with status 200 leaves no users. A
    // failure must throw before the table is touched, which is why "old=Old" is still expected
    // there.
    const TCase cases[] = {
        {"two users", TLocalHttpServer::Text(R"([{"id": "u1", "username": "Amy"}, {"id": "u2", "username": "Zed"}])"),
         {QStringLiteral("u1=Amy"), QStringLiteral("u2=Zed")}, ""},
        {"an empty body is none", TLocalHttpServer::Text("  "), {}, ""},
        // A refusal keeps the users read before.
        {"a refusal", TLocalHttpServer::Text("nope", 403), {QStringLiteral("old=Old")},
         "Failed to Get Users : 403 - nope"},
        {"no answer", {200, {}, {}, false, true}, {QStringLiteral("old=Old")}, "The online portal did not answer"},
    };
    for (const TCase& c : cases) {
        Reply = c.Answer;
        TkbmMemTable* users = TWEXMobile::GetInstance()->GetUsers();
        // The table belongs to the shared instance and keeps its rows from case to case, so each
        // case starts again from the one old user.
        users->EmptyTable();
        users->AppendRecord({QStringLiteral("old"), QStringLiteral("Old")});
        QString error;
        try {
            TWEXMobile::GetInstance()->LoadUsersForCompany();
        } catch (const EWEXMobile& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, QString::fromLatin1(c.Error)) << c.Name;
        QStringList read;
        for (users->First(); !users->Eof(); users->Next())
            read << FieldText(users, "ID") + u'=' + FieldText(users, "VALUE");
        EXPECT_EQ(read, c.Users) << c.Name;
    }
    const TLocalHttpServer::Request first = m_portal.Requests().first();
    // Compared undecoded and in full, so the privilege that limits the list to mobile users is
    // held to as well.
    EXPECT_EQ(first.Target, "/portal/c1/user/getUsersForCompany?privilege=mobile-access");
}

// The person the mobile calls act for, by the stored-credentials setting.
class WEXMobilePortalUserTest : public MobilePortalTest
{
protected:
    void SetUp() override
    {
        MobilePortalTest::SetUp();
        m_savedAccess = WEXPortalUserAccess();
        // Starts from empty hooks, so only those set below can decide who the user is.
        WEXPortalUserAccess() = {};
        WEXPortalUserAccess().StoreCredentials = [this] { return Store; };
        WEXPortalUserAccess().ValidForMinutes = [] { return 45; };
        WEXPortalUserAccess().GetPortalUser = [this] { return Remembered; };
        // Takes the place of the login prompt and counts how often it is asked.
        WEXPortalUserAccess().GetAuthorisedUser = [this](const QString&) {
            ++Prompts;
            return Prompted;
        };
        // Records the user and the minutes as one text, such as "ask/45". It stays empty when
        // nobody was remembered.
        WEXPortalUserAccess().RememberPortalUser = [this](const TIntf<IUser>& AUser, int AMinutes) {
            RememberedAs = AUser->GetId() + u'/' + QString::number(AMinutes);
        };
    }
    void TearDown() override
    {
        WEXPortalUserAccess() = m_savedAccess;
        MobilePortalTest::TearDown();
    }
    // Without a password the user counts as not valid, which is how the cases make an expired or
    // refused person.
    static TIntf<IUser> User(const char* AId, bool AValid)
    {
        auto* user = new TAuthenticatedUser();
        user->SetId(QString::fromLatin1(AId));
        user->SetUserName(QStringLiteral("someone"));
        user->SetPassword(AValid ? QStringLiteral("pw") : QString());
        return TIntf<IUser>(user);
    }
    bool Store = false;
    // The hooks read these through this at each call, so a case only has to assign them.
    TIntf<IUser> Remembered, Prompted;
    int Prompts = 0;
    QString RememberedAs;
    TWEXPortalUserAccess m_savedAccess;
};

TEST_F(WEXMobilePortalUserTest, TheRememberedUserIsUsedOnlyWhileCredentialsAreStored)
{
    struct TCase
    {
        const char* Name;
        bool Store;
        bool RememberedValid;
        bool PromptedValid;
        const char* Header; // "" for none
        int Prompts;
        const char* RememberedAs;
    };
    // With storing on, a valid remembered user is sent without a prompt and is not remembered
    // again, so its expiry is not extended. An expired one leads to a single prompt, and the new
    // user is kept for the 45 minutes given in SetUp. With storing off the remembered user is
    // passed over even when valid. When the prompted user is not valid either, the request goes
    // out without a user.
    const TCase cases[] = {
        {"stored and valid: no prompt, its expiry kept", true, true, true, "rem", 0, ""},
        {"stored but expired: asked and kept", true, false, true, "ask", 1, "ask/45"},
        {"not stored: asked, never kept", false, true, true, "ask", 1, ""},
        {"nobody valid: no header, still sent", false, true, false, "", 1, ""},
    };
    Reply = TLocalHttpServer::Text("{}");
    for (const TCase& c : cases) {
        Store = c.Store;
        Remembered = User("rem", c.RememberedValid);
        Prompted = User("ask", c.PromptedValid);
        Prompts = 0;
        RememberedAs.clear();
        // The server keeps the requests of the earlier cases, so each case must add exactly one.
        const int before = m_portal.Requests().size();
        TMobileJobCreateResult result;
        TWEXMobile::GetInstance()->CreateJob(TCreateJobRequest(QStringLiteral("J"), QStringLiteral("B1"), QString(),
                                                               QString(), QStringLiteral("T"), QString(), QString(),
                                                               TDateTime(0), 30, QString()),
                                             nullptr, result);
        ASSERT_EQ(m_portal.Requests().size(), before + 1) << c.Name;
        // A missing header reads as an empty value, so this also covers the case that expects
        // none.
        EXPECT_EQ(m_portal.Requests().last().Headers.value("user-id"), QByteArray(c.Header)) << c.Name;
        EXPECT_EQ(Prompts, c.Prompts) << c.Name;
        EXPECT_EQ(RememberedAs, QString::fromLatin1(c.RememberedAs)) << c.Name;
    }
}

TEST_F(WEXMobileTest, TheMobileDailyDiaryOpensThePortalsJobStatePageForTheSite)
{
    const TWEXBrowser::TOpener savedOpener = TWEXBrowser::Opener();
    const TWEXPortalUserAccess savedAccess = WEXPortalUserAccess();
    QStringList opened;
    TWEXBrowser::Opener() = [&opened](const QUrl& AUrl) {
        opened << QString::fromUtf8(AUrl.toEncoded());
        return true;
    };
    auto* user = new TAuthenticatedUser();
    user->SetId(QStringLiteral("u1"));
    user->SetUserName(QStringLiteral("ann"));
    user->SetPassword(QStringLiteral("pw"));
    const TIntf<IUser> ann(user);
    WEXPortalUserAccess() = {};
    // Captures the user by value, so the hook holds its own reference and does not depend on the
    // local variable.
    WEXPortalUserAccess().GetAuthorisedUser = [ann](const QString&) { return ann; };
    // Puts the hooks back even when an ASSERT below leaves the test early. It is declared after
    // the list, so the opener that refers to the list is replaced before the list goes.
    const auto restore = qScopeGuard([&] {
        TWEXBrowser::Opener() = savedOpener;
        WEXPortalUserAccess() = savedAccess;
        TDisplayWEXUI::FreeInstance();
    });
    // The portal answers with the address of a page, and that address is what gets opened.
    Reply = TLocalHttpServer::Text("http://portal.example/page/t1");
    TWEXMobile::DisplayMobileDailyDiary(QStringLiteral("c1"), QStringLiteral("HQ #1"));
    ASSERT_EQ(opened.size(), 1);
    const TLocalHttpServer::Request request = m_portal.Requests().last();
    const QJsonObject body = QJsonDocument::fromJson(request.Body).object();
    EXPECT_EQ(body.value(QStringLiteral("targetName")).toString(), QStringLiteral("DISPLAY_MOBILE_JOB_STATE"));
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("http://portal.example/page/t1"))) << opened[0].toStdString();
    // The site travels in the JSON body, so it is compared as the encoded key itself, with no
    // percent-decoding as in the path tests.
    const QString expected = TWEXPkey::EncodePkeyWithSuffix(QStringLiteral("HQ #1"), QStringLiteral("c1"));
    EXPECT_EQ(body.value(QStringLiteral("targetParams")).toObject().value(QStringLiteral("locationId")).toString(),
              expected)
        << request.Body.constData();
}

} // namespace
