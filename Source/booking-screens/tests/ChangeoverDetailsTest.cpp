/*
 * Tests the check-in of a booking's replaced vehicle, through both window layouts and through the
 * booking module behind them. The fixture seeds two vehicle rows in the database; a test then
 * loads the booking, puts its vehicle query on a row, acts on the window or module, and reads the
 * stored result back with SQL. The booking has to be loaded after the seeding so that it sees
 * those values. The query's current row decides which vehicle is worked on. Dialogs are answered
 * through m_presenter, so its handlers must be in place before the call that raises them.
 */
#include "BookingScreensFixture.h"

#include "Source/booking-screens/IFuelSundryInvoice.h"
#include "Source/booking-screens/fBookVehicleDetails.h"
#include "Source/booking-screens/fBookVehicleDetailsNew.h"
#include "Source/booking-screens/fraCheckIn.h"
#include "Source/booking-screens/uChangeoverDetails.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QScopeGuard>

namespace {

// Booking B1 on hire: row V1 ("DM24 ABC", out at 500 miles) replaced by row V2.
class ChangeoverDetailsTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the updates below rely on its rows B1 and V1. An SQL
        // update that matches no row raises no error, so a wrong order would go unnoticed here.
        BookingScreensTest::SetUp();
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ON HIRE' where \"Booking No\" = 'B1'"));
        // These are the check-out figures that a check-in is compared with: against 500 miles, the
        // tests expect 450 to be refused and 620 to be accepted.
        Exec(
            QStringLiteral("update \"BookVehicle\" set \"Status\" = 'RETURNED', \"PR Current Mileage\" = 500, \"PR "
                           "Fuel Level\" = '8/8' "
                           "where \"BKVeh\" = 'V1'"));
        // V2 has the higher SeqNo and is on hire, which makes V1 the earlier, replaced row.
        Exec(
            QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", "
                           "\"RegistrationNo\", \"PUDate\", "
                           "\"PUTime\", \"ReturnDate\", \"ReturnTime\") values ('V2', 'B1', 2, 'ON HIRE', 'DM25 RDY', "
                           "60010, '12:00', 60030, '17:00')"));
    }
    // Opens the classic layout on ARow and passes ownership of the window to the caller.
    // CreateForBooking receives just the booking, so the query must already stand on the wanted
    // row. EXPECT_TRUE is used because ASSERT_TRUE cannot be used in a function that returns a
    // value; a failed Locate is therefore reported but does not stop the helper.
    std::unique_ptr<TfrmBookVehicleDetails> Window(TCSBOOKING* ABooking, const char* ARow)
    {
        EXPECT_TRUE(ABooking->qryBookVehicle()->Locate(QStringLiteral("BKVeh"), QString::fromLatin1(ARow)));
        std::unique_ptr<TfrmBookVehicleDetails> window(TfrmBookVehicleDetails::CreateForBooking(ABooking));
        window->Prepare();
        window->show();
        return window;
    }
};

