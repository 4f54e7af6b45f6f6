/*
 * Sets up the booking-object tests on the backend chosen by the virtual Backend method, and takes
 * them down again. SetUp goes from security manager to database, client and registrations; Sql and
 * Count then work directly on the server's database.
 */
#include "BookingObjectsFixture.h"

#include "TestSecurityManager.h"

#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/qmClasses.h"
#include "Common/qmSecurityManager.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Source/booking/uBooking.h"
#include "Source/uimanagers/uQuorvelUIManager.h"

void BookingObjectsTest::SetUp()
{
    FreeSingletonManager();
    TTestSecurityManager::Install();
    m_db = std::make_unique<TTestDatabase>(Backend());
    // Comes before the client is created, since that needs the database's address.
    QV_REQUIRE_DATABASE(*m_db);
    m_app = std::make_unique<TInProcessAppClient>(m_db->UrlText());
    TQuorvelConfigManager::RegisterConfigManagerClass(TQuorvelConfigManager::ClassOf<TQuorvelAppClientConfigManager>());
    RegisterQuorvelApplicationClass(TTestApplication::Class(BookingTestApplication));
    RegisterBookingManagerUnit(m_registrations);
}

void BookingObjectsTest::TearDown()
{
    // Registrations go first, while the application they belong to still exists.
    m_registrations.Clear();
    FreeQuorvelConfigManager();
    TQuorvelConfigManager::UnregisterConfigManagerClass();
    TQuorvelDBConfigRepositoryServiceHelper::ReleaseInstance();
    FreeQuorvelApplication();
    m_app.reset();
    FreeSecurityManager();
    FreeSingletonManager();
}

TResultSet BookingObjectsTest::Sql(const QString& ASql)
{
    return RunOnServer(m_app->Server(), ASql);
}

// Gives -1 when no row comes back, which keeps that apart from a count of 0.
int BookingObjectsTest::Count(const QString& ASql)
{
    const TResultSet rs = Sql(ASql);
    return rs.Rows.isEmpty() ? -1 : rs.Rows[0].value(0).toInt();
}
