/*
 * Exercises the one security manager a process may have, the actions that ask it for permission,
 * and the lookup of the window an object belongs to. The test manager answers from a static flag
 * and logs what it was asked, so a test can check both the decision and the identity behind the
 * question. A stub window supplies the names and record details that an action passes on as its
 * own. The fixture frees the manager before and after a test, because a leftover one would make
 * the next construction of a different class throw.
 */
#include "CommonTestSupport.h"

#include "Common/qmExceptions.h"
#include "Common/qmSecurityAction.h"
#include "Common/qmSecurityManager.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

// Answers every question with Allow and remembers what it was asked.
class TTestSecurityManager : public TqmSecurityManager
{
    Q_OBJECT
public:
    // SecurityManager() is handed a meta-object, and Qt can construct through a meta-object only
    // when the constructor is marked Q_INVOKABLE.
    Q_INVOKABLE explicit TTestSecurityManager(TComponent* AOwner = nullptr) : TqmSecurityManager(AOwner) {}
    // The flag is static, so a test can set the answer without holding the manager. It outlives
    // the manager, which is why SetUp puts it back to true.
    static bool& Allow()
    {
        static bool allow = true;
        return allow;
    }
    static QStringList& Asked()
    {
        static QStringList asked;
        return asked;
    }

protected:
    // Logs before it answers, so refused requests appear in the list as well as granted ones.
    bool DoHasAccess(ISecuredControl* AControl) override
    {
        Asked() << AControl->GetFormName() + u'.' + AControl->GetItemName();
        return Allow();
    }
};

// Serves as a second, different class to ask for. Its answer is not consulted, because the test
// expects the request for it to fail.
class TOtherSecurityManager : public TqmSecurityManager
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TOtherSecurityManager(TComponent* AOwner = nullptr) : TqmSecurityManager(AOwner) {}

protected:
    bool DoHasAccess(ISecuredControl*) override { return false; }
};

// A window with a security identity whose record the test changes.
class TSecuredTestWindow : public QWidget, public ISecuredControl
{
public:
    QString TopicId;
    // Changed during a test to show whether an action reads the number again or keeps the one it
    // read first.
    int Number = 7;
    QObject* GetOwnerForm() override { return nullptr; }
    QString GetItemName() override { return objectName(); }
    QString GetCaption() override { return QStringLiteral("Booking:"); }
    int GetFormNumber() override { return Number; }
    // Differs from GetCaption() so that a test can tell which of the two an action takes as its
    // form caption.
    QString GetFullCaption() override { return QStringLiteral("Booking:.Extra"); }
    QString GetFormCaption() override { return QString(); }
    QString GetFormName() override { return QString(); }
    QString GetReference() override { return QStringLiteral("C100"); }
    QString GetTopicId() override { return TopicId; }
    QString GetTopic() override { return QStringLiteral("Booking"); }
    bool GetForceSecurity() override { return false; }
    void SetForceSecurity(bool) override {}
    bool GetForceNote() override { return false; }
    void SetForceNote(bool) override {}
    bool GetForceAudit() override { return false; }
    void SetForceAudit(bool) override {}
};

class QmSecurityManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetFramework();
        FreeSecurityManager();
        TTestSecurityManager::Allow() = true;
        TTestSecurityManager::Asked().clear();
    }
    void TearDown() override { FreeSecurityManager(); }
};

TEST_F(QmSecurityManagerTest, IsOneManagerOfTheRegisteredClass)
{
    // The inner handler checks the message and rethrows, so that EXPECT_THROW still sees the
    // exception and can check its type. No class has been given yet, so there is nothing to
    // construct.
    EXPECT_THROW(
        {
            try {
                SecurityManager();
            } catch (const EqmSecurityManager& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("No SecurityManager class available to construct"));
                throw;
            }
        },
        EqmSecurityManager);
    // The first call that names a class constructs the manager. Later calls, with no class or with
    // the same one, must return this same pointer.
    TqmSecurityManager* manager = SecurityManager(&TTestSecurityManager::staticMetaObject);
    EXPECT_EQ(SecurityManager(), manager);
    EXPECT_EQ(SecurityManager(&TTestSecurityManager::staticMetaObject), manager);
    // Asking for another class throws instead of replacing the manager, and the message names the
    // class that already exists, not the one asked for.
    try {
        SecurityManager(&TOtherSecurityManager::staticMetaObject);
        FAIL() << "a second class was accepted";
    } catch (const EqmSecurityManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("SecurityManager of type TTestSecurityManager already constructed"));
    }
    // Constructing directly goes round SecurityManager(), so the base constructor has to refuse a
    // second instance itself.
    try {
        TTestSecurityManager second;
        FAIL() << "a second manager was made";
    } catch (const EqmSecurityManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TqmSecurityManager"));
    }
    // The failed attempts above must leave the first manager in place.
    EXPECT_EQ(SecurityManager(), manager);
}

