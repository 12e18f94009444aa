// The small controls of the reader's chrome: the image button and its tints, the read-aloud
// and search buttons, the battery gauge with its clock, and the top bar's buttons and places.

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "reader-tools/ReadBatteryAndTime.h"
#include "reader-tools/ReaderAudioBtn.h"
#include "reader-tools/ReaderNavigationBar.h"
#include "reader-tools/ReaderSearchBtn.h"
#include "reader-tools/VNSimpleBtn.h"
#include "tests/ui/ReaderThemeSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "util/QEBConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace readerchrometest {

namespace {

using Key = ReaderManager::ReaderColorKey;
using platform::Image;
using readertheme::chrome;
using readertheme::inkOf;
using readertheme::ReaderThemeTest;

const QString kBackImage = QString::fromLatin1(ReaderNavigationBar::kBackImageName);

// Puts the status bar's orientation back when the test ends.
class Orientation {
public:
    // The initialiser reads the old orientation before the body sets the new one; in the other
    // order the destructor would put the test's own value back.
    explicit Orientation(platform::Application::Orientation orientation)
        : before_(platform::Application::shared().statusBarOrientation()) {
        platform::Application::shared().setStatusBarOrientation(orientation);
    }
    ~Orientation() { platform::Application::shared().setStatusBarOrientation(before_); }

private:
    platform::Application::Orientation before_;
};

// ---- The image button ----

TEST_F(ReaderThemeTest, ADisabledButtonKeepsTheInactiveTintUntilEnabled) {
    ReaderManager::sharedManager().setIsReadingEpub(true);
    VNSimpleBtn button(QRectF(0, 0, 40, 30), Image::named(kBackImage));
    ASSERT_NE(button.imgView(), nullptr);
    button.setEnabled(false);
    EXPECT_EQ(inkOf(button.imgView()->image()), chrome(Key::ReaderColorKeyDisabled));
    // Red is asked for while the button is disabled, so the picture must not change now. The check
    // after enabling shows that the request is not kept for later either: the picture takes the
    // theme's text colour, not red.
    button.setTintColor(Qt::red);
    EXPECT_EQ(inkOf(button.imgView()->image()), chrome(Key::ReaderColorKeyDisabled))
        << "a theme binding does not recolour a disabled button";
    button.setEnabled(true);
    EXPECT_EQ(inkOf(button.imgView()->image()), chrome(Key::ReaderColorKeyText));

    button.setTintColor(Qt::red);
    // The button is already enabled here and red was applied just before. Only the step from
    // disabled to enabled brings the text colour back, so this call has to leave the red alone.
    button.setEnabled(true);
    EXPECT_EQ(inkOf(button.imgView()->image()), QColor(Qt::red))
        << "enabling an enabled button tints nothing";
    button.setTintColor(QColor());
    EXPECT_EQ(inkOf(button.imgView()->image()), QColor(Qt::red)) << "no colour, no change";
}

TEST_F(ReaderThemeTest, APressedButtonDimsAndItsPictureStaysCentred) {
    VNSimpleBtn button(QRectF(0, 0, 40, 30), Image::named(kBackImage));
    button.setHighlighted(true);
    EXPECT_DOUBLE_EQ(button.alpha(), VNSimpleBtn::kHighlightedAlpha);
    button.setHighlighted(false);
    EXPECT_DOUBLE_EQ(button.alpha(), 1);
    // The picture's centre is in the button's own coordinates, so the origin (10, 10) plays no
    // part: 60 / 2 = 30 and 50 / 2 = 25. The new frame reaches the picture through layout, which
    // is run before the centre is read.
    button.setFrame(QRectF(10, 10, 60, 50));
    button.layoutIfNeeded();
    EXPECT_EQ(button.imgView()->center(), QPointF(30, 25));

    // A button made without a picture has no image view. The two calls that follow would normally
    // retint that view, so they must cope with null; the test passes by getting through them.
    VNSimpleBtn bare(QRectF(0, 0, 40, 30));
    EXPECT_EQ(bare.imgView(), nullptr);
    bare.setEnabled(false);
    bare.setTintColor(Qt::red);
}

// ---- Read-aloud and search buttons ----

TEST_F(ReaderThemeTest, TheReadAloudButtonShowsItsOwnPictureAgainForNone) {
    // The reading flag and the night theme are set before the button is made, because its tint is
    // checked straight after creation, with no update call between.
    ReaderManager::sharedManager().setIsReadingEpub(true);
    ReaderManager::sharedManager().setReaderTheme(ReaderManager::kNightTheme);
    auto button = ReaderAudioBtn::buttonWithType(platform::Button::Type::System);
    EXPECT_EQ(button->tintColor(), chrome(Key::ReaderColorKeyText));
    const Image own = button->imageForState(platform::Control::StateNormal);
    ASSERT_FALSE(own.isNull());
    EXPECT_TRUE(own.isTemplate());

    const Image other = Image::filled(Qt::green, QSizeF(24, 24));
    // The button keeps a template form of the picture it is given, so what it shows is compared
    // with btnImage() and not with `other`.
    button->setBtnImage(other);
    EXPECT_TRUE(button->btnImage().isTemplate());
    EXPECT_EQ(button->imageForState(platform::Control::StateNormal), button->btnImage());
    // A null picture is stored as null, yet the button shows the picture it was created with. The
    // getter and the displayed image therefore differ in this state.
    button->setBtnImage(Image());
    EXPECT_TRUE(button->btnImage().isNull());
    EXPECT_EQ(button->imageForState(platform::Control::StateNormal), own);

    ReaderManager::sharedManager().setReaderTheme(1);
    // The tint is brought up to date by this call, and the expected colour is looked up after the
    // theme change, so a tint left over from night would not match.
    button->updateTextColor();
    EXPECT_EQ(button->tintColor(), chrome(Key::ReaderColorKeyText));
}

TEST_F(ReaderThemeTest, ThePictureSitsInACentredSquareWhateverTheFrame) {
    ReaderSearchBtn search(QRectF(0, 0, 40, 30));
    EXPECT_EQ(search.btnImg().qimage(),
              Image::named(QString::fromLatin1(ReaderSearchBtn::kSearchImageName)).qimage());
    EXPECT_EQ(search.imageForState(platform::Control::StateNormal).qimage(),
              search.btnImg().qimage());
    search.layoutIfNeeded();
    // The insets leave a square of 24 points: 40 - 8 - 8 across and 30 - 3 - 3 down.
    EXPECT_EQ(search.contentEdgeInsets(), platform::EdgeInsets(3, 8, 3, 8));
    search.setFrame(QRectF(0, 0, 48, 44));
    search.layoutIfNeeded();
    // The same 24-point square in the larger frame: 48 - 12 - 12 across and 44 - 10 - 10 down.
    // Insets left from the first layout would give 32 by 38.
    EXPECT_EQ(search.contentEdgeInsets(), platform::EdgeInsets(10, 12, 10, 12));
}

// ---- Battery and clock ----

TEST(ReadBatteryAndTimeTest, TheLevelBarIsTwentyPointsAtAFullCharge) {
    // The stored level drops the sign, and the bar is 20 times that value but at most 20 wide. So
    // -0.25 is stored as 0.25 and draws 5 points, while 1.5 is stored unchanged and draws 20, not
    // 30.
    const struct {
        double level;
        double stored;
        double width;
    } cases[] = {
        {0.5, 0.5, 10},   {1, 1, 20},     {0, 0, 0},
        {0.05, 0.05, 1},  {-1, 1, 20},    // the device cannot tell: a full bar
        {-0.25, 0.25, 5}, {1.5, 1.5, 20}, // past full: no bar beyond the outline
    };
    // One gauge goes through all the rows, so each level has to replace the width of the one
    // before; the empty bar, for instance, comes right after a full one.
    ReadBatteryAndTime gauge(QRectF(0, 0, 64, 15));
    for (const auto& c : cases) {
        gauge.setReadBatteryLevel(c.level);
        EXPECT_DOUBLE_EQ(gauge.readBatteryLevel(), c.stored) << c.level;
        EXPECT_EQ(gauge.batteryLevel()->frame(), QRectF(2, 0, c.width, 12)) << c.level;
    }
    // NaN is not equal even to itself, so the stored level cannot be compared and only the width
    // is checked. It has to be a usable number, here that of a full bar.
    gauge.setReadBatteryLevel(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(gauge.batteryLevel()->frame().width(), 20);
}

TEST(ReadBatteryAndTimeTest, TheClockAndTheGaugeTakeOneTint) {
    ReadBatteryAndTime gauge(QRectF(0, 0, 64, 15));
    EXPECT_EQ(gauge.timeLabel()->frame(), QRectF(0, 0, 36, 12));
    // The label, a gap of 2 and the battery fill the width exactly: 36 + 2 + 26 = 64.
    EXPECT_EQ(gauge.batteryBody()->frame(), QRectF(38, 0, 26, 12));
    // The level bar lies inside the battery picture, so its left edge of 2 counts from there,
    // which is 38 + 2 = 40 in the gauge. At 20 points wide it ends at 22 of the battery's 26.
    EXPECT_EQ(gauge.batteryLevel()->superview(), gauge.batteryBody());
    EXPECT_EQ(gauge.timeLabel()->textColor(), QColor(165, 165, 165));
    EXPECT_EQ(gauge.timeLabel()->textAlignment(), platform::TextAlignment::Right);

    gauge.setSysTime(QStringLiteral("09:41"));
    EXPECT_EQ(gauge.sysTime(), QStringLiteral("09:41"));
    EXPECT_EQ(gauge.timeLabel()->text(), QStringLiteral("09:41"));

    const QColor tint(0x59, 0x59, 0x59);
    // One call has to reach three places: the label's text colour and the pictures of the battery
    // and of its level.
    gauge.setTintColor(tint);
    EXPECT_EQ(gauge.timeLabel()->textColor(), tint);
    EXPECT_EQ(inkOf(gauge.batteryBody()->image()), tint);
    EXPECT_EQ(inkOf(gauge.batteryLevel()->image()), tint);
    // Cap insets mark the edges that keep their size when a picture is stretched. The level bar
    // changes width with the charge, so a retinted picture without them would have distorted ends.
    EXPECT_FALSE(gauge.batteryLevel()->image().capInsets().isZero())
        << "the level picture stays stretchable";
}

// ---- The top bar ----

struct Places {
    bool search;
    bool audio;
    // The expected left edges. A -1 stands for a button the row does not ask for, and it is never
    // compared.
    qreal searchX;
    qreal audioX;
};

TEST_F(ReaderThemeTest, TheRightButtonsCloseUpToTheBookmark) {
    // A phone in portrait: a 64-point bar, buttons 40 wide, 8 from the right.
    const Places cases[] = {
        {true, false, 287, -1},
        {true, true, 247, 287},
        {false, true, -1, 287},
    };
    // The places run leftwards in steps of 40 from the bookmark at 375 - 8 - 40 = 327, then 287,
    // then 247. Read-aloud takes 287 when it is there and moves search to 247; without it search
    // closes up to 287.
    for (const Places& c : cases) {
        ReaderNavigationBar bar(QRectF(0, 0, 375, 64));
        // Asking for a button is what creates it, so the return values can be ignored here. The
        // checks use the existing...() accessors, which do not add the button they look for.
        bar.backBtn();
        bar.bookMarkBtn();
        if (c.audio) {
            bar.audioBtn();
        }
        if (c.search) {
            bar.searchBtn();
        }
        bar.layoutIfNeeded();
        EXPECT_EQ(bar.existingBookMarkBtn()->frame(), QRectF(327, 27, 40, 30));
        if (c.search) {
            EXPECT_EQ(bar.existingSearchBtn()->frame(), QRectF(c.searchX, 27, 40, 30));
        }
        if (c.audio) {
            EXPECT_EQ(bar.existingAudioBtn()->frame(), QRectF(c.audioX, 27, 40, 30));
        }
    }
}

TEST_F(ReaderThemeTest, ABarShowsOnlyTheButtonsAskedFor) {
    ReaderNavigationBar bar(QRectF(0, 0, 375, 64));
    VNSimpleBtn* back = bar.backBtn();
    BookmarkBtn* bookmark = bar.bookMarkBtn();
    EXPECT_EQ(bar.backBtn(), back) << "made once";
    EXPECT_EQ(bar.bookMarkBtn(), bookmark);
    bar.layoutIfNeeded();
    int controls = 0;
    // The bar may hold views that are not buttons, so only those that are controls are counted:
    // back and bookmark.
    for (platform::View* view : bar.subviews()) {
        controls += dynamic_cast<platform::Control*>(view) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(controls, 2);
    EXPECT_EQ(bar.existingBuyBtn(), nullptr);
    EXPECT_EQ(bar.existingAudioBtn(), nullptr);
    EXPECT_EQ(bar.existingSearchBtn(), nullptr);
    EXPECT_EQ(back->frame(), QRectF(8, 27, 40, 30));
}

TEST_F(ReaderThemeTest, InLandscapeAPhoneBarPutsItsButtonsInALowerRow) {
    // The orientation is set before the bar is made and stays until the end of the test, so it
    // covers the layout as well.
    const Orientation landscape(platform::Application::Orientation::LandscapeLeft);
    ReaderNavigationBar bar(QRectF(0, 0, 667, 52));
    bar.backBtn();
    bar.searchBtn();
    bar.layoutIfNeeded();
    // A 32-point row at the bottom of the bar: (32 - 30) / 2 + (52 - 32).
    EXPECT_EQ(bar.existingBackBtn()->frame(), QRectF(8, 21, 40, 30));
    // This is 579, the second place from the right. The bookmark's place at 667 - 8 - 40 = 619
    // stays free; a missing bookmark is not closed up the way a missing read-aloud button is.
    EXPECT_EQ(bar.existingSearchBtn()->frame(), QRectF(667 - 8 - 80, 21, 40, 30))
        << "without the bookmark button the search button takes the place beside its place";
}

TEST_F(ReaderThemeTest, ATabletBarUsesWiderButtonsAndTheBuyButtonFollowsBack) {
    const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    ReaderNavigationBar bar(QRectF(0, 0, 768, 44));
    bar.backBtn();
    bar.buyBtn();
    bar.bookMarkBtn();
    bar.layoutIfNeeded();
    // On the tablet the side margin is 4 and the height is centred in the whole bar: (44 - 30) / 2
    // = 7.
    EXPECT_EQ(bar.existingBackBtn()->frame(), QRectF(4, 7, 48, 30));
    // The buy button starts 12 points after the back button's right edge: 4 + 48 + 12 = 64.
    EXPECT_EQ(bar.existingBuyBtn()->frame(), QRectF(64, 7, 54, 30));
    // Measured from the right edge: 768 - 4 - 48 = 716.
    EXPECT_EQ(bar.existingBookMarkBtn()->frame(), QRectF(716, 7, 48, 30));
}

TEST_F(ReaderThemeTest, TheBuyButtonKeepsTheEditionColourAtNight) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    ReaderNavigationBar bar(QRectF(0, 0, 375, 64));
    RoundCornerButton* buy = bar.buyBtn();
    EXPECT_EQ(buy->currentTitle(), QString::fromUtf8(ReaderNavigationBar::kBuyTitleKey));
    EXPECT_EQ(buy->tintColor(), QEBConstants::themeMainColor());
    reader.setReaderTheme(ReaderManager::kNightTheme);
    EXPECT_EQ(buy->tintColor(), QEBConstants::themeMainColor());
    {
        // The switch lasts for this block only. The button made before it takes the enterprise
        // colour meanwhile and the main colour again afterwards, without being built anew.
        uitest::EditionSwitch enterprise;
        EXPECT_EQ(buy->tintColor(), uitest::kEnterpriseColor);
    }
    EXPECT_EQ(buy->tintColor(), QEBConstants::themeMainColor());
}

} // namespace

} // namespace readerchrometest
