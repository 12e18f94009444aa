#pragma once
// A view that shows a text: one font and colour or styled runs, alignment, a number of lines,
// the line-break and truncation modes, shrinking to fit, a shadow, and the size that fits.
//
// Text is laid out with Qt's text layout from the label's font; sizes are in points. The text
// block is centred vertically in the label, as on the platform. Also home to the system fonts
// and the text types the other controls share.

#include "platform/views/View.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QTextLayout>

#include <memory>
#include <optional>
#include <utility>

namespace platform {

namespace detail {
struct LabelLayout;
} // namespace detail

// Numbered as the platform numbers them.
enum class TextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };
enum class LineBreakMode {
    WordWrap = 0,
    CharWrap = 1,
    Clip = 2,
    TruncateHead = 3,
    TruncateTail = 4,
    TruncateMiddle = 5,
};

// The app's interface font (Noto Sans CJK SC, so Chinese and Latin text share one face) at
// `size` points. Sizes are exact in points whatever the display's resolution.
QFont systemFont(qreal size, QFont::Weight weight = QFont::Normal);
QFont boldSystemFont(qreal size);
// `font` at `size` points.
QFont fontWithSize(const QFont& font, qreal size);
// The font's size in points.
qreal fontSize(const QFont& font);
// The height of one line of the font (ascent, descent and leading), as the platform's
// line height.
qreal fontLineHeight(const QFont& font);

// A text with styled runs: per-range formats (font, colour, underline, background), ranges in
// UTF-16 code units, over the label's own font and colour; and paragraph settings.
struct StyledText {
    QString text;
    QList<QTextLayout::FormatRange> formats;
    // Extra space between lines, in points.
    qreal lineSpacing = 0;
    // Lines are at least this tall (0: the font's line height).
    qreal minimumLineHeight = 0;
    // Overrides the label's alignment when set.
    std::optional<TextAlignment> alignment;

    StyledText() = default;
    explicit StyledText(QString plain)
        : text(std::move(plain)) {}
    // Adds a run of `format` over [start, start + length).
    StyledText& addFormat(int start, int length, const QTextCharFormat& format);
    // Replaces the characters [start, start + length) by `replacement` in `format` (a format
    // without properties: no run); the runs around keep their characters, those after move.
    StyledText& replaceCharacters(int start, int length, const QString& replacement,
                                  const QTextCharFormat& format = QTextCharFormat());
    // Gives [start, start + length) `format` alone (without properties: no run).
    StyledText& setFormat(int start, int length, const QTextCharFormat& format);
    // The format of the character at `index` (an empty one where no run covers it).
    QTextCharFormat formatAt(int index) const;
    bool isEmpty() const { return text.isEmpty(); }
    friend bool operator==(const StyledText& a, const StyledText& b);
};

class Label : public View {
    Q_OBJECT

public:
    explicit Label(const QRectF& frame = QRectF());
    ~Label() override;

    // Setting the text drops styled text; setting styled text sets text() to its characters.
    QString text() const;
    void setText(const QString& text);
    // The styled text, or the plain text as one run when none was set.
    StyledText attributedText() const;
    void setAttributedText(const StyledText& text);
    bool hasAttributedText() const { return styled_ != nullptr; }

    // The system font of 17 points by default.
    QFont font() const { return font_; }
    void setFont(const QFont& font);
    // Opaque black by default.
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color);
    QColor highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(const QColor& color);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // A disabled label draws its text dimmed.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    // 1 by default; 0 means as many as the text needs.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    // TruncateTail by default. With several lines the text wraps at words (at any character for
    // CharWrap) and the mode applies to the last line shown.
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    // Shrinks the font (down to minimumScaleFactor of its size, else to 1 point) until the
    // text fits the bounds, before truncating.
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    qreal minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(qreal factor);
    // Invalid (none) by default; the offset is (0, -1) by default.
    QColor shadowColor() const { return shadowColor_; }
    void setShadowColor(const QColor& color);
    QSizeF shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(const QSizeF& offset);
    // The width intrinsicContentSize() wraps at; 0 for none.
    qreal preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(qreal width);

    // The smallest size that shows the text within `size` (0 or less in a dimension: no limit),
    // whole points; the width never exceeds a given width limit. Measured at the full font size.
    QSizeF sizeThatFits(const QSizeF& size) const override;
    QSizeF intrinsicContentSize() const override;

    // The rectangle the text takes when drawn in `bounds` with at most `numberOfLines` lines
    // (0: no limit), at the top left of `bounds`.
    virtual QRectF textRectForBounds(const QRectF& bounds, int numberOfLines) const;

    // The scale the font is drawn at now (below 1 when shrunk to fit), the number of lines, and
    // the characters shown (line by line, joined by line feeds), for tests and callers that
    // place things after the text.
    qreal actualScaleFactor() const;
    int numberOfVisibleLines() const;
    QString visibleText() const;

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    // Draws the text block centred vertically in `rect`.
    virtual void drawTextInRect(QPainter& painter, const QRectF& rect);
    void boundsDidChange() override;

private:
    using Layout = detail::LabelLayout;
    const Layout& layoutFor(const QSizeF& size) const;
    void invalidate();
    QColor drawingColor() const;

    QString text_;
    std::unique_ptr<StyledText> styled_;
    QFont font_;
    QColor textColor_{0, 0, 0};
    QColor highlightedTextColor_;
    QColor shadowColor_;
    QSizeF shadowOffset_{0, -1};
    bool highlighted_ = false;
    bool enabled_ = true;
    TextAlignment alignment_ = TextAlignment::Natural;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
    bool adjustsFontSize_ = false;
    qreal minimumScaleFactor_ = 0;
    qreal preferredMaxLayoutWidth_ = 0;
    mutable std::unique_ptr<Layout> cache_;
    mutable std::optional<std::pair<QSizeF, QSizeF>> lastFit_;
};

} // namespace platform
