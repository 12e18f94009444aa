// The enterprise reading room against the local store server, signed in as a seeded member of
// an organisation, on the phone (375 x 667 points at 2x) and the tablet (768 x 1024 at 2x)
// profiles. For each profile it prints one line:
//
//   profile=<name> load_ms= frame_max_ms= frame_p50_ms= frames=
//
// load_ms: the room shown until its last module's content is in and the room is laid out and
//   painted: the module-list request, every module's content request one after the other, and
//   the drawing (target: under 150 ms). Each profile starts as the app does after a member's
//   login: the enterprise information was just fetched from the same server (so the system's
//   certificate authorities are read and the connection is open, costs of the app's start),
//   and no picture of the room is in the image caches (the tablet finds none of the phone's).
//   Before that, the room is shown once untimed: the local server draws each picture on its
//   first request, under the lock all its handlers share, which a seeded server does when it
//   is seeded; and the app's fonts and pictures of its own are loaded, as at its start.
// frame_max_ms, frame_p50_ms: a scroll through the loaded room, each frame laid out and painted
//   at 2x with the screen's render hints (target: slowest frame under 8 ms).

#include "tests/support/StoreServer.h"

#include "app/AppManager.h"
#include "data/QVTeamInfoModel.h"
#include "data/UserPinProvider.h"
#include "enterprise/QVTeamInfoDao.h"
#include "enterprise/store/ToBBookStoreViewController.h"
#include "store/BookStoreNaviController.h"
#include "store/StoreScreenFactory.h"
#include "util/QEBConstants.h"

#include "bench/event_loop.h"
#include "bench/server_bench.h"

#include "platform/components/ImageCache.h"
#include "platform/components/ImageLoader.h"
#include "platform/core/DeviceProfile.h"
#include "platform/net/HttpClient.h"
#include "platform/views/CollectionView.h"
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
constexpr int kSettleMs = 300;
constexpr double kScrollStep = 40; // points a frame
constexpr char kMember[] = "starmember";

class Member : public UserPinProvider {
public:
    QString currentUserPin() const override { return QString::fromLatin1(kMember); }
    bool isLoggedIn() const override { return true; }
};

struct Room {
    Room() {
        window->makeKeyAndVisible();
        const qreal scale = platform::DeviceProfile::current().scale();
        picture =
            QImage((window->bounds().size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        // The picture stands for the screen, whose memory is there before the room shows: it is
        // touched here, so that the first paint does not pay for the system handing it out.
        picture.fill(Qt::white);
    }
    void show() {
        navigation = new BookStoreNaviController();
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        room = qobject_cast<ToBBookStoreViewController*>(navigation->toBBookStore());
    }
    bool loaded() const {
        return room && !room->isLoadingModuleList() && !room->subModules().isEmpty() &&
               room->loadedSubModules().size() == room->subModules().size();
    }
    void paint() {
        QPainter painter(&picture);
        // As the screen draws.
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                               QPainter::TextAntialiasing);
        const qreal scale = platform::DeviceProfile::current().scale();
        painter.scale(scale, scale);
        window->render(painter);
    }

    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<BookStoreNaviController> navigation;
    QPointer<ToBBookStoreViewController> room;
    QImage picture;
};

// What the app has done by the time a member opens the room: fetched the member's enterprise
// information after the login, the process's first request to the server. False when it failed.
bool fetchTeamInfo() {
    bool done = false;
    std::shared_ptr<QVTeamInfoModel> fetched;
    QVTeamInfoDao::fetchTeamInfo([&](std::shared_ptr<QVTeamInfoModel> model) {
        fetched = std::move(model);
        done = true;
    });
    if (!benchsupport::runUntil([&] { return done; }, kTimeoutMs) || !fetched) {
        return false;
    }
    AppManager::sharedManager().setTeamInfo(std::move(fetched));
    return true;
}

// Shows the room untimed until it and every picture it asked for are in.
bool warmUp() {
    Room room;
    room.show();
    const bool shown = benchsupport::runUntil(
        [&] {
            const platform::HttpClient& client = platform::HttpClient::shared();
            const platform::ImageLoader& images = platform::ImageLoader::sharedLoader();
            return room.loaded() && client.runningCount() == 0 && client.queuedCount() == 0 &&
                   images.runningCount() == 0 && images.queuedCount() == 0;
        },
        kTimeoutMs);
    if (!shown) {
        return false;
    }
    room.window->layoutIfNeeded();
    room.paint();
    // Downloaded pictures are decoded and written to the disk cache off the main thread: they
    // settle before the caches are emptied.
    benchsupport::runFor(kSettleMs);
    return true;
}

void runProfile(const char* profile) {
    platform::DeviceProfile::setCurrent(QString::fromLatin1(profile));
    QEBConstants::forgetDeviceType();
    if (!warmUp()) {
        std::fprintf(stderr, "the room did not load\n");
        return;
    }
    runEvents();
    // The room's pictures come from the server in every profile.
    platform::ImageCache& images = platform::ImageCache::sharedImageCache();
    images.clearMemory();
    images.clearDisk();
    if (!fetchTeamInfo()) {
        std::fprintf(stderr, "the enterprise information did not load\n");
        return;
    }
    double load = -1;
    std::vector<double> frames;
    {
        Room room;
        QElapsedTimer timer;
        timer.start();
        room.show();
        if (benchsupport::runUntil([&] { return room.loaded(); }, kTimeoutMs)) {
            room.window->layoutIfNeeded();
            room.room->collectionView()->layoutElements();
            room.paint();
            load = double(timer.nsecsElapsed()) / 1e6;
            platform::CollectionView* collection = room.room->collectionView();
            const double bottom =
                std::max(0.0, collection->contentSize().height() - collection->bounds().height());
            for (double y = 0; y < bottom;) {
                y = std::min(y + kScrollStep, bottom);
                QElapsedTimer frame;
                frame.start();
                collection->setContentOffset(QPointF(0, y));
                room.window->layoutIfNeeded();
                room.paint();
                frames.push_back(double(frame.nsecsElapsed()) / 1e6);
                benchsupport::logFrame(profile, y, frames.back());
                runEvents();
            }
        }
    }
    runEvents();
    const double slowest = frames.empty() ? -1 : *std::max_element(frames.begin(), frames.end());
    std::printf("profile=%s load_ms=%.1f frame_max_ms=%.2f frame_p50_ms=%.2f frames=%zu\n", profile,
                load, slowest, percentile(frames, 0.5), frames.size());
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
    StoreScreenFactory::installIntoApp();
    testsupport::StoreServer server;
    if (!benchsupport::serverStarted(server)) {
        return 1;
    }
    UserPinProvider::install(std::make_shared<Member>());
    if (!benchsupport::signedIn(server, QString::fromLatin1(kMember))) {
        return 1;
    }
    AppManager::sharedManager().setCurrentIsTeamVesion(true);
    for (const char* profile : {"phone", "tablet"}) {
        runProfile(profile);
    }
    return 0;
}
