// The shelf of a well-stocked reader: 2,000 items (1,800 store books and 200 imported
// documents, a tenth of them with a cover file on disk), five folders of 20 items each, and
// half of the books opened before. Prints one line per device:
//
//   shelf device=phone items=2000 open_ms=… fill_ms=… grid_p95_ms=… list_p95_ms=…
//         drag_p95_ms=… drag_moves=… rss_kb=…
//
// open_ms: from the screen loading its view to the first frame of the loaded shelf painted
//   (target: under 250 ms). fill_ms: from the same start until every item holds its book,
//   document or folder (target: under 1.5 s). grid_p95_ms, list_p95_ms: the grid and the
//   list scrolled end to end at 60 steps a second; the 95th-percentile frame, the visible
//   cells laid out and the screen painted (target: under 8 ms). drag_p95_ms: the grid in
//   editing mode while a lifted book is dragged across it for 25 s at 60 frames a second: along
//   the bottom edge (the grid scrolls down by itself), over the middle rows, along the top edge
//   (it scrolls back up); the books move live under it. The 95th-percentile frame: the finger's
//   move, the frame's timers and animations, the visible cells laid out and the screen painted
//   (target: under 8 ms). drag_moves: the live moves made meanwhile. rss_kb: the peak resident
//   memory of the run.
//
//   bench_shelf [--device phone|tablet --mode grid|list]
//
// Without --device it runs itself for the phone and the tablet, in grid and in list mode, each
// in a process of its own, since the shelf's geometry follows the device the process starts
// with and its display mode is read once.

#include "bench/process_memory.h"

#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/app/AppManager.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/controller/bookshelf/WQReorderableCollectionViewFlowLayout.h"
#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/data/BookshelfItem.h"
#include "src/data/KQDatabase.h"
#include "src/data/KQDatabaseQueue.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"

#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/views/CollectionView.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kBooks = 1800;
constexpr int kDocuments = 200;
constexpr int kFolders = 5;
constexpr int kItemsPerFolder = 20;
// Every tenth book and document has its cover as a file.
constexpr int kCoverFileEvery = 10;
// A frame of the scroll: 60 steps a second at a brisk pace of two screens a second.
constexpr qreal kStepsPerScreen = 30;
// The drag: frames spent along the bottom edge, over the middle and along the top edge; the
// finger sweeps across the grid and back every kSweepFrames.
constexpr int kBottomFrames = 600;
constexpr int kMiddleFrames = 300;
constexpr int kTopFrames = 600;
constexpr int kSweepFrames = 120;
// Inside the 50-point bands where the grid scrolls by itself.
constexpr qreal kIntoBand = 25;
// Long enough for the press to lift the book and for its lift animation.
constexpr qint64 kLiftMs = 1000;
// Waiting for the shelf gives up after this long (milliseconds).
constexpr qint64 kGiveUpMs = 60000;
constexpr char kDeviceOption[] = "--device";
constexpr char kModeOption[] = "--mode";
constexpr char kGridMode[] = "grid";
constexpr char kListMode[] = "list";
constexpr char kDisplayModeKey[] =
    "user has selected menu such as coverMode nameSortMode timeSortMode";
// The list sorted by time, as the shelf menu stores it.
constexpr char kListModeTitle[] = "按时间排序";

const QString kPin = QStringLiteral("shelf-bench");

struct Reader : UserPinProvider {
    QString currentUserPin() const override { return kPin; }
};

// Draws a small cover picture file.
bool writeCover(const QString& path, int number) {
    QImage cover(150, 200, QImage::Format_RGB32);
    cover.fill(QColor::fromHsv((number * 37) % 360, 120, 200));
    QPainter painter(&cover);
    painter.drawText(cover.rect(), Qt::AlignCenter, QString::number(number));
    painter.end();
    return cover.save(path, "PNG");
}

