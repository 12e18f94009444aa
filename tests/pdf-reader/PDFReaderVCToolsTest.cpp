// The PDF screen's tools on a 30-page document with an outline, opened in its container over
// a window as a person meets it: the rotation lock, the slider's bubble and jumps, the cloud
// offer and its jumps, page bookmarks, the zoom sheet, the more sheet, the side panel, the
// stored position and the reading sessions.

#include "pdf/PDFReaderVC.h"

#include "controller/bookshelf/read/ReadBookVCContainer.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/Document.h"
#include "data/EBookReadProgress.h"
#include "data/RXDBManager.h"
#include "data/ReadBookmark.h"
#include "data/ReadStatistics.h"
#include "epub/Chapter.h"
#include "notes/BookmarkBtn.h"
#include "pdf/PDFBookMarkVC.h"
#include "pdf/PDFCatalogVC.h"
#include "platform/components/SidePanelController.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/Paths.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/Switch.h"
#include "platform/views/Window.h"
#include "reader-tools/ARAnnotatedSliderBubbleView.h"
#include "reader-tools/ARAnnotatedSliderView.h"
#include "reader-tools/BrightnessSection.h"
#include "reader-tools/ReadStyleSection.h"
#include "reader-tools/ReaderSettingSwitchView.h"
#include "reader-tools/SSRNavigationController.h"
#include "reader-tools/VNJumpBtn.h"
#include "tests/data/DataTestSupport.h"
#include "tests/notes/ListsSupport.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestEnvironment.h"
#include "ui/QVOptionalToastView.h"
#include "ui/QVSegmentedViewController.h"
#include "ui/ZMActionSheet.h"
#include "ui/ZMActionSheetSection.h"

#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <optional>

