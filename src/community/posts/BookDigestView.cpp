/*
 * Shows a quoted passage as label text indented behind a vertical bar, and measures such a passage
 * before any box exists. Measuring and showing both fold line breaks first and set up their label
 * through styleLabel, which keeps the two in agreement. Text arrives through resetText, which
 * sizes the label and then fits the box to it; a changed width arrives through boundsDidChange,
 * which works out a new height. Both set the box's own frame, and adjustingHeight_ marks that
 * change as their own. A separate background view picks between a normal and a highlight fill.
 */
#include "src/community/posts/BookDigestView.h"

#include "src/ui/ChineseTextFont.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/util/QEBConstants.h"

#include "platform/components/RichTextLabel.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>
#include <QtGui/QTextCharFormat>

namespace {

const QString kFontFamily = QStringLiteral("HelveticaNeue");

QColor grey(int level) {
    return QColor(level, level, level);
}

QFont digestFont(qreal size) {
    return ChineseTextFont::fontNamed(kFontFamily, size);
}

// The label settings the box and its formulas share.
void styleLabel(platform::RichTextLabel& label, qreal fontSize, unsigned numofLines) {
    // The line height comes from the device constants whatever fontSize is, so a custom font size
    // changes where lines wrap but not the height allowed per line.
    RichTextLabelHelper::setFontAndLineHeight(label, digestFont(fontSize),
                                              BookDigestView::lineHeight());
    label.setNumberOfLines(static_cast<int>(numofLines));
    label.setVerticalAlignment(platform::RichTextLabel::VerticalAlignment::Top);
    label.setTextColor(grey(BookDigestView::kTextGrey));
    label.setBackgroundColor(Qt::transparent);
}

// The fitted height of the folded `text` in a scratch label `width` wide; 0 when empty.
qreal fittedHeight(const QString& text, qreal width, qreal fontSize, unsigned numofLines,
                   qreal* bottomMargin = nullptr) {
    // Emptiness is tested after folding. A text of nothing but line breaks folds to one blank, so
    // it is still measured as text.
    const QString folded = BookDigestView::foldedText(text);
    if (folded.isEmpty()) {
        return 0;
    }
    platform::RichTextLabel label;
    styleLabel(label, fontSize, numofLines);
    label.setText(folded);
    if (bottomMargin) {
        *bottomMargin = RichTextLabelHelper::textBottomMargin(label);
    }
    // The text gets the width left beside the bar: on a phone, a box 320 wide leaves 304. The
    // height is capped at numofLines full lines.
    const QSizeF constraint(width - BookDigestView::textLeftInset(),
                            numofLines * BookDigestView::lineHeight());
    return RichTextLabelHelper::sizeThatFitsConstraintsLimitedToNumberOfLines(
               label, constraint, static_cast<int>(numofLines))
        .height();
}

} // namespace

BookDigestView::BookDigestView(const QRectF& frame, unsigned numofLines)
    : BookDigestView(frame, fontsize(), numofLines) {}

// laidOutWidth_ starts at the frame's width, so boundsDidChange treats only a different width as
// new. The label starts at the full height of numofLines lines and is fitted once resetText runs.
BookDigestView::BookDigestView(const QRectF& frame, qreal fontSize, unsigned numofLines)
    : platform::View(frame)
    , numofLines_(numofLines)
    , laidOutWidth_(frame.width()) {
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
    auto* label = new platform::RichTextLabel(QRectF(textLeftInset(), topTextMargin(),
                                                     frame.width() - textLeftInset(),
                                                     numofLines * lineHeight()));
    styleLabel(*label, fontSize, numofLines);
    addSubview(label);
    label_ = label;
}

BookDigestView::~BookDigestView() = default;

qreal BookDigestView::topTextMargin() {
    return 3;
}

qreal BookDigestView::fontsize() {
    return QEBConstants::timelineFontSize();
}

qreal BookDigestView::lineHeight() {
    return QEBConstants::timelineFontLineHeight();
}

qreal BookDigestView::textLeftInset() {
    return platform::DeviceProfile::current().isPad() ? 18 : 16;
}

QString BookDigestView::foldedText(const QString& text) {
    // U+2028 is the Unicode line separator. The "+" makes a whole run one match, so "a\r\n\nb"
    // becomes "a b" with a single blank. Folding an already folded text changes nothing.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\n\\r\\x{2028}]+"));
    QString folded = text;
    return folded.replace(lineBreaks, QStringLiteral(" "));
}

qreal BookDigestView::heightWithoutMarginsForText(const QString& text, qreal width,
                                                  unsigned numofLines) {
    qreal bottomMargin = 0;
    const qreal height = fittedHeight(text, width, fontsize(), numofLines, &bottomMargin);
    // The test keeps an empty text at 0 instead of letting the margin push it below zero.
    return height > 0 ? height - bottomMargin : 0;
}

qreal BookDigestView::heightForText(const QString& text, qreal width, unsigned numofLines) {
    return heightForText(text, width, fontsize(), numofLines);
}

qreal BookDigestView::heightForText(const QString& text, qreal width, qreal fontSize,
                                    unsigned numofLines) {
    const qreal height = fittedHeight(text, width, fontSize, numofLines);
    // A fitted height of 40 gives 46, while an empty text stays at 0 so that it reserves no
    // padding.
    return height > 0 ? height + kHeightPadding : 0;
}

