/*
 * Checks how a booking's billing schedule is created, held, resumed and closed, and what each step
 * leaves in the schedule's state, dates and text. The fixture writes the rows first and loads the
 * module afterwards, since the module has to see them. Some tests then call the helper directly on
 * the module's own schedule and configurations, while others go through the module's save and
 * close. The tables are shared by the passes of a loop, so Prepare clears them each time.
 */
#include "BookingModuleFixture.h"

#include "Source/billing/uSchedule.h"
#include "Source/billing/uScheduleConfiguration.h"
#include "Source/booking/uBookingScheduleHelper.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"

namespace {

// Charge-from 09:00 on day 60000, charge-to 17:00 on day 60030, as the fixture's booking.
constexpr double From = 60000, To = 60030;
// Times are fractions of a day: 09:00 is 0.375, so From + FromTime is 60000.375, and 17:00 is
// about 0.70833.
const TDateTime FromTime = EncodeTime(9, 0, 0, 0), ToTime = EncodeTime(17, 0, 0, 0);

class BookingScheduleTest : public BookingModuleTest
{
protected:
    // The booking's own configuration "sc-b1" and, unless AWithSchedule is false, its schedule
    // "s-b1" in the state, dated as the booking.
    void Prepare(bool AActive, bool AInArrears, bool AWithSchedule, int AState = 2)
    {
        // All schedules go, so that a later pass of a loop, or a count without a booking filter,
        // never meets the row of an earlier pass.
        Exec(QStringLiteral("delete from schedule"));
        // The GLOBAL configurations stay; the rest are removed so that 'sc-b1' can be inserted
        // again on the next pass.
        Exec(QStringLiteral("delete from schedule_configuration where RELATED_ITEM_TYPE <> 'GLOBAL'"));
        // Flags are stored as -1 for true and 0 for false.
        Exec(QStringLiteral("insert into schedule_configuration (SCHEDULE_CONFIGURATION_ID, RELATED_ITEM_ID, "
                            "RELATED_ITEM_TYPE, SCHEDULE_TYPE, "
                            "IS_ACTIVE, INVOICE_IN_ARREARS) values ('sc-b1', 'B1', 'BOOKING', 'BILLING', %1, %2)")
                 .arg(AActive ? -1 : 0)
                 .arg(AInArrears ? -1 : 0));
        // Ten decimals keep the time of day in the SQL text, so START_DATE is written as
        // 60000.3750000000.
        if (AWithSchedule)
            Exec(QStringLiteral("insert into schedule (SCHEDULE_ID, SCHEDULE_STATE, START_DATE, END_DATE, "
                                "RELATED_ITEM_ID, RELATED_ITEM_TYPE, "
                                "SCHEDULE_TYPE, SCHEDULE_CONFIGURATION_ID) values ('s-b1', %1, %2, %3, 'B1', "
                                "'BOOKING', 'BILLING', 'sc-b1')")
                     .arg(AState)
                     .arg(From + FromTime, 0, 'f', 10)
                     .arg(To + ToTime, 0, 'f', 10));
    }

