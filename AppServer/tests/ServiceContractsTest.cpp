#include "ServerFixture.h"
#include "ServerStatements.h"

#include "contracts/BookingInvoiceContract.h"
#include "contracts/BookingServiceContract.h"
#include "contracts/ClientServiceContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"

#include <QDate>

#include <functional>

// Each service's functions called as the client packs them, answered by the server's own
// registrations, and their replies read at the positions the contract names.
namespace {

struct TContractCase
{
    const char* What;
    TServiceFunction Function;
    std::function<QVariantList()> Args;
    std::function<void(const QVariant& reply)> Check;
};

class ServiceContractsTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        m_client = NewClient();
    }

    void Exec(const QString& sql, const QVariantList& values = {}) { ExecOnServer(m_client->Client, sql, values); }
    QString Value(const QString& sql) { return ValueOnServer(m_client->Client, sql); }

    QVariant Call(const TServiceFunction& AFunction, const QVariantList& AArgs)
    {
        return m_client->Client.Request(AFunction.Service(), AFunction.Version(), AFunction.Function(), AArgs);
    }

    // The first row's AField of the dataset stream at APos; "<no rows>" for an empty one.
    template <typename Pos>
    static QString FirstOf(const QVariantList& AReply, Pos APos, const QString& AField)
    {
        TkbmMemTable t;
        t.LoadFromVariant(At(AReply, APos));
        if (t.RecordCount() == 0)
            return QStringLiteral("<no rows>");
        TField* f = t.FindField(AField);
        return f ? f->AsString() : QStringLiteral("<no field %1>").arg(AField);
    }

    // Each case in order: its function is registered, and its call answers as the case checks.
    template <size_t N>
    void RunCases(const TContractCase (&ACases)[N])
    {
        for (const TContractCase& c : ACases) {
            SCOPED_TRACE(c.What);
            EXPECT_TRUE(m_server->Services().Find(c.Function.Service(), c.Function.Function())) << c.Function.FunctionName;
            QVariant reply;
            try {
                reply = Call(c.Function, c.Args());
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                continue;
            }
            c.Check(reply);
        }
    }

    std::unique_ptr<TTestClient> m_client;
};

} // namespace

TEST_P(ServiceContractsTest, BookingServiceAnswersEachFunctionAtItsContractPositions)
{
    namespace C = BookingServiceContract;
    Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#C1', 'Ada Hirer', 'P')"));
    Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#C2', 'Invoice Ltd', 'A')"));
    Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", invoice_client_pkey) "
                        "values ('B1', 'FINALISED', '#C1', '#C2')"));
    Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\") "
                        "values ('V1', 'B1', 1, 'FINALISED', 'DM24 ABC')"));
    Exec(QStringLiteral("insert into \"Booking Insurance\" (\"Booking No\", \"Insurance Company\", \"Policy No\") values ('B1', 'Ins', 'P-9')"));
    Exec(QStringLiteral("insert into \"Payment\" (\"Receipt No\", \"Type\", \"Payment\") values ('R1', 'Payment', 50)"));
    Exec(QStringLiteral("insert into \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking No\", \"Payment\") "
                        "values ('PA1', 'R1', 'B1', 50)"));
    Exec(QStringLiteral("update \"Vehicle\" set UPDATEDAT = 1, ALLOC_CHART_UPDATEDAT = 1 where \"Registration No\" = 'DM24 ABC'"));

    QString firstRA;
    const TContractCase cases[] = {
        {"the booking: each stream at its position holds its own table", C::LoadBooking::Call,
         [] { return C::LoadBooking::Args(QStringLiteral("B1")); },
         [](const QVariant& AReply) {
             using R = C::LoadBooking::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_EQ(At(reply, R::Status).toString(), QString::fromLatin1(C::StatusOk));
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
             EXPECT_NE(At(reply, R::Status).toString(), QString::fromLatin1(C::StatusOk));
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
             EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Vehicle\" where \"Registration No\" = 'DM24 ABC' "
                                            "and UPDATEDAT > 40000 and ALLOC_CHART_UPDATEDAT > 40000")),
                       QStringLiteral("1"));
         }},
        {"a rental agreement number of the site without a name (sent null)", C::NextRANumber::Call,
         [] { return C::NextNumber::Args(QString()); },
         [&firstRA](const QVariant& AReply) {
             firstRA = AReply.toString();
             EXPECT_FALSE(firstRA.isEmpty());
         }},
        {"the next one of the same series", C::NextRANumber::Call, [] { return C::NextNumber::Args(QStringLiteral("")); },
         [&firstRA](const QVariant& AReply) {
             EXPECT_FALSE(AReply.toString().isEmpty());
             EXPECT_NE(AReply.toString(), firstRA);
         }},
        {"an invoice number of a site", C::NextInvoiceNumber::Call, [] { return C::NextNumber::Args(QStringLiteral("HQ")); },
         [](const QVariant& AReply) { EXPECT_FALSE(AReply.toString().isEmpty()); }},
        {"a FINALISED booking checked in", C::CheckInFinaliseBooking::Call,
         [] { return C::CheckInFinaliseBooking::Args(QStringLiteral("'B1'"), QStringLiteral("'V1'")); },
         [this](const QVariant&) {
             EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = 'B1'")), QStringLiteral("CHECKED IN"));
             EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")), QStringLiteral("CHECKED IN"));
         }},
    };
    RunCases(cases);
}

