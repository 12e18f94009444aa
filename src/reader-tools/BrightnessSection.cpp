/*
 * Shows a brightness slider over a switch row for following the system, and keeps the two in step.
 * updateSliderValue sets the slider afresh when the section enters a window, the app becomes
 * active or the switch changes. A drag turns the switch off, while the switch moves the screen
 * between the saved system brightness and the reader's own through ReaderManager.
 */
#include "reader-tools/BrightnessSection.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "ui/CustomSeperatorBgView.h"
#include "ui/VNThemeObj.h"

namespace {

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

} // namespace

BrightnessSection::BrightnessSection(const QRectF& frame)
    : ReaderBaseView(frame) {
    using Key = ReaderManager::ReaderColorKey;
    // The list belongs to the base class. Each entry ties one object's setter to a reader colour
    // key, so these colours are not set directly here.
    VNThemeObjList& bindings = *changeableObjs();
    // 1.
    setDrawLineOption(DrawLineTop | DrawLineBottom);

    // 2.
    minBn_ = new platform::ImageView(platform::Image::named(QString::fromLatin1(kDownImageName)));
    addSubview(minBn_);
    maxBn_ = new platform::ImageView(platform::Image::named(QString::fromLatin1(kUpImageName)));
    addSubview(maxBn_);
    slider_ = new VNSlider();
    slider_->setMinimumValue(0);
    slider_->setMaximumValue(1);
    slider_->setContinuous(true);
    slider_->setContentMode(platform::ContentMode::ScaleAspectFit);
    slider_->setClipsToBounds(true);
    addSubview(slider_);
    bindings.push_back(VNThemeObj::target(slider_.data(), &VNSlider::setMinimumTrackTintColor,
                                          Key::ReaderColorKeyAccent));
    bindings.push_back(VNThemeObj::target(static_cast<platform::View*>(this),
                                          &platform::View::setBackgroundColor,
                                          Key::ReaderColorKeyBackground));

    // 3.
    systemBrightnesscell_ = new SystemBrightnessSwitchCell(
        platform::TableViewCell::CellStyle::Subtitle, QString::fromLatin1(kCellIdentifier));
    systemBrightnesscell_->setBackgroundColor(Qt::transparent);
    if (CustomSeperatorBgView* background = systemBrightnesscell_->bgView()) {
        background->setShouldDrawSeperatorLine(false);
    }
    platform::Label* title = systemBrightnesscell_->textLabel();
    title->setText(QString::fromUtf8(kSystemBrightnessTitle));
    bindings.push_back(
        VNThemeObj::target(title, &platform::Label::setTextColor, Key::ReaderColorKeyText));
    addSubview(systemBrightnesscell_);

    // 4.
    horizontalLine_ = new platform::View();
    // Added after the slider and the row, so it lies on top of both where it straddles their
    // border.
    addSubview(horizontalLine_);
    bindings.push_back(VNThemeObj::target(
        horizontalLine_.data(), &platform::View::setBackgroundColor, Key::ReaderColorKeySeparator));

    // 5. The row's own handler stores the switch first; this one then applies it.
    slider_->addTarget(this, &BrightnessSection::onSliderValueChanged,
                       platform::Control::ValueChanged);
    systemBrightnesscell_->swBtn()->addTarget(this, &BrightnessSection::onSwitchValueChanged,
                                              platform::Control::ValueChanged);
    // The block captures this, so the destructor has to take the observer off again.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(platform::Application::kDidBecomeActiveNotification), nullptr,
        [this](const platform::Notification&) { onApplicationDidBecomeActive(); }, this);
}

BrightnessSection::~BrightnessSection() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void BrightnessSection::willMoveToWindow(platform::View* newWindow) {
    ReaderBaseView::willMoveToWindow(newWindow);
    if (newWindow != nullptr) {
        updateSliderValue();
    }
}

void BrightnessSection::layoutSubviews() {
    const qreal h = bounds().height();
    const qreal w = bounds().width();
    // In a phone section 320 wide and 96 high, the icon centres lie at x 28 and 292, y 24; the
    // slider runs from x 56 to 264 in the top 48, the row fills the lower 48, and the line covers
    // y 47.75 to 48.25.
    const qreal iconCentre = isPad() ? 36 : 28;
    const qreal sliderInset = isPad() ? 64 : 56;
    const qreal lineInset = isPad() ? 24 : 16;
    minBn_->sizeToFit();
    minBn_->setCenter(QPointF(iconCentre, h / 4));
    maxBn_->sizeToFit();
    maxBn_->setCenter(QPointF(w - iconCentre, h / 4));
    slider_->setFrame(QRectF(sliderInset, 0, w - sliderInset * 2, h / 2));
    systemBrightnesscell_->setFrame(QRectF(0, h / 2, w, h / 2));
    horizontalLine_->setFrame(QRectF(lineInset, h / 2 - 0.25, w - lineInset * 2, 0.5));
}

void BrightnessSection::updateSliderValue() {
    // While the system is followed the screen itself is asked, since its brightness can change
    // without the reader; otherwise the reader's own value is shown.
    const double value = ReaderManager::sharedManager().useSystemBrightness()
                             ? platform::Screen::mainScreen().brightness()
                             : ReaderManager::currentBrightness();
    slider_->setValue(float(value), false);
}

void BrightnessSection::onSliderValueChanged(VNSlider* slider) {
    // Only the user's drag stops following the system; the reading screen's handler on the
    // same event applies the brightness and stores the choice.
    if (slider->isTracking()) {
        systemBrightnesscell_->swBtn()->setOn(false);
    }
}

void BrightnessSection::onSwitchValueChanged(platform::Switch* sender) {
    // A switch change reported while the section is off screen must not touch the device's
    // brightness.
    if (window() == nullptr) {
        return;
    }
    ReaderManager& hub = ReaderManager::sharedManager();
    // During a drag the second branch is skipped, since the brightness then comes from the finger.
    // The slider is refreshed last because updateSliderValue reads the stored choice and the
    // brightness, and would show the old value if it ran earlier.
    if (sender->isOn()) {
        // 1. Back to the system's brightness from before the reader changed it, at once.
        platform::Screen::mainScreen().setBrightness(hub.savedSystemBrightness());
    } else if (!slider_->isTracking()) {
        // 2.
        hub.adaptToReaderBrightness();
    }
    // 3.
    updateSliderValue();
}

void BrightnessSection::onApplicationDidBecomeActive() {
    // The brightness may have been changed outside the app while it was inactive.
    updateSliderValue();
}
