/*
 * Implements an editable, scrolling text view over a QTextEdit held in a graphics proxy. The
 * editor changes first; documentChanged() then compares it with committed_, asks the delegate, and
 * either writes the old styled text back or adopts the new text and reads its formats into
 * styled_. While applying_ is set, the view's own writes are not taken for user edits, and
 * generation_ shows whether the delegate set a text during its veto call. A composition stays in
 * the editor as marked text, outside committed_. Delegate calls may destroy the view, so a
 * QPointer is checked before a notification is posted.
 */
#include "platform/views/TextView.h"

#include "platform/core/Clock.h"
#include "platform/views/CompositionEditor.h"
#include "platform/views/KeyboardEvents.h"
#include "platform/views/TextField.h"

#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFragment>
#include <QtGui/QTextFrame>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr qreal kDefaultFontSize = 12;
// A finger that moves this far is scrolling, not tapping.
constexpr qreal kDragThreshold = 10;

} // namespace

// ---- Delegate defaults ----

bool TextViewDelegate::textViewShouldBeginEditing(TextView*) {
    return true;
}
void TextViewDelegate::textViewDidBeginEditing(TextView*) {}
bool TextViewDelegate::textViewShouldEndEditing(TextView*) {
    return true;
}
void TextViewDelegate::textViewDidEndEditing(TextView*) {}
bool TextViewDelegate::textViewShouldChangeTextInRange(TextView*, const TextRange&,
                                                       const QString&) {
    return true;
}
void TextViewDelegate::textViewDidChange(TextView*) {}
void TextViewDelegate::textViewDidChangeSelection(TextView*) {}
void TextViewDelegate::textViewDidScroll(TextView*) {}

// ---- The text editor ----

// Reports compositions to its view; everything else is QTextEdit's.
class TextView::Editor : public CompositionEditor<QTextEdit> {
public:
    // The callback holds a bare pointer to the view, so ~TextView() has to detach the editor
    // before the view is gone.
    explicit Editor(TextView* owner)
        : CompositionEditor([owner] { owner->markedTextChanged(); }) {}
};

// ---- TextView ----

TextView::TextView(const QRectF& frame)
    : EditingResponder(frame) {
    font_ = systemFont(kDefaultFontSize);
    // The proxy is a child item of the view and owns the editor put into it, so both are still
    // alive while the body of ~TextView() runs.
    auto* proxy = new QGraphicsProxyWidget(this);
    editor_ = new Editor(this);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setAcceptRichText(false);
    editor_->setAutoFillBackground(false);
    editor_->setAttribute(Qt::WA_TranslucentBackground);
    editor_->viewport()->setAutoFillBackground(false);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The space around the text comes from the root frame margins that applyEditorLook() sets, so
    // the document gets no margin of its own.
    editor_->document()->setDocumentMargin(0);
    proxy->setWidget(editor_);
    proxy_ = proxy;
    QObject::connect(editor_, &QTextEdit::textChanged, this, [this] { documentChanged(); });
    QObject::connect(editor_, &QTextEdit::cursorPositionChanged, this, [this] {
        if (!applying_) {
            // The user moved the cursor (an edit in progress moves it before the delegate has
            // seen the edit; the inserted text takes the typing attributes then).
            if (editor_->toPlainText() == committed_) {
                followSelection();
            }
            if (TextViewDelegate* d = delegate()) {
                d->textViewDidChangeSelection(this);
            }
        }
    });
    // Not held back by applying_: a drag, setContentOffset() and a rewrite of the text all reach
    // the delegate if they change the scroll bar's value.
    QObject::connect(editor_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (TextViewDelegate* d = delegate()) {
            d->textViewDidScroll(this);
        }
    });
    applyEditorLook();
    layoutSubviews();
}

