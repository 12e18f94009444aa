/*
 * Lays out the speed row: two end labels with a slider between them, all inside the scroll view of
 * the base class. The slider starts from the speed in user defaults; this class reads that entry
 * but does not write it, as ReadVoiceSettingView listens to the slider and stores changes.
 * storedSliderValue and that view's sliderDidChangeValue must therefore agree on the key and the
 * scale.
 */
#include "controller/bookshelf/read/audioplay/SpeedViewContainerScrollView.h"

#include "controller/bookshelf/read/audioplay/ReadAloudPanelStyle.h"
#include "controller/bookshelf/read/audioplay/ReadVoiceSettingManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/views/Label.h"
#include "platform/views/ScrollView.h"
#include "reader-tools/VNSlider.h"
#include "util/QEBConstants.h"

namespace {
constexpr char kSpeedTitle[] = "语速:";
constexpr char kSpeedSlow[] = "慢";
constexpr char kSpeedFast[] = "快";
constexpr qreal kEndLabelSide = 20;
constexpr float kSpeedMiddle = 0.5F;

platform::Label* speedEndLabel(const char* text) {
    auto* label = new platform::Label();
    label->setText(QString::fromUtf8(text));
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setTextColor(ReadAloudPanelStyle::normalText());
    label->setFont(platform::systemFont(ReadAloudPanelStyle::kTextSize));
    return label;
}
} // namespace

SpeedViewContainerScrollView::SpeedViewContainerScrollView(const QRectF& frame)
    : LeftLabelScrollView(frame, QString::fromUtf8(kSpeedTitle)) {
    leftLabel_ = speedEndLabel(kSpeedSlow);
    scrollView()->addSubview(leftLabel_);
    rightLabel_ = speedEndLabel(kSpeedFast);
    scrollView()->addSubview(rightLabel_);
    slider_ = new VNSlider();
    slider_->setBackgroundColor(Qt::transparent);
    slider_->setContinuous(true);
    slider_->setClipsToBounds(true);
    slider_->setMinimumValue(0);
    slider_->setMaximumValue(1);
    slider_->setMinimumTrackTintColor(QEBConstants::themeMainColor());
    slider_->setMaximumTrackTintColor(ReadAloudPanelStyle::rowTitle());
    slider_->setValue(storedSliderValue());
    scrollView()->addSubview(slider_);
    // Virtual dispatch inside the base constructor cannot reach this class's override, so the
    // children get their frames from this call, once all three exist.
    layoutSubviews();
}

float SpeedViewContainerScrollView::storedSliderValue() {
    const QString stored = platform::UserDefaults::standard().stringForKey(
        QString::fromLatin1(ReadVoiceSettingManager::kVoiceSpeedKey));
    const int whole = int(stored.toDouble());
    // Works in whole steps: "37.500000" becomes 37 and then 0.37. A text that is empty, not a
    // number or between 0 and 1 gives 0 and so the middle, 0.5.
    return whole == 0 ? kSpeedMiddle : float(whole) / 100.0F;
}

void SpeedViewContainerScrollView::layoutSubviews() {
    LeftLabelScrollView::layoutSubviews();
    const qreal m = ReadAloudPanelStyle::sideMargin();
    const qreal s = scrollFrame().width();
    const qreal h = bounds().height();
    leftLabel_->setFrame(QRectF(0, (h - kEndLabelSide) / 2, kEndLabelSide, kEndLabelSide));
    rightLabel_->setFrame(
        QRectF(s - m - kEndLabelSide, (h - kEndLabelSide) / 2, kEndLabelSide, kEndLabelSide));
    // Leaves half a margin between the slider and each label. With s = 260 and m = 10 the slider
    // spans 25 to 225, while the left label ends at 20 and the right one starts at 230.
    slider_->setFrame(QRectF(kEndLabelSide + m / 2, 0, s - 2 * m - 2 * kEndLabelSide,
                             ReadAloudPanelStyle::kRowHeight));
}
