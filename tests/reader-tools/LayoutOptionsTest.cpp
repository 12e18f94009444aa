// The layout options sheet's sections driven with touches: the line height and paragraph
// margin steps stop at the ends of -2..2 (also from a stored level outside them) and post one
// notification a tap; the text block buttons mark the stored type in the accent colour and
// store a new one, never the one already chosen.

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "reader-tools/EpubLinesMargin.h"
#include "reader-tools/EpubTextBlockStyle.h"
#include "tests/reader-tools/StyleSectionSupport.h"
#include "tests/ui/ReaderThemeSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace layoutoptionstest {

namespace {

using Key = ReaderManager::ReaderColorKey;
using readertheme::chrome;
using readertheme::inkOf;
using sectiontest::PostCounter;
using sectiontest::SectionTest;

using LayoutOptionsTest = SectionTest;

// The notification counted in all the tests here; both the level rows and the text block buttons
// post it.
const char* const kStyleChanged = ReaderManager::kReadStyleChangedNotification;

// One of the two rows of "-" / "+" and the level it steps.
struct Row {
    const char* name;
    // Member pointers let one test body drive either row; the buttons are fetched with
    // (section->*row.down)() and the level with (hub.*row.level)().
    VNSimpleBtn* (EpubLinesMargin::*down)() const;
    VNSimpleBtn* (EpubLinesMargin::*up)() const;
    qint64 (ReaderManager::*level)() const;
    void (ReaderManager::*setLevel)(qint64);
};

// The step test takes the entry that is not under test as "the other row", so it counts on exactly
// two entries here.
const Row kRows[] = {
    {"line height", &EpubLinesMargin::lineHeight_Down, &EpubLinesMargin::lineHeight_Up,
     &ReaderManager::lineHeightLv, &ReaderManager::setLineHeightLv},
    {"paragraph margin", &EpubLinesMargin::paraMargin_Down, &EpubLinesMargin::paraMargin_Up,
     &ReaderManager::paraMarginLv, &ReaderManager::setParaMarginLv},
};

TEST_F(LayoutOptionsTest, StepsStopAtTheEndsOfTheRangeAndPostOnceATap) {
    struct Case {
        // Each case gives the level stored before the section is made, the buttons' state on
        // opening, which button is tapped, and the level and buttons after the tap.
        qint64 stored;
        bool downEnabled;
        bool upEnabled;
        bool tapUp;
        qint64 after;
        bool downEnabledAfter;
        bool upEnabledAfter;
    };
    const Case cases[] = {
        {2, true, false, false, 1, true, true},    // one step down from the top
        {2, true, false, true, 2, true, false},    // "+" at the top takes no tap
        {-2, false, true, false, -2, false, true}, // "-" at the bottom takes no tap
        {-2, false, true, true, -1, true, true},
        {3, true, false, false, 2, true, false},  // a stored level above the range
        {-3, false, true, true, -2, false, true}, // and below it
        {0, true, true, true, 1, true, true},
    };
    ReaderManager& hub = ReaderManager::sharedManager();
    for (const Row& row : kRows) {
        // The loop variable is a reference into kRows, so comparing addresses tells which entry is
        // in use.
        const Row& other = &row == &kRows[0] ? kRows[1] : kRows[0];
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << row.name << " stored " << c.stored << (c.tapUp ? " +" : " -"));
            (hub.*row.setLevel)(c.stored);
            (hub.*other.setLevel)(0);
            // The levels are stored first, because the buttons' state on opening is checked
            // against them. Each case gets a new section and deletes it at the end, so no button
            // state carries over.
            auto* section = show(new EpubLinesMargin(QRectF(0, 100, 375, 10)));
            VNSimpleBtn* down = (section->*row.down)();
            VNSimpleBtn* up = (section->*row.up)();
            EXPECT_EQ(down->isEnabled(), c.downEnabled);
            EXPECT_EQ(up->isEnabled(), c.upEnabled);

            // Made after the levels are stored and the section is shown, so just the tap's own
            // posts are counted.
            const PostCounter posts(kStyleChanged);
            tap(c.tapUp ? up : down);
            EXPECT_EQ((hub.*row.level)(), c.after);
            // A level that did not move means a disabled button was tapped, and that must post
            // nothing. Storing 3 and ending at 2 is a change and posts once.
            EXPECT_EQ(posts.count(), c.after == c.stored ? 0 : 1);
            EXPECT_EQ(down->isEnabled(), c.downEnabledAfter);
            EXPECT_EQ(up->isEnabled(), c.upEnabledAfter);
            EXPECT_EQ((hub.*other.level)(), 0) << "the other level stays";
            EXPECT_TRUE((section->*other.down)()->isEnabled());
            EXPECT_TRUE((section->*other.up)()->isEnabled());
            delete section;
        }
    }
}

