#pragma once
// The advanced reading settings as the reader opens them: a page in a key window presenting
// the screen in the app's navigation controller, real fonts in the database and font files in
// the fonts folder, the network state set by the test, and the settings hub put back after.

#include "app/NKNavigationController.h"
#include "controller/bookshelf/read/ReaderManager+FontDownload.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/RXDBManager.h"
#include "library/WifiUploadPageMaker.h"
#include "platform/net/Reachability.h"
#include "platform/text/FontFace.h"
#include "platform/text/FontMatcher.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"
#include "reader-tools/ReaderDownloadCell.h"
#include "reader-tools/ReaderSettingsVC.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace advancedtest {

using platform::IndexPath;
using Reach = platform::Reachability::Status;

inline void settle(qint64 ms = 1000) {
    for (qint64 step = 0; step < ms; step += 50) {
        testsupport::testClock().advance(50);
        testsupport::processEvents();
    }
}

// An installed font file (through fontconfig); empty when the machine has none.
inline QString installedFontFile(bool bold = false) {
    const auto face = platform::FontMatcher::latinFace(bold);
    return face ? face->filePath() : QString();
}

// Copies an installed font file to `path` (its folder made); false when there is none.
inline bool copyFontTo(const QString& path, bool bold = false) {
    const QString source = installedFontFile(bold);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return !source.isEmpty() && QFile::copy(source, path);
}

// A user's font with its file in the fonts folder, stored in the database; its id.
inline qint64 addUserFont(const QString& fileName) {
    ReaderFont font;
    font.setPath(fileName);
    if (!copyFontTo(font.fullPath())) {
        return -1;
    }
    font.setFamilyName(platform::FontFace::fromFile(font.fullPath())->familyName());
    RXDBManager& db = RXDBManager::sharedInstance();
    db.initialDownloadableFonts();
    if (!db.saveFont(font)) {
        return -1;
    }
    for (const auto& stored : db.allUserUploadedFonts()) {
        if (stored->path() == fileName) {
            return stored->sid();
        }
    }
    return -1;
}

// Puts the built-in font's file in place (any bytes will do for "downloaded").
inline void placeBuiltInFile(qint64 id) {
    RXDBManager::sharedInstance().initialDownloadableFonts();
    const auto font = RXDBManager::sharedInstance().fontWithFontID(id);
    QDir().mkpath(QFileInfo(font->fullPath()).absolutePath());
    QFile file(font->fullPath());
    file.open(QIODevice::WriteOnly);
    file.write("font bytes");
}

// A downloader that records the fonts asked for.
class RecordingDownloader : public ReaderFontDownloading {
public:
    explicit RecordingDownloader(std::vector<qint64>* asked)
        : asked_(asked) {}
    void startToDownloadFont(const ReaderFont& font) override { asked_->push_back(font.sid()); }

private:
    std::vector<qint64>* asked_;
};

// Stands for the reading screen under the settings: it reads with the status bar hidden.
class ReadingPage : public platform::ViewController {
public:
    bool prefersStatusBarHidden() const override { return true; }
};

class AdvancedSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetHub();
        platform::Reachability::shared().setOverride(Reach::ReachableViaWiFi);
    }
    void TearDown() override {
        window_.reset();
        testsupport::processEvents();
        resetHub();
        platform::Reachability::shared().setOverride(std::nullopt);
        ReaderFontDownloading::setShared(nullptr);
        WifiUploadPageMaker::setShared(nullptr);
    }

    static void resetHub() {
        ReaderManager& reader = ReaderManager::sharedManager();
        reader.setFont(ReaderFont());
        reader.setTpAnimationType(1);
        reader.setFdDelegate(nullptr);
    }

    // Opens the screen over a page, as the reading screen presents it.
    ReaderSettingsVC* open() {
        root_ = new ReadingPage;
        window_ = std::make_unique<platform::Window>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        auto* screen = new ReaderSettingsVC;
        auto* navigation = new NKNavigationController(screen);
        navigation->setModalPresentationStyle(
            platform::ViewController::ModalPresentationStyle::FormSheet);
        root_->presentViewController(navigation, false);
        settle();
        return screen;
    }

    static ReaderDownloadCell* rowOf(ReaderSettingsVC* screen, const IndexPath& path) {
        return qobject_cast<ReaderDownloadCell*>(screen->tableView()->cellForRow(path));
    }
    static int fontRow(ReaderSettingsVC* screen, qint64 id) {
        const auto& fonts = screen->fonts();
        for (size_t row = 0; row < fonts.size(); ++row) {
            if (fonts[row].sid() == id) {
                return int(row);
            }
        }
        return -1;
    }
    void tap(ReaderSettingsVC* screen, const IndexPath& path) {
        platform::EventInjector touches(window_.get());
        screen->tableView()->scrollToRow(path, platform::TableView::ScrollPosition::Middle, false);
        touches.tapView(screen->tableView()->cellForRow(path));
        settle(300);
    }
    platform::Window* window() const { return window_.get(); }
    platform::ViewController* root() const { return root_; }

private:
    platform::ViewController* root_ = nullptr;
    std::unique_ptr<platform::Window> window_;
};

} // namespace advancedtest
