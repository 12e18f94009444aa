// Whole-book pagination: unpacks an EPUB, opens it as the reader does, then paginates every
// chapter in the device's default reading style with the pagination operations on a queue as
// wide as the reader's background queue, dropping finished chapters from memory as the reader
// does. The last line is
//   chapters=C pages=P chars=N ms=T cpu_ms=U rss_kb=R
// with the wall time of the pagination alone, the processor time all the process's threads
// spent in it, and the peak memory of the process. The line
// before it, ranges_checksum=H, hashes every chapter's page ranges, so that a change to the
// engine can be checked to leave the pages as they were; minor_faults=F counts the pages of
// fresh memory the pagination mapped.
//
//   bench_paginate [BOOK.epub ...] [--device phone|tablet] [--generated KIND] [--kinds K,K]
//                  [--jobs N] [--rounds N] [--stages] [--first-pages] [--repeat N]
//                  [--perf-control FIFO] [--perf-ack FIFO]
//
// With --first-pages the first page of every chapter is then timed on its own, warm, one chapter
// at a time (the wait of a reader opening a chapter): until the page laid out from the first
// part of a long chapter when there is one, else until the run's end. A second line times the
// whole runs, counts the early pages and those that differ from the run's own first page.
//
// The engine's warm-up (the installed fonts' list, the default faces, the hyphenation
// dictionary, a sample chapter) starts with the process and the settings hub is made first, as
// the app has them from its launch; ms= is the pagination after that, from the end of the
// warm-up on: the app's screens take far longer to show before a book can open than the
// warm-up takes. The app's style sheet is read in the pagination, as in the app.
//
// With --repeat N the pagination runs N times more after the first, with the shaping cache
// emptied before each, and a line repeat_ms= gives the least and the median of those runs, wall
// and processor time (the book's warm cost, for profiling).
//
// With --perf-control FIFO it writes "enable" and "disable" to FIFO around the first pagination,
// so that `perf record --control fifo:FIFO -D -1` samples the pagination alone; with --perf-ack
// ACK too (`--control fifo:FIFO,ACK`) it waits for perf to have taken each command, so that a
// pagination of a few milliseconds is sampled whole.
//
// With --stages the fixed cost of opening the book is taken apart before the pagination, each
// stage timed on its own in the order the first chapter meets them (the app's and the book's
// style sheets, the hyphenation dictionary, the installed fonts, the builder on a one-line
// document), then the first chapter of the spine up to its first page; the pagination after it
// runs warm.
//
// Without a book it makes the generated books (GeneratedBookKinds.h: English and Chinese text
// of about 1 MB, heavy style sheets with large tables, SVG spine items, WOFF faces, MathML, one
// long chapter; --kinds picks some) and measures each in processes of its own, so each peak
// memory figure is that book's alone; so it does with several books, or one with --rounds.
// Each book is then paginated in --rounds processes (3), alternating with MuPDF's layout of
// the same file when `mutool` is on the path (`mutool run` opening the book, layout(335, 600,
// 17) and countPages(), timed inside the script from before the opening to the count), and a
// line per book gives
//   compare book=B ours_ms=min/median mutool_ms=min/median ratio=R mutool_process_ms=min/median
//           process_ratio=R ours_cpu_ms=min/median cpu_ratio=R
// with the ratios of the least times: to MuPDF's layout inside its script, and to the whole
// mutool process (its start included, as ours is not).

#include "tools/render-page/BookPagination.h"
#include "tools/render-page/GeneratedBook.h"
#include "tools/render-page/GeneratedBookKinds.h"

#include "app/AppManager.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/EngineWarmUp.h"
#include "epub/layout/NSAttributedStringHTML.h"

#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/net/TrustedCertificates.h"
#include "platform/text/FontMatcher.h"
#include "platform/text/Hyphenator.h"
#include "platform/text/ShapingCache.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

double msSince(qint64 startedNanos) {
    return double(platform::Clock::current().monotonicNanos() - startedNanos) / 1e6;
}

