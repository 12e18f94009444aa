// Dictionary download runs against the store server on loopback: what is present at start,
// which packages a run fetches, the progress, and packages that fail a step staying missing.

#include "src/reader-tools/WordDictionaryManager.h"

#include "tests/reader-tools/DictionaryTestSupport.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/dictionary/DictionaryEngine.h"
#include "platform/views/Window.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace dictionarydownloadtest {

namespace {

using dictionarytest::fileNames;
using dictionarytest::RecordingListener;

// The progress expected when cc is the one dictionary present, about 0.4406. Progress is weighted,
// so one dictionary of three doesn't count as a third.
constexpr double kCcShare = 3548182.0 / 8053221.0;

// Every file below the app's dictionary folders, as paths relative to their common parent.
QStringList filesUnderRoot() {
    QStringList files;
    const QString root = platform::Paths::applicationSupportRoot();
    // Hidden and system files are included, so that a leftover with a dot name is found too.
    // Directories aren't listed, which means an empty folder goes unnoticed.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(root).relativeFilePath(it.next());
    }
    // QDirIterator promises no order; sorting makes the list the same from run to run.
    files.sort();
    return files;
}

class DictionaryDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A key window is up before any run, since a run that fails ends by showing a ProgressHud.
        window_ = std::make_unique<platform::Window>();
        window_->makeKeyAndVisible();
    }

    // The hud is shared by the tests, and several of them check that it is not visible. It is
    // dismissed while window_ still exists, as members are destroyed after TearDown.
    void TearDown() override { platform::ProgressHud::dismiss(); }

    // Runs a download and waits for its end.
    static void runDownload(WordDictionaryManager& manager) {
        // The wait watches isDownloading() alone, so a run with something to fetch must have set
        // it by the time the start call returns. A timeout fails the test but returns to the
        // caller, whose checks still run.
        manager.startDownloadDictionarysQueue();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !manager.isDownloading(); }, 20000));
    }

    std::unique_ptr<platform::Window> window_;
};

TEST_F(DictionaryDownloadTest, AllThreePresentAtStartAreInstalledOnceEach) {
    // The packages are in place before the manager is first asked for, so it finds them at start
    // and no refresh is needed to install them.
    for (const char* fileName : {"ce_xiaobai", "ec_xiaobai", "cc"}) {
        ASSERT_TRUE(dictionarytest::placeInstalled(QLatin1String(fileName)));
    }
    int refreshes = 0;
    // The observer is added before the manager is first used, because that first use posts the
    // first of the two refreshes counted here.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QLatin1String(WordDictionaryManager::kDictionaryDownloadRefreshNotification), {},
        [&](const platform::Notification&) { ++refreshes; });
    WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    EXPECT_FALSE(manager.isShowDownLoadView());
    EXPECT_TRUE(manager.hasSetupDictionary());
    // Compared with a tolerance, since the shares of three dictionaries added as doubles need not
    // come to exactly 1.
    EXPECT_NEAR(manager.currentProgrees(), 1.0, 1e-12);
    EXPECT_EQ(manager.dictEngine()->installCount(), 3);
    EXPECT_EQ(fileNames(manager.succeeDictionarys()).size(), 3);
    EXPECT_TRUE(manager.failDictionarys().empty());
    EXPECT_EQ(refreshes, 1);

    // The second refresh is announced again, taking the count to 2, but installs nothing:
    // installCount stays at 3 and doesn't become 6.
    manager.refreshDownloadDictionarys();
    EXPECT_EQ(manager.dictEngine()->installCount(), 3) << "an installed dictionary stays so";
    EXPECT_EQ(refreshes, 2);
}