namespace pdfreadervctoolstest {

namespace {

using lists::Posts;
using Orientation = platform::Application::Orientation;

// Length of every fixture document. One more slot follows the last page: slot 31 is the end
// placeholder, which is why page labels read "10 / 31" while the slider counts 30.
constexpr int kPages = 30;
// Ties the parts of a case together: storeBook() gives it to the model, cloud() to the pulled
// position, and the database lookups search by it.
constexpr qint64 kStoreBookID = 4242;
// SetUp makes this the current user, and the lookups name it again, so rows the screen stores must
// land under the same pin to be found.
const QString kPin = QStringLiteral("reader");

// Outline rows: a part at page 1, chapters at pages 3, 10 and 20 (the last nested twice).
std::vector<pdftest::OutlineItem> outline() {
    // Page targets in the fixture count from zero: 0, 2, 9 and 19 here are pages 1, 3, 10 and 20
    // on the screen. Read depth first, the rows are 0 Part One, 1 Chapter A, 2 Chapter B and 3
    // Section B.1, the numbers the panel cases use.
    pdftest::OutlineItem part{std::string("Part One"), 0, {}, {}, true};
    part.children.push_back({std::string("Chapter A"), 2, {}, {}, true});
    pdftest::OutlineItem b{std::string("Chapter B"), 9, {}, {}, true};
    // Must come before b goes into the part: push_back copies b, so a child added later would
    // change only the local variable.
    b.children.push_back({std::string("Section B.1"), 19, {}, {}, true});
    part.children.push_back(b);
    return {part};
}

pdftest::Document thirtyPages(bool withOutline) {
    pdftest::Document document = pdftest::simpleDocument(kPages, 300, 400);
    if (withOutline) {
        document.outline = outline();
    }
    return document;
}

// Writes the PDF where the model itself says its file is, so the screen opens it by the ordinary
// path. Each call makes a new model under the same ID, so books made in a loop share whatever rows
// the database has for it. A failed write is recorded, but the case goes on.
std::shared_ptr<BookModel> storeBook(bool withOutline = true) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(kStoreBookID);
    book->setTitle(QStringLiteral("PDF Store Book"));
    book->setAuthor(QStringLiteral("Someone"));
    EXPECT_TRUE(thirtyPages(withOutline).write(book->fileFullPath()));
    return book;
}

// A book whose file belongs to a Document instead of a store ID. The bubble case needs it because
// the end page of such a book falls back to the outline, where a store book names its
// recommendations.
std::shared_ptr<BookModel> importedBook(bool withOutline) {
    auto document = std::make_shared<Document>(17);
    document->setFilePath(QStringLiteral("imported.pdf"));
    document->setBookName(QStringLiteral("Imported"));
    EXPECT_TRUE(thirtyPages(withOutline).write(document->fileFullPath()));
    auto book = std::make_shared<BookModel>();
    book->setBookSource(BookModel::SourceDocument);
    book->setDoc(document);
    book->setTitle(QStringLiteral("Imported"));
    return book;
}

// The dates of the offer in UTC while a case runs.
struct UtcDates {
    // The zone is a process-wide default, so it covers both the text the screen formats and the
    // text the case expects. The object needs a name: a temporary would put the zone back at the
    // end of its own statement.
    UtcDates() { platform::DateFormatter::setDefaultTimeZone(QTimeZone::utc()); }
    // Runs on an early return from a failed ASSERT too, so a failing case does not leave UTC
    // behind for the next one.
    ~UtcDates() { platform::DateFormatter::setDefaultTimeZone(QTimeZone()); }
};

// Moves the test clock in steps of 50 ms and runs the events after each, so work started by one
// step can finish in a later one. The time is rounded up to whole steps: settle(100) makes two,
// settle(120) would make three and pass 150 ms.
void settle(qint64 ms = 1000) {
    for (qint64 step = 0; step < ms; step += 50) {
        testsupport::testClock().advance(50);
        testsupport::processEvents();
    }
}

// Sends the event straight to the control's actions, with no touch and no hit test, then lets a
// second of test time pass so that the animation or page change it starts is over before the
// caller looks.
void press(platform::Control* control, unsigned event = platform::Control::TouchUpInside) {
    control->sendActionsForControlEvents(event);
    settle();
}

// Holds one presented screen at a time. A case that loops calls close() before the next present(),
// because present() overwrites the pointers that close() needs to take the old screen down.
class PDFReaderVCToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        datatest::setCurrentUserPin(kPin);
        // The lock lives in ReaderManager and outlasts any screen, so it is cleared before a case
        // as well as after it.
        ReaderManager::setDirectionLocked(false);
    }
    void TearDown() override {
        // The screen goes first, while the user, device and orientation it was opened under still
        // hold. After a case that closed its own screen this does nothing; after a failed ASSERT
        // inside a loop it is what cleans up.
        close();
        ReaderManager::setDirectionLocked(false);
        platform::Application::shared().setStatusBarOrientation(Orientation::Portrait);
        platform::DeviceProfile::resetCurrent();
        UserPinProvider::install(nullptr);
    }

    // The screen presented in its container in a window; the document opened and its first
    // page shown unless `open` is false.
    PDFReaderVC* present(const std::shared_ptr<BookModel>& book, bool open = true,
                         const char* device = "phone",
                         Orientation orientation = Orientation::Portrait) {
        // Device and orientation are set before the window and the screen exist, so both are built
        // for them from the start and no rotation has to be played.
        EXPECT_TRUE(platform::DeviceProfile::setCurrent(QString::fromLatin1(device)));
        platform::Application::shared().setStatusBarOrientation(orientation);
        window_.emplace();
        window_->makeKeyAndVisible();
        // Owned by the fixture: close() deletes it after the screen has been dismissed.
        root_ = new platform::ViewController();
        window_->setRootViewController(root_);
        root_->view()->setFrame(window_->bounds());
        window_->addSubview(root_->view());
        screen_ = new PDFReaderVC(book);
        container_ = new ReadBookVCContainer(screen_, root_);
        container_->setNeedAutoRotation(true);
        root_->presentViewController(container_, false);
        testsupport::processEvents();
        if (open) {
            // Loading comes before rendering, as there is nothing to draw until the document is
            // open. Cases that need only the controls pass false for `open` and skip both.
            screen_->startToLoad();
            screen_->startToRender();
            // The current page stays at zero until the first page is shown. Each poll also moves
            // the test clock by 50 ms, since work timed by that clock would otherwise stand still.
            // The screen pointer is checked because it empties if the screen is deleted during the
            // wait.
            EXPECT_TRUE(testsupport::waitUntil(
                [this] {
                    settle(50);
                    return screen_ && screen_->currentPage() > 0;
                },
                20000));
            settle();
        }
        return screen_;
    }

    void close() {
        // The window doubles as the sign that something is open, so a second call, such as the one
        // from TearDown, returns here.
        if (!window_) {
            return;
        }
        // Renders still queued hold the document; they finish before the screen goes.
        platform::OperationQueue& renders = ReaderManager::sharedManager().queue();
        // Cancelling alone is not enough, as an operation already running goes on to its end.
        // Hence the wait, and then a round of events to deliver what the finished renders posted
        // while the screen is still there to receive it.
        renders.cancelAllOperations();
        renders.waitUntilAllOperationsAreFinished();
        testsupport::processEvents();
        if (root_) {
            root_->dismissViewControllerAnimated(false);
        }
        testsupport::processEvents();
        // The window lets go of the controller before it is deleted, so it does not keep a pointer
        // to a dead object until the reset below.
        window_->setRootViewController(nullptr);
        delete root_;
        window_.reset();
        testsupport::processEvents();
    }

    // Looks only at the window's direct subviews, where the offer is placed, and skips hidden
    // toasts. Returns null when none is shown, and the last one if there are several. Needs an
    // open window.
    QVOptionalToastView* shownOffer() {
        QVOptionalToastView* found = nullptr;
        for (platform::View* view : window_->subviews()) {
            if (auto* toast = qobject_cast<QVOptionalToastView*>(view);
                toast && !toast->isHidden()) {
                found = toast;
            }
        }
        return found;
    }

    // Builds a position as if pulled from the cloud. It is handed to the screen and not stored,
    // and the page is not checked, so the cases can pass 0, -3 or 40 through it.
    std::shared_ptr<EBookReadProgress> cloud(qint64 page, const QDateTime& time, double zoom = 1,
                                             const QPointF& offset = {}) {
        auto progress = std::make_shared<EBookReadProgress>();
        progress->setEbookID(kStoreBookID);
        progress->setPdfPage(page);
        progress->setPdfZoom(zoom);
        progress->setPdfOffset(offset);
        progress->setUpdateTime(time);
        return progress;
    }

    std::optional<platform::Window> window_;
    // Guarded pointers: they turn null when their object is deleted, so close() and the wait in
    // present() can test them instead of touching freed memory.
    QPointer<platform::ViewController> root_;
    QPointer<PDFReaderVC> screen_;
    QPointer<ReadBookVCContainer> container_;
};

} // namespace

