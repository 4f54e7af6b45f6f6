/*
 * Exercises changes to a booking's charge-to moment and the brokered run that carries a booking
 * from enquiry to checked in. Each fixture test seeds rows by SQL, builds a booking module with a
 * fixed clock, calls one operation and then reads the database back, so stored results are checked
 * and not just the module's own datasets. Screens, notes, validation and client tags are test
 * doubles registered with the UI manager registry; they record what they were given and return
 * answers the test has set. Table-driven tests share one database across their cases, so state
 * left by one case has to be reset or allowed for in the next.
 */
#include "BookingCommandFixture.h"
#include "BookingPaymentsStub.h"
#include "BookingScreensStub.h"

#include "Common/uQVExceptions.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/booking/IBookingClientTags.h"
#include "Source/booking/IBookingPayments.h"
#include "Source/booking/IBookingValidationDialog.h"
#include "Source/booking/IBookingRequestNotes.h"
#include "Source/booking/UCSBOOKINGBroker.h"
#include "Source/booking/uBooking.h"
#include "Source/booking/uDateManipulation.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"

#include <QMap>

#include <ostream>

// Texts in failure messages as text.
static void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// Builds a moment from a day number and a clock time, with 1440 minutes to the day. At(60032, 11,
// 30) adds 690 / 1440, giving 60032.479, which is the same fraction as 11.5 / 24.
TDateTime At(double ADay, int AHour, int AMinute = 0)
{
    return TDateTime(ADay + (AHour * 60 + AMinute) / 1440.0);
}

// Records the screen calls in order, so that a test can check which steps ran and in what
// sequence. The conflict window is only counted, since its answer is fixed by ConflictAnswer.
class TScreens : public TBookingScreensStub
{
public:
    int ConflictWindows = 0;
    bool ConflictAnswer = true;
    QStringList Calls;
    // The comma operator counts the call first and then returns the preset answer.
    bool ShowConflictingBookings(TCSBOOKING*) override { return ++ConflictWindows, ConflictAnswer; }
    void PreCheckBrokeredVehicle(TCSBOOKING*, const QString& ARegistrationNo) override
    {
        // The call is logged before the hook runs, so it stays on record even if the hook throws.
        Calls << QStringLiteral("precheck ") + ARegistrationNo;
        if (OnPreCheck)
            OnPreCheck();
    }
    void RemoveBrokeredVehicleFromFleet(TCSBOOKING*, const QString& ARegistrationNo, TDateTime) override
    {
        Calls << QStringLiteral("off fleet ") + ARegistrationNo;
    }
    // Lets a test change the database in the middle of a run, at the moment of the pre-check. It
    // may stay empty, as it is tested before the call.
    std::function<void()> OnPreCheck;
};

// The extension's validation: the conflicting bookings it was shown, and the answer.
class TValidation : public IBookingValidationDialog
{
public:
    bool Answer = true;
    QStringList Shown;
    bool ShowBookingValidation(bool AExtension, TDataSet* AConflicts, TDataSet*, const QString&, const QString&,
                               const QString&) override
    {
        // Walks the conflict dataset from its first row and so leaves its cursor at the end. The
        // rows are reduced to booking numbers because those are enough to tell which bookings
        // clashed.
        QStringList bookings;
        for (AConflicts->First(); !AConflicts->Eof(); AConflicts->Next())
            bookings << AConflicts->FieldByName(QStringLiteral("Booking No"))->AsString();
        // One entry is added per call, such as "extension:B2". A call with no conflicts still adds
        // "extension:", which differs from the dialog not being called at all, where Shown stays
        // empty.
        Shown << (AExtension ? QStringLiteral("extension:") : QStringLiteral("check-out:"))
                     + bookings.join(QLatin1Char(','));
        return Answer;
    }
};

// Lets each stage pass, so client tags never decide the outcome of a test here.
class TClientTags : public IBookingClientTags
{
public:
    bool CheckClientTagsForStage(const QString&, const QString&, int) override { return true; }
};

