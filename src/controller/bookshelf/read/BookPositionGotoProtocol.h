#pragma once
// Jumps that the lists over the reading screen (catalogue, search, bookmarks and notes) ask of
// the reading screens, which implement them. Every operation is optional: the defaults do
// nothing. Main thread only.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <memory>

class ReadBookmark;

class BookPositionGotoProtocol {
public:
    virtual ~BookPositionGotoProtocol() = default;

    // Shows the page holding `offsetInChapter` of the chapter at `chapterIdx` (spine order);
    // in a try-read book a chapter index of -1 (not found) shows the end-of-try-read page.
    virtual void jumpToBookPositionWithChapterIdx(qint64 chapterIdx, qint64 offsetInChapter) {}
    // Shows paragraph `paraIdx`, offset `offsetInPara`, of the chapter with idref `chapterRef`,
    // with the paging animation when it is not the current chapter.
    virtual void jumpToBookPositionWithChapterRef(const QString& chapterRef, qint64 paraIdx,
                                                  qint64 offsetInPara) {}
    // Converts a bookmark of the old form through the book and jumps to it.
    virtual void jumpToBookPositionWithOldBookMark(const std::shared_ptr<ReadBookmark>& bookmark) {}
    // A try-read book's entry past the trial: offers to buy the full book.
    virtual void gotoLockedPosition() {}
    // Whether gotoLockedPosition is answered (callers only send it then).
    virtual bool answersGotoLockedPosition() const { return false; }
    // Shows the 1-based page of a PDF.
    virtual void gotoBookPage(qint64 page) {}
    // Whether gotoBookPage is answered (callers only send it then).
    virtual bool answersGotoBookPage() const { return false; }
};
