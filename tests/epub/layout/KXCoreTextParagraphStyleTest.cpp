/*
 * Exercises a mutable paragraph style and its conversion to and from the platform's style. Values
 * set on it go out through createCTParagraphStyle and come back through the constructor that reads
 * a platform style, which also undoes the effect of the line height multiple on paragraph spacing.
 * A shared cache hands out one object for equal platform styles, also when several threads ask at
 * once. Further cases cover the CSS text written for a style, and the tab stop and text list
 * arrays, which a copy must not share with its source.
 */
#include "epub/layout/KXCoreTextParagraphStyle.h"

#include "epub/layout/KXCSSListStyle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace kxcoretextparagraphstyletest {

using platform::ParagraphAlignment;
using platform::WritingDirection;

TEST(KXCoreTextParagraphStyle, StartsWithTheDefaults) {
    const auto made = KXCoreTextParagraphStyle::defaultParagraphStyle();
    const KXCoreTextParagraphStyle constructed;
    // The factory function and the plain constructor must agree on every default, so both go
    // through the same checks.
    const KXCoreTextParagraphStyle* styles[] = {made.get(), &constructed};
    for (const KXCoreTextParagraphStyle* style : styles) {
        EXPECT_EQ(style->defaultTabInterval(), 36);
        EXPECT_EQ(style->alignment(), ParagraphAlignment::Natural);
        EXPECT_EQ(style->baseWritingDirection(), WritingDirection::Natural);
        for (double length : {style->firstLineHeadIndent(), style->paragraphSpacingBefore(),
                              style->paragraphSpacing(), style->headIndent(), style->listIndent(),
                              style->lineHeightMultiple(), style->minimumLineHeight(),
                              style->maximumLineHeight()}) {
            EXPECT_EQ(length, 0);
        }
        // Tab stops are optional and start out unset, which is not the same as an empty list.
        EXPECT_FALSE(style->tabStops());
        EXPECT_TRUE(style->textLists().isEmpty());
        EXPECT_TRUE(style->textBlocks().isEmpty());
    }
    // The first object is still alive, so a different address proves that each call makes a new
    // one and that changing it cannot alter the defaults for others.
    EXPECT_NE(made, KXCoreTextParagraphStyle::defaultParagraphStyle());
}

TEST(KXCoreTextParagraphStyle, MakesThePlatformStyle) {
    KXCoreTextParagraphStyle style;
    style.setAlignment(ParagraphAlignment::Justified);
    style.setFirstLineHeadIndent(24);
    style.setDefaultTabInterval(20);
    // Neither 0.1 nor 6.3 can be held exactly in binary, so passing through a 32-bit float leaves
    // a double that differs from the one set here. A value such as 6 would hide that step.
    style.setParagraphSpacing(0.1);
    style.setParagraphSpacingBefore(6.3);
    style.setHeadIndent(4);
    style.setListIndent(30);
    style.setBaseWritingDirection(WritingDirection::RightToLeft);
    style.setLineHeightMultiple(1.2);
    style.setMinimumLineHeight(10);
    style.setMaximumLineHeight(40);
    style.addTabStopAtPosition(50, ParagraphAlignment::Right);

    const platform::ParagraphStyle made = style.createCTParagraphStyle();
    EXPECT_EQ(made.alignment, ParagraphAlignment::Justified);
    EXPECT_EQ(made.firstLineHeadIndent, 24);
    EXPECT_EQ(made.defaultTabInterval, 20);
    // Spacing goes through 32-bit floats.
    EXPECT_EQ(made.paragraphSpacing, double(0.1f));
    EXPECT_EQ(made.paragraphSpacingBefore, double(6.3f));
    EXPECT_EQ(made.headIndent, 4);
    EXPECT_EQ(made.baseWritingDirection, WritingDirection::RightToLeft);
    EXPECT_EQ(made.lineHeightMultiple, 1.2);
    EXPECT_EQ(made.minimumLineHeight, 10);
    EXPECT_EQ(made.maximumLineHeight, 40);
    ASSERT_EQ(made.tabStops.size(), 1u);
    // A tab stop is added as position, then alignment, but the platform's struct lists the
    // alignment first.
    EXPECT_EQ(made.tabStops[0], (platform::TextTab{ParagraphAlignment::Right, 50}));
    // Never set here: they keep the platform's defaults.
    const platform::ParagraphStyle plain;
    EXPECT_EQ(made.tailIndent, plain.tailIndent);
    EXPECT_EQ(made.lineSpacing, plain.lineSpacing);
    EXPECT_EQ(made.lineBreakMode, plain.lineBreakMode);
}

