// The page container's geometry: where a tap on the page turns back, turns forward or toggles
// the bars, and the frame of a page view.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "controller/bookshelf/read/NotePageLocationInfo.h"
#include "controller/bookshelf/read/PagesinfoCaculateProgressView.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/RXEpubPageViewController.h"
#include "controller/bookshelf/read/RXEpubScrollView.h"
#include "controller/bookshelf/read/RXEpubSlideView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/BookNoteItem.h"
#include "epub/Chapter.h"
#include "epub/ChapterPagesInfo.h"
#include "epub/NSMutableAttributedStringCopyWithLayoutObject.h"
#include "notes/BookmarkView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/LongPressGestureRecognizer.h"
#include "platform/views/MenuController.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/SwipeGestureRecognizer.h"
#include "platform/views/TapGestureRecognizer.h"

#include <algorithm>

namespace {

// The bands reach this far past the thirds of the height.
constexpr qreal kBandOverlap = 16;
// The height of a status bar that leaves the page as it is.
constexpr qreal kPlainStatusBarHeight = 20;

} // namespace

// On a page of 300 by 600 the columns split at x = 100 and 200, and the overlap moves the rows to
// y = 184 and 416. Above 184 the left two columns turn back; below 416 the right two turn forward;
// between them the left column turns back and the right one forward. The middle is thus 232 high,
// not 200. The comparisons are strict, so a point exactly on a dividing line can end up in Middle:
// (100, 500) matches none of the four tests.
ReadBookViewController::TapZone ReadBookViewController::tapZoneAtPoint(const QPointF& point,
                                                                       const QSizeF& size) {
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal x = point.x();
    const qreal y = point.y();
    if (x < 2 * w / 3 && y < h / 3 - kBandOverlap) {
        return TapZone::Previous;
    }
    if (x < w / 3 && y > h / 3 - kBandOverlap) {
        return TapZone::Previous;
    }
    if (x > 2 * w / 3 && y < 2 * h / 3 + kBandOverlap) {
        return TapZone::Next;
    }
    if (x > w / 3 && y > 2 * h / 3 + kBandOverlap) {
        return TapZone::Next;
    }
    return TapZone::Middle;
}

QRectF ReadBookViewController::contentViewFrameIn(const QRectF& bounds,
                                                  const QRectF& statusBarFrame,
                                                  bool statusBarVisible) {
    QRectF frame = bounds;
    // The shorter side counts as the bar's height, so a frame whose sides are swapped on a turned
    // screen gives the same result. A visible bar of 40 over bounds 800 high makes the frame 800 +
    // 40 - 20 = 820; a hidden bar, or one of 20 or less, leaves the bounds as they are.
    const qreal side = std::min(statusBarFrame.width(), statusBarFrame.height());
    if (statusBarVisible && side > kPlainStatusBarHeight) {
        frame.setHeight(frame.height() + side - kPlainStatusBarHeight);
    }
    return frame;
}

// ---- The three page views and their container ----

RXAttribtedTextView* ReadBookViewController::pageView(int index) const {
    // Slot 0 is the page before, 1 the page shown and 2 the page after, so callers with a side of
    // -1, 0 or 1 pass side + 1. Null comes back for other indexes, before the views are made, and
    // after a view has been destroyed, since the slots are QPointers.
    return index >= 0 && index < 3 ? pageViews_[size_t(index)].data() : nullptr;
}

QRectF ReadBookViewController::cvm_contentViewFrame() {
    const platform::Application& app = platform::Application::shared();
    return contentViewFrameIn(view()->bounds(), app.statusBarFrame(), !app.isStatusBarHidden());
}

void ReadBookViewController::setupTextContentViews() {
    const QRectF frame = cvm_contentViewFrame();
    const platform::EdgeInsets insets = ReaderManager::sharedManager().pageInsets();
    for (QPointer<RXAttribtedTextView>& page : pageViews_) {
        page = new RXAttribtedTextView(frame, insets);
        page->setBookFolder(epubUnzippedPath());
        page->setDelegate(this);
        // The screen owns its page views even while the container holds none of them.
        page->setParent(this);
    }
    updateTextViewsTheme();
    // The middle view has to exist before the container is built, because placing pages and
    // jumping both work on slot 1.
    setCurrentContentView(pageViews_[1]);
    // False builds the container without a jump. The observer below passes true, because a
    // container exchanged while reading starts empty and the reader's place has to be put into it
    // again.
    setupContentContainer(false);
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ReaderManager::kTurnPageAnimationStyleChangedNotification), nullptr,
        [this](const platform::Notification&) { setupContentContainer(true); }, this);
}

