#include "Source/uimanagers/uQuorvelUIManager.h"

#include <gtest/gtest.h>

namespace {

VCL_DECLARE_EXCEPTION(ETestBookingUIManager, EQuorvelUIManager)

class TTestBookingUIManager : public TQuorvelUIManagerOf<TTestBookingUIManager, ETestBookingUIManager>
{
    Q_OBJECT
public:
    explicit TTestBookingUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}
};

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

class TTestClientScreensManager : public TQuorvelUIManagerOf<TTestClientScreensManager>, public ITestClientScreens
{
    Q_OBJECT
public:
    explicit TTestClientScreensManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}
    QString EditClient(const QString& clientNo) override { return QStringLiteral("edit ") + clientNo; }
};

struct UIManagers : ::testing::Test
{
    ~UIManagers() override
    {
        TUIManagerRegistry::Unregister<ITestClientScreens>();
        FreeSingletonManager();
    }
};

}  // namespace

TEST_F(UIManagers, OneInstancePerClassWithTheDomainsOwnException)
{
    TTestBookingUIManager* booking = TTestBookingUIManager::GetInstance();
    ASSERT_NE(booking, nullptr);
    EXPECT_EQ(TTestBookingUIManager::GetInstance(), booking);
    EXPECT_EQ(booking->parent(), nullptr) << "made without owner on first use";
    EXPECT_NE(static_cast<TQuorvelUIManager*>(TTestClientUIManager::GetInstance()),
              static_cast<TQuorvelUIManager*>(booking))
        << "each domain has its own instance";

    try {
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
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("ITestClientScreens is not available yet")))
            << e.Message().toStdString();
    }

    TUIManagerRegistry::Register<ITestClientScreens>(
        [] { return static_cast<ITestClientScreens*>(TTestClientScreensManager::GetInstance()); });
    ITestClientScreens* screens = TUIManagerRegistry::Require<ITestClientScreens>();
    ASSERT_NE(screens, nullptr);
    EXPECT_EQ(screens->EditClient(QStringLiteral("C100")), QStringLiteral("edit C100"));
    EXPECT_EQ(TUIManagerRegistry::Find<ITestClientScreens>(), screens) << "the same singleton each time";

    TUIManagerRegistry::Unregister<ITestClientScreens>();
    EXPECT_EQ(TUIManagerRegistry::Find<ITestClientScreens>(), nullptr);
}

#include "QuorvelUIManagerTest.moc"
