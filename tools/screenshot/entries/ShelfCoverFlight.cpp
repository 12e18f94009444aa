// The shelf's cover in flight, as a reader meets it: halfway open, swinging about its left edge
// on its way from the recently-read strip to the whole screen, and halfway shut on its way
// back into the strip; in either edition.

#include "src/app/AppDelegateRoots.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/controller/bookshelf/read/BaseReadBookVC.h"
#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/data/BookModel.h"
#include "src/pdf/PDFReaderVC.h"
#include "src/pdf/PdfFileOpener.h"
#include "tests/support/PdfFixture.h"
#include "tools/render-page/BookPagination.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/OperationQueue.h"
#include "platform/views/Application.h"
#include "platform/views/EventInjector.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TabBarController.h"
#include "platform/views/Window.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>

namespace shelfcoverflightentry {

namespace {

// Catches the cover in mid-flight by putting the program on a clock that moves only when told. A
// small PDF is written and imported as the book, a shelf is shown in a window, the book is opened
// or closed, and the clock is moved by half the flight's duration before the picture. The clock,
// the application delegate and the render queue are shared by the whole program, so the drawing
// finishes the flight, empties the queue and removes the other two before it returns.
constexpr int kPageCount = 4;

// The window and, on a tablet, the root the cover flies over.
class Roots : public platform::ApplicationDelegate, public AppDelegateRoots {
public:
    // Points to a window on the stack of draw, so it is valid only inside the block that sets it.
    platform::Window* shownWindow = nullptr;
    // Null on a phone, which tells the shelf there is no tablet root.
    platform::ViewController* padRoot = nullptr;

    platform::Window* window() const override { return shownWindow; }
    MainTabBarVCForiPhone* tabBarVC() const override { return nullptr; }
    platform::ViewController* leftSideTabBarVC() const override { return padRoot; }
    platform::ViewController* rootTabBarController() override { return padRoot; }
};

enum class Flight { Opening, Closing };

QImage draw(Flight flight) {
    // Declared first and so destroyed last, after the book, its folder and the roots.
    const bookpagination::ScratchHome home;
    auto clock = std::make_shared<platform::ManualClock>();
    // Installed before the shelf is built, so that no part of it starts on the real clock.
    platform::Clock::install(clock);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("flight.pdf"));
    QString error;
    // A failed write and a failed import both give a null book, but only the import can fill in
    // the error text.
    const std::shared_ptr<BookModel> book = pdftest::simpleDocument(kPageCount).write(path)
                                                ? PdfFileOpener::importPdfFile(path, &error)
                                                : nullptr;
    // The delegate is not set yet, so the clock is all there is to put back. The caller gets a
    // null image.
    if (!book) {
        QTextStream(stderr) << "shelf cover flight: cannot import the book " << error << '\n';
        platform::Clock::install(nullptr);
        return {};
    }

    PDFReaderVC::installIntoShelf();
    auto roots = std::make_shared<Roots>();
    platform::Application::shared().setDelegate(roots);
    QImage image;
    {
        platform::Window window;
        // Declared after the window, so it is destroyed before it; that is why the window's root
        // is cleared at the end of the block.
        platform::TabBarController tabs;
        auto* shelf = new LocalBooksVC;
        tabs.setViewControllers({new platform::NavigationController(shelf, &tabs)});
        roots->shownWindow = &window;
        roots->padRoot = platform::DeviceProfile::current().isPad() ? &tabs : nullptr;
        window.setRootViewController(&tabs);
        window.makeKeyAndVisible();
        // The books must be on the shelf before one is opened, and the clock is then run to rest
        // so that no earlier animation is still moving in the picture.
        readershots::settleUntil([shelf] { return shelf->hasSetupBooksData(); });
        readershots::restOnClock(*clock);

        // The duration in seconds times 1000 gives milliseconds, and half of that is a factor of
        // 500: a flight of 0.6 s would give 300.
        const qint64 halfway = qint64((platform::DeviceProfile::current().isPad()
                                           ? LocalBooksVC::kCoverDurationPad
                                           : LocalBooksVC::kCoverDurationPhone) *
                                      500);
        shelf->openBookToReadFromRecent(book);
        // To draw the way back, the opening is first run to its end; only then is the reader told
        // to return, which starts the flight that is caught. The reader may be null, and then no
        // return is started.
        if (flight == Flight::Closing) {
            readershots::restOnClock(*clock);
            if (BaseReadBookVC* reader = shelf->readVC()) {
                reader->backToShelf();
            }
        }
        // Events run on both sides of the advance: first so that work queued by the opening or
        // closing is handled while the clock stands still, then so that the new time reaches the
        // screen.
        QCoreApplication::processEvents();
        clock->advance(halfway);
        QCoreApplication::processEvents();
        image = screenshot::snapshot(window);

        readershots::restOnClock(*clock);
        // An opened book is also closed again after its picture, so both kinds of flight end with
        // the reader sent back to the shelf.
        if (BaseReadBookVC* reader = shelf->readVC(); reader && flight == Flight::Opening) {
            reader->backToShelf();
            readershots::restOnClock(*clock);
        }
        platform::OperationQueue& render = ReaderManager::sharedManager().queue();
        // Cancelling first keeps the wait short. The wait makes sure no page is still being
        // rendered when the window, the book and the scratch folder go.
        render.cancelAllOperations();
        render.waitUntilAllOperationsAreFinished();
        // Lets go of the tab bar controller, a local object that the window must not use after the
        // block.
        window.setRootViewController(nullptr);
    }
    platform::Application::shared().setDelegate(nullptr);
    platform::Clock::install(nullptr);
    return image;
}

// The outer lambda delays everything until the entry is drawn; the edition is then chosen around
// the whole drawing, so the shelf is built in its colours.
const screenshot::Entry
    kOpening("shelf-cover-flight-opening",
             "A book's cover halfway open, swinging about its left edge on "
             "its way from the strip to the whole screen",
             [] { return screenshot::inEdition(false, [] { return draw(Flight::Opening); }); });
const screenshot::Entry kOpeningEnterprise("shelf-cover-flight-opening-enterprise",
                                           "The same in the enterprise edition's colours", [] {
                                               return screenshot::inEdition(
                                                   true, [] { return draw(Flight::Opening); });
                                           });
const screenshot::Entry
    kClosing("shelf-cover-flight-closing",
             "A closing book's cover halfway shut, flying back into the "
             "recently-read strip over the page the reader left",
             [] { return screenshot::inEdition(false, [] { return draw(Flight::Closing); }); });
const screenshot::Entry kClosingEnterprise("shelf-cover-flight-closing-enterprise",
                                           "The same in the enterprise edition's colours", [] {
                                               return screenshot::inEdition(
                                                   true, [] { return draw(Flight::Closing); });
                                           });

} // namespace

} // namespace shelfcoverflightentry
