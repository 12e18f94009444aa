#pragma once
// A device, a window and a navigation stack for the payment screens, driven on the test clock,
// with the dialogs they show and the balance events they post.

#include "src/account/MeTabNotifications.h"
#include "src/app/NKNavigationController.h"
#include "src/app/ShellManagers.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/Window.h"

#include "tests/support/TestEnvironment.h"

#include <memory>
#include <vector>

namespace paymenttest {

inline void settle(qint64 ms = 0) {
    testsupport::processEvents();
    if (ms > 0) {
        testsupport::testClock().advance(ms);
    }
    testsupport::processEvents();
}

class ScreenStage {
public:
    explicit ScreenStage(const char* device = "phone")
        : device_(QString::fromLatin1(device)) {
        QEBConstants::forgetDeviceType();
        under = new platform::ViewController();
        navigation = new NKNavigationController(under);
        window = std::make_unique<platform::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
    }
    ~ScreenStage() {
        window.reset();
        settle(1000);
        QEBConstants::forgetDeviceType();
    }

    void push(platform::ViewController* page) {
        navigation->pushViewController(page, true);
        settle(1000);
    }
    platform::ViewController* top() const { return navigation->topViewController(); }

    // The dialog on screen, the last one shown when there are several.
    QVOptionalToastView* dialog() const {
        QVOptionalToastView* found = nullptr;
        for (platform::View* view : window->subviews()) {
            if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
                found = toast;
            }
        }
        return found;
    }
    // Taps the dialog's done (or cancel) button and lets it go.
    void answerDialog(bool done = true) {
        QVOptionalToastView* shown = dialog();
        ASSERT_NE(shown, nullptr);
        (done ? shown->doneButton() : shown->cancelButton())
            ->sendActionsForControlEvents(platform::Control::TouchUpInside);
        settle(1000);
    }

    std::unique_ptr<platform::Window> window;
    platform::ViewController* under = nullptr;
    NKNavigationController* navigation = nullptr;

private:
    platform::DeviceProfile::Override device_;
};

// The shell's managers, counting the unread-flag fetches asked of them.
struct CountingManagers : ShellManagers {
    int fetches = 0;
    void fetchAllUnreadMessages() override { ++fetches; }
};

// The balance events, as the Me tab hears them.
class BalanceEvents {
public:
    BalanceEvents() {
        platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QV_MSG_USER_CHANGE_BALANCE), nullptr,
            [this](const platform::Notification& n) { values.push_back(n.object.value()); },
            &owner_);
    }
    std::vector<QVariant> values;

private:
    QObject owner_;
};

} // namespace paymenttest