void ReadBookViewController::setupContentContainer(bool modeChanged) {
    if (containerView_) {
        containerView_->removeFromSuperview();
    }
    // The deletion waits for the event loop, so calls still running inside the old container can
    // finish before it is destroyed.
    if (containerObject_) {
        containerObject_->deleteLater();
    }
    // Mode 0 gives the scroll view and mode 2 the page view controller; other values fall to the
    // slide view. Mode 3 uses the slide view too, but passes it true and adds the swipe
    // recognizers further down.
    const qint64 mode = ReaderManager::sharedManager().tpAnimationType();
    QObject* owner = nullptr;
    if (mode == 0) {
        auto* scroll = new RXEpubScrollView(this);
        contentContainer_ = scroll;
        owner = scroll;
    } else if (mode == 2) {
        auto* curl = new RXEpubPageViewController(this);
        curl->setParent(this);
        contentContainer_ = curl;
        owner = curl;
    } else {
        auto* slide = new RXEpubSlideView(this, mode == 3);
        contentContainer_ = slide;
        owner = slide;
    }
    // The container is used through contentContainer_, but the object to delete and the view to
    // take off the screen are remembered separately for the next exchange, when both are cleared
    // away at the top of this method.
    containerObject_ = owner;
    containerView_ = contentContainer_->view();
    containerView_->setFrame(view()->bounds());
    containerView_->setAutoresizingMask(platform::View::FlexibleWidth |
                                        platform::View::FlexibleHeight);
    // The pull-down's strip stays beneath the page of a new container.
    if (pullBookmarkView_) {
        view()->insertSubviewAbove(containerView_, pullBookmarkView_);
    } else {
        view()->insertSubview(containerView_, 0);
    }
    // The pull-down waits for the new container's long press, as it did for the old one's.
    if (panGesture_) {
        panGesture_->requireGestureRecognizerToFail(contentContainer_->longPressGesture());
    }

    // Recognizers are attached to the container's view, so each new container needs its own. This
    // screen is their delegate, which sends their touches through
    // gestureRecognizerShouldReceiveTouch.
    tapGesture_ = new platform::TapGestureRecognizer(containerView_);
    tapGesture_->addTarget(this, &ReadBookViewController::handleContentTapGesture);
    tapGesture_->setDelegate(this);
    containerView_->addGestureRecognizer(tapGesture_);
    setupTextSelection();
    contentContainer_->dfPanGesture()->addTarget(this, [this](platform::GestureRecognizer* pan) {
        handleTwoFingerPanGesture(static_cast<platform::PanGestureRecognizer*>(pan));
    });
    if (mode == 3) {
        // The names tell the side of the page, not the way the finger moves: the left recognizer
        // answers a swipe to the right and turns back, the right one a swipe to the left and turns
        // forward.
        leftSwipeGesture_ = new platform::SwipeGestureRecognizer(containerView_);
        leftSwipeGesture_->setDirection(platform::SwipeGestureRecognizer::Right);
        rightSwipeGesture_ = new platform::SwipeGestureRecognizer(containerView_);
        rightSwipeGesture_->setDirection(platform::SwipeGestureRecognizer::Left);
        for (platform::SwipeGestureRecognizer* swipe : {leftSwipeGesture_, rightSwipeGesture_}) {
            swipe->addTarget(this, &ReadBookViewController::handleContentSwipeGesture);
            swipe->setDelegate(this);
            containerView_->addGestureRecognizer(swipe);
        }
    }
    if (modeChanged) {
        // The kept chapter and offset have not changed; the jump loads the page and its neighbours
        // into the empty container.
        scrollToPosition(curChapterID(), curOffsetInChapter(), true);
    }
}

platform::View* ReadBookViewController::currentContentView() {
    return pageViews_[1];
}

// ---- Showing a position ----

bool ReadBookViewController::isAtBeginOfContent() const {
    const std::shared_ptr<EPub> book = epub();
    // Goes by the kept position, which does not change when the reader turns from the first page
    // to the cover. It stays true there, so code that must tell the two apart also asks
    // isDisplayingCoverPage_.
    return book && curChapterID() == book->firstChapterID() && curOffsetInChapter() == 0;
}

bool ReadBookViewController::isAtBeginOfAllKindPageViews() const {
    const std::shared_ptr<EPub> book = epub();
    // True when nothing lies before what is on screen: the cover itself, or the first page of a
    // book without one. The first page of a book with a cover gives false, as the cover can still
    // be turned to.
    return (bookCoverImgView_ && isDisplayingCoverPage_) ||
           (isAtBeginOfContent() && book && book->coverImgURL().isEmpty());
}

bool ReadBookViewController::isLastPageOfBook() const {
    const std::shared_ptr<EPub> book = epub();
    if (!book || curChapterID() != book->lastValidateChapterIDInBook()) {
        return false;
    }
    const std::shared_ptr<Chapter> chapter = curChapter();
    // The last page counted so far is the book's last only once the count is whole: a count
    // still running has more pages to come.
    if (!chapter || !chapter->pagesInfo()->hasCompletedPageBreak()) {
        return false;
    }
    const qint32 count = chapter->pageCount();
    // With 10 pages counted this is index 9. The test for at least one page matters, since an
    // empty chapter would make count - 1 equal to -1 and could match an index that is itself not
    // set.
    return count >= 1 && curPageIdxInChapter() == count - 1;
}

