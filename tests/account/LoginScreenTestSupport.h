#pragma once
// What the login and registration screen tests share: a key window whose root presents a
// screen in a portrait navigation, synthetic typing and taps, the option dialog on screen and
// its buttons, the HUD's last message, and notifications caught by name.

#include "src/app/PortraitNavigationController.h"
#include "src/ui/QVOptionalToastView.h"

#include "tests/support/TestEnvironment.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/TextField.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include <QtWidgets/QGraphicsScene>

#include <memory>
#include <vector>

namespace logintest {

// Runs what is due now and after `ms` of the test clock, twice.
inline void settle(qint64 ms = 1000) {
    for (int round = 0; round < 2; ++round) {
        testsupport::processEvents();
        platform::EventInjector::advance(ms);
    }
    testsupport::processEvents();
}

// A window whose root presents `screen` as the root of a portrait navigation.
struct Presented {
    std::unique_ptr<platform::Window> window;
    QPointer<platform::ViewController> root;
    QPointer<platform::NavigationController> navigation;

    // True once the root no longer presents anything.
    bool dismissed() const { return root && !root->presentedViewController(); }
};

inline Presented present(platform::ViewController* screen) {
    Presented shown;
    shown.window = std::make_unique<platform::Window>();
    auto* root = new platform::ViewController;
    shown.root = root;
    shown.window->setRootViewController(root);
    shown.window->makeKeyAndVisible();
    settle();
    auto* navigation = new PortraitNavigationController(screen);
    shown.navigation = navigation;
    root->presentViewController(navigation, false);
    settle();
    return shown;
}

// Types `text` into `field` as a keyboard does (the field takes the focus first).
inline void type(platform::TextField* field, const QString& text) {
    field->becomeFirstResponder();
    field->insertText(text);
    testsupport::processEvents();
}

// Empties `field` through its delegate, as deleting everything would.
inline void clear(platform::TextField* field) {
    field->becomeFirstResponder();
    while (field->hasText()) {
        field->deleteBackward();
    }
    testsupport::processEvents();
}

// Held long enough for a scroll view that delays its content's touches to pass them on.
inline void tap(platform::Window* window, const platform::View* view) {
    const QPointF centre = view->convertRectToView(view->bounds(), nullptr).center();
    platform::EventInjector(window).tap(centre, 1, 1, 300);
    testsupport::processEvents();
}

// The option dialog on screen now (the newest), or nullptr.
inline QVOptionalToastView* dialog(platform::Window* window) {
    QVOptionalToastView* found = nullptr;
    for (QGraphicsItem* item : window->scene()->items(Qt::AscendingOrder)) {
        if (auto* toast = qobject_cast<QVOptionalToastView*>(item->toGraphicsObject())) {
            if (toast->isVisible()) {
                found = toast;
            }
        }
    }
    return found;
}

// Taps the dialog's done (true) or cancel button and lets it go.
inline void answer(platform::Window* window, bool done) {
    QVOptionalToastView* toast = dialog(window);
    if (!toast) {
        return;
    }
    platform::Button* button = done ? toast->doneButton() : toast->cancelButton();
    button->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle(600);
}

// The text of the shared HUD when it shows one.
inline QString hudText() {
    platform::ProgressHud* hud = platform::ProgressHud::sharedView();
    return hud && platform::ProgressHud::isVisible() ? hud->status() : QString();
}

// Every post of one notification name while it lives.
class Caught {
public:
    explicit Caught(const char* name) {
        token_ = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromUtf8(name), nullptr,
            [this](const platform::Notification& n) { posts.push_back(n); });
    }
    std::vector<platform::Notification> posts;

private:
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token_;
};

} // namespace logintest
