/*
 * Builds the popup's whole subview tree in the constructor. Vertical positions are constants,
 * while horizontal ones are computed once from the given width, and no later pass here moves them
 * if the frame changes. Two helpers give labels and bordered buttons a common look. The entry
 * label and the download offer share the middle area and both start visible, so the owner has to
 * hide one of them, and it also connects the buttons.
 */
#include "reader-tools/WordDictView.h"

#include "ui/HorizontalSeperatorLine.h"

namespace {

constexpr qreal kMargin = 12;
// Top row: the word and, at the right end, the settings button.
constexpr qreal kQueryTop = 6;
constexpr qreal kQueryHeight = 26;
constexpr qreal kQueryFontSize = 18;
constexpr qreal kSettingWidth = 44;
constexpr qreal kSettingHeight = 34;
// The entry area between the rows; the download offer sits in its middle.
constexpr qreal kEntryTop = 34;
constexpr qreal kEntryHeight = 60;
constexpr qreal kEntryFontSize = 14;
constexpr qreal kOfferWidth = 104;
constexpr qreal kOfferHeight = 30;
constexpr qreal kSizeWidth = 80;
constexpr qreal kSizeFontSize = 12;
// Bottom row: the remark, then the three web dictionary buttons flush right.
constexpr qreal kRuleTop = 97;
// The row ends at 101 + 24 = 125, inside the popup's default height of 130.
constexpr qreal kWebTop = 101;
constexpr qreal kWebHeight = 24;
constexpr qreal kWebWidth = 64;
constexpr qreal kWebGap = 6;
constexpr qreal kWebFontSize = 13;
constexpr qreal kRemarkFontSize = 12;
constexpr qreal kWebCornerRadius = 4;
constexpr qreal kHairline = 0.5;

const QColor kTextColor(51, 51, 51);
const QColor kMutedColor(165, 165, 165);
const QColor kLineColor(191, 191, 191);
const QColor kRuleColor(229, 229, 229);

platform::Label* makeLabel(const QRectF& frame, qreal fontSize, const QColor& color,
                           bool bold = false) {
    auto* label = new platform::Label(frame);
    label->setFont(bold ? platform::boldSystemFont(fontSize) : platform::systemFont(fontSize));
    label->setTextColor(color);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

platform::Button* makeTextButton(const QRectF& frame, const QString& title) {
    auto* button = new platform::Button(platform::Button::Type::Custom, frame);
    button->setTitle(title);
    button->setTitleColor(kTextColor);
    QColor pressed = kTextColor;
    // The pressed title is the same grey at a quarter of its opacity, so a button fades under the
    // finger without a second colour to maintain.
    pressed.setAlphaF(0.25);
    button->setTitleColor(pressed, platform::Control::StateHighlighted);
    button->titleLabel()->setFont(platform::systemFont(kWebFontSize));
    button->setCornerRadius(kWebCornerRadius);
    button->setBorderWidth(kHairline);
    button->setBorderColor(kLineColor);
    return button;
}

} // namespace

WordDictView::WordDictView(const QRectF& frame)
    : View(frame) {
    setBackgroundColor(Qt::white);
    const qreal width = frame.width();

    // At the default width of 300 the word gets 300 - 24 - 44 = 232 points and ends at 244, short
    // of the settings button; a longer word is cut at its tail.
    queryLbl_ =
        makeLabel(QRectF(kMargin, kQueryTop, width - 2 * kMargin - kSettingWidth, kQueryHeight),
                  kQueryFontSize, kTextColor, true);
    queryLbl_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    addSubview(queryLbl_);

    // Only half the margin is kept on the right, so at width 300 the button spans 250 to 294. Its
    // picture comes from the controller.
    sheZhiBtn_ = new platform::Button(
        platform::Button::Type::Custom,
        QRectF(width - kSettingWidth - kMargin / 2, 0, kSettingWidth, kSettingHeight));
    addSubview(sheZhiBtn_);

    scrollView_ =
        new platform::ScrollView(QRectF(kMargin, kEntryTop, width - 2 * kMargin, kEntryHeight));
    scrollView_->setBackgroundColor(Qt::transparent);
    scrollView_->setClipsToBounds(true);
    addSubview(scrollView_);
    interpretation_ = makeLabel(QRectF(0, 0, scrollView_->frame().width(), kEntryHeight),
                                kEntryFontSize, kTextColor);
    // Zero means no limit on lines, so a long entry can wrap and grow past the scroll area; the
    // controller then resizes the label and the scrollable content.
    interpretation_->setNumberOfLines(0);
    scrollView_->addSubview(interpretation_);

    // Centres the offer on the entry area: 34 + (60 - 30) / 2 = 49.
    const qreal offerTop = kEntryTop + (kEntryHeight - kOfferHeight) / 2;
    downLoadBtn_ = makeTextButton(QRectF(kMargin, offerTop, kOfferWidth, kOfferHeight),
                                  QString::fromUtf8(kDownloadTitle));
    // Replaces the helper's 13-point font, which is sized for the web buttons.
    downLoadBtn_->titleLabel()->setFont(platform::systemFont(kEntryFontSize));
    addSubview(downLoadBtn_);
    // Starts flush with the button's right edge, 12 + 104 = 116; the controller adds the gap when
    // it shows the offer.
    downLoadSizeLbl_ =
        makeLabel(QRectF(downLoadBtn_->frame().right(), offerTop, kSizeWidth, kOfferHeight),
                  kSizeFontSize, kMutedColor);
    addSubview(downLoadSizeLbl_);

    // The view is twice as tall as the hairline, and the line is drawn along its top edge.
    auto* rule = new HorizontalSeperatorLine(QRectF(0, kRuleTop, width, kHairline * 2));
    rule->setBackgroundColor(Qt::transparent);
    rule->setSeperatorColor(kRuleColor);
    rule->setLinePositionIsTop(true);
    addSubview(rule);

    jinShanRemarkLbl_ =
        makeLabel(QRectF(kMargin, kWebTop, 60, kWebHeight), kRemarkFontSize, kMutedColor);
    jinShanRemarkLbl_->setText(QString::fromUtf8(kRemarkText));
    addSubview(jinShanRemarkLbl_);

    // Works back from the right margin: at width 300, x is 300 - 12 - 192 - 12 = 84, so the
    // buttons start at 84, 154 and 224 and the last ends at 288. The remark ends at 72, which
    // leaves 12 points between them.
    qreal x = width - kMargin - 3 * kWebWidth - 2 * kWebGap;
    // Each pair holds the address of a member, so the loop fills the outlets themselves; the order
    // of the pairs is the order on screen.
    for (auto [slot, title] :
         {std::pair{&baidDuBtn_, kBaikeTitle}, std::pair{&youDaoBtn_, kYoudaoTitle},
          std::pair{&jinShanBtn_, kIcibaTitle}}) {
        *slot = makeTextButton(QRectF(x, kWebTop, kWebWidth, kWebHeight), QString::fromUtf8(title));
        addSubview(*slot);
        x += kWebWidth + kWebGap;
    }
}
