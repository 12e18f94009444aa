/*
 * Checks when the on-screen keyboard counts as visible, which frame it takes and which
 * notifications it sends on the way in and out. The keyboard is driven either directly through
 * `EventInjector` or by moving focus between editors in the main screen's scene, and a `Recorder`
 * turns what arrives into strings that can be compared in order. Slides end only when the test
 * advances the clock, so the "did" notifications depend on those calls. `KeyboardEvents::shared()`
 * is common to the tests, so a test that shows the keyboard also hides it again.
 */
#include "platform/views/KeyboardEvents.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

namespace keyboardeventstest {

namespace {

using platform::EventInjector;
using platform::KeyboardEvents;
using platform::Notification;
using platform::NotificationCenter;

// Records the keyboard notifications as "name frameEnd".
struct Recorder {
    // Subscribes to all four notifications at once, so `events` keeps their order across names.
    // The callbacks hold `this`, so a recorder has to stay where it was built.
    Recorder() {
        for (const char* name :
             {KeyboardEvents::kWillShowNotification, KeyboardEvents::kDidShowNotification,
              KeyboardEvents::kWillHideNotification, KeyboardEvents::kDidHideNotification}) {
            NotificationCenter::defaultCenter().addObserver(
                QString::fromLatin1(name), nullptr,
                [this](const Notification& n) {
                    const QRectF end =
                        n.userInfo.value(QString::fromLatin1(KeyboardEvents::kFrameEndUserInfoKey))
                            .toRectF();
                    const double duration = n.userInfo
                                                .value(QString::fromLatin1(
                                                    KeyboardEvents::kAnimationDurationUserInfoKey))
                                                .toDouble();
                    // Checked here for each notification received, since the recorded string
                    // leaves the duration out.
                    EXPECT_EQ(duration, KeyboardEvents::kAnimationDuration);
                    // `mid(10)` drops the first ten characters of the name, which leaves strings
                    // such as "WillShowNotification 0,451,375,216".
                    events << QStringLiteral("%1 %2,%3,%4,%5")
                                  .arg(n.name.mid(10))
                                  .arg(end.x())
                                  .arg(end.y())
                                  .arg(end.width())
                                  .arg(end.height());
                },
                &owner);
        }
    }
    QObject owner;
    QStringList events;
};

TEST(KeyboardEventsTest, ShowAndHideAnnounceFramesAndFinishOnTheClock) {
    Recorder recorder;
    KeyboardEvents& keyboard = KeyboardEvents::shared();
    EventInjector::keyboardShow();
    // A second show while the first is under way must announce nothing more: the list below still
    // has one entry.
    EventInjector::keyboardShow();
    EXPECT_TRUE(keyboard.isVisible());
    EXPECT_EQ(keyboard.frame(), QRectF(0, 451, 375, 216));
    EXPECT_EQ(recorder.events, QStringList{"WillShowNotification 0,451,375,216"});
    // Moves the clock to the end of the slide; the "did" notification comes only then.
    EventInjector::advance(250);
    EventInjector::keyboardHide();
    EventInjector::advance(250);
    EXPECT_EQ(
        recorder.events,
        (QStringList{"WillShowNotification 0,451,375,216", "DidShowNotification 0,451,375,216",
                     "WillHideNotification 0,667,375,216", "DidHideNotification 0,667,375,216"}));
    // The hide notifications carry a frame just below the screen (y 667, where the shown frame
    // ended: 451 + 216), but once hidden the keyboard reports an empty frame.
    EXPECT_EQ(keyboard.frame(), QRectF());
}

TEST(KeyboardEventsTest, HidingBeforeTheSlideEndsSkipsDidShow) {
    Recorder recorder;
    EventInjector::keyboardShow();
    EventInjector::advance(100);
    EventInjector::keyboardHide();
    EventInjector::advance(500);
    // The three are will show, will hide and did hide. The 500 ms run past the end of both slides,
    // so a did-show left pending from the first would have turned up by now.
    EXPECT_EQ(recorder.events.size(), 3);
    EXPECT_FALSE(recorder.events.join(QLatin1Char(' ')).contains(QStringLiteral("DidShow")));
}

// Each frame spans the screen's width and ends at its bottom edge: 451 + 216 = 667 and 213 + 162 =
// 375 on the phone, 760 + 264 = 1024 and 416 + 352 = 768 on the tablet.
TEST(KeyboardEventsTest, FrameDependsOnIdiomAndOrientation) {
    const struct {
        const char* profile;
        platform::DeviceProfile::Orientation orientation;
        QRectF frame;
    } cases[] = {
        {"phone", platform::DeviceProfile::Orientation::Portrait, QRectF(0, 451, 375, 216)},
        {"phone", platform::DeviceProfile::Orientation::LandscapeLeft, QRectF(0, 213, 667, 162)},
        {"tablet", platform::DeviceProfile::Orientation::Portrait, QRectF(0, 760, 768, 264)},
        {"tablet", platform::DeviceProfile::Orientation::LandscapeRight, QRectF(0, 416, 1024, 352)},
    };
    for (const auto& c : cases) {
        // A copy, so turning it leaves the named profile as it was. The override made from it
        // lives for one pass of the loop.
        auto profile = *platform::DeviceProfile::named(QString::fromLatin1(c.profile));
        profile.setOrientation(c.orientation);
        const platform::DeviceProfile::Override use(profile);
        EXPECT_EQ(KeyboardEvents::shownFrame(), c.frame) << c.profile;
    }
}

TEST(KeyboardEventsTest, FollowsTheFocusOfTextEditorsInTheScene) {
    platform::Window window;
    window.makeKeyAndVisible();
    QGraphicsScene* scene = platform::Screen::mainScreen().scene();
    auto* editor = scene->addWidget(new QLineEdit);
    auto* readOnly = new QLineEdit;
    readOnly->setReadOnly(true);
    auto* other = scene->addWidget(readOnly);
    auto* label = scene->addWidget(new QLabel(QStringLiteral("label")));
    label->setFlag(QGraphicsItem::ItemIsFocusable);
    // A scene only hands out focus while it is active, as it is in a shown view.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(scene, &activate);

    KeyboardEvents& keyboard = KeyboardEvents::shared();
    editor->setFocus();
    EXPECT_TRUE(keyboard.isVisible());
    // A read-only editor takes the focus but can't be typed in, so the keyboard goes.
    other->setFocus();
    EXPECT_FALSE(keyboard.isVisible());
    editor->setFocus();
    EXPECT_TRUE(keyboard.isVisible());
    // Here focus goes to no other item, which must hide the keyboard as well.
    editor->clearFocus();
    EXPECT_FALSE(keyboard.isVisible());
    // The scene belongs to the shared screen and would keep these items after the test. Deleting a
    // proxy also deletes the widget it embeds.
    delete editor;
    delete other;
    delete label;
}

} // namespace

} // namespace keyboardeventstest
