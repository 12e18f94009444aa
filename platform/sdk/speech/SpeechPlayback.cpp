#include "platform/sdk/speech/SpeechPlayback.h"

#include "platform/core/StoredFile.h"

#include "platform/sdk/speech/SpeechConstant.h"
#include "platform/sdk/speech/SpeechError.h"
#include "platform/sdk/speech/SpeechSynthesizer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioFormat>
#include <QtMultimedia/QAudioSink>
#include <QtMultimedia/QMediaDevices>

namespace platform {

namespace {

constexpr int kBytesPerSample = 2;
// How often the device's position is read while sound plays: word starts are reported within
// this of becoming audible.
constexpr int kPollMs = 10;
// The device's buffer: what is written ahead of the sound heard, and so how soon a pause or
// a stop is heard.
constexpr int kDeviceBufferMs = 150;

// How long a stopped sink is kept before it is deleted (real time: it waits on the sound
// server, not on the app).
constexpr int kRetiredSinkMs = 3000;

// Stops `sink` and deletes it a few seconds later: the sound server may still call a PulseAudio
// sink back for a moment after it stopped (its stream's last state change), and a sink deleted
// at once is then written after it was freed.
void retire(std::unique_ptr<QAudioSink> sink) {
    if (!sink) {
        return;
    }
    sink->stop();
    QAudioSink* const retired = sink.release();
    QTimer::singleShot(kRetiredSinkMs, retired, &QObject::deleteLater);
}

// Runs `fn` on the main thread for the playback `weak`, if it is still there then.
template <class Fn>
void onMainThread(const std::weak_ptr<SpeechPlayback>& weak, Fn fn) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, fn = std::move(fn)]() mutable {
            if (const std::shared_ptr<SpeechPlayback> playback = weak.lock()) {
                fn(*playback);
            }
        },
        Qt::QueuedConnection);
}

} // namespace

SpeechPlayback::SpeechPlayback(SpeechSynthesizer& owner, EspeakEngine::Request request,
                               QString outputFile)
    : owner_(owner)
    , request_(std::move(request))
    , outputFile_(std::move(outputFile))
    , cancelled_(std::make_shared<std::atomic<bool>>(false)) {}

SpeechPlayback::~SpeechPlayback() {
    halt();
    retire(std::move(sink_));
}

void SpeechPlayback::start() {
    const std::weak_ptr<SpeechPlayback> weak = weak_from_this();
    EspeakEngine::synthesize(
        request_, cancelled_,
        [weak](EspeakEngine::Chunk chunk) {
            onMainThread(weak, [chunk = std::move(chunk)](SpeechPlayback& playback) mutable {
                playback.onChunk(std::move(chunk));
            });
        },
        [weak](int code) {
            onMainThread(weak, [code](SpeechPlayback& playback) { playback.onSynthesised(code); });
        });
}

void SpeechPlayback::failSoon(int code) {
    onMainThread(weak_from_this(), [code](SpeechPlayback& playback) { playback.fail(code); });
}

void SpeechPlayback::pause() {
    paused_ = true;
    if (sink_) {
        sink_->suspend();
    }
}

void SpeechPlayback::resume() {
    paused_ = false;
    if (sink_) {
        sink_->resume();
    }
}

void SpeechPlayback::halt() {
    if (halted_) {
        return;
    }
    halted_ = true;
    cancelled_->store(true);
    if (timer_) {
        timer_->stop();
    }
    if (sink_) {
        sink_->stop();
    }
    device_ = nullptr;
}

void SpeechPlayback::onChunk(EspeakEngine::Chunk chunk) {
    if (halted_) {
        return;
    }
    for (const EspeakEngine::WordMark& mark : chunk.marks) {
        marks_.push_back(mark);
    }
    pending_.append(chunk.samples);
    totalSamples_ += chunk.samples.size() / kBytesPerSample;
    if (outputFile_.isEmpty()) {
        if (!sink_ && !openDevice()) {
            fail(SpeechError::kAudioDeviceError);
            return;
        }
        feed();
    }
}

void SpeechPlayback::onSynthesised(int code) {
    if (halted_) {
        return;
    }
    if (code != SpeechError::kSuccess) {
        fail(code);
        return;
    }
    synthesised_ = true;
    if (!outputFile_.isEmpty()) {
        // Nothing to wait for: every word is "heard" as the file is written.
        if (!writeWaveFile()) {
            fail(SpeechError::kAudioDeviceError);
            return;
        }
        owner_.deliverBegin(this);
        finish();
        return;
    }
    if (totalSamples_ == 0) {
        // A text with nothing to say (only spaces or punctuation) is spoken at once.
        finish();
    }
}

bool SpeechPlayback::openDevice() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(SpeechConstant::kEngineSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        return false;
    }
    sink_ = std::make_unique<QAudioSink>(device, format);
    sink_->setBufferSize(format.bytesForDuration(qint64(kDeviceBufferMs) * 1000));
    device_ = sink_->start();
    if (device_ == nullptr || sink_->error() != QAudio::NoError) {
        return false;
    }
    if (paused_) {
        sink_->suspend();
    }
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(kPollMs);
    const std::weak_ptr<SpeechPlayback> weak = weak_from_this();
    QObject::connect(timer_.get(), &QTimer::timeout, [weak] {
        if (const std::shared_ptr<SpeechPlayback> playback = weak.lock()) {
            playback->poll();
        }
    });
    timer_->start();
    return true;
}

