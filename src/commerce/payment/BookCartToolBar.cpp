/*
 * Builds the bar's subviews in the constructor, switches between two layouts by hiding labels, and
 * places everything in layoutSubviews. Both layouts keep all their views alive, so a change of
 * type only alters visibility, the confirm title and colours. Taps on the two buttons are passed
 * to the delegate, and the label texts are left to the owner. The theme colour is applied from one
 * method, used by the theme closure and by a change of type.
 */
#include "src/commerce/payment/BookCartToolBar.h"

#include "src/ui/DuoStateButton.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"

#include <QtGui/QPainter>

namespace {

constexpr qreal kSideButtonWidth = 96;
constexpr qreal kLineHeight = 0.5;
constexpr int kLineGrey = 191;
constexpr int kTitleGrey = 51;
constexpr int kPriceGrey = 165;
constexpr int kConfirmTitleGrey = 252;
constexpr qreal kCheckAllFontSize = 16;
constexpr qreal kConfirmFontSize = 16;
constexpr qreal kPadConfirmFontSize = 18;
constexpr qreal kCountFontSize = 14;
constexpr qreal kPriceFontSize = 12;
constexpr qreal kTotalFontSize = 14;
constexpr qreal kLabelRightInset = 16;
constexpr qreal kLabelGap = 4;
constexpr qreal kImageShift = 8;
constexpr qreal kTitleShift = 16;

QColor grey(int level) {
    return QColor(level, level, level);
}

QFont helveticaNeue(qreal size) {
    return platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue")), size);
}

platform::Label* makeLabel(platform::View* parent, const QFont& font,
                           platform::TextAlignment alignment, const QColor& color) {
    // The label has no frame yet; layoutSubviews gives it one. The parent takes it in, and the bar
    // keeps only a watching pointer.
    auto* label = new platform::Label();
    label->setFont(font);
    label->setTextAlignment(alignment);
    label->setTextColor(color);
    label->setBackgroundColor(Qt::transparent);
    parent->addSubview(label);
    return label;
}

} // namespace

BookCartToolBar::BookCartToolBar(const QRectF& frame)
    : platform::View(frame) {
    const bool pad = platform::DeviceProfile::current().isPad();

    auto* line = new platform::View();
    line->setBackgroundColor(grey(kLineGrey));
    addSubview(line);
    topLine_ = line;

    // The factory returns an owning pointer; release() lets go of it so that the bar can take the
    // button as a subview below.
    checkAllBtn_ = DuoStateButton::buttonWithOffStateImageOnStateImage(
                       QString::fromLatin1(kUnselectedImage), QString::fromLatin1(kSelectedImage))
                       .release();
    checkAllBtn_->setTitle(QString::fromUtf8(kCheckAllTitle));
    checkAllBtn_->titleLabel()->setFont(platform::boldSystemFont(kCheckAllFontSize));
    checkAllBtn_->setTitleColor(grey(kTitleGrey));
    // Equal and opposite insets move the content without squeezing it. The picture shifts by 8 one
    // way and the title by 16 the other, which widens the gap between them by 24.
    checkAllBtn_->setImageEdgeInsets(platform::EdgeInsets{0, -kImageShift, 0, kImageShift});
    checkAllBtn_->setTitleEdgeInsets(platform::EdgeInsets{0, kTitleShift, 0, -kTitleShift});
    checkAllBtn_->setBackgroundColor(Qt::transparent);
    checkAllBtn_->addAction(
        [this](platform::Control* sender, platform::Event*) {
            // The delegate is looked up at each tap, so it may be set or replaced after the bar is
            // built; without one the tap does nothing.
            if (BookCartToolBarDelegate* target = delegate()) {
                target->OnTapCheckAll(static_cast<platform::Button*>(sender));
            }
        },
        platform::Control::TouchUpInside);
    addSubview(checkAllBtn_);

    auto* confirm = new platform::Button(platform::Button::Type::Custom);
    confirm->setTitleColor(grey(kConfirmTitleGrey));
    confirm->titleLabel()->setFont(
        platform::systemFont(pad ? kPadConfirmFontSize : kConfirmFontSize));
    confirm->titleLabel()->setTextAlignment(platform::TextAlignment::Center);
    confirm->addAction(
        [this](platform::Control* sender, platform::Event*) {
            if (BookCartToolBarDelegate* target = delegate()) {
                target->OnTapConfrim(static_cast<platform::Button*>(sender));
            }
        },
        platform::Control::TouchUpInside);
    addSubview(confirm);
    confrimBtn_ = confirm;

    auto* info = new platform::View();
    info->setBackgroundColor(Qt::transparent);
    addSubview(info);
    payInfoView_ = info;
    countLabel_ = makeLabel(info, helveticaNeue(kCountFontSize), platform::TextAlignment::Right,
                            grey(kTitleGrey));
    priceLabel_ = makeLabel(info, helveticaNeue(kPriceFontSize), platform::TextAlignment::Right,
                            grey(kPriceGrey));
    totalLabel_ = makeLabel(info, helveticaNeue(kTotalFontSize), platform::TextAlignment::Left,
                            grey(kTitleGrey));
    // Matches the initial type, the cart: until setToolBarType is called, the count and price
    // labels are the visible ones.
    totalLabel_->setHidden(true);

    // Registered after the buttons and labels exist, because applyThemeColor uses the confirm
    // button and the total label without a null check.
    QEBThemeColor::qeb_updateColorWithBlock<BookCartToolBar>(
        this, [](BookCartToolBar* bar) { bar->applyThemeColor(); });
    setNeedsLayout();
}

