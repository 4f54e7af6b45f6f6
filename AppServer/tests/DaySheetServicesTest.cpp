/*
 * Drives the day sheet services through a client and checks what they leave in the database, once
 * for each SQL backend. A test inserts payments and invoices for a site, asks for a sheet, takes
 * the sheet's reference from the reply and uses it to find the totals and the rows banked on it. A
 * build claims the rows it banks, so the order of inserts and builds within a test is part of what
 * the test proves. Repeated builds measure only what was added since the last one.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "memtable/kbmStreamFormat.h"
#include "vcl/Currency.h"

#include <QMutex>

#include <vector>

namespace {

// A site of the test's own, so the demonstration rows stay off its sheets.
class DaySheetServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip raised in the base SetUp ends that function alone. Without this test the lines
        // below would go on to use a server for a backend that is being skipped.
        if (IsSkipped())
            return;
        m_client = NewClient();
        // Both sites must exist before any build names them. T2 serves as the neighbour whose
        // takings must stay off T1's sheet.
        Exec(QStringLiteral("insert into \"Site Details\" (\"Site ID\", \"Site Name\") values ('T1', 'Test one')"));
        Exec(QStringLiteral("insert into \"Site Details\" (\"Site ID\", \"Site Name\") values ('T2', 'Test two')"));
    }

    void Exec(const QString& sql) { ExecOnServer(m_client->Client, sql); }
    QString Value(const QString& sql) { return ValueOnServer(m_client->Client, sql, QStringLiteral("<null>")); }
    QVariantList Call(const QString& service, const QString& function, const QVariantList& args)
    {
        // A reply that is not a list becomes an empty one, and value(0) of an empty list is an
        // invalid variant. A wrong reply therefore fails the comparison with "OK" instead of
        // reading out of range.
        return m_client->Client.Request(service, QString(), function, args).toList();
    }
    QVariantList Build(const QString& site = QStringLiteral("T1"))
    {
        // The reply holds the status first ("OK", "EMPTY" or "NO SITE" in these tests) and, after
        // "OK", the new sheet's reference second.
        return Call(QStringLiteral("SVC_BKINVMAN"), QStringLiteral("BUILDDAYSHEET"), {site});
    }

    void AddPayment(const QString& receipt, const QString& type, const QString& status, double amount,
                    const QString& site = QStringLiteral("T1"))
    {
        // An empty "Banking Sheet Ref" is what marks a payment as not yet banked. The amount
        // passes through QString::number, which keeps six significant digits: 1234.56 survives,
        // but 12345.67 would be stored as 12345.7.
        Exec(QStringLiteral("insert into \"Payment\" (\"Receipt No\", \"Type\", \"Status\", \"Payment\", \"Paid On\", "
                            "\"Taken at Site\", "
                            "\"Banking Sheet Ref\") values ('%1', '%2', '%3', %4, 46000, '%5', '')")
                 .arg(receipt, type, status, QString::number(amount), site));
    }
    void AddInvoice(const QString& id, const QString& number, int type, int finalised, double net, double vat)
    {
        // The gross is worked out here, so net 100 and VAT 20 store 120. The invoice belongs to T1
        // whatever the caller does, and finalised is -1 for yes and 0 for no. An empty number
        // stands for an invoice that has not been numbered.
        Exec(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", "
                            "\"Site_ID\", \"InvoiceDate\", "
                            "\"NetTotal\", \"VATAmount\", \"GrossTotal\", FINALISED) values ('%1', '%2', %3, '', 'T1', "
                            "46000, %4, %5, %6, %7)")
                 .arg(id, number, QString::number(type), QString::number(net), QString::number(vat),
                      QString::number(net + vat), QString::number(finalised)));
    }

    std::unique_ptr<TTestClient> m_client;
};

TEST_P(DaySheetServicesTest, BuildBanksTheSitesUnbankedPaymentsAndFinalisedInvoices)
{
    // Each row tests one rule: #T1 is plain takings, #T2 a held deposit with a total of its own,
    // and #T3 was taken at the other site.
    AddPayment(QStringLiteral("#T1"), QStringLiteral("Payment"), QString(), 40);
    AddPayment(QStringLiteral("#T2"), QStringLiteral("Deposit"), QStringLiteral("HELD"), 100);
    AddPayment(QStringLiteral("#T3"), QStringLiteral("Payment"), QString(), 7, QStringLiteral("T2"));
    AddInvoice(QStringLiteral("#I1"), QStringLiteral("501"), 3, -1, 100, 20);
    AddInvoice(QStringLiteral("#I2"), QString(), 10, -1, 5, 1);            // not numbered
    AddInvoice(QStringLiteral("#I3"), QStringLiteral("502"), 10, 0, 5, 1); // not finalised

    const QVariantList reply = Build();
    ASSERT_EQ(reply.value(0).toString(), QStringLiteral("OK"));
    const QString ref = reply.value(1).toString();
    // An empty reference would match the payments that are still unbanked, so the queries below
    // would be reading the wrong rows.
    ASSERT_FALSE(ref.isEmpty());
    const QString where = QStringLiteral(" where \"Banking Sheet Ref\" = '%1'").arg(ref);
    EXPECT_EQ(Value(QStringLiteral("select \"Site ID\" from \"Banking Header\"") + where), QStringLiteral("T1"));
    EXPECT_EQ(Value(QStringLiteral("select \"TotalPayment\" from \"Banking Header\"") + where).toDouble(), 40);
    EXPECT_EQ(Value(QStringLiteral("select \"TotalHeldDeposit\" from \"Banking Header\"") + where).toDouble(), 100);
    // 100 + 20 from #I1 alone. Either of the other two invoices has a gross of 6 and would raise
    // this to 126, or both to 132.
    EXPECT_EQ(Value(QStringLiteral("select \"GrossTotal\" from \"Banking Header\"") + where).toDouble(), 120);
    // The held deposit is stamped with the sheet as well, although its 100 stays out of
    // TotalPayment.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Payment\"") + where), QStringLiteral("2"));
    EXPECT_EQ(Value(QStringLiteral("select \"Banking Sheet Ref\" from \"Payment\" where \"Receipt No\" = '#T3'")),
              QString());
    EXPECT_EQ(
        Value(QStringLiteral("select INVOICE_ID from \"Invoice Header\" where \"Cash Sheet Id\" = '%1'").arg(ref)),
        QStringLiteral("#I1"));
}

// Credit notes are stored with positive totals and take their amounts off the sheet.
TEST_P(DaySheetServicesTest, CreditNotesComeOffTheTakings)
{
    // Amounts are kept as text and written into the SQL as they stand, so no conversion through
    // double can alter the pennies under test.
    struct Invoice
    {
        const char* Id;
        int Type;
        const char* Net;
        const char* Vat;
    };
    struct Case
    {
        const char* Name;
        std::vector<Invoice> Invoices;
        // Types 3 and 11 count towards the rental total, while 10 and 12 reach the net, VAT and
        // gross only. That is why the sundry pair expects a rental of 0 beside a net of 50.
        const char* Rental;
        const char* Net;
        const char* Vat;
        const char* Gross;
    };
    // Types 11 and 12 are subtracted. In the last case the net is 10.10 - 30 = -19.9, the VAT 2.02
    // - 6 = -3.98 and the gross 12.12 - 36 = -23.88, so a sheet may end below zero. Expected
    // values are written without trailing zeros, as Currency prints them.
    const Case cases[] = {
        {"sale and credit note", {{"#A1", 3, "100", "20"}, {"#A2", 11, "30", "6"}}, "70", "70", "14", "84"},
        {"sundry sale and sundry credit",
         {{"#B1", 10, "50.05", "10.01"}, {"#B2", 12, "0.05", "0.01"}},
         "0",
         "50",
         "10",
         "60"},
        {"credit note alone", {{"#C1", 11, "12.34", "2.47"}}, "-12.34", "-12.34", "-2.47", "-14.81"},
        {"credit note and sundry sale",
         {{"#D1", 11, "30", "6"}, {"#D2", 10, "10.10", "2.02"}},
         "-30",
         "-19.9",
         "-3.98",
         "-23.88"},
    };
    // Runs on across the cases, so no two invoices share a number.
    int number = 600;
    for (const Case& c : cases) {
        for (const Invoice& i : c.Invoices)
            Exec(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", "
                                "\"Site_ID\", \"InvoiceDate\", "
                                "\"NetTotal\", \"VATAmount\", \"GrossTotal\", FINALISED) values ('%1', '%2', %3, '', "
                                "'T1', 46000, %4, %5, %4 + %5, -1)")
                     .arg(QString::fromLatin1(i.Id), QString::number(++number), QString::number(i.Type),
                          QString::fromLatin1(i.Net), QString::fromLatin1(i.Vat)));
        const QVariantList reply = Build();
        // The cases share one database, and each expects the earlier invoices to have gone onto an
        // earlier sheet. A failed build would leave its invoices for the next case, so the whole
        // test stops here.
        ASSERT_EQ(reply.value(0).toString(), QStringLiteral("OK")) << c.Name;
        const QString where = QStringLiteral(" from \"Banking Header\" where \"Banking Sheet Ref\" = '%1'")
                                  .arg(reply.value(1).toString());
        const auto total = [&](const char* column) {
            Currency value;
            // Parsing to Currency and printing it again makes the comparison independent of how a
            // backend writes a number, such as 84 or 84.00. EXPECT is needed because an ASSERT
            // cannot return from a lambda that yields a value.
            EXPECT_TRUE(Currency::TryParse(
                Value(QStringLiteral("select \"%1\"").arg(QString::fromLatin1(column)) + where), value))
                << c.Name << column;
            return value.ToString();
        };
        EXPECT_EQ(total("RentalTotal"), QString::fromLatin1(c.Rental)) << c.Name;
        EXPECT_EQ(total("SubTotal"), QString::fromLatin1(c.Net)) << c.Name;
        EXPECT_EQ(total("VatAmount"), QString::fromLatin1(c.Vat)) << c.Name;
        EXPECT_EQ(total("GrossTotal"), QString::fromLatin1(c.Gross)) << c.Name;
    }
}

// With nothing to bank the first build still makes a sheet and the second makes none. A payment
// then brings back "OK", because the limit of one a day holds for blank sheets and not for sheets
// with takings.
TEST_P(DaySheetServicesTest, OneBlankSheetADayThenEmpty)
{
    EXPECT_EQ(Build().value(0).toString(), QStringLiteral("OK")) << "the first blank sheet of the day";
    EXPECT_EQ(Build().value(0).toString(), QStringLiteral("EMPTY"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Banking Header\" where \"Site ID\" = 'T1'")),
              QStringLiteral("1"));
    AddPayment(QStringLiteral("#T9"), QStringLiteral("Payment"), QString(), 12);
    EXPECT_EQ(Build().value(0).toString(), QStringLiteral("OK")) << "takings go on a sheet whatever the day holds";
    // The null string is passed explicitly and so replaces the default T1. It is answered with a
    // status of its own rather than an exception.
    EXPECT_EQ(Build(QString()).value(0).toString(), QStringLiteral("NO SITE"));
}

TEST_P(DaySheetServicesTest, MarkPostedAndTheInvoiceReport)
{
    AddInvoice(QStringLiteral("#I1"), QStringLiteral("501"), 3, -1, 100, 20);
    const QString ref = Build().value(1).toString();
    EXPECT_TRUE(m_client->Client
                    .Request(QStringLiteral("SVC_BKINVMAN"), QString(), QStringLiteral("MARK_DAYSHEET_POSTED"), {ref})
                    .toBool());
    // Each of the three posted flags becomes -1, so one sum checks them all. A flag left at 0
    // would give -2.
    EXPECT_EQ(
        Value(
            QStringLiteral(
                "select \"Acc Cust Invs Posted\" + \"Cash Cust Invs Posted\" + payments_posted from \"Banking Header\" "
                "where \"Banking Sheet Ref\" = '%1'")
                .arg(ref))
            .toInt(),
        -3);
    // A reference that matches no sheet is reported as false, not as an error.
    EXPECT_FALSE(m_client->Client
                     .Request(QStringLiteral("SVC_BKINVMAN"), QString(), QStringLiteral("MARK_DAYSHEET_POSTED"),
                              {QStringLiteral("no such")})
                     .toBool());

    const QVariantList report = Call(QStringLiteral("MANAGEMENTREPORTS"), QStringLiteral("INVOICE"), {ref});
    // Declared before the table so that it outlives it, since the table is given its address. The
    // format must also be set before the load, which uses it to read the streamed rows.
    TkbmBinaryStreamFormat format;
    TkbmMemTable table;
    table.SetAllDataFormat(&format);
    table.LoadFromVariant(report.value(0));
    // The fields below are read from the current row, so there is no point in going on without
    // one.
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.FieldByName(QStringLiteral("InvoiceNo"))->AsString(), QStringLiteral("501"));
    // The report calls this field "Site ID", although the invoice table's own column is "Site_ID".
    EXPECT_EQ(table.FieldByName(QStringLiteral("Site ID"))->AsString(), QStringLiteral("T1"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("Cash Sheet Id"))->AsString(), ref);
}

// A booking is banked on the sheet its first invoice went on; a later invoice leaves it there.
TEST_P(DaySheetServicesTest, ABookingIsBankedOnTheSheetOfItsFirstInvoice)
{
    Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\") values ('#BK1', 'FINALISED')"));
    AddInvoice(QStringLiteral("#I1"), QStringLiteral("601"), 3, -1, 100, 20);
    // The link has to be in place before the build, which reads it to find the booking to stamp.
    Exec(QStringLiteral("update \"Invoice Header\" set \"BookingNo\" = '#BK1' where INVOICE_ID = '#I1'"));
    const QString first = Build().value(1).toString();
    const QString banked = QStringLiteral("select \"Cash Sheet Id\" from \"Booking\" where \"Booking No\" = '#BK1'");
    EXPECT_EQ(Value(banked), first);
    // A credit note this time, so the second build has something to bank and makes another sheet
    // for the same booking.
    AddInvoice(QStringLiteral("#I2"), QStringLiteral("602"), 11, -1, 10, 2);
    Exec(QStringLiteral("update \"Invoice Header\" set \"BookingNo\" = '#BK1' where INVOICE_ID = '#I2'"));
    const QString second = Build().value(1).toString();
    // Were both references the same, the last check could not tell a kept stamp from an
    // overwritten one.
    EXPECT_NE(second, first);
    EXPECT_EQ(Value(banked), first);
}

// Two servers build the site's sheet at the same moment: the payments are banked on one sheet
// only, and the one blank sheet of the day is made once.
TEST_P(DaySheetServicesTest, TwoSheetsOfOneSiteAtOnceBankEachPaymentOnce)
{
    // A second server on the same database, so the two builds cannot be kept apart by anything
    // held in one server's memory.
    auto second = NewServer();
    second->Start();
    // Returns the statuses of the competing builds in sorted order, because either server may win.
    // "EMPTY" sorts before "OK", so one fixed list covers both outcomes.
    const auto buildTwiceAtOnce = [&] {
        QStringList statuses;
        QMutex mutex;
        RunAtOnce(m_key, {m_server.get(), second.get()}, [&](TTestClient& c, int) {
            const QString status = c.Client
                                       .Request(QStringLiteral("SVC_BKINVMAN"), QString(),
                                                QStringLiteral("BUILDDAYSHEET"), {QStringLiteral("T1")})
                                       .toList()
                                       .value(0)
                                       .toString();
            // The callbacks run on different threads and share the list. The lock is taken after
            // the request has returned, so it does not serialise the builds themselves.
            QMutexLocker lock(&mutex);
            statuses << status;
        });
        statuses.sort();
        return statuses;
    };
    EXPECT_EQ(buildTwiceAtOnce(), (QStringList{QStringLiteral("EMPTY"), QStringLiteral("OK")}))
        << "nothing to bank: one blank sheet";

    constexpr int payments = 30;
    for (int i = 1; i <= payments; ++i)
        AddPayment(QStringLiteral("#R%1").arg(i), QStringLiteral("Payment"), QString(), i);
    // The winner banks all thirty payments. The loser finds none left and the day's blank sheet
    // already made, hence "EMPTY" again.
    EXPECT_EQ(buildTwiceAtOnce(), (QStringList{QStringLiteral("EMPTY"), QStringLiteral("OK")}));
    second->Stop();
    EXPECT_EQ(Value(QStringLiteral(
                  "select count(*) from \"Payment\" where \"Taken at Site\" = 'T1' and \"Banking Sheet Ref\" = ''")),
              QStringLiteral("0"));
    // 1 + 2 + ... + 30, counted once over all the site's sheets.
    EXPECT_EQ(Value(QStringLiteral("select sum(\"TotalPayment\") from \"Banking Header\" where \"Site ID\" = 'T1'"))
                  .toDouble(),
              465);
    // The blank sheet from the first round and the one with the thirty payments from the second.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Banking Header\" where \"Site ID\" = 'T1'")),
              QStringLiteral("2"));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, DaySheetServicesTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);
