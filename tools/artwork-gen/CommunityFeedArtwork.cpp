// Pictures of the community feed's rows: the post toolbar's share, comment and like icons and
// the thin dividers between its buttons, the hairline over the toolbar and under a review's
// author, the grey frame a post photo shows until it arrives, the book card's "加入书架"
// button, the review mark of the square page's rows and the round icons of the discover page.

#include "tools/artwork-gen/ArtworkRegistry.h"
#include "tools/artwork-gen/Fonts.h"
#include "tools/artwork-gen/Pens.h"

#include <QtGui/QBrush>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>
#include <numbers>

namespace {

const QColor kFeedIconGrey(165, 165, 165);
const QColor kFeedRuleGrey(224, 224, 224);
const QColor kFeedThemeRed(217, 65, 78);
const QColor kFeedPhotoFill(238, 238, 238);
const QColor kFeedPhotoInk(200, 200, 200);
const QColor kFeedWhite(255, 255, 255);

using artwork::cjkFont;
using artwork::roundPen;

// ---- Post toolbar (template icons: the toolbar tints them grey, or in the theme when liked)

// A tray with an arrow rising out of it.
void drawShare(QPainter& p, const QSizeF& s) {
    const qreal u = s.width() / 20;
    p.setPen(roundPen(kFeedIconGrey, 1.6 * u));
    p.setBrush(Qt::NoBrush);
    QPainterPath tray;
    tray.moveTo(6.5 * u, 8 * u);
    tray.lineTo(3.5 * u, 8 * u);
    tray.lineTo(3.5 * u, 18 * u);
    tray.lineTo(16.5 * u, 18 * u);
    tray.lineTo(16.5 * u, 8 * u);
    tray.lineTo(13.5 * u, 8 * u);
    p.drawPath(tray);
    p.drawLine(QPointF(10 * u, 2 * u), QPointF(10 * u, 12.5 * u));
    QPainterPath head;
    head.moveTo(6.5 * u, 5.5 * u);
    head.lineTo(10 * u, 2 * u);
    head.lineTo(13.5 * u, 5.5 * u);
    p.drawPath(head);
}

// A rounded speech bubble with its tail at the lower left.
void drawComments(QPainter& p, const QSizeF& s) {
    const qreal u = s.width() / 20;
    p.setPen(roundPen(kFeedIconGrey, 1.6 * u));
    p.setBrush(Qt::NoBrush);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(2 * u, 3 * u, 16 * u, 11.5 * u), 3 * u, 3 * u);
    QPainterPath tail;
    tail.moveTo(5.5 * u, 14 * u);
    tail.lineTo(5 * u, 18 * u);
    tail.lineTo(9.5 * u, 14 * u);
    p.drawPath(bubble.united(tail));
    p.setPen(Qt::NoPen);
    p.setBrush(kFeedIconGrey);
    for (const qreal x : {6.5, 10.0, 13.5}) {
        p.drawEllipse(QPointF(x * u, 8.75 * u), 1.1 * u, 1.1 * u);
    }
}

// An outlined thumb raised over its cuff.
void drawLike(QPainter& p, const QSizeF& s) {
    const qreal u = s.width() / 20;
    p.setPen(roundPen(kFeedIconGrey, 1.6 * u));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2.5 * u, 9 * u, 3.5 * u, 8.5 * u), 0.8 * u, 0.8 * u);
    QPainterPath hand;
    hand.moveTo(6 * u, 9 * u);
    hand.lineTo(9 * u, 3.5 * u);
    hand.quadTo(10.2 * u, 2 * u, 11.4 * u, 3.2 * u);
    hand.quadTo(12 * u, 4 * u, 11.4 * u, 6 * u);
    hand.lineTo(10.8 * u, 8 * u);
    hand.lineTo(16 * u, 8 * u);
    hand.quadTo(17.8 * u, 8.2 * u, 17.4 * u, 10 * u);
    hand.lineTo(16 * u, 16 * u);
    hand.quadTo(15.6 * u, 17.5 * u, 14 * u, 17.5 * u);
    hand.lineTo(6 * u, 17.5 * u);
    p.drawPath(hand);
}

// A hairline across the middle of the picture's height, stretched by the views that show it.
void drawHorizontalRule(QPainter& p, const QSizeF& s) {
    p.fillRect(QRectF(0, s.height() / 2 - 0.25, s.width(), 0.5), kFeedRuleGrey);
}

