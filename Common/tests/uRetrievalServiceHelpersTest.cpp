/*
 * Runs the client-side service helpers, the collection revisions and the cached setup row against
 * a fresh SQLite database, reached through an in-process client. Several tests read the tables
 * back with their own SQL, so a value that never left the client would show. The helpers are
 * process-wide single objects, so the fixture frees them after each test, before the client is
 * dropped. Revision values decide much of the outcome: a matching one keeps a local copy, while a
 * changed one brings a new copy or refuses a save.
 */
#include "CommonTestSupport.h"
#include "InProcessAppClient.h"
#include "TestDatabases.h"

#include "AppServer/RetrievalServices.h"
#include "Common/qmExceptions.h"
#include "Common/uAuditServiceHelper.h"
#include "Common/uCollectionRevision.h"
#include "Common/uQuorvelBusinessObjectRetrievalServiceHelper.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Common/uQuorvelDatasetRetrievalServiceHelper.h"
#include "Common/uQuorvelRevisionUpdaterServiceHelper.h"
#include "Common/uSequenceServiceHelper.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Variants.h"

#include <memory>

namespace {

class TDemoItem : public TQuorvelBusinessObject
{
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;
    QString GetKeyFieldName() override { return QStringLiteral("item_pkey"); }
};

// A billing record keyed by the given field.
class TBillingRecord : public TQuorvelBusinessObject
{
public:
    // The key field is a parameter because the tables loaded below have different keys, such as
    // BOOKING_ID, ID and SCHEDULE_ID; one class then serves them all.
    explicit TBillingRecord(QString AKeyField) : m_keyField(std::move(AKeyField)) {}
    QString GetKeyFieldName() override { return m_keyField; }

private:
    QString m_keyField;
};

// A configuration manager with no groups of its own, for the setup group alone.
class TBareConfigManager : public TqmConfigManager
{
protected:
    void InitializeConfigGroups() override {}
    void InitializeRepositories() override {}
};

// Gives each test its own database and client. The order of set-up matters: the client needs the
// database's URL text, and the data layer is fetched after the framework reset.
class RetrievalHelpersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<TTestDatabase>(TSqlBackend::SQLite);
        QV_REQUIRE_DATABASE(*m_db);
        ResetFramework();
        m_app = std::make_unique<TInProcessAppClient>(m_db->UrlText());
        dl = QuorvelDataLayer();
    }

    void TearDown() override
    {
        // The helpers are freed while the client still exists. One left behind would be handed to
        // the next test, whose database and client are different ones.
        TQuorvelDatasetRetrievalServiceHelper::FreeInstance();
        TQuorvelRevisionUpdaterServiceHelper::FreeInstance();
        TSequenceServiceHelper::FreeInstance();
        TQuorvelBusinessObjectRetrievalServiceHelper::FreeInstance();
        TAuditServiceHelper::FreeInstance();
        m_app.reset();
    }

    // Opens the SQL and hands the open query to the caller, who owns it: it is created without an
    // owner, so the unique_ptr is what deletes it. The rows stay readable as long as the caller
    // keeps the pointer.
    std::unique_ptr<TMWClientQuery> Select(const QString& sql)
    {
        std::unique_ptr<TMWClientQuery> q(dl->CreateQuery(nullptr, QString()));
        q->SetSQL(sql);
        dl->OpenQuery(q.get(), {}, true, rlkFromComment);
        return q;
    }
    // For statements without a result set. It goes through the same data layer as Select but
    // executes the query instead of opening it, and drops it on return.
    void Execute(const QString& sql)
    {
        std::unique_ptr<TMWClientQuery> q(dl->CreateQuery(nullptr, QString()));
        q->SetSQL(sql);
        dl->ExecQuery(q.get(), {}, true, rlkFromComment);
    }

    std::unique_ptr<TTestDatabase> m_db;
    std::unique_ptr<TInProcessAppClient> m_app;
    // Borrowed from the framework and not deleted by the fixture.
    TQuorvelDataLayer* dl = nullptr;
};

