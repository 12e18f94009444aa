/*
 * Lays out a row of title, text and arrow, and works out beforehand how tall that row must be.
 * cellHeight() is static and measures with a temporary label, so a height can be had before there
 * is a cell. It styles that label through the same helpers as the constructor, so a change to the
 * text's font or line height reaches both the measuring and the showing. layoutSubviews() then
 * divides the height the row was given between the title's line and the text.
 */
#include "ui/PlainMultipleLineCell.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "ui/ListCellStyle.h"
#include "ui/RichTextLabelHelper.h"

#include <QtCore/QRegularExpression>

#include <cmath>

namespace {

const QColor kTruncationGrey(179, 179, 179);
// The measuring width leaves room for the side insets and the arrow.
constexpr qreal kMeasureInset = 63;
constexpr qreal kArrowRightGap = 8;
constexpr qreal kArrowTop = 15;

qreal lineHeight() {
    return ListCellStyle::isPad() ? 28 : 22;
}

qreal fontSize() {
    return ListCellStyle::isPad() ? 18 : 14;
}

// The look both labels share: dark grey, the truncation mark in grey 179, top-aligned, the
// tail truncated, clear.
void styleLabel(platform::RichTextLabel& label, const QFont& font, int lines) {
    RichTextLabelHelper::setFontAndLineHeight(label, font, lineHeight());
    label.setTextColor(ListCellStyle::darkGrey());
    platform::RichTextAttributes token;
    token.foregroundColor = kTruncationGrey;
    label.setTruncationTokenStringAttributes(token);
    label.setVerticalAlignment(platform::RichTextLabel::VerticalAlignment::Top);
    label.setLineBreakMode(platform::LineBreakMode::TruncateTail);
    label.setBackgroundColor(Qt::transparent);
    label.setNumberOfLines(lines);
}

QFont textFont() {
    return platform::fontWithSize(QFont(QString::fromLatin1(PlainMultipleLineCell::kTextFontName)),
                                  fontSize());
}

} // namespace

qreal PlainMultipleLineCell::cellHeight(const QString& text, qreal width, int lines) {
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{2028}\\x{2029}]+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QStringList words;
    for (const QString& piece : text.split(blanks)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) {
            words << trimmed;
        }
    }
    // A text of nothing but blanks gets the fixed height; no label is built and the width plays no
    // part.
    if (words.isEmpty()) {
        return kBlankHeight;
    }
    platform::RichTextLabel label;
    // The caller's line limit goes into the measuring call below and is not set on this label.
    styleLabel(label, textFont(), kDefaultTextLines);
    label.setText(words.join(QLatin1Char(' ')));
    const qreal h = RichTextLabelHelper::sizeThatFitsConstraintsLimitedToNumberOfLines(
                        label, QSizeF(width - kMeasureInset, 0), lines)
                        .height();
    // The text's height, both insets less the label's own margins, and one line for the title.
    // With a line height of 22, a measured text of 44 and margins of 3 above and below, that is 44
    // + 11 + 11 + 22 = 88.
    const qreal height = h + (kTopInset - RichTextLabelHelper::textTopMargin(label)) +
                         (kTopInset - RichTextLabelHelper::textBottomMargin(label)) + lineHeight();
    return std::round(height);
}

PlainMultipleLineCell::PlainMultipleLineCell(qreal, const QString& cellIndentifier, const QString&)
    : CustomSeperatorLineCell(CellStyle::Default, cellIndentifier) {
    setSelectionStyle(SelectionStyle::None);
    setBgColor(ListCellStyle::rowGrey());
    setDrawHeadLine(true);
    auto* title = new platform::RichTextLabel();
    styleLabel(*title, platform::boldSystemFont(fontSize()), 1);
    contentView()->addSubview(title);
    titleLbl_ = title;
    auto* text = new platform::RichTextLabel();
    styleLabel(*text, textFont(), kDefaultTextLines);
    contentView()->addSubview(text);
    multipleLineLbl_ = text;
    auto* arrow =
        new platform::ImageView(platform::Image::named(QString::fromLatin1(kArrowImageName)));
    arrow->setBackgroundColor(Qt::transparent);
    setAccessoryView(arrow);
}

void PlainMultipleLineCell::setTitle(const QString& title) {
    titleLbl_->setText(title);
}

void PlainMultipleLineCell::setText(const QString& text, int numberOfLines) {
    multipleLineLbl_->setNumberOfLines(numberOfLines);
    multipleLineLbl_->setText(text);
}

void PlainMultipleLineCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    const qreal e = ListCellStyle::sideInset();
    const qreal line = lineHeight();
    platform::View* accessory = accessoryView();
    qreal textWidth = w - 2 * e;
    // A visible accessory costs the labels one more side inset: in a row 320 wide with an inset of
    // 15 they get 275 instead of 290.
    if (accessory && !accessory->isHidden()) {
        textWidth -= e;
    }
    titleLbl_->setFrame(
        QRectF(e, kTopInset - RichTextLabelHelper::textTopMargin(*titleLbl_), textWidth, line));
    // The title's frame must be set before this, as the text starts at its bottom edge, raised by
    // the text label's own top margin.
    multipleLineLbl_->setFrame(QRectF(
        e, titleLbl_->frame().bottom() - RichTextLabelHelper::textTopMargin(*multipleLineLbl_),
        textWidth, h - line - kTopInset));
    if (accessory) {
        const QSizeF size = accessory->frame().size();
        // The accessory keeps its size and the point is its top left corner: with a width of 320
        // and an inset of 15 it starts at x = 297.
        accessory->setFrame(QRectF(QPointF(w - e - kArrowRightGap, kArrowTop), size));
    }
}
