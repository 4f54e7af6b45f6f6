/*
 * Tests the booking data module against an in-process server on a temporary SQLite database. A
 * test usually prepares rows with Exec, loads a module with Loaded, edits its datasets with Set,
 * saves, and then reads the server back with Value, so that the module's copy and the stored row
 * are checked separately. Row versions tie the two together: a save must match the stored
 * rec_versionno and raises it when something was written. Dialogs and the insurance subsystem are
 * replaced by doubles. Singletons, command line and configuration are shared by the process, so
 * the fixture sets them up and releases them around each test.
 */
#include "InProcessAppClient.h"
#include "RecordedDialogs.h"
#include "TestDatabases.h"
#include "TestSqliteFile.h"

#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "ClientCommon/uSessionUser.h"
#include "Common/qmClasses.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelEnvironment.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "Source/booking/IBookingInsuranceHistory.h"
#include "Source/booking/IPUReturnEdit.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/UfrmBookingResolveError.h"
#include "Source/booking/uBooking.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicles/UdmVehicle.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/Currency.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/NumberFormat.h"

#include <QDir>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

// The test framework finds this overload by argument-dependent lookup in the namespace of QString,
// which is the global one. Inside the unnamed namespace below it would not be found, and failed
// comparisons would print less readable values.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// A logged-on in-process server on SQLite with one booking "B1" of client "#C1" on
// "DM24 ABC", its totals matching its one charge line.
class CSBookingTest : public testing::Test, public TRecordedDialogs
{
protected:
    void SetUp() override
    {
        // Starts from fresh singletons, so that nothing kept from an earlier test in the same
        // process reaches this one.
        FreeSingletonManager();
        RegisterQuorvelClientErrorControllerUnit();
        QDir(m_dir.path()).mkdir(QStringLiteral("company"));
        // Points the company data directory into the temporary directory, and does so before the
        // client and server are created.
        TCommandLine::SetArguments(
            {QStringLiteral("quorvel"), QStringLiteral("ishosted:1"),
             QStringLiteral("CompanyDataDirectory:") + m_dir.filePath(QStringLiteral("company"))});
        m_app = std::make_unique<TInProcessAppClient>(TestSqliteUrl(m_dir.filePath(QStringLiteral("server.db"))));
        TQuorvelConfigManager::RegisterConfigManagerClass(
            TQuorvelConfigManager::ClassOf<TQuorvelAppClientConfigManager>());
        Exec(QStringLiteral(
            "insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\", \"Contact Name\", \"Account No\") "
            "values ('#C1', 'Ada Hirer', 'P', 'Ada', 'ACC1')"));
        Exec(QStringLiteral(
            "insert into \"Account\" (\"Client No\", \"Account No\", BOOKED_TOTAL) values ('#C1', 'ACC1', 0)"));
        // The figures agree with each other: 100 net plus 20 VAT is 120 gross. The dates are day
        // numbers, so 46000 at 09:00 is 46000.375, because 9/24 is 0.375. Tests that expect a
        // refusal break one of these relations on purpose.
        Exec(QStringLiteral(
            "insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Contact Name\", \"Cust is an "
            "Account\", "
            "\"Required CO Date\", \"Required CO Time\", \"Required CI Date\", \"Required CI Time\", \"Sub Total\", "
            "\"Vat Amount\", \"Gross Total\", \"Net Total\", TARIFF_SYSTEM, \"InvoiceSite\") "
            "values ('B1', 'BOOKING', '#C1', 'Booker', -1, 46000, '09:00', 46002, '09:00', 100, 20, 120, 100, 0, "
            "'HQ')"));
        Exec(
            QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", "
                           "\"RegistrationNo\", \"PUDate\", "
                           "\"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", \"Lock Allocated Reg No\") "
                           "values ('V1', 'B1', 1, 'BOOKING', 'DM24 ABC', 46000, '09:00', 46002, '09:00', 'HQ', 0)"));
        // Net 100 and VAT 20 equal the booking's totals; a change here without changing the
        // booking makes saves fail with the totals warning.
        Exec(
            QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) "
                           "values ('L1', 'B1', 1, 'RENT', 100, 20)"));
    }

    // Takes SetUp apart: the configuration manager goes before its class registration, and the
    // client goes before the last release of the singletons. The temporary directory is removed
    // later, when the members are destroyed.
    void TearDown() override
    {
        FreeQuorvelConfigManager();
        TQuorvelConfigManager::UnregisterConfigManagerClass();
        TQuorvelDBConfigRepositoryServiceHelper::ReleaseInstance();
        TCommandLine::Reset();
        m_app.reset();
        FreeSingletonManager();
    }

    // The caller owns the module and can hold several on the same booking. For an unknown number
    // getBkRecs throws, and the unique pointer then frees the half-built module.
    std::unique_ptr<TCSBOOKING> Loaded(const QString& ANo = QStringLiteral("B1"))
    {
        auto dm = std::make_unique<TCSBOOKING>(nullptr, &m_app->Client());
        dm->getBkRecs(ANo);
        return dm;
    }

    // Writes straight to the server, past any module already loaded. Such a module keeps its old
    // copy until it reloads, which several tests use to play another user.
    void Exec(const QString& ASql)
    {
        TMWClientQuery q;
        q.SetClient(&m_app->Client());
        q.SetSQL(ASql);
        q.ExecSQL();
    }

    QString Value(const QString& ASql)
    {
        TMWClientQuery q;
        q.SetClient(&m_app->Client());
        q.SetSQL(ASql);
        q.Open();
        return q.IsEmpty() ? QStringLiteral("<none>") : q.Fields()[0]->AsString();
    }

    // Edits and posts in one go, so two calls on one dataset are two separate posts, and the
    // handlers that react to a post run each time. Date-time fields take the value as a day
    // number, for example 46002.0.
    static void Set(TDataSet* ADataSet, const QString& AField, const QVariant& AValue)
    {
        TdmBaseDataClass::EditDataset(ADataSet);
        TField* field = ADataSet->FieldByName(AField);
        if (field->DataType() == ftDateTime)
            field->SetAsDateTime(TDateTime(AValue.toDouble()));
        else
            field->SetAsVariant(AValue);
        ADataSet->Post();
    }

    // Declared before m_app so that it is destroyed after it: the database file lies in this
    // directory.
    QTemporaryDir m_dir;
    std::unique_ptr<TInProcessAppClient> m_app;
};

