#pragma once
// What the UI kit's entries share: drawing in one edition or the other (the theme colour shows
// red or blue), and a sheet of panels side by side.

#include "app/QEBConstants.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <functional>
#include <vector>

namespace screenshot {

// Runs `draw` in the enterprise edition when asked, and switches back after.
inline QImage inEdition(bool enterprise, const std::function<QImage()>& draw) {
    const auto flip = [] {
        QEBConstants::reverseIsTeamVersion();
        QCoreApplication::processEvents();
    };
    if (enterprise) {
        flip();
    }
    const QImage image = draw();
    if (enterprise) {
        flip();
    }
    return image;
}

// The panels at half size side by side, split by a line in `divider`.
inline QImage sideBySide(const std::vector<QImage>& panels, const QColor& divider) {
    const QSize half = panels.front().size() / 2;
    QImage sheet(half.width() * int(panels.size()), half.height(), QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (size_t i = 0; i < panels.size(); ++i) {
        painter.drawImage(QRect(QPoint(int(i) * half.width(), 0), half), panels[i]);
        painter.fillRect(QRect(int(i) * half.width(), 0, 1, half.height()), divider);
    }
    return sheet;
}

} // namespace screenshot