// Keeps a copy of each note in the order of arrival, so that tests can look at them by index after
// the call.
class TRequestNotes : public IBookingRequestNotes
{
public:
    QList<TBookingRequestNote> Notes;
    void AddRequestNote(const TBookingRequestNote& ANote) override { Notes << ANote; }
};

// B1 of client #C1 on "DM24 ABC", charged from day 60000 09:00 to day 60030 17:00, signed in at HQ.
class BookingExtensionTest : public BookingCommandTest
{
protected:
    void SetUp() override
    {
        BookingCommandTest::SetUp();
        // The factories hand out addresses of the fixture's own members. The registrations must
        // therefore be gone before those members are destroyed.
        m_registrations.Add(TUIManagerRegistry::Register<IBookingScreens>([this] { return &m_screens; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingPayments>([this] { return &m_payments; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingRequestNotes>([this] { return &m_notes; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingValidationDialog>([this] { return &m_validation; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingClientTags>([this] { return &m_tags; }));
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, in the reverse of the set-up order, so that
        // the registry no longer leads to this fixture's doubles.
        m_registrations.Clear();
        BookingCommandTest::TearDown();
    }
    // Creates the module for site HQ and loads client #C1 straight away, so tests start with both
    // in place. The default clock, day 59990 at noon, lies ten days before the hire begins.
    std::unique_ptr<TCSBOOKING> Module(TDateTime ANow = At(59990, 12))
    {
        auto dm = BookingCommandTest::Module(QStringLiteral("HQ"), ANow);
        dm->LoadBookingClient(QStringLiteral("#C1"));
        return dm;
    }
    // Reads the first column of the first row as a number. The statement must return a row, as
    // there is no check for an empty result; a null column is expected to read as 0 by the rental
    // number test.
    double Number(const QString& ASql)
    {
        TMWClientQuery q;
        q.SetClient(&m_app->Client());
        q.SetSQL(ASql);
        q.Open();
        return q.Fields()[0]->AsFloat();
    }
    // Adds a second vehicle row to B1 with sequence number -1; the tests count planned changeovers
    // by "SeqNo" < 0. The key is fixed at P1, so an earlier one has to be deleted before this is
    // called again on the same data.
    void AddPlannedChangeover(double APickupDay)
    {
        Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", "
                            "\"RegistrationNo\", \"PUDate\", \"PUTime\", "
                            "\"ReturnDate\", \"ReturnTime\", \"PUSite\", \"Lock Allocated Reg No\", VOR) "
                            "values ('P1', 'B1', -1, 'BOOKING', 'DM24 ABC', %1, '09:00', 60030, '17:00', 'HQ', 0, 0)")
                 .arg(APickupDay));
    }

    // These doubles are reached by pointer through the registry, so a test can change an answer
    // after the module has been built and the next call will see it.
    TScreens m_screens;
    TBookingPaymentsStub m_payments;
    TRequestNotes m_notes;
    TValidation m_validation;
    TClientTags m_tags;
};

// Runs the validation alone, without extending anything. Each case states the refusal text, or an
// empty text for acceptance, together with the questions that must or must not have been asked on
// the way.
TEST_F(BookingExtensionTest, TheNewCheckInMomentIsValidatedAgainstTheBookingsPeriodClientAndPlannedChangeovers)
{
    struct TCase
    {
        const char* Name;
        const char* Setup;
        TDateTime NewChargeTo;
        const char* Refusal;
        bool OnStopRight = true;
        // The expected questions are listed apart from the refusal because a case can be asked and
        // still go through, and because a question asked without need would otherwise go
        // unnoticed.
        bool AskedOnStop = false;
        TModalResult ClashAnswer = mrYes;
        bool AskedClash = false;
    };
    // The hire runs from day 60000 09:00 to day 60030 17:00. The lower limit is inclusive: 08:59
    // on day 60000 is refused and 09:00 is accepted. The on-stop question belongs to a later
    // return only, so day 60020 passes without it even when the right is missing. With a
    // changeover planned for day 60020, a return on day 60010 clashes and one on day 60025 does
    // not.
    const TCase cases[] = {
        {"a day later", "", At(60031, 17), ""},
        {"the same moment", "", At(60030, 17), "The new Check In Date/Time is the same as the current one."},
        {"before charge-from", "", At(60000, 8, 59),
         "The new Check In Date/Time cannot be less than the Booking Check Out Date/Time"},
        {"at charge-from", "", At(60000, 9), ""},
        {"an on-stop client extended with the right", "update \"Client\" set \"ClientStatus\" = -1", At(60031, 17), "",
         true, true},
        {"an on-stop client extended without the right", "update \"Client\" set \"ClientStatus\" = -1", At(60031, 17),
         "You have either entered an incorrect password or you do not have sufficient access to override ONSTOP!",
         false, true},
        {"an on-stop client's hire shortened", "update \"Client\" set \"ClientStatus\" = -1", At(60020, 17), "", false,
         false},
        {"shortened before a planned changeover, confirmed", "planned", At(60010, 17), "", true, false, mrYes, true},
        {"shortened before a planned changeover, declined", "planned", At(60010, 17),
         "Cancelling out of Extension due to clash with planned changeovers.", true, false, mrNo, true},
        {"shortened after a planned changeover", "planned", At(60025, 17), "", true, false, mrYes, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Undoes what the previous case set up: the client is taken off stop and vehicle rows
        // other than V1, which includes a planned changeover, are removed.
        Run(QStringLiteral(
            "update \"Client\" set \"ClientStatus\" = 0; delete from \"BookVehicle\" where \"BKVeh\" <> 'V1'"));
        // "planned" is a marker for the helper and not a statement; other setup texts are run as
        // SQL.
        if (QString::fromLatin1(c.Setup) == QLatin1String("planned"))
            AddPlannedChangeover(60020);
        else
            Run(QString::fromLatin1(c.Setup));
        Answers.clear();
        // The answer is filed under a fragment of the question's text. The old entries are cleared
        // first so that one case's answer cannot serve the next.
        Answers.insert(QStringLiteral("clashes with a planned changeover"), c.ClashAnswer);
        auto dm = Module();
        QStringList rights;
        // Notes which right was asked for and then returns the case's answer. The list later shows
        // both that the check took place and that it named the expected item.
        dm->CheckOnStopOverrideRight = [&](const QString& AItem) { return rights << AItem, c.OnStopRight; };
        const TDateTime moment = c.NewChargeTo;
        // The date of the first argument and the time of the second make the moment.
        EXPECT_EQ(RefusalOf([&] {
                      // Each argument carries a misleading other half: for day 60031 at 17:00 the
                      // first is 60031.99 and the second about 12345.708. Using either one whole
                      // would give a wrong moment, so the cases pass only if the two are combined.
                      dm->ValidateNewBkCheckIn(TDateTime(std::floor(moment.Value()) + 0.99),
                                               TDateTime(12345 + moment.TimePart().Value()));
                  }),
                  QString::fromLatin1(c.Refusal));
        EXPECT_EQ(WasAsked(QStringLiteral("This client is on stop and a security check is needed!")), c.AskedOnStop);
        // The right may be looked up only when the on-stop question came up, and then exactly
        // once.
        EXPECT_EQ(rights, c.AskedOnStop ? QStringList{QStringLiteral("frmBooking.ON_STOP")} : QStringList());
        EXPECT_EQ(WasAsked(QStringLiteral("The new Check In Date/Time clashes with a planned changeover.  This "
                                          "changeover will be deleted.  Do you wish to continue?")),
                  c.AskedClash);
    }
}

// Follows a successful extension into each place it is stored: the booking's charge-to date and
// time, the vehicle row's return date and a new row of extension history.
TEST_F(BookingExtensionTest, AnExtensionMovesChargeToAndTheReturnRecordsItAndSavesTheBooking)
{
    auto dm = Module();
    dm->ExtendBooking(QStringLiteral("Customer phoned"), At(60032, 11, 30));
    EXPECT_EQ(Number(QStringLiteral("select \"Required CI Date\" from \"Booking\"")), 60032.0);
    EXPECT_EQ(Value(QStringLiteral("select \"Required CI Time\" from \"Booking\"")), TimeToStr(TDateTime(11.5 / 24)));
    EXPECT_EQ(Number(QStringLiteral("select \"ReturnDate\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")), 60032.0);
    // The history row holds the old moment as well as the new one, so the old charge-to has to be
    // read before it is overwritten.
    EXPECT_EQ(
        Value(QStringLiteral(
            "select \"ExtendedFromDT\" || ' > ' || \"ExtendedToDT\" || ' ' || \"Notes\" from \"BookingExtensions\"")),
        DateTimeToStr(At(60030, 17)) + QStringLiteral(" > ") + DateTimeToStr(At(60032, 11, 30))
            + QStringLiteral(" Customer phoned"));
    // The time of the extension comes from the module's clock, here day 59990 at noon, and not
    // from the machine's.
    EXPECT_EQ(Value(QStringLiteral("select \"ExtendedAtDT\" from \"BookingExtensions\"")),
              DateTimeToStr(At(59990, 12)));
    // This booking was not given a broker booking number, so nothing may be queued. The brokered
    // case further down expects an entry.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from DATA_SYNC")), QStringLiteral("0"));
}

// A re-quote that fails takes the whole extension back: the row, the new charge-to and
// return, the planned changeover it deleted and the expected mileage; a later save stores none.
TEST_F(BookingExtensionTest, AFailedReQuoteUndoesTheWholeExtension)
{
    // The changeover on day 60020 comes after the new return on day 60010, so the extension has a
    // row to delete and the undo has one to bring back.
    AddPlannedChangeover(60020);
    auto dm = Module();
    // Takes a text snapshot of the module's own datasets. The change counts are part of it because
    // an undo that restored the values but left pending changes behind would look right and still
    // send them on the next save.
    const auto state = [&] {
        QStringList rows;
        TMWClientQuery* vehicles = dm->qryBookVehicle();
        for (vehicles->First(); !vehicles->Eof(); vehicles->Next())
            rows << vehicles->FieldByName(QStringLiteral("BKVeh"))->AsString() + u' '
                        + vehicles->FieldByName(QStringLiteral("ReturnDate"))->AsString() + u' '
                        + vehicles->FieldByName(QStringLiteral("Expected Mileage"))->AsString();
        return rows.join(u',') + u' ' + dm->qryBooking()->FieldByName(QStringLiteral("Required CI Date"))->AsString()
               + u' ' + dm->qryBooking()->FieldByName(QStringLiteral("Required CI Time"))->AsString()
               + QStringLiteral(" changes %1").arg(dm->qryBooking()->ChangeCount() + vehicles->ChangeCount());
    };
    const QString before = state();
    // Throws from the hook at the start of the re-quote, which the undo has to cope with after the
    // extension has already changed the datasets.
    dm->OnBeforeRecalcQuote = [] { throw EQVException(QStringLiteral("The pricing service is down")); };
    Answers.insert(QStringLiteral("clashes with a planned changeover"), mrYes);
    EXPECT_EQ(RefusalOf([&] { dm->ExtendBooking(QStringLiteral("Back early"), At(60010, 17)); }),
              QStringLiteral("The pricing service is down"));
    // Removed so that the hook cannot throw again during the save below.
    dm->OnBeforeRecalcQuote = nullptr;
    EXPECT_EQ(state(), before);
    // Saving is the real proof of the undo: anything still pending would now reach the database,
    // where the counts and dates below would show it.
    dm->SaveBooking();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"BookingExtensions\"")), QStringLiteral("0"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"BookVehicle\" where \"SeqNo\" < 0")), QStringLiteral("1"));
    EXPECT_EQ(Number(QStringLiteral("select \"Required CI Date\" from \"Booking\"")), 60030.0);
    EXPECT_EQ(Number(QStringLiteral("select \"ReturnDate\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")), 60030.0);
}

// The successful counterpart of the undo test: the changeover on day 60020 is gone from the
// database and V1 comes back on day 60010.
TEST_F(BookingExtensionTest, AShortenedHireDropsThePlannedChangeoversThatWouldStartAfterIt)
{
    AddPlannedChangeover(60020);
    auto dm = Module();
    dm->ExtendBooking(QStringLiteral("Back early"), At(60010, 17));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"BookVehicle\" where \"SeqNo\" < 0")), QStringLiteral("0"));
    EXPECT_EQ(Number(QStringLiteral("select \"ReturnDate\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")), 60010.0);
}

