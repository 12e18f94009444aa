// A fans list of 2,000 users paged from the local store server, on the phone (375 x 667 points
// at 2x) and the tablet (768 x 1024 at 2x) profiles. For each profile it prints:
//
//   profile=<name> rows= pages= frame_p50_ms= frame_p99_ms= merge_p50_ms= merge_max_ms=
//
// rows, pages: the users the list holds after scrolling to its end, and the pages it asked for.
// frame_p50_ms, frame_p99_ms: a second fling from top to bottom, every avatar already in the
//   disk cache, each frame laid out and painted at 2x (target: median under 6 ms).
// merge_p50_ms, merge_max_ms: a page of 21 users (one already shown) merged into a list of
//   2,000 with the duplicate check and the rows inserted, over 50 pages (target: under 2 ms).

#include "tests/support/StoreServer.h"

#include "app/AppManager.h"
#include "community/people/RXFansUserListVC.h"
#include "data/RXUser.h"
#include "data/UserPinProvider.h"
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

constexpr int kTimeoutMs = 120000;
constexpr double kFlingStep = 40; // points a frame
constexpr int kFans = 2000;
constexpr int kMergePages = 50;
constexpr int kMergePageSize = 21;
// Lets the avatars of the rows in view come from the server or the disk cache.
constexpr int kAvatarSettleMs = 30;
const QString kStar = QStringLiteral("benchstar");

template <class Done>
bool runUntil(Done done) {
    return benchsupport::runUntil(done, kTimeoutMs);
}

void settleFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        runEvents();
    }
}

struct Fling {
    qint64 rows = 0;
    qint64 pages = 0;
    std::vector<double> frames;
};

// Scrolls the list from top to bottom; with `loadMore` the list fetches every page on the way
// (and the avatars load), else the frames are timed.
void fling(platform::Window& window, RXUsersListVC& list, bool loadMore, Fling& figures,
           QImage& picture) {
    const qreal scale = platform::DeviceProfile::current().scale();
    platform::TableView* table = list.tableView();
    double y = 0;
    table->setContentOffset(QPointF(0, 0));
    while (true) {
        window.layoutIfNeeded();
        const double bottom =
            std::max(0.0, table->contentSize().height() + table->contentInset().bottom -
                              table->bounds().height());
        if (y >= bottom) {
            if (!loadMore) {
                break;
            }
            const auto rows = list.allUsers().size();
            list.loadMoreUsers(list.allUsers().back()->userID());
            if (!runUntil([&] { return !list.request(); }) || list.allUsers().size() == rows) {
                break;
            }
            continue;
        }
        y = std::min(y + kFlingStep, bottom);
        QElapsedTimer frame;
        frame.start();
        table->setContentOffset(QPointF(0, y));
        window.layoutIfNeeded();
        {
            QPainter painter(&picture);
            painter.scale(scale, scale);
            window.render(painter);
        }
        if (!loadMore) {
            figures.frames.push_back(double(frame.nsecsElapsed()) / 1e6);
        } else {
            settleFor(kAvatarSettleMs);
        }
        runEvents();
    }
}

