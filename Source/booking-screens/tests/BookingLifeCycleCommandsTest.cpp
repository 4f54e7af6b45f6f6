/*
 * Presses the booking window's life-cycle buttons and compares the status left in the database. A
 * test writes the starting status, calls Module() to get a fresh lookup cache and a booking module
 * for one site, then opens the window and clicks. Questions and forms go to the presenter, whose
 * hooks answer in place of the user. The last test works from the central reservations list
 * instead and builds its own data module for it.
 */
#include "BookingPaymentsStub.h"
#include "BookingScreensFixture.h"
#include "LookupCache.h"
#include "TestDatabases.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelNetworkConfigGroup.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/booking-screens/BookListDataMod.h"
#include "Source/booking-screens/BookListForm.h"
#include "Source/booking-screens/UfrmBookingCResAction.h"
#include "Source/booking-screens/UfrmBookingNew.h"
#include "Source/booking-screens/uBookinglistDailyDiaryServiceHelper.h"
#include "Source/booking/IBookingAuditHistory.h"
#include "Source/booking/IBookingPayments.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "ui/PageControl.h"

namespace {

// Records category and key of each request, so a test can tell what was opened and how often.
class TAuditHistory : public IBookingAuditHistory
{
public:
    QStringList Shown;
    void ShowAuditHistory(const QString& ACategory, const QString& AKey) override { Shown << ACategory + u' ' + AKey; }
};

// The booking window's life-cycle commands pressed on B1, run by the real booking engine on the
// in-process server; every question is answered Yes unless Answers says otherwise.
class BookingLifeCycleCommandsTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        QuorvelConfigManager()->QuorvelNetworkConfigGroup()->SetQuorvelNetworkDriverRiskEnabled(false);
        m_registrations.Add(TUIManagerRegistry::Register<IBookingPayments>([this] { return &m_payments; }));
        // The first entry of Answers whose key occurs in the question decides. Without a match the
        // reply is Yes where the message offers it, otherwise OK, so plain notices are dismissed
        // too.
        m_presenter.OnMessage = [this](const TMessageRequest& ARequest) {
            for (auto it = Answers.cbegin(); it != Answers.cend(); ++it)
                if (ARequest.Text.contains(it.key()))
                    return it.value();
            return ARequest.Buttons.Contains(mbYes) ? mrYes : mrOk;
        };
    }
    void TearDown() override
    {
        m_registrations.Clear();
        // The cache holds a pointer to the client of m_app, so it is dropped before the base class
        // tears down.
        m_cache.reset();
        BookingScreensTest::TearDown();
    }
    // Call this after the test has written its rows, since the booking is loaded here. Messages
    // raised while loading are discarded, so later checks see only what the command said.
    std::unique_ptr<TCSBOOKING> Module(const char* ASite)
    {
        QuorvelConfigManager()->SetupTableSettingsGroup()->RefreshSetupTable();
        // Releases the old cache first: with the assignment alone, the new one would be built
        // while the old one still existed.
        m_cache.reset();
        m_cache = std::make_unique<TLookupCache>(&m_app->Client(), QString::fromLatin1(ASite));
        auto dm = Loaded();
        // Fixes the time at noon (.5) of one day, so results do not depend on when the test runs.
        dm->Clock = [] { return TDateTime(59990.5); };
        m_presenter.Messages.clear();
        return dm;
    }
    // Joins both status columns with a slash; a NULL assignment status becomes empty, giving for
    // instance ENQUIRY/. There is no filter on the booking number, so it counts on a single
    // booking row.
    QString Stored()
    {
        return Value(QStringLiteral("select \"Status\" || '/' || coalesce(\"CResAssignStatus\", '') from \"Booking\""));
    }
    // Searches all messages since the last clear, for cases where the interesting one need not be
    // the last.
    bool Told(const QString& AText) const
    {
        for (const auto& m : m_presenter.Messages)
            if (m.Text.contains(AText))
                return true;
        return false;
    }

    // Maps part of a question's text to the answer it should get.
    QMap<QString, TModalResult> Answers;
    TBookingPaymentsStub m_payments;
    std::unique_ptr<TLookupCache> m_cache;
};

