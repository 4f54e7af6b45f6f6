/*
 * Drives the create-booking window through its widgets and checks how dates, times and the days
 * box follow one another, and when a booking may be created. The first test calls the days parser
 * directly with a table of typed texts; the others build a window on a booking tied to the test
 * client. For those, the fixture first installs an application signed in at a fixed site, a screen
 * stub and a message handler. What the window does then shows in its widgets, its modal result,
 * the stub's Shown list and Messages.
 */
#include "BookingModuleFixture.h"
#include "BookingObjectsFixture.h"
#include "BookingScreensStub.h"
#include "LookupCache.h"

#include "Source/booking-screens/fCreateBooking.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "vcl/DateTimeFormat.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <functional>

namespace {

TEST(CreateBookingDaysTest, TypedDaysMoveTheToDate)
{
    // The last day of January exposes month ends: "1M" has no 31 February to land on and must stop
    // at 28 February 2027, while "2w" counts 14 plain days to 14 February.
    const TDateTime from = EncodeDate(2027, 1, 31);
    struct TCase
    {
        const char* Typed;
        bool Moved;
        TDateTime To;
    };
    const TCase cases[] = {
        {"3", true, EncodeDate(2027, 2, 3)},
        {"2w", true, EncodeDate(2027, 2, 14)},
        {"1M", true, EncodeDate(2027, 2, 28)},
        {"4D", true, EncodeDate(2027, 2, 4)},
        {"1W2D", true, EncodeDate(2027, 2, 7)},
        {"0", true, from},
        {"ABC", false, TDateTime()},
        {"", false, TDateTime()},
    };
    for (const TCase& c : cases) {
        TDateTime to;
        EXPECT_EQ(TfrmCreateBooking::ToDateFromDaysText(QString::fromLatin1(c.Typed), from, to), c.Moved) << c.Typed;
        // On refused text the to date is not examined, so the parser may leave it in any state;
        // "0" counts as accepted and gives back the from date.
        if (c.Moved) {
            EXPECT_EQ(DateToStr(to), DateToStr(c.To)) << c.Typed;
        }
    }
}

class TScreens : public TBookingScreensStub
{
public:
    QStringList Shown;
    void ShowBookingWindow(TCSBOOKING* ABooking, TBookingFormStyle, bool AIsNew) override
    {
        Shown << (AIsNew ? QStringLiteral("new ") : QStringLiteral("existing ")) + ABooking->GetStatus();
    }
};

class CreateBookingTest : public BookingModuleTest
{
protected:
    TRegistrationList m_registrations;

    void SetUp() override
    {
        BookingModuleTest::SetUp();
        // Any application already made is released first, so that the class registered next, with
        // site NTH and the usual key infix, is the one in use.
        FreeQuorvelApplication();
        // Signed in at the Northam branch.
        RegisterQuorvelApplicationClass(
            TTestApplication::Class({.SiteID = QStringLiteral("NTH"), .KeyInfix = BookingTestApplication.KeyInfix}));
        // The registered lambda hands out a pointer into this fixture, so the registration has to
        // be cleared before the fixture goes.
        m_registrations.Add(TUIManagerRegistry::Register<IBookingScreens>([this] { return &m_screens; }));
        m_cache = std::make_unique<TLookupCache>(&m_app->Client(), QStringLiteral("NTH"));
        m_presenter.OnMessage = [this](const TMessageRequest& ARequest) {
            Messages << ARequest.Text;
            return mrOk;
        };
    }
    void TearDown() override
    {
        // The cache was given the address of the client of m_app, so it goes before the base class
        // tears down.
        m_cache.reset();
        m_registrations.Clear();
        BookingModuleTest::TearDown();
    }

