// The reading position of the EPUB screen: kept in the book's progress record at every page
// change, stored locally, and where the book opens.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "controller/bookshelf/read/PagesinfoCaculateProgressView.h"
#include "data/BookModel.h"
#include "data/EBookReadProgress.h"
#include "data/RXDBManager.h"
#include "epub/Chapter.h"
#include "platform/core/Clock.h"

void ReadBookViewController::updateProgressFromPosition() {
    const std::shared_ptr<BookModel> book = currentEbook();
    const std::shared_ptr<Chapter> chapter = curChapter();
    if (!book || !book->progress() || !chapter) {
        return;
    }
    EBookReadProgress& progress = *book->progress();
    // A chapter's start is its first paragraph without converting its text.
    const qint64 offset = curOffsetInChapter();
    const platform::TextRange para =
        offset > 0 ? chapter->paraPositionWithOffsetInChapter(offset) : platform::TextRange{0, 0};
    progress.setChapterIdx(curChapterID());
    progress.setChapterItemRef(chapter->itemRef());
    progress.setParaIdx(qint64(para.location));
    progress.setOffsetInPara(qint64(para.length));
    progress.setUpdateTime(platform::Clock::current().now());
}

bool ReadBookViewController::saveLocalProgress() {
    const std::shared_ptr<BookModel> book = currentEbook();
    if (!book || !book->progress() || !bookLoaded()) {
        return false;
    }
    book->progress()->setUserPin(userPin());
    return RXDBManager::sharedInstance().saveReadProgressToDatabase(*book->progress());
}

void ReadBookViewController::naviToSavedProgress() {
    const std::shared_ptr<EPub> book = epub();
    if (!book) {
        return;
    }
    qint64 chapterID = book->firstChapterID();
    qint64 offset = 0;
    const std::shared_ptr<BookModel> model = currentEbook();
    const std::shared_ptr<EBookReadProgress> saved = model ? model->progress() : nullptr;
    if (saved && saved->isEpubPosition()) {
        // The item ref survives a book whose spine changed; the index is the fallback.
        std::shared_ptr<Chapter> chapter = book->chapterWithItemRef(saved->chapterItemRef());
        if (!chapter) {
            chapter = book->chapterWithChapterID(saved->chapterIdx());
        }
        if (chapter) {
            chapterID = chapter->chapterIndex();
            offset = std::max<qint64>(
                chapter->offsetInChapterWithPara(saved->paraIdx(), saved->offsetInPara(), true), 0);
        }
    }
    scrollToPosition(chapterID, offset, false);
    startToLogStatisOffsetInChapter(curChapter(), curOffsetInChapter());
}

void ReadBookViewController::jumpToNormalURL(const QUrl& url) {
    (void)url;
}
