// The store's lists against the local store server with 10,000 generated books, 1,000 of
// them in one category, on the phone (375 x 667 points at 2x) and the tablet (768 x 1024 at
// 2x) profiles. For each profile it prints the category line:
//
//   profile=<name> category_pages= frame_p50_ms= frame_p99_ms= page_stall_p50_ms=
//   page_stall_max_ms= cells_alive_max= visible_rows_max= growth_kb= picture_cache_kb=
//   server_query_ms=
//
// frame_p50_ms, frame_p99_ms: that category's book list flung from top to bottom while its
//   infinite scrolling fetches all its pages, each frame laid out and painted at 2x (targets:
//   median under 8 ms, 99th percentile under 16 ms).
// page_stall_p50_ms, page_stall_max_ms: the passes of the main thread's events in which a
//   page arrived, median and longest (target: none over 16 ms).
// cells_alive_max, visible_rows_max: the most book rows alive at once (on screen and waiting
//   for reuse) and the most rows on screen at once (target: at most the visible rows plus
//   four).
// growth_kb: the process's resident memory after the fling minus before the list opened
//   (target: under 64 MB); picture_cache_kb: what the shared picture cache holds of it.
// server_query_ms: the server's own time for the last book page, as "queryMs" in its request
//   log (-1 when the log holds none).
//
// Then, when the search part is built in (bench/StoreSearchBench.h), the search screen's
// figures from storebench::runStoreSearchBench, run once per profile after the category line.

#include "tests/support/StoreServer.h"

#include "app/AppManager.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "store/BSBookListTableCell.h"
#include "store/BookClassificationDAO.h"
#include "store/BookStoreCategoryListVC.h"
#include "store/CategoryInfo.h"
#include "util/QEBConstants.h"

#include "bench/event_loop.h"
#include "bench/process_memory.h"
#include "bench/server_bench.h"

#if __has_include("bench/StoreSearchBench.h")
#include "bench/StoreSearchBench.h"
#define ZOZURU_STORE_SEARCH_BENCH 1
#endif

#include "platform/components/ImageCache.h"
#include "platform/components/InfiniteScroll.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"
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

constexpr int kTimeoutMs = 60000;
constexpr double kFlingStep = 40; // points a frame
constexpr int kCategoryBooks = 1000;
constexpr int kOtherBooksPerCall = 4500;
constexpr int kOtherCalls = 2;
constexpr qint64 kPageSize = 20;
constexpr char kListCategory[] = "新书";
constexpr char kOtherCategory[] = "综合";

// Runs events until `done` or the time-out; false on time-out.
template <class Done>
bool runUntil(Done done) {
    return benchsupport::runUntil(done, kTimeoutMs);
}

// The id of the sub-category named `name` in the server's tree, or 0.
qint64 categoryId(const QString& name) {
    struct Owner : DAODelegate {
        bool done = false;
        void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>&) override { done = true; }
        void didFailDAO(QVBaseDAO&, const QVariantMap&) override { done = true; }
    } owner;
    BookClassificationDAO dao;
    dao.setDelegate(&owner);
    dao.requestCategoryList();
    runUntil([&] { return owner.done; });
    for (const auto& category : dao.cates()) {
        for (const auto& tag : category->tags().value_or(CategoryInfo::Tags())) {
            if (tag->name() == name) {
                return tag->catId();
            }
        }
    }
    return 0;
}

struct Figures {
    qint64 pages = 0;
    std::vector<double> frames;
    std::vector<double> stalls;
    int cellsAliveMax = 0;
    int visibleMax = 0;
    qint64 growthKb = 0;
    qint64 pictureCacheKb = 0;
};

