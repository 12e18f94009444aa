#pragma once
// What the UI kit's tests share: a key window, time on the test clock, and an edition switch
// that puts the edition back when it ends.

#include "platform/components/BlockAlertView.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"
#include "util/QEBConstants.h"

#include <memory>

namespace uitest {

inline std::unique_ptr<platform::Window> keyWindow() {
    auto window = std::make_unique<platform::Window>();
    window->makeKeyAndVisible();
    return window;
}

// The closure dialog shown over `window` last, or nullptr.
inline platform::BlockAlertView* shownAlert(platform::Window& window) {
    platform::BlockAlertView* alert = nullptr;
    for (platform::View* view : window.subviews()) {
        if (auto* found = qobject_cast<platform::BlockAlertView*>(view)) {
            alert = found;
        }
    }
    return alert;
}

inline void advance(qint64 ms) {
    testsupport::testClock().advance(ms);
    testsupport::processEvents();
}

// Switches the edition (and lets the theme-colour post run); switches back when it ends.
class EditionSwitch {
public:
    EditionSwitch() { flip(); }
    ~EditionSwitch() { flip(); }
    EditionSwitch(const EditionSwitch&) = delete;
    EditionSwitch& operator=(const EditionSwitch&) = delete;

private:
    static void flip() {
        QEBConstants::reverseIsTeamVersion();
        testsupport::processEvents();
    }
};

inline const QColor kPersonalColor(217, 65, 78);
inline const QColor kEnterpriseColor(0, 153, 255);

} // namespace uitest
