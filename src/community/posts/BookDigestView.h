#pragma once
// A passage quoted from a book (the underlined text of a note): grey text indented behind a
// vertical bar, limited to a number of lines, with line breaks folded into blanks and the
// lead-in "做了划线｜" drawn lighter than the passage. The class formulas measure a passage the
// way the box shows it.

#include "platform/components/RichTextLabel.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>

class BookDigestView : public platform::View {
    Q_OBJECT

public:
    static constexpr char kUnderlineLeadIn[] = "做了划线｜";
    static constexpr int kTextGrey = 115;
    static constexpr int kLeadInGrey = 165;
    static constexpr int kBorderGrey = 204;
    static constexpr qreal kBorderWidth = 2;
    // Added to the fitted text height by the height formulas.
    static constexpr qreal kHeightPadding = 6;

    // `initWithFrame:andNumofLines:`: the device's timeline font.
    BookDigestView(const QRectF& frame, unsigned numofLines);
    // `initWithFrame:andFontSize:andNumofLines:`.
    BookDigestView(const QRectF& frame, qreal fontSize, unsigned numofLines);
    ~BookDigestView() override;

    // ---- Measuring ----
    static qreal topTextMargin();
    static qreal fontsize();
    static qreal lineHeight();
    // The left inset of the text: 16 on a phone, 18 on a tablet.
    static qreal textLeftInset();
    // `text` with every run of line breaks folded into one blank.
    static QString foldedText(const QString& text);
    // The fitted height of `text` in a box `width` wide limited to `numofLines` lines, without
    // the label's bottom text margin; 0 for an empty text.
    static qreal heightWithoutMarginsForText(const QString& text, qreal width, unsigned numofLines);
    // The fitted height plus 6; 0 for an empty text.
    static qreal heightForText(const QString& text, qreal width, unsigned numofLines);
    // The same with the font at `fontSize` (the line height stays the device's).
    static qreal heightForText(const QString& text, qreal width, qreal fontSize,
                               unsigned numofLines);

    // ---- Showing ----
    // Shows the folded text (the lead-in lighter), sizes the label and sets the box's height
    // to the label's bottom.
    void resetText(const QString& text);
    // Sizes the label again without changing the box's height.
    void resetFrame();
    unsigned numofLines() const { return numofLines_; }
    void setNumofLines(unsigned numofLines);
    void setTextColor(const QColor& color);
    qreal textBottomMargin() const;
    // The bar's colour; grey 204 while unset.
    QColor borderColor() const;
    void setBorderColor(const QColor& color);
    platform::RichTextLabel* label() const { return label_; }

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    // A new width lays the label out again and takes the height its text needs.
    void boundsDidChange() override;

private:
    void sizeLabel();

    QPointer<platform::RichTextLabel> label_;
    unsigned numofLines_ = 0;
    QColor borderColor_;
    qreal laidOutWidth_ = 0;
    bool adjustingHeight_ = false;
};

// The background of a quoted post: grey 242 to start with; a clear colour is refused (the
// previous one stays). When highlighted its fill is `highlightBGColor`; no screen creates it yet.
class QuoteTweetBgView : public platform::View {
    Q_OBJECT

public:
    static constexpr int kBackgroundGrey = 242;
    static constexpr int kHighlightGrey = 51;

    explicit QuoteTweetBgView(const QRectF& frame = QRectF());

    // A fully clear colour is ignored; any other is set.
    void setBackgroundColor(const QColor& color);
    bool isHighlight() const { return isHighlight_; }
    void setIsHighlight(bool highlight) { isHighlight_ = highlight; }
    QColor highlightBGColor() const { return highlightBGColor_; }
    void setHighlightBGColor(const QColor& color) { highlightBGColor_ = color; }
    // The colour a drawing pass selects: the highlight's or the background's.
    QColor fillColor() const;

private:
    bool isHighlight_ = false;
    QColor highlightBGColor_{kHighlightGrey, kHighlightGrey, kHighlightGrey};
};
