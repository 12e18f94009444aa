#pragma once
// Read-aloud over a real reading screen: an English book of short chapters (one page each)
// opened in its container in a key window, the app's read-aloud managers installed, and the
// speech layer's injection on, so that the tests hand the controller the engine's progress
// and completions and read what it asked the engine to speak.

#include "tests/controller/bookshelf/read/PresentedScreen.h"
#include "tests/readaloud/AudioBookFixture.h"

#include "app/ShellManagers.h"
#include "controller/bookshelf/read/ReadBookViewController.h"
#include "controller/bookshelf/read/audioplay/ReadAloudShellManagers.h"
#include "controller/bookshelf/read/audioplay/ReadVoiceSettingManager.h"
#include "controller/bookshelf/read/audioplay/ReadVoiceSettingView.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/speech/SpeechError.h"
#include "platform/sdk/speech/SpeechSynthesizer.h"
#include "platform/sdk/speech/SpeechUtility.h"
#include "tests/support/TestEnvironment.h"
#include "ui/QVOptionalToastView.h"

#include <QtCore/QFileInfo>

namespace readaloudtest {

inline const QString kVoices =
    QStringLiteral("[{\"language\":\"zh_cn\",\"name\":\"cmn\",\"nickname\":\"普通话\"},"
                   "{\"language\":\"en_us\",\"name\":\"en-us\",\"nickname\":\"English\"},"
                   "{\"language\":\"en_us\",\"name\":\"en-us+f3\",\"nickname\":\"English (F)\"}]");

inline platform::SpeechSynthesizer& engine() {
    return platform::SpeechSynthesizer::sharedInstance();
}

inline ReadVoiceSettingManager& readAloud() {
    return ReadVoiceSettingManager::sharedInstance();
}

// Lets `ms` of clock time pass and the events run.
inline void advance(qint64 ms) {
    testsupport::testClock().advance(ms);
    testsupport::processEvents();
}

// A store book whose chapters are the given bodies, unpacked where the screen looks.
inline std::shared_ptr<BookModel> storeBook(qint64 bookID, const QStringList& bodies,
                                            const QString& language = QStringLiteral("en-US")) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(bookID);
    book->setTitle(QStringLiteral("Spoken Book"));
    const QFileInfo file(book->fileFullPath());
    audiobook::Book package;
    package.chapterBodies = bodies;
    package.language = language;
    const QString dir = file.dir().filePath(file.completeBaseName());
    QDir(dir).removeRecursively();
    QDir().mkpath(QFileInfo(dir).absolutePath());
    const auto opened = audiobook::open(QStringLiteral("tmp-spoken"), package, bookID);
    QDir().rename(opened->unzippedDirPath(), dir);
    return book;
}

inline QStringList shortChapters() {
    return {QStringLiteral("<p>First page one. First page two.</p>"),
            QStringLiteral("<p>Second page one. Second page two.</p>"),
            QStringLiteral("<p>Third page one.</p>")};
}

// The reading screen with read-aloud attached, the engine injected and a mode chosen.
struct Session {
    explicit Session(const QStringList& bodies = shortChapters(),
                     qint64 mode = ReadVoiceSettingManager::ReadModelOnline)
        : shown(storeBook(7001, bodies)) {
        ShellManagers::install(std::make_shared<ReadAloudShellManagers>());
        ReadVoiceSettingManager::resetSharedInstance();
        platform::SpeechSynthesizer::reset();
        platform::SpeechUtility::reset();
        readAloud();
        platform::SpeechUtility* utility = platform::SpeechUtility::getUtility();
        if (utility) {
            utility->injectInstalled(true);
            utility->injectVoiceList(kVoices);
        }
        engine().setInjectionEnabled(true);
        engine().setDelegate(&readAloud());
        if (utility) {
            utility->setDelegate(&readAloud());
        }
        readAloud().getOfflineVoiceDictionary();
        opened = shown.open();
        if (mode != ReadVoiceSettingManager::ReadModelNone) {
            chooseMode(mode);
        }
    }
    ~Session() {
        if (readAloud().isOpenSpeechSynthesis()) {
            readAloud().closeReading();
        }
        advance(2000);
        readAloud().setScrollView(nullptr);
        ShellManagers::install(nullptr);
        platform::SpeechSynthesizer::reset();
        platform::SpeechUtility::reset();
    }
    // Opens read-aloud with `mode` chosen and lets the first sentence start.
    void chooseMode(qint64 mode) { readAloud().setReadModelType(mode); }
    void openAndStart() {
        readAloud().openAudioStyle();
        advance(60);
    }
    QString lastSpoken() const {
        const QStringList texts = engine().startedTexts();
        return texts.isEmpty() ? QString() : texts.back();
    }
    int spokenCount() const { return int(engine().startedTexts().size()); }
    // The option dialog showing over the window, or nullptr.
    QVOptionalToastView* dialog() const {
        QVOptionalToastView* found = nullptr;
        for (platform::View* view : shown.window.subviews()) {
            if (auto* shownDialog = qobject_cast<QVOptionalToastView*>(view);
                shownDialog && shownDialog->superview()) {
                found = shownDialog;
            }
        }
        return found;
    }
    ReadBookViewController& screen() { return *shown.screen; }

    PresentedScreen<ReadBookViewController> shown;
    bool opened = false;
};

} // namespace readaloudtest
