/*
 * Checks the vehicle search window against a small fleet written to the test database. The fixture
 * adds the vehicles and their statuses; the tests then open the window through Prepare, which
 * searches at once, or through the booking screens' SearchVehicle call, and read the found rows
 * back from its helper. Expected lists hold plates in sorted order, because the reader sorts what
 * it finds. Where a booking period matters, it has to reach the helper before Prepare. The last
 * test covers what a chosen or closed window hands back and when an audit entry is written.
 */
#include "BookingScreensFixture.h"
#include "LookupCache.h"

#include "Source/booking-screens/UfrmBKVehSearch.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "Source/criteria/uQuorvelCriteriaSets.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "ui/StdCtrls.h"

#include <QComboBox>
#include <QLabel>

namespace {

// The criteria unit is registered after the base set-up and taken out before the base tear-down,
// so the two nest. A vehicle added to this fleet has to be weighed against the expected lists of
// the tests below.
class VehicleSearchTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        RegisterQuorvelCriteriaUnit();
        // Site T1 holds only these, of group A; "VS FUT" joins the fleet far ahead.
        const struct
        {
            const char* Code;
            const char* Plate;
            const char* Status;
            int EntryDate;
        } vehicles[] = {
            {"VS1", "VS READY", "READY", 45000},     {"VS2", "VS RETN", "RETURNED", 45000},
            {"VS3", "VS AVAIL", "AVAILABLE", 45000}, {"VS4", "VS HIRE", "ON HIRE", 45000},
            {"VS5", "VS OFF", "OFF_FLEET", 45000},   {"VS6", "VS FUT", "OFF_FLEET", 70000},
            {"VS7", "VS LATER", "READY", 70000},
        };
        // The plate goes into CURRENT_REG_NO as it is and into "Registration No" with "R-" in
        // front, so VS1 is stored as 'VS READY' and 'R-VS READY'. A test can then tell which of
        // the two columns a result came from.
        for (const auto& v : vehicles) {
            Exec(QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", CURRENT_REG_NO, "
                                "\"Current Site\", "
                                "\"Group\", \"Make\", \"Model\", \"Entry Date\") values ('%1', 'R-%2', '%2', 'T1', "
                                "'A', 'Corvan', 'Hatch 1.2', %3)")
                     .arg(QString::fromLatin1(v.Code), QString::fromLatin1(v.Plate))
                     .arg(v.EntryDate));
            // The status row is tied to its vehicle by the prefixed number, so both inserts must
            // build it the same way.
            Exec(QStringLiteral("insert into \"Vehicle Stats\" (\"Registration No\", \"Status\") values ('R-%1', '%2')")
                     .arg(QString::fromLatin1(v.Plate), QString::fromLatin1(v.Status)));
        }
    }
    void TearDown() override
    {
        UnregisterQuorvelCriteriaUnit();
        BookingScreensTest::TearDown();
    }
    // Walks the whole result set and leaves its cursor at the end; a test that needs a certain row
    // has to locate it itself.
    static QStringList Plates(TfrmBKVehSearch& AWindow)
    {
        QStringList plates;
        TMWClientQuery* results = AWindow.Helper()->Results();
        for (results->First(); !results->Eof(); results->Next())
            plates.append(results->FieldByName(QStringLiteral("CURRENT_REG_NO"))->AsString());
        plates.sort();
        return plates;
    }
};

