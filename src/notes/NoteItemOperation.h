#pragma once
// Merges one new note of the reader with the reader's own notes of its chapter that overlap
// it or lie right next to it, so that own notes never overlap nor touch. Yields the note to
// keep and the notes it replaces; changes neither the chapter's note list nor the database
// (the caller removes the replaced notes and saves the kept one). One object per merge, on
// the main thread, while the chapter's note list stays as it is.

#include <QtCore/QString>

#include <memory>
#include <vector>

class BookNoteItem;
class Chapter;

class NoteItemOperation {
public:
    using Notes = std::vector<std::shared_ptr<BookNoteItem>>;

    // `initWithChapter:`: a merge over that chapter's own notes.
    explicit NoteItemOperation(std::shared_ptr<Chapter> chapter);

    // Fills mergedNoteItem and toDeleteNotes for the new note; called once.
    void startToMerge(const std::shared_ptr<BookNoteItem>& note);

    // The note to keep: the new note itself when nothing merged, else a copy of it that took
    // in the merged notes (with the ids of the last one); null when the chapter cannot place
    // the new note.
    const std::shared_ptr<BookNoteItem>& mergedNoteItem() const { return mergedNoteItem_; }
    // The merged notes other than the one whose ids the kept note took; empty when none.
    const Notes& toDeleteNotes() const { return toDeleteNotes_; }

    // The chapter's own notes that overlap or touch the note, in list order.
    Notes allOverlappingNotes(const BookNoteItem& note) const;
    // False exactly when both are public: two shared notes never merge.
    bool canMerge(const BookNoteItem& mergedNote, const BookNoteItem& overlappingNote) const;

    const std::shared_ptr<Chapter>& chapter() const { return chapter_; }
    void setChapter(std::shared_ptr<Chapter> chapter) { chapter_ = std::move(chapter); }

private:
    // Chapter offsets of a note's start (indexes past the text taken as its last place) and
    // end (indexes as they are); the end is one past the note's last character.
    quint64 startOffset(const BookNoteItem& note) const;
    quint64 endOffset(const BookNoteItem& note) const;
    // The chapter's plain text of [start, end), clipped to the text.
    QString chapterText(quint64 start, quint64 end) const;

    std::shared_ptr<Chapter> chapter_;
    std::shared_ptr<BookNoteItem> mergedNoteItem_;
    Notes toDeleteNotes_;
};
