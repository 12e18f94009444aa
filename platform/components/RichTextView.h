#pragma once
// A scrolling view of styled text with links: a rich-text label as wide as the view (less the
// text insets) and as tall as its text, scrolled vertically when it is taller than the view.
//
// The label is the view's own; its links, looks and delegate are set on label(). The content
// size follows the text at every layout. Main thread only.

#include "platform/components/RichTextLabel.h"
#include "platform/views/ScrollView.h"

#include <QtCore/QPointer>

namespace platform {

class RichTextView : public ScrollView {
    Q_OBJECT

public:
    explicit RichTextView(const QRectF& frame = QRectF());

    RichTextLabel* label() const { return label_; }
    QString text() const { return label_->text(); }
    void setText(const QString& text);
    StyledText attributedText() const { return label_->attributedText(); }
    void setAttributedText(const StyledText& text);
    // Space around the text inside the content; 8 on every side by default.
    EdgeInsets textInsets() const { return textInsets_; }
    void setTextInsets(const EdgeInsets& insets);
    // The height the text needs at the view's width, insets included.
    qreal textHeight() const;

protected:
    void layoutSubviews() override;

private:
    QPointer<RichTextLabel> label_;
    EdgeInsets textInsets_ = EdgeInsets::uniform(8);
};

} // namespace platform
