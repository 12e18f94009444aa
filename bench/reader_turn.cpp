// Page turns of the reading screen, frame by frame, on the phone (375 x 667 points at 2x) and
// the tablet (768 x 1024 at 2x), turned forward in code again and again, the slide (mode 1) and
// the curl (mode 2):
//
// TurnFrame/<device>/<mode>: three pages of laid-out text in the bare container.
// ScreenTurnFrame/<book>/<device>/<mode>: the real reading screen on a book (the pagination
//   benchmark's generated books, and the corpus's Moby-Dick when present), opened as
//   `zozuru BOOK.epub` opens it and counted whole before the turns start.
//
// One frame: the clock moves one frame (16 ms) and the whole screen is painted into a picture
// at the device's scale. A turn's first frame also starts the turn (the curl takes the pictures
// of its pages then). Target: median under 8 ms; the counters give the median and the 95th
// percentile of the frames, the frames a turn takes, and "fill_ms", the median time to fill the
// page that becomes the new neighbour after each turn (its text set, themed and typeset), which
// is left out of the frames.
//
//   bench_reader_turn [BOOK.epub ...] [--device phone|tablet] [benchmark options]
//
// Without --device it runs itself once for the phone and once for the tablet, each in a process
// of its own, since the reading style follows the device the process starts with.

#include "bench/reader_stage.h"

#include "controller/bookshelf/read/EpubContentViewContainer.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/layout/KXAttributedTextContentView.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "src/app/AppManager.h"
#include "src/controller/bookshelf/read/RXEpubPageViewController.h"
#include "src/controller/bookshelf/read/RXEpubSlideView.h"
#include "tests/controller/bookshelf/read/TurnPageRing.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr qint64 kFrameMs = 16;
// Long enough for any turn to end.
constexpr qint64 kSettleMs = 2000;
// Enough pages that the turns never reach the end.
constexpr int kPages = 1000000;

platform::AttributedString pageText(int number) {
    namespace names = platform::TextAttributeName;
    platform::ParagraphStyle style;
    style.alignment = platform::ParagraphAlignment::Justified;
    style.firstLineHeadIndent = 22;
    style.paragraphSpacing = 8;
    const platform::Font font = platform::Font::withName(QStringLiteral("DejaVuSerif"), 17)
                                    .value_or(*platform::Font::systemFont(17));
    const platform::AttributeMap body{{names::font, font},
                                      {names::foregroundColor, QColor(34, 34, 34)},
                                      {names::paragraphStyle, style}};
    platform::AttributedString string;
    for (int i = 0; i < 9; ++i) {
        string.append(QStringLiteral("Page %1. The correspondence between the two households "
                                     "had become, over the years, an extraordinarily "
                                     "complicated institution: letters crossed in the post, "
                                     "and replies contradicted questions never asked.\n")
                          .arg(number),
                      body);
    }
    return string;
}

double percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto index = std::min(values.size() - 1, std::size_t(share * double(values.size())));
    return values[index];
}

enum class Mode { Slide = 1, Curl = 2 };

const char* modeName(Mode mode) {
    return mode == Mode::Slide ? "slide" : "curl";
}

// The whole window painted into `picture` at `scale`.
void paintWindow(QImage& picture, platform::Window& window, qreal scale) {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    window.render(painter);
}

void reportFrames(benchmark::State& state, const std::vector<double>& frames,
                  const std::vector<double>& fills, int turns) {
    state.counters["median_ms"] = percentile(frames, 0.5);
    state.counters["p95_ms"] = percentile(frames, 0.95);
    state.counters["frames_per_turn"] = turns ? double(frames.size()) / turns : 0;
    state.counters["fill_ms"] = percentile(fills, 0.5);
}

// Ends a turn still running, a frame at a time, so the next benchmark starts at rest.
void settle() {
    for (qint64 ms = 0; ms < kSettleMs; ms += kFrameMs) {
        platform::EventInjector::advance(kFrameMs);
        QCoreApplication::processEvents();
    }
}

