/*
 * Drives the booking window against a seeded test database and checks what it shows, saves and
 * asks. A typical test writes rows and settings, gets a data module from Loaded, builds the window
 * on that module, then reads the widgets or queries the database again. That order matters,
 * because the module and the window take in rows and settings while they are being made. Message
 * boxes never wait for a user: the fixture's hook records their text in Messages and replies with
 * Answer. Rows written by one case stay for the next case of the same test, so cases rewrite the
 * columns they depend on.
 */
#include "BookingModuleFixture.h"
#include "LookupCache.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uInvoiceConfigGroup.h"
#include "ui/DataGrid.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/booking-screens/fChooseQuote.h"
#include "memtable/kbmMemTable.h"
#include <QTest>
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelNetworkConfigGroup.h"
#include "ClientCommon/uHTTPServiceCall.h"
#include "ClientCommon/uSystemStatus.h"
#include "BookingClientsDouble.h"
#include "BookingMobileJobsDouble.h"
#include "LocalHttpServer.h"
#include "ClientCommon/testsupport/LoggedOnTokenScope.h"
#include "Source/risk/uRiskCheck.h"
#include "Source/booking-screens/UfrmBookingNew.h"
#include "Source/booking-screens/uBookingScreens.h"
#include "Source/booking-screens/uColourLegend.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/LayoutGroups.h"
#include "ui/PageControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSemaphore>

namespace {

// Shared setup for the window tests. It replies to message boxes, keeps the screens registered
// while a test runs, and puts back the static scheme name fetcher that a test may have replaced.
class BookingWindowTest : public BookingModuleTest
{
protected:
    // Holds the registrations made in SetUp until TearDown clears them; a local variable there
    // would end with SetUp, before the test body runs.
    TRegistrationList m_registrations;