TEST_P(ServiceContractsTest, InvoiceManagerAnswersEachFunctionAtItsContractPositions)
{
    namespace C = BookingInvoiceContract;
    if (Value(QStringLiteral("select count(*) from Setup")) == QLatin1String("0"))
        Exec(QStringLiteral("insert into Setup (PKey) values (1)"));
    Exec(QStringLiteral("update Setup set SALES_INV_INV_TYPE = 'R'"));
    Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\", \"Account No\") values ('C1', 'Acme', 'A', 'A1')"));
    Exec(QStringLiteral("insert into \"Account\" (\"Client No\", \"Account No\", BOOKED_TOTAL) values ('C1', 'A1', 999)"));
    // B1 has lines to invoice; Z1 (finalised) has lines that sum to nothing.
    for (const char* b : {"B1", "Z1"}) {
        const QString no = QString::fromLatin1(b);
        const QString status = no == QLatin1String("B1") ? QStringLiteral("RETURNED") : QStringLiteral("FINALISED");
        Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"InvoiceSite\", \"Required CO Date\", "
                            "\"Required CO Time\", \"Required CI Date\", \"Required CI Time\", FINAL_INVOICE_NO) "
                            "values ('%1', '%2', 'C1', 'HQ', 45000, '09:00', 45003, '09:00', '')").arg(no, status));
        Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\") "
                            "values ('V%1', '%1', 1, '%2', 'AB12 CDE')").arg(no, status));
        Exec(QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) values ('%1-1', '%1', 1, 'RENT', %2, 0)")
                 .arg(no, no == QLatin1String("B1") ? QStringLiteral("100") : QStringLiteral("0")));
    }

    QString sheet;
    const TContractCase cases[] = {
        {"a final invoice made: ok, the FINALINVOICED value and the number", C::CreateFinalBookingInvoice::Call,
         [] { return C::CreateFinalBookingInvoice::Args(QStringLiteral("B1"), QString()); },
         [this](const QVariant& AReply) {
             using R = C::CreateFinalBookingInvoice::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_TRUE(At(reply, R::Ok).toBool());
             EXPECT_EQ(At(reply, R::FinalInvoicedOrErrors).toInt(), -1);
             EXPECT_FALSE(At(reply, R::InvoiceNo).toString().isEmpty());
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
             EXPECT_EQ(FirstOf(reply, R::FinalInvoicedOrErrors, QStringLiteral("BookingNo")), QStringLiteral("Z1"));
             EXPECT_TRUE(FirstOf(reply, R::FinalInvoicedOrErrors, QStringLiteral("ErrorMsg")).contains(QLatin1String("Sub Total = 0")));
             EXPECT_EQ(At(reply, R::InvoiceNo).toString(), QStringLiteral("77"));
         }},
        {"the run over every finalised booking fails for Z1", C::CreateFinalInvoices::Call, [] { return QVariantList(); },
         [](const QVariant& AReply) {
             using R = C::CreateFinalInvoices::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_EQ(At(reply, R::Status).toString(), QString::fromLatin1(C::StatusFailed));
             EXPECT_EQ(FirstOf(reply, R::Errors, QStringLiteral("BookingNo")), QStringLiteral("Z1"));
         }},
        {"and its failures are kept", C::LoadErroredBookings::Call, [] { return QVariantList(); },
         [](const QVariant& AReply) {
             using R = C::LoadErroredBookings::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_EQ(At(reply, R::Status).toString(), QString::fromLatin1(C::StatusOk));
             EXPECT_EQ(FirstOf(reply, R::Errors, QStringLiteral("BookingNo")), QStringLiteral("Z1"));
         }},
        {"no interim bills, no invoice of their sum", C::CreateInvoiceForSumOfInterimBills::Call,
         [] { return C::CreateInvoiceForSumOfInterimBills::Args(QStringLiteral("B1")); },
         [](const QVariant& AReply) { EXPECT_FALSE(AReply.toBool()); }},
        {"no line assigned to the third party, no split invoice", C::CreateSplitInvoiceForClient::Call,
         [] { return C::CreateSplitInvoiceForClient::Args(QStringLiteral("B1"), QStringLiteral("C1")); },
         [](const QVariant& AReply) { EXPECT_FALSE(AReply.toBool()); }},
        {"the account's totals", C::UpdateAccountsTotals::Call, [] { return C::UpdateAccountsTotals::Args(QStringLiteral("'A1'")); },
         [this](const QVariant&) {
             EXPECT_DOUBLE_EQ(Value(QStringLiteral("select BOOKED_TOTAL from \"Account\" where \"Account No\" = 'A1'")).toDouble(), 0);
         }},
        {"a day sheet without a site", C::BuildDaySheet::Call, [] { return C::BuildDaySheet::Args(QString()); },
         [](const QVariant& AReply) {
             using R = C::BuildDaySheet::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_EQ(At(reply, R::Status).toString(), QStringLiteral("NO SITE"));
         }},
        {"the site's day sheet banks the numbered invoice", C::BuildDaySheet::Call, [] { return C::BuildDaySheet::Args(QStringLiteral("HQ")); },
         [this, &sheet](const QVariant& AReply) {
             using R = C::BuildDaySheet::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_EQ(At(reply, R::Status).toString(), QString::fromLatin1(C::StatusOk));
             sheet = At(reply, R::Reference).toString();
             EXPECT_FALSE(sheet.isEmpty());
             EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Banking Header\" where \"Banking Sheet Ref\" = '%1'").arg(sheet)),
                       QStringLiteral("1"));
         }},
        {"that sheet marked posted", C::MarkDaySheetPosted::Call, [&sheet] { return C::MarkDaySheetPosted::Args(sheet); },
         [](const QVariant& AReply) { EXPECT_TRUE(AReply.toBool()); }},
    };
    RunCases(cases);
}