Fling flingFans(qint64 starID) {
    Fling figures;
    auto window = std::make_unique<platform::Window>();
    const qreal scale = platform::DeviceProfile::current().scale();
    QImage picture((window->bounds().size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    auto* list = new RXFansUserListVC();
    list->setExtraParams({{QStringLiteral("user_id"), starID}});
    // Shown as the tests show it: the list asks its first page once it has appeared.
    window->setRootViewController(new platform::NavigationController(list, window.get()));
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    if (!runUntil([&] { return list->hasInitUpdate() && !list->request(); })) {
        return figures;
    }
    fling(*window, *list, true, figures, picture);
    fling(*window, *list, false, figures, picture);
    figures.rows = qint64(list->allUsers().size());
    return figures;
}

// A page of generated users: ids from `firstID` on, and one id already in the list.
RXUsersListVC::Users generatedPage(qint64 firstID, qint64 repeatedID) {
    RXUsersListVC::Users page;
    page.push_back(RXUser::initWithUserID(repeatedID));
    for (int i = 1; i < kMergePageSize; ++i) {
        std::shared_ptr<RXUser> user = RXUser::initWithUserID(firstID + i);
        user->setNickName(QStringLiteral("读者%1").arg(firstID + i));
        page.push_back(std::move(user));
    }
    return page;
}

std::vector<double> mergeTimes() {
    auto window = std::make_unique<platform::Window>();
    window->makeKeyAndVisible();
    RXUsersListVC::Users users;
    for (int i = 0; i < kFans; ++i) {
        users.push_back(RXUser::initWithUserID(1000000 - i));
    }
    auto* list = new RXUsersListVC(std::move(users), QString(), QString());
    window->setRootViewController(new platform::NavigationController(list, window.get()));
    window->layoutIfNeeded();
    std::vector<double> times;
    for (int page = 0; page < kMergePages; ++page) {
        RXUsersListVC::Users more = generatedPage(2000000 + page * kMergePageSize, 1000000 - page);
        QElapsedTimer timer;
        timer.start();
        list->mergeMoreUsers(std::move(more));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Back to 2,000 rows for the next page.
        list->resetUsers(
            RXUsersListVC::Users(list->allUsers().begin(), list->allUsers().begin() + kFans));
        window->layoutIfNeeded();
    }
    return times;
}

// The pages of followers the server was asked for so far (the list asks by itself when a
// fling reaches its end, too).
qint64 followerPages(const testsupport::StoreServer& server) {
    qint64 pages = 0;
    for (const QVariant& entry : server.requestLog()) {
        pages += entry.toMap()
                     .value(QStringLiteral("path"))
                     .toString()
                     .endsWith(QStringLiteral("/follows/followers"));
    }
    return pages;
}

struct Viewer : UserPinProvider {
    QString currentUserPin() const override { return QStringLiteral("benchviewer"); }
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
    const auto made = server.hook("POST", QStringLiteral("/community/followers"),
                                  {{QStringLiteral("user_name"), kStar},
                                   {QStringLiteral("count"), QString::number(kFans)},
                                   {QStringLiteral("prefix"), QStringLiteral("benchfan")},
                                   {QStringLiteral("avatars"), QStringLiteral("1")}});
    const qint64 starID = made.json.value(QStringLiteral("user_id")).toLongLong();
    if (starID <= 0) {
        std::fprintf(stderr, "the fans were not made: %s\n", made.body.constData());
        return 1;
    }
    // The lists are asked with a signed-in reader's cookie.
    if (!benchsupport::signedIn(server, QStringLiteral("benchviewer"))) {
        return 1;
    }
    UserPinProvider::install(std::make_shared<Viewer>());
    std::printf("fans=%d merge_page=%d\n", kFans, kMergePageSize);
    for (const char* profile : {"phone", "tablet"}) {
        platform::DeviceProfile::setCurrent(QString::fromLatin1(profile));
        QEBConstants::forgetDeviceType();
        const qint64 pagesBefore = followerPages(server);
        Fling figures = flingFans(starID);
        figures.pages = followerPages(server) - pagesBefore;
        const std::vector<double> merges = mergeTimes();
        std::printf("profile=%s rows=%lld pages=%lld frame_p50_ms=%.2f frame_p99_ms=%.2f "
                    "merge_p50_ms=%.3f merge_max_ms=%.3f\n",
                    profile, static_cast<long long>(figures.rows),
                    static_cast<long long>(figures.pages), percentile(figures.frames, 0.5),
                    percentile(figures.frames, 0.99), percentile(merges, 0.5),
                    percentile(merges, 1));
        std::fflush(stdout);
        platform::ProgressHud::dismiss();
    }
    return 0;
}
