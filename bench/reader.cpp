// The reading screen's first page: from startToLoad to the first page painted, the book
// unpacked and the fonts warm (another book was opened before), at the first chapter and at a
// saved place in the middle of a chapter in the middle of the book, with the book's chapter
// list cached (opened before) and not (a fresh import). Target: under 150 ms.
// A generated book whose first chapter is long (about 1 MB of markup) reports the first page
// drawn from the first part of that chapter's text, and in counted_ms the moment the same page
// is shown from the whole text once the chapter's first pages are counted.
//
//   bench_reader [BOOK.epub ...] [--device phone|tablet] [benchmark options]
//
// Without books it reads ../shared/corpus/epub/moby-dick.epub (ZOZURU_CORPUS names another
// corpus folder) when present.

#include "app/EpubFileOpener.h"
#include "bench/ZipEntry.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "data/BookModel.h"
#include "data/Document.h"
#include "data/EBookReadProgress.h"
#include "epub/Chapter.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Paths.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Stage {
    platform::Window window;
    platform::ViewController root;
    EpubFileOpener opener;
    Stage() {
        window.makeKeyAndVisible();
        window.setRootViewController(&root);
        root.view()->setFrame(window.bounds());
        window.addSubview(root.view());
    }
};

// Made on first use and let go before the application, whose objects the screens use.
std::unique_ptr<Stage>& stageHolder() {
    static std::unique_ptr<Stage> shared;
    return shared;
}

Stage& stage() {
    std::unique_ptr<Stage>& shared = stageHolder();
    if (!shared) {
        shared = std::make_unique<Stage>();
    }
    return *shared;
}

// Whether the shown page view holds a page of the current chapter.
bool pageShown(const ReadBookViewController* screen) {
    const RXAttribtedTextView* page = screen->pageView(1);
    return page && page->originalAttributedString() && page->chapterIdx() == screen->curChapterID();
}

