/*
 * Checks how a booking's charge lines are shared between its client and a third party, and how
 * that share is saved. Each test writes configuration rows with Exec, then loads "B1" through
 * Loaded and works on the resulting module. Rows must therefore be in the database before Loaded
 * runs. Results are read either from the module's datasets and split totals or, after SaveBooking,
 * straight from the tables with Value.
 */
#include "BookingModuleFixture.h"

#include "Source/billing/uSplitBillingConfiguration.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Exceptions.h"

namespace {

class SplitBillingTest : public BookingModuleTest
{
protected:
    // Four lines: L1 RENT and L2 CDW of the fixture, L3 FUEL 30 + 6 and L4 INS 5 + 1; the
    // client pays CDW and FUEL itself; L1 is assigned to the client, L2 to the third party "#T1".
    void Prepare(bool ASplit)
    {
        Exec(
            QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) values "
                           "('L3', 'B1', 3, 'FUEL', 30, 6)"));
        Exec(
            QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) values "
                           "('L4', 'B1', 4, 'INS', 5, 1)"));
        // The header totals match the four lines: net 100 + 10 + 30 + 5 = 145, VAT 20 + 2 + 6 + 1
        // = 29, gross 174.
        Exec(
            QStringLiteral("update \"Booking\" set \"Sub Total\" = 145, \"Vat Amount\" = 29, \"Gross Total\" = 174, "
                           "\"Net Total\" = 145"));
        // Booleans are stored as -1 and 0. The third party is written in both cases, so a test
        // with false differs from one with true in the switch alone.
        Exec(QStringLiteral("insert into split_billing_booking_configuration (BOOKING_ID, SPLIT_BILL_BOOKING, "
                            "THIRD_PARTY_ID) values ('B1', %1, '#T1')")
                 .arg(ASplit ? -1 : 0));
        // CDW is listed as the client's own item although L2, the CDW line, is assigned to "#T1"
        // below. That conflict is what shows an explicit assignment winning over the item list.
        Exec(
            QStringLiteral("insert into split_billing_client_configuration (ID, CLIENT_ID, DESC_ITEM_ID) values ('i1', "
                           "'#C1', 'CDW')"));
        Exec(
            QStringLiteral("insert into split_billing_client_configuration (ID, CLIENT_ID, DESC_ITEM_ID) values ('i2', "
                           "'#C1', 'FUEL')"));
        // RENT is not one of the client's items, so only this row makes L1 the client's. L3 and L4
        // get no assignment: L3 is decided by its item FUEL, L4 by neither rule.
        Exec(
            QStringLiteral("insert into split_billing_booking_charges_configuration (ID, BOOKING_ID, CHARGE_LINE_ID, "
                           "CLIENT_ID) values ('a1', 'B1', 'L1', '#C1')"));
        Exec(
            QStringLiteral("insert into split_billing_booking_charges_configuration (ID, BOOKING_ID, CHARGE_LINE_ID, "
                           "CLIENT_ID) values ('a2', 'B1', 'L2', '#T1')"));
    }

    // Returns the keys of the lines flagged for the client, for example "L1,L3". It walks the
    // module's own dataset and leaves the cursor at the end, so a caller that wants a certain row
    // must position again.
    static QString ClientLines(TCSBOOKING& ADm)
    {
        QStringList lines;
        TDataSet* ds = ADm.qryCHRGLINE();
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FieldByName(QStringLiteral("BILL_CLIENT"))->AsBoolean())
                lines << ds->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->AsString();
        // Sorting makes the result independent of the order in which the dataset delivers the
        // lines.
        lines.sort();
        return lines.join(u',');
    }
};

