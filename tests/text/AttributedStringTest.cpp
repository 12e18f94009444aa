/*
 * Exercises a text that carries attribute maps over ranges of characters, by building a short
 * string, changing it and comparing the runs that result. The helper runsOf flattens one key's
 * runs into pairs of range and text, with "-" where the key is absent, so one expectation checks
 * borders and values together. Ranges are a start and a length, not a start and an end. The tests
 * go through lookup, merging of equal neighbours, editing, copies that must not affect each other,
 * the kinds of value a map can hold, and the cost of lookups in a text with very many runs.
 */
#include "platform/text/AttributedString.h"
#include "platform/text/TextAttributeNames.h"

#include <gtest/gtest.h>

namespace attributedstringtest {

using namespace platform;

namespace {

const QString kColor = QStringLiteral("color");
const QString kLink = QStringLiteral("link");
const QString kSize = QStringLiteral("size");

// Adds nothing to its base: two instances differ only in identity, which is what the comparison of
// attachments further down needs.
struct Attachment : TextAttachment {};

// The runs as (range, value of one key or "-") for compact expectations.
std::vector<std::pair<TextRange, QString>> runsOf(const AttributedString& string,
                                                  const QString& key) {
    std::vector<std::pair<TextRange, QString>> runs;
    // The enumeration also reports stretches without the key, passing a null value, so the pairs
    // cover the whole text without gaps. The stop flag stays unnamed because this walk goes to the
    // end.
    string.enumerateAttribute(key, TextRange{0, string.length()},
                              [&](const AttributeValue* value, TextRange range, bool&) {
                                  // Text is tried first and anything else is read as a number, so
                                  // 3 and 3.0 both come out as "3". Use the helper only for keys
                                  // that hold text or numbers.
                                  QString text = QStringLiteral("-");
                                  if (value != nullptr && value->text() != nullptr) {
                                      text = *value->text();
                                  } else if (value != nullptr) {
                                      text = QString::number(value->toDouble());
                                  }
                                  runs.emplace_back(range, text);
                              });
    return runs;
}

using Runs = std::vector<std::pair<TextRange, QString>>;

} // namespace

TEST(AttributedString, AttributesAtAnIndexWithTheirRun) {
    AttributedString string(QStringLiteral("hello world"), {{kColor, QStringLiteral("red")}});
    // The link covers indexes 6 to 10, "world", and so cuts the single red run into {0, 6} and {6,
    // 5}.
    string.addAttribute(kLink, QUrl(QStringLiteral("https://example.com")), TextRange{6, 5});
    TextRange range;
    const AttributeMap& first = string.attributesAt(2, &range);
    // The run ends where the link starts, although the colour goes on: a run is a stretch where
    // the whole map is equal.
    EXPECT_EQ(range, (TextRange{0, 6}));
    EXPECT_EQ(first.size(), 1u);
    const AttributeMap& second = string.attributesAt(6, &range);
    EXPECT_EQ(range, (TextRange{6, 5}));
    EXPECT_EQ(*second.at(kLink).url(), QUrl(QStringLiteral("https://example.com")));
    // Outside the text: nothing, and an empty range at the index.
    EXPECT_TRUE(string.attributesAt(11, &range).empty());
    EXPECT_EQ(range, (TextRange{11, 0}));
    // The range argument may be left out, and a negative index gives an empty map just as one past
    // the end does.
    EXPECT_TRUE(string.attributesAt(-1).empty());
    // Index 3 lies inside the text but before the link, so null here means "not set" rather than
    // "out of range".
    EXPECT_EQ(string.attribute(kLink, 3), nullptr);
}

TEST(AttributedString, AdjacentRunsWithEqualAttributesMerge) {
    AttributedString string(QStringLiteral("abcdef"));
    string.addAttribute(kColor, QStringLiteral("red"), TextRange{0, 2});
    string.addAttribute(kColor, QStringLiteral("red"), TextRange{4, 2});
    // Red over 0 to 1, nothing over 2 to 3 and red over 4 to 5: the equal outer runs stay apart
    // because the bare one lies between them.
    EXPECT_EQ(string.runCount(), 3);
    string.addAttribute(kColor, QStringLiteral("red"), TextRange{2, 2});
    // Filling the gap makes the middle equal to both neighbours, so the merge has to work to the
    // left and to the right.
    EXPECT_EQ(string.runCount(), 1);
    // Numbers compare by value across kinds; a font by what it describes.
    string.addAttribute(kSize, 1, TextRange{0, 3});
    string.addAttribute(kSize, 1.0, TextRange{3, 3});
    EXPECT_EQ(string.runCount(), 1);
    string.addAttribute(kSize, true, TextRange{0, 1});
    // true compares equal to 1, so setting it on the first character leaves no border behind.
    EXPECT_EQ(string.runCount(), 1);
    string.removeAttribute(kSize, TextRange{0, 6});
    string.removeAttribute(kColor, TextRange{0, 6});
    // Text without attributes still forms one run with an empty map; only an empty text has none.
    EXPECT_EQ(string.runCount(), 1);
    EXPECT_TRUE(string.attributesAt(0).empty());
}

TEST(AttributedString, LongestEffectiveRangeSpansRunsWithTheSameValue) {
    AttributedString string(QStringLiteral("0123456789"), {{kColor, QStringLiteral("red")}});
    // With the next line this gives the runs {0, 3}, {3, 2}, {5, 2} and {7, 3}, all red, with size
    // 10 in the second and 12 in the third.
    string.addAttribute(kSize, 10, TextRange{3, 2});
    string.addAttribute(kSize, 12, TextRange{5, 2});
    TextRange range;
    // The colour is the same over all three runs.
    string.attribute(kColor, 5, &range, TextRange{0, 10});
    EXPECT_EQ(range, (TextRange{0, 10}));
    // The last argument limits the search: red reaches further on both sides, but the answer is
    // cut to indexes 2 to 6.
    string.attribute(kColor, 5, &range, TextRange{2, 5});
    EXPECT_EQ(range, (TextRange{2, 5}));
    // Without a limit the range is that of the run at the index, {5, 2}, and is not extended over
    // neighbours with the same colour.
    string.attribute(kColor, 5, &range);
    EXPECT_EQ(range, (TextRange{5, 2}));
    // Absence is a value too.
    EXPECT_EQ(string.attribute(kSize, 8, &range, TextRange{0, 10}), nullptr);
    // Size is missing from index 7 to the end. The bare stretch at 0 to 2 does not count, since
    // the sized runs separate it from index 8.
    EXPECT_EQ(range, (TextRange{7, 3}));
    // Asked for the whole map instead of one key, the search stops at the first difference in any
    // attribute, so size 10 bounds it at 3 and 5.
    string.attributesAt(4, &range, TextRange{0, 10});
    EXPECT_EQ(range, (TextRange{3, 2}));
}

TEST(AttributedString, SetReplacesAllAttributesOverARange) {
    AttributedString string(QStringLiteral("abcdef"), {{kColor, QStringLiteral("red")}});
    // Unlike addAttribute, this drops what was there: indexes 1 and 2 lose their red and keep only
    // the size.
    string.setAttributes({{kSize, 3}}, TextRange{1, 2});
    EXPECT_EQ(runsOf(string, kColor), (Runs{{{0, 1}, QStringLiteral("red")},
                                            {{1, 2}, QStringLiteral("-")},
                                            {{3, 3}, QStringLiteral("red")}}));
    EXPECT_EQ(runsOf(string, kSize), (Runs{{{0, 1}, QStringLiteral("-")},
                                           {{1, 2}, QStringLiteral("3")},
                                           {{3, 3}, QStringLiteral("-")}}));
    // Ranges past the end are clipped.
    string.setAttributes({}, TextRange{4, 100});
    // {4, 100} is cut to indexes 4 and 5, which end up with no attributes, and the text does not
    // grow.
    EXPECT_EQ(string.attributesAt(5).size(), 0u);
    EXPECT_EQ(string.length(), 6);
}

TEST(AttributedString, AppendingAndReplacingKeepTheRuns) {
    AttributedString string(QStringLiteral("abc"), {{kColor, QStringLiteral("red")}});
    string.append(QStringLiteral("def"), {{kColor, QStringLiteral("blue")}});
    // The appended "gh" has the same blue as "def" before it, so the two join into {3, 5}.
    string.append(AttributedString(QStringLiteral("gh"), {{kColor, QStringLiteral("blue")}}));
    EXPECT_EQ(string.string(), QStringLiteral("abcdefgh"));
    EXPECT_EQ(runsOf(string, kColor),
              (Runs{{{0, 3}, QStringLiteral("red")}, {{3, 5}, QStringLiteral("blue")}}));
    // Plain replacement text takes the attributes of the first replaced character.
    string.replaceCharacters(TextRange{2, 3}, QStringLiteral("XYZW"));
    // The range {2, 3} is "cde", which starts in red and ends in blue. The four new characters
    // take the red of "c", so red grows to 2 + 4 = 6 and blue shrinks to "fgh".
    EXPECT_EQ(string.string(), QStringLiteral("abXYZWfgh"));
    EXPECT_EQ(runsOf(string, kColor),
              (Runs{{{0, 6}, QStringLiteral("red")}, {{6, 3}, QStringLiteral("blue")}}));
    // An insertion takes those of the character before it.
    string.replaceCharacters(TextRange{6, 0}, QStringLiteral("++"));
    // Index 6 is the border between red and blue. The character before it is red, so the red run
    // becomes 6 + 2 = 8 long.
    EXPECT_EQ(runsOf(string, kColor),
              (Runs{{{0, 8}, QStringLiteral("red")}, {{8, 3}, QStringLiteral("blue")}}));
    string.insert(0, AttributedString(QStringLiteral(">"), {{kColor, QStringLiteral("green")}}));
    // The text is now ">abXYZW++fgh", and indexes 1 to 8 are exactly the red run. Removing it must
    // leave green and blue side by side with their ranges moved up.
    string.deleteCharacters(TextRange{1, 8});
    EXPECT_EQ(string.string(), QStringLiteral(">fgh"));
    EXPECT_EQ(runsOf(string, kColor),
              (Runs{{{0, 1}, QStringLiteral("green")}, {{1, 3}, QStringLiteral("blue")}}));
    string.deleteCharacters(TextRange{0, 4});
    EXPECT_TRUE(string.isEmpty());
    EXPECT_EQ(string.runCount(), 0);
    // A string appended to itself.
    AttributedString twice(QStringLiteral("ab"), {{kColor, QStringLiteral("red")}});
    // Source and target are one object here, so the append must not read runs or text that it has
    // already extended.
    twice.append(twice);
    EXPECT_EQ(twice.string(), QStringLiteral("abab"));
    EXPECT_EQ(twice.runCount(), 1);
}

TEST(AttributedString, TextContinuingTheLastRunTakesItsAttributes) {
    AttributedString string;
    // There is no last run to continue in an empty string, so the text starts a run with an empty
    // map.
    string.appendContinuingLastRun(QStringLiteral("a"));
    EXPECT_EQ(string.runCount(), 1);
    EXPECT_TRUE(string.attributesAt(0).empty());
    string.append(QStringLiteral("bc"), {{kColor, QStringLiteral("red")}});
    // A copy made before keeps its own text.
    const AttributedString before = string.mutableCopy();
    string.appendContinuingLastRun(QStringLiteral("\n"));
    EXPECT_EQ(string.string(), QStringLiteral("abc\n"));
    EXPECT_EQ(before.string(), QStringLiteral("abc"));
    // The newline joins the red run instead of opening a third one, giving {1, 3}.
    EXPECT_EQ(string.runCount(), 2);
    EXPECT_EQ(runsOf(string, kColor),
              (Runs{{{0, 1}, QStringLiteral("-")}, {{1, 3}, QStringLiteral("red")}}));
    // The same as appending with the last character's attributes.
    AttributedString appended = before.mutableCopy();
    // The attributes come from the very string being appended to. The index length - 1 needs a
    // text that is not empty; here it is 2.
    appended.append(QStringLiteral("\n"), appended.attributesAt(appended.length() - 1));
    EXPECT_EQ(appended, string);
}

TEST(AttributedString, SubstringsAndCopiesAreIndependent) {
    AttributedString string(QStringLiteral("abcdefgh"), {{kColor, QStringLiteral("red")}});
    string.addAttribute(kSize, 2, TextRange{3, 3});
    // Ranges are counted anew from the start of the part: the size at 3 to 5 is found at 1 to 3,
    // since the cut starts at 2.
    const AttributedString part = string.substring(TextRange{2, 5});
    EXPECT_EQ(part.string(), QStringLiteral("cdefg"));
    EXPECT_EQ(runsOf(part, kSize), (Runs{{{0, 1}, QStringLiteral("-")},
                                         {{1, 3}, QStringLiteral("2")},
                                         {{4, 1}, QStringLiteral("-")}}));
    AttributedString copy = string.mutableCopy();
    copy.addAttribute(kColor, QStringLiteral("blue"), TextRange{0, 8});
    EXPECT_EQ(*string.attribute(kColor, 0)->text(), QStringLiteral("red"));
    EXPECT_EQ(*copy.attribute(kColor, 0)->text(), QStringLiteral("blue"));
    EXPECT_FALSE(copy == string);
    // Equality looks at the text and its attributes, so a substring over the full length equals
    // its source although it is another object.
    EXPECT_TRUE(string.substring(TextRange{0, 8}) == string);
    // A start beyond the end, 9 in a text of 8, gives an empty string rather than an error.
    EXPECT_TRUE(string.substring(TextRange{9, 2}).isEmpty());
}

// Attributes added over a range change this text only: the strings its runs came from, copies
// made before and the parts of a run outside the range keep what they had.
TEST(AttributedString, AddedAttributesLeaveEveryOtherHolderAsItWas) {
    const AttributedString source(QStringLiteral("abc"), {{kColor, QStringLiteral("red")}});
    AttributedString target;
    target.append(source);
    target.append(QStringLiteral("def"), {{kColor, QStringLiteral("green")}});
    // The range crosses the border between red and green, so the size is added to two runs with
    // different maps. Read by the key alone it is still one stretch.
    target.addAttribute(kSize, 1, TextRange{0, 6});
    EXPECT_EQ(source.attribute(kSize, 0), nullptr);
    EXPECT_EQ(runsOf(target, kSize), (Runs{{{0, 6}, QStringLiteral("1")}}));

    const AttributedString before = target;
    target.addAttribute(kSize, 2, TextRange{1, 4});
    // Size 2 covers 1 to 4 and the link 4 to 5, so they overlap only at index 4. The ranges are
    // uneven on purpose of the check: borders fall at 1, 3, 4 and 5.
    target.addAttributes({{kLink, QStringLiteral("x")}}, TextRange{4, 2});
    EXPECT_EQ(runsOf(before, kSize), (Runs{{{0, 6}, QStringLiteral("1")}}));
    EXPECT_EQ(runsOf(before, kLink), (Runs{{{0, 6}, QStringLiteral("-")}}));
    EXPECT_EQ(runsOf(target, kSize), (Runs{{{0, 1}, QStringLiteral("1")},
                                           {{1, 4}, QStringLiteral("2")},
                                           {{5, 1}, QStringLiteral("1")}}));
    EXPECT_EQ(runsOf(target, kLink),
              (Runs{{{0, 4}, QStringLiteral("-")}, {{4, 2}, QStringLiteral("x")}}));
    EXPECT_EQ(runsOf(target, kColor),
              (Runs{{{0, 3}, QStringLiteral("red")}, {{3, 3}, QStringLiteral("green")}}));

    // Setting the same value again merges the runs it had split.
    target.addAttribute(kSize, 1, TextRange{0, 6});
    EXPECT_EQ(runsOf(target, kSize), (Runs{{{0, 6}, QStringLiteral("1")}}));
    EXPECT_EQ(runsOf(before, kSize), (Runs{{{0, 6}, QStringLiteral("1")}}));
}

TEST(AttributedString, EnumeratesRunsOfOneKeyAndStops) {
    AttributedString string(QStringLiteral("0123456789"));
    string.addAttribute(kColor, QStringLiteral("red"), TextRange{2, 3});
    // Colour covers 2 to 4 and size 3 to 7, so the runs are {0, 2}, {2, 1}, {3, 2}, {5, 3} and {8,
    // 2}. Enumerating the colour alone must not show the borders that size makes.
    string.addAttribute(kSize, 1, TextRange{3, 5});
    EXPECT_EQ(runsOf(string, kColor), (Runs{{{0, 2}, QStringLiteral("-")},
                                            {{2, 3}, QStringLiteral("red")},
                                            {{5, 5}, QStringLiteral("-")}}));
    int visits = 0;
    string.enumerateAttributes(TextRange{1, 8},
                               [&](const AttributeMap&, TextRange range, bool& stop) {
                                   ++visits;
                                   if (visits == 1) {
                                       // The first run is {0, 2}, but the walk starts at 1, so the
                                       // callback gets it cut to {1, 1}.
                                       EXPECT_EQ(range, (TextRange{1, 1}));
                                   }
                                   // Setting the flag on the second visit ends the walk. Without
                                   // it the range {1, 8} would take five visits.
                                   stop = visits == 2;
                               });
    EXPECT_EQ(visits, 2);
}

TEST(AttributedString, ValuesOfEveryKind) {
    const auto attachment = std::make_shared<Attachment>();
    // The third callback is the one read back as the width, 30, further down.
    const auto delegate = std::make_shared<const RunDelegate>(
        [] { return 10.0; }, [] { return 2.0; }, [] { return 30.0; });
    struct Block {};
    const auto block = std::make_shared<Block>();
    ParagraphStyle style;
    style.alignment = ParagraphAlignment::Justified;
    const AttributeMap attributes{
        {QStringLiteral("colour"), QColor(Qt::red)},
        {QStringLiteral("point"), QPointF(-1, -1)},
        {QStringLiteral("insets"), EdgeInsets{1, 2, 3, 4}},
        {QStringLiteral("shadows"), ShadowList{Shadow{Qt::black, QSizeF(1, 1), 2}}},
        {QStringLiteral("map"), QVariantMap{{QStringLiteral("anchor"), 12}}},
        {QStringLiteral("blocks"), makeSharedObjectList(std::vector{block})},
        {TextAttributeName::attachment, attachment},
        {TextAttributeName::runDelegate, delegate},
        {TextAttributeName::paragraphStyle, style},
    };
    AttributedString string(QStringLiteral("x"), attributes);
    const AttributeMap& read = string.attributesAt(0);
    EXPECT_EQ(*read.at(QStringLiteral("point")).point(), QPointF(-1, -1));
    EXPECT_EQ(read.at(QStringLiteral("insets")).insets()->bottom, 3);
    EXPECT_EQ(read.at(QStringLiteral("shadows")).shadows()->front().blur, 2);
    EXPECT_EQ(read.at(QStringLiteral("map")).map()->value(QStringLiteral("anchor")).toInt(), 12);
    EXPECT_EQ(sharedObjectsOf<Block>(*read.at(QStringLiteral("blocks")).objects()).front(), block);
    // The list remembers the type of its objects: asked for another type it gives an empty list
    // instead of casting.
    EXPECT_TRUE(sharedObjectsOf<Attachment>(*read.at(QStringLiteral("blocks")).objects()).empty());
    EXPECT_EQ(read.at(TextAttributeName::attachment).attachment(), attachment);
    EXPECT_EQ(read.at(TextAttributeName::runDelegate).runDelegate()->width(), 30);
    EXPECT_EQ(read.at(TextAttributeName::paragraphStyle).paragraphStyle()->alignment,
              ParagraphAlignment::Justified);
    // An accessor for the wrong kind returns null, which runsOf relies on to tell text from
    // numbers.
    EXPECT_EQ(read.at(QStringLiteral("colour")).text(), nullptr);

    // Shared objects compare by identity, paragraph styles by their settings.
    const auto otherBlock = std::make_shared<Block>();
    // Block has no members, so only the identity of the objects can make these lists differ.
    EXPECT_FALSE(AttributeValue(makeSharedObjectList(std::vector{block})) ==
                 AttributeValue(makeSharedObjectList(std::vector{otherBlock})));
    EXPECT_FALSE(AttributeValue(attachment) == AttributeValue(std::make_shared<Attachment>()));
    EXPECT_TRUE(AttributeValue(style) == AttributeValue(ParagraphStyle(style)));
    EXPECT_FALSE(AttributeValue(style) == AttributeValue(ParagraphStyle()));
}

TEST(AttributedString, LookupsStayFastWithManyRuns) {
    // Every other character styled differently: 100,000 runs. Looking each one up must not
    // walk the runs, or this takes minutes instead of milliseconds.
    const qsizetype length = 200000;
    AttributedString string(QString(length, QLatin1Char('x')));
    // Each even index gets a number of its own and the odd ones stay bare, so no two neighbours
    // are equal and nothing merges: there are as many runs as characters.
    for (qsizetype i = 0; i < length; i += 2) {
        string.addAttribute(kSize, qint64(i), TextRange{i, 1});
    }
    EXPECT_EQ(string.runCount(), length);
    qint64 sum = 0;
    for (qsizetype i = 0; i < length; i += 2) {
        sum += string.attribute(kSize, i)->toInteger();
    }
    // The even numbers 0 to 199,998 add up to 99,999 * 100,000 = 9,999,900,000, which is why the
    // sum is kept in 64 bits. A lookup that hit the wrong run would change it.
    EXPECT_EQ(sum, qint64(length / 2 - 1) * (length / 2));
}

} // namespace attributedstringtest
