#pragma once
// The reading screen presented in a window over a store book of long chapters, a reader signed
// in with a reachable network, and notes placed by chapter offsets: the reader's own ones stored
// through the screen, other readers' ones filed into the chapter as an imported author's.

#include "tests/controller/bookshelf/read/PresentedScreen.h"
#include "tests/controller/bookshelf/read/ReadingScreenNotesSupport.h"

#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "data/BookNoteItem.h"
#include "epub/Chapter.h"
#include "platform/views/EventInjector.h"

#include <QtCore/QFileInfo>

#include <memory>

namespace notemarks {

using Presented = PresentedScreen<ReadBookViewController>;

inline const QString kImportedAuthor = QStringLiteral("2001");

// A store book of the given chapters, unpacked where the screen looks for it.
inline std::shared_ptr<BookModel> storeBook(qint64 bookID, const QStringList& bodies) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(bookID);
    const QFileInfo file(book->fileFullPath());
    paginationtest::writeBookFolder(file.dir().filePath(file.completeBaseName()), bodies);
    return book;
}

struct NoteMarksScreen {
    explicit NoteMarksScreen(qint64 bookID, const QStringList& bodies)
        : bookID(bookID)
        , shown(storeBook(bookID, bodies)) {}

    ReadBookViewController& screen() { return *shown.screen; }
    RXAttribtedTextView& page() { return *shown.screen->pageView(1); }
    std::shared_ptr<Chapter> chapter(qint64 index) {
        return shown.screen->epub()->chapterWithChapterID(index);
    }

    // A note of chapter `index` over the chapter's characters [start, end), `author` 0 the
    // reader's own.
    std::shared_ptr<BookNoteItem> noteOver(qint64 index, qint64 start, qint64 end,
                                           qint64 author = 0) {
        const std::shared_ptr<Chapter> c = chapter(index);
        const platform::TextRange from = c->paraPositionWithOffsetInChapter(start);
        const platform::TextRange to = c->paraPositionWithOffsetInChapter(end);
        auto note = readernotes::noteAt(bookID, index, quint64(from.location), quint64(from.length),
                                        quint64(from.length), author);
        note->setEndParaIdx(quint64(to.location));
        note->setEndOffsetInPara(quint64(to.length));
        return note;
    }
    // Stores an own note through the screen and marks the pages again.
    std::shared_ptr<BookNoteItem> addOwn(std::shared_ptr<BookNoteItem> note,
                                         const QString& content = QString()) {
        note->setNoteContent(content);
        EXPECT_TRUE(screen().readerNote_saveNoteToLocalListAndDatabase(note));
        screen().setNeedsDisplayNotesAll();
        return note;
    }
    // Files another reader's note into its chapter and marks the pages again.
    std::shared_ptr<BookNoteItem> addImported(std::shared_ptr<BookNoteItem> note,
                                              const QString& content = QString()) {
        note->setNoteContent(content);
        note->setSkinType(ReadBookViewController::kOtherReadersSkin);
        note->setIsImported(true);
        note->setNoteID(qint32(9000 + ++importedCount));
        chapter(note->chapterID())->importedNotes()[kImportedAuthor].push_back(note);
        screen().setNeedsDisplayNotesAll();
        return note;
    }
    // A point of page view 1 in window coordinates.
    QPointF inWindow(const QPointF& onPage) {
        return page().convertPointToView(onPage, &shown.window);
    }
    void tapOnPage(const QPointF& onPage) {
        platform::EventInjector fingers(&shown.window);
        fingers.tap(inWindow(onPage));
        Presented::settle();
    }

    readernotes::Account account;
    qint64 bookID;
    Presented shown;
    int importedCount = 0;
};

// The characters of the chapter's page `pageIdx`.
inline platform::TextRange pageRange(Chapter& chapter, qint64 pageIdx) {
    return chapter.getRangeWithPageIdx(pageIdx);
}

} // namespace notemarks
