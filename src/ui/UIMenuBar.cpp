/*
 * Builds a paged grid of items with a cancel button and slides it up from the bottom of the key
 * window over a dimmed cover. The constructor makes the fixed views first; a layout pass, run
 * again for each new item list, then sets the height and page count and spreads the items' views
 * over page views. Turning the page control animates the scroll offset, and scrolling sets the
 * page control. While the bar is shown, cover_ holds its cover; dismissing clears it, animates
 * both away and tells the delegate.
 */
#include "ui/UIMenuBar.h"

#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/PageControl.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "ui/FlatUI.h"
#include "ui/QEBThemeColor.h"
#include "ui/UIMenuBarItem.h"
#include "util/QEBConstants.h"

#include <cmath>

namespace {

constexpr qreal kCancelInset = 16;
constexpr qreal kCancelHeight = 44;
constexpr qreal kItemSize = 80;
constexpr qreal kFirstRowTop = 24;
constexpr qreal kRowStep = 104;
constexpr double kPageTurnDuration = 0.1;
const QColor kBackground(252, 252, 252);
const QColor kHighlighted(229, 229, 229);

// Half of the application frame, placed at the origin. With items the layout pass replaces the
// height, and showing the bar replaces the position and width.
QRectF screenHalf() {
    const QRectF app = platform::Screen::mainScreen().applicationFrame();
    return QRectF(0, 0, app.width(), app.height() / 2);
}

} // namespace

void UIMenuBarDelegate::menuBarDidSelectAtIndex(UIMenuBar*, qint32) {}
void UIMenuBarDelegate::menuBarDidDismissWithIndex(UIMenuBar*, qint64) {}

UIMenuBar::UIMenuBar(const QRectF& frame, const Items& items)
    : View(frame)
    , items_(items) {
    commonInterface();
    // Needs the page control, scroll view and cancel button that commonInterface() has just made,
    // as it uses them without a check.
    resetSubViewsLayout();
}

UIMenuBar::UIMenuBar()
    : UIMenuBar(screenHalf(), {}) {}

UIMenuBar::~UIMenuBar() = default;

void UIMenuBar::commonInterface() {
    setBackgroundColor(kBackground);
    // Division rounded up: a full page gives 1, one item more gives 2, and no items give 0.
    pages_ = int((items_.size() + kItemsPerPage - 1) / kItemsPerPage);
    const QRectF b = bounds();

    auto* pageControl = new platform::PageControl(
        QRectF(0, b.height() - kPageControlHeight, b.width(), kPageControlHeight));
    pageControl->setNumberOfPages(pages_);
    pageControl->setCurrentPage(0);
    pageControl->setBackgroundColor(QColor());
    pageControl->addTarget(
        this, [this](platform::Control*, platform::Event*) { pageTurn(); },
        platform::Control::ValueChanged);
    addSubview(pageControl);
    pageControl_ = pageControl;

    auto* container =
        new platform::ScrollView(QRectF(0, 0, b.width(), b.height() - kPageControlHeight));
    container->setPagingEnabled(true);
    // Scroll callbacks write to the page control, which is why it is made before the scroll view.
    container->setDelegate(this);
    addSubview(container);
    containerView_ = container;

    auto* cancel = new platform::Button(platform::Button::Type::System);
    cancel->setTitle(QString::fromUtf8(kCancelTitle));
    cancel->setTintColor(QEBConstants::themeMainColor());
    cancel->setBackgroundImage(FlatUI::resizableImageWithColor(kHighlighted),
                               platform::Control::StateHighlighted);
    cancel->addTarget(
        this, [this](platform::Control*, platform::Event*) { dismiss(); },
        platform::Control::TouchUpInside);
    // The title colour is set in a block so that it is renewed when the theme colour changes.
    QEBThemeColor::qeb_updateColorWithBlock<platform::Button>(cancel, [](platform::Button* button) {
        button->setTitleColor(QEBConstants::themeMainColor(), platform::Control::StateNormal);
    });
    addSubview(cancel);
    cancelBtn_ = cancel;
}

