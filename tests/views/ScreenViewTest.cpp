/*
 * Sends Qt mouse events to the viewport of the screen's graphics view and checks that they arrive
 * in the view tree as touches. Delivery is synchronous, so the scene's log and the dispatcher's
 * touch count can be read right after each event. One case covers drags, other buttons and double
 * clicks; the other covers an embedded Qt editor that must get the press as well as the view under
 * it.
 */
#include "platform/views/ScreenView.h"

#include "platform/views/Screen.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/TouchDispatcher.h"
#include "tests/views/GestureTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

namespace screenviewtest {

namespace {

using gesturetest::Scene;

void sendMouse(QGraphicsView* view, QEvent::Type type, const QPoint& at,
               Qt::MouseButton button = Qt::LeftButton) {
    // Qt's buttons() is the state after the event, so a release no longer holds the button, while
    // a press or a move does.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), button,
                      buttons, Qt::NoModifier);
    // sendEvent returns after the event is handled, so the event can live on the stack.
    QCoreApplication::sendEvent(view->viewport(), &event);
}

TEST(ScreenViewTest, LeftButtonDragIsOneTouch) {
    Scene scene;
    QGraphicsView* view = platform::Screen::mainScreen().view();
    sendMouse(view, QEvent::MouseButtonPress, QPoint(150, 150));
    EXPECT_EQ(platform::TouchDispatcher::shared().activeTouchCount(), 1);
    sendMouse(view, QEvent::MouseMove, QPoint(160, 170));
    sendMouse(view, QEvent::MouseButtonRelease, QPoint(160, 170));
    EXPECT_EQ(scene.takeLog(), (QStringList{"child:began", "child:moved", "child:ended"}));
    EXPECT_EQ(platform::TouchDispatcher::shared().activeTouchCount(), 0);

    // Other buttons are no fingers; a double click is a second tap.
    auto* doubleTap = new platform::TapGestureRecognizer;
    doubleTap->setNumberOfTapsRequired(2);
    doubleTap->setCancelsTouchesInView(false);
    int doubleTaps = 0;
    doubleTap->addAction([&doubleTaps](platform::GestureRecognizer*) { ++doubleTaps; });
    scene.child->addGestureRecognizer(doubleTap);
    sendMouse(view, QEvent::MouseButtonPress, QPoint(150, 150), Qt::RightButton);
    sendMouse(view, QEvent::MouseButtonRelease, QPoint(150, 150), Qt::RightButton);
    EXPECT_TRUE(scene.takeLog().isEmpty());
    sendMouse(view, QEvent::MouseButtonPress, QPoint(150, 150));
    sendMouse(view, QEvent::MouseButtonRelease, QPoint(150, 150));
    // Qt sends a double click in place of the second press, so this event has to start a touch for
    // the second tap to count.
    sendMouse(view, QEvent::MouseButtonDblClick, QPoint(150, 150));
    sendMouse(view, QEvent::MouseButtonRelease, QPoint(150, 150));
    EXPECT_EQ(doubleTaps, 1);
}

TEST(ScreenViewTest, PressOnAnEditorAlsoReachesTheEditor) {
    Scene scene;
    auto* edit = new QLineEdit;
    auto* proxy = new QGraphicsProxyWidget(scene.child);
    proxy->setWidget(edit);
    proxy->setGeometry(QRectF(0, 0, 100, 30));
    QGraphicsView* view = platform::Screen::mainScreen().view();
    view->show();
    // Sent by hand so that the scene counts as active and can give an item the focus without
    // waiting for the window system.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(view->scene(), &activate);
    sendMouse(view, QEvent::MouseButtonPress, QPoint(120, 110));
    sendMouse(view, QEvent::MouseButtonRelease, QPoint(120, 110));
    // The view still hears the whole touch, although the same press gave the editor's proxy the
    // focus.
    EXPECT_EQ(scene.takeLog(), (QStringList{"child:began", "child:ended"}));
    EXPECT_EQ(view->scene()->focusItem(), proxy);
    // A shown screen would paint the scene at every turn of the event loop in later cases.
    view->hide();
}

} // namespace

} // namespace screenviewtest
