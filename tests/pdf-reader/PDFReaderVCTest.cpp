// The PDF reading screen's page engine, driven as the shelf drives it: a screen for a book in
// the reading container, startToLoad, startToRender, the shelf at the end of its cover
// animation, PDF files written by the tests, the test clock.

#include "pdf/PDFReaderVC.h"

#include "app/QVGuideViewManager.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/EBookReadProgress.h"
#include "download/FontDownloadPanelFactory.h"
#include "download/FontDownloadViewController.h"
#include "download/FontDownloadViewControllerDelegate.h"
#include "pdf/PDFAPI.h"
#include "pdf/PDFPageRenderOp.h"
#include "pdf/PdfFileOpener.h"
#include "platform/components/ImageCache.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/views/EventInjector.h"
#include "platform/views/KeyCommand.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ScrollView.h"
#include "platform/views/Switch.h"
#include "reader-tools/ReadBookEndVC.h"
#include "tests/controller/bookshelf/read/PresentedScreen.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestEnvironment.h"
#include "ui/QVOptionalToastView.h"
#include "ui/RXExtention.h"
#include "util/UIDeviceAddition.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

namespace pdfreadervctest {

namespace {

// The shelf once its cover animation has ended; it counts the screens that closed.
class Shelf : public QObject, public OpenBookDelegate {
public:
    void onWillCloseCurrentReading(const std::shared_ptr<BookModel>& /*book*/) override {
        ++closed;
    }
    int closed = 0;
};

// The manager is a shared instance, so this queue outlives each Reader. A test that suspends it
// can rely on Reader's destructor to resume it.
platform::OperationQueue& renderQueue() {
    return ReaderManager::sharedManager().queue();
}

// An imported document of a PDF written from `document`, as `zozuru FILE.pdf` imports it.
std::shared_ptr<BookModel> importedBook(const pdftest::Document& document,
                                        const QString& name = QStringLiteral("made-here.pdf")) {
    // The name decides the path, so a test that imports several documents passes a different name
    // for each.
    const QString path = QDir(platform::Paths::temporary()).filePath(name);
    EXPECT_TRUE(document.write(path));
    QString error;
    std::shared_ptr<BookModel> book = PdfFileOpener::importPdfFile(path, &error);
    // A fatal assertion needs a function that returns void, so this one is not fatal: after a
    // failure the caller receives a null book.
    EXPECT_TRUE(book) << error.toStdString();
    return book;
}

// A screen in its container over a window's root, the shelf playing its part.
struct Reader {
    explicit Reader(const std::shared_ptr<BookModel>& book)
        : presented(book, &shelf) {}
    // Runs before the members are destroyed, so the screen still exists while the last results are
    // delivered. The order matters: a suspended queue starts nothing and the wait could not end,
    // so it is resumed first. Cancelling then drops renders that have not begun, the wait lets a
    // running one finish, and the events it posted are processed last.
    ~Reader() {
        renderQueue().setSuspended(false);
        renderQueue().cancelAllOperations();
        renderQueue().waitUntilAllOperationsAreFinished();
        testsupport::processEvents();
    }
    PDFReaderVC& screen() { return *presented.screen; }
    // Loads and renders; true once the page sizes are known and a page is current.
    bool open() {
        screen().startToLoad();
        screen().startToRender();
        // The screen counts pages from 1, so a current page above 0 means that one has been
        // chosen.
        return testsupport::waitUntil(
            [&] { return screen().didCalculation() && screen().currentPage() > 0; }, 20000);
    }
    // Waits for the renders queued so far and for their images to reach the screen.
    void settleRenders() {
        // An empty queue is not enough, because finished images reach the screen through the event
        // loop, and handling one event can post another; several rounds are run for that reason.
        // With renders waiting on a suspended queue this call would not return.
        renderQueue().waitUntilAllOperationsAreFinished();
        for (int i = 0; i < 5; ++i) {
            testsupport::processEvents();
        }
    }
    // Declared before the presented screen, which is given its address, so it is built first and
    // destroyed last.
    Shelf shelf;
    PresentedScreen<PDFReaderVC> presented;
};

class PDFReaderVCTest : public ::testing::Test {
protected:
    // The reading mode and the panel factory are static and outlive a screen, so they are put back
    // for the next test. This runs after the test body has returned, when its Reader is already
    // gone.
    void TearDown() override {
        PDFReaderVC::setVertical(false);
        FontDownloadPanelFactory::install(nullptr);
    }
};

} // namespace

// The limit is the number of megabytes divided by 100, rounded to the nearest whole number and
// capped at 10. 149 gives 1.49 and so 1, 150 gives 1.5 and so 2, 49 gives 0.49 and so 0, and 2048
// gives 20.48, which the cap brings down to 10.
TEST(PDFReaderVCCache, KeepsAboutOneImagePerHundredMiBAndAtMostTen) {
    const struct {
        std::optional<QString> memory;
        int limit;
    } cases[] = {
        {QStringLiteral("1024MB"), 10},
        {QStringLiteral("512MB"), 5},
        {QStringLiteral("2048MB"), 10},
        {QStringLiteral("149MB"), 1},
        {QStringLiteral("150MB"), 2},
        {QStringLiteral("49MB"), 0},
        // Memory that cannot be read still bounds the cache.
        {std::nullopt, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PDFReaderVC::imagesCacheCountLimit(c.memory), c.limit)
            << c.memory.value_or(QStringLiteral("none")).toStdString();
    }
}

// An identifier joins the page, the rounded width, the rounded height and the mode with
// underscores: page 4 at 314.4 by 480.6 in the paged mode is 4_314_481_0. The mode is not an
// argument but comes from the static flag, so the flag has to be set before an identifier is made.
TEST(PDFPageRenderOp, IdentifiesPageSizeToTheWholePointAndMode) {
    const struct {
        qint64 page;
        QSizeF size;
        bool vertical;
        const char* identifier;
    } cases[] = {
        {4, {314, 480}, false, "4_314_480_0"},
        {4, {314.4, 480.6}, false, "4_314_481_0"},
        {0, {369, 521.25}, true, "0_369_521_1"},
    };
    for (const auto& c : cases) {
        PDFReaderVC::setVertical(c.vertical);
        EXPECT_EQ(PDFPageRenderOp::identifierWithPage(c.page, c.size).toStdString(), c.identifier);
        // A null document is enough, since the operation is asked for its identifier and never
        // run.
        const PDFPageRenderOp op(c.page, c.size, nullptr);
        EXPECT_EQ(op.identifier().toStdString(), c.identifier);
    }
    // This test has no fixture to put the mode back, so it does so itself.
    PDFReaderVC::setVertical(false);
}

// In the paged mode the side columns decide before the bands do: a tap at 0.1, 0.9 goes back
// although it is low, and one at 0.9, 0.1 goes forward although it is high. In the middle column
// the top goes back, the bottom goes forward and the centre is left for the bars.
TEST(PDFReaderVCTaps, TurnInThePagedModeAndOnlyTheMiddleAnswersInTheColumn) {
    using A = PDFReaderVC::TapAction;
    const QSizeF size(300, 600);
    const struct {
        QPointF point; // fractions of the size
        A paged;
        A column;
    } cases[] = {
        {{0.1, 0.1}, A::Previous, A::None},
        {{0.9, 0.5}, A::Next, A::None},
        {{0.5, 0.5}, A::Middle, A::Middle},
        {{0.1, 0.9}, A::Previous, A::None},
        {{0.9, 0.1}, A::Next, A::None},
        {{0.5, 0.9}, A::Next, A::None},
        {{0.5, 0.1}, A::Previous, A::None},
        {{0.9, 0.9}, A::Next, A::None},
        // Just left of the two-thirds line and below the upper band: neither zone.
        {{0.6, 0.32}, A::Middle, A::Middle},
    };
    for (const auto& c : cases) {
        // On this 300 by 600 area the last case lands at 180, 192, while two thirds of the width
        // is 200.
        const QPointF at(c.point.x() * size.width(), c.point.y() * size.height());
        EXPECT_EQ(PDFReaderVC::singleTapAction(at, size, false), c.paged)
            << c.point.x() << "," << c.point.y();
        EXPECT_EQ(PDFReaderVC::singleTapAction(at, size, true), c.column)
            << c.point.x() << "," << c.point.y();
    }
}

// Importing accepts the damaged file, so the failure comes to light when the screen opens the
// document.
TEST_F(PDFReaderVCTest, AFailedOpenIsReportedAQuarterSecondLaterAndGoesBackToTheShelf) {
    const QString path = QDir(platform::Paths::temporary()).filePath(QStringLiteral("broken.pdf"));
    ASSERT_TRUE(pdftest::writeFile(path, pdftest::corrupted(pdftest::simpleDocument(3).bytes())));
    QString error;
    const std::shared_ptr<BookModel> book = PdfFileOpener::importPdfFile(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    Reader reader(book);
    reader.screen().startToLoad();
    // The load still counts as good here. The damage is found after startToRender, and the flag is
    // then taken back.
    EXPECT_TRUE(reader.screen().bookLoaded());
    reader.screen().startToRender();
    ASSERT_TRUE(testsupport::waitUntil([&] { return reader.screen().failedToLoadBook(); }));
    EXPECT_FALSE(reader.screen().bookLoaded());
    // Calculation is marked as done after a failure too, so this flag alone does not show that
    // there are pages.
    EXPECT_TRUE(reader.screen().didCalculation());
    EXPECT_FALSE(RXExtention::isShowingPagingAnimation());
    // Steps of 249 and then 1 pin the delay to exactly 250 ms: the shelf must not hear of it
    // earlier.
    testsupport::testClock().advance(249);
    EXPECT_EQ(reader.shelf.closed, 0);
    testsupport::testClock().advance(1);
    EXPECT_EQ(reader.shelf.closed, 1);
    EXPECT_EQ(platform::ProgressHud::sharedView()->statusLabel()->text(),
              QStringLiteral("加载文档失败"));
    // The reason is kept on the book, where it can still be read once the screen has closed.
    EXPECT_EQ(book->openErrorCode(), BaseReadBookVC::kOpenErrorFailedToLoad);
}

// The keys that turn pages in the EPUB reader turn them here too, paged and in the column;
// a screen presented over the reader takes them away.
TEST_F(PDFReaderVCTest, ArrowPageAndSpaceKeysTurnPagesInBothModes) {
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "column" : "paged");
        // The mode is a static flag and not a property of one screen, so it is set before the
        // screen is built.
        PDFReaderVC::setVertical(vertical);
        Reader reader(
            importedBook(pdftest::simpleDocument(6), vertical ? QStringLiteral("keys-column.pdf")
                                                              : QStringLiteral("keys-paged.pdf")));
        ASSERT_TRUE(reader.open());
        PDFReaderVC& screen = reader.screen();
        platform::KeyCommands& keys = platform::KeyCommands::shared();
        // The presses build on one another from page 1: three forward keys reach page 4, then two
        // backward keys return to page 2. Changing one row shifts the pages expected after it.
        const struct {
            int key;
            qint64 page;
        } presses[] = {
            {Qt::Key_Right, 2}, {Qt::Key_Space, 3},  {Qt::Key_PageDown, 4},
            {Qt::Key_Left, 3},  {Qt::Key_PageUp, 2},
        };
        for (const auto& press : presses) {
            EXPECT_TRUE(keys.handleKey(press.key, Qt::NoModifier)) << press.key;
            EXPECT_TRUE(testsupport::waitUntil([&] {
                // A turn can be animated, so each poll moves the test clock on as well as running
                // events.
                testsupport::testClock().advance(50);
                testsupport::processEvents();
                return screen.currentPage() == press.page;
            })) << press.key;
        }
        // While another controller is presented over the container the reader's keys are out of
        // reach, and handleKey reports that by returning false. Dismissing the controller brings
        // them back.
        reader.presented.container->presentViewController(new platform::ViewController, false);
        testsupport::processEvents();
        EXPECT_FALSE(keys.handleKey(Qt::Key_Right, Qt::NoModifier));
        reader.presented.container->dismissViewControllerAnimated(false);
        testsupport::processEvents();
        EXPECT_TRUE(keys.handleKey(Qt::Key_Right, Qt::NoModifier));
    }
}