TEST_P(ServiceContractsTest, ClientServiceAnswersEachFunctionAtItsContractPositions)
{
    namespace C = ClientServiceContract;
    // #C1 is twenty years old, has a conviction, a bad-risk licence and a photo; #C2 drives on B1.
    const double twentyYearsAgo = QDate(1899, 12, 30).daysTo(QDate::currentDate().addYears(-20).addDays(-1));
    Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Name2\", \"Client Type\", \"Licence No\", DOB, \"Mug Shot\") "
                        "values ('#C1', 'Ada Hirer', 'Ada', 'P', 'LIC1', :d, :p)"),
         {twentyYearsAgo, QByteArray("picture")});
    Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#C2', 'Bo Driver', 'P')"));
    Exec(QStringLiteral("insert into \"Client Conviction Code\" (\"Conviction No\", \"Client No\") values ('CV1', '#C1')"));
    Exec(QStringLiteral("insert into \"Bad Risk\" (\"Licence No\", \"Surname\") values ('LIC1', 'Hirer')"));
    Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\") values ('B1', 'BOOKING', '#C1')"));
    Exec(QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values ('AD1', 'B1', '#C2')"));

    const auto validity = [](bool AValid, const char* AWarning) {
        return [AValid, AWarning](const QVariant& AReply) {
            using R = C::ValidateClient::Reply;
            const QVariantList reply = AReply.toList();
            ASSERT_TRUE(Complete<R>(reply)) << reply.size();
            EXPECT_EQ(At(reply, R::Valid).toBool(), AValid);
            EXPECT_TRUE(At(reply, R::Warning).toString().contains(QLatin1String(AWarning))) << At(reply, R::Warning).toString().toStdString();
        };
    };
    const auto flag = [](bool AExpected) { return [AExpected](const QVariant& AReply) { EXPECT_EQ(AReply.toBool(), AExpected); }; };
    const TContractCase cases[] = {
        {"the client, its convictions and its licence's bad-risk row", C::LoadPersonalClient::Call,
         [] { return C::LoadPersonalClient::Args(QStringLiteral("#C1")); },
         [](const QVariant& AReply) {
             using R = C::LoadPersonalClient::Reply;
             const QVariantList reply = AReply.toList();
             ASSERT_TRUE(Complete<R>(reply)) << reply.size();
             EXPECT_EQ(At(reply, R::Status).toString(), QString::fromLatin1(C::StatusOk));
             EXPECT_EQ(FirstOf(reply, R::Client, QStringLiteral("Name")), QStringLiteral("Ada Hirer"));
             EXPECT_EQ(FirstOf(reply, R::Convictions, QStringLiteral("Conviction No")), QStringLiteral("CV1"));
             EXPECT_EQ(FirstOf(reply, R::BadRisk, QStringLiteral("Surname")), QStringLiteral("Hirer"));
         }},
        // Mode and minimum age sit in a different order for the client and for a driver; mode 1
        // asks only for the names, so a mode and an age that changed places would fail the first
        // case and pass the second.
        {"old enough", C::ValidateClient::Call, [] { return C::ValidateClient::Args(QStringLiteral("#C1"), 1, 18, false); }, validity(true, "")},
        {"under the minimum age", C::ValidateClient::Call, [] { return C::ValidateClient::Args(QStringLiteral("#C1"), 1, 30, false); },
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
             EXPECT_EQ(FirstOf(reply, R::Photo, QStringLiteral("Client No")), QStringLiteral("#C1"));
         }},
        {"a driver already on the booking", C::CheckDuplicateAdditionalDriver::Call,
         [] { return C::CheckDuplicateAdditionalDriver::Args(QStringLiteral("B1"), QStringLiteral("#C2")); }, flag(true)},
        {"a driver not on it", C::CheckDuplicateAdditionalDriver::Call,
         [] { return C::CheckDuplicateAdditionalDriver::Args(QStringLiteral("B1"), QStringLiteral("#C1")); }, flag(false)},
    };
    RunCases(cases);
}

INSTANTIATE_TEST_SUITE_P(Backends, ServiceContractsTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);
