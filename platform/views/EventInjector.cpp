/*
 * Feeds scripted input to the shared TouchDispatcher, the main screen's scene, Application and
 * KeyboardEvents. Touch calls convert their points with toScreen() and pass them on; the gestures
 * are built from those calls, with advance() between them so that timers falling due run in
 * mid-gesture. The ids from touchesDown() tie a touch's later moves and lift to its start. The
 * platform events at the end use no injector state.
 */
#include "platform/views/EventInjector.h"

#include "platform/core/Clock.h"
#include "platform/views/KeyboardEvents.h"
#include "platform/views/Screen.h"
#include "platform/views/TouchDispatcher.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLineF>
#include <QtCore/QtMath>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneWheelEvent>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Fingers of a multi-finger tap or drag sit this far apart, side by side.
constexpr qreal kFingerSpacing = 10;

// Spreads the fingers evenly along x about `point`: one sits on it, two at -5 and +5, three at
// -10, 0 and +10. Counts below 1 give one finger, so the result is never empty.
std::vector<QPointF> fingersAround(const QPointF& point, int fingers) {
    std::vector<QPointF> points;
    const int count = std::max(1, fingers);
    for (int i = 0; i < count; ++i) {
        points.push_back(point + QPointF((i - (count - 1) / 2.0) * kFingerSpacing, 0));
    }
    return points;
}

} // namespace

EventInjector::EventInjector(Window* window)
    : window_(window) {}

// Without a window, or once it has been destroyed (window_ is a QPointer), points are taken to be
// screen points already.
QPointF EventInjector::toScreen(const QPointF& point) const {
    return window_ ? window_->convertPointToView(point, nullptr) : point;
}

void EventInjector::advance(qint64 ms) {
    // A clock of another type is left alone and the call returns at once; negative amounts count
    // as 0.
    if (auto* clock = dynamic_cast<ManualClock*>(&Clock::current())) {
        clock->advance(std::max<qint64>(0, ms));
    }
}

// ---- Single events ----

int EventInjector::touchDown(const QPointF& point) {
    return touchesDown({point}).front();
}

std::vector<int> EventInjector::touchesDown(const std::vector<QPointF>& points) {
    std::vector<QPointF> screen;
    for (const QPointF& point : points) {
        screen.push_back(toScreen(point));
    }
    lastIds_ = TouchDispatcher::shared().beginTouches(screen);
    return lastIds_;
}

void EventInjector::touchMove(int id, const QPointF& point) {
    touchesMove({{id, point}});
}

void EventInjector::touchesMove(const std::vector<std::pair<int, QPointF>>& moves) {
    std::vector<std::pair<int, QPointF>> screen;
    for (const auto& [id, point] : moves) {
        // Touches that nothing received have id -1 and drop out here, so the gestures can pass on
        // their ids without checking them.
        if (id >= 0) {
            screen.emplace_back(id, toScreen(point));
        }
    }
    TouchDispatcher::shared().moveTouches(screen);
}

void EventInjector::touchUp(int id) {
    touchesUp({id});
}

void EventInjector::touchesUp(const std::vector<int>& ids) {
    std::vector<int> live;
    std::copy_if(ids.begin(), ids.end(), std::back_inserter(live), [](int id) { return id >= 0; });
    TouchDispatcher::shared().endTouches(live);
}

void EventInjector::touchCancel(int id) {
    if (id >= 0) {
        TouchDispatcher::shared().cancelTouches({id});
    }
}

// ---- Whole gestures ----

void EventInjector::tap(const QPointF& point, int taps, int fingers, qint64 holdMs, qint64 gapMs) {
    for (int i = 0; i < std::max(1, taps); ++i) {
        // The gap comes only between taps: two taps with the defaults take 50 + 100 + 50 = 200 ms.
        if (i > 0) {
            advance(gapMs);
        }
        const std::vector<int> ids = touchesDown(fingersAround(point, fingers));
        advance(holdMs);
        touchesUp(ids);
    }
}

void EventInjector::tapView(const View* view, int taps) {
    if (view == nullptr) {
        return;
    }
    const QPointF inWindow = view->convertPointToView(view->bounds().center(), nullptr);
    // tap() converts to the screen again through touchesDown(), so the point is first brought back
    // into the window's coordinates; otherwise the window's conversion would be applied to a point
    // that already had it.
    const QPointF local = window_ ? window_->convertPointFromView(inWindow, nullptr) : inWindow;
    tap(local, taps);
}

void EventInjector::longPress(const QPointF& point, qint64 holdMs) {
    const int id = touchDown(point);
    advance(holdMs);
    touchUp(id);
}