// Saved pages count from 1, the scroll view's from 0. In a document of 5 pages, 0 and -4 are
// raised to 1, and 6 and 40 are lowered to 5. Without the upper limit a saved 6 would land on the
// end slot.
TEST_F(PDFReaderVCTest, TheSavedPageIsKeptInsideTheDocument) {
    const struct {
        qint64 saved;
        qint64 shown;
    } cases[] = {{0, 1}, {-4, 1}, {3, 3}, {5, 5}, {6, 5}, {40, 5}};
    for (const auto& c : cases) {
        const std::shared_ptr<BookModel> book =
            importedBook(pdftest::simpleDocument(5), QStringLiteral("saved-%1.pdf").arg(c.saved));
        auto progress = EBookReadProgress::initWithBookModel(*book);
        progress->setPdfPage(c.saved);
        // The progress has to be on the book before the screen opens, because that is when the
        // page to show is chosen.
        book->setProgress(progress);
        Reader reader(book);
        ASSERT_TRUE(reader.open()) << c.saved;
        EXPECT_EQ(reader.screen().currentPage(), c.shown) << c.saved;
        // The corrected page is written back to the book, so an out-of-range number does not stay
        // saved.
        EXPECT_EQ(book->progress()->pdfPage(), c.shown) << c.saved;
        EXPECT_EQ(reader.screen().pdfScrollView()->currentPage(), c.shown - 1) << c.saved;
        // Five pages and the end slot.
        EXPECT_EQ(reader.screen().pdfScrollView()->pageCount(), 6) << c.saved;
    }
}

