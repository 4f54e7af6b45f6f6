#pragma once

#include "InProcessAppClient.h"
#include "TestDatabases.h"

#include "AppServer/ServerDatabase.h"
#include "TestApplication.h"
#include "vcl/Registration.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// The application setup of the booking-object tests: numbered keys.
inline const TTestApplication::TSetup BookingTestApplication{.KeyInfix = QStringLiteral("K")};

// A logged-on client of an in-process server on a fresh database with the demonstration
// rows, the setting groups, an error-controller class and the booking manager registered.
class BookingObjectsTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    virtual TSqlBackend Backend() const { return TSqlBackend::SQLite; }

    // Runs a statement on the server's database, past the client's fence.
public:
    TResultSet Sql(const QString& ASql);

protected:
    int Count(const QString& ASql);

    std::unique_ptr<TTestDatabase> m_db;
    std::unique_ptr<TInProcessAppClient> m_app;
    // What the test registers, removed again in TearDown.
    TRegistrationList m_registrations;
};

class BookingBackendTest : public BookingObjectsTest, public testing::WithParamInterface<TSqlBackend>
{
protected:
    TSqlBackend Backend() const override { return GetParam(); }
};