TEST_F(RetrievalHelpersTest, EachHelperIsOneInstanceAndItsCallsReachTheServer)
{
    TSequenceServiceHelper* sequences = TSequenceServiceHelper::GetInstance();
    EXPECT_EQ(TSequenceServiceHelper::GetInstance(), sequences);
    try {
        // The shared instance already exists, so a direct construction has to throw. The local
        // variable is there only to trigger that.
        TSequenceServiceHelper second;
        FAIL() << "a second helper was made";
    } catch (const EQuorvelServiceHelper& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TSequenceServiceHelper"));
    }
    // The audit helper must exist first, or the construction on the next line would be the first
    // one and would not throw. Its exception is a class of its own.
    TAuditServiceHelper::GetInstance();
    EXPECT_THROW(TAuditServiceHelper{}, EAuditServiceHelper);

    EXPECT_EQ(sequences->GetNextSunExportNo(), QStringLiteral("1"));
    EXPECT_EQ(sequences->GetNextSunExportNo(), QStringLiteral("2"));
    // The same counter reached by its name: after 1 and 2 the next number is 3, and the prefix is
    // put in front, giving X-3.
    EXPECT_EQ(sequences->GetNextSequence(QStringLiteral("SEQUENCE_SUNEXPORT_NO"), QStringLiteral("X-")),
              QStringLiteral("X-3"));

    TAuditValues audit;
    audit.UserId = QStringLiteral("u1");
    audit.ItemName = QStringLiteral("frmBooking.LockVehicle");
    audit.TopicId = QStringLiteral("B100");
    audit.Success = true;
    audit.ExtraTextB = QStringLiteral("OnStop");
    audit.RoleName = QStringLiteral("Counter");
    TAuditServiceHelper::GetInstance()->LogAudit(audit);
    // Read back with plain SQL and not through the helper, which shows that the values reached the
    // table.
    auto rows = Select(QStringLiteral("select * from AUDIT where TOPICID = 'B100'"));
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(rows->FieldByName(QStringLiteral("ITEMNAME"))->AsString(), audit.ItemName);
    // ExtraTextB is stored in the column AUTHCODE; the names do not match, so a change to either
    // side has to keep this pairing.
    EXPECT_EQ(rows->FieldByName(QStringLiteral("AUTHCODE"))->AsString(), QStringLiteral("OnStop"));
    EXPECT_EQ(rows->FieldByName(QStringLiteral("ROLENAME"))->AsString(), QStringLiteral("Counter"));
    EXPECT_TRUE(rows->FieldByName(QStringLiteral("SUCCESS"))->AsBoolean());
}

TEST_F(RetrievalHelpersTest, ADatasetTravelsOnlyWhenTheClientsCopyIsStale)
{
    auto* helper = TQuorvelDatasetRetrievalServiceHelper::GetInstance();
    TkbmMemTable table;
    QString token;
    // The token starts empty, which means that the client has no copy yet. The call fills both the
    // table and the token.
    helper->RetrieveDataset(&table, QStringLiteral("TSetupTableSettingsGroup.SetupTable"), {}, token);
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_FALSE(token.isEmpty());

    // Unchanged on the server: the local copy, edited here, is left as it is.
    table.Edit();
    // Serves as a marker. The server's value is 59, so a 1 that survives the next call proves that
    // the table was not filled again.
    table.FieldByName(QStringLiteral("GRACE_MINUTES"))->SetAsInteger(1);
    table.Post();
    const QString kept = token;
    helper->RetrieveDataset(&table, QStringLiteral("TSetupTableSettingsGroup.SetupTable"), {}, token);
    EXPECT_EQ(token, kept);
    EXPECT_EQ(table.FieldByName(QStringLiteral("GRACE_MINUTES"))->AsInteger(), 1);

    // A stamp after a change: the copy is replaced.
    EXPECT_EQ(TQuorvelRevisionUpdaterServiceHelper::GetInstance()
                  ->UpdateRevision(QStringLiteral("TSetupTableSettingsGroup.SetupTable"), QString())
                  .size(),
              36);
    // The stamp above was given no revision and made one of 36 characters, so the kept token no
    // longer matches. The whole copy is replaced: the marker 1 is lost and 59 is back, and the
    // token takes a new value.
    helper->RetrieveDataset(&table, QStringLiteral("TSetupTableSettingsGroup.SetupTable"), {}, token);
    EXPECT_NE(token, kept);
    EXPECT_EQ(table.FieldByName(QStringLiteral("GRACE_MINUTES"))->AsInteger(), 59);
}

