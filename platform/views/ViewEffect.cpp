#include "platform/views/ViewEffect.h"

#include "platform/views/Geometry.h"
#include "platform/views/View.h"
#include "platform/views/ViewRenderer.h"

#include <QtGui/QBrush>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// One pass of a running-sum box blur along the rows of an 8-bit alpha image.
void boxBlurRows(QImage& alpha, int radius) {
    const int w = alpha.width();
    std::vector<int> line(static_cast<size_t>(w));
    const int window = 2 * radius + 1;
    const auto in = [&](int i) { return (i >= 0 && i < w) ? line[static_cast<size_t>(i)] : 0; };
    for (int y = 0; y < alpha.height(); ++y) {
        uchar* row = alpha.scanLine(y);
        std::copy(row, row + w, line.begin());
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            sum += in(i);
        }
        for (int i = 0; i < w; ++i) {
            row[i] = static_cast<uchar>(sum / window);
            sum += in(i + radius + 1) - in(i - radius);
        }
    }
}

// The same along the columns, walking the rows in order with one running sum per column, so
// the image is read line by line rather than a byte per line.
void boxBlurColumns(QImage& alpha, int radius) {
    const int w = alpha.width();
    const int h = alpha.height();
    const QImage source = alpha.copy();
    std::vector<int> sums(static_cast<size_t>(w), 0);
    const auto add = [&](int y, int sign) {
        if (y < 0 || y >= h) {
            return;
        }
        const uchar* row = source.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            sums[static_cast<size_t>(x)] += sign * row[x];
        }
    };
    const int window = 2 * radius + 1;
    for (int y = -radius; y <= radius; ++y) {
        add(y, 1);
    }
    for (int y = 0; y < h; ++y) {
        uchar* row = alpha.scanLine(y);
        for (int x = 0; x < w; ++x) {
            row[x] = static_cast<uchar>(sums[static_cast<size_t>(x)] / window);
        }
        add(y + radius + 1, 1);
        add(y - radius, -1);
    }
}

// A Gaussian-like blur of `radius` pixels: three box passes each way.
void blurAlpha(QImage& alpha, qreal radius) {
    const int box = std::max(0, static_cast<int>(std::lround(radius / 2)));
    if (box <= 0) {
        return;
    }
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurRows(alpha, box);
        boxBlurColumns(alpha, box);
    }
}

qreal deviceScale(const QTransform& world) {
    return std::sqrt(std::abs(world.m11() * world.m22() - world.m12() * world.m21()));
}

} // namespace

ViewEffect::ViewEffect(View* view)
    : view_(view) {}

void ViewEffect::refresh() {
    updateBoundingRect();
    update();
}

bool ViewEffect::isNeeded(const View& view) {
    const bool rounded = view.clipsToBounds() && view.cornerRadius() > 0;
    const QColor shadow = view.shadowColor();
    return rounded || view.maskView() ||
           (view.shadowOpacity() > 0 && shadow.isValid() && shadow.alpha() > 0);
}

bool ViewEffect::clipPathSuffices(const View& view, const QPainter& painter) {
    const QColor shadow = view.shadowColor();
    if (!view.clipsToBounds() || view.cornerRadius() <= 0 || view.maskView() ||
        (view.shadowOpacity() > 0 && shadow.isValid() && shadow.alpha() > 0) ||
        !painter.testRenderHint(QPainter::Antialiasing)) {
        return false;
    }
    const QColor background = view.presentationBackgroundColor();
    if ((background.isValid() && background.alpha() > 0) || !view.contents().isNull()) {
        return false;
    }
    const QList<QGraphicsItem*> children = view.childItems();
    return std::none_of(children.begin(), children.end(), [](const QGraphicsItem* child) {
        return child->isVisible() && child->opacity() > 0;
    });
}

QRectF ViewEffect::boundingRectFor(const QRectF& rect) const {
    if (view_->shadowOpacity() <= 0) {
        return rect;
    }
    const qreal blur = view_->shadowRadius() * 2;
    const QSizeF offset = view_->shadowOffset();
    const QRectF shadow =
        rect.translated(offset.width(), offset.height()).adjusted(-blur, -blur, blur, blur);
    return rect.united(shadow);
}

void ViewEffect::draw(QPainter* painter) {
    if (!isNeeded(*view_)) {
        drawSource(painter);
        return;
    }
    if (clipPathSuffices(*view_, *painter)) {
        painter->save();
        painter->setClipPath(view_->roundedBoundsPath(), Qt::IntersectClip);
        drawSource(painter);
        painter->restore();
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) {
        return;
    }
    const QTransform world = painter->worldTransform();
    painter->save();
    painter->setWorldTransform(QTransform());
    composite(*view_, pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              QPointF(offset), world, *painter);
    painter->restore();
}

void ViewEffect::composite(View& view, QImage layer, const QPointF& offset, const QTransform& world,
                           QPainter& painter) {
    const QColor shadowColor = view.shadowColor();
    const bool shadowed =
        view.shadowOpacity() > 0 && shadowColor.isValid() && shadowColor.alpha() > 0;
    const bool rounded = view.clipsToBounds() && view.cornerRadius() > 0;
    if (rounded && !shadowed && !view.maskView()) {
        // Only a rounded clip: the layer as the brush of one antialiased fill of the outline,
        // which gives the masked result without drawing a mask image.
        QBrush brush(layer);
        brush.setTransform(QTransform::fromTranslate(offset.x(), offset.y()));
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
        painter.drawPath(world.map(view.roundedBoundsPath()));
        painter.restore();
        return;
    }
    const QTransform toLayer = world * QTransform::fromTranslate(-offset.x(), -offset.y());
    const auto applyMask = [&layer](const QImage& mask) {
        QPainter p(&layer);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask);
    };
    if (rounded) {
        QImage mask(layer.size(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(toLayer);
        p.fillPath(view.roundedBoundsPath(), Qt::black);
        p.end();
        applyMask(mask);
    }
    if (View* maskView = view.maskView()) {
        QImage mask(layer.size(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        QPainter p(&mask);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        p.setTransform(toLayer);
        ViewRenderer::renderItem(maskView, p, false);
        p.end();
        applyMask(mask);
    }
    if (shadowed) {
        const qreal scale = deviceScale(world);
        const int pad = static_cast<int>(std::ceil(view.shadowRadius() * scale * 2)) + 1;
        QImage alpha(layer.size() + QSize(2 * pad, 2 * pad), QImage::Format_Alpha8);
        alpha.fill(0);
        {
            QPainter p(&alpha);
            p.setRenderHint(QPainter::Antialiasing);
            if (const auto path = view.shadowPath()) {
                p.setTransform(toLayer * QTransform::fromTranslate(pad, pad));
                p.fillPath(*path, Qt::black);
            } else {
                p.drawImage(pad, pad, layer);
            }
        }
        blurAlpha(alpha, view.shadowRadius() * scale);
        QImage shadow(alpha.size(), QImage::Format_ARGB32_Premultiplied);
        shadow.fill(shadowColor);
        {
            QPainter p(&shadow);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, alpha);
        }
        const QSizeF o = view.shadowOffset();
        const QPointF shift = world.map(QPointF(o.width(), o.height())) - world.map(QPointF(0, 0));
        painter.save();
        painter.setOpacity(painter.opacity() * view.shadowOpacity());
        painter.drawImage(offset + shift - QPointF(pad, pad), shadow);
        painter.restore();
    }
    painter.drawImage(offset, layer);
}

} // namespace platform