    void SetUp() override
    {
        BookingModuleTest::SetUp();
        // The risk service is asked only where a test gives its answer.
        QuorvelConfigManager()->QuorvelNetworkConfigGroup()->SetQuorvelNetworkDriverRiskEnabled(false);
        // The factory hands out the shared instance, so whoever asks the registry for
        // IBookingScreens during a test gets the same object.
        m_registrations.Add(
            TUIManagerRegistry::Register<IBookingScreens>([] { return TBookingScreens::GetInstance(); }));
        // A box that offers Yes gets the test's Answer and any other box gets mrOk. Setting Answer
        // to mrNo therefore has no effect on a box with only an OK button.
        m_presenter.OnMessage = [this](const TMessageRequest& ARequest) {
            Messages << ARequest.Text;
            return ARequest.Buttons.Contains(mbYes) ? Answer : mrOk;
        };
    }
    void TearDown() override
    {
        // The fetcher is shared by every window in the process, so a lambda left here by one test
        // would answer the next test's windows.
        TfrmBookingNew::SchemeNameFetcher() = m_savedFetcher;
        // The cache was given the address of the application's client, so it goes before the base
        // class takes its own things down.
        m_cache.reset();
        m_registrations.Clear();
        BookingModuleTest::TearDown();
    }
    // Writes to the settings in the database and not to the configuration groups in memory. The
    // caller frees the configuration manager afterwards so that the next read starts afresh.
    void Setting(const char* AKey, const char* AValue)
    {
        TQuorvelDBConfigRepositoryServiceHelper::GetInstance()->WriteSetting(QString::fromLatin1(AKey),
                                                                             QString::fromLatin1(AValue));
    }
    // Puts a lookup cache for the given site in place of the current one. Call it before Loaded,
    // so that module and window start out with that site. The new cache is built before the
    // assignment destroys the old one, so both exist for a moment.
    void SignIn(const char* ASite)
    {
        m_cache = std::make_unique<TLookupCache>(&m_app->Client(), QString::fromLatin1(ASite));
    }
    // Runs the event loop until the condition holds or five seconds have passed. A timeout is not
    // reported, so the caller must check the awaited state itself. A condition that already holds
    // returns at once, without processing events.
    static void WaitFor(const std::function<bool()>& ADone)
    {
        QElapsedTimer timer;
        timer.start();
        while (!ADone() && timer.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // Texts of the boxes in the order they appeared, including those raised while loading. A test
    // that cares about one step clears the list just before it.
    QStringList Messages;
    // The reply to boxes that offer Yes; a test sets it before the action that raises the
    // question.
    TModalResult Answer = mrYes;
    std::unique_ptr<TLookupCache> m_cache;
    // Initialised when the fixture object is built, before SetUp and the test body, so it holds
    // the fetcher as it was before the test replaced it.
    TfrmBookingNew::TSchemeNameFetcher m_savedFetcher = TfrmBookingNew::SchemeNameFetcher();
};

// Style 1 opens the new window and style 0 the older one. Style 2 opens no window and raises no
// error either.
TEST_F(BookingWindowTest, TheFormStyleSettingChoosesTheWindow)
{
    struct TCase
    {
        const char* Style;
        QStringList Forms;
        // The expected exception text; empty when DisplayBooking has to return normally.
        QString Refusal;
    };
    const TCase cases[] = {
        {"1", {QStringLiteral("frmBookingNew")}, QString()},
        {"0", {QStringLiteral("frmBooking")}, QString()},
        {"2", {}, QString()},
    };
    for (const TCase& c : cases) {
        Setting("BOOKING_BOOKING_FORM_STYLE", c.Style);
        // Dropping the manager makes the next read fetch the style just written; otherwise a later
        // case could still see the style of the case before it.
        FreeQuorvelConfigManager();
        m_presenter.Forms.clear();
        QString caption;
        // Called in place of showing the form to a user. It notes the caption while the form still
        // exists and answers Cancel, so DisplayBooking returns.
        m_presenter.OnForm = [&caption](TForm& AForm) {
            caption = AForm.Caption();
            return mrCancel;
        };
        TCSBOOKING dm(nullptr, &m_app->Client());
        QString refusal;
        // Catching the exception lets its text be compared per case, and the remaining cases still
        // run.
        try {
            dm.DisplayBooking(QStringLiteral("B1"));
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        EXPECT_EQ(m_presenter.Forms, c.Forms) << c.Style;
        EXPECT_EQ(refusal, c.Refusal) << c.Style;
        if (!c.Forms.isEmpty()) {
            EXPECT_EQ(caption, QStringLiteral("Booking/Rental : Site Booking"));
        }
    }
}

// The licence box is coloured only when both conditions hold: checking is enforced and the client
// type is P. The second case fails on the type and the third on the setting. The balance column
// follows its own setting alone.
TEST_F(BookingWindowTest, SettingsReadAtCreationShapeTheInvoicesAndLicenceColumns)
{
    struct TCase
    {
        const char* Name;
        bool ShowBalance, Enforce;
        const char* ClientType;
        // True when the box has any colour other than the normal window colour; the exact shade is
        // not compared.
        bool Coloured;
    };
    const TCase cases[] = {
        {"enforced for a private client", true, true, "P", true},
        {"not for a company", false, true, "C", false},
        {"not enforced", false, false, "P", false},
    };
    for (const TCase& c : cases) {
        QuorvelConfigManager()->InvoiceConfigGroup()->SetInvoiceDisplayOutstandingBalance(c.ShowBalance);
        QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientDetailsLicenceCheckEnforce(c.Enforce);
        // With no where clause this changes every client, so the type holds whichever client the
        // booking loads.
        Exec(QStringLiteral("update \"Client\" set \"Client Type\" = '%1'").arg(QString::fromLatin1(c.ClientType)));
        auto dm = Loaded();
        // The client has to be in the module before the window is built. The window is never shown
        // in this test, so the constructor alone must have set the column and the colour.
        dm->LoadBookingClient(QStringLiteral("#C1"));
        TfrmBookingNew window(dm.get(), false);
        EXPECT_EQ(window.grdInvoices->ColumnForField(QStringLiteral("OUTSTANDING_BALANCE"))->Visible(), c.ShowBalance)
            << c.Name;
        EXPECT_EQ(GetControlColor(window.dedLicenceChecked) != clWindow, c.Coloured) << c.Name;
    }
}

// A risk check whose answer the test gives.
class THeldRiskCheck : public TRiskCheck
{
public:
    // ARuns points at the caller's counter and is not owned, so the counter must outlive the
    // check. AFailAtOnce makes the error arrive inside RunCheckAsync, before the window's own call
    // has returned.
    THeldRiskCheck(int* ARuns, bool AFailAtOnce)
        : TRiskCheck(QStringLiteral("B1")), m_runs(ARuns), m_failAtOnce(AFailAtOnce)
    {}
    // The callbacks of the latest run, which the test calls when it wants the answer to arrive.
    // Both are empty until RunCheckAsync has been called.
    std::function<void(const QString&)> Reply;
    TErrorHandler Fail;
    void Report(const QString&, const QString&) override {}

protected:
    void RunCheck(QString&) override {}
    // Counts the run and stores both callbacks without contacting a service. The check stays
    // "running" until the test calls Reply or Fail, and a further run on the same object replaces
    // the callbacks of the one before.
    void RunCheckAsync(const std::function<void(const QString&)>& AOnReply, const TErrorHandler& AOnError) override
    {
        ++*m_runs;
        Reply = AOnReply;
        Fail = AOnError;
        if (m_failAtOnce)
            AOnError(std::make_shared<THTTPServiceCallError>(QStringLiteral("down"),
                                                             QStringLiteral("TRiskHTTPServiceCall")));
    }

private:
    int* m_runs;
    bool m_failAtOnce;
};

// The test controls when the answer comes: never, after the window is shown, during the call
// itself, or after the window is gone. It then compares the image, the module's
// RiskSystemAvailable flag and the colour of the risk button.
TEST_F(BookingWindowTest, TheRiskStatusCheckSetsItsImageTheFlagAndTheRiskButton)
{
    // Reverses the fixture's setting, which would otherwise keep the window from asking.
    QuorvelConfigManager()->QuorvelNetworkConfigGroup()->SetQuorvelNetworkDriverRiskEnabled(true);
    // FailureAtOnce fails inside the starting call, while Failure is delivered later by the test.
    // AfterClose sends a clean reply once the window has been destroyed.
    enum TAnswer { None, Clean, Risk, Failure, FailureAtOnce, AfterClose };
    struct TCase
    {
        const char* Name;
        bool NewBooking;
        TAnswer Answer;
        // The image of 0 in the last row is never compared, because that case has no window left
        // to read it from.
        int Runs, Image;
        bool Available, StatusShown;
        TColor RiskButton;
    };
    const TCase cases[] = {
        {"new booking: no call", true, None, 0, TfrmBookingNew::imgPassed, true, false, clBtnFace},
        {"still running", false, None, 1, TfrmBookingNew::imgWorking, false, false, clBtnFace},
        {"no risk", false, Clean, 1, TfrmBookingNew::imgPassed, true, false, clBtnFace},
        {"a risk", false, Risk, 1, TfrmBookingNew::imgPassed, true, false, clRed},
        {"service down", false, Failure, 1, TfrmBookingNew::imgFailed, false, true, clBtnFace},
        {"service down before show ends", false, FailureAtOnce, 1, TfrmBookingNew::imgFailed, false, true, clBtnFace},
        {"answer after close", false, AfterClose, 1, 0, false, false, clBtnFace},
    };
    for (const TCase& c : cases) {
        auto dm = Loaded();
        int runs = 0;
        std::shared_ptr<THeldRiskCheck> check;
        // Set before the window is built, so that the window gets the held check. The lambda also
        // keeps a pointer to the newest check, which is how the test reaches Reply and Fail.
        dm->MakeRiskCheck = [&](const QString&) {
            return check = std::make_shared<THeldRiskCheck>(&runs, c.Answer == FailureAtOnce);
        };
        auto window = std::make_unique<TfrmBookingNew>(dm.get(), c.NewBooking);
        window->show();
        // The check has been started by the time show returns, so the count can be read without
        // waiting. A new booking must leave it at 0.
        EXPECT_EQ(runs, c.Runs) << c.Name;
        if (c.Answer == AfterClose) {
            // Only the window goes away here. The module and the held check live on, so the reply
            // below reaches a callback whose window no longer exists.
            window->close();
            window.reset();
        }
        if (c.Answer == Clean || c.Answer == AfterClose)
            check->Reply(QStringLiteral(R"({"id":"K1","riskEntries":[]})"));
        // One entry in riskEntries is enough to turn the risk button red, while the empty list
        // above leaves it in the normal button colour.
        if (c.Answer == Risk)
            check->Reply(QStringLiteral(R"({"id":"K1","riskEntries":[{"id":"E1","partyName":"Ada"}]})"));
        if (c.Answer == Failure)
            check->Fail(std::make_shared<THTTPServiceCallError>(QStringLiteral("down"),
                                                                QStringLiteral("TRiskHTTPServiceCall")));
        // After a close the flag stays false even though the reply was a clean one: an answer that
        // comes too late changes nothing in the module.
        EXPECT_EQ(dm->RiskSystemAvailable, c.Available) << c.Name;
        if (!window)
            continue;
        EXPECT_EQ(window->RiskImage(), c.Image) << c.Name;
        // isHidden looks at the widget's own state. isVisible would also be false when a parent is
        // not showing, for example on a tab that is not in front.
        EXPECT_EQ(!window->lcgSystemStatus->isHidden(), c.StatusShown) << c.Name;
        EXPECT_EQ(!window->btnRiskStatus->isHidden(), c.StatusShown) << c.Name;
        EXPECT_EQ(window->btnRiskCheck->Color(), c.RiskButton) << c.Name;
        // Only this case goes on to a second run: the image moves from failed to working, then to
        // passed once the new reply arrives, and the run count reaches 2.
        if (c.Answer == Failure) {
            // The status button runs the check again.
            window->acCheckRiskStatus->trigger();
            EXPECT_EQ(window->RiskImage(), TfrmBookingNew::imgWorking);
            check->Reply(QStringLiteral(R"({"id":"K2","riskEntries":[]})"));
            EXPECT_EQ(runs, 2);
            EXPECT_EQ(window->RiskImage(), TfrmBookingNew::imgPassed);
            EXPECT_TRUE(dm->RiskSystemAvailable);
        }
    }
}

// A local server plays the mobile service, so the real status call is made and its result comes
// back through the event loop.
TEST_F(BookingWindowTest, TheMobileStatusCheckRunsOnlyForAMobileSite)
{
    // With the risk service off, the status group can be judged by the mobile check alone.
    QuorvelConfigManager()->QuorvelNetworkConfigGroup()->SetQuorvelNetworkDriverRiskEnabled(false);
    // The path decides the outcome: a target containing "down" gets a 503 and any other gets OK.
    TLocalHttpServer server([](const TLocalHttpServer::Request& ARequest) {
        return ARequest.Target.contains("down") ? TLocalHttpServer::Text("{}", 503) : TLocalHttpServer::Text("OK");
    });
    const TLoggedOnTokenScope logOn; // the status check acts for a logged-on user
    // Declared before its registration, so it is destroyed after it and the factory never hands
    // out a dead object.
    TBookingMobileJobsDouble mobile;
    TRegistration bookingMobileJobsRegistration =
        TUIManagerRegistry::Register<IBookingMobileJobs>([&] { return &mobile; });
    // Runs on every way out of the test. Being declared after the server and the double, it frees
    // the status instance while both of them still exist.
    auto unregister = qScopeGuard([] { TSystemStatus::FreeInstance(); });
    struct TCase
    {
        const char* Name;
        const char* Path;
        // OtherCheckRunning means that a check under the same service name was started before this
        // window was made.
        bool SiteEnabled, OtherCheckRunning;
        int Image;
        bool StatusShown;
    };
    const TCase cases[] = {
        {"not a mobile site", "up", false, false, 0, false},
        {"service up", "up", true, false, TfrmBookingNew::imgPassed, false},
        {"service down", "down", true, false, TfrmBookingNew::imgFailed, true},
        // Another window's check has not answered: this one goes by the availability known so far.
        {"another check running", "up", true, true, TfrmBookingNew::imgFailed, true},
    };
    for (const TCase& c : cases) {
        mobile.Url = server.Url(QString::fromLatin1(c.Path));
        mobile.SiteEnabled = c.SiteEnabled;
        // Started ahead of the window, with no callbacks, so that the window finds a check of that
        // name already under way.
        if (c.OtherCheckRunning)
            TSystemStatus::GetInstance()->StartCheck(QStringLiteral("TQuorvelMobileHTTPServiceCall"), mobile.Url,
                                                     nullptr, nullptr, false);
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        // The reply needs the event loop to arrive. If it never does, the image is still
        // imgWorking after the wait and the comparison below fails.
        if (c.SiteEnabled)
            WaitFor([&] { return window.MobileImage() != TfrmBookingNew::imgWorking; });
        EXPECT_EQ(window.MobileImage(), c.Image) << c.Name;
        EXPECT_EQ(!window.lcgSystemStatus->isHidden(), c.StatusShown) << c.Name;
        EXPECT_EQ(!window.btnMobileStatus->isHidden(), c.StatusShown) << c.Name;
        EXPECT_TRUE(window.btnRiskStatus->isHidden()) << c.Name;
        // Drops the extra check, so that a case added after this one would not find it still
        // running.
        if (c.OtherCheckRunning)
            TSystemStatus::FreeInstance();
    }
}

// The same centrally held booking is opened from two sites. At NTH it can be accepted or rejected,
// at HQ neither button shows, and the caption is the same at both.
TEST_F(BookingWindowTest, ACentralBookingIsOfferedToAcceptOnlyAwayFromCentralReservations)
{
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'CENTRAL', \"CResBooking\" = -1"));
    const struct
    {
        const char* Site;
        bool Offered;
    } cases[] = {{"NTH", true}, {"HQ", false}};
    for (const auto& c : cases) {
        // The site is chosen before Loaded, because whether the buttons are offered depends on
        // where the user is signed in.
        SignIn(c.Site);
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        EXPECT_EQ(!window.btnAccept->isHidden(), c.Offered) << c.Site;
        EXPECT_EQ(!window.btnReject->isHidden(), c.Offered) << c.Site;
        EXPECT_EQ(window.Caption(), QStringLiteral("Booking/Rental : Central Res. Booking"));
    }
}

// A booking entered at a central-reservations site is titled as a site booking until it is offered.
TEST_F(BookingWindowTest, TheCaptionNamesACentralReservationOnlyOnceItIsOffered)
{
    const struct
    {
        // CResBooking of -1 is not enough for the central title. With assign status E the booking
        // must also have status CENTRAL, as the second and last rows show. Assign status A gives
        // the central title even to a plain BOOKING.
        const char* Status;
        int CResBooking;
        const char* Assign;
        const char* Caption;
    } cases[] = {
        {"ENQUIRY", -1, "E", "Booking/Rental : Site Booking"},
        {"BOOKING", -1, "E", "Booking/Rental : Site Booking"},
        {"ENQUIRY", 0, "", "Booking/Rental : Site Booking"},
        {"CENTRAL", -1, "P", "Booking/Rental : Central Res. Booking"},
        {"BOOKING", -1, "A", "Booking/Rental : Central Res. Booking"},
        {"CENTRAL", -1, "E", "Booking/Rental : Central Res. Booking"},
    };
    SignIn("HQ");
    for (const auto& c : cases) {
        Exec(QStringLiteral(
                 "update \"Booking\" set \"Status\" = '%1', \"CResBooking\" = %2, \"CResAssignStatus\" = '%3'")
                 .arg(QString::fromLatin1(c.Status))
                 .arg(c.CResBooking)
                 .arg(QString::fromLatin1(c.Assign)));
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        EXPECT_EQ(window.Caption(), QString::fromLatin1(c.Caption)) << c.Status << " " << c.Assign;
    }
}

// When the required group differs from the vehicle's group, the status box takes the OutOfGroup
// colour in place of the colour of the status itself.
TEST_F(BookingWindowTest, TheStatusShowsTheOutOfGroupColourWhenTheVehicleIsOfAnotherGroup)
{
    // Read from the seeded vehicle, so the first case matches whatever group that vehicle has.
    const QString vehicleGroup =
        Value(QStringLiteral("select \"Group\" from \"Vehicle\" where \"Registration No\" = 'DM24 ABC'"));
    const struct
    {
        QString Group;
        const char* Legend;
    } cases[] = {{vehicleGroup, "BOOKING"}, {QStringLiteral("ZZ"), "OutOfGroup"}};
    // Keeps the colour from each case so that the two can be compared after the loop.
    QList<TColor> shown;
    for (const auto& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set \"Required Group\" = '%1'").arg(c.Group));
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        // The expected colour comes from the window's own legend, so the test checks which entry
        // was chosen and not a fixed shade.
        EXPECT_EQ(GetControlColor(window.dedStatus), window.StatusLegend()->ColourOf(QString::fromLatin1(c.Legend)))
            << c.Legend;
        shown << GetControlColor(window.dedStatus);
        // "CENTRAL" holds position 0, so the first entry it writes is that position's default.
        EXPECT_EQ(window.StatusLegend()->ColourOf(QStringLiteral("CENTRAL")), 16576);
    }
    // Without this, the comparisons in the loop would also pass if both legend entries had the
    // same colour.
    EXPECT_NE(shown.value(0), shown.value(1));
}

