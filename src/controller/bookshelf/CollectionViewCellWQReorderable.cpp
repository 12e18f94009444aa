#include "src/controller/bookshelf/CollectionViewCellWQReorderable.h"

#include "platform/views/CollectionViewCell.h"
#include "platform/views/Screen.h"
#include "platform/views/Snapshot.h"

#include <QtGui/QPainter>

platform::Image
CollectionViewCellWQReorderable::WQ_rasterizedImage(platform::CollectionViewCell& cell) {
    const qreal scale = platform::Screen::mainScreen().scale();
    platform::Image picture = platform::Snapshot::image(cell, cell.bounds(), scale);
    if (!cell.isOpaque() || picture.isNull()) {
        return picture;
    }
    // An opaque picture keeps no transparency: what the cell leaves unpainted shows its
    // background colour (white when it has none), not black.
    const QColor background = cell.backgroundColor();
    QImage opaque(picture.qimage().size(), QImage::Format_RGB32);
    opaque.fill(background.isValid() && background.alpha() == 255 ? background : QColor(Qt::white));
    QPainter painter(&opaque);
    painter.drawImage(0, 0, picture.qimage());
    painter.end();
    return platform::Image(opaque, scale);
}
