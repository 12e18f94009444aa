/*
 * Builds an icon, two labels and two buttons once, then places them by hand in layoutSubviews. The
 * icon is measured from the top with the texts hanging below it, while the buttons are stacked
 * upwards from the bottom. Setters change texts, flags or visibility, and those that affect
 * geometry request a layout, which reads the description's and title's hidden state. Sizes come
 * from metrics(), asked again at each layout.
 */
#include "ui/ResultSectionView.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "ui/ListCellStyle.h"
#include "ui/QEBThemeColor.h"
#include "util/QEBConstants.h"

#include <algorithm>

namespace {

constexpr qreal kButtonCap = 10;
const QColor kGreenTint(119, 178, 36);

// Phone / tablet.
struct Metrics {
    qreal sideMargin;
    qreal titleSize;       // font size and label height
    qreal descriptionSize; // font size and first label height
    qreal buttonFontSize;
    qreal buttonGap;
    qreal iconTop;
    qreal bottomMargin;
};

Metrics metrics() {
    return ListCellStyle::isPad() ? Metrics{110, 20, 16, 18, 24, 240, 72}
                                  : Metrics{32, 18, 14, 16, 16, 64, 48};
}

qreal buttonWidth(qreal viewWidth) {
    // On the phone the button fills the width between the margins: a 375-point view gives 375 - 2
    // * 32 = 311.
    return ListCellStyle::isPad() ? 368 : viewWidth - 2 * metrics().sideMargin;
}

platform::Label* makeLabel(qreal fontSize) {
    auto* label = new platform::Label();
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(ListCellStyle::lightGrey());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(platform::systemFont(fontSize));
    return label;
}

platform::Button* makeButton(const platform::Image& background, qreal fontSize) {
    auto* button = new platform::Button(platform::Button::Type::System);
    button->setBackgroundImage(background, platform::Control::StateNormal);
    button->titleLabel()->setFont(platform::systemFont(fontSize));
    return button;
}

} // namespace

ResultSectionView::ResultSectionView(const QRectF& frame)
    : View(frame) {
    const Metrics m = metrics();
    auto* icon = new platform::ImageView();
    addSubview(icon);
    // The member is a QPointer, which does not own the view and becomes null if it is destroyed.
    iconView_ = icon;
    titleLb_ = makeLabel(m.titleSize);
    addSubview(titleLb_);
    descriptionLb_ = makeLabel(m.descriptionSize);
    descriptionLb_->setNumberOfLines(0);
    addSubview(descriptionLb_);
    // Only the left and right ends are capped, so they keep their shape when the picture is
    // stretched to the button's width. As a template it takes its colour from the tint, which lets
    // one picture serve both buttons.
    const platform::Image background =
        platform::Image::named(QString::fromLatin1(kButtonImageName))
            .resizableImage(platform::EdgeInsets(0, kButtonCap, 0, kButtonCap),
                            platform::Image::ResizingMode::Stretch)
            .withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate);
    greenBtn_ = makeButton(background, m.buttonFontSize);
    greenBtn_->setTintColor(kGreenTint);
    addSubview(greenBtn_);
    redBtn_ = makeButton(background, m.buttonFontSize);
    // The colour is read inside the block whenever that runs, unlike the green button's fixed
    // tint.
    QEBThemeColor::qeb_updateColorWithBlock<platform::Button>(
        redBtn_, [](platform::Button* b) { b->setTintColor(QEBConstants::themeMainColor()); });
    addSubview(redBtn_);
    titleLb_->setHidden(true);
    descriptionLb_->setHidden(true);
    greenBtn_->setHidden(true);
    redBtn_->setHidden(true);
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
}

void ResultSectionView::setImage(const platform::Image& image) {
    iconView_->setImage(image);
}

void ResultSectionView::setTextColor(const QColor& color) {
    titleLb_->setTextColor(color);
    descriptionLb_->setTextColor(color);
}

void ResultSectionView::setTitle(const QString& title, const QString& littleTitle) {
    titleLb_->setText(title);
    descriptionLb_->setText(littleTitle);
    titleLb_->setHidden(false);
    descriptionLb_->setHidden(false);
    setNeedsLayout();
}

void ResultSectionView::setLittleTitle(const QString& text) {
    descriptionLb_->setText(text);
    descriptionLb_->setHidden(false);
    titleLb_->setHidden(true);
    // Hiding the title changes the description's position and new text changes its height, so the
    // old frames no longer fit.
    setNeedsLayout();
}

// Requests no layout because both buttons get frames even while hidden. Green therefore keeps its
// place above red's slot whether or not red is shown.
void ResultSectionView::showButton(platform::Button& button, const QString& title) {
    button.setTitle(title, platform::Control::StateNormal);
    button.setHidden(false);
}

void ResultSectionView::setIsModalForIpad(bool modal) {
    isModalForIpad_ = modal;
    setNeedsLayout();
}

void ResultSectionView::setCompactLayout(bool compact) {
    compactLayout_ = compact;
    setNeedsLayout();
}

void ResultSectionView::layoutSubviews() {
    View::layoutSubviews();
    const Metrics m = metrics();
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    qreal iconTop = m.iconTop;
    qreal bottom = m.bottomMargin;
    if (compactLayout_) {
        // Splits the height left after icon, one button and title evenly, then raises the icon by
        // 24. A phone view 400 high gives (400 - 128 - 44 - 18) / 2 = 105 for the bottom and 81
        // for the icon's top.
        bottom = (h - kIconHeight - kButtonHeight - m.titleSize) / 2;
        iconTop = bottom - 24;
    }
    // Comes after the compact case so that the modal top wins when both flags are set; the compact
    // bottom margin still applies to the buttons.
    if (isModalForIpad_) {
        iconTop = kModalIconTop;
    }
    iconView_->setFrame(QRectF((w - kIconWidth) / 2, iconTop, kIconWidth, kIconHeight));
    const qreal textWidth = w - 2 * m.sideMargin;
    titleLb_->setFrame(QRectF(m.sideMargin, iconView_->frame().bottom(), textWidth, m.titleSize));
    descriptionLb_->setFrame(QRectF(m.sideMargin, titleLb_->frame().bottom() + kDescriptionGap,
                                    textWidth, m.descriptionSize));
    const qreal bw = buttonWidth(w);
    const qreal bx = (w - bw) / 2;
    redBtn_->setFrame(QRectF(bx, h - bottom - kButtonHeight, bw, kButtonHeight));
    // On a phone view 600 high without compact layout, red starts at 600 - 48 - 44 = 508 and green
    // at 600 - 48 - 88 - 16 = 448, which leaves the 16-point gap between them.
    greenBtn_->setFrame(
        QRectF(bx, h - bottom - 2 * kButtonHeight - m.buttonGap, bw, kButtonHeight));
    if (!descriptionLb_->isHidden()) {
        // Replaces the one-line frame set above with the height the text needs at this width, up
        // to 128. On the phone with the icon at 64, the title spans 192 to 210 and the description
        // starts at 218, or at 192 when the title is hidden.
        const qreal measured = std::min(descriptionLb_->sizeThatFits(QSizeF(textWidth, 0)).height(),
                                        kMaxDescriptionHeight);
        const qreal y = titleLb_->isHidden() ? titleLb_->frame().top()
                                             : titleLb_->frame().bottom() + kDescriptionGap;
        descriptionLb_->setFrame(QRectF(m.sideMargin, y, textWidth, measured));
    }
}
