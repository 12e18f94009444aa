/*
 * Relays the search panel's questions and jumps to the reading screen, one call for one call, with
 * no state beyond a guarded pointer to it. Once the screen is gone, jumps and notices do nothing
 * and questions get no answer or false.
 */
#include "controller/bookshelf/read/ReadBookSearchDelegate.h"

#include "controller/bookshelf/read/ReadBookViewController.h"

// Being a child of the screen, this object is deleted with it at the latest, so a panel must not
// keep it beyond the screen's life.
ReadBookSearchDelegate::ReadBookSearchDelegate(ReadBookViewController* screen)
    : QObject(screen)
    , screen_(screen) {}

ReadBookSearchDelegate::~ReadBookSearchDelegate() = default;

// Both results are out parameters and stay untouched when the screen is gone, so the caller should
// set them to something sensible first.
void ReadBookSearchDelegate::currentDisplayingRange(platform::TextRange& range, qint64& chapter) {
    if (screen_) {
        screen_->currentDisplayingRange(range, chapter);
    }
}

void ReadBookSearchDelegate::gotoChapterIdx(qint64 chapterIdx, qint64 offset,
                                            const QString& wordToHighlight) {
    if (screen_) {
        screen_->gotoChapterIdx(chapterIdx, offset, wordToHighlight);
    }
}

void ReadBookSearchDelegate::revealSearchVC(SearchInEpubVC* searchVC) {
    if (screen_) {
        screen_->revealSearchVC(searchVC);
    }
}

void ReadBookSearchDelegate::searchResultNavigatorWillBeRemoved() {
    if (screen_) {
        screen_->searchResultNavigatorWillBeRemoved();
    }
}

void ReadBookSearchDelegate::jumpToBookPositionWithChapterIdx(qint64 chapterIdx,
                                                              qint64 offsetInChapter) {
    if (screen_) {
        screen_->jumpToBookPositionWithChapterIdx(chapterIdx, offsetInChapter);
    }
}

void ReadBookSearchDelegate::jumpToBookPositionWithChapterRef(const QString& chapterRef,
                                                              qint64 paraIdx, qint64 offsetInPara) {
    if (screen_) {
        screen_->jumpToBookPositionWithChapterRef(chapterRef, paraIdx, offsetInPara);
    }
}

void ReadBookSearchDelegate::jumpToBookPositionWithOldBookMark(
    const std::shared_ptr<ReadBookmark>& bookmark) {
    if (screen_) {
        screen_->jumpToBookPositionWithOldBookMark(bookmark);
    }
}

void ReadBookSearchDelegate::gotoLockedPosition() {
    if (screen_) {
        screen_->gotoLockedPosition();
    }
}

// The screen itself is asked, so the answer can change between calls; without a screen it is
// false, which matches gotoLockedPosition() doing nothing then.
bool ReadBookSearchDelegate::answersGotoLockedPosition() const {
    return screen_ && screen_->answersGotoLockedPosition();
}