TEST_F(CSBookingTest, LoadFillsTheBookingDatasetsAndTakesTheContactFromTheClient)
{
    // An empty contact makes the load take over the client's "Ada" instead of the stored "Booker".
    Exec(QStringLiteral("update \"Booking\" set \"Contact Name\" = null where \"Booking No\" = 'B1'"));
    auto dm = Loaded();
    EXPECT_EQ(dm->qryBooking()->RecordCount(), 1);
    EXPECT_EQ(dm->qryBookVehicle()->RecordCount(), 1);
    EXPECT_EQ(dm->qryBKClient()->RecordCount(), 1);
    EXPECT_EQ(dm->qInvoiceClientName()->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Ada Hirer"));
    // No insurance or payments: those datasets are there and empty.
    EXPECT_TRUE(dm->qryDispBKIns()->IsEmpty());
    EXPECT_FALSE(dm->HasInsuranceRecord);
    EXPECT_TRUE(dm->qryBKPayments()->IsEmpty());
    EXPECT_EQ(dm->GetClientName(), QStringLiteral("Ada Hirer"));
    EXPECT_EQ(dm->LoadedChargeFrom().Value(), 46000.375);
    EXPECT_EQ(dm->LoadedChargeTo().Value(), 46002.375);
    // A load alone leaves the version at -1; the tests below see it replaced by a save.
    EXPECT_EQ(dm->DataSyncVersionNo(), -1);
    // The empty contact came from the client and is a change to save.
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Contact Name"))->AsString(), QStringLiteral("Ada"));
    EXPECT_TRUE(dm->GetHasChanges());

    try {
        Loaded(QStringLiteral("NOPE"));
        FAIL() << "an unknown booking loaded";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Failed to load booking"));
    }
}

// A refusal must come before anything is sent. Each case breaks one rule on a freshly loaded
// booking and expects the exact message, and the stored row must be untouched afterwards. The last
// part shows the borderline that is still allowed.
TEST_F(CSBookingTest, EachRefusedSaveSendsNothing)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TCSBOOKING&)> Change;
        QString Message;
    };
    const QString totals = QStringLiteral(
        "WARNING! Booking charge item NET or VAT totals do not match overall Booking NET or VAT totals. "
        "View the charge details screen to recalculate and correct this error before proceeding.");
    // The gross cases give 120.01 against 100 + 20 = 120, so a difference of a single hundredth is
    // already refused, and tariff system 2 makes no exception.
    const QList<TCase> cases{
        {"locked vehicle without memo",
         [](TCSBOOKING& b) { Set(b.qryBookVehicle(), QStringLiteral("Lock Allocated Reg No"), -1); },
         QStringLiteral("This vehicle is locked, please give reason in Memo.")},
        {"gross one hundredth over", [](TCSBOOKING& b) { Set(b.qryBooking(), QStringLiteral("Gross Total"), 120.01); },
         totals},
        {"gross one hundredth over in tariff system 2",
         [](TCSBOOKING& b) {
             Set(b.qryBooking(), QStringLiteral("TARIFF_SYSTEM"), 2);
             Set(b.qryBooking(), QStringLiteral("Gross Total"), 120.01);
         },
         totals},
        {"lines not summing to the sub total",
         [](TCSBOOKING& b) {
             // 90 + 20 = 110 keeps the booking consistent in itself, so the refusal can come just
             // from the charge line, whose net is still 100.
             Set(b.qryBooking(), QStringLiteral("Sub Total"), 90);
             Set(b.qryBooking(), QStringLiteral("Gross Total"), 110);
         },
         totals},
        {"mandatory order ref", [](TCSBOOKING& b) { Set(b.qryBKClient(), QStringLiteral("ORDER_REF_MANDATORY"), -1); },
         QStringLiteral("Order Ref is Mandatory")},
        {"no client", [](TCSBOOKING& b) { Set(b.qryBooking(), QStringLiteral("Client No"), QString()); },
         QStringLiteral("A Client is Required to Save this Booking.")},
        {"charge-from after charge-to",
         [](TCSBOOKING& b) {
             // Puts charge-from at 09:01 on the day when charge-to is 09:00, so the moments are
             // one minute apart in the wrong order. Date and time are compared together, not the
             // dates alone.
             Set(b.qryBooking(), QStringLiteral("Required CO Date"), 46002.0);
             Set(b.qryBooking(), QStringLiteral("Required CO Time"), QStringLiteral("09:01"));
         },
         QStringLiteral("Invalid Booking Dates : ChargeTo DateTime must be after ChargeFrom DateTime")},
        {"pick-up after return", [](TCSBOOKING& b) { Set(b.qryBookVehicle(), QStringLiteral("PUDate"), 46003.0); },
         QStringLiteral("Invalid Booking Dates : Return DateTime must be after Pickup DateTime")},
    };
    for (const TCase& c : cases) {
        auto dm = Loaded();
        // An unrelated edit travels with every case. If a refused save sent anything, this text
        // would appear on the server.
        Set(dm->qryBooking(), QStringLiteral("Second Id"), QStringLiteral("CHANGED"));
        c.Change(*dm);
        try {
            dm->SaveBooking();
            ADD_FAILURE() << c.Name << ": saved";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message) << c.Name;
        }
        // The coalesce is needed because joining a null with || gives null. "/0" reads as no
        // Second Id stored and row version still 0.
        EXPECT_EQ(Value(QStringLiteral("select coalesce(\"Second Id\", '') || '/' || rec_versionno from \"Booking\"")),
                  QStringLiteral("/0"))
            << c.Name;
    }

    // Equal charge moments pass; the save raises the version on both sides.
    auto dm = Loaded();
    // With both times at 09:00, charge-from and charge-to become 46000.375, and so do pick-up and
    // return. Equality passes, just the reverse order is refused.
    Set(dm->qryBooking(), QStringLiteral("Required CI Date"), 46000.0);
    Set(dm->qryBookVehicle(), QStringLiteral("ReturnDate"), 46000.0);
    EXPECT_TRUE(dm->SaveBooking());
    EXPECT_EQ(Value(QStringLiteral("select rec_versionno from \"Booking\"")), QStringLiteral("1"));
    // The module has to take over the raised version; still holding 0, its next save would look
    // like a conflict with another user.
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("rec_versionno"))->AsInteger(), 1);
    EXPECT_FALSE(dm->GetHasChanges());
    EXPECT_EQ(dm->DataSyncVersionNo(), 1);
    EXPECT_TRUE(dm->GetIsDataSyncCurrent());
    // A second save right after does not collide.
    Set(dm->qryBooking(), QStringLiteral("Order Ref"), QStringLiteral("AGAIN"));
    EXPECT_TRUE(dm->SaveBooking());
    EXPECT_EQ(Value(QStringLiteral("select \"Order Ref\" || '/' || rec_versionno from \"Booking\"")),
              QStringLiteral("AGAIN/2"));
}

