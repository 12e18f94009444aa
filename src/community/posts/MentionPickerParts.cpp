/*
 * Builds the views that the pickers put above and into their tables, and tells where a picker
 * stands in its navigation stack. The functions are static and share no state, so they can be
 * called in any order. Each builder returns a newly allocated view without attaching it to a
 * parent, which leaves placing it to the caller.
 */
#include "src/community/posts/MentionPickerParts.h"

#include "src/ui/CustomTableViewSectionView.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/RXSimpleListCell.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Image.h"
#include "platform/views/NavigationController.h"
#include "platform/views/SearchBar.h"

platform::SearchBar* MentionPickerParts::makeSearchBar(qreal width, const QString& backgroundImage,
                                                       const platform::EdgeInsets& backgroundCaps,
                                                       platform::SearchBarDelegate* delegate) {
    auto* bar = new platform::SearchBar(QRectF(0, 0, width, platform::SearchBar::kHeight));
    bar->setAutoresizingMask(platform::View::FlexibleWidth);
    bar->setBackgroundImage(
        platform::Image::named(backgroundImage)
            .resizableImage(backgroundCaps, platform::Image::ResizingMode::Stretch));
    // The caps keep 5 units at each edge of the field picture unstretched, so that its corners
    // hold their shape while the middle grows with the field.
    const qreal cap = kSearchFieldCap;
    bar->searchTextField()->setBackground(
        platform::Image::named(QString::fromLatin1(kSearchFieldImage))
            .resizableImage(platform::EdgeInsets{cap, cap, cap, cap},
                            platform::Image::ResizingMode::Stretch));
    bar->setDelegate(delegate);
    // The block captures nothing and tints the bar it is handed, so it can run again for a later
    // theme.
    QEBThemeColor::qeb_updateColorWithBlock<platform::SearchBar>(
        bar,
        [](platform::SearchBar* shown) { shown->setTintColor(QEBConstants::themeMainColor()); });
    return bar;
}

CustomTableViewSectionView* MentionPickerParts::sectionHeader(qreal width, const QString& title) {
    auto* header = new CustomTableViewSectionView(QRectF(0, 0, width, kSectionHeaderHeight));
    header->titleLbl()->setText(title);
    return header;
}

qreal MentionPickerParts::recentRowHeight() {
    return ListCellStyle::isPad() ? kPadRecentRowHeight : kRecentRowHeight;
}

RXSimpleListCell* MentionPickerParts::recentRow(const QString& text, bool isLast) {
    auto* row = new RXSimpleListCell(platform::TableViewCell::CellStyle::Subtitle);
    row->setDrawHeadLine(false);
    row->setAccessoryType(platform::TableViewCell::AccessoryType::None);
    row->textLabel()->setText(text);
    // With three rows the first two get 16 at both ends and the third gets 0, so its line runs the
    // full width.
    const qreal inset = isLast ? 0 : kRecentSeparatorInset;
    row->setSeparatorLineInset(inset);
    row->setSeparatorLineTailInset(inset);
    return row;
}

bool MentionPickerParts::isFirstInNavigation(platform::ViewController& picker) {
    platform::NavigationController* navigation = picker.navigationController();
    // Without a navigation controller the answer is false; emptiness is tested before front(),
    // which needs an element.
    return navigation && !navigation->viewControllers().empty() &&
           navigation->viewControllers().front() == &picker;
}
