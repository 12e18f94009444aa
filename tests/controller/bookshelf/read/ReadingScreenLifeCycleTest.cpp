// The reading screen in its container, as a person meets it: keys that turn pages, coming back
// to the screen at the same or another size, theme changes between day themes and into the
// night, memory warnings, the status bar beside hidden bars, two-finger drags, the reading time
// that earns points, and turns that wait for the page they need to be counted.

#include "controller/bookshelf/read/ReadBookVCContainer.h"
#include "controller/bookshelf/read/ReadBookViewController.h"

#include "app/RXADDCorners.h"
#include "app/ShellManagers.h"
#include "controller/bookshelf/read/EpubContentViewContainer.h"
#include "controller/bookshelf/read/OpenBookDelegate.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/EBookReadProgress.h"
#include "data/RXDBManager.h"
#include "data/UserPinProvider.h"
#include "epub/Chapter.h"
#include "epub/ChapterPagesInfo.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Image.h"
#include "platform/views/KeyCommand.h"
#include "platform/views/Screen.h"
#include "platform/views/ShapeLayer.h"
#include "platform/views/View.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "tests/controller/bookshelf/read/PresentedScreen.h"
#include "tests/epub/model/PaginationTestBook.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QObject>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtWidgets/QGraphicsView>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace readingscreenlifecycletest {

namespace {

using paginationtest::paragraphsHtml;
using paginationtest::writeBookFolder;

// The shelf at a fixed step of its cover animation.
class Shelf : public QObject, public OpenBookDelegate {
public:
    // The step is fixed for the object's life, so a screen that asks gets the same answer at any
    // time and a case can test one stage of the animation by itself.
    explicit Shelf(int step)
        : step_(step) {}
    int animationStep() const override { return step_; }

private:
    int step_;
};

// A screen whose catalogue and notes panels are only counted.
class CountingScreen : public ReadBookViewController {
public:
    using ReadBookViewController::ReadBookViewController;
    // Neither override calls the base class, so a drag that should open a panel only raises a
    // number and nothing comes up over the page. That lets one test send several drags in a row to
    // the same screen.
    void onTapCatalogBtn() override { ++catalogue; }
    void onTapNotesButton() override { ++notes; }
    int catalogue = 0;
    int notes = 0;
};

// A store book of the given chapters, unpacked where the screen looks for it.
std::shared_ptr<BookModel> storeBook(qint64 bookID, const QStringList& bodies) {
    // The chapters go into a folder beside the book's file, named after the file without its last
    // suffix: for a file "a.b" the folder is "a". The path comes from the book itself, so the ID
    // has to be set before it is asked for.
    auto book = std::make_shared<BookModel>();
    book->setBookID(bookID);
    const QFileInfo file(book->fileFullPath());
    writeBookFolder(file.dir().filePath(file.completeBaseName()), bodies);
    return book;
}

// A window whose root presents the screen in its container.
using Presented = PresentedScreen<CountingScreen>;

// The shelf with its opened cover over the presented screen: it records whether the screen's
// page showed its text when the screen had the cover taken away.
class CoverShelf : public QObject, public OpenBookDelegate {
public:
    int animationStep() const override { return step; }
    // Moves the step on to reading before it looks at the page, and counts the call so that a
    // second slide shows up as a wrong number. The middle slot, pageView(1), is the shown page.
    // With no screen set or no page there, the result is false rather than a crash.
    void slideCoverToHide() override {
        ++slides;
        step = kStepReading;
        const RXAttribtedTextView* page = screen ? screen->pageView(1) : nullptr;
        drawnAtSlide = page && page->isContentDrawn();
    }
    int step = kStepPresented;
    int slides = 0;
    bool drawnAtSlide = false;
    // Has to be set by the test before the screen opens, since the slide reads it. As a QPointer
    // it turns null if the screen is destroyed first.
    QPointer<ReadBookViewController> screen;
};

// One frame of the screen as its view paints it: a tiled page asks for the tiles it lacks.
void paintScreenFrame() {
    // Renders into an image that is then thrown away: the painting itself is what matters, because
    // it makes the page ask for its content. The fatal assertion returns from this helper only, so
    // a calling loop would go on after it.
    QGraphicsView* view = platform::Screen::mainScreen().view();
    ASSERT_NE(view, nullptr);
    QImage frame(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view->viewport()->render(&frame);
}

// Turns paragraph counts into chapter bodies, one for each number: {30, 20} gives a book of two
// chapters, the first of 30 paragraphs and the second of 20. The counts decide how many pages a
// test has to turn through.
QStringList chapters(std::initializer_list<int> paragraphs) {
    QStringList bodies;
    for (const int count : paragraphs) {
        bodies << paragraphsHtml(count);
    }
    return bodies;
}

} // namespace

// ---- The container ----

TEST(ReadBookVCContainer, TurnsOnlyWhenAskedAndAsTheRotationLockSays) {
    // Built without a screen, since the answers about rotation come from the container's own flag
    // and the reader's lock.
    ReadBookVCContainer container;
    using VC = platform::ViewController;
    EXPECT_FALSE(container.shouldAutorotate());
    EXPECT_EQ(container.supportedInterfaceOrientations(), unsigned(VC::MaskPortrait));
    container.setNeedAutoRotation(true);
    EXPECT_TRUE(container.shouldAutorotate());
    EXPECT_EQ(container.supportedInterfaceOrientations(), unsigned(VC::MaskAllButUpsideDown));
    // The direction is stored first and the lock switched on after it. Rotation is still allowed
    // at this point, so the single orientation returned below comes from the lock and not from the
    // flag.
    ReaderManager::setLockedDirection(VC::MaskLandscapeLeft);
    ReaderManager::setDirectionLocked(true);
    EXPECT_EQ(container.supportedInterfaceOrientations(), unsigned(VC::MaskLandscapeLeft));
    // The lock is set through static functions and does not belong to this container, so it would
    // outlast the test if it were left on.
    ReaderManager::setDirectionLocked(false);
}

TEST(ReadBookVCContainer, APhoneFillsItAndATabletKeepsTheStatusBarStrip) {
    // On the tablet the screen starts 20 below the top and loses that much height: 1024 - 20 =
    // 1004. On the phone it has the same rectangle as the container.
    const struct {
        const char* device;
        QRectF bounds;
        QColor background;
        QRectF screenFrame;
        bool rounded;
    } cases[] = {
        {"phone", {0, 0, 375, 667}, QColor(252, 252, 252), {0, 0, 375, 667}, false},
        {"tablet", {0, 0, 768, 1024}, QColor(Qt::black), {0, 20, 768, 1004}, true},
    };
    for (const auto& c : cases) {
        // The profile is set before the screen and the container are made, so that both are built
        // for the device of this case.
        ASSERT_TRUE(platform::DeviceProfile::setCurrent(QString::fromLatin1(c.device)));
        auto* screen = new platform::ViewController; // the container takes it
        ReadBookVCContainer container(screen);
        container.view()->setFrame(c.bounds);
        // The layout is forced here, without going through the event loop, so the frames can be
        // read on the next lines.
        container.view()->setNeedsLayout();
        container.view()->layoutIfNeeded();
        EXPECT_EQ(container.view()->backgroundColor(), c.background) << c.device;
        EXPECT_EQ(screen->view()->frame(), c.screenFrame) << c.device;
        // No mask (it would redraw the screen off screen every frame): covers round the
        // tablet's top corners, above the screen, in the background colour.
        EXPECT_EQ(screen->view()->maskView(), nullptr) << c.device;
        // Index 0 is the left cover and index 1 the right one, the same order as in the expected
        // frames below. Both are null on a phone.
        platform::ShapeLayer* covers[2] = {container.leftCornerCover(),
                                           container.rightCornerCover()};
        const qreal r = RXADDCorners::kCornerRadius;
        // Squares with sides of one corner radius in the screen's top corners. On the tablet they
        // start at (0, 20) and (768 - r, 20), so they follow the screen's top edge and not the
        // container's.
        const QRectF coverFrames[2] = {{c.screenFrame.left(), c.screenFrame.top(), r, r},
                                       {c.screenFrame.right() - r, c.screenFrame.top(), r, r}};
        for (int side = 0; side < 2; ++side) {
            // Compares whether a cover exists with whether one is expected. It is fatal because
            // the checks after it use the pointer.
            ASSERT_EQ(covers[side] != nullptr, c.rounded) << c.device;
            if (!c.rounded) {
                continue;
            }
            EXPECT_EQ(covers[side]->frame(), coverFrames[side]) << side;
            EXPECT_EQ(covers[side]->fillColor(), c.background) << side;
            EXPECT_EQ(covers[side]->superview(), container.view()) << side;
            // The outer corner point is covered, the inner one is the screen's.
            EXPECT_TRUE(covers[side]->path().contains(side == 0 ? QPointF(0.3, 0.3)
                                                                : QPointF(r - 0.3, 0.3)));
            // The path is in the cover's own coordinates, so the two sides mirror each other. For
            // the left cover the outer corner is near (0, 0) and the screen's side near (r, r);
            // for the right cover they are near (r, 0) and (0, r).
            EXPECT_FALSE(covers[side]->path().contains(side == 0 ? QPointF(r - 0.3, r - 0.3)
                                                                 : QPointF(0.3, r - 0.3)));
        }
        if (c.rounded) {
            const auto subviews = container.view()->subviews();
            // Gives a view's position in the container's list of subviews. A higher position means
            // it lies above the views before it, which is how the covers are shown to be over the
            // screen.
            const auto at = [&](platform::View* v) {
                return std::find(subviews.begin(), subviews.end(), v) - subviews.begin();
            };
            EXPECT_GT(at(covers[0]), at(screen->view()));
            EXPECT_GT(at(covers[1]), at(screen->view()));
            // Another size (the device turned) takes the covers to the new corners, once.
            container.view()->setFrame(QRectF(0, 0, c.bounds.height(), c.bounds.width()));
            container.view()->setNeedsLayout();
            container.view()->layoutIfNeeded();
            // Width and height have changed places, so the container is now 1024 wide and the
            // right cover starts at 1024 - r. Its top stays at 20, because the strip for the
            // status bar does not turn with the size.
            EXPECT_EQ(covers[1]->frame(), QRectF(c.bounds.height() - r, c.screenFrame.top(), r, r));
            // The same number of subviews as before means that the second layout moved the covers
            // it had and did not add another pair.
            EXPECT_EQ(container.view()->subviews().size(), subviews.size());
        }
        EXPECT_EQ(container.childViewControllerForStatusBarStyle(), screen);
    }
    // The profile is set for the whole process, and the last case left it on the tablet.
    platform::DeviceProfile::resetCurrent();
}

// ---- Keys ----

TEST(ReadingScreenLifeCycle, ArrowPageAndSpaceKeysTurnPagesWhileTheScreenShows) {
    Presented shown(storeBook(71, chapters({30, 20})));
    ASSERT_TRUE(shown.open());
    CountingScreen& screen = *shown.screen;
    platform::KeyCommands& keys = platform::KeyCommands::shared();
    // Each entry gives the page index expected after the key, counted on from the one before. From
    // page 0 the three forward keys reach 1, 2 and 3, then the two backward keys return to 2 and
    // 1. The order therefore matters, and the first chapter must have at least four pages.
    const struct {
        int key;
        qint64 page;
    } presses[] = {
        {Qt::Key_Right, 1}, {Qt::Key_Space, 2},  {Qt::Key_PageDown, 3},
        {Qt::Key_Left, 2},  {Qt::Key_PageUp, 1},
    };
    for (const auto& press : presses) {
        // The result says whether a command took the key. It is checked apart from the page, so an
        // ignored key and a turn that went wrong give different failures.
        EXPECT_TRUE(keys.handleKey(press.key, Qt::NoModifier)) << press.key;
        Presented::settle();
        // The turn may need more than one round of events and animation, so the page index is
        // polled until it arrives and not read once.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            Presented::settle();
            return screen.curPageIdxInChapter() == press.page;
        })) << press.key;
    }
    // A screen over the reader takes the keys with it.
    shown.container->presentViewController(new platform::ViewController, false);
    testsupport::processEvents();
    // The presented controller is empty and has no key commands of its own, so a key that is still
    // taken here could only have reached the reader underneath.
    EXPECT_FALSE(keys.handleKey(Qt::Key_Right, Qt::NoModifier));
    shown.container->dismissViewControllerAnimated(false);
    testsupport::processEvents();
    EXPECT_TRUE(keys.handleKey(Qt::Key_Right, Qt::NoModifier));
}

