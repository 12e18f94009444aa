// The PDF document object on files written by the fixture writer: the fit arithmetic, whole
// pages and tiles on one pixel grid, the outline rows, the information entries, and the
// handle closing once its last user lets go.

#include "pdf/PDFAPI.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "pdf/pdfdoc.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/Paths.h"

#include "tests/support/PdfFixture.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <semaphore>
#include <utility>

namespace pdfapitest {

using namespace std::chrono_literals;

namespace {

QString writePdf(const pdftest::Document& document,
                 const QString& name = QStringLiteral("book.pdf")) {
    const QString path = platform::Paths::documents() + u'/' + name;
    EXPECT_TRUE(document.write(path));
    return path;
}

std::shared_ptr<PDFAPI> openPdf(const pdftest::Document& document) {
    auto api = std::make_shared<PDFAPI>(writePdf(document));
    EXPECT_TRUE(api->open());
    return api;
}

// The pixel block of `image` with its top-left pixel at (x, y) and `size` pixels.
QImage block(const QImage& image, int x, int y, QSize size) {
    return image.copy(x, y, size.width(), size.height()).convertToFormat(QImage::Format_RGBX8888);
}

// The largest difference of a colour channel between two images of one size.
int maxDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            largest = std::max({largest, std::abs(p.red() - q.red()),
                                std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())});
        }
    }
    return largest;
}

// How many colour levels a tile's anti-aliased edges may differ from the whole page's.
constexpr int kClipSlack = 16;

// Keeps the shared render queue busy with one operation until released.
class BusyRenderQueue {
public:
    BusyRenderQueue() {
        ReaderManager::sharedManager().queue().addOperationWithBlock([this] {
            started_.release();
            proceed_.try_acquire_for(5s);
        });
        EXPECT_TRUE(started_.try_acquire_for(5s));
    }
    ~BusyRenderQueue() { release(); }
    BusyRenderQueue(const BusyRenderQueue&) = delete;
    BusyRenderQueue& operator=(const BusyRenderQueue&) = delete;

    void release() {
        if (!released_) {
            released_ = true;
            proceed_.release();
        }
    }

private:
    std::binary_semaphore started_{0};
    std::binary_semaphore proceed_{0};
    bool released_ = false;
};

// A page with text, filled and stroked shapes and a slanted line, so that edges fall between
// pixels.
pdftest::Document drawnDocument() {
    pdftest::Document document = pdftest::simpleDocument(1);
    pdftest::Page& page = document.pages[0];
    page.rects.push_back({50.3, 100.7, 200.2, 150.1, {0.2, 0.4, 0.8}, true});
    page.rects.push_back({300.5, 400.25, 120.3, 90.9, {0.9, 0.1, 0.1}, false});
    pdftest::Path slanted({{40, 40}, {570, 750}, {300, 760}}, {0, 0.5, 0}, false, true);
    slanted.lineWidth = 2.5;
    page.paths.push_back(slanted);
    page.texts.push_back({0, QByteArray("Grid"), 80.4, 600.6, 31});
    return document;
}

} // namespace

TEST(PDFAPI, FitsThePageWithSinglePrecisionScales) {
    struct Case {
        QSizeF page;
        QSizeF screen;
        float sx;
        float sy;
    };
    const Case cases[] = {
        // Width bound: 640 wide, 828 high; the two axes differ slightly.
        {{612, 792}, {640, 960}, 1.0457517f, 1.0454545f},
        // Height bound.
        {{612, 792}, {1280, 792}, 1.0f, 1.0f},
        {{100, 50}, {750, 1334}, 7.5f, 7.5f},
        // 1000 x 0.333 floors to 333 pixels.
        {{1000, 3000}, {500, 1000}, 0.333f, 1000.0f / 3000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page.width() << "x" << c.page.height() << " into "
                                        << c.screen.width() << "x" << c.screen.height());
        const QSizeF scale = PDFAPI::fitPageToScreenWithPageSize(c.page, c.screen);
        EXPECT_EQ(scale.width(), double(c.sx));
        EXPECT_EQ(scale.height(), double(c.sy));
    }
}