// The processor time of every thread of the process so far, in milliseconds.
double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times the spine's first chapter of `book` up to its first page: its styled text, then the
// page, each added to `parts`.
void timeFirstPage(QStringList& parts, const bookpagination::OpenedBook& book,
                   const QString& prefix) {
    const auto stage = [&parts, &prefix](const char* name, const auto& work) {
        const qint64 started = platform::Clock::current().monotonicNanos();
        work();
        parts << QStringLiteral("%1%2=%3")
                     .arg(prefix, QLatin1String(name))
                     .arg(msSince(started), 0, 'f', 1);
    };
    const auto first = book.epub->chapterAry().front();
    auto pages = ChapterPagesInfo::initWithType(ReaderManager::sharedManager().readStyle());
    pages->setBelongedChapter(first);
    stage("chapter0_text", [&pages] { pages->attriStr(); });
    const auto runs = std::make_shared<bookpagination::Runs>(false);
    const auto operation = ChapterPagesInfoCalculation::initWithDelegate(runs, pages);
    operation->setFittingPageCount(1);
    stage("chapter0_page1", [&operation] {
        platform::OperationQueue queue(QStringLiteral("first page"));
        queue.addOperations({operation}, true);
    });
    first->unloadAllPagesInfo();
}

// The runs of the first-page timing: notes when a long chapter's first page arrives from the
// first part of its text, and which page that was.
class FirstPageRuns : public bookpagination::Runs {
public:
    FirstPageRuns()
        : Runs(false) {}
    void onFirstPageReady(const std::shared_ptr<ChapterPagesInfoCalculation>&,
                          const std::shared_ptr<const platform::AttributedString>&,
                          platform::TextRange page) override {
        readyNanos = platform::Clock::current().monotonicNanos();
        earlyPage = page;
    }
    std::optional<qint64> readyNanos;
    std::optional<platform::TextRange> earlyPage;
};

// Times the first page of every chapter, one at a time in spine order, as the reader asks for a
// chapter it opens at: the styled text of the chapter and its first page, or the first page
// laid out from the first part of a long chapter when that comes first. Prints the median,
// the slowest and how many took 50 ms or more, then the same for the whole runs, how many
// first pages came early and how many of those differ from the run's own first page.
void printFirstPages(QTextStream& out, const EPub::Chapters& chapters) {
    constexpr double kFirstPageTargetMs = 50;
    std::vector<std::pair<double, qint64>> times;
    std::vector<std::pair<double, qint64>> wholeTimes;
    int early = 0;
    int differing = 0;
    for (const auto& chapter : chapters) {
        chapter->unloadAllPagesInfo();
        chapter->unloadHtml();
        const auto runs = std::make_shared<FirstPageRuns>();
        auto pages = ChapterPagesInfo::initWithType(ReaderManager::sharedManager().readStyle());
        pages->setBelongedChapter(chapter);
        const auto operation = ChapterPagesInfoCalculation::initWithDelegate(runs, pages);
        operation->setFittingPageCount(1);
        const qint64 started = platform::Clock::current().monotonicNanos();
        {
            platform::OperationQueue queue(QStringLiteral("first page"));
            queue.addOperations({operation}, true);
        }
        const double whole = msSince(started);
        wholeTimes.emplace_back(whole, chapter->chapterIndex());
        if (runs->readyNanos) {
            ++early;
            times.emplace_back(double(*runs->readyNanos - started) / 1e6, chapter->chapterIndex());
            const auto ranges = operation->pagesInfo()->pagesRanges();
            if (ranges.empty() || ranges.front().location != runs->earlyPage->location ||
                ranges.front().length != runs->earlyPage->length) {
                ++differing;
            }
        } else {
            times.emplace_back(whole, chapter->chapterIndex());
        }
        chapter->unloadAllPagesInfo();
    }
    if (times.empty()) {
        return;
    }
    const auto summary = [](std::vector<std::pair<double, qint64>>& list) {
        std::sort(list.begin(), list.end());
        const auto over = std::count_if(list.begin(), list.end(), [](const auto& time) {
            return time.first >= kFirstPageTargetMs;
        });
        return QStringLiteral("median=%1 max=%2 (chapter %3) at_or_over_50=%4/%5")
            .arg(QString::number(list[list.size() / 2].first, 'f', 1),
                 QString::number(list.back().first, 'f', 1), QString::number(list.back().second),
                 QString::number(over), QString::number(list.size()));
    };
    out << "first_page_ms " << summary(times) << "\n";
    out << "first_page_whole_run_ms " << summary(wholeTimes) << " early=" << early
        << " early_differing=" << differing << "\n";
}

