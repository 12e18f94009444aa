#pragma once
// A one-line text entry: a Qt line editor in a QGraphicsProxyWidget while editing, the text
// drawn by the field otherwise; placeholder, border styles, a clear button, left and right
// views, secure entry, the delegate's vetoes (begin, end, change characters, clear, return) and
// input-method composition shown as marked text.
//
// Editing begins when the field becomes first responder (a tap, or becomeFirstResponder()) and
// ends when it resigns. User changes (typing, pasting, deleting, committed compositions, the
// clear button) go through the delegate before they stay, then send EditingChanged and the
// text-did-change notification; setText() does neither. Everything runs on the main thread;
// the delegate is not owned.

#include "platform/text/TextRange.h"
#include "platform/views/Control.h"
#include "platform/views/EditingResponder.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <optional>

class QGraphicsProxyWidget;
class QLineEdit;

namespace platform {

class TextField;

// Helpers the text editors share.
namespace textediting {
// The range of `before` that `after` replaced, and the text it became (`replacement`): the
// smallest such change that ends at `cursorAfter`, where an editor leaves its cursor.
TextRange changedRange(const QString& before, const QString& after, qsizetype cursorAfter,
                       QString* replacement);
// `committed` with the composition in progress (`marked`) shown at `cursor`.
QString withMarkedText(const QString& committed, const QString& marked, qsizetype cursor);
// Hides the keyboard at the next turn of the clock unless a view is first responder by then
// (moving from one field to the next keeps it up).
void keyboardMayHide();
} // namespace textediting

// What a text field asks and tells its delegate; every operation is optional and the defaults
// allow everything.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;

    virtual bool textFieldShouldBeginEditing(TextField* textField);
    virtual void textFieldDidBeginEditing(TextField* textField);
    virtual bool textFieldShouldEndEditing(TextField* textField);
    virtual void textFieldDidEndEditing(TextField* textField);
    // `range` of the committed text is about to become `replacement`. Answering false keeps the
    // text as it was; a delegate may also set the field's text itself and answer false.
    virtual bool textFieldShouldChangeCharactersInRange(TextField* textField,
                                                        const TextRange& range,
                                                        const QString& replacement);
    virtual bool textFieldShouldClear(TextField* textField);
    virtual bool textFieldShouldReturn(TextField* textField);
};

class TextField : public EditingResponder<Control> {
    Q_OBJECT

public:
    // Numbered as the platform numbers them.
    enum class BorderStyle { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
    enum class ViewMode { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };
    enum class KeyboardType {
        Default = 0,
        ASCIICapable = 1,
        NumbersAndPunctuation = 2,
        URL = 3,
        NumberPad = 4,
        PhonePad = 5,
        NamePhonePad = 6,
        EmailAddress = 7,
        DecimalPad = 8
    };
    enum class ReturnKeyType {
        Default = 0,
        Go = 1,
        Google = 2,
        Join = 3,
        Next = 4,
        Route = 5,
        Search = 6,
        Send = 7,
        Yahoo = 8,
        Done = 9,
        EmergencyCall = 10
    };

    // Posted with the field as object.
    static constexpr const char* kTextDidBeginEditingNotification =
        "UITextFieldTextDidBeginEditingNotification";
    static constexpr const char* kTextDidChangeNotification =
        "UITextFieldTextDidChangeNotification";
    static constexpr const char* kTextDidEndEditingNotification =
        "UITextFieldTextDidEndEditingNotification";

    explicit TextField(const QRectF& frame = QRectF());
    ~TextField() override;

    TextFieldDelegate* delegate() const;
    void setDelegate(TextFieldDelegate* delegate);

    // ---- Text ----
    // The committed text with the marked text (a composition in progress) at its place.
    QString text() const;
    // Replaces the text (and drops a composition) without asking the delegate or sending events.
    void setText(const QString& text);
    bool hasText() const { return !text().isEmpty(); }
    QString placeholder() const { return placeholder_; }
    void setPlaceholder(const QString& placeholder);
    QColor placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const QColor& color);
    // font(), textColor(), textAlignment() and their setters come with EditingResponder; the
    // font is the system font of 17 points by default.

