/*
 * Turns pages of a PageViewController by injected touches and by calls in code, then checks the
 * pages left showing, the order of the logged events, and the geometry of the curl and scroll
 * views. Pages acts as data source and delegate, and writes to the same QStringList as its
 * controllers, so delegate calls and page events form one sequence that can be compared as text.
 * Book and SpreadBook set the first pages, show the window and clear the log last, so a test reads
 * only what its own turns cause. Injected time has to be moved on, by settle() or
 * EventInjector::advance, before the end of an animated turn can be checked.
 */
#include "platform/views/PageViewController.h"

#include "platform/views/EventInjector.h"
#include "platform/views/PageCurlView.h"
#include "platform/views/ScrollView.h"
#include "platform/views/View.h"
#include "tests/views/ViewControllerTestSupport.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace pageviewcontrollertest {

namespace {

using controllertest::joined;
using controllertest::LoggingController;
using controllertest::settle;
using controllertest::showWindow;
using platform::EventInjector;
using platform::PageCurlView;
using platform::PageViewController;
using platform::ViewController;
using Direction = PageViewController::NavigationDirection;
using TransitionStyle = PageViewController::TransitionStyle;

// Pages 1..count, made on demand and kept (with a QObject parent) by the source.
class Pages : public platform::PageViewControllerDataSource,
              public platform::PageViewControllerDelegate {
public:
    // Every controller is made here, titled "1" up to count, and the shared log pointer goes to
    // each. The log must therefore outlive this object.
    Pages(int count, QStringList* log)
        : log_(log) {
        for (int i = 1; i <= count; ++i) {
            pages_.push_back(new LoggingController(QString::number(i), log, &keeper_));
        }
    }
    // Numbers are 1-based like the titles, so page(1) is pages_[0]. There is no range check:
    // number must lie in 1..count.
    LoggingController* page(int number) const { return pages_[number - 1]; }
    ViewController* pageViewControllerViewControllerBefore(PageViewController*,
                                                           ViewController* page) override {
        // The test index > 0 covers two cases at once: the first page (0) has nothing before it,
        // and an unknown page (-1) gets nullptr too.
        const int index = indexOf(page);
        return index > 0 ? pages_[index - 1] : nullptr;
    }
    ViewController* pageViewControllerViewControllerAfter(PageViewController*,
                                                          ViewController* page) override {
        const int index = indexOf(page);
        // The index >= 0 check is needed because an unknown page gives -1, and -1 + 1 = 0 would
        // otherwise pass the size test and return the first page.
        return index >= 0 && index + 1 < static_cast<int>(pages_.size()) ? pages_[index + 1]
                                                                         : nullptr;
    }
    // Logs only the first pending page, so a turn to the spread 3 4 reads will(3). The vector must
    // not be empty, since front() is called unchecked.
    void pageViewControllerWillTransitionTo(PageViewController*,
                                            const std::vector<ViewController*>& pending) override {
        *log_ << QStringLiteral("will(%1)").arg(pending.front()->title());
    }
    // The number logged is the page shown before the turn, not the one arrived at: a finished turn
    // from 1 to 2 gives did(1,completed), and a turn that falls back to 1 gives did(1,back).
    void pageViewControllerDidFinishAnimating(PageViewController*, bool,
                                              const std::vector<ViewController*>& previous,
                                              bool completed) override {
        *log_ << QStringLiteral("did(%1,%2)")
                     .arg(previous.front()->title(),
                          completed ? QStringLiteral("completed") : QStringLiteral("back"));
    }

private:
    // Compares by pointer, so only controllers made by this object are found. The -1 for anything
    // else is what both neighbour lookups rely on.
    int indexOf(ViewController* page) const {
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            if (pages_[i] == page) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // Declared before pages_, so it is destroyed after the vector. The vector holds plain pointers
    // and deletes nothing itself.
    QObject keeper_;
    std::vector<LoggingController*> pages_;
    QStringList* log_;
};

// Member order matters. log comes before pages, which takes its address, and window is destroyed
// before pages and log, so the data source, delegate and log still exist while the window is torn
// down.
struct Book {
    QStringList log;
    Pages pages{3, &log};
    PageViewController* reader;
    std::unique_ptr<platform::Window> window;
    EventInjector touches;

    explicit Book(TransitionStyle style)
        : reader(new PageViewController(style,
                                        PageViewController::NavigationOrientation::Horizontal)) {
        reader->setDataSource(&pages);
        reader->setDelegate(&pages);
        // Set without animation and before the window is shown, so the book starts at rest on page
        // 1.
        reader->setViewControllers({pages.page(1)}, Direction::Forward, false);
        window = showWindow(reader);
        // touches starts out default-constructed and can be bound only now that the window exists.
        touches = EventInjector(window.get());
        // Must stay last: setting and showing page 1 may already have logged events, and the
        // expected logs start from an empty list.
        log.clear();
    }
    // Reads the title from the controller itself, so it tells the page the reader currently
    // reports, even in the middle of a turn. The list must not be empty.
    QString shown() const { return reader->viewControllers().front()->title(); }
};

// One finger turn and its whole outcome. log is compared as complete text, so an extra or
// reordered event fails the case, and an empty string demands that nothing at all was logged.
struct TurnCase {
    const char* name;
    TransitionStyle style;
    // Drags from x to x at mid height; a tap when both are equal.
    qreal fromX;
    qreal toX;
    // Title of the page expected once the turn has settled, which is the starting page "1" when a
    // turn falls back or never begins.
    const char* page;
    const char* log;
};

// GoogleTest finds this overload through the namespace of TurnCase and prints the case name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

class PageViewControllerTurnTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(PageViewControllerTurnTest, TurnsByFinger) {
    const TurnCase& c = GetParam();
    Book book(c.style);
    // Exact comparison of floating-point values is fine here, because both come straight from
    // literals in the table.
    if (c.fromX == c.toX) {
        book.touches.tap(QPointF(c.fromX, 300));
    } else {
        book.touches.drag(QPointF(c.fromX, 300), QPointF(c.toX, 300), 500, 10);
    }
    settle();
    EXPECT_EQ(book.shown(), QString::fromLatin1(c.page));
    EXPECT_EQ(joined(book.log), c.log);
    EXPECT_FALSE(book.reader->isTurning());
    ViewController* page = book.reader->viewControllers().front();
    EXPECT_TRUE(page->isAppeared());
    // The page's bounds are converted to the reader's coordinates rather than comparing frames,
    // because in the scroll style the page lies inside a scroll view whose resting offset is one
    // width, so its own frame is not the reader's bounds.
    EXPECT_EQ(page->view()->convertRectToView(page->view()->bounds(), book.reader->view()),
              book.reader->view()->bounds());
    EXPECT_EQ(page->parentViewController(), book.reader);
    // Exactly one child may remain: the old page must be gone after a full turn, and the pending
    // page after a fallback.
    EXPECT_EQ(book.reader->childViewControllers().size(), 1u);
}

// Dragging from 330 to 40 moves 290 points left and completes the turn, while 300 to 250 moves
// only 50 points in 500 ms and falls back. In the fallback log both pages get a second, opposite
// will event before the did events, since their appearance is reversed midway. Dragging right from
// page 1 logs nothing, as the source has no page before it.
INSTANTIATE_TEST_SUITE_P(
    Turns, PageViewControllerTurnTest,
    ::testing::Values(
        TurnCase{"ScrollForward", TransitionStyle::Scroll, 330, 40, "2",
                 "will(2) 2:willMove 2:didMove 2:load 1:willDisappear 2:willAppear 1:didDisappear "
                 "2:didAppear "
                 "1:willMove(nil) 1:didMove(nil) did(1,completed)"},
        TurnCase{"ScrollShortFallsBack", TransitionStyle::Scroll, 300, 250, "1",
                 "will(2) 2:willMove 2:didMove 2:load 1:willDisappear 2:willAppear 1:willAppear "
                 "2:willDisappear "
                 "2:didDisappear 1:didAppear 2:willMove(nil) 2:didMove(nil) did(1,back)"},
        TurnCase{"ScrollBeforeTheFirstDoesNothing", TransitionStyle::Scroll, 40, 330, "1", ""},
        TurnCase{"CurlForward", TransitionStyle::PageCurl, 330, 40, "2",
                 "will(2) 2:willMove 2:didMove 2:load 1:willDisappear 2:willAppear 1:didDisappear "
                 "2:didAppear "
                 "1:willMove(nil) 1:didMove(nil) did(1,completed)"},
        TurnCase{"CurlTapAtTheRightEdge", TransitionStyle::PageCurl, 360, 360, "2",
                 "will(2) 2:willMove 2:didMove 2:load 1:willDisappear 2:willAppear 1:didDisappear "
                 "2:didAppear "
                 "1:willMove(nil) 1:didMove(nil) did(1,completed)"},
        TurnCase{"CurlTapInTheMiddleDoesNothing", TransitionStyle::PageCurl, 190, 190, "1", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageViewControllerTest, ACurlIsDrawnWhileThePageTurns) {
    Book book(TransitionStyle::PageCurl);
    ASSERT_TRUE(book.reader->turnPage(Direction::Forward, true));
    PageCurlView* curl = book.reader->curlView();
    ASSERT_NE(curl, nullptr);
    EXPECT_FALSE(curl->page().isNull());
    EXPECT_DOUBLE_EQ(curl->curlProgress(), 1) << "the model value is the end";
    // kCurlDuration is in seconds and advance takes milliseconds, so a factor of 500 stops the
    // clock halfway through the turn.
    EventInjector::advance(PageViewController::kCurlDuration * 500);
    // curlProgress() already reports the end value, so the fold position is what shows the
    // animation under way: it must lie strictly inside the width of 375.
    const qreal fold = curl->foldX();
    EXPECT_GT(fold, 0);
    EXPECT_LT(fold, 375);
    settle();
    // The curl view exists only during a turn, so the curl pointer taken above must not be used
    // after settle().
    EXPECT_EQ(book.reader->curlView(), nullptr);
    EXPECT_EQ(book.shown(), QStringLiteral("2"));
}

TEST(PageViewControllerTest, TheCurlFoldsThePageBackOverItself) {
    PageCurlView curl(QRectF(0, 0, 100, 50));
    QImage page(100, 50, QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(0, 0, 255));
    curl.setPage(page);
    curl.setCurlProgress(0.25);
    QImage out(100, 50, QImage::Format_ARGB32_Premultiplied);
    // Red plays the page underneath and blue the turning page, so the colour of a pixel tells
    // which layer is seen there.
    out.fill(QColor(255, 0, 0));
    QPainter painter(&out);
    curl.render(painter);
    // Painting is ended before the image is read, so the samples see the finished picture.
    painter.end();
    EXPECT_EQ(out.pixelColor(10, 25), QColor(0, 0, 255)) << "flat part";
    // The turning page is pure blue with no red in it, so a red value above 150 can only come from
    // the lightening of its back or from the red behind it, and the high blue value rules out bare
    // red.
    const QColor back = out.pixelColor(60, 25);
    EXPECT_GT(back.red(), 150) << "the back is washed out";
    EXPECT_GT(back.blue(), 150);
    const QColor beyond = out.pixelColor(95, 25);
    EXPECT_GT(beyond.red(), 150) << "beyond the fold the page underneath shows, shaded";
    EXPECT_LT(beyond.blue(), 50);
}

TEST(PageViewControllerTest, ACornerPulledALittleFallsBack) {
    Book book(TransitionStyle::PageCurl);
    // The bottom corner pulled up and to the left, slowly, the finger still down.
    book.touches.drag(QPointF(360, 650), QPointF(290, 560), 900, 12, 1, false);
    PageCurlView* curl = book.reader->curlView();
    ASSERT_NE(curl, nullptr);
    const QRectF b = book.reader->view()->bounds();
    EXPECT_EQ(curl->grabPoint(), b.bottomRight()) << "taken by the nearest corner";
    EXPECT_LT(curl->curlPoint().x(), b.right());
    EXPECT_LT(curl->curlPoint().y(), b.bottom());
    const QLineF fold = curl->foldLine();
    ASSERT_FALSE(fold.isNull());
    // An upright fold line has a dx of 0, so a difference above 1 proves a slant.
    EXPECT_GT(std::abs(fold.dx()), 1) << "the fold leans with the pull";
    book.touches.touchesUp(book.touches.lastTouchIds());
    // A short step that lands inside the fallback animation. With settle() here the curl view
    // would already be gone.
    EventInjector::advance(50);
    ASSERT_NE(book.reader->curlView(), nullptr) << "the page falls back in an animation";
    settle();
    EXPECT_EQ(book.shown(), QStringLiteral("1"));
    EXPECT_NE(joined(book.log).find("did(1,back)"), std::string::npos) << joined(book.log);
}

TEST(PageViewControllerTest, AFlingFinishesAtItsOwnSpeed) {
    Book book(TransitionStyle::PageCurl);
    // A short quick flick from the middle of the right edge (5000 points a second).
    book.touches.drag(QPointF(350, 330), QPointF(250, 330), 20, 4);
    PageCurlView* curl = book.reader->curlView();
    ASSERT_NE(curl, nullptr);
    EXPECT_EQ(curl->grabPoint().y(), 330) << "taken by the middle of the edge";
    // Only 80 percent of the normal curl time passes. A turn at the usual pace would still be
    // running, so the missing curl view shows that the flick shortened it; settle() would hide the
    // difference.
    EventInjector::advance(qint64(PageViewController::kCurlDuration * 1000 * 0.8));
    testsupport::processEvents();
    EXPECT_EQ(book.reader->curlView(), nullptr) << "finished at the flick's speed";
    EXPECT_EQ(book.shown(), QStringLiteral("2"));
}

// Six pages shown as spreads: the spine in the middle.
struct SpreadBook {
    QStringList log;
    Pages pages{6, &log};
    PageViewController* reader;
    std::unique_ptr<platform::Window> window;
    EventInjector touches;

    SpreadBook()
        : reader(new PageViewController(TransitionStyle::PageCurl,
                                        PageViewController::NavigationOrientation::Horizontal)) {
        // Set before the pages, because a spine in the middle is what makes the reader take two
        // pages at once.
        reader->setSpineLocation(PageViewController::SpineLocation::Mid);
        reader->setDataSource(&pages);
        reader->setDelegate(&pages);
        reader->setViewControllers({pages.page(1), pages.page(2)}, Direction::Forward, false);
        window = showWindow(reader);
        touches = EventInjector(window.get());
        log.clear();
    }
    // Joins the titles from left to right, so the opening spread reads "1 2".
    QString shown() const {
        QStringList titles;
        for (ViewController* page : reader->viewControllers()) {
            titles << page->title();
        }
        return titles.join(QLatin1Char(' '));
    }
};

TEST(PageViewControllerTest, ASpreadTurnsTwoPages) {
    SpreadBook book;
    EXPECT_TRUE(book.reader->isDoubleSided());
    EXPECT_EQ(book.shown(), QStringLiteral("1 2"));
    const QRectF b = book.reader->view()->bounds();
    // Each page gets half the width: for bounds 375 wide, the left page covers 0 to 187.5 and the
    // right one 187.5 to 375.
    const QRectF left(b.left(), b.top(), b.width() / 2, b.height());
    const QRectF right = left.translated(b.width() / 2, 0);
    EXPECT_EQ(book.pages.page(1)->view()->frame(), left);
    EXPECT_EQ(book.pages.page(2)->view()->frame(), right);

    ASSERT_TRUE(book.reader->turnPage(Direction::Forward, true));
    PageCurlView* curl = book.reader->curlView();
    ASSERT_NE(curl, nullptr);
    EXPECT_EQ(curl->sheetRect(), right) << "the right page turns over the spine";
    EXPECT_FALSE(curl->backPage().isNull()) << "its back is the next left page";
    settle();
    EXPECT_EQ(book.shown(), QStringLiteral("3 4"));
    EXPECT_EQ(book.pages.page(3)->view()->frame(), left);
    EXPECT_EQ(book.pages.page(4)->view()->frame(), right);
    EXPECT_TRUE(book.pages.page(3)->isAppeared());
    EXPECT_TRUE(book.pages.page(4)->isAppeared());
    EXPECT_FALSE(book.pages.page(1)->isAppeared());
    // Two children, not four: pages 1 and 2 must have been removed when 3 and 4 took over.
    EXPECT_EQ(book.reader->childViewControllers().size(), 2u);

    // Back by a finger taking the left page's outer edge over the spine.
    book.log.clear();
    book.touches.drag(QPointF(20, 300), QPointF(320, 300), 400, 10);
    settle();
    EXPECT_EQ(book.shown(), QStringLiteral("1 2"));
    // The spread left behind is 3 4, and the delegate logs only its first page, hence
    // did(3,completed). The search looks for a part of the log because the other events are not
    // the point here.
    EXPECT_NE(joined(book.log).find("did(3,completed)"), std::string::npos) << joined(book.log);
}

TEST(PageViewControllerTest, ASpreadNeedsTwoPages) {
    SpreadBook book;
    // A single page is refused as a whole: the reader keeps the spread it has rather than showing
    // half of a new one.
    book.reader->setViewControllers({book.pages.page(5)}, Direction::Forward, false);
    EXPECT_EQ(book.shown(), QStringLiteral("1 2")) << "one page cannot fill a spread";
    book.reader->setViewControllers({book.pages.page(5), book.pages.page(6)}, Direction::Forward,
                                    false);
    EXPECT_EQ(book.shown(), QStringLiteral("5 6"));
    EXPECT_FALSE(book.reader->turnPage(Direction::Forward)) << "no spread after the last";
}

// Pages shown as spreads while the interface lies on its side.
class SpreadsInLandscape : public Pages {
public:
    using Pages::Pages;
    std::optional<platform::PageSpineLocation>
    pageViewControllerSpineLocationForInterfaceOrientation(
        PageViewController*, platform::Application::Orientation orientation) override {
        // Either landscape side asks for the middle spine; any other orientation gets a single
        // page. A value is returned in every case, so the optional is never empty.
        const bool landscape = orientation == platform::Application::Orientation::LandscapeLeft ||
                               orientation == platform::Application::Orientation::LandscapeRight;
        return landscape ? platform::PageSpineLocation::Mid : platform::PageSpineLocation::Min;
    }
};

TEST(PageViewControllerTest, TurningOnItsSideShowsSpreads) {
    QStringList log;
    // Five pages, an odd count, so that page 5 has no right-hand neighbour and the reader must
    // look backwards to fill the spread.
    SpreadsInLandscape pages(5, &log);
    auto* reader = new PageViewController(TransitionStyle::PageCurl,
                                          PageViewController::NavigationOrientation::Horizontal);
    reader->setDataSource(&pages);
    reader->setDelegate(&pages);
    reader->setViewControllers({pages.page(5)}, Direction::Forward, false);
    auto window = showWindow(reader);
    reader->rotateToInterfaceOrientation(platform::Application::Orientation::LandscapeLeft, 0);
    EXPECT_EQ(reader->spineLocation(), PageViewController::SpineLocation::Mid);
    EXPECT_TRUE(reader->isDoubleSided());
    ASSERT_EQ(reader->viewControllers().size(), 2u);
    EXPECT_EQ(reader->viewControllers().front(), pages.page(4)) << "the last page ends a spread";
    EXPECT_EQ(reader->viewControllers().back(), pages.page(5));
    EXPECT_TRUE(pages.page(4)->isAppeared());
    EXPECT_TRUE(pages.page(5)->isAppeared());
    reader->rotateToInterfaceOrientation(platform::Application::Orientation::Portrait, 0);
    EXPECT_EQ(reader->spineLocation(), PageViewController::SpineLocation::Min);
    ASSERT_EQ(reader->viewControllers().size(), 1u);
    // Turning upright keeps the first page of the spread, so the reader ends on 4 although it
    // started on 5.
    EXPECT_EQ(reader->viewControllers().front(), pages.page(4));
    EXPECT_FALSE(pages.page(5)->isAppeared());
    EXPECT_EQ(pages.page(4)->view()->frame(), reader->view()->bounds());
}

TEST(PageViewControllerTest, SettingPagesInCodeCallsTheCompletion) {
    Book book(TransitionStyle::Scroll);
    bool finished = false;
    // Jumps from 1 to 3, and page 2 leaves no trace in the log. The callback holds a reference to
    // finished, so the turn has to end within this test.
    book.reader->setViewControllers({book.pages.page(3)}, Direction::Forward, true,
                                    [&](bool done) { finished = done; });
    // The completion must wait for the animation and not run inside the call.
    EXPECT_FALSE(finished);
    settle();
    EXPECT_TRUE(finished);
    EXPECT_EQ(book.shown(), QStringLiteral("3"));
    EXPECT_EQ(joined(book.log),
              "3:willMove 3:didMove 3:load 1:willDisappear 3:willAppear 1:didDisappear "
              "3:didAppear 1:willMove(nil) 1:didMove(nil)")
        << "turns made in code do not go to the delegate";
    EXPECT_FALSE(book.reader->turnPage(Direction::Forward)) << "no page after the last";
}

// ---- The scroll view of the scroll style ----

TEST(PageViewControllerTest, ScrolledPagesLieInAScrollViewAContainerCanWatch) {
    Book book(TransitionStyle::Scroll);
    platform::ScrollView* scroll = book.reader->scrollView();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(book.reader->view()->subviews().front(), scroll) << "found as the first subview";
    const qreal width = book.reader->view()->bounds().width();
    EXPECT_EQ(scroll->frame(), book.reader->view()->bounds());
    EXPECT_EQ(scroll->contentOffset(), QPointF(width, 0)) << "at rest one page in";
    EXPECT_EQ(book.pages.page(1)->view()->superview(), scroll);

    std::vector<QPointF> offsets;
    QObject watcher;
    scroll->contentOffsetChanges().observe(
        &watcher, [&offsets](const QPointF&, const QPointF& offset) { offsets.push_back(offset); });
    book.touches.drag(QPointF(330, 300), QPointF(130, 300), 400, 10, 1, false);
    ASSERT_FALSE(offsets.empty());
    const qreal dragged = scroll->contentOffset().x() - width;
    // The finger moved 200 points, from 330 to 130. The offset may trail it by less than 50 points
    // but must not overtake it.
    EXPECT_GT(dragged, 150) << "the offset follows the finger towards the next page";
    EXPECT_LE(dragged, 200);
    book.touches.touchUp(book.touches.lastTouchIds().front());
    // The page settles with the offset one more page width in, then it rests again.
    settle();
    // The offset has to reach exactly two widths once, at the end of the turn. It is then set back
    // to one width with page 2 in the resting place, so this moment can be seen only in the
    // recorded changes.
    EXPECT_NE(std::find_if(offsets.begin(), offsets.end(),
                           [width](const QPointF& o) { return o.x() == 2 * width; }),
              offsets.end())
        << "a full turn moves it one width more";
    EXPECT_EQ(book.shown(), QStringLiteral("2"));
    EXPECT_EQ(scroll->contentOffset(), QPointF(width, 0));
}

TEST(PageViewControllerTest, ATurnBackScrollsTowardsZero) {
    Book book(TransitionStyle::Scroll);
    // Starts from page 2, because page 1 has nothing before it to turn back to.
    book.reader->setViewControllers({book.pages.page(2)}, Direction::Forward, false);
    platform::ScrollView* scroll = book.reader->scrollView();
    book.touches.drag(QPointF(40, 300), QPointF(140, 300), 300, 10, 1, false);
    EXPECT_LT(scroll->contentOffset().x(), book.reader->view()->bounds().width());
    book.touches.touchUp(book.touches.lastTouchIds().front());
    settle();
    EXPECT_EQ(scroll->contentOffset().x(), book.reader->view()->bounds().width());
}

TEST(PageViewControllerTest, TheScrollViewsSwitchStopsFingerTurns) {
    Book book(TransitionStyle::Scroll);
    book.reader->scrollView()->setScrollEnabled(false);
    book.touches.drag(QPointF(330, 300), QPointF(40, 300), 500, 10);
    settle();
    EXPECT_EQ(book.shown(), QStringLiteral("1"));
    // Not even will(2) may be logged: the switch stops the turn before it begins, it does not
    // cancel one under way.
    EXPECT_EQ(joined(book.log), "");
    book.reader->scrollView()->setScrollEnabled(true);
    // The same drag now turns the page, which proves that the switch, and not the gesture, held it
    // back before.
    book.touches.drag(QPointF(330, 300), QPointF(40, 300), 500, 10);
    settle();
    EXPECT_EQ(book.shown(), QStringLiteral("2"));
}

TEST(PageViewControllerTest, TheCurlHasNoScrollView) {
    Book book(TransitionStyle::PageCurl);
    // Callers must expect a null scroll view in this style.
    EXPECT_EQ(book.reader->scrollView(), nullptr);
}

} // namespace

} // namespace pageviewcontrollertest
