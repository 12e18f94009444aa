// The reading screen's settings sheets as a reader meets them in a window: where each sheet
// comes up and how wide its sections are per device and orientation, the follow-up sheets that
// replace it, the advanced settings, the brightness guide after the settings sheet, a sheet
// going with a rotation, and the banner that offers the fonts a book asks for.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "app/NKNavigationController.h"
#include "app/QVGuideViewManager.h"
#include "app/ShellManagers.h"
#include "controller/bookshelf/read/FontDownloadPrompting.h"
#include "controller/bookshelf/read/ReaderManager+FontDownload.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/View.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "reader-tools/BrightnessSection.h"
#include "reader-tools/EpubLinesMargin.h"
#include "reader-tools/EpubTextBlockStyle.h"
#include "reader-tools/FontDownloadPromptView.h"
#include "reader-tools/MoreColorsView.h"
#include "reader-tools/ReadStyleSection.h"
#include "reader-tools/ReaderCustomColorPicker.h"
#include "reader-tools/ReaderSettingsVC.h"
#include "reader-tools/VNSlider.h"
#include "tests/controller/bookshelf/read/PresentedScreen.h"
#include "tests/epub/model/PaginationTestBook.h"
#include "tests/reader-tools/AdvancedSettingsSupport.h"
#include "tests/support/TestEnvironment.h"
#include "ui/QVOptionalToastView.h"
#include "ui/ZMActionSheet.h"
#include "ui/ZMActionSheetSection.h"
#include "ui/ZMActionSheetTriangle.h"
#include "ui/ZMButton.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace readingscreensheetstest {

