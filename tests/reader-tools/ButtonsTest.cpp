// The reader's small buttons driven as a reader would: theme bindings recolouring them, taps
// through the window, the night and text-form toggles acting on the reader's settings, the
// slider and switch row following the theme, and the back button of the reader's screens.

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Window.h"
#include "reader-tools/NavigationItem+ReaderLeftBackBtn.h"
#include "reader-tools/NightModeBtn.h"
#include "reader-tools/ReadBatteryAndTime.h"
#include "reader-tools/ReadOptionBtn.h"
#include "reader-tools/ReaderAudioBtn.h"
#include "reader-tools/ReaderSearchBtn.h"
#include "reader-tools/ReaderSettingSwitchView.h"
#include "reader-tools/UnSimplifiedModeBtn.h"
#include "reader-tools/VNJumpBtn.h"
#include "reader-tools/VNSimpleBtn.h"
#include "reader-tools/VNSlider.h"
#include "tests/ui/ReaderThemeSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/NaviBarItem.h"
#include "ui/ReaderBaseView.h"
#include "ui/SingleLine.h"
#include "ui/Tint.h"
#include "ui/VNThemeObj.h"
#include "util/QEBConstants.h"

#include <gtest/gtest.h>

#include <memory>

namespace buttonstest {

namespace {

using Key = ReaderManager::ReaderColorKey;
using platform::EventInjector;
using platform::Image;
using readertheme::chrome;
using readertheme::inkOf;

Image named(const char* name) {
    return Image::named(QString::fromLatin1(name));
}

// The picture `name` in the flat colour `color`, as a tinted button shows it.
QImage tinted(const char* name, const QColor& color) {
    // Comparing whole pixels of this picture tells two different pictures in the same colour
    // apart, which a check through inkOf, a single colour, cannot do.
    return Tint::imageWithTintColor(named(name), color).qimage();
}

// Counts the posts of one notification while it lives.
class PostCounter {
public:
    explicit PostCounter(const char* name) {
        // The block captures this, so the counter has to stay at one address while it is
        // registered. The QObject member helps here: it makes the class impossible to copy.
        platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(name), nullptr, [this](const platform::Notification&) { ++count; },
            &owner_);
    }
    // Counting starts at construction, so a test that sets up a theme or mode first creates its
    // counter afterwards to leave those posts out.
    int count = 0;

private:
    QObject owner_;
};

// A reading screen's chrome in a key window: a themed host view the controls sit on, and
// touches through the window. The reader reads an EPUB book in theme 1 at the start.
class ReaderButtons : public readertheme::ReaderThemeTest {
protected:
    void SetUp() override {
        ReaderThemeTest::SetUp();
        ReaderManager& reader = ReaderManager::sharedManager();
        // These settings live in a shared manager that outlasts a single test, so they are set
        // before the window and its controls exist. A control that reads them when it is made then
        // starts from known values.
        reader.setIsReadingEpub(true);
        reader.setIsSimplifiedMode(true);
        EventInjector::advance(1000);
        window = uitest::keyWindow();
        // The host sits at the window's origin, so a control's frame in the host is also its place
        // in window coordinates. Controls placed outside 375 by 300 would lie beyond its bounds.
        host = new ReaderBaseView(QRectF(0, 0, 375, 300));
        window->addSubview(host);
    }
    void TearDown() override {
        // The window goes first, so the test's controls are no longer on screen when the text mode
        // is put back and the base class tears down. The host pointer is not to be used after
        // this.
        window.reset();
        ReaderManager::sharedManager().setIsSimplifiedMode(true);
        ReaderThemeTest::TearDown();
    }

    // Adds `control` to the host and binds its tint to `key`, as the bars do.
    template <class T>
    T* bound(T* control, qint64 key = Key::ReaderColorKeyText) {
        // The binding goes in last and is applied at once, because otherwise the control would
        // keep its own tint until the next theme change. It also stays at back() of the list until
        // another is pushed, and the jump button test relies on that to apply it again.
        host->addSubview(control);
        host->changeableObjs()->push_back(VNThemeObj::target(control, &T::setTintColor, key));
        host->changeableObjs()->back()->applyChanges();
        return control;
    }

