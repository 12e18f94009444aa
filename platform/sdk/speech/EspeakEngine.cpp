/*
 * Runs eSpeak NG on a single serial queue, which also guards the record of whether the engine is
 * started and with which data folder. Voice and data queries wait for that queue, while a
 * synthesis is queued and reports from the worker. Each operation first makes sure the engine runs
 * with its own data folder, restarting it when the folder differs from the last one. During a
 * synthesis the engine calls back with samples and word events, which become chunks for the
 * caller's sink; the outcome follows once, unless the request was cancelled.
 */
#include "platform/sdk/speech/EspeakEngine.h"

#include "platform/core/DispatchQueue.h"
#include "platform/sdk/speech/SpeechError.h"

#include <QtCore/QFileInfo>

#include <espeak-ng/speak_lib.h>

namespace platform {

namespace {

// Buffer length asked of the engine, in milliseconds: the size of the chunks it hands back.
constexpr int kChunkMs = 60;
// Files a data folder cannot do without.
constexpr const char* kDataFiles[] = {"phontab", "phonindex", "phondata", "intonations"};

// The voices offered, in the order the list gives them: the Mandarin and American English
// voices of the data, each also with a female variant.
struct OfferedVoice {
    const char* language;
    const char* name;
    const char* nickname;
};
constexpr OfferedVoice kOfferedVoices[] = {
    {"zh_cn", "cmn", "普通话(男)"},
    {"zh_cn", "cmn+f3", "普通话(女)"},
    {"en_us", "en-us", "美式英语(男)"},
    {"en_us", "en-us+f3", "美式英语(女)"},
};

std::shared_ptr<DispatchQueue> engineQueue() {
    static const std::shared_ptr<DispatchQueue> queue =
        DispatchQueue::createSerial(QStringLiteral("zozuru.speech.engine"));
    return queue;
}

// What the worker knows of the engine. Touched on the worker only.
struct EngineState {
    bool initialised = false;
    QString dataPath;
};

EngineState& engineState() {
    static EngineState state;
    return state;
}

bool hasDataFiles(const QString& dataPath) {
    // An empty path means the engine looks for its own data, so there is no folder to check here
    // and initialisation decides.
    if (dataPath.isEmpty()) {
        return true;
    }
    for (const char* name : kDataFiles) {
        if (!QFileInfo(dataPath + QLatin1Char('/') + QLatin1String(name)).isFile()) {
            return false;
        }
    }
    return true;
}

// On the worker: the engine started with `dataPath`, starting it again when the path changed.
bool ensureInitialised(const QString& dataPath) {
    EngineState& state = engineState();
    if (state.initialised && state.dataPath == dataPath) {
        return true;
    }
    // Checked before the running engine is stopped: a request for an incomplete folder fails and
    // leaves the engine working with its previous data.
    if (!hasDataFiles(dataPath)) {
        return false;
    }
    if (state.initialised) {
        espeak_Terminate();
        // Cleared before the new start, so that if it fails the next call initialises again, even
        // for the old path.
        state.initialised = false;
    }
    const QByteArray path = QFileInfo(dataPath).absoluteFilePath().toLocal8Bit();
    // Synchronous output hands the samples to the callback and plays nothing, and espeak_Synth
    // returns only when the text is done. DONT_EXIT makes missing data an error return instead of
    // ending the process.
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, kChunkMs,
                                       dataPath.isEmpty() ? nullptr : path.constData(),
                                       espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) {
        return false;
    }
    state.initialised = true;
    state.dataPath = dataPath;
    return true;
}

// One synthesis under way on the worker, reached by the engine's callback through the
// user data it carries.
struct Synthesis {
    const EspeakEngine::ChunkSink* sink = nullptr;
    const std::atomic<bool>* cancelled = nullptr;
    // UTF-16 offset of each code point of the text (the engine counts code points from 1).
    std::vector<qsizetype> codePointOffsets;
    qint64 samples = 0;
};

int onSynthesised(short* wav, int count, espeak_EVENT* events) {
    auto* synthesis = events != nullptr ? static_cast<Synthesis*>(events->user_data) : nullptr;
    if (synthesis == nullptr) {
        return 0;
    }
    // A return of 1 tells the engine to abandon the synthesis; 0 lets it go on.
    if (synthesis->cancelled->load()) {
        return 1;
    }
    EspeakEngine::Chunk chunk;
    for (espeak_EVENT* event = events; event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        if (event->type != espeakEVENT_WORD) {
            continue;
        }
        // Positions count from 1, the table from 0. For "a", an emoji and "b" the table is 0, 1,
        // 3, 4, so position 3 gives index 2 and offset 3; a position beyond the table takes the
        // last entry, the text's length.
        const auto index = static_cast<std::size_t>(qMax(0, event->text_position - 1));
        const qsizetype offset = index < synthesis->codePointOffsets.size()
                                     ? synthesis->codePointOffsets[index]
                                     : synthesis->codePointOffsets.back();
        // The running total still excludes this chunk's samples here, so a mark is never placed
        // before the start of the chunk that carries it. Adding the count first would push marks
        // to the chunk's end.
        chunk.marks.push_back({qMax<qint64>(synthesis->samples, event->sample), offset});
    }
    if (wav != nullptr && count > 0) {
        // A deep copy, because the engine reuses its buffer after the callback returns. The size
        // is in bytes: 1323 samples take 2646.
        chunk.samples = QByteArray(reinterpret_cast<const char*>(wav),
                                   static_cast<qsizetype>(count) * qsizetype(sizeof(short)));
        synthesis->samples += count;
    }
    // The engine also calls with no sound, as at the end of the text; such a call reaches the sink
    // only if it brings marks.
    if (!chunk.samples.isEmpty() || !chunk.marks.empty()) {
        (*synthesis->sink)(std::move(chunk));
    }
    return 0;
}

std::vector<qsizetype> codePointOffsets(const QString& text) {
    std::vector<qsizetype> offsets;
    offsets.reserve(static_cast<std::size_t>(text.size()) + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        offsets.push_back(i);
        // A surrogate pair is one code point and gets one entry; a lone surrogate gets an entry of
        // its own.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
            text.at(i + 1).isLowSurrogate()) {
            ++i;
        }
    }
    // Positions past the last character read as the text's end.
    offsets.push_back(text.size());
    return offsets;
}

} // namespace

