// The shelf's search page, opened from a loaded shelf in its tab's navigation (pushed on a
// phone, a slide-in panel on a tablet): what a search finds and in which order, the no-result
// view and the store search it leads to, cancelling, choosing a row, and the download events
// that refresh the rows.

#include "tests/bookshelf/ShelfEditSupport.h"

#include "src/app/RightSlide_Property.h"
#include "src/app/ScreenFactory.h"
#include "src/controller/bookshelf/BookAtShelfListCell.h"
#include "src/controller/bookshelf/LocalShelfSearchVC.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/DownloadEvents.h"
#include "src/download/DownloadMessageHandler.h"
#include "src/ui/ResultSectionView.h"
#include "src/ui/RoundCornerButton.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/SearchBar.h"

#include <gtest/gtest.h>

#include <utility>

namespace localshelfsearchvctest {

using namespace shelfedit;

namespace {

using Key = std::pair<qint64, qint64>; // item type, item id

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Writes straight to the table, so call it before a SearchStage is built, for the shelf to load
// the new values. An ASSERT in a helper returns from the helper only: after a failed update the
// test goes on, with the failure recorded.
void setTitleAndAuthor(qint64 bookID, const QString& title, const QString& author) {
    ASSERT_TRUE(datatest::exec(QStringLiteral("UPDATE ebook SET title=?, author=? WHERE book_id=?"),
                               {title, author, bookID}));
}

void setDocumentAuthor(qint64 documentID, const QString& author) {
    ASSERT_TRUE(datatest::exec(QStringLiteral("UPDATE document SET author_name=? WHERE id=?"),
                               {author, documentID}));
}

// Reduces items to type and id, so a document and a book with the same number stay distinct.
// Comparing the resulting vectors checks the order as well as the content.
std::vector<Key> keysOf(const LocalShelfSearchVC::Items& items) {
    std::vector<Key> keys;
    for (const auto& item : items) {
        keys.emplace_back(item->itemType(), item->itemID());
    }
    return keys;
}

// The device for a case (layout sizes follow it), set before the shelf is made.
struct Device {
    explicit Device(const char* name)
        : override_(QString::fromLatin1(name)) {
        // The override is already in place when this body runs, since members are initialised
        // first. The remembered type is dropped afterwards, so the next query works it out from
        // the override.
        QEBConstants::forgetDeviceType();
    }
    // Runs before override_ is destroyed, so nothing may ask for the device type between this call
    // and the end of the override.
    ~Device() { QEBConstants::forgetDeviceType(); }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

private:
    platform::DeviceProfile::Override override_;
};

// The shelf of the seeded database on `device`, with its search page open.
struct SearchStage {
    // The order matters: the device is set first, the shelf made under it, and the shelf given its
    // navigation before search is pressed. The page is looked up only after settling, when it is
    // on top of its navigation; tests should check it for null before use.
    explicit SearchStage(const char* device)
        : device_(device) {
        shelf_ = std::make_unique<Shelf>();
        shelf_->screen->setTopTabBarNaviVC(navigation());
        shelf_->screen->onSearchPressed();
        Shelf::settle();
        page = shownPage();
    }
    // The shelf goes while the device override still stands.
    ~SearchStage() { shelf_.reset(); }
    SearchStage(const SearchStage&) = delete;
    SearchStage& operator=(const SearchStage&) = delete;

    LocalBooksVC& shelf() const { return *shelf_->screen; }
    platform::Window& window() const { return *shelf_->window; }
    platform::NavigationController* navigation() const {
        return shelf_->screen->navigationController();
    }
    // The navigation the page is in: the tab's on a phone, the panel's on a tablet.
    platform::NavigationController* pageNavigation() const {
        // Looked up on each call, so the answer follows the panel: once a tablet's panel has
        // closed, this returns the tab's navigation.
        platform::NavigationController* panel = RightSlide_Property::slideNaviVC(*navigation());
        return panel ? panel : navigation();
    }
    // Null when another kind of controller is on top, so a failed opening shows up as a null page
    // rather than a wrong cast.
    LocalShelfSearchVC* shownPage() const {
        return qobject_cast<LocalShelfSearchVC*>(pageNavigation()->topViewController());
    }

