/*
 * Exercises the dates region of the booking window: typed day counts, charge and vehicle dates,
 * grace minutes, the group and extension rights, and the recalculation that portal prices wait
 * for. A test that needs special data writes it to the database first, then loads a booking module
 * and opens a window on it. Fields are mostly filled directly and the region's handlers called by
 * hand, so a refusal reaches the test as a thrown exception. Results are read from the module's
 * datasets as well as from the widgets. The rights handlers are static state, saved and restored
 * around each test.
 */
#include "BookingScreensFixture.h"

#include "Common/qmConfigManager.h"
#include "Source/booking-screens/UfrmBookingNew.h"
#include "Source/booking-screens/uBookingDatesRegion.h"
#include "Source/booking-screens/uBookingScreens.h"
#include "Source/booking/uBooking.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "vcl/DateTimeFormat.h"
#include "Source/vehicles/UdmVehicle.h"

#include <QApplication>
#include <QDate>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <cmath>

namespace {

// A bare number counts days, so 31 January plus 3 is 3 February, and W in either case counts seven
// days each. M moves by calendar month and stops at the month's end: 31 January plus 1M is 28
// February 2027. The minus sign has no effect, as -2 gives 2 February, two days forward.
TEST(BookingDaysTextTest, DaysWeeksAndMonthsMoveTheChargeToAndAnythingElseIsNothing)
{
    const TDateTime january31 = TDateTime::FromQDate(QDate(2027, 1, 31));
    const struct
    {
        const char* Text;
        bool Read;
        QDate To;
    } cases[] = {{"3", true, QDate(2027, 2, 3)},   {"2W", true, QDate(2027, 2, 14)}, {"2w", true, QDate(2027, 2, 14)},
                 {"1M", true, QDate(2027, 2, 28)}, {"-2", true, QDate(2027, 2, 2)},  {"xyz", false, QDate()}};
    for (const auto& c : cases) {
        // The start passed in is 09:00 (0.375 of a day), so the parser has to cope with a
        // charge-from that carries a time. Only the date of the result is compared.
        TDateTime to;
        EXPECT_EQ(TBookingDatesRegion::ChargeToFromDaysText(QString::fromLatin1(c.Text),
                                                            TDateTime(january31.Value() + 0.375), to),
                  c.Read)
            << c.Text;
        // For text that cannot be read just the false return counts; what is left in the output is
        // not checked.
        if (c.Read)
            EXPECT_EQ(to.ToQDate(), c.To) << c.Text;
    }
}

// The two rights handlers live behind static accessors that return references, so a handler set by
// one test would otherwise still be in place for the next. Such a handler captures that test's
// locals by reference and must not be called once the test has ended.
class BookingDatesRegionTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        m_savedRight = TBookingDatesRegion::GroupRight();
        m_savedExtensionRight = TBookingDatesRegion::PossibleExtensionRight();
    }
    void TearDown() override
    {
        TBookingDatesRegion::GroupRight() = m_savedRight;
        TBookingDatesRegion::PossibleExtensionRight() = m_savedExtensionRight;
        BookingScreensTest::TearDown();
    }
    // Sends the focus-in event straight to the control, so the test does not depend on the window
    // system really giving it the focus.
    static void Enter(QWidget* AControl)
    {
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(AControl, &in);
    }
    // Runs the action and returns the message of the exception it throws, or a null string when it
    // throws nothing. Only the program's own Exception type is caught; anything else fails the
    // test.
    QString Refusal(const std::function<void()>& AAction)
    {
        try {
            AAction();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }
    TBookingDatesRegion::TGroupRight m_savedRight;
    TBookingDatesRegion::TPossibleExtensionRight m_savedExtensionRight;
};

