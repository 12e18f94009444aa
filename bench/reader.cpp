// The reading screen's first page: from startToLoad to the first page painted, the book
// unpacked and the fonts warm (another book was opened before), at the first chapter and at a
// saved place in the middle of a chapter in the middle of the book, with the book's chapter
// list cached (opened before) and not (a fresh import). Target: under 150 ms.
// A generated book whose first chapter is long (about 1 MB of text) reports the first page
// drawn from the first part of that chapter's text, and in counted_ms the moment the same page
// is shown from the whole text once the chapter's first pages are counted.
// notes-page/<book>/<device>: a page of running text in the middle of the book carrying 500
// notes, 250 of the reader's and 250 of five imported authors, half of them with text: its
// marks and tip buttons built and the page painted; "notes" counts the notes on the page,
// "marks" the marks they make (overlapping notes share one). Target: under 8 ms.
// generated-hi-11mb/<device>/...: a book of about 11 MB of Devanagari text in 200 chapters,
// opened fresh (no chapter list cached) at its first chapter and at a saved place in the middle
// of its middle chapter. Target: under 150 ms.
//
//   bench_reader [BOOK.epub ...] [--device phone|tablet] [benchmark options]
//
// Without books it reads the pagination benchmark's generated books (English and Chinese) and
// ../shared/corpus/epub/moby-dick.epub (ZOZURU_CORPUS names another corpus folder) when
// present. Without --device it runs itself once for the phone and once for the tablet, each in
// a process of its own, since the reading style follows the device the process starts with.

#include "bench/reader_stage.h"

#include "app/AppManager.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/BookNoteItem.h"
#include "data/Document.h"
#include "data/EBookReadProgress.h"
#include "epub/Chapter.h"
#include "platform/core/DeviceProfile.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using readerbench::close;
using readerbench::import;

// Whether the shown page view holds a page of the current chapter.
bool pageShown(const ReadBookViewController* screen) {
    const RXAttribtedTextView* page = screen->pageView(1);
    return page && page->originalAttributedString() && page->chapterIdx() == screen->curChapterID();
}