TEST_F(PDFReaderVCTest, TheImageCacheFollowsTheMemoryAndKeysImagesByPageSizeAndMode) {
    Reader reader(importedBook(pdftest::simpleDocument(4)));
    ASSERT_TRUE(reader.open());
    const platform::ImageCache& cache = reader.screen().imagesCache();
    // Compared with the rule and not with a fixed number, because the result depends on the
    // machine's memory.
    EXPECT_EQ(cache.maxMemoryCount(),
              PDFReaderVC::imagesCacheCountLimit(UIDeviceAddition::physicalMemory()));
    reader.settleRenders();
    const QRectF bounds = reader.screen().pdfScrollView()->scrollView()->bounds();
    // A slot includes the gap between pages, but images are keyed by the page's size without it.
    // Looking one up by the full width would find nothing.
    const QSizeF size(bounds.width() - PDFReaderVC::kPageGap, bounds.height());
    const platform::Image cached =
        cache.imageFromMemoryCache(PDFPageRenderOp::identifierWithPage(0, size));
    ASSERT_FALSE(cached.isNull());
    // A cached page is answered at once and queues nothing.
    EXPECT_FALSE(reader.screen().renderImageForPage(0).isNull());
    EXPECT_EQ(renderQueue().operationCount(), 0);
}

