// The community timeline's friends list against the local store server: 1,000 posts added
// through its test hook (every third with one to three photos) for the signed-in "zozuru",
// shown in the plain timeline on the phone (375 x 667 points at 2x) and the tablet (768 x 1024
// at 2x) profiles. It prints the entries first, then for each profile one line:
//
//   profile=<name> rows= reload_ms= frame_p50_ms= frame_p99_ms= frames= cache_write_ms=
//   cache_read_ms= rss_kb=
//
// reload_ms: the friends list reloaded with posts it has not measured yet, every row height
//   asked through the post cell factory (target: under 150 ms).
// frame_p50_ms, frame_p99_ms: a fling from top to bottom of the friends table, every picture
//   already in the disk cache: each frame the table lays out its rows (cells reused) and the
//   screen is painted at 2x (targets: median under 8 ms, 99th percentile under 16 ms).
// cache_write_ms, cache_read_ms: the timeline cache of the posts written and read back
//   (targets: each under 150 ms).
// rss_kb: the resident memory after scrolling through them all.

#include "tests/support/StoreServer.h"

#include "app/AppManager.h"
#include "community/feed/HomeTimelineViewController.h"
#include "data/RXDBManager.h"
#include "data/RXTweetInfo.h"
#include "data/UserPinProvider.h"
#include "util/QEBConstants.h"

#include "bench/community_bench.h"
#include "bench/event_loop.h"
#include "bench/process_memory.h"
#include "bench/server_bench.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using benchsupport::percentile;

constexpr int kTimeoutMs = 120000;
constexpr int kPosts = 1000;
constexpr int kPageSize = 100;
constexpr double kFlingStep = 40; // points a frame
// Lets decoded pictures reach the disk cache, which writes off the main thread.
constexpr int kSettleMs = 300;
const QString kReader = QStringLiteral("zozuru");

template <class Done>
bool runUntil(Done done) {
    return benchsupport::runUntil(done, kTimeoutMs);
}

double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

HomeTimelineViewController::Tweets tweetsOf(const QVariantList& dicts) {
    HomeTimelineViewController::Tweets tweets;
    for (const QVariant& dict : dicts) {
        if (auto tweet = RXTweetInfo::initWithDict(dict.toMap())) {
            tweets.push_back(std::move(tweet));
        }
    }
    return tweets;
}

// The plain timeline in a window, on its friends page.
struct Screen : benchsupport::PostTableWindow {
    Screen() {
        list = new HomeTimelineViewController(
            {}, QString::fromLatin1(HomeTimelineViewController::kEntitiesPath),
            QString::fromLatin1(HomeTimelineViewController::kEntitiesPath));
        window->setRootViewController(new platform::NavigationController(list, window.get()));
        window->layoutIfNeeded();
        table = list->tableViewTwo();
    }

    HomeTimelineViewController* list = nullptr;
};

void runProfile(const char* profile, const QVariantList& dicts) {
    platform::DeviceProfile::setCurrent(QString::fromLatin1(profile));
    QEBConstants::forgetDeviceType();
    Screen screen;
    // The list's own first refresh comes first; the whole timeline replaces it.
    if (!runUntil([&] { return !screen.list->circleFriendsRequest(); })) {
        std::fprintf(stderr, "the first refresh did not end\n");
        return;
    }
    screen.list->allTweets() = tweetsOf(dicts);
    QElapsedTimer reload;
    reload.start();
    screen.list->tableViewTwoReload();
    const double reloadMs = msSince(reload);
    screen.window->layoutIfNeeded();
    if (!benchsupport::loadPostPictures(screen, kTimeoutMs, kSettleMs)) {
        std::fprintf(stderr, "the pictures did not load\n");
        return;
    }
    const std::vector<double> frames = benchsupport::flingPostFrames(screen, kFlingStep);

    RXDBManager& db = RXDBManager::sharedInstance();
    QElapsedTimer write;
    write.start();
    db.saveFriendTweetsToCached(screen.list->allTweets());
    const double writeMs = msSince(write);
    QElapsedTimer read;
    read.start();
    const size_t readBack = db.cachedFriendTweets().size();
    const double readMs = msSince(read);
    if (readBack != screen.list->allTweets().size()) {
        std::fprintf(stderr, "the cache read back %zu posts\n", readBack);
    }
    std::printf("profile=%s rows=%zu reload_ms=%.1f frame_p50_ms=%.2f frame_p99_ms=%.2f "
                "frames=%zu cache_write_ms=%.1f cache_read_ms=%.1f rss_kb=%lld\n",
                profile, screen.list->allTweets().size(), reloadMs, percentile(frames, 0.5),
                percentile(frames, 0.99), frames.size(), writeMs, readMs,
                static_cast<long long>(benchsupport::statusKb("VmRSS")));
    std::fflush(stdout);
    platform::ProgressHud::dismiss();
}

struct Reader : UserPinProvider {
    QString currentUserPin() const override { return kReader; }
    bool isLoggedIn() const override { return true; }
};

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
    if (!benchsupport::madeCommunityPosts(server, kPosts, kReader) ||
        !benchsupport::signedIn(server, kReader)) {
        return 1;
    }
    UserPinProvider::install(std::make_shared<Reader>());
    const QVariantList dicts = benchsupport::timelineDicts(server, kReader, kPageSize);
    const auto entries = tweetsOf(dicts);
    qsizetype withPhotos = 0;
    for (const auto& tweet : entries) {
        withPhotos += tweet->photoUrls().isEmpty() ? 0 : 1;
    }
    std::printf("entries=%zu with_photos=%lld\n", entries.size(),
                static_cast<long long>(withPhotos));
    if (entries.size() < size_t(kPosts)) {
        std::fprintf(stderr, "the timeline holds too few entries\n");
        return 1;
    }
    // A profile named on the command line runs alone.
    for (const char* profile : {"phone", "tablet"}) {
        if (argc < 2 || qstrcmp(argv[1], profile) == 0) {
            runProfile(profile, dicts);
        }
    }
    return 0;
}
