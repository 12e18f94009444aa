/*
 * Holds at most one shown message and its delegate: present() fills the pair, while finish(),
 * dismissFor() and reset() empty it, and finish() alone reports to the delegate.
 */
#include "platform/sdk/messaging/MessageComposer.h"

namespace platform {

MessageComposer& MessageComposer::shared() {
    static MessageComposer composer;
    return composer;
}

bool MessageComposer::present(const Message& message, MessageComposeDelegate* delegate) {
    if (!canSendText_) {
        return false;
    }
    presented_ = message;
    delegate_ = delegate;
    return true;
}

bool MessageComposer::finish(MessageComposeResult result) {
    if (!presented_) {
        return false;
    }
    // Cleared before the call, so the delegate may present() a new message from inside it without
    // losing it afterwards.
    MessageComposeDelegate* delegate = delegate_;
    presented_.reset();
    delegate_ = nullptr;
    if (delegate) {
        delegate->messageComposeDidFinish(result);
    }
    return true;
}

void MessageComposer::dismissFor(const MessageComposeDelegate* delegate) {
    // An owner going away must not dismiss a composer shown for another delegate.
    if (presented_ && delegate_ == delegate) {
        presented_.reset();
        delegate_ = nullptr;
    }
}

void MessageComposer::reset() {
    canSendText_ = false;
    presented_.reset();
    delegate_ = nullptr;
}

} // namespace platform