// A hairline down the middle, thinning out at both ends.
void drawDivider(QPainter& p, const QSizeF& s) {
    QLinearGradient fade(0, 0, 0, s.height());
    QColor clear = kFeedRuleGrey;
    clear.setAlpha(0);
    fade.setColorAt(0, clear);
    fade.setColorAt(0.2, kFeedRuleGrey);
    fade.setColorAt(0.8, kFeedRuleGrey);
    fade.setColorAt(1, clear);
    p.fillRect(QRectF(s.width() / 2 - 0.25, 0, 0.5, s.height()), fade);
}

// ---- Rows

// The grey frame of a photo not yet loaded (or that failed): a landscape with a sun.
void drawPhotoPlaceholder(QPainter& p, const QSizeF& s) {
    p.fillRect(QRectF(QPointF(0, 0), s), kFeedPhotoFill);
    const qreal u = s.width() / 100;
    p.setPen(Qt::NoPen);
    p.setBrush(kFeedPhotoInk);
    p.drawEllipse(QPointF(62 * u, 36 * u), 7 * u, 7 * u);
    QPainterPath hills;
    hills.moveTo(24 * u, 70 * u);
    hills.lineTo(42 * u, 46 * u);
    hills.lineTo(54 * u, 60 * u);
    hills.lineTo(62 * u, 52 * u);
    hills.lineTo(76 * u, 70 * u);
    hills.closeSubpath();
    p.drawPath(hills);
}

// The book card's add-to-shelf button, a template the card tints in the theme colour.
void drawAddToShelf(QPainter& p, const QSizeF& s) {
    p.setPen(QPen(kFeedThemeRed, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), 4, 4);
    p.setFont(cjkFont(13));
    p.setPen(kFeedThemeRed);
    p.drawText(QRectF(QPointF(0, 0), s), Qt::AlignCenter, QString::fromUtf8("加入书架"));
}

// The kind mark of a square review: "书评" in a small red frame.
void drawReviewMark(QPainter& p, const QSizeF& s) {
    p.setPen(QPen(kFeedThemeRed, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.4, 0.4, s.width() - 0.8, s.height() - 0.8), 2.5, 2.5);
    p.setFont(cjkFont(10));
    p.drawText(QRectF(QPointF(0, 0), s), Qt::AlignCenter, QString::fromUtf8("书评"));
}

// ---- Discover page: a white figure on a coloured disc (the row clips it to a circle)

using Figure = void (*)(QPainter& p, qreal u);

void drawDiscoverIcon(QPainter& p, const QSizeF& s, const QColor& disc, Figure figure) {
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QRectF(QPointF(0, 0), s));
    p.setPen(roundPen(kFeedWhite, s.width() / 45 * 2));
    p.setBrush(Qt::NoBrush);
    figure(p, s.width() / 45);
}

// An open book.
void figureRecommend(QPainter& p, qreal u) {
    for (const int side : {-1, 1}) {
        QPainterPath page;
        page.moveTo(22.5 * u, 15 * u);
        page.quadTo((22.5 + side * 5) * u, 12 * u, (22.5 + side * 10) * u, 13.5 * u);
        page.lineTo((22.5 + side * 10) * u, 30 * u);
        page.quadTo((22.5 + side * 5) * u, 28.5 * u, 22.5 * u, 31 * u);
        p.drawPath(page);
    }
    p.drawLine(QPointF(22.5 * u, 15 * u), QPointF(22.5 * u, 31 * u));
}

// A price tag with its hole.
void figureFree(QPainter& p, qreal u) {
    QPainterPath tag;
    tag.moveTo(13 * u, 13 * u);
    tag.lineTo(23 * u, 13 * u);
    tag.lineTo(33 * u, 23 * u);
    tag.lineTo(23 * u, 33 * u);
    tag.lineTo(13 * u, 23 * u);
    tag.closeSubpath();
    p.drawPath(tag);
    p.drawEllipse(QPointF(18.5 * u, 18.5 * u), 1.8 * u, 1.8 * u);
}

// Three rising bars on a base line.
void figureRank(QPainter& p, qreal u) {
    p.drawLine(QPointF(12 * u, 32 * u), QPointF(33 * u, 32 * u));
    p.drawRect(QRectF(14 * u, 23 * u, 4.5 * u, 9 * u));
    p.drawRect(QRectF(20.25 * u, 14 * u, 4.5 * u, 18 * u));
    p.drawRect(QRectF(26.5 * u, 19 * u, 4.5 * u, 13 * u));
}

// A calendar page with a check mark.
void figureSignIn(QPainter& p, qreal u) {
    p.drawRoundedRect(QRectF(12.5 * u, 14 * u, 20 * u, 18 * u), 2 * u, 2 * u);
    p.drawLine(QPointF(12.5 * u, 19 * u), QPointF(32.5 * u, 19 * u));
    p.drawLine(QPointF(17 * u, 11 * u), QPointF(17 * u, 15.5 * u));
    p.drawLine(QPointF(28 * u, 11 * u), QPointF(28 * u, 15.5 * u));
    QPainterPath check;
    check.moveTo(17.5 * u, 25.5 * u);
    check.lineTo(21 * u, 28.5 * u);
    check.lineTo(27.5 * u, 22 * u);
    p.drawPath(check);
}

