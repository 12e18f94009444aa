/*
 * Shows one cover by acting as delegate of its own image view, which reports each loaded or failed
 * picture back for shrinking and bordering or for a placeholder.
 */
#include "src/controller/bookshelf/CoverThumbGridCell.h"

#include "src/controller/bookshelf/BookShelfCellLook.h"
#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/ui/Resizable.h"
#include "src/util/GeometryFunctions.h"

CoverThumbGridCell::CoverThumbGridCell(const QRectF& frame)
    : platform::CollectionViewCell(frame) {
    setBackgroundColor(Qt::transparent);
    auto* cover = new BookShelfCoverImgView(QRectF(QPointF(0, 0), frame.size()));
    cover->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    cover->setDelegate(this);
    contentView()->addSubview(cover);
    coverView_ = cover;
}

CoverThumbGridCell::~CoverThumbGridCell() {
    // The base class deletes the cover only after this destructor, so the link is cut before the
    // cover could call a half-destroyed cell.
    if (coverView_) {
        coverView_->setDelegate(nullptr);
    }
}

void CoverThumbGridCell::onDidLoadCover(BookShelfCoverImgView* cover) {
    const platform::Image image = cover->image();
    if (!image.isNull()) {
        // Kept at the thumbnail's own size, so the grid does not scale four large covers.
        const QSizeF fitted = aspectFitSize(image.size(), cover->frame().size());
        // A 300 by 400 cover in a 60 by 90 frame becomes 60 by 80.
        cover->setImage(Resizable::zododev_resizeImageToSize(image, fitted));
    }
    BookShelfCellLook::giveCoverBorder(*cover);
}

void CoverThumbGridCell::onFailedLoadCover(BookShelfCoverImgView* cover) {
    cover->setCustomImage(platform::Image::named(QString::fromLatin1(kPlaceholderName)));
}
