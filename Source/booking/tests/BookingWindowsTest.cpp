/*
 * Checks how the booking UI manager turns its calls into window calls, and which exception it
 * raises when it cannot. The fixture registers two recording doubles in the UI manager registry,
 * so a call on the manager singleton ends as a short text in a double's Calls list, and the tests
 * compare those texts. Answers travel back through the double's Ok flag or its result parameter.
 * The registrations point at fixture members and are therefore taken out in TearDown, before the
 * doubles are destroyed.
 */
#include "BookingModuleFixture.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/booking/IBookingBillingWindows.h"
#include "Source/booking/IBookingScreens.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/uimanagers/uQuorvelUIManager.h"

#include <QStringList>

namespace {

// Records what each window was given and answers as told.
class TScreensDouble : public IBookingScreens
{
public:
    void ShowBookingWindow(TCSBOOKING* ABooking, TBookingFormStyle AStyle, bool AIsNew) override
    {
        // Any style other than Classic is written as "new". An empty booking number leaves a
        // trailing blank, as in "new is-new ".
        Calls << QStringLiteral("%1 %2 %3")
                     .arg(AStyle == TBookingFormStyle::Classic ? QStringLiteral("classic") : QStringLiteral("new"),
                          AIsNew ? QStringLiteral("is-new") : QStringLiteral("existing"), ABooking->GetBookingNo());
    }
    void ShowCResPendingBookings() override { Calls << QStringLiteral("cres"); }
    void ShowUnallocatedBookings() override { Calls << QStringLiteral("unallocated"); }
    bool ConfirmCheckInDates(TCSBOOKING*) override
    {
        Calls << QStringLiteral("check-in dates");
        return Ok;
    }
    bool ConfirmCheckOutDates(TCSBOOKING*) override
    {
        Calls << QStringLiteral("check-out dates");
        return Ok;
    }
    void ShowVehicleServiceDetails(TCSBOOKING*, const QString& AExit, const QString& AService) override
    {
        Calls << QStringLiteral("service ") + AExit + u'/' + AService;
    }
    bool ShowBillingSchedule(TCSBOOKING*, TScheduleConfiguration*, TScheduleConfiguration*, bool,
                             TBillingConfiguration*, TBillingConfiguration*, TBillingConfiguration*,
                             TScheduleConfiguration*) override
    {
        Calls << QStringLiteral("billing schedule");
        return Ok;
    }
    // The owner is reduced to present or absent, which is enough to tell a search for a booking
    // from a free one. Filling the registration number lets a test see that the caller's own
    // result object was passed through.
    void SearchVehicle(TComponent* AOwner, const QString& ASiteId, const QString& AGroup, TVehicleSearchResult& AResult,
                       const QString& AReference, const QString& APrevious, bool AAvailableOnly) override
    {
        Calls << QStringLiteral("search owner=%1 site=%2 group=%3 ref=%4 prev=%5 available=%6")
                     .arg(AOwner ? QStringLiteral("booking") : QStringLiteral("none"), ASiteId, AGroup, AReference,
                          APrevious, AAvailableOnly ? QStringLiteral("yes") : QStringLiteral("no"));
        AResult.RegistrationNo = QStringLiteral("DM24 XYZ");
    }
    int ChooseQuote(TDataSet*, TDataSet*, const QString&) override
    {
        Calls << QStringLiteral("choose quote");
        return IBookingScreens::ChooseRecalculatedQuote;
    }
    int ShowChargesWindow(TCSBOOKING*, TChargesWindowMode) override
    {
        Calls << QStringLiteral("charges");
        return 0;
    }
    // One switch answers both date confirmations and the billing schedule; false plays the user
    // who cancels.
    bool Ok = true;
    QStringList Calls;
};

class TBillingWindowsDouble : public IBookingBillingWindows
{
public:
    void ShowBookingsDueToBeBilled() override { Calls << QStringLiteral("due"); }
    void ShowBookingsLastBilledUpTo() override { Calls << QStringLiteral("last billed"); }
    void ShowBookingsToBeConverted() override { Calls << QStringLiteral("to convert"); }
    void ShowSplitBillingConfiguration(TCSBOOKING*, TSplitBillingBookingConfiguration*) override
    {
        Calls << QStringLiteral("split");
    }
    int ConfirmSplitBillChargesSetup() override
    {
        Calls << QStringLiteral("confirm split");
        return 7;
    }
    QStringList Calls;
};

class BookingWindowsTest : public BookingModuleTest
{
protected:
    TRegistrationList m_registrations;