// Two numberings meet in this test. setCurrentPage and the keys of the waiting map count from 1,
// while renderImageForPage and the render operation count from 0, which is why the loop passes
// page - 1.
TEST_F(PDFReaderVCTest, ARequestCancelsQueuedRendersOutsideTheCurrentPagesAndNeverQueuesTwice) {
    pdftest::Document document = pdftest::simpleDocument(30);
    const std::shared_ptr<BookModel> book = importedBook(document);
    auto progress = EBookReadProgress::initWithBookModel(*book);
    // Opening at page 25 keeps the images made on the way in far from pages 8 to 14. Requests for
    // those would otherwise be answered from the cache and never look at the queue.
    progress->setPdfPage(25);
    book->setProgress(progress);
    Reader reader(book);
    ASSERT_TRUE(reader.open());
    reader.settleRenders();
    // Suspended, so that the renders added below stay queued and can be inspected.
    renderQueue().setSuspended(true);
    reader.screen().setCurrentPage(10);
    // Renders of pages 8 to 14 (1-based) waiting on the queue.
    std::map<qint64, std::shared_ptr<PDFPageRenderOp>> waiting;
    // The map shares ownership of the operations, so they can still be examined after the queue
    // has let them go.
    for (qint64 page = 8; page <= 14; ++page) {
        waiting[page] = std::make_shared<PDFPageRenderOp>(page - 1, QSizeF(100, 100),
                                                          reader.screen().document());
        renderQueue().addOperation(waiting[page]);
    }
    // Asked for page 21 (a hint ahead), the walk passes every queued render.
    EXPECT_TRUE(reader.screen().renderImageForPage(20).isNull());
    for (const auto& [page, op] : waiting) {
        // With page 10 current, pages 9 to 13 survive: one behind and three ahead. Asking for page
        // 21 does not move that window.
        EXPECT_EQ(op->isCancelled(), page == 8 || page == 14) << page;
    }
    // Page 11 (index 10) is on its way at another size: nothing more is queued.
    const auto rendersOf = [](qint64 index) {
        int count = 0;
        for (const auto& op : renderQueue().operations()) {
            const auto render = std::dynamic_pointer_cast<PDFPageRenderOp>(op);
            // The queue hands out base operations; the cast gives null for other kinds, and those
            // count as 0.
            count += render && render->page() == index && !render->isCancelled() ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(rendersOf(10), 1);
    // The image is null while its render is pending, so the answer does not tell whether something
    // was queued; the counts before and after do.
    EXPECT_TRUE(reader.screen().renderImageForPage(10).isNull());
    EXPECT_EQ(rendersOf(10), 1);
    // A page without a render is queued once.
    EXPECT_TRUE(reader.screen().renderImageForPage(12).isNull());
    EXPECT_TRUE(reader.screen().renderImageForPage(12).isNull());
    EXPECT_EQ(rendersOf(12), 1);
    // Pages outside the document and the end placeholder have no image, and queue nothing (the
    // queue lets go of cancelled renders in its own time: only live ones are counted).
    const auto liveRenders = [] {
        int count = 0;
        for (const auto& op : renderQueue().operations()) {
            count += op->isCancelled() ? 0 : 1;
        }
        return count;
    };
    const int before = liveRenders();
    // Indexes run from 0 to 29 here, so -1 lies before the first page and 30 is the end
    // placeholder.
    EXPECT_TRUE(reader.screen().renderImageForPage(-1).isNull());
    EXPECT_TRUE(reader.screen().renderImageForPage(30).isNull());
    EXPECT_EQ(liveRenders(), before);
}

// The minimum runs from the start of the animation, not from the end of the load. 50 ms go by
// before the load is seen to end, which leaves 150: after 149 more the animation still shows, and
// the last 1 takes it away at 200.
TEST_F(PDFReaderVCTest, TheLoadingAnimationLastsAtLeastAFifthOfASecond) {
    Reader reader(importedBook(pdftest::simpleDocument(3)));
    reader.screen().startToLoad();
    reader.screen().startToRender();
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return reader.screen().loadingAnimationBegin() > 0; }));
    EXPECT_TRUE(RXExtention::isShowingPagingAnimation());
    testsupport::testClock().advance(50);
    // loadingAnimationBegin gives a positive value while the document loads and the ended marker
    // afterwards. The marker appears while the animation is still on show, so it cannot stand in
    // for the animation being gone.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return reader.screen().loadingAnimationBegin() == PDFReaderVC::kLoadingAnimationEnded;
    }));
    EXPECT_TRUE(RXExtention::isShowingPagingAnimation());
    testsupport::testClock().advance(149);
    EXPECT_TRUE(RXExtention::isShowingPagingAnimation());
    testsupport::testClock().advance(1);
    EXPECT_FALSE(RXExtention::isShowingPagingAnimation());
}

