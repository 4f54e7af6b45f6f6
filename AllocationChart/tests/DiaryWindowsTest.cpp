/*
 * Tests the newer and the older daily diary windows, the data module under the older one and the
 * helper that opens them. The first tests call static functions for colours and texts and need no
 * server. The others run once per SQL backend on a fixture that inserts bookings by SQL and shows
 * windows through a presenter, whose callback holds the checks to make while the window is open.
 * Dialogs are answered and recorded, and the booking screens are replaced by a stub that notes
 * what was asked of it. Tests of the newer window's rows insert, rebuild the server's list and
 * then open.
 */
#include "ClientServerTest.h"
#include "RecordedDialogs.h"
#include "ExternalReader.h"
#include "LookupCache.h"

#include "AllocationChart/UdmDailyDiary.h"
#include "AllocationChart/UfrmDailyDiary.h"
#include "AllocationChart/fDailyDiary.h"
#include "AllocationChart/fDailyDiaryTasks.h"
#include "AllocationChart/uDailyDiary.h"
#include "AllocationChart/uDailyDiaryUIHelper.h"
#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uRaveSystem.h"
#include "Common/uBookingConfigGroup.h"
#include "TestApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/booking/IBookingScreens.h"
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/testsupport/BookingScreensStub.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "vcl/DateTime.h"
#include "vcl/Registration.h"

#include <QTemporaryDir>
#include <QScopeGuard>
#include <QFile>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A date is a count of days, so a whole number is midnight and the tests reach neighbouring days
// with Day - 1 or Day + 2.
constexpr double Day = 46000;

// A day has 1440 minutes, so At(46000, 9, 0) is 46000 + 540 / 1440 = 46000.375.
TDateTime At(double ADay, int AHour, int AMinute)
{
    return TDateTime(ADay + (AHour * 60 + AMinute) / 1440.0);
}

// The two-hour limit is exclusive. With 09:00 in the row, a BOOKING is still white at 11:00 and
// changes at 11:01, and an ON HIRE row turns red at the same minute. OVERDUE_PU has its colour at
// 08:00 already, before the row's time, so it depends on the status alone. The last case shows
// that blanks around the status and its letter case don't matter.
TEST(DiaryCellColours, ABookingStaysWhiteUntilTwoHoursPastItsPickUp)
{
    // The values are matched to the fields by position: the fourth is the status, the last two are
    // the date and time as text. The date is written day first and has to be the same day as the 5
    // December encoded below.
    const TDiaryRowValues row{QString(), QString(), QString(), QStringLiteral("BOOKING"), QString(),
                              QStringLiteral("05/12/2025"), QStringLiteral("09:00")};
    // The floor leaves midnight, to which At adds the hours and minutes of each case.
    const double day = std::floor(EncodeDate(2025, 12, 5).Value());
    const struct
    {
        const char* Status;
        int Hour, Minute;
        TColor Colour;
    } cases[] = {{"BOOKING", 8, 0, clWhite},     {"BOOKING", 11, 0, clWhite},   {"BOOKING", 11, 1, 6205183},
                 {"ON HIRE", 11, 0, 0xFFFF80},   {"ON HIRE", 11, 1, clRed},     {"OVERDUE_PU", 8, 0, 6205183},
                 {"UNCONFIRMED", 8, 0, 12632319}, {"RETURNED", 23, 0, 0xFF80FF}, {"CHECKED IN", 8, 0, clGray},
                 {" on hire ", 8, 0, 0xFFFF80}};
    for (const auto& c : cases) {
        TDiaryRowValues values = row;
        values.Status = QString::fromLatin1(c.Status);
        // The back colour starts as the ordinary cell background, so the white cases show that
        // clWhite is really assigned if the two differ. The function is expected to return true
        // for those cases as well.
        TColor back = TfrmDailyDiaryNew::CellBackground, text = clBlack;
        EXPECT_TRUE(TfrmDailyDiaryNew::BookingCellStyle(QStringLiteral("Booking Status"), values.Status, values,
                                                        At(day, c.Hour, c.Minute), back, text));
        EXPECT_EQ(back, c.Colour) << c.Status << " " << c.Hour << ":" << c.Minute;
    }
}

