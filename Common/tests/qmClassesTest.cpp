/*
 * Exercises the component framework: class registries, components made through their meta-objects,
 * managers limited to one per class, and the singleton manager that keeps and frees them. Each
 * fixture test starts with a fresh singleton manager and a registered controller class, without
 * which no component can be made, and frees them at the end. Whether an object was freed is seen
 * through a QPointer, which turns null when its object is deleted.
 */
#include "CommonTestSupport.h"

#include "Common/qmClasses.h"
#include "Common/qmComponentManager.h"
#include "Common/qmErrorController.h"
#include "Common/uSingleton.h"

#include <QPointer>
#include <gtest/gtest.h>

// Counts the calls of its two hooks. Created belongs to the object, but Destroyed is static,
// because it is read after the object is gone.
class TB : public TQmComponent
{
    Q_OBJECT
public:
    // Q_INVOKABLE lets Qt's meta-object call this constructor, which is what making a component
    // from a class known only at run time relies on.
    Q_INVOKABLE explicit TB(TComponent* AOwner = nullptr) : TQmComponent(AOwner) {}
    int Created = 0;
    static int& Destroyed()
    {
        static int n = 0;
        return n;
    }

protected:
    void DoCreate() override { ++Created; }
    void DoDestroy() override { ++Destroyed(); }
};

class TTestManager : public TQmComponentManager
{
    Q_OBJECT
public:
    // The class is handed up explicitly because, while a base constructor runs, the virtual
    // metaObject() does not yet give the derived class.
    explicit TTestManager(TComponent* AOwner = nullptr) : TQmComponentManager(AOwner, staticMetaObject) {}

protected:
    // Lets a subclass pass its own class up, so it is not taken for a second TTestManager.
    TTestManager(TComponent* AOwner, const QMetaObject& AClass) : TQmComponentManager(AOwner, AClass) {}
};

class TTestSubManager : public TTestManager
{
    Q_OBJECT
public:
    explicit TTestSubManager(TComponent* AOwner = nullptr) : TTestManager(AOwner, staticMetaObject) {}
};

class qmClassesTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetFramework(); }
    void TearDown() override { FreeSingletonManager(); }
};

// Lookup ignores case, but removal needs the registered spelling: "client" finds CLIENT yet does
// not unregister it.
TEST_F(qmClassesTest, RegistryLooksUpIgnoringCaseButUnregistersExactly)
{
    TQmClassRegistry registry;
    registry.RegisterClass(QStringLiteral("CLIENT"), &TB::staticMetaObject);

    ASSERT_TRUE(registry.IsRegistered(QStringLiteral("client")));
    auto* found = qobject_cast<TqmClassRegistration*>(registry.FindRegistration(QStringLiteral("client")));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Name(), QStringLiteral("CLIENT"));
    EXPECT_EQ(found->ClassRef(), &TB::staticMetaObject);
    EXPECT_EQ(found->Registry(), &registry);
    EXPECT_EQ(found->Owner(), &registry);

    // Shows that unregistering deletes the registration and does not merely take it off the list.
    // The pointer found must not be used afterwards.
    QPointer<TqmRegistration> watch(found);
    EXPECT_FALSE(registry.Unregister(QStringLiteral("client")));
    EXPECT_EQ(registry.GetCount(), 1);
    EXPECT_TRUE(registry.Unregister(QStringLiteral("CLIENT")));
    EXPECT_EQ(registry.GetCount(), 0);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(registry.FindRegistration(QStringLiteral("CLIENT")), nullptr);
}

// A registration needs both a name and a class; each case leaves out one of them.
TEST_F(qmClassesTest, RegisterClassRefusesIncompleteDetails)
{
    struct Case
    {
        QString name;
        TComponentClass cls;
    };
    const Case cases[] = {{QString(), &TB::staticMetaObject}, {QStringLiteral("X"), nullptr}};
    TQmClassRegistry registry;
    for (const Case& c : cases) {
        try {
            registry.RegisterClass(c.name, c.cls);
            ADD_FAILURE() << "no exception for " << c.name.toStdString();
        } catch (const EQmException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid Registration Details"));
        }
    }
    // A refused call must not leave a half-filled registration behind.
    EXPECT_EQ(registry.GetCount(), 0);
}

