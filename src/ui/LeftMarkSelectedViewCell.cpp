/*
 * Restyles the base selected row and adds the mark as a subview of the content view. The theme
 * closure colours the mark and the title together, while the lines are painted in draw() and the
 * frames set in layoutSubviews(). Both overrides call the base first, so their own lines and
 * frames come on top of what it does.
 */
#include "ui/LeftMarkSelectedViewCell.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "ui/FlatUI.h"
#include "ui/ListCellStyle.h"
#include "ui/QEBThemeColor.h"
#include "util/QEBConstants.h"

#include <QtGui/QPainter>

LeftMarkSelectedViewCell::LeftMarkSelectedViewCell(const QRectF& frame)
    : SelectedViewCell(frame) {
    textLabel()->setTextAlignment(platform::TextAlignment::Center);
    setStextLabelFontSize(QEBConstants::avatarFontSize());
    setSbackgroundColor(ListCellStyle::rowGrey());
    auto* mark = new platform::ImageView();
    contentView()->addSubview(mark);
    leftView_ = mark;
    // Replaces the base's closure, so the bar stays row grey.
    QEBThemeColor::qeb_updateColorWithBlock<LeftMarkSelectedViewCell>(
        this, [](LeftMarkSelectedViewCell* cell) {
            const QColor theme = QEBConstants::themeMainColor();
            // The mark is held weakly, so the closure checks it before each recolouring.
            if (cell->leftView_) {
                cell->leftView_->setImage(FlatUI::resizableImageWithColor(theme));
            }
            cell->setStextLabelColor(theme);
        });
    setNeedsDisplay();
}

void LeftMarkSelectedViewCell::draw(QPainter& painter, const QRectF& rect) {
    SelectedViewCell::draw(painter, rect);
    // The menus put the view at the origin of the row it covers, so its frame's far corner is
    // its own size.
    const QRectF f = frame();
    const qreal right = f.x() + f.width();
    const qreal bottom = f.y() + f.height();
    // Save and restore keep the clip and pens from leaking to whoever uses the painter next. Both
    // strokes are centred on an edge, so half of each falls outside the bounds and the clip
    // removes it.
    painter.save();
    painter.setClipRect(bounds(), Qt::IntersectClip);
    painter.setPen(QPen(ListCellStyle::lineGrey(), 1));
    painter.drawLine(QPointF(0, 0), QPointF(right, 0));
    painter.setPen(QPen(ListCellStyle::lineGrey(), 0.5));
    painter.drawLine(QPointF(0, bottom), QPointF(right, bottom));
    painter.restore();
}

void LeftMarkSelectedViewCell::layoutSubviews() {
    SelectedViewCell::layoutSubviews();
    const QRectF b = bounds();
    const qreal screenWidth = platform::DeviceProfile::current().screenSize().width();
    // On a phone the trim grows with the screen: 16 at 320 points wide, 18.75 at 375. With the
    // title starting at 8, a trim of 16 leaves 8 free on both sides, and the tablet's 20 leaves 12
    // on the right.
    const qreal trim = ListCellStyle::isPad() ? 20 : 16 * screenWidth / 320;
    textLabel()->setFrame(QRectF(kTitleX, 0, b.width() - trim, b.height()));
    textLabel()->setTextAlignment(platform::TextAlignment::Center);
    if (leftView_) {
        leftView_->setFrame(QRectF(0, 0, kMarkWidth, b.height()));
    }
}
