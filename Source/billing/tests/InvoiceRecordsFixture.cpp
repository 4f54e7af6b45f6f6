/*
 * Sets up and takes down the in-process server, its client and the process-wide objects the
 * invoice tests run on, and gives them direct SQL. TearDown frees the configuration and the
 * application while the client still exists.
 */
#include "InvoiceRecordsFixture.h"

#include "TestSecurityManager.h"

#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/qmClasses.h"
#include "Common/qmSecurityManager.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDBConfigRepository.h"

void InvoiceRecordsTest::SetUp()
{
    FreeSingletonManager();
    TTestSecurityManager::Install();
    m_db = std::make_unique<TTestDatabase>(Backend());
    QV_REQUIRE_DATABASE(*m_db);
    m_app = std::make_unique<TInProcessAppClient>(m_db->UrlText());
    TQuorvelConfigManager::RegisterConfigManagerClass(TQuorvelConfigManager::ClassOf<TQuorvelAppClientConfigManager>());
    RegisterQuorvelApplicationClass(TTestApplication::Class(InvoiceTestApplication));
}

void InvoiceRecordsTest::TearDown()
{
    FreeQuorvelConfigManager();
    TQuorvelConfigManager::UnregisterConfigManagerClass();
    TQuorvelDBConfigRepositoryServiceHelper::ReleaseInstance();
    FreeQuorvelApplication();
    m_app.reset();
    FreeSecurityManager();
    FreeSingletonManager();
}

QString InvoiceRecordsTest::Sql(const QString& ASql)
{
    // Value with an index returns a default when there is no such row, so an empty result gives an
    // empty string.
    return RunOnServer(m_app->Server(), ASql).Rows.value(0).value(0).toString();
}

void InvoiceRecordsTest::Setting(const QString& AName, const QString& AValue)
{
    // Removing the row first makes this work whether or not the name is already stored.
    Sql(QStringLiteral("DELETE FROM configuration WHERE configuration_name = '%1'").arg(AName));
    Sql(QStringLiteral("INSERT INTO configuration (configuration_name, configuration_value) VALUES ('%1', '%2')")
            .arg(AName, AValue));
    ReloadSettings();
}

void InvoiceRecordsTest::ReloadSettings()
{
    // Both hold settings already read, so both are dropped.
    FreeQuorvelConfigManager();
    TQuorvelDBConfigRepositoryServiceHelper::ReleaseInstance();
}