TEST_F(VehicleSearchTest, TheStatusListsDecideWhichVehiclesOfTheSiteAndGroupAreFound)
{
    // VS HIRE is what separates the first two lists. VS LATER is READY but enters on day 70000, so
    // it is missing from both, while VS FUT with the same entry day is found once the status is
    // off fleet.
    const struct
    {
        const char* Name;
        bool AvailableOnly;
        const char* ChosenStatus; // typed over the preset before searching again; nullptr keeps it
        QStringList Plates;
    } cases[] = {
        {"available only", true, nullptr, {"VS AVAIL", "VS READY", "VS RETN"}},
        {"on fleet", false, nullptr, {"VS AVAIL", "VS HIRE", "VS READY", "VS RETN"}},
        // Off fleet: the entry date does not count.
        {"off fleet", true, "Off Fleet", {"VS FUT", "VS OFF"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new window for each case keeps a status typed in one from reaching the next.
        TfrmBKVehSearch window;
        window.Prepare(QStringLiteral("T1"), QStringLiteral("A"), QStringLiteral("B1"), QString(), c.AvailableOnly);
        // Prepare has already filled the results for the preset, so a typed status needs a search
        // of its own before they are read.
        if (c.ChosenStatus) {
            window.Helper()->Criteria()->SetItemValue(QStringLiteral("Status"), QString::fromLatin1(c.ChosenStatus));
            window.Search();
        }
        EXPECT_EQ(Plates(window), c.Plates);
        // The caption starts with two spaces and counts the rows found, for instance "  3 Vehicles
        // Found" for the first case.
        EXPECT_EQ(window.lblStatus->text(), QStringLiteral("  %1 Vehicles Found").arg(c.Plates.size()));
    }
    // The check takes the quoted list as the criteria hold it, spaces included. A missing list
    // does not count as on fleet.
    EXPECT_TRUE(TBookVehicleSearchUIHelper::IsOnFleetStatusList(QStringLiteral(" 'READY', 'RETURNED', 'AVAILABLE' ")));
    EXPECT_FALSE(TBookVehicleSearchUIHelper::IsOnFleetStatusList(QStringLiteral(" 'OFF_FLEET' ")));
    EXPECT_FALSE(TBookVehicleSearchUIHelper::IsOnFleetStatusList(QString()));
}

// Opened for a booking, the search offers the booking's group and only the vehicles free over
// its period: another booking's hire that overlaps it, or a hire already overdue, holds its car.
TEST_F(VehicleSearchTest, ABookingsSearchOffersItsGroupAndOnlyTheVehiclesFreeOverItsPeriod)
{
    TLookupCache cache(&m_app->Client(), QStringLiteral("HQ"));
    // The one vehicle outside group A, so its presence shows whether the group narrowed the
    // search.
    Exec(QStringLiteral(
        "insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", CURRENT_REG_NO, \"Current Site\", "
        "\"Group\", \"Make\", \"Model\", \"Entry Date\") values ('VS8', 'R-VS GRPC', 'VS GRPC', 'T1', 'C', 'Corvan', "
        "'Van', 45000)"));
    Exec(QStringLiteral(
        "insert into \"Vehicle Stats\" (\"Registration No\", \"Status\") values ('R-VS GRPC', 'READY')"));
    // The period searched: day 60010 08:00 to day 60013 08:00.
    const TDateTime pickup(60010 + 1.0 / 3), back(60013 + 1.0 / 3);
    // VB2 and VB6 pin the edges. A return at 07:59 on day 60010 is one minute before the pick-up,
    // and a start at 08:00 on day 60013 meets the return exactly; neither takes its car out of the
    // list.
    const struct
    {
        const char* Key;
        const char* Booking;
        const char* Status;
        const char* Plate;
        int From, To;
        const char* FromTime;
        const char* ToTime;
    } rows[] = {
        {"VB1", "OTHER1", "BOOKING", "VS READY", 60012, 60015, "09:00", "09:00"},   // overlaps the end
        {"VB2", "OTHER2", "ON HIRE", "VS HIRE", 60005, 60010, "09:00", "07:59"},    // back before the pick-up
        {"VB3", "OTHER3", "OVERDUE_CI", "VS RETN", 59990, 59995, "09:00", "09:00"}, // still out, long overdue
        {"VB4", "OTHER4", "ENQUIRY", "VS AVAIL", 60010, 60013, "08:00", "08:00"},   // an enquiry holds nothing
        {"VB5", "SELF", "BOOKING", "VS HIRE", 60010, 60013, "08:00", "08:00"},      // the booking's own row
        {"VB6", "OTHER6", "BOOKING", "VS GRPC", 60013, 60016, "08:00", "08:00"},    // starts as the period ends
    };
    // Markers are filled lowest first, so the chained calls must run pick-up date, pick-up time,
    // return date, return time, although the struct keeps the two dates together.
    for (const auto& r : rows)
        Exec(QStringLiteral(
                 "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", "
                 "\"PUDate\", "
                 "\"PUTime\", \"ReturnDate\", \"ReturnTime\") values ('%1', '%2', 1, '%3', 'R-%4', %5, '%6', %7, '%8')")
                 .arg(QString::fromLatin1(r.Key), QString::fromLatin1(r.Booking), QString::fromLatin1(r.Status),
                      QString::fromLatin1(r.Plate))
                 .arg(r.From)
                 .arg(QString::fromLatin1(r.FromTime))
                 .arg(r.To)
                 .arg(QString::fromLatin1(r.ToTime)));
    // Giving the period drops VS READY (VB1) and VS RETN (VB3). VS HIRE stays although two rows
    // name it: one ends in time and the other belongs to SELF.
    const struct
    {
        const char* Name;
        const char* Group;
        bool ForTheBooking;
        QStringList Plates;
    } cases[] = {
        {"any group, no period", "", false, {"VS AVAIL", "VS GRPC", "VS HIRE", "VS READY", "VS RETN"}},
        {"the booking's group", "A", false, {"VS AVAIL", "VS HIRE", "VS READY", "VS RETN"}},
        {"the booking's group and period", "A", true, {"VS AVAIL", "VS HIRE"}},
        {"any group over the period", "", true, {"VS AVAIL", "VS GRPC", "VS HIRE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrmBKVehSearch window;
        // Must come before Prepare, which runs the search. The booking number passed here is what
        // lets SELF's own row be ignored.
        if (c.ForTheBooking)
            window.Helper()->SetPeriod(pickup, back, QStringLiteral("SELF"));
        window.Prepare(QStringLiteral("T1"), QString::fromLatin1(c.Group), QStringLiteral("SELF"), QString(), false);
        EXPECT_EQ(Plates(window), c.Plates);
        const auto* group =
            qobject_cast<QComboBox*>(window.Helper()->Criteria()->ClientItem(QStringLiteral("Group"))->Control());
        // Stops the test when the control is not a combo box, since the next line reads through
        // the pointer.
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->currentText(), QString::fromLatin1(c.Group));
    }
}

TEST_F(VehicleSearchTest, SelectingReturnsTheVehicleAndAuditsOnlyAChangeOfVehicle)
{
    // The audit names the new vehicle by its "Registration No", not its current plate. With no
    // previous vehicle there is no change to record.
    const struct
    {
        const char* Name;
        const char* Previous;
        QStringList Audits;
    } cases[] = {
        {"first allocation", "", {}},
        {"change", "DM24 ABC", {"Vehicle Changed from DM24 ABC to R-VS READY|B1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList audits;
        // Plays the user while SearchVehicle has the window open. The handler refers to this
        // pass's audits list, so it is replaced before SearchVehicle is called again, in the next
        // pass or after the loop.
        m_presenter.OnForm = [&](TForm& AForm) {
            auto& window = static_cast<TfrmBKVehSearch&>(AForm);
            window.WriteAudit = [&](const QString& AText, const QString& AReference) {
                audits.append(AText + u'|' + AReference);
            };
            // Selecting takes the row the cursor is on, so the wanted vehicle is located first.
            EXPECT_TRUE(
                window.Helper()->Results()->Locate(QStringLiteral("CURRENT_REG_NO"), QStringLiteral("VS READY")));
            window.actSelect->trigger();
            return window.ModalResult();
        };
        IBookingScreens::TVehicleSearchResult result;
        TUIManagerRegistry::Require<IBookingScreens>()->SearchVehicle(nullptr, QStringLiteral("T1"),
                                                                      QStringLiteral("A"), result, QStringLiteral("B1"),
                                                                      QString::fromLatin1(c.Previous), true);
        EXPECT_EQ(result.RegistrationNo, QStringLiteral("R-VS READY"));
        EXPECT_EQ(result.CurrentRegistrationNo, QStringLiteral("VS READY"));
        EXPECT_EQ(audits, c.Audits);
    }
    m_presenter.OnForm = [](TForm& AForm) {
        static_cast<TfrmBKVehSearch&>(AForm).actClose->trigger();
        return AForm.ModalResult();
    };
    // Filled beforehand, so that empty fields afterwards prove the call clears the result when the
    // window is closed without a choice.
    IBookingScreens::TVehicleSearchResult closed{QStringLiteral("x"), QStringLiteral("y")};
    TUIManagerRegistry::Require<IBookingScreens>()->SearchVehicle(nullptr, QStringLiteral("T1"), QString(), closed,
                                                                  QString(), QStringLiteral("DM24 ABC"), true);
    EXPECT_TRUE(closed.RegistrationNo.isEmpty());
    EXPECT_TRUE(closed.CurrentRegistrationNo.isEmpty());
}

} // namespace
