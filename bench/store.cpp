// The store tab against the local store server, on the phone (375 x 667 points at 2x) and the
// tablet (768 x 1024 at 2x) profiles. For each profile it prints one line:
//
//   profile=<name> cold_ms= warm_ms= frame_p50_ms= frame_p99_ms= rss_kb=
//
// cold_ms: the store tab selected (its navigation controller shown in the window) until the
//   first frame whose first screen of the home page is complete: every section in view filled
//   and every picture drawn; no stored replies and an empty picture cache (target: under
//   500 ms). The server has its pictures drawn before, as a real store's server keeps them.
// warm_ms: the same again with the replies and pictures stored (target: under 150 ms).
// frame_p50_ms, frame_p99_ms: a fling through the home page and three recommendation pages,
//   each frame laid out and painted at 2x (targets: median under 8 ms, 99th percentile under
//   16 ms).
// rss_kb: the process's resident memory at the end.

#include "tests/support/StoreServer.h"

#include "app/AppManager.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "store/BSBasicModule.h"
#include "store/BSTopModule.h"
#include "store/BookStoreHomePageVC.h"
#include "store/BookStoreNaviController.h"
#include "store/BookStoreSegmentedViewController.h"
#include "store/GSKSectionBackgroundFlowLayout.h"
#include "store/GuessYouLikeDAO.h"
#include "store/StoreModuleSections.h"
#include "util/QEBConstants.h"

#include "bench/event_loop.h"
#include "bench/process_memory.h"
#include "bench/server_bench.h"

#include "platform/components/ImageCache.h"
#include "platform/components/ImageLoader.h"
#include "platform/components/InfiniteScroll.h"
#include "platform/core/DeviceProfile.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpDiskCache.h"
#include "platform/views/CollectionView.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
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
constexpr int kRecommendationPages = 3;
constexpr double kFlingStep = 40; // points a frame

// Runs events until `done` or the time-out; false on time-out.
template <class Done>
bool runUntil(Done done) {
    return benchsupport::runUntil(done, kTimeoutMs);
}

