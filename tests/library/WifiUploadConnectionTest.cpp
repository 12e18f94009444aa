// The body reader of the Wi-Fi upload server on its own: multipart bodies in chunks of every
// size and split, the file name rules, the form body and the events.

#include "library/wifi/WifiUploadConnection.h"
#include "tests/library/WifiTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace wifiuploadconnectiontest {

namespace {

using wifitest::fileBody;
using wifitest::kBoundary;

struct Recorder : WifiUploadConnection::Events {
    int statusForFileName(const QString& name) override {
        return name.endsWith(QLatin1String(".txt")) ? 415 : 0;
    }
    void uploadingStarted(const QString& name) override { events << QStringLiteral("S ") + name; }
    void uploadingProgress(const QString&, const QString& progress, quint64 received,
                           quint64 total) override {
        events << QStringLiteral("P ") + progress;
        lastReceived = received;
        lastTotal = total;
    }
    void uploadingFinished(const QString&, const QString& progress) override {
        events << QStringLiteral("F ") + progress;
    }
    QStringList events;
    quint64 lastReceived = 0;
    quint64 lastTotal = 0;
};

class WifiUploadConnectionTest : public ::testing::Test {
protected:
    std::unique_ptr<WifiUploadConnection> connection(const QByteArray& body, QByteArray type = {},
                                                     QByteArray agent = {}) {
        WifiUploadConnection::Request request;
        request.contentType = type.isEmpty() ? wifitest::multipartType() : type;
        request.userAgent = agent;
        request.contentLength = quint64(body.size());
        auto made = std::make_unique<WifiUploadConnection>(request, temp_.path(), &recorder_);
        made->handleHTTPRequestBody();
        return made;
    }

    // Feeds the body in chunks cut at `cuts` (offsets), then whatever remains.
    static void feed(WifiUploadConnection& connection, const QByteArray& body,
                     const std::vector<qsizetype>& cuts) {
        qsizetype from = 0;
        for (const qsizetype cut : cuts) {
            connection.handleHTTPRequestBody(body.constData() + from, cut - from);
            from = cut;
        }
        connection.handleHTTPRequestBody(body.constData() + from, body.size() - from);
    }

    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    int filesLeft() const { return int(QDir(temp_.path()).entryList(QDir::Files).size()); }