// ---- The rotation lock ----

TEST_F(PDFReaderVCToolsTest, TheLockButtonComesWithTheBarsOnlyInLandscape) {
    const struct {
        Orientation orientation;
        bool shown;
    } cases[] = {
        {Orientation::Portrait, false},
        {Orientation::PortraitUpsideDown, false},
        {Orientation::LandscapeLeft, true},
        {Orientation::LandscapeRight, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        // No document is loaded: the button and the bars exist as soon as the screen is presented.
        PDFReaderVC* screen = present(storeBook(), false, "phone", c.orientation);
        platform::Button* lock = screen->lockBtn();
        ASSERT_NE(lock, nullptr);
        EXPECT_TRUE(lock->isHidden()) << "put away at first";
        EXPECT_EQ(lock->frame().size(), QSizeF(48, 48));
        screen->setBarsHidden(false, true);
        settle();
        EXPECT_EQ(!lock->isHidden(), c.shown);
        if (c.shown) {
            // At 48 points wide and centred on x = 40, the button spans 16 to 64 from the left
            // edge and sits halfway down the view.
            EXPECT_EQ(lock->center(), QPointF(40, screen->view()->bounds().height() / 2));
        }
        screen->setBarsHidden(true, true);
        // Two steps of 50 ms fall short of the 250 ms slide, so the button must still be visible
        // here. The full settle after the check carries the slide past its end.
        settle(100);
        EXPECT_EQ(!lock->isHidden(), c.shown) << "it slides out for 0.25 s";
        settle();
        EXPECT_TRUE(lock->isHidden());
        // Minus half the width of 48: the right edge lies exactly on the view's left edge. The
        // button rests there in portrait too, where it did not slide in.
        EXPECT_EQ(lock->center().x(), -24);
        close();
    }
}

TEST_F(PDFReaderVCToolsTest, LockingStoresTheLandscapeSideHeldAndNeverPortrait) {
    const struct {
        Orientation orientation;
        bool locked;
        quint64 mask;
    } cases[] = {
        {Orientation::LandscapeLeft, true, 16},
        {Orientation::LandscapeRight, true, 8},
        {Orientation::Portrait, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        // A lock left by the row before would make the first tap an unlock.
        ReaderManager::setDirectionLocked(false);
        PDFReaderVC* screen = present(storeBook(), false, "phone", c.orientation);
        platform::Button* lock = screen->lockBtn();
        ASSERT_NE(lock, nullptr);
        press(lock);
        // In portrait the tap must change nothing: the button stays unselected and no lock is
        // stored, so there is no mask to compare.
        EXPECT_EQ(lock->isSelected(), c.locked);
        EXPECT_EQ(ReaderManager::isDirectionLocked(), c.locked);
        if (c.locked) {
            EXPECT_EQ(ReaderManager::lockedDirection(), c.mask);
            // The container answers with the stored mask alone, 16 for LandscapeLeft or 8 for
            // LandscapeRight, so the other landscape side is refused as well as portrait.
            EXPECT_EQ(container_->supportedInterfaceOrientations(), c.mask);
            // A second tap unlocks.
            press(lock);
            EXPECT_FALSE(lock->isSelected());
            EXPECT_FALSE(ReaderManager::isDirectionLocked());
        }
        close();
    }
    // A locked reader opens with the button selected.
    ReaderManager::setDirectionLocked(true);
    // The lock is set before the screen is made, so this shows that a new button takes its state
    // from ReaderManager and not from a tap.
    PDFReaderVC* screen = present(storeBook(), false, "phone", Orientation::LandscapeLeft);
    EXPECT_TRUE(screen->lockBtn()->isSelected());
}

// ---- The bottom bar ----

TEST_F(PDFReaderVCToolsTest, TheBubbleNamesTheOutlineRowAndAStoreBooksEndPage) {
    // Indexes count from zero, so 11 is page 12, inside Chapter B, which runs from page 10 to the
    // section at page 20. Index 30 is the slot after the last page: a store book shows its
    // recommendations line there, while an imported one keeps the last outline row before it.
    const struct {
        const char* what;
        bool imported;
        bool withOutline;
        qint64 index;
        std::optional<QString> line;
    } cases[] = {
        {"store, first page", false, true, 0, QStringLiteral("Part One")},
        {"store, page 12", false, true, 11, QStringLiteral("Chapter B")},
        {"store, end page", false, true, kPages, QStringLiteral("相关图书推荐")},
        {"imported, end page", true, true, kPages, QStringLiteral("Section B.1")},
        {"imported without outline, end page", true, false, kPages, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PDFReaderVC* screen =
            present(c.imported ? importedBook(c.withOutline) : storeBook(c.withOutline));
        ARAnnotatedSliderView* bar = screen->progressView();
        ASSERT_NE(bar, nullptr);
        // The end slot is left out of this count, although the bar may still ask for index 30, as
        // the end page rows do.
        EXPECT_EQ(screen->numberOfPages(bar), quint64(kPages));
        EXPECT_FALSE(screen->hasCoverPage(bar));
        EXPECT_TRUE(bar->alwaysShowBubbleView());
        const std::optional<QString> line =
            screen->annotationForPageIdxInPageScrubblerView(bar, c.index);
        // An absent line and an empty one compare equal here, so the row without an outline
        // accepts either.
        EXPECT_EQ(line.value_or(QString()), c.line.value_or(QString()));
        close();
    }
}

TEST_F(PDFReaderVCToolsTest, ASliderJumpKeepsTheBarsAndLeadsBack) {
    PDFReaderVC* screen = present(storeBook());
    ASSERT_EQ(screen->currentPage(), 1);
    screen->setBarsHidden(false, false);
    // The index counts from zero, so 14 leads to page 15. Before moving, the screen keeps the page
    // it leaves as the saved position, and that is what turns the jump button to "back".
    screen->pageScrubberViewDidSelectPageAtIndex(screen->progressView(), 14);
    settle();
    EXPECT_EQ(screen->currentPage(), 15);
    EXPECT_FALSE(screen->isBarsHidden()) << "the page change of a jump keeps the bars";
    ASSERT_NE(screen->savedProgress(), nullptr);
    EXPECT_EQ(screen->savedProgress()->pdfPage(), 1);
    EXPECT_EQ(screen->progressView()->jumpBtn()->jumpState(), VNJumpBtn::JumpStateBack);
}

// ---- The cloud position ----

TEST_F(PDFReaderVCToolsTest, TheCloudOfferItsJumpAndTheJumpBack) {
    UtcDates utc;
    const std::shared_ptr<BookModel> book = storeBook();
    PDFReaderVC* screen = present(book);
    screen->showDocumentPage(3);
    settle();
    ASSERT_TRUE(screen->saveLocalProgress());
    // Read back once and passed to each comparison below, so the offsets of -2, 60 and 5 seconds
    // are all measured from the same stored time.
    const std::shared_ptr<EBookReadProgress> local =
        RXDBManager::sharedInstance().progressInfoWithEbookID(kStoreBookID, kPin);
    ASSERT_NE(local, nullptr);
    ASSERT_EQ(local->pdfPage(), 3);
    const QDateTime stored = local->updateTime();

    // Not offered: newer here by 2 s; at the same page; nothing pulled.
    screen->compareLocalAndRemoteProgress(cloud(12, stored.addSecs(-2)), local);
    screen->compareLocalAndRemoteProgress(cloud(3, stored.addSecs(60)), local);
    screen->compareLocalAndRemoteProgress(nullptr, local);
    settle();
    EXPECT_EQ(shownOffer(), nullptr);
    EXPECT_EQ(screen->remoteReadProgress(), nullptr);

    // Page 12, stored 5 s later: offered.
    const QDateTime later = stored.addSecs(5);
    screen->compareLocalAndRemoteProgress(cloud(12, later, 2, QPointF(0.25, 0.5)), local);
    settle();
    QVOptionalToastView* offer = shownOffer();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->title(), QStringLiteral("继续阅读"));
    // The pattern begins with a space, which becomes the gap after the colon in the subtitle.
    const QString date =
        platform::DateFormatter(QStringLiteral(" MM月 d日 HH:mm"), QStringLiteral("zh_CN"))
            .format(later);
    EXPECT_EQ(offer->subTitle(), QStringLiteral("是否同步到云端阅读进度:%1 第12页").arg(date));
    EXPECT_NE(screen->remoteReadProgress(), nullptr);

    // Accepting moves to the cloud page with its zoom, drops the cloud position so that it cannot
    // be used twice, and keeps page 3 as the way back.
    press(offer->doneButton());
    EXPECT_EQ(screen->currentPage(), 12);
    EXPECT_EQ(screen->remoteReadProgress(), nullptr);
    EXPECT_DOUBLE_EQ(screen->pdfScrollView()->currentPageScale(), 2) << "the cloud zoom";
    ASSERT_NE(screen->savedProgress(), nullptr);
    EXPECT_EQ(screen->savedProgress()->pdfPage(), 3);

    // The jump button goes back to page 3, and then forward again.
    screen->setBarsHidden(false, false);
    VNJumpBtn* jump = screen->progressView()->jumpBtn();
    EXPECT_EQ(jump->jumpState(), VNJumpBtn::JumpStateBack);
    // Each press swaps the current page with the saved one: 12 with 3 saved becomes 3 with 12
    // saved, and the next press turns it round again.
    press(jump);
    EXPECT_EQ(screen->currentPage(), 3);
    EXPECT_EQ(screen->savedProgress()->pdfPage(), 12);
    press(jump);
    EXPECT_EQ(screen->currentPage(), 12);
}

TEST_F(PDFReaderVCToolsTest, CancellingTheOfferStaysAndForgetsIt) {
    PDFReaderVC* screen = present(storeBook());
    // With no local position there is no time to compare, and the cloud page is offered on its
    // own. Page 9 also differs from page 1, which is on the screen.
    screen->compareLocalAndRemoteProgress(cloud(9, testsupport::testClock().now().addSecs(10)),
                                          nullptr);
    settle();
    QVOptionalToastView* offer = shownOffer();
    ASSERT_NE(offer, nullptr);
    press(offer->cancelButton());
    EXPECT_EQ(screen->currentPage(), 1);
    EXPECT_EQ(screen->remoteReadProgress(), nullptr);
}

TEST_F(PDFReaderVCToolsTest, ACloudPageOutsideTheDocumentIsKeptWithinIt) {
    const struct {
        qint64 cloudPage;
        qint64 shown;
    } cases[] = {
        // Page 40 of 30: the end placeholder, slot 31.
        {40, kPages + 1},
        {0, 1},
        {-3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cloudPage);
        PDFReaderVC* screen = present(storeBook());
        // Starts away from both ends, so that arriving at page 1 or slot 31 is a real move and not
        // the page the screen opened on.
        screen->showDocumentPage(5);
        settle();
        // Set directly, without the comparison or the offer, to try the jump alone.
        screen->setRemoteReadProgress(cloud(c.cloudPage, testsupport::testClock().now()));
        screen->jumpToRemoteProgress();
        // Checked without settling: the page and the book's own progress have both changed by the
        // time the jump returns, and both hold the corrected page, not the cloud's number.
        EXPECT_EQ(screen->currentPage(), c.shown);
        EXPECT_EQ(screen->currentEbook()->progress()->pdfPage(), c.shown);
        EXPECT_EQ(screen->remoteReadProgress(), nullptr);
        close();
    }
}

// ---- Page bookmarks ----

TEST_F(PDFReaderVCToolsTest, ABookmarkIsAddedAndRemovedOnTheCurrentPage) {
    PDFReaderVC* screen = present(storeBook());
    screen->showDocumentPage(12);
    settle();
    BookmarkBtn* button = screen->bookmarkBtn();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isMarked());
    // Records from here on, so posts made while opening the book or turning to page 12 are not
    // counted.
    Posts changes(Chapter::kChapterBookmarksDidChangeNotification);

    screen->onTapBookMarkBtn(button);
    EXPECT_TRUE(button->isMarked());
    ASSERT_EQ(changes.seen.size(), 1u);
    EXPECT_FALSE(changes.seen[0].object.value().isValid()) << "no object";
    // The lookup is by page number, so this also shows that the bookmark was stored under page 12
    // as displayed, not under a zero-based index.
    const std::shared_ptr<ReadBookmark> stored =
        RXDBManager::sharedInstance().pdfBookmarkWithEbookID(kStoreBookID, kPin, 12);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->chapterTitle(), QStringLiteral("Chapter B"));
    EXPECT_TRUE(screen->currentBookmark()->isPdfMark());
    ASSERT_NE(screen->currentBookmark(), nullptr);
    EXPECT_EQ(screen->currentBookmark()->bookmarkID(), stored->bookmarkID());

    // Other pages are not marked; coming back finds the bookmark in the database.
    screen->showDocumentPage(13);
    settle();
    EXPECT_FALSE(button->isMarked());
    screen->showDocumentPage(12);
    settle();
    EXPECT_TRUE(button->isMarked());

    // The same handler removes the bookmark when the page has one. It posts a second change, and
    // both the screen's bookmark and the database row must be gone.
    screen->onTapBookMarkBtn(button);
    EXPECT_FALSE(button->isMarked());
    EXPECT_EQ(changes.seen.size(), 2u);
    EXPECT_EQ(screen->currentBookmark(), nullptr);
    EXPECT_EQ(RXDBManager::sharedInstance().pdfBookmarkWithEbookID(kStoreBookID, kPin, 12),
              nullptr);
}