namespace {

using Orientation = platform::Application::Orientation;
using Reach = platform::Reachability::Status;

// Read-aloud running or not, as the read-aloud manager would answer.
class ReadAloud : public ShellManagers {
public:
    // Read at every call, so a test can flip `running` after the object has been installed and the
    // next query sees the change.
    bool isOpenSpeechSynthesis() const override { return running; }
    bool running = false;
};

// The fonts the downloads would propose: "kaiti" (2) and "simhei" (1), nothing for another family.
class Proposing : public FontDownloadPrompting {
public:
    std::optional<ReaderFont> needToDownloadFont(const QString& family) override {
        const qint64 sid = family == QStringLiteral("kaiti")    ? 2
                           : family == QStringLiteral("simhei") ? 1
                                                                : 0;
        // Zero is this function's own mark for a family outside the table, so a font with sid 0 is
        // never handed out. "Unknown Family" in the tests below takes this way out.
        if (sid == 0) {
            return std::nullopt;
        }
        ReaderFont font;
        font.setSid(sid);
        return font;
    }
};

using advancedtest::RecordingDownloader;

// Writes the book's files to disk before any screen asks for them. The folder lies beside the path
// the model reports and takes that file's name without its last extension, so a path such as
// dir/a.b.epub would lead to dir/a.b.
std::shared_ptr<BookModel> storeBook() {
    auto book = std::make_shared<BookModel>();
    book->setBookID(4711);
    const QFileInfo file(book->fileFullPath());
    paginationtest::writeBookFolder(file.dir().filePath(file.completeBaseName()),
                                    {paginationtest::paragraphsHtml(3)});
    return book;
}

// Moves the manual clock between two runs of the event loop. The first run lets work already
// queued set up its timers before time passes, and the second delivers what the fired callbacks
// posted. A call with 0 moves no time and serves to drain the queue.
void advance(qint64 ms) {
    testsupport::processEvents();
    testsupport::testClock().advance(ms);
    testsupport::processEvents();
}

// Presses the only button of a button section.
void press(ZMActionSheetSection* section) {
    // Guards the index 0 below. A failed ASSERT leaves just this helper and not the calling test,
    // so the test goes on with the failure recorded.
    ASSERT_EQ(section->buttons().size(), 1u);
    section->buttons()[0]->sendActionsForControlEvents(platform::Control::TouchUpInside);
}

// Takes the cover view as the sign that a guide is up and reads the key only then. Without a cover
// it returns the empty string the tests compare against.
QString guideShown() {
    const QVGuideViewManager& guides = QVGuideViewManager::sharedInstance();
    return guides.guideCoverBgView() ? guides.guideKey() : QString();
}

// Opens the reading screen for a case and gives back the process-wide state that the case touches.
// The guide manager, shell managers, font services, reachability, reader settings and device
// profile are shared objects that outlive a test, so whatever a new case changes in them needs its
// counterpart in TearDown.
class ReadingScreenSheetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QVGuideViewManager::resetSharedInstance();
        ShellManagers::install(readAloud);
    }
    void TearDown() override {
        // The screen goes first, while the shared objects it was opened with are still installed.
        presented.reset();
        QVGuideViewManager::resetSharedInstance();
        ShellManagers::install(nullptr);
        FontDownloadPrompting::setShared(nullptr);
        ReaderFontDownloading::setShared(nullptr);
        platform::Reachability::shared().setOverride(std::nullopt);
        // Both values sit in the shared reader settings and would otherwise reach the next test:
        // the 0.3 brightness from the guide test, or the flag that keeps the font banner away.
        for (const char* key : {FontDownloadPrompting::kShouldNotShowFontsToDownloadPromptKey,
                                ReaderManager::kReaderScreenBrightnessKey}) {
            ReaderManager::sharedManager().settings().remove(QString::fromLatin1(key));
        }
        platform::Application::shared().setStatusBarOrientation(Orientation::Portrait);
        platform::DeviceProfile::resetCurrent();
    }

    // The screen presented in its container in a window, with the bars shown and a settings
    // button at the bottom right of its view.
    ReadBookViewController* open(const char* device, Orientation orientation) {
        // Device and orientation are set before the screen is built, so that its construction and
        // first layout already see them. Setting them later would test a change of device instead
        // of an opening.
        EXPECT_TRUE(platform::DeviceProfile::setCurrent(QString::fromLatin1(device)));
        platform::Application::shared().setStatusBarOrientation(orientation);
        presented = std::make_unique<PresentedScreen<ReadBookViewController>>(storeBook());
        ReadBookViewController* screen = presented->screen;
        screen->setBarsHidden(false, false);
        const QRectF bounds = screen->view()->bounds();
        settingsButton = new platform::Button();
        // Leaves 16 points to the right edge and 6 to the bottom. In a view of 320 by 480 the
        // frame is (260, 430, 44, 44) and its centre (282, 452). The anchored sheets take their
        // position from this frame.
        settingsButton->setFrame(QRectF(bounds.width() - 60, bounds.height() - 50, 44, 44));
        screen->view()->addSubview(settingsButton);
        screen->setSettingsBtn(settingsButton);
        // As the bottom bar connects its button.
        settingsButton->addTarget(screen, &ReadBookViewController::onTapReadSettingsBtn,
                                  platform::Control::TouchUpInside);
        return screen;
    }

    // Taps the settings button and lets the settings sheet come up.
    ZMActionSheet* openSettings(ReadBookViewController* screen) {
        // Goes through the button's own event, so the target connected in open() is tested along
        // with the sheet. The 1000 ms give the sheet time to finish coming up before a test looks
        // at it.
        settingsButton->sendActionsForControlEvents(platform::Control::TouchUpInside);
        advance(1000);
        // This is whatever sheet the screen holds as its current one, and it is null if none came
        // up.
        return screen->currentActionSheet();
    }

    // Counts on the brightness section being the first of the settings sheet. The value is set
    // before the event is sent, so handlers of ValueChanged read the new position. As in press(),
    // a failed ASSERT ends the helper alone.
    static void setBrightness(ZMActionSheet* settings, float value) {
        auto* section = qobject_cast<BrightnessSection*>(settings->sections()[0]->contentView());
        ASSERT_NE(section, nullptr);
        section->slider()->setValue(value);
        section->slider()->sendActionsForControlEvents(platform::Control::ValueChanged);
    }

    // Kept here as well as installed in SetUp, so that a test can switch read-aloud on while a
    // screen is already open.
    std::shared_ptr<ReadAloud> readAloud = std::make_shared<ReadAloud>();
    // Holds one screen at a time. Resetting it is how a test that goes through several devices
    // closes one screen before opening the next.
    std::unique_ptr<PresentedScreen<ReadBookViewController>> presented;
    // A QPointer becomes null when the button is destroyed, so no stale address remains once the
    // screen it was added to has gone.
    QPointer<platform::Button> settingsButton;
};