TEST_F(BookingDatesRegionTest, TypedDaysMoveTheChargeToAndShowTheChargeableDays)
{
    // Priced by the portal: the days wait for "Recalc !" instead of a quote.
    Exec(QStringLiteral("update \"Booking\" set TARIFF_SYSTEM = 2"));
    auto dm = Loaded();
    TfrmBookingNew window(dm.get(), false);
    window.show();
    TBookingDatesRegion* dates = window.DatesRegion();
    Enter(window.edNoOfDays);
    window.edNoOfDays->setText(QStringLiteral("3"));
    dates->DaysTyped(QStringLiteral("3"));
    // The dates are whole day numbers: the hire starts on day 60000, and 3 typed days give 60003.
    // The vehicle's return date has to move along with the booking's charge-to.
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Required CI Date"))->AsDateTime().Value(), 60003);
    EXPECT_EQ(dm->qryBookVehicle()->FieldByName(QStringLiteral("ReturnDate"))->AsDateTime().Value(), 60003);
    // Leaving the field replaces the typed figure with the chargeable days worked out from dates
    // and times. From 09:00 to 17:00 is 8 hours on top of 3 days, about 3.33, which is rounded up
    // to 4.
    dates->DaysLeft();
    // 09:00 to 17:00 three days later is more than three whole days.
    EXPECT_EQ(window.edNoOfDays->text(), QStringLiteral("4"));
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("NO_OF_DAYS"))->AsInteger(), 4);

    // Unreadable text must leave the last good charge-to in place, not clear it.
    dates->DaysTyped(QStringLiteral("xyz"));
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Required CI Date"))->AsDateTime().Value(), 60003);
}

TEST_F(BookingDatesRegionTest, ChargeToBeforeChargeFromIsRefusedOnTheChargeTo)
{
    auto dm = Loaded();
    TfrmBookingNew window(dm.get(), false);
    window.show();
    // QApplication::focusWidget() looks in the active window, so without this the focus check
    // below could find no widget.
    QApplication::setActiveWindow(&window);
    window.edtChargeToTime->setText(QStringLiteral("08:00"));
    // Both dates are now the same, so it is the time alone, 08:00 against a 09:00 start, that puts
    // the charge-to too early. The time is typed first and nothing is checked until ChargeTimeLeft
    // runs.
    window.dedChargeTo->setText(window.dedChargeFrom->text());
    EXPECT_EQ(Refusal([&] { window.DatesRegion()->ChargeTimeLeft(true); }),
              QStringLiteral("Charge To Date/Time cannot be before the Charge From Date/Time"));
    EXPECT_EQ(QApplication::focusWidget(), window.dedChargeTo);
    // The vehicle's own pick-up and return follow the same rule through a separate handler and
    // with their own message.
    window.edtReturnTime->setText(QStringLiteral("08:00"));
    window.dedReturn->setText(window.dedPickUp->text());
    EXPECT_EQ(Refusal([&] { window.DatesRegion()->VehicleTimeLeft(true); }),
              QStringLiteral("Return Date/Time cannot be before the Pickup Date/Time"));
}

