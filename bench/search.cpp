// Search in the book, as the reader meets it: the real search screen over a book opened as the
// reader opens it, the keyword given to it as by the keyboard's search key, the main thread
// turning its event loop meanwhile. For each book it prints
//   first_screen_<word>_ms=T   until the list holds a screenful of rows (or the book is done)
//   nowhere_cold_ms=T          a keyword found nowhere, searched to the end, no text built yet
//   nowhere_warm_ms=T          the same again, the chapters' texts built
//   texts_build_ms=T           every chapter's text built alone, for comparison
//   longest_stall_ms=S         the longest turn of the main thread's event loop in those runs
// Targets: the first screen under 500 ms, nowhere under 3 s cold and 300 ms warm, no stall over
// 16 ms.
//
//   bench_search [--book BOOK.epub --word WORD] [benchmark options]
//
// Without --book it measures ../shared/corpus/epub/moby-dick.epub (ZOZURU_CORPUS names another
// corpus folder; skipped when absent) for "whale"
// and a generated Chinese book of about 1 MB of text (tools/render-page/GeneratedBook.h) for
// "的", each in a process of its own (each opens as the same stored book). Then the Google
// Benchmark cases other files of this program register run.

#include "app/AppManager.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/Chapter.h"
#include "epub/ChapterPagesInfo.h"
#include "epub/EngineWarmUp.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/SearchBar.h"
#include "platform/views/Window.h"
#include "reader-tools/FTSearchKit.h"
#include "reader-tools/SearchInEpubVC.h"
#include "tools/render-page/BookPagination.h"
#include "tools/render-page/GeneratedBook.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace {

constexpr double kFirstScreenTargetMs = 500;
constexpr double kNowhereColdTargetMs = 3000;
constexpr double kNowhereWarmTargetMs = 300;
constexpr double kStallTargetMs = 16;
constexpr char kNowhereWord[] = "zqxjvkw";
// Under the corpus folder: ZOZURU_CORPUS, else ../shared/corpus.
constexpr char kCorpusBook[] = "/epub/moby-dick.epub";

qint64 nowNanos() {
    return platform::Clock::current().monotonicNanos();
}

double msBetween(qint64 from, qint64 to) {
    return double(to - from) / 1e6;
}

// The search screen in a window the size of the phone, its list under a navigation bar.
struct SearchStage {
    platform::Window window;
    SearchInEpubVC* screen;
    double longestStallMs = 0;

    explicit SearchStage(std::shared_ptr<EPub> book)
        : screen(new SearchInEpubVC(std::move(book), &window)) {
        window.makeKeyAndVisible();
        constexpr qreal kBarBottom = 64;
        screen->view()->setFrame(
            QRectF(0, kBarBottom, window.bounds().width(), window.bounds().height() - kBarBottom));
        window.addSubview(screen->view());
    }

    // Searches `word` and turns the event loop until `done`; the milliseconds it took.
    double search(const QString& word, const std::function<bool()>& done) {
        const qint64 started = nowNanos();
        screen->searchBar()->setText(word);
        screen->searchBarSearchButtonClicked(screen->searchBar());
        while (!done()) {
            const qint64 turn = nowNanos();
            // Polled rather than waited for, so a turn's time is its work alone.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            longestStallMs = std::max(longestStallMs, msBetween(turn, nowNanos()));
        }
        return msBetween(started, nowNanos());
    }

    qint64 rows() const {
        qint64 total = 0;
        for (const auto& [chapter, results] : screen->searchResults()) {
            total += qint64(results.size());
        }
        return total;
    }
    bool searchedToTheEnd() const {
        const qint64 last = qint64(screen->epub()->chapterAry().size()) - 1;
        return screen->progress() == last && screen->searchingKits().empty() &&
               screen->searchResults().count(last) == 1;
    }
};

QString verdict(double value, double target) {
    return value <= target ? QStringLiteral("ok") : QStringLiteral("OVER");
}