    // Calls the search bar's delegate method directly instead of injecting key presses, so the
    // text must be set first. An empty keyword is allowed and goes the same way.
    void search(const QString& keyword) {
        page->searchBar()->setText(keyword);
        page->searchBarSearchButtonClicked(page->searchBar());
        Shelf::settle(0);
        // The shelf unpacks its books in the background; the end of each unpacking refreshes
        // the shown rows. The rows show their settled state once those have ended.
        EpubUnZipperManager::sharedInstance().unzippedQueue().waitUntilAllOperationsAreFinished();
        // Waiting on the queue blocks this thread, so a further turn of the event loop is needed
        // for what the finished operations left to be delivered here.
        Shelf::settle(0);
    }
    // The phone's state button title of result row `row`.
    QString stateTitle(int row) const {
        // Laying out first gives pending reloads their cells; cellForItem would otherwise miss the
        // row or find an outdated one. A row without a cell or button gives an empty string, so a
        // comparison with a real title fails instead of crashing.
        page->collectionView()->layoutIfNeeded();
        auto* cell = qobject_cast<BookAtShelfListCell*>(
            page->collectionView()->cellForItem(platform::IndexPath::forItem(row, 0)));
        return cell && cell->stateBtn() ? cell->stateBtn()->currentTitle() : QString();
    }

