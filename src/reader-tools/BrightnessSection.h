#pragma once
// The brightness section of the reader's settings sheets: a slider between a dim and a bright
// sun, and below it the row "use the system brightness" with a switch.
//
// The owner connects the slider's ValueChanged to the reading screen's brightness handler
// (BaseReadBookVC::updateBrightness), which sets the screen and stops following the system;
// the section itself turns the row's switch off while the user drags, applies the switch (the
// saved system brightness at once, or a fade to the reader's own), and keeps the slider at the
// brightness in force when it is shown and when the app becomes active. All state lives in
// the settings hub and the screen.

#include "platform/views/ImageView.h"
#include "platform/views/Switch.h"
#include "reader-tools/SystemBrightnessSwitchCell.h"
#include "reader-tools/VNSlider.h"
#include "ui/ReaderBaseView.h"

#include <QtCore/QPointer>

class BrightnessSection : public ReaderBaseView {
    Q_OBJECT

public:
    static constexpr char kDownImageName[] = "Reader_Icon_Brightness_Down";
    static constexpr char kUpImageName[] = "Reader_Icon_Brightness_Up";
    static constexpr char kSystemBrightnessTitle[] = "使用系统亮度";
    static constexpr char kCellIdentifier[] = "systemBrightnesscell";
    // The height the reading screens give the section: phone, tablet.
    static constexpr qreal kPhoneHeight = 88;
    static constexpr qreal kPadHeight = 96;

    // The caller gives the height (kPhoneHeight or kPadHeight in the reading screens).
    explicit BrightnessSection(const QRectF& frame = QRectF());
    ~BrightnessSection() override;

    platform::ImageView* minBn() const { return minBn_; }
    platform::ImageView* maxBn() const { return maxBn_; }
    VNSlider* slider() const { return slider_; }
    platform::View* horizontalLine() const { return horizontalLine_; }
    SystemBrightnessSwitchCell* systemBrightnesscell() const { return systemBrightnesscell_; }

    // Handlers: the slider's and the switch's ValueChanged, and the app becoming active.
    void onSliderValueChanged(VNSlider* slider);
    void onSwitchValueChanged(platform::Switch* sender);
    void onApplicationDidBecomeActive();

protected:
    void willMoveToWindow(platform::View* newWindow) override;
    void layoutSubviews() override;

private:
    // Puts the slider at the brightness in force: the screen's while following the system,
    // else the reader's own.
    void updateSliderValue();

    QPointer<platform::ImageView> minBn_;
    QPointer<platform::ImageView> maxBn_;
    QPointer<VNSlider> slider_;
    QPointer<platform::View> horizontalLine_;
    QPointer<SystemBrightnessSwitchCell> systemBrightnesscell_;
};
