#include "ServerFixture.h"
#include "ServerStatements.h"

#include "contracts/BookingServiceContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"

#include <functional>

// Each service's functions called as the client packs them, answered by the server's own
// registrations, and their replies read at the positions the contract names.
namespace {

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

    void Exec(const QString& sql) { ExecOnServer(m_client->Client, sql); }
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

    std::unique_ptr<TTestClient> m_client;
};

struct TContractCase
{
    const char* What;
    TServiceFunction Function;
    std::function<QVariantList()> Args;
    std::function<void(const QVariant& reply)> Check;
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
    for (const TContractCase& c : cases) {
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

INSTANTIATE_TEST_SUITE_P(Backends, ServiceContractsTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);