// ---- Coming back ----

TEST(ReadingScreenLifeCycle, ComingBackAtTheSameSizeKeepsThePagination) {
    Presented shown(storeBook(72, chapters({30, 20, 10})));
    ASSERT_TRUE(shown.open());
    CountingScreen& screen = *shown.screen;
    // The wait for the whole book's total comes first. Otherwise a first count still running could
    // be mistaken for a new one after the return.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen.totalPageCount() > 0; }, 20000));
    // Leaves the first page, so a return that fell back to the start of the book would be noticed.
    screen.tapPressedAtRight(false);
    Presented::settle();
    const qint64 chapter = screen.curChapterID();
    const qint64 offset = screen.curOffsetInChapter();
    // The shared pointer is kept, not just the address. While it is held, a new pagination cannot
    // be given the same address, so equal pointers later really mean the same object.
    const std::shared_ptr<ChapterPagesInfo> pages = screen.curChapter()->pagesInfo();
    const qint64 total = screen.totalPageCount();

    shown.container->presentViewController(new platform::ViewController, false);
    testsupport::processEvents();
    EXPECT_EQ(screen.contentRect(), screen.view()->bounds());
    shown.container->dismissViewControllerAnimated(false);
    testsupport::processEvents();

    EXPECT_EQ(screen.curChapterID(), chapter);
    EXPECT_EQ(screen.curOffsetInChapter(), offset);
    EXPECT_EQ(screen.curChapter()->pagesInfo(), pages) << "nothing is paginated again";
    // An empty queue rules out a count that has been started but has not yet replaced the pages
    // compared above.
    EXPECT_EQ(screen.onLoadCalcQueue()->operationCount(), 0);
    EXPECT_EQ(screen.totalPageCount(), total);
}

