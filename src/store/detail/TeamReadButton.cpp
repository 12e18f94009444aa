/*
 * Shows a title with a badge to its right and a smaller team name beneath, all as child views that
 * the button places itself. The constructor creates the three views and then runs the layout once;
 * later passes recompute the frames from the bounds. setColor recolours both labels, the
 * background and the badge together, while the title and team name setters change text alone.
 */
#include "src/store/detail/TeamReadButton.h"

#include "src/store/detail/BarButtonLook.h"
#include "src/store/detail/VipButton.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

namespace {

constexpr double kTeamTitleHeight = 16;
constexpr double kTeamFontSize = 8;
constexpr double kTeamNameHeight = 8;
constexpr double kTeamNameGap = 2;
constexpr double kTeamBadgeSide = 12;
constexpr double kTeamWideBadgeInset = 24;
constexpr double kTeamBadgeInset = 16;

// The badge sits further in on the 4.7- and 5.5-inch phones' screens.
double teamBadgeInset() {
    const QSize pixels = platform::DeviceProfile::current().nativePixelSize();
    // An exact match with the width first, so the same numbers the other way round, or any other
    // size, take the smaller inset of 16.
    const bool wide = pixels == QSize(750, 1334) || pixels == QSize(1242, 2208);
    return wide ? kTeamWideBadgeInset : kTeamBadgeInset;
}

} // namespace

TeamReadButton::TeamReadButton(const QRectF& frame)
    : Button(Type::Custom, frame) {
    titleLb_ = new platform::Label();
    titleLb_->setFont(platform::systemFont(barlook::kFontSize));
    titleLb_->setTextColor(barlook::kDarkGrey);
    titleLb_->setTextAlignment(platform::TextAlignment::Right);
    titleLb_->setText(QString::fromUtf8(kDefaultTitle));
    teamNameLb_ = new platform::Label();
    teamNameLb_->setFont(platform::systemFont(kTeamFontSize));
    teamNameLb_->setTextColor(barlook::kDarkGrey);
    teamNameLb_->setTextAlignment(platform::TextAlignment::Center);
    teamNameLb_->setText(QString::fromUtf8(kDefaultTeamName));
    vipImg_ = new platform::ImageView();
    // The grey badge goes with the dark text and pale background set here, the same look as colour
    // 0.
    vipImg_->setImage(platform::Image::named(QString::fromLatin1(VipButton::kGreyBadge)));
    // The casts give the list one element type, which the three different view classes would not
    // do by themselves.
    for (platform::View* view : {static_cast<platform::View*>(titleLb_.data()),
                                 static_cast<platform::View*>(teamNameLb_.data()),
                                 static_cast<platform::View*>(vipImg_.data())}) {
        view->setBackgroundColor(Qt::transparent);
        // Touches on the labels and the badge go to the button beneath them.
        view->setUserInteractionEnabled(false);
        addSubview(view);
    }
    setBackgroundColor(barlook::kPaleGrey);
    // The layout uses all three views, so it has to follow their creation. Called from a
    // constructor, it runs this class's version even when a subclass overrides it.
    layoutSubviews();
}

void TeamReadButton::layoutSubviews() {
    Button::layoutSubviews();
    const double w = bounds().width();
    // With a height of 49 the top is (49 - 16 - 8) / 2 = 12.5, and the team name starts at 12.5 +
    // 16 + 2 = 30.5.
    const double top = (bounds().height() - kTeamTitleHeight - kTeamNameHeight) / 2;
    // Worked from the right edge: at a width of 100 with an inset of 24 the badge spans 64 to 76.
    // The title gets 0 to 64 and is right-aligned, so its text ends where the badge begins.
    const double badgeRight = w - teamBadgeInset();
    vipImg_->setFrame(QRectF(badgeRight - kTeamBadgeSide, top, kTeamBadgeSide, kTeamBadgeSide));
    titleLb_->setFrame(QRectF(0, top, badgeRight - kTeamBadgeSide, kTeamTitleHeight));
    teamNameLb_->setFrame(QRectF(0, top + kTeamTitleHeight + kTeamNameGap, w, kTeamNameHeight));
}

void TeamReadButton::setColor(unsigned color) {
    // Stored before the block is passed on, since the block reads the colour from the button and
    // not from the argument.
    color_ = color;
    QEBThemeColor::qeb_updateColorWithBlock<TeamReadButton>(this, [](TeamReadButton* button) {
        // Stays null for values other than 0 and 1, and the badge then keeps its present image, as
        // the text and background keep their colours.
        const char* badge = nullptr;
        if (button->color_ == 1) {
            button->titleLb_->setTextColor(barlook::kPaleGrey);
            button->teamNameLb_->setTextColor(barlook::kPaleGrey);
            badge = VipButton::kWhiteBadge;
            button->setBackgroundColor(QEBConstants::themeMainColor());
        } else if (button->color_ == 0) {
            button->titleLb_->setTextColor(barlook::kDarkGrey);
            button->teamNameLb_->setTextColor(barlook::kDarkGrey);
            badge = VipButton::kGreyBadge;
            button->setBackgroundColor(barlook::kPaleGrey);
        }
        if (badge) {
            button->vipImg_->setImage(platform::Image::named(QString::fromLatin1(badge)));
        }
    });
}

void TeamReadButton::setTitle(const QString& title) {
    title_ = title;
    // No new layout is needed: the frames follow from the bounds and the device, not from the
    // text.
    titleLb_->setText(title);
}

void TeamReadButton::setTeamName(const QString& teamName) {
    teamName_ = teamName;
    teamNameLb_->setText(teamName);
}