// Both modules load version 0 and the first one saves, so the second holds a stale version. Its
// save opens the resolve form: choosing reload drops its edit and returns false, while leaving the
// form without that choice raises an exception and keeps the edit.
TEST_F(CSBookingTest, TheSecondOfTwoModulesOnOneBookingIsAskedToReload)
{
    for (bool reload : {true, false}) {
        // Puts the row back for the second pass, since the first pass leaves "FIRST" and a raised
        // version behind.
        Exec(QStringLiteral("update \"Booking\" set rec_versionno = 0, \"Order Ref\" = null"));
        auto first = Loaded();
        auto second = Loaded();
        int listened = 0;
        // Adds 1 for the value 0 and 100 for any other, so a total of 1 proves exactly one
        // notification, carrying 0.
        second->RegisterListener([&](int AValue) { listened += AValue == 0 ? 1 : 100; });
        m_presenter.Forms.clear();
        // Plays the user: it presses the reload button or nothing, then hands back the result the
        // form has at that point.
        m_presenter.OnForm = [&](TForm& AForm) {
            if (reload)
                AForm.findChild<QPushButton*>(QStringLiteral("btnReload"))->click();
            return AForm.ModalResult();
        };
        Set(first->qryBooking(), QStringLiteral("Order Ref"), QStringLiteral("FIRST"));
        ASSERT_TRUE(first->SaveBooking());
        Set(second->qryBooking(), QStringLiteral("Order Ref"), QStringLiteral("SECOND"));
        if (reload) {
            // False means that nothing was saved but the booking was reloaded; it is not an
            // exception, so a caller has to look at the result.
            EXPECT_FALSE(second->SaveBooking());
            EXPECT_EQ(listened, 1);
            // The reloaded booking shows the other user's change.
            EXPECT_EQ(second->qryBooking()->FieldByName(QStringLiteral("Order Ref"))->AsString(),
                      QStringLiteral("FIRST"));
        } else {
            try {
                second->SaveBooking();
                ADD_FAILURE() << "the stale save passed";
            } catch (const EQVException& e) {
                // The first line of the message is a fixed heading, and the reason follows in the
                // lines below, so the two are checked apart.
                EXPECT_EQ(e.Message().section(u'\n', 0, 0), QStringLiteral("Failed To Resolve Transaction"));
                EXPECT_TRUE(
                    e.Message().section(u'\n', 1).contains(QStringLiteral("changed or deleted by another user")))
                    << e.Message().toStdString();
            }
            EXPECT_EQ(listened, 0);
            // The user's edit is still in the module and can be dealt with after the failure.
            EXPECT_TRUE(second->GetHasChanges());
        }
        EXPECT_EQ(m_presenter.Forms, QStringList{QStringLiteral("frmBookingResolveError")}) << reload;
        // Whichever way the user answers, the form is shown once and the first save stays in the
        // database.
        EXPECT_EQ(Value(QStringLiteral("select \"Order Ref\" from \"Booking\"")), QStringLiteral("FIRST"));
    }
}

// An edit that stores what is stored already changes nothing on the server, whose row version
// stays; the booking follows it, so that the next real change saves instead of colliding
// with "another user".
TEST_F(CSBookingTest, ASaveThatChangedNothingOnTheServerLeavesTheNextSaveFree)
{
    Exec(QStringLiteral("update \"Booking\" set rec_versionno = 3, \"Order Ref\" = 'SAME'"));
    auto dm = Loaded();
    // Two posts that end at the stored value: the module has seen edits, yet the row has nothing
    // new to store.
    Set(dm->qryBooking(), QStringLiteral("Order Ref"), QStringLiteral("OTHER"));
    Set(dm->qryBooking(), QStringLiteral("Order Ref"), QStringLiteral("SAME"));
    ASSERT_TRUE(dm->SaveBooking());
    EXPECT_EQ(Value(QStringLiteral("select rec_versionno from \"Booking\"")), QStringLiteral("3"));
    // Had the module counted on to 4 by itself while the server stayed at 3, the save below would
    // no longer match the stored row.
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("rec_versionno"))->AsInteger(), 3);
    m_presenter.Forms.clear();
    Set(dm->qryBooking(), QStringLiteral("Order Ref"), QStringLiteral("CHANGED"));
    EXPECT_TRUE(dm->SaveBooking());
    EXPECT_TRUE(m_presenter.Forms.isEmpty()) << m_presenter.Forms.join(u',').toStdString();
    EXPECT_EQ(Value(QStringLiteral("select \"Order Ref\" || '/' || rec_versionno from \"Booking\"")),
              QStringLiteral("CHANGED/4"));
}

