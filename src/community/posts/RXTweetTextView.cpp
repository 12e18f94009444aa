/*
 * Paints a hint over an empty text view. The editor's change signal and the setters ask for a
 * repaint, and draw() then decides from the current text whether the hint appears, so there is no
 * separate flag to keep in step.
 */
#include "src/community/posts/RXTweetTextView.h"

#include <QtGui/QPainter>
#include <QtGui/QTextOption>
#include <QtWidgets/QTextEdit>

RXTweetTextView::RXTweetTextView(const QRectF& frame)
    : platform::TextView(frame) {
    // Every change of the text, typed or set, may show or hide the placeholder.
    textChanges_ = QObject::connect(editor(), &QTextEdit::textChanged, this, [this] {
        if (!placeholder_.isEmpty()) {
            setNeedsDisplay();
        }
    });
}

RXTweetTextView::~RXTweetTextView() = default;

void RXTweetTextView::setPlaceholder(const QString& placeholder) {
    placeholder_ = placeholder;
    // Repaints for an empty placeholder too, since the old one has to be erased.
    setNeedsDisplay();
}

void RXTweetTextView::setPlaceholderColor(const QColor& color) {
    placeholderColor_ = color;
    setNeedsDisplay();
}

void RXTweetTextView::setText(const QString& text) {
    platform::TextView::setText(text);
    if (!placeholder_.isEmpty()) {
        setNeedsDisplay();
    }
}

bool RXTweetTextView::isShowingPlaceholder() const {
    // The text is not trimmed here, so a single space already hides the placeholder.
    return text().isEmpty() && !placeholder_.isEmpty();
}

void RXTweetTextView::removeTextChangeObserver() {
    QObject::disconnect(textChanges_);
}

void RXTweetTextView::draw(QPainter& painter, const QRectF& rect) {
    platform::TextView::draw(painter, rect);
    if (!isShowingPlaceholder()) {
        return;
    }
    // The placeholder sits where the first typed character would.
    const qreal inset = 1;
    const qreal top = textContainerInset().top;
    // With a top inset of 8, a 300 by 100 view gives an area at (1, 8) that is 298 by 84.
    const QRectF area(inset, top, bounds().width() - 2 * inset, bounds().height() - 2 * top);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    painter.save();
    painter.setFont(font());
    painter.setPen(placeholderColor_);
    painter.drawText(area, placeholder_, option);
    painter.restore();
}
