#pragma once
// The system's text-message composer. A desktop has none: the composer answers that the
// device cannot send text messages, and a composer shown anyway sends nothing. Tests may stand
// in for a device that can: they switch text messages on, read the recipients, title and body
// the app handed over, and finish the composer with a result, which reaches the app's
// delegate as the user's choice would. Main thread only.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace platform {

// The platform's outcome numbers.
enum class MessageComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

class MessageComposeDelegate {
public:
    virtual ~MessageComposeDelegate() = default;
    // The composer went away with `result`; it is already dismissed.
    virtual void messageComposeDidFinish(MessageComposeResult result) = 0;
};

class MessageComposer {
public:
    // What the app handed to a composer it showed.
    struct Message {
        QStringList recipients;
        QString title;
        QString body;
        friend bool operator==(const Message&, const Message&) = default;
    };

    static MessageComposer& shared();

    // Whether the device can send text messages: never here, unless a test says so.
    bool canSendText() const { return canSendText_; }
    // Shows a composer with `message`, telling `delegate` (not owned) when it finishes; false,
    // and nothing shown, when the device cannot send text messages. A composer still showing
    // is replaced, its delegate told nothing.
    bool present(const Message& message, MessageComposeDelegate* delegate);
    // The composer showing now, if any.
    const std::optional<Message>& presented() const { return presented_; }
    // Takes away a composer shown for `delegate` without telling it (its owner is going).
    void dismissFor(const MessageComposeDelegate* delegate);

    // ---- Standing in for a device that can send text messages (tests) ----
    void setCanSendText(bool canSend) { canSendText_ = canSend; }
    // Ends the showing composer with `result` and tells its delegate; false when none shows.
    bool finish(MessageComposeResult result);
    // Back to a device without text messages and no composer (tests).
    void reset();

private:
    bool canSendText_ = false;
    std::optional<Message> presented_;
    MessageComposeDelegate* delegate_ = nullptr;
};

} // namespace platform