// Runs once with a replacement vehicle and once with none. Both must stamp UPDATEDAT of the
// vehicle that leaves, but ALLOC_CHART_UPDATEDAT changes just when the registration is emptied.
TEST_F(CSBookingTest, VehicleChangesTouchTheOldVehicleAndOnlyARemovalUpdatesItsTimes)
{
    for (const char* next : {"DM24 XYZ", ""}) {
        // A stamp of 1 is far below any present-day value, so "> 2" in the checks below means that
        // the save wrote it.
        Exec(QStringLiteral("update \"Vehicle\" set UPDATEDAT = 1, ALLOC_CHART_UPDATEDAT = 1"));
        // The first pass has stored DM24 XYZ; without this the second pass would remove the wrong
        // vehicle.
        Exec(QStringLiteral("update \"BookVehicle\" set \"RegistrationNo\" = 'DM24 ABC'"));
        auto dm = Loaded();
        Set(dm->qryBookVehicle(), QStringLiteral("RegistrationNo"), QString::fromLatin1(next));
        ASSERT_TRUE(dm->SaveBooking());
        EXPECT_EQ(Value(QStringLiteral(
                      "select count(*) from \"Vehicle\" where \"Registration No\" = 'DM24 ABC' and UPDATEDAT > 2")),
                  QStringLiteral("1"))
            << next;
        EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Vehicle\" where \"Registration No\" = 'DM24 ABC' and "
                                       "ALLOC_CHART_UPDATEDAT > 2")),
                  QString::fromLatin1(*next ? "0" : "1"))
            << next;
    }
}

TEST_F(CSBookingTest, ASaveWithoutChangesSendsNothingButRefreshesTheVersionAndTheAccount)
{
    // A filled contact matters here: with an empty one the load would take the client's, and the
    // module would already have a change to save.
    Exec(QStringLiteral("update \"Booking\" set \"Contact Name\" = 'Booker', FINALINVOICED = 0"));
    auto dm = Loaded();
    // The server's own table: another save raised the version.
    RunOnServer(m_app->Server(),
                QStringLiteral("insert into entity_version (entity_id, version_number) values ('B1', 7)"));
    // Returns true although the row version stays 0. The save still fetches the entity version, 7,
    // and brings BOOKED_TOTAL from 0 to the booking's 100.
    EXPECT_TRUE(dm->SaveBooking());
    EXPECT_EQ(Value(QStringLiteral("select rec_versionno from \"Booking\"")), QStringLiteral("0"));
    EXPECT_EQ(dm->DataSyncVersionNo(), 7);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Account\" where BOOKED_TOTAL = 100")), QStringLiteral("1"));

    // -2 is sent as 0, and a status edited here never reaches the server.
    dm->SetFinalInvoiced(1);
    // The value 1 has no effect on the field, which stays 0; -2 is the value that is taken up
    // next.
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("FINALINVOICED"))->AsInteger(), 0);
    dm->SetFinalInvoiced(-2);
    // The status is written by a separate helper, so the row edited by SetFinalInvoiced is posted
    // first.
    dm->qryBooking()->Post();
    TQuorvelDataLayer::SetReadOnlyFieldValue(dm->qryBooking(), QStringLiteral("Status"), QStringLiteral("CANCELLED"),
                                             true);
    EXPECT_TRUE(dm->SaveBooking());
    // The version went from 0 to 1, so the save did write the row. The status is still BOOKING in
    // spite of the edit, and -2 arrived as 0.
    EXPECT_EQ(
        Value(QStringLiteral("select \"Status\" || '/' || FINALINVOICED || '/' || rec_versionno from \"Booking\"")),
        QStringLiteral("BOOKING/0/1"));
}

// The three events have one holder at a time. While the first module lives a second one gets none,
// and events reach the listeners just when the number in the message is the module's own, upper
// and lower case included.
TEST_F(CSBookingTest, OnlyTheFirstModuleHoldsTheEventsAndABookingNumberMatchesExactly)
{
    auto first = Loaded();
    auto second = Loaded();
    EXPECT_TRUE(first->EventHandler997() && first->EventHandler998() && first->EventHandler999());
    EXPECT_FALSE(second->EventHandler997() || second->EventHandler998() || second->EventHandler999());
    int reloads = 0;
    first->RegisterListener([&](int) { ++reloads; });
    first->HandleEvent997(QStringLiteral("{\"bookingNo\":\"b1\"}"));
    // An empty message must be passed over without a reload and without an exception.
    first->HandleEvent997(QString());
    EXPECT_EQ(reloads, 0);
    first->HandleEvent997(QStringLiteral("{\"bookingNo\":\"B1\"}"));
    EXPECT_EQ(reloads, 1);
    first.reset();
    // The second module is still alive here, yet it does not inherit the events; a module tries to
    // take them when it is created or loaded, as the third one shows.
    EXPECT_FALSE(TEventEngine::GetInstance()->HasHandler(997));
    second.reset();
    auto third = Loaded();
    EXPECT_TRUE(third->EventHandler997());
}

