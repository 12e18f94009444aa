/*
 * Keeps the button's flag, its picture and the reader's theme in step: a tap goes through setIsOn
 * with the opposite value, and that swaps the picture before it changes the theme.
 */
#include "reader-tools/NightModeBtn.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/views/ImageView.h"

NightModeBtn::NightModeBtn(const QRectF& frame)
    : VNSimpleBtn(frame, pictureFor(ReaderManager::sharedManager().isInNightMode()))
    , isOn_(ReaderManager::sharedManager().isInNightMode()) {
    addTarget(this, &NightModeBtn::ontapNightBtn, TouchUpInside);
}

platform::Image NightModeBtn::pictureFor(bool on) {
    return platform::Image::named(QString::fromLatin1(on ? kDaylightImageName : kNightImageName));
}

void NightModeBtn::ontapNightBtn() {
    setIsOn(!isOn_);
}

void NightModeBtn::setIsOn(bool on) {
    if (on == isOn_) {
        return;
    }
    // Stored before the theme changes, so a nested call with the same value returns at once.
    isOn_ = on;
    if (imgView()) {
        imgView()->setImage(pictureFor(on));
    }
    if (on) {
        ReaderManager::sharedManager().setReaderTheme(ReaderManager::kNightTheme);
    } else {
        ReaderManager::restoreDayLightMode();
    }
}