void EventInjector::drag(const QPointF& from, const QPointF& to, qint64 durationMs, int steps,
                         int fingers, bool lift) {
    const int count = std::max(1, steps);
    const std::vector<QPointF> starts = fingersAround(from, fingers);
    const std::vector<int> ids = touchesDown(starts);
    const QPointF delta = to - from;
    qint64 elapsed = 0;
    for (int step = 1; step <= count; ++step) {
        // Due times come from the whole duration, so integer division loses nothing overall: 100
        // ms in 3 steps falls due at 33, 66 and 100, giving advances of 33, 33 and 34.
        const qint64 due = durationMs * step / count;
        advance(due - elapsed);
        elapsed = due;
        std::vector<std::pair<int, QPointF>> moves;
        for (size_t i = 0; i < ids.size(); ++i) {
            // Reckoned from the start and not from the last move, so no rounding builds up: from 0
            // to 100 in 10 steps, step 3 is at 30 and step 10 at 100.
            moves.emplace_back(ids[i], starts[i] + delta * step / count);
        }
        touchesMove(moves);
    }
    if (lift) {
        touchesUp(ids);
    }
    lastIds_ = ids;
}

void EventInjector::pinch(const QPointF& center, qreal startDistance, qreal endDistance,
                          qint64 durationMs, int steps, qreal angle) {
    // Unit vector along the pinch: 0 degrees is along x, 90 along y. Each finger keeps half the
    // distance from the centre on its own side.
    const QPointF direction(std::cos(qDegreesToRadians(angle)), std::sin(qDegreesToRadians(angle)));
    const auto at = [&](qreal distance) {
        return std::vector<QPointF>{center - direction * distance / 2,
                                    center + direction * distance / 2};
    };
    const std::vector<int> ids = touchesDown(at(startDistance));
    const int count = std::max(1, steps);
    qint64 elapsed = 0;
    for (int step = 1; step <= count; ++step) {
        const qint64 due = durationMs * step / count;
        advance(due - elapsed);
        elapsed = due;
        // From 100 to 200 apart in 10 steps, step 1 is 110 apart, 55 on each side. ids[0] is the
        // finger on the minus side and ids[1] the one on the plus side, the order in which at()
        // lists them.
        const std::vector<QPointF> points =
            at(startDistance + (endDistance - startDistance) * step / count);
        touchesMove({{ids[0], points[0]}, {ids[1], points[1]}});
    }
    touchesUp(ids);
}

bool EventInjector::wheel(const QPointF& point, const QPoint& angleDelta) {
    QGraphicsScene* scene = Screen::mainScreen().scene();
    const QPointF screen = toScreen(point);
    QGraphicsSceneWheelEvent event(QEvent::GraphicsSceneWheel);
    event.setScenePos(screen);
    event.setScreenPos(screen.toPoint());
    // A scene wheel event carries one delta and one axis, so y wins when both are set and x counts
    // only when y is 0.
    const bool vertical = angleDelta.y() != 0;
    event.setDelta(vertical ? angleDelta.y() : angleDelta.x());
    event.setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
    event.setButtons(Qt::NoButton);
    event.setModifiers(Qt::NoModifier);
    // Qt events start out accepted; clearing that first keeps the answer false when no item takes
    // the event.
    event.setAccepted(false);
    QCoreApplication::sendEvent(scene, &event);
    return event.isAccepted();
}

// ---- Platform events ----

bool EventInjector::launch(const QVariantMap& options) {
    // The answer is Application's own, as with the URL, file and quick action calls below.
    return Application::shared().launch(options);
}
void EventInjector::becomeActive() {
    Application::shared().becomeActive();
}
void EventInjector::resignActive() {
    Application::shared().resignActive();
}
void EventInjector::enterBackground() {
    Application::shared().enterBackground();
}
void EventInjector::enterForeground() {
    Application::shared().enterForeground();
}
void EventInjector::terminate() {
    Application::shared().terminate();
}
void EventInjector::memoryWarning() {
    Application::shared().receiveMemoryWarning();
}

bool EventInjector::openURL(const QUrl& url, const QString& sourceApplication) {
    return Application::shared().handleOpenURL(url, sourceApplication);
}

bool EventInjector::openFile(const QString& path, const QString& sourceApplication) {
    return Application::shared().handleOpenFile(path, sourceApplication);
}

bool EventInjector::quickAction(const QString& type) {
    return Application::shared().performShortcutItem(type);
}

void EventInjector::remoteControl(Event::Subtype subtype) {
    Application::shared().sendRemoteControlEvent(subtype);
}

void EventInjector::pushToken(const QByteArray& deviceToken) {
    Application::shared().didRegisterForRemoteNotifications(deviceToken);
}

void EventInjector::pushRegistrationFailed(const QString& error) {
    Application::shared().didFailToRegisterForRemoteNotifications(error);
}

void EventInjector::pushNotification(const QVariantMap& userInfo) {
    Application::shared().receiveRemoteNotification(userInfo);
}

void EventInjector::keyboardShow() {
    KeyboardEvents::shared().show();
}
void EventInjector::keyboardHide() {
    KeyboardEvents::shared().hide();
}

void EventInjector::rotate(Application::Orientation orientation) {
    Application::shared().setStatusBarOrientation(orientation);
}

void EventInjector::setBrightness(qreal brightness) {
    Screen::mainScreen().setBrightness(brightness);
}

} // namespace platform
