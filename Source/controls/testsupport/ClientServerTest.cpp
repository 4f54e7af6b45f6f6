#include "ClientServerTest.h"

#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/qmClasses.h"
#include "Common/qmSecurityManager.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDBConfigRepository.h"

void ClientServerTest::SetUp()
{
    FreeSingletonManager();
    m_security = TTestSecurityManager::Install();
    m_db = std::make_unique<TTestDatabase>(Backend());
    QV_REQUIRE_DATABASE(*m_db);
    m_app = std::make_unique<TInProcessAppClient>(m_db->UrlText());
    if (UsesSettingGroups()) {
        TQuorvelConfigManager::RegisterConfigManagerClass(TQuorvelConfigManager::ClassOf<TQuorvelAppClientConfigManager>());
        m_settingGroups = true;
    }
    if (const QMetaObject* application = ApplicationClass()) {
        RegisterQuorvelApplicationClass(application);
        m_application = true;
    }
}

void ClientServerTest::TearDown()
{
    if (m_settingGroups) {
        FreeQuorvelConfigManager();
        TQuorvelConfigManager::UnregisterConfigManagerClass();
        TQuorvelDBConfigRepositoryServiceHelper::ReleaseInstance();
    }
    if (m_application)
        FreeQuorvelApplication();
    m_app.reset();
    m_db.reset();
    m_security = nullptr;
    FreeSecurityManager();
    FreeSingletonManager();
}

TResultSet ClientServerTest::Sql(const QString& ASql, const QVariantList& AValues)
{
    return RunOnServer(m_app->Server(), ASql, AValues);
}

QVariant ClientServerTest::Value(const QString& ASql, const QVariantList& AValues)
{
    return Sql(ASql, AValues).Rows.value(0).value(0);
}

int ClientServerTest::Count(const QString& ASql, const QVariantList& AValues)
{
    const TResultSet rs = Sql(ASql, AValues);
    return rs.Rows.isEmpty() ? -1 : rs.Rows[0].value(0).toInt();
}
