// Pagination scheduling of the reading screen: the pages around the reading position first
// (on-load queue), the rest of the book in batches per reading style (background queues), and
// the page numbers once a style's book is complete.

#include "controller/bookshelf/read/PagesinfoCaculateProgressView.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/ReadBookViewController.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/RXDBManager.h"
#include "epub/Chapter.h"
#include "epub/ChapterPagesInfo.h"
#include "epub/EPub.h"
#include "platform/core/DeviceProfile.h"
#include "reader-tools/ARAnnotatedSliderView.h"

#include <QtCore/QThread>

#include <algorithm>
#include <utility>

namespace {

const QString kPageLabelFormat = QStringLiteral("%1/%2");

// The characters a chapter counts for in the on-load budget. A long chapter whose text is not
// converted yet counts with the size of its markup: converting it here, on the main thread,
// would hold the screen for the whole conversion its run is about to do anyway, and such a
// chapter is over any on-load budget either way.
qint64 chapterLength(const std::shared_ptr<Chapter>& chapter) {
    if (const qint64 size = chapter->sourceSize();
        size >= ChapterPagesInfoCalculation::kFirstPageEarlySourceSize &&
        !chapter->pagesInfo()->heldAttriStr()) {
        return size;
    }
    return std::max<qint64>(chapter->length(), 0);
}

// Runs a block once every operation it depends on has finished.
class AfterOperations : public platform::Operation {
public:
    explicit AfterOperations(std::function<void()> block)
        : block_(std::move(block)) {}

protected:
    void main() override { block_(); }

private:
    const std::function<void()> block_;
};

} // namespace

int ReadBookViewController::backgroundConcurrentOperations() {
    return std::max(kBackgroundConcurrentOperations, QThread::idealThreadCount());
}

qsizetype ReadBookViewController::backgroundBatchSize() {
    return std::max(kBackgroundBatchSize, qsizetype(2 * backgroundConcurrentOperations()));
}

std::shared_ptr<EPub> ReadBookViewController::epub() const {
    const std::lock_guard lock(lock_);
    return epub_;
}

void ReadBookViewController::setEpub(std::shared_ptr<EPub> epub) {
    const std::lock_guard lock(lock_);
    epub_ = std::move(epub);
}

qint64 ReadBookViewController::ebookID() const {
    const std::shared_ptr<EPub> book = epub();
    return book ? book->ebookEntityID() : 0;
}

qint64 ReadBookViewController::numberOfPages(qint64 readStyle) const {
    return RXDBManager::sharedInstance().totalPageWithEntityID(ebookID(), readStyle);
}

qint64 ReadBookViewController::displayedPageInBook() {
    const std::shared_ptr<EPub> book = epub();
    const std::shared_ptr<Chapter> chapter =
        book ? book->chapterWithChapterID(curChapterID()) : nullptr;
    if (!chapter) {
        return 0;
    }
    return chapter->currentPageOffsetInBook() +
           std::max<qint64>(chapter->getPageIdxWithOffset(curOffsetInChapter()), 0);
}

void ReadBookViewController::setTotalPageCount(qint64 total) {
    totalPageCount_ = total;
    for (int n = 0; n < 3; ++n) {
        if (RXAttribtedTextView* page = pageView(n)) {
            page->setTotalPageCount(quint64(std::max<qint64>(total, 0)));
        }
    }
    if (const std::shared_ptr<EPub> book = epub(); book && total > 0) {
        book->setTotalPageCount(quint64(total));
    }
}

std::shared_ptr<platform::OperationQueue> ReadBookViewController::onLoadCalcQueue() {
    const std::lock_guard lock(lock_);
    if (!onLoadCalcQueue_) {
        onLoadCalcQueue_ =
            std::make_shared<platform::OperationQueue>(QStringLiteral("onLoadCalcQueue"));
    }
    return onLoadCalcQueue_;
}