// ---- Where the sheets come up ----

TEST_F(ReadingScreenSheetsTest, TheSettingsSheetComesUpByDeviceAndOrientation) {
    // A phone held upright or upside down gets the sheet from the bottom edge. A phone on its
    // side, and a tablet in both orientations tried here, get it anchored at the settings button.
    const struct {
        const char* device;
        Orientation orientation;
        bool fromBottom;
    } cases[] = {
        {"phone", Orientation::Portrait, true},
        {"phone", Orientation::PortraitUpsideDown, true},
        {"phone", Orientation::LandscapeLeft, false},
        {"tablet", Orientation::Portrait, false},
        {"tablet", Orientation::LandscapeRight, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << " orientation " << int(c.orientation));
        ReadBookViewController* screen = open(c.device, c.orientation);
        ZMActionSheet* sheet = openSettings(screen);
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->superview(), screen->view());
        // A bottom sheet takes the full width of the view, while an anchored one has a fixed 320
        // points whatever the device.
        const qreal width = c.fromBottom ? screen->view()->bounds().width() : 320;
        EXPECT_EQ(screen->actionSheetWidth(), width);
        ASSERT_EQ(sheet->sections().size(), 3u);
        // Covers the brightness and style sections, whose content views have to be sized to the
        // sheet. The third section is the button one and is checked by its title instead.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(sheet->sections()[i]->contentView()->frame().width(), width) << i;
        }
        EXPECT_EQ(sheet->sections()[2]->buttons()[0]->currentTitle(),
                  QStringLiteral("高级阅读设置"));
        EXPECT_EQ(sheet->anchoredAtPoint(), !c.fromBottom);
        EXPECT_EQ(screen->isBarsHidden(), c.fromBottom) << "the bars go only with a bottom sheet";
        if (!c.fromBottom) {
            // The button is a direct subview of the screen's view, so its frame is already in the
            // coordinates of the anchor and needs no conversion.
            const QPointF centre = settingsButton->frame().center();
            // The anchor lies 20 points above the button's centre, with the arrow pointing down at
            // it. A centre of (282, 452) gives (282, 432), which is 2 points below the top edge of
            // the 44 point high button.
            EXPECT_EQ(sheet->anchorPoint(), QPointF(centre.x(), centre.y() - 20));
            EXPECT_EQ(sheet->anchoredArrowDirection(), unsigned(ZMActionSheetTriangle::Down));
        }
        // The slider has not been moved since the sheet opened, so the brightness remembered by
        // the screen and the current one must agree.
        EXPECT_DOUBLE_EQ(screen->preBrightness(), ReaderManager::currentBrightness());
        // Closes this screen before open() switches the device and orientation for the next case.
        // Otherwise the old screen would still be alive during that switch.
        presented.reset();
    }
}

