#pragma once
// What the request-owning screens share about a failed request: which failure notification is
// their current request's, the texts they show, the progress HUD for a short error, and their
// error view, made on first need over the screen's view.

#include "src/net/NetError.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>

class ErrorView;
class ErrorViewDelegate;
class QObject;
class RXRequest;

namespace platform {
struct Notification;
class View;
} // namespace platform

class RequestScreenErrors {
public:
    static constexpr char kNetworkErrorText[] = "亲,网络不给力,请稍后重试";
    // How long the HUD shows an error, in seconds.
    static constexpr double kHudSeconds = 1.0;

    // Whether the failure notification is about `current` (no current request matches a
    // notification without a request); its error goes to `error`.
    static bool isFailureOf(const platform::Notification& notification,
                            const std::shared_ptr<RXRequest>& current, NetError* error);
    // A transport failure of a request that shows its errors: a time-out in the HUD at once,
    // anything else as a text given to `showErrView` on the next turn of the event loop (while
    // `context` lives). Nothing for a request that does not show errors.
    static void reportFailure(const RXRequest& request, const NetError& error, QObject* context,
                              std::function<void(const QString&)> showErrView);
    // The text as an error in the progress HUD for kHudSeconds.
    static void showHudError(const QString& text);
    // `slot`'s error view, made on first need as large as `host` at its origin, behind its
    // other subviews, with `delegate`; then shown with `text` in front.
    static ErrorView* showErrorView(QPointer<ErrorView>& slot, platform::View* host,
                                    ErrorViewDelegate* delegate, const QString& text);
    // Removes and forgets the error view.
    static void dropErrorView(QPointer<ErrorView>& slot);
};
