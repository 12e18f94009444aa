// Pictures of the login and registration screens: the password visibility eye (closed grey,
// open as a template the screen tints), the bordered input box of the registration steps, the
// agreement check box (off, and on drawn as a template), the captcha placeholder and the
// WeChat entry's icon.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kGrey(165, 165, 165);
const QColor kBorderGrey(204, 204, 204);
const QColor kWeChatGreen(26, 173, 25);

QPen roundPen(const QColor& color, qreal width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The outline of an eye across the picture.
QPainterPath eyeOutline(const QSizeF& s) {
    QPainterPath path;
    const qreal midY = s.height() / 2;
    path.moveTo(1.5, midY);
    path.quadTo(s.width() / 2, midY - s.height() * 0.62, s.width() - 1.5, midY);
    path.quadTo(s.width() / 2, midY + s.height() * 0.62, 1.5, midY);
    return path;
}

// A closed eye: the outline crossed by a slanted bar.
void drawEyeClosed(QPainter& p, const QSizeF& s) {
    p.setPen(roundPen(kGrey, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(eyeOutline(s));
    p.drawEllipse(QPointF(s.width() / 2, s.height() / 2), s.height() * 0.14, s.height() * 0.14);
    p.drawLine(QPointF(s.width() * 0.2, s.height() * 0.82),
               QPointF(s.width() * 0.8, s.height() * 0.18));
}

// An open eye with its pupil, black so that a tint replaces the colour.
void drawEyeOpen(QPainter& p, const QSizeF& s) {
    p.setPen(roundPen(Qt::black, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(eyeOutline(s));
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(s.width() / 2, s.height() / 2), s.height() * 0.18, s.height() * 0.18);
}

// A white box with a thin grey rounded border; stretched from its middle.
void drawTextBorder(QPainter& p, const QSizeF& s) {
    p.setPen(QPen(kBorderGrey, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), 4, 4);
}

void drawCheckOff(QPainter& p, const QSizeF& s) {
    // An open ring: buttons that tint their pictures keep it a ring.
    p.setPen(QPen(kGrey, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(0.8, 0.8, s.width() - 1.6, s.height() - 1.6));
}

// A filled disc with the tick cut out of it, so the tick still shows when the disc takes the
// button's tint.
void drawCheckOn(QPainter& p, const QSizeF& s) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1));
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(roundPen(Qt::white, 1.6));
    p.drawPolyline(QPolygonF({QPointF(s.width() * 0.27, s.height() * 0.52),
                              QPointF(s.width() * 0.44, s.height() * 0.68),
                              QPointF(s.width() * 0.74, s.height() * 0.34)}));
}

// A light box with a dashed frame and a small reload arrow: no picture came.
void drawCaptchaPlaceholder(QPainter& p, const QSizeF& s) {
    p.setPen(QPen(kBorderGrey, 1, Qt::DashLine));
    p.setBrush(QColor(245, 245, 245));
    p.drawRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1));
    const QRectF ring(s.width() / 2 - 7, s.height() / 2 - 7, 14, 14);
    p.setPen(roundPen(kGrey, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawArc(ring, 60 * 16, 280 * 16);
    p.drawLine(ring.topRight() + QPointF(-3.5, 1), ring.topRight() + QPointF(-0.5, -2.5));
}

// Two overlapping speech bubbles with eyes, in the messaging platform's green.
void drawWeChat(QPainter& p, const QSizeF& s) {
    p.setPen(Qt::NoPen);
    p.setBrush(kWeChatGreen);
    const QRectF big(0, 0, s.width() * 0.68, s.height() * 0.72);
    p.drawEllipse(big);
    p.setBrush(QColor(62, 196, 61));
    const QRectF small(s.width() * 0.38, s.height() * 0.36, s.width() * 0.62, s.height() * 0.62);
    p.drawEllipse(small);
    p.setBrush(Qt::white);
    const qreal eye = s.height() * 0.08;
    p.drawEllipse(QPointF(big.left() + big.width() * 0.33, big.center().y() - 1), eye, eye);
    p.drawEllipse(QPointF(big.left() + big.width() * 0.62, big.center().y() - 1), eye, eye);
}

using artwork::Registrar;

const Registrar eyeClosed(QStringLiteral("Icon_Decipher"), {24, 24}, drawEyeClosed);
const Registrar eyeOpen(QStringLiteral("Icon_Decipher_HL"), {24, 24}, drawEyeOpen);
const Registrar textBorder(QStringLiteral("login_register_textBorder"), {12, 12}, drawTextBorder);
const Registrar checkOff(QStringLiteral("Icon_List_Unselected"), {18, 18}, drawCheckOff);
const Registrar checkOn(QStringLiteral("Icon_List_Selected"), {18, 18}, drawCheckOn);
const Registrar captcha(QStringLiteral("capthca_placeholder"), {75, 42}, drawCaptchaPlaceholder);
const Registrar weChat(QStringLiteral("icon_wechat_login"), {18, 15}, drawWeChat);

} // namespace
