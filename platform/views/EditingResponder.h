#pragma once
// The first-responder side of a view that edits text (text fields on Control, text views on
// View): editing begins when the view becomes first responder and its delegate agrees, and ends
// whenever it stops being one, by resigning, by another view taking over or by leaving the
// window.
//
// Everything runs on the main thread.

#include "platform/core/NotificationCenter.h"
#include "platform/views/View.h"

#include <QtCore/QObject>
#include <QtCore/QString>

namespace platform {

template <class Base>
class EditingResponder : public Base {
public:
    using Base::Base;

    virtual bool isEditing() const = 0;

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

    // Posts the notification `name` with this view as its object.
    void post(const char* name) {
        NotificationCenter::defaultCenter().post(QString::fromLatin1(name),
                                                 NotificationObject(static_cast<QObject*>(this)));
    }
};

} // namespace platform
