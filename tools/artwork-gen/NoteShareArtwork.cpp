// The header and footer of a reading note drawn as a picture for sharing. The header is a red
// band with an opening quotation mark and the app's name whose lower edge fades into what the
// picture shows under it: the grey of the page when the reader's own text follows
// ("Share_Top_B95", 240 of 255), the white of the quoted passage otherwise ("Share_Top_B100").
// The footer closes the picture on the page's grey with the app's mark and an invitation.

#include "tools/artwork-gen/ArtworkRegistry.h"
#include "tools/artwork-gen/Fonts.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kNoteShareRed(190, 57, 69);
const QColor kNoteShareWhite(255, 255, 255);
const QColor kNoteSharePage(240, 240, 240);
const QColor kNoteShareGrey(165, 165, 165);
const QColor kNoteShareRule(214, 214, 214);
constexpr qreal kBandHeight = 34;

// A quotation mark of two filled commas, its top-left corner at `origin`.
void drawQuoteMark(QPainter& p, const QPointF& origin, qreal size, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (const qreal dx : {0.0, size * 0.55}) {
        const QPointF o = origin + QPointF(dx, 0);
        p.drawEllipse(QRectF(o + QPointF(0, size * 0.25), QSizeF(size * 0.42, size * 0.42)));
        QPainterPath tail;
        tail.moveTo(o + QPointF(size * 0.42, size * 0.46));
        tail.quadTo(o + QPointF(size * 0.44, size * 0.05), o + QPointF(size * 0.12, 0));
        tail.lineTo(o + QPointF(size * 0.1, size * 0.08));
        tail.quadTo(o + QPointF(size * 0.3, size * 0.15), o + QPointF(size * 0.2, size * 0.3));
        tail.closeSubpath();
        p.drawPath(tail);
    }
}

void drawTop(QPainter& p, const QSizeF& s, const QColor& below) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(QPointF(0, 0), s), below);
    p.fillRect(QRectF(0, 0, s.width(), kBandHeight), kNoteShareRed);
    QLinearGradient fade(QPointF(0, kBandHeight), QPointF(0, s.height()));
    fade.setColorAt(0, kNoteShareRed.lighter(170));
    fade.setColorAt(1, below);
    p.fillRect(QRectF(0, kBandHeight, s.width(), s.height() - kBandHeight), fade);
    drawQuoteMark(p, QPointF(30, 8), 18, kNoteShareWhite);
    p.setFont(artwork::cjkFont(14, true));
    p.setPen(kNoteShareWhite);
    p.drawText(QRectF(64, 0, s.width() - 94, kBandHeight), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromUtf8("Quiva阅读 · 笔记"));
}

void drawBottom(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(QPointF(0, 0), s), kNoteSharePage);
    p.setPen(QPen(kNoteShareRule, 1));
    p.drawLine(QPointF(30, 24.5), QPointF(s.width() - 30, 24.5));
    // The app's mark: a red rounded square holding a white quotation mark.
    p.setPen(Qt::NoPen);
    p.setBrush(kNoteShareRed);
    p.drawRoundedRect(QRectF(30, 46, 44, 44), 9, 9);
    drawQuoteMark(p, QPointF(40, 58), 24, kNoteShareWhite);
    p.setFont(artwork::cjkFont(15, true));
    p.setPen(kNoteShareRed);
    p.drawText(QRectF(88, 44, s.width() - 118, 24), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromUtf8("Quiva阅读"));
    p.setFont(artwork::cjkFont(12));
    p.setPen(kNoteShareGrey);
    p.drawText(QRectF(88, 68, s.width() - 118, 22), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromUtf8("读好书，记下每一次心动"));
}

const artwork::Registrar kNoteShareTopOnPage(QStringLiteral("Share_Top_B95"), {320, 50},
                                             [](QPainter& p, const QSizeF& s) {
                                                 drawTop(p, s, kNoteSharePage);
                                             });
const artwork::Registrar kNoteShareTopOnPassage(QStringLiteral("Share_Top_B100"), {320, 50},
                                                [](QPainter& p, const QSizeF& s) {
                                                    drawTop(p, s, kNoteShareWhite);
                                                });
const artwork::Registrar kNoteShareBottom(QStringLiteral("Share_Bottom"), {320, 130}, drawBottom);

} // namespace
