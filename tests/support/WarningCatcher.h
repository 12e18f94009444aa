/*
 * Swaps Qt's process-wide message handler for its own and puts the previous one back on
 * destruction, so nested catchers must end in reverse order.
 */
#pragma once
// Collects the warnings Qt's message handler receives while it lives (from the start, empty).

#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

namespace testsupport {

class WarningCatcher {
public:
    WarningCatcher()
        : previous_(qInstallMessageHandler(&WarningCatcher::handle)) {
        messages().clear();
    }
    ~WarningCatcher() {
        qInstallMessageHandler(previous_);
        messages().clear();
    }
    WarningCatcher(const WarningCatcher&) = delete;
    WarningCatcher& operator=(const WarningCatcher&) = delete;

    // Static because Qt's handler is a plain function, with no catcher object to reach.
    static QStringList& messages() {
        static QStringList list;
        return list;
    }

private:
    // Messages of other types are dropped, not passed on to previous_.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtWarningMsg) {
            messages().append(message);
        }
    }
    const QtMessageHandler previous_;
};

} // namespace testsupport
