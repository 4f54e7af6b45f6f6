/*
 * Fills a test server's tables with bookings, jobs, tasks and invoices, then asks its diary and
 * chart services for results and compares them with values worked out by hand. The fixture opens
 * one client per test; rows go in through it as SQL statements, and the service requests run
 * through the same client afterwards. Most rows differ from a counted one in a single respect, so
 * a wrong total points to the condition that failed. Inserts must come before the request that
 * reads them. The tests run once on SQLite and once on PostgreSQL.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "contracts/AllocChartServiceContract.h"
#include "contracts/DailyDiaryCountsContract.h"

// GoogleTest finds this printer by argument-dependent lookup, so it must stand in the global
// namespace with QString and not in the unnamed one below. With it a failed comparison shows
// readable text.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// The list test also spells this number out in its SQL, as the 46000 it subtracts and as 45999 for
// the day before, so those literals must change along with it.
constexpr double Day = 46000; // a day serial; every row below is placed relative to it

// The booking diary's columns of the booking list, and the counts of the chart and the diaries,
// against rows of their own at sites no seed uses.
class DailyDiaryServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here;
        // otherwise a client would be opened for a test that is not going to run.
        if (IsSkipped())
            return;
        m_client = NewClient();
    }

    void Exec(const QString& sql, const QVariantList& values = {}) { ExecOnServer(m_client->Client, sql, values); }
    // Gives the result as one string, with "|" between columns and ";" between rows, which the
    // list test splits again.
    QString Rows(const QString& sql) { return RowsOnServer(m_client->Client, sql); }
    QVariant Call(const TServiceFunction& AFunction, const QVariantList& AArgs)
    {
        return m_client->Client.Request(AFunction.Service(), AFunction.Version(), AFunction.Function(), AArgs);
    }

    // A booking with one vehicle row; AVehicleRow holds further "column = value" assignments.
    void Booking(const QString& ANo, const QString& AStatus, const QString& ASite, const QString& ARegNo,
                 double APickUp, double AReturn, const QString& ABookingSet = QString(),
                 const QString& AVehicleSet = QString())
    {
        // Status and dates go into both the booking and its vehicle row, so the two agree unless a
        // caller's extra assignments change one of them.
        Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"InvoiceSite\", \"Required CO "
                            "Date\", \"Required CI Date\") "
                            "values (:no, :status, :site, :pu, :rt)"),
             {ANo, AStatus, ASite, APickUp, AReturn});
        // The return site is the pick-up site with an R added, DX1 giving DX1R, and the two times
        // differ as well. A result therefore shows which end of the hire it was taken from: 09:30
        // at DX1 or 17:00 at DX1R.
        Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", "
                            "\"Status\", \"PUDate\", "
                            "\"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", \"ReturnSite\") "
                            "values (:key, :no, 1, :reg, :status, :pu, '09:30', :rt, '17:00', :site, :returnSite)"),
             {QStringLiteral("v-") + ANo, ANo, ARegNo, AStatus, APickUp, AReturn, ASite, ASite + QStringLiteral("R")});
        // The assignments are pasted into the statement as SQL text, so callers do their own
        // quoting; only the booking number is bound. Running after the inserts, they can also
        // overwrite a column set there.
        if (!ABookingSet.isEmpty())
            Exec(QStringLiteral("update \"Booking\" set %1 where \"Booking No\" = :no").arg(ABookingSet), {ANo});
        if (!AVehicleSet.isEmpty())
            Exec(QStringLiteral("update \"BookVehicle\" set %1 where \"BookingNo\" = :no").arg(AVehicleSet), {ANo});
    }

    // Owned by the fixture for the length of one test, and left null when the test is skipped.
    std::unique_ptr<TTestClient> m_client;
};

// The bookings take different paths to their next action. A hire still to go out is listed with
// its pick-up date, time and site, one that is out or back with those of its return, unless the
// vehicle row carries current values of its own.
TEST_P(DailyDiaryServicesTest, TheRebuiltListHoldsEachRowsNextActionAndTheDiarysColumns)
{
    Booking(
        QStringLiteral("TD1"), QStringLiteral("BOOKING"), QStringLiteral("DX1"), QStringLiteral("R1"), Day, Day + 3,
        QString(),
        QStringLiteral("\"Delivery\" = -1, DELIVERY_ADDRESS_LINE_1 = '1 High St', DELIVERY_ADDRESS_TOWN = 'Northam', "
                       "DELIVERY_ADDRESS_POSTCODE = 'NM1 1AA', COLLECTION_ADDRESS_POSTCODE = 'NM9 9ZZ'"));
    // On hire and to be collected, so the return end counts: two days after Day, 17:00, DX1R. The
    // empty second address line must leave no gap, giving "Unit 4, SM2 7HD".
    Booking(QStringLiteral("TD2"), QStringLiteral("ON HIRE"), QStringLiteral("DX1"), QStringLiteral("R2"), Day - 2,
            Day + 2, QString(),
            QStringLiteral("\"Collection\" = -1, COLLECTION_ADDRESS_LINE_1 = 'Unit 4', COLLECTION_ADDRESS_LINE_2 = '', "
                           "COLLECTION_ADDRESS_POSTCODE = 'SM2 7HD'"));
    // Overdue with no collection flag, so the action is Due In, and the date stays the planned
    // return, one day before Day, rather than moving forward.
    Booking(QStringLiteral("TD3"), QStringLiteral("OVERDUE_CI"), QStringLiteral("DX1"), QStringLiteral("R3"), Day - 5,
            Day - 1);
    // Back with money owed; the check-in moved it to the site that finalises returns.
    Booking(QStringLiteral("TD4"), QStringLiteral("RETURNED"), QStringLiteral("DX1"), QStringLiteral("R4"), Day - 6,
            Day - 1, QStringLiteral("OUTSTANDING_BALANCE = 50"),
            QStringLiteral("\"Current Date\" = 45999, \"Current Time\" = '18:05', \"Current Site\" = 'DX9'"));
    // The VOR flag outranks the status: a plain BOOKING would otherwise be a pick-up. The date
    // 46004.75 must come out as 4 after 46000 is subtracted, and the lock on the vehicle row fills
    // the locked column.
    Booking(QStringLiteral("TD5"), QStringLiteral("BOOKING"), QStringLiteral("DX2"), QStringLiteral("R5"), Day + 4.75,
            Day + 6, QStringLiteral("VOR = -1, \"CResBooking\" = -1"),
            QStringLiteral("\"Lock Allocated Reg No\" = -1"));
    // Checked in with nothing owed and no current values, so it shows Returned with the planned
    // return date and site, in contrast to TD4, whose balance of 50 makes it O.B.
    Booking(QStringLiteral("TD6"), QStringLiteral("CHECKED IN"), QStringLiteral("DX2"), QStringLiteral("R6"), Day - 9,
            Day - 8);
    // An open portal job on TD1 (the portal's key form: booking key, "_", company); a finished one on TD2.
    for (const auto& [id, entity, status] :
         {std::tuple{"J1", "TD1_own-co", "PENDING"}, std::tuple{"J2", "TD2_own-co", "COMPLETED"}})
        Exec(QStringLiteral(
                 "insert into portal_mobile_jobs (job_id, company_id, entity_type, entity_id, job_type, job_name, "
                 "status, created_at) "
                 "values (:id, 'own-co', 'BOOKING', :entity, 'CHECKOUT', 'Check out', :status, '2025-01-01T09:00:00')"),
             {QString::fromLatin1(id), QString::fromLatin1(entity), QString::fromLatin1(status)});
    // The list is a table filled by this request, so it has to follow the inserts above; the query
    // below reads what it left there.
    m_client->Client.Request(QStringLiteral("srvBookingListDailyDiary"), QString(), QStringLiteral("UPDATEBOOKLIST"),
                             {});
    // Dates are read as offsets from Day, and coalesce turns nulls into "-" or 0 so that an absent
    // value is visible. The columns after the address are CResBooking, job, lock, balance and the
    // two postcodes: TD1 has -1 for its pending job, while TD2's completed job leaves 0.
    EXPECT_EQ(
        Rows(QStringLiteral(
                 "select \"BookingNo\", \"Current Date\" - 46000, \"Current Time\", CURRENTACTION, \"Current Site\", "
                 "coalesce(\"Current DELCOL Address\", '-'), coalesce(\"CResBooking\", 0), job_exists, locked, "
                 "coalesce(outstanding_balance, 0), coalesce(delivery_postcode, '-'), coalesce(collection_postcode, "
                 "'-') "
                 "from BOOKLIST_DAILYDIARY where \"BookingNo\" like 'TD%' order by \"BookingNo\""))
            .split(u';'),
        QStringList({
            "TD1|0|09:30|Deliver|DX1|1 High St, Northam, NM1 1AA|0|-1|0|0|NM1 1AA|NM9 9ZZ",
            "TD2|2|17:00|Collect|DX1R|Unit 4, SM2 7HD|0|0|0|0|-|SM2 7HD",
            "TD3|-1|17:00|Due In|DX1R|-|0|0|0|0|-|-",
            "TD4|-1|18:05|O.B.|DX9|-|0|0|0|50|-|-",
            // A whole day, though the pick-up was stored with a time.
            "TD5|4|09:30|VOR|DX2|-|-1|0|-1|0|-|-",
            "TD6|-8|17:00|Returned|DX2R|-|0|0|0|0|-|-",
        }));
}

TEST_P(DailyDiaryServicesTest, TheFlashCountsCountTheSitesRequestsRowsWithoutAVehicleAndOpenTasks)
{
    using namespace AllocChartServiceContract;
    // Requested: pending and timed-out offers to DX1; not an accepted one, nor one to another site.
    Booking(QStringLiteral("FC1"), QStringLiteral("CENTRAL"), QStringLiteral("DX1"), QString(), Day, Day + 1,
            QStringLiteral("\"CResBooking\" = -1, \"CResAssignStatus\" = 'P'"));
    Booking(QStringLiteral("FC2"), QStringLiteral("CENTRAL"), QStringLiteral("DX1"), QString(), Day, Day + 1,
            QStringLiteral("\"CResBooking\" = -1, \"CResAssignStatus\" = 'T'"));
    // An accepted offer is no longer a request. It has no vehicle either, yet must not turn up as
    // unallocated, because its status is CENTRAL.
    Booking(QStringLiteral("FC3"), QStringLiteral("CENTRAL"), QStringLiteral("DX1"), QString(), Day, Day + 1,
            QStringLiteral("\"CResBooking\" = -1, \"CResAssignStatus\" = 'A'"));
    Booking(QStringLiteral("FC4"), QStringLiteral("CENTRAL"), QStringLiteral("DX2"), QString(), Day, Day + 1,
            QStringLiteral("\"CResBooking\" = -1, \"CResAssignStatus\" = 'P'"));
    // Unallocated: bookings to go out from DX1 without a vehicle; an enquiry and a cancelled one do not count.
    Booking(QStringLiteral("FC5"), QStringLiteral("BOOKING"), QStringLiteral("DX1"), QString(), Day, Day + 1);
    // Unconfirmed bookings count as unallocated just like confirmed ones, which makes FC5 and FC6
    // the two expected for DX1.
    Booking(QStringLiteral("FC6"), QStringLiteral("UNCONFIRMED"), QStringLiteral("DX1"), QString(), Day, Day + 1);
    Booking(QStringLiteral("FC7"), QStringLiteral("ENQUIRY"), QStringLiteral("DX1"), QString(), Day, Day + 1);
    Booking(QStringLiteral("FC8"), QStringLiteral("CANCELLED"), QStringLiteral("DX1"), QString(), Day, Day + 1);
    // The same as FC5 but with a vehicle, so it drops out of the unallocated count.
    Booking(QStringLiteral("FC9"), QStringLiteral("BOOKING"), QStringLiteral("DX1"), QStringLiteral("R9"), Day,
            Day + 1);
    // Open tasks aimed at DX1: by its id, through the broker network, or taken there with no target.
    const QString company = Rows(QStringLiteral(
        "select configuration_value from configuration where configuration_name = 'COMPANY_DETAILS_PKEY'"));
    // For DX1 the first three count. T4 is completed, T5 is aimed at another site, T6 has no
    // action date and T7 names a different company after the underscore.
    const struct
    {
        const char* Key;
        const char* Status; // empty: null
        const char* Target; // empty: null
        // Matters only when the target is null: T3 counts for DX1 through it, whereas T5, taken at
        // DX1 too, belongs to its target DX2.
        const char* Taken;
        bool HasAction;
    } tasks[] = {{"T1", "NEW", "DX1", "HQ", true},       {"T2", "", "DX1_%1", "HQ", true},
                 {"T3", "IN PROGRESS", "", "DX1", true}, {"T4", "COMPLETED", "DX1", "HQ", true},
                 {"T5", "NEW", "DX2", "DX1", true},      {"T6", "NEW", "DX1", "HQ", false},
                 {"T7", "NEW", "DX1_other", "HQ", true}};
    for (const auto& t : tasks) {
        // Only T2's target holds a %1, which becomes the company key read above; arg leaves the
        // other targets as they are.
        const QString status = QString::fromLatin1(t.Status), target = QString::fromLatin1(t.Target).arg(company);
        // Empty texts are bound as real nulls, since a missing status means an open task and a
        // missing target hands the task to the site where it was taken.
        Exec(QStringLiteral(
                 "insert into notes_history (notes_history_pkey, entity_name, entity_pkey, notes_history_type_pkey, "
                 "taken_at_site_details_id, NOTE_STATUS, TARGET_SITE_ID, ACTION_DATETIME) values (:k, 'BOOKING', "
                 "'FC1', 'nt-1', "
                 ":taken, :status, :target, :action)"),
             {QString::fromLatin1(t.Key), QString::fromLatin1(t.Taken),
              status.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(status),
              target.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(target),
              t.HasAction ? QVariant(Day + 0.4) : QVariant::fromValue(nullptr)});
    }
    const QVariantList dx1 = Call(FlashCounts::Call, FlashCounts::Args(QStringLiteral("DX1"), false)).toList();
    // Stops the test if the reply is incomplete, because the checks below pick values out of it by
    // position.
    ASSERT_TRUE(Complete<FlashCounts::Reply>(dx1));
    // FC1 and FC2, the pending and the timed-out offer.
    EXPECT_EQ(At(dx1, FlashCounts::Reply::Requested).toInt(), 2);
    EXPECT_EQ(At(dx1, FlashCounts::Reply::Unallocated).toInt(), 2);
    EXPECT_EQ(At(dx1, FlashCounts::Reply::Tasks).toInt(), 3);
    // The flag changes nothing; another site has its own counts.
    EXPECT_EQ(Call(FlashCounts::Call, FlashCounts::Args(QStringLiteral("DX1"), true)).toList(), dx1);
    const QVariantList dx2 = Call(FlashCounts::Call, FlashCounts::Args(QStringLiteral("DX2"), false)).toList();
    // FC4 is the one request and T5 the one task. Comparing text tells a real 0 from an empty
    // value, which toInt would also turn into 0.
    EXPECT_EQ(QStringList({At(dx2, FlashCounts::Reply::Requested).toString(),
                           At(dx2, FlashCounts::Reply::Unallocated).toString(),
                           At(dx2, FlashCounts::Reply::Tasks).toString()}),
              QStringList({"1", "0", "1"}));
}

TEST_P(DailyDiaryServicesTest, TheGroupedCountsCountTheSitesNumberedInvoicesByWhatIsLeftToDo)
{
    using namespace DailyDiaryCountsContract;
    Booking(QStringLiteral("GC1"), QStringLiteral("ON HIRE"), QStringLiteral("DX1"), QStringLiteral("R1"), Day,
            Day + 9);
    // Its final invoice is out, so an interim bill on this booking, I2 below, is no longer
    // outstanding.
    Booking(QStringLiteral("GC2"), QStringLiteral("CHECKED IN"), QStringLiteral("DX1"), QStringLiteral("R2"), Day,
            Day + 9, QStringLiteral("FINALINVOICED = -1"));
    // The site on the invoice decides, not that of its booking: I5 hangs on GC1, a DX1 booking,
    // but is a DX2 invoice and stays out of the DX1 counts.
    const struct
    {
        const char* Id;
        // Goes into the table as an empty text, not as null, unlike the empty fields of the tasks
        // in the test above.
        const char* Number; // empty: not yet numbered
        const char* Site;
        const char* Booking;
        // This flag and the posted and e-mailed ones hold -1 for yes and 0 for no.
        int Interim;
        int Posted;
        const char* Printed;
        int Emailed;
    } invoices[] = {
        {"I1", "100", "DX1", "GC1", -1, 0, "N", 0},  // an interim bill, unposted, unprinted
        {"I2", "101", "DX1", "GC2", -1, -1, "P", 0}, // its booking has its final invoice; posted; printed
        {"I3", "102", "DX1", "", 0, 0, "N", -1},     // unposted; e-mailed
        {"I4", "", "DX1", "GC1", -1, 0, "N", 0},     // not numbered: counts nowhere
        {"I5", "103", "DX2", "GC1", -1, 0, "N", 0},  // another site
    };
    for (const auto& i : invoices)
        Exec(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Site_ID\", \"BookingNo\", "
                            "interim_billed, "
                            "\"Invs Posted\", \"Printed\", EMAILED) values (:id, :no, :site, :booking, :interim, "
                            ":posted, :printed, :emailed)"),
             {QString::fromLatin1(i.Id), QString::fromLatin1(i.Number), QString::fromLatin1(i.Site),
              QString::fromLatin1(i.Booking), i.Interim, i.Posted, QString::fromLatin1(i.Printed), i.Emailed});
    // The contract's name is needed in full, since a plain Call inside a test means the fixture's
    // method, which hides the contract's constant of that name.
    const QVariantList reply = Call(DailyDiaryCountsContract::Call, Args(QStringLiteral("DX1"))).toList();
    ASSERT_TRUE(Complete<Reply>(reply));
    EXPECT_EQ(At(reply, Reply::SiteId).toString(), QStringLiteral("DX1"));
    // Only I1: I2's booking is finally invoiced, I3 is not an interim bill and I4 has no number.
    EXPECT_EQ(At(reply, Reply::OutstandingInterimBills).toInt(), 1);
    // I1 and I3; I2 is posted.
    EXPECT_EQ(At(reply, Reply::UnpostedInvoices).toInt(), 2);
    // Either printing or e-mailing is enough to take an invoice off this count, so I2 and I3 both
    // drop out and I1 remains.
    EXPECT_EQ(At(reply, Reply::UnprintedUnemailedInvoices).toInt(), 1);
    // A site without invoices has none of each.
    const QVariantList none = Call(DailyDiaryCountsContract::Call, Args(QStringLiteral("DX7"))).toList();
    // Compared as text so that the reply must hold actual zeros; an empty value would read as an
    // empty string.
    EXPECT_EQ(
        QStringList({At(none, Reply::OutstandingInterimBills).toString(), At(none, Reply::UnpostedInvoices).toString(),
                     At(none, Reply::UnprintedUnemailedInvoices).toString()}),
        QStringList({"0", "0", "0"}));
}

// A fixture derived from ServerTest needs an instantiation of its own, or its tests would not run
// for either backend.
INSTANTIATE_TEST_SUITE_P(Backends, DailyDiaryServicesTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);

} // namespace
