#pragma once
// The store's banner carousel: a horizontally paged strip of banner pictures with a page
// indicator, advancing by itself every 5 s while it is in a window and has more than one
// banner, wrapping around both ways. It keeps three picture views only (previous, current,
// next); after every page change they move along and the strip jumps back to the middle one.
// Taps report the index of the banner shown. Main thread only.

#include "platform/views/ImageView.h"
#include "platform/views/PageControl.h"
#include "platform/views/ScrollView.h"
#include "platform/views/View.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QtGlobal>

#include <array>
#include <memory>

class BSBanner;
class ScrollAdSectionView;

namespace platform {
class TapGestureRecognizer;
class Timer;
} // namespace platform

// What a carousel tells the page that shows it.
class ScrollAdViewDelegate {
public:
    virtual ~ScrollAdViewDelegate() = default;
    // The banner at `index` of the carousel's banners() was tapped.
    virtual void scrollAdView(ScrollAdSectionView* view, qint64 index) {}
};

class ScrollAdSectionView : public platform::View, public platform::ScrollViewDelegate {
    Q_OBJECT

public:
    using Banners = QList<std::shared_ptr<BSBanner>>;

    static constexpr qint64 kAutoScrollIntervalMs = 5000;
    // How long after an automatic advance starts the pictures move along.
    static constexpr qint64 kAdvanceSettleMs = 250;

    explicit ScrollAdSectionView(const QRectF& frame = QRectF());
    ~ScrollAdSectionView() override;

    // Shows `banners` when the list differs from the one shown: another length, or another
    // banner identity at some position. A changed list starts at its first banner and restarts
    // the 5 s period; an unchanged one keeps the page and the timer's phase.
    void resetBanners(const Banners& banners);
    const Banners& banners() const { return allBanners_; }

    ScrollAdViewDelegate* delegate() const { return delegate_.get(); }
    // Not owned; a delegate that is a QObject is forgotten when it goes away.
    void setDelegate(ScrollAdViewDelegate* delegate) { delegate_.reset(delegate); }
    // Centres the page indicator instead of keeping it at the right; applies from the next
    // changed list on.
    bool centerAlignmentIndicator() const { return centerAlignmentIndicator_; }
    void setCenterAlignmentIndicator(bool centered) { centerAlignmentIndicator_ = centered; }
    // A zero or negative offset (the list above pulled down) pins the carousel to the visible
    // top; positive offsets move nothing.
    double offset() const { return offset_; }
    void setOffset(double offset);

    void onTapBanner(platform::TapGestureRecognizer* recognizer);

    platform::View* container() const { return container_; }
    platform::ScrollView* scrollView() const { return scrollView_; }
    platform::PageControl* pageController() const { return pageController_; }
    // Slot 0 the previous, 1 the current, 2 the next banner's picture; null until first needed.
    platform::ImageView* bannerView(int slot) const;
    const std::shared_ptr<platform::Timer>& autoScrollTimer() const { return autoScrollTimer_; }

    // ScrollViewDelegate
    void scrollViewWillBeginDragging(platform::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(platform::ScrollView* scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ScrollView* scrollView) override;

protected:
    void willMoveToWindow(platform::View* newWindow) override;
    void layoutSubviews() override;

private:
    void refreshScrollView();
    void placeIndicator();
    void placeSlots();
    void reloadScrollView();
    void fillSlot(int slot);
    qint64 wrapped(qint64 page) const;
    void changePage();
    void restartTimer();
    void stopTimer();
    void advance();

    QPointer<platform::View> container_;
    bool centerAlignmentIndicator_ = false;
    double offset_ = 0;
    platform::WeakDelegate<ScrollAdViewDelegate> delegate_;
    std::shared_ptr<platform::Timer> autoScrollTimer_;
    QPointer<platform::ScrollView> scrollView_;
    QPointer<platform::PageControl> pageController_;
    Banners allBanners_;
    std::array<QPointer<platform::ImageView>, 3> allBannerViews_;
    // The size the strip was last laid out for; the cell that hosts the carousel gets its size
    // after it is made.
    QSizeF laidOutSize_;
    // A list was taken: the strip holds three pages from then on.
    bool hasShownList_ = false;
};