BookCartToolBar::~BookCartToolBar() = default;

qreal BookCartToolBar::barHeight() {
    // Depends on the device alone, not on the bar's frame, so an owner can ask for it before
    // making a bar.
    return platform::DeviceProfile::current().isPad() ? kPadHeight : kPhoneHeight;
}

void BookCartToolBar::setToolBarType(qint64 type) {
    toolBarType_ = type;
    const bool cart = type == kCartType;
    checkAllBtn_->setHidden(false);
    countLabel_->setHidden(!cart);
    priceLabel_->setHidden(!cart);
    totalLabel_->setHidden(cart);
    confrimBtn_->setTitle(QString::fromUtf8(cart ? kCartConfirmTitle : kPayConfirmTitle));
    // Must follow the assignment of toolBarType_, which applyThemeColor reads to decide whether
    // the total label is coloured.
    applyThemeColor();
    setNeedsLayout();
}

void BookCartToolBar::applyThemeColor() {
    const QColor theme = QEBConstants::themeMainColor();
    confrimBtn_->setBackgroundColor(theme);
    confrimBtn_->setBorderColor(theme);
    // In the cart layout the total label is hidden and its colour is left alone; switching to the
    // payment layout runs this method again and colours it then.
    if (toolBarType_ != kCartType) {
        totalLabel_->setTextColor(theme);
    }
}

void BookCartToolBar::draw(QPainter& painter, const QRectF& rect) {
    platform::View::draw(painter, rect);
    const platform::Image background =
        platform::Image::named(QString::fromLatin1(kBackgroundImage));
    // Drawn over what the base class painted; if the picture can't be loaded, that plain
    // background remains.
    if (!background.isNull()) {
        background.drawAsPattern(painter, bounds());
    }
}

void BookCartToolBar::layoutSubviews() {
    platform::View::layoutSubviews();
    const QRectF box = bounds();
    const qreal width = box.width();
    const qreal height = box.height();
    topLine_->setFrame(QRectF(0, 0, width, kLineHeight));
    checkAllBtn_->setFrame(QRectF(0, 0, kSideButtonWidth, height));
    confrimBtn_->setFrame(QRectF(width - kSideButtonWidth, 0, kSideButtonWidth, height));
    // A bar 375 wide gives the buttons 0 to 96 and 279 to 375, leaving 183 for the summary and 167
    // for its right-aligned labels. Below 192 the width is held at 0 instead of going negative.
    const qreal infoWidth = qMax<qreal>(0, width - 2 * kSideButtonWidth);
    payInfoView_->setFrame(QRectF(kSideButtonWidth, 0, infoWidth, height));
    // The count line starts 4 below the top, the price line ends at the bottom and starts 4
    // above the count line's end; with one height for both, each is half the bar.
    const qreal labelWidth = qMax<qreal>(0, infoWidth - kLabelRightInset);
    const qreal labelHeight = height / 2;
    // In a bar 44 high the count label covers 4 to 26 and the price label 22 to 44, so their
    // frames overlap by 4.
    countLabel_->setFrame(QRectF(0, kLabelGap, labelWidth, labelHeight));
    priceLabel_->setFrame(QRectF(0, height - labelHeight, labelWidth, labelHeight));
    // Uses the standard height, not the bar's own: in a taller bar the total stays within the top
    // 44 or 48. It is left-aligned, so it needs no right inset.
    totalLabel_->setFrame(QRectF(0, 0, infoWidth, barHeight()));
}
