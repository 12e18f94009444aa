#pragma once
// The plain one-button alert of the app: "提示" with a message and "确定", shown in the app's
// closure dialog. Installing it makes the helpers' plain alerts (SimpleAlert) show the same way.

#include <QtCore/QString>

class SimpleAlertView {
public:
    static constexpr const char* kTitle = "提示";
    static constexpr const char* kButtonTitle = "确定";

    // Shows the alert and installs the presenter.
    static void alertWithMessage(const QString& message);
    // Makes SimpleAlert show its alerts in the closure dialog.
    static void installPresenter();
};