// The reader's shelf, made by SQL so that the set-up stays quick.
bool seed() {
    const QString covers = platform::Paths::home() + QStringLiteral("/covers");
    platform::Paths::ensureDirectory(covers);
    for (int at = 0; at < kBooks + kDocuments; at += kCoverFileEvery) {
        if (!writeCover(covers + QStringLiteral("/%1.png").arg(at + 1), at + 1)) {
            return false;
        }
    }
    const QString books = QString::number(kBooks);
    const QString documents = QString::number(kDocuments);
    const QString every = QString::number(kCoverFileEvery);
    const QString pin = QStringLiteral("'") + kPin + QStringLiteral("'");
    const QString range = QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x < %1) ");
    const QStringList statements = {
        range.arg(books) +
            QStringLiteral(
                "INSERT INTO ebook (book_id, user_pin, order_id, title, author, cover_url, "
                "large_cover_url, book_format, book_source, size, book_url) SELECT x, %1, "
                "'order' || x, '书架上的第 ' || x || ' 本书', '作者 ' || (x % 97), "
                "'http://127.0.0.1:9/cover/' || x || '.jpg', '', 2, 10, 1.5, '' FROM n")
                .arg(pin),
        range.arg(books) + QStringLiteral("INSERT INTO eelocal (book_id, is_unzipped, "
                                          "epub_base_path, cover_img_path) SELECT x, 1, 'OEBPS', "
                                          "CASE WHEN (x - 1) % %1 = 0 THEN '%2/' || x || '.png' "
                                          "END FROM n")
                               .arg(every, covers),
        range.arg(documents) +
            QStringLiteral("INSERT INTO document (id, file_path, book_name, author_name, "
                           "cover_path, adddt) SELECT x, 'Documents/doc' || x || '.epub', "
                           "'导入的文档 ' || x, 'Writer ' || x, CASE WHEN (x + %1 - 1) % %2 = 0 "
                           "THEN '%3/' || (x + %1) || '.png' END, 1600000000 + x FROM n")
                .arg(books, every, covers),
        range.arg(documents) +
            QStringLiteral("INSERT INTO docbind (doc_id, user_pin) SELECT x, %1 FROM n").arg(pin),
        range.arg(documents) + QStringLiteral("INSERT INTO eelocal (document_id, is_unzipped) "
                                              "SELECT x, 1 FROM n"),
        range.arg(books) +
            QStringLiteral("INSERT INTO ebookprogress (book_id, user_pin, total_percent, "
                           "update_time) SELECT x, %1, (x % 100) / 100.0, 1600000000 + x FROM n "
                           "WHERE x % 2 = 0")
                .arg(pin),
        range.arg(documents) +
            QStringLiteral("INSERT INTO ebookprogress (document_id, user_pin, total_percent, "
                           "update_time) SELECT x, %1, 0, 0 FROM n")
                .arg(pin),
        range.arg(books) +
            QStringLiteral("INSERT INTO bookshelf (seq, item_type, item_id, user_pin, dirid, "
                           "access_time) SELECT 1600000000 + x, 0, x, %1, 0, CASE WHEN x % 2 = 0 "
                           "THEN 1600000000 + x END FROM n")
                .arg(pin),
        range.arg(documents) +
            QStringLiteral("INSERT INTO bookshelf (seq, item_type, item_id, user_pin, dirid) "
                           "SELECT 1600100000 + x, 1, x, %1, 0 FROM n")
                .arg(pin),
        range.arg(QString::number(kFolders)) +
            QStringLiteral("INSERT INTO shelfdir (id, dirname, create_dt, user_pin) SELECT x, "
                           "'文件夹 ' || x, 1600200000 + x, %1 FROM n")
                .arg(pin),
        range.arg(QString::number(kFolders)) +
            QStringLiteral("INSERT INTO bookshelf (seq, item_type, item_id, user_pin, dirid) "
                           "SELECT 1600200000 + x, 3, x, %1, 0 FROM n")
                .arg(pin),
        // The first books go into the folders, 20 each.
        QStringLiteral("UPDATE bookshelf SET dirid = (item_id - 1) / %1 + 1 WHERE item_type = 0 "
                       "AND item_id <= %2")
            .arg(kItemsPerFolder)
            .arg(kFolders * kItemsPerFolder),
    };
    bool ok = true;
    RXDBManager::sharedInstance().dbQueue()->inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        for (const QString& statement : statements) {
            ok = ok && db.executeUpdate(statement);
        }
        ok = ok && db.commit();
    });
    return ok;
}