    // ---- Look ----
    BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle style);
    // Drawn stretched behind the text unless the border style is RoundedRect.
    Image background() const { return background_; }
    void setBackground(const Image& image);
    Image disabledBackground() const { return disabledBackground_; }
    void setDisabledBackground(const Image& image);
    ViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(ViewMode mode);
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool clears) { clearsOnBeginEditing_ = clears; }
    // The field takes these views as subviews (dropping ones it showed before).
    View* leftView() const { return leftView_; }
    void setLeftView(View* view);
    ViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(ViewMode mode);
    View* rightView() const { return rightView_; }
    void setRightView(View* view);
    ViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(ViewMode mode);

    // ---- Input traits ----
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type);
    // The return key's label, told to input methods as Qt's enter-key type.
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type);
    // While set, the return key does nothing as long as the field is empty.
    bool enablesReturnKeyAutomatically() const { return enablesReturnKeyAutomatically_; }
    void setEnablesReturnKeyAutomatically(bool enables) {
        enablesReturnKeyAutomatically_ = enables;
    }
    bool isReturnKeyEnabled() const;
    // A view a keyboard would show instead of the keys; kept, not owned.
    View* inputView() const { return inputView_; }
    void setInputView(View* view) { inputView_ = view; }
    // A bar shown above the keyboard while the field edits: it goes into the field's window
    // across its width, right above the keyboard's frame, and leaves when editing ends (the
    // field then keeps it unless something else holds it).
    View* inputAccessoryView() const { return inputAccessoryView_; }
    void setInputAccessoryView(View* view) { inputAccessoryView_ = view; }
    // Above the window's other views.
    static constexpr qreal kAccessoryZ = 9000;

    // ---- Editing ----
    bool canBecomeFirstResponder() const override;
    bool canResignFirstResponder() const override;

    // What a keyboard does: inserts `text` at the selection as typing does (replacing the
    // marked text when there is some), through the delegate.
    void insertText(const QString& text);
    // Deletes the character before the cursor (or the selection), through the delegate.
    void deleteBackward();
    // Presses the return key.
    void pressReturn();
    // An input method composing: `marked` shows at the cursor as marked text (an empty text
    // ends the composition without committing it).
    void setMarkedText(const QString& marked);
    // Commits the marked text as typed text.
    void unmarkText() override;
    // The marked text's range within text(), while composing.
    std::optional<TextRange> markedTextRange() const;
    QString markedText() const override;
    // The selection in the committed text (an empty range is the cursor).
    TextRange selectedRange() const;
    void setSelectedRange(const TextRange& range);

    // The line editor (for tests and the edit menu); present while the field lives.
    QLineEdit* editor() const;

    // ---- Geometry (bounds coordinates), overridable as on the platform ----
    virtual QRectF borderRectForBounds(const QRectF& bounds) const;
    virtual QRectF textRectForBounds(const QRectF& bounds) const;
    virtual QRectF placeholderRectForBounds(const QRectF& bounds) const;
    virtual QRectF editingRectForBounds(const QRectF& bounds) const;
    virtual QRectF clearButtonRectForBounds(const QRectF& bounds) const;
    virtual QRectF leftViewRectForBounds(const QRectF& bounds) const;
    virtual QRectF rightViewRectForBounds(const QRectF& bounds) const;
    // Whether the clear button shows now (by its mode, the editing state and the text).
    bool isClearButtonVisible() const;

    QSizeF sizeThatFits(const QSizeF& size) const override;

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    virtual void drawTextInRect(QPainter& painter, const QRectF& rect);
    virtual void drawPlaceholderInRect(QPainter& painter, const QRectF& rect);
    void layoutSubviews() override;
    bool beginTracking(Touch* touch, Event* event) override;
    void endTracking(Touch* touch, Event* event) override;

private:
    class Editor;
    friend class Editor;

    bool isShown(ViewMode mode) const;
    bool delegateAllowsEditing() override;
    void beginEditingSession() override;
    void endEditingSession() override;
    void userEdited(const QString& newText);
    void markedTextChanged();
    void textDidChange();
    void clearTapped();
    void placeEditor();
    void applyEditorLook() override;
    void showAccessory();
    void hideAccessory();

    Editor* editor_ = nullptr; // owned by proxy_
    QPointer<QGraphicsProxyWidget> proxy_;
    WeakDelegate<TextFieldDelegate> delegate_;

    QString committed_;
    quint64 generation_ = 0; // counts setText() calls, so a veto can tell the delegate set one
    bool applying_ = false;  // the editor changes because we told it to
    QString placeholder_;
    QColor placeholderColor_{199, 199, 205};
    BorderStyle borderStyle_ = BorderStyle::None;
    Image background_;
    Image disabledBackground_;
    ViewMode clearButtonMode_ = ViewMode::Never;
    bool clearsOnBeginEditing_ = false;
    QPointer<View> leftView_;
    QPointer<View> rightView_;
    ViewMode leftViewMode_ = ViewMode::Never;
    ViewMode rightViewMode_ = ViewMode::Never;
    bool secure_ = false;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    bool enablesReturnKeyAutomatically_ = false;
    QPointer<View> inputView_;
    QPointer<View> inputAccessoryView_;
    QPointF touchStart_;
};

} // namespace platform
