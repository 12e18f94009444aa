/*
 * Paints a cover in memory and returns it as PNG bytes. The short form of draw passes the full
 * size on to the long one. There the layout is written once in units of 300 by 400, and the
 * painter's scale fits it to the size asked for.
 */
#include "tools/store-server/CoverPainter.h"

#include <QtCore/QBuffer>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace storeserver {

QByteArray CoverPainter::draw(const QString& title, const QString& author, const QString& color) {
    return draw(title, author, color, kWidth, kHeight);
}

QByteArray CoverPainter::draw(const QString& title, const QString& author, const QString& color,
                              int width, int height) {
    QColor face = QColor::fromString(color);
    if (!face.isValid()) {
        // The same title gives the same hue, from 0 to 359.
        face = QColor::fromHsv(int(qHash(title) % 360), 140, 140);
    }
    // At least one pixel each way, since an image without size is null and cannot be painted on.
    QImage image(qMax(width, 1), qMax(height, 1), QImage::Format_RGB32);
    image.fill(face);
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The face is laid out at the full size and scaled to the picture's.
        painter.scale(qreal(image.width()) / kWidth, qreal(image.height()) / kHeight);
        // At a width of 150 the scale is 0.5, so this band is 8 pixels wide.
        painter.fillRect(QRect(0, 0, 16, kHeight), face.darker(140));
        painter.setPen(QColor(Qt::white));
        QFont font;
        font.setPixelSize(30);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRect(36, 60, kWidth - 60, 220), Qt::AlignHCenter | Qt::TextWordWrap,
                         title);
        font.setPixelSize(18);
        font.setBold(false);
        painter.setFont(font);
        painter.drawText(QRect(36, kHeight - 90, kWidth - 60, 60),
                         Qt::AlignHCenter | Qt::TextWordWrap, author);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace storeserver
