/*
 * Draws an information row and works out its height without needing a live row. One styling
 * function serves both the label in the row and the temporary label used for measuring, and both
 * subtract the same side insets, so the measured height fits the drawn text. A change to font,
 * line height or insets has to reach both paths.
 */
#include "src/store/detail/InfoCell.h"

#include "src/ui/RichTextLabelHelper.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Label.h"

namespace {

constexpr char kFontName[] = "HelveticaNeue";

QFont infoFont(qreal size) {
    return platform::fontWithSize(QFont(QString::fromLatin1(kFontName)), size);
}

// The value label's look, shared by the row and the height measure.
void styleValueLabel(platform::RichTextLabel& label) {
    RichTextLabelHelper::setFontAndLineHeight(label, infoFont(InfoCell::kValueFontSize),
                                              InfoCell::kValueLineHeight);
    // Zero lifts the limit on lines, so a long value wraps in full and is measured in full.
    label.setNumberOfLines(0);
    label.setLineBreakMode(platform::LineBreakMode::WordWrap);
    label.setTextColor(QColor(InfoCell::kValueGrey, InfoCell::kValueGrey, InfoCell::kValueGrey));
    label.setVerticalAlignment(platform::RichTextLabel::VerticalAlignment::Top);
    label.setBackgroundColor(Qt::transparent);
}

} // namespace

InfoCell::InfoCell(CellStyle, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(CellStyle::Subtitle, reuseIdentifier) {
    platform::Label* key = detailTextLabel();
    key->setFont(infoFont(kKeyFontSize));
    key->setTextColor(QColor(kKeyGrey, kKeyGrey, kKeyGrey));
    key->setTextAlignment(platform::TextAlignment::Left);
    key->setBackgroundColor(Qt::transparent);
    auto* value = new platform::RichTextLabel();
    styleValueLabel(*value);
    contentView()->addSubview(value);
    titleL_ = value;
    // The qualified call picks the platform cell's own version and skips any override in the
    // classes between.
    platform::TableViewCell::setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::transparent);
    setBgColor(QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    setSeparatorLineInset(kDefaultSeparatorInset);
}

qreal InfoCell::heightWithMainContentInWidth(const QString& text, qreal width) {
    platform::RichTextLabel label;
    styleValueLabel(label);
    label.setText(text);
    // On a page 375 wide the text gets 375 - 42 = 333.
    const qreal fitted = label.sizeThatFits(QSizeF(width - 2 * kSideInset, 0)).height();
    // The label's blank margin under its last line is taken off: a fitted height of 36 with a
    // margin of 2 gives a row of 36 + 30 - 2 = 64.
    return fitted + kHeightExtra - RichTextLabelHelper::textBottomMargin(label);
}

void InfoCell::setText(const QString& text) {
    titleL_->setText(text);
    // The value's frame height depends on its text, so a new text needs a new layout pass.
    setNeedsLayout();
}

void InfoCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    const qreal width = bounds().width() - 2 * kSideInset;
    platform::Label* key = detailTextLabel();
    // Sized first, because the frame below is centred from the fitted height: a key 14 high starts
    // at 12 - 7 = 5.
    key->sizeToFit();
    const QSizeF keySize = key->frame().size();
    key->setFrame(QRectF(QPointF(kSideInset, kKeyCentreY - keySize.height() / 2), keySize));
    const QSizeF valueSize = titleL_->sizeThatFits(QSizeF(width, 0));
    // Moved up by the label's blank top margin, so the text itself and not the label's edge starts
    // at 24; a margin of 2 puts the frame at 22.
    titleL_->setFrame(QRectF(kSideInset, kValueTop - RichTextLabelHelper::textTopMargin(*titleL_),
                             width, valueSize.height()));
}
