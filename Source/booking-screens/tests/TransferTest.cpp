/*
 * Tests moving a vehicle on hire to another return site, and what that does to its later bookings.
 * DoMidBkTransfer shows a window whose handler edits the return site in the bound dataset and
 * presses OK; the tests then read the later rows, the return site and the vehicle's current site
 * from the database. Server triggers provoke failures to show that a transfer is stored whole or
 * not at all. The last test uses the mid-hire and pre-hire windows directly.
 */
#include "BookingScreensFixture.h"
#include "TestDatabases.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/booking-screens/UfrmMidBkTransfer.h"
#include "Source/booking-screens/ufrmPreHireTransfer.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Exceptions.h"

namespace {

// Booking B1 on hire with "DM24 ABC" due back at HQ; the vehicle's later booking B2 with rows F1 (free) and F2
// (locked to it); later bookings are released without asking.
class TransferTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ON HIRE' where \"Booking No\" = 'B1'"));
        Exec(QStringLiteral(
            "update \"BookVehicle\" set \"Status\" = 'ON HIRE', \"ReturnSite\" = 'HQ' where \"BKVeh\" = 'V1'"));
        // The vehicle's later booking B2.
        Exec(QStringLiteral(
            "insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\") values ('B2', 'BOOKING', '#C1')"));
        // The last two values are the pick-up day and the lock: 0 leaves F1 free to be released,
        // -1 ties F2 to the vehicle.
        for (const char* row :
             {"('F1', 'B2', 1, 'BOOKING', 'DM24 ABC', 90000, 0)", "('F2', 'B2', 2, 'BOOKING', 'DM24 ABC', 90001, -1)"})
            Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", "
                                "\"RegistrationNo\", \"PUDate\", "
                                "\"Lock Allocated Reg No\") values %1")
                     .arg(QString::fromLatin1(row)));
        Exec(QStringLiteral("update Setup set DISASSOCIATE_BOOKINGS = 0"));
        // The settings group holds values read earlier, so the changed Setup row takes effect only
        // after this refresh.
        QuorvelConfigManager()->SetupTableSettingsGroup()->RefreshSetupTable();
        m_sites.FieldDefs().Add(QStringLiteral("Site ID"), ftString, 20);
        m_sites.FieldDefs().Add(QStringLiteral("Site Name"), ftString, 40);
        m_sites.Open();
        m_sites.AppendRecord({QStringLiteral("HQ"), QStringLiteral("Head Office")});
        m_sites.AppendRecord({QStringLiteral("NTH"), QStringLiteral("North")});
    }
    // Gives the registrations of F1 and F2 in that order, with '-' for a released one: "-/DM24
    // ABC" means F1 lost the vehicle and F2 kept it. The inner query does the ordering before the
    // values are joined.
    QString Registrations()
    {
        return Value(QStringLiteral(
            "select group_concat(coalesce(\"RegistrationNo\", '-'), '/') from (select * from \"BookVehicle\" "
            "where \"BKVeh\" in ('F1', 'F2') order by \"BKVeh\")"));
    }
    TkbmMemTable m_sites;
};

