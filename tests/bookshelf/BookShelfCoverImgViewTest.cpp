/*
 * Drives the bookshelf cover view through local files, a loopback HTTP server and pictures set by
 * hand, and checks what it shows, caches and reports. Setting a URL either answers at once from
 * the cache or shows a placeholder until the load ends, after which the delegate hears of success
 * or failure. Local covers are shrunk to the grid size and cached under a digest key; remote ones
 * are trimmed to shape and cached under their address. The cache is shared by all views in the
 * process, so it is emptied through a registered reset. The last tests check removal from that
 * cache and the account shell's lookups in it.
 */
#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/account/AccountShellManagers.h"
#include "src/util/NSStringMD5.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ImageCache.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/EventInjector.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestIsolation.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace bookshelfcoverimgviewtest {

namespace {

using platform::Image;
using Server = testsupport::LoopbackHttpServer;

// The cover cache lives as long as the process; each case starts with it empty.
const bool registered = testsupport::addProcessReset([] {
    BookShelfCoverImgView::bookcoverCache().clearMemory();
    BookShelfCoverImgView::bookcoverCache().clearDisk();
});

// Counts callbacks instead of storing them, so a test can show that an outcome was reported once,
// not twice or not at all. The counts add up over the recorder's life, across all the loads of a
// view.
struct Recorder : BookShelfCoverDelegate {
    int loaded = 0;
    int failed = 0;
    void onDidLoadCover(BookShelfCoverImgView*) override { ++loaded; }
    void onFailedLoadCover(BookShelfCoverImgView*) override { ++failed; }
};

QByteArray png(const QColor& color, const QSize& pixels) {
    return Image::filled(color, QSizeF(pixels)).pngData();
}

// Samples the centre pixel, which keeps clear of edges that scaling or trimming may touch. An
// empty view gives an invalid QColor, which equals none of the test colours.
QColor shownColor(const BookShelfCoverImgView& view) {
    const Image image = view.image();
    return image.isNull() ? QColor() : image.qimage().pixelColor(image.qimage().rect().center());
}

Image placeholder() {
    return Image::named(QStringLiteral("Placeholder_BookCover_Medium"));
}

// Cover files written by the case.
class CoverFiles {
public:
    // The QFile closes when this returns, so the picture is fully written before a caller can load
    // the URL. Writing the same name again replaces the earlier picture.
    QUrl write(const QString& name, const QColor& color, const QSize& pixels) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(png(color, pixels));
        return QUrl::fromLocalFile(path);
    }
    QUrl missing() const { return QUrl::fromLocalFile(dir_.filePath(QStringLiteral("none.png"))); }

private:
    // Deletes the directory and the covers in it on destruction, so a CoverFiles object must
    // outlive the loads that read from it. The tests declare it ahead of their views for that
    // reason.
    QTemporaryDir dir_;
};

// Waits for a load to settle, not for it to succeed: hasLoadedImg() also turns true after a
// missing file or a 404. Tests that care about the outcome check the recorder or the image as
// well.
bool loaded(const BookShelfCoverImgView& view) {
    return testsupport::waitUntil([&] { return view.hasLoadedImg(); });
}

