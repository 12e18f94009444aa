// Multipart uploads whose file parts stream from disk: the body read back from the device and
// as a loopback server received it, progress as the body goes out, the time-out without
// traffic on the test clock, cancelling, and files that cannot be read or change while sent.

#include "platform/net/MultipartUpload.h"
#include "platform/net/MultipartFormData.h"

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace multipartuploadtest {

using platform::HttpResponse;
using platform::MultipartFormData;
using platform::MultipartUpload;
using platform::TransportError;
using Server = testsupport::LoopbackHttpServer;

namespace {

// A file of `size` bytes that are not all alike (a boundary search over it means something).
QString makeFile(const QTemporaryDir& dir, const QString& name, qint64 size) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (qint64 written = 0; written < size;) {
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            // The value depends on the position in the whole file, not in the chunk, and repeats
            // every 251 bytes. The second chunk thus starts at 65536 * 7 % 251 = 175 and not at 0
            // again, so a lost or swapped chunk shows when the contents are compared.
            chunk[i] = char((written + i) * 7 % 251);
        }
        // The last write is cut to what is left: 3000 bytes take one short write, and 6 MiB plus
        // 17 bytes end with a write of 17.
        const qint64 part = std::min<qint64>(chunk.size(), size - written);
        file.write(chunk.constData(), part);
        written += part;
    }
    return path;
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives an empty array, which the comparisons with made files
    // would show.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the delegates heard, in order.
struct Heard : platform::MultipartUploadDelegate, platform::MultipartUploadProgressDelegate {
    // Every call adds an entry, so an outcome reported twice shows as a size above 1.
    std::vector<double> progress;
    std::vector<HttpResponse> finished;
    std::vector<TransportError> failed;

    void multipartUploadFinished(MultipartUpload*, const HttpResponse& response) override {
        finished.push_back(response);
    }
    void multipartUploadFailed(MultipartUpload*, const TransportError& error) override {
        failed.push_back(error);
    }
    void multipartUploadProgress(MultipartUpload*, double value) override {
        progress.push_back(value);
    }
    // True after either outcome; the two vectors tell which one it was.
    bool ended() const { return !finished.empty() || !failed.empty(); }
    // Returns false when the wait gives up, so callers assert on it before they index into
    // finished or failed.
    bool waitForEnd() {
        return testsupport::waitUntil([this] { return ended(); }, 30000);
    }
};

// One object hears both the outcome and the progress. It has to be connected before start() for no
// report to be missed.
void listen(MultipartUpload& upload, Heard& heard) {
    upload.setDelegate(&heard);
    upload.setUploadProgressDelegate(&heard);
}

} // namespace

TEST(MultipartFormData, ReadsPartsInOrderAndRewinds) {
    QTemporaryDir dir;
    const QString path = makeFile(dir, QStringLiteral("book.epub"), 3000);
    MultipartFormData body;
    body.addField(QStringLiteral("uuid"), QStringLiteral("dev-1"));
    body.addFile(QStringLiteral("upload"), path, QStringLiteral("书 \"1\".epub"));
    body.addField(QStringLiteral("screen"), QStringLiteral("750*1334"));
    ASSERT_TRUE(body.open(QIODevice::ReadOnly));

    const QByteArray b = body.boundary();
    // The body written out by hand: each part opens with two dashes and the boundary, then come
    // its headers, a blank line, its bytes and a line end, and the closing boundary carries two
    // more dashes. The quotes in the file name become %22 while 书 stays as UTF-8. The file part
    // gets a content type although none was passed.
    const QByteArray expected =
        "--" + b + "\r\nContent-Disposition: form-data; name=\"uuid\"\r\n\r\ndev-1\r\n" + "--" + b +
        "\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"" +
        QStringLiteral("书 %221%22.epub").toUtf8() +
        "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + contentsOf(path) + "\r\n" + "--" +
        b + "\r\nContent-Disposition: form-data; name=\"screen\"\r\n\r\n750*1334\r\n" + "--" + b +
        "--\r\n";
    EXPECT_EQ(body.contentType(), "multipart/form-data; boundary=" + b);
    // The length is known before a byte has been read, which is what allows it to be announced in
    // a header.
    EXPECT_EQ(body.size(), expected.size());

    // Small reads cross every segment edge.
    QByteArray read;
    // At 97 bytes a read, the 3000 bytes of the file alone take at least 31 reads.
    char buffer[97];
    for (qint64 n; (n = body.read(buffer, sizeof buffer)) > 0;) {
        read.append(buffer, n);
    }
    EXPECT_EQ(read, expected);
    EXPECT_TRUE(body.atEnd());

    // Lands inside the file part, as many bytes in as the parts after the file take up, so the
    // seek has to find the right segment and also the right place in its file.
    ASSERT_TRUE(body.seek(expected.size() - 3000));
    EXPECT_EQ(body.readAll(), expected.right(3000));
    // Going back to the start after reading to the end must give the same bytes, as a body that is
    // sent a second time needs.
    ASSERT_TRUE(body.seek(0));
    EXPECT_EQ(body.readAll(), expected);
}

