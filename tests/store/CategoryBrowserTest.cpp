// The category browser against the store server, offscreen: its sizes on a small phone and a
// large tablet, when the tree comes from the stored reply and when from the server (on the
// test clock), the menu's selection and its overlay, the pull that goes back to the first
// category, the tiles' left lines and pictures, the load that ends when the pictures fail,
// the messages of an empty tree and a lost connection, a tile opening its book list, and the
// store's category segment.

#include "tests/store/CategoryTestSupport.h"

#include "src/store/BookClassificationDAO.h"
#include "src/store/BookStoreCategoryListVC.h"
#include "src/store/BookStoreClassificationVC.h"
#include "src/store/CategoryInfo.h"
#include "src/store/ClassificationCell.h"
#include "src/ui/LeftMarkSelectedViewCell.h"

#include "src/net/QVHttpRequest.h"

#include "platform/components/PullToRefresh.h"
#include "platform/views/CollectionView.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

#include <QtCore/QJsonDocument>

namespace categorybrowsertest {

using categorytest::CategoryTest;
using categorytest::settle;
using categorytest::text;
using categorytest::waitFor;
using platform::IndexPath;
using storepages::Device;

// The browser alone at the root of a navigation controller in a window.
struct ShownBrowser {
    ShownBrowser() {
        // The tree is requested while this constructor runs, so replies, faults and the device
        // must be set up before it.
        browser = new BookStoreClassificationVC();
        navigation = new platform::NavigationController(browser, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
    }
    // Tears down the window and then lets the remaining events run, so that a browser shown later
    // in the same test starts without leftovers.
    ~ShownBrowser() {
        window.reset();
        settle(1000);
    }
    platform::TableView* menu() const { return browser->menuTableView(); }
    platform::CollectionView* grid() const { return browser->contentCollectionView(); }
    BookClassificationDAO& dao() const { return browser->bookClassificationDAO(); }
    // Waits for a tree with `count` categories shown and nothing loading.
    bool waitShown(qsizetype count) {
        // Checks the dao and the menu separately, because the dao can hold the new tree a moment
        // before the menu has reloaded its rows.
        return waitFor([&] {
            return !dao().loadingData() && dao().cates().size() == count &&
                   menu()->numberOfRows(0) == count;
        });
    }
    ClassificationCell* tile(int item) const {
        // Cells exist after a layout, so this comes before the lookup. The result is null when
        // there is no such cell, and callers check for that.
        grid()->layoutIfNeeded();
        return qobject_cast<ClassificationCell*>(grid()->cellForItem(IndexPath::forItem(item, 0)));
    }
    platform::TableViewCell* row(int index) const {
        menu()->layoutIfNeeded();
        return menu()->cellForRow(IndexPath::forRow(index, 0));
    }
    void choose(int index) {
        // Goes straight to the selection handler and then allows half a second for the overlay and
        // the grid to follow.
        browser->didSelectRow(menu(), IndexPath::forRow(index, 0));
        settle(500);
    }
    // Covers the browser with another page and uncovers it, as leaving the segment does.
    void leaveAndComeBack(qint64 awayMs) {
        navigation->pushViewController(new platform::ViewController(), false);
        // The wait runs on the test clock, so the minutes passed in here do not take real minutes.
        // Popping the page makes the browser appear again, and that is when it chooses between the
        // stored tree and the server's.
        settle(awayMs);
        navigation->popToRootViewControllerAnimated(false);
        settle();
    }

    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<platform::NavigationController> navigation;
    QPointer<BookStoreClassificationVC> browser;
};

// A tree reply of `tops` categories, each with `children` sub-categories (ids top * 10 + i).
QByteArray treeReply(int tops, int children) {
    // The numbers can be worked out from the position: sub-category 2 of category 1 has the id 1 *
    // 10 + 2 = 12, the name "sub 1.2" and the amount 2. Sub-categories count from 0, categories
    // from 1.
    QVariantList catList;
    for (int top = 1; top <= tops; ++top) {
        QVariantList childList;
        for (int child = 0; child < children; ++child) {
            childList.append(QVariantMap{
                {QStringLiteral("catName"), QStringLiteral("sub %1.%2").arg(top).arg(child)},
                {QStringLiteral("catId"), top * 10 + child},
                {QStringLiteral("amount"), child}});
        }
        catList.append(QVariantMap{{QStringLiteral("catName"), QStringLiteral("top %1").arg(top)},
                                   {QStringLiteral("catId"), top},
                                   {QStringLiteral("childList"), childList}});
    }
    QVariantMap reply{{QStringLiteral("code"), QStringLiteral("0")},
                      {QStringLiteral("catList"), catList}};
    return QJsonDocument::fromVariant(reply).toJson(QJsonDocument::Compact);
}

// Tests that set no reply of their own get the server's own tree, which has 4 categories.
class CategoryBrowser : public CategoryTest {
protected:
    // Counts tree requests alone. The picture list is a separate request and does not disturb the
    // numbers.
    qsizetype treeCalls() const { return calls("CategoryList").size(); }
};

TEST_F(CategoryBrowser, SizesOnASmallPhoneAndALargeTablet) {
    const struct {
        const char* device;
        double menuWidth;
        double rowHeight;
        QSizeF tile;
    } cases[] = {{"phone-small", 75, 44, QSizeF(122.5, 64)},
                 {"tablet-large", 192, 60, QSizeF(256, 100)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        Device device(c.device);
        // The refresh time sits in a shared instance and would carry over from one device to the
        // next. With 0, both cases start as if no tree had been fetched.
        BookstoreCacheManager::sharedInstance().setClassificationLastRefreshTime(0);
        // Made after the device and so destroyed before it; the browser is still on its own device
        // while it is taken down.
        ShownBrowser shown;
        ASSERT_TRUE(shown.waitShown(4));
        settle(500);
        // The height is taken from the menu itself, so this checks the position and the width. The
        // next line has the grid start exactly where the menu ends.
        EXPECT_EQ(shown.menu()->frame(), QRectF(0, 0, c.menuWidth, shown.menu()->frame().height()));
        EXPECT_EQ(shown.grid()->frame().x(), c.menuWidth);
        ASSERT_TRUE(shown.row(0));
        EXPECT_DOUBLE_EQ(shown.row(0)->frame().height(), c.rowHeight);
        ASSERT_TRUE(shown.tile(0));
        EXPECT_EQ(shown.tile(0)->frame().size(), c.tile);
        // The overlay is as high as a row but 2 wider than the menu, so it reaches slightly into
        // the grid.
        EXPECT_EQ(shown.browser->selectedView()->frame().size(),
                  QSizeF(c.menuWidth + 2, c.rowHeight));
    }
}

// The half hour counts from the last tree the server sent. Using the stored tree does not start it
// anew, which is what the three steps below are arranged to show.
TEST_F(CategoryBrowser, TheStoredTreeServesForHalfAnHourAfterTheServersTree) {
    // Sets up the cache first, as the later steps expect the stored tree to come from it.
    AppManager::sharedManager().setupMyCache();
    ShownBrowser shown;
    ASSERT_TRUE(shown.waitShown(4));
    // The first load since launch: the stored reply (none yet, so the server), then the
    // server at once.
    ASSERT_TRUE(waitFor([&] { return treeCalls() == 2 && !shown.dao().loadingData(); }));
    // Leaves time for a third request, so the unchanged count below means something.
    settle(500);
    EXPECT_EQ(treeCalls(), 2);
    // The flag tells how the latest request was made: false for the server, true for the stored
    // reply.
    EXPECT_FALSE(shown.dao().categoryListRequest().requestCache());
    EXPECT_GT(BookstoreCacheManager::sharedInstance().classificationLastRefreshTime(), 0);

    // The times add up over the steps: 10 minutes, then 10 + 19 = 29, then 29 + 2 = 31. The first
    // two stay under 30 and leave the count at 2. The third goes to the server although the stored
    // tree was used just 2 minutes before.
    const struct {
        const char* what;
        qint64 awayMs;
        bool stored;
        qsizetype calls;
    } cases[] = {{"ten minutes later", 10 * 60 * 1000, true, 2},
                 {"another nineteen minutes later", 19 * 60 * 1000, true, 2},
                 {"thirty-one minutes after the server's tree", 2 * 60 * 1000, false, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shown.leaveAndComeBack(c.awayMs);
        EXPECT_EQ(shown.dao().categoryListRequest().requestCache(), c.stored);
        // The wait also covers the stored reply, which passes through the same loading state.
        ASSERT_TRUE(waitFor([&] { return !shown.dao().loadingData(); }));
        settle(500);
        EXPECT_EQ(treeCalls(), c.calls);
        EXPECT_EQ(shown.menu()->numberOfRows(0), 4);
    }
}

TEST_F(CategoryBrowser, ChoosingRowThreeThenRowOneLeavesOnlyRowOneSelected) {
    ShownBrowser shown;
    ASSERT_TRUE(shown.waitShown(4));
    settle(500);
    // Before a choice is made the first row is the selected one and carries the overlay.
    EXPECT_EQ(shown.browser->selectedView()->superview(), shown.row(0));
    // Row 3 is chosen first so that there is an old selection to clear; choosing row 1 alone would
    // not show that.
    shown.choose(3);
    shown.choose(1);
    EXPECT_EQ(shown.browser->menuTableViewSelectedRow(), 1);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(shown.row(row));
        EXPECT_EQ(shown.row(row)->isSelected(), row == 1);
    }
    // A single overlay view moves from row to row. Its parent tells which row it marks, and its
    // label has to take over the name of that row's category.
    LeftMarkSelectedViewCell* overlay = shown.browser->selectedView();
    EXPECT_EQ(overlay->superview(), shown.row(1));
    EXPECT_EQ(overlay->textLabel()->text(), shown.dao().cates().at(1)->name());
    // The grid shows row 1's sub-categories.
    EXPECT_EQ(shown.grid()->numberOfItems(0), shown.dao().cates().at(1)->tags()->size());
    EXPECT_EQ(shown.tile(0)->classificationNameLable()->text(),
              shown.dao().cates().at(1)->tags()->front()->name());
}

TEST_F(CategoryBrowser, APullWhileRowFourIsSelectedGoesBackToTheFirstRowAndTheTop) {
    Device device("phone-small");
    // The 2 is the platform value of the phone; the tablet case further down uses 3. Twelve rows
    // of 44 make 528, enough to scroll the menu on a small phone.
    setReply("CategoryList", 2, treeReply(12, 2));
    ShownBrowser shown;
    ASSERT_TRUE(shown.waitShown(12));
    settle(500);
    shown.choose(4);
    shown.menu()->setContentOffset(QPointF(0, 120));
    settle();
    // From here on the call count starts at 0, so the pull accounts for what is logged.
    ASSERT_TRUE(server_.clearRequestLog());
    shown.browser->refreshControl()->triggerRefresh();
    // Checked without a pause after the pull: the selection and the remembered scroll position go
    // back at once, not when the new tree arrives.
    EXPECT_EQ(shown.browser->menuTableViewSelectedRow(), 0);
    EXPECT_EQ(shown.browser->lastPoint(), QPointF(0, 0));
    // The request follows a second after the pull. At 900 ms nothing may have been sent; the 200
    // ms after that carry the clock to 1100, past the second.
    settle(900);
    EXPECT_EQ(treeCalls(), 0) << "asked a second after the pull";
    settle(200);
    EXPECT_FALSE(shown.dao().categoryListRequest().requestCache()) << "from the server";
    ASSERT_TRUE(waitFor([&] {
        return treeCalls() == 1 && !shown.dao().loadingData() &&
               shown.browser->refreshControl()->state() == platform::PullToRefresh::State::Stopped;
    }));
    settle(1000);
    // A negative offset passes too; what matters is that the earlier 120 is gone.
    EXPECT_LE(shown.menu()->contentOffset().y(), 0);
    EXPECT_EQ(shown.browser->selectedView()->superview(), shown.row(0));
    EXPECT_TRUE(shown.row(0)->isSelected());
}

// Six tiles make three rows of two on the phone and two rows of three on the tablet, so the first
// tiles are 0, 2 and 4, or 0 and 3. There the left line is hidden, at the border to the menu.
TEST_F(CategoryBrowser, TheFirstTileOfEachGridRowHidesItsLeftLine) {
    const struct {
        const char* device;
        int platform;
        QList<int> hidden;
    } cases[] = {{"phone", 2, {0, 2, 4}}, {"tablet", 3, {0, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        Device device(c.device);
        // The reply is set for the platform of the device just chosen. Under the other number the
        // browser would show the server's own tree, not these six tiles.
        setReply("CategoryList", c.platform, treeReply(1, 6));
        ShownBrowser shown;
        ASSERT_TRUE(shown.waitShown(1));
        settle(500);
        for (int item = 0; item < 6; ++item) {
            SCOPED_TRACE(item);
            ClassificationCell* tile = shown.tile(item);
            ASSERT_TRUE(tile);
            EXPECT_EQ(tile->leftineView()->isHidden(), c.hidden.contains(item));
            EXPECT_FALSE(tile->topLineView()->isHidden());
            // The right and bottom lines lie on the neighbours' edges.
            EXPECT_EQ(tile->rightLineView()->frame().x(), tile->bounds().width());
            EXPECT_EQ(tile->footLineView()->frame().y(), tile->bounds().height());
        }
        // Tile 1 is the sub-category with the amount 1, so the label shows the amount from the
        // reply.
        EXPECT_EQ(shown.tile(1)->bookCountLable()->text(), QStringLiteral("1"));
    }
}

// The tree and the pictures come from two requests and are joined by catId. The picture list names
// 42 and leaves out 43, so one tile gets a picture and its neighbour does not.
TEST_F(CategoryBrowser, ATileShowsThePictureOfItsIdOrNone) {
    setReply("CategoryList", 2, R"({"code": "0", "catList": [{"catName": "top", "catId": 1,
        "childList": [{"catName": "with", "catId": 42}, {"catName": "without", "catId": 43}]}]})");
    const QString picture =
        server_.httpsUrl()
            .resolved(QUrl(QStringLiteral("/store/picture?kind=square&text=42&scale=2")))
            .toString();
    // No platform is given for this reply, unlike the tree's.
    setReply("categoryImageList", std::nullopt,
             QStringLiteral(R"({"code": "0", "catList": [{"catId": 42, "image": "%1"}]})")
                 .arg(picture)
                 .toUtf8());
    ShownBrowser shown;
    ASSERT_TRUE(shown.waitShown(1));
    // The tile is looked up anew at each try, because it may not exist yet or may be replaced when
    // the grid reloads.
    ASSERT_TRUE(waitFor(
        [&] { return shown.tile(0) && !shown.tile(0)->bookImageView()->image().isNull(); }));
    settle(500);
    ClassificationCell* without = shown.tile(1);
    ASSERT_TRUE(without);
    // A tile without a picture keeps its grey background and takes no image from the tile beside
    // it.
    EXPECT_TRUE(without->bookImageView()->image().isNull());
    EXPECT_EQ(without->bookImageView()->backgroundColor(), QColor(242, 242, 242));
    // Only the middle band of the picture shows: 66 % of its width.
    const QSizeF shownSize = shown.tile(0)->bookImageView()->image().size();
    // The source picture is square, so cutting the width to 66 % gives a ratio of 0.66: 100 by 100
    // would become 66 by 100. The tolerance covers rounding to whole pixels.
    EXPECT_NEAR(shownSize.width() / shownSize.height(), 0.66, 0.02);
}

// The load has two parts, the tree and then the pictures, and the pull must end even when the
// second part fails. The new tree is shown all the same.
TEST_F(CategoryBrowser, AFailedPictureRequestStillEndsThePull) {
    ShownBrowser shown;
    ASSERT_TRUE(shown.waitShown(4));
    settle(500);
    // Two categories instead of four, so the row count shows when the new tree has arrived.
    setReply("CategoryList", 2, treeReply(2, 2));
    // Queued after the first load is over, so the fault meets the picture request of the pull.
    ASSERT_TRUE(
        server_.queueFault({{QStringLiteral("function"), QStringLiteral("categoryImageList")},
                            {QStringLiteral("kind"), QStringLiteral("code")},
                            {QStringLiteral("code"), QStringLiteral("5")}}));
    shown.browser->refreshControl()->triggerRefresh();
    ASSERT_TRUE(waitFor([&] {
        return shown.menu()->numberOfRows(0) == 2 &&
               shown.browser->refreshControl()->state() == platform::PullToRefresh::State::Stopped;
    }));
    EXPECT_EQ(shown.row(0)->textLabel()->text(), QStringLiteral("top 1"));
}

TEST_F(CategoryBrowser, AnEmptyTreeAndALostConnectionTellTheReader) {
    {
        // The one category has no sub-categories and is not shown, so a reply that is not empty
        // still leads to an empty menu and the message.
        setReply("CategoryList", 2,
                 R"({"code": "0", "catList": [{"catName": "alone", "catId": 1}]})");
        ShownBrowser shown;
        ASSERT_TRUE(waitFor([&] { return hudShows("暂无数据"); }));
        EXPECT_EQ(shown.menu()->numberOfRows(0), 0);
        EXPECT_EQ(shown.grid()->numberOfItems(0), 0);
    }
    {
        // Removes the message of the first half, so that the wait below sees the one about the
        // connection.
        platform::ProgressHud::dismiss();
        settle(500);
        dropNext("CategoryList", 9);
        ShownBrowser shown;
        ASSERT_TRUE(waitFor([&] { return hudShows("A connection failure occurred"); }));
        // A load that ends without a reply has to release the pull control as well.
        EXPECT_EQ(shown.browser->refreshControl()->state(),
                  platform::PullToRefresh::State::Stopped);
    }
}

TEST_F(CategoryBrowser, ATileOpensItsBookListTitledWithItsName) {
    useStoreScreens();
    setReply("CategoryList", 2, treeReply(1, 3));
    ShownBrowser shown;
    ASSERT_TRUE(shown.waitShown(1));
    settle(500);
    // Item 2 of the first category, which treeReply() gives the id 12 and the name "sub 1.2".
    shown.browser->didSelectItem(shown.grid(), IndexPath::forItem(2, 0));
    settle(1000);
    const auto stack = shown.navigation->viewControllers();
    ASSERT_EQ(stack.size(), 2u);
    // The cast checks the type of the page; the id and the title then show that the tapped tile
    // was handed on and not its category.
    auto* list = qobject_cast<BookStoreCategoryListVC*>(stack.back());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->cateID(), 12);
    EXPECT_EQ(list->title(), QStringLiteral("sub 1.2"));
}

TEST_F(CategoryBrowser, TheStoresCategorySegmentIsTheBrowser) {
    useStoreScreens();
    showStore();
    // Waits until the segments are there and the store has let go of its frame request, so the
    // list of controllers is no longer about to change.
    ASSERT_TRUE(waitFor([&] { return segmentCount() >= 4 && !store()->frameDao(); }));
    const auto segments = store()->rootViewControllers();
    // Searches by type and not by position, so the test does not depend on the order of the
    // segments.
    const auto found = std::find_if(segments.begin(), segments.end(), [](auto* segment) {
        return qobject_cast<BookStoreClassificationVC*>(segment) != nullptr;
    });
    ASSERT_NE(found, segments.end());
    EXPECT_EQ((*found)->navigationItem()->title(), text("分类"));
}

} // namespace categorybrowsertest