    void SetUp() override
    {
        BookingModuleTest::SetUp();
        // Gives B1 the group that the vehicle search test expects to see as "group=B".
        Exec(QStringLiteral("update \"Booking\" set \"Required Group\" = 'B' where \"Booking No\" = 'B1'"));
        // The provider hands out the address of a fixture member, so it must not be asked after
        // the fixture is gone.
        m_registrations.Add(TUIManagerRegistry::Register<IBookingScreens>([this] { return &m_screens; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingBillingWindows>([this] { return &m_billing; }));
    }
    void TearDown() override
    {
        // Needed here rather than left to the destructor: m_registrations is declared before the
        // doubles, so it would be destroyed after them and leave providers pointing at dead
        // objects for a moment.
        m_registrations.Clear();
        BookingModuleTest::TearDown();
    }
    static TBookingUIManager* Manager() { return TBookingUIManager::GetInstance(); }

    TScreensDouble m_screens;
    TBillingWindowsDouble m_billing;
};

// Style 1 opens the new window, 0 the classic one, and 2 opens none, which shows as an empty call
// list. The is-new flag comes from the empty number, not from the style.
TEST_F(BookingWindowsTest, TheBookingWindowFollowsTheFormStyleAndIsNewWithoutANumber)
{
    struct TCase
    {
        int Style;
        const char* Number;
        const char* Shown;
    };
    const TCase cases[] = {
        {1, "B1", "new existing B1"},
        {0, "B1", "classic existing B1"},
        {1, "", "new is-new "},
        {2, "B1", ""},
    };
    for (const TCase& c : cases) {
        QuorvelConfigManager()->BookingConfigGroup()->BookingBookingFormStyleSetting.Set(c.Style);
        // Without clearing, the joined text would still hold the windows of the earlier cases.
        m_screens.Calls.clear();
        TCSBOOKING booking(nullptr, &m_app->Client());
        booking.DisplayBooking(QLatin1String(c.Number));
        EXPECT_EQ(m_screens.Calls.join(u';'), QLatin1String(c.Shown)) << c.Style << c.Number;
    }
}

// Both confirmations follow one pattern: the manager asks the window, returns quietly on true and
// throws on false. Member function pointers let one loop run both, so a mixed-up message shows at
// once.
TEST_F(BookingWindowsTest, DateConfirmationsRaiseTheirOwnMessageUnlessConfirmed)
{
    auto dm = Loaded();
    struct TCase
    {
        void (TBookingUIManager::*Confirm)(TComponent*);
        const char* Aborted;
    };
    const TCase cases[] = {
        {&TBookingUIManager::ConfirmCheckInDates, "Aborted at the Check In Dates stage by the user."},
        {&TBookingUIManager::ConfirmCheckOutDates, "Aborted at the Check Out PU Date stage by the user."},
    };
    for (const TCase& c : cases) {
        m_screens.Ok = true;
        EXPECT_NO_THROW((Manager()->*c.Confirm)(dm.get()));
        m_screens.Ok = false;
        try {
            (Manager()->*c.Confirm)(dm.get());
            ADD_FAILURE() << c.Aborted;
        } catch (const EBookingUIManager& e) {
            EXPECT_EQ(e.Message(), QLatin1String(c.Aborted));
        }
    }
    // Two confirmations, asked once with each answer, make four calls; a lower count would mean
    // that an answer was given without asking the user.
    EXPECT_EQ(m_screens.Calls.size(), 4);
}

// The manager must check the owner's type before it opens a window. A plain TComponent and a null
// pointer are refused with the same message, and both call lists stay empty.
TEST_F(BookingWindowsTest, OperationsOnABookingRefuseAnotherOwnerBeforeAnyWindow)
{
    TComponent other(nullptr);
    IBookingScreens::TVehicleSearchResult result;
    const std::function<void()> operations[] = {
        [&] { Manager()->ConfirmCheckInDates(&other); },
        [&] { Manager()->ConfirmCheckOutDates(nullptr); },
        [&] { Manager()->ShowVehicleServiceDetails(&other, {}, {}); },
        [&] { Manager()->ShowBillingSchedule(&other, nullptr, nullptr, true, nullptr, nullptr, nullptr, nullptr); },
        [&] { Manager()->ShowSplitBillingConfiguration(&other, nullptr); },
        [&] { Manager()->SearchVehicleForBooking(&other, true, result, QStringLiteral("HQ")); },
    };
    for (const auto& operation : operations) {
        try {
            operation();
            ADD_FAILURE() << "no refusal";
        } catch (const EBookingUIManager& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("AOwner must be TCSBooking"));
        }
    }
    EXPECT_TRUE(m_screens.Calls.isEmpty());
    EXPECT_TRUE(m_billing.Calls.isEmpty());
}

TEST_F(BookingWindowsTest, TheVehicleSearchesHandOverTheBookingsNumberGroupAndCurrentVehicle)
{
    auto dm = Loaded();
    IBookingScreens::TVehicleSearchResult result;
    // Number, group and current vehicle are read from the loaded booking; the caller supplies just
    // the site and the availability flag. The free search below has no booking, so its owner is
    // "none" and its previous vehicle is empty.
    Manager()->SearchVehicleForBooking(dm.get(), true, result, QStringLiteral("HQ"));
    EXPECT_EQ(result.RegistrationNo, QStringLiteral("DM24 XYZ"));
    Manager()->SearchVehicle(QStringLiteral("B9"), QStringLiteral("NORTH"), QStringLiteral("C"), false, result);
    EXPECT_EQ(m_screens.Calls,
              (QStringList{QStringLiteral("search owner=booking site=HQ group=B ref=B1 prev=DM24 ABC available=yes"),
                           QStringLiteral("search owner=none site=NORTH group=C ref=B9 prev= available=no")}));
}

TEST_F(BookingWindowsTest, WithoutTheWindowsAnOperationSaysSoAndDoesNothing)
{
    // A null provider registered on top of the fixture's one makes the interface count as
    // unavailable. Both variables must stay alive for the whole test, since they hold the
    // registrations.
    const TRegistration noScreens = TUIManagerRegistry::Register<IBookingScreens>(nullptr);
    const TRegistration noBillingWindows = TUIManagerRegistry::Register<IBookingBillingWindows>(nullptr);
    auto dm = Loaded();
    struct TCase
    {
        std::function<void()> Operation;
        const char* Message;
    };
    // The cases cover both interfaces, with and without a booking as argument, because the message
    // has to name the interface that is lacking.
    const TCase cases[] = {
        {[&] { Manager()->DisplayBooking(QStringLiteral("B1")); }, "IBookingScreens is not available yet"},
        {[&] { Manager()->ShowUnallocatedBookings(); }, "IBookingScreens is not available yet"},
        {[&] { Manager()->ConfirmCheckOutDates(dm.get()); }, "IBookingScreens is not available yet"},
        {[&] { Manager()->ShowBookingsDueToBeBilled(); }, "IBookingBillingWindows is not available yet"},
        {[&] { Manager()->ConfirmSplitBillChargesSetup(); }, "IBookingBillingWindows is not available yet"},
    };
    for (const TCase& c : cases) {
        try {
            c.Operation();
            ADD_FAILURE() << c.Message;
        } catch (const EQuorvelUIManager& e) {
            EXPECT_EQ(e.Message(), QLatin1String(c.Message));
        }
    }
}

} // namespace