// Times each stage of the fixed cost of a book in this fresh process, in the order the first
// chapter meets them, then the spine's first chapter up to its first page; then the same for a
// second opening of the book in the process, warm, whose whole is the book's own fixed cost.
// Prints two lines of milliseconds.
void printStages(QTextStream& out, const bookpagination::OpenedBook& book, double openMs,
                 const QString& bookPath) {
    QStringList parts{QStringLiteral("open=%1").arg(openMs, 0, 'f', 1)};
    const auto stage = [&parts](const char* name, const auto& work) {
        const qint64 started = platform::Clock::current().monotonicNanos();
        work();
        parts << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(msSince(started), 0, 'f', 1);
    };
    stage("app_css", [] { ReaderManager::sharedManager().cssStyleSheet(); });
    stage("book_css", [&book] { book.epub->cssStyleSheet(); });
    stage("hyphen", [] {
        platform::Hyphenator::hyphenationPoints(QStringLiteral("hyphenation"),
                                                QStringLiteral("en_US"));
    });
    stage("fonts", [] {
        platform::FontMatcher::systemFace();
        platform::FontMatcher::latinFace();
    });
    stage("builder", [] {
        NSAttributedStringHTML::initWithHTMLData(
            QByteArrayLiteral("<html><body><p>Hyphenation, fonts and style.</p></body></html>"),
            nullptr);
    });
    timeFirstPage(parts, book, QString());
    out << "stages_ms " << parts.join(u' ') << "\n";

    // The same book opened again from its folder: what a book costs in a warm process.
    parts.clear();
    const qint64 started = platform::Clock::current().monotonicNanos();
    QString error;
    const auto again =
        bookpagination::openBook(bookPath, &error, book.folder.path() + QStringLiteral("/book"));
    if (!again) {
        out << "warm_ms failed: " << error << "\n";
        return;
    }
    parts << QStringLiteral("open=%1").arg(msSince(started), 0, 'f', 1);
    stage("book_css", [&again] { again->epub->cssStyleSheet(); });
    timeFirstPage(parts, *again, QString());
    parts << QStringLiteral("total=%1").arg(msSince(started), 0, 'f', 1);
    out << "warm_ms " << parts.join(u' ') << "\n";
}

// Waits for the warm-up, if one started, before the process ends.
struct WarmUpWait {
    WarmUpWait() = default;
    WarmUpWait(const WarmUpWait&) = delete;
    WarmUpWait& operator=(const WarmUpWait&) = delete;
    ~WarmUpWait() { EngineWarmUp::waitUntilDone(); }
};

long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The page faults the process has taken so far that read nothing from disk: each maps a page
// of fresh memory, which costs far more than writing the page again once it is mapped.
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The script MuPDF's layout of a book is timed with: from before the opening to the count of
// pages, in milliseconds.
constexpr char kMutoolScript[] = "var started = Date.now();\n"
                                 "var doc = new Document(scriptArgs[0]);\n"
                                 "doc.layout(335, 600, 17);\n"
                                 "var pages = doc.countPages();\n"
                                 "print('pages=' + pages + ' ms=' + (Date.now() - started));\n";

