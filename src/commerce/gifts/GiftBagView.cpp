/*
 * Builds the popup's whole view tree once, in the constructor, and afterwards only changes which
 * picture panel hangs in it. Panels are made in index order and kept in one list; texts known at
 * build time are set at once, while the others stay empty for the campaign manager to fill through
 * the accessors. Button taps go to the delegate, and the first claim tap also installs a gesture
 * that closes the popup. A panel counts as showing when its superview is the popup, so switching
 * needs no separate index.
 */
#include "src/commerce/gifts/GiftBagView.h"

#include "src/commerce/gifts/ThreeLinesLable.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/TapGestureRecognizer.h"

#include <algorithm>

namespace {

constexpr double kGiftViewCoverAlpha = 0.5;
constexpr qreal kGiftViewReferenceWidth = 320;
constexpr qreal kGiftViewCloseInset = 64;
constexpr qreal kGiftViewCloseTopDivisor = 7.5;
constexpr qreal kGiftViewCloseSize = 32;
constexpr qreal kGiftViewLineHeight = 20;
constexpr qreal kGiftViewTitleFont = 14;
constexpr qreal kGiftViewSmallFont = 10;
constexpr qreal kGiftViewErrorFont = 12;
const QColor kGiftViewYellow(Qt::yellow);
const QColor kGiftViewWhite(Qt::white);

// The texts hold Chinese characters, so they must be decoded as UTF-8; the image names go through
// the same call.
QString giftViewText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Adds one centred bold line to a panel, with `frame` in the panel's own coordinates. The returned
// pointer matters only for lines whose text is set later; the fixed lines drop it.
platform::Label* giftViewAddLine(platform::View* panel, const QRectF& frame, const QString& line,
                                 qreal fontSize, const QColor& color) {
    auto* label = new platform::Label(frame);
    label->setText(line);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(platform::boldSystemFont(fontSize));
    label->setTextColor(color);
    label->setBackgroundColor(Qt::transparent);
    panel->addSubview(label);
    return label;
}

} // namespace

GiftBagView::GiftBagView(const QRectF& frame)
    : View(frame) {
    // The alpha sits in the background colour, so it is the black of the cover that is half
    // transparent.
    setBackgroundColor(QColor::fromRgbF(0, 0, 0, kGiftViewCoverAlpha));
    makeGiftBagImageView();
}

GiftBagView::~GiftBagView() = default;

