/*
 * Pins down how text is cut into paragraphs: from an index, from a range, and as a test for a
 * paragraph's first position. Ranges are location and length in UTF-16 units and include the
 * paragraph's terminator.
 */
#include "epub/layout/NSStringParagraphs.h"

#include <gtest/gtest.h>

namespace nsstringparagraphstest {

using platform::TextRange;

TEST(NSStringParagraphs, ParagraphAtAnIndexIncludesItsTerminator) {
    // An index on a terminator belongs to the paragraph it ends, and CR LF counts as one
    // terminator, so index 3 of "ab\r\ncd" still gives {0, 4}. U+2029 ends a paragraph but U+2028
    // does not. An index equal to the length gives the last paragraph.
    const struct {
        const char16_t* text;
        qsizetype index;
        TextRange expected;
    } cases[] = {
        {u"ab\ncd", 1, {0, 3}},     {u"ab\ncd", 2, {0, 3}},     {u"ab\ncd", 3, {3, 2}},
        {u"ab\r\ncd", 3, {0, 4}},   {u"ab\r\ncd", 2, {0, 4}},   {u"ab\rcd", 4, {3, 2}},
        {u"ab\u2029cd", 0, {0, 3}}, {u"ab\u2028cd", 4, {0, 5}}, {u"\n\nx", 1, {1, 1}},
        {u"abc", 3, {0, 3}},        {u"", 0, {0, 0}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(testing::Message() << text.toStdString() << " @" << c.index);
        EXPECT_EQ(NSStringParagraphs::rangeOfParagraphAtIndex(text, c.index), c.expected);
    }
}

TEST(NSStringParagraphs, RangeCoversEveryParagraphItTouches) {
    const QString text = QStringLiteral("one\ntwo\nthree\n");
    qsizetype begin = -1;
    qsizetype end = -1;
    // Units 5 to 9 touch "two\n" at 4 to 7 and "three\n" at 8 to 13, so the result is {4, 10}. The
    // end written out is exclusive, 4 + 10 = 14.
    EXPECT_EQ(NSStringParagraphs::rangeOfParagraphsContainingRange(text, {5, 5}, &begin, &end),
              (TextRange{4, 10}));
    EXPECT_EQ(begin, 4);
    EXPECT_EQ(end, 14);
    // A range that ends on a line feed stays in that paragraph.
    EXPECT_EQ(NSStringParagraphs::rangeOfParagraphsContainingRange(text, {0, 4}),
              (TextRange{0, 4}));
    // An empty range still answers its paragraph.
    EXPECT_EQ(NSStringParagraphs::rangeOfParagraphsContainingRange(text, {9, 0}),
              (TextRange{8, 6}));
    // A range running past the end is clamped.
    EXPECT_EQ(NSStringParagraphs::rangeOfParagraphsContainingRange(text, {12, 100}),
              (TextRange{8, 6}));
}

TEST(NSStringParagraphs, BeginningOfParagraph) {
    const QString text = QStringLiteral("ab\ncd");
    EXPECT_TRUE(NSStringParagraphs::indexIsAtBeginningOfParagraph(text, 0));
    EXPECT_FALSE(NSStringParagraphs::indexIsAtBeginningOfParagraph(text, 1));
    EXPECT_TRUE(NSStringParagraphs::indexIsAtBeginningOfParagraph(text, 3));
    EXPECT_FALSE(NSStringParagraphs::indexIsAtBeginningOfParagraph(text, 4));
    // An index past the end answers false.
    EXPECT_FALSE(NSStringParagraphs::indexIsAtBeginningOfParagraph(text, 99));
}

} // namespace nsstringparagraphstest
