/*
 * Tests the monitor of bookings offered to other sites: which sites and offers it lists, how an
 * offer is reassigned, and how its window and dialogs behave. SetUp seeds the demo fleet, adds one
 * pending offer at HQ and builds the data module on the application's client. Tests change rows
 * with SQL or through the module and then read its datasets or the tables. Screens that the window
 * opens are caught by m_screens, and message texts by Messages.
 */
#include "BookingModuleFixture.h"
#include "RecordingBookingScreens.h"
#include "TestSecurityManager.h"

#include "Common/qmSecurityManager.h"
#include "Source/booking-screens/UdmCResMonitor.h"
#include "Source/booking-screens/UfrmCResMonitor.h"
#include "Source/booking-screens/UfrmReassign.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QTimer>

// Lets googletest print a QString as readable text when a check fails. It stands outside the
// unnamed namespace because googletest finds PrintTo through the argument's own namespace, which
// for QString is the global one.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

class CResMonitorTest : public BookingModuleTest
{
protected:
    TRegistrationList m_registrations;

    void SetUp() override
    {
        BookingModuleTest::SetUp();
        m_app->Server().SeedDemoFleet();
        TTestSecurityManager::Install();
        // Makes the recording screens the registered IBookingScreens, so opening a booking adds to
        // m_screens.Shown and no real screen is needed. The registration points into this fixture,
        // hence the Clear in TearDown.
        m_registrations.Add(TUIManagerRegistry::Register<IBookingScreens>([this] { return &m_screens; }));
        m_presenter.OnMessage = [this](const TMessageRequest& ARequest) {
            Messages << ARequest.Text;
            return mrOk;
        };
        // A site whose only offer is pending.
        Exec(
            QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"InvoiceSite\", \"CResBooking\", "
                           "\"CResAssignStatus\") "
                           "values ('PH1', 'CENTRAL', 'HQ', -1, 'P')"));
        m_dm = std::make_unique<TdmCResMonitor>(nullptr, &m_app->Client());
    }
    // Undoes SetUp in reverse order: the data module goes first, while the client it was built on
    // still exists, and the base fixture last.
    void TearDown() override
    {
        m_dm.reset();
        m_registrations.Clear();
        FreeSecurityManager();
        BookingModuleTest::TearDown();
    }
    // Gives each site as code, rejected, timed out and pending counts. "NTH|0|1|1" means nothing
    // rejected, one offer timed out and one pending. The walk leaves the dataset at its end, so a
    // test that needs a current site has to locate it again.
    QStringList Sites()
    {
        QStringList sites;
        TkbmMemTable* t = m_dm->Sites();
        for (t->First(); !t->Eof(); t->Next())
            sites << t->FieldByName(QStringLiteral("SITE_ID"))->AsString() + u'|'
                         + t->FieldByName(QStringLiteral("REJECTED_COUNT"))->AsString() + u'|'
                         + t->FieldByName(QStringLiteral("TIMED_OUT_COUNT"))->AsString() + u'|'
                         + t->FieldByName(QStringLiteral("PENDING_COUNT"))->AsString();
        return sites;
    }
    // Reloads the site's bookings on every call, so changes made by SQL just before are seen.
    QStringList Offers(const char* ASite)
    {
        m_dm->LoadBookings(QString::fromLatin1(ASite));
        QStringList numbers;
        TMWClientQuery* q = m_dm->Bookings();
        for (q->First(); !q->Eof(); q->Next())
            numbers << q->FieldByName(QStringLiteral("Booking No"))->AsString();
        return numbers;
    }

    std::unique_ptr<TdmCResMonitor> m_dm;
    TRecordingBookingScreens m_screens;
    QStringList Messages;
};

// HQ has nothing but the pending PH1, so it is missing until pending offers are shown. NTH is
// listed from the start for its timed-out DC3002, and its pending count of 1 is given even while
// DL2008 itself is hidden.
TEST_F(CResMonitorTest, PendingOffersShowOnlyWithShowPendingAndAcceptedNever)
{
    m_dm->LoadSites();
    EXPECT_EQ(Sites(), (QStringList{QStringLiteral("NTH|0|1|1"), QStringLiteral("STH|1|0|0")}));
    EXPECT_EQ(Offers("NTH"), QStringList{QStringLiteral("DC3002")});
    EXPECT_TRUE(Offers("HQ").isEmpty());
    // The setter reloads the sites itself: the check that follows finds HQ without another
    // LoadSites.
    m_dm->SetShowPending(true);
    EXPECT_EQ(Sites(),
              (QStringList{QStringLiteral("HQ|0|0|1"), QStringLiteral("NTH|0|1|1"), QStringLiteral("STH|1|0|0")}));
    // DL2010 was accepted at NTH and DL2009 at STH: never listed.
    EXPECT_EQ(Offers("NTH"), (QStringList{QStringLiteral("DC3002"), QStringLiteral("DL2008")}));
    EXPECT_EQ(Offers("STH"), QStringList{QStringLiteral("DC3001")});
    // An offer with letter G leaves the list too, even though pending offers are being shown.
    Exec(QStringLiteral("update \"Booking\" set \"CResAssignStatus\" = 'G' where \"Booking No\" = 'DC3001'"));
    EXPECT_TRUE(Offers("STH").isEmpty());
}

