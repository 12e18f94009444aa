/*
 * Builds a box with a label and a spinner once, then reuses them for each showing. A show request
 * sets the text and spinner, lays them out, attaches the dialog to a view and starts a one-shot
 * timer that ends in hideDialog(). The flag isShowing_ is set for that whole span and gates new
 * requests, while timer_ is non-zero just while a timeout is pending.
 */
#include "ui/QVInfoDialog.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/ActivityIndicator.h"
#include "platform/views/Application.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "util/QEBConstants.h"

#include <cmath>

namespace {

QRectF keyWindowBounds() {
    if (const platform::Window* window = platform::Application::shared().keyWindow()) {
        return window->bounds();
    }
    return platform::DeviceProfile::current().screenBounds();
}

} // namespace

QVInfoDialog& QVInfoDialog::sharedInstance() {
    static QPointer<QVInfoDialog> shared;
    // The pointer turns null if the dialog is destroyed, so the next call builds a new one instead
    // of returning a dead object.
    if (shared.isNull()) {
        shared = new QVInfoDialog(keyWindowBounds());
        // The application keeps it while it is off screen.
        shared->setParent(&platform::Application::shared());
    }
    return *shared;
}

QVInfoDialog::QVInfoDialog(const QRectF& frame)
    : View(frame) {
    setBackgroundColor(Qt::transparent);
    setUserInteractionEnabled(true);
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);

    const QRectF bounds = this->bounds();
    const qreal y = (bounds.height() - kBoxHeight) / 2;
    qreal x = (bounds.width() - kBoxWidth) / 2;
    // On a pad the slide width cancels out: with a slide of 500 and a screen height of 1024, x is
    // 120 + 262 = 382, the same as (1024 - 260) / 2.
    if (platform::DeviceProfile::current().isPad()) {
        const double slide = QEBConstants::slidePageWidth();
        x = (slide - kBoxWidth) / 2 +
            (platform::DeviceProfile::current().screenBounds().height() - slide) / 2;
    }
    auto* box = new platform::View(QRectF(x, y, kBoxWidth, kBoxHeight));
    box->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.8f));
    box->setCornerRadius(4);
    box->setClipsToBounds(true);
    box->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin |
                             FlexibleBottomMargin);
    addSubview(box);
    blackView_ = box;

    auto* label = new platform::Label(QRectF(5, 0, 250, 40));
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setTextColor(Qt::white);
    label->setFont(platform::systemFont(14));
    label->setBackgroundColor(Qt::transparent);
    label->setNumberOfLines(2);
    label->setLineBreakMode(platform::LineBreakMode::CharWrap);
    box->addSubview(label);
    infoLabel_ = label;

    auto* spinner = new platform::ActivityIndicator(platform::ActivityIndicator::Style::White);
    spinner->setHidesWhenStopped(true);
    spinner->setHidden(true);
    box->addSubview(spinner);
    loadingView_ = spinner;
}

QVInfoDialog::~QVInfoDialog() {
    // The timer's callback captures this object, so it must not outlive it.
    stopTimer();
}

void QVInfoDialog::relayoutView() {
    // Reads the spinner's hidden state, so the spinner has to be set before this runs. The centres
    // are in box coordinates: 130 is half of 260, and a text alone sits at 50, half of 100.
    if (loadingView_->isHidden()) {
        infoLabel_->setCenter(QPointF(130, 50));
    } else {
        loadingView_->setCenter(QPointF(130, 40));
        infoLabel_->setCenter(QPointF(130, 70));
    }
}

void QVInfoDialog::showDialogWithInfoSecondIndicator(const QString& info, float seconds,
                                                     bool indicator) {
    // The application delegate's window is the key window.
    showDialogWithInfoSecondIndicatorOnView(info, seconds, indicator,
                                            platform::Application::shared().keyWindow());
}

void QVInfoDialog::showDialogWithInfoSecondIndicatorOnView(const QString& info, float seconds,
                                                           bool indicator, platform::View* view) {
    // The check comes before any change, so a refused request leaves the running text, spinner and
    // timer as they were.
    if (isShowing_ || view == nullptr) {
        return;
    }
    if (indicator) {
        loadingView_->setHidden(false);
        loadingView_->startAnimating();
    }
    infoLabel_->setText(info);
    relayoutView();
    showDialogWithSecondOnView(seconds, view);
}

void QVInfoDialog::setInfo(const QString& info) {
    infoLabel_->setText(info);
}

void QVInfoDialog::showDialogWithSecondOnView(float seconds, platform::View* view) {
    isShowing_ = true;
    stopTimer();
    if (superview() == nullptr) {
        view->addSubview(this);
    }
    if (superview() != nullptr) {
        superview()->bringSubviewToFront(this);
    }
    blackView_->setAlpha(1);
    // Zero or negative seconds start no timer, and the dialog then stays until hide(). Rounding
    // matters because 2.3f is slightly below 2.3: it gives 2300 ms where truncation would give
    // 2299.
    if (seconds > 0) {
        timer_ = platform::Clock::current().schedule(
            qint64(std::lround(double(seconds) * 1000)),
            [this] {
                // The timer has already fired, so its id is cleared first and stopTimer() has
                // nothing to cancel.
                timer_ = 0;
                hideDialog();
            },
            this);
    }
}

void QVInfoDialog::stopTimer() {
    if (timer_ != 0) {
        platform::Clock::current().cancel(timer_);
        timer_ = 0;
    }
}

void QVInfoDialog::hideDialog() {
    stopTimer();
    if (superview() != nullptr) {
        loadingView_->stopAnimating();
        loadingView_->setHidden(true);
        removeFromSuperview();
    }
    // Cleared even when the dialog has already lost its superview; left set, it would block later
    // requests.
    isShowing_ = false;
}
