#pragma once
// A list row with a switch as its accessory; the screen reads and wires the switch.

#include "platform/views/Switch.h"
#include "ui/RXSimpleListCell.h"

#include <QtCore/QPointer>

class RXSimpleSwitchCell : public RXSimpleListCell {
    Q_OBJECT

public:
    explicit RXSimpleSwitchCell(CellStyle style = CellStyle::Subtitle,
                                const QString& reuseIdentifier = QString());

    platform::Switch* swBtn() const { return swBtn_; }

private:
    QPointer<platform::Switch> swBtn_;
};
