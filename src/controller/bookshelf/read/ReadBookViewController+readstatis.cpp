// Reading sessions of the EPUB screen: a session starts at a chapter position and is saved
// with the position it ended at. Saving the same session again moves its stored end.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "controller/bookshelf/read/PagesinfoCaculateProgressView.h"

#include "data/BookModel.h"
#include "data/Document.h"
#include "data/RXDBManager.h"
#include "data/ReadStatistics.h"
#include "epub/Chapter.h"
#include "platform/core/Clock.h"

// Keeps one session object at a time: starting one closes the one before it, and saving stamps the
// end time, length and position on the same object before it goes to the database. The session
// stays in place after a save, so reading can go on and be saved again. Positions are stored as a
// chapter's item reference with a paragraph index, converted from the offset in the chapter.
std::shared_ptr<Chapter> ReadBookViewController::curChapter() const {
    const std::shared_ptr<EPub> book = epub();
    return book ? book->chapterWithChapterID(curChapterID()) : nullptr;
}

// A null chapter and an offset of zero or less all give 0, so 0 alone does not tell a chapter's
// start from a missing chapter.
qint64 ReadBookViewController::paraIdxOf(const std::shared_ptr<Chapter>& chapter, qint64 offset) {
    // A chapter's start is its first paragraph without converting its text.
    return chapter && offset > 0 ? qint64(chapter->paraPositionWithOffsetInChapter(offset).location)
                                 : 0;
}

void ReadBookViewController::startToLogStatis() {
    startToLogStatisOffsetInChapter(curChapter(), curOffsetInChapter());
}

void ReadBookViewController::startToLogStatisOffsetInChapter(
    const std::shared_ptr<Chapter>& chapter, qint64 offsetInChapter) {
    // Must run before the new session replaces the old one. The old session ends at the screen's
    // current position, not at the offset passed in, which is where the new one starts.
    if (statis() && statis()->startDt.isValid()) {
        saveReadStatisticToDB();
    }
    auto session = std::make_shared<ReadStatistics>();
    session->userPin = userPin();
    // A book with a document is recorded by the document's ID, any other by its book ID. With no
    // current book neither is set.
    if (const std::shared_ptr<BookModel> book = currentEbook()) {
        if (book->doc()) {
            session->docID = book->doc()->documentID();
        } else {
            session->ebookID = book->bookID();
        }
    }
    session->startDt = platform::Clock::current().now();
    session->startChapterItemRef = chapter ? chapter->itemRef() : QString();
    session->startParaIdx = paraIdxOf(chapter, offsetInChapter);
    setStatis(std::move(session));
}

void ReadBookViewController::saveReadStatisticToDB() {
    const std::shared_ptr<ReadStatistics> session = statis();
    if (!session || !session->startDt.isValid()) {
        return;
    }
    const std::shared_ptr<Document> document = doc();
    session->docServerID = document ? document->serverID() : 0;
    session->endDt = platform::Clock::current().now();
    // Milliseconds to seconds, with the fraction kept: 90500 ms becomes 90.5.
    session->length = double(session->startDt.msecsTo(session->endDt)) / 1000.0;
    // A session saved in the instant it began, or after the clock was set back, is not written.
    if (session->length <= 0) {
        return;
    }
    const std::shared_ptr<Chapter> chapter = curChapter();
    session->endChapterItemRef = chapter ? chapter->itemRef() : QString();
    session->endParaIdx = paraIdxOf(chapter, curOffsetInChapter());
    RXDBManager::sharedInstance().saveReadStatisOfSession(*session);
}
