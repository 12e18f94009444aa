/*
 * Checks the layout sizes, screen classification, file-type answers and edition colour that
 * QEBConstants gives out. Tests of sizes install a DeviceProfile::Override and then query, so the
 * answer is worked out for that profile while the override is in scope. deviceType() behaves
 * differently: it keeps its first answer, and tests here expect 5 and 6 without a reset between
 * them, so they need separate processes. The colour tests go through the AppManager singleton,
 * whose edition flag outlives a single test.
 */
#include "src/util/QEBConstants.h"

#include "src/app/AppManager.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace qebconstantstest {

// Each metric has one value for the three phone profiles and one for the two tablet profiles. For
// example, bookWidthInList must give 60 on "phone-small", "phone" and "phone-large" alike, and 90
// on both tablets.
TEST(QEBConstants, MetricsPerIdiom) {
    const struct {
        const char* name;
        // A function pointer, not a value: the table is built before an override exists, so the
        // metric has to be called again inside each profile's loop.
        double (*metric)();
        double phone;
        double tablet;
    } cases[] = {
        {"bookWidthInList", QEBConstants::bookWidthInList, 60, 90},
        {"bookHeightInList", QEBConstants::bookHeightInList, 80, 120},
        {"cellMarginBookList", QEBConstants::cellMarginBookList, 16, 16},
        {"cellMargin", QEBConstants::cellMargin, 12, 20},
        {"cellHorizontalMargin", QEBConstants::cellHorizontalMargin, 10, 20},
        {"singleCellHorizontalMargin", QEBConstants::singleCellHorizontalMargin, 16, 24},
        {"singleCellRHMargin", QEBConstants::singleCellRHMargin, 16, 24},
        {"cellInterval", QEBConstants::cellInterval, 6, 8},
        {"avatarWidthInList", QEBConstants::avatarWidthInList, 36, 45},
        {"avatarFontSize", QEBConstants::avatarFontSize, 14, 16},
        {"avatarWidthInSingleTweet", QEBConstants::avatarWidthInSingleTweet, 36, 45},
        {"avavarLeftMarginInTweet", QEBConstants::avavarLeftMarginInTweet, 12, 20},
        {"avavarRightMarginInTweet", QEBConstants::avavarRightMarginInTweet, 12, 20},
        {"contentLeftMarginInTweet", QEBConstants::contentLeftMarginInTweet, 60, 85},
        {"contentRightMarginInTweet", QEBConstants::contentRightMarginInTweet, 16, 24},
        {"bottomToolbarHeightInTweet", QEBConstants::bottomToolbarHeightInTweet, 44, 44},
        {"timelineMinFontSize", QEBConstants::timelineMinFontSize, 12, 12},
        {"labelFontSize", QEBConstants::labelFontSize, 12, 14},
        {"labelFontLineHeight", QEBConstants::labelFontLineHeight, 16, 18},
        {"timelineFontSize", QEBConstants::timelineFontSize, 16, 18},
        {"timelineFontLineHeight", QEBConstants::timelineFontLineHeight, 24, 28},
    };
    for (const char* phone : {"phone-small", "phone", "phone-large"}) {
        // Lives for one pass of the loop, so the profile is in force for all the queries below and
        // gone before the next one is installed.
        const platform::DeviceProfile::Override device(QString::fromLatin1(phone));
        for (const auto& c : cases) {
            // All rows share one EXPECT line, so the trace has to name both the profile and the
            // metric for a failure to be located.
            SCOPED_TRACE(std::string(phone) + " " + c.name);
            EXPECT_EQ(c.metric(), c.phone);
        }
        // Compared as unsigned numbers, so these two stay out of the table, whose function
        // pointers return double.
        EXPECT_EQ(QEBConstants::pageCount(), 21u);
        EXPECT_EQ(QEBConstants::numOfLineInTimeline(), 4u);
    }
    for (const char* tablet : {"tablet", "tablet-large"}) {
        const platform::DeviceProfile::Override device(QString::fromLatin1(tablet));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(tablet) + " " + c.name);
            EXPECT_EQ(c.metric(), c.tablet);
        }
        EXPECT_EQ(QEBConstants::pageCount(), 30u);
        EXPECT_EQ(QEBConstants::numOfLineInTimeline(), 4u);
    }
}

// Shelf covers do not follow the phone and tablet split: "phone" shares 102 x 136 with the
// tablets, while the smaller and larger phones both get 80 x 108. That is why profiles are listed
// one by one here.
TEST(QEBConstants, ShelfCoverSize) {
    const struct {
        const char* profile;
        double width;
        double height;
    } cases[] = {
        {"phone", 102, 136}, // 750 x 1334 pixels
        {"phone-small", 80, 108}, {"phone-large", 80, 108},
        {"tablet", 102, 136},     {"tablet-large", 102, 136},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        const platform::DeviceProfile::Override device(QString::fromLatin1(c.profile));
        EXPECT_EQ(QEBConstants::bookWidthInShelf(), c.width);
        EXPECT_EQ(QEBConstants::bookHeightInShelf(), c.height);
    }
}

// The size is passed in, so no profile override is needed. Width and height are not
// interchangeable: 2048 x 1536 gives 6 but 1536 x 2048 gives 4. Sizes that match no other row's
// type, down to an empty 0 x 0, come out as 7.
TEST(QEBConstants, DeviceTypeOfScreenModes) {
    const struct {
        QSize pixels;
        qint32 type;
    } cases[] = {
        {{2048, 2732}, 6}, {{2048, 1536}, 6}, {{768, 1024}, 4},  {{1536, 2048}, 4},
        {{320, 480}, 5},   {{640, 960}, 5},   {{640, 1136}, 1},  {{320, 568}, 1},
        {{750, 1334}, 2},  {{1242, 2208}, 3}, {{1080, 1920}, 7}, {{0, 0}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixels.width());
        EXPECT_EQ(QEBConstants::deviceTypeForScreenMode(c.pixels), c.type);
    }
}

