// The store server's audiobook as a reader meets it: listed in the store, its file named by
// the rights service, unpacked as a store book, and opened with its three tracks, the server's
// one named on the origin the book was asked on, downloaded and played from the cache.

#include "tests/readaloud/PlayerTestSupport.h"

#include "download/EpubUnZipperManager.h"
#include "epub/EPub.h"
#include "platform/core/Json.h"
#include "platform/core/OperationQueue.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/StoreServer.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <gtest/gtest.h>

namespace seededaudiobooktest {

using namespace playertest;

namespace {

// Compared whole with the names the store lists, so it has to match the server's seeded title
// exactly.
const QString kTitle = QString::fromUtf8("春晓（有声版）");

// A gateway call over plain HTTP with the device parameters and `body`; the reply's bytes.
QByteArray gateway(const testsupport::StoreServer& server, const QString& pathAndFunction,
                   const QVariantMap& body) {
    QUrlQuery form;
    for (const auto& [key, value] : {std::pair{"screen", "750*1334"},
                                     {"client", "iPhone"},
                                     {"os", "iPhone"},
                                     {"uuid", "device-1"},
                                     {"osVersion", "12.0"},
                                     {"clientVersion", "1.0.0"},
                                     {"appId", "1"},
                                     {"brand", "Apple"},
                                     {"model", "iPhone 6"},
                                     {"jsd", "launch-1"}}) {
        form.addQueryItem(QString::fromLatin1(key), QString::fromLatin1(value));
    }
    // The call's own arguments travel as one JSON text in a single form field, beside the device
    // parameters.
    form.addQueryItem(QStringLiteral("body"),
                      QString::fromUtf8(platform::Json::serialize(body).value));
    QNetworkRequest request(server.httpUrl().resolved(QUrl(pathAndFunction)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkAccessManager network;
    // Declared after `network` so that it is destroyed first: the manager owns its replies and
    // would otherwise delete this one before the unique_ptr does.
    std::unique_ptr<QNetworkReply> reply(
        network.post(request, form.toString(QUrl::FullyEncoded).toUtf8()));
    testsupport::waitUntil([&] { return reply->isFinished(); }, 15000);
    // Empty bytes after the 15 s limit. The reply's error is not looked at here, so an error
    // answer comes back with its body, unlike in fetch().
    return reply->isFinished() ? reply->readAll() : QByteArray();
}

QByteArray fetch(const QUrl& url) {
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    testsupport::waitUntil([&] { return reply->isFinished(); }, 15000);
    // A timeout or an error gives empty bytes, which fail the caller's check of the file's first
    // bytes instead of being saved as a book.
    return reply->isFinished() && reply->error() == QNetworkReply::NoError ? reply->readAll()
                                                                           : QByteArray();
}

// The store's book of that title among "guessYouLike" (every store book, a page at a time),
// or 0.
qint64 storeBookId(const testsupport::StoreServer& server, const QString& title) {
    constexpr int kPageSize = 100;
    // Bounds the search to 10 pages of 100, that is 1000 books, even if the server keeps sending
    // full pages.
    constexpr int kMostPages = 10;
    for (int page = 1; page <= kMostPages; ++page) {
        const QVariantList books =
            platform::Json::parseObject(
                gateway(server, QStringLiteral("/client.action?functionId=guessYouLike"),
                        {{QStringLiteral("currentPage"), page},
                         {QStringLiteral("pageSize"), kPageSize}}))
                .value.value(QStringLiteral("resultList"))
                .toList();
        for (const QVariant& item : books) {
            const QVariantMap book = item.toMap();
            if (book.value(QStringLiteral("name")).toString() == title) {
                return book.value(QStringLiteral("ebookId")).toLongLong();
            }
        }
        // A page that is not full is the last one: 230 books come as 100, 100 and 30, and the loop
        // ends after the third. With exactly 200, the empty third page ends it.
        if (books.size() < kPageSize) {
            break;
        }
    }
    return 0;
}

} // namespace

// Each step feeds the next: the listed id gets the address, the address the bytes, the bytes the
// unpacked folder, and the folder the tracks. The steps the rest depends on are therefore ASSERTs,
// which end the case at the first broken link.
TEST(SeededAudiobook, TheStoreListsItAndItOpensWithItsTracks) {
    testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // The same name goes to the rights service as `userId` below, so change both together.
    datatest::setCurrentUserPin(QStringLiteral("reader"));
    const qint64 bookId = storeBookId(server, kTitle);
    ASSERT_GT(bookId, 0);

    // The rights service names its file; the file is a book for this origin.
    const QVariantMap content =
        platform::Json::parseObject(
            gateway(server, QStringLiteral("/rights/client.action?functionId=getContent"),
                    {{QStringLiteral("ebookId"), bookId},
                     {QStringLiteral("userId"), QStringLiteral("reader")},
                     {QStringLiteral("orderId"), QString()},
                     {QStringLiteral("uuid"), QStringLiteral("device-1")}}))
            .value;
    // A reply without an address gives an empty QUrl, which is not valid, and the failure then
    // prints the whole reply.
    const QUrl address(content.value(QStringLiteral("ebookAddress")).toString());
    ASSERT_TRUE(address.isValid()) << platform::Json::serialize(content).value.toStdString();
    const QByteArray file = fetch(address);
    // These four bytes open a ZIP archive's first entry, and an epub is a ZIP, so an empty or
    // textual answer stops here.
    ASSERT_TRUE(file.startsWith("PK\x03\x04"));

    auto model = std::make_shared<BookModel>();
    model->setBookID(bookId);
    model->setTitle(kTitle);
    // QFile creates the file but not its folders.
    QDir().mkpath(QFileInfo(model->fileFullPath()).absolutePath());
    {
        // The inner scope closes the file, and so flushes it, before the unzipper reads it.
        QFile out(model->fileFullPath());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(file), file.size());
    }
    const auto unzipper = EpubUnZipperManager::create();
    unzipper->unzipBookModel(model, true);
    // Unpacking runs on a queue, so it has to finish before the EPub looks for the unpacked
    // folder. The event run after it delivers what the work posted to this thread.
    unzipper->unzippedQueue().waitUntilAllOperationsAreFinished();
    testsupport::processEvents();
    const QString path = model->fileFullPath();
    auto epub = EPub::initWithEPubPath(path, model, nullptr);
    ASSERT_TRUE(QFileInfo(epub->unzippedDirPath()).isDir())
        << epub->unzippedDirPath().toStdString();
    epub->parse();

    platform::Window window;
    window.makeKeyAndVisible();
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    Recorder recorder;
    ReadAudioPlayManager& player = ReadAudioPlayManager::sharedInstance();
    player.setupTrackListWithEpub(epub);
    player.setDelegate(&recorder);
    const auto& tracks = player.allTrackList();
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_TRUE(tracks[0]->isLocal());
    EXPECT_TRUE(tracks[1]->isLocal());
    // The expected address is built from the same httpUrl() that gateway() posts to, so the check
    // holds whatever port the server got.
    EXPECT_EQ(tracks[2]->srcURL(),
              server.httpUrl().resolved(QUrl(QStringLiteral("/media/seed-track.mp3"))));

    // The server's track downloads, then plays from the cache.
    const QString remote = tracks[2]->trackID();
    // Holds only while the track is not in the cache yet, so it comes before the download.
    ASSERT_TRUE(player.isNeedDownloadTrack(remote));
    player.downloadTrack(remote);
    // The first event is the "will" and the second the outcome. A failure would also make two,
    // which is why the last event is compared and not just counted.
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.events.size() >= 2; }, 15000));
    EXPECT_EQ(recorder.events.back(), QStringLiteral("did ") + remote);
    player.playTrack(remote);
    ASSERT_TRUE(testsupport::waitUntil([&] { return player.currentTrackDuration() > 0; }, 10000));
    // Accepts 3.8 to 4.2 s, as an MP3's measured length need not match its nominal one exactly.
    EXPECT_NEAR(player.currentTrackDuration(), 4.0, 0.2);
    // The player outlives this case while `recorder` and `window` are locals, so it is unloaded
    // before they go.
    player.unload();
    platform::Reachability::shared().setOverride(std::nullopt);
}

} // namespace seededaudiobooktest
