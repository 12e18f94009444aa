/*
 * Shows a book title over as many lines as it needs and makes the button as high as that title.
 * Binding a book sets tap handling, colour and text, then measures the label and resizes the
 * button; layout in turn stretches the label over the button's bounds. The static size methods
 * measure a throwaway label instead, so a height can be worked out without touching a visible one.
 * Measuring depends on the label's width, so the width has to be set first.
 */
#include "src/community/feed/BookLinkBtn.h"

#include "src/data/BookModel.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"

namespace {

QFont boldTitleFont() {
    return platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue-Bold")),
                                  QEBConstants::timelineFontSize());
}

QColor linkGrey(int level) {
    return QColor(level, level, level);
}

} // namespace

BookNameLabel::BookNameLabel(const QRectF& frame)
    : platform::RichTextLabel(frame) {
    setNumberOfLines(0);
    setLineBreakMode(platform::LineBreakMode::WordWrap);
    setTextColor(linkGrey(kTextGrey));
    setVerticalAlignment(VerticalAlignment::Top);
    setUserInteractionEnabled(false);
}

// Leaves the height as it was; requiredHeight() gives the one that belongs to the new width.
void BookNameLabel::setMaxWidth(double width) {
    maxWidth_ = width;
    QRectF own = frame();
    own.setWidth(width);
    setFrame(own);
}

double BookNameLabel::requiredHeight() const {
    // A zero height leaves the lines unbounded.
    return RichTextLabelHelper::sizeThatFitsConstraintsLimitedToNumberOfLines(
               *this, QSizeF(bounds().width(), 0), 0)
        .height();
}

// The scratch label takes the same font and line height calls as a visible title, so that both
// wrap alike. The result is the measured size, whose width need not be `width`.
QSizeF BookNameLabel::requiredSizeWithString(const QString& text, const QFont& font, double width) {
    BookNameLabel scratch(QRectF(0, 0, width, 0));
    RichTextLabelHelper::setFontAndLineHeight(scratch, font,
                                              QEBConstants::timelineFontLineHeight());
    scratch.setText(text);
    return RichTextLabelHelper::sizeThatFitsConstraintsLimitedToNumberOfLines(scratch,
                                                                              QSizeF(width, 0), 0);
}

BookLinkBtn::BookLinkBtn(const QRectF& frame)
    : platform::Button(Type::Custom, frame) {
    setClipsToBounds(false);
    auto* title =
        new BookNameLabel(QRectF(0, 0, frame.width(), QEBConstants::timelineFontLineHeight()));
    RichTextLabelHelper::setFontAndLineHeight(*title, boldTitleFont(),
                                              QEBConstants::timelineFontLineHeight());
    title->setBackgroundColor(Qt::transparent);
    title->setTextAlignment(platform::TextAlignment::Left);
    addSubview(title);
    titleLbl_ = title;
    setBackgroundColor(Qt::transparent);
}

BookLinkBtn* BookLinkBtn::fromLayoutFile(const QRectF& frame) {
    return new BookLinkBtn(frame);
}

QString BookLinkBtn::bracketedTitle(const QString& title) {
    return QString::fromUtf8(kTitleFormat).arg(title.trimmed());
}

void BookLinkBtn::setBook(const std::shared_ptr<BookModel>& book) {
    // Compares pointers: another object with the same title still goes through the whole update.
    if (book == book_) {
        return;
    }
    book_ = book;
    // A null book counts as not in the store: it gets the lighter grey, no taps and the empty
    // brackets "《》".
    const bool inStore = book && book->bookID() != 0;
    setUserInteractionEnabled(inStore);
    RichTextLabelHelper::updateTextColor(*titleLbl_,
                                         linkGrey(inStore ? kTextGrey : kNoStoreIdGrey));
    titleLbl_->setText(bracketedTitle(book ? book->title() : QString()));
    const QRectF own = frame();
    QRectF title = titleLbl_->frame();
    // The label must have the button's width before requiredHeight() below, which wraps the text
    // at the label's current width.
    title.setWidth(own.width());
    titleLbl_->setFrame(title);
    setFrame(QRectF(own.topLeft(), QSizeF(own.width(), titleLbl_->requiredHeight())));
}

void BookLinkBtn::setMaxWidth(double width) {
    maxWidth_ = width;
    QRectF own = frame();
    own.setWidth(width);
    setFrame(own);
    titleLbl_->setMaxWidth(width);
}

// Not a plain query: it also resizes the button, keeping its top left corner and width.
double BookLinkBtn::requiredHeight() {
    const double height = titleLbl_->requiredHeight();
    const QRectF own = frame();
    setFrame(QRectF(own.topLeft(), QSizeF(own.width(), height)));
    return height;
}

// Expects the bare name, since the brackets are added here and count towards the wrapping. The
// returned width is `width` itself; the height alone is measured.
QSizeF BookLinkBtn::requiredSizeWithBookName(const QString& name, const QFont* font,
                                             double lineHeight, double width) {
    BookNameLabel scratch(QRectF(0, 0, width, 0));
    RichTextLabelHelper::setFontAndLineHeight(
        scratch, font ? *font : boldTitleFont(),
        lineHeight > 0 ? lineHeight : QEBConstants::timelineFontLineHeight());
    scratch.setText(bracketedTitle(name));
    return QSizeF(width, scratch.requiredHeight());
}

void BookLinkBtn::layoutSubviews() {
    platform::Button::layoutSubviews();
    titleLbl_->setFrame(bounds());
}
