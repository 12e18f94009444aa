// The reader's built-in font downloads: the fonts a book's families propose, the banner's
// list and close question, and the downloads themselves against the store server's font files.

#include "download/QEBFileDownloader.h"
#include "download/ReaderFontDownloader.h"
#include "download/ReaderFontPrompting.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "data/RXDBManager.h"
#include "platform/components/ProgressHud.h"
#include "platform/views/Window.h"
#include "reader-tools/FontDownloadPromptView.h"
#include "tests/download/ZipFixture.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/QVOptionalToastView.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

namespace readerfontdownloadtest {

namespace {

// Runs the reader's font proposals, the banner that lists them and the font downloads through
// their shared instances. The base fixture fills the fonts table and installs a fresh downloader
// and prompting object for each test. ClosePromptTest adds a key window and taps the banner's
// buttons, while FontFileDownloadTest adds a store server and a Listener registered as the
// reader's delegate. A download begins at ReaderManager and reports to the Listener, and its
// result is compared with the bytes in the server's folder. Time moves only as a test waits:
// settle() advances the test clock in 50 ms steps and runs the events after each.
void settle(qint64 ms = 1000) {
    for (qint64 step = 0; step < ms; step += 50) {
        testsupport::testClock().advance(50);
        testsupport::processEvents();
    }
}

// Reads the row anew and returns a copy, so a ReaderFont fetched before a download does not show
// what the download stored. The id needs a row in the table, which SetUp fills first.
ReaderFont builtInFont(qint64 id) {
    return *RXDBManager::sharedInstance().fontWithFontID(id);
}

const QString kNeverRemindKey =
    QString::fromLatin1(FontDownloadPrompting::kShouldNotShowFontsToDownloadPromptKey);

// Puts process-wide state in place before each test and takes it away afterwards: the shared
// downloader and prompting object, the reader's delegate and font, and the stored reminder answer.
class ReaderFontDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        RXDBManager::sharedInstance().initialDownloadableFonts();
        ReaderFontDownloading::setShared(std::make_unique<ReaderFontDownloader>());
        FontDownloadPrompting::setShared(std::make_unique<ReaderFontPrompting>());
    }
    void TearDown() override {
        // Cancelling comes first and the events run next, while the delegate and both shared
        // objects are still there to receive whatever the cancelled tasks send. Only then are they
        // unset.
        QEBFileDownloader::sharedDownloader().cancelAllDownloadTasks();
        testsupport::processEvents();
        ReaderManager& reader = ReaderManager::sharedManager();
        reader.setFdDelegate(nullptr);
        reader.setFont(ReaderFont());
        // The answer lives in the settings, so without this a "never remind" from one test would
        // still hold in the next.
        reader.settings().remove(kNeverRemindKey);
        FontDownloadPrompting::setShared(nullptr);
        ReaderFontDownloading::setShared(nullptr);
    }

    static FontDownloadPrompting& prompting() { return FontDownloadPrompting::shared(); }
};

// ---- The fonts a book's families propose ----

