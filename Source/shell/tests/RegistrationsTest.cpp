/*
 * Checks that a registration list takes back what it registered, both on destruction and on Clear,
 * by asking the shared registries before and after. Those registries outlive a single test, so
 * each test has to leave them as it found them: a leftover "acProbe" would make the next
 * registration of that name throw.
 */
#include "Source/shell/uRegistrations.h"

#include <gtest/gtest.h>

namespace {

class IProbe
{
public:
    virtual ~IProbe() = default;
};

class TProbe : public IProbe
{};

TEST(RegistrationsTest, TheListUndoesEveryRegistrationInReverseOrder)
{
    // Declared outside the inner block, because the shutdown steps use these two while the list is
    // being destroyed.
    TProbe probe;
    QStringList undone;
    {
        TRegistrations registrations;
        registrations.OnShutdown([&undone] { undone << QStringLiteral("first step"); });
        registrations.Interface<IProbe>([&probe] { return &probe; });
        registrations.Entry(QStringLiteral("acProbe"), [](QWidget*) {});
        registrations.OnShutdown([&undone, &probe] {
            // Runs before the interface and the entry go.
            undone << QStringLiteral("last step");
            EXPECT_TRUE(TEntryPointRegistry::Instance().IsRegistered(QStringLiteral("acProbe")));
            EXPECT_EQ(TUIManagerRegistry::Find<IProbe>(), &probe);
        });
        // Two shutdown steps, one interface and one entry make 4: a plain step counts like a
        // registration.
        EXPECT_EQ(registrations.Count(), 4u);
        EXPECT_EQ(TUIManagerRegistry::Find<IProbe>(), &probe);
        EXPECT_TRUE(TEntryPointRegistry::Instance().IsRegistered(QStringLiteral("acProbe")));
    }
    EXPECT_EQ(TUIManagerRegistry::Find<IProbe>(), nullptr);
    EXPECT_FALSE(TEntryPointRegistry::Instance().IsRegistered(QStringLiteral("acProbe")));
    // The four items are undone as 4, 3, 2, 1, so the step added last reports first.
    EXPECT_EQ(undone, (QStringList{QStringLiteral("last step"), QStringLiteral("first step")}));
}

TEST(RegistrationsTest, ClearLeavesAnEmptyListThatCanRegisterAgain)
{
    TProbe probe;
    TRegistrations registrations;
    registrations.Interface<IProbe>([&probe] { return &probe; });
    registrations.Clear();
    EXPECT_EQ(registrations.Count(), 0u);
    EXPECT_EQ(TUIManagerRegistry::Find<IProbe>(), nullptr);
    // Shows that Clear does not use the list up.
    registrations.Entry(QStringLiteral("acProbe"), [](QWidget*) {});
    registrations.Clear();
    EXPECT_FALSE(TEntryPointRegistry::Instance().IsRegistered(QStringLiteral("acProbe")));
}

TEST(RegistrationsTest, AfterLogOnHooksRunInOrderWithTheSiteUntilTheirTokensGo)
{
    QStringList ran;
    // Hooks from elsewhere may already be present, so the final count is compared with this one
    // and not with zero.
    const int before = TAfterLogOnHooks::Instance().Count();
    {
        TRegistrations registrations;
        registrations.AfterLogOn([&](const QString& ASite) { ran << QStringLiteral("first:") + ASite; });
        registrations.AfterLogOn([&](const QString& ASite) { ran << QStringLiteral("second:") + ASite; });
        TAfterLogOnHooks::Instance().Run(QStringLiteral("HQ"));
        TAfterLogOnHooks::Instance().Run(QStringLiteral("NTH"));
    }
    // The tokens went with the list, so "STH" must not appear in the result.
    TAfterLogOnHooks::Instance().Run(QStringLiteral("STH"));
    EXPECT_EQ(ran, (QStringList{"first:HQ", "second:HQ", "first:NTH", "second:NTH"}));
    EXPECT_EQ(TAfterLogOnHooks::Instance().Count(), before);
}

} // namespace
