/*
 * Checks how list-style declarations turn into a marker type, a position and an image name, and
 * how these produce the text put before a list item. Keywords map to numbers, the setters and the
 * style dictionary store them, and prefixWithCounter builds the prefix from them and the item's
 * counter. The number tables in the tests tie these steps together, so a changed number affects
 * several of them.
 */
#include "epub/layout/KXCSSListStyle.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace kxcssliststyletest {

namespace {

QVariantMap styles(std::initializer_list<std::pair<QString, QString>> declarations) {
    QVariantMap map;
    for (const auto& [key, value] : declarations) {
        // A key given twice keeps its last value.
        map.insert(key, value);
    }
    return map;
}

} // namespace

TEST(KXCSSListStyle, MapsTypeKeywords) {
    // Matching ignores case, and an unknown word such as "armenian" gives 1, the same as "none".
    // An empty string counts as an unknown word, whereas a null string gives the invalid value, so
    // the two must not be mixed up.
    const std::pair<QString, qint64> cases[] = {
        {"inherit", 0},
        {"none", 1},
        {"circle", 2},
        {"decimal", 3},
        {"decimal-leading-zero", 4},
        {"disc", 5},
        {"square", 6},
        {"upper-alpha", 7},
        {"upper-latin", 7},
        {"lower-alpha", 9},
        {"lower-latin", 9},
        {"plus", 11},
        {"underscore", 12},
        {"lower-roman", 14},
        {"upper-roman", 15},
        {"armenian", 1},
        {"DISC", 5},
        {"Upper-Alpha", 7},
        {"", 1},
        {QString(), KXCSSListStyle::kInvalidValue},
    };
    for (const auto& [keyword, expected] : cases) {
        SCOPED_TRACE(keyword.toStdString());
        EXPECT_EQ(KXCSSListStyle::listStyleTypeFromString(keyword), expected);
    }
}

TEST(KXCSSListStyle, MapsPositionKeywords) {
    // An unknown word gives 0 here, the same as "inherit", unlike the type, where it gives 1.
    const std::pair<QString, qint64> cases[] = {
        {"inherit", 0}, {"inside", 1}, {"outside", 2},
        {"INSIDE", 1},  {"middle", 0}, {QString(), KXCSSListStyle::kInvalidValue},
    };
    for (const auto& [keyword, expected] : cases) {
        SCOPED_TRACE(keyword.toStdString());
        EXPECT_EQ(KXCSSListStyle::listStylePositionFromString(keyword), expected);
    }
}

TEST(KXCSSListStyle, SettersRefuseOnlyAMissingKeyword) {
    KXCSSListStyle style;
    EXPECT_TRUE(style.setTypeWithString(QStringLiteral("square")));
    EXPECT_TRUE(style.setPositionWithString(QStringLiteral("inside")));
    // A null keyword is refused and leaves the stored value alone, as the 6 and 1 below show. An
    // unknown word is accepted and overwrites the type with 1.
    EXPECT_FALSE(style.setTypeWithString(QString()));
    EXPECT_FALSE(style.setPositionWithString(QString()));
    EXPECT_EQ(style.type(), 6);
    EXPECT_EQ(style.position(), 1);
    EXPECT_TRUE(style.setTypeWithString(QStringLiteral("bogus")));
    EXPECT_EQ(style.type(), 1);
}

