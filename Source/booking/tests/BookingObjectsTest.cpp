/*
 * Checks the booking rules at two levels. The first tests build in-memory tables with Lines(),
 * pass them to static TBookingManager methods and compare the outcome, for the merge cases as the
 * compact strings of Rows(). The later ones insert rows through the fixture's SQL, call the
 * manager or load business objects, and check totals, errors or what was stored. The final test
 * joins the two levels: quote lines from a memory table are merged into the dataset of a loaded
 * booking, which is then saved and read back on both SQLite and PostgreSQL.
 */
#include "BookingObjectsFixture.h"

#include "Common/uMemTableDefinition.h"
#include "Common/uPaymentsSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Source/booking/uBooking.h"
#include "Source/tariffs/uTariff.h"
#include "Source/tariffs/uTariffManager.h"
#include "Source/tariffs/uTariffPeriod.h"
#include "Source/tariffs/uTariffTemplate.h"
#include "Source/tariffs/uTariffTemplateItem.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Exceptions.h"

namespace {

struct TLine
{
    const char* Key; // Charge_Line_Rec_ID
    const char* ItemRef;
    double Net;
    // Text, so that a row can have an empty rate, which is a different input from "0".
    const char* Rate;
};

// A charge-line table of the columns the merge and the request items read.
std::unique_ptr<TkbmMemTable> Lines(const QList<TLine>& ARows, bool AWithThirdParty = false)
{
    std::unique_ptr<TkbmMemTable> t(MemTableManager()->NewMemTable(false));
    auto add = [&t](const char* AName, int ASize, TFieldType AType) {
        MemTableManager()->AddFieldDef(t.get(), QString::fromLatin1(AName), ASize, AType);
    };
    add("Charge_Line_Rec_ID", 10, ftString);
    add("Item_Ref", 10, ftString);
    add("Net", 0, ftCurrency);
    add("Rate1", 60, ftString);
    add("Period_ID", 38, ftString);
    add("RateIsAltered", 0, ftSmallint);
    add("No_Items", 0, ftFloat);
    add("No_Units", 0, ftInteger);
    add("NO_UNITS_MODIFIED", 0, ftSmallint);
    add("RATE_CALC_DESCRIPTION", 100, ftString);
    add("RATE_CALC_DESCRIPTION_MODIFIED", 0, ftSmallint);
    add("OVERRIDE_VAT_PERIOD_ID", 38, ftString);
    // Left out unless asked for, because the column's mere presence changes what
    // BuildQuoteRequestItems selects: without it both payers would get the same lines, with it a
    // line goes to the payer its value names.
    if (AWithThirdParty)
        add("BILL_THIRD_PARTY", 0, ftBoolean);
    // The columns have to be defined before the table opens. With no rows given the result is an
    // open, empty table, which the merge treats differently from one with rows.
    t->Open();
    for (const TLine& r : ARows) {
        t->Append();
        t->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->SetAsString(QString::fromLatin1(r.Key));
        t->FieldByName(QStringLiteral("Item_Ref"))->SetAsString(QString::fromLatin1(r.ItemRef));
        t->FieldByName(QStringLiteral("Net"))->SetAsFloat(r.Net);
        t->FieldByName(QStringLiteral("Rate1"))->SetAsString(QString::fromLatin1(r.Rate));
        // A line starts out as unmodified, with real zeros in the flags. Period_ID, No_Items,
        // No_Units, the description, the VAT override and BILL_THIRD_PARTY stay unassigned until a
        // test fills them.
        for (const char* flag : {"RateIsAltered", "NO_UNITS_MODIFIED", "RATE_CALC_DESCRIPTION_MODIFIED"})
            t->FieldByName(QString::fromLatin1(flag))->SetAsInteger(0);
        t->Post();
    }
    return t;
}

// "key:item:net" of every row in the table's order.
QStringList Rows(TDataSet* ATable)
{
    // Moves the table's own cursor and leaves it at the end, so a caller that needs a position
    // must set it again. QString::number drops trailing zeros: a net of 100 prints as "100" and -5
    // as "-5".
    QStringList rows;
    for (ATable->First(); !ATable->Eof(); ATable->Next())
        rows << ATable->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->AsString() + u':'
                    + ATable->FieldByName(QStringLiteral("Item_Ref"))->AsString() + u':'
                    + QString::number(ATable->FieldByName(QStringLiteral("Net"))->AsFloat());
    return rows;
}

} // namespace

