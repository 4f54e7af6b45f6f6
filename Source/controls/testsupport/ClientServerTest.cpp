/*
 * Builds and dismantles the surroundings of a client test, and runs statements directly on its
 * server. SetUp asks the virtual functions of the fixture what to install and notes the optional
 * parts in flags. TearDown undoes only the flagged parts, so it also suits a SetUp that ended
 * early on a skipped test. Value and Count both go through Sql.
 */
#include "ClientServerTest.h"

#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "Common/qmClasses.h"
#include "Common/qmSecurityManager.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelEnvironment.h"

#include <QDir>

void ClientServerTest::SetUp()
{
    // Clears singletons that earlier code in the same process may have left.
    FreeSingletonManager();
    if (Hosted())
        RegisterQuorvelClientErrorControllerUnit();
    else
        m_security = TTestSecurityManager::Install();
    m_db = std::make_unique<TTestDatabase>(Backend());
    QV_REQUIRE_DATABASE(*m_db);
    if (Hosted()) {
        // Made before the arguments are set, so the company folder they name exists.
        QDir(m_db->Dir()).mkdir(QStringLiteral("company"));
        TCommandLine::SetArguments({QStringLiteral("quorvel"), QStringLiteral("ishosted:1"),
                                    QStringLiteral("CompanyDataDirectory:") + Folder(QStringLiteral("company"))});
        m_hosted = true;
    }
    m_app = std::make_unique<TInProcessAppClient>(m_db->UrlText());
    if (UsesSettingGroups()) {
        TQuorvelConfigManager::RegisterConfigManagerClass(
            TQuorvelConfigManager::ClassOf<TQuorvelAppClientConfigManager>());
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
    if (m_hosted)
        TCommandLine::Reset();
    // The client was built on the database's URL, so it goes before the database.
    m_app.reset();
    m_db.reset();
    // The pointer does not own the manager; it is cleared before the manager is freed.
    m_security = nullptr;
    FreeSecurityManager();
    FreeSingletonManager();
}

QString ClientServerTest::Folder(const QString& AName) const
{
    return AName.isEmpty() ? m_db->Dir() : QDir(m_db->Dir()).filePath(AName);
}

TResultSet ClientServerTest::Sql(const QString& ASql, const QVariantList& AValues)
{
    return RunOnServer(m_app->Server(), ASql, AValues);
}

QVariant ClientServerTest::Value(const QString& ASql, const QVariantList& AValues)
{
    // value(0) yields an empty default past the end, so no row gives an invalid variant and no
    // failure.
    return Sql(ASql, AValues).Rows.value(0).value(0);
}

int ClientServerTest::Count(const QString& ASql, const QVariantList& AValues)
{
    const TResultSet rs = Sql(ASql, AValues);
    // Tells no row (-1) from a count of 0; a null in the first column also reads as 0.
    return rs.Rows.isEmpty() ? -1 : rs.Rows[0].value(0).toInt();
}
