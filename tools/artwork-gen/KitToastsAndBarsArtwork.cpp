// The kit's toast marks, refresh icon, bar icons and bar background, and the tag icons of
// "QVIcon.bundle", one picture per icon type at the size of its type. Types whose icon
// stretches keep their left part (a small sign) and stretch a one-point column after it.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <vector>

namespace {

const QColor kRed(241, 83, 83);
const QColor kTagRed(242, 48, 48);
const QColor kPurple(134, 48, 119);
const QColor kBlue(75, 155, 251);
const QColor kOrange(255, 144, 26);
const QColor kGreen(76, 176, 80);
const QColor kPale(240, 242, 245);
const QColor kGrey(104, 104, 104);
const QColor kRefreshGrey(153, 153, 153);

// The painter draws in points, so pixel sizes here are point sizes.
QFont tagFont(int points) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(points);
    font.setBold(true);
    return font;
}

// The text size of a box of that height: 8 in an 11-point box, 9 in 13, 10 in 17.
int textPoints(qreal boxHeight) {
    return boxHeight < 12 ? 8 : boxHeight < 15 ? 9 : 10;
}

// A rounded box filled or outlined in `color` with `text` centred in it.
void drawTextBox(QPainter& p, const QRectF& box, const QColor& color, const QString& text,
                 bool filled, qreal radius = 2) {
    p.setPen(filled ? Qt::NoPen : QPen(color, 0.5));
    p.setBrush(filled ? QBrush(color) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), radius, radius);
    p.setPen(filled ? Qt::white : color);
    p.setFont(tagFont(textPoints(box.height())));
    p.drawText(box, Qt::AlignCenter, text);
}

// ---- Toast marks: white on the HUD's dark box

void drawRing(QPainter& p, const QSizeF& s) {
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1, 1, s.width() - 2, s.height() - 2));
}

// An X from `from` to `to` (fractions of the side) in both directions.
void drawCross(QPainter& p, const QSizeF& s, const QColor& color, qreal from, qreal to) {
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
    const qreal a = s.width() * from;
    const qreal b = s.width() * to;
    p.drawLine(QPointF(a, a), QPointF(b, b));
    p.drawLine(QPointF(b, a), QPointF(a, b));
}

void drawCheckmark(QPainter& p, const QSizeF& s) {
    drawRing(p, s);
    QPainterPath tick;
    tick.moveTo(s.width() * 0.28, s.height() * 0.52);
    tick.lineTo(s.width() * 0.44, s.height() * 0.68);
    tick.lineTo(s.width() * 0.74, s.height() * 0.36);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
}

void drawFailmark(QPainter& p, const QSizeF& s) {
    drawRing(p, s);
    drawCross(p, s, Qt::white, 0.34, 0.66);
}

