/*
 * Checks the making of final booking invoices and the check-in of finalised bookings by calling
 * the server's services as a client does and reading the tables afterwards. SetUp leaves one
 * returned booking, B1, with charges of 110 net and 22 VAT, and most tests start from it. A
 * successful reply carries the invoice number, while a refusal carries a table of errors that Rows
 * unpacks. The concurrent tests start a second server on the same database and let clients of both
 * work on the same bookings. Amounts made from generated charges are compared with integer
 * arithmetic done in the test.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "memtable/kbmStreamFormat.h"
#include "vcl/Currency.h"

#include <cstdint>

#include <QMutex>
#include <QSet>

namespace {

const QString InvoiceManager = QStringLiteral("SVC_BKINVMAN");

// Fixture whose statements and service calls go through one test client, unlike the billing run's
// tests, which use a database connection of their own.
class BookingInvoiceServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // The base class may have skipped the test, and that does not end this function by itself.
        // There would then be no server for a client to talk to.
        if (IsSkipped())
            return;
        m_client = NewClient();
        // Tests change Setup with an update that has no key, which would do nothing on an empty
        // table, so a row is added when there is none.
        if (Value(QStringLiteral("select count(*) from Setup")) == QLatin1String("0"))
            Exec(QStringLiteral("insert into Setup (PKey) values (1)"));
        AddBooking(QStringLiteral("B1"), QStringLiteral("RETURNED"), {{100, 20}, {10, 2}});
    }

    void Exec(const QString& sql, const QVariantList& values = {}) { ExecOnServer(m_client->Client, sql, values); }
    // Values come back as text on both backends, so numbers are compared as text or converted by
    // the caller. A null is given as "<null>" to keep it apart from an empty text.
    QString Value(const QString& sql) { return ValueOnServer(m_client->Client, sql, QStringLiteral("<null>")); }
    // For services that answer with a list. Any other kind of answer becomes an empty list here,
    // which is why services that answer a plain Boolean are requested directly in the tests.
    QVariantList Call(const QString& service, const QString& function, const QVariantList& args)
    {
        return m_client->Client.Request(service, QString(), function, args).toList();
    }
    // The number is the one the booking already has, for making its invoice again. Left empty, it
    // asks for a new one.
    QVariantList Finalise(const QString& booking, const QString& number = QString())
    {
        return Call(InvoiceManager, QStringLiteral("CreateFinalBookingInvoice"), {booking, number});
    }

    // A booking at site HQ with its vehicle row "V<no>" and one charge line per (net, VAT).
    void AddBooking(const QString& no, const QString& status, const QList<std::pair<double, double>>& lines)
    {
        // The dates are day numbers, 45000 to 45003, which makes a hire of three days from 09:00
        // to 09:00.
        Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"InvoiceSite\", "
                            "\"Required CO Date\", "
                            "\"Required CO Time\", \"Required CI Date\", \"Required CI Time\", FINAL_INVOICE_NO) "
                            "values (:b, :s, 'C1', 'HQ', 45000, '09:00', 45003, '09:00', '')"),
             {no, status});
        // The vehicle row gets the same status as its booking. The check-in test needs both, since
        // it checks that they move together.
        Exec(QStringLiteral(
                 "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\") "
                 "values (:k, :b, 1, :s, 'AB12 CDE')"),
             {QStringLiteral("V") + no, no, status});
        // The first line becomes RENT and each later one CDW. B1 gets "B1-1" as RENT of 100 and
        // 20, and "B1-2" as CDW of 10 and 2.
        int line = 0;
        for (const auto& [net, vat] : lines) {
            ++line;
            Exec(QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) "
                                "values (:i, :b, :l, :r, :n, :v)"),
                 {no + u'-' + QString::number(line), no, line,
                  line == 1 ? QStringLiteral("RENT") : QStringLiteral("CDW"), net, vat});
        }
    }

    static std::unique_ptr<TkbmMemTable> Rows(const QVariant& stream)
    {
        // The table is given the address of the format and is handed to the caller, so the format
        // must live longer than this call, hence static.
        static TkbmBinaryStreamFormat format;
        auto table = std::make_unique<TkbmMemTable>();
        table->SetAllDataFormat(&format);
        table->LoadFromVariant(stream);
        return table;
    }

    std::unique_ptr<TTestClient> m_client;
};

// One letter in Setup decides which number series a final invoice draws from. Each case changes
// the letter, invoices B1 anew and works out from the series themselves whether a number was
// taken.
TEST_P(BookingInvoiceServicesTest, AFinalInvoiceIsNumberedByTheSetupSeriesAndTheBookingFollowsOnce)
{
    const struct
    {
        const char* Source;
        const char* SeriesService; // the series the number was taken from, none for no number
    } cases[] = {
        {"R", "GET_NEXT_RA_NUMBER"},
        {"S", "GET_NEXT_INVOICE_NUMBER"},
        {"", "GET_NEXT_RA_NUMBER"}, // no letter is the rental series
        {" s ", "GET_NEXT_INVOICE_NUMBER"},
        {"SALES", nullptr}, // any other letter gives no number
        {"X", nullptr},
    };
    const QString series[] = {QStringLiteral("GET_NEXT_RA_NUMBER"), QStringLiteral("GET_NEXT_INVOICE_NUMBER")};
    // Asking for a number uses it up. There is no way here to look at a series without moving it
    // on, and the counts below allow for that.
    auto draw = [&](const QString& AService) {
        return m_client->Client.Request(QStringLiteral("BOOKINGSERVICE"), QString(), AService, {QStringLiteral("HQ")})
            .toLongLong();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Source);
        // Puts B1 back to the state before its invoice, as each case has to make it for the first
        // time. The version is set to 7 so that the expected 8 shows exactly one change to the
        // booking.
        Exec(QStringLiteral("delete from \"Invoice Item\" where \"BookingNo\" = 'B1'"));
        Exec(QStringLiteral("delete from \"Invoice Header\" where \"BookingNo\" = 'B1'"));
        Exec(QStringLiteral("update \"Booking\" set FINALINVOICED = 0, FINAL_INVOICE_NO = '', rec_versionno = 7"));
        Exec(QStringLiteral("update Setup set SALES_INV_INV_TYPE = :s"), {QString::fromLatin1(c.Source)});
        const qlonglong before[] = {draw(series[0]), draw(series[1])};
        const QVariantList reply = Finalise(QStringLiteral("B1"));
        // A successful reply has three parts: true, -1 and the invoice number, which is empty when
        // the letter names no series.
        ASSERT_EQ(reply.size(), 3);
        EXPECT_TRUE(reply[0].toBool());
        EXPECT_EQ(reply[1].toInt(), -1);
        const QString number = reply[2].toString();
        for (int s = 0; s < 2; ++s) {
            const bool drawn = c.SeriesService && series[s] == QLatin1String(c.SeriesService);
            const qlonglong next = draw(series[s]);
            // One step is the test's own draw before the invoice, and a second one is the
            // invoice's if it used this series. With 100 drawn before, the invoice takes 101 and
            // the next draw gives 102; an unused series gives 101. The other series is checked
            // too, so a number drawn from the wrong one shows.
            EXPECT_EQ(next, before[s] + (drawn ? 2 : 1)) << series[s].toStdString();
            if (drawn)
                EXPECT_EQ(number.toLongLong(), next - 1) << "the number is the series' previous one";
        }
        if (!c.SeriesService)
            EXPECT_EQ(number, QString());
        // Reads as type 3, marked as final, the number from the reply, and the booking. The
        // coalesce is needed because joining a null with || would make the whole text null.
        EXPECT_EQ(
            Value(QStringLiteral("select \"Type\" || '|' || \"FinalPBInv\" || '|' || coalesce(\"InvoiceNo\", '') || "
                                 "'|' || \"BookingNo\" from \"Invoice Header\" where \"BookingNo\" like 'B%'")),
            QStringLiteral("3|-1|%1|B1").arg(number));
        // 100 + 10 net and 20 + 2 VAT.
        EXPECT_DOUBLE_EQ(
            Value(QStringLiteral("select \"GrossTotal\" from \"Invoice Header\" where \"BookingNo\" like 'B%'"))
                .toDouble(),
            132);
        EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Invoice Item\" where \"BookingNo\" like 'B%'")),
                  QStringLiteral("2"));
        EXPECT_EQ(Value(QStringLiteral("select FINALINVOICED || '|' || coalesce(FINAL_INVOICE_NO, '') || '|' || "
                                       "rec_versionno from \"Booking\"")),
                  QStringLiteral("-1|%1|8").arg(number));
    }
}

// The demonstration Setup names a series by its letter, so its final invoices are numbered.
TEST_P(BookingInvoiceServicesTest, TheSeededSetupNumbersFinalInvoices)
{
    // "S" is the letter that the test above ties to the GET_NEXT_INVOICE_NUMBER series.
    EXPECT_EQ(Value(QStringLiteral("select SALES_INV_INV_TYPE from Setup")), QStringLiteral("S"));
    EXPECT_FALSE(Finalise(QStringLiteral("B1")).value(2).toString().isEmpty());
}

// Finalising again with the known number rewrites the invoice in place until it is posted. From
// then on the posted one stays, and a second invoice is made under a new number.
TEST_P(BookingInvoiceServicesTest, AnUnpostedFinalInvoiceIsMadeAgainAndAPostedOneIsLeftAlone)
{
    const QString first = Finalise(QStringLiteral("B1")).value(2).toString();
    // Changes the charge after the first invoice, so the net of 200 + 10 = 210 below can only come
    // from an invoice that was really made again.
    Exec(QStringLiteral("update CHRGLINE set Net = 200 where Item_Ref = 'RENT'"));
    EXPECT_EQ(Finalise(QStringLiteral("B1"), first).value(2).toString(), first);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Invoice Header\" where \"BookingNo\" like 'B%'")),
              QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(
        Value(QStringLiteral("select \"NetTotal\" from \"Invoice Header\" where \"BookingNo\" like 'B%'")).toDouble(),
        210);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Invoice Item\" where \"BookingNo\" like 'B%'")),
              QStringLiteral("2"))
        << "the old lines are replaced";

    // Only the posted flag changes between this call and the one before, so the different outcome
    // is due to it.
    Exec(QStringLiteral("update \"Invoice Header\" set \"Invs Posted\" = -1 where \"BookingNo\" = 'B1'"));
    EXPECT_NE(Finalise(QStringLiteral("B1"), first).value(2).toString(), first);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Invoice Header\" where \"BookingNo\" like 'B%'")),
              QStringLiteral("2"));
}

TEST_P(BookingInvoiceServicesTest, ARefusedInvoiceAnswersItsReasonAndWritesNothing)
{
    // The lines are not all zero, but they add up to zero: 0 - 5 + 5. The refusal has to look at
    // the sum and not at the single lines.
    AddBooking(QStringLiteral("B0"), QStringLiteral("RETURNED"), {{0, 0}, {-5, 0}, {5, 0}});
    const struct
    {
        const char* Booking;
        const char* Number;
        const char* Reason;
    } cases[] = {
        {"B0", "F-9", "Sub Total = 0"},
        {"NOPE", "", "Booking NOPE not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Booking);
        const QVariantList reply = Finalise(QString::fromLatin1(c.Booking), QString::fromLatin1(c.Number));
        ASSERT_EQ(reply.size(), 3);
        EXPECT_FALSE(reply[0].toBool());
        // The number passed in comes back unchanged on a refusal, so the caller keeps what it had.
        EXPECT_EQ(reply[2].toString(), QString::fromLatin1(c.Number));
        // On a refusal the second part of the reply is a table with a row for the booking and its
        // reason, where a success has -1.
        const auto errors = Rows(reply[1]);
        ASSERT_EQ(errors->RecordCount(), 1);
        EXPECT_EQ(errors->FieldByName(QStringLiteral("BookingNo"))->AsString(), QString::fromLatin1(c.Booking));
        EXPECT_TRUE(
            errors->FieldByName(QStringLiteral("ErrorMsg"))->AsString().contains(QString::fromLatin1(c.Reason)));
    }
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Invoice Header\" where \"BookingNo\" like 'B%'")),
              QStringLiteral("0"));
    // The booking's version is still 0, so the refusal has not touched the booking's row either.
    EXPECT_EQ(Value(QStringLiteral("select rec_versionno from \"Booking\" where \"Booking No\" = 'B0'")),
              QStringLiteral("0"));
}

// The run takes bookings in status FINALISED: B1 can be invoiced, B2 has no charges and fails, and
// B3 is still RETURNED and is left out without an error.
TEST_P(BookingInvoiceServicesTest, TheRunInvoicesEveryDueBookingAndKeepsTheFailures)
{
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'FINALISED'"));
    AddBooking(QStringLiteral("B2"), QStringLiteral("FINALISED"), {});
    AddBooking(QStringLiteral("B3"), QStringLiteral("RETURNED"), {{50, 10}}); // not due yet

    const QVariantList reply = Call(InvoiceManager, QStringLiteral("CREATEFINALINVOICES"), {});
    ASSERT_EQ(reply.value(0).toString(), QStringLiteral("ERR"));
    const auto errors = Rows(reply.value(1));
    ASSERT_EQ(errors->RecordCount(), 1);
    EXPECT_EQ(errors->FieldByName(QStringLiteral("BookingNo"))->AsString(), QStringLiteral("B2"));
    EXPECT_EQ(Value(QStringLiteral("select \"BookingNo\" from \"Invoice Header\" where \"BookingNo\" like 'B%'")),
              QStringLiteral("B1"));

    // Failures are stored by the run and can be asked for later, apart from the run's own reply.
    const QVariantList kept = Call(InvoiceManager, QStringLiteral("LoadErroredBookings"), {});
    EXPECT_EQ(kept.value(0).toString(), QStringLiteral("OK"));
    EXPECT_EQ(Rows(kept.value(1))->RecordCount(), 1);

    // With the failing booking gone the next run has nothing to complain about, and the stored
    // list is empty again, so a run replaces the failures of the one before instead of adding to
    // them. B1, invoiced already, is no error.
    Exec(QStringLiteral("delete from \"Booking\" where \"Booking No\" = 'B2'"));
    EXPECT_EQ(Call(InvoiceManager, QStringLiteral("CREATEFINALINVOICES"), {}).value(0).toString(),
              QStringLiteral("OK"));
    EXPECT_EQ(Rows(Call(InvoiceManager, QStringLiteral("LoadErroredBookings"), {}).value(1))->RecordCount(), 0);
}

// The invoice and the booking's totals are built from interim bills instead of charge lines. Only
// bills that have a number count, so #IB1 is taken in and #IB2 is left out.
TEST_P(BookingInvoiceServicesTest, TheSumOfTheNumberedInterimBillsMakesTheFinalInvoiceAndTheTotals)
{
    Exec(QStringLiteral(
        "insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\", interim_billed) values "
        "('#IB1', '501', 1, 'B1', -1)"));
    Exec(QStringLiteral(
        "insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\", interim_billed) values "
        "('#IB2', '', 1, 'B1', -1)")); // not yet accepted
    int n = 0;
    // VAT is a fifth of each net. From #IB1 come 40 + 20 + 5 = 65 net and 13 VAT. The 99 on #IB2
    // is large enough to show at once if that bill were counted.
    for (const auto& [bill, item, net] :
         {std::tuple{"#IB1", "RENT", 40.0}, {"#IB1", "RENT", 20.0}, {"#IB1", "CDW", 5.0}, {"#IB2", "RENT", 99.0}})
        Exec(QStringLiteral("insert into \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Item_Ref\", \"NetTotal\", "
                            "\"VatAmount\") "
                            "values (:i, :h, :r, :n, :v)"),
             {QString::number(++n), QString::fromLatin1(bill), QString::fromLatin1(item), net, net / 5});

    EXPECT_TRUE(m_client->Client
                    .Request(QStringLiteral("BOOKING_UPDATE_TOTALS_TO_SUM_OF_ITERIM_BILLS_SERVICE"), QString(),
                             QString(), {QStringLiteral("B1")})
                    .toBool());
    // 65 + 13 = 78. The booking's own charge lines would give 132, so this also shows which source
    // was used.
    EXPECT_DOUBLE_EQ(
        Value(QStringLiteral("select \"Gross Total\" from \"Booking\" where \"Booking No\" = 'B1'")).toDouble(), 78);

    EXPECT_TRUE(m_client->Client
                    .Request(InvoiceManager, QString(), QStringLiteral("CreateBookingInvoiceForSumOfInterimBills"),
                             {QStringLiteral("B1")})
                    .toBool());
    // The two RENT lines of 40 and 20 become one line of 60: the invoice has one line for each
    // item, not one for each line of the bills.
    EXPECT_EQ(
        RowsOnServer(
            m_client->Client,
            QStringLiteral("select i.\"Item_Ref\", i.\"NetTotal\" from \"Invoice Item\" i join \"Invoice Header\" h on "
                           "h.INVOICE_ID = i.\"InvoiceNo\" where h.\"FinalPBInv\" = -1 order by i.\"Item_Ref\"")),
        QStringLiteral("CDW|5;RENT|60"));
    EXPECT_EQ(
        Value(QStringLiteral("select coalesce(\"InvoiceNo\", '') from \"Invoice Header\" where \"FinalPBInv\" = -1")),
        QString())
        << "it is finalised in the invoice editor";
    // An unknown booking is answered with false and not with an error.
    EXPECT_FALSE(m_client->Client
                     .Request(InvoiceManager, QString(), QStringLiteral("CreateBookingInvoiceForSumOfInterimBills"),
                              {QStringLiteral("B9")})
                     .toBool());
}

// A split-billed booking's third party has interim bills of its own: the client's final
// invoice sums only the client's.
TEST_P(BookingInvoiceServicesTest, TheSumOfBillsInvoiceLeavesOutTheThirdPartysBills)
{
    // The client number C1 is the one AddBooking gives to B1, which makes this the client's own
    // bill.
    Exec(
        QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\", "
                       "\"ClientNo\", interim_billed) values "
                       "('#IC1', '601', 1, 'B1', 'C1', -1)"));
    // This bill has a number as well, so the only thing that can keep it out is its different
    // client.
    Exec(
        QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\", "
                       "\"ClientNo\", interim_billed) values "
                       "('#IT1', '602', 1, 'B1', 'T1', -1)"));
    int n = 0;
    // The third party's bill also has a RENT line. If bills were picked by item and not by payer,
    // the client's RENT would come to 41 instead of 40.
    for (const auto& [bill, item, net] :
         {std::tuple{"#IC1", "RENT", 40.0}, {"#IT1", "CDW", 7.0}, {"#IT1", "RENT", 1.0}})
        Exec(QStringLiteral("insert into \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Item_Ref\", \"NetTotal\", "
                            "\"VatAmount\") "
                            "values (:i, :h, :r, :n, :v)"),
             {QStringLiteral("s%1").arg(++n), QString::fromLatin1(bill), QString::fromLatin1(item), net, net / 5});
    EXPECT_TRUE(m_client->Client
                    .Request(InvoiceManager, QString(), QStringLiteral("CreateBookingInvoiceForSumOfInterimBills"),
                             {QStringLiteral("B1")})
                    .toBool());
    EXPECT_EQ(RowsOnServer(
                  m_client->Client,
                  QStringLiteral("select h.\"ClientNo\", i.\"Item_Ref\", i.\"NetTotal\" from \"Invoice Item\" i join "
                                 "\"Invoice Header\" h on "
                                 "h.INVOICE_ID = i.\"InvoiceNo\" where h.\"FinalPBInv\" = -1 order by i.\"Item_Ref\"")),
              QStringLiteral("C1|RENT|40"));
}

// The two lists name bookings and their vehicle rows, and they are accepted or refused as a whole.
// The refused cases come first because they expect untouched data; the one that succeeds changes
// it and must stay last.
TEST_P(BookingInvoiceServicesTest, CheckingInFinalisedBookingsMovesEachThroughTheStatusUpdaterOrNone)
{
    AddBooking(QStringLiteral("F1"), QStringLiteral("FINALISED"), {});
    // An apostrophe in the booking number makes sure that a doubled quote in the list is read as
    // part of the name.
    AddBooking(QStringLiteral("O'B"), QStringLiteral("FINALISED"), {});
    Exec(QStringLiteral(
        "insert into schedule (SCHEDULE_ID, SCHEDULE_STATE, RELATED_ITEM_ID, RELATED_ITEM_TYPE, SCHEDULE_TYPE) "
        "values ('SF1', 2, 'F1', 'BOOKING', 'BILLING')"));
    // Gives the booking's status, the vehicle's status and the version for each booking, in the
    // order B1, F1, O'B.
    const QString state = QStringLiteral(
        "select b.\"Status\" || '/' || v.\"Status\" || '/' || b.rec_versionno from \"Booking\" b join \"BookVehicle\" "
        "v on v.\"BookingNo\" = b.\"Booking No\" "
        "order by b.\"Booking No\"");
    const QString untouched = QStringLiteral("RETURNED/RETURNED/0;FINALISED/FINALISED/0;FINALISED/FINALISED/0");
    Exec(QStringLiteral("update \"Booking\" set rec_versionno = 0"));
    const struct
    {
        const char* What;
        const char* Bookings;
        const char* Rows;
        bool Ok;
    } cases[] = {
        {"a RETURNED booking among them", "'F1', 'B1'", "'VF1', 'VB1'", false},
        {"a row of another booking", "'F1', 'O''B'", "'VF1', 'VF1'", false},
        {"a row key short", "'F1', 'O''B'", "'VF1'", false},
        {"not quoted", "F1", "VF1", false},
        {"text that reads as SQL", "'F1' OR 1=1", "'VF1'", false},
        {"FINALISED rows", "'F1', 'O''B'", "'VF1', 'VO''B'", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        QString refusal;
        try {
            Call(QStringLiteral("BOOKINGSERVICE"), QStringLiteral("CHECKIN_FINALISE_BOOKING"),
                 {QString::fromLatin1(c.Bookings), QString::fromLatin1(c.Rows)});
        } catch (const std::exception& e) {
            refusal = QString::fromUtf8(e.what());
        }
        // An empty refusal means that nothing was thrown. It has to be empty exactly when the case
        // is meant to succeed.
        EXPECT_EQ(refusal.isEmpty(), c.Ok) << qPrintable(refusal);
        EXPECT_EQ(
            RowsOnServer(m_client->Client, state),
            c.Ok ? QStringLiteral("RETURNED/RETURNED/0;CHECKED IN/CHECKED IN/1;CHECKED IN/CHECKED IN/1") : untouched);
        // Checking in also closes the booking's billing schedule, moving it from state 2 to 6 with
        // a remark. After a refusal it is still 2 with no remark.
        EXPECT_EQ(Value(QStringLiteral("select SCHEDULE_STATE || ' ' || coalesce(ADDITIONAL_INFORMATION, '') from "
                                       "schedule where SCHEDULE_ID = 'SF1'")),
                  c.Ok ? QStringLiteral("6 Booking Checked In") : QStringLiteral("2 "));
        EXPECT_EQ(Value(QStringLiteral("select version_number from entity_version where entity_id = 'F1'")),
                  c.Ok ? QStringLiteral("1") : QStringLiteral("<none>"));
    }
    // A single booking that is not finalised, asked for alone, to check the wording that names the
    // booking and the reason.
    try {
        Call(QStringLiteral("BOOKINGSERVICE"), QStringLiteral("CHECKIN_FINALISE_BOOKING"),
             {QStringLiteral("'B1'"), QStringLiteral("'VB1'")});
        ADD_FAILURE() << "a RETURNED booking was checked in";
    } catch (const std::exception& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("Booking B1 is not FINALISED")), -1) << e.what();
    }
}

// Two servers on one database finalise the same bookings at the same moment: one invoice and
// one number per booking, and the caller that came second is told the invoice exists.
TEST_P(BookingInvoiceServicesTest, TwoServersInvoicingTheSameBookingsAtOnceMakeOneFinalInvoiceEach)
{
    // B1 comes from SetUp, so the loop that adds bookings starts at 2 and twenty exist in all.
    constexpr int bookings = 20;
    QStringList numbers;
    for (int i = 2; i <= bookings; ++i)
        AddBooking(QStringLiteral("B%1").arg(i), QStringLiteral("RETURNED"), {{50, 10}});
    auto second = NewServer();
    second->Start();
    QMutex mutex;
    QHash<QString, QStringList> replies; // booking -> "made <no>" / the refusal
    RunAtOnce(m_key, {m_server.get(), second.get()}, [&](TTestClient& c, int) {
        // Both clients go through the bookings in the same order, which brings them to the same
        // one at nearly the same time.
        for (int i = 1; i <= bookings; ++i) {
            const QString booking = QStringLiteral("B%1").arg(i);
            const QVariantList reply = c.Client
                                           .Request(InvoiceManager, QString(),
                                                    QStringLiteral("CreateFinalBookingInvoice"), {booking, QString()})
                                           .toList();
            // A success is noted with its number and a refusal with its reason, so both kinds fit
            // in one list. A "?" marks a refusal that did not come with exactly one reason.
            QString outcome;
            if (reply.value(0).toBool()) {
                outcome = QStringLiteral("made ") + reply.value(2).toString();
            } else {
                const auto errors = Rows(reply.value(1));
                outcome = errors->RecordCount() == 1 ? errors->FieldByName(QStringLiteral("ErrorMsg"))->AsString()
                                                     : QStringLiteral("?");
            }
            // The lock covers only the shared list. Holding it during the request would make the
            // two clients take turns and there would be no contest.
            QMutexLocker lock(&mutex);
            replies[booking] << outcome;
        }
    });
    second->Stop();
    for (int i = 1; i <= bookings; ++i) {
        const QString booking = QStringLiteral("B%1").arg(i);
        const QString number = Value(
            QStringLiteral("select \"InvoiceNo\" from \"Invoice Header\" where \"BookingNo\" = '%1'").arg(booking));
        EXPECT_EQ(
            Value(QStringLiteral("select count(*) from \"Invoice Header\" where \"BookingNo\" = '%1'").arg(booking)),
            QStringLiteral("1"))
            << qPrintable(booking);
        QStringList outcomes = replies.value(booking);
        outcomes.sort(); // "Booking ..." before "made ..."
        // Exactly one caller made the invoice, and the other was told the number the first one
        // got. The number is read from the stored header, so the replies and the table have to
        // agree.
        EXPECT_EQ(outcomes,
                  (QStringList{QStringLiteral("Booking %1 already has its final invoice %2").arg(booking, number),
                               QStringLiteral("made ") + number}))
            << qPrintable(booking);
        EXPECT_EQ(
            Value(QStringLiteral("select FINAL_INVOICE_NO from \"Booking\" where \"Booking No\" = '%1'").arg(booking)),
            number);
        numbers << number;
    }
    // A set drops repeated numbers, so its size is smaller than the number of bookings if two
    // invoices share one.
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), bookings) << "no number twice";
}

// Two invoice runs at once, and a client finalising beside them: each due booking is invoiced once.
TEST_P(BookingInvoiceServicesTest, TwoRunsAtOnceInvoiceEachDueBookingOnce)
{
    constexpr int bookings = 12;
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'FINALISED'"));
    for (int i = 2; i <= bookings; ++i)
        AddBooking(QStringLiteral("B%1").arg(i), QStringLiteral("FINALISED"), {{50, 10}});
    auto second = NewServer();
    second->Start();
    QStringList answers;
    QMutex mutex;
    // Clients 0 and 1 each start a run on a different server. Client 2 shares the first server and
    // finalises bookings one at a time.
    RunAtOnce(m_key, {m_server.get(), second.get(), m_server.get()}, [&](TTestClient& c, int AIndex) {
        QString answer;
        if (AIndex < 2) {
            answer = c.Client.Request(InvoiceManager, QString(), QStringLiteral("CREATEFINALINVOICES"), {})
                         .toList()
                         .value(0)
                         .toString();
        } else {
            // Going backwards makes the client cross the runs' path if they start at the low
            // numbers. Its replies are not looked at, because a refusal is a normal outcome when a
            // run was quicker.
            for (int i = bookings; i >= 1; --i)
                c.Client.Request(InvoiceManager, QString(), QStringLiteral("CreateFinalBookingInvoice"),
                                 {QStringLiteral("B%1").arg(i), QString()});
            answer = QStringLiteral("client");
        }
        QMutexLocker lock(&mutex);
        answers << answer;
    });
    second->Stop();
    // Capitals sort before small letters, so both "OK" come before "client" whatever order the
    // threads finished in.
    answers.sort();
    EXPECT_EQ(answers, (QStringList{QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("client")}))
        << "a booking invoiced meanwhile is no failure of a run";
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Invoice Header\" where \"BookingNo\" like 'B%'")),
              QString::number(bookings));
    // Twelve different bookings and twelve different numbers, together with the twelve headers
    // above, leave no room for a second invoice or a shared number.
    EXPECT_EQ(
        Value(QStringLiteral(
            "select count(distinct \"BookingNo\") || '|' || count(distinct \"InvoiceNo\") from \"Invoice Header\" "
            "where \"BookingNo\" like 'B%'")),
        QStringLiteral("%1|%1").arg(bookings));
}

// Reference of the test: integers only. n / d to the nearest integer, halves away from zero; d > 0.
qint64 HalfAway(qint64 n, qint64 d)
{
    // The size is rounded and the sign put back, since integer division cuts towards zero. With d
    // = 100, 50 gives 200 / 200 = 1, 49 gives 198 / 200 = 0, and -50 gives -1.
    return n < 0 ? -((-n * 2 + d) / (2 * d)) : (n * 2 + d) / (2 * d);
}

// Generated charge lines of four places and several items: each invoice line is its charge to
// the penny (halves away from zero), its price per item the exact quotient to the penny, and
// the totals the sums of the lines, against integer pennies.
TEST_P(BookingInvoiceServicesTest, GeneratedChargeLinesInvoiceToThePenny)
{
    // Created without charge lines, so that the generated ones are all there is on the invoice.
    AddBooking(QStringLiteral("BG"), QStringLiteral("RETURNED"), {});
    struct TCharge
    {
        qint64 Net, Vat, Items; // money in 1/10000
    };
    QList<TCharge> charges;
    std::uint64_t seed = 0xDA942042E4DD58B5ull;
    auto next = [&seed](std::uint64_t ABound) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return qint64((seed >> 33) % ABound);
    };
    for (int i = 0; i < 80; ++i) {
        // Values in braces are worked out from left to right, so the generator's numbers fall to
        // Net, Vat and Items in the same order with any compiler. Items runs from 1 to 4, so it
        // can be divided by.
        TCharge c{next(10000000), next(2000000), 1 + next(4)};
        // For example 1234567 becomes 1234550, which is 12345.5 pennies and has to be invoiced as
        // 12346.
        if (i % 2 == 0)
            c.Net = c.Net / 100 * 100 + 50; // half a penny
        if (i % 3 == 0)
            c.Net = c.Net / (200 * c.Items) * (200 * c.Items) + 100 * c.Items; // a price per item of half a penny
        if (i % 4 == 1)
            c.Vat = c.Vat / 100 * 100 + 50;
        // Turned negative last, so the adjusted amounts are met with a minus sign as well.
        if (i % 6 == 5)
            c.Net = -c.Net, c.Vat = -c.Vat;
        charges.append(c);
        Exec(QStringLiteral(
                 "insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, No_Items, Net, VAT) "
                 "values (:i, 'BG', :l, :r, :n, :net, :vat)"),
             {QStringLiteral("BG-%1").arg(i), i + 1, QStringLiteral("G%1").arg(i), c.Items,
              QVariant::fromValue(Currency::FromRaw(c.Net)), QVariant::fromValue(Currency::FromRaw(c.Vat))});
    }
    ASSERT_TRUE(Finalise(QStringLiteral("BG")).value(0).toBool());
    // The value arrives as text here, so it is parsed as Currency and never passes through a
    // double. A remainder of the raw value by 100 would mean that a fraction of a penny was
    // stored.
    auto pennies = [this](const QString& ASql) {
        Currency c;
        const QString text = Value(ASql);
        EXPECT_TRUE(Currency::TryParse(text, c)) << qPrintable(text);
        EXPECT_EQ(c.Raw() % 100, 0) << qPrintable(text) << " is not whole pennies";
        return c.Raw() / 100;
    };
    qint64 net = 0, vat = 0;
    for (int i = 0; i < charges.size(); ++i) {
        const TCharge& c = charges[i];
        const QString line =
            QStringLiteral(" from \"Invoice Item\" where \"BookingNo\" = 'BG' and \"Item_Ref\" = 'G%1'").arg(i);
        const qint64 n = HalfAway(c.Net, 100), v = HalfAway(c.Vat, 100);
        EXPECT_EQ(pennies(QStringLiteral("select \"NetTotal\"") + line), n) << "line " << i << " net " << c.Net;
        EXPECT_EQ(pennies(QStringLiteral("select \"VatAmount\"") + line), v) << "line " << i << " VAT " << c.Vat;
        EXPECT_EQ(pennies(QStringLiteral("select \"GrossTotal\"") + line), n + v) << "line " << i;
        // The price per item comes from the exact charge, not from the rounded line. A charge of
        // 250 raw for 2 items gives 250 / 200 = 1.25, so 1 penny; the line rounded to 3 pennies
        // would give 1.5, so 2.
        EXPECT_EQ(pennies(QStringLiteral("select \"NetPerItem\"") + line), HalfAway(c.Net, 100 * c.Items))
            << "line " << i << " " << c.Net << " over " << c.Items;
        net += n;
        vat += v;
    }
    const QString header = QStringLiteral(" from \"Invoice Header\" where \"BookingNo\" = 'BG'");
    // The totals add up the rounded lines. Two lines of half a penny each count as 1 and make 2
    // pennies, while rounding their sum would give 1.
    EXPECT_EQ(pennies(QStringLiteral("select \"NetTotal\"") + header), net);
    EXPECT_EQ(pennies(QStringLiteral("select \"VATAmount\"") + header), vat);
    EXPECT_EQ(pennies(QStringLiteral("select \"GrossTotal\"") + header), net + vat);
}

} // namespace

// Runs each test on both backends, so the SQL in the tests has to be valid and give the same text
// on SQLite and PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, BookingInvoiceServicesTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);