// B2 takes the same vehicle on day 60035 at 15:00. A return at 10:00 that day leaves it free in
// time and one at 18:00 does not, so the comparison has to use times as well as dates.
TEST_F(BookingExtensionTest, ABookingOfTheVehicleLaterOnTheNewLastDayStopsTheExtension)
{
    Exec(
        QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Required CO Date\", "
                       "\"Required CO Time\", "
                       "\"Required CI Date\", \"Required CI Time\", \"InvoiceSite\") values ('B2', 'BOOKING', '#C1', "
                       "60035, '15:00', 60040, '09:00', 'HQ')"));
    Exec(
        QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", "
                       "\"RegistrationNo\", \"PUDate\", \"PUTime\", "
                       "\"ReturnDate\", \"ReturnTime\", \"PUSite\", \"Lock Allocated Reg No\", VOR) "
                       "values ('W1', 'B2', 1, 'BOOKING', 'DM24 ABC', 60035, '15:00', 60040, '09:00', 'HQ', 0, 0)"));
    struct TCase
    {
        const char* Name;
        TDateTime NewChargeTo;
        const char* Refusal;
        const char* Shown;
    };
    const TCase cases[] = {
        {"back that morning", At(60035, 10), "", "extension:"},
        {"back that evening", At(60035, 18), "Cancelled by the user.", "extension:B2"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        m_validation.Shown.clear();
        // The dialog agrees in the case that should succeed and declines in the one that should be
        // refused, which makes its answer the cause of the refusal.
        m_validation.Answer = QString::fromLatin1(c.Refusal).isEmpty();
        // The second case loads the booking as the first one left it, already extended to day
        // 60035 at 10:00. That first extension is the single history row counted at the end.
        auto dm = Module();
        EXPECT_EQ(RefusalOf([&] { dm->ExtendBooking(QStringLiteral("n"), c.NewChargeTo); }),
                  QString::fromLatin1(c.Refusal));
        // One entry is expected in both cases, so the validation dialog is called once even when
        // there is no conflict to show.
        EXPECT_EQ(m_validation.Shown, QStringList{QString::fromLatin1(c.Shown)});
    }
    // Refused before anything was written.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"BookingExtensions\"")), QStringLiteral("1"));
}

