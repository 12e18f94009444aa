/*
 * Keeps the scroll offset, the current dot and the blurred background of the recent entries in
 * step. Scrolling sets the page control's page, and the observer of that page changes the
 * background and refills the page shown. allBanners_ and allBannerViews_ run in parallel by index
 * and are replaced together; a page is made only for a null slot. Covers arrive later through
 * onDidLoadCover, which touches the background only for the current page. A tap goes to the
 * delegate with the entry's book and its page.
 */
#include "controller/bookshelf/RecentScrollPageView.h"

#include "controller/bookshelf/BookShelfCoverImgView.h"
#include "controller/bookshelf/RecentReadingBookCover.h"
#include "data/BookshelfItem.h"
#include "platform/components/ImageBlur.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/TapGestureRecognizer.h"
#include "ui/QEBThemeColor.h"
#include "ui/RXLayout.h"
#include "util/QEBConstants.h"

#include <cmath>

namespace {

constexpr qreal kLineWidth = 0.5;
const QColor kSeparatorColor(191, 191, 191);
const QColor kOtherPageDotColor = QColor::fromRgbF(0, 0, 0, 0.2);
// The page dots: inset from the sides, and their row above the strip's bottom.
constexpr qreal kDotsInset = 16;
constexpr qreal kDotsAboveBottom = 13;
constexpr qreal kDotsHeight = 5;
constexpr qreal kDotsRightInsetPad = 24;
// The blurred cover behind the pages is washed with white so the page's dark text stays
// readable over any cover.
const platform::ImageBlur::Options kBackgroundBlur{16, 2, QColor(255, 255, 255, 90)};

} // namespace

RecentScrollPageView::RecentScrollPageView(const QRectF& frame)
    : platform::View(frame) {
    setBackgroundColor(Qt::transparent);
    container_ = new platform::View();
    container_->setBackgroundColor(Qt::transparent);
    addSubview(container_);

    backgroundImageV_ = new platform::ImageView();
    backgroundImageV_->setContentMode(platform::ContentMode::ScaleAspectFill);
    backgroundImageV_->setClipsToBounds(true);
    container_->addSubview(backgroundImageV_);

    scrollView_ = new platform::ScrollView();
    scrollView_->setBackgroundColor(Qt::transparent);
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setDelegate(this);
    auto* tap = new platform::TapGestureRecognizer(scrollView_);
    tap->addTarget(this, &RecentScrollPageView::onTapBanner);
    scrollView_->addGestureRecognizer(tap);
    container_->addSubview(scrollView_);

    separator_ = new platform::View();
    separator_->setBackgroundColor(kSeparatorColor);
    separator_->setAutoresizingMask(platform::View::FlexibleWidth);
    container_->addSubview(separator_);

    pageController_ = new platform::PageControl();
    pageController_->setPageIndicatorTintColor(kOtherPageDotColor);
    pageController_->setHidesForSinglePage(true);
    QEBThemeColor::qeb_updateColorWithBlock<platform::PageControl>(
        pageController_, [](platform::PageControl* dots) {
            dots->setCurrentPageIndicatorTintColor(QEBConstants::themeMainColor());
        });
    // Page changes made by scrolling and by code both arrive here. The lambda holds a bare this,
    // so the destructor has to take the observer off.
    pageController_->currentPageChanges().observe(
        this, [this](int /*old*/, int page) { currentPageDidChange(page); });
    container_->addSubview(pageController_);
    layoutStrip();
}

RecentScrollPageView::~RecentScrollPageView() {
    if (pageController_) {
        pageController_->currentPageChanges().removeObservers(this);
    }
}

void RecentScrollPageView::layoutSubviews() {
    platform::View::layoutSubviews();
    layoutStrip();
}