TEST_F(ReaderFontDownloadTest, TheFamiliesOfTheTableProposeTheirFontAndNothingElseDoes) {
    // The font is an id of the fonts table, where -1 is a real font and {} means no proposal.
    // Names match whatever their case ("SONG", "songti") but only as a whole: "SimSun-ExtB" and "
    // simsun" propose nothing although "SimSun" gives -1.
    const struct {
        const char* family;
        std::optional<qint64> font;
    } cases[] = {
        {"SimSun", -1},    {"宋体", -1},        {"SONG", -1},
        {"songti", -1},    {"simsong", -1},     {"HiFont Hei GB", 1},
        {"黑体", 1},       {"SimHei", 1},       {"Heiti", 1},
        {"hei", 1},        {"KaiTi", 2},        {"楷体", 2},
        {"FZKai-Z03S", 2}, {"SimSun-ExtB", {}}, {"Arial", {}},
        {"FZMWFont", {}},  {" simsun", {}},     {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        const std::optional<ReaderFont> font =
            prompting().needToDownloadFont(QString::fromUtf8(c.family));
        // Ends the test on a mismatch, so *c.font below is read only when both sides hold a value.
        ASSERT_EQ(font.has_value(), c.font.has_value());
        if (font) {
            EXPECT_EQ(font->sid(), *c.font);
            EXPECT_FALSE(font->path().isEmpty()) << "the font's row of the fonts table";
        }
    }
}

TEST_F(ReaderFontDownloadTest, AFontDownloadedOrUnderWayIsNotProposed) {
    ASSERT_TRUE(prompting().needToDownloadFont(QStringLiteral("kaiti")));
    // Sets the loading list by hand, so no transfer is needed. Only font 2 is in it, hence
    // "simhei", which stands for font 1, is still proposed.
    ReaderFontDownloading::shared().setLoadingFonts({builtInFont(2)});
    EXPECT_FALSE(prompting().needToDownloadFont(QStringLiteral("kaiti"))) << "under way";
    EXPECT_TRUE(prompting().needToDownloadFont(QStringLiteral("simhei")));
    ReaderFontDownloading::shared().setLoadingFonts({});

    // A file at the font's full path is enough to count as downloaded: the row is not touched and
    // the bytes are not a real font.
    ziptest::writeFile(builtInFont(1).fullPath(), "font bytes");
    EXPECT_FALSE(prompting().needToDownloadFont(QStringLiteral("simhei"))) << "downloaded";
    EXPECT_TRUE(prompting().needToDownloadFont(QStringLiteral("kaiti")));
}

TEST_F(ReaderFontDownloadTest, TheBannerListsEachFontOnceAndAddsUpTheirSizes) {
    prompting().setupDownloadPromptView();
    FontDownloadPromptView* banner = prompting().fdPromptView();
    ASSERT_NE(banner, nullptr);
    // The sizes are running totals. "hei" and "simhei" both give font 1, so the second step leaves
    // one font and 9.37MB; Kai adds 17.94MB to make 27.31MB, and the Song font 10.55MB to make
    // 37.86MB.
    const struct {
        const char* family;
        size_t listed;
        const char* size;
    } steps[] = {{"hei", 1, "9.37MB"},
                 {"simhei", 1, "9.37MB"},
                 {"kaiti", 2, "27.31MB"},
                 {"songti", 3, "37.86MB"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.family);
        const auto font = prompting().needToDownloadFont(QString::fromUtf8(step.family));
        // A listed font is still proposed, since it is neither downloaded nor loading. That is why
        // the second step can offer font 1 again and try the duplicate.
        ASSERT_TRUE(font);
        prompting().addFontToDownload(*font);
        EXPECT_EQ(prompting().fontsToDownload().size(), step.listed);
        EXPECT_EQ(banner->currentTitle(),
                  FontDownloadPromptView::promptTitleWithSize(QString::fromLatin1(step.size)));
    }
}

// ---- The banner's close question ----

class ClosePromptTest : public ReaderFontDownloadTest {
protected:
    void SetUp() override {
        ReaderFontDownloadTest::SetUp();
        window_ = uitest::keyWindow();
    }
    // The window goes before the base class unsets the prompting object whose banner was shown in
    // it.
    void TearDown() override {
        window_.reset();
        ReaderFontDownloadTest::TearDown();
    }

    // A banner over the window offering Kai.
    FontDownloadPromptView* showBanner() {
        // The banner has to be set up before fdPromptView() can return it. The font is added last,
        // and the dereference relies on Kai being neither downloaded nor under way.
        prompting().setupDownloadPromptView();
        FontDownloadPromptView* banner = prompting().fdPromptView();
        window_->addSubview(banner);
        prompting().addFontToDownload(*prompting().needToDownloadFont(QStringLiteral("kaiti")));
        return banner;
    }
    // Looks only at the window's direct subviews and returns the last toast among them, or null
    // when there is none.
    QVOptionalToastView* question() const {
        QVOptionalToastView* found = nullptr;
        for (platform::View* view : window_->subviews()) {
            if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
                found = toast;
            }
        }
        return found;
    }
    // Sends the button's own event instead of calling the handler, then gives the question half a
    // second of test time to appear. The result is null if nothing was asked, so callers check it
    // before use.
    QVOptionalToastView* tapClose(FontDownloadPromptView* banner) {
        banner->closeButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
        settle(500);
        return question();
    }

    std::unique_ptr<platform::Window> window_;
};

TEST_F(ClosePromptTest, TheCloseButtonAsksWhetherToRemindAgain) {
    QVOptionalToastView* asked = tapClose(showBanner());
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->title(), QStringLiteral("下载推荐字体"));
    EXPECT_EQ(asked->subTitle(),
              QStringLiteral("亲，还可以在EPUB阅读设置页面点击中央->Aa(设置)->高级阅读设置,"
                             "在弹出页面中下载推荐字体。"));
    EXPECT_EQ(asked->cancelButton()->currentTitle(), QStringLiteral("不再提醒"));
    EXPECT_EQ(asked->doneButton()->currentTitle(), QStringLiteral("下次提醒"));
}