TEST_F(BookingLifeCycleCommandsTest, CancelBookingSendsACheckingOutBookingBackToEnquiryButNotOneOnHire)
{
    struct TCase
    {
        const char* Status;
        bool Offered;
        const char* After;
        QString Error;
    };
    // The same command from two states: a booking that is checking out goes back to ENQUIRY, while
    // one on hire keeps its status and gets a message.
    const TCase cases[] = {
        {"CHECKING OUT", true, "ENQUIRY/", QString()},
        {"ON HIRE", false, "ON HIRE/",
         QStringLiteral("A Booking can only be Cancelled if it has been Confirmed and is Not Checked Out.")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Status);
        Exec(QStringLiteral(
                 "update \"Booking\" set \"Status\" = '%1', \"CResAssignStatus\" = NULL, \"Rental No\" = NULL")
                 .arg(QString::fromLatin1(c.Status)));
        Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = '%1'").arg(QString::fromLatin1(c.Status)));
        // Empties the history, so the count below covers just this pass: one entry after a
        // cancellation, none after a refusal.
        RunOnServer(m_app->Server(), QStringLiteral("delete from BOOKING_HISTORY")); // a log of record
        auto dm = Module("NTH");
        TfrmBookingNew window(dm.get(), false);
        window.show();
        EXPECT_EQ(window.btnCancelBooking->isEnabled(), c.Offered);
        // Not offered on hire; the command itself still refuses.
        if (c.Offered)
            window.btnCancelBooking->click();
        else
            window.CancelBookingClicked();
        EXPECT_EQ(Stored(), QString::fromLatin1(c.After));
        // The text is compared only where an error is expected; the successful case passes here
        // whatever was said.
        EXPECT_EQ(c.Error.isEmpty() ? QString() : LastMessage(), c.Error);
        EXPECT_EQ(Value(QStringLiteral(
                      "select count(*) from BOOKING_HISTORY where BOOKING_NO = 'B1' and NOTE = 'BOOKING_CANCELLED'")),
                  c.Offered ? QStringLiteral("1") : QStringLiteral("0"));
        // The window follows the engine's reload: a cancelled booking is an enquiry again.
        EXPECT_EQ(!window.btnConfirm->isHidden(), c.Offered);
    }
}

TEST_F(BookingLifeCycleCommandsTest, AcceptAndRejectAnswerACentralReservationsOfferFromTheWindow)
{
    struct TCase
    {
        const char* Name;
        const char* Channel;
        bool Accept;
        TModalResult RejectionWindow;
        const char* After;
        bool Offered; // Accept and Reject still offered afterwards
    };
    // Each offer starts as CENTRAL/P. Accepting makes it BOOKING/A. A rejection gives CENTRAL/R
    // and keeps both buttons, except that a web booking falls back to ENQUIRY and loses them.
    // Cancelling the rejection window changes nothing.
    const TCase cases[] = {
        {"accepted", "", true, mrNone, "BOOKING/A", false},
        {"rejected", "", false, mrOk, "CENTRAL/R", true},
        {"web booking rejected", "WEB", false, mrOk, "ENQUIRY/", false},
        {"rejection window cancelled", "", false, mrCancel, "CENTRAL/P", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'CENTRAL', \"CResAssignStatus\" = 'P', "
                            "\"CResBooking\" = -1, \"CHANNEL\" = '%1'")
                 .arg(QString::fromLatin1(c.Channel)));
        Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'CENTRAL'"));
        // Plays the user in the rejection window: picks a reason and confirms. Any other form, or
        // a case that is meant to back out, is cancelled.
        m_presenter.OnForm = [&c](TForm& AForm) {
            auto* window = dynamic_cast<TfrmBookCresAction*>(&AForm);
            if (!window || c.RejectionWindow != mrOk)
                return mrCancel;
            window->cbReason->SetKeyValue(QStringLiteral("cr-2"));
            // Supplies a user directly in place of the window's own authentication step.
            window->Authenticate = [] { return QStringLiteral("U9"); };
            window->OK();
            // Returns the result the form itself set in OK(), so a confirmation it turned down
            // would not pass for a success.
            return window->ModalResult();
        };
        auto dm = Module("NTH");
        TfrmBookingNew window(dm.get(), false);
        window.show();
        ASSERT_TRUE(window.btnAccept->isEnabled() && window.btnReject->isEnabled());
        (c.Accept ? window.btnAccept : window.btnReject)->click();
        EXPECT_EQ(Stored(), QString::fromLatin1(c.After));
        EXPECT_EQ(!window.btnAccept->isHidden() && !window.btnReject->isHidden(), c.Offered);
        if (c.RejectionWindow == mrCancel)
            EXPECT_EQ(LastMessage(), QStringLiteral("Cancelled rejection"));
    }
}

TEST_F(BookingLifeCycleCommandsTest, SaveAsBookingOffersAnEnteredBookingAndClosesTheWindow)
{
    // E is the assignment status of a central booking that has been entered but not yet offered;
    // saving it as a booking moves it on to P.
    Exec(QStringLiteral(
        "update \"Booking\" set \"Status\" = 'CENTRAL', \"CResAssignStatus\" = 'E', \"CResBooking\" = -1"));
    Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'CENTRAL'"));
    auto dm = Module("HQ");
    TfrmBookingNew window(dm.get(), false);
    window.show();
    ASSERT_TRUE(window.btnSaveAsBooking->isEnabled());
    window.btnSaveAsBooking->click();
    EXPECT_EQ(Stored(), QStringLiteral("CENTRAL/P"));
    // The window must also close itself with OK; if it does not, the last message is printed to
    // show why.
    EXPECT_EQ(window.ModalResult(), mrOk) << LastMessage().toStdString();
}

