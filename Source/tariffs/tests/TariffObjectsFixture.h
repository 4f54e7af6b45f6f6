#pragma once

#include "ClientServerTest.h"

#include "Common/uQuorvelApplication.h"

#include <QString>

// The application of the tariff tests: numbered keys.
class TTariffTestApplication : public TQuorvelApplication
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTariffTestApplication(TComponent* AOwner = nullptr) : TQuorvelApplication(AOwner) {}
    QString GetNextID(const QString& ADefaultPrefix) override
    {
        return ADefaultPrefix + QStringLiteral("K%1").arg(++s_next);
    }
    static inline int s_next = 0;
};

// A logged-on client of an in-process server on a fresh database with the demonstration
// rows (the standard template, STD tariffs, the reserved items), the setting groups and an
// error-controller class in force.
class TariffObjectsTest : public ClientServerTest
{
protected:
    bool UsesSettingGroups() const override { return true; }
    const QMetaObject* ApplicationClass() const override { return &TTariffTestApplication::staticMetaObject; }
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
