#pragma once
// A list row holding one centred button in the theme colour (switching the account, or the
// edition); a tap is passed on to the delegate.

#include "src/ui/CustomSeperatorLineCell.h"

#include <QtCore/QPointer>

class SwitchAccountDelegate;

namespace platform {
class Button;
}

class SwitchAccountCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr char kReuseIdentifier[] = "SwitchAccountCell";
    static constexpr qreal kButtonHeight = 44;

    // The style is ignored: always the default style.
    explicit SwitchAccountCell(
        CellStyle style = CellStyle::Default,
        const QString& reuseIdentifier = QString::fromLatin1(kReuseIdentifier));

    const QString& btnTitle() const { return btnTitle_; }
    // The button's title for the normal and highlighted states.
    void setBtnTitle(const QString& title);
    // Not owned; the owner clears it or outlives the cell.
    void setDelegate(SwitchAccountDelegate* delegate) { delegate_ = delegate; }
    SwitchAccountDelegate* delegate() const { return delegate_; }
    platform::Button* btnLogout() const { return btnLogout_; }

protected:
    void layoutSubviews() override;

private:
    void OnClickLogout();

    QString btnTitle_;
    SwitchAccountDelegate* delegate_ = nullptr;
    QPointer<platform::Button> btnLogout_;
};
