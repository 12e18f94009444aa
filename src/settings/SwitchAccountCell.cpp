/*
 * Shows one system button across the row and turns its tap into a call on the delegate. The
 * constructor creates and wires the button, setBtnTitle fills it, and layoutSubviews sizes it on
 * each layout pass.
 */
#include "src/settings/SwitchAccountCell.h"

#include "src/settings/SwitchAccountDelegate.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Button.h"
#include "platform/views/Label.h"

SwitchAccountCell::SwitchAccountCell(CellStyle, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(CellStyle::Default, reuseIdentifier) {
    btnLogout_ = new platform::Button(platform::Button::Type::System);
    btnLogout_->titleLabel()->setFont(
        platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue")), 16));
    QEBThemeColor::qeb_updateColorWithBlock<platform::Button>(
        btnLogout_,
        [](platform::Button* button) { button->setTintColor(QEBConstants::themeMainColor()); });
    btnLogout_->addAction([this](platform::Control*, platform::Event*) { OnClickLogout(); },
                          platform::Control::TouchUpInside);
    contentView()->addSubview(btnLogout_);
    setDrawHeadLine(true);
    setShouldDrawSeperatorLine(true);
}

void SwitchAccountCell::setBtnTitle(const QString& title) {
    btnTitle_ = title;
    btnLogout_->setTitle(title, platform::Control::StateNormal);
    btnLogout_->setTitle(title, platform::Control::StateHighlighted);
}

void SwitchAccountCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    // The frame follows the row's current width, which may change after construction, while the
    // height stays 44 however tall the row is.
    btnLogout_->setFrame(QRectF(0, 0, bounds().width(), kButtonHeight));
}

// Without a delegate the tap does nothing. The sender handed on is the button, not the cell.
void SwitchAccountCell::OnClickLogout() {
    if (delegate_) {
        delegate_->OnDidClickLogout(btnLogout_);
    }
}
