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
//
// CurlFrameTabletSpread: one frame of a page curl on a tablet in landscape (1024 x 768 points
//   at 2x), the right page of a two-page spread turning over the spine, drawn from the four
//   pages' pictures into the 2048 x 1536 screen (target: under 8 ms). The rows are drawn in
//   bands by the calling thread and the high-priority workers: "Time" is the frame's wall time,
//   "CPU" the calling thread's part, the counter "threads" how many may share the work.
// CurlFrameTabletSpreadOnScreen: the same frame painted as a window is, into a pixmap.
// TiledPageFirstScreenAt4x: a page of text in the text content view, zoomed to 4x in a scroll
//   view on the phone: every tile of the screen drawn from nothing (target: under 50 ms).
// TiledPageScrollFrameAt4x: the same page scrolling at 4x: one frame moves the content and
//   paints the screen from the tiles at hand, while the tile queue draws the new ones
//   (target: under 8 ms).

#include "epub/layout/KXAttributedTextContentView.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "platform/components/WebView.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/PageCurlView.h"
#include "platform/views/Screen.h"
#include "platform/views/ScrollView.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"
#include "ui/QEBTools.h"
#include "ui/RXSimpleListCell.h"

#include <QtCore/QBuffer>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionGraphicsItem>
#include <QtWidgets/QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <type_traits>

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

// ---- Page curl ----

