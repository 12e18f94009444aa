// The splash pictures: asked for on Wi-Fi only, 5 s later; the entry list archived when it
// changed, with the display index at its last entry; one picture file per entry, named by
// its integer id and fetched only while missing. Against the store server on loopback.

#include "tests/bookshelf/BookshelfSyncSupport.h"

#include "src/account/AccountNotifications.h"
#include "src/app/SplashScreenVC.h"
#include "src/data/ArchivedCacheFiles.h"
#include "src/data/RXDBManager.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace bookshelfsyncsplashtest {

namespace {

using namespace synctest;

constexpr char kSplashFunction[] = "startScreenV2";
constexpr char kPhone[] = "2";

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class BookshelfSyncSplashTest : public SyncServerTest {
protected:
    int splashRequests() const { return int(bodiesOf(kSplashFunction).size()); }

    // The ids of the pictures the server was asked for, oldest first.
    QStringList pictureRequests() const {
        QStringList ids;
        for (const QVariant& entry : server.requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("path")).toString() == u"/splash/picture") {
                ids.append(map.value(QStringLiteral("fields"))
                               .toMap()
                               .value(QStringLiteral("id"))
                               .toString());
            }
        }
        return ids;
    }

    // Refreshes now on Wi-Fi and waits for the reply to be handled.
    void refresh(int requestsBefore) {
        manager().updateSplashScreen(std::nullopt);
        advance(BookshelfSyncManager::kSplashDelayMs);
        ASSERT_TRUE(settle([&] { return splashRequests() > requestsBefore; }));
    }

    static QString cachePath() {
        return RXDBManager::getCacheFilePath(text(archivedcache::kSplashFile));
    }
    static QVariant cachedEntries() {
        return platform::KeyedUnarchiver::unarchiveObjectWithFile(cachePath());
    }
    static qint64 displayIndex() {
        return platform::UserDefaults::standard().integerForKey(
            text(SplashScreenVC::kLastDisplayRowIdxKey));
    }
    static QString picturesFolder() {
        return RXDBManager::getPrivateDocumentFilePath(text(archivedcache::kSplashPictures));
    }

    QString pictureUrl(qint64 id, bool secure = true) const {
        return (secure ? server.httpsUrl() : server.httpUrl()).toString() +
               QStringLiteral("/splash/picture?id=%1").arg(id);
    }
    QByteArray entryJson(qint64 id, const char* adText) const {
        return QStringLiteral(R"({"id":%1,"url":"%2","adText":"%3","adTextLeftPercent":10,)"
                              R"("adTextTopPercent":70,"shownFrom":"2026-01-01"})")
            .arg(id)
            .arg(pictureUrl(id))
            .arg(text(adText))
            .toUtf8();
    }
};

TEST_F(BookshelfSyncSplashTest, OnlyWifiAsksForTheSplashFiveSecondsLater) {
    setReach(Reach::ReachableViaWWAN);
    manager().updateSplashScreen(std::nullopt);
    advance(BookshelfSyncManager::kSplashDelayMs);

    setReach(Reach::ReachableViaWiFi);
    manager().updateSplashScreen(std::nullopt);
    advance(BookshelfSyncManager::kSplashDelayMs - 1);
    flushSplashQueue();
    ASSERT_TRUE(settle([] { return true; }));
    EXPECT_EQ(splashRequests(), 0);
    advance(1);
    ASSERT_TRUE(settle([&] { return splashRequests() >= 1; }));
    EXPECT_EQ(bodiesOf(kSplashFunction).front().value(QStringLiteral("clientPlatform")),
              text(kPhone));

    // Wi-Fi lost within the 5 s: nothing is asked. The queue runs its blocks in order, so the
    // request that follows shows that the one before it sent nothing.
    manager().updateSplashScreen(std::nullopt);
    advance(2000);
    setReach(Reach::ReachableViaWWAN);
    advance(BookshelfSyncManager::kSplashDelayMs - 2000);
    flushSplashQueue();
    setReach(Reach::ReachableViaWiFi);
    refresh(1);
    EXPECT_EQ(splashRequests(), 2);
    // The seeded entries came with pictures on the server, all fetched.
    ASSERT_TRUE(settle([&] {
        return QFileInfo::exists(BookshelfSyncManager::splashPicturePath(1)) &&
               QFileInfo::exists(BookshelfSyncManager::splashPicturePath(2));
    }));
    EXPECT_TRUE(readFile(BookshelfSyncManager::splashPicturePath(1)).startsWith("\x89PNG"));
    EXPECT_EQ(displayIndex(), 1);
}

TEST_F(BookshelfSyncSplashTest, AVisitorsPicturesAreAskedForAtLaunchAndATabletAsksForItsOwn) {
    UserPinProvider::install(std::make_shared<Reader>(QString()));
    ASSERT_TRUE(platform::DeviceProfile::setCurrent(QStringLiteral("tablet")));
    manager();
    advance(BookshelfSyncManager::kSplashDelayMs);
    ASSERT_TRUE(settle([&] { return splashRequests() >= 1; }));
    EXPECT_EQ(bodiesOf(kSplashFunction).front().value(QStringLiteral("clientPlatform")),
              QStringLiteral("3"));
    platform::DeviceProfile::resetCurrent();
}