TEST_F(RetrievalHelpersTest, CollectionRevisionsAreMadeOnceEditedAfterAndStaleWritesRefused)
{
    TCollectionRevisionManager* manager = TCollectionRevisionManager::GetInstance();
    EXPECT_EQ(TCollectionRevisionManager::GetInstance(), manager);
    QString result;
    // With an empty revision the manager makes one itself and returns it through result. This call
    // also creates the row for the identifier.
    manager->UpdateRevision(QStringLiteral("TARIFF_CACHE"), QString(), result);
    EXPECT_EQ(result.size(), 36);
    // A given revision is taken as it is. The identifier already has a row, so that row is edited,
    // and the count below stays at 1.
    manager->UpdateRevision(QStringLiteral("TARIFF_CACHE"), QStringLiteral("rev-2"), result);
    EXPECT_EQ(result, QStringLiteral("rev-2"));
    auto rows = Select(QStringLiteral("select * from collection_revision"));
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(rows->FieldByName(QStringLiteral("COLLECTION_IDENTIFIER"))->AsString(), QStringLiteral("TARIFF_CACHE"));
    EXPECT_EQ(rows->FieldByName(QStringLiteral("COLLECTION_REVISION_NO"))->AsString(), QStringLiteral("rev-2"));

    // Two readers of the same revision: the second write rests on a stale copy and is refused.
    TCollectionRevision a, b;
    // Both objects now hold rev-2, the revision stored by the manager above.
    a.LoadCollectionRevisionByCollectionIdentifier(QStringLiteral("TARIFF_CACHE"));
    b.LoadCollectionRevisionByCollectionIdentifier(QStringLiteral("TARIFF_CACHE"));
    a.Edit();
    a.SetFieldAsString(QStringLiteral("COLLECTION_REVISION_NO"), QStringLiteral("rev-a"));
    a.Post();
    // The stored row moves from rev-2 to rev-a, while the second object still rests on rev-2.
    a.Save();
    b.Edit();
    b.SetFieldAsString(QStringLiteral("COLLECTION_REVISION_NO"), QStringLiteral("rev-b"));
    // Post changes the local copy alone, so it passes even with a stale row. The conflict comes to
    // light in Save.
    b.Post();
    EXPECT_THROW(b.Save(), std::exception);
    rows = Select(QStringLiteral("select COLLECTION_REVISION_NO from collection_revision"));
    // The first write stands; the refused one changed nothing.
    EXPECT_EQ(rows->Fields()[0]->AsString(), QStringLiteral("rev-a"));
}

