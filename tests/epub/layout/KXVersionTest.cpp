/*
 * Checks how a version is read from text, compared and written out again. Text that does not parse
 * gives no version, and the comparisons treat that as lower than any real one. Ordering looks at
 * all four components, whereas equality leaves out the build, so the two can disagree.
 */
#include "epub/layout/KXVersion.h"

#include <gtest/gtest.h>

namespace kxversiontest {

// One to four numbers are read, and they must start the text and end at a space or at its end: "
// beta" is dropped, but "1.2x" and a fifth number are refused. A lone "7" is filled up to "7.0".
TEST(KXVersion, ParsesLeadingDottedNumbers) {
    const struct {
        const char* text;
        std::optional<QString> expected;
    } cases[] = {
        {"8.1", QStringLiteral("8.1")},
        {"10.3.1 beta", QStringLiteral("10.3.1")},
        {"3.2 (build notes)", QStringLiteral("3.2")},
        {"1.2.3.4", QStringLiteral("1.2.3.4")},
        {"7", QStringLiteral("7.0")},
        {"1.2.0.9", QStringLiteral("1.2.0.9")},
        {"v2.0", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1.2x", std::nullopt},
        {"", std::nullopt},
        {" 1.2", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto version = KXVersion::versionWithString(QString::fromUtf8(c.text));
        ASSERT_EQ(version.has_value(), c.expected.has_value());
        if (version) {
            EXPECT_EQ(version->description(), *c.expected);
        }
    }
}

TEST(KXVersion, ComponentsOfAParsedVersion) {
    const auto version = KXVersion::versionWithString(QStringLiteral("10.3.1 extra"));
    ASSERT_TRUE(version);
    EXPECT_EQ(version->major(), 10u);
    EXPECT_EQ(version->minor(), 3u);
    EXPECT_EQ(version->maintenance(), 1u);
    EXPECT_EQ(version->build(), 0u);
}

TEST(KXVersion, ComparesComponentsInOrder) {
    const KXVersion base(1, 2, 3, 4);
    EXPECT_EQ(base.compare(KXVersion(1, 2, 3, 5)), -1);
    EXPECT_EQ(base.compare(KXVersion(1, 2, 3, 4)), 0);
    EXPECT_EQ(base.compare(KXVersion(1, 1, 9, 9)), 1);
    EXPECT_EQ(base.compare(KXVersion(2, 0, 0)), -1);
    EXPECT_EQ(base.compare(std::nullopt), 1);
    EXPECT_TRUE(base.isLessThenVersionString(QStringLiteral("1.10")));
    EXPECT_TRUE(base.isGreaterThenVersionString(QStringLiteral("1.2.3")));
    // Text that is no version counts as lower, so "less" is false and "greater" true.
    EXPECT_FALSE(base.isLessThenVersionString(QStringLiteral("not a version")));
    EXPECT_TRUE(base.isGreaterThenVersionString(QStringLiteral("not a version")));
}

// Code that needs an exact match has to use compare(), which tells builds 4 and 5 apart.
TEST(KXVersion, EqualityIgnoresTheBuild) {
    const KXVersion version(1, 2, 3, 4);
    EXPECT_TRUE(version.isEqualToVersion(KXVersion(1, 2, 3, 5)));
    EXPECT_NE(version.compare(KXVersion(1, 2, 3, 5)), 0);
    EXPECT_TRUE(version.isEqualToString(QStringLiteral("1.2.3")));
    EXPECT_FALSE(version.isEqualToString(QStringLiteral("1.2.4")));
    EXPECT_FALSE(version.isEqualToVersion(std::nullopt));
}

TEST(KXVersion, DescriptionDropsTrailingZeros) {
    EXPECT_EQ(KXVersion(1, 2, 0, 0).description(), QStringLiteral("1.2"));
    EXPECT_EQ(KXVersion(1, 2, 3, 0).description(), QStringLiteral("1.2.3"));
    EXPECT_EQ(KXVersion(1, 2, 0, 7).description(), QStringLiteral("1.2.0.7"));
}

TEST(KXVersion, OperatingSystemVersionComesFromTheDevice) {
    const KXVersion& os = KXVersion::osVersion();
    EXPECT_GT(os.major(), 0u);
    // Comparing addresses shows that both calls return the same object, not equal copies.
    EXPECT_EQ(&os, &KXVersion::osVersion());
    EXPECT_TRUE(KXVersion::osVersionIsLessThen(QStringLiteral("999")));
    EXPECT_TRUE(KXVersion::osVersionIsGreaterThen(QStringLiteral("1")));
}

} // namespace kxversiontest