TEST_F(ClosePromptTest, RemindNextTimeTakesTheBannerAwayAndTheNextFallbackMakesANewOne) {
    // A QPointer turns null when the banner is deleted, so the check after the tap accepts both a
    // deleted banner and one merely removed from its window.
    const QPointer<FontDownloadPromptView> banner = showBanner();
    QVOptionalToastView* asked = tapClose(banner);
    ASSERT_NE(asked, nullptr);
    asked->doneButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();
    EXPECT_TRUE(!banner || !banner->superview());
    EXPECT_EQ(prompting().fdPromptView(), nullptr);
    EXPECT_TRUE(prompting().fontsToDownload().empty());
    // "Next time" must leave the stored flag unset, or the banner could not come back.
    EXPECT_FALSE(FontDownloadPrompting::shouldNotShowFontsToDownloadPrompt());

    FontDownloadPromptView* next = showBanner();
    EXPECT_NE(next, banner.data());
    // One font and Kai's size alone show that the new banner starts from an empty list and does
    // not add to the old total.
    EXPECT_EQ(prompting().fontsToDownload().size(), 1u);
    EXPECT_EQ(next->currentTitle(),
              FontDownloadPromptView::promptTitleWithSize(QStringLiteral("17.94MB")));
}

TEST_F(ClosePromptTest, NeverRemindIsStoredAtOnceAndTakesTheBannerAway) {
    const QPointer<FontDownloadPromptView> banner = showBanner();
    QVOptionalToastView* asked = tapClose(banner);
    ASSERT_NE(asked, nullptr);
    asked->cancelButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();
    EXPECT_TRUE(!banner || !banner->superview());
    EXPECT_EQ(prompting().fdPromptView(), nullptr);
    EXPECT_TRUE(FontDownloadPrompting::shouldNotShowFontsToDownloadPrompt());
    // In the settings file already: a hub loaded afresh reads it.
    ReaderManager fresh;
    // Asks a second ReaderManager because the shared one could answer from memory even if nothing
    // had been saved.
    EXPECT_TRUE(fresh.settings().value(kNeverRemindKey).toBool());
}

// ---- The downloads ----

// What the font downloads told the delegate, in order ("progress", "finished 2", "failed 2"),
// and where the file was when "finished" came.
class Listener : public ReaderFontDownloadDelegate {
public:
    void readerFontDownloadFinished(const ReaderFont& font) override {
        events << QStringLiteral("finished %1").arg(font.sid());
        // Looked up inside the callback, since the promise is about that moment: the file must be
        // at its final path and the temporary one gone before "finished" is told.
        fileInPlaceAtFinish =
            QFileInfo(font.fullPath()).isFile() && !QFileInfo::exists(font.downloadTempPath());
    }
    void readerFontDownloadFailed(const ReaderFont& font) override {
        events << QStringLiteral("failed %1").arg(font.sid());
    }
    void readerFont(const ReaderFont&, double progressUpdated) override {
        // A run of reports becomes a single "progress" event, because their number depends on how
        // the bytes arrive. Each value is still kept in `progress`.
        if (events.isEmpty() || events.back() != u"progress") {
            events << QStringLiteral("progress");
        }
        progress.push_back(progressUpdated);
    }

    // Stays true once a download has ended, so a test that starts another one resets the listener
    // first.
    bool ended() const {
        return std::any_of(events.begin(), events.end(), [](const QString& event) {
            return event.startsWith(u"finished") || event.startsWith(u"failed");
        });
    }

    QStringList events;
    std::vector<double> progress;
    bool fileInPlaceAtFinish = false;
};