TEST(BookShelfCoverImgViewTest, KeysAreTheUpperCaseDigestOfAFileUrlOrTheRemoteAddress) {
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/home/reader/Documents/封面 1.jpg"));
    const QString key = BookShelfCoverImgView::localImageKey(file);
    // The digest is taken over the fully percent-encoded URL, so the space and the Chinese
    // characters are hashed in encoded form. Hashing another spelling of the same URL would give a
    // key that misses the stored cover.
    EXPECT_EQ(key, QStringLiteral("rx://bookcover/doc/") +
                       NSStringMD5::MD5String(file.toString(QUrl::FullyEncoded)));
    // The prefix is 19 characters long, so mid(19) leaves just the 32 digits of the digest.
    EXPECT_TRUE(key.mid(19).contains(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$"))))
        << key.toStdString();
    // A remote URL has no local key and gets an empty string. Callers must use the address itself
    // as its key, as the remote tests below do.
    EXPECT_TRUE(
        BookShelfCoverImgView::localImageKey(QUrl(QStringLiteral("http://cdn.example/c.jpg")))
            .isEmpty());
    EXPECT_EQ(BookShelfCoverImgView::bookcoverCache().nameSpace(), QStringLiteral("zozuru-cover"));
}

TEST(BookShelfCoverImgViewTest, ALocalCoverShowsThePlaceholderThenTheFileShrunkToTheGridSize) {
    CoverFiles files;
    const QUrl big = files.write(QStringLiteral("big.png"), Qt::red, QSize(1000, 1500));
    Recorder recorder;
    BookShelfCoverImgView view(QRectF(0, 0, 80, 108));
    view.setDelegate(&recorder);
    view.setImgURL(big);
    // The load finishes later, through the event loop, so right after the call the view must still
    // hold the placeholder and count as not loaded.
    EXPECT_EQ(view.image(), placeholder());
    EXPECT_FALSE(view.hasLoadedImg());
    ASSERT_TRUE(loaded(view));

    const qreal scale = platform::DeviceProfile::current().scale();
    // The target is the grid size in pixels, hence the device scale. The height is the limiting
    // side for this 1000 x 1500 cover, and the width follows in proportion: a target height of 300
    // would give a width of 200.
    const QSizeF suggested(QEBConstants::bookWidthInShelf() * scale,
                           QEBConstants::bookHeightInShelf() * scale);
    EXPECT_EQ(QSizeF(view.image().qimage().size()),
              QSizeF(std::round(1000 * suggested.height() / 1500), suggested.height()));
    EXPECT_EQ(shownColor(view), QColor(Qt::red));
    EXPECT_EQ(recorder.loaded, 1);
    EXPECT_EQ(recorder.failed, 0);

    platform::ImageCache& cache = BookShelfCoverImgView::bookcoverCache();
    const QString key = BookShelfCoverImgView::localImageKey(big);
    // The shrunken picture, not the original, is what gets cached. The memory entry is there by
    // the time the view has loaded, but the disk copy may be written later, so the next check
    // waits for it.
    EXPECT_EQ(cache.imageFromMemoryCache(key), view.image());
    EXPECT_TRUE(testsupport::waitUntil([&] { return cache.diskImageExists(key); }));

    // A cover within the grid size is kept as it is.
    const QUrl small = files.write(QStringLiteral("small.png"), Qt::blue, QSize(60, 80));
    view.setImgURL(small);
    ASSERT_TRUE(loaded(view));
    EXPECT_EQ(view.image().qimage().size(), QSize(60, 80));
    EXPECT_EQ(recorder.loaded, 2);
}

TEST(BookShelfCoverImgViewTest, ACachedCoverAnswersAtOnceAndSurvivesAMemoryWarning) {
    CoverFiles files;
    const QUrl url = files.write(QStringLiteral("c.png"), Qt::green, QSize(40, 60));
    BookShelfCoverImgView first;
    first.setImgURL(url);
    ASSERT_TRUE(loaded(first));

    // The warning is injected and then delivered by processing events. The cover must still be in
    // memory afterwards, or the second view could not answer within its call.
    platform::EventInjector::memoryWarning();
    testsupport::processEvents();

    Recorder recorder;
    BookShelfCoverImgView second;
    // The delegate has to be set before the URL here, because a cached cover is reported during
    // setImgURL itself. There is no wait before the checks for the same reason.
    second.setDelegate(&recorder);
    second.setImgURL(url);
    EXPECT_TRUE(second.hasLoadedImg()) << "answered from memory in the call";
    EXPECT_EQ(shownColor(second), QColor(Qt::green));
    EXPECT_EQ(recorder.loaded, 1);
}

TEST(BookShelfCoverImgViewTest, TheSameUrlAgainChangesNothingAndNoUrlEmptiesTheView) {
    CoverFiles files;
    const QUrl url = files.write(QStringLiteral("c.png"), Qt::green, QSize(40, 60));
    Recorder recorder;
    BookShelfCoverImgView view;
    view.setDelegate(&recorder);
    view.setImgURL(url);
    ASSERT_TRUE(loaded(view));
    // A new QUrl object with an equal value, so the view must compare URLs by value. The cover
    // stays and no second callback is sent.
    view.setImgURL(QUrl(url.toString()));
    EXPECT_EQ(recorder.loaded, 1);
    EXPECT_TRUE(view.hasLoadedImg());

    // An empty URL is a finished state of its own: no picture, no placeholder, already loaded, and
    // no callback of either kind.
    view.setImgURL(QUrl());
    EXPECT_TRUE(view.image().isNull());
    EXPECT_TRUE(view.hasLoadedImg());
    EXPECT_EQ(recorder.loaded, 1);
    EXPECT_EQ(recorder.failed, 0);

    // Also after a reuse or over a picture set by hand.
    view.reuse();
    view.setImgURL(QUrl());
    EXPECT_TRUE(view.hasLoadedImg());
    view.setCustomImage(Image::filled(Qt::white, QSizeF(4, 4)));
    // After a picture set by hand the view's own URL is already empty, so this call passes the URL
    // it holds. The shortcut for an unchanged URL must not apply here, or the white picture would
    // stay.
    view.setImgURL(QUrl());
    EXPECT_TRUE(view.image().isNull());
    EXPECT_EQ(recorder.loaded, 2) << "only the picture set by hand";
}

TEST(BookShelfCoverImgViewTest, AnUnreadableFileFailsOnThePlaceholder) {
    CoverFiles files;
    Recorder recorder;
    BookShelfCoverImgView view;
    view.setDelegate(&recorder);
    view.setImgURL(files.missing());
    ASSERT_TRUE(loaded(view));
    EXPECT_EQ(view.image(), placeholder());
    // A failed file is reported once and as a failure only; the placeholder remains as the
    // picture, although the view counts as loaded.
    EXPECT_EQ(recorder.failed, 1);
    EXPECT_EQ(recorder.loaded, 0);
}

TEST(BookShelfCoverImgViewTest, AViewMovedOnBeforeItsAnswerNeverShowsTheEarlierCover) {
    CoverFiles files;
    const QUrl red = files.write(QStringLiteral("red.png"), Qt::red, QSize(40, 60));
    const QUrl blue = files.write(QStringLiteral("blue.png"), Qt::blue, QSize(40, 60));
    const QUrl green = files.write(QStringLiteral("green.png"), Qt::green, QSize(40, 60));
    const QUrl yellow = files.write(QStringLiteral("yellow.png"), Qt::yellow, QSize(40, 60));

    Recorder recorder;
    BookShelfCoverImgView view;
    view.setDelegate(&recorder);
    // The red load is abandoned before any event is processed, so its answer can arrive only after
    // the view has been reused. Its result must then be dropped without a callback.
    view.setImgURL(red);
    view.reuse();
    EXPECT_FALSE(view.hasLoadedImg());
    EXPECT_TRUE(view.image().isNull());
    view.setImgURL(blue);
    ASSERT_TRUE(loaded(view));
    EXPECT_EQ(shownColor(view), QColor(Qt::blue));

    view.setImgURL(green);
    // A custom picture takes effect at once: it clears the URL, marks the view loaded and tells
    // the delegate. Clearing the URL leaves the pending green cover without a match.
    view.setCustomImage(Image::filled(Qt::white, QSizeF(4, 4)));
    EXPECT_TRUE(view.imgURL().isEmpty());
    EXPECT_TRUE(view.hasLoadedImg());

    // Answers come in the order asked: once the last one arrived the earlier ones were dropped.
    BookShelfCoverImgView later;
    // The second view acts as a marker. Waiting for yellow gives the earlier green answer time to
    // arrive, so the checks on the first view are not made too early.
    later.setImgURL(yellow);
    ASSERT_TRUE(loaded(later));
    EXPECT_EQ(shownColor(view), QColor(Qt::white));
    EXPECT_EQ(recorder.loaded, 2) << "blue, then the custom picture";
    EXPECT_EQ(recorder.failed, 0);
}

TEST(BookShelfCoverImgViewTest, RemoteCoversWiderThanThreeToFourAreTrimmed) {
    Server server;
    server.setReply(QStringLiteral("/wide.png"),
                    Server::Reply::ok(png(Qt::red, QSize(700, 800)), "image/png"));
    server.setReply(QStringLiteral("/exact.png"),
                    Server::Reply::ok(png(Qt::blue, QSize(600, 800)), "image/png"));
    struct Case {
        QString path;
        QSize expected;
    };
    // 700 x 800 drops (100 / 1400 + 0.03) of its width on each side: 558 pixels stay.
    for (const Case& c : {Case{QStringLiteral("/wide.png"), QSize(558, 800)},
                          Case{QStringLiteral("/exact.png"), QSize(600, 800)}}) {
        Recorder recorder;
        BookShelfCoverImgView view;
        view.setDelegate(&recorder);
        const QUrl url = server.url(c.path);
        view.setImgURL(url);
        ASSERT_TRUE(loaded(view));
        EXPECT_EQ(view.image().qimage().size(), c.expected) << c.path.toStdString();
        EXPECT_EQ(recorder.loaded, 1);
        // The cache holds the trimmed picture under the plain address, so a later hit must not be
        // trimmed again.
        const Image cached =
            BookShelfCoverImgView::bookcoverCache().imageFromMemoryCache(url.toString());
        EXPECT_EQ(cached.qimage().size(), c.expected);
    }
}

TEST(BookShelfCoverImgViewTest, ARemoteCoverWithoutADelegateStaysEmpty) {
    Server server;
    server.setReply(QStringLiteral("/c.png"),
                    Server::Reply::ok(png(Qt::red, QSize(60, 80)), "image/png"));
    const QUrl url = server.url(QStringLiteral("/c.png"));
    // Unlike a local cover, which loads without a delegate in the cache test above, a remote one
    // is not delivered to a view that has none.
    BookShelfCoverImgView alone;
    alone.setImgURL(url);

    Recorder recorder;
    BookShelfCoverImgView watched;
    watched.setDelegate(&recorder);
    watched.setImgURL(url);
    // The watched view shows that the server's answer has arrived, and the extra event pass lets
    // anything still queued reach the other view. The single request is the total for both views.
    ASSERT_TRUE(loaded(watched));
    testsupport::processEvents();
    EXPECT_TRUE(alone.image().isNull());
    EXPECT_FALSE(alone.hasLoadedImg());
    EXPECT_EQ(server.requestCount(QStringLiteral("/c.png")), 1);
}

TEST(BookShelfCoverImgViewTest, AFailedRemoteLoadKeepsThePlaceholderAndSaysSo) {
    Server server;
    server.setReply(QStringLiteral("/gone.png"), Server::Reply::withStatus(404));
    Recorder recorder;
    BookShelfCoverImgView view;
    view.setDelegate(&recorder);
    // The 404 ends like an unreadable file: the view settles on the placeholder and reports one
    // failure.
    view.setImgURL(server.url(QStringLiteral("/gone.png")));
    ASSERT_TRUE(loaded(view));
    EXPECT_EQ(view.image(), placeholder());
    EXPECT_EQ(recorder.failed, 1);
    EXPECT_EQ(recorder.loaded, 0);
}

TEST(BookShelfCoverImgViewTest, RemovingACoverDropsExactlyItsEntry) {
    platform::ImageCache& cache = BookShelfCoverImgView::bookcoverCache();
    const QUrl fileA = QUrl::fromLocalFile(QStringLiteral("/covers/a.jpg"));
    const QUrl fileB = QUrl::fromLocalFile(QStringLiteral("/covers/b.jpg"));
    const QUrl remote(QStringLiteral("http://cdn.example/c.jpg"));
    const Image picture = Image::filled(Qt::red, QSizeF(4, 4));
    for (const QString& key : {BookShelfCoverImgView::localImageKey(fileA),
                               BookShelfCoverImgView::localImageKey(fileB), remote.toString()}) {
        cache.storeImage(picture, key, true);
    }

    // Removal takes a URL, not a key, and has to work out the key in the same way as storing did:
    // the digest key for a file, the address for a remote cover. The neighbouring entries are
    // checked each time to show that nothing else is removed.
    BookShelfCoverImgView::removeBookCoverCache(fileA);
    EXPECT_TRUE(cache.imageFromDiskCache(BookShelfCoverImgView::localImageKey(fileA)).isNull());
    EXPECT_FALSE(cache.imageFromDiskCache(BookShelfCoverImgView::localImageKey(fileB)).isNull());
    EXPECT_FALSE(cache.imageFromDiskCache(remote.toString()).isNull());

    BookShelfCoverImgView::removeBookCoverCache(remote);
    EXPECT_TRUE(cache.imageFromDiskCache(remote.toString()).isNull());
    EXPECT_FALSE(cache.imageFromDiskCache(BookShelfCoverImgView::localImageKey(fileB)).isNull());
}

TEST(BookShelfCoverImgViewTest, TheShellLooksCoversUpInTheCoverCache) {
    platform::ImageCache& cache = BookShelfCoverImgView::bookcoverCache();
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/covers/本.jpg"));
    const QString remote = QStringLiteral("http://cdn.example/c.jpg");
    const Image local = Image::filled(Qt::red, QSizeF(4, 4));
    const Image web = Image::filled(Qt::blue, QSizeF(4, 4));
    cache.storeImage(local, BookShelfCoverImgView::localImageKey(file), true);
    cache.storeImage(web, remote, true);

    const AccountShellManagers managers;
    // The shell accepts the encoded file URL and the plain path alike. Both must lead to the same
    // digest key, so the path has to be turned into its encoded URL form before hashing; the
    // non-ASCII name makes a missed encoding show up.
    EXPECT_EQ(managers.cachedBookCover(file.toString(QUrl::FullyEncoded)), local);
    EXPECT_EQ(managers.cachedBookCover(file.toLocalFile()), local);
    EXPECT_EQ(managers.cachedBookCover(remote), web);
    // An empty string and an address that was not stored both give a null image, so callers must
    // be ready for one.
    EXPECT_TRUE(managers.cachedBookCover(QString()).isNull());
    EXPECT_TRUE(managers.cachedBookCover(QStringLiteral("http://cdn.example/none.jpg")).isNull());
}

} // namespace

} // namespace bookshelfcoverimgviewtest
