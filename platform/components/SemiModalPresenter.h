#pragma once
// Shows a controller (or a bare view) as a sheet that slides up from the bottom of the window
// over a picture of the screen, which is pushed back (shrunk and dimmed; in the flip style it
// first tilts away, then settles smaller) and takes a tap to dismiss the sheet. One sheet per
// host controller; the sheet's controller becomes the host's child while shown.
//
// Events: "kSemiModalDidShowNotification" is posted (object: the host) once a sheet has come to
// rest, kSemiModalDidHideNotification once one has gone. Everything runs on the main thread on
// platform::Clock; completions run after the animations.
//
// The presenter keeps its state in a small object owned by the host, so a host that goes away
// takes its sheet with it.

#include <QtCore/QSizeF>
#include <QtGui/QColor>

#include <functional>

namespace platform {

class View;
class ViewController;

// How a semi-modal sheet is shown.
struct SemiModalOptions {
    // Seconds for the sheet to come in or go.
    double animationDuration = 0.5;
    // How the pushed-back screen is shown: its opacity over black and its scale.
    qreal parentAlpha = 0.5;
    qreal parentScale = 0.8;
    // Whether the screen tilts away before settling (the flip style).
    bool tiltParent = false;
    // Whether a tap on the screen above the sheet dismisses it.
    bool dismissOnTap = true;
    // The sheet's height; 0: the controller's preferred height, else its view's height when
    // that is below the window's, else the window's height less 20.
    qreal sheetHeight = 0;
    QColor backgroundColor = QColor(0, 0, 0);
};

class SemiModalPresenter {
public:
    using Completion = std::function<void()>;

    static constexpr const char* kSemiModalDidShowNotification = "kSemiModalDidShowNotification";
    static constexpr const char* kSemiModalDidHideNotification = "SemiModalDidHideNotification";

    using Options = SemiModalOptions;

    // Shows `controller` from `host` (whose view must be in a window). False, and nothing
    // happens, when the host already shows a sheet or has no window, or `controller` is null.
    static bool presentSemiViewController(ViewController* host, ViewController* controller,
                                          const Options& options = {}, Completion completion = {},
                                          Completion dismissBlock = {});
    // The same in the flip style.
    static bool presentModalControllerInFlipStyle(ViewController* host, ViewController* controller);
    // A bare view as the sheet; the sheet takes it (it is deleted when the sheet goes).
    static bool presentSemiView(ViewController* host, View* view, const Options& options = {},
                                Completion completion = {});

    // Dismisses the sheet that `controller` hosts, or that it (or an ancestor) sits in. The
    // completion runs once the sheet is gone; at once when there is no sheet.
    static void dismissSemiModalView(ViewController* controller, Completion completion = {});

    // The controller `host` shows as a sheet, or nullptr.
    static ViewController* semiModalViewController(const ViewController* host);
    // The host whose sheet `controller` (or an ancestor of it) is, or that `controller` is.
    static ViewController* semiModalHost(const ViewController* controller);
    static bool isPresentingSemiModal(const ViewController* host);
    // The sheet view and the pushed-back picture of `host`'s sheet, for tests; nullptr without.
    static View* sheetView(const ViewController* host);
    static View* parentPicture(const ViewController* host);
};

} // namespace platform