// Opens the book, waits for the first page and paints it; the screen.
ReadBookViewController* openAndPaint(const std::shared_ptr<BookModel>& book) {
    ReadBookViewController* screen = readerbench::open(book);
    // A long chapter's first page may come after the set-up, from the first part of its text.
    while (!pageShown(screen)) {
        readerbench::pump();
    }
    RXAttribtedTextView* page = screen->pageView(1);
    const QSizeF size = page->bounds().size();
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    page->render(painter);
    return screen;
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
    // Fonts warm: the book opened before as another document, once per book (its script
    // needs its own faces).
    static QSet<QString> warm;
    if (!warm.contains(path)) {
        close(openAndPaint(import(path)));
        warm.insert(path);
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

// A book of two chapters: about 1 MB of text, then a short one.
bool writeLongChapterBook(const QString& path) {
    generatedbook::Options options;
    options.chapterBytes = {1000 * 1000, 3000};
    qint64 chars = 0;
    return generatedbook::writeGeneratedBook(path, options, &chars);
}

// About 11 MB of Devanagari text in two hundred chapters of equal size.
bool writeBigBook(const QString& path) {
    generatedbook::Options options;
    options.devanagari = true;
    options.chapterBytes.assign(200, 56 * 1000);
    qint64 chars = 0;
    return generatedbook::writeGeneratedBook(path, options, &chars);
}

// Waits until the long chapter's first page shows from the whole text.
void waitForCountedFirstPage(const ReadBookViewController* screen) {
    while (screen->awaitsFirstPage()) {
        readerbench::pump();
    }
}

// The first page of the long chapter, opened fresh each time (nothing counted or stored):
// drawn from the first part of its text; counted_ms is when the same page shows from the
// whole text, once the chapter's first pages are counted.
void longChapterFirstPage(benchmark::State& state, const QString& path) {
    // Fonts warm: the book opened once before, untimed.
    static bool warm = false;
    if (!warm) {
        ReadBookViewController* screen = openAndPaint(import(path));
        waitForCountedFirstPage(screen);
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
        waitForCountedFirstPage(screen);
        counted += double(timer.nsecsElapsed()) / 1e6;
        close(screen);
        state.ResumeTiming();
    }
    state.counters["counted_ms"] = benchmark::Counter(counted, benchmark::Counter::kAvgIterations);
}

constexpr int kNotesOnPage = 500;
constexpr int kImportedAuthors = 5;

// A note of the chapter over its characters [start, start + length).
std::shared_ptr<BookNoteItem> noteOver(Chapter& chapter, qint64 start, qint64 length) {
    auto note = BookNoteItem::initWithEbookID(1, QStringLiteral("bench"));
    const platform::TextRange from = chapter.paraPositionWithOffsetInChapter(start);
    const platform::TextRange to = chapter.paraPositionWithOffsetInChapter(start + length);
    note->setChapterID(chapter.chapterIndex());
    note->setStartParaIdx(quint64(from.location));
    note->setStartOffsetInPara(quint64(from.length));
    note->setEndParaIdx(quint64(to.location));
    note->setEndOffsetInPara(quint64(to.length));
    return note;
}

// Spreads the notes over the shown page: short ones, each a few characters after the last,
// round the page again when they reach its end (so some overlap and merge), every other one
// with text.
void putNotesOnShownPage(ReadBookViewController* screen) {
    const std::shared_ptr<Chapter> chapter = screen->curChapter();
    const platform::TextRange page = chapter->getRangeWithPageIdx(screen->curPageIdxInChapter());
    const qint64 span = std::max<qint64>(page.length - 12, 1);
    for (int i = 0; i < kNotesOnPage; ++i) {
        const bool imported = i % 2 == 1;
        auto note = noteOver(*chapter, page.location + (qint64(i) * 5) % span, 4 + i % 7);
        note->setNoteID(qint32(i + 1));
        if (i % 4 < 2) {
            note->setNoteContent(QStringLiteral("A thought about these words."));
        }
        if (imported) {
            note->setSkinType(1);
            note->setIsImported(true);
            chapter->importedNotes()[QString::number(i % kImportedAuthors)].push_back(note);
        } else {
            chapter->notes().push_back(note);
        }
    }
}

// Shows a page of running text, in the middle of the book's middle chapter: a book's first
// page may be its cover or title page, where no note lies.
void showMidBookPage(ReadBookViewController* screen) {
    const auto chapters = screen->epub()->chapterAry();
    const auto& chapter = chapters[chapters.size() / 2];
    screen->scrollToPosition(chapter->chapterIndex(), chapter->length() / 2, true);
    while (!pageShown(screen) || screen->curChapterID() != chapter->chapterIndex()) {
        readerbench::pump();
    }
}

// The notes of the shown chapter that lie on the shown page, own and imported.
size_t notesOnShownPage(ReadBookViewController* screen) {
    const std::shared_ptr<Chapter> chapter = screen->curChapter();
    const platform::TextRange page = chapter->getRangeWithPageIdx(screen->curPageIdxInChapter());
    size_t count = 0;
    const auto countOn = [&](const std::vector<std::shared_ptr<BookNoteItem>>& notes) {
        for (const auto& note : notes) {
            const qint64 start = chapter->offsetInChapterWithPara(
                qint64(note->startParaIdx()), qint64(note->startOffsetInPara()), false);
            count += start != Chapter::kNotFound && start >= page.location && start < page.end();
        }
    };
    countOn(chapter->notes());
    for (const auto& [author, notes] : chapter->importedNotes()) {
        countOn(notes);
    }
    return count;
}

void notesPage(benchmark::State& state, const QString& path) {
    ReadBookViewController* screen = openAndPaint(import(path));
    showMidBookPage(screen);
    putNotesOnShownPage(screen);
    const size_t seeded = notesOnShownPage(screen);
    if (seeded == 0) {
        state.SkipWithError("no note lies on the shown page");
        close(screen);
        return;
    }
    RXAttribtedTextView* page = screen->pageView(1);
    const std::shared_ptr<Chapter> chapter = screen->curChapter();
    const qint64 pageIdx = screen->curPageIdxInChapter();
    QImage image(page->bounds().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    size_t marks = 0;
    size_t buttons = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        page->updateNoteSelectionRangesWithChapter(chapter, pageIdx);
        QPainter painter(&image);
        page->render(painter);
        painter.end();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        marks = page->noteSelectionRanges().size();
        buttons = page->noteBtns().size();
        state.PauseTiming();
        // The buttons of the last build go, as they would between two pages.
        readerbench::pump();
        state.ResumeTiming();
    }
    state.counters["notes"] = double(seeded);
    state.counters["marks"] = double(marks);
    state.counters["tip_buttons"] = double(buttons);
    close(screen);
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
    QStringList books = readerbench::bookArguments(argc, argv);
    if (!platform::DeviceProfile::setCurrent(device)) {
        fprintf(stderr, "bench_reader: unknown device %s\n", qPrintable(device));
        return 2;
    }
    QTemporaryDir scratch;
    if (books.isEmpty()) {
        books = readerbench::defaultBooks(scratch.path());
    }
    if (books.isEmpty()) {
        fprintf(stderr, "bench_reader: no book\n");
        return 2;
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
    // A very big book (about 11 MB of Devanagari text in two hundred chapters), opened fresh at the
    // first chapter and at a saved place in the middle of its middle chapter.
    const QString bigBook = scratch.path() + QStringLiteral("/generated-hi-11mb.epub");
    if (!writeBigBook(bigBook)) {
        fprintf(stderr, "bench_reader: cannot write the big book\n");
        return 2;
    }
    for (const bool mid : {false, true}) {
        const QString label = QStringLiteral("generated-hi-11mb/") + device +
                              (mid ? QStringLiteral("/saved-mid-chapter/list-not-cached")
                                   : QStringLiteral("/first-chapter/list-not-cached"));
        benchmark::RegisterBenchmark(
            label.toStdString().c_str(),
            [bigBook, mid](benchmark::State& state) { firstPage(state, bigBook, mid, false); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    const QString longBook = scratch.path() + QStringLiteral("/generated-long-chapter.epub");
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
    const QString notesBook = books.front();
    benchmark::RegisterBenchmark(
        QString(QStringLiteral("notes-page/") + QFileInfo(notesBook).completeBaseName() +
                QLatin1Char('/') + device)
            .toStdString()
            .c_str(),
        [notesBook](benchmark::State& state) { notesPage(state, notesBook); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(50);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    readerbench::sharedStage().reset();
    return 0;
}