TEST(ReadingScreenLifeCycle, ComingBackAtAnotherSizePaginatesAgainAtTheSamePlace) {
    Presented shown(storeBook(73, chapters({30, 20})));
    ASSERT_TRUE(shown.open());
    CountingScreen& screen = *shown.screen;
    // Two turns in portrait put the place well inside the chapter. At offset 0 the page that holds
    // the place would be the first one at any size, and the range check below would prove little.
    screen.tapPressedAtRight(false);
    Presented::settle();
    screen.tapPressedAtRight(false);
    Presented::settle();
    const qint64 chapter = screen.curChapterID();
    const qint64 offset = screen.curOffsetInChapter();
    // The read style differs between the two sizes and is compared with the type of a pagination,
    // so the portrait value can tell old pages from new ones.
    const qint64 portraitStyle = ReaderManager::sharedManager().readStyle();
    // The bars are brought up on purpose, because an ordinary page change hides them. The clock is
    // moved on so that their animation is over before the flag is read.
    screen.showBars();
    testsupport::testClock().advance(300);
    ASSERT_FALSE(screen.isBarsHidden());

    shown.container->presentViewController(new platform::ViewController, false);
    testsupport::processEvents();
    // Turned while another screen showed.
    platform::Application::shared().setStatusBarOrientation(
        platform::Application::Orientation::LandscapeLeft);
    // The size changes while the reader is covered, so the reader has to discover it on its return
    // and not through a layout of its own while showing.
    shown.container->view()->setFrame(QRectF(0, 0, 667, 375));
    shown.container->view()->layoutIfNeeded();
    shown.container->dismissViewControllerAnimated(false);
    testsupport::processEvents();
    // Two conditions are needed: the chapter must have pages of another style, and the queue must
    // be empty. The first alone could hold while other chapters are still being counted.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return screen.curChapter()->pagesInfo()->type() != portraitStyle &&
               screen.onLoadCalcQueue()->operationCount() == 0;
    }));
    testsupport::processEvents();

    EXPECT_NE(ReaderManager::sharedManager().readStyle(), portraitStyle);
    EXPECT_EQ(screen.curChapterID(), chapter);
    EXPECT_EQ(screen.curOffsetInChapter(), offset);
    RXAttribtedTextView* page = screen.pageView(1);
    EXPECT_EQ(page->platform::View::frame().size(), screen.view()->bounds().size());
    // The shown page holds the place.
    const platform::TextRange range =
        screen.curChapter()->getRangeWithPageIdx(screen.curPageIdxInChapter());
    // The landscape pages break at other points, so the shown page need not start at the
    // remembered offset. It has to contain it: for an offset of 500, a page that starts at 420 and
    // is 200 long fits, since 420 <= 500 < 620.
    EXPECT_EQ(qint64(page->offsetInChapter()), qint64(range.location));
    EXPECT_LE(qint64(range.location), offset);
    EXPECT_GT(qint64(range.location + range.length), offset);
    // The page change that followed the style change left the bars as they were and used the
    // flag up; the next one hides them again.
    testsupport::testClock().advance(300);
    EXPECT_FALSE(screen.isBarsHidden()) << "the style change leaves the bars as they are";
    // The flag works for one page change only. If it stayed set, later turns would leave the bars
    // standing over the page.
    EXPECT_FALSE(screen.dontAutoHideBars());
    // The orientation belongs to the shared application object and not to this screen, so it is
    // put back by hand.
    platform::Application::shared().setStatusBarOrientation(
        platform::Application::Orientation::Portrait);
}

// ---- Theme ----

TEST(ReadingScreenLifeCycle, DayToDayThemesThePagesOnlyAndTheNightRebuildsThePanels) {
    ReaderManager& hub = ReaderManager::sharedManager();
    // Set before the screen exists, so that it opens in theme 1 and the first step below is a real
    // change.
    hub.setReaderTheme(1);
    Presented shown(storeBook(74, chapters({10})));
    ASSERT_TRUE(shown.open());
    CountingScreen& screen = *shown.screen;
    testsupport::processEvents();
    EXPECT_EQ(screen.curTheme(), 1);
    // Puts an empty controller on each side. The panels have no content because the test only asks
    // whether a theme change drops them.
    const auto preloadPanels = [&] {
        shown.container->preloadViewController(new platform::ViewController(shown.container),
                                               platform::SidePanelController::Side::Left);
        shown.container->preloadViewController(new platform::ViewController(shown.container),
                                               platform::SidePanelController::Side::Right);
    };
    // Counts the sides that hold a controller, so the result runs from 0 to 2. The steps below
    // expect both or neither.
    const auto panels = [&] {
        return int(shown.container->controllerForSide(platform::SidePanelController::Side::Left) !=
                   nullptr) +
               int(shown.container->controllerForSide(platform::SidePanelController::Side::Right) !=
                   nullptr);
    };
    preloadPanels();
    // The order of the steps is part of the test. Themes 2 and 3 follow another day theme and keep
    // both panels, while the night drops them. The last step expects 0 as well: the loop has
    // filled both sides again by then, so leaving the night drops the panels just as entering it
    // does.
    const struct {
        qint64 theme;
        int panelsLeft;
        bool dimming;
        platform::Application::StatusBarStyle statusBar;
    } steps[] = {
        {2, 2, false, platform::Application::StatusBarStyle::Default},
        {3, 2, false, platform::Application::StatusBarStyle::Default},
        {ReaderManager::kNightTheme, 0, true, platform::Application::StatusBarStyle::LightContent},
        {1, 0, false, platform::Application::StatusBarStyle::Default},
    };
    for (const auto& step : steps) {
        hub.setReaderTheme(step.theme);
        testsupport::processEvents();
        EXPECT_EQ(screen.curTheme(), step.theme);
        EXPECT_EQ(panels(), step.panelsLeft) << step.theme;
        EXPECT_EQ(platform::Screen::mainScreen().wantsSoftwareDimming(), step.dimming);
        EXPECT_EQ(platform::Application::shared().statusBarStyle(), step.statusBar);
        // The shown page and both its neighbours must change together. A neighbour left in the old
        // theme would show up at the next turn.
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(screen.pageView(n)->backgroundOption(), step.theme) << step.theme;
        }
        // Fills the sides again after a drop, so that the next step starts with two panels and its
        // 0 is a result and not a leftover.
        if (panels() == 0) {
            preloadPanels();
        }
    }
}

// ---- Memory ----

TEST(ReadingScreenLifeCycle, AMemoryWarningKeepsOnlyTheChaptersNextToThePage) {
    Presented shown(storeBook(75, chapters({8, 8, 8, 8, 8})));
    ASSERT_TRUE(shown.open());
    CountingScreen& screen = *shown.screen;
    // The whole count over, in the background too: a count still running when the place moves
    // on lets go of the chapters it finishes far from the new place.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // The background counts have queues of their own, kept apart from the on-load queue,
            // so all of them have to be empty as well.
            const auto queues = screen.queueDict();
            return screen.totalPageCount() > 0 && screen.onLoadCalcQueue()->operationCount() == 0 &&
                   std::all_of(queues.begin(), queues.end(), [](const auto& entry) {
                       return entry.second->operationCount() == 0;
                   });
        },
        20000));
    // The jump to chapter 4 brings that chapter's pages into memory, and the jump to chapter 1
    // then leaves it far from the place. This gives the warning something to let go of.
    screen.scrollToPosition(4, 0, true);
    screen.scrollToPosition(1, 0, true);
    testsupport::processEvents();
    const qint64 style = ReaderManager::sharedManager().readStyle();
    const EPub::Chapters all = screen.epub()->chapterAry();
    // Without this the check after the warning could pass for chapter 4 only because its pages had
    // never been loaded.
    ASSERT_TRUE(all[4]->hasLoadPagesInfoInMemory(style));
    // The warning is given to the root controller and not to the screen, so it also has to find
    // its way down to the presented reader.
    shown.root.receiveMemoryWarning();
    testsupport::processEvents();
    for (size_t c = 0; c < all.size(); ++c) {
        // With the place in chapter 1, its neighbours are 0 and 2. Chapters 0, 1 and 2 therefore
        // keep their pages, and 3 and 4 lose theirs.
        EXPECT_EQ(all[c]->hasLoadPagesInfoInMemory(style), c <= 2) << c;
    }
    EXPECT_EQ(screen.curChapterID(), 1);
}

// ---- The shelf's cover ----

// The cover leaves the screen with its first page drawn, never over an empty page; the rest of
// the book is counted once it has gone.
TEST(ReadingScreenLifeCycle, TheShelfsCoverLeavesOnceTheFirstPageIsDrawn) {
    // Declared before the presented screen, so it is destroyed after it and the screen never holds
    // a delegate that is gone.
    CoverShelf shelf;
    Presented shown(storeBook(77, chapters({30, 20, 10})), &shelf);
    // Set before the screen opens, because the shelf reads it the moment the cover is taken away.
    shelf.screen = shown.screen;
    ASSERT_TRUE(shown.open());
    // Frames painted one test millisecond apart, as a screen paints them.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // Painting makes the page ask for what it lacks, the clock moves any timers on, and the
        // events then deliver what is ready. Each part of the round is needed for the cover to
        // leave through drawing.
        paintScreenFrame();
        testsupport::testClock().advance(1);
        testsupport::processEvents();
        return shelf.slides > 0;
    }));
    // Exactly one slide: the loop ends at the first, and a screen that asked twice in the same
    // round would show 2 here.
    EXPECT_EQ(shelf.slides, 1);
    EXPECT_TRUE(shelf.drawnAtSlide) << "the page showed its text as the cover left";
    EXPECT_FALSE(shown.screen->coverWaitsForShownPage());
    // The page labels stay hidden until the book has been counted, so their appearance serves as
    // the sign that the count has run.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !shown.screen->arePageLblsHidden(); }, 20000))
        << "the book is counted after the cover has gone";
}

