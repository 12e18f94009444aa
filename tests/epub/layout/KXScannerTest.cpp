/*
 * Checks the text scanner and the tolerant number parsing. The scanner moves a location through a
 * string: each read first passes over skipped characters, then either takes something and advances
 * or fails and stays put. The tests chain reads on one scanner, so each read depends on where the
 * one before it stopped.
 */
#include "epub/layout/KXScanner.h"

#include "epub/layout/KXNumberParsing.h"

#include <gtest/gtest.h>

namespace kxscannertest {

namespace {

TEST(KXScanner, ReadsSkipWhiteSpaceAndMatchLiteralsIgnoringCase) {
    KXScanner scanner(QStringLiteral("  \n URL( x"));
    QString read;
    EXPECT_TRUE(scanner.scanString(QStringLiteral("url("), &read));
    EXPECT_EQ(read, QStringLiteral("URL("));
    // Four skipped characters and the four of the literal make 8. The text read keeps the spelling
    // of the source, not that of the literal asked for.
    EXPECT_EQ(scanner.scanLocation(), 8);
}

// The two leading spaces show that a failed read also gives back the characters it skipped: the
// location returns to 0, not 2. Reading up to "a" fails because nothing lies between the skipped
// spaces and the letter.
TEST(KXScanner, FailedReadsLeaveTheLocation) {
    KXScanner scanner(QStringLiteral("  abc"));
    EXPECT_FALSE(scanner.scanString(QStringLiteral("x")));
    EXPECT_EQ(scanner.scanLocation(), 0);
    EXPECT_FALSE(scanner.scanUpToString(QStringLiteral("a")));
    EXPECT_EQ(scanner.scanLocation(), 0);
    EXPECT_FALSE(
        scanner.scanCharactersFromSet(KXCharacterSet::withCharacters(QStringLiteral("x"))));
    EXPECT_EQ(scanner.scanLocation(), 0);
    EXPECT_FALSE(scanner.scanInteger());
    EXPECT_EQ(scanner.scanLocation(), 0);
}

TEST(KXScanner, ScanUpToTakesTheRestWhenTheLiteralNeverComes) {
    KXScanner scanner(QStringLiteral(" ab;cd"));
    QString read;
    ASSERT_TRUE(scanner.scanUpToString(QStringLiteral(";"), &read));
    EXPECT_EQ(read, QStringLiteral("ab"));
    ASSERT_TRUE(scanner.scanString(QStringLiteral(";")));
    ASSERT_TRUE(scanner.scanUpToString(QStringLiteral(")"), &read));
    EXPECT_EQ(read, QStringLiteral("cd"));
    EXPECT_TRUE(scanner.isAtEnd());
    // At the end there is nothing left to take, so the read fails instead of yielding an empty
    // string.
    EXPECT_FALSE(scanner.scanUpToString(QStringLiteral(")")));
}

TEST(KXScanner, IsAtEndWhenOnlySkippedCharactersRemain) {
    KXScanner scanner(QStringLiteral("a \u3000\n"));
    scanner.scanString(QStringLiteral("a"));
    EXPECT_TRUE(scanner.isAtEnd());
    // With no set of skipped characters, the space, the ideographic space and the newline count as
    // text again, so the end is not yet reached.
    scanner.setCharactersToBeSkipped(std::nullopt);
    EXPECT_FALSE(scanner.isAtEnd());
}

TEST(KXScanner, CaseSensitiveLiterals) {
    KXScanner scanner(QStringLiteral("URL("));
    scanner.setCaseSensitive(true);
    EXPECT_FALSE(scanner.scanString(QStringLiteral("url(")));
    EXPECT_TRUE(scanner.scanString(QStringLiteral("URL(")));
}

TEST(KXScanner, Numbers) {
    KXScanner scanner(QStringLiteral(" -12x 1.5e2 .5"));
    qint64 integer = 0;
    float number = 0;
    ASSERT_TRUE(scanner.scanInteger(&integer));
    EXPECT_EQ(integer, -12);
    // The "x" directly after -12 is no number. It has to be taken as a literal before the next
    // number can be read.
    EXPECT_FALSE(scanner.scanFloat(&number));
    scanner.scanString(QStringLiteral("x"));
    ASSERT_TRUE(scanner.scanFloat(&number));
    EXPECT_FLOAT_EQ(number, 150.0f);
    ASSERT_TRUE(scanner.scanFloat(&number));
    EXPECT_FLOAT_EQ(number, 0.5f);
}

// Reading stops at the first character that doesn't fit. The integer of "+7e1" is therefore 7
// while its float is 70, and "1e" is 1 because its exponent has no digits. Text without a number
// gives 0, and an integer that is too large stays at INT64_MAX.
TEST(KXNumberParsing, LeadingNumbersTheTolerantWay) {
    const struct {
        const char* text;
        float floatValue;
        qint64 integerValue;
    } cases[] = {
        {"12", 12, 12},  {"  3.5px", 3.5f, 3}, {"-0.25", -0.25f, 0},
        {"+7e1", 70, 7}, {"1e", 1, 1},         {"abc", 0, 0},
        {"", 0, 0},      {".5", 0.5f, 0},      {"99999999999999999999", 1e20f, INT64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(KXNumberParsing::floatValue(QString::fromUtf8(c.text)), c.floatValue);
        EXPECT_EQ(KXNumberParsing::integerValue(QString::fromUtf8(c.text)), c.integerValue);
    }
    // leadingFloat tells a missing number from a real zero, which floatValue can't.
    EXPECT_FALSE(KXNumberParsing::leadingFloat(QStringLiteral("-")).has_value());
    // The lowest value is one further from zero than INT64_MAX, so it must not be cut off while
    // its digits are read.
    EXPECT_EQ(KXNumberParsing::integerValue(QStringLiteral("-9223372036854775808")), INT64_MIN);
}

} // namespace

} // namespace kxscannertest
