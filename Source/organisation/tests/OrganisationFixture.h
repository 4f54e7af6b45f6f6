#pragma once

#include "ClientServerTest.h"
#include "NoUsersRightsModule.h"

#include "TestApplication.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "vcl/Exceptions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

// A logged-on in-process server on SQLite with the demonstration rows, the setting groups
// and a presenter that answers forms by object name and messages from a queue.
class OrganisationTest : public ClientServerTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    bool Hosted() const override { return true; }
    bool UsesSettingGroups() const override { return true; }
    const QMetaObject* ApplicationClass() const override
    {
        return TTestApplication::Class({.SiteID = QStringLiteral("HQ"), .KeyInfix = QStringLiteral("T")});
    }

    QString Scalar(const QString& ASql);

    TScriptedDialogPresenter m_presenter;
    std::unique_ptr<TDialogPresenterScope> m_presenterScope;
    std::map<QString, std::function<TModalResult(TForm&)>> FormAnswers;
    QList<TModalResult> MessageAnswers; // then mrOk
};

// The same server with a lookup cache filled from it, as the running program has.
class OrganisationWithCacheTest : public OrganisationTest
{
protected:
    void SetUp() override
    {
        OrganisationTest::SetUp();
        BeforeCacheLoads();
        TGlobalCC::RegisterRightsModuleClass([](TGlobalCC* AOwner) { return new TNoUsersRightsModule(AOwner); });
        m_cache = std::make_unique<TGlobalCC>(nullptr, &m_app->Client());
        m_cache->LoadLookupTables();
        m_cache->SetThisSiteID(QStringLiteral("HQ"));
    }
    void TearDown() override
    {
        m_cache.reset();
        TGlobalCC::RegisterRightsModuleClass(nullptr);
        OrganisationTest::TearDown();
    }
    virtual void BeforeCacheLoads() {}

    std::unique_ptr<TGlobalCC> m_cache;
};