TEST(KXCSSListStyle, PrefixesWrapTheMarkerByPosition) {
    struct Case {
        qint64 type;
        qint64 position;
        QString image;
        qint64 counter;
        // Empty means the item gets no prefix at all, which is not the same as an empty prefix.
        std::optional<QString> expected;
    };
    const QString fffc(QChar(0xFFFC));
    // Position 1 puts two tabs before the marker; positions 0 and 2 put one tab on each side.
    // Letters are counted on from "A", so 27 gives code 65 + 26 = 91, which is "[". Type 4 pads to
    // two digits, and 4000 in type 15 falls back to plain digits. An image name replaces the
    // marker by U+FFFC without a dot, even for type 1, which otherwise has no prefix.
    const Case cases[] = {
        {3, 2, {}, 3, QStringLiteral("\t3.\t")},
        {3, 1, {}, 12, QStringLiteral("\t\t12.")},
        {3, 0, {}, 1, QStringLiteral("\t1.\t")},
        {4, 2, {}, 7, QStringLiteral("\t07.\t")},
        {4, 2, {}, 123, QStringLiteral("\t123.\t")},
        {6, 1, {}, 3, QStringLiteral("\t\t▪")},
        {2, 2, {}, 1, QStringLiteral("\t◦\t")},
        {5, 2, {}, 9, QStringLiteral("\t•\t")},
        {11, 2, {}, 1, QStringLiteral("\t+\t")},
        {12, 2, {}, 1, QStringLiteral("\t_\t")},
        {7, 2, {}, 1, QStringLiteral("\tA.\t")},
        {8, 2, {}, 26, QStringLiteral("\tZ.\t")},
        {7, 2, {}, 27, QStringLiteral("\t[.\t")}, // letters do not carry over
        {9, 2, {}, 2, QStringLiteral("\tb.\t")},
        {10, 1, {}, 3, QStringLiteral("\t\tc.")},
        {14, 2, {}, 4, QStringLiteral("\tiv.\t")},
        {15, 2, {}, 1994, QStringLiteral("\tMCMXCIV.\t")},
        {15, 2, {}, 4000, QStringLiteral("\t4000.\t")},
        {3, 2, QStringLiteral("dot.png"), 3, QStringLiteral("\t") + fffc + QStringLiteral("\t")},
        {1, 1, QStringLiteral("dot.png"), 3, QStringLiteral("\t\t") + fffc},
        {0, 2, {}, 1, std::nullopt},
        {1, 2, {}, 1, std::nullopt},
        {KXCSSListStyle::kInvalidValue, 2, {}, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " counter " << c.counter);
        KXCSSListStyle style;
        style.setType(c.type);
        style.setPosition(c.position);
        style.setImageName(c.image);
        EXPECT_EQ(style.prefixWithCounter(c.counter), c.expected);
    }
}

TEST(KXCSSListStyle, InitWithStylesStartsOutsideAtOne) {
    // Building from a dictionary, even an empty one, sets position 2 and first number 1. The
    // default constructor further down leaves both at 0.
    const KXCSSListStyle plain{QVariantMap()};
    EXPECT_EQ(plain.type(), 0);
    EXPECT_EQ(plain.position(), 2);
    EXPECT_EQ(plain.startingItemNumber(), 1);

    const KXCSSListStyle ordered(styles({{"list-style-type", "decimal"}}));
    EXPECT_EQ(ordered.type(), 3);
    EXPECT_EQ(ordered.prefixWithCounter(3), QStringLiteral("\t3.\t"));

    const KXCSSListStyle empty;
    EXPECT_EQ(empty.position(), 0);
    EXPECT_EQ(empty.startingItemNumber(), 0);
    EXPECT_TRUE(empty.imageName().isEmpty());
}

