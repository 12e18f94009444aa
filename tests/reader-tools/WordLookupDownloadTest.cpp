// The popup and the download screen against the store server on loopback: a download run
// turns an open popup's offer into the entry and walks the screen's button from "等待" through
// percentages to "完成" (or back to "下载" when a package is bad), and a word the offline
// dictionaries lack is asked of the online lookup in lower case.

#include "tests/reader-tools/WordLookupSupport.h"

#include "app/NKNavigationController.h"
#include "platform/components/ProgressHud.h"
#include "reader-tools/ReaderDownloadCell.h"
#include "tests/support/StoreServer.h"

#include <QtCore/QRegularExpression>

namespace lookuptest {
namespace {

// The server's entry for "whale" as the popup shows it.
constexpr char kServerWhaleEntry[] = "[weɪl]\nn.\n鲸；鲸鱼；\nv.\n捕鲸；\n";
// A word only the online lookup knows.
constexpr char kOnlineOnlyEntry[] = "[siːˈtɒlədʒi]\nn.\n鲸类学；\n";
constexpr int kRunTimeoutMs = 30000;

// Stands between the manager and the download screen: passes every report of the run on to
// the screen and notes the button's title right after it, so that no title is missed however
// many reports one turn of the event loop delivers.
class TitleRecorder : public DictionaryDownloadDelegate {
public:
    TitleRecorder(DictionaryDownLoadVC* screen, DownloadBtn* button)
        : screen_(screen)
        , button_(button)
        , titles_{button->currentTitle()} {}

    void requestDictionaryProgress(const DictionaryDownloadRequest* request,
                                   double progressUpdated) override {
        screen_->requestDictionaryProgress(request, progressUpdated);
        note();
    }
    void dictionaryDownloadFinish(
        WordDictionaryManager* manager,
        const std::vector<std::shared_ptr<WordDictionaryModel>>& succeeedDictionarys,
        const std::vector<std::shared_ptr<WordDictionaryModel>>& failedDictionarys) override {
        screen_->dictionaryDownloadFinish(manager, succeeedDictionarys, failedDictionarys);
        note();
    }
    // Each title the button had, in order, without repeats.
    const std::vector<QString>& titles() const { return titles_; }

private:
    void note() {
        if (button_->currentTitle() != titles_.back()) {
            titles_.push_back(button_->currentTitle());
        }
    }

    DictionaryDownLoadVC* screen_;
    DownloadBtn* button_;
    std::vector<QString> titles_;
};

class WordLookupDownloadTest : public LookupTest {
protected:
    void SetUp() override {
        LookupTest::SetUp();
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        setNetwork(true);
    }

    bool setShape(const char* fileName, const char* shape) {
        return server_
            .hook("POST", QStringLiteral("/dictionary/shape"),
                  {{QStringLiteral("fileName"), QLatin1String(fileName)},
                   {QStringLiteral("shape"), QLatin1String(shape)}})
            .ok();
    }
    // Runs events until the manager's run is over. The test clock stands still: the downloads
    // give up after a minute of it without bytes.
    static bool waitForRunEnd(const std::function<void()>& watch = {}) {
        WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
        return testsupport::waitUntil(
            [&] {
                if (watch) {
                    watch();
                }
                return !manager.isDownloading();
            },
            kRunTimeoutMs);
    }
    // The words the online lookup was asked for, in order.
    std::vector<std::string> onlineWords() const {
        std::vector<std::string> words;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("path")).toString() == u"/dictionary/lookup") {
                const QVariantMap fields = map.value(QStringLiteral("fields")).toMap();
                words.push_back(fields.value(QStringLiteral("word")).toString().toStdString());
            }
        }
        return words;
    }
    static DictionaryDownLoadVC* shownScreen(platform::ViewController* page) {
        auto* navigation = qobject_cast<NKNavigationController*>(page->presentedViewController());
        return navigation ? qobject_cast<DictionaryDownLoadVC*>(navigation->topViewController())
                          : nullptr;
    }

    testsupport::StoreServer server_;
};

TEST_F(WordLookupDownloadTest, TheEndOfARunSwitchesAnOpenPopupFromTheOfferToTheEntry) {
    WordDictViewController* popup = showPopup(QStringLiteral("Whale"));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isShowDownLoadBtn());
    WordDictionaryManager::sharedInstance().startDownloadDictionarysQueue();
    ASSERT_TRUE(waitForRunEnd());
    ASSERT_TRUE(
        testsupport::waitUntil([popup] { return !popup->interpretation()->text().isEmpty(); }));
    EXPECT_FALSE(popup->isShowDownLoadBtn());
    EXPECT_TRUE(popup->downLoadBtn()->isHidden());
    EXPECT_TRUE(popup->downLoadSizeLbl()->isHidden());
    EXPECT_FALSE(popup->interpretation()->isHidden());
    EXPECT_EQ(popup->queryLbl()->text(), QStringLiteral("Whale"));
    EXPECT_EQ(popup->interpretation()->text(), QString::fromUtf8(kServerWhaleEntry));
    EXPECT_EQ(popup->interpretation()->textColor(), QColor(51, 51, 51));
}

