/*
 * Exercises registration, matching, delivery and removal of notification observers. An observer is
 * tied either to a QObject owner, whose destruction removes it, or to a shared token, which
 * removes it when the last copy goes. post calls the matching observers on the calling thread
 * before it returns, while postOnMainQueue leaves delivery to a later turn of the event loop.
 * Several tests change the set of observers, or destroy the center, at moments when a delivery is
 * running or still queued.
 */
#include "platform/core/NotificationCenter.h"

#include "tests/support/TestEnvironment.h"

#include <QtCore/QObject>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace notificationcentertest {

using platform::Notification;
using platform::NotificationCenter;
using platform::NotificationObject;

namespace {

const QString kOpen = QStringLiteral("REVevav will open to read notification");
const QString kLogin = QStringLiteral("QVMsgUserLoginSuccess");

struct Book {
    QString title;
};

// Records what each observer saw, in order.
struct Log {
    std::vector<QString> entries;
    // The callback keeps a pointer to this Log and its own copy of the tag, so the Log must be
    // alive whenever a post can reach it. Tag "a" and name X are recorded as "a:X".
    NotificationCenter::Callback record(const QString& tag) {
        return [this, tag](const Notification& n) { entries.push_back(tag + ':' + n.name); };
    }
};

} // namespace

TEST(NotificationCenter, CallsMatchingObserversInRegistrationOrder) {
    NotificationCenter center;
    QObject owner;
    Log log;
    center.addObserver(kLogin, nullptr, log.record("a"), &owner);
    center.addObserver(kOpen, nullptr, log.record("b"), &owner);
    // Without an owner argument addObserver returns a token, which has to be kept: dropping it
    // would end the registration before the posts below.
    const auto token = center.addObserver(kLogin, nullptr, log.record("c"));
    // An empty name matches every notification, so this observer also hears "unobserved", which
    // nobody registered for.
    center.addObserver({}, nullptr, log.record("all"), &owner);
    center.addObserver(kLogin, nullptr, log.record("d"), &owner);

    center.post(kLogin);
    center.post(kOpen);
    center.post(QStringLiteral("unobserved"));
    // "all" comes between "c" and "d" because order follows registration across owned, token-held
    // and catch-all observers alike, not one kind after another.
    EXPECT_EQ(log.entries,
              (std::vector<QString>{"a:" + kLogin, "c:" + kLogin, "all:" + kLogin, "d:" + kLogin,
                                    "b:" + kOpen, "all:" + kOpen, "all:unobserved"}));
}

TEST(NotificationCenter, ObjectFilterComparesIdentityAndUserInfoArrives) {
    NotificationCenter center;
    QObject owner;
    const auto book = std::make_shared<Book>(Book{"三体"});
    const auto other = std::make_shared<Book>(Book{"活着"});
    std::vector<QString> forBook;
    std::vector<QString> forAny;
    // The filter is the address of the posted object, so the post of other doesn't reach this
    // callback. It may therefore use the Book without a null check, unlike the unfiltered one
    // below.
    center.addObserver(
        kOpen, book.get(),
        [&](const Notification& n) { forBook.push_back(n.object.shared<Book>()->title); }, &owner);
    center.addObserver(
        kOpen, nullptr,
        [&](const Notification& n) {
            // A post without an object gives a null pointer here, so the text is taken from
            // userInfo instead.
            const auto posted = n.object.shared<Book>();
            forAny.push_back(posted ? posted->title : n.userInfo.value("k").toString());
        },
        &owner);

    center.post(kOpen, book);
    center.post(kOpen, other);
    center.post(kOpen, nullptr, {{"k", "no object"}});
    EXPECT_EQ(forBook, (std::vector<QString>{"三体"}));
    EXPECT_EQ(forAny, (std::vector<QString>{"三体", "活着", "no object"}));
}

