#pragma once
// The composers' text view: a text view that draws a placeholder while it is empty.

#include "platform/views/TextView.h"

#include <QtCore/QString>
#include <QtGui/QColor>

class RXTweetTextView : public platform::TextView {
    Q_OBJECT

public:
    static constexpr int kPlaceholderGrey = 165;

    explicit RXTweetTextView(const QRectF& frame = QRectF());
    ~RXTweetTextView() override;

    const QString& placeholder() const { return placeholder_; }
    void setPlaceholder(const QString& placeholder);
    const QColor& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const QColor& color);
    // Sets the text and redraws the placeholder.
    void setText(const QString& text);
    // Whether the placeholder shows now (empty text, non-empty placeholder).
    bool isShowingPlaceholder() const;
    // Stops redrawing on text and keyboard changes.
    void removeTextChangeObserver();

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    QMetaObject::Connection textChanges_;

    QString placeholder_;
    QColor placeholderColor_{kPlaceholderGrey, kPlaceholderGrey, kPlaceholderGrey};
};