// The frames follow the strip's size; the pages and the content follow the shown list.
void RecentScrollPageView::layoutStrip() {
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    container_->setFrame(QRectF(0, 0, w, h));
    // Half a point is left free at the bottom for the separator, so neither the background nor the
    // pages cover the line.
    backgroundImageV_->setFrame(QRectF(0, 0, w, h - kLineWidth));
    scrollView_->setFrame(QRectF(0, 0, w, h - kLineWidth));
    const QSizeF page = scrollView_->bounds().size();
    const auto count = qreal(allBanners_.size());
    // Three pages in a strip 320 wide make the content 960 wide; without entries it is just the
    // strip's own size.
    scrollView_->setContentSize(count > 0 ? QSizeF(w * count, page.height()) : QSizeF(w, h));
    separator_->setFrame(QRectF(0, scrollView_->frame().bottom(), w, kLineWidth));
    for (std::size_t i = 0; i < allBannerViews_.size(); ++i) {
        if (RecentReadingBookCover* made = allBannerViews_[i]) {
            made->setFrame(QRectF(qreal(i) * page.width(), 0, page.width(), page.height()));
        }
    }
    placePageController();
}

void RecentScrollPageView::placePageController() {
    const qreal w = bounds().width();
    const qreal y = scrollView_->frame().height() - kDotsAboveBottom;
    // Sets the y and height of the row. With entries, x and width are then narrowed to the dots:
    // on a phone strip 320 wide, dots 40 wide start at 320 - 40 - 16 = 264.
    pageController_->setFrame(QRectF(kDotsInset, y, w - 2 * kDotsInset, kDotsHeight));
    if (allBanners_.empty()) {
        return;
    }
    // The dots sit at the right.
    const qreal width =
        platform::PageControl::sizeForNumberOfPages(int(allBanners_.size())).width();
    const qreal inset =
        platform::DeviceProfile::current().isPad() ? kDotsRightInsetPad : kDotsInset;
    RXLayout::resetOriginXWidth(*pageController_, w - width - inset, width);
}

void RecentScrollPageView::setBanners(const Items& banners) {
    // The section may have resized the strip since its last layout pass; pages are made at
    // the strip's current size.
    layoutIfNeeded();
    if (banners.empty()) {
        clearData();
    } else {
        resetBanners(banners);
    }
}

void RecentScrollPageView::resetBanners(const Items& banners) {
    // 1.
    backgroundImageV_->setHidden(false);
    // 2. Only the very same entries count as unchanged: a shorter list must drop the pages of
    // the entries that left it.
    bool unchanged = banners.size() == allBanners_.size();
    for (std::size_t i = 0; unchanged && i < banners.size(); ++i) {
        unchanged = banners[i].get() == allBanners_[i].get();
    }
    // 3.
    if (unchanged) {
        // Only the first page is refilled now, as the strip returns to it; the others are refilled
        // by currentPageDidChange when they become current.
        loadScrollViewWithPage(0);
    } else {
        allBanners_ = banners;
        // All slots start null, which is what makes refreshView build new pages. The old pages
        // stay on the scroll view until removePages takes them off.
        allBannerViews_ = Pages(banners.size());
        refreshView();
    }
    // 4.
    if (!allBanners_.empty() && scrollView_->contentOffset().x() != 0) {
        scrollView_->setContentOffset(QPointF(0, 0), false);
    }
}

void RecentScrollPageView::refreshView() {
    const int count = int(allBanners_.size());
    // 1.
    const qreal w = bounds().width();
    scrollView_->setContentSize(QSizeF(w * count, scrollView_->frame().height()));
    scrollView_->setScrollEnabled(count > 1);
    // 2.
    pageController_->setNumberOfPages(count);
    // The slots are still null when resetBanners leads here, so a page change raised by this call
    // finds no page and leaves the background alone; the first page's cover sets it once loaded.
    pageController_->setCurrentPage(0);
    placePageController();
    // 3.
    removePages();
    // 4.
    for (int i = 0; i < count; ++i) {
        loadScrollViewWithPage(i);
    }
}

void RecentScrollPageView::loadScrollViewWithPage(int index) {
    if (index < 0 || index >= int(allBanners_.size())) {
        return;
    }
    auto& slot = allBannerViews_[std::size_t(index)];
    if (!slot) {
        const QSizeF size = scrollView_->frame().size();
        auto* page = new RecentReadingBookCover(
            QRectF(index * size.width(), 0, size.width(), size.height()));
        page->setDelegate(this);
        scrollView_->addSubview(page);
        // Stored before the fill below, so that onDidLoadCover can already match a cover reported
        // during the fill to this page.
        slot = page;
    }
    // A null entry leaves its page unfilled but still in place, so the indexes of the later pages
    // do not shift.
    if (const auto& entry = allBanners_[std::size_t(index)]) {
        slot->updateViewWithBookModel(entry->book());
    }
}

