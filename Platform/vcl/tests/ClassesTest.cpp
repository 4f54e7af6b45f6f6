/*
 * Checks the ownership rules of TComponent: a component joins its owner's list on construction,
 * can be looked up there by index or name, and is freed with it. The owners live on the stack and
 * most other components come from new, so leaving a scope is what triggers the frees. TTracked
 * writes its name to a log that outlives the owner, so the order of frees can be compared once the
 * owner is gone.
 */
#include "vcl/Classes.h"
#include "vcl/Exceptions.h"

#include "QtPrinters.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Records its own destruction so that the order of frees can be checked.
class TTracked : public TComponent
{
public:
    // The log is borrowed, not owned, and is written to in the destructor, so it must outlive the
    // component.
    TTracked(TComponent* owner, const QString& name, QStringList* log) : TComponent(owner), m_log(log)
    {
        SetName(name);
    }
    // The name can still be read here because the TComponent part is destroyed only after this
    // body has run.
    ~TTracked() override { m_log->append(Name()); }

private:
    QStringList* m_log;
};

} // namespace

TEST(TComponentTest, OwnerKeepsComponentsInCreationOrderAndFindsThemIgnoringCase)
{
    TComponent owner;
    auto* a = new TComponent(&owner);
    a->SetName(QStringLiteral("edtName"));
    auto* b = new TComponent(&owner);
    b->SetName(QStringLiteral("btnOK"));
    auto* unnamed = new TComponent(&owner);

    ASSERT_EQ(owner.ComponentCount(), 3);
    EXPECT_EQ(owner.Components(0), a);
    EXPECT_EQ(owner.Components(1), b);
    EXPECT_EQ(owner.Components(2), unnamed);
    EXPECT_EQ(b->ComponentIndex(), 1);
    EXPECT_EQ(a->Owner(), &owner);
    EXPECT_EQ(a->parent(), &owner);
    EXPECT_EQ(a->objectName(), QStringLiteral("edtName"));

    EXPECT_EQ(owner.FindComponent(QStringLiteral("EDTNAME")), a);
    EXPECT_EQ(owner.FindComponent(QStringLiteral("btnok")), b);
    EXPECT_EQ(owner.FindComponent(QStringLiteral("missing")), nullptr);
    // The unnamed component also has an empty name, yet an empty search must not return it.
    EXPECT_EQ(owner.FindComponent(QString()), nullptr);
    // Valid indexes run from 0 to ComponentCount() - 1, here 0 to 2.
    EXPECT_THROW(owner.Components(3), EListError);
}

TEST(TComponentTest, NameRules)
{
    TComponent owner;
    auto* a = new TComponent(&owner);
    a->SetName(QStringLiteral("Panel1"));
    auto* b = new TComponent(&owner);

    struct Case
    {
        const char* name;
        const char* error;
    };
    // Clashes ignore case, and the message quotes the name as it was passed, not as its holder
    // spells it.
    const Case cases[] = {
        {"panel1", "A component named panel1 already exists"},    {"PANEL1", "A component named PANEL1 already exists"},
        {"1abc", "'1abc' is not a valid component name"},         {"a b", "'a b' is not a valid component name"},
        {"frm.Edit", "'frm.Edit' is not a valid component name"},
    };
    for (const Case& c : cases) {
        try {
            b->SetName(QString::fromUtf8(c.name));
            ADD_FAILURE() << "no error for " << c.name;
        } catch (const EComponentError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.error));
        }
        // A refused name must leave the component as it was, so every case starts from an unnamed
        // b.
        EXPECT_EQ(b->Name(), QString()) << c.name;
    }

    // Valid names, a case change of its own name and going back to no name are accepted.
    b->SetName(QStringLiteral("_Panel_2"));
    a->SetName(QStringLiteral("PANEL1"));
    EXPECT_EQ(a->Name(), QStringLiteral("PANEL1"));
    a->SetName(QString());
    auto* c = new TComponent(&owner);
    c->SetName(QStringLiteral("Panel1")); // free again once a lost it
    EXPECT_EQ(owner.FindComponent(QStringLiteral("panel1")), c);

    // Components without owner may share a name.
    TComponent x, y;
    x.SetName(QStringLiteral("Same"));
    y.SetName(QStringLiteral("Same"));
}

