// The app shell's navigation on the phone (375 x 667 points at 2x), over list pages of sixty
// rows each:
//
// PushWithScreenshot: a page pushed (animated) on an NKNavigationController, with the picture of
//   the screen it takes first (target: under 16 ms).
// DragStep: one step of a drag-back: the top view moved to a new place and the screen painted
//   into a 750 x 1334 picture, the picture of the page below and its shading included
//   (target: under 4 ms).
// ScreenshotOnly: the picture a push takes, on its own.
// StartToFirstFrame/fresh_home and /existing_home: the app's process started until its first
//   screen has been drawn (the new-feature pages in a fresh home, the splash in one a run has
//   used), then ended (target: under 400 ms).

#include "app/AppManager.h"
#include "app/NKNavigationController.h"
#include "app/RightSlideTableViewController.h"
#include "controller/bookshelf/read/ReaderManager.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"
#include "platform/views/TableViewCell.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRows = 60;
const QString kCell = QStringLiteral("cell");

class ListPage : public RightSlideTableViewController {
public:
    int numberOfRows(platform::TableView*, int) override { return kRows; }
    platform::TableViewCell* cellForRow(platform::TableView* table,
                                        const platform::IndexPath& path) override {
        auto* cell = table->dequeueReusableCell(kCell);
        if (!cell) {
            cell = new platform::TableViewCell(platform::TableViewCell::CellStyle::Subtitle, kCell);
        }
        cell->textLabel()->setText(QStringLiteral("第 %1 本书：一个很长的书名").arg(path.row()));
        cell->detailTextLabel()->setText(QStringLiteral("Author %1 · 2026").arg(path.row() % 97));
        return cell;
    }
};

void runEvents() {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A window whose root is a drag-back navigation over a list.
struct Shell {
    Shell() {
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        runEvents();
        const qreal scale = platform::DeviceProfile::current().scale();
        picture =
            QImage((window->bounds().size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    }
    void paint() {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const qreal scale = platform::DeviceProfile::current().scale();
        painter.scale(scale, scale);
        window->render(painter);
    }

    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    NKNavigationController* navigation = new NKNavigationController(new ListPage);
    QImage picture;
};

void PushWithScreenshot(benchmark::State& state) {
    Shell shell;
    double pictures = 0;
    for (auto _ : state) {
        shell.navigation->pushViewController(new ListPage, true);
        state.PauseTiming();
        pictures += double(shell.navigation->screenShotsList().size());
        shell.navigation->popToRootViewControllerAnimated(false);
        runEvents();
        state.ResumeTiming();
    }
    // Pictures kept after each push (one per push; none kept across the pops to the root).
    state.counters["pictures"] = pictures / double(state.iterations());
}
BENCHMARK(PushWithScreenshot)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void ScreenshotOnly(benchmark::State& state) {
    Shell shell;
    for (auto _ : state) {
        platform::Image shot = shell.navigation->capture();
        benchmark::DoNotOptimize(shot.qimage().constBits());
    }
}
BENCHMARK(ScreenshotOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void DragStep(benchmark::State& state) {
    Shell shell;
    shell.navigation->pushViewController(new ListPage, false);
    runEvents();
    // The state a drag's start leaves: the picture and its shading under the top view.
    shell.navigation->backToPreviousWithAnimation();
    const qreal width = shell.window->frame().width();
    qreal x = 0;
    for (auto _ : state) {
        x = x + 7 > width ? 1 : x + 7;
        shell.navigation->moveViewWithX(float(x));
        shell.paint();
        benchmark::DoNotOptimize(shell.picture.constBits());
    }
}
BENCHMARK(DragStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Runs the app until its first frame in `home`; false when it did not end well.
bool startToFirstFrame(const QString& home) {
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZOZURU_HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ZOZURU_DEVICE"), QStringLiteral("phone"));
    environment.remove(QStringLiteral("ZOZURU_SERVER"));
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.start(QStringLiteral(ZOZURU_APP_BINARY), {QStringLiteral("--exit-after-first-frame")});
    return app.waitForFinished(30000) && app.exitStatus() == QProcess::NormalExit &&
           app.exitCode() == 0;
}

void StartToFirstFrame(benchmark::State& state) {
    const bool fresh = state.range(0) == 0;
    QTemporaryDir used;
    if (!fresh && !startToFirstFrame(used.path())) {
        state.SkipWithError("the app did not start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<QTemporaryDir> freshHome;
        if (fresh) {
            freshHome = std::make_unique<QTemporaryDir>();
        }
        const QString home = fresh ? freshHome->path() : used.path();
        state.ResumeTiming();
        if (!startToFirstFrame(home)) {
            state.SkipWithError("the app did not start");
            return;
        }
    }
}
BENCHMARK(StartToFirstFrame)
    ->ArgName("existing_home")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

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
    platform::DeviceProfile::setCurrent(QStringLiteral("phone"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
