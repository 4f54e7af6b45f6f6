/*
 * Fills the demonstration database with vehicles, bookings, charge lines, payments, invoices and
 * diary tasks, all dated relative to the day of the run. There are two entry points, one for the
 * fleet with its hires and one for the planning diary, and both send their statements through one
 * helper. Inserts skip keys that exist and updates test for the value they expect to replace, so
 * repeated runs keep what is there. Row keys are built from the booking number, which lets later
 * steps find the rows of earlier ones. No transaction is opened here, so a failing statement
 * leaves the preceding ones to the caller.
 */
#include "DemoFleet.h"

#include "AppServer/ServerDatabase.h"
#include "Pricing/uMoneyRounding.h"
#include "vcl/Currency.h"
#include "vcl/Exceptions.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace {

// Amounts must go through here when they are bound: the variant keeps the Currency type, and that
// type is what Run looks for when it converts an amount for the backend.
QVariant money(Currency AValue)
{
    return QVariant::fromValue(AValue);
}

// Prepares, binds by position and executes one statement, and throws with the driver's text when
// either step fails. The values must follow the order of the question marks, and a value used
// twice in the statement has to be listed twice.
void Run(QSqlDatabase& ADb, const QString& ASql, const QVariantList& AValues = {})
{
    QSqlQuery q(ADb);
    if (!q.prepare(ASql))
        throw Exception(QStringLiteral("Demonstration fleet: %1").arg(q.lastError().text()));
    // Amounts as each backend stores them exactly.
    const bool postgres = ADb.driverName() == QLatin1String("QPSQL");
    // Only variants that hold a Currency are converted; whole numbers, doubles used as dates, and
    // text are bound unchanged.
    for (int i = 0; i < AValues.size(); ++i)
        q.bindValue(
            i, AValues[i].metaType() == QMetaType::fromType<Currency>()
                   ? (postgres ? TServerDatabase::ToPostgreSQL(AValues[i]) : TServerDatabase::ToDatabase(AValues[i]))
                   : AValues[i]);
    if (!q.exec())
        throw Exception(QStringLiteral("Demonstration fleet: %1").arg(q.lastError().text()));
}

// One vehicle of either demonstration table, the fleet's or the diary's. Its status is written to
// "Vehicle Stats" and not to "Vehicle".
struct TDemoVehicle
{
    const char* StockCode;
    const char* RegNo;
    // Serves as both base site and current site.
    const char* Site;
    const char* Group;
    const char* Make;
    const char* Model;
    // The key of the catalogue row. It is stored on the vehicle and also used to look up the fuel
    // type, so it must match the make and model texts beside it.
    const char* MakeModel;
    const char* Status;
};

// Days relative to today, times as "hh:nn".
struct TDemoBooking
{
    const char* BookingNo;
    const char* Status;
    const char* RegNo; // empty: no vehicle allocated yet
    // Whole days added to today: -3 is a hire that went out three days ago, and 0 is today.
    int PickUpDay;
    const char* PickUpTime;
    int ReturnDay;
    const char* ReturnTime;
    const char* PickUpSite;
    const char* ReturnSite;
    // Stored as a flag, -1 for true and 0 for false.
    int Vor;
    // Net amounts. Rent becomes the RENT line and Cover the CDW line, and an amount of zero leaves
    // its line out.
    Currency Rent;
    Currency Cover;
};

// The catalogue's makes and models (catalogue.sql).
constexpr const char* MM1 = "c47a0000-0000-4000-8000-000000000001";
constexpr const char* MM2 = "c47a0000-0000-4000-8000-000000000002";
constexpr const char* MM3 = "c47a0000-0000-4000-8000-000000000003";

const TDemoVehicle Vehicles[] = {
    {"DEMO3", "DM25 HAT", "HQ", "A", "Corvan", "Hatch 1.2", MM1, "ON HIRE"},
    {"DEMO4", "DM25 EST", "NTH", "C", "Corvan", "Estate 1.6", MM2, "ON HIRE"},
    {"DEMO5", "DM25 VAN", "STH", "LWB", "Tallis", "Transit LWB", MM3, "ON HIRE"},
    {"DEMO6", "DM25 RDY", "STH", "C", "Corvan", "Estate 1.6", MM2, "READY"},
    {"DEMO7", "DM25 RTN", "HQ", "C", "Corvan", "Estate 1.6", MM2, "RETURNED"},
    {"DEMO8", "DM25 NTH", "NTH", "A", "Corvan", "Hatch 1.2", MM1, "AVAILABLE"},
    {"DEMO9", "DM25 OLD", "STH", "A", "Corvan", "Hatch 1.2", MM1, "OFF_FLEET"},
    // Free for a walk-in hire today at Head Office and at Northam.
    {"DEMO10", "DM25 HQA", "HQ", "A", "Corvan", "Hatch 1.2", MM1, "AVAILABLE"},
    {"DEMO11", "DM25 NTA", "NTH", "A", "Corvan", "Hatch 1.2", MM1, "AVAILABLE"},
};

// For the hires that SeedDemoReturns prices, the amounts must equal daily rate times days there.
// DB1001 has 135 and 30, which is 3 days at 45.00 and at 10.00; DB1003 has 420 and 84, 7 days at
// 60.00 and at 12.00; DB1004 has 160 and 20, 4 days at 40.00 and at 5.00. Change one side only and
// the charges no longer agree with the booking.
const TDemoBooking Bookings[] = {
    {"DB1001", "ON HIRE", "DM25 HAT", -3, "09:00", 0, "23:59", "HQ", "HQ", 0, 135, 30},
    {"DB1002", "ON HIRE", "DM25 EST", -6, "10:00", -1, "10:00", "NTH", "NTH", 0, 240, 45},
    {"DB1003", "ON HIRE", "DM25 VAN", -2, "08:30", 5, "08:30", "STH", "STH", -1, 420, 84},
    {"DB1004", "RETURNED", "DM25 RTN", -4, "12:00", 0, "00:00", "HQ", "HQ", 0, 160, 20},
    {"DB1005", "BOOKING", "DM24 ABC", 0, "23:59", 3, "17:00", "HQ", "HQ", 0, 99, 15},
    {"DB1006", "BOOKING", "", -1, "09:00", 2, "09:00", "NTH", "NTH", 0, 70, 0},
    {"DB1007", "ENQUIRY", "", 6, "10:00", 9, "10:00", "HQ", "HQ", 0, 105, 0},
    {"DB1008", "CHECKED IN", "DM25 RDY", -12, "09:00", -9, "09:00", "STH", "STH", 0, 120, 30},
    {"DB1009", "BOOKING", "", 4, "09:00", 7, "09:00", "HQ", "HQ", 0, 95, 0},
};

