/*
 * Checks a button that keeps one set of images for its off state and one for its on state, and
 * picks image and tint from the current state. Changing the state applies both at once, while a
 * new tint closure waits for the next update. The tests read back what the button shows in the
 * normal control state, and the on tint is compared with the theme colour of the current edition.
 */
#include "ui/DuoStateButton.h"

#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace duostatebuttontest {

namespace {

const QString kOff = QStringLiteral("QVButton.bundle/iButton_I_02");
const QString kOn = QStringLiteral("QVButton.bundle/iButton_I_01");

// The on image is a template, so it is drawn in the tint colour. The off state sets no colour of
// its own and inherits the parent's.
TEST(DuoStateButtonTest, OnShowsTheBackgroundInTheThemeColourAndFollowsTheEdition) {
    platform::View parent(QRectF(0, 0, 100, 100));
    parent.setTintColor(Qt::darkGreen);
    auto made = DuoStateButton::buttonWithOffStateBackgroundImageOnStateBackgroundImage(kOff, kOn);
    DuoStateButton* button = made.get();
    // The parent takes over the button here, so the raw pointer is valid while the parent lives.
    parent.addSubview(made.release());
    EXPECT_FALSE(button->isOnState());
    ASSERT_FALSE(button->onStateBackgroundImage().isNull());
    EXPECT_TRUE(button->onStateBackgroundImage().isTemplate());
    EXPECT_TRUE(button->onStateImage().isNull());
    EXPECT_EQ(button->backgroundImageForState(platform::Control::StateNormal),
              button->offStateBackgroundImage());
    EXPECT_EQ(button->tintColor(), QColor(Qt::darkGreen)) << "off takes the container's tint";

    button->setIsOnState(true);
    EXPECT_EQ(button->backgroundImageForState(platform::Control::StateNormal),
              button->onStateBackgroundImage());
    EXPECT_EQ(button->tintColor(), uitest::kPersonalColor);
    {
        // The edition changes for this block alone. The tint follows both the switch and the
        // return without a call on the button.
        uitest::EditionSwitch enterprise;
        EXPECT_EQ(button->tintColor(), uitest::kEnterpriseColor);
    }
    EXPECT_EQ(button->tintColor(), uitest::kPersonalColor);
}

// Each closure receives the current state and is used for its own state: the off closure is called
// with false.
TEST(DuoStateButtonTest, TintClosuresTakeEffectAtTheNextUpdate) {
    auto button = DuoStateButton::buttonWithOffStateImageOnStateImage(kOff, kOn);
    EXPECT_FALSE(button->offStateImage().isNull());
    EXPECT_EQ(button->imageForState(platform::Control::StateNormal), button->offStateImage());
    bool askedOn = false;
    button->setTintColorForOffState([&](bool on) {
        askedOn = on;
        return QColor(Qt::gray);
    });
    button->setTintColorForOnState([](bool) { return QColor(Qt::yellow); });
    EXPECT_NE(button->tintColor(), QColor(Qt::gray)) << "setting a closure does not redraw";
    button->update2ImageForStates();
    EXPECT_EQ(button->tintColor(), QColor(Qt::gray));
    EXPECT_FALSE(askedOn);
    button->setIsOnState(true);
    EXPECT_EQ(button->tintColor(), QColor(Qt::yellow));
    EXPECT_EQ(button->imageForState(platform::Control::StateNormal), button->onStateImage());
}

// Selection and on state are separate flags, and the image follows the on state.
TEST(DuoStateButtonTest, SelectionIsIndependentOfTheOnState) {
    auto button = DuoStateButton::buttonWithOffStateImageOnStateImage(kOff, kOn);
    button->setSelected(true);
    EXPECT_TRUE(button->isSelected());
    EXPECT_FALSE(button->isOnState());
    EXPECT_EQ(button->imageForState(platform::Control::StateNormal), button->offStateImage());
}

// Setting up background images also clears the plain images from the first setup. An empty or
// unknown name gives a null image and no failure.
TEST(DuoStateButtonTest, SetUpAgainReplacesEveryImageAndMissingNamesGiveNone) {
    auto button = DuoStateButton::buttonWithOffStateImageOnStateImage(kOff, kOn);
    button->setupOffStateBackgroundImageOnStateBackgroundImage(QString(),
                                                               QStringLiteral("no-such-image"));
    EXPECT_TRUE(button->offStateImage().isNull());
    EXPECT_TRUE(button->onStateImage().isNull());
    EXPECT_TRUE(button->offStateBackgroundImage().isNull());
    EXPECT_TRUE(button->onStateBackgroundImage().isNull());
    button->setIsOnState(true);
    EXPECT_EQ(button->tintColor(), uitest::kPersonalColor) << "the tint still changes";
}

} // namespace

} // namespace duostatebuttontest
