// The EPUB reading screen's settings sheets (settings, layout, more colours, custom colours),
// the advanced settings, the one-time brightness guide, and the banner that offers the fonts a
// book asks for and the device lacks.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "app/NKNavigationController.h"
#include "app/QVGuideViewManager.h"
#include "app/ShellManagers.h"
#include "controller/bookshelf/read/FontDownloadPrompting.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/View.h"
#include "reader-tools/BrightnessSection.h"
#include "reader-tools/EpubLinesMargin.h"
#include "reader-tools/EpubTextBlockStyle.h"
#include "reader-tools/FontDownloadPromptView.h"
#include "reader-tools/MoreColorsView.h"
#include "reader-tools/ReadStyleSection.h"
#include "reader-tools/ReaderCustomColorPicker.h"
#include "reader-tools/ReaderSettingsVC.h"
#include "reader-tools/VNSlider.h"
#include "ui/QVBaseToastView.h"
#include "ui/QVOptionalToastView.h"
#include "ui/RXExtention.h"
#include "ui/ZMActionSheet.h"
#include "ui/ZMActionSheetSection.h"
#include "util/NetworkUtil.h"

#include <memory>

namespace {

// Builds the stacked sheets that open from one another: settings leads to layout, more colours or
// the advanced settings, and more colours leads to custom colours. A sheet that opens from another
// dismisses the one showing before it is shown itself. The brightness noted when the settings
// sheet opens is compared again when that sheet goes away, which decides whether the guide
// appears. The font half starts from a layout notification, moves to the main queue to place the
// banner, and ends, after a tap and a network check, in the advanced settings with the download
// started.
bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// A section of one button; the sheets' button sections are the last ones.
ZMActionSheetSection* buttonSection(const char* title) {
    return ZMActionSheetSection::sectionWithTitle(QString(), QString(), {QString::fromUtf8(title)});
}

// Compares the pressed section with the last index: in the three-section settings sheet only
// section 2 matches. The size is made signed before the subtraction, so a sheet with no sections
// gives -1 rather than wrapping round to a huge number.
bool isLastSection(const ZMActionSheet* sheet, const platform::IndexPath& indexPath) {
    return indexPath.section() == qint64(sheet->sections().size()) - 1;
}

// Every sheet closes, animated, on a press outside it.
void dismissOnOutsidePress(ZMActionSheet* sheet) {
    sheet->setOutsidePressBlock([](ZMActionSheet* shown) { shown->dismissAnimated(true); });
}

} // namespace

platform::View* ReadBookViewController::settingsBtn() const {
    return settingsBtn_;
}

void ReadBookViewController::setSettingsBtn(platform::View* btn) {
    settingsBtn_ = btn;
}

// ---- The sheets ----

void ReadBookViewController::onTapReadSettingsBtn(platform::Control* sender) {
    platform::View* over = view();
    auto* brightness = new BrightnessSection(
        QRectF(0, 0, over->bounds().width(),
               isPad() ? BrightnessSection::kPadHeight : BrightnessSection::kPhoneHeight));
    // The cast makes the target's type agree with the handler, which is named as a member of the
    // base class.
    brightness->slider()->addTarget(static_cast<BaseReadBookVC*>(this),
                                    &BaseReadBookVC::updateBrightness,
                                    platform::Control::ValueChanged);
    auto* style = new ReadStyleSection(
        QRectF(0, 0, actionSheetWidth(), ReadStyleSection::height(true)), true);
    ZMActionSheet* sheet = ZMActionSheet::actionSheetWithSections(
        {ZMActionSheetSection::withView(brightness), ZMActionSheetSection::withView(style),
         buttonSection(kAdvancedSettingsTitle)});
    // The block is stored in the sheet and may run after this screen is gone. The QPointer then
    // reads as null and the press does nothing, where a captured raw pointer would dangle.
    const QPointer<ReadBookViewController> self(this);
    sheet->setButtonPressedBlock([self](ZMActionSheet* shown, const platform::IndexPath& path) {
        if (self && isLastSection(shown, path)) {
            self->showMoreSettings();
        }
    });
    dismissOnOutsidePress(sheet);
    sheet->setDelegate(this);
    style->adjustLayoutBtn()->addTarget(this, &ReadBookViewController::onTapAdjustLayout,
                                        platform::Control::TouchUpInside);
    style->moreColorBtn()->addTarget(this, &ReadBookViewController::onTapMoreColors,
                                     platform::Control::TouchUpInside);
    // Must be noted before the sheet is shown, since the slider changes the brightness while the
    // sheet is up. actionSheetDidDismiss compares against this value.
    preBrightness_ = ReaderManager::currentBrightness();
    // A call without a sender still has an anchor, the settings button. The sheets opened from
    // this one have no use for their own sender, whose sheet is closing, and anchor there too.
    showActionSheet(sheet, sender ? static_cast<platform::View*>(sender) : settingsBtn());
    platform::AnalyticsClient::eventsAndPages().event(QString::fromUtf8(kReadBookEvent),
                                                      QString::fromUtf8(kSettingsTapLabel));
}

