// The PDF screen's side panel as it opens beside a page: the catalogue of a nested outline
// with the current row marked, the catalogue of a document without outline, the bookmarks
// listed by page and the bookmarks' empty guide, and the catalogue and bookmarks in the night
// theme. Phone: the panel covers the page with its bar at the bottom; tablet: a sheet from the
// left.

#include "tools/render-page/BookPagination.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include "app/ChildVCDirection.h"
#include "app/RXRightSlide.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/RXDBManager.h"
#include "data/ReadBookmark.h"
#include "notes/EpubBookMarkVC.h"
#include "pdf/PDFBookMarkVC.h"
#include "pdf/PDFCatalogVC.h"
#include "platform/components/SidePanelController.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "reader-tools/BaseReadSideVC.h"
#include "reader-tools/EpubCatalogVC.h"
#include "reader-tools/SSRNavigationController.h"
#include "ui/QVSegmentedViewController.h"

#include <QtCore/QCoreApplication>

#include <memory>
#include <vector>

namespace pdfreadertoolspanelsentry {

namespace {

constexpr qint64 kBookID = 9001;
const QString kPin = QStringLiteral("reader");
constexpr qint64 kDayTheme = 1;

std::vector<PDFCatalog> nestedOutline() {
    return {{0, QStringLiteral("第一部分　城市与河流"), 1},
            {1, QStringLiteral("第一章　河口"), 3},
            {2, QStringLiteral("一、潮汐"), 4},
            {2, QStringLiteral("二、港口的早晨"), 7},
            {1, QStringLiteral("第二章　老城"), 12},
            {2, QStringLiteral("一、城墙"), 13},
            {3, QStringLiteral("城门的名字"), 15},
            {4, QStringLiteral("东门"), 16},
            {0, QStringLiteral("第二部分　山"), 21},
            {1, QStringLiteral("第三章　山路"), 23},
            {0, QStringLiteral("附录"), 0}};
}

void addBookmark(qint64 page, const QString& title) {
    auto bookmark = ReadBookmark::init();
    bookmark->setUserPin(kPin);
    bookmark->setBookID(kBookID);
    bookmark->setPdfPage(page);
    bookmark->setChapterTitle(title);
    bookmark->setIsPdfMark(true);
    bookmark->setUpdatedAt(platform::Clock::current().now());
    RXDBManager::sharedInstance().saveBookmarkToDB(*bookmark);
}

struct Look {
    bool outline = true;
    bool bookmarks = false;
    // The segment shown: 0 the catalogue, 1 the bookmarks.
    qint64 segment = 0;
    qint64 theme = kDayTheme;
};

// A grey page in a side-panel container (a sheet host on a tablet) with the panel opened on
// its left, as the PDF screen opens it.
QImage panel(const Look& look) {
    screenshot::StillFrame still;
    const bookpagination::ScratchHome home;
    // The hub gives its night colours only while an EPUB is read; the panels are drawn in
    // them as they would be there.
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(look.theme == ReaderManager::kNightTheme);
    reader.setReaderTheme(look.theme);
    // Entries drawn one after another in a process share the database.
    RXDBManager& database = RXDBManager::sharedInstance();
    std::vector<qint64> stored;
    for (const auto& bookmark : database.pdfBookmarksWithEbookID(kBookID, kPin)) {
        stored.push_back(qint64(bookmark->bookmarkID()));
    }
    database.forceDeleteBookmarksWithIDs(stored);
    if (look.bookmarks) {
        addBookmark(23, QStringLiteral("第三章　山路"));
        addBookmark(4, QStringLiteral("一、潮汐"));
        addBookmark(16, QStringLiteral("东门"));
        addBookmark(9, QStringLiteral("  二、港口的早晨  "));
    }
    auto book = std::make_shared<BookModel>();
    book->setBookID(kBookID);
    book->setTitle(QStringLiteral("河与山"));
    book->setAuthor(QStringLiteral("佚名"));

    platform::Window window;
    window.makeKeyAndVisible();
    auto* page = new platform::ViewController();
    page->view()->setBackgroundColor(QColor(64, 64, 64));
    platform::SidePanelController container(page);
    window.addSubview(container.view());
    container.view()->setFrame(window.bounds());
    container.beginAppearanceTransition(true, false);
    container.endAppearanceTransition();

    std::unique_ptr<SSRNavigationController> made =
        SSRNavigationController::naviControllerForReader();
    SSRNavigationController* navigation = made.get();
    ChildVCDirection::setSlideDirection(*navigation, true);
    auto* catalogue =
        new PDFCatalogVC(book, look.outline ? nestedOutline() : std::vector<PDFCatalog>{});
    catalogue->navigationItem()->setTitle(QString::fromUtf8(EpubCatalogVC::kTitle));
    catalogue->setCurrentEntryID(3);
    auto* bookmarks = new PDFBookMarkVC(kPin, kBookID);
    bookmarks->navigationItem()->setTitle(QString::fromUtf8(EpubBookMarkVC::kTitle));
    const bool pad = platform::DeviceProfile::current().isPad();
    if (pad) {
        navigation->setParent(page);
        made.release();
    } else {
        container.preloadViewController(made.release(), platform::SidePanelController::Side::Left);
    }
    navigation->segmentVC()->setRootViewControllers({catalogue, bookmarks});
    if (pad) {
        navigation->view()->setHidden(false);
        RXRightSlide::revealSlideVC(*page, navigation, true);
    } else {
        container.pushViewController(navigation, platform::SidePanelController::Side::Left,
                                     BaseReadSideVC::offsetForSlide(), false);
    }
    QCoreApplication::processEvents();
    navigation->segmentVC()->setCurrentPage(look.segment, false);
    QCoreApplication::processEvents();
    const QImage image = screenshot::snapshot(window);
    reader.setReaderTheme(kDayTheme);
    reader.setIsReadingEpub(false);
    return image;
}

const screenshot::Entry kCatalogue("pdf-reader-catalogue",
                                   "The PDF catalogue of a nested outline under the book's title "
                                   "and author, the row of the current page marked, deep rows "
                                   "indented as level 4",
                                   [] { return panel(Look{}); });
const screenshot::Entry kNoOutline("pdf-reader-catalogue-empty",
                                   "The PDF catalogue of a document without outline: "
                                   "\"该书没有目录信息\"",
                                   [] {
                                       return panel(Look{false, false, 0, kDayTheme});
                                   });
const screenshot::Entry kBookmarks("pdf-reader-bookmarks",
                                   "The PDF bookmarks listed by page with their outline titles",
                                   [] {
                                       return panel(Look{true, true, 1, kDayTheme});
                                   });
const screenshot::Entry kNoBookmarks("pdf-reader-bookmarks-empty",
                                     "The PDF bookmarks' guide while there are none", [] {
                                         return panel(Look{true, false, 1, kDayTheme});
                                     });
const screenshot::Entry
    kCatalogueNight("pdf-reader-catalogue-night", "The PDF catalogue in the night theme", [] {
        return panel(Look{true, false, 0, ReaderManager::kNightTheme});
    });
const screenshot::Entry
    kBookmarksNight("pdf-reader-bookmarks-night", "The PDF bookmarks in the night theme", [] {
        return panel(Look{true, true, 1, ReaderManager::kNightTheme});
    });

} // namespace

} // namespace pdfreadertoolspanelsentry