// Explicit client, explicit third party, the client's own items, then the third party.
TEST_F(SplitBillingTest, EachLineGoesToItsPayerInOrderOfPrecedence)
{
    Prepare(true);
    auto dm = Loaded();
    ASSERT_TRUE(dm->GetSplitBillBooking());
    EXPECT_TRUE(dm->GetHasSplitThirdParty());
    EXPECT_EQ(ClientLines(*dm), QStringLiteral("L1,L3"))
        << "L1 assigned to the client, L3 its item; L2 assigned away, L4 nobody's";
    // Exactly one flag may be set on a line: the comparison fails when both are set and also when
    // neither is.
    TDataSet* lines = dm->qryCHRGLINE();
    for (lines->First(); !lines->Eof(); lines->Next())
        EXPECT_NE(lines->FieldByName(QStringLiteral("BILL_CLIENT"))->AsBoolean(),
                  lines->FieldByName(QStringLiteral("BILL_THIRD_PARTY"))->AsBoolean());
    // The client's share is L1 + L3: net 100 + 30 = 130, VAT 20 + 6 = 26, gross 156.
    EXPECT_EQ(dm->ClientSplitNet().ToDouble(), 130);
    EXPECT_EQ(dm->ClientSplitVAT().ToDouble(), 26);
    EXPECT_EQ(dm->ClientSplitGross().ToDouble(), 156);
    // The rest is L2 + L4: net 10 + 5 = 15, VAT 2 + 1 = 3, gross 18. Both shares add up to the
    // booking's 174.
    EXPECT_EQ(dm->ThirdPartySplitNet().ToDouble(), 15);
    EXPECT_EQ(dm->ThirdPartySplitVAT().ToDouble(), 3);
    EXPECT_EQ(dm->ThirdPartySplitGross().ToDouble(), 18);
}

// The third party's invoice is found whatever the letter case of its client number, and
// only while split billing is on.
TEST_F(SplitBillingTest, AThirdPartyInvoiceIsTheSplitThirdPartysInAnyLetterCase)
{
    // "#t1 " also carries a trailing blank, so the match must ignore that as well as case. The
    // last row has the right invoice but split billing off.
    const struct
    {
        bool Split;
        const char* InvoiceClient; // nullptr: no invoice
        bool Has;
    } cases[] = {
        {true, nullptr, false}, {true, "#C1", false}, {true, "#T1", true}, {true, "#t1 ", true}, {false, "#T1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.InvoiceClient ? c.InvoiceClient : "no invoice");
        // The rounds share one database and Prepare inserts fixed keys such as 'i1', 'a1' and
        // 'L3', so the previous round's rows must go first. L1 and L2 come from the fixture and
        // stay.
        Exec(QStringLiteral("delete from split_billing_booking_configuration"));
        Exec(QStringLiteral("delete from split_billing_client_configuration"));
        Exec(QStringLiteral("delete from split_billing_booking_charges_configuration"));
        Exec(QStringLiteral("delete from CHRGLINE where Charge_Line_Rec_ID in ('L3', 'L4')"));
        Exec(QStringLiteral("delete from \"Invoice Header\" where \"BookingNo\" = 'B1'"));
        Prepare(c.Split);
        if (c.InvoiceClient)
            Exec(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\", "
                                "\"ClientNo\") values "
                                "('S1', 'N-S1', 3, 'B1', '%1')")
                     .arg(QLatin1String(c.InvoiceClient)));
        // A new module for each round, loaded after the writes, so that no state of the previous
        // case is carried over.
        auto dm = Loaded();
        EXPECT_EQ(dm->GetHasThirdPartyInvoice(), c.Has);
    }
}

// With the switch off, loading must leave the stored flags alone and ignore the configured
// assignments, while the split totals still follow those flags.
TEST_F(SplitBillingTest, WithoutSplitBillingTheFlagsStayAndStillSplitTheTotals)
{
    Prepare(false);
    // These flags contradict the configuration on purpose: with split billing on, L2 and L4 would
    // be the third party's, as the first test shows.
    Exec(QStringLiteral(
        "update CHRGLINE set BILL_CLIENT = -1, BILL_THIRD_PARTY = 0 where Charge_Line_Rec_ID in ('L2', 'L4')"));
    auto dm = Loaded();
    EXPECT_FALSE(dm->GetSplitBillBooking());
    EXPECT_EQ(ClientLines(*dm), QStringLiteral("L2,L4"));
    // L2 + L4 give the client net 10 + 5 = 15 and gross 12 + 6 = 18, which leaves 174 - 18 = 156
    // for the third party.
    EXPECT_EQ(dm->ClientSplitNet().ToDouble(), 15);
    EXPECT_EQ(dm->ThirdPartySplitGross().ToDouble(), 156);
}

