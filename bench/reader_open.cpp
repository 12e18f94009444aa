// Opening a book from the shelf as a reader does, on the real clock: the tap on the book's cell,
// the cover flying open, the reading screen presented under it and its first page. Prints one
// line per book and device:
//
//   reader-open device=phone book=… opens=5 flight_ms=… page_ms=… ready_ms=… ready_max_ms=…
//         bars_over_empty=… first_ready_ms=… first_bars_over_empty=…
//
// flight_ms: from the tap to the end of the cover's flight (the reading screen presented under
//   the opened cover; the selection's short delay and the flight, 0.5 s on a phone and 0.8 s on
//   a tablet). page_ms: from the tap to the frame that shows the reading screen with its first
//   page drawn (the cover taken away). ready_ms, ready_max_ms: from the end of the flight to
//   that frame, the median and the slowest (target: under 50 ms). bars_over_empty: the frames
//   that showed the reading screen without its page's text (target: 0). The book has been
//   opened and closed once before (its chapter list cached, the fonts warm, the picture of its
//   last page stored), as when a reader comes back to it; first_ready_ms and
//   first_bars_over_empty are the same figures for that first opening of the fresh import.
//
//   bench_reader_open [BOOK.epub ...] [--device phone|tablet]
//
// Without books it reads the pagination benchmark's generated books and the corpus's
// Moby-Dick when present. Without --device it runs itself for the phone and the tablet.

#include "bench/reader_stage.h"

#include "account/QVUserModel.h"
#include "account/UserManager.h"
#include "app/AppDelegateRoots.h"
#include "app/AppManager.h"
#include "controller/bookshelf/LocalBooksVC.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "controller/bookshelf/read/ReaderStyleProvider.h"
#include "data/BookshelfItem.h"
#include "data/UserPinProvider.h"
#include "epub/layout/KXAttributedTextContentView.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "platform/views/CollectionView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/TabBarController.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kOpens = 5;
// A frame is painted this often while the book opens (60 a second).
constexpr qint64 kFrameNs = 16'666'667;
constexpr qint64 kGiveUpMs = 60000;
const QString kPin = QStringLiteral("open-bench");

struct Reader : UserPinProvider {
    QString currentUserPin() const override { return kPin; }
};

// The window and, on a tablet, the root the flying cover is laid over.
class Roots : public platform::ApplicationDelegate, public AppDelegateRoots {
public:
    platform::Window* shownWindow = nullptr;
    platform::ViewController* padRoot = nullptr;

    platform::Window* window() const override { return shownWindow; }
    MainTabBarVCForiPhone* tabBarVC() const override { return nullptr; }
    platform::ViewController* leftSideTabBarVC() const override { return padRoot; }
    platform::ViewController* rootTabBarController() override { return padRoot; }
};