// A refused charge date is written neither in the booking nor in its vehicle row, the field
// shows the stored date again, and the next save stores none of it.
TEST_F(BookingDatesRegionTest, ARefusedChargeDateLeavesTheBookingAndItsVehicleAsTheyWere)
{
    auto dm = Loaded();
    TfrmBookingNew window(dm.get(), false);
    window.show();
    TDataSet* booking = dm->qryBooking();
    TDataSet* vehicle = dm->qryBookVehicle();
    // The stored values are kept as raw doubles, so the later comparisons would also notice a
    // change in the time part.
    const double from = booking->FieldByName(QStringLiteral("Required CO Date"))->AsFloat();
    const double to = booking->FieldByName(QStringLiteral("Required CI Date"))->AsFloat();
    const double returnDate = vehicle->FieldByName(QStringLiteral("ReturnDate"))->AsFloat();
    const QString shown = window.dedChargeTo->text();
    Enter(window.dedChargeTo);
    // Taking the floor drops the time of day and subtracting one gives the day before the hire
    // starts, which is too early whatever the charge-to time is.
    window.dedChargeTo->setText(DateToStr(TDateTime(std::floor(from) - 1)));
    EXPECT_EQ(Refusal([&] { window.DatesRegion()->ChargeDateLeft(true); }),
              QStringLiteral("Charge To Date/Time cannot be before the Charge From Date/Time"));
    EXPECT_EQ(booking->FieldByName(QStringLiteral("Required CI Date"))->AsFloat(), to);
    EXPECT_EQ(vehicle->FieldByName(QStringLiteral("ReturnDate"))->AsFloat(), returnDate);
    EXPECT_EQ(window.dedChargeTo->text(), shown);
    // Saving and then loading a second module compares what reached the database, where the checks
    // above saw only the datasets in memory.
    ASSERT_TRUE(dm->SaveBooking());
    auto stored = Loaded();
    EXPECT_EQ(stored->qryBooking()->FieldByName(QStringLiteral("Required CI Date"))->AsFloat(), to);
    EXPECT_EQ(stored->qryBookVehicle()->FieldByName(QStringLiteral("ReturnDate"))->AsFloat(), returnDate);

    // A charge-from moved after the charge-to is refused the same way.
    Enter(window.dedChargeFrom);
    const QString fromShown = window.dedChargeFrom->text();
    // The mirror case: the charge-from goes to the day after the charge-to. Here it is enough that
    // some message comes back; its wording is not compared.
    window.dedChargeFrom->setText(DateToStr(TDateTime(std::floor(to) + 1)));
    EXPECT_FALSE(Refusal([&] { window.DatesRegion()->ChargeDateLeft(false); }).isEmpty());
    EXPECT_EQ(booking->FieldByName(QStringLiteral("Required CO Date"))->AsFloat(), from);
    EXPECT_EQ(window.dedChargeFrom->text(), fromShown);
}

TEST_F(BookingDatesRegionTest, GraceMinutesStayWithinADay)
{
    auto dm = Loaded();
    TfrmBookingNew window(dm.get(), false);
    window.show();
    // The accepted range is 0 to 1499, both ends included. The rows share one window and run in
    // order, so the two refused ones expect the 1499 stored by the first row, and the last row
    // shows that 0 is a value in its own right.
    const struct
    {
        const char* Typed;
        bool Refused;
        int Stored;
    } cases[] = {{"1499", false, 1499}, {"1500", true, 1499}, {"-1", true, 1499}, {"0", false, 0}};
    for (const auto& c : cases) {
        Enter(window.dedGraceMinutes);
        window.dedGraceMinutes->setText(QString::fromLatin1(c.Typed));
        // An accepted value goes on to the quote, which the seeded booking cannot price.
        const QString refusal = Refusal([&] { window.DatesRegion()->GraceMinutesLeft(); });
        // Compares with the grace message itself, not with an empty string, because an accepted
        // value may still end in a pricing error. That error must not count as a refusal of the
        // minutes.
        EXPECT_EQ(refusal == TBookingDatesRegion::GraceMinutesMessage, c.Refused)
            << c.Typed << " " << refusal.toStdString();
        // After a refusal both the dataset and the field have to be back at the last accepted
        // number.
        EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("GRACE_MINUTES"))->AsInteger(), c.Stored) << c.Typed;
        EXPECT_EQ(window.dedGraceMinutes->text(), QString::number(c.Stored)) << c.Typed;
    }
}

TEST_F(BookingDatesRegionTest, PortalPricesWaitForRecalcWhileOwnTariffsRecalculateAtOnce)
{
    // Tariff system 2 is priced by the portal and 0 by the program's own tariffs. The row is
    // updated before Loaded() so that the module starts with the right system and nothing pending.
    for (const int system : {2, 0}) {
        Exec(QStringLiteral("update \"Booking\" set TARIFF_SYSTEM = %1, \"PendingReCalc\" = 0").arg(system));
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        int recalculations = 0;
        // The hook fires when a recalculation starts, so it counts attempts even though the
        // pricing then fails.
        dm->OnBeforeRecalcQuote = [&] { ++recalculations; };
        // The seeded booking has no tariff to price from: the recalculation starts and fails.
        Refusal([&] { window.DatesRegion()->MarkRecalcPending(); });
        // The hook captures a local counter by reference, so it is removed before later steps
        // could call it or the counter goes out of scope.
        dm->OnBeforeRecalcQuote = nullptr;
        EXPECT_EQ(recalculations, system == 2 ? 0 : 1) << system;
        if (system == 2) {
            // A pending price shows in three ways: the flag in the module, the visible Recalc
            // button, and a gross total that cannot be edited.
            EXPECT_TRUE(dm->GetIsRecalcPending());
            EXPECT_TRUE(window.btnRecalc->isVisible());
            EXPECT_FALSE(window.dedGrossTotal->isEnabled());
            // Whether the hirer drives is a price change too.
            window.DatesRegion()->ClearRecalcPending();
            EXPECT_FALSE(window.btnRecalc->isVisible());
            // The flag was cleared just above, so finding it set again can only come from this
            // click.
            window.chkClientNotDriver->click();
            EXPECT_TRUE(dm->GetIsRecalcPending());
        }
    }
}