    // Becomes null by itself when the page is destroyed, which is how tests see that it has left.
    // Don't hold a plain reference to the page across a step that closes it.
    QPointer<LocalShelfSearchVC> page;

private:
    // Declared above shelf_ so that it is built before the shelf and destroyed after it. Swapping
    // the two would create the shelf under the wrong device.
    Device device_;
    std::unique_ptr<Shelf> shelf_;
};

// A shelf with a document (newest, so first), a book found by its title, a folder whose own
// name holds the keyword, a book inside it found by its author, and a book that never matches.
struct MatchingShelf {
    qint64 document = 0;
    // Build this before the SearchStage. A larger second argument puts an entry nearer the top:
    // book 1 at 60 comes before the folder at 50 and book 3 at 30. The third argument puts book 2
    // inside folder 7.
    MatchingShelf() {
        shelveBook(1, 60);
        setTitleAndAuthor(1, QStringLiteral("The ABC Murders"), QStringLiteral("Christie"));
        shelveDirectory(7, 50, QStringLiteral("abc folder"));
        shelveBook(2, 40, 7);
        setTitleAndAuthor(2, QStringLiteral("Stillness"), QStringLiteral("Abcott Ray"));
        shelveBook(3, 30);
        setTitleAndAuthor(3, QStringLiteral("Nothing here"), QStringLiteral("Zed"));
        // Not a real book: it never unpacks, so its row follows its download state.
        document = importDocument(QStringLiteral("notes.epub"), "not a zip");
        // The id is known only after the import. The keyword sits in mid-word and in mixed case,
        // so the document is found only by a match that ignores case and looks anywhere in the
        // author.
        setDocumentAuthor(document, QStringLiteral("xxaBcxx"));
    }
};

} // namespace

// Each pass builds and destroys its own stage, so the phone's override and remembered type are
// gone before the tablet's turn.
TEST(LocalShelfSearch, TheShelfOpensThePageOverAllItsEntriesPushedOnAPhoneAndInAPanelOnATablet) {
    shelveBook(1, 60);
    shelveDirectory(7, 50);
    shelveBook(2, 40, 7);
    for (const char* device : {"phone", "tablet"}) {
        SCOPED_TRACE(device);
        SearchStage stage(device);
        ASSERT_NE(stage.page, nullptr);
        EXPECT_EQ(stage.page->delegate(), &stage.shelf());
        // Items are shared pointers, so equality means the very same objects, not copies with
        // equal content. The shelf depends on this when a result is handed back to it.
        EXPECT_EQ(stage.page->allItems(), stage.shelf().allItems()) << "the same entries";
        for (const auto& item : stage.page->allItems()) {
            EXPECT_TRUE(item->book() || item->dirObj()) << item->description().toStdString();
        }
        const bool pad = QString::fromLatin1(device) == QLatin1String("tablet");
        EXPECT_EQ(RightSlide_Property::slideNaviVC(*stage.navigation()) != nullptr, pad);
        // On a phone the stack is the shelf and the page, hence 2. On a tablet the page sits in
        // the panel's own navigation and the tab's stack keeps just the shelf, hence 1.
        EXPECT_EQ(stage.navigation()->viewControllers().size(), pad ? 1u : 2u);
        EXPECT_TRUE(stage.page->hidesBottomBarWhenPushed());
        EXPECT_TRUE(stage.page->searchBar()->isEditing()) << "the keyboard is up";
        EXPECT_EQ(stage.page->searchBar()->placeholder(), text("搜索"));
        EXPECT_TRUE(stage.page->searchBar()->showsCancelButton());
        EXPECT_TRUE(stage.page->cancelBtn()->isEnabled());
        EXPECT_TRUE(stage.page->navigationItem()->hidesBackButton());
    }
}

// One stage serves all keywords, so each search must also replace the result before it: "christie"
// has to cut the three rows left by "aBc" down to one.
TEST(LocalShelfSearch, AKeywordFindsNamesAndAuthorsInAnyCaseInShelfOrderButNeverAFolder) {
    const MatchingShelf seeded;
    SearchStage stage("phone");
    // The document is newest, then come book 1 at 60 and book 2 at 40. Book 2 is listed in its own
    // right although it lies in a folder, and that folder, at 50 between the two, is left out.
    const std::vector<Key> found{{BookshelfItem::TypeDocument, seeded.document},
                                 {BookshelfItem::TypeBook, 1},
                                 {BookshelfItem::TypeBook, 2}};
    // "folder" occurs only in the folder's name and so finds nothing. "a b c" shows that spaces in
    // the keyword count: they are not stripped to make "abc".
    const struct {
        const char* keyword;
        std::vector<Key> expected;
    } cases[] = {
        {"abc", found},
        {"ABC", found},
        {"aBc", found},
        {"christie", {{BookshelfItem::TypeBook, 1}}},
        {"stillness", {{BookshelfItem::TypeBook, 2}}},
        {"folder", {}},
        {"a b c", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        stage.search(text(c.keyword));
        EXPECT_EQ(keysOf(stage.page->filteredItems()), c.expected);
        EXPECT_EQ(stage.page->collectionView()->numberOfItems(0), int(c.expected.size()));
        EXPECT_FALSE(stage.page->searchBar()->isEditing()) << "the keyboard goes";
    }
}

// The first search fills three rows, so there is something to clear. The no-result view is still
// null at the end: an empty text doesn't count as a search that failed, and the view is not even
// created.
TEST(LocalShelfSearch, AnEmptyTextEmptiesTheListWithoutTheNoResultView) {
    const MatchingShelf seeded;
    SearchStage stage("phone");
    stage.search(QStringLiteral("abc"));
    ASSERT_EQ(stage.page->filteredItems().size(), 3u);
    stage.search(QString());
    EXPECT_TRUE(stage.page->filteredItems().empty());
    EXPECT_EQ(stage.page->collectionView()->numberOfItems(0), 0);
    EXPECT_FALSE(stage.page->collectionView()->isHidden());
    EXPECT_EQ(stage.page->noSearchResultsView(), nullptr);
}

TEST(LocalShelfSearch, ASearchWithoutMatchesShowsTheNoResultViewUntilTheTextChanges) {
    const MatchingShelf seeded;
    SearchStage stage("phone");
    LocalShelfSearchVC& page = *stage.page;
    stage.search(QStringLiteral("abc"));
    stage.search(QStringLiteral("nowhere"));
    ResultSectionView* noResults = page.noSearchResultsView();
    ASSERT_NE(noResults, nullptr);
    EXPECT_FALSE(noResults->isHidden());
    EXPECT_TRUE(page.collectionView()->isHidden());
    // The first subview is the rearmost one, so the list covers this view whenever both are
    // visible. That is why the list has to be hidden for the message to be seen.
    EXPECT_EQ(page.view()->subviews().front(), noResults) << "under the list";
    EXPECT_EQ(noResults->descriptionLb()->text(), text("\n书架中暂无您搜索的书籍"));
    EXPECT_FALSE(noResults->redBtn()->isHidden());
    EXPECT_EQ(noResults->redBtn()->currentTitle(), text("去书城搜索"));
    EXPECT_FALSE(noResults->iconView()->image().isNull());

    // Typing shows the list of the last search again: empty.
    page.searchBarTextDidChange(page.searchBar(), QStringLiteral("nowher"));
    // A text change runs no new search. The list comes back with the result of "nowhere", which is
    // why it has 0 rows.
    EXPECT_TRUE(noResults->isHidden());
    EXPECT_FALSE(page.collectionView()->isHidden());
    EXPECT_EQ(page.collectionView()->numberOfItems(0), 0);

    // Coming back into view hides it too.
    stage.search(QStringLiteral("nowhere"));
    // The view must be showing again here, or the check after the pop would pass without the
    // return having hidden anything.
    ASSERT_FALSE(noResults->isHidden());
    // Pushing and popping another controller takes the page out of view and back without
    // destroying it. Both are unanimated, and each is settled so that its appearance callbacks
    // have run.
    stage.pageNavigation()->pushViewController(new platform::ViewController, false);
    Shelf::settle();
    stage.pageNavigation()->popViewControllerAnimated(false);
    Shelf::settle();
    EXPECT_TRUE(noResults->isHidden());
    // The same pointer after a second failed search: the view is reused, not built anew.
    EXPECT_EQ(page.noSearchResultsView(), noResults) << "made once";
}

TEST(LocalShelfSearch, TheStoreSearchTakesThePagesPlaceAndGetsTheKeywordLater) {
    shelveBook(1, 60);
    for (const char* device : {"phone", "tablet"}) {
        SCOPED_TRACE(device);
        SearchStage stage(device);
        platform::NavigationController* navigation = stage.pageNavigation();
        // Taken before the tap, while the search page is still on top. Afterwards the stack must
        // have the same size and the same entries except the last: on a phone, shelf and search
        // page become shelf and store search.
        std::vector<platform::ViewController*> expected = navigation->viewControllers();
        stage.search(QStringLiteral("没有这本书"));
        ASSERT_NE(stage.page->noSearchResultsView(), nullptr);
        // Starts counting before the tap, so a keyword posted too early would be caught by the
        // check for 0 below.
        PostRecorder keyword(LocalShelfSearchVC::kWillOpenBookStoreSearchUseKeyWordNotification);
        platform::AnalyticsClient::pageViews().clearRecords();

        platform::EventInjector(&stage.window())
            .tapView(stage.page->noSearchResultsView()->redBtn());
        Shelf::settle(0);
        const std::vector<platform::ViewController*> stack = navigation->viewControllers();
        ASSERT_EQ(stack.size(), expected.size());
        EXPECT_TRUE(std::equal(stack.begin(), stack.end() - 1, expected.begin()));
        EXPECT_EQ(stack.back()->objectName(), QStringLiteral("SearchInBookStoreVC"));
        const auto records = platform::AnalyticsClient::pageViews().records();
        // The change of pages may leave begin and end records as well, so the first record of the
        // Event kind is picked rather than the first record.
        const auto event = std::find_if(records.begin(), records.end(), [](const auto& record) {
            return record.kind == platform::AnalyticsClient::Record::Kind::Event;
        });
        ASSERT_NE(event, records.end());
        EXPECT_EQ(event->name, text("书架_子模块"));
        EXPECT_EQ(event->label, text("去书城搜索_PV"));

        // The tap itself moved the clock; the keyword follows 0.3 s after it.
        EXPECT_EQ(keyword.count, 0);
        // The delay runs on the test clock, in milliseconds. Advancing it only makes the timer
        // due; processEvents then lets it fire.
        testsupport::testClock().advance(300);
        testsupport::processEvents();
        ASSERT_EQ(keyword.count, 1);
        EXPECT_EQ(keyword.last.userInfo,
                  (QVariantMap{{QStringLiteral("isScan"), false},
                               {QStringLiteral("keyword"), text("没有这本书")}}));
        Shelf::settle();
        EXPECT_EQ(stage.page, nullptr) << "the page left with its place";
    }
}

TEST(LocalShelfSearch, CancelClosesThePanelOnATabletAndPopsOnAPhone) {
    shelveBook(1, 60);
    for (const char* device : {"phone", "tablet"}) {
        SCOPED_TRACE(device);
        // Cleared before the stage is built, because opening the page already records its begin.
        // Clearing later would lose it, and clearing once outside the loop would mix the two
        // devices' records.
        platform::AnalyticsClient::pageViews().clearRecords();
        SearchStage stage(device);
        stage.search(QStringLiteral("Book"));
        // The keyboard went with the search; the cancel button still works.
        ASSERT_TRUE(stage.page->cancelBtn()->isEnabled());
        // The injected tap goes to the button's place in the window, so its frame must be up to
        // date after the search.
        stage.page->view()->window()->layoutIfNeeded();
        platform::EventInjector(&stage.window()).tapView(stage.page->cancelBtn());
        Shelf::settle();
        EXPECT_EQ(RightSlide_Property::slideVC(*stage.navigation()), nullptr);
        // Holds for both devices by different ways: the phone's stack shrinks from two controllers
        // to one, while the tablet's never grew and only its panel went.
        EXPECT_EQ(stage.navigation()->viewControllers(),
                  std::vector<platform::ViewController*>{&stage.shelf()});
        EXPECT_EQ(stage.page, nullptr);
        QStringList pages;
        for (const auto& record : platform::AnalyticsClient::pageViews().records()) {
            if (record.name == text("书架_搜索_iOS")) {
                pages << (record.kind == platform::AnalyticsClient::Record::Kind::PageBegin
                              ? QStringLiteral("begin")
                              : QStringLiteral("end"));
            }
        }
        // Exactly one begin and one end, in that order: closing must neither skip the end nor
        // report it twice.
        EXPECT_EQ(pages, (QStringList{QStringLiteral("begin"), QStringLiteral("end")}));
    }
}

TEST(LocalShelfSearch, AChosenRowIsHandledByTheShelfAsATapOnIt) {
    shelveBook(1, 60);
    shelveBook(2, 50);
    for (const char* device : {"phone", "tablet"}) {
        SCOPED_TRACE(device);
        SearchStage stage(device);
        stage.search(QStringLiteral("Book"));
        ASSERT_EQ(stage.page->filteredItems().size(), 2u);
        const LocalBooksVC::Item first = stage.page->filteredItems()[0];
        // Running is chosen because a tap then has a visible effect that opens no book: the state
        // turns to Paused.
        DownloadAssistant::setDownloadState(DownloadAssistant::StateRunning, *first->book());
        // A downloading book pauses, as a tap on the shelf does.
        stage.page->collectionView()->layoutIfNeeded();
        // Low in the row, clear of the navigation bar over the list's top.
        const platform::View* row =
            stage.page->collectionView()->cellForItem(platform::IndexPath::forItem(0, 0));
        ASSERT_NE(row, nullptr);
        // The point is in the row's own coordinates, at mid-width and 8 above its lower edge, so y
        // is 92 in a row 100 high. Converting to a null view gives window coordinates, which the
        // injector needs.
        platform::EventInjector(&stage.window())
            .tap(row->convertPointToView(
                QPointF(row->bounds().width() / 2, row->bounds().height() - 8), nullptr));
        Shelf::settle(0);
        EXPECT_EQ(first->book()->downloadState(), DownloadAssistant::StatePaused);
        EXPECT_FALSE(stage.shelf().isOpeningBook());
        if (QString::fromLatin1(device) != QLatin1String("phone")) {
            continue;
        }
        // A phone's state button hands its row back the same way.
        const LocalBooksVC::Item second = stage.page->filteredItems()[1];
        DownloadAssistant::setDownloadState(DownloadAssistant::StateRunning, *second->book());
        // The state was set on the model alone, so the row is reloaded and laid out before its
        // cell is fetched. A cell fetched before the reload might no longer be the one on screen.
        stage.page->collectionView()->reloadData();
        stage.page->collectionView()->layoutIfNeeded();
        auto* cell = qobject_cast<BookAtShelfListCell*>(
            stage.page->collectionView()->cellForItem(platform::IndexPath::forItem(1, 0)));
        ASSERT_NE(cell, nullptr);
        platform::EventInjector(&stage.window()).tapView(cell->stateBtn());
        Shelf::settle(0);
        EXPECT_EQ(second->book()->downloadState(), DownloadAssistant::StatePaused);
    }
}

TEST(LocalShelfSearch, TheShelfIgnoresAResultThatIsNotOneOfItsEntries) {
    shelveBook(1, 60);
    SearchStage stage("phone");
    stage.search(QStringLiteral("Book"));
    ASSERT_EQ(stage.page->filteredItems().size(), 1u);
    // A separate object with the same type and id as the shelf's entry. The shelf has to tell them
    // apart by identity, since their keys are equal.
    const auto copy = std::make_shared<BookshelfItem>(*stage.page->filteredItems()[0]);
    DownloadAssistant::setDownloadState(DownloadAssistant::StateRunning, *copy->book());
    stage.shelf().didClickSearchResultItem(copy);
    // Had the shelf treated the copy as a tap on its entry, the running download would now be
    // paused.
    EXPECT_EQ(copy->book()->downloadState(), DownloadAssistant::StateRunning);
}

TEST(LocalShelfSearch, DownloadEventsRefreshTheirRowABookByIdADocumentByItsServerBinding) {
    const MatchingShelf seeded;
    constexpr qint64 kServerID = 9001;
    ASSERT_TRUE(datatest::exec(
        QStringLiteral("INSERT INTO docbind (doc_id, user_pin, server_id) VALUES (?, ?, ?)"),
        {seeded.document, kPin, kServerID}));
    SearchStage stage("phone");
    stage.search(QStringLiteral("abc"));
    // Fixes the row numbers used below: the document is row 0 and book 1 is row 1.
    ASSERT_EQ(keysOf(stage.page->filteredItems()),
              (std::vector<Key>{{BookshelfItem::TypeDocument, seeded.document},
                                {BookshelfItem::TypeBook, 1},
                                {BookshelfItem::TypeBook, 2}}));
    ASSERT_NE(stage.page->downloadMsgHandler(), nullptr);
    const QString documentBefore = stage.stateTitle(0);
    const QString bookBefore = stage.stateTitle(1);

    const auto post = [](const char* name, const QVariantMap& userInfo) {
        platform::NotificationCenter::defaultCenter().post(text(name), {}, userInfo);
        testsupport::processEvents();
    };
    BookModel& book = *stage.page->filteredItems()[1]->book();
    // Both models change behind the rows' backs, with no event posted. The titles read next are
    // still the old ones, so any later change comes from the event.
    DownloadAssistant::setDownloadState(DownloadAssistant::StateRunning, book);
    DownloadAssistant::setDownloadProgress(37.4F, book);
    BookModel& document = *stage.page->filteredItems()[0]->book();
    DownloadAssistant::setDownloadState(DownloadAssistant::StatePaused, document);
    EXPECT_EQ(stage.stateTitle(1), bookBefore) << "nothing told the row yet";

    // The event names book 1 only. Its row turns to 37%, the 37.4 shown without its fraction,
    // while the document's row keeps its old title although its model is already paused.
    post(DownloadEvents::kQVMsgDownloadBookProgress, {{QStringLiteral("bookID"), 1}});
    EXPECT_EQ(stage.stateTitle(1), QStringLiteral("37%"));
    EXPECT_EQ(stage.stateTitle(0), documentBefore);

    // The event carries no document id, only 9001. The docbind row inserted above leads from that
    // number to the document, and so to row 0.
    post(DownloadEvents::kQVMsgDownloadBookPaused, {{QStringLiteral("serverID"), kServerID}});
    EXPECT_EQ(stage.stateTitle(0), text("继续"));

    // Hidden under another page, the page hears no events.
    stage.pageNavigation()->pushViewController(new platform::ViewController, false);
    Shelf::settle();
    // The handler is dropped when the page leaves view, not merely muted, so code that uses it
    // must allow for null.
    EXPECT_EQ(stage.page->downloadMsgHandler(), nullptr);
}

TEST(LocalShelfSearch, AnUnpackingEndRefreshesTheShownRows) {
    shelveBook(1, 60);
    SearchStage stage("phone");
    stage.search(QStringLiteral("Book"));
    ASSERT_EQ(stage.page->filteredItems().size(), 1u);
    BookModel& book = *stage.page->filteredItems()[0]->book();
    DownloadAssistant::setDownloadState(DownloadAssistant::StateWaiting, book);
    ASSERT_NE(stage.stateTitle(0), text("等待"));
    // The notification names no book, so the refresh can't be limited to one row. No events are
    // processed before the title is read: the rows must be refreshed within the post itself or by
    // the layout in stateTitle.
    platform::NotificationCenter::defaultCenter().post(
        text(EpubUnZipperManager::kFailedUnzipNotification));
    EXPECT_EQ(stage.stateTitle(0), text("等待"));
}

} // namespace localshelfsearchvctest