// Lays everything out from the screen bounds, not from the view's frame. It must run only once per
// popup: each run appends four more panels, and the manager refuses to show a popup whose list
// does not hold exactly kPanelCount.
void GiftBagView::makeGiftBagImageView() {
    const QRectF screen = platform::DeviceProfile::current().screenBounds();
    const qreal W = screen.width();
    const qreal H = screen.height();
    // On a screen 640 wide u is 2, so a title line is 40 high with a font of 28.
    const qreal u = W / kGiftViewReferenceWidth;

    auto close = platform::Button::buttonWithType(platform::Button::Type::Custom);
    closeBtn_ = close.release();
    // Inset and size are not scaled by u: 64 from the right edge minus the width of 32 leaves a
    // margin of 32 on any screen. The top does follow the height, 64 on a screen 480 high.
    closeBtn_->setFrame(QRectF(W - kGiftViewCloseInset, H / kGiftViewCloseTopDivisor,
                               kGiftViewCloseSize, kGiftViewCloseSize));
    closeBtn_->setBackgroundImage(platform::Image::named(giftViewText(kCloseImage)));
    closeBtn_->addTarget(this, &GiftBagView::turnOffGiftBag, platform::Control::TouchUpInside);
    addSubview(closeBtn_);

    // The order of the calls to this helper fixes the panel numbers, which the header's accessors
    // and the manager's kPanel constants rely on. It only stores a panel; showing it takes a
    // separate addSubview.
    const auto makePanel = [this](const QRectF& panelFrame, const char* image) {
        auto* panel = new platform::ImageView(panelFrame);
        panel->setImage(platform::Image::named(giftViewText(image)));
        panel->setUserInteractionEnabled(true);
        // The popup keeps every panel, also while another one is shown.
        panel->setParent(this);
        giftViewArray_.push_back(panel);
        return panel;
    };

    // Panel 0: the pack waiting to be claimed.
    const QRectF bagFrame(-8 * u, (H - W) * 0.65, W, W);
    // A square as wide as the screen with 65% of the spare height above it: on 320 x 480 the top
    // is at 160 * 0.65 = 104, leaving 56 below.
    platform::ImageView* waiting = makePanel(bagFrame, kGiftBagImage);
    {
        const qreal w = waiting->frame().width();
        const QRectF first(10 * u, waiting->frame().height() / 3.25, w, kGiftViewLineHeight * u);
        giftViewAddLine(waiting, first, giftViewText(kCongratulations), kGiftViewTitleFont * u,
                        kGiftViewYellow);
        const QRectF second = first.translated(0, first.height());
        giftViewAddLine(waiting, second, giftViewText(kFromTheSky), kGiftViewTitleFont * u,
                        kGiftViewYellow);
        auto receive = platform::Button::buttonWithType(platform::Button::Type::Custom);
        receiveBtn_ = receive.release();
        // Each row hangs from the bottom of the one above. With W = 320 the first line starts at
        // about 98.5, the second ends at 138.5, and the button covers 143.5 to 203.5.
        receiveBtn_->setFrame(QRectF(W / 2 - 28 * u, second.bottom() + 5 * u, 60 * u, 60 * u));
        receiveBtn_->setBackgroundImage(platform::Image::named(giftViewText(kReceiveImage)));
        receiveBtn_->addTarget(this, &GiftBagView::receiveGiftBag,
                               platform::Control::TouchUpInside);
        waiting->addSubview(receiveBtn_);
        // Empty until the manager sets the pack's description just before showing the popup.
        channelLable_ = giftViewAddLine(
            waiting, QRectF(6 * u, receiveBtn_->frame().bottom() + 5 * u, w, 14 * u), QString(),
            kGiftViewSmallFont * u, kGiftViewWhite);
    }
    addSubview(waiting);

    // Panel 1: received.
    platform::ImageView* received =
        makePanel(QRectF(5 * u, (H - W) * 0.5, W, W / 1.13), kGiftBagSuccessImage);
    {
        const qreal w = received->frame().width();
        // With W = 320 the panel is about 283 high, so this line starts near 141.6 + 15 = 156.6.
        const QRectF first(-5 * u, received->frame().height() * 0.5 + 15 * u, w,
                           kGiftViewLineHeight * u);
        giftViewAddLine(received, first, giftViewText(kCongratulations), kGiftViewTitleFont * u,
                        kGiftViewYellow);
        const QRectF second = first.translated(0, first.height());
        giftViewAddLine(received, second, giftViewText(kReceivedLine), kGiftViewTitleFont * u,
                        kGiftViewYellow);
        // On a phone 320 wide the message runs from about 196.6 to 241.6 and the last line ends at
        // 261.6, still inside the panel's 283.
        const qreal messageHeight = (platform::DeviceProfile::current().isPad() ? 40 : 45) * u;
        successReceiveLable_ = new ThreeLinesLable(
            QRectF(-5 * u, second.bottom(), w, messageHeight), kGiftViewYellow, u);
        received->addSubview(successReceiveLable_);
        toViewMeLable_ = giftViewAddLine(
            received,
            QRectF(-5 * u, successReceiveLable_->frame().bottom(), w, kGiftViewLineHeight * u),
            QString(), kGiftViewSmallFont * u, kGiftViewYellow);
    }

    // Panel 2: flown away.
    platform::ImageView* failed = makePanel(bagFrame, kGiftBagFlyImage);
    {
        const qreal w = failed->frame().width();
        const QRectF sorry(10 * u, failed->frame().height() / 3, w, kGiftViewLineHeight * u);
        giftViewAddLine(failed, sorry, giftViewText(kSorry), kGiftViewTitleFont * u,
                        kGiftViewWhite);
        const QRectF first(5 * u, sorry.bottom() + 5 * u, w, kGiftViewLineHeight * u);
        // Both error lines stay empty here; the manager fills them in pairs, the reason first and
        // the advice second.
        errorLabel1_ =
            giftViewAddLine(failed, first, QString(), kGiftViewErrorFont * u, kGiftViewWhite);
        errorLabel2_ = giftViewAddLine(failed, first.translated(0, first.height() + 5 * u),
                                       QString(), kGiftViewErrorFont * u, kGiftViewWhite);
    }

    // Panel 3: the campaign over.
    platform::ImageView* over = makePanel(bagFrame, kGiftBagImage);
    {
        const qreal w = over->frame().width();
        // The panel is square, so taking the width here gives the same result as the height: 320 /
        // 2.5 = 128.
        const QRectF sorry(10 * u, over->frame().width() / 2.5, w, kGiftViewLineHeight * u);
        giftViewAddLine(over, sorry, giftViewText(kSorry), kGiftViewTitleFont * u, kGiftViewWhite);
        promptLabel_ = new ThreeLinesLable(QRectF(5 * u, sorry.bottom() + 10 * u, w, 45 * u),
                                           kGiftViewWhite, u);
        over->addSubview(promptLabel_);
    }
}

void GiftBagView::showPanel(int index) {
    // A bad index leaves the current panel in place.
    if (index < 0 || index >= int(giftViewArray_.size())) {
        return;
    }
    for (platform::ImageView* panel : giftViewArray_) {
        // Removing every attached panel before adding the new one keeps at most one showing, which
        // shownPanel() counts on. A removed panel stays in the list and can be shown again.
        if (panel->superview() == this) {
            panel->removeFromSuperview();
        }
    }
    addSubview(giftViewArray_.at(std::size_t(index)));
}

int GiftBagView::shownPanel() const {
    for (std::size_t i = 0; i < giftViewArray_.size(); ++i) {
        if (giftViewArray_[i]->superview() == this) {
            return int(i);
        }
    }
    return -1;
}

// The delegate is told first; the manager answers by detaching itself and taking the popup off the
// window. Dropping the recognisers afterwards stops later taps on the cover from running this
// again.
void GiftBagView::turnOffGiftBag() {
    if (delegate_) {
        delegate_->turnOffGiftBag();
    }
    for (platform::GestureRecognizer* recognizer : gestureRecognizers()) {
        removeGestureRecognizer(recognizer);
    }
}

void GiftBagView::receiveGiftBag() {
    if (delegate_) {
        delegate_->receiveGiftBag();
    }
    // Made after the claim is reported, so before that a tap on the cover does nothing. Repeated
    // claim taps find the recogniser and do not add a second one.
    if (!tapGesture_) {
        tapGesture_ = new platform::TapGestureRecognizer(this);
        tapGesture_->addTarget(this, [this](platform::GestureRecognizer*) { turnOffGiftBag(); });
        addGestureRecognizer(tapGesture_);
    }
}