// With a broker booking number and no supplier, the booking itself is extended and one entry is
// queued that points to the new history row by its extension number.
TEST_F(BookingExtensionTest, ABrokeredBookingWithoutASupplierQueuesItsExtensionForTheBrokerNetwork)
{
    Exec(QStringLiteral("update \"Booking\" set BROKER_BOOKING_ID = 'BR-1', SUPPLIER_ID = null"));
    auto dm = Module();
    // The moment travels as a plain number with ten decimals. The default format keeps six
    // significant digits, which would turn 60031.7083 into 60031.7, or 16:48 in place of 17:00.
    dm->ApplyMobileExtension(
        QStringLiteral("{\"date\": %1, \"reason\": \"Signed on the phone\"}").arg(At(60031, 17).Value(), 0, 'f', 10));
    EXPECT_EQ(Number(QStringLiteral("select \"Required CI Date\" from \"Booking\"")), 60031.0);
    EXPECT_EQ(Value(QStringLiteral("select \"Notes\" from \"BookingExtensions\"")),
              QStringLiteral("Signed on the phone"));
    EXPECT_EQ(Value(QStringLiteral("select ENTITY_NAME || ' ' || ENTITY_ID from DATA_SYNC")),
              QStringLiteral("BROKER_BOOKING_EXTENDED ")
                  + Value(QStringLiteral("select \"ExtensionNo\" from \"BookingExtensions\"")));
    // Text that is not JSON, a missing date and a date that is not a number all end in the same
    // refusal.
    for (const char* request : {"not json", "{\"reason\": \"no date\"}", "{\"date\": \"tomorrow\"}"}) {
        SCOPED_TRACE(request);
        EXPECT_EQ(RefusalOf([&] { dm->ApplyMobileExtension(QString::fromLatin1(request)); }),
                  QStringLiteral("The mobile extension request has no valid date"));
    }
}