// Hires to bring back: DB1001 (Sam Hollis) is due back tonight, DB1004 (David Okafor, paid in full
// at the counter) came back and waits to be finalised, and DB1003 (David Okafor) has its van
// changed for DM25 NTH in two days. Each gets its hirer, rental number, tariff and the readings
// the counter took; nothing is written twice.
void SeedDemoReturns(QSqlDatabase& ADb, double AToday)
{
    // Each row is booking, client and group. The bookings must already exist with a blank client,
    // as SeedDemoFleet inserts them; once the client is filled, the update no longer matches.
    const char* const hirers[][3] = {{"DB1001", "#C1003", "A"}, {"DB1004", "#C1004", "C"}, {"DB1003", "#C1004", "LWB"}};
    // The rental number replaces the first two letters of the booking number, so DB1001 gets
    // RA1001. The tariff key uses the group in lower case, so LWB gives "tf-std-lwb".
    for (const auto& [booking, client, group] : hirers)
        Run(ADb,
            QStringLiteral("UPDATE \"Booking\" SET \"Client No\" = ?, \"Cust is an Account\" = 0, \"Rental No\" = 'RA' "
                           "|| SUBSTR(\"Booking No\", 3), "
                           "\"Required Group\" = ?, \"Required Rate\" = 'STD', \"Tariff No Used\" = ? "
                           "WHERE \"Booking No\" = ? AND \"Client No\" = ''"),
            {QString::fromLatin1(client), QString::fromLatin1(group),
             QStringLiteral("tf-std-") + QString::fromLatin1(group).toLower(), QString::fromLatin1(booking)});
    // The confirmed bookings waiting at the counter have their hirer and tariff, so that either is
    // checked out as seeded: DB1005 on DM24 ABC at Head Office, DB1006 with its car still to choose.
    const char* const waiting[][3] = {{"DB1005", "#C1003", "A"}, {"DB1006", "#C1003", "A"}};
    // These bookings have not gone out yet, so unlike the hires above they are given no rental
    // number.
    for (const auto& [booking, client, group] : waiting)
        Run(ADb,
            QStringLiteral(
                "UPDATE \"Booking\" SET \"Client No\" = ?, \"Cust is an Account\" = 0, \"Required Group\" = ?, "
                "\"Required Rate\" = 'STD', \"Tariff No Used\" = ? WHERE \"Booking No\" = ? AND \"Client No\" = ''"),
            {QString::fromLatin1(client), QString::fromLatin1(group),
             QStringLiteral("tf-std-") + QString::fromLatin1(group).toLower(), QString::fromLatin1(booking)});
    // The lines' daily rates and days, so that the final charges price as the hire was quoted.
    const char* const lines[][3] = {{"DB1001-1", "45.00", "3"}, {"DB1001-2", "10.00", "3"}, {"DB1004-1", "40.00", "4"},
                                    {"DB1004-2", "5.00", "4"},  {"DB1003-1", "60.00", "7"}, {"DB1003-2", "12.00", "7"}};
    // Works on charge lines inserted earlier, addressed as booking number and line number. A line
    // that already has a rate is left as it is, so a rate changed by hand survives another run.
    for (const auto& [line, rate, days] : lines)
        Run(ADb,
            QStringLiteral("UPDATE CHRGLINE SET Rate1 = ?, No_Units = ?, No_Items = 1 WHERE Charge_Line_Rec_ID = ? AND "
                           "Rate1 IS NULL"),
            {QString::fromLatin1(rate), QString::fromLatin1(days).toInt(), QString::fromLatin1(line)});
    // DB1004's 216.00 (180.00 and its VAT), paid in cash when the car came back.
    Run(ADb,
        QStringLiteral(
            "INSERT INTO \"Payment\" (\"Receipt No\", \"Type\", \"Status\", \"Client No\", \"Date\", \"Method of "
            "Payment\", \"Card No\", "
            "\"Authorisation Code\", \"Payment\", \"Paid On\", \"Taken at Site\", \"Banking Sheet Ref\", "
            "\"Posted_to_Accounts\", "
            "ONLINE_PAYMENT) VALUES ('#DP1014', 'Payment', '', '#C1004', ?, 'CASH', '', '', 216, ?, 'HQ', '', 0, 0) "
            "ON CONFLICT (\"Receipt No\") DO NOTHING"),
        {AToday + 0.3, AToday + 0.3});
    // Ties the receipt to DB1004 for its whole amount: 160 and 20 net make 180.00, VAT at 20
    // percent adds 36.00, and 216.00 is what the hire costs.
    Run(ADb,
        QStringLiteral(
            "INSERT INTO \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking No\", "
            "\"Payment\", invoice_id) "
            "VALUES ('#DA1014', '#DP1014', 'DB1004', 216, '') ON CONFLICT (\"Payment Assignment No\") DO NOTHING"));
    // SeedDemoFleet has already summed the assigned payments by the time this function runs, so on
    // a first run this receipt was not counted and the total is set here. A total that is no
    // longer zero stays.
    Run(ADb, QStringLiteral("UPDATE \"Booking\" SET \"Total Payment\" = 216 WHERE \"Booking No\" = 'DB1004' AND "
                            "COALESCE(\"Total Payment\", 0) = 0"));
    // Pick-up readings are written only where the mileage is null. SeedDemoFleet later offers
    // 18250 for the same rows under the same condition, so the 15000 written here stands, and of
    // the four hires named there just DB1002 is left to take the later figure.
    Run(ADb, QStringLiteral(
                 "UPDATE \"BookVehicle\" SET \"PR Current Mileage\" = 15000, \"PR Fuel Level\" = 'Full', \"PR "
                 "Condition\" = 'Clean', "
                 "\"PR Spare Wheel\" = -1, \"PR Radio\" = -1, \"PR Tools\" = -1, \"PR Others\" = 0, \"Current Site\" = "
                 "\"PUSite\" "
                 "WHERE \"BKVeh\" IN ('bv-db1001', 'bv-db1003', 'bv-db1004') AND \"PR Current Mileage\" IS NULL"));
    // With 15000 at pick-up, the check-in reading of 15420 makes a hire of 420 miles. Being
    // written first, it also keeps the later check-in values of SeedDemoFleet out.
    Run(ADb,
        QStringLiteral(
            "UPDATE \"BookVehicle\" SET \"CI Mileage\" = 15420, ci_fuel_level = 'Full', \"CI Condition\" = 'Clean', "
            "\"CI Spare Wheel\" = -1, \"CI Radio\" = -1, \"CI Tools\" = -1, \"CI Others\" = 0 "
            "WHERE \"BKVeh\" = 'bv-db1004' AND \"CI Mileage\" IS NULL"));
    // DB1003's van comes back in two days at 10:00, when DM25 NTH takes over to the end of the hire.
    Run(ADb,
        QStringLiteral(
            "UPDATE \"BookVehicle\" SET \"ReturnDate\" = ?, \"ReturnTime\" = '10:00' WHERE \"BKVeh\" = 'bv-db1003' "
            "AND \"ReturnDate\" = ?"),
        {AToday + 2, AToday + 5});
    // The change of vehicle is a second row of the same booking, told apart by its own key and by
    // SeqNo -1. It starts in two days at 10:00, the moment the van's row now ends, and runs to the
    // booking's original end in five days at 08:30, so the two rows cover the hire without a gap.
    Run(ADb,
        QStringLiteral("INSERT INTO \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", "
                       "CURRENT_REG_NO, \"Status\", "
                       "\"PUDate\", \"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", \"ReturnSite\") "
                       "VALUES ('bv-db1003p', 'DB1003', -1, 'DM25 NTH', 'DM25 NTH', 'BOOKING', ?, '10:00', ?, '08:30', "
                       "'STH', 'STH') "
                       "ON CONFLICT (\"BKVeh\") DO NOTHING"),
        {AToday + 2, AToday + 5});
}

