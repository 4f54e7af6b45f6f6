#pragma once

#include "InProcessAppClient.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uUser.h"
#include "Common/uQuorvelApplication.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "vcl/Exceptions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

inline void PrintTo(const QString& AText, std::ostream* AOut) { *AOut << AText.toStdString(); }

// The application of the tests: log-on site HQ and numbered keys.
class TOrganisationTestApplication : public TQuorvelApplication
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TOrganisationTestApplication(TComponent* AOwner = nullptr) : TQuorvelApplication(AOwner) {}
    QString GetCurrentSiteID() const override { return QStringLiteral("HQ"); }
    QString GetNextID(const QString& ADefaultPrefix) override { return ADefaultPrefix + QStringLiteral("T%1").arg(++s_next); }
    static inline int s_next = 0;
};

// A logged-on in-process server on SQLite with the demonstration rows, the setting groups
// and a presenter that answers forms by object name and messages from a queue.
class OrganisationTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a statement on the server's database.
    TResultSet Sql(const QString& ASql);
    QString Scalar(const QString& ASql);

    QTemporaryDir m_dir;
    std::unique_ptr<TInProcessAppClient> m_app;
    TScriptedDialogPresenter m_presenter;
    std::unique_ptr<TDialogPresenterScope> m_presenterScope;
    std::map<QString, std::function<TModalResult(TForm&)>> FormAnswers;
    QList<TModalResult> MessageAnswers;   // then mrOk
};

// The rights module of a lookup cache without users.
class TNoUsersRightsModule : public TComponent, public IGlobalCCRightsModule
{
public:
    explicit TNoUsersRightsModule(TComponent* AOwner) : TComponent(AOwner), m_users(new TUser(this)) {}
    TUser* GetUsers() override { return m_users; }

private:
    TUser* m_users;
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