// OK stops at the first step that fails and leaves the database as it was. Answering No to the
// enquiry question stops it, and so does a missing client, even with Yes as the answer.
TEST_F(BookingWindowTest, OkSavesOnlyWhenEveryStepPasses)
{
    struct TCase
    {
        const char* Name;
        const char* Status;
        const char* ClientNo;
        TModalResult Answer;
        bool Saved;
        // A text that must be among the boxes shown; empty when no particular text is expected.
        QString Message;
    };
    const TCase cases[] = {
        {"enquiry answered No", "ENQUIRY", "#C1", mrNo, false,
         QStringLiteral("Press the 'Confirm' button to Confirm this booking.")},
        {"no client", "BOOKING", "", mrYes, false, QStringLiteral("This booking cannot proceed without valid client.")},
        {"enquiry kept", "ENQUIRY", "#C1", mrYes, true, QString()},
    };
    for (const TCase& c : cases) {
        // The order reference goes back to OLD for each case, since a case that saves leaves NEW
        // behind.
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1', \"Client No\" = '%2', \"Order Ref\" = 'OLD'")
                 .arg(QString::fromLatin1(c.Status), QString::fromLatin1(c.ClientNo)));
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        // Post puts the change into the module's copy of the row only. The database keeps OLD
        // until OK saves, which is how the test tells a save from a refusal.
        dm->qryBooking()->Edit();
        dm->qryBooking()->FieldByName(QStringLiteral("Order Ref"))->SetAsString(QStringLiteral("NEW"));
        dm->qryBooking()->Post();
        // Boxes raised while loading are dropped, so that only those caused by OK are searched.
        Messages.clear();
        Answer = c.Answer;
        // Cleared first, so that an mrOk found below can only come from this press.
        window.SetModalResult(mrNone);
        emit window.btnOK->Click();
        EXPECT_EQ(window.ModalResult() == mrOk, c.Saved) << c.Name;
        EXPECT_EQ(Value(QStringLiteral("select \"Order Ref\" from \"Booking\"")),
                  c.Saved ? QStringLiteral("NEW") : QStringLiteral("OLD"))
            << c.Name;
        if (!c.Message.isEmpty()) {
            EXPECT_TRUE(Messages.contains(c.Message)) << c.Name << " " << Messages.join(u'|').toStdString();
        }
    }
}

