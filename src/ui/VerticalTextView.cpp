/*
 * Draws text in vertical columns from two cached stages: a typesetter made from the attributed
 * text, and a frame that places its columns in the view's size. Both are built on first use, by
 * drawing, measuring or layoutFrame(). The setters end in textChanged(), which drops both and asks
 * for a redraw.
 */
#include "ui/VerticalTextView.h"

#include "platform/text/TextAttributeNames.h"

namespace {

platform::Font systemFont(double size) {
    const auto font = platform::Font::systemFont(size);
    return font ? *font : platform::Font();
}

} // namespace

VerticalTextView::VerticalTextView(const QRectF& frame)
    : View(frame)
    , font_(systemFont(kDefaultFontSize)) {
    setBackgroundColor(Qt::transparent);
}

VerticalTextView::~VerticalTextView() = default;

void VerticalTextView::setText(const QString& text) {
    // The same text keeps the cached layout, so setting it repeatedly costs no new typesetting.
    if (text == text_) {
        return;
    }
    text_ = text;
    textChanged();
}

void VerticalTextView::setFont(const platform::Font& font) {
    font_ = font;
    textChanged();
}

void VerticalTextView::setTextColor(const QColor& color) {
    textColor_ = color;
    textChanged();
}

void VerticalTextView::setLineSpacing(double spacing) {
    lineSpacing_ = spacing;
    textChanged();
}

void VerticalTextView::setTextAlignment(platform::ParagraphAlignment alignment) {
    alignment_ = alignment;
    textChanged();
}

platform::AttributedString VerticalTextView::attributedText() const {
    platform::ParagraphStyle style;
    style.lineSpacing = lineSpacing_;
    style.alignment = alignment_;
    platform::AttributeMap attributes{
        {platform::TextAttributeName::paragraphStyle, style},
        {platform::TextAttributeName::foregroundColor, textColor_},
    };
    // An invalid font is left out of the attributes rather than passed on.
    if (font_.isValid()) {
        attributes.emplace(platform::TextAttributeName::font, font_);
    }
    return platform::AttributedString(text_, std::move(attributes));
}

const platform::VerticalTypesetter& VerticalTextView::typesetter() const {
    if (!typesetter_) {
        typesetter_ = std::make_unique<platform::VerticalTypesetter>(attributedText());
    }
    return *typesetter_;
}

const platform::VerticalFrame& VerticalTextView::layoutFrame() const {
    const QSizeF size = bounds().size();
    // A resize rebuilds only the frame; the typesetter does not depend on the size. The returned
    // reference lasts until the next text change.
    if (!frame_ || frameSize_ != size) {
        frame_.emplace(typesetter(), size);
        frameSize_ = size;
    }
    return *frame_;
}

QSizeF VerticalTextView::sizeThatFits(const QSizeF& size) const {
    // Measures with a temporary frame, so the cached one for the current bounds is untouched. The
    // proposed width is ignored: only the height limits the columns.
    return platform::VerticalFrame(typesetter(), QSizeF(0, size.height())).usedSize();
}

void VerticalTextView::draw(QPainter& painter, const QRectF&) {
    layoutFrame().draw(painter, bounds().topLeft());
}

void VerticalTextView::textChanged() {
    // Both go together, because the frame was made from the old typesetter and its size check
    // alone would not notice new text.
    typesetter_.reset();
    frame_.reset();
    setNeedsDisplay();
}