// Runs the same window over both seeded rows, so the one difference is the status: RETURNED for
// V1, ON HIRE for V2.
TEST_F(ChangeoverDetailsTest, OnlyAReturnedRowCanBeCheckedIn)
{
    auto booking = Loaded();
    const struct
    {
        const char* Row;
        bool CheckIn;
    } cases[] = {{"V1", true}, {"V2", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        auto window = Window(booking.get(), c.Row);
        EXPECT_EQ(window->CheckInEnabled(), c.CheckIn);
        EXPECT_EQ(window->gbCheckIn->isEnabled(), c.CheckIn);
        EXPECT_EQ(window->btnFinished->isVisible(), c.CheckIn);
        // Read-only is the reverse of the flag: V1 expects false and V2 expects true.
        EXPECT_EQ(window->dedCIMileage->ReadOnly(), !c.CheckIn);
    }
    EXPECT_EQ(RefusalOf([] { TfrmBookVehicleDetails::CreateForBooking(nullptr); }),
              QStringLiteral("fOwnerDataMod is NOT a TCSBOOKING"));
}

TEST_F(ChangeoverDetailsTest, AMileageBelowTheCheckOutIsRefusedAndNothingIsSaved)
{
    auto booking = Loaded();
    auto window = Window(booking.get(), "V1");
    TDataSet* row = booking->qryBookVehicle();
    // The row is left in edit mode, without a Post, so the button is clicked while these values
    // are still pending.
    row->Edit();
    // 450 is 50 miles short of the 500 at check-out. Condition and fuel level are filled in as
    // well, which leaves the mileage as the value to object to.
    row->FieldByName(QStringLiteral("CI Mileage"))->SetAsInteger(450);
    row->FieldByName(QStringLiteral("CI Condition"))->SetAsString(QStringLiteral("Clean"));
    row->FieldByName(QStringLiteral("ci_fuel_level"))->SetAsString(QStringLiteral("8/8"));
    window->btnFinished->click();
    // mrNone means that the window was not closed by the click, so the user can correct the
    // mileage.
    EXPECT_EQ(window->ModalResult(), mrNone);
    EXPECT_TRUE(LastMessage().startsWith(u"CHECK IN mileage cannot be less than 'Check Out' mileage."));
    // The coalesce shows a missing mileage as '-'; without it a NULL would turn the whole joined
    // text into NULL. "RETURNED -" thus proves both that the status is unchanged and that 450 was
    // not stored.
    EXPECT_EQ(
        Value(QStringLiteral(
            "select \"Status\" || ' ' || coalesce(\"CI Mileage\", '-') from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
        QStringLiteral("RETURNED -"));
}

// The broker network hears of a changeover check-in only for a booking it placed here (a broker
// booking id and no supplier): one data-sync row, written by the check-in both layouts run.
TEST_F(ChangeoverDetailsTest, OnlyANetworkBrokerBookingTellsTheNetworkOfTheCheckIn)
{
    // Broker and Supplier are pieces of SQL that carry their own quotes, so that NULL can be put
    // into the same statement as a real NULL and not as the text 'NULL'.
    const struct
    {
        const char* Name;
        const char* Broker;
        const char* Supplier;
        const char* Rows;
    } cases[] = {{"network broker booking", "'NB-1'", "NULL", "1"},
                 {"placed with a supplier", "'NB-1'", "'SUP1'", "0"},
                 {"own booking", "NULL", "NULL", "0"}};
    // Agrees to whatever question the check-in or the save may raise.
    m_presenter.OnMessage = [](const TMessageRequest&) { return mrYes; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Exec(QStringLiteral(
                 "update \"Booking\" set BROKER_BOOKING_ID = %1, SUPPLIER_ID = %2 where \"Booking No\" = 'B1'")
                 .arg(QString::fromLatin1(c.Broker), QString::fromLatin1(c.Supplier)));
        // The previous case has left V1 checked in with 620 miles, so it goes back to RETURNED
        // with no mileage before the booking is loaded again.
        Exec(QStringLiteral(
            "update \"BookVehicle\" set \"Status\" = 'RETURNED', \"CI Mileage\" = NULL where \"BKVeh\" = 'V1'"));
        // The whole table is emptied, not just the check-in rows, because the last expectation of
        // the loop counts all of its rows.
        Exec(QStringLiteral("delete from DATA_SYNC"));
        auto booking = Loaded();
        ASSERT_TRUE(booking->qryBookVehicle()->Locate(QStringLiteral("BKVeh"), QStringLiteral("V1")));
        TDataSet* row = booking->qryBookVehicle();
        row->Edit();
        row->FieldByName(QStringLiteral("CI Mileage"))->SetAsInteger(620);
        row->FieldByName(QStringLiteral("ci_fuel_level"))->SetAsString(QStringLiteral("8/8"));
        row->Post();
        // The check-in values are posted first, then the check-in is run by row key and plate, and
        // the booking is saved last. The status is read from the database after that save.
        booking->CheckInChangedVehicle(QStringLiteral("V1"), QStringLiteral("DM24 ABC"));
        booking->SaveBooking();
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
                  QStringLiteral("CHECKED IN"));
        EXPECT_EQ(Value(QStringLiteral("select count(*) from DATA_SYNC where ENTITY_NAME = "
                                       "'BROKER_BOOK_VEHICLE_CHECK_IN' and ENTITY_ID = 'V1'")),
                  QString::fromLatin1(c.Rows));
        // Compared with the count above, this has no filter: it shows that the check-in and save
        // queued no other kind of sync row.
        EXPECT_EQ(Value(QStringLiteral("select count(*) from DATA_SYNC")), QString::fromLatin1(c.Rows));
    }
}

// Needs no database or window, because the rule depends on its four arguments alone. Row 1 of 2
// that is RETURNED can be finished; row 2 of 2 can be finished just when a new row is pending. The
// text " returned " shows that case and surrounding blanks do not matter, and CHECKED IN stays
// refused even with a pending row.
TEST(ChangeoverDetailsRulesTest, TheNewLayoutFinishesAReturnedRowBeforeTheCurrentOneOrWhileANewRowWaits)
{
    const struct
    {
        const char* Status;
        int SeqNo, Rows;
        bool Pending, Finish;
    } cases[] = {
        {"RETURNED", 1, 2, false, true}, {" returned ", 1, 2, false, true}, {"RETURNED", 2, 2, false, false},
        {"RETURNED", 2, 2, true, true},  {"ON HIRE", 1, 2, false, false},   {"CHECKED IN", 1, 2, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Status << " " << c.SeqNo << "/" << c.Rows
                                        << (c.Pending ? " pending" : ""));
        EXPECT_EQ(ChangeoverDetails::NewLayoutFinishOffered(QString::fromLatin1(c.Status), c.SeqNo, c.Rows, c.Pending),
                  c.Finish);
    }
}

// The new layout, opened as the booking module opens it, answered by AAct.
class NewChangeoverDetailsTest : public ChangeoverDetailsTest
{
protected:
    void SetUp() override
    {
        ChangeoverDetailsTest::SetUp();
        // Selects the new layout. Without this setting the window might not be the type that Open
        // expects.
        SetBool("BOOKING_USE_NEW_STYLE_CHECK_IN", true);
        // The sheet takes an edit only while its required values are there.
        Exec(QStringLiteral("update \"BookVehicle\" set ci_fuel_level = '8/8' where \"BKVeh\" = 'V1'"));
        m_presenter.OnMessage = [](const TMessageRequest&) { return mrYes; };
    }
    // Lets the booking module open the window and runs AAct on it from inside the form handler, in
    // place of a user. The handler must be set before ShowChangeoverDetails, which is the call it
    // answers. AAct is expected to trigger an action that ends the window; the ModalResult left by
    // that action is handed back as the answer.
    void Open(TCSBOOKING* ABooking, const char* ARow, const std::function<void(TfrmBookVehicleDetailsNew&)>& AAct)
    {
        ASSERT_TRUE(ABooking->qryBookVehicle()->Locate(QStringLiteral("BKVeh"), QString::fromLatin1(ARow)));
        m_presenter.OnForm = [&](TForm& AForm) {
            auto* window = dynamic_cast<TfrmBookVehicleDetailsNew*>(&AForm);
            // A window of another type is reported as a failure, and the check below keeps AAct
            // from being called on a null pointer.
            EXPECT_NE(window, nullptr);
            if (window)
                AAct(*window);
            return AForm.ModalResult();
        };
        ABooking->ShowChangeoverDetails();
    }
    // Reads V1 from the database and not from the booking's own query, so unsaved edits do not
    // show up. AColumns is an SQL expression, which lets a test join several columns into one
    // text.
    QString Stored(const char* AColumns)
    {
        return Value(
            QStringLiteral("select %1 from \"BookVehicle\" where \"BKVeh\" = 'V1'").arg(QString::fromLatin1(AColumns)));
    }
    QString SyncRows()
    {
        return Value(QStringLiteral(
            "select count(*) from DATA_SYNC where ENTITY_NAME = 'BROKER_BOOK_VEHICLE_CHECK_IN' and ENTITY_ID = 'V1'"));
    }
};

TEST_F(NewChangeoverDetailsTest, FinishChecksTheRowInAndTellsTheBrokerNetworkAMileageBelowCheckOutSavesNothing)
{
    const struct
    {
        // Miles goes in and the other values are expected afterwards: 450 leaves "RETURNED -" and
        // no sync row, 620 gives "CHECKED IN 620" and one.
        const char* Name;
        int Miles;
        int Result;
        const char* Message;
        const char* Stored;
        const char* Sync;
    } cases[] = {
        {"below the check-out", 450, mrNone, "CHECK IN mileage cannot be less than 'Check Out' mileage.", "RETURNED -",
         "0"},
        {"checked in", 620, mrOk, "", "CHECKED IN 620", "1"},
    };
    // A booking the broker network placed here.
    Exec(QStringLiteral(
        "update \"Booking\" set BROKER_BOOKING_ID = 'NB-1', SUPPLIER_ID = NULL where \"Booking No\" = 'B1'"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_presenter.Messages.clear();
        auto booking = Loaded();
        // Starts at -1, which matches neither expected result, so the test fails if the window was
        // never reached.
        int result = -1;
        Open(booking.get(), "V1", [&](TfrmBookVehicleDetailsNew& W) {
            EXPECT_TRUE(W.acFinish->isEnabled());
            EXPECT_FALSE(W.ReadOnlyRow());
            // The mileage is typed into the check-in sheet and not into the query's row, so Finish
            // has to carry it over itself.
            W.fraCheckIn->SetCellValue(1, QStringLiteral("Miles"), c.Miles);
            W.dedLitres->setText(QStringLiteral("0"));
            W.acFinish->trigger();
            result = W.ModalResult();
        });
        EXPECT_EQ(result, c.Result);
        // With no message the text is empty, which avoids calling last() on an empty list.
        const QString shown = m_presenter.Messages.isEmpty() ? QString() : m_presenter.Messages.last().Text;
        // A case with an empty Message makes no claim about what was shown.
        if (*c.Message)
            EXPECT_TRUE(shown.startsWith(QString::fromLatin1(c.Message))) << shown.toStdString();
        EXPECT_EQ(Stored("\"Status\" || ' ' || coalesce(\"CI Mileage\", '-')"), QString::fromLatin1(c.Stored));
        EXPECT_EQ(SyncRows(), QString::fromLatin1(c.Sync));
        // Puts V1 back as it was, so that the cases do not depend on their order.
        Exec(QStringLiteral(
            "update \"BookVehicle\" set \"Status\" = 'RETURNED', \"CI Mileage\" = NULL where \"BKVeh\" = 'V1'"));
        Exec(QStringLiteral("delete from DATA_SYNC where ENTITY_NAME = 'BROKER_BOOK_VEHICLE_CHECK_IN'"));
    }
}

TEST_F(NewChangeoverDetailsTest, CancelDropsTheRowsEditsAndOkWritesTheSheetBackBeforeSaving)
{
    const struct
    {
        const char* Name;
        bool Ok;
        const char* Stored;
    } cases[] = {{"cancelled", false, "- -"}, {"OK", true, "Spotless 12"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto booking = Loaded();
        Open(booking.get(), "V1", [&](TfrmBookVehicleDetailsNew& W) {
            // The sheet's values live in the check-in item until written back.
            W.fraCheckIn->SetCellValue(1, QStringLiteral("Miles"), 700);
            W.fraCheckIn->SetCellValue(1, QStringLiteral("CONDITION"), QStringLiteral("Spotless"));
            TDataSet* row = W.dsBookVehicle->DataSet();
            row->Edit();
            row->FieldByName(QStringLiteral("Fuel_No_Litres"))->SetAsInteger(12);
            (c.Ok ? W.acOK : W.acCancel)->trigger();
        });
        // The cast makes the litres read as "12" whatever numeric type the column holds.
        EXPECT_EQ(
            Stored("coalesce(\"CI Condition\", '-') || ' ' || coalesce(cast(\"Fuel_No_Litres\" as integer), '-')"),
            QString::fromLatin1(c.Stored));
        // Holds for both endings: a row still in edit mode would carry its pending changes into
        // the booking window.
        EXPECT_NE(booking->qryBookVehicle()->State(), dsEdit);
    }
}

// Builds three rows with one status apiece: V1 CHECKED IN, V2 RETURNED and V3 ON HIRE. V2 can be
// finished because it is row 2 of 3, before the current one. V3 shows that "cannot be finished"
// and "read-only" are separate answers, as it is neither.
TEST_F(NewChangeoverDetailsTest, OnlyAReturnedRowCanBeFinishedAndACheckedInRowIsOnlyShown)
{
    Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'CHECKED IN' where \"BKVeh\" = 'V1'"));
    Exec(QStringLiteral(
        "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", \"PUDate\", "
        "\"PUTime\", \"ReturnDate\", \"ReturnTime\") values ('V3', 'B1', 3, 'ON HIRE', 'DM26 NXT', 60020, '12:00', "
        "60030, '17:00')"));
    Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'RETURNED' where \"BKVeh\" = 'V2'"));
    const struct
    {
        const char* Row;
        bool Finish, ReadOnly;
    } cases[] = {{"V1", false, true}, {"V2", true, false}, {"V3", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        auto booking = Loaded();
        Open(booking.get(), c.Row, [&](TfrmBookVehicleDetailsNew& W) {
            EXPECT_EQ(W.acFinish->isEnabled(), c.Finish);
            EXPECT_EQ(W.ReadOnlyRow(), c.ReadOnly);
            EXPECT_EQ(W.fraCheckIn->isEnabled(), !c.ReadOnly);
            EXPECT_EQ(W.dedLitres->ReadOnly(), c.ReadOnly);
            EXPECT_EQ(W.edBookingNo->text(), QStringLiteral("B1"));
            // Pictures are saved just when the environment variable names a folder; a normal run
            // skips this, and no expectation depends on it.
            if (const QString path = qEnvironmentVariable("QUORVEL_VEHICLE_SCREENSHOTS"); !path.isEmpty())
                W.grab().save(path + QStringLiteral("/changeover-details-%1.png").arg(QString::fromLatin1(c.Row)));
            // Ends the window without saving, so the three seeded states still hold for the next
            // row.
            W.acCancel->trigger();
        });
    }
}

// The changeover details' fuel question, in both layouts.
TEST_F(NewChangeoverDetailsTest, TheLitresGoOnTheFuelChargeOrASundryInvoiceAndABrokerAccountBookingIsOnlyWarned)
{
    // Stands in for the invoice window and notes plate and litres as "DM24 ABC 12.5". Returning
    // true reports the invoice as made.
    struct TRecordingInvoice : IFuelSundryInvoice
    {
        QStringList Calls;
        bool ShowFuelSundryInvoice(TCSBOOKING*, const QString& ARegistrationNo, bool, double ALitres) override
        {
            Calls << ARegistrationNo + QStringLiteral(" ") + QString::number(ALitres);
            return true;
        }
    } invoices;
    // Declared after invoices, so it is destroyed before the object its lambda points to.
    const TRegistration fuelSundryInvoiceRegistration =
        TUIManagerRegistry::Register<IFuelSundryInvoice>([&invoices] { return &invoices; });
    const struct
    {
        const char* Name;
        bool NewLayout, SundryInvoice, KtnAccount;
        double AddedLitres;
        const char* Invoiced;
        const char* Question;
    } cases[] = {
        {"added to the charge", true, false, false, 12.5, "",
         "Would you like to add 12.5 litres to the booking fuel charge?"},
        {"a sundry invoice", true, true, false, 0, "DM24 ABC 12.5",
         "Would you like to add 12.5 litres to the booking fuel charge?"},
        {"a broker account booking", true, false, true, 0, "",
         "This is a KTN Acccount Booking.  Fuel must be charged in a Sundry Invoice."},
        {"a broker account booking, classic", false, false, true, 12.5, "",
         "Would you like to add 12.5 litres to the booking fuel charge?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        invoices.Calls.clear();
        m_presenter.Messages.clear();
        SetBool("BOOKING_CREATE_FUEL_SUNDRY_INVOICE_ON_CHANGEOVER", c.SundryInvoice);
        // The stored litres go back to 0, which makes the total read at the end equal to the
        // litres added by this case. The flag is written as -1 for true.
        Exec(QStringLiteral(
                 "update \"Booking\" set KTN_BOOKING = %1, \"Fuel_No_Litres\" = 0 where \"Booking No\" = 'B1'")
                 .arg(c.KtnAccount ? -1 : 0));
        // The client gets an account number along with the booking's flag, and loses it again for
        // the other cases.
        Exec(QStringLiteral("update \"Client\" set \"Account No\" = %1 where \"Client No\" = (select \"Client No\" "
                            "from \"Booking\" "
                            "where \"Booking No\" = 'B1')")
                 .arg(c.KtnAccount ? QStringLiteral("'ACC1'") : QStringLiteral("NULL")));
        auto booking = Loaded();
        ASSERT_TRUE(booking->qryBookVehicle()->Locate(QStringLiteral("BKVeh"), QStringLiteral("V1")));
        // Confirms that the seeding had the intended effect; otherwise the case would test the
        // wrong branch.
        ASSERT_EQ(booking->GetIsKtnAccountBooking(), c.KtnAccount);
        ChangeoverDetails::LitresLeft(booking.get(), 12.5, c.NewLayout);
        EXPECT_EQ(LastMessage(), QString::fromLatin1(c.Question));
        EXPECT_EQ(invoices.Calls.join(u','), QString::fromLatin1(c.Invoiced));
        // Read from the loaded booking and not from the database, since nothing is saved in this
        // test.
        EXPECT_DOUBLE_EQ(booking->qryBooking()->FieldByName(QStringLiteral("Fuel_No_Litres"))->AsFloat(),
                         c.AddedLitres);
    }
}

} // namespace