// The booking window's money tabs on DB1001 (50.00 paid, 100.00 deposit held): an interim
// billing schedule with an accepted bill, its credit note and a bill due today that has no
// invoice yet, and a sundry invoice beside them. DB1005 is a web booking, so its deferred
// payment carries the marker.
void SeedDemoMoneyTabs(QSqlDatabase& ADb, double AToday)
{
    // The schedule's own configuration, switched off: the tabs show the bills as seeded, and
    // the billing run passes the schedule over (its demonstration is DI4001).
    Run(ADb, QStringLiteral("INSERT INTO schedule_configuration (SCHEDULE_CONFIGURATION_ID, RELATED_ITEM_ID, "
                            "RELATED_ITEM_TYPE, SCHEDULE_TYPE, "
                            "IS_ACTIVE, FREQUENCY, \"INTERVAL\", DURATION, MINIMUM_SCHEDULE_DAYS, INVOICE_IN_ARREARS, "
                            "INVOICE_DATE_TO_PREVIOUS_PERIOD, LAST_DAY_INCLUSIVE) VALUES ('cfg-db1001', 'DB1001', "
                            "'BOOKING', 'BILLING', "
                            "0, 'DAILY', 1, -1, -1, -1, 0, 0) ON CONFLICT (SCHEDULE_CONFIGURATION_ID) DO NOTHING"));
    // The start matches DB1001's pick-up three days ago. The next date is tomorrow, one daily
    // interval after the last event seeded below, which falls today.
    Run(ADb,
        QStringLiteral(
            "INSERT INTO schedule (SCHEDULE_ID, SCHEDULE_STATE, START_DATE, NEXT_DATE, RELATED_ITEM_ID, "
            "RELATED_ITEM_TYPE, "
            "SCHEDULE_TYPE, SCHEDULE_CONFIGURATION_ID) VALUES ('sch-db1001', 3, ?, ?, 'DB1001', 'BOOKING', 'BILLING', "
            "'cfg-db1001') ON CONFLICT (SCHEDULE_ID) DO NOTHING"),
        {AToday - 3, AToday + 1});
    // A database seeded before the configuration existed gains it.
    Run(ADb,
        QStringLiteral("UPDATE schedule SET SCHEDULE_CONFIGURATION_ID = 'cfg-db1001' WHERE SCHEDULE_ID = 'sch-db1001' "
                       "AND SCHEDULE_CONFIGURATION_ID IS NULL"));
    // The invoices below name the first two events by these keys; the third is named by none,
    // which is what leaves today's bill without an invoice.
    const struct
    {
        const char* Event;
        int Day;
    } events[] = {{"se-db1001-1", -2}, {"se-db1001-2", -1}, {"se-db1001-3", 0}};
    for (const auto& e : events)
        Run(ADb,
            QStringLiteral("INSERT INTO scheduled_event (SCHEDULED_EVENT_ID, SCHEDULE_ID, SCHEDULED_EVENT_DATE) VALUES "
                           "(?, 'sch-db1001', ?) "
                           "ON CONFLICT (SCHEDULED_EVENT_ID) DO NOTHING"),
            {QString::fromLatin1(e.Event), AToday + e.Day});
    const struct
    {
        // Id is the row key and No the printed number. Item rows refer to the header by Id, so the
        // two must not be exchanged.
        const char *Id, *No;
        int Type;
        // Positive for the credit note as well; its type 11, and not the sign, marks it as money
        // given back.
        Currency Net;
        const char *Event, *Item, *Text;
    } invoices[] = {{"#DB1001-IB1", "IB1001", 1, 90, "se-db1001-1", "RENT", "Van hire, 2 days"},
                    {"#DB1001-CN1", "CN1001", 11, 10, "se-db1001-2", "RENT", "Late delivery credit"},
                    {"#DB1001-SI1", "SI1001", 10, 25, "", "VALET", "Valeting"}};
    for (const auto& i : invoices) {
        // At 20 percent the bill of 90 has VAT of 18 and a gross of 108, and the credit note of 10
        // has 2 and 12.
        const Currency vat = VatOnNet(i.Net, Currency(20)), gross = i.Net + vat;
        // The rows go in as numbered, finalised, printed and not yet posted, dated yesterday for
        // the two days before it. Only the sundry invoice, type 10, is kept out of interim
        // billing; the credit note is flagged like the bill it belongs with. An empty event on the
        // sundry invoice means that no scheduled bill produced it.
        Run(ADb,
            QStringLiteral("INSERT INTO \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\", "
                           "\"ClientNo\", \"Site_ID\", "
                           "\"InvoiceDate\", \"FromDate\", \"ToDate\", \"NoDays\", \"NetTotal\", \"VATAmount\", "
                           "\"GrossTotal\", \"TotalPayment\", "
                           "\"Printed\", \"Invs Posted\", interim_billed, consolidate_invoice, \"FinalPBInv\", \"Cust "
                           "is an Account\", FINALISED, "
                           "EMAILED, VAT_PERIOD_ID, \"Notes\", SCHEDULED_EVENT_ID, CREATED_DT) "
                           "VALUES (?, ?, ?, 'DB1001', '#C1003', 'HQ', ?, ?, ?, 2, ?, ?, ?, 0, 'P', 0, ?, 0, 0, 0, -1, "
                           "0, 'vp-2011', ?, ?, ?) "
                           "ON CONFLICT (INVOICE_ID) DO NOTHING"),
            {QString::fromLatin1(i.Id), QString::fromLatin1(i.No), i.Type, AToday - 1, AToday - 3, AToday - 1,
             money(i.Net), money(vat), money(gross), i.Type == 10 ? 0 : -1, QString::fromLatin1(i.Text),
             QString::fromLatin1(i.Event), AToday - 1});
        // One item carries the whole invoice, so its net, VAT and gross equal the header's. Its
        // "InvoiceNo" column receives the header's INVOICE_ID, and its own key adds "-1" to that
        // id.
        Run(ADb,
            QStringLiteral("INSERT INTO \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Item_Ref\", "
                           "\"Description\", \"NoOfItems\", "
                           "\"NetPerItem\", \"NetTotal\", \"VatAmount\", \"GrossTotal\", \"VATRate\", "
                           "VAT_AMOUNT_MODIFIED, \"VAT_Adjusted\", "
                           "RECHARGE_NET_TOTAL) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, 20, 0, 0, 0) ON CONFLICT "
                           "(\"InvoiceItem\") DO NOTHING"),
            {QString::fromLatin1(i.Id) + QStringLiteral("-1"), QString::fromLatin1(i.Id), QString::fromLatin1(i.Item),
             QString::fromLatin1(i.Text), money(i.Net), money(i.Net), money(vat), money(gross)});
    }
    Run(ADb, QStringLiteral("UPDATE \"Booking\" SET CHANNEL = 'QVLWEB2' WHERE \"Booking No\" = 'DB1005' AND "
                            "COALESCE(CHANNEL, '') = ''"));
}

