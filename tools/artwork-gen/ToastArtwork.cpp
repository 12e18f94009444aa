// The option dialog's pictures: the white box, the button backgrounds (the done button in the
// theme colour of each edition, "_tob" for the enterprise one), the separator line, the menu's
// arrow, the forgotten-password mark and the item placeholder.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

// Draws the dialog's pictures, most of them rounded boxes that differ only in their colours. One
// helper paints such a box, and a second wraps it in a closure with fixed colours, which the
// button entries pass to artwork::Registrar. The remaining pictures bring their own lambda.
// Colours and sizes are declared above the entries because the entries read them during static
// initialisation, which follows the order of declaration within a file.
const QColor kPersonalTheme(217, 65, 78);
const QColor kEnterpriseTheme(0, 153, 255);
const QColor kLightFill(247, 247, 247);
const QColor kLightPressed(229, 229, 229);
const QColor kBorder(215, 215, 215);
const QColor kGreyText(132, 134, 137);
const QColor kMenuColor(42, 45, 50, 230);

// Stretchable backgrounds: caps of 10 points and one point between them.
const QSizeF kButtonSize(21, 21);

void roundedRect(QPainter& painter, const QSizeF& points, const QColor& fill, const QColor& border,
                 qreal radius) {
    // A pen of width 1 is centred on the outline, so the inset of 0.5 keeps the whole border
    // inside the picture: at 21 by 21 it covers 0 to 21. The inset also applies when there is no
    // border.
    const QRectF rect(0.5, 0.5, points.width() - 1, points.height() - 1);
    // An invalid colour, such as a default-constructed QColor, means no border.
    painter.setPen(border.isValid() ? QPen(border, 1) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
}

artwork::DrawFn button(QColor fill, QColor border = QColor()) {
    // The colours are captured by value because the returned function runs after this call has
    // ended; references to the parameters would dangle by then.
    return [fill, border](QPainter& painter, const QSizeF& points) {
        roundedRect(painter, points, fill, border, 4);
    };
}

const artwork::Registrar kWhiteBox("QVToastView.bundle/toast_white_bg", QSizeF(13, 13),
                                   [](QPainter& painter, const QSizeF& points) {
                                       // After the inset the box is 12 by 12, so a radius of 6
                                       // turns it into a full circle with no straight edge of its
                                       // own.
                                       roundedRect(painter, points, Qt::white, QColor(), 6);
                                   });

const artwork::Registrar kCancel("QVToastView.bundle/toast_scancel", kButtonSize,
                                 button(kLightFill, kBorder));
const artwork::Registrar kCancelPressed("QVToastView.bundle/toast_scancel_h", kButtonSize,
                                        button(kLightPressed, kBorder));
// Without a second argument the border is an invalid colour, so the theme-coloured buttons have no
// outline.
const artwork::Registrar kDone("QVToastView.bundle/toast_sdone", kButtonSize,
                               button(kPersonalTheme));
// A factor of 120 divides the colour's brightness by 1.2, so the red component drops from 217 to
// about 181. The pressed look therefore follows any change of the theme colour.
const artwork::Registrar kDonePressed("QVToastView.bundle/toast_sdone_h", kButtonSize,
                                      button(kPersonalTheme.darker(120)));
const artwork::Registrar kDoneTob("QVToastView.bundle/toast_sdone_tob", kButtonSize,
                                  button(kEnterpriseTheme));
const artwork::Registrar kDonePressedTob("QVToastView.bundle/toast_sdone_h_tob", kButtonSize,
                                         button(kEnterpriseTheme.darker(120)));
const artwork::Registrar kDoneDisabled("QVToastView.bundle/toast_sdone_dis", kButtonSize,
                                       button(QColor(235, 235, 235), kBorder));
// This pair has the same colours as the cancel button, not the theme's, so a change to the light
// fills or to the border reaches both.
const artwork::Registrar kLargeDone("QVToastView.bundle/toast_ldone", kButtonSize,
                                    button(kLightFill, kBorder));
const artwork::Registrar kLargeDonePressed("QVToastView.bundle/toast_ldone_h", kButtonSize,
                                           button(kLightPressed, kBorder));

const artwork::Registrar kLine("QVToastView.bundle/toast_line", QSizeF(4, 1),
                               [](QPainter& painter, const QSizeF& points) {
                                   // The colour is the same over the whole picture, so the line
                                   // can be stretched without a visible change.
                                   painter.fillRect(QRectF(QPointF(), points),
                                                    QColor(229, 229, 229));
                               });

// The menu's arrow: a triangle pointing up, in the menu's colour.
const artwork::Registrar kArrow("QVToastView.bundle/arrow", QSizeF(15, 7),
                                [](QPainter& painter, const QSizeF& points) {
                                    QPainterPath path;
                                    path.moveTo(0, points.height());
                                    path.lineTo(points.width() / 2, 0);
                                    path.lineTo(points.width(), points.height());
                                    path.closeSubpath();
                                    // Filling the path directly ignores the painter's pen, so no
                                    // outline widens the triangle. The colour has an alpha of 230,
                                    // so what lies behind the arrow shows through slightly.
                                    painter.fillPath(path, kMenuColor);
                                });

// A question mark in a ring, beside "忘记密码".
const artwork::Registrar kQuestion("QVToastView.bundle/toast_wenhao", QSizeF(12, 12),
                                   [](QPainter& painter, const QSizeF& points) {
                                       const QRectF ring(0.5, 0.5, points.width() - 1,
                                                         points.height() - 1);
                                       painter.setPen(QPen(kGreyText, 1));
                                       painter.setBrush(Qt::NoBrush);
                                       painter.drawEllipse(ring);
                                       // No family is set, so the glyph comes from the
                                       // application's default font and its shape can differ
                                       // between machines. The size is in pixels and does not
                                       // follow the picture's size.
                                       QFont font;
                                       font.setPixelSize(9);
                                       font.setBold(true);
                                       painter.setFont(font);
                                       // The text is drawn with the pen set for the ring, so both
                                       // have the same grey.
                                       painter.drawText(ring, Qt::AlignCenter, QStringLiteral("?"));
                                   });

// A grey square with a landscape: shown until an item's picture arrives.
const artwork::Registrar
    kItemPlaceholder("QVToastView.bundle/toast_itemPlaceholder", QSizeF(50, 50),
                     [](QPainter& painter, const QSizeF& points) {
                         painter.fillRect(QRectF(QPointF(), points), QColor(238, 238, 238));
                         const QColor shape(200, 200, 200);
                         painter.setPen(Qt::NoPen);
                         painter.setBrush(shape);
                         // At 50 by 50 the sun's centre is (34, 16) and it ends at y = 20.5, clear
                         // of the second peak at (34, 26). The radius is fixed, while the centre
                         // scales with the picture.
                         painter.drawEllipse(QPointF(points.width() * 0.68, points.height() * 0.32),
                                             4.5, 4.5);
                         QPainterPath hills;
                         hills.moveTo(points.width() * 0.16, points.height() * 0.76);
                         hills.lineTo(points.width() * 0.40, points.height() * 0.44);
                         hills.lineTo(points.width() * 0.56, points.height() * 0.62);
                         hills.lineTo(points.width() * 0.68, points.height() * 0.52);
                         hills.lineTo(points.width() * 0.84, points.height() * 0.76);
                         hills.closeSubpath();
                         painter.drawPath(hills);
                     });

} // namespace
