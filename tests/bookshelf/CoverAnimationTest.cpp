// The shelf's cover animation and its hand-over to the reading screen, on the test clock: a PDF
// document on the shelf of a fresh home opens through the steps, its cover flying for 0.5 s on
// a phone and 0.8 s on a tablet, the reader is presented under the page picture and closing
// brings the cover back into the strip.

#include "src/app/AppDelegateRoots.h"
#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/controller/bookshelf/read/BaseReadBookVC.h"
#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/controller/bookshelf/read/ReaderStyleProvider.h"
#include "src/data/BookModel.h"
#include "src/data/BookshelfItem.h"
#include "src/data/RXDBManager.h"
#include "src/pdf/PDFReaderVC.h"
#include "src/pdf/PdfFileOpener.h"

#include "tests/bookshelf/ShelfTestSupport.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestEnvironment.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/Paths.h"
#include "platform/views/Application.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TabBarController.h"
#include "platform/views/Window.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

namespace coveranimationtest {

namespace {

// The window and, on a tablet, the root every screen reaches for the flying cover.
class Roots : public platform::ApplicationDelegate, public AppDelegateRoots {
public:
    platform::Window* shownWindow = nullptr;
    platform::ViewController* padRoot = nullptr;

    platform::Window* window() const override { return shownWindow; }
    MainTabBarVCForiPhone* tabBarVC() const override { return nullptr; }
    platform::ViewController* leftSideTabBarVC() const override { return padRoot; }
    platform::ViewController* rootTabBarController() override { return padRoot; }
};

// A shelf in a tab of a shown window, on the device profile named, its books in the database.
class Stage {
public:
    explicit Stage(const QString& device)
        : profile_(device) {
        ReadingStyleProvider::install(std::make_shared<ReaderStyleProvider>());
        PDFReaderVC::installIntoShelf();
        platform::Application::shared().setDelegate(roots_);
        shelf = new LocalBooksVC;
        navigation = new platform::NavigationController(shelf, &tabs);
        tabs.setViewControllers({navigation});
        roots_->shownWindow = &window;
        roots_->padRoot = platform::DeviceProfile::current().isPad() ? &tabs : nullptr;
        window.setRootViewController(&tabs);
        window.makeKeyAndVisible();
        advance(0);
    }
    ~Stage() {
        platform::OperationQueue& render = ReaderManager::sharedManager().queue();
        render.cancelAllOperations();
        render.waitUntilAllOperationsAreFinished();
        advance(2000);
        window.setRootViewController(nullptr);
        platform::Application::shared().setDelegate(nullptr);
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Runs what is due within `ms` of test time, with the events in between.
    static void advance(qint64 ms) {
        testsupport::processEvents();
        platform::EventInjector::advance(ms);
        testsupport::processEvents();
    }

    // Lets the shelf load and fill its items.
    bool load() {
        advance(200);
        const bool loaded = testsupport::waitUntil([this] {
            testsupport::processEvents();
            if (!shelf->hasSetupBooksData()) {
                return false;
            }
            for (const LocalBooksVC::Item& item : shelf->allItems()) {
                if (!item->book()) {
                    return false;
                }
            }
            return true;
        });
        advance(500);
        return loaded;
    }

    // The shelf's own copy of `book`.
    LocalBooksVC::Item itemOf(const BookModel& book) const {
        for (const LocalBooksVC::Item& item : shelf->allItems()) {
            if (item->book() && item->book()->ebookIDForDB() == book.ebookIDForDB()) {
                return item;
            }
        }
        return nullptr;
    }

    // Opens `book` as another screen asks for it and lets the cover fly.
    void open(const std::shared_ptr<BookModel>& book) {
        shelf->openBookToReadFromRecent(book);
        advance(kLongest);
    }
    // Closes the reading screen and lets the cover fly back.
    void close() {
        ASSERT_TRUE(shelf->readVC());
        shelf->readVC()->backToShelf();
        advance(kLongest);
        advance(0);
    }

    static constexpr qint64 kLongest = 1000;

    platform::DeviceProfile::Override profile_;
    std::shared_ptr<Roots> roots_ = std::make_shared<Roots>();
    platform::Window window;
    platform::TabBarController tabs;
    QPointer<platform::NavigationController> navigation;
    QPointer<LocalBooksVC> shelf;
};

// An imported PDF document of a few pages, on the reader's shelf.
std::shared_ptr<BookModel> importPdf(const QString& name) {
    const QString path = QDir(platform::Paths::temporary()).filePath(name);
    EXPECT_TRUE(pdftest::simpleDocument(3).write(path));
    QString error;
    std::shared_ptr<BookModel> book = PdfFileOpener::importPdfFile(path, &error);
    EXPECT_TRUE(book) << error.toStdString();
    return book;
}

// Imported PDF documents (named) on the shelf of a stage on the device, loaded.
struct ShelvedPdfs {
    ShelvedPdfs(const char* device, std::initializer_list<const char*> names)
        : books((shelftest::logIn(), importAll(names)))
        , stage(QString::fromLatin1(device))
        , loaded(stage.load()) {}
    static std::vector<std::shared_ptr<BookModel>>
    importAll(std::initializer_list<const char*> names) {
        std::vector<std::shared_ptr<BookModel>> books;
        for (const char* name : names) {
            books.push_back(importPdf(QString::fromLatin1(name)));
        }
        return books;
    }
    bool ready() const {
        return loaded && std::all_of(books.begin(), books.end(), [](const auto& b) { return b; });
    }
    LocalBooksVC& shelf() { return *stage.shelf; }