// The inner block ends the "phone-small" override before "tablet-large" is installed. A fresh
// classification would then be 6, as the large-tablet test below expects, yet the answer stays 5
// because the first one is kept. The test holds only if nothing in the process has asked for the
// type earlier.
TEST(QEBConstants, DeviceTypeIsWorkedOutOnce) {
    {
        const platform::DeviceProfile::Override device(QStringLiteral("phone-small"));
        EXPECT_EQ(QEBConstants::deviceType(), 5);
    }
    const platform::DeviceProfile::Override device(QStringLiteral("tablet-large"));
    EXPECT_EQ(QEBConstants::deviceType(), 5);
}

// On this phone a slide page takes the full width of the screen, 375 points.
TEST(QEBConstants, SlidePageWidthOnPhones) {
    const platform::DeviceProfile::Override device(QStringLiteral("phone"));
    EXPECT_EQ(QEBConstants::slidePageWidth(), 375);
}

// On a tablet the page is narrower than the screen: 512 of 768 points, which leaves 256 points of
// the host in view.
TEST(QEBConstants, SlidePageWidthOnTablets) {
    const platform::DeviceProfile::Override device(QStringLiteral("tablet"));
    EXPECT_EQ(QEBConstants::slidePageWidth(), 512);
}

TEST(QEBConstants, SlidePageWidthOnLargeTablets) {
    const platform::DeviceProfile::Override device(QStringLiteral("tablet-large"));
    // Checked before the width, so that a type kept from an earlier query shows up as such and not
    // merely as a wrong page width.
    EXPECT_EQ(QEBConstants::deviceType(), 6);
    EXPECT_EQ(QEBConstants::slidePageWidth(), 680);
}

// Matching ignores case, so "EPUB" and "Pdf" count as documents and "OTF" as a font, but it is
// otherwise exact: "epub " with a trailing space is refused, and an empty extension is neither
// kind.
TEST(QEBConstants, HandledExtensions) {
    const struct {
        const char* extension;
        bool document;
        bool font;
    } cases[] = {
        {"epub", true, false}, {"EPUB", true, false}, {"Pdf", true, false},
        {"txt", false, false}, {"", false, false},    {"ttf", false, true},
        {"OTF", false, true},  {"ttc", false, false}, {"epub ", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(QEBConstants::canHandletDocument(QString::fromLatin1(c.extension)), c.document);
        EXPECT_EQ(QEBConstants::canHandleFont(QString::fromLatin1(c.extension)), c.font);
    }
}

// Sets the edition itself both times, so the result does not depend on the flag's starting value.
// It leaves the shared manager in the team edition.
TEST(QEBConstants, ThemeColourPerEdition) {
    AppManager& manager = AppManager::sharedManager();
    manager.setCurrentIsTeamVesion(false);
    EXPECT_EQ(QEBConstants::themeMainColor(), QColor::fromRgb(217, 65, 78));
    manager.setCurrentIsTeamVesion(true);
    // QColor's equality also compares the colour model, so the team colour is converted to RGB
    // before it is compared. The alpha is then read from the unconverted colour.
    EXPECT_EQ(QEBConstants::themeMainColor().toRgb(), QColor::fromRgb(0, 153, 255));
    EXPECT_EQ(QEBConstants::themeMainColor().alphaF(), 1.0f);
}

// Switching the edition has two effects at different times: the edition notification is delivered
// within the call, while the colour notification waits until the event loop runs. Code that
// listens for the colour change must not expect it before reverseIsTeamVersion() returns.
TEST(QEBConstants, ReverseEditionAnnouncesTheColourLater) {
    AppManager& manager = AppManager::sharedManager();
    // The call under test toggles, so the expectations below hold only from the non-team edition;
    // any other start ends the test here.
    ASSERT_FALSE(manager.currentIsTeamVesion());
    std::vector<std::string> events;
    std::vector<QColor> themeColours;
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto edition =
        center.addObserver(QString::fromLatin1(QVMsgteamVesionChange), nullptr,
                           [&](const platform::Notification&) { events.push_back("edition"); });
    const auto theme =
        center.addObserver(QString::fromLatin1(QEBAppThemeColorChangedNotification), nullptr,
                           [&](const platform::Notification&) {
                               // Reads the colour inside the callback, to show that the new one is
                               // already in force when listeners are told.
                               themeColours.push_back(QEBConstants::themeMainColor().toRgb());
                               events.push_back("theme");
                           });

    QEBConstants::reverseIsTeamVersion();
    EXPECT_TRUE(manager.currentIsTeamVesion());
    EXPECT_EQ(QEBConstants::themeMainColor().toRgb(), QColor::fromRgb(0, 153, 255));
    // No events have been processed yet, so the colour notification must still be pending although
    // the colour itself has changed.
    EXPECT_EQ(events, std::vector<std::string>{"edition"});
    testsupport::processEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"edition", "theme"}));
    EXPECT_EQ(themeColours, std::vector<QColor>{QColor::fromRgb(0, 153, 255)});

    QEBConstants::reverseIsTeamVersion();
    EXPECT_EQ(QEBConstants::themeMainColor(), QColor::fromRgb(217, 65, 78));
    testsupport::processEvents();
    // Two switches with two notifications each give four events; the last recorded colour is the
    // non-team one again.
    EXPECT_EQ(events.size(), 4u);
    EXPECT_EQ(themeColours.back(), QColor::fromRgb(217, 65, 78));
}

} // namespace qebconstantstest
