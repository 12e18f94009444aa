/*
 * The sizes are chosen by device on each call, and the half-row frame is built from them.
 * Separators take the reader theme's colour at each paint.
 */
#include "reader-tools/ReaderSheetMetrics.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"

#include <QtGui/QPainter>

namespace readersheet {

namespace {

constexpr qreal kSeparatorWidth = 0.5;

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

} // namespace

qreal sideMargin() {
    return isPad() ? 24 : 16;
}

qreal rowHeight() {
    return isPad() ? 48 : 44;
}

QRectF halfRowFrame(qreal width, qreal y, bool rightHalf) {
    const qreal m = sideMargin();
    // With width 320 on a phone, the left half spans x 16 to 160 and the right half 160 to 304.
    return QRectF(rightHalf ? width / 2 : m, y, width / 2 - m, rowHeight());
}

void drawSeparators(QPainter& painter, std::initializer_list<QLineF> lines) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(
        QPen(ReaderManager::sharedManager().colorWithKey(ReaderManager::ReaderColorKeySeparator),
             kSeparatorWidth));
    for (const QLineF& line : lines) {
        painter.drawLine(line);
    }
    painter.restore();
}

} // namespace readersheet