TEST(MultipartFormData, FailsForAFileThatCannotBeReadOrShrinks) {
    QTemporaryDir dir;
    MultipartFormData missing;
    missing.addFile(QStringLiteral("upload"), dir.filePath(QStringLiteral("none.epub")),
                    QStringLiteral("none.epub"));
    // The missing file makes open() itself fail, so no length is announced for a body that cannot
    // be read.
    EXPECT_FALSE(missing.open(QIODevice::ReadOnly));
    EXPECT_FALSE(missing.errorString().isEmpty());

    const QString path = makeFile(dir, QStringLiteral("shrinks.pdf"), 10000);
    MultipartFormData shrinking;
    shrinking.addFile(QStringLiteral("upload"), path, QStringLiteral("shrinks.pdf"));
    ASSERT_TRUE(shrinking.open(QIODevice::ReadOnly));
    // The file is cut after open(), when size() already counts its 10000 bytes. With 100 left,
    // reading must end early and not fill the gap, so that the sender can tell the body is
    // incomplete.
    QFile::resize(path, 100);
    // The body never comes out shorter than the length it announced.
    EXPECT_LT(shrinking.readAll().size(), shrinking.size());
}

TEST(MultipartUpload, StreamsALargeFileWithFieldsAndReportsProgress) {
    Server server;
    server.setReply(QStringLiteral("/upload"), Server::Reply::ok(R"({"code":0})"));
    QTemporaryDir dir;
    // Large enough to go out in several pieces, with an odd tail of 17 bytes so that the last
    // piece is not a full one.
    const qint64 size = 6 * 1024 * 1024 + 17;
    const QString path = makeFile(dir, QStringLiteral("big.epub"), size);

    MultipartUpload upload(server.url(QStringLiteral("/upload")));
    Heard heard;
    listen(upload, heard);
    upload.addFile(QStringLiteral("upload"), path, QStringLiteral("big.epub"));
    upload.addField(QStringLiteral("uuid"), QStringLiteral("dev-1"));
    upload.start();
    EXPECT_TRUE(upload.isRunning());
    // start() only sets the upload going; no outcome may reach the delegate from inside the call.
    EXPECT_FALSE(heard.ended());
    ASSERT_TRUE(heard.waitForEnd());

    ASSERT_EQ(heard.finished.size(), 1u);
    EXPECT_EQ(heard.finished[0].statusCode, 200);
    EXPECT_EQ(heard.finished[0].body, R"({"code":0})");
    EXPECT_FALSE(upload.isRunning());

    // Several reports, growing, the last one the whole body.
    ASSERT_GE(heard.progress.size(), 2u);
    EXPECT_TRUE(std::is_sorted(heard.progress.begin(), heard.progress.end()));
    EXPECT_DOUBLE_EQ(heard.progress.back(), 1.0);
    // Both count the whole multipart body, boundaries and part headers included, so they match the
    // Content-Length the server saw and not the size of the file.
    EXPECT_EQ(upload.bytesSent(), upload.totalBytes());

    ASSERT_EQ(server.requestCount(QStringLiteral("/upload")), 1);
    const Server::Request seen = server.requests(QStringLiteral("/upload")).front();
    EXPECT_EQ(seen.header("Content-Length").toLongLong(), upload.totalBytes());
    const std::vector<Server::Part> parts = seen.multipartParts();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].name, "upload");
    EXPECT_EQ(parts[0].fileName, "big.epub");
    EXPECT_EQ(parts[0].data.size(), size);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print two arrays of six megabytes on a
    // mismatch.
    EXPECT_TRUE(parts[0].data == contentsOf(path));
    EXPECT_EQ(parts[1].name, "uuid");
    EXPECT_EQ(parts[1].data, "dev-1");
}