void ReadBookViewController::onTapAdjustLayout(platform::Control*) {
    const qreal width = actionSheetWidth();
    ZMActionSheet* sheet = ZMActionSheet::actionSheetWithSections(
        {ZMActionSheetSection::withView(new EpubLinesMargin(QRectF(0, 0, width, 0))),
         ZMActionSheetSection::withView(new EpubTextBlockStyle(QRectF(0, 0, width, 0)))});
    dismissOnOutsidePress(sheet);
    // Looked up before the new sheet is shown, so that the one dismissed is the sheet the tap came
    // from and not the layout sheet built above.
    if (ZMActionSheet* current = currentActionSheet()) {
        current->dismissAnimated(true);
    }
    showActionSheet(sheet, settingsBtn());
}

void ReadBookViewController::onTapMoreColors(platform::Control*) {
    ZMActionSheet* sheet = ZMActionSheet::actionSheetWithSections(
        {ZMActionSheetSection::withView(new MoreColorsView(QRectF(0, 0, actionSheetWidth(), 0))),
         buttonSection(kCustomColorsTitle)});
    const QPointer<ReadBookViewController> self(this);
    sheet->setButtonPressedBlock([self](ZMActionSheet* shown, const platform::IndexPath& path) {
        if (self && isLastSection(shown, path)) {
            // Hands over the sheet itself as the sender, which is how ontapCustomColors knows what
            // to dismiss.
            self->ontapCustomColors(shown);
        }
    });
    dismissOnOutsidePress(sheet);
    if (ZMActionSheet* current = currentActionSheet()) {
        current->dismissAnimated(true);
    }
    showActionSheet(sheet, settingsBtn());
}

void ReadBookViewController::ontapCustomColors(QObject* sender) {
    auto* picker = new ReaderCustomColorPicker(QRectF(0, 0, actionSheetWidth(), 0));
    ZMActionSheet* sheet =
        ZMActionSheet::actionSheetWithSections({ZMActionSheetSection::withView(picker)});
    dismissOnOutsidePress(sheet);
    // The cast gives null for a null sender or one that is not a sheet. Nothing is dismissed then,
    // and the colour picker still opens.
    if (auto* from = qobject_cast<ZMActionSheet*>(sender)) {
        from->dismissAnimated(true);
    }
    showActionSheet(sheet, settingsBtn());
}

// Reached from the last button of the settings sheet and from startPromptFontsDownload. The new
// navigation controller is given up here only when presenting it fails; deleteLater leaves the
// deletion to the event loop.
void ReadBookViewController::showMoreSettings() {
    auto* navigation = new NKNavigationController(new ReaderSettingsVC);
    navigation->setModalPresentationStyle(
        platform::ViewController::ModalPresentationStyle::FormSheet);
    if (!presentViewController(navigation, true)) {
        // Nothing took it (a screen is presented already, or the view is in no window).
        navigation->deleteLater();
    }
}

void ReadBookViewController::actionSheetDidDismiss(ZMActionSheet*) {
    // Only the settings sheet has the screen as its delegate.
    const QString guide = QString::fromLatin1(QVGuideViewManager::kBrightnessGuide);
    // Compared at the slider's precision: a slider moved back to where it stood gives the
    // brightness it showed, which is the one it opened with only to a float's precision.
    const bool changed = float(ReaderManager::currentBrightness()) != float(preBrightness_);
    // With 0.5 noted at opening and 0.5000000001 now, both round to the same float and no guide is
    // shown. The guide's name doubles as the user defaults key that keeps it from showing again.
    if (changed && !platform::UserDefaults::standard().boolForKey(guide)) {
        QVGuideViewManager::sharedInstance().showGuideView(guide);
    }
}

// ---- The font banner ----

