// The icons of a shelf cover's download overlay: the update badge in the cover's corner, the
// white marks for "not downloaded", "finished" and "failed" over the darkened cover, and the
// start and pause marks of its progress bar.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

// Registers small icons as constants whose constructors pair a picture name and size with a lambda
// that paints it. Each lambda sets its own antialiasing, pen and brush, so no icon depends on what
// another left on the painter. The white marks share one pen maker, and two of the icons share the
// arrow helper, which strokes with whatever pen is current.
const QColor kBadgeRed(217, 65, 78);
const QColor kMarkWhite(255, 255, 255);

// The round cap matters beyond looks: it is what turns the single point of the error mark into a
// round dot.
QPen markPen(double width) {
    return QPen(kMarkWhite, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A downward arrow onto a tray.
void drawArrowDown(QPainter& p, const QRectF& box) {
    // Strokes with the caller's pen, so that must be set first. For the box (4, 3, 16, 18) the
    // shaft runs down x 12 from y 3 to 14.16, the head's wings start at y 9.84 at x 8 and 16, and
    // the tray lies at y 21, leaving a gap under the tip.
    const double cx = box.center().x();
    p.drawLine(QPointF(cx, box.top()), QPointF(cx, box.top() + box.height() * 0.62));
    p.drawLine(QPointF(cx - box.width() * 0.25, box.top() + box.height() * 0.38),
               QPointF(cx, box.top() + box.height() * 0.62));
    p.drawLine(QPointF(cx + box.width() * 0.25, box.top() + box.height() * 0.38),
               QPointF(cx, box.top() + box.height() * 0.62));
    p.drawLine(QPointF(box.left(), box.bottom()), QPointF(box.right(), box.bottom()));
}

const artwork::Registrar
    kNeedUpdate("icon_book_download_need_update", {18, 18}, [](QPainter& p, const QSizeF& s) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The disc is filled without an edge; the pen comes back afterwards, since the arrow is
        // made of strokes alone and would not show without one.
        p.setBrush(kBadgeRed);
        p.drawEllipse(QRectF(1, 1, s.width() - 2, s.height() - 2));
        p.setPen(markPen(1.6));
        // At 18 by 18 the box is (5.4, 4.5, 7.2, 9), so even the ends of the tray stay inside the
        // disc of radius 8.
        drawArrowDown(
            p, QRectF(s.width() * 0.3, s.height() * 0.25, s.width() * 0.4, s.height() * 0.5));
    });

const artwork::Registrar
    kToDownload("icon_book_download_to_download", {24, 24}, [](QPainter& p, const QSizeF& s) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(markPen(2));
        // The margins leave room for the pen: its round caps reach 1 beyond the tray's ends, to x
        // 3 and 21 of 24.
        drawArrowDown(p, QRectF(4, 3, s.width() - 8, s.height() - 6));
    });

const artwork::Registrar kDone("icon_book_download_done", {24, 24},
                               [](QPainter& p, const QSizeF& s) {
                                   p.setRenderHint(QPainter::Antialiasing);
                                   p.setPen(markPen(2));
                                   // Without this a brush would fill the tick too, because an open
                                   // path is closed implicitly when it is filled.
                                   p.setBrush(Qt::NoBrush);
                                   // The inset of 2 keeps the stroke whole: a pen of 2 on this
                                   // ring covers 1 to 23 of the 24.
                                   p.drawEllipse(QRectF(2, 2, s.width() - 4, s.height() - 4));
                                   QPainterPath tick;
                                   tick.moveTo(s.width() * 0.3, s.height() * 0.52);
                                   tick.lineTo(s.width() * 0.45, s.height() * 0.66);
                                   tick.lineTo(s.width() * 0.72, s.height() * 0.37);
                                   p.drawPath(tick);
                               });

const artwork::Registrar
    kError("icon_book_download_error", {24, 24}, [](QPainter& p, const QSizeF& s) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(markPen(2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, s.width() - 4, s.height() - 4));
        const double cx = s.width() / 2;
        // An exclamation mark: at 24 points the bar runs from y 6.72 to 13.44 and the dot sits at
        // 17.28, which leaves a visible gap after the bar's round cap.
        p.drawLine(QPointF(cx, s.height() * 0.28), QPointF(cx, s.height() * 0.56));
        p.drawPoint(QPointF(cx, s.height() * 0.72));
    });

// A play triangle: the download is paused and a tap would start it.
const artwork::Registrar kStart("icon_book_download_start", {12, 12},
                                [](QPainter& p, const QSizeF& s) {
                                    p.setRenderHint(QPainter::Antialiasing);
                                    p.setPen(Qt::NoPen);
                                    p.setBrush(kMarkWhite);
                                    QPainterPath play;
                                    // At 12 points the corners are (3, 1.8), (10.2, 6) and (3,
                                    // 10.2), the same height as the pause bars, so swapping the
                                    // two marks does not change their height.
                                    play.moveTo(s.width() * 0.25, s.height() * 0.15);
                                    play.lineTo(s.width() * 0.85, s.height() * 0.5);
                                    play.lineTo(s.width() * 0.25, s.height() * 0.85);
                                    play.closeSubpath();
                                    p.drawPath(play);
                                });

// Two bars: the download runs.
const artwork::Registrar kPause("icon_book_download_pause", {12, 12},
                                [](QPainter& p, const QSizeF& s) {
                                    p.setRenderHint(QPainter::Antialiasing);
                                    p.setPen(Qt::NoPen);
                                    p.setBrush(kMarkWhite);
                                    // The bars cover x 2.64 to 4.8 and 7.2 to 9.36 of 12, so the
                                    // pair is centred with a gap of 2.4.
                                    p.drawRoundedRect(QRectF(s.width() * 0.22, s.height() * 0.15,
                                                             s.width() * 0.18, s.height() * 0.7),
                                                      0.6, 0.6);
                                    p.drawRoundedRect(QRectF(s.width() * 0.6, s.height() * 0.15,
                                                             s.width() * 0.18, s.height() * 0.7),
                                                      0.6, 0.6);
                                });

} // namespace
