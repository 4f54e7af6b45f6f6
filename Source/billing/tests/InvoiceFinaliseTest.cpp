/*
 * Tests how an invoice gets its number and type when it is finalised, and what the tables hold
 * afterwards. NewInvoice builds a posted invoice in memory, Finalise or one of the manager's
 * creators settles its type and number, and the tests compare the object with what Sql reads back.
 * The fixture registers a booking side that reads the same database, so the final number kept on a
 * booking can be checked against real rows. Settings changed by SQL after the client has read them
 * need ReloadSettings before they count.
 */
#include "InvoiceRecordsFixture.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/IInvoiceBookings.h"
#include "Source/billing/uInvoice.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <functional>
#include <memory>

namespace {

// The booking side on the test's own database: the booking row's FINAL_INVOICE_NO.
class TTestInvoiceBookings : public IInvoiceBookings
{
public:
    // Takes a function instead of the fixture, because Sql is a protected member that only a
    // lambda made inside the fixture can reach.
    explicit TTestInvoiceBookings(std::function<QString(const QString&)> ASql) : m_sql(std::move(ASql)) {}
    bool GetFinalInvoiceNo(const QString& ABookingNo, QString& AFinalInvoiceNo) override
    {
        // Sql gives an empty string both for a missing row and for an empty cell, so the booking's
        // existence has to be asked for separately.
        if (m_sql(QStringLiteral("SELECT count(*) FROM \"Booking\" WHERE \"Booking No\" = '%1'").arg(ABookingNo))
            == u'0')
            return false;
        // A NULL number becomes an empty string. Booking FB3 therefore answers true with no
        // number, which differs from the false of an unknown booking.
        AFinalInvoiceNo =
            m_sql(QStringLiteral("SELECT COALESCE(FINAL_INVOICE_NO, '') FROM \"Booking\" WHERE \"Booking No\" = '%1'")
                      .arg(ABookingNo));
        return true;
    }
    // The two remaining methods of the interface touch no table: the contract answer is a constant
    // 0 and the totals update does nothing.
    int GetBookingContractAs(const QString&) override { return 0; }
    void UpdateTotalsToSumOfInterimBills(const QString&) override {}

private:
    // Holds a lambda that captures the fixture, so this object must not outlive it; the fixture
    // owns it through m_bookings.
    std::function<QString(const QString&)> m_sql;
};

class InvoiceFinaliseTest : public InvoiceRecordsTest
{
protected:
    TRegistrationList m_registrations;

    void SetUp() override
    {
        // The base goes first, because Sql needs the in-process server that it creates.
        InvoiceRecordsTest::SetUp();
        m_bookings = std::make_unique<TTestInvoiceBookings>([this](const QString& ASql) { return Sql(ASql); });
        // The registry gets a raw pointer through the lambda, and ownership stays with m_bookings.
        m_registrations.Add(TUIManagerRegistry::Register<IInvoiceBookings>([this] { return m_bookings.get(); }));
        // With 'S' in all three settings, each type finds the same number source whichever setting
        // it consults, so the cases differ by type, client and arguments alone.
        Sql(QStringLiteral("UPDATE Setup SET \"PBInvType\" = 'S', \"SundInvInvType\" = 'S', SALES_INV_INV_TYPE = 'S'"));
        // The flag -1 means yes and 0 means no: CONS collects its invoices for consolidation,
        // PLAIN has each one numbered on its own.
        Sql(QStringLiteral(
            "INSERT INTO \"Client\" (\"Client No\", \"Account No\", CONSOLIDATED_INVOICING_ENABLED) VALUES "
            "('CONS', 'A2', -1), ('PLAIN', '', 0)"));
    }
    void TearDown() override
    {
        // The registration goes before the base teardown, since its lambda leads to m_bookings and
        // from there to the server that the base releases.
        m_registrations.Clear();
        InvoiceRecordsTest::TearDown();
    }

