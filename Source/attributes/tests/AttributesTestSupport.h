#pragma once

#include "ClientServerTest.h"

#include <QString>
#include <QVariantList>
#include <gtest/gtest.h>

#include <memory>

// A logged-on client of an in-process server on a fresh SQLite database, with the test
// security manager in force and the demonstration attributes removed.
class AttributeServerTest : public ClientServerTest
{
protected:
    void SetUp() override;

    // One definition row; AType 0 and empty texts store null.
    void StoreDefinition(const QString& AKey, const QString& AName, int AType, bool AGroup, const QString& AEntityType,
                         const QString& AParent = QString(), const QString& ASubType = QString(),
                         const QString& ASubTypeID = QString(), const QString& ADefault = QString(),
                         bool AMandatory = false, bool ASearchable = true, bool AMultiSelect = false,
                         const QString& AInternalField = QString());
    void StoreValue(const QString& ADefinition, const QString& AEntityID, const QString& AEntityType,
                    const QString& AValue);
    // A list with its items in the given order, assigned to the attribute when given.
    void StoreList(const QString& AListID, const QString& AName, const QStringList& AItems,
                   const QString& AAttributeID = QString());
};