ReadBookViewController::QueueDict ReadBookViewController::queueDict() const {
    const std::lock_guard lock(lock_);
    return queueDict_.value_or(QueueDict{});
}

void ReadBookViewController::setQueueDict(QueueDict queues) {
    const std::lock_guard lock(lock_);
    if (queueDict_) {
        for (auto& [type, queue] : *queueDict_) {
            if (queues.count(type) == 0 || queues.at(type) != queue) {
                retiredQueues_.push_back(queue);
            }
        }
    }
    queueDict_ = std::move(queues);
}

QRectF ReadBookViewController::pageRect() {
    const std::lock_guard lock(lock_);
    if (pageRect_.isValid()) {
        return pageRect_;
    }
    // Before the page view exists the pages span the screen.
    return platform::DeviceProfile::current().screenBounds();
}

bool ReadBookViewController::isChapterReady(qint64 chapterID, qint64 offsetInChapter,
                                            qint32 prePageCount, qint32 postPageCount) {
    const std::shared_ptr<EPub> book = epub();
    if (!book) {
        return false;
    }
    const EPub::Chapters chapters = book->chapterAry();
    const qint64 i = book->playorderIdxWithChapterID(chapterID);
    if (i < 0 || i >= qint64(chapters.size())) {
        return false;
    }
    const std::shared_ptr<Chapter>& current = chapters[size_t(i)];
    const qint32 pageCount = current->pageCount();
    if (pageCount < 0) {
        return false;
    }
    const qint64 p = current->getPageIdxWithOffset(offsetInChapter);
    if (p < 0) {
        return false;
    }

    if (i > 0) {
        // Counts from the page before the current one, as the page views do.
        qint64 before = std::max<qint64>(p - 1, 0);
        for (qint64 j = i - 1; j >= 0; --j) {
            const std::shared_ptr<Chapter>& chapter = chapters[size_t(j)];
            const qint32 count = chapter->pageCount();
            if (count < 0) {
                return false;
            }
            // The first chapter's count need only be known.
            if (chapter->chapterIndex() == book->firstChapterID()) {
                break;
            }
            before += count;
            if (before >= prePageCount) {
                break;
            }
        }
    }

    qint64 after = std::max<qint64>(pageCount - 1 - p, 0);
    for (qint64 j = i + 1;; ++j) {
        if (after >= postPageCount || j >= qint64(chapters.size())) {
            return true;
        }
        const qint32 count = chapters[size_t(j)]->pageCount();
        if (count < 0) {
            return false;
        }
        after += count;
    }
}