// The reverse of the queued case: with a supplier and broker mode on, only a note goes out, and
// neither the booking nor the extension history changes.
TEST_F(BookingExtensionTest, InBrokerModeTheRequestGoesToTheSupplierAsANoteAndTheBookingStaysAsItIs)
{
    Exec(QStringLiteral("update \"Booking\" set SUPPLIER_ID = 'SUP-9', SUPPLIER_LOCATION_ID = 'LOC-1'"));
    auto dm = Module();
    dm->BrokerSystem = true;
    // The flag selects the kind of note: true gives "Extend to" with type EXTENSION, false gives
    // "Terminate" with type TERMINATE. The moment and the reason are placed in the text on
    // separate lines.
    dm->AddExtensionNote(true, QStringLiteral("Two more days"), At(60032, 17));
    dm->AddExtensionNote(false, QStringLiteral("Back early"), At(60020, 9));
    ASSERT_EQ(m_notes.Notes.size(), 2);
    EXPECT_EQ(m_notes.Notes[0].Text,
              QStringLiteral("Extend to : ") + DateTimeToStr(At(60032, 17)) + QStringLiteral("\r\nTwo more days"));
    EXPECT_EQ(m_notes.Notes[1].Text,
              QStringLiteral("Terminate : ") + DateTimeToStr(At(60020, 9)) + QStringLiteral("\r\nBack early"));
    EXPECT_EQ(m_notes.Notes[0].HistoryType + QLatin1Char('/') + m_notes.Notes[1].HistoryType,
              QStringLiteral("EXTENSION/TERMINATE"));
    EXPECT_EQ(m_notes.Notes[0].BookingNo + QLatin1Char(' ') + m_notes.Notes[0].TargetHireCompanyId + QLatin1Char(' ')
                  + m_notes.Notes[0].TargetSiteId,
              QStringLiteral("B1 SUP-9 LOC-1"));
    // The note is stamped with the module's clock, not with the requested return.
    EXPECT_EQ(m_notes.Notes[0].ActionAt.Value(), At(59990, 12).Value());
    EXPECT_EQ(Number(QStringLiteral("select \"Required CI Date\" from \"Booking\"")), 60030.0);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"BookingExtensions\"")), QStringLiteral("0"));
}