TEST_F(QmSecurityManagerTest, ActionExecutesOnlyWhenAllowed)
{
    SecurityManager(&TTestSecurityManager::staticMetaObject);
    TSecuredTestWindow window;
    window.setObjectName(QStringLiteral("frmBooking"));
    auto* action = new TqmSecurityAction(&window);
    action->setObjectName(QStringLiteral("ac_Lock_Vehicle"));
    int triggered = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++triggered; });

    TTestSecurityManager::Allow() = false;
    EXPECT_FALSE(action->Execute());
    EXPECT_EQ(triggered, 0);
    TTestSecurityManager::Allow() = true;
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(triggered, 1);
    // One refused and one allowed call give two entries. The item name is the object name without
    // its underscores, so ac_Lock_Vehicle is asked about as acLockVehicle.
    EXPECT_EQ(TTestSecurityManager::Asked(),
              QStringList({QStringLiteral("frmBooking.acLockVehicle"), QStringLiteral("frmBooking.acLockVehicle")}));

    // With checking off the manager's refusal has no effect, so the count goes from 1 to 2.
    action->SetCheckSecurity(false);
    TTestSecurityManager::Allow() = false;
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(triggered, 2);
}

TEST_F(QmSecurityManagerTest, ActionIdentityComesFromItsNamesAndItsWindow)
{
    TSecuredTestWindow window;
    window.setObjectName(QStringLiteral("frmBooking"));
    // A plain object between window and action, so the owner form has to be found further up than
    // the direct parent.
    QObject panel(&window);
    auto* action = new TqmSecurityAction(&panel);
    action->setObjectName(QStringLiteral("ac_Print"));
    action->setText(QStringLiteral("&Print && Save_Now"));

    EXPECT_EQ(action->GetOwnerForm(), &window);
    EXPECT_EQ(action->GetItemName(), QStringLiteral("acPrint"));
    // The caption loses its underscore but keeps the ampersands as typed. The full caption also
    // resolves them: the single & goes and the doubled one becomes a literal &.
    EXPECT_EQ(action->GetCaption(), QStringLiteral("&Print && SaveNow"));
    EXPECT_EQ(action->GetFullCaption(), QStringLiteral("Print & SaveNow"));
    EXPECT_EQ(action->GetFormName(), QStringLiteral("frmBooking"));
    EXPECT_EQ(action->GetFormCaption(), QStringLiteral("Booking:.Extra"));
    EXPECT_EQ(action->GetFormNumber(), 1);
    // Zero makes the next read take the window's number, 7. That value is then kept, so changing
    // the window to 9 has no effect, unlike the topic id below.
    action->SetFormNumber(0);
    EXPECT_EQ(action->GetFormNumber(), 7);
    window.Number = 9;
    EXPECT_EQ(action->GetFormNumber(), 7);

    // The override replaces the item name acPrint but leaves the caption alone, while the suffix
    // is added to both after a dot.
    action->SetItemSuffix(QStringLiteral("Copy"));
    action->SetSecurityOverrideName(QStringLiteral("PrintAgreement"));
    EXPECT_EQ(action->GetItemName(), QStringLiteral("PrintAgreement.Copy"));
    EXPECT_EQ(action->GetFullCaption(), QStringLiteral("Print & SaveNow.Copy"));

    // The topic id follows the record the window shows, and keeps the last one it named
    // when the window has none.
    window.TopicId = QStringLiteral("B1");
    EXPECT_EQ(action->GetTopicId(), QStringLiteral("B1"));
    window.TopicId = QStringLiteral("B2");
    EXPECT_EQ(action->GetTopicId(), QStringLiteral("B2"));
    window.TopicId.clear();
    EXPECT_EQ(action->GetTopicId(), QStringLiteral("B2"));
    EXPECT_EQ(action->GetReference(), QStringLiteral("C100"));
    EXPECT_EQ(action->GetTopic(), QStringLiteral("Booking"));
}

TEST(SecuredOwnerFormTest, IsTheWindowTheThingSitsInElseTheImmediateOwner)
{
    QWidget window;
    QWidget panel(&window);
    QWidget control(&panel);
    EXPECT_EQ(SecuredOwnerForm(&control), &window);
    // A dialog opened over the window names its own controls.
    QWidget dialog(&window, Qt::Dialog);
    QWidget dialogPanel(&dialog);
    QWidget button(&dialogPanel);
    EXPECT_EQ(SecuredOwnerForm(&button), &dialog);
    // The search starts above the object itself, so a dialog belongs to the window it was opened
    // over although it is a window too.
    EXPECT_EQ(SecuredOwnerForm(&dialog), &window);
    QObject owner;
    QObject thing(&owner);
    // With no widget involved the direct parent is the answer, and an object without a parent
    // gives null.
    EXPECT_EQ(SecuredOwnerForm(&thing), &owner);
    EXPECT_EQ(SecuredOwnerForm(&owner), nullptr);
}

#include "qmSecurityTest.moc"