class FontFileDownloadTest : public ReaderFontDownloadTest {
protected:
    void SetUp() override {
        ReaderFontDownloadTest::SetUp();
        ASSERT_TRUE(server.isRunning()) << qPrintable(server.startError());
        // readAll() gives empty bytes for a file that cannot be read, so an empty Kai font means
        // there is nothing to serve and the test is skipped.
        if (served(builtInFont(2)).isEmpty()) {
            ZOZURU_SKIP_WITHOUT_FONT("the store server found no font to serve");
        }
        ReaderManager::sharedManager().setFdDelegate(&listener);
        // The shared HUD shows over the key window.
        window_ = uitest::keyWindow();
    }
    void TearDown() override {
        // Lets go of answers held by a "stall" fault, so that a test that stopped halfway leaves
        // none waiting when the downloads are cancelled.
        server.releaseHeld();
        // The fonts the reader took up stay its own for the process otherwise.
        for (const qint64 id : {-1, 1, 2, 3}) {
            ReaderManager::sharedManager().unloadFont(builtInFont(id));
        }
        ReaderFontDownloadTest::TearDown();
        // Unlike in ClosePromptTest, the window goes last, so it is still there while the base
        // class cancels downloads and runs events.
        window_.reset();
    }

    // The font file as the store server serves it.
    QByteArray served(const ReaderFont& font) const {
        return ziptest::readAll(server.dataFolder() + QStringLiteral("/fontstore/reader/") +
                                font.path());
    }
    QString servedPath(const ReaderFont& font) const {
        return server.dataFolder() + QStringLiteral("/fontstore/reader/") + font.path();
    }
    // Counts log entries whose path ends in the font's file name. The slash in front keeps a
    // longer name with the same ending from counting.
    int requestsOf(const ReaderFont& font) const {
        int count = 0;
        for (const QVariant& entry : server.requestLog()) {
            count +=
                entry.toMap().value(QStringLiteral("path")).toString().endsWith(u'/' + font.path());
        }
        return count;
    }
    // The assertion leaves only this helper, not the calling test, which goes on after a failure
    // here. The content name begins at "reader/", without the "fontstore" folder that servedPath()
    // needs.
    void queueFault(const ReaderFont& font, const char* kind, qint64 bytes = 0) const {
        ASSERT_TRUE(server
                        .hook("POST", QStringLiteral("/content/faults"),
                              {{QStringLiteral("kind"), QString::fromLatin1(kind)},
                               {QStringLiteral("content"), QStringLiteral("reader/") + font.path()},
                               {QStringLiteral("bytes"), QString::number(bytes)}})
                        .ok());
    }
    bool waitForEnd() const {
        return testsupport::waitUntil([this] { return listener.ended(); });
    }
    static QString hudStatus() { return platform::ProgressHud::sharedView()->status(); }
    static void start(const ReaderFont& font) {
        ReaderManager::sharedManager().startToDownloadFont(font);
    }

    testsupport::StoreServer server;
    Listener listener;
    std::unique_ptr<platform::Window> window_;
};

TEST_F(FontFileDownloadTest, EachBuiltInFontIsInTheFontsFolderWhenFinishedIsTold) {
    for (const qint64 id : {-1, 1, 2, 3}) {
        SCOPED_TRACE(id);
        listener = Listener();
        // Fonts -1, 1 and 2 expect the same message, so the HUD is dismissed before each round.
        platform::ProgressHud::dismiss();
        const ReaderFont font = builtInFont(id);
        start(font);
        // Checked before any events run, so the 0 must be told from within the start call itself.
        EXPECT_EQ(listener.events, QStringList{QStringLiteral("progress")}) << "0 at once";
        ASSERT_EQ(listener.progress.size(), 1u);
        EXPECT_EQ(listener.progress.front(), 0);
        EXPECT_TRUE(ReaderFontDownloading::shared().isLoadingFont(font));

        ASSERT_TRUE(waitForEnd());
        // One more round of events, so that a late second report would show up in the list below.
        testsupport::processEvents();
        EXPECT_EQ(listener.events,
                  (QStringList{QStringLiteral("progress"), QStringLiteral("finished %1").arg(id)}));
        EXPECT_TRUE(std::is_sorted(listener.progress.begin(), listener.progress.end()));
        EXPECT_DOUBLE_EQ(listener.progress.back(), 100.0);
        EXPECT_TRUE(listener.fileInPlaceAtFinish);
        EXPECT_EQ(ziptest::readAll(font.fullPath()), served(font));
        EXPECT_FALSE(ReaderFontDownloading::shared().isLoadingFont(font));
        const std::optional<QString> family = ReaderManager::parseFontFamilyName(font.fullPath());
        ASSERT_TRUE(family);
        // The row is read again because `font` was copied before the download and would not show
        // the stored name.
        EXPECT_EQ(builtInFont(id).familyName(), *family) << "stored in the fonts table";
        EXPECT_EQ(requestsOf(font), 1);
        if (id != 3) {
            // The reader takes it up at once while it reads with the system font.
            EXPECT_EQ(hudStatus(), QString::fromUtf8(ReaderManager::kFontDownloadedMessage));
            EXPECT_TRUE(ReaderManager::sharedManager().fontHasRegistered(id));
        }
    }
}