// Opens the book, waits for the first page and paints it; the screen.
ReadBookViewController* openAndPaint(const std::shared_ptr<BookModel>& book) {
    ReadBookViewController* screen = stage().opener.presentBook(book, &stage().root);
    // A long chapter's first page may come after the set-up, from the first part of its text.
    while (!screen->hasFinishedSetup() || !pageShown(screen)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    RXAttribtedTextView* page = screen->pageView(1);
    const QSizeF size = page->bounds().size();
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    page->render(painter);
    return screen;
}

void close(ReadBookViewController* screen) {
    screen->cancelPageCalculations();
    screen->backToShelf();
    while (stage().root.presentedViewController()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

std::shared_ptr<BookModel> import(const QString& path) {
    QString error;
    return EpubFileOpener::importEpubFile(path, &error);
}

// Moves the book's saved place to the middle of its middle chapter.
void saveMidBookPlace(const std::shared_ptr<BookModel>& book) {
    ReadBookViewController* screen = openAndPaint(book);
    const auto chapters = screen->epub()->chapterAry();
    const auto& chapter = chapters[chapters.size() / 2];
    screen->scrollToPosition(chapter->chapterIndex(), chapter->length() / 2, true);
    close(screen);
}

void firstPage(benchmark::State& state, const QString& path, bool midChapter, bool cached) {
    // Fonts warm: another book opened before.
    static bool warm = false;
    if (!warm) {
        close(openAndPaint(import(path)));
        warm = true;
    }
    std::shared_ptr<BookModel> book = cached ? import(path) : nullptr;
    if (cached && midChapter) {
        saveMidBookPlace(book);
    } else if (cached) {
        close(openAndPaint(book));
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!cached) {
            book = import(path);
            if (midChapter) {
                // The place is kept, the cached chapter list is dropped with a fresh import.
                saveMidBookPlace(book);
                auto fresh = import(path);
                fresh->setProgress(book->progress());
                fresh->progress()->setDocumentID(fresh->doc()->documentID());
                book = fresh;
            }
        }
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        ReadBookViewController* screen = openAndPaint(book);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        close(screen);
        state.ResumeTiming();
    }
}

using benchzip::addEntry;

// A book of two chapters: about 1 MB of paragraphs, then a short one.
bool writeLongChapterBook(const QString& path) {
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip) {
        return false;
    }
    const auto chapter = [](int paragraphs) {
        QString body;
        for (int p = 0; p < paragraphs; ++p) {
            body += QStringLiteral("<p>");
            for (int w = 0; w < 40; ++w) {
                body += QStringLiteral("word%1 ").arg((p * 7 + w) % 97);
            }
            body += QStringLiteral("</p>\n");
        }
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><html "
                              "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>c</title>"
                              "</head><body>%1</body></html>")
            .arg(body)
            .toUtf8();
    };
    bool ok = addEntry(zip, QStringLiteral("mimetype"), "application/epub+zip") &&
              addEntry(zip, QStringLiteral("META-INF/container.xml"),
                       "<?xml version=\"1.0\"?><container version=\"1.0\" "
                       "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
                       "<rootfile full-path=\"OEBPS/content.opf\" "
                       "media-type=\"application/oebps-package+xml\"/></rootfiles></container>") &&
              addEntry(zip, QStringLiteral("OEBPS/c0.xhtml"), chapter(4000)) &&
              addEntry(zip, QStringLiteral("OEBPS/c1.xhtml"), chapter(20)) &&
              addEntry(zip, QStringLiteral("OEBPS/content.opf"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><package "
                       "xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" "
                       "unique-identifier=\"id\"><metadata "
                       "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Long</dc:title>"
                       "<dc:language>en-US</dc:language><dc:identifier id=\"id\">long-chapter"
                       "</dc:identifier></metadata><manifest>"
                       "<item id=\"c0\" href=\"c0.xhtml\" media-type=\"application/xhtml+xml\"/>"
                       "<item id=\"c1\" href=\"c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
                       "</manifest><spine><itemref idref=\"c0\"/><itemref idref=\"c1\"/>"
                       "</spine></package>");
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// The first page of the long chapter, opened fresh each time (nothing counted or stored):
// drawn from the first part of its text; counted_ms is when its count had come in.
void longChapterFirstPage(benchmark::State& state, const QString& path) {
    // Fonts warm: the book opened once before, untimed.
    static bool warm = false;
    if (!warm) {
        ReadBookViewController* screen = openAndPaint(import(path));
        while (screen->awaitsFirstPage()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        close(screen);
        warm = true;
    }
    double counted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::shared_ptr<BookModel> book = import(path);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        ReadBookViewController* screen = openAndPaint(book);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        while (screen->awaitsFirstPage()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        counted += double(timer.nsecsElapsed()) / 1e6;
        close(screen);
        state.ResumeTiming();
    }
    state.counters["counted_ms"] = benchmark::Counter(counted, benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir home;
    qputenv("ZOZURU_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QString device = QStringLiteral("phone");
    QStringList books;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--device") && i + 1 < argc) {
            device = QString::fromLocal8Bit(argv[++i]);
        } else {
            books << argument;
        }
    }
    platform::DeviceProfile::setCurrent(device);
    if (books.isEmpty()) {
        const QString corpus =
            qEnvironmentVariable("ZOZURU_CORPUS", QStringLiteral("../shared/corpus"));
        const QString moby = corpus + QStringLiteral("/epub/moby-dick.epub");
        if (QFileInfo::exists(moby)) {
            books << moby;
        }
    }
    if (books.isEmpty()) {
        fprintf(stderr, "bench_reader: no corpus book (give one, or set ZOZURU_CORPUS); "
                        "only the generated long chapter\n");
    }
    for (const QString& path : books) {
        const QString name = QFileInfo(path).completeBaseName() + QLatin1Char('/') + device;
        for (const bool mid : {false, true}) {
            for (const bool cached : {true, false}) {
                const QString label =
                    name +
                    (mid ? QStringLiteral("/saved-mid-chapter")
                         : QStringLiteral("/first-chapter")) +
                    (cached ? QStringLiteral("/list-cached") : QStringLiteral("/list-not-cached"));
                benchmark::RegisterBenchmark(label.toStdString().c_str(),
                                             [path, mid, cached](benchmark::State& state) {
                                                 firstPage(state, path, mid, cached);
                                             })
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(5);
            }
        }
    }
    const QString longBook = home.path() + QStringLiteral("/long-chapter.epub");
    if (!writeLongChapterBook(longBook)) {
        fprintf(stderr, "bench_reader: cannot write the long-chapter book\n");
        return 2;
    }
    benchmark::RegisterBenchmark(
        QString(QStringLiteral("generated-long-chapter/") + device +
                QStringLiteral("/first-chapter/early"))
            .toStdString()
            .c_str(),
        [longBook](benchmark::State& state) { longChapterFirstPage(state, longBook); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stageHolder().reset();
    return 0;
}
