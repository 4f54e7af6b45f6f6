#pragma once

#include "InProcessAppClient.h"
#include "TestDatabases.h"

#include "AppServer/ServerDatabase.h"
#include "TestApplication.h"

#include <QString>
#include <gtest/gtest.h>

#include <memory>

// The application setup of the invoice tests: numbered keys.
inline const TTestApplication::TSetup InvoiceTestApplication{
    .SiteID = QStringLiteral("HQ"), .KeyInfix = QStringLiteral("T")};

// A logged-on client of an in-process server on a fresh database with the demonstration
// rows, the setting groups and the numbered-key application.
class InvoiceRecordsTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    virtual TSqlBackend Backend() const { return TSqlBackend::SQLite; }

    // Runs a statement on the server's database, past the client's fence; the first cell.
    QString Sql(const QString& ASql);
    // A server setting, written before the client first reads it.
    void Setting(const QString& AName, const QString& AValue);
    // Settings and the Setup row are read again on next use.
    void ReloadSettings();

    std::unique_ptr<TTestDatabase> m_db;
    std::unique_ptr<TInProcessAppClient> m_app;
};

class InvoiceBackendTest : public InvoiceRecordsTest, public testing::WithParamInterface<TSqlBackend>
{
protected:
    TSqlBackend Backend() const override { return GetParam(); }
};