// Follows one chain of sheets: settings, layout, more colours, custom colour. At each step the
// current sheet is asked for again, because the screen replaces the sheet object and does not
// refill the old one.
TEST_F(ReadingScreenSheetsTest, FollowUpSheetsReplaceTheOneTheyComeFromAtTheSettingsButton) {
    ReadBookViewController* screen = open("tablet", Orientation::Portrait);
    // Held weakly because the sheet may be deleted once it has closed. The check after the next
    // tap therefore accepts either a null pointer or a sheet that is no longer visible.
    const QPointer<ZMActionSheet> settings = openSettings(screen);
    auto* style = qobject_cast<ReadStyleSection*>(settings->sections()[1]->contentView());
    ASSERT_NE(style, nullptr);
    // Copied now, since the settings sheet may be gone by the time the later anchors are compared
    // with it.
    const QPointF anchor = settings->anchorPoint();

    style->adjustLayoutBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    advance(1000);
    EXPECT_TRUE(!settings || !settings->isVisible());
    const QPointer<ZMActionSheet> layout = screen->currentActionSheet();
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->sections().size(), 2u);
    EXPECT_NE(qobject_cast<EpubLinesMargin*>(layout->sections()[0]->contentView()), nullptr);
    EXPECT_NE(qobject_cast<EpubTextBlockStyle*>(layout->sections()[1]->contentView()), nullptr);
    // An upright tablet gets an anchored sheet, so the sections of the follow-up sheet must have
    // the same 320 points as those of the settings sheet.
    for (ZMActionSheetSection* section : layout->sections()) {
        EXPECT_EQ(section->contentView()->frame().width(), 320) << "the sheet's width holds";
    }
    EXPECT_EQ(layout->anchorPoint(), anchor);

    // Closes the layout sheet without animation, then asks the controller directly for the
    // colours, so this step does not depend on a button in a sheet that has already been replaced.
    layout->dismissAnimated(false);
    screen->onTapMoreColors();
    advance(1000);
    const QPointer<ZMActionSheet> colours = screen->currentActionSheet();
    ASSERT_NE(colours, nullptr);
    ASSERT_EQ(colours->sections().size(), 2u);
    EXPECT_NE(qobject_cast<MoreColorsView*>(colours->sections()[0]->contentView()), nullptr);
    EXPECT_EQ(colours->sections()[1]->buttons()[0]->currentTitle(), QStringLiteral("自定义颜色"));

    // Here the change comes from the sheet's own button, so the colour sheet has to close by
    // itself and make room for the picker.
    press(colours->sections()[1]);
    advance(1000);
    EXPECT_TRUE(!colours || !colours->isVisible());
    ZMActionSheet* custom = screen->currentActionSheet();
    ASSERT_NE(custom, nullptr);
    ASSERT_EQ(custom->sections().size(), 1u);
    EXPECT_NE(qobject_cast<ReaderCustomColorPicker*>(custom->sections()[0]->contentView()),
              nullptr);
    // The anchor has survived two replacements and one plain dismissal, and still equals that of
    // the first sheet.
    EXPECT_EQ(custom->anchorPoint(), anchor);
    EXPECT_TRUE(custom->isVisible());
}

// Plays the press by calling the sheet's block directly and not by sending a touch. It therefore
// covers what the block does, not how a touch outside the sheet is recognised.
TEST_F(ReadingScreenSheetsTest, AnOutsidePressClosesTheSheet) {
    ReadBookViewController* screen = open("phone", Orientation::Portrait);
    const QPointer<ZMActionSheet> sheet = openSettings(screen);
    // Has to hold before the next line, which calls the block.
    ASSERT_TRUE(sheet->outsidePressBlock());
    sheet->outsidePressBlock()(sheet);
    advance(1000);
    EXPECT_TRUE(!sheet || !sheet->isVisible());
}

// Sets two buttons of the same sheet against each other: a larger font is applied without
// presenting anything, while the advanced settings open in a navigation controller of their own.
TEST_F(ReadingScreenSheetsTest, TheAdvancedSettingsButtonPresentsAFormSheetAndTheStyleRowsDoNot) {
    ReadBookViewController* screen = open("tablet", Orientation::Portrait);
    ZMActionSheet* sheet = openSettings(screen);
    auto* style = qobject_cast<ReadStyleSection*>(sheet->sections()[1]->contentView());
    style->increaseFontBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    advance(500);
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    // The sheet is a plain pointer fetched before the font was enlarged, so this step also relies
    // on the sheet outliving that change.
    press(sheet->sections()[2]);
    advance(1000);
    auto* navigation = qobject_cast<NKNavigationController*>(screen->presentedViewController());
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->modalPresentationStyle(),
              platform::ViewController::ModalPresentationStyle::FormSheet);
    EXPECT_NE(qobject_cast<ReaderSettingsVC*>(navigation->topViewController()), nullptr);
}

// ---- The brightness guide ----

