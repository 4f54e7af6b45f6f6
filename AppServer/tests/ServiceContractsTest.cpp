/*
 * Calls the server's functions the way a client does and reads the replies through the contracts'
 * named positions. Each test stores the rows it needs, lists its calls as TContractCase entries
 * and hands them to RunCases, which checks the registration, sends the call and passes the reply
 * to the case's check. Many checks also query the database to see what the call changed. Cases run
 * in the order listed and share the test's data, so a later one may depend on a number, token or
 * row left by an earlier one. The whole suite runs on SQLite and on PostgreSQL.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "contracts/BillingRunContract.h"
#include "contracts/BookingContractAsContract.h"
#include "contracts/BrokerNetworkContract.h"
#include "contracts/BookingInvoiceContract.h"
#include "contracts/BookingQuoteContract.h"
#include "contracts/BookingServiceContract.h"
#include "contracts/BookingTotalsContract.h"
#include "contracts/ClientServiceContract.h"
#include "contracts/EventingContract.h"
#include "contracts/FastReportsContract.h"
#include "contracts/InsuranceSchemeContract.h"
#include "contracts/RivalScoringContract.h"
#include "vcl/Currency.h"
#include "contracts/InvoiceContract.h"
#include "contracts/LookupCacheContract.h"
#include "contracts/MailerContract.h"
#include "contracts/ManagementReportsContract.h"
#include "contracts/PaymentServiceContract.h"
#include "contracts/PostcodeContract.h"
#include "contracts/RentalAgreementContract.h"
#include "contracts/ReportContract.h"
#include "contracts/RetrievalContract.h"
#include "contracts/SecretServiceContract.h"
#include "contracts/SecurityServiceContract.h"
#include "contracts/VehicleServiceContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "memtable/kbmStreamFormat.h"
#include "vcl/DateTime.h"

#include <QDate>

#include <functional>

// Each service's functions called as the client packs them, answered by the server's own
// registrations, and their replies read at the positions the contract names.
namespace {

// One call and what to expect of it. Both callbacks run when the case's turn comes, not when the
// array is built, so they may capture a local variable by reference that an earlier case fills in.
struct TContractCase
{
    // Shown by SCOPED_TRACE with a failure inside the case, so it should say what is being proved.
    const char* What;
    TServiceFunction Function;
    // Builds the argument list. A function without arguments gives an empty list here.
    std::function<QVariantList()> Args;
    // Receives the whole reply as it arrived: a list, a single value or a dataset stream,
    // depending on the contract. It is not called when the request throws.
    std::function<void(const QVariant& reply)> Check;
};

// Adds a client to the server fixture, plus short helpers to store rows, read one value back and
// send a contract call. Everything goes through that client, so the data that a test prepares and
// the calls it checks reach the same database.
class ServiceContractsTest : public ServerTest
{
protected:
    // The base fixture may skip the test, for instance when a backend is not available to it. The
    // skip does not end this function, hence the early return before a client is made.
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        m_client = NewClient();
    }

    // Values fill the statement's named parameters in the order in which they appear: with ":d,
    // :p" the first value goes to :d and the second to :p.
    void Exec(const QString& sql, const QVariantList& values = {}) { ExecOnServer(m_client->Client, sql, values); }
    // Returns one value as text, whatever the column's type. That is why counts and states are
    // compared with strings such as "1".
    QString Value(const QString& sql) { return ValueOnServer(m_client->Client, sql); }

    // Service, version and function name all come from the contract's constant, so a test never
    // spells them itself and follows the contract when they change.
    QVariant Call(const TServiceFunction& AFunction, const QVariantList& AArgs)
    {
        return m_client->Client.Request(AFunction.Service(), AFunction.Version(), AFunction.Function(), AArgs);
    }

    // The first row's AField of the dataset stream at APos; "<no rows>" for an empty one.
    template <typename Pos>
    static QString FirstOf(const QVariantList& AReply, Pos APos, const QString& AField)
    {
        // The position is a template parameter because each contract declares its own enum.
        // Loading into a real table also proves that the stream at that position can be read as a
        // dataset at all.
        TkbmMemTable t;
        t.LoadFromVariant(At(AReply, APos));
        if (t.RecordCount() == 0)
            return QStringLiteral("<no rows>");
        // An unknown field gets a text of its own, so a failed comparison tells a wrong column or
        // the wrong stream from an empty dataset.
        TField* f = t.FindField(AField);
        return f ? f->AsString() : QStringLiteral("<no field %1>").arg(AField);
    }

    // Each case in order: its function is registered, and its call answers as the case checks.
    template <size_t N>
    void RunCases(const TContractCase (&ACases)[N])
    {
        // The array is taken by reference so that its length is deduced. An ASSERT inside a check
        // leaves that check's lambda and not this loop, so the cases after it still run; those
        // that need its result may then fail as well.
        for (const TContractCase& c : ACases) {
            SCOPED_TRACE(c.What);
            // Asked on the server directly, apart from the call, so that a function nobody
            // registered is reported as such and not just as a failed request.
            EXPECT_TRUE(m_server->Services().Find(c.Function.Service(), c.Function.Function()))
                << c.Function.FunctionName;
            QVariant reply;
            try {
                // The arguments are built inside the try too, so an exception while packing them
                // is reported against this case instead of ending the test.
                reply = Call(c.Function, c.Args());
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                // There is no reply to check after an exception; the failure is already recorded
                // and the next case gets its turn.
                continue;
            }
            c.Check(reply);
        }
    }

    // Made anew for each test, since GoogleTest creates a new fixture object each time. It stays
    // null when the test is skipped.
    std::unique_ptr<TTestClient> m_client;
};

// Follows one booking from loading to check-in. Reading comes first because the final case changes
// the status of the booking and of its vehicle.
TEST_P(ServiceContractsTest, BookingServiceAnswersEachFunctionAtItsContractPositions)
{
    namespace C = BookingServiceContract;
    // Two clients with different names, one to hire and one to be invoiced. If the reply had their
    // streams at each other's positions, the names would show it.
    Exec(QStringLiteral(
        "insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#C1', 'Ada Hirer', 'P')"));
    Exec(QStringLiteral(
        "insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#C2', 'Invoice Ltd', 'A')"));
    // Points to #C1 as the hirer and to #C2 as the invoice client. The FINALISED status is what
    // the check-in case starts from.
    Exec(
        QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", invoice_client_pkey) "
                       "values ('B1', 'FINALISED', '#C1', '#C2')"));
    Exec(QStringLiteral(
        "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\") "
        "values ('V1', 'B1', 1, 'FINALISED', 'DM24 ABC')"));
    Exec(
        QStringLiteral("insert into \"Booking Insurance\" (\"Booking No\", \"Insurance Company\", \"Policy No\") "
                       "values ('B1', 'Ins', 'P-9')"));
    // The payment itself names no booking. The assignment stored next ties receipt R1 to B1, and
    // without it the booking's payments would have nothing to find.
    Exec(
        QStringLiteral("insert into \"Payment\" (\"Receipt No\", \"Type\", \"Payment\") values ('R1', 'Payment', 50)"));
    Exec(QStringLiteral(
        "insert into \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking No\", \"Payment\") "
        "values ('PA1', 'R1', 'B1', 50)"));
    // Both times start at 1, a value far below any present date, so a later value above 40000 must
    // have been written by the call under test.
    Exec(QStringLiteral(
        "update \"Vehicle\" set UPDATEDAT = 1, ALLOC_CHART_UPDATEDAT = 1 where \"Registration No\" = 'DM24 ABC'"));

    // Carries the first rental agreement number from one case to the next, which has to receive a
    // different one.
    QString firstRA;
    const TContractCase cases[] = {
        {"the booking: each stream at its position holds its own table", C::LoadBooking::Call,
         [] { return C::LoadBooking::Args(QStringLiteral("B1")); },
         [](const QVariant& AReply) {
             using R = C::LoadBooking::Reply;
             const QVariantList reply = AReply.toList();
             // Asserted before any position is read: with entries lacking, the checks that follow
             // would look at nothing and their messages would mislead.
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_EQ(At(reply, R::Status).toString(), QString::fromLatin1(C::StatusOk));
             // One field that identifies the row is read from each stream. Six different tables
             // answer here, so a stream at a wrong position gives a wrong value or the text for an
             // unknown field.
             EXPECT_EQ(FirstOf(reply, R::Booking, QStringLiteral("Booking No")), QStringLiteral("B1"));
             EXPECT_EQ(FirstOf(reply, R::BookVehicles, QStringLiteral("BKVeh")), QStringLiteral("V1"));
             EXPECT_EQ(FirstOf(reply, R::Client, QStringLiteral("Name")), QStringLiteral("Ada Hirer"));
             EXPECT_EQ(FirstOf(reply, R::Insurance, QStringLiteral("Policy No")), QStringLiteral("P-9"));
             EXPECT_EQ(FirstOf(reply, R::Payments, QStringLiteral("Receipt No")), QStringLiteral("R1"));
             EXPECT_EQ(FirstOf(reply, R::InvoiceClient, QStringLiteral("Name")), QStringLiteral("Invoice Ltd"));
         }},
        {"a booking that does not exist: a status that is not OK, every position still there", C::LoadBooking::Call,
         [] { return C::LoadBooking::Args(QStringLiteral("NOPE")); },
         [](const QVariant& AReply) {
             using R = C::LoadBooking::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             // The exact status is left open; the contract checked here is that it differs from OK
             // while the reply keeps its full shape.
             EXPECT_NE(At(reply, R::Status).toString(), QString::fromLatin1(C::StatusOk));
             // The booking stream is still a dataset that loads, with no rows, so a client can
             // read it without testing for its presence.
             EXPECT_EQ(FirstOf(reply, R::Booking, QStringLiteral("Booking No")), QStringLiteral("<no rows>"));
         }},
        {"the booking's client, found", C::LoadBookingClient::Call,
         [] { return C::LoadBookingClient::Args(QStringLiteral("#C1")); },
         [](const QVariant& AReply) {
             using R = C::LoadBookingClient::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_EQ(At(reply, R::Status).toString(), QString::fromLatin1(C::StatusOk));
             EXPECT_EQ(FirstOf(reply, R::Client, QStringLiteral("Client No")), QStringLiteral("#C1"));
             // Found is a separate flag from the status, so a lookup can succeed as a call and
             // still report that there is no such client, as the next case shows.
             EXPECT_TRUE(At(reply, R::Found).toBool());
         }},
        {"a client that does not exist is not found", C::LoadBookingClient::Call,
         [] { return C::LoadBookingClient::Args(QStringLiteral("#NONE")); },
         [](const QVariant& AReply) {
             using R = C::LoadBookingClient::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_FALSE(At(reply, R::Found).toBool());
         }},
        {"the vehicle's times", C::UpdateVehicleDateTime::Call,
         [] { return C::UpdateVehicleDateTime::Args(QStringLiteral("DM24 ABC")); },
         [this](const QVariant&) {
             // The reply is ignored, because the effect lies in the table. 40000 is a day in July
             // 2009 when days are counted from 30 December 1899, so both columns must have moved
             // from 1 to something recent.
             EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Vehicle\" where \"Registration No\" = 'DM24 ABC' "
                                            "and UPDATEDAT > 40000 and ALLOC_CHART_UPDATEDAT > 40000")),
                       QStringLiteral("1"));
         }},
        {"a rental agreement number of the site without a name (sent null)", C::NextRANumber::Call,
         [] { return C::NextNumber::Args(QString()); },
         [&firstRA](const QVariant& AReply) {
             // Kept for the case that follows. The number's form is not checked, only that there
             // is one.
             firstRA = AReply.toString();
             EXPECT_FALSE(firstRA.isEmpty());
         }},
        {"the next one of the same series", C::NextRANumber::Call,
         [] { return C::NextNumber::Args(QStringLiteral("")); },
         [&firstRA](const QVariant& AReply) {
             EXPECT_FALSE(AReply.toString().isEmpty());
             // Asked with an empty string where the case before sent null. Both mean a site
             // without a name, and the series has to move on between the two calls.
             EXPECT_NE(AReply.toString(), firstRA);
         }},
        {"an invoice number of a site", C::NextInvoiceNumber::Call,
         [] { return C::NextNumber::Args(QStringLiteral("HQ")); },
         [](const QVariant& AReply) { EXPECT_FALSE(AReply.toString().isEmpty()); }},
        {"a FINALISED booking checked in", C::CheckInFinaliseBooking::Call,
         [] { return C::CheckInFinaliseBooking::Args(QStringLiteral("'B1'"), QStringLiteral("'V1'")); },
         [this](const QVariant&) {
             // The arguments arrive with quotes around them, as 'B1' and 'V1', ready to stand in
             // an SQL list. Booking and vehicle have to change together, so both tables are read.
             EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = 'B1'")),
                       QStringLiteral("CHECKED IN"));
             EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
                       QStringLiteral("CHECKED IN"));
         }},
    };
    RunCases(cases);
}

// Works through invoicing with two bookings of one client: B1 has something to invoice and Z1 does
// not. The order matters, since the failures listed, the day sheet and its posting each build on
// an earlier call.
TEST_P(ServiceContractsTest, InvoiceManagerAnswersEachFunctionAtItsContractPositions)
{
    namespace C = BookingInvoiceContract;
    // The update that follows changes nothing in an empty table, so a Setup row is added when
    // there is none, and an existing one is kept.
    if (Value(QStringLiteral("select count(*) from Setup")) == QLatin1String("0"))
        Exec(QStringLiteral("insert into Setup (PKey) values (1)"));
    Exec(QStringLiteral("update Setup set SALES_INV_INV_TYPE = 'R'"));
    Exec(
        QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\", \"Account No\") values "
                       "('C1', 'Acme', 'A', 'A1')"));
    // 999 is a marker that no booking here adds up to. The totals case must replace it with 0,
    // which shows that the value was worked out again and not left alone.
    Exec(QStringLiteral(
        "insert into \"Account\" (\"Client No\", \"Account No\", BOOKED_TOTAL) values ('C1', 'A1', 999)"));
    // B1 has lines to invoice; Z1 (finalised) has lines that sum to nothing.
    for (const char* b : {"B1", "Z1"}) {
        const QString no = QString::fromLatin1(b);
        // Z1 is FINALISED so that the run over finalised bookings picks it up. B1 is RETURNED and
        // is invoiced by a call of its own.
        const QString status = no == QLatin1String("B1") ? QStringLiteral("RETURNED") : QStringLiteral("FINALISED");
        // 45000 and 45003 are day numbers, three days apart. FINAL_INVOICE_NO starts empty, so a
        // number found there later comes from the call.
        Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"InvoiceSite\", "
                            "\"Required CO Date\", "
                            "\"Required CO Time\", \"Required CI Date\", \"Required CI Time\", FINAL_INVOICE_NO) "
                            "values ('%1', '%2', 'C1', 'HQ', 45000, '09:00', 45003, '09:00', '')")
                 .arg(no, status));
        // The two-argument arg() replaces both markers in one pass and fills every %1, giving
        // vehicle VB1 on booking B1 and VZ1 on booking Z1.
        Exec(QStringLiteral(
                 "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\") "
                 "values ('V%1', '%1', 1, '%2', 'AB12 CDE')")
                 .arg(no, status));
        // One rent line each: 100 for B1 and 0 for Z1. The zero is what leads to the "Sub Total =
        // 0" error further down.
        Exec(QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) values "
                            "('%1-1', '%1', 1, 'RENT', %2, 0)")
                 .arg(no, no == QLatin1String("B1") ? QStringLiteral("100") : QStringLiteral("0")));
    }

    // The reference of the day sheet, taken from the reply that builds it and used as the argument
    // when it is posted.
    QString sheet;
    const TContractCase cases[] = {
        {"a final invoice made: ok, the FINALINVOICED value and the number", C::CreateFinalBookingInvoice::Call,
         [] { return C::CreateFinalBookingInvoice::Args(QStringLiteral("B1"), QString()); },
         [this](const QVariant& AReply) {
             using R = C::CreateFinalBookingInvoice::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_TRUE(At(reply, R::Ok).toBool());
             // This position has two meanings. On success it holds the FINALINVOICED value, here
             // -1; when the invoice is refused, the same position holds a dataset of error rows.
             EXPECT_EQ(At(reply, R::FinalInvoicedOrErrors).toInt(), -1);
             EXPECT_FALSE(At(reply, R::InvoiceNo).toString().isEmpty());
             // The number in the reply and the number stored on the booking must be the same text,
             // otherwise a client would show a number that nobody can look up.
             EXPECT_EQ(Value(QStringLiteral("select FINAL_INVOICE_NO from \"Booking\" where \"Booking No\" = 'B1'")),
                       At(reply, R::InvoiceNo).toString());
         }},
        {"a final invoice refused: not ok, the error rows, the number as it was", C::CreateFinalBookingInvoice::Call,
         [] { return C::CreateFinalBookingInvoice::Args(QStringLiteral("Z1"), QStringLiteral("77")); },
         [](const QVariant& AReply) {
             using R = C::CreateFinalBookingInvoice::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_FALSE(At(reply, R::Ok).toBool());
             // Read as a dataset this time, because Ok is false. The row names the booking as well
             // as the reason, so a client can list several failures.
             EXPECT_EQ(FirstOf(reply, R::FinalInvoicedOrErrors, QStringLiteral("BookingNo")), QStringLiteral("Z1"));
             EXPECT_TRUE(FirstOf(reply, R::FinalInvoicedOrErrors, QStringLiteral("ErrorMsg"))
                             .contains(QLatin1String("Sub Total = 0")));
             // The caller passed in 77 and gets it back, so a refusal does not wipe a number the
             // client already holds.
             EXPECT_EQ(At(reply, R::InvoiceNo).toString(), QStringLiteral("77"));
         }},
        {"the run over every finalised booking fails for Z1", C::CreateFinalInvoices::Call,
         [] { return QVariantList(); },
         [](const QVariant& AReply) {
             using R = C::CreateFinalInvoices::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             // One booking that cannot be invoiced is enough to make the status of the run a
             // failure. Z1 is still FINALISED because the refusal before left it so.
             EXPECT_EQ(At(reply, R::Status).toString(), QString::fromLatin1(C::StatusFailed));
             EXPECT_EQ(FirstOf(reply, R::Errors, QStringLiteral("BookingNo")), QStringLiteral("Z1"));
         }},
        {"and its failures are kept", C::LoadErroredBookings::Call, [] { return QVariantList(); },
         [](const QVariant& AReply) {
             using R = C::LoadErroredBookings::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_EQ(At(reply, R::Status).toString(), QString::fromLatin1(C::StatusOk));
             // Reads the failures in a separate call, so they must have outlived the run that
             // found them. This case has to stay after that run.
             EXPECT_EQ(FirstOf(reply, R::Errors, QStringLiteral("BookingNo")), QStringLiteral("Z1"));
         }},
        {"no interim bills, no invoice of their sum", C::CreateInvoiceForSumOfInterimBills::Call,
         [] { return C::CreateInvoiceForSumOfInterimBills::Args(QStringLiteral("B1")); },
         [](const QVariant& AReply) { EXPECT_FALSE(AReply.toBool()); }},
        {"no line assigned to the third party, no split invoice", C::CreateSplitInvoiceForClient::Call,
         [] { return C::CreateSplitInvoiceForClient::Args(QStringLiteral("B1"), QStringLiteral("C1")); },
         [](const QVariant& AReply) { EXPECT_FALSE(AReply.toBool()); }},
        {"the account's totals", C::UpdateAccountsTotals::Call,
         [] { return C::UpdateAccountsTotals::Args(QStringLiteral("'A1'")); },
         [this](const QVariant&) {
             // The account number is passed in quotes, as for a list. Compared as a number, since
             // the two backends may write zero differently, as "0" or "0.0000".
             EXPECT_DOUBLE_EQ(
                 Value(QStringLiteral("select BOOKED_TOTAL from \"Account\" where \"Account No\" = 'A1'")).toDouble(),
                 0);
         }},
        {"a day sheet without a site", C::BuildDaySheet::Call, [] { return C::BuildDaySheet::Args(QString()); },
         [](const QVariant& AReply) {
             using R = C::BuildDaySheet::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             // A plain text status tells the client what is lacking. The reply still has its full
             // shape although no sheet was made.
             EXPECT_EQ(At(reply, R::Status).toString(), QStringLiteral("NO SITE"));
         }},
        {"the site's day sheet banks the numbered invoice", C::BuildDaySheet::Call,
         [] { return C::BuildDaySheet::Args(QStringLiteral("HQ")); },
         [this, &sheet](const QVariant& AReply) {
             using R = C::BuildDaySheet::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_EQ(At(reply, R::Status).toString(), QString::fromLatin1(C::StatusOk));
             // Stored before it is checked, so that the last case can post this very sheet.
             sheet = At(reply, R::Reference).toString();
             EXPECT_FALSE(sheet.isEmpty());
             // The sheet must exist under the returned reference, exactly once. The site is HQ
             // because both bookings have it as their invoice site, and B1's invoice received its
             // number in the first case.
             EXPECT_EQ(
                 Value(QStringLiteral("select count(*) from \"Banking Header\" where \"Banking Sheet Ref\" = '%1'")
                           .arg(sheet)),
                 QStringLiteral("1"));
         }},
        {"that sheet marked posted", C::MarkDaySheetPosted::Call,
         [&sheet] { return C::MarkDaySheetPosted::Args(sheet); },
         [](const QVariant& AReply) { EXPECT_TRUE(AReply.toBool()); }},
    };
    RunCases(cases);
}

// Covers the loading and validation of clients, their photos, additional drivers and account
// limits. #C1 carries every special feature and #C2 serves as the plain counterpart.
TEST_P(ServiceContractsTest, ClientServiceAnswersEachFunctionAtItsContractPositions)
{
    namespace C = ClientServiceContract;
    // #C1 is twenty years old, has a conviction, a bad-risk licence and a photo; #C2 drives on B1.
    const double twentyYearsAgo = QDate(1899, 12, 30).daysTo(QDate::currentDate().addYears(-20).addDays(-1));
    // The birth date is a day number counted from 30 December 1899, set to twenty years and one
    // day ago so that the birthday has passed whatever today is. An age of twenty passes a minimum
    // of 18 and fails a minimum of 30. The picture is bound as bytes because it cannot stand in
    // the SQL text.
    Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Name2\", \"Client Type\", \"Licence No\", "
                        "DOB, \"Mug Shot\") "
                        "values ('#C1', 'Ada Hirer', 'Ada', 'P', 'LIC1', :d, :p)"),
         {twentyYearsAgo, QByteArray("picture")});
    Exec(QStringLiteral(
        "insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#C2', 'Bo Driver', 'P')"));
    Exec(QStringLiteral(
        "insert into \"Client Conviction Code\" (\"Conviction No\", \"Client No\") values ('CV1', '#C1')"));
    // The row names no client. It is found through the licence number LIC1, which #C1 also has.
    Exec(QStringLiteral("insert into \"Bad Risk\" (\"Licence No\", \"Surname\") values ('LIC1', 'Hirer')"));
    Exec(QStringLiteral(
        "insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\") values ('B1', 'BOOKING', '#C1')"));
    // Makes #C2 an additional driver of B1. #C1 is the booking's hirer but no additional driver,
    // which is why the duplicate check expects true for one and false for the other.
    Exec(
        QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values "
                       "('AD1', 'B1', '#C2')"));

    // Builds a check for an expected outcome and a piece of the warning. Every text contains the
    // empty string, so the case that passes "" puts no condition on the warning.
    const auto validity = [](bool AValid, const char* AWarning) {
        // Captures by value, since the returned lambda outlives the call that made it.
        return [AValid, AWarning](const QVariant& AReply) {
            using R = C::ValidateClient::Reply;
            const QVariantList reply = AReply.toList();
            ASSERT_TRUE(Complete<R>(reply)) << reply.size();
            EXPECT_EQ(At(reply, R::Valid).toBool(), AValid);
            EXPECT_TRUE(At(reply, R::Warning).toString().contains(QLatin1String(AWarning)))
                << At(reply, R::Warning).toString().toStdString();
        };
    };
    // For functions that answer a bare boolean and no list. An invalid reply would also read as
    // false, so false alone does not prove that there was an answer.
    const auto flag = [](bool AExpected) {
        return [AExpected](const QVariant& AReply) { EXPECT_EQ(AReply.toBool(), AExpected); };
    };
    const TContractCase cases[] = {
        {"the client, its convictions and its licence's bad-risk row", C::LoadPersonalClient::Call,
         [] { return C::LoadPersonalClient::Args(QStringLiteral("#C1")); },
         [](const QVariant& AReply) {
             using R = C::LoadPersonalClient::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             // The status comes with three datasets from three tables, and each is recognised by a
             // value that exists in that table alone.
             EXPECT_EQ(At(reply, R::Status).toString(), QString::fromLatin1(C::StatusOk));
             EXPECT_EQ(FirstOf(reply, R::Client, QStringLiteral("Name")), QStringLiteral("Ada Hirer"));
             EXPECT_EQ(FirstOf(reply, R::Convictions, QStringLiteral("Conviction No")), QStringLiteral("CV1"));
             EXPECT_EQ(FirstOf(reply, R::BadRisk, QStringLiteral("Surname")), QStringLiteral("Hirer"));
         }},
        // Mode and minimum age sit in a different order for the client and for a driver; mode 1
        // asks only for the names, so a mode and an age that changed places would fail the first
        // case and pass the second.
        {"old enough", C::ValidateClient::Call,
         [] { return C::ValidateClient::Args(QStringLiteral("#C1"), 1, 18, false); }, validity(true, "")},
        {"under the minimum age", C::ValidateClient::Call,
         [] { return C::ValidateClient::Args(QStringLiteral("#C1"), 1, 30, false); },
         validity(false, "minimum age of 30")},
        {"a driver old enough", C::ValidateAdditionalDriver::Call,
         [] { return C::ValidateAdditionalDriver::Args(QStringLiteral("#C1"), 1, 18, false); }, flag(true)},
        {"a driver under the minimum age", C::ValidateAdditionalDriver::Call,
         [] { return C::ValidateAdditionalDriver::Args(QStringLiteral("#C1"), 1, 30, false); }, flag(false)},
        {"a photo present", C::PhotoPresent::Call, [] { return C::PhotoPresent::Args(QStringLiteral("#C1")); },
         [](const QVariant& AReply) {
             using R = C::PhotoPresent::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_EQ(At(reply, R::Status).toString(), QString::fromLatin1(C::StatusOk));
             // Presence is a flag, so a client can ask for it without fetching the picture. The
             // case for #C2, which has no picture, expects the same position to be false.
             EXPECT_TRUE(At(reply, R::Present).toBool());
         }},
        {"no photo", C::PhotoPresent::Call, [] { return C::PhotoPresent::Args(QStringLiteral("#C2")); },
         [](const QVariant& AReply) { EXPECT_FALSE(At(AReply.toList(), C::PhotoPresent::Reply::Present).toBool()); }},
        {"the photo's row", C::ClientPhoto::Call, [] { return C::ClientPhoto::Args(QStringLiteral("#C1")); },
         [](const QVariant& AReply) {
             using R = C::ClientPhoto::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_EQ(At(reply, R::Status).toString(), QString::fromLatin1(C::StatusOk));
             // The row is identified by its client number; the picture's bytes are not compared
             // here.
             EXPECT_EQ(FirstOf(reply, R::Photo, QStringLiteral("Client No")), QStringLiteral("#C1"));
         }},
        {"a driver already on the booking", C::CheckDuplicateAdditionalDriver::Call,
         [] { return C::CheckDuplicateAdditionalDriver::Args(QStringLiteral("B1"), QStringLiteral("#C2")); },
         flag(true)},
        {"a driver not on it", C::CheckDuplicateAdditionalDriver::Call,
         [] { return C::CheckDuplicateAdditionalDriver::Args(QStringLiteral("B1"), QStringLiteral("#C1")); },
         flag(false)},
        // The demonstration account and one the server does not know: one matched.
        {"account limits by the table's field names", C::UpdateAccountLimits::Call,
         [] {
             namespace L = C::UpdateAccountLimits;
             // The table is built within the case and takes its field names from the contract,
             // because the server looks the values up by those names and not by their order.
             TkbmMemTable table;
             table.FieldDefs().Add(QString::fromLatin1(L::NameField), ftString, 50);
             table.FieldDefs().Add(QString::fromLatin1(L::LimitField), ftCurrency);
             table.FieldDefs().Add(QString::fromLatin1(L::BalanceField), ftCurrency);
             // The field definitions must be complete before the table is opened; records can be
             // added after that.
             table.Open();
             table.AppendRecord({QStringLiteral("#C1002"), QVariant::fromValue(Currency(5000)),
                                 QVariant::fromValue(Currency(12))});
             // The server has no such account. It must be passed over without an error, which
             // leaves a count of 1 for two rows.
             table.AppendRecord({QStringLiteral("UNKNOWN"), QVariant::fromValue(Currency(1)),
                                 QVariant::fromValue(Currency(1))});
             // The table travels as a byte stream in a single argument.
             return L::Args(table.SaveToByteArray());
         },
         [](const QVariant& AReply) { EXPECT_EQ(AReply.toInt(), 1); }},
    };
    RunCases(cases);
}

// Prices three days of rent in several ways: as a new quote, from a list of items, as an extension
// and on a stored booking. The small contract and totals services follow, with bookings prepared
// to give their plain answers.
TEST_P(ServiceContractsTest, BookingPricingServicesAnswerAtTheirContractPositions)
{
    namespace Q = BookingQuoteContract;
    // The seeded tariff prices group A at 45 a day: Monday to Thursday 09:00 is three days.
    const QVariant from = QVariant::fromValue(EncodeDateTime(2024, 6, 3, 9, 0, 0, 0));
    // Exactly 72 hours after the start. With no grace minutes, a start or end in the wrong
    // argument position would not come to three days.
    const QVariant to = QVariant::fromValue(EncodeDateTime(2024, 6, 6, 9, 0, 0, 0));
    // The same period as the quotes, written as day numbers: 45446 is 3 June 2024 and 45449 is 6
    // June 2024. PendingReCalc is set, as on a booking that waits to be priced again.
    Exec(QStringLiteral(
        "insert into \"Booking\" (\"Booking No\", \"Status\", \"Tariff No Used\", \"Required CO Date\", \"Required CO "
        "Time\", "
        "\"Required CI Date\", \"Required CI Time\", TARIFF_SYSTEM, TARIFF_PERIOD_ID, \"PendingReCalc\") "
        "values ('RB1', 'BOOKING', 'tf-std-a', 45446, '09:00', 45449, '09:00', 0, 'P1', -1)"));
    // The stored rate is 40 although the tariff says 45, and it is not marked as altered by hand.
    // Pricing the booking again therefore has to bring it to 45.
    Exec(QStringLiteral(
        "insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Item_Ref, No_Items, Rate1, RateIsAltered, Net, VAT) "
        "values ('RL1', 'RB1', 'RENT', 1, '40', 0, 1, 0)"));
    // NT1 has no tariff period at all, in contrast to PB1 below, which has one and is also
    // part-billed. The two lead the same function to answer 1 and 0.
    Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\") values ('NT1', 'BOOKING')"));
    Exec(
        QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", TARIFF_PERIOD_ID, \"PartBill\") values "
                       "('PB1', 'BOOKING', 'P1', -1)"));

    // The items of a quote travel as a small table, one row per charge. Its field names are the
    // ones that the quoting function reads.
    TkbmMemTable items;
    items.FieldDefs().Add(QStringLiteral("item_ref"), ftString, 255);
    items.FieldDefs().Add(QStringLiteral("no_items"), ftInteger);
    items.FieldDefs().Add(QStringLiteral("rate"), ftString, 255);
    items.FieldDefs().Add(QStringLiteral("modified"), ftBoolean);
    items.Open();
    items.AppendRecord({QStringLiteral("RENT"), 1, QStringLiteral("45"), false});
    // Saved once and packed unchanged into both requests that quote the items again.
    const QByteArray request = items.SaveToByteArray();
    // Builds the arguments in two forms. An invalid start date means no extension and gives the
    // short list; a valid one sets the Extension flag and keeps the full list. Captures by
    // reference, so it must be used while the test's locals exist, as RunCases does.
    const auto recreate = [&](const QVariant& AExtensionStart) {
        using Arg = Q::RecreateBookingQuote::Arg;
        // Packed places each value at the position its name stands for, so the order of the lines
        // here has no bearing on what is sent.
        QVariantList args = Packed<Arg>({{Arg::Items, request},
                                         {Arg::TariffNo, QStringLiteral("tf-std-a")},
                                         {Arg::ChargeFrom, from},
                                         {Arg::ChargeTo, to},
                                         {Arg::GraceMinutes, 0},
                                         {Arg::ChargeVat, true},
                                         {Arg::MilesDriven, 0},
                                         {Arg::ReRate, true},
                                         {Arg::FixedGross, false},
                                         {Arg::FixedGrossValue, 0},
                                         {Arg::ClientNo, QString()},
                                         {Arg::ForceVatPeriodId, QString()},
                                         {Arg::BookingNo, QStringLiteral("RB1")},
                                         {Arg::Extension, AExtensionStart.isValid()},
                                         {Arg::ExtensionStart, AExtensionStart}});
        // Cuts the list to the length of the short form, so the server sees a call without the
        // trailing arguments and not one with empty values in them.
        if (!AExtensionStart.isValid())
            args.resize(Q::RecreateBookingQuote::ShortCount);
        return args;
    };
    // Shared by the new quote and the short form, which must answer in the same shape: success, a
    // header that names the tariff and a first line of three units.
    const auto threeDaysOfRent = [](const QVariant& AReply) {
        using R = Q::QuoteReply;
        const QVariantList reply = AReply.toList();
        ASSERT_TRUE(Complete<R>(reply)) << reply.size();
        EXPECT_TRUE(At(reply, R::Ok).toBool());
        EXPECT_EQ(FirstOf(reply, R::Header, QStringLiteral("Tariff No Used")), QStringLiteral("tf-std-a"));
        // From Monday 3 June 09:00 to Thursday 6 June 09:00 is three units. Read as text, like
        // other fields.
        EXPECT_EQ(FirstOf(reply, R::Lines, QStringLiteral("No_Units")), QStringLiteral("3"));
    };
    const TContractCase cases[] = {
        {"a new quote: the header and the lines at their positions", Q::CreateBookingQuote::Call,
         [&] {
             using Arg = Q::CreateBookingQuote::Arg;
             // Identifies the price by site, group and rate, with no tariff number. The server has
             // to find tf-std-a itself, and the check looks for it in the header.
             return Packed<Arg>({{Arg::InvoiceSite, QStringLiteral("HQ")},
                                 {Arg::Group, QStringLiteral("A")},
                                 {Arg::Rate, QStringLiteral("STD")},
                                 {Arg::ChargeFrom, from},
                                 {Arg::ChargeTo, to},
                                 {Arg::GraceMinutes, 0},
                                 {Arg::ChargeVat, true},
                                 {Arg::Reserved, 0},
                                 {Arg::ReservedText, QString()}});
         },
         threeDaysOfRent},
        {"the booking's items quoted again, short form", Q::RecreateBookingQuote::Call,
         [&] { return recreate(QVariant()); }, threeDaysOfRent},
        {"an extension's quote also carries the original rates' quote", Q::RecreateBookingQuote::Call,
         [&] { return recreate(QVariant::fromValue(EncodeDateTime(2024, 6, 5, 9, 0, 0, 0))); },
         [](const QVariant& AReply) {
             using R = Q::ExtensionQuoteReply;
             // An extension's reply has its own, longer shape, so it is read with a different enum
             // from the short form's.
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_TRUE(At(reply, R::Ok).toBool());
             // These positions hold a second quote, at the original rates, with a header and lines
             // of its own.
             EXPECT_EQ(FirstOf(reply, R::OriginalHeader, QStringLiteral("Tariff No Used")), QStringLiteral("tf-std-a"));
             EXPECT_EQ(FirstOf(reply, R::OriginalLines, QStringLiteral("Item_Ref")), QStringLiteral("RENT"));
         }},
        {"a stored booking re-priced", Q::RecalcBooking::Call,
         [] { return Q::RecalcBooking::Args(QStringLiteral("RB1"), true); },
         [this](const QVariant& AReply) {
             const QVariantList reply = AReply.toList();
             EXPECT_EQ(At(reply, Q::RecalcBooking::Reply::Code).toInt(), Q::RecalcBooking::Done);
             // The rate goes from 40 to 45 in the database, which shows that the new price was
             // stored and not just worked out for the reply.
             EXPECT_EQ(Value(QStringLiteral("select Rate1 from CHRGLINE where Charge_Line_Rec_ID = 'RL1'")),
                       QStringLiteral("45"));
         }},
        {"a booking that does not exist: a code and why", Q::RecalcBooking::Call,
         [] { return Q::RecalcBooking::Args(QStringLiteral("NOPE"), true); },
         [](const QVariant& AReply) {
             using R = Q::RecalcBooking::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             // Any code other than Done will do, but the message must name the booking that was
             // asked for, so that a user can see what was not found.
             EXPECT_NE(At(reply, R::Code).toInt(), Q::RecalcBooking::Done);
             EXPECT_TRUE(At(reply, R::Message).toString().contains(QLatin1String("NOPE")));
         }},
        {"a booking without a tariff period is contracted as 1", BookingContractAsContract::Call,
         [] { return BookingContractAsContract::Args(QStringLiteral("NT1")); },
         [](const QVariant& AReply) { EXPECT_EQ(AReply.toInt(), 1); }},
        {"a part-billed booking as 0", BookingContractAsContract::Call,
         [] { return BookingContractAsContract::Args(QStringLiteral("PB1")); },
         [](const QVariant& AReply) {
             // Checked for validity first: an invalid QVariant also converts to 0, so an absent
             // answer would pass for the expected one.
             EXPECT_TRUE(AReply.isValid());
             EXPECT_EQ(AReply.toInt(), 0);
         }},
        {"no interim bills: the totals are left", BookingTotalsContract::Call,
         [] { return BookingTotalsContract::Args(QStringLiteral("RB1")); },
         [](const QVariant& AReply) {
             // False is likewise what an absent answer would read as, so the reply has to be a
             // real value.
             EXPECT_TRUE(AReply.isValid());
             EXPECT_FALSE(AReply.toBool());
         }},
    };
    RunCases(cases);
}

// Takes six invoices through cancelling, confirming, rejecting, consolidating and printing. Each
// case works on invoices of its own, so none disturbs the rows that another one counts.
TEST_P(ServiceContractsTest, InvoiceServicesAnswerAtTheirContractPositions)
{
    namespace I = InvoiceContract;
    // Setup has to hold a row for the update below to take effect. One that is already there is
    // not doubled.
    if (Value(QStringLiteral("select count(*) from Setup")) == QLatin1String("0"))
        Exec(QStringLiteral("insert into Setup (PKey) values (1)"));
    Exec(QStringLiteral("update Setup set \"PBInvType\" = 'S', SALES_INV_INV_TYPE = 'S'"));
    // #1 a sales invoice to cancel, #2 and #3 interim bills to confirm and reject, #4 and #5
    // component invoices of C1 to consolidate, #6 one to mark printed; S1 a held schedule.
    const struct
    {
        const char* Id;
        // The kind of invoice: 1 on the interim bills, 3 on the sales invoices and 13 on the
        // component invoices. Consolidating two of the last kind makes one of type 14.
        int Type;
        // A flag stored as -1 for true, as in the other tables of this test data.
        int Interim;
        // Also -1 for true; set on #4 and #5, the pair that the consolidation case names.
        int Consolidate;
    } invoices[] = {{"#1", 3, 0, 0},   {"#2", 1, -1, 0},  {"#3", 1, -1, 0},
                    {"#4", 13, 0, -1}, {"#5", 13, 0, -1}, {"#6", 3, 0, 0}};
    // Moves on with each invoice, so that the six periods differ.
    int day = 45000;
    for (const auto& i : invoices) {
        // Every invoice starts without a number and unposted, with 10 net, 2 VAT and 12 gross. The
        // empty number is what the confirmed interim bill must replace, and the 12 is counted
        // twice in the consolidated total.
        Exec(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", "
                            "\"Site_ID\", \"InvoiceDate\", "
                            "\"FromDate\", \"ToDate\", \"NetTotal\", \"VATAmount\", \"GrossTotal\", \"Invs Posted\", "
                            "interim_billed, consolidate_invoice) "
                            "values (:id, '', :t, 'C1', 'HQ', 45000, :f, :to, 10, 2, 12, 0, :ib, :c)"),
             {QString::fromLatin1(i.Id), i.Type, day, day + 5, i.Interim, i.Consolidate});
        // The item's InvoiceNo column holds the invoice's id, such as #4, because the header has
        // no number yet. The item's own key puts an L before that id.
        Exec(QStringLiteral("insert into \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Item_Ref\", \"NetTotal\") "
                            "values (:l, :id, 'RENT', 10)"),
             {QStringLiteral("L") + QString::fromLatin1(i.Id), QString::fromLatin1(i.Id)});
        // Each period is five days long and the next starts ten days on: 45000 to 45005, then
        // 45010 to 45015. No two periods overlap.
        day += 10;
    }
    // State 5 is the held state with its reason in the text; the resumed schedule must come out in
    // state 2.
    Exec(
        QStringLiteral("insert into schedule (SCHEDULE_ID, SCHEDULE_STATE, ADDITIONAL_INFORMATION) values ('S1', 5, "
                       "'Booking is VOR')"));

    // The format is declared before the table that keeps a pointer to it, so it is destroyed after
    // the table and is still there when the table is saved.
    TkbmBinaryStreamFormat format;
    TkbmMemTable printed;
    printed.SetAllDataFormat(&format);
    // One column of ids is enough: the service needs to know which invoices were printed and
    // nothing else about them.
    printed.FieldDefs().Add(QStringLiteral("ITEM_ID"), ftString, 38, false);
    printed.Open();
    printed.AppendRecord({QStringLiteral("#6")});
    // Saved before the cases are built; the printing case captures the result by reference.
    const QVariant batch = printed.SaveToVariant();

    const auto flag = [](bool AExpected) {
        return [AExpected](const QVariant& AReply) { EXPECT_EQ(AReply.toBool(), AExpected); };
    };
    // Counts invoice headers under a condition. A count shows at once whether a row is gone, still
    // there or there twice.
    const auto count = [this](const char* AWhere) {
        return Value(QStringLiteral("select count(*) from \"Invoice Header\" where %1").arg(QLatin1String(AWhere)));
    };
    const TContractCase cases[] = {
        {"an unnumbered invoice cancelled", I::CancelInvoice::Call,
         [] { return I::CancelInvoice::Args(QStringLiteral("'#1'")); },
         [&](const QVariant& AReply) {
             // Both the answer and the table are checked. An invoice without a number is removed
             // outright, so its count falls to 0.
             EXPECT_TRUE(AReply.toBool());
             EXPECT_EQ(count("INVOICE_ID = '#1'"), QStringLiteral("0"));
         }},
        {"a sales invoice is no interim bill to confirm", I::ConfirmPartBills::Call,
         [] { return I::IdsArgs(QStringLiteral("'#6'")); }, flag(false)},
        {"an interim bill confirmed takes a number", I::ConfirmPartBills::Call,
         [] { return I::IdsArgs(QStringLiteral("'#2'")); },
         [&](const QVariant& AReply) {
             // The case before asked the same function about #6, a sales invoice, and was told
             // false. Here #2 is an interim bill, so it is accepted and its empty number is
             // filled.
             EXPECT_TRUE(AReply.toBool());
             EXPECT_EQ(count("INVOICE_ID = '#2' and \"InvoiceNo\" <> ''"), QStringLiteral("1"));
         }},
        {"an interim bill rejected", I::RejectPartBills::Call, [] { return I::IdsArgs(QStringLiteral("'#3'")); },
         [&](const QVariant& AReply) {
             EXPECT_TRUE(AReply.toBool());
             // Rejecting takes the bill away altogether, where confirming gives it a number.
             EXPECT_EQ(count("INVOICE_ID = '#3'"), QStringLiteral("0"));
         }},
        {"a held schedule resumed", I::ResetSchedule::Call, [] { return I::IdsArgs(QStringLiteral("'S1'")); },
         [this](const QVariant& AReply) {
             // The answer alone would not tell a resumed schedule from one that was merely found,
             // so the state is read as well.
             EXPECT_TRUE(AReply.toBool());
             EXPECT_EQ(Value(QStringLiteral("select SCHEDULE_STATE from schedule where SCHEDULE_ID = 'S1'")),
                       QStringLiteral("2"));
         }},
        {"the client's component invoices consolidated", I::ConsolidateInvoices::Call,
         [] {
             // Names the client, the two component invoices as a quoted list, and the site. The
             // ids have to belong to the client given.
             return I::ConsolidateInvoices::Args(QStringLiteral("C1"), 46000, 0, 0, QStringLiteral("'#4','#5'"),
                                                 QStringLiteral("HQ"));
         },
         [&](const QVariant& AReply) {
             EXPECT_TRUE(AReply.toBool());
             // Two component invoices of 12 make 24 gross on one new header of type 14. The count
             // of 1 also rules out one consolidated invoice per component.
             EXPECT_EQ(count("\"Type\" = 14 and \"ClientNo\" = 'C1' and \"GrossTotal\" = 24"), QStringLiteral("1"));
         }},
        {"a batch's invoice marked printed", I::MarkInvoicesPrinted::Call,
         [&batch] { return I::MarkInvoicesPrinted::Args(batch); },
         [&](const QVariant&) { EXPECT_EQ(count("INVOICE_ID = '#6' and \"Printed\" = 'P'"), QStringLiteral("1")); }},
    };
    RunCases(cases);
}

// Reads the seeded vehicle first and changes its plate last, so that the reading cases still find
// it as it was delivered.
TEST_P(ServiceContractsTest, VehicleServiceAnswersEachFunctionAtItsContractPositions)
{
    namespace V = VehicleServiceContract;
    // The demonstration fleet's DEMO1 is DM24 ABC.
    const TContractCase cases[] = {
        {"the vehicle and its statistics, each at its position", V::GetVehicleData::Call,
         [] { return V::GetVehicleData::Args(QStringLiteral("DM24 ABC")); },
         [](const QVariant& AReply) {
             using R = V::GetVehicleData::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             // The vehicle is asked for by its registration and recognised by its stock code, so
             // the answer cannot simply echo the argument.
             EXPECT_EQ(FirstOf(reply, R::Vehicle, QStringLiteral("Vehicle Stock Code")), QStringLiteral("DEMO1"));
             // The statistics are a dataset of their own at the second position, with a status
             // column that reads AVAILABLE while no booking uses the vehicle.
             EXPECT_EQ(FirstOf(reply, R::Stats, QStringLiteral("Status")), QStringLiteral("AVAILABLE"));
         }},
        {"a vehicle that exists", V::DoesVehicleExist::Call,
         [] { return V::DoesVehicleExist::Args(QStringLiteral("DM24 ABC")); },
         [](const QVariant& AReply) { EXPECT_TRUE(AReply.toBool()); }},
        {"one that does not", V::DoesVehicleExist::Call,
         [] { return V::DoesVehicleExist::Args(QStringLiteral("NO SUCH")); },
         [](const QVariant& AReply) { EXPECT_FALSE(AReply.toBool()); }},
        {"the shown plate changed, each argument at its position", V::ChangeRegistration::Call,
         [] {
             // Six arguments, five of them texts that could easily change places. Each has a
             // different value: stock code, registration, old shown plate, new plate and a note
             // that starts with a space.
             return V::ChangeRegistration::Args(
                 QStringLiteral("DEMO1"), QStringLiteral("DM24 ABC"), QStringLiteral("OLD1"), QStringLiteral("NEW 1"),
                 QStringLiteral(" Cherished"), QVariant::fromValue(EncodeDateTime(2025, 6, 1, 10, 0, 0, 0)));
         },
         [this](const QVariant& AReply) {
             EXPECT_TRUE(AReply.toBool());
             // Looked up by stock code, which the change of plate does not touch.
             EXPECT_EQ(
                 Value(QStringLiteral("select CURRENT_REG_NO from \"Vehicle\" where \"Vehicle Stock Code\" = 'DEMO1'")),
                 QStringLiteral("NEW 1"));
             // The note is put together from three arguments: OLD1, NEW 1 and the text given,
             // whose leading space separates it from the full stop. A swapped pair of arguments
             // would change this sentence or the row it is found under.
             EXPECT_EQ(Value(QStringLiteral("select NOTES from RESOURCE_AVAILABILITY where "
                                            "RESOURCE_AVAILABILITY_TYPE_PKEY = 'CHANGE_CURRENT_REG_NO' "
                                            "and RESOURCE_PKEY = 'DEMO1' and RESOURCE_REF = 'NEW 1'")),
                       QStringLiteral("Changed Reg No from OLD1 to NEW 1. Cherished"));
         }},
    };
    RunCases(cases);
}

// Covers queries by name with their revision tokens, number sequences, the audit log and packages
// of business objects. Two pairs of cases depend on their order: the token and the first sequence
// number are each taken from one reply and used after it.
TEST_P(ServiceContractsTest, RetrievalServicesAnswerAtTheirContractPositions)
{
    namespace R = RetrievalContract;
    // A quantity of 7 is what the catalogue query must bring back for key p1.
    Exec(QStringLiteral("insert into demo_items (item_pkey, quantity) values ('p1', 7)"));
    // The schedule belongs to a booking and the configuration stored next belongs to a client. The
    // billing objects have to find each through a different argument.
    Exec(
        QStringLiteral("insert into schedule (SCHEDULE_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE, SCHEDULE_TYPE) values "
                       "('S1', 'B1', 'BOOKING', 'BILLING')"));
    Exec(
        QStringLiteral("insert into schedule_configuration (SCHEDULE_CONFIGURATION_ID, RELATED_ITEM_ID, "
                       "RELATED_ITEM_TYPE, SCHEDULE_TYPE) "
                       "values ('SC1', 'C1', 'CLIENT', 'BILLING')"));
    // Filled by the first retrieval and sent back by the second, to ask whether anything has
    // changed since.
    QString token;
    QString firstNumber;
    // Builds a check for a reply that holds a varying number of objects: how many there should be,
    // which of them has rows, and one field to recognise it by.
    const auto objects = [](const char* ATable, int AObjects, int AWithRows, const char* AField, const char* AValue) {
        return [=](const QVariant& AReply) {
            namespace O = R::BusinessObjects;
            const QVariantList reply = AReply.toList();
            // Fixed entries come first and the objects follow, so the expected size is the
            // position of the first object plus their number. Without this check an object too
            // many would go unseen.
            ASSERT_EQ(reply.size(), Position(O::Reply::FirstObject) + AObjects);
            EXPECT_TRUE(At(reply, O::Reply::Found).toBool());
            // An object is a list within the list. It brings its rows together with the table they
            // resolve to and the SQL that fetched them.
            const QVariantList package = O::ObjectAt(reply, AWithRows).toList();
            ASSERT_TRUE(Complete<O::Package>(package)) << package.size();
            EXPECT_EQ(At(package, O::Package::ResolveTable).toString(), QLatin1String(ATable));
            // The table named for saving must also occur in the statement that reads, so the two
            // cannot belong to different objects.
            EXPECT_TRUE(At(package, O::Package::Sql).toString().contains(QLatin1String(ATable)));
            EXPECT_EQ(FirstOf(package, O::Package::Rows, QLatin1String(AField)), QLatin1String(AValue));
        };
    };
    const TContractCase cases[] = {
        {"a catalogue query's rows and their token", R::RetrieveDataset::Call,
         [] {
             // The query is called by its catalogue name with its parameters as a list. The empty
             // token says that the client holds no earlier rows, so a full answer is due.
             return R::RetrieveDataset::Args(QStringLiteral("TDemoItem.LoadByKey"), {QStringLiteral("p1")}, QString());
         },
         [&token](const QVariant& AReply) {
             using Rep = R::RetrieveDataset::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<Rep>(reply)) << reply.size();
             // Changed is true on a first request, and the rows come with it.
             EXPECT_TRUE(At(reply, Rep::Changed).toBool());
             EXPECT_EQ(FirstOf(reply, Rep::Rows, QStringLiteral("quantity")), QStringLiteral("7"));
             // Stored for the next case, where the same query is sent again under this token.
             token = At(reply, Rep::RevisionToken).toString();
             EXPECT_FALSE(token.isEmpty());
         }},
        {"the same rows again under their token: unchanged", R::RetrieveDataset::Call,
         [&token] {
             // The name and the parameters match the case before exactly. Nothing was written in
             // between, so the token must still hold.
             return R::RetrieveDataset::Args(QStringLiteral("TDemoItem.LoadByKey"), {QStringLiteral("p1")}, token);
         },
         [](const QVariant& AReply) {
             // False tells the client to go on using the rows it has.
             EXPECT_FALSE(At(AReply.toList(), R::RetrieveDataset::Reply::Changed).toBool());
         }},
        {"a revision stamped as given", R::UpdateRevision::Call,
         [] { return R::UpdateRevision::Args(QStringLiteral("demo"), QStringLiteral("r7")); },
         [](const QVariant& AReply) { EXPECT_EQ(AReply.toString(), QStringLiteral("r7")); }},
        {"a sequence number after its prefix", R::NextSequence::Call,
         [] { return R::NextSequence::Args(QStringLiteral("SEQ_CONTRACT"), QStringLiteral("QVL")); },
         [&firstNumber](const QVariant& AReply) {
             // Kept before it is compared. The part after the prefix is left open, since it
             // depends on where the sequence stands.
             firstNumber = AReply.toString();
             EXPECT_TRUE(firstNumber.startsWith(QLatin1String("QVL"))) << firstNumber.toStdString();
         }},
        {"the next one differs", R::NextSequence::Call,
         [] { return R::NextSequence::Args(QStringLiteral("SEQ_CONTRACT"), QStringLiteral("QVL")); },
         [&firstNumber](const QVariant& AReply) { EXPECT_NE(AReply.toString(), firstNumber); }},
        {"an audit row, each value in its column", R::LogAudit::Call,
         [] {
             using Arg = R::LogAudit::Arg;
             // Nearly every argument has a text of its own, so that a value that lands in the
             // wrong audit column shows up. The two extra texts are "b" and "a", given in the
             // contract's order.
             return Packed<Arg>({{Arg::UserId, QStringLiteral("u1")},
                                 {Arg::ItemName, QStringLiteral("item")},
                                 {Arg::SiteId, QStringLiteral("HQ")},
                                 {Arg::Topic, QStringLiteral("topic")},
                                 {Arg::TopicId, QStringLiteral("t1")},
                                 {Arg::Message, QStringLiteral("asked")},
                                 {Arg::Success, true},
                                 {Arg::ResultMessage, QStringLiteral("result")},
                                 {Arg::ExtraTextB, QStringLiteral("b")},
                                 {Arg::ExtraTextA, QStringLiteral("a")},
                                 {Arg::UserName, QStringLiteral("User One")},
                                 {Arg::Initials, QString()},
                                 {Arg::FormCaption, QStringLiteral("form")},
                                 {Arg::CompCaption, QStringLiteral("comp")},
                                 {Arg::RoleName, QStringLiteral("role")}});
         },
         [this](const QVariant&) {
             // Joins eight columns into one text to compare them at once. In SQL a null makes the
             // whole joined text null, so a column left unfilled fails too. Some names differ
             // between argument and column: the result message goes to ERRORMSG, and extra text
             // "b" to AUTHCODE.
             EXPECT_EQ(Value(QStringLiteral("select ITEMNAME || '/' || SITEID || '/' || TOPICID || '/' || ERRORMSG || "
                                            "'/' || AUTHCODE || '/' || EXTRATEXT "
                                            "|| '/' || FULLNAME || '/' || ROLENAME from AUDIT where USERID = 'u1'")),
                       QStringLiteral("item/HQ/t1/result/b/a/User One/role"));
         }},
        {"a booking's billing objects: its schedule first", R::BusinessObjects::BookingBillingSchedule::Call,
         [] {
             using Arg = R::BusinessObjects::BookingBillingSchedule::Arg;
             // The booking number leads to the schedule, the first of the seven objects, and the
             // client number to the configuration.
             return Packed<Arg>({{Arg::BookingNo, QStringLiteral("B1")}, {Arg::ClientNo, QStringLiteral("C1")}});
         },
         objects("schedule", 7, 0, "SCHEDULE_ID", "S1")},
        {"the same booking's client configuration from the client number",
         R::BusinessObjects::BookingBillingSchedule::Call,
         [] {
             using Arg = R::BusinessObjects::BookingBillingSchedule::Arg;
             // The same request as in the case before, now looking at the third object (index 2),
             // whose row hangs on client C1 and not on the booking.
             return Packed<Arg>({{Arg::BookingNo, QStringLiteral("B1")}, {Arg::ClientNo, QStringLiteral("C1")}});
         },
         objects("schedule_configuration", 7, 2, "SCHEDULE_CONFIGURATION_ID", "SC1")},
        {"a client's schedules", R::BusinessObjects::ClientSchedules::Call,
         [] {
             // Four objects come back for a client. The configuration is first here, where it was
             // third among a booking's objects.
             return Packed<R::BusinessObjects::ClientSchedules::Arg>(
                 {{R::BusinessObjects::ClientSchedules::Arg::ClientId, QStringLiteral("C1")}});
         },
         objects("schedule_configuration", 4, 0, "SCHEDULE_CONFIGURATION_ID", "SC1")},
    };
    RunCases(cases);
}

// Checks password entries, which the server compares and answers with yes or no, and the round
// trip of bank details. The second entry tried is close to the first but differs, so neither case
// nor length may be ignored.
TEST_P(ServiceContractsTest, SecretServiceAnswersEachFunctionAtItsContractPositions)
{
    namespace S = SecretServiceContract;
    // Two values of different kinds, a name and a number, so that a reply in the wrong order is
    // noticed.
    const QVariantList plain{QStringLiteral("Northam Savings Bank"), QStringLiteral("12345678")};
    // Holds the enciphered fields between the two bank cases; deciphering must come second.
    QVariantList stored;
    const TContractCase cases[] = {
        // The on-stop override holds its seeded default while the setting has no row.
        {"the password typed", S::CheckOnStopOverridePassword, [] { return S::CheckArgs(QStringLiteral("tulvek")); },
         [](const QVariant& AReply) { EXPECT_TRUE(AReply.toBool()); }},
        {"another entry", S::CheckOnStopOverridePassword, [] { return S::CheckArgs(QStringLiteral("TULVE")); },
         [](const QVariant& AReply) { EXPECT_FALSE(AReply.toBool()); }},
        {"no accounts password is set: nothing matches", S::CheckAccountsUpdatePassword,
         [] { return S::CheckArgs(QString()); }, [](const QVariant& AReply) { EXPECT_FALSE(AReply.toBool()); }},
        {"bank fields enciphered one for one", S::EncipherBankFields, [&plain] { return plain; },
         [&stored](const QVariant& AReply) {
             stored = AReply.toList();
             // One result for each field sent. The count is asserted because the next line reads
             // the second element.
             ASSERT_EQ(stored.size(), 2);
             // Proves that the number cannot be read in the result. The text itself is not
             // compared with a fixed value; the case after it shows that it leads back to the
             // original.
             EXPECT_FALSE(stored[1].toString().contains(QLatin1String("12345678")));
         }},
        {"and deciphered in the same order", S::DecipherBankFields, [&stored] { return stored; },
         [&plain](const QVariant& AReply) { EXPECT_EQ(AReply.toList(), plain); }},
    };
    // The last case compares the deciphered list with the plain one as a whole, which covers both
    // the values and their order.
    RunCases(cases);
}

// One event is really stored, while both e-mail calls are ones the server must refuse, so no
// message has to be sent for the test.
TEST_P(ServiceContractsTest, EventingAndMailServicesAnswerAtTheirContractPositions)
{
    namespace M = MailerContract;
    // The check for a refused e-mail: the failed status and a message that contains the given
    // words. The shape is the one shared by the mail functions.
    const auto refused = [](const char* AWhy) {
        return [AWhy](const QVariant& AReply) {
            const QVariantList reply = AReply.toList();
            ASSERT_TRUE(Complete<M::Reply>(reply)) << reply.size();
            EXPECT_EQ(At(reply, M::Reply::Status).toString(), QLatin1String(M::StatusFailed));
            EXPECT_TRUE(At(reply, M::Reply::Message).toString().contains(QLatin1String(AWhy)))
                << At(reply, M::Reply::Message).toString().toStdString();
        };
    };
    const TContractCase cases[] = {
        {"an event stored with each value in its column", EventingContract::CreateEvent::Call,
         [] {
             using Arg = EventingContract::CreateEvent::Arg;
             // Type, subtype and data all differ, so their columns cannot be mixed up unnoticed.
             // The due time lies in 2030, and the last argument is sent as an invalid value.
             return Packed<Arg>({{Arg::Type, 21000},
                                 {Arg::SubType, 3},
                                 {Arg::Durable, true},
                                 {Arg::Data, QStringLiteral("TAB12CDE")},
                                 {Arg::Due, QVariant::fromValue(EncodeDateTime(2030, 5, 6, 7, 8, 0, 0))},
                                 {Arg::Reserved, QVariant()}});
         },
         [this](const QVariant& AReply) {
             // The reply is the key of the new event and is used to find the row. The three
             // columns are joined so that one comparison covers them.
             EXPECT_EQ(Value(QStringLiteral("select event_type || '/' || event_sub_type || '/' || event_data from "
                                            "evt_event where event_id = '%1'")
                                 .arg(AReply.toString())),
                       QStringLiteral("21000/3/TAB12CDE"));
         }},
        {"an e-mail without its table is refused: the status and why", M::Email::Call,
         [] { return M::Email::Args(QVariant(), QVariant()); }, refused("one row")},
        {"a booking e-mail of a booking that does not exist", M::WebBookingEmail::Call,
         [] {
             using Arg = M::WebBookingEmail::Arg;
             // The booking number does not exist, which has to be found out before anything is
             // sent. The refusal must name NOPE, so the reason is known to be the booking and not
             // one of the empty texts.
             return Packed<Arg>({{Arg::BookingNo, QStringLiteral("NOPE")},
                                 {Arg::Accepted, true},
                                 {Arg::Unused, QString()},
                                 {Arg::Recipient, QStringLiteral("a@example.com")},
                                 {Arg::BodyText, QString()},
                                 {Arg::BlindCopy, false},
                                 {Arg::SiteId, QStringLiteral("HQ")},
                                 {Arg::WebBooking, false},
                                 {Arg::Sender, QString()},
                                 {Arg::SubjectTemplate, QString()},
                                 {Arg::BodyTemplate, QString()},
                                 {Arg::EntityKey, QStringLiteral("NOPE")},
                                 {Arg::EntityType, QStringLiteral("BOOKING")}});
         },
         refused("NOPE")},
    };
    RunCases(cases);
}

// Quotes from a network rate card, converts a standard tariff into a new card, and checks which
// requests land in the upload queue. The converted card's key passes from one case to the next.
TEST_P(ServiceContractsTest, BrokerNetworkServicesAnswerAtTheirContractPositions)
{
    namespace K = BrokerNetworkContract;
    // The seeded network card of site NTH prices group A at 40.5 a day for three days.
    const QVariant from = QVariant::fromValue(EncodeDateTime(2024, 6, 3, 9, 0, 0, 0));
    // Three days to the hour after the start, as in the standard pricing test, so grace minutes
    // play no part.
    const QVariant to = QVariant::fromValue(EncodeDateTime(2024, 6, 6, 9, 0, 0, 0));
    // Has more columns than the items of a standard quote: besides the values there are flags that
    // say which of them the user has changed.
    TkbmMemTable items;
    items.FieldDefs().Add(QStringLiteral("item_ref"), ftString, 255);
    items.FieldDefs().Add(QStringLiteral("no_items"), ftInteger);
    items.FieldDefs().Add(QStringLiteral("no_units"), ftInteger);
    items.FieldDefs().Add(QStringLiteral("rate"), ftString, 255);
    items.FieldDefs().Add(QStringLiteral("description"), ftString, 255);
    items.FieldDefs().Add(QStringLiteral("modified"), ftBoolean);
    items.FieldDefs().Add(QStringLiteral("no_units_modified"), ftBoolean);
    items.FieldDefs().Add(QStringLiteral("description_modified"), ftBoolean);
    items.Open();
    // The rate of 30 is marked as modified, while the units and the description are null and not
    // marked. The user's rate must therefore survive, although the card says 40.5.
    items.AppendRecord({QStringLiteral("RENT"), 1, QVariant(), QStringLiteral("30"), QVariant(), true, false, false});
    const QByteArray request = items.SaveToByteArray();
    // Used for both quotes. They share the card and differ in the rent expected: 40.5 from the
    // card, or the user's 30.
    const auto quoted = [](const char* ARent) {
        return [ARent](const QVariant& AReply) {
            using R = K::QuoteReply;
            const QVariantList reply = AReply.toList();
            ASSERT_TRUE(Complete<R>(reply)) << reply.size();
            EXPECT_TRUE(At(reply, R::Ok).toBool());
            EXPECT_EQ(FirstOf(reply, R::Header, QStringLiteral("Tariff No Used")),
                      QStringLiteral("ktn-card-north-2024"));
            // The lines are searched for RENT instead of reading the first, because a quote may
            // hold other charges too.
            TkbmMemTable lines;
            lines.LoadFromVariant(At(reply, R::Lines));
            // Stays empty when there is no rent line, so that the comparison below fails with a
            // clear difference.
            QString rent;
            for (lines.First(); !lines.Eof(); lines.Next())
                if (lines.FieldByName(QStringLiteral("Item_Ref"))->AsString() == QLatin1String("RENT"))
                    rent = lines.FieldByName(QStringLiteral("Rate1"))->AsString();
            EXPECT_EQ(rent, QLatin1String(ARent));
        };
    };
    // The uploads themselves are not followed; a request counts as made when a row of its kind
    // stands in the queue.
    const auto queued = [this](const char* AKind) {
        return Value(QStringLiteral("select count(*) from KTN_UPLOAD_QUEUE where REQUEST_KIND = '%1'")
                         .arg(QLatin1String(AKind)));
    };
    // The key of the converted card, filled by the conversion and used to show that the card is
    // not yet fit for upload.
    QString card;
    const TContractCase cases[] = {
        {"a network quote", K::CreateQuote::Call,
         [&] {
             using Arg = K::CreateQuote::Arg;
             // Asks by site, group and rate, without naming a card. The check expects the seeded
             // card of site NTH in the header.
             return Packed<Arg>({{Arg::InvoiceSite, QStringLiteral("NTH")},
                                 {Arg::Group, QStringLiteral("A")},
                                 {Arg::Rate, QStringLiteral("ktn-rate-standard")},
                                 {Arg::CheckOut, from},
                                 {Arg::CheckIn, to},
                                 {Arg::GraceMinutes, 0},
                                 {Arg::ChargeVat, true},
                                 {Arg::Reserved, 0},
                                 {Arg::ReservedText, QString()}});
         },
         quoted("40.5")},
        {"a network quote again, the user's rate kept", K::RecreateQuote::Call,
         [&] {
             using Arg = K::RecreateQuote::Arg;
             // Names the card directly and brings the items along. DatesChanged is false, as the
             // period is the one quoted before.
             return Packed<Arg>({{Arg::Items, request},
                                 {Arg::TariffNo, QStringLiteral("ktn-card-north-2024")},
                                 {Arg::Group, QStringLiteral("A")},
                                 {Arg::CheckOut, from},
                                 {Arg::CheckIn, to},
                                 {Arg::GraceMinutes, 0},
                                 {Arg::ChargeVat, true},
                                 {Arg::ExcessMileage, 0},
                                 {Arg::AlwaysFalse, false},
                                 {Arg::FixedGrossTotal, false},
                                 {Arg::FixedGrossValue, 0.0},
                                 {Arg::ClientNo, QString()},
                                 {Arg::ForceVatPeriodId, QString()},
                                 {Arg::KtnResRef, QString()},
                                 {Arg::DatesChanged, false},
                                 {Arg::KtnSchemePkey, QString()}});
         },
         quoted("30")},
        {"standard tariffs converted: the new card's key", K::ConvertTariffs::Call,
         [] {
             using Arg = K::ConvertTariffs::Arg;
             // The tariffs to convert are a list inside the argument list, so one call can take
             // several. The new card gets its name, region and start date from the other
             // arguments.
             return Packed<Arg>({{Arg::Name, QStringLiteral("Converted")},
                                 {Arg::RegionKey, QStringLiteral("region-south")},
                                 {Arg::StartDate, QVariant::fromValue(EncodeDate(2024, 6, 1))},
                                 {Arg::TariffNos, QVariantList{QStringLiteral("tf-std-a")}}});
         },
         [this, &card](const QVariant& AReply) {
             using R = K::ConvertTariffs::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_TRUE(At(reply, R::Ok).toBool());
             // On success this position holds the new card's key; its name says that an error may
             // stand there instead, so Ok is checked before the key is used.
             card = At(reply, R::RateCardKeyOrError).toString();
             // The region is read from the stored card by that key, which proves that the key is
             // real and that the region argument reached its column.
             EXPECT_EQ(Value(QStringLiteral("select REGION_ID from TARIFF_RATE_CARD where TARIFF_RATE_CARD_PKEY = '%1'")
                                 .arg(card)),
                       QStringLiteral("region-south"));
         }},
        {"an unpublished card is not uploaded", K::UploadTariffs::Call,
         [&card] { return K::UploadTariffs::Args(card); },
         [](const QVariant& AReply) { EXPECT_FALSE(AReply.toBool()); }},
        {"a published one is", K::UploadTariffs::Call,
         [] { return K::UploadTariffs::Args(QStringLiteral("ktn-card-north-2024")); },
         [&](const QVariant& AReply) {
             // The upload of the unpublished card was refused just before. A count of 1 here
             // therefore also shows that the refusal left no request behind.
             EXPECT_TRUE(AReply.toBool());
             EXPECT_EQ(queued("tariffs_upload"), QStringLiteral("1"));
         }},
        {"a request of a kind queued", K::AddToUpload::Call,
         [] { return K::AddToUpload::Args(QStringLiteral("sites_update"), QString()); },
         [&](const QVariant& AReply) {
             // The kind given as an argument is stored as it is and can be counted under the same
             // word. The second argument, empty here, is not needed for this kind.
             EXPECT_TRUE(AReply.toBool());
             EXPECT_EQ(queued("sites_update"), QStringLiteral("1"));
         }},
        {"a request without a kind is not", K::AddToUpload::Call,
         [] { return K::AddToUpload::Args(QString(), QStringLiteral("x")); },
         [](const QVariant& AReply) { EXPECT_FALSE(AReply.toBool()); }},
        {"the company registered", K::Register::Call, [] { return QVariantList(); },
         [&](const QVariant& AReply) {
             using R = K::Register::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_TRUE(At(reply, R::Ok).toBool());
             // The error text is empty on success, so a client may show it whenever there is one.
             EXPECT_EQ(At(reply, R::Error).toString(), QString());
             // Registering is a queued request as well, under a kind of its own that no earlier
             // case has used.
             EXPECT_EQ(queued("register"), QStringLiteral("1"));
         }},
    };
    RunCases(cases);
}

// Needs a single stored address: one lookup finds it, one has an impossible shape, and one is well
// formed but has no match.
TEST_P(ServiceContractsTest, PostcodeServiceAnswersAtItsContractPositions)
{
    namespace P = PostcodeContract;
    // The key is the postcode in capitals without its space, NN11AA, while the last column keeps
    // the form that is shown, NN1 1AA. A lookup has to bring what the user typed into the key's
    // form.
    Exec(QStringLiteral(
        "insert into POSTCODE_ADDRESS (POSTCODE_KEY, ADDRESS_LINE1, ADDRESS_LINE2, TOWN, COUNTY, POSTCODE) "
        "values ('NN11AA', 'High Street', 'Old Town', 'Northam', 'Northshire', 'NN1 1AA')"));
    // Checks the code alone, for lookups that yield no address. The reply must still have every
    // position.
    const auto code = [](int ACode) {
        return [ACode](const QVariant& AReply) {
            const QVariantList reply = AReply.toList();
            ASSERT_TRUE(Complete<P::FindAddress::Reply>(reply)) << reply.size();
            EXPECT_EQ(At(reply, P::FindAddress::Reply::Code).toInt(), ACode);
        };
    };
    const TContractCase cases[] = {
        {"an address found, each line at its position", P::FindAddress::Call,
         [] { return P::FindAddress::Args(QStringLiteral("nn1 1aa")); },
         [](const QVariant& AReply) {
             using R = P::FindAddress::Reply;
             // Asked for as "nn1 1aa", in small letters with a space, which must lead to the key
             // NN11AA.
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_EQ(At(reply, R::Code).toInt(), P::FindAddress::Found);
             // All five texts are gathered in one list, so a failure prints them side by side and
             // shows at once which two changed places.
             const QStringList lines{At(reply, R::Line1).toString(), At(reply, R::Line2).toString(),
                                     At(reply, R::Town).toString(), At(reply, R::County).toString(),
                                     At(reply, R::Postcode).toString()};
             EXPECT_EQ(lines, (QStringList{QStringLiteral("High Street"), QStringLiteral("Old Town"),
                                           QStringLiteral("Northam"), QStringLiteral("Northshire"),
                                           QStringLiteral("NN1 1AA")}));
         }},
        {"a postcode of the wrong shape", P::FindAddress::Call,
         [] { return P::FindAddress::Args(QStringLiteral("NOT A CODE")); }, code(5)},
        {"none found", P::FindAddress::Call, [] { return P::FindAddress::Args(QStringLiteral("ZZ9 9ZZ")); }, code(6)},
    };
    // The two failures have different codes: 5 for a text that is no postcode, and 6 for a proper
    // one that is not on file. A client can so tell a typing error from an unknown address.
    RunCases(cases);
}

// Brings together three small services. The report and the note asked for do not exist, so each
// must say why; the archive and the payment have one row each to act on.
TEST_P(ServiceContractsTest, ReportNoteAndPaymentServicesAnswerAtTheirContractPositions)
{
    namespace Rp = ReportContract;
    // Found by the pair of related item and report type and not by its own key A1, which the check
    // uses to see whether the row is gone.
    Exec(
        QStringLiteral("insert into REPORT_ARCHIVE (REPORT_ARCHIVE_ID, RELATED_ITEM_ID, REPORT_TYPE, FILE_NAME) values "
                       "('A1', 'I1', 'INVOICE', 'i1.pdf')"));
    // One payment uses the method Voucher. The case that asks about it spells it VOUCHER, so the
    // comparison must ignore letter case.
    Exec(
        QStringLiteral("insert into \"Payment\" (\"Receipt No\", \"Type\", \"Payment\", \"Method of Payment\") values "
                       "('R1', 'Payment', 5, 'Voucher')"));
    const auto flag = [](bool AExpected) {
        return [AExpected](const QVariant& AReply) { EXPECT_EQ(AReply.toBool(), AExpected); };
    };
    const TContractCase cases[] = {
        {"a report of an invoice that does not exist: why, and no report", Rp::GenerateReport::Call,
         [] {
             using Arg = Rp::GenerateReport::Arg;
             // The related item NOPE is the one thing wrong with this request, and the error must
             // mention it.
             return Packed<Arg>({{Arg::KeyFieldName, QStringLiteral("RELATED_ITEM_ID")},
                                 {Arg::RelatedItemId, QStringLiteral("NOPE")},
                                 {Arg::ReportFile, QStringLiteral("INVOICE")},
                                 {Arg::Flag1, false},
                                 {Arg::Flag2, false},
                                 {Arg::ExportFileName, QStringLiteral("x.pdf")}});
         },
         [](const QVariant& AReply) {
             using R = Rp::GenerateReport::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_TRUE(At(reply, R::Error).toString().contains(QLatin1String("NOPE")));
             // A client can rely on empty bytes next to an error, instead of trying to open
             // something as a report.
             EXPECT_TRUE(At(reply, R::Report).toByteArray().isEmpty());
         }},
        {"an archived report deleted by its pair", Rp::DeleteReports::Call,
         [] {
             namespace D = Rp::DeleteReports;
             // A pair is itself a packed list, with its own enum for its two positions.
             const QVariantList pair = Packed<D::Pair>(
                 {{D::Pair::RelatedItemId, QStringLiteral("I1")}, {D::Pair::ReportType, QStringLiteral("INVOICE")}});
             // Wrapping the pair in a QVariant keeps it as one element. Without the wrapper the
             // braces could be taken as a copy of the pair, and its two values would stand where a
             // list of pairs belongs.
             return Packed<D::Arg>({{D::Arg::Pairs, QVariantList{QVariant(pair)}}});
         },
         [this](const QVariant& AReply) {
             // The number returned is a result code and not a count of deleted reports, hence the
             // second look into the table.
             EXPECT_EQ(AReply.toInt(), Rp::DeleteReports::Done);
             EXPECT_EQ(Value(QStringLiteral("select count(*) from REPORT_ARCHIVE where REPORT_ARCHIVE_ID = 'A1'")),
                       QStringLiteral("0"));
         }},
        {"a note that does not exist is not e-mailed: the status and why", MailerContract::NoteEmail::Call,
         [] {
             using V = MailerContract::NoteEmail::Value;
             // The note's values form a list inside the argument list. The addresses are in place,
             // so the note is what the server has to find fault with.
             const QVariantList values = Packed<V>({{V::NoteKey, QStringLiteral("NOPE")},
                                                    {V::ToAddress, QStringLiteral("a@example.com")},
                                                    {V::IncludeAttachments, false},
                                                    {V::BccRentalCompany, false},
                                                    {V::Option4, false},
                                                    {V::Subject, QStringLiteral("s")},
                                                    {V::Option6, false},
                                                    {V::Body, QStringLiteral("b")},
                                                    {V::FromAddress, QStringLiteral("f@example.com")}});
             return Packed<MailerContract::NoteEmail::Arg>(
                 {{MailerContract::NoteEmail::Arg::Values, QVariant(values)}});
         },
         [](const QVariant& AReply) {
             using R = MailerContract::Reply;
             // The reply has the same shape as for the other mail functions, although this one
             // takes its arguments in another form.
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_EQ(At(reply, R::Status).toString(), QLatin1String(MailerContract::StatusFailed));
             EXPECT_TRUE(At(reply, R::Message).toString().contains(QLatin1String("NOPE")));
         }},
        {"a method no payment uses may change", PaymentServiceContract::CanModifyMethodOfPayment::Call,
         [] { return PaymentServiceContract::CanModifyMethodOfPayment::Args(QStringLiteral("Gift Token")); },
         flag(true)},
        {"one a payment uses may not", PaymentServiceContract::CanModifyMethodOfPayment::Call,
         [] { return PaymentServiceContract::CanModifyMethodOfPayment::Args(QStringLiteral("VOUCHER")); }, flag(false)},
    };
    RunCases(cases);
}

// Scores a stored driver and an imaginary one, then has a booking's answers validated. The client
// needs the dates and the employment status stored here for a score to be worked out.
TEST_P(ServiceContractsTest, DriverScoringServicesAnswerAtTheirContractPositions)
{
    namespace R = RivalScoringContract;
    // The dates are day numbers: 20000 falls in 1954 and 30000 in 1982, so the driver is long past
    // any young-driver age and has held a licence for decades. The surname is in Name and the
    // first name in Name2; the score shows them as "ANN SCORE".
    Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Client Type\", \"Name\", \"Name2\", DOB, \"Date of Test\", "
                        "EMPLOYMENT_STATUS) values ('#SC1', 'P', 'SCORE', 'ANN', 20000, 30000, 1)"));
    // The hirer counts as a driver of the booking, so no additional driver has to be stored.
    Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\") values ('SB1', 'BOOKING', "
                        "'#SC1')"));
    // Both ways of scoring answer in the same shape; just the driver's name differs.
    const auto scored = [](const char* ADriver) {
        return [ADriver](const QVariant& AReply) {
            const QVariantList reply = AReply.toList();
            ASSERT_TRUE(Complete<R::ScoreReply>(reply)) << reply.size();
            EXPECT_TRUE(At(reply, R::ScoreReply::Ok).toBool());
            // Asks whether the value can be read as money and leaves the amount open, since that
            // depends on the scoring tables.
            EXPECT_TRUE(At(reply, R::ScoreReply::DamageExcess).canConvert<Currency>());
            EXPECT_EQ(FirstOf(reply, R::ScoreReply::Scores, QStringLiteral("DRIVER_NAME")), QLatin1String(ADriver));
        };
    };
    const TContractCase cases[] = {
        {"a booking's drivers scored", R::ScoreBooking::Call, [] { return R::ScoreBooking::Args(QStringLiteral("SB1")); },
         scored("ANN SCORE")},
        {"one imaginary driver scored", R::TestScoring::Call,
         [] { return R::TestScoring::Args(QStringLiteral("Test Driver"), 1, 30, 10, 12, 2, false); },
         scored("Test Driver")},
        {"the answers validated", R::ValidateRivalInsurance::Call,
         [] {
             // The booking, client and vehicle all exist, so the refusal must come from the
             // answers given and not from a failed lookup.
             return R::ValidateRivalInsurance::Args(QStringLiteral("SB1"), QStringLiteral("#SC1"), true, false, false,
                                                    QStringLiteral("DM24 ABC"), false);
         },
         [](const QVariant& AReply) {
             using V = R::ValidateRivalInsurance::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<V>(reply)) << reply.size();
             // Ok says that the validation could be carried out, and Refused says what came of it.
             // A refusal is thus a successful call.
             EXPECT_TRUE(At(reply, V::Ok).toBool());
             EXPECT_TRUE(At(reply, V::Refused).toBool()) << "towing is not covered";
             EXPECT_FALSE(At(reply, V::AuthorisationRequired).toBool());
             // The message is needed whenever the answer is no, so that the user learns the
             // reason. Its wording is not fixed here.
             EXPECT_FALSE(At(reply, V::Message).toString().isEmpty());
         }},
    };
    RunCases(cases);
}

// Gathers services with one or two functions each. They share one booking on hire, its vehicle and
// a banking sheet with one invoice.
TEST_P(ServiceContractsTest, SchemeSecurityLookupAndReportServicesAnswerAtTheirContractPositions)
{
    namespace I = InsuranceSchemeContract;
    // The claim names this booking together with its vehicle V1, so both rows must exist and
    // belong together.
    Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\") values ('B1', 'ON HIRE')"));
    Exec(QStringLiteral(
        "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\") "
        "values ('V1', 'B1', 1, 'ON HIRE', 'DM24 ABC')"));
    Exec(QStringLiteral("insert into \"Banking Header\" (\"Banking Sheet Ref\", \"Site ID\") values ('DS1', 'HQ')"));
    // The Cash Sheet Id ties the invoice to sheet DS1. That link is what brings it into the report
    // of the sheet; its number 4001 identifies it there.
    Exec(QStringLiteral(
        "insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"Cash Sheet Id\", \"NetTotal\") "
        "values ('I1', '4001', 3, 'DS1', 10)"));
    // A check for the scheme's reply: yes or no, and a part of the answer's text. The accepted
    // claim passes an empty text and so does not look at the wording.
    const auto scheme = [](bool AOk, const char* AAnswer) {
        return [AOk, AAnswer](const QVariant& AReply) {
            const QVariantList reply = AReply.toList();
            ASSERT_TRUE(Complete<I::Reply>(reply)) << reply.size();
            EXPECT_EQ(At(reply, I::Reply::Ok).toBool(), AOk);
            EXPECT_TRUE(At(reply, I::Reply::Answer).toString().contains(QLatin1String(AAnswer)))
                << At(reply, I::Reply::Answer).toString().toStdString();
        };
    };
    // Builds the same claim with a different reference, so the reference is the one cause when one
    // claim is taken and the other refused.
    const auto claim = [](const char* AReference) {
        using Arg = I::SendClaimDocuments::Arg;
        // C12345 has six characters and is accepted; C1234567 has eight and is beyond the limit of
        // seven. The two counts are given as qint32 to fix the type in which they travel.
        return Packed<Arg>({{Arg::BookingNo, QStringLiteral("B1")},
                            {Arg::BookVehicle, QStringLiteral("V1")},
                            {Arg::RentalAgreementFile, QString()},
                            {Arg::RegistrationNo, QStringLiteral("DM24 ABC")},
                            {Arg::RentalNo, QString()},
                            {Arg::ClaimReference, QLatin1String(AReference)},
                            {Arg::DriverCount, qint32(1)},
                            {Arg::VehicleChanges, qint32(0)}});
    };
    const TContractCase cases[] = {
        {"a termination the scheme cannot read", I::SendTermination::Call,
         [] { return I::SendTermination::Args(QStringLiteral("<nothing/>")); }, scheme(false, "could not read")},
        {"a claim's documents", I::SendClaimDocuments::Call, [&] { return claim("C12345"); }, scheme(true, "")},
        {"a claim reference too long", I::SendClaimDocuments::Call, [&] { return claim("C1234567"); },
         scheme(false, "one to seven")},
        {"a security item registered", SecurityServiceContract::CheckItem::Call,
         [] {
             // Form and Item are the captions. They are swapped easily, so the check reads them
             // back in a fixed order.
             return SecurityServiceContract::CheckItem::Args(QStringLiteral("frmContract.acItem"),
                                                             QStringLiteral("Form"), QStringLiteral("Item"));
         },
         [this](const QVariant& AReply) {
             EXPECT_TRUE(AReply.toBool());
             EXPECT_EQ(Value(QStringLiteral("select FORMCAPTION || '/' || COMPCAPTION from SECCONITEMS where ITEMNAME "
                                            "= 'frmContract.acItem'")),
                       QStringLiteral("Form/Item"));
         }},
        {"the lookup tables, one element per name in order", LookupCacheContract::RefreshData,
         [] {
             // Two table names, the second of which does not exist. The arguments are names alone,
             // as many as the client wants.
             return QVariantList{QStringLiteral("SECCONITEMS"), QStringLiteral("NO SUCH TABLE")};
         },
         [](const QVariant& AReply) {
             const QVariantList reply = AReply.toList();
             // A name that is not known must still take up its place, otherwise the tables after
             // it would be matched with the wrong names.
             ASSERT_EQ(reply.size(), 2);
             EXPECT_FALSE(reply[0].toByteArray().isEmpty());
             // An invalid value marks the unknown table, which differs from a table that exists
             // and is empty.
             EXPECT_FALSE(reply[1].isValid());
         }},
        {"a billing run now", BillingRunContract::Call, [] { return QVariantList(); },
         [](const QVariant& AReply) {
             using R = BillingRunContract::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             // Counts at the counts' positions, the errors' text at its own.
             bool billsCounted = false, failedCounted = false;
             // toInt answers 0 both for zero and for something that is no number. The flag tells
             // them apart, so an error text at a count's position would be noticed.
             At(reply, R::Bills).toInt(&billsCounted);
             At(reply, R::Failed).toInt(&failedCounted);
             EXPECT_TRUE(billsCounted && failedCounted);
             // The type is checked because the text may well be empty, and an empty text says
             // nothing about whether it is the right position.
             EXPECT_EQ(At(reply, R::Errors).typeId(), QMetaType::QString);
             // The two must agree whichever way the run ends: no failures and no text, or failures
             // and a text. The test needs no particular result from the billing run.
             EXPECT_EQ(At(reply, R::Failed).toInt() == 0, At(reply, R::Errors).toString().isEmpty());
         }},
        {"a day sheet's invoices", ManagementReportsContract::InvoiceReport::Call,
         [] { return ManagementReportsContract::InvoiceReport::Args(QStringLiteral("DS1")); },
         [](const QVariant& AReply) {
             using R = ManagementReportsContract::InvoiceReport::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             // The sheet's reference leads to the invoice, and the number printed on it comes
             // back, not its internal id I1.
             EXPECT_EQ(FirstOf(reply, R::Invoices, QStringLiteral("InvoiceNo")), QStringLiteral("4001"));
         }},
    };
    RunCases(cases);
}

// Fetches an archived document through the report service, then asks the report server for things
// that are not there and for one variable that is.
TEST_P(ServiceContractsTest, ReportServerAndRetrievalAnswerAtTheirContractPositions)
{
    namespace F = FastReportsContract;
    // The document is stored as bytes through a bound parameter. Its item and type are what the
    // request names; its key A1 is not sent.
    Exec(QStringLiteral("insert into REPORT_ARCHIVE (REPORT_ARCHIVE_ID, RELATED_ITEM_ID, REPORT_TYPE, FILE_NAME, "
                        "REPORT_DATA) values ('A1', 'I1', 'INVOICE', 'i1.pdf', :d)"),
         {QByteArray("archived pages")});
    const TContractCase cases[] = {
        {"an archived document comes back in its row", ReportContract::RetrieveReports::Call,
         [] {
             // The request is a table with a row per document wanted, and the reply is the same
             // table with the documents filled in.
             TkbmMemTable batch;
             batch.FieldDefs().Add(QStringLiteral("RELATED_ITEM_ID"), ftString, 255);
             batch.FieldDefs().Add(QStringLiteral("REPORT_TYPE"), ftString, 255);
             // Empty when sent: this is the column the server fills.
             batch.FieldDefs().Add(QStringLiteral("ARCHIVED_REPORT_BLOB"), ftBlob);
             batch.FieldDefs().Add(QStringLiteral("PRINTED"), ftInteger);
             batch.FieldDefs().Add(QStringLiteral("STORE_IN_REPOSITORY"), ftBoolean);
             batch.Open();
             // STORE_IN_REPOSITORY is false and the document is in the archive already, so the
             // server should have nothing to produce or to keep.
             batch.AppendRecord({QStringLiteral("I1"), QStringLiteral("INVOICE"), QVariant(), 0, false});
             return ReportContract::RetrieveReports::Args(batch.SaveToVariant());
         },
         [](const QVariant& AReply) {
             TkbmMemTable batch;
             // Here the reply is the dataset itself and no list with positions, so it is loaded
             // directly.
             batch.LoadFromVariant(AReply);
             // Asserted first, because the field read next belongs to the current row and there
             // has to be one.
             ASSERT_EQ(batch.RecordCount(), 1);
             EXPECT_EQ(batch.FieldByName(QStringLiteral("ARCHIVED_REPORT_BLOB"))->AsBytes(),
                       QByteArray("archived pages"));
         }},
        {"a report the server does not have", F::RunReport::Call,
         [] {
             using Arg = F::RunReport::Arg;
             // The name is written with a backslash, as clients do. The variables travel as two
             // lists of equal length, the names and their values.
             return Packed<Arg>({{Arg::ReportName, QStringLiteral("No\\Such.fr3")},
                                 {Arg::Variables, F::Variables({QStringLiteral("A")}, {QStringLiteral("1")})}});
         },
         [](const QVariant& AReply) {
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<F::RunReport::Reply>(reply)) << reply.size();
             // A layout that cannot be found gives a status of its own, so the client can tell it
             // from a report that failed while it ran.
             EXPECT_EQ(At(reply, F::RunReport::Reply::Status).toInt(), F::RunReport::NotFound);
         }},
        {"a dialog session nobody opened", F::CancelDialogSession::Call,
         [] {
             // No session of this name was ever opened. Cancelling it must answer false and raise
             // no error.
             return Packed<F::CancelDialogSession::Arg>(
                 {{F::CancelDialogSession::Arg::DialogSession, QStringLiteral("nope")}});
         },
         [](const QVariant& AReply) { EXPECT_FALSE(AReply.toBool()); }},
        {"the server's name", F::GetServerVariable::Call,
         [] {
             return Packed<F::GetServerVariable::Arg>(
                 {{F::GetServerVariable::Arg::Name, QStringLiteral("SERVER_NAME")}});
         },
         [](const QVariant& AReply) {
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<F::GetServerVariable::Reply>(reply)) << reply.size();
             EXPECT_EQ(At(reply, F::GetServerVariable::Reply::Status).toInt(), F::GetServerVariable::Found);
             // The name depends on the machine, so the test asks for some content and no
             // particular text.
             EXPECT_FALSE(At(reply, F::GetServerVariable::Reply::ResponseStream).toByteArray().isEmpty());
         }},
        {"a variable the server does not know", F::GetServerVariable::Call,
         [] {
             return Packed<F::GetServerVariable::Arg>({{F::GetServerVariable::Arg::Name, QStringLiteral("NOPE")}});
         },
         [](const QVariant& AReply) {
             // The same function as in the case before, now with the status for an unknown name.
             // The stream is not looked at.
             EXPECT_EQ(At(AReply.toList(), F::GetServerVariable::Reply::Status).toInt(),
                       F::GetServerVariable::NotFound);
         }},
    };
    RunCases(cases);
}

// Loads what the printed forms need for one booking: the agreement, the additional drivers, a
// green card and the payments. No case here changes the data, so their order does not matter.
TEST_P(ServiceContractsTest, RentalAgreementServiceAnswersEachFunctionAtItsContractPositions)
{
    namespace RA = RentalAgreementContract;
    Exec(
        QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#K1', 'Kit', 'P')"));
    // The rental number RK1 differs from the booking number K1, so that a check can see which of
    // the two came back.
    Exec(
        QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Rental No\", "
                       "TARIFF_SYSTEM, \"InvoiceSite\") values ('K1', 'BOOKING', '#K1', 'RK1', 0, 'HQ')"));
    // The vehicle has no registration yet, as on a booking for which none has been allocated. The
    // agreement must load all the same and is recognised by KV1.
    Exec(
        QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", "
                       "\"Lock Allocated Reg No\", VOR) values ('KV1', 'K1', 1, 'BOOKING', 0, 0)"));
    const TContractCase cases[] = {
        {"the agreement's datasets", RA::GetRAData::Call,
         [] { return RA::GetRAData::Args(QStringLiteral("K1"), true, 1); },
         [](const QVariant& AReply) {
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<RA::GetRAData::Reply>(reply)) << reply.size();
             EXPECT_EQ(At(reply, RA::GetRAData::Reply::Status).toString(), QLatin1String(RA::Ok));
             // The client and the first vehicle come from different tables and are asserted
             // separately, which fixes the positions of both streams.
             EXPECT_EQ(FirstOf(reply, RA::GetRAData::Reply::Client, QStringLiteral("Name")), QStringLiteral("Kit"));
             EXPECT_EQ(FirstOf(reply, RA::GetRAData::Reply::FirstBookVehicle, QStringLiteral("BKVeh")),
                       QStringLiteral("KV1"));
         }},
        {"the driver form", RA::AddDriverData::Call, [] { return RA::AddDriverData::Args(QStringLiteral("K1")); },
         [](const QVariant& AReply) {
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<RA::AddDriverData::Reply>(reply)) << reply.size();
             // The booking has no additional driver, so the dataset must load and be empty. A
             // stream of another table with rows in it would not give this text.
             EXPECT_EQ(FirstOf(reply, RA::AddDriverData::Reply::Drivers, QStringLiteral("Name")),
                       QStringLiteral("<no rows>"));
         }},
        {"no green card without its line", RA::GetGreenCardData::Call,
         [] { return RA::GetGreenCardData::Args(QStringLiteral("KV1")); },
         [](const QVariant& AReply) {
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<RA::GetGreenCardData::Reply>(reply)) << reply.size();
             // The booking has no charge for a green card. The status says so, and the reply still
             // has its full shape.
             EXPECT_NE(At(reply, RA::GetGreenCardData::Reply::Status).toString(), QLatin1String(RA::Ok));
         }},
        {"the booking payments", RA::BookingPayment::Call,
         [] { return RA::BookingPayment::Args(QStringLiteral("K1")); },
         [](const QVariant& AReply) {
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<RA::BookingPayment::Reply>(reply)) << reply.size();
             // The booking's row comes with the payments, although no payment has been stored for
             // it.
             EXPECT_EQ(FirstOf(reply, RA::BookingPayment::Reply::Booking, QStringLiteral("Rental No")),
                       QStringLiteral("RK1"));
         }},
    };
    RunCases(cases);
}

// Runs each contract test once per backend and names the runs with BackendName, so a failure shows
// at once which database it belongs to.
INSTANTIATE_TEST_SUITE_P(Backends, ServiceContractsTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