TEST_F(qmClassesTest, RegistryMakesRegistrationsOfItsClassAndClearFreesThem)
{
    // Without a class argument the registry makes plain TqmRegistration objects; the custom one
    // below makes those of the class it was given.
    TQmRegistry plain;
    TqmRegistration* r = plain.CreateRegistration();
    EXPECT_STREQ(r->metaObject()->className(), "TqmRegistration");
    // Once added, the registration belongs to the registry, and Clear deletes it.
    plain.AddRegistration(QStringLiteral("a"), r);

    TQmRegistry custom(nullptr, &TqmClassRegistration::staticMetaObject);
    EXPECT_STREQ(custom.CreateRegistration()->metaObject()->className(), "TqmClassRegistration");

    QPointer<TqmRegistration> watch(r);
    plain.Clear();
    EXPECT_EQ(plain.GetCount(), 0);
    EXPECT_TRUE(watch.isNull());
}

TEST_F(qmClassesTest, DisplayNameIsNameColonClassName)
{
    auto* b = TQmComponent::Create<TB>(nullptr);
    b->SetName(QStringLiteral("A"));
    EXPECT_EQ(b->GetDisplayName(), QStringLiteral("A:TB"));
    EXPECT_EQ(b->Created, 1);
    ASSERT_NE(b->ErrorController(), nullptr);
    // The count runs on across tests in the process, so it is compared with its value just before
    // Free.
    const int destroyed = TB::Destroyed();
    b->Free();
    EXPECT_EQ(TB::Destroyed(), destroyed + 1);
}

// Making a component from its meta-object must run DoCreate exactly once, as Create does, and set
// the owner. TComponent itself is refused, since it is not a TQmComponent.
TEST_F(qmClassesTest, VirtualConstructorRunsDoCreateAndRefusesOtherClasses)
{
    TComponent owner;
    auto* b = qobject_cast<TB*>(TQmComponent::CreateComponent(&TB::staticMetaObject, &owner));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Created, 1);
    EXPECT_EQ(b->Owner(), &owner);
    EXPECT_THROW(TQmComponent::CreateComponent(&TComponent::staticMetaObject, &owner), EInvalidCast);
}

TEST_F(qmClassesTest, ComponentNamesItsControllerAfterTheApplicationTitle)
{
    // The list of names is static and survives the framework reset, so names from earlier
    // components are dropped first.
    TTestErrorController::Names().clear();
    TQmComponent component;
    ASSERT_EQ(TTestErrorController::Names().size(), 1);
    EXPECT_EQ(TTestErrorController::Names().first(), QStringLiteral("common_tests.TQmComponent"));
}

// The instance is kept per exact class: the sub manager is also a TTestManager, but asking for it
// must give an object of its own.
TEST_F(qmClassesTest, GetInstanceGivesOneInstancePerClass)
{
    TTestManager* first = TQmComponentManager::GetInstance<TTestManager>();
    EXPECT_EQ(TQmComponentManager::GetInstance<TTestManager>(), first);
    TTestSubManager* sub = TQmComponentManager::GetInstance<TTestSubManager>();
    EXPECT_NE(static_cast<TTestManager*>(sub), first);
    EXPECT_STREQ(sub->metaObject()->className(), "TTestSubManager");
}

TEST_F(qmClassesTest, SecondManagerOfAClassIsASingletonViolation)
{
    TQmComponentManager::GetInstance<TTestManager>();
    try {
        TTestManager second;
        FAIL() << "a second manager was made";
    } catch (const EqmSingletonManager&) {
        FAIL() << "the wrong class of exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TTestManager"));
    }
    // The refused second manager must neither replace the first in the list nor remove it.
    EXPECT_EQ(SingletonManager()->FindByClassName(QStringLiteral("TTestManager")),
              TQmComponentManager::GetInstance<TTestManager>());
}

