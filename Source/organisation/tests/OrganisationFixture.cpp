/*
 * Sets up and clears what the organisation tests share beyond the server: the current site, the
 * scripted dialog answers and the process-wide service helpers.
 */
#include "OrganisationFixture.h"

#include "ClientCommon/uQuorvelAppClientApplication.h"
#include "Common/qmClasses.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelEnvironment.h"
#include "Source/organisation/UdmPostcodes.h"
#include "Source/tariffs/uKTNUpload_ServiceHelper.h"

void OrganisationTest::SetUp()
{
    ClientServerTest::SetUp();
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
    // The presenter goes first and the base class last, so the helpers are freed before the server
    // is taken down.
    m_presenterScope.reset();
    FinalizePostcodeUnit();
    TKTNUploadServiceHelper::FreeInstance();
    SetCurrentSiteID(QString());
    ClientServerTest::TearDown();
}

QString OrganisationTest::Scalar(const QString& ASql)
{
    const TResultSet rs = Sql(ASql);
    // No row and a NULL both give an empty string; a test that must tell them apart needs Sql.
    return rs.Rows.isEmpty() || rs.Rows[0].value(0).isNull() ? QString() : rs.Rows[0].value(0).toString();
}
