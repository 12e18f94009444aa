// A book's review list with 1,000 reviews, on the phone (375 x 667 points at 2x) and the tablet
// (768 x 1024 at 2x) profiles. For each profile it prints:
//
//   profile=<name> page_frames_p50_ms= page_frames_max_ms= list_pages= frame_p50_ms=
//   frame_p99_ms=
//
// page_frames_p50_ms, page_frames_max_ms: the row frame models of one page of 20 generated
//   reviews (texts of one to about twelve lines, markup and entities included), over the 50
//   pages of 1,000 reviews, median and longest (target: under 10 ms).
// list_pages, frame_p50_ms, frame_p99_ms: the review list against the local store server with
//   1,000 reviews of one e-book, flung from top to bottom while its infinite scrolling fetches
//   every page, each frame laid out and painted at 2x (targets: median under 8 ms, 99th
//   percentile under 16 ms).

#include "tests/support/StoreServer.h"

#include "app/AppManager.h"
#include "store/BookCommentCellFrameModel.h"
#include "store/BookCommentInfo.h"
#include "store/BookCommentListDao.h"
#include "store/reviews/BookCommentsVC.h"
#include "util/QEBConstants.h"

#include "bench/event_loop.h"
#include "bench/server_bench.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <vector>

namespace {

using benchsupport::percentile;
using benchsupport::runEvents;

constexpr int kTimeoutMs = 60000;
constexpr double kFlingStep = 40; // points a frame
constexpr int kReviews = 1000;
constexpr int kReviewsPerHook = 500;
constexpr int kPageSize = 20;

template <class Done>
bool runUntil(Done done) {
    return benchsupport::runUntil(done, kTimeoutMs);
}

// Review `at` of the generated list: one to about twelve lines of text with some markup.
std::shared_ptr<BookCommentInfo> generatedReview(int at) {
    QString body = QStringLiteral("<p>第%1条：").arg(at + 1);
    for (int part = 0; part <= at % 12; ++part) {
        body += QStringLiteral("这一章写得真好，人物鲜活 &amp; 情节紧凑，<b>值得一读</b>。");
    }
    body += QStringLiteral("</p>");
    auto info = std::make_shared<BookCommentInfo>();
    info->setNickName(QStringLiteral("读者%1").arg(at + 1));
    info->setScore(float(at % 5 + 1));
    info->setContents(body);
    info->setCreationTime(QDateTime::currentDateTime().addSecs(-60 * at));
    return info;
}

std::vector<double> pageFrameTimes(double width) {
    std::vector<std::shared_ptr<BookCommentInfo>> reviews;
    for (int at = 0; at < kReviews; ++at) {
        reviews.push_back(generatedReview(at));
    }
    std::vector<double> times;
    for (int page = 0; page < kReviews / kPageSize; ++page) {
        QElapsedTimer timer;
        timer.start();
        for (int at = page * kPageSize; at < (page + 1) * kPageSize; ++at) {
            auto frame = std::make_shared<BookCommentCellFrameModel>(width);
            frame->setCommentInfo(reviews[std::size_t(at)]);
        }
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return times;
}

struct Fling {
    qint64 pages = 0;
    std::vector<double> frames;
};

Fling flingList(qint64 bookId) {
    Fling figures;
    auto window = std::make_unique<platform::Window>();
    window->makeKeyAndVisible();
    const qreal scale = platform::DeviceProfile::current().scale();
    QImage picture((window->bounds().size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    auto* list = new BookCommentsVC(bookId, 0);
    window->setRootViewController(new platform::NavigationController(list, window.get()));
    window->layoutIfNeeded();
    const auto paint = [&] {
        QPainter painter(&picture);
        painter.scale(scale, scale);
        window->render(painter);
    };
    BookCommentListDao& dao = *list->ebookCommentListDao();
    if (!runUntil([&] { return !dao.loadingData() && !list->cellFrames().isEmpty(); })) {
        return figures;
    }
    platform::TableView* table = list->tableView();
    double y = 0;
    while (true) {
        window->layoutIfNeeded();
        const double bottom =
            std::max(0.0, table->contentSize().height() + table->contentInset().bottom -
                              table->bounds().height());
        if (y >= bottom) {
            if (!dao.hasMore()) {
                break;
            }
            const auto rows = list->cellFrames().size();
            list->loadMore();
            if (!runUntil([&] { return list->cellFrames().size() != rows; })) {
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
        runEvents();
    }
    figures.pages = dao.currentPage();
    return figures;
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
    testsupport::StoreServer server;
    if (!benchsupport::serverStarted(server)) {
        return 1;
    }
    const auto made = server.hook("POST", QStringLiteral("/catalogue/books"),
                                  {{QStringLiteral("title"), QStringLiteral("书")},
                                   {QStringLiteral("author"), QStringLiteral("作者")}});
    const qint64 bookId = made.json.value(QStringLiteral("bookId")).toLongLong();
    for (int added = 0; added < kReviews; added += kReviewsPerHook) {
        server.hook("POST", QStringLiteral("/catalogue/reviews"),
                    {{QStringLiteral("book_id"), QString::number(bookId)},
                     {QStringLiteral("count"), QString::number(kReviewsPerHook)}});
    }
    std::printf("reviews=%d page_size=%d\n", kReviews, kPageSize);
    for (const char* profile : {"phone", "tablet"}) {
        platform::DeviceProfile::setCurrent(QString::fromLatin1(profile));
        QEBConstants::forgetDeviceType();
        const double width = platform::DeviceProfile::current().screenSize().width();
        const std::vector<double> pages = pageFrameTimes(width);
        const Fling fling = flingList(bookId);
        std::printf("profile=%s page_frames_p50_ms=%.2f page_frames_max_ms=%.2f list_pages=%lld "
                    "frame_p50_ms=%.2f frame_p99_ms=%.2f\n",
                    profile, percentile(pages, 0.5), percentile(pages, 1),
                    static_cast<long long>(fling.pages), percentile(fling.frames, 0.5),
                    percentile(fling.frames, 0.99));
        std::fflush(stdout);
        platform::ProgressHud::dismiss();
    }
    return 0;
}