// Under the flying cover the first page is drawn before anything paints the screen; as the
// cover comes to rest it leaves at once over the drawn page, and the book is counted then.
TEST(ReadingScreenLifeCycle, UnderTheFlyingCoverTheFirstPageIsDrawnAheadAndShowsAsItRests) {
    CoverShelf shelf;
    // Set before the screen opens, so that the screen finds the cover still in flight when it
    // loads its first page.
    shelf.step = OpenBookDelegate::kStepFlying;
    Presented shown(storeBook(79, chapters({30, 20, 10})), &shelf);
    shelf.screen = shown.screen;
    shown.screen->view()->setHidden(true); // not on the screen while the cover flies
    ASSERT_TRUE(shown.open());
    // Unlike the test before it, this loop never paints a frame, so the page can only be drawn by
    // work the screen starts on its own.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        const RXAttribtedTextView* page = shown.screen->pageView(1);
        return page && page->isContentDrawn();
    })) << "the first page is drawn under the flying cover";
    // The page is ready but the cover is still flying: being drawn is not enough to have it taken
    // away, and nothing is waiting for a paint either.
    EXPECT_EQ(shelf.slides, 0);
    EXPECT_FALSE(shown.screen->coverWaitsForShownPage());

    // The step changes before the screen is asked, since the screen decides by the delegate's
    // current step.
    shelf.step = OpenBookDelegate::kStepPresented;
    shown.screen->view()->setHidden(false);
    // True means that the cover was taken away during this call. No events run between here and
    // the count of slides, so the slide has to happen directly and not later from the queue.
    EXPECT_TRUE(shown.screen->takesCoverAwayAtFirstPage());
    EXPECT_EQ(shelf.slides, 1);
    EXPECT_TRUE(shelf.drawnAtSlide) << "the page showed its text as the cover left";
    EXPECT_TRUE(testsupport::waitUntil([&] { return !shown.screen->arePageLblsHidden(); }, 20000))
        << "the book is counted after the cover has gone";
}

// A page that is never drawn (nothing paints the screen) holds the cover half a second at
// most.
TEST(ReadingScreenLifeCycle, ACoverWhosePageIsNotDrawnLeavesAfterHalfASecond) {
    CoverShelf shelf;
    Presented shown(storeBook(78, chapters({30, 20})), &shelf);
    shelf.screen = shown.screen;
    shown.screen->view()->setHidden(true); // never painted
    ASSERT_TRUE(shown.open());
    // Makes sure that the screen has begun to wait. Without it, a cover that left early or was
    // never waited for would make the timing below meaningless.
    ASSERT_TRUE(shown.screen->coverWaitsForShownPage());
    // Stops one millisecond short of the limit, where the cover must still be there, and then adds
    // the last one. The two checks together pin the limit to the exact millisecond.
    testsupport::testClock().advance(ReadBookViewController::kFirstPageDrawWaitMs - 1);
    testsupport::processEvents();
    EXPECT_EQ(shelf.slides, 0);
    testsupport::testClock().advance(1);
    testsupport::processEvents();
    EXPECT_EQ(shelf.slides, 1);
    EXPECT_FALSE(shown.screen->coverWaitsForShownPage());
}

// ---- Status bar ----

