// The reading screens' sessions against the server: the app going to the background and
// coming back, a quit, the end page's save-then-start, a restart in the middle of a session
// and the PDF screen each end with the server's total equal to the local sum and the seconds
// read: the time away is never reading, and no save counts twice.

#include "tests/stats/readingtime/ReadingTimeTestSupport.h"

#include "controller/bookshelf/read/ReadBookVCContainer.h"
#include "controller/bookshelf/read/ReadBookViewController.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "pdf/PDFReaderVC.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/OperationQueue.h"
#include "platform/views/Application.h"
#include "platform/views/Window.h"
#include "tests/epub/model/PaginationTestBook.h"
#include "tests/support/PdfFixture.h"

#include <QtCore/QFileInfo>

#include <optional>

namespace readingscreenstimetest {

namespace {

using readingtimetest::latin;
using readingtimetest::localSeconds;
using readingtimetest::number;
using readingtimetest::ReadingTimeTest;

constexpr int kPdfPages = 8;

std::shared_ptr<BookModel> epubBook(qint64 bookID) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(bookID);
    const QFileInfo file(book->fileFullPath());
    paginationtest::writeBookFolder(
        file.dir().filePath(file.completeBaseName()),
        {paginationtest::paragraphsHtml(3), paginationtest::paragraphsHtml(4)});
    return book;
}

std::shared_ptr<BookModel> pdfBook(qint64 bookID) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(bookID);
    EXPECT_TRUE(pdftest::simpleDocument(kPdfPages, 300, 400).write(book->fileFullPath()));
    return book;
}

void advance(qint64 seconds) {
    testsupport::testClock().advance(seconds * 1000);
    testsupport::processEvents();
}

class ReadingScreensTimeTest : public ReadingTimeTest {
protected:
    void SetUp() override {
        ReadingTimeTest::SetUp();
        platform::Application::shared().becomeActive();
    }
    void TearDown() override {
        closePdf();
        platform::Application::shared().becomeActive();
        ReadingTimeTest::TearDown();
    }

    // The EPUB screen with the book loaded and its view (and so its observers) made; the
    // session starts as the book is shown.
    std::unique_ptr<ReadBookViewController> openEpub(qint64 bookID) {
        auto screen = std::make_unique<ReadBookViewController>(epubBook(bookID));
        screen->startToLoad();
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return !screen->isLoadingEpub() && (screen->bookLoaded() || screen->failedToLoadBook());
        }));
        EXPECT_TRUE(screen->bookLoaded());
        screen->view();
        screen->startToLogStatis();
        return screen;
    }

    void expectCountedOnce(const QString& pin, qint64 bookID, qint64 secondsRead) {
        EXPECT_EQ(localSeconds(bookID, pin), secondsRead) << "local sum";
        for (int round = 0; round < 3 && upload(); ++round) {
        }
        EXPECT_EQ(serverSeconds(pin, "book", bookID), secondsRead) << "server figure";
        EXPECT_EQ(sessionSum(pin, "book", bookID), secondsRead) << "server sessions";
    }

    // The PDF screen presented in a window with its document shown.
    PDFReaderVC* presentPdf(qint64 bookID) {
        EXPECT_TRUE(platform::DeviceProfile::setCurrent(latin("phone")));
        window_.emplace();
        window_->makeKeyAndVisible();
        root_ = new platform::ViewController();
        window_->setRootViewController(root_);
        root_->view()->setFrame(window_->bounds());
        window_->addSubview(root_->view());
        pdf_ = new PDFReaderVC(pdfBook(bookID));
        auto* container = new ReadBookVCContainer(pdf_, root_);
        root_->presentViewController(container, false);
        testsupport::processEvents();
        pdf_->startToLoad();
        pdf_->startToRender();
        EXPECT_TRUE(testsupport::waitUntil(
            [this] {
                testsupport::processEvents();
                return pdf_ && pdf_->currentPage() > 0;
            },
            20000));
        return pdf_;
    }
    void closePdf() {
        if (!window_) {
            return;
        }
        platform::OperationQueue& renders = ReaderManager::sharedManager().queue();
        renders.cancelAllOperations();
        renders.waitUntilAllOperationsAreFinished();
        testsupport::processEvents();
        if (root_) {
            root_->dismissViewControllerAnimated(false);
        }
        testsupport::processEvents();
        window_->setRootViewController(nullptr);
        delete root_;
        window_.reset();
        testsupport::processEvents();
        platform::DeviceProfile::resetCurrent();
    }