void ReadBookViewController::loadIntoSlot(platform::View* view, int side) {
    if (!contentContainer_ || !view) {
        return;
    }
    // A book without a cover shows its first page in the first slot, and its neighbours move
    // down one. A cover shown keeps the first page beside it, where it was.
    const std::shared_ptr<EPub> book = epub();
    const bool firstPageFirst = isAtBeginOfContent() && book && book->coverImgURL().isEmpty();
    // For such a book placeShownPage puts the shown page at -1, so the next page, side 1, has to
    // go to slot 0 to lie directly beside it.
    contentContainer_->loadPageView(view, firstPageFirst ? side - 1 : side);
}

// The jumps in this file go through here, and they end in one of three ways: a long unread chapter
// is left to show its first page later, a place with a known page is shown at once, and anything
// else gets the error page. The cover and end views go first, so that their flags do not affect
// where the new page is placed.
void ReadBookViewController::scrollToPosition(qint64 chapterID, qint64 offsetInChapter,
                                              bool waitAllViewsReady) {
    setSavedProgress(currentEbook() ? currentEbook()->progress() : nullptr);
    // A jump goes elsewhere: a turn waiting for a count is dropped, and so is the wait for a
    // long chapter's first page (the jump may start a new one).
    pendingTurn_ = {};
    awaitedFirstPage_.reset();
    removeReadEndView();
    removeBookCoverPageView();
    endSelectionToolsForMove();
    const std::shared_ptr<EPub> book = epub();
    const std::shared_ptr<Chapter> chapter = book ? book->chapterWithChapterID(chapterID) : nullptr;
    if (chapter && pageViews_[1] && opensWithEarlyFirstPage(chapter, offsetInChapter)) {
        // Nothing is waited for here: the page shows once the first part of the text is laid
        // out, and from the whole text when the chapter's first pages are counted.
        setIsDisplayingErr(false);
        const QueueRef queue = onLoadCalcQueue();
        // Counts queued for the place being left are cancelled before the new ones go in.
        queue->cancelAllOperations();
        const Operations operations = getPagebreakCalOperations(chapterID, 0, 3, 3);
        // The record, the page index and the position are all set before the operations are
        // queued: awaitsFirstPageOf compares an arriving run with them and turns it away if they
        // do not match.
        awaitedFirstPage_ = AwaitedFirstPage{chapterID, ReaderManager::sharedManager().readStyle()};
        curPageIdxInChapter_ = 0;
        setCurChapterID(chapterID);
        setCurOffsetInChapter(0);
        queue->setQualityOfService(platform::Operation::QualityOfService::UserInitiated);
        // False returns without waiting for the operations. The jump further down passes true
        // instead, because it asks for a page index right afterwards.
        queue->addOperations({operations.begin(), operations.end()}, false);
        return;
    }
    const qint64 length = chapter ? chapter->length() : 0;
    qint64 offset = offsetInChapter;
    // An offset at or past the end is moved to the last character: in a chapter of 500 characters,
    // 500 and 900 both become 499. With no length known the offset stays as given and the error
    // page follows.
    if (length > 0 && offset >= length - 1) {
        offset = length - 1;
    }
    qint64 pageIdx = -1;
    if (chapter && length != 0) {
        setIsDisplayingErr(false);
        const QueueRef queue = onLoadCalcQueue();
        queue->cancelAllOperations();
        // The caller is held here until the operations are done, but only when the pages around
        // the offset are not ready yet. Without the wait, getPageIdxWithOffset could look into a
        // chapter that has no pages.
        if (!isChapterReady(chapterID, offset, 3, 6)) {
            const Operations operations = getPagebreakCalOperations(chapterID, offset, 3, 3);
            queue->setQualityOfService(platform::Operation::QualityOfService::UserInitiated);
            queue->addOperations({operations.begin(), operations.end()}, true);
        }
        pageIdx = chapter->getPageIdxWithOffset(offset);
    }
    // The index is still -1 when the chapter is missing or empty, and it can be negative when no
    // page holds the offset.
    if (pageIdx < 0) {
        // Without page views there is nothing to draw on; the position is kept for them.
        setCurChapterID(chapterID);
        setCurOffsetInChapter(offset);
        if (pageViews_[1]) {
            renderErrPage(pageViews_[1]);
        }
        return;
    }
    // Index and position have to be in place before showPage, since placeShownPage asks
    // isAtBeginOfContent, which reads them, and didChangedPage takes the progress from them.
    curPageIdxInChapter_ = pageIdx;
    setCurChapterID(chapterID);
    setCurOffsetInChapter(offset);
    showPage(chapter, pageIdx, waitAllViewsReady);
}

