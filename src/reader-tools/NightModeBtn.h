#pragma once
// The night-mode button floating above the reader's bottom bar: on while the night theme is
// in force, showing the daylight picture (a tap goes back to day); off, the night picture.
// The pictures are shown as drawn. It mirrors the reader's state: the bar sets it each time
// it shows.

#include "reader-tools/VNSimpleBtn.h"

class NightModeBtn : public VNSimpleBtn {
    Q_OBJECT

public:
    static constexpr char kDaylightImageName[] = "Reader_Btn_Theme_Daylight";
    static constexpr char kNightImageName[] = "Reader_Btn_Theme_Night";

    // On exactly when the reader is in night mode now; a tap toggles it.
    explicit NightModeBtn(const QRectF& frame = QRectF());

    bool isOn() const { return isOn_; }
    // Only on a change: swaps the picture, then turns the night theme on, or goes back to the
    // last day theme (which changes nothing when the night theme is no longer in force).
    void setIsOn(bool on);
    void ontapNightBtn();

private:
    static platform::Image pictureFor(bool on);

    bool isOn_ = false;
};
