#pragma once
// What the lookup popup and download screen tests share: a page in a key window standing for
// the reading screen (the popup's delegate, recording what the popup asks), the three offline
// dictionaries written straight into the dictionary folder from small word lists, the network
// state set by the test, and the dictionary manager and engine made anew for every case.

#include "platform/net/Reachability.h"
#include "platform/sdk/dictionary/DictionaryEngine.h"
#include "platform/sdk/dictionary/DictionaryPackage.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "reader-tools/DictionaryDownLoadVC.h"
#include "reader-tools/WordDictViewController.h"
#include "reader-tools/WordDictViewControllerDelegete.h"
#include "reader-tools/WordDictionaryManager.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestIsolation.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lookuptest {

using Reach = platform::Reachability::Status;

inline const bool kManagerReset = testsupport::addProcessReset([] {
    WordDictionaryManager::resetSharedInstance();
    platform::DictionaryEngine::resetShared();
    platform::Reachability::shared().setOverride(std::nullopt);
});

inline void settle(qint64 ms = 600) {
    for (qint64 step = 0; step < ms; step += 50) {
        testsupport::testClock().advance(50);
        testsupport::processEvents();
    }
}

// The dictionaries of the fixed list by file name, and the entries each one is written with.
struct FixtureDictionary {
    const char* fileName;
    const char* kind;
    const char* entries;
};

inline constexpr FixtureDictionary kDictionaries[] = {
    {"ce_xiaobai", "ce",
     R"({"鲸": {"baseInfo": {"symbols": [{"parts": [{"part": "", "means": ["whale"]}]}]}}})"},
    {"ec_xiaobai", "ec",
     R"({"whale": {"baseInfo": {"symbols": [{"ph_en": "weɪl",
                                             "parts": [{"part": "n.", "means": ["鲸", "鲸鱼"]}]}]}},
         "sperm whale": {"baseInfo": {"translate_result": "抹香鲸"}}})"},
    {"cc", "cc",
     R"({"鲸": {"cc_mean": {"spells": [{"spell": "jīng", "means": ["海洋哺乳动物。"]}]}}})"},
};

// What the popup shows for the words of the lists above.
inline constexpr char kWhaleEntry[] = "[weɪl]\nn.\n鲸；鲸鱼；\n";

// Writes the named dictionaries (all three without names) unpacked into the dictionary folder,
// as a finished download leaves them; whether every one was written.
inline bool placeDictionaries(const std::vector<QString>& fileNames = {}) {
    bool written = true;
    for (const FixtureDictionary& dic : kDictionaries) {
        const QString name = QString::fromLatin1(dic.fileName);
        if (!fileNames.empty() &&
            std::find(fileNames.begin(), fileNames.end(), name) == fileNames.end()) {
            continue;
        }
        const auto entries = platform::DictionaryPackage::entriesFromJson(dic.entries);
        const QString folder = QDir(WordDictionaryManager::dictionaryFolder()).filePath(name);
        written = written && entries &&
                  platform::DictionaryPackage::writeFolder(*entries, QLatin1String(dic.kind), name,
                                                           folder);
    }
    return written;
}

// The reading screen under the popup: it records the addresses and download requests the
// popup sends, and opens the download screen as the reading screen does.
class ReadingPage : public platform::ViewController, public WordDictViewControllerDelegete {
public:
    void jumpToWebPageWithBaseUrl(const QString& url) override { urls.push_back(url); }
    void needStartDownload(bool start) override {
        downloads.push_back(start);
        if (opensDownloadScreen) {
            DictionaryDownLoadVC::presentFrom(this, start, false);
        }
    }
    bool prefersStatusBarHidden() const override { return true; }

    std::vector<QString> urls;
    std::vector<bool> downloads;
    bool opensDownloadScreen = false;
};

class LookupTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Reachability::shared().setOverride(Reach::NotReachable); }
    void TearDown() override {
        window_.reset();
        testsupport::processEvents();
    }

    static void setNetwork(bool reachable) {
        platform::Reachability::shared().setOverride(reachable ? Reach::ReachableViaWiFi
                                                               : Reach::NotReachable);
    }

    ReadingPage* page() {
        if (!window_) {
            page_ = new ReadingPage;
            window_ = std::make_unique<platform::Window>();
            window_->setRootViewController(page_);
            window_->makeKeyAndVisible();
            settle(100);
        }
        return page_;
    }
    platform::Window* window() { return window_.get(); }

    // The popup for `word` over the page, as the reading screen shows it for a selection.
    WordDictViewController* showPopup(const QString& word,
                                      const QRectF& rect = {100, 200, 60, 20}) {
        ReadingPage* reader = page();
        WordDictViewController* popup = WordDictViewController::showInPopover(
            reader, reader->view(), rect, word, reader, false);
        settle();
        return popup;
    }

    void tap(const platform::View* view) {
        platform::EventInjector touches(window_.get());
        touches.tapView(view);
        settle(300);
    }

private:
    ReadingPage* page_ = nullptr;
    std::unique_ptr<platform::Window> window_;
};

} // namespace lookuptest
