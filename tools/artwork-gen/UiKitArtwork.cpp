// Pictures of the UI kit's buttons, badges, covers, star rows and loading animation.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>
#include <numbers>

namespace {

// Draws the kit's pictures from a few parametrised functions: badges, stars and check marks differ
// only in the colour, text or state that their lambdas pass in. Most entries are constants built
// from artwork::Registrar, while the loading animation registers its frames in a loop. The
// functions set pen, brush and font as they go, and those that move or rotate the coordinate
// system save and restore the painter around it. The shared red colours several unrelated
// pictures, so changing it affects all of them.
const QColor kRed(217, 65, 78);
const QColor kBlue(0, 153, 255);

// The cover template: a grey book face with a darker spine band, a light edge and a soft fall
// of light, so that a colour laid over it in the "color" blend keeps this shading.
void drawCoverTemplate(QPainter& p, const QSizeF& s) {
    // A "color" blend takes hue and saturation from the colour laid on top and only the brightness
    // from this picture, so the shading is drawn in pure greys.
    const QRectF face(0, 0, s.width(), s.height());
    QLinearGradient light(face.topLeft(), face.bottomRight());
    light.setColorAt(0, QColor(190, 190, 190));
    light.setColorAt(1, QColor(150, 150, 150));
    p.fillRect(face, light);
    // At a width of 80 the spine is 6.4 wide, and the light edge begins exactly where it ends.
    const qreal spine = s.width() * 0.08;
    QLinearGradient band(QPointF(0, 0), QPointF(spine, 0));
    band.setColorAt(0, QColor(110, 110, 110));
    band.setColorAt(0.7, QColor(135, 135, 135));
    band.setColorAt(1, QColor(175, 175, 175));
    p.fillRect(QRectF(0, 0, spine, s.height()), band);
    p.fillRect(QRectF(spine, 0, 0.6, s.height()), QColor(215, 215, 215));
    // A printed frame near the bottom, as covers of a series have.
    p.setPen(QPen(QColor(205, 205, 205), 0.8));
    p.setBrush(Qt::NoBrush);
    // The frame keeps 6 from the spine and 6 from the right edge, which is why the width subtracts
    // 12: at 80 wide it runs from 12.4 to 74.
    p.drawRect(QRectF(spine + 6, s.height() * 0.72, s.width() - spine - 12, s.height() * 0.16));
}

void drawWaterMark(QPainter& p, const QSizeF& s) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // The size is cut to a whole number: a height of 24 gives 13.2 and so 13 pixels. If the named
    // family is not installed, Qt picks another and the text width changes.
    font.setPixelSize(int(s.height() * 0.55));
    font.setBold(true);
    p.setFont(font);
    const QRectF mark(4, 0, s.height() * 0.8, s.height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(QRectF(mark.x(), s.height() * 0.15, s.height() * 0.7, s.height() * 0.7));
    p.setPen(QColor(kRed.red(), kRed.green(), kRed.blue(), 200));
    p.drawText(QRectF(mark.x(), s.height() * 0.15, s.height() * 0.7, s.height() * 0.7),
               Qt::AlignCenter, QStringLiteral("z"));
    p.setPen(QColor(255, 255, 255, 190));
    // At 84 by 24 the mark ends at 23.2, so the text starts at 25.2 and may run to 82, leaving 2
    // free on the right.
    p.drawText(QRectF(mark.right() + 2, 0, s.width() - mark.right() - 4, s.height()),
               Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("zozuru"));
}

// The round-corner button's border: a pill outline in one colour (drawn as a template).
void drawListButtonBorder(QPainter& p, const QSizeF& s) {
    const qreal line = 1;
    // The inset of half the line width keeps the outline inside the picture. At 48 by 24 the box
    // is 47 by 23, and half its height as radius makes the ends semicircles.
    const QRectF box(line / 2, line / 2, s.width() - line, s.height() - line);
    p.setPen(QPen(kRed, line));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}

// A corner ribbon across the top-left corner with a short label on it.
void drawCornerRibbon(QPainter& p, const QSizeF& s, const QColor& color, const QString& text) {
    // All measures come from the width, so the picture is expected to be square, as the badge
    // entries at 36 by 36 are.
    const qreal w = s.width();
    QPainterPath band;
    band.moveTo(0, w * 0.45);
    band.lineTo(w * 0.45, 0);
    band.lineTo(w * 0.8, 0);
    band.lineTo(0, w * 0.8);
    band.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(band);
    // The small darker triangle at the band's upper end looks like the ribbon folding back.
    p.setBrush(color.darker(140));
    p.drawPolygon(
        QPolygonF({QPointF(w * 0.8, 0), QPointF(w * 0.86, 0), QPointF(w * 0.8, w * 0.05)}));
    p.save();
    // The origin moves to about the middle of the band and the axes turn, so the text can be
    // centred in a plain rectangle around (0, 0) and rises along the ribbon. At 36 the origin is
    // (10.8, 10.8).
    p.translate(w * 0.3, w * 0.3);
    p.rotate(-45);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(int(std::round(w * 0.2)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(-w * 0.5, -w * 0.14, w, w * 0.28), Qt::AlignCenter, text);
    p.restore();
}

// Ten points alternate between the outer and the inner radius in steps of 36 degrees, starting at
// the top. The centre is moved down by 0.06 of the outer radius, because the lower tips reach only
// about 0.81 of it and the star would otherwise look too high.
QPainterPath starPath(const QRectF& r) {
    QPainterPath path;
    const QPointF c = r.center();
    const qreal outer = std::min(r.width(), r.height()) / 2;
    const qreal inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? outer : inner;
        const qreal angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const QPointF point(c.x() + radius * std::cos(angle),
                            c.y() + radius * std::sin(angle) + outer * 0.06);
        // The first point must start the path; a line to it would begin at (0, 0).
        i == 0 ? path.moveTo(point) : path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

void drawStar(QPainter& p, const QSizeF& s, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(starPath(QRectF(QPointF(0, 0), s).adjusted(0.5, 0.5, -0.5, -0.5)));
}

// Frame `index` (0..8) of the page-loading animation: an open book whose page turns over, on the
// HUD's dark box.
void drawLoadingFrame(QPainter& p, const QSizeF& s, int index) {
    const qreal w = s.width();
    // In a 100 by 100 frame the spine's foot is (50, 62), and the pages are 28 wide and 34 high.
    const QPointF spine(w / 2, w * 0.62);
    const qreal pageW = w * 0.28;
    const qreal pageH = w * 0.34;
    p.setPen(QPen(QColor(255, 255, 255, 230), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 255, 255, 40));
    QPainterPath left;
    left.moveTo(spine);
    left.quadTo(spine + QPointF(-pageW / 2, -pageW * 0.12), spine + QPointF(-pageW, 0));
    left.lineTo(spine + QPointF(-pageW, -pageH));
    left.quadTo(spine + QPointF(-pageW / 2, -pageH - pageW * 0.12), spine + QPointF(0, -pageH));
    left.closeSubpath();
    p.drawPath(left);
    p.drawPath(
        QTransform().translate(spine.x(), 0).scale(-1, 1).translate(-spine.x(), 0).map(left));
    // The turning page: from the right page over to the left, squeezed by its angle.
    const qreal t = index / 8.0;
    // The cosine falls from 1 at index 0, page on the right, through almost 0 at index 4, page
    // edge-on, to -1 at index 8, where the negative scale flips it to the left.
    const qreal squeeze = std::cos(t * std::numbers::pi);
    p.save();
    p.translate(spine);
    p.scale(squeeze, 1);
    p.setBrush(QColor(255, 255, 255, 150));
    QPainterPath page;
    page.moveTo(0, 0);
    page.quadTo(pageW / 2, -pageW * 0.2, pageW, -pageW * 0.05);
    page.lineTo(pageW, -pageH - pageW * 0.05);
    page.quadTo(pageW / 2, -pageH - pageW * 0.2, 0, -pageH);
    page.closeSubpath();
    p.drawPath(page);
    p.restore();
    // Three dots under the book, one lit per third of the cycle.
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        // Integer division picks the lit dot: indices 0 to 2 give the first, 3 to 5 the second and
        // 6 to 8 the third.
        p.setBrush(QColor(255, 255, 255, i == index / 3 ? 240 : 90));
        p.drawEllipse(QPointF(w / 2 + (i - 1) * w * 0.1, w * 0.8), w * 0.025, w * 0.025);
    }
}

// The check mark of a list row: a filled disc with a tick, or an empty ring.
void drawCheckMark(QPainter& p, const QSizeF& s, bool checked) {
    // The inset of 1 leaves room for the unchecked ring's pen, which reaches 0.6 beyond the
    // outline.
    const QRectF ring = QRectF(QPointF(0, 0), s).adjusted(1, 1, -1, -1);
    if (!checked) {
        p.setPen(QPen(QColor(191, 191, 191), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ring);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(ring);
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(s.width() * 0.28, s.height() * 0.52),
                              QPointF(s.width() * 0.44, s.height() * 0.68),
                              QPointF(s.width() * 0.74, s.height() * 0.36)}));
}

using artwork::Registrar;

const Registrar coverTemplate(QStringLiteral("book_cover_template"), {80, 108}, drawCoverTemplate);
const Registrar waterMark(QStringLiteral("qvfolian_water_mark"), {84, 24}, drawWaterMark);
const Registrar listButton(QStringLiteral("Border_ListBtn_Red_S24"), {48, 24},
                           drawListButtonBorder);
const Registrar listButtonPad(QStringLiteral("Border_ListBtn_Red_S24_iPad"), {54, 26},
                              drawListButtonBorder);
const Registrar paperBadge(QStringLiteral("Badge_CoverLabel_Paper"), {36, 36},
                           [](QPainter& p, const QSizeF& s) {
                               drawCornerRibbon(p, s, QColor(228, 119, 59), QStringLiteral("纸书"));
                           });
const Registrar vipBadge(QStringLiteral("Badge_CoverLabel_VIP"), {36, 36},
                         [](QPainter& p, const QSizeF& s) {
                             drawCornerRibbon(p, s, kRed, QStringLiteral("VIP"));
                         });
const Registrar vipBadgeEnterprise(QStringLiteral("ToB_Badge_CoverLabel_VIP"), {36, 36},
                                   [](QPainter& p, const QSizeF& s) {
                                       drawCornerRibbon(p, s, kBlue, QStringLiteral("VIP"));
                                   });
const Registrar trialBadge(QStringLiteral("Badge_CoverLabel_Trial"), {36, 36},
                           [](QPainter& p, const QSizeF& s) {
                               drawCornerRibbon(p, s, QColor(76, 175, 80), QStringLiteral("试读"));
                           });
const Registrar borrowBadge(QStringLiteral("Badge_CoverLabel_Borrow"), {36, 36},
                            [](QPainter& p, const QSizeF& s) {
                                drawCornerRibbon(p, s, QColor(155, 89, 182),
                                                 QStringLiteral("借阅"));
                            });
const Registrar fullStar(QStringLiteral("icon_rate_hl"), {14, 14},
                         [](QPainter& p, const QSizeF& s) { drawStar(p, s, kRed); });
const Registrar emptyStar(QStringLiteral("icon_rate_nl"), {14, 14},
                          [](QPainter& p, const QSizeF& s) {
                              drawStar(p, s, QColor(216, 216, 216));
                          });
const Registrar checked(QStringLiteral("QVButton.bundle/iButton_I_01"), {18, 18},
                        [](QPainter& p, const QSizeF& s) { drawCheckMark(p, s, true); });
const Registrar unchecked(QStringLiteral("QVButton.bundle/iButton_I_02"), {18, 18},
                          [](QPainter& p, const QSizeF& s) { drawCheckMark(p, s, false); });

// read_loading01 … read_loading09.
const bool loadingFrames = [] {
    for (int i = 0; i < 9; ++i) {
        // File names count from 1 and frames from 0, so index 0 becomes read_loading01. The zero
        // is part of the pattern, which suits single digits only. Each Registrar is a temporary
        // that ends with its statement, and the index is captured by value because the loop
        // variable is gone when the frame is drawn.
        Registrar(QStringLiteral("read_loading0%1").arg(i + 1), QSizeF(100, 100),
                  [i](QPainter& p, const QSizeF& s) { drawLoadingFrame(p, s, i); });
    }
    return true;
}();

} // namespace
