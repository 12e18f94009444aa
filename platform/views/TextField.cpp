/*
 * Shows and edits one line of text by drawing it itself while idle and laying a transparent
 * QLineEdit over the same spot during editing. The approved text lives in committed_, and an input
 * method's composition is merged in only when the text is read. User edits travel from the editor
 * through userEdited, where the delegate may refuse them, to textDidChange, which sends the action
 * and then the notification. Delegate and action handlers may destroy the field or replace its
 * text, so the code checks a guarded pointer and a generation count after such calls.
 */
#include "platform/views/TextField.h"

#include "platform/core/Clock.h"
#include "platform/views/CompositionEditor.h"
#include "platform/views/KeyboardEvents.h"
#include "platform/views/ReplaceKeptView.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethod>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QLineEdit>

#include <algorithm>

namespace platform {

namespace {

constexpr qreal kDefaultFontSize = 17;
// QLineEdit keeps this much room left and right of its text; the editor is widened by it so
// its text sits where the field draws it when not editing.
constexpr qreal kEditorMargin = 2;
constexpr qreal kRoundedRectPadding = 7;
constexpr qreal kLinePadding = 4;
constexpr qreal kRoundedRectRadius = 5;
constexpr qreal kClearButtonSize = 19;
constexpr qreal kClearButtonMargin = 5;
const QColor kRoundedRectBorder(204, 204, 204);
const QColor kClearButtonColor(190, 190, 195);

} // namespace

namespace textediting {

// Finds the smallest replaced stretch by trimming the common start and end of both strings. The
// returned range refers to before, and replacement receives the matching part of after. Going from
// "abc" to "abXc" with the cursor at 3 gives the range 2, length 0, and the replacement "X".
TextRange changedRange(const QString& before, const QString& after, qsizetype cursorAfter,
                       QString* replacement) {
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix]) {
        ++prefix;
    }
    // Repeated characters make the common start ambiguous, so it may not pass the cursor. Deleting
    // the middle of "aaa" leaves "aa" with the cursor at 1, and the range becomes 1, length 1,
    // instead of 2, length 1.
    prefix = std::clamp<qsizetype>(std::min(prefix, cursorAfter), 0, shorter);
    qsizetype suffix = 0;
    // The common end may not overlap the common start in either string, nor reach text in front of
    // the cursor.
    const qsizetype suffixLimit = std::min({before.size() - prefix, after.size() - prefix,
                                            std::max<qsizetype>(0, after.size() - cursorAfter)});
    while (suffix < suffixLimit &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    if (replacement != nullptr) {
        *replacement = after.mid(prefix, after.size() - prefix - suffix);
    }
    return TextRange{prefix, before.size() - prefix - suffix};
}

// With "ab" committed and "x" marked, cursor 1 shows "axb"; a cursor beyond the end is clamped and
// shows "abx".
QString withMarkedText(const QString& committed, const QString& marked, qsizetype cursor) {
    if (marked.isEmpty()) {
        return committed;
    }
    QString shown = committed;
    shown.insert(std::clamp<qsizetype>(cursor, 0, shown.size()), marked);
    return shown;
}

// The check waits for the clock's next turn, so another view that becomes first responder in the
// meantime keeps the keyboard up.
void keyboardMayHide() {
    Clock::current().schedule(0, [] {
        if (View::currentFirstResponder() == nullptr) {
            KeyboardEvents::shared().hide();
        }
    });
}

} // namespace textediting

// ---- Delegate defaults ----

bool TextFieldDelegate::textFieldShouldBeginEditing(TextField*) {
    // The defaults of the questions all answer yes, so a delegate overrides only those it may want
    // to refuse.
    return true;
}
void TextFieldDelegate::textFieldDidBeginEditing(TextField*) {}
bool TextFieldDelegate::textFieldShouldEndEditing(TextField*) {
    return true;
}
void TextFieldDelegate::textFieldDidEndEditing(TextField*) {}
bool TextFieldDelegate::textFieldShouldChangeCharactersInRange(TextField*, const TextRange&,
                                                               const QString&) {
    return true;
}
bool TextFieldDelegate::textFieldShouldClear(TextField*) {
    return true;
}
bool TextFieldDelegate::textFieldShouldReturn(TextField*) {
    return true;
}

