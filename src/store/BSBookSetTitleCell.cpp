/*
 * Lays out a title, a link text and an arrow on one text line, and computes the cover count and
 * spacing for the grid below. Static methods give the class's measurements; layoutSubviews reaches
 * two of them through virtuals, so a subclass can change the margins and still use this layout.
 * Other cells reuse the label and arrow makers and the text line formula.
 */
#include "src/store/BSBookSetTitleCell.h"

#include "src/store/StoreMetrics.h"
#include "src/ui/ListCellStyle.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <cmath>

namespace {

// The screen kind of the 1242-pixel-wide phone.
constexpr qint32 kLargePhoneDeviceType = 3;

double titleRowTitleFontSize() {
    return storemetrics::byIdiom(14, 18);
}

double titleRowMoreFontSize() {
    return storemetrics::byIdiom(12, 14);
}

} // namespace

BSBookSetTitleCell::BSBookSetTitleCell(const QRectF& frame)
    : BSBasicCell(frame) {
    setBackgroundColor(Qt::transparent);
    auto* title = new platform::Label();
    title->setBackgroundColor(Qt::transparent);
    title->setFont(platform::systemFont(titleRowTitleFontSize()));
    title->setTextColor(ListCellStyle::darkGrey());
    contentView()->addSubview(title);
    titleL_ = title;

    moreL_ = makeMoreLabel();
    contentView()->addSubview(moreL_);
    arrow_ = makeArrow();
    contentView()->addSubview(arrow_);
}

BSBookSetTitleCell::~BSBookSetTitleCell() = default;

platform::Label* BSBookSetTitleCell::makeMoreLabel() {
    auto* more = new platform::Label();
    more->setBackgroundColor(Qt::transparent);
    more->setFont(platform::systemFont(titleRowMoreFontSize()));
    more->setTextColor(ListCellStyle::lightGrey());
    more->setText(QString::fromUtf8(kMoreText));
    ListCellStyle::fitLabel(*more);
    return more;
}

platform::ImageView* BSBookSetTitleCell::makeArrow() {
    auto* arrow =
        new platform::ImageView(platform::Image::named(QString::fromLatin1(kArrowImageName)));
    arrow->sizeToFit();
    return arrow;
}

double BSBookSetTitleCell::textLineCentre(double height, double textBottomMargin) {
    // The last term is half the title's font size. A phone row 38 high with a bottom margin of 8
    // has its centre at 38 - 8 - 7 = 23.
    return height - textBottomMargin - storemetrics::byIdiom(7, 9);
}

QSizeF BSBookSetTitleCell::itemSizeInsize(const QSizeF& size) {
    // 24 × 3 + 18 on a tablet, 16 × 2 + 14 on a phone.
    return QSizeF(size.width() - 2 * storemetrics::margin(), storemetrics::byIdiom(46, 90));
}

platform::EdgeInsets BSBookSetTitleCell::edgeInsets() {
    const double side = storemetrics::margin();
    return platform::EdgeInsets(0, side, 0, side);
}

int BSBookSetTitleCell::coverCountInRow() {
    if (ListCellStyle::isPad()) {
        return 5;
    }
    // The count is at least 3, so minimumInteritemSpacing can divide by count - 1.
    return QEBConstants::deviceType() == kLargePhoneDeviceType ? 4 : 3;
}

double BSBookSetTitleCell::minimumInteritemSpacing() {
    const int count = coverCountInRow();
    // A tablet page stands 64 points narrower than the window (the vertical tab bar).
    const double tabBar = storemetrics::byIdiom(0, 64);
    const double free = storemetrics::windowWidth() - tabBar - 2 * storemetrics::margin() -
                        count * QEBConstants::bookWidthInShelf();
    // Rounding down keeps covers and gaps within the row. On a phone 375 wide with margins of 16
    // and three covers of 90, 73 points are free, and 73 / 2 = 36.5 becomes 36.
    return std::floor(free / (count - 1));
}

bool BSBookSetTitleCell::isFullWidth() {
    return false;
}

double BSBookSetTitleCell::textBottomMargin() {
    return storemetrics::margin();
}

bool BSBookSetTitleCell::rowIsFullWidth() const {
    return isFullWidth();
}

double BSBookSetTitleCell::rowTextBottomMargin() const {
    return textBottomMargin();
}

void BSBookSetTitleCell::setTitle(const QString& title) {
    titleL_->setText(title);
    ListCellStyle::fitLabel(*titleL_);
}

void BSBookSetTitleCell::setDetailText(const QString& text) {
    moreL_->setText(text);
    ListCellStyle::fitLabel(*moreL_);
}

void BSBookSetTitleCell::layoutSubviews() {
    BSBasicCell::layoutSubviews();
    const double w = bounds().width();
    // A row that is not full width has no margin of its own, as edgeInsets already supplies the
    // section's sides.
    const double left = rowIsFullWidth() ? storemetrics::margin() : 0;
    const double y = textLineCentre(bounds().height(), rowTextBottomMargin());

    // Placement runs from right to left: the arrow fixes the link text, which in turn fixes the
    // room left for the title.
    const double arrowWidth = arrow_->frame().width();
    ListCellStyle::centre(*arrow_, w - left - arrowWidth / 2, y);

    // "更多" takes at most half the row, rounded up to whole characters.
    const double p = platform::fontSize(moreL_->font());
    // One font size stands for one character's width. For a row 343 wide and size 12, 171.5 / 12
    // rounds up to 15 characters, giving 180.
    const double widest = std::ceil((w / 2) / p) * p;
    const QSizeF natural = moreL_->sizeThatFits(QSizeF());
    QRectF more = moreL_->frame();
    more.setSize(QSizeF(std::min(natural.width(), widest), natural.height()));
    moreL_->setFrame(more);
    // The gap between the link text and the arrow is one arrow width.
    ListCellStyle::centre(*moreL_, arrow_->frame().left() - arrowWidth - more.width() / 2, y);

    // A long title ends in "…" a character's width before "更多" rather than running under it.
    QRectF title = titleL_->frame();
    const double room = moreL_->frame().left() - p - left;
    // The width is measured from the text again because an earlier layout may have cut the frame
    // short. The inner max keeps the upper bound from falling below 0, which std::clamp requires.
    title.setWidth(std::clamp(titleL_->sizeThatFits(QSizeF()).width(), 0.0, std::max(0.0, room)));
    titleL_->setFrame(title);
    ListCellStyle::centre(*titleL_, left + title.width() / 2, y);
}
