#pragma once

#include "ClientServerTest.h"
#include "RecordedDialogs.h"
#include "LookupCache.h"
#include "TestApplication.h"

#include "ui/Dialogs.h"

#include <QTemporaryDir>

#include <memory>

// The chart windows and modules against an in-process server, signed in at "HQ", with the
// user's files in a folder of the test's own and the messages recorded.
class ChartClientFixture : public ClientServerTest, public TRecordedDialogs
{
protected:
    bool UsesSettingGroups() const override { return true; }
    const QMetaObject* ApplicationClass() const override
    {
        return TTestApplication::Class({.SiteID = QStringLiteral("HQ")});
    }
    void SetUp() override
    {
        ClientServerTest::SetUp();
        if (IsSkipped())
            return;
        m_previousHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        m_cache = std::make_unique<TLookupCache>(&m_app->Client(), QStringLiteral("HQ"));
    }
    void TearDown() override
    {
        m_cache.reset();
        qputenv("XDG_DATA_HOME", m_previousHome);
        ClientServerTest::TearDown();
    }
    void Exec(const QString& ASql, const QVariantList& AValues = {}) { m_app->Exec(ASql, AValues); }

    std::unique_ptr<TLookupCache> m_cache;
    QTemporaryDir m_home;
    QByteArray m_previousHome;
};