TEST(ReadingScreenLifeCycle, HiddenBarsTakeTheStatusBarOnlyOnAPhoneOnceTheCoverLeaves) {
    // The first three cases follow the phone through the steps and find the change where the cover
    // starts to leave. The tablet is tried at the reading step, where a phone would hide the
    // status bar, so the device alone makes the difference.
    const struct {
        const char* device;
        int step;
        bool statusBarHidden;
    } cases[] = {
        {"phone", OpenBookDelegate::kStepPresented, false},
        {"phone", OpenBookDelegate::kStepCoverLeaving, true},
        {"phone", OpenBookDelegate::kStepReading, true},
        {"tablet", OpenBookDelegate::kStepReading, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(platform::DeviceProfile::setCurrent(QString::fromLatin1(c.device)));
        // The status bar belongs to the shared application. It is made visible before each case,
        // so a hidden bar from the case before cannot pass for this one's result.
        platform::Application::shared().setStatusBarHidden(false);
        Shelf shelf(c.step);
        auto book = storeBook(76, chapters({4}));
        platform::Window window;
        window.makeKeyAndVisible();
        platform::ViewController root;
        window.setRootViewController(&root);
        auto* screen = new CountingScreen(book);
        // The delegate and the hidden bars are both set before the screen is presented, because
        // the status bar is worked out from them when it appears.
        screen->setDelegate(&shelf);
        screen->setIsBarsHidden(true);
        auto* container = new ReadBookVCContainer(screen, &root);
        root.presentViewController(container, false);
        testsupport::processEvents();
        EXPECT_EQ(screen->prefersStatusBarHidden(), c.statusBarHidden) << c.device << c.step;
        // The line before checks what the screen asks for; this one checks that the request went
        // through the container and reached the application.
        EXPECT_EQ(platform::Application::shared().isStatusBarHidden(), c.statusBarHidden)
            << c.device << " step " << c.step;
        root.dismissViewControllerAnimated(false);
        testsupport::processEvents();
        // The root is declared after the window and so is destroyed first. The window has to let
        // go of it before that.
        window.setRootViewController(nullptr);
    }
    platform::DeviceProfile::resetCurrent();
    platform::Application::shared().setStatusBarHidden(false);
}

// ---- Two fingers ----

TEST(ReadingScreenLifeCycle, TwoFingerDragsOpenAPanelOnlyWhenLongAndSideways) {
    // The results fit one rule: the two distances together must be more than 80, and the sideways
    // one the larger. (50, 40) makes 90 and opens a panel, (40, 30) makes 70 and does not, and
    // (-81, 0) passes where (80, 0) just fails. (40, 50) and (45, 45) are long enough but not
    // sideways enough. The sign of the result follows the sideways direction, and up or down makes
    // no difference.
    const struct {
        QPointF translation;
        int panel;
    } cases[] = {
        {{50, 40}, 1}, {{40, 30}, 0},  {{-50, 40}, -1}, {{50, -40}, 1},
        {{40, 50}, 0}, {{-81, 0}, -1}, {{80, 0}, 0},    {{45, 45}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BaseReadBookVC::twoFingerDragPanel(c.translation), c.panel)
            << c.translation.x() << "," << c.translation.y();
    }
}

TEST(ReadingScreenLifeCycle, TwoFingersOnThePageOpenTheCatalogueAndChangeTheBrightness) {
    ReaderManager::sharedManager().setTpAnimationType(3); // no pan of its own
    Presented shown(storeBook(77, chapters({10})));
    ASSERT_TRUE(shown.open());
    CountingScreen& screen = *shown.screen;
    platform::EventInjector fingers(&shown.window);
    // About the middle of a 375 by 667 page, which leaves room for the drags in each direction.
    const QPointF centre(187, 333);

    fingers.drag(centre, centre + QPointF(50, 40), 300, 10, 2);
    Presented::settle();
    EXPECT_EQ(screen.catalogue, 1);
    // Too short at 40 + 30 = 70, so the count must stay at the 1 left by the drag before it.
    fingers.drag(centre, centre + QPointF(40, 30), 300, 10, 2);
    Presented::settle();
    EXPECT_EQ(screen.catalogue, 1);
    EXPECT_EQ(screen.notes, 0);
    // To the left and long enough at 60 + 40 = 100, so it opens the notes and not the catalogue.
    fingers.drag(centre, centre + QPointF(-60, 40), 300, 10, 2);
    Presented::settle();
    EXPECT_EQ(screen.notes, 1);

    // Up by a quarter of the height: a quarter brighter, step by step, and stored.
    platform::EventInjector::setBrightness(0.5);
    const qreal height = screen.containerView()->bounds().height();
    fingers.drag(centre, centre - QPointF(0, height / 4), 300, 20, 2);
    Presented::settle();
    // The change is added up from many small moves, so a tiny rounding error is allowed.
    EXPECT_NEAR(platform::Screen::mainScreen().brightness(), 0.75, 1e-6);
    // A brightness chosen by hand stops the reader from following the system's value, and the
    // chosen one is stored for it.
    EXPECT_FALSE(ReaderManager::sharedManager().useSystemBrightness());
    EXPECT_NEAR(ReaderManager::currentBrightness(), platform::Screen::mainScreen().brightness(),
                1e-9);
    EXPECT_EQ(screen.catalogue + screen.notes, 2) << "a vertical drag opens nothing";
}

// ---- Reading time ----

namespace {

class PointsManagers : public ShellManagers {
public:
    // The minutes of reading that earn points. Zero stands for a value that is not known yet,
    // which makes the screen ask for it.
    qint64 needReadTime() const override { return need; }
    void getReadTimeForScore() override { ++asked; }
    // Only records the claim, so a test can check both that there was one and what it carried.
    void readTimeGetScoreWith(qint64 bookId, qint64 minutes) override {
        claims.emplace_back(bookId, minutes);
    }
    qint64 need = 1;
    int asked = 0;
    std::vector<std::pair<qint64, qint64>> claims;
};

class LoggedIn : public UserPinProvider {
public:
    QString currentUserPin() const override { return QStringLiteral("reader"); }
    bool isLoggedIn() const override { return loggedIn; }
    // Can be changed while the test runs, so a user can log out between the moment a claim is
    // prepared and the moment it is made.
    bool loggedIn = true;
};

} // namespace

TEST(ReadingScreenLifeCycle, OnlyMoreThanTheNeededReadingTimeClaimsPoints) {
    // The needed time is in minutes and the read time in milliseconds. For one minute, 60'000 is
    // only equal and earns nothing, while 61'000 is more and does. For two minutes, 119'000 falls
    // short of 120'000. With a need of 0 even ten minutes claim nothing, because the goal is
    // unknown.
    const struct {
        qint64 need;
        qint64 readMs;
        bool stillLoggedIn;
        bool claimed;
    } cases[] = {
        {1, 60'000, true, false},                             // exactly the minute: nothing
        {1, 61'000, true, true},   {1, 61'000, false, false}, // logged out during the wait
        {0, 600'000, true, false}, // not known yet: asked for, nothing claimed
        {2, 119'000, true, false},
    };
    for (const auto& c : cases) {
        const auto managers = std::make_shared<PointsManagers>();
        managers->need = c.need;
        // Both providers are installed before the screen is made, so that it finds them from the
        // start.
        ShellManagers::install(managers);
        const auto user = std::make_shared<LoggedIn>();
        UserPinProvider::install(user);
        platform::Window window;
        ReadBookViewController screen(storeBook(78, chapters({2})));
        window.addSubview(screen.view());
        screen.startReadTimeScoreTimer();
        // The needed time is asked for once when the timer starts, and only if it is not known.
        EXPECT_EQ(managers->asked, c.need <= 0 ? 1 : 0);
        testsupport::testClock().advance(c.readMs);
        screen.getReadTimeScore();
        EXPECT_EQ(screen.readTimeTotal(), double(c.readMs) / 1000);
        // The logout comes after the claim has been prepared and before its delay is over. Nothing
        // may be claimed then, so the login has to be looked at when the delay ends and not only
        // when it starts.
        user->loggedIn = c.stillLoggedIn;
        // One millisecond before the delay ends there must be no claim in any of the cases. The
        // next millisecond decides.
        testsupport::testClock().advance(BaseReadBookVC::kReadTimeClaimDelayMs - 1);
        EXPECT_TRUE(managers->claims.empty());
        testsupport::testClock().advance(1);
        if (c.claimed) {
            ASSERT_EQ(managers->claims.size(), 1u) << c.readMs;
            // The claim carries the needed minutes and not the time really read: 61 seconds with a
            // need of 1 claims 1 minute for book 78.
            EXPECT_EQ(managers->claims.front(), std::make_pair(qint64(78), c.need));
        } else {
            EXPECT_TRUE(managers->claims.empty()) << c.need << " " << c.readMs;
        }
        screen.view()->removeFromSuperview();
    }
    // The managers and the user are installed for the whole process, so they are taken out again
    // once the cases are done.
    ShellManagers::install(nullptr);
    UserPinProvider::install(nullptr);
}

TEST(ReadingScreenLifeCycle, TheReadingClockRunsOnlyWhileTheScreenShows) {
    // The clock also depends on the application being active, so the test does not rely on the
    // state an earlier one left behind.
    platform::EventInjector::becomeActive();
    Presented shown(storeBook(79, chapters({2})));
    CountingScreen& screen = *shown.screen;
    EXPECT_GT(screen.readTimeStart(), 0);
    testsupport::testClock().advance(5'000);
    shown.container->presentViewController(new platform::ViewController, false);
    testsupport::processEvents();
    // A start of -1 means that the clock is stopped; while it runs, the start is a positive time.
    EXPECT_EQ(screen.readTimeStart(), -1);
    testsupport::testClock().advance(60'000); // not counted
    shown.container->dismissViewControllerAnimated(false);
    testsupport::processEvents();
    testsupport::testClock().advance(2'000);
    // Resigning closes the running stretch and adds it to the total. That gives 5 + 2 = 7 seconds,
    // and the 60 seconds under the other screen are left out.
    platform::EventInjector::resignActive();
    EXPECT_EQ(screen.readTimeTotal(), 7);
}

// ---- Turns while pages are counted ----

namespace {

// A screen over a parsed book, laid out and at its first page, with no background count: only
// the on-load count runs, so the test says when the pages it queues come in.
struct OnLoadOnly {
    // The order matters: the turn mode and the frame are set before the page views are made, so
    // they are built for the right mode and size, and the jump comes last because it needs views
    // to fill. The book is declared before the screen, since members are made in that order and
    // the screen takes the book.
    OnLoadOnly(qint64 bookID, const QStringList& bodies, qint64 turnMode = 1)
        : book(paginationtest::makeBook(bookID, bodies))
        , screen(book) {
        ReaderManager::sharedManager().setTpAnimationType(turnMode);
        screen.view()->setFrame(QRectF(0, 0, 375, 667));
        screen.setupTextContentViews();
        screen.scrollToPosition(book->firstChapterID(), 0, true);
        testsupport::processEvents();
    }
    void turnForward() {
        // Turns without animation and then runs the events, so the neighbouring pages are filled
        // before the next turn.
        screen.tapPressedAtRight(false);
        testsupport::processEvents();
    }
    std::shared_ptr<EPub> book;
    ReadBookViewController screen;
};

} // namespace

TEST(ReadingScreenLifeCycle, AnUnpaginatedNextChapterIsFilledOnceTheOnLoadCountEnds) {
    OnLoadOnly open(81, chapters({10, 20}));
    ReadBookViewController& screen = open.screen;
    const EPub::Chapters all = open.book->chapterAry();
    // The two chapters must start out different, the first fully counted and the second not at
    // all. Otherwise there would be no missing page at the end of the first.
    ASSERT_TRUE(all[0]->pagesInfo()->hasCompletedPageBreak());
    ASSERT_LT(all[1]->pageCount(), 1) << "the next chapter is not counted yet";
    const auto queue = screen.onLoadCalcQueue();
    // A suspended queue still accepts operations but starts none, so the count for the next
    // chapter can be asked for and held there.
    queue->setSuspended(true);
    const qint64 last = all[0]->pageCount() - 1;
    while (screen.curPageIdxInChapter() < last) {
        const qint64 before = screen.curPageIdxInChapter();
        open.turnForward();
        // Fatal, because a turn that did not move the place would keep this loop running for ever.
        ASSERT_EQ(screen.curPageIdxInChapter(), before + 1);
    }
    ASSERT_GT(queue->operationCount(), 0) << "the last page asks for the next chapter";
    // The next slot stays unfilled: nothing there to turn to.
    EXPECT_NE(screen.pageView(2)->chapterIdx(), 1);
    // The empty slot is also kept out of the container, so no stale page can be seen beside the
    // last one.
    EXPECT_EQ(screen.pageView(2)->superview(), nullptr);

    queue->setSuspended(false);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        testsupport::processEvents();
        return queue->operationCount() == 0 && screen.pageView(2)->chapterIdx() == 1;
    }));
    EXPECT_EQ(screen.pageView(2)->offsetInChapter(), 0u);
    EXPECT_EQ(screen.curChapterID(), 0);
    // Filling the neighbour must not move the reader: the place is still the last page of the
    // first chapter until the next turn.
    EXPECT_EQ(screen.curPageIdxInChapter(), last);
    open.turnForward();
    EXPECT_EQ(screen.curChapterID(), 1);
    EXPECT_EQ(screen.curOffsetInChapter(), 0);
}

TEST(ReadingScreenLifeCycle, ATurnWaitsForThePageItNeedsToBeCounted) {
    const struct {
        const char* where;
        QStringList bodies;
        qint64 nextChapter;
    } cases[] = {
        // Past the pages counted so far of a long chapter: more of the same chapter, never
        // the next chapter's first page.
        {"inside a chapter", chapters({60, 4}), 0},
        // At a chapter's end before the next is counted.
        {"at a chapter's end", chapters({10, 20}), 1},
    };
    // Each case opens a book with an ID of its own, so nothing kept under the ID of the first can
    // be found by the second.
    qint64 id = 82;
    for (const auto& c : cases) {
        OnLoadOnly open(id++, c.bodies);
        ReadBookViewController& screen = open.screen;
        const std::shared_ptr<Chapter> first = screen.curChapter();
        const auto queue = screen.onLoadCalcQueue();
        queue->setSuspended(true);
        // The pages known at this moment, taken after the queue was stopped so that the number
        // cannot grow during the loop. In the long chapter this is only a part of its pages.
        const qint64 known = first->pageCount();
        while (screen.curPageIdxInChapter() < known - 1) {
            open.turnForward();
        }
        const qint64 shownOffset = screen.curOffsetInChapter();
        // Kept to compare which view is shown, not what it contains: the turn that waits must
        // leave this very view in the middle slot.
        RXAttribtedTextView* shown = screen.pageView(1);
        // A count has to be waiting in the queue, because its end is what lets the waiting turn go
        // on.
        ASSERT_GT(queue->operationCount(), 0) << c.where;

        open.turnForward();
        // A pending turn of 1 is a turn forward that is remembered but not yet made, and 0 means
        // that none waits.
        EXPECT_EQ(screen.pendingTurn(), 1) << c.where;
        EXPECT_EQ(screen.pageView(1), shown) << c.where << ": the page stays until its next comes";
        EXPECT_EQ(screen.curOffsetInChapter(), shownOffset) << c.where;

        queue->setSuspended(false);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            testsupport::processEvents();
            return screen.pendingTurn() == 0 && queue->operationCount() == 0;
        })) << c.where;
        testsupport::processEvents();
        EXPECT_EQ(screen.curChapterID(), c.nextChapter) << c.where;
        if (c.nextChapter == 0) {
            // The old last page had the index known - 1, so one turn further is known itself. With
            // 12 pages counted, the reader waits on index 11 and arrives at 12.
            EXPECT_EQ(screen.curPageIdxInChapter(), known) << c.where;
            EXPECT_GT(screen.curOffsetInChapter(), shownOffset) << c.where;
        } else {
            EXPECT_EQ(screen.curOffsetInChapter(), 0) << c.where;
        }
        EXPECT_NE(screen.pageView(1), shown) << c.where;
    }
}

TEST(ReadingScreenLifeCycle, QuickSlideTurnsWhilePagesAreCountedNeverLoseTheShownPage) {
    // Mode 3 and mode 1 are both tried without animation, and mode 1 also with it, where a second
    // tap can arrive while the first page is still sliding.
    const struct {
        qint64 mode;
        bool animated;
    } cases[] = {{3, false}, {1, false}, {1, true}};
    qint64 id = 85;
    for (const auto& c : cases) {
        OnLoadOnly open(id++, chapters({60, 40, 30}), c.mode);
        ReadBookViewController& screen = open.screen;
        const auto queue = screen.onLoadCalcQueue();
        // Lower than any real offset, so the first round passes even if the place is still at 0.
        qint64 lastOffset = -1;
        qint64 lastChapter = screen.curChapterID();
        for (int round = 0; round < 40; ++round) {
            // Two taps before the screen hears of anything: the second comes before the
            // neighbour of the first is filled.
            screen.tapPressedAtRight(c.animated);
            screen.tapPressedAtRight(c.animated);
            // Events run only in every third round, so up to six taps can come in without the
            // screen hearing of a finished count.
            if (round % 3 == 0) {
                testsupport::processEvents();
            }
            // In even rounds the clock jumps far enough to end a slide, and in odd rounds the next
            // taps come while one may still be going. Both orders are covered that way.
            if (c.animated && round % 2 == 0) {
                testsupport::testClock().advance(1000);
                testsupport::processEvents();
            }
            if (screen.isDisplayingEndPage()) {
                break; // the book's end page shows in place of a page view
            }
            const RXAttribtedTextView* shown = screen.pageView(1);
            ASSERT_TRUE(shown);
            const std::string where =
                "mode " + std::to_string(c.mode) + " round " + std::to_string(round);
            // During a slide the shown view may be away from its resting place, so its position is
            // checked only when turns are not animated.
            if (!c.animated) {
                ASSERT_EQ(shown->superview(), screen.containerView()) << where;
                ASSERT_EQ(shown->platform::View::frame().left(), 0) << where;
            }
            // The place that the screen reports and the page that it shows must agree after each
            // pair of taps, even with counts and turns still waiting.
            ASSERT_EQ(screen.curChapterID(), shown->chapterIdx()) << where;
            ASSERT_EQ(screen.curOffsetInChapter(), qint64(shown->offsetInChapter())) << where;
            // Forward only, never back to a page shown before.
            ASSERT_GE(screen.curChapterID(), lastChapter) << where;
            // Offsets start again from 0 in each chapter, so they can be compared only while the
            // chapter is the same.
            if (screen.curChapterID() == lastChapter) {
                ASSERT_GE(screen.curOffsetInChapter(), lastOffset) << where;
            }
            lastChapter = screen.curChapterID();
            lastOffset = screen.curOffsetInChapter();
        }
        Presented::settle();
        // The last taps may have left a turn waiting. It must be made or dropped once the counts
        // are over, since nothing would come later to set it free.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            testsupport::processEvents();
            return queue->operationCount() == 0 && screen.pendingTurn() == 0;
        })) << "a turn still waits with no count coming";
        // A turn that waited may have started a slide of its own.
        Presented::settle();
        if (screen.isDisplayingEndPage()) {
            // The end page is not a page view, so one turn back brings up a real page for the last
            // checks.
            screen.tapPressedAtLeft(false);
            testsupport::processEvents();
        }
        const RXAttribtedTextView* shown = screen.pageView(1);
        EXPECT_EQ(shown->superview(), screen.containerView()) << c.mode;
        EXPECT_EQ(shown->platform::View::frame().left(), 0) << c.mode;
        EXPECT_EQ(screen.curOffsetInChapter(), qint64(shown->offsetInChapter())) << c.mode;
        // The sum is 0 only at the very start of the book. A later chapter or a later offset makes
        // it positive, which shows that the taps did move the place.
        EXPECT_GT(screen.curOffsetInChapter() + screen.curChapterID(), 0) << c.mode;
    }
}

