/*
 * Builds a paged grid of icon-and-title buttons once, in the constructor, and places them later in
 * layoutSubviews() from the current width. The item index ties everything together: it picks the
 * button's page, row and column, and the button's closure hands it to selectItemAtIndex().
 * showInView() wraps the grid in an action sheet, and sheet_ tracks that sheet for the visibility
 * check and dismissal. Scrolling comes back through scrollViewDidScroll(), which moves the page
 * dots.
 */
#include "platform/components/ShareSheet.h"

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/PageControl.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// With 4 columns and 2 rows a page holds 8 items.
constexpr int kPerPage = ShareSheet::kColumns * ShareSheet::kRows;
constexpr qreal kTopPadding = 12;
constexpr qreal kTitleGap = 6;
const QColor kTitleColor(51, 51, 51);

} // namespace

ShareSheet::ShareSheet(std::vector<Item> items, const QString& title)
    : items_(std::move(items))
    , title_(title) {
    auto* pages = new ScrollView();
    pages->setPagingEnabled(true);
    pages->setShowsHorizontalScrollIndicator(false);
    pages->setShowsVerticalScrollIndicator(false);
    pages->setDelegate(this);
    addSubview(pages);
    pages_ = pages;
    for (int i = 0; i < numberOfItems(); ++i) {
        const Item& item = items_[static_cast<size_t>(i)];
        auto* button = new Button(Button::Type::Custom);
        auto* icon = new ImageView(QRectF(0, 0, kIconSize, kIconSize));
        icon->setImage(item.icon);
        icon->setContentMode(ContentMode::ScaleAspectFit);
        // The icon and the label take no touches themselves, so that a tap on them counts for the
        // button around them.
        icon->setUserInteractionEnabled(false);
        // layoutSubviews() finds the icon by tag 1 and the label by tag 2, so these numbers must
        // match there.
        icon->setTag(1);
        button->addSubview(icon);
        auto* label = new Label();
        label->setText(item.title);
        label->setFont(systemFont(12));
        label->setTextColor(kTitleColor);
        label->setTextAlignment(TextAlignment::Center);
        label->setUserInteractionEnabled(false);
        label->setTag(2);
        button->addSubview(label);
        // The closure holds a guarded pointer, so a tap delivered after the grid is gone does
        // nothing.
        QPointer<ShareSheet> self(this);
        button->addAction(
            [self, i](Control*, Event*) {
                if (self) {
                    self->selectItemAtIndex(i);
                }
            },
            Control::TouchUpInside);
        pages->addSubview(button);
        buttons_.emplace_back(button);
    }
    auto* dots = new PageControl();
    dots->setNumberOfPages(numberOfPages());
    dots->setHidesForSinglePage(true);
    dots->setPageIndicatorTintColor(QColor(204, 204, 204));
    dots->setCurrentPageIndicatorTintColor(QColor(102, 102, 102));
    dots->setUserInteractionEnabled(false);
    addSubview(dots);
    pageControl_ = dots;
    // The width of 320 is a starting value; cell widths are worked out again from the real bounds
    // at layout.
    setFrame(QRectF(0, 0, 320, gridHeight()));
}

// Unhooks the scroll view first, so that it cannot report scrolling to a grid that is being
// destroyed.
ShareSheet::~ShareSheet() {
    if (pages_) {
        pages_->setDelegate(nullptr);
    }
}

PageControl* ShareSheet::pageControl() const {
    return pageControl_;
}

int ShareSheet::numberOfPages() const {
    // Rounds up: 8 items give 15 / 8 = 1 page and 9 give 16 / 8 = 2. An empty grid still counts as
    // one page, which keeps the upper bound in currentPage() at 0 or more.
    return std::max(1, (numberOfItems() + kPerPage - 1) / kPerPage);
}

int ShareSheet::currentPage() const {
    // Before the first layout the width may be zero, and the division below needs a positive one.
    if (!pages_ || pages_->bounds().width() <= 0) {
        return 0;
    }
    // Rounds to the nearest page: an offset of 200 at width 320 is 0.625, so page 1. The clamp
    // covers offsets pulled past either end.
    const int page =
        static_cast<int>(std::lround(pages_->contentOffset().x() / pages_->bounds().width()));
    return std::clamp(page, 0, numberOfPages() - 1);
}