// The number after `key=` in `text`; none when it is not there.
std::optional<double> figure(const QString& text, const QString& key) {
    const QRegularExpression pattern(QStringLiteral("(?:^|\\s)") + key +
                                     QStringLiteral("=([0-9.]+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(1).toDouble();
}

QString leastAndMedian(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return QStringLiteral("%1/%2")
        .arg(times.front(), 0, 'f', 1)
        .arg(times[(times.size() - 1) / 2], 0, 'f', 1);
}

// MuPDF's times for `book` by `script`: inside the script, and of the whole process; none when
// mutool fails on it.
std::optional<std::pair<double, double>> mutoolMs(const QString& mutool, const QString& script,
                                                  const QString& book) {
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    const qint64 started = platform::Clock::current().monotonicNanos();
    process.start(mutool, {QStringLiteral("run"), script, book});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        return std::nullopt;
    }
    const double whole = msSince(started);
    const auto inside =
        figure(QString::fromUtf8(process.readAllStandardOutput()), QStringLiteral("ms"));
    return inside ? std::optional(std::pair(*inside, whole)) : std::nullopt;
}

// Paginates each of `books` (path and label) in `rounds` processes of this program, alternating
// with mutool's layout of the same book when it is on the path; passes on the output of the
// first process of each book and prints a comparing line per book.
int compareBooks(const QString& program, const std::vector<std::pair<QString, QString>>& books,
                 const QStringList& shared, int rounds, const QString& scratch) {
    QTextStream out(stdout);
    const QString mutool = QStandardPaths::findExecutable(QStringLiteral("mutool"));
    const QString script = scratch + QStringLiteral("/layout.js");
    if (QFile file(script); !mutool.isEmpty() && file.open(QIODevice::WriteOnly)) {
        file.write(kMutoolScript);
    }
    int status = 0;
    for (const auto& [path, label] : books) {
        std::vector<double> ours;
        std::vector<double> oursCpu;
        std::vector<double> theirs;
        std::vector<double> theirProcesses;
        for (int round = 0; round < rounds; ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(program, QStringList{path, QStringLiteral("--label"), label} + shared);
            child.waitForFinished(-1);
            const QString output = QString::fromUtf8(child.readAllStandardOutput());
            status = std::max(status, child.exitCode());
            if (round == 0) {
                out << output;
            }
            if (const auto ms = figure(output, QStringLiteral("ms"))) {
                ours.push_back(*ms);
            }
            if (const auto ms = figure(output, QStringLiteral("cpu_ms"))) {
                oursCpu.push_back(*ms);
            }
            if (!mutool.isEmpty()) {
                if (const auto ms = mutoolMs(mutool, script, path)) {
                    theirs.push_back(ms->first);
                    theirProcesses.push_back(ms->second);
                }
            }
        }
        if (ours.empty()) {
            continue;
        }
        out << "compare book=" << label << " ours_ms=" << leastAndMedian(ours);
        if (!theirs.empty()) {
            const double least = *std::min_element(ours.begin(), ours.end());
            const auto ratio = [least](const std::vector<double>& times) {
                const double leastTheirs = *std::min_element(times.begin(), times.end());
                return QString::number(leastTheirs > 0 ? least / leastTheirs : 0, 'f', 2);
            };
            out << " mutool_ms=" << leastAndMedian(theirs) << " ratio=" << ratio(theirs)
                << " mutool_process_ms=" << leastAndMedian(theirProcesses)
                << " process_ratio=" << ratio(theirProcesses);
            if (!oursCpu.empty()) {
                // The processor time of all our threads against MuPDF's layout, which runs on
                // one thread.
                const double leastCpu = *std::min_element(oursCpu.begin(), oursCpu.end());
                const double leastTheirs = *std::min_element(theirs.begin(), theirs.end());
                out << " ours_cpu_ms=" << leastAndMedian(oursCpu) << " cpu_ratio="
                    << QString::number(leastTheirs > 0 ? leastCpu / leastTheirs : 0, 'f', 2);
            }
        }
        out << "\n";
        out.flush();
    }
    return status;
}

// Writes the generated book of `kind` to `path`, with its label in `label`.
bool writeKind(const QString& kind, const QString& path, QString* label) {
    const std::optional<generatedbook::Options> options = generatedbook::optionsForKind(kind);
    qint64 textChars = 0;
    if (!options || !generatedbook::writeGeneratedBook(path, *options, &textChars)) {
        return false;
    }
    *label = QStringLiteral("generated-%1 (%2 text characters, %3 KB file)")
                 .arg(kind)
                 .arg(textChars)
                 .arg(QFileInfo(path).size() / 1024);
    return true;
}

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
    parser.setApplicationDescription(QStringLiteral("Paginates a whole EPUB book."));
    parser.addHelpOption();
    const QCommandLineOption deviceOption(QStringLiteral("device"),
                                          QStringLiteral("Device profile: phone or tablet."),
                                          QStringLiteral("profile"), QStringLiteral("phone"));
    const QCommandLineOption generatedOption(
        QStringLiteral("generated"),
        QStringLiteral("Make the generated book of this kind (en zh tables svg woff math long)."),
        QStringLiteral("kind"));
    const QCommandLineOption kindsOption(
        QStringLiteral("kinds"),
        QStringLiteral("Without a book: the generated kinds to measure, by commas (all)."),
        QStringLiteral("list"));
    const QCommandLineOption roundsOption(
        QStringLiteral("rounds"),
        QStringLiteral("Paginate each book in N processes, alternating with mutool (3)."),
        QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption labelOption(QStringLiteral("label"),
                                         QStringLiteral("The book's name in the output."),
                                         QStringLiteral("text"));
    const QCommandLineOption jobsOption(
        QStringLiteral("jobs"),
        QStringLiteral("Pagination queue width (the reader's: one per core)."), QStringLiteral("N"),
        QString::number(bookpagination::paginationWidth()));
    const QCommandLineOption writeOption(
        QStringLiteral("write-book"),
        QStringLiteral(
            "With --generated: only write the book to this file (to time other readers)."),
        QStringLiteral("file"));
    const QCommandLineOption stagesOption(
        QStringLiteral("stages"),
        QStringLiteral("Time the stages of the fixed cost and the first page before paginating."));
    const QCommandLineOption firstPagesOption(
        QStringLiteral("first-pages"),
        QStringLiteral("After the pagination, time the first page of every chapter, warm."));
    const QCommandLineOption repeatOption(
        QStringLiteral("repeat"),
        QStringLiteral("Paginate N times more, warm, with the shaping cache emptied each time."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption controlOption(
        QStringLiteral("perf-control"),
        QStringLiteral("Write enable and disable to this FIFO around the first pagination (for "
                       "perf record --control fifo:FIFO -D -1)."),
        QStringLiteral("fifo"));
    const QCommandLineOption ackOption(
        QStringLiteral("perf-ack"),
        QStringLiteral("Wait for perf's reply on this FIFO after each command written to the "
                       "control FIFO (perf record --control fifo:FIFO,ACK), so that a short "
                       "pagination is sampled from its start to its end."),
        QStringLiteral("fifo"));
    const QCommandLineOption ceilingOption(
        QStringLiteral("ceiling"),
        QStringLiteral("Conversion ceiling in bytes (the largest chapter file shown)."),
        QStringLiteral("bytes"));
    parser.addOptions({deviceOption, generatedOption, kindsOption, roundsOption, labelOption,
                       jobsOption, writeOption, stagesOption, firstPagesOption, repeatOption,
                       controlOption, ackOption, ceilingOption});
    parser.addPositionalArgument(QStringLiteral("book"), QStringLiteral("The EPUB files."));
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList books = parser.positionalArguments();
    QStringList shared{QStringLiteral("--device"), parser.value(deviceOption),
                       QStringLiteral("--jobs"), parser.value(jobsOption)};
    if (parser.isSet(stagesOption)) {
        shared << QStringLiteral("--stages");
    }
    if (parser.isSet(firstPagesOption)) {
        shared << QStringLiteral("--first-pages");
    }
    if ((books.isEmpty() && !parser.isSet(generatedOption)) || books.size() > 1 ||
        parser.isSet(roundsOption)) {
        const QTemporaryDir scratch;
        std::vector<std::pair<QString, QString>> measured;
        for (const QString& book : books) {
            measured.emplace_back(book, QFileInfo(book).fileName());
        }
        if (books.isEmpty()) {
            const QStringList kinds = parser.isSet(kindsOption)
                                          ? parser.value(kindsOption).split(u',')
                                          : generatedbook::kindNames();
            for (const QString& kind : kinds) {
                const QString path =
                    scratch.path() + QStringLiteral("/generated-%1.epub").arg(kind);
                QString label;
                if (!writeKind(kind, path, &label)) {
                    err << "cannot write the generated book " << kind << "\n";
                    return 1;
                }
                measured.emplace_back(path, label);
            }
        }
        return compareBooks(QCoreApplication::applicationFilePath(), measured, shared,
                            std::max(1, parser.value(roundsOption).toInt()), scratch.path());
    }
    if (!platform::DeviceProfile::setCurrent(parser.value(deviceOption))) {
        err << "unknown device " << parser.value(deviceOption) << "\n";
        return 2;
    }
    const int jobs = std::max(1, parser.value(jobsOption).toInt());
    // The app gets the fonts and the hyphenation dictionary every book needs ready when it
    // starts; --stages times them on their own instead.
    if (!parser.isSet(stagesOption)) {
        EngineWarmUp::start();
        // The settings hub, which the app has from its launch.
        ReaderManager::sharedManager();
    }
    const WarmUpWait warmUpWait;

    QTemporaryDir scratch;
    QString bookPath;
    QString label;
    if (books.isEmpty()) {
        const QString kind = parser.value(generatedOption);
        if (!generatedbook::kindNames().contains(kind)) {
            err << "--generated takes one of " << generatedbook::kindNames().join(u' ') << "\n";
            return 2;
        }
        bookPath = parser.isSet(writeOption) ? parser.value(writeOption)
                                             : scratch.path() + QStringLiteral("/generated-") +
                                                   kind + QStringLiteral(".epub");
        if (!writeKind(kind, bookPath, &label)) {
            err << "cannot write the generated book\n";
            return 1;
        }
        if (parser.isSet(writeOption)) {
            out << label << " written to " << bookPath << "\n";
            return 0;
        }
    } else {
        bookPath = books.first();
        label =
            parser.isSet(labelOption) ? parser.value(labelOption) : QFileInfo(bookPath).fileName();
    }

    QString error;
    const qint64 opening = platform::Clock::current().monotonicNanos();
    const auto book = bookpagination::openBook(bookPath, &error);
    if (!book) {
        err << error << "\n";
        return 1;
    }
    if (parser.isSet(stagesOption)) {
        printStages(out, *book, msSince(opening), bookPath);
    }
    const EPub::Chapters chapters = book->epub->chapterAry();
    if (parser.isSet(ceilingOption)) {
        bookpagination::setConversionCeiling(chapters, parser.value(ceilingOption).toLongLong());
    }
    // The app starts the warm-up as it launches, and a book opens from its screens, which take
    // far longer to show than the warm-up takes: the pagination starts once it is done.
    if (!parser.isSet(stagesOption)) {
        EngineWarmUp::waitUntilDone();
    }
    // So are the system's certificate authorities, which the app reads on a thread of its own
    // from its start: their reading is no part of the pagination's processor time.
    platform::TrustedCertificates::caCertificates();
    QFile control(parser.value(controlOption));
    QFile ack(parser.value(ackOption));
    const auto tellProfiler = [&control, &ack](const char* command) {
        if (control.isOpen()) {
            control.write(command);
            control.flush();
        }
        if (ack.isOpen()) {
            ack.readLine();
        }
    };
    if (parser.isSet(controlOption) && !control.open(QIODevice::WriteOnly)) {
        err << "cannot open " << control.fileName() << "\n";
        return 2;
    }
    if (parser.isSet(ackOption) && !ack.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        err << "cannot open " << ack.fileName() << "\n";
        return 2;
    }
    tellProfiler("enable\n");
    const qint64 started = platform::Clock::current().monotonicNanos();
    const double cpuStarted = processCpuMs();
    const long faultsStarted = minorFaults();
    const bookpagination::Totals totals = bookpagination::paginate(chapters, true, jobs);
    const double ms = msSince(started);
    const double cpuMs = processCpuMs() - cpuStarted;
    const long faults = minorFaults() - faultsStarted;
    tellProfiler("disable\n");

    out << "book=" << label << " device=" << parser.value(deviceOption) << " jobs=" << jobs
        << " reading_style=" << ReaderManager::sharedManager().readStyle() << "\n";
    out << "ranges_checksum=" << QString::number(totals.rangesChecksum, 16) << "\n";
    out << "minor_faults=" << faults << "\n";
    if (parser.isSet(firstPagesOption)) {
        printFirstPages(out, chapters);
    }
    if (const int repeats = parser.value(repeatOption).toInt(); repeats > 0) {
        std::vector<double> times;
        std::vector<double> cpuTimes;
        for (int i = 0; i < repeats; ++i) {
            platform::ShapingCache::shared().clear();
            const qint64 again = platform::Clock::current().monotonicNanos();
            const double cpuAgain = processCpuMs();
            bookpagination::paginate(chapters, true, jobs);
            times.push_back(msSince(again));
            cpuTimes.push_back(processCpuMs() - cpuAgain);
        }
        std::sort(times.begin(), times.end());
        std::sort(cpuTimes.begin(), cpuTimes.end());
        out << "repeat_ms min=" << QString::number(times.front(), 'f', 2)
            << " median=" << QString::number(times[times.size() / 2], 'f', 2)
            << " cpu_min=" << QString::number(cpuTimes.front(), 'f', 2)
            << " cpu_median=" << QString::number(cpuTimes[cpuTimes.size() / 2], 'f', 2) << "\n";
    }
    out << "chapters=" << totals.chapters << " pages=" << totals.pages << " chars=" << totals.chars
        << " ms=" << QString::number(ms, 'f', 2) << " cpu_ms=" << QString::number(cpuMs, 'f', 2)
        << " rss_kb=" << peakRssKb() << "\n";
    // The figures count a refused chapter's error page: the run fails, saying which chapters.
    return bookpagination::exitCodeForRefused(chapters, out, err);
}