TextView::~TextView() {
    // The editor is destroyed only after this body, with the base class's child items. Its signals
    // and composition callback must be cut here, or they could run on a view that is already half
    // destroyed.
    if (editor_ != nullptr) {
        editor_->detach();
        QObject::disconnect(editor_, nullptr, this, nullptr);
        QObject::disconnect(editor_->verticalScrollBar(), nullptr, this, nullptr);
    }
    // A view destroyed while editing does not pass through endEditingSession(), so the keyboard
    // has to be released here.
    if (editing_) {
        textediting::keyboardMayHide();
    }
}

TextViewDelegate* TextView::delegate() const {
    return delegate_.get();
}

void TextView::setDelegate(TextViewDelegate* delegate) {
    delegate_.reset(delegate);
}

QTextEdit* TextView::editor() const {
    return editor_;
}

// ---- Text and look ----

QString TextView::text() const {
    // The marked text is not in committed_, so it is spliced in at the cursor: "ab" with "x"
    // composed at position 1 reads "axb".
    return textediting::withMarkedText(committed_, editor_->markedText(),
                                       editor_->textCursor().position());
}

QString TextView::markedText() const {
    return editor_->markedText();
}

void TextView::setText(const QString& text) {
    // Counted first, so that a documentChanged() waiting for the delegate's answer sees that the
    // text was replaced and drops its own edit.
    ++generation_;
    // Keeps markedTextChanged() and documentChanged() quiet while the composition is dropped and
    // the text rewritten, so the delegate hears nothing of it.
    applying_ = true;
    if (!editor_->markedText().isEmpty()) {
        editor_->dropMarkedText();
    }
    committed_ = text;
    styled_ = StyledText(text);
    typingAttributes_ = QTextCharFormat();
    writeStyledText();
    QTextCursor cursor = editor_->textCursor();
    cursor.movePosition(QTextCursor::End);
    editor_->setTextCursor(cursor);
    applying_ = false;
}

void TextView::setAttributedText(const StyledText& text) {
    ++generation_;
    applying_ = true;
    if (!editor_->markedText().isEmpty()) {
        editor_->dropMarkedText();
    }
    committed_ = text.text;
    styled_ = StyledText(text.text);
    styled_.formats = text.formats;
    writeStyledText();
    // Reads the runs back as the editor holds them, cut to the text's length. followSelection()
    // looks into styled_, so it must come after this and after the cursor is placed.
    readStyledText();
    QTextCursor cursor = editor_->textCursor();
    cursor.movePosition(QTextCursor::End);
    editor_->setTextCursor(cursor);
    followSelection();
    applying_ = false;
}

void TextView::writeStyledText() {
    // The previous value is restored at the end, since callers such as setText() have already set
    // applying_ and still need it afterwards.
    const bool wasApplying = applying_;
    applying_ = true;
    editor_->setPlainText(styled_.text);
    // The editor may carry its last format over to new text: the runs alone say what each
    // character looks like.
    QTextCursor cursor(editor_->document());
    cursor.select(QTextCursor::Document);
    cursor.setCharFormat(QTextCharFormat());
    editor_->setCurrentCharFormat(QTextCharFormat());
    const qsizetype size = styled_.text.size();
    for (const QTextLayout::FormatRange& run : styled_.formats) {
        // Runs are cut to the text: with 5 characters, a run at 3 of length 10 covers 3 to 5, and
        // one starting at 7 becomes empty and is skipped.
        const qsizetype start = std::clamp<qsizetype>(run.start, 0, size);
        const qsizetype end = std::clamp<qsizetype>(run.start + run.length, start, size);
        if (end > start) {
            cursor.setPosition(static_cast<int>(start));
            cursor.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
            cursor.setCharFormat(run.format);
        }
    }
    // setPlainText() builds new paragraphs, so alignment, line spacing and margins have to be laid
    // on again.
    applyEditorLook();
    applying_ = wasApplying;
}