    QTemporaryDir temp_;
    Recorder recorder_;
};

TEST_F(WifiUploadConnectionTest, TheMarkerIsFoundWhereverTheChunksSplitIt) {
    const QByteArray content = wifitest::patterned(300);
    const QByteArray body = fileBody("book.epub", content);
    const qsizetype marker = body.indexOf(QByteArray(QByteArray("\r\n--") + kBoundary), 250);
    const qsizetype headerEnd = body.indexOf("\r\n\r\n") + 4;
    // Every split from well before the marker to past it, and chunk sizes of 1 to 9 bytes.
    for (qsizetype cut = headerEnd + 1; cut < marker + 45; ++cut) {
        auto made = connection(body);
        feed(*made, body, {cut});
        ASSERT_TRUE(made->hasCompleteFile()) << "split at " << cut;
        EXPECT_EQ(contents(made->takeTempFile()), content) << "split at " << cut;
    }
    for (qsizetype size = 1; size < 10; ++size) {
        auto made = connection(body);
        std::vector<qsizetype> cuts;
        for (qsizetype at = size; at < body.size(); at += size) {
            cuts.push_back(at);
        }
        feed(*made, body, cuts);
        ASSERT_TRUE(made->hasCompleteFile()) << "chunks of " << size;
        EXPECT_EQ(contents(made->takeTempFile()), content) << "chunks of " << size;
        EXPECT_EQ(made->params().value(QStringLiteral("newfile")), QStringLiteral("book.epub"));
    }
}

TEST_F(WifiUploadConnectionTest, EventsGoStartedProgressFinishedAndNoneForAOneChunkBody) {
    const QByteArray body = fileBody("a.pdf", "0123456789");
    auto whole = connection(body);
    feed(*whole, body, {});
    EXPECT_EQ(recorder_.events, QStringList({"S a.pdf", "F 1.000000"}));

    recorder_.events.clear();
    auto parts = connection(body);
    feed(*parts, body, {body.size() / 2});
    ASSERT_EQ(recorder_.events.size(), 3);
    EXPECT_EQ(recorder_.events[0], QStringLiteral("S a.pdf"));
    EXPECT_EQ(recorder_.events[1],
              QStringLiteral("P ") + WifiUploadConnection::progressText(quint64(body.size() / 2),
                                                                        quint64(body.size())));
    EXPECT_EQ(recorder_.events[2], QStringLiteral("F 1.000000"));
    EXPECT_EQ(recorder_.lastReceived, quint64(body.size() / 2));
    EXPECT_EQ(recorder_.lastTotal, quint64(body.size()));
}

TEST_F(WifiUploadConnectionTest, MalformedOrRefusedBodiesKeepNoFile) {
    const QByteArray longHeader = QByteArray("--") + kBoundary +
                                  "\r\nContent-Disposition: form-data; name=\"newfile\"; "
                                  "filename=\"a.epub\"\r\nX-Pad: " +
                                  QByteArray(9000, 'x') + "\r\n\r\nbody\r\n--" + kBoundary + "--";
    const struct {
        const char* what;
        QByteArray body;
        int status;
    } cases[] = {
        {"no boundary line first", "garbage\r\n" + fileBody("a.epub", "x"), 400},
        {"no quoted file name",
         QByteArray("--") + kBoundary +
             "\r\nContent-Disposition: form-data; name=\"newfile\"\r\n\r\n" + "x\r\n--" +
             kBoundary + "--",
         400},
        {"part header over 8 KiB", longHeader, 400},
        {"a name with a slash", fileBody("../up.epub", "x"), 400},
        {"a name with a backslash", fileBody("a\\\\b.epub", "x"), 400},
        {"a dot-dot name", fileBody("..", "x"), 400},
        {"a control character", fileBody("a\x01.epub", "x"), 400},
        {"a name over 255 bytes", fileBody(QByteArray(252, 'n') + ".epub", "x"), 400},
        {"a kind the page does not take", fileBody("notes.txt", "x"), 415},
    };
    for (const auto& c : cases) {
        recorder_.events.clear();
        auto made = connection(c.body);
        feed(*made, c.body, {std::min<qsizetype>(4096, c.body.size() - 1)});
        EXPECT_EQ(made->failureStatus(), c.status) << c.what;
        EXPECT_FALSE(made->hasCompleteFile()) << c.what;
        EXPECT_TRUE(made->takeTempFile().isEmpty()) << c.what;
        EXPECT_EQ(filesLeft(), 0) << c.what;
        EXPECT_TRUE(recorder_.events.isEmpty()) << c.what;
    }
}

TEST_F(WifiUploadConnectionTest, ABodyCutBeforeTheMarkerIsNotHandedOverAndEndsItsUpload) {
    const QByteArray full = fileBody("cut.epub", wifitest::patterned(2000));
    const QByteArray cut =
        full.left(full.indexOf(QByteArray(QByteArray("\r\n--") + kBoundary), 100));
    auto made = connection(cut);
    feed(*made, cut, {1000});
    EXPECT_FALSE(made->hasCompleteFile());
    EXPECT_TRUE(made->takeTempFile().isEmpty());
    made.reset();
    EXPECT_EQ(filesLeft(), 0);
    EXPECT_EQ(recorder_.events.last(), QStringLiteral("F 1.000000"));

    // A connection that goes away in the middle also ends its upload and its file.
    recorder_.events.clear();
    auto gone = connection(full);
    feed(*gone, full.left(500), {});
    gone.reset();
    EXPECT_EQ(filesLeft(), 0);
    EXPECT_TRUE(recorder_.events.last().startsWith(QLatin1String("F ")));
}

TEST_F(WifiUploadConnectionTest, FormBodiesFillLowerCasedKeysAcrossChunks) {
    const QByteArray body = "_METHOD=delete&tmpfilename=/etc/passwd&newfile=a.epub&bad&x=1=2";
    auto made = connection(body, "application/x-www-form-urlencoded");
    feed(*made, body, {3, 11, 30});
    EXPECT_EQ(made->params().value(QStringLiteral("_method")), QStringLiteral("delete"));
    EXPECT_EQ(made->params().value(QStringLiteral("newfile")), QStringLiteral("a.epub"));
    EXPECT_FALSE(made->params().contains(QStringLiteral("x")));
    EXPECT_FALSE(made->isMultipart());
    // A form body never makes a file to hand over.
    EXPECT_TRUE(made->takeTempFile().isEmpty());
}

TEST_F(WifiUploadConnectionTest, BoundariesAndWindowsPathsAreReadAsBrowsersSendThem) {
    const struct {
        QByteArray type;
        QByteArray marker;
    } types[] = {
        {"multipart/form-data; boundary=abc", "--abc"},
        {"Multipart/Form-Data; BOUNDARY=\"q x\"", "--q x"},
        {"multipart/form-data; boundary=abc; charset=utf-8", "--abc"},
        {"multipart/form-data; boundary=abc,def", "--abc"},
        {"multipart/form-data", ""},
        {"text/plain; boundary=abc", ""},
    };
    for (const auto& t : types) {
        EXPECT_EQ(WifiUploadConnection::boundaryMarker(t.type), t.marker) << t.type.constData();
    }
    const QByteArray body = fileBody("C:\\\\Books\\\\old.epub", "x");
    auto explorer = connection(body, {}, "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; )");
    feed(*explorer, body, {});
    EXPECT_EQ(explorer->multipartFileName(), QStringLiteral("old.epub"));
    EXPECT_TRUE(explorer->hasCompleteFile());
}

} // namespace

} // namespace wifiuploadconnectiontest