void RecentScrollPageView::clearData() {
    // The lists go first, so a page change raised by the page control below finds nothing to show.
    allBanners_.clear();
    allBannerViews_ = Pages();
    backgroundImageV_->setImage(platform::Image());
    backgroundImageV_->setHidden(true);
    pageController_->setNumberOfPages(0);
    removePages();
}

void RecentScrollPageView::removePages() {
    // Walks the subviews instead of the slots, because resetBanners and clearData have replaced
    // the slots by now. The cast leaves alone whatever else the scroll view holds.
    for (platform::View* sub : scrollView_->subviews()) {
        if (auto* page = qobject_cast<RecentReadingBookCover*>(sub)) {
            page->removeFromSuperview();
        }
    }
}

RecentReadingBookCover* RecentScrollPageView::pageAt(int index) const {
    if (index < 0 || index >= int(allBannerViews_.size())) {
        return nullptr;
    }
    return allBannerViews_[std::size_t(index)];
}

void RecentScrollPageView::scrollViewDidScroll(platform::ScrollView* scrollView) {
    const qreal w = bounds().width();
    if (w <= 0) {
        return;
    }
    // Rounds to the nearest page, changing over at the half: with w = 320, an offset of 100 gives
    // floor(-0.19) + 1 = 0 and an offset of 200 gives floor(0.125) + 1 = 1.
    const int page = int(std::floor((scrollView->contentOffset().x() - w / 2) / w)) + 1;
    // Offsets change many times within one page; setting the page only when it differs keeps the
    // blur from being started at each step.
    if (page != pageController_->currentPage()) {
        pageController_->setCurrentPage(page);
    }
}

void RecentScrollPageView::currentPageDidChange(int page) {
    // The page number may lie outside the list or name a page not made yet, so both the list and
    // the slot are checked.
    RecentReadingBookCover* shown = page < int(allBanners_.size()) ? pageAt(page) : nullptr;
    if (!shown) {
        return;
    }
    // If the cover has no picture yet, the null image is ignored and the previous background stays
    // until onDidLoadCover brings the new one.
    setBackgroundImage(shown->coverView()->image());
    if (const auto& entry = allBanners_[std::size_t(page)]; entry && entry->book()) {
        shown->updateViewWithBookModel(entry->book());
    }
}

void RecentScrollPageView::onDidLoadCover(BookShelfCoverImgView* cover) {
    RecentReadingBookCover* current = pageAt(pageController_->currentPage());
    // Covers of other pages are ignored here; currentPageDidChange picks up their pictures when
    // those pages are reached.
    if (current && current->coverView() == cover) {
        setBackgroundImage(cover->image());
    }
}

void RecentScrollPageView::setBackgroundImage(const platform::Image& image) {
    if (image.isNull()) {
        return;
    }
    // Not cancelled when the page changes again: the blur that ends last sets the background.
    const QPointer<platform::ImageView> background = backgroundImageV_;
    platform::ImageBlur::blurAsync(
        image, kBackgroundBlur,
        [background](const platform::Image& blurred) {
            // The image view may be gone by the time the blur ends, hence the QPointer.
            if (background) {
                background->setImage(blurred);
            }
        },
        this);
}

void RecentScrollPageView::onTapBanner(platform::TapGestureRecognizer* tap) {
    const qreal width = scrollView_->frame().width();
    if (width <= 0) {
        return;
    }
    // Takes the tap's x as a position along the whole content, not the visible part: with pages
    // 320 wide, x = 700 falls on page 2. A tap beyond the last page is dropped by the range check.
    const int page = int(std::floor(tap->locationInView(scrollView_).x() / width));
    if (page < 0 || page >= int(allBanners_.size())) {
        return;
    }
    const auto& entry = allBanners_[std::size_t(page)];
    if (RecentReadingDelegate* delegate = delegate_.get(); delegate && entry) {
        delegate->willOpenRecentBookToRead(entry->book(), allBannerViews_[std::size_t(page)]);
    }
}
