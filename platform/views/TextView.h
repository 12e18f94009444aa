#pragma once
// A scrolling, multi-line text editor: a Qt text editor in a QGraphicsProxyWidget, with the
// delegate's vetoes (begin, end, change text in a range), change and selection callbacks,
// input-method composition shown as marked text, text-container insets, and a content offset
// the caller and the user's finger move.
//
// Unlike the platform's, this text view is not a ScrollView: it scrolls its own content (a drag
// moves it, the mouse wheel goes to the editor), and contentOffset()/contentSize() report it.
// User changes go through the delegate before they stay, then textViewDidChange and the
// text-did-change notification follow; setText() does neither. Main thread only; the delegate
// is not owned.
//
// The text may carry styled runs (attributedText()): each character keeps its character format
// through edits around it, custom properties (QTextFormat::UserProperty and up) included, and
// typed, pasted or dropped text takes the typing attributes, which follow the selection as the
// user moves it (the format of the character before it; at the start, of the first one).

#include "platform/core/EdgeInsets.h"
#include "platform/text/TextRange.h"
#include "platform/views/EditingResponder.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QTextCharFormat>

#include <optional>

class QGraphicsProxyWidget;
class QTextEdit;

namespace platform {

class TextView;

// What a text view asks and tells its delegate; every operation is optional and the defaults
// allow everything.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;

    virtual bool textViewShouldBeginEditing(TextView* textView);
    virtual void textViewDidBeginEditing(TextView* textView);
    virtual bool textViewShouldEndEditing(TextView* textView);
    virtual void textViewDidEndEditing(TextView* textView);
    // `range` of the committed text is about to become `text` (a line feed for the return key).
    // Answering false keeps the text; a delegate may also set the text itself and answer false.
    virtual bool textViewShouldChangeTextInRange(TextView* textView, const TextRange& range,
                                                 const QString& text);
    virtual void textViewDidChange(TextView* textView);
    virtual void textViewDidChangeSelection(TextView* textView);
    // After the content offset moved.
    virtual void textViewDidScroll(TextView* textView);
};

class TextView : public EditingResponder<View> {
    Q_OBJECT

public:
    // Posted with the text view as object.
    static constexpr const char* kTextDidBeginEditingNotification =
        "UITextViewTextDidBeginEditingNotification";
    static constexpr const char* kTextDidChangeNotification = "UITextViewTextDidChangeNotification";
    static constexpr const char* kTextDidEndEditingNotification =
        "UITextViewTextDidEndEditingNotification";

    explicit TextView(const QRectF& frame = QRectF());
    ~TextView() override;

    TextViewDelegate* delegate() const;
    void setDelegate(TextViewDelegate* delegate);

    // ---- Text and look ----
    // The committed text with the marked text at its place.
    QString text() const;
    // Replaces the text without asking the delegate or sending change events; the text has no
    // formats of its own and the typing attributes become empty.
    void setText(const QString& text);
    bool hasText() const { return !text().isEmpty(); }

    // ---- Styled text ----
    // The committed text with the formats of its characters, one run per stretch of equal
    // formats (line breaks and characters without a format of their own have no run). While
    // the delegate decides on an edit it is still the text before the edit.
    StyledText attributedText() const { return styled_; }
    // Replaces the text and its formats (the paragraph settings of `text` are not used) without
    // asking the delegate or sending change events; the cursor goes to the end and the typing
    // attributes become the format of the last character.
    void setAttributedText(const StyledText& text);
    // The format the next typed, pasted or dropped characters take (empty: the view's font and
    // colour).
    QTextCharFormat typingAttributes() const { return typingAttributes_; }
    void setTypingAttributes(const QTextCharFormat& format) { typingAttributes_ = format; }
    // font(), textColor(), textAlignment() and their setters come with EditingResponder; the
    // font is the system font of 12 points by default.
    // Space around the text inside the view; 8 above and below by default.
    EdgeInsets textContainerInset() const { return textContainerInset_; }
    void setTextContainerInset(const EdgeInsets& inset);
    // Extra space between lines, in points.
    qreal lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(qreal spacing);

    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable);

    // ---- Selection and editing ----
    TextRange selectedRange() const;
    void setSelectedRange(const TextRange& range);
    bool canBecomeFirstResponder() const override;
    bool canResignFirstResponder() const override;

    // What a keyboard does, through the delegate: inserts at the selection (replacing marked
    // text), deletes backwards, composes marked text, commits it.
    void insertText(const QString& text);
    void deleteBackward();
    void setMarkedText(const QString& marked);
    void unmarkText() override;
    std::optional<TextRange> markedTextRange() const;
    QString markedText() const override;

    // ---- Scrolling ----
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    // The size of the text with its insets; at least as wide as the view.
    QSizeF contentSize() const;
    QPointF contentOffset() const;
    void setContentOffset(const QPointF& offset);
    // Scrolls so the characters of `range` show.
    void scrollRangeToVisible(const TextRange& range);

    // The text editor (for tests and the edit menu); present while the view lives.
    QTextEdit* editor() const;

    QSizeF sizeThatFits(const QSizeF& size) const override;

protected:
    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;

private:
    class Editor;
    friend class Editor;

    bool delegateAllowsEditing() override;
    void beginEditingSession() override;
    void endEditingSession() override;
    void documentChanged();
    // The formats of the document's characters, read back into styled_.
    void readStyledText();
    // Puts styled_ back into the document (after a refused edit, or a new styled text).
    void writeStyledText();
    // The typing attributes at the cursor after the user moved it.
    void followSelection();
    void markedTextChanged();
    void textDidChange();
    void applyEditorLook() override;

    Editor* editor_ = nullptr; // owned by proxy_
    QPointer<QGraphicsProxyWidget> proxy_;
    WeakDelegate<TextViewDelegate> delegate_;

    QString committed_;
    StyledText styled_;
    QTextCharFormat typingAttributes_;
    quint64 generation_ = 0;
    bool applying_ = false;
    EdgeInsets textContainerInset_{8, 0, 8, 0};
    qreal lineSpacing_ = 0;
    bool editable_ = true;
    bool selectable_ = true;
    bool scrollEnabled_ = true;
    bool dragging_ = false;
    QPointF touchStart_;
    QPointF offsetAtTouch_;
};

} // namespace platform