TEST_F(CResMonitorTest, ReassigningMovesTheReturnSiteOnlyWhenItWasThePickUpSite)
{
    // Makes the return site of DC3001 differ from its pick-up site STH. DC3002 keeps NTH for both,
    // so the two bookings cover both branches.
    Exec(QStringLiteral("update \"BookVehicle\" set \"ReturnSite\" = 'HQ' where \"BookingNo\" = 'DC3001'"));
    m_dm->ReassignBooking(QStringLiteral("DC3002"), QStringLiteral("HQ"));
    m_dm->ReassignBooking(QStringLiteral("DC3001"), QStringLiteral("NTH"));
    // The timed-out offer starts again as pending at its new site.
    EXPECT_EQ(
        Value(QStringLiteral(
            "select \"InvoiceSite\" || '|' || \"CResAssignStatus\" from \"Booking\" where \"Booking No\" = 'DC3002'")),
        QStringLiteral("HQ|P"));
    EXPECT_EQ(Value(QStringLiteral(
                  "select \"PUSite\" || '|' || \"ReturnSite\" from \"BookVehicle\" where \"BookingNo\" = 'DC3002'")),
              QStringLiteral("HQ|HQ"));
    EXPECT_EQ(Value(QStringLiteral(
                  "select \"PUSite\" || '|' || \"ReturnSite\" from \"BookVehicle\" where \"BookingNo\" = 'DC3001'")),
              QStringLiteral("NTH|HQ"));
    EXPECT_NE(Value(QStringLiteral("select \"CResAssignLastTime\" from \"Booking\" where \"Booking No\" = 'DC3001'")),
              QStringLiteral("<null>"));
}

// Two clicks count as a double click only on the same row and close together. Row 1 is clicked at
// 100, 500 and 700 ms: the gap of 400 ms starts afresh, the gap of 200 ms opens the booking.
TEST_F(CResMonitorTest, TheWindowOpensABookingOnASecondClickOfTheSameRowOnly)
{
    // NTH has a second booking, and so a row 1, only when pending offers are listed.
    m_dm->SetShowPending(true);
    TfrmCResMonitor window(m_dm.get(), QStringLiteral("HQ"));
    // LoadFocusedSiteBookings takes the site from the current row of Sites, so the row is chosen
    // first.
    ASSERT_TRUE(m_dm->Sites()->Locate(QStringLiteral("SITE_ID"), QStringLiteral("NTH")));
    window.LoadFocusedSiteBookings();
    qint64 now = 0;
    // Replaces the clock, so the test sets the gaps between clicks without waiting.
    window.TickCount = [&now] { return now; };
    window.grdBookings->SetFocusedRecord(1);
    window.BookingClicked(0);
    now = 100;
    window.BookingClicked(1);
    EXPECT_TRUE(m_screens.Shown.isEmpty());
    now = 500;
    window.BookingClicked(1);
    EXPECT_TRUE(m_screens.Shown.isEmpty()) << "400 ms after the last click is a new first click";
    now = 700;
    window.BookingClicked(1);
    EXPECT_EQ(m_screens.Shown.size(), 1);
    EXPECT_TRUE(window.tmrRefresh->isActive());
}

TEST_F(CResMonitorTest, TheReassignDialogAndTheRejectReasons)
{
    const QStringList sites = m_dm->AssignableSites();
    EXPECT_TRUE(sites.contains(QStringLiteral("NTH Northam Branch")));
    {
        // The dialog is given a bare site code and selects the entry that starts with it; Result
        // gives back the code without the name.
        TfrmReassign dialog(sites, QStringLiteral("STH"));
        EXPECT_EQ(dialog.cbToSite->currentText(), QStringLiteral("STH Southby Branch"));
        dialog.cbToSite->setCurrentText(QStringLiteral("NTH Northam Branch"));
        dialog.Reassign();
        EXPECT_EQ(dialog.Result(), QStringLiteral("NTH"));
        // Cancelling after a choice has to clear the result, or the caller would still reassign to
        // NTH.
        dialog.Cancel();
        EXPECT_TRUE(dialog.Result().isEmpty());
    }
    QString comments;
    // The reasons are read while the form is showing, because the dataset is closed again once
    // ShowRejectReasons returns.
    m_presenter.OnForm = [&](TForm&) {
        comments = m_dm->RejectReasons()->FieldByName(QStringLiteral("COMMENTS"))->AsString() + u'|'
                   + m_dm->RejectReasons()->FieldByName(QStringLiteral("REASON"))->AsString();
        return mrOk;
    };
    m_dm->ShowRejectReasons(QStringLiteral("DC3001"));
    EXPECT_EQ(comments, QStringLiteral("Both estates are in for service|No vehicle available"));
    EXPECT_FALSE(m_dm->RejectReasons()->Active());
    // DC3002 timed out and was not rejected, so a message takes the place of the form. Messages
    // holds just this text, so the call for DC3001 gave none.
    m_dm->ShowRejectReasons(QStringLiteral("DC3002"));
    EXPECT_EQ(Messages, QStringList{QStringLiteral("No rejection data to show!")});
}

// Needs no fixture, as both functions are static. Letters outside the known five, and an empty
// status, give Unknown; a count of 0 gets no colour.
TEST(CResMonitorText, StatusLettersAndCountColours)
{
    const std::pair<const char*, const char*> letters[] = {{"P", "Pending"},   {"R", "Rejected"}, {"A", "Accepted"},
                                                           {"T", "Timed Out"}, {"G", "Go Get"},   {"E", "Unknown"},
                                                           {"", "Unknown"}};
    for (const auto& [letter, text] : letters)
        EXPECT_EQ(TdmCResMonitor::CResStatusText(QString::fromLatin1(letter)), QString::fromLatin1(text)) << letter;
    EXPECT_EQ(TfrmCResMonitor::CountColour(QStringLiteral("REJECTED_COUNT"), 1), clRed);
    EXPECT_EQ(TfrmCResMonitor::CountColour(QStringLiteral("TIMED_OUT_COUNT"), 0), clNone);
    EXPECT_EQ(TfrmCResMonitor::CountColour(QStringLiteral("PENDING_COUNT"), 2), clLime);
}

} // namespace