bool EspeakEngine::dataLoads(const QString& dataPath) {
    // Answers for an incomplete folder without waiting behind a synthesis already queued.
    if (!hasDataFiles(dataPath)) {
        return false;
    }
    bool loads = false;
    engineQueue()->sync([&] { loads = ensureInitialised(dataPath); });
    return loads;
}

QList<EspeakEngine::Voice> EspeakEngine::loadableVoices(const QString& dataPath) {
    QList<Voice> voices;
    if (!hasDataFiles(dataPath)) {
        return voices;
    }
    engineQueue()->sync([&] {
        if (!ensureInitialised(dataPath)) {
            return;
        }
        for (const OfferedVoice& offered : kOfferedVoices) {
            // Trying a voice also selects it in the engine, so the last one that loads stays
            // current; synthesize() therefore sets its voice each time.
            if (espeak_SetVoiceByName(offered.name) == EE_OK) {
                voices.append({QString::fromLatin1(offered.language),
                               QString::fromLatin1(offered.name),
                               QString::fromUtf8(offered.nickname)});
            }
        }
    });
    return voices;
}

void EspeakEngine::synthesize(Request request, std::shared_ptr<std::atomic<bool>> cancelled,
                              ChunkSink chunkSink, Finished finished) {
    engineQueue()->async([request = std::move(request), cancelled = std::move(cancelled),
                          chunkSink = std::move(chunkSink), finished = std::move(finished)] {
        // Cancelled while still queued: neither callback runs.
        if (cancelled->load()) {
            return;
        }
        if (!ensureInitialised(request.dataPath)) {
            finished(SpeechError::kVoiceDataMissing);
            return;
        }
        // Set for each request, after initialisation, since a restart of the engine discards
        // earlier settings.
        espeak_SetSynthCallback(onSynthesised);
        if (espeak_SetVoiceByName(request.voice.toUtf8().constData()) != EE_OK) {
            finished(SpeechError::kUnknownVoice);
            return;
        }
        espeak_SetParameter(espeakRATE, request.wordsPerMinute, 0);
        espeak_SetParameter(espeakVOLUME, request.volume, 0);
        espeak_SetParameter(espeakPITCH, request.pitch, 0);
        // Lives on the stack with pointers into this closure, which holds only because
        // espeak_Synth blocks until its last callback.
        Synthesis synthesis;
        synthesis.sink = &chunkSink;
        synthesis.cancelled = cancelled.get();
        synthesis.codePointOffsets = codePointOffsets(request.text);
        const QByteArray text = request.text.toUtf8();
        const espeak_ERROR result =
            espeak_Synth(text.constData(), static_cast<size_t>(text.size()) + 1, 0, POS_CHARACTER,
                         0, espeakCHARS_UTF8, nullptr, &synthesis);
        // Cancelling can also come after the last chunk, so the flag decides here and not the
        // engine's result.
        if (cancelled->load()) {
            return;
        }
        finished(result == EE_OK ? SpeechError::kSuccess : SpeechError::kSynthesisFailed);
    });
}

} // namespace platform
