/*
 * Tests the per-class singletons behind the UI managers and the registry through which one domain
 * reaches another by its interface. Small managers built on the production template stand in for
 * real domains. A registration lasts as long as the token returned for it: the tests nest, reset,
 * move and overwrite tokens and read the registry after each step to see which getter is in force.
 * The singletons are shared between tests, so the fixture frees them when a test ends.
 */
#include "Source/uimanagers/uQuorvelUIManager.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

VCL_DECLARE_EXCEPTION(ETestBookingUIManager, EQuorvelUIManager)

class TTestBookingUIManager : public TQuorvelUIManagerOf<TTestBookingUIManager, ETestBookingUIManager>
{
    Q_OBJECT
public:
    explicit TTestBookingUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}
};

// Names no exception class of its own, so the refusal of a second instance is caught below as
// EQuorvelUIManager.
class TTestClientUIManager : public TQuorvelUIManagerOf<TTestClientUIManager>
{
    Q_OBJECT
public:
    explicit TTestClientUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}
};

// What an earlier caller asks of a domain that is built later.
class ITestClientScreens
{
public:
    virtual ~ITestClientScreens() = default;
    virtual QString EditClient(const QString& clientNo) = 0;
};

// The manager base and the interface are unrelated bases of this class, so a getter has to convert
// the instance to ITestClientScreens.
class TTestClientScreensManager : public TQuorvelUIManagerOf<TTestClientScreensManager>, public ITestClientScreens
{
    Q_OBJECT
public:
    explicit TTestClientScreensManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}
    QString EditClient(const QString& clientNo) override { return QStringLiteral("edit ") + clientNo; }
};

struct UIManagers : ::testing::Test
{
    // gtest builds a fresh fixture for each test, so this runs after every test body and keeps
    // instances made in one test out of the next.
    ~UIManagers() override { FreeSingletonManager(); }
};

TEST_F(UIManagers, OneInstancePerClassWithTheDomainsOwnException)
{
    TTestBookingUIManager* booking = TTestBookingUIManager::GetInstance();
    ASSERT_NE(booking, nullptr);
    EXPECT_EQ(TTestBookingUIManager::GetInstance(), booking);
    EXPECT_EQ(booking->parent(), nullptr) << "made without owner on first use";
    // Pointers to two unrelated classes cannot be compared, hence the casts to their common base.
    EXPECT_NE(static_cast<TQuorvelUIManager*>(TTestClientUIManager::GetInstance()),
              static_cast<TQuorvelUIManager*>(booking))
        << "each domain has its own instance";

    try {
        // The constructor is expected to throw, and C++ then releases the storage itself, so the
        // unused result leaks nothing.
        new TTestBookingUIManager(nullptr);
        FAIL() << "a second instance must be refused";
    } catch (const ETestBookingUIManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TTestBookingUIManager"));
    }
    try {
        new TTestClientUIManager(nullptr);
        FAIL() << "a second instance must be refused";
    } catch (const EQuorvelUIManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TTestClientUIManager"));
    }
    EXPECT_EQ(TTestBookingUIManager::GetInstance(), booking) << "the refused one left the registered one in place";
}

TEST_F(UIManagers, ALaterDomainIsReachedThroughTheInterfaceItRegisters)
{
    EXPECT_EQ(TUIManagerRegistry::Find<ITestClientScreens>(), nullptr);
    try {
        TUIManagerRegistry::Require<ITestClientScreens>();
        FAIL() << "an unregistered interface is not available";
    } catch (const EQuorvelUIManager& e) {
        // Only the end of the message is compared, which leaves its beginning free to change.
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("ITestClientScreens is not available yet")))
            << e.Message().toStdString();
    }

    // The token has to be kept in a variable: a discarded one would be destroyed at once and take
    // the registration with it.
    TRegistration testClientScreensRegistration = TUIManagerRegistry::Register<ITestClientScreens>(
        [] { return static_cast<ITestClientScreens*>(TTestClientScreensManager::GetInstance()); });
    ITestClientScreens* screens = TUIManagerRegistry::Require<ITestClientScreens>();
    ASSERT_NE(screens, nullptr);
    EXPECT_EQ(screens->EditClient(QStringLiteral("C100")), QStringLiteral("edit C100"));
    EXPECT_EQ(TUIManagerRegistry::Find<ITestClientScreens>(), screens) << "the same singleton each time";

    // Only the registration ends here; the test does not free the manager behind it.
    testClientScreensRegistration.Reset();
    EXPECT_EQ(TUIManagerRegistry::Find<ITestClientScreens>(), nullptr);
}

