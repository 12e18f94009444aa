// Page bookmarks: whether the page shown carries one, adding and removing it from the top
// bar or by pulling the page down, the ribbons of the loaded pages, and the bookmark lists
// kept in step with the database after deletions and synchronisations.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "controller/bookshelf/read/EpubContentViewContainer.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/RXDBManager.h"
#include "data/ReadBookmark.h"
#include "epub/Chapter.h"
#include "notes/BookMarkImageView.h"
#include "notes/BookmarkBtn.h"
#include "notes/BookmarkView.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/LongPressGestureRecognizer.h"
#include "platform/views/PanGestureRecognizer.h"
#include "ui/QEBThemeColor.h"
#include "ui/QVCategory.h"
#include "ui/RXExtention.h"
#include "ui/VNThemeObj.h"
#include "util/QEBConstants.h"

#include <algorithm>

namespace {

// The quoted text a bookmark keeps of its page.
constexpr qsizetype kDigestLength = 200;

constexpr char kPullToAddBookmarkText[] = "下拉添加书签";
constexpr char kPullToRemoveBookmarkText[] = "下拉删除书签";
constexpr char kAddBookmarkFailedText[] = "书签添加失败";
// The ribbon of a pull that would remove the page's bookmark.
constexpr char kUnmarkRibbonImageName[] = "Dropdown_Bookmark_Unmark";
// The HUD times its messages by their text.
constexpr double kHudDuration = 1.5;

// The page follows the finger at this share of its way, and drops at most this share of the
// screen's height.
constexpr qreal kPullFollowFactor = 0.6;
constexpr qreal kPullMaxDropShare = 0.3;
constexpr double kPullReleaseSeconds = 0.2;

// The prompt strip's height (it rests just above the screen) and the ribbon's inset from the
// right edge, by device.
struct PullSizes {
    // Also the pull's threshold: the page's uncapped drop must exceed it for the bookmark to
    // change.
    qreal stripHeight;
    qreal ribbonRightInset;
};

PullSizes pullSizes() {
    return platform::DeviceProfile::current().isPad() ? PullSizes{43, 24} : PullSizes{38, 16};
}

// A template image is drawn in the view's tint colour, so whoever shows the ribbon has to set one.
platform::Image ribbonImage(const char* name) {
    return platform::Image::named(QString::fromLatin1(name))
        .withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate);
}

} // namespace

// ---- Chapter bookmarks ----

void ReadBookViewController::loadChapterBookmarks(const std::shared_ptr<Chapter>& chapter) {
    // A chapter counts as loaded even when it has no bookmarks, so it is queried once and then not
    // again until its index leaves bookmarksLoaded_.
    if (!chapter || bookmarksLoaded_.count(chapter->chapterIndex())) {
        return;
    }
    // Replaces the chapter's whole list; anything held only in memory is lost.
    chapter->bookmarks() =
        RXDBManager::sharedInstance().bookmarksWithEbookIDAndUserPinAndChatperItemRef(
            ebookID(), userPin(), chapter->itemRef());
    bookmarksLoaded_.insert(chapter->chapterIndex());
}

// Not a plain getter: the first call for a chapter reads the database. An empty page range counts
// as having no bookmark.
bool ReadBookViewController::currentPageHasBookmark() {
    const std::shared_ptr<Chapter> chapter = curChapter();
    if (!chapter || isDisplayingErr()) {
        return false;
    }
    loadChapterBookmarks(chapter);
    const platform::TextRange page = chapter->getRangeWithPageIdx(curPageIdxInChapter());
    return page.length > 0 && !chapter->bookmarksInRange(page).empty();
}

