#pragma once
// Drives the app the way a user and the system would, for tests and tools: touches at points
// (any number, through the windows as real input goes), whole gestures with the clock moving
// between their steps, the mouse wheel, and every platform event (life cycle, URLs, files, quick
// actions, remote control, push, keyboard, memory warnings, rotation, brightness).
//
// Points are in the coordinates of the window given at construction, or of the screen without
// one. Gestures advance time only when the platform clock is a ManualClock (tests); otherwise
// their steps come at once.

#include "platform/views/Application.h"
#include "platform/views/Event.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <utility>
#include <vector>

namespace platform {

class View;
class Window;

class EventInjector {
public:
    explicit EventInjector(Window* window = nullptr);

    // ---- Single events: each call is one touch event ----
    // Touch identifiers; -1 for a touch that nothing received.
    int touchDown(const QPointF& point);
    std::vector<int> touchesDown(const std::vector<QPointF>& points);
    void touchMove(int id, const QPointF& point);
    void touchesMove(const std::vector<std::pair<int, QPointF>>& moves);
    void touchUp(int id);
    void touchesUp(const std::vector<int>& ids);
    void touchCancel(int id);

    // ---- Whole gestures ----
    // `fingers` touches around `point` (10 points apart), held `holdMs`, lifted; repeated
    // `taps` times with `gapMs` between the lift and the next touch.
    void tap(const QPointF& point, int taps = 1, int fingers = 1, qint64 holdMs = 50,
             qint64 gapMs = 100);
    // The centre of `view`'s bounds, in this injector's coordinates.
    void tapView(const View* view, int taps = 1);
    void longPress(const QPointF& point, qint64 holdMs = 800);
    // Drags `fingers` touches from `from` to `to` in `steps` equal moves over `durationMs`, then
    // lifts them (unless `lift` is false; then the ids stay down, see lastTouchIds()).
    void drag(const QPointF& from, const QPointF& to, qint64 durationMs = 300, int steps = 10,
              int fingers = 1, bool lift = true);
    // Two touches about `center`, `startDistance` apart along `angle` degrees, moved to
    // `endDistance` apart, then lifted.
    void pinch(const QPointF& center, qreal startDistance, qreal endDistance,
               qint64 durationMs = 300, int steps = 10, qreal angle = 0);
    // The ids of the last touchesDown/drag without lift.
    std::vector<int> lastTouchIds() const { return lastIds_; }

    // A mouse-wheel turn at `point` (angle delta in eighths of a degree, as Qt counts; 120 is one
    // notch), delivered to the scene item under it. Answers whether an item took it.
    bool wheel(const QPointF& point, const QPoint& angleDelta);

    // Moves the test clock (when there is one) and runs what falls due.
    static void advance(qint64 ms);

    // ---- Platform events (forwarded to Application, Screen, KeyboardEvents) ----
    static bool launch(const QVariantMap& options = {});
    static void becomeActive();
    static void resignActive();
    static void enterBackground();
    static void enterForeground();
    static void terminate();
    static void memoryWarning();
    static bool openURL(const QUrl& url, const QString& sourceApplication = {});
    static bool openFile(const QString& path, const QString& sourceApplication = {});
    static bool quickAction(const QString& type);
    static void remoteControl(Event::Subtype subtype);
    static void pushToken(const QByteArray& deviceToken);
    static void pushRegistrationFailed(const QString& error);
    static void pushNotification(const QVariantMap& userInfo);
    static void keyboardShow();
    static void keyboardHide();
    static void rotate(Application::Orientation orientation);
    static void setBrightness(qreal brightness);

private:
    QPointF toScreen(const QPointF& point) const;

    QPointer<Window> window_;
    std::vector<int> lastIds_;
};

} // namespace platform
