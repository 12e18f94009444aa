/*
 * Checks the strip of recently read books from the section view down to its pages. reloadData
 * hands the entries to the scroll page view, which keeps one page for each; the scroll offset then
 * decides the current page, which is refilled and whose cover becomes the blurred background. Taps
 * travel the other way, from the page through the strip and the section to the delegate. The
 * blurring runs on another thread, so cases call drainBlurs before comparing the background.
 */
#include "controller/bookshelf/RecentReadingSectionView.h"

#include "controller/bookshelf/BookShelfCoverImgView.h"
#include "controller/bookshelf/RecentReadingBookCover.h"
#include "controller/bookshelf/RecentScrollPageView.h"
#include "platform/components/ImageBlur.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/PageControl.h"
#include "platform/views/Window.h"
#include "tests/bookshelf/RecentBooksFixture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

namespace recentreadingsectionviewtest {

namespace {

using platform::DeviceProfile;
using recentbooks::entries;
using Items = RecentReadingSectionView::Items;

// The page is recorded with the book, because the shelf is told both and a right book with a wrong
// page would otherwise go unnoticed.
class OpenRecorder : public RecentReadingDelegate {
public:
    struct Opened {
        std::shared_ptr<BookModel> book;
        RecentReadingBookCover* page;
    };
    std::vector<Opened> opened;
    void willOpenRecentBookToRead(const std::shared_ptr<BookModel>& book,
                                  RecentReadingBookCover* bookCoverView) override {
        opened.push_back({book, bookCoverView});
    }
};

// The pages the strip's scroll view holds now.
std::vector<RecentReadingBookCover*> pagesShown(const RecentScrollPageView& strip) {
    std::vector<RecentReadingBookCover*> pages;
    // This looks at the real subviews and page() at the strip's own list. Using both shows a page
    // that has left the list but still sits in the scroll view. Subviews of other kinds are passed
    // over.
    for (platform::View* sub : strip.scrollView()->subviews()) {
        if (auto* page = qobject_cast<RecentReadingBookCover*>(sub)) {
            pages.push_back(page);
        }
    }
    return pages;
}

RecentReadingBookCover* page(const RecentScrollPageView& strip, int index) {
    // A bad index throws from at() and fails the case, where plain indexing would read past the
    // end.
    return strip.allBannerViews().at(std::size_t(index));
}

// The background the strip shows for `cover`.
platform::Image blurred(const platform::Image& cover) {
    // The expected picture is made by the same blur with the same values as the strip's. A change
    // to the values in one place has to be made in the other as well.
    return platform::ImageBlur::blurred(cover, {16, 2, QColor(255, 255, 255, 90)});
}

// Waits until every blur queued so far on the default global queue has ended and handed its
// picture to the main thread: one task per pool thread, each holding its thread until all of
// them run at once, so that no earlier task can still be running.
void drainBlurs() {
    // There must be as many tasks as the pool has threads. With eight threads and one blur still
    // running, only seven tasks can arrive, and they wait until the blur's thread is free for the
    // eighth.
    const int threads = std::max(2, QThread::idealThreadCount());
    // The counters are shared with the tasks and not kept on the stack, because a task may still
    // be running if the wait below gives up and this function returns.
    auto arrived = std::make_shared<std::atomic<int>>(0);
    auto left = std::make_shared<std::atomic<int>>(threads);
    // The deadline frees the tasks if they never all run at once, so a busy pool makes them stop
    // after ten seconds and not spin for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; i < threads; ++i) {
        platform::DispatchQueue::global()->async([arrived, left, threads, deadline] {
            ++*arrived;
            while (arrived->load() < threads && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::yield();
            }
            --*left;
        });
    }
    // left reaches 0 only after every task has passed the meeting point or its deadline. Reaching
    // it through the meeting point means that the earlier blurs have finished.
    ASSERT_TRUE(testsupport::waitUntil([&] { return left->load() == 0; }, 10000));
    // A finished blur has only queued its picture for the main thread. Processing events here
    // delivers it, and the second round takes what the first one queued.
    testsupport::processEvents();
    testsupport::processEvents();
}

// Ends every case with no blur running, so none outlives the program's last case.
class RecentReadingSectionViewTest : public testing::Test {
protected:
    // The views local to a case are already destroyed when this runs, so a picture that arrives
    // now finds its strip gone.
    void TearDown() override { drainBlurs(); }
};

TEST_F(RecentReadingSectionViewTest, SizesAndFramesPerDevice) {
    struct Case {
        const char* device;
        qreal width;
        qreal height;
        QRectF prompt;
        QRectF cover;
    };
    // The prompt is centred in the section: on the phone (375 - 200) / 2 = 87.5 across and (168 -
    // 16) / 2 = 76 down. The cover stands on the bottom edge, 168 - 136 = 32.
    const Case cases[] = {
        {"phone", 375, 168, {87.5, 76, 200, 16}, {16, 32, 102, 136}},
        {"phone-small", 320, 140, {60, 62, 200, 16}, {16, 32, 80, 108}},
        {"tablet", 768, 248, {284, 116, 200, 16}, {48, 48, 150, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        DeviceProfile::Override device(QString::fromLatin1(c.device));
        // Only the height depends on the device; the width is left at 0.
        EXPECT_EQ(RecentReadingSectionView::itemSize(), QSizeF(0, c.height));
        RecentReadingSectionView section(QRectF(0, 0, c.width, c.height));
        // Moving the section down by 64 separates the two kinds of frame checked below: the item's
        // frame includes the 64, while the cover's is counted within the section and does not.
        section.setFrame(QRectF(0, 64, c.width, c.height));
        section.layoutIfNeeded();
        EXPECT_EQ(section.backgroundColor(), QColor(242, 242, 242));
        EXPECT_EQ(section.promptLb()->frame(), c.prompt);
        EXPECT_EQ(section.scrollPageView()->frame(), QRectF(0, 0, c.width, c.height));
        EXPECT_EQ(section.scrollPageView()->delegate(), &section);
        const auto item = recentbooks::entries(1).front();
        EXPECT_EQ(section.itemFrameForItem(item), QRectF(0, 64, c.width, c.height));
        EXPECT_EQ(section.coverFrameForItem(item), c.cover);
        // The cover's frame does not depend on the entry, so a null entry gets the same answer.
        EXPECT_EQ(section.coverFrameForItem(nullptr), c.cover);

        const RecentScrollPageView& strip = *section.scrollPageView();
        // The scroll view and the background end half a point above the section's bottom edge,
        // which leaves room for the line.
        EXPECT_EQ(strip.scrollView()->frame(), QRectF(0, 0, c.width, c.height - 0.5));
        EXPECT_EQ(strip.backgroundImageV()->frame(), QRectF(0, 0, c.width, c.height - 0.5));
        EXPECT_EQ(strip.backgroundImageV()->contentMode(), platform::ContentMode::ScaleAspectFill);
        EXPECT_TRUE(strip.scrollView()->isPagingEnabled());
        EXPECT_FALSE(strip.scrollView()->showsHorizontalScrollIndicator());
        // No pages exist yet, so the dots' frame takes the full width between the margins. Once
        // there are pages it shrinks to the dots.
        EXPECT_EQ(strip.pageController()->frame(),
                  QRectF(16, c.height - 0.5 - 13, c.width - 32, 5));
        // The page shown in the strip puts its cover where the animations look for it, but
        // for the line under the strip.
        section.reloadData(recentbooks::entries(1));
        // The cover's frame is counted within its page, so adding the page's origin turns it into
        // the strip's coordinates.
        const QRectF shown =
            page(strip, 0)->coverView()->frame().translated(page(strip, 0)->frame().topLeft());
        // The page is half a point lower in height than the section and the cover keeps to its
        // bottom, so on the phone it sits at 31.5 where the animations are told 32.
        EXPECT_EQ(shown, c.cover.translated(0, -0.5));
    }
}

TEST_F(RecentReadingSectionViewTest, NoRecentBookShowsThePrompt) {
    RecentReadingSectionView section(QRectF(0, 0, 375, 168));
    // Before the first reload it is not known whether there are books, so the prompt stays hidden.
    EXPECT_TRUE(section.promptLb()->isHidden());
    // The strip is filled first so that the empty list has pages and dots to take away.
    section.reloadData(entries(2));
    section.reloadData({});
    const RecentScrollPageView& strip = *section.scrollPageView();
    EXPECT_FALSE(section.promptLb()->isHidden());
    EXPECT_EQ(section.promptLb()->text(), QStringLiteral("您最近还没有阅读过书籍哦"));
    EXPECT_EQ(section.promptLb()->textColor(), QColor(51, 51, 51));
    EXPECT_EQ(section.promptLb()->textAlignment(), platform::TextAlignment::Center);
    EXPECT_FALSE(strip.isUserInteractionEnabled());
    EXPECT_TRUE(section.recentBooks().empty());
    EXPECT_TRUE(strip.allBanners().empty());
    EXPECT_TRUE(strip.allBannerViews().empty());
    EXPECT_TRUE(pagesShown(strip).empty());
    EXPECT_EQ(strip.pageController()->numberOfPages(), 0);
    EXPECT_TRUE(strip.backgroundImageV()->isHidden());
}

TEST_F(RecentReadingSectionViewTest, PagesAndDotsByCount) {
    struct Case {
        const char* device;
        qreal width;
        qreal height;
        int count;
        bool scrolls;
        qreal dotsX; // the dots of `count` pages are 7 points with 9 between
    };
    // Five dots take 5 * 7 + 4 * 9 = 71 points and three take 3 * 7 + 2 * 9 = 39. They end 16
    // points from the right edge on the phone and 24 on the tablet, so five dots on the phone
    // start at 375 - 71 - 16 = 288.
    const Case cases[] = {
        {"phone", 375, 168, 1, false, 375 - 7 - 16},
        {"phone", 375, 168, 5, true, 375 - 71 - 16},
        {"tablet", 768, 248, 3, true, 768 - 39 - 24},
        {"tablet", 768, 248, 5, true, 768 - 71 - 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << " " << c.count);
        DeviceProfile::Override device(QString::fromLatin1(c.device));
        RecentReadingSectionView section(QRectF(0, 0, c.width, c.height));
        const Items items = entries(c.count);
        section.reloadData(items);
        const RecentScrollPageView& strip = *section.scrollPageView();
        EXPECT_TRUE(section.promptLb()->isHidden());
        EXPECT_TRUE(strip.isUserInteractionEnabled());
        EXPECT_FALSE(strip.backgroundImageV()->isHidden());
        const qreal pageHeight = c.height - 0.5;
        EXPECT_EQ(strip.scrollView()->contentSize(), QSizeF(c.width * c.count, pageHeight));
        // A single page leaves nowhere to go, so scrolling is switched off for it.
        EXPECT_EQ(strip.scrollView()->isScrollEnabled(), c.scrolls);
        ASSERT_EQ(pagesShown(strip).size(), std::size_t(c.count));
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(page(strip, i)->frame(), QRectF(i * c.width, 0, c.width, pageHeight));
            // The pages must follow the order of the entries, with page i showing the book of
            // entry i.
            EXPECT_EQ(page(strip, i)->book(), items[std::size_t(i)]->book());
            EXPECT_EQ(page(strip, i)->titleLb()->text(), QStringLiteral("书 %1").arg(i + 1));
            // The strip is each page's delegate, which is how it learns that a cover has settled.
            EXPECT_EQ(page(strip, i)->delegate(), &strip);
        }
        const platform::PageControl& dots = *strip.pageController();
        EXPECT_EQ(dots.numberOfPages(), c.count);
        EXPECT_EQ(dots.currentPage(), 0);
        EXPECT_TRUE(dots.hidesForSinglePage());
        // What remains after the start and the right margin is exactly the width of the dots, for
        // example 375 - 288 - 16 = 71.
        EXPECT_EQ(dots.frame(), QRectF(c.dotsX, pageHeight - 13,
                                       c.width - c.dotsX - (c.width == 375 ? 16 : 24), 5));
        EXPECT_EQ(dots.pageIndicatorTintColor(), QColor::fromRgbF(0, 0, 0, 0.2));
        EXPECT_EQ(dots.currentPageIndicatorTintColor(), uitest::kPersonalColor);
    }
}

TEST_F(RecentReadingSectionViewTest, CurrentDotFollowsTheEdition) {
    RecentReadingSectionView section(QRectF(0, 0, 375, 168));
    section.reloadData(entries(3));
    const platform::PageControl& dots = *section.scrollPageView()->pageController();
    // The edition changes after the dots have been made, so their colour has to be updated in
    // place without another reload.
    uitest::EditionSwitch enterprise;
    EXPECT_EQ(dots.currentPageIndicatorTintColor(), uitest::kEnterpriseColor);
}

TEST_F(RecentReadingSectionViewTest, ScrollingToThirdPageBlursItsCoverAndRefreshesIt) {
    RecentReadingSectionView section(QRectF(0, 0, 375, 168));
    const Items items = entries(5);
    section.reloadData(items);
    RecentScrollPageView& strip = *section.scrollPageView();
    // The first page's blur has to be over before the scroll, or its picture could arrive late and
    // be taken for the third page's.
    drainBlurs();
    // The strip is not told of the new progress. The 50% can appear only because a page is
    // refilled from its book on becoming current.
    items[2]->book()->progress()->setPercentInBook(0.5f);
    strip.scrollView()->setContentOffset(QPointF(2 * 375, 0));
    EXPECT_EQ(strip.pageController()->currentPage(), 2);
    EXPECT_EQ(page(strip, 2)->detailALb()->text(), QStringLiteral("已读到 50.0%,笔记 0 条"));
    drainBlurs();
    EXPECT_EQ(strip.backgroundImageV()->image(), blurred(page(strip, 2)->coverView()->image()));
    // Half-way between two pages counts as the nearer one.
    strip.scrollView()->setContentOffset(QPointF(3 * 375 - 188, 0));
    EXPECT_EQ(strip.pageController()->currentPage(), 2);
    strip.scrollView()->setContentOffset(QPointF(3 * 375 - 187, 0));
    EXPECT_EQ(strip.pageController()->currentPage(), 3);
}

TEST_F(RecentReadingSectionViewTest, CoverOfTheCurrentPageSetsTheBackground) {
    RecentReadingSectionView section(QRectF(0, 0, 375, 168));
    section.reloadData(entries(2));
    RecentScrollPageView& strip = *section.scrollPageView();
    drainBlurs();
    // A plain red picture cannot be mistaken for the cover drawn from the title, whose blur is
    // already the background.
    QImage pixels(QSize(20, 30), QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::red);
    const platform::Image picture(pixels);
    page(strip, 0)->coverView()->setImage(picture);
    // The failure is reported by hand. The page passes it on as a load, and since this page is the
    // current one, the strip blurs whatever image its cover view holds.
    page(strip, 0)->onFailedLoadCover(page(strip, 0)->coverView());
    drainBlurs();
    EXPECT_EQ(strip.backgroundImageV()->image(), blurred(picture));
    // No picture: the background stays.
    strip.setBackgroundImage(platform::Image());
    EXPECT_EQ(strip.backgroundImageV()->image(), blurred(picture));
}

TEST_F(RecentReadingSectionViewTest, SameEntriesKeepTheirPagesAndRefillTheFirst) {
    RecentReadingSectionView section(QRectF(0, 0, 375, 168));
    const Items items = entries(3);
    section.reloadData(items);
    const RecentScrollPageView& strip = *section.scrollPageView();
    const std::vector<RecentReadingBookCover*> before{page(strip, 0), page(strip, 1),
                                                      page(strip, 2)};
    // Leaving the first page gives the reload something to undo, as it has to return to offset 0.
    // It also makes the second page current before its progress changes, so the scroll cannot have
    // refilled it with the new value.
    strip.scrollView()->setContentOffset(QPointF(375, 0));
    items[0]->book()->progress()->setPercentInBook(0.3f);
    items[1]->book()->progress()->setPercentInBook(0.6f);
    section.reloadData(items);
    // The comparison is by address and in order, so it fails if a page is made anew or changes its
    // place.
    EXPECT_EQ(pagesShown(strip), before);
    EXPECT_EQ(page(strip, 0)->detailALb()->text(), QStringLiteral("已读到 30.0%,笔记 0 条"));
    // The second page is refilled only when it becomes current; back at the first page now.
    EXPECT_EQ(page(strip, 1)->detailALb()->text(), QStringLiteral("已读到 0.0%,笔记 0 条"));
    EXPECT_EQ(strip.scrollView()->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(strip.pageController()->currentPage(), 0);

    // Equal entries that are other objects make new pages.
    Items copies;
    for (const auto& item : items) {
        // Each copy has the type, the id and the book of its original, so only the identity of the
        // entry object can make the strip build other pages.
        copies.push_back(std::make_shared<BookshelfItem>(*item));
    }
    section.reloadData(copies);
    const std::vector<RecentReadingBookCover*> after = pagesShown(strip);
    ASSERT_EQ(after.size(), 3u);
    for (RecentReadingBookCover* made : after) {
        // The old addresses are only compared and never followed, because those pages may already
        // be gone.
        EXPECT_EQ(std::find(before.begin(), before.end(), made), before.end());
    }
}

TEST_F(RecentReadingSectionViewTest, ShorterListDropsThePagesOfTheEntriesThatLeft) {
    RecentReadingSectionView section(QRectF(0, 0, 375, 168));
    const Items items = entries(3);
    section.reloadData(items);
    // The two entries kept are the same objects as before and only the third one leaves, so this
    // is a partial removal and not a fresh fill.
    section.reloadData(Items(items.begin(), items.begin() + 2));
    const RecentScrollPageView& strip = *section.scrollPageView();
    EXPECT_EQ(strip.allBanners().size(), 2u);
    EXPECT_EQ(pagesShown(strip).size(), 2u);
    EXPECT_EQ(strip.pageController()->numberOfPages(), 2);
    EXPECT_EQ(strip.scrollView()->contentSize().width(), 2 * 375);
}

TEST_F(RecentReadingSectionViewTest, EmptyListAfterAFullOneClearsTheStrip) {
    RecentReadingSectionView section(QRectF(0, 0, 375, 168));
    section.reloadData(entries(5));
    RecentScrollPageView& strip = *section.scrollPageView();
    // A background is set on purpose, and the ASSERT below makes sure that it has arrived.
    // Otherwise the check that it was cleared could pass on a strip that never had one.
    strip.setBackgroundImage(page(strip, 1)->coverView()->image());
    drainBlurs();
    ASSERT_FALSE(strip.backgroundImageV()->image().isNull());
    // The pointer turns null when the page is destroyed, which shows that the page is really
    // deleted and not just taken out of the view.
    const QPointer<RecentReadingBookCover> first = page(strip, 0);
    section.reloadData({});
    EXPECT_TRUE(pagesShown(strip).empty());
    EXPECT_TRUE(strip.allBannerViews().empty());
    EXPECT_TRUE(strip.backgroundImageV()->image().isNull());
    EXPECT_TRUE(strip.backgroundImageV()->isHidden());
    EXPECT_EQ(strip.pageController()->numberOfPages(), 0);
    // A deletion put off until later happens only when events are processed.
    testsupport::processEvents();
    EXPECT_TRUE(first.isNull());
}

TEST_F(RecentReadingSectionViewTest, TapOpensThePagesBookThroughTheSection) {
    std::unique_ptr<platform::Window> window = uitest::keyWindow();
    auto* section = new RecentReadingSectionView(QRectF(0, 100, 375, 168));
    window->addSubview(section);
    OpenRecorder shelf;
    section->setDelegate(&shelf);
    const Items items = entries(3);
    section->reloadData(items);
    RecentScrollPageView& strip = *section->scrollPageView();
    platform::EventInjector touches(window.get());
    // The section covers y from 100 to 268 in the window, so this tap lands 80 points down the
    // first page, on its text lines.
    touches.tap(QPointF(200, 180));
    strip.scrollView()->setContentOffset(QPointF(2 * 375, 0));
    // The strip now shows the third page, and this point is 30 across and 50 down in it, on the
    // cover. A tap on the cover must open the book just like one on the text.
    touches.tap(QPointF(30, 150));
    ASSERT_EQ(shelf.opened.size(), 2u);
    EXPECT_EQ(shelf.opened[0].book, items[0]->book());
    EXPECT_EQ(shelf.opened[0].page, page(strip, 0));
    EXPECT_EQ(shelf.opened[1].book, items[2]->book());
    EXPECT_EQ(shelf.opened[1].page, page(strip, 2));

    // With no recent book the strip takes no touches.
    section->reloadData({});
    touches.tap(QPointF(200, 180));
    EXPECT_EQ(shelf.opened.size(), 2u);
}

TEST_F(RecentReadingSectionViewTest, IndexOfAnEntryByTypeAndId) {
    RecentReadingSectionView section(QRectF(0, 0, 375, 168));
    // The document has the same id, 102, as one of the store books, so a search by id alone would
    // stop at the wrong entry.
    const auto doc =
        recentbooks::entry(recentbooks::documentBook(102, QStringLiteral("a.pdf"), QString()));
    Items items = entries(3); // store books 101, 102, 103
    items.push_back(doc);
    section.reloadData(items);
    // A copy is another object, so finding it shows that the search goes by type and id and not by
    // address.
    auto sameBook = std::make_shared<BookshelfItem>(*items[2]);
    EXPECT_EQ(section.idxOfItem(sameBook), 2);
    auto sameDoc = std::make_shared<BookshelfItem>();
    sameDoc->setItemType(BookshelfItem::TypeDocument);
    sameDoc->setItemID(102);
    // The answer is 3, where the document stands, and not 1, where the store book with the id 102
    // stands.
    EXPECT_EQ(section.idxOfItem(sameDoc), 3);
    auto other = std::make_shared<BookshelfItem>();
    other->setItemID(104);
    EXPECT_EQ(section.idxOfItem(other), RecentReadingSectionView::kNotFound);
    EXPECT_EQ(section.idxOfItem(nullptr), RecentReadingSectionView::kNotFound);
    // The value for a missing entry is the largest qint64 and not a negative number, so callers
    // have to compare with kNotFound before using the result as an index.
    EXPECT_EQ(RecentReadingSectionView::kNotFound, std::numeric_limits<qint64>::max());
}

} // namespace

} // namespace recentreadingsectionviewtest