    // Returns a posted invoice that is not yet in the database; a Save, or a Finalise that saves,
    // writes it. The client is set after the type, because the consolidation mark that the client
    // brings depends on the type.
    std::unique_ptr<TInvoice> NewInvoice(int AType, const QString& AClient)
    {
        std::unique_ptr<TInvoice> invoice = InvoiceManager()->NewInvoice();
        // An empty id finds no invoice but opens the datasets, with the lines, so that Append has
        // something to work on.
        invoice->LoadInvoiceByInvoiceID(QString(), true);
        invoice->Append();
        // The counter rises before use, so the ids of one test run #F1, #F2 and so on. The report
        // test relies on #F2 being its second invoice.
        invoice->SetInvoiceID(QStringLiteral("#F%1").arg(++m_next));
        invoice->SetInvoiceType(AType);
        invoice->SetSiteID(QStringLiteral("HQ"));
        invoice->SetClientNo(AClient);
        invoice->Post();
        return invoice;
    }

    // Declared after m_registrations and so destroyed before it, which is why TearDown clears the
    // registrations explicitly.
    std::unique_ptr<TTestInvoiceBookings> m_bookings;
    int m_next = 0;
};

// Walks through the outcomes of Finalise one by one. The first argument is a manual number; the
// last is false throughout, so nothing is stored by the call and the checks read the object,
// except where a block calls Save itself.
TEST_F(InvoiceFinaliseTest, TheNumberingLadder)
{
    {
        SCOPED_TRACE("an interim bill of a consolidating client");
        std::unique_ptr<TInvoice> invoice = NewInvoice(itInterimBill, QStringLiteral("CONS"));
        // Finalised without a number is a valid state: the bill turns into a component invoice,
        // marked with -1 for consolidation.
        invoice->Finalise(QString(), false, true, false, true, false);
        EXPECT_EQ(invoice->GetInvoiceNo(), QString());
        EXPECT_TRUE(invoice->GetFinalised());
        EXPECT_EQ(invoice->GetInvoiceType(), int(itComponentInvoice));
        EXPECT_EQ(invoice->GetConsolidateInvoice(), -1);
    }
    {
        SCOPED_TRACE("an interim bill over negative days becomes a credit note");
        std::unique_ptr<TInvoice> invoice = NewInvoice(itInterimBill, QStringLiteral("PLAIN"));
        // The days are written straight to the field, as no period dates are needed to get a
        // negative count.
        invoice->SetFieldValue(QStringLiteral("NoDays"), -2);
        invoice->Finalise(QStringLiteral("5001"), false, true, false, true, false);
        EXPECT_EQ(invoice->GetInvoiceNo(), QStringLiteral("5001")) << "a manual number of an interim bill";
        EXPECT_EQ(invoice->GetInvoiceType(), int(itCreditNote));
    }
    {
        SCOPED_TRACE("an interim bill not as the final one stays a sales invoice");
        std::unique_ptr<TInvoice> invoice = NewInvoice(itInterimBill, QStringLiteral("PLAIN"));
        invoice->SetFieldValue(QStringLiteral("NoDays"), -2);
        // The days are -2 as in the block before; the fifth argument, false here and true there,
        // decides between sales invoice and credit note.
        invoice->Finalise(QStringLiteral("5002"), false, true, false, false, false);
        EXPECT_EQ(invoice->GetInvoiceType(), int(itSalesInvoice));
    }
    {
        SCOPED_TRACE("an already numbered invoice keeps its number");
        std::unique_ptr<TInvoice> invoice = NewInvoice(itSalesInvoice, QStringLiteral("PLAIN"));
        // Written through the field, because SetInvoiceNo with a number would also finalise the
        // invoice and the case would start from the wrong state.
        invoice->SetFieldAsString(QStringLiteral("InvoiceNo"), QStringLiteral("KEEP1"));
        invoice->Finalise(QString(), false, true, false, true, false);
        EXPECT_EQ(invoice->GetInvoiceNo(), QStringLiteral("KEEP1"));
    }
    {
        SCOPED_TRACE("a sales invoice draws the next invoice number when it is saved");
        std::unique_ptr<TInvoice> invoice = NewInvoice(itSalesInvoice, QStringLiteral("PLAIN"));
        invoice->Finalise(QString(), false, true, false, true, false);
        EXPECT_EQ(invoice->GetInvoiceNo(), QString()) << "nothing drawn before the save";
        EXPECT_TRUE(invoice->GetFinalised());
        // The number is drawn here and not in Finalise, so an invoice that is finalised but never
        // saved uses none up.
        invoice->Save();
        EXPECT_FALSE(invoice->GetInvoiceNo().isEmpty());
        EXPECT_EQ(invoice->GetInvoiceNo(),
                  Sql(QStringLiteral("SELECT \"InvoiceNo\" FROM \"Invoice Header\" WHERE INVOICE_ID = '%1'")
                          .arg(invoice->GetInvoiceID())));
    }
    // The blocks above have already used the settings, so the changed Setup row counts only after
    // the reload.
    Sql(QStringLiteral("UPDATE Setup SET \"SundInvManualInvNo\" = -1"));
    ReloadSettings();
    {
        SCOPED_TRACE("a manual sundry number takes the site prefix");
        std::unique_ptr<TInvoice> invoice = NewInvoice(itSundrySalesInvoice, QStringLiteral("PLAIN"));
        invoice->Finalise(QStringLiteral("X99"), false, true, false, true, false);
        // The leading letter gives way to the site id: X99 on site HQ becomes HQ99.
        EXPECT_EQ(invoice->GetInvoiceNo(), QStringLiteral("HQ99"));
    }
}

TEST_F(InvoiceFinaliseTest, TheBookingsFinalInvoiceNumberIsReusedOnlyWhenFree)
{
    // F500 belongs to no invoice. 1001 has to be in use already in the fresh database, because the
    // first case reuses F500 and draws nothing from the sequence.
    Sql(
        QStringLiteral("INSERT INTO \"Booking\" (\"Booking No\", FINAL_INVOICE_NO) VALUES ('FB1', 'F500'), ('FB2', "
                       "'1001'), ('FB3', NULL)"));
    const struct
    {
        const char* Case;
        const char* Booking;
        bool Reused;
        // A null pointer stands for the invoice's own new number, which is not known before the
        // run.
        const char* StoredAfter;
    } cases[] = {
        {"a free number is reused", "FB1", true, "F500"},
        {"a used number is not, and the booking keeps its own", "FB2", false, "1001"},
        {"a booking without one takes the new number", "FB3", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        std::unique_ptr<TInvoice> invoice = NewInvoice(itSalesInvoice, QStringLiteral("PLAIN"));
        // The booking and the final mark are set before Finalise, because that call both settles
        // the number and saves.
        invoice->SetBookingNo(QString::fromLatin1(c.Booking));
        invoice->SetFinalPBInv(true);
        // The last argument is true, so the call saves and the booking row can be read right after
        // it.
        invoice->Finalise(QString(), false, true, false, true, true);
        const QString stored =
            Sql(QStringLiteral("SELECT FINAL_INVOICE_NO FROM \"Booking\" WHERE \"Booking No\" = '%1'")
                    .arg(QString::fromLatin1(c.Booking)));
        if (c.Reused)
            EXPECT_EQ(invoice->GetInvoiceNo(), stored);
        else
            EXPECT_NE(invoice->GetInvoiceNo(), QStringLiteral("1001"));
        // Needed besides the check above: in the FB2 case an empty number would also differ from
        // 1001.
        EXPECT_FALSE(invoice->GetInvoiceNo().isEmpty());
        // FB1 and FB2 keep what they had, while the NULL of FB3 must have been replaced by the
        // number just drawn.
        EXPECT_EQ(stored, c.StoredAfter ? QString::fromLatin1(c.StoredAfter) : invoice->GetInvoiceNo());
    }
}

// The number is drawn by the save that stores the invoice: a refused save burns none, and the
// number shown is the stored one, no change still to save.
TEST_F(InvoiceFinaliseTest, ARefusedSaveBurnsNoNumberAndTheShownNumberIsTheStoredOne)
{
    // Serves as a template; arg returns a new string, so the placeholder stays for the next id.
    const QString storedNumber = QStringLiteral("SELECT \"InvoiceNo\" FROM \"Invoice Header\" WHERE INVOICE_ID = '%1'");
    std::unique_ptr<TInvoice> first = NewInvoice(itSalesInvoice, QStringLiteral("PLAIN"));
    first->Finalise(QString(), false, true, false, true, true);
    // A text that is no number converts to 0, and the assertion then stops the test before a + 1
    // and a + 2 are compared with anything.
    const qlonglong a = first->GetInvoiceNo().toLongLong();
    ASSERT_GT(a, 0) << qPrintable(first->GetInvoiceNo());
    EXPECT_EQ(Sql(storedNumber.arg(first->GetInvoiceID())), first->GetInvoiceNo());
    first->Edit();
    first->SetNotes(QStringLiteral("again"));
    first->Post();
    EXPECT_NO_THROW(first->Save()) << "the drawn number is no stale change";
    EXPECT_EQ(Sql(QStringLiteral("SELECT \"Notes\" FROM \"Invoice Header\" WHERE INVOICE_ID = '%1'")
                      .arg(first->GetInvoiceID())),
              QStringLiteral("again"));

    // A row with the same key is stored meanwhile: the save is refused.
    std::unique_ptr<TInvoice> refused = NewInvoice(itSalesInvoice, QStringLiteral("PLAIN"));
    Sql(QStringLiteral("INSERT INTO \"Invoice Header\" (INVOICE_ID) VALUES ('%1')").arg(refused->GetInvoiceID()));
    EXPECT_THROW(refused->Finalise(QString(), false, true, false, true, true), EInvoice);
    // The exception comes out of the save inside Finalise, and the object must not go on showing a
    // number that was never stored.
    EXPECT_EQ(refused->GetInvoiceNo(), QString());

    std::unique_ptr<TInvoice> next = NewInvoice(itSalesInvoice, QStringLiteral("PLAIN"));
    next->Finalise(QString(), false, true, false, true, true);
    // If the first invoice drew 1010, the refused one took none and this one gets 1011; the
    // refused one gets 1012 further down.
    EXPECT_EQ(next->GetInvoiceNo(), QString::number(a + 1)) << "no gap";

    // Put right, the refused invoice's next save draws its number.
    Sql(QStringLiteral("DELETE FROM \"Invoice Header\" WHERE INVOICE_ID = '%1'").arg(refused->GetInvoiceID()));
    // A plain Save is enough, since the invoice stayed finalised through the failed attempt.
    refused->Save();
    EXPECT_EQ(refused->GetInvoiceNo(), QString::number(a + 2));
    EXPECT_EQ(Sql(storedNumber.arg(refused->GetInvoiceID())), QString::number(a + 2));
}

// A final invoice priced by the portal: header, lines and number in one save.
TEST_F(InvoiceFinaliseTest, APortalPricedFinalInvoiceIsStoredWithItsNumberInOneSave)
{
    Sql(QStringLiteral(
        "INSERT INTO CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, No_Items, Net, VAT, VAT_Rating, "
        "RATE_CALC_DESCRIPTION) VALUES ('CL1', 'B7', 1, 'RENT', 2, 100, 20, 20, '2 days')"));
    std::unique_ptr<TMWClientQuery> lines(
        QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TChargeLineDataProvider.LoadChargeLines")));
    // The filter for booking B7 has to be in place before OpenQuery fetches the rows.
    QuorvelDataLayer()->PrepareQuery(lines.get(), QStringLiteral("TChargeLineDataProvider.LoadChargeLines"),
                                     QStringLiteral("Booking_No IN ('B7')"));
    QuorvelDataLayer()->OpenQuery(lines.get(), {}, true, 1);
    // Kept as a lambda because the same open charge lines are invoiced three times: once stored,
    // once refused and once after the obstacle is gone.
    auto create = [&] {
        return InvoiceManager()->CreateInvoiceFromChargeLines(
            QStringLiteral("B7"), QStringLiteral("R1"), EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 4), lines.get(),
            QStringLiteral("HQ"), QStringLiteral("CUR1"), QStringLiteral("REG1"), QStringLiteral("PLAIN"));
    };
    // The creator returns the internal id and not the invoice, so the number is read from the
    // stored header.
    auto numberOf = [&](const QString& AId) {
        return Sql(QStringLiteral("SELECT \"InvoiceNo\" FROM \"Invoice Header\" WHERE INVOICE_ID = '%1'").arg(AId));
    };
    const QString firstId = create();
    const qlonglong a = numberOf(firstId).toLongLong();
    ASSERT_GT(a, 0);
    const QString storedLines = QStringLiteral("SELECT count(*) FROM \"Invoice Item\" WHERE \"BookingNo\" = 'B7'");
    EXPECT_EQ(Sql(storedLines), QStringLiteral("1"));

    // The next keys are taken meanwhile: the header is refused, and with it the lines and the number.
    const int next = TTestApplication::s_next;
    // Keys of the test application are '#T' and a running number. With the counter at 7, the rows
    // #T8, #T9 and #T10 block the next creation even if it takes more than one key.
    for (int k = 1; k <= 3; ++k)
        Sql(QStringLiteral("INSERT INTO \"Invoice Header\" (INVOICE_ID) VALUES ('#T%1')").arg(next + k));
    EXPECT_THROW(create(), EInvoice);
    // Still the one line of the first invoice; a line left behind by the refused save would make
    // it 2.
    EXPECT_EQ(Sql(storedLines), QStringLiteral("1"));
    // The blocking rows have to go, because the counter runs on and a later key could hit one of
    // them.
    for (int k = 1; k <= 3; ++k)
        Sql(QStringLiteral("DELETE FROM \"Invoice Header\" WHERE INVOICE_ID = '#T%1'").arg(next + k));
    EXPECT_EQ(numberOf(create()), QString::number(a + 1)) << "no gap";
}

TEST_F(InvoiceFinaliseTest, CreatorsMakeSavedNumberedInvoices)
{
    // Both creators return the id of an invoice that is already stored and numbered: the sundry
    // one from single amounts, the other from charge lines.
    TInvoiceManager* manager = InvoiceManager();
    const QString sundry = manager->CreateSundryInvoice(
        QStringLiteral("B9"), QStringLiteral("HQ"), QStringLiteral("fuel"), true, 20, Currency(120), Currency(20),
        Currency(100), QStringLiteral("vp-2011"), QStringLiteral("Fuel"), QStringLiteral("FUEL"), QString(),
        QStringLiteral("PLAIN"));
    EXPECT_TRUE(sundry.startsWith(u'#'));
    EXPECT_EQ(Sql(QStringLiteral("SELECT \"Type\" FROM \"Invoice Header\" WHERE INVOICE_ID = '%1'").arg(sundry)),
              QStringLiteral("10"));
    EXPECT_FALSE(Sql(QStringLiteral("SELECT \"InvoiceNo\" FROM \"Invoice Header\" WHERE INVOICE_ID = '%1'").arg(sundry))
                     .isEmpty());
    // The amount is compared inside the query, so the way a backend writes 100 as text does not
    // matter. Gross 120 at 20 % gives net 100 and VAT 20.
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT count(*) FROM \"Invoice Header\" WHERE INVOICE_ID = '%1' AND \"NetTotal\" = 100")
                .arg(sundry)),
        QStringLiteral("1"))
        << "recalculated from the gross line";
    // The InvoiceNo column of an item holds the header's INVOICE_ID, not the printed number.
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM \"Invoice Item\" WHERE \"InvoiceNo\" = '%1'").arg(sundry)),
              QStringLiteral("1"));

    // Sales invoices now take the rental number instead of the next one in the sequence. The
    // sundry invoice has already used the old settings, hence the reload.
    Sql(QStringLiteral("UPDATE Setup SET SALES_INV_INV_TYPE = 'R'"));
    ReloadSettings();
    // The second line has 0 items, so its price per item cannot come from a division; the first
    // gives 100 / 2 = 50.
    Sql(QStringLiteral(
        "INSERT INTO CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, No_Items, Net, VAT, VAT_Rating, "
        "RATE_CALC_DESCRIPTION) VALUES ('CL1', 'B9', 1, 'RENT', 2, 100, 20, 20, '2 days'), "
        "('CL2', 'B9', 2, 'XTRA', 0, 10, 2, 20, 'extra')"));
    std::unique_ptr<TMWClientQuery> lines(
        QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TChargeLineDataProvider.LoadChargeLines")));
    QuorvelDataLayer()->PrepareQuery(lines.get(), QStringLiteral("TChargeLineDataProvider.LoadChargeLines"),
                                     QStringLiteral("Booking_No IN ('B9')"));
    QuorvelDataLayer()->OpenQuery(lines.get(), {}, true, 1);
    const QString fromLines = manager->CreateInvoiceFromChargeLines(
        QStringLiteral("B9"), QStringLiteral("R123"), EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 4), lines.get(),
        QStringLiteral("HQ"), QStringLiteral("CUR1"), QStringLiteral("REG1"), QStringLiteral("PLAIN"));
    auto invoice = manager->NewInvoice();
    invoice->LoadInvoiceByInvoiceID(fromLines, true);
    // R123 on site HQ becomes HQ123.
    EXPECT_EQ(invoice->GetInvoiceNo(), QStringLiteral("HQ123")) << "the rental number with the site prefix";
    EXPECT_EQ(invoice->GetInvoiceType(), int(itSalesInvoice));
    EXPECT_EQ(invoice->GetNoDays(), 3);
    // 100 + 20 for the rental and 10 + 2 for the extra make 132.
    EXPECT_EQ(invoice->GetGrossTotal(), Currency(132));
    TInvoiceLine* line = invoice->GetInvoiceLines();
    // Locate moves the cursor and the getters read the current row, so a failed search must end
    // the test.
    ASSERT_TRUE(line->Locate(QStringLiteral("Item_Ref"), QStringLiteral("XTRA")));
    EXPECT_EQ(line->GetNetPerItem(), Currency(10)) << "no items: the net itself";
    EXPECT_EQ(line->GetDescription(), QStringLiteral("extra"));
    ASSERT_TRUE(line->Locate(QStringLiteral("Item_Ref"), QStringLiteral("RENT")));
    EXPECT_EQ(line->GetNetPerItem(), Currency(50));
    EXPECT_EQ(line->GetDescription(), QStringLiteral("Vehicle rental : 2 days"));
}