TEST_F(PDFReaderVCToolsTest, DeletingThePagesBookmarkInTheListUnmarksTheButton) {
    PDFReaderVC* screen = present(storeBook());
    screen->showDocumentPage(7);
    settle();
    screen->addBookmarkToCurrentPage();
    ASSERT_TRUE(screen->bookmarkBtn()->isMarked());
    // Deletes the row behind the screen's back, as the list does. The ID is taken from the screen
    // while it still has its bookmark, which the notification is about to clear.
    ASSERT_TRUE(RXDBManager::sharedInstance().batchDeleteBookmarksWithID(
        {qint64(screen->currentBookmark()->bookmarkID())}));
    // As the list's deletion tells the screens.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromUtf8(Chapter::kChapterBookmarksDidChangeNotification),
        platform::NotificationObject::fromValue(-1));
    // No events are run after the post, so the screen has to react while the notification is being
    // delivered.
    EXPECT_FALSE(screen->bookmarkBtn()->isMarked());
    EXPECT_EQ(screen->currentBookmark(), nullptr);
}

// ---- The sheets ----

TEST_F(PDFReaderVCToolsTest, TheZoomSheetRunsFromOneToTen) {
    PDFReaderVC* screen = present(storeBook());
    screen->setBarsHidden(false, false);
    screen->onTapReadSettingsBtn(nullptr);
    settle();
    ZMActionSheet* sheet = screen->currentActionSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->sections().size(), 1u);
    ReadStyleSection* zoom = screen->zoomOption();
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(sheet->sections()[0]->contentView(), zoom);
    EXPECT_FALSE(zoom->hasThemeBtns());
    EXPECT_EQ(zoom->kMinFontSizelv(), 1);
    EXPECT_EQ(zoom->kMaxFontSizelv(), 10);
    EXPECT_DOUBLE_EQ(zoom->curFontSizeLv(), 1);
    EXPECT_FALSE(zoom->decreaseFontBtn()->isEnabled()) << "at level 1";
    EXPECT_TRUE(zoom->increaseFontBtn()->isEnabled());

    // Up to 10, step by step, the level following the page's zoom.
    for (int step = 0; step < 40 && zoom->increaseFontBtn()->isEnabled(); ++step) {
        // The size of a step is not assumed: the loop goes on until the button disables itself,
        // and the limit of 40 ends it if that does not happen. After each press the level must
        // equal the scale the page really has.
        press(zoom->increaseFontBtn());
        EXPECT_DOUBLE_EQ(zoom->curFontSizeLv(), screen->pdfScrollView()->currentPageScale());
    }
    // Not an exact 10, since the level follows the page's scale. What counts is that the limit is
    // reached and the button disabled.
    EXPECT_GE(zoom->curFontSizeLv(), 10);
    EXPECT_FALSE(zoom->increaseFontBtn()->isEnabled()) << "at level 10";
    EXPECT_TRUE(zoom->decreaseFontBtn()->isEnabled());
    // One step down must bring the button for larger back to life.
    press(zoom->decreaseFontBtn());
    EXPECT_LT(zoom->curFontSizeLv(), 10);
    EXPECT_TRUE(zoom->increaseFontBtn()->isEnabled());
}

