/*
 * Turns focus changes in the main screen's graphics scene into keyboard state and notifications.
 * watchScene() connects to the scene, the widget inside the newly focused proxy item decides, and
 * show() or hide() follows. Those two flip visible_, post the "will" notifications at once and
 * schedule the "did" ones on the clock. A scheduled callback checks transition_ and visible_
 * first, so a slide overtaken by a later one ends silently.
 */
#include "platform/views/KeyboardEvents.h"

#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Screen.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include <cmath>
#include <memory>

namespace platform {

namespace {

// The keyboard's height in points: phone and tablet, portrait and landscape.
constexpr qreal kPhonePortraitHeight = 216;
constexpr qreal kPhoneLandscapeHeight = 162;
constexpr qreal kPadPortraitHeight = 264;
constexpr qreal kPadLandscapeHeight = 352;

std::unique_ptr<KeyboardEvents>& keyboardSlot() {
    static std::unique_ptr<KeyboardEvents> slot;
    return slot;
}

// Read-only text editors do not count, as nothing can be typed into them. A spin box counts even
// when read-only.
bool takesText(const QWidget* widget) {
    if (widget == nullptr) {
        return false;
    }
    if (qobject_cast<const QLineEdit*>(widget) != nullptr) {
        return !static_cast<const QLineEdit*>(widget)->isReadOnly();
    }
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) {
        return !edit->isReadOnly();
    }
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) {
        return !edit->isReadOnly();
    }
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

// The proxy's widget or the child of it that takes the focus.
bool proxyTakesText(QGraphicsItem* item) {
    if (item == nullptr || item->type() != QGraphicsProxyWidget::Type) {
        return false;
    }
    const auto* proxy = static_cast<QGraphicsProxyWidget*>(item);
    const QWidget* widget = proxy->widget();
    if (widget == nullptr) {
        return false;
    }
    if (takesText(widget)) {
        return true;
    }
    // Covers a container in the proxy, such as a form whose line edit has the focus.
    const QWidget* focus = widget->focusWidget();
    return focus != nullptr && takesText(focus);
}

} // namespace

KeyboardEvents& KeyboardEvents::shared() {
    auto& slot = keyboardSlot();
    if (!slot) {
        slot = std::make_unique<KeyboardEvents>();
        // The post routine runs as the application object is destroyed, so the QObject goes then
        // and not during static destruction. Without an application no routine is added and the
        // static slot frees it at exit.
        if (QCoreApplication::instance() != nullptr) {
            qAddPostRoutine([] { keyboardSlot().reset(); });
        }
    }
    return *slot;
}

KeyboardEvents::KeyboardEvents() = default;
KeyboardEvents::~KeyboardEvents() = default;

// The rectangle sits flush with the bottom edge: a phone screen of 375 by 667 in portrait gives y
// = 667 - 216 = 451.
QRectF KeyboardEvents::shownFrame() {
    const DeviceProfile profile = DeviceProfile::current();
    const QSizeF screen = profile.screenSize();
    qreal height = 0;
    if (profile.isPad()) {
        height = profile.isLandscape() ? kPadLandscapeHeight : kPadPortraitHeight;
    } else {
        height = profile.isLandscape() ? kPhoneLandscapeHeight : kPhonePortraitHeight;
    }
    return QRectF(0, screen.height() - height, screen.width(), height);
}

QRectF KeyboardEvents::frame() const {
    return visible_ ? shownFrame() : QRectF();
}

void KeyboardEvents::show() {
    if (visible_) {
        return;
    }
    // Set before anything is posted, so an observer that reads frame() meanwhile gets the shown
    // frame and a nested show() returns at once.
    visible_ = true;
    const QRectF end = shownFrame();
    const QRectF begin = end.translated(0, end.height());
    // The callback keeps its own copy of this number. A hide() before the delay has passed raises
    // transition_, so the pending did-show finds a mismatch and posts nothing.
    const quint64 transition = ++transition_;
    post(kWillChangeFrameNotification, begin, end);
    post(kWillShowNotification, begin, end);
    Q_EMIT visibilityChanged(true);
    Clock::current().schedule(
        std::llround(kAnimationDuration * 1000),
        [this, transition, begin, end] {
            if (transition_ == transition && visible_) {
                post(kDidShowNotification, begin, end);
                post(kDidChangeFrameNotification, begin, end);
            }
        },
        this);
}

void KeyboardEvents::hide() {
    if (!visible_) {
        return;
    }
    visible_ = false;
    const QRectF begin = shownFrame();
    const QRectF end = begin.translated(0, begin.height());
    const quint64 transition = ++transition_;
    post(kWillChangeFrameNotification, begin, end);
    post(kWillHideNotification, begin, end);
    Q_EMIT visibilityChanged(false);
    Clock::current().schedule(
        std::llround(kAnimationDuration * 1000),
        [this, transition, begin, end] {
            if (transition_ == transition && !visible_) {
                post(kDidHideNotification, begin, end);
                post(kDidChangeFrameNotification, begin, end);
            }
        },
        this);
}

void KeyboardEvents::post(const char* name, const QRectF& begin, const QRectF& end) {
    const QVariantMap userInfo{
        {QString::fromLatin1(kFrameBeginUserInfoKey), begin},
        {QString::fromLatin1(kFrameEndUserInfoKey), end},
        {QString::fromLatin1(kAnimationDurationUserInfoKey), kAnimationDuration},
        {QString::fromLatin1(kAnimationCurveUserInfoKey), kAnimationCurve},
    };
    NotificationCenter::defaultCenter().post(QString::fromLatin1(name), NotificationObject(),
                                             userInfo);
}

void KeyboardEvents::watchScene() {
    QGraphicsScene* scene = Screen::mainScreen().scene();
    // A second connection to the same scene would handle each focus change twice. watched_ is a
    // QPointer and turns null when its scene dies, so a new scene at the same address is still
    // followed.
    if (scene == nullptr || watched_ == scene) {
        return;
    }
    watched_ = scene;
    connect(scene, &QGraphicsScene::focusItemChanged, this,
            [this](QGraphicsItem* newFocus, QGraphicsItem*, Qt::FocusReason) {
                onFocusItemChanged(newFocus);
            });
}

// Moving from one editor to another calls show() while visible_ is already true, so nothing is
// posted. A null item hides the keyboard.
void KeyboardEvents::onFocusItemChanged(QGraphicsItem* newFocus) {
    if (proxyTakesText(newFocus)) {
        show();
    } else {
        hide();
    }
}

} // namespace platform
