#pragma once
// What the note editor tells the screen that opened it. Every operation is required; each
// arrives on the main thread.

#include <QtCore/QtGlobal>

#include <memory>
#include <vector>

class BookNoteItem;

class ModifyNoteDelegate {
public:
    using BookNoteItems = std::vector<std::shared_ptr<BookNoteItem>>;

    virtual ~ModifyNoteDelegate() = default;

    // The editor is closing, after a save as well as after a cancel.
    virtual void didCancelAddNewNote(const std::shared_ptr<BookNoteItem>& note) = 0;
    // The note was saved in the editor (its text and public flag are written into it): store it
    // and delete the notes it replaces.
    virtual void willSaveModificationNote(const std::shared_ptr<BookNoteItem>& note,
                                          const BookNoteItems& notesToDel) = 0;
    // The store book id of the note's book.
    virtual qint64 bookIDWithNoteToMention(const std::shared_ptr<BookNoteItem>& note) = 0;
};
