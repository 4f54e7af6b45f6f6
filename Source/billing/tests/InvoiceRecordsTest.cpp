/*
 * Tests invoices, their lines, their totals and their scheduled events, first as objects in memory
 * and then as stored rows. The usual path is NewInvoice, AddLine, RecalculateTotals and, where
 * storage matters, Save, followed by a look at the tables through Sql or a load into a second
 * object. The tests on InvoiceBackendTest run once for each of two databases and show that a save
 * writes all its datasets or none. Header, lines and components are datasets with a current row,
 * so many checks depend on where the cursor stands.
 */
#include "InvoiceRecordsFixture.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uConsolidatedInvoice.h"
#include "Source/billing/uInvoice.h"
#include "Source/billing/uInvoiceScheduledEvent.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTime.h"

#include <QRegularExpression>

#include <memory>

namespace {

// A new, empty invoice of the type, its lines and items loaded.
std::unique_ptr<TInvoice> NewInvoice(int AType, const QString& AKey)
{
    auto invoice = std::make_unique<TInvoice>();
    invoice->LoadInvoiceByInvoiceID(QString(), true);
    invoice->Append();
    // The key has to be set before lines are added, because a new line takes it over as its
    // InvoiceNo.
    invoice->SetInvoiceID(AKey);
    invoice->SetInvoiceType(AType);
    invoice->Post();
    return invoice;
}

// Appends one posted line and leaves the cursor on it. The rate is a percentage, and the totals of
// the header follow only when the caller recalculates them.
void AddLine(TInvoice& AInvoice, const QString& AItemRef, double AQuantity, double ANetPerItem, double ARate)
{
    TInvoiceLine* line = AInvoice.GetInvoiceLines();
    line->Append();
    line->SetItemRef(AItemRef);
    line->SetNoOfItems(AQuantity);
    line->SetNetPerItem(Currency(ANetPerItem));
    line->SetVatRate(ARate);
    line->Post();
}

// Reads a field of a line by its position, counted from 0. The cursor stays on that line, so
// whatever uses the current line afterwards works on this one.
Currency LineField(TInvoice& AInvoice, int ARow, const char* AField)
{
    TDataSet* ds = AInvoice.GetInvoiceLines()->GetDataset();
    ds->First();
    for (int i = 0; i < ARow; ++i)
        ds->Next();
    return Currency(ds->FieldByName(QString::fromLatin1(AField))->AsFloat());
}

} // namespace

// The texts are fixed to the letter because the loading methods bind values to the named
// parameters in them; no id ever appears in the text itself.
TEST(InvoiceConditionsTest, ConditionsAreTheExactTextsWithEveryIdBound)
{
    EXPECT_EQ(TInvoice::ConditionAllInvoices(false), QStringLiteral("WHERE (\"BookingNo\" = :BookingID)"));
    EXPECT_EQ(
        TInvoice::ConditionAllInvoices(true),
        QStringLiteral(
            "WHERE (\"BookingNo\" = :BookingID) AND ((\"Type\"=3) OR (\"Type\"=1) OR (\"Type\"=99) OR (\"Type\"=13))"));
    EXPECT_EQ(
        TInvoice::ConditionInvoices(0),
        QStringLiteral(
            "AND \"ClientNo\" = :ClientID AND (RELATED_ITEM_ID = '' OR RELATED_ITEM_ID IS NULL) ORDER BY \"Site_ID\""));
    // The argument is the number of ids, not an id: 2 gives the parameters INVOICE_ID1 and
    // INVOICE_ID2, while 0 leaves the whole bracket out.
    EXPECT_EQ(TInvoice::ConditionInvoices(2),
              QStringLiteral("AND \"ClientNo\" = :ClientID AND (RELATED_ITEM_ID = '' OR RELATED_ITEM_ID IS NULL) "
                             "AND (INVOICE_ID = :INVOICE_ID1 OR INVOICE_ID = :INVOICE_ID2) ORDER BY \"Site_ID\""));
    EXPECT_EQ(TInvoice::ConditionInvoicesByClient(),
              QStringLiteral("AND \"ClientNo\" = :ClientID ORDER BY \"InvoiceDate\" DESC"));
    // The types come out in ascending order whatever order they were given in, so {10, 3} becomes
    // IN (3,10).
    EXPECT_EQ(TInvoice::ConditionAllInvoicesNoOrderBy({10, 3}, 1),
              QStringLiteral("WHERE (\"Type\" IN (3,10)) AND \"ClientNo\" = :ClientID AND (RELATED_ITEM_ID = '' OR "
                             "RELATED_ITEM_ID IS NULL) AND (consolidate_invoice = -1) AND (INVOICE_ID = :INVOICE_ID1) "
                             "AND (trim(\"InvoiceNo\") = '') ORDER BY \"Site_ID\""));
    EXPECT_TRUE(
        TInvoice::ConditionAllInvoicesNoOrderBy({200, 14}, 0).startsWith(QStringLiteral("WHERE (\"Type\" IN (14))")))
        << "codes beyond 103 are not examined";
}

