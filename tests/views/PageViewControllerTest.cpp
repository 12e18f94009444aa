#include "platform/views/PageViewController.h"

#include "platform/views/EventInjector.h"
#include "platform/views/PageCurlView.h"
#include "platform/views/View.h"
#include "tests/views/ViewControllerTestSupport.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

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
    Pages(int count, QStringList* log)
        : log_(log) {
        for (int i = 1; i <= count; ++i) {
            pages_.push_back(new LoggingController(QString::number(i), log, &keeper_));
        }
    }
    LoggingController* page(int number) const { return pages_[number - 1]; }
    ViewController* pageViewControllerViewControllerBefore(PageViewController*,
                                                           ViewController* page) override {
        const int index = indexOf(page);
        return index > 0 ? pages_[index - 1] : nullptr;
    }
    ViewController* pageViewControllerViewControllerAfter(PageViewController*,
                                                          ViewController* page) override {
        const int index = indexOf(page);
        return index >= 0 && index + 1 < static_cast<int>(pages_.size()) ? pages_[index + 1]
                                                                         : nullptr;
    }
    void pageViewControllerWillTransitionTo(PageViewController*,
                                            const std::vector<ViewController*>& pending) override {
        *log_ << QStringLiteral("will(%1)").arg(pending.front()->title());
    }
    void pageViewControllerDidFinishAnimating(PageViewController*, bool,
                                              const std::vector<ViewController*>& previous,
                                              bool completed) override {
        *log_ << QStringLiteral("did(%1,%2)")
                     .arg(previous.front()->title(),
                          completed ? QStringLiteral("completed") : QStringLiteral("back"));
    }

private:
    int indexOf(ViewController* page) const {
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            if (pages_[i] == page) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    QObject keeper_;
    std::vector<LoggingController*> pages_;
    QStringList* log_;
};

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
        reader->setViewControllers({pages.page(1)}, Direction::Forward, false);
        window = showWindow(reader);
        touches = EventInjector(window.get());
        log.clear();
    }
    QString shown() const { return reader->viewControllers().front()->title(); }
};

struct TurnCase {
    const char* name;
    TransitionStyle style;
    // Drags from x to x at mid height; a tap when both are equal.
    qreal fromX;
    qreal toX;
    const char* page;
    const char* log;
};

void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

class PageViewControllerTurnTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(PageViewControllerTurnTest, TurnsByFinger) {
    const TurnCase& c = GetParam();
    Book book(c.style);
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
    EXPECT_EQ(page->view()->frame(), book.reader->view()->bounds());
    EXPECT_EQ(page->parentViewController(), book.reader);
    EXPECT_EQ(book.reader->childViewControllers().size(), 1u);
}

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
    EventInjector::advance(PageViewController::kCurlDuration * 500);
    const qreal fold = curl->foldX();
    EXPECT_GT(fold, 0);
    EXPECT_LT(fold, 375);
    settle();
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
    out.fill(QColor(255, 0, 0));
    QPainter painter(&out);
    curl.render(painter);
    painter.end();
    EXPECT_EQ(out.pixelColor(10, 25), QColor(0, 0, 255)) << "flat part";
    const QColor back = out.pixelColor(60, 25);
    EXPECT_GT(back.red(), 150) << "the back is washed out";
    EXPECT_GT(back.blue(), 150);
    const QColor beyond = out.pixelColor(95, 25);
    EXPECT_GT(beyond.red(), 150) << "beyond the fold the page underneath shows, shaded";
    EXPECT_LT(beyond.blue(), 50);
}

TEST(PageViewControllerTest, SettingPagesInCodeCallsTheCompletion) {
    Book book(TransitionStyle::Scroll);
    bool finished = false;
    book.reader->setViewControllers({book.pages.page(3)}, Direction::Forward, true,
                                    [&](bool done) { finished = done; });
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

} // namespace
