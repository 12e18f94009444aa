/*
 * Builds a note mark and grows it as notes are merged in. The first note is held weakly beside the
 * shared list, and the content flag is kept up to date on each merge, so asking for it needs no
 * walk through the notes.
 */
#include "controller/bookshelf/read/NotePageLocationInfo.h"

#include "data/BookNoteItem.h"

#include <algorithm>

NotePageLocationInfo::NotePageLocationInfo(Notes notes, bool isImported)
    : notes_(std::move(notes))
    , isImported_(isImported) {
    // Reads the member, since the parameter has already been moved from.
    if (!notes_.empty()) {
        belongedNote_ = notes_.front();
    }
    hasNoteContent_ = std::any_of(notes_.begin(), notes_.end(),
                                  [](const auto& note) { return note && !note->isContentEmpty(); });
}

NotePageLocationInfo::NotePageLocationInfo(const std::shared_ptr<BookNoteItem>& note,
                                           platform::TextRange range)
    : notes_{note}
    , isImported_(note && note->isImported())
    , rangeInPage_(range)
    , belongedNote_(note)
    , hasNoteContent_(note && !note->isContentEmpty()) {}

void NotePageLocationInfo::addNote(const std::shared_ptr<BookNoteItem>& note,
                                   platform::TextRange noteRangeInPage) {
    // Once true the flag stays true; a later empty note cannot clear it.
    if (!hasNoteContent_) {
        hasNoteContent_ = note && !note->isContentEmpty();
    }
    notes_.push_back(note);
    // The result spans any gap between the two: {5, 4} merged with {12, 3} runs from 5 to 15,
    // giving {5, 10}.
    const qsizetype start = std::min(rangeInPage_.location, noteRangeInPage.location);
    const qsizetype end = std::max(rangeInPage_.end(), noteRangeInPage.end());
    rangeInPage_ = {start, end - start};
}

int NotePageLocationInfo::compare(const NotePageLocationInfo& other) const {
    if (rangeInPage_.location < other.rangeInPage_.location) {
        return -1;
    }
    return rangeInPage_.location > other.rangeInPage_.location ? 1 : 0;
}
