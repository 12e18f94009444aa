#include "epub/layout/KXNumberParsing.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kxnumberparsingtest {

namespace {

// Hex text reads as strtoul reads it in base 16, whether it takes the direct path (plain
// digits) or not.
TEST(KXNumberParsing, HexValueReadsAsStrtoul) {
    const struct {
        const char* text;
        quint32 expected;
    } cases[] = {
        {"ff", 255},
        {"FF", 255},
        {"a", 10},
        {"0", 0},
        {"1f2E3d", 0x1f2e3d},
        {"fffffff", 0xfffffff},
        {"0x1A", 26},
        {" 1f", 31},
        {"1g", 1},
        {"g1", 0},
        {"", 0},
        {"-1", quint32(-1)},
        {"ffffffff", 0xffffffffu},
    };
    for (const auto& entry : cases) {
        const QString text = QString::fromLatin1(entry.text);
        EXPECT_EQ(KXNumberParsing::hexValue(text), entry.expected) << entry.text;
        EXPECT_EQ(KXNumberParsing::hexValue(text), quint32(std::strtoul(entry.text, nullptr, 16)))
            << entry.text;
    }
    // Characters outside Latin-1 are not digits.
    EXPECT_EQ(KXNumberParsing::hexValue(QStringLiteral("１２")), 0u);
}

} // namespace

} // namespace kxnumberparsingtest