TEST(DateManipulationTest, APeriodCodeMovesTheDateByDaysWeeksOrMonths)
{
    // The last day of a long month brings out the clamping: one month on gives 28 February 2027
    // and three months on gives 30 April, as neither month has a 31st.
    const TDateTime start = EncodeDate(2027, 1, 31);
    struct TCase
    {
        const char* Code;
        TDateTime Expected;
    };
    // A bare number counts days, and the letter may be in either case. A negative number goes back
    // in time. Codes without a usable number, the empty code and "9999" leave the date as it was.
    const TCase cases[] = {
        {"10", TDateTime(start.Value() + 10)},
        {"10D", TDateTime(start.Value() + 10)},
        {"10d", TDateTime(start.Value() + 10)},
        {"2W", TDateTime(start.Value() + 14)},
        {"1W", TDateTime(start.Value() + 7)},
        {"3M", EncodeDate(2027, 4, 30)},
        {"1M", EncodeDate(2027, 2, 28)},
        {"X", start},
        {"9999", start},
        {"", start},
        {"-3", TDateTime(start.Value() - 3)},
        {"XW", start},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(TDateManipulation::ApplyPeriodCode(QString::fromLatin1(c.Code), start).Value(), c.Expected.Value());
    }
}

// ---------------------------------------------------------------- the brokered run