ReadBookViewController::Operations
ReadBookViewController::getPagebreakCalOperations(qint64 chapterID, qint64 offsetInChapter,
                                                  qint64 withPrePage, qint64 andAfterPage) {
    Operations operations;
    const std::shared_ptr<EPub> book = epub();
    if (!book) {
        return operations;
    }
    const EPub::Chapters chapters = book->chapterAry();
    const qint64 count = qint64(chapters.size());
    const qint64 e = book->playorderIdxWithChapterID(chapterID);
    if (e < 0 || e >= count) {
        return operations;
    }
    const qint64 budget = platform::DeviceProfile::current().isPad() ? kOnLoadCharacterBudgetPad
                                                                     : kOnLoadCharacterBudgetPhone;
    const qint64 x = offsetInChapter;
    const auto make = [this](const std::shared_ptr<ChapterPagesInfo>& pages, quint64 fitting,
                             quint64 minOffset) {
        auto operation = ChapterPagesInfoCalculation::initWithDelegate(delegateRef_, pages);
        operation->setFittingPageCount(fitting);
        operation->setMinOffset(minOffset);
        return operation;
    };

    bool currentQueued = false;
    qint64 s = 0;

    // Backwards: the pages before the position, the current chapter first.
    if (withPrePage > 0) {
        qint64 i = x == 0 ? e - 1 : e;
        if (i >= 0) {
            qint64 visited = 0;
            qint64 total = 0;
            for (;;) {
                if (i >= count) {
                    i = count - 1;
                }
                const std::shared_ptr<Chapter>& chapter = chapters[size_t(i)];
                const std::shared_ptr<ChapterPagesInfo> pages = chapter->pagesInfo();
                if (i == e) {
                    const bool enough =
                        pages->pageCount() > 0 &&
                        (pages->hasCompletedPageBreak() || pages->pageCount() >= withPrePage + 1);
                    if (!enough) {
                        operations.push_back(make(pages, quint64(withPrePage), quint64(x)));
                        s = chapterLength(chapter) - x;
                        currentQueued = true;
                    }
                } else if (!pages->hasCompletedPageBreak()) {
                    operations.push_back(make(pages, 0, 0));
                }
                total += chapterLength(chapter);
                ++visited;
                if (total >= budget || visited >= withPrePage ||
                    qsizetype(operations.size()) >= kOnLoadMaxBackwardOperations || i == 0) {
                    break;
                }
                --i;
            }
        }
    }

    // Forwards: the pages after the position.
    if (andAfterPage > 0) {
        const qint64 start = currentQueued ? e + 1 : e;
        for (qint64 j = start; j < count; ++j) {
            if (s >= budget) {
                if (currentQueued && !operations.empty()) {
                    // The current chapter's own run covers the pages after the position too.
                    operations.front() =
                        make(chapters[size_t(e)]->pagesInfo(), quint64(andAfterPage), quint64(x));
                }
                break;
            }
            const std::shared_ptr<Chapter>& chapter = chapters[size_t(j)];
            const std::shared_ptr<ChapterPagesInfo> pages = chapter->pagesInfo();
            bool enough = pages->hasCompletedPageBreak();
            if (!enough && j == e) {
                const qint64 r = chapter->getPageIdxWithOffset(x);
                enough = r >= 0 && pages->pageCount() - 1 - r >= andAfterPage;
            } else if (!enough) {
                enough = pages->pageCount() >= andAfterPage;
            }
            if (!enough) {
                operations.push_back(make(pages, quint64(andAfterPage), 0));
            }
            s += chapterLength(chapter);
            if (j == e && j == start) {
                s -= x;
            }
            if (qsizetype(operations.size()) >= kOnLoadMaxOperations) {
                break;
            }
        }
    }
    return operations;
}

void ReadBookViewController::addOnLoadCaculationsIfNeeded() {
    const QueueRef queue = onLoadCalcQueue();
    if (queue->operationCount() > 0) {
        return;
    }
    const Operations operations =
        getPagebreakCalOperations(curChapterID(), curOffsetInChapter(), 3, 3);
    if (operations.empty()) {
        return;
    }
    queue->setQualityOfService(platform::Operation::QualityOfService::UserInitiated);
    queue->addOperations({operations.begin(), operations.end()}, false);
}

void ReadBookViewController::onLoadOperationFinished(
    const std::shared_ptr<ChapterPagesInfoCalculation>& operation) {
    if (operation->fittingPageCount() > 0 && operation->minOffset() == 0) {
        // A chapter whose first page the screen waits for shows it as soon as its own run has
        // counted it, before the rest of the batch.
        onMainQueue([this, operation] { showAwaitedFirstPage(operation); });
    }
    const std::vector<std::shared_ptr<platform::Operation>> running =
        onLoadCalcQueue()->operations();
    // Only the last run of the batch moves the page views on.
    if (running.size() != 1 || running.front() != operation) {
        return;
    }
    onMainQueue([this, operation] {
        if (operation->isCancelled()) {
            return;
        }
        // Showing the position again is no jump: a turn that waited for this count runs now.
        const PendingTurn waiting = takePendingTurn();
        showPlaceWithNewPageCounts();
        const std::shared_ptr<EPub> book = epub();
        if (book && !book->hasUncalculatedChapters(operation->pagesInfo()->type())) {
            didAllChaptersHavePageCount(nullptr);
        }
        if (waiting.side != 0) {
            turnPage(waiting.side, waiting.animated, waiting.waits);
        }
    });
}

