/*
 * Shows a welcome card over a dimmed backdrop and carries out the choice made on it. The
 * constructor builds the whole card once and leaves it transparent; setDataInfo() fills in the
 * title and logo from the app manager's team information, and show() puts the view in the window
 * and fades it in. The taps all go through hide(), which fades the view out and detaches it, and
 * then record the choice, open the details page or change the edition. What must outlast the card
 * is kept in the shared AppManager.
 */
#include "src/enterprise/ToBWelcomeScreenView.h"

#include "src/enterprise/store/ToB_LWebAddress.h"

#include "src/app/AppDelegateRoots.h"
#include "src/app/AppManager.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/data/QVTeamInfoModel.h"
#include "src/ui/Tint.h"
#include "src/util/QEBConstants.h"

#include "platform/components/WebImage.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TabBarController.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

namespace {

constexpr qreal kBackdropAlpha = 0.5;
constexpr qreal kCardCornerRadius = 8;
constexpr int kCardGrey = 252;
constexpr qreal kLogoSide = 70;
constexpr qreal kLogoTop = 22;
constexpr qreal kTitleGap = 16;
constexpr qreal kTitleInset = 20;
constexpr qreal kTitleHeight = 56;
constexpr int kTitleLines = 3;
constexpr qreal kTitleFontSize = 14;
constexpr qreal kSmallFontSize = 12;
// A fraction of 1, so 0.2 gives about 51 of 255, whereas kCardGrey is already on the 0 to 255
// scale.
constexpr qreal kTextGrey = 0.2;
constexpr qreal kBoxSide = 14;
constexpr qreal kBoxTop = 26;
constexpr QColor kSystemGrey(142, 142, 147);
constexpr qreal kLabelWidth = 50;
constexpr qreal kLineHeight = 14;
constexpr qreal kPromptLabelGap = 10;
// Covers the box, the gap and the label: 14 + 10 + 50 = 74. Change it along with any of them.
constexpr qreal kPromptButtonWidth = 74;
constexpr qreal kArrowWidth = 8;
constexpr qreal kDetailsGap = 5;
// Covers the label, the gap and the arrow: 50 + 5 + 8 = 63, so the tap area starts at the label's
// left edge.
constexpr qreal kDetailsButtonWidth = 63;
constexpr qreal kEditionButtonWidth = 95;
constexpr qreal kEditionButtonHeight = 30;
constexpr qreal kEditionButtonTop = 20;
constexpr qreal kEditionButtonGap = 20;

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

QColor textGrey() {
    return QColor::fromRgbF(kTextGrey, kTextGrey, kTextGrey);
}

platform::Label* makeLabel(const QRectF& frame, const QString& text, qreal fontSize,
                           const QColor& color, platform::TextAlignment alignment) {
    auto* label = new platform::Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setText(text);
    label->setFont(platform::systemFont(fontSize));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    return label;
}

} // namespace

QColor ToBWelcomeScreenView::highlightColor() {
    return QColor(0, 153, 255);
}

// Both the logo and the details address pass through here; tapDetailsBtn() takes an empty result
// as nothing to open.
QUrl ToBWelcomeScreenView::webAddress(const QString& text) {
    return toB_LWebAddress(text);
}

ToBWelcomeScreenView::ToBWelcomeScreenView(const QRectF& frame)
    : View(frame) {
    buildCard();
}

ToBWelcomeScreenView::~ToBWelcomeScreenView() = default;