class BrokeredBookingTest : public BookingExtensionTest
{
protected:
    // Turns the base fixture's B1 into an enquiry without a rental number and marks its vehicle as
    // available, which is where the run starts from.
    void SetUp() override
    {
        BookingExtensionTest::SetUp();
        Run(QStringLiteral(
            "update \"Booking\" set \"Status\" = 'ENQUIRY', \"CResAssignStatus\" = 'B', \"Rental No\" = null, "
            "\"Cust is an Account\" = -1, \"PartBill\" = 0; "
            "update \"BookVehicle\" set \"Status\" = 'ENQUIRY', \"ReturnSite\" = 'HQ', ci_fuel_level = 'Full'; "
            "update \"Vehicle Stats\" set \"Status\" = 'AVAILABLE' where \"Registration No\" = 'DM24 ABC'"));
        // The broker-supplied vehicle's pre-check makes it ready.
        m_screens.OnPreCheck = [this] {
            // The hook stands in for the work of the pre-check screen: it writes READY to the
            // database while the run is waiting on that call.
            Exec(QStringLiteral(
                "update \"Vehicle Stats\" set \"Status\" = 'READY' where \"Registration No\" = 'DM24 ABC'"));
        };
    }
};

// Each refusal must come before any visible step: the booking is still an enquiry and no screen
// call has been recorded.
TEST_F(BrokeredBookingTest, TheRunRefusesBeforeCheckOutWhenTheBookingIsNotReady)
{
    struct TCase
    {
        const char* Name;
        const char* Setup;
        TDateTime Now;
        QString Refusal;
        bool PendingAfterLoad = false;
    };
    // The limit for check-out is the pick-up day and not its hour: at 23:59 the day before, the
    // run is refused with a text naming day 60000 at midnight. A client number of one blank counts
    // as no client.
    const TCase cases[] = {
        {"a pending recalculation", "", At(60000, 10),
         QStringLiteral("The Quote must be recalculated before the Booking can be proceed"), true},
        {"no client", "update \"Booking\" set \"Client No\" = ' '", At(60000, 10),
         QStringLiteral("This booking cannot proceed without valid client.")},
        {"a pick-up tomorrow", "", At(59999, 23, 59),
         QStringLiteral("This booking cannot be Checked Out until : ") + DateTimeToStr(TDateTime(60000))},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Puts back the client number and the recalculation flag that an earlier case may have
        // changed.
        Run(QStringLiteral("update \"Booking\" set PendingReCalc = 0, \"Client No\" = '#C1'"));
        Run(QString::fromLatin1(c.Setup));
        auto dm = Module(c.Now);
        // A pending recalculation runs at load; one left pending afterwards stops the run.
        if (c.PendingAfterLoad)
            dm->SetPendingRecalc(true);
        TCSBookingHelperBrokeredBooking run(dm.get());
        EXPECT_EQ(RefusalOf([&] { run.CompleteBrokeredBooking(); }), c.Refusal);
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), QStringLiteral("ENQUIRY"));
        EXPECT_TRUE(m_screens.Calls.isEmpty());
    }
}

