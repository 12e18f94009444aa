/*
 * Fills an avatar row from the header of a book set and paints a separator under its text column.
 * The separator's setters store their value and ask for a repaint; draw then takes the geometry
 * from underLine, so the line reported and the line painted share their ends.
 */
#include "src/store/BSSpecialCollectionView.h"

#include "src/store/BSBookSet.h"
#include "src/store/BSBooksInfo.h"
#include "src/ui/ListCellStyle.h"

#include "platform/components/WebImage.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QUrl>
#include <QtGui/QPainter>

namespace {

constexpr qreal kUnderLineWidth = 1;

} // namespace

BSSpecialCollectionView::BSSpecialCollectionView(const QRectF& frame)
    : AvatarListView(frame) {}

void BSSpecialCollectionView::updateViewWithBSBookSet(const std::shared_ptr<BSBookSet>& bookset) {
    // A missing set or header gives empty texts and an empty address, so a reused row does not
    // keep the last name and note.
    const std::shared_ptr<BSBooksInfo> info = bookset ? bookset->booksInfo() : nullptr;
    titleLabel()->setText(info ? info->name() : QString());
    subLabel()->setText(info ? info->note() : QString());
    platform::webimage::setImageWithURL(*avatarView(), QUrl(info ? info->imgUri() : QString()),
                                        platform::Image(),
                                        unsigned(platform::ImageLoadOption::FitToView));
}

void BSSpecialCollectionView::setDrawUnderLine(bool drawUnderLine) {
    if (drawUnderLine == drawUnderLine_) {
        return;
    }
    drawUnderLine_ = drawUnderLine;
    setNeedsDisplay();
}

void BSSpecialCollectionView::setUnderLineTailInset(double inset) {
    underLineTailInset_ = inset;
    setNeedsDisplay();
}

QLineF BSSpecialCollectionView::underLine() const {
    if (!drawUnderLine_) {
        return QLineF();
    }
    const QSizeF size = bounds().size();
    // With text starting at 72 in a row 375 by 64 and no tail inset, the line runs from (72, 64)
    // to (375, 64), and draw fills y 63.5 to 64.
    return QLineF(textLeftSpace(), size.height(), size.width() - underLineTailInset_,
                  size.height());
}

void BSSpecialCollectionView::draw(QPainter& painter, const QRectF& rect) {
    // The row's own drawing comes first, so that it cannot cover the separator.
    AvatarListView::draw(painter, rect);
    const QLineF line = underLine();
    if (line.isNull()) {
        return;
    }
    // A one-point line along the bottom edge shows its upper half inside the row.
    painter.fillRect(
        QRectF(QPointF(line.x1(), line.y1() - kUnderLineWidth / 2), QPointF(line.x2(), line.y2())),
        ListCellStyle::lineGrey());
}