void BookDigestView::resetText(const QString& text) {
    const QString folded = foldedText(text);
    const QString leadIn = QString::fromUtf8(kUnderlineLeadIn);
    // The lead-in counts only at the very start of the folded text; anywhere else it keeps the
    // passage's grey.
    if (folded.startsWith(leadIn)) {
        platform::StyledText styled = label_->attributedTextFromLabelAttributes(folded);
        QTextCharFormat lighter;
        lighter.setForeground(grey(kLeadInGrey));
        // The lighter format covers the lead-in's five characters, from position 0, and the rest
        // keeps the label's own colour.
        styled.addFormat(0, static_cast<int>(leadIn.size()), lighter);
        label_->setAttributedText(styled);
    } else {
        // Empties the styled text before the plain text is set, so that the passage just passed in
        // is the last thing given to the label.
        label_->setAttributedText(platform::StyledText());
        label_->setText(folded);
    }
    sizeLabel();
    // Only the height changes here, and the label is already sized for this width. The flag makes
    // boundsDidChange merely redraw instead of laying out again. The box ends at the label's
    // bottom, so a label 40 high below the top margin of 3 gives a box 43 high.
    adjustingHeight_ = true;
    setFrame(QRectF(frame().topLeft(), QSizeF(frame().width(), label_->frame().bottom())));
    adjustingHeight_ = false;
}

void BookDigestView::resetFrame() {
    sizeLabel();
}

void BookDigestView::sizeLabel() {
    const qreal width = bounds().width() - textLeftInset();
    // Position and width are fixed first with a height of 0; the fitting call then supplies the
    // height, up to numofLines_ lines. The redraw is needed because the bar's end follows the
    // label's frame.
    label_->setFrame(QRectF(textLeftInset(), topTextMargin(), width, 0));
    RichTextLabelHelper::sizeToFitsConstraintsLimitedToNumberOfLines(
        *label_, QSizeF(width, numofLines_ * lineHeight()), static_cast<int>(numofLines_));
    setNeedsDisplay();
}

void BookDigestView::setNumofLines(unsigned numofLines) {
    if (numofLines == numofLines_) {
        return;
    }
    numofLines_ = numofLines;
    label_->setNumberOfLines(static_cast<int>(numofLines));
    if (!label_->text().isEmpty()) {
        // Another line limit can change the fitted height, so the current text goes through
        // resetText again to resize both label and box. Its breaks are already folded, so it comes
        // out the same.
        resetText(label_->text());
    }
}

void BookDigestView::setTextColor(const QColor& color) {
    label_->setTextColor(color);
}

qreal BookDigestView::textBottomMargin() const {
    return RichTextLabelHelper::textBottomMargin(*label_);
}

QColor BookDigestView::borderColor() const {
    // An invalid colour stands for "not set", so passing a default QColor to setBorderColor brings
    // the grey back.
    return borderColor_.isValid() ? borderColor_ : grey(kBorderGrey);
}

void BookDigestView::setBorderColor(const QColor& color) {
    borderColor_ = color;
    setNeedsDisplay();
}

void BookDigestView::boundsDidChange() {
    platform::View::boundsDidChange();
    const qreal width = bounds().width();
    // Three cases need no new layout: a height set by this class, a change that leaves the width
    // alone, and a call before the label exists.
    if (adjustingHeight_ || width == laidOutWidth_ || !label_) {
        setNeedsDisplay();
        return;
    }
    // The width is recorded before the frame is set below, so a later change to the same width
    // only redraws.
    laidOutWidth_ = width;
    const qreal labelWidth = width - textLeftInset();
    label_->setFrame(QRectF(textLeftInset(), topTextMargin(), labelWidth, 0));
    const qreal fitted =
        RichTextLabelHelper::sizeThatFitsConstraintsLimitedToNumberOfLines(
            *label_, QSizeF(labelWidth, numofLines_ * lineHeight()), static_cast<int>(numofLines_))
            .height();
    adjustingHeight_ = true;
    // The top margin is added because the label starts that far down: a fitted height of 40 gives
    // 43, the same sum resetText arrives at through the label's bottom.
    setFrame(QRectF(frame().topLeft(), QSizeF(width, fitted + topTextMargin())));
    adjustingHeight_ = false;
    setNeedsDisplay();
}

void BookDigestView::draw(QPainter& painter, const QRectF& rect) {
    platform::View::draw(painter, rect);
    // The bar runs from just above the first line's glyphs to just below the last line's.
    const qreal top = RichTextLabelHelper::textTopMargin(*label_);
    // The label sits topTextMargin() below the box's top, but the bar's start leaves that offset
    // out, so it begins 3 above the glyphs. Adding the same 3 here lets it run equally far below
    // them.
    const qreal bottom = label_->frame().bottom() - textBottomMargin() + topTextMargin();
    painter.save();
    painter.setPen(QPen(borderColor(), kBorderWidth));
    // The pen is 2 wide and centred on x = 1, so the bar fills 0 to 2 and stays inside the box's
    // left edge.
    painter.drawLine(QPointF(1, top), QPointF(1, bottom));
    painter.restore();
}

QuoteTweetBgView::QuoteTweetBgView(const QRectF& frame)
    : platform::View(frame) {
    platform::View::setBackgroundColor(QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
}

void QuoteTweetBgView::setBackgroundColor(const QColor& color) {
    // Only an alpha of exactly 0 is refused; a nearly clear colour still gets through. An invalid
    // colour is passed on to the base view.
    if (color.isValid() && color.alpha() == 0) {
        return;
    }
    platform::View::setBackgroundColor(color);
}

QColor QuoteTweetBgView::fillColor() const {
    return isHighlight_ ? highlightBGColor_ : backgroundColor();
}
