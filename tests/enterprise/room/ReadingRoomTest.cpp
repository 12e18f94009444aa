// The reading room against the store server's enterprise modules: loading the module list and
// the contents one module at a time, the error view, refreshing, the tablet's join of notices
// and statistics, the book rows, the taps, and an account change.

#include "src/app/AppManager.h"
#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/data/BookModel.h"
#include "src/enterprise/ToB_LCatalog.h"
#include "src/enterprise/store/ToBBookStoreViewController.h"
#include "src/enterprise/store/ToB_LBookListStyleCell.h"
#include "src/enterprise/store/ToB_LGridCell.h"
#include "src/enterprise/store/ToB_LHorizontalScrollBooksCell.h"
#include "src/store/BookStoreNaviController.h"
#include "src/store/BookStoreSegmentedViewController.h"
#include "src/store/StoreScreenFactory.h"
#include "src/ui/ErrorView.h"
#include "src/util/QEBConstants.h"

#include "platform/components/PullToRefresh.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/ActivityIndicator.h"
#include "platform/views/CollectionView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Window.h"

#include "tests/enterprise/room/RoomTestSupport.h"

#include <algorithm>

namespace readingroomtest {

using namespace roomtest;

// Runs the real room inside a window against the test server. A test first prepares modules, data
// or faults, then calls show(), which starts the loading, waits with waitLoaded() and reads the
// room through the helpers. Tests that show the room several times drop the window and settle
// between the rounds, so each round begins with a new room.
class ReadingRoom : public RoomTest {
protected:
    void SetUp() override {
        // The base set-up comes first. The factory and the team edition have to be in place before
        // show() builds the navigation, whose root depends on the edition and whose pages come
        // from the factory.
        RoomTest::SetUp();
        ScreenFactory::install(std::make_shared<StoreScreenFactory>());
        AppManager::sharedManager().setCurrentIsTeamVesion(true);
    }
    void TearDown() override {
        // The screens go down with the window; settling then gives work that is still under way
        // the time to end before the next test.
        window_.reset();
        settle(2000);
    }

    // The store tab in the team edition, its root the reading room, on screen.
    ToBBookStoreViewController* show() {
        window_ = std::make_unique<platform::Window>();
        auto* navigation = new BookStoreNaviController();
        window_->setRootViewController(navigation);
        window_->makeKeyAndVisible();
        window_->layoutIfNeeded();
        navigation_ = navigation;
        settle();
        // The cast gives null when the root is not the reading room, which is why the tests assert
        // the result of show() before using room_.
        room_ = qobject_cast<ToBBookStoreViewController*>(navigation->toBBookStore());
        return room_;
    }
    // Every module finished and no request running.
    bool loaded() const {
        // The check for an empty list matters: before the module list has come, 0 loaded of 0
        // modules would otherwise count as finished. A module whose fetch failed counts as loaded
        // too, so this does not mean that each section has content.
        return room_ && !room_->isLoadingModuleList() && !room_->subModules().isEmpty() &&
               room_->loadedSubModules().size() == room_->subModules().size();
    }
    bool waitLoaded() {
        return waitFor([&] { return loaded(); });
    }
    QList<qint64> kinds() const {
        // One entry per section, in the order shown; the index in this list is the section number.
        QList<qint64> found;
        for (const auto& module : room_->subModules()) {
            found << module->moduleId();
        }
        return found;
    }
    QStringList cells(int section) const {
        // Read from the module and not from the collection view, so it gives the items the section
        // should have, on screen or not.
        QStringList names;
        for (const auto& content : room_->subModules()[section]->cellContents()) {
            names << content->cellClassName();
        }
        return names;
    }
    // Gives -1 for a kind the room does not show, so the result is checked before it is used as an
    // index.
    int sectionOf(qint64 kind) const { return int(kinds().indexOf(kind)); }
    // The error view may exist without being shown; only a superview tells that it is on screen.
    bool errorShown() const { return room_->errorView() && room_->errorView()->superview(); }
    // The page a tap opened: the pushed page on a phone, the panel's page on a tablet.
    platform::ViewController* opened() const {
        // The panel is asked first. Without one, the stack decides, and a stack holding only the
        // room means that nothing was opened.
        if (platform::ViewController* panel = RXRightSlide::currentRevealVC(*room_)) {
            return panel;
        }
        return navigation_->viewControllers().size() > 1 ? navigation_->viewControllers().back()
                                                         : nullptr;
    }
    // The first banner's picture; "" without one.
    QString firstBanner() const {
        // The banners are expected in the first section; a room that is still empty gives an empty
        // text instead of an index out of range.
        if (room_->subModules().isEmpty() || room_->subModules()[0]->cellContents().isEmpty()) {
            return {};
        }
        const auto banners = room_->subModules()[0]->cellContents()[0]->banners();
        return banners.isEmpty() ? QString() : banners.first()->imageUrl();
    }
    void tap(int section, int item) {
        // Calls the selection handler directly, without a touch. Mind the order of the numbers:
        // tap() takes the section first, while forItem() takes the item first.
        room_->didSelectItem(room_->collectionView(), platform::IndexPath::forItem(item, section));
        settle(1000);
    }

