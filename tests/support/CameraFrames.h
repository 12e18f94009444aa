#pragma once
// Camera frames for the scanner's tests: an upright picture of a given size, grey like a
// room, with a code drawn by ZXing's writer where the test puts it, as the camera would see a
// book held up to it. For programs that link the platform's components.

#include "platform/components/CodeReader.h"

#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace testsupport {

// A frame of `size` pixels without a code.
inline QImage blankFrame(const QSize& size) {
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(QColor(120, 120, 120));
    return frame;
}

// A frame of `size` with `text` drawn as a code of `format`, fitted into `place` (in the
// frame's pixels) on a white label; a null picture when the format cannot hold the text.
inline QImage frameWithCode(const QSize& size, const QString& text, platform::CodeFormat format,
                            const QRect& place) {
    const QImage code = platform::CodeReader::encode(text, format, place.size());
    if (code.isNull()) {
        return QImage();
    }
    QImage frame = blankFrame(size);
    QPainter painter(&frame);
    painter.fillRect(place, Qt::white);
    const QSize fitted = code.size().scaled(place.size(), Qt::KeepAspectRatio);
    const QRect target(place.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted);
    painter.drawImage(target, code);
    return frame;
}

} // namespace testsupport