// A page of grey lines of text, as the curl's pictures.
QImage printedPage(const QSizeF& size, qreal scale, int number) {
    QImage page((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    page.setDevicePixelRatio(scale);
    page.fill(QColor(252, 250, 244));
    QPainter painter(&page);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(34, 34, 34));
    painter.setFont(QFont(QStringLiteral("DejaVu Serif"), 11));
    for (qreal y = 40; y < size.height() - 40; y += 22) {
        painter.drawText(QPointF(30, y),
                         QStringLiteral("Page %1: the letters were read aloud after "
                                        "dinner, annotated in the margins.")
                             .arg(number));
    }
    return page;
}

// Frames of the curl drawn into a QImage, or into a QPixmap as a window's backing store is
// painted (through the curl's own frame, laid over what is there).
template <typename Picture>
void curlFrames(benchmark::State& state) {
    const platform::DeviceProfile previous = platform::DeviceProfile::current();
    platform::DeviceProfile::setCurrent(QStringLiteral("tablet"));
    const qreal scale = platform::DeviceProfile::current().scale();
    const QSizeF screen(1024, 768);
    const QSizeF pageSize(screen.width() / 2, screen.height());
    platform::PageCurlView curl(QRectF(QPointF(), screen));
    const QRectF sheet(QPointF(pageSize.width(), 0), pageSize);
    curl.setSheetRect(sheet);
    curl.setOppositePage(printedPage(pageSize, scale, 1));
    curl.setPage(printedPage(pageSize, scale, 2));
    curl.setBackPage(printedPage(pageSize, scale, 3));
    curl.setUnderPage(printedPage(pageSize, scale, 4));
    curl.setGrabPoint(sheet.bottomRight());
    const QSize pixels = (screen * scale).toSize();
    Picture picture = [&] {
        if constexpr (std::is_same_v<Picture, QImage>) {
            return QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        } else {
            return QPixmap(pixels);
        }
    }();
    picture.fill(Qt::black);
    int frame = 0;
    for (auto _ : state) {
        // The corner moves over the page and past the spine, a little higher mid-way.
        const qreal t = qreal(frame++ % 60) / 59;
        curl.setCurlPoint(QPointF(sheet.right() - t * 2 * sheet.width(),
                                  sheet.bottom() - std::sin(t * 3.14159) * 120));
        QPainter painter(&picture);
        painter.scale(scale, scale);
        curl.render(painter);
        painter.end();
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = QThread::idealThreadCount();
    platform::DeviceProfile::setCurrent(previous);
}

void CurlFrameTabletSpread(benchmark::State& state) {
    curlFrames<QImage>(state);
}
BENCHMARK(CurlFrameTabletSpread)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void CurlFrameTabletSpreadOnScreen(benchmark::State& state) {
    curlFrames<QPixmap>(state);
}
BENCHMARK(CurlFrameTabletSpreadOnScreen)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// ---- Tiled text page zoomed in ----

class ZoomDelegate : public platform::ScrollViewDelegate {
public:
    platform::View* page = nullptr;
    platform::View* viewForZoomingInScrollView(platform::ScrollView*) override { return page; }
};

// A phone screen with a page of text in a scroll view zoomed to 4x about the page's middle.
struct ZoomedPage : Screen {
    ZoomedPage() {
        scroll = new platform::ScrollView(window->bounds());
        window->addSubview(scroll);
        const QSizeF size = window->bounds().size();
        page = new KXAttributedTextContentView(QRectF(QPointF(), size));
        scroll->addSubview(page);
        page->setBackgroundColor(QColor(252, 250, 244));
        page->setMScale(KXLineMarginScale{1.0, 1.0});
        page->setEdgeInsets(platform::EdgeInsets(40, 20, 20, 20));
        page->setAttributedString(text());
        page->setFrame(QRectF(QPointF(), size));
        page->layoutIfNeeded();
        zoom.page = page;
        scroll->setMaximumZoomScale(8);
        scroll->setDelegate(&zoom);
        scroll->setZoomScale(4);
        scroll->setContentOffset(QPointF(size.width() * 1.5, size.height() * 1.5));
    }
    ~ZoomedPage() { scroll->setDelegate(nullptr); }

    static platform::AttributedString text() {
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
        for (int i = 0; i < 8; ++i) {
            string.append(QStringLiteral("The correspondence between the two households had "
                                         "become, over the years, an extraordinarily complicated "
                                         "institution: letters crossed in the post, and replies "
                                         "contradicted questions never asked.\n"),
                          body);
        }
        return string;
    }
    // What the screen paints for the page in one frame: the tiles at hand; the missing ones
    // go to the tile queue.
    void paintFrame() {
        QPainter painter(&picture);
        const qreal scale = platform::DeviceProfile::current().scale() * scroll->zoomScale();
        painter.scale(scale, scale);
        painter.translate(-scroll->contentOffset() / scroll->zoomScale());
        QStyleOptionGraphicsItem option;
        option.exposedRect = page->visibleRect();
        page->paint(&painter, &option, &viewport);
    }

    platform::ScrollView* scroll = nullptr;
    KXAttributedTextContentView* page = nullptr;
    ZoomDelegate zoom;
    QWidget viewport;
};

void TiledPageFirstScreenAt4x(benchmark::State& state) {
    ZoomedPage screen;
    for (auto _ : state) {
        screen.page->setNeedsDisplay();
        screen.paint(*screen.window);
        benchmark::DoNotOptimize(screen.picture.constBits());
    }
    state.counters["tiles"] = double(screen.page->cachedTileCount());
}
BENCHMARK(TiledPageFirstScreenAt4x)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void TiledPageScrollFrameAt4x(benchmark::State& state) {
    ZoomedPage screen;
    const QPointF start = screen.scroll->contentOffset();
    qreal moved = 0;
    for (auto _ : state) {
        // Tiles the queue finished since the last frame come in first, as between frames.
        QCoreApplication::processEvents();
        moved += 6;
        if (moved > 900) {
            moved = 0;
        }
        screen.scroll->setContentOffset(start + QPointF(0, moved));
        screen.paintFrame();
        benchmark::DoNotOptimize(screen.picture.constBits());
    }
    platform::TiledView::tileQueue()->sync([] {});
    state.counters["tiles"] = double(screen.page->drawnTileCount());
}
BENCHMARK(TiledPageScrollFrameAt4x)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

// ---- Settings rows ----
// SimpleListFrameBuildAndPaint: a table of 1,000 RXSimpleListCell rows (title, detail, arrow,
//   a badge on every seventh row) scrolled as a fling scrolls it; one frame lays out the rows
//   in view and paints the screen. "phone_plain": the phone, plain rows; "tablet_grouped": the
//   tablet, rows drawn as cards of five (csStyle on). Target: under 4 ms.

namespace {

constexpr int kSimpleRows = 1000;
constexpr int kRowsPerCard = 5;
const QString kSimpleCell = QStringLiteral("simple");

class SimpleRows : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    explicit SimpleRows(bool cards)
        : cards_(cards) {}
    int created = 0;

    int numberOfRows(platform::TableView*, int) override { return kSimpleRows; }
    platform::TableViewCell* cellForRow(platform::TableView* table,
                                        const IndexPath& path) override {
        auto* cell = static_cast<RXSimpleListCell*>(table->dequeueReusableCell(kSimpleCell));
        if (!cell) {
            cell = new RXSimpleListCell(platform::TableViewCell::CellStyle::Subtitle, kSimpleCell);
            cell->setCsStyle(cards_);
            ++created;
        }
        const int row = path.row();
        cell->textLabel()->setText(QStringLiteral("设置项 %1").arg(row));
        cell->detailTextLabel()->setText(QStringLiteral("%1 MB").arg(row % 97));
        cell->setNotificationCount(row % 7 == 0 ? 1 : 0);
        if (cards_) {
            const int place = row % kRowsPerCard;
            cell->setCellPosition(place == 0 ? 1 : place == kRowsPerCard - 1 ? 4 : 2);
        }
        return cell;
    }
    std::optional<qreal> heightForRow(platform::TableView*, const IndexPath&) override {
        return 48;
    }

private:
    bool cards_;
};

void SimpleListFrameBuildAndPaint(benchmark::State& state, bool tablet) {
    platform::DeviceProfile::Override device(tablet ? QStringLiteral("tablet")
                                                    : QStringLiteral("phone"));
    Screen screen;
    SimpleRows rows(tablet);
    auto* table = new platform::TableView(screen.window->bounds());
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    table->setBackgroundColor(QColor(242, 242, 242));
    screen.window->addSubview(table);
    table->setDelegate(&rows);
    table->setDataSource(&rows);
    table->layoutIfNeeded();
    qreal offset = 0;
    for (auto _ : state) {
        offset += kStepPoints;
        if (offset > table->maximumContentOffset().y()) {
            offset = 0;
        }
        table->setContentOffset(QPointF(0, offset));
        table->layoutIfNeeded();
        screen.paint(*screen.window);
        benchmark::DoNotOptimize(screen.picture.constBits());
    }
    state.counters["cells"] = double(rows.created);
    state.counters["visible"] = double(table->visibleCells().size());
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
}
BENCHMARK_CAPTURE(SimpleListFrameBuildAndPaint, phone_plain, false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(SimpleListFrameBuildAndPaint, tablet_grouped, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

} // namespace

// WebLongPressProbe: the question a long press on a web page asks before it may begin, whether
//   a picture lies under the finger (QEBTools::qeb_getImageURLAtPoint: the page script injected,
//   the page's width read, the elements and the picture's address at the point), on a local
//   page of 200 pictures in a web view on the phone's screen, alternately on a picture and on
//   text. It blocks the main thread while the engine answers: median target under 30 ms.

namespace {

constexpr int kProbePictures = 200;
constexpr int kProbeRounds = 200;

QString probePage() {
    QString html = QStringLiteral("<html><head><meta charset='utf-8'><style>"
                                  "body{margin:0;font:14px sans-serif}"
                                  "div{display:inline-block;width:75px;height:90px}"
                                  "img{width:75px;height:60px;display:block}"
                                  "</style></head><body>");
    for (int i = 0; i < kProbePictures; ++i) {
        QImage picture(150, 120, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv((i * 37) % 360, 160, 220));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        html += QStringLiteral("<div><img src='data:image/png;base64,%1'>图片 %2</div>")
                    .arg(QString::fromLatin1(bytes.toBase64()))
                    .arg(i + 1);
    }
    return html + QStringLiteral("</body></html>");
}

void WebLongPressProbe(benchmark::State& state) {
    platform::Screen::mainScreen().show();
    platform::Window window;
    window.makeKeyAndVisible();
    auto* view = new platform::WebView(QRectF(0, 20, 375, 647));
    window.addSubview(view);
    view->loadHTMLString(probePage(), QUrl(QStringLiteral("file:///")));
    const QDeadlineTimer loaded(30000);
    while (view->stringByEvaluatingJavaScriptFromString(
               QStringLiteral("document.images.length==200&&Array.from(document.images).every("
                              "function(i){return i.complete&&i.naturalWidth>0;})")) != u"true") {
        if (loaded.hasExpired()) {
            state.SkipWithError("the page did not load");
            return;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // A picture's middle, and the caption under it.
    const QPointF onPicture(112, 30);
    const QPointF onText(112, 80);
    std::vector<double> times;
    int found = 0;
    for (auto _ : state) {
        const QPointF point = times.size() % 2 == 0 ? onPicture : onText;
        const auto start = std::chrono::steady_clock::now();
        const QString address = QEBTools::qeb_getImageURLAtPoint(*view, point);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        found += address.isEmpty() ? 0 : 1;
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["found"] = found;
}
BENCHMARK(WebLongPressProbe)->Unit(benchmark::kMillisecond)->Iterations(kProbeRounds);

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