qreal ShareSheet::gridHeight() const {
    // Rows are rounded up, then held between 1 and 2, as further items go to new pages. Five items
    // need 2 rows, 12 + 192 = 204 high; nine would need 3, are held to 2, and add 24 for the dots,
    // giving 228.
    const int rows = std::clamp((numberOfItems() + kColumns - 1) / kColumns, 1, kRows);
    return kTopPadding + rows * kItemHeight + (numberOfPages() > 1 ? kPageDotsHeight : 0);
}

Button* ShareSheet::itemButtonAtIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(buttons_.size())) {
        return nullptr;
    }
    return buttons_[static_cast<size_t>(index)];
}

void ShareSheet::showInView(View* view) {
    // One sheet at a time: sheet_ is a guarded pointer, so it reads null again once the sheet is
    // deleted.
    if (sheet_) {
        return;
    }
    auto* sheet = new BlockActionSheet(title_);
    setFrame(QRectF(0, 0, bounds().width(), gridHeight()));
    sheet->setContentView(this);
    sheet->setCancelButtonWithTitle(QString::fromUtf8(kCancelTitle));
    sheet_ = sheet;
    sheet->showInView(view);
    if (!sheet->isVisible()) {
        // No window to show in: the grid never joined the sheet, so only the sheet goes.
        sheet_ = nullptr;
        delete sheet;
    }
}

bool ShareSheet::isVisible() const {
    return sheet_ && sheet_->isVisible();
}

void ShareSheet::selectItemAtIndex(int index) {
    if (index < 0 || index >= numberOfItems()) {
        return;
    }
    // The closure is copied out first because dismissing may lead to this grid, and items_ with
    // it, being deleted. Past the dismiss() call only the local copy is used.
    const auto action = items_[static_cast<size_t>(index)].action;
    dismiss(true);
    if (action) {
        action();
    }
}

void ShareSheet::dismiss(bool animated) {
    if (sheet_) {
        sheet_->dismissWithClickedButtonIndex(-1, animated);
    }
}

void ShareSheet::layoutSubviews() {
    if (!pages_) {
        return;
    }
    const QRectF b = bounds();
    const int pageCount = numberOfPages();
    const qreal gridTop = kTopPadding;
    const qreal gridHeightNoDots =
        gridHeight() - kTopPadding - (pageCount > 1 ? kPageDotsHeight : 0);
    pages_->setFrame(QRectF(0, gridTop, b.width(), gridHeightNoDots));
    pages_->setContentSize(QSizeF(b.width() * pageCount, gridHeightNoDots));
    const qreal cellWidth = b.width() / kColumns;
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
        Button* button = buttons_[static_cast<size_t>(i)];
        // At width 320, item 13 is on page 1 in slot 5, so row 1, column 1: its button starts at x
        // = 320 + 80 and y = 96.
        const int page = i / kPerPage;
        const int slot = i % kPerPage;
        const int row = slot / kColumns;
        const int column = slot % kColumns;
        button->setFrame(QRectF(page * b.width() + column * cellWidth, row * kItemHeight, cellWidth,
                                kItemHeight));
        if (View* icon = button->viewWithTag(1)) {
            // In an 80-wide cell the icon starts at x = (80 - 56) / 2 = 12. The label below starts
            // at 4 + 56 + 6 = 66 and ends at 84, inside the 96 of the cell.
            icon->setFrame(QRectF((cellWidth - kIconSize) / 2, 4, kIconSize, kIconSize));
        }
        if (View* label = button->viewWithTag(2)) {
            label->setFrame(QRectF(0, 4 + kIconSize + kTitleGap, cellWidth, 18));
        }
    }
    if (pageControl_) {
        pageControl_->setFrame(QRectF(0, b.height() - kPageDotsHeight, b.width(), kPageDotsHeight));
        pageControl_->setHidden(pageCount <= 1);
    }
}

void ShareSheet::scrollViewDidScroll(ScrollView*) {
    if (pageControl_) {
        pageControl_->setCurrentPage(currentPage());
    }
}

} // namespace platform