TEST(PDFAPI, AWholePageIsTheFittedPageTruncatedAtScaleTwo) {
    const auto api = openPdf(pdftest::simpleDocument(2, 612, 792));
    EXPECT_EQ(api->pageTotal(), 2);
    EXPECT_EQ(api->pageSizeWithPage(1), QSizeF(612, 792));
    const platform::Image image = api->renderPageWithPage(0, QSizeF(320, 480));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.qimage().size(), QSize(640, 827));
    EXPECT_EQ(image.qimage().format(), QImage::Format_RGBX8888);
    EXPECT_EQ(image.scale(), 2);
    EXPECT_EQ(image.qimage().pixelColor(639, 826), QColor(Qt::white));
    const platform::Image cover = api->coverImageWithCoverSize(QSizeF(320, 480));
    EXPECT_EQ(cover.qimage().size(), QSize(640, 827));
}

TEST(PDFAPI, ATileAndThePageAtOneZoomShareAPixelGrid) {
    const auto api = openPdf(drawnDocument());
    const QSizeF screen(375, 667);
    const QImage page = api->renderPageWithPage(0, screen).qimage();
    ASSERT_FALSE(page.isNull());

    // Zoom 1: the tile's pixels are those of the whole page, from the tile's rounded box.
    // 30.25 x 2 = 60.5 rounds down to 60; (40.75 + 80.25) x 2 = 242 stays 242.
    const platform::Image tile =
        api->renderTileWithPage(0, screen, QRectF(30.25, 40.75, 100.5, 80.25), 1);
    ASSERT_FALSE(tile.isNull());
    EXPECT_EQ(tile.qimage().size(), QSize(262 - 60, 242 - 81));
    EXPECT_EQ(tile.scale(), 2);
    EXPECT_EQ(block(tile.qimage(), 0, 0, tile.qimage().size()),
              block(page, 60, 81, tile.qimage().size()));

    // Zoom 2.5: a tile cut out of the whole zoomed page matches that page's pixels.
    const double zoom = 2.5;
    const QSizeF fitted = QSizeF(page.size()) / 2;
    const QImage zoomed =
        api->renderTileWithPage(0, screen, QRectF(QPointF(0, 0), fitted * zoom), zoom).qimage();
    ASSERT_FALSE(zoomed.isNull());
    // Over the blue rectangle's top-left corner; 60.3 x 2 = 120.6 and 800.3 x 2 = 1600.6
    // round down.
    const QImage piece =
        api->renderTileWithPage(0, screen, QRectF(60.3, 800.3, 150, 111.1), zoom).qimage();
    ASSERT_FALSE(piece.isNull());
    // MuPDF's edge coverage depends a little on where a drawing is clipped, so the pixels
    // may differ by a few levels; a grid one pixel off differs by far more.
    const auto offBy = [&](int dx, int dy) {
        return maxDifference(piece, block(zoomed, 120 + dx, 1600 + dy, piece.size()));
    };
    EXPECT_LE(offBy(0, 0), kClipSlack);
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        EXPECT_GT(offBy(dx, dy), 10 * kClipSlack) << dx << "," << dy;
    }
}

TEST(PDFAPI, AFileThatDoesNotOpenAnswersAsWithoutADocument) {
    const QString corrupt = platform::Paths::documents() + QStringLiteral("/corrupt.pdf");
    ASSERT_TRUE(
        pdftest::writeFile(corrupt, pdftest::corrupted(pdftest::simpleDocument(1).bytes())));
    for (const QString& path : {corrupt, QStringLiteral("/nonexistent/book.pdf")}) {
        SCOPED_TRACE(path.toStdString());
        const auto api = std::make_shared<PDFAPI>(path);
        EXPECT_FALSE(api->open());
        EXPECT_EQ(api->doc(), nullptr);
        EXPECT_EQ(api->pageTotal(), 0);
        EXPECT_EQ(api->pageSizeWithPage(0), QSizeF(0, 0));
        EXPECT_TRUE(api->docInfoWithKey(0).isNull());
        EXPECT_FALSE(api->catalogList().has_value());
        EXPECT_TRUE(api->chapterTitle(1).isNull());
        EXPECT_EQ(api->catalogID(1), -1);
        EXPECT_TRUE(api->renderPageWithPage(0, QSizeF(320, 480)).isNull());
        EXPECT_TRUE(api->renderTileWithPage(0, QSizeF(320, 480), QRectF(0, 0, 10, 10), 2).isNull());
        api->close();
    }
}

