// The picture of the word lookup popup: the settings gear at the right of the popup's top row.
// It is drawn in one dark grey on a clear ground because the popup tints it (black, and black at
// a quarter for the pressed state) after scaling it to 20 x 20 points.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>
#include <numbers>

namespace {

const QColor kInk(51, 51, 51);
constexpr QSizeF kBarIconSize(22, 22);
constexpr int kTeeth = 8;

// A gear: a toothed ring with a round hole, as one filled path so a tint keeps its shape.
void drawSettingGear(QPainter& p, const QSizeF& s) {
    const QPointF centre(s.width() / 2, s.height() / 2);
    const qreal outer = s.width() * 0.46;
    const qreal inner = s.width() * 0.34;
    const qreal hole = s.width() * 0.15;
    QPainterPath gear;
    gear.setFillRule(Qt::OddEvenFill);
    // Each tooth spans a little under half its share of the turn, with flat tops.
    const qreal step = 2 * std::numbers::pi / kTeeth;
    for (int i = 0; i < kTeeth; ++i) {
        const qreal a = i * step;
        const qreal points[4][2] = {{a - step * 0.32, inner},
                                    {a - step * 0.18, outer},
                                    {a + step * 0.18, outer},
                                    {a + step * 0.32, inner}};
        for (const auto& [angle, radius] : points) {
            const QPointF point = centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
            if (i == 0 && &radius == &points[0][1]) {
                gear.moveTo(point);
            } else {
                gear.lineTo(point);
            }
        }
    }
    gear.closeSubpath();
    gear.addEllipse(centre, hole, hole);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(gear);
}

const artwork::Registrar settingGear(QStringLiteral("Btn_Bar_Setting"), kBarIconSize,
                                     drawSettingGear);

} // namespace
