/*
 * Exercises a menu bar that slides up from the bottom of a window: how items are spread over
 * pages, how the scroll view and the page dots stay together, and how the bar is shown and
 * dismissed. Layout tests build the bar alone and read its frames; the showing tests use a fixture
 * that joins a bar, its callback target and its delegate with a key window. An item tap goes to
 * the target and a dismissal to the delegate, and both just record, so tests compare the lists
 * after the clock has moved on.
 */
#include "ui/UIMenuBar.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/PageControl.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/UIMenuBarItem.h"

#include <gtest/gtest.h>

namespace uimenubartest {

namespace {

using platform::Image;

class Sharer : public QObject {
public:
    void share(const QString& title) { shared << title; }
    QStringList shared;
};

class Dismissals : public UIMenuBarDelegate {
public:
    void menuBarDidDismissWithIndex(UIMenuBar*, qint64 index) override { indexes.push_back(index); }
    std::vector<qint64> indexes;
};

// Items carry the titles 分享0, 分享1 and so on and all call share() on the same target, which is
// passed as a plain pointer and remains the caller's.
UIMenuBar::Items makeItems(int count, Sharer* target) {
    UIMenuBar::Items items;
    for (int i = 0; i < count; ++i) {
        items.push_back(std::make_shared<UIMenuBarItem>(
            QStringLiteral("分享%1").arg(i), target, Image::filled(Qt::green, QSizeF(60, 60)),
            Image::filled(Qt::darkGreen, QSizeF(60, 60)), &Sharer::share));
    }
    return items;
}

struct Shown {
    std::unique_ptr<platform::Window> window = uitest::keyWindow();
    QObject keeper;
    Sharer sharer;
    Dismissals dismissals;
    UIMenuBar* bar;
    platform::EventInjector touches{window.get()};