void turnFrames(benchmark::State& state, Mode mode) {
    const qreal scale = platform::DeviceProfile::current().scale();
    std::vector<double> fills;
    {
        QElapsedTimer fillTimer;
        readtest::TurnPageRing ring(
            kPages, 4,
            [&fills, &fillTimer](platform::View* view, int number) {
                fillTimer.start();
                auto* page = static_cast<KXAttributedTextContentView*>(view);
                page->setAttributedString(pageText(number));
                // Typeset now, as a page view does when it is filled.
                page->layoutFrame();
                fills.push_back(double(fillTimer.nsecsElapsed()) / 1e6);
            },
            [] {
                auto* page = new KXAttributedTextContentView();
                page->setBackgroundColor(QColor(252, 250, 244));
                page->setEdgeInsets(platform::EdgeInsets(40, 20, 20, 20));
                return page;
            });
        auto window = std::make_unique<platform::Window>();
        window->makeKeyAndVisible();
        const QRectF bounds = window->bounds();
        std::unique_ptr<RXEpubPageViewController> curl;
        EpubContentViewContainer* container = nullptr;
        if (mode == Mode::Curl) {
            curl = std::make_unique<RXEpubPageViewController>(&ring);
            container = curl.get();
        } else {
            container = new RXEpubSlideView(&ring);
        }
        container->view()->setFrame(bounds);
        window->addSubview(container->view());
        ring.attach(container);
        fills.clear();

        QImage picture((bounds.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        const auto paint = [&] { paintWindow(picture, *window, scale); };
        // The page at rest, as the screen shows it before the first turn.
        paint();

        std::vector<double> frames;
        int turns = 0;
        bool turning = false;
        QElapsedTimer timer;
        for (auto _ : state) {
            timer.start();
            const std::size_t fillsBefore = fills.size();
            if (!turning) {
                turning = true;
                ++turns;
                container->moveForwardAnimated(true, [&turning] { turning = false; });
            }
            platform::EventInjector::advance(kFrameMs);
            paint();
            double ms = double(timer.nsecsElapsed()) / 1e6;
            for (std::size_t i = fillsBefore; i < fills.size(); ++i) {
                ms -= fills[i];
            }
            frames.push_back(ms);
            state.SetIterationTime(ms / 1e3);
            benchmark::DoNotOptimize(picture.constBits());
        }
        reportFrames(state, frames, fills, turns);
        settle();
        window.reset();
    }
}

// A turn that has not ended after this many frames is given up (the next page was not there).
constexpr int kMaxFramesPerTurn = 240;

void screenTurnFrames(benchmark::State& state, const QString& path, Mode mode) {
    ReaderManager::sharedManager().setTpAnimationType(qint64(mode));
    const std::shared_ptr<BookModel> book = readerbench::import(path);
    if (!book) {
        state.SkipWithError("cannot import the book");
        return;
    }
    ReadBookViewController* screen = readerbench::open(book);
    // The whole book counted in the background first, so no pagination runs beside the frames.
    while (screen->arePageLblsHidden()) {
        readerbench::pump();
    }
    QCoreApplication::processEvents();
    const qreal scale = platform::DeviceProfile::current().scale();
    platform::Window& window = readerbench::stage().window;
    QImage picture((window.bounds().size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames;
    std::vector<double> fills;
    int turns = 0;
    {
        const auto place = [screen] {
            return std::make_pair(screen->curChapterID(), screen->curOffsetInChapter());
        };
        paintWindow(picture, window, scale);
        bool turning = false;
        int framesInTurn = 0;
        auto before = place();
        QElapsedTimer timer;
        for (auto _ : state) {
            timer.start();
            if (!turning) {
                turning = true;
                framesInTurn = 0;
                before = place();
                ++turns;
                screen->tapPressedAtRight(true);
            }
            platform::EventInjector::advance(kFrameMs);
            paintWindow(picture, window, scale);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            frames.push_back(ms);
            state.SetIterationTime(ms / 1e3);
            benchmark::DoNotOptimize(picture.constBits());
            if (place() != before || ++framesInTurn >= kMaxFramesPerTurn) {
                turning = false;
                // The screen fills the new neighbour on a later turn of the event loop.
                timer.start();
                QCoreApplication::processEvents();
                fills.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
        }
    }
    reportFrames(state, frames, fills, turns);
    settle();
    readerbench::close(screen);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir home;
    if (!home.isValid()) {
        return 2;
    }
    qputenv("ZOZURU_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    // The base folders read the app manager and the reader settings hub, as in the app.
    AppManager::installIntoApp();
    ReaderManager::installIntoApp();
    const QString device = readerbench::deviceArgument(argc, argv);
    if (device.isEmpty()) {
        return readerbench::runPerDevice(argc, argv);
    }
    // Frames advance on a clock of their own, one frame at a time; the screens open and close
    // on it too.
    platform::Clock::install(std::make_shared<platform::ManualClock>());
    benchmark::Initialize(&argc, argv);
    if (!platform::DeviceProfile::setCurrent(device)) {
        std::fprintf(stderr, "bench_reader_turn: unknown device %s\n", qPrintable(device));
        return 2;
    }
    QStringList books = readerbench::bookArguments(argc, argv);
    QTemporaryDir scratch;
    if (books.isEmpty()) {
        books = readerbench::defaultBooks(scratch.path());
    }
    const auto withTimes = [](benchmark::internal::Benchmark* benchmark) {
        benchmark->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    };
    for (const Mode mode : {Mode::Slide, Mode::Curl}) {
        const QString label = QStringLiteral("TurnFrame/%1/%2").arg(device, modeName(mode));
        withTimes(benchmark::RegisterBenchmark(
            label.toStdString().c_str(),
            [mode](benchmark::State& state) { turnFrames(state, mode); }));
    }
    for (const QString& path : books) {
        for (const Mode mode : {Mode::Slide, Mode::Curl}) {
            const QString label =
                QStringLiteral("ScreenTurnFrame/%1/%2/%3")
                    .arg(QFileInfo(path).completeBaseName(), device, modeName(mode));
            withTimes(benchmark::RegisterBenchmark(
                label.toStdString().c_str(),
                [path, mode](benchmark::State& state) { screenTurnFrames(state, path, mode); }));
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    readerbench::sharedStage().reset();
    return 0;
}