TEST(DiaryCellColours, ActionsSitesGroupsAndVehiclesTakeTheirColours)
{
    // The caption selects the rule, and Changed is the expected return value. "A->B" colours a
    // site cell while a plain "B" doesn't. A required group A is marked against group B, but not
    // against A or an empty group. The central-reservation value "0" counts as not set, whereas
    // "7" does set a colour. ON HIRE as a vehicle status is coloured in a BOOKING row and left
    // alone in an OVERDUE_CI row.
    const struct
    {
        const char* Caption;
        const char* Value;
        const char* CRes;
        const char* Group;
        const char* Status;
        bool Changed;
        TColor Back;
        TColor Text;
    } cases[] = {{"Action", "Due Out", "", "", "BOOKING", true, clSkyBlue, clBlack},
                 {"Action", "Due In", "", "", "ON HIRE", true, clGreen, clBlack},
                 {"Action", "VOR", "", "", "ON HIRE", true, 16576, clWhite},
                 {"Action", "Deliver", "", "", "BOOKING", true, clPurple, clWhite},
                 {"Action", "O.B.", "", "", "RETURNED", true, clRed, clBlack},
                 // A central-reservation row takes the confirm colour unless a later test matches.
                 {"Action", "Other", "7", "", "BOOKING", true, 33023, clBlack},
                 {"Action", "Other", "0", "", "BOOKING", false, 0, 0},
                 {"Action", "Collect", "7", "", "BOOKING", true, clLime, clBlack},
                 {"Site", "A->B", "", "", "BOOKING", true, clAqua, clBlack},
                 {"Site", "B", "", "", "BOOKING", false, 0, 0},
                 {"Required Group", "A", "", "B", "BOOKING", true, clAqua, clBlack},
                 {"Required Group", "A", "", "A", "BOOKING", false, 0, 0},
                 {"Required Group", "A", "", "", "BOOKING", false, 0, 0},
                 {"Vehicle Status", "ON HIRE", "", "", "BOOKING", true, 0xFFFF80, clBlack},
                 {"Vehicle Status", "ON HIRE", "", "", "OVERDUE_CI", false, 0, 0},
                 {"Vehicle Status", "READY", "", "", "BOOKING", true, clYellow, clBlack}};
    for (const auto& c : cases) {
        // The case's value goes in twice, as the third field of the row and as the text of the
        // cell, so the two agree as they would in a grid.
        const TDiaryRowValues row{QString::fromLatin1(c.CRes), QString::fromLatin1(c.Group), QString::fromLatin1(c.Value),
                                  QString::fromLatin1(c.Status), QString(), QStringLiteral("05/12/2025"),
                                  QStringLiteral("09:00")};
        // Both start at 0, so the cases with Changed false also check that the colours are left as
        // the caller passed them in.
        TColor back = 0, text = 0;
        EXPECT_EQ(TfrmDailyDiaryNew::BookingCellStyle(QString::fromLatin1(c.Caption), QString::fromLatin1(c.Value), row,
                                                      At(Day, 8, 0), back, text),
                  c.Changed)
            << c.Caption << " " << c.Value;
        EXPECT_EQ(back, c.Back) << c.Caption << " " << c.Value;
        EXPECT_EQ(text, c.Text) << c.Caption << " " << c.Value;
    }
}

// A count equal to the cap can't be told from a longer result that was cut off, so exactly 2000
// already gets the "Maximum" text, while 1999 and 0 are reported as plain counts.
TEST(DiaryTexts, TheRowCountNamesTheCap)
{
    EXPECT_EQ(TfrmDailyDiaryNew::RowCountText(2000), QStringLiteral("Maximum records (2000) returned."));
    EXPECT_EQ(TfrmDailyDiaryNew::RowCountText(1999), QStringLiteral("1999 records returned."));
    EXPECT_EQ(TfrmDailyDiaryNew::RowCountText(0), QStringLiteral("0 records returned."));
}

TEST(DiaryTexts, TheDiaryReportItemCarriesTheDateSitesAndFlag)
{
    // The item is three parts joined by bars: the date as year/month/day, the site list with its
    // single quotes turned into carets, and the flag in capitals.
    EXPECT_EQ(TDailyDiaryUIHelper::DiaryReportItemID(QStringLiteral("'A1','B2'"), true, EncodeDate(2024, 3, 5)),
              QStringLiteral("2024/03/05|^A1^,^B2^|TRUE"));
    // The time of day is dropped, not rounded: 23:59 on 31 December still gives that day.
    EXPECT_EQ(TDailyDiaryUIHelper::DiaryReportItemID(QStringLiteral("'HQ'"), false, At(EncodeDate(2024, 12, 31).Value(), 23, 59)),
              QStringLiteral("2024/12/31|^HQ^|FALSE"));
    // A name without the .fr3 extension gives an empty result instead of being passed through, and
    // a doubled extension is removed completely. The folder in front of the name is kept.
    const char* const names[][2] = {{"Booking\\deliverycollection.fr3", "Booking\\deliverycollection"},
                                    {"DailyDiary.rav", ""},
                                    {"a.fr3.fr3", "a"},
                                    {"", ""}};
    for (const auto& n : names)
        EXPECT_EQ(TDailyDiaryUIHelper::ReportNameOf(QString::fromLatin1(n[0])), QString::fromLatin1(n[1])) << n[0];
}