struct Tab {
    Tab() {
        window->makeKeyAndVisible();
        const qreal scale = platform::DeviceProfile::current().scale();
        picture =
            QImage((window->bounds().size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        // The window is on the screen before the tab is selected: its picture has been drawn
        // into (its memory touched) before the clock starts, as a shown window's has.
        picture.fill(Qt::transparent);
    }
    void select() {
        navigation = new BookStoreNaviController();
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
    }
    BookStoreHomePageVC* home() const {
        BookStoreSegmentedViewController* store =
            navigation ? navigation->normalBookStore() : nullptr;
        if (!store || store->rootViewControllers().empty()) {
            return nullptr;
        }
        return dynamic_cast<BookStoreHomePageVC*>(store->rootViewControllers().front());
    }
    // Every section in view has its module's content and no picture is on its way.
    bool firstScreenComplete() const {
        BookStoreHomePageVC* page = home();
        if (!page || !page->collectionView()) {
            return false;
        }
        platform::CollectionView* collection = page->collectionView();
        collection->layoutElements();
        const auto visible = collection->indexPathsForVisibleItems();
        std::vector<int> seen;
        for (const auto& path : page->collectionView()->indexPathsForVisibleItems()) {
            seen.push_back(path.section());
        }
        const QRectF shown(collection->contentOffset(), collection->bounds().size());
        for (int section = 0; section < page->sections().moduleSectionCount(); ++section) {
            const auto header = collection->layoutAttributesForSupplementaryElement(
                QString::fromLatin1(GSKSectionBackgroundFlowLayout::kElementKindSectionBackground),
                platform::IndexPath::forItem(0, section));
            const auto module =
                page->sections().moduleAtIndexPath(platform::IndexPath::forItem(0, section));
            if (!module) {
                continue;
            }
            const bool inView = std::find(seen.begin(), seen.end(), section) != seen.end() ||
                                (header && header->frame().intersects(shown));
            const bool pending = !module->hasFetchedData() && !module->hasFailedLoadData();
            if (pending && (inView || seen.empty())) {
                return false;
            }
        }
        if (visible.empty()) {
            return false;
        }
        // No picture downloading, decoding or being read from disk.
        return platform::ImageLoader::sharedLoader().pendingCount() == 0;
    }
    void paint() {
        QPainter painter(&picture);
        const qreal scale = platform::DeviceProfile::current().scale();
        painter.scale(scale, scale);
        window->render(painter);
    }

    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<BookStoreNaviController> navigation;
    QImage picture;
};

// Selects the tab and waits for the complete first screen; the milliseconds, or -1.
double timeFirstScreen() {
    Tab tab;
    QElapsedTimer timer;
    timer.start();
    tab.select();
    if (!runUntil([&] { return tab.firstScreenComplete(); })) {
        return -1;
    }
    tab.paint();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Flings through the home page and three recommendation pages; the frame times.
std::vector<double> flingFrames() {
    Tab tab;
    tab.select();
    std::vector<double> frames;
    if (!runUntil([&] { return tab.home() && tab.home()->finishedLoadModulesData(); })) {
        return frames;
    }
    BookStoreHomePageVC* page = tab.home();
    platform::CollectionView* collection = page->collectionView();
    int pages = 0;
    double y = 0;
    while (pages < kRecommendationPages) {
        collection->layoutElements();
        const double bottom = collection->contentSize().height() - collection->bounds().height();
        if (y >= bottom) {
            const auto before = page->guessYouLikeDAO()->dataArr().size();
            page->loadMoreRecommendations();
            if (!runUntil([&] { return page->guessYouLikeDAO()->dataArr().size() > before; })) {
                break;
            }
            ++pages;
            runEvents();
            continue;
        }
        y = std::min(y + kFlingStep, bottom);
        QElapsedTimer frame;
        frame.start();
        collection->setContentOffset(QPointF(0, y));
        tab.window->layoutIfNeeded();
        tab.paint();
        frames.push_back(double(frame.nsecsElapsed()) / 1e6);
        benchsupport::logFrame(platform::DeviceProfile::current().name().toLatin1().constData(), y,
                               frames.back());
        runEvents();
    }
    return frames;
}

void emptyCaches() {
    platform::ImageCache::sharedImageCache().clearMemory();
    platform::ImageCache::sharedImageCache().clearDisk();
    if (platform::HttpDiskCache* cache = AppManager::sharedManager().myCache()) {
        cache->clear();
    }
    runEvents();
}

void runProfile(const char* profile) {
    platform::DeviceProfile::setCurrent(QString::fromLatin1(profile));
    QEBConstants::forgetDeviceType();
    emptyCaches();
    const double cold = timeFirstScreen();
    runEvents();
    const double warm = timeFirstScreen();
    runEvents();
    const std::vector<double> frames = flingFrames();
    std::printf("profile=%s cold_ms=%.1f warm_ms=%.1f frame_p50_ms=%.2f frame_p99_ms=%.2f "
                "rss_kb=%lld\n",
                profile, cold, warm, percentile(frames, 0.5), percentile(frames, 0.99),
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
    testsupport::StoreServer server;
    if (!benchsupport::serverStarted(server)) {
        return 1;
    }
    // Enough books for three recommendation pages on a tablet.
    server.hook("POST", QStringLiteral("/catalogue/books"),
                {{QStringLiteral("count"), QStringLiteral("100")}});
    // The server draws its pictures when first asked for; a store's server has them ready, so
    // they are drawn before the clock runs: cold is the app's cold, not the server's.
    if (!server.drawStorePictures().ok()) {
        std::fprintf(stderr, "the store server did not draw its pictures\n");
        return 1;
    }
    for (const char* profile : {"phone", "tablet"}) {
        runProfile(profile);
    }
    return 0;
}