TEST_F(BookingLifeCycleCommandsTest, CompleteBookingShowsWhereTheBrokeredRunStopped)
{
    // A brokered booking without a client stops before check-out.
    Exec(
        QStringLiteral("update \"Booking\" set \"Status\" = 'BOOKING', \"CResAssignStatus\" = 'B', \"Client No\" = ' "
                       "', PendingReCalc = 0"));
    auto dm = Module("HQ");
    TfrmBookingNew window(dm.get(), false);
    window.show();
    ASSERT_TRUE(window.btnCompleteBooking->isEnabled());
    window.btnCompleteBooking->click();
    // Looks through all messages, as the run may say more after the one about the client.
    EXPECT_TRUE(Told(QStringLiteral("This booking cannot proceed without valid client.")))
        << LastMessage().toStdString();
    // The run stopped early, so the stored status is unchanged, and the window has turned to the
    // invoicing page.
    EXPECT_EQ(Stored(), QStringLiteral("BOOKING/B"));
    EXPECT_EQ(window.pgeMisc->ActivePage(), window.tsInvoicing);
}

TEST_F(BookingLifeCycleCommandsTest, ViewHistoryOpensTheBookingsAuditHistoryWhereTheInstallationHasIt)
{
    TAuditHistory history;
    for (const bool registered : {false, true}) {
        // The registration lasts for one pass of the loop, and an empty one stands for an
        // installation without audit history.
        const TRegistration historyRegistration =
            registered ? TUIManagerRegistry::Register<IBookingAuditHistory>([&history] { return &history; })
                       : TRegistration();
        auto dm = Module("HQ");
        TfrmBookingNew window(dm.get(), false);
        window.show();
        EXPECT_EQ(window.btnViewHistory->isEnabled(), registered);
        // A tooltip is present exactly when the button is disabled.
        EXPECT_EQ(window.btnViewHistory->toolTip().isEmpty(), registered);
        if (registered)
            window.btnViewHistory->click();
    }
    // Checked after both passes: one entry shows that a single click opened the history once, for
    // B1.
    EXPECT_EQ(history.Shown, QStringList{QStringLiteral("Booking B1")});
}

// The central-reservations list of a site (HQ here).
class THeadOfficeBookList : public TdmBookList
{
public:
    using TdmBookList::TdmBookList;

protected:
    // Fixes the site as HQ, the same value the test writes to InvoiceSite.
    QString CurrentSiteID() const override { return QStringLiteral("HQ"); }
};

TEST_F(BookingLifeCycleCommandsTest, TheCentralReservationsListAcceptsTheFocusedBookingAfterAsking)
{
    struct TCase
    {
        const char* Name;
        int RetailClient;
        TModalResult Answer;
        const char* After;
        bool Listed;
    };
    // Declining keeps the offer pending and listed. Accepting turns it into a booking and takes it
    // off the list; for a retail client's booking the assignment status ends up empty instead of
    // A.
    const TCase cases[] = {
        {"declined", 0, mrNo, "CENTRAL/P", true},
        {"accepted", 0, mrYes, "BOOKING/A", false},
        {"a retail client's booking", -1, mrYes, "BOOKING/", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Exec(QStringLiteral(
                 "update \"Booking\" set \"Status\" = 'CENTRAL', \"CResAssignStatus\" = 'P', \"CResBooking\" = -1, "
                 "\"InvoiceSite\" = 'HQ', \"RetailClient\" = %1")
                 .arg(c.RetailClient));
        Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'CENTRAL'"));
        // Matched by its text, so other questions still get the default answer.
        Answers = {{QStringLiteral("Are you sure you wish Accept this Central Res booking?"), c.Answer}};
        THeadOfficeBookList list(nullptr, &m_app->Client());
        TdmBookList::UpdateBookList();
        TfrmBookList window(&list);
        window.ShowAcceptCommand();
        QString message;
        list.FindCResPendingBookings(message);
        // Accept works on the focused booking, so a row has to be selected after the search has
        // filled the list.
        window.SelectFirstRow();
        window.show();
        ASSERT_FALSE(window.pbAccept->isHidden());
        // Exactly one pending booking must be listed beforehand, or the count after the click
        // would prove nothing.
        ASSERT_EQ(list.ClientQuery1()->RecordCount(), 1);
        window.pbAccept->click();
        EXPECT_EQ(Stored(), QString::fromLatin1(c.After));
        // The vehicle row has to follow the booking's status, and stay CENTRAL when the question
        // is declined.
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
                  c.Answer == mrYes ? QStringLiteral("BOOKING") : QStringLiteral("CENTRAL"));
        EXPECT_EQ(list.ClientQuery1()->RecordCount(), c.Listed ? 1 : 0);
        list.ClientQuery1()->Close();
    }
    // Releases the helper's shared instance, so it does not live on into the next test.
    TBookinglistDailyDiaryServiceHelper::FreeInstance();
}

} // namespace
