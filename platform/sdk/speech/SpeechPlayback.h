#pragma once
// One text being spoken: its synthesis on the engine's worker, its samples streamed to the sound
// device as they come (or gathered into a WAV file), and the word marks turned into progress as
// the device plays them. Reports to the synthesizer on the main thread; halt() ends it without
// a report. Main thread only.

#include "platform/sdk/speech/EspeakEngine.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <deque>
#include <memory>
#include <optional>

class QAudioSink;
class QIODevice;
class QTimer;

namespace platform {

class SpeechSynthesizer;

class SpeechPlayback : public std::enable_shared_from_this<SpeechPlayback> {
public:
    // `request` says what to speak and how; an empty `outputFile` plays on the device.
    SpeechPlayback(SpeechSynthesizer& owner, EspeakEngine::Request request, QString outputFile);
    ~SpeechPlayback();
    SpeechPlayback(const SpeechPlayback&) = delete;
    SpeechPlayback& operator=(const SpeechPlayback&) = delete;

    // Queues the synthesis.
    void start();
    // Fails on the next turn with `code` (a SpeechError code), without synthesising.
    void failSoon(int code);
    void pause();
    void resume();
    // Stops synthesis and sound; nothing more is reported.
    void halt();
    // How far into the text the sound has come now, in percent of its length: between the
    // word heard last and the next one, by the samples played since the first. Word marks
    // are sparse where the engine reads a long run as one word; this tells where in it the
    // sound is (after the last word, towards the end of the sound). Never behind the progress
    // reported.
    double reachedPercent() const;

private:
    void onChunk(EspeakEngine::Chunk chunk);
    void onSynthesised(int code);
    bool openDevice();
    void feed();
    void poll();
    qint64 playedSamples() const;
    void reportMarksUpTo(qint64 sample);
    void finish();
    void fail(int code);
    bool writeWaveFile() const;

    SpeechSynthesizer& owner_;
    EspeakEngine::Request request_;
    const QString outputFile_;
    const std::shared_ptr<std::atomic<bool>> cancelled_;
    bool halted_ = false;
    bool paused_ = false;
    bool begun_ = false;
    bool synthesised_ = false;
    // Samples not yet written to the device (or, for a file, all of them).
    QByteArray pending_;
    qint64 totalSamples_ = 0;
    qint64 writtenSamples_ = 0;
    std::deque<EspeakEngine::WordMark> marks_;
    // The word mark reported last (none before the first).
    std::optional<EspeakEngine::WordMark> heardMark_;
    int lastProgress_ = -1;
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* device_ = nullptr;
    std::unique_ptr<QTimer> timer_;
};

} // namespace platform