TEST_F(CSBookingTest, VehicleRowsRunFromTheVehicleNowOnTheBookingAndBadTimesHaveDefaults)
{
    // V2 has the highest sequence number and is therefore the vehicle now on the booking; its
    // pick-up time is unreadable on purpose. The row added next, V0, has a negative number, which
    // marks a planned changeover.
    Exec(QStringLiteral(
        "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", \"PUDate\", \"PUTime\") "
        "values ('V2', 'B1', 2, 'DM24 XYZ', 46001, 'xx:yy')"));
    Exec(
        QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\") values "
                       "('V0', 'B1', -1, '')"));
    Exec(QStringLiteral("update \"Booking\" set \"Required CO Time\" = '25:99'"));
    // The load itself reads the stored charge-from time and refuses a text that is no time.
    EXPECT_THROW(Loaded(), Exception);
    // Restores a valid time, since otherwise no module could be loaded for the rest of the test.
    Exec(QStringLiteral("update \"Booking\" set \"Required CO Time\" = '09:00'"));
    auto dm = Loaded();
    QStringList order;
    for (dm->qryBookVehicle()->First(); !dm->qryBookVehicle()->Eof(); dm->qryBookVehicle()->Next())
        order.append(dm->qryBookVehicle()->FieldByName(QStringLiteral("SeqNo"))->AsString());
    // The rows run by descending sequence number, so the current vehicle comes first and planned
    // changeovers come last.
    EXPECT_EQ(order, (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("-1")}));
    EXPECT_EQ(dm->GetRegistrationNo(), QStringLiteral("DM24 XYZ"));
    // The unreadable "xx:yy" yields 09:00, so day 46001 becomes 46001.375. The bad charge-from
    // time further down falls back to midnight instead, giving 46000.0.
    EXPECT_EQ(dm->GetPickupDateTime().Value(), 46001.375);
    EXPECT_TRUE(dm->GetHasPlannedChangeover());
    // The last row is the one with -1, which the next check needs as the current row.
    dm->GotoLastBookVehicle();
    EXPECT_TRUE(dm->GetIsPlannedChangeoverRow());
    Set(dm->qryBooking(), QStringLiteral("Required CO Time"), QStringLiteral("bad"));
    EXPECT_EQ(dm->GetChargeFromDateTime().Value(), 46000.0);

    // The calculated fields: a planned changeover is a negative number, and a moment needs a
    // valid time text; they survive a reopen of the rows.
    const auto rows = [&] {
        // Turns each row into "sequence:planned:pick-up:return", with P for a planned changeover
        // and the word null for an empty moment, so one list comparison covers the order and the
        // calculated fields.
        QStringList seen;
        TDataSet* v = dm->qryBookVehicle();
        for (v->First(); !v->Eof(); v->Next())
            seen.append(QStringLiteral("%1:%2:%3:%4")
                            .arg(v->FieldByName(QStringLiteral("SeqNo"))->AsString(),
                                 v->FieldByName(QStringLiteral("planned_changeover"))->AsBoolean()
                                     ? QStringLiteral("P")
                                     : QStringLiteral("-"),
                                 v->FieldByName(QStringLiteral("CALC_PU_DT"))->IsNull()
                                     ? QStringLiteral("null")
                                     : v->FieldByName(QStringLiteral("CALC_PU_DT"))->AsString(),
                                 v->FieldByName(QStringLiteral("CALC_RETURN_DT"))->IsNull()
                                     ? QStringLiteral("null")
                                     : QString::number(v->FieldByName(QStringLiteral("CALC_RETURN_DT"))->AsFloat())));
        return seen;
    };
    // Row 2 has a null pick-up even though GetPickupDateTime gives a default for it: the
    // calculated field does not replace a bad time. The return of row 1 is 46002.375, which prints
    // as 46002.4 because QString::number keeps six significant digits.
    const QStringList expected{
        QStringLiteral("2:-:null:null"),
        QStringLiteral("1:-:") + DateTimeToStr(TDateTime(46000.375)) + QStringLiteral(":46002.4"),
        QStringLiteral("-1:P:null:null")};
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(dm->qryBookVehicle()->FieldByName(QStringLiteral("CALC_RETURN_DT"))->DataType(), ftDateTime);
    dm->RefreshBookVehicles();
    EXPECT_EQ(rows(), expected);
    // The edit to "bad" was never saved, so the reload reads the valid 09:00 from the server and
    // goes through.
    dm->ReloadBooking();
    EXPECT_EQ(rows(), expected);
}

// The display fields are calculated from the stored columns. A null or negative allowance reads
// "Unlimited", whereas 0 is a real limit and stays "0".
TEST_F(CSBookingTest, TheBookingShowsItsPaymentsAndMileageAllowanceAsText)
{
    struct TCase
    {
        QString Allowance;
        QString Mileage;
    };
    for (const TCase& c :
         {TCase{QStringLiteral("null"), QStringLiteral("Unlimited")},
          TCase{QStringLiteral("-1"), QStringLiteral("Unlimited")}, TCase{QStringLiteral("250"), QStringLiteral("250")},
          TCase{QStringLiteral("0"), QStringLiteral("0")}}) {
        // The allowance goes into the statement unquoted, so the text null becomes a real SQL
        // null. The empty deposit must still be shown as a zero amount.
        Exec(QStringLiteral(
                 "update \"Booking\" set MILEAGE_ALLOWANCE = %1, \"Total Payment\" = 1234.5, \"Total Deposit\" = null")
                 .arg(c.Allowance));
        auto dm = Loaded();
        TDataSet* b = dm->qryBooking();
        EXPECT_EQ(b->FieldByName(QStringLiteral("MILEAGE_ALLOWANCE_DISPLAY"))->AsString(), c.Mileage)
            << c.Allowance.toStdString();
        EXPECT_EQ(b->FieldByName(QStringLiteral("TOTAL_PAYMENT_DISPLAY"))->AsString(),
                  CurrToStrF(Currency(1234.5), ffCurrency, 2));
        EXPECT_EQ(b->FieldByName(QStringLiteral("TOTAL_DEPOSIT_DISPLAY"))->AsString(),
                  CurrToStrF(Currency(), ffCurrency, 2));
        // The calculated fields travel nowhere: a save writes the edited column only.
        Set(b, QStringLiteral("Total Payment"), 10);
        // The display text follows the edit at once, before any save.
        EXPECT_EQ(b->FieldByName(QStringLiteral("TOTAL_PAYMENT_DISPLAY"))->AsString(),
                  CurrToStrF(Currency(10), ffCurrency, 2));
        ASSERT_TRUE(dm->SaveBooking());
        EXPECT_EQ(Value(QStringLiteral("select \"Total Payment\" from \"Booking\"")), QStringLiteral("10"));
    }
}