TEST(NotificationCenter, NotificationObjectReadsBackWhatWasPosted) {
    QObject sender;
    const auto book = std::make_shared<Book>(Book{"x"});
    const int plain = 0;

    const NotificationObject fromQObject(&sender);
    EXPECT_EQ(fromQObject.identity(), &sender);
    EXPECT_EQ(fromQObject.qobject(), &sender);
    // Asking for a kind that was not posted gives null rather than a reinterpreted pointer.
    EXPECT_EQ(fromQObject.shared<Book>(), nullptr);

    const NotificationObject fromShared(book);
    EXPECT_EQ(fromShared.identity(), book.get());
    EXPECT_EQ(fromShared.shared<Book>(), book);
    // The stored type has to match exactly; even adding const makes the read fail.
    EXPECT_EQ(fromShared.shared<const Book>(), nullptr) << "read back with the posted type only";
    EXPECT_EQ(fromShared.qobject(), nullptr);

    const NotificationObject fromPointer(&plain);
    EXPECT_EQ(fromPointer.identity(), &plain);
    EXPECT_FALSE(fromPointer.isEmpty());

    // A value has no address to compare, so its identity is null. It still counts as non-empty,
    // which means isEmpty can't be replaced by a test of identity.
    const auto fromValue = NotificationObject::fromValue(QVariantMap{{"bookID", 7}});
    EXPECT_EQ(fromValue.identity(), nullptr);
    EXPECT_EQ(fromValue.value().toMap().value("bookID").toInt(), 7);
    EXPECT_FALSE(fromValue.isEmpty());
    EXPECT_TRUE(NotificationObject(nullptr).isEmpty());
}

TEST(NotificationCenter, DestroyedOwnerIsRemovedAndNeverCalled) {
    NotificationCenter center;
    int calls = 0;
    auto owner = std::make_unique<QObject>();
    center.addObserver(
        kLogin, nullptr, [&](const Notification&) { ++calls; }, owner.get());
    center.addObserver(
        kOpen, nullptr, [&](const Notification&) { ++calls; }, owner.get());
    EXPECT_EQ(center.observerCount(), 2);
    owner.reset();
    // The count drops as soon as the owner is destroyed, with no post needed to sweep out its two
    // registrations.
    EXPECT_EQ(center.observerCount(), 0);
    center.post(kLogin);
    EXPECT_EQ(calls, 0);
}

TEST(NotificationCenter, RemovesByOwnerNameAndObject) {
    NotificationCenter center;
    QObject owner;
    QObject otherOwner;
    int sender = 0;
    Log log;
    // Registers one observer for another name and two for kOpen that differ in the object filter,
    // so that each narrower or wider removal below leaves a different remainder.
    auto observeAll = [&] {
        center.addObserver(kLogin, nullptr, log.record("login"), &owner);
        center.addObserver(kOpen, nullptr, log.record("open"), &owner);
        center.addObserver(kOpen, &sender, log.record("openFromSender"), &owner);
    };
    center.addObserver(kOpen, nullptr, log.record("other"), &otherOwner);

    observeAll();
    // Name and object together select just "openFromSender". The unfiltered "open" stays, although
    // it would also hear a post from this sender.
    center.removeObserver(&owner, kOpen, &sender);
    center.post(kOpen, &sender);
    // "other" comes first because it was registered before observeAll ran.
    EXPECT_EQ(log.entries, (std::vector<QString>{"other:" + kOpen, "open:" + kOpen}));

    log.entries.clear();
    // Without an object the removal covers the owner's registrations for this name; "login" is
    // untouched.
    center.removeObserver(&owner, kOpen);
    center.post(kOpen, &sender);
    center.post(kLogin);
    EXPECT_EQ(log.entries, (std::vector<QString>{"other:" + kOpen, "login:" + kLogin}));

    log.entries.clear();
    // With the owner alone, its remaining registrations go whatever their name. The one left in
    // the count belongs to otherOwner.
    center.removeObserver(&owner);
    center.post(kLogin);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(center.observerCount(), 1);

    // An owner that stopped observing can observe again.
    observeAll();
    // "other", "open" and "openFromSender" make three; "login" is registered too but has another
    // name.
    EXPECT_EQ(center.observerCount(kOpen), 3);
}