// The first reload changes only the status and the second only the group. Each must raise
// AllUIUpdated once, after the new data is in place.
TEST_F(BookingWindowTest, AReloadRebuildsTheRegionsOnceWithTheReloadedData)
{
    // Matches the required group to the vehicle, so that the OutOfGroup colour does not hide the
    // status colour expected after the first reload.
    Exec(
        QStringLiteral("update \"Booking\" set \"Required Group\" = (select \"Group\" from \"Vehicle\" where "
                       "\"Registration No\" = 'DM24 ABC')"));
    auto dm = Loaded();
    TfrmBookingNew window(dm.get(), false);
    window.show();
    QStringList seen;
    // Records the status at the moment of the signal. A signal sent before the reload would record
    // the old status, and a repeated one would add a second entry. Passing the window as context
    // ends the connection with it.
    QObject::connect(&window, &TfrmBookingNew::AllUIUpdated, &window, [&] { seen << dm->GetStatus(); });
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'OVERDUE_PU'"));
    dm->ReloadBooking();
    EXPECT_EQ(seen, QStringList{QStringLiteral("OVERDUE_PU")});
    EXPECT_EQ(GetControlColor(window.dedStatus), window.StatusLegend()->ColourOf(QStringLiteral("OVERDUE_PU")));
    // Only the group changed: the colour still follows.
    Exec(QStringLiteral("update \"Booking\" set \"Required Group\" = 'ZZ'"));
    // The status is still OVERDUE_PU, so this also shows that a group mismatch takes precedence
    // over the status colour.
    dm->ReloadBooking();
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(GetControlColor(window.dedStatus), window.StatusLegend()->ColourOf(QStringLiteral("OutOfGroup")));
}