void UIMenuBar::setItems(const Items& items) {
    // The old items' views are taken out while the old list is still at hand; after the assignment
    // they could no longer be reached from here.
    for (const auto& item : items_) {
        if (item && item->containView()) {
            item->containView()->removeFromSuperview();
        }
    }
    items_ = items;
    resetSubViewsLayout();
}

void UIMenuBar::setTintColor(const QColor& color) {
    tintColor_ = color;
    setBackgroundColor(color);
}

void UIMenuBar::resetSubViewsLayout() {
    // An empty list leaves the height, page count and page views as they were.
    if (items_.empty()) {
        return;
    }
    const int count = int(items_.size());
    // 1.
    pages_ = (count + kItemsPerPage - 1) / kItemsPerPage;
    pageControl_->setNumberOfPages(pages_);
    pageControl_->setCurrentPage(0);

    // 2. The bar grows to two rows for more than one row of items.
    QRectF f = frame();
    f.setHeight(count > kItemsPerRow ? kTwoRowsHeight : kOneRowHeight);
    // Set before the bounds are read, since the cancel button and the scroll view are placed from
    // the new height.
    setFrame(f);
    const qreal width = bounds().width();
    const qreal height = bounds().height();
    cancelBtn_->setFrame(
        QRectF(kCancelInset, height - kCancelHeight, width - 2 * kCancelInset, kCancelHeight));
    // A single page needs no page control, so the scroll view takes the full height and does not
    // scroll; with more pages it stops above the control.
    if (pages_ < 2) {
        pageControl_->setHidden(true);
        containerView_->setScrollEnabled(false);
        containerView_->setFrame(QRectF(0, 0, width, height));
    } else {
        pageControl_->setHidden(false);
        containerView_->setScrollEnabled(true);
        containerView_->setFrame(QRectF(0, 0, width, height - pageControl_->frame().height()));
    }
    // Read only after the scroll view has its final frame, because each page is exactly as large
    // as its visible area.
    const QSizeF page = containerView_->bounds().size();
    containerView_->setContentSize(QSizeF(pages_ * page.width(), page.height()));

    // 3.
    for (const auto& old : containerScrollViews_) {
        if (old) {
            old->removeFromSuperview();
        }
    }
    containerScrollViews_.clear();

    // 4. Every row takes the gaps of the first row.
    const int perRow = std::min(count, kItemsPerRow);
    // The room left by the items is split evenly, with a gap at both ends: 3 items on a width of
    // 320 give (320 - 240) / 4 = 20, so they start at x 20, 120 and 220.
    const float gap = float(width - kItemSize * perRow) / float(perRow + 1);

    // 5.
    for (int p = 0; p < pages_; ++p) {
        auto* pageView =
            new platform::View(QRectF(p * page.width(), 0, page.width(), page.height()));
        // The second condition ends the last page early when it is not full.
        for (int j = 0; j < kItemsPerPage && p * kItemsPerPage + j < count; ++j) {
            UIMenuBarItem* item = items_[std::size_t(p * kItemsPerPage + j)].get();
            // An empty slot still uses up its place in the grid, so later items do not move up.
            if (!item || !item->containView()) {
                continue;
            }
            const qreal x = gap + (gap + kItemSize) * (j % kItemsPerRow);
            // The rows start at 24 and 24 + 104 = 128, which leaves 24 points between items 80
            // high.
            const qreal y = kFirstRowTop + kRowStep * (j < kItemsPerRow ? 0 : 1);
            item->containView()->setFrame(QRectF(x, y, kItemSize, kItemSize));
            pageView->addSubview(item->containView());
        }
        containerScrollViews_.emplace_back(pageView);
        containerView_->addSubview(pageView);
    }
}

void UIMenuBar::scrollViewDidScroll(platform::ScrollView* scrollView) {
    const qreal width = scrollView->bounds().width();
    // Before the first layout the width may be 0, and the division would give no usable page. The
    // cast drops the fraction: at a width of 320 an offset of 319 is still page 0, and 320 is page
    // 1.
    if (width > 0) {
        pageControl_->setCurrentPage(int(scrollView->contentOffset().x() / width));
    }
}