// Two lines without a payer column carry different mixes of values and flags, so that each
// expectation below can be traced to one field. A second table then has the payer column and is
// asked for once per payer.
TEST(QuoteRequestItems, TakeTheLinesOfThePayerWithTheirChangesOnly)
{
    std::unique_ptr<TkbmMemTable> plain = Lines({{"L1", "RENT", 100, ""}, {"L2", "CDW", 10, "12"}});
    plain->First();
    plain->Edit();
    // -1 is the value that counts as true here, as in the description flag of the second line.
    plain->FieldByName(QStringLiteral("RateIsAltered"))->SetAsInteger(-1);
    // The units flag of this row is still 0, so the 4 must be held back and no_units come out
    // null. No_Items and Period_ID have no such flag and go through as they are.
    plain->FieldByName(QStringLiteral("No_Units"))->SetAsInteger(4);
    plain->FieldByName(QStringLiteral("No_Items"))->SetAsFloat(2);
    plain->FieldByName(QStringLiteral("Period_ID"))->SetAsString(QStringLiteral("P1"));
    plain->FieldByName(QStringLiteral("OVERRIDE_VAT_PERIOD_ID"))->SetAsString(QStringLiteral("vp-2011"));
    plain->Post();
    plain->Last();
    plain->Edit();
    plain->FieldByName(QStringLiteral("No_Units"))->SetAsInteger(9); // not modified: not sent
    // The value 1 separates two tests made on the same flag: being non-zero it lets the 9 through,
    // but not being -1 it leaves no_units_modified false. A value of -1 would satisfy both and
    // hide the difference.
    plain->FieldByName(QStringLiteral("NO_UNITS_MODIFIED"))->SetAsInteger(1);
    plain->FieldByName(QStringLiteral("RATE_CALC_DESCRIPTION"))->SetAsString(QStringLiteral("my text"));
    // With this flag set the text is sent. On the first line it is 0, and the description there is
    // expected to be null.
    plain->FieldByName(QStringLiteral("RATE_CALC_DESCRIPTION_MODIFIED"))->SetAsInteger(-1);
    plain->Post();

    std::unique_ptr<TkbmMemTable> items(TBookingManager::BuildQuoteRequestItems(plain.get(), false));
    ASSERT_EQ(items->RecordCount(), 2) << "no BILL_THIRD_PARTY: every line";
    items->First();
    EXPECT_EQ(items->FieldByName(QStringLiteral("item_ref"))->AsString(), QStringLiteral("RENT"));
    EXPECT_EQ(items->FieldByName(QStringLiteral("rate"))->AsString(), QStringLiteral("0")) << "empty rate";
    EXPECT_TRUE(items->FieldByName(QStringLiteral("modified"))->AsBoolean());
    EXPECT_TRUE(items->FieldByName(QStringLiteral("no_units"))->IsNull()) << "units not modified";
    EXPECT_EQ(items->FieldByName(QStringLiteral("no_items"))->AsInteger(), 2);
    EXPECT_EQ(items->FieldByName(QStringLiteral("period_id"))->AsString(), QStringLiteral("P1"));
    EXPECT_EQ(items->FieldByName(QStringLiteral("override_vat_period_id"))->AsString(), QStringLiteral("vp-2011"));
    EXPECT_TRUE(items->FieldByName(QStringLiteral("description"))->IsNull());
    items->Next();
    EXPECT_EQ(items->FieldByName(QStringLiteral("rate"))->AsString(), QStringLiteral("12"));
    EXPECT_EQ(items->FieldByName(QStringLiteral("no_units"))->AsInteger(), 9) << "any non-zero flag sends the units";
    EXPECT_FALSE(items->FieldByName(QStringLiteral("no_units_modified"))->AsBoolean()) << "only -1 is modified";
    EXPECT_EQ(items->FieldByName(QStringLiteral("description"))->AsString(), QStringLiteral("my text"));
    EXPECT_TRUE(items->FieldByName(QStringLiteral("description_modified"))->AsBoolean());
    EXPECT_TRUE(items->FieldByName(QStringLiteral("override_vat_period_id"))->IsNull());

    std::unique_ptr<TkbmMemTable> split = Lines({{"L1", "RENT", 100, "50"}, {"L2", "CDW", 10, "12"}}, true);
    // Both rows get an explicit value, since Lines() leaves the added column unassigned and the
    // test is about true and false, not null.
    split->First();
    split->Edit();
    split->FieldByName(QStringLiteral("BILL_THIRD_PARTY"))->SetAsBoolean(true);
    split->Post();
    split->Last();
    split->Edit();
    split->FieldByName(QStringLiteral("BILL_THIRD_PARTY"))->SetAsBoolean(false);
    split->Post();
    // Asked for false, the table must yield CDW alone; asked for true, RENT alone. The two
    // requests share one source table, so the first call must leave it usable for the second.
    for (bool thirdParty : {false, true}) {
        std::unique_ptr<TkbmMemTable> taken(TBookingManager::BuildQuoteRequestItems(split.get(), thirdParty));
        ASSERT_EQ(taken->RecordCount(), 1);
        taken->First();
        EXPECT_EQ(taken->FieldByName(QStringLiteral("item_ref"))->AsString(),
                  thirdParty ? QStringLiteral("RENT") : QStringLiteral("CDW"));
    }
}