TEST_F(PDFReaderVCToolsTest, TheMoreSheetHasTheBrightnessAndTheDirectionSwitch) {
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "tablet" : "phone");
        PDFReaderVC* screen = present(storeBook(), true, pad ? "tablet" : "phone");
        screen->setBarsHidden(false, false);
        screen->onTapMoreSettings(nullptr);
        settle();
        ZMActionSheet* sheet = screen->currentActionSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->sections().size(), 2u);
        auto* brightness = qobject_cast<BrightnessSection*>(sheet->sections()[0]->contentView());
        ASSERT_NE(brightness, nullptr);
        EXPECT_EQ(brightness->frame().height(), pad ? 96 : 88);
        auto* direction =
            qobject_cast<ReaderSettingSwitchView*>(sheet->sections()[1]->contentView());
        ASSERT_NE(direction, nullptr);
        EXPECT_EQ(direction->frame().height(), pad ? 48 : 44);
        EXPECT_EQ(direction->name(), QStringLiteral("纵向翻页"));
        // Compared with the reader's current setting rather than a fixed value, because the
        // direction is shared by all readers and not owned by this screen.
        EXPECT_EQ(direction->sBtn()->isOn(), PDFReaderVC::isVertical());
        close();
    }
}

// ---- Side panels ----

TEST_F(PDFReaderVCToolsTest, ThePanelListsTheOutlineOnTheCurrentRowAndJumpsWithTheBarsUp) {
    // The row is the last one that starts at or before the page: page 5 lies between Chapter A at
    // 3 and Chapter B at 10, so row 1; page 25 is past the section at 20, so row 3.
    const struct {
        qint64 page;
        int row;
    } cases[] = {
        {1, 0},
        {5, 1},
        {25, 3},
    };
    // One screen serves all the rows, so it is left on page 25, which the jump at the end expects
    // as its saved position.
    PDFReaderVC* screen = present(storeBook());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        screen->showDocumentPage(c.page);
        settle();
        screen->onTapCatalogBtn();
        settle();
        EXPECT_TRUE(screen->sideVCOpened());
        SSRNavigationController* panel = screen->cataloguePanel();
        ASSERT_NE(panel, nullptr);
        const QVSegmentedViewController::Controllers roots =
            panel->segmentVC()->rootViewControllers();
        ASSERT_EQ(roots.size(), 2u);
        auto* catalogue = qobject_cast<PDFCatalogVC*>(roots.front());
        ASSERT_NE(catalogue, nullptr);
        EXPECT_NE(qobject_cast<PDFBookMarkVC*>(roots.back()), nullptr);
        // Nested rows are listed flat, so the four outline items give four entries whatever their
        // depth.
        EXPECT_EQ(catalogue->entries().size(), 4u);
        EXPECT_EQ(catalogue->curEntryID(), c.row);
        EXPECT_EQ(catalogue->tableView()->indexPathForSelectedRow(), platform::IndexPath(0, c.row));
        // The slider takes no touches while a panel is open, and gets them back once the panel is
        // popped.
        EXPECT_FALSE(screen->progressView()->isUserInteractionEnabled());
        container_->popViewControllerAnimated(false);
        settle();
        EXPECT_FALSE(screen->sideVCOpened());
        EXPECT_TRUE(screen->progressView()->isUserInteractionEnabled());
    }
    // A chosen row closes the panel and shows its page, the bars up and a way back.
    screen->setBarsHidden(false, false);
    screen->onTapCatalogBtn();
    settle();
    auto* catalogue = qobject_cast<PDFCatalogVC*>(
        screen->cataloguePanel()->segmentVC()->rootViewControllers()[0]);
    ASSERT_NE(catalogue, nullptr);
    // Row 2 is Chapter B, whose target 9 is page 10.
    catalogue->didSelectRow(catalogue->tableView(), platform::IndexPath(0, 2));
    settle();
    EXPECT_FALSE(screen->sideVCOpened());
    EXPECT_EQ(screen->currentPage(), 10);
    EXPECT_FALSE(screen->isBarsHidden());
    ASSERT_NE(screen->savedProgress(), nullptr);
    EXPECT_EQ(screen->savedProgress()->pdfPage(), 25);
    // The bubble over the bar names the page jumped to, not the one left.
    ARAnnotatedSliderBubbleView* bubble = screen->progressView()->bubbleView();
    EXPECT_FALSE(bubble->isHidden());
    EXPECT_EQ(bubble->detailLabel()->text(), QStringLiteral("Chapter B"));
    EXPECT_EQ(bubble->pageNumberLabel()->text(), QStringLiteral("10 / 31"));
}