TEST(ReadingScreenLifeCycle, AJumpDropsATurnThatWaits) {
    OnLoadOnly open(84, chapters({10, 20}));
    ReadBookViewController& screen = open.screen;
    const auto queue = screen.onLoadCalcQueue();
    queue->setSuspended(true);
    while (screen.curPageIdxInChapter() < screen.curChapter()->pageCount() - 1) {
        open.turnForward();
    }
    open.turnForward();
    ASSERT_EQ(screen.pendingTurn(), 1);
    // The count that the turn waits for is cancelled, so the turn cannot be finished by it. The
    // queue then runs again, so that the jump can have the pages it needs counted.
    queue->cancelAllOperations();
    queue->setSuspended(false);
    screen.scrollToPosition(0, 0, true);
    // Checked before any events run: the jump itself drops the turn. If it stayed, the next
    // finished count would carry the reader off the place just chosen.
    EXPECT_EQ(screen.pendingTurn(), 0);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        testsupport::processEvents();
        return queue->operationCount() == 0;
    }));
    testsupport::processEvents();
    EXPECT_EQ(screen.curChapterID(), 0);
    EXPECT_EQ(screen.curPageIdxInChapter(), 0);
}

// ---- A long chapter's first page from the first part of its text ----

namespace {

// A screen that holds the run which laid out a long chapter's early first page right there,
// until the test lets it go on or the run is cancelled: the chapter's count comes after.
class HoldingScreen : public ReadBookViewController {
public:
    using ReadBookViewController::ReadBookViewController;
    // Called on the thread that counts the chapter, which is why holding it here keeps back the
    // count and not the test. The base class runs first, so the early page is already on its way
    // to the screen when the hold starts. The hold ends on release, on cancellation or after 20
    // seconds, so a failed test cannot block for ever.
    void onFirstPageReady(const std::shared_ptr<ChapterPagesInfoCalculation>& operation,
                          const std::shared_ptr<const platform::AttributedString>& part,
                          platform::TextRange page) override {
        ReadBookViewController::onFirstPageReady(operation, part, page);
        // Written before the flag is set. The test reads the text only after it has seen the flag,
        // so the two threads never touch the string at the same time.
        earlyText = part->substring(page).string();
        reached = true;
        QElapsedTimer held;
        held.start();
        while (!released && !operation->isCancelled() && held.elapsed() < 20000) {
            QThread::msleep(1);
        }
    }
    // Written by the run before `reached`.
    QString earlyText;
    // Atomic because one thread sets each flag while another polls it.
    std::atomic<bool> reached{false};
    std::atomic<bool> released{false};
};

// Waits on the test's thread without running its events: what the screen was told stays queued.
bool waitWithoutEvents(const std::atomic<bool>& flag) {
    // Gives up after 20 seconds and returns the flag as it is then, so a run that never came fails
    // the test and does not hang it.
    QElapsedTimer waited;
    waited.start();
    while (!flag && waited.elapsed() < 20000) {
        QThread::msleep(1);
    }
    return flag;
}

// A screen laid out over a book whose first chapter is long (its markup past the size whose
// first page comes early) and whose second is short, of shorter paragraphs, with no
// background count.
struct LongFirstChapter {
    // The second chapter's different paragraphs give it a different first page, so a text
    // comparison can tell the two chapters apart. The screen is only laid out here; each test
    // makes the first jump itself, because that jump is what it examines.
    explicit LongFirstChapter(qint64 bookID)
        : book(paginationtest::makeBook(bookID, {paragraphsHtml(400), paragraphsHtml(10, 12)}))
        , screen(book) {
        ReaderManager::sharedManager().setTpAnimationType(1);
        screen.view()->setFrame(QRectF(0, 0, 375, 667));
        screen.setupTextContentViews();
    }
    std::shared_ptr<Chapter> chapter(size_t index) const { return book->chapterAry()[index]; }
    // A view that has not been given a text yet counts as empty.
    static QString shownText(const RXAttribtedTextView* view) {
        const auto& text = view->originalAttributedString();
        return text ? text->string() : QString();
    }
    std::shared_ptr<EPub> book;
    HoldingScreen screen;
};

} // namespace

