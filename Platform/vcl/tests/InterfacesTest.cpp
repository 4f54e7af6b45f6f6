/*
 * Checks how TIntf counts references, casts between interfaces and frees an object with its last
 * reference. TSquare is the probe: it implements IShape and INamed, and its destructor adds one to
 * a counter owned by the test, so a deletion shows without touching the freed object. IUnrelated
 * is implemented by nothing here, which gives the casts a case that must fail.
 */
#include "vcl/Interfaces.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

class IShape : public virtual IInterface
{
public:
    virtual int Area() const = 0;
};

class INamed : public virtual IInterface
{
public:
    virtual QString Name() const = 0;
};

class IUnrelated : public virtual IInterface
{
public:
    virtual void Nothing() = 0;
};

// The virtual bases let IShape and INamed share one IInterface, so converting to it is not
// ambiguous.
class TSquare : public TInterfacedObject, public IShape, public INamed
{
public:
    TSquare(int side, int* freed) : m_side(side), m_freed(freed) {}
    ~TSquare() override { ++*m_freed; }
    int Area() const override { return m_side * m_side; }
    QString Name() const override { return QStringLiteral("square"); }

private:
    int m_side;
    // Not owned. The counter must outlive the object, so tests declare it before their references.
    int* m_freed;
};

} // namespace

TEST(InterfacesTest, ObjectIsFreedWithItsLastReference)
{
    int freed = 0;
    // Holds no reference. It may be used only while a TIntf keeps the object alive, so after the
    // block only the counter is read.
    auto* square = new TSquare(3, &freed);
    {
        TIntf<IShape> a(square);
        EXPECT_EQ(square->RefCount(), 1);
        {
            TIntf<IShape> b = a; // copy
            EXPECT_EQ(square->RefCount(), 2);
            TIntf<IShape> c = std::move(b); // move: no new reference
            EXPECT_EQ(square->RefCount(), 2);
            EXPECT_FALSE(b);
            TIntf<IShape> d;
            d = c; // copy assignment
            EXPECT_EQ(square->RefCount(), 3);
            d = d; // self-assignment keeps the count
            EXPECT_EQ(square->RefCount(), 3);
            c = nullptr;
            // Left are a and d; b was emptied by the move.
            EXPECT_EQ(square->RefCount(), 2);
        }
        EXPECT_EQ(square->RefCount(), 1);
        EXPECT_EQ(freed, 0);
        EXPECT_EQ(a->Area(), 9);
    }
    EXPECT_EQ(freed, 1);
}

TEST(InterfacesTest, ReassignmentReleasesTheOldObject)
{
    int freed = 0;
    TIntf<IShape> shape(new TSquare(1, &freed));
    shape = new TSquare(2, &freed);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(shape->Area(), 4);
    TIntf<IShape> other(new TSquare(5, &freed));
    // The square of side 2 is released, and the one of side 5 changes hands without being freed.
    shape = std::move(other);
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(shape->Area(), 25);
    shape = nullptr;
    EXPECT_EQ(freed, 3);
}

TEST(InterfacesTest, SupportsAndHardCast)
{
    int freed = 0;
    TIntf<IShape> shape(new TSquare(2, &freed));

    TIntf<INamed> named;
    ASSERT_TRUE(Supports(shape, named));
    EXPECT_EQ(named->Name(), QStringLiteral("square"));
    EXPECT_TRUE(Supports<INamed>(shape));

    TIntf<IUnrelated> unrelated;
    EXPECT_FALSE(Supports(shape, unrelated));
    EXPECT_FALSE(unrelated);
    EXPECT_FALSE(Supports<IUnrelated>(shape));

    EXPECT_EQ(shape.As<INamed>()->Name(), QStringLiteral("square"));
    try {
        shape.As<IUnrelated>();
        ADD_FAILURE() << "no cast error";
    } catch (const EIntfCastError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Interface not supported"));
    }
    // Casting an empty reference gives an empty one; only a real object of the wrong type raises.
    EXPECT_FALSE(TIntf<IShape>().As<IUnrelated>());
    TIntf<IShape> none;
    EXPECT_FALSE(Supports(none, named));
    EXPECT_FALSE(named); // cleared by the failed Supports

    TIntf<IInterface> base = shape; // upcast
    EXPECT_TRUE(Supports<IShape>(base));
    shape = nullptr;
    named = nullptr;
    // The reference in base alone keeps the object alive.
    EXPECT_EQ(freed, 0);
    base = nullptr;
    EXPECT_EQ(freed, 1);
}

TEST(InterfacesTest, CountIsThreadSafe)
{
    int freed = 0;
    TIntf<IShape> shape(new TSquare(1, &freed));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Captured by value, so each thread holds its own reference while it copies.
        threads.emplace_back([shape] {
            for (int i = 0; i < 10000; ++i) {
                TIntf<IShape> copy = shape;
                (void)copy;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    // Must follow the joins, when the captured references are gone. A lost update would leave
    // another count.
    EXPECT_EQ(dynamic_cast<TSquare*>(shape.get())->RefCount(), 1);
    shape = nullptr;
    EXPECT_EQ(freed, 1);
}
