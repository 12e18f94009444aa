#pragma once
// The settings row that switches push messages on or off: the switch shows the stored choice
// ("remotePushSwitchState"; nothing stored counts as on), and turning it registers with the
// push service at once or unregisters the app. Main thread.

#include "src/ui/RXSimpleSwitchCell.h"

class MessagePushCell : public RXSimpleSwitchCell {
    Q_OBJECT

public:
    explicit MessagePushCell(CellStyle style = CellStyle::Value1,
                             const QString& reuseIdentifier = QString());

    // What the switch does when it changes: stores "ON" and registers, or unregisters and
    // stores "OFF".
    void switchValueChange(platform::Switch* sender);
};
