// The pictures of the reader's colour and brightness sections: the colour wheel with the
// picker's cross, and the dim and bright suns at the ends of the brightness slider.
//
// The wheel follows the picker's reading of a point: the hue is the angle counter-clockwise
// from 3 o'clock (red) and the saturation the distance from the white centre over the radius,
// at full brightness, converted by the same code the picker uses, so the colour under the
// cross is the colour picked.

#include "src/reader-tools/HSVColor.h"
#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr qreal kWheelSide = 200;
constexpr QSizeF kCrossSize(22, 22);
constexpr QSizeF kSunSize(22, 22);
const QColor kCrossInk(51, 51, 51);
const QColor kSunInk(150, 150, 150);

// Pixel by pixel at the device's resolution: each pixel takes the colour of its centre, and
// the pixels the rim crosses are covered by the part inside.
void drawWheel(QPainter& p, const QSizeF& s) {
    const qreal scale = p.device()->width() / s.width();
    const int pixels = int(std::lround(s.width() * scale));
    QImage image(pixels, pixels, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const double radius = s.width() / 2;
    for (int y = 0; y < pixels; ++y) {
        for (int x = 0; x < pixels; ++x) {
            const double dx = (x + 0.5) / scale - radius;
            const double dy = radius - (y + 0.5) / scale;
            const double distance = std::hypot(dx, dy);
            const double cover = std::clamp((radius - distance) * scale + 0.5, 0.0, 1.0);
            if (cover <= 0) {
                continue;
            }
            double angle = std::atan2(dy, dx);
            if (angle < 0) {
                angle += 2 * std::numbers::pi;
            }
            const HSVColor hsv{angle / (2 * std::numbers::pi), std::min(1.0, distance / radius), 1};
            QColor colour = hsv.color();
            colour.setAlphaF(float(cover));
            image.setPixelColor(x, y, colour);
        }
    }
    p.drawImage(QRectF(QPointF(), s), image);
}

// A thin dark cross over a white halo, open in the middle so the picked colour shows.
void drawCross(QPainter& p, const QSizeF& s) {
    const QPointF c(s.width() / 2, s.height() / 2);
    const qreal inner = 3.5;
    const qreal outer = s.width() / 2 - 2;
    const auto arms = [&](const QPen& pen) {
        p.setPen(pen);
        p.drawLine(QPointF(c.x() - outer, c.y()), QPointF(c.x() - inner, c.y()));
        p.drawLine(QPointF(c.x() + inner, c.y()), QPointF(c.x() + outer, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - outer), QPointF(c.x(), c.y() - inner));
        p.drawLine(QPointF(c.x(), c.y() + inner), QPointF(c.x(), c.y() + outer));
    };
    arms(QPen(QColor(255, 255, 255, 230), 4, Qt::SolidLine, Qt::RoundCap));
    arms(QPen(kCrossInk, 1.6, Qt::SolidLine, Qt::RoundCap));
}

// A sun: a ring with eight rays; the bright one larger, with longer rays.
void drawSun(QPainter& p, const QSizeF& s, qreal ring, qreal rayFrom, qreal rayTo) {
    const QPointF c(s.width() / 2, s.height() / 2);
    p.setPen(QPen(kSunInk, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, ring, ring);
    for (int i = 0; i < 8; ++i) {
        const double a = i * std::numbers::pi / 4;
        const QPointF dir(std::cos(a), std::sin(a));
        p.drawLine(c + dir * rayFrom, c + dir * rayTo);
    }
}

void drawSunDim(QPainter& p, const QSizeF& s) {
    drawSun(p, s, 3.2, 5.6, 7.2);
}

void drawSunBright(QPainter& p, const QSizeF& s) {
    drawSun(p, s, 4.2, 6.8, 10);
}

using artwork::Registrar;

const Registrar wheel(QStringLiteral("Reader_ColorWheel"), {kWheelSide, kWheelSide}, drawWheel);
const Registrar cross(QStringLiteral("Reader_ColorPicker_Cross"), kCrossSize, drawCross);
const Registrar dim(QStringLiteral("Reader_Icon_Brightness_Down"), kSunSize, drawSunDim);
const Registrar bright(QStringLiteral("Reader_Icon_Brightness_Up"), kSunSize, drawSunBright);

} // namespace
