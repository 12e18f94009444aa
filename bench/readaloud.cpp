// Read-aloud on real synthesis and real sound, over the real reading screen. Prints one line
// per book:
//
//   readaloud book=… taps=20 tap_ms_median=… tap_ms_p95=… sentences=… light_to_sound_ms_p95=…
//         light_to_sound_ms_max=… turns=… turn_offset_ms_p95=… turn_offset_ms_max=…
//   readaloud synthesis voice=… realtime_factor=… chars_per_s=…
//
// tap_ms: from openAudioStyle (a mode chosen) to the first samples written to the sound
//   device, median and p95 of 20 openings (target: under 200 ms, the 0.05 s step included).
// light_to_sound_ms: over 20 pages read, from a sentence's light (at the previous sentence's
//   completion on the same page; after the page turn's wait on the next) to its first samples
//   on the device (target: p95 under 150 ms).
// turn_offset_ms: for each page turned during a crossing sentence, the turn's time minus the
//   time the sound reached the next page's first character, interpolated between the word
//   starts reported on either side of it (target: p95 within ±150 ms, none past 400 ms).
// realtime_factor: seconds of speech made per second of synthesis, writing to a file.
//
//   bench_readaloud [--pages N] [BOOK.epub ...]    (N pages read per book, 20 by default)
//
// Without books it reads the generated Chinese and English books and the corpus's books
// (ZOZURU_CORPUS, else ../shared/corpus/epub/*.epub) when present.

#include "bench/reader_stage.h"

#include "app/AppManager.h"
#include "app/ShellManagers.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "controller/bookshelf/read/audioplay/ReadAloudShellManagers.h"
#include "controller/bookshelf/read/audioplay/ReadVoiceSettingManager.h"
#include "platform/sdk/speech/SpeechError.h"
#include "platform/sdk/speech/SpeechSynthesizer.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

constexpr int kTaps = 20;
constexpr int kPages = 20;
// The longest wait for one step: a long sentence full of Latin letters spelled out one by one
// (corpus Japanese read with the Chinese voice) takes over 30 s to speak.
constexpr qint64 kWaitMs = 90000;
// The page view the reading screen shows, and the selection style of read-aloud's light.
constexpr int kShownPage = 1;
constexpr qint64 kReadAloudStyle = 2;

// Hears the synthesizer first, timing what the bench needs, and hands everything on to
// read-aloud. A page turned during a crossing sentence is seen at once (a word reported past
// the break turns it, and so does read-aloud's own watch of the sound between two words), and
// its offset is known once a word past the break has been heard.
class Timing : public platform::SpeechSynthesizerDelegate {
public:
    explicit Timing(ReadVoiceSettingManager& readAloud)
        : readAloud_(readAloud) {
        clock_.start();
        // The turn's time to within a couple of milliseconds.
        watch_.setInterval(2);
        QObject::connect(&watch_, &QTimer::timeout, [this] { noteTurn(); });
        watch_.start();
    }
    void onSpeakBegin() override {
        begins.push_back(clock_.elapsed());
        readAloud_.onSpeakBegin();
        noteTurn();
    }
    void onSpeakProgress(int progress) override {
        // The word's own place to the unit, which the whole percentage reported rounds down:
        // in a long sentence one percent is many characters.
        const double exact = platform::SpeechSynthesizer::sharedInstance().reachedPercent();
        progressAt.emplace_back(clock_.elapsed(), progress < 100 ? std::max<double>(progress, exact)
                                                                 : double(progress));
        noteTurn();
        readAloud_.onSpeakProgress(progress);
        noteTurn();
        settleTurn();
    }
    void onCompleted(const platform::SpeechError& error) override {
        completions.push_back(clock_.elapsed());
        lastCode = error.code;
        noteTurn();
        settleTurn();
        pendingTurn_.reset();
        progressAt.clear();
        readAloud_.onCompleted(error);
        // A sentence on the same page is lit at once; one on the next page after the turn.
        litAtCompletion.push_back(highlighted());
        turned_ = readAloud_.hasAutoTurnedPage();
    }
    // Whether the shown page has a read-aloud light.
    bool highlighted() const {
        ReadBookViewController* screen = readAloud_.scrollView();
        const RXAttribtedTextView* page = screen ? screen->pageView(kShownPage) : nullptr;
        return page && page->selectStyle() == kReadAloudStyle && page->selectStartCharIndex() >= 0;
    }
    qint64 now() const { return clock_.elapsed(); }