// The delivery flag is derived after each post: -1 while a comment or an address line is filled, 0
// once both are empty. Collection has its own flag, and a postcode alone is enough to set it.
TEST_F(CSBookingTest, DeliveryFollowsItsCommentsAndAddressLines)
{
    auto dm = Loaded();
    TDataSet* rows = dm->qryBookVehicle();
    const auto delivery = [&] { return rows->FieldByName(QStringLiteral("Delivery"))->AsInteger(); };
    Set(rows, QStringLiteral("DELIVERY_ADDRESS_LINE_1"), QStringLiteral("1 High Street"));
    Set(rows, QStringLiteral("Delivery Comments"), QStringLiteral("ring first"));
    EXPECT_EQ(delivery(), -1);
    Set(rows, QStringLiteral("Delivery Comments"), QString());
    EXPECT_EQ(delivery(), -1) << "an address line is still filled";
    Set(rows, QStringLiteral("DELIVERY_ADDRESS_LINE_1"), QString());
    EXPECT_EQ(delivery(), 0);
    Set(rows, QStringLiteral("COLLECTION_ADDRESS_POSTCODE"), QStringLiteral("AB1 2CD"));
    EXPECT_EQ(rows->FieldByName(QStringLiteral("Collection"))->AsInteger(), -1);
}

// Opens the module's queries one after the other with a parameter and compares one field over the
// rows found. This catches a misspelt parameter or column name, which would otherwise show up when
// a window opens the query.
TEST_F(CSBookingTest, TheListsAndLookUpsOpenByTheirParameters)
{
    Exec(QStringLiteral(
        "insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values ('D1', 'B1', '#C1')"));
    Exec(
        QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values ('D2', "
                       "'B1', '#GONE')"));
    Exec(QStringLiteral("insert into CREDIT_CARD (CREDIT_CARD_ID, BOOKING_NO, CARD_TYPE) values ('K1', 'B1', 'VISA')"));
    Exec(QStringLiteral(
        "insert into BOOKING_CONTACT (BOOKING_CONTACT_ID, CLIENT_NO, CONTACT_NAME) values ('{c1}', '#C1', 'Bob')"));
    // Belongs to a client other than the booking's, so finding it proves that the query goes by
    // the account number alone.
    Exec(QStringLiteral(
        "insert into \"Account\" (\"Client No\", \"Account No\", \"Credit Limit\") values ('#C2', 'ACC2', 500)"));
    auto dm = Loaded();
    struct TCase
    {
        TMWClientQuery* DataSet;
        QString Param;
        QVariant Value;
        QString Field;
        QString Expected; // the field of every row, joined by ","
    };
    // The registration check appears twice, once with a known vehicle and once with an unknown
    // one, where no row and therefore an empty text is expected. The note count is different:
    // without notes it still returns a row, holding 0.
    const QList<TCase> cases{
        {dm->qryAddDrvList(), QStringLiteral("PBKNO"), QStringLiteral("B1"), QStringLiteral("Name"),
         QStringLiteral("Ada Hirer,???")},
        {dm->qryCreditCards(), QStringLiteral("pBookingNumber"), QStringLiteral("B1"), QStringLiteral("CARD_TYPE"),
         QStringLiteral("VISA")},
        {dm->qClientContacts(), QStringLiteral("iclient_no"), QStringLiteral("#C1"), QStringLiteral("CONTACT_NAME"),
         QStringLiteral("Bob")},
        {dm->qryValidReg(), QStringLiteral("PREGNO"), QStringLiteral("DM24 ABC"), QStringLiteral("Registration No"),
         QStringLiteral("DM24 ABC")},
        {dm->qryValidReg(), QStringLiteral("PREGNO"), QStringLiteral("NO SUCH"), QStringLiteral("Registration No"),
         QString()},
        {dm->qryAccountInfo(), QStringLiteral("pAccountNo"), QStringLiteral("ACC2"), QStringLiteral("Credit Limit"),
         QStringLiteral("500")},
        {dm->qVehicleMakeModel(), QStringLiteral("reg_no"), QStringLiteral("DM24 ABC"), QStringLiteral("reg_no"),
         QStringLiteral("DM24 ABC")},
        {dm->qNoteCount(), QStringLiteral("bookno"), QStringLiteral("B1"), QStringLiteral("note_count"),
         QStringLiteral("0")},
        {dm->qBookingFinancials(), QStringLiteral("booking_no"), QStringLiteral("B1"), QStringLiteral("Gross Total"),
         QStringLiteral("120")},
    };
    EXPECT_EQ(dm->GetAdditionalDriverClientNo(), QString()); // the driver list is closed
    for (const TCase& c : cases) {
        // A parameter takes effect when the query is opened, so a query still open from an earlier
        // case must be closed first.
        c.DataSet->Close();
        c.DataSet->ParamByName(c.Param).Value = c.Value;
        c.DataSet->Open();
        QStringList values;
        for (c.DataSet->First(); !c.DataSet->Eof(); c.DataSet->Next())
            values.append(c.DataSet->FieldByName(c.Field)->AsString());
        EXPECT_EQ(values.join(u','), c.Expected)
            << c.DataSet->objectName().toStdString() << " " << c.Value.toString().toStdString();
    }
    // The loop above left the list behind its last row. The method reads the current row, so the
    // list is moved back to the first driver.
    dm->qryAddDrvList()->First();
    EXPECT_EQ(dm->GetAdditionalDriverClientNo(), QStringLiteral("#C1"));
    // The written ones know their table and key.
    EXPECT_EQ(dm->qryCreditCards()->TableName(), QStringLiteral("CREDIT_CARD"));
    EXPECT_EQ(dm->qClientIns()->KeyFields(), QStringLiteral("Client No"));
    EXPECT_EQ(dm->qryFutureBookings()->KeyFields(), QStringLiteral("BKVeh"));
    // The central-reservation actions open empty, ready for a new offer.
    dm->qCresAction()->Open();
    EXPECT_TRUE(dm->qCresAction()->IsEmpty());
}

