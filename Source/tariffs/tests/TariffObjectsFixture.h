#pragma once

#include "ClientServerTest.h"

#include "TestApplication.h"

#include <QString>

// A logged-on client of an in-process server on a fresh database with the demonstration
// rows (the standard template, STD tariffs, the reserved items), the setting groups and an
// error-controller class in force.
class TariffObjectsTest : public ClientServerTest
{
protected:
    bool UsesSettingGroups() const override { return true; }
    const QMetaObject* ApplicationClass() const override
    {
        return TTestApplication::Class({.KeyInfix = QStringLiteral("K")});
    }
};

using TariffBackendTest = ClientServerBackendTest<TariffObjectsTest>;

// The seeded standard template and its rows.
namespace seed {
inline const QString Template = QStringLiteral("5d1a0c2e-7b3f-4e8a-9c10-000000000001");
inline QString Period(int ANo)
{
    return QStringLiteral("5d1a0c2e-7b3f-4e8a-9c10-000000000%1").arg(200 + ANo);
}
} // namespace seed