    struct Turn {
        qint64 at;
        double percent;
    };
    std::vector<qint64> begins;
    std::vector<qint64> completions;
    std::vector<bool> litAtCompletion;
    std::vector<std::pair<qint64, double>> progressAt;
    std::vector<Turn> turns;
    std::vector<qint64> turnOffsets;
    int lastCode = 0;

private:
    // Notes the moment read-aloud turned the page for the crossing sentence.
    void noteTurn() {
        const bool turned = readAloud_.hasAutoTurnedPage();
        if (turned && !turned_) {
            pendingTurn_ = Turn{clock_.elapsed(), readAloud_.curPagebreakExactPercent()};
            turns.push_back(*pendingTurn_);
        }
        turned_ = turned;
    }
    // Once a word past the break has been heard: the time the sound reached the next page's
    // first character lies between it and the word before, interpolated by the break's
    // place; the offset is the turn's time minus that.
    void settleTurn() {
        if (!pendingTurn_ || progressAt.empty() ||
            progressAt.back().second < pendingTurn_->percent) {
            return;
        }
        const auto [t1, p1] = progressAt.back();
        qint64 t0 = begins.empty() ? t1 : begins.back();
        double p0 = 0;
        for (auto it = progressAt.rbegin(); it != progressAt.rend(); ++it) {
            if (it->second < pendingTurn_->percent) {
                t0 = it->first;
                p0 = it->second;
                break;
            }
        }
        const double crossing = std::clamp(pendingTurn_->percent, p0, p1);
        const double reached =
            p1 > p0 ? double(t0) + double(t1 - t0) * (crossing - p0) / (p1 - p0) : double(t1);
        turnOffsets.push_back(pendingTurn_->at - qint64(reached + 0.5));
        pendingTurn_.reset();
    }

    ReadVoiceSettingManager& readAloud_;
    QElapsedTimer clock_;
    QTimer watch_;
    bool turned_ = false;
    std::optional<Turn> pendingTurn_;
};

double percentile(std::vector<qint64> values, double p) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return double(values[index]);
}

bool pumpUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > kWaitMs) {
            return false;
        }
        readerbench::pump();
    }
    return true;
}

void measureBook(const QString& path, int pages) {
    const std::shared_ptr<BookModel> book = readerbench::import(path);
    if (!book) {
        return;
    }
    ReadBookViewController* screen = readerbench::open(book);
    ReadVoiceSettingManager& readAloud = ReadVoiceSettingManager::sharedInstance();
    readAloud.setScrollView(screen);
    readAloud.setReadModelType(ReadVoiceSettingManager::ReadModelOffline);
    Timing timing(readAloud);
    platform::SpeechSynthesizer::sharedInstance().setDelegate(&timing);

    std::vector<qint64> taps;
    for (int i = 0; i < kTaps; ++i) {
        const size_t begun = timing.begins.size();
        const qint64 start = timing.now();
        readAloud.openAudioStyle();
        if (!pumpUntil([&] { return timing.begins.size() > begun; })) {
            std::fprintf(stderr, "readaloud: no sound began (code %d)\n", timing.lastCode);
            break;
        }
        taps.push_back(timing.begins.back() - start);
        readAloud.closeReading();
        if (!pumpUntil(
                [&] { return !readAloud.coverView() || !readAloud.coverView()->superview(); })) {
            std::fprintf(stderr, "readaloud: the panel stayed after closing\n");
            break;
        }
    }

    // Reading on: each completion lights the next sentence at once.
    std::vector<qint64> lightToSound;
    readAloud.openAudioStyle();
    const qint64 firstChapter = screen->curChapterID();
    int pagesRead = 0;
    qint64 lastPage = screen->curPageIdxInChapter();
    while (pagesRead < pages && readAloud.isOpenSpeechSynthesis()) {
        const size_t completed = timing.completions.size();
        if (!pumpUntil([&] { return timing.completions.size() > completed; })) {
            std::fprintf(stderr, "readaloud: a sentence did not end (page %d)\n", pagesRead);
            break;
        }
        const size_t begun = timing.begins.size();
        qint64 lit = timing.completions.back();
        if (!timing.litAtCompletion.back()) {
            // The next sentence is on the next page: it is lit once the page has turned.
            if (!pumpUntil(
                    [&] { return timing.highlighted() || !readAloud.isOpenSpeechSynthesis(); })) {
                std::fprintf(stderr, "readaloud: the next page was never lit\n");
                break;
            }
            lit = timing.now();
        }
        if (!pumpUntil([&] { return timing.begins.size() > begun; })) {
            std::fprintf(stderr, "readaloud: the next sentence made no sound (code %d)\n",
                         timing.lastCode);
            break;
        }
        lightToSound.push_back(timing.begins.back() - lit);
        if (screen->curPageIdxInChapter() != lastPage || screen->curChapterID() != firstChapter) {
            lastPage = screen->curPageIdxInChapter();
            ++pagesRead;
        }
    }
    readAloud.closeReading();
    std::vector<qint64> lightToSoundTrimmed = lightToSound;
    // Offsets count by their size: a turn early or late by as much is as far off.
    std::vector<qint64> offsets;
    for (const qint64 offset : timing.turnOffsets) {
        offsets.push_back(std::abs(offset));
    }
    std::printf("readaloud book=%s taps=%zu tap_ms_median=%.0f tap_ms_p95=%.0f sentences=%zu "
                "light_to_sound_ms_p95=%.0f light_to_sound_ms_max=%.0f pages=%d turns=%zu "
                "turn_offset_ms_p95=%.0f turn_offset_ms_max=%.0f\n",
                qPrintable(QFileInfo(path).fileName()), taps.size(), percentile(taps, 0.5),
                percentile(taps, 0.95), lightToSound.size(), percentile(lightToSound, 0.95),
                percentile(lightToSoundTrimmed, 1.0), pagesRead, timing.turns.size(),
                percentile(offsets, 0.95), percentile(offsets, 1.0));
    std::fflush(stdout);
    platform::SpeechSynthesizer::sharedInstance().setDelegate(&readAloud);
    readerbench::close(screen);
}