// The row is stored first, and only then do the ribbon, the chapter's list, the button and the
// listeners change, so a failed save leaves them all as they were.
void ReadBookViewController::addBookmarkToCurrentPage() {
    const std::shared_ptr<Chapter> chapter = curChapter();
    RXAttribtedTextView* shown = pageView(1);
    const std::shared_ptr<BookModel> book = currentEbook();
    if (!chapter || !shown || !book || isDisplayingErr()) {
        return;
    }
    auto bookmark = std::make_shared<ReadBookmark>();
    bookmark->setChapterItemRef(chapter->itemRef());
    const std::shared_ptr<EPub> epubBook = epub();
    bookmark->setChapterTitle(epubBook ? epubBook->naviTitleOfChapter(chapter, curOffsetInChapter())
                                       : QString());
    // The range serves as a pair here: location is the paragraph's index and length the offset
    // within it. Location 4 with length 17 means the 17th offset of paragraph 4, not a span of
    // text.
    const platform::TextRange para =
        chapter->paraPositionWithOffsetInChapter(qint64(shown->offsetInChapter()));
    bookmark->setParaIdx(para.location);
    bookmark->setOffsetInPara(para.length);
    const platform::AttributedString* page = shown->attributedString();
    QString digest = page ? page->string().left(kDigestLength) : QString();
    // One character replaces one, so the digest keeps its length of at most 200 UTF-16 units; "50%
    // off" becomes "50", two spaces and "off".
    digest.replace(QLatin1Char('%'), QLatin1Char(' '));
    bookmark->setDigest(digest);
    bookmark->setupWithBook(*book, userPin());
    const quint64 rowID = RXDBManager::sharedInstance().saveBookmarkToDB(*bookmark);
    if (rowID == 0) {
        // Not stored: the page claims no bookmark it does not have.
        RXExtention::showErrorWithStatusDuration(QString::fromUtf8(kAddBookmarkFailedText),
                                                 kHudDuration);
        return;
    }
    bookmark->setBookmarkID(rowID);
    shown->addBookmarkView();
    // Without the erase the load below would return at once and the chapter's list would lack the
    // new bookmark. The list is read back from the database; the object built here is not put into
    // it.
    bookmarksLoaded_.erase(chapter->chapterIndex());
    loadChapterBookmarks(chapter);
    if (bookmarkBtn()) {
        bookmarkBtn()->setMarked(true);
    }
    // Sent last, so listeners that look at the chapter find the reloaded list. The titles travel
    // as a list, here with a single entry.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromUtf8(Chapter::kChapterBookmarksDidChangeNotification), {},
        {{QString::fromUtf8(Chapter::kChapterItemRefKey), bookmark->chapterItemRef()},
         {QString::fromUtf8(Chapter::kNaviTitlesKey), QStringList{bookmark->chapterTitle()}}});
}

// The check also loads the chapter's list and proves that curChapter() is not null, which the
// lines below rely on. The button is cleared even when there was nothing to remove.
void ReadBookViewController::removeBookmarkFromCurrentPage() {
    if (currentPageHasBookmark()) {
        if (RXAttribtedTextView* shown = pageView(1)) {
            shown->removeBookmarkView();
        }
        const std::shared_ptr<Chapter> chapter = curChapter();
        chapter->removeBookmarkInRange(chapter->getRangeWithPageIdx(curPageIdxInChapter()));
    }
    if (bookmarkBtn()) {
        bookmarkBtn()->setMarked(false);
    }
}

// Each loaded page is judged by its own chapter, since a neighbour may lie across a chapter
// boundary. A page without a known chapter or text loses its ribbon.
void ReadBookViewController::refreshPageViewsBookmark() {
    const std::shared_ptr<EPub> book = epub();
    for (int i = 0; i < 3; ++i) {
        RXAttribtedTextView* view = pageView(i);
        if (!view) {
            continue;
        }
        const std::shared_ptr<Chapter> chapter =
            book && view->chapterIdx() >= 0 ? book->chapterWithChapterID(view->chapterIdx())
                                            : nullptr;
        const platform::AttributedString* page = view->attributedString();
        if (!chapter || !page) {
            view->removeBookmarkView();
            continue;
        }
        loadChapterBookmarks(chapter);
        // Built from the view's own text rather than a page index: offset 1200 with 350 characters
        // covers 1200 to 1549.
        const platform::TextRange range{qint64(view->offsetInChapter()), page->length()};
        if (chapter->bookmarksInRange(range).empty()) {
            view->removeBookmarkView();
        } else {
            view->addBookmarkView();
        }
    }
}

void ReadBookViewController::onBookmarksDeleted() {
    // The list may have deleted bookmarks of any chapter, also of a neighbour page's.
    bookmarksLoaded_.clear();
    // Must follow the clearing: the refresh then reads the lists afresh, and the button's check
    // below sees the new state.
    refreshPageViewsBookmark();
    if (bookmarkBtn()) {
        bookmarkBtn()->setMarked(currentPageHasBookmark());
    }
}

