/*
 * Exercises the lifetime rules of a WeakDelegate. A target that is itself a QObject, or is handed
 * over with a separate QObject as its lifetime, reads as null once that QObject is destroyed. A
 * target with neither is returned as it was given, so its caller must keep it alive.
 */
#include "platform/views/WeakDelegate.h"

#include <QtCore/QObject>

#include <gtest/gtest.h>

#include <memory>

namespace weakdelegatetest {

namespace {

using platform::WeakDelegate;

class Listener {
public:
    virtual ~Listener() = default;
};

class PlainListener : public Listener {};

// The QObject base is what ties a delegate held as a Listener to the object's destruction.
class ObjectListener : public QObject, public Listener {};

TEST(WeakDelegateTest, EmptyReadsAsNothing) {
    const WeakDelegate<Listener> empty;
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_FALSE(empty.isWatched());
    EXPECT_FALSE(empty.expired());
}

TEST(WeakDelegateTest, PlainObjectIsTakenOnTrust) {
    PlainListener plain;
    WeakDelegate<Listener> held;
    held.reset(&plain);
    EXPECT_EQ(held.get(), &plain);
    EXPECT_FALSE(held.isWatched());
    EXPECT_FALSE(held.expired());
}

TEST(WeakDelegateTest, DestroyedQObjectIsForgotten) {
    auto object = std::make_unique<ObjectListener>();
    WeakDelegate<Listener> held;
    held.reset(object.get());
    EXPECT_EQ(held.get(), object.get());
    EXPECT_TRUE(held.isWatched());
    object.reset();
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_TRUE(held.expired());
    // Staying watched after the target dies is what tells an expired delegate from an empty one.
    EXPECT_TRUE(held.isWatched());
}

TEST(WeakDelegateTest, ResettingDropsTheWatch) {
    auto object = std::make_unique<ObjectListener>();
    WeakDelegate<Listener> held;
    held.reset(object.get());
    object.reset();
    held.reset(nullptr);
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_FALSE(held.expired());
    EXPECT_FALSE(held.isWatched());
}

TEST(WeakDelegateTest, ALifetimeOfItsOwnBoundsThePointer) {
    PlainListener plain;
    auto lifetime = std::make_unique<QObject>();
    WeakDelegate<Listener> held;
    held.reset(&plain, lifetime.get());
    EXPECT_EQ(held.get(), &plain);
    // The listener is still alive here, so the null comes from the lifetime object alone.
    lifetime.reset();
    EXPECT_EQ(held.get(), nullptr);
}

} // namespace

} // namespace weakdelegatetest