// The handler must step for its own two buttons alone. It is called directly with a button of the
// other row and with null, and neither may change the level or post.
TEST_F(LayoutOptionsTest, AnotherSenderOnlyRefreshesTheButtons) {
    ReaderManager& hub = ReaderManager::sharedManager();
    auto* section = show(new EpubLinesMargin(QRectF(0, 0, 375, 10)));
    // The level changes after the section is on screen. Finding "+" disabled at the end shows that
    // the buttons were brought up to date with the stored level.
    hub.setLineHeightLv(2);
    const PostCounter posts(kStyleChanged);
    section->ontapLineHeightBtn(section->paraMargin_Up());
    section->ontapLineHeightBtn(nullptr);
    EXPECT_EQ(hub.lineHeightLv(), 2);
    EXPECT_EQ(posts.count(), 0);
    EXPECT_FALSE(section->lineHeight_Up()->isEnabled());
}

TEST_F(LayoutOptionsTest, TheRowsFillTheirHalvesOnPhoneAndTablet) {
    struct Case {
        const char* profile;
        qreal width;
        qreal m;
        qreal r;
    };
    for (const Case& c : {Case{"phone", 375, 16, 44}, Case{"tablet", 320, 24, 48}}) {
        SCOPED_TRACE(c.profile);
        // The profile has to be in force before the section is made, as the margin and row height
        // differ by device. It lasts until the end of the loop body, after the section is deleted.
        const platform::DeviceProfile::Override profile{QString::fromLatin1(c.profile)};
        auto* section = show(new EpubLinesMargin(QRectF(0, 0, c.width, 10)));
        // The section is made 10 points high and must set its own height to two rows: 88 on the
        // phone, 96 on the tablet.
        EXPECT_EQ(section->bounds().height(), 2 * c.r);
        // On the phone 187.5 - 16 = 171.5. The right button starts at 187.5 and ends at 359, which
        // leaves the same margin of 16 on the right. On the tablet each half is 160 - 24 = 136.
        const qreal half = c.width / 2 - c.m;
        EXPECT_EQ(section->lineHeight_Down()->frame(), QRectF(c.m, 0, half, c.r));
        EXPECT_EQ(section->lineHeight_Up()->frame(), QRectF(c.width / 2, 0, half, c.r));
        EXPECT_EQ(section->paraMargin_Down()->frame(), QRectF(c.m, c.r, half, c.r));
        EXPECT_EQ(section->paraMargin_Up()->frame(), QRectF(c.width / 2, c.r, half, c.r));
        delete section;
    }
}

TEST_F(LayoutOptionsTest, TheLevelButtonsFollowTheNightTheme) {
    ReaderManager& hub = ReaderManager::sharedManager();
    hub.setIsReadingEpub(true);
    // At the top level "+" opens disabled, so one section shows both the text colour and the
    // disabled colour.
    hub.setLineHeightLv(2);
    auto* section = show(new EpubLinesMargin(QRectF(0, 0, 375, 10)));
    EXPECT_EQ(section->backgroundColor(), chrome(Key::ReaderColorKeyBackground));
    EXPECT_EQ(inkOf(section->lineHeight_Down()->imgView()->image()),
              chrome(Key::ReaderColorKeyText));
    EXPECT_EQ(inkOf(section->lineHeight_Up()->imgView()->image()),
              chrome(Key::ReaderColorKeyDisabled));
    // The section is already shown when the theme changes. The expected colours are asked for
    // again afterwards, so the existing buttons must have redrawn their pictures in the new
    // colours.
    hub.setReaderTheme(ReaderManager::kNightTheme);
    testsupport::processEvents();
    EXPECT_EQ(section->backgroundColor(), chrome(Key::ReaderColorKeyBackground));
    EXPECT_EQ(inkOf(section->paraMargin_Up()->imgView()->image()), chrome(Key::ReaderColorKeyText));
    EXPECT_EQ(inkOf(section->lineHeight_Up()->imgView()->image()),
              chrome(Key::ReaderColorKeyDisabled));
}

// ---- Text block ----

TEST_F(LayoutOptionsTest, TheStoredTextBlockOpensInTheAccentColour) {
    ReaderManager& hub = ReaderManager::sharedManager();
    // Type 1 is the large block; -1 is the small and 0 the medium one, as the last checks confirm.
    // The type is stored before the section is made, so it must be picked up on opening.
    hub.setTextBlockType(1);
    auto* section = show(new EpubTextBlockStyle(QRectF(0, 0, 375, 10)));
    EXPECT_TRUE(section->large()->isSelected());
    EXPECT_EQ(section->large()->label()->text(), QStringLiteral("宽"));
    EXPECT_EQ(section->large()->label()->textColor(), chrome(Key::ReaderColorKeyAccent));
    EXPECT_EQ(inkOf(section->large()->imgView()->image()), chrome(Key::ReaderColorKeyAccent));
    for (TextBlockOptionBtn* other : {section->small(), section->medium()}) {
        EXPECT_FALSE(other->isSelected());
        EXPECT_EQ(other->label()->textColor(), chrome(Key::ReaderColorKeyText));
        EXPECT_EQ(inkOf(other->imgView()->image()), chrome(Key::ReaderColorKeyText));
    }
    EXPECT_EQ(section->small()->tbType(), -1);
    EXPECT_EQ(section->medium()->tbType(), 0);
    EXPECT_EQ(section->large()->tbType(), 1);
}