TEST_F(PDFReaderVCTest, AModeSwitchKeepsThePageTheZoomAndTheOffset) {
    const std::shared_ptr<BookModel> book = importedBook(pdftest::simpleDocument(8));
    Reader reader(book);
    ASSERT_TRUE(reader.open());
    reader.screen().showDocumentPage(4);
    reader.settleRenders();
    PDFScrollView* paged = reader.screen().pdfScrollView();
    paged->updateScale(2, QPointF(0.25, 0.5));
    testsupport::testClock().advance(1000);
    // Read back from the paged view before the switch, so the column is compared with what was
    // really shown and not with the numbers asked for.
    const double zoom = paged->currentPageScale();
    const QPointF offset = paged->currentPageOffset();
    platform::Switch direction;
    // The switch being on stands for the column, off for the paged mode.
    direction.setOn(true);
    reader.screen().changeVertical(&direction);
    EXPECT_TRUE(PDFReaderVC::isVertical());
    PDFScrollView* column = reader.screen().pdfScrollView();
    // The switch puts another scroll view in place, so a pointer fetched earlier no longer stands
    // for the one on the screen and has to be fetched again.
    ASSERT_NE(column, paged);
    testsupport::testClock().advance(1000);
    EXPECT_EQ(reader.screen().currentPage(), 4);
    // Page 4 of the screen is index 3 in the scroll view.
    EXPECT_EQ(column->currentPage(), 3);
    EXPECT_NEAR(column->currentPageScale(), zoom, 1e-6);
    EXPECT_NEAR(column->currentPageOffset().x(), offset.x(), 1e-3);
    EXPECT_NEAR(column->currentPageOffset().y(), offset.y(), 1e-3);
    EXPECT_EQ(book->progress()->pdfPage(), 4);
}

