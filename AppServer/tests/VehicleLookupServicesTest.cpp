/*
 * Runs the vehicle lookup against a test server on two SQL backends, once as a client's batch
 * request and once through the processor that works off due retry events. The first fixture sends
 * an XML request through a client and flattens the XML answer into strings that can be compared.
 * The second adds a database connection of its own, on which events are inserted and processed,
 * while results are read back through the client. A test that needs another data source writes its
 * address to the configuration table before the lookup or the processing starts.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "AppServer/ServerDatabase.h"
#include "AppServer/VehicleDataStandIn.h"
#include "AppServer/VehicleLookupRetryProcessor.h"
#include "contracts/VehicleLookupContract.h"
#include "vcl/DateTime.h"

#include <QDomDocument>

namespace {

namespace L = VehicleLookupContract::LookupBatch;

// Elements follow the order of the list, so answers can be compared by position. The text is put
// in without XML escaping, so registrations must be free of & and <.
QString request(const QStringList& ARegistrations)
{
    QString items;
    for (const QString& r : ARegistrations)
        items += QStringLiteral("<VehicleRequest><RegNo>%1</RegNo></VehicleRequest>").arg(r);
    return QStringLiteral("<VehicleLookupBatchRequest><SubscriberPkey>c1</SubscriberPkey><Chargeable>false</Chargeable>"
                          "<VehiclesRequest>%1</VehiclesRequest></VehicleLookupBatchRequest>")
        .arg(items);
}

// The reply's entries as "RegNo|Colour|ErrorCode|MakeModelPkey".
QStringList entries(const QString& AReply)
{
    QDomDocument doc;
    // EXPECT rather than ASSERT, because a gtest ASSERT returns no value and cannot be used in a
    // function that returns a list.
    EXPECT_TRUE(doc.setContent(AReply)) << AReply.toStdString();
    QStringList out;
    for (QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("xmlVehicle")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("xmlVehicle"))) {
        const QDomElement v = e.firstChildElement(QStringLiteral("Vehicle"));
        // A missing element gives a null QDomElement whose text is empty, so "NO SUCH||1000|"
        // means that neither a colour nor a make and model key was found. An empty element reads
        // the same as a missing one.
        out << QStringList{v.firstChildElement(QStringLiteral("RegNo")).text(),
                           v.firstChildElement(QStringLiteral("Colour")).text(),
                           e.firstChildElement(QStringLiteral("Error")).firstChildElement(QStringLiteral("ErrorCode")).text(),
                           e.firstChildElement(QStringLiteral("MakeModel"))
                               .firstChildElement(QStringLiteral("MakeModelPkey"))
                               .text()}
                   .join(u'|');
    }
    return out;
}

class VehicleLookupServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip in the base SetUp does not end this override, so it is asked for here. The client
        // stays null then, and gtest does not run the test body.
        if (!IsSkipped())
            m_client = NewClient();
    }

    QVariantList Lookup(const QStringList& ARegistrations)
    {
        return m_client->Client.Request(L::Call.Service(), L::Call.Version(), L::Call.Function(),
                                        L::Args(request(ARegistrations)))
            .toList();
    }
    // A plain insert that replaces nothing: a test that sets several addresses deletes the earlier
    // row first.
    void SetAddress(const QString& AAddress)
    {
        ExecOnServer(m_client->Client,
                     QStringLiteral("insert into configuration (configuration_name, configuration_value) values "
                                    "('VEHICLE_LOOKUP_BASE_ADDRESS', :a)"),
                     {AAddress});
    }
    QString Value(const QString& ASql) { return ValueOnServer(m_client->Client, ASql); }

    std::unique_ptr<TTestClient> m_client;
};

TEST_P(VehicleLookupServicesTest, TheStandInAnswersEachRegistrationInRequestOrderWithItsCodes)
{
    QV_REQUIRE_DATABASE(*m_db);
    // Four outcomes in one batch: a match, an unknown registration, one that gives code 120, and
    // one that gives code 1000 yet still carries a make and model key. The last shows that an
    // error code does not rule out a MakeModel element.
    const QVariantList reply = Lookup({QStringLiteral("dm24abc"), QStringLiteral("NO SUCH"), QStringLiteral("QV27 BSY"),
                                       QStringLiteral("QV27 ERR")});
    ASSERT_TRUE(Complete<L::Reply>(reply)) << reply.size();
    // When Ok is false the Answer holds the reason instead of the XML, so the test stops here and
    // prints it.
    ASSERT_TRUE(At(reply, L::Reply::Ok).toBool()) << At(reply, L::Reply::Answer).toString().toStdString();
    // Blanks and case do not matter for the match; the reply names the registration as asked.
    EXPECT_EQ(entries(At(reply, L::Reply::Answer).toString()),
              (QStringList{QStringLiteral("dm24abc|SILVER|0|c47a0000-0000-4000-8000-000000000001"),
                           QStringLiteral("NO SUCH||1000|"), QStringLiteral("QV27 BSY||120|"),
                           QStringLiteral("QV27 ERR||1000|c47a0000-0000-4000-8000-000000000011")}));
}

TEST_P(VehicleLookupServicesTest, AnAddressThatIsNotSafeOrDoesNotAnswerIsRefusedWithTheReason)
{
    QV_REQUIRE_DATABASE(*m_db);
    // Both addresses are plain HTTP. The first is not loopback and is refused for its scheme; the
    // second is loopback, gets past that check and fails only because nothing answers there.
    const struct
    {
        const char* Address;
        const char* Reason;
    } cases[] = {{"http://192.0.2.1/lookup", "not an HTTPS address"}, {"http://127.0.0.1:1/", "did not answer"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address);
        ExecOnServer(m_client->Client,
                     QStringLiteral("delete from configuration where configuration_name = 'VEHICLE_LOOKUP_BASE_ADDRESS'"));
        SetAddress(QString::fromLatin1(c.Address));
        // The server is not restarted between the change of the row and this call, so it has to
        // pick up the new address while running.
        const QVariantList reply = Lookup({QStringLiteral("DM24 ABC")});
        ASSERT_TRUE(Complete<L::Reply>(reply));
        EXPECT_FALSE(At(reply, L::Reply::Ok).toBool());
        EXPECT_TRUE(At(reply, L::Reply::Answer).toString().contains(QLatin1String(c.Reason)))
            << At(reply, L::Reply::Answer).toString().toStdString();
    }
}

TEST_P(VehicleLookupServicesTest, AStandInOfAnotherSeedIsReachedThroughTheSetting)
{
    QV_REQUIRE_DATABASE(*m_db);
    // The seed of the demonstration answers, served by a second stand-in at the setting.
    SetAddress(TVehicleDataStandIn::LoopbackAddress(TVehicleDataStandIn::SeedFile(QStringLiteral(QUORVEL_APPSERVER_DIR))));
    const QVariantList reply = Lookup({QStringLiteral("DM24 XYZ")});
    ASSERT_TRUE(At(reply, L::Reply::Ok).toBool());
    EXPECT_EQ(entries(At(reply, L::Reply::Answer).toString()),
              QStringList{QStringLiteral("DM24 XYZ|BLUE|0|c47a0000-0000-4000-8000-000000000002")});
}

// Adds direct database access to the client of the base fixture, because the retry processor works
// on a QSqlDatabase. What is written on one connection must be visible on the other.
class VehicleLookupRetryTest : public VehicleLookupServicesTest
{
protected:
    void AddEvent(const QString& AId, const QString& AData, double ADue)
    {
        QSqlDatabase db = Db();
        // Events start in status 1 and end in 10 or -1. The values are bound, so quotes inside the
        // event data reach the column as they stand.
        m_server->Database().RunNative(
            db,
            QStringLiteral("INSERT INTO evt_event (event_id, event_type, event_sub_type, event_due, event_status, "
                           "created, event_data) VALUES (?, 21000, 1, ?, 1, ?, ?)"),
            {AId, ADue, ADue, AData});
    }
    QSqlDatabase Db()
    {
        // The connection is opened on first use; later calls look it up by name, and the false
        // keeps Qt from opening it by itself.
        if (m_connection.isEmpty()) {
            m_connection = QStringLiteral("lookup-retry-test");
            m_server->Database().Open(m_connection);
        }
        return QSqlDatabase::database(m_connection, false);
    }
    void TearDown() override
    {
        // Closed before the base class tears down, and after the test's local QSqlDatabase copies
        // have gone out of scope. The name is the same for each test, so it must be free again for
        // the next one.
        if (!m_connection.isEmpty())
            TServerDatabase::Close(m_connection);
        VehicleLookupServicesTest::TearDown();
    }
    // Empty until Db() has opened the connection, which is how TearDown knows whether there is one
    // to close.
    QString m_connection;
};

TEST_P(VehicleLookupRetryTest, ADueRetryFillsOnlyEmptyColumnsAndEnds)
{
    QV_REQUIRE_DATABASE(*m_db);
    ExecOnServer(m_client->Client, QStringLiteral("update \"Vehicle\" set \"Colour\" = 'GREEN', GVW = 0, "
                                                  "MODEL_OFFICIAL_NAME = NULL where CURRENT_REG_NO = 'DM24 XYZ'"));
    const double now = Now().Value();
    // Times are in days: this event was due yesterday, the next one is due in three days.
    AddEvent(QStringLiteral("e1"), QStringLiteral("T'DM24 XYZ','QV27 ERR'"), now - 1);
    AddEvent(QStringLiteral("later"), QStringLiteral("T'DM24 ABC'"), now + 3);
    TVehicleLookupRetryProcessor processor(*m_server);
    QSqlDatabase db = Db();
    // The result is not the number of events ended: in the payload test below three events end and
    // it is 0. Here one vehicle was filled.
    EXPECT_EQ(processor.ProcessDue(db, Now()), 1);
    // GREEN survives, while GVW goes from 0 to 2050 and the null name becomes ESTATE 1.6, so a
    // zero counts as empty. Joining with || gives null if one part is null, so a column left
    // unfilled fails the whole comparison.
    EXPECT_EQ(Value(QStringLiteral("select \"Colour\" || '|' || GVW || '|' || MODEL_OFFICIAL_NAME || '|' || "
                                   "\"Chassis No\" from \"Vehicle\" where CURRENT_REG_NO = 'DM24 XYZ'")),
              QStringLiteral("GREEN|2050|ESTATE 1.6|QVCORV16E24000002"));
    EXPECT_EQ(Value(QStringLiteral("select event_status || '|' || error_text from evt_event where event_id = 'e1'")),
              QStringLiteral("10|Not found: QV27 ERR"));
    // The unanswered registration's make and model is still written.
    EXPECT_EQ(Value(QStringLiteral("select \"Model\" from \"Make and Model\" where \"MakeModel No\" = "
                                   "'c47a0000-0000-4000-8000-000000000011'")),
              QStringLiteral("Roadster 1.8"));
    // An event not yet due waits, and an event is handled once.
    EXPECT_EQ(Value(QStringLiteral("select event_status from evt_event where event_id = 'later'")), QStringLiteral("1"));
    EXPECT_EQ(processor.ProcessDue(db, Now()), 0);
}

TEST_P(VehicleLookupRetryTest, ThePayloadIsDataNeverSql)
{
    QV_REQUIRE_DATABASE(*m_db);
    const double now = Now().Value();
    const struct
    {
        const char* Id;
        const char* Data;
        const char* Ends;
    } cases[] = {
        {"quoted", "T'DM24 ABC'' OR ''1''=''1'", "10|Not found: DM24 ABC' OR '1'='1"},
        {"spliced", "T'x'); delete from \"Vehicle\"; --", "-1|The event data is not a flag and a list of registrations"},
        {"noflag", "'DM24 ABC'", "-1|The event data is not a flag and a list of registrations"},
    };
    for (const auto& c : cases)
        AddEvent(QString::fromLatin1(c.Id), QString::fromLatin1(c.Data), now - 1);
    // If a payload ran as SQL or matched more vehicles, rows would be deleted or filled and this
    // count would move.
    const QString before = Value(QStringLiteral("select count(*) from \"Vehicle\" where \"Colour\" is null"));
    TVehicleLookupRetryProcessor processor(*m_server);
    QSqlDatabase db = Db();
    EXPECT_EQ(processor.ProcessDue(db, Now()), 0);
    for (const auto& c : cases)
        EXPECT_EQ(Value(QStringLiteral("select event_status || '|' || error_text from evt_event where event_id = '%1'")
                            .arg(QLatin1String(c.Id))),
                  QString::fromLatin1(c.Ends))
            << c.Id;
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Vehicle\" where \"Colour\" is null")), before);
}

TEST_P(VehicleLookupRetryTest, AnEmptyNumberEndsTheEventFailedAndChangesNothing)
{
    QV_REQUIRE_DATABASE(*m_db);
    SetAddress(TVehicleDataStandIn::LoopbackAddress(QStringLiteral(QUORVEL_APPSERVER_DIR "/tests/BrokenVehicleData.xml")));
    AddEvent(QStringLiteral("e1"), QStringLiteral("T'DM24 ABC'"), Now().Value() - 1);
    TVehicleLookupRetryProcessor processor(*m_server);
    QSqlDatabase db = Db();
    EXPECT_EQ(processor.ProcessDue(db, Now()), 0);
    // Unlike a registration that is not found, which ends in 10, unusable data fails the event.
    EXPECT_EQ(Value(QStringLiteral("select event_status from evt_event where event_id = 'e1'")), QStringLiteral("-1"));
    EXPECT_EQ(Value(QStringLiteral("select coalesce(\"Colour\", '<null>') from \"Vehicle\" where CURRENT_REG_NO = "
                                   "'DM24 ABC'")),
              QStringLiteral("<null>"));
}

INSTANTIATE_TEST_SUITE_P(Backends, VehicleLookupServicesTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);
// The derived fixture needs its own line: gtest ties tests to the suite name, so those of the base
// suite are not repeated here.
INSTANTIATE_TEST_SUITE_P(Backends, VehicleLookupRetryTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
