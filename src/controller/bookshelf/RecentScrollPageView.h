#pragma once
// The paged strip of the shelf's recently-read section: one page per recent entry over a
// blurred copy of the current page's cover, with the page dots at the right. Pages are made
// once per changed list and kept while the same entry objects come again. Main thread; only
// the blur runs on a background queue.

#include "controller/bookshelf/BookShelfCoverDelegate.h"
#include "controller/bookshelf/RecentReadingDelegate.h"

#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/PageControl.h"
#include "platform/views/ScrollView.h"
#include "platform/views/View.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>

#include <memory>
#include <vector>

class BookshelfItem;
class RecentReadingBookCover;

namespace platform {
class TapGestureRecognizer;
} // namespace platform

class RecentScrollPageView : public platform::View,
                             public platform::ScrollViewDelegate,
                             public BookShelfCoverDelegate {
    Q_OBJECT

public:
    using Items = std::vector<std::shared_ptr<BookshelfItem>>;
    // A null slot is a page not made yet.
    using Pages = std::vector<QPointer<RecentReadingBookCover>>;

    explicit RecentScrollPageView(const QRectF& frame = QRectF());
    ~RecentScrollPageView() override;

    RecentReadingDelegate* delegate() const { return delegate_.get(); }
    // Not owned.
    void setDelegate(RecentReadingDelegate* delegate) { delegate_.reset(delegate); }

    // Shows `banners`; an empty list empties the strip.
    void setBanners(const Items& banners);
    // Blurs `image` off the main thread and shows the result behind the pages; a null image
    // changes nothing.
    void setBackgroundImage(const platform::Image& image);
    // Makes the page of `index` when it is not made yet, and fills it from its entry's book.
    void loadScrollViewWithPage(int index);
    // Makes every page of the shown list anew.
    void refreshView();
    void clearData();
    void onTapBanner(platform::TapGestureRecognizer* tap);

    const Items& allBanners() const { return allBanners_; }
    const Pages& allBannerViews() const { return allBannerViews_; }
    platform::View* container() const { return container_; }
    platform::ImageView* backgroundImageV() const { return backgroundImageV_; }
    platform::ScrollView* scrollView() const { return scrollView_; }
    platform::PageControl* pageController() const { return pageController_; }

    void scrollViewDidScroll(platform::ScrollView* scrollView) override;
    // From a page: the cover of the current page sets the background.
    void onDidLoadCover(BookShelfCoverImgView* cover) override;

protected:
    void layoutSubviews() override;

private:
    void resetBanners(const Items& banners);
    void layoutStrip();
    void placePageController();
    void currentPageDidChange(int page);
    // Takes every page off the scroll view.
    void removePages();
    // The made page at `index`, or nullptr.
    RecentReadingBookCover* pageAt(int index) const;

    platform::WeakDelegate<RecentReadingDelegate> delegate_;
    Items allBanners_;
    Pages allBannerViews_;
    QPointer<platform::View> container_;
    QPointer<platform::ImageView> backgroundImageV_;
    QPointer<platform::ScrollView> scrollView_;
    QPointer<platform::View> separator_;
    QPointer<platform::PageControl> pageController_;
};