TEST_F(ReadingScreenSheetsTest, TheBrightnessGuideFollowsAChangedBrightnessOnce) {
    const QString guide = QStringLiteral("Brightness_Guide");
    // A brightness a float does not hold exactly, as a two-finger drag leaves it.
    ReaderManager::sharedManager().settings().insert(
        QString::fromLatin1(ReaderManager::kReaderScreenBrightnessKey), 0.3);
    ReadBookViewController* screen = open("phone", Orientation::Portrait);
    // As a float, 0.3 is about 0.300000012, so putting this value back through the slider does not
    // give the stored double exactly. The first round below still has to count as no change, which
    // an exact comparison of the two would miss.
    const float before = float(ReaderManager::currentBrightness());
    const float other = 0.75f;

    // There and back: the brightness is what it was.
    ZMActionSheet* sheet = openSettings(screen);
    setBrightness(sheet, other);
    setBrightness(sheet, before);
    // Closing the sheet is the moment at which the brightness is compared with the one at opening.
    // What the slider passed through in between does not matter.
    sheet->dismissAnimated(false);
    advance(500);
    EXPECT_EQ(guideShown(), QString());

    sheet = openSettings(screen);
    // This round ends at 0.75 after opening at about 0.3, so the guide is due when the sheet
    // closes, this time with the animation.
    setBrightness(sheet, other);
    sheet->dismissAnimated(true);
    advance(1000);
    EXPECT_EQ(guideShown(), guide);
    QVGuideViewManager::sharedInstance().dismissGuideView();
    advance(1000);
    // The guide's key in the user defaults marks it as seen. It is checked after the guide has
    // been dismissed and its animation has had time to end.
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(guide));

    // The brightness now stands at 0.75, so going back to `before` is a real change again. That no
    // guide appears is due to its having been seen, not to an unchanged value.
    sheet = openSettings(screen);
    setBrightness(sheet, before);
    sheet->dismissAnimated(false);
    advance(500);
    EXPECT_EQ(guideShown(), QString()) << "once only";
}

TEST_F(ReadingScreenSheetsTest, TheGuideComesWhenTheSettingsSheetClosesNotTheLayoutSheet) {
    ReadBookViewController* screen = open("phone", Orientation::Portrait);
    // Chosen from the other half of the scale, so it differs from the current brightness whatever
    // that is: 0.8 gives 0.25, and 0.5 gives 0.75. A fixed value might equal the current one and
    // then bring no guide.
    const float other = ReaderManager::currentBrightness() > 0.5 ? 0.25f : 0.75f;
    ZMActionSheet* settings = openSettings(screen);
    setBrightness(settings, other);
    // Opening the layout sheet closes the settings sheet on the way, and that closing brings up
    // the guide. Nothing here dismisses the settings sheet explicitly.
    screen->onTapAdjustLayout();
    advance(1000);
    EXPECT_EQ(guideShown(), QStringLiteral("Brightness_Guide"));

    // As though the guide had never been seen: the layout sheet closing brings none.
    QVGuideViewManager::resetSharedInstance();
    ZMActionSheet* layout = screen->currentActionSheet();
    // Makes sure that the dismissal below falls on the follow-up sheet. If the settings sheet were
    // still current, the test would close the wrong one.
    ASSERT_NE(layout, settings);
    layout->dismissAnimated(false);
    advance(500);
    EXPECT_EQ(guideShown(), QString());
}

// ---- Rotation and layout ----

TEST_F(ReadingScreenSheetsTest, ARotationTakesTheSheetAway) {
    ReadBookViewController* screen = open("tablet", Orientation::Portrait);
    const QPointer<ZMActionSheet> sheet = openSettings(screen);
    presented->root.rotateToInterfaceOrientation(Orientation::LandscapeLeft, 0.3);
    // Checked before the clock is advanced, so the sheet must be out of sight by the time the
    // rotation call returns. The check after the 1000 ms then shows that the screen has let go of
    // it too.
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    advance(1000);
    EXPECT_EQ(screen->currentActionSheet(), nullptr);
}

TEST_F(ReadingScreenSheetsTest, AnAnchoredSheetFollowsTheViewsNewSize) {
    ReadBookViewController* screen = open("tablet", Orientation::Portrait);
    ZMActionSheet* sheet = openSettings(screen);
    const QRectF before = screen->view()->frame();
    // Makes the view 100 points narrower without touching the orientation. In contrast to a
    // rotation, such a change must leave the sheet open.
    screen->view()->setFrame(
        QRectF(before.topLeft(), QSizeF(before.width() - 100, before.height())));
    screen->view()->setNeedsLayout();
    screen->view()->layoutIfNeeded();
    EXPECT_TRUE(sheet->isVisible());
    // The sheet itself covers the whole view, although its sections are just 320 points wide, so
    // it has to take over the new bounds.
    EXPECT_EQ(sheet->bounds(), screen->view()->bounds());
}

