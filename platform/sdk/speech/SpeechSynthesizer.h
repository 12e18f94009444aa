#pragma once
// The speech engine's one shared synthesizer, on eSpeak NG. A start speaks a text: the engine
// synthesises it on the layer's worker queue (every engine call runs there; the engine is not
// thread-safe) and its samples stream to the sound device (a QAudioSink) as they come. The
// delegate hears, on the main thread:
//  - onSpeakBegin once the first samples go to the device;
//  - onSpeakProgress(p) at the start of every word as it becomes audible: p is the integer
//    percentage of the text's UTF-16 length reached by that word's start;
//  - onSpeakProgress(100) and then onCompleted with code 0 once the last sample has played;
//  - onCompleted with another code (SpeechError) when the text cannot be spoken: the cloud
//    engine, an unknown voice, missing voice data, a device or engine failure.
// pause() and resume() suspend and resume the device mid-word. A start replaces the text held
// (speaking or paused) and stop() ends it; neither gives the old text a completion.
//
// Controller tests drive the synthesizer through its injection seam instead: with injection on,
// nothing reaches the engine or the device; calls are recorded and the delegate hears only the
// progress and completions the test injects.

#include "platform/views/WeakDelegate.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace platform {

class SpeechPlayback;
struct SpeechError;

// The synthesizer's callbacks; every one is optional. Main thread.
class SpeechSynthesizerDelegate {
public:
    virtual ~SpeechSynthesizerDelegate() = default;
    virtual void onSpeakBegin() {}
    virtual void onSpeakProgress(int progress) {}
    virtual void onSpeakPaused() {}
    virtual void onSpeakResumed() {}
    virtual void onCompleted(const SpeechError& error) {}
};

class SpeechSynthesizer {
public:
    enum class State { Idle, Speaking, Paused };

    // The one synthesizer, made on first use.
    static SpeechSynthesizer& sharedInstance();
    // Stops what it speaks and forgets its delegate, parameters, injection and records (tests).
    static void reset();

    ~SpeechSynthesizer();
    SpeechSynthesizer(const SpeechSynthesizer&) = delete;
    SpeechSynthesizer& operator=(const SpeechSynthesizer&) = delete;

    void setDelegate(SpeechSynthesizerDelegate* delegate) { delegate_.reset(delegate); }
    SpeechSynthesizerDelegate* delegate() const { return delegate_.get(); }

    // Sets a parameter (SpeechConstant); true when the name is known. Values take effect at
    // the next start.
    bool setParameter(const QString& value, const QString& key);
    // The value set (empty when never set).
    QString parameterForKey(const QString& key) const;

    // Speaks `text` with the parameters set now, replacing any text held.
    void startSpeaking(const QString& text);
    void pauseSpeaking();
    void resumeSpeaking();
    void stopSpeaking();
    State state() const { return state_; }
    bool isSpeaking() const { return state_ == State::Speaking; }
    // The text held (being spoken or paused); empty when idle.
    QString text() const { return text_; }
    // The progress last reported for the text held (0 to 100).
    int progress() const { return progress_; }
    // Where the sound of the text held is now, in percent, between the word starts that
    // progress reports (never behind progress()); progress() itself when injected or idle.
    double reachedPercent() const;

    // Writes the samples of the next start to `path` as a WAV file instead of the device
    // (tools); "" goes back to the device.
    void setOutputFile(const QString& path);
    // Words a minute for a speed parameter text (0 to 100; other texts: 50).
    static int wordsPerMinute(const QString& speed);

    // ---- Injection (tests of the code above the layer) ----
    // On: starts, pauses, resumes and stops only change state(), text() and the records, and
    // reach neither the engine nor the device. Off (the default): the real engine.
    void setInjectionEnabled(bool enabled);
    bool isInjectionEnabled() const { return injecting_; }
    // Delivers progress or a completion to the delegate at once, as the engine would; a
    // completion ends the text held.
    void injectBegin();
    void injectProgress(int progress);
    // Where reachedPercent() says the sound is, between the progress injected.
    void injectReachedPercent(double percent);
    void injectCompletion(const SpeechError& error);
    // Every text started since the last reset, in order.
    QStringList startedTexts() const { return startedTexts_; }
    int pauseCount() const { return pauseCount_; }
    int resumeCount() const { return resumeCount_; }
    int stopCount() const { return stopCount_; }

private:
    SpeechSynthesizer();
    // Ends the text under way, if any, without a completion.
    void endPlayback();
    // What a playback reports; each reaches the delegate at once, while `from` is the
    // playback under way (null: injected).
    void deliverBegin(const SpeechPlayback* from);
    void deliverProgress(const SpeechPlayback* from, int progress);
    void deliverCompletion(const SpeechPlayback* from, const SpeechError& error);
    friend class SpeechPlayback;

    WeakDelegate<SpeechSynthesizerDelegate> delegate_;
    QMap<QString, QString> parameters_;
    State state_ = State::Idle;
    QString text_;
    int progress_ = 0;
    double injectedReached_ = 0;
    QString outputFile_;
    std::shared_ptr<SpeechPlayback> playback_;
    bool injecting_ = false;
    QStringList startedTexts_;
    int pauseCount_ = 0;
    int resumeCount_ = 0;
    int stopCount_ = 0;
};

} // namespace platform
