/*
 * Shows the stored borrowing switch of the current user and turns a tap into a request. A
 * transparent button covers the switch and takes the tap, so the handler asks the delegate for the
 * opposite state and leaves the switch as it is.
 */
#include "src/settings/BorrowBookSwitchCell.h"

#include "src/data/UserPinProvider.h"
#include "src/util/PrintfFormat.h"

#include "platform/core/UserDefaults.h"
#include "platform/views/Button.h"
#include "platform/views/Switch.h"

BorrowBookSwitchCell::BorrowBookSwitchCell(CellStyle style, const QString& reuseIdentifier)
    : RXSimpleSwitchCell(style, reuseIdentifier) {
    platform::Switch* control = swBtn();
    control->setOn(storedSwitchIsOn());
    control->setBackgroundColor(Qt::transparent);
    button_ = new platform::Button(platform::Button::Type::Custom);
    button_->setBackgroundColor(Qt::transparent);
    button_->addAction([this](platform::Control*, platform::Event*) { switchValueChange(); },
                       platform::Control::TouchUpInside);
    control->addSubview(button_);
}

QString BorrowBookSwitchCell::switchStateKey(const QString& userPin) {
    return PrintfFormat::format(kSwitchStateKeyFormat, {userPin});
}

bool BorrowBookSwitchCell::storedSwitchIsOn() {
    // The key contains the user's pin, so each account has its own state; anything but the stored
    // "on" text reads as off.
    return platform::UserDefaults::standard().stringForKey(
               switchStateKey(UserPinProvider::current())) == QLatin1String(kSwitchOn);
}

void BorrowBookSwitchCell::layoutSubviews() {
    RXSimpleSwitchCell::layoutSubviews();
    // Over the switch and the row's whole height around it.
    const QSizeF switchSize = swBtn()->bounds().size();
    const qreal rowHeight = bounds().height();
    // In the switch's own coordinates, hence the negative top: a row of 44 and a switch of 31 give
    // y = -6.5 and height 44.
    button_->setFrame(
        QRectF(0, -(rowHeight - switchSize.height()) / 2, switchSize.width(), rowHeight));
}

void BorrowBookSwitchCell::switchValueChange() {
    if (delegate_) {
        delegate_->updateBuyBorrowStateRequest(
            QString::fromLatin1(swBtn()->isOn() ? kTurnOffStatus : kTurnOnStatus));
    }
}
