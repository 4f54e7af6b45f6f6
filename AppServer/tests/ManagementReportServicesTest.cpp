/*
 * Calls the management report functions through a real client and server and compares single
 * columns of their replies with a small set of seeded hires, vehicles, clients and invoices.
 * Before each test the fixture opens the client and inserts the rows over that same connection.
 * The table-driven test then requests one report per case, loads the reply into a memory table
 * held by the fixture and flattens one column into a comma-joined string. Two further tests check
 * the rights the functions are registered under and the shape of the tariff reply.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "contracts/ManagementReportsContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/DateTime.h"

#include <functional>

namespace {

namespace MR = ManagementReportsContract;

// A test site of its own in March 2031, so the demonstration rows (around today) stay out.
class ManagementReportServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so without this check the
        // code below would go on to open a client and seed data for a test already marked as
        // skipped.
        if (IsSkipped())
            return;
        m_client = NewClient();
        Seed();
    }

    // Runs over the test client's connection, so m_client must be set before the first call; SetUp
    // creates it ahead of Seed for that reason.
    void Exec(const QString& sql, const QVariantList& values = {}) { ExecOnServer(m_client->Client, sql, values); }

    // A day in March 2031 as a TDateTime variant, with the hour added as a fraction of a day: D(1,
    // 14) is 1 March at 14:00.
    static QVariant D(int day, int hour = 0)
    {
        return QVariant::fromValue(TDateTime(EncodeDate(2031, 3, day) + hour / 24.0));
    }
    // The same day as a plain double. Some report functions are called with period bounds in this
    // form and others with D, so the two are not interchangeable in the case table.
    static double N(int day) { return EncodeDate(2031, 3, day); }

    // The expected strings of the case table are worked out from these rows, so a changed date,
    // site or amount here usually changes several cases.
    void Seed()
    {
        Exec(QStringLiteral("insert into \"Site Details\" (\"Site ID\", \"Site Name\", HQ) values ('T1', 'Test one', 0)"));
        Exec(QStringLiteral("insert into \"Site Details\" (\"Site ID\", \"Site Name\", HQ) values ('T2', 'Test two', 0)"));
        // The two names share only the start ZE: the prefix ZED finds one client, while ZE finds
        // both, with ZEBRA CASH sorted first. Only #C1 has an account number, which separates
        // account from cash customers.
        Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\", \"Account No\", "
                            "\"Licence No\", \"ClientStatus\") values ('#C1', 'ZED TRADING', 'A', 'ZED01', 'LIC1', -1)"));
        Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\", \"Account No\", "
                            "\"Licence No\", \"ClientStatus\") values ('#C2', 'ZEBRA CASH', 'P', '', 'LIC2', 0)"));
        // The row carries a licence number and no client number, so the report reaches #C2 through
        // LIC2.
        Exec(QStringLiteral("insert into \"Bad Risk\" (\"Licence No\", \"Reason\") values ('LIC2', 'Unpaid damage')"));
        // Ends on the 20th, which tests both edges: the period 20 to 20 must include it and 1 to
        // 19 must not.
        Exec(QStringLiteral("insert into \"Client Insurance\" (\"Client No\", \"Insurance Company\", \"Policy No\", "
                            "\"Ending Date\", \"Ending Time\") values ('#C1', 'Insurer', 'P1', :d, '12:00')"),
             {D(20)});
        // Only this vehicle gets an entry date, so it alone is expected among the additions of the
        // month.
        Exec(QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", \"Current Site\", "
                            "\"Base Site\", \"Group\", \"Make\", \"Model\", \"MOT Due\", \"Entry Date\", \"InsValue\") "
                            "values ('#V1', 'TST 1', 'T1', 'T1', 'A', 'Corvan', 'Hatch', :m, :e, 9000)"),
             {D(15), D(3)});
        Exec(QStringLiteral("insert into \"Vehicle Stats\" (\"Registration No\", \"Status\") values ('TST 1', 'AVAILABLE')"));
        // Stands at T1 but is based at T2, so a filter on the current site and one on the base
        // site give different results. With its OFF_FLEET status below it also shows whether the
        // scope argument works.
        Exec(QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", \"Current Site\", "
                            "\"Base Site\", \"Group\") values ('#V2', 'TST 2', 'T1', 'T2', 'A')"));
        Exec(QStringLiteral("insert into \"Vehicle Stats\" (\"Registration No\", \"Status\") values ('TST 2', 'OFF_FLEET')"));
        Exec(QStringLiteral("insert into \"Vehicle_Maintenence\" (\"Job No\", \"Registration No\", \"Job Type No\", "
                            "\"Date\", \"Net Price\") values ('#J1', 'TST 1', '#JT1', :d, 80)"),
             {D(5)});
        // Two hires of TST 1: the second went out with 20 miles more than the first came back with.
        booking(QStringLiteral("#B1"), QStringLiteral("#C1"), 2, 5, QStringLiteral("T1"), 250);
        // Differs from the first hire in client, site and length, so that each filter can pick out
        // one of the two: 10 to 12 March is 2 days, against 3 days for 2 to 5 March.
        booking(QStringLiteral("#B2"), QStringLiteral("#C2"), 10, 12, QStringLiteral("T2"), 100);
        // Gives 1350 - 1000 = 350 miles travelled, with VOR unset.
        Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", "
                            "\"PUSite\", \"PUDate\", \"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PR Current Mileage\", "
                            "\"CI Mileage\", VOR) values ('#BV1', '#B1', 1, 'TST 1', 'T1', :a, '09:00', :b, '09:00', "
                            "1000, 1350, 0)"),
             {D(2), D(5)});
        // Gives 1400 - 1370 = 30 miles and has VOR set, so it drops out when VOR is excluded. It
        // leaves from T2, which is why the slippage report for T1 is empty.
        Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", "
                            "\"PUSite\", \"PUDate\", \"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PR Current Mileage\", "
                            "\"CI Mileage\", VOR) values ('#BV2', '#B2', 1, 'TST 1', 'T2', :a, '09:00', :b, '09:00', "
                            "1370, 1400, -1)"),
             {D(10), D(12)});
        // The two lines of #B1 add up to its sub total, 200 + 50 = 250. #B2 has no charge lines.
        Exec(QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Item_Ref, Net, VAT) "
                            "values ('#L1', '#B1', 'RENT', 200, 40)"));
        Exec(QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Item_Ref, Net, VAT) "
                            "values ('#L2', '#B1', 'CDW', 50, 10)"));
        Exec(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", "
                            "\"Site_ID\", \"InvoiceDate\", \"NetTotal\", \"VATAmount\", \"GrossTotal\", FINALISED, "
                            "\"Invs Posted\") values ('#I1', '9001', 3, '#C1', 'T1', :d, 250, 50, 300, -1, 0)"),
             {D(5)});
        // Type 11 is subtracted in the turnover: 250 from the first invoice less 50 here gives the
        // expected 200. This one is posted and the first is not, so each posting filter finds
        // exactly one.
        Exec(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", "
                            "\"Site_ID\", \"InvoiceDate\", \"NetTotal\", \"VATAmount\", \"GrossTotal\", FINALISED, "
                            "\"Invs Posted\") values ('#I2', '9002', 11, '#C1', 'T1', :d, 50, 10, 60, -1, -1)"),
             {D(6)});
    }

    // Inserts a returned booking whose invoice and originating site are the same. Amounts derive
    // from subTotal: 250 gives a rental total of 200 and a gross total of 300. The booking is made
    // at 14:00 on the day before pick-up, so out must be at least 2 to stay within March. The
    // value list has to follow the order of the placeholders, which is why site appears twice.
    void booking(const QString& no, const QString& client, int out, int in, const QString& site, int subTotal)
    {
        Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Required Group\", "
                            "\"Required Rate\", \"Required CO Date\", \"Required CO Time\", \"Required CI Date\", "
                            "\"Required CI Time\", \"InvoiceSite\", \"OriginatingSite\", \"Sub Total\", "
                            "\"Rental Total\", \"Gross Total\", BOOKED_ON, BOOKED_BY, \"CResBooking\") "
                            "values (:n, 'RETURNED', :c, 'A', 'STD', :o, '09:00', :i, '09:00', :s, :s2, :t, :r, :g, "
                            ":bo, 'CLERK', 0)"),
             {no, client, D(out), D(in), site, site, subTotal, subTotal - 50, subTotal * 1.2, D(out - 1, 14)});
    }

    // Requests a report and loads element AElement of the reply list, by default the first, into
    // m_table. The returned reference is valid only until the next call, which replaces the table.
    // Exceptions from the request pass through to the caller.
    TkbmMemTable& Rows(const TServiceFunction& AFunction, const QVariantList& AArgs, int AElement = 0)
    {
        const QVariant reply = m_client->Client.Request(AFunction.Service(), AFunction.Version(), AFunction.Function(), AArgs);
        m_table = std::make_unique<TkbmMemTable>();
        m_table->LoadFromVariant(reply.toList().value(AElement));
        return *m_table;
    }

    // Joins the field's values in row order, so a comparison also checks the sort order. No rows
    // give an empty string, and so does a single row with an empty value. The table's cursor is
    // left at the end.
    static QString Column(TkbmMemTable& t, const QString& AField)
    {
        QStringList values;
        for (t.First(); !t.Eof(); t.Next())
            values << t.FieldByName(AField)->AsString();
        return values.join(u',');
    }

    std::unique_ptr<TTestClient> m_client;
    std::unique_ptr<TkbmMemTable> m_table;
};

// One request and the single column to check in its reply; an empty Expected stands for a reply
// without rows.
struct TReportCase
{
    const char* What;
    TServiceFunction Function;
    QVariantList Args;
    const char* Field;
    const char* Expected; // the field's values over the rows, comma-joined
};

TEST_P(ManagementReportServicesTest, EachFunctionSelectsTheRowsOfItsArguments)
{
    // The same marker also serves as the unrestricted value for client name, vehicle and job
    // arguments below.
    const QString all = QLatin1String(MR::AllSites);
    // Several cases show that a filter really restricts. Z_BRA would match ZEBRA CASH if the
    // underscore acted as an SQL LIKE wildcard, so no row may come back. The user is passed as
    // clerk although CLERK is stored, which requires a match regardless of case. The pattern ZE*
    // is compared with account numbers, so it finds ZED01 but not the hire of #C2, whose name also
    // starts with ZE.
    const TReportCase cases[] = {
        {"hires of the period at the invoice site", MR::AccountStats::Call, {N(1), N(31), QStringLiteral("T1")},
         "BOOKINGNO", "#B1"},
        {"a hire's days and its CDW", MR::AccountStats::Call, {N(1), N(31), QStringLiteral("T1")}, "DAYSSOLD", "3"},
        {"CDW income from its charge lines", MR::AccountStats::Call, {N(1), N(31), QStringLiteral("T1")}, "CDW_INCOME",
         "50"},
        {"a period that ends before the pick-up", MR::AccountStats::Call, {N(1), N(1), all}, "BOOKINGNO", ""},
        {"the bad risk list, all names", MR::BadRiskClient::Call, {all}, "Client No", "#C2"},
        {"the bad risk list, a name's start", MR::BadRiskClient::Call, {QStringLiteral("zeb")}, "Reason",
         "Unpaid damage"},
        {"a name with a wildcard character is literal", MR::BadRiskClient::Call, {QStringLiteral("Z_BRA")}, "Name",
         ""},
        {"value of contract, pick-up site T2", MR::ValueOfContract::Call, {N(1), N(31), all, QStringLiteral("T2"), all},
         "Booking No", "#B2"},
        {"value of contract, days", MR::ValueOfContract::Call, {N(1), N(31), all, all, all}, "RentalDays", "3,2"},
        {"value of contract, originating site", MR::ValueOfContract::Call,
         {N(1), N(31), all, all, QStringLiteral("T1")}, "Booking No", "#B1"},
        {"insurance ending in the period", MR::ClientInsuranceExpiry::Call, {N(20), N(20)}, "Policy No", "P1"},
        {"insurance ending later", MR::ClientInsuranceExpiry::Call, {N(1), N(19)}, "Policy No", ""},
        {"maintenance of one vehicle", MR::MaintenanceJobList::Call, {N(1), N(31), QStringLiteral("TST 1"), all},
         "Description", "SERVICE"},
        {"maintenance of another job", MR::MaintenanceJobList::Call, {N(1), N(31), all, QStringLiteral("#J9")}, "Job No",
         ""},
        {"clients on stop, accounts", MR::ClientOnStop::Call, {QStringLiteral("ZED"), QStringLiteral("ACCOUNT")},
         "Client No", "#C1"},
        {"clients on stop, cash", MR::ClientOnStop::Call, {QStringLiteral("ZED"), QStringLiteral("CASH")}, "Client No",
         ""},
        {"vehicles on fleet", MR::VehicleDetails::Call, {QStringLiteral("T1"), all, MR::ScopeOnFleet}, "REG_NO",
         "TST 1"},
        {"vehicles with off fleet", MR::VehicleDetails::Call, {QStringLiteral("T1"), all, MR::ScopeWithOffFleet},
         "VEHICLE_STATUS", "AVAILABLE,OFF_FLEET"},
        {"vehicles of a base site", MR::VehicleDetails::Call, {all, QStringLiteral("T2"), MR::ScopeWithOffFleet},
         "REG_NO", "TST 2"},
        {"turnover nets credit notes", MR::Turnover::Call, {QStringLiteral("T1"), D(1), D(31)}, "Net Total", "200"},
        {"site revenue", MR::SiteRevenue::Call, {QStringLiteral("T2"), D(1), D(31)}, "Sub Total", "100"},
        {"account revenue counts accounts only", MR::AccountRevenue::Call, {D(1), D(31)}, "Account No", "ZED01"},
        {"mileage slippage of the second hire", MR::MileageSlippage::Call, {D(1), D(31), all}, "Return BookingNo",
         "#B1"},
        {"mileage slippage at another site", MR::MileageSlippage::Call, {D(1), D(31), QStringLiteral("T1")},
         "BookingNo", ""},
        {"invoice activity, posted", MR::InvoiceActivity::Call,
         {QStringLiteral("T1"), D(1), D(31), QStringLiteral("Posted")}, "InvoiceNo", "9002"},
        {"invoice activity, not posted", MR::InvoiceActivity::Call,
         {QStringLiteral("T1"), D(1), D(31), QStringLiteral("Not posted")}, "InvoiceNo", "9001"},
        {"client details by a name's start", MR::ClientDetails::Call, {QStringLiteral("ZE")}, "Client No", "#C2,#C1"},
        {"charges by item", MR::ChargeReport::Call, {D(1), D(31), QStringLiteral("T1")}, "Item_Ref", "CDW,RENT"},
        {"bookings made in the period", MR::BookingAnalysis::Call,
         {D(1), D(31), all, false, QStringLiteral("clerk"), QString()}, "Booking No", "#B1,#B2"},
        {"only central reservations", MR::BookingAnalysis::Call, {D(1), D(31), all, true, QString(), QString()},
         "Booking No", ""},
        {"an account pattern", MR::BookingAnalysis::Call, {D(1), D(31), all, false, QString(), QStringLiteral("ZE*")},
         "Booking No", "#B1"},
        {"MI bookings of an account", MR::MIReport::Call, {D(1), D(31), QStringLiteral("ZED01")}, "TotalDaysHire", "3"},
        {"EU4 additions", MR::EU4Report::Call, {D(1), D(31)}, "Registration No", "TST 1"},
        {"miles per return, VOR included", MR::VehicleTravelledMiles::Call, {D(1), D(31), all, false}, "veh_travelled",
         "350,30"},
        {"miles per return, VOR excluded", MR::VehicleTravelledMiles::Call, {D(1), D(31), all, true}, "veh_travelled",
         "350"},
    };
    for (const TReportCase& c : cases) {
        // Adds the case's description to any failure message within this pass of the loop, since
        // all cases share the same assertion lines.
        SCOPED_TRACE(c.What);
        TkbmMemTable* t = nullptr;
        try {
            t = &Rows(c.Function, c.Args);
        } catch (const std::exception& e) {
            // A request that throws fails its own case only, and the remaining reports are still
            // checked.
            ADD_FAILURE() << e.what();
            continue;
        }
        // Checked before Column reads the field by name. Unlike a wrong value, a missing field
        // ends the whole test, so later cases do not run.
        ASSERT_NE(t->FindField(QString::fromLatin1(c.Field)), nullptr) << c.Field;
        EXPECT_EQ(Column(*t, QString::fromLatin1(c.Field)), QString::fromLatin1(c.Expected));
    }
}

// Compares the complete list of rights, in order, so an additional right on a function fails just
// as a missing one does.
TEST_P(ManagementReportServicesTest, EveryFunctionOfTheContractIsRegisteredUnderTheReportsRight)
{
    for (const TServiceFunction& f : MR::StandardReportFunctions) {
        const TServiceRegistry::Entry* entry = m_server->Services().Find(f.Service(), f.Function());
        ASSERT_NE(entry, nullptr) << f.FunctionName;
        // The utilisation reports read the account statistics too.
        QStringList items{QStringLiteral("frmFrontScreen.acManagementRunStandardReports")};
        // The second right is appended after the first, the order in which the registration must
        // list them.
        if (f.Function() == QLatin1String("ACCOUNTSTATS1"))
            items << QStringLiteral("frmFrontScreen.acManagementRunUtilizationReports");
        EXPECT_EQ(entry->Right.Items(), items) << f.FunctionName;
    }
    // The day sheets' function of the same service stays as it was.
    EXPECT_NE(m_server->Services().Find(QStringLiteral("MANAGEMENTREPORTS"), QStringLiteral("INVOICE")), nullptr);
}

// Seed adds no tariff, so group A with rate STD and the figures below rely on data the test
// database already holds.
TEST_P(ManagementReportServicesTest, TheTariffGridHasOneColumnPerPeriodAndTheTemplateReference)
{
    namespace T = MR::TariffDetails;
    const QVariantList reply = m_client->Client
                                   .Request(T::Call.Service(), T::Call.Version(), T::Call.Function(),
                                            {QStringLiteral("A"), QStringLiteral("STD")})
                                   .toList();
    // Stops the test on an incomplete reply, before its elements are read by position.
    ASSERT_TRUE(Complete<T::Reply>(reply));
    EXPECT_EQ(At(reply, T::Reply::TemplateRef).toString(), QStringLiteral("STANDARD"));
    TkbmMemTable periods;
    periods.LoadFromVariant(At(reply, T::Reply::Periods));
    EXPECT_EQ(periods.RecordCount(), 6);
    TkbmMemTable grid;
    grid.LoadFromVariant(At(reply, T::Reply::Grid));
    // The grid starts with FirstPeriodColumn fixed columns, followed by one for each of the 6
    // periods, each named by its period's id.
    EXPECT_EQ(grid.Fields().Count(), T::FirstPeriodColumn + 6);
    EXPECT_EQ(Column(grid, QStringLiteral("Item_Ref")), QStringLiteral("RENT,ADDRV,CDW"));
    // The day band's rate of each line, by the period's id.
    EXPECT_EQ(Column(grid, QStringLiteral("5d1a0c2e-7b3f-4e8a-9c10-000000000202")), QStringLiteral("45,8,12"));
    // Only the RENT line has a rate in this period. The other two lines come back empty rather
    // than as 0, hence the trailing commas.
    EXPECT_EQ(Column(grid, QStringLiteral("5d1a0c2e-7b3f-4e8a-9c10-000000000204")), QStringLiteral("650,,"));

    // An unknown rate must be answered with something other than a list, which lets a caller tell
    // a missing tariff from an empty grid.
    const QVariant none = m_client->Client.Request(T::Call.Service(), T::Call.Version(), T::Call.Function(),
                                                   {QStringLiteral("A"), QStringLiteral("NO SUCH RATE")});
    EXPECT_NE(none.typeId(), QMetaType::QVariantList) << "no tariff: no sheet";
}

} // namespace

// Runs every test of the fixture once per database backend, with the same seed statements and the
// same expected strings, so SQL added here has to work on both.
INSTANTIATE_TEST_SUITE_P(Backends, ManagementReportServicesTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);
