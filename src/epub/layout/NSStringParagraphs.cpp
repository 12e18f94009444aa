/*
 * Finds paragraph bounds in a plain string by scanning outwards from an index to the nearest
 * terminators. The range query runs the backward scan from its first character and the forward
 * scan from its last, and the single-index query is the same call with length 1. A CR LF pair is
 * kept whole in both directions, so a range does not end between its two units. The test for a
 * paragraph beginning does not use these scans and looks only for a line feed.
 */
#include "epub/layout/NSStringParagraphs.h"

#include <algorithm>

namespace {

constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kCarriageReturn = u'\r';
constexpr char16_t kParagraphSeparator = u'\u2029';

bool isTerminator(QChar c) {
    const char16_t unit = c.unicode();
    return unit == kLineFeed || unit == kCarriageReturn || unit == kParagraphSeparator;
}

qsizetype paragraphStart(const QString& text, qsizetype index) {
    // The text size itself is a valid position; after a final terminator it is the start of an
    // empty last paragraph.
    qsizetype start = std::clamp<qsizetype>(index, 0, text.size());
    // The line feed of a CR LF pair belongs to the paragraph the carriage return ends.
    if (start < text.size() && start > 0 && text.at(start) == QChar(kLineFeed) &&
        text.at(start - 1) == QChar(kCarriageReturn)) {
        // In "a\r\nb", index 2 steps back to 1 and the scan reaches 0; without the step the
        // carriage return would stop it at 2.
        --start;
    }
    while (start > 0 && !isTerminator(text.at(start - 1))) {
        --start;
    }
    return start;
}

qsizetype paragraphEnd(const QString& text, qsizetype index) {
    qsizetype end = std::clamp<qsizetype>(index, 0, text.size());
    while (end < text.size() && !isTerminator(text.at(end))) {
        ++end;
    }
    if (end == text.size()) {
        return end;
    }
    // In "a\r\nb" the scan from 0 stops at 1 and returns 3, past both units.
    if (text.at(end) == QChar(kCarriageReturn) && end + 1 < text.size() &&
        text.at(end + 1) == QChar(kLineFeed)) {
        return end + 2;
    }
    return end + 1;
}

} // namespace

platform::TextRange NSStringParagraphs::rangeOfParagraphsContainingRange(const QString& text,
                                                                         platform::TextRange range,
                                                                         qsizetype* parBegIndex,
                                                                         qsizetype* parEndIndex) {
    const qsizetype location = std::clamp<qsizetype>(range.location, 0, text.size());
    // The last character touched, not the one after it: in "a\nb" the range {0, 2} ends at index
    // 1, so "b" stays out. An empty range acts as its location alone.
    const qsizetype last =
        range.length > 0 ? std::min<qsizetype>(location + range.length - 1, text.size()) : location;
    const qsizetype begin = paragraphStart(text, location);
    const qsizetype end = paragraphEnd(text, last);
    if (parBegIndex) {
        *parBegIndex = begin;
    }
    if (parEndIndex) {
        *parEndIndex = end;
    }
    return {begin, end - begin};
}

platform::TextRange NSStringParagraphs::rangeOfParagraphAtIndex(const QString& text,
                                                                qsizetype index) {
    return rangeOfParagraphsContainingRange(text, {index, 1});
}

bool NSStringParagraphs::indexIsAtBeginningOfParagraph(const QString& text, qsizetype index) {
    if (index == 0) {
        return true;
    }
    // The bounds come first because they guard the read at index - 1; the text size is allowed.
    return index > 0 && index <= text.size() && text.at(index - 1) == QChar(kLineFeed);
}
