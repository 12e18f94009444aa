// The media area: audio files served as "audio/mpeg" or with the Content-Type a request asks
// for, a body cut short of its announced length, a connection dropped without an answer, and
// the seeded track.

#include "tests/store-server/StoreServerFixture.h"

#include "tests/support/Mp3Fixture.h"
#include "tests/support/TestEnvironment.h"

#include <thread>

namespace storeservertest {
namespace {

class MediaApiTest : public StoreServerTest {
protected:
    static QByteArray upload(const QByteArray& name, const QByteArray& bytes) {
        const Answer answer = post("/__test/media/file?name=" + name, bytes, {}, "audio/mpeg");
        EXPECT_EQ(answer.code(), QStringLiteral("0")) << name.constData();
        return bytes;
    }
};

TEST_F(MediaApiTest, FilesComeAsTheContentTypeAskedFor) {
    const QByteArray mp3 = upload("track.mp3", testsupport::Mp3Fixture::tone(1.0));
    ASSERT_FALSE(mp3.isEmpty());
    const struct {
        const char* query;
        const char* contentType;
    } cases[] = {
        {"", "audio/mpeg"},
        {"?type=audio/mp3", "audio/mp3"},
        {"?type=audio/mpeg%3B%20charset%3Dx", "audio/mpeg; charset=x"},
        {"?type=text/html", "text/html"},
    };
    for (const auto& c : cases) {
        const Answer answer = get(QByteArray("/media/track.mp3") + c.query);
        EXPECT_EQ(answer.status, 200) << c.query;
        EXPECT_EQ(answer.contentType, QByteArray(c.contentType)) << c.query;
        EXPECT_EQ(answer.body, mp3) << c.query;
    }
}

// A body announced whole but cut after some bytes, and a connection closed without an answer,
// both reach the client as failures; neither gives it the whole file.
TEST_F(MediaApiTest, TruncatedBodiesAndDroppedConnectionsFail) {
    const QByteArray mp3 = upload("cut.mp3", testsupport::Mp3Fixture::tone(2.0));
    const Answer truncated = get("/media/cut.mp3?truncate=1000");
    EXPECT_NE(truncated.body, mp3);
    EXPECT_LT(truncated.body.size(), mp3.size());
    EXPECT_EQ(truncated.status, 0);

    const Answer dropped = get("/media/cut.mp3?drop=1");
    EXPECT_EQ(dropped.status, 0);
    EXPECT_TRUE(dropped.body.isEmpty());
}

TEST_F(MediaApiTest, OnlyFilesOfTheMediaFolderAreServed) {
    upload("here.mp3", testsupport::Mp3Fixture::tone(0.5));
    const struct {
        const char* path;
        int status;
    } cases[] = {
        {"/media/missing.mp3", 404},
        {"/media/..%2Fstore.sqlite", 404},
        {"/media/.hidden", 404},
        {"/media/here.mp3?type=audio/mpeg%0D%0AX-Injected:%201", 400},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(get(c.path).status, c.status) << c.path;
    }
    for (const char* name : {"../escape.mp3", ".hidden", ""}) {
        const Answer answer =
            post(QByteArray("/__test/media/file?name=") + QUrl::toPercentEncoding(name), "x", {},
                 "audio/mpeg");
        EXPECT_EQ(answer.code(), QStringLiteral("1")) << name;
    }
}

// Faults queued for a media path: a drop closes the next request's connection, a hold keeps it
// until released; the request after each is answered as usual.
TEST_F(MediaApiTest, QueuedFaultsOfAMediaPathTakeItsNextRequest) {
    const QByteArray mp3 = upload("queued.mp3", testsupport::Mp3Fixture::tone(0.5));
    const auto queue = [](const char* kind) {
        return server().queueFault({{QStringLiteral("path"), QStringLiteral("/media/queued.mp3")},
                                    {QStringLiteral("kind"), QString::fromLatin1(kind)}});
    };
    ASSERT_TRUE(queue("drop"));
    EXPECT_EQ(get("/media/queued.mp3").status, 0);
    EXPECT_EQ(get("/media/queued.mp3").body, mp3);

    ASSERT_TRUE(queue("hold"));
    Answer held;
    std::thread waiting([&] { held = get("/media/queued.mp3"); });
    const bool seenHeld = testsupport::waitUntil(
        [] {
            return server()
                       .hook("GET", QStringLiteral("/held"))
                       .json.value(QStringLiteral("held"))
                       .toInt() == 1;
        },
        10000);
    EXPECT_EQ(server().releaseHeld(), 1);
    waiting.join();
    EXPECT_TRUE(seenHeld);
    EXPECT_EQ(held.status, 200);
    EXPECT_EQ(held.body, mp3);
}

// The seeded track is there from the first start: real MPEG audio.
TEST_F(MediaApiTest, TheSeededTrackIsMpegAudio) {
    const Answer answer = get("/media/seed-track.mp3");
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, QByteArray("audio/mpeg"));
    ASSERT_GT(answer.body.size(), 1000);
    // An MPEG audio frame begins with eleven set bits.
    EXPECT_EQ(quint8(answer.body.at(0)), 0xFF);
    EXPECT_EQ(quint8(answer.body.at(1)) & 0xE0, 0xE0);
}

} // namespace
} // namespace storeservertest

namespace storeservertest {
namespace {

// The seeded audiobook comes as an EPUB (its mimetype entry first and stored), written for the
// origin it is asked on.
TEST_F(MediaApiTest, TheSeededAudiobookIsAnEpub) {
    const Answer answer = get("/media/audiobook.epub");
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, QByteArray("application/epub+zip"));
    ASSERT_GT(answer.body.size(), 1000);
    EXPECT_TRUE(answer.body.startsWith("PK\x03\x04"));
    EXPECT_EQ(answer.body.mid(30, 28), QByteArray("mimetypeapplication/epub+zip"));
    EXPECT_EQ(get("/media/audiobook.epub").body, answer.body);
}

} // namespace
} // namespace storeservertest