TEST(TComponentTest, ComponentFreedBeforeItsOwnerLeavesTheList)
{
    QStringList log;
    // QPointer turns null when its object is destroyed, so it can be tested after the owner's
    // scope without touching freed memory.
    QPointer<TComponent> third;
    {
        TComponent owner;
        auto* first = new TTracked(&owner, QStringLiteral("First"), &log);
        new TTracked(&owner, QStringLiteral("Second"), &log);
        third = new TTracked(&owner, QStringLiteral("Third"), &log);

        // Removal closes the gap: Second moves from index 1 to index 0.
        delete first;
        ASSERT_EQ(owner.ComponentCount(), 2);
        EXPECT_EQ(owner.Components(0)->Name(), QStringLiteral("Second"));
        EXPECT_EQ(owner.FindComponent(QStringLiteral("First")), nullptr);
        EXPECT_EQ(log, QStringList{QStringLiteral("First")});
    }
    // The owner frees the rest, last first, exactly once.
    EXPECT_EQ(log, (QStringList{QStringLiteral("First"), QStringLiteral("Third"), QStringLiteral("Second")}));
    EXPECT_TRUE(third.isNull());
}

TEST(TComponentTest, ComponentsOfOwnedComponentsAreFreedToo)
{
    QStringList log;
    {
        TComponent owner;
        auto* parent = new TTracked(&owner, QStringLiteral("Parent"), &log);
        new TTracked(parent, QStringLiteral("Child"), &log);
        new TTracked(&owner, QStringLiteral("Sibling"), &log);
    }
    // Sibling was created after Parent and so goes first. Parent logs before Child because its own
    // destructor body runs before the base destructor, which frees what it owns.
    EXPECT_EQ(log, (QStringList{QStringLiteral("Sibling"), QStringLiteral("Parent"), QStringLiteral("Child")}));
}

TEST(TComponentTest, InsertAndRemoveComponentMoveOwnership)
{
    TComponent first, second;
    auto* c = new TComponent(&first);
    c->SetName(QStringLiteral("Edit1"));

    // No RemoveComponent is needed first: inserting also takes the component out of its former
    // owner's list.
    second.InsertComponent(c);
    EXPECT_EQ(first.ComponentCount(), 0);
    ASSERT_EQ(second.ComponentCount(), 1);
    EXPECT_EQ(c->Owner(), &second);
    EXPECT_EQ(c->parent(), &second);

    // A clash with a name already owned is refused and leaves the component where it was.
    auto* clash = new TComponent(&first);
    // The name is free within first because Edit1 has already moved to second, so the clash arises
    // only on the insert.
    clash->SetName(QStringLiteral("EDIT1"));
    EXPECT_THROW(second.InsertComponent(clash), EComponentError);
    EXPECT_EQ(clash->Owner(), &first);

    second.RemoveComponent(c);
    EXPECT_EQ(second.ComponentCount(), 0);
    EXPECT_EQ(c->Owner(), nullptr);
    EXPECT_EQ(c->parent(), nullptr);
    delete c; // owned by nobody: freed by hand
}

TEST(TComponentTest, TagHoldsAPointerSizedValue)
{
    TComponent c;
    EXPECT_EQ(c.Tag(), 0);
    int value = 0;
    // The address survives the round trip only if the tag is at least as wide as a pointer.
    c.SetTag(reinterpret_cast<intptr_t>(&value));
    EXPECT_EQ(reinterpret_cast<int*>(c.Tag()), &value);
    c.SetTag(-7);
    EXPECT_EQ(c.Tag(), -7);
}