// Draws the middle page first and its neighbours second. With waitAllViewsReady both neighbours
// have been handled on return, which scrollToCoverPage and scrollToReadEndPage rely on, as they
// turn a page right after the jump. Otherwise the neighbours are left to the main queue, so the
// shown page does not wait for them.
void ReadBookViewController::showPage(const std::shared_ptr<Chapter>& chapter, qint64 pageIdx,
                                      bool waitAllViewsReady) {
    if (!pageViews_[1]) {
        return;
    }
    loadContentsAndMarksOfTextView(pageViews_[1], chapter, pageIdx, 0);
    placeShownPage();
    didChangedPage();
    if (waitAllViewsReady) {
        renderPage(+1);
        renderPage(-1);
    } else {
        // The screen may be closed before the queued call runs; the QPointer is null by then and
        // the call does nothing.
        QPointer<ReadBookViewController> self(this);
        onMainQueue([self] {
            if (self) {
                self->renderPage(+1);
                self->renderPage(-1);
            }
        });
    }
}

bool ReadBookViewController::opensWithEarlyFirstPage(const std::shared_ptr<Chapter>& chapter,
                                                     qint64 offset) const {
    // Only a text not converted yet is worth not waiting for; the chapter's length is not asked
    // for, as that would convert the whole text here.
    if (offset > 0 || chapter->pageCount() >= 1) {
        return false;
    }
    const std::shared_ptr<ChapterPagesInfo> pages = chapter->pagesInfo();
    // Text that is held or just being converted rules the early page out, as does a source below
    // the size limit, where converting the whole chapter is the plain course.
    return !pages->heldAttriStr() && !pages->isGeneratingStrings() &&
           chapter->sourceSize() >= ChapterPagesInfoCalculation::kFirstPageEarlySourceSize;
}

void ReadBookViewController::onFirstPageReady(
    const std::shared_ptr<ChapterPagesInfoCalculation>& operation,
    const std::shared_ptr<const platform::AttributedString>& part, platform::TextRange page) {
    // Does nothing but move the work to the main queue, where the views are handled. Whether the
    // page is still wanted is decided there, as the reader may have gone elsewhere in the
    // meantime.
    onMainQueue([this, operation, part, page] { showEarlyFirstPage(operation, part, page); });
}

bool ReadBookViewController::awaitsFirstPageOf(
    const std::shared_ptr<ChapterPagesInfoCalculation>& operation) const {
    // A run for a place the screen has left, of another style, or cancelled since, brings no
    // page to show.
    const std::shared_ptr<Chapter> chapter = operation->pagesInfo()->belongedChapter();
    const qint64 style = ReaderManager::sharedManager().readStyle();
    // Three things must name the same chapter: the run, the awaited record and the position now.
    // The style is compared twice, with the record and with the run's own pages, so a style
    // changed after the jump or after the run began turns the page away.
    return awaitedFirstPage_ && !operation->isCancelled() && chapter &&
           chapter->chapterIndex() == awaitedFirstPage_->chapterID &&
           awaitedFirstPage_->chapterID == curChapterID() && curOffsetInChapter() == 0 &&
           awaitedFirstPage_->readStyle == style && operation->pagesInfo()->type() == style;
}

void ReadBookViewController::showEarlyFirstPage(
    const std::shared_ptr<ChapterPagesInfoCalculation>& operation,
    const std::shared_ptr<const platform::AttributedString>& part, platform::TextRange page) {
    const std::shared_ptr<Chapter> chapter = operation->pagesInfo()->belongedChapter();
    // Nor is one the whole count has overtaken.
    if (!awaitsFirstPageOf(operation) || !pageViews_[1] || chapter->pageCount() >= 1 ||
        page.location != 0 || page.length <= 0 || page.end() > part->length()) {
        return;
    }
    RXAttribtedTextView* shown = pageViews_[1];
    const std::shared_ptr<EPub> book = epub();
    shown->setChapterTitle(book ? book->naviTitleOfChapter(chapter, 0) : QString());
    shown->resetContent(chapter->chapterIndex(), 0,
                        std::make_shared<const platform::AttributedString>(
                            NSMutableAttributedStringCopyWithLayoutObject::copyWithLayoutObject(
                                part->substring(page))),
                        std::max<qint64>(chapter->currentPageOffsetInBook(), 0) + 1);
    markBookmarks(shown, chapter, page);
    placeShownPage();
    // Neither neighbour is known yet: the slots stay empty until the count fills them.
    if (contentContainer_) {
        for (const int side : {-1, 1}) {
            if (RXAttribtedTextView* neighbour = pageView(side + 1)) {
                contentContainer_->removePageView(neighbour);
            }
        }
    }
    // The wait is not ended here: awaitedFirstPage_ stays set, so that showAwaitedFirstPage can
    // draw this page again from the whole text once the count has pages.
    didChangedPage();
}