TEST_F(TransferTest, LaterBookingsAreReleasedOnlyWhenTheReturnSiteChanges)
{
    const struct
    {
        const char* Name;
        const char* Site; // nullptr: Cancel
        const char* Registrations;
        const char* ReturnSite;
        const char* VehicleSite;
    } cases[] = {
        {"same site", "HQ", "DM24 ABC/DM24 ABC", "HQ", "HQ"},
        {"cancelled", nullptr, "DM24 ABC/DM24 ABC", "HQ", "HQ"},
        {"another site, the locked one kept", "NTH", "-/DM24 ABC", "NTH", "NTH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_presenter.OnForm = [&](TForm& AForm) {
            auto& window = static_cast<TfrmMidBkTransfer&>(AForm);
            // The window's site lookup is pointed at the fixture's table, which holds HQ and NTH.
            window.dsSites->SetDataSet(&m_sites);
            if (!c.Site) {
                window.btnCancel->click();
                return window.ModalResult();
            }
            TDataSet* row = window.dsBookVehicle->DataSet();
            // Writes to the window's dataset, as its site control would, so that OK finds the new
            // site there.
            row->Edit();
            row->FieldByName(QStringLiteral("ReturnSite"))->SetAsString(QString::fromLatin1(c.Site));
            m_presenter.Answers = {mrNo}; // the locked booking stays
            window.btnOK->click();
            return window.ModalResult();
        };
        auto booking = Loaded();
        booking->DoMidBkTransfer();
        EXPECT_EQ(Registrations(), QString::fromLatin1(c.Registrations));
        EXPECT_EQ(Value(QStringLiteral("select \"ReturnSite\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
                  QString::fromLatin1(c.ReturnSite));
        EXPECT_EQ(
            Value(QStringLiteral("select \"Current Site\" from \"Vehicle\" where \"Registration No\" = 'DM24 ABC'")),
            QString::fromLatin1(c.VehicleSite));
        // Where the site does not change the prepared answer may go unused, and it must not be
        // left for a later case.
        m_presenter.Answers.clear();
    }
}

// A transfer the server refuses, at the later booking's release or at the vehicle's move, is
// reported and leaves everything as it was: nothing stored, the window's row back on its old
// site, and the booking's next save stores none of it.
TEST_F(TransferTest, ARefusedTransferIsReportedAndChangesNothing)
{
    const struct
    {
        const char* Name;
        // Each trigger aborts the update at a different step: the first when F1 is to be released,
        // the second when the vehicle's row is written.
        const char* Trigger;
    } cases[] = {
        {"the later booking's release refused",
         "CREATE TRIGGER refuse_transfer BEFORE UPDATE ON \"BookVehicle\" WHEN old.\"BKVeh\" = 'F1' BEGIN SELECT "
         "RAISE(ABORT, 'release refused'); END"},
        {"the vehicle's move refused",
         "CREATE TRIGGER refuse_transfer BEFORE UPDATE ON \"Vehicle\" BEGIN SELECT RAISE(ABORT, 'move refused'); END"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_presenter.OnForm = [&](TForm& AForm) {
            auto* window = qobject_cast<TfrmMidBkTransfer*>(&AForm);
            if (!window)
                return mrCancel;
            window->dsSites->SetDataSet(&m_sites);
            TDataSet* row = window->dsBookVehicle->DataSet();
            row->Edit();
            row->FieldByName(QStringLiteral("ReturnSite"))->SetAsString(QStringLiteral("NTH"));
            window->btnOK->click();
            return window->ModalResult();
        };
        RunOnServer(m_app->Server(), QString::fromLatin1(c.Trigger));
        auto booking = Loaded();
        QString refusal;
        // The exception is caught here so that the trigger is dropped before the checks begin.
        try {
            booking->DoMidBkTransfer();
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        // Dropped before SaveBooking below. With the trigger still in place the save could be
        // refused as well, and the test would not notice changes left pending in memory.
        RunOnServer(m_app->Server(), QStringLiteral("DROP TRIGGER refuse_transfer"));
        EXPECT_FALSE(refusal.isEmpty()) << "the failure reaches the caller to be shown";
        EXPECT_EQ(Registrations(), QStringLiteral("DM24 ABC/DM24 ABC"));
        EXPECT_EQ(Value(QStringLiteral("select \"ReturnSite\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
                  QStringLiteral("HQ"));
        EXPECT_EQ(
            Value(QStringLiteral("select \"Current Site\" from \"Vehicle\" where \"Registration No\" = 'DM24 ABC'")),
            QStringLiteral("HQ"));
        // Looks at the row in memory, not the database: the site NTH entered in the window must
        // have been undone there too.
        booking->GotoFirstBookVehicle();
        EXPECT_EQ(booking->qryBookVehicle()->FieldByName(QStringLiteral("ReturnSite"))->AsString().trimmed(),
                  QStringLiteral("HQ"));
        // A save writes whatever is still pending, so the repeated queries would reveal a release
        // or move that survived the failure.
        booking->SaveBooking();
        EXPECT_EQ(Registrations(), QStringLiteral("DM24 ABC/DM24 ABC")) << "the next save releases nothing";
        EXPECT_EQ(Value(QStringLiteral("select \"ReturnSite\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
                  QStringLiteral("HQ"));
        EXPECT_EQ(
            Value(QStringLiteral("select \"Current Site\" from \"Vehicle\" where \"Registration No\" = 'DM24 ABC'")),
            QStringLiteral("HQ"));
    }
}

TEST_F(TransferTest, OkWithoutASiteKeepsTheWindowOpen)
{
    auto booking = Loaded();
    for (const bool midHire : {true, false}) {
        SCOPED_TRACE(midHire ? "mid hire" : "pre hire");
        m_presenter.Messages.clear();
        TDataSet* row = booking->qryBookVehicle();
        row->Edit();
        // The site is emptied in the edited row before the window is prepared, so the window opens
        // with its mandatory field missing.
        row->FieldByName(QStringLiteral("ReturnSite"))->SetAsString(QString());
        std::unique_ptr<TfrmBaseFormClass> window;
        // The two window classes each declare their own button, so it is remembered here while the
        // window itself is held by its base class.
        TQuorvelButton* ok = nullptr;
        if (midHire) {
            auto* mid = new TfrmMidBkTransfer(booking.get());
            mid->Prepare();
            mid->dsSites->SetDataSet(&m_sites);
            ok = mid->btnOK;
            // From here the unique_ptr owns the window and deletes it at the end of the pass.
            window.reset(mid);
        } else {
            auto* pre = new TfrmPreHireTransfer(booking.get());
            pre->Prepare();
            pre->dsSites->SetDataSet(&m_sites);
            ok = pre->btnOK;
            window.reset(pre);
        }
        window->show();
        ok->click();
        EXPECT_EQ(window->ModalResult(), mrNone);
        // The message names the field as the window labels it, which differs between the two.
        EXPECT_EQ(LastMessage().toStdString(),
                  std::string("Check Mandatory Fields\r\n\r\n") + (midHire ? "Transfer to Site" : "Check In Site"));
        // Drops the emptied site without storing it, so the second pass starts from the original
        // row.
        row->Cancel();
    }
}

} // namespace