TEST(OlderDiary, TheSiteConditionQuotesEveryIdAgain)
{
    // The list is taken apart and built up again. 'A','O''K' becomes the values A and O'K, each
    // compared on its own and joined with OR, with the inner quote doubled again. In the second
    // case the quotes and blanks of the input are gone, and what remains is a single value. An
    // empty list gives an empty condition, not one that matches an empty site.
    const char* const cases[][2] = {
        {"'A','O''K'",
         "((BOOKLIST_DAILYDIARY.\"Current Site\" = 'A') OR (BOOKLIST_DAILYDIARY.\"Current Site\" = 'O''K'))"},
        // Typed text stays inside one literal.
        {"'HQ') or ('1'='1", "((BOOKLIST_DAILYDIARY.\"Current Site\" = 'HQ)or(1=1'))"},
        {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TdmDailyDiary::SiteCondition(QString::fromLatin1(c[0])).toStdString(), std::string(c[1])) << c[0];
    // The cap of this window is 1000 rows, half that of the newer one, and the limit is tested on
    // LoadDiary further down.
    EXPECT_EQ(TfrmDailyDiary::RowCountText(1000), QStringLiteral("Maximum records (1000) returned."));
    EXPECT_EQ(TfrmDailyDiary::RowCountText(999), QStringLiteral("999 records returned."));
    // The hint needs two groups that differ. Equal groups, or a vehicle without a group, give an
    // empty string.
    EXPECT_EQ(TfrmDailyDiary::GroupHint(QStringLiteral("A"), QStringLiteral("B")),
              QStringLiteral("Required Group (A) does not match vehicle group (B)"));
    EXPECT_EQ(TfrmDailyDiary::GroupHint(QStringLiteral("A"), QStringLiteral("A")), QString());
    EXPECT_EQ(TfrmDailyDiary::GroupHint(QStringLiteral("A"), QString()), QString());
}

// The check-in screen of a user who completes the return.
class TReturningScreens : public TBookingScreensStub
{
public:
    // Holds the booking numbers in the order in which the check-in screen was asked for, including
    // those whose return is not completed.
    QStringList CheckedIn;
    QStringList Shown;
    std::function<void(const QString&)> Complete;
    void ShowBookingWindow(TCSBOOKING* ABooking, TBookingFormStyle, bool) override
    {
        // The status is read from the booking object, so the recorded text shows whether the
        // booking had been loaded when the screen was opened.
        Shown << ABooking->GetBookingNo() + u':' + ABooking->GetStatus();
    }
    void ShowCheckIn(TCSBOOKING* ABooking, bool, bool) override
    {
        CheckedIn << ABooking->GetBookingNo();
        if (Complete)
            Complete(ABooking->GetBookingNo());
    }
};

// Joins the server-backed test base with the dialog recorder, which here answers yes wherever a
// question offers it. That is why confirmations inside the tested code go through without any
// set-up in the tests.
class DiaryWindowFixture : public ClientServerTest, public TRecordedDialogs
{
public:
    DiaryWindowFixture() : TRecordedDialogs(TAnswer::YesWhereOffered) {}

protected:
    bool UsesSettingGroups() const override { return true; }
    const QMetaObject* ApplicationClass() const override
    {
        return TTestApplication::Class({.SiteID = QStringLiteral("HQ")});
    }

    void SetUp() override
    {
        ClientServerTest::SetUp();
        // A skip in the base set-up only returns from that function, so it has to be checked here
        // before anything below uses m_app. Google Test still runs TearDown after a skip, so
        // TearDown must cope with members that were never filled.
        if (IsSkipped())
            return;
        OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("own-co"); };
        m_cache = std::make_unique<TLookupCache>(&m_app->Client(), QStringLiteral("HQ"));
        // Client() hands back a reference to the helper's pointer, so this assignment sets it for
        // all static functions of the helper until TearDown clears it.
        TDailyDiaryUIHelper::Client() = &m_app->Client();
        // The registered function returns the address of a member of this fixture, so the
        // registration may not outlive the test.
        m_registrations.Add(TUIManagerRegistry::Register<IBookingScreens>([this] { return &m_screens; }));
        // With automatic refresh off, the timer can't reload the rows behind a test's back. The
        // all-to-date setting keeps rows from before the shown day in the list, such as a hire
        // that was due back on Day - 1.
        Settings()->SetDailyDiaryAutoRefresh(false);
        Settings()->SetDailyDiaryAllToDate(true);
    }
    void TearDown() override
    {
        // Whatever points into the fixture or at the application's client is dropped first. The
        // base class comes last, because it ends the application that the cache and the helper
        // were given.
        m_registrations.Clear();
        TDailyDiaryUIHelper::Client() = nullptr;
        m_cache.reset();
        OnlineServiceSettings().CompanyDetailsPkey = nullptr;
        ClientServerTest::TearDown();
    }

    TGeneralClientConfigGroup* Settings() { return QuorvelAppClientConfigManager()->GeneralClientConfigGroup(); }
    void Exec(const QString& ASql, const QVariantList& AValues = {}) { m_app->Exec(ASql, AValues); }

    // Writes a booking and its single vehicle line with the same status. The keys follow from the
    // number: EN1 gets the line v-EN1 and the registration R-EN1, which the tests rely on when
    // they add vehicle rows or query by registration. The return time is fixed at 10:00, and the
    // dates are day numbers.
    void Booking(const QString& ANo, const QString& AStatus, double APickUp, double AReturn,
                 const QString& APickUpTime = QStringLiteral("10:00"))
    {
        Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"InvoiceSite\", \"Required Rate\") "
                            "values (:no, :status, 'HQ', 'STD')"),
             {ANo, AStatus});
        Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", "
                            "\"Status\", \"PUDate\", \"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", "
                            "\"ReturnSite\") values (:key, :no, 1, :reg, :status, :pu, :putime, :rt, '10:00', 'HQ', "
                            "'HQ')"),
             {QStringLiteral("v-") + ANo, ANo, QStringLiteral("R-") + ANo, AStatus, APickUp, APickUpTime, AReturn});
    }
    // The rows are inserted straight into the tables, so the server is asked explicitly to bring
    // its diary booking list up to date with them.
    void Rebuild()
    {
        m_app->Client().Request(QStringLiteral("srvBookingListDailyDiary"), QString(), QStringLiteral("UPDATEBOOKLIST"),
                                {});
    }
    std::unique_ptr<TfrmDailyDiaryNew> Window(std::unique_ptr<TDailyDiary> ADiary)
    {
        // Releasing the pointer hands the diary over to the window, so a test must not delete it.
        return std::make_unique<TfrmDailyDiaryNew>(nullptr, ADiary.release());
    }
    // Shows the window through the presenter; AInside runs while it is shown.
    void Show(TfrmDailyDiaryNew& AWindow, TDateTime ADate, const std::function<void()>& AInside)
    {
        // The callback refers to AInside, which is usually a temporary of the calling statement,
        // so it is valid only while ShowDiary runs. Any form shown afterwards needs a callback of
        // its own. The returned mrOk ends the showing.
        m_presenter.OnForm = [&](TForm&) {
            AInside();
            return mrOk;
        };
        AWindow.ShowDiary(ADate);
    }
    int Rows(TfrmDailyDiaryNew& AWindow) { return AWindow.Diary()->GetDataset()->RecordCount(); }
    // Focuses the booking's row.
    void Focus(TfrmDailyDiaryNew& AWindow, const QString& ABookingNo)
    {
        TDataSet* ds = AWindow.Diary()->GetDataset();
        // A fatal assertion leaves only this function. The caller carries on with the row that was
        // focused before, so its later failures may just be the result of this one.
        ASSERT_TRUE(ds->Locate(QStringLiteral("BookingNo"), ABookingNo)) << ABookingNo.toStdString();
        // RecNo counts from 1 and the grid's records from 0.
        AWindow.grdBookings->SetFocusedRecord(ds->RecNo() - 1);
        // The enabled states are recomputed here, so that the checks that follow see those of the
        // new row and not of the previous one.
        AWindow.UpdateActions();
    }

    TReturningScreens m_screens;
    TRegistrationList m_registrations;
    std::unique_ptr<TLookupCache> m_cache;
};