void UIMenuBar::pageTurn() {
    // The animation block holds a guarded pointer and checks it, in case the scroll view is gone
    // when the block runs.
    const QPointer<platform::ScrollView> container = containerView_;
    const qreal x = pageControl_->currentPage() * container->bounds().width();
    platform::View::animate(kPageTurnDuration, 0, platform::AnimationOptions::CurveEaseInOut,
                            [container, x] {
                                if (container) {
                                    container->setContentOffset(QPointF(x, 0));
                                }
                            });
}

void UIMenuBar::show() {
    platform::Window* window = platform::Application::shared().keyWindow();
    // A bar already in the key window is left alone, so no second cover is stacked over the first.
    if (!window || superview() == window) {
        return;
    }
    const QRectF wb = window->bounds();
    // 2. The cover and its clear inner view.
    auto* cover = new platform::View(wb);
    cover->setAlpha(0);
    cover->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.5));
    auto* inner = new platform::View(wb);
    inner->setBackgroundColor(QColor());
    // Has to stay the cover's first subview: dismiss() finds this view by taking the front of the
    // list.
    cover->addSubview(inner);
    window->addSubview(cover);
    cover_ = cover;

    // 3. Taps above the bar dismiss it.
    auto* catcher =
        new platform::Control(QRectF(0, 0, wb.width(), wb.height() - bounds().height()));
    catcher->setBackgroundColor(QColor());
    catcher->addTarget(
        this, [this](platform::Control*, platform::Event*) { dismiss(); },
        platform::Control::TouchUpInside);
    cover->addSubview(catcher);

    // 4.
    const QPointer<platform::View> innerView = inner;
    platform::View::animate(kDuration, [cover, innerView] {
        cover->setAlpha(1);
        if (innerView) {
            innerView->setAlpha(0.5);
        }
    });

    // 5.
    const qreal height = bounds().height();
    // Starts just below the window's bottom edge, with the window's width, so that the next
    // animation can slide it in.
    setFrame(QRectF(0, wb.height(), wb.width(), height));
    // Added after the cover, so the bar lies above it and is not dimmed.
    window->addSubview(this);
    setShadowColor(Qt::black);
    setShadowOffset(QSizeF(0, -2));
    setShadowRadius(5);
    setShadowOpacity(0.2);

    // 6.
    platform::View::animate(kDuration, [this, wb, height] {
        // Moves up by exactly the bar's height, so its bottom edge meets the window's.
        setFrame(QRectF(0, wb.height() - height, wb.width(), height));
    });
}

void UIMenuBar::dismiss() {
    // The bar removes its own cover; a view added to the window meanwhile stays. A dismissal
    // already under way is not repeated.
    const QPointer<platform::View> cover = cover_;
    // An empty cover_ means that the bar is not shown or is already on its way out.
    if (!cover || !superview()) {
        return;
    }
    // Cleared before the animations start, so a second tap during them returns at the check above;
    // the local pointer keeps the cover reachable.
    cover_ = nullptr;
    const QPointer<UIMenuBar> self(this);
    const qreal coverHeight = cover->bounds().height();
    platform::View::animate(
        kDuration,
        [self, cover, coverHeight] {
            const QRectF f = self->frame();
            // Slides the bar to the cover's bottom edge, just out of sight, while the cover fades.
            self->setFrame(QRectF(f.x(), coverHeight, f.width(), f.height()));
            cover->setAlpha(0);
        },
        [self, cover](bool) {
            // Both views are checked again because either may have been deleted while the
            // animation ran.
            if (self) {
                self->removeFromSuperview();
            }
            if (cover) {
                cover->removeFromSuperview();
            }
        });
    // Takes the inner view from show() back to full alpha alongside the slide.
    const std::vector<platform::View*> coverViews = cover->subviews();
    const QPointer<platform::View> first = coverViews.empty() ? nullptr : coverViews.front();
    platform::View::animate(
        kDuration,
        [first] {
            if (first) {
                first->setAlpha(1);
            }
        },
        [self](bool) {
            if (self) {
                // The delegate hears of the dismissal when this second animation ends, with -1 as
                // no item index is involved. Nothing here ties that moment to the removal in the
                // first animation, so a delegate should not count on their order.
                if (UIMenuBarDelegate* delegate = self->delegate()) {
                    delegate->menuBarDidDismissWithIndex(self, -1);
                }
            }
        });
}