int measureBook(const QString& path, const QString& label, const QString& word) {
    QTextStream out(stdout);
    QString error;
    const auto opened = bookpagination::openBook(path, &error);
    if (!opened) {
        QTextStream(stderr) << label << ": " << error << "\n";
        return 1;
    }
    SearchStage stage(opened->epub);
    const qint64 perPage = stage.screen->resultCountPerPage();

    const double firstScreen = stage.search(
        word, [&stage, perPage] { return stage.rows() >= perPage || stage.searchedToTheEnd(); });
    const qint64 firstRows = stage.rows();
    // Let the chapter searches of the first word end before the next word.
    stage.screen->cancelCurrentSearching();
    for (const auto& chapter : opened->epub->chapterAry()) {
        chapter->unloadAllPagesInfo();
        chapter->unloadHtml();
    }
    const double cold = stage.search(QString::fromLatin1(kNowhereWord),
                                     [&stage] { return stage.searchedToTheEnd(); });
    const double warm = stage.search(QString::fromLatin1(kNowhereWord).toUpper(),
                                     [&stage] { return stage.searchedToTheEnd(); });

    // For comparison: every chapter's text built once more, one after another, without a search.
    for (const auto& chapter : opened->epub->chapterAry()) {
        chapter->unloadAllPagesInfo();
        chapter->unloadHtml();
    }
    const qint64 building = nowNanos();
    qint64 textChars = 0;
    for (const auto& chapter : opened->epub->chapterAry()) {
        textChars += chapter->pagesInfo()->attriStr()->string().size();
    }
    const double texts = msBetween(building, nowNanos());

    out << label << " chapters=" << opened->epub->chapterAry().size() << " per_screen=" << perPage
        << "\n";
    out << QStringLiteral("  first_screen_%1_ms=%2 rows=%3 (%4)\n")
               .arg(word)
               .arg(firstScreen, 0, 'f', 1)
               .arg(firstRows)
               .arg(verdict(firstScreen, kFirstScreenTargetMs));
    out << QStringLiteral("  nowhere_cold_ms=%1 (%2)\n")
               .arg(cold, 0, 'f', 1)
               .arg(verdict(cold, kNowhereColdTargetMs));
    out << QStringLiteral("  nowhere_warm_ms=%1 (%2)\n")
               .arg(warm, 0, 'f', 1)
               .arg(verdict(warm, kNowhereWarmTargetMs));
    out << QStringLiteral("  texts_build_ms=%1 text_chars=%2 (the chapters' texts alone)\n")
               .arg(texts, 0, 'f', 1)
               .arg(textChars);
    out << QStringLiteral("  longest_stall_ms=%1 (%2)\n")
               .arg(stage.longestStallMs, 0, 'f', 1)
               .arg(verdict(stage.longestStallMs, kStallTargetMs));
    out.flush();
    return 0;
}

// One process per book: both open as the same stored book.
int runBooks(const QString& program) {
    struct Run {
        QStringList arguments;
    };
    std::vector<Run> runs;
    const QString corpusBook =
        qEnvironmentVariable("ZOZURU_CORPUS", QStringLiteral("../shared/corpus")) +
        QLatin1String(kCorpusBook);
    if (QFileInfo::exists(corpusBook)) {
        runs.push_back({{QStringLiteral("--book"), corpusBook, QStringLiteral("--word"),
                         QStringLiteral("whale")}});
    } else {
        QTextStream(stdout) << corpusBook << " not found: skipped\n";
    }
    runs.push_back(
        {{QStringLiteral("--generated"), QStringLiteral("--word"), QStringLiteral("的")}});
    int status = 0;
    for (const Run& run : runs) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, run.arguments);
        child.waitForFinished(-1);
        QTextStream(stdout) << child.readAllStandardOutput();
        status = std::max(status, child.exitCode());
    }
    return status;
}

// The keyword search alone over a built text of about 1 MB, without the screen.
void BM_KeyWordSearchOfAMegabyte(benchmark::State& state) {
    QString text;
    for (int i = 0; text.size() < 1000 * 1000; ++i) {
        text += QStringLiteral("Sentence %1 of the long text, with a few words to pass. ").arg(i);
    }
    for (auto _ : state) {
        const auto kit = FTSearchKit::initWithKeyWord(QString::fromLatin1(kNowhereWord), text);
        kit->beginSearchAtPage(1);
        while (!kit->isFinished()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }
}
BENCHMARK(BM_KeyWordSearchOfAMegabyte)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const bookpagination::ScratchHome home;
    QApplication app(argc, argv);
    // The base folders read the app manager and the reader settings hub, as in the app.
    AppManager::installIntoApp();
    ReaderManager::installIntoApp();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the search in the book."));
    parser.addHelpOption();
    const QCommandLineOption bookOption(QStringLiteral("book"), QStringLiteral("The EPUB file."),
                                        QStringLiteral("file"));
    const QCommandLineOption generatedOption(QStringLiteral("generated"),
                                             QStringLiteral("Make the Chinese book and use it."));
    const QCommandLineOption wordOption(QStringLiteral("word"),
                                        QStringLiteral("The word of the first screen."),
                                        QStringLiteral("word"), QStringLiteral("whale"));
    parser.addOptions({bookOption, generatedOption, wordOption});
    // Google Benchmark's own options pass through.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    QStringList arguments = app.arguments();
    arguments.erase(
        std::remove_if(arguments.begin() + 1, arguments.end(),
                       [](const QString& a) { return a.startsWith(QLatin1String("--benchmark")); }),
        arguments.end());
    parser.process(arguments);

    if (!parser.isSet(bookOption) && !parser.isSet(generatedOption)) {
        const int status = runBooks(QCoreApplication::applicationFilePath());
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return status;
    }

    platform::DeviceProfile::setCurrent(QStringLiteral("phone"));
    // The app has the engine's fonts and its style sheet from its launch.
    EngineWarmUp::start();
    ReaderManager::sharedManager().cssStyleSheet();
    EngineWarmUp::waitUntilDone();

    const QString word = parser.value(wordOption);
    if (parser.isSet(bookOption)) {
        const QString path = parser.value(bookOption);
        return measureBook(path, QFileInfo(path).fileName(), word);
    }
    QTemporaryDir scratch;
    const QString path = scratch.path() + QStringLiteral("/generated-zh.epub");
    qint64 textChars = 0;
    generatedbook::Options options;
    options.chinese = true;
    if (!generatedbook::writeGeneratedBook(path, options, &textChars)) {
        QTextStream(stderr) << "cannot write the generated book\n";
        return 1;
    }
    return measureBook(path, QStringLiteral("generated-zh (%1 text characters)").arg(textChars),
                       word);
}