TEST(KXCoreTextParagraphStyle, ReadsSpacingBackOutOfTheLineHeightMultiple) {
    struct Case {
        double multiple, spacing, before;
        double expectedSpacing, expectedBefore;
    };
    // Reading divides both spacings by the multiple: 12 / 1.5 = 8 and 6 / 1.5 = 4. A multiple of 0
    // must skip the division, so 12 and 6 come back unchanged. The last row, 10 / 2 = 5, also
    // checks that a spacing of 0 stays 0.
    const Case cases[] = {
        {1.5, 12, 6, 8, 4},
        {0, 12, 6, 12, 6},
        {2, 0, 10, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multiple);
        KXCoreTextParagraphStyle style;
        style.setLineHeightMultiple(c.multiple);
        style.setParagraphSpacing(c.spacing);
        style.setParagraphSpacingBefore(c.before);
        // All spacings in the table are exact as 32-bit floats, so any difference comes from the
        // division alone.
        const KXCoreTextParagraphStyle read(style.createCTParagraphStyle());
        EXPECT_DOUBLE_EQ(read.paragraphSpacing(), c.expectedSpacing);
        EXPECT_DOUBLE_EQ(read.paragraphSpacingBefore(), c.expectedBefore);
        // Only the spacings are adjusted; the multiple itself comes back as it was set.
        EXPECT_EQ(read.lineHeightMultiple(), c.multiple);
    }
}

TEST(KXCoreTextParagraphStyle, ReadingStartsFromThePlatformsValuesNotTheDefaults) {
    platform::ParagraphStyle platformStyle;
    platformStyle.headIndent = 7;
    platformStyle.tabStops = {{ParagraphAlignment::Center, 80}};
    const KXCoreTextParagraphStyle read(platformStyle);
    // The interval is compared with the platform's own value and not with the 36 that a newly made
    // style starts with.
    EXPECT_EQ(read.defaultTabInterval(), platformStyle.defaultTabInterval);
    EXPECT_EQ(read.headIndent(), 7);
    ASSERT_TRUE(read.tabStops());
    EXPECT_EQ(*read.tabStops(), platformStyle.tabStops);
    // The list indent is not taken from the platform style, so it stays 0.
    EXPECT_EQ(read.listIndent(), 0);
    // A platform style without tab stops reads back as unset rather than as an empty list.
    EXPECT_FALSE(KXCoreTextParagraphStyle(platform::ParagraphStyle()).tabStops());
}

TEST(KXCoreTextParagraphStyle, EqualPlatformStylesShareOneCachedStyle) {
    KXCoreTextParagraphStyle style;
    style.setHeadIndent(12);
    style.setAlignment(ParagraphAlignment::Center);
    const auto first = KXCoreTextParagraphStyle::paragraphStyleWithCTParagraphStyle(
        style.createCTParagraphStyle());
    const auto second = KXCoreTextParagraphStyle::paragraphStyleWithCTParagraphStyle(
        style.createCTParagraphStyle());
    // The two platform styles were made separately, so getting the same object back shows that the
    // lookup goes by their values.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->headIndent(), 12);
    // A difference in one field is enough to get another object.
    style.setHeadIndent(13);
    const auto other = KXCoreTextParagraphStyle::paragraphStyleWithCTParagraphStyle(
        style.createCTParagraphStyle());
    EXPECT_NE(first, other);
    // The key must come out the same for equal styles, or the cache would never find an entry
    // again.
    EXPECT_EQ(KXCoreTextParagraphStyle::niceKeyFromParagraghStyle(style.createCTParagraphStyle()),
              KXCoreTextParagraphStyle::niceKeyFromParagraghStyle(style.createCTParagraphStyle()));
}

