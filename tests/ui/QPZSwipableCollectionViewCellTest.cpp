/*
 * Drives swipe-to-open rows inside a collection view with injected touches and checks when the
 * view under a row appears, hides and reports a tap. Fixture holds a window and a List, which acts
 * as data source, collection delegate and row delegate at once. Its drag helper turns a movement
 * on a row into window touches, then moves the test clock on so that animations have ended before
 * anything is read. The last two tests use a lone cell without a list, to check layout, reuse and
 * highlighting.
 */
#include "ui/QPZSwipableCollectionViewCell.h"
#include "platform/components/ConstraintMaker.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/CollectionView.h"
#include "platform/views/EventInjector.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace qpzswipablecollectionviewcelltest {

namespace {

using platform::IndexPath;

constexpr qreal kRowHeight = 80;

// A row with a title pinned by rules to the content view, as the shelf's list row has.
class TitledCell : public QPZSwipableCollectionViewCell {
public:
    explicit TitledCell(const QRectF& frame)
        : QPZSwipableCollectionViewCell(frame) {
        title = new platform::Label();
        // The label has to be in the content view before the rules are made, because
        // equalToSuperview() needs a superview to refer to.
        contentView()->addSubview(title);
        platform::ConstraintMaker::makeConstraints(*title, [](platform::ConstraintMaker& make) {
            make.left().right().equalToSuperview().inset(10);
            make.top().equalTo(5);
            make.height().equalTo(20);
        });
    }
    platform::Label* title = nullptr;
};

class List : public platform::CollectionViewDataSource,
             public platform::CollectionViewDelegate,
             public QPZSwipableCollectionViewCellDelegate {
public:
    explicit List(platform::Window& window, int count = 12)
        : count_(count) {
        auto* layout = new platform::FlowLayout();
        layout->setItemSize(QSizeF(window.bounds().width(), kRowHeight));
        layout->setMinimumLineSpacing(0);
        collection = new platform::CollectionView(window.bounds(), layout);
        // The row class and the data source have to be in place before reloadData(), which makes
        // the list ask for its items.
        collection->registerClass(QStringLiteral("row"), [] { return new TitledCell(QRectF()); });
        collection->setDataSource(this);
        collection->setDelegate(this);
        window.addSubview(collection);
        collection->reloadData();
        // Lays the list out now, so that row() can find cells as soon as the constructor returns.
        window.layoutIfNeeded();
    }
    int numberOfItems(platform::CollectionView*, int) override { return count_; }
    platform::CollectionViewCell* cellForItem(platform::CollectionView* view,
                                              const IndexPath& indexPath) override {
        auto* cell =
            static_cast<TitledCell*>(view->dequeueReusableCell(QStringLiteral("row"), indexPath));
        // A dequeued cell may be new or recycled, so the delegate is set on each request and not
        // once at creation.
        cell->setQpz_delegate(this);
        return cell;
    }
    void qpzSwipableCollectionViewCell(QPZSwipableCollectionViewCell* cell,
                                       platform::Button*) override {
        // Only records the cell. The row stays in the list, so a test can still look at it after
        // the tap.
        deleted.push_back(cell);
    }
    TitledCell* row(int item) const {
        // The cast holds because the factory registered under "row" makes nothing but TitledCell.
        // Callers use the result without a null check, so the item must have a cell at that
        // moment.
        return static_cast<TitledCell*>(collection->cellForItem(IndexPath(0, item)));
    }
    qreal offsetOf(int item) const { return row(item)->qpz_scrollView()->contentOffset().x(); }

    platform::CollectionView* collection = nullptr;
    std::vector<QPZSwipableCollectionViewCell*> deleted;

private:
    int count_;
};

struct Fixture {
    Fixture()
        : list(window) {
        window.makeKeyAndVisible();
    }
    // Drags across row `item` from x 200 by `dx`, `dy`, and lets the closing animation end.
    void drag(int item, qreal dx, qreal dy = 0) {
        // The start lies 200 across and 80 / 2 = 40 down in the row. It is converted because the
        // injector works on the window, not on the row.
        const QPointF start =
            list.row(item)->convertPointToView(QPointF(200, kRowHeight / 2), nullptr);
        touches.drag(start, start + QPointF(dx, dy));
        settle();
    }
    static void settle() {
        // Events are handled once before the clock moves, so that work queued by the touches has
        // started, and once after it, so that whatever came due is delivered.
        testsupport::processEvents();
        testsupport::testClock().advance(1000);
        testsupport::processEvents();
    }
    // Members are built in this order: the list's constructor needs a finished window, and the
    // injector takes the window's address.
    platform::Window window;
    List list;
    platform::EventInjector touches{&window};
};

TEST(QPZSwipableCollectionViewCellTest, OpensFrom41ClosesBelow) {
    struct Case {
        qreal drag;
        qreal offset;
        bool open;
    };
    // The first two cases sit on either side of the threshold: 40.5 points falls back to 0, 41
    // opens. A drag of 90 still rests at 60, so the open offset does not depend on how far the
    // finger went.
    const Case cases[] = {{-40.5, 0, false}, {-41, 60, true}, {-90, 60, true}, {-20, 0, false}};
    for (const Case& c : cases) {
        // Each case gets its own window and list, so a row left open by one case cannot affect the
        // next.
        Fixture f;
        f.drag(0, c.drag);
        TitledCell* cell = f.list.row(0);
        EXPECT_DOUBLE_EQ(f.list.offsetOf(0), c.offset) << c.drag;
        EXPECT_EQ(cell->qpz_isShowingBasementView(), c.open) << c.drag;
        EXPECT_EQ(!cell->qpz_basementView()->isHidden(), c.open) << c.drag;
        EXPECT_EQ(cell->qpz_scrollView()->isScrollEnabled(), c.open) << c.drag;
        if (c.open) {
            // The frame is in scrolling content coordinates. At offset 60 the visible area ends at
            // 60 + width, and a view 60 wide that ends there starts at x = width.
            EXPECT_EQ(cell->qpz_basementView()->frame(),
                      QRectF(60 + cell->bounds().width() - 60, 0, 60, kRowHeight))
                << "under the right end of the visible area";
        }
    }
}

TEST(QPZSwipableCollectionViewCellTest, DragToTheRightStaysClosed) {
    Fixture f;
    f.drag(0, 60);
    EXPECT_EQ(f.list.offsetOf(0), 0);
    EXPECT_TRUE(f.list.row(0)->qpz_basementView()->isHidden());
}

TEST(QPZSwipableCollectionViewCellTest, DraggingOneCellClosesAnother) {
    Fixture f;
    f.drag(1, -80);
    // Stops the test if row 1 never opened; otherwise the later check that it is closed would
    // prove nothing.
    ASSERT_TRUE(f.list.row(1)->qpz_isShowingBasementView());
    f.drag(3, -80);
    EXPECT_TRUE(f.list.row(3)->qpz_isShowingBasementView());
    EXPECT_FALSE(f.list.row(1)->qpz_isShowingBasementView());
    EXPECT_EQ(f.list.offsetOf(1), 0);

    // Passing nullptr spares no cell, so row 3, the one still open, has to close as well.
    QPZSwipableCollectionViewCell::qpz_hideAllBasementsExcept(nullptr);
    Fixture::settle();
    EXPECT_FALSE(f.list.row(3)->qpz_isShowingBasementView());
}

TEST(QPZSwipableCollectionViewCellTest, AVerticalDragScrollsTheList) {
    Fixture f;
    const qreal before = f.list.collection->contentOffset().y();
    // With 12 points sideways against 160 upwards the movement is mainly vertical, so the list
    // should take it. The check asks for more than 100 points of scrolling and not the full 160,
    // which leaves room for movement spent before scrolling starts.
    f.drag(2, -12, -160);
    EXPECT_GT(f.list.collection->contentOffset().y(), before + 100);
    // Other rows may be on screen after the scroll, so every visible one is checked and not only
    // the row that was touched.
    for (platform::CollectionViewCell* cell : f.list.collection->visibleCells()) {
        auto* row = static_cast<QPZSwipableCollectionViewCell*>(cell);
        EXPECT_EQ(row->qpz_scrollView()->contentOffset().x(), 0);
        EXPECT_FALSE(row->qpz_isShowingBasementView());
    }
}

TEST(QPZSwipableCollectionViewCellTest, SelectedCellCannotOpen) {
    Fixture f;
    f.list.collection->selectItem(IndexPath(0, 0), false,
                                  platform::CollectionView::ScrollPositionNone);
    ASSERT_TRUE(f.list.row(0)->isSelected());
    // The same drag opens an unselected row in the threshold test, so the selection is what keeps
    // this one shut.
    f.drag(0, -90);
    EXPECT_EQ(f.list.offsetOf(0), 0);
    EXPECT_FALSE(f.list.row(0)->qpz_isShowingBasementView());
}

TEST(QPZSwipableCollectionViewCellTest, DeleteTapAsksTheDelegateAndStaysOpen) {
    Fixture f;
    f.drag(0, -90);
    TitledCell* cell = f.list.row(0);
    ASSERT_TRUE(cell->qpz_isShowingBasementView());
    f.touches.tapView(cell->qpz_basementView());
    Fixture::settle();
    // An assertion that stops the test, because front() on an empty vector is undefined.
    ASSERT_EQ(f.list.deleted.size(), 1u);
    EXPECT_EQ(f.list.deleted.front(), cell);
    EXPECT_TRUE(cell->qpz_isShowingBasementView());
}

TEST(QPZSwipableCollectionViewCellTest, SubviewsMoveIntoTheSlidingContentWithTheirRules) {
    TitledCell cell(QRectF(0, 0, 300, kRowHeight));
    // No list or window lays this cell out, so the test marks it and runs the layout itself.
    cell.setNeedsLayout();
    cell.layoutIfNeeded();
    EXPECT_EQ(cell.title->superview(), cell.qpz_contentView());
    EXPECT_EQ(cell.contentView()->subviews(),
              (std::vector<platform::View*>{cell.qpz_scrollView()}));
    // An inset of 10 on both sides of a 300-point cell leaves 300 - 20 = 280 for the title.
    EXPECT_EQ(cell.title->frame(), QRectF(10, 5, 280, 20));
    // A view added later moves at the next layout.
    auto* late = new platform::Label();
    cell.contentView()->addSubview(late);
    platform::ConstraintMaker::makeConstraints(*late, [](platform::ConstraintMaker& make) {
        make.right().equalToSuperview().offset(-4);
        make.width().equalTo(50);
    });
    // The new width and the late label meet in one layout pass, which has to move the label and
    // also resize the title already moved.
    cell.setFrame(QRectF(0, 0, 400, kRowHeight));
    cell.setNeedsLayout();
    cell.layoutIfNeeded();
    EXPECT_EQ(late->superview(), cell.qpz_contentView());
    EXPECT_EQ(cell.title->frame(), QRectF(10, 5, 380, 20)) << "its rules follow the new width";
    // The right edge is 4 points inside the new width: 400 - 4 = 396.
    EXPECT_DOUBLE_EQ(late->frame().right(), 396);
}

TEST(QPZSwipableCollectionViewCellTest, ReuseAndSelectionLook) {
    TitledCell cell(QRectF(0, 0, 300, kRowHeight));
    auto* background = new platform::View();
    background->setBackgroundColor(Qt::yellow);
    cell.setBackgroundView(background);
    cell.setNeedsLayout();
    cell.layoutIfNeeded();
    EXPECT_EQ(cell.qpz_contentView()->backgroundColor(), QColor(Qt::yellow));
    cell.setHighlighted(true);
    // Highlighting makes the sliding content transparent, and the yellow has to come back
    // afterwards, so the colour must not be lost in between.
    EXPECT_EQ(cell.qpz_contentView()->backgroundColor().alpha(), 0);
    cell.setHighlighted(false);
    EXPECT_EQ(cell.qpz_contentView()->backgroundColor(), QColor(Qt::yellow));
    // No drag is involved here: setting the offset alone reveals the view, so its visibility
    // follows the scroll position.
    cell.qpz_scrollView()->setContentOffset(QPointF(60, 0));
    EXPECT_FALSE(cell.qpz_basementView()->isHidden());
    cell.prepareForReuse();
    EXPECT_EQ(cell.qpz_scrollView()->contentOffset().x(), 0);
    EXPECT_TRUE(cell.qpz_basementView()->isHidden());
}

} // namespace

} // namespace qpzswipablecollectionviewcelltest
