/*
 * Builds and takes down the environment for tests of the booking module: an in-process server on a
 * temporary SQLite file, the application and configuration classes, and a scripted dialog
 * presenter. SetUp ends by seeding booking "B1", since Exec needs the client created before it.
 * Exec and Value then go through that same client, as do the modules made by Loaded.
 */
#include "BookingModuleFixture.h"

#include "BookingObjectsFixture.h"
#include "TestSqliteFile.h"

#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "Common/qmClasses.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelEnvironment.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <QDir>

void BookingModuleTest::SetUp()
{
    // Starts from an empty set of singletons, so that nothing from an earlier test is picked up.
    FreeSingletonManager();
    RegisterQuorvelClientErrorControllerUnit();
    QDir(m_dir.path()).mkdir(QStringLiteral("company"));
    // The arguments name the company directory just made, and are in place before the client and
    // server start.
    TCommandLine::SetArguments({QStringLiteral("quorvel"), QStringLiteral("ishosted:1"),
                                QStringLiteral("CompanyDataDirectory:") + m_dir.filePath(QStringLiteral("company"))});
    m_app = std::make_unique<TInProcessAppClient>(TestSqliteUrl(m_dir.filePath(QStringLiteral("server.db"))));
    TQuorvelConfigManager::RegisterConfigManagerClass(TQuorvelConfigManager::ClassOf<TQuorvelAppClientConfigManager>());
    RegisterQuorvelApplicationClass(TTestApplication::Class(BookingTestApplication));
    m_presenterScope = std::make_unique<TDialogPresenterScope>(m_presenter);
    // Messages are confirmed with OK by default; a test that needs another reply can replace
    // OnMessage.
    m_presenter.OnMessage = [](const TMessageRequest&) { return mrOk; };
    SeedBooking();
}

void BookingModuleTest::SeedBooking()
{
    Exec(
        QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\", \"Contact Name\") values "
                       "('#C1', 'Ada Hirer', 'P', 'Ada')"));
    // The totals are those of the two lines below: net 100 + 10 = 110, VAT 20 + 2 = 22, gross 132.
    Exec(QStringLiteral(
        "insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Contact Name\", \"Required CO Date\", "
        "\"Required CO Time\", \"Required CI Date\", \"Required CI Time\", TARIFF_SYSTEM, \"InvoiceSite\", "
        "TARIFF_PERIOD_ID, \"Sub Total\", \"Vat Amount\", \"Gross Total\", \"Net Total\") "
        "values ('B1', 'BOOKING', '#C1', 'Booker', 60000, '09:00', 60030, '17:00', 0, 'HQ', 'P1', 110, 22, 132, 110)"));
    Exec(QStringLiteral(
        "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", \"PUDate\", "
        "\"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", \"Lock Allocated Reg No\", VOR) "
        "values ('V1', 'B1', 1, 'BOOKING', 'DM24 ABC', 60000, '09:00', 60030, '17:00', 'HQ', 0, 0)"));
    Exec(
        QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) values "
                       "('L1', 'B1', 1, 'RENT', 100, 20)"));
    Exec(
        QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) values "
                       "('L2', 'B1', 2, 'CDW', 10, 2)"));
}

// Undoes SetUp with the client near the end, after the configuration and application objects are
// gone. The configuration manager is freed before its class is unregistered.
void BookingModuleTest::TearDown()
{
    m_presenterScope.reset();
    FreeQuorvelConfigManager();
    TQuorvelConfigManager::UnregisterConfigManagerClass();
    TQuorvelDBConfigRepositoryServiceHelper::ReleaseInstance();
    FreeQuorvelApplication();
    TCommandLine::Reset();
    m_app.reset();
    FreeSingletonManager();
}

// The module keeps using the fixture's client, so it must be destroyed before TearDown; a local
// variable of the test ensures this.
std::unique_ptr<TCSBOOKING> BookingModuleTest::Loaded(const QString& ANo)
{
    auto dm = std::make_unique<TCSBOOKING>(nullptr, &m_app->Client());
    dm->getBkRecs(ANo);
    return dm;
}

// Catches only Exception and its descendants; anything else passes through and fails the test.
QString BookingModuleTest::RefusalOf(const std::function<void()>& AOperation)
{
    try {
        AOperation();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

void BookingModuleTest::Exec(const QString& ASql)
{
    TMWClientQuery q;
    q.SetClient(&m_app->Client());
    q.SetSQL(ASql);
    q.ExecSQL();
}

QString BookingModuleTest::Value(const QString& ASql)
{
    TMWClientQuery q;
    q.SetClient(&m_app->Client());
    q.SetSQL(ASql);
    q.Open();
    return q.IsEmpty()               ? QStringLiteral("<none>")
           : q.Fields()[0]->IsNull() ? QStringLiteral("<null>")
                                     : q.Fields()[0]->AsString();
}