using DiaryWindowTest = ClientServerBackendTest<DiaryWindowFixture>;

// AR2 is added while the window is open. The timer, the shortcut and an unforced load all leave
// the list at 1 row, and the refresh action then brings it to 2. After the check box is ticked,
// the same timer signal is enough to bring in AR3.
TEST_P(DiaryWindowTest, WithoutAutoRefreshOnlyTheForcedLoadsReload)
{
    Booking(QStringLiteral("AR1"), QStringLiteral("BOOKING"), Day, Day + 2);
    Rebuild();
    auto window = Window(TDailyDiaryManager::GetInstance()->CreateDailyDiary());
    Show(*window, TDateTime(Day), [&] {
        EXPECT_EQ(Rows(*window), 1);
        EXPECT_EQ(window->pnlRowCount->text(), QStringLiteral("1 records returned."));
        Booking(QStringLiteral("AR2"), QStringLiteral("BOOKING"), Day, Day + 2);
        // The signal is raised by name because QTimer's timeout is private and can't be emitted
        // from outside. It also saves waiting for the interval.
        QMetaObject::invokeMethod(window->timRefresh, "timeout");
        emit window->findChild<QShortcut*>()->activated();
        window->LoadDiary(false);
        EXPECT_EQ(Rows(*window), 1);
        window->actRefresh->trigger();
        EXPECT_EQ(Rows(*window), 2);
        // Neither AR2 nor AR3 is followed by Rebuild, so the reload itself has to pick up the new
        // rows.
        Booking(QStringLiteral("AR3"), QStringLiteral("BOOKING"), Day, Day + 2);
        window->cbAutoRefresh->setChecked(true);
        QMetaObject::invokeMethod(window->timRefresh, "timeout");
        EXPECT_EQ(Rows(*window), 3);
    });
    // The interval is in milliseconds, so this is half a minute.
    EXPECT_EQ(window->timRefresh->interval(), 30000);
}

TEST_P(DiaryWindowTest, TheActionsFollowTheFocusedRowsStatuses)
{
    Booking(QStringLiteral("EN1"), QStringLiteral("BOOKING"), Day, Day + 2);
    Booking(QStringLiteral("EN2"), QStringLiteral("ON HIRE"), Day - 2, Day);
    Booking(QStringLiteral("EN3"), QStringLiteral("OVERDUE_CI"), Day - 3, Day - 1);
    // Of the three registrations only R-EN1 gets a vehicle, standing at HQ with the status READY.
    // EN1 is also the only row for which the pre-rental check is expected to be enabled.
    Exec(QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", \"Current Site\") "
                        "values ('VEN1', 'R-EN1', 'HQ')"));
    Exec(QStringLiteral("insert into \"Vehicle Stats\" (\"Registration No\", \"Status\") values ('R-EN1', 'READY')"));
    Rebuild();
    auto window = Window(TDailyDiaryManager::GetInstance()->CreateDailyDiary());
    Show(*window, TDateTime(Day), [&] {
        // The two actions exclude each other in these rows: a BOOKING can be checked before rental
        // but not returned, and for ON HIRE and OVERDUE_CI it is the other way round. Viewing is
        // possible for all three.
        const struct
        {
            const char* Booking;
            bool PreRental, Return;
        } cases[] = {{"EN1", true, false}, {"EN2", false, true}, {"EN3", false, true}};
        for (const auto& c : cases) {
            Focus(*window, QString::fromLatin1(c.Booking));
            EXPECT_EQ(window->actPreRentalCheck->isEnabled(), c.PreRental) << c.Booking;
            EXPECT_EQ(window->actReturnBooking->isEnabled(), c.Return) << c.Booking;
            EXPECT_TRUE(window->actViewBooking->isEnabled()) << c.Booking;
        }
    });
}

