#pragma once
// What the page tools share: a scratch app home, an EPUB unpacked into a temporary folder the
// way the unpacking job does it and opened as the reader opens it, and chapters paginated in
// the current reading style with the pagination operations on a queue as wide as the
// reader's background queue.

#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "download/AsyUnzipEpubOperation.h"
#include "epub/Chapter.h"
#include "epub/ChapterConversionBudget.h"
#include "epub/ChapterPagesInfo.h"
#include "epub/ChapterPagesInfoCalculation.h"
#include "epub/EPub.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/OperationQueue.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtCore/QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace bookpagination {

// The width of the reading screen's background pagination queue: one worker per core.
inline int paginationWidth() {
    return std::max(1, QThread::idealThreadCount());
}

// Points the app home at a temporary folder unless ZOZURU_HOME names one, so the tools never
// write into the user's own library. Make it before anything reads the app's paths.
class ScratchHome {
public:
    ScratchHome() {
        if (qEnvironmentVariableIsEmpty("ZOZURU_HOME") && dir_.isValid()) {
            qputenv("ZOZURU_HOME", QFile::encodeName(dir_.path()));
        }
    }

private:
    QTemporaryDir dir_;
};

class LoadOutcome : public EpubLoadDelegate {
public:
    void onEpubDidLoaded(EPub&) override { loaded = true; }
    void onEpubDidFailToLoad(EPub&, const QString& error) override {
        loaded = false;
        this->error = error;
    }
    bool loaded = false;
    QString error;
};

// An unpacked and opened book; the temporary folder goes with it.
struct OpenedBook {
    QTemporaryDir folder;
    std::shared_ptr<EPub> epub;
};

// The store book id the opened book is recorded under in the scratch home.
constexpr qint64 kBookID = 1;

// Unpacks and opens the book at `epubPath`; null with a message in `error` when it fails.
// With `unpacked` set, the book is opened from that folder, which an earlier call unpacked.
inline std::unique_ptr<OpenedBook> openBook(const QString& epubPath, QString* error,
                                            const QString& unpackedFolder = QString()) {
    auto book = std::make_unique<OpenedBook>();
    const QString unpacked =
        unpackedFolder.isEmpty() ? book->folder.path() + QStringLiteral("/book") : unpackedFolder;
    if (unpackedFolder.isEmpty() && !AsyUnzipEpubOperation::unzipArchive(epubPath, unpacked)) {
        *error = QStringLiteral("cannot unpack ") + epubPath;
        return nullptr;
    }
    // Records the package folder, cover and style sheets as the unpacking job does; the
    // book reads its own style sheets from that record.
    const auto job = AsyUnzipEpubOperation::initWithEpubFileNameEbookEntityID(epubPath, kBookID);
    job->setUnzippedDirPath(unpacked);
    if (!job->parseEpubInfo()) {
        *error = QStringLiteral("the book names no package document");
        return nullptr;
    }
    auto model = std::make_shared<BookModel>();
    model->setBookID(kBookID);
    LoadOutcome outcome;
    // The book finds its folder as the archive path without the extension.
    book->epub = EPub::initWithEPubPath(unpacked + QStringLiteral(".epub"), model, &outcome);
    book->epub->parse();
    if (!outcome.loaded) {
        *error = QStringLiteral("cannot open the book") +
                 (outcome.error.isEmpty() ? QString() : QStringLiteral(": ") + outcome.error);
        return nullptr;
    }
    // A package that is missing, cannot be read or has an empty spine opens as a book without
    // chapters: there is nothing to paginate or draw.
    if (book->epub->chapterAry().empty()) {
        *error = QStringLiteral("the book's package is missing, unreadable or lists no chapters");
        return nullptr;
    }
    return book;
}

struct Totals {
    qint64 chapters = 0;
    qint64 pages = 0;
    qint64 chars = 0;
    // Sum over chapters of a hash of the chapter's index and page ranges, so runs can be
    // compared whatever order the chapters finished in.
    quint64 rangesChecksum = 0;
};

// A hash of one chapter's page ranges (FNV-1a over the index and every location and length).
inline quint64 pageRangesHash(qint64 chapterIndex, const ChapterPagesInfo::PageRanges& ranges) {
    quint64 hash = 1469598103934665603ULL;
    const auto mix = [&hash](quint64 value) {
        for (int byte = 0; byte < 8; ++byte) {
            hash = (hash ^ ((value >> (8 * byte)) & 0xFF)) * 1099511628211ULL;
        }
    };
    mix(quint64(chapterIndex));
    for (const auto& range : ranges) {
        mix(quint64(range.location));
        mix(quint64(range.length));
    }
    return hash;
}

