#pragma once
// What the UI kit's entries share: drawing in one edition or the other (the theme colour shows
// red or blue), and a sheet of panels side by side.

#include "tools/screenshot/ScreenshotRegistry.h"
#include "util/QEBConstants.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <functional>
#include <initializer_list>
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

// An entry drawn in both editions: `name` in the standard edition's colours and
// `name`-enterprise in the enterprise edition's.
struct EditionEntry {
    const char* name;
    const char* description;
    QImage (*draw)();
};

// Registers every entry in both editions; true, for a static initialiser.
inline bool addInBothEditions(std::initializer_list<EditionEntry> entries) {
    for (const EditionEntry& entry : entries) {
        auto draw = entry.draw;
        ScreenshotRegistry::shared().add(QString::fromUtf8(entry.name),
                                         QString::fromUtf8(entry.description),
                                         [draw] { return inEdition(false, draw); });
        ScreenshotRegistry::shared().add(
            QString::fromUtf8(entry.name) + QStringLiteral("-enterprise"),
            QString::fromUtf8(entry.description) + QStringLiteral(" (enterprise edition)"),
            [draw] { return inEdition(true, draw); });
    }
    return true;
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
