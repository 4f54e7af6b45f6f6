#pragma once

#include "InProcessAppClient.h"
#include "TestDatabases.h"
#include "TestSecurityManager.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <gtest/gtest.h>

#include <memory>

struct QMetaObject;

// A logged-on client of an in-process server on a fresh database with the demonstration rows,
// behind the test security manager, or hosted as the running program is. It is set up in the
// order the program starts and torn down in reverse, so no singleton of one test reaches the
// next. A fixture that needs more calls this SetUp first and returns when the test was skipped
// (no PostgreSQL).
class ClientServerTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    virtual TSqlBackend Backend() const { return TSqlBackend::SQLite; }
    // The setting groups of the running program; off where a test reads none.
    virtual bool UsesSettingGroups() const { return false; }
    // The application class in force; none by default.
    virtual const QMetaObject* ApplicationClass() const { return nullptr; }
    // As a hosted installation: the client's error controller reports errors (no test security
    // manager), and the company data folder is Folder("company").
    virtual bool Hosted() const { return false; }

    // A path in the test's own folder, which lives as long as the test.
    QString Folder(const QString& AName = QString()) const;

    // A statement on the server's database, past the client's fence.
    TResultSet Sql(const QString& ASql, const QVariantList& AValues = {});
    QList<QVariantList> SelectRows(const QString& ASql, const QVariantList& AValues = {})
    {
        return Sql(ASql, AValues).Rows;
    }
    // The first column of the first row; null when there is none.
    QVariant Value(const QString& ASql, const QVariantList& AValues = {});
    // A count(*) or other whole-number select; -1 when it returns no row.
    int Count(const QString& ASql, const QVariantList& AValues = {});

    TTestSecurityManager* m_security = nullptr;
    std::unique_ptr<TTestDatabase> m_db;
    std::unique_ptr<TInProcessAppClient> m_app;

private:
    bool m_settingGroups = false;
    bool m_application = false;
    bool m_hosted = false;
};

// The same fixture once per backend: SQLite, and PostgreSQL when the test services run.
template <class Fixture>
class ClientServerBackendTest : public Fixture, public testing::WithParamInterface<TSqlBackend>
{
protected:
    TSqlBackend Backend() const override { return this->GetParam(); }
};
