/*
 * Holds one alert button's state and signals changes of its enabled flag.
 */
#include "platform/views/AlertAction.h"

namespace platform {

AlertAction::AlertAction(const QString& title, Style style, Handler handler, QObject* parent)
    : QObject(parent)
    , title_(title)
    , style_(style)
    , handler_(std::move(handler)) {}

void AlertAction::setEnabled(bool enabled) {
    if (enabled != enabled_) {
        enabled_ = enabled;
        Q_EMIT enabledChanged(enabled);
    }
}

void AlertAction::run() {
    if (handler_) {
        // The copy keeps the running callable alive even if the handler deletes this action.
        const Handler handler = handler_;
        handler(this);
    }
}

} // namespace platform