// All four rows are selected, but RT2 is only a BOOKING and never reaches the check-in screen. The
// screen opens for three rows, and two of them end up as RETURNED, so the final message says 2.
// The count therefore follows the status after the check-in, not the number of screens opened.
TEST_P(DiaryWindowTest, ReturningSelectedRowsChecksInOnlyTheHiresAndCountsTheReturnsMade)
{
    Booking(QStringLiteral("RT1"), QStringLiteral("ON HIRE"), Day - 2, Day);
    Booking(QStringLiteral("RT2"), QStringLiteral("BOOKING"), Day, Day + 2);
    Booking(QStringLiteral("RT3"), QStringLiteral("OVERDUE_CI"), Day - 3, Day - 1);
    Booking(QStringLiteral("RT4"), QStringLiteral("ON HIRE"), Day - 2, Day);
    Rebuild();
    // The check-in of RT4 is cancelled: it stays on hire and is not counted.
    m_screens.Complete = [this](const QString& ABookingNo) {
        if (ABookingNo != u"RT4")
            Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'RETURNED' where \"Booking No\" = :no"),
                 {ABookingNo});
    };
    auto window = Window(TDailyDiaryManager::GetInstance()->CreateDailyDiary());
    Show(*window, TDateTime(Day), [&] {
        ASSERT_EQ(Rows(*window), 4);
        window->grdBookings->SelectAll();
        window->ReturnBooking();
    });
    // Sorted because the order in which the grid hands out its selected rows is not part of this
    // test.
    m_screens.CheckedIn.sort();
    EXPECT_EQ(m_screens.CheckedIn, (QStringList{QStringLiteral("RT1"), QStringLiteral("RT3"), QStringLiteral("RT4")}));
    ASSERT_FALSE(Messages.isEmpty());
    // Other messages may come between the question and the result, so the question is only looked
    // for, while the result must be the last one.
    EXPECT_TRUE(Messages.contains(QStringLiteral("Are you sure you wish to return these bookings?")));
    EXPECT_EQ(Messages.last(), QStringLiteral("2 bookings have been returned."));
}

TEST_P(DiaryWindowTest, TheEmailOfSeveralSitesGoesFromTheSignedInSite)
{
    Booking(QStringLiteral("EM1"), QStringLiteral("BOOKING"), Day, Day + 2);
    Rebuild();
    QString preset;
    // Notes the address offered in the input box and then returns false, which cancels the input,
    // so no email goes out.
    m_presenter.OnInput = [&](const QString&, QString& AValue) {
        preset = AValue;
        return false;
    };
    auto window = Window(TDailyDiaryManager::GetInstance()->CreateDailyDiary());
    Show(*window, TDateTime(Day), [&] {
        // The site frame holds a quoted, comma-separated list. With two entries the address
        // offered is that of the signed-in site HQ, which is in neither of them. With one entry it
        // is the address of that site.
        window->fraSite->SetValue(QStringLiteral("'NTH','STH'"));
        window->Email();
        EXPECT_EQ(preset, QStringLiteral("headoffice@quorvel-hire.example"));
        window->fraSite->SetValue(QStringLiteral("'NTH'"));
        window->Email();
        EXPECT_EQ(preset, QStringLiteral("northam@quorvel-hire.example"));
    });
}

TEST_P(DiaryWindowTest, ShowBookingOpensTheBookingWindowOnTheLoadedBooking)
{
    Booking(QStringLiteral("SB1"), QStringLiteral("ON HIRE"), Day - 1, Day + 1);
    // Only the number is passed in, so the ON HIRE in the recorded text must have been read from
    // the database. Neither a diary window nor a rebuilt list is needed for this.
    TDailyDiaryUIHelper::ShowBooking(QStringLiteral("SB1"));
    EXPECT_EQ(m_screens.Shown, QStringList{QStringLiteral("SB1:ON HIRE")});
}

TEST_P(DiaryWindowTest, ARefusedEmailSaysWhy)
{
    Booking(QStringLiteral("ER1"), QStringLiteral("BOOKING"), Day, Day + 2);
    Rebuild();
    // Plays a user who overwrites the offered address and confirms with OK.
    m_presenter.OnInput = [](const QString&, QString& AValue) {
        AValue = QStringLiteral("not an address");
        return true;
    };
    auto window = Window(TDailyDiaryManager::GetInstance()->CreateDailyDiary());
    Show(*window, TDateTime(Day), [&] {
        // Drops whatever opening the window may have reported, so that the single message expected
        // below belongs to the email.
        Messages.clear();
        window->Email();
    });
    ASSERT_EQ(Messages.size(), 1);
    // The mailer's own reason, naming what it refused.
    EXPECT_TRUE(Messages.first().contains(QStringLiteral("not an address"))) << Messages.first().toStdString();
}