TEST_F(RetrievalHelpersTest, BusinessObjectsAreLoadedFromOnePackageEachOrLeftAlone)
{
    // One row for the booking and one for the client are inserted, and none for the charges, so
    // the second retrieval below meets both filled and empty tables.
    Execute(QStringLiteral(
        "insert into split_billing_booking_configuration (BOOKING_ID, SPLIT_BILL_BOOKING, THIRD_PARTY_ID) "
        "values ('B100', -1, 'C9')"));
    Execute(
        QStringLiteral("insert into split_billing_client_configuration (ID, CLIENT_ID, DESC_ITEM_ID) "
                       "values ('0123456789abcdef0123456789abcdef0123', 'C7', 'CDW')"));
    TBillingRecord booking(QStringLiteral("BOOKING_ID")), client(QStringLiteral("ID")), charges(QStringLiteral("ID"));
    auto* helper = TQuorvelBusinessObjectRetrievalServiceHelper::GetInstance();
    // Neither B999 nor C0 has a row. The objects then stay closed instead of being opened empty,
    // so a caller has to ask IsActive before reading a field.
    helper->RetrieveSplitBillingConfigurations(QStringLiteral("B999"), QStringLiteral("C0"), &booking, &client,
                                               &charges);
    EXPECT_FALSE(booking.IsActive()) << "a reply without data leaves the objects alone";
    EXPECT_FALSE(client.IsActive());

    helper->RetrieveSplitBillingConfigurations(QStringLiteral("B100"), QStringLiteral("C7"), &booking, &client,
                                               &charges);
    ASSERT_TRUE(booking.IsActive());
    EXPECT_EQ(booking.GetFieldAsString(QStringLiteral("THIRD_PARTY_ID")), QStringLiteral("C9"));
    // The table name has to arrive with the package, since the object did not open a query of its
    // own that could supply it.
    EXPECT_EQ(dl->GetTableName(booking.GetQuery()), QStringLiteral("split_billing_booking_configuration"));
    EXPECT_EQ(client.GetFieldAsString(QStringLiteral("DESC_ITEM_ID")), QStringLiteral("CDW"));
    ASSERT_TRUE(charges.IsActive());
    // Open but empty, unlike after the first call: once the reply carries data, the table without
    // rows is opened as well and knows its name.
    EXPECT_TRUE(charges.IsEmpty());
    EXPECT_EQ(dl->GetTableName(charges.GetQuery()), QStringLiteral("split_billing_booking_charges_configuration"));

    // The loaded object saves like one loaded by its own query.
    booking.Edit();
    booking.SetFieldValue(QStringLiteral("THIRD_PARTY_ID"), QStringLiteral("C10"));
    // Save is called with the edit still open. The stored value C10 shows that the pending change
    // is written without a separate Post.
    booking.Save();
    auto stored = Select(QStringLiteral("select THIRD_PARTY_ID from split_billing_booking_configuration"));
    EXPECT_EQ(stored->Fields()[0]->AsString(), QStringLiteral("C10"));

    // The booking's schedule comes with the configurations of the booking, the client and GLOBAL.
    TBillingRecord schedule(QStringLiteral("SCHEDULE_ID"));
    // The positions carry meaning: 1 is for the booking, 2 for the client and 3 for GLOBAL, in the
    // schedule configurations and in the billing configurations alike. Swapping two arguments
    // would still compile.
    TBillingRecord sc1(QStringLiteral("SCHEDULE_CONFIGURATION_ID")), sc2(QStringLiteral("SCHEDULE_CONFIGURATION_ID")),
        sc3(QStringLiteral("SCHEDULE_CONFIGURATION_ID"));
    TBillingRecord bc1(QStringLiteral("BILLING_CONFIGURATION_ID")), bc2(QStringLiteral("BILLING_CONFIGURATION_ID")),
        bc3(QStringLiteral("BILLING_CONFIGURATION_ID"));
    helper->RetrieveBookingBillingSchedule(QStringLiteral("B100"), QStringLiteral("C7"), &schedule, &sc1, &sc2, &sc3,
                                           &bc1, &bc2, &bc3);
    EXPECT_TRUE(schedule.IsEmpty());
    EXPECT_TRUE(sc1.IsEmpty());
    // This test inserted no configuration at all, yet the GLOBAL one comes filled, while the
    // schedule and the booking's own configuration are empty.
    EXPECT_EQ(sc3.GetFieldAsString(QStringLiteral("RELATED_ITEM_TYPE")), QStringLiteral("GLOBAL"));
    EXPECT_EQ(sc3.GetFieldAsString(QStringLiteral("FREQUENCY")), QStringLiteral("MONTHLY"));
    EXPECT_EQ(bc3.GetFieldAsInteger(QStringLiteral("CONTRACT_AS")), 1);
}