    std::vector<std::shared_ptr<BookModel>> books;
    Stage stage;
    bool loaded;
};

// A rotation about the vertical axis only narrows the cover: cos and sin of one angle.
bool isTurnAboutVerticalAxis(const QMatrix4x4& m) {
    return std::abs(std::hypot(m(0, 0), m(0, 2)) - 1) < 1e-3 && std::abs(m(1, 1) - 1) < 1e-3;
}

struct Device {
    const char* name;
    qint64 flightMs;
};

class CoverAnimation : public ::testing::TestWithParam<Device> {};

} // namespace

TEST_P(CoverAnimation, OpensAndClosesThroughTheStepsOnTheDevicesTime) {
    const Device device = GetParam();
    ShelvedPdfs shelved(device.name, {"flight.pdf"});
    ASSERT_TRUE(shelved.ready());
    const std::shared_ptr<BookModel> pdf = shelved.books[0];
    Stage& stage = shelved.stage;
    LocalBooksVC& shelf = shelved.shelf();
    EXPECT_EQ(shelf.animationStep(), LocalBooksVC::StepIdle);

    shelf.openBookToReadFromRecent(pdf);
    // A PDF needs no unpacking: the cover is set up and enlarging at once.
    EXPECT_EQ(shelf.animationStep(), LocalBooksVC::StepEnlarging);
    EXPECT_TRUE(shelf.isOpeningBook());
    ASSERT_TRUE(shelf.coverImgView());
    ASSERT_TRUE(shelf.bookInnerView());
    ASSERT_TRUE(shelf.readVC());
    ASSERT_TRUE(shelf.currentReadingEbook());
    EXPECT_EQ(shelf.currentReadingEbook()->ebookIDForDB(), pdf->ebookIDForDB());
    EXPECT_EQ(shelf.coverImgView()->anchorPoint(), QPointF(0, 0.5));
    const QPointer<BaseReadBookVC> reader = shelf.readVC();
    const QPointer<BookShelfCoverImgView> cover = shelf.coverImgView();

    // Opening again while the cover flies changes nothing.
    shelf.animationWithOpenBook();
    EXPECT_EQ(shelf.animationStep(), LocalBooksVC::StepEnlarging);
    EXPECT_EQ(shelf.coverImgView(), cover.data());

    Stage::advance(device.flightMs / 2);
    ASSERT_TRUE(cover);
    const QMatrix4x4 midway = cover->presentationTransform3D();
    EXPECT_TRUE(isTurnAboutVerticalAxis(midway));
    EXPECT_GT(midway(0, 0), 0.05);
    EXPECT_LT(midway(0, 0), 0.95);
    Stage::advance(device.flightMs / 2 - 20);
    EXPECT_EQ(shelf.animationStep(), LocalBooksVC::StepEnlarging);

    // The reader is presented under the page; the PDF screen has its page at once and the
    // cover goes.
    Stage::advance(40);
    EXPECT_EQ(shelf.animationStep(), LocalBooksVC::StepOpen);
    EXPECT_FALSE(shelf.isOpeningBook());
    EXPECT_FALSE(shelf.bookToOpen());
    EXPECT_FALSE(shelf.coverImgView());
    ASSERT_TRUE(shelf.bookInnerView());
    EXPECT_EQ(shelf.bookInnerView()->superview(), nullptr);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->view()->window());

