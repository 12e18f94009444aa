/*
 * Finds out whether an instance with the same key already runs, and hands it URLs, files, quick
 * actions and push payloads over a local socket. listen() probes the socket name and becomes the
 * server only if nobody answers; send() and sendAsync() are the client side, one blocking and one
 * not. A hand-over is one line of JSON, answered by one line that accepts or refuses it, after
 * which the server closes the connection. It is taken whole or not at all: decode() returns
 * nothing if a single entry breaks a rule. Accepted messages go to the Application, if that is
 * switched on, and out through messageReceived.
 */
#include "platform/views/SingleInstance.h"

#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/views/Application.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUrl>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <map>

namespace platform {

namespace {

constexpr int kProtocolVersion = 1;
// decode() checks these on the receiving side; a 33rd message or a value of 8193 characters has
// the whole hand-over refused.
constexpr int kMaxMessages = 32;
constexpr int kMaxValueLength = 8192;
constexpr int kMaxSourceLength = 256;
// A connection that has not sent a whole hand-over by then is dropped.
constexpr qint64 kIdleConnectionMs = 5000;

// The line break is part of the reply: senders read until they see it and then compare the whole
// line.
const QByteArray kAcknowledged = QByteArrayLiteral("ok\n");
const QByteArray kRefused = QByteArrayLiteral("refused\n");

// These names travel over the socket, and kindFromName() searches them to read one back. A new
// kind needs a case here and a place in that function's list, or the receiver refuses it.
QString kindName(SingleInstance::Message::Kind kind) {
    switch (kind) {
    case SingleInstance::Message::Kind::Url:
        return QStringLiteral("url");
    case SingleInstance::Message::Kind::File:
        return QStringLiteral("file");
    case SingleInstance::Message::Kind::QuickAction:
        return QStringLiteral("quickAction");
    case SingleInstance::Message::Kind::Push:
        return QStringLiteral("push");
    }
    return {};
}

std::optional<SingleInstance::Message::Kind> kindFromName(const QString& name) {
    using Kind = SingleInstance::Message::Kind;
    for (const Kind kind : {Kind::Url, Kind::File, Kind::QuickAction, Kind::Push}) {
        if (kindName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

bool hasControlCharacters(const QString& text) {
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

// A URL worth handing over: valid, with a scheme of more than one letter (one letter is a
// drive, not a scheme).
bool looksLikeUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1;
}

// The push payload in `value`: a JSON object whose compact text fits the limit; empty
// otherwise.
std::optional<QJsonObject> pushObject(const QByteArray& value) {
    // Checked before parsing, so that oversized input is never parsed. The compact text is
    // measured again below, because that is what gets handed on and its length can differ from the
    // input's.
    if (value.isEmpty() || value.size() > SingleInstance::kMaxPushPayload) {
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(value, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    if (QJsonDocument(object).toJson(QJsonDocument::Compact).size() >
        SingleInstance::kMaxPushPayload) {
        return std::nullopt;
    }
    return object;
}

// The push message of the file at `path`, or the reason there is none.
std::optional<SingleInstance::Message> pushMessageFromFile(const QString& path,
                                                           const QString& source, QString* reason) {
    QFile file(path);
    // isFile() turns away folders as well as missing paths. The reason is written on each failure,
    // so the pointer must not be null.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("cannot read the push payload %1").arg(path);
        return std::nullopt;
    }
    // Read one byte past the limit, so that a larger file is told apart without reading it all.
    const QByteArray contents = file.read(SingleInstance::kMaxPayload + 1);
    const std::optional<QJsonObject> object =
        contents.size() > SingleInstance::kMaxPayload ? std::nullopt : pushObject(contents);
    if (!object) {
        *reason = QStringLiteral("the push payload %1 is not one JSON object of at most %2 bytes")
                      .arg(path)
                      .arg(SingleInstance::kMaxPushPayload);
        return std::nullopt;
    }
    // Handing on the compact form also drops the line breaks and indents of a formatted file;
    // decode() refuses values with control characters.
    return SingleInstance::Message{
        SingleInstance::Message::Kind::Push,
        QString::fromUtf8(QJsonDocument(*object).toJson(QJsonDocument::Compact)), source};
}

// A message id as a push service gives one: a positive 63-bit number.
qint64 freshMessageId() {
    // The shift clears the sign bit, and setting the lowest bit rules out zero: a random 0 or 1
    // both give 1.
    return qint64(QRandomGenerator::system()->generate64() >> 1) | 1;
}

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent) {
    QString base = key;
    // Without a key, the home folder tells instances apart, so two with different homes do not
    // meet.
    if (base.isEmpty()) {
        base = QDir(Paths::home()).absolutePath();
    }
    // Socket names are file names under the temporary folder: keep them short and plain.
    const QByteArray digest =
        QCryptographicHash::hash(base.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    // The name depends on the key alone, which is how a sender finds the listener. It is 7 + 24 =
    // 31 characters however long the key is.
    serverName_ = QStringLiteral("zozuru-") + QString::fromLatin1(digest);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::isListening() const {
    return server_ && server_->isListening();
}

bool SingleInstance::listen() {
    if (isListening()) {
        return true;
    }
    // Someone answering means another instance runs. Listening would not tell: the server
    // replaces an existing socket file. Silence means none runs, or a crashed one left its
    // socket behind.
    {
        QLocalSocket probe;
        probe.connectToServer(serverName_);
        // Blocks for up to half a second. The running instance sees a connection that closes
        // without sending anything, and just drops its buffer.
        if (probe.waitForConnected(500)) {
            probe.abort();
            return false;
        }
    }
    // Has to come after the probe: done earlier, it would take the socket away from a running
    // instance.
    QLocalServer::removeServer(serverName_);
    delete server_.data();
    server_ = new QLocalServer(this);
    // Lets only processes of the same user connect. It must be set before listen(), which creates
    // the socket.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (server_->listen(serverName_)) {
        return true;
    }
    delete server_.data();
    return false;
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // The server owns the sockets it hands out and would delete them with itself; from here on
        // they belong to this object.
        socket->setParent(this);
        // The entry must exist before the first read, as onReadyRead() ignores a socket without
        // one.
        buffers_[socket] = QByteArray();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            buffers_.erase(socket);
            socket->deleteLater();
        });
        // The time counts from the connection and arriving data does not extend it, so a sender
        // that trickles bytes is cut off after 5 seconds too. The guard covers a socket that is
        // deleted by then.
        const QPointer<QLocalSocket> guard(socket);
        Clock::current().schedule(
            kIdleConnectionMs,
            [guard] {
                if (guard && guard->state() == QLocalSocket::ConnectedState) {
                    guard->abort();
                }
            },
            socket);
        // Data that arrived before readyRead was connected would raise no signal here, so it is
        // read at once.
        if (socket->bytesAvailable() > 0) {
            onReadyRead(socket);
        }
    }
}

void SingleInstance::onReadyRead(QLocalSocket* socket) {
    const auto it = buffers_.find(socket);
    // No entry means that the socket has had its answer; anything after the first line is ignored.
    if (it == buffers_.end()) {
        return;
    }
    QByteArray& buffer = it->second;
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0) {
        if (buffer.size() > kMaxPayload) {
            // Erased before abort(), which can run the disconnected handler that erases the same
            // entry.
            buffers_.erase(it);
            socket->abort();
        }
        return;
    }
    // Copied out first, because buffer refers into the map entry that the next line erases.
    const QByteArray payload = buffer.left(end);
    buffers_.erase(it);
    const std::vector<Message> messages =
        payload.size() <= kMaxPayload ? decode(payload) : std::vector<Message>();
    // The answer goes out before the messages are delivered, so the sender does not wait for the
    // application's work. "ok" means that the hand-over was well formed, not that the application
    // could use it.
    socket->write(messages.empty() ? kRefused : kAcknowledged);
    socket->flush();
    // Unlike abort(), this lets the reply still waiting in the socket go out before closing.
    socket->disconnectFromServer();
    const QPointer<SingleInstance> self(this);
    for (const Message& message : messages) {
        if (deliversToApplication_) {
            deliverToApplication(message);
        }
        if (!self) {
            return;
        }
        Q_EMIT messageReceived(message);
    }
}

// Blocks the caller. The time-out applies to each wait and not to the whole: with 1000 ms,
// connecting and writing may take that long each, and so may every wait for a piece of the reply.
// False covers an empty list, no listener, a time-out and a refusal.
bool SingleInstance::send(const std::vector<Message>& messages, int timeoutMs) {
    if (messages.empty()) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    socket.write(encode(messages) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    QByteArray reply;
    while (!reply.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            return false;
        }
        reply += socket.readAll();
        // The longest reply is 8 bytes, so a far longer one does not come from this protocol.
        if (reply.size() > 64) {
            return false;
        }
    }
    return reply.startsWith(kAcknowledged);
}

void SingleInstance::sendAsync(const std::vector<Message>& messages, std::function<void(bool)> done,
                               int timeoutMs) {
    auto* socket = new QLocalSocket(this);
    // Whatever comes first (reply, error, time-out) answers, once.
    auto finish = std::make_shared<std::function<void(bool)>>(std::move(done));
    auto reply = std::make_shared<QByteArray>();
    const QPointer<QLocalSocket> guard(socket);
    auto conclude = [finish, guard](bool ok) {
        if (*finish) {
            // The callback is taken out before it is called, so a second conclude(), even one made
            // from inside the callback, finds nothing to call.
            auto callback = std::move(*finish);
            *finish = nullptr;
            callback(ok);
        }
        if (guard) {
            // Signals are cut before abort(), so that closing the socket does not lead back in
            // here. The guard is tested after the callback, which may have deleted the socket's
            // owner.
            guard->disconnect();
            guard->abort();
            guard->deleteLater();
        }
    };
    // In this case done runs before sendAsync() returns.
    if (messages.empty()) {
        conclude(false);
        return;
    }
    const QByteArray payload = encode(messages) + '\n';
    connect(socket, &QLocalSocket::connected, socket,
            [socket, payload] { socket->write(payload); });
    connect(socket, &QLocalSocket::readyRead, socket, [socket, reply, conclude] {
        *reply += socket->readAll();
        if (reply->contains('\n')) {
            conclude(reply->startsWith(kAcknowledged));
        } else if (reply->size() > 64) {
            conclude(false);
        }
    });
    connect(socket, &QLocalSocket::errorOccurred, socket, [socket, reply, conclude](auto) {
        // The server closes right after its reply, which may still be unread.
        *reply += socket->readAll();
        conclude(reply->contains('\n') && reply->startsWith(kAcknowledged));
    });
    // Unlike in send(), one time-out covers the whole exchange, from connecting to the reply.
    Clock::current().schedule(
        timeoutMs, [conclude] { conclude(false); }, socket);
    // Comes last because a local connection can succeed or fail within this call, and the handlers
    // must be in place by then.
    socket->connectToServer(serverName_);
}

// Expects the arguments without the program's own path, which as an existing file would become a
// File message.
std::vector<SingleInstance::Message>
SingleInstance::messagesFromArguments(const QStringList& arguments, QStringList* errors) {
    std::vector<Message> messages;
    // Applies to the messages that follow it: in "a.txt --source-application x b.txt" only b.txt
    // gets the source x.
    QString source;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--quick-action") && i + 1 < arguments.size()) {
            messages.push_back(Message{Message::Kind::QuickAction, arguments[++i], source});
            continue;
        }
        if (argument == QStringLiteral("--push") && i + 1 < arguments.size()) {
            QString reason;
            if (auto message = pushMessageFromFile(arguments[++i], source, &reason)) {
                messages.push_back(std::move(*message));
            } else if (errors) {
                errors->append(reason);
            }
            continue;
        }
        if (argument == QStringLiteral("--source-application") && i + 1 < arguments.size()) {
            source = arguments[++i];
            continue;
        }
        // Skips unknown options, and also a known one in last place, which has no value to take.
        if (argument.startsWith(QLatin1Char('-'))) {
            continue;
        }
        // Files are tried before URLs, so an existing file wins whatever its name looks like. Its
        // path is made absolute because the receiver may run in another folder and decode()
        // refuses relative paths.
        const QFileInfo file(argument);
        if (file.isFile()) {
            messages.push_back(Message{Message::Kind::File, file.absoluteFilePath(), source});
            continue;
        }
        if (looksLikeUrl(argument)) {
            const QUrl url(argument, QUrl::StrictMode);
            // A file URL becomes a File message, or is dropped without an error when no such file
            // exists.
            if (url.isLocalFile()) {
                if (QFileInfo(url.toLocalFile()).isFile()) {
                    messages.push_back(Message{Message::Kind::File,
                                               QFileInfo(url.toLocalFile()).absoluteFilePath(),
                                               source});
                }
                continue;
            }
            messages.push_back(Message{Message::Kind::Url, argument, source});
        }
    }
    return messages;
}