// What an earlier seed left inconsistent: the demonstration vehicles all ran on petrol whatever
// their model, DB1003 was booked to 17:00 on its last day (eight days charged against lines of
// seven), and no hire had its hirer among its drivers. Only rows still as that seed wrote them change.
void MendDemoHires(QSqlDatabase& ADb)
{
    // The fuel is read through the vehicle's catalogue key, so SeedDemoFleet must have replaced
    // the old "mm-" keys first, or the lookup finds nothing. The EXISTS test then leaves the
    // vehicle unchanged instead of overwriting its fuel with null or blank text.
    Run(ADb,
        QStringLiteral(
            "UPDATE \"Vehicle\" SET \"Fuel Type\" = (SELECT m.FUEL_TYPE FROM \"Make and Model\" m "
            "WHERE m.\"MakeModel No\" = \"Vehicle\".MAKE_MODEL_PKEY) "
            "WHERE \"Vehicle Stock Code\" IN ('DEMO4', 'DEMO5', 'DEMO6', 'DEMO7') AND \"Fuel Type\" = 'PETROL' "
            "AND EXISTS (SELECT 1 FROM \"Make and Model\" m WHERE m.\"MakeModel No\" = \"Vehicle\".MAKE_MODEL_PKEY "
            "AND COALESCE(m.FUEL_TYPE, '') <> '')"));
    // A week from 08:30 to 08:30, as its charge lines count it.
    Run(ADb, QStringLiteral("UPDATE \"Booking\" SET \"Required CI Time\" = '08:30' WHERE \"Booking No\" = 'DB1003' "
                            "AND \"Required CO Time\" = '08:30' AND \"Required CI Time\" = '17:00' "
                            "AND \"Required CI Date\" = \"Required CO Date\" + 7"));
    // Depends on the step above, since it matches only when the booking itself already ends at
    // 08:30. Comparing the return date with the booking's keeps it off a vehicle row that ends
    // earlier, such as the van's when it is changed during the hire.
    Run(ADb,
        QStringLiteral(
            "UPDATE \"BookVehicle\" SET \"ReturnTime\" = '08:30' WHERE \"BookingNo\" = 'DB1003' AND \"ReturnTime\" = "
            "'17:00' "
            "AND \"ReturnDate\" = (SELECT b.\"Required CI Date\" FROM \"Booking\" b WHERE b.\"Booking No\" = 'DB1003' "
            "AND b.\"Required CI Time\" = '08:30')"));
    // A private hirer drives its own hire: the primary driver, its details on file.
    Run(ADb,
        QStringLiteral(
            "INSERT INTO \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\", \"FullDetsRequired\", "
            "\"PrimaryDriver\") "
            "SELECT '#DD' || SUBSTR(b.\"Booking No\", 3), b.\"Booking No\", b.\"Client No\", 0, -1 FROM \"Booking\" b "
            "WHERE b.\"Booking No\" LIKE 'DB10%' AND COALESCE(b.\"Client Not Driver\", 0) = 0 "
            "AND EXISTS (SELECT 1 FROM \"Client\" c WHERE c.\"Client No\" = b.\"Client No\" AND c.\"Client Type\" = "
            "'P') "
            "AND NOT EXISTS (SELECT 1 FROM \"Additional Driver\" d WHERE d.\"Booking No\" = b.\"Booking No\") "
            "ON CONFLICT (\"AddDrv No\") DO NOTHING"));
}

} // namespace

