// The word lookup popup over a reading screen, as the reading screen shows it for a selected
// word: with the word's entry, with the message for a word the dictionaries lack (offline),
// and with the offer to download the dictionaries; and the dictionary download screen over the
// page reading "下载", "42%" and "完成". The dictionaries are written from a few words here, as
// a finished download leaves them.

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "platform/net/Reachability.h"
#include "platform/sdk/dictionary/DictionaryEngine.h"
#include "platform/sdk/dictionary/DictionaryPackage.h"
#include "platform/views/Label.h"
#include "reader-tools/DictionaryDownLoadVC.h"
#include "reader-tools/WordDictViewController.h"
#include "reader-tools/WordDictionaryManager.h"

#include <QtCore/QDir>

namespace readerwordlookupentry {

namespace {

// Draws the word lookup popup and the dictionary download screen in three states each, over a
// reading screen opened by the stage. The states differ in what is set up beforehand: whether the
// small dictionaries described here are written to the dictionary folder, whether the network is
// reported as unreachable, and whether a download is pretended to be running. The manager, the
// engine and the reachability override are shared by the whole process, so FreshDictionaries
// resets them around each picture. The stage must exist first, the dictionaries must be in place
// before the popup or screen opens, and the picture comes after the waits.
struct Dictionary {
    const char* fileName;
    const char* kind;
    const char* entries;
};

constexpr Dictionary kDictionaries[] = {
    {"ce_xiaobai", "ce",
     R"({"鲸": {"baseInfo": {"symbols": [{"parts": [{"part": "n.", "means": ["whale"]}]}]}}})"},
    {"ec_xiaobai", "ec",
     R"({"whale": {"baseInfo": {"symbols": [{"ph_en": "weɪl", "parts": [
            {"part": "n.", "means": ["鲸", "鲸鱼"]},
            {"part": "v.", "means": ["捕鲸"]}]}]}}})"},
    {"cc", "cc",
     R"({"鲸": {"cc_mean": {"spells": [{"spell": "jīng", "means": ["哺乳动物，生活在海洋中。"]}]}}})"},
};

// The English entry is keyed "whale" in lower case, so finding it for this word depends on the
// difference in case being bridged.
constexpr char kKnownWord[] = "Whale";
// Must stay absent from the tables above, or the message picture would show an entry instead.
constexpr char kUnknownWord[] = "Pequod";
constexpr double kHalfwayProgress = 0.42;
constexpr qreal kSelectionWidth = 64;
constexpr qreal kSelectionHeight = 24;
constexpr qreal kSelectionTop = 160;

// The manager and the engine start over for every picture: they hold what is installed.
struct FreshDictionaries {
    // Drops instances left by an earlier picture, which would still hold the dictionaries they
    // found then.
    FreshDictionaries() { reset(); }
    // Runs on the early returns too, so a picture that fails does not leave its dictionaries or
    // the offline override to the next one.
    ~FreshDictionaries() {
        reset();
        platform::Reachability::shared().setOverride(std::nullopt);
    }
    static void reset() {
        WordDictionaryManager::resetSharedInstance();
        platform::DictionaryEngine::resetShared();
    }
};

// Each dictionary goes into a folder named after it, so "cc" lands in cc under the dictionary
// folder. One whose JSON does not parse is skipped without a message. The refresh comes last
// because the manager has to look again once the folders are written.
void placeDictionaries() {
    for (const Dictionary& dic : kDictionaries) {
        const auto entries = platform::DictionaryPackage::entriesFromJson(dic.entries);
        const QString name = QLatin1String(dic.fileName);
        if (entries) {
            platform::DictionaryPackage::writeFolder(
                *entries, QLatin1String(dic.kind), name,
                QDir(WordDictionaryManager::dictionaryFolder()).filePath(name));
        }
    }
    WordDictionaryManager::sharedInstance().refreshDownloadDictionarys();
}

// Entry looks up the known word with the dictionaries in place, Message the unknown word with them
// in place and the network off, and Offer the known word with none installed.
enum class Popup { Entry, Message, Offer };