TEST(NotificationCenter, NullOwnerRegistersNothing) {
    NotificationCenter center;
    center.addObserver(
        kLogin, nullptr, [](const Notification&) {}, nullptr);
    // With no owner there is nothing to end the registration later, so the request is dropped
    // rather than kept for good.
    EXPECT_EQ(center.observerCount(), 0);
}

TEST(NotificationCenter, TokenKeepsObserverUntilDestroyedOrRemoved) {
    NotificationCenter center;
    int calls = 0;
    auto token = center.addObserver(kLogin, nullptr, [&](const Notification&) { ++calls; });
    auto copy = token;
    center.post(kLogin);
    token.reset();
    center.post(kLogin);
    EXPECT_EQ(calls, 2) << "a shared token keeps the observer while any copy lives";
    // An explicit remove ends the registration even though this copy of the token is still held.
    copy->remove();
    center.post(kLogin);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(center.observerCount(), 0);
    // Removing a second time must do no harm.
    copy->remove();
}

// The center is destroyed first, so the token and the owner afterwards clean up registrations
// whose center is gone. There is nothing to compare: the test passes if neither touches the dead
// center.
TEST(NotificationCenter, TokenAndOwnerMayOutliveTheCenter) {
    auto owner = std::make_unique<QObject>();
    std::shared_ptr<NotificationCenter::ObserverToken> token;
    {
        NotificationCenter center;
        token = center.addObserver(kLogin, nullptr, [](const Notification&) {});
        center.addObserver(
            kLogin, nullptr, [](const Notification&) {}, owner.get());
    }
    token.reset();
    owner.reset();
}

TEST(NotificationCenter, ObserversRemovedDuringPostAreSkippedAndAddedOnesWaitForNextPost) {
    NotificationCenter center;
    auto victimOwner = std::make_unique<QObject>();
    QObject owner;
    Log log;
    std::shared_ptr<NotificationCenter::ObserverToken> tokenVictim;
    // Declared before the observers because their callbacks capture these pointers by reference
    // and reset them while a post is running.
    std::shared_ptr<NotificationCenter::ObserverToken> selfRemoving;
    bool addedOnce = false;

    selfRemoving = center.addObserver(kLogin, nullptr, [&](const Notification& n) {
        log.entries.push_back("self:" + n.name);
        // The entry is logged before the reset, as this drops the registration whose callback is
        // being executed. The post still has to go on to the next observer.
        selfRemoving.reset(); // destroys the token of the running observer
    });
    center.addObserver(
        kLogin, nullptr,
        [&](const Notification& n) {
            log.entries.push_back("remover:" + n.name);
            // Both victims were registered after this observer, so the current post has not
            // reached them yet and must skip them, whether they go by token or by owner.
            tokenVictim.reset();
            victimOwner.reset();
            // The owner has no kOpen observer, so this removes nothing. It shows that
            // removeObserver can be called from inside a callback without blocking.
            center.removeObserver(&owner, kOpen);
            // Keeps the second post from registering another "late".
            if (!addedOnce) {
                addedOnce = true;
                center.addObserver(kLogin, nullptr, log.record("late"), &owner);
            }
        },
        &owner);
    tokenVictim = center.addObserver(kLogin, nullptr, log.record("tokenVictim"));
    center.addObserver(kLogin, nullptr, log.record("ownerVictim"), victimOwner.get());

    center.post(kLogin);
    EXPECT_EQ(log.entries, (std::vector<QString>{"self:" + kLogin, "remover:" + kLogin}));

    log.entries.clear();
    center.post(kLogin);
    // "self" and the two victims are gone, and "late", added during the first post, is now heard
    // after "remover".
    EXPECT_EQ(log.entries, (std::vector<QString>{"remover:" + kLogin, "late:" + kLogin}));
}