TEST(KXCoreTextParagraphStyle, TheCacheHandsOutOneStyleAcrossThreads) {
    platform::ParagraphStyle platformStyle;
    // No other case here looks up this indent, so the threads compete over the first insertion as
    // well as over later lookups.
    platformStyle.firstLineHeadIndent = 33;
    // Holds the first style any thread receives, as the reference for the rest.
    std::atomic<const KXCoreTextParagraphStyle*> seen{nullptr};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                const auto style =
                    KXCoreTextParagraphStyle::paragraphStyleWithCTParagraphStyle(platformStyle);
                // This is reset on every pass because a failed exchange overwrites it with the
                // stored pointer.
                const KXCoreTextParagraphStyle* expected = nullptr;
                // The first exchange succeeds and stores its pointer. Later ones fail and load
                // that pointer into expected, so only a style other than the first is counted.
                // Counting in an atomic keeps the check itself free of races across the 800
                // lookups.
                if (!seen.compare_exchange_strong(expected, style.get()) &&
                    expected != style.get()) {
                    ++mismatches;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(KXCoreTextParagraphStyle, CssRepresentation) {
    struct Case {
        ParagraphAlignment alignment;
        double multiple;
        WritingDirection direction;
        std::optional<QString> expected;
    };
    // Natural alignment, natural direction and multiples of 0 or 1 write nothing, and when nothing
    // at all is written the answer is no value instead of an empty string. The parts come in a
    // fixed order: alignment, line height, direction. The double nearest to 1.255 lies slightly
    // below it, so two decimals give 1.25 and not 1.26.
    const Case cases[] = {
        {ParagraphAlignment::Natural, 0, WritingDirection::Natural, std::nullopt},
        {ParagraphAlignment::Natural, 1, WritingDirection::Natural, std::nullopt},
        {ParagraphAlignment::Center, 2, WritingDirection::RightToLeft,
         QStringLiteral("text-align:center;line-height:2.00em;direction:rtl;")},
        {ParagraphAlignment::Left, 0, WritingDirection::Natural,
         QStringLiteral("text-align:left;")},
        {ParagraphAlignment::Right, 1, WritingDirection::LeftToRight,
         QStringLiteral("text-align:right;direction:ltr;")},
        {ParagraphAlignment::Justified, 1.255, WritingDirection::Natural,
         QStringLiteral("text-align:justify;line-height:1.25em;")},
        {ParagraphAlignment::Natural, 1.5, WritingDirection::Natural,
         QStringLiteral("line-height:1.50em;")},
    };
    for (const Case& c : cases) {
        KXCoreTextParagraphStyle style;
        style.setAlignment(c.alignment);
        style.setLineHeightMultiple(c.multiple);
        style.setBaseWritingDirection(c.direction);
        EXPECT_EQ(style.cssStyleRepresentation(), c.expected);
    }
}

TEST(KXCoreTextParagraphStyle, TabStopsNeverReachBackIntoTheCallersList) {
    KXCoreTextParagraphStyle style;
    // A position that is not a number is dropped, and it must not leave an empty list behind
    // either.
    style.addTabStopAtPosition(std::nan(""), ParagraphAlignment::Left);
    EXPECT_FALSE(style.tabStops());
    style.addTabStopAtPosition(10, ParagraphAlignment::Left);
    ASSERT_TRUE(style.tabStops());
    EXPECT_EQ(style.tabStops()->size(), 1u);

    const std::vector<platform::TextTab> callers = {{ParagraphAlignment::Left, 20}};
    style.setTabStops(callers);
    // The style adds to its own array, so the caller's list keeps its single entry.
    style.addTabStopAtPosition(40, ParagraphAlignment::Right);
    EXPECT_EQ(callers.size(), 1u);
    EXPECT_EQ(style.tabStops()->size(), 2u);
    // Here the argument comes from the style itself, so setting it must not lose the entries while
    // they are being replaced.
    style.setTabStops(style.tabStops());
    EXPECT_EQ(style.tabStops()->size(), 2u);
}

TEST(KXCoreTextParagraphStyle, CopyHoldsTheSameListsInNewArrays) {
    KXCoreTextParagraphStyle style;
    style.setHeadIndent(9);
    style.setListIndent(18);
    style.setLineHeightMultiple(1.4);
    style.addTabStopAtPosition(30, ParagraphAlignment::Center);
    // Two separate list styles let the checks below tell order and identity apart.
    const auto outer = std::make_shared<KXCSSListStyle>();
    const auto inner = std::make_shared<KXCSSListStyle>();
    style.setTextLists({outer, inner});

    const auto copy = style.copy();
    EXPECT_EQ(copy->headIndent(), 9);
    EXPECT_EQ(copy->listIndent(), 18);
    EXPECT_EQ(copy->lineHeightMultiple(), 1.4);
    EXPECT_EQ(copy->tabStops(), style.tabStops());
    ASSERT_EQ(copy->textLists().size(), 2);
    // The copy has its own array but points to the same list style objects, so a change inside one
    // of those would show in both.
    EXPECT_EQ(copy->textLists()[0], outer);
    EXPECT_EQ(copy->textLists()[1], inner);

    // Adding a tab stop and replacing the lists on the copy must leave the source with its one tab
    // stop and two lists.
    copy->addTabStopAtPosition(60, ParagraphAlignment::Left);
    copy->setTextLists({inner});
    EXPECT_EQ(style.tabStops()->size(), 1u);
    EXPECT_EQ(style.textLists().size(), 2);
}

} // namespace kxcoretextparagraphstyletest
