/*
 * Keeps at most one SpeechPlayback at a time and stands between it and the delegate. startSpeaking
 * turns the text and the stored string parameters into an engine request and hands it to a new
 * playback. The playback reports back through deliverBegin, deliverProgress and deliverCompletion,
 * which drop a report whose sender is not the playback held. With injection on no playback is
 * made, so playback_ stays null and the inject methods pass through the same three methods with a
 * null sender.
 */
#include "platform/sdk/speech/SpeechSynthesizer.h"

#include "platform/sdk/speech/SpeechConstant.h"
#include "platform/sdk/speech/SpeechError.h"
#include "platform/sdk/speech/SpeechPlayback.h"
#include "platform/sdk/speech/SpeechUtility.h"

#include <QtCore/QCoreApplication>

#include <cmath>

namespace platform {

namespace {

// Speed 0 to 100 onto the engine's words a minute: 0 → 80, 50 → 175, 100 → 450.
constexpr double kSlowestWpm = 80;
constexpr double kNormalWpm = 175;
constexpr double kFastestWpm = 450;
constexpr double kNormalSpeed = 50;

const QStringList& knownParameters() {
    static const QStringList names = {
        QString::fromLatin1(SpeechConstant::kSpeed),
        QString::fromLatin1(SpeechConstant::kVolume),
        QString::fromLatin1(SpeechConstant::kPitch),
        QString::fromLatin1(SpeechConstant::kEngineType),
        QString::fromLatin1(SpeechConstant::kSampleRate),
        QString::fromLatin1(SpeechConstant::kVoiceName),
        QString::fromLatin1(SpeechConstant::kNowPlayingSwitch),
    };
    return names;
}

// A number 0 to 100 from a parameter text; `fallback` when it is not one.
double percentParameter(const QString& text, double fallback) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return fallback;
    }
    // Numbers outside the range are clamped, not refused: "150" gives 100 and "-5" gives 0.
    return qBound(0.0, value, 100.0);
}

// The voice for a text when none is set: Mandarin for a text with Han characters, else English.
QString voiceFor(const QString& text) {
    for (const QChar c : text) {
        // One Han character anywhere decides for the whole text, so a mostly English text with a
        // single one is read by the Mandarin voice. An empty text falls through to English.
        if (c.script() == QChar::Script_Han) {
            return QStringLiteral("cmn");
        }
    }
    return QStringLiteral("en-us");
}

} // namespace

SpeechSynthesizer& SpeechSynthesizer::sharedInstance() {
    static SpeechSynthesizer synthesizer;
    // A static initialiser runs once, so the routine is registered a single time however often the
    // instance is asked for.
    static const bool endsWithApplication = [] {
        // The sound device and its timer go while the application still stands.
        qAddPostRoutine([] { sharedInstance().endPlayback(); });
        return true;
    }();
    Q_UNUSED(endsWithApplication);
    return synthesizer;
}

// The shared object is never replaced, so each field is put back by hand: a field added to the
// class needs its line here too. The playback goes first, so that none of its reports meets the
// cleared state.
void SpeechSynthesizer::reset() {
    SpeechSynthesizer& synthesizer = sharedInstance();
    synthesizer.endPlayback();
    synthesizer.delegate_.reset(nullptr);
    synthesizer.parameters_.clear();
    synthesizer.state_ = State::Idle;
    synthesizer.text_.clear();
    synthesizer.progress_ = 0;
    synthesizer.injectedReached_ = 0;
    synthesizer.outputFile_.clear();
    synthesizer.injecting_ = false;
    synthesizer.startedTexts_.clear();
    synthesizer.pauseCount_ = 0;
    synthesizer.resumeCount_ = 0;
    synthesizer.stopCount_ = 0;
}

SpeechSynthesizer::SpeechSynthesizer() = default;

SpeechSynthesizer::~SpeechSynthesizer() {
    endPlayback();
}

// An unknown name is refused and not stored. The value itself is not checked here: a speed that is
// no number is accepted and read as the default at the next start.
bool SpeechSynthesizer::setParameter(const QString& value, const QString& key) {
    if (!knownParameters().contains(key)) {
        return false;
    }
    parameters_.insert(key, value);
    return true;
}

QString SpeechSynthesizer::parameterForKey(const QString& key) const {
    return parameters_.value(key);
}

int SpeechSynthesizer::wordsPerMinute(const QString& speed) {
    const double value = percentParameter(speed, kNormalSpeed);
    // Two straight lines that meet at the normal speed: 25 gives 80 + 25 * 95 / 50 = 127.5,
    // rounded to 128, and 75 gives 175 + 25 * 275 / 50 = 312.5, rounded to 313.
    const double wpm =
        value <= kNormalSpeed
            ? kSlowestWpm + value * (kNormalWpm - kSlowestWpm) / kNormalSpeed
            : kNormalWpm + (value - kNormalSpeed) * (kFastestWpm - kNormalWpm) / kNormalSpeed;
    return static_cast<int>(std::lround(wpm));
}

