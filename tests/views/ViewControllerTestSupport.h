#pragma once
// Fixtures for the controller tests: a controller that logs its life-cycle calls into a shared
// list, a shown window to host a root controller, and a helper that lets animations finish on
// the test clock.

#include "platform/views/EventInjector.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <string>

namespace controllertest {

using platform::ViewController;

class LoggingController : public ViewController {
public:
    LoggingController(QString name, QStringList* log, QObject* parent = nullptr)
        : ViewController(parent)
        , name_(std::move(name))
        , log_(log) {
        setTitle(name_);
    }

    QString name() const { return name_; }
    int layoutCount = 0;
    int memoryWarnings = 0;

protected:
    void viewDidLoad() override { write("load"); }
    void viewWillAppear(bool) override { write("willAppear"); }
    void viewDidAppear(bool) override { write("didAppear"); }
    void viewWillDisappear(bool) override { write("willDisappear"); }
    void viewDidDisappear(bool) override { write("didDisappear"); }
    void viewWillLayoutSubviews() override { ++layoutCount; }
    void didReceiveMemoryWarning() override { ++memoryWarnings; }

public:
    void willMoveToParentViewController(ViewController* parent) override {
        write(parent ? "willMove" : "willMove(nil)");
    }
    void didMoveToParentViewController(ViewController* parent) override {
        write(parent ? "didMove" : "didMove(nil)");
    }

private:
    void write(const char* what) {
        if (log_) {
            log_->append(name_ + QLatin1Char(':') + QLatin1String(what));
        }
    }

    QString name_;
    QStringList* log_;
};

// The log as one line, so a failure shows it readably.
inline std::string joined(const QStringList& log) {
    return log.join(QLatin1Char(' ')).toStdString();
}

// Moves the test clock well past any built-in transition and runs queued work.
// Two rounds, so work queued by the first (a tap handled at the next turn that starts an
// animation) also ends.
inline void settle(qint64 ms = 1000) {
    for (int round = 0; round < 2; ++round) {
        testsupport::processEvents();
        platform::EventInjector::advance(ms);
    }
    testsupport::processEvents();
}

// A key window showing `root`.
inline std::unique_ptr<platform::Window> showWindow(ViewController* root) {
    auto window = std::make_unique<platform::Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    settle();
    return window;
}

} // namespace controllertest