// Runs a table of merges, in which the target has rows in each case. The first four have an empty
// source and deletion switched off, so a change there comes from the removal of duplicates within
// the target. The other four have a source and show updating, deleting, keeping and appending.
TEST(MergeChargeLines, DuplicatesMissingRowsAndUpdates)
{
    const struct
    {
        const char* Case;
        // Name of the column that rows are matched on. Two target rows with the same value in it
        // are duplicates, and the first one stays: of T1 with net 10 and T2 with net 11, both CDW,
        // T1 is left.
        const char* Key;
        QList<TLine> Target, Source;
        // Removes target rows whose key value does not occur in the source, such as FUEL and ADMIN
        // when the source has RENT alone.
        bool DeleteMissing;
        // Key values, not record IDs, that are spared when missing rows are deleted: with FUEL
        // listed, T2 stays while ADMIN still goes.
        QStringList Keep;
        // Tells "no list" from "an empty list": when false the merge is given a null pointer,
        // whatever Keep holds.
        bool UseKeep;
        QStringList Expected; // as the target is ordered after the merge: on the key
    } cases[] = {
        {"a second row of an item is deleted",
         "Item_Ref",
         {{"T1", "CDW", 10, ""}, {"T2", "CDW", 11, ""}},
         {},
         false,
         {},
         false,
         {"T1:CDW:10"}},
        {"unless it is a RENT line without a positive net",
         "Item_Ref",
         {{"T1", "RENT", 100, ""}, {"T2", "RENT", 0, ""}, {"T3", "RENT", -5, ""}},
         {},
         false,
         {},
         false,
         {"T1:RENT:100", "T2:RENT:0", "T3:RENT:-5"}},
        {"a first row with an empty key is a duplicate",
         "Rate1",
         {{"T1", "CDW", 10, ""}, {"T2", "ADDRV", 8, "8"}},
         {},
         false,
         {},
         false,
         {"T2:ADDRV:8"}},
        {"unless it is a RENT line without a positive net",
         "Rate1",
         {{"T1", "RENT", 0, ""}, {"T2", "ADDRV", 8, "8"}},
         {},
         false,
         {},
         false,
         {"T1:RENT:0", "T2:ADDRV:8"}},
        {"missing rows go without a keep list",
         "Item_Ref",
         {{"T1", "RENT", 100, ""}, {"T2", "FUEL", 30, ""}, {"T3", "ADMIN", 25, ""}},
         {{"S1", "RENT", 120, ""}},
         true,
         {},
         false,
         {"T1:RENT:120"}},
        {"a keep list keeps its rows",
         "Item_Ref",
         {{"T1", "RENT", 100, ""}, {"T2", "FUEL", 30, ""}, {"T3", "ADMIN", 25, ""}},
         {{"S1", "RENT", 120, ""}},
         true,
         {"FUEL"},
         true,
         {"T2:FUEL:30", "T1:RENT:120"}},
        {"without delete-missing every row stays",
         "Item_Ref",
         {{"T1", "RENT", 100, ""}, {"T2", "FUEL", 30, ""}},
         {{"S1", "RENT", 120, ""}},
         false,
         {},
         false,
         {"T2:FUEL:30", "T1:RENT:120"}},
        {"a new item is appended with the source's key",
         "Item_Ref",
         {{"T1", "RENT", 100, ""}},
         {{"S1", "RENT", 100, ""}, {"S2", "CDW", 12, ""}},
         false,
         {},
         false,
         {"S2:CDW:12", "T1:RENT:100"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        std::unique_ptr<TkbmMemTable> target = Lines(c.Target);
        std::unique_ptr<TkbmMemTable> source = Lines(c.Source);
        TBookingManager::MergeChargeLines(source.get(), target.get(), c.UseKeep ? &c.Keep : nullptr, c.DeleteMissing,
                                          QString::fromLatin1(c.Key));
        // The order is checked along with the content. With Item_Ref as the key FUEL sorts before
        // RENT, so T2 comes ahead of T1 although it was added later. "T1:RENT:120" also shows that
        // an updated row takes the source's net of 120 but keeps its own ID rather than S1.
        EXPECT_EQ(Rows(target.get()), c.Expected);
    }
}

// An empty target takes a path of its own, without matching or duplicate removal; the tests of a
// bad source then follow on the same tables.
TEST(MergeChargeLines, CopiesIntoAnEmptyOrClosedTargetAndRefusesABadSource)
{
    // Two RENT lines with positive nets would be duplicates under the rule tested above. Both
    // arriving in the target is what shows that an empty one is filled by a straight copy.
    std::unique_ptr<TkbmMemTable> source = Lines({{"S1", "RENT", 100, ""}, {"S2", "RENT", 90, ""}});
    std::unique_ptr<TkbmMemTable> empty = Lines({});
    TBookingManager::MergeChargeLines(source.get(), empty.get(), nullptr, true, QStringLiteral("Item_Ref"));
    EXPECT_EQ(Rows(empty.get()), (QStringList{"S1:RENT:100", "S2:RENT:90"})) << "copied as they are";
    std::unique_ptr<TkbmMemTable> closed = Lines({});
    // The column definitions remain but the table is not open, so the merge itself has to open it
    // before the two rows can be counted.
    closed->Close();
    TBookingManager::MergeChargeLines(source.get(), closed.get(), nullptr, true, QStringLiteral("Item_Ref"));
    EXPECT_EQ(closed->RecordCount(), 2);

    // The first merge left two rows in this target, so the call is no longer a copy into an empty
    // table. It has to match on the key, and neither table has a column of that name.
    EXPECT_THROW(TBookingManager::MergeChargeLines(source.get(), empty.get(), nullptr, false, QStringLiteral("NOPE")),
                 EBookingManager);
    // Done last, as the calls above need the source open. The general Exception is expected here,
    // so the test does not settle which layer raises the error.
    source->Close();
    EXPECT_THROW(
        TBookingManager::MergeChargeLines(source.get(), empty.get(), nullptr, false, QStringLiteral("Item_Ref")),
        Exception);
}

TEST(MergeChargeLines, TheRecordKeyIsNeverOverwritten)
{
    // Both rows are RENT lines, so the merge updates one in place: the net goes from 100 to 150
    // and the rate from 50 to 75, while the ID stays T1 and S9 is dropped. The saving test at the
    // end relies on this, as its stored line L1 must be updated and not replaced.
    std::unique_ptr<TkbmMemTable> target = Lines({{"T1", "RENT", 100, "50"}});
    std::unique_ptr<TkbmMemTable> source = Lines({{"S9", "RENT", 150, "75"}});
    TBookingManager::MergeChargeLines(source.get(), target.get(), nullptr, false, QStringLiteral("Item_Ref"));
    target->First();
    EXPECT_EQ(target->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->AsString(), QStringLiteral("T1"));
    EXPECT_EQ(target->FieldByName(QStringLiteral("Rate1"))->AsString(), QStringLiteral("75"));
    EXPECT_EQ(target->FieldByName(QStringLiteral("Net"))->AsFloat(), 150);
}

TEST(MilesDriven, CountsOnlyRowsWithAHigherCheckInReading)
{
    std::unique_ptr<TkbmMemTable> rows(MemTableManager()->NewMemTable(false));
    MemTableManager()->AddFieldDef(rows.get(), QStringLiteral("PR Current Mileage"), 0, ftInteger);
    MemTableManager()->AddFieldDef(rows.get(), QStringLiteral("CI Mileage"), 0, ftInteger);
    rows->Open();
    // The sum is 250 from 1000 to 1250 plus 30 from 10 to 40, so 280. Counting the vehicle with a
    // check-in of 0 would take 2000 off, and equal readings add nothing. The first entry is
    // written as a std::pair because bare braces alone give the list no element type.
    for (auto [out, in] : {std::pair{1000, 1250}, {2000, 0}, {500, 500}, {10, 40}})
        rows->AppendRecord({out, in});
    // A row in the middle, where a plain walk over the table would not leave the cursor, so the
    // position check means something.
    rows->SetRecNo(2);
    EXPECT_EQ(TBookingManager::GetMilesDriven(rows.get()), 280);
    EXPECT_EQ(rows->RecNo(), 2) << "the position is kept";
}

// ------------------------------------------------------------ with the server

namespace {

// The statement is put together as text, so a quote in the number is doubled: O'B is written as
// 'O''B'. The tariff placeholder has no quotes around it in the template, because an empty tariff
// must become the keyword NULL and not a string. The tariff number itself is not escaped, so pass
// one without quotes.
void AddBooking(BookingObjectsTest& ATest, const QString& ANo, const QString& ATariffNo = QString())
{
    ATest.Sql(QStringLiteral(
                  "INSERT INTO \"Booking\" (\"Booking No\", \"Client No\", \"Tariff No Used\") VALUES ('%1', 'C1', %2)")
                  .arg(QString(ANo).replace(u'\'', QStringLiteral("''")),
                       ATariffNo.isEmpty() ? QStringLiteral("NULL") : u'\'' + ATariffNo + u'\''));
}

// The registration ties rows of different bookings together, while the status decides whether a
// lookup counts them. The sequence number is fixed at 1, so rows of one booking differ by key.
void AddVehicleRow(BookingObjectsTest& ATest, const QString& AKey, const QString& ABookingNo, const QString& AReg,
                   const QString& AStatus)
{
    ATest.Sql(QStringLiteral(
                  "INSERT INTO \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"RegistrationNo\", \"Status\", \"SeqNo\") "
                  "VALUES ('%1', '%2', '%3', '%4', 1)")
                  .arg(AKey, ABookingNo, AReg, AStatus));
}

// No booking has to be added for the line's number; a test below uses that for a line of TB9. The
// texts are filled in by one call, then net and VAT, as each further arg() takes the lowest
// placeholder left.
void AddLine(BookingObjectsTest& ATest, const QString& AKey, const QString& ABookingNo, const QString& AItem,
             double ANet, double AVat = 0)
{
    ATest.Sql(QStringLiteral("INSERT INTO CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) "
                             "VALUES ('%1', '%2', 1, '%3', %4, %5)")
                  .arg(AKey, QString(ABookingNo).replace(u'\'', QStringLiteral("''")), AItem)
                  .arg(ANet)
                  .arg(AVat));
}

} // namespace

TEST_F(BookingObjectsTest, AVehicleOnAnotherBookingIsFoundWhicheverRowComesFirst)
{
    AddBooking(*this, QStringLiteral("TB1"));
    AddBooking(*this, QStringLiteral("TB2"));
    // This booking's own row sorts first.
    AddVehicleRow(*this, QStringLiteral("V1"), QStringLiteral("TB1"), QStringLiteral("AB12CDE"),
                  QStringLiteral("ON HIRE"));
    AddVehicleRow(*this, QStringLiteral("V2"), QStringLiteral("TB2"), QStringLiteral("AB12CDE"),
                  QStringLiteral("CHECKING OUT"));
    AddVehicleRow(*this, QStringLiteral("V3"), QStringLiteral("TB2"), QStringLiteral("XY99ZZZ"),
                  QStringLiteral("ON HIRE"));
    TBookingManager* manager = TBookingManager::GetInstance();
    QString other;
    // V2 is CHECKING OUT and not ON HIRE, so a vehicle being checked out counts as in use too. The
    // asking booking's own row V1 matches the registration as well and has to be passed over to
    // reach it.
    EXPECT_TRUE(manager->IsVehicleInUseElsewhere(QStringLiteral("TB1"), QStringLiteral("AB12CDE"), other));
    EXPECT_EQ(other, QStringLiteral("TB2"));
    // Without this, TB2 left over from the first call would satisfy the second comparison even if
    // nothing had been assigned.
    other.clear();
    EXPECT_TRUE(manager->IsVehicleCheckingOutElsewhere(QStringLiteral("TB1"), QStringLiteral("AB12CDE"), other));
    EXPECT_EQ(other, QStringLiteral("TB2"));
    EXPECT_FALSE(manager->IsVehicleInUseElsewhere(QStringLiteral("TB2"), QStringLiteral("XY99ZZZ"), other))
        << "on hire on the same booking";
    EXPECT_FALSE(manager->IsVehicleCheckingOutElsewhere(QStringLiteral("TB2"), QStringLiteral("XY99ZZZ"), other));
    EXPECT_FALSE(manager->IsVehicleInUseElsewhere(QStringLiteral("TB1"), QStringLiteral("NOSUCH"), other));
}

// The amounts are chosen so that a payment counted wrongly shifts a total by a recognisable
// figure: 300 for the returned deposit, 999 for the type in lower case, which does not match
// "Payment".
TEST_F(BookingObjectsTest, PaymentTotalsLeaveOutReturnedDepositsAndUnknownTypes)
{
    AddBooking(*this, QStringLiteral("TB1"));
    const struct
    {
        const char* Receipt;
        const char* Type;
        const char* Status;
        double Amount;
    } payments[] = {
        {"R1", "Payment", "", 100},         {"R2", "Refund", "", -20}, {"R3", "Deposit", "HELD", 250},
        {"R4", "Deposit", "Returned", 300}, {"R5", "RefDep", "", -50}, {"R6", "payment", "", 999},
    };
    // A receipt takes two rows: the payment with its type and status, and the assignment that
    // links its amount to the booking.
    for (const auto& p : payments) {
        Sql(QStringLiteral("INSERT INTO \"Payment\" (\"Receipt No\", \"Type\", \"Status\", \"Payment\") VALUES ('%1', "
                           "'%2', '%3', %4)")
                .arg(QString::fromLatin1(p.Receipt), QString::fromLatin1(p.Type), QString::fromLatin1(p.Status))
                .arg(p.Amount));
        // The first placeholder occurs twice and both are replaced by the same receipt number, so
        // R1 gets the assignment number AR1.
        Sql(QStringLiteral("INSERT INTO \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking "
                           "No\", \"Payment\") "
                           "VALUES ('A%1', '%1', 'TB1', %2)")
                .arg(QString::fromLatin1(p.Receipt))
                .arg(p.Amount));
    }
    // Sets the two amounts the balance starts from. Of the gross total 100 - 80 = 20 is still
    // open, and of the required deposit 250 - 200 = 50, which makes the 70 expected below.
    Sql(QStringLiteral(
        "UPDATE \"Booking\" SET \"Gross Total\" = 100, \"Required Deposit\" = 250 WHERE \"Booking No\" = 'TB1'"));
    // The new totals are written to the booking row, so the test reads them back with a query.
    // Payments come to 100 - 20 = 80 and deposits to 250 - 50 = 200.
    TBookingManager::GetInstance()->UpdateBookingPaymentTotals(QStringLiteral("TB1"));
    const TResultSet row =
        Sql(QStringLiteral("SELECT \"Total Payment\", \"Total Deposit\", OUTSTANDING_BALANCE FROM \"Booking\" "
                           "WHERE \"Booking No\" = 'TB1'"));
    ASSERT_EQ(row.Rows.size(), 1);
    EXPECT_EQ(row.Rows[0].value(0).value<Currency>(), Currency(80)) << "payment and refund";
    EXPECT_EQ(row.Rows[0].value(1).value<Currency>(), Currency(200)) << "the held deposit and the refund of one";
    EXPECT_EQ(row.Rows[0].value(2).value<Currency>(), Currency(70)) << "the stored balance follows the payments";
}

TEST_F(BookingObjectsTest, LoadsWrapTheirErrorsAndChargeLinesFollowTheBookings)
{
    AddBooking(*this, QStringLiteral("TB1"));
    AddBooking(*this, QStringLiteral("O'B"));
    AddLine(*this, QStringLiteral("L1"), QStringLiteral("TB1"), QStringLiteral("RENT"), 100, 20);
    AddLine(*this, QStringLiteral("L2"), QStringLiteral("O'B"), QStringLiteral("CDW"), 10, 2);
    // Belongs to a booking that is not loaded, so that the count of one line below shows the lines
    // are limited to the loaded booking.
    AddLine(*this, QStringLiteral("L3"), QStringLiteral("TB9"), QStringLiteral("CDW"), 10, 2);

    std::unique_ptr<TBooking> booking = TBookingManager::GetInstance()->NewBooking();
    // The second argument asks for the charge lines in the same call, and the quote in the number
    // has to survive both queries.
    booking->LoadBooking(QStringLiteral("O'B"), true);
    ASSERT_TRUE(booking->GetChargeLinesActive());
    EXPECT_EQ(booking->GetChargeLines()->GetItemRef(), QStringLiteral("CDW")) << "a quote in the number stays a value";
    EXPECT_EQ(booking->GetChargeLines()->GetDataset()->RecordCount(), 1);
    EXPECT_EQ(booking->GetPkey(), QStringLiteral("O'B"));

    std::unique_ptr<TBooking> none = TBookingManager::GetInstance()->NewBooking();
    // Loading an unknown number without its lines raises nothing; the empty result shows when the
    // charge lines are asked for.
    none->LoadBooking(QStringLiteral("TB404"), false);
    try {
        // The message is part of the check, hence a try block in place of EXPECT_THROW. FAIL()
        // returns from the test and does not throw, so the handler below cannot swallow it.
        none->LoadChargeLines();
        FAIL();
    } catch (const EBooking& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to load Charge Lines for Bookings, no bookings loaded."));
    }
    EXPECT_TRUE(TBookingManager::GetInstance()->NewBooking()->GetPkey().isEmpty()) << "no Booking No field yet";
    try {
        // The same unknown number, now with its lines in one call: the error arrives as an
        // EBookingManager that names the booking. Just the start of the message is compared, since
        // the text after it comes from the inner error.
        TBookingManager::GetInstance()->NewBooking()->LoadBooking(QStringLiteral("TB404"), true);
        FAIL();
    } catch (const EBookingManager& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Unable to load Booking \"TB404\": ")))
            << e.Message().toStdString();
    }
}