// Covers what Append fills in on a header and on a line, and the side effects of the setters for
// the number, the type and the booking.
TEST_F(InvoiceRecordsTest, ANewInvoiceTakesItsDefaultsAndTodaysPeriod)
{
    std::unique_ptr<TInvoice> invoice = NewInvoice(itSalesInvoice, QStringLiteral("#N1"));
    EXPECT_EQ(invoice->GetPrinted(), QStringLiteral("N"));
    // Flags are stored as integers here, with -1 for yes and 0 for no.
    EXPECT_EQ(invoice->GetCustIsAnAccount(), -1);
    EXPECT_EQ(invoice->GetInvsPosted(), 0);
    EXPECT_EQ(invoice->GetNoDays(), 0);
    EXPECT_EQ(invoice->GetInvoiceDate().Value(), Date().Value());
    EXPECT_EQ(invoice->GetVatPeriodID(), QStringLiteral("vp-2011")) << "the period in force today";
    EXPECT_FALSE(invoice->GetFinalPBInv());
    EXPECT_FALSE(invoice->GetInterimBilled());
    EXPECT_EQ(invoice->GetConsolidateInvoice(), 0);
    EXPECT_EQ(invoice->GetGrossTotal(), Currency(0));

    TInvoiceLine* line = invoice->GetInvoiceLines();
    // A new line gets a random key of 32 hex digits, the quantity 1 and the key of its header.
    line->Append();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(line->GetPkey()).hasMatch())
        << line->GetPkey().toStdString();
    EXPECT_EQ(line->GetInvoiceNo(), QStringLiteral("#N1"));
    EXPECT_EQ(line->GetNoOfItems(), 1);
    EXPECT_FALSE(line->GetVatAdjusted()) << "no own rate known";
    EXPECT_FALSE(line->IsGrossLine());
    // The mark compares the line's rate with the item's own: 5 against 20 counts as adjusted, 20
    // against 20 does not. While the own rate is unknown there is nothing to compare and the mark
    // stays off.
    line->SetItemOwnRate(20);
    line->SetVatRate(5);
    EXPECT_TRUE(line->GetVatAdjusted());
    line->SetVatRate(20);
    EXPECT_FALSE(line->GetVatAdjusted());

    invoice->SetInvoiceNo(QString());
    EXPECT_FALSE(invoice->GetFinalised()) << "an empty number finalises nothing";
    // Setting a number finalises the invoice as a side effect, so code that only wants to fill the
    // field must write the field itself.
    invoice->SetInvoiceNo(QStringLiteral("9001"));
    EXPECT_TRUE(invoice->GetFinalised());
    // The change of type alone sets the consolidation mark; no client has been set.
    invoice->SetInvoiceType(itComponentInvoice);
    EXPECT_EQ(invoice->GetConsolidateInvoice(), -1);
    invoice->SetBookingNo(QStringLiteral("B1"));
    // An empty booking number is ignored, so a booking once set cannot be cleared through this
    // setter.
    invoice->SetBookingNo(QString());
    EXPECT_EQ(invoice->GetBookingNo(), QStringLiteral("B1"));
}