// The name is fetched in the background. The test holds the fetch at a semaphore to look at the
// caption before the answer, and to close the window while the fetch is still waiting.
TEST_F(BookingWindowTest, TheSchemeNameReachesTheCaptionUnlessTheWindowClosedFirst)
{
    Exec(QStringLiteral("update \"Booking\" set BROKER_BOOKING_ID = 'BRK1', KTN_SCHEME_PKEY = 'SCH1'"));
    struct TCase
    {
        const char* Name;
        QString Answer;
        bool CloseFirst;
        QString Caption;
    };
    const TCase cases[] = {
        {"named", QStringLiteral("Northern Scheme"), false, QStringLiteral("Booking/Rental : Northern Scheme")},
        {"closed first", QStringLiteral("Northern Scheme"), true, QString()},
        {"no such scheme", QString(), false, QStringLiteral("Booking/Rental")},
    };
    for (const TCase& c : cases) {
        // Shared pointers captured by value keep the semaphore and the key alive for a fetch that
        // may finish after the window, and even after this round of the loop.
        auto gate = std::make_shared<QSemaphore>();
        auto asked = std::make_shared<QString>();
        TfrmBookingNew::SchemeNameFetcher() = [gate, asked, answer = c.Answer](const QString& AKey) {
            *asked = AKey;
            // Blocks the fetch until the test releases the gate. It must not run on the thread
            // that shows the window, or show would never return.
            gate->acquire();
            return answer;
        };
        auto dm = Loaded();
        auto window = std::make_unique<TfrmBookingNew>(dm.get(), false);
        window->show();
        // Until the name arrives the caption has no suffix, and it stays that way when the answer
        // is empty.
        EXPECT_EQ(window->Caption(), QStringLiteral("Booking/Rental")) << c.Name;
        if (c.CloseFirst) {
            window->close();
            window.reset();
        }
        // Released in the closed case too; otherwise the fetch would wait for ever.
        gate->release();
        if (window) {
            // Once the request has ended, a further pass over the event loop lets anything it
            // queued take effect before the caption is read.
            WaitFor([&] { return !window->SchemeRequestRunning(); });
            QApplication::processEvents();
            EXPECT_EQ(window->Caption(), c.Caption) << c.Name;
            EXPECT_EQ(*asked, QStringLiteral("SCH1")) << c.Name;
        } else {
            // Nothing is left to touch: the answer is dropped.
            QApplication::processEvents();
        }
    }
}

TEST_F(BookingWindowTest, SummaryCaptionsLeadToTheirTabs)
{
    auto dm = Loaded();
    TfrmBookingNew window(dm.get(), false);
    window.show();
    const struct
    {
        TLayoutItem* Item;
        TTabSheet* Page;
    } cases[] = {
        {window.liDriverCount, window.tsAdditionalDrivers}, {window.liPrimaryDriver, window.tsAdditionalDrivers},
        {window.liMake, window.tsVehicleDetails},           {window.liInsuranceType, window.tsInsurance},
        {window.liRegNo, window.tsVehicleDetails},
    };
    for (const auto& c : cases) {
        // Back to the summary before each click. The first two rows expect the same tab, so
        // without this a dead second caption would still pass.
        window.pgeMisc->SetActivePage(window.tsSummary);
        QTest::mouseClick(c.Item->CaptionLabel(), Qt::LeftButton);
        EXPECT_EQ(window.pgeMisc->ActivePage(), c.Page) << c.Item->Caption().toStdString();
    }
}

// With a primary driver marked, the caption opens that driver's details and the tab does not
// change. With none marked, it leads to the drivers tab instead.
TEST_F(BookingWindowTest, ThePrimaryDriverCaptionOpensThatDriversDetails)
{
    // Stands in for the client screens and records what it is asked to show. Declared before the
    // registration that points to it, so it outlives it.
    TBookingClientsDouble clients;
    const TRegistration bookingClientsRegistration =
        TUIManagerRegistry::Register<IBookingClients>([&] { return &clients; });
    Exec(
        QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Name2\") values ('#C9', 'Driver', 'Dee'), "
                       "('#C10', 'Driver', 'Dan')"));
    struct TCase
    {
        const char* Name;
        const char* Primary; // the driver marked primary, empty for none
        QStringList Shown;
        bool DriversTab;
    };
    const TCase cases[] = {
        {"no primary driver", "", {}, true},
        {"D2 is primary", "D2", {QStringLiteral("B1 D2 mode 1")}, false},
    };
    // A driver is on a booking once: two drivers are two clients.
    for (const auto& [driver, client] : {std::pair{"D1", "#C9"}, std::pair{"D2", "#C10"}})
        Exec(QStringLiteral(
                 "insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\", \"PrimaryDriver\") "
                 "values ('%1', 'B1', '%2', 0)")
                 .arg(QString::fromLatin1(driver), QString::fromLatin1(client)));
    for (const TCase& c : cases) {
        // One statement sets both drivers, so the mark of the case before is removed. For D2 the
        // rows become D1 = 0 and D2 = -1; a number that matches neither driver leaves both at 0.
        Exec(QStringLiteral("update \"Additional Driver\" set \"PrimaryDriver\" = case when \"AddDrv No\" = '%1' then "
                            "-1 else 0 end")
                 .arg(QString::fromLatin1(c.Primary)));
        // The double is shared by the cases, so what an earlier window opened must not count for
        // this one.
        clients.Shown.clear();
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        QTest::mouseClick(window.liPrimaryDriver->CaptionLabel(), Qt::LeftButton);
        EXPECT_EQ(clients.Shown, c.Shown) << c.Name;
        EXPECT_EQ(window.pgeMisc->ActivePage() == window.tsAdditionalDrivers, c.DriversTab) << c.Name;
    }
}