namespace {

// The downloads' panel as the screen meets it: a plain screen presented over the reader that
// remembers its fonts and answers as the reader chooses.
class FontPanels : public FontDownloadPanelFactory {
public:
    platform::ViewController*
    showDownloadView(const QStringList& fonts,
                     FontDownloadViewControllerDelegate* answer) override {
        // Keeps the fonts and the delegate, so that a test can check the request and then answer
        // in the panel's place.
        asked = fonts;
        delegate = answer;
        panel = new platform::ViewController;
        return panel;
    }
    QStringList asked;
    FontDownloadViewControllerDelegate* delegate = nullptr;
    // Becomes null if the controller is destroyed elsewhere, in which case the test's later delete
    // does nothing.
    QPointer<platform::ViewController> panel;
};

// A document whose text uses a font it does not embed and the device lacks.
pdftest::Document documentNeedingFonts() {
    pdftest::Document document = pdftest::simpleDocument(2);
    const int font = document.addFont(pdftest::Font::named("EU-XYZ"));
    // The font was added by name alone; a text on the first page now makes the document really use
    // it.
    document.pages[0].texts.emplace_back(font, "needs a font", 72, 600);
    return document;
}

} // namespace

// With no factory installed there is no panel to wait for, so the missing font does not hold up
// the calculation.
TEST_F(PDFReaderVCTest, WithoutAFontPanelADocumentThatNeedsFontsOpensAtOnce) {
    Reader reader(importedBook(documentNeedingFonts()));
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.screen().fontDownloadVC(), nullptr);
    EXPECT_EQ(reader.screen().currentPage(), 1);
}

TEST_F(PDFReaderVCTest, TheFontPanelOpensTheDocumentWhenItFinishesOrIsCancelled) {
    for (const bool cancel : {false, true}) {
        auto panels = std::make_unique<FontPanels>();
        // install takes over ownership, so a plain pointer is kept to reach the recorded values.
        // It is followed only while this factory stays installed.
        FontPanels* made = panels.get();
        FontDownloadPanelFactory::install(std::move(panels));
        Reader reader(
            importedBook(documentNeedingFonts(), QStringLiteral("needs-fonts-%1.pdf").arg(cancel)));
        reader.screen().startToLoad();
        reader.screen().startToRender();
        ASSERT_TRUE(testsupport::waitUntil([&] { return reader.screen().fontDownloadVC(); }));
        EXPECT_EQ(made->asked, QStringList{QStringLiteral("EU-XYZ")});
        EXPECT_FALSE(RXExtention::isShowingPagingAnimation());
        // Events are run before the check, so a document that went on without waiting for the
        // answer would have a chance to show it.
        testsupport::processEvents();
        EXPECT_FALSE(reader.screen().didCalculation());
        // Both answers lead to the same place: the screen lets go of the panel and opens the
        // document, whether or not the font arrived.
        if (cancel) {
            made->delegate->fontDownloadCancel(made->panel);
        } else {
            made->delegate->fontDownloadDidFinish(made->panel);
        }
        EXPECT_EQ(reader.screen().fontDownloadVC(), nullptr);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return reader.screen().didCalculation() && reader.screen().currentPage() == 1;
        }));
        // The screen has dropped its pointer by now, and the controller made by the factory is
        // left for the test to delete.
        delete made->panel;
    }
}

