// The post detail page against the local store server: the seeded "busy-post" (a body of
// 3,000 characters, 200 comments, 40 likes) opened as a list opens it, on the phone profile
// (375 x 667 points at 2x). It prints one line:
//
//   first_open_ms= warm_open_p50_ms= heights500_ms= frame_p50_ms= frame_p99_ms= frames=
//
// first_open_ms: the first page of the process, from DynamicDetailsVC(tweet, false) to the
//   body's height known (the web engine has rendered it) and the first comments drawn
//   (target: under 1.5 s).
// warm_open_p50_ms: the same, the median of 20 later opens (target: under 300 ms).
// heights500_ms: the row heights of 500 comments as the comment cell measures them (target:
//   under 40 ms).
// frame_p50_ms, frame_p99_ms: a fling through the loaded comments, each frame laid out and
//   painted at 2x (target: a frame under 8 ms).

#include "tests/support/StoreServer.h"

#include "app/AppManager.h"
#include "app/NKNavigationController.h"
#include "app/ScreenFactory.h"
#include "community/posts/DynamicDetailsVC.h"
#include "community/posts/SlideTweetCommentCell.h"
#include "data/RXCommentInfo.h"
#include "data/RXTweetInfo.h"
#include "data/UserPinProvider.h"
#include "net/RXRequest.h"
#include "util/QEBConstants.h"

#include "bench/community_bench.h"
#include "bench/event_loop.h"
#include "bench/server_bench.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/views/Window.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using benchsupport::percentile;

constexpr int kTimeoutMs = 60000;
constexpr int kWarmOpens = 20;
constexpr int kMeasuredComments = 500;
constexpr double kFlingStep = 40;
const QString kReader = QStringLiteral("zozuru");
const QString kGuid = QStringLiteral("busy-post");

struct Reader : UserPinProvider {
    QString currentUserPin() const override { return kReader; }
    bool isLoggedIn() const override { return true; }
    qint64 currentUserID() const override { return 0; }
};

// The post as a list holds it before opening it.
std::shared_ptr<RXTweetInfo> loadPost() {
    std::shared_ptr<RXTweetInfo> post;
    bool done = false;
    auto request = RXRequest::initWithMethod(RXRequest::GET, QStringLiteral("/entities/") + kGuid);
    request->setCompletionBlock([&](const QString& reply) {
        post = RXTweetInfo::initWithDict(platform::Json::parseObject(reply.toUtf8()).value);
        done = true;
    });
    request->setFailBlock([&](const QString&, qint64) { done = true; });
    request->start();
    benchsupport::runUntil([&] { return done; }, kTimeoutMs);
    return post;
}

struct Screen : benchsupport::PostTableWindow {
    QPointer<platform::NavigationController> navigation;
    Screen() {
        auto* stack = new NKNavigationController(
            ScreenFactory::makeEmptyPage("first", QStringLiteral("first")).release(), window.get());
        navigation = stack;
        window->setRootViewController(stack);
        window->layoutIfNeeded();
    }
};

// Opens the page over the first one until its body is measured and its first comments are
// drawn; the milliseconds, or -1.
double openMs(Screen& screen, const std::shared_ptr<RXTweetInfo>& post) {
    QElapsedTimer timer;
    timer.start();
    auto* page = new DynamicDetailsVC(post, false);
    QPointer<DynamicDetailsVC> shown(page);
    screen.navigation->pushViewController(page, false);
    screen.window->layoutIfNeeded();
    const bool ready = benchsupport::runUntil(
        [&] {
            return shown && shown->tweetContentHeight() >= 0 && !shown->allComments().empty() &&
                   !shown->commentsRequest();
        },
        kTimeoutMs);
    if (!ready) {
        return -1;
    }
    screen.table = shown->tableView();
    screen.window->layoutIfNeeded();
    screen.paint();
    return double(timer.nsecsElapsed()) / 1e6;
}

void closePage(Screen& screen) {
    screen.navigation->popViewControllerAnimated(false);
    screen.table = nullptr;
    for (int n = 0; n < 20; ++n) {
        benchsupport::runEvents();
    }
}

double heightsMs(const std::vector<std::shared_ptr<RXCommentInfo>>& comments, double width) {
    QElapsedTimer timer;
    timer.start();
    double sum = 0;
    for (const auto& comment : comments) {
        sum += SlideTweetCommentCell::requiredRowHeightInTableView(comment, width);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return sum > 0 ? ms : -1;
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
    if (!benchsupport::serverStarted(server) || !benchsupport::signedIn(server, kReader)) {
        return 1;
    }
    UserPinProvider::install(std::make_shared<Reader>());
    platform::DeviceProfile::setCurrent(QStringLiteral("phone"));
    QEBConstants::forgetDeviceType();
    const std::shared_ptr<RXTweetInfo> post = loadPost();
    if (!post) {
        std::fprintf(stderr, "the post did not load\n");
        return 1;
    }

    Screen screen;
    const double first = openMs(screen, post);
    closePage(screen);
    std::vector<double> warm;
    for (int n = 0; n < kWarmOpens; ++n) {
        warm.push_back(openMs(screen, post));
        if (n + 1 < kWarmOpens) {
            closePage(screen);
        }
    }

    // Every comment of the post on the open page, then the fling through them.
    auto* page = qobject_cast<DynamicDetailsVC*>(screen.navigation->topViewController());
    if (!page) {
        return 1;
    }
    for (int n = 0; n < 25 && page->allComments().size() < 200; ++n) {
        page->loadMoreComments(page->allComments().back()->commentID());
        benchsupport::runUntil([&] { return !page->commentsRequest(); }, kTimeoutMs);
    }
    screen.window->layoutIfNeeded();
    const std::vector<double> frames = benchsupport::flingPostFrames(screen, kFlingStep);

    std::vector<std::shared_ptr<RXCommentInfo>> comments;
    while (comments.size() < size_t(kMeasuredComments)) {
        for (const auto& comment : page->allComments()) {
            auto copy = std::make_shared<RXCommentInfo>(*comment);
            copy->setHeight(0);
            comments.push_back(copy);
        }
    }
    comments.resize(kMeasuredComments);
    const double heights = heightsMs(comments, screen.window->bounds().width());

    std::printf("first_open_ms=%.1f warm_open_p50_ms=%.1f heights500_ms=%.1f frame_p50_ms=%.2f "
                "frame_p99_ms=%.2f frames=%zu comments=%zu\n",
                first, percentile(warm, 0.5), heights, percentile(frames, 0.5),
                percentile(frames, 0.99), frames.size(), page->allComments().size());
    return 0;
}