TEST_F(qmClassesTest, SingletonManagerRefusesTheSameComponentTwiceAndASecondManager)
{
    TComponent component;
    SingletonManager()->RegisterSingleton(&component);
    try {
        SingletonManager()->RegisterSingleton(&component);
        FAIL();
    } catch (const EqmSingletonManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TComponent"));
    }
    try {
        TqmSingletonManager second;
        FAIL();
    } catch (const EqmSingletonManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TqmSingletonManager"));
    }
    // The lock is free again after the refusal.
    SingletonManager()->Lock();
    SingletonManager()->Unlock();
}

// Unlike the class registry, this lookup respects case.
TEST_F(qmClassesTest, FindByClassNameIsExact)
{
    TQmComponentManager::GetInstance<TTestManager>();
    EXPECT_NE(SingletonManager()->FindByClassName(QStringLiteral("TTestManager")), nullptr);
    EXPECT_EQ(SingletonManager()->FindByClassName(QStringLiteral("ttestmanager")), nullptr);
}

TEST_F(qmClassesTest, FreeingTheSingletonManagerFreesEveryManager)
{
    QPointer<TTestManager> manager(TQmComponentManager::GetInstance<TTestManager>());
    // The singleton manager is watched as well, since the call frees it together with the managers
    // it holds.
    QPointer<TqmSingletonManager> singletons(SingletonManager());
    FreeSingletonManager();
    EXPECT_TRUE(manager.isNull());
    EXPECT_TRUE(singletons.isNull());

    TTestManager* fresh = TQmComponentManager::GetInstance<TTestManager>();
    // The new object may get the address of the old one, so it is not compared with the old
    // pointer; its place in the new manager's list is checked instead.
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(SingletonManager()->FindByClassName(QStringLiteral("TTestManager")), fresh);
}

// A manager can be deleted by its owner before the singleton manager goes. It has to leave the
// list then, or freeing the singletons would delete it a second time.
TEST_F(qmClassesTest, ManagerFreedByItsOwnerLeavesTheList)
{
    auto* owner = new TComponent();
    auto* manager = new TTestManager(owner);
    EXPECT_EQ(SingletonManager()->FindByClassName(QStringLiteral("TTestManager")), manager);
    delete owner;
    EXPECT_EQ(SingletonManager()->FindByClassName(QStringLiteral("TTestManager")), nullptr);
    EXPECT_NO_THROW(FreeSingletonManager());
}

// CreateInstance is the hook through which GetInstance makes the object, so Made counts real
// creations and not requests.
class TCountedSingleton : public TSingleton
{
public:
    static int& Made()
    {
        static int n = 0;
        return n;
    }
    static TCountedSingleton* CreateInstance()
    {
        ++Made();
        return new TCountedSingleton();
    }
};

class TOtherSingleton : public TSingleton
{
public:
    static TOtherSingleton* CreateInstance() { return new TOtherSingleton(); }
};

TEST(TSingletonTest, CreatesOnceAndKeepsOnePerClass)
{
    TCountedSingleton* a = TSingleton::GetInstance<TCountedSingleton>();
    // Taken after the first request, so the check holds even if the instance was already made
    // earlier in the process.
    const int made = TCountedSingleton::Made();
    EXPECT_EQ(TSingleton::GetInstance<TCountedSingleton>(), a);
    EXPECT_EQ(TCountedSingleton::Made(), made);
    // Both are cast to the shared base because pointers to unrelated classes cannot be compared
    // directly.
    EXPECT_NE(static_cast<TSingleton*>(TSingleton::GetInstance<TOtherSingleton>()), static_cast<TSingleton*>(a));
}

#include "qmClassesTest.moc"