// With system 2 an allowed change merely marks the price as pending, which keeps the quote, and
// any pricing failure, out of this test.
TEST_F(BookingDatesRegionTest, AGroupChangeNeedsItsRightAndARefusalPutsTheGroupBack)
{
    Exec(QStringLiteral("update \"Booking\" set TARIFF_SYSTEM = 2, \"Required Group\" = 'A'"));
    for (const bool allowed : {false, true}) {
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        QStringList asked;
        // Records the booking number and question, then gives this pass's answer. The list
        // compared below therefore also proves that the right is asked for exactly once.
        TBookingDatesRegion::GroupRight() = [&](const QString& ABookingNo, const QString& AMessage) {
            asked << ABookingNo + u' ' + AMessage;
            return allowed;
        };
        Enter(window.cbGroup);
        TDataSet* booking = dm->qryBooking();
        booking->Edit();
        booking->FieldByName(QStringLiteral("Required Group"))->SetAsString(QStringLiteral("B"));
        booking->Post();
        // By now the dataset already holds B. The old group, needed both for the question and for
        // putting A back after a refusal, has to come from before the post.
        window.DatesRegion()->GroupChosen();
        EXPECT_EQ(asked, QStringList{QStringLiteral("B1 Group changed from 'A' to 'B'")});
        EXPECT_EQ(booking->FieldByName(QStringLiteral("Required Group"))->AsString().trimmed(), allowed ? u"B" : u"A")
            << allowed;
        EXPECT_EQ(dm->GetIsRecalcPending(), allowed) << allowed;
        // Resets the stored flag, so that a pending price seen in the next pass cannot be left
        // over from this one.
        Exec(QStringLiteral("update \"Booking\" set \"PendingReCalc\" = 0"));
    }
}

// The column holds -1 for ticked and 0 for unticked. An allowed click ends on the opposite value
// and a refused one on the value it started from, whether the refusal is a plain false or an
// exception.
TEST_F(BookingDatesRegionTest, PossibleExtensionFollowsItsRightAndARefusalPutsTheTickBack)
{
    const struct
    {
        const char* Name;
        int Before;
        int Answer; // 1 allowed, 0 refused silently, -1 refused with a message
        int After;
    } cases[] = {{"allowed tick", 0, 1, -1},
                 {"allowed untick", -1, 1, 0},
                 {"refused tick", 0, 0, 0},
                 {"refused untick with a message", -1, -1, -1}};
    for (const auto& c : cases) {
        Exec(QStringLiteral("update \"BookVehicle\" set \"Possible Extension\" = %1").arg(c.Before));
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        ASSERT_TRUE(window.chkPossibleExtension->isEnabled()) << c.Name;
        QStringList asked;
        TBookingDatesRegion::PossibleExtensionRight() = [&](const QString& ABookingNo) {
            asked << ABookingNo;
            // An exception from the right must not escape the click: it has to arrive as a message
            // at the presenter, which is checked at the end of the pass.
            if (c.Answer < 0)
                throw Exception(QStringLiteral("You do not have permission!"));
            return c.Answer == 1;
        };
        m_presenter.Messages.clear();
        window.chkPossibleExtension->click();
        EXPECT_EQ(asked, QStringList{QStringLiteral("B1")}) << c.Name;
        EXPECT_EQ(dm->qryBookVehicle()->FieldByName(QStringLiteral("Possible Extension"))->AsInteger(), c.After)
            << c.Name;
        EXPECT_EQ(window.chkPossibleExtension->isChecked(), c.After == -1) << c.Name;
        // Only an allowed change reaches the vehicle, whose seeded flag is 0.
        TDataSet* stats = dm->Vehicle()->qVehicleStats();
        // The vehicle's dataset may be closed or empty when nothing was written, and that counts
        // as 0 here. An allowed untick also expects 0, so for allowed changes the row must really
        // be loaded; otherwise an untouched vehicle would pass.
        const bool loaded = stats->Active() && !stats->IsEmpty();
        const int flag = loaded ? stats->FieldByName(QStringLiteral("Possible Extension"))->AsInteger() : 0;
        if (c.Answer == 1)
            EXPECT_TRUE(loaded && flag == c.After) << c.Name;
        else
            EXPECT_EQ(flag, 0) << c.Name;
        EXPECT_EQ(!m_presenter.Messages.isEmpty() && m_presenter.Messages.last().Text == u"You do not have permission!",
                  c.Answer < 0)
            << c.Name;
    }
}