TEST_P(DiaryWindowTest, TheOpenersChooseTheWindowAndItsDiary)
{
    // The tests that depend on which window is opened set this switch themselves instead of
    // counting on its default.
    QuorvelConfigManager()->BookingConfigGroup()->BookingUseNewDailyDiarySetting.Set(true);
    QStringList shown;
    m_presenter.OnForm = [&](TForm& AForm) {
        // A form of another class makes the cast null and is recorded with the kind -1, so the
        // wrong window shows up in the comparison and doesn't crash the test. The tasks window is
        // expected with kind 2, which means it must pass this cast too.
        auto* window = qobject_cast<TfrmDailyDiaryNew*>(&AForm);
        shown << AForm.objectName() + u':' + QString::number(window ? window->DiaryKind() : -1) + u':'
                     + AForm.Caption();
        return mrOk;
    };
    TDailyDiaryUIHelper::ShowDailyDiary(TDateTime(Day));
    TDailyDiaryUIHelper::ShowVORDailyDiary(TDateTime(Day));
    TDailyDiaryUIHelper::ShowTasksDailyDiary(TDateTime(Day));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("frmDailyDiaryNew:0:Daily Diary"),
                                  QStringLiteral("frmDailyDiaryNew:1:VOR Daily Diary"),
                                  QStringLiteral("frmDailyDiaryTasks:2:Tasks Daily Diary")}));
}

// The window starts with the tasks diary, kind 2. Selecting tab 1 swaps in the VOR diary, kind 1,
// and tab 0 the ordinary one, kind 0, so after a change the kind equals the tab index.
TEST_P(DiaryWindowTest, TheTasksWindowSwapsItsDiaryWithTheTab)
{
    auto window = std::make_unique<TfrmDailyDiaryTasks>(nullptr,
                                                        TDailyDiaryManager::GetInstance()->CreateTasksDailyDiary().release());
    QList<int> kinds;
    m_presenter.OnForm = [&](TForm&) {
        kinds << window->Diary()->GetDiaryKind();
        window->tabDiaries->setCurrentIndex(1);
        kinds << window->Diary()->GetDiaryKind();
        // isVisibleTo tells whether the grid would show if the window did, so the check doesn't
        // depend on the window really being on screen.
        EXPECT_TRUE(window->grdVOR->isVisibleTo(window.get()));
        EXPECT_FALSE(window->grdTasks->isVisibleTo(window.get()));
        window->tabDiaries->setCurrentIndex(0);
        kinds << window->Diary()->GetDiaryKind();
        return mrOk;
    };
    window->ShowDiary(TDateTime(Day));
    EXPECT_EQ(kinds, (QList<int>{2, 1, 0}));
    // TakeDiary gives the diary back to the caller, who must delete it. It is the one swapped in
    // last, not the one passed to the constructor.
    std::unique_ptr<TDailyDiary> last(window->TakeDiary());
    EXPECT_EQ(last->GetDiaryKind(), 0);
}

// Seen from 09:00, the pick-up of IN1 at 10:30 is 90 minutes away and is returned as the due time.
// IN2 at 12:00 is three hours away and gives 0, the value for "nothing due". IN3 would be near
// enough at 09:30, but it is already on hire.
TEST_P(DiaryWindowTest, AnInspectionIsDueAtAPickUpWithinTwoHours)
{
    const TDateTime now = At(Day, 9, 0);
    Booking(QStringLiteral("IN1"), QStringLiteral("BOOKING"), Day, Day + 2, QStringLiteral("10:30"));
    Booking(QStringLiteral("IN2"), QStringLiteral("BOOKING"), Day, Day + 2, QStringLiteral("12:00"));
    Booking(QStringLiteral("IN3"), QStringLiteral("ON HIRE"), Day, Day + 2, QStringLiteral("09:30"));
    EXPECT_DOUBLE_EQ(TDailyDiaryUIHelper::InspectionDue(QStringLiteral("R-IN1"), now).Value(), At(Day, 10, 30).Value());
    EXPECT_DOUBLE_EQ(TDailyDiaryUIHelper::InspectionDue(QStringLiteral("R-IN2"), now).Value(), 0.0);
    EXPECT_DOUBLE_EQ(TDailyDiaryUIHelper::InspectionDue(QStringLiteral("R-IN3"), now).Value(), 0.0);
    // Across midnight.
    Booking(QStringLiteral("IN4"), QStringLiteral("BOOKING"), Day + 1, Day + 2, QStringLiteral("00:30"));
    // From 23:00 to 00:30 is also 90 minutes. This works only if date and time are compared as one
    // value, as the time alone would lie far in the past.
    EXPECT_DOUBLE_EQ(TDailyDiaryUIHelper::InspectionDue(QStringLiteral("R-IN4"), At(Day, 23, 0)).Value(),
                     At(Day + 1, 0, 30).Value());
}

