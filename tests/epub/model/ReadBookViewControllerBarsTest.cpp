// The reading screen's top bar: made with the screen's first render, hidden by the first page
// change, brought back and sent away by a tap in the middle of the page, following the reader
// theme, and its back, bookmark and buy buttons.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "app/ShellManagers.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/ReadBookVCContainer.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/RXDBManager.h"
#include "data/ReadBookmark.h"
#include "epub/Chapter.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Application.h"
#include "platform/views/Window.h"
#include "reader-tools/ReaderNavigationBar.h"
#include "tests/epub/model/PaginationTestBook.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ReaderThemeSupport.h"

#include <QtCore/QFileInfo>
#include <QtCore/QObject>

#include <gtest/gtest.h>

#include <algorithm>

namespace readbookviewcontrollerbarstest {

namespace {

using paginationtest::paragraphsHtml;
using paginationtest::writeBookFolder;
using Key = ReaderManager::ReaderColorKey;

// Longer than the bars take to come or go.
constexpr qint64 kPastTheAnimationMs = 300;

// Records what the screen asks of its delegate, so tests can check it afterwards. The animation
// step is fixed when the object is made. The screen is given a plain pointer to it, so the object
// has to live as long as the screen does.
class Shelf : public QObject, public OpenBookDelegate {
public:
    explicit Shelf(int step = kStepReading)
        : step_(step) {}
    int animationStep() const override { return step_; }
    void onWillCloseCurrentReading(const std::shared_ptr<BookModel>&) override { ++closed; }
    void onNeedAddBookToBookCart(const std::shared_ptr<BookModel>& book) override { toCart = book; }
    int closed = 0;
    std::shared_ptr<BookModel> toCart;

private:
    int step_;
};

// A rendered screen over a two-chapter book held as `source`, opened for `shelf`.
class ReaderBarsTest : public readertheme::ReaderThemeTest {
protected:
    // Opens one book with a fixed ID, so opening twice in a test gives the same book with its
    // stored bookmarks. Call TearDown before opening again: this replaces the shelf first, while
    // an older screen would still point to it.
    void open(qint32 source = BookModel::SourceBought, int step = OpenBookDelegate::kStepReading,
              QSizeF size = QSizeF(375, 667), int chapters = 2) {
        shelf = std::make_unique<Shelf>(step);
        auto book = std::make_shared<BookModel>();
        book->setBookID(71);
        book->setBookSource(source);
        const QFileInfo file(book->fileFullPath());
        // The chapters go into a folder beside the book file, named like it without its last
        // extension, so "x/book.epub" would give "x/book". The chapters all have the same text.
        writeBookFolder(file.dir().filePath(file.completeBaseName()),
                        QStringList(QList<QString>(chapters, paragraphsHtml(20))));
        screen = std::make_unique<ReadBookViewController>(book);
        // The delegate and the view's size are in place before loading starts, so the first render
        // already works with them.
        screen->setDelegate(shelf.get());
        screen->view()->setFrame(QRectF(QPointF(0, 0), size));
        screen->startToLoad();
        // Loading goes on after startToLoad returns. Once setup has finished, one more round of
        // events lets queued work run before a test looks at the bar.
        ASSERT_TRUE(testsupport::waitUntil([&] { return screen->hasFinishedSetup(); }));
        testsupport::processEvents();
        ASSERT_NE(screen->topNaviBar(), nullptr);
    }

    // Some tests call this themselves between two openings, so it must stand being run again, also
    // with no screen left. The screen goes first, then the application's status bar state is put
    // back, since that is shared between tests.
    void TearDown() override {
        screen.reset();
        platform::Application::shared().setStatusBarHidden(false);
        platform::Application::shared().setStatusBarOrientation(
            platform::Application::Orientation::Portrait);
        readertheme::ReaderThemeTest::TearDown();
    }

    // Moves the test clock on instead of waiting. A transition is over once the clock has passed
    // its end, so tests can also stop part of the way by advancing less.
    static void settle() { testsupport::testClock().advance(kPastTheAnimationMs); }
    quint64 liveBookmarks() const {
        return RXDBManager::sharedInstance().bookmarkCountWithEbook(screen->ebookID(),
                                                                    screen->userPin());
    }
    ReaderNavigationBar* bar() const { return screen->topNaviBar(); }

