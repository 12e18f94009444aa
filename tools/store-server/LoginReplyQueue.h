#pragma once
// Replies tests queue for the next login-protocol requests (of one command, or of any): either
// a whole reply (a status and the fields asked for, in place of the command's own answer), or
// only a shape laid over the command's own reply: another seq, an added field 0x8 or type 22,
// a field reaching past the end, an empty body, or HTTP 500 around a valid body.

#include "tools/store-server/LoginReply.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace storeserver {

class ApiRegistry;
class Store;
struct LoginCall;

enum class LoginReplyShape { Normal, OtherSeq, RequestField, Type22, PastEnd, Empty, Http500 };

struct QueuedLoginReply {
    std::optional<LoginReply> reply; // nothing: the command answers itself
    LoginReplyShape shape = LoginReplyShape::Normal;
};

class LoginReplyQueue {
public:
    static void registerTables(ApiRegistry& registry);

    // `command` as "2/6", or empty for any; `script` holds the hook's fields (README.md).
    static bool add(Store& store, const QString& command, const QVariantMap& script);
    static void clear(Store& store);
    // The next queued reply for the call's command, made ready; nothing when none is queued.
    static std::optional<QueuedLoginReply> take(const LoginCall& call);

    // "seq", "field8", "type22", "past-end", "empty", "http500"; nothing for another name.
    static std::optional<LoginReplyShape> shapeNamed(const QString& name);
};

} // namespace storeserver
