#pragma once
// A Qt text editor (QLineEdit, QTextEdit) that keeps the input-method composition in progress
// (the marked text) and tells its view when it changes; text fields and text views edit
// through one.
//
// The handler runs on the main thread, right after the editor has taken the event in.

#include "platform/text/TextRange.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QTextCharFormat>

#include <functional>
#include <optional>
#include <utility>

namespace platform {

template <class QtEditor>
class CompositionEditor : public QtEditor {
public:
    using MarkedTextHandler = std::function<void()>;

    explicit CompositionEditor(MarkedTextHandler onMarkedTextChanged)
        : onMarkedTextChanged_(std::move(onMarkedTextChanged)) {}

    // Stops reporting: the view is going away while Qt still owns the editor.
    void detach() { onMarkedTextChanged_ = nullptr; }
    void sendInputMethodEvent(QInputMethodEvent& event) { inputMethodEvent(&event); }

    // Makes `marked` the composition in progress, with the cursor at its end.
    void setMarkedText(const QString& marked) {
        QList<QInputMethodEvent::Attribute> attributes;
        attributes.append(QInputMethodEvent::Attribute(QInputMethodEvent::Cursor,
                                                       static_cast<int>(marked.size()), 1));
        // Marked text shows underlined, as an input method shows a composition.
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        attributes.append(QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0,
                                                       static_cast<int>(marked.size()), underline));
        QInputMethodEvent event(marked, attributes);
        sendInputMethodEvent(event);
    }
    // The composition in progress; empty when there is none.
    const QString& markedText() const { return marked_; }
    // Where the composition stands when the cursor is at `cursor`; none without one.
    std::optional<TextRange> markedRangeAt(qsizetype cursor) const {
        if (marked_.isEmpty()) {
            return std::nullopt;
        }
        return TextRange{cursor, marked_.size()};
    }
    // Commits the composition as it stands, as accepting it on the keyboard does.
    void unmarkText() {
        if (!marked_.isEmpty()) {
            commitText(marked_);
        }
    }
    // Typing during a composition: `text` takes its place. False when there is none.
    bool replaceMarkedText(const QString& text) {
        if (marked_.isEmpty()) {
            return false;
        }
        commitText(text);
        return true;
    }
    // Backspace during a composition shortens it. False when there is none.
    bool deleteMarkedBackward() {
        if (marked_.isEmpty()) {
            return false;
        }
        setMarkedText(marked_.chopped(1));
        return true;
    }
    // Ends the composition, leaving nothing in its place.
    void dropMarkedText() {
        QInputMethodEvent drop;
        sendInputMethodEvent(drop);
    }
    // Ends the composition with `text` in its place.
    void commitText(const QString& text) {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        sendInputMethodEvent(commit);
    }

protected:
    void inputMethodEvent(QInputMethodEvent* event) override {
        const QPointer<CompositionEditor> self(this);
        // The composition changes before the editor takes the event: a commit it applies is
        // vetted against the text without the composition that the commit replaces.
        const bool changed = event->preeditString() != marked_;
        marked_ = event->preeditString();
        QtEditor::inputMethodEvent(event);
        if (!self || !changed) {
            return;
        }
        if (onMarkedTextChanged_) {
            onMarkedTextChanged_();
        }
    }

private:
    MarkedTextHandler onMarkedTextChanged_;
    QString marked_;
};

} // namespace platform