// The screen on the device's window and the picture its frames are painted into.
struct Stage {
    Stage() {
        window->makeKeyAndVisible();
        const QSizeF size = window->bounds().size();
        picture = QImage((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        // A shown window's backing store has held a frame before any screen is set on it; an
        // untouched picture would charge its pages' first writes to the shelf's first frame.
        picture.fill(Qt::transparent);
    }
    void paint() {
        QPainter painter(&picture);
        painter.scale(scale, scale);
        window->render(painter);
    }

    qreal scale = platform::DeviceProfile::current().scale();
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QImage picture;
};

bool filled(const LocalBooksVC& shelf) {
    const auto& items = shelf.allItems();
    return !items.empty() && std::all_of(items.begin(), items.end(), [](const auto& item) {
        return item->itemType() == BookshelfItem::TypeAddBook || item->book() || item->dirObj();
    });
}

bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > kGiveUpMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double percentile95(std::vector<double> frames) {
    if (frames.empty()) {
        return 0;
    }
    std::sort(frames.begin(), frames.end());
    return frames[std::min(frames.size() - 1, size_t(double(frames.size()) * 0.95))];
}

// Scrolls the shelf's collection view from top to bottom; the 95th-percentile frame in ms.
double scrollP95(Stage& stage, LocalBooksVC& shelf) {
    platform::CollectionView* view = shelf.collectionView();
    const qreal step = view->bounds().height() / kStepsPerScreen;
    std::vector<double> frames;
    QElapsedTimer frame;
    for (qreal offset = 0; offset <= view->maximumContentOffset().y(); offset += step) {
        frame.start();
        view->setContentOffset(QPointF(0, offset));
        view->layoutIfNeeded();
        stage.paint();
        frames.push_back(double(frame.nsecsElapsed()) / 1e6);
        // Decoded covers and other answers that came meanwhile land between frames.
        QCoreApplication::processEvents();
    }
    return percentile95(std::move(frames));
}

// The finger's place at `frame` of the drag, in window coordinates of the grid's `area`.
QPointF fingerAt(int frame, const QRectF& area) {
    const qreal across = std::abs(std::fmod(2.0 * frame / kSweepFrames, 2.0) - 1);
    const qreal x = area.left() + area.width() * (0.1 + 0.8 * across);
    if (frame < kBottomFrames) {
        return {x, area.bottom() - kIntoBand};
    }
    if (frame < kBottomFrames + kMiddleFrames) {
        return {x, area.center().y() + area.height() * 0.25 * std::sin(frame * 0.05)};
    }
    return {x, area.top() + kIntoBand};
}

// Drags a book across the grid in editing mode on a clock that moves one frame per step; the
// 95th-percentile frame in ms, and the live moves made.
double dragP95(Stage& stage, LocalBooksVC& shelf, int& moves) {
    platform::CollectionView* view = shelf.collectionView();
    auto* layout =
        qobject_cast<WQReorderableCollectionViewFlowLayout*>(view->collectionViewLayout());
    if (!layout) {
        std::fprintf(stderr, "shelf: the grid is not on the reorderable layout\n");
        return 0;
    }
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::install(clock);
    shelf.setIsEditing(true);
    view->setContentOffset(QPointF(0, 0));
    // The grid settles into editing mode before the press.
    clock->advance(kLiftMs);
    QCoreApplication::processEvents();
    view->layoutIfNeeded();
    const QRectF area = view->convertRectToView(view->bounds(), nullptr);
    // The visible book nearest the middle of the grid is lifted.
    platform::IndexPath lifted;
    qreal nearest = 1e9;
    for (const platform::IndexPath& path : view->indexPathsForVisibleItems()) {
        const auto attributes = view->layoutAttributesForItem(path);
        const QPointF at = view->convertPointToView(attributes->center(), nullptr);
        const qreal distance = std::hypot(at.x() - area.center().x(), at.y() - area.center().y());
        if (distance < nearest) {
            nearest = distance;
            lifted = path;
        }
    }
    if (!lifted.isValid()) {
        return 0;
    }
    platform::EventInjector injector(stage.window.get());
    const QPointF start =
        view->convertPointToView(view->layoutAttributesForItem(lifted)->center(), nullptr);
    const int touch = injector.touchDown(start);
    // The touch reaches the recognizers through the event loop.
    QCoreApplication::processEvents();
    clock->advance(kLiftMs);
    QCoreApplication::processEvents();
    std::vector<double> frames;
    QElapsedTimer frame;
    auto selected = layout->selectedItemIndexPath();
    moves = 0;
    for (int step = 0; step < kBottomFrames + kMiddleFrames + kTopFrames; ++step) {
        frame.start();
        injector.touchMove(touch, fingerAt(step, area));
        QCoreApplication::processEvents();
        // 60 frames a second: 16 and 17 ms in turn.
        clock->advance(step % 3 == 0 ? 16 : 17);
        view->layoutIfNeeded();
        stage.paint();
        frames.push_back(double(frame.nsecsElapsed()) / 1e6);
        if (layout->selectedItemIndexPath() != selected) {
            selected = layout->selectedItemIndexPath();
            ++moves;
        }
        QCoreApplication::processEvents();
    }
    injector.touchUp(touch);
    clock->advance(kLiftMs);
    QCoreApplication::processEvents();
    return percentile95(std::move(frames));
}

// One shelf screen in the display mode the process started with, from loading to scrolled;
// prints "items= open_ms= fill_ms= p95_ms=", and in grid mode "drag_p95_ms= drag_moves=".
int measure(const QString& device, bool listMode) {
    QTemporaryDir home;
    if (!home.isValid()) {
        return 2;
    }
    qputenv("ZOZURU_HOME", home.path().toUtf8());
    platform::DeviceProfile::setCurrent(device);
    UserPinProvider::install(std::make_shared<Reader>());
    auto account = std::make_shared<QVUserModel>();
    account->setUserPin(kPin);
    UserManager::sharedUserManager().setCurrentLoginUser(account);
    if (listMode) {
        platform::UserDefaults::standard().setObject(QString::fromUtf8(kListModeTitle),
                                                     QString::fromUtf8(kDisplayModeKey));
    }
    if (!seed()) {
        std::fprintf(stderr, "shelf: seeding the database failed\n");
        return 1;
    }
    Stage stage;
    auto shelf = std::make_unique<LocalBooksVC>();
    QElapsedTimer clock;
    clock.start();
    stage.window->setRootViewController(shelf.get());
    stage.window->layoutIfNeeded();
    const bool loaded = waitFor([&] {
        return shelf->hasSetupBooksData() && shelf->collectionView() &&
               !shelf->collectionView()->visibleCells().empty();
    });
    stage.paint();
    const double openMs = double(clock.nsecsElapsed()) / 1e6;
    if (!loaded || !waitFor([&] { return filled(*shelf); })) {
        std::fprintf(stderr, "shelf: the shelf did not load within %lld ms\n",
                     static_cast<long long>(kGiveUpMs));
        return 1;
    }
    const double fillMs = double(clock.nsecsElapsed()) / 1e6;
    const double p95 = scrollP95(stage, *shelf);
    int moves = 0;
    const double dragP95Ms = listMode ? 0 : dragP95(stage, *shelf, moves);
    std::printf("items=%lld open_ms=%.1f fill_ms=%.1f p95_ms=%.2f drag_p95_ms=%.2f "
                "drag_moves=%d rss_kb=%lld\n",
                static_cast<long long>(shelf->allItems().size()), openMs, fillMs, p95, dragP95Ms,
                moves, static_cast<long long>(benchsupport::statusKb("VmHWM")));
    std::fflush(stdout);
    stage.window->setRootViewController(nullptr);
    return 0;
}

// Runs one measurement in a process of its own; its figures by name.
std::map<QString, QString> child(const QString& device, const QString& mode) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(
        QCoreApplication::applicationFilePath(),
        {QString::fromLatin1(kDeviceOption), device, QString::fromLatin1(kModeOption), mode});
    process.waitForFinished(-1);
    std::map<QString, QString> figures;
    for (const QString& pair :
         QString::fromUtf8(process.readAllStandardOutput()).simplified().split(u' ')) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals > 0) {
            figures[pair.left(equals)] = pair.mid(equals + 1);
        }
    }
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // The base folders read the app manager and the reader settings hub, as in the app.
    AppManager::installIntoApp();
    ReaderManager::installIntoApp();
    const QStringList arguments = app.arguments();
    const qsizetype device = arguments.indexOf(QString::fromLatin1(kDeviceOption));
    const qsizetype mode = arguments.indexOf(QString::fromLatin1(kModeOption));
    if (device > 0 && device + 1 < arguments.size()) {
        const bool list = mode > 0 && mode + 1 < arguments.size() &&
                          arguments[mode + 1] == QLatin1String(kListMode);
        return measure(arguments[device + 1], list);
    }
    int status = 0;
    for (const QString name : {QStringLiteral("phone"), QStringLiteral("tablet")}) {
        auto grid = child(name, QString::fromLatin1(kGridMode));
        auto list = child(name, QString::fromLatin1(kListMode));
        if (grid.empty() || list.empty()) {
            status = 1;
        }
        const QString rss = QString::number(std::max(grid[QStringLiteral("rss_kb")].toLongLong(),
                                                     list[QStringLiteral("rss_kb")].toLongLong()));
        std::printf("shelf device=%s items=%s open_ms=%s fill_ms=%s grid_p95_ms=%s "
                    "list_p95_ms=%s drag_p95_ms=%s drag_moves=%s rss_kb=%s\n",
                    qPrintable(name), qPrintable(grid[QStringLiteral("items")]),
                    qPrintable(grid[QStringLiteral("open_ms")]),
                    qPrintable(grid[QStringLiteral("fill_ms")]),
                    qPrintable(grid[QStringLiteral("p95_ms")]),
                    qPrintable(list[QStringLiteral("p95_ms")]),
                    qPrintable(grid[QStringLiteral("drag_p95_ms")]),
                    qPrintable(grid[QStringLiteral("drag_moves")]), qPrintable(rss));
        std::fflush(stdout);
    }
    return status;
}
