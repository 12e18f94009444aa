#pragma once
// Sets an attributed string in vertical columns: characters run top to bottom and columns
// follow one another from right to left. Han, kana, Hangul and full-width forms stand upright
// and are shaped downwards with the font's vertical alternates ("vert"), so that CJK
// punctuation and brackets take their vertical forms; Latin and other horizontal scripts lie
// sideways, turned a quarter turn clockwise. A hard break (newline, paragraph separator) ends
// a column; a column longer than the height allowed breaks at the last line-break opportunity
// that fits, else between grapheme clusters. Characters a font lacks take fallback faces.
// The string is shaped once, when the typesetter is made; immutable afterwards.

#include "platform/text/AttributedString.h"
#include "platform/text/VerticalColumn.h"

#include <memory>
#include <vector>

namespace platform {

class VerticalTypesetter {
public:
    explicit VerticalTypesetter(AttributedString string);
    ~VerticalTypesetter();
    VerticalTypesetter(const VerticalTypesetter&) = delete;
    VerticalTypesetter& operator=(const VerticalTypesetter&) = delete;

    const AttributedString& string() const { return string_; }

    // The columns of the whole string in reading order (the first stands rightmost). None is
    // longer than `height` (no limit when it is 0 or less) unless one grapheme cluster alone
    // is; trailing white space may hang past it. An empty paragraph gives an empty column; an
    // empty string, and the end after a final hard break, give none.
    std::vector<std::shared_ptr<const VerticalColumn>> columns(double height) const;

private:
    struct Paragraph;

    std::vector<std::shared_ptr<const VerticalColumn>> columnsOf(const Paragraph& paragraph,
                                                                 double height) const;
    std::shared_ptr<const VerticalColumn> makeColumn(const Paragraph& paragraph, qint32 start,
                                                     qint32 end) const;

    AttributedString string_;
    std::vector<std::unique_ptr<const Paragraph>> paragraphs_;
};

} // namespace platform
