#pragma once
// One highlighted place of a page: the notes that lie there, in the order they were added, and
// whether the place holds other readers' notes (decided by its first note). The reading screen
// makes one for a tapped place and hands it to the note card, which may replace notes in it.

#include <QtCore/QtGlobal>

#include <memory>
#include <vector>

class BookNoteItem;

class NotePageLocationInfo {
public:
    using Notes = std::vector<std::shared_ptr<BookNoteItem>>;

    NotePageLocationInfo() = default;
    NotePageLocationInfo(Notes notes, bool isImported)
        : notes_(std::move(notes))
        , isImported_(isImported) {}

    const Notes& notes() const { return notes_; }
    Notes& notes() { return notes_; }
    void setNotes(Notes notes) { notes_ = std::move(notes); }
    bool isImported() const { return isImported_; }
    void setIsImported(bool imported) { isImported_ = imported; }

private:
    Notes notes_;
    bool isImported_ = false;
};
