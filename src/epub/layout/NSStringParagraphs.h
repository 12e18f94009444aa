#pragma once
// Paragraph ranges of a plain string (the string extension Paragraphs). A paragraph ends after
// U+000A, U+000D, the pair U+000D U+000A, or U+2029, terminator included.

#include "platform/text/TextRange.h"

#include <QtCore/QString>

class NSStringParagraphs {
public:
    // The whole paragraphs the range touches; their begin and end are handed out when asked.
    static platform::TextRange rangeOfParagraphsContainingRange(const QString& text,
                                                                platform::TextRange range,
                                                                qsizetype* parBegIndex = nullptr,
                                                                qsizetype* parEndIndex = nullptr);
    static platform::TextRange rangeOfParagraphAtIndex(const QString& text, qsizetype index);
    // True at index 0 and right after a U+000A.
    static bool indexIsAtBeginningOfParagraph(const QString& text, qsizetype index);
};