// Two stand-ins for one interface, told apart by what they answer.
class TNamedClientScreens : public ITestClientScreens
{
public:
    explicit TNamedClientScreens(QString AName) : m_name(std::move(AName)) {}
    QString EditClient(const QString&) override { return m_name; }

private:
    QString m_name;
};

// Reduces the registry's state to one string: the answer of the object in force, or "-" when Find
// gives null, be it for want of a registration or because the getter is empty.
QString Current()
{
    ITestClientScreens* screens = TUIManagerRegistry::Find<ITestClientScreens>();
    return screens ? screens->EditClient(QString()) : QStringLiteral("-");
}

TEST_F(UIManagers, ARegistrationTokenRemovesItsOwnRegistrationAndNoOther)
{
    // The getters capture these two by reference, so they are declared before all tokens and
    // outlive them.
    TNamedClientScreens first(QStringLiteral("first")), second(QStringLiteral("second"));
    {
        const TRegistration a = TUIManagerRegistry::Register<ITestClientScreens>([&] { return &first; });
        EXPECT_EQ(Current(), QStringLiteral("first"));
        {
            const TRegistration b = TUIManagerRegistry::Register<ITestClientScreens>([&] { return &second; });
            EXPECT_EQ(Current(), QStringLiteral("second")) << "the later registration is in force";
        }
        EXPECT_EQ(Current(), QStringLiteral("first")) << "its token gone, the earlier one is back";
        {
            const TRegistration hidden = TUIManagerRegistry::Register<ITestClientScreens>(nullptr);
            EXPECT_EQ(Current(), QStringLiteral("-")) << "an empty getter hides the earlier one";
        }
        EXPECT_EQ(Current(), QStringLiteral("first"));
    }
    EXPECT_EQ(Current(), QStringLiteral("-"));

    // Released out of order: the earlier token takes only its own registration away.
    TRegistration a = TUIManagerRegistry::Register<ITestClientScreens>([&] { return &first; });
    // With b registered over a, resetting a must not bring "first" back or disturb "second".
    TRegistration b = TUIManagerRegistry::Register<ITestClientScreens>([&] { return &second; });
    a.Reset();
    EXPECT_EQ(Current(), QStringLiteral("second"));
    a.Reset();
    EXPECT_EQ(Current(), QStringLiteral("second")) << "a second reset removes nothing more";

    // Moved, the duty moves with it; the moved-from token removes nothing.
    TRegistration moved = std::move(b);
    EXPECT_FALSE(b.Active());
    b.Reset();
    EXPECT_EQ(Current(), QStringLiteral("second"));
    // Since a is already reset, no earlier registration is left to come back, and the result is
    // "-" and not "first".
    moved = TRegistration();
    EXPECT_EQ(Current(), QStringLiteral("-")) << "assigning over a token removes what it held";
}

TEST_F(UIManagers, AListRemovesItsRegistrationsLastFirst)
{
    // Declared outside the block because the callbacks write to it while the list is being
    // destroyed, and the test reads it afterwards.
    QStringList undone;
    {
        TRegistrationList list;
        // The name is captured by value, as the loop variable is gone when the callback runs; the
        // literal it points to lives on.
        for (const char* name : {"a", "b", "c"})
            list.Add(TRegistration([&undone, name] { undone << QString::fromLatin1(name); }));
        // A clear step takes a place in the same order as the tokens: 3 registrations and 1 step
        // make 4, and the step, added last, runs first.
        list.OnClear([&undone] { undone << QStringLiteral("step"); });
        EXPECT_EQ(list.Count(), 4u);
    }
    EXPECT_EQ(undone,
              (QStringList{QStringLiteral("step"), QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
}

} // namespace

#include "QuorvelUIManagerTest.moc"