void ReadBookViewController::showAwaitedFirstPage(
    const std::shared_ptr<ChapterPagesInfoCalculation>& operation) {
    const std::shared_ptr<Chapter> chapter = operation->pagesInfo()->belongedChapter();
    // With no page counted yet the method leaves and the wait goes on, so a later call can still
    // finish it.
    if (!awaitsFirstPageOf(operation) || chapter->pageCount() < 1) {
        return;
    }
    // Cleared before drawing, so that a second finished run for the same chapter does not draw the
    // page once more.
    awaitedFirstPage_.reset();
    curPageIdxInChapter_ = 0;
    // The same page again, now from the whole text, with its neighbours.
    const bool keepBars = dontAutoHideBars();
    // The reader has turned nothing, but showPage runs didChangedPage, which calls
    // hideBarsOnPageChange. The flag is raised around that call and then put back to what it was,
    // not simply to false.
    setDontAutoHideBars(true);
    showPage(chapter, 0, true);
    setDontAutoHideBars(keepBars);
}

// Fills the place beside the shown page, side 1 for the next and -1 for the one before.
// preLoadPageView picks the view from the current position, and the kind of view decides what is
// loaded, so the position has to be right before this is called.
void ReadBookViewController::renderPage(int side) {
    platform::View* view = preLoadPageView(side);
    if (!view) {
        return;
    }
    const std::shared_ptr<EPub> book = epub();
    if (auto* page = qobject_cast<RXAttribtedTextView*>(view); page && book) {
        // The chapter's pages may have been counted anew since the shown page was placed
        // (a partial count replaced by the whole one): its index is taken from its offset now.
        if (const std::shared_ptr<Chapter> current = curChapter()) {
            // A negative answer means the shown offset has no page at the moment; the old index is
            // then kept.
            if (const qint64 shown = shownPageIdx(current); shown >= 0) {
                curPageIdxInChapter_ = shown;
            }
        }
        if (const std::optional<NeighbourPage> next = neighbourPage(side)) {
            loadContentsAndMarksOfTextView(page, next->chapter, next->pageIdx, side);
            loadIntoSlot(page, side);
        } else if (contentContainer_) {
            // The slot stays unfilled until the page is counted: what the view held before
            // is no page to turn to.
            contentContainer_->removePageView(page);
        }
    } else if (view == bookCoverImgView_) {
        // The picture is read from its file when the view has none; a cover view that already has
        // one is just placed again.
        if (bookCoverImgView_->image().isNull() && book) {
            bookCoverImgView_->setContentMode(platform::ContentMode(book->coverImgContentMode()));
            bookCoverImgView_->setBackgroundColor(Qt::black);
            bookCoverImgView_->setImage(
                platform::Image::fromFile(book->coverImgURL().toLocalFile()));
        }
        contentContainer_->loadPageView(bookCoverImgView_, side);
    } else if (view == endView_) {
        contentContainer_->loadPageView(endView_, side);
    }
    // A cover or end view left from another place is removed once this side needs a different
    // view. The turns depend on it: didGoToPreviousPage takes an existing cover view at the start
    // of the book to mean that the cover was reached.
    if (side < 0 && view != bookCoverImgView_) {
        removeBookCoverPageView();
    } else if (side > 0 && view != endView_) {
        removeReadEndView();
    }
}

void ReadBookViewController::refillNeighbours() {
    // A neighbour chapter paginated after the shown page was filled leaves its slot empty
    // until now; the whole book counted may also have moved the page numbers.
    if (pageViews_[1] && !isDisplayingErr() && !isDisplayingEndPage_ && !isDisplayingCoverPage_) {
        renderPage(+1);
        renderPage(-1);
    }
}

// The cover is offered before the book's first page and the end view after its last; anywhere else
// it is one of the text views. Both special views are made on first need and kept until their
// remove methods run. Without a container view they cannot be made, and renderPage stops at the
// null it gets.
platform::View* ReadBookViewController::preLoadPageView(int side) {
    const std::shared_ptr<EPub> book = epub();
    if (side == -1 && isAtBeginOfContent() && book && !book->coverImgURL().isEmpty()) {
        if (!bookCoverImgView_ && containerView_) {
            bookCoverImgView_ =
                new platform::ImageView(QRectF(QPointF(), containerView_->bounds().size()));
            bookCoverImgView_->setClipsToBounds(true);
            bookCoverImgView_->setParent(this);
        }
        return bookCoverImgView_;
    }
    if (side == 1 && isLastPageOfBook()) {
        if (!endView_ && containerView_) {
            endView_ = bookEndView(containerView_, ebookID());
            endView_->setParent(this);
        }
        return endView_;
    }
    // Turns side -1, 0 or 1 into slot 0, 1 or 2.
    return pageView(side + 1);
}

