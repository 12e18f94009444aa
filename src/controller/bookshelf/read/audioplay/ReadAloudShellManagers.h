#pragma once
// The app shell's managers with read-aloud and the audio-track player in their places: the
// read-aloud controller made at launch, the reading screen's hooks, the remote-control routes,
// the player's track list, playing and speaker icons, and the voice app's return address.
// Installed by installIntoApp after the account's managers. Main thread only.

#include "account/AccountShellManagers.h"

class ReadAloudShellManagers : public AccountShellManagers {
public:
    // Makes these the app's managers.
    static void installIntoApp();

    void createReadVoiceSettingManager() override;
    bool isReadAloudActive() const override;
    bool checkServiceInstalled() const override;
    bool isOpenSpeechSynthesis() const override;
    void closeReadingWhenNotInstalledPlug() override;
    void resumeReadAloud() override;
    void pauseReadAloud() override;
    void readNextSentenceByTime() override;
    void readPreviousSentenceByTime() override;
    void setLockScreenNowPlayingInfo() override;
    void playCurrentTrack() override;
    void pauseTrack() override;
    void configPlayingInfo() override;
    void openAudioStyle() override;
    void readAloudThemeChanged() override;
    void setReadAloudScrollView(QObject* screen) override;
    void setReadAloudOrientation(int orientation) override;
    void setReadAloudVoiceType(int voiceType) override;
    int audioTrackCount() const override;
    void setEpubCoverImg(const platform::Image& cover) override;
    void unloadAudioPlayer() override;
    void setupTrackListWithEpub(const std::shared_ptr<EPub>& epub) override;
    bool isAudioTrackPlaying() const override;
    QString currentAudioTrackID() const override;
    void playTrack(const QString& trackID) override;
    void stopAudioPlayer() override;
    std::unique_ptr<LocalUIImageView> makeAudioPlayControlImgView(const QRectF& frame,
                                                                  const QString& trackID) override;
    void speechHandleOpenURL(const QUrl& url) override;
};
