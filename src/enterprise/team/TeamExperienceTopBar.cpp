/*
 * Builds a bar with back and share buttons, a title, a background and a bottom line, and switches
 * its colours between two states. The constructor sets up the white look with the line hidden;
 * setStateType then recolours the buttons and the title and shows or hides the line. The
 * background begins fully transparent and setStateType leaves its alpha alone.
 */
#include "src/enterprise/team/TeamExperienceTopBar.h"

#include "src/ui/ListCellStyle.h"
#include "src/ui/Tint.h"

#include "platform/views/Image.h"

namespace teamexperiencetopbar {

platform::Image tinted(const char* name, const QColor& color) {
    return Tint::imageWithTintColor(platform::Image::named(QString::fromLatin1(name)), color);
}

} // namespace teamexperiencetopbar

TeamExperienceTopBar::TeamExperienceTopBar(const QRectF& frame)
    : platform::View(frame) {
    setBackgroundColor(Qt::transparent);
    auto* background = new platform::View();
    background->setBackgroundColor(kBarColor);
    background->setAlpha(0);
    // Added first so that it lies behind the buttons, the title and the line.
    addSubview(background);
    bgView_ = background;

    auto* back = new platform::Button(platform::Button::Type::Custom);
    addSubview(back);
    backBtn_ = back;
    auto* share = new platform::Button(platform::Button::Type::Custom);
    addSubview(share);
    shareBtn_ = share;
    // Has to wait until both buttons exist, since tintButtons sets images on each of them.
    tintButtons(Qt::white);

    auto* title = new platform::Label();
    title->setFont(platform::boldSystemFont(kTitleFontSize));
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setTextColor(Qt::white);
    title->setBackgroundColor(Qt::transparent);
    addSubview(title);
    titleLab_ = title;

    auto* line = new platform::View();
    line->setBackgroundColor(kLineColor);
    line->setHidden(true);
    addSubview(line);
    bottomLine_ = line;
}

TeamExperienceTopBar::~TeamExperienceTopBar() = default;

void TeamExperienceTopBar::tintButtons(const QColor& color) {
    const char* backName = ListCellStyle::isPad() ? kTabletBackImageName : kBackImageName;
    // Both states get the same tinted image, so a pressed button keeps the bar's current colour.
    for (const unsigned state :
         {platform::Control::StateNormal, platform::Control::StateHighlighted}) {
        backBtn_->setImage(teamexperiencetopbar::tinted(backName, color), state);
        shareBtn_->setImage(teamexperiencetopbar::tinted(kShareImageName, color), state);
    }
}

void TeamExperienceTopBar::setStateType(qint32 stateType) {
    // The value is stored whatever it is, but one that matches neither state leaves the current
    // look in place.
    stateType_ = stateType;
    if (stateType == kOverHeadState) {
        tintButtons(Qt::white);
        titleLab_->setTextColor(Qt::white);
        bottomLine_->setHidden(true);
    } else if (stateType == kPastHeadState) {
        tintButtons(kPastHeadTint);
        titleLab_->setTextColor(kPastHeadTitle);
        bottomLine_->setHidden(false);
    }
}

void TeamExperienceTopBar::layoutSubviews() {
    platform::View::layoutSubviews();
    const QRectF b = bounds();
    const bool pad = ListCellStyle::isPad();
    bgView_->setFrame(b);
    const double buttonTop = pad ? 0 : kPhoneButtonTop;
    // On a phone the buttons are shifted down by their top offset but keep the bar's full height,
    // so they reach past its bottom edge by that offset.
    backBtn_->setFrame(QRectF(kBackLeft, buttonTop, kButtonWidth, b.height()));
    shareBtn_->setFrame(
        QRectF(b.width() - kShareRight - kButtonWidth, buttonTop, kButtonWidth, b.height()));
    const double titleTop = pad ? 0 : kPhoneTitleTop;
    // The same inset on both sides keeps the text centred in the bar; width and height stop at 0
    // in a very small bar.
    titleLab_->setFrame(QRectF(kTitleInset, titleTop, std::max(0.0, b.width() - 2 * kTitleInset),
                               std::max(0.0, b.height() - titleTop)));
    bottomLine_->setFrame(QRectF(0, b.height() - kLineHeight, b.width(), kLineHeight));
}
