// The reader's custom colours and brightness sections, each the only section of the reader's
// action sheet over the real reading screen: the colour picker on the background and on the
// text segment (the page already in the custom colours they show), and the brightness section
// following the system and with the reader's own brightness (the screen dimmed to it).

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Screen.h"
#include "reader-tools/BrightnessSection.h"
#include "reader-tools/ReaderCustomColorPicker.h"
#include "ui/ZMActionSheet.h"
#include "ui/ZMActionSheetSection.h"

namespace readercolourandbrightnessentry {

namespace {

// A warm, pale page with dark blue text.
const HSVColor kBackground{0.12, 0.18, 0.96};
const HSVColor kText{0.6, 0.7, 0.3};

// Shows `section` as the only section of a sheet over the screen's view.
void showSection(ReadBookViewController* screen, platform::View* section) {
    ZMActionSheet* sheet =
        ZMActionSheet::actionSheetWithSections({ZMActionSheetSection::withView(section)});
    sheet->showInView(screen->view(), false);
}

// The custom colours in force, the sheet open and, for the text, its segment tapped.
QImage customColours(bool text) {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    ReaderManager& hub = ReaderManager::sharedManager();
    hub.setCustomBGColor(kBackground.color());
    hub.setCustomTextColor(kText.color());
    hub.setReaderTheme(ReaderManager::kCustomTheme);
    ReadBookViewController* screen = stage.open({});
    if (!screen) {
        return {};
    }
    auto* picker = new ReaderCustomColorPicker(
        QRectF(0, 0, ReaderCustomColorPicker::widthInView(screen->view()), 0));
    showSection(screen, picker);
    stage.window().layoutIfNeeded();
    if (text) {
        platform::EventInjector(&stage.window()).tapView(picker->segment()->btnsArr().at(1));
    }
    stage.settlePages();
    return stage.snapshot();
}

const screenshot::Entry kBackgroundEntry(
    "reader-custom-colours-background",
    "The custom colours sheet on \"背景色\": the cross on the page's pale warm background colour",
    [] { return customColours(false); });
const screenshot::Entry kTextEntry(
    "reader-custom-colours-text",
    "The custom colours sheet on \"文字色\": the cross on the dark blue text colour, the thumb "
    "at its brightness",
    [] { return customColours(true); });

// The brightness section over the page: following the system (the screen at full
// brightness) or at the reader's own brightness, to which the screen has faded as the book
// opened. The hub and the screen are put back afterwards.
QImage brightness(bool followSystem) {
    constexpr double kReaderBrightness = 0.55;
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    ReaderManager& hub = ReaderManager::sharedManager();
    const QString stored = QString::fromLatin1(ReaderManager::kReaderScreenBrightnessKey);
    hub.setUseSystemBrightness(followSystem);
    hub.settings().insert(stored, kReaderBrightness);
    platform::Screen::mainScreen().setBrightness(1);
    // The reader's brightness comes in only while the app is in front.
    platform::Application::shared().becomeActive();
    QImage shot;
    if (ReadBookViewController* screen = stage.open({})) {
        const qreal height = platform::DeviceProfile::current().isPad()
                                 ? BrightnessSection::kPadHeight
                                 : BrightnessSection::kPhoneHeight;
        auto* section =
            new BrightnessSection(QRectF(0, 0, screen->view()->bounds().width(), height));
        section->slider()->addTarget(static_cast<BaseReadBookVC*>(screen),
                                     &BaseReadBookVC::updateBrightness,
                                     platform::Control::ValueChanged);
        showSection(screen, section);
        stage.settlePages();
        shot = stage.snapshot();
    }
    hub.setUseSystemBrightness(true);
    hub.settings().remove(stored);
    platform::Screen::mainScreen().setBrightness(1);
    return shot;
}

const screenshot::Entry kBrightnessSystem(
    "reader-brightness-system",
    "The brightness section following the system: switch on, the slider at the screen's full "
    "brightness",
    [] { return brightness(true); });
const screenshot::Entry kBrightnessOwn(
    "reader-brightness-own",
    "The brightness section at the reader's own brightness: switch off, the slider at 0.55 and "
    "the screen dimmed to it",
    [] { return brightness(false); });

} // namespace

} // namespace readercolourandbrightnessentry
