// Placeholder covers (drawn for books without a cover picture) for 100 titles at the shelf size
// of the phone (80 x 108 points at 2x) and the tablet (102 x 136 points at 2x).
//
// PlaceholderCover/phone, PlaceholderCover/tablet: one cover per iteration, cycling through
//   the titles (target: under 2 ms per cover).

#include "app/AppManager.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "ui/BookCover.h"
#include "util/QEBConstants.h"

#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontInfo>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QStringList titles() {
    QStringList list;
    const QStringList stems = {QStringLiteral("The Story of a Long Voyage"),
                               QString::fromUtf8("红楼梦"), QStringLiteral("abc"),
                               QString::fromUtf8("百年孤独：一个家族的故事"),
                               QStringLiteral("Notes")};
    for (int i = 0; i < 100; ++i) {
        list << QStringLiteral("%1 %2.epub").arg(stems[i % stems.size()]).arg(i);
    }
    return list;
}

void PlaceholderCover(benchmark::State& state, const char* device) {
    platform::DeviceProfile::Override profile(QString::fromLatin1(device));
    const QSizeF size(QEBConstants::bookWidthInShelf(), QEBConstants::bookHeightInShelf());
    const QStringList names = titles();
    int i = 0;
    for (auto _ : state) {
        const platform::Image cover = BookCover::imageWithBookNameAndSize(names[i], size);
        benchmark::DoNotOptimize(cover.qimage().constBits());
        i = (i + 1) % names.size();
    }
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
}
BENCHMARK_CAPTURE(PlaceholderCover, phone, "phone")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlaceholderCover, tablet, "tablet")->Unit(benchmark::kMillisecond);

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
    std::printf("title font \"%s\" resolves to \"%s\"\n", BookCover::kTitleFontFamily,
                qPrintable(QFontInfo(BookCover::titleFont(150)).family()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
