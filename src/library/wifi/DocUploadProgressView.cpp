/*
 * Shows the name and percentage of an upload over a bar that grows from the left. showWithFileName
 * updates the labels and passes the fraction to setProgress, which stores it and asks for a
 * redraw, and draw paints from the stored value. hide fades the banner out, and the next
 * showWithFileName undoes both the transparency and the hidden flag.
 */
#include "library/wifi/DocUploadProgressView.h"

#include "util/QEBConstants.h"

#include "platform/views/Label.h"

#include <QtGui/QPainter>

#include <cmath>

namespace {

constexpr char kPercentFormat[] = "%.2f%%";

QColor grey(int level) {
    return QColor(level, level, level);
}

platform::Label* bannerLabel() {
    auto* label = new platform::Label();
    label->setTextColor(grey(DocUploadProgressView::kTextGrey));
    label->setFont(platform::systemFont(QEBConstants::timelineFontSize()));
    label->setBackgroundColor(Qt::transparent);
    return label;
}

} // namespace

DocUploadProgressView::DocUploadProgressView(const QRectF& frame)
    : platform::View(frame) {
    auto* name = bannerLabel();
    addSubview(name);
    filenameLbl_ = name;
    auto* percent = bannerLabel();
    percent->setTextAlignment(platform::TextAlignment::Right);
    addSubview(percent);
    progressLbl_ = percent;
    // Both labels must exist before this call, as layoutSubviews uses them untested.
    layoutSubviews();
}

void DocUploadProgressView::layoutSubviews() {
    const QRectF bounds = this->bounds();
    // Rounding up keeps the labels on a whole coordinate when the spare height is odd.
    const qreal top = std::ceil((bounds.height() - kLabelHeight) / 2);
    filenameLbl_->setFrame(QRectF(kNameX, top, bounds.width() - kNameWidthInset, kLabelHeight));
    progressLbl_->setFrame(QRectF(bounds.width() - kPercentRightInset - kPercentWidth, top,
                                  kPercentWidth, kLabelHeight));
}

void DocUploadProgressView::showWithFileName(const QString& fileName, double progress) {
    setAlpha(1);
    setHidden(false);
    if (filenameLbl_->text() != fileName) {
        filenameLbl_->setText(fileName);
    }
    // The progress is a fraction, so 0.5 reads "50.00%".
    progressLbl_->setText(QString::asprintf(kPercentFormat, progress * 100));
    setProgress(progress);
}

void DocUploadProgressView::hide() {
    // The animation can outlast the banner, so both steps test a weak pointer.
    QPointer<DocUploadProgressView> self(this);
    platform::View::animate(
        kHideSeconds,
        [self] {
            if (self) {
                self->setAlpha(0);
            }
        },
        [self](bool) {
            if (self) {
                self->setHidden(true);
            }
        });
}

void DocUploadProgressView::setProgress(double progress) {
    progress_ = progress;
    setNeedsDisplay();
}

void DocUploadProgressView::draw(QPainter& painter, const QRectF& rect) {
    (void)rect;
    const QRectF bounds = this->bounds();
    painter.fillRect(bounds, grey(kBackgroundGrey));
    // Painted after the background so that it lies on top: at a width of 400 and a progress of
    // 0.25 the bar is 100 wide.
    painter.fillRect(
        QRectF(bounds.left(), bounds.top(), bounds.width() * progress_, bounds.height()),
        QColor(kBarRed, kBarGreen, kBarBlue));
}