// An open ring with an arrow head at its end, as pull-to-refresh icons have.
void drawRefreshIcon(QPainter& p, const QSizeF& s) {
    const QRectF ring(3, 3, s.width() - 6, s.height() - 6);
    p.setPen(QPen(kRefreshGrey, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(ring, 90 * 16, -300 * 16);
    QPainterPath head;
    const QPointF tip(s.width() / 2 + 1, 3);
    head.moveTo(tip + QPointF(4, 0));
    head.lineTo(tip + QPointF(-2, -3.5));
    head.lineTo(tip + QPointF(-2, 3.5));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kRefreshGrey);
    p.drawPath(head);
}

// ---- Bar pictures (drawn black: the bar's button shows them in its tint)

void drawBackChevron(QPainter& p, const QSizeF& s) {
    p.setPen(QPen(Qt::black, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath chevron;
    chevron.moveTo(s.width() * 0.62, s.height() * 0.16);
    chevron.lineTo(s.width() * 0.28, s.height() * 0.5);
    chevron.lineTo(s.width() * 0.62, s.height() * 0.84);
    p.drawPath(chevron);
}

void drawCloseCross(QPainter& p, const QSizeF& s) {
    drawCross(p, s, Qt::black, 0.24, 0.76);
}

// Near-white with a faint shade towards the bottom edge; the bar stretches its middle.
void drawBarBackground(QPainter& p, const QSizeF& s) {
    p.fillRect(QRectF(QPointF(), s), QColor(252, 252, 252));
    p.fillRect(QRectF(0, s.height() - 1, s.width(), 1), QColor(245, 245, 245));
}

// ---- Tag icons

// A box of one colour with a white text.
artwork::DrawFn badge(QColor color, QString text) {
    return [color, text](QPainter& p, const QSizeF& s) {
        drawTextBox(p, QRectF(QPointF(), s), color, text, true);
    };
}

// A box outlined in one colour with a text of that colour.
artwork::DrawFn outlined(QColor color, QString text) {
    return [color, text](QPainter& p, const QSizeF& s) {
        drawTextBox(p, QRectF(QPointF(), s), color, text, false);
    };
}

// A stretching tag: a filled sign `signWidth` wide at the left with `sign` in white, then an
// outline that the icon's own label fills; the column after the sign stretches.
artwork::DrawFn signedTag(QColor color, qreal signWidth, QString sign) {
    return [color, signWidth, sign](QPainter& p, const QSizeF& s) {
        const QRectF whole(0.25, 0.25, s.width() - 0.5, s.height() - 0.5);
        p.setPen(QPen(color, 0.5));
        p.setBrush(Qt::white);
        p.drawRoundedRect(whole, 1.5, 1.5);
        QPainterPath signBox;
        signBox.addRoundedRect(QRectF(0, 0, signWidth + 1.5, s.height()), 1.5, 1.5);
        QPainterPath cut;
        cut.addRect(QRectF(0, 0, signWidth, s.height()));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(signBox.intersected(cut));
        p.setPen(Qt::white);
        p.setFont(tagFont(textPoints(s.height())));
        p.drawText(QRectF(0, 0, signWidth, s.height()), Qt::AlignCenter, sign);
    };
}

// A pill the icon's label sits in: filled red with a white label, or pale with a grey one.
artwork::DrawFn pill(QColor fill) {
    return [fill](QPainter& p, const QSizeF& s) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(QPointF(), s), s.height() / 2, s.height() / 2);
    };
}

struct Tag {
    int type;
    QSizeF size;
    artwork::DrawFn draw;
};

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

std::vector<Tag> tags() {
    const QSizeF small(13, 13);
    std::vector<Tag> list = {
        {1, small, badge(kRed, text("赠"))},
        {2, small, badge(kOrange, text("荐"))},
        {3, small, badge(kGreen, text("新"))},
        {4, small, badge(kTagRed, text("热"))},
        {5, small, badge(kPurple, text("惠"))},
        {6, small, badge(kBlue, text("独"))},
        {7, {60, 13}, badge(kRed, text("限时免费"))},
        {8, {60, 13}, badge(kPurple, text("独家首发"))},
        {9, {60, 13}, outlined(kOrange, text("畅销排行"))},
        {10, {60, 13}, outlined(kRed, text("编辑推荐"))},
        {11, {50, 13}, outlined(kGrey, text("已购买"))},
        {12, {60, 13}, badge(kGreen, text("新书上架"))},
        {13, {50, 13}, signedTag(kRed, 13, text("券"))},
        {14, {50, 17}, badge(kOrange, text("VIP免费"))},
        {15, {30, 13}, badge(kBlue, text("包月"))},
        {17, {30, 13}, outlined(kGrey, text("纸书"))},
        {18, {30, 13}, outlined(kBlue, text("电子"))},
        {19, {50, 13}, outlined(kGreen, text("可借阅"))},
        {20, {50, 17}, outlined(kRed, text("试读"))},
        {21, {60, 13}, badge(kOrange, text("会员专享"))},
        {22, {60, 13}, badge(kTagRed, text("特价促销"))},
        {23, {70, 13}, badge(kBlue, text("畅读卡可读"))},
        {24, {53, 13}, outlined(kTagRed, text("限时折扣"))},
        {27, small, badge(kOrange, text("V"))},
        {1001, {17, 13}, pill(kRed)},
        {1002, {17, 13}, pill(kPale)},
        {2013, {41, 11}, signedTag(kTagRed, 30, text("限时抢"))},
        {2014, {48, 13}, signedTag(kTagRed, 35, text("会员价"))},
        {2015, {50, 13}, signedTag(kPurple, 37, text("企业价"))},
        {3001, {48, 13}, badge(kBlue, text("企业专享"))},
        {3002, {48, 17}, badge(kBlue, text("团队阅读"))},
        {3003, {48, 17}, outlined(kBlue, text("共读计划"))},
        {3004, small, badge(kBlue, text("企"))},
    };
    const char* smallSigns[] = {"减", "折", "赠", "券", "满", "返"};
    const char* signs[] = {"促", "惠", "秒", "抢", "团", "新"};
    for (int i = 0; i < 6; ++i) {
        list.push_back({2001 + i, {22, 11}, signedTag(kTagRed, 11, text(smallSigns[i]))});
        list.push_back({2007 + i, {26, 13}, signedTag(kTagRed, 13, text(signs[i]))});
    }
    return list;
}

const artwork::Registrar kCheckmark("QVToastView.bundle/26x-Checkmark", QSizeF(26, 26),
                                    drawCheckmark);
const artwork::Registrar kFailmark("QVToastView.bundle/26x-Failmark", QSizeF(26, 26), drawFailmark);
const artwork::Registrar kRefresh("QVRefreshIndicator.bundle/refreshIcon", QSizeF(24, 24),
                                  drawRefreshIcon);
const artwork::Registrar kBack("Btn_Bar_Back", QSizeF(22, 22), drawBackChevron);
const artwork::Registrar kClose("Btn_Bar_Close", QSizeF(22, 22), drawCloseCross);
const artwork::Registrar kBarTop("BG_Bar_Top", QSizeF(21, 21), drawBarBackground);

const bool kTagsRegistered = [] {
    for (Tag& tag : tags()) {
        artwork::Registrar(QStringLiteral("QVIcon.bundle/%1").arg(tag.type), tag.size,
                           std::move(tag.draw));
    }
    return true;
}();

} // namespace
