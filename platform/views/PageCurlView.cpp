#include "platform/views/PageCurlView.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <algorithm>

namespace platform {

namespace {

const QString kProgress = QString::fromLatin1(PageCurlView::kCurlProgressKey);
// How much white covers the back of the page, so its mirrored print only shows through.
constexpr qreal kBackWash = 0.82;
constexpr qreal kFoldShadowWidth = 24;
constexpr qreal kCastShadowWidth = 36;

} // namespace

PageCurlView::PageCurlView(const QRectF& frame)
    : View(frame) {
    setUserInteractionEnabled(false);
}

void PageCurlView::setPage(const QImage& page) {
    page_ = page;
    setNeedsDisplay();
}

void PageCurlView::setCurlProgress(qreal progress) {
    setValueForKeyPath(kProgress, progress);
}

QVariant PageCurlView::modelValue(const QString& keyPath) const {
    if (keyPath == kProgress) {
        return progress_;
    }
    return View::modelValue(keyPath);
}

bool PageCurlView::storeModelValue(const QString& keyPath, const QVariant& value) {
    if (keyPath != kProgress) {
        return View::storeModelValue(keyPath, value);
    }
    progress_ = std::clamp(value.toDouble(), 0.0, 1.0);
    setNeedsDisplay();
    return true;
}

qreal PageCurlView::foldX() const {
    const QRectF b = bounds();
    const qreal shown = std::clamp(presentationValue(kProgress).toDouble(), 0.0, 1.0);
    return b.left() + b.width() * (1 - shown);
}

void PageCurlView::draw(QPainter& painter, const QRectF&) {
    const QRectF b = bounds();
    const qreal progress = std::clamp(presentationValue(kProgress).toDouble(), 0.0, 1.0);
    if (progress >= 1) {
        return;
    }
    const qreal fold = b.left() + b.width() * (1 - progress);
    // The page's right edge, folded over the fold line, lands this far left.
    const qreal edge = b.left() + b.width() * (1 - 2 * progress);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // The flat part of the page.
    painter.save();
    painter.setClipRect(QRectF(b.left(), b.top(), fold - b.left(), b.height()));
    painter.drawImage(b, page_);
    painter.restore();

    if (progress <= 0) {
        return;
    }
    // The shadow the lifted part casts on the page underneath.
    QLinearGradient cast(QPointF(fold, 0), QPointF(fold + kCastShadowWidth, 0));
    cast.setColorAt(0, QColor(0, 0, 0, 90));
    cast.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(QRectF(fold, b.top(), kCastShadowWidth, b.height()), cast);

    // The back of the lifted part: the page mirrored about the fold, washed out.
    const QRectF back(std::max(edge, b.left()), b.top(), fold - std::max(edge, b.left()),
                      b.height());
    painter.save();
    painter.setClipRect(back);
    painter.translate(2 * fold, 0);
    painter.scale(-1, 1);
    painter.drawImage(b, page_);
    painter.restore();
    painter.fillRect(back, QColor(255, 255, 255, static_cast<int>(255 * kBackWash)));
    QLinearGradient crease(QPointF(fold - kFoldShadowWidth, 0), QPointF(fold, 0));
    crease.setColorAt(0, QColor(0, 0, 0, 0));
    crease.setColorAt(1, QColor(0, 0, 0, 60));
    painter.fillRect(
        QRectF(fold - kFoldShadowWidth, b.top(), kFoldShadowWidth, b.height()).intersected(back),
        crease);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0));
    painter.drawLine(QPointF(back.left(), b.top()), QPointF(back.left(), b.bottom()));
}

} // namespace platform
