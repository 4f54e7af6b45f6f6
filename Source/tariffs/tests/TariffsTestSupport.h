#pragma once

#include "InProcessAppClient.h"
#include "TestDatabases.h"

#include <QString>
#include <gtest/gtest.h>

#include <memory>

class TGraceDayConfiguration;

// A logged-on client of an in-process server on a fresh SQLite database, with the test
// security manager (and so an error-controller class) in force.
class GraceDayServerTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    virtual TSqlBackend Backend() const { return TSqlBackend::SQLite; }

    // Stores a configuration row as given, past the business object's string writing.
    static void StoreConfiguration(const QString& AKey, const QString& AName, int AType, const QString& AString);
    static void StoreSpecialDate(const QString& AKey, TDateTime ADate, const QString& ACategory);
    static void StoreAssignment(const QString& AConfigurationKey, const QString& AClientNo);
    // Every configuration, loaded and positioned on the key (when given).
    static std::unique_ptr<TGraceDayConfiguration> LoadAll(const QString& AKey = QString());

    std::unique_ptr<TTestDatabase> m_db;
    std::unique_ptr<TInProcessAppClient> m_app;
};

// The same on each backend: SQLite, and PostgreSQL when the test services run.
class GraceDayBackendTest : public GraceDayServerTest, public testing::WithParamInterface<TSqlBackend>
{
protected:
    TSqlBackend Backend() const override { return GetParam(); }
};