    TScreens m_screens;
    std::unique_ptr<TLookupCache> m_cache;
    QStringList Messages;
};

TEST_F(CreateBookingTest, TheWindowStartsFromTodayToTomorrowAtTheSignedInSite)
{
    TCSBOOKING dm(nullptr, &m_app->Client());
    TfrmCreateBooking window(&dm);
    EXPECT_EQ(window.dtpFromDate->date(), QDate::currentDate());
    EXPECT_EQ(window.dtpToDate->date(), QDate::currentDate().addDays(1));
    EXPECT_EQ(window.dtpFromTime->time(), QTime(8, 0));
    EXPECT_EQ(window.cboSite->currentData().toString(), QStringLiteral("NTH"));
    EXPECT_EQ(window.cboGroup->currentIndex(), 0);
    EXPECT_FALSE(window.cboGroup->currentData().toString().isEmpty());
    EXPECT_EQ(window.edtDays->text(), QStringLiteral("1"));
    if (const QString path = qEnvironmentVariable("QUORVEL_CREATE_BOOKING_SCREENSHOT"); !path.isEmpty()) {
        window.show();
        EXPECT_TRUE(window.grab().save(path));
    }

    // Leaving the to time recomputes the days; typing days moves the to date.
    window.dtpToDate->setDate(QDate::currentDate().addDays(3));
    // Qt emits editingFinished when the editor is left or Enter is pressed, not on setDate, so the
    // test sends the signal itself.
    emit window.dtpToTime->editingFinished();
    EXPECT_EQ(window.edtDays->text(), QStringLiteral("3"));
    window.edtDays->clear();
    QTest::keyClicks(window.edtDays, QStringLiteral("5"));
    EXPECT_EQ(window.dtpToDate->date(), QDate::currentDate().addDays(5));
}

// The to date and the days box agree after every change a clerk makes, typed or picked.
TEST_F(CreateBookingTest, TheDaysBoxAndTheToDateAgreeAfterEachChange)
{
    const QDate today = QDate::currentDate();
    // A from date in a later month whose day is typed digit by digit: "05" begins below any day of today but the 1st to 4th.
    const QDate laterMonth = QDate(today.year(), today.month(), 1).addMonths(2);
    struct TCase
    {
        const char* Name;
        std::function<void(TfrmCreateBooking&)> Do;
        QDate From, To;
        const char* Days;
    };
    const TCase cases[] = {
        {"days typed",
         [](TfrmCreateBooking& w) {
             w.edtDays->clear();
             QTest::keyClicks(w.edtDays, QStringLiteral("3"));
         },
         today, today.addDays(3), "3"},
        {"then a new from date picked: one day again, and the box says so",
         [&](TfrmCreateBooking& w) {
             // Typing 3 first puts the to date three days on; the new from date must discard that,
             // giving today + 5 to today + 6 and "1".
             w.edtDays->clear();
             QTest::keyClicks(w.edtDays, QStringLiteral("3"));
             w.dtpFromDate->setDate(today.addDays(5));
         },
         today.addDays(5), today.addDays(6), "1"},
        {"a from day typed whose first digit is below today's",
         [&](TfrmCreateBooking& w) {
             // Starts on the 21st of the later month; typing "05" must end on the 5th, whatever
             // the half-typed day was, and put the to date on the 6th.
             w.dtpFromDate->setDate(laterMonth.addDays(20));
             w.activateWindow();
             // Key events need an active window. An ASSERT inside the lambda leaves only the
             // lambda, so the checks in the loop still run.
             ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
             w.dtpFromDate->setFocus();
             w.dtpFromDate->setSelectedSection(QDateTimeEdit::DaySection); // as tabbing into it does
             QTest::keyClicks(w.dtpFromDate, QStringLiteral("05"));
             emit w.dtpFromDate->editingFinished();
         },
         laterMonth.addDays(4), laterMonth.addDays(5), "1"},
        {"a past day typed is taken as typed", [&](TfrmCreateBooking& w) { w.dtpFromDate->setDate(today.addDays(-3)); },
         today.addDays(-3), today.addDays(-2), "1"},
        {"the to date moved by hand and left",
         [&](TfrmCreateBooking& w) {
             w.dtpToDate->setDate(today.addDays(7));
             emit w.dtpToDate->editingFinished();
         },
         today, today.addDays(7), "7"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCSBOOKING dm(nullptr, &m_app->Client());
        TfrmCreateBooking window(&dm);
        window.show();
        c.Do(window);
        EXPECT_EQ(window.dtpFromDate->date(), c.From);
        EXPECT_EQ(window.dtpToDate->date(), c.To);
        EXPECT_EQ(window.edtDays->text(), QString::fromLatin1(c.Days));
    }
    TCSBOOKING dm(nullptr, &m_app->Client());
    TfrmCreateBooking window(&dm);
    EXPECT_EQ(window.lblDays->text(), QStringLiteral("Days"));
    EXPECT_EQ(window.lblDays->buddy(), window.edtDays);
}

TEST_F(CreateBookingTest, AFromAfterTheToIsRefusedToTheMinute)
{
    struct TCase
    {
        const char* Name;
        int ToMinutesAfterFrom;
        bool Created;
    };
    const TCase cases[] = {{"from equal to to", 0, true}, {"from one minute after to", -1, false}};
    for (const TCase& c : cases) {
        TCSBOOKING dm(nullptr, &m_app->Client());
        TfrmCreateBooking window(&dm);
        const QDate day = QDate::currentDate().addDays(2);
        // The from date is set before the to date because a new from date moves the to date to the
        // next day; the other order would leave the to date at day + 1, and neither case would
        // test the minutes.
        window.dtpFromDate->setDate(day);
        window.dtpFromTime->setTime(QTime(10, 0));
        window.dtpToDate->setDate(day);
        // With -1 the to time is 09:59 against a from time of 10:00; with 0 both are 10:00, which
        // is still accepted.
        window.dtpToTime->setTime(QTime(10, 0).addSecs(60 * c.ToMinutesAfterFrom));
        m_screens.Shown.clear();
        Messages.clear();
        // Cleared so that mrOk afterwards can come only from the click.
        window.SetModalResult(mrNone);
        window.btnCreateBooking->click();
        EXPECT_EQ(window.ModalResult() == mrOk, c.Created) << c.Name;
        EXPECT_EQ(m_screens.Shown, c.Created ? QStringList{QStringLiteral("new ENQUIRY")} : QStringList{}) << c.Name;
        EXPECT_EQ(Messages.contains(
                      QStringLiteral("The Charge From Date is after the Charge To Date.\r\nCannot create booking.")),
                  !c.Created)
            << c.Name;
    }
}

} // namespace