// The shelf in a tab of the device's window.
struct ShelfStage {
    ShelfStage() {
        platform::Application::shared().setDelegate(roots);
        shelf = new LocalBooksVC;
        navigation = new platform::NavigationController(shelf, &tabs);
        tabs.setViewControllers({navigation});
        roots->shownWindow = &window;
        roots->padRoot = platform::DeviceProfile::current().isPad() ? &tabs : nullptr;
        window.setRootViewController(&tabs);
        window.makeKeyAndVisible();
        const QSizeF size = window.bounds().size() * scale;
        picture = QImage(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    }
    ~ShelfStage() {
        window.setRootViewController(nullptr);
        platform::Application::shared().setDelegate(nullptr);
    }
    ShelfStage(const ShelfStage&) = delete;
    ShelfStage& operator=(const ShelfStage&) = delete;

    // A frame as the screen paints it: through its view, where a tiled page draws the tiles it
    // lacks on the tile queue and shows them once drawn (a snapshot would draw them at once).
    void paint() {
        QGraphicsView* screen = platform::Screen::mainScreen().view();
        if (screen) {
            screen->viewport()->render(&picture);
        }
    }

    std::shared_ptr<Roots> roots = std::make_shared<Roots>();
    platform::Window window;
    platform::TabBarController tabs;
    LocalBooksVC* shelf = nullptr;
    platform::NavigationController* navigation = nullptr;
    qreal scale = platform::DeviceProfile::current().scale();
    QImage picture;
};

bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > kGiveUpMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// The shelf's row of the book in its shelf section; -1 when it is not shown.
int rowOf(const LocalBooksVC& shelf, const BookModel& book) {
    const LocalBooksVC::Items& items = shelf.bookShelfItems();
    for (size_t row = 0; row < items.size(); ++row) {
        if (items[row]->book() && items[row]->book()->ebookIDForDB() == book.ebookIDForDB()) {
            return int(row);
        }
    }
    return -1;
}

// Whether the reading screen's shown page has its text on the screen: the page's text
// themed and set, and the tiles of its content drawn, none still awaited.
bool pageHasText(const BaseReadBookVC* reader) {
    const auto* epub = dynamic_cast<const ReadBookViewController*>(reader);
    const RXAttribtedTextView* page = epub ? epub->pageView(1) : nullptr;
    if (!page || !page->originalAttributedString() || page->chapterIdx() != epub->curChapterID() ||
        !page->isContentReady()) {
        return false;
    }
    const KXAttributedTextContentView* content = page->contentView();
    return content && content->cachedTileCount() > 0 && content->pendingTileCount() == 0;
}

struct Opening {
    double flightMs = -1;
    double pageMs = -1;
    int emptyFrames = 0;
};

// Taps the book's cell and paints frames until its first page shows; closes it again.
std::optional<Opening> openOnce(ShelfStage& stage, const BookModel& book) {
    LocalBooksVC& shelf = *stage.shelf;
    const int row = rowOf(shelf, book);
    if (row < 0) {
        return std::nullopt;
    }
    Opening opening;
    QElapsedTimer clock;
    clock.start();
    shelf.didSelectItem(shelf.collectionView(), platform::IndexPath(1, row));
    qint64 nextFrame = 0;
    bool flying = false;
    const bool shown = waitFor([&] {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        // The steps of this opening: from preparing to the cover's flight, then presented.
        const int step = shelf.animationStep();
        flying = flying || (step >= 1 && step < OpenBookDelegate::kStepPresented);
        if (flying && opening.flightMs < 0 && step >= OpenBookDelegate::kStepPresented &&
            step <= OpenBookDelegate::kStepReading) {
            opening.flightMs = now;
        }
        if (clock.nsecsElapsed() < nextFrame) {
            return false;
        }
        nextFrame = clock.nsecsElapsed() + kFrameNs;
        BaseReadBookVC* reader = shelf.readVC();
        // The reading screen is seen once the cover and the page picture have gone.
        const bool readerSeen = reader && reader->view()->window() && !shelf.coverImgView() &&
                                (!shelf.bookInnerView() || !shelf.bookInnerView()->superview());
        stage.paint();
        if (!readerSeen) {
            return false;
        }
        if (!pageHasText(reader)) {
            ++opening.emptyFrames;
            return false;
        }
        opening.pageMs = double(clock.nsecsElapsed()) / 1e6;
        return true;
    });
    if (BaseReadBookVC* reader = shelf.readVC()) {
        reader->backToShelf();
    }
    waitFor([&] { return !shelf.readVC() && !shelf.isOpeningBook(); });
    if (!shown) {
        return std::nullopt;
    }
    return opening;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int measure(const QString& device, const QStringList& books) {
    std::vector<std::shared_ptr<BookModel>> imported;
    for (const QString& path : books) {
        imported.push_back(readerbench::import(path));
    }
    ShelfStage stage;
    LocalBooksVC& shelf = *stage.shelf;
    if (!waitFor([&] { return shelf.hasSetupBooksData() && shelf.collectionView(); })) {
        std::fprintf(stderr, "reader-open: the shelf did not load\n");
        return 1;
    }
    int status = 0;
    for (size_t i = 0; i < books.size(); ++i) {
        const std::shared_ptr<BookModel>& book = imported[i];
        // Opened and closed once: the chapter list cached, the last page's picture stored.
        const std::optional<Opening> first = book ? openOnce(stage, *book) : std::nullopt;
        if (!first) {
            std::fprintf(stderr, "reader-open: %s did not open\n", qPrintable(books[i]));
            status = 1;
            continue;
        }
        std::vector<double> flights;
        std::vector<double> pages;
        std::vector<double> ready;
        int empty = 0;
        for (int n = 0; n < kOpens; ++n) {
            const std::optional<Opening> opening = openOnce(stage, *book);
            if (!opening) {
                status = 1;
                break;
            }
            flights.push_back(opening->flightMs);
            pages.push_back(opening->pageMs);
            ready.push_back(opening->pageMs - opening->flightMs);
            empty += opening->emptyFrames;
        }
        std::printf("reader-open device=%s book=%s opens=%d flight_ms=%.0f page_ms=%.0f "
                    "ready_ms=%.1f ready_max_ms=%.1f bars_over_empty=%d first_ready_ms=%.1f "
                    "first_bars_over_empty=%d\n",
                    qPrintable(device), qPrintable(QFileInfo(books[i]).completeBaseName()),
                    int(ready.size()), median(flights), median(pages), median(ready),
                    ready.empty() ? 0.0 : *std::max_element(ready.begin(), ready.end()), empty,
                    first->pageMs - first->flightMs, first->emptyFrames);
        std::fflush(stdout);
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir home;
    qputenv("ZOZURU_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    // The base folders read the app manager and the reader settings hub, as in the app.
    AppManager::installIntoApp();
    ReaderManager::installIntoApp();
    if (readerbench::deviceArgument(argc, argv).isEmpty()) {
        return readerbench::runPerDevice(argc, argv);
    }
    const QString device = readerbench::deviceArgument(argc, argv);
    if (!platform::DeviceProfile::setCurrent(device)) {
        std::fprintf(stderr, "bench_reader_open: unknown device %s\n", qPrintable(device));
        return 2;
    }
    UserPinProvider::install(std::make_shared<Reader>());
    auto account = std::make_shared<QVUserModel>();
    account->setUserPin(kPin);
    UserManager::sharedUserManager().setCurrentLoginUser(account);
    ReadingStyleProvider::install(std::make_shared<ReaderStyleProvider>());
    QTemporaryDir scratch;
    QStringList books = readerbench::bookArguments(argc, argv);
    if (books.isEmpty()) {
        books = readerbench::defaultBooks(scratch.path());
    }
    const int status = measure(device, books);
    readerbench::sharedStage().reset();
    return status;
}
