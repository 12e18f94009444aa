// A store book's detail page against the local store server, on the phone (375 x 667 points at
// 2x) and the tablet (768 x 1024 at 2x) profiles. For each profile it prints one line:
//
//   profile=<name> header_ms= sections_ms= header_max_ms= sections_max_ms= rss_kb=
//
// header_ms: the page made and shown in its navigation controller until the first frame whose
//   header is filled: title, prices and the cover drawn, the cover coming from the disk cache
//   (memory cache emptied before each run; target: under 150 ms).
// sections_ms: the same start until the frame in which every section is filled: summary and
//   information rows, reviews, recent readers, the author's other books and the
//   recommendations (target: under 400 ms).
// Both are medians of several openings of the same book; the _max_ figures are their worst.
// rss_kb: the process's resident memory at the end.

#include "tests/support/StoreServer.h"

#include "app/AppManager.h"
#include "app/NKNavigationController.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "store/BookDetailDao.h"
#include "store/detail/BookDetailHeadView.h"
#include "store/detail/BookSlideVC2.h"
#include "ui/BookCoverButton.h"
#include "util/QEBConstants.h"

#include "bench/event_loop.h"
#include "bench/process_memory.h"
#include "bench/server_bench.h"

#include "platform/components/ImageCache.h"
#include "platform/core/DeviceProfile.h"
#include "platform/net/Reachability.h"
#include "platform/views/Window.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using benchsupport::percentile;
using benchsupport::runEvents;

constexpr int kTimeoutMs = 30000;
constexpr int kRuns = 9;

template <class Done>
bool runUntil(Done done) {
    return benchsupport::runUntil(done, kTimeoutMs);
}

struct Opening {
    double header = -1;
    double sections = -1;
};

bool headerFilled(BookSlideVC2& page) {
    BookDetailHeadView* header = page.headView();
    return page.bookModel() && header && header->coverView()->hasLoadedImg();
}

bool sectionsFilled(BookSlideVC2& page) {
    // The readers' reply may be an empty list: its request has ended then.
    return headerFilled(page) && !page.basicInfo().isEmpty() && !page.cellFrames().isEmpty() &&
           !page.authorBooksList().isEmpty() && !page.bookLists().isEmpty() &&
           !page.bookDao().loadingData();
}

// Opens the book's page in a window and times its first filled frames.
Opening open(qint64 bookId) {
    platform::Window window;
    window.makeKeyAndVisible();
    const qreal scale = platform::DeviceProfile::current().scale();
    QImage picture((window.bounds().size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        QPainter painter(&picture);
        painter.scale(scale, scale);
        window.render(painter);
    };
    Opening opening;
    QElapsedTimer timer;
    timer.start();
    auto* page = new BookSlideVC2(bookId);
    auto* navigation = new NKNavigationController(page, &window);
    window.setRootViewController(navigation);
    window.layoutIfNeeded();
    if (!runUntil([&] { return headerFilled(*page); })) {
        return opening;
    }
    window.layoutIfNeeded();
    paint();
    opening.header = double(timer.nsecsElapsed()) / 1e6;
    if (!runUntil([&] { return sectionsFilled(*page); })) {
        return opening;
    }
    window.layoutIfNeeded();
    paint();
    opening.sections = double(timer.nsecsElapsed()) / 1e6;
    return opening;
}

void runProfile(const char* profile, qint64 bookId) {
    platform::DeviceProfile::setCurrent(QString::fromLatin1(profile));
    QEBConstants::forgetDeviceType();
    // A first opening puts the cover into the disk cache and warms the connections.
    open(bookId);
    runEvents();
    std::vector<double> headers;
    std::vector<double> sections;
    for (int run = 0; run < kRuns; ++run) {
        platform::ImageCache::sharedImageCache().clearMemory();
        const Opening opening = open(bookId);
        headers.push_back(opening.header);
        sections.push_back(opening.sections);
        runEvents();
    }
    std::printf("profile=%s header_ms=%.1f sections_ms=%.1f header_max_ms=%.1f "
                "sections_max_ms=%.1f rss_kb=%lld\n",
                profile, percentile(headers, 0.5), percentile(sections, 0.5),
                *std::max_element(headers.begin(), headers.end()),
                *std::max_element(sections.begin(), sections.end()),
                static_cast<long long>(benchsupport::statusKb("VmRSS")));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    if (!home.isValid()) {
        return 2;
    }
    benchsupport::useHome(home);
    QApplication app(argc, argv);
    AppManager::installIntoApp();
    ReaderManager::installIntoApp();
    AppManager::sharedManager().setupMyCache();
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    testsupport::StoreServer server;
    if (!benchsupport::serverStarted(server)) {
        return 1;
    }
    // A book with reviews, readers, other books by its author and books bought with it.
    const auto made = server.hook("POST", QStringLiteral("/catalogue/books"),
                                  {{QStringLiteral("title"), QStringLiteral("Bench")},
                                   {QStringLiteral("author"), QStringLiteral("Bench Author")},
                                   {QStringLiteral("summary"), QStringLiteral("A summary.")},
                                   {QStringLiteral("price"), QStringLiteral("560")}});
    const qint64 bookId = made.json.value(QStringLiteral("bookId")).toLongLong();
    for (int at = 0; at < 4; ++at) {
        server.hook("POST", QStringLiteral("/catalogue/books"),
                    {{QStringLiteral("title"), QStringLiteral("Other %1").arg(at)},
                     {QStringLiteral("author"), QStringLiteral("Bench Author")}});
    }
    server.hook("POST", QStringLiteral("/catalogue/reviews"),
                {{QStringLiteral("book_id"), QString::number(bookId)},
                 {QStringLiteral("count"), QStringLiteral("6")}});
    server.hook("POST", QStringLiteral("/catalogue/recommends"),
                {{QStringLiteral("book_id"), QString::number(bookId)},
                 {QStringLiteral("ids"), QStringLiteral("1,2,3,4")}});
    for (const char* profile : {"phone", "tablet"}) {
        runProfile(profile, bookId);
    }
    return 0;
}
