/*
 * Turns desktop mouse and key input into what the app understands. A left press begins a touch in
 * the shared dispatcher, and touch_ keeps its id until a release, a loss of focus or a new press
 * ends it; -1 means no finger is down. The press also decides forwarding_, which sends the rest of
 * the gesture to the embedded Qt editor as well. Keys go to the shared key commands unless a scene
 * item has focus.
 */
#include "platform/views/ScreenView.h"

#include "platform/views/KeyCommand.h"
#include "platform/views/TouchDispatcher.h"
#include "platform/views/View.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGraphicsProxyWidget>

#include <utility>

namespace platform {

ScreenView::ScreenView(QGraphicsScene* scene)
    : QGraphicsView(scene) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this a scene smaller than the window would be centred, and its origin would leave
    // the window's corner.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                   QPainter::TextAntialiasing);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setMouseTracking(false);
    setWindowTitle(QStringLiteral("zozuru"));
}

// Must run after touch_ is set, since it asks which view the new touch landed on. Only the topmost
// proxy under the point counts, and it must lie inside that view, so an editor covered by another
// view gets nothing.
bool ScreenView::pressOnEditor(const QPointF& scenePoint) const {
    Touch* touch = TouchDispatcher::shared().touch(touch_);
    View* hit = touch ? touch->view() : nullptr;
    if (hit == nullptr) {
        return false;
    }
    for (QGraphicsItem* item : scene()->items(scenePoint)) {
        if (item->type() == QGraphicsProxyWidget::Type) {
            return hit->isAncestorOf(item);
        }
    }
    return false;
}

void ScreenView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    const QPointF point = mapToScene(event->position().toPoint());
    // An id still set here belongs to a press whose release never arrived, so that touch is
    // cancelled before its id is overwritten.
    if (touch_ >= 0) {
        TouchDispatcher::shared().cancelTouch(touch_);
    }
    touch_ = TouchDispatcher::shared().beginTouch(point);
    forwarding_ = pressOnEditor(point);
    if (forwarding_) {
        QGraphicsView::mousePressEvent(event);
    }
}

void ScreenView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends the second press of a double click as this event; to the app it is a press.
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mouseDoubleClickEvent(event);
        return;
    }
    const QPointF point = mapToScene(event->position().toPoint());
    touch_ = TouchDispatcher::shared().beginTouch(point);
    forwarding_ = pressOnEditor(point);
    if (forwarding_) {
        QGraphicsView::mouseDoubleClickEvent(event);
    }
}

void ScreenView::mouseMoveEvent(QMouseEvent* event) {
    // A move event carries no single button, so the held buttons are tested instead.
    if (touch_ >= 0 && (event->buttons() & Qt::LeftButton)) {
        TouchDispatcher::shared().moveTouch(touch_, mapToScene(event->position().toPoint()));
    }
    if (forwarding_) {
        QGraphicsView::mouseMoveEvent(event);
    }
}

void ScreenView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    if (touch_ >= 0) {
        // The last move puts the touch where the button came up. touch_ is cleared before endTouch
        // runs, so a focus change caused by a handler does not cancel the same touch again.
        TouchDispatcher::shared().moveTouch(touch_, mapToScene(event->position().toPoint()));
        TouchDispatcher::shared().endTouch(std::exchange(touch_, -1));
    }
    if (std::exchange(forwarding_, false)) {
        QGraphicsView::mouseReleaseEvent(event);
    }
}

void ScreenView::focusOutEvent(QFocusEvent* event) {
    // A finger cannot stay down while the desktop takes the mouse elsewhere.
    if (touch_ >= 0) {
        TouchDispatcher::shared().cancelTouch(std::exchange(touch_, -1));
        forwarding_ = false;
    }
    QGraphicsView::focusOutEvent(event);
}

void ScreenView::keyPressEvent(QKeyEvent* event) {
    // A missing scene counts as not editing.
    const bool editing = scene() != nullptr && scene()->focusItem() != nullptr;
    if (!editing && KeyCommands::shared().handleKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

} // namespace platform