TEST(MultipartUpload, TimesOutOnTheTestClockWhenTheAnswerDoesNotCome) {
    Server server;
    Server::Reply held = Server::Reply::ok("late");
    // The server takes the request but keeps its answer back, which leaves the time-out as the one
    // thing that can end the upload.
    held.hold = true;
    server.setReply(QStringLiteral("/slow"), held);
    QTemporaryDir dir;
    MultipartUpload upload(server.url(QStringLiteral("/slow")));
    Heard heard;
    listen(upload, heard);
    upload.addFile(QStringLiteral("upload"), makeFile(dir, QStringLiteral("a.pdf"), 5000),
                   QStringLiteral("a.pdf"));
    // The default, and the sum the clock steps below rely on: 59,999 and 1 milliseconds make 60
    // seconds.
    EXPECT_EQ(upload.timeoutSeconds(), 60);
    upload.start();
    // Each piece of the body sent starts the time-out again: the clock moves once the server
    // holds the request and the upload has heard that its last byte went.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return server.heldCount() == 1 && !heard.progress.empty() && heard.progress.back() == 1.0;
    }));

    testsupport::testClock().advance(59'999);
    // The predicate never holds, so this waits out its full limit. That gives a time-out fired too
    // early the chance to reach the delegate before the check.
    testsupport::waitUntil([] { return false; }, 100);
    EXPECT_FALSE(heard.ended());
    testsupport::testClock().advance(1);
    ASSERT_TRUE(heard.waitForEnd());
    ASSERT_EQ(heard.failed.size(), 1u);
    EXPECT_EQ(heard.failed[0].kind, TransportError::Kind::TimedOut);
    EXPECT_TRUE(heard.finished.empty());
}

TEST(MultipartUpload, CancelledOrUnreadableUploadsTellTheDelegateAccordingly) {
    Server server;
    Server::Reply held = Server::Reply::ok("late");
    held.hold = true;
    server.setReply(QStringLiteral("/held"), held);
    QTemporaryDir dir;

    // Cancelled while the server holds the answer: nobody hears of it, ever.
    {
        MultipartUpload upload(server.url(QStringLiteral("/held")));
        Heard heard;
        listen(upload, heard);
        upload.addFile(QStringLiteral("upload"), makeFile(dir, QStringLiteral("b.epub"), 2000),
                       QStringLiteral("b.epub"));
        upload.start();
        ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
        upload.cancel();
        // cancel() takes effect at once, without waiting for the connection to wind down.
        EXPECT_FALSE(upload.isRunning());
        // Tries both ways an outcome could still arrive: the held answer is let go, and the clock
        // then moves on by twice the 60-second time-out.
        server.releaseHeld();
        testsupport::testClock().advance(120'000);
        testsupport::waitUntil([] { return false; }, 200);
        EXPECT_FALSE(heard.ended());
    }

    // A file that is not there: a failure, after start() has returned, and nothing sent.
    {
        // The cancelled upload above used the same path, so the count is compared with its value
        // at this point and not with zero.
        const int before = server.requestCount(QStringLiteral("/held"));
        MultipartUpload upload(server.url(QStringLiteral("/held")));
        Heard heard;
        listen(upload, heard);
        upload.addFile(QStringLiteral("upload"), dir.filePath(QStringLiteral("gone.epub")),
                       QStringLiteral("gone.epub"));
        upload.start();
        EXPECT_FALSE(heard.ended());
        testsupport::testClock().advance(0);
        ASSERT_TRUE(heard.waitForEnd());
        ASSERT_EQ(heard.failed.size(), 1u);
        EXPECT_EQ(heard.failed[0].kind, TransportError::Kind::Other);
        EXPECT_EQ(server.requestCount(QStringLiteral("/held")), before);
    }
}

} // namespace multipartuploadtest
