#pragma once

#include "InProcessAppClient.h"
#include "TestDatabases.h"

#include <QString>
#include <QVariantList>
#include <gtest/gtest.h>

#include <memory>

// A logged-on client of an in-process server on a fresh SQLite database, with the test
// security manager in force and the demonstration attributes removed.
class AttributeServerTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a statement on the server's database as it stands.
    QList<QVariantList> Run(const QString& ASql);
    int CountOf(const QString& ASql);
    // One definition row; AType 0 and empty texts store null.
    void StoreDefinition(const QString& AKey, const QString& AName, int AType, bool AGroup,
                         const QString& AEntityType, const QString& AParent = QString(),
                         const QString& ASubType = QString(), const QString& ASubTypeID = QString(),
                         const QString& ADefault = QString(), bool AMandatory = false, bool ASearchable = true,
                         bool AMultiSelect = false, const QString& AInternalField = QString());
    void StoreValue(const QString& ADefinition, const QString& AEntityID, const QString& AEntityType,
                    const QString& AValue);
    // A list with its items in the given order, assigned to the attribute when given.
    void StoreList(const QString& AListID, const QString& AName, const QStringList& AItems,
                   const QString& AAttributeID = QString());

    std::unique_ptr<TTestDatabase> m_db;
    std::unique_ptr<TInProcessAppClient> m_app;
};