TEST_F(InvoiceRecordsTest, DaysOfThePeriodCountAnyPartOfADay)
{
    std::unique_ptr<TInvoice> invoice = NewInvoice(itSalesInvoice, QStringLiteral("#N1"));
    // The count is the length of the period rounded up, with the sign dropped. 47 hours make 2
    // days, 48 hours and a minute make 3, and the 46 hours backwards from 3 March 10:00 to 1 March
    // 12:00 make 2.
    const struct
    {
        const char* Case;
        TDateTime From;
        TDateTime To;
        int Days;
    } cases[] = {
        {"less than two days", EncodeDateTime(2024, 3, 1, 10, 0, 0, 0), EncodeDateTime(2024, 3, 3, 9, 0, 0, 0), 2},
        {"a minute over", EncodeDateTime(2024, 3, 1, 10, 0, 0, 0), EncodeDateTime(2024, 3, 3, 10, 1, 0, 0), 3},
        {"exactly two days", EncodeDateTime(2024, 3, 1, 10, 0, 0, 0), EncodeDateTime(2024, 3, 3, 10, 0, 0, 0), 2},
        {"equal", EncodeDateTime(2024, 3, 1, 10, 0, 0, 0), EncodeDateTime(2024, 3, 1, 10, 0, 0, 0), 0},
        {"backwards", EncodeDateTime(2024, 3, 3, 10, 0, 0, 0), EncodeDateTime(2024, 3, 1, 12, 0, 0, 0), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // The same invoice serves all cases, so between the two setters it holds the new start
        // with the old end; only the count after both is checked.
        invoice->SetFromDate(c.From);
        invoice->SetToDate(c.To);
        EXPECT_EQ(invoice->GetNoDays(), c.Days);
    }
}

TEST_F(InvoiceRecordsTest, TheClientSetsTheAccountFlagAndTheConsolidationMark)
{
    // ACC has an account and no consolidation, CASH has neither, CONS has both.
    Sql(
        QStringLiteral("INSERT INTO \"Client\" (\"Client No\", \"Account No\", CONSOLIDATED_INVOICING_ENABLED) VALUES "
                       "('ACC', 'A1', 0), ('CASH', '', 0), ('CONS', 'A2', -1)"));
    // Even with this setting on, the purchase and sales rows below expect no consolidation mark.
    Setting(QStringLiteral("CONSOLIDATED_INVOICE_ALL_TYPES_CAN_BE_CONSOLIDATED"), QStringLiteral("True"));
    // A new invoice starts with the account flag at -1, so the rows expecting 0 prove that setting
    // the client really rewrites it. An unknown client counts as one without account, yet its
    // number is kept.
    const struct
    {
        const char* Case;
        const char* Client;
        int Type;
        bool Finalised;
        int Account;
        int Consolidate;
    } cases[] = {
        {"an account client", "ACC", itSundrySalesInvoice, false, -1, 0},
        {"a client without account", "CASH", itSundrySalesInvoice, false, 0, 0},
        {"consolidated on a sundry sales invoice", "CONS", itSundrySalesInvoice, false, -1, -1},
        {"not on a sundry purchase invoice", "CONS", itSundryPurchaseInvoice, false, -1, 0},
        {"not on a sales invoice", "CONS", itSalesInvoice, false, -1, 0},
        {"not once finalised", "CONS", itSundrySalesInvoice, true, -1, 0},
        {"an unknown client", "NOSUCH", itSundrySalesInvoice, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        std::unique_ptr<TInvoice> invoice = NewInvoice(c.Type, QStringLiteral("#N1"));
        // Set before the client, because SetClientNo is the call that decides on the mark and must
        // already see the finalised state.
        invoice->SetFinalised(c.Finalised);
        invoice->SetClientNo(QString::fromLatin1(c.Client));
        EXPECT_EQ(invoice->GetClientNo(), QString::fromLatin1(c.Client));
        EXPECT_EQ(invoice->GetCustIsAnAccount(), c.Account);
        EXPECT_EQ(invoice->GetConsolidateInvoice(), c.Consolidate);
    }
}

// Each block takes a new invoice and follows the rounding of VAT from the lines up to the header.
TEST_F(InvoiceRecordsTest, TotalsComeFromTheCalculatorLineByLine)
{
    {
        SCOPED_TRACE("2 x 10.00 at 17.5 % and 5.00 at 0 %");
        // 2 x 10 at 17.5 % gives 3.50 VAT and 23.50 gross; with 5.00 free of VAT the header comes
        // to 25 net and 28.50 gross.
        std::unique_ptr<TInvoice> invoice = NewInvoice(itSalesInvoice, QStringLiteral("#N1"));
        AddLine(*invoice, QStringLiteral("RENT"), 2, 10, 17.5);
        AddLine(*invoice, QStringLiteral("FUEL"), 1, 5, 0);
        invoice->RecalculateTotals();
        EXPECT_EQ(invoice->GetNetTotal(), Currency(25));
        EXPECT_EQ(invoice->GetVatAmount(), Currency(3.5));
        EXPECT_EQ(invoice->GetGrossTotal(), Currency(28.5));
        EXPECT_EQ(LineField(*invoice, 0, "VatAmount"), Currency(3.5));
        EXPECT_EQ(LineField(*invoice, 0, "GrossTotal"), Currency(23.5));
        EXPECT_EQ(LineField(*invoice, 1, "VatAmount"), Currency(0));
    }
    {
        SCOPED_TRACE("a typed VAT is kept and the rounding moves on");
        std::unique_ptr<TInvoice> invoice = NewInvoice(itSalesInvoice, QStringLiteral("#N2"));
        // One such line has 0.00525 VAT, which rounds to 0.01 on its own. Three lines rounded
        // separately would give 0.03 where their sum, 0.01575, gives 0.02, so one line has to take
        // the difference.
        AddLine(*invoice, QStringLiteral("RENT"), 1, 0.03, 17.5);
        AddLine(*invoice, QStringLiteral("FUEL"), 1, 0.03, 17.5);
        AddLine(*invoice, QStringLiteral("ADDRV"), 1, 0.03, 17.5);
        TDataSet* ds = invoice->GetInvoiceLines()->GetDataset();
        // The setters write to the current line, and AddLine has left the cursor on the third.
        ds->First();
        invoice->GetInvoiceLines()->SetVatAmount(Currency(0.02));
        // The mark is what keeps the typed 0.02 from being calculated anew.
        invoice->GetInvoiceLines()->SetVatAmountModified(true);
        invoice->GetInvoiceLines()->Post();
        invoice->RecalculateTotals();
        EXPECT_EQ(LineField(*invoice, 0, "VatAmount"), Currency(0.02)) << "typed";
        // The first line is typed and cannot give way, so the second takes the correction: 0.01
        // less 0.01 is 0. The header then adds up 0.02, 0 and 0.01 to 0.03.
        EXPECT_EQ(LineField(*invoice, 1, "VatAmount"), Currency(0)) << "the adjust line";
        EXPECT_EQ(LineField(*invoice, 2, "VatAmount"), Currency(0.01));
        EXPECT_EQ(invoice->GetVatAmount(), Currency(0.03));
        EXPECT_EQ(invoice->GetNetTotal(), Currency(0.09));
    }
    {
        SCOPED_TRACE("an MLS line counts with its quantity but never adjusts");
        std::unique_ptr<TInvoice> invoice = NewInvoice(itSalesInvoice, QStringLiteral("#N3"));
        // 3 x 0.03 is 0.09 net, and its VAT of 0.01575 rounds to 0.02. Together with the RENT line
        // the net is 0.12 and the VAT 0.021, also 0.02, so the 0.01 that RENT would have alone is
        // taken back.
        AddLine(*invoice, QStringLiteral("MLS"), 3, 0.03, 17.5);
        AddLine(*invoice, QStringLiteral("RENT"), 1, 0.03, 17.5);
        invoice->RecalculateTotals();
        EXPECT_EQ(LineField(*invoice, 0, "NetTotal"), Currency(0.09));
        EXPECT_EQ(LineField(*invoice, 0, "VatAmount"), Currency(0.02)) << "its own VAT, unadjusted";
        EXPECT_EQ(LineField(*invoice, 1, "VatAmount"), Currency(0)) << "the RENT line takes the difference";
        EXPECT_EQ(invoice->GetNetTotal(), Currency(0.12));
        EXPECT_EQ(invoice->GetVatAmount(), Currency(0.02));
    }
    {
        SCOPED_TRACE("a gross line and a fixed gross total");
        std::unique_ptr<TInvoice> invoice = NewInvoice(itSundrySalesInvoice, QStringLiteral("#N4"));
        TInvoiceLine* line = invoice->GetInvoiceLines();
        line->Append();
        line->SetItemRef(QStringLiteral("FUEL"));
        line->SetVatRate(20);
        // For a gross line the gross is the given value and the rest is worked back from it: 120
        // at 20 % is 100 net and 20 VAT.
        line->SetGrossTotal(Currency(120));
        line->SetGrossLine(true);
        line->Post();
        invoice->RecalculateTotals();
        EXPECT_EQ(invoice->GetNetTotal(), Currency(100));
        EXPECT_EQ(invoice->GetVatAmount(), Currency(20));
        // The given gross replaces the calculated one and is rounded to two places, 50.004 to
        // 50.00.
        invoice->CalculateTotals(true, Currency(50.004));
        EXPECT_EQ(invoice->GetGrossTotal(), Currency(50));
    }
}

TEST_F(InvoiceRecordsTest, ItemRatesComeFromTheInvoicesPeriod)
{
    // HALF is an item with a tax code other than RENT's, so that a wrong lookup shows in the rate.
    Sql(
        QStringLiteral("INSERT INTO DESCITEM (Item_Ref, Description, Editable, BillAllToDate, TAX_CODE) VALUES "
                       "('HALF', 'Reduced', 0, 0, 'T5')"));
    // T0 gets a rate of its own here, so that falling back to it shows.
    Sql(QStringLiteral("UPDATE VAT_RATE SET VAT_RATE_VALUE = 15 WHERE TAX_CODE = 'T0'"));
    // Created after the two statements, because loading the invoice also reads the items.
    std::unique_ptr<TInvoice> invoice = NewInvoice(itSalesInvoice, QStringLiteral("#N1"));
    EXPECT_EQ(invoice->GetItemVatRate(QStringLiteral("RENT")), 20);
    EXPECT_EQ(invoice->GetItemVatRate(QStringLiteral("HALF")), 5);
    EXPECT_EQ(invoice->GetItemVatRate(QStringLiteral("rent")), 15) << "exact match only; else T0";
    EXPECT_EQ(invoice->GetItemVatRate(QStringLiteral("NOSUCH")), 15);

    TInvoiceLine* line = invoice->GetInvoiceLines();
    line->Append();
    // The reference and the extra text are trimmed, and the extra text follows the item's own
    // description after one blank.
    line->SetItemRefFromItems(QStringLiteral(" HALF "), true, false, QStringLiteral(" extra "));
    EXPECT_EQ(line->GetItemRef(), QStringLiteral("HALF"));
    EXPECT_EQ(line->GetVatRate(), 5);
    EXPECT_EQ(line->GetDescription(), QStringLiteral("Reduced extra"));
    // An unknown reference turns into RENT and takes its rate, but not its description: only the
    // trimmed extra text is left.
    line->SetItemRefFromItems(QStringLiteral("XYZ"), true, true, QStringLiteral(" only "));
    EXPECT_EQ(line->GetItemRef(), QStringLiteral("RENT"));
    EXPECT_EQ(line->GetVatRate(), 20) << "RENT's rate";
    EXPECT_EQ(line->GetDescription(), QStringLiteral("only"));
    // With the second argument false no rate is looked up. The rate is then 0 and the own rate -1,
    // which stands for unknown.
    line->SetItemRefFromItems(QStringLiteral("XYZ"), false, true, QString());
    EXPECT_EQ(line->GetItemRef(), QStringLiteral("RENT"));
    EXPECT_EQ(line->GetVatRate(), 0);
    EXPECT_EQ(line->GetItemOwnRate(), -1);
    line->Post();

    Sql(QStringLiteral("DELETE FROM DESCITEM WHERE Item_Ref = 'RENT'"));
    // The items are held in memory from the first load, so the deleted row would still be found
    // without this call.
    invoice->LoadDescItems();
    line->SetItemRefFromItems(QStringLiteral("XYZ"), true, true, QString());
    // The fixed rate of 17.5 applies here and not the 15 of T0, so this fallback differs from the
    // one in GetItemVatRate.
    EXPECT_EQ(line->GetVatRate(), 17.5) << "without a RENT item";
}

// Shows that one call moves the period, the rates of the lines and the totals together.
TEST_F(InvoiceRecordsTest, AnEarlierFromDateMovesTheInvoiceToItsPeriod)
{
    std::unique_ptr<TInvoice> invoice = NewInvoice(itSalesInvoice, QStringLiteral("#N1"));
    AddLine(*invoice, QStringLiteral("RENT"), 1, 100, 20);
    invoice->RecalculateTotals();
    // June 2010 lies in the earlier period, where RENT has 17.5 %.
    invoice->SetFromDate(EncodeDate(2010, 6, 1));
    // The line entered at 20 % is given the rate of the new period and the totals are calculated
    // again without a call from here: 100 net becomes 117.50 gross.
    invoice->UpdateVatPeriodAndRates();
    EXPECT_EQ(invoice->GetVatPeriodID(), QStringLiteral("vp-2010"));
    EXPECT_EQ(invoice->GetInvoiceLines()->GetVatRate(), 17.5);
    EXPECT_EQ(invoice->GetVatAmount(), Currency(17.5));
    EXPECT_EQ(invoice->GetGrossTotal(), Currency(117.5));
}

// Saves a header with two lines, then provokes a refusal in the lines and checks that the header
// change is not stored either.
TEST_P(InvoiceBackendTest, HeaderAndLinesAreSavedTogetherOrNotAtAll)
{
    {
        // The block ends the life of the saved object, so everything after it is read from the
        // database.
        std::unique_ptr<TInvoice> invoice = NewInvoice(itSalesInvoice, QStringLiteral("#S1"));
        invoice->SetClientNo(QStringLiteral("#C1002"));
        invoice->SetBookingNo(QStringLiteral("B77"));
        // 2 x 10 and 5 make 25 net, and 20 % on top gives the 30 that is looked for below.
        AddLine(*invoice, QStringLiteral("RENT"), 2, 10, 20);
        AddLine(*invoice, QStringLiteral("FUEL"), 1, 5, 20);
        invoice->RecalculateTotals();
        invoice->Save();
        EXPECT_FALSE(invoice->IsModified());
    }
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT count(*) FROM \"Invoice Header\" WHERE INVOICE_ID = '#S1' AND \"GrossTotal\" = 30")),
        QStringLiteral("1"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM \"Invoice Item\" WHERE \"InvoiceNo\" = '#S1'")),
              QStringLiteral("2"));

    auto loaded = std::make_unique<TInvoice>();
    loaded->LoadInvoiceByInvoiceID(QStringLiteral("#S1"), true);
    EXPECT_EQ(loaded->GetGrossTotal(), Currency(30));
    EXPECT_EQ(loaded->GetInvoiceLines()->GetDataset()->RecordCount(), 2);

    // A second line under the key of a stored line is refused: the header change goes neither.
    const QString storedKey =
        Sql(QStringLiteral("SELECT \"InvoiceItem\" FROM \"Invoice Item\" WHERE \"InvoiceNo\" = '#S1'"));
    loaded->SetNotes(QStringLiteral("changed"));
    AddLine(*loaded, QStringLiteral("ADDRV"), 1, 1, 20);
    TInvoiceLine* line = loaded->GetInvoiceLines();
    // AddLine leaves the cursor on the new line, whose own key is now overwritten with one that is
    // already stored, so that its insert must fail.
    line->SetFieldValue(QStringLiteral("InvoiceItem"), storedKey);
    line->Post();
    try {
        loaded->Save();
        // Reports the missing exception without throwing, so the checks below still run and show
        // what was written.
        ADD_FAILURE() << "saved";
    } catch (const EInvoice& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to commit invoice and invoice items"));
    }
    // The line count and the empty notes belong together: the first shows that the new line was
    // refused, the second that the header update did not survive it.
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM \"Invoice Item\" WHERE \"InvoiceNo\" = '#S1'")),
              QStringLiteral("2"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT COALESCE(\"Notes\", '') FROM \"Invoice Header\" WHERE INVOICE_ID = '#S1'")),
              QString());
    EXPECT_TRUE(loaded->IsModified()) << "the changes stay to retry";
}

