#include "platform/text/ParagraphStyle.h"

#include <gtest/gtest.h>

namespace paragraphstyletest {

using platform::ParagraphAlignment;
using platform::ParagraphStyle;
using platform::TextTab;

namespace {

// A list item's stops: its marker ends at 22, its text starts at 27.
ParagraphStyle listItemStyle() {
    ParagraphStyle style;
    style.tabStops = {TextTab{ParagraphAlignment::Right, 22},
                      TextTab{ParagraphAlignment::Left, 27}};
    style.defaultTabInterval = 36;
    return style;
}

} // namespace

TEST(ParagraphStyle, TabStopsAfterAPositionKeepTheirAlignment) {
    const ParagraphStyle style = listItemStyle();
    struct Case {
        double x;
        TextTab expected;
    };
    const Case cases[] = {
        {0, {ParagraphAlignment::Right, 22}}, {21.9, {ParagraphAlignment::Right, 22}},
        {22, {ParagraphAlignment::Left, 27}}, {22 - 1e-9, {ParagraphAlignment::Left, 27}},
        {27, {ParagraphAlignment::Left, 36}}, {36 - 1e-9, {ParagraphAlignment::Left, 72}},
        {40, {ParagraphAlignment::Left, 72}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(style.tabStopAfter(c.x), c.expected);
        EXPECT_DOUBLE_EQ(style.nextTabStop(c.x), c.expected.location);
    }
    EXPECT_DOUBLE_EQ(ParagraphStyle().nextTabStop(1), ParagraphStyle::kFallbackTabInterval);
}

TEST(ParagraphStyle, TabAdvancesEndRightAlignedTextAtItsStop) {
    const ParagraphStyle style = listItemStyle();
    struct Case {
        double x;
        double following;
        double advance;
    };
    const Case cases[] = {
        {0, 5.6, 16.4},             // a bullet ends at 22
        {0, 16, 6},                 // so does a full-width one
        {0, 30, 0},                 // a marker wider than the room starts at the pen
        {22, 200, 5},               // the item text starts at the left stop whatever its width
        {22 - 1e-9, 200, 5 + 1e-9}, // also when the marker ended a rounding error short
        {30, 8, 6},                 // past the stops: the next default interval, left-aligned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " + " << c.following);
        EXPECT_DOUBLE_EQ(style.tabAdvance(c.x, c.following), c.advance);
    }
    ParagraphStyle centred;
    centred.tabStops = {TextTab{ParagraphAlignment::Center, 50}};
    EXPECT_DOUBLE_EQ(centred.tabAdvance(10, 20), 30);
}

} // namespace paragraphstyletest