// Covers both halves: a stored name with a missing date, then a missing name with a stored date.
// What is already there must not be overwritten.
TEST_F(CSBookingTest, StampingTheBookingFillsOnlyWhatIsMissing)
{
    // The name to stamp is that of the session user, so somebody has to be logged on.
    TSessionUser::LogOn(&m_app->Client(), TestUserName, TestUserPassword);
    // Runs on any way out of the test, including a failed ASSERT, so the session does not leak
    // into the next test.
    const auto logOff = qScopeGuard([] { TSessionUser::LogOff(nullptr); });
    // A BOOKED_ON of 0 counts as missing, just like a null.
    Exec(QStringLiteral("update \"Booking\" set BOOKED_BY = 'SOMEONE', BOOKED_ON = 0"));
    auto dm = Loaded();
    // A fixed clock makes the stamped moment predictable: 46010.5 is noon of day 46010.
    dm->Clock = [] { return TDateTime(46010.5); };
    dm->StampBookedByAndOn();
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("BOOKED_BY"))->AsString(), QStringLiteral("SOMEONE"));
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("BOOKED_ON"))->AsFloat(), 46010.5);

    Exec(QStringLiteral("update \"Booking\" set BOOKED_BY = null, BOOKED_ON = 46001"));
    dm = Loaded();
    dm->StampBookedByAndOn();
    // The user name is stored in upper case, whatever way it was typed at log-on.
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("BOOKED_BY"))->AsString(), TestUserName.toUpper());
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("BOOKED_ON"))->AsFloat(), 46001.0);
    ASSERT_TRUE(dm->SaveBooking());
    EXPECT_EQ(Value(QStringLiteral("select BOOKED_BY from \"Booking\"")), TestUserName.toUpper());
}

// Keeps the moments it was given and then overwrites both, even when it answers false. A caller
// that wrote them back after a cancel would be caught by that.
struct TPUReturnEditDouble : IPUReturnEdit
{
    TDateTime PickupIn, ReturnIn;
    bool Ok = true;
    bool EditPickupAndReturn(TDateTime& APickup, TDateTime& AReturn) override
    {
        PickupIn = APickup;
        ReturnIn = AReturn;
        APickup = TDateTime(45999.25);
        AReturn = TDateTime(46005.75);
        return Ok;
    }
};

// Serves as the insurance manager and, through TForward, as the history it creates, with the calls
// to both noted in the manager's list.
struct TInsuranceHistoryDouble : IBookingInsuranceHistory, IBookingInsuranceManager
{
    QStringList Calls;
    void LoadSingleBooking(const QString& ABookingNo, bool AOpen) override
    {
        Calls.append(QStringLiteral("load %1 %2").arg(ABookingNo).arg(AOpen));
    }
    void SetInsuranceAction(const QString&) override {}
    void SetComments(const QString&) override {}
    void SetBookingNo(const QString&) override {}
    void SetInsuranceActionDT(TDateTime) override {}
    void Save() override {}
    // The caller owns the returned history, so the manager cannot hand out itself. TForward passes
    // the load on to the manager's list, which the test can read without touching the history.
    std::unique_ptr<IBookingInsuranceHistory> NewHistory() override
    {
        Calls.append(QStringLiteral("new"));
        auto* owner = this;
        struct TForward : TInsuranceHistoryDouble
        {
            // A plain pointer without ownership: the manager has to be alive whenever the history
            // is loaded.
            TInsuranceHistoryDouble* Owner;
            void LoadSingleBooking(const QString& ABookingNo, bool AOpen) override
            {
                Owner->LoadSingleBooking(ABookingNo, AOpen);
            }
        };
        auto history = std::make_unique<TForward>();
        history->Owner = owner;
        return history;
    }
};

// With several vehicles the dialog spans the whole hire: pick-up from the first vehicle, return
// from the current one. An accepted edit must go back to those same two rows.
TEST_F(CSBookingTest, PickupAndReturnAreEditedOnTheFirstAndTheCurrentVehicle)
{
    Exec(QStringLiteral(
        "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", \"PUDate\", \"PUTime\", "
        "\"ReturnDate\", \"ReturnTime\") values ('V2', 'B1', 2, 'DM24 XYZ', 46001, '12:00', 46004, '18:00')"));
    auto dm = Loaded();
    // No dialog is registered yet, so the call is expected to fail with an exception rather than
    // do nothing.
    EXPECT_THROW(dm->EditPickupAndReturn(), EQuorvelUIManager);

    TPUReturnEditDouble dialog;
    const TRegistration pUReturnEditRegistration = TUIManagerRegistry::Register<IPUReturnEdit>([&] { return &dialog; });
    dialog.Ok = false;
    dm->EditPickupAndReturn();
    EXPECT_EQ(dialog.PickupIn.Value(), 46000.375); // the first vehicle's pick-up
    EXPECT_EQ(dialog.ReturnIn.Value(), 46004.75);  // the current vehicle's return
    // The dialog changed both moments before answering false, so an untouched dataset shows that a
    // cancelled edit is dropped.
    EXPECT_FALSE(dm->qryBookVehicle()->HasChanges());

    dialog.Ok = true;
    dm->EditPickupAndReturn();
    ASSERT_TRUE(dm->SaveBooking());
    // Day 45999.25 is stored as date 45999 and 06:00 in V1, and 46005.75 as date 46005 and 18:00
    // in V2. V1's return and V2's pick-up keep their old values.
    EXPECT_EQ(m_app->Rows(QStringLiteral(
                  "select \"BKVeh\", \"PUDate\", \"PUTime\", \"ReturnDate\", \"ReturnTime\" from \"BookVehicle\" "
                  "order by \"BKVeh\"")),
              QStringLiteral("V1|") + DateTimeToStr(TDateTime(45999)) + QStringLiteral("|") + TimeToStr(TDateTime(0.25))
                  + QStringLiteral("|") + DateTimeToStr(TDateTime(46002)) + QStringLiteral("|09:00;V2|")
                  + DateTimeToStr(TDateTime(46001)) + QStringLiteral("|12:00|") + DateTimeToStr(TDateTime(46005))
                  + QStringLiteral("|") + TimeToStr(TDateTime(0.75)));
}