void ReadBookViewController::observeFontFallback() {
    // The flag keeps a second call from adding a second observer, which would handle each fallback
    // twice. A return because the reader refused the prompt leaves the flag false, so a later call
    // can still register.
    if (observesFontFallback_ || FontDownloadPrompting::shouldNotShowFontsToDownloadPrompt()) {
        return;
    }
    observesFontFallback_ = true;
    platform::NotificationCenter::defaultCenter().addObserver(
        KXCoreTextFontDescriptor::kFontFallbackNotification, nullptr,
        [this](const platform::Notification& notification) { onFontFallback(notification); }, this);
}

void ReadBookViewController::onFontFallback(const platform::Notification& notification) {
    // The reader may have asked never to be reminded since the screen opened.
    if (FontDownloadPrompting::shouldNotShowFontsToDownloadPrompt()) {
        return;
    }
    // Posted from the layout, on whichever thread lays the page out.
    const QString family =
        notification.userInfo.value(KXCoreTextFontDescriptor::kFallbackFontKey).toString();
    // Only the family name is carried over to the main queue, where the views may be touched. The
    // notification itself is not needed after this point.
    onMainQueue([this, family] {
        FontDownloadPrompting& prompting = FontDownloadPrompting::shared();
        // No value means there is nothing to offer for this family, and a banner already showing
        // stays as it is.
        const std::optional<ReaderFont> font = prompting.needToDownloadFont(family);
        if (!font) {
            return;
        }
        prompting.setupDownloadPromptView();
        FontDownloadPromptView* banner = prompting.fdPromptView();
        const qreal h = isPad() ? kFontBannerPadHeight : kFontBannerPhoneHeight;
        const QRectF bounds = view()->bounds();
        // Sits along the bottom edge at full width: in a view 800 high, a banner 60 high would
        // start at y = 740. The frame is set again on each fallback, so it follows the current
        // bounds.
        banner->setFrame(QRectF(0, bounds.height() - h, bounds.width(), h));
        // Several missing fonts share one banner, so it is inserted only while it has no parent.
        // When the top bar lies in this view, the banner goes directly above it in the stacking
        // order; otherwise it goes on top of the other subviews.
        if (!banner->superview()) {
            if (topNaviBar() && topNaviBar()->superview() == view()) {
                view()->insertSubviewAbove(banner, topNaviBar());
            } else {
                view()->addSubview(banner);
            }
        }
        prompting.addFontToDownload(*font);
        // While speech synthesis is open the banner stays hidden, but the font has already been
        // added to those to download.
        banner->setHidden(ShellManagers::shared().isOpenSpeechSynthesis());
        // A target added again only keeps its events: one tap, one download.
        banner->addTarget(this, &ReadBookViewController::onTapDownloadFonts,
                          platform::Control::TouchUpInside);
    });
}

// Three outcomes: without a network an error is shown and the banner stays, on Wi-Fi the download
// starts at once, and on any other connection the reader is asked first.
void ReadBookViewController::onTapDownloadFonts(platform::Control*) {
    if (!NetworkUtil::IsEnableNetwork()) {
        RXExtention::dismissWithError(QString::fromUtf8(ReaderSettingsVC::kNoNetworkMessage));
        return;
    }
    if (NetworkUtil::IsEnableWIFI()) {
        startPromptFontsDownload();
        return;
    }
    const QPointer<ReadBookViewController> self(this);
    // The pointer owns the dialog until it is shown. If show() leaves it without a parent, it is
    // destroyed at the end of this method; once it has one, release() gives it up so that it is
    // not deleted twice. The first answer has an empty action, so declining starts nothing.
    std::unique_ptr<QVOptionalToastView> question(QVBaseToastView::toastViewOptionWithTitle(
        QString::fromUtf8(ReaderSettingsVC::kNoWifiDownloadQuestion),
        QVToastButtonItem{QString::fromUtf8(ReaderSettingsVC::kNoWifiDownloadNo), {}},
        QVToastButtonItem{QString::fromUtf8(ReaderSettingsVC::kNoWifiDownloadYes), [self] {
                              if (self) {
                                  self->startPromptFontsDownload();
                              }
                          }}));
    question->show();
    // A shown dialog belongs to its window.
    if (question->superview()) {
        question.release();
    }
}

void ReadBookViewController::startPromptFontsDownload() {
    FontDownloadPrompting& prompting = FontDownloadPrompting::shared();
    if (FontDownloadPromptView* banner = prompting.fdPromptView()) {
        // Both controls are disabled before the banner is removed, so no further tap can close it
        // or start a second download.
        banner->closeButton()->setEnabled(false);
        banner->setEnabled(false);
        banner->removeFromSuperview();
    }
    // The result of presenting the settings is not looked at: the download starts even if the
    // screen could not be presented.
    showMoreSettings();
    prompting.startToDownloadPromptFonts();
}