void ReadBookViewController::showPlaceWithNewPageCounts() {
    const std::optional<KeptSelection> kept = keptSelection();
    cp_relayoutScrollView();
    refillNeighbours();
    if (kept) {
        restoreSelection(*kept);
    }
}

void ReadBookViewController::cp_relayoutScrollView() {
    const std::shared_ptr<EPub> book = epub();
    if (!book || book->hasCompletePagesInfoCalculation()) {
        return;
    }
    calculatePageOffsetFromChapterIdx(curChapterID(), ReaderManager::sharedManager().readStyle());
    if (curChapterID() >= 0 && curOffsetInChapter() != kNotFound) {
        // The same place shown again with new page numbers is no turn of the reader's: the
        // bars stay as they are, and a pending request to keep them is left for its turn.
        const bool keepBars = dontAutoHideBars();
        setDontAutoHideBars(true);
        scrollToPosition(curChapterID(), curOffsetInChapter(), false);
        setDontAutoHideBars(keepBars);
    }
}

bool ReadBookViewController::continueWithRemainChapterWithReadType(qint64 readStyle) {
    if (isDisplayingErr()) {
        return false;
    }
    {
        const std::lock_guard lock(lock_);
        if (!queueDict_) {
            queueDict_ = QueueDict{};
        }
    }
    const std::shared_ptr<EPub> book = epub();
    if (!book || !book->hasUncalculatedChapters(readStyle)) {
        return false;
    }
    pruneRetiredQueues();

    auto queue =
        std::make_shared<platform::OperationQueue>(QStringLiteral("pagination %1").arg(readStyle));
    queue->setMaxConcurrentOperationCount(backgroundConcurrentOperations());
    queue->setQualityOfService(platform::Operation::QualityOfService::Utility);
    QueueRef replaced;
    {
        const std::lock_guard lock(lock_);
        replaced = std::exchange((*queueDict_)[readStyle], queue);
    }
    retireQueue(std::move(replaced));

    batchQueue_->addOperationWithBlock([this, queue, readStyle] {
        if (platform::Operation::isCurrentCancelled()) {
            return;
        }
        const Operations batch = unCalculatedChaptersWithType(readStyle);
        onMainQueue([this, queue, batch, readStyle] {
            if (!batch.empty()) {
                // What follows the batch runs once after all of it: runs that end at the same
                // moment cannot each take another for the last one.
                auto end = std::make_shared<AfterOperations>(
                    [this, queue, readStyle] { onPaginationBatchFinished(queue, readStyle); });
                std::vector<std::shared_ptr<platform::Operation>> operations(batch.begin(),
                                                                             batch.end());
                for (const auto& operation : operations) {
                    end->addDependency(operation);
                }
                operations.push_back(end);
                queue->addOperations(operations, false);
            } else if (!isDisplayingErr()) {
                didAllChaptersHavePageCount(nullptr);
            }
        });
    });
    return true;
}

void ReadBookViewController::continueWithRemainChapter() {
    if (!continueWithRemainChapterWithReadType(ReaderManager::sharedManager().readStyle())) {
        didAllChaptersHavePageCount(nullptr);
        return;
    }
    hidePageLbls();
    setCalcProgressViewShow(true);
}