TEST_F(BookshelfSyncSplashTest, OnlyTheFirstLoginFailureThatAsksRefreshesThePictures) {
    const QString failed = text(QVMsgUserLoginFailed);
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    manager();
    const int observers = center.observerCount(failed);

    // Wi-Fi lost meanwhile: no request, and the observer stays.
    center.post(failed);
    advance(2000);
    setReach(Reach::ReachableViaWWAN);
    advance(BookshelfSyncManager::kSplashDelayMs - 2000);
    flushSplashQueue();
    setReach(Reach::ReachableViaWiFi);
    EXPECT_EQ(center.observerCount(failed), observers);

    center.post(failed);
    advance(BookshelfSyncManager::kSplashDelayMs);
    ASSERT_TRUE(settle([&] { return splashRequests() >= 1; }));
    EXPECT_EQ(center.observerCount(failed), observers - 1);

    center.post(failed);
    advance(BookshelfSyncManager::kSplashDelayMs);
    refresh(1);
    EXPECT_EQ(splashRequests(), 2);
}

TEST_F(BookshelfSyncSplashTest, TheListIsStoredWhenItChangesAndPicturesFetchedWhileMissing) {
    const QByteArray both = QByteArray("[" + entryJson(1, "一") + "," + entryJson(2, "二") + "]");
    ASSERT_TRUE(server.setSplashReply(text(kPhone), both));
    refresh(0);
    ASSERT_TRUE(settle([&] { return pictureRequests().size() >= 2; }));
    const QVariant stored = cachedEntries();
    ASSERT_EQ(stored.toList().size(), 2);
    // Entries are kept as the server sent them, keys the app does not read too.
    EXPECT_EQ(stored.toList().front().toMap().value(QStringLiteral("shownFrom")),
              QStringLiteral("2026-01-01"));
    EXPECT_EQ(displayIndex(), 1);

    // The same list again: nothing is written, but a missing picture is fetched again and a
    // present one is not.
    ASSERT_TRUE(platform::UserDefaults::standard().setInteger(
        7, text(SplashScreenVC::kLastDisplayRowIdxKey)));
    ASSERT_TRUE(QFile::remove(BookshelfSyncManager::splashPicturePath(2)));
    ASSERT_TRUE(writeFile(BookshelfSyncManager::splashPicturePath(1), "kept"));
    ASSERT_TRUE(server.clearRequestLog());
    refresh(0);
    ASSERT_TRUE(
        settle([&] { return QFileInfo::exists(BookshelfSyncManager::splashPicturePath(2)); }));
    EXPECT_EQ(displayIndex(), 7);
    EXPECT_EQ(pictureRequests(), QStringList{QStringLiteral("2")});
    EXPECT_EQ(readFile(BookshelfSyncManager::splashPicturePath(1)), QByteArray("kept"));

    // Another list replaces it.
    ASSERT_TRUE(server.setSplashReply(text(kPhone), QByteArray("[" + entryJson(2, "二") + "]")));
    refresh(1);
    EXPECT_EQ(cachedEntries().toList().size(), 1);
    EXPECT_EQ(displayIndex(), 0);

    // No "screenPics": an archive of nothing, the index at -1, nothing fetched.
    ASSERT_TRUE(server.setSplashReply(text(kPhone), std::nullopt));
    ASSERT_TRUE(server.clearRequestLog());
    refresh(0);
    EXPECT_TRUE(QFileInfo::exists(cachePath()));
    EXPECT_NE(cachedEntries().typeId(), QMetaType::QVariantList);
    EXPECT_EQ(displayIndex(), -1);
    EXPECT_TRUE(pictureRequests().isEmpty());
}

TEST_F(BookshelfSyncSplashTest, PicturesAreNamedByIntegerIdsAndFetchedOnlyFromTheWeb) {
    const auto entry = [](const QVariant& id, const QVariant& url) {
        QVariantMap map{{QStringLiteral("id"), id}};
        if (url.isValid()) {
            map.insert(QStringLiteral("url"), url);
        }
        return QVariant(map);
    };
    QVariantMap withLocal = entry(13, pictureUrl(13)).toMap();
    withLocal.insert(text(SplashScreenVC::kLocalKey), QStringLiteral("/etc/hostname"));
    const QVariantList entries{
        entry(QStringLiteral("../../escape"), pictureUrl(5)),
        entry(QStringLiteral("7"), pictureUrl(7, false)),
        entry(8.0, pictureUrl(8)),
        entry(9, QStringLiteral("file:///etc/hostname")),
        entry(10, QStringLiteral("ftp://127.0.0.1/picture.png")),
        entry(11, QString()),
        entry(12, QVariant()),
        withLocal,
        // The server has no picture 0: the failed download leaves no file.
        entry(14, pictureUrl(0)),
    };
    manager().handleSplashes(entries);
    ASSERT_TRUE(settle([&] { return pictureRequests().size() >= 4; }));

    QStringList files = QDir(picturesFolder()).entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files, (QStringList{QStringLiteral("13"), QStringLiteral("7"), QStringLiteral("8")}));
    EXPECT_TRUE(readFile(BookshelfSyncManager::splashPicturePath(7)).startsWith("\x89PNG"));
    QStringList asked = pictureRequests();
    asked.sort();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("0"), QStringLiteral("13"), QStringLiteral("7"),
                                  QStringLiteral("8")}));
    EXPECT_FALSE(QFileInfo::exists(
        QFileInfo(picturesFolder() + QStringLiteral("/../../escape")).absoluteFilePath()));
    // A picture path handed out by the database is never taken from the server.
    const QVariantList stored = cachedEntries().toList();
    ASSERT_EQ(stored.size(), entries.size());
    EXPECT_FALSE(stored.at(7).toMap().contains(text(SplashScreenVC::kLocalKey)));
}

} // namespace

} // namespace bookshelfsyncsplashtest