TEST(ReadingScreenEarlyFirstPage, ShowsBeforeTheChaptersCountEndsAndStaysAfter) {
    LongFirstChapter open(91);
    HoldingScreen& screen = open.screen;
    // Checks that the book meets the condition for an early page. If the size limit rose above
    // this chapter, the test would fail here with a clear reason.
    ASSERT_GE(open.chapter(0)->sourceSize(),
              ChapterPagesInfoCalculation::kFirstPageEarlySourceSize);
    const auto queue = screen.onLoadCalcQueue();

    screen.scrollToPosition(open.book->firstChapterID(), 0, true);
    EXPECT_TRUE(screen.awaitsFirstPage()) << "the jump does not wait for the whole chapter";
    // The run has reached the hold, but its message to the screen is still queued. The events that
    // follow deliver it.
    ASSERT_TRUE(waitWithoutEvents(screen.reached));
    testsupport::processEvents();
    RXAttribtedTextView* shown = screen.pageView(1);
    // The page is shown while the chapter itself still has no counted pages, which proves that it
    // came from the first part of the text.
    EXPECT_LT(open.chapter(0)->pageCount(), 1) << "the chapter's count is held back";
    EXPECT_GT(queue->operationCount(), 0);
    EXPECT_EQ(shown->chapterIdx(), 0);
    EXPECT_EQ(shown->offsetInChapter(), 0u);
    ASSERT_FALSE(screen.earlyText.isEmpty());
    EXPECT_EQ(LongFirstChapter::shownText(shown), screen.earlyText);
    EXPECT_NE(shown->superview(), nullptr) << "the page is in the container";
    EXPECT_TRUE(screen.awaitsFirstPage());

    // A turn before the count waits for it.
    screen.tapPressedAtRight(false);
    testsupport::processEvents();
    // The first page is there but its neighbour is not, so the turn is remembered and the shown
    // view stays.
    EXPECT_EQ(screen.pendingTurn(), 1);
    EXPECT_EQ(screen.pageView(1), shown);

    screen.released = true;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // Three things have to be over: the wait for the real first page, the count in the
            // queue, and the turn that waited for both.
            testsupport::processEvents();
            return !screen.awaitsFirstPage() && queue->operationCount() == 0 &&
                   screen.pendingTurn() == 0;
        },
        20000));
    testsupport::processEvents();
    // The same first page, now from the whole text, then the turn that waited.
    const platform::TextRange first = open.chapter(0)->getRangeWithPageIdx(0);
    EXPECT_EQ(first.location, 0);
    // The early page was laid out from a part of the text, and it must end at the same character
    // as the page from the whole text. If it did not, words would jump between pages once the
    // count came in.
    EXPECT_EQ(first.length, screen.earlyText.length());
    EXPECT_EQ(screen.curChapterID(), 0);
    EXPECT_EQ(screen.curPageIdxInChapter(), 1);
    EXPECT_EQ(screen.curOffsetInChapter(), open.chapter(0)->getRangeWithPageIdx(1).location);
    // The waiting turn moved the first page to the previous slot, where it must still hold the
    // same text.
    EXPECT_EQ(screen.pageView(0)->offsetInChapter(), 0u);
    EXPECT_EQ(LongFirstChapter::shownText(screen.pageView(0)), screen.earlyText);
    screen.tapPressedAtLeft(false);
    testsupport::processEvents();
    EXPECT_EQ(screen.curPageIdxInChapter(), 0);
    EXPECT_EQ(LongFirstChapter::shownText(screen.pageView(1)), screen.earlyText);
}