// ---- The font banner ----

class FontBannerTest : public ReadingScreenSheetsTest {
protected:
    // Runs the base SetUp first, then puts the test doubles in place. Wi-Fi is the starting point
    // because a download then begins without a question to the reader. The base TearDown removes
    // the doubles and the override, so this class needs none of its own.
    void SetUp() override {
        ReadingScreenSheetsTest::SetUp();
        FontDownloadPrompting::setShared(std::make_unique<Proposing>());
        ReaderFontDownloading::setShared(std::make_unique<RecordingDownloader>(&asked));
        platform::Reachability::shared().setOverride(Reach::ReachableViaWiFi);
    }

    // Announces a missing family through the notification centre, the way by which the screen
    // learns of it. The closing advance(0) lets posted work run, so the banner can be checked
    // straight after the call.
    static void fallback(const char* family) {
        QVariantMap info;
        info.insert(KXCoreTextFontDescriptor::kFallbackFontKey, QString::fromLatin1(family));
        platform::NotificationCenter::defaultCenter().post(
            KXCoreTextFontDescriptor::kFontFallbackNotification, {}, info);
        advance(0);
    }

    // Asks the shared prompting anew at each call, so the result follows the banner as it comes
    // and goes. It is null when there is none.
    static FontDownloadPromptView* banner() {
        return FontDownloadPrompting::shared().fdPromptView();
    }

    // Collects the sids in the order in which downloads are requested. The downloader holds a
    // pointer to this vector, and TearDown removes it before the fixture's members are destroyed.
    std::vector<qint64> asked;
};

TEST_F(FontBannerTest, AFontTheDownloadsProposeGetsTheBannerAcrossTheBottom) {
    const struct {
        const char* device;
        qreal height;
    } cases[] = {{"phone", 44}, {"tablet", 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // Each device starts with a fresh prompting object. The one used for the phone would still
        // know the font and banner of that case when the tablet's turn comes.
        FontDownloadPrompting::setShared(std::make_unique<Proposing>());
        ReadBookViewController* screen = open(c.device, Orientation::Portrait);
        // Called twice on purpose: asking to observe again must not change the outcome checked
        // below.
        screen->observeFontFallback();
        screen->observeFontFallback();
        fallback("Unknown Family");
        EXPECT_EQ(banner(), nullptr) << "nothing proposed, nothing shown";

        fallback("kaiti");
        ASSERT_NE(banner(), nullptr);
        const QRectF bounds = screen->view()->bounds();
        // The banner is flush with the bottom edge and as wide as the view. For a phone view of
        // 320 by 480 this is (0, 436, 320, 44).
        EXPECT_EQ(banner()->frame(),
                  QRectF(0, bounds.height() - c.height, bounds.width(), c.height));
        EXPECT_EQ(banner()->superview(), screen->view());
        const auto& siblings = screen->view()->subviews();
        // Gives the position of a view among its siblings, or their number if it is not there.
        // Later subviews are drawn over earlier ones, so the index after the top bar means
        // directly above it.
        const auto at = [&](platform::View* v) {
            return std::find(siblings.begin(), siblings.end(), v) - siblings.begin();
        };
        EXPECT_EQ(at(banner()), at(screen->topNaviBar()) + 1) << "just above the top bar";
        EXPECT_FALSE(banner()->isHidden());
        presented.reset();
    }
}

TEST_F(FontBannerTest, WhileTheBookIsReadAloudTheBannerIsAddedHidden) {
    ReadBookViewController* screen = open("phone", Orientation::Portrait);
    screen->observeFontFallback();
    // Switched on after the screen has begun to observe, so the state has to be asked for when the
    // fallback arrives and not when the screen opens.
    readAloud->running = true;
    fallback("kaiti");
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->superview(), screen->view());
    EXPECT_TRUE(banner()->isHidden());
}