// Edits one flag and expects the module to keep the other one opposite when the row is posted, and
// to store the new payer when the booking is saved.
TEST_F(SplitBillingTest, TakingALineFromTheClientBillsTheThirdPartyAndRecordsIt)
{
    Prepare(true);
    auto dm = Loaded();
    TDataSet* lines = dm->qryCHRGLINE();
    // Both edits below work on the row found here. The second one does not locate again, so it
    // relies on the cursor still being on L3 after SaveBooking.
    ASSERT_TRUE(lines->Locate(QStringLiteral("Charge_Line_Rec_ID"), QStringLiteral("L3")));
    lines->Edit();
    lines->FieldByName(QStringLiteral("BILL_CLIENT"))->SetAsBoolean(false);
    lines->Post();
    // Read before SaveBooking, so the opposite flag has to come from the edit itself and not from
    // saving.
    EXPECT_TRUE(lines->FieldByName(QStringLiteral("BILL_THIRD_PARTY"))->AsBoolean());
    ASSERT_TRUE(dm->SaveBooking());
    EXPECT_EQ(Value(QStringLiteral(
                  "select CLIENT_ID from split_billing_booking_charges_configuration where CHARGE_LINE_ID = 'L3'")),
              QStringLiteral("#T1"));
    EXPECT_EQ(Value(QStringLiteral("select BILL_THIRD_PARTY from CHRGLINE where Charge_Line_Rec_ID = 'L3'")),
              QStringLiteral("True"));

    // And back: the client's again, the opposite flag cleared.
    lines->Edit();
    lines->FieldByName(QStringLiteral("BILL_CLIENT"))->SetAsBoolean(true);
    lines->Post();
    EXPECT_FALSE(lines->FieldByName(QStringLiteral("BILL_THIRD_PARTY"))->AsBoolean());
    ASSERT_TRUE(dm->SaveBooking());
    EXPECT_EQ(Value(QStringLiteral(
                  "select CLIENT_ID from split_billing_booking_charges_configuration where CHARGE_LINE_ID = 'L3'")),
              QStringLiteral("#C1"));
}

// Covers two rules: an active billing schedule of the client blocks splitting until the booking
// opts out, and a new third party takes over the charges that were not the client's.
TEST_F(SplitBillingTest, AScheduledBookingCannotBeSplitAndAChangedThirdPartyTakesTheCharges)
{
    Prepare(true);
    Exec(
        QStringLiteral("insert into schedule_configuration (SCHEDULE_CONFIGURATION_ID, RELATED_ITEM_ID, "
                       "RELATED_ITEM_TYPE, SCHEDULE_TYPE, IS_ACTIVE) "
                       "values ('sc-c1', '#C1', 'CLIENT', 'BILLING', -1)"));
    auto dm = Loaded();
    try {
        dm->CheckCanSplitBill();
        // Reached only when CheckCanSplitBill raised nothing, which fails the test.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot Split Bill a Booking that is Scheduled for Interim Billing. "
                                              "Please Opt Out if you wish to Split Bill"));
    }
    dm->SetOptOutOfInterimBilling(true);
    EXPECT_NO_THROW(dm->CheckCanSplitBill());

    // The new third party is posted before SetThirdPartyOnCharges is called, so that the call
    // finds "#T2" in the configuration.
    dm->GetSplitBillingBookingConfiguration()->SetFieldAsString(QStringLiteral("THIRD_PARTY_ID"),
                                                                QStringLiteral("#T2"));
    dm->GetSplitBillingBookingConfiguration()->Post();
    dm->SetThirdPartyOnCharges();
    QStringList owners;
    TDataSet* charges = dm->GetSplitBillingChargesConfiguration()->GetDataset();
    for (charges->First(); !charges->Eof(); charges->Next())
        owners << charges->FieldByName(QStringLiteral("CHARGE_LINE_ID"))->AsString() + u'='
                      + charges->FieldByName(QStringLiteral("CLIENT_ID"))->AsString();
    owners.sort();
    // L2 moves from "#T1" to "#T2", while L1 and L3 stay with the client. L3 and L4 had no stored
    // assignment, yet each has an entry here.
    EXPECT_EQ(owners.join(u','), QStringLiteral("L1=#C1,L2=#T2,L3=#C1,L4=#T2"));
}

} // namespace
