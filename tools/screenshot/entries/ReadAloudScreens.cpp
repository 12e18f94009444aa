// Read-aloud and the audio tracks over the real reading screen: the settings panel with
// offline voices (one chosen) and a running sleep timer, a lit sentence on the page, the
// install and offline-voice prompts, the track screen with idle, playing, downloading and
// needs-download rows, and the speaker icons. Speech goes through the layer's injection, so
// nothing sounds while the pictures are taken. Each has a night form.

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"
#include "tools/store-server/MediaTone.h"

#include "app/ShellManagers.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "controller/bookshelf/read/audioplay/AudioControlVC.h"
#include "controller/bookshelf/read/audioplay/AudioPlayControlImgView.h"
#include "controller/bookshelf/read/audioplay/ReadAloudShellManagers.h"
#include "controller/bookshelf/read/audioplay/ReadAudioPlayManager.h"
#include "controller/bookshelf/read/audioplay/ReadVoiceSettingManager.h"
#include "controller/bookshelf/read/audioplay/ReadVoiceSettingView.h"
#include "controller/bookshelf/read/audioplay/TimeContainerScrollView.h"
#include "controller/bookshelf/read/audioplay/TimeSettingBtn.h"
#include "platform/sdk/speech/SpeechSynthesizer.h"
#include "platform/sdk/speech/SpeechUtility.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>

namespace readaloudscreensentry {

namespace {

// Draws the read-aloud and audio-track pictures by driving the real reading screen on a staged
// window. Most of the drawing functions follow one path: hold the frame still, put the injected
// speech layer in place, build the stage, open a generated Chinese book, call the managers, pump
// events and the clock, then take the snapshot. The managers and the speech layer are shared by
// the whole process, so `InjectedSpeech` sets them up before the stage exists and clears them
// after it is gone. A book that does not open gives an empty image.
constexpr char kVoices[] =
    "[{\"language\":\"zh_cn\",\"name\":\"cmn\",\"nickname\":\"普通话\"},"
    "{\"language\":\"zh_cn\",\"name\":\"cmn+f3\",\"nickname\":\"普通话(女)\"},"
    "{\"language\":\"en_us\",\"name\":\"en-us\",\"nickname\":\"English\"},"
    "{\"language\":\"en_us\",\"name\":\"en-us+f3\",\"nickname\":\"English (F)\"}]";

// The app's read-aloud managers and the speech layer's injection while an entry runs.
class InjectedSpeech {
public:
    // The app's managers are installed before the voice settings are first touched. The voice list
    // is injected before the offline voice dictionary is asked for, so the dictionary is requested
    // with the four voices above already in place.
    InjectedSpeech() {
        ShellManagers::install(std::make_shared<ReadAloudShellManagers>());
        ReadVoiceSettingManager::sharedInstance();
        // `getUtility` can give null. The install state and the voice list are then left alone,
        // while the synthesizer's injection below is still switched on.
        if (platform::SpeechUtility* utility = platform::SpeechUtility::getUtility()) {
            utility->injectInstalled(true);
            utility->injectVoiceList(QString::fromUtf8(kVoices));
        }
        platform::SpeechSynthesizer::sharedInstance().setInjectionEnabled(true);
        ReadVoiceSettingManager::sharedInstance().getOfflineVoiceDictionary();
    }
    // Each drawing function declares this object before its stage, and locals are destroyed in
    // reverse order, so the stage is already gone when this runs. The player is unloaded first,
    // while the speech layer and the app's managers are still there; the managers go last.
    ~InjectedSpeech() {
        ReadAudioPlayManager::sharedInstance().unload();
        ReadVoiceSettingManager::resetSharedInstance();
        platform::SpeechSynthesizer::reset();
        platform::SpeechUtility::reset();
        ShellManagers::install(nullptr);
    }
    // A copy would run the teardown of the shared state a second time.
    InjectedSpeech(const InjectedSpeech&) = delete;
    InjectedSpeech& operator=(const InjectedSpeech&) = delete;
};

// Runs in whole steps of 16 ms on the stage's clock, with up to 5 ms of real event handling before
// each. The time is rounded up: 400 ms takes exactly 25 steps, while 100 ms takes 7 steps and
// moves the clock by 112 ms. Timers on the stage's clock pass only as far as this moves them.
void pump(readershots::ReaderScreenStage& stage, qint64 ms) {
    for (qint64 gone = 0; gone < ms; gone += 16) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        stage.clock().advance(16);
    }
}

// Read-aloud opened offline on the generated Chinese book, its first sentence lit.
ReadBookViewController* openReading(readershots::ReaderScreenStage& stage, qint64 theme) {
    // The theme is set on the shared manager before the book opens, so the screen is built with
    // it.
    ReaderManager::sharedManager().setReaderTheme(theme);
    generatedbook::Options options;
    options.chinese = true;
    ReadBookViewController* screen = stage.open(options);
    // Callers treat null as "no picture" and return an empty image.
    if (!screen) {
        return nullptr;
    }
    ReadVoiceSettingManager& readAloud = ReadVoiceSettingManager::sharedInstance();
    readAloud.setScrollView(screen);
    // The screen to read from and the offline mode are both set before reading starts with
    // `openAudioStyle`.
    readAloud.setReadModelType(ReadVoiceSettingManager::ReadModelOffline);
    readAloud.openAudioStyle();
    pump(stage, 400);
    return screen;
}

QImage panel(qint64 theme) {
    screenshot::StillFrame still;
    const InjectedSpeech speech;
    readershots::ReaderScreenStage stage;
    if (!openReading(stage, theme)) {
        return {};
    }
    ReadVoiceSettingManager& readAloud = ReadVoiceSettingManager::sharedInstance();
    readAloud.showVoiceSettingBars();
    pump(stage, 400);
    // A chosen timer that has run for 75 s.
    TimeSettingBtn* choice = readAloud.voiceSettingView()->timeScrollView()->timeButtons().front();
    // Sending the touch event runs the button's own handlers, so the choice is made the way a
    // finger would make it.
    choice->timebutton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    // The text is written by hand, since the stage's clock never runs for 75 s here: 13:45 is
    // 15:00 less 1:15. It comes after the tap so that it replaces whatever the tap leaves in the
    // label.
    choice->bottomLabel()->setText(QStringLiteral("13:45"));
    pump(stage, 100);
    return stage.snapshot();
}

QImage page(qint64 theme) {
    screenshot::StillFrame still;
    const InjectedSpeech speech;
    readershots::ReaderScreenStage stage;
    if (!openReading(stage, theme)) {
        return {};
    }
    return stage.snapshot();
}

QImage tabletLandscapePage() {
    // The profile has to change before `page` builds its stage, because the window and the reading
    // screen are laid out for the device in use at that time.
    platform::DeviceProfile::setCurrent(QStringLiteral("tablet"));
    return page(0);
}

// Both prompts are called up directly on the manager, with the same injected voices underneath.
// `install` picks the install prompt; false picks the one about offline Chinese voices.
QImage prompts(bool install) {
    screenshot::StillFrame still;
    const InjectedSpeech speech;
    readershots::ReaderScreenStage stage;
    if (!openReading(stage, 0)) {
        return {};
    }
    ReadVoiceSettingManager& readAloud = ReadVoiceSettingManager::sharedInstance();
    if (install) {
        readAloud.alertOfflineOnlineRead();
    } else {
        readAloud.alertOfflineChineseVoice();
    }
    pump(stage, 400);
    return stage.snapshot();
}

// A package with four tracks next to the generated book: two in the book, two remote.
// Tracks t3 and t4 lie on `server`, which answers nothing: t3's download stays under way.
std::vector<std::pair<QString, QByteArray>> trackFiles(const QString& server) {
    const QByteArray remote = server.toUtf8();
    QByteArray page("<?xml version=\"1.0\" encoding=\"UTF-8\"?><html "
                    "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>"
                    "<ul class=\"rx-audio-play-list\">"
                    "<li id=\"t1\"><p class=\"track-title\">第一章 春</p><p "
                    "class=\"track-author\">朗读：林清</p><audio src=\"t1.mp3\"/></li>"
                    "<li id=\"t2\"><p class=\"track-title\">第二章 夏</p><p "
                    "class=\"track-author\">朗读：林清</p><audio src=\"t2.mp3\"/></li>");
    // The two remote rows are joined on separately because their addresses contain the server's
    // port, which is known only at run time. The tracks above use bare file names, which resolve
    // next to this page.
    page += "<li id=\"t3\"><p class=\"track-title\">第三章 秋</p><p "
            "class=\"track-author\">朗读：周南</p><audio src=\"" +
            remote + "/t3.mp3\"/></li>";
    page += "<li id=\"t4\"><p class=\"track-title\">第四章 冬</p><audio src=\"" + remote +
            "/t4.mp3\"/></li></ul></body></html>";
    // Only the page and the two local sounds are returned for writing. Nothing is written for t3
    // and t4, so those tracks can come only from `server`.
    return {{QStringLiteral("tracks.xhtml"), page},
            {QStringLiteral("t1.mp3"), storeserver::MediaTone::mp3(83)},
            {QStringLiteral("t2.mp3"), storeserver::MediaTone::mp3(95)}};
}

// Adds a track list to a book that is already open: the files go next to its package file, the
// package is edited in place, and the player is then set up again from it.
QImage tracks(qint64 theme) {
    screenshot::StillFrame still;
    const InjectedSpeech speech;
    readershots::ReaderScreenStage stage;
    ReaderManager::sharedManager().setReaderTheme(theme);
    generatedbook::Options options;
    options.chinese = true;
    ReadBookViewController* screen = stage.open(options);
    if (!screen) {
        return {};
    }
    // The generated book lists no tracks; its package gets the binding here, as a book's does.
    ReadAudioPlayManager& player = ReadAudioPlayManager::sharedInstance();
    // The new files must lie in the package file's own folder, because the manifest entry and the
    // track page name them without a path.
    const QString folder = QFileInfo(screen->epub()->opfURL().toLocalFile()).absolutePath();
    // A server that takes connections and never answers them.
    QTcpServer silent;
    // With no port given, the system picks a free one, so the port can be read only after this
    // call. The server is a local of this function and stays open until the snapshot has been
    // taken.
    silent.listen(QHostAddress::LocalHost);
    const QString server = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
    for (const auto& [name, bytes] : trackFiles(server)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(bytes);
        }
    }
    QFile opf(screen->epub()->opfURL().toLocalFile());
    if (opf.open(QIODevice::ReadWrite)) {
        QByteArray text = opf.readAll();
        // The item's id must equal the `handler` of the binding added below; that is how the
        // binding finds the track page.
        text.replace("</manifest>", "<item id=\"tracklist\" href=\"tracks.xhtml\" "
                                    "media-type=\"application/xhtml+xml\"/></manifest>");
        text.replace("</package>", "<bindings><mediaType media-type=\"audio/mpeg\" "
                                   "handler=\"tracklist\"/></bindings></package>");
        // Reading left the position at the end of the file. Truncating does not move it, so
        // without the seek the new text would start at the old end, behind a gap of zero bytes.
        opf.resize(0);
        opf.seek(0);
        opf.write(text);
    }
    // The screen bound the player to the book as it opened, before the binding was written.
    player.unload();
    // The player reads the package anew here, so this has to follow both the rewrite of the file
    // and the unload.
    player.setupTrackListWithEpub(screen->epub());
    player.allTrackList();
    // t3 waits for its download; t1 is the current track.
    player.playTrack(QStringLiteral("t1"));
    // t2 and t4 are never asked to play. t2 therefore stays idle with its sound in the book, and
    // t4 still needs its download, so the four rows show four different states.
    player.playTrack(QStringLiteral("t3"));
    screen->onTapAudioControlBtn();
    // The 800 ms are 50 steps, and each also handles Qt's events, which the download of t3 needs
    // to get under way.
    pump(stage, 800);
    return stage.snapshot();
}

QImage icons() {
    screenshot::StillFrame still;
    const InjectedSpeech speech;
    readershots::ReaderScreenStage stage;
    generatedbook::Options options;
    options.chinese = true;
    if (!stage.open(options)) {
        return {};
    }
    // A still icon and a lit one, as a page shows them.
    const QRectF bounds = stage.window().bounds();
    // The two icons lie evenly about the middle with a gap of 40 between them: in a window 400
    // wide they cover 140 to 180 and 220 to 260.
    auto* still1 = new AudioPlayControlImgView(QRectF(bounds.width() / 2 - 60, 200, 40, 40));
    auto* lit = new AudioPlayControlImgView(QRectF(bounds.width() / 2 + 20, 200, 40, 40));
    lit->setHighlighted(true);
    stage.window().addSubview(still1);
    stage.window().addSubview(lit);
    pump(stage, 100);
    return stage.snapshot();
}

// An entry takes a function without arguments, so the lambdas bind the theme or the kind of
// prompt. The entries are namespace-scope constants, so they are constructed before any picture is
// asked for.
const screenshot::Entry kPanel("readaloud-panel",
                               "Read-aloud's panel offline: voices, one chosen, a running timer",
                               [] { return panel(0); });
const screenshot::Entry kPanelNight("readaloud-panel-night", "Read-aloud's panel in the night",
                                    [] { return panel(ReaderManager::kNightTheme); });
const screenshot::Entry kPage("readaloud-page", "A page read aloud, its sentence lit",
                              [] { return page(0); });
const screenshot::Entry kPageNight("readaloud-page-night", "A page read aloud in the night",
                                   [] { return page(ReaderManager::kNightTheme); });
const screenshot::Entry kPageTablet("readaloud-page-tablet-landscape",
                                    "A page read aloud on the tablet in landscape",
                                    tabletLandscapePage);
const screenshot::Entry kInstall("readaloud-prompts", "The voice app's install prompt",
                                 [] { return prompts(true); });
const screenshot::Entry kNoVoice("readaloud-prompts-voices", "The offline-voice prompt",
                                 [] { return prompts(false); });
const screenshot::Entry kTracks("audio-tracks",
                                "The track screen: playing, downloading and needs-download rows",
                                [] { return tracks(0); });
const screenshot::Entry kTracksNight("audio-tracks-night", "The track screen in the night",
                                     [] { return tracks(ReaderManager::kNightTheme); });
const screenshot::Entry kIcons("audio-icons", "Speaker icons in a page, still and lit", icons);

} // namespace

} // namespace readaloudscreensentry
