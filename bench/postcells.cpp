// Community post rows against the local store server: 1,000 posts added through its test hook
// (every third with one to three photos) and the seeded entries of every kind that the
// signed-in "zozuru" follows, on the phone (375 x 667 points at 2x) and the tablet (768 x 1024
// at 2x) profiles. It prints the entries first, then for each profile one line:
//
//   profile=<name> rows= heights_ms= frame_p50_ms= frame_p99_ms= frames=
//
// heights_ms: the list-form height of every row through the post cell factory, as a list asks
//   them before it lays out (target: under 150 ms).
// frame_p50_ms, frame_p99_ms: a fling from top to bottom of a table of these rows, every
//   picture already in the disk cache: each frame the table lays out its rows (cells reused
//   through the factory) and the screen is painted at 2x (targets: median under 8 ms, 99th
//   percentile under 16 ms).

#include "tests/support/StoreServer.h"

#include "app/AppManager.h"
#include "community/feed/HomeTimelineCell.h"
#include "community/feed/HomeTimelineViewController.h"
#include "data/RXTweetInfo.h"
#include "util/QEBConstants.h"

#include "bench/community_bench.h"
#include "bench/event_loop.h"
#include "bench/server_bench.h"

#include "platform/core/DeviceProfile.h"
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

using Entries = std::vector<std::shared_ptr<RXTweetInfo>>;

constexpr int kTimeoutMs = 120000;
constexpr int kPosts = 1000;
constexpr int kPageSize = 100;
constexpr double kFlingStep = 40; // points a frame
// Lets decoded pictures reach the disk cache, which writes off the main thread.
constexpr int kSettleMs = 300;
const QString kReader = QStringLiteral("zozuru");

// The whole timeline, newest first, as the app's models.
Entries timeline(const testsupport::StoreServer& server) {
    Entries entries;
    for (const QVariant& dict : benchsupport::timelineDicts(server, kReader, kPageSize)) {
        if (auto tweet = RXTweetInfo::initWithDict(dict.toMap())) {
            entries.push_back(std::move(tweet));
        }
    }
    return entries;
}

// The rows of a timeline, made and measured by the factory.
class Rows : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    explicit Rows(const Entries& entries)
        : entries_(entries) {}
    int numberOfRows(platform::TableView*, int) override { return int(entries_.size()); }
    platform::TableViewCell* cellForRow(platform::TableView* table,
                                        const platform::IndexPath& indexPath) override {
        const auto& tweet = entries_[size_t(indexPath.row())];
        HomeTimelineCell* cell = HomeTimelineViewController::generateCellWith(
            tweet, table, HomeTimelineCell::CellTypeList);
        cell->setTweet(tweet);
        return cell;
    }
    std::optional<qreal> heightForRow(platform::TableView* table,
                                      const platform::IndexPath& indexPath) override {
        return HomeTimelineViewController::generateCellHeightWith(
            entries_[size_t(indexPath.row())], table, HomeTimelineCell::CellTypeList);
    }

private:
    const Entries& entries_;
};

// Every list-form height through the factory, in milliseconds.
double heightsMs(const Entries& entries, double width) {
    platform::TableView table(QRectF(0, 0, width, 100));
    QElapsedTimer timer;
    timer.start();
    double sum = 0;
    for (const auto& tweet : entries) {
        sum += HomeTimelineViewController::generateCellHeightWith(tweet, &table,
                                                                  HomeTimelineCell::CellTypeList);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return sum > 0 ? ms : -1;
}

struct Screen : benchsupport::PostTableWindow {
    Screen() {
        table = new platform::TableView(window->bounds());
        window->addSubview(table);
    }
};

void runProfile(const char* profile, const Entries& entries) {
    platform::DeviceProfile::setCurrent(QString::fromLatin1(profile));
    QEBConstants::forgetDeviceType();
    const double heights =
        heightsMs(entries, platform::DeviceProfile::current().screenSize().width());
    Rows rows(entries);
    Screen screen;
    screen.table->setDataSource(&rows);
    screen.table->setDelegate(&rows);
    screen.table->reloadData();
    screen.window->layoutIfNeeded();
    if (!benchsupport::loadPostPictures(screen, kTimeoutMs, kSettleMs)) {
        std::fprintf(stderr, "the pictures did not load\n");
        return;
    }
    const std::vector<double> frames = benchsupport::flingPostFrames(screen, kFlingStep);
    std::printf("profile=%s rows=%zu heights_ms=%.1f frame_p50_ms=%.2f frame_p99_ms=%.2f "
                "frames=%zu\n",
                profile, entries.size(), heights, percentile(frames, 0.5), percentile(frames, 0.99),
                frames.size());
    std::fflush(stdout);
    screen.table->setDataSource(nullptr);
    screen.table->setDelegate(nullptr);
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
    if (!benchsupport::madeCommunityPosts(server, kPosts, kReader) ||
        !benchsupport::signedIn(server, kReader)) {
        return 1;
    }
    const Entries entries = timeline(server);
    qsizetype withPhotos = 0;
    qsizetype comments = 0;
    for (const auto& tweet : entries) {
        withPhotos += tweet->photoUrls().isEmpty() ? 0 : 1;
        comments += tweet->isCommentTweet() ? 1 : 0;
    }
    std::printf("entries=%zu with_photos=%lld comment_entries=%lld\n", entries.size(),
                static_cast<long long>(withPhotos), static_cast<long long>(comments));
    if (entries.size() < size_t(kPosts)) {
        std::fprintf(stderr, "the timeline holds too few entries\n");
        return 1;
    }
    // A profile named on the command line runs alone.
    for (const char* profile : {"phone", "tablet"}) {
        if (argc < 2 || qstrcmp(argv[1], profile) == 0) {
            runProfile(profile, entries);
        }
    }
    return 0;
}