// Rebuilds styled_ from the document. committed_ must already equal the editor's text, because
// fragment positions are used as indexes into it.
void TextView::readStyledText() {
    StyledText read(committed_);
    const QTextDocument* document = editor_->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Characters without any format property get no run, so plain text leaves `formats`
            // empty.
            if (!fragment.isValid() || format.properties().isEmpty()) {
                continue;
            }
            if (!read.formats.isEmpty()) {
                QTextLayout::FormatRange& last = read.formats.last();
                // Joins touching runs of equal format. A paragraph break takes a position but lies
                // in no fragment, so an all-bold "ab\ncd" still gives two runs, at 0 and at 3,
                // each of length 2.
                if (last.start + last.length == fragment.position() && last.format == format) {
                    last.length += fragment.length();
                    continue;
                }
            }
            read.addFormat(fragment.position(), fragment.length(), format);
        }
    }
    styled_ = std::move(read);
}

// Typing continues the look of the character before the selection: a cursor at 3 takes the format
// at 2, a cursor at 0 that of the first character. An empty text has no character to ask, so the
// typing attributes stay as they are.
void TextView::followSelection() {
    if (committed_.isEmpty()) {
        return;
    }
    const int position = editor_->textCursor().selectionStart();
    typingAttributes_ = styled_.formatAt(position > 0 ? position - 1 : 0);
}

void TextView::setTextContainerInset(const EdgeInsets& inset) {
    textContainerInset_ = inset;
    applyEditorLook();
}

void TextView::setLineSpacing(qreal spacing) {
    lineSpacing_ = spacing;
    applyEditorLook();
}

void TextView::applyEditorLook() {
    // Format changes make the editor emit textChanged as well, so they are covered by applying_.
    // Saving the old value lets this run inside writeStyledText().
    const bool wasApplying = applying_;
    applying_ = true;
    editor_->setFont(font_);
    editor_->document()->setDefaultFont(font_);
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Text, textColor_);
    editor_->setPalette(palette);

    // As margins of the root frame the insets belong to the document: they scroll with the text
    // and count in contentSize() and sizeThatFits().
    QTextFrameFormat frame = editor_->document()->rootFrame()->frameFormat();
    frame.setTopMargin(textContainerInset_.top);
    frame.setBottomMargin(textContainerInset_.bottom);
    frame.setLeftMargin(textContainerInset_.left);
    frame.setRightMargin(textContainerInset_.right);
    editor_->document()->rootFrame()->setFrameFormat(frame);

    Qt::Alignment horizontal = Qt::AlignLeft;
    if (alignment_ == TextAlignment::Center) {
        horizontal = Qt::AlignHCenter;
    } else if (alignment_ == TextAlignment::Right) {
        horizontal = Qt::AlignRight;
    } else if (alignment_ == TextAlignment::Justified) {
        horizontal = Qt::AlignJustify;
    }
    QTextBlockFormat block;
    block.setAlignment(horizontal);
    if (lineSpacing_ > 0) {
        block.setLineHeight(lineSpacing_, QTextBlockFormat::LineDistanceHeight);
    }
    QTextCursor all(editor_->document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(block);
    // New paragraphs take the format of the one they split from; an empty document needs it
    // on the cursor too.
    QTextCursor typing = editor_->textCursor();
    typing.mergeBlockFormat(block);
    editor_->setTextCursor(typing);

    // setReadOnly() chooses interaction flags of its own, so setTextInteractionFlags() must come
    // after it. An editable view takes the full editor flags whatever selectable_ says.
    editor_->setReadOnly(!editable_);
    Qt::TextInteractionFlags flags = Qt::NoTextInteraction;
    if (editable_) {
        flags = Qt::TextEditorInteraction;
    } else if (selectable_) {
        flags = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
    }
    editor_->setTextInteractionFlags(flags);
    applying_ = wasApplying;
}

void TextView::setEditable(bool editable) {
    // Stored before resigning, so canBecomeFirstResponder() already answers false to anything that
    // runs while editing ends.
    editable_ = editable;
    if (!editable && editing_) {
        resignFirstResponder();
    }
    applyEditorLook();
}

void TextView::setSelectable(bool selectable) {
    selectable_ = selectable;
    applyEditorLook();
}

// ---- Selection ----

