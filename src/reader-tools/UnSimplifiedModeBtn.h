#pragma once
// The simplified/traditional Chinese toggle of the reader's style settings: the off state
// shows simplified characters, the on state traditional ones. It mirrors the reader's text
// form and changes it on a tap.

#include "ui/DuoStateButton.h"

class UnSimplifiedModeBtn : public DuoStateButton {
    Q_OBJECT

public:
    static constexpr char kSimplifiedImageName[] = "Reader_Btn_Font_Simplified";
    static constexpr char kUnsimplifiedImageName[] = "Reader_Btn_Font_Unsimplified";

    // Shows the reader's text form now; a tap toggles it.
    explicit UnSimplifiedModeBtn(const QRectF& frame = QRectF());

    bool isSimplified() const { return isSimplified_; }
    // Always shows the on state exactly when `simplified` is false; only on a change stores it
    // and hands it to the reader, which converts the text it shows.
    void setIsSimplified(bool simplified);
    void ontapTextUnsimplifiedBtn();

private:
    bool isSimplified_ = true;
};
