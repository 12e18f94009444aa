#pragma once
// What the PDF reading-screen entries share: a scratch app home, a PDF written by the test
// fixture writer and imported as `zozuru FILE.pdf` imports it, and the real PDF reading screen
// presented over a root controller in a window, waited for until its page images (and tiles)
// have come.

#include "app/QVGuideViewManager.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/EBookReadProgress.h"
#include "pdf/PDFReaderVC.h"
#include "pdf/PdfFileOpener.h"
#include "tests/support/PdfFixture.h"
#include "tools/render-page/BookPagination.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "platform/core/OperationQueue.h"
#include "platform/core/UserDefaults.h"

#include <QtCore/QTemporaryDir>

namespace pdfshots {

class PdfReaderScreenStage {
public:
    PdfReaderScreenStage()
        : clock_(std::make_shared<platform::ManualClock>()) {
        platform::Clock::install(clock_);
        window_.makeKeyAndVisible();
        window_.setRootViewController(&root_);
        root_.view()->setFrame(window_.bounds());
        window_.addSubview(root_.view());
    }
    ~PdfReaderScreenStage() {
        platform::OperationQueue& queue = ReaderManager::sharedManager().queue();
        queue.cancelAllOperations();
        queue.waitUntilAllOperationsAreFinished();
        window_.setRootViewController(nullptr);
        platform::Clock::install(nullptr);
    }
    PdfReaderScreenStage(const PdfReaderScreenStage&) = delete;
    PdfReaderScreenStage& operator=(const PdfReaderScreenStage&) = delete;

    // Writes the document, opens it at `page` (1-based) and waits for the page's image; the
    // screen, or null with the reason on stderr.
    PDFReaderVC* open(const pdftest::Document& document, qint64 page = 1) {
        const QString path = folder_.filePath(QStringLiteral("shown.pdf"));
        if (!document.write(path)) {
            return fail(QStringLiteral("cannot write the document"));
        }
        QString error;
        const std::shared_ptr<BookModel> book = PdfFileOpener::importPdfFile(path, &error);
        if (!book) {
            return fail(error);
        }
        if (!book->progress()) {
            book->setProgress(EBookReadProgress::initWithBookModel(*book));
        }
        book->progress()->setPdfPage(page);
        // A reader who has seen the rotation guide.
        platform::UserDefaults::standard().setBool(
            true, QString::fromLatin1(QVGuideViewManager::kRotateGuide));
        PDFReaderVC* screen = opener_.presentBook(book, &root_);
        if (!readershots::settleUntil(
                [screen] { return screen->didCalculation() && screen->currentPage() > 0; })) {
            return fail(QStringLiteral("the document did not open"));
        }
        settle();
        return screen;
    }

    // Lets the queued renders finish and their images (and what moves) come to rest.
    void settle() {
        platform::OperationQueue& queue = ReaderManager::sharedManager().queue();
        for (int round = 0; round < 4; ++round) {
            readershots::settleUntil([&queue] { return queue.operationCount() == 0; });
            readershots::restOnClock(*clock_);
        }
    }

    platform::Window& window() { return window_; }
    QImage snapshot() { return screenshot::snapshot(window_); }

private:
    static PDFReaderVC* fail(const QString& why) {
        QTextStream(stderr) << "pdf reader screen: " << why << '\n';
        return nullptr;
    }

    std::shared_ptr<platform::ManualClock> clock_;
    const bookpagination::ScratchHome home_;
    QTemporaryDir folder_;
    platform::Window window_;
    platform::ViewController root_;
    PdfFileOpener opener_;
};

} // namespace pdfshots
