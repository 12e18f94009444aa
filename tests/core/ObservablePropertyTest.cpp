/*
 * Follows a value kept in a plain model field and announced through an ObservableProperty beside
 * it. Setting goes through assign, which compares, stores the new value and tells the observers
 * the old and the new one. Observers last until they are removed by id or owner, or until the
 * owner is destroyed, and the list may change while a notice is being given.
 */
#include "platform/core/ObservableProperty.h"

#include <QtCore/QObject>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace observablepropertytest {

using platform::ObservableProperty;

namespace {

// A model with one observed value, as screens' models keep them.
class Counter {
public:
    int value() const { return value_; }
    // The property holds no value of its own: it is handed value_ to compare and overwrite, so
    // writing value_ directly would bypass the observers.
    void setValue(int value) { changes_.assign(value_, value); }
    ObservableProperty<int>& valueChanges() { return changes_; }

private:
    int value_ = 0;
    ObservableProperty<int> changes_;
};

using Changes = std::vector<std::pair<int, int>>;

} // namespace

TEST(ObservableProperty, ObserversHearEachChangeOnceWithOldAndNewValues) {
    Counter counter;
    QObject owner;
    Changes heard;
    counter.valueChanges().observe(&owner, [&](int old, int now) { heard.emplace_back(old, now); });

    counter.setValue(3);
    counter.setValue(3); // no change, no notice
    counter.setValue(5);
    EXPECT_EQ(heard, (Changes{{0, 3}, {3, 5}}));
    EXPECT_EQ(counter.value(), 5);
}

TEST(ObservableProperty, NoNoticeAfterTheOwnerGoes) {
    Counter counter;
    Changes heard;
    auto owner = std::make_unique<QObject>();
    QObject other;
    Changes otherHeard;
    counter.valueChanges().observe(owner.get(),
                                   [&](int old, int now) { heard.emplace_back(old, now); });
    counter.valueChanges().observe(&other,
                                   [&](int old, int now) { otherHeard.emplace_back(old, now); });
    counter.setValue(1);
    owner.reset();
    // Only the destroyed owner's observer is removed; the other still hears the step from 1 to 2.
    EXPECT_EQ(counter.valueChanges().observerCount(), 1);
    counter.setValue(2);
    EXPECT_EQ(heard, (Changes{{0, 1}}));
    EXPECT_EQ(otherHeard, (Changes{{0, 1}, {1, 2}}));
}

TEST(ObservableProperty, RemovalByIdOrOwnerAndChangesDuringANotice) {
    Counter counter;
    QObject owner;
    Changes first;
    Changes late;
    // The returned id is what removal of this single observer needs, as the owner will soon have
    // two.
    const auto id = counter.valueChanges().observe(&owner, [&](int old, int now) {
        first.emplace_back(old, now);
        // Added while telling: hears only the next change.
        counter.valueChanges().observe(&owner, [&](int o, int n) { late.emplace_back(o, n); });
    });
    EXPECT_NE(id, 0u);
    counter.setValue(1);
    EXPECT_TRUE(late.empty());
    // Stops the first observer before the second change, which would otherwise add another late
    // one. The late observer, with the same owner, stays and hears 1 to 2.
    counter.valueChanges().removeObserver(id);
    counter.setValue(2);
    EXPECT_EQ(first, (Changes{{0, 1}}));
    EXPECT_EQ(late, (Changes{{1, 2}}));
    counter.valueChanges().removeObservers(&owner);
    counter.setValue(3);
    EXPECT_EQ(late, (Changes{{1, 2}}));

    // An observer without owner is never registered.
    EXPECT_EQ(counter.valueChanges().observe(nullptr, [](int, int) {}), 0u);
    EXPECT_EQ(counter.valueChanges().observerCount(), 0);
}

TEST(ObservableProperty, AHandlerMayDestroyTheOwnerOfALaterObserver) {
    Counter counter;
    QObject first;
    auto second = std::make_unique<QObject>();
    int secondCalls = 0;
    // The handler removes an observer that the notice in progress has yet to reach, so it has to
    // be checked again just before its turn.
    counter.valueChanges().observe(&first, [&](int, int) { second.reset(); });
    counter.valueChanges().observe(second.get(), [&](int, int) { ++secondCalls; });
    counter.setValue(1);
    EXPECT_EQ(secondCalls, 0);
}

TEST(ObservableProperty, ACopiedModelStartsWithoutObservers) {
    Counter counter;
    QObject owner;
    int calls = 0;
    counter.valueChanges().observe(&owner, [&](int, int) { ++calls; });
    // The copy takes over the value but not the list of observers, so a change to it is not
    // reported to those watching the original.
    Counter copy = counter;
    copy.setValue(7);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(copy.valueChanges().observerCount(), 0);
}

} // namespace observablepropertytest
