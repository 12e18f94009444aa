// The settings screen without a server: the cache size in its units, clearing every cache it
// lists (and saying what could not be deleted), the push switch, and a visitor's rows.

#include "src/app/RemoteNotificationsManager.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"
#include "src/net/ServerReply.h"
#include "src/settings/MessagePushCell.h"
#include "src/settings/SettingVC.h"
#include "src/settings/SwitchAccountCell.h"

#include "platform/components/ImageCache.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpDiskCache.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/sdk/push/PushClient.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/Switch.h"

#include "tests/account/MeTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace settingcachestest {

using namespace metest;

namespace {

// A reader whose keyword caches are named after the pin.
class Reader : public UserPinProvider {
public:
    QString currentUserPin() const override { return QStringLiteral("reader1"); }
};

// Makes any parent folders first, so a test can name a nested path straight away. The file is
// exactly `bytes` long, which is what makes the totals below predictable. The assertion returns
// from this helper alone: a failed open is recorded, but the calling test runs on.
void writeFile(const QString& path, qint64 bytes) {
    platform::Paths::ensureDirectory(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(QByteArray(bytes, 'x'));
}

// Only puts the path together; nothing is created, so it serves both for writing a file and for
// checking that it is gone.
QString caches(const QString& name) {
    return platform::Paths::caches() + u'/' + name;
}

QString privateDocuments(const QString& name) {
    return platform::Paths::privateDocuments() + u'/' + name;
}

// A file its folder cannot lose: immutable as root, in a read-only folder otherwise. Undone
// when the object goes, so that the case's home can be removed.
class Undeletable {
public:
    // The file has to be written before it is protected, because neither an immutable file nor a
    // read-only folder would take it afterwards.
    Undeletable(const QString& path, qint64 bytes)
        : path_(path)
        , folder_(QFileInfo(path).absolutePath()) {
        writeFile(path, bytes);
        // Deleting an entry needs write permission on its folder, and root is not held back by
        // permission bits, hence the inode flag for root. Other users normally may not set that
        // flag. They keep read and execute on the folder, so its files can still be listed and
        // measured.
        protected_ = ::geteuid() == 0
                         ? setImmutable(true)
                         : QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner);
    }
    ~Undeletable() {
        // The same user test as in the constructor picks the matching undo. Left immutable, the
        // file could not be removed even by root.
        if (::geteuid() == 0) {
            setImmutable(false);
        } else {
            QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }
    // False when the protection did not take, for example on a file system without inode flags. A
    // case has to ask before it relies on the file staying.
    bool isProtected() const { return protected_; }

private:
    // Reads the present flags, changes one bit and writes them back, so the file's other flags
    // survive. A failed open or a failed ioctl gives false.
    bool setImmutable(bool on) {
        // Opening for reading is enough for the ioctl, and is needed to undo it: an immutable file
        // cannot be opened for writing.
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QString path_;
    QString folder_;
    bool protected_ = false;
};

class SettingCaches : public ::testing::Test {
protected:
    void SetUp() override {
        platform::HttpDiskCache::followAppHome();
        UserPinProvider::install(std::make_shared<Reader>());
        // Pictures left on disk by an earlier case would be added to the size the screen shows.
        platform::ImageCache::sharedImageCache().clearDisk();
    }
    void TearDown() override {
        platform::ImageCache::sharedImageCache().clearMemory();
        // The visitor case installs an opener that refers to a local list, so it must not outlive
        // that case.
        platform::Application::shared().setExternalURLOpener({});
    }

    // The cache row's detail once it reads `expected`.
    static bool cacheRowReads(SettingVC* screen, const QString& expected) {
        // The cell is looked up afresh on each try, so a reload that replaces it does no harm, and
        // a missing cell just counts as not ready yet.
        return testsupport::waitUntil(
            [&] {
                platform::TableViewCell* cell = cellOf(screen->tableView(), SettingVC::TagCache);
                return cell && cell->detailTextLabel()->text() == expected;
            },
            10000);
    }
    static bool hudReads(const char* expected) {
        return testsupport::waitUntil([&] { return hudText() == text(expected); }, 10000);
    }
};

} // namespace

TEST(SettingCacheSize, BytesReadInTheLargestUnitBelow1025) {
    const struct {
        quint64 bytes;
        const char* shown;
    } cases[] = {
        {0, "0.00 B"},
        {1024, "1024.00 B"},
        {1025, "1.00 KB"},
        {1048576, "1024.00 KB"},
        {1048577, "1.00 MB"},
        {quint64(1) << 50, "1024.00 TB"},
        {quint64(1) << 61, "2097152.00 TB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SettingVC::transformedValue(c.bytes), QString::fromLatin1(c.shown)) << c.bytes;
    }
}

TEST_F(SettingCaches, ClearingDeletesEveryListedCacheAndEndsCleared) {
    // Counted: the timeline, the reader's keywords, the mentions, screenshots, splash and
    // pictures. Cleared besides: the enterprise archive, the store pages and the URL cache.
    writeFile(caches(QStringLiteral("v2.friendsTweets.cahce")), 100);
    // The part after the plus sign is the pin that Reader returns. These names, like the odd
    // spellings around them, have to match what the screen looks for, or the bytes would be
    // missing from the total.
    writeFile(caches(QStringLiteral("timelineSearchUserKeywords+reader1.cache")), 10);
    writeFile(caches(QStringLiteral("timelineAllSearchKeywords+reader1.cache")), 10);
    writeFile(caches(QStringLiteral("recentMentionUsers.cache")), 5);
    writeFile(caches(QStringLiteral("recentMentionBooks.cache")), 5);
    writeFile(caches(QStringLiteral("splashScreen.cache")), 20);
    // The files lie one or more folders deep, so the total is right only if folders are measured
    // with everything below them.
    writeFile(privateDocuments(QStringLiteral("screenshots/a/page.png")), 300);
    writeFile(privateDocuments(QStringLiteral("ebooks/7/rx_screenshots/page.png")), 50);
    writeFile(privateDocuments(QStringLiteral("splahscreens/image/s1")), 500);
    // These two files must be deleted but must not show in the size, so they are left out of
    // `counted`.
    writeFile(caches(QStringLiteral("v2.qvTeamInfoModel.cahce")), 7);
    writeFile(caches(QStringLiteral("myCache/PermanentStore/page/entry")), 7);
    platform::ImageCache& pictures = platform::ImageCache::sharedImageCache();
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // The 24 bytes handed over as encoded data are the picture's share of the total, which
    // therefore does not depend on how an encoder would pack the red square.
    pictures.storeImage(platform::Image(picture), QStringLiteral("cover-1"), true,
                        QByteArray(24, 'p'));
    auto& urlCache = platform::HttpDiskCache::shared();
    // Asserted, because the later check that the entry is gone would prove nothing if it had never
    // been stored.
    ASSERT_TRUE(urlCache.storeData(QUrl(QStringLiteral("http://example.invalid/a")), "reply"));
    // The sum is exactly 1024, the last value shown in bytes. One byte too many would already read
    // "1.00 KB", one too few "1023.00 B", so a single wrongly counted or forgotten byte changes
    // the text.
    const quint64 counted = 100 + 10 + 10 + 5 + 5 + 20 + 300 + 50 + 500 + 24;
    EXPECT_EQ(SettingVC::getCacheSize(), SettingVC::transformedValue(counted));

    QPointer<SettingVC> screen = new SettingVC();
    NavigationWindow shown(screen);
    ASSERT_TRUE(cacheRowReads(screen, SettingVC::transformedValue(counted)));
    // Set up before the tap because the notification arrives during the tap itself: the count is
    // read right after it, without waiting.
    Counter cleared(SettingVC::kDidClearCachesNotification);
    // Drops what showing the screen may have recorded, so that the event found at the end comes
    // from the tap.
    platform::AnalyticsClient::eventsAndPages().clearRecords();
    screen->didSelectRowAtIndexPath(platform::IndexPath(3, 0), nullptr);
    EXPECT_EQ(hudText(), text("清理中..."));
    EXPECT_EQ(cleared.count(), 1);
    ASSERT_TRUE(hudReads(SettingVC::kClearedText));
    // For the nested files the list names a folder above the file written, so an emptied folder
    // left behind fails as well.
    for (const QString& gone : {caches(QStringLiteral("v2.friendsTweets.cahce")),
                                caches(QStringLiteral("v2.qvTeamInfoModel.cahce")),
                                caches(QStringLiteral("timelineSearchUserKeywords+reader1.cache")),
                                caches(QStringLiteral("timelineAllSearchKeywords+reader1.cache")),
                                caches(QStringLiteral("recentMentionUsers.cache")),
                                caches(QStringLiteral("recentMentionBooks.cache")),
                                caches(QStringLiteral("splashScreen.cache")),
                                caches(QStringLiteral("myCache/PermanentStore/page")),
                                privateDocuments(QStringLiteral("screenshots")),
                                privateDocuments(QStringLiteral("ebooks/7/rx_screenshots")),
                                privateDocuments(QStringLiteral("splahscreens/image"))}) {
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    }
    EXPECT_EQ(pictures.diskCount(), 0);
    EXPECT_EQ(pictures.memoryCount(), 0);
    EXPECT_FALSE(urlCache.storedData(QUrl(QStringLiteral("http://example.invalid/a"))));
    EXPECT_TRUE(cacheRowReads(screen, QStringLiteral("0.00 B")));
    bool reported = false;
    // The records are searched rather than compared as a whole, since others may stand beside the
    // one wanted.
    for (const auto& record : platform::AnalyticsClient::eventsAndPages().records()) {
        reported = reported || (record.name == text("个人中心_子模块") &&
                                record.label == text("设置_清除缓存_PV"));
    }
    EXPECT_TRUE(reported);
}

// One file that stays must not stop the rest from being cleared. The row goes from 300 + 5 + 1025
// = 1330 bytes, or "1.30 KB", to the 1025 that remain, or "1.00 KB", so the two states can be told
// apart.
TEST_F(SettingCaches, AFileThatCannotBeDeletedEndsPartlyClearedWithWhatRemains) {
    writeFile(privateDocuments(QStringLiteral("screenshots/a/page.png")), 300);
    writeFile(caches(QStringLiteral("recentMentionUsers.cache")), 5);
    // Declared before the window, so it is destroyed after it and the file stays protected for as
    // long as the screen exists. It has a folder to itself, which leaves the neighbouring
    // `screenshots/a` deletable.
    Undeletable kept(privateDocuments(QStringLiteral("screenshots/locked/kept.png")), 1025);
    if (!kept.isProtected()) {
        GTEST_SKIP() << "this file system lets every file be deleted";
    }
    QPointer<SettingVC> screen = new SettingVC();
    NavigationWindow shown(screen);
    ASSERT_TRUE(cacheRowReads(screen, SettingVC::transformedValue(300 + 5 + 1025)));
    screen->didSelectRowAtIndexPath(platform::IndexPath(3, 0), nullptr);
    ASSERT_TRUE(hudReads(SettingVC::kPartlyClearedText));
    EXPECT_FALSE(QFileInfo::exists(privateDocuments(QStringLiteral("screenshots/a"))));
    EXPECT_FALSE(QFileInfo::exists(caches(QStringLiteral("recentMentionUsers.cache"))));
    EXPECT_TRUE(cacheRowReads(screen, QStringLiteral("1.00 KB")));
    // What the data layer answers names the file that stayed.
    EXPECT_TRUE(RXDBManager::sharedInstance().clearAllScreenshots().contains(
        privateDocuments(QStringLiteral("screenshots/locked/kept.png"))));
}

TEST_F(SettingCaches, ThePushSwitchStoresTheChoiceAndRegistersAtOnce) {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const QString key = QString::fromLatin1(RemoteNotificationsManager::kPushSwitchKey);
    // The next check is about the default, so a choice left over from elsewhere has to stop the
    // case here.
    ASSERT_FALSE(defaults.objectForKey(key).isValid());
    MessagePushCell cell;
    EXPECT_TRUE(cell.swBtn()->isOn()) << "nothing stored counts as on";
    platform::Application& application = platform::Application::shared();

    cell.swBtn()->setOn(false);
    cell.swBtn()->sendActionsForControlEvents(platform::Control::ValueChanged);
    EXPECT_EQ(defaults.stringForKey(key), QStringLiteral("OFF"));
    EXPECT_FALSE(application.isRegisteredForRemoteNotifications());
    // A second cell, built after the change, can know the choice only from what was stored.
    EXPECT_FALSE(MessagePushCell().swBtn()->isOn());

    cell.swBtn()->setOn(true);
    cell.swBtn()->sendActionsForControlEvents(platform::Control::ValueChanged);
    EXPECT_EQ(defaults.stringForKey(key), QStringLiteral("ON"));
    EXPECT_EQ(platform::PushClient::shared().notificationTypes(), 7);
    EXPECT_TRUE(platform::PushClient::shared().isSetUp());
    // Pending work gets a turn before the registration is checked. Switching off is checked
    // without one.
    advance(0);
    EXPECT_TRUE(application.isRegisteredForRemoteNotifications());

    // Switching off is repeated now that a registration exists; the first time, the check would
    // also have passed if nothing had been done.
    cell.swBtn()->setOn(false);
    cell.swBtn()->sendActionsForControlEvents(platform::Control::ValueChanged);
    EXPECT_FALSE(application.isRegisteredForRemoteNotifications());
}

TEST_F(SettingCaches, AVisitorsRowsOpenTheirPagesAndReportTheirEvents) {
    // Replaces the fixture's reader with nobody, and must come before the screen is built so that
    // its rows are those of a visitor.
    UserPinProvider::install(nullptr);
    QList<QUrl> opened;
    platform::Application::shared().setExternalURLOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    // The app's page address, as the rating prompt's setting names it.
    const QUrl appPage(QStringLiteral("https://example.org/app/zozuru"));
    platform::UserDefaults::standard().setString(appPage.toString(),
                                                 QStringLiteral("AppStorePage"));
    QPointer<SettingVC> screen = new SettingVC();
    NavigationWindow shown(screen);
    platform::TableView* table = screen->tableView();
    EXPECT_EQ(rowTags(table), (std::vector<int>{210, 220, 221, 230, 231, 232, 240}));
    EXPECT_EQ(screen->title(), text("设置"));
    // A visitor is never asked about lending: the row shows the stored state.
    EXPECT_TRUE(screen->isShowBorrowBookSwitchCell());
    EXPECT_EQ(table->rectForRow(platform::IndexPath(2, 1)).height(), 44);
    // Compares just the three leading characters, so the version that follows may change freely.
    EXPECT_EQ(cellOf(table, 231)->detailTextLabel()->text().left(3), text("版本V"));
    auto* account = qobject_cast<SwitchAccountCell*>(cellOf(table, 240));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->btnTitle(), text("切换账号"));

    platform::AnalyticsClient::eventsAndPages().clearRecords();
    Counter needLogin(QVMsgUserNeedLogin);
    // A visitor's tap on this row sends out the request to log in instead of opening a page.
    screen->didSelectRowAtIndexPath(platform::IndexPath(1, 0), nullptr);
    EXPECT_EQ(needLogin.count(), 1) << "the profile needs an account";
    EXPECT_EQ(shown.topName(), QStringLiteral("SettingVC")) << "nothing is pushed";
    screen->didSelectRowAtIndexPath(platform::IndexPath(3, 1), nullptr);
    EXPECT_EQ(opened, QList<QUrl>{appPage});
    screen->didSelectRowAtIndexPath(platform::IndexPath(3, 2), nullptr);
    advance(600);
    EXPECT_EQ(shown.topName(), QStringLiteral("ContactVC"));
    shown.navigation->popViewControllerAnimated(false);
    advance(600);
    // Looked up again, since the cell found earlier may no longer be the row's cell after the page
    // was pushed and popped.
    account = qobject_cast<SwitchAccountCell*>(cellOf(table, 240));
    ASSERT_TRUE(account);
    account->btnLogout()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    QStringList labels;
    // Keeps the events of this one name in the order they were recorded; page records are passed
    // over.
    for (const auto& record : platform::AnalyticsClient::eventsAndPages().records()) {
        if (record.kind == platform::AnalyticsClient::Record::Kind::Event &&
            record.name == text("个人中心_子模块")) {
            labels << record.label;
        }
    }
    // Four rows were used but three labels are expected: the profile row, which was turned down,
    // adds none.
    EXPECT_EQ(labels, (QStringList{text("设置_给应用打分_PV"), text("设置_联系我们_PV"),
                                   text("设置_切换账号_PV")}));
}

} // namespace settingcachestest