TEST_F(BookingObjectsTest, InsuranceChargesCountOnlyWhenInsurancePaymentsAreSplit)
{
    AddBooking(*this, QStringLiteral("TB1"));
    // The total counts net plus VAT, so this line gives 10 + 2 = 12. The RENT line would add 120
    // if the item category were ignored. That CDW is in category INS and RENT is not has to come
    // from the fixture's data.
    AddLine(*this, QStringLiteral("L1"), QStringLiteral("TB1"), QStringLiteral("CDW"), 10, 2);
    AddLine(*this, QStringLiteral("L2"), QStringLiteral("TB1"), QStringLiteral("RENT"), 100, 20);
    TBookingManager* manager = TBookingManager::GetInstance();
    EXPECT_EQ(manager->GetInsuranceChargeTotal(QStringLiteral("TB1")), Currency(0)) << "not split";
    Sql(
        QStringLiteral("INSERT INTO configuration (configuration_name, configuration_value) VALUES "
                       "('PAYMENT_SPLIT_INSURANCE_PAYMENTS', 'True'), ('PAYMENT_INSURANCE_ITEM_CATEGORY_ID', 'INS')"));
    // Settings are held in shared objects that outlive a call. Both are released after the insert,
    // so that the next total is worked out from the new rows and not from what the first call saw.
    FreeQuorvelConfigManager();
    TQuorvelDBConfigRepositoryServiceHelper::ReleaseInstance();
    EXPECT_EQ(manager->GetInsuranceChargeTotal(QStringLiteral("TB1")), Currency(12));
}

