/*
 * Pins down which characters belong to the HTML and CSS scanning sets and to the two blank sets. A
 * helper turns the ASCII part of a scanning set into a string that is compared whole, so an extra
 * member fails as surely as a missing one. Characters above ASCII, and the blank sets, are probed
 * one by one.
 */
#include "epub/layout/NSCharacterSetHTML.h"

#include <gtest/gtest.h>

namespace nscharactersethtmltest {

namespace {

// Walks the units in ascending order, so an expected string must list its members by code: '-'
// (2D), digits, ':' (3A), capitals, '_' (5F), small letters.
QString membersBelow0x80(const KXCharacterSet& set) {
    QString members;
    for (char16_t unit = 0; unit < 0x80; ++unit) {
        if (set.contains(unit)) {
            members += QChar(unit);
        }
    }
    return members;
}

TEST(NSCharacterSetHTML, Members) {
    // Capitals come first, as in ASCII, so left(26) gives A to Z and mid(26) gives a to z.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QString digits = QStringLiteral("0123456789");
    const struct {
        const KXCharacterSet& set;
        QString ascii;
    } cases[] = {
        {NSCharacterSetHTML::tagNameCharacterSet(), digits + letters},
        {NSCharacterSetHTML::tagAttributeNameCharacterSet(),
         QStringLiteral("-") + digits + QStringLiteral(":") + letters.left(26) +
             QStringLiteral("_") + letters.mid(26)},
        {NSCharacterSetHTML::quoteCharacterSet(), QStringLiteral("\"'")},
        {NSCharacterSetHTML::nonQuotedAttributeEndCharacterSet(),
         QStringLiteral("\t\n\u000B\f\r />")},
        {NSCharacterSetHTML::cssStyleAttributeNameCharacterSet(),
         QStringLiteral("-") + digits + letters.left(26) + QStringLiteral("_") + letters.mid(26)},
        {NSCharacterSetHTML::cssLengthValueCharacterSet(), QStringLiteral(".") + digits},
        {NSCharacterSetHTML::cssLengthUnitCharacterSet(), QStringLiteral("emptx")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(membersBelow0x80(c.set), c.ascii);
    }
    EXPECT_TRUE(NSCharacterSetHTML::nonQuotedAttributeEndCharacterSet().contains(u'\u3000'));
    EXPECT_FALSE(NSCharacterSetHTML::tagNameCharacterSet().contains(u'é'));
}

TEST(NSCharacterSetHTML, WhiteSpaceAndBlanks) {
    const auto& space = KXCharacterSet::whitespaceAndNewline();
    const auto& blanks = KXCharacterSet::blanks();
    for (const char16_t unit : {u'\t', u'\r', u' ', u'\u0085', u'\u00A0', u'\u1680', u'\u2000',
                                u'\u200A', u'\u2028', u'\u2029', u'\u202F', u'\u205F', u'\u3000'}) {
        EXPECT_TRUE(space.contains(unit)) << int(unit);
    }
    // U+200B and U+FEFF are invisible yet count as text, and U+0008 lies just below the tab.
    for (const char16_t unit : {u'\u200B', u'\uFEFF', u'a', u'\u0008'}) {
        EXPECT_FALSE(space.contains(unit)) << int(unit);
    }
    // The narrower set shares U+0085 with the wider one but leaves out the no-break and
    // ideographic spaces.
    EXPECT_TRUE(blanks.contains(u'\u0085'));
    EXPECT_FALSE(blanks.contains(u'\u00A0'));
    EXPECT_FALSE(blanks.contains(u'\u3000'));
    EXPECT_TRUE(blanks.inverted().contains(u'a'));
    EXPECT_FALSE(blanks.inverted().contains(u' '));
}

} // namespace

} // namespace nscharactersethtmltest
