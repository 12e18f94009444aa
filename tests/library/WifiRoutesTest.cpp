// The Wi-Fi upload page's routes with a real client on 127.0.0.1: listing, showing, uploading,
// progress and deleting, and the requests that must be refused.

#include "tests/library/WifiPageFixture.h"

#include "library/wifi/WifiHTTPServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

namespace wifiroutestest {

namespace {

using namespace wifitest;

QJsonObject jsonObject(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

TEST_F(WifiPageTest, FilesListsTheDocumentsInAnyCaseWithTheTextHeaders) {
    addDocument(QStringLiteral("old.epub"), "old");
    testsupport::testClock().advance(1000);
    addDocument(QStringLiteral("new.pdf"), "newer");
    open();
    for (const QByteArray& path : {QByteArray("/files"), QByteArray("/FILES")}) {
        const Reply reply = get(port_, path);
        EXPECT_EQ(reply.status, 200) << path.constData();
        EXPECT_EQ(reply.header("content-type"), "text/plain; charset=utf-8");
        EXPECT_EQ(reply.header("cache-control"), "private, max-age=0, must-revalidate");
        EXPECT_EQ(reply.header("content-length").toLongLong(), reply.body.size());
        EXPECT_EQ(reply.header("connection"), "close");
        const QJsonArray files = QJsonDocument::fromJson(reply.body).array();
        ASSERT_EQ(files.size(), 2);
        EXPECT_EQ(files[0].toObject().value("name").toString(), QStringLiteral("new.pdf"));
        EXPECT_EQ(files[0].toObject().value("id").toString(), QStringLiteral("0"));
        EXPECT_EQ(files[0].toObject().value("filesize").toString(), QStringLiteral("5"));
        EXPECT_EQ(files[1].toObject().value("name").toString(), QStringLiteral("old.epub"));
    }
}

TEST_F(WifiPageTest, ShowSendsListedFilesWithRangesAndNothingElse) {
    addDocument(QStringLiteral("book.epub"), "0123456789");
    addDocument(QStringLiteral("notes.txt"), "text");
    open();
    const Reply whole = get(port_, "/files/book.epub");
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, "0123456789");
    EXPECT_EQ(whole.header("content-type"), "application/epub+zip");

    Request range;
    range.path = "/files/book.epub";
    range.add("Range", "bytes=2-5");
    const Reply part = exchange(port_, range);
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, "2345");