void ReadBookViewController::loadContentsAndMarksOfTextView(RXAttribtedTextView* view,
                                                            const std::shared_ptr<Chapter>& chapter,
                                                            qint64 pageIdx, int pageOffset) {
    const platform::TextRange range = chapter->getRangeWithPageIdx(pageIdx);
    // A page without text cannot be drawn, so the view shows the error page and none of the steps
    // below run.
    if (range.length <= 0) {
        renderErrPage(view);
        return;
    }
    const std::shared_ptr<EPub> book = epub();
    view->setChapterTitle(book ? book->naviTitleOfChapter(chapter, range.location) : QString());
    view->resetContent(
        chapter->chapterIndex(), quint64(range.location),
        std::make_shared<const platform::AttributedString>(chapter->getRenderAttrStr(range)),
        displayedPageInBook() + pageOffset + 1);
    view->updateNoteSelectionRangesWithChapter(chapter, pageIdx);
    markBookmarks(view, chapter, range);
}

void ReadBookViewController::markBookmarks(RXAttribtedTextView* view,
                                           const std::shared_ptr<Chapter>& chapter,
                                           platform::TextRange range) {
    // The chapter's bookmarks are loaded first, as the range is looked up among them.
    loadChapterBookmarks(chapter);
    if (chapter->bookmarksInRange(range).empty()) {
        // Page views are used again for other pages, so a mark left from the page held before has
        // to be taken off here.
        view->removeBookmarkView();
    } else {
        view->addBookmarkView();
    }
}

void ReadBookViewController::placeShownPage() {
    // While the cover shows, the first page keeps its place beside it: placed as the shown
    // page it would hide the cover and leave the next turn nothing to go to.
    if (bookCoverImgView_ && isDisplayingCoverPage_) {
        return;
    }
    // Past the check above, -1 is left for one case, the first page of a book without a cover; all
    // other pages go to 0. The container's offset and the slot of the page take the same number,
    // so the page lands where the container is looking.
    const int shown = isAtBeginOfAllKindPageViews() ? -1 : 0;
    if (contentContainer_) {
        contentContainer_->resetContentPageOffset(shown);
        contentContainer_->loadPageView(pageViews_[1], shown);
    }
}

void ReadBookViewController::removeReadEndView() {
    // Cleared even when no end view exists. The view itself is taken out of the container before
    // its deletion, and the null pointer makes preLoadPageView build a new one when the last page
    // is reached again.
    isDisplayingEndPage_ = false;
    if (endView_) {
        if (contentContainer_) {
            contentContainer_->removePageView(endView_);
        }
        endView_->deleteLater();
        endView_ = nullptr;
    }
}

void ReadBookViewController::removeBookCoverPageView() {
    isDisplayingCoverPage_ = false;
    if (bookCoverImgView_) {
        if (contentContainer_) {
            contentContainer_->removePageView(bookCoverImgView_);
        }
        // Deleted after it has left the container, and the pointer is cleared because the turns
        // and placeShownPage read it as the sign that a cover lies beside the first page.
        bookCoverImgView_->deleteLater();
        bookCoverImgView_ = nullptr;
    }
}

void ReadBookViewController::renderErrPage(RXAttribtedTextView* view) {
    // scrollToPosition and the early first page clear this flag when a later jump finds a chapter
    // to show; until then refillNeighbours leaves the slots alone.
    setIsDisplayingErr(true);
    view->removeBookmarkView();
    view->renderErrorView();
}

void ReadBookViewController::scrollToCoverPage() {
    // The jump goes to the first text page and asks for its neighbours at once, which puts the
    // cover beside it. The single turn back then brings the cover up. In a book without a cover
    // the jump is all there is.
    scrollToPosition(0, 0, true);
    const std::shared_ptr<EPub> book = epub();
    if (book && !book->coverImgURL().isEmpty() && contentContainer_) {
        contentContainer_->moveBackwardAnimated(false);
    }
}

void ReadBookViewController::scrollToReadEndPage() {
    const std::shared_ptr<EPub> book = epub();
    if (!book) {
        return;
    }
    const qint64 last = book->lastValidateChapterIDInBook();
    const std::shared_ptr<Chapter> chapter = book->chapterWithChapterID(last);
    // Length minus one is the last character, which belongs to the last page. The neighbours are
    // asked for at once, so that the end view can lie beside that page when the turn forward
    // follows.
    scrollToPosition(last, chapter ? chapter->length() - 1 : 0, true);
    if (contentContainer_) {
        contentContainer_->moveForwardAnimated(false);
    }
}

// ---- Turns ----