private:
    std::optional<platform::Window> window_;
    QPointer<platform::ViewController> root_;
    QPointer<PDFReaderVC> pdf_;
};

TEST_F(ReadingScreensTimeTest, TheTimeInTheBackgroundIsNoReading) {
    const QString pin = name("away");
    signIn(pin);
    platform::Application& app = platform::Application::shared();
    {
        const auto screen = openEpub(601);
        advance(30);
        app.enterBackground();
        EXPECT_EQ(screen->statis(), nullptr) << "the background ends the session";
        advance(600);
        app.enterForeground();
        ASSERT_NE(screen->statis(), nullptr) << "the return starts a new one";
        EXPECT_EQ(screen->statis()->startDt, testsupport::testClock().now());
        advance(20);
        screen->saveReadStatisticToDB();
        EXPECT_EQ(number(latin("SELECT COUNT(*) FROM readstats WHERE book_id=601")), 2);
    }
    expectCountedOnce(pin, 601, 50);
}

TEST_F(ReadingScreensTimeTest, AQuitSavesOnceAndARestartStartsAfresh) {
    const QString pin = name("quit");
    signIn(pin);
    platform::Application& app = platform::Application::shared();
    {
        const auto screen = openEpub(602);
        advance(40);
        // A quit as the application runs it (terminate() would end the application object for
        // the whole program): through the background, where the session is saved once, then
        // will-terminate.
        app.enterBackground();
        platform::NotificationCenter::defaultCenter().post(
            latin(platform::Application::kWillTerminateNotification));
        EXPECT_EQ(screen->statis(), nullptr);
    }
    EXPECT_EQ(number(latin("SELECT COUNT(*) FROM readstats WHERE book_id=602")), 1);
    advance(3600);
    app.becomeActive();
    {
        // The next run opens the book again mid-way.
        const auto screen = openEpub(602);
        advance(25);
        screen->saveReadStatisticToDB();
    }
    expectCountedOnce(pin, 602, 65);
}

TEST_F(ReadingScreensTimeTest, TheEndPageSavesThenStartsWithoutCountingTwice) {
    const QString pin = name("endpage");
    signIn(pin);
    const auto screen = openEpub(603);
    advance(30);
    screen->onEndViewDidShow(nullptr, nullptr);
    advance(10);
    screen->saveReadStatisticToDB();
    // Saving again on the way back to the shelf moves the same row.
    advance(5);
    screen->saveReadStatisticToDB();
    expectCountedOnce(pin, 603, 45);
}

TEST_F(ReadingScreensTimeTest, ThePdfScreenCountsOnceThroughTheBackground) {
    const QString pin = name("pdf");
    signIn(pin);
    PDFReaderVC* screen = presentPdf(604);
    ASSERT_NE(screen, nullptr);
    screen->startToLogStatis();
    advance(35);
    platform::Application& app = platform::Application::shared();
    app.enterBackground();
    EXPECT_EQ(screen->statis(), nullptr);
    advance(900);
    app.enterForeground();
    advance(15);
    screen->startToLogStatis(); // the end page: save, then start
    advance(5);
    screen->saveReadStatisticToDB();
    EXPECT_EQ(number(latin("SELECT COUNT(*) FROM readstats WHERE book_id=604 AND start_page>0")),
              3);
    expectCountedOnce(pin, 604, 55);
}

} // namespace

} // namespace readingscreenstimetest
