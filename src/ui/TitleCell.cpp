/*
 * Sets up a caption row's colours, fonts and hidden arrow once in the constructor. Each layout
 * pass then places the texts and the arrow on a common line near the bottom, after the base class
 * has done its own layout.
 */
#include "ui/TitleCell.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "ui/CustomSeperatorBgView.h"
#include "ui/ListCellStyle.h"
#include "util/QEBConstants.h"

namespace {
constexpr qreal kTitleFontSize = 14;
}

TitleCell::TitleCell(CellStyle, const QString& reuseIdentifier)
    : FakeSectionTitleView(CellStyle::Subtitle, reuseIdentifier) {
    setBgColor(Qt::transparent);
    setBackgroundColor(ListCellStyle::pageGrey());
    // The base may have no background view, so it is coloured only when present.
    if (bgView()) {
        bgView()->setBackgroundColor(ListCellStyle::pageGrey());
    }
    contentView()->setBackgroundColor(Qt::transparent);
    setClipsToBounds(true);
    platform::Label* title = textLabel();
    title->setFont(platform::systemFont(kTitleFontSize));
    title->setBackgroundColor(Qt::transparent);
    title->setTextColor(ListCellStyle::lightGrey());
    platform::Label* detail = detailTextLabel();
    detail->setFont(platform::systemFont(ListCellStyle::detailFontSize()));
    detail->setBackgroundColor(Qt::transparent);
    // Read once: the detail keeps this colour after an edition switch.
    detail->setTextColor(QEBConstants::themeMainColor());
    auto* arrow =
        new platform::ImageView(platform::Image::named(QString::fromLatin1(kArrowImageName)));
    arrow->setBackgroundColor(Qt::transparent);
    setAccessoryView(arrow);
    // The arrow is already the accessory view, so a screen only has to unhide it.
    arrow->setHidden(true);
}

void TitleCell::layoutSubviews() {
    FakeSectionTitleView::layoutSubviews();
    // Runs after the base layout so that these positions are the ones that stay. The centre line
    // is measured from the bottom: a row 44 high puts it at 44 - 15 = 29.
    ListCellStyle::layoutTitleDetailAccessory(
        *textLabel(), *detailTextLabel(), accessoryView(), bounds().width(),
        bounds().height() - kBaselineFromBottom, ListCellStyle::sideInset(),
        ListCellStyle::groupedMargin(csStyle()));
}