// ---- The line editor ----

namespace {

// Qt offers fewer key types than the field, so related ones share a value. Default leaves the
// switch and ends at the plain return key.
Qt::EnterKeyType enterKeyType(TextField::ReturnKeyType type) {
    using R = TextField::ReturnKeyType;
    switch (type) {
    case R::Go:
    case R::Join:
    case R::Route:
    case R::EmergencyCall:
        return Qt::EnterKeyGo;
    case R::Google:
    case R::Search:
    case R::Yahoo:
        return Qt::EnterKeySearch;
    case R::Next:
        return Qt::EnterKeyNext;
    case R::Send:
        return Qt::EnterKeySend;
    case R::Done:
        return Qt::EnterKeyDone;
    case R::Default:
        break;
    }
    return Qt::EnterKeyReturn;
}

} // namespace

// Reports compositions and the return key to its field; everything else is QLineEdit's.
class TextField::Editor : public CompositionEditor<QLineEdit> {
public:
    // The callback and owner_ hold the field as a raw pointer, so the field's destructor has to
    // call detach().
    explicit Editor(TextField* owner)
        : CompositionEditor([owner] { owner->markedTextChanged(); })
        , owner_(owner) {}

    // The editor sits in a child item that is destroyed after the field's own destructor body has
    // run. With owner_ null, the return key and the key type query fall back to QLineEdit.
    void detach() {
        CompositionEditor::detach();
        owner_ = nullptr;
    }
    // Tells the input method the return key's label changed.
    void updateEnterKey() {
        // An editor without focus needs no update, as the input method works with the focused
        // object.
        if (hasFocus()) {
            if (QInputMethod* method = QGuiApplication::inputMethod()) {
                method->update(Qt::ImEnterKeyType);
            }
        }
    }

    // The return key's label for input methods that draw a keyboard.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
        if (query == Qt::ImEnterKeyType && owner_ != nullptr) {
            // The type is read from the field on each query, so no copy in the editor can go
            // stale.
            return static_cast<int>(enterKeyType(owner_->returnKeyType()));
        }
        return QLineEdit::inputMethodQuery(query);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            owner_ != nullptr) {
            // Return and the keypad's Enter go to the field instead of QLineEdit, and accepting
            // the event keeps it from travelling on to a parent.
            owner_->pressReturn();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    TextField* owner_;
};

// ---- TextField ----

TextField::TextField(const QRectF& frame)
    : EditingResponder(frame) {
    // Has to be set before applyEditorLook below, which copies the font into the editor.
    font_ = systemFont(kDefaultFontSize);
    auto* proxy = new QGraphicsProxyWidget(this);
    editor_ = new Editor(this);
    // Frame and background are switched off so that the border and background drawn by the field
    // show through the editor.
    editor_->setFrame(false);
    editor_->setAutoFillBackground(false);
    editor_->setAttribute(Qt::WA_TranslucentBackground);
    // The proxy takes ownership of the editor and stays hidden until an editing session begins.
    proxy->setWidget(editor_);
    proxy->setVisible(false);
    proxy_ = proxy;
    // textEdited is not emitted by QLineEdit::setText, so text set by the program does not come
    // back as a user edit.
    QObject::connect(editor_, &QLineEdit::textEdited, this,
                     [this](const QString& text) { userEdited(text); });
    applyEditorLook();
}

TextField::~TextField() {
    if (editor_ != nullptr) {
        editor_->detach();
        // Later signals from the editor must not reach a field that is partly destroyed.
        QObject::disconnect(editor_, nullptr, this, nullptr);
    }
    // A field destroyed in mid-session does not go through endEditingSession, so the keyboard
    // check is made here.
    if (editing_) {
        textediting::keyboardMayHide();
    }
}

TextFieldDelegate* TextField::delegate() const {
    return delegate_.get();
}

void TextField::setDelegate(TextFieldDelegate* delegate) {
    delegate_.reset(delegate);
}

QLineEdit* TextField::editor() const {
    return editor_;
}

// ---- Text ----

QString TextField::text() const {
    // During a composition this differs from committed_, because the marked text is placed at the
    // cursor.
    return textediting::withMarkedText(committed_, editor_->markedText(),
                                       editor_->cursorPosition());
}