// OK is pressed from inside the hook, while CreateNewBooking is still waiting for the form to be
// answered.
TEST_F(BookingWindowTest, OkOnANewBookingWithoutAClientAsksForTheClient)
{
    QString shownAs;
    m_presenter.OnForm = [&](TForm& AForm) {
        // The hook is called for whichever form is presented; one of another kind is cancelled and
        // not examined.
        auto* window = dynamic_cast<TfrmBookingNew*>(&AForm);
        if (!window)
            return mrCancel;
        shownAs = window->Caption();
        emit window->btnOK->Click();
        // When the save is refused the window's result is not mrOk, so the form is cancelled and
        // CreateNewBooking can finish.
        return window->ModalResult() == mrOk ? mrOk : mrCancel;
    };
    TCSBOOKING dm(nullptr, &m_app->Client());
    // Dates are counted in days and 0.5 is noon, so the hire runs from noon on day 60100 to noon
    // on day 60102.
    dm.CreateNewBooking(QStringLiteral("A"), QString(), TDateTime(60100), TDateTime(0.5), TDateTime(60102),
                        TDateTime(0.5), QString(), QStringLiteral("NTH"), false);
    EXPECT_TRUE(shownAs.startsWith(QStringLiteral("Booking/Rental"))) << shownAs.toStdString();
    // The fixture has no tariff for that day, so creating the quote says so first.
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_EQ(Messages.last(), QStringLiteral("This booking cannot proceed without valid client."));
}

TEST_F(BookingWindowTest, TheWindowFitsALaptopScreen)
{
    auto dm = Loaded();
    TfrmBookingNew window(dm.get(), false);
    window.show();
    // Every region side by side within a laptop's width; what is taller than the screen scrolls.
    auto* scroller = window.findChild<QScrollArea*>(QStringLiteral("sbxBooking"));
    // Stops the test here when the scroll area is not found, since the next line reads through the
    // pointer.
    ASSERT_TRUE(scroller);
    // The minimum width is what the regions need before they would have to scroll sideways.
    EXPECT_LE(scroller->widget()->minimumSizeHint().width(), 1366);
    // The available geometry leaves out space the desktop keeps for itself, such as a task bar.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_LE(window.width(), screen.width());
    EXPECT_LE(window.height(), screen.height());
    // The command bar never scrolls out of sight with the regions.
    auto* ok = window.findChild<QWidget*>(QStringLiteral("btnOK"));
    ASSERT_TRUE(ok);
    // A button inside the scrolled widget would move away with the regions, so it has to sit
    // outside it.
    EXPECT_FALSE(scroller->widget()->isAncestorOf(ok));
    EXPECT_TRUE(window.rect().contains(QRect(ok->mapTo(&window, QPoint(0, 0)), ok->size()).topLeft()));
}

// Regions and command bar together must fit in 940 pixels of height (1000 less 60) and the regions
// in 1600 of width.
TEST_F(BookingWindowTest, EveryRegionShowsWithoutScrollingOnADeskScreen)
{
    auto dm = Loaded();
    TfrmBookingNew window(dm.get(), false);
    window.show();
    // A 1600x1000 desk screen less a window frame and a task bar.
    const QSize desk(1600, 1000 - 60);
    auto* scroller = window.findChild<QScrollArea*>(QStringLiteral("sbxBooking"));
    auto* commands = window.findChild<QScrollArea*>(QStringLiteral("sbxCommands"));
    ASSERT_TRUE(scroller && commands);
    const QSize regions = scroller->widget()->minimumSizeHint();
    // Collects the size of each tab and group for the failure message only, so that whoever sees
    // it fail can tell which one grew. A group that is not found is left out of the list.
    QStringList pages;
    for (TTabSheet* page : window.findChildren<TTabSheet*>())
        pages << QStringLiteral("%1 %2").arg(page->objectName()).arg(page->minimumSizeHint().height());
    for (const char* g : {"lcgBooking", "lcgCharges", "lcgClient", "lcgClientRequirements", "lcgPayments"})
        if (auto* w = window.findChild<QWidget*>(QString::fromLatin1(g)))
            pages << QStringLiteral("%1 %2x%3")
                         .arg(QString::fromLatin1(g))
                         .arg(w->minimumSizeHint().width())
                         .arg(w->minimumSizeHint().height());
    EXPECT_LE(regions.height() + commands->height(), desk.height()) << pages.join(u',').toStdString();
    EXPECT_LE(regions.width(), desk.width());
}

// Ties the window to the rights tables: a button added to the window also needs its item and a
// grant for both roles, or this test fails.
TEST_F(BookingWindowTest, EveryButtonTheWindowServesIsARightBothRolesHold)
{
    auto dm = Loaded();
    TfrmBookingNew window(dm.get(), false);
    window.show();
    QStringList served;
    // Enabled now, or served by the command bar for another status.
    for (TQuorvelButton* button : window.findChildren<TQuorvelButton*>())
        if (button->isEnabled() || window.IsServed(button))
            served << button->objectName();
    // Guards the loop below, which would pass without checking anything if the list were empty.
    // The named buttons are ones that must be in it.
    EXPECT_TRUE(served.contains(QStringLiteral("btnOK")) && served.contains(QStringLiteral("btnRiskStatus"))
                && served.contains(QStringLiteral("btnCheckIn"))
                && served.contains(QStringLiteral("btnSendQuoteEmail")))
        << served.join(u' ').toStdString();
    // The item name is the form name and the button name, such as frmBookingNew.btnOK. The count
    // must be exactly 1 for each role, so a missing right and a doubled one both fail.
    for (const QString& name : served)
        for (const char* role : {"ROLE-ADMIN", "ROLE-BRANCH"})
            EXPECT_EQ(
                Value(QStringLiteral("select count(*) from SECCONITEMS i join SECROLEDEFS g on g.SECITEMID = i.PKEY "
                                     "where i.ITEMNAME = 'frmBookingNew.%1' and g.SECROLEID = '%2'")
                          .arg(name, QString::fromLatin1(role))),
                QStringLiteral("1"))
                << name.toStdString() << " " << role;
}