void SpeechPlayback::feed() {
    if (device_ == nullptr || pending_.isEmpty() || paused_) {
        return;
    }
    const qsizetype room = sink_->bytesFree() / kBytesPerSample * kBytesPerSample;
    const qsizetype size = qMin(room, pending_.size());
    if (size <= 0) {
        return;
    }
    const qint64 written = device_->write(pending_.constData(), size);
    if (written <= 0) {
        return;
    }
    pending_.remove(0, written);
    writtenSamples_ += written / kBytesPerSample;
    if (!begun_) {
        begun_ = true;
        owner_.deliverBegin(this);
    }
}

qint64 SpeechPlayback::playedSamples() const {
    // The sink's processed time follows the sound server's clock of the stream: what has
    // been played out, not what was written ahead into its buffer.
    return qMin(writtenSamples_,
                sink_->processedUSecs() * SpeechConstant::kEngineSampleRate / 1000000);
}

void SpeechPlayback::poll() {
    if (halted_ || !sink_) {
        return;
    }
    if (sink_->error() == QAudio::OpenError || sink_->error() == QAudio::FatalError ||
        sink_->error() == QAudio::IOError) {
        fail(SpeechError::kAudioDeviceError);
        return;
    }
    if (paused_) {
        return;
    }
    feed();
    const qint64 played = playedSamples();
    reportMarksUpTo(played);
    if (halted_) {
        return;
    }
    const bool allWritten = synthesised_ && pending_.isEmpty();
    if (allWritten && (played >= totalSamples_ || sink_->state() == QAudio::IdleState)) {
        finish();
    }
}

void SpeechPlayback::reportMarksUpTo(qint64 sample) {
    const qsizetype length = request_.text.size();
    while (!halted_ && !marks_.empty() && marks_.front().sample <= sample) {
        const qsizetype offset = marks_.front().offset;
        if (!heardMark_ || offset >= heardMark_->offset) {
            heardMark_ = marks_.front();
        }
        marks_.pop_front();
        const int progress =
            length > 0 ? static_cast<int>(qMin<qint64>(99, offset * 100 / length)) : 0;
        // The engine now and then marks a word again a little behind the last one: the text
        // reached never goes back, and a percentage already reported is not repeated.
        if (progress > lastProgress_) {
            lastProgress_ = progress;
            owner_.deliverProgress(this, progress);
        }
    }
}

double SpeechPlayback::reachedPercent() const {
    const qsizetype length = request_.text.size();
    if (length <= 0 || !heardMark_) {
        return qMax(0, lastProgress_);
    }
    // The word heard last, to the unit (progress rounds it down).
    const double reported =
        qMax(double(qMax(0, lastProgress_)), qMin(99.0, heardMark_->offset * 100.0 / length));
    if (!sink_ || paused_ || halted_) {
        return reported;
    }
    // Towards the next word's mark; after the last word, towards the end of the text at the
    // end of the sound, once the whole of it has been made.
    std::optional<EspeakEngine::WordMark> next;
    if (!marks_.empty()) {
        next = marks_.front();
    } else if (synthesised_) {
        next = EspeakEngine::WordMark{totalSamples_, length};
    } else {
        return reported;
    }
    const EspeakEngine::WordMark& from = *heardMark_;
    const EspeakEngine::WordMark& to = *next;
    if (to.sample <= from.sample || to.offset <= from.offset) {
        return reported;
    }
    const double played = double(qBound(from.sample, playedSamples(), to.sample));
    const double offset = double(from.offset) + double(to.offset - from.offset) *
                                                    (played - double(from.sample)) /
                                                    double(to.sample - from.sample);
    return qMax(reported, qMin(99.0, offset * 100.0 / double(length)));
}

void SpeechPlayback::finish() {
    // The device ran dry: every word left has been heard.
    reportMarksUpTo(totalSamples_);
    if (halted_) {
        return;
    }
    halt();
    owner_.deliverProgress(this, 100);
    owner_.deliverCompletion(this, SpeechError::withCode(SpeechError::kSuccess));
}

void SpeechPlayback::fail(int code) {
    if (halted_) {
        return;
    }
    halt();
    owner_.deliverCompletion(this, SpeechError::withCode(code));
}

bool SpeechPlayback::writeWaveFile() const {
    const auto le32 = [](quint32 value) {
        QByteArray bytes(4, Qt::Uninitialized);
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    const auto le16 = [](quint16 value) {
        QByteArray bytes(2, Qt::Uninitialized);
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    const auto rate = static_cast<quint32>(SpeechConstant::kEngineSampleRate);
    QByteArray header;
    header += "RIFF" + le32(static_cast<quint32>(36 + pending_.size())) + "WAVE";
    header += "fmt " + le32(16) + le16(1) + le16(1) + le32(rate) + le32(rate * kBytesPerSample) +
              le16(kBytesPerSample) + le16(16);
    header += "data" + le32(static_cast<quint32>(pending_.size()));
    return StoredFile::writeAtomically(header + pending_, outputFile_, nullptr);
}

} // namespace platform