// Each InvoiceBackendTest case runs once per backend, with the value reaching the fixture through
// GetParam.
INSTANTIATE_TEST_SUITE_P(Backends, InvoiceBackendTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             // The name becomes part of the test's name, where GoogleTest accepts
                             // only letters, digits and underscores.
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });

// Delete works on the datasets in memory and Save carries it to the tables. Both stages are
// checked for a line that belongs to another invoice.
TEST_F(InvoiceRecordsTest, DeletingAnInvoiceRemovesOnlyItsOwnLines)
{
    // This row is only in the table and is not loaded with the invoice; it guards against a delete
    // statement that reaches too far.
    Sql(
        QStringLiteral("INSERT INTO \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Item_Ref\") VALUES ('other', "
                       "'#OTHER', 'RENT')"));
    auto invoice = std::make_unique<TInvoice>();
    invoice->LoadInvoiceByInvoiceID(QStringLiteral("#DEMO-INV1"), true);
    ASSERT_EQ(invoice->GetInvoiceLines()->GetDataset()->RecordCount(), 1);
    // A line of another invoice in the same dataset stays.
    TDataSet* lines = invoice->GetInvoiceLines()->GetDataset();
    // Appended through the dataset, because a line added through the invoice would get the
    // invoice's own key.
    lines->Append();
    lines->FieldByName(QStringLiteral("InvoiceItem"))->SetValue(QStringLiteral("stranger"));
    lines->FieldByName(QStringLiteral("InvoiceNo"))->SetValue(QStringLiteral("#OTHER"));
    lines->Post();
    invoice->Delete();
    // The invoice's own line is gone from memory and the one with the foreign key is left.
    EXPECT_EQ(lines->RecordCount(), 1);
    lines->First();
    EXPECT_EQ(lines->FieldByName(QStringLiteral("InvoiceItem"))->AsString(), QStringLiteral("stranger"));
    // Dropped before the save so that it is never written; the count for #OTHER at the end then
    // stays at the one row inserted above.
    lines->Delete();
    invoice->Save();
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM \"Invoice Header\" WHERE INVOICE_ID = '#DEMO-INV1'")),
              QStringLiteral("0"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM \"Invoice Item\" WHERE \"InvoiceNo\" = '#DEMO-INV1'")),
              QStringLiteral("0"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM \"Invoice Item\" WHERE \"InvoiceNo\" = '#OTHER'")),
              QStringLiteral("1"));
}