TEST_F(BookingObjectsTest, TemplateItemsAndPeriodsOfABookedTariffCannotBeDeleted)
{
    const QString tmplKey = QStringLiteral("5d1a0c2e-7b3f-4e8a-9c10-000000000001");
    // Gives each stage an object of its own, so that neither the deletions nor the flag set on the
    // first one carry over to the second.
    auto load = [&] {
        std::unique_ptr<TTariffTemplate> tmpl = TTariffManager::GetInstance()->NewTariffTemplate();
        tmpl->LoadTariffTemplateByID(tmplKey, true);
        return tmpl;
    };
    std::unique_ptr<TTariffTemplate> unbooked = load();
    // Switched on although nothing is booked, which shows that the booking is what blocks a
    // deletion, not the flag by itself.
    unbooked->GetItems()->CheckBookingsOnDelete = true;
    unbooked->GetItems()->First();
    EXPECT_NO_THROW(unbooked->GetItems()->Delete()) << "no booking yet";
    // Periods are tested without setting a flag, here and after the booking is added, where the
    // same call must be refused.
    EXPECT_NO_THROW(unbooked->GetPeriods()->Delete());

    // The link runs from the booking to its tariff and from there to the template, so this row is
    // enough to lock the template's items. It depends on tf-std-c being based on the template
    // loaded above.
    AddBooking(*this, QStringLiteral("TB1"), QStringLiteral("tf-std-c"));
    std::unique_ptr<TTariffTemplate> booked = load();
    // Counted before the deletions, so the checks hold for whatever number of items the fixture's
    // template has.
    const int items = booked->GetItems()->GetDataset()->RecordCount();
    booked->GetItems()->Delete(); // the flag is off
    EXPECT_EQ(booked->GetItems()->GetDataset()->RecordCount(), items - 1);
    booked->GetItems()->CheckBookingsOnDelete = true;
    try {
        booked->GetItems()->Delete();
        FAIL();
    } catch (const ETariffTemplateItem& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Unable to delete tariff template item. The tariff template has been assigned "
                                 "to a tariff which is used by one or more bookings."));
    }
    // Still one less than at the start: the deletion with the flag off went through, and the
    // refused one must leave its row in place.
    EXPECT_EQ(booked->GetItems()->GetDataset()->RecordCount(), items - 1);
    try {
        booked->GetPeriods()->Delete();
        FAIL();
    } catch (const ETariffPeriod& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Unable to delete tariff period. The tariff template has been assigned to a "
                                 "tariff which is used by a booking(s)."));
    }

    // The tariff itself: no other tariff depends on it, but a booking uses it.
    std::unique_ptr<TTariff> tariff = TTariffManager::GetInstance()->NewTariff();
    tariff->LoadTariffByTariffID(QStringLiteral("tf-std-c"), false);
    EXPECT_THROW(tariff->Delete(), ETariff);
}