qint64 ReadBookViewController::pageIdxStartingAt(const std::shared_ptr<Chapter>& chapter,
                                                 qint64 offset) {
    // A page view's offset is its page's first character; where two pages' ranges share that
    // character (a word split over the page end), the page is the one that starts there.
    const qint64 index = chapter->getPageIdxWithOffset(offset);
    // If page 3 ends with character 500 and page 4 starts with it, the lookup may give 3, and the
    // answer becomes 4. The last page has no follower to compare with, and a negative index is
    // passed on unchanged.
    if (index >= 0 && index + 1 < chapter->pageCount() &&
        chapter->getRangeWithPageIdx(index + 1).location == offset) {
        return index + 1;
    }
    return index;
}

void ReadBookViewController::updatePositionFromShownView() {
    // A turn moves on from a first page still awaited.
    awaitedFirstPage_.reset();
    // Reads the position off the view in the middle, so it has to run after the slots have been
    // rotated and before anything asks where the reader is.
    RXAttribtedTextView* shown = pageViews_[1];
    setCurrentContentView(shown);
    setCurChapterID(shown->chapterIdx());
    setCurOffsetInChapter(qint64(shown->offsetInChapter()));
    const std::shared_ptr<Chapter> chapter = curChapter();
    curPageIdxInChapter_ = chapter ? pageIdxStartingAt(chapter, curOffsetInChapter()) : 0;
}

void ReadBookViewController::didGoToNextPage() {
    // The container has already turned; this brings the screen's state after it. The cover is
    // tested first because the kept position there is the first text page: in a book of one page
    // isLastPageOfBook would be true as well, and leaving the cover would be taken for reaching
    // the end.
    if (bookCoverImgView_ && isDisplayingCoverPage_) {
        isDisplayingCoverPage_ = false;
    } else if (isLastPageOfBook()) {
        isDisplayingEndPage_ = true;
        onEndViewDidShow(contentContainer_, endView_);
    } else {
        if (bookCoverImgView_) {
            removeBookCoverPageView();
        }
        contentContainer_->removePageView(pageViews_[0]);
        // One step to the left: slots A, B, C become B, C, A. C is now shown, B is the page
        // before, and A, taken out of the container just above, is free to hold the new next page.
        std::rotate(pageViews_.begin(), pageViews_.begin() + 1, pageViews_.end());
        updatePositionFromShownView();
        // The container goes back to its middle, with the new page at 0 and the one just left at
        // -1, so both ways are open for the next turn.
        contentContainer_->resetContentPageOffset(0);
        contentContainer_->loadPageView(pageViews_[1], 0);
        contentContainer_->loadPageView(pageViews_[0], -1);
        QPointer<ReadBookViewController> self(this);
        // The new next page is drawn in a later round of the main queue and not within the turn;
        // the screen may be gone by then, hence the check.
        onMainQueue([self] {
            if (self) {
                self->renderPage(+1);
            }
        });
    }
    endSelectionToolsForMove();
    didChangedPage();
    addOnLoadCaculationsIfNeeded();
}

void ReadBookViewController::didGoToPreviousPage() {
    // A cover view together with the book's first position means that this turn went from the
    // first page to the cover. As in leaving the end page below, no text view moves: the page
    // stays in the middle slot.
    if (bookCoverImgView_ && isAtBeginOfContent()) {
        isDisplayingCoverPage_ = true;
    } else if (isDisplayingEndPage_) {
        isDisplayingEndPage_ = false;
    } else {
        if (endView_) {
            removeReadEndView();
        }
        contentContainer_->removePageView(pageViews_[2]);
        // Two steps to the left equal one to the right: slots A, B, C become C, A, B. A is now
        // shown, B is the page after it, and C is free for the new page before.
        std::rotate(pageViews_.begin(), pageViews_.begin() + 2, pageViews_.end());
        updatePositionFromShownView();
        // At the first page of a book without a cover the container stays where the turn took it:
        // there the shown page lies at -1 and the next one at 0, as placeShownPage and
        // loadIntoSlot arrange them.
        if (!isAtBeginOfAllKindPageViews()) {
            contentContainer_->resetContentPageOffset(0);
            contentContainer_->loadPageView(pageViews_[1], 0);
            contentContainer_->loadPageView(pageViews_[2], 1);
        }
        QPointer<ReadBookViewController> self(this);
        onMainQueue([self] {
            if (self) {
                self->renderPage(-1);
            }
        });
    }
    endSelectionToolsForMove();
    didChangedPage();
    addOnLoadCaculationsIfNeeded();
}

// ---- Taps ----

