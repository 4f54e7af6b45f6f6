/*
 * Tests the start of a booking's life: CreateNewBooking with its clamped times and defaults, then
 * ConfirmBooking and SaveUnconfirmed with the checks that can stop them. Doubles for the booking
 * window, the account limit dialogs and the client tag check are registered in SetUp, so that no
 * screen is needed and a test can choose the answers. Where a test uses the lookup cache, it first
 * runs its SQL, then calls LoadCache, and then creates or loads the module. Refusals arrive as
 * exceptions, whose text is compared, and the database is read back to see what was saved.
 */
#include "BookingModuleFixture.h"
#include "BookingScreensStub.h"

#include "LookupCache.h"
#include "Source/booking/IAccountLimitDialogs.h"
#include "Source/booking/IBookingClientTags.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelNetworkConfigGroup.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"

#include <cmath>

namespace {

// Records which booking windows were asked for instead of opening them.
class TScreens : public TBookingScreensStub
{
public:
    QStringList Shown;
    void ShowBookingWindow(TCSBOOKING* ABooking, TBookingFormStyle, bool AIsNew) override
    {
        // The parentheses close the choice of prefix before the number is added, so both prefixes
        // are followed by the booking number.
        Shown << (AIsNew ? QStringLiteral("new ") : QStringLiteral("existing ")) + ABooking->GetBookingNo();
    }
};

// Answers each of the three account dialogs with the same value, mrNo unless a test changes it,
// and counts how often one was shown.
class TLimitDialogs : public IAccountLimitDialogs
{
public:
    int Answer = mrNo;
    int Shown = 0;
    int ShowAccountLimitWarning(const QString&) override { return ++Shown, Answer; }
    int ShowConfirmBookingDialog(const QString&) override { return ++Shown, Answer; }
    int ShowAssignRANumberDialog(const QString&) override { return ++Shown, Answer; }
};

// Lets a test decide the outcome of the client tag check. It accepts by default, so tests about
// other checks get past it.
class TTagsDouble : public IBookingClientTags
{
public:
    bool Accept = true;
    bool CheckClientTagsForStage(const QString&, const QString&, int) override { return Accept; }
};

// Base fixture plus the three doubles and a lookup cache that each test loads when its data is
// ready, which is why SetUp does not build one.
class BookingCreateConfirmTest : public BookingModuleTest
{
protected:
    TRegistrationList m_registrations;