// The reading screen's side of the runs: pages span the screen, and, when asked, a finished
// chapter is counted and dropped from memory as the reader drops chapters far from the
// reading position.
class Runs : public ChapterPagesInfoCalculationDelegate {
public:
    explicit Runs(bool unloadFinished)
        : unloadFinished_(unloadFinished) {}

    QRectF pageRect() override { return platform::DeviceProfile::current().screenBounds(); }

    void onSerialCalculationFinished(
        const std::shared_ptr<ChapterPagesInfoCalculation>& operation) override {
        const auto& pages = operation->pagesInfo();
        ++chapters;
        this->pages += std::max(pages->pageCount(), 0);
        if (const auto text = pages->heldAttriStr()) {
            chars += text->length();
        }
        if (const auto chapter = pages->belongedChapter()) {
            rangesChecksum += pageRangesHash(chapter->chapterIndex(), pages->pagesRanges());
        }
        if (unloadFinished_) {
            if (const auto chapter = pages->belongedChapter()) {
                chapter->unloadAllPagesInfo();
                chapter->unloadHtml();
            }
            pages->setAttriStr(nullptr);
        }
    }
    void onLoadOperationFinished(const std::shared_ptr<ChapterPagesInfoCalculation>&) override {}
    ChapterConversionBudget* conversionBudget() override { return &budget_; }

    std::atomic<qint64> chapters{0};
    std::atomic<qint64> pages{0};
    std::atomic<qint64> chars{0};
    std::atomic<quint64> rangesChecksum{0};

private:
    const bool unloadFinished_;
    ChapterConversionBudget budget_;
};

// Paginates the chapters whole in the current reading style, the largest first as the reading
// screen does, and waits for the runs. With `unloadFinished`, the runs are those of the reader's
// background pagination, finished chapters dropped and their shaped text kept apart.
inline Totals paginate(const std::vector<std::shared_ptr<Chapter>>& chapters, bool unloadFinished,
                       int width = paginationWidth()) {
    const auto runs = std::make_shared<Runs>(unloadFinished);
    const qint64 style = ReaderManager::sharedManager().readStyle();
    std::vector<std::pair<qint64, std::shared_ptr<Chapter>>> bySize;
    for (const auto& chapter : chapters) {
        bySize.emplace_back(chapter->sourceSize(), chapter);
    }
    std::stable_sort(bySize.begin(), bySize.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::shared_ptr<platform::Operation>> operations;
    for (const auto& [size, chapter] : bySize) {
        auto pages = ChapterPagesInfo::initWithType(style);
        pages->setBelongedChapter(chapter);
        auto operation = ChapterPagesInfoCalculation::initWithDelegate(runs, pages);
        // Chapters dropped when done are the reader's background pagination, whose shaped text
        // stays out of the cache's share for the pages on screen.
        operation->setKeepsShapedText(!unloadFinished);
        operations.push_back(std::move(operation));
    }
    {
        platform::OperationQueue queue(QStringLiteral("pagination"));
        queue.setMaxConcurrentOperationCount(width);
        queue.setQualityOfService(platform::Operation::QualityOfService::Utility);
        queue.addOperations(operations, true);
    }
    return {runs->chapters.load(), runs->pages.load(), runs->chars.load(),
            runs->rangesChecksum.load()};
}

// Sets the conversion ceiling of every chapter (to see a book refused without a 1 GiB file).
inline void setConversionCeiling(const std::vector<std::shared_ptr<Chapter>>& chapters,
                                 qint64 bytes) {
    for (const auto& chapter : chapters) {
        chapter->setConversionCeiling(bytes);
    }
}

// One line for each chapter of `chapters` refused as larger than its conversion ceiling (asked
// after they have been paginated); empty when none was. A tool that met a refused chapter says
// so and exits with kRefusedExitCode, so that no script takes the error page for the book.
constexpr int kRefusedExitCode = 3;
inline QString refusedChapters(const std::vector<std::shared_ptr<Chapter>>& chapters) {
    QString lines;
    for (const auto& chapter : chapters) {
        if (chapter->isRefusedAsTooLarge()) {
            lines += QStringLiteral("refused: chapter %1 (%2) is too large to show: its file of "
                                    "%3 bytes is over the ceiling of %4 bytes\n")
                         .arg(chapter->chapterIndex())
                         .arg(chapter->spinePath())
                         .arg(chapter->sourceSize())
                         .arg(chapter->conversionCeiling());
        }
    }
    return lines;
}

// Says on `err` which chapters were refused, after what `out` holds: kRefusedExitCode when one
// was, else 0.
inline int exitCodeForRefused(const std::vector<std::shared_ptr<Chapter>>& chapters,
                              QTextStream& out, QTextStream& err) {
    const QString refused = refusedChapters(chapters);
    if (refused.isEmpty()) {
        return 0;
    }
    out.flush();
    err << refused;
    return kRefusedExitCode;
}

} // namespace bookpagination
