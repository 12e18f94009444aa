#pragma once
// Book titles inside community rows. `BookNameLabel` shows a title over as many lines as it
// needs and reports the height it takes; `BookLinkBtn` shows a book's title in book brackets
// in bold, greyed and deaf to taps when the book has no store id.

#include "platform/components/RichTextLabel.h"
#include "platform/views/Button.h"

#include <QtCore/QPointer>

#include <memory>

class BookModel;

class BookNameLabel : public platform::RichTextLabel {
    Q_OBJECT

public:
    static constexpr int kTextGrey = 51;

    explicit BookNameLabel(const QRectF& frame = QRectF());

    double maxWidth() const { return maxWidth_; }
    // Keeps `width` and makes the label that wide.
    void setMaxWidth(double width);
    // The height that fits the current text in the current width.
    double requiredHeight() const;
    // The size a label `width` wide in `font` (line height: the timeline's) needs for `text`.
    static QSizeF requiredSizeWithString(const QString& text, const QFont& font, double width);

private:
    double maxWidth_ = 0;
};

class BookLinkBtn : public platform::Button {
    Q_OBJECT

public:
    static constexpr int kTextGrey = 51;
    static constexpr int kNoStoreIdGrey = 153;
    static constexpr char kTitleFormat[] = "《%1》";

    explicit BookLinkBtn(const QRectF& frame = QRectF());
    // As laid out in a layout file; the same set-up.
    static BookLinkBtn* fromLayoutFile(const QRectF& frame);

    const std::shared_ptr<BookModel>& book() const { return book_; }
    // Shows `book`'s title; the same book again changes nothing.
    void setBook(const std::shared_ptr<BookModel>& book);
    BookNameLabel* titleLbl() const { return titleLbl_; }
    double maxWidth() const { return maxWidth_; }
    void setMaxWidth(double width);
    // The title's height, which also becomes the button's height.
    double requiredHeight();
    // The size a title needs in `width`: `font` null means the bold timeline font, a
    // `lineHeight` of 0 or less the timeline's line height.
    static QSizeF requiredSizeWithBookName(const QString& name, const QFont* font,
                                           double lineHeight, double width);
    // "《title》" with the title trimmed of blanks and line breaks.
    static QString bracketedTitle(const QString& title);

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<BookModel> book_;
    QPointer<BookNameLabel> titleLbl_;
    double maxWidth_ = 0;
};