void ReadBookViewController::onDidPullBookmarks(const platform::Notification& notification) {
    BaseReadBookVC::onDidPullBookmarks(notification);
    // A synchronisation may bring or drop bookmarks of any chapter, not only of the one read.
    bookmarksLoaded_.clear();
    // The chapter being read is loaded here in any case, even if none of the page views shows it.
    if (const std::shared_ptr<Chapter> chapter = curChapter()) {
        loadChapterBookmarks(chapter);
    }
    refreshPageViewsBookmark();
    if (bookmarkBtn()) {
        bookmarkBtn()->setMarked(currentPageHasBookmark());
    }
}

// ---- Pulling the page down ----

platform::PanGestureRecognizer* ReadBookViewController::panGesture() const {
    return panGesture_;
}

BookmarkView* ReadBookViewController::pullBookmarkView() const {
    return pullBookmarkView_;
}

platform::ImageView* ReadBookViewController::tmpBookmarkView() const {
    return tmpBookmarkView_;
}

// Can be called again: strip and recogniser are each made only while missing.
void ReadBookViewController::setupPullToBookMarkViewAndGesture() {
    platform::View* screenView = view();
    if (!pullBookmarkView_) {
        const qreal height = pullSizes().stripHeight;
        // Starts a full height above the top edge, out of sight, and goes in at index 0, behind
        // the pages, so it shows only where the page has moved down.
        auto* strip = new BookmarkView(QRectF(0, -height, screenView->bounds().width(), height));
        strip->setBackgroundColor(
            ReaderManager::sharedManager().colorWithKey(ReaderManager::ReaderColorKeyFill));
        screenView->insertSubview(strip, 0);
        changeableObjs()->push_back(VNThemeObj::target(strip, &BookmarkView::setBackgroundColor,
                                                       ReaderManager::ReaderColorKeyFill));
        pullBookmarkView_ = strip;
    }
    if (!panGesture_) {
        auto* pan = new platform::PanGestureRecognizer();
        pan->addTarget(this, &ReadBookViewController::readerProgress_handlePanGesture);
        pan->setDelegate(this);
        pan->setMaximumNumberOfTouches(1);
        // The pan waits for the container's long press to fail, so a press that selects is not
        // taken for a pull. This is set up only when the pan is made, so the container has to
        // exist by then.
        if (platform::GestureRecognizer* press =
                contentContainer_ ? contentContainer_->longPressGesture() : nullptr) {
            pan->requireGestureRecognizerToFail(press);
        }
        screenView->addGestureRecognizer(pan);
        panGesture_ = pan;
    }
}

// Needs hasBookmarkAtCurrentPage_ from the start of the pull to choose the image. The ribbon is
// not yet in the view tree; the caller inserts it.
void ReadBookViewController::p_generateTmpBookMarkView() {
    const platform::Image image = ribbonImage(
        hasBookmarkAtCurrentPage_ ? kUnmarkRibbonImageName : BookMarkImageView::kBookMarkImageName);
    auto* ribbon = new platform::ImageView(image);
    const QSizeF size = image.size();
    // Measured from the right edge: a 390-point phone screen and a 20-point ribbon give x = 390 -
    // 16 - 20 = 354.
    ribbon->setFrame(QRectF(view()->bounds().width() - pullSizes().ribbonRightInset - size.width(),
                            0, size.width(), size.height()));
    ribbon->setUserInteractionEnabled(false);
    QEBThemeColor::qeb_updateColorWithBlock<platform::ImageView>(
        ribbon,
        [](platform::ImageView* view) { view->setTintColor(QEBConstants::themeMainColor()); });
    tmpBookmarkView_ = ribbon;
}