// Outline rows and bookmarks jump from their panels with the bars up: the bubble follows each
// jump, from either panel and to the first page as well.
TEST_F(PDFReaderVCToolsTest, TheBubbleFollowsEveryJumpFromThePanels) {
    PDFReaderVC* screen = present(storeBook());
    screen->setBarsHidden(false, false);
    settle();
    ARAnnotatedSliderBubbleView* bubble = screen->progressView()->bubbleView();
    // Covers a page between two rows, a jump back to the first page, the exact start of a row, and
    // the last page, which still belongs to Section B.1 because no later row begins.
    const struct {
        qint64 page;
        const char* title;
    } jumps[] = {{5, "Chapter A"}, {1, "Part One"}, {20, "Section B.1"}, {30, "Section B.1"}};
    for (const auto& jump : jumps) {
        SCOPED_TRACE(jump.page);
        // Called directly, with no panel open, so only the jump itself can refresh the bubble.
        screen->gotoBookPage(jump.page);
        settle();
        EXPECT_EQ(screen->currentPage(), jump.page);
        EXPECT_EQ(bubble->detailLabel()->text(), QString::fromUtf8(jump.title));
        EXPECT_EQ(bubble->pageNumberLabel()->text(), QStringLiteral("%1 / 31").arg(jump.page));
    }
}