    void SetUp() override
    {
        BookingModuleTest::SetUp();
        m_registrations.Add(TUIManagerRegistry::Register<IBookingScreens>([this] { return &m_screens; }));
        m_registrations.Add(TUIManagerRegistry::Register<IAccountLimitDialogs>([this] { return &m_limits; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingClientTags>([this] { return &m_tags; }));
    }
    void TearDown() override
    {
        // The cache was built over the application's client, so it is released before the base
        // class takes its own set-up down.
        m_cache.reset();
        // The registered lambdas return addresses of members of this fixture, and those members
        // are destroyed before m_registrations. Clearing here removes the registrations while the
        // doubles are still alive.
        m_registrations.Clear();
        BookingModuleTest::TearDown();
    }

    // The lookup cache over the database as it stands, signed in at ASite.
    void LoadCache(const QString& ASite = QStringLiteral("NTH"))
    {
        // Drops the old cache before the new one is constructed. The assignment below would by
        // itself destroy the old one just after the new one was built, and the two would exist
        // side by side for a while.
        m_cache.reset();
        m_cache = std::make_unique<TLookupCache>(&m_app->Client(), ASite);
    }

    TScreens m_screens;
    TLimitDialogs m_limits;
    TTagsDouble m_tags;
    std::unique_ptr<TLookupCache> m_cache;
};

// A whole day number. Times are added as fractions of a day, so Today + 11.0 / 24 is eleven
// o'clock that day.
constexpr double Today = 60100;

TEST_F(BookingCreateConfirmTest, ANewBookingStartsNoEarlierThanNowUnlessBrokered)
{
    LoadCache();
    struct TCase
    {
        const char* Name;
        double PickupDate, PickupTime, ReturnDate, ReturnTime;
        bool Brokered;
        // The times expected after clamping, which differ from the requested ones when the pick-up
        // lies before now and the booking is not brokered.
        double Co, Ci; // stored charge-from and charge-to
    };
    const double now = Today + 11.0 / 24;
    // With now at 11:00, a pick-up yesterday at 10:00 becomes today 11:00, while a return two days
    // ahead is kept. In the third row both ends lie yesterday: the start becomes 11:00 today and
    // the 12:00 return moves on one day to 12:00 today, keeping its time of day. A brokered
    // booking keeps even a past start.
    const TCase cases[] = {
        {"yesterday 10:00", Today - 1, 10.0 / 24, Today + 2, 10.0 / 24, false, now, Today + 2 + 10.0 / 24},
        {"brokered keeps its times", Today - 1, 10.0 / 24, Today + 2, 10.0 / 24, true, Today - 1 + 10.0 / 24,
         Today + 2 + 10.0 / 24},
        {"today 10:00 to yesterday 12:00 moves both ends", Today - 1, 10.0 / 24, Today - 1, 12.0 / 24, false, now,
         Today + 12.0 / 24},
        {"later today stays", Today, 15.0 / 24, Today + 1, 9.0 / 24, false, Today + 15.0 / 24, Today + 1 + 9.0 / 24},
    };
    for (const TCase& c : cases) {
        TCSBOOKING dm(nullptr, &m_app->Client());
        // Set before the booking is created, because the pick-up is clamped against this clock
        // during that call.
        dm.Clock = [now] { return TDateTime(now); };
        m_screens.Shown.clear();
        dm.CreateNewBooking(QStringLiteral("A"), QString(), TDateTime(c.PickupDate), TDateTime(c.PickupTime),
                            TDateTime(c.ReturnDate), TDateTime(c.ReturnTime), QString(), QStringLiteral("NTH"),
                            c.Brokered);
        // Times are compared to within one second, 1/86400 of a day, since sums of day fractions
        // are not exact in floating point.
        EXPECT_NEAR(dm.GetChargeFromDateTime().Value(), c.Co, 1.0 / 86400) << c.Name;
        EXPECT_NEAR(dm.GetChargeToDateTime().Value(), c.Ci, 1.0 / 86400) << c.Name;
        EXPECT_NEAR(dm.GetPickupDateTime().Value(), c.Co, 1.0 / 86400) << c.Name;
        // The vehicle row takes the booking's clamped return.
        EXPECT_NEAR(dm.qryBookVehicle()->FieldByName(QStringLiteral("ReturnDate"))->AsDateTime().Value()
                        + StrToTime(dm.qryBookVehicle()->FieldByName(QStringLiteral("ReturnTime"))->AsString()).Value(),
                    c.Ci, 1.0 / 86400)
            << c.Name;
        EXPECT_EQ(dm.GetStatus(), QStringLiteral("ENQUIRY")) << c.Name;
        EXPECT_EQ(dm.qryBookVehicle()->FieldByName(QStringLiteral("Status"))->AsString(), QStringLiteral("ENQUIRY"))
            << c.Name;
        EXPECT_EQ(dm.qryBookVehicle()->FieldByName(QStringLiteral("SeqNo"))->AsInteger(), 1) << c.Name;
        EXPECT_EQ(dm.qryBooking()->FieldByName(QStringLiteral("Own Insurance"))->AsString(), QStringLiteral("H"))
            << c.Name;
        // Signed in at NTH, an ordinary booking has no assignment status. The central site in the
        // next test gives it "E" instead.
        EXPECT_EQ(dm.qryBooking()->FieldByName(QStringLiteral("CResAssignStatus"))->AsString(),
                  c.Brokered ? QStringLiteral("B") : QString());
        // Compares the whole list, so the window must have been shown once, as new, for the number
        // just given to this booking.
        EXPECT_EQ(m_screens.Shown, QStringList{QStringLiteral("new ") + dm.GetBookingNo()}) << c.Name;
        // The window's first look at the lines of the new booking finds them, empty or quoted.
        ASSERT_TRUE(dm.qryCHRGLINE()->Active()) << c.Name;
        EXPECT_NE(dm.qryCHRGLINE()->FindField(QStringLiteral("Item_Ref")), nullptr) << c.Name;
        // The lines are already open at this point, so this also shows that opening them a second
        // time does no harm.
        EXPECT_NO_THROW(dm.OpenChargeLines()) << c.Name;
        EXPECT_NO_THROW(dm.CalculateSplitTotals()) << c.Name;
    }

    // Return a day before the pick-up, both at noon. This is refused and not moved, as the start
    // is not one that gets clamped to now.
    TCSBOOKING dm(nullptr, &m_app->Client());
    try {
        dm.CreateNewBooking(QStringLiteral("A"), QString(), TDateTime(Today + 2), TDateTime(0.5), TDateTime(Today + 1),
                            TDateTime(0.5), QString(), QStringLiteral("NTH"), false);
        ADD_FAILURE() << "expected a refusal";
    } catch (const Exception& e) {
        // Compares just the opening words, because the message goes on with the date itself.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The Charge From Date ("))) << e.Message().toStdString();
    }
}

// Signed in at HQ, both bookings are marked as central-reservation ones with -1, yet the
// assignment status is "B" for the brokered one and "E" for the other.
TEST_F(BookingCreateConfirmTest, ACentralReservationsSiteMarksItsBookingsAndBrokeredOnesWin)
{
    LoadCache(QStringLiteral("HQ"));
    for (const bool brokered : {false, true}) {
        TCSBOOKING dm(nullptr, &m_app->Client());
        dm.CreateNewBooking(QStringLiteral("A"), QString(), TDateTime(Today), TDateTime(0.5), TDateTime(Today + 1),
                            TDateTime(0.5), QString(), QStringLiteral("STH"), brokered);
        EXPECT_EQ(dm.qryBooking()->FieldByName(QStringLiteral("CResAssignStatus"))->AsString(),
                  brokered ? QStringLiteral("B") : QStringLiteral("E"));
        EXPECT_EQ(dm.qryBooking()->FieldByName(QStringLiteral("CResBooking"))->AsInteger(), -1);
        // The invoice site is the STH passed to the call, not the HQ where the user is signed in.
        EXPECT_EQ(dm.qryBooking()->FieldByName(QStringLiteral("InvoiceSite"))->AsString(), QStringLiteral("STH"));
    }
}

TEST_F(BookingCreateConfirmTest, AGroupWithoutAMinimumAgeReadsEighteen)
{
    // The two ages are set apart so that the result shows which column was read. This runs before
    // LoadCache, which takes the tables as they stand.
    Exec(QStringLiteral("update \"Group\" set \"Minimum Age\" = 0, COI_MIN_AGE = 23 where \"Group\" = 'A'"));
    LoadCache();
    TCSBOOKING dm(nullptr, &m_app->Client());
    // A stored minimum of 0 counts as not set and falls back to 18. With true as the second
    // argument the COI_MIN_AGE of 23 is returned, and an unknown group throws instead of falling
    // back to a default age.
    EXPECT_EQ(dm.GetMinimumAge(QStringLiteral("A"), false), 18);
    EXPECT_EQ(dm.GetMinimumAge(QStringLiteral("A"), true), 23);
    EXPECT_THROW(dm.GetMinimumAge(QStringLiteral("NO SUCH"), false), Exception);
}

TEST_F(BookingCreateConfirmTest, ConfirmationStopsAtTheFirstFailedCheckAndSavesNothing)
{
    struct TCase
    {
        const char* Name;
        // Split on "; " and run in order, so a statement must not contain that pair of characters
        // inside a literal.
        const char* Setup; // SQL run before loading
        const char* Refusal;
    };
    // Each row breaks one thing in a booking that would otherwise pass. The client number of two
    // blanks shows that blanks count as no client. In the credit row the account's figures add up
    // to 400 + 150 + 300 + 100 = 950 against a limit of 1000, and the booking's 200 would take
    // them to 1150.
    const TCase cases[] = {
        {"archived pick-up site", "update \"Site Details\" set ARCHIVED = -1 where \"Site ID\" = 'NTH'",
         "The Pickup Site has been archived - cannot confirm the booking"},
        {"archived return site",
         "update \"BookVehicle\" set \"ReturnSite\" = 'STH'; update \"Site Details\" set ARCHIVED = -1 where \"Site "
         "ID\" = 'STH'",
         "The Return Site has been archived - cannot confirm then booking"},
        {"pending recalculation", "update \"Booking\" set PendingReCalc = -1",
         "The Quote must be recalculated before the Booking can be proceed"},
        {"no client", "update \"Booking\" set \"Client No\" = '  '",
         "This booking cannot proceed without valid client."},
        {"order reference", "update \"Client\" set ORDER_REF_MANDATORY = -1", "Order Ref is Mandatory"},
        {"zero length", "update \"Booking\" set \"Required CI Date\" = 60000, \"Required CI Time\" = '09:00:01'",
         "Cancelling Confirm - Zero Length Booking"},
        {"over the credit limit",
         "update \"Client\" set \"Account No\" = 'A1'; insert into \"Account\" (\"Client No\", \"Account No\", "
         "ENFORCE_CREDIT_CHECK, "
         "\"Balance\", \"Credit Limit\", BOOKED_TOTAL, ON_HIRE_TOTAL, INVOICED_NOT_POSTED) values ('#C1', 'A1', -1, "
         "400, 1000, 150, 300, 100); "
         "update \"Booking\" set \"Status\" = 'ENQUIRY', \"Sub Total\" = 200",
         "Cancelled"},
    };
    // All cases share booking B1, so the reset statements undo what any earlier row may have
    // changed, including the account row, before the next set-up runs.
    for (const TCase& c : cases) {
        // Every case starts from a booking that passes each check.
        for (const char* reset :
             {"update \"Site Details\" set ARCHIVED = 0",
              "update \"BookVehicle\" set \"PUSite\" = 'NTH', \"ReturnSite\" = 'NTH'",
              "update \"Booking\" set \"Status\" = 'ENQUIRY', PendingReCalc = 0, \"Client No\" = '#C1', "
              "\"Required CI Date\" = 60030, \"Required CI Time\" = '17:00', \"Sub Total\" = 110",
              "update \"Client\" set ORDER_REF_MANDATORY = 0, \"Account No\" = null", "delete from \"Account\""})
            Exec(QString::fromLatin1(reset));
        for (const QString& sql : QString::fromLatin1(c.Setup).split(QStringLiteral("; ")))
            Exec(sql);
        // Has to follow the SQL: a cache filled earlier would not have been built from this case's
        // rows.
        LoadCache();
        auto dm = Loaded();
        // Declines a question if one is put. The zero-length case depends on it, as its refusal is
        // the result of answering No.
        m_presenter.Answers = {mrNo};
        QString refusal;
        try {
            dm->ConfirmBooking();
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        // A confirmation that went through would leave refusal empty and fail here, so no separate
        // check for a missing exception is needed.
        EXPECT_EQ(refusal, QString::fromLatin1(c.Refusal)) << c.Name;
        // "<null>" means the row exists with nothing in the column: the booking was not stamped on
        // the way to the refusal.
        EXPECT_EQ(Value(QStringLiteral("select \"BOOKED_BY\" from \"Booking\" where \"Booking No\" = 'B1'")),
                  QStringLiteral("<null>"))
            << c.Name;
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = 'B1'")),
                  QStringLiteral("ENQUIRY"))
            << c.Name;
    }
}

TEST_F(BookingCreateConfirmTest, TwoWholeSecondsIsNoLongerZeroLength)
{
    struct TCase
    {
        const char* To;
        bool Asked;
    };
    // A return at 09:00:00 or 09:00:01 brings up the zero-length question, and one at 09:00:02
    // does not. The limit is therefore a length of less than two seconds, not one of exactly zero.
    const TCase cases[] = {{"09:00:01", true}, {"09:00:02", false}, {"09:00:00", true}};
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ENQUIRY'"));
    Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'ENQUIRY'"));
    for (const TCase& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set \"Required CI Date\" = 60000, \"Required CI Time\" = '%1'")
                 .arg(QString::fromLatin1(c.To)));
        auto dm = Loaded();
        // Cleared after loading, so that messages counted below come from SaveUnconfirmed.
        m_presenter.Messages.clear();
        m_presenter.Answers = {mrNo};
        QString refusal;
        try {
            dm->SaveUnconfirmed();
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        // No refusal at all is expected for the two-second booking, while answering No to the
        // question cancels the shorter ones with this text.
        EXPECT_EQ(refusal, c.Asked ? QStringLiteral("Cancelling UnConfirm - Zero Length Booking") : QString()) << c.To;
        EXPECT_EQ(!m_presenter.Messages.isEmpty(), c.Asked) << c.To;
    }
}

// The path on which nothing objects. Sites, statuses and cache are arranged so that the checks of
// the refusal test pass.
TEST_F(BookingCreateConfirmTest, AConfirmedBookingIsStampedAndBooked)
{
    Exec(QStringLiteral(
        "update \"BookVehicle\" set \"PUSite\" = 'NTH', \"ReturnSite\" = 'NTH', \"Status\" = 'ENQUIRY'"));
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ENQUIRY'"));
    LoadCache();
    auto dm = Loaded();
    // Takes the driver risk check out of the confirmation, so the stamp and status seen below do
    // not depend on it.
    dm->NetworkDriverRiskEnabled = false;
    dm->ConfirmBooking();
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = 'B1'")),
              QStringLiteral("BOOKING"));
    EXPECT_NE(Value(QStringLiteral("select BOOKED_ON from \"Booking\" where \"Booking No\" = 'B1'")),
              QStringLiteral("<null>"));
    // The loaded module has to show the new status as well, without being loaded again.
    EXPECT_EQ(dm->GetStatus(), QStringLiteral("BOOKING"));
}

// The risk check saves the booking before the client tags are looked at. A refusal by the tag
// check therefore does not take back what that save stored, but it does keep the status from
// moving on.
TEST_F(BookingCreateConfirmTest, ARefusedTagCheckKeepsWhatTheRiskCheckSaved)
{
    Exec(QStringLiteral(
        "update \"BookVehicle\" set \"PUSite\" = 'NTH', \"ReturnSite\" = 'NTH', \"Status\" = 'ENQUIRY'"));
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ENQUIRY'"));
    struct TCase
    {
        bool RiskOnConfirm;
        const char* Stored; // the "Order Ref" typed before confirming, as the database holds it afterwards
    };
    // With the risk check on confirm the typed reference is already stored when the refusal comes.
    // Without it nothing has been saved, and the column stays null.
    const TCase cases[] = {{true, "PO-1"}, {false, "<null>"}};
    m_tags.Accept = false;
    for (const TCase& c : cases) {
        // Puts the column back to null, as the first case leaves PO-1 behind and the second
        // expects to find nothing.
        Exec(QStringLiteral("update \"Booking\" set \"Order Ref\" = null"));
        QuorvelConfigManager()->QuorvelNetworkConfigGroup()->SetQuorvelNetworkDriverRiskCheckOnConfirm(c.RiskOnConfirm);
        LoadCache();
        auto dm = Loaded();
        dm->NetworkDriverRiskEnabled = true;
        // The reference is set in the open edit and the test itself neither posts nor saves it, so
        // a stored value can have come just from ConfirmBooking.
        dm->qryBooking()->Edit();
        dm->qryBooking()->FieldByName(QStringLiteral("Order Ref"))->SetAsString(QStringLiteral("PO-1"));
        QString refusal;
        try {
            dm->ConfirmBooking();
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        // The refusal is the same in both cases, so the difference in the stored reference comes
        // from the risk setting alone.
        EXPECT_EQ(refusal, QStringLiteral("Aborting Confirm, GDPR checks failed")) << c.RiskOnConfirm;
        EXPECT_EQ(Value(QStringLiteral("select \"Order Ref\" from \"Booking\" where \"Booking No\" = 'B1'")),
                  QString::fromLatin1(c.Stored))
            << c.RiskOnConfirm;
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = 'B1'")),
                  QStringLiteral("ENQUIRY"));
    }
}

} // namespace