// Four headers differ in type, number, booking and site, so that each load must leave out some of
// them for a different reason.
TEST_F(InvoiceRecordsTest, LoadsByBookingClientAndBoundIds)
{
    // The doubled quote is SQL for a single one, so the first id is #Q'1. #Q4 has a number and no
    // booking; the others have a booking and no number.
    Sql(QStringLiteral(
        "INSERT INTO \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", \"BookingNo\", "
        "\"Site_ID\", "
        "consolidate_invoice) VALUES ('#Q''1', '', 10, 'CL', 'BK', 'HQ', -1), ('#Q2', '', 3, 'CL', 'BK', 'AA', -1), "
        "('#Q3', '', 15, 'CL', 'BK', 'HQ', -1), ('#Q4', '7', 3, 'CL', '', 'HQ', -1)"));
    Sql(
        QStringLiteral("INSERT INTO \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Item_Ref\", \"NetTotal\", "
                       "\"VatAmount\") VALUES "
                       "('a', '#Q2', 'RENT', 10, 2), ('b', '#Q2', 'RENT', 5, 1), ('c', '#Q3', 'RENT', 7, 0)"));
    // Turns #Q2 from a sales invoice into an interim bill, which the last loads of this test look
    // for.
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"Type\" = 1 WHERE INVOICE_ID = '#Q2'"));
    TInvoice invoice;
    invoice.LoadAllInvoices(QStringLiteral("BK"), false);
    // #Q'1, #Q2 and #Q3 carry the booking; #Q4 does not.
    EXPECT_EQ(invoice.GetDataset()->RecordCount(), 3);
    // Of the types 10, 1 and 15 in this booking only 1 is among the booking types.
    invoice.LoadAllInvoices(QStringLiteral("BK"), true);
    EXPECT_EQ(invoice.GetDataset()->RecordCount(), 1) << "booking types only";

    invoice.LoadInvoices(QStringLiteral("CL"), itSundrySalesInvoice, {QStringLiteral("#Q'1")});
    EXPECT_EQ(invoice.GetDataset()->RecordCount(), 1) << "a quote inside an id is bound, not spliced";
    // Put into the text of the statement this would match every row; as a bound value it is just
    // an id that does not exist.
    invoice.LoadInvoices(QStringLiteral("CL"), itSundrySalesInvoice, {QStringLiteral("x' OR '1'='1")});
    EXPECT_EQ(invoice.GetDataset()->RecordCount(), 0);

    // An empty id list means no restriction by id. #Q3 is left out for its type 15 and #Q4 for its
    // number.
    invoice.LoadAllInvoicesNoOrderBy(QStringLiteral("CL"), {10, 3, 1}, {});
    EXPECT_EQ(invoice.GetDataset()->RecordCount(), 2) << "unnumbered, consolidating, of the types";
    EXPECT_EQ(invoice.GetSiteID(), QStringLiteral("AA")) << "ordered by site";
    // Both ids are asked for, but the condition on an empty number still applies and drops #Q4.
    invoice.LoadAllInvoicesNoOrderBy(QStringLiteral("CL"), {10, 3, 1}, {QStringLiteral("#Q'1"), QStringLiteral("#Q4")});
    EXPECT_EQ(invoice.GetDataset()->RecordCount(), 1);

    invoice.LoadUnacceptedInterimBillsByClientID(QStringLiteral("CL"));
    EXPECT_EQ(invoice.GetInvoiceID(), QStringLiteral("#Q2"));

    TInvoiceLine lines;
    // The two RENT lines of #Q2 become one row, 10 + 5 net and 2 + 1 VAT. The 7 of #Q3 is left out
    // although it has the same booking.
    lines.LoadGroupedSummedInvoiceLinesByBookingID(QStringLiteral("BK"));
    ASSERT_EQ(lines.GetDataset()->RecordCount(), 1) << "the interim bill's lines only";
    EXPECT_EQ(lines.GetNetTotal(), Currency(15));
    EXPECT_EQ(lines.GetVatAmount(), Currency(3));

    // A reset leaves the search dataset closed, so the caller has to open it before reading.
    invoice.ResetInvoiceSearchQuery();
    EXPECT_FALSE(invoice.GetSearchDataset()->Active());
    QuorvelDataLayer()->OpenQuery(invoice.GetSearchDataset(), {3000}, true, 0);
    // At least 4 and not exactly 4, because the demonstration rows can be found as well.
    EXPECT_GE(invoice.GetSearchDataset()->RecordCount(), 4);
    invoice.ResetPartBillSearchQuery();
    EXPECT_FALSE(invoice.GetSearchDataset()->Active());
}