// Began records the page's state, Changed moves page, strip and ribbon with the finger, and the
// end states hand over to finishBookmarkPull().
void ReadBookViewController::readerProgress_handlePanGesture(
    platform::PanGestureRecognizer* gesture) {
    if (isDisplayingCoverPage() || isDisplayingEndPage() || isSelecting() || !pullBookmarkView_ ||
        !containerView_) {
        return;
    }
    platform::View* screenView = view();
    const qreal translation = gesture->translationInView(screenView).y();
    const qreal stripHeight = pullSizes().stripHeight;
    switch (gesture->state()) {
    case platform::GestureRecognizer::State::Began:
        // Kept for the whole pull, so prompt, ribbon and final action agree.
        hasBookmarkAtCurrentPage_ = currentPageHasBookmark();
        pullBookmarkView_->promptLbl()->setText(QString::fromUtf8(
            hasBookmarkAtCurrentPage_ ? kPullToRemoveBookmarkText : kPullToAddBookmarkText));
        hideBars();
        break;
    case platform::GestureRecognizer::State::Changed: {
        // Above the starting point nothing moves; the page cannot be pushed up.
        if (translation < 0) {
            break;
        }
        if (!tmpBookmarkView_) {
            p_generateTmpBookMarkView();
        }
        // No superview means the first downward move of this pull. The ribbon is a sibling above
        // the page container, so it stays at the top while the page drops, and the page's own
        // ribbon goes so that two do not show.
        if (!tmpBookmarkView_->superview()) {
            screenView->insertSubviewAbove(tmpBookmarkView_, containerView_);
            if (RXAttribtedTextView* shown = pageView(1)) {
                shown->removeBookmarkView();
            }
        }
        // On a screen 800 high, a finger at 100 drops the page by 60; at 500 it would be 300, but
        // the cap holds it at 240.
        QVCategory::setOriginY(*containerView_,
                               std::min(kPullMaxDropShare * screenView->bounds().height(),
                                        kPullFollowFactor * translation));
        // The strip follows the finger at full pace, faster than the page. On a phone a
        // translation of 19 puts it at -19 with the ribbon at alpha 0.5; from 38 on it rests at 0
        // and the ribbon is opaque.
        const qreal uncovered = std::min(stripHeight, translation);
        QVCategory::setOriginY(*pullBookmarkView_, uncovered - stripHeight);
        tmpBookmarkView_->setAlpha(uncovered / stripHeight);
        break;
    }
    // All three ends share one path, so the page slides back each time and the same threshold
    // decides.
    case platform::GestureRecognizer::State::Ended:
    case platform::GestureRecognizer::State::Cancelled:
    case platform::GestureRecognizer::State::Failed:
        finishBookmarkPull(translation);
        break;
    case platform::GestureRecognizer::State::Possible:
        break;
    }
}

void ReadBookViewController::finishBookmarkPull(qreal translation) {
    const qreal stripHeight = pullSizes().stripHeight;
    // Measured without the cap on the page's drop.
    const bool triggered = kPullFollowFactor * translation > stripHeight;
    const bool hadBookmark = hasBookmarkAtCurrentPage_;
    // Guarded copies, because the views may be deleted before the animation blocks run. The first
    // block uses only these copies, not the controller.
    const QPointer<platform::ImageView> ribbon = tmpBookmarkView_;
    const QPointer<platform::View> container = containerView_;
    const QPointer<BookmarkView> strip = pullBookmarkView_;
    const QPointer<platform::View> screenView = view();
    platform::View::animate(
        kPullReleaseSeconds, 0, platform::AnimationOptions::CurveEaseOut,
        [=] {
            if (container && screenView) {
                container->setFrame(screenView->bounds());
            }
            if (strip) {
                QVCategory::setOriginY(*strip, -stripHeight);
            }
            // A pull that never moved down has made no ribbon.
            if (!ribbon) {
                return;
            }
            if (triggered && hadBookmark) {
                // The bookmark is about to go, so the ribbon fades out with the slide.
                ribbon->setAlpha(0);
            } else if (hadBookmark) {
                // Snapping back onto a bookmarked page: the ribbon it had shows again.
                ribbon->setImage(ribbonImage(BookMarkImageView::kBookMarkImageName));
                ribbon->setAlpha(1);
            } else if (!triggered) {
                // Nothing is added, so the ribbon of the abandoned pull fades out.
                ribbon->setAlpha(0);
            }
            // A bookmark about to be added keeps the ribbon as it is.
        },
        [self = QPointer<ReadBookViewController>(this), triggered, hadBookmark, ribbon](bool) {
            // The controller may have gone during the slide.
            if (!self) {
                return;
            }
            if (triggered && hadBookmark) {
                self->removeBookmarkFromCurrentPage();
            } else if (triggered) {
                self->addBookmarkToCurrentPage();
            } else {
                // Puts back the page's own ribbon, which the first downward move took away.
                self->refreshPageViewsBookmark();
            }
            // Comes after the bookmark's change, so the page's own ribbon is already in place when
            // the temporary one disappears.
            if (ribbon) {
                ribbon->removeFromSuperview();
            }
            // Forgotten only if it is still this pull's ribbon. The next pull then makes a new
            // one, whose image fits the page's state at that time.
            if (self->tmpBookmarkView_ == ribbon) {
                self->tmpBookmarkView_ = nullptr;
            }
        });
}
