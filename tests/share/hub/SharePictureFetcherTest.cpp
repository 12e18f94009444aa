// The picture of an outside address: only web addresses are fetched, an answer over 5 MB or
// slower than 10 s and one that is no picture give the app icon, a picture that decodes is
// taken, and nobody hears of a fetch whose context has gone.

#include "src/share/SharePictureFetcher.h"

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace sharepicturefetchertest {

namespace {

using Server = testsupport::LoopbackHttpServer;

// A solid picture with no alpha, encoded as PNG. The tests both serve these bytes and write them
// to disk, and tell the pictures apart by the size they ask for here.
QByteArray pngOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    return platform::Image(image).pngData();
}

// Fetches `address` and waits for the answer.
std::optional<platform::Image> fetched(const QString& address,
                                       const std::function<void()>& meanwhile = {}) {
    // An optional tells no answer yet from an answer, and the counter catches a callback that runs
    // twice, which the optional alone would hide by being overwritten.
    std::optional<platform::Image> answer;
    int answers = 0;
    SharePictureFetcher::fetch(address, nullptr, [&](const platform::Image& picture) {
        answer = picture;
        ++answers;
    });
    // Nothing has run the event loop since the call, so this holds only if the callback is put
    // off, also for an address that is turned down without any request.
    EXPECT_FALSE(answer) << "never before fetch() returns";
    // An empty std::function tests false, so callers that pass nothing go straight to waiting. The
    // hook runs with the fetch already under way, which is what lets a test move the clock during
    // it.
    if (meanwhile) {
        meanwhile();
    }
    // The result of the wait is not checked here: after 15 s without an answer the function
    // returns an empty optional, and the caller's ASSERT_TRUE reports it.
    testsupport::waitUntil([&] { return answer.has_value(); }, 15000);
    // One more round of events gives a second callback the chance to arrive before the count is
    // checked.
    testsupport::processEvents();
    EXPECT_LE(answers, 1);
    return answer;
}

} // namespace

TEST(SharePictureFetcher, OnlyAWebPictureWithinTheBoundsIsTaken) {
    Server server;
    QTemporaryDir folder;
    const QString localPicture = folder.filePath(QStringLiteral("p.png"));
    {
        // The braces end the QFile's life here, which closes it and flushes the bytes, so the
        // picture is complete on disk before an address points at it.
        QFile file(localPicture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngOf(8, 8));
    }
    // 30 by 20 differs from the icon's 114 by 114 and from the local file's 8 by 8, so the size
    // alone shows which picture came back.
    server.setReply(QStringLiteral("/picture"), Server::Reply::ok(pngOf(30, 20), "image/png"));
    // The header claims a PNG while the body is text, so the icon can only come from the failure
    // to decode.
    server.setReply(QStringLiteral("/text"), Server::Reply::ok("not a picture", "image/png"));
    // The body would decode, which leaves the 404 status as the only ground for the icon.
    server.setReply(QStringLiteral("/missing"), Server::Reply::withStatus(404, pngOf(30, 20)));
    // 20 MB that would decode if it were taken: a picture followed by padding.
    server.setReply(
        QStringLiteral("/huge"),
        Server::Reply::ok(pngOf(30, 20) + QByteArray(20 * 1024 * 1024, '\0'), "image/png"));
    // The first address is a web address and the file behind the redirect is a real picture. If
    // the redirect were followed, the result would be 8 by 8 and the case would fail.
    server.setRedirect(QStringLiteral("/to-file"), QUrl::fromLocalFile(localPicture).toString());

    const platform::Image icon = SharePictureFetcher::appIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.qimage().size(), QSize(114, 114));
    const struct {
        const char* name;
        QString address;
        QSize size; // of the picture taken; the icon's when it is the icon
    } cases[] = {
        {"a web picture", server.url(QStringLiteral("/picture")).toString(), QSize(30, 20)},
        {"a file address", QUrl::fromLocalFile(localPicture).toString(), QSize(114, 114)},
        {"a redirect to a file", server.url(QStringLiteral("/to-file")).toString(),
         QSize(114, 114)},
        {"no address", QString(), QSize(114, 114)},
        {"not an address", QStringLiteral("::not a url::"), QSize(114, 114)},
        {"another scheme", QStringLiteral("ftp://127.0.0.1/p.png"), QSize(114, 114)},
        {"an answer that is no picture", server.url(QStringLiteral("/text")).toString(),
         QSize(114, 114)},
        {"a failed answer", server.url(QStringLiteral("/missing")).toString(), QSize(114, 114)},
        {"a 20 MB answer", server.url(QStringLiteral("/huge")).toString(), QSize(114, 114)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<platform::Image> picture = fetched(c.address);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->qimage().size(), c.size);
        // An equal size does not prove it is the icon, so those cases compare the whole picture as
        // well.
        if (c.size == QSize(114, 114)) {
            EXPECT_EQ(*picture, icon);
        }
    }
}

TEST(SharePictureFetcher, AnAnswerStalledFor15SecondsGivesTheIconAfter10) {
    Server server;
    Server::Reply held = Server::Reply::ok(pngOf(30, 20), "image/png");
    // The server takes the request but keeps the answer back until releaseHeld().
    held.hold = true;
    server.setReply(QStringLiteral("/slow"), held);
    const std::optional<platform::Image> picture =
        fetched(server.url(QStringLiteral("/slow")).toString(), [&] {
            // The clock may move only once the server holds the request, so that the limit runs
            // out on a request under way. A failed ASSERT leaves just this lambda, and fetched()
            // goes on to its own wait.
            ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }, 15000));
            // The clock goes to one millisecond short of the limit, pending events run, and the
            // last millisecond then lands exactly on it.
            testsupport::testClock().advance(SharePictureFetcher::kTimeoutMs - 1);
            testsupport::processEvents();
            testsupport::testClock().advance(1);
        });
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, SharePictureFetcher::appIcon());
    // The answer coming at 15 s changes nothing.
    testsupport::testClock().advance(5000);
    // fetched() has returned by now and the locals its callback writes to are gone, so the late
    // answer must not call it again.
    server.releaseHeld();
    testsupport::processEvents();
}

TEST(SharePictureFetcher, NobodyHearsOfAFetchWhoseContextHasGone) {
    Server server;
    server.setReply(QStringLiteral("/picture"), Server::Reply::ok(pngOf(30, 20), "image/png"));
    bool heard = false;
    // Held by pointer so that the test can destroy the context at a chosen moment, right after the
    // fetch has begun.
    auto context = std::make_unique<QObject>();
    SharePictureFetcher::fetch(server.url(QStringLiteral("/picture")).toString(), context.get(),
                               [&](const platform::Image&) { heard = true; });
    context.reset();
    testsupport::waitUntil([&] { return server.requestCount(QStringLiteral("/picture")) == 1; });
    // The condition is never true, so this spends the full 300 ms, time in which a callback that
    // was still alive would be heard.
    testsupport::waitUntil([] { return false; }, 300);
    EXPECT_FALSE(heard);
}

} // namespace sharepicturefetchertest