QImage lookupPopup(Popup state) {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    // Declared after the stage, so it resets once the stage is set up and again before the stage
    // is torn down.
    const FreshDictionaries fresh;
    ReadBookViewController* reader = stage.open({});
    if (!reader) {
        return {};
    }
    if (state != Popup::Offer) {
        placeDictionaries();
    }
    if (state == Popup::Message) {
        // Undone by the destructor of FreshDictionaries, not here.
        platform::Reachability::shared().setOverride(platform::Reachability::Status::NotReachable);
    }
    platform::View* page = reader->view();
    // Stands in for the selected word, centred across the page: on a page 400 wide it runs from x
    // 168 to x 232.
    const QRectF selection((page->bounds().width() - kSelectionWidth) / 2, kSelectionTop,
                           kSelectionWidth, kSelectionHeight);
    const QString word = QString::fromUtf8(state == Popup::Message ? kUnknownWord : kKnownWord);
    WordDictViewController* popup =
        WordDictViewController::showInPopover(reader, page, selection, word, nullptr, false);
    if (!popup) {
        return {};
    }
    // The offer has no interpretation to wait for, so its condition holds at once; the other two
    // wait for the text to arrive.
    readershots::settleUntil([popup, state] {
        return state == Popup::Offer || !popup->interpretation()->text().isEmpty();
    });
    // The condition is never met, so this waits out its limit of 300 and gives the popup time to
    // come to rest.
    readershots::settleUntil([] { return false; }, 300);
    return stage.snapshot();
}

// Missing and Halfway both start with nothing installed; Done has the dictionaries written first.
enum class Screen { Missing, Halfway, Done };

QImage downloadScreen(Screen state) {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    const FreshDictionaries fresh;
    ReadBookViewController* reader = stage.open({});
    if (!reader) {
        return {};
    }
    // Before the screen is presented, so that it finds them installed when it opens.
    if (state == Screen::Done) {
        placeDictionaries();
    }
    DictionaryDownLoadVC* screen = DictionaryDownLoadVC::presentFrom(reader, false, false);
    if (!screen) {
        return {};
    }
    // The progress below is reported once the screen has this cell, not before.
    readershots::settleUntil([screen] { return screen->cellNeedRefrsh() != nullptr; });
    if (state == Screen::Halfway) {
        // No download is started: the flag and one progress report of 0.42 are enough for the
        // screen to read 42%.
        WordDictionaryManager::sharedInstance().setIsDownloading(true);
        screen->requestDictionaryProgress(nullptr, kHalfwayProgress);
    }
    readershots::settleUntil([] { return false; }, 300);
    const QImage image = stage.snapshot();
    // Cleared after the picture, as the flag sits on the shared manager; in the other two states
    // this changes nothing.
    WordDictionaryManager::sharedInstance().setIsDownloading(false);
    return image;
}

const screenshot::Entry kEntry("reader-word-lookup-entry",
                               "the word lookup popup with the entry of \"Whale\"",
                               [] { return lookupPopup(Popup::Entry); });
const screenshot::Entry kMessage("reader-word-lookup-message",
                                 "the word lookup popup for a word the dictionaries lack, offline",
                                 [] { return lookupPopup(Popup::Message); });
const screenshot::Entry kOffer("reader-word-lookup-offer",
                               "the word lookup popup offering the dictionary download",
                               [] { return lookupPopup(Popup::Offer); });
const screenshot::Entry kMissing("reader-dictionary-download",
                                 "the dictionary download screen reading \"下载\"",
                                 [] { return downloadScreen(Screen::Missing); });
const screenshot::Entry kHalfway("reader-dictionary-download-42",
                                 "the dictionary download screen at 42%",
                                 [] { return downloadScreen(Screen::Halfway); });
const screenshot::Entry kDone("reader-dictionary-download-done",
                              "the dictionary download screen reading \"完成\"",
                              [] { return downloadScreen(Screen::Done); });

} // namespace

} // namespace readerwordlookupentry