    // The touch goes through the window and not straight to the control's action, so a disabled
    // control or a view lying on top affects the result as it would for a reader.
    void tap(platform::View* view) { EventInjector(window.get()).tapView(view); }

    std::unique_ptr<platform::Window> window;
    ReaderBaseView* host = nullptr;
};

// ---- The image button ----

TEST_F(ReaderButtons, ADisabledButtonKeepsTheInactiveColourThroughThemeChanges) {
    auto* button = bound(new VNSimpleBtn(QRectF(20, 20, 40, 30), named("Reader_Btn_Back")));
    int taps = 0;
    button->addAction([&](platform::Control*, platform::Event*) { ++taps; },
                      platform::Control::TouchUpInside);
    EXPECT_EQ(inkOf(button->imgView()->image()), chrome(Key::ReaderColorKeyText));

    button->setEnabled(false);
    // The disabled colour has to appear from setEnabled alone, as no theme change or binding runs
    // between the two lines.
    EXPECT_EQ(inkOf(button->imgView()->image()), chrome(Key::ReaderColorKeyDisabled));
    // Into the night theme and back: the binding calls setTintColor with key 5 each time.
    for (qint64 theme : {ReaderManager::kNightTheme, qint64(1)}) {
        ReaderManager::sharedManager().setReaderTheme(theme);
        EXPECT_EQ(inkOf(button->imgView()->image()), chrome(Key::ReaderColorKeyDisabled))
            << "theme " << theme;
        // If both keys gave the same colour in this theme, the check above would pass even for a
        // button that had taken the text colour.
        EXPECT_NE(chrome(Key::ReaderColorKeyDisabled), chrome(Key::ReaderColorKeyText));
    }
    tap(button);
    EXPECT_EQ(taps, 0) << "a disabled button takes no tap";

    // The theme changes while the button is still disabled, so the night text colour reaches it
    // unseen. Enabling must then show that colour, not the day colour it had when it was disabled.
    ReaderManager::sharedManager().setReaderTheme(ReaderManager::kNightTheme);
    button->setEnabled(true);
    EXPECT_EQ(inkOf(button->imgView()->image()), chrome(Key::ReaderColorKeyText))
        << "enabled again: the night text colour at once";
    tap(button);
    EXPECT_EQ(taps, 1);
}

TEST_F(ReaderButtons, SettingTheStateItHasAlreadyTintsNothing) {
    // This button is on no host and has no binding, so a theme change cannot reach it and a new
    // tint could come just from the calls made here.
    VNSimpleBtn button(QRectF(0, 0, 40, 30), named("Reader_Btn_Back"));
    button.setEnabled(false);
    const QColor dayInactive = chrome(Key::ReaderColorKeyDisabled);
    ReaderManager::sharedManager().setReaderTheme(ReaderManager::kNightTheme);
    // The old and new inactive colours must differ, or a repeated tint would look the same as
    // none.
    ASSERT_NE(chrome(Key::ReaderColorKeyDisabled), dayInactive);
    button.setEnabled(false);
    EXPECT_EQ(inkOf(button.imgView()->image()), dayInactive) << "no re-tint without a change";

    button.setEnabled(true);
    // Red is no theme colour set by the button itself, so it marks the picture: if the second
    // setEnabled(true) tinted again, the red would be lost.
    button.setTintColor(Qt::red);
    button.setEnabled(true);
    EXPECT_EQ(inkOf(button.imgView()->image()), QColor(Qt::red));
}

TEST_F(ReaderButtons, APressedButtonDimsUntilTheFingerLifts) {
    auto* button = bound(new VNSimpleBtn(QRectF(20, 20, 40, 30), named("Reader_Btn_Back")));
    EventInjector in(window.get());
    // The touch lands on the button's centre: 20 + 40 / 2 = 40 across and 20 + 30 / 2 = 35 down.
    const int id = in.touchDown(QPointF(40, 35));
    EXPECT_DOUBLE_EQ(button->alpha(), VNSimpleBtn::kHighlightedAlpha);
    // The button ends at (60, 50), so this point is 240 beyond it both ways. The finger is still
    // down, and the same id carries it back inside below, where the button must dim again.
    in.touchMove(id, QPointF(300, 290)); // beyond the tracking margin: no longer pressed
    EXPECT_DOUBLE_EQ(button->alpha(), 1);
    in.touchMove(id, QPointF(45, 35));
    EXPECT_DOUBLE_EQ(button->alpha(), VNSimpleBtn::kHighlightedAlpha);
    in.touchUp(id);
    EXPECT_DOUBLE_EQ(button->alpha(), 1);
}

// ---- The jump button ----

TEST_F(ReaderButtons, TheJumpButtonShowsWhereItJumpsAndRestsDisabled) {
    auto* jump = bound(new VNJumpBtn(QRectF(300, 20, 40, 44)));
    int jumps = 0;
    jump->addAction([&](platform::Control*, platform::Event*) { ++jumps; },
                    platform::Control::TouchUpInside);
    const QColor inactive = chrome(Key::ReaderColorKeyDisabled);
    const QColor text = chrome(Key::ReaderColorKeyText);

    // Missing pictures would compare equal to each other and let the checks below pass without
    // showing anything. The two pictures must also differ for a direction to be visible.
    ASSERT_FALSE(named(VNJumpBtn::kBackImageName).isNull());
    ASSERT_FALSE(named(VNJumpBtn::kForwardImageName).isNull());
    EXPECT_NE(named(VNJumpBtn::kBackImageName).qimage(),
              named(VNJumpBtn::kForwardImageName).qimage());
    EXPECT_EQ(jump->jumpState(), VNJumpBtn::JumpStateNone);
    EXPECT_FALSE(jump->isEnabled());
    // At rest the button shows the back picture in the inactive colour, although its binding has
    // already passed it the text colour.
    EXPECT_EQ(jump->imgView()->image().qimage(), tinted(VNJumpBtn::kBackImageName, inactive));
    tap(jump);
    EXPECT_EQ(jumps, 0);

    // Each state's picture is shown as drawn; the owner's binding tints it on the next apply.
    jump->setJumpState(VNJumpBtn::JumpStateBack);
    EXPECT_TRUE(jump->isEnabled());
    EXPECT_EQ(jump->imgView()->image().qimage(), named(VNJumpBtn::kBackImageName).qimage());
    jump->setJumpState(VNJumpBtn::JumpStateForward);
    EXPECT_EQ(jump->imgView()->image().qimage(), named(VNJumpBtn::kForwardImageName).qimage());
    // The jump button is the one control bound in this test, so back() is its binding. Applying it
    // stands in for a theme change and tints the picture that the state change had put up
    // untinted.
    host->changeableObjs()->back()->applyChanges();
    EXPECT_EQ(jump->imgView()->image().qimage(), tinted(VNJumpBtn::kForwardImageName, text));
    tap(jump);
    EXPECT_EQ(jumps, 1);

    // Going back to no jump disables the button but leaves the last direction's picture in place,
    // so it does not return to the back picture it started with.
    jump->setJumpState(VNJumpBtn::JumpStateNone);
    EXPECT_FALSE(jump->isEnabled());
    EXPECT_EQ(jump->imgView()->image().qimage(), tinted(VNJumpBtn::kForwardImageName, inactive))
        << "disabled on the forward picture";
    ReaderManager::sharedManager().setReaderTheme(ReaderManager::kNightTheme);
    // The binding passes the night text colour here, yet a disabled button has to turn it into the
    // night inactive colour.
    EXPECT_EQ(jump->imgView()->image().qimage(),
              tinted(VNJumpBtn::kForwardImageName, chrome(Key::ReaderColorKeyDisabled)));
    tap(jump);
    EXPECT_EQ(jumps, 1);
}

TEST_F(ReaderButtons, AnUnknownJumpStateIsOnlyStored) {
    VNJumpBtn jump(QRectF(0, 0, 40, 44));
    jump.setJumpState(VNJumpBtn::JumpStateForward);
    // The red tint marks the picture on show. If an unknown state loaded a picture again, it would
    // appear untinted and differ from the saved one.
    jump.setTintColor(Qt::red);
    const QImage shown = jump.imgView()->image().qimage();
    jump.setJumpState(0);
    EXPECT_EQ(jump.jumpState(), 0);
    EXPECT_TRUE(jump.isEnabled());
    EXPECT_EQ(jump.imgView()->image().qimage(), shown);

    jump.setJumpState(VNJumpBtn::JumpStateNone);
    const QImage disabled = jump.imgView()->image().qimage();
    // The unknown value is tried from both sides: 0 while the button is enabled, 7 while it is
    // disabled. Each time jumpState() returns the new value, while the enabled flag and the
    // picture stay as they were.
    jump.setJumpState(7);
    EXPECT_EQ(jump.jumpState(), 7);
    EXPECT_FALSE(jump.isEnabled());
    EXPECT_EQ(jump.imgView()->image().qimage(), disabled);
}

// ---- The option buttons ----

TEST_F(ReaderButtons, TheMakersGiveTitledButtonsOfTheFittingSize) {
    const struct {
        // The unique_ptr makes a case impossible to copy, which is why the loop below takes each
        // one by reference.
        std::unique_ptr<ReadOptionBtn> button;
        QString title;
        const char* image;
    } cases[] = {
        {ReadOptionBtnTOC(), QStringLiteral("目录"), kReadOptionTOCImageName},
        {ReadOptionBtnSetting(QStringLiteral("文字")), QStringLiteral("文字"),
         kReadOptionSettingImageName},
        {ReadOptionBtnNote(), QStringLiteral("笔记"), kReadOptionNoteImageName},
        {ReadOptionBtnMore(), QStringLiteral("更多"), kReadOptionMoreImageName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // 48 by 42 is the phone size, so this check expects the test to run under a phone profile;
        // the next test covers the tablet size as well.
        EXPECT_EQ(c.button->frame(), QRectF(0, 0, 48, 42));
        EXPECT_EQ(c.button->label()->text(), c.title);
        EXPECT_EQ(c.button->label()->textAlignment(), platform::TextAlignment::Center);
        ASSERT_FALSE(named(c.image).isNull());
        ASSERT_NE(c.button->imgView(), nullptr);
        EXPECT_EQ(c.button->imgView()->image().qimage(), named(c.image).qimage());
    }
}

TEST_F(ReaderButtons, AnOptionButtonPutsItsPictureOnTopAndItsTitleUnder) {
    for (const char* profile : {"phone", "tablet"}) {
        SCOPED_TRACE(profile);
        // The override lasts for one pass of the loop and has to exist before the button is made,
        // since size and font are expected to match the profile from the start.
        const platform::DeviceProfile::Override device(QString::fromLatin1(profile));
        const bool pad = platform::DeviceProfile::current().isPad();
        const qreal gap = pad ? 8 : 4;
        auto button = ReadOptionBtnTOC();
        EXPECT_EQ(button->frame().size(), pad ? QSizeF(60, 52) : QSizeF(48, 42));
        EXPECT_EQ(platform::fontSize(button->label()->font()), pad ? 12 : 10);
        // The frame is made larger than the button's own size, so the positions checked below must
        // come from layout and not from the size it was made with. The picture's centre is then at
        // 80 / 2 = 40.
        button->setFrame(QRectF(10, 10, 80, 60));
        button->layoutIfNeeded();
        const QRectF picture = button->imgView()->frame();
        EXPECT_DOUBLE_EQ(picture.top(), 0);
        EXPECT_DOUBLE_EQ(picture.center().x(), 40);
        // The title's glyphs start `gap` under the picture, across the whole button.
        const QRectF title = button->label()->frame();
        EXPECT_DOUBLE_EQ(title.width(), 80);
        // The label's frame begins above its glyphs by the font's text margin, so the frame's top
        // is expected at picture bottom + gap - margin. On a phone with a margin of 1, that is 3
        // under the picture, and the glyphs start at 4. The tolerance absorbs rounding from adding
        // and subtracting the margin.
        EXPECT_NEAR(title.top() + ChineseTextMargin::zhTextMargin(button->label()->font()),
                    picture.bottom() + gap, 1e-9);
    }
}

TEST_F(ReaderButtons, AnOptionButtonTintsItsTitleWithItsPicture) {
    // The maker returns a unique_ptr, while the host takes a plain pointer, so ownership is let go
    // here.
    auto* option = bound(ReadOptionBtnNote().release());
    int taps = 0;
    option->addAction([&](platform::Control*, platform::Event*) { ++taps; },
                      platform::Control::TouchUpInside);
    EXPECT_EQ(option->label()->textColor(), chrome(Key::ReaderColorKeyText));
    ReaderManager::sharedManager().setReaderTheme(ReaderManager::kNightTheme);
    EXPECT_EQ(option->label()->textColor(), chrome(Key::ReaderColorKeyText));
    EXPECT_EQ(inkOf(option->imgView()->image()), chrome(Key::ReaderColorKeyText));
    // An invalid colour must not reach the title: it keeps the night text colour it had.
    option->setTintColor(QColor());
    EXPECT_EQ(option->label()->textColor(), chrome(Key::ReaderColorKeyText)) << "no colour";
    tap(option->label()); // the title is part of the button
    EXPECT_EQ(taps, 1);
}

// ---- Night mode ----

TEST_F(ReaderButtons, TappingTheNightButtonGoesIntoNightAndBackToTheDayTheme) {
    ReaderManager& reader = ReaderManager::sharedManager();
    // Theme 3 differs from the starting theme 1, so coming back to 3 shows that the last day theme
    // was remembered and not a fixed default.
    reader.setReaderTheme(3);
    auto* night = new NightModeBtn(QRectF(300, 200, 60, 60));
    host->addSubview(night);
    EXPECT_FALSE(night->isOn());
    ASSERT_FALSE(named(NightModeBtn::kNightImageName).isNull());
    ASSERT_FALSE(named(NightModeBtn::kDaylightImageName).isNull());
    EXPECT_EQ(night->imgView()->image().qimage(), named(NightModeBtn::kNightImageName).qimage());
    // Created after theme 3 is set, so that change is not counted and the two taps account for the
    // expected total of 2.
    PostCounter changes(ReaderManager::kReaderThemeChangedNotification);

    tap(night);
    EXPECT_TRUE(night->isOn());
    EXPECT_EQ(reader.readerTheme(), ReaderManager::kNightTheme);
    EXPECT_EQ(night->imgView()->image().qimage(), named(NightModeBtn::kDaylightImageName).qimage())
        << "shown as drawn";
    tap(night);
    EXPECT_FALSE(night->isOn());
    EXPECT_EQ(reader.readerTheme(), 3) << "back to the last day theme";
    EXPECT_EQ(changes.count, 2);

    // Made while night is in force, it starts on.
    NightModeBtn atNight;
    // This button was made while theme 3 was in force, so it starts off; madeAtNight below is the
    // one made after the change to night.
    EXPECT_FALSE(atNight.isOn());
    reader.setReaderTheme(ReaderManager::kNightTheme);
    NightModeBtn madeAtNight;
    EXPECT_TRUE(madeAtNight.isOn());
}

TEST_F(ReaderButtons, TurningNightOffWhenItIsNoLongerInForceChangesNoTheme) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setReaderTheme(ReaderManager::kNightTheme);
    auto* night = new NightModeBtn(QRectF(300, 200, 60, 60));
    host->addSubview(night);
    ASSERT_TRUE(night->isOn());
    // The button does not follow the theme by itself, so from here its state and the reader's
    // disagree: it shows on while theme 5 is in force.
    reader.setReaderTheme(5); // chosen in the settings while the button still shows on
    PostCounter changes(ReaderManager::kReaderThemeChangedNotification);
    tap(night);
    EXPECT_FALSE(night->isOn());
    // Turning off restores the day theme just when night is in force. Without that condition, the
    // tap would replace the reader's choice of 5 with a remembered theme.
    EXPECT_EQ(reader.readerTheme(), 5);
    EXPECT_EQ(changes.count, 0);

    // The bar refreshes the button when it shows: off already, nothing happens.
    night->setIsOn(reader.isInNightMode());
    EXPECT_EQ(changes.count, 0);
}

// ---- Simplified and traditional text ----

TEST_F(ReaderButtons, TheTextFormToggleFollowsAndChangesTheReader) {
    ReaderManager& reader = ReaderManager::sharedManager();
    // The counter exists before the toggle is made, so a post from the constructor would be caught
    // too.
    PostCounter changes(ReaderManager::kTextTypeChangedNotification);
    auto* toggle = new UnSimplifiedModeBtn(QRectF(20, 100, 30, 30));
    host->addSubview(toggle);
    EXPECT_TRUE(toggle->isSimplified());
    // The on state is the opposite of isSimplified(): on stands for traditional text.
    EXPECT_FALSE(toggle->isOnState()) << "the simplified picture";
    toggle->setIsSimplified(true);
    EXPECT_EQ(changes.count, 0) << "made and set while simplified: nothing posted";

    tap(toggle);
    EXPECT_FALSE(toggle->isSimplified());
    EXPECT_TRUE(toggle->isOnState());
    EXPECT_FALSE(reader.isSimplifiedMode());
    EXPECT_EQ(changes.count, 1);

    // A toggle made now must read the traditional mode from the reader. Taking up that state is
    // not a change, so the count stays at 1.
    UnSimplifiedModeBtn madeTraditional;
    EXPECT_FALSE(madeTraditional.isSimplified());
    EXPECT_TRUE(madeTraditional.isOnState());
    EXPECT_EQ(changes.count, 1);

    tap(toggle);
    EXPECT_TRUE(reader.isSimplifiedMode());
    EXPECT_FALSE(toggle->isOnState());
    EXPECT_EQ(changes.count, 2);
}

// ---- Read-aloud and search ----

TEST_F(ReaderButtons, ReplacingTheSearchPictureWithNoneShowsItsOwnAgain) {
    ReaderSearchBtn search(QRectF(0, 0, 40, 30));
    // The search picture is shown as a template, so the expected image is put through the same
    // rendering mode before the pixels are compared.
    const QImage own = named(ReaderSearchBtn::kSearchImageName)
                           .withRenderingMode(Image::RenderingMode::AlwaysTemplate)
                           .qimage();
    // A different picture goes in first, so that the return to the button's own picture is a
    // visible change.
    search.setBtnImage(named(ReaderAudioBtn::kBtnImageName));
    EXPECT_NE(search.imageForState(platform::Control::StateNormal).qimage(), own);
    search.setBtnImage(Image());
    // The null image is kept as what was set, and the button's own picture is a fallback for
    // display. Code that reads btnImage() must therefore be ready for null.
    EXPECT_TRUE(search.btnImage().isNull());
    EXPECT_EQ(search.imageForState(platform::Control::StateNormal).qimage(), own);
    EXPECT_TRUE(search.imageForState(platform::Control::StateNormal).isTemplate());

    // The audio button falls back in the same way, even when no other picture was set before the
    // null one.
    auto audio = ReaderAudioBtn::buttonWithType(platform::Button::Type::System);
    audio->setBtnImage(Image());
    EXPECT_EQ(audio->imageForState(platform::Control::StateNormal).qimage(),
              named(ReaderAudioBtn::kBtnImageName).qimage());
}

// ---- Battery and clock ----

TEST_F(ReaderButtons, TheBatteryBarShowsHalfAndUnknownCharges) {
    auto* gauge = new ReadBatteryAndTime(QRectF(10, 250, 64, 12));
    host->addSubview(gauge);
    const struct {
        double level;
        qreal width;
    } cases[] = {{0.5, 10}, {-1, 20}, {1, 20}, {0, 0}};
    for (const auto& c : cases) {
        gauge->setReadBatteryLevel(c.level);
        // The full bar is 20 wide and the charge scales it: 0.5 gives 20 * 0.5 = 10. A level of
        // -1, an unknown charge, draws a full bar and not a negative width. The left edge stays at
        // 2 for every level, so the bar shrinks from the right.
        EXPECT_EQ(gauge->batteryLevel()->frame(), QRectF(2, 0, c.width, 12)) << c.level;
    }
    gauge->setSysTime(QStringLiteral("21:07"));
    EXPECT_EQ(gauge->timeLabel()->text(), QStringLiteral("21:07"));
}

// ---- The reader's slider ----

TEST_F(ReaderButtons, TheSliderTracksFollowTheTheme) {
    auto* slider = new VNSlider(QRectF(20, 150, 300, platform::Slider::kHeight));
    host->addSubview(slider);
    host->changeableObjs()->push_back(
        VNThemeObj::target(slider, &VNSlider::setMinimumTrackTintColor, Key::ReaderColorKeyAccent));
    host->changeableObjs()->back()->applyChanges();
    auto unfilledInk = [&] {
        const Image track = slider->maximumTrackImageForState(platform::Control::StateNormal);
        // The unfilled track is a 2 by 2 image in one colour, so its first pixel is enough to read
        // the colour.
        EXPECT_EQ(track.size(), QSizeF(2, 2));
        return track.qimage().pixelColor(0, 0);
    };
    EXPECT_EQ(slider->minimumTrackTintColor(), chrome(Key::ReaderColorKeyAccent));
    EXPECT_EQ(unfilledInk(), chrome(Key::ReaderColorKeyFill));
    const QColor dayFill = chrome(Key::ReaderColorKeyFill);

    ReaderManager::sharedManager().setReaderTheme(ReaderManager::kNightTheme);
    // The fill colour must differ between the themes, or a track left in the day colour would pass
    // the next check.
    ASSERT_NE(chrome(Key::ReaderColorKeyFill), dayFill);
    EXPECT_EQ(slider->minimumTrackTintColor(), chrome(Key::ReaderColorKeyAccent));
    EXPECT_EQ(unfilledInk(), chrome(Key::ReaderColorKeyFill));

    // The bottom bar watches the drag through the tracking signal.
    std::vector<bool> tracking;
    QObject::connect(slider, &platform::Control::trackingChanged,
                     [&](bool now) { tracking.push_back(now); });
    // The drag must begin on the thumb, so its centre is worked out for value 0 and converted from
    // the slider's coordinates to the window's, which the injector uses.
    const QPointF thumb = slider->convertPointToView(
        slider
            ->thumbRectForBounds(slider->bounds(), slider->trackRectForBounds(slider->bounds()), 0)
            .center(),
        nullptr);
    EventInjector(window.get()).drag(thumb, thumb + QPointF(150, 0), 300, 6);
    // One true when the thumb is taken and one false when it is let go: the moves in between must
    // not repeat the signal.
    EXPECT_EQ(tracking, (std::vector<bool>{true, false}));
    // A drag of 150 along a slider 300 wide covers about half of it. The bound is loose on
    // purpose, so the exact travel of the thumb does not matter.
    EXPECT_GT(slider->value(), 0.3f);
}

// ---- The switch row ----

TEST_F(ReaderButtons, TheSwitchRowPlacesItsParts) {
    for (const char* profile : {"phone", "tablet"}) {
        SCOPED_TRACE(profile);
        const platform::DeviceProfile::Override device(QString::fromLatin1(profile));
        const bool pad = platform::DeviceProfile::current().isPad();
        const qreal margin = pad ? 24 : 16;
        // The row is made after the profile override, as its font and margins depend on the
        // device.
        ReaderSettingSwitchView row(QRectF(0, 0, 320, pad ? 48 : 44));
        row.setName(QStringLiteral("纵向翻页"));
        row.layoutIfNeeded();
        EXPECT_EQ(row.name(), QStringLiteral("纵向翻页"));
        EXPECT_EQ(row.lb()->text(), row.name());
        EXPECT_EQ(platform::fontSize(row.lb()->font()), pad ? 18 : 16);
        EXPECT_DOUBLE_EQ(row.lb()->frame().left(), margin);
        // With a width of 320, the switch ends at 320 - 16 = 304 on a phone and 320 - 24 = 296 on
        // a tablet.
        EXPECT_DOUBLE_EQ(row.sBtn()->frame().right(), 320 - margin);
        EXPECT_DOUBLE_EQ(row.sBtn()->center().y(), row.bounds().height() / 2);
        EXPECT_EQ(row.drawLineOption(), ReaderBaseView::DrawLineTop);
        row.setFrame(QRectF(0, 0, 400, 44));
        row.layoutIfNeeded();
        // The switch is held to the right edge and moves with it, to 384 on a phone or 376 on a
        // tablet, while the label keeps its left margin.
        EXPECT_DOUBLE_EQ(row.sBtn()->frame().right(), 400 - margin);
        EXPECT_DOUBLE_EQ(row.lb()->frame().left(), margin);
    }
}

TEST_F(ReaderButtons, TheSwitchRowFollowsTheThemeAndItsSwitchToggles) {
    auto* row = new ReaderSettingSwitchView(QRectF(0, 100, 375, 44));
    host->addSubview(row);
    // The test binds none of the row's colours itself, so being in the host has to be enough for
    // background, label and switch to follow the change.
    ReaderManager::sharedManager().setReaderTheme(ReaderManager::kNightTheme);
    EXPECT_EQ(row->backgroundColor(), chrome(Key::ReaderColorKeyBackground));
    EXPECT_EQ(row->lb()->textColor(), chrome(Key::ReaderColorKeyText));
    EXPECT_EQ(row->sBtn()->onTintColor(), chrome(Key::ReaderColorKeyAccent));
    int changes = 0;
    row->sBtn()->addAction([&](platform::Control*, platform::Event*) { ++changes; },
                           platform::Control::ValueChanged);
    tap(row->sBtn());
    EXPECT_TRUE(row->sBtn()->isOn());
    // A tap must report the change once, so an owner that saves the setting on this event does so
    // a single time.
    EXPECT_EQ(changes, 1);
}

// ---- The back button of the reader's screens ----

TEST_F(ReaderButtons, TheBackButtonTakesTheReaderColourNotTheEditions) {
    // Night is set before the button is made, so the colour it takes at setup can be told from the
    // day one.
    ReaderManager::sharedManager().setReaderTheme(ReaderManager::kNightTheme);
    platform::NavigationItem item;
    QObject screen;
    int backs = 0;
    ReaderLeftBackBtn::setupLeftBackBtnWithSel(
        item, [&](platform::Control*, platform::Event*) { ++backs; }, &screen);
    auto* back = qobject_cast<NaviBarItem*>(item.leftBarButtonItem());
    // The cast gives null if the item holds another kind of bar button, and the test stops here
    // before using it.
    ASSERT_NE(back, nullptr);
    platform::Button* button = back->customView();
    EXPECT_EQ(button->currentTitle(), QString());
    EXPECT_EQ(button->imageForState(platform::Control::StateNormal).qimage(),
              named(NaviBarItem::kBackImage).qimage());
    const QColor nightText = chrome(Key::ReaderColorKeyText);
    EXPECT_EQ(button->tintColor(), nightText);
    {
        // The edition changes for this block and returns at its end. The tint is checked inside
        // and after it, so neither change may recolour the button.
        uitest::EditionSwitch enterprise;
        EXPECT_EQ(button->tintColor(), nightText);
    }
    EXPECT_EQ(button->tintColor(), nightText);

    // The button has been in no window so far. It needs a place in the host and a size of its own
    // before a tap through the window can reach it.
    host->addSubview(button);
    button->sizeToFit();
    tap(button);
    EXPECT_EQ(backs, 1);
}

} // namespace

} // namespace buttonstest