// Notes that are null, empty or only blanks count as not filled. One filled note among the three
// is enough to show them, and the whole list is compared, so showing them twice would fail.
TEST_F(BookingWindowTest, TheClientsSpecialNotesShowOnceWhenAnyIsFilled)
{
    TBookingClientsDouble clients;
    const TRegistration bookingClientsRegistration =
        TUIManagerRegistry::Register<IBookingClients>([&] { return &clients; });
    struct TCase
    {
        const char* Name;
        const char* Note14;
        QStringList Shown;
    };
    const TCase cases[] = {
        {"no notes", "", {}},
        {"blanks only", "   ", {}},
        {"one note", "Bring ID", {QStringLiteral("|Bring ID|")}},
    };
    for (const TCase& c : cases) {
        // The fields on either side of the tested note are null and empty, which covers both kinds
        // of missing value and explains the bars with nothing outside them in the expected text.
        Exec(QStringLiteral(
                 "update \"Client\" set DefField_Text_13 = NULL, DefField_Text_14 = '%1', DefField_Text_15 = '' "
                 "where \"Client No\" = '#C1'")
                 .arg(QString::fromLatin1(c.Note14)));
        clients.Notes.clear();
        auto dm = Loaded();
        // The client is loaded before the window is built, so that its notes are there when the
        // window is shown.
        dm->LoadBookingClient(QStringLiteral("#C1"));
        TfrmBookingNew window(dm.get(), false);
        window.show();
        EXPECT_EQ(clients.Notes, c.Shown) << c.Name;
    }
}

// The check-out mileage is 500. An odometer of 100 is below it and gives the error label, while
// 900 gives a distance to date of 900 - 500 = 400. At zero days since pick-up that distance still
// shows, but the estimated total does not.
TEST_F(BookingWindowTest, TheTrackerLabelsFollowTheEstimateDuringTheHire)
{
    struct TCase
    {
        const char* Name;
        int Fitted;
        int Odometer;
        double DaysSincePickup;
        const char* Label; // empty: the label is hidden
        bool Estimate, Distances;
    };
    const TCase cases[] = {
        {"odometer below the check-out mileage", -1, 100, 10, "Tracker Mileage Error", false, false},
        {"no tracker", 0, 900, 10, "Tracker Not Fitted", false, false},
        {"estimate", -1, 900, 10, "", true, true},
        {"no time since pick-up", -1, 900, 0, "", false, true},
    };
    for (const TCase& c : cases) {
        // Written for every case, together with the mileages, so that no case depends on what the
        // one before it left.
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ON HIRE'"));
        Exec(QStringLiteral("update \"BookVehicle\" set \"PR Current Mileage\" = 500, \"Expected Mileage\" = 10000"));
        Exec(QStringLiteral("update \"Vehicle\" set TRACKER_FITTED = %1 where \"Registration No\" = 'DM24 ABC'")
                 .arg(c.Fitted));
        Exec(QStringLiteral(
                 "update \"Vehicle Stats\" set ESTIMATED_TRACKER_ODOMETER = %1 where \"Registration No\" = 'DM24 ABC'")
                 .arg(c.Odometer));
        auto dm = Loaded();
        // Day 60000 at 9:00 is the pick-up, written as 60000.375. Ten days later the clock reads
        // 60010.375.
        const double now = 60000 + 9.0 / 24 + c.DaysSincePickup;
        // A fixed clock, set before the window is built, so that the estimate does not depend on
        // the day the test runs.
        dm->Clock = [now] { return TDateTime(now); };
        TfrmBookingNew window(dm.get(), false);
        window.show();
        const bool labelShown = !window.lblTrackerStatus->isHidden();
        // Looks at the first character of the expected label; an empty label means that it must be
        // hidden.
        EXPECT_EQ(labelShown, *c.Label != 0) << c.Name;
        if (labelShown) {
            EXPECT_EQ(window.lblTrackerStatus->text(), QString::fromLatin1(c.Label)) << c.Name;
        }
        EXPECT_EQ(window.liEstimatedEndTotal->Visible(), c.Estimate) << c.Name;
        EXPECT_EQ(window.liToDate->Visible(), c.Distances) << c.Name;
        if (c.Distances) {
            EXPECT_EQ(window.lblToDate->text(), QStringLiteral("400")) << c.Name;
        }
        // Saves a picture of the window only when the environment variable gives a path, and only
        // for the case that shows an estimate. An ordinary run skips it.
        if (const QString path = qEnvironmentVariable("QUORVEL_BOOKING_SCREENSHOT"); c.Estimate && !path.isEmpty()) {
            // The whole window, as on a screen large enough for it.
            window.resize(window.findChild<QScrollArea*>()->widget()->sizeHint() + QSize(20, 4));
            EXPECT_TRUE(window.grab().save(path));
        }
    }
}

// ---------------------------------------------------------------- closing with unsaved changes

const QString SaveQuestion = QStringLiteral("Do you wish to save the Changes?");
// The refusal of a vehicle row whose not-null column was emptied.
const QString RefusedVehicleRow =
    QStringLiteral("Failed To Resolve Transaction\nThe field \"KTN_VERSION_NO\" of \"BookVehicle\" must have a value.");

// Prepares a save that will be refused. Posting the emptied column is accepted by the module's
// copy of the row; the refusal comes only when the row is written to the database.
void EmptyARequiredColumn(TCSBOOKING* ABooking)
{
    TDataSet* rows = ABooking->qryBookVehicle();
    rows->Edit();
    rows->FieldByName(QStringLiteral("KTN_VERSION_NO"))->Clear();
    rows->Post();
}

