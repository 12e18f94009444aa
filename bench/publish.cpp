// Publishing a post with photos against the local store server, on the phone profile. It prints
// one line:
//
//   publish_ms= max_stall_ms= edit_ms= edit_max_ms=
//
// publish_ms: three 4000 x 3000 photos picked from the album, read, encoded and uploaded, then
//   the post with both kinds of mention sent: from "发布" to the composer closed, the median of
//   5 composers (target: under 2 s).
// max_stall_ms: the longest the main thread went without turning its event loop during those
//   publishes, measured by a 1 ms timer (target: under 50 ms).
// edit_ms, edit_max_ms: one character typed into the middle of a 3000-character text holding 50
//   book mentions, with its veto, the median and the longest of 200 (target: under 2 ms).

#include "tests/support/StoreServer.h"

#include "app/AppManager.h"
#include "community/posts/AddNewTweetVC.h"
#include "community/posts/DSComposePhotosView.h"
#include "community/posts/RXTweetTextView.h"
#include "data/BookModel.h"
#include "data/RXUser.h"
#include "data/UserPinProvider.h"
#include "util/QEBConstants.h"

#include "bench/event_loop.h"
#include "bench/server_bench.h"

#include "platform/components/PhotoBrowserAlbum.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/CollectionView.h"
#include "platform/views/ImagePickerController.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using benchsupport::percentile;

constexpr int kTimeoutMs = 60000;
constexpr int kPublishes = 5;
constexpr int kPhotos = 3;
constexpr int kEdits = 200;
constexpr int kMentions = 50;
constexpr int kTextLength = 3000;
const QString kReader = QStringLiteral("zozuru");

struct Reader : UserPinProvider {
    QString currentUserPin() const override { return kReader; }
    bool isLoggedIn() const override { return true; }
    qint64 currentUserID() const override { return 0; }
};

// A 4000 x 3000 photo-like picture (gradients and shapes, so JPEG has work to do) in the album.
QUrl albumPhoto(int index) {
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, QColor::fromHsv(index * 70 % 360, 120, 220));
    gradient.setColorAt(1, QColor::fromHsv((index * 70 + 150) % 360, 160, 90));
    painter.fillRect(image.rect(), gradient);
    for (int n = 0; n < 400; ++n) {
        painter.setBrush(QColor::fromHsv((n * 37 + index * 11) % 360, 140, 200, 120));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF((n * 263) % 4000, (n * 157) % 3000), 40 + n % 90, 30 + n % 70);
    }
    painter.end();
    const QString folder = platform::PhotoBrowserAlbum::directory();
    QDir().mkpath(folder);
    // As a camera keeps its photos: JPEG.
    const QString path = QDir(folder).filePath(QStringLiteral("photo-%1.jpg").arg(index));
    image.save(path, "JPEG", 92);
    return platform::PhotoBrowserAlbum::assetURLForPath(path);
}

std::shared_ptr<BookModel> book(qint64 id, const QString& title) {
    auto made = std::make_shared<BookModel>();
    made->setBookID(id);
    made->setTitle(title);
    return made;
}

// A composer presented in a navigation over the window's root, as the community tab shows it.
struct Stage {
    platform::Window window;
    QPointer<platform::ViewController> root = new platform::ViewController();
    QPointer<AddNewTweetVC> composer = new AddNewTweetVC();
    Stage() {
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        root->presentViewController(new platform::NavigationController(composer), false);
        window.layoutIfNeeded();
        benchsupport::runFor(300);
    }
};

// The main thread's longest pause between turns of its event loop while it runs.
class StallWatch {
public:
    StallWatch() {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ > 0) {
                longest_ = std::max(longest_, now - last_);
            }
            last_ = now;
        });
    }
    void start() {
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    void stop() { timer_.stop(); }
    double longestMs() const { return double(longest_) / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// From "发布" to the composer closed; -1 when it did not close.
double publishMs(const std::vector<QUrl>& photos, StallWatch& watch) {
    Stage stage;
    AddNewTweetVC* composer = stage.composer;
    for (const QUrl& url : photos) {
        auto asset = std::make_shared<WVAsset>();
        asset->setAssetPropertyURL(url);
        composer->photosView()->assetsArray().push_back(asset);
    }
    composer->photosView()->collectionView()->reloadData();
    composer->textInput()->setText(QStringLiteral("三张照片，"));
    composer->textInput()->setSelectedRange(platform::TextRange{5, 0});
    composer->didSelectBook(book(1, QStringLiteral("论语")));
    auto user = RXUser::initWithUserID(2001);
    user->setNickName(QStringLiteral("林秋读书"));
    composer->didSelectUser(user);
    QElapsedTimer timer;
    watch.start();
    timer.start();
    composer->publishTweet();
    const bool closed = benchsupport::runUntil(
        [&] { return stage.root->presentedViewController() == nullptr; }, kTimeoutMs);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    watch.stop();
    benchsupport::runFor(200);
    return closed ? ms : -1;
}

// One typed character in the middle of a long text of mentions, with its veto: the median and
// the longest.
std::pair<double, double> editMs() {
    Stage stage;
    AddNewTweetVC* composer = stage.composer;
    RXTweetTextView* input = composer->textInput();
    const QString filler(kTextLength / kMentions - 6, QChar(u'文'));
    for (int n = 0; n < kMentions; ++n) {
        input->setSelectedRange(platform::TextRange{input->text().size(), 0});
        input->insertText(filler);
        composer->didSelectBook(book(100 + n, QStringLiteral("书%1").arg(n)));
    }
    std::vector<double> times;
    for (int n = 0; n < kEdits; ++n) {
        const qsizetype middle = input->text().size() / 2 + (n % 7);
        input->setSelectedRange(platform::TextRange{middle, 0});
        QElapsedTimer timer;
        timer.start();
        input->insertText(QStringLiteral("字"));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return {percentile(times, 0.5), *std::max_element(times.begin(), times.end())};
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
    platform::ImagePickerController::setAuthorizationStatus(
        platform::ImagePickerController::AuthorizationStatus::Authorized);

    std::vector<QUrl> photos;
    for (int n = 0; n < kPhotos; ++n) {
        photos.push_back(albumPhoto(n));
    }
    StallWatch watch;
    std::vector<double> publishes;
    for (int n = 0; n < kPublishes; ++n) {
        const double ms = publishMs(photos, watch);
        if (ms < 0) {
            std::fprintf(stderr, "publish %d did not finish\n", n + 1);
            return 1;
        }
        publishes.push_back(ms);
    }
    const auto [edit, editMax] = editMs();
    std::printf("publish_ms=%.1f max_stall_ms=%.1f edit_ms=%.3f edit_max_ms=%.3f\n",
                percentile(publishes, 0.5), watch.longestMs(), edit, editMax);
    return 0;
}
