#pragma once

#include "InProcessAppClient.h"
#include "TestDatabases.h"

#include "AppServer/ServerDatabase.h"
#include "Common/uQuorvelApplication.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// The application of the tariff tests: numbered keys.
class TTariffTestApplication : public TQuorvelApplication
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTariffTestApplication(TComponent* AOwner = nullptr) : TQuorvelApplication(AOwner) {}
    QString GetNextID(const QString& ADefaultPrefix) override { return ADefaultPrefix + QStringLiteral("K%1").arg(++s_next); }
    static inline int s_next = 0;
};

// A logged-on client of an in-process server on a fresh database with the demonstration
// rows (the standard template, STD tariffs, the reserved items), the setting groups and an
// error-controller class in force.
class TariffObjectsTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    virtual TSqlBackend Backend() const { return TSqlBackend::SQLite; }

    // Runs a statement on the server's database, past the client's fence.
    TResultSet Sql(const QString& ASql);
    int Count(const QString& ASql);

    std::unique_ptr<TTestDatabase> m_db;
    std::unique_ptr<TInProcessAppClient> m_app;
};

class TariffBackendTest : public TariffObjectsTest, public testing::WithParamInterface<TSqlBackend>
{
protected:
    TSqlBackend Backend() const override { return GetParam(); }
};

// The seeded standard template and its rows.
namespace seed {
inline const QString Template = QStringLiteral("5d1a0c2e-7b3f-4e8a-9c10-000000000001");
inline QString Period(int ANo) { return QStringLiteral("5d1a0c2e-7b3f-4e8a-9c10-000000000%1").arg(200 + ANo); }
}  // namespace seed
