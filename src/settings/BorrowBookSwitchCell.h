#pragma once
// The settings row of the lending switch (whether other readers may borrow the books this
// reader bought). A transparent button covers the switch, so a tap never flips it: the row asks
// its delegate for the opposite status ("0" while the switch is on, "1" while it is off) and
// the owner sets the switch from the server's answer. Main thread.

#include "src/ui/RXSimpleSwitchCell.h"

#include <QtCore/QPointer>

namespace platform {
class Button;
}

// What the lending row asks of its owner.
class BorrowBookSwitchCellDelegate {
public:
    virtual ~BorrowBookSwitchCellDelegate() = default;
    // `lendStatus`: the status wanted, "0" or "1".
    virtual void updateBuyBorrowStateRequest(const QString& lendStatus) = 0;
};

class BorrowBookSwitchCell : public RXSimpleSwitchCell {
    Q_OBJECT

public:
    // "borrowBooksSwitchState+%@": the last known switch of an account ("ON" or "OFF").
    static constexpr char kSwitchStateKeyFormat[] = "borrowBooksSwitchState+%@";
    static constexpr char kSwitchOn[] = "ON";
    static constexpr char kSwitchOff[] = "OFF";
    static constexpr char kTurnOffStatus[] = "0";
    static constexpr char kTurnOnStatus[] = "1";

    explicit BorrowBookSwitchCell(CellStyle style = CellStyle::Value1,
                                  const QString& reuseIdentifier = QString());

    // The user-defaults key of the account `userPin`.
    static QString switchStateKey(const QString& userPin);
    // Whether the current account's last known switch is on.
    static bool storedSwitchIsOn();

    platform::Button* button() const { return button_; }
    // Not owned; the owner clears it or outlives the cell.
    void setDelegate(BorrowBookSwitchCellDelegate* delegate) { delegate_ = delegate; }
    BorrowBookSwitchCellDelegate* delegate() const { return delegate_; }

    // The covering button's tap: asks the delegate for the opposite of the switch.
    void switchValueChange();

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::Button> button_;
    BorrowBookSwitchCellDelegate* delegate_ = nullptr;
};