QString TextField::markedText() const {
    return editor_->markedText();
}

void TextField::setText(const QString& text) {
    // The new generation tells a userEdited call further up the stack that the text was replaced
    // while it asked the delegate.
    ++generation_;
    // While this is set, userEdited and markedTextChanged do nothing, so setting text sends no
    // change action or notification.
    applying_ = true;
    if (!editor_->markedText().isEmpty()) {
        // An open composition belongs to the old text; text() would otherwise merge it into the
        // new one.
        editor_->dropMarkedText();
    }
    committed_ = text;
    editor_->setText(text);
    applying_ = false;
    setNeedsDisplay();
    // Text becoming empty or non-empty can hide or show the clear button, which changes the room
    // left for the text.
    setNeedsLayout();
}

void TextField::setPlaceholder(const QString& placeholder) {
    placeholder_ = placeholder;
    setNeedsDisplay();
}

void TextField::setPlaceholderColor(const QColor& color) {
    placeholderColor_ = color;
    setNeedsDisplay();
}

// Sets the whole look from the stored fields each time, so setters can be called in any order and
// need only store their value first.
void TextField::applyEditorLook() {
    editor_->setFont(font_);
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Text, textColor_);
    editor_->setPalette(palette);
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (alignment_ == TextAlignment::Center) {
        horizontal = Qt::AlignHCenter;
    } else if (alignment_ == TextAlignment::Right) {
        horizontal = Qt::AlignRight;
    }
    editor_->setAlignment(horizontal | Qt::AlignVCenter);
    editor_->setEchoMode(secure_ ? QLineEdit::Password : QLineEdit::Normal);
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (keyboardType_) {
    case KeyboardType::NumberPad:
        hints = Qt::ImhDigitsOnly;
        break;
    case KeyboardType::DecimalPad:
        hints = Qt::ImhFormattedNumbersOnly;
        break;
    case KeyboardType::PhonePad:
        hints = Qt::ImhDialableCharactersOnly;
        break;
    case KeyboardType::EmailAddress:
        hints = Qt::ImhEmailCharactersOnly;
        break;
    case KeyboardType::URL:
        hints = Qt::ImhUrlCharactersOnly;
        break;
    default:
        break;
    }
    if (secure_) {
        // Added to the keyboard's hints rather than replacing them, so a secure number pad still
        // asks for digits only.
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    }
    editor_->setInputMethodHints(hints);
    setNeedsDisplay();
}

// ---- Look ----

