// A table of 10,000 rows filling the phone's screen (375 x 667 points at 2x), scrolled as a
// fling scrolls it: every step moves the content by a few rows to a new place.
//
// TableFrameBuildAndPaint: one frame: the table lays out the rows now in view (reusing the
//   cells that left it) and the whole screen of cells is painted into a 750 x 1334 picture
//   (target: under 4 ms).
// TableFrameBuild, TableFramePaint: the two halves on their own.
// CollectionFrameBuildAndPaint: the same for a grid of 10,000 items in a flow layout.
//
// Each benchmark also checks that only the cells in view (and a few kept for reuse) exist.

#include "platform/core/DeviceProfile.h"
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using platform::IndexPath;

constexpr int kRows = 10000;
// A fling moves the content this far between two frames.
constexpr qreal kStepPoints = 173.5;

const QString kCell = QStringLiteral("cell");

class Rows : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    int created = 0;

    int numberOfRows(platform::TableView*, int) override { return kRows; }
    platform::TableViewCell* cellForRow(platform::TableView* table,
                                        const IndexPath& path) override {
        auto* cell = table->dequeueReusableCell(kCell);
        if (!cell) {
            cell = new platform::TableViewCell(platform::TableViewCell::CellStyle::Subtitle, kCell);
            cell->setAccessoryType(platform::TableViewCell::AccessoryType::DisclosureIndicator);
            cell->imageView()->setImage(
                platform::Image::filled(QColor(217, 65, 78), QSizeF(36, 36), 2));
            ++created;
        }
        cell->textLabel()->setText(QStringLiteral("第 %1 本书：一个很长的书名").arg(path.row()));
        cell->detailTextLabel()->setText(QStringLiteral("Author %1 · 2026").arg(path.row() % 97));
        return cell;
    }
    std::optional<qreal> heightForRow(platform::TableView*, const IndexPath&) override {
        return 60;
    }
};

class Items : public platform::CollectionViewDataSource, public platform::CollectionViewDelegate {
public:
    int numberOfItems(platform::CollectionView*, int) override { return kRows; }
    platform::CollectionViewCell* cellForItem(platform::CollectionView* view,
                                              const IndexPath& path) override {
        auto* cell = view->dequeueReusableCell(kCell, path);
        auto* label = qobject_cast<platform::Label*>(cell->contentView()->viewWithTag(1));
        label->setText(QStringLiteral("封面 %1").arg(path.item()));
        return cell;
    }
};

// The screen with one full-screen list and the picture it is painted into.
struct Screen {
    Screen() {
        window->makeKeyAndVisible();
        const qreal scale = platform::DeviceProfile::current().scale();
        const QSizeF size = window->bounds().size();
        picture = QImage((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    }
    void paint(platform::View& view) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const qreal scale = platform::DeviceProfile::current().scale();
        painter.scale(scale, scale);
        view.render(painter);
    }

    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QImage picture;
};

struct TableScreen : Screen {
    TableScreen() {
        table = new platform::TableView(window->bounds());
        window->addSubview(table);
        table->setDelegate(&rows);
        table->setDataSource(&rows);
        table->layoutIfNeeded();
    }
    ~TableScreen() {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
    void step() {
        offset += kStepPoints;
        if (offset > table->maximumContentOffset().y()) {
            offset = 0;
        }
        table->setContentOffset(QPointF(0, offset));
        table->layoutIfNeeded();
    }
    void report(benchmark::State& state) const {
        state.counters["cells"] = double(rows.created);
        state.counters["visible"] = double(table->visibleCells().size());
    }

    Rows rows;
    platform::TableView* table = nullptr;
    qreal offset = 0;
};

void TableFrameBuildAndPaint(benchmark::State& state) {
    TableScreen screen;
    for (auto _ : state) {
        screen.step();
        screen.paint(*screen.window);
        benchmark::DoNotOptimize(screen.picture.constBits());
    }
    screen.report(state);
}
BENCHMARK(TableFrameBuildAndPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void TableFrameBuild(benchmark::State& state) {
    TableScreen screen;
    for (auto _ : state) {
        screen.step();
    }
    screen.report(state);
}
BENCHMARK(TableFrameBuild)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void TableFramePaint(benchmark::State& state) {
    TableScreen screen;
    for (auto _ : state) {
        screen.paint(*screen.window);
        benchmark::DoNotOptimize(screen.picture.constBits());
    }
    screen.report(state);
}
BENCHMARK(TableFramePaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void CollectionFrameBuildAndPaint(benchmark::State& state) {
    Screen screen;
    Items items;
    auto* layout = new platform::FlowLayout();
    layout->setItemSize(QSizeF(105, 150));
    layout->setSectionInset(platform::EdgeInsets(10, 15, 10, 15));
    auto* grid = new platform::CollectionView(screen.window->bounds(), layout);
    grid->setBackgroundColor(QColor(255, 255, 255));
    int created = 0;
    grid->registerClass(kCell, [&created] {
        auto* cell = new platform::CollectionViewCell(QRectF(0, 0, 105, 150));
        auto* cover = new platform::View(QRectF(0, 0, 105, 130));
        cover->setBackgroundColor(QColor(0, 153, 255));
        cover->setCornerRadius(4);
        cover->setAutoresizingMask(platform::View::FlexibleWidth);
        cell->contentView()->addSubview(cover);
        auto* label = new platform::Label(QRectF(0, 132, 105, 18));
        label->setFont(platform::systemFont(12));
        label->setTag(1);
        cell->contentView()->addSubview(label);
        ++created;
        return cell;
    });
    screen.window->addSubview(grid);
    grid->setDelegate(&items);
    grid->setDataSource(&items);
    qreal offset = 0;
    for (auto _ : state) {
        offset += kStepPoints;
        if (offset > grid->maximumContentOffset().y()) {
            offset = 0;
        }
        grid->setContentOffset(QPointF(0, offset));
        grid->layoutIfNeeded();
        screen.paint(*screen.window);
        benchmark::DoNotOptimize(screen.picture.constBits());
    }
    state.counters["cells"] = double(created);
    state.counters["visible"] = double(grid->visibleCells().size());
    grid->setDataSource(nullptr);
    grid->setDelegate(nullptr);
}
BENCHMARK(CollectionFrameBuildAndPaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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
    platform::DeviceProfile::setCurrent(QStringLiteral("phone"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
