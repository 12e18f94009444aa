/*
 * Shows one text in two colours by stacking two full-size copies of it. The lower copy lies over a
 * plain ground; the upper one sits inside a clipping view whose width follows the progress.
 * Colours, font and text go to both copies, so the letters line up where the clip cuts them.
 */
#include "ui/DownloadProgressView.h"

#include "platform/views/Label.h"

namespace {

platform::Label* makeLabel() {
    auto* label = new platform::Label();
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

} // namespace

DownloadProgressView::DownloadProgressView(const QRectF& frame)
    : View(frame) {
    auto* two = new platform::View();
    two->setClipsToBounds(true);
    // Subviews added later lie on top, so the order here is ground, lower label, then the clipping
    // view with the upper label.
    addSubview(two);
    twoView_ = two;
    twoLabel_ = makeLabel();
    addSubview(twoLabel_);
    auto* one = new platform::View();
    one->setCornerRadius(3);
    one->setClipsToBounds(true);
    addSubview(one);
    oneView_ = one;
    oneLabel_ = makeLabel();
    one->addSubview(oneLabel_);
    setupProcessFrame(frame);
}

// Also puts the clipping view back to full width, which reads as complete, so the progress has to
// be set again afterwards.
void DownloadProgressView::setupProcessFrame(const QRectF& frame) {
    const QRectF whole(0, 0, frame.width(), frame.height());
    for (platform::View* part : {static_cast<platform::View*>(twoView_.data()),
                                 static_cast<platform::View*>(twoLabel_.data()), oneView_.data(),
                                 static_cast<platform::View*>(oneLabel_.data())}) {
        // One rectangle serves all four: the upper label is placed within its clipping view, whose
        // origin is (0, 0) too.
        part->setFrame(whole);
    }
}

void DownloadProgressView::setPrsColor(const QColor& color) {
    setBorderColor(color);
    twoLabel_->setTextColor(color);
    oneView_->setBackgroundColor(color);
}

void DownloadProgressView::setNoColor(const QColor& color) {
    oneLabel_->setTextColor(color);
    twoView_->setBackgroundColor(color);
}

void DownloadProgressView::setTextFont(const QFont& font) {
    oneLabel_->setFont(font);
    twoLabel_->setFont(font);
}

void DownloadProgressView::setText(const QString& text) {
    oneLabel_->setText(text);
    twoLabel_->setText(text);
}

// Only the clipping view narrows; its label keeps the full width, so the text stays put. At a
// width of 200, 0.25 uncovers 50 points.
void DownloadProgressView::setProgress(double progress) {
    oneView_->setFrame(QRectF(0, 0, frame().width() * progress, frame().height()));
}
