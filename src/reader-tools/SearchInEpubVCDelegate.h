#pragma once
// What the search screen asks of the reading screen. The previous and next jumps go through
// the jumps every list over the reading screen uses (jumpToBookPositionWithChapterIdx). Every
// operation is optional; the defaults do nothing. Main thread only.

#include "controller/bookshelf/read/BookPositionGotoProtocol.h"

#include "platform/text/TextRange.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

class SearchInEpubVC;

class SearchInEpubVCDelegate : public BookPositionGotoProtocol {
public:
    // The characters of the page on screen within its chapter, and that chapter's index.
    virtual void currentDisplayingRange(platform::TextRange& range, qint64& chapter) {}
    // A chosen result: lay the navigator over the page, jump to the offset of the chapter and
    // highlight the word.
    virtual void gotoChapterIdx(qint64 chapterIdx, qint64 offset, const QString& wordToHighlight) {}
    // Show the search screen again.
    virtual void revealSearchVC(SearchInEpubVC* searchVC) {}
    // The navigator is about to leave the page.
    virtual void searchResultNavigatorWillBeRemoved() {}
};