// Portal pricing swaps the two controls: Refresh becomes visible and enabled while the grace
// minutes are locked. With the program's own tariffs it is the other way round.
TEST_F(BookingDatesRegionTest, RefreshIsOfferedOnlyForPortalPricedBookings)
{
    for (const int system : {0, 2}) {
        Exec(QStringLiteral("update \"Booking\" set TARIFF_SYSTEM = %1").arg(system));
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        EXPECT_EQ(window.btnRefresh->isVisible(), system == 2) << system;
        EXPECT_EQ(window.btnRefresh->isEnabled(), system == 2) << system;
        EXPECT_EQ(window.dedGraceMinutes->isEnabled(), system != 2) << system;
    }
}

TEST_F(BookingDatesRegionTest, CtrlAltWithHAndPHeldPressesFixAllWhereAllowed)
{
    auto dm = Loaded();
    // Sends one key event with exactly these modifiers, without relying on the state of a real
    // keyboard.
    const auto key = [](QWidget* ATarget, QEvent::Type AType, int AKey, Qt::KeyboardModifiers AModifiers) {
        QKeyEvent event(AType, AKey, AModifiers);
        QApplication::sendEvent(ATarget, &event);
    };
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    // Fix All is asked for only when the setting allows it, the modifiers are exactly Ctrl+Alt,
    // and H is still down when P is pressed. Adding Shift or releasing H first must do nothing.
    const struct
    {
        bool Allowed;
        Qt::KeyboardModifiers Modifiers;
        bool BothHeld;
        bool Asked;
    } cases[] = {{true, ctrlAlt, true, true},
                 {false, ctrlAlt, true, false},
                 {true, ctrlAlt, false, false},
                 {true, ctrlAlt | Qt::ShiftModifier, true, false}};
    for (const auto& c : cases) {
        // The setting is in place before the window is built, and each case gets a new window, so
        // no held key carries over from the case before.
        SetBool("BOOKING_ALLOW_FIX_ALL", c.Allowed);
        TfrmBookingNew window(dm.get(), false);
        window.show();
        m_presenter.Messages.clear();
        // Answers No, so the question is seen but Fix All does not go ahead.
        m_presenter.Answers = {mrNo};
        key(window.edtClientName, QEvent::KeyPress, Qt::Key_H, c.Modifiers);
        if (!c.BothHeld)
            key(window.edtClientName, QEvent::KeyRelease, Qt::Key_H, c.Modifiers);
        key(window.edtClientName, QEvent::KeyPress, Qt::Key_P, c.Modifiers);
        // Where no question came the prepared answer is still queued; clearing it keeps it from
        // answering something later.
        m_presenter.Answers.clear();
        EXPECT_EQ(LastMessage() == u"Are you sure you want to run Fix All?", c.Asked) << c.Allowed << " " << c.BothHeld;
    }
}

} // namespace