    // Members are destroyed in reverse order, so with the shelf declared first the screen goes
    // before the delegate it points to.
    std::unique_ptr<Shelf> shelf;
    std::unique_ptr<ReadBookViewController> screen;
};

TEST_F(ReaderBarsTest, TheBarComesAndGoesWithATapInTheMiddle) {
    open();
    // Subviews run from back to front, so a higher position means the bar is drawn over the pages.
    const auto views = screen->view()->subviews();
    EXPECT_GT(std::find(views.begin(), views.end(), bar()),
              std::find(views.begin(), views.end(), screen->containerView()))
        << "above the pages";
    EXPECT_TRUE(bar()->isHidden()) << "no paging HUD: the bar waits hidden";
    // The first page shown sends the bars away.
    settle();
    ASSERT_TRUE(screen->isBarsHidden());
    // A hidden bar is parked just above the screen: it is 64 high, so its top is at -64 and its
    // lower edge at 0.
    EXPECT_EQ(bar()->frame(), QRectF(0, -64, 375, 64));
    EXPECT_TRUE(platform::Application::shared().isStatusBarHidden());

    screen->didPressedMiddle();
    // The bar and the status bar show as soon as the tap arrives, but isBarsHidden changes when
    // the movement ends. Code that reads the flag during a transition gets the old state.
    EXPECT_FALSE(bar()->isHidden());
    EXPECT_FALSE(platform::Application::shared().isStatusBarHidden());
    EXPECT_TRUE(screen->isBarsHidden()) << "the flag changes when the bar has arrived";
    settle();
    EXPECT_FALSE(screen->isBarsHidden());
    EXPECT_EQ(bar()->frame(), QRectF(0, 0, 375, 64));

    screen->didPressedMiddle();
    settle();
    EXPECT_TRUE(screen->isBarsHidden());
    EXPECT_EQ(bar()->frame(), QRectF(0, -64, 375, 64));
}

TEST_F(ReaderBarsTest, ShowingShownOrHidingHiddenBarsDoesNothing) {
    open();
    settle();
    screen->hideBars();
    settle();
    EXPECT_TRUE(screen->isBarsHidden());
    screen->setBarsHidden(false, false);
    EXPECT_FALSE(screen->isBarsHidden()) << "without animation at once";
    EXPECT_EQ(bar()->frame().top(), 0);
    // The bar is put 5 points off as a marker. A transition would end with its top at 0, so
    // finding it still at 5 proves that showBars did nothing.
    bar()->setFrame(QRectF(0, 5, 375, 64));
    screen->showBars();
    settle();
    EXPECT_EQ(bar()->frame().top(), 5) << "no transition was run";
    // Unlike showBars, this sets the frame even when the bars are already shown, so it removes the
    // offset.
    screen->resetBarsframe();
    EXPECT_EQ(bar()->frame(), QRectF(0, 0, 375, 64));
}

TEST_F(ReaderBarsTest, BarsTurnedAroundWhileMovingEndWhereTheyWereLastSent) {
    open();
    settle();
    screen->showBars();
    settle();
    ASSERT_FALSE(screen->isBarsHidden());
    // Sent away and called back before they have gone: they stay.
    screen->hideBars();
    // With 100 of the 300 ms gone the bars are still on their way out. The tap must reverse that
    // movement, and the end of the abandoned one must not hide the bars or the status bar
    // afterwards.
    testsupport::testClock().advance(100);
    screen->didPressedMiddle();
    settle();
    EXPECT_FALSE(screen->isBarsHidden());
    EXPECT_EQ(bar()->frame(), QRectF(0, 0, 375, 64));
    EXPECT_FALSE(platform::Application::shared().isStatusBarHidden());
    // And the other way round.
    screen->hideBars();
    settle();
    screen->showBars();
    testsupport::testClock().advance(100);
    screen->hideBars();
    settle();
    // Here showing was cut short by hiding, so the state must be that of the last request, with
    // the bar parked at -64 again.
    EXPECT_TRUE(screen->isBarsHidden());
    EXPECT_EQ(bar()->frame(), QRectF(0, -64, 375, 64));
}

TEST_F(ReaderBarsTest, APageChangeLeavesTheBarsWhenToldOnce) {
    open();
    settle();
    screen->showBars();
    settle();
    // The request holds for one page change: the first turn leaves the bars and clears the flag,
    // and the second turn, with nothing set, hides them.
    screen->setDontAutoHideBars(true);
    screen->tapPressedAtRight(false);
    testsupport::processEvents();
    settle();
    EXPECT_FALSE(screen->isBarsHidden());
    EXPECT_FALSE(screen->dontAutoHideBars());
    screen->tapPressedAtRight(false);
    testsupport::processEvents();
    settle();
    EXPECT_TRUE(screen->isBarsHidden());
}

TEST_F(ReaderBarsTest, NewPageNumbersForTheSamePlaceLeaveTheBarsAlone) {
    // A long book whose count is stopped at once stays incomplete.
    open(BookModel::SourceBought, OpenBookDelegate::kStepReading, QSizeF(375, 667), 60);
    // Stopping the count leaves the page numbers incomplete, the state in which new numbers can
    // still arrive for a place already shown. The assertion below makes sure the count hadn't
    // finished first.
    screen->cancelPageCalculations();
    settle();
    screen->showBars();
    settle();
    ASSERT_FALSE(screen->epub()->hasCompletePagesInfoCalculation());
    // The offset tells whether the relayout kept the place. If it is unchanged no page was turned,
    // so the bars must stay, and the relayout must not leave the one-time request set behind it.
    const qint64 offset = screen->curOffsetInChapter();
    screen->cp_relayoutScrollView();
    settle();
    EXPECT_EQ(screen->curOffsetInChapter(), offset);
    EXPECT_FALSE(screen->isBarsHidden());
    EXPECT_FALSE(screen->dontAutoHideBars());
    // A style change's request to keep the bars waits for its own page change.
    screen->setDontAutoHideBars(true);
    screen->cp_relayoutScrollView();
    // The relayout didn't change the page, so it must not use up the request. Otherwise the page
    // change it was meant for would hide the bars.
    EXPECT_TRUE(screen->dontAutoHideBars());
}

// The bars go in each row; what differs is the status bar. It goes with them on a phone that is
// reading or whose cover is leaving, but stays on a phone at the presented step and on a tablet.
TEST_F(ReaderBarsTest, TheStatusBarGoesWithTheBarsOnlyOnAPhoneAfterTheCover) {
    const struct {
        const char* device;
        int step;
        bool statusBarHidden;
    } cases[] = {
        {"phone", OpenBookDelegate::kStepReading, true},
        {"phone", OpenBookDelegate::kStepCoverLeaving, true},
        {"phone", OpenBookDelegate::kStepPresented, false},
        {"tablet", OpenBookDelegate::kStepReading, false},
    };
    for (const auto& c : cases) {
        // The override lasts until the end of the loop body, and it has to be in force before
        // open, because the screen size passed there is read from the current profile.
        const platform::DeviceProfile::Override device(QString::fromLatin1(c.device));
        open(BookModel::SourceBought, c.step,
             platform::DeviceProfile::current().screenBounds().size());
        settle();
        ASSERT_TRUE(screen->isBarsHidden()) << c.device << c.step;
        EXPECT_EQ(platform::Application::shared().isStatusBarHidden(), c.statusBarHidden)
            << c.device << " step " << c.step;
        EXPECT_EQ(bar()->frame().height(), platform::DeviceProfile::current().isPad() ? 44 : 64);
        // Closing after each row shows the status bar again. Otherwise the hidden state from the
        // first rows would carry over to those that expect it visible.
        TearDown();
    }
}

// Runs the reader presented inside its container in a window, where other screens coming and going
// can also affect the status bar. The result must follow the bars and not whichever screen
// appeared last.
TEST_F(ReaderBarsTest, InItsContainerTheStatusBarSettlesWithTheBars) {
    platform::Window window;
    platform::ViewController root;
    window.makeKeyAndVisible();
    window.setRootViewController(&root);
    root.view()->setFrame(window.bounds());
    window.addSubview(root.view());
    auto book = std::make_shared<BookModel>();
    book->setBookID(72);
    const QFileInfo file(book->fileFullPath());
    writeBookFolder(file.dir().filePath(file.completeBaseName()), {paragraphsHtml(20)});
    // QPointer turns null when the object is deleted, so the test can use the reader without
    // owning it or keeping a dangling pointer.
    QPointer<ReadBookViewController> reader = new ReadBookViewController(book);
    root.presentViewController(new ReadBookVCContainer(reader, &root), false);
    testsupport::processEvents();
    reader->startToLoad();
    ASSERT_TRUE(testsupport::waitUntil([&] { return reader->hasFinishedSetup(); }));
    testsupport::processEvents();
    settle();
    platform::Application& app = platform::Application::shared();
    ASSERT_TRUE(reader->isBarsHidden());
    EXPECT_TRUE(app.isStatusBarHidden());

    // Another screen comes and goes over the reader while the bars are still coming: the
    // status bar ends as the bars do.
    reader->didPressedMiddle();
    // No time passes on the test clock between the tap and the dismissal, so the other screen
    // comes and goes while the bars are moving. The clock is advanced only after it has gone.
    root.presentedViewController()->presentViewController(new platform::ViewController, false);
    testsupport::processEvents();
    root.presentedViewController()->dismissViewControllerAnimated(false);
    testsupport::processEvents();
    settle();
    EXPECT_FALSE(reader->isBarsHidden());
    EXPECT_FALSE(app.isStatusBarHidden());

    reader->didPressedMiddle();
    settle();
    EXPECT_TRUE(app.isStatusBarHidden());
    root.dismissViewControllerAnimated(false);
    testsupport::processEvents();
    // root is declared after window and so is destroyed first. Taking it out here keeps the window
    // from pointing at a controller that no longer exists.
    window.setRootViewController(nullptr);
}

TEST_F(ReaderBarsTest, TurningAPhoneReframesTheBarForItsOrientation) {
    open();
    settle();
    screen->showBars();
    settle();
    platform::Application& app = platform::Application::shared();
    app.setStatusBarOrientation(platform::Application::Orientation::LandscapeLeft);
    screen->view()->setFrame(QRectF(0, 0, 667, 375));
    // The frame is worked out from the orientation and the view's width, so both are changed
    // before this call. Landscape gives 667 by 52 instead of 375 by 64.
    screen->resetBarsframe();
    // Resetting the frame doesn't by itself place the buttons; layout has to run before the back
    // button's position is read.
    bar()->layoutIfNeeded();
    EXPECT_EQ(bar()->frame(), QRectF(0, 0, 667, 52));
    EXPECT_EQ(bar()->existingBackBtn()->frame().top(), 21);
    screen->hideBars();
    settle();
    // The hidden place follows the bar's current height, so here it is -52. Turning back while
    // hidden has to move it to -64: at -52 a bar 64 high would show its lowest 12 points.
    EXPECT_EQ(bar()->frame(), QRectF(0, -52, 667, 52));
    app.setStatusBarOrientation(platform::Application::Orientation::Portrait);
    screen->view()->setFrame(QRectF(0, 0, 375, 667));
    screen->resetBarsframe();
    EXPECT_EQ(bar()->frame(), QRectF(0, -64, 375, 64));
}

TEST_F(ReaderBarsTest, TheBarFollowsTheReaderTheme) {
    ReaderManager& reader = ReaderManager::sharedManager();
    open();
    ASSERT_TRUE(reader.isReadingEpub());
    VNSimpleBtn* back = bar()->existingBackBtn();
    EXPECT_EQ(readertheme::inkOf(back->imgView()->image()), QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(readertheme::inkOf(bar()->backgroundImage()), QColor(0xF2, 0xF2, 0xF2));

    reader.setReaderTheme(2);
    screen->applyChangeableObjs();
    EXPECT_EQ(screen->curTheme(), 2);
    // Red is a marker that the themes checked here don't use. Applying colours would replace it,
    // so finding it after the change from 2 to 3 shows that nothing was applied.
    back->setTintColor(Qt::red);
    reader.setReaderTheme(3);
    screen->applyChangeableObjs();
    EXPECT_EQ(readertheme::inkOf(back->imgView()->image()), QColor(Qt::red))
        << "day to day applies nothing";

    // The screen answers the theme notification on the main queue.
    reader.setReaderTheme(ReaderManager::kNightTheme);
    // applyChangeableObjs isn't called this time. The change reaches the screen through the event
    // queue, and the night colour then replaces the red marker.
    testsupport::processEvents();
    EXPECT_EQ(screen->curTheme(), ReaderManager::kNightTheme);
    EXPECT_EQ(readertheme::inkOf(back->imgView()->image()), QColor(0x69, 0x69, 0x69));
    EXPECT_EQ(readertheme::inkOf(bar()->backgroundImage()), QColor(0, 0, 0));
    EXPECT_EQ(readertheme::inkOf(screen->bookmarkBtn()->imgView()->image()),
              QColor(0x69, 0x69, 0x69));
}

TEST_F(ReaderBarsTest, OnlyABookReadWithoutOwningItHasABuyButton) {
    const struct {
        qint32 source;
        bool buy;
    } cases[] = {
        {BookModel::SourceBought, false},     {BookModel::SourceGift, false},
        {BookModel::SourceDocument, false},   {BookModel::SourceSubscription, true},
        {BookModel::SourceStoreBorrow, true}, {BookModel::SourceTrial, true},
        {BookModel::SourceBuyBorrow, true},
    };
    for (const auto& c : cases) {
        open(c.source);
        // For an owned book the button doesn't exist at all, so existingBuyBtn() is null and has
        // to be checked before use.
        EXPECT_EQ(bar()->existingBuyBtn() != nullptr, c.buy) << c.source;
        if (c.buy) {
            bar()->existingBuyBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
            // The delegate must receive the very book object the screen is showing, not another
            // one with the same ID.
            EXPECT_EQ(shelf->toCart, screen->currentEbook()) << c.source;
        }
        TearDown();
    }
}

TEST_F(ReaderBarsTest, TheBookmarkButtonAddsAndRemovesThePagesBookmark) {
    open();
    BookmarkBtn* bookmark = screen->bookmarkBtn();
    ASSERT_EQ(bookmark, bar()->existingBookMarkBtn());
    EXPECT_FALSE(bookmark->isMarked());
    int notices = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(Chapter::kChapterBookmarksDidChangeNotification), nullptr,
        [&](const platform::Notification&) { ++notices; });
    // Records from opening the book are dropped here, so the two counted at the end come from the
    // two presses of the bookmark button.
    platform::AnalyticsClient::eventsAndPages().clearRecords();

    // One press has to keep five things in step: the button, the ribbon on the page, the stored
    // count, the notification and the screen's own answer about the page.
    bookmark->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_TRUE(bookmark->isMarked());
    EXPECT_NE(screen->pageView(1)->fillBookmarkView(), nullptr);
    EXPECT_EQ(liveBookmarks(), 1);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(screen->currentPageHasBookmark());

    // The next page has none; coming back shows the ribbon and the marked button again.
    screen->tapPressedAtRight(false);
    testsupport::processEvents();
    // The bookmark is still stored but belongs to the page just left, so button and ribbon go by
    // the page now shown and return with the earlier one.
    EXPECT_FALSE(bookmark->isMarked());
    EXPECT_EQ(screen->pageView(1)->fillBookmarkView(), nullptr);
    screen->tapPressedAtLeft(false);
    testsupport::processEvents();
    EXPECT_TRUE(bookmark->isMarked());
    EXPECT_NE(screen->pageView(1)->fillBookmarkView(), nullptr);

    bookmark->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_FALSE(bookmark->isMarked());
    EXPECT_EQ(screen->pageView(1)->fillBookmarkView(), nullptr);
    EXPECT_EQ(liveBookmarks(), 0);
    EXPECT_EQ(notices, 2);

    const auto records = platform::AnalyticsClient::eventsAndPages().records();
    // Adding and removing each leave one record, while the page turns between them leave none.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.back().label, QStringLiteral("图书阅读_书签_PV"));
}

TEST_F(ReaderBarsTest, BookmarksDeletedInTheListLeaveThePage) {
    open();
    screen->bookmarkBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    ASSERT_TRUE(screen->bookmarkBtn()->isMarked());
    const Chapter::Bookmarks stored = screen->curChapter()->bookmarks();
    ASSERT_EQ(stored.size(), 1u);
    // The bookmark is deleted straight in the database, so the screen, its button and the
    // chapter's list still have it until a notification tells them.
    ASSERT_TRUE(RXDBManager::sharedInstance().deleteBookmarkWithID(stored.front()->bookmarkID()));

    const QString changed = QString::fromUtf8(Chapter::kChapterBookmarksDidChangeNotification);
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Only a negative number as the object says the list deleted bookmarks.
    center.post(changed);
    // Neither a post without an object nor one with 0 may clear the page, though the stored
    // bookmark is already gone. With -1 the chapter's list, the button and the ribbon are brought
    // up to date together.
    center.post(changed, platform::NotificationObject::fromValue(0));
    EXPECT_TRUE(screen->bookmarkBtn()->isMarked());
    EXPECT_NE(screen->pageView(1)->fillBookmarkView(), nullptr);
    center.post(changed, platform::NotificationObject::fromValue(-1));
    EXPECT_FALSE(screen->bookmarkBtn()->isMarked());
    EXPECT_EQ(screen->pageView(1)->fillBookmarkView(), nullptr);
    EXPECT_TRUE(screen->curChapter()->bookmarks().empty());
}

TEST_F(ReaderBarsTest, ABookmarkStoredBeforeOpeningShowsOnItsPage) {
    open();
    screen->bookmarkBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    // The first screen is closed completely, so the second opening can know of the bookmark only
    // from what was stored. It must show on its own page and not on the neighbouring one.
    TearDown();
    open();
    EXPECT_TRUE(screen->bookmarkBtn()->isMarked());
    EXPECT_NE(screen->pageView(1)->fillBookmarkView(), nullptr);
    EXPECT_EQ(screen->pageView(2)->fillBookmarkView(), nullptr);
}

// The read-aloud manager as the screen sees it: how many tracks, what it was asked.
class ReadAloud : public ShellManagers {
public:
    explicit ReadAloud(int tracks)
        : tracks_(tracks) {}
    int audioTrackCount() const override { return tracks_; }
    void openAudioStyle() override { ++opened; }
    // The screen is noted just to be compared later; the pointer isn't owned and must not be used
    // once the screen has been closed.
    void setReadAloudScrollView(QObject* screen) override { view = screen; }
    int opened = 0;
    QObject* view = nullptr;

private:
    int tracks_;
};

TEST_F(ReaderBarsTest, WithoutTracksOfItsOwnTheAudioButtonReadsTheBookAloud) {
    auto readAloud = std::make_shared<ReadAloud>(0);
    // The managers are installed before the book is opened, so that the track count is already
    // known when the bar and its audio button are made.
    ShellManagers::install(readAloud);
    open();
    ReaderAudioBtn* audio = bar()->existingAudioBtn();
    ReaderSearchBtn* search = bar()->existingSearchBtn();
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(search, nullptr);
    // Positions are valid after layout. The search button ends up 40 points to the left of the
    // audio button, at 247 against 287.
    bar()->layoutIfNeeded();
    EXPECT_EQ(audio->frame().left(), 287);
    EXPECT_EQ(search->frame().left(), 247);
    EXPECT_EQ(audio->btnImage().qimage(),
              platform::Image::named(QStringLiteral("Reader_Btn_Read")).qimage());
    // A template image is drawn in the button's tint, so the night theme can recolour it through
    // tintColor without another picture.
    EXPECT_TRUE(audio->btnImage().isTemplate());
    audio->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(readAloud->opened, 1);
    EXPECT_EQ(readAloud->view, screen.get());

    ReaderManager::sharedManager().setReaderTheme(ReaderManager::kNightTheme);
    screen->applyChangeableObjs();
    EXPECT_EQ(audio->tintColor(), QColor(0x69, 0x69, 0x69));
    EXPECT_EQ(search->tintColor(), QColor(0x69, 0x69, 0x69));
    // The first screen is closed before the managers are exchanged, so the second opening picks
    // its button picture afresh from a count of 2.
    TearDown();

    ShellManagers::install(std::make_shared<ReadAloud>(2));
    open();
    EXPECT_EQ(bar()->existingAudioBtn()->btnImage().qimage(),
              platform::Image::named(QStringLiteral("Reader_Btn_Audio")).qimage())
        << "the book's own tracks keep the audio button";
    // The installed managers are shared, so they are taken out again and don't reach later tests.
    ShellManagers::install(nullptr);
}

// The screen doesn't close itself: the button passes the request to the delegate, and one press
// must lead to exactly one call.
TEST_F(ReaderBarsTest, TheBackButtonCloses) {
    open();
    bar()->existingBackBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(shelf->closed, 1);
}

} // namespace

} // namespace readbookviewcontrollerbarstest
