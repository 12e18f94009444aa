/*
 * Works out which saved notes of a chapter a new note runs into and folds them into a single copy.
 * Positions given as paragraph and offset are turned into chapter-wide offsets, so that ranges can
 * be compared as plain numbers. startToMerge collects the candidates through allOverlappingNotes,
 * asks canMerge before each one, widens the copy's range step by step and finally reads the quote
 * for the whole range through chapterText. The results stay in mergedNoteItem_ and toDeleteNotes_,
 * and the latter is only appended to, so an object serves one merge.
 */
#include "src/notes/NoteItemOperation.h"

#include "src/data/BookNoteItem.h"
#include "src/epub/Chapter.h"
#include "src/epub/ChapterPagesInfo.h"
#include "src/epub/layout/NSAttributedStringKXCoreText.h"

#include <algorithm>

namespace {

// Offsets compare unsigned, as the chapter's not-found value reads past every real one.
constexpr quint64 kNotFound = quint64(Chapter::kNotFound);

} // namespace

NoteItemOperation::NoteItemOperation(std::shared_ptr<Chapter> chapter)
    : chapter_(std::move(chapter)) {}

// The result is cast to unsigned in the same way as kNotFound, so the two can be compared
// directly.
quint64 NoteItemOperation::startOffset(const BookNoteItem& note) const {
    return quint64(chapter_->offsetInChapterWithPara(qint64(note.startParaIdx()),
                                                     qint64(note.startOffsetInPara()), false));
}

quint64 NoteItemOperation::endOffset(const BookNoteItem& note) const {
    return quint64(chapter_->offsetInChapterWithPara(qint64(note.endParaIdx()),
                                                     qint64(note.endOffsetInPara()), true));
}

NoteItemOperation::Notes NoteItemOperation::allOverlappingNotes(const BookNoteItem& note) const {
    Notes overlapping;
    const quint64 s = startOffset(note);
    // A note whose start has no place in the chapter yields an empty list, and startToMerge then
    // keeps that note as it is.
    if (s == kNotFound) {
        return overlapping;
    }
    const quint64 e = endOffset(note);
    for (const auto& candidate : chapter_->notes()) {
        const quint64 a = startOffset(*candidate);
        if (a == kNotFound) {
            continue;
        }
        const quint64 b = endOffset(*candidate);
        // For a note with s = 10 and e = 20, a candidate starting at 20 passes this test, one
        // starting at 21 is taken by startsRightAfter, and one starting at 22 is left out. On the
        // other side an end of 10 passes here and an end of 9 is taken by endsRightBefore.
        const bool overlaps = a <= e && b >= s;
        const bool covers = a <= s && b >= e;
        const bool startsInside = s <= a && a <= e;
        const bool endsRightBefore = b + 1 == s;
        const bool startsRightAfter = e + 1 == a;
        if (overlaps || covers || startsInside || endsRightBefore || startsRightAfter) {
            overlapping.push_back(candidate);
        }
    }
    return overlapping;
}

bool NoteItemOperation::canMerge(const BookNoteItem& mergedNote,
                                 const BookNoteItem& overlappingNote) const {
    return !(mergedNote.allowedToShare() && overlappingNote.allowedToShare());
}

void NoteItemOperation::startToMerge(const std::shared_ptr<BookNoteItem>& note) {
    const Notes& ownNotes = chapter_->notes();
    // A note that already has its row in the chapter would find itself among the candidates, so it
    // is kept without merging. The id -1 is left out of the match, so notes carrying it are not
    // taken for one another.
    const bool editingSavedNote =
        std::any_of(ownNotes.begin(), ownNotes.end(), [&](const auto& own) {
            return own->noteID() != -1 && own->noteID() == note->noteID();
        });
    if (ownNotes.empty() || editingSavedNote) {
        mergedNoteItem_ = note;
        return;
    }
    const Notes candidates = allOverlappingNotes(*note);
    if (candidates.empty()) {
        mergedNoteItem_ = note;
        return;
    }

    // The merge works on a copy, so the caller's note keeps its own range, text and ids.
    auto merged = note->copy();
    quint64 start = startOffset(*merged);
    quint64 end = endOffset(*merged);
    if (start == kNotFound || end == kNotFound) {
        return;
    }
    Notes mergedNotes;
    for (const auto& candidate : candidates) {
        // The test uses the copy's current flag, which turns public once a public note is taken
        // in. A private new note that meets two public ones therefore merges with the first and
        // stops at the second, which stays in the chapter along with the candidates after it.
        if (!canMerge(*merged, *candidate)) {
            break;
        }
        mergedNotes.push_back(candidate);
        const quint64 p = startOffset(*candidate);
        if (p == kNotFound) {
            continue;
        }
        const quint64 v = endOffset(*candidate);
        // Each merged note overwrites the ids, so the last one's remain. Texts are joined in list
        // order with nothing between them.
        merged->setNoteID(candidate->noteID());
        merged->setNoteServerID(candidate->noteServerID());
        merged->setNoteContent(merged->isContentEmpty()
                                   ? candidate->noteContent()
                                   : merged->noteContent() + candidate->noteContent());
        if (candidate->allowedToShare()) {
            merged->setAllowedToShare(true);
        }

        // The copy's paragraph position and the local offset must move together, since the next
        // candidate is compared with the offset.
        const auto takeStart = [&] {
            merged->setStartParaIdx(candidate->startParaIdx());
            merged->setStartOffsetInPara(candidate->startOffsetInPara());
            start = p;
        };
        const auto takeEnd = [&] {
            merged->setEndParaIdx(candidate->endParaIdx());
            merged->setEndOffsetInPara(candidate->endOffsetInPara());
            end = v;
        };
        // Example: a new note 10 to 20 meets note 7 at 5 to 12 and note 9 at 18 to 30. The first
        // moves the start to 5, the second moves the end to 30; the copy ends up with id 9, and
        // note 7 goes to toDeleteNotes_.
        if (start <= p && v <= end) {
            // Inside the merged range already.
        } else if (p <= start && v >= end) {
            takeStart();
            takeEnd();
        } else if (p <= start && start <= v) {
            takeStart();
        } else if (p <= end && end <= v) {
            takeEnd();
        } else if (v + 1 == start) {
            takeStart();
        } else if (end + 1 == p) {
            takeEnd();
        }
    }

    // The quote is read afresh over the whole range, not joined from the parts' quotes.
    merged->setDigest(chapterText(start, end));
    mergedNoteItem_ = merged;
    for (const auto& mergedNote : mergedNotes) {
        if (mergedNote->noteID() != merged->noteID()) {
            toDeleteNotes_.push_back(mergedNote);
        }
    }
}

QString NoteItemOperation::chapterText(quint64 start, quint64 end) const {
    const auto text = chapter_->pagesInfo()->attriStr();
    const quint64 length = quint64(text->length());
    const quint64 from = std::min(start, length);
    // Clips to the text: with length 100, a range of 90 to 120 gives min(30, 10) = 10 characters,
    // and a start past the end gives none. start must not exceed end, because the unsigned
    // difference would wrap.
    const quint64 count = std::min(end - start, length - from);
    return NSAttributedStringKXCoreText::plainTextString(
        text->substring(platform::TextRange{qsizetype(from), qsizetype(count)}));
}