    const struct {
        const char* path;
        int status;
    } refused[] = {
        {"/files.json", 404},           // the name "json", not listed
        {"/files/notes.txt", 404},      // listed, but not a kind the page serves
        {"/files/missing.epub", 404},   // not listed
        {"/files/..%2Fbook.epub", 404}, // not one component
        {"/progress/missing.epub", 404},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(get(port_, r.path).status, r.status) << r.path;
    }
}

TEST_F(WifiPageTest, OnlyHttp11IsServed) {
    open();
    Request old;
    old.version = "HTTP/1.0";
    EXPECT_EQ(exchange(port_, old).status, 505);
    Request upload = wifitest::upload("a.epub", "x");
    upload.version = "HTTP/1.0";
    EXPECT_EQ(exchange(port_, upload).status, 505);
    EXPECT_EQ(get(port_, "/files").status, 200);
}

TEST_F(WifiPageTest, AnUploadOfSeveralMegabytesArrivesWholeWithItsNotifications) {
    DocResourceServerVC* page = open();
    // A size that puts the closing marker across the server's 4 KiB reads.
    const QByteArray content = patterned(6 * 1024 * 1024 + 4093);
    const Reply reply = exchange(port_, upload("big.epub", content));
    EXPECT_EQ(reply.status, 302);
    EXPECT_EQ(reply.header("location"), "/");
    ASSERT_TRUE(until([&] { return !receiver_.added.empty(); }));
    EXPECT_TRUE(documentBytes(QStringLiteral("big.epub")) == content);
    settle();
    const QStringList names = postedNames();
    ASSERT_GE(names.size(), 3);
    EXPECT_EQ(names.first(), QStringLiteral("UploadingStarted"));
    EXPECT_EQ(names.last(), QStringLiteral("UploadingFinished"));
    EXPECT_TRUE(names.contains(QStringLiteral("UploadingProgress")));
    EXPECT_EQ(names.at(names.size() - 2), QStringLiteral("UploadingProgress"));
    EXPECT_EQ(posted_.front().userInfo.value("filename").toString(), QStringLiteral("big.epub"));
    EXPECT_EQ(tempFilesLeft(), 0);
    EXPECT_EQ(page->fileNameAtIndex(0), QStringLiteral("big.epub"));
    EXPECT_TRUE(page->progressView()->isHidden() || page->progressView()->alpha() == 0);
}

TEST_F(WifiPageTest, ASmallUploadHasNoProgress) {
    open();
    EXPECT_EQ(exchange(port_, upload("small.pdf", "%PDF-1.4 tiny")).status, 302);
    ASSERT_TRUE(until([&] { return !receiver_.added.empty(); }));
    settle();
    EXPECT_EQ(postedNames(), QStringList({"UploadingStarted", "UploadingFinished"}));
}

TEST_F(WifiPageTest, ProgressTellsThePageCountersDuringAnUploadAndTheSizeAfter) {
    DocResourceServerVC* page = open();
    const QByteArray content = patterned(6000);
    const Request request = upload("slow.epub", content);
    const QByteArray bytes = request.bytes(port_);
    const qsizetype bodyStart = bytes.indexOf("\r\n\r\n") + 4;
    const quint64 total = quint64(request.body.size());

    Connection connection(port_);
    connection.send(bytes.left(bodyStart + 1000));
    ASSERT_TRUE(until([&] { return page->receivedByte() > 0; }));
    // Half the body: the banner shows 50.00%.
    testsupport::testClock().advance(100);
    connection.send(bytes.mid(bodyStart + 1000, qsizetype(total / 2) - 1000));
    ASSERT_TRUE(until([&] { return page->receivedByte() == total / 2; }));
    EXPECT_FALSE(page->progressView()->isHidden());
    EXPECT_EQ(page->progressView()->progressLbl()->text(), QStringLiteral("50.00%"));
    EXPECT_EQ(page->progressView()->filenameLbl()->text(), QStringLiteral("slow.epub"));

    const QJsonObject during = jsonObject(get(port_, "/progress/slow.epub").body);
    EXPECT_EQ(during.value("filename").toString(), QStringLiteral("slow.epub"));
    EXPECT_EQ(during.value("uploaded").toString(), QString::number(total / 2));
    EXPECT_EQ(during.value("total").toString(), QString::number(total));

    connection.send(bytes.mid(bodyStart + qsizetype(total / 2)));
    EXPECT_EQ(connection.reply().status, 302);
    ASSERT_TRUE(until([&] { return !receiver_.added.empty(); }));
    const QJsonObject after = jsonObject(get(port_, "/progress/slow.epub").body);
    EXPECT_EQ(after.value("uploaded").toString(), QString::number(content.size()));
    EXPECT_EQ(after.value("total").toString(), QString::number(content.size()));
}

TEST_F(WifiPageTest, PercentEscapesInPathsAreDecodedOnce) {
    addDocument(QStringLiteral("%.epub"), "percent");
    addDocument(QStringLiteral("%25.epub"), "literal");
    open();
    EXPECT_EQ(get(port_, "/files/%25.epub").body, "percent");
    EXPECT_EQ(get(port_, "/files/%2525.epub").body, "literal");
    EXPECT_EQ(jsonObject(get(port_, "/progress/%25.epub").body).value("filename").toString(),
              QStringLiteral("%.epub"));
}

TEST_F(WifiPageTest, DeleteHandsTheListedDocumentToTheReceiverAndAlwaysAnswersEmpty) {
    addDocument(QStringLiteral("gone.epub"), "x");
    open();
    const Reply listed = exchange(port_, deletion("/files/gone.epub"));
    EXPECT_EQ(listed.status, 200);
    EXPECT_TRUE(listed.body.isEmpty());
    EXPECT_EQ(listed.header("content-type"), "text/plain; charset=utf-8");
    ASSERT_TRUE(until([&] { return !receiver_.deletedDocuments.isEmpty(); }));
    EXPECT_EQ(receiver_.deletedDocuments, QStringList({"gone.epub"}));

    const Reply missing = exchange(port_, deletion("/files/never.epub"));
    EXPECT_EQ(missing.status, 200);
    EXPECT_TRUE(missing.body.isEmpty());
    EXPECT_EQ(exchange(port_, deletion("/files")).status, 404);
    EXPECT_EQ(exchange(port_, deletion("/progress/gone.epub")).status, 405);
    Request put;
    put.method = "PUT";
    put.body = "x";
    EXPECT_EQ(exchange(port_, put).status, 405);
    settle();
    EXPECT_EQ(receiver_.deletedDocuments.size(), 1);
}

TEST_F(WifiPageTest, WithoutADelegateReadsAreNotFoundAndWritesUnavailable) {
    QTemporaryDir temp;
    WifiHTTPServer server;
    WifiHTTPServer::Settings settings;
    settings.address = QStringLiteral("127.0.0.1");
    settings.port = port_;
    settings.tempFolder = temp.path();
    ASSERT_TRUE(server.start(settings));
    EXPECT_EQ(get(port_, "/files").status, 404);
    EXPECT_EQ(get(port_, "/files/a.epub").status, 404);
    EXPECT_EQ(get(port_, "/progress/a.epub").status, 404);
    EXPECT_EQ(exchange(port_, deletion("/files/a.epub")).status, 503);
    EXPECT_EQ(exchange(port_, upload("a.epub", "x")).status, 503);
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(server.stop());
}

TEST_F(WifiPageTest, LeavingStopsTheServerAndReturningServesTheSamePort) {
    DocResourceServerVC* page = open();
    EXPECT_TRUE(page->isRunning());
    EXPECT_EQ(get(port_, "/files").status, 200);
    close();
    EXPECT_FALSE(page->isRunning());
    EXPECT_FALSE(Connection(port_).isConnected());
    reopen();
    EXPECT_TRUE(page->isRunning());
    EXPECT_EQ(page->urlLbl()->text(), QStringLiteral("127.0.0.1:%1").arg(port_));
    EXPECT_EQ(get(port_, "/files").status, 200);
}

// ---- Requests that abuse the routes ----

TEST_F(WifiPageTest, OtherSitesAndOtherHostNamesAreRefused) {
    addDocument(QStringLiteral("keep.epub"), "x");
    open();
    const struct {
        const char* what;
        QByteArray origin;
        QByteArray referer;
        int status;
    } posts[] = {
        {"another site's page", "http://evil.example", "", 403},
        {"a page on another port", "http://127.0.0.1:1", "", 403},
        {"no origin and no referer", "-", "", 403},
        {"another site as referer", "-", "http://evil.example/x", 403},
        {"an https origin", "https://127.0.0.1:" + QByteArray::number(port_), "", 403},
    };
    for (const auto& p : posts) {
        Request request = deletion("/files/keep.epub");
        request.origin = p.origin;
        if (!p.referer.isEmpty()) {
            request.add("Referer", p.referer);
        }
        EXPECT_EQ(exchange(port_, request).status, p.status) << p.what;
        Request up = upload("evil.epub", "x");
        up.origin = p.origin;
        EXPECT_EQ(exchange(port_, up).status, p.status) << p.what;
    }
    Request ownReferer = deletion("/files/never.epub");
    ownReferer.origin = "-";
    ownReferer.add("Referer", "http://127.0.0.1:" + QByteArray::number(port_) + "/");
    EXPECT_EQ(exchange(port_, ownReferer).status, 200);

    Request rebound;
    rebound.host = "evil.example:" + QByteArray::number(port_);
    EXPECT_EQ(exchange(port_, rebound).status, 403);
    rebound.path = "/";
    EXPECT_EQ(exchange(port_, rebound).status, 403);
    settle();
    EXPECT_TRUE(receiver_.deletedDocuments.isEmpty());
    EXPECT_TRUE(receiver_.added.empty());
}

TEST_F(WifiPageTest, AFormBodyCannotNameTheFileToMove) {
    const qint64 kept = addDocument(QStringLiteral("private.epub"), "mine");
    ASSERT_GT(kept, 0);
    const QString other = platform::Paths::privateDocuments() + QStringLiteral("/secret.epub");
    QDir().mkpath(platform::Paths::privateDocuments());
    QFile secret(other);
    secret.open(QIODevice::WriteOnly);
    secret.write("secret");
    secret.close();
    open();
    Request forged;
    forged.method = "POST";
    forged.body = "newfile=stolen.epub&tmpfilename=" + QFile::encodeName(other);
    forged.add("Content-Type", "application/x-www-form-urlencoded");
    EXPECT_EQ(exchange(port_, forged).status, 400);
    settle();
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_FALSE(QFile::exists(platform::Paths::documents() + QStringLiteral("/stolen.epub")));
    EXPECT_TRUE(receiver_.added.empty());
}

TEST_F(WifiPageTest, UploadedNamesStayOneComponentOfAKindThePageTakes) {
    open();
    const struct {
        QByteArray name;
        int status;
    } cases[] = {
        {"../escape.epub", 400},
        {"a/b.epub", 400},
        {"a\\\\b.epub", 400},
        {"", 400},
        {".", 400},
        {"..", 400},
        {"tab\t.epub", 400},
        {QByteArray(260, 'n'), 400},
        {"notes.txt", 415},
        {"font.ttf", 415},
        {"noext", 415},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(exchange(port_, upload(c.name, "x")).status, c.status) << c.name.constData();
    }
    Request otherField = upload("ok.epub", "x");
    otherField.body = fileBody("ok.epub", "x", "file");
    EXPECT_EQ(exchange(port_, otherField).status, 400);
    settle();
    EXPECT_TRUE(receiver_.added.empty());
    EXPECT_EQ(QDir(platform::Paths::documents()).entryList(QDir::Files).size(), 0);
    EXPECT_EQ(tempFilesLeft(), 0);
}

TEST_F(WifiPageTest, LengthsAreSixtyFourBitAndOnlyACompleteBodyIsHandedOver) {
    open();
    // Far more than any disk: refused before a byte is read.
    Request huge = upload("huge.epub", "x");
    huge.contentLength = QByteArray::number(Q_UINT64_C(1) << 62);
    EXPECT_EQ(exchange(port_, huge).status, 413);

    // 2^32 + 100 is not 100: the 100 bytes sent are not the whole body.
    Request wrapped = upload("wrapped.epub", "");
    wrapped.body = wrapped.body.left(100);
    wrapped.contentLength = QByteArray::number((Q_UINT64_C(1) << 32) + 100);
    Connection connection(port_);
    connection.send(wrapped.bytes(port_));
    connection.shutdownWrite();
    const int status = connection.reply().status;
    EXPECT_TRUE(status == 400 || status == 413 || status == 0) << status;

    // A body cut before the marker that ends the file.
    Request cut = upload("cut.epub", patterned(5000));
    cut.body = cut.body.left(cut.body.indexOf(QByteArray(QByteArray("\r\n--") + kBoundary), 100));
    EXPECT_EQ(exchange(port_, cut).status, 400);

    Request chunked = upload("chunked.epub", "x");
    chunked.withLength = false;
    chunked.add("Transfer-Encoding", "chunked");
    EXPECT_EQ(exchange(port_, chunked).status, 411);

    settle();
    EXPECT_TRUE(receiver_.added.empty());
    EXPECT_TRUE(QDir(platform::Paths::documents()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(until([] { return tempFilesLeft() == 0; }));
}

TEST_F(WifiPageTest, ANameAlreadyInDocumentsKeepsItsFileAndLeavesNoTemporaryFile) {
    addDocument(QStringLiteral("same.epub"), "first");
    open();
    EXPECT_EQ(exchange(port_, upload("same.epub", "second")).status, 302);
    settle();
    ASSERT_TRUE(until([] { return tempFilesLeft() == 0; }));
    EXPECT_EQ(documentBytes(QStringLiteral("same.epub")), "first");
    EXPECT_TRUE(receiver_.added.empty());
    EXPECT_EQ(RXDBManager::sharedInstance().allDocumentsOrderByAddDt().size(), 1u);
}

TEST_F(WifiPageTest, FontModeTakesFontsAndListsOnlyTheUsersOwn) {
    RXDBManager::sharedInstance().initialDownloadableFonts();
    DocResourceServerVC* page = open(true);
    EXPECT_EQ(page->title(), QStringLiteral("上传字体"));
    EXPECT_EQ(get(port_, "/files").body, "[]");
    EXPECT_EQ(exchange(port_, upload("book.epub", "x")).status, 415);
    EXPECT_EQ(exchange(port_, upload("Serif.TTF", "font bytes")).status, 302);
    ASSERT_TRUE(until([&] { return !receiver_.fontNames.isEmpty(); }));
    EXPECT_EQ(receiver_.fontNames, QStringList({"Serif.TTF"}));
    EXPECT_EQ(tempFilesLeft(), 0);
    ReaderFont font;
    font.setPath(QStringLiteral("Serif.TTF"));
    QFile placed(font.fullPath());
    ASSERT_TRUE(placed.open(QIODevice::ReadOnly));
    EXPECT_EQ(placed.readAll(), "font bytes");
}

} // namespace

namespace {

using namespace wifitest;

TEST_F(WifiPageTest, TheBrowserFrontEndIsServedForEachMode) {
    open();
    const Reply page = get(port_, "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("name=\"newfile\""));
    EXPECT_TRUE(get(port_, "/upload.js").body.contains("_method=delete"));
    EXPECT_TRUE(get(port_, "/mode.js").body.contains(".epub,.pdf"));
    EXPECT_NE(get(port_, "/../zozuru.sql").status, 200);
    close();
    window_.reset();
    port_ = freePort();
    open(true);
    EXPECT_EQ(get(port_, "/").status, 200);
    EXPECT_TRUE(get(port_, "/mode.js").body.contains(".ttf,.otf"));
}

} // namespace

} // namespace wifiroutestest