    // Closing: the cover comes back edge-on and flies shut for the same time.
    reader->backToShelf();
    EXPECT_EQ(shelf.animationStep(), LocalBooksVC::StepClosing);
    EXPECT_TRUE(shelf.isOpeningBook());
    ASSERT_TRUE(shelf.coverImgView());
    EXPECT_TRUE(isTurnAboutVerticalAxis(shelf.coverImgView()->presentationTransform3D()));
    EXPECT_LT(shelf.coverImgView()->presentationTransform3D()(0, 0), 0.01);
    Stage::advance(device.flightMs - 20);
    EXPECT_EQ(shelf.animationStep(), LocalBooksVC::StepClosing);
    EXPECT_TRUE(shelf.readVC());
    Stage::advance(40);
    EXPECT_EQ(shelf.animationStep(), LocalBooksVC::StepClosed);
    Stage::advance(0);
    EXPECT_FALSE(shelf.readVC());
    EXPECT_FALSE(shelf.currentReadingEbook());
    EXPECT_FALSE(shelf.coverImgView());
    EXPECT_FALSE(shelf.bookInnerView());
    EXPECT_FALSE(shelf.isOpeningBook());
    EXPECT_FALSE(reader);
    ASSERT_FALSE(shelf.recentBooks().empty());
    EXPECT_EQ(shelf.recentBooks().front()->book()->ebookIDForDB(), pdf->ebookIDForDB());