// The three bookings are picked up on the day, the day before and the day after. With the flag
// true the load keeps the day and what lies before it, so OD2 and OD1 come back, earliest first.
// With false only OD1 is left. OD3 is missing in both cases.
TEST_P(DiaryWindowTest, TheOlderDiaryFiltersTheDayOnTheClientAndKeepsTypedTextOutOfTheStatement)
{
    Booking(QStringLiteral("OD1"), QStringLiteral("BOOKING"), Day, Day + 2);
    Booking(QStringLiteral("OD2"), QStringLiteral("BOOKING"), Day - 1, Day + 2);
    Booking(QStringLiteral("OD3"), QStringLiteral("BOOKING"), Day + 1, Day + 2);
    TdmDailyDiary dm(nullptr, &m_app->Client());
    auto bookings = [&dm] {
        QStringList rows;
        TDataSet* ds = dm.qryDailyDiary();
        for (ds->First(); !ds->Eof(); ds->Next())
            rows << ds->FieldByName(QStringLiteral("BOOKING_NO"))->AsString() + u'|'
                        + ds->FieldByName(QStringLiteral("Site"))->AsString();
        return rows.join(u';');
    };
    EXPECT_EQ(dm.LoadDiary(QStringLiteral("'HQ'"), true, nullptr, TDateTime(Day)), 2);
    EXPECT_EQ(bookings(), QStringLiteral("OD2|HQ;OD1|HQ"));
    EXPECT_EQ(dm.LoadDiary(QStringLiteral("'HQ'"), false, nullptr, TDateTime(Day)), 1);
    EXPECT_EQ(bookings(), QStringLiteral("OD1|HQ"));
    // As a single quoted value neither text is the ID of a site, so no row matches. Read as part
    // of the condition, the part after the "or" would be true for all rows and the count would not
    // be 0.
    for (const char* typed : {"'HQ') or ('1'='1", "HQ')) or ((1=1"})
        EXPECT_EQ(dm.LoadDiary(QString::fromLatin1(typed), true, nullptr, TDateTime(Day)), 0) << typed;
}

TEST_P(DiaryWindowTest, TheOlderDiaryPrintsItsLocalLayoutOverTheDiary)
{
    const QString previousFolder = TRaveSystem::SetLayoutFolder(QStringLiteral(QUORVEL_LAYOUTS));
    // The layout folder is a global setting. The guard puts it back even when one of the fatal
    // assertions below returns early.
    const auto restore = qScopeGuard([&] { TRaveSystem::SetLayoutFolder(previousFolder); });
    Booking(QStringLiteral("PD1"), QStringLiteral("BOOKING"), Day, Day + 2);
    Booking(QStringLiteral("PD2"), QStringLiteral("ON HIRE"), Day - 3, Day);
    TdmDailyDiary dm(nullptr, &m_app->Client());
    ASSERT_EQ(dm.LoadDiary(QStringLiteral("'HQ'"), true, nullptr, TDateTime(Day)), 2);
    QTemporaryDir dir;
    TRaveSystem rave;
    // Keeps the report from asking for a printer or a destination, and the next two lines send it
    // to a file in the temporary folder, which is deleted at the end of the test.
    rave.AllowSetup = false;
    rave.DefaultDest = TRaveSystem::TDestination::File;
    rave.OutputFileName = dir.filePath(QStringLiteral("diary.pdf"));
    // The data module gets only a pointer, so the report system must still exist when PrintDiary
    // runs.
    dm.ReportSystem = &rave;
    EXPECT_TRUE(dm.PrintDiary(QStringLiteral("'HQ'"), true, TDateTime(Day)));
    QFile pdf(rave.OutputFileName);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The two dashes make pdftotext read the document from standard input and write the text to
    // standard output, so the bytes of the file are passed along as input.
    const TExternalRun run = RunExternal(FindTool(QStringLiteral("pdftotext")),
                                         {QStringLiteral("-layout"), QStringLiteral("-"), QStringLiteral("-")},
                                         pdf.readAll());
    // Layout mode pads the columns with blanks. Collapsing them lets a phrase such as "Diary
    // entries: 2" match however widely it is set.
    const QString text = QString::fromUtf8(run.Output).simplified();
    for (const char* expected : {"Daily Diary", "PD1", "PD2", "Diary entries: 2"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << " in " << text.toStdString();
}

// The recursive query counts from 1 to 1001, because the step still runs for 1000 and stops at
// 1001. That is one booking more than the cap, so a result of 1000 shows that the limit was
// applied. Both statements build the same keys, K1 to K1001, which ties each vehicle line to its
// booking.
TEST_P(DiaryWindowTest, TheOlderDiaryReturnsAtMostAThousandRows)
{
    Sql(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"InvoiceSite\") "
                       "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1001) "
                       "select 'K' || cast(i as varchar(8)), 'BOOKING', 'HQ' from n"));
    Sql(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"PUDate\", "
                       "\"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", \"ReturnSite\") "
                       "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1001) "
                       "select 'K' || cast(i as varchar(8)), 'K' || cast(i as varchar(8)), 1, 'BOOKING', ?, '10:00', "
                       "?, '10:00', 'HQ', 'HQ' from n"),
        {Day, Day + 1});
    TdmDailyDiary dm(nullptr, &m_app->Client());
    EXPECT_EQ(dm.LoadDiary(QStringLiteral("'HQ'"), true, nullptr, TDateTime(Day)), 1000);
}