// Each row is placed from the bottom of the one above, so a changed height moves all that follows.
// Within the card the logo spans 22 to 92, the title 108 to 164, the check box row 190 to 204 and
// the edition buttons 224 to 254.
void ToBWelcomeScreenView::buildCard() {
    // The dimming sits in the background colour, with qRound(127.5) = 128 as its alpha, and not in
    // the view's own alpha, which would make the card translucent as well.
    setBackgroundColor(QColor(0, 0, 0, qRound(255 * kBackdropAlpha)));

    const QRectF area = bounds();
    auto* card =
        new platform::View(QRectF((area.width() - kCardWidth) / 2,
                                  (area.height() - kCardHeight) / 2, kCardWidth, kCardHeight));
    card->setCornerRadius(kCardCornerRadius);
    card->setBackgroundColor(QColor(kCardGrey, kCardGrey, kCardGrey));
    addSubview(card);
    viewContainer_ = card;

    auto* icon = new platform::ImageView(
        QRectF((kCardWidth - kLogoSide) / 2, kLogoTop, kLogoSide, kLogoSide));
    icon->setBackgroundColor(Qt::transparent);
    card->addSubview(icon);
    iconView_ = icon;

    const QRectF titleFrame(kTitleInset, icon->frame().bottom() + kTitleGap,
                            kCardWidth - 2 * kTitleInset, kTitleHeight);
    auto* title =
        makeLabel(titleFrame, {}, kTitleFontSize, textGrey(), platform::TextAlignment::Left);
    title->setNumberOfLines(kTitleLines);
    card->addSubview(title);
    introduceLab_ = title;

    const qreal boxTop = titleFrame.bottom() + kBoxTop;
    auto* box = new platform::ImageView(QRectF(titleFrame.left(), boxTop, kBoxSide, kBoxSide));
    box->setImage(platform::Image::named(utf8(kUnselectedImage)));
    box->setBackgroundColor(kSystemGrey);
    card->addSubview(box);
    checkBoxImageView_ = box;

    auto* promptLabel = makeLabel(
        QRectF(box->frame().right() + kPromptLabelGap, boxTop, kLabelWidth, kLineHeight),
        utf8(kNoLongerPromptTitle), kSmallFontSize, textGrey(), platform::TextAlignment::Center);
    card->addSubview(promptLabel);
    noLongerPromptLab_ = promptLabel;

    // A button without a title lies over the box and the label, so a tap on either counts. It is
    // added after them to be on top.
    auto* promptButton =
        new platform::Button(platform::Button::Type::Custom,
                             QRectF(titleFrame.left(), boxTop, kPromptButtonWidth, kLineHeight));
    promptButton->addTarget(this, &ToBWelcomeScreenView::tapNoLongerPrompt,
                            platform::Control::TouchUpInside);
    card->addSubview(promptButton);
    noLongerPromptBtn_ = promptButton;

    auto* arrow = new platform::ImageView(
        QRectF(titleFrame.right() - kArrowWidth, boxTop, kArrowWidth, kLineHeight));
    arrow->setBackgroundColor(Qt::transparent);
    arrow->setImage(
        Tint::imageWithTintColor(platform::Image::named(utf8(kArrowImage)), highlightColor()));
    card->addSubview(arrow);
    arrowImageView_ = arrow;

    // This row is laid out leftwards from the title's right edge: first the arrow, then the gap,
    // then this label.
    auto* detailsLabel = makeLabel(
        QRectF(arrow->frame().left() - kDetailsGap - kLabelWidth, boxTop, kLabelWidth, kLineHeight),
        utf8(kDetailsTitle), kSmallFontSize, highlightColor(), platform::TextAlignment::Center);
    card->addSubview(detailsLabel);
    detailsLab_ = detailsLabel;

    auto* detailsButton = new platform::Button(
        platform::Button::Type::Custom,
        QRectF(titleFrame.right() - kDetailsButtonWidth, boxTop, kDetailsButtonWidth, kLineHeight));
    detailsButton->addTarget(this, &ToBWelcomeScreenView::tapDetailsBtn,
                             platform::Control::TouchUpInside);
    card->addSubview(detailsButton);
    detailsBtn_ = detailsButton;

    const QRectF teamFrame(titleFrame.left(), promptButton->frame().bottom() + kEditionButtonTop,
                           kEditionButtonWidth, kEditionButtonHeight);
    auto* team = new platform::Button(platform::Button::Type::Custom, teamFrame);
    team->setBackgroundColor(highlightColor());
    team->titleLabel()->setFont(platform::systemFont(kSmallFontSize));
    team->setTitle(utf8(kEnterTeamTitle));
    // The same colour for both states keeps the title from changing while the button is pressed.
    for (const unsigned state : {unsigned(platform::Control::StateNormal),
                                 unsigned(platform::Control::StateHighlighted)}) {
        team->setTitleColor(Qt::white, state);
    }
    team->addTarget(this, &ToBWelcomeScreenView::tapEnterTeamVersionBtn,
                    platform::Control::TouchUpInside);
    card->addSubview(team);
    enterTeamVersionBtn_ = team;

    // Same size and top as the team button, moved right by its width and the gap: 95 + 20 = 115.
    auto* personal =
        new platform::Button(platform::Button::Type::Custom,
                             teamFrame.translated(teamFrame.width() + kEditionButtonGap, 0));
    personal->setBackgroundColor(Qt::transparent);
    personal->setBorderWidth(1);
    personal->setBorderColor(highlightColor());
    personal->titleLabel()->setFont(platform::systemFont(kSmallFontSize));
    personal->setTitle(utf8(kEnterPublicTitle));
    for (const unsigned state : {unsigned(platform::Control::StateNormal),
                                 unsigned(platform::Control::StateHighlighted)}) {
        personal->setTitleColor(highlightColor(), state);
    }
    personal->addTarget(this, &ToBWelcomeScreenView::tapEnterPublicVersionBtn,
                        platform::Control::TouchUpInside);
    card->addSubview(personal);
    enterPublicVersionBtn_ = personal;

    // show() fades in from this value; without it the card would appear at full strength at once.
    setAlpha(0);
}

