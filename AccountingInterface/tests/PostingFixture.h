#pragma once

#include "ClientServerTest.h"
#include "NoUsersRightsModule.h"

#include "ClientCommon/uGlobalCC.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <memory>

// A file's bytes, or "<missing>".
inline QByteArray ReadTestFile(const QString& AFileName)
{
    QFile f(AFileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool WriteTestFile(const QString& AFileName, const QByteArray& AContent)
{
    QFile f(AFileName);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(AContent) == AContent.size();
}

inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

// A logged-on in-process server with the demonstration rows, the setting groups and a lookup
// cache filled from it, hosted so that logs go to the test's company folder.
class PostingTest : public ClientServerTest
{
protected:
    void SetUp() override
    {
        ClientServerTest::SetUp();
        if (IsSkipped())
            return;
        TGlobalCC::RegisterRightsModuleClass([](TGlobalCC* AOwner) { return new TNoUsersRightsModule(AOwner); });
        m_cache = std::make_unique<TGlobalCC>(nullptr, &m_app->Client());
        m_cache->LoadLookupTables();
        m_cache->SetThisSiteID(QStringLiteral("HQ"));
    }
    void TearDown() override
    {
        m_cache.reset();
        TGlobalCC::RegisterRightsModuleClass(nullptr);
        ClientServerTest::TearDown();
    }
    bool Hosted() const override { return true; }
    bool UsesSettingGroups() const override { return true; }

    QString CompanyFolder() const { return Folder(QStringLiteral("company")); }

    std::unique_ptr<TGlobalCC> m_cache;
};

class PostingBackendTest : public PostingTest, public testing::WithParamInterface<TSqlBackend>
{
protected:
    TSqlBackend Backend() const override { return GetParam(); }
};