TEST(PDFAPI, TheOutlineIsListedInPreOrderWithLevelsCappedAtFour) {
    using Item = pdftest::OutlineItem;
    pdftest::Document document = pdftest::simpleDocument(12);
    Item deep{"L1", 5, {}, {}};
    Item* last = &deep;
    for (int level = 2; level <= 6; ++level) {
        last->children.push_back(Item{"L" + std::to_string(level), 4 + level, {}, {}});
        last = &last->children.back();
    }
    document.outline = {
        Item{"一",
             0,
             {},
             {Item{std::nullopt, 1, {}, {Item{"Deep", 2, {}, {}}}},
              Item{"Away", -1, "https://example.org/", {Item{"Under", 3, {}, {}}}}}},
        Item{"Two", 4, {}, {deep}},
    };
    const auto api = openPdf(document);
    const auto& list = api->catalogList();
    ASSERT_TRUE(list.has_value());
    struct Row {
        const char* title;
        qint64 page;
        int32_t level;
    };
    const Row expected[] = {{"一", 1, 0},  {"Deep", 3, 2}, {"Under", 4, 2}, {"Two", 5, 0},
                            {"L1", 6, 1},  {"L2", 7, 2},   {"L3", 8, 3},    {"L4", 9, 4},
                            {"L5", 10, 4}, {"L6", 11, 4}};
    ASSERT_EQ(list->size(), std::size(expected));
    for (std::size_t i = 0; i < list->size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((*list)[i].title, QString::fromUtf8(expected[i].title));
        EXPECT_EQ((*list)[i].page, expected[i].page);
        EXPECT_EQ((*list)[i].level, expected[i].level);
    }
    EXPECT_EQ(&api->catalogList(), &list) << "built once and kept";
}