TEST_F(LayoutOptionsTest, TappingABlockStoresItOnceAndTheChosenOneNotAgain) {
    ReaderManager& hub = ReaderManager::sharedManager();
    auto* section = show(new EpubTextBlockStyle(QRectF(0, 0, 375, 10)));
    // Nothing was stored in this test, so the section opens on type 0. The first tap below needs
    // that, as it must hit the block already chosen.
    ASSERT_TRUE(section->medium()->isSelected());
    {
        // This counter lives in its own block, so it is gone before the next one starts counting.
        const PostCounter posts(kStyleChanged);
        tap(section->medium());
        EXPECT_EQ(posts.count(), 0) << "the chosen block posts nothing";
        EXPECT_TRUE(section->medium()->isSelected());
    }
    const PostCounter posts(kStyleChanged);
    tap(section->small());
    EXPECT_EQ(hub.textBlockType(), -1);
    EXPECT_EQ(posts.count(), 1);
    EXPECT_TRUE(section->small()->isSelected());
    EXPECT_FALSE(section->medium()->isSelected());
    EXPECT_FALSE(section->large()->isSelected());
    EXPECT_EQ(section->small()->label()->textColor(), chrome(Key::ReaderColorKeyAccent));
    EXPECT_EQ(section->medium()->label()->textColor(), chrome(Key::ReaderColorKeyText));
    // The second tap on the small block finds it already chosen, so the count stays at the one
    // post of the first tap.
    tap(section->small());
    EXPECT_EQ(posts.count(), 1);
}

TEST_F(LayoutOptionsTest, TheTextBlocksKeepTheirColoursThroughAThemeChange) {
    ReaderManager& hub = ReaderManager::sharedManager();
    hub.setIsReadingEpub(true);
    auto* section = show(new EpubTextBlockStyle(QRectF(0, 0, 375, 10)));
    // Read before the theme changes, since the day colour has to be compared with the label
    // afterwards. The background follows the night theme while the label keeps this colour.
    const QColor dayText = chrome(Key::ReaderColorKeyText);
    hub.setReaderTheme(ReaderManager::kNightTheme);
    testsupport::processEvents();
    EXPECT_EQ(section->backgroundColor(), chrome(Key::ReaderColorKeyBackground));
    EXPECT_EQ(section->small()->label()->textColor(), dayText)
        << "the buttons colour themselves only when made or chosen";
}

TEST_F(LayoutOptionsTest, TheBlocksSpreadEvenlyOnPhoneAndTablet) {
    struct Case {
        const char* profile;
        qreal width;
        qreal m;
        QSizeF size;
        qreal pictureCenter;
    };
    for (const Case& c :
         {Case{"phone", 375, 16, {48, 62}, 24}, Case{"tablet", 320, 24, {48, 84}, 32}}) {
        SCOPED_TRACE(c.profile);
        const platform::DeviceProfile::Override profile{QString::fromLatin1(c.profile)};
        auto* section = show(new EpubTextBlockStyle(QRectF(0, 0, c.width, 10)));
        section->layoutIfNeeded();
        EXPECT_EQ(section->bounds().height(), c.size.height());
        // Three blocks 48 wide leave four equal gaps inside the margins. On the phone (375 - 32 -
        // 144) / 4 = 49.75, so the blocks start at 65.75, 163.5 and 261.25; the last ends at
        // 309.25, one gap before 359. On the tablet the gap is 32 and the starts are 56, 136 and
        // 216.
        const qreal a = (c.width - 2 * c.m - 3 * 48) / 4;
        EXPECT_EQ(section->small()->frame(), QRectF(QPointF(c.m + a, 0), c.size));
        EXPECT_EQ(section->medium()->frame(), QRectF(QPointF(c.m + 2 * a + 48, 0), c.size));
        EXPECT_EQ(section->large()->frame(), QRectF(QPointF(c.m + 3 * a + 96, 0), c.size));
        EXPECT_EQ(section->large()->imgView()->center().y(), c.pictureCenter);
        // The label sits under the picture, but its frame may overlap the picture's by a little
        // less than 4 points.
        EXPECT_GT(section->large()->label()->frame().top(),
                  section->large()->imgView()->frame().bottom() - 4);
        delete section;
    }
}

} // namespace

} // namespace layoutoptionstest