// For a push, true says only that the payload was readable; for the other kinds it is the
// application's own answer.
bool SingleInstance::deliverToApplication(const Message& message) {
    Application& application = Application::shared();
    switch (message.kind) {
    case Message::Kind::Url:
        return application.handleOpenURL(QUrl(message.value, QUrl::StrictMode),
                                         message.sourceApplication);
    case Message::Kind::File:
        return application.handleOpenFile(message.value, message.sourceApplication);
    case Message::Kind::QuickAction:
        return application.performShortcutItem(message.value);
    case Message::Kind::Push: {
        const QVariantMap payload = pushPayload(message.value);
        // Empty means unreadable here: even the payload {} comes back with a message id in it.
        if (payload.isEmpty()) {
            return false;
        }
        application.receiveRemoteNotification(payload);
        return true;
    }
    }
    return false;
}

QVariantMap SingleInstance::pushPayload(const QString& value) {
    const std::optional<QJsonObject> object = pushObject(value.toUtf8());
    if (!object) {
        return {};
    }
    QVariantMap payload = object->toVariantMap();
    // An id in the payload is kept. Without one, each call makes a new id, so parsing the same
    // text twice gives two different ids.
    if (!payload.contains(QLatin1String(kMessageIdKey))) {
        payload.insert(QLatin1String(kMessageIdKey), freshMessageId());
    }
    return payload;
}