    // The end is passed before the start, first as times and then as days, so the order of those
    // four arguments matters. The two flags after AVOR are the same for every caller, which leaves
    // only the status, the opt-out and the VOR flag to vary.
    void Update(TCSBOOKING* ADm, const QString& AStatus, bool AOptedOut, bool AVOR)
    {
        TBookingScheduleHelper::UpdateBillingSchedule(
            QStringLiteral("B1"), ADm->GetBillingSchedule(), AStatus, AOptedOut, AVOR, true, false, ToTime, FromTime,
            To, From, ADm->GetClientScheduleConfiguration(), ADm->GetBookingScheduleConfiguration());
    }
};

TEST_F(BookingScheduleTest, TheLastReasonToHoldTheScheduleWins)
{
    struct TCase
    {
        // Goes into IS_ACTIVE of the configuration row, while the other inputs are passed straight
        // to the update.
        bool Active;
        const char* Status;
        bool OptedOut, VOR;
        const char* Reason;
    };
    // Later reasons overwrite earlier ones: an inactive configuration gives way to pre-hire
    // (second case), and VOR gives way to the opt-out (fourth case). The last case is inactive, an
    // enquiry and opted out, and ends as "Booking Opted Out".
    const TCase cases[] = {
        {false, "ON HIRE", false, false, "Scheduled set to Active = false"},
        {false, "BOOKING", false, false, "Booking is Pre-Hire"},
        {true, "CHECKING OUT", false, true, "Booking is VOR"},
        {true, "ON HIRE", true, true, "Booking Opted Out"},
        {false, "ENQUIRY", true, false, "Booking Opted Out"},
    };
    for (const TCase& c : cases) {
        Prepare(c.Active, false, true);
        auto dm = Loaded();
        Update(dm.get(), QLatin1String(c.Status), c.OptedOut, c.VOR);
        TSchedule* s = dm->GetBillingSchedule();
        EXPECT_EQ(s->GetScheduleState(), TSchedule::ssOnHold) << c.Reason;
        // The whole text is compared, so the winning reason must replace the others and not be
        // appended to them.
        EXPECT_EQ(s->GetFieldAsString(QStringLiteral("ADDITIONAL_INFORMATION")), QLatin1String(c.Reason));
    }
}

TEST_F(BookingScheduleTest, HeldClosedAndFailedSchedulesRunAgainWhenNothingHoldsThem)
{
    struct TCase
    {
        // A schedule state here, not the day constant of the same name outside the struct; the
        // same goes for To.
        int From;
        const char* Status;
        int To;
    };
    // State 6, which closing a schedule leaves, goes back to 1 when the booking is on hire again,
    // but stays 6 while the booking is CHECKED IN. States 5 and 7 go to 2, and 3 is left alone.
    const TCase cases[] = {
        {5, "ON HIRE", 2}, {6, "ON HIRE", 1}, {6, "CHECKED IN", 6}, {7, "RETURNED", 2}, {3, "ON HIRE", 3}};
    for (const TCase& c : cases) {
        Prepare(true, false, true, c.From);
        // Plants an old reason, because Prepare sets none and its removal could not be seen
        // otherwise.
        Exec(QStringLiteral("update schedule set ADDITIONAL_INFORMATION = 'Booking is VOR'"));
        auto dm = Loaded();
        Update(dm.get(), QLatin1String(c.Status), false, false);
        TSchedule* s = dm->GetBillingSchedule();
        EXPECT_EQ(s->GetScheduleState(), c.To) << c.From << " " << c.Status;
        // The text is checked only where the state changed; the two cases that keep their state
        // say nothing about it.
        if (c.To != c.From)
            EXPECT_TRUE(s->GetFieldAsString(QStringLiteral("ADDITIONAL_INFORMATION")).isEmpty()) << c.From;
    }
}

TEST_F(BookingScheduleTest, ANewScheduleStartsAfterWhatWasBilledAlready)
{
    struct TCase
    {
        double BilledUpTo;
        double Start;
    };
    // The start day is the later of From and the day after the last billed one, with the
    // charge-from time added. Billed up to 59999 gives 60000.375, the same as nothing billed;
    // billed up to 60000 gives 60001.375, and 60010 gives 60011.375.
    const TCase cases[] = {{0, From + FromTime},
                           {From - 1, From + FromTime},
                           {From, From + 1 + FromTime},
                           {From + 10, From + 11 + FromTime}};
    for (const TCase& c : cases) {
        Prepare(true, false, false);
        auto dm = Loaded();
        TSchedule* s = dm->GetBillingSchedule();
        // Prepare made no schedule, so this finds no row, and the one checked below comes from
        // CreateBillingSchedule.
        s->LoadScheduleByRelatedItemID(QStringLiteral("B1"), QStringLiteral("BOOKING"), QStringLiteral("BILLING"));
        TBookingScheduleHelper::CreateBillingSchedule(QStringLiteral("B1"), s, ToTime, FromTime, To, From, c.BilledUpTo,
                                                      dm->GetClientScheduleConfiguration(),
                                                      dm->GetBookingScheduleConfiguration());
        // Stops here when no row was made, as the checks below read its fields.
        ASSERT_FALSE(s->IsEmpty()) << c.BilledUpTo;
        EXPECT_EQ(s->GetScheduleState(), TSchedule::ssNew);
        // The tolerance is a millionth of a day, about 0.09 seconds: rounding passes, a wrong hour
        // does not.
        EXPECT_NEAR(s->GetStartDate(), c.Start, 1e-6) << c.BilledUpTo;
        EXPECT_NEAR(s->GetEndDate(), To + ToTime, 1e-6);
        EXPECT_NEAR(s->GetFieldAsDateTime(QStringLiteral("SCHEDULE_DATE")), c.Start, 1e-6) << "billed in advance";
        EXPECT_EQ(s->GetScheduleConfigurationID(), QStringLiteral("sc-b1"));
        // The key is new each time, so only its length is checked: 36 characters is a GUID with
        // hyphens and without braces.
        EXPECT_EQ(s->GetPkey().size(), 36);
    }

    // In arrears no schedule date; an inactive configuration makes no schedule at all.
    for (bool active : {true, false}) {
        Prepare(active, true, false);
        auto dm = Loaded();
        TSchedule* s = dm->GetBillingSchedule();
        s->LoadScheduleByRelatedItemID(QStringLiteral("B1"), QStringLiteral("BOOKING"), QStringLiteral("BILLING"));
        TBookingScheduleHelper::CreateBillingSchedule(QStringLiteral("B1"), s, ToTime, FromTime, To, From, 0,
                                                      dm->GetClientScheduleConfiguration(),
                                                      dm->GetBookingScheduleConfiguration());
        EXPECT_EQ(s->IsEmpty(), !active);
        // SCHEDULE_DATE is read only when a row exists, which is the active case.
        if (active)
            EXPECT_TRUE(s->GetFieldValue(QStringLiteral("SCHEDULE_DATE")).isNull());
    }
}

TEST_F(BookingScheduleTest, AnEmptyScheduleCannotBeUpdated)
{
    Prepare(true, false, false);
    auto dm = Loaded();
    try {
        Update(dm.get(), QStringLiteral("ON HIRE"), false, false);
        // Reached only if the update did not throw. FAIL records the failure and returns, so the
        // handler below does not swallow it.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ABillingSchedule cannot be empty when updating a billing ASchedule"));
    }
}

// The booking's save makes the schedule of a hire, a part bill never gets one, and completing
// the booking closes it.
TEST_F(BookingScheduleTest, TheSaveStartsTheScheduleOfAHireAndCompletingClosesIt)
{
    // The order matters: the second pass, with PartBill 0, leaves the one schedule row that is
    // closed after the loop. The other way round, Prepare would have deleted it and the part bill
    // would not have made another.
    for (int partBill : {-1, 0}) {
        Prepare(true, false, false);
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ON HIRE', \"PartBill\" = %1").arg(partBill));
        auto dm = Loaded();
        dm->SetOptOutOfInterimBilling(false);
        ASSERT_TRUE(dm->SaveBooking());
        EXPECT_EQ(Value(QStringLiteral("select count(*) from schedule where RELATED_ITEM_ID = 'B1'")),
                  partBill == -1 ? QStringLiteral("0") : QStringLiteral("1"))
            << partBill;
        EXPECT_EQ(dm->GetBookingContractAs(), 0)
            << "a part bill and a configuration without CONTRACT_AS bill as corrective";
    }
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'CHECKED IN'"));
    auto dm = Loaded();
    // The results are read from the table and not from the module, so the checks cover the row as
    // SaveBillingSchedule stored it.
    dm->CloseBillingSchedule();
    dm->SaveBillingSchedule();
    EXPECT_EQ(Value(QStringLiteral("select SCHEDULE_STATE from schedule")), QStringLiteral("6"));
    EXPECT_EQ(Value(QStringLiteral("select ADDITIONAL_INFORMATION from schedule")),
              QStringLiteral("Booking Checked In"));

    // The value is one space, not null or an empty text. A newly loaded module is asked, since dm
    // was loaded before this change.
    Exec(QStringLiteral("update \"Booking\" set TARIFF_PERIOD_ID = ' '"));
    EXPECT_EQ(Loaded()->GetBookingContractAs(), 1) << "a blank tariff period bills as the sum of bills";
}

TEST_F(BookingScheduleTest, ABookingWithoutAScheduleHasNothingToCloseAfterAReloadOrASave)
{
    // Each action runs on a newly loaded module just before the close. The save case also shows
    // that saving the fixture's booking as it stands makes no schedule.
    const std::pair<const char*, std::function<void(TCSBOOKING&)>> cases[] = {
        {"as loaded", [](TCSBOOKING&) {}},
        {"after a reload", [](TCSBOOKING& ADm) { ADm.ReloadBooking(); }},
        {"after a save", [](TCSBOOKING& ADm) { ADm.SaveBooking(); }},
    };
    for (const auto& [name, before] : cases) {
        auto dm = Loaded();
        before(*dm);
        // An empty text stands for a close that was not refused.
        EXPECT_EQ(RefusalOf([&] { dm->CloseBillingSchedule(); }), QString()) << name;
        EXPECT_EQ(Value(QStringLiteral("select count(*) from schedule where RELATED_ITEM_ID = 'B1'")),
                  QStringLiteral("0"))
            << name;
    }
}

} // namespace