TEST_F(PDFReaderVCTest, TheDownloadsPanelOffersTheMissingFontAndItsNoOpensTheDocument) {
    FontDownloadPanelFactory::install(FontDownloadViewController::panelFactory());
    // With the connection reported as WWAN, pressing the download button brings up a question in a
    // toast, which the test then refuses.
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWWAN);
    Reader reader(importedBook(documentNeedingFonts()));
    reader.screen().startToLoad();
    reader.screen().startToRender();
    ASSERT_TRUE(testsupport::waitUntil([&] { return reader.screen().fontDownloadVC(); }));
    auto* panel = qobject_cast<FontDownloadViewController*>(reader.screen().fontDownloadVC());
    // The cast gives null for a controller of another type, and the lines below follow the
    // pointer.
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->fonts(), QStringList{QStringLiteral("EU-XYZ")});
    EXPECT_EQ(panel->view()->superview(), &reader.presented.window);
    testsupport::testClock().advance(350);
    panel->downloadButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    testsupport::testClock().advance(300);
    testsupport::processEvents();
    QVOptionalToastView* question = nullptr;
    // The toast is looked up by type among the window's direct subviews. There is no early exit,
    // so the last match is the one kept.
    for (platform::View* view : reader.presented.window.subviews()) {
        if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
            question = toast;
        }
    }
    ASSERT_NE(question, nullptr);
    // Refusing the question also ends the panel, and the document opens without the font.
    question->cancelButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(reader.screen().fontDownloadVC(), nullptr);
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return reader.screen().didCalculation() && reader.screen().currentPage() == 1; }));
    // Reachability is a shared object, so the override is taken off before other tests use it.
    platform::Reachability::shared().setOverride(std::nullopt);
}

TEST_F(PDFReaderVCTest, TapsTurnPagesAtTheSidesAndShowTheBarsInTheMiddle) {
    for (const bool vertical : {false, true}) {
        PDFReaderVC::setVertical(vertical);
        Reader reader(
            importedBook(pdftest::simpleDocument(5), QStringLiteral("taps-%1.pdf").arg(vertical)));
        ASSERT_TRUE(reader.open());
        reader.settleRenders();
        // The loading animation goes, and with it the veil over the window.
        testsupport::testClock().advance(1000);
        testsupport::processEvents();
        ASSERT_FALSE(RXExtention::isShowingPagingAnimation());
        PDFReaderVC& screen = reader.screen();
        // The first document shown brings the rotation guide over the window; a tap takes it
        // away, once for good.
        QVGuideViewManager& guides = QVGuideViewManager::sharedInstance();
        const QString rotateGuide = QString::fromLatin1(QVGuideViewManager::kRotateGuide);
        // What is expected follows from the order of the passes, not from the mode itself: the
        // paged pass comes first and leaves the guide marked as seen, so the column pass does not
        // get it. Swapping the loop's values would break this check.
        EXPECT_EQ(guides.guideCoverBgView() != nullptr, !vertical) << vertical;
        if (guides.guideCoverBgView()) {
            EXPECT_EQ(guides.guideKey(), rotateGuide);
            guides.dismissGuideView();
            testsupport::testClock().advance(1000);
            testsupport::processEvents();
        }
        EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(rotateGuide));
        platform::EventInjector touches(&reader.presented.window);
        const platform::View* page = screen.view();
        const QSizeF size = page->bounds().size();
        // Takes fractions of the page area and converts them to the window's coordinates, which
        // the injector is given. The second advance, after the renders, leaves time for a turn or
        // the bars to finish moving.
        const auto tapAt = [&](qreal x, qreal y) {
            touches.tap(
                page->convertPointToView(QPointF(x * size.width(), y * size.height()), nullptr));
            // The single tap waits until a double tap can no longer come.
            testsupport::testClock().advance(1000);
            reader.settleRenders();
            testsupport::testClock().advance(1000);
        };
        ASSERT_TRUE(screen.isBarsHidden());
        tapAt(0.9, 0.5);
        // The paged mode goes from page 1 to 2 and back with the next tap; the column ignores side
        // taps and stays on page 1.
        EXPECT_EQ(screen.currentPage(), vertical ? 1 : 2) << vertical;
        tapAt(0.1, 0.1);
        EXPECT_EQ(screen.currentPage(), 1) << vertical;
        tapAt(0.5, 0.5);
        EXPECT_FALSE(screen.isBarsHidden()) << vertical;
        // A tap on the top bar never reaches the page.
        const QRectF bar = screen.topNaviBar()->frame();
        touches.tap(page->convertPointToView(bar.center(), nullptr));
        testsupport::testClock().advance(1000);
        EXPECT_FALSE(screen.isBarsHidden()) << vertical;
        // A middle tap toggles: the earlier one brought the bars in, this one takes them away.
        tapAt(0.5, 0.5);
        EXPECT_TRUE(screen.isBarsHidden()) << vertical;
    }
}

