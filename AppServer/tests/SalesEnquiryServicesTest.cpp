/*
 * Drives the Accept and Close functions of the sales enquiry contract through a connected client,
 * on SQLite and PostgreSQL in turn. SetUp adds a closed enquiry directly in the server's database.
 * Each test then sends a request, checks the reply code, and reads the tables back over the same
 * client to see what was stored. In these rows status 0 is open, 1 closed and 2 accepted.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "AppServer/ServerDatabase.h"
#include "contracts/SalesEnquiryContract.h"

namespace {

namespace S = SalesEnquiryContract;

// The demonstration's DM24 XYZ (DEMO2) is for sale with two open enquiries, se-demo-1 and
// se-demo-2; a third, closed one is added.
class SalesEnquiryServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this test the code
        // below would still run.
        if (IsSkipped())
            return;
        m_client = NewClient();
        // Clients never write enquiries: past the fence.
        const QString name = QStringLiteral("sales-enquiry-test");
        {
            // The inner block destroys the handle before Close: Qt wants no QSqlDatabase copy
            // alive when its connection is removed.
            QSqlDatabase db = m_server->Database().Open(name);
            m_server->Database().RunNative(
                db,
                QStringLiteral("insert into SALES_ENQUIRY (SALES_ENQUIRY_ID, SALES_ENQUIRY_DATE, VEHICLE_ID, CLIENT_ID, "
                               "SALES_ENQUIRY_STATUS) values ('se-closed', 46002, 'DEMO2', '#C1003', '1')"),
                {});
        }
        TServerDatabase::Close(name);
    }
    QVariantList Call(const TServiceFunction& AFunction, const QString& AID)
    {
        return m_client->Client.Request(AFunction.Service(), AFunction.Version(), AFunction.Function(), S::Args(AID))
            .toList();
    }
    QString Value(const QString& ASql) { return ValueOnServer(m_client->Client, ASql); }
    // Gives the vehicle's enquiries as "id|status" joined by semicolons; ordering by id keeps the
    // string comparable as a whole.
    QString Statuses()
    {
        return RowsOnServer(m_client->Client, QStringLiteral("select SALES_ENQUIRY_ID, SALES_ENQUIRY_STATUS from "
                                                             "SALES_ENQUIRY where VEHICLE_ID = 'DEMO2' order by 1"));
    }
    std::unique_ptr<TTestClient> m_client;
};

TEST_P(SalesEnquiryServicesTest, AcceptingSellsTheVehicleAndClosesItsOtherEnquiriesOnce)
{
    QV_REQUIRE_DATABASE(*m_db);
    const QVariantList accepted = Call(S::Accept, QStringLiteral("se-demo-2"));
    ASSERT_TRUE(Complete<S::Reply>(accepted));
    EXPECT_EQ(At(accepted, S::Reply::Code).toInt(), S::Done);
    // One call moves se-demo-2 from 0 to 2 and its open sibling se-demo-1 from 0 to 1.
    EXPECT_EQ(Statuses(), QStringLiteral("se-closed|1;se-demo-1|1;se-demo-2|2"));
    EXPECT_EQ(Value(QStringLiteral("select STATE from VEHICLES_FOR_SALE where VEHICLE_ID = 'DEMO2'")), QStringLiteral("2"));
    EXPECT_NE(Value(QStringLiteral("select SOLD_DATE from VEHICLES_FOR_SALE where VEHICLE_ID = 'DEMO2'")), QString());
    // The closed enquiry, and the sold one, are no longer open: refused, nothing changes.
    for (const char* id : {"se-demo-1", "se-demo-2"}) {
        SCOPED_TRACE(id);
        const QVariantList again = Call(S::Accept, QString::fromLatin1(id));
        EXPECT_EQ(At(again, S::Reply::Code).toInt(), S::Refused);
        EXPECT_EQ(At(again, S::Reply::Message).toString(), QStringLiteral("The sales enquiry is no longer open."));
    }
    EXPECT_EQ(Statuses(), QStringLiteral("se-closed|1;se-demo-1|1;se-demo-2|2"));
}

TEST_P(SalesEnquiryServicesTest, ClosingChangesOnlyThatEnquiryAndAnUnknownOneIsRefused)
{
    QV_REQUIRE_DATABASE(*m_db);
    EXPECT_EQ(At(Call(S::Close, QStringLiteral("se-demo-1")), S::Reply::Code).toInt(), S::Done);
    EXPECT_EQ(Statuses(), QStringLiteral("se-closed|1;se-demo-1|1;se-demo-2|0"));
    // Unlike accepting, closing leaves no sale row for the vehicle.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from VEHICLES_FOR_SALE where VEHICLE_ID = 'DEMO2'")), QStringLiteral("0"));
    // Pasted into a quoted SQL literal, this id would make the condition true for every row;
    // se-demo-2 keeping its 0 shows it was matched as a plain value.
    const QVariantList unknown = Call(S::Close, QStringLiteral("nope' or '1'='1"));
    EXPECT_EQ(At(unknown, S::Reply::Code).toInt(), S::Refused);
    EXPECT_EQ(Statuses(), QStringLiteral("se-closed|1;se-demo-1|1;se-demo-2|0"));
}

INSTANTIATE_TEST_SUITE_P(Backends, SalesEnquiryServicesTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