TEST_F(RetrievalHelpersTest, ARetrievedPackageLeavesANamedQueryTheObjectOpenedBeforeAsItWas)
{
    auto* helper = TQuorvelBusinessObjectRetrievalServiceHelper::GetInstance();
    TBillingRecord schedule(QStringLiteral("SCHEDULE_ID"));
    TBillingRecord sc1(QStringLiteral("SCHEDULE_CONFIGURATION_ID")), sc2(QStringLiteral("SCHEDULE_CONFIGURATION_ID")),
        sc3(QStringLiteral("SCHEDULE_CONFIGURATION_ID"));
    TBillingRecord bc1(QStringLiteral("BILLING_CONFIGURATION_ID")), bc2(QStringLiteral("BILLING_CONFIGURATION_ID")),
        bc3(QStringLiteral("BILLING_CONFIGURATION_ID"));
    // Passes the same seven objects each time, so the second call meets a schedule that is already
    // open.
    const auto retrieve = [&] {
        helper->RetrieveBookingBillingSchedule(QStringLiteral("B100"), QStringLiteral("C7"), &schedule, &sc1, &sc2,
                                               &sc3, &bc1, &bc2, &bc3);
    };
    // As a booking's schedule is: retrieved with the booking, loaded by its own query, retrieved
    // again with a reload, then loaded by its query once more.
    const auto loadByName = [&schedule] {
        // Opens a named query on the schedule's own provider, which is also where a retrieved
        // package ends up. The three values are its parameters and have to keep this order.
        TQuorvelDataProvider* p = schedule.GetDataProvider();
        p->OpenWithParams(
            p->SelectDataset(QStringLiteral("TScheduleDataProvider.LoadScheduleByRelatedItemID"), QString(), false),
            {QStringLiteral("B100"), QStringLiteral("BOOKING"), QStringLiteral("BILLING")});
    };
    retrieve();
    loadByName();
    retrieve();
    // After the second package the query must name its table again, whichever way it was opened
    // before.
    EXPECT_EQ(dl->GetTableName(schedule.GetQuery()), QStringLiteral("schedule"));
    try {
        // The step this test is for: the named query is opened a second time after a package went
        // through the same object. It has to work as the first time did, with its three parameters
        // still in place.
        loadByName();
    } catch (const Exception& e) {
        // Caught so that the message appears in the test output.
        FAIL() << e.Message().toStdString();
    }
    EXPECT_TRUE(schedule.IsActive());
}

