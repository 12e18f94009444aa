#pragma once
// Read-aloud: reads the open EPUB page aloud sentence by sentence through the speech engine,
// lights the sentence being spoken, turns pages by itself and stops at the end of the book, on
// command or when the sleep timer runs out. One instance for the process (sharedInstance),
// made at launch. It keeps the settings (mode, voices, speed, engine parameters; the speed and
// voices in user defaults), lays a full-screen overlay over the window while it reads, slides
// its settings panel in and out, runs the sleep timer and publishes the now-playing
// information. Main thread only: the engine's callbacks, gestures, timers and delayed steps
// all arrive there.

#include "platform/core/Clock.h"
#include "platform/sdk/speech/SpeechSynthesizer.h"
#include "platform/sdk/speech/SpeechUtility.h"
#include "platform/views/Image.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ReadBookViewController;
class ReadVoiceSettingView;
class TimeSettingBtn;

namespace platform {
class Button;
class SwipeGestureRecognizer;
class TapGestureRecognizer;
class View;
} // namespace platform

class ReadVoiceSettingManager : public QObject,
                                public platform::SpeechSynthesizerDelegate,
                                public platform::SpeechUtilityDelegate {
    Q_OBJECT

public:
    // A sentence: location and length in UTF-16 code units of currentReadingText.
    using TextRange = std::pair<qsizetype, qsizetype>;

    // Reading modes and voice types.
    enum ReadModel : qint64 { ReadModelNone = 0, ReadModelOffline = 1, ReadModelOnline = 2 };
    enum VoiceType : qint64 {
        VoiceTypeNone = 0,
        VoiceTypeOfflineChinese = 1,
        VoiceTypeOfflineEnglish = 2,
        VoiceTypeOnlineChinese = 3,
        VoiceTypeOnlineEnglish = 4,
    };

    // User-defaults keys.
    static constexpr char kOnlineChineseVoiceKey[] = "onlineChineseVoiceType";
    static constexpr char kOnlineEnglishVoiceKey[] = "onlineEnglishVoiceType";
    static constexpr char kOfflineChineseVoiceKey[] = "offlineChineseVoiceType";
    static constexpr char kOfflineEnglishVoiceKey[] = "offlineEnglishVoiceType";
    static constexpr char kVoiceSpeedKey[] = "voiceSpeedSetting";
    // The panel's height: its mode row and four rows of 50.
    static constexpr qreal kPanelHeight = 244;
    // Engine completion codes that send the reader to install the voice app.
    static constexpr int kCodeNoVoiceData = 20001;
    static constexpr int kCodeServiceMissing = 10114;
    static constexpr int kCodeServiceBroken = 10205;

    static ReadVoiceSettingManager& sharedInstance();
    // Whether the instance exists (the app makes it at launch; tests make it when they use it).
    static bool exists();
    // Forgets the instance (tests); the next sharedInstance() makes a new one.
    static void resetSharedInstance();
    ~ReadVoiceSettingManager() override;

    // ---- The reading screen ----
    ReadBookViewController* scrollView() const;
    void setScrollView(ReadBookViewController* screen);
    bool isOpenSpeechSynthesis() const { return isOpenSpeechSynthesis_; }
    void openAudioStyle();

    // ---- The reading loop ----
    void beforeStartLoadDataString();
    void startLoadDataString();
    void startSynBtnHandlerWithReadRange(TextRange range);
    void readNextSentence();
    void readPreviousSentence();
    void readNextSentenceByTime();
    void readPreviousSentenceByTime();
    void pauseSynBtnHandler();
    void cancelSynBtnHandler();
    void resumeSynBtnHandler();
    void closeReading();
    void clearnReadData();
    // The engine's callbacks.
    void onSpeakBegin() override;
    void onSpeakProgress(int progress) override;
    void onCompleted(const platform::SpeechError& error) override;

    // One page's sentences (steps 5.-6. of loading a page): the ranges of `text` from `from`
    // on, up to the first sentence that reaches `pageLength`, and, when one does, the part of
    // it on the next page and the progress at which the page turns.
    struct PageSplit {
        std::vector<TextRange> ranges;
        std::optional<qint64> nextPageOffset;
        std::optional<qint64> pagebreakPercent;
        // The same place unrounded: where in the sentence the next page begins.
        double pagebreakExactPercent = 0;
    };
    static PageSplit splitPage(const QString& text, qsizetype pageLength, qsizetype from);

    // ---- Settings ----
    void defaultSetting();
    void initSynthesizer();
    bool checkServiceInstalled() const;
    void getOfflineVoiceDictionary();
    void setVoiceTypeAndVoiceNameAndSpeed();
    void setSpeed(const QString& speed);
    void setVcnName(const QString& name);
    void setReadModelType(qint64 mode);
    void downloadMoreVoiceLibrary();
    void alertOfflineOnlineRead();
    void alertOfflineChineseVoice();
    void closeReadingWhenNotInstalledPlug();
    // The voice app's return (the engine reports it after the app hands back its address).
    void onCompleted() override;
    void onError(const platform::SpeechError& error) override {}
    // Hands the voice app's return address to the engine.
    bool handleOpenURL(const QUrl& url);
    // The now-playing information.
    void showIdleInfo();
    void setLockScreenNowPlayingInfo();
    void loadBookCover(bool withCompletion);

    qint64 readModelType() const { return readModelType_; }
    qint64 voiceType() const { return voiceType_; }
    void setVoiceType(qint64 type) { voiceType_ = type; }
    const QString& engineType() const { return engineType_; }
    const QString& speed() const { return speed_; }
    const QString& vcnName() const { return vcnName_; }
    const QString& volume() const { return volume_; }
    const QString& pitch() const { return pitch_; }
    const QString& sampleRate() const { return sampleRate_; }
    const QStringList& onlineChineseVoiceAllKeys() const { return onlineChineseVoiceAllKeys_; }
    const QStringList& onlineChineseVoiceAllValues() const { return onlineChineseVoiceAllValues_; }
    const QStringList& onlineEnglishVoiceAllKeys() const { return onlineEnglishVoiceAllKeys_; }
    const QStringList& onlineEnglishVoiceAllValues() const { return onlineEnglishVoiceAllValues_; }
    const QStringList& offlineChineseVoiceAllKeys() const { return offlineChineseVoiceAllKeys_; }
    const QStringList& offlineChineseVoiceAllValues() const {
        return offlineChineseVoiceAllValues_;
    }
    const QStringList& offlineEnglishVoiceAllKeys() const { return offlineEnglishVoiceAllKeys_; }
    const QStringList& offlineEnglishVoiceAllValues() const {
        return offlineEnglishVoiceAllValues_;
    }
    const QStringList& timeSettingArray() const { return timeSettingArray_; }
    bool hasGetCoverImage() const { return hasGetCoverImage_; }
    const platform::Image& coverImage() const { return coverImage_; }

    // ---- Overlay, panel and sleep timer ----
    void dealWithVoiceSettingViews(platform::TapGestureRecognizer* recognizer);
    void handleSwipe(platform::SwipeGestureRecognizer* recognizer);
    void showVoiceSettingBars();
    void hideVoiceSettingBars();
    void hideVoiceSettingBars(bool hidePanel);
    void changeReadModel(platform::Button* sender);
    void changeVoiceBtnContainer();
    void onThemeChanged();
    void setOrientation(qint64 orientation);
    void setRegularTime(const QString& minutes) { regularTime_ = minutes; }
    void setTimeSettingBtn(TimeSettingBtn* button);
    void startTimer();
    void pauseTimer();
    void closeTimer();
    void refreshTime();

    platform::View* coverView() const { return coverView_.get(); }
    ReadVoiceSettingView* voiceSettingView() const;
    bool isShowVoiceSettingView() const { return isShowVoiceSettingView_; }
    bool isForcedPauseTimer() const { return isForcedPauseTimer_; }
    const QString& regularTime() const { return regularTime_; }
    TimeSettingBtn* timeSettingBtn() const;
    bool isSleepTimerRunning() const { return timer_ != 0 || refreshTimer_ != 0; }
    qint64 orientation() const { return orientation_; }

    // ---- Reading state, for the reading screen's hooks and the tests ----
    bool isShowingAlertView() const { return isShowingAlertView_; }
    void setIsShowingAlertView(bool showing) { isShowingAlertView_ = showing; }
    bool isReopenedSpeechSynthesis() const { return isReopenedSpeechSynthesis_; }
    bool hasAutoTurnedPage() const { return hasAutoTurnedPage_; }
    bool isReadPreviousSentence() const { return isReadPreviousSentence_; }
    const std::vector<TextRange>& curPageSentenceRangeArray() const {
        return curPageSentenceRangeArray_;
    }
    qint64 readIndex() const { return readIndex_; }
    const QString& currentReadingText() const { return currentReadingText_; }
    qint64 nextPageOffset() const { return nextPageOffset_; }
    qint64 curPagebreakPercent() const { return curPagebreakPercent_; }
    double curPagebreakExactPercent() const { return curPagebreakExactPercent_; }

private:
    ReadVoiceSettingManager();

    // Makes the overlay and the panel when missing and puts the overlay on top of the window.
    void makeCoverViewAndPanel();
    void putCoverViewOnTop();
    // Turns a page and reloads 1.5 s later unless a later load or a close comes first.
    void retryLoadAfterTurn(const QString& text, bool backward);
    // Runs `step` after `delayMs` on the main queue.
    void after(qint64 delayMs, std::function<void()> step);
    // Whether the sentence being read runs on into the next page.
    bool isReadingCrossingSentence() const;
    // Turns to the next page while the crossing sentence is spoken, once.
    void turnAtPageBreak();
    // Checks every few milliseconds where the sound is until it reaches the page break.
    void watchPageBreak();
    double engineReachedPercent() const;
    QStringList& offlineKeys(qint64 voiceType);
    void showInstallPrompt();
    QRectF screenBounds() const;
    // The engine (speech layer) calls.
    void setUpEngine();
    void engineStartSpeaking(const QString& text);
    void enginePause();
    void engineResume();
    void engineStop();
    void engineSetParameter(const QString& key, const QString& value);
    QString engineLocalVoiceList() const;
    bool engineOpenCompanion();
    QString engineInstallPage() const;

    // Reading state.
    bool isOpenSpeechSynthesis_ = false;
    bool isReopenedSpeechSynthesis_ = false;
    bool isShowingAlertView_ = false;
    bool hasAutoTurnedPage_ = false;
    bool isReadPreviousSentence_ = false;
    std::vector<TextRange> curPageSentenceRangeArray_;
    QPointer<ReadBookViewController> scrollView_;
    qint64 readIndex_ = 0;
    QString currentReadingText_;
    qint64 nextPageOffset_ = 0;
    qint64 curPagebreakPercent_ = 0;
    double time_ = 0;
    // The pending 0.05 s step before a sentence is spoken; replaced by a later start and
    // dropped by a close.
    platform::Clock::TimerId speakStep_ = 0;
    // Follows the sound through the sentence that crosses the page while no word start
    // falls near the break, so that the page turns when the sound gets there.
    platform::Clock::TimerId pageBreakWatch_ = 0;
    double curPagebreakExactPercent_ = 0;

    // Settings.
    qint64 readModelType_ = ReadModelNone;
    qint64 voiceType_ = VoiceTypeNone;
    QString engineType_;
    QString volume_;
    QString pitch_;
    QString sampleRate_;
    QString speed_;
    QString vcnName_;
    QStringList onlineChineseVoiceAllKeys_;
    QStringList onlineChineseVoiceAllValues_;
    QStringList onlineEnglishVoiceAllKeys_;
    QStringList onlineEnglishVoiceAllValues_;
    QStringList offlineChineseVoiceAllKeys_;
    QStringList offlineChineseVoiceAllValues_;
    QStringList offlineEnglishVoiceAllKeys_;
    QStringList offlineEnglishVoiceAllValues_;
    QStringList timeSettingArray_;
    bool hasGetCoverImage_ = false;
    platform::Image coverImage_;

    // Overlay, panel and timer.
    std::unique_ptr<platform::View> coverView_;
    // The overlay while it lives: a window it was shown in deletes it with itself.
    QPointer<platform::View> coverViewAlive_;
    QPointer<ReadVoiceSettingView> voiceSettingView_;
    bool isShowVoiceSettingView_ = false;
    bool isForcedPauseTimer_ = false;
    qint64 orientation_ = 1;
    QString regularTime_;
    QPointer<TimeSettingBtn> timeSettingBtn_;
    platform::Clock::TimerId timer_ = 0;
    platform::Clock::TimerId refreshTimer_ = 0;
};