// A standing book with a sparkle.
void figureNewBooks(QPainter& p, qreal u) {
    p.drawRoundedRect(QRectF(13 * u, 13 * u, 13 * u, 19 * u), 1.5 * u, 1.5 * u);
    p.drawLine(QPointF(16.5 * u, 13 * u), QPointF(16.5 * u, 32 * u));
    const QPointF star(30 * u, 15 * u);
    p.drawLine(star + QPointF(0, -4 * u), star + QPointF(0, 4 * u));
    p.drawLine(star + QPointF(-4 * u, 0), star + QPointF(4 * u, 0));
}

// A coin with a star on it.
void figurePoints(QPainter& p, qreal u) {
    p.drawEllipse(QPointF(22.5 * u, 22.5 * u), 10.5 * u, 10.5 * u);
    QPainterPath star;
    for (int k = 0; k < 10; ++k) {
        const qreal angle = -std::numbers::pi / 2 + k * std::numbers::pi / 5;
        const qreal radius = (k % 2 == 0 ? 6 : 2.6) * u;
        const QPointF point(22.5 * u + radius * std::cos(angle),
                            22.8 * u + radius * std::sin(angle));
        if (k == 0) {
            star.moveTo(point);
        } else {
            star.lineTo(point);
        }
    }
    star.closeSubpath();
    p.drawPath(star);
}

// Two arrows passing each other: lent out, brought back.
void figureBorrow(QPainter& p, qreal u) {
    for (const int side : {1, -1}) {
        const qreal y = (side > 0 ? 18 : 27) * u;
        const qreal tail = (22.5 - side * 9.5) * u;
        const qreal tip = (22.5 + side * 9.5) * u;
        p.drawLine(QPointF(tail, y), QPointF(tip, y));
        QPainterPath head;
        head.moveTo(tip - side * 4 * u, y - 4 * u);
        head.lineTo(tip, y);
        head.lineTo(tip - side * 4 * u, y + 4 * u);
        p.drawPath(head);
    }
}

template <Figure F>
artwork::DrawFn discover(const QColor& disc) {
    return [disc](QPainter& p, const QSizeF& s) { drawDiscoverIcon(p, s, disc, F); };
}

const QSizeF kToolbarIcon(20, 20);
const QSizeF kDiscoverIcon(45, 45);

const artwork::Registrar kShare("CircleFriends_ShereBtn", kToolbarIcon, drawShare);
const artwork::Registrar kComments("CircleFriends_CommentsBtn", kToolbarIcon, drawComments);
const artwork::Registrar kRecommend("CircleFriends_RecommendBtn", kToolbarIcon, drawLike);
const artwork::Registrar kDivider("CircleFriends_Divider", {3, 28}, drawDivider);
const artwork::Registrar kRule("Horizontal_Line", {30, 3}, drawHorizontalRule);
const artwork::Registrar kPhoto("Dynamic_Default_Image", {100, 100}, drawPhotoPlaceholder);
const artwork::Registrar kShelf("AddTo_BookShlef", {72, 30}, drawAddToShelf);
const artwork::Registrar kReview("Icon_book_comment", {30, 16}, drawReviewMark);

const artwork::Registrar kRecommendList("Icon_Found_Recommend", kDiscoverIcon,
                                        discover<figureRecommend>(QColor(232, 110, 80)));
const artwork::Registrar kFree("Icon_Found_Free", kDiscoverIcon,
                               discover<figureFree>(QColor(90, 180, 120)));
const artwork::Registrar kRank("Icon_Found_Rank", kDiscoverIcon,
                               discover<figureRank>(QColor(240, 170, 50)));
const artwork::Registrar kSignIn("Icon_Found_SignIn", kDiscoverIcon,
                                 discover<figureSignIn>(QColor(80, 150, 230)));
const artwork::Registrar kNewBooks("Icon_Found_NewBooks", kDiscoverIcon,
                                   discover<figureNewBooks>(QColor(150, 110, 220)));
const artwork::Registrar kPoints("Icon_Found_Points", kDiscoverIcon,
                                 discover<figurePoints>(kFeedThemeRed));
const artwork::Registrar kBorrow("Icon_Found_Borrow", kDiscoverIcon,
                                 discover<figureBorrow>(QColor(60, 170, 180)));

} // namespace