    explicit Shown(int items)
        : bar(new UIMenuBar(QRectF(0, 0, 375, 200), makeItems(items, &sharer))) {
        // The bar belongs to no view until show(), so keeper is made its parent to give it an
        // owner meanwhile.
        bar->setParent(&keeper);
        bar->setDelegate(&dismissals);
    }
    void show() {
        bar->show();
        uitest::advance(400);
    }
};

QPointF centreInWindow(const platform::View* view) {
    return view->convertPointToView(view->bounds().center(), nullptr);
}

// ---- Layout ----

TEST(UIMenuBarTest, ItemsFillPagesOfTwoRowsOfFour) {
    struct Case {
        int items;
        qreal height;
        int pages;
        bool paged;
    };
    // A bar takes 24 + 80 per row, then 24 and the 44-point cancel button: 104 + 24 + 44 = 172 for
    // one row, 208 + 24 + 44 = 276 for two. A page holds 8, so 9 items need two pages and 17 need
    // three.
    const Case cases[] = {{1, 172, 1, false}, {4, 172, 1, false}, {5, 276, 1, false},
                          {8, 276, 1, false}, {9, 276, 2, true},  {17, 276, 3, true}};
    for (const Case& c : cases) {
        Sharer sharer;
        UIMenuBar bar(QRectF(0, 0, 375, 200), makeItems(c.items, &sharer));
        EXPECT_EQ(bar.frame(), QRectF(0, 0, 375, c.height)) << c.items;
        EXPECT_EQ(bar.pages(), c.pages);
        EXPECT_EQ(bar.containerScrollViews().size(), std::size_t(c.pages));
        EXPECT_EQ(bar.pageControl()->isHidden(), !c.paged);
        EXPECT_EQ(bar.pageControl()->numberOfPages(), c.pages);
        EXPECT_EQ(bar.pageControl()->currentPage(), 0);
        EXPECT_EQ(bar.containerView()->isScrollEnabled(), c.paged);
        // With more than one page the container gives up 20 points to the dots: 276 - 20 = 256.
        const qreal containerHeight = c.paged ? c.height - 20 : c.height;
        EXPECT_EQ(bar.containerView()->frame(), QRectF(0, 0, 375, containerHeight));
        EXPECT_EQ(bar.containerView()->contentSize(), QSizeF(375 * c.pages, containerHeight));
        EXPECT_EQ(bar.pageControl()->frame(), QRectF(0, 180, 375, 20))
            << "the dots stay where the bar's first frame put them";
        EXPECT_EQ(bar.cancelBtn()->frame(), QRectF(16, c.height - 44, 343, 44));
    }
}

TEST(UIMenuBarTest, GapsFollowTheFirstRow) {
    struct Case {
        int items;
        int index;
        int page;
        QRectF frame;
    };
    // Four or more items: gaps of (375 - 320) / 5 = 11; three items: (375 - 240) / 4 = 33.75.
    const Case cases[] = {
        {3, 2, 0, {33.75 * 3 + 160, 24, 80, 80}},
        {4, 0, 0, {11, 24, 80, 80}},
        {4, 3, 0, {284, 24, 80, 80}},
        {5, 4, 0, {11, 128, 80, 80}},
        {9, 7, 0, {284, 128, 80, 80}},
        {9, 8, 1, {11, 24, 80, 80}},
    };
    // The gap is taken from the first row, so the lone second-row item of five still starts at 11,
    // and its row at 24 + 80 + 24 = 128. Item 3 of four sits at 4 x 11 + 3 x 80 = 284. Frames are
    // relative to their page, so item 8 of nine starts again at 11.
    for (const Case& c : cases) {
        Sharer sharer;
        UIMenuBar bar(QRectF(0, 0, 375, 200), makeItems(c.items, &sharer));
        platform::View* item = bar.items()[std::size_t(c.index)]->containView();
        EXPECT_EQ(item->frame(), c.frame) << c.items << " items, item " << c.index;
        EXPECT_EQ(item->superview(), bar.containerScrollViews()[std::size_t(c.page)]);
    }
}

TEST(UIMenuBarTest, AnItemIsAnIconOverATitle) {
    Sharer sharer;
    const auto items = makeItems(1, &sharer);
    const UIMenuBarItem& item = *items.front();
    EXPECT_EQ(item.containView()->frame(), QRectF(0, 0, 80, 80));
    EXPECT_EQ(item.imageView()->frame(), QRectF(10, 0, 60, 60));
    const QFont font = item.titleLabel()->font();
    const qreal line = platform::fontLineHeight(font);
    EXPECT_EQ(item.titleLabel()->frame(), QRectF(0, 80 - (line + 12) / 2, 80, line));
    EXPECT_EQ(item.titleLabel()->textColor(), QColor(165, 165, 165));
}

TEST(UIMenuBarTest, NoItemsLeaveTheLayoutAlone) {
    UIMenuBar bar(QRectF(0, 0, 375, 200), {});
    EXPECT_EQ(bar.frame().height(), 200);
    EXPECT_TRUE(bar.containerScrollViews().empty());
    EXPECT_EQ(bar.pages(), 0);
    UIMenuBar half;
    EXPECT_EQ(half.frame().width(), 375);
}

TEST(UIMenuBarTest, NewItemsReplaceTheOldOnes) {
    Sharer sharer;
    UIMenuBar bar(QRectF(0, 0, 375, 200), makeItems(9, &sharer));
    // A copy that keeps the old items alive, so that their views can still be asked for a
    // superview after the replacement.
    const auto old = bar.items();
    bar.setItems(makeItems(3, &sharer));
    testsupport::processEvents();
    EXPECT_EQ(bar.pages(), 1);
    EXPECT_EQ(bar.frame().height(), 172);
    EXPECT_EQ(old.front()->containView()->superview(), nullptr);
    ASSERT_EQ(bar.containerScrollViews().size(), 1u);
    EXPECT_EQ(bar.containerScrollViews()[0]->subviews().size(), 3u);
}

TEST(UIMenuBarTest, ThePageControlAndTheScrollKeepInStep) {
    Sharer sharer;
    UIMenuBar bar(QRectF(0, 0, 375, 200), makeItems(17, &sharer));
    bar.containerView()->setContentOffset(QPointF(375 * 2, 0));
    EXPECT_EQ(bar.pageControl()->currentPage(), 2);
    // The other direction: the dots are set first, then pageTurn() scrolls to their page, 1 x 375,
    // within the 150 ms allowed.
    bar.pageControl()->setCurrentPage(1);
    bar.pageTurn();
    uitest::advance(150);
    EXPECT_EQ(bar.containerView()->contentOffset(), QPointF(375, 0));
    EXPECT_EQ(bar.pageControl()->currentPage(), 1);
}

// ---- Showing and dismissing ----

TEST(UIMenuBarTest, TheBarSlidesUpOverACover) {
    Shown shown(5);
    shown.bar->show();
    // A second show() while the first is still running must not add another cover or bar, hence
    // the exact count of two subviews.
    shown.bar->show();
    uitest::advance(400);
    const auto subviews = shown.window->subviews();
    ASSERT_EQ(subviews.size(), 2u) << "shown once";
    EXPECT_EQ(subviews[0], shown.bar->cover());
    EXPECT_EQ(subviews[1], shown.bar);
    EXPECT_EQ(shown.bar->frame(), QRectF(0, 667 - 276, 375, 276));
    EXPECT_EQ(shown.bar->cover()->alpha(), 1);
    EXPECT_EQ(shown.bar->cover()->subviews().front()->alpha(), 0.5);
    EXPECT_EQ(shown.bar->shadowOffset(), QSizeF(0, -2));
}

TEST(UIMenuBarTest, EveryDismissalTellsTheDelegateOnce) {
    Shown shown(4);
    using Dismiss = std::function<void(Shown&)>;
    // The cover is tapped at y = 200, clear of the bar, whose top is at 667 - 172 = 495 with four
    // items. The last way calls dismiss() again before the animation has run and must still count
    // once.
    const std::pair<const char*, Dismiss> ways[] = {
        {"cancel", [](Shown& s) { s.touches.tap(centreInWindow(s.bar->cancelBtn())); }},
        {"cover", [](Shown& s) { s.touches.tap(QPointF(180, 200)); }},
        {"dismiss", [](Shown& s) { s.bar->dismiss(); }},
        {"dismiss twice",
         [](Shown& s) {
             s.bar->dismiss();
             s.bar->dismiss();
         }},
    };
    std::size_t expected = 0;
    for (const auto& [name, dismiss] : ways) {
        // The same bar is shown again in each round, so a dismissal also has to leave it fit for
        // another show().
        shown.show();
        dismiss(shown);
        uitest::advance(400);
        ++expected;
        ASSERT_EQ(shown.dismissals.indexes.size(), expected) << name;
        EXPECT_EQ(shown.dismissals.indexes.back(), -1);
        EXPECT_EQ(shown.bar->superview(), nullptr) << name;
        testsupport::processEvents();
        EXPECT_TRUE(shown.window->subviews().empty()) << name << ": the cover is gone";
    }
    shown.bar->dismiss();
    uitest::advance(400);
    EXPECT_EQ(shown.dismissals.indexes.size(), expected) << "a hidden bar has nothing to dismiss";
}

TEST(UIMenuBarTest, AViewAddedWhileTheBarShowsSurvivesItsDismissal) {
    Shown shown(4);
    shown.show();
    // A QPointer turns null when its view is deleted, so the assertion below catches a dismissal
    // that destroys the banner and stops before it is used.
    QPointer<platform::View> banner = new platform::View(QRectF(0, 0, 375, 64));
    shown.window->addSubview(banner);
    shown.bar->dismiss();
    uitest::advance(400);
    testsupport::processEvents();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->superview(), shown.window.get());
    const auto subviews = shown.window->subviews();
    EXPECT_EQ(subviews.size(), 1u) << "only the bar and its own cover went";
    EXPECT_EQ(shown.dismissals.indexes.size(), 1u);
}

TEST(UIMenuBarTest, AnItemTapCallsItsTargetWithTheTitle) {
    Shown shown(4);
    shown.show();
    shown.touches.tap(centreInWindow(shown.bar->items()[2]->containView()));
    uitest::advance(100);
    EXPECT_EQ(shown.sharer.shared, QStringList{QStringLiteral("分享2")});
    EXPECT_TRUE(shown.bar->superview()) << "the callers dismiss the bar themselves";
    auto gone = std::make_unique<Sharer>();
    const auto orphan = makeItems(1, gone.get());
    // The target is destroyed before the tap, so ontap() has to notice that it is gone and call
    // nothing.
    gone.reset();
    orphan.front()->ontap();
    EXPECT_EQ(shown.sharer.shared.size(), 1);
}

} // namespace

} // namespace uimenubartest