// Seconds of speech per second of synthesis, written to a file instead of the device.
void measureSynthesis(const QString& voice, const QString& text) {
    QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("speech.wav"));
    platform::SpeechSynthesizer& engine = platform::SpeechSynthesizer::sharedInstance();
    platform::SpeechSynthesizerDelegate* before = engine.delegate();
    struct Done : platform::SpeechSynthesizerDelegate {
        bool done = false;
        void onCompleted(const platform::SpeechError&) override { done = true; }
    } done;
    engine.setDelegate(&done);
    engine.setParameter(voice, QStringLiteral("voice_name"));
    engine.setOutputFile(wav);
    QElapsedTimer timer;
    timer.start();
    engine.startSpeaking(text);
    pumpUntil([&] { return done.done; });
    const double seconds = double(timer.elapsed()) / 1000.0;
    engine.setOutputFile(QString());
    engine.setDelegate(before);
    const double audio = double(QFileInfo(wav).size() - 44) / 2.0 / 22050.0;
    std::printf("readaloud synthesis voice=%s realtime_factor=%.1f chars_per_s=%.0f\n",
                qPrintable(voice), seconds > 0 ? audio / seconds : 0.0,
                seconds > 0 ? double(text.size()) / seconds : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir home;
    qputenv("ZOZURU_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    AppManager::installIntoApp();
    ReaderManager::installIntoApp();
    ShellManagers::install(std::make_shared<ReadAloudShellManagers>());
    QTemporaryDir scratch;
    int pages = kPages;
    QStringList books;
    const QStringList arguments = readerbench::bookArguments(argc, argv);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--pages") && i + 1 < arguments.size()) {
            pages = qBound(1, arguments[++i].toInt(), 1000);
        } else {
            books << arguments[i];
        }
    }
    if (books.isEmpty()) {
        books = readerbench::defaultBooks(scratch.path());
        const QString corpus =
            qEnvironmentVariable("ZOZURU_CORPUS", QStringLiteral("../shared/corpus"));
        for (const QString& name : QDir(corpus + QStringLiteral("/epub"))
                                       .entryList({QStringLiteral("*.epub")}, QDir::Files)) {
            const QString path = corpus + QStringLiteral("/epub/") + name;
            if (!books.contains(path)) {
                books << path;
            }
        }
    }
    ReadVoiceSettingManager::sharedInstance();
    measureSynthesis(
        QStringLiteral("cmn"),
        QStringLiteral("春天来了，河边的柳树发芽了。孩子们在草地上放风筝，笑声传得很远。"));
    measureSynthesis(
        QStringLiteral("en-us"),
        QStringLiteral("Call me Ishmael. Some years ago, never mind how long precisely, "
                       "having little or no money in my purse, I thought I would sail "
                       "about a little and see the watery part of the world."));
    for (const QString& path : books) {
        measureBook(path, pages);
    }
    readerbench::sharedStage().reset();
    ShellManagers::install(nullptr);
    return 0;
}
