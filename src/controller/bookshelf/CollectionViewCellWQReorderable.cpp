#include "src/controller/bookshelf/CollectionViewCellWQReorderable.h"

#include "platform/views/CollectionViewCell.h"
#include "platform/views/Screen.h"
#include "platform/views/Snapshot.h"

platform::Image
CollectionViewCellWQReorderable::WQ_rasterizedImage(platform::CollectionViewCell& cell) {
    const qreal scale = platform::Screen::mainScreen().scale();
    platform::Image picture = platform::Snapshot::image(cell, cell.bounds(), scale);
    if (!cell.isOpaque() || picture.isNull()) {
        return picture;
    }
    return platform::Image(picture.qimage().convertToFormat(QImage::Format_RGB32), scale);
}