TEST(PDFAPI, APageBelongsToTheEntryThatBracketsItElseToTheLast) {
    pdftest::Document document = pdftest::simpleDocument(10);
    document.outline = {{"A", 2, {}, {}}, {"B", 4, {}, {}}, {"C", 4, {}, {}}, {"D", 8, {}, {}}};
    const auto api = openPdf(document);
    struct Case {
        qint64 page;
        const char* title;
        qint64 id;
    };
    // Entry pages (1-based): A 3, B 5, C 5, D 9.
    const Case cases[] = {{1, "D", 3}, {3, "A", 0}, {4, "A", 0},  {5, "C", 2},
                          {8, "C", 2}, {9, "D", 3}, {10, "D", 3}, {100, "D", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(api->chapterTitle(c.page), QString::fromLatin1(c.title));
        EXPECT_EQ(api->catalogID(c.page), c.id);
    }

    pdftest::Document single = pdftest::simpleDocument(3);
    single.outline = {{"Only", 1, {}, {}}};
    const auto one = std::make_shared<PDFAPI>(writePdf(single, QStringLiteral("one.pdf")));
    ASSERT_TRUE(one->open());
    EXPECT_EQ(one->chapterTitle(1), QStringLiteral("Only"));
    EXPECT_EQ(one->catalogID(3), 0);

    const auto none =
        std::make_shared<PDFAPI>(writePdf(pdftest::simpleDocument(3), QStringLiteral("none.pdf")));
    ASSERT_TRUE(none->open());
    ASSERT_TRUE(none->catalogList().has_value());
    EXPECT_TRUE(none->catalogList()->empty());
    EXPECT_TRUE(none->chapterTitle(1).isNull());
    EXPECT_EQ(none->catalogID(1), -1);
}

TEST(PDFAPI, InformationEntriesAreReadIntoTheBuffer) {
    pdftest::Document document = pdftest::simpleDocument(1);
    std::string longTitle;
    for (int i = 0; i < 100; ++i) {
        longTitle += "书";
    }
    document.info = {{"Title", longTitle}, {"Creator", "出版社"}, {"Subject", "Subject"}};
    const auto api = openPdf(document);
    // 255 bytes hold 85 three-byte characters.
    EXPECT_EQ(api->docInfoWithKey(0), QString::fromUtf8(longTitle).left(85));
    const QString author = api->docInfoWithKey(1);
    EXPECT_FALSE(author.isNull()) << "an absent entry is empty, not null";
    EXPECT_TRUE(author.isEmpty());
    EXPECT_EQ(api->docInfoWithKey(2), QStringLiteral("Subject"));
    const PDFBookInfo info = api->bookInfo();
    EXPECT_EQ(info.title, QString::fromUtf8(longTitle).left(85));
    EXPECT_TRUE(info.author.isEmpty());
    EXPECT_EQ(info.publisher, QStringLiteral("出版社"));

    // A two-byte character cut in half at the end of the buffer is left out.
    pdftest::Document cut = pdftest::simpleDocument(1);
    cut.info = {{"Author", std::string(254, 'a') + "é"}};
    const auto cutApi = std::make_shared<PDFAPI>(writePdf(cut, QStringLiteral("cut.pdf")));
    ASSERT_TRUE(cutApi->open());
    EXPECT_EQ(cutApi->docInfoWithKey(1), QString(254, u'a'));
}

TEST(PDFAPI, ReleasingTheObjectWithARenderQueuedClosesAfterThatRender) {
    std::weak_ptr<document> handle;
    platform::Image rendered;
    {
        BusyRenderQueue busy;
        auto api = openPdf(pdftest::simpleDocument(1));
        handle = api->sharedDoc();
        ReaderManager::sharedManager().queue().addOperationWithBlock(
            [api, &rendered] { rendered = api->renderPageWithPage(0, QSizeF(320, 480)); });
        api.reset();
        EXPECT_FALSE(handle.expired()) << "the queued render still holds the object";
    }
    EXPECT_TRUE(testsupport::waitUntil([&] { return handle.expired(); }));
    ReaderManager::sharedManager().queue().waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(rendered.isNull()) << "the render ran with the document open";
}

TEST(PDFAPI, AnExplicitCloseLetsTheRendersQueuedBeforeItRun) {
    std::weak_ptr<document> handle;
    platform::Image before;
    platform::Image after;
    const auto api = openPdf(pdftest::simpleDocument(1));
    handle = api->sharedDoc();
    {
        BusyRenderQueue busy;
        platform::OperationQueue& queue = ReaderManager::sharedManager().queue();
        queue.addOperationWithBlock(
            [api, &before] { before = api->renderPageWithPage(0, QSizeF(320, 480)); });
        api->close();
        queue.addOperationWithBlock(
            [api, &after] { after = api->renderPageWithPage(0, QSizeF(320, 480)); });
        EXPECT_NE(api->doc(), nullptr) << "the close has not run yet";
    }
    ReaderManager::sharedManager().queue().waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(before.isNull());
    EXPECT_TRUE(after.isNull()) << "after the close the object has no document";
    EXPECT_EQ(api->doc(), nullptr);
    EXPECT_TRUE(testsupport::waitUntil([&] { return handle.expired(); }));
}

TEST(PDFAPI, NoDocumentStaysOpenAfterACancelAll) {
    enum class Holder { Nothing, QueuedRender, QueuedRenderAndClose };
    for (const Holder holder :
         {Holder::Nothing, Holder::QueuedRender, Holder::QueuedRenderAndClose}) {
        SCOPED_TRACE(static_cast<int>(holder));
        std::weak_ptr<document> handle;
        std::atomic<bool> ran{false};
        {
            BusyRenderQueue busy;
            platform::OperationQueue& queue = ReaderManager::sharedManager().queue();
            auto api = openPdf(pdftest::simpleDocument(1));
            handle = api->sharedDoc();
            if (holder != Holder::Nothing) {
                queue.addOperationWithBlock([api, &ran] {
                    api->renderPageWithPage(0, QSizeF(320, 480));
                    ran = true;
                });
            }
            if (holder == Holder::QueuedRenderAndClose) {
                api->close();
            }
            api.reset();
            queue.cancelAllOperations();
        }
        EXPECT_TRUE(testsupport::waitUntil([&] { return handle.expired(); }));
        EXPECT_FALSE(ran.load());
        ReaderManager::sharedManager().queue().waitUntilAllOperationsAreFinished();
    }
}

} // namespace pdfapitest