void TextField::setBorderStyle(BorderStyle style) {
    borderStyle_ = style;
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setBackground(const Image& image) {
    background_ = image;
    setNeedsDisplay();
}

void TextField::setDisabledBackground(const Image& image) {
    disabledBackground_ = image;
    setNeedsDisplay();
}

void TextField::setClearButtonMode(ViewMode mode) {
    // Layout is needed because the button narrows the editor, and a redraw because the button is
    // painted rather than being a view.
    clearButtonMode_ = mode;
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setLeftView(View* view) {
    if (!replaceKeptView(leftView_, view)) {
        return;
    }
    if (view != nullptr) {
        addSubview(view);
    }
    setNeedsLayout();
}

void TextField::setLeftViewMode(ViewMode mode) {
    leftViewMode_ = mode;
    setNeedsLayout();
}

void TextField::setRightView(View* view) {
    if (!replaceKeptView(rightView_, view)) {
        return;
    }
    if (view != nullptr) {
        addSubview(view);
    }
    setNeedsLayout();
}

void TextField::setRightViewMode(ViewMode mode) {
    rightViewMode_ = mode;
    setNeedsLayout();
}

void TextField::setSecureTextEntry(bool secure) {
    secure_ = secure;
    applyEditorLook();
}

void TextField::setKeyboardType(KeyboardType type) {
    keyboardType_ = type;
    applyEditorLook();
}

// ---- Geometry ----

bool TextField::isShown(ViewMode mode) const {
    // The two editing modes depend on editing_, so a session that starts or ends has to lay the
    // field out again.
    switch (mode) {
    case ViewMode::Never:
        return false;
    case ViewMode::WhileEditing:
        return editing_;
    case ViewMode::UnlessEditing:
        return !editing_;
    case ViewMode::Always:
        return true;
    }
    return false;
}

bool TextField::isClearButtonVisible() const {
    // Uses text(), so a composition alone is enough to show the button.
    return isShown(clearButtonMode_) && !text().isEmpty();
}

QRectF TextField::borderRectForBounds(const QRectF& bounds) const {
    return bounds;
}

QRectF TextField::leftViewRectForBounds(const QRectF& bounds) const {
    if (!leftView_) {
        // Without a view the rectangle has no width and lies on the left edge, so it takes no
        // room.
        return QRectF(bounds.topLeft(), QSizeF(0, 0));
    }
    const QSizeF size = leftView_->frame().size();
    return QRectF(bounds.left(), bounds.top() + (bounds.height() - size.height()) / 2, size.width(),
                  size.height());
}

QRectF TextField::rightViewRectForBounds(const QRectF& bounds) const {
    if (!rightView_) {
        return QRectF(QPointF(bounds.right(), bounds.top()), QSizeF(0, 0));
    }
    const QSizeF size = rightView_->frame().size();
    return QRectF(bounds.right() - size.width(),
                  bounds.top() + (bounds.height() - size.height()) / 2, size.width(),
                  size.height());
}

QRectF TextField::clearButtonRectForBounds(const QRectF& bounds) const {
    // The button stands against a shown right view, or else a margin inside a bordered edge. In a
    // rounded field of 200 by 30 without a right view, its right edge is 195 and its origin is
    // 176, 5.5.
    qreal right = bounds.right();
    if (rightView_ && isShown(rightViewMode_)) {
        right = rightViewRectForBounds(bounds).left();
    } else if (borderStyle_ != BorderStyle::None) {
        right -= kClearButtonMargin;
    }
    return QRectF(right - kClearButtonSize, bounds.top() + (bounds.height() - kClearButtonSize) / 2,
                  kClearButtonSize, kClearButtonSize);
}

// Padding and side views are not added up; the larger inset wins on each side. A rounded field 200
// wide with its clear button visible has text from 7 to 176, and a shown left view 30 wide moves
// the start to 30.
QRectF TextField::textRectForBounds(const QRectF& bounds) const {
    qreal padding = 0;
    if (borderStyle_ == BorderStyle::RoundedRect) {
        padding = kRoundedRectPadding;
    } else if (borderStyle_ != BorderStyle::None) {
        padding = kLinePadding;
    }
    qreal left = bounds.left() + padding;
    qreal right = bounds.right() - padding;
    if (leftView_ && isShown(leftViewMode_)) {
        left = std::max(left, leftViewRectForBounds(bounds).right());
    }
    if (rightView_ && isShown(rightViewMode_)) {
        right = std::min(right, rightViewRectForBounds(bounds).left());
    }
    if (isClearButtonVisible()) {
        right = std::min(right, clearButtonRectForBounds(bounds).left());
    }
    // Side views wider than the field would give a negative width, so it stops at zero.
    return QRectF(left, bounds.top(), std::max<qreal>(0, right - left), bounds.height());
}

QRectF TextField::placeholderRectForBounds(const QRectF& bounds) const {
    return textRectForBounds(bounds);
}

QRectF TextField::editingRectForBounds(const QRectF& bounds) const {
    return textRectForBounds(bounds);
}

QSizeF TextField::sizeThatFits(const QSizeF&) const {
    const QFontMetricsF metrics(font_);
    // An empty field is measured by its placeholder. The proposed size is ignored, since the text
    // stays on one line.
    const QString shown = text().isEmpty() ? placeholder_ : text();
    qreal padding = borderStyle_ == BorderStyle::RoundedRect ? kRoundedRectPadding
                    : borderStyle_ == BorderStyle::None      ? 0
                                                             : kLinePadding;
    // Here side views are added on top of the padding: text 50 wide in a rounded field gives 64,
    // or 94 with a shown left view of 30.
    qreal width = metrics.horizontalAdvance(shown) + 2 * padding;
    if (leftView_ && isShown(leftViewMode_)) {
        width += leftView_->frame().width();
    }
    if (rightView_ && isShown(rightViewMode_)) {
        width += rightView_->frame().width();
    }
    const qreal height = fontLineHeight(font_) + (borderStyle_ == BorderStyle::None ? 0 : 2 * 4);
    // Rounded up so that a fractional width does not cut off the end of the text.
    return QSizeF(std::ceil(width), std::ceil(height));
}

void TextField::placeEditor() {
    if (!proxy_) {
        return;
    }
    const QRectF rect = editingRectForBounds(bounds());
    // Widening by the margin on both sides cancels QLineEdit's own inset: a text rectangle at x 7,
    // width 169, puts the editor at x 5, width 173.
    proxy_->setGeometry(QRectF(rect.x() - kEditorMargin, rect.y(), rect.width() + 2 * kEditorMargin,
                               rect.height()));
}

void TextField::layoutSubviews() {
    Control::layoutSubviews();
    const QRectF area = bounds();
    if (leftView_) {
        leftView_->setFrame(leftViewRectForBounds(area));
        // Hidden side views are framed too, and the rectangles for text and clear button skip them
        // by the same isShown test.
        leftView_->setHidden(!isShown(leftViewMode_));
    }
    if (rightView_) {
        rightView_->setFrame(rightViewRectForBounds(area));
        rightView_->setHidden(!isShown(rightViewMode_));
    }
    placeEditor();
}

// ---- Drawing ----

void TextField::draw(QPainter& painter, const QRectF& rect) {
    Control::draw(painter, rect);
    const QRectF area = bounds();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF border = borderRectForBounds(area);
    switch (borderStyle_) {
    case BorderStyle::RoundedRect:
        painter.setPen(QPen(kRoundedRectBorder, 0.5));
        painter.setBrush(Qt::white);
        // Inset by half the pen's width, so the whole stroke stays inside the border rectangle;
        // the other styles do the same with their wider pen.
        painter.drawRoundedRect(border.adjusted(0.25, 0.25, -0.25, -0.25), kRoundedRectRadius,
                                kRoundedRectRadius);
        break;
    case BorderStyle::Line:
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(border.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case BorderStyle::Bezel:
        painter.setPen(QPen(QColor(128, 128, 128), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(border.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setPen(QPen(QColor(64, 64, 64), 1));
        // A darker line is drawn over the top edge of the grey box.
        painter.drawLine(border.topLeft() + QPointF(0.5, 0.5),
                         border.topRight() + QPointF(-0.5, 0.5));
        break;
    case BorderStyle::None:
        break;
    }
    // The rounded style has its own white fill and ignores both background images.
    if (borderStyle_ != BorderStyle::RoundedRect) {
        // A disabled field without a disabled image falls back to the normal background.
        const Image image =
            !isEnabled() && !disabledBackground_.isNull() ? disabledBackground_ : background_;
        if (!image.isNull()) {
            image.draw(painter, border, 1, tintColor());
        }
    }
    painter.restore();

    if (text().isEmpty()) {
        if (!placeholder_.isEmpty()) {
            drawPlaceholderInRect(painter, placeholderRectForBounds(area));
        }
    } else if (!editing_ && (!proxy_ || !proxy_->isVisible())) {
        // A visible editor paints the text itself, and painting it here as well would show it
        // twice. The proxy is tested besides editing_ because it stays visible for a turn after
        // the session ends.
        drawTextInRect(painter, textRectForBounds(area));
    }
    if (isClearButtonVisible()) {
        // Uses the same rectangle as endTracking, so the painted button and the area that reacts
        // to a tap stay together.
        const QRectF button = clearButtonRectForBounds(area);
        const QPointF center = button.center();
        const qreal radius = 7;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kClearButtonColor);
        painter.drawEllipse(center, radius, radius);
        painter.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
        const qreal arm = 3;
        painter.drawLine(center + QPointF(-arm, -arm), center + QPointF(arm, arm));
        painter.drawLine(center + QPointF(-arm, arm), center + QPointF(arm, -arm));
        painter.restore();
    }
}

namespace {

int qtHorizontal(TextAlignment alignment) {
    switch (alignment) {
    case TextAlignment::Center:
        return Qt::AlignHCenter;
    case TextAlignment::Right:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

void drawLine(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color,
              const QString& text, TextAlignment alignment) {
    const QFontMetricsF metrics(font);
    // Text too wide for the rectangle ends in an ellipsis.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // Intersecting keeps a clip that is already set on the painter; replacing it could let text
    // paint outside an enclosing area.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawText(rect, qtHorizontal(alignment) | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter.restore();
}

} // namespace

void TextField::drawTextInRect(QPainter& painter, const QRectF& rect) {
    if (!secure_) {
        // The committed text is enough here, as draw calls this only while the editor is not
        // showing.
        drawLine(painter, rect, font_, textColor_, committed_, alignment_);
        return;
    }
    // Secure text shows a dot per character, as compact as the platform's.
    const qreal size = fontSize(font_);
    // Each dot is centred in a cell of width pitch. A font size of 20 gives dots of 8 in cells of
    // 12, so four take 48; centred between 0 and 100 the cells start at 26 and the first dot at
    // 28.
    const qreal diameter = size * 0.4;
    const qreal pitch = size * 0.6;
    const qreal total = pitch * static_cast<qreal>(committed_.size());
    qreal x = rect.left();
    if (alignment_ == TextAlignment::Center) {
        x = rect.center().x() - total / 2;
    } else if (alignment_ == TextAlignment::Right) {
        x = rect.right() - total;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(textColor_);
    for (qsizetype i = 0; i < committed_.size(); ++i) {
        painter.drawEllipse(QRectF(x + i * pitch + (pitch - diameter) / 2,
                                   rect.center().y() - diameter / 2, diameter, diameter));
    }
    painter.restore();
}

void TextField::drawPlaceholderInRect(QPainter& painter, const QRectF& rect) {
    drawLine(painter, rect, font_, placeholderColor_, placeholder_, alignment_);
}

// ---- Editing ----

bool TextField::canBecomeFirstResponder() const {
    // A field outside a window has nowhere to edit, so it declines to become first responder.
    return isEnabled() && window() != nullptr;
}

bool TextField::canResignFirstResponder() const {
    TextFieldDelegate* d = delegate();
    // Without a delegate the field may always resign. The cast is needed because this method is
    // const while the delegate takes a mutable field.
    return d == nullptr || d->textFieldShouldEndEditing(const_cast<TextField*>(this));
}

bool TextField::delegateAllowsEditing() {
    TextFieldDelegate* d = delegate();
    return d == nullptr || d->textFieldShouldBeginEditing(this);
}

// Prepares and focuses the editor first, then tells the delegate, the action targets and the
// notification's observers in that order, so they find a session that is already running.
void TextField::beginEditingSession() {
    if (!enterEditing()) {
        return;
    }
    // Turns null if a handler called below destroys the field; each later step checks it before
    // touching members.
    const QPointer<TextField> self(this);
    if (clearsOnBeginEditing_ && !committed_.isEmpty()) {
        // Clearing happens before the editor appears and goes through setText, so it does not
        // count as a user edit.
        setText(QString());
    }
    placeEditor();
    // Called directly so that side views tied to editing take their places now rather than at a
    // later layout pass.
    layoutSubviews();
    // A hidden graphics item cannot take the focus, so showing it comes first. The proxy needs
    // focus in the scene and the editor needs it inside the proxy.
    proxy_->setVisible(true);
    proxy_->setFocus(Qt::OtherFocusReason);
    editor_->setFocus(Qt::OtherFocusReason);
    // Moves the cursor to the end without selecting the text.
    editor_->end(false);
    setNeedsDisplay();
    KeyboardEvents::shared().show();
    showAccessory();
    if (TextFieldDelegate* d = delegate()) {
        d->textFieldDidBeginEditing(this);
    }
    if (!self) {
        return;
    }
    sendActionsForControlEvents(EditingDidBegin);
    if (self) {
        post(kTextDidBeginEditingNotification);
    }
}

void TextField::showAccessory() {
    View* accessory = inputAccessoryView_;
    View* host = window();
    if (accessory == nullptr || host == nullptr) {
        return;
    }
    // Above the keyboard's top edge, across the window, sliding in with the keyboard.
    const QRectF keyboard = host->convertRectFromView(KeyboardEvents::shownFrame(), nullptr);
    const qreal height = accessory->bounds().height();
    // With a window 320 wide, the keyboard's top at 264 and an accessory 44 high, the final frame
    // starts at y 220.
    const QRectF shown(host->bounds().left(), keyboard.top() - height, host->bounds().width(),
                       height);
    // An accessory already in this window skips the starting position and animates from where it
    // stands.
    if (accessory->superview() != host) {
        accessory->removeFromSuperview();
        // The start below the keyboard's top is set without animation, so only the slide upwards
        // is seen. For a keyboard 216 high the example above starts 260 further down, at 480.
        performWithoutAnimation(
            [&] { accessory->setFrame(shown.translated(0, keyboard.height() + height)); });
        host->addSubview(accessory);
    }
    accessory->setZPosition(kAccessoryZ);
    animate(KeyboardEvents::kAnimationDuration, [&] { accessory->setFrame(shown); });
}

void TextField::hideAccessory() {
    View* accessory = inputAccessoryView_;
    if (accessory == nullptr || accessory->superview() == nullptr) {
        return;
    }
    accessory->removeFromSuperview();
    // The field keeps an accessory nobody else holds for its next editing session.
    if (accessory->parent() == nullptr) {
        accessory->setParent(this);
    }
}

void TextField::endEditingSession() {
    if (!leaveEditing()) {
        return;
    }
    const QPointer<TextField> self(this);
    // The editor leaves at the next turn: a field taking over in the meantime moves the focus
    // straight to itself, so the keyboard does not hide and show again in between.
    Clock::current().schedule(
        0,
        [this] {
            // Tested again because the field may have begun a new session in the meantime, and its
            // editor must then stay.
            if (!editing_ && proxy_) {
                if (proxy_->hasFocus()) {
                    proxy_->clearFocus();
                }
                proxy_->setVisible(false);
                setNeedsDisplay();
            }
        },
        this);
    editor_->deselect();
    setNeedsDisplay();
    // Side views and the clear button may depend on editing_, which has just changed.
    setNeedsLayout();
    hideAccessory();
    textediting::keyboardMayHide();
    if (TextFieldDelegate* d = delegate()) {
        d->textFieldDidEndEditing(this);
    }
    if (!self) {
        return;
    }
    sendActionsForControlEvents(EditingDidEnd);
    if (self) {
        post(kTextDidEndEditingNotification);
    }
}

// Shared end of user edits, compositions and the clear button. The guard covers action handlers
// that destroy the field before the notification is posted.
void TextField::textDidChange() {
    const QPointer<TextField> self(this);
    setNeedsDisplay();
    setNeedsLayout();
    sendActionsForControlEvents(EditingChanged);
    if (self) {
        post(kTextDidChangeNotification);
    }
}

void TextField::userEdited(const QString& newText) {
    // Skips changes the field makes itself and reports that leave the committed text as it was.
    if (applying_ || newText == committed_) {
        return;
    }
    // Kept as a copy because the delegate may change committed_ before a refused edit is undone.
    const QString old = committed_;
    QString replacement;
    const TextRange range =
        textediting::changedRange(old, newText, editor_->cursorPosition(), &replacement);
    const quint64 generation = generation_;
    const QPointer<TextField> self(this);
    bool allowed = true;
    // committed_ still holds the old text while the delegate is asked, although the editor already
    // shows the new one.
    if (TextFieldDelegate* d = delegate()) {
        allowed = d->textFieldShouldChangeCharactersInRange(this, range, replacement);
    }
    if (!self || generation != generation_) {
        // The delegate set a text of its own; that one stands.
        return;
    }
    if (!allowed) {
        applying_ = true;
        editor_->setText(old);
        // Setting the text moves the cursor to the end, so it is put back behind the range that
        // would have been replaced. A refused "X" in "abc" at 2 leaves the cursor at 2.
        editor_->setCursorPosition(static_cast<int>(range.end()));
        applying_ = false;
        return;
    }
    committed_ = newText;
    textDidChange();
}

void TextField::markedTextChanged() {
    // A composition changes what text() returns but not committed_, so it is announced without
    // asking the delegate.
    if (!applying_) {
        textDidChange();
    }
}

void TextField::insertText(const QString& text) {
    if (editor_->replaceMarkedText(text)) {
        return;
    }
    // With no composition to replace, the text goes in at the cursor or over the selection, and
    // the editor's textEdited signal then takes it through userEdited like typed text.
    editor_->insert(text);
}

void TextField::deleteBackward() {
    if (editor_->deleteMarkedBackward()) {
        return;
    }
    editor_->backspace();
}

void TextField::setReturnKeyType(ReturnKeyType type) {
    returnKeyType_ = type;
    editor_->updateEnterKey();
}

bool TextField::isReturnKeyEnabled() const {
    // Text still being composed also counts as something to send.
    return !enablesReturnKeyAutomatically_ || !committed_.isEmpty() || !markedText().isEmpty();
}

void TextField::pressReturn() {
    if (!isReturnKeyEnabled()) {
        // The keyboard's return key is greyed out while there is nothing to send.
        return;
    }
    const QPointer<TextField> self(this);
    TextFieldDelegate* d = delegate();
    if (d != nullptr && !d->textFieldShouldReturn(this)) {
        return;
    }
    if (!self) {
        return;
    }
    // Read before sending, since a handler may change the actions or destroy the field.
    const bool dismisses = actionCount(EditingDidEndOnExit) > 0;
    sendActionsForControlEvents(EditingDidEndOnExit | PrimaryActionTriggered);
    if (self && dismisses) {
        // Only a field with an action for EditingDidEndOnExit gives up the focus by itself;
        // otherwise the delegate or a handler has to end editing.
        resignFirstResponder();
    }
}

void TextField::setMarkedText(const QString& marked) {
    editor_->setMarkedText(marked);
}

void TextField::unmarkText() {
    editor_->unmarkText();
}

std::optional<TextRange> TextField::markedTextRange() const {
    return editor_->markedRangeAt(editor_->cursorPosition());
}

TextRange TextField::selectedRange() const {
    if (editor_->hasSelectedText()) {
        return TextRange{editor_->selectionStart(), editor_->selectedText().size()};
    }
    // Without a selection the range is empty and marks the cursor.
    return TextRange{editor_->cursorPosition(), 0};
}

void TextField::setSelectedRange(const TextRange& range) {
    // Out-of-range requests are cut to the committed text: for five characters, location 3 with
    // length 10 selects the last two, and location 9 puts the cursor at the end.
    const auto start =
        static_cast<int>(std::clamp<qsizetype>(range.location, 0, committed_.size()));
    const auto length =
        static_cast<int>(std::clamp<qsizetype>(range.length, 0, committed_.size() - start));
    if (length > 0) {
        editor_->setSelection(start, length);
    } else {
        editor_->setCursorPosition(start);
    }
}

// ---- Touches ----

bool TextField::beginTracking(Touch* touch, Event* event) {
    // Remembered so that clearing needs both the press and the release inside the button.
    touchStart_ = touch->locationInView(this);
    return Control::beginTracking(touch, event);
}

void TextField::endTracking(Touch* touch, Event* event) {
    Control::endTracking(touch, event);
    const QPointF point = touch->locationInView(this);
    const QRectF clearButton = clearButtonRectForBounds(bounds());
    if (isClearButtonVisible() && clearButton.contains(touchStart_) &&
        clearButton.contains(point)) {
        // Tested before the other cases, so a tap on the button neither moves the cursor nor
        // merely starts editing.
        clearTapped();
        return;
    }
    if (!bounds().contains(point)) {
        return;
    }
    if (!editing_) {
        becomeFirstResponder();
        return;
    }
    if (proxy_) {
        // The proxy is a child of the field, so subtracting its position turns the point into the
        // editor's coordinates.
        const QPointF local = point - proxy_->pos();
        editor_->setCursorPosition(editor_->cursorPositionAt(local.toPoint()));
    }
}

void TextField::clearTapped() {
    const QPointer<TextField> self(this);
    if (TextFieldDelegate* d = delegate(); d != nullptr && !d->textFieldShouldClear(this)) {
        return;
    }
    if (!self) {
        return;
    }
    // Clearing also starts editing in an idle field, and stops here if the field cannot become
    // first responder.
    if (!editing_ && !becomeFirstResponder()) {
        return;
    }
    // Starting the session may already have emptied the text through clearsOnBeginEditing_, which
    // leaves nothing to clear or announce.
    if (!self || committed_.isEmpty()) {
        return;
    }
    setText(QString());
    // setText is silent, so the change made by the user's tap is announced here.
    textDidChange();
}

} // namespace platform