    // The container is kept for the next opening, which runs the same way.
    stage.open(pdf);
    EXPECT_EQ(shelf.animationStep(), LocalBooksVC::StepOpen);
    stage.close();
    EXPECT_EQ(shelf.animationStep(), LocalBooksVC::StepClosed);
    EXPECT_FALSE(shelf.isOpeningBook());
}

INSTANTIATE_TEST_SUITE_P(Devices, CoverAnimation,
                         ::testing::Values(Device{"phone", 500}, Device{"tablet", 800}),
                         [](const ::testing::TestParamInfo<Device>& info) {
                             return std::string(info.param.name);
                         });

TEST(CoverAnimationTablet, ClosesIntoTheStripAtItsPlace) {
    ShelvedPdfs shelved("tablet", {"tablet.pdf"});
    ASSERT_TRUE(shelved.ready());
    LocalBooksVC& shelf = shelved.shelf();
    shelved.stage.open(shelved.books[0]);
    ASSERT_EQ(shelf.animationStep(), LocalBooksVC::StepOpen);
    ASSERT_TRUE(shelf.readVC());
    shelf.readVC()->backToShelf();
    ASSERT_TRUE(shelf.coverImgView());
    EXPECT_EQ(shelf.coverImgView()->frame(), QRectF(112, 112, 150, 200));
    ASSERT_TRUE(shelf.bookInnerView());
    EXPECT_EQ(shelf.bookInnerView()->frame(), QRectF(115, 112, 144, 200));
    Stage::advance(Stage::kLongest);
}

TEST(CoverAnimationPhone, ThePagePictureOfAClosingShowsAtTheNextOpeningInTheSameStyle) {
    ReaderManager& hub = ReaderManager::sharedManager();
    const qint64 theme = hub.readerTheme();
    ShelvedPdfs shelved("phone", {"picture.pdf"});
    ASSERT_TRUE(shelved.ready());
    const std::shared_ptr<BookModel> pdf = shelved.books[0];
    LocalBooksVC& shelf = shelved.shelf();
    // Opens the book and answers whether the page behind the cover shows a stored picture.
    const auto openShowingPicture = [&] {
        shelf.openBookToReadFromRecent(pdf);
        EXPECT_TRUE(shelf.bookInnerView() && shelf.readVC());
        const bool shown = shelf.bookInnerView() && !shelf.bookInnerView()->image().isNull();
        // Without a picture the reader shows its own loading indicator.
        EXPECT_EQ(shelf.readVC() && shelf.readVC()->showWithHUD(), !shown);
        Stage::advance(Stage::kLongest);
        shelved.stage.close();
        return shown;
    };

    EXPECT_FALSE(openShowingPicture());
    const QImage saved = RXDBManager::sharedInstance().lastScreenShotForEbookEntity(
        pdf->ebookIDForDB(), shelf.userPin());
    ASSERT_FALSE(saved.isNull());
    EXPECT_TRUE(openShowingPicture());

    // Another theme has a picture of its own, none yet.
    hub.setReaderTheme(theme == 4 ? 1 : 4);
    EXPECT_FALSE(openShowingPicture());
    hub.setReaderTheme(theme);
}

TEST(CoverAnimationPhone, ABookThatLeftTheShelfWhileReadClosesIntoNothing) {
    ShelvedPdfs shelved("phone", {"kept.pdf", "gone.pdf"});
    ASSERT_TRUE(shelved.ready());
    const std::shared_ptr<BookModel> gone = shelved.books[1];
    LocalBooksVC& shelf = shelved.shelf();
    shelved.stage.open(shelved.books[0]);
    shelved.stage.close();
    shelved.stage.open(gone);
    ASSERT_EQ(shelf.animationStep(), LocalBooksVC::StepOpen);
    const LocalBooksVC::Item item = shelved.stage.itemOf(*gone);
    ASSERT_TRUE(item);
    shelf.confirmedToDeleteBookItems({item});
    Stage::advance(Stage::kLongest);
    ASSERT_EQ(shelved.stage.itemOf(*gone), nullptr);
    ASSERT_TRUE(shelf.readVC());

    shelf.readVC()->backToShelf();
    ASSERT_TRUE(shelf.coverImgView());
    EXPECT_EQ(shelf.coverImgView()->frame().size(), QSizeF(0, 0));
    Stage::advance(Stage::kLongest);
    Stage::advance(0);
    EXPECT_FALSE(shelf.isOpeningBook());
    for (const LocalBooksVC::Item& recent : shelf.recentBooks()) {
        EXPECT_NE(recent->itemID(), item->itemID());
    }
}

TEST(CoverAnimationPhone, AReaderClosingWithoutACoverLeavesLaterOpeningsFree) {
    ShelvedPdfs shelved("phone", {"free.pdf"});
    ASSERT_TRUE(shelved.ready());
    LocalBooksVC& shelf = shelved.shelf();
    // A close reported while idle, with nothing on screen to fly back.
    shelf.onWillCloseCurrentReading(shelved.books[0]);
    EXPECT_FALSE(shelf.isOpeningBook());
    shelved.stage.open(shelved.books[0]);
    EXPECT_EQ(shelf.animationStep(), LocalBooksVC::StepOpen);
    EXPECT_TRUE(shelf.readVC());
    shelved.stage.close();
}

TEST(CoverAnimationPhone, AWaitingClosureRunsOnceAfterTheReaderIsReleased) {
    ShelvedPdfs shelved("phone", {"closure.pdf"});
    ASSERT_TRUE(shelved.ready());
    LocalBooksVC& shelf = shelved.shelf();
    shelved.stage.open(shelved.books[0]);
    ASSERT_TRUE(shelf.readVC());
    int runs = 0;
    bool readerGone = false;
    shelf.closeCurrentReadingWithCompletionBlock([&] {
        ++runs;
        readerGone = !shelf.readVC();
    });
    EXPECT_EQ(runs, 0);
    Stage::advance(Stage::kLongest);
    Stage::advance(0);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(readerGone);
    Stage::advance(Stage::kLongest);
    EXPECT_EQ(runs, 1);
}

// A PDF that does not open: the reader says so for the HUD's own reading time, not only while
// the cover starts back, and the file it never showed stays out of the recently-read strip.
TEST(CoverAnimationPhone, ADocumentThatNeverOpenedIsReportedReadablyAndNotRecordedAsRead) {
    shelftest::logIn();
    const QString brokenPath =
        QDir(platform::Paths::temporary()).filePath(QStringLiteral("broken.pdf"));
    ASSERT_TRUE(
        pdftest::writeFile(brokenPath, pdftest::corrupted(pdftest::simpleDocument(3).bytes())));
    QString error;
    const std::shared_ptr<BookModel> broken = PdfFileOpener::importPdfFile(brokenPath, &error);
    ASSERT_TRUE(broken) << error.toStdString();
    const std::shared_ptr<BookModel> fine = importPdf(QStringLiteral("fine.pdf"));
    Stage stage(QStringLiteral("phone"));
    ASSERT_TRUE(stage.load());
    LocalBooksVC& shelf = *stage.shelf;
    const auto recentIDs = [&shelf] {
        std::vector<qint64> ids;
        for (const LocalBooksVC::Item& item : shelf.recentBooks()) {
            ids.push_back(item->itemID());
        }
        return ids;
    };
    // The book read last leads the strip.
    ASSERT_TRUE(fine);
    stage.open(fine);
    stage.close();
    const std::vector<qint64> recentBefore = recentIDs();
    ASSERT_FALSE(recentBefore.empty());
    ASSERT_EQ(recentBefore.front(), stage.itemOf(*fine)->itemID());

    const LocalBooksVC::Items& shown = shelf.bookShelfItems();
    const auto at = std::find_if(shown.begin(), shown.end(), [&](const LocalBooksVC::Item& item) {
        return item->book() && item->book()->ebookIDForDB() == broken->ebookIDForDB();
    });
    ASSERT_NE(at, shown.end());
    const platform::IndexPath tapped(1, int(at - shown.begin()));
    shelf.didSelectBookItem((*at)->book(), &tapped);

    const QString failed = PDFReaderVC::loadFailedText();
    const auto reported = [&] {
        return platform::ProgressHud::isVisible() &&
               platform::ProgressHud::sharedView()->statusLabel()->text() == failed;
    };
    ASSERT_TRUE(testsupport::waitUntil([&] {
        Stage::advance(10);
        return reported();
    }));
    Stage::advance(1000);
    EXPECT_TRUE(reported()) << "a second after the report";
    Stage::advance(Stage::kLongest);
    Stage::advance(0);
    EXPECT_FALSE(shelf.readVC());
    EXPECT_FALSE(shelf.isOpeningBook());
    EXPECT_EQ(recentIDs(), recentBefore);
}

} // namespace coveranimationtest