// The history is created on first use and then kept. The failed first attempt must not be
// remembered, since the call has to succeed once a manager is registered.
TEST_F(CSBookingTest, TheInsuranceLogIsMadeOnceByTheInsuranceSubsystem)
{
    auto dm = Loaded();
    EXPECT_THROW(dm->GetInsuranceHistory(), EQuorvelUIManager);
    TInsuranceHistoryDouble manager;
    const TRegistration bookingInsuranceManagerRegistration =
        TUIManagerRegistry::Register<IBookingInsuranceManager>([&] { return &manager; });
    IBookingInsuranceHistory* history = dm->GetInsuranceHistory();
    EXPECT_EQ(dm->GetInsuranceHistory(), history);
    // One "new" and one "load" after two calls: the second call returned the kept object. The 1 at
    // the end is the open flag, true.
    EXPECT_EQ(manager.Calls, (QStringList{QStringLiteral("new"), QStringLiteral("load B1 1")}));
}

// The booking object is cached at the first request. A change on the server stays unseen until
// ReloadBooking drops the cached object and the next request reads it again.
TEST_F(CSBookingTest, TheBookingObjectIsReadAgainAfterAReload)
{
    auto dm = Loaded();
    EXPECT_EQ(dm->GetBookingObject()->GetFieldAsString(QStringLiteral("Contact Name")), QStringLiteral("Booker"));
    Exec(QStringLiteral("update \"Booking\" set \"Contact Name\" = 'Changed'"));
    EXPECT_EQ(dm->GetBookingObject()->GetFieldAsString(QStringLiteral("Contact Name")), QStringLiteral("Booker"));
    dm->ReloadBooking();
    EXPECT_EQ(dm->GetBookingObject()->GetFieldAsString(QStringLiteral("Contact Name")), QStringLiteral("Changed"));
}

TEST_F(CSBookingTest, AChargeLinePostedInTheChargesWindowReturnsToTheRememberedLine)
{
    // The single line becomes 60 and 12, and the one added next brings 40 and 8, so the sums stay
    // at the booking's 100 net and 20 VAT.
    Exec(QStringLiteral("update CHRGLINE set Net = 60, VAT = 12"));
    Exec(
        QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) "
                       "values ('L2', 'B1', 2, 'CDW', 40, 8)"));
    auto dm = Loaded();
    TMWClientQuery* lines = dm->qryCHRGLINE();
    lines->ParamByName(QStringLiteral("BOOKNO")).Value = QStringLiteral("B1");
    lines->Open();
    for (bool editorOpen : {false, true}) {
        dm->ChargeEditorOpen = editorOpen;
        // Emptied for each pass; otherwise a line remembered earlier could pass for one remembered
        // now.
        dm->LastPostedChargeLineId.clear();
        lines->Locate(QStringLiteral("Charge_Line_Rec_ID"), QStringLiteral("L2"));
        // The before-post handler disables the controls and, in the window, remembers the line.
        Set(lines, QStringLiteral("No_Items"), editorOpen ? 3 : 2);
        // Posting must release the controls it disabled. One call too few would leave the grid
        // frozen after an edit.
        EXPECT_FALSE(lines->ControlsDisabled()) << editorOpen;
        EXPECT_EQ(dm->LastPostedChargeLineId, editorOpen ? QStringLiteral("L2") : QString()) << editorOpen;
        EXPECT_EQ(lines->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->AsString(), QStringLiteral("L2"))
            << editorOpen;
    }
    // Suspended, the handler leaves the lines alone.
    dm->ChargeLineUpdatesSuspended = 1;
    lines->Locate(QStringLiteral("Charge_Line_Rec_ID"), QStringLiteral("L2"));
    // Disabled by the test itself this time. If the suspended handler still enabled the controls
    // after the post, the check below would find them enabled.
    lines->DisableControls();
    Set(lines, QStringLiteral("No_Items"), 4);
    EXPECT_TRUE(lines->ControlsDisabled());
    EXPECT_EQ(lines->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->AsString(), QStringLiteral("L2"));
    // Balances the DisableControls above, which nothing else undoes while the handler is
    // suspended.
    lines->EnableControls();
}

// Both parts look for answers that must come fresh from the server: whether the client has a grace
// day configuration, and the vehicle's current data.
TEST_F(CSBookingTest, TheClientsGraceDayConfigurationsAndTheVehicleReload)
{
    auto dm = Loaded();
    EXPECT_FALSE(dm->GetHasClientGraceDayConfiguration());
    Exec(
        QStringLiteral("insert into GRACE_DAY_CONFIGURATION (GRACE_DAY_CONFIGURATION_ID, GRACE_DAY_CONFIGURATION_NAME, "
                       "GRACE_DAY_CONFIGURATION_TYPE) values ('G1', 'Sundays', 0)"));
    // The configuration alone belongs to nobody; this row ties it to client #C1 by id and by the
    // item type CLIENT.
    Exec(
        QStringLiteral("insert into GRACE_DAY_CONFIGURATION_ASSIGNMENT (GRACE_DAY_CONFIGURATION_ID, RELATED_ITEM_ID, "
                       "RELATED_ITEM_TYPE) values ('G1', '#C1', 'CLIENT')"));
    // The same module answered false before the rows existed and was not reloaded since, so the
    // answer is not kept from the first call.
    EXPECT_TRUE(dm->GetHasClientGraceDayConfiguration());

    dm->ReloadVehicle(QStringLiteral("DM24 ABC"));
    EXPECT_EQ(dm->Vehicle()->GetRegistrationNo(), QStringLiteral("DM24 ABC"));
    // Changes the vehicle behind the module's back. The reload below names the registration
    // already loaded, and skipping it for that reason would leave the old site in place.
    Exec(QStringLiteral("update \"Vehicle\" set \"Current Site\" = 'ZZ' where \"Registration No\" = 'DM24 ABC'"));
    dm->ReloadVehicle(QStringLiteral("DM24 ABC")); // forced: the server's row again
    EXPECT_EQ(dm->Vehicle()->qVehicleDets()->FieldByName(QStringLiteral("Current Site"))->AsString(),
              QStringLiteral("ZZ"));
}

} // namespace