// Reads the team information at the time of the call, so it has to run again when that changes.
// Without a team the title is cleared and the logo falls back to the placeholder.
void ToBWelcomeScreenView::setDataInfo() {
    const std::shared_ptr<QVTeamInfoModel> team = AppManager::sharedManager().teamInfo();
    if (introduceLab_) {
        introduceLab_->setText(team ? team->title() : QString());
    }
    if (iconView_) {
        // Only web addresses load; anything else keeps the placeholder.
        platform::webimage::setImageWithURL(*iconView_,
                                            team ? webAddress(team->logoSquare()) : QUrl(),
                                            platform::Image::named(utf8(kLogoPlaceholderImage)));
    }
}

// Without a window nothing happens, and the view stays detached and transparent.
void ToBWelcomeScreenView::show() {
    AppDelegateRoots* roots = AppDelegateRoots::current();
    platform::Window* window = roots ? roots->window() : nullptr;
    if (!window) {
        return;
    }
    window->addSubview(this);
    View::animate(kFadeDuration, [this] { setAlpha(1); });
}

// The completion runs after the fade, when the view may already be destroyed; the QPointer is null
// in that case. The completion ignores its flag, so the view is detached even if the animation was
// cut short.
void ToBWelcomeScreenView::hide() {
    QPointer<ToBWelcomeScreenView> self(this);
    View::animate(
        kFadeDuration, [this] { setAlpha(0); },
        [self](bool) {
            if (!self) {
                return;
            }
            // Unticked only now, so that the tick stays visible during the fade and the next
            // show() starts with an empty box.
            if (self->checkBoxImageView_) {
                self->checkBoxImageView_->setImage(platform::Image::named(utf8(kUnselectedImage)));
            }
            self->removeFromSuperview();
        });
}

// The tick is only a picture; the choice itself is kept in AppManager. A tap always sets it to
// true, and nothing here takes it back.
void ToBWelcomeScreenView::tapNoLongerPrompt(platform::Button*) {
    if (checkBoxImageView_) {
        checkBoxImageView_->setImage(platform::Image::named(utf8(kSelectedImage)));
    }
    AppManager::sharedManager().setIsTapNoLongerPrompt(true);
    hide();
}

// The show-again flag is raised first and lowered again on each path that opens no page, so it
// stays set only when the user really left for the details. The card is hidden in either case.
void ToBWelcomeScreenView::tapDetailsBtn(platform::Button*) {
    hide();
    setIsNeedShowAgain(true);
    const std::shared_ptr<QVTeamInfoModel> team = AppManager::sharedManager().teamInfo();
    // Only a web address opens: a page the server names with another scheme (a local file,
    // the app's own links) opens nothing.
    const QUrl url = team ? webAddress(team->detailUrl()) : QUrl();
    AppDelegateRoots* roots = AppDelegateRoots::current();
    if (url.isEmpty() || !roots) {
        setIsNeedShowAgain(false);
        return;
    }
    // The page stays owned here until release() hands it to the slide or the navigation stack; if
    // neither is found, it is destroyed on return.
    std::unique_ptr<platform::ViewController> page =
        ScreenFactory::shared().makeQEBWebViewController(url, nullptr);
    // An iPad without a selected tab does not try the phone's tab bar but goes straight to
    // lowering the flag.
    if (platform::DeviceProfile::current().isPad()) {
        auto* tabs = dynamic_cast<platform::TabBarController*>(roots->leftSideTabBarVC());
        platform::ViewController* selected = tabs ? tabs->selectedViewController() : nullptr;
        if (selected) {
            RXRightSlide::revealSlideVC(*selected, page.release());
            return;
        }
    } else if (MainTabBarVCForiPhone* tabs = roots->tabBarVC()) {
        platform::ViewController* selected = tabs->selectedViewController();
        auto* navigation = dynamic_cast<platform::NavigationController*>(selected);
        // The selected tab may be a navigation controller itself or a screen inside one; both lead
        // to the stack to push on.
        if (!navigation && selected) {
            navigation = selected->navigationController();
        }
        if (navigation) {
            navigation->pushViewController(page.release(), true);
            return;
        }
    }
    setIsNeedShowAgain(false);
}

void ToBWelcomeScreenView::tapEnterTeamVersionBtn(platform::Button*) {
    enterEdition(true);
}

void ToBWelcomeScreenView::tapEnterPublicVersionBtn(platform::Button*) {
    enterEdition(false);
}

void ToBWelcomeScreenView::enterEdition(bool team) {
    hide();
    AppManager& manager = AppManager::sharedManager();
    // reverseIsTeamVersion() is given no target, so it is called only when the editions differ.
    // From the team edition, a tap on the personal button compares true with false and reverses; a
    // tap on the team button changes nothing.
    if (manager.currentIsTeamVesion() != team) {
        QEBConstants::reverseIsTeamVersion();
    }
    manager.setCurrentIsTeamVesion(manager.currentIsTeamVesion());
}