// FR1 has two vehicle lines and a statistics row for either registration. One call must move the
// booking, both lines and both statistics rows to RETURNED, while FR2 keeps ON HIRE in all three
// tables.
TEST_P(DiaryWindowTest, TheDirectReturnWritesTheBookingBothVehiclesAndTheirStatisticsTogether)
{
    Booking(QStringLiteral("FR1"), QStringLiteral("ON HIRE"), Day - 2, Day);
    // The second line needs its own key and sequence number, since the Booking helper always
    // writes v- plus the number and sequence 1.
    Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", "
                        "\"Status\", \"PUDate\", \"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", "
                        "\"ReturnSite\") values ('w-FR1', 'FR1', 2, 'R2-FR1', 'ON HIRE', :pu, '10:00', :rt, '10:00', "
                        "'HQ', 'HQ')"),
         {Day - 2, Day});
    for (const char* reg : {"R-FR1", "R2-FR1"})
        Exec(QStringLiteral("insert into \"Vehicle Stats\" (\"Registration No\", \"Status\", \"Last Hired Req No\") "
                            "values (:r, 'ON HIRE', 'FR1')"),
             {QString::fromLatin1(reg)});
    // Another hire's vehicle is left alone.
    Booking(QStringLiteral("FR2"), QStringLiteral("ON HIRE"), Day - 2, Day);
    Exec(QStringLiteral("insert into \"Vehicle Stats\" (\"Registration No\", \"Status\", \"Last Hired Req No\") "
                        "values ('R-FR2', 'ON HIRE', 'FR2')"));
    TdmDailyDiary dm(nullptr, &m_app->Client());
    dm.ForceReturnBooking(QStringLiteral("FR1"));
    // Puts the first two columns of a result into one string, so that a whole table state is
    // compared at once. The queries sort by the first column, which keeps the text stable.
    auto rows = [this](const QString& ASql) {
        QStringList out;
        for (const QVariantList& row : SelectRows(ASql))
            out << row.value(0).toString() + u'|' + row.value(1).toString();
        return out.join(u';');
    };
    EXPECT_EQ(rows(QStringLiteral("select \"Booking No\", \"Status\" from \"Booking\" where \"Booking No\" like 'FR%' "
                                  "order by 1")),
              QStringLiteral("FR1|RETURNED;FR2|ON HIRE"));
    EXPECT_EQ(rows(QStringLiteral("select \"BKVeh\", \"Status\" from \"BookVehicle\" where \"BookingNo\" like 'FR%' "
                                  "order by 1")),
              QStringLiteral("v-FR1|RETURNED;v-FR2|ON HIRE;w-FR1|RETURNED"));
    EXPECT_EQ(rows(QStringLiteral("select \"Registration No\", \"Status\" from \"Vehicle Stats\" where "
                                  "\"Registration No\" like 'R%FR%' order by 1")),
              QStringLiteral("R-FR1|RETURNED;R-FR2|ON HIRE;R2-FR1|RETURNED"));
    // The test doesn't set this time, so only its form is checked: five characters, as in 10:00.
    const QString time = Value(QStringLiteral("select \"Required ARET Time\" from \"Booking\" where \"Booking No\" = 'FR1'"))
                             .toString();
    EXPECT_EQ(time.size(), 5) << time.toStdString();
}

// Both openers lead to the same older form, the VOR one included, so the two recorded entries are
// identical. A window of another class would add nothing to the list and fail the comparison at
// the end.
TEST_P(DiaryWindowTest, WithTheSettingOffTheDiariesOpenTheOlderWindow)
{
    QuorvelConfigManager()->BookingConfigGroup()->BookingUseNewDailyDiarySetting.Set(false);
    Booking(QStringLiteral("OW1"), QStringLiteral("ON HIRE"), Day - 2, Day);
    QStringList shown;
    m_presenter.OnForm = [&](TForm& AForm) {
        if (auto* older = qobject_cast<TfrmDailyDiary*>(&AForm)) {
            shown << AForm.objectName() + u':' + older->pnlRowCount->text() + u':' + older->lblRequested->text();
            // OW1 is the only row and so has index 0. It is on hire, which allows the return and
            // rules out the pre-rental check.
            older->grdDiary->SetFocusedRecord(0);
            EXPECT_TRUE(older->btnReturn->isEnabled());
            EXPECT_FALSE(older->btnPreRental->isEnabled());
        }
        return mrOk;
    };
    TDailyDiaryUIHelper::ShowDailyDiary(TDateTime(Day));
    TDailyDiaryUIHelper::ShowVORDailyDiary(TDateTime(Day));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("frmDailyDiary:1 records returned.:0 Requested Bookings"),
                                  QStringLiteral("frmDailyDiary:1 records returned.:0 Requested Bookings")}));
}

// Runs the fixture's tests once on SQLite and once on PostgreSQL, so their SQL has to be valid in
// both. The plain TEST cases above are not repeated.
INSTANTIATE_TEST_SUITE_P(Backends, DiaryWindowTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);

} // namespace