// Each way of closing is tried with each case. With nothing changed no question is asked, No
// discards, Yes saves, and a refused save keeps the window open.
TEST_F(BookingWindowTest, CancelEscapeAndTheCloseBoxAskBeforeUnsavedChangesAreLost)
{
    struct TWay
    {
        const char* Name;
        // Closes the window that way; true when it closed.
        std::function<bool(TfrmBookingNew&)> Close;
    };
    const TWay ways[] = {
        {"Cancel",
         [](TfrmBookingNew& W) {
             // The window is not run modally here, so Cancel is judged by the result it sets and
             // not by whether the window has disappeared.
             emit W.btnCancel->Click();
             return W.ModalResult() != mrNone;
         }},
        {"Escape",
         [](TfrmBookingNew& W) {
             QTest::keyClick(&W, Qt::Key_Escape);
             return !W.isVisible();
         }},
        {"close box",
         [](TfrmBookingNew& W) {
             W.close();
             return !W.isVisible();
         }},
    };
    struct TCase
    {
        const char* Name;
        bool Typed;
        TModalResult Answer;
        bool Refused;
        bool Asked;
        bool Closes;
        // mrOk means saved and mrCancel means closed without saving. mrNone means the window is
        // still open.
        TModalResult Result;
        // The expected mileage in the database afterwards: 500 as written at the start, or 777
        // once the typed figure was saved.
        const char* Stored;
    };
    const TCase cases[] = {
        {"no changes", false, mrYes, false, false, true, mrCancel, "500"},
        {"changes, No", true, mrNo, false, true, true, mrCancel, "500"},
        {"changes, Yes", true, mrYes, false, true, true, mrOk, "777"},
        {"changes, Yes, save refused", true, mrYes, true, true, false, mrNone, "500"},
    };
    for (const TWay& way : ways)
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(way.Name) + ", " + c.Name);
            // Restores both columns, because a round that saved leaves 777 behind.
            Exec(QStringLiteral("update \"BookVehicle\" set \"Expected Mileage\" = 500, KTN_VERSION_NO = 0"));
            auto dm = Loaded();
            TfrmBookingNew window(dm.get(), false);
            window.show();
            // Done before the typing, so that the Post inside it does not involve the figure typed
            // below.
            if (c.Refused)
                EmptyARequiredColumn(dm.get());
            if (c.Typed) {
                // A read-only box would ignore the keys, and the case would then fail later for a
                // reason that is harder to see.
                ASSERT_FALSE(window.dedExpectedMileage->isReadOnly());
                // Typed and not left: the edit still holds it.
                window.dedExpectedMileage->selectAll();
                // The selection makes 777 replace the 500 in the box instead of being added to it.
                QTest::keyClicks(window.dedExpectedMileage, QStringLiteral("777"));
            }
            Messages.clear();
            m_presenter.Messages.clear();
            Answer = c.Answer;
            EXPECT_EQ(way.Close(window), c.Closes);
            EXPECT_EQ(window.ModalResult(), c.Result);
            // Counted and not merely looked for, so that a way of closing that asks twice fails as
            // well.
            EXPECT_EQ(Messages.count(SaveQuestion), c.Asked ? 1 : 0) << Messages.join(u'|').toStdString();
            EXPECT_EQ(Value(QStringLiteral("select \"Expected Mileage\" from \"BookVehicle\"")),
                      QString::fromLatin1(c.Stored));
            if (c.Refused) {
                // The reason is shown, and what was typed is still there to mend and save.
                EXPECT_EQ(Messages.count(RefusedVehicleRow), 1) << Messages.join(u'|').toStdString();
                EXPECT_EQ(dm->qryBookVehicle()->FieldByName(QStringLiteral("Expected Mileage"))->AsString(),
                          QStringLiteral("777"));
                // The change is still pending after the refusal, so a later attempt to close would
                // ask again and nothing typed is lost.
                EXPECT_TRUE(dm->GetHasUnsavedChanges());
            }
        }
}

// Four commands reach a save by different routes. Each must report the refusal in a single box,
// leave the window open and leave the stored status alone.
TEST_F(BookingWindowTest, ARefusedSaveShowsInOneErrorBoxWithItsReasonWhicheverCommandSaved)
{
    SignIn("HQ");
    const struct
    {
        const char* Name;
        // The last two save only because the question about unsaved changes is answered with Yes.
        std::function<void(TfrmBookingNew&)> Press;
    } commands[] = {
        {"OK", [](TfrmBookingNew& W) { emit W.btnOK->Click(); }},
        {"Unconfirmed", [](TfrmBookingNew& W) { emit W.btnUnconfirmed->Click(); }},
        {"Cancel, saving", [](TfrmBookingNew& W) { emit W.btnCancel->Click(); }},
        {"close box, saving", [](TfrmBookingNew& W) { W.close(); }},
    };
    // One refusal box from each command, kept so that their captions can be compared at the end.
    QList<TMessageRequest> boxes;
    for (const auto& command : commands) {
        SCOPED_TRACE(command.Name);
        // Each round starts again from an enquiry with its version number filled, whatever the
        // command before it did.
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ENQUIRY'"));
        Exec(QStringLiteral("update \"BookVehicle\" set KTN_VERSION_NO = 0"));
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        EmptyARequiredColumn(dm.get());
        m_presenter.Messages.clear();
        Answer = mrYes;
        command.Press(window);
        QList<TMessageRequest> refusals;
        // Questions are recorded in the same list, so only boxes that begin with the refusal text
        // are counted.
        for (const TMessageRequest& m : m_presenter.Messages)
            if (m.Text.startsWith(QStringLiteral("Failed To Resolve Transaction")))
                refusals << m;
        // Stops the test when there is not exactly one box, because the lines below read the first
        // entry.
        ASSERT_EQ(refusals.size(), 1) << Messages.join(u'|').toStdString();
        EXPECT_EQ(refusals[0].Text, RefusedVehicleRow);
        EXPECT_EQ(refusals[0].DlgType, mtError);
        EXPECT_EQ(refusals[0].Buttons, TMsgDlgButtons({mbOK}));
        boxes << refusals[0];
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), QStringLiteral("ENQUIRY"));
    }
    // The same box each time: the same caption, look and buttons.
    for (const TMessageRequest& box : boxes)
        EXPECT_EQ(box.Caption, boxes[0].Caption);
}

} // namespace

namespace {

// Adds nothing to the base fixture; it gives the quote dialog's test a suite name of its own.
class ChooseQuoteEnterTest : public BookingModuleTest
{};

// The setting decides which answer Enter gives: the original rate when it is on, the recalculated
// one when it is off.
TEST_F(ChooseQuoteEnterTest, EnterTakesTheAnswerTheSettingPrefers)
{
    TkbmMemTable lines;
    // One field and no rows are enough here; the same empty table serves as both sets of lines.
    lines.FieldDefs().Add(QStringLiteral("Item_Ref"), ftString, 20);
    lines.Open();
    for (bool original : {true, false}) {
        QuorvelConfigManager()->BookingConfigGroup()->SetBookingDefaultToOriginalRatePerDay(original);
        TfrmChooseQuote form(&lines, &lines, QStringLiteral("B1"));
        form.show();
        // The key goes to a button that is neither of the answers, so the result must come from
        // the form's default and not from the focused button.
        QTest::keyClick(form.btnMoreInfo, Qt::Key_Return);
        EXPECT_EQ(form.ModalResult(),
                  original ? TfrmChooseQuote::ResultOriginalRate : TfrmChooseQuote::ResultRecalculated);
    }
}

} // namespace
