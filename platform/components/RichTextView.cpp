/*
 * Keeps a label sized to its text inside a scroll view: the setters ask for a layout, and the
 * layout pass measures the text, places the label and sets the scrollable size.
 */
#include "platform/components/RichTextView.h"

#include <algorithm>

namespace platform {

RichTextView::RichTextView(const QRectF& frame)
    : ScrollView(frame)
    , label_(new RichTextLabel()) {
    // No line limit, so the measured height covers the whole text.
    label_->setNumberOfLines(0);
    label_->setLineBreakMode(LineBreakMode::WordWrap);
    label_->setVerticalAlignment(RichTextLabel::VerticalAlignment::Top);
    addSubview(label_);
    setAlwaysBounceVertical(true);
    setNeedsLayout();
}

void RichTextView::setText(const QString& text) {
    label_->setText(text);
    setNeedsLayout();
}

void RichTextView::setAttributedText(const StyledText& text) {
    label_->setAttributedText(text);
    setNeedsLayout();
}

void RichTextView::setTextInsets(const EdgeInsets& insets) {
    textInsets_ = insets;
    setNeedsLayout();
}

qreal RichTextView::textHeight() const {
    // The floor of 1 keeps out a width of 0, which measuring takes as no limit; a view 320 wide
    // with insets of 8 measures at 304.
    const qreal width = std::max<qreal>(1, bounds().width() - textInsets_.horizontal());
    return label_->sizeThatFits(QSizeF(width, 0)).height() + textInsets_.vertical();
}

void RichTextView::layoutSubviews() {
    ScrollView::layoutSubviews();
    const qreal width = std::max<qreal>(0, bounds().width() - textInsets_.horizontal());
    const qreal height = textHeight() - textInsets_.vertical();
    label_->setFrame(QRectF(textInsets_.left, textInsets_.top, width, height));
    setContentSize(QSizeF(bounds().width(), height + textInsets_.vertical()));
}

} // namespace platform
