#pragma once
// Fixtures for the touch and gesture tests: views that log the touches they get, a log of
// recognisers' actions, a delegate whose answers a test sets, and a shown window to put them in.

#include "platform/views/EventInjector.h"
#include "platform/views/GestureRecognizer.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

namespace gesturetest {

using platform::Event;
using platform::GestureRecognizer;
using platform::TouchSet;
using platform::View;

inline QString stateName(GestureRecognizer::State state) {
    switch (state) {
    case GestureRecognizer::State::Possible:
        return QStringLiteral("possible");
    case GestureRecognizer::State::Began:
        return QStringLiteral("began");
    case GestureRecognizer::State::Changed:
        return QStringLiteral("changed");
    case GestureRecognizer::State::Ended:
        return QStringLiteral("ended");
    case GestureRecognizer::State::Cancelled:
        return QStringLiteral("cancelled");
    case GestureRecognizer::State::Failed:
        return QStringLiteral("failed");
    }
    return {};
}

// A view that writes "name:began", "name:moved", ... with the number of touches when more
// than one, and keeps them from its superview.
class LoggingView : public View {
public:
    LoggingView(const QRectF& frame, QString name, QStringList* log)
        : View(frame)
        , name_(std::move(name))
        , log_(log) {}

    std::function<bool(GestureRecognizer*)> shouldBegin;

    void touchesBegan(const TouchSet& touches, Event*) override { write("began", touches); }
    void touchesMoved(const TouchSet& touches, Event*) override { write("moved", touches); }
    void touchesEnded(const TouchSet& touches, Event*) override { write("ended", touches); }
    void touchesCancelled(const TouchSet& touches, Event*) override { write("cancelled", touches); }
    bool gestureRecognizerShouldBegin(GestureRecognizer* recognizer) override {
        return shouldBegin ? shouldBegin(recognizer) : true;
    }

private:
    void write(const char* phase, const TouchSet& touches) {
        QString entry = name_ + QLatin1Char(':') + QLatin1String(phase);
        if (touches.size() > 1) {
            entry += QLatin1Char('x') + QString::number(touches.size());
        }
        log_->append(entry);
    }

    QString name_;
    QStringList* log_;
};

// Logs "name:state" for every action of `recognizer`, named `name`.
inline void logActions(GestureRecognizer* recognizer, const QString& name, QStringList* log) {
    recognizer->setName(name);
    recognizer->addTarget(nullptr, [name, log](GestureRecognizer* r) {
        log->append(name + QLatin1Char(':') + stateName(r->state()));
    });
}

// A delegate whose answers are functions a test sets; unset ones give the defaults.
class ScriptedDelegate : public platform::GestureRecognizerDelegate {
public:
    std::function<bool(GestureRecognizer*)> shouldBegin;
    std::function<bool(GestureRecognizer*, platform::Touch*)> shouldReceiveTouch;
    std::function<bool(GestureRecognizer*, GestureRecognizer*)> simultaneously;
    std::function<bool(GestureRecognizer*, GestureRecognizer*)> requireFailureOf;
    std::function<bool(GestureRecognizer*, GestureRecognizer*)> requiredToFailBy;

    bool gestureRecognizerShouldBegin(GestureRecognizer* r) override {
        return shouldBegin ? shouldBegin(r) : true;
    }
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer* r, platform::Touch* t) override {
        return shouldReceiveTouch ? shouldReceiveTouch(r, t) : true;
    }
    bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer* r,
                                                        GestureRecognizer* o) override {
        return simultaneously ? simultaneously(r, o) : false;
    }
    bool gestureRecognizerShouldRequireFailureOf(GestureRecognizer* r,
                                                 GestureRecognizer* o) override {
        return requireFailureOf ? requireFailureOf(r, o) : false;
    }
    bool gestureRecognizerShouldBeRequiredToFailBy(GestureRecognizer* r,
                                                   GestureRecognizer* o) override {
        return requiredToFailBy ? requiredToFailBy(r, o) : false;
    }
};

// A shown key window with a full-size logging root ("root") and a logging child ("child") at
// (100, 100, 100, 100), plus an injector in the window's coordinates.
struct Scene {
    Scene()
        : window(std::make_unique<platform::Window>()) {
        window->makeKeyAndVisible();
        root = new LoggingView(window->bounds(), QStringLiteral("root"), &log);
        window->addSubview(root);
        child = new LoggingView(QRectF(100, 100, 100, 100), QStringLiteral("child"), &log);
        root->addSubview(child);
        injector = platform::EventInjector(window.get());
    }

    QStringList takeLog() { return std::exchange(log, {}); }

    QStringList log;
    std::unique_ptr<platform::Window> window;
    LoggingView* root = nullptr;
    LoggingView* child = nullptr;
    platform::EventInjector injector;
};

} // namespace gesturetest