// The consolidated header, its lines and the component headers are three datasets, and one Save
// has to write them as a unit.
TEST_P(InvoiceBackendTest, AConsolidatedInvoiceSavesWithItsComponentsOrNotAtAll)
{
    // The components point to their consolidated invoice through RELATED_ITEM_ID, and their 20 and
    // 30 make up its 50.
    Sql(QStringLiteral(
        "INSERT INTO \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", RELATED_ITEM_ID, "
        "\"GrossTotal\") VALUES "
        "('#CON', '', 14, 'CL', NULL, 50), ('#K1', '', 13, 'CL', '#CON', 20), ('#K2', '', 13, 'CL', '#CON', 30)"));
    Sql(QStringLiteral(
        "INSERT INTO \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Item_Ref\", \"Description\") VALUES "
        "('con1', '#CON', 'RENT', 'all')"));
    TConsolidatedInvoice invoice;
    invoice.LoadInvoiceByInvoiceID(QStringLiteral("#CON"), true);
    // A separate step: loading the consolidated invoice brings its own lines, this call its
    // components.
    invoice.LoadComponentInvoices();
    TInvoice* components = invoice.GetComponentInvoices();
    ASSERT_EQ(components->GetDataset()->RecordCount(), 2);
    invoice.RecalculateTotals();
    // Its only line was stored without amounts, so totals taken from the lines would have lost the
    // 50.
    EXPECT_EQ(invoice.GetGrossTotal(), Currency(50)) << "a consolidated invoice keeps its totals";

    // Puts the same text into all three datasets, so that one query per table shows which of them
    // were written.
    auto changeAll = [&](const QString& AText) {
        invoice.SetNotes(AText);
        invoice.GetInvoiceLines()->SetDescription(AText);
        invoice.GetInvoiceLines()->Post();
        for (components->First(); !components->Eof(); components->Next()) {
            components->SetNotes(AText);
            // Each component is posted before the cursor moves on to the next one.
            components->Post();
        }
    };
    changeAll(QStringLiteral("first"));
    invoice.Save();
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM \"Invoice Header\" WHERE \"Notes\" = 'first'")),
              QStringLiteral("3"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT \"Description\" FROM \"Invoice Item\" WHERE \"InvoiceItem\" = 'con1'")),
              QStringLiteral("first"));

    // A component moved onto the key of another invoice is refused: none of the three datasets is written.
    changeAll(QStringLiteral("second"));
    components->First();
    // This key belongs to an invoice among the demonstration rows, so the update of the component
    // breaks the unique key.
    components->SetInvoiceID(QStringLiteral("#DEMO-INV1"));
    components->Post();
    try {
        invoice.Save();
        ADD_FAILURE() << "saved";
    } catch (const EInvoice& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to commit Consolidated Invoice and Component Invoices"));
    }
    // Neither the consolidated header nor the second component, both valid in themselves, may keep
    // the new text; the line must still show the first one.
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM \"Invoice Header\" WHERE \"Notes\" = 'second'")),
              QStringLiteral("0"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT \"Description\" FROM \"Invoice Item\" WHERE \"InvoiceItem\" = 'con1'")),
              QStringLiteral("first"));
}

