// The team reading-experience page against the local store server, signed in as a seeded
// member, on the tablet (768 x 1024 points at 2x, the page in its slide-in panel) and the
// phone (375 x 667 at 2x, pushed) profiles. For each profile it prints one line:
//
//   profile=<name> load_ms= anim_frame_max_ms= scroll_frame_max_ms= frame_p50_ms= frames=
//
// load_ms: from the page's making to the first frame, laid out and painted, in which every
//   card has its height: the head's, the ring's and the column's requests answered and the
//   table reloaded (target on the tablet: under 150 ms). Each profile first shows the page
//   once untimed, so that the local server has drawn its logo and covers and the app has
//   loaded its fonts and pictures, then empties the image caches.
// anim_frame_max_ms: the slowest frame while the cards draw themselves in (the ring, the two
//   curves, the ranking bars), frames laid out and painted at 2x for 1.2 s after the load.
// scroll_frame_max_ms: the slowest frame of a scroll from the top to the bottom of the page
//   (target for both: under 8 ms).

#include "tests/support/StoreServer.h"

#include "app/AppManager.h"
#include "app/RXRightSlide.h"
#include "data/UserPinProvider.h"
#include "enterprise/team/TeamExperienceHeadView.h"
#include "enterprise/team/TeamExperienceVC.h"
#include "store/StoreScreenFactory.h"
#include "util/QEBConstants.h"

#include "bench/event_loop.h"
#include "bench/server_bench.h"

#include "platform/components/ImageCache.h"
#include "platform/components/ImageLoader.h"
#include "platform/core/DeviceProfile.h"
#include "platform/net/HttpClient.h"
#include "platform/views/NavigationController.h"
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

namespace teampagebench {

using benchsupport::percentile;
using benchsupport::runEvents;

constexpr int kTimeoutMs = 30000;
constexpr int kSettleMs = 300;
constexpr int kAnimationMs = 1200;
constexpr double kScrollStep = 40; // points a frame
constexpr char kMember[] = "starmember";

class Member : public UserPinProvider {
public:
    QString currentUserPin() const override { return QString::fromLatin1(kMember); }
    bool isLoggedIn() const override { return true; }
};

struct Stage {
    Stage() {
        window->makeKeyAndVisible();
        const qreal scale = platform::DeviceProfile::current().scale();
        picture =
            QImage((window->bounds().size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        // The screen's memory is there before the page shows.
        picture.fill(Qt::white);
        root = new platform::ViewController();
        window->setRootViewController(new platform::NavigationController(root));
        window->layoutIfNeeded();
    }
    // The page as the reading room opens it: a panel on a tablet, pushed on a phone.
    void show() {
        page = new TeamExperienceVC();
        RXRightSlide::revealSlideVC(*root, page);
    }
    bool loaded() const {
        return page && page->isViewLoaded() &&
               !page->headView()->enterpriseNameLab()->text().isEmpty() &&
               page->loveToReadCell()->getHeight() > 0 && page->readBookListCell()->getHeight() > 0;
    }
    void paint() {
        QPainter painter(&picture);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                               QPainter::TextAntialiasing);
        const qreal scale = platform::DeviceProfile::current().scale();
        painter.scale(scale, scale);
        window->render(painter);
    }
    double frame() {
        QElapsedTimer timer;
        timer.start();
        window->layoutIfNeeded();
        paint();
        return double(timer.nsecsElapsed()) / 1e6;
    }

    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<platform::ViewController> root;
    QPointer<TeamExperienceVC> page;
    QImage picture;
};

bool idle() {
    const platform::HttpClient& client = platform::HttpClient::shared();
    const platform::ImageLoader& images = platform::ImageLoader::sharedLoader();
    return client.runningCount() == 0 && client.queuedCount() == 0 && images.runningCount() == 0 &&
           images.queuedCount() == 0;
}

bool warmUp() {
    Stage stage;
    stage.show();
    if (!benchsupport::runUntil([&] { return stage.loaded() && idle(); }, kTimeoutMs)) {
        return false;
    }
    stage.frame();
    benchsupport::runFor(kSettleMs);
    return true;
}

void runProfile(const char* profile) {
    platform::DeviceProfile::setCurrent(QString::fromLatin1(profile));
    QEBConstants::forgetDeviceType();
    if (!warmUp()) {
        std::fprintf(stderr, "the page did not load\n");
        return;
    }
    runEvents();
    platform::ImageCache& images = platform::ImageCache::sharedImageCache();
    images.clearMemory();
    images.clearDisk();
    double load = -1;
    std::vector<double> animation;
    std::vector<double> scroll;
    {
        Stage stage;
        QElapsedTimer timer;
        timer.start();
        stage.show();
        if (benchsupport::runUntil([&] { return stage.loaded(); }, kTimeoutMs)) {
            stage.frame();
            load = double(timer.nsecsElapsed()) / 1e6;
            QElapsedTimer drawing;
            drawing.start();
            while (drawing.elapsed() < kAnimationMs) {
                runEvents();
                animation.push_back(stage.frame());
                benchsupport::logFrame("animation", double(drawing.elapsed()), animation.back());
            }
            platform::TableView* table = stage.page->tableView();
            const double bottom =
                std::max(0.0, table->contentSize().height() - table->bounds().height());
            for (double y = 0; y < bottom;) {
                y = std::min(y + kScrollStep, bottom);
                QElapsedTimer frame;
                frame.start();
                table->setContentOffset(QPointF(0, y));
                stage.window->layoutIfNeeded();
                stage.paint();
                scroll.push_back(double(frame.nsecsElapsed()) / 1e6);
                benchsupport::logFrame(profile, y, scroll.back());
                runEvents();
            }
        }
    }
    runEvents();
    std::vector<double> all = animation;
    all.insert(all.end(), scroll.begin(), scroll.end());
    const auto slowest = [](const std::vector<double>& frames) {
        return frames.empty() ? -1.0 : *std::max_element(frames.begin(), frames.end());
    };
    std::printf("profile=%s load_ms=%.1f anim_frame_max_ms=%.2f scroll_frame_max_ms=%.2f "
                "frame_p50_ms=%.2f frames=%zu\n",
                profile, load, slowest(animation), slowest(scroll), percentile(all, 0.5),
                all.size());
    std::fflush(stdout);
}

} // namespace teampagebench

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
    UserPinProvider::install(std::make_shared<teampagebench::Member>());
    if (!benchsupport::signedIn(server, QString::fromLatin1(teampagebench::kMember))) {
        return 1;
    }
    AppManager::sharedManager().setCurrentIsTeamVesion(true);
    for (const char* profile : {"tablet", "phone"}) {
        teampagebench::runProfile(profile);
    }
    return 0;
}
