/*
 * Points the process-wide service settings and log-on token at a local HTTP server for the length
 * of a test, then puts the saved values back. A scripted presenter answers message dialogs, so no
 * test waits for a person. A fixture built on this one calls this SetUp first and this TearDown
 * last, so its own changes lie inside these.
 */
#pragma once

#include "LocalHttpServer.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uUser.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "ui/Dialogs.h"

#include <gtest/gtest.h>

#include <memory>

// The portal on 127.0.0.1 for company "c1", logged on with token "tok-ann", answering by Route
// when set, else with Reply; its requests are kept. Messages are answered with MessageAnswer.
class MobilePortalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = OnlineServiceSettings();
        OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("c1"); };
        m_savedToken = TUserHTTPServiceCall::LoggedOnToken();
        TUserHTTPServiceCall::SetLoggedOnToken(QStringLiteral("tok-ann"));
        OnlineServiceSettings().WEXRestServiceURL = [this] { return m_portal.Url(QStringLiteral("portal/")); };
        m_presenterScope = std::make_unique<TDialogPresenterScope>(m_presenter);
        m_presenter.OnMessage = [this](const TMessageRequest&) { return MessageAnswer; };
    }
    void TearDown() override
    {
        // Freed while the settings and the token are still this test's own.
        TWEXMobile::FreeInstance();
        m_presenterScope.reset();
        OnlineServiceSettings() = m_saved;
        TUserHTTPServiceCall::SetLoggedOnToken(m_savedToken);
    }

    TModalResult MessageAnswer = mrNo;
    TLocalHttpServer::Reply Reply = TLocalHttpServer::Text("0");
    TLocalHttpServer::Handler Route;
    // Route and Reply are looked up at each request, so a test may change them between calls.
    TLocalHttpServer m_portal{
        [this](const TLocalHttpServer::Request& ARequest) { return Route ? Route(ARequest) : Reply; }};
    TOnlineServiceSettings m_saved;
    QString m_savedToken;
    TScriptedDialogPresenter m_presenter;
    std::unique_ptr<TDialogPresenterScope> m_presenterScope;
};