Figures flingCategory(qint64 catId) {
    Figures figures;
    const qint64 before = benchsupport::statusKb("VmRSS");
    auto window = std::make_unique<platform::Window>();
    window->makeKeyAndVisible();
    const qreal scale = platform::DeviceProfile::current().scale();
    QImage picture((window->bounds().size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    auto* list = new BookStoreCategoryListVC(catId);
    window->setRootViewController(new platform::NavigationController(list, window.get()));
    window->layoutIfNeeded();
    const auto paint = [&] {
        QPainter painter(&picture);
        painter.scale(scale, scale);
        window->render(painter);
    };
    if (!runUntil([&] { return list->tableView() && !list->dataArray().isEmpty(); })) {
        return figures;
    }
    platform::TableView* table = list->tableView();
    const qint64 total = list->bookClassificationDAO().categoryBookListTotalPage();
    double y = 0;
    while (true) {
        window->layoutIfNeeded();
        const double bottom =
            std::max(0.0, table->contentSize().height() + table->contentInset().bottom -
                              table->bounds().height());
        if (y >= bottom) {
            if (list->bookClassificationDAO().categoryBookListPage() >= total) {
                break;
            }
            // At the end: the infinite scrolling asks the next page; each pass of events is
            // timed, and the one in which the page arrived counts as its stall.
            const auto rows = list->dataArray().size();
            QElapsedTimer waited;
            waited.start();
            while (list->dataArray().size() == rows && waited.elapsed() < kTimeoutMs) {
                if (platform::InfiniteScroll* more = platform::InfiniteScroll::of(table);
                    more && more->state() == platform::InfiniteScroll::State::Stopped &&
                    !list->bookClassificationDAO().loadingData()) {
                    more->triggerInfiniteScrolling();
                }
                QElapsedTimer pass;
                pass.start();
                runEvents();
                if (list->dataArray().size() != rows) {
                    figures.stalls.push_back(double(pass.nsecsElapsed()) / 1e6);
                }
            }
            if (list->dataArray().size() == rows) {
                break;
            }
            continue;
        }
        y = std::min(y + kFlingStep, bottom);
        QElapsedTimer frame;
        frame.start();
        table->setContentOffset(QPointF(0, y));
        window->layoutIfNeeded();
        paint();
        figures.frames.push_back(double(frame.nsecsElapsed()) / 1e6);
        figures.cellsAliveMax = std::max(figures.cellsAliveMax, int(table->visibleCells().size()) +
                                                                    table->reusableCellCount());
        figures.visibleMax = std::max(figures.visibleMax, int(table->visibleCells().size()));
        runEvents();
    }
    figures.pages = list->bookClassificationDAO().categoryBookListPage();
    figures.growthKb = benchsupport::statusKb("VmRSS") - before;
    figures.pictureCacheKb = platform::ImageCache::sharedImageCache().memoryCost() / 1024;
    return figures;
}

// The server's own time for the last book page, from its request log; -1 when not logged.
double serverQueryMs(const testsupport::StoreServer& server) {
    const QVariantList log = server.requestLog();
    for (auto it = log.crbegin(); it != log.crend(); ++it) {
        const QVariantMap entry = it->toMap();
        if (entry.value(QStringLiteral("functionId")).toString() ==
                QLatin1String(BookClassificationDAO::kCategoryBookListFunction) &&
            entry.contains(QStringLiteral("queryMs"))) {
            return entry.value(QStringLiteral("queryMs")).toDouble();
        }
    }
    return -1;
}

void runProfile(testsupport::StoreServer& server, const char* profile, qint64 catId) {
    platform::DeviceProfile::setCurrent(QString::fromLatin1(profile));
    QEBConstants::forgetDeviceType();
    const Figures figures = flingCategory(catId);
    std::printf("profile=%s category_pages=%lld frame_p50_ms=%.2f frame_p99_ms=%.2f "
                "page_stall_p50_ms=%.2f page_stall_max_ms=%.2f cells_alive_max=%d "
                "visible_rows_max=%d growth_kb=%lld picture_cache_kb=%lld server_query_ms=%.2f\n",
                profile, static_cast<long long>(figures.pages), percentile(figures.frames, 0.5),
                percentile(figures.frames, 0.99), percentile(figures.stalls, 0.5),
                percentile(figures.stalls, 1), figures.cellsAliveMax, figures.visibleMax,
                static_cast<long long>(figures.growthKb),
                static_cast<long long>(figures.pictureCacheKb), serverQueryMs(server));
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
    testsupport::StoreServer server;
    if (!benchsupport::serverStarted(server)) {
        return 1;
    }
    // 1,000 books in the listed category, 9,000 in another.
    server.hook("POST", QStringLiteral("/catalogue/books"),
                {{QStringLiteral("count"), QString::number(kCategoryBooks)},
                 {QStringLiteral("category"), QString::fromUtf8(kListCategory)}});
    for (int call = 0; call < kOtherCalls; ++call) {
        server.hook("POST", QStringLiteral("/catalogue/books"),
                    {{QStringLiteral("count"), QString::number(kOtherBooksPerCall)},
                     {QStringLiteral("category"), QString::fromUtf8(kOtherCategory)}});
    }
    const qint64 catId = categoryId(QString::fromUtf8(kListCategory));
    if (catId == 0) {
        std::fprintf(stderr, "the category %s is not in the server's tree\n", kListCategory);
        return 1;
    }
    std::printf("books=%d category_books=%d page_size=%lld\n",
                kCategoryBooks + kOtherBooksPerCall * kOtherCalls, kCategoryBooks,
                static_cast<long long>(kPageSize));
    for (const char* profile : {"phone", "tablet"}) {
        runProfile(server, profile, catId);
#ifdef ZOZURU_STORE_SEARCH_BENCH
        storebench::runStoreSearchBench(server, profile);
#endif
    }
    return 0;
}