TEST_F(DictionaryDownloadTest, OnlyTheChineseDictionaryPresentFetchesTheOtherTwo) {
    testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << qPrintable(server.startError());
    ASSERT_TRUE(dictionarytest::placeInstalled(QStringLiteral("cc")));
    WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    EXPECT_DOUBLE_EQ(manager.currentProgrees(), kCcShare);
    EXPECT_TRUE(manager.isShowDownLoadView());
    EXPECT_EQ(fileNames(manager.failDictionarys()),
              (QStringList{QStringLiteral("ce_xiaobai"), QStringLiteral("ec_xiaobai")}));

    RecordingListener listener;
    manager.setDelegate(&listener);
    runDownload(manager);

    QStringList fetched;
    // The queue still holds its requests after the run, so what was fetched, and in which order,
    // can be read from it. cc is already there and must not appear.
    for (const auto& request : manager.networkQueue()) {
        fetched << request->dic->fileName();
        EXPECT_EQ(request->statusCode, 200);
    }
    EXPECT_EQ(fetched, (QStringList{QStringLiteral("ce_xiaobai"), QStringLiteral("ec_xiaobai")}));
    ASSERT_FALSE(listener.progress_.empty());
    // Progress covers the whole set, not just this run: the first value heard lies above cc's
    // 0.4406 instead of starting near 0. From there it may stand still but not fall back.
    EXPECT_GT(listener.progress_.front(), kCcShare);
    for (size_t i = 1; i < listener.progress_.size(); ++i) {
        EXPECT_GE(listener.progress_[i], listener.progress_[i - 1]);
        EXPECT_LE(listener.progress_[i], 1.0);
    }
    EXPECT_EQ(listener.finishes_, 1);
    // The finish lists describe the whole set as well. Three succeeded although two were fetched,
    // as cc counts too.
    EXPECT_EQ(listener.succeeded_.size(), 3);
    EXPECT_TRUE(listener.failed_.isEmpty());
    EXPECT_FALSE(manager.isShowDownLoadView());
    EXPECT_TRUE(manager.hasSetupDictionary());
    EXPECT_NEAR(manager.currentProgrees(), 1.0, 1e-12);
    EXPECT_FALSE(platform::ProgressHud::isVisible());
    // The downloads are gone once unpacked; what stays is the three folders.
    for (const QString& file : filesUnderRoot()) {
        EXPECT_TRUE(file.startsWith(u"dictionarys/")) << qPrintable(file);
    }

    // The packages the server built answer lookups.
    dictionarytest::Answer answer;
    // Without a network the lookup can't be answered online, so the text has to come from the
    // unpacked packages.
    const dictionarytest::NetworkOverride offline(false);
    manager.query(QStringLiteral("whale"), answer.completion());
    ASSERT_TRUE(testsupport::waitUntil([&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.code, WordDictionaryManager::kCodeEntry);
    // The verb part shows which package answered: the one placeInstalled writes for "whale" has a
    // noun and nothing else.
    EXPECT_EQ(answer.text, QStringLiteral("[weɪl]\nn.\n鲸；鲸鱼；\nv.\n捕鲸；\n"));
}

TEST_F(DictionaryDownloadTest, APackageFailingAnyStepStaysMissing) {
    // Each shape spoils the ec_xiaobai package in its own way, yet the end must be the same: that
    // package missing, the other two installed and the failure shown.
    const char* const shapes[] = {"html", "escape", "digest", "missing"};
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        WordDictionaryManager::resetSharedInstance();
        // The whole support root is cleared, not just the dictionary folder, because the leftover
        // check below walks all of it. The instance is dropped first, so the new manager starts
        // with nothing installed.
        QDir(platform::Paths::applicationSupportRoot()).removeRecursively();
        // Each shape gets its own server, and the hook is called before the run so that the bad
        // package is what the run receives.
        testsupport::StoreServer server;
        ASSERT_TRUE(server.isRunning()) << qPrintable(server.startError());
        ASSERT_TRUE(server
                        .hook("POST", QStringLiteral("/dictionary/shape"),
                              {{QStringLiteral("fileName"), QStringLiteral("ec_xiaobai")},
                               {QStringLiteral("shape"), QLatin1String(shape)}})
                        .ok());
        WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
        RecordingListener listener;
        manager.setDelegate(&listener);
        runDownload(manager);

        EXPECT_EQ(listener.failed_, QStringList{QStringLiteral("ec_xiaobai")});
        EXPECT_EQ(fileNames(manager.failDictionarys()), QStringList{QStringLiteral("ec_xiaobai")});
        // The failure in the middle doesn't stop the run: cc comes after ec_xiaobai and is still
        // fetched. The list keeps the manager's order.
        EXPECT_EQ(listener.succeeded_,
                  (QStringList{QStringLiteral("ce_xiaobai"), QStringLiteral("cc")}));
        EXPECT_TRUE(manager.isShowDownLoadView());
        EXPECT_FALSE(manager.hasSetupDictionary());
        EXPECT_FALSE(manager.dictEngine()->hasKind(QStringLiteral("ec")));
        EXPECT_FALSE(QFileInfo::exists(QDir(WordDictionaryManager::dictionaryFolder())
                                           .filePath(QStringLiteral("ec_xiaobai"))));
        ASSERT_TRUE(platform::ProgressHud::isVisible());
        EXPECT_EQ(platform::ProgressHud::sharedView()->status(), u"下载失败");
        // Nothing of the bad package is left anywhere, in particular no "x" beside its folder.
        for (const QString& file : filesUnderRoot()) {
            EXPECT_TRUE(file.startsWith(u"dictionarys/ce_xiaobai/") ||
                        file.startsWith(u"dictionarys/cc/"))
                << qPrintable(file);
        }
        EXPECT_FALSE(manager.isDownloading());
        // The listener lives for one pass of the loop while the manager lives on, so the delegate
        // is cleared before the listener goes.
        manager.setDelegate(nullptr);
        // Dismissed between shapes, or the next one would find this hud still visible and pass
        // without showing its own.
        platform::ProgressHud::dismiss();
    }
}

TEST_F(DictionaryDownloadTest, ARunWithNothingMissingStillEnds) {
    for (const char* fileName : {"ce_xiaobai", "ec_xiaobai", "cc"}) {
        ASSERT_TRUE(dictionarytest::placeInstalled(QLatin1String(fileName)));
    }
    WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    RecordingListener listener;
    manager.setDelegate(&listener);
    // No server is started, as there is nothing to fetch. The finish must be reported all the
    // same, or a listener waiting for the end would wait forever.
    runDownload(manager);
    EXPECT_TRUE(manager.networkQueue().empty());
    EXPECT_EQ(listener.finishes_, 1);
    EXPECT_TRUE(listener.failed_.isEmpty());
    EXPECT_FALSE(platform::ProgressHud::isVisible());
}

TEST_F(DictionaryDownloadTest, TheAddressesAreSettings) {
    testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << qPrintable(server.startError());
    const QString root = server.httpsUrl().toString();
    EXPECT_EQ(WordDictionaryManager::downloadUrlForFileName(QStringLiteral("cc")),
              root + QStringLiteral("/dic/cc.dic"));
    EXPECT_EQ(WordDictionaryManager::onlineLookupUrl(),
              root + QStringLiteral("/dictionary/lookup"));

    auto& defaults = platform::UserDefaults::standard();
    const QString files = server.httpUrl().toString() + QStringLiteral("/dic");
    // Both settings are written before this test first asks for the manager, so its dictionaries
    // are built with the new base. The base carries no trailing slash: "/cc.dic" is added to it.
    defaults.setString(files, QLatin1String(WordDictionaryManager::kDownloadBaseDefaultsKey));
    // This address is just compared as text. The run below downloads packages and looks nothing
    // up, so nothing has to answer there.
    defaults.setString(QStringLiteral("http://127.0.0.1:1/lookup"),
                       QLatin1String(WordDictionaryManager::kOnlineLookupDefaultsKey));
    WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    EXPECT_EQ(manager.dictionarys().back()->dicDownLoadUrl(), files + QStringLiteral("/cc.dic"));
    EXPECT_EQ(WordDictionaryManager::onlineLookupUrl(), u"http://127.0.0.1:1/lookup");

    // A run through the plain port set there fetches every package.
    runDownload(manager);
    EXPECT_FALSE(manager.isShowDownLoadView());
}

} // namespace

} // namespace dictionarydownloadtest