TEST_F(InvoiceFinaliseTest, TheStoredReportCopiesFollowTheCacheSettingAndTheHeadersChanges)
{
    // The first placeholder takes the invoice id, the second the report type.
    const QString stored =
        QStringLiteral("SELECT count(*) FROM REPORT_ARCHIVE WHERE RELATED_ITEM_ID = '%1' AND REPORT_TYPE = '%2'");
    const QString original = QStringLiteral("invoice\\original.fr3");
    struct TCase
    {
        const char* Name;
        const char* CacheReports;
        const char* Stored;
    };
    const TCase cases[] = {{"reports not cached", "False", "0"}, {"reports cached", "True", "1"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Setting also reloads the settings, so the new value holds for the Finalise below.
        Setting(QStringLiteral("CACHE_REPORTS"), QLatin1String(c.CacheReports));
        std::unique_ptr<TInvoice> invoice = NewInvoice(itSundrySalesInvoice, QStringLiteral("PLAIN"));
        invoice->Finalise(QString(), true, false, false, true, true);
        EXPECT_EQ(Sql(stored.arg(invoice->GetInvoiceID(), original)), QLatin1String(c.Stored));
    }
    // Another copy of the last invoice, then a change of its header drops both.
    std::unique_ptr<TInvoice> invoice = InvoiceManager()->NewInvoice();
    // The second pass of the loop made #F2. It is loaded into a new object, which therefore starts
    // without changes.
    invoice->LoadInvoiceByInvoiceID(QStringLiteral("#F2"), true);
    // With the original stored by the loop this makes three rows: two of #F2 and one of #F3, which
    // needs no header of its own here.
    RunOnServer(m_app->Server(),
                QStringLiteral("INSERT INTO REPORT_ARCHIVE (REPORT_ARCHIVE_ID, RELATED_ITEM_ID, REPORT_TYPE) "
                               "VALUES ('c1', '#F2', 'invoice\\copy.fr3'), ('o1', '#F3', 'invoice\\original.fr3')"));
    invoice->DeleteArchivedReports();
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM REPORT_ARCHIVE")), QStringLiteral("3"))
        << "an unchanged header keeps them";
    // The edit is deliberately left unposted: a pending change of the header is enough to make the
    // copies out of date.
    invoice->Edit();
    invoice->SetNotes(QStringLiteral("changed"));
    invoice->DeleteArchivedReports();
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM REPORT_ARCHIVE WHERE RELATED_ITEM_ID = '#F2'")),
              QStringLiteral("0"));
    // Of the three rows the two of #F2 are gone and the one of #F3 is left.
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM REPORT_ARCHIVE")), QStringLiteral("1"))
        << "another invoice's copy stays";
}

} // namespace