void ReadBookViewController::handleContentTapGesture(platform::TapGestureRecognizer* recognizer) {
    // The rules below run in order. A selection, a note set by the menu and a note under the
    // finger each use the tap up; an open note popover or a visible menu is closed and the tap
    // goes on to the later rules. Only what is left reaches the zones.
    if (recognizer->state() != platform::GestureRecognizer::Recognized || !containerView_) {
        return;
    }
    // The rules before the zones read the point on the page shown (or on the cover).
    RXAttribtedTextView* page = pageViews_[1];
    // The point is measured on whatever is in front, the cover or the page. Before the views exist
    // there is nothing to measure on, and the point stays at the origin.
    platform::View* tapped = bookCoverImgView_ && isDisplayingCoverPage_
                                 ? static_cast<platform::View*>(bookCoverImgView_)
                                 : static_cast<platform::View*>(page);
    const QPointF onPage = tapped ? recognizer->locationInView(tapped) : QPointF();
    if (isSelecting()) {
        if (page && page->isLocationSelected(onPage)) {
            showTextSelectionBtns();
        } else {
            deselectAll();
        }
        return;
    }
    if (noteStickPopover_ && noteStickPopover_->isPopoverVisible()) {
        hideNoteStickPopover();
        if (page) {
            page->refreshNotesLayer();
        }
    }
    // A tap while the note menu's note is set only lets it go.
    if (currentOpNote_) {
        currentOpNote_.reset();
        return;
    }
    platform::MenuController& menu = platform::MenuController::sharedMenuController();
    if (menu.isMenuVisible()) {
        menu.setMenuVisible(false, true);
    }
    // The marks of the page hidden under the cover are not under the finger.
    if (const std::shared_ptr<NotePageLocationInfo> info =
            page && tapped == page ? page->noteLocationInfoContainsPoint(onPage) : nullptr;
        info && !info->notes().empty() && info->notes().front()) {
        // Where several notes lie under the finger, the first one is used. An imported one opens
        // the popover, the others the menu at the note's own rectangle. The tap ends here even
        // when that rectangle is empty, so touching a mark never turns the page.
        const std::shared_ptr<BookNoteItem> note = info->notes().front();
        const QRectF rect = page->noteRect(*note);
        if (!rect.isEmpty()) {
            if (info->isImported()) {
                showNoteStickPopover(info);
            } else {
                showNoteActionsMenu(note, rect);
            }
        }
        return;
    }
    // The zones are measured on the container, which has the size of the screen's view; a page
    // view can be taller when a high status bar shows.
    const QPointF point = recognizer->locationInView(containerView_);
    switch (tapZoneAtPoint(point, containerView_->bounds().size())) {
    case TapZone::Previous:
        tapPressedAtLeft(true);
        break;
    case TapZone::Next:
        tapPressedAtRight(true);
        break;
    case TapZone::Middle:
        didPressedMiddle();
        break;
    }
}

void ReadBookViewController::handleContentSwipeGesture(
    platform::SwipeGestureRecognizer* recognizer) {
    if (recognizer->state() != platform::GestureRecognizer::Recognized) {
        return;
    }
    if (recognizer == leftSwipeGesture_) {
        tapPressedAtLeft(false);
    } else if (recognizer == rightSwipeGesture_) {
        tapPressedAtRight(true);
    }
}

// The common ending of jumps and turns. It works from the kept position and the cover and end
// flags, so callers have to set those first.
void ReadBookViewController::didChangedPage() {
    slideCoverOnceShownPageDrawn();
    updateProgressFromPosition();
    // Asked before hideBarsOnPageChange, which may change the answer; while the bars are hidden
    // the jump button is not updated.
    if (!isBarsHidden()) {
        updateJumpBtnState();
    }
    hideBarsOnPageChange();
    updateCurrentDisplayPageIdxInProgressView();
    if (bookmarkBtn()) {
        bookmarkBtn()->setMarked(currentPageHasBookmark());
    }
    fetchCurrentChapterOnlineNotesIfNeeded();
    afterPageChange();
}

// ---- Fan-outs to the three page views ----

void ReadBookViewController::updateTextViewsTheme() {
    for (const QPointer<RXAttribtedTextView>& page : pageViews_) {
        if (page) {
            page->setBackgroundOption(ReaderManager::sharedManager().readerTheme());
        }
    }
}

void ReadBookViewController::relayoutBookContentViews() {
    const QSizeF size = cvm_contentViewFrame().size();
    for (const QPointer<RXAttribtedTextView>& page : pageViews_) {
        if (page) {
            // Just the size is new. The corner is kept, because the container has given each of
            // the three views its own place.
            page->setFrame(QRectF(page->platform::View::frame().topLeft(), size));
            page->reLayoutContentView();
        }
    }
    updatePageRect();
}

void ReadBookViewController::resetBookName(const QString& name) {
    // The neighbours get the name as well as the shown page, otherwise the next turn would bring
    // up a page with the old one.
    for (const QPointer<RXAttribtedTextView>& page : pageViews_) {
        if (page) {
            page->setBookTitle(name);
        }
    }
}

void ReadBookViewController::setHighlightWord(const QString& word) {
    // Applies to all three slots, so that a page turned to next already carries the highlighted
    // word.
    for (const QPointer<RXAttribtedTextView>& page : pageViews_) {
        if (page) {
            page->setHighlightWord(word);
        }
    }
}
