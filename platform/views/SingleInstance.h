#pragma once
// Keeps one running instance of the app: the first start listens on a local socket named after
// the app home; a second start hands its URL, file, quick action or push payload to it and
// exits. The running instance passes what it receives to the application (handleOpenURL,
// handleOpenFile, performShortcutItem, receiveRemoteNotification). The socket is the user's only;
// what arrives is size-checked and parsed strictly, and anything malformed is dropped.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    struct Message {
        // A Push message's value is the payload: one JSON object, as compact text.
        enum class Kind { Url, File, QuickAction, Push };
        Kind kind = Kind::Url;
        QString value;
        QString sourceApplication;

        friend bool operator==(const Message&, const Message&) = default;
    };

    // The largest hand-over accepted, in bytes.
    static constexpr int kMaxPayload = 64 * 1024;
    // The largest push payload accepted, in bytes of its compact JSON text (a push service's
    // limit).
    static constexpr int kMaxPushPayload = 4096;
    // The push payload key of the message id; a payload without one gets a fresh id.
    static constexpr char kMessageIdKey[] = "_j_msgid";

    // `key` names the socket; empty: derived from the app home (Paths::home()).
    explicit SingleInstance(const QString& key = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    QString serverName() const { return serverName_; }

    // Becomes the running instance: true when listening. False when another instance answers
    // on the socket; a stale socket left by a crashed instance is removed and taken over.
    bool listen();
    bool isListening() const;

    // From a second start: hands `messages` to the running instance, waiting at most
    // `timeoutMs` of real time for its acknowledgement (blocking; for the short-lived second
    // process). True when the running instance took them.
    bool send(const std::vector<Message>& messages, int timeoutMs = 3000);
    // The same without blocking; `done` runs on this object's thread.
    void sendAsync(const std::vector<Message>& messages, std::function<void(bool)> done,
                   int timeoutMs = 3000);

    // What a command line asks for: URLs (anything with a scheme), existing files,
    // "--quick-action TYPE" and "--push FILE.json"; "--source-application ID" gives the source of
    // the ones after it. A push file that cannot be read, is too large or holds no JSON object
    // adds its reason to `errors` (when given) and no message.
    static std::vector<Message> messagesFromArguments(const QStringList& arguments,
                                                      QStringList* errors = nullptr);
    // The payload of a push message's value with its message id (a fresh one when it has
    // none); empty for anything but a JSON object within the size limit.
    static QVariantMap pushPayload(const QString& value);
    // Passes a received message to Application::shared(); answers the application's answer.
    static bool deliverToApplication(const Message& message);

    static QByteArray encode(const std::vector<Message>& messages);
    // Empty for anything malformed.
    static std::vector<Message> decode(const QByteArray& payload);

Q_SIGNALS:
    // On the running instance, for every message received (after the application got it when
    // setDeliversToApplication(true), the default).
    void messageReceived(const platform::SingleInstance::Message& message);

public:
    void setDeliversToApplication(bool delivers) { deliversToApplication_ = delivers; }

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);

    QString serverName_;
    // A child of this object, so that it follows it to another thread.
    QPointer<QLocalServer> server_;
    // What each connection has sent so far, until its line is complete.
    std::map<QLocalSocket*, QByteArray> buffers_;
    bool deliversToApplication_ = true;
};

} // namespace platform