    std::unique_ptr<platform::Window> window_;
    // Both are guarded pointers because the window takes the screens down with it. They turn null
    // when the objects go, so a test can also ask whether the room is still the same one.
    QPointer<BookStoreNaviController> navigation_;
    QPointer<ToBBookStoreViewController> room_;
};

TEST_F(ReadingRoom, LoadsTheSeededModulesOneAtATime) {
    // Set before show(), since showing the room starts the loading at once and the first content
    // request is the one to hold.
    fault(kModuleData, QStringLiteral("hold"));
    ASSERT_TRUE(show());
    EXPECT_TRUE(room_->loadingIndicator() && room_->loadingIndicator()->isAnimating());
    ASSERT_TRUE(testsupport::waitUntil([this] { return held() == 1; }));
    // While the first content request waits, no other starts.
    settle(1000);
    // A held request is not among the answered calls yet, so 0 calls and 1 held together mean that
    // exactly one request has been sent.
    EXPECT_EQ(calls(kModuleData).size(), 0);
    EXPECT_EQ(held(), 1);
    server().releaseHeld();
    ASSERT_TRUE(waitLoaded());
    // Withdrawn modules and kinds the room does not show are left out, in the server's order.
    EXPECT_EQ(kinds(), (QList<qint64>{1, 2, 3, 8, 5, 9}));
    QList<qint64> asked;
    for (const QVariantMap& body : calls(kModuleData)) {
        asked << body.value(QStringLiteral("moduleId")).toLongLong();
    }
    // The requests match the shown kinds one for one: same order, none asked twice and none for a
    // module that was left out.
    EXPECT_EQ(asked, kinds());
    EXPECT_FALSE(room_->loadingIndicator()->isAnimating());
    EXPECT_FALSE(errorShown());
    for (int section = 0; section < kinds().size(); ++section) {
        EXPECT_FALSE(cells(section).isEmpty()) << section;
        // The collection view has to agree with the modules, section by section, or later index
        // paths would point at the wrong items.
        EXPECT_EQ(room_->collectionView()->numberOfItems(section), cells(section).size());
    }
}

TEST_F(ReadingRoom, OnlyModulesItCannotShowGiveTheErrorView) {
    // Three ways to end with nothing to show: known kinds that are all withdrawn, kinds the room
    // does not show, and an empty list. In each the request itself succeeds.
    for (const QVariantList& list :
         {QVariantList{module(5, {}, true), module(1, {}, true)},
          QVariantList{module(4), module(6), module(7)}, QVariantList()}) {
        SCOPED_TRACE(json(list).toStdString());
        setModules(kStar, list);
        ASSERT_TRUE(show());
        // waitLoaded() would run out of time here, since it asks for at least one module. The end
        // of the list request is awaited instead.
        ASSERT_TRUE(waitFor([&] { return !room_->isLoadingModuleList(); }));
        settle();
        ASSERT_TRUE(errorShown());
        EXPECT_EQ(room_->errorView()->descriptionLb()->text(), QStringLiteral("加载失败"));
        EXPECT_EQ(room_->errorView()->redBtn()->currentTitle(), QStringLiteral("重新加载"));
        EXPECT_EQ(room_->collectionView()->numberOfSections(), 0);
        // The button loads again.
        setModules(kStar, {module(1)});
        // Stands for a tap on the button. The list was replaced just before, so the new load finds
        // one module and the error view has to go.
        room_->onTapErrorViewButton();
        ASSERT_TRUE(waitLoaded());
        EXPECT_FALSE(errorShown());
        EXPECT_EQ(kinds(), QList<qint64>{1});
        window_.reset();
        settle(1000);
    }
}

TEST_F(ReadingRoom, AFailedRefreshKeepsTheShownSections) {
    ASSERT_TRUE(show());
    ASSERT_TRUE(waitLoaded());
    const auto before = kinds();
    // The first case is a good reply with nothing to show, the other two are requests that fail.
    // With sections already on screen, all three have to end the same way, without the error view.
    for (const QString& failure :
         {QStringLiteral("withdrawn"), QStringLiteral("nonjson"), QStringLiteral("drop")}) {
        SCOPED_TRACE(failure.toStdString());
        if (failure == u"withdrawn") {
            setModules(kStar, {module(4), module(5, {}, true)});
        } else {
            fault(kModuleList, failure);
        }
        platform::PullToRefresh::of(room_->collectionView())->triggerRefresh();
        // Right after the trigger the loading flag may not be up yet, and the wait below would end
        // at once. Settling first lets the refresh begin.
        settle();
        ASSERT_TRUE(waitFor([&] { return !room_->isLoadingModuleList(); }));
        settle();
        EXPECT_FALSE(errorShown());
        // The old sections stay in the model and in the collection view alike, so the two cannot
        // drift apart after a failure.
        EXPECT_EQ(kinds(), before);
        EXPECT_EQ(room_->collectionView()->numberOfSections(), before.size());
        // The control has to stop after a failure too, or the refresh would seem to run on.
        EXPECT_EQ(platform::PullToRefresh::of(room_->collectionView())->state(),
                  platform::PullToRefresh::State::Stopped);
    }
}

TEST_F(ReadingRoom, AFailedModuleLeavesAnEmptySectionAndTheNextLoad) {
    // The categories' reply holds nothing for the module.
    setModules(kStar, {module(1), module(8, QStringLiteral("分类")), module(9)});
    // An empty category list and no books to fall back on, so the fetch of the middle module fails
    // while its neighbours succeed.
    setData(kStar, 8, QVariantMap{{QStringLiteral("categoryList"), QVariantList()}});
    ASSERT_TRUE(show());
    // Passes although one module fails, because a failed module counts as finished. Without that
    // the modules after it would not be asked for.
    ASSERT_TRUE(waitLoaded());
    EXPECT_TRUE(cells(1).isEmpty());
    // The flag tells the empty section of a failed module from one that has not been fetched yet.
    EXPECT_TRUE(room_->subModules()[1]->fetchContentFailed());
    EXPECT_FALSE(cells(2).isEmpty());
    EXPECT_EQ(room_->collectionView()->numberOfItems(1), 0);
    // Coming back does not ask a finished module again until the next list load.
    server().clearRequestLog();
    // Any page will do to cover the room. The factory's result is released because the navigation
    // takes the page over.
    navigation_->pushViewController(ScreenFactory::shared().makeTeamExperienceVC().release(),
                                    false);
    settle(1000);
    navigation_->popToRootViewControllerAnimated(false);
    settle(1000);
    EXPECT_TRUE(calls(kModuleData).isEmpty());
}

TEST_F(ReadingRoom, ATabletJoinsTheNoticesToTheStatisticsInEitherOrder) {
    Device tablet("tablet");
    // The same three modules with the notices first and then with the notices last, and the
    // banners in between, so in neither order are the two neighbours in the list.
    for (const QVariantList& list : {QVariantList{module(2, QStringLiteral("公告")), module(1),
                                                  module(3, QStringLiteral("团队"))},
                                     QVariantList{module(3, QStringLiteral("团队")), module(1),
                                                  module(2, QStringLiteral("公告"))}}) {
        SCOPED_TRACE(json(list).toStdString());
        setModules(kStar, list);
        ASSERT_TRUE(show());
        ASSERT_TRUE(waitLoaded());
        const int statistics = sectionOf(3);
        // Without the statistics the index would be -1, and the lookups below would read outside
        // the list.
        ASSERT_GE(statistics, 0);
        // The notices follow the statistics directly in both orders, although the server's list
        // has the banners between them.
        EXPECT_EQ(sectionOf(2), statistics + 1);
        EXPECT_EQ(cells(statistics), (QStringList{QStringLiteral("ToB_LPadReadStatisticsCell"),
                                                  QStringLiteral("ToB_LPadHeadLinesCell")}));
        // The notices keep a section of their own, but it is empty because their item now stands
        // in the statistics' section.
        EXPECT_TRUE(cells(statistics + 1).isEmpty());
        // The notices' item does not open the team page; the statistics do.
        tap(statistics, 1);
        EXPECT_EQ(opened(), nullptr);
        tap(statistics, 0);
        ASSERT_TRUE(opened());
        EXPECT_EQ(opened()->objectName(), QStringLiteral("TeamExperienceVC"));
        window_.reset();
        settle(1000);
    }
}

TEST_F(ReadingRoom, BookRowsShowTenCoversOnATabletAndSixOnAPhone) {
    for (const auto& [name, count] : {std::pair{"tablet", 10}, std::pair{"phone", 6}}) {
        Device device(name);
        setModules(kStar, {module(5, QStringLiteral("推荐"))});
        ASSERT_TRUE(show());
        ASSERT_TRUE(waitLoaded());
        // Cells exist only after a layout, and cellForItem() finds nothing before it.
        room_->collectionView()->layoutIfNeeded();
        auto* row = qobject_cast<ToB_LHorizontalScrollBooksCell*>(
            room_->collectionView()->cellForItem(platform::IndexPath::forItem(1, 0)));
        ASSERT_TRUE(row) << name;
        EXPECT_EQ(row->maxDisplayCount(), count) << name;
        // The limit concerns the covers shown. The row still holds all twelve books on both
        // devices.
        EXPECT_EQ(row->books().size(), 12) << name;
        window_.reset();
        settle(1000);
    }
}

TEST_F(ReadingRoom, TapsOpenTheirPages) {
    struct Case {
        const char* device;
        qint64 kind;
        int item;
        // The class or place name of the page opened; "" for none.
        const char* page;
    };
    // The modules are given a name, so on a phone item 0 is the title and the first book of kind 9
    // is item 1. A tablet shows the statistics without a title, so item 0 is already the
    // statistics there. A tap on the banner section's item opens nothing by itself.
    const Case cases[] = {
        {"phone", 3, 0, "TeamExperienceVC"}, // the statistics' title
        {"phone", 3, 1, "TeamExperienceVC"}, // the statistics
        {"phone", 8, 0, "BookStoreSegmentedViewController"},
        {"phone", 9, 0, "ToB_LMoreBooksVC"},
        {"phone", 9, 1, "BookSlideVC2"},
        {"phone", 5, 0, "ToB_LMoreBooksVC"},
        {"phone", 1, 0, ""},
        {"tablet", 9, 2, "BookSlideVC2"},
        {"tablet", 3, 0, "TeamExperienceVC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << " kind " << c.kind << " item " << c.item);
        Device device(c.device);
        setModules(kStar, {module(c.kind, QStringLiteral("名称"))});
        ASSERT_TRUE(show());
        ASSERT_TRUE(waitLoaded());
        // Each case shows a single module, so its section is always 0.
        tap(0, c.item);
        platform::ViewController* page = opened();
        if (QString::fromLatin1(c.page).isEmpty()) {
            EXPECT_EQ(page, nullptr);
        } else {
            ASSERT_TRUE(page);
            // Some pages are known by their object name and others by their class. The object name
            // is preferred for the message, and either one matching the expected name is enough.
            const QString found = page->objectName().isEmpty()
                                      ? QString::fromLatin1(page->metaObject()->className())
                                      : page->objectName();
            EXPECT_TRUE(found == QLatin1String(c.page) ||
                        QString::fromLatin1(page->metaObject()->className()) ==
                            QLatin1String(c.page))
                << found.toStdString();
        }
        window_.reset();
        settle(1000);
    }
}

TEST_F(ReadingRoom, CategoriesOpenTheirListOrThePublicStore) {
    // The id -1 is not a category of its own: it leads to the public store. The other entry, with
    // id 7, has to open the list of that category under its name.
    setData(kStar, 8,
            QVariantMap{
                {QStringLiteral("categoryList"),
                 QVariantList{QVariantMap{{QStringLiteral("catId"), -1},
                                          {QStringLiteral("catName"), QStringLiteral("更多")}},
                              QVariantMap{{QStringLiteral("catId"), 7},
                                          {QStringLiteral("catName"), QStringLiteral("小说")}}}}});
    setModules(kStar, {module(8)});
    ASSERT_TRUE(show());
    ASSERT_TRUE(waitLoaded());
    // The module has no name, so the grid with the categories is item 0.
    const auto categories = room_->subModules()[0]->cellContents()[0]->catalogs();
    ASSERT_EQ(categories.size(), 2);
    // The grid reports a chosen category to the room through this handler, and the test calls it
    // with the room's own models.
    room_->onDidSelectCategory(categories[0]);
    settle(1000);
    ASSERT_TRUE(opened());
    EXPECT_TRUE(qobject_cast<BookStoreSegmentedViewController*>(opened()));
    // Back to the room before the second choice, as opened() looks at the top of the stack and
    // would otherwise still find the first page.
    navigation_->popToRootViewControllerAnimated(false);
    settle(1000);
    room_->onDidSelectCategory(categories[1]);
    settle(1000);
    ASSERT_TRUE(opened());
    EXPECT_STREQ(opened()->metaObject()->className(), "BookStoreCategoryListVC");
    EXPECT_EQ(opened()->navigationItem()->title(), QStringLiteral("小说"));
}

TEST_F(ReadingRoom, SearchOpensPerIdiom) {
    for (const char* name : {"phone", "tablet"}) {
        SCOPED_TRACE(name);
        Device device(name);
        ASSERT_TRUE(show());
        // Called without waiting for the modules: searching does not depend on the room's own
        // content.
        room_->onTapSearchItem();
        settle(1000);
        if (QLatin1String(name) == QLatin1String("tablet")) {
            ASSERT_TRUE(opened());
            EXPECT_STREQ(opened()->metaObject()->className(), "SearchInBookStoreVC");
        } else {
            // On a phone the search is presented over the room in a navigation controller of its
            // own. It is not on the room's stack, so opened() would not find it.
            auto* presented =
                qobject_cast<platform::NavigationController*>(room_->presentedViewController());
            ASSERT_TRUE(presented);
            EXPECT_STREQ(presented->viewControllers().front()->metaObject()->className(),
                         "SearchInBookStoreVC");
        }
        window_.reset();
        settle(1000);
    }
}

TEST_F(ReadingRoom, AnotherAccountsLoginDropsTheOrganisation) {
    // Both members chose the team edition before.
    for (const char* member : {kPineMember, kStarMember}) {
        UserPinProvider::install(std::make_shared<Reader>(text(member)));
        AppManager::sharedManager().setCurrentIsTeamVesion(true);
    }
    ASSERT_TRUE(show());
    ASSERT_TRUE(waitLoaded());
    const QString starBanner = firstBanner();
    EXPECT_FALSE(starBanner.isEmpty());
    // The same account again keeps what is shown.
    platform::NotificationCenter::defaultCenter().post(text(QVMsgUserLoginSuccess));
    settle();
    ASSERT_TRUE(room_);
    EXPECT_FALSE(room_->subModules().isEmpty());

    // Off screen the room drops the organisation at once and loads when it is shown again.
    navigation_->pushViewController(ScreenFactory::shared().makeTeamExperienceVC().release(),
                                    false);
    settle(1000);
    // The account changes before the message is posted, since the room looks at the current
    // account when the message arrives.
    signIn(text(kPineMember));
    platform::NotificationCenter::defaultCenter().post(text(QVMsgUserLoginSuccess));
    settle(1000);
    // The room is still the same object: it was emptied, not replaced.
    ASSERT_TRUE(room_ && navigation_);
    EXPECT_TRUE(room_->subModules().isEmpty());
    EXPECT_EQ(room_->collectionView()->numberOfSections(), 0);
    // The one request is from the first showing. Neither the repeated login nor the change of
    // account while the room was covered has asked for the list.
    EXPECT_EQ(calls(kModuleList).size(), 1);
    navigation_->popToRootViewControllerAnimated(false);
    settle(1000);
    ASSERT_TRUE(waitLoaded());
    const QString pineBanner = firstBanner();
    EXPECT_FALSE(pineBanner.isEmpty());
    // A different picture shows that the content was loaded for the new organisation and not kept
    // from the old one.
    EXPECT_NE(pineBanner, starBanner);
}

// The cells of the screen below the shown part are made when the room has loaded, so that a
// scroll finds them made; they must show their own items, also after a refresh brought others.
TEST_F(ReadingRoom, CellsMadeAheadOfAScrollShowTheirOwnItems) {
    Device phone("phone");
    ASSERT_TRUE(show());
    ASSERT_TRUE(waitLoaded());
    settle();
    platform::CollectionView* collection = room_->collectionView();
    const int list = sectionOf(9);
    ASSERT_GE(list, 0);
    // A made cell showing the book, not on screen.
    const auto madeAhead = [collection](const std::shared_ptr<BookModel>& book) {
        // Cells made ahead are hidden subviews that cellForItem() does not return, so the subviews
        // are searched. Books are compared as objects and not by id: after a refresh a new model
        // of the same book does not match the old one.
        for (platform::View* sub : collection->subviews()) {
            auto* cell = qobject_cast<ToB_LBookListStyleCell*>(sub);
            if (cell && cell->isHidden() && cell->book() == book) {
                return true;
            }
        }
        return false;
    };
    const auto scrollTo = [collection](qreal y) {
        // Laying out at once makes the cells fit the new offset before anything is read from them.
        collection->setContentOffset(QPointF(0, y));
        collection->layoutIfNeeded();
    };
    const auto bottom = [collection] {
        // Content shorter than the screen gives 0, so the scroll position does not go negative.
        return std::max(0.0, collection->contentSize().height() - collection->bounds().height());
    };
    // Every item shown, scrolled through from the top, shows its own content.
    const auto expectOwnItems = [&] {
        // Steps of 40 points, the last one cut to land exactly on the end. With a bottom of 100
        // the stops are 0, 40, 80 and 100, and the loop ends after checking the last.
        for (qreal y = 0;; y = std::min(y + 40, bottom())) {
            scrollTo(y);
            for (int section = 0; section < collection->numberOfSections(); ++section) {
                const auto& contents = room_->subModules()[section]->cellContents();
                for (int item = 0; item < contents.size(); ++item) {
                    // Items that are not on screen at this stop give no cell; both casts then fail
                    // and the item is passed over until the scroll reaches it.
                    platform::CollectionViewCell* cell =
                        collection->cellForItem(platform::IndexPath::forItem(item, section));
                    if (auto* book = qobject_cast<ToB_LBookListStyleCell*>(cell)) {
                        EXPECT_EQ(book->book(), contents[item]->book()) << section << " " << item;
                    } else if (auto* row = qobject_cast<ToB_LHorizontalScrollBooksCell*>(cell)) {
                        EXPECT_EQ(row->books(), contents[item]->books()) << section << " " << item;
                    }
                }
            }
            if (y >= bottom()) {
                break;
            }
        }
        // Back to the top, so that the item below the screen is out of sight again for the last
        // check.
        scrollTo(0);
    };

    // The first popular book below the shown part.
    const auto& contents = room_->subModules()[list]->cellContents();
    const qreal screen = collection->bounds().height();
    int below = 0;
    // Passes over the title, which has no book, and the books whose top edge is still on the first
    // screen. It stops at the first book that starts at or below the screen's lower edge.
    while (below < contents.size() &&
           (!contents[below]->book() ||
            collection->layoutAttributesForItem(platform::IndexPath::forItem(below, list))
                    ->frame()
                    .top() < screen)) {
        ++below;
    }
    ASSERT_LT(below, contents.size());
    const platform::IndexPath ahead = platform::IndexPath::forItem(below, list);
    // Cells are made ahead for the next screen only, so the item has to end within two screen
    // heights from the top for the check to mean anything.
    ASSERT_LT(collection->layoutAttributesForItem(ahead)->frame().bottom(), 2 * screen);
    const std::shared_ptr<BookModel> aheadBook = contents[below]->book();
    ASSERT_TRUE(aheadBook);
    // The two checks belong together: the item has no cell on screen, yet a hidden one already
    // shows its book.
    EXPECT_EQ(collection->cellForItem(ahead), nullptr);
    EXPECT_TRUE(madeAhead(aheadBook));

    // Before any scroll, a refresh brings the books the other way round: no cell made for the
    // books before is handed out.
    QVariantList ids;
    // Prepending turns the order round: shown ids 1, 2, 3 become 3, 2, 1. The title has no book
    // and is left out.
    for (const auto& content : contents) {
        if (content->book()) {
            ids.prepend(content->book()->bookID());
        }
    }
    setData(kStar, 9, QVariantMap{{QStringLiteral("bookIds"), ids}});
    platform::PullToRefresh::of(collection)->triggerRefresh();
    settle();
    // loaded() alone may still be true from before the refresh. The last item is therefore
    // compared as well: it must now be the book that was first, which is the last of the reversed
    // ids.
    ASSERT_TRUE(waitFor([&] {
        return loaded() && room_->subModules()[list]->cellContents().last()->book() &&
               room_->subModules()[list]->cellContents().last()->book()->bookID() ==
                   ids.last().toLongLong();
    }));
    settle();
    // No hidden cell may still hold the old model, while the item at the same place has a cell
    // made for its new book.
    EXPECT_FALSE(madeAhead(aheadBook));
    EXPECT_TRUE(madeAhead(room_->subModules()[list]->cellContents()[below]->book()));
    // Scrolling through the whole room now hands out the cells that were made ahead, which is
    // where a cell left with an old book would show.
    expectOwnItems();
    EXPECT_EQ(collection->cellForItem(ahead), nullptr);
}

} // namespace readingroomtest
