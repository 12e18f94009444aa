/*
 * Keeps a switch in step with ReaderManager's useSystemBrightness, reading the setting when the
 * row enters a window and writing it when the switch reports a changed value.
 */
#include "reader-tools/SystemBrightnessSwitchCell.h"

#include "controller/bookshelf/read/ReaderManager.h"

SystemBrightnessSwitchCell::SystemBrightnessSwitchCell(CellStyle style,
                                                       const QString& reuseIdentifier)
    : RXSimpleSwitchCell(style, reuseIdentifier) {
    swBtn()->addTarget(this, &SystemBrightnessSwitchCell::switchValueChanged,
                       platform::Control::ValueChanged);
}

void SystemBrightnessSwitchCell::willMoveToWindow(platform::View* newWindow) {
    RXSimpleSwitchCell::willMoveToWindow(newWindow);
    // A null window means the row is being taken off; on arrival the switch takes the stored value
    // without animation.
    if (newWindow != nullptr) {
        swBtn()->setOn(ReaderManager::sharedManager().useSystemBrightness(), false);
    }
}

void SystemBrightnessSwitchCell::switchValueChanged(platform::Switch* sender) {
    ReaderManager::sharedManager().setUseSystemBrightness(sender->isOn());
}
