// Turning a page by a tap, a key or a swipe: the page that comes next on either side of the
// shown one, and a turn that waits while that page is still being counted, so that the reader
// never sees the shown page again (or skips pages) while pagination catches up.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "controller/bookshelf/read/EpubContentViewContainer.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "epub/Chapter.h"
#include "epub/ChapterPagesInfo.h"
#include "platform/core/DispatchQueue.h"

#include <QtCore/QPointer>

#include <utility>

namespace {

// How many counts one turn waits for before it moves with what is there.
constexpr int kMaxTurnWaits = 3;

} // namespace

qint64 ReadBookViewController::shownPageIdx(const std::shared_ptr<Chapter>& chapter) const {
    const qint64 index = pageIdxStartingAt(chapter, curOffsetInChapter());
    return index >= 0 ? index : curPageIdxInChapter();
}

std::optional<ReadBookViewController::NeighbourPage>
ReadBookViewController::neighbourPage(int side) const {
    const std::shared_ptr<EPub> book = epub();
    const std::shared_ptr<Chapter> current = curChapter();
    if (!book || !current) {
        return std::nullopt;
    }
    const EPub::Chapters chapters = book->chapterAry();
    const qint64 p = book->playorderIdxWithChapterID(curChapterID());
    const qint64 t = shownPageIdx(current) + side;
    if (side > 0) {
        const std::shared_ptr<ChapterPagesInfo> pages = current->pagesInfo();
        if (t <= qint64(pages->pageCount()) - 1) {
            return NeighbourPage{current, t};
        }
        // A count still running on this chapter has its next page to come.
        if (!pages->hasCompletedPageBreak()) {
            return std::nullopt;
        }
        if (p >= 0 && p + 1 < qint64(chapters.size()) &&
            chapters[size_t(p + 1)]->pageCount() >= 1) {
            return NeighbourPage{chapters[size_t(p + 1)], 0};
        }
        return std::nullopt;
    }
    if (t >= 0) {
        return NeighbourPage{current, t};
    }
    if (p >= 1 && p <= qint64(chapters.size()) && chapters[size_t(p - 1)]->pageCount() >= 1) {
        const std::shared_ptr<Chapter>& previous = chapters[size_t(p - 1)];
        return NeighbourPage{previous, previous->pageCount() - 1};
    }
    return std::nullopt;
}

bool ReadBookViewController::neighbourIsStale(int side) const {
    const RXAttribtedTextView* neighbour = pageView(side + 1);
    const std::optional<NeighbourPage> next = neighbourPage(side);
    if (!neighbour || !next) {
        return false;
    }
    // A neighbour filled from a count that has changed since may hold the shown page, or one
    // next to it: it must hold the page the count names now.
    const platform::TextRange range = next->chapter->getRangeWithPageIdx(next->pageIdx);
    return neighbour->chapterIdx() != next->chapter->chapterIndex() ||
           qint64(neighbour->offsetInChapter()) != qint64(range.location);
}

bool ReadBookViewController::turnHasItsPage(int side) const {
    if (isDisplayingCoverPage_ || isDisplayingEndPage_ || isDisplayingErr()) {
        return true;
    }
    if (side > 0 ? isLastPageOfBook() : isAtBeginOfContent()) {
        return true;
    }
    return neighbourPage(side).has_value();
}

bool ReadBookViewController::pageCountIsComing() {
    const QueueRef queue = onLoadCalcQueue();
    if (queue->operationCount() == 0) {
        addOnLoadCaculationsIfNeeded();
    }
    return queue->operationCount() > 0;
}

void ReadBookViewController::turnPage(int side, bool animated, int waits) {
    if (!contentContainer_) {
        return;
    }
    if (waits < kMaxTurnWaits && !turnHasItsPage(side) && pageCountIsComing()) {
        pendingTurn_ = {side, animated, waits + 1};
        resumeTurnAfterCount();
        return;
    }
    pendingTurn_ = {};
    // A turn on its way takes this one's place; filling its neighbour now would take the page
    // coming in out of the container half way.
    if (contentContainer_->isTurning()) {
        return;
    }
    if (neighbourIsStale(side)) {
        renderPage(side);
    }
    if (side > 0) {
        contentContainer_->moveForwardAnimated(animated);
    } else {
        contentContainer_->moveBackwardAnimated(animated);
    }
}

void ReadBookViewController::resumeTurnAfterCount() {
    // The batch's last run takes a waiting turn when it ends; a run already ending when the
    // turn began to wait has told the screen before, so the turn also goes once the queue
    // is empty, unless the batch's end took it first.
    const QueueRef queue = onLoadCalcQueue();
    const QPointer<ReadBookViewController> self(this);
    platform::DispatchQueue::global(platform::DispatchQueue::Priority::Default)
        ->async([queue, self] {
            queue->waitUntilAllOperationsAreFinished();
            platform::DispatchQueue::main()->async([self, queue] {
                if (self && self->pendingTurn_.side != 0 && queue->operationCount() == 0) {
                    self->performPendingTurn();
                }
            });
        });
}

ReadBookViewController::PendingTurn ReadBookViewController::takePendingTurn() {
    return std::exchange(pendingTurn_, PendingTurn{});
}

void ReadBookViewController::performPendingTurn() {
    const PendingTurn turn = takePendingTurn();
    if (turn.side != 0) {
        turnPage(turn.side, turn.animated, turn.waits);
    }
}

void ReadBookViewController::tapPressedAtLeft(bool animated) {
    if (isAtBeginOfAllKindPageViews()) {
        didPressedMiddle();
        return;
    }
    turnPage(-1, animated);
}

bool ReadBookViewController::tapPressedAtRight(bool animated) {
    const bool wasLast = isLastPageOfBook();
    turnPage(+1, animated);
    return wasLast;
}