// Joins billing events to the invoices made for them and checks which of them count as invoiced.
TEST_F(InvoiceRecordsTest, ScheduledEventsWithTheirInvoices)
{
    Sql(
        QStringLiteral("INSERT INTO schedule (SCHEDULE_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE, SCHEDULE_TYPE) VALUES "
                       "('S1', 'B1', 'BOOKING', 'BILLING')"));
    // The dates are day numbers, 30 days apart, so E3 is the latest event.
    Sql(
        QStringLiteral("INSERT INTO scheduled_event (SCHEDULED_EVENT_ID, SCHEDULE_ID, SCHEDULED_EVENT_DATE) VALUES "
                       "('E1', 'S1', 45000), ('E2', 'S1', 45030), ('E3', 'S1', 45060)"));
    // E1 has a numbered interim bill, E2 a component invoice without number and E3 an interim bill
    // without number.
    Sql(QStringLiteral(
        "INSERT INTO \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", SCHEDULED_EVENT_ID, \"NetTotal\") VALUES "
        "('#E1', '77', 1, 'E1', 10), ('#E2', '', 13, 'E2', 20), ('#E3', '', 1, 'E3', 30)"));
    TInvoiceScheduledEvent events;
    events.LoadInvoiceScheduledEventsByScheduleID(QStringLiteral("S1"));
    // A number counts as invoiced, and so does the component type, whose number stays empty; an
    // unnumbered interim bill does not. The values follow the order of the events.
    const bool invoiced[] = {true, true, false};
    int row = 0;
    for (events.First(); !events.Eof(); events.Next(), ++row) {
        SCOPED_TRACE(events.GetPkey().toStdString());
        // Stops before a surplus row would read past the end of the array; the count after the
        // loop catches missing rows.
        ASSERT_LT(row, 3);
        EXPECT_EQ(events.IsInvoiced(), invoiced[row]);
    }
    EXPECT_EQ(row, 3);
    // Finds the event through the booking that the schedule belongs to and the schedule type, not
    // through the schedule's own id.
    events.LoadLastInvoiceScheduledEventByScheduleRelatedItemID(QStringLiteral("B1"), QStringLiteral("BILLING"));
    ASSERT_EQ(events.GetDataset()->RecordCount(), 1);
    EXPECT_EQ(events.GetPkey(), QStringLiteral("E3"));
    // The net total comes from the invoice joined to the event, here #E3.
    EXPECT_EQ(events.GetNetTotal(), Currency(30));
}