// B2 has the vehicle on hire from day 60010 to 60012, inside B1's period. The window is answered
// with yes, and the run still has to stop with its own message.
TEST_F(BrokeredBookingTest, AnyConflictingBookingAbortsTheRunEvenWhenTheUserGoesOn)
{
    Exec(
        QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Required CO Date\", "
                       "\"Required CO Time\", "
                       "\"Required CI Date\", \"Required CI Time\", \"InvoiceSite\") values ('B2', 'ON HIRE', '#C1', "
                       "60010, '09:00', 60012, '09:00', 'HQ')"));
    Exec(
        QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", "
                       "\"RegistrationNo\", \"PUDate\", \"PUTime\", "
                       "\"ReturnDate\", \"ReturnTime\", \"PUSite\", \"Lock Allocated Reg No\", VOR) "
                       "values ('W1', 'B2', 1, 'ON HIRE', 'DM24 ABC', 60010, '09:00', 60012, '09:00', 'HQ', 0, 0)"));
    m_screens.ConflictAnswer = true;
    auto dm = Module(At(60000, 10));
    // Kept for comparison, since the run must leave the conflict query's statement as it found it
    // even when it ends in an exception.
    const QString sql = dm->qConflictingBookings()->SQL();
    TCSBookingHelperBrokeredBooking run(dm.get());
    EXPECT_EQ(RefusalOf([&] { run.CompleteBrokeredBooking(); }),
              QStringLiteral("Aborted due to conflicting bookings!"));
    EXPECT_EQ(m_screens.ConflictWindows, 1);
    EXPECT_EQ(dm->qConflictingBookings()->SQL(), sql);
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = 'B1'")),
              QStringLiteral("ENQUIRY"));
}

TEST_F(BrokeredBookingTest, TheRunTakesTheBookingThroughTheWholeHireAndTheServerKnowsEachStatus)
{
    struct TCase
    {
        const char* Name;
        const char* RentalNo;
        const char* ReturnTime;
        bool NewNumber;
        const char* CurrentTime;
    };
    // A rental number such as R55 is kept, while "0" counts as none and is replaced. With a return
    // time of 17:00 the vehicle's current time follows it; without one the expected value is
    // 09:00:00.
    const TCase cases[] = {
        {"a rental number kept", "R55", "17:00", false, "17:00"},
        {"\"0\" replaced, no return time", "0", "", true, "09:00:00"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The previous case leaves B1 checked in, so both statuses, the rental number, the
        // original date, the invoices and the vehicle's status are set back before the run can
        // start again.
        Run(QStringLiteral(
                "update \"Booking\" set \"Status\" = 'ENQUIRY', \"Rental No\" = '%1', ORIGINAL_CO_DATE = null; "
                "update \"BookVehicle\" set \"Status\" = 'ENQUIRY', \"ReturnTime\" = '%2'; delete from \"Invoice "
                "Header\"; "
                "update \"Vehicle Stats\" set \"Status\" = 'AVAILABLE' where \"Registration No\" = 'DM24 ABC'")
                .arg(QString::fromLatin1(c.RentalNo), QString::fromLatin1(c.ReturnTime)));
        m_screens.Calls.clear();
        auto dm = Module(At(60000, 10));
        TCSBookingHelperBrokeredBooking run(dm.get());
        // Starts as true so that the check for false below can pass only if the run returned and
        // set it. A completed run is expected to return false.
        bool result = true;
        const QString refusal = RefusalOf([&] { result = run.CompleteBrokeredBooking(); });
        EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        EXPECT_FALSE(result);
        // The order matters: the vehicle is pre-checked first and leaves the fleet only
        // afterwards.
        EXPECT_EQ(m_screens.Calls,
                  (QStringList{QStringLiteral("precheck DM24 ABC"), QStringLiteral("off fleet DM24 ABC")}));
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = 'B1'")),
                  QStringLiteral("CHECKED IN"));
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
                  QStringLiteral("CHECKED IN"));
        const QString rentalNo =
            Value(QStringLiteral("select \"Rental No\" from \"Booking\" where \"Booking No\" = 'B1'"));
        // Compares old and new number to find out whether it was replaced; the new value itself is
        // not predicted, only required not to be blank.
        EXPECT_EQ(rentalNo != QString::fromLatin1(c.RentalNo), c.NewNumber);
        EXPECT_FALSE(rentalNo.trimmed().isEmpty());
        // A new number records the charge-to moment it was given at.
        EXPECT_EQ(Number(QStringLiteral("select ORIGINAL_CO_DATE from \"Booking\" where \"Booking No\" = 'B1'")),
                  c.NewNumber ? At(60030, 17).Value() : 0.0);
        EXPECT_EQ(Value(QStringLiteral("select \"Current Time\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
                  QString::fromLatin1(c.CurrentTime));
    }
}

} // namespace
