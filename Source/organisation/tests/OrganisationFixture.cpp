#include "OrganisationFixture.h"

#include "TestDatabases.h"

#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uQuorvelAppClientApplication.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "Common/qmClasses.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelEnvironment.h"
#include "Source/organisation/UdmPostcodes.h"
#include "Source/tariffs/uKTNUpload_ServiceHelper.h"

#include <QDir>

void OrganisationTest::SetUp()
{
    FreeSingletonManager();
    RegisterQuorvelClientErrorControllerUnit();
    QDir(m_dir.path()).mkdir(QStringLiteral("company"));
    TCommandLine::SetArguments({QStringLiteral("quorvel"), QStringLiteral("ishosted:1"),
                                QStringLiteral("CompanyDataDirectory:") + m_dir.filePath(QStringLiteral("company"))});
    m_app = std::make_unique<TInProcessAppClient>(QStringLiteral("sqlite:") + m_dir.filePath(QStringLiteral("server.db")));
    TQuorvelConfigManager::RegisterConfigManagerClass(TQuorvelConfigManager::ClassOf<TQuorvelAppClientConfigManager>());
    RegisterQuorvelApplicationClass(&TOrganisationTestApplication::staticMetaObject);
    SetCurrentSiteID(QStringLiteral("HQ"));
    m_presenterScope = std::make_unique<TDialogPresenterScope>(m_presenter);
    m_presenter.OnForm = [this](TForm& AForm) {
        const auto found = FormAnswers.find(AForm.objectName());
        return found == FormAnswers.end() ? mrCancel : found->second(AForm);
    };
    m_presenter.OnMessage = [this](const TMessageRequest&) {
        return MessageAnswers.isEmpty() ? mrOk : MessageAnswers.takeFirst();
    };
}

void OrganisationTest::TearDown()
{
    m_presenterScope.reset();
    FinalizePostcodeUnit();
    TKTNUploadServiceHelper::FreeInstance();
    FreeQuorvelConfigManager();
    TQuorvelConfigManager::UnregisterConfigManagerClass();
    TQuorvelDBConfigRepositoryServiceHelper::ReleaseInstance();
    FreeQuorvelApplication();
    SetCurrentSiteID(QString());
    TCommandLine::Reset();
    m_app.reset();
    FreeSingletonManager();
}

TResultSet OrganisationTest::Sql(const QString& ASql)
{
    return RunOnServer(m_app->Server(), ASql);
}

QString OrganisationTest::Scalar(const QString& ASql)
{
    const TResultSet rs = Sql(ASql);
    return rs.Rows.isEmpty() || rs.Rows[0].value(0).isNull() ? QString() : rs.Rows[0].value(0).toString();
}
