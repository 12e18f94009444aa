/*
 * Ties a window's lifetime to the shared scene and to the application's window list: the
 * constructor joins both and the destructor leaves both. Stacking and key status are kept by
 * Application, so the methods here mostly forward to it. Touch events go on to TouchDispatcher,
 * and root controller changes pass through one process-wide handler.
 */
#include "platform/views/Window.h"

#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/Screen.h"
#include "platform/views/TouchDispatcher.h"

#include <QtWidgets/QGraphicsScene>

#include <utility>

namespace platform {

namespace {

// One handler serves every window. It is built on the first call and stays empty until one is
// installed.
Window::RootViewControllerHandler& rootHandler() {
    static Window::RootViewControllerHandler handler;
    return handler;
}

} // namespace

Window::Window()
    : Window(Screen::mainScreen().bounds()) {}

Window::Window(const QRectF& frame)
    : View(frame) {
    // Hidden before it is attached, so neither the scene nor the application ever receives it
    // visible.
    setHidden(true);
    attachToScreen();
}

Window::~Window() {
    // During destruction a virtual call back into this object reaches Window's own version, not a
    // subclass's override.
    Application::shared().removeWindow(this);
    // Out of the shared scene before its views go: the scene then unlinks their focus and
    // tab-focus records while every item is whole, and keeps none of a deleted item.
    if (QGraphicsScene* shared = scene()) {
        shared->removeItem(this);
    }
}

void Window::attachToScreen() {
    if (QGraphicsScene* scene = Screen::mainScreen().scene()) {
        scene->addItem(this);
    }
    // Listed even when the screen has no scene; the destructor therefore tests scene() separately.
    Application::shared().addWindow(this);
}

void Window::setWindowLevel(double level) {
    if (level_ != level) {
        level_ = level;
        Application::shared().restackWindows();
    }
}

void Window::makeKeyAndVisible() {
    setHidden(false);
    Application::shared().orderFront(this);
    // Last, so the window is already shown and ordered when it becomes key.
    makeKeyWindow();
}

void Window::makeKeyWindow() {
    Application::shared().setKeyWindow(this);
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow() == this;
}

void Window::becomeKeyWindow() {
    // An override that does not call this one posts no notification.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kDidBecomeKeyNotification),
                                             NotificationObject(static_cast<QObject*>(this)));
}

void Window::resignKeyWindow() {
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kDidResignKeyNotification),
                                             NotificationObject(static_cast<QObject*>(this)));
}

ViewController* Window::rootViewController() const {
    return rootViewController_.get();
}

void Window::setRootViewController(ViewController* controller) {
    ViewController* previous = rootViewController();
    // A watched controller that was destroyed reads as nullptr, so setting nullptr after that
    // returns here without calling the handler.
    if (previous == controller) {
        return;
    }
    QObject* object = nullptr;
    if (rootHandler()) {
        // Runs before the new controller is stored: inside the handler rootViewController() still
        // answers the old one.
        object = rootHandler()(*this, previous, controller);
    }
    // With a null `object` the controller is not watched, and must outlive its use here.
    rootViewController_.reset(controller, object);
}

Window::RootViewControllerHandler
Window::setRootViewControllerHandler(RootViewControllerHandler handler) {
    return std::exchange(rootHandler(), std::move(handler));
}

void Window::sendEvent(Event* event) {
    if (event != nullptr && event->type() == Event::Type::Touches) {
        TouchDispatcher::shared().deliver(event, this);
    }
}

} // namespace platform