ReadBookViewController::Operations
ReadBookViewController::unCalculatedChaptersWithType(qint64 readStyle) {
    Operations operations;
    const std::shared_ptr<EPub> book = epub();
    if (!book) {
        return operations;
    }
    std::vector<std::pair<qint64, std::shared_ptr<ChapterPagesInfo>>> batch;
    // What is stored, read once for the whole book.
    const QHash<QString, qint64> stored =
        RXDBManager::sharedInstance().storedPageCountsInStyle(book->ebookEntityID(), readStyle);
    for (const std::shared_ptr<Chapter>& chapter : book->chapterAry()) {
        if (stored.contains(chapter->itemRef())) {
            continue;
        }
        std::shared_ptr<ChapterPagesInfo> pages;
        if (chapter->hasLoadPagesInfoInMemory(readStyle)) {
            pages = chapter->chapterPagesInfoWithType(readStyle);
        } else {
            // Not kept in memory: the run saves what it makes.
            pages = ChapterPagesInfo::initWithType(readStyle);
            pages->setBelongedChapter(chapter);
        }
        batch.emplace_back(chapter->sourceSize(), std::move(pages));
        if (qsizetype(batch.size()) >= backgroundBatchSize()) {
            break;
        }
    }
    // The largest first: a large chapter started last would run alone while the others idle.
    std::stable_sort(batch.begin(), batch.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [size, pages] : batch) {
        auto operation = ChapterPagesInfoCalculation::initWithDelegate(delegateRef_, pages);
        // The chapters on screen keep their shaped text; these are read later, if at all.
        operation->setKeepsShapedText(false);
        operations.push_back(std::move(operation));
    }
    return operations;
}

void ReadBookViewController::cancelSerialBackgroundQueue() {
    for (const auto& [type, queue] : queueDict()) {
        queue->cancelAllOperations();
    }
}

void ReadBookViewController::onSerialCalculationFinished(
    const std::shared_ptr<ChapterPagesInfoCalculation>& operation) {
    const qint64 type = operation->pagesInfo()->type();
    if (type != ReaderManager::sharedManager().readStyle()) {
        return;
    }
    QueueRef queue;
    {
        const std::lock_guard lock(lock_);
        if (queueDict_ && queueDict_->count(type) > 0) {
            queue = queueDict_->at(type);
        }
    }
    if (queue && queue->contains(operation) && !onLoadCalcQueue()->contains(operation)) {
        const std::shared_ptr<Chapter> chapter = operation->pagesInfo()->belongedChapter();
        // Far chapters are in the database now; memory keeps only the reader's neighbours.
        if (chapter && std::abs(chapter->chapterIndex() - curChapterID()) > 1) {
            chapter->unloadAllPagesInfo();
        }
    }
}

void ReadBookViewController::onPaginationBatchFinished(const QueueRef& queue, qint64 type) {
    if (type != ReaderManager::sharedManager().readStyle() ||
        platform::Operation::isCurrentCancelled()) {
        return;
    }
    {
        // A queue replaced by a newer run leaves what follows to that run.
        const std::lock_guard lock(lock_);
        if (!queueDict_ || queueDict_->count(type) == 0 || queueDict_->at(type) != queue) {
            return;
        }
    }
    const std::shared_ptr<EPub> book = epub();
    if (book && !book->hasUncalculatedChapters(type)) {
        // Announcing the total places every chapter in the book first.
        onMainQueue([this] { didAllChaptersHavePageCount(nullptr); });
    } else {
        onMainQueue([this, type] { continueWithRemainChapterWithReadType(type); });
    }
}

qint64 ReadBookViewController::calculateEntireBookPageOffset(qint64 readStyle) {
    qint64 sum = 0;
    const std::shared_ptr<EPub> book = epub();
    if (!book) {
        return sum;
    }
    // A running sum over the paginations in memory and the stored page counts read once, not
    // a query per chapter.
    const QHash<QString, qint64> stored =
        RXDBManager::sharedInstance().storedPageCountsInStyle(book->ebookEntityID(), readStyle);
    for (const std::shared_ptr<Chapter>& chapter : book->chapterAry()) {
        qint64 count = stored.value(chapter->itemRef(), -1);
        if (chapter->hasLoadPagesInfoInMemory(readStyle)) {
            const std::shared_ptr<ChapterPagesInfo> pages =
                chapter->chapterPagesInfoWithType(readStyle);
            count = pages->pageCount();
            if (count >= 1) {
                pages->resetPageOffsetInBook(sum);
            }
        }
        if (count < 1) {
            break;
        }
        sum += count;
    }
    return sum;
}