// Runs in a fixed order: vehicles, bookings with their charge lines, totals taken from those lines
// and from the payments, and then the steps that refine single hires. The later steps are mostly
// updates, which match nothing and raise no error when their rows do not exist yet, so moving one
// forward would quietly lose its effect.
void SeedDemoFleet(QSqlDatabase& ADb, TDateTime ANow)
{
    // Cuts off the time of day, so that adding whole days gives pure dates: 46000.65 becomes
    // 46000, and three days back is 45997.
    const double today = std::floor(ANow.Value());
    // The groups' categories, where none is set yet.
    Run(ADb, QStringLiteral("UPDATE \"Group\" SET \"Category ID\" = 'vc-1' WHERE GROUP_PKEY IN ('grp-a', 'grp-c') AND "
                            "\"Category ID\" IS NULL"));
    // Like the groups above, the vans' group takes its category only while none is set, so a
    // choice made by a user is kept.
    Run(ADb,
        QStringLiteral(
            "UPDATE \"Group\" SET \"Category ID\" = 'vc-2' WHERE GROUP_PKEY = 'grp-lwb' AND \"Category ID\" IS NULL"));
    for (const TDemoVehicle& v : Vehicles) {
        const QString code = QString::fromLatin1(v.StockCode), reg = QString::fromLatin1(v.RegNo),
                      site = QString::fromLatin1(v.Site);
        // On the fleet for 300 days already; the exit date, 1100 days after entry, lies 800 days
        // ahead of today.
        const double entry = today - 300;
        // The conflict clause names no column, so a clash on any unique key skips the vehicle, be
        // it the stock code or another one. The catalogue key is bound twice, once to be stored
        // and once to find the fuel type; a model the catalogue lacks gives a null fuel type.
        Run(ADb,
            QStringLiteral(
                "INSERT INTO \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", CURRENT_REG_NO, \"Base Site\", "
                "\"Current Site\", \"Group\", \"Make\", \"Model\", MAKE_MODEL_PKEY, \"Fuel Type\", \"Entry Date\", "
                "\"Exit Date\", "
                "\"Exit Mileage\", \"PR Current Mileage\", TRACKER_FITTED, \"BaseSiteExists\", \"Spare Wheel\", "
                "\"Tools\", "
                "\"Other\", \"Radio\", \"PR Cleaned\", \"PR Spare Wheel\", \"PR Radio\", \"PR Tools\", \"PR Others\", "
                "\"Exit Date Mandatory\", \"Exit Mileage Mandatory\", \"Cross Hire\", \"Pool Car\", \"Central_Lock\", "
                "\"Elec_Windows\", \"Power_Steer\", \"Roof_Rack\", \"Cruise_Cont\", \"Air_Con\", \"Tow_Bar\", "
                "\"Tacho\") "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, (SELECT FUEL_TYPE FROM \"Make and Model\" WHERE \"MakeModel No\" = "
                "?), ?, ?, 80000, 15000, 0, -1, -1, -1, 0, -1, 0, 0, 0, 0, 0, "
                "0, 0, 0, 0, -1, -1, -1, 0, 0, -1, 0, 0) ON CONFLICT DO NOTHING"),
            {code, reg, reg, site, site, QString::fromLatin1(v.Group), QString::fromLatin1(v.Make),
             QString::fromLatin1(v.Model), QString::fromLatin1(v.MakeModel), QString::fromLatin1(v.MakeModel), entry,
             entry + 1100});
        // Keyed by registration, not by stock code. The 15000 miles to date repeat the current
        // mileage written on the vehicle above, so the two records agree.
        Run(ADb,
            QStringLiteral(
                "INSERT INTO \"Vehicle Stats\" (\"Registration No\", \"Status\", \"Possible Extension\", VOR, "
                "\"Starting Miles\", "
                "\"Miles to Date\", \"Predicted Miles\", \"Lost Miles\", current_fuel_level) "
                "VALUES (?, ?, 0, 0, 5000, 15000, 0, 0, 'Full') ON CONFLICT (\"Registration No\") DO NOTHING"),
            {reg, QString::fromLatin1(v.Status)});
        // Seeded with make and model keys the catalogue does not hold.
        Run(ADb,
            QStringLiteral("UPDATE \"Vehicle\" SET MAKE_MODEL_PKEY = ? WHERE \"Vehicle Stock Code\" = ? AND "
                           "MAKE_MODEL_PKEY LIKE 'mm-%'"),
            {QString::fromLatin1(v.MakeModel), code});
        // Seeded before the fuel list was kept to: a full tank is "Full".
        Run(ADb,
            QStringLiteral("UPDATE \"Vehicle Stats\" SET current_fuel_level = 'Full' WHERE \"Registration No\" = ? "
                           "AND current_fuel_level = '8/8'"),
            {reg});
        // The fleet and site periods the vehicle records keep for every vehicle (open to 31/12/9999).
        const QString lower = code.toLower();
        // The fleet period has no context, while the site period names the site the vehicle
        // belongs to.
        const QList<QPair<QString, QString>> periods{{QStringLiteral("FLEET"), QString()},
                                                     {QStringLiteral("SITE"), site}};
        // The key joins stock code and type, as in "ra-demo3-fleet" and "ra-demo3-site", so each
        // vehicle gets one row of each type however often this runs. A third of a day added to the
        // entry date starts the period at 08:00.
        for (const auto& [type, context] : periods)
            Run(ADb,
                QStringLiteral(
                    "INSERT INTO RESOURCE_AVAILABILITY (RESOURCE_AVAILABILITY_PKEY, RESOURCE_PKEY, RESOURCE_REF, "
                    "RESOURCE_AVAILABILITY_TYPE_PKEY, START_DT, END_DT, CONTEXT2, NOTES) VALUES (?, ?, ?, ?, ?, "
                    "2958465, ?, '') "
                    "ON CONFLICT (RESOURCE_AVAILABILITY_PKEY) DO NOTHING"),
                {QStringLiteral("ra-%1-%2").arg(lower, type.toLower()), code, reg, type, entry + 1.0 / 3, context});
    }
    for (const TDemoBooking& b : Bookings) {
        const QString no = QString::fromLatin1(b.BookingNo);
        const QString reg = QString::fromLatin1(b.RegNo);
        // The booking's totals are the sums of its lines, so a demonstration booking saves as it loads.
        const Currency net = b.Rent + b.Cover;
        // VAT is rounded for each line and then added, because rounding once on the sum could
        // differ by a penny from the lines. DB1001 has 27 on 135 and 6 on 30, so 33 of VAT and a
        // gross of 198.
        const Currency vat = VatOnNet(b.Rent, Currency(20)) + VatOnNet(b.Cover, Currency(20));
        // The client is left blank on purpose of the later steps: SeedDemoReturns fills it only
        // where it finds blank text. The pick-up site is used as invoicing and as originating
        // site, and the return site appears only on the vehicle row.
        Run(ADb,
            QStringLiteral(
                "INSERT INTO \"Booking\" (\"Booking No\", \"Status\", \"Client No\", RIVAL_INSURANCE, VOR, "
                "TARIFF_SYSTEM, "
                "\"Required CO Date\", \"Required CO Time\", \"Required CI Date\", \"Required CI Time\", "
                "\"InvoiceSite\", "
                "\"OriginatingSite\", \"Sub Total\", \"Vat Amount\", \"Gross Total\", \"Vat Rate\", \"Net Total\") "
                "VALUES (?, ?, '', 0, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, 20, ?) ON CONFLICT (\"Booking No\") DO NOTHING"),
            {no, QString::fromLatin1(b.Status), b.Vor, today + b.PickUpDay, QString::fromLatin1(b.PickUpTime),
             today + b.ReturnDay, QString::fromLatin1(b.ReturnTime), QString::fromLatin1(b.PickUpSite),
             QString::fromLatin1(b.PickUpSite), money(net), money(vat), money(net + vat), money(net)});
        // The key is "bv-" with the booking number in lower case, such as "bv-db1001"; the steps
        // that add readings, inspections and the vehicle change address the row by it. Without an
        // allocated vehicle both registration columns get empty text.
        Run(ADb,
            QStringLiteral(
                "INSERT INTO \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", CURRENT_REG_NO, "
                "\"Status\", \"PUDate\", \"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", \"ReturnSite\") "
                "VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (\"BKVeh\") DO NOTHING"),
            {QStringLiteral("bv-") + no.toLower(), no, reg, reg, QString::fromLatin1(b.Status), today + b.PickUpDay,
             QString::fromLatin1(b.PickUpTime), today + b.ReturnDay, QString::fromLatin1(b.ReturnTime),
             QString::fromLatin1(b.PickUpSite), QString::fromLatin1(b.ReturnSite)});
        const QList<QPair<QString, Currency>> lines{{QStringLiteral("RENT"), b.Rent}, {QStringLiteral("CDW"), b.Cover}};
        int lineNo = 0;
        for (const auto& [item, net] : lines) {
            ++lineNo;
            if (net == Currency())
                continue;
            Run(ADb,
                QStringLiteral("INSERT INTO CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) "
                               "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (Charge_Line_Rec_ID) DO NOTHING"),
                {QStringLiteral("%1-%2").arg(no).arg(lineNo), no, lineNo, item, money(net),
                 money(VatOnNet(net, Currency(20)))});
        }
    }
    // A database seeded when a hire on the road had no charge lines gains them above; its totals,
    // still zero, become the lines' sums.
    Run(ADb,
        QStringLiteral(
            "UPDATE \"Booking\" SET \"Sub Total\" = (SELECT SUM(Net) FROM CHRGLINE c WHERE c.Booking_No = "
            "\"Booking\".\"Booking No\"), "
            "\"Net Total\" = (SELECT SUM(Net) FROM CHRGLINE c WHERE c.Booking_No = \"Booking\".\"Booking No\"), "
            "\"Vat Amount\" = (SELECT SUM(VAT) FROM CHRGLINE c WHERE c.Booking_No = \"Booking\".\"Booking No\"), "
            "\"Gross Total\" = (SELECT SUM(Net + VAT) FROM CHRGLINE c WHERE c.Booking_No = \"Booking\".\"Booking No\") "
            "WHERE \"Booking No\" LIKE 'DB10%' AND COALESCE(\"Gross Total\", 0) = 0 AND COALESCE(\"Net Total\", 0) = 0 "
            "AND EXISTS (SELECT 1 FROM CHRGLINE c WHERE c.Booking_No = \"Booking\".\"Booking No\")"));
    // The demonstration payments (payments.sql) are in the bookings' totals, as taking them would have put them.
    const QString paid = QStringLiteral(
        "(SELECT COALESCE(SUM(pa.\"Payment\"), 0) FROM \"Payment Assignment\" pa JOIN \"Payment\" p ON p.\"Receipt "
        "No\" = pa.\"Receipt No\" "
        "WHERE pa.\"Booking No\" = \"Booking\".\"Booking No\" AND %1)");
    // The inner text is filled first, once for payments with refunds and once for deposits, and
    // both results go in through a single arg call. The percent sign of the LIKE pattern survives
    // because no digit follows it. Amounts are added as stored, deposits already returned are left
    // out, and a booking with either total set is not touched.
    Run(ADb, QStringLiteral("UPDATE \"Booking\" SET \"Total Payment\" = %1, \"Total Deposit\" = %2 "
                            "WHERE \"Booking No\" LIKE 'DB10%' AND COALESCE(\"Total Payment\", 0) = 0 AND "
                            "COALESCE(\"Total Deposit\", 0) = 0")
                 .arg(paid.arg(QStringLiteral("p.\"Type\" IN ('Payment', 'Refund')")),
                      paid.arg(QStringLiteral(
                          "p.\"Type\" IN ('Deposit', 'RefDep') AND COALESCE(p.\"Status\", '') <> 'Returned'"))));
    // One broker booking, under the tariff scheme the portal names.
    Run(ADb, QStringLiteral("UPDATE \"Booking\" SET BROKER_BOOKING_ID = 'BRK-1009', KTN_SCHEME_PKEY = 'sch-north' "
                            "WHERE \"Booking No\" = 'DB1009' AND BROKER_BOOKING_ID IS NULL"));
    // Placed after the loop above because it updates the bookings, vehicle rows and charge lines
    // by the keys created there.
    SeedDemoReturns(ADb, today);

    // Brokered bookings: DB1010 is placed with a supplier and its vehicle comes from the broker, ready to be
    // completed in one run or cancelled (the supplier is let go first); its contact is shared with the broker network.
    Run(ADb,
        QStringLiteral(
            "INSERT INTO \"Booking\" (\"Booking No\", \"Status\", \"Client No\", RIVAL_INSURANCE, VOR, TARIFF_SYSTEM, "
            "\"Required CO Date\", \"Required CO Time\", \"Required CI Date\", \"Required CI Time\", \"InvoiceSite\", "
            "\"OriginatingSite\", \"Sub Total\", \"Vat Amount\", \"Gross Total\", \"Vat Rate\", \"Net Total\", "
            "\"CResAssignStatus\", "
            "BROKER_BOOKING_ID, SUPPLIER_ID, SUPPLIER_LOCATION_ID, \"Required Group\", \"Required Rate\", \"Tariff No "
            "Used\") "
            "VALUES ('DB1010', 'BOOKING', '#C1003', 0, 0, 0, ?, '09:00', ?, '17:00', 'NTH', 'NTH', 80, 16, 96, 20, 80, "
            "'B', "
            "'BRK-1010', 'SUP-NORTH', 'LOC-1', 'A', 'STD', 'tf-std-a') ON CONFLICT (\"Booking No\") DO NOTHING"),
        {today, today + 2});
    // Follows the key pattern of the table bookings, so this hand-written booking is found in the
    // same way as the others.
    Run(ADb,
        QStringLiteral("INSERT INTO \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", "
                       "CURRENT_REG_NO, \"Status\", "
                       "\"PUDate\", \"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", \"ReturnSite\") "
                       "VALUES ('bv-db1010', 'DB1010', 1, 'DM25 NTH', 'DM25 NTH', 'BOOKING', ?, '09:00', ?, '17:00', "
                       "'NTH', 'NTH') "
                       "ON CONFLICT (\"BKVeh\") DO NOTHING"),
        {today, today + 2});
    // The single line carries the booking's whole charge: 80 net and 16 VAT make the gross of 96
    // written on the booking.
    Run(ADb,
        QStringLiteral("INSERT INTO CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) "
                       "VALUES ('DB1010-1', 'DB1010', 1, 'RENT', 80, 16) ON CONFLICT (Charge_Line_Rec_ID) DO NOTHING"));
    Run(ADb,
        QStringLiteral(
            "INSERT INTO BOOKING_CONTACT (BOOKING_CONTACT_ID, BOOKING_NO, CONTACT_NAME, CONTACT_EMAIL, CONTACT_PHONE, "
            "COMPANION_CONTACT) VALUES ('#BC1010', 'DB1010', 'Dana Fleet', 'dana@example.com', '01632 960010', 0) "
            "ON CONFLICT (BOOKING_CONTACT_ID) DO NOTHING"));
    // The hires on the road went out with a check sheet; the returned one came back with its own.
    Run(ADb, QStringLiteral("UPDATE \"BookVehicle\" SET \"PR Current Mileage\" = 18250, \"PR Fuel Level\" = 'Full', "
                            "\"PR Condition\" = 'Clean', "
                            "\"PR Spare Wheel\" = -1, \"PR Radio\" = -1, \"PR Tools\" = -1, \"PR Others\" = 0 "
                            "WHERE \"BKVeh\" IN ('bv-db1001', 'bv-db1002', 'bv-db1003', 'bv-db1004') AND \"PR Current "
                            "Mileage\" IS NULL"));
    // Applies only while DB1004 has no check-in mileage, so readings already taken, including
    // those of SeedDemoReturns, take precedence.
    Run(ADb, QStringLiteral("UPDATE \"BookVehicle\" SET \"CI Mileage\" = 18612, ci_fuel_level = '3/4', \"CI "
                            "Condition\" = 'Acceptable', "
                            "\"CI Spare Wheel\" = -1, \"CI Radio\" = -1, \"CI Tools\" = 0, \"CI Others\" = 0 "
                            "WHERE \"BKVeh\" = 'bv-db1004' AND \"CI Mileage\" IS NULL"));
    SeedDemoMoneyTabs(ADb, today);
    // Needs the clients that SeedDemoReturns fills in, because a driver is added only for a
    // booking whose client is on file as a private one. It also needs the catalogue keys corrected
    // in the vehicle loop.
    MendDemoHires(ADb);
    // DB1004's hire was inspected on the mobile both ways; the check-in window compares the two.
    Run(ADb, QStringLiteral(
                 "UPDATE \"BookVehicle\" SET PR_INSPECTION_ID = 'INSP-DB1004-OUT', CI_INSPECTION_ID = 'INSP-DB1004-IN' "
                 "WHERE \"BKVeh\" = 'bv-db1004' AND PR_INSPECTION_ID IS NULL AND CI_INSPECTION_ID IS NULL"));
}

namespace {

// A booking of the planning demonstration: days relative to today.
struct TDiaryBooking
{
    // The source of the other keys: DD4001 gives the vehicle row "bv-dd4001" and the charge line
    // "DD4001-1".
    const char* BookingNo;
    const char* Status;
    const char* ClientNo;
    const char* RegNo; // empty: no vehicle yet
    const char* Group;
    int PickUpDay;
    const char* PickUpTime;
    int ReturnDay;
    const char* ReturnTime;
    // Used for pick-up, return, invoicing and origin alike, and as the vehicle row's current site.
    const char* Site;
    // Other than zero, it also puts a garage name and an explaining comment on the booking.
    int Vor;
    const char* LockReason; // empty: not locked
    Currency Rent;
    // Stored as the outstanding balance as given, without being worked out from the rent: DD4009
    // still owes 120 on a rent of 150 and its VAT.
    Currency Balance;
    // Each of these two flags switches on its own fixed address on the vehicle row; when false,
    // the address columns stay blank.
    bool Delivery;
    bool Collection;
    const char* CResStatus; // empty: not a central-reservation booking
};

// Each status has to fit the bookings below, since nothing derives one from the other: DM26 DDC is
// ON HIRE because DD4004 has it out, and DM26 DDG is RETURNED as DD4009 is.
const TDemoVehicle DiaryVehicles[] = {
    {"DEMO20", "DM26 DDA", "HQ", "A", "Corvan", "Hatch 1.2", MM1, "READY"},
    {"DEMO21", "DM26 DDB", "NTH", "C", "Corvan", "Estate 1.6", MM2, "AVAILABLE"},
    {"DEMO22", "DM26 DDC", "STH", "LWB", "Tallis", "Transit LWB", MM3, "ON HIRE"},
    {"DEMO23", "DM26 VOR", "HQ", "C", "Corvan", "Estate 1.6", MM2, "ON HIRE"},
    {"DEMO24", "DM26 DDE", "HQ", "A", "Corvan", "Hatch 1.2", MM1, "ON HIRE"},
    {"DEMO25", "DM26 DDF", "NTH", "C", "Corvan", "Estate 1.6", MM2, "ON HIRE"},
    {"DEMO26", "DM26 DDG", "HQ", "A", "Corvan", "Hatch 1.2", MM1, "RETURNED"},
    {"DEMO27", "DM26 DDH", "STH", "A", "Corvan", "Hatch 1.2", MM1, "READY"},
};

// One booking in each status the chart and the diaries tell apart, over the coming weeks.
const TDiaryBooking DiaryBookings[] = {
    {"DD4001", "BOOKING", "#C1001", "DM26 DDA", "A", 0, "10:00", 3, "17:00", "HQ", 0, "", 120, 0, true, false, ""},
    {"DD4002", "BOOKING", "#C1002", "DM26 DDB", "C", 1, "09:00", 4, "09:00", "NTH", 0, "CUSTOMER", 150, 0, false, false,
     ""},
    {"DD4003", "UNCONFIRMED", "#C1003", "", "A", 3, "09:30", 5, "17:00", "HQ", 0, "", 80, 0, false, false, ""},
    {"DD4004", "ON HIRE", "#C1004", "DM26 DDC", "LWB", -2, "08:00", 2, "16:00", "STH", 0, "", 240, 0, false, true, ""},
    {"DD4005", "ON HIRE", "#C1001", "DM26 DDE", "A", -5, "09:00", 0, "09:00", "HQ", 0, "", 150, 0, false, false, ""},
    {"DD4006", "OVERDUE_CI", "#C1002", "DM26 DDF", "C", -7, "10:00", -1, "10:00", "NTH", 0, "", 210, 0, false, false,
     ""},
    {"DD4007", "CHECKING OUT", "#C1003", "DM26 DDH", "A", 0, "08:30", 2, "08:30", "STH", 0, "", 60, 0, false, false,
     ""},
    {"DD4008", "POSSIBLE EXT", "#C1004", "DM25 NTA", "A", -3, "09:00", 1, "09:00", "NTH", 0, "", 120, 0, false, false,
     ""},
    {"DD4009", "RETURNED", "#C1001", "DM26 DDG", "A", -6, "09:00", -1, "17:00", "HQ", 0, "", 150, 120, false, false,
     ""},
    {"DD4010", "CHECKED IN", "#C1002", "DM26 DDG", "A", -14, "09:00", -10, "17:00", "HQ", 0, "", 120, 0, false, false,
     ""},
    {"DD4011", "ON HIRE", "#C1003", "DM26 VOR", "C", -10, "09:00", 4, "17:00", "HQ", -1, "SERVICE", 0, 0, false, false,
     ""},
    {"DD4012", "BOOKING", "#C1004", "DM26 DDA", "A", 10, "09:00", 12, "17:00", "HQ", -1, "DAMAGE", 0, 0, false, false,
     ""},
    {"DD4013", "OVERDUE_PU", "#C1001", "DM26 DDH", "A", -1, "09:00", -1 + 3, "09:00", "STH", 0, "", 90, 0, false, false,
     ""},
    {"DD4014", "BOOKING", "#C1002", "DM26 DDE", "C", 14, "09:00", 21, "17:00", "HQ", 0, "", 350, 0, false, false, ""},
    {"DD4015", "BOOKING", "#C1003", "DM26 DDF", "C", 20, "09:00", 27, "17:00", "NTH", 0, "", 350, 0, false, false, ""},
    {"DD4016", "CENTRAL", "#C1004", "", "C", 6, "09:00", 8, "17:00", "STH", 0, "", 100, 0, false, false, "P"},
};

// Bookings that show the allocation chart's overlaps and site labels on "HQ" vehicles from next week:
// a hire picked up and returned at "NTH", and an unconfirmed one over its last two days.
const TDiaryBooking ChartBookings[] = {
    {"DC5001", "BOOKING", "#C1002", "DM26 DDA", "A", 5, "09:00", 8, "17:00", "NTH", 0, "", 160, 0, false, false, ""},
    {"DC5002", "UNCONFIRMED", "#C1003", "DM26 DDA", "A", 7, "09:00", 9, "17:00", "HQ", 0, "", 90, 0, false, false, ""},
    {"DC5003", "BOOKING", "#C1004", "DM26 VOR", "C", 6, "09:00", 9, "09:00", "HQ", 0, "CUSTOMER", 130, 0, false, false,
     ""},
};

// Tasks: notes with an action date, days relative to today.
struct TDiaryTask
{
    // Written both as the primary key and as the reference number of the note.
    const char* Key;
    const char* EntityName;
    // What it holds depends on the entity name: a booking number, a registration or a client
    // number.
    const char* EntityKey;
    const char* Status;
    int ActionDay;
    // A fraction of a day added to the action day: -2 with 14.0 / 24 is two days ago at 14:00.
    double ActionTime;
    const char* TargetSite;
    const char* Text;
};

// Covers tasks that are late, due today, still to come and completed, so that each of these cases
// has something to show.
const TDiaryTask DiaryTasks[] = {
    {"DDT1", "BOOKING", "DD4001", "NEW", 0, 9.0 / 24, "HQ", "Call the client to confirm the delivery address"},
    {"DDT2", "VEHICLE", "DM26 VOR", "IN PROGRESS", -2, 14.0 / 24, "HQ", "Chase the garage for the repair estimate"},
    {"DDT3", "BOOKING", "DD4006", "NEW", -1, 11.0 / 24, "NTH", "Hire overdue: phone the hirer"},
    {"DDT4", "CLIENT", "#C1003", "NEW", 3, 10.0 / 24, "STH", "Licence check due"},
    {"DDT5", "BOOKING", "DD4010", "COMPLETED", -9, 10.0 / 24, "HQ", "Damage photographs filed"},
};

// A booking of the planning demonstration with its vehicle row and its rent, days from today.
void SeedDiaryBooking(QSqlDatabase& ADb, double today, const TDiaryBooking& b)
{
    // Writes the booking first, then its vehicle row and, where there is rent, one charge line.
    // Each insert has its own conflict test, so a run that stopped halfway is completed by the
    // next one. The caller passes today as a whole day number, because day offsets and fractions
    // are added to it directly.
    const QString no = QString::fromLatin1(b.BookingNo), reg = QString::fromLatin1(b.RegNo),
                  site = QString::fromLatin1(b.Site);
    const QString cres = QString::fromLatin1(b.CResStatus);
    // There is one line at most, so the same VAT serves the booking and the line: a rent of 120
    // has 24, and a gross of 144.
    const Currency vat = VatOnNet(b.Rent, Currency(20));
    // The rent fills the rental total, subtotal and net total alike, as there is no cover here.
    // The booking is recorded as made at noon seven days before pick-up, which is the offset less
    // 7 plus half a day. A reservation status that is not empty also sets the "CResBooking" flag.
    Run(ADb,
        QStringLiteral(
            "INSERT INTO \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Required Group\", "
            "RIVAL_INSURANCE, VOR, "
            "TARIFF_SYSTEM, \"Required CO Date\", \"Required CO Time\", \"Required CI Date\", \"Required CI "
            "Time\", "
            "\"InvoiceSite\", \"OriginatingSite\", \"Rental Total\", \"Sub Total\", \"Vat Amount\", \"Gross "
            "Total\", \"Vat Rate\", "
            "\"Net Total\", OUTSTANDING_BALANCE, BOOKED_BY, BOOKED_ON, \"CResBooking\", \"CResAssignStatus\", "
            "GARAGE_NAME, "
            "\"Required Rate\", \"Comments\") "
            "VALUES (?, ?, ?, ?, 0, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 20, ?, ?, 'ADMIN', ?, ?, ?, ?, 'STD', ?) "
            "ON CONFLICT (\"Booking No\") DO NOTHING"),
        {no,
         QString::fromLatin1(b.Status),
         QString::fromLatin1(b.ClientNo),
         QString::fromLatin1(b.Group),
         b.Vor,
         today + b.PickUpDay,
         QString::fromLatin1(b.PickUpTime),
         today + b.ReturnDay,
         QString::fromLatin1(b.ReturnTime),
         site,
         site,
         money(b.Rent),
         money(b.Rent),
         money(vat),
         money(b.Rent + vat),
         money(b.Rent),
         money(b.Balance),
         today + b.PickUpDay - 7 + 0.5,
         cres.isEmpty() ? 0 : -1,
         cres.isEmpty() ? QVariant(QString()) : QVariant(cres),
         b.Vor ? QVariant(QStringLiteral("Northam Motors")) : QVariant(QString()),
         b.Vor ? QVariant(QStringLiteral("Off the road: courtesy hire while the car is repaired"))
               : QVariant(QString())});
    // The reason doubles as the switch: any text sets the lock flag to -1 and is stored as the
    // reason, and an empty one leaves the vehicle free to be changed.
    const QString lock = QString::fromLatin1(b.LockReason);
    // Flags are written as -1 or 0. An empty registration marks the row as unallocated, so a
    // booking such as DD4003 is told apart from one with a vehicle by the flag as well as by the
    // blank number.
    Run(ADb,
        QStringLiteral(
            "INSERT INTO \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", CURRENT_REG_NO, "
            "\"Status\", "
            "\"PUDate\", \"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", \"ReturnSite\", \"Current Site\", "
            "unallocated, "
            "\"Lock Allocated Reg No\", BOOKING_LOCK_REASON_ID, VOR, \"Delivery\", DELIVERY_ADDRESS_LINE_1, "
            "DELIVERY_ADDRESS_TOWN, "
            "DELIVERY_ADDRESS_POSTCODE, \"Collection\", COLLECTION_ADDRESS_LINE_1, COLLECTION_ADDRESS_TOWN, "
            "COLLECTION_ADDRESS_POSTCODE) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?) "
            "ON CONFLICT (\"BKVeh\") DO NOTHING"),
        {QStringLiteral("bv-") + no.toLower(),
         no,
         reg,
         reg,
         QString::fromLatin1(b.Status),
         today + b.PickUpDay,
         QString::fromLatin1(b.PickUpTime),
         today + b.ReturnDay,
         QString::fromLatin1(b.ReturnTime),
         site,
         site,
         site,
         reg.isEmpty() ? -1 : 0,
         lock.isEmpty() ? 0 : -1,
         lock.isEmpty() ? QVariant(QString()) : QVariant(lock),
         b.Vor,
         b.Delivery ? -1 : 0,
         b.Delivery ? QVariant(QStringLiteral("12 Mill Lane")) : QVariant(QString()),
         b.Delivery ? QVariant(QStringLiteral("Northam")) : QVariant(QString()),
         b.Delivery ? QVariant(QStringLiteral("NM1 4QT")) : QVariant(QString()),
         b.Collection ? -1 : 0,
         b.Collection ? QVariant(QStringLiteral("Unit 4, Harbour Road")) : QVariant(QString()),
         b.Collection ? QVariant(QStringLiteral("Southam")) : QVariant(QString()),
         b.Collection ? QVariant(QStringLiteral("SM2 7HD")) : QVariant(QString())});
    // Hires without rent, such as DD4011 and DD4012, get no line, since an empty charge would add
    // nothing to their zero totals.
    if (b.Rent != Currency())
        Run(ADb,
            QStringLiteral("INSERT INTO CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) "
                           "VALUES (?, ?, 1, 'RENT', ?, ?) ON CONFLICT (Charge_Line_Rec_ID) DO NOTHING"),
            {no + QStringLiteral("-1"), no, money(b.Rent), money(vat)});
}

} // namespace

// Adds the diary's vehicles, then the bookings of both tables through the same helper, then the
// tasks. DD4008 uses DM25 NTA, which SeedDemoFleet puts on file, so that function should have run
// before this one; nothing here checks it.
void SeedDemoDiary(QSqlDatabase& ADb, TDateTime ANow)
{
    const double today = std::floor(ANow.Value());
    for (const TDemoVehicle& v : DiaryVehicles) {
        const QString reg = QString::fromLatin1(v.RegNo), site = QString::fromLatin1(v.Site);
        // The clause without a column skips the vehicle on a clash with any unique key. Unlike the
        // fleet's vehicles, these get a colour but no availability periods.
        Run(ADb,
            QStringLiteral("INSERT INTO \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", CURRENT_REG_NO, "
                           "\"Base Site\", \"Current Site\", "
                           "\"Group\", \"Make\", \"Model\", MAKE_MODEL_PKEY, \"Fuel Type\", \"Colour\", \"Entry "
                           "Date\", \"Exit Date\", "
                           "\"Exit Mileage\", \"PR Current Mileage\", TRACKER_FITTED, \"BaseSiteExists\", \"Cross "
                           "Hire\", \"Pool Car\") "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, (SELECT FUEL_TYPE FROM \"Make and Model\" WHERE "
                           "\"MakeModel No\" = ?), 'Silver', "
                           "?, ?, 80000, 9000, 0, -1, 0, 0) ON CONFLICT DO NOTHING"),
            {QString::fromLatin1(v.StockCode), reg, reg, site, site, QString::fromLatin1(v.Group),
             QString::fromLatin1(v.Make), QString::fromLatin1(v.Model), QString::fromLatin1(v.MakeModel),
             QString::fromLatin1(v.MakeModel), today - 200, today + 900});
        // The 9000 miles to date match the current mileage given to the vehicle above.
        Run(ADb,
            QStringLiteral(
                "INSERT INTO \"Vehicle Stats\" (\"Registration No\", \"Status\", \"Possible Extension\", VOR, "
                "\"Starting Miles\", "
                "\"Miles to Date\", \"Predicted Miles\", \"Lost Miles\", current_fuel_level) "
                "VALUES (?, ?, 0, 0, 1000, 9000, 0, 0, 'Full') ON CONFLICT (\"Registration No\") DO NOTHING"),
            {reg, QString::fromLatin1(v.Status)});
    }
    for (const TDiaryBooking& b : DiaryBookings)
        SeedDiaryBooking(ADb, today, b);
    // These bookings share vehicles with the first table and overlap each other on purpose of the
    // chart: DC5002 starts on day 7, while DC5001 holds DM26 DDA until day 8.
    for (const TDiaryBooking& b : ChartBookings)
        SeedDiaryBooking(ADb, today, b);
    // The key and the target site are each bound twice, the site also as the place where the note
    // was taken. Notes are entered three days ago at 09:36, which is 0.4 of a day, and the action
    // time is built from the task's own day and fraction.
    for (const TDiaryTask& t : DiaryTasks)
        Run(ADb,
            QStringLiteral(
                "INSERT INTO notes_history (notes_history_pkey, reference_no, entity_name, entity_pkey, "
                "notes_history_type_pkey, "
                "dateentered, note, taken_at_site_details_id, secuserdefs_pkey, NOTE_STATUS, NOTE_VISIBILITY, "
                "ASSIGNED_TO_USER_ID, "
                "ACTION_DATETIME, TARGET_SITE_ID) VALUES (?, ?, ?, ?, 'nt-1', ?, ?, ?, 'ADMIN', ?, 0, 'ADMIN', ?, ?) "
                "ON CONFLICT (notes_history_pkey) DO NOTHING"),
            {QString::fromLatin1(t.Key), QString::fromLatin1(t.Key), QString::fromLatin1(t.EntityName),
             QString::fromLatin1(t.EntityKey), today - 3 + 0.4, QString::fromLatin1(t.Text),
             QString::fromLatin1(t.TargetSite), QString::fromLatin1(t.Status), today + t.ActionDay + t.ActionTime,
             QString::fromLatin1(t.TargetSite)});
}
