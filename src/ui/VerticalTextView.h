#pragma once
// A read-only text view that writes vertically: characters top to bottom, columns from the
// right edge leftwards (see platform::VerticalTypesetter), in one font and colour, with extra
// space between columns and an alignment along them. The columns are as long as the view is
// high; text that needs more columns than the view is wide goes on past its left edge (the
// view does not clip). Main thread only.

#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/VerticalFrame.h"
#include "platform/text/VerticalTypesetter.h"
#include "platform/views/View.h"

#include <QtCore/QString>
#include <QtGui/QColor>

#include <memory>
#include <optional>

class VerticalTextView : public platform::View {
    Q_OBJECT

public:
    static constexpr double kDefaultFontSize = 12;

    explicit VerticalTextView(const QRectF& frame = QRectF());
    ~VerticalTextView() override;

    QString text() const { return text_; }
    void setText(const QString& text);
    // The system font of 12 points until set.
    const platform::Font& font() const { return font_; }
    void setFont(const platform::Font& font);
    // Black until set.
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color);
    // Extra space between neighbouring columns, in points.
    double lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double spacing);
    // Where the text sits along the columns: natural and left at the top, centre in the middle,
    // right at the bottom.
    platform::ParagraphAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(platform::ParagraphAlignment alignment);

    // The text with the font, colour and paragraph style the view sets it in.
    platform::AttributedString attributedText() const;
    // The columns placed in the view's bounds as drawn now.
    const platform::VerticalFrame& layoutFrame() const;

    // The room the text takes in columns no longer than `size.height()` (any length when it
    // is 0 or less): the columns' breadth with their spacing by the longest column.
    QSizeF sizeThatFits(const QSizeF& size) const override;

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    const platform::VerticalTypesetter& typesetter() const;
    // Forgets the set text after a change and redraws.
    void textChanged();

    QString text_;
    platform::Font font_;
    QColor textColor_ = Qt::black;
    double lineSpacing_ = 0;
    platform::ParagraphAlignment alignment_ = platform::ParagraphAlignment::Natural;

    mutable std::unique_ptr<platform::VerticalTypesetter> typesetter_;
    mutable std::optional<platform::VerticalFrame> frame_;
    mutable QSizeF frameSize_;
};