void SpeechSynthesizer::startSpeaking(const QString& text) {
    endPlayback();
    startedTexts_.append(text);
    text_ = text;
    progress_ = 0;
    injectedReached_ = 0;
    state_ = State::Speaking;
    // Under injection the start ends here, with the text recorded and the state Speaking but no
    // playback made.
    if (injecting_) {
        return;
    }
    EspeakEngine::Request request;
    request.dataPath = SpeechUtility::voiceDataPath();
    request.text = text;
    request.voice = parameterForKey(QString::fromLatin1(SpeechConstant::kVoiceName)).trimmed();
    if (request.voice.isEmpty()) {
        request.voice = voiceFor(text);
    }
    request.wordsPerMinute =
        wordsPerMinute(parameterForKey(QString::fromLatin1(SpeechConstant::kSpeed)));
    // The 0 to 100 parameter is doubled for the engine: 75 becomes 150, and an unset volume counts
    // as 50 and becomes 100.
    request.volume = static_cast<int>(std::lround(
        2 * percentParameter(parameterForKey(QString::fromLatin1(SpeechConstant::kVolume)), 50)));
    request.pitch = static_cast<int>(std::lround(
        percentParameter(parameterForKey(QString::fromLatin1(SpeechConstant::kPitch)), 50)));
    // playback_ must be set before the playback is started or failed, because a report counts only
    // if its sender is the one held here. Both failures below are queued, so the caller gets back
    // from this method in state Speaking before onCompleted comes.
    playback_ = std::make_shared<SpeechPlayback>(*this, std::move(request), outputFile_);
    if (parameterForKey(QString::fromLatin1(SpeechConstant::kEngineType)) ==
        QLatin1String(SpeechConstant::kEngineTypeCloud)) {
        playback_->failSoon(SpeechError::kCloudEngineUnavailable);
    } else if (!SpeechUtility::voiceDataLoads()) {
        playback_->failSoon(SpeechError::kVoiceDataMissing);
    } else {
        playback_->start();
    }
}

void SpeechSynthesizer::pauseSpeaking() {
    // Counted even when the call has no effect, so the records show what was asked for, not what
    // changed.
    ++pauseCount_;
    if (state_ != State::Speaking) {
        return;
    }
    // The state changes before the delegate is called, so a delegate that asks for it sees Paused.
    state_ = State::Paused;
    if (playback_) {
        playback_->pause();
    }
    if (SpeechSynthesizerDelegate* delegate = delegate_.get()) {
        delegate->onSpeakPaused();
    }
}

void SpeechSynthesizer::resumeSpeaking() {
    ++resumeCount_;
    if (state_ != State::Paused) {
        return;
    }
    state_ = State::Speaking;
    if (playback_) {
        playback_->resume();
    }
    if (SpeechSynthesizerDelegate* delegate = delegate_.get()) {
        delegate->onSpeakResumed();
    }
}

// The delegate is not told: the playback is halted without a report and the state is Idle on
// return.
void SpeechSynthesizer::stopSpeaking() {
    ++stopCount_;
    endPlayback();
    state_ = State::Idle;
    text_.clear();
    progress_ = 0;
    injectedReached_ = 0;
}

void SpeechSynthesizer::setOutputFile(const QString& path) {
    outputFile_ = path;
}

void SpeechSynthesizer::setInjectionEnabled(bool enabled) {
    if (enabled == injecting_) {
        return;
    }
    // Switching either way drops the text held without a completion, so a real playback never runs
    // on into injection.
    endPlayback();
    state_ = State::Idle;
    text_.clear();
    injecting_ = enabled;
}

double SpeechSynthesizer::reachedPercent() const {
    if (injecting_) {
        // The larger value wins, so the position is never behind the progress: 35 injected after a
        // progress of 40 still gives 40.
        return qMax(double(progress_), injectedReached_);
    }
    if (playback_ && state_ == State::Speaking) {
        return qMax(double(progress_), playback_->reachedPercent());
    }
    return progress_;
}

void SpeechSynthesizer::injectBegin() {
    deliverBegin(nullptr);
}

void SpeechSynthesizer::injectReachedPercent(double percent) {
    injectedReached_ = percent;
}

void SpeechSynthesizer::injectProgress(int progress) {
    deliverProgress(nullptr, progress);
}

void SpeechSynthesizer::injectCompletion(const SpeechError& error) {
    deliverCompletion(nullptr, error);
}

void SpeechSynthesizer::endPlayback() {
    // playback_ is emptied before the halt, and the local pointer keeps the object alive until
    // halt() has returned.
    if (const std::shared_ptr<SpeechPlayback> playback = std::exchange(playback_, nullptr)) {
        playback->halt();
    }
}

void SpeechSynthesizer::deliverBegin(const SpeechPlayback* from) {
    // An injected report has a null sender and so passes only while no playback is held; one from
    // a replaced playback fails the same test.
    if (from != playback_.get()) {
        return;
    }
    if (SpeechSynthesizerDelegate* delegate = delegate_.get()) {
        delegate->onSpeakBegin();
    }
}

void SpeechSynthesizer::deliverProgress(const SpeechPlayback* from, int progress) {
    if (from != playback_.get()) {
        return;
    }
    // Stored first, so progress() agrees with the value the delegate is given. The delegate may
    // start or stop a text from inside the call, so nothing is touched after it.
    progress_ = progress;
    if (SpeechSynthesizerDelegate* delegate = delegate_.get()) {
        delegate->onSpeakProgress(progress);
    }
}

void SpeechSynthesizer::deliverCompletion(const SpeechPlayback* from, const SpeechError& error) {
    if (from != playback_.get()) {
        return;
    }
    // The text ends before the delegate hears of it, so that it may start the next one.
    const std::shared_ptr<SpeechPlayback> ended = std::exchange(playback_, nullptr);
    // progress_ is left as it is: after a playback that reached its end it still reads 100, until
    // the next start or stop.
    state_ = State::Idle;
    text_.clear();
    if (SpeechSynthesizerDelegate* delegate = delegate_.get()) {
        delegate->onCompleted(error);
    }
}

} // namespace platform