void ReadBookViewController::calculatePageOffsetFromChapterIdx(qint64 chapterID, qint64 readStyle) {
    const std::shared_ptr<EPub> book = epub();
    if (!book) {
        return;
    }
    const EPub::Chapters chapters = book->chapterAry();
    const qint64 count = qint64(chapters.size());
    const qint64 current = ReaderManager::sharedManager().readStyle();
    qint64 i = book->playorderIdxWithChapterID(chapterID);
    if (i < 0 || i >= count) {
        i = 0;
    }
    qint64 a = i;
    while (a > 0 && chapters[size_t(a - 1)]->hasLoadPagesInfoInMemory(current)) {
        --a;
    }
    // Offsets count from the run's first chapter: that is all the page views need while
    // earlier chapters are still missing.
    qint64 sum = 0;
    for (qint64 position = a; position < count; ++position) {
        const std::shared_ptr<Chapter>& chapter = chapters[size_t(position)];
        if (!chapter->hasLoadPagesInfoInMemory(current)) {
            break;
        }
        if (chapter->chapterIndex() == book->firstChapterID()) {
            sum += 1; // the cover page before the first chapter
        }
        const std::shared_ptr<ChapterPagesInfo> pages =
            chapter->chapterPagesInfoWithType(readStyle);
        if (pages->pageCount() == -1) {
            pages->resetPageOffsetInBook(-1);
            break;
        }
        pages->resetPageOffsetInBook(sum);
        const std::shared_ptr<ChapterPagesInfo> currentPages = chapter->pagesInfo();
        sum += currentPages->pageCount();
        if (!currentPages->hasCompletedPageBreak()) {
            break;
        }
    }
}

void ReadBookViewController::didAllChaptersHavePageCount(QObject* /*sender*/) {
    const qint64 readStyle = ReaderManager::sharedManager().readStyle();
    // A run that finished after the last batch may have replaced a chapter's pagination, whose
    // place in the book is then unknown: every place is given again before the total.
    calculateEntireBookPageOffset(readStyle);
    const qint64 total = numberOfPages(readStyle) + 1;
    setTotalPageCount(total);
    const qint64 displayed = displayedPageInBook();
    for (size_t n = 0; n < pageLbls_.size(); ++n) {
        setPageLblText(n, kPageLabelFormat.arg(qint64(n) + displayed).arg(total));
    }
    showPageLbls();
    const std::optional<KeptSelection> kept = keptSelection();
    refillNeighbours();
    if (kept) {
        restoreSelection(*kept);
    }
    // The shown page keeps its content; its number is given again with the new total.
    if (RXAttribtedTextView* shown = pageView(1); shown && !isDisplayingErr()) {
        shown->refreshPageLbl(displayed + 1);
    }
    if (ARAnnotatedSliderView* bar = progressView()) {
        bar->reloadData();
    }
    updateCurrentDisplayPageIdxInProgressView();
    setCalcProgressViewShow(false);
    performPendingTurn();
}

void ReadBookViewController::setCalcProgressViewShow(bool show) {
    ARAnnotatedSliderView* bar = progressView();
    if (!bar) {
        return;
    }
    if (!show) {
        bar->setCalcuProgress(nullptr);
        return;
    }
    PagesinfoCaculateProgressView* progress = bar->calcuProgress();
    const std::shared_ptr<EPub> book = epub();
    progress->setChapterTotalCount(book ? qint64(book->chapterAry().size()) : 0);
    progress->setEbookEntityID(ebookID());
}

void ReadBookViewController::onTapClearCacheButton(QObject* /*sender*/) {
    RXDBManager::sharedInstance().deleteAllChaptersInfoWithEbookEntityID(ebookID());
}
