#pragma once
// The brightness section's row "use the system brightness": its switch shows whether the
// reader follows the system brightness each time the row is shown, and a user's flip stores
// the choice in the settings hub.

#include "ui/RXSimpleSwitchCell.h"

class SystemBrightnessSwitchCell : public RXSimpleSwitchCell {
    Q_OBJECT

public:
    explicit SystemBrightnessSwitchCell(CellStyle style = CellStyle::Subtitle,
                                        const QString& reuseIdentifier = QString());

    // The switch's ValueChanged: stores its state as the hub's useSystemBrightness.
    void switchValueChanged(platform::Switch* sender);

protected:
    void willMoveToWindow(platform::View* newWindow) override;
};