TEST(NotificationCenter, ObserverMayPostWhileBeingCalled) {
    NotificationCenter center;
    QObject owner;
    Log log;
    center.addObserver(
        kLogin, nullptr,
        [&](const Notification& n) {
            log.entries.push_back("login:" + n.name);
            // The inner post runs to its end inside the outer one, so post must not hold a lock
            // that its callbacks would need again.
            center.post(kOpen);
        },
        &owner);
    center.addObserver(kOpen, nullptr, log.record("open"), &owner);
    center.post(kLogin);
    EXPECT_EQ(log.entries, (std::vector<QString>{"login:" + kLogin, "open:" + kOpen}));
}

TEST(NotificationCenter, PostOnMainQueueDeliversOnALaterTurnAndHoldsTheObject) {
    NotificationCenter center;
    QObject owner;
    std::vector<QString> seen;
    center.addObserver(
        kOpen, nullptr,
        [&](const Notification& n) {
            seen.push_back(n.object.shared<Book>()->title + '/' + n.userInfo.value("k").toString());
        },
        &owner);

    auto book = std::make_shared<Book>(Book{"held"});
    const std::weak_ptr<Book> watch = book;
    // The only strong reference is moved into the queued post. From here until delivery the
    // notification alone keeps the Book alive, which watch can observe without prolonging it.
    center.postOnMainQueue(kOpen, std::move(book), {{"k", "v"}});
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(watch.expired());

    testsupport::processEvents();
    EXPECT_EQ(seen, (std::vector<QString>{"held/v"}));
    // Once delivered, the queued notification has let go of the object.
    EXPECT_TRUE(watch.expired());
}

TEST(NotificationCenter, QueuedPostOfADestroyedCenterIsDropped) {
    int calls = 0;
    {
        NotificationCenter center;
        const auto token =
            center.addObserver(kOpen, nullptr, [&](const Notification&) { ++calls; });
        // The center is destroyed before the event loop runs again, so the queued delivery has to
        // notice this instead of posting through it.
        center.postOnMainQueue(kOpen);
    }
    testsupport::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST(NotificationCenter, PostCallsObserversOnThePostingThread) {
    NotificationCenter center;
    std::thread::id calledOn;
    const auto token = center.addObserver(
        kLogin, nullptr, [&](const Notification&) { calledOn = std::this_thread::get_id(); });
    std::thread::id poster;
    std::thread worker([&] {
        poster = std::this_thread::get_id();
        center.post(kLogin);
    });
    // The join also orders the worker's writes to calledOn and poster before the reads below, so
    // neither needs to be atomic.
    worker.join();
    EXPECT_EQ(calledOn, poster);
}

TEST(NotificationCenter, ConcurrentRegistrationPostingAndRemovalAreSafe) {
    NotificationCenter center;
    // An observer registered by one thread may be called by posts from the other three, hence the
    // atomic counter and a lower bound of 4 * 500 = 2000 rather than an exact total.
    std::atomic<int> calls{0};
    constexpr int kThreads = 4;
    constexpr int kRounds = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                auto token =
                    center.addObserver(kLogin, nullptr, [&](const Notification&) { ++calls; });
                center.post(kLogin);
                token.reset();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(center.observerCount(), 0);
    // Each post reaches at least the observer its own thread registered just before.
    EXPECT_GE(calls.load(), kThreads * kRounds);
}

TEST(NotificationCenter, DefaultCenterIsOneInstance) {
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
    // The default center outlives this test, so the local owner is what takes the observer out
    // again at the end.
    QObject owner;
    int calls = 0;
    NotificationCenter::defaultCenter().addObserver(
        kLogin, nullptr, [&](const Notification&) { ++calls; }, &owner);
    NotificationCenter::defaultCenter().post(kLogin);
    EXPECT_EQ(calls, 1);
}

} // namespace notificationcentertest
