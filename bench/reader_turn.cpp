// Page turns of the reading screen, frame by frame, on the phone (375 x 667 points at 2x) and
// the tablet (768 x 1024 at 2x): three pages of laid-out text in the slide container (mode 1)
// and in the curl container (mode 2), turned forward in code again and again.
//
// TurnFrame/<device>/<mode>: one frame of a turn: the clock moves one frame (16 ms) and the
//   whole screen is painted into a picture at the device's scale. A turn's first frame also
//   starts the turn (the curl takes the pictures of its pages then). Target: median under
//   8 ms; the counters give the median and the 95th percentile of the frames, the frames a
//   turn takes, and "fill_ms", the median time to fill the page that becomes the new
//   neighbour after each turn (its text set and typeset), which is left out of the frames.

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
#include "src/controller/bookshelf/read/RXEpubPageViewController.h"
#include "src/controller/bookshelf/read/RXEpubSlideView.h"
#include "tests/controller/bookshelf/read/TurnPageRing.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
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

void turnFrames(benchmark::State& state, const char* device, Mode mode) {
    const platform::DeviceProfile previous = platform::DeviceProfile::current();
    platform::DeviceProfile::setCurrent(QString::fromLatin1(device));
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
        auto paint = [&] {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.scale(scale, scale);
            window->render(painter);
        };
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
        state.counters["median_ms"] = percentile(frames, 0.5);
        state.counters["p95_ms"] = percentile(frames, 0.95);
        state.counters["frames_per_turn"] = turns ? double(frames.size()) / turns : 0;
        state.counters["fill_ms"] = percentile(fills, 0.5);
        window.reset();
    }
    platform::DeviceProfile::setCurrent(previous);
}

void TurnFrame(benchmark::State& state, const char* device, Mode mode) {
    turnFrames(state, device, mode);
}

BENCHMARK_CAPTURE(TurnFrame, phone / slide, "phone", Mode::Slide)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(TurnFrame, phone / curl, "phone", Mode::Curl)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(TurnFrame, tablet / slide, "tablet", Mode::Slide)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(TurnFrame, tablet / curl, "tablet", Mode::Curl)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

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
    // Frames advance on a clock of their own, one frame at a time.
    platform::Clock::install(std::make_shared<platform::ManualClock>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