TextRange TextView::selectedRange() const {
    const QTextCursor cursor = editor_->textCursor();
    return TextRange{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void TextView::setSelectedRange(const TextRange& range) {
    const qsizetype size = committed_.size();
    // Clamped because QTextCursor ignores positions outside the document: in a text of 5, location
    // 3 with length 10 selects 3 to 5, and location 9 puts the cursor at 5. applying_ is not set,
    // so a moved cursor is reported to the delegate like a user's move.
    const auto start = static_cast<int>(std::clamp<qsizetype>(range.location, 0, size));
    const auto end = static_cast<int>(std::clamp<qsizetype>(range.end(), start, size));
    QTextCursor cursor = editor_->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    editor_->setTextCursor(cursor);
}

// ---- Editing ----

bool TextView::canBecomeFirstResponder() const {
    return editable_ && window() != nullptr;
}

// Each call puts the question to the delegate, even when the caller only wants to know. The
// const_cast is there because the delegate takes a non-const view.
bool TextView::canResignFirstResponder() const {
    TextViewDelegate* d = delegate();
    return d == nullptr || d->textViewShouldEndEditing(const_cast<TextView*>(this));
}

bool TextView::delegateAllowsEditing() {
    TextViewDelegate* d = delegate();
    return d == nullptr || d->textViewShouldBeginEditing(this);
}

void TextView::beginEditingSession() {
    if (!enterEditing()) {
        return;
    }
    const QPointer<TextView> self(this);
    // The proxy needs the scene's focus before the editor inside it can receive keys.
    proxy_->setFocus(Qt::OtherFocusReason);
    editor_->setFocus(Qt::OtherFocusReason);
    KeyboardEvents::shared().show();
    if (TextViewDelegate* d = delegate()) {
        d->textViewDidBeginEditing(this);
    }
    if (self) {
        post(kTextDidBeginEditingNotification);
    }
}

void TextView::endEditingSession() {
    if (!leaveEditing()) {
        return;
    }
    const QPointer<TextView> self(this);
    // Focus leaves at the next turn, so an editor taking over keeps the keyboard up.
    Clock::current().schedule(
        0,
        [this] {
            // Checked again when this runs, because the view may have begun editing anew in the
            // meantime and must then keep its focus.
            if (!editing_ && proxy_ && proxy_->hasFocus()) {
                proxy_->clearFocus();
            }
        },
        this);
    textediting::keyboardMayHide();
    if (TextViewDelegate* d = delegate()) {
        d->textViewDidEndEditing(this);
    }
    if (self) {
        post(kTextDidEndEditingNotification);
    }
}

// Shared by accepted edits and composition changes: the delegate hears first, then the
// notification is posted if the view still exists.
void TextView::textDidChange() {
    const QPointer<TextView> self(this);
    if (TextViewDelegate* d = delegate()) {
        d->textViewDidChange(this);
    }
    if (self) {
        post(kTextDidChangeNotification);
    }
}

// Runs after the editor has already taken the change, so a veto means writing the old text back
// rather than preventing the edit.
void TextView::documentChanged() {
    if (applying_) {
        return;
    }
    const QString now = editor_->toPlainText();
    // textChanged also comes for changes of format alone, which are no edit to ask about.
    if (now == committed_) {
        return;
    }
    const QString old = committed_;
    QString replacement;
    // The cursor settles what the two texts alone leave open: "aaa" becoming "aaaa" with the
    // cursor at 2 is an "a" inserted at 1, not at the end.
    const TextRange range =
        textediting::changedRange(old, now, editor_->textCursor().position(), &replacement);
    const quint64 generation = generation_;
    const QPointer<TextView> self(this);
    bool allowed = true;
    if (TextViewDelegate* d = delegate()) {
        allowed = d->textViewShouldChangeTextInRange(this, range, replacement);
    }
    // If the delegate set a text itself, that text stands whatever it answered, and this edit ends
    // without a change notice.
    if (!self || generation != generation_) {
        return;
    }
    if (!allowed) {
        // committed_ and styled_ still hold the old text, so writing them out undoes the edit.
        // Scrolling is restored last, because setting the cursor may scroll it into view.
        applying_ = true;
        const int scroll = editor_->verticalScrollBar()->value();
        writeStyledText();
        QTextCursor cursor = editor_->textCursor();
        // The cursor goes behind the characters that would have been replaced: a refused backspace
        // at the end of "abc" has range 2 to 3 and leaves it at 3.
        cursor.setPosition(static_cast<int>(std::min<qsizetype>(range.end(), old.size())));
        editor_->setTextCursor(cursor);
        editor_->verticalScrollBar()->setValue(scroll);
        applying_ = false;
        return;
    }
    // Must precede readStyledText(), which starts from committed_. A pure deletion has an empty
    // replacement and so skips the formatting below.
    committed_ = now;
    if (!replacement.isEmpty()) {
        // What was typed, pasted or dropped takes the typing attributes, not the format of the
        // character it follows.
        applying_ = true;
        QTextCursor inserted(editor_->document());
        inserted.setPosition(static_cast<int>(range.location));
        inserted.setPosition(static_cast<int>(range.location + replacement.size()),
                             QTextCursor::KeepAnchor);
        inserted.setCharFormat(typingAttributes_);
        editor_->setCurrentCharFormat(typingAttributes_);
        applying_ = false;
    }
    // Reading the whole document again also moves the runs that lie behind the edit to their new
    // positions.
    readStyledText();
    textDidChange();
}

void TextView::markedTextChanged() {
    // A composition is reported as a change without asking the delegate for permission; one
    // dropped by setText() is not reported.
    if (!applying_) {
        textDidChange();
    }
}

void TextView::insertText(const QString& text) {
    if (editor_->replaceMarkedText(text)) {
        return;
    }
    // textCursor() returns a copy, but editing through it changes the document itself, so
    // documentChanged() runs and asks the delegate. A selection is replaced by the text.
    QTextCursor cursor = editor_->textCursor();
    cursor.insertText(text);
    editor_->setTextCursor(cursor);
}

void TextView::deleteBackward() {
    if (editor_->deleteMarkedBackward()) {
        return;
    }
    QTextCursor cursor = editor_->textCursor();
    if (cursor.hasSelection()) {
        cursor.removeSelectedText();
    } else {
        // At the start of the text this deletes nothing, so the delegate is not asked.
        cursor.deletePreviousChar();
    }
    editor_->setTextCursor(cursor);
}

void TextView::setMarkedText(const QString& marked) {
    editor_->setMarkedText(marked);
}

void TextView::unmarkText() {
    editor_->unmarkText();
}

std::optional<TextRange> TextView::markedTextRange() const {
    // Takes the same cursor position as text(), so the range fits the string that text() returns.
    return editor_->markedRangeAt(editor_->textCursor().position());
}

// ---- Scrolling ----

void TextView::setScrollEnabled(bool enabled) {
    // Read only by touchesMoved(): it stops scrolling by finger, while setContentOffset() and
    // scrollRangeToVisible() go on working.
    scrollEnabled_ = enabled;
}

QSizeF TextView::contentSize() const {
    const QSizeF document = editor_->document()->size();
    // Never narrower than the view, but the height is the document's own and may be less than the
    // view's.
    return QSizeF(std::max(document.width(), bounds().width()), document.height());
}

QPointF TextView::contentOffset() const {
    return QPointF(editor_->horizontalScrollBar()->value(), editor_->verticalScrollBar()->value());
}

void TextView::setContentOffset(const QPointF& offset) {
    // Scroll bars hold whole numbers and keep to their range, so contentOffset() may differ from
    // what was set here: 10.6 becomes 11.
    editor_->horizontalScrollBar()->setValue(static_cast<int>(std::lround(offset.x())));
    editor_->verticalScrollBar()->setValue(static_cast<int>(std::lround(offset.y())));
}

void TextView::scrollRangeToVisible(const TextRange& range) {
    QTextCursor cursor(editor_->document());
    const qsizetype size = committed_.size();
    cursor.setPosition(static_cast<int>(std::clamp<qsizetype>(range.end(), 0, size)));
    // cursorRect() answers in viewport coordinates, so 0 is the top visible row. The cursor used
    // here is separate from the editor's, and the selection does not move.
    const QRect end = editor_->cursorRect(cursor);
    cursor.setPosition(static_cast<int>(std::clamp<qsizetype>(range.location, 0, size)));
    const QRect start = editor_->cursorRect(cursor);
    const QRect wanted = start.united(end);
    const int viewport = editor_->viewport()->height();
    QScrollBar* bar = editor_->verticalScrollBar();
    // The top wins when the range is taller than the viewport: at value 40, a top of -15 scrolls
    // to 25.
    if (wanted.top() < 0) {
        bar->setValue(bar->value() + wanted.top());
    } else if (wanted.bottom() > viewport) {
        // QRect::bottom() is the last row inside the rectangle, hence the 1: with a viewport of
        // 100, value 40 and bottom 119, the new value is 60 and the bottom lands on row 99.
        bar->setValue(bar->value() + wanted.bottom() - viewport + 1);
    }
}

QSizeF TextView::sizeThatFits(const QSizeF& size) const {
    const qreal width = size.width() > 0 ? size.width() : bounds().width();
    // Measured on a copy, since setting the width on the editor's own document would lay out the
    // visible text anew. Only the width of `size` counts; zero or less means the view's present
    // width.
    std::unique_ptr<QTextDocument> document(editor_->document()->clone());
    document->setTextWidth(width);
    return QSizeF(width, std::ceil(document->size().height()));
}

void TextView::layoutSubviews() {
    View::layoutSubviews();
    if (proxy_) {
        // Resizing the proxy resizes the editor with it, which wraps the text to the new width.
        proxy_->setGeometry(bounds());
    }
}

// ---- Touches ----

void TextView::touchesBegan(const TouchSet& touches, Event*) {
    if (Touch* touch = anyTouch(touches)) {
        touchStart_ = touch->locationInView(this);
        offsetAtTouch_ = contentOffset();
        dragging_ = false;
    }
}

void TextView::touchesMoved(const TouchSet& touches, Event*) {
    Touch* touch = anyTouch(touches);
    if (touch == nullptr || !scrollEnabled_) {
        return;
    }
    const QPointF delta = touch->locationInView(this) - touchStart_;
    // Only vertical travel counts: 9 points is still a tap, 10 starts a drag. Once dragging, small
    // distances scroll too, so the finger can return to its start.
    if (!dragging_ && std::abs(delta.y()) < kDragThreshold) {
        return;
    }
    dragging_ = true;
    // Computed from the offset at touch-down, so rounding does not add up over many moves. From
    // offset 50, a finger moving up by 30 gives 80.
    setContentOffset(QPointF(offsetAtTouch_.x(), offsetAtTouch_.y() - delta.y()));
}

void TextView::touchesEnded(const TouchSet& touches, Event*) {
    Touch* touch = anyTouch(touches);
    // The end of a drag only resets the flag. With scrolling disabled no drag begins, so a long
    // move still ends as a tap.
    if (touch == nullptr || dragging_) {
        dragging_ = false;
        return;
    }
    const QPointF point = touch->locationInView(this);
    // If editing is refused, the cursor stays where it was.
    if (!editing_ && !becomeFirstResponder()) {
        return;
    }
    const QPointF local = point - proxy_->pos();
    const QTextCursor at = editor_->cursorForPosition(local.toPoint());
    QTextCursor cursor = editor_->textCursor();
    // Without KeepAnchor this also drops the selection, so a tap leaves a bare cursor.
    cursor.setPosition(at.position());
    editor_->setTextCursor(cursor);
}

void TextView::touchesCancelled(const TouchSet&, Event*) {
    // Whatever was scrolled before the cancellation stays scrolled.
    dragging_ = false;
}

} // namespace platform
