#pragma once
// One note mark of a page: the notes merged at one place, in the order they were added, the
// range the mark covers in the page string, and its look (another reader's notes, decided by
// the first note). The page builds its marks from a chapter's notes; the reading screen hands a
// tapped mark to the note card, which may replace notes in it.

#include "platform/text/TextRange.h"

#include <memory>
#include <vector>

class BookNoteItem;

class NotePageLocationInfo {
public:
    using Notes = std::vector<std::shared_ptr<BookNoteItem>>;

    NotePageLocationInfo() = default;
    // A place of these notes without a range on a page.
    NotePageLocationInfo(Notes notes, bool isImported);
    // `initWithBelongNote:range:`: a mark of one note over `range` of the page.
    NotePageLocationInfo(const std::shared_ptr<BookNoteItem>& note, platform::TextRange range);

    const Notes& notes() const { return notes_; }
    Notes& notes() { return notes_; }
    void setNotes(Notes notes) { notes_ = std::move(notes); }
    bool isImported() const { return isImported_; }
    void setIsImported(bool imported) { isImported_ = imported; }

    platform::TextRange rangeInPage() const { return rangeInPage_; }
    // The mark's first note, while it lives.
    std::shared_ptr<BookNoteItem> belongedNote() const { return belongedNote_.lock(); }
    // Some note of the mark has text.
    bool hasNoteContent() const { return hasNoteContent_; }

    // Merges a note into the mark: the range grows to cover both; the look stays the first
    // note's.
    void addNote(const std::shared_ptr<BookNoteItem>& note, platform::TextRange noteRangeInPage);
    // By range start alone: negative, zero or positive as this mark starts before, with or after
    // `other`.
    int compare(const NotePageLocationInfo& other) const;

private:
    Notes notes_;
    bool isImported_ = false;
    platform::TextRange rangeInPage_;
    std::weak_ptr<BookNoteItem> belongedNote_;
    bool hasNoteContent_ = false;
};