TEST_F(FontFileDownloadTest, ADownloadedFontOnlySaysSo) {
    const ReaderFont font = builtInFont(1);
    ziptest::writeFile(font.fullPath(), "font bytes");
    start(font);
    settle(300);
    EXPECT_EQ(hudStatus(), QStringLiteral("字体已下载"));
    // Not even the 0 is told, unlike for a real start, so a delegate must not wait for an end
    // here.
    EXPECT_TRUE(listener.events.isEmpty());
    EXPECT_FALSE(ReaderFontDownloading::shared().isLoadingFont(font));
    EXPECT_EQ(requestsOf(font), 0);
}

TEST_F(FontFileDownloadTest, AFontUnderWayIsFetchedOnce) {
    const ReaderFont font = builtInFont(2);
    queueFault(font, "stall", 1000);
    start(font);
    // The first report is the 0 from the start, so a second one shows that the transfer has begun
    // and is now held by the stall.
    ASSERT_TRUE(testsupport::waitUntil([&] { return listener.progress.size() > 1; }));
    const size_t heard = listener.progress.size();
    start(font);
    // No events run between the two counts, so only a report made directly by the second start
    // could change them.
    EXPECT_EQ(listener.progress.size(), heard) << "no second 0";
    server.releaseHeld();
    ASSERT_TRUE(waitForEnd());
    // Leaves time for a wrongly started second download to finish or reach the server before the
    // counts are taken.
    settle(300);
    EXPECT_EQ(listener.events.filter(QStringLiteral("finished")).size(), 1);
    EXPECT_EQ(requestsOf(font), 1);
    EXPECT_EQ(ziptest::readAll(font.fullPath()), served(font));
}

TEST_F(FontFileDownloadTest, AMissingFileFailsWithTheFontsNameLeavesNoFileAndTheRetrySucceeds) {
    const ReaderFont font = builtInFont(1);
    queueFault(font, "not_found");
    start(font);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(listener.events,
              (QStringList{QStringLiteral("progress"), QStringLiteral("failed 1")}));
    EXPECT_EQ(hudStatus(), QStringLiteral("字体下载失败方正兰亭黑"));
    EXPECT_FALSE(QFileInfo::exists(font.fullPath()));
    EXPECT_FALSE(QFileInfo::exists(font.downloadTempPath()));
    EXPECT_FALSE(ReaderFontDownloading::shared().isLoadingFont(font));
    EXPECT_FALSE(builtInFont(1).hasDownloaded());

    listener = Listener();
    // Nothing clears the fault first: it applied to the one request, and the failed attempt must
    // have left no loading mark that would block this one.
    start(font);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(listener.events.back(), QStringLiteral("finished 1"));
    EXPECT_EQ(ziptest::readAll(font.fullPath()), served(font));
}

TEST_F(FontFileDownloadTest, AFileThatIsNoFontFailsAndIsNotKept) {
    const ReaderFont font = builtInFont(3);
    // Replaces the file in the server's folder and queues no fault, so the failure has to come
    // from the bytes themselves and not from the answer's status.
    ziptest::writeFile(servedPath(font), "<html><body>Access denied</body></html>");
    start(font);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(listener.events.back(), QStringLiteral("failed 3"));
    EXPECT_EQ(hudStatus(), QStringLiteral("字体下载失败方正喵呜黑"));
    EXPECT_FALSE(QFileInfo::exists(font.fullPath()));
    EXPECT_FALSE(QFileInfo::exists(font.downloadTempPath()));
    EXPECT_TRUE(builtInFont(3).familyName().isEmpty());
}

TEST_F(FontFileDownloadTest, AFileLeftByAnEarlierAttemptIsReplaced) {
    const ReaderFont font = builtInFont(-1);
    // Neither keeping these bytes nor appending to them would pass, since the finished file must
    // equal the served one byte for byte.
    ziptest::writeFile(font.downloadTempPath(), "bytes of an earlier attempt");
    start(font);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(listener.events.back(), QStringLiteral("finished -1"));
    EXPECT_EQ(ziptest::readAll(font.fullPath()), served(font));
}

} // namespace

} // namespace readerfontdownloadtest
