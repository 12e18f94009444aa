/*
 * Checks that a colour block registered on an object runs at once and then again on each
 * theme-change post, until it is replaced or unregistered or its object is deleted. The tests post
 * through the shared default notification centre and read both what the blocks recorded and how
 * many observers the centre holds. Since the centre is shared, observer counts are compared with
 * one taken at the start of the test, not with a constant.
 */
#include "ui/QEBThemeColor.h"

#include "platform/core/NotificationCenter.h"
#include "platform/views/View.h"
#include "util/QEBConstants.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace qebthemecolortest {

namespace {

void postThemeChange() {
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(QEBAppThemeColorChangedNotification));
}

int themeObservers() {
    return platform::NotificationCenter::defaultCenter().observerCount(
        QString::fromLatin1(QEBAppThemeColorChangedNotification));
}

TEST(QEBThemeColorTest, RunsOnceAtRegistrationAndOncePerPost) {
    QObject object;
    int runs = 0;
    QObject* seen = nullptr;
    QEBThemeColor::qeb_updateColorWithBlock(&object, [&](QObject* target) {
        ++runs;
        seen = target;
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, &object);
    postThemeChange();
    EXPECT_EQ(runs, 2);
    postThemeChange();
    EXPECT_EQ(runs, 3);
}

TEST(QEBThemeColorTest, ASecondRegistrationReplacesTheFirstWithOneObserver) {
    QObject object;
    int first = 0;
    int second = 0;
    QEBThemeColor::qeb_updateColorWithBlock(&object, [&](QObject*) { ++first; });
    QEBThemeColorDelegate* observer = QEBThemeColor::qebColorDelegate(&object);
    QEBThemeColor::qeb_updateColorWithBlock(&object, [&](QObject*) { ++second; });
    EXPECT_EQ(QEBThemeColor::qebColorDelegate(&object), observer) << "never made twice";
    postThemeChange();
    // The first block keeps its single run from registration; the second has one run from
    // registration and one from the post.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST(QEBThemeColorTest, AfterUnregisteringNothingRunsUntilRegisteredAgain) {
    QObject object;
    int runs = 0;
    const int before = themeObservers();
    QEBThemeColor::qeb_updateColorWithBlock(&object, [&](QObject*) { ++runs; });
    QEBThemeColor::qeb_unregisterUpdateColorBlock(&object);
    EXPECT_EQ(QEBThemeColor::qebColorDelegate(&object), nullptr);
    EXPECT_EQ(themeObservers(), before);
    postThemeChange();
    EXPECT_EQ(runs, 1);

    int again = 0;
    QEBThemeColor::qeb_updateColorWithBlock(&object, [&](QObject*) { ++again; });
    EXPECT_EQ(again, 1);
    postThemeChange();
    EXPECT_EQ(again, 2);
    // The old counter stays at 1, so registering again does not bring the earlier block back.
    EXPECT_EQ(runs, 1);
}

TEST(QEBThemeColorTest, AFreedViewIsNeitherCalledNorKept) {
    const int before = themeObservers();
    int runs = 0;
    auto view = std::make_unique<platform::View>();
    // QPointer becomes null when its QObject is destroyed, so it shows whether the registration
    // kept the view alive.
    QPointer<platform::View> watch(view.get());
    // The closure uses only its argument, so it does not keep the view.
    QEBThemeColor::qeb_updateColorWithBlock<platform::View>(view.get(), [&runs](platform::View* v) {
        v->setBackgroundColor(QEBConstants::themeMainColor());
        ++runs;
    });
    EXPECT_EQ(themeObservers(), before + 1);
    view.reset();
    EXPECT_TRUE(watch.isNull());
    postThemeChange();
    EXPECT_EQ(runs, 1);
    // The count is back at its starting value, so the observer itself is gone and not just its
    // block.
    EXPECT_EQ(themeObservers(), before);
}

TEST(QEBThemeColorTest, AnEmptyClosureKeepsTheObserverAndRunsNothing) {
    QObject object;
    QEBThemeColor::qeb_updateColorWithBlock(&object, QEBThemeColorDelegate::Block());
    EXPECT_NE(QEBThemeColor::qebColorDelegate(&object), nullptr);
    postThemeChange(); // nothing to run, nothing fails
}

} // namespace

} // namespace qebthemecolortest