TEST_F(PDFReaderVCTest, TheSlotAfterTheLastPageOpensTheEndPageAndLeavesTheLastPageBehindIt) {
    Reader reader(importedBook(pdftest::simpleDocument(3)));
    ASSERT_TRUE(reader.open());
    reader.settleRenders();
    PDFReaderVC& screen = reader.screen();
    // Indexes 0 to 2 are real pages and get no extra view. Index 3 gets a placeholder, which
    // belongs to the caller, hence the unique_ptr.
    EXPECT_EQ(screen.viewForPage(2), nullptr);
    std::unique_ptr<platform::View> placeholder(screen.viewForPage(3));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(placeholder->isUserInteractionEnabled());
    // The reader turns from the last page onto the end slot.
    screen.showDocumentPage(3);
    reader.settleRenders();
    // Moves from index 2 onto the end slot at index 3, which is what makes the screen present the
    // end page.
    screen.pdfScrollView()->nextPage();
    testsupport::testClock().advance(1000);
    testsupport::processEvents();
    ASSERT_NE(screen.presentedViewController(), nullptr);
    auto* navigation =
        qobject_cast<platform::NavigationController*>(screen.presentedViewController());
    ASSERT_NE(navigation, nullptr);
    EXPECT_NE(qobject_cast<ReadBookEndVC*>(navigation->topViewController()), nullptr);
    // The end slot never becomes the current page: the screen stays on page 3, and the scroll view
    // is put back to index 2, so the last page is what lies under the end page.
    EXPECT_EQ(screen.currentPage(), 3);
    EXPECT_EQ(screen.pdfScrollView()->currentPage(), 2);
}

TEST_F(PDFReaderVCTest, ATurnedScreenLaysThePagesOutAgainAtTheSamePage) {
    for (const bool vertical : {false, true}) {
        PDFReaderVC::setVertical(vertical);
        const std::shared_ptr<BookModel> book =
            importedBook(pdftest::simpleDocument(6), QStringLiteral("turned-%1.pdf").arg(vertical));
        Reader reader(book);
        ASSERT_TRUE(reader.open());
        PDFReaderVC& screen = reader.screen();
        screen.showDocumentPage(4);
        reader.settleRenders();
        platform::EventInjector::rotate(platform::Application::Orientation::LandscapeLeft);
        testsupport::testClock().advance(1000);
        reader.settleRenders();
        const QRectF bounds = screen.view()->bounds();
        EXPECT_GT(bounds.width(), bounds.height()) << vertical;
        // The column has no gap. The paged view starts one gap to the left of the screen and is
        // wider by the same amount, so its right edge meets the screen's.
        const qreal gap = vertical ? 0 : PDFReaderVC::kPageGap;
        EXPECT_EQ(screen.pdfScrollView()->scrollView()->frame(),
                  QRectF(-gap, 0, bounds.width() + gap, bounds.height()))
            << vertical;
        EXPECT_EQ(screen.currentPage(), 4) << vertical;
        EXPECT_EQ(screen.pdfScrollView()->currentPage(), 3) << vertical;
        EXPECT_FALSE(screen.pdfScrollView()->pause()) << vertical;
        if (vertical) {
            // The column's frames follow the new width.
            ASSERT_EQ(screen.pageFrames().size(), 6u);
            // The fatal size check above guards this index.
            EXPECT_NEAR(screen.pageFrames()[0].rect().width(), bounds.width(), 0.5);
        }
        // The orientation reaches beyond this Reader, so it is turned back before the next pass or
        // test builds its own screen.
        platform::EventInjector::rotate(platform::Application::Orientation::Portrait);
        testsupport::testClock().advance(1000);
    }
}

} // namespace pdfreadervctest