TEST_F(RetrievalHelpersTest, SetupRowIsReadFromACopyFetchedAgainAfterTenMinutes)
{
    TBareConfigManager manager;
    TSetupTableSettingsGroup group(&manager);
    TDateTime now = EncodeDate(2026, 3, 2) + EncodeTime(9, 0, 0, 0);
    // The group asks this clock instead of the system's. It captures now by reference, so changing
    // the variable moves the group's time and no test has to wait.
    group.SetClock([&] { return now; });

    group.RefreshSetupTable();
    EXPECT_EQ(group.LastFetch(), now);
    EXPECT_EQ(group.GetGraceMinutes(), 59);
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), group.GetDefaultAM()), QStringLiteral("08:00"));
    EXPECT_EQ(group.GetProposalsDeclinedText(),
              QStringLiteral("Has the driver ever had a proposal for insurance declined?"));
    EXPECT_TRUE(group.GetAllowAllAllocChart());
    EXPECT_TRUE(group.GetVehicleChecksEnabled());
    EXPECT_FALSE(group.GetDefaultRivalInsurance());
    EXPECT_EQ(group.GetDieselPencePerLitre(), Currency::FromRaw(1529000));
    EXPECT_EQ(group.GetCliDefFieldTitle1(), QStringLiteral("Account Manager"));
    // A title that was never filled in reads as empty text and does not raise an error.
    EXPECT_TRUE(group.GetCliDefFieldTitle15().isEmpty());

    // Changes the table behind the group's back and stamps no revision, so the new value can
    // arrive only when the copy has grown too old.
    Execute(QStringLiteral("update Setup set GRACE_MINUTES = 15"));
    // 9 * 60 + 59 is 599 seconds after the fetch, one second short of the limit, so the getter
    // still answers 59.
    now = IncSecond(now, 9 * 60 + 59);
    EXPECT_EQ(group.GetGraceMinutes(), 59) << "the copy is younger than ten minutes";
    // Exactly 600 seconds now. The limit itself already counts as too old, so the row is fetched
    // again and the getter answers 15.
    now = IncSecond(now, 1);
    EXPECT_EQ(group.GetGraceMinutes(), 15);

    // The typed readers on the copy's own values.
    TkbmMemTable* table = group.GetSetupTable();
    // The two boolean readings differ. GetNextRentalNo is true for any of the non-zero values
    // here, 5, 1 and -1, while ReadBool is true for -1 alone, so 1 gives true in one and false in
    // the other. Null reads as false in both and as 0 in ReadInteger.
    struct
    {
        QVariant value;
        bool nextRentalNo;
        bool asBoolean;
        int asInteger;
    } cases[] = {
        {Null(), false, false, 0}, {0, false, false, 0}, {5, true, false, 5}, {1, true, false, 1}, {-1, true, true, -1},
    };
    for (const auto& c : cases) {
        table->Edit();
        table->FieldByName(QStringLiteral("Next Rental No"))->SetValue(c.value);
        table->Post();
        EXPECT_EQ(group.GetNextRentalNo(), c.nextRentalNo) << VarToStr(c.value).toStdString();
        EXPECT_EQ(group.ReadBool(QStringLiteral("Next Rental No")), c.asBoolean) << VarToStr(c.value).toStdString();
        EXPECT_EQ(group.ReadInteger(QStringLiteral("Next Rental No")), c.asInteger);
    }
    // Null and empty text are tried side by side, as both count as not filled in. The times then
    // fall back to 08:00 and 18:00, the price to 0 and the text to an empty string.
    table->Edit();
    table->FieldByName(QStringLiteral("Default AM"))->SetValue(Null());
    table->FieldByName(QStringLiteral("Default PM"))->SetAsString(QString());
    table->FieldByName(QStringLiteral("Diesel_Pence_Per_Litre"))->SetValue(Null());
    table->FieldByName(QStringLiteral("DRIVER_REQUIREMENTS"))->SetValue(Null());
    table->Post();
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), group.GetDefaultAM()), QStringLiteral("08:00"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), group.GetDefaultPM()), QStringLiteral("18:00"));
    EXPECT_EQ(group.GetDieselPencePerLitre(), Currency(0));
    EXPECT_TRUE(group.GetDriverRequirements().isEmpty());
    table->Edit();
    // The fallback covers blank values only. Text that is there but is no time raises a conversion
    // error, so a wrong entry is not silently replaced by 08:00.
    table->FieldByName(QStringLiteral("Default AM"))->SetAsString(QStringLiteral("late"));
    table->Post();
    try {
        group.GetDefaultAM();
        FAIL() << "a text that is no time was read";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'late' is not a valid time"));
    }
    try {
        // An unknown column throws as well; it is not treated like a blank value, so a misspelt
        // name shows at once.
        group.ReadString(QStringLiteral("NO_SUCH_COLUMN"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'NO_SUCH_COLUMN' not found"));
    }
}

} // namespace