TEST_F(PDFReaderVCToolsTest, APageBeforeTheFirstRowSelectsTheLastRow) {
    // An outline whose first row is at page 5.
    auto book = std::make_shared<BookModel>();
    book->setBookID(kStoreBookID);
    pdftest::Document document = pdftest::simpleDocument(kPages, 300, 400);
    // Targets 4 and 9 are pages 5 and 10, so page 1, where the book opens, comes before every row.
    document.outline = {{std::string("Late"), 4, {}, {}, true},
                        {std::string("Later"), 9, {}, {}, true}};
    ASSERT_TRUE(document.write(book->fileFullPath()));
    PDFReaderVC* screen = present(book);
    ASSERT_EQ(screen->currentPage(), 1);
    screen->onTapCatalogBtn();
    settle();
    auto* catalogue = qobject_cast<PDFCatalogVC*>(
        screen->cataloguePanel()->segmentVC()->rootViewControllers()[0]);
    ASSERT_NE(catalogue, nullptr);
    // With no row at or before the page, the selection falls on the last of the two, index 1,
    // rather than on none.
    EXPECT_EQ(catalogue->tableView()->indexPathForSelectedRow(), platform::IndexPath(0, 1));
}

// ---- Position and sessions ----

TEST_F(PDFReaderVCToolsTest, NothingIsStoredBeforeAPageIsShown) {
    PDFReaderVC* screen = present(storeBook(), false);
    // Without a shown page the save must report failure and leave the database untouched, or
    // opening and closing a book at once could overwrite a real position.
    EXPECT_FALSE(screen->saveLocalProgress());
    EXPECT_EQ(RXDBManager::sharedInstance().progressInfoWithEbookID(kStoreBookID, kPin), nullptr);
}