TEST_F(FontBannerTest, TwoFallbacksOfferBothFontsAndOneTapStartsOneDownloadOfEach) {
    ReadBookViewController* screen = open("phone", Orientation::Portrait);
    screen->observeFontFallback();
    fallback("kaiti");
    fallback("simhei");
    // Repeats the first family. The list of fonts must stay at two, and the banner must not gain
    // another target.
    fallback("kaiti");
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(FontDownloadPrompting::shared().fontsToDownload().size(), 2u);
    // Had every fallback registered the screen again, one tap would run the download action
    // several times.
    EXPECT_EQ(banner()->allTargets(), std::vector<QObject*>{screen});
    // Held weakly, as the tap takes the banner down and may destroy it.
    const QPointer<FontDownloadPromptView> tapped = banner();

    tapped->sendActionsForControlEvents(platform::Control::TouchUpInside);
    advance(1000);
    // The order is that of the fallbacks, not of the ids: "kaiti" (2) came before "simhei" (1).
    EXPECT_EQ(asked, (std::vector<qint64>{2, 1}));
    EXPECT_TRUE(!tapped || !tapped->superview());
    EXPECT_EQ(FontDownloadPrompting::shared().fdPromptView(), nullptr);
    auto* navigation = qobject_cast<NKNavigationController*>(screen->presentedViewController());
    ASSERT_NE(navigation, nullptr) << "the advanced settings show the downloads";
    EXPECT_NE(qobject_cast<ReaderSettingsVC*>(navigation->topViewController()), nullptr);
}

// Takes one banner through three network states: no connection, a mobile connection that is
// declined, and the same connection accepted. The banner must survive the first two for the third
// to have something to download.
TEST_F(FontBannerTest, TheBannerAsksForTheNetworkFirst) {
    ReadBookViewController* screen = open("phone", Orientation::Portrait);
    screen->observeFontFallback();
    fallback("kaiti");
    ASSERT_NE(banner(), nullptr);

    platform::Reachability::shared().setOverride(Reach::NotReachable);
    screen->onTapDownloadFonts();
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(),
              QStringLiteral("您的网络未连接，请连通网络后再试。"));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(banner()->superview(), screen->view()) << "the banner stays";

    platform::Reachability::shared().setOverride(Reach::ReachableViaWWAN);
    // Looks among the subviews of the window, because the question is placed there and not in the
    // screen's view. It searches again at each call, returns null if there is no toast, and takes
    // the last one if there are several.
    const auto question = [&]() -> QVOptionalToastView* {
        QVOptionalToastView* found = nullptr;
        for (platform::View* view : presented->window.subviews()) {
            if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
                found = toast;
            }
        }
        return found;
    };
    screen->onTapDownloadFonts();
    advance(500);
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->title(), QStringLiteral("您的Wi-Fi未连接，是否继续下载？"));
    EXPECT_EQ(question()->cancelButton()->currentTitle(), QStringLiteral("否"));
    // Declining must neither start a download nor take away the offer.
    question()->cancelButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    advance(1000);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(banner()->superview(), screen->view()) << "declined: the banner stays";

    // The earlier refusal is not remembered: the same action brings the question up again.
    screen->onTapDownloadFonts();
    advance(500);
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->doneButton()->currentTitle(), QStringLiteral("是"));
    question()->doneButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    advance(1000);
    // One request for "kaiti" in all, so the two attempts that came to nothing left no request
    // behind to be carried out now.
    EXPECT_EQ(asked, std::vector<qint64>{2});
    EXPECT_EQ(FontDownloadPrompting::shared().fdPromptView(), nullptr);
}

TEST_F(FontBannerTest, AReaderWhoAskedNeverToBeRemindedGetsNoBanner) {
    const QString key =
        QString::fromLatin1(FontDownloadPrompting::kShouldNotShowFontsToDownloadPromptKey);
    // Asked after the screen opened: the setting is read again.
    ReadBookViewController* screen = open("phone", Orientation::Portrait);
    screen->observeFontFallback();
    ReaderManager::sharedManager().settings().insert(key, true);
    fallback("kaiti");
    // "kaiti" is a family that the proposing double does offer, so the missing banner can be put
    // down to the setting.
    EXPECT_EQ(banner(), nullptr);
}

} // namespace

} // namespace readingscreensheetstest
