/*
 * Configures one shared HUD and shows it for a set time. The HUD is made on first need and kept
 * for later toasts. A caller sets type, message and interval, setupUI() carries type and message
 * into the HUD, and showInstantToast() attaches it and starts a task that does nothing but let the
 * time pass. That task runs off the main thread and posts its progress to the main queue.
 */
#include "src/ui/QVInstantToastView.h"

#include "platform/core/DispatchQueue.h"
#include "platform/views/Application.h"
#include "platform/views/ImageView.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "src/ui/HudTaskThread.h"
#include "src/ui/QVToastProgressHUD.h"
#include "src/util/UtilFunctionTable.h"

#include <QtCore/QCoreApplication>

#include <mutex>

namespace {

std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<QVInstantToastView>& sharedToast() {
    static std::unique_ptr<QVInstantToastView> toast;
    return toast;
}

QRectF screenRect() {
    return QRectF(QPointF(), platform::Screen::mainScreen().bounds().size());
}

// The step of the display task and the value it runs up to.
constexpr float kProgressStep = 0.01f;
constexpr double kMicrosPerIntervalStep = 10000;

} // namespace

QVInstantToastView::QVInstantToastView() = default;

QVInstantToastView::~QVInstantToastView() {
    // The pointer reads null if the HUD was already destroyed elsewhere, and the delete then does
    // nothing.
    delete HUDialog_.data();
}

QVInstantToastView* QVInstantToastView::shareToastView() {
    // Creation and reset take the same lock, so two first callers cannot make two toasts.
    const std::lock_guard lock(sharedMutex());
    auto& toast = sharedToast();
    if (!toast) {
        toast.reset(new QVInstantToastView());
        // A QObject belongs to the thread that made it. The first call may come from another
        // thread, so the toast is moved to the application's thread.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            toast->moveToThread(app->thread());
        }
    }
    return toast.get();
}

void QVInstantToastView::resetShareToastView() {
    const std::lock_guard lock(sharedMutex());
    // Pointers handed out earlier by shareToastView() dangle after this.
    sharedToast().reset();
}

QVToastProgressHUD* QVInstantToastView::HUDialog() {
    if (HUDialog_) {
        return HUDialog_;
    }
    platform::Application& app = platform::Application::shared();
    platform::Window* host = app.keyWindow();
    if (!host && !app.windows().empty()) {
        host = app.windows().front();
    }
    std::unique_ptr<QVToastProgressHUD> hud = QVToastProgressHUD::initWithView(host);
    // A failure is not stored, so the next call tries again.
    if (!hud) {
        return nullptr;
    }
    hud->setLabelFont(platform::systemFont(kDefaultFontSize));
    hud->setFrame(screenRect());
    hud->setRemoveFromSuperViewOnHide(true);
    // The toast keeps the HUD between toasts, while it is in no window.
    hud->setParent(this);
    // The parent set above now owns the HUD, so the unique_ptr must let go of it.
    HUDialog_ = hud.release();
    return HUDialog_;
}

void QVInstantToastView::restoreDefaultSettings() {
    // Type, message and customFrame_ keep their values; only font, frame and interval go back.
    if (QVToastProgressHUD* hud = HUDialog()) {
        hud->setLabelFont(platform::systemFont(kDefaultFontSize));
        hud->setFrame(screenRect());
    }
    interval_ = kDefaultInterval;
}

void QVInstantToastView::setCustomFrame(const QRectF& frame) {
    customFrame_ = frame;
    // Takes effect at once, but restoreDefaultSettings() and a text toast's setupUI() set the
    // frame again, so a custom frame has to come after them.
    if (QVToastProgressHUD* hud = HUDialog()) {
        hud->setFrame(frame);
    }
}

void QVInstantToastView::setupUI() {
    QVToastProgressHUD* hud = HUDialog();
    if (!hud) {
        return;
    }
    // The icon types set neither font nor frame, so after a text toast restoreDefaultSettings()
    // must run first or its values carry over. On a 320 x 568 screen the text frame is 320 x 504
    // at y 64.
    if (type_ == TextOnly) {
        hud->setMode(QVToastProgressHUD::Text);
        hud->setLabelFont(platform::systemFont(kTextFontSize));
        const QRectF screen = screenRect();
        hud->setFrame(QRectF(0, kTextTop, screen.width(), screen.height() - kTextTop));
    } else if (type_ == CheckMark || type_ == Cross) {
        const platform::Image icon = utilThemedImageNamed(
            QString::fromLatin1(type_ == CheckMark ? kCheckmarkImage : kFailmarkImage));
        // The icon shows at half its pixel size.
        const QSizeF half = QSizeF(icon.qimage().size()) / 2;
        auto* iconView = new platform::ImageView(QRectF(QPointF(), half));
        iconView->setImage(icon);
        hud->setCustomView(iconView);
        hud->setMode(QVToastProgressHUD::CustomView);
    }
    hud->setLabelText(message_);
}

void QVInstantToastView::showInstantToast() {
    if (type_ != CheckMark && type_ != Cross && type_ != TextOnly) {
        return;
    }
    QVToastProgressHUD* hud = HUDialog();
    if (!hud || hud->isLoading()) {
        return;
    }
    platform::Window* window = customWindow();
    if (!window) {
        return;
    }
    if (!hud->superview()) {
        window->addSubview(hud);
    }
    hud->superview()->bringSubviewToFront(hud);
    // The task works on copies, so a setInterval() during a toast counts from the next one.
    const double interval = interval_;
    QPointer<QVToastProgressHUD> guard(hud);
    hud->showWhileExecuting([guard, interval] { myProgressTask(guard, interval); }, true);
}

void QVInstantToastView::dismissInstantToast() {
    // Uses the member, not HUDialog(), so that dismissing does not create a HUD.
    if (QVToastProgressHUD* hud = HUDialog_) {
        hud->hide(false);
    }
}

bool QVInstantToastView::isLoading() const {
    return HUDialog_ && HUDialog_->isLoading();
}

platform::Window* QVInstantToastView::customWindow() const {
    return platform::Application::shared().keyWindow();
}

void QVInstantToastView::myProgressTask(QPointer<QVToastProgressHUD> hud, double interval) {
    // One second gives 10000 microseconds a step. A hundred additions of 0.01f end just under 1,
    // so a 101st step runs.
    const auto micros = static_cast<qint64>(interval * kMicrosPerIntervalStep);
    float progress = 0;
    do {
        progress += kProgressStep;
        // The HUD is the main thread's; its progress goes there without waiting.
        platform::DispatchQueue::main()->async([hud, progress] {
            if (hud) {
                hud->setProgress(progress);
            }
        });
        HudTaskThread::sleepMicroseconds(micros);
    } while (progress < 1);
}