TEST_F(PDFReaderVCToolsTest, TheStoredPositionHasThePageItsShareZoomAndTime) {
    PDFReaderVC* screen = present(storeBook());
    screen->showDocumentPage(6);
    settle();
    testsupport::testClock().advance(3000);
    ASSERT_TRUE(screen->saveLocalProgress());
    const std::shared_ptr<EBookReadProgress> stored =
        RXDBManager::sharedInstance().progressInfoWithEbookID(kStoreBookID, kPin);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->pdfPage(), 6);
    // 6 of 30 pages gives 0.2. The end placeholder is not part of the total.
    EXPECT_FLOAT_EQ(stored->percentInBook(), 6.0F / kPages);
    // Time and zoom are checked on the book's own progress, which the save updates along with the
    // row. The clock stands still between the save and this check, so the times can be compared
    // exactly.
    EXPECT_EQ(screen->currentEbook()->progress()->updateTime(), testsupport::testClock().now());
    EXPECT_DOUBLE_EQ(screen->currentEbook()->progress()->pdfZoom(),
                     screen->pdfScrollView()->currentPageScale());
    // The end placeholder counts as the whole book.
    screen->showDocumentPage(kPages + 1);
    ASSERT_TRUE(screen->saveLocalProgress());
    EXPECT_FLOAT_EQ(screen->currentEbook()->progress()->percentInBook(), 1.0F);
}

TEST_F(PDFReaderVCToolsTest, SessionsAreStoredOnlyWithAPositiveLength) {
    PDFReaderVC* screen = present(storeBook());
    const auto rows = [] {
        return datatest::number(QStringLiteral("SELECT COUNT(*) FROM readstats"));
    };
    screen->startToLogStatis();
    // Sessions are counted as a difference, so rows already in the table do not matter.
    const qint64 before = rows();
    // No time has passed: nothing stored.
    screen->saveReadStatisticToDB();
    EXPECT_EQ(rows(), before);
    // No settle() here: it would move the clock by another second, and the session would be longer
    // than the 5 s checked below.
    screen->showDocumentPage(4);
    testsupport::testClock().advance(5000);
    screen->saveReadStatisticToDB();
    EXPECT_EQ(rows(), before + 1);
    // The clock moved 5000 ms and the length is in seconds. The pages are those at the session's
    // start and at its save.
    EXPECT_DOUBLE_EQ(screen->statis()->length, 5);
    EXPECT_EQ(screen->statis()->startPage, 1);
    EXPECT_EQ(screen->statis()->endPage, 4);
    EXPECT_EQ(screen->statis()->ebookID, kStoreBookID);
}

TEST_F(PDFReaderVCToolsTest, AGiftOpensOnItsMessageOnlyNearTheBeginning) {
    // Having no saved position counts as being at the beginning, the same as page 1; from page 2
    // on the message is no longer due.
    const struct {
        std::optional<qint64> savedPage;
        bool shows;
    } cases[] = {{std::nullopt, true}, {1, true}, {2, false}, {9, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.savedPage.value_or(-1));
        const std::shared_ptr<BookModel> book = storeBook();
        book->setBookSource(BookModel::SourceGift);
        if (c.savedPage) {
            auto progress = EBookReadProgress::initWithBookModel(*book);
            progress->setPdfPage(*c.savedPage);
            book->setProgress(progress);
        } else {
            // Cleared explicitly, so that the row without a page tests a missing position and not
            // one with a default page.
            book->setProgress(nullptr);
        }
        // Opened without loading the document, so the decision must come from the saved position
        // and not from a page on the screen.
        PDFReaderVC* screen = present(book, false);
        // Set up with the bottom bar: a message not due is missed for good.
        EXPECT_EQ(screen->missedGiftMessage(), !c.shows);
        EXPECT_EQ(screen->shouldShowGiftMessageView(), c.shows);
        close();
    }
}

} // namespace pdfreadervctoolstest
