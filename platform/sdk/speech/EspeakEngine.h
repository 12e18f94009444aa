#pragma once
// The one way into eSpeak NG: every engine call runs on the engine's serial worker queue, since
// the library keeps global state and is not thread-safe. Callers on the main thread either ask
// and wait (voice lists, whether the data loads) or queue a synthesis whose samples and word
// marks come back in chunks through a callback on the worker.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class EspeakEngine {
public:
    // A voice of the data that loads, as the voice list reports it.
    struct Voice {
        QString language; // "zh_cn", "en_us"
        QString name;     // the engine's voice name, with a variant when there is one
        QString nickname; // its display name
    };
    // The start of a word in the samples: the sample it becomes audible at and the word's
    // offset in the text, in UTF-16 code units.
    struct WordMark {
        qint64 sample = 0;
        qsizetype offset = 0;
    };
    // One piece of synthesised sound: signed 16-bit mono samples at the engine's rate.
    struct Chunk {
        QByteArray samples;
        std::vector<WordMark> marks;
    };
    struct Request {
        QString dataPath;
        QString text;
        QString voice;
        int wordsPerMinute = 175;
        int volume = 100; // the engine's 0 to 200
        int pitch = 50;
    };
    // Called on the worker for each chunk, then once with the outcome (a SpeechError code).
    using ChunkSink = std::function<void(Chunk chunk)>;
    using Finished = std::function<void(int code)>;

    // Whether the data at `dataPath` ("" : the engine's own) holds what the engine needs and
    // the engine starts with it. Waits for the worker.
    static bool dataLoads(const QString& dataPath);
    // The voices of the data that load, in a fixed order. Waits for the worker.
    static QList<Voice> loadableVoices(const QString& dataPath);
    // Queues a synthesis. Setting `cancelled` makes it stop at its next chunk; nothing more is
    // reported then.
    static void synthesize(Request request, std::shared_ptr<std::atomic<bool>> cancelled,
                           ChunkSink chunkSink, Finished finished);
};

} // namespace platform
