#pragma once
// The read-aloud panel's speed row: "慢", the speed slider (0 to 1, the stored speed / 100)
// and "快". A change stores the speed 0.1 s later and has read-aloud apply it.

#include "controller/bookshelf/read/audioplay/LeftLabelScrollView.h"

class VNSlider;

class SpeedViewContainerScrollView : public LeftLabelScrollView {
    Q_OBJECT

public:
    explicit SpeedViewContainerScrollView(const QRectF& frame);

    platform::Label* leftLabel() const { return leftLabel_; }
    VNSlider* slider() const { return slider_; }
    platform::Label* rightLabel() const { return rightLabel_; }
    // The slider's start: the stored speed's integer part / 100, or the middle without one.
    static float storedSliderValue();

protected:
    void layoutSubviews() override;

private:
    platform::Label* leftLabel_ = nullptr;
    VNSlider* slider_ = nullptr;
    platform::Label* rightLabel_ = nullptr;
};
