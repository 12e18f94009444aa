// Page bookmarks: whether the page shown carries one, adding and removing it from the top
// bar, and the ribbons of the loaded pages.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "data/BookModel.h"
#include "data/RXDBManager.h"
#include "epub/Chapter.h"
#include "notes/BookmarkBtn.h"
#include "notes/ReadBookmark.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/PanGestureRecognizer.h"

namespace {

// The quoted text a bookmark keeps of its page.
constexpr qsizetype kDigestLength = 200;

} // namespace

void ReadBookViewController::loadChapterBookmarks(const std::shared_ptr<Chapter>& chapter) {
    if (!chapter || bookmarksLoaded_.count(chapter->chapterIndex())) {
        return;
    }
    chapter->bookmarks() =
        RXDBManager::sharedInstance().bookmarksWithEbookIDAndUserPinAndChatperItemRef(
            ebookID(), userPin(), chapter->itemRef());
    bookmarksLoaded_.insert(chapter->chapterIndex());
}

bool ReadBookViewController::currentPageHasBookmark() {
    const std::shared_ptr<Chapter> chapter = curChapter();
    if (!chapter || isDisplayingErr()) {
        return false;
    }
    loadChapterBookmarks(chapter);
    const platform::TextRange page = chapter->getRangeWithPageIdx(curPageIdxInChapter());
    return page.length > 0 && !chapter->bookmarksInRange(page).empty();
}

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
    const platform::TextRange para =
        chapter->paraPositionWithOffsetInChapter(qint64(shown->offsetInChapter()));
    bookmark->setParaIdx(para.location);
    bookmark->setOffsetInPara(para.length);
    const platform::AttributedString* page = shown->attributedString();
    QString digest = page ? page->string().left(kDigestLength) : QString();
    digest.replace(QLatin1Char('%'), QLatin1Char(' '));
    bookmark->setDigest(digest);
    shown->addBookmarkView();
    bookmark->setupWithBook(*book, userPin());
    const quint64 rowID = RXDBManager::sharedInstance().saveBookmarkToDB(*bookmark);
    if (rowID == 0) {
        // Not stored: the page must not claim a bookmark it does not have.
        shown->removeBookmarkView();
        return;
    }
    bookmark->setBookmarkID(rowID);
    bookmarksLoaded_.erase(chapter->chapterIndex());
    loadChapterBookmarks(chapter);
    if (bookmarkBtn()) {
        bookmarkBtn()->setMarked(true);
    }
    platform::NotificationCenter::defaultCenter().post(
        QString::fromUtf8(Chapter::kChapterBookmarksDidChangeNotification), {},
        {{QString::fromUtf8(Chapter::kChapterItemRefKey), bookmark->chapterItemRef()},
         {QString::fromUtf8(Chapter::kNaviTitlesKey), QStringList{bookmark->chapterTitle()}}});
}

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
    refreshPageViewsBookmark();
    if (bookmarkBtn()) {
        bookmarkBtn()->setMarked(currentPageHasBookmark());
    }
}

platform::PanGestureRecognizer* ReadBookViewController::panGesture() const {
    return panGesture_;
}