// The lines a quote returns merged into a booking's stored lines and saved with it.
TEST_P(BookingBackendTest, MergedQuoteLinesAreSavedWithTheBooking)
{
    AddBooking(*this, QStringLiteral("TB1"));
    AddBooking(*this, QStringLiteral("TB2"));
    AddLine(*this, QStringLiteral("L1"), QStringLiteral("TB1"), QStringLiteral("RENT"), 100, 20);
    AddLine(*this, QStringLiteral("L2"), QStringLiteral("TB1"), QStringLiteral("CDW"), 10, 2);
    AddLine(*this, QStringLiteral("L3"), QStringLiteral("TB1"), QStringLiteral("CDW"), 11, 2);
    AddLine(*this, QStringLiteral("L4"), QStringLiteral("TB1"), QStringLiteral("FUEL"), 30, 6);
    // A line of another booking, which must be absent from the loaded lines and still be stored
    // after the save.
    AddLine(*this, QStringLiteral("L9"), QStringLiteral("TB2"), QStringLiteral("RENT"), 70, 14);

    std::unique_ptr<TBooking> booking = TBookingManager::GetInstance()->NewBooking();
    booking->LoadBooking(QStringLiteral("TB1"), true);
    // A plain pointer to the dataset the booking works on, not a copy: the merge changes it
    // directly and Save() then finds the changes there. Use it while the booking object exists.
    TDataSet* lines = booking->GetChargeLines()->GetDataset();
    ASSERT_EQ(lines->RecordCount(), 4) << "only this booking's lines";

    std::unique_ptr<TkbmMemTable> quote = Lines({{"Q1", "RENT", 120, "120"}, {"Q2", "ADDRV", 8, "8"}});
    quote->First();
    while (!quote->Eof()) {
        // Gives the quote lines the IDs they would be stored under: N plus the first four letters
        // of the item, so RENT becomes NRENT and ADDRV becomes NADDR. NADDR is stored, as ADDRV is
        // new to the booking; NRENT is not, as the booking's RENT line keeps L1.
        quote->Edit();
        quote->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))
            ->SetAsString(QStringLiteral("N") + quote->FieldByName(QStringLiteral("Item_Ref"))->AsString().left(4));
        quote->Post();
        quote->Next();
    }
    // FUEL is on the booking but not in the quote, just like CDW. Without this entry L4 would be
    // deleted along with it.
    const QStringList keep{QStringLiteral("FUEL")};
    TBookingManager::MergeChargeLines(quote.get(), lines, &keep, true, QStringLiteral("Item_Ref"));
    // A merged line of a new item belongs to the booking.
    ASSERT_TRUE(lines->Locate(QStringLiteral("Item_Ref"), QStringLiteral("ADDRV")));
    // Locate has left the cursor on the appended row. Its result is asserted because a miss would
    // let this edit change some other line.
    lines->Edit();
    // The quote table has no Booking_No column, so the merge could not fill it. Without it the row
    // would not be found by the query for TB1 below.
    lines->FieldByName(QStringLiteral("Booking_No"))->SetAsString(QStringLiteral("TB1"));
    // These two are not among the columns of Lines() either, so the appended row gets its zeros
    // here, before it is saved.
    for (const char* flag : {"PeriodIsAltered", "RateIsPercentOfRental"})
        lines->FieldByName(QString::fromLatin1(flag))->SetAsInteger(0);
    lines->Post();
    booking->Save();

    const TResultSet stored =
        Sql(QStringLiteral("SELECT Charge_Line_Rec_ID, Item_Ref, Net FROM CHRGLINE WHERE Booking_No = 'TB1' "
                           "ORDER BY Item_Ref"));
    QStringList rows;
    // The net goes through Currency and a double, so that 8 prints as "8" whatever type or number
    // of decimals the backend returns.
    for (const QVariantList& r : stored.Rows)
        rows << r.value(0).toString() + u':' + r.value(1).toString() + u':'
                    + QString::number(r.value(2).value<Currency>().ToDouble());
    EXPECT_EQ(rows, (QStringList{"NADDR:ADDRV:8", "L4:FUEL:30", "L1:RENT:120"}))
        << "the second CDW went as a duplicate, the first as missing; FUEL kept; RENT updated under its own key";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CHRGLINE WHERE Booking_No = 'TB2'")), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, BookingBackendTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             // Names the two runs in the test report, which would otherwise be
                             // numbered. GoogleTest accepts letters, digits and underscores in
                             // such names, so a new backend needs a name of that kind.
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });
