/*
 * Passes the app shell's calls on to two shared objects: ReadVoiceSettingManager for read-aloud
 * and ReadAudioPlayManager for the book's audio tracks. The class holds no state of its own. Some
 * read-aloud calls go through readAloudIfMade and fall back to a default or do nothing when there
 * is no controller; the others use sharedInstance directly and so may make it. Which way a method
 * takes matters when adding one: a mere question should not bring the controller into being.
 */
#include "controller/bookshelf/read/audioplay/ReadAloudShellManagers.h"

#include "controller/bookshelf/read/ReadBookViewController.h"
#include "controller/bookshelf/read/audioplay/AudioPlayControlImgView.h"
#include "controller/bookshelf/read/audioplay/BookAudioTrack.h"
#include "controller/bookshelf/read/audioplay/ReadAudioPlayManager.h"
#include "controller/bookshelf/read/audioplay/ReadVoiceSettingManager.h"
#include "controller/bookshelf/read/audioplay/ReadVoiceSettingView.h"
#include "controller/bookshelf/read/audioplay/TimeSettingBtn.h"

namespace {

ReadAudioPlayManager& audioPlayer() {
    return ReadAudioPlayManager::sharedInstance();
}

// The controller when it exists; the shell's questions never make it.
ReadVoiceSettingManager* readAloudIfMade() {
    return ReadVoiceSettingManager::exists() ? &ReadVoiceSettingManager::sharedInstance() : nullptr;
}

} // namespace

void ReadAloudShellManagers::installIntoApp() {
    ShellManagers::install(std::make_shared<ReadAloudShellManagers>());
}

void ReadAloudShellManagers::createReadVoiceSettingManager() {
    // The returned reference is dropped on purpose; the call is made for its effect of creating
    // the controller.
    ReadVoiceSettingManager::sharedInstance();
}

// Active means that the controller holds a reading screen, not that speech is sounding at this
// moment.
bool ReadAloudShellManagers::isReadAloudActive() const {
    const ReadVoiceSettingManager* manager = readAloudIfMade();
    return manager && manager->scrollView() != nullptr;
}

bool ReadAloudShellManagers::checkServiceInstalled() const {
    const ReadVoiceSettingManager* manager = readAloudIfMade();
    // Without a controller the answer is true, unlike the other questions here, which then answer
    // false.
    return !manager || manager->checkServiceInstalled();
}

bool ReadAloudShellManagers::isOpenSpeechSynthesis() const {
    const ReadVoiceSettingManager* manager = readAloudIfMade();
    return manager && manager->isOpenSpeechSynthesis();
}

void ReadAloudShellManagers::closeReadingWhenNotInstalledPlug() {
    if (ReadVoiceSettingManager* manager = readAloudIfMade()) {
        manager->closeReadingWhenNotInstalledPlug();
    }
}

void ReadAloudShellManagers::resumeReadAloud() {
    // Reading is resumed and paused through the settings bars: hiding them here is the counterpart
    // of showing them in pauseReadAloud.
    ReadVoiceSettingManager::sharedInstance().hideVoiceSettingBars(true);
}

void ReadAloudShellManagers::pauseReadAloud() {
    ReadVoiceSettingManager::sharedInstance().showVoiceSettingBars();
}

void ReadAloudShellManagers::readNextSentenceByTime() {
    ReadVoiceSettingManager::sharedInstance().readNextSentenceByTime();
}

void ReadAloudShellManagers::readPreviousSentenceByTime() {
    ReadVoiceSettingManager::sharedInstance().readPreviousSentenceByTime();
}

void ReadAloudShellManagers::setLockScreenNowPlayingInfo() {
    ReadVoiceSettingManager::sharedInstance().setLockScreenNowPlayingInfo();
}

void ReadAloudShellManagers::playCurrentTrack() {
    // The player may have no current track, in which case nothing happens. Otherwise the track is
    // started by its id, the same route playTrack takes.
    if (const auto& track = audioPlayer().currentTrack()) {
        audioPlayer().playTrack(track->trackID());
    }
}

void ReadAloudShellManagers::pauseTrack() {
    audioPlayer().pause();
}

void ReadAloudShellManagers::configPlayingInfo() {
    audioPlayer().configPlayingInfo();
}

void ReadAloudShellManagers::openAudioStyle() {
    ReadVoiceSettingManager::sharedInstance().openAudioStyle();
}

void ReadAloudShellManagers::readAloudThemeChanged() {
    ReadVoiceSettingManager::sharedInstance().onThemeChanged();
}

void ReadAloudShellManagers::setReadAloudScrollView(QObject* screen) {
    ReadVoiceSettingManager& manager = ReadVoiceSettingManager::sharedInstance();
    // The cast gives null for a null screen and for an object of another class, so either one
    // clears the controller's screen instead of leaving the old one set.
    manager.setScrollView(qobject_cast<ReadBookViewController*>(screen));
}

void ReadAloudShellManagers::setReadAloudOrientation(int orientation) {
    // The value is dropped when there is no controller; it is not kept for one made later. The
    // same goes for the voice type below.
    if (ReadVoiceSettingManager* manager = readAloudIfMade()) {
        manager->setOrientation(orientation);
    }
}

void ReadAloudShellManagers::setReadAloudVoiceType(int voiceType) {
    if (ReadVoiceSettingManager* manager = readAloudIfMade()) {
        manager->setVoiceType(voiceType);
    }
}

int ReadAloudShellManagers::audioTrackCount() const {
    // The list counts only while the player has a book; without one the answer is 0, whatever the
    // list holds.
    return audioPlayer().currentEpub() ? int(audioPlayer().allTrackList().size()) : 0;
}

void ReadAloudShellManagers::setEpubCoverImg(const platform::Image& cover) {
    audioPlayer().setEpubCoverImg(cover);
}

void ReadAloudShellManagers::unloadAudioPlayer() {
    audioPlayer().unload();
}

void ReadAloudShellManagers::setupTrackListWithEpub(const std::shared_ptr<EPub>& epub) {
    audioPlayer().setupTrackListWithEpub(epub);
}

bool ReadAloudShellManagers::isAudioTrackPlaying() const {
    return audioPlayer().isPlaying();
}

QString ReadAloudShellManagers::currentAudioTrackID() const {
    const auto& track = audioPlayer().currentTrack();
    // An empty string stands for no current track, so callers need no separate check before
    // comparing ids.
    return track ? track->trackID() : QString();
}

void ReadAloudShellManagers::playTrack(const QString& trackID) {
    audioPlayer().playTrack(trackID);
}

void ReadAloudShellManagers::stopAudioPlayer() {
    audioPlayer().stop();
}

std::unique_ptr<LocalUIImageView>
ReadAloudShellManagers::makeAudioPlayControlImgView(const QRectF& frame, const QString& trackID) {
    auto icon = std::make_unique<AudioPlayControlImgView>(frame);
    // The id has to be set before the sync, which compares it with the player's current track. The
    // sync is needed because the icon otherwise waits for the next notification, and one made
    // while its track is already playing would look still until then. The caller owns the icon
    // returned.
    icon->setTrackID(trackID);
    icon->syncPlayStatus();
    return icon;
}

void ReadAloudShellManagers::speechHandleOpenURL(const QUrl& url) {
    ReadVoiceSettingManager::sharedInstance().handleOpenURL(url);
}