QByteArray SingleInstance::encode(const std::vector<Message>& messages) {
    QJsonArray list;
    for (const Message& message : messages) {
        QJsonObject entry{{QStringLiteral("kind"), kindName(message.kind)},
                          {QStringLiteral("value"), message.value}};
        // An empty source is left out, and decode() reads a missing one back as empty.
        if (!message.sourceApplication.isEmpty()) {
            entry.insert(QStringLiteral("source"), message.sourceApplication);
        }
        list.append(entry);
    }
    const QJsonObject root{{QStringLiteral("version"), kProtocolVersion},
                           {QStringLiteral("messages"), list}};
    // Compact JSON holds no line break, so the one that the senders append marks the end of the
    // hand-over.
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::vector<SingleInstance::Message> SingleInstance::decode(const QByteArray& payload) {
    if (payload.isEmpty() || payload.size() > kMaxPayload) {
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return {};
    }
    const QJsonObject root = document.object();
    // A version that is missing or not a number reads as -1 and is refused like a wrong one.
    if (root.value(QStringLiteral("version")).toInt(-1) != kProtocolVersion) {
        return {};
    }
    const QJsonValue listValue = root.value(QStringLiteral("messages"));
    if (!listValue.isArray()) {
        return {};
    }
    const QJsonArray list = listValue.toArray();
    // The caller takes an empty result as a refusal, so an empty list counts as malformed.
    if (list.isEmpty() || list.size() > kMaxMessages) {
        return {};
    }
    std::vector<Message> messages;
    for (const QJsonValue& value : list) {
        if (!value.isObject()) {
            return {};
        }
        const QJsonObject entry = value.toObject();
        const QJsonValue kindValue = entry.value(QStringLiteral("kind"));
        const QJsonValue textValue = entry.value(QStringLiteral("value"));
        const QJsonValue sourceValue = entry.value(QStringLiteral("source"));
        // Types are checked first because toString() turns a number or an object into an empty
        // string without complaint. Only the source may be missing.
        if (!kindValue.isString() || !textValue.isString() ||
            !(sourceValue.isUndefined() || sourceValue.isString())) {
            return {};
        }
        const std::optional<Message::Kind> kind = kindFromName(kindValue.toString());
        const QString text = textValue.toString();
        const QString source = sourceValue.toString();
        if (!kind || text.isEmpty() || text.size() > kMaxValueLength ||
            source.size() > kMaxSourceLength || hasControlCharacters(text) ||
            hasControlCharacters(source)) {
            return {};
        }
        if (*kind == Message::Kind::Url && !looksLikeUrl(text)) {
            return {};
        }
        // A relative path would be resolved against the receiver's folder, not the sender's.
        // Whether the file exists is not checked here.
        if (*kind == Message::Kind::File && !QDir::isAbsolutePath(text)) {
            return {};
        }
        if (*kind == Message::Kind::Push && !pushObject(text.toUtf8())) {
            return {};
        }
        messages.push_back(Message{*kind, text, source});
    }
    return messages;
}

} // namespace platform
