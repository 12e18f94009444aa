// A reader theme change on an open reading screen: from the day theme to the night theme (and
// back), every binding of the screen, its bars and its three page views applied and the whole
// window painted at the device's scale. The bars are shown, so the top bar's buttons recolour
// and paint too. Target: under 16 ms.
//
//   bench_reader_theme [BOOK.epub] [--device phone|tablet] [benchmark options]
//
// Without a book it reads the pagination benchmark's generated Chinese book. Without --device
// it runs itself once for the phone and once for the tablet, each in a process of its own.

#include "bench/reader_stage.h"

#include "app/AppManager.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "reader-tools/ReaderNavigationBar.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

namespace {

// The whole window painted into `picture` at the device's scale.
void paintWindow(QImage& picture) {
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal scale = platform::DeviceProfile::current().scale();
    painter.scale(scale, scale);
    readerbench::stage().window.render(painter);
}

// Whether the screen and its three page views have taken the current theme.
bool themeTaken(const ReadBookViewController* screen) {
    const qint64 theme = ReaderManager::sharedManager().readerTheme();
    if (screen->curTheme() != theme) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        const RXAttribtedTextView* page = screen->pageView(i);
        if (page && page->window() && page->curTheme() != theme) {
            return false;
        }
    }
    return true;
}

// The bindings the change goes over: the screen's and its page views'.
int bindingCount(ReadBookViewController* screen) {
    int count = int(screen->changeableObjs()->size());
    for (int i = 0; i < 3; ++i) {
        if (RXAttribtedTextView* page = screen->pageView(i)) {
            count += int(page->changeableObjs()->size());
        }
    }
    return count;
}

// Sets the theme and runs the main queue until the screen has taken it. The screen redraws
// its pages in the new colours, which counts as a page change and would hide the bars: as
// under the settings sheet, they stay.
void changeTheme(ReadBookViewController* screen, qint64 theme) {
    screen->setDontAutoHideBars(true);
    ReaderManager::sharedManager().setReaderTheme(theme);
    while (!themeTaken(screen)) {
        QCoreApplication::processEvents();
    }
}

void themeChange(benchmark::State& state, ReadBookViewController* screen, qint64 from, qint64 to) {
    const QSizeF points = readerbench::stage().window.bounds().size();
    const qreal scale = platform::DeviceProfile::current().scale();
    QImage picture((points * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    double applyMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        changeTheme(screen, from);
        paintWindow(picture);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        changeTheme(screen, to);
        applyMs += double(timer.nsecsElapsed()) / 1e6;
        paintWindow(picture);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["bindings"] = bindingCount(screen);
    state.counters["bars_shown"] = screen->isBarsHidden() ? 0 : 1;
    // The part of each change before the painting.
    state.counters["apply_ms"] = benchmark::Counter(applyMs, benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir home;
    qputenv("ZOZURU_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    // The base folders read the app manager and the reader settings hub, as in the app.
    AppManager::installIntoApp();
    ReaderManager::installIntoApp();
    if (readerbench::deviceArgument(argc, argv).isEmpty()) {
        return readerbench::runPerDevice(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    const QString device = readerbench::deviceArgument(argc, argv);
    const QStringList books = readerbench::bookArguments(argc, argv);
    QString book = books.isEmpty() ? QString() : books.last();
    if (!platform::DeviceProfile::setCurrent(device)) {
        fprintf(stderr, "bench_reader_theme: unknown device %s\n", qPrintable(device));
        return 2;
    }
    QTemporaryDir scratch;
    if (book.isEmpty()) {
        generatedbook::Options options;
        options.chinese = true;
        book = scratch.path() + QStringLiteral("/generated-zh.epub");
        qint64 chars = 0;
        if (!generatedbook::writeGeneratedBook(book, options, &chars)) {
            fprintf(stderr, "bench_reader_theme: cannot write %s\n", qPrintable(book));
            return 2;
        }
    }
    const std::shared_ptr<BookModel> model = readerbench::import(book);
    if (!model) {
        return 2;
    }
    ReaderManager::sharedManager().setReaderTheme(1);
    ReadBookViewController* screen = readerbench::open(model);
    while (screen->awaitsFirstPage()) {
        readerbench::pump();
    }
    // The first page settles (its page change hides the bars); the counting of the book's
    // pages stops, so that no page shown later hides the bars while the themes change.
    for (int i = 0; i < 200; ++i) {
        readerbench::pump();
    }
    screen->cancelPageCalculations();
    // The bars' hiding animation runs out first: its end would mark the bars hidden again.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000) {
        readerbench::pump();
    }
    // A new screen counts its bars as shown while the top bar is hidden: hidden first, so
    // that showing them is a change.
    screen->setBarsHidden(true, false);
    screen->setBarsHidden(false, false);
    readerbench::pump();
    if (screen->isBarsHidden() || !screen->topNaviBar() || screen->topNaviBar()->isHidden()) {
        fprintf(stderr, "bench_reader_theme: the bars do not show\n");
        return 2;
    }
    const QString name = QFileInfo(book).completeBaseName() + QLatin1Char('/') + device;
    struct Change {
        const char* label;
        qint64 from;
        qint64 to;
    };
    for (const Change& change : {Change{"/day-to-night", 1, ReaderManager::kNightTheme},
                                 Change{"/night-to-day", ReaderManager::kNightTheme, 1}}) {
        benchmark::RegisterBenchmark(
            QString(name + QLatin1String(change.label)).toStdString().c_str(),
            [screen, change](benchmark::State& state) {
                themeChange(state, screen, change.from, change.to);
            })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    readerbench::close(screen);
    ReaderManager::sharedManager().setReaderTheme(1);
    readerbench::sharedStage().reset();
    return 0;
}
