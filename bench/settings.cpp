// The settings screen with full caches, on the phone (375 x 667 points at 2x) and the tablet
// (768 x 1024 at 2x) profiles: 10,000 pictures in the image loader's disk cache and 2,000 page
// screenshots (1,000 in the shared folder, 1,000 across 100 books' folders). For each profile it
// prints one line:
//
//   profile=<name> first_frame_ms= size_ms= size=
//
// first_frame_ms: from the screen's view load (shown in a navigation controller of the window)
//   to its first painted frame, the median of 5 runs (target: under 100 ms).
// size_ms: until the cache row shows the counted size, which is counted off the main thread.

#include "app/AppManager.h"
#include "data/UserPinProvider.h"
#include "settings/SettingVC.h"
#include "util/QEBConstants.h"

#include "bench/event_loop.h"
#include "bench/server_bench.h"

#include "platform/components/ImageCache.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Paths.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"
#include "platform/views/TableViewCell.h"
#include "platform/views/Window.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using benchsupport::percentile;
using benchsupport::runEvents;

// At the sizes fillCaches() writes, the pictures come to 10,000 x 2,048 = 20,480,000 bytes and the
// 2,000 screenshots to 2,000 x 4,096 = 8,192,000, so 28,672,000 bytes in all.
constexpr int kPictures = 10000;
constexpr int kSharedScreenshots = 1000;
constexpr int kBooks = 100;
constexpr int kScreenshotsPerBook = 10;
constexpr int kRuns = 5;
// Applies to each run separately: a profile whose row stays empty waits about 5 x 30 s = 150 s in
// all.
constexpr int kTimeoutMs = 30000;

// The content is just the letter p repeated, so a file has a size to count but no decodable
// picture, whatever its extension. A failed open or a short write gives false.
bool writeFile(const QString& path, int bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(bytes, 'p')) == bytes;
}

// Stops at the first file that cannot be written, and main() then ends before measuring, so no
// figures come from a half-filled cache.
bool fillCaches() {
    const QString pictures = platform::ImageCache::sharedImageCache().diskCachePath();
    platform::Paths::ensureDirectory(pictures);
    for (int i = 0; i < kPictures; ++i) {
        if (!writeFile(pictures + QStringLiteral("/cover-%1").arg(i), 2048)) {
            return false;
        }
    }
    const QString root = platform::Paths::privateDocuments();
    const QString shared = root + QStringLiteral("/screenshots");
    platform::Paths::ensureDirectory(shared);
    for (int i = 0; i < kSharedScreenshots; ++i) {
        if (!writeFile(shared + QStringLiteral("/page-%1.png").arg(i), 4096)) {
            return false;
        }
    }
    for (int book = 0; book < kBooks; ++book) {
        // Book folders are numbered from 1, so they run from 1 to 100.
        const QString folder = root + QStringLiteral("/ebooks/%1/rx_screenshots").arg(book + 1);
        platform::Paths::ensureDirectory(folder);
        for (int i = 0; i < kScreenshotsPerBook; ++i) {
            if (!writeFile(folder + QStringLiteral("/page-%1.png").arg(i), 4096)) {
                return false;
            }
        }
    }
    return true;
}

struct Shown {
    Shown() {
        // The window is made by its member initializer, which runs before this body although it is
        // declared further down.
        window->makeKeyAndVisible();
        const qreal scale = platform::DeviceProfile::current().scale();
        // The picture is in pixels, not points: the phone's 375 x 667 at 2x gives 750 x 1334.
        picture =
            QImage((window->bounds().size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    }
    void paint() {
        QPainter painter(&picture);
        const qreal scale = platform::DeviceProfile::current().scale();
        // The window draws in points; scaling the painter makes them fill the pixel-sized picture.
        painter.scale(scale, scale);
        window->render(painter);
    }
    // Empty while there is no screen, no cell or no text yet, so runProfile() can poll it until
    // the size appears.
    QString cacheRow() const {
        platform::TableViewCell* cell =
            screen ? screen->tableView()->cellForRow(platform::IndexPath(3, 0)) : nullptr;
        return cell ? cell->detailTextLabel()->text() : QString();
    }

    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<SettingVC> screen;
    QImage picture;
};

void runProfile(const char* profile) {
    platform::DeviceProfile::setCurrent(QString::fromLatin1(profile));
    QEBConstants::forgetDeviceType();
    std::vector<double> firstFrames;
    std::vector<double> sizes;
    QString size;
    for (int run = 0; run < kRuns; ++run) {
        // Each run gets its own window and picture, both made before the timer starts and so left
        // out of the figures.
        Shown shown;
        QElapsedTimer timer;
        timer.start();
        shown.screen = new SettingVC();
        shown.window->setRootViewController(new platform::NavigationController(shown.screen));
        shown.window->layoutIfNeeded();
        shown.paint();
        firstFrames.push_back(double(timer.nsecsElapsed()) / 1e6);
        // The timer is not restarted, so size_ms includes the first frame. A run that times out
        // adds no sample, and size keeps the text of the last run that succeeded.
        if (benchsupport::runUntil([&] { return !shown.cacheRow().isEmpty(); }, kTimeoutMs)) {
            sizes.push_back(double(timer.nsecsElapsed()) / 1e6);
            size = shown.cacheRow();
        }
        runEvents();
    }
    // The last run's window is destroyed when the loop ends; this handles events still pending
    // after that.
    runEvents();
    // With no size sample from any run, size_ms prints as -1.0 and size as an empty string.
    std::printf("profile=%s first_frame_ms=%.1f size_ms=%.1f size=\"%s\"\n", profile,
                percentile(firstFrames, 0.5), sizes.empty() ? -1.0 : percentile(sizes, 0.5),
                qPrintable(size));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    // Declared before the application, so it is destroyed after it: the folder is removed only
    // once the application is gone.
    QTemporaryDir home;
    if (!home.isValid()) {
        return 2;
    }
    benchsupport::useHome(home);
    QApplication app(argc, argv);
    AppManager::installIntoApp();
    // Filled once; both profiles measure the same files.
    if (!fillCaches()) {
        std::fprintf(stderr, "the caches could not be filled\n");
        return 1;
    }
    for (const char* profile : {"phone", "tablet"}) {
        runProfile(profile);
    }
    return 0;
}