TEST(KXCSSListStyle, ReadsTheShorthand) {
    struct Case {
        QString value;
        qint64 type;
        qint64 position;
        QString image;
    };
    // In "circle inside disc" the first type word counts and the later one is ignored. A shorthand
    // without a position leaves the default of 2. Character entities in the image address are
    // decoded, so "a&amp;b.png" becomes "a&b.png".
    const Case cases[] = {
        {"square inside", 6, 1, {}},
        {"  Circle   OUTSIDE ", 2, 2, {}},
        {"decimal", 3, 2, {}},
        {"lower-roman inside", 14, 1, {}},
        {"circle inside disc", 2, 1, {}},
        {"url(dot.png) square", 6, 2, "dot.png"},
        // Keywords are case-blind; the image keeps the case of its file name.
        {"URL('Images/Dot.PNG') Disc Inside", 5, 1, "Images/Dot.PNG"},
        {"square url(\"a&amp;b.png\")", 6, 2, "a&b.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        // The separate type of "disc" is there to be overruled: rows such as "square inside" must
        // still give 6, not 5.
        const KXCSSListStyle style(styles({{"list-style", c.value}, {"list-style-type", "disc"}}));
        EXPECT_EQ(style.type(), c.type);
        EXPECT_EQ(style.position(), c.position);
        EXPECT_EQ(style.imageName(), c.image);
        EXPECT_FALSE(style.inherit());
    }
}

TEST(KXCSSListStyle, InheritOnlySetsTheFlag) {
    KXCSSListStyle style(styles({{"list-style-type", "square"}}));
    // Spaces around the word and its case do not matter. The type and position read earlier stay
    // as they were; only the flag records the inheritance.
    style.updateFromStyleDictionary(styles({{"list-style", " INHERIT "}}));
    EXPECT_TRUE(style.inherit());
    EXPECT_EQ(style.type(), 6);
    EXPECT_EQ(style.position(), 2);
}

TEST(KXCSSListStyle, ReadsTheSeparateProperties) {
    KXCSSListStyle style(styles({{"list-style-type", "upper-latin"},
                                 {"list-style-position", "inside"},
                                 {"list-style-image", "url('Bullet.PNG')"}}));
    EXPECT_EQ(style.type(), 7);
    EXPECT_EQ(style.position(), 1);
    EXPECT_EQ(style.imageName(), QStringLiteral("Bullet.PNG"));
    // Absent properties leave the fields; an image that is no URL leaves the image.
    style.updateFromStyleDictionary(styles({{"list-style-image", "none"}}));
    EXPECT_EQ(style.type(), 7);
    EXPECT_EQ(style.imageName(), QStringLiteral("Bullet.PNG"));
    // The property scan is case-sensitive ("URL(" is not read).
    style.updateFromStyleDictionary(styles({{"list-style-image", "URL(other.png)"}}));
    EXPECT_EQ(style.imageName(), QStringLiteral("Bullet.PNG"));
    // The closing bracket is missing, yet the name is read up to the end of the value, and the
    // entity for code 41 hex becomes "A".
    style.updateFromStyleDictionary(styles({{"list-style-image", "url(&#x41;.png"}}));
    EXPECT_EQ(style.imageName(), QStringLiteral("A.png"));
}

TEST(KXCSSListStyle, CopyKeepsTheMarkerButNotTheFirstNumber) {
    const KXCSSListStyle source(styles({{"list-style", "url(dot.png) square inside"}}));
    // Makes sure the source has a number other than 0, so that the 0 in the copy shows it was not
    // carried over.
    ASSERT_EQ(source.startingItemNumber(), 1);
    const auto copy = source.copy();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), &source);
    EXPECT_EQ(copy->type(), 6);
    EXPECT_EQ(copy->position(), 1);
    EXPECT_EQ(copy->imageName(), QStringLiteral("dot.png"));
    EXPECT_EQ(copy->startingItemNumber(), 0);
}

TEST(KXCSSListStyle, OrderedKinds) {
    for (qint64 type = 0; type <= 15; ++type) {
        KXCSSListStyle style;
        style.setType(type);
        // Types 3 and 4 are numbers, 7 to 10 letters, 14 and 15 Roman numerals. The rest,
        // including 0 and 1, do not count upwards.
        const bool ordered = type == 3 || type == 4 || (type >= 7 && type <= 10) || type >= 14;
        EXPECT_EQ(style.isOrdered(), ordered) << type;
    }
}

TEST(KXCSSListStyle, DescriptionNamesTypeAndPosition) {
    KXCSSListStyle style;
    style.setType(3);
    style.setPosition(2);
    // The address differs from run to run, so it is matched as any hexadecimal number while the
    // rest of the text must fit exactly.
    static const QRegularExpression pattern(
        QStringLiteral("^<KXCSSListStyle 0x[0-9a-f]+ type=3 position=2>$"));
    EXPECT_TRUE(pattern.match(style.description()).hasMatch()) << style.description().toStdString();
}

} // namespace kxcssliststyletest