// The popup's download button: the popup makes way for the download screen, which shows
// "等待" at once, then whole percentages that never go back, and "完成" at the end.
TEST_F(WordLookupDownloadTest, TheDownloadButtonOpensTheScreenThatCountsUpToDone) {
    page()->opensDownloadScreen = true;
    WordDictViewController* popup = showPopup(QStringLiteral("whale"));
    ASSERT_NE(popup, nullptr);
    // The popup makes way for the screen. The tap runs the first events of the run already;
    // the screen is asked right after it.
    platform::EventInjector(window()).tapView(popup->downLoadBtn());
    EXPECT_EQ(page()->downloads, std::vector<bool>{true});
    DictionaryDownLoadVC* screen = shownScreen(page());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(WordDictionaryManager::sharedInstance().isDownloading());
    EXPECT_EQ(WordDictionaryManager::sharedInstance().delegate(), screen);
    window()->layoutIfNeeded();
    ASSERT_NE(screen->cellNeedRefrsh(), nullptr);
    DownloadBtn* button = screen->cellNeedRefrsh()->downloadBtn();
    const QRegularExpression percent(QStringLiteral("^(\\d+)%$"));
    TitleRecorder recorder(screen, button);
    WordDictionaryManager::sharedInstance().setDelegate(&recorder);
    const bool ended = waitForRunEnd();
    WordDictionaryManager::sharedInstance().setDelegate(screen);
    ASSERT_TRUE(ended);
    const std::vector<QString>& titles = recorder.titles();
    EXPECT_EQ(titles.front(), QStringLiteral("等待"));
    int last = -1;
    int percentages = 0;
    for (const QString& title : titles) {
        const auto match = percent.match(title);
        if (match.hasMatch()) {
            ++percentages;
            EXPECT_GE(match.captured(1).toInt(), last) << title.toStdString();
            last = match.captured(1).toInt();
        }
    }
    EXPECT_GT(percentages, 0);
    EXPECT_EQ(button->currentTitle(), QStringLiteral("完成"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->cType(), 2);
}

// A package that brings a web page instead: the screen offers "下载" again and the manager
// says the download failed; an open popup keeps its offer.
TEST_F(WordLookupDownloadTest, ARunThatLeavesADictionaryMissingOffersTheDownloadAgain) {
    ASSERT_TRUE(setShape("cc", "html"));
    DictionaryDownLoadVC* screen = DictionaryDownLoadVC::presentFrom(page(), false, false);
    ASSERT_NE(screen, nullptr);
    settle();
    platform::EventInjector(window()).tapView(screen->cellNeedRefrsh()->downloadBtn());
    DownloadBtn* button = screen->cellNeedRefrsh()->downloadBtn();
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(button->currentTitle(), QStringLiteral("下载"));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->cType(), 0);
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(),
              QString::fromUtf8(WordDictionaryManager::kDownloadFailedMessage));
    const auto& missing = WordDictionaryManager::sharedInstance().failDictionarys();
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing.front()->fileName(), QStringLiteral("cc"));
}

// The popup looks the word up in lower case: a word the offline dictionaries lack reaches the
// online lookup lower-cased, and its entry shows under the word as selected.
TEST_F(WordLookupDownloadTest, TheOnlineLookupGetsTheWordLowerCased) {
    struct Case {
        const char* selected;
        const char* asked;
        const char* shown;
        int grey;
    };
    const Case cases[] = {
        {"CetoLogy", "cetology", kOnlineOnlyEntry, 51},
        {"ZZYZX", "zzyzx", WordDictionaryManager::kOnlineMissMessage, 165},
    };
    ASSERT_TRUE(placeDictionaries());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        ASSERT_TRUE(server_.clearRequestLog());
        WordDictViewController* popup = showPopup(QString::fromUtf8(c.selected));
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(testsupport::waitUntil(
            [popup] { return !popup->interpretation()->text().isEmpty(); }, kRunTimeoutMs));
        EXPECT_EQ(popup->queryLbl()->text(), QString::fromUtf8(c.selected));
        EXPECT_EQ(popup->interpretation()->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(popup->interpretation()->textColor(), QColor(c.grey, c.grey, c.grey));
        EXPECT_EQ(onlineWords(), std::vector<std::string>{c.asked});
        page()->dismissViewControllerAnimated(false);
        settle();
    }
}

} // namespace
} // namespace lookuptest
