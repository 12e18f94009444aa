#pragma once
// The first-responder side of a view that edits text (text fields on Control, text views on
// View): editing begins when the view becomes first responder and its delegate agrees, and ends
// whenever it stops being one, by resigning, by another view taking over or by leaving the
// window. It also keeps the font, colour and alignment the view hands to its Qt editor.
//
// Everything runs on the main thread.

#include "platform/core/NotificationCenter.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

namespace platform {

template <class Base>
class EditingResponder : public Base {
public:
    using Base::Base;

    bool isEditing() const { return editing_; }

    // The composition in progress, and committing it as typed text.
    virtual QString markedText() const = 0;
    virtual void unmarkText() = 0;

    QFont font() const { return font_; }
    void setFont(const QFont& font) {
        font_ = font;
        applyEditorLook();
    }
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color) {
        textColor_ = color;
        applyEditorLook();
    }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment) {
        alignment_ = alignment;
        applyEditorLook();
    }

    bool becomeFirstResponder() override {
        if (this->isFirstResponder()) {
            return true;
        }
        if (!this->canBecomeFirstResponder()) {
            return false;
        }
        if (!delegateAllowsEditing()) {
            return false;
        }
        if (!Base::becomeFirstResponder()) {
            return false;
        }
        beginEditingSession();
        return true;
    }

    bool resignFirstResponder() override {
        if (!this->isFirstResponder()) {
            endEditingSession();
            return true;
        }
        if (!Base::resignFirstResponder()) {
            return false;
        }
        endEditingSession();
        return true;
    }

protected:
    // Whether the delegate, when there is one, lets editing begin.
    virtual bool delegateAllowsEditing() = 0;
    // Both do nothing when editing already is in that state.
    virtual void beginEditingSession() = 0;
    virtual void endEditingSession() = 0;
    // Hands the font, colour and alignment (and whatever else the view styles) to the editor.
    virtual void applyEditorLook() = 0;

    void didMoveToWindow() override {
        Base::didMoveToWindow();
        if (this->window() == nullptr && isEditing()) {
            // Leaving the window takes the first responder away without asking.
            endEditingSession();
        }
    }
    void firstResponderWasTaken() override {
        Base::firstResponderWasTaken();
        endEditingSession();
    }

    // The shared first steps of a session's start: false when editing already is on.
    bool enterEditing() {
        if (editing_) {
            return false;
        }
        editing_ = true;
        return true;
    }
    // The shared first steps of a session's end: commits a composition in progress, then marks
    // editing over. False when editing was off or the commit took the view away.
    bool leaveEditing() {
        if (!editing_) {
            return false;
        }
        if (!markedText().isEmpty()) {
            const QPointer<QObject> self(this);
            unmarkText();
            if (!self) {
                return false;
            }
        }
        editing_ = false;
        return true;
    }

    // Posts the notification `name` with this view as its object.
    void post(const char* name) {
        NotificationCenter::defaultCenter().post(QString::fromLatin1(name),
                                                 NotificationObject(static_cast<QObject*>(this)));
    }

    QFont font_;
    QColor textColor_{0, 0, 0};
    TextAlignment alignment_ = TextAlignment::Natural;
    bool editing_ = false;
};

} // namespace platform