TEST(ReadingScreenEarlyFirstPage, TheFirstPageFromTheWholeTextReplacesItWithTheSamePage) {
    LongFirstChapter open(92);
    HoldingScreen& screen = open.screen;
    const auto queue = screen.onLoadCalcQueue();
    screen.scrollToPosition(open.book->firstChapterID(), 0, true);
    ASSERT_TRUE(waitWithoutEvents(screen.reached));
    testsupport::processEvents();
    RXAttribtedTextView* shown = screen.pageView(1);
    const QString early = LongFirstChapter::shownText(shown);
    screen.released = true;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            testsupport::processEvents();
            return !screen.awaitsFirstPage() && queue->operationCount() == 0;
        },
        20000));
    testsupport::processEvents();
    // The same view object stays in the middle slot, so the reader does not see one page exchanged
    // for another when the whole text arrives.
    EXPECT_EQ(screen.pageView(1), shown) << "no other page took its place";
    EXPECT_EQ(shown->chapterIdx(), 0);
    EXPECT_EQ(shown->offsetInChapter(), 0u);
    EXPECT_EQ(LongFirstChapter::shownText(shown), early);
    EXPECT_EQ(screen.curPageIdxInChapter(), 0);
    // The neighbour is filled and turns work.
    EXPECT_EQ(screen.pageView(2)->chapterIdx(), 0);
    // The next slot is filled only now that the chapter's page ranges exist, and it starts exactly
    // where the second range does.
    EXPECT_EQ(qint64(screen.pageView(2)->offsetInChapter()),
              open.chapter(0)->getRangeWithPageIdx(1).location);
    screen.tapPressedAtRight(false);
    testsupport::processEvents();
    EXPECT_EQ(screen.curPageIdxInChapter(), 1);
}

TEST(ReadingScreenEarlyFirstPage, AJumpElsewhereDropsTheEarlyPage) {
    LongFirstChapter open(93);
    HoldingScreen& screen = open.screen;
    screen.scrollToPosition(open.book->firstChapterID(), 0, true);
    // Stops at the moment between the two threads: the early page has been sent but not received,
    // because no events have run since.
    ASSERT_TRUE(waitWithoutEvents(screen.reached));
    // The early page is on its way to the main thread when the reader jumps elsewhere.
    screen.scrollToPosition(1, 0, true);
    EXPECT_FALSE(screen.awaitsFirstPage());
    // Delivers the early page after the jump. It belongs to a place that the reader has left, so
    // it must not replace the page of chapter 1.
    testsupport::processEvents();
    EXPECT_EQ(screen.curChapterID(), 1);
    EXPECT_EQ(screen.pageView(1)->chapterIdx(), 1);
    EXPECT_EQ(screen.pageView(1)->offsetInChapter(), 0u);
    EXPECT_NE(LongFirstChapter::shownText(screen.pageView(1)), screen.earlyText);
}

TEST(ReadingScreenEarlyFirstPage, ShortChaptersAndPlacesInsideAChapterWaitAsBefore) {
    LongFirstChapter open(94);
    HoldingScreen& screen = open.screen;
    // A short chapter is counted before the jump returns.
    screen.scrollToPosition(1, 0, true);
    EXPECT_FALSE(screen.awaitsFirstPage());
    // The pages exist as soon as the jump returns, with no events run in between, so the count was
    // finished inside the call.
    EXPECT_GE(open.chapter(1)->pageCount(), 1);
    EXPECT_EQ(screen.pageView(1)->chapterIdx(), 1);
    // A place inside the long chapter too: its page is the one counted there.
    screen.scrollToPosition(0, 5000, true);
    EXPECT_FALSE(screen.awaitsFirstPage());
    // The hook never ran for this jump, so no early page was made: the beginning of the chapter
    // would be of no use for offset 5000.
    EXPECT_FALSE(screen.reached);
    EXPECT_EQ(screen.pageView(1)->chapterIdx(), 0);
    EXPECT_EQ(qint64(screen.pageView(1)->offsetInChapter()),
              open.chapter(0)->getRangeWithPageIdx(screen.curPageIdxInChapter()).location);
}

// ---- The application's life cycle ----

TEST(ReadingScreenLifeCycle, GoingToTheBackgroundKeepsThePlaceAndResigningShowsTheBars) {
    platform::EventInjector::becomeActive();
    const std::shared_ptr<BookModel> book = storeBook(85, chapters({30}));
    Presented shown(book);
    ASSERT_TRUE(shown.open());
    CountingScreen& screen = *shown.screen;
    // Moves off the first page, so the stored paragraph is above 0 and cannot be confused with a
    // record that holds no place.
    screen.tapPressedAtRight(false);
    Presented::settle();
    ASSERT_GT(screen.curOffsetInChapter(), 0);
    testsupport::testClock().advance(10'000);

    platform::EventInjector::enterBackground();
    // Read back from the database and not from the book in memory, so it proves that going to the
    // background has written the place.
    const std::shared_ptr<EBookReadProgress> stored =
        RXDBManager::sharedInstance().progressInfoWithEbookID(book->ebookIDForDB(),
                                                              screen.userPin());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->paraIdx(), book->progress()->paraIdx());
    EXPECT_GT(stored->paraIdx(), 0);
    EXPECT_FALSE(RXDBManager::sharedInstance().currentReadingDict().isEmpty());
    EXPECT_EQ(screen.readTimeStart(), -1) << "the reading clock stops in the background";

    platform::EventInjector::enterForeground();
    // Coming to the foreground starts the clock again, with a new start time in place of the -1.
    EXPECT_GT(screen.readTimeStart(), 0);
    screen.setIsBarsHidden(true);
    platform::EventInjector::resignActive();
    // The bars come back animated; the flag follows when they have arrived.
    testsupport::testClock().advance(300);
    EXPECT_FALSE(screen.isBarsHidden()) << "a phone shows the bars when the app resigns";
}

namespace {

// The shelf's cover cache holding one picture, and the audio player's now-playing cover.
class CoverManagers : public ShellManagers {
public:
    // Answers for one address only and gives an empty image for the rest, so the screen has to ask
    // with the cover address of its own book.
    platform::Image cachedBookCover(const QString& key) const override {
        return key == u"https://covers.example/86.jpg" ? cover : platform::Image();
    }
    void setEpubCoverImg(const platform::Image& image) override { handed.push_back(image); }
    platform::Image cover = platform::Image(QImage(4, 6, QImage::Format_RGB32));
    // Keeps each image that is handed over, so the test can see how many there were as well as
    // which one.
    std::vector<platform::Image> handed;
};

} // namespace

TEST(ReadingScreenLifeCycle, TheFirstRenderHandsTheCachedCoverToTheAudioPlayer) {
    const auto managers = std::make_shared<CoverManagers>();
    ShellManagers::install(managers);
    const std::shared_ptr<BookModel> book = storeBook(86, chapters({3}));
    // The address has to match the one in the cache above and be set before the screen loads,
    // since the cover is looked up by it.
    book->setCoverURL(QStringLiteral("https://covers.example/86.jpg"));
    ReadBookViewController screen(book);
    screen.view()->setFrame(QRectF(0, 0, 375, 667));
    screen.startToLoad();
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen.hasFinishedSetup(); }, 20000));
    testsupport::processEvents();
    // Exactly one image, so later steps of the setup do not hand the cover over again.
    ASSERT_EQ(managers->handed.size(), 1u);
    // The small 4 by 6 picture is recognised by its size, which an empty image would not have.
    EXPECT_EQ(managers->handed.front().size(), managers->cover.size());
    ShellManagers::install(nullptr);
}

} // namespace readingscreenlifecycletest
